#pragma once
// TFlog ("Logowanie"): the log-in dialog. The main window fills the firm combo, shows it modally
// and, when it closed with OK, checks the typed name and password (TFOS::Loguj). The last user
// name is kept in the Param.ini key USER.
#include <QString>
#include <optional>

#include "core/forms/EntryDialog.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace trovela {

class TIni;

class TFlog : public TEntryDialog {
    Q_OBJECT
  public:
    explicit TFlog(QWidget* parent = nullptr);

    // The ini control to use; the shared Param.ini control when none is given.
    TIni* Ini = nullptr;

    QComboBox* CBf = nullptr;    // firm
    QLineEdit* En = nullptr;     // user name (20 characters)
    QLineEdit* Eh = nullptr;     // password (20 characters, shown as "*")
    QCheckBox* CBl = nullptr;    // "Pokaż litery"
    QPushButton* Bl = nullptr;   // "Loguj" (default, closes with OK)
    QPushButton* Bhc = nullptr;  // the hint about the predefined user
    QLabel* LGdol = nullptr;     // the Caps Lock warning
    QLabel* Imu = nullptr;       // picture

    // Each activation: the last user name, an empty password (or the second command-line
    // argument when the program was started with exactly two), the focus on what is missing.
    void FormActivate();
    void CBlClick();
    void BlClick();
    void BhcClick();
    // The Caps Lock warning from a key typed into the password.
    void EhKeyPress(const QKeyEvent& key);

    // Whether a typed letter shows Caps Lock on: its case disagrees with Shift. Nothing known
    // for keys that are not letters.
    static std::optional<bool> CapsLockFromKey(const QString& text, bool shift);
    // The password given on the command line (the program's arguments with its own name first):
    // the second argument when there are exactly two, else nothing.
    static std::optional<QString> CommandLinePassword(const QStringList& arguments);

    void BzapClick() override { BlClick(); }

  protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TIni& IniFile() const;
};

// TFzmHasl ("Zmiana hasła"): the new password of the built-in administrator, asked at its first
// log-in while the initial password of every installation still opens it. Closes with OK only on
// a password that may be kept.
class TFzmHasl : public TEntryDialog {
    Q_OBJECT
  public:
    explicit TFzmHasl(QWidget* parent = nullptr);

    QLineEdit* Eh1 = nullptr;  // "Nowe hasło"
    QLineEdit* Eh2 = nullptr;  // "Powtórz hasło"

    QString NewPassword() const;
    void BzapClick() override;

  protected:
    void FormShow() override;
};

// Why the new administrator password cannot be kept ("" when it can): at least 6 characters, not
// the initial password, typed twice alike.
QString NewAdminPasswordProblem(const QString& password, const QString& repeated);

}  // namespace trovela
