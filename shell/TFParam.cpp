/*
 * Builds the program settings dialog from a table of field descriptions and writes the changes
 * back. Each table entry names a page, a settings key, the part of that setting it edits and the
 * widget that shows it; BuildFields turns entries into widgets and LoadFields fills them from dane
 * or Param.ini. Each shown field remembers the value its widget had after loading, and Save writes
 * just the keys whose widgets now differ. The outgoing mail account is a separate row of firmy,
 * handled by LoadMail and the mail part of Save. Database changes go into one transaction, and
 * Param.ini and the session values follow once it has committed.
 */
#include "shell/TFParam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTime>
#include <QTimeEdit>
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Secrets.h"
#include "core/System.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "shell/Commands.h"
#include "shell/FiscalQueue.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

using PC = ParamColumn;
using PW = ParamWidget;

// ---- The table of fields -----------------------------------------------------------------------

ParamField Flag(const char* page, const char* key, const char* label,
                const char* options = "T|N") {
    // The options of a check box are the stored values for ticked and cleared, split by a bar.
    // With "T|N" the box is ticked when the setting holds exactly T, so an empty or unknown value
    // shows as cleared.
    return {page, key, PC::Nazw, nullptr, 0, PW::Check, label, options};
}
// A 1/0 switch in N1.
ParamField FlagN1(const char* page, const char* key, const char* label) {
    return {page, key, PC::N1, nullptr, 0, PW::Check, label, "1|0"};
}
// For a text field the options name the check that FieldHint makes before saving: "template",
// "required" or "digits". With the default empty string the text is accepted as typed.
ParamField Edit(const char* page, const char* key, const char* label, const char* options = "") {
    return {page, key, PC::Nazw, nullptr, 0, PW::Text, label, options};
}
// Choices are written as value=caption pairs separated by semicolons, as in "M=co miesiąc;R=co
// rok". The value goes into the setting, the caption into the list. The first pair also serves as
// the fallback for a stored value that is not listed, so its place matters.
ParamField Pick(const char* page, const char* key, PC column, const char* label,
                const char* choices) {
    return {page, key, column, nullptr, 0, PW::Choice, label, choices};
}
// The range is "low|high" and becomes the limits of the spin box. The column says whether the
// whole number is kept in N1 or F1.
ParamField Whole(const char* page, const char* key, PC column, const char* label,
                 const char* range) {
    return {page, key, column, nullptr, 0, PW::Int, label, range};
}
ParamField Amount(const char* page, const char* key, PC column, const char* label,
                  const char* range) {
    return {page, key, column, nullptr, 0, PW::Number, label, range};
}
// Options starting with a tilde turn the test round: "~T|N" ticks the box for everything except N,
// so a tag that was never stored shows as ticked.
ParamField TagFlag(const char* page, const char* key, const char* tag, const char* label,
                   const char* options = "T|N") {
    return {page, key, PC::Tag, tag, 0, PW::Check, label, options};
}
ParamField TagEdit(const char* page, const char* key, const char* tag, const char* label) {
    return {page, key, PC::Tag, tag, 0, PW::Text, label, ""};
}
// Several fields can share one text, each owning the character at its zero-based position. The
// eight SZ fields, for example, own positions 0 to 7 of a single stored string.
ParamField CharPick(const char* page, const char* key, int pos, const char* label,
                    const char* choices) {
    return {page, key, PC::Char, nullptr, pos, PW::Choice, label, choices};
}
// Combines both ways of sharing: the characters lie inside one tag's value, which itself lies
// inside the tagged text of the key. The SS tag of SERN holds six such switches.
ParamField TagCharFlag(const char* page, const char* key, const char* tag, int pos,
                       const char* label) {
    return {page, key, PC::Char, tag, pos, PW::Check, label, "T|N"};
}
ParamField IniField(const char* page, const char* key, PW widget, const char* label,
                    const char* options) {
    return {page, key, PC::Ini, nullptr, 0, widget, label, options};
}

constexpr const char* kSearchModes =
    "1=Szybkie szukanie od początku pola;2=Szukanie od początku pola z filtrowaniem;"
    "3=Szukanie w dowolnym miejscy pola z filtrowaniem";
constexpr const char* kPeriods = "M=co miesiąc;R=co rok";
constexpr const char* kDecimals = "2=2;4=4;6=6";
constexpr const char* kNetGross = "N=netto;B=brutto";

// The Param.ini keys of the dialog and the session values that hold them.
struct IniKey {
    // The value points at the live session variable, so the same entry serves as the default when
    // the ini file lacks the key and as the place to update after a save.
    const char* key;
    QString* value;
};
const QList<IniKey>& IniKeys() {
    static const QList<IniKey> keys = {
        {"RDF", &FiscalPrinterType},         {"DF", &FiscalPrinterPort},
        {"DFUSB", &FiscalPrinterUsb},        {"PARFP", &FiscalCardPayments},
        {"DFZNAK", &ReceiptNamePrefix},      {"MAXH", &MaxWindowHeight},
        {"MAXW", &MaxWindowWidth},
    };
    return keys;
}
// Gives a writable pointer into the session, or null for a key without a session value. Callers
// test for null, so an ini field may exist without an entry in the list; it then defaults to empty
// text.
QString* IniValue(const QString& key) {
    for (const IniKey& k : IniKeys())
        if (key == QLatin1String(k.key)) return k.value;
    return nullptr;
}

// The pages in their order: object name and caption.
struct PageDef {
    // The name ties things together: it is the page's object name, the text that the page member
    // of a ParamField must equal, and what BuildFields compares to add the special rows. A table
    // field whose page is not listed here gets no widget. The array order is the tab order.
    const char* name;
    const char* caption;
};
constexpr PageDef kPages[] = {
    {"Tab1", "Ogólne"},         {"Numeracja", "Numeracja"},     {"Sprzedaz", "Sprzedaż"},
    {"Magazyn", "Magazyn"},     {"Wydruki", "Wydruki"},         {"Logo", "Logo i stopka"},
    {"Email", "Email"},         {"DF", "Drukarka fiskalna"},   {"Serwis", "Serwis"},
};
// Other names callers use for a page.
QString PageAlias(const QString& name) {
    if (name.compare("Faktury", Qt::CaseInsensitive) == 0) return "Wydruki";
    return name;
}

// ---- Values of the fields ----------------------------------------------------------------------

QString NumberText(double v) {
    // Writes a number in its shortest form, so that equal values give equal texts when Save
    // compares them. Whole numbers below 1e15 are printed as integers, so 3.0 gives "3". Others
    // get six decimals and lose the trailing zeros: 12.5 becomes "12.500000", then "12.5". The
    // point is dropped too when nothing follows it, as with 99.9999999, which rounds to
    // "100.000000" and ends as "100". Infinity and NaN become "0".
    if (!std::isfinite(v)) return "0";
    if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith('0')) s.chop(1);
    if (s.endsWith('.')) s.chop(1);
    return s;
}

QStringList Parts(const char* options, char separator) {
    return QString::fromUtf8(options).split(QChar(separator));
}

// Check: the values of the ticked and of the cleared box, and whether only the cleared value
// clears it.
struct CheckValues {
    // With unlessOff unset, the value must equal on to tick the box; with it set, the value must
    // merely differ from off. It affects reading alone: a ticked box is written back as on either
    // way.
    QString on, off;
    bool unlessOff = false;
};
CheckValues CheckValuesOf(const ParamField& f) {
    QString o = QString::fromUtf8(f.options);
    CheckValues v;
    // The tilde has to go before the split, or it would become part of the ticked value. "~T|N"
    // gives on = T, off = N and unlessOff set; empty options would leave on empty and fall back to
    // N for off.
    if (o.startsWith('~')) {
        v.unlessOff = true;
        o.remove(0, 1);
    }
    const QStringList p = o.split('|');
    v.on = p.value(0, "T");
    v.off = p.value(1, "N");
    return v;
}

