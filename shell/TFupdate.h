#pragma once
// TFupdate ("Aktualizacja oprogramowania"): the self-update, opened by the command code AKT and by
// the daily version check of the start-up. It asks the update server (the setting AKTSERW) which
// version it offers, compares it with the installed one as a version, and downloads the program
// file into the data folder's "Aktualizacje" when asked. The file is kept only when its size and
// SHA-256 checksum are the server's (shell/UpdateCheck.h describes the server's descriptor); the
// program never runs it: the user is told where it is and installs it.
#include <QDialog>
#include <QString>

#include "shell/UpdateCheck.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trovela {

struct TStartupHooks;

class TFupdate : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString StartMode MEMBER StartMode)
    Q_PROPERTY(QString Result MEMBER Result)
  public:
    explicit TFupdate(QWidget* parent = nullptr);

    // "S": opened by the daily check, which has asked WebU already (the window shows that answer);
    // anything else: opened by the user, the check runs when the window is shown. Cleared when
    // the window closes.
    QString StartMode;
    // "OK" means that an update was installed and the program must close; this program never
    // installs one itself, so it stays "" or becomes "POBRANO" once a checked program file has
    // been saved for the user to install.
    QString Result;

    // The web-update component.
    TWebUpdate WebU;
    TWebUpdate::Check LastCheck = TWebUpdate::Check::ServerDown;

    QLabel* Lver = nullptr;         // the installed version
    QLineEdit* Eserw = nullptr;     // "Adres serwera aktualizacji"
    QPushButton* Bspr = nullptr;    // "Sprawdź"
    QLabel* Lstan = nullptr;        // what the server offers
    QPlainTextEdit* Mopis = nullptr;  // the release notes
    QPushButton* Bpob = nullptr;    // "Pobierz nową wersję", enabled for a newer version
    QLabel* Lplik = nullptr;        // where the downloaded file is
    QPushButton* Bkon = nullptr;    // "   Zamknij"

    // Checks the address, keeps it as the setting when it changed, asks the server and tells the
    // outcome in a notice.
    Q_INVOKABLE void BsprClick();
    // Downloads the offered file and tells where it is or why it was refused.
    Q_INVOKABLE void BpobClick();
    void BkonClick();

    // The daily check: asks the server of the setting; answers the version it offers when that is
    // newer than the installed one, else "".
    QString OfferedNewerVersion();

    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void RunCheck(const QString& url);
    void ShowOutcome(bool notify);
};

// Connects the main window's daily version check to this dialog: the version the server offers
// (only when it is newer, compared as versions) and the dialog in start mode "S". Sets the online
// test to "yes" when none is set (a failed check is ignored).
void ConnectUpdateCheck(TStartupHooks& hooks);

}  // namespace trovela
