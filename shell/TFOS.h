#pragma once
// TFOS: the main window. It opens the database (ConnectDatabase), opens a firm and logs a user in,
// keeps the desktop, the timers, and the one dispatcher RunCommand that turns every command code into
// the screen that serves it through the form factory.
#include <QMainWindow>
#include <QString>

namespace trovela {

class TFOS : public QMainWindow {
    Q_OBJECT
public:
    explicit TFOS(QWidget* parent = nullptr);
    ~TFOS() override;

    // --- start-up, firm, log-in, timers, shutdown --------------------------------------------
    // START-UP SECTION (owned by the start-up code: TFOS.cpp and the files it names)
    // END START-UP SECTION

    // --- dispatcher and openers ---------------------------------------------------------------
    // DISPATCHER SECTION (owned by the dispatcher code: Commands.cpp, TFOSOpeners.cpp)
    // END DISPATCHER SECTION
};

// The one main window of the run (created by main, or by a test).
inline TFOS* FOS = nullptr;

}  // namespace trovela