// Choice: value and caption pairs.
QList<std::pair<QString, QString>> ChoicesOf(const ParamField& f) {
    QList<std::pair<QString, QString>> out;
    for (const QString& item : Parts(f.options, ';')) {
        // Splits at the first equals sign, so a caption may contain more of them. "1=1 - zasady
        // ogólne" gives the value "1" and the caption "1 - zasady ogólne".
        const int eq = item.indexOf('=');
        out << std::pair{item.left(eq), item.mid(eq + 1)};
    }
    return out;
}

std::pair<double, double> RangeOf(const ParamField& f) {
    // A missing part falls back to 0 or 999999, so the options "5" would mean 5 to 999999. Both
    // bounds are read as double because whole and decimal fields share this function; the whole
    // ones are cast to int where the spin box is set up.
    const QStringList p = Parts(f.options, '|');
    return {p.value(0, "0").toDouble(), p.value(1, "999999").toDouble()};
}

// The character a Char field has where the text is too short: the default's, else the off value
// of a box or the first choice.
QString DefaultChar(const ParamField& f, int pos) {
    // The default text comes from the tag when the field has one, otherwise from the Nazw column.
    // If that text also ends before pos, a check box takes its cleared value and a choice takes
    // the first character of its first value; for the SZ fields that is "1".
    const QString def = f.tag ? Tdane::TagDefaultOf(f.key, f.tag)
                              : Tdane::DefaultOf(f.key, SettingColumn::Nazw);
    if (pos < def.size()) return def.mid(pos, 1);
    if (f.widget == PW::Check) return CheckValuesOf(f).off;
    return ChoicesOf(f).value(0).first.left(1);
}

// The text holding a Char field's characters, in a tagged text when the field is a tag's.
QString CharText(const ParamField& f, const QString& nazw, const QString& tagged) {
    // An empty or absent tag is replaced by the tag's default text, so the characters of a setting
    // that was never stored read as their defaults. Save calls this on the text it is building,
    // which lets each field see the characters set by the fields before it.
    if (!f.tag) return nazw;
    const QString v = GetTagValue(tagged, f.tag);
    return v.isEmpty() ? Tdane::TagDefaultOf(f.key, f.tag) : v;
}

// Pads the text until position pos exists, asking DefaultChar for each position in between. With
// the text "12", pos 3 and c "3", positions 2 and 3 are filled with their defaults first, then
// position 3 becomes "3"; the result has four characters. An empty c puts the default there, so
// the text never shrinks and later positions do not shift.
QString WithChar(const ParamField& f, QString text, const QString& c) {
    while (text.size() <= f.pos) text += DefaultChar(f, int(text.size()));
    text.replace(f.pos, 1, c.left(1).isEmpty() ? DefaultChar(f, f.pos) : c.left(1));
    return text;
}

QString StoredValue(const ParamField& f) {
    // Gives every kind of setting as text, which is the common form that SetWidgetValue takes and
    // WidgetValue returns. A column added to ParamColumn needs a case here, in ParamFieldName and
    // in the switch of Save, otherwise the field loads as empty.
    switch (f.column) {
        case PC::Nazw:
            return dane->Text(f.key);
        case PC::N1:
            return QString::number(dane->N1(f.key));
        case PC::F1:
            return NumberText(dane->F1(f.key));
        case PC::Tag:
            return dane->Tag(f.key, f.tag);
        case PC::Char: {
            const QString text = CharText(f, dane->Text(f.key), dane->TaggedText(f.key));
            // A stored text may be shorter than the position asked for, for instance "123" for
            // position 5. The default character is then shown, the same one WithChar would pad
            // with.
            return f.pos < text.size() ? text.mid(f.pos, 1) : DefaultChar(f, f.pos);
        }
        case PC::Ini: {
            const QString* session = IniValue(f.key);
            // The file wins over the session; the session value fills in when the key is absent
            // from the PARAM section.
            return LMDIni().ReadString("PARAM", f.key, session ? *session : QString());
        }
    }
    return {};
}

// The casts are unchecked, so the widget must be of the class BuildFields creates for that
// ParamWidget value. Changing a widget class there means changing it here and in WidgetValue as
// well.
void SetWidgetValue(QWidget* w, const ParamField& f, const QString& value) {
    switch (f.widget) {
        case PW::Check: {
            const CheckValues v = CheckValuesOf(f);
            static_cast<QCheckBox*>(w)->setChecked(v.unlessOff ? value != v.off : value == v.on);
            break;
        }
        case PW::Text:
            static_cast<QLineEdit*>(w)->setText(value);
            break;
        case PW::Int:
            static_cast<QSpinBox*>(w)->setValue(VariantToInt(value));
            break;
        case PW::Number:
            static_cast<QDoubleSpinBox*>(w)->setValue(VariantToFloat(value));
            break;
        case PW::Choice: {
            auto* c = static_cast<QComboBox*>(w);
            const int i = c->findData(value);
            // A value outside the list selects the first choice. LoadFields reads the widget back
            // afterwards, so this substitution does not count as an edit by the user.
            c->setCurrentIndex(i >= 0 ? i : 0);
            break;
        }
    }
}

// The counterpart of SetWidgetValue, giving the text that is compared and stored. It may differ
// from what was loaded: text is trimmed, a spin box has kept the number within its limits and a
// combo box gives the data of its current item, not the caption.
QString WidgetValue(const QWidget* w, const ParamField& f) {
    switch (f.widget) {
        case PW::Check: {
            const CheckValues v = CheckValuesOf(f);
            return static_cast<const QCheckBox*>(w)->isChecked() ? v.on : v.off;
        }
        case PW::Text:
            return static_cast<const QLineEdit*>(w)->text().trimmed();
        case PW::Int:
            return QString::number(static_cast<const QSpinBox*>(w)->value());
        case PW::Number:
            return NumberText(static_cast<const QDoubleSpinBox*>(w)->value());
        case PW::Choice:
            return static_cast<const QComboBox*>(w)->currentData().toString();
    }
    return {};
}

QString FieldHint(const ParamField& f, const QString& value) {
    // An empty result means the field may be saved. "digits" accepts an empty text as long as
    // HasNonDigit finds nothing in it, which is how the window size limits are switched off, while
    // "required" rejects it. "template" leaves the decision to NumberTemplateHint.
    const QString kind = QString::fromUtf8(f.options);
    if (f.widget != PW::Text) return {};
    if (kind == "template") return NumberTemplateHint(value);
    if (kind == "required" && value.isEmpty())
        return QString::fromUtf8(f.label) + " - pole nie może być puste";
    if (kind == "digits" && HasNonDigit(value))
        return QString::fromUtf8(f.label) + " - wpisz liczbę całkowitą albo zostaw puste pole";
    return {};
}

// The values written for one `defs` key: its columns and its tagged text, starting from what the
// firm has stored.
struct KeyWrite {
    // memo selects how the key is saved: when set, tagged goes to SaveSettingMemo and nazw is not
    // passed at all; when clear, nazw goes to SaveSetting and tagged is left out. A key in the
    // table must therefore not mix tag fields with plain Nazw fields.
    QString nazw, n1, f1, tagged;
    bool memo = false;
};

}  // namespace

// ---- The table ---------------------------------------------------------------------------------

