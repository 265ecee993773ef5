#pragma once
// TFw: the reminder pop-up ("Przypominacz"), made once for the run and driven by the session's
// Tdane::ShowNextReminder, which hands it the next due reminder. It slides in at the bottom right
// of the screen with the sender, the due moment, the client and the reminder's text, and offers:
//   "Usuń przypomnienie"  the reminder is done: its `kom` row is deleted for good;
//   "Przypomnij"          later: the due moment moves to now plus the delay chosen in its list
//                         ("za 15 minut", "za godzinę", "jutro", "za tydzień");
//   closing the window    the reminder stays open and pops up again after the next load.
// After either button the window hides and the session reloads the due reminders. Callers read
// ReminderID, the reminder shown last, and whether the window is shown.
#include <QDialog>
#include <QString>

#include "shell/Tdane.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTextBrowser;

namespace trovela {

// The reminder's text (the simple HTML of the reminder editor: <b>, <i>, <u>, <br>, <p>, <font
// color="clRed">) as safe rich text: those tags kept (the colour as "#rrggbb", the design's colour
// names understood), line breaks as <br>, every other tag and loose "&" shown as text.
QString ReminderHtml(const QString& tekst);

class TFw : public QDialog, public ReminderWindow {
    Q_OBJECT
    Q_PROPERTY(QString ReminderID MEMBER ReminderID)
  public:
    explicit TFw(QWidget* parent = nullptr);
    ~TFw() override;

    QString ReminderID;  // the `kom` row shown

    QLabel* Ltyt = nullptr;          // "Przypominacz od … na dn. …"
    QLabel* Lkli = nullptr;          // the client's alias
    QTextBrowser* Mtekst = nullptr;  // the reminder's text
    QPushButton* Busun = nullptr;    // "Usuń przypomnienie"
    QComboBox* CBczas = nullptr;     // the delays of "Przypomnij"
    QPushButton* Bprz = nullptr;     // "Przypomnij"

    // ReminderWindow
    bool IsShown() const override { return isVisible(); }
    void ShowReminder(const ReminderNotice& notice) override;

    Q_INVOKABLE void BusunClick();
    Q_INVOKABLE void BprzClick();
    // The minutes of the delay chosen in CBczas.
    int DelayMinutes() const;

    // The session the window is attached to (AttachReminderWindow).
    Tdane* Session = nullptr;

  private:
    void SlideIn();
};

// The reminder window of the run, made on first use.
TFw* EnsureFw();
// Makes the window (when needed) and hands it to the session, whose ShowNextReminder then shows
// the due reminders in it.
void AttachReminderWindow(Tdane& session);

}  // namespace trovela
