#pragma once
// TFParam "Ustawienia programu": the program settings of the open firm and of this computer.
//
// Each page holds the settings of one area; a caller names the page shown first in StartPage
// ("Tab1", "Numeracja", "Sprzedaz", "Magazyn", "Wydruki", "Logo", "Email", "DF", "Serwis") or in
// PageRequest ("Faktury" is the page "Wydruki", "Logo" the page "Logo i stopka"); a page's
// caption names it too, an unknown name shows "Tab1". PageRequest wins when both are set; both
// are cleared once the page is chosen.
//
// Most fields are one column (or one tag, or one character) of a per-firm setting in `defs`
// (ParamFields(), the one table of them); a few are keys of Param.ini (section "PARAM") and the
// mail account is the open firm's `firmy` row. Every field is loaded when the dialog is shown:
// the stored value, or the setting's default while the firm has no row for it. "Zapisz" checks
// the fields (numbering templates need their <NR>, price level names are required), then writes
// the settings whose fields the user changed in one transaction (a setting's other columns and
// tags keep their stored values), the Param.ini keys after it, and reloads the session's settings
// (Tdane::LoadSettings) so that every session value follows. Settings nobody changed get no row.
//
// The mail password is kept in the stored form of core/Secrets.h and never shown: an empty
// password field leaves the stored password as it is; "Usuń zapisane hasło" removes it.
//
// The settings lock: with BLOKU "T" a user below level 3 is refused ("Brak uprawnień") whoever
// opens the dialog; below level 3 the lock's own box cannot be changed.
#include <QList>
#include <QString>

#include "core/forms/EntryDialog.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace trovela {

// ---- The mail account flags of the open firm ---------------------------------------------------

// The sender address, login, password and SMTP server of the firm's account are all set.
inline bool MailConfigured = false;
// The four are all set or all empty (false while only some are).
inline bool FirmMailboxDefined = true;
// Reads the open firm's `firmy` row and sets both flags (both as for an empty account when the
// row cannot be read).
void UpdateMailAccountFlags();

// ---- The settings fields -----------------------------------------------------------------------

// Where a field's value is kept: a column of the key's `defs` row (Nazw, N1, F1), a tag of its
// tagged text, one character of its Nazw (tag nullptr) or of one of its tags, or a Param.ini key.
enum class ParamColumn { Nazw, N1, F1, Tag, Char, Ini };
// How it is shown.
enum class ParamWidget { Check, Text, Int, Number, Choice };

struct ParamField {
    const char* page;  // object name of its page
    const char* key;
    ParamColumn column;
    const char* tag = nullptr;  // Tag: the tag; Char: the tag, or nullptr for Nazw
    int pos = 0;                // Char: position of the character
    ParamWidget widget = ParamWidget::Check;
    const char* label = "";
    // Check: "on|off" values ("~on|off": ticked unless the value is off); Choice:
    // "value=caption;..."; Int, Number: "min|max"; Text: "", "required", "template", "digits".
    const char* options = "T|N";
};

// Every field of the dialog, page by page.
const QList<ParamField>& ParamFields();
// The object name of a field's widget: "KEY" for Nazw, "KEY.N1", "KEY.F1", "KEY.TAG" for a tag,
// "KEY.3" or "KEY.TAG.3" for a character, "ini.KEY" for a Param.ini key.
QString ParamFieldName(const ParamField& field);

// The check of a numbering template: "" when it is right; else the hint. A template needs the
// number (<NR>, or <NR2> … <NR6> padded with zeros) and may hold only the tokens <REJ>, <NR>,
// <NR2> … <NR6>, <ROK>, <R> and <MC>.
QString NumberTemplateHint(const QString& pattern);

// ---- The dialog --------------------------------------------------------------------------------

class TFParam : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString StartPage MEMBER StartPage)
    Q_PROPERTY(QString PageRequest MEMBER PageRequest)

  public:
    explicit TFParam(QWidget* parent = nullptr);

    QString StartPage = "Tab1";
    QString PageRequest;

    // The widget of a field by its name (ParamFieldName); nullptr when there is none.
    QWidget* FieldWidget(const QString& name) const;
    // The page by its object name; nullptr when there is none.
    QWidget* Page(const QString& name) const;
    // The object name of the page shown.
    QString CurrentPageName() const;

    // The mail account (page "Email").
    QLineEdit* EadE = nullptr;  // sender address
    QLineEdit* EuzE = nullptr;  // login
    QLineEdit* EhaE = nullptr;  // password: empty leaves the stored one
    QCheckBox* CBusunHaslo = nullptr;
    QLineEdit* EseE = nullptr;  // SMTP server
    QSpinBox* EpoE = nullptr;   // port
    QCheckBox* CBauE = nullptr;   // the server asks for the login
    QCheckBox* CBsslE = nullptr;  // TLS required
    QCheckBox* CBplainE = nullptr;  // the log-in also over a connection that stays unencrypted
    // The stored SSLE: "T" TLS required, "P" the log-in also without TLS, "N" TLS when offered.
    QString StoredMailSecurity() const;

    void BzapClick() override;

  protected:
    void FormShow() override;

  private:
    struct Shown {
        const ParamField* field;
        QWidget* widget;
        QString value;  // the widget's value after loading
    };
    QWidget* AddSettingsPage(const QString& name, const QString& caption);
    void BuildFields();
    void BuildMailPage();
    void BuildPrintoutPage();
    void LoadFields();
    void LoadMail();
    void ShowRequestedPage();
    bool CheckFields();
    bool Save();
    void ShowPageOf(QWidget* widget);

    QList<Shown> fields_;
    bool mailRowFound_ = false;
    QString mailId_;      // the firm's `firmy` row
    QString mailLoaded_;  // the account's fields as loaded, to see a change
    bool mailPasswordStored_ = false;
};

}  // namespace trovela