const QList<ParamField>& ParamFields() {
    // The order here is the order of rows on a page and the order in which CheckFields looks for
    // mistakes. The dialog keeps pointers to these elements, so the list must stay unchanged after
    // it is built. One key may appear on several pages with different columns: SPD has its N1 on
    // Magazyn and its Nazw on Wydruki, and Save joins them by key into one write.
    static const QList<ParamField> fields = {
        // ---- Tab1: general
        Flag("Tab1", "CZYLOG", "Logowanie użytkowników przy starcie programu"),
        Flag("Tab1", "BLOKU",
             "Blokuj ustawienia i funkcje firmy dla użytkowników poniżej poziomu 3"),
        Flag("Tab1", "SPRVER", "Codziennie sprawdzaj, czy jest nowa wersja programu"),
        Flag("Tab1", "BOK", "Pokazuj Biuro Obsługi Klienta"),
        Flag("Tab1", "KPKW", "Dowody kasowe KP i KW"),
        Flag("Tab1", "RAMTOW", "Trzymaj listę towarów w pamięci"),
        Pick("Tab1", "NSNIP", PC::Nazw, "Szukanie nabywcy na dokumencie według",
             "0=nazwy skróconej;1=NIP"),
        Flag("Tab1", "ENTER", "Szukaj na listach dopiero po naciśnięciu Enter"),
        CharPick("Tab1", "SZ", 0, "Szukanie: kod towaru", kSearchModes),
        CharPick("Tab1", "SZ", 1, "Szukanie: nazwa towaru", kSearchModes),
        CharPick("Tab1", "SZ", 2, "Szukanie: nr katalogowy", kSearchModes),
        CharPick("Tab1", "SZ", 3, "Szukanie: nazwa skrócona klienta", kSearchModes),
        CharPick("Tab1", "SZ", 4, "Szukanie: pełna nazwa klienta", kSearchModes),
        CharPick("Tab1", "SZ", 5, "Szukanie: NIP klienta", kSearchModes),
        CharPick("Tab1", "SZ", 6, "Szukanie: miejscowość klienta", kSearchModes),
        CharPick("Tab1", "SZ", 7, "Szukanie: adres klienta", kSearchModes),
        IniField("Tab1", "MAXH", PW::Text, "Największa wysokość okien dokumentów (puste: bez limitu)",
                 "digits"),
        IniField("Tab1", "MAXW", PW::Text, "Największa szerokość okien dokumentów (puste: bez limitu)",
                 "digits"),

        // ---- Numeracja: the numbering templates and periods of the document families
        Edit("Numeracja", "REJESTR", "Wzór numeru: faktury, dokumenty sprzedaży i magazynowe",
             "template"),
        Pick("Numeracja", "UKREJ", PC::Nazw, "Numeracja od nowa: faktury i dokumenty magazynowe",
             kPeriods),
        Edit("Numeracja", "REJESTRZ", "Wzór numeru: zakupy, korekty zakupów, przyjęcia PZ",
             "template"),
        Pick("Numeracja", "UKREJZ", PC::Nazw, "Numeracja od nowa: zakupy i przyjęcia", kPeriods),
        Edit("Numeracja", "REJESTRO", "Wzór numeru: oferty", "template"),
        Pick("Numeracja", "UKREJO", PC::Nazw, "Numeracja od nowa: oferty", kPeriods),
        Edit("Numeracja", "REJESTRZA", "Wzór numeru: zamówienia od odbiorców i do dostawców",
             "template"),
        Pick("Numeracja", "UKREJZA", PC::Nazw, "Numeracja od nowa: zamówienia", kPeriods),
        Edit("Numeracja", "REJESTRKP", "Wzór numeru: wpłaty, wypłaty i raporty kasowe",
             "template"),
        Pick("Numeracja", "UKREJKP", PC::Nazw, "Numeracja od nowa: wpłaty i raporty", kPeriods),
        Flag("Numeracja", "PYTNRFA",
             "Numer faktury można zmienić ręcznie (praca w sieci na wspólnej bazie)"),
        Edit("Numeracja", "RK", "Rejestr raportów kasowych", "required"),

        // ---- Sprzedaz: sales
        Pick("Sprzedaz", "NB", PC::Nazw, "Ceny sprzedaży na dokumentach", kNetGross),
        Pick("Sprzedaz", "NB", PC::N1, "Rentowność liczona jako",
             "0=narzut (od ceny zakupu);1=marża (od ceny sprzedaży)"),
        Whole("Sprzedaz", "NB", PC::F1, "Domyślny poziom cen", "0|4"),
        Pick("Sprzedaz", "NBO", PC::Nazw, "Ceny ofert i zamówień", kNetGross),
        Flag("Sprzedaz", "ZAMVAT", "Pokaż VAT na ofertach i zamówieniach"),
        Edit("Sprzedaz", "DEFFP", "Domyślna forma płatności"),
        Whole("Sprzedaz", "DEFFP", PC::N1, "Domyślny termin płatności (dni)", "0|999"),
        Edit("Sprzedaz", "DEFFA", "Nazwa pola dodatkowego dokumentu"),
        Flag("Sprzedaz", "DEFFAVIS", "Pokazuj pole dodatkowe na dokumencie"),
        Edit("Sprzedaz", "WALKRAJ", "Waluta krajowa", "required"),
        Pick("Sprzedaz", "WALKRAJ", PC::N1, "Forma opodatkowania",
             "1=1 - zasady ogólne;2=2 - podatek liniowy;3=3 - ryczałt"),
        Edit("Sprzedaz", "RRVAT", "Stawka VAT RR (%)", "digits"),
        Whole("Sprzedaz", "RRVAT", PC::N1, "Stawka podstawowa sprzed 2010 r. (%), 100: nie oferuj",
              "0|100"),
        Whole("Sprzedaz", "RRVAT", PC::F1, "Stawka obniżona sprzed 2010 r. (%), 100: nie oferuj",
              "0|100"),
        Flag("Sprzedaz", "EXSV", "Pokazać stawkę VAT na fakturze exportowej"),
        Flag("Sprzedaz", "OPISFA", "Opis towaru zamiast nazwy w pozycjach dokumentów"),
        Amount("Sprzedaz", "MINMA", PC::F1, "Minimalna marża (%), 0: bez kontroli", "0|1000"),
        Flag("Sprzedaz", "UJ", "Nie pozwalaj sprzedawać poniżej stanu zerowego"),
        TagFlag("Sprzedaz", "AZM", "PYTUJ", "Pytaj przed sprzedażą poniżej stanu zerowego"),
        Flag("Sprzedaz", "KSK", "Karty stałego klienta"),
        Whole("Sprzedaz", "PKTROZL", PC::F1, "Punkty za jednostkę wartości zakupu", "0|1000"),

        // ---- Magazyn: stock and goods
        Flag("Magazyn", "MAG", "Prowadź stany magazynowe"),
        Flag("Magazyn", "MAG2", "Wiele magazynów"),
        Flag("Magazyn", "REZ", "Zamówienia od odbiorców rezerwują towar"),
        Flag("Magazyn", "CSW", "Średnie ważone ceny zakupu"),
        Pick("Magazyn", "ZEROWE", PC::Nazw, "Okna wyboru towarów pokazują",
             "T=wszystkie towary;N=tylko towary ze stanem powyżej 0"),
        TagFlag("Magazyn", "USTKA", "AW", "Automatycznie zdejmuj ze stanu składniki kompletów"),
        Flag("Magazyn", "GRD", "Okna wyboru towarów otwieraj z drzewem grup"),
        Pick("Magazyn", "KAIDX", PC::Nazw, "Kolejność list towarów", "0=według kodu;1=według nazwy"),
        Flag("Magazyn", "KODV", "Pokazuj pole kodu towaru"),
        Flag("Magazyn", "AUTON", "Automatyczna numeracja kodów towarów"),
        Whole("Magazyn", "AUTON", PC::N1, "Długość proponowanego kodu", "1|20"),
        Edit("Magazyn", "NRKAT", "Nazwa pola numeru katalogowego", "required"),
        Flag("Magazyn", "NRKATVIS", "Używaj numeru katalogowego"),
        Edit("Magazyn", "CS1", "Nazwa poziomu cen 1", "required"),
        Edit("Magazyn", "CS2", "Nazwa poziomu cen 2", "required"),
        Edit("Magazyn", "CS3", "Nazwa poziomu cen 3", "required"),
        Edit("Magazyn", "CS4", "Nazwa poziomu cen 4", "required"),
        Pick("Magazyn", "MARZAK", PC::Nazw, "Ceny sprzedaży z ceny zakupu",
             "N=nie licz;T=jako narzut;M=jako marża"),
        Amount("Magazyn", "MARZAK", PC::F1, "Procent dla ceny 1", "0|10000"),
        Amount("Magazyn", "MARZAK2", PC::F1, "Procent dla ceny 2", "0|10000"),
        Amount("Magazyn", "MARZAK3", PC::F1, "Procent dla ceny 3", "0|10000"),
        Flag("Magazyn", "LICZCEN", "Zakup: proponuj \"Zastąpić nowymi\" ceny sprzedaży"),
        Edit("Magazyn", "WALZAK", "Domyślna waluta zakupu"),
        Pick("Magazyn", "ZAKD", PC::N1, "Miejsca po przecinku cen zakupu", kDecimals),
        Pick("Magazyn", "SPD", PC::N1, "Miejsca po przecinku cen sprzedaży", kDecimals),
        Flag("Magazyn", "HISCEN", "Zapisuj historię cen"),
        Flag("Magazyn", "HISCENKLI", "Zapisuj historię cen klienta"),
        Flag("Magazyn", "1W", "Nazwa towaru w jednej linijce"),
        Edit("Magazyn", "PAT", "Folder zdjęć towarów (puste: folder Zdjecia programu)"),

        // ---- Wydruki: printouts
        Flag("Wydruki", "CENNET", "Drukuj cenę netto na fakturach w cenach brutto"),
        FlagN1("Wydruki", "CENNET", "Drukuj konto bankowe na rachunkach przy każdym terminie"),
        Pick("Wydruki", "CENWZ", PC::Nazw, "Ceny na wydrukach magazynowych",
             "0=bez ceny;1=z ceną zakupu;2=z ceną netto;3=z ceną brutto;4=z ceną netto i brutto"),
        FlagN1("Wydruki", "CENWZ", "Bez cen na wydruku rezerwacji"),
        Flag("Wydruki", "DRFZAP", "Pozwól drukować dokument przed zapisaniem"),
        Flag("Wydruki", "DRUKBW", "Drukuj faktury tylko w czerni"),
        FlagN1("Wydruki", "DRUKBW", "Osadzaj czcionki w plikach PDF"),
        Flag("Wydruki", "DRUKDEFFA", "Drukuj pole dodatkowe dokumentu"),
        Flag("Wydruki", "DRUKKOD", "Drukuj kod towaru przed nazwą"),
        Pick("Wydruki", "DRUKKOD", PC::N1, "Wielkość napisu kopii",
             "0=zwykła;1=większa;2=największa"),
        Flag("Wydruki", "DRUKKODWZ", "Drukuj kod towaru na WZ"),
        Flag("Wydruki", "EXSLOW", "Drukuj kwotę słownie na fakturach exportowych"),
        Flag("Wydruki", "KBNAB", "Drukuj konto bankowe nabywcy"),
        Edit("Wydruki", "KOPKOL", "Kolor napisu kopii (puste: bez koloru)"),
        Edit("Wydruki", "NAGKOL", "Kolor nagłówków (puste: bez koloru)"),
        Flag("Wydruki", "NAGLBIALE", "Białe nagłówki faktur"),
        FlagN1("Wydruki", "NAGLBIALE", "Białe nagłówki kolumn ofert, zamówień i rejestrów"),
        Flag("Wydruki", "NORABSU", "Ukryj sumę rabatu"),
        Flag("Wydruki", "NRKATDRU", "Drukuj numer katalogowy"),
        Flag("Wydruki", "OFEKOD", "Drukuj kod towaru na ofertach"),
        Flag("Wydruki", "ZAMKOD", "Drukuj kod towaru na zamówieniach"),
        Flag("Wydruki", "PANETDRU", "Kolumna ceny netto na wydruku paragonu"),
        Flag("Wydruki", "POZOFA", "Zawsze drukuj zapłacono i pozostało do zapłaty"),
        Flag("Wydruki", "NPOZOFA", "Nigdy nie drukuj zapłacono i pozostało do zapłaty"),
        Flag("Wydruki", "SPD", "Drukuj ceny z dokładnością cen sprzedaży"),
        FlagN1("Wydruki", "SPRVER", "Nie drukuj NIP sprzedawcy"),
        Flag("Wydruki", "SUMIL", "Drukuj podsumowanie ilości i wagi"),
        Flag("Wydruki", "VATpoz", "Drukuj wartość VAT w każdej pozycji"),
        Pick("Wydruki", "WYSTFA", PC::Nazw, "Podpis i pieczątka wystawcy",
             "L=z lewej strony;P=z prawej strony"),
        FlagN1("Wydruki", "WYSTFA", "Dane sprzedawcy z prawej, nabywcy z lewej strony"),
        TagFlag("Wydruki", "WYSTDANE", "T1", "Drukuj telefony wystawcy", "~T|N"),
        TagFlag("Wydruki", "WYSTDANE", "EM", "Drukuj e-mail wystawcy"),
        TagFlag("Wydruki", "WYSTDANE", "KB", "Drukuj konto bankowe wystawcy"),
        TagFlag("Wydruki", "WYSTDANE", "GIOS", "Drukuj numer GIOŚ"),
        TagFlag("Wydruki", "WYSTDANE", "KLNR", "Drukuj numer klienta"),
        TagFlag("Wydruki", "WYSTDANE", "KLTEL", "Drukuj telefony nabywcy"),
        FlagN1("Wydruki", "OPISFA", "Dopasuj Adres odbiorcy na fakturze do okienka na kopercie DL"),
        Pick("Wydruki", "FDSP", PC::Nazw, "Format daty sprzedaży",
             "0=dd.MM.yyyy;1=MMM.yyyy;2=dd MMM yyyy"),
        FlagN1("Wydruki", "FDSP", "Nie drukuj daty sprzedaży"),

        // ---- DF: the fiscal printer
        IniField("DF", "RDF", PW::Choice, "Drukarka fiskalna", "0=POSNET;1=ELZAB;2=INNOVA"),
        IniField("DF", "DF", PW::Choice, "Port drukarki",
                 "0=Nie podłączona;1=COM1;2=COM2;3=COM3;4=COM4;5=COM5;6=COM6;7=COM7;8=COM8;"
                 "9=COM9;10=COM10;11=COM11;12=COM12;13=COM13;14=COM14;15=COM15;16=COM16;"
                 "17=COM17;18=COM18;19=COM19;20=COM20"),
        IniField("DF", "DFUSB", PW::Check, "Drukarka podłączona przez USB", "T|N"),
        IniField("DF", "PARFP", PW::Check, "Płatności kartą na paragonie", "T|N"),
        IniField("DF", "DFZNAK", PW::Text, "Znak przed nazwą towaru na paragonie", ""),
        Edit("DF", "DFSIEC", "Komputer drukujący paragony sieci (puste: każdy drukuje sam)"),
        Whole("DF", "PALEN", PC::N1, "Długość nazwy towaru na paragonie", "1|80"),
        Pick("DF", "PACO", PC::N1, "Na paragonie drukuj", "0=nazwę towaru;1=kod towaru"),
        TagEdit("DF", "SVABC", "A", "Stawka VAT litery A"),
        TagEdit("DF", "SVABC", "B", "Stawka VAT litery B"),
        TagEdit("DF", "SVABC", "C", "Stawka VAT litery C"),
        TagEdit("DF", "SVABC", "D", "Stawka VAT litery D"),
        TagEdit("DF", "SVABC", "G", "Stawka VAT litery G"),

        // ---- Serwis: the captions of the service order's device fields
        TagEdit("Serwis", "SERN", "MO", "Opis pola: przedmiot naprawy"),
        TagEdit("Serwis", "SERN", "MA", "Opis pola: marka"),
        TagEdit("Serwis", "SERN", "NR", "Opis pola: nr rejestracyjny"),
        TagEdit("Serwis", "SERN", "SN", "Opis pola: nr seryjny"),
        TagEdit("Serwis", "SERN", "FN", "Opis pola: nr fabryczny"),
        TagEdit("Serwis", "SERN", "GW", "Opis pola: nr gwarancji"),
        TagEdit("Serwis", "SERN", "DZ", "Opis pola: data zakupu"),
        TagEdit("Serwis", "SERN", "RP", "Opis pola: rok produkcji"),
        TagEdit("Serwis", "SERN", "PO", "Tekst potwierdzenia przyjęcia"),
        TagFlag("Serwis", "SERN", "IGW", "Drukuj rodzaj naprawy"),
        TagFlag("Serwis", "SERN", "2K", "Druga kopia potwierdzenia na nowej stronie"),
        TagCharFlag("Serwis", "SERN", "SS", 0, "Pola zapisywane na fakturze: przedmiot naprawy"),
        TagCharFlag("Serwis", "SERN", "SS", 1, "Pola zapisywane na fakturze: marka"),
        TagCharFlag("Serwis", "SERN", "SS", 2, "Pola zapisywane na fakturze: nr rejestracyjny"),
        TagCharFlag("Serwis", "SERN", "SS", 3, "Pola zapisywane na fakturze: nr seryjny"),
        TagCharFlag("Serwis", "SERN", "SS", 4, "Pola zapisywane na fakturze: nr fabryczny"),
        TagCharFlag("Serwis", "SERN", "SS", 5, "Pola zapisywane na fakturze: nr gwarancji"),
    };
    return fields;
}

