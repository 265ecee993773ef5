/*
 * Provides the login dialog and the dialog that sets the administrator's first own password. At
 * each showing the login takes the remembered user name from the ini and starts with the password
 * hidden; logging in stores the name again, never the password. Keys typed into the password field
 * are watched to guess the state of Caps Lock. The second dialog closes as saved only when
 * NewAdminPasswordProblem finds nothing to object to.
 */
#include "shell/TFlog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Ini.h"
#include "core/Ui.h"
#include "shell/Startup.h"

namespace trovela {

namespace {
const char* const CapsLockText = " Włączony klawisz Caps Lock";
}

TFlog::TFlog(QWidget* parent) : TEntryDialog(parent) {
    setWindowTitle("Logowanie");
    Imu = new QLabel(this);
    Imu->setObjectName("Imu");
    Imu->setAlignment(Qt::AlignCenter);
    Body->insertWidget(0, Imu);
    CBf = AddCombo("Firma:");
    CBf->setObjectName("CBf");
    En = AddLineEdit("Użytkownik:", 20);
    En->setObjectName("En");
    Eh = AddLineEdit("Hasło:", 20);
    Eh->setObjectName("Eh");
    Eh->setEchoMode(QLineEdit::Password);
    CBl = AddCheckBox("Pokaż litery");
    CBl->setObjectName("CBl");
    LGdol = AddRow({}, new QLabel);
    LGdol->setObjectName("LGdol");
    QPalette warn = LGdol->palette();
    warn.setColor(QPalette::WindowText, Qt::red);
    LGdol->setPalette(warn);

    // Bl is a second name for the base dialog's Bzap, so a change through either pointer reaches
    // the same button.
    Bl = Bzap;
    Bl->setText("Loguj");
    Bl->setDefault(true);
    Bkon->setText("  Rezygnuje");
    Bhc = new QPushButton("?", this);
    Bhc->setObjectName("Bhc");
    Bhc->setAutoDefault(false);
    Bhc->setFixedWidth(32);
    ButtonBar->insertWidget(0, Bhc);

    SetEnterOrder({En, Eh});
    // Key presses go to the field that has the focus, not to the dialog, so the Caps Lock check
    // has to watch Eh itself.
    Eh->installEventFilter(this);
    connect(CBl, &QCheckBox::toggled, this, [this] { CBlClick(); });
    connect(Bhc, &QPushButton::clicked, this, [this] { BhcClick(); });
}

TIni& TFlog::IniFile() const { return Ini ? *Ini : LMDIni(); }

void TFlog::FormShow() {
    MarkInputField(En);
    MarkInputField(Eh);
    FormActivate();
}

// Brings the dialog back to its starting state, so calling it again discards a password already
// typed. The focus goes to the first field still to be filled: Eh when a user name is remembered,
// else En.
void TFlog::FormActivate() {
    QApplication::alert(this);
    En->setText(IniFile().ReadString("PARAM", "USER"));
    Eh->clear();
    const QStringList args = QCoreApplication::arguments();
    if (const auto password = CommandLinePassword(args)) Eh->setText(*password);
    LGdol->clear();
    CBl->setChecked(false);
    // toggled is not emitted when the box was already unchecked, so the echo mode is set directly
    // as well.
    Eh->setEchoMode(QLineEdit::Password);
    if (!En->text().isEmpty())
        Eh->setFocus();
    else
        En->setFocus();
}

void TFlog::CBlClick() {
    Eh->setEchoMode(CBl->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

// Remembers the name for the next showing and closes; name and password are not checked in this
// method.
void TFlog::BlClick() {
    HideMH();
    IniFile().WriteString("PARAM", "USER", En->text());
    CloseSaved();
}

void TFlog::BhcClick() {
    MH("Program ma predefiniowanego użytkownika: admin.\n"
       "Po pierwszym zalogowaniu zmień jego hasło w funkcji Użytkownicy.",
       Bhc);
}

std::optional<QString> TFlog::CommandLinePassword(const QStringList& arguments) {
    // The list starts with the program itself, so three entries mean two arguments, and the second
    // is the password. With any other count nothing is filled in.
    if (arguments.size() != 3) return std::nullopt;
    return arguments.at(2);
}

// A letter's case should match Shift: "A" without Shift or "a" with it means Caps Lock is on, "A"
// with Shift means it is off. Digits, control keys and letters without case tell nothing and give
// no value.
std::optional<bool> TFlog::CapsLockFromKey(const QString& text, bool shift) {
    if (text.size() != 1 || !text.at(0).isLetter()) return std::nullopt;
    const QChar c = text.at(0);
    if (c.toUpper() == c.toLower()) return std::nullopt;
    return c.isUpper() != shift;
}

void TFlog::EhKeyPress(const QKeyEvent& key) {
    const auto caps = CapsLockFromKey(key.text(), key.modifiers() & Qt::ShiftModifier);
    // A key that tells nothing leaves the warning as the last letter set it.
    if (!caps) return;
    LGdol->setText(*caps ? CapsLockText : QString());
}

bool TFlog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Eh && event->type() == QEvent::KeyPress)
        EhKeyPress(*static_cast<QKeyEvent*>(event));
    // The key press is only looked at; it still goes to the base dialog, which decides whether it
    // reaches the field.
    return TEntryDialog::eventFilter(watched, event);
}

// ---- the administrator's first password ---------------------------------------------------------

QString NewAdminPasswordProblem(const QString& password, const QString& repeated) {
    // The initial password first: it may be shorter than a new one must be.
    if (password == AdminInitialPassword())
        return "Nowe hasło musi być inne niż hasło początkowe";
    // Six characters pass, five do not. An empty entry is refused here too, before the comparison
    // with the repetition.
    if (password.size() < 6) return "Hasło musi mieć co najmniej 6 znaków";
    if (password != repeated) return "Powtórzone hasło jest inne niż nowe hasło";
    return {};
}

TFzmHasl::TFzmHasl(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("FzmHasl");
    SetTitle("Zmiana hasła");
    auto* note = new QLabel(
        "Użytkownik admin loguje się hasłem początkowym, które zna każda instalacja.\n"
        "Przed dalszą pracą ustal jego nowe hasło.",
        this);
    note->setObjectName("Lnote");
    note->setWordWrap(true);
    AddRow({}, note);
    Eh1 = AddLineEdit("Nowe hasło:", 50);
    Eh1->setObjectName("Eh1");
    Eh1->setEchoMode(QLineEdit::Password);
    Eh2 = AddLineEdit("Powtórz hasło:", 50);
    Eh2->setObjectName("Eh2");
    Eh2->setEchoMode(QLineEdit::Password);
    Bzap->setText("Zapisz");
    Bzap->setDefault(true);
    Bkon->setText("  Rezygnuje");
    SetEnterOrder({Eh1, Eh2});
}

void TFzmHasl::FormShow() {
    // Both fields are emptied so that nothing typed at an earlier showing remains.
    Eh1->clear();
    Eh2->clear();
    Eh1->setFocus();
}

QString TFzmHasl::NewPassword() const { return Eh1->text(); }

void TFzmHasl::BzapClick() {
    const QString problem = NewAdminPasswordProblem(Eh1->text(), Eh2->text());
    if (!problem.isEmpty()) {
        // The field to point at is chosen by the first word of the message, so rewording the text
        // about the repeated password requires a change here as well.
        MH(problem, problem.startsWith("Powtórzone") ? Eh2 : Eh1);
        return;
    }
    CloseSaved();
}

}  // namespace trovela
