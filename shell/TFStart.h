#pragma once
// The first-start welcome "Witaj w programie Trovela": whether stock is kept, which desktop style
// to use, and whether to enter the firm's data now. Shown once, on the first show of the main
// window of a new installation; the main window applies the choices however it was closed.
#include <QDialog>
#include <optional>

#include "shell/Startup.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace trovela {

class TFStart : public QDialog {
    Q_OBJECT
  public:
    explicit TFStart(QWidget* parent = nullptr);

    QGroupBox* GBmag = nullptr;
    QRadioButton* Rmt = nullptr;  // stock kept per warehouse (default)
    QRadioButton* Rmn = nullptr;  // card file without stock
    QRadioButton* R0 = nullptr;   // "Najprostszy"
    QRadioButton* R1 = nullptr;   // "Prosty" (default)
    QRadioButton* R3 = nullptr;   // "Standardowy"
    QPushButton* Bdane = nullptr;  // "Wprowadzając dane firmy"
    QPushButton* Bdemo = nullptr;  // start without the data
    QPushButton* Bkon = nullptr;   // "   Zakończ"

    // Enters the firm's data (the simplified editor for "Najprostszy", else the firm data
    // editor for the session's firm), then closes.
    void BdaneClick();
    void BdemoClick();
    // "Zakończ" ends the program (EndProgram is set; the welcome then asks the main window to
    // end).
    void BkonClick();
    bool EndProgram = false;

    // The choices as the main window applies them.
    TWelcomeChoice Choice() const;
};

// The welcome for the main window's first show: "Najprostszy" preselected for the desktop style 3,
// else "Prosty"; the choices once it closes (nullopt when the welcome is not built in, or when the
// user ended the program with "Zakończ").
std::optional<TWelcomeChoice> ShowWelcomeWindow(int desktopStyle);

}  // namespace trovela