QString ParamFieldName(const ParamField& f) {
    // These names become the widgets' object names and are what FieldWidget looks up, so each
    // entry of the table needs its own. Examples are "NB", "NB.N1" and "NB.F1" for one key,
    // "AZM.PYTUJ" for a tag, "SZ.3" for a character, "SERN.SS.0" for a character of a tag and
    // "ini.MAXH" for the ini file.
    const QString key = QString::fromLatin1(f.key);
    switch (f.column) {
        case PC::Nazw:
            return key;
        case PC::N1:
            return key + ".N1";
        case PC::F1:
            return key + ".F1";
        case PC::Tag:
            return key + "." + QString::fromLatin1(f.tag);
        case PC::Char:
            return key + (f.tag ? "." + QString::fromLatin1(f.tag) : QString()) + "." +
                   QString::number(f.pos);
        case PC::Ini:
            return "ini." + key;
    }
    return key;
}

QString NumberTemplateHint(const QString& pattern) {
    // Matches a pair of angle brackets with anything but brackets between them. An unclosed "<NR"
    // is therefore not a token but plain text, and a template with no other number token is then
    // refused for lacking one.
    static const QRegularExpression token("<([^<>]*)>");
    static const QStringList known = {"REJ", "NR",  "NR2", "NR3", "NR4",
                                      "NR5", "NR6", "ROK", "R",   "MC"};
    // The first problem found is returned, and empty text means the template is valid. Names are
    // case-sensitive. "<REJ>/<NR3>/<ROK>" passes because every name is known and NR3 begins with
    // NR; "<REJ>/<ROK>" is refused for having no number; "<NR>/<rok>" is refused at the unknown
    // name rok.
    bool number = false;
    for (auto it = token.globalMatch(pattern); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!known.contains(name))
            return "Nieznany znacznik <" + name +
                   "> we wzorze numeru; dozwolone: <REJ>, <NR>, <NR2>…<NR6>, <ROK>, <R>, <MC>";
        if (name.startsWith("NR")) number = true;
    }
    if (!number)
        return "Wzór numeru musi zawierać <NR> - kolejny numer dokumentu (np. <REJ>/<NR>/<ROK>)";
    return {};
}

