#pragma once
// The rules of the dictionaries that need no database: the kinds the dictionaries editor keeps
// with their captions, texts and entry dialogs, the checks of the entry dialogs' fields, the
// document kinds of the registers, the VAT classes, the stored-text groups and the texts the
// lists show. Everything here is a pure function of its arguments.
#include <QList>
#include <QString>
#include <QStringList>

namespace trovela {

// ---- Kinds of the dictionaries editor -------------------------------------------------------

enum class EntryDialogKind { Generic, VatRate, Register, BankAccount, Warehouse };

struct DictionaryKind {
    QString kind;              // Pole ("RFP" is the page of the other registers)
    QString category;          // category and page caption
    QStringList columns;       // the visible columns before "AKCJA"
    bool hasDefault = false;   // the page offers the default link
    EntryDialogKind dialog = EntryDialogKind::Generic;
    QString addTitle;          // the generic dialog's title when adding
    QString changeTitle;       // ... when changing
    QString deleteQuestion;    // before the blank, the two line breaks and the entry's caption
    QString deleteQuestionEnd; // after the caption
    QString deleteUnselected;  // notice of a delete without a selected row; "" none
    QString defaultUnselected; // notice of a default without a selected row; "" none
};

// The pages of the editor, in the order of the category list.
const QList<DictionaryKind>& DictionaryKinds();
// nullptr for a code without a page.
const DictionaryKind* FindDictionaryKind(const QString& kind);

// One item of the category list: a heading (empty kind) or a page.
struct CategoryItem {
    QString caption;
    QString kind;
};
const QList<CategoryItem>& DictionaryCategories();

// The line break the questions put between their text and the entry.
inline const QString QuestionBreak = QStringLiteral(" \n\n");
// The delete question of the kind for the entry's caption.
QString DeleteQuestion(const DictionaryKind& kind, const QString& caption);

// The action column of a row: "zmień" ("Z" + kind), "usuń" ("U" + kind) and, for kinds with a
// default, "domyślne" on the default entry or the link "ustaw jako domyślne" ("D" + kind).
QString DictionaryActionHtml(const QString& kind, bool hasDefault, bool isDefault);
// "Z", "U" or "D" and the kind of an action code ("ZRFP" -> {"Z", "RFP"}).
std::pair<QString, QString> SplitActionCode(const QString& code);

// List captions: a goods group with its shop category id when published, a producer with its
// shop id, the class of a VAT rate with its shop id.
QString GoodsGroupCaption(const QString& name, double f1, double f2);
QString ProducerCaption(const QString& name, double f2);
QString VatClassCaption(const QString& className, double f2);
// A number as the lists show it: "." as the decimal mark, whole numbers without decimals.
QString DotNumber(double value);

// ---- Field checks (the hint text, or "" when the value is right) ------------------------------

QString NameHint(const QString& name);           // "Należy wprowadzić Nazwę"
QString VatNumberHint(const QString& number);    // "Należy wprowadzić stawkę"
QString VatLabelHint(const QString& label);      // the same text, at the label
QString RegisterSymbolHint(const QString& symbol);
QString WarehouseSymbolHint(const QString& symbol);
QString BankAccountHint(const QString& account);

// ---- VAT rates ------------------------------------------------------------------------------

// The class name of the class 0-4 ("" outside).
QString VatClassName(int vatClass);
// The class a stored N1 is shown as: 0-3 their own, anything else 4.
int VatClassOfStored(int n1);
// The label that follows the number typed: the number's text and "%".
QString VatLabelForNumber(const QString& number);
// The rate stored for the number typed (one decimal, half up).
double VatRateOfNumber(const QString& number);
// The number field of a stored rate: one decimal when it has one, else the whole number.
QString VatNumberText(double rate);

// The special rates: the texts shown for the stored session values and the values stored.
struct SpecialVatRates {
    QString rr;         // VAT RR percentage
    QString basic2010;  // "100" when not offered
    QString pref2010;
    bool show2010 = true;
};
// On show: an empty RR percentage becomes "7"; an empty pre-2010 rate shows "100"; the check box
// is off when the basic rate shows "100".
SpecialVatRates SpecialVatRatesShown(const QString& rr, const QString& basic2010,
                                     const QString& pref2010);
// The check box switched: "22" and "7" when on, "100" and "100" when off.
void SwitchVatRates2010(SpecialVatRates& rates, bool on);

// ---- Registers ------------------------------------------------------------------------------

struct RegisterKind {
    QString radio;    // "R0" ... "R30", "Rzl"
    QString caption;
    QString code;
    int index = 0;    // N1
    QString group;
};
// In the table's order (index 0..31).
const QList<RegisterKind>& RegisterKinds();
// The group captions and, per group, the codes top to bottom as the dialog shows them.
const QList<std::pair<QString, QStringList>>& RegisterKindLayout();
const RegisterKind* FindRegisterKind(const QString& code);
// True when the kind belongs to the sales registers' page.
bool IsSalesRegisterKind(const QString& code);
// The name the register pages show for a kind (the code itself when unnamed).
QString RegisterKindName(const QString& code);
// The owner column: the login, or "WSZYSCY" when empty.
QString RegisterOwnerText(const QString& login);
inline const QString AllUsersText = QStringLiteral("WSZYSCY");

// ---- Stored texts ---------------------------------------------------------------------------

struct StoredTextGroup {
    QString key;        // "TEKST.FANO"; "" for a heading
    QString caption;    // the category caption (a heading's own text)
    QString heading;    // the heading the category is listed under
    QString secondName; // the name the editors store in Pole2
};
// The category list of the stored texts window: headings, each followed by its categories.
const QList<StoredTextGroup>& StoredTextCategories();
// Every group, listed or not (the service and transport orders' groups are not listed).
const QList<StoredTextGroup>& StoredTextGroups();

}  // namespace trovela