// ---- Mail flags --------------------------------------------------------------------------------

void UpdateMailAccountFlags() {
    // These two values stand if the query fails or the firm has no row: mail is not configured,
    // yet the mailbox is not reported as half filled in either. They must be set before the early
    // return.
    MailConfigured = false;
    FirmMailboxDefined = true;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT AdE, UzE, HaE, SeE FROM firmy WHERE LOWER(Alias) = ? AND (Anul <> ? "
                   "OR Anul IS NULL)",
                   {SessionFirmPrefix.toLower(), "T"}) ||
        ds.Eof())
        return;
    // The password counts as present when ReadPassword gives some text for the stored value, not
    // merely when the column is filled. The other three parts count when something remains after
    // trimming.
    const bool parts[] = {!ds.Str("AdE").trimmed().isEmpty(), !ds.Str("UzE").trimmed().isEmpty(),
                          !ReadPassword(ds.Str("HaE")).isEmpty(),
                          !ds.Str("SeE").trimmed().isEmpty()};
    // With all four parts both flags are true. With none, MailConfigured is false and
    // FirmMailboxDefined stays true. With one to three, for example an address and a server but no
    // password, both are false, which tells an unfinished account from one left blank.
    const int set = int(std::count(std::begin(parts), std::end(parts), true));
    MailConfigured = set == 4;
    FirmMailboxDefined = set == 4 || set == 0;
}

// ---- The dialog --------------------------------------------------------------------------------

TFParam::TFParam(QWidget* parent) : TEntryDialog(parent) {
    SetTitle("Ustawienia programu");
    resize(780, 640);
    // The pages must be built before the search below, because BuildFields creates the button it
    // looks for.
    BuildFields();
    if (QPushButton* b = findChild<QPushButton*>("BdfTenKomputer"); b)
        connect(b, &QPushButton::clicked, this, [this] {
            // This just fills in the edit, so the name takes effect through the normal save. The
            // computer's name is queried when the session has none yet.
            if (auto* e = qobject_cast<QLineEdit*>(FieldWidget("DFSIEC")))
                e->setText(ThisComputerName.isEmpty() ? GetComputerNameText() : ThisComputerName);
        });
}

QWidget* TFParam::AddSettingsPage(const QString& name, const QString& caption) {
    QFormLayout* outer = AddPage(caption);
    // AddPage returns the layout, not the page itself, so the page is taken as the last tab. This
    // holds as long as AddPage appends.
    QWidget* page = Pages->widget(Pages->count() - 1);
    page->setObjectName(name);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    auto* form = new QFormLayout(inner);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // A long caption goes above its field, so that no page is wider than the window.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    scroll->setWidget(inner);
    outer->addRow(scroll);
    // Makes the scrolled form the target of the rows that follow. Without it AddRow would go on
    // filling the outer layout, outside the scroll area.
    SetForm(form);
    return page;
}

void TFParam::BuildFields() {
    // For each page the special rows come first and the table's fields after them. Email and Logo
    // have no table fields, so their content comes entirely from the two helper functions. Object
    // names given here are what FieldWidget, Page and the constructor search for.
    for (const PageDef& p : kPages) {
        AddSettingsPage(p.name, QString::fromUtf8(p.caption));
        const QString page = QString::fromLatin1(p.name);
        if (page == "Numeracja") {
            auto* tokens = new QLabel("Znaczniki wzoru: <REJ> rejestr, <NR> kolejny numer (<NR2> "
                                      "… <NR6> uzupełniony zerami), <ROK> rok, <R> rok "
                                      "dwucyfrowy, <MC> miesiąc");
            // The token names stand in angle brackets, which automatic format detection could take
            // for rich text tags and hide. Plain text shows them as written.
            tokens->setTextFormat(Qt::PlainText);
            tokens->setWordWrap(true);
            AddRow({}, tokens);
        }
        if (page == "Email") BuildMailPage();
        if (page == "Logo") BuildPrintoutPage();
        if (page == "DF") {
            // The queue of the network's fiscal receipts, printed by the print station.
            auto* queue = AddRow({}, new QPushButton("Kolejka wydruków"));
            queue->setObjectName("BkolejkaDF");
            connect(queue, &QPushButton::clicked, this, [] {
                ScreenStep step;
                step.form = "TFdfs";
                RunScreen(step);
            });
            // The printer's own operations on this computer's printer.
            auto run = [](const QString& what, const std::function<bool(TQueuedReceiptPrinter&,
                                                                        QString*)>& op) {
                TQueuedReceiptPrinter* printer = QueuedReceiptPrinter();
                QString error;
                if (!printer)
                    ShowNotice(NotAvailableText(what));
                else if (!op(*printer, &error))
                    ShowNotice(error);
            };
            auto* daily = AddRow({}, new QPushButton("Raport Dobowy"));
            daily->setObjectName("BraportDF");
            connect(daily, &QPushButton::clicked, this, [run] {
                run("Raport Dobowy",
                    [](TQueuedReceiptPrinter& p, QString* e) { return p.PrintDailyReport(e); });
            });
            auto* clockBox = new QWidget;
            auto* clockRow = new QHBoxLayout(clockBox);
            clockRow->setContentsMargins(0, 0, 0, 0);
            // Starts at the time the dialog was built and does not run on by itself. The slot
            // reads the field when the button is clicked and passes hours and minutes.
            auto* clock = new QTimeEdit(QTime::currentTime());
            clock->setObjectName("TEzegarDF");
            clock->setDisplayFormat("HH:mm");
            auto* setClock = new QPushButton("Ustaw");
            setClock->setObjectName("BzegarDF");
            clockRow->addWidget(clock);
            clockRow->addWidget(setClock);
            clockRow->addStretch();
            AddRow("Zegar drukarki", clockBox);
            connect(setClock, &QPushButton::clicked, this, [run, clock] {
                const QTime t = clock->time();
                run("Ustaw", [t](TQueuedReceiptPrinter& p, QString* e) {
                    return p.SetClock(t.hour(), t.minute(), e);
                });
            });
            auto* off = AddRow({}, new QPushButton("Odłącz"));
            off->setObjectName("BodlaczDF");
            connect(off, &QPushButton::clicked, this, [run] {
                run("Odłącz", [](TQueuedReceiptPrinter& p, QString*) {
                    p.Disconnect();
                    // Disconnect reports no result here, so true is returned to keep run from
                    // showing an empty error notice.
                    return true;
                });
            });
        }
        for (const ParamField& f : ParamFields()) {
            if (page != QLatin1String(f.page)) continue;
            const QString label = QString::fromUtf8(f.label);
            QWidget* w = nullptr;
            // Check boxes carry the caption themselves and get a row without a label; the other
            // kinds use the label column. The widget class chosen here is the one SetWidgetValue
            // and WidgetValue cast to.
            switch (f.widget) {
                case PW::Check:
                    w = AddRow({}, new QCheckBox(label));
                    break;
                case PW::Text:
                    w = AddRow(label, new QLineEdit);
                    break;
                case PW::Int: {
                    auto* s = new QSpinBox;
                    const auto [lo, hi] = RangeOf(f);
                    s->setRange(int(lo), int(hi));
                    w = AddRow(label, s);
                    break;
                }
                case PW::Number:
                    w = AddDoubleSpinBox(label, 2, RangeOf(f).first, RangeOf(f).second);
                    break;
                case PW::Choice: {
                    auto* c = new QComboBox;
                    for (const auto& [value, caption] : ChoicesOf(f)) c->addItem(caption, value);
                    w = AddRow(label, c);
                    break;
                }
            }
            w->setObjectName(ParamFieldName(f));
            // Keeps the address of the table entry, which is valid because f refers to an element
            // of a static list. The remembered value stays empty until LoadFields runs, so a
            // comparison before loading would show nearly every field as changed.
            fields_ << Shown{&f, w, {}};
            // The button goes right below its field, hence inside the loop. The constructor
            // connects it once all pages exist.
            if (f.key == QLatin1String("DFSIEC") && f.column == PC::Nazw) {
                auto* b = new QPushButton("Ten komputer");
                b->setObjectName("BdfTenKomputer");
                AddRow({}, b);
            }
        }
    }
    Pages->setCurrentIndex(0);
}

void TFParam::BuildMailPage() {
    EadE = AddLineEdit("Adres e-mail nadawcy", 50);
    EadE->setObjectName("EadE");
    EuzE = AddLineEdit("Użytkownik (login)", 50);
    EuzE->setObjectName("EuzE");
    EhaE = AddLineEdit("Hasło");
    EhaE->setObjectName("EhaE");
    EhaE->setEchoMode(QLineEdit::Password);
    CBusunHaslo = AddCheckBox("Usuń zapisane hasło");
    CBusunHaslo->setObjectName("CBusunHaslo");
    EseE = AddLineEdit("Serwer poczty wychodzącej (SMTP)", 50);
    EseE->setObjectName("EseE");
    EpoE = AddSpinBox("Port", 1, 65535);
    EpoE->setObjectName("EpoE");
    CBauE = AddCheckBox("Serwer wymaga uwierzytelnienia");
    CBauE->setObjectName("CBauE");
    CBsslE = AddCheckBox("Wymagaj bezpiecznego połączenia (SSL/TLS)");
    CBsslE->setObjectName("CBsslE");
    CBplainE = AddCheckBox("Wysyłaj hasło także bez szyfrowania (serwer bez SSL/TLS)");
    CBplainE->setObjectName("CBplainE");
    // Required encryption and sending the password in the clear exclude each other. Ticking the
    // first clears and locks the second; unticking it unlocks the second, but only if the firm has
    // a mail row to edit.
    connect(CBsslE, &QCheckBox::toggled, CBplainE, [this](bool on) {
        if (on) CBplainE->setChecked(false);
        CBplainE->setEnabled(!on && mailRowFound_);
    });
    // Uses clicked, which is emitted for the user's own action and not for setChecked. LoadMail
    // can thus restore a stored "P" without asking, and the reset after a refusal does not ask
    // again. Every answer other than yes unticks the box.
    connect(CBplainE, &QCheckBox::clicked, this, [this](bool on) {
        if (on && AskYesNoDefaultNo("Hasło poczty będzie wysyłane otwartym tekstem, gdy serwer nie "
                                    "oferuje szyfrowanego połączenia: każdy w sieci po drodze może "
                                    "je odczytać. Włączyć tylko dla serwera w zaufanej sieci. "
                                    "Czy na pewno?") != mrYes)
            CBplainE->setChecked(false);
    });
    // Removing the stored password and typing a new one cannot be combined: ticking clears and
    // disables the password field, so Save sees at most one of the two requests.
    connect(CBusunHaslo, &QCheckBox::toggled, EhaE, [this](bool on) {
        EhaE->setEnabled(!on);
        if (on) EhaE->clear();
    });
}

void TFParam::BuildPrintoutPage() {
    const struct {
        const char* name;
        const char* caption;
        const char* form;
    } buttons[] = {{"Blogo", "Logo na fakturze", "TFlogo"},
                   {"Bstopka", "Stopka na fakturze", "TFstopka"},
                   {"Bmarginesy", "Ustawienia marginesów", "TFmarginesy"}};
    for (const auto& b : buttons) {
        auto* button = AddRow({}, new QPushButton(QString::fromUtf8(b.caption)));
        button->setObjectName(b.name);
        // Copied into a string of its own because the slot runs after this loop and its local
        // array are gone.
        const QString form = QString::fromLatin1(b.form);
        connect(button, &QPushButton::clicked, this, [form] {
            ScreenStep step;
            step.form = form;
            RunScreen(step);
        });
    }
}

QWidget* TFParam::FieldWidget(const QString& name) const {
    // Looks among the table's fields alone; buttons and the mail page's widgets are not found this
    // way. The name must match exactly, including suffixes such as ".N1". The result is null when
    // nothing matches, so callers check it.
    for (const Shown& s : fields_)
        if (s.widget->objectName() == name) return s.widget;
    return nullptr;
}

QWidget* TFParam::Page(const QString& name) const {
    for (int i = 0; i < Pages->count(); ++i)
        if (Pages->widget(i)->objectName() == name) return Pages->widget(i);
    return nullptr;
}

QString TFParam::CurrentPageName() const {
    return Pages->currentWidget() ? Pages->currentWidget()->objectName() : QString();
}

void TFParam::FormShow() {
    // The checks run in an order that matters: an open firm, then settings that were really read,
    // then the user's right to be here. The right depends on BLOKU, which would be a mere default
    // if the settings had not been read.
    if (!dane) {
        CloseUnread("Nie otwarto żadnej firmy");
        return;
    }
    // Without the firm's settings the lock and the fields would be the defaults, and a save would
    // write them over the stored ones: they are read again first (the read tells its failure).
    if (dane->SettingsFailed() && !dane->LoadSettings()) {
        CloseUnread(SettingsUnreadText);
        return;
    }
    if (CurrentUserLevel < 3 && dane->Text("BLOKU") == "T") {
        CloseUnread(NoRightsText);
        return;
    }
    LoadFields();
    LoadMail();
    // A user below level 3 gets this far when the lock is off. Such a user may edit the other
    // settings but cannot switch the lock on.
    if (QWidget* lock = FieldWidget("BLOKU")) lock->setEnabled(CurrentUserLevel >= 3);
    ShowRequestedPage();
}

void TFParam::LoadFields() {
    for (Shown& s : fields_) {
        SetWidgetValue(s.widget, *s.field, StoredValue(*s.field));
        // Remembers the value as the widget gives it back, not as it was stored. If a spin box
        // limited to 0|4 receives 7, it shows 4 and 4 is remembered, so opening the dialog and
        // saving at once writes nothing for that field.
        s.value = WidgetValue(s.widget, *s.field);
    }
}

namespace {
QString MailSnapshot(const TFParam* d) {
    // Joins the mail fields into one text for comparing the state at loading with the state at
    // saving. The 0x1F separator keeps neighbouring fields apart, so "ab" with "c" differs from
    // "a" with "bc". The password is left out; Save tests its field and the removal box
    // separately.
    return QStringList{d->EadE->text().trimmed(), d->EuzE->text().trimmed(),
                       d->EseE->text().trimmed(), QString::number(d->EpoE->value()),
                       d->CBauE->isChecked() ? "T" : "N", d->StoredMailSecurity()}
        .join(QChar(0x1F));
}
}  // namespace

QString TFParam::StoredMailSecurity() const {
    // Turns two boxes into the one stored letter: T requires encryption, P also allows the
    // password over an unencrypted connection, N is neither. T is tested first and so wins if both
    // were ticked.
    if (CBsslE->isChecked()) return "T";
    return CBplainE->isChecked() ? "P" : "N";
}

void TFParam::LoadMail() {
    // Clears what was left from an earlier showing. Unticking the removal box can fire its slot,
    // which enables the password field, so this has to come before the enabling further down.
    EhaE->clear();
    CBusunHaslo->setChecked(false);
    TDataSet ds;
    // The flag is set before any box is changed because the slot of CBsslE reads it. The test for
    // NULL is needed since in SQL a NULL Anul compared with <> is not true, and such rows would
    // otherwise be skipped.
    mailRowFound_ = OpenQuery(ds,
                              "SELECT ID, AdE, UzE, HaE, SeE, PoE, AuE, SSLE FROM firmy WHERE "
                              "LOWER(Alias) = ? AND (Anul <> ? OR Anul IS NULL)",
                              {SessionFirmPrefix.toLower(), "T"}) &&
                    !ds.Eof();
    // A missing, zero or negative port is shown as 25. Since the snapshot is taken later from the
    // widgets, that substitution alone does not cause a write.
    const int port = mailRowFound_ ? int(ds.Int("PoE")) : 0;
    EadE->setText(mailRowFound_ ? ds.Str("AdE") : QString());
    EuzE->setText(mailRowFound_ ? ds.Str("UzE") : QString());
    EseE->setText(mailRowFound_ ? ds.Str("SeE") : QString());
    EpoE->setValue(port > 0 ? port : 25);
    // Authentication is on unless the row says N, so an empty column counts as yes. The two
    // security boxes work the other way and need an explicit T or P.
    CBauE->setChecked(!mailRowFound_ || ds.Str("AuE").toUpper() != "N");
    CBsslE->setChecked(mailRowFound_ && ds.Str("SSLE").toUpper() == "T");
    CBplainE->setChecked(mailRowFound_ && ds.Str("SSLE").toUpper() == "P");
    // Judged by the raw column, not by whether the password can be read. The password itself is
    // not put into the field; the placeholder tells that one exists and that leaving the field
    // empty keeps it.
    mailPasswordStored_ = mailRowFound_ && !ds.Str("HaE").isEmpty();
    EhaE->setPlaceholderText(mailPasswordStored_ ? "hasło zapisane (puste pole: bez zmian)"
                                                 : QString());
    CBusunHaslo->setEnabled(mailPasswordStored_);
    for (QWidget* w : std::initializer_list<QWidget*>{EadE, EuzE, EhaE, EseE, EpoE, CBauE, CBsslE})
        w->setEnabled(mailRowFound_);
    // Set here explicitly because the slot of CBsslE runs only when that box changes state. If it
    // was unticked before and after loading, nothing else would bring this box up to date.
    CBplainE->setEnabled(mailRowFound_ && !CBsslE->isChecked());
    mailId_ = mailRowFound_ ? ds.Str("ID") : QString();
    // Must come last, after every mail widget has its final value, or Save would see a change the
    // user did not make.
    mailLoaded_ = MailSnapshot(this);
}

void TFParam::ShowRequestedPage() {
    // PageRequest takes precedence over StartPage. Both are cleared right after reading, so a
    // request applies to one showing and the next one opens on the first page unless asked again.
    const QString wanted = PageAlias(!PageRequest.isEmpty() ? PageRequest : StartPage).trimmed();
    PageRequest.clear();
    StartPage.clear();
    int index = 0;
    for (int i = 0; i < Pages->count(); ++i) {
        QString caption = Pages->tabText(i);
        // Tab texts may carry an ampersand as a keyboard mnemonic, which must be removed before
        // comparing with the caption a caller passed. A page is accepted by object name or
        // caption, ignoring case: "DF" and "Drukarka fiskalna" lead to the same tab.
        caption.remove('&');
        if (Pages->widget(i)->objectName().compare(wanted, Qt::CaseInsensitive) == 0 ||
            caption.compare(wanted, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    Pages->setCurrentIndex(index);
}

void TFParam::ShowPageOf(QWidget* widget) {
    for (int i = 0; i < Pages->count(); ++i)
        if (Pages->widget(i)->isAncestorOf(widget)) Pages->setCurrentIndex(i);
}

bool TFParam::CheckFields() {
    // Stops at the first field with a hint. Its page is brought to the front before the focus is
    // set and the message shown, since the field may lie on a tab that is not visible.
    for (const Shown& s : fields_) {
        const QString hint = FieldHint(*s.field, WidgetValue(s.widget, *s.field));
        if (hint.isEmpty()) continue;
        ShowPageOf(s.widget);
        s.widget->setFocus();
        MH(hint, s.widget);
        return false;
    }
    return true;
}

void TFParam::BzapClick() {
    if (!dane) return;
    // The same test as on showing, repeated because the settings in dane can be read again while
    // the dialog is open. Closing comes after a successful Save; when Save returns false the
    // dialog stays open with the user's entries.
    if (CurrentUserLevel < 3 && dane->Text("BLOKU") == "T") {
        ShowNotice(NoRightsText);
        return;
    }
    if (!CheckFields()) return;
    if (!Save()) return;
    CloseSaved();
}

bool TFParam::Save() {
    // The settings the user changed, with every field of each such key.
    QStringList keys;
    // Ini fields are gathered apart from the database keys because they are written one by one at
    // the end. Pointers into fields_ are fine here, as nothing is added to it during the save.
    QList<const Shown*> ini;
    for (const Shown& s : fields_) {
        if (WidgetValue(s.widget, *s.field) == s.value) continue;
        if (s.field->column == PC::Ini)
            ini << &s;
        else if (!keys.contains(QLatin1String(s.field->key)))
            keys << QString::fromLatin1(s.field->key);
    }
    QMap<QString, KeyWrite> writes;
    for (const QString& key : keys) {
        // Starts from the stored columns so that those without a field in the dialog keep their
        // values. The loop then overlays every field of the key, changed or not: if the user
        // changes just "NB", the write still takes N1 and F1 from the widgets "NB.N1" and "NB.F1".
        KeyWrite w{dane->Text(key), QString::number(dane->N1(key)), NumberText(dane->F1(key)),
                   dane->TaggedText(key)};
        for (const Shown& s : fields_) {
            const ParamField& f = *s.field;
            if (key != QLatin1String(f.key)) continue;
            const QString v = WidgetValue(s.widget, f);
            switch (f.column) {
                case PC::Nazw:
                    w.nazw = v;
                    break;
                case PC::N1:
                    w.n1 = v;
                    break;
                case PC::F1:
                    w.f1 = v;
                    break;
                case PC::Tag:
                    w.memo = true;
                    w.tagged = AppendTag(w.tagged, f.tag, v);
                    break;
                // Character fields build on the result of those before them. With nazw "12111111",
                // the field at position 3 holding "3" gives "12131111", and position 4 then works
                // on that text. For a tag the value is read out of the text built so far, changed
                // at one place and put back under the same tag.
                case PC::Char:
                    if (f.tag) {
                        w.memo = true;
                        w.tagged = AppendTag(w.tagged, f.tag,
                                             WithChar(f, CharText(f, w.nazw, w.tagged), v));
                    } else {
                        w.nazw = WithChar(f, w.nazw, v);
                    }
                    break;
                case PC::Ini:
                    break;
            }
        }
        writes.insert(key, w);
    }

    // The mail account.
    const bool mailChanged = mailRowFound_ && (MailSnapshot(this) != mailLoaded_ ||
                                               !EhaE->text().isEmpty() || CBusunHaslo->isChecked());
    Row mail;
    if (mailChanged) {
        mail = {{"AdE", EadE->text().trimmed()}, {"UzE", EuzE->text().trimmed()},
                {"SeE", EseE->text().trimmed()}, {"PoE", EpoE->value()},
                {"AuE", CBauE->isChecked() ? "T" : "N"}, {"SSLE", StoredMailSecurity()}};
        if (CBusunHaslo->isChecked()) {
            mail << std::pair<QString, QVariant>("HaE", QString());
        } else if (!EhaE->text().isEmpty()) {
            // An empty result means the password could not be protected. Returning here, before
            // the transaction and the ini writes, is what makes the message that nothing was saved
            // true. An untouched password field adds no HaE to the row, so the stored password
            // stays.
            const QString stored = StorePassword(EhaE->text());
            if (stored.isEmpty()) {
                ShowNotice("Nie można bezpiecznie zapisać hasła poczty: brak klucza szyfrowania "
                           "w folderze ustawień programu. Niczego nie zapisano.");
                return false;
            }
            mail << std::pair<QString, QVariant>("HaE", stored);
        }
    }

    if (!writes.isEmpty() || mailChanged) {
        bool ok = false;
        bool noticed = false;
        {
            // The inner block ends the transaction object's life before a notice is shown or the
            // settings are read again. Every step depends on ok, so one failure skips the
            // remaining writes and the commit.
            Transaction tx;
            ok = tx.Started();
            for (auto it = writes.constBegin(); ok && it != writes.constEnd(); ++it) {
                const KeyWrite& w = it.value();
                ok = w.memo ? dane->SaveSettingMemo(it.key(), w.tagged, w.n1, w.f1)
                            : dane->SaveSetting(it.key(), w.nazw, w.n1, w.f1);
                // A failure in this loop suppresses the general notice below. A transaction that
                // did not start, a failed mail update and a failed commit leave it false and so do
                // get the notice.
                noticed = !ok;
            }
            // Exactly one row must be updated. If the account's row has disappeared, the count is
            // 0, the commit is skipped and the settings written above are not committed either.
            if (ok && mailChanged) ok = UpdateRowById("firmy", mail, mailId_) == 1;
            ok = ok && tx.Commit();
        }
        if (!ok) {
            if (!noticed) ShowNotice("Nie zapisano ustawień programu\n\n" + LastExecError);
            // The calls above may have gone through dane before the failure, so the settings are
            // read again to match what the database holds. The dialog's widgets are left alone and
            // another attempt can be made.
            dane->LoadSettings();
            return false;
        }
    }

    // Reached after the database part succeeded or had nothing to do, so a failed commit leaves
    // both Param.ini and the session untouched. Updating the session value makes the new setting
    // count in the running program.
    for (const Shown* s : ini) {
        const QString v = WidgetValue(s->widget, *s->field);
        LMDIni().WriteString("PARAM", s->field->key, v);
        if (QString* session = IniValue(s->field->key)) *session = v;
    }
    if (!writes.isEmpty()) {
        dane->LoadSettings();
        // The settings are read again first, so that the folder is ensured with the newly saved
        // PAT in place.
        if (writes.contains("PAT")) dane->EnsurePhotoFolder();
    }
    // Done after the commit because the flags are worked out from the row in the database, not
    // from the widgets.
    if (mailChanged) UpdateMailAccountFlags();
    return true;
}

}  // namespace trovela
