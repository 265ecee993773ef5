/*
 * Supplies the fixed tables and the text rules behind the dictionary screens: the kinds of
 * dictionary and their category list, document registers, VAT rates, stored texts, captions and
 * field checks. Each table is a function-local static, built on the first call and returned by
 * reference, so pointers from the Find functions stay valid while the program runs.
 * DictionaryCategories draws its pages from DictionaryKinds, and StoredTextCategories regroups
 * StoredTextGroups, so a new entry goes into the base table first. The other functions keep no
 * state and work only on their arguments and these tables.
 */
#include "dictionaries/DictionaryRules.h"

#include <cmath>

#include "core/Values.h"
#include "core/forms/LinkLabel.h"

namespace trovela {

namespace {

// Describes a kind edited in the common dialog. The arguments are mostly strings told apart by
// position alone, so a swapped pair compiles and shows up only as a wrong text on the screen.
DictionaryKind Generic(const QString& kind, const QString& category, const QStringList& columns,
                       bool hasDefault, const QString& addTitle, const QString& changeTitle,
                       const QString& question, const QString& deleteUnselected,
                       const QString& defaultUnselected = {}, const QString& questionEnd = {}) {
    DictionaryKind k;
    k.kind = kind;
    k.category = category;
    k.columns = columns;
    k.hasDefault = hasDefault;
    k.dialog = EntryDialogKind::Generic;
    k.addTitle = addTitle;
    // An empty change title repeats the add title: "OB" passes {} and gets "Obszary" for both,
    // while "GK" has "Grupy klientów" for adding and "Grupy kontrahentów" for changing.
    k.changeTitle = changeTitle.isEmpty() ? addTitle : changeTitle;
    k.deleteQuestion = question;
    k.deleteQuestionEnd = questionEnd;
    k.deleteUnselected = deleteUnselected;
    k.defaultUnselected = defaultUnselected;
    return k;
}

// Describes a kind with a dialog of its own. It takes no titles and no question ending, so those
// fields keep their initial values, and it always allows a default entry; a kind without one needs
// another way to be built.
DictionaryKind Own(const QString& kind, const QString& category, const QStringList& columns,
                   EntryDialogKind dialog, const QString& question,
                   const QString& deleteUnselected, const QString& defaultUnselected) {
    DictionaryKind k;
    k.kind = kind;
    k.category = category;
    k.columns = columns;
    k.hasDefault = true;
    k.dialog = dialog;
    k.deleteQuestion = question;
    k.deleteUnselected = deleteUnselected;
    k.defaultUnselected = defaultUnselected;
    return k;
}

}  // namespace

// The initialising lambda runs once, on the first call. Codes must be unique, because
// FindDictionaryKind stops at the first match. The order here does not set the order of the
// category list, which names its codes itself.
const QList<DictionaryKind>& DictionaryKinds() {
    static const QList<DictionaryKind> kinds = [] {
        const QString ask = "Czy napewno usunąć";
        const QString pickName = "Wskaż nazwę którą chcesz usunąć";
        QList<DictionaryKind> k;
        // The only kind with a question ending. The {} before it stands for the message about
        // choosing a default, which has to be filled to reach the last parameter.
        k << Generic("GK", "Grupy Klientów", {"Nazwa grupy"}, false, "Grupy klientów",
                     "Grupy kontrahentów", "Czy napewno usunąć grupę", "Wskaż nazwę grupy", {},
                     " ?");
        k << Generic("OB", "Obszary", {"Nazwa grupy"}, false, "Obszary", {}, ask, pickName);
        k << Generic("GT", "Grupy Towarów", {"Nazwa grupy"}, false, "Grupy towarów", {},
                     "Czy napewno usunąć grupę towarów", "Wskaż nazwę grupy którą chcesz usunąć");
        // An empty last argument means that the kind has no text for a deletion with nothing
        // selected; since the default message is left out as well, that one is empty too.
        k << Generic("JM", "Jednostki Miary", {"Nazwa JM"}, true, "Jednostki miary", {}, ask, {});
        k << Generic("JM2", "Jednostki Miary (Język )", {"Nazwa JM"}, true,
                     "Jednostki miary (Język 2)", "Jednostki miary", ask, pickName,
                     "Wskaż pozycję którą chcesz ustawić jako domyślną");
        k << Own("SV", "Stawki VAT", {"Stawka (tekst)", "Stawka (liczba)", "Rodzaj"},
                 EntryDialogKind::VatRate, "Czy napewno usunąć stawkę",
                 "Wskaż nazwe stawki VAT którą chcesz usunąć",
                 "Wskaż nazwę stawki VAT którą chcesz ustawić jako domyślne");
        k << Generic("PR", "Producenci", {"Producent/Dostawca"}, false, "Producenci", {}, ask,
                     pickName);
        k << Own("MG", "Magazyny", {"Magazyn", "Nazwa"}, EntryDialogKind::Warehouse,
                 "Czy napewno usunąć Magazyn", "Wskaż pozycję którą chcesz usunąć",
                 "Wskaż nazwe mmagazynu który chcesz ustawić jako domyślny");
        k << Generic("ZMA", "Zlecenia (Marka sprzętu)", {"Marka sprzętu"}, false,
                     "Zlecenia - Marka sprzętu", "Zlecenia - Marki sprzętu", ask, {});
        // Shared by RF and RFP, which also use the same dialog, so a change of headings reaches
        // both register lists.
        const QStringList rfColumns = {"Nazwa", "Dokument", "Kto wystawia"};
        k << Own("RF", "Rejestry dokumentów sprzedazy", rfColumns, EntryDialogKind::Register,
                 "Czy napewno usunąć rejestr", "Wskaż pozycję którą chcesz usunąć",
                 "Wskaż pozycję którą chcesz ustawić jako domyślną");
        k << Own("RFP", "Rejestry dokumentów pozostałych", rfColumns, EntryDialogKind::Register,
                 "Czy napewno usunąć rejestr", "Wskaż pozycję którą chcesz usunąć",
                 "Wskaż pozycję którą chcesz ustawić jako domyślną");
        k << Generic("FP", "Formy płatności", {"Nazwa"}, false, "Formy płatności", {},
                     "Czy napewno usunąć formę płatności",
                     "Wskaż formę płatności którą chcesz usunąć");
        k << Own("KB", "Konta bankowe", {"Nazwa banku", "Nr konta", "SWIFT"},
                 EntryDialogKind::BankAccount, "Czy napewno usunąć Konto bankowe",
                 "Wskaż nazwe konta bankowego które chcesz usunąć",
                 "Wskaż nazwe konta bankowego które chcesz ustawić jako domyślne");
        k << Generic("OU", "Osoby Podpisujące Fakturę", {"Nazwisko i imię"}, true,
                     "Osoby uprawnione do podpisu", "Osoby Podpisujące Fakturę",
                     "Czy napewno usunąć osobę", "Wskaż osobę którą chcesz usunąć",
                     "Wskaż nazwę osoby uprawnionej którą chcesz ustawić jako domyślne");
        k << Generic("AK", "Akwizytorzy", {"Akwizytor"}, false, "Akwizytorzy", {},
                     "Czy napewno usunąć akwizytora", "Wskaż akwizytora którego chcesz usunąć");
        k << Generic("WD", "Warunki dostawy", {"Nazwa"}, false, "Warunki dostawy", {},
                     "Czy napewno usunąć warunki dostawy",
                     "Wskaż warunki dostawy które chcesz usunąć");
        k << Generic("SE", "Serwisanci", {"Serwisant  ( Nazwisko i Imię )"}, false, "Serwisanci",
                     {}, ask, {});
        k << Generic("KO", "Koszty - Zakup", {"Rodzaj Kosztu"}, true, "Koszty", {}, ask, {});
        k << Generic("PROF", "Profile przedstawicieli", {"Profil przedstawiciela"}, true,
                     "Profile przedstawicieli", {}, ask, {});
        k << Generic("TG", "Targety przedstawicieli", {"Target"}, true, "Targety", {}, ask, {});
        k << Generic("AKT", "Aktywności przedstawicieli", {"Aktywność przedstawiciela"}, true,
                     "Aktywności", {}, ask, {});
        // The one kind of the common dialog with two columns; the others built by Generic have a
        // single name column.
        k << Generic("PROD", "Produkty promowane", {"Produkt", "Dział / Producent"}, true,
                     "Promowane Produkty", {}, ask, {});
        return k;
    }();
    return kinds;
}

// Matches the whole code, with case. The pointer leads into the static list and is not to be
// deleted; an unknown code gives nullptr.
const DictionaryKind* FindDictionaryKind(const QString& kind) {
    for (const DictionaryKind& k : DictionaryKinds())
        if (k.kind == kind) return &k;
    return nullptr;
}

// Builds a flat list in which a row with an empty kind is a heading and the rows after it, up to
// the next heading, are its pages.
const QList<CategoryItem>& DictionaryCategories() {
    static const QList<CategoryItem> items = [] {
        QList<CategoryItem> c;
        auto page = [&c](const QString& kind) {
            // The code must exist in DictionaryKinds, because the found entry is dereferenced at
            // once. Taking the caption from there keeps the page name and the dictionary's own
            // name the same.
            c.append(CategoryItem{FindDictionaryKind(kind)->category, kind});
        };
        c.append(CategoryItem{"Klienci", {}});
        page("GK");
        page("OB");
        c.append(CategoryItem{"Towary", {}});
        // The rows follow the order of these codes. A kind added to DictionaryKinds does not
        // appear in the list until its code is put into one of these groups.
        for (const char* k : {"GT", "JM", "JM2", "SV", "PR", "MG", "ZMA"}) page(k);
        c.append(CategoryItem{"Dokumenty", {}});
        for (const char* k : {"RF", "RFP", "FP", "KB", "OU", "AK", "WD", "SE", "KO"}) page(k);
        c.append(CategoryItem{"Przedstawiciele", {}});
        for (const char* k : {"PROF", "TG", "AKT", "PROD"}) page(k);
        return c;
    }();
    return items;
}

QString DeleteQuestion(const DictionaryKind& kind, const QString& caption) {
    // For "GK" and the caption "Hurt" this gives "Czy napewno usunąć grupę", the break, then "Hurt
    // ?"; kinds without an ending stop at the caption.
    return kind.deleteQuestion + QuestionBreak + caption + kind.deleteQuestionEnd;
}

// Each link's code is one action letter followed by the kind: Z to change, U to delete, D to make
// default, so "JM2" gives "ZJM2", "UJM2" and "DJM2". SplitActionCode takes them apart again, so
// the action must stay a single letter.
QString DictionaryActionHtml(const QString& kind, bool hasDefault, bool isDefault) {
    QString html = HtmlLink("Z" + kind, "zmień") + "&nbsp;&nbsp;&nbsp;&nbsp;" +
                   HtmlLink("U" + kind, "usuń");
    if (hasDefault) {
        html += "&nbsp;&nbsp;&nbsp;&nbsp;";
        // The entry that already is the default gets plain bold text, so there is no link to set
        // it again. isDefault counts only for kinds that have a default.
        html += isDefault ? QString("<b>domyślne</b>")
                          : HtmlLink("D" + kind, "ustaw jako domyślne");
    }
    return html;
}

// Cuts after the first character, whatever the length of the kind: "DJM2" becomes "D" and "JM2".
// An empty code gives two empty strings, and a lone letter gives an empty kind.
std::pair<QString, QString> SplitActionCode(const QString& code) {
    if (code.isEmpty()) return {};
    return {code.left(1), code.mid(1)};
}

QString GoodsGroupCaption(const QString& name, double f1, double f2) {
    // Both conditions must hold: f1 = 0 with f2 = 12.5 adds " (12.5)", while a negative f1, or f2
    // at zero or below, leaves the bare name.
    if (f1 >= 0 && f2 > 0) return name + " (" + DotNumber(f2) + ")";
    return name;
}

QString ProducerCaption(const QString& name, double f2) {
    // Only zero means that there is no number to show, so a negative value is printed too, unlike
    // in GoodsGroupCaption.
    if (f2 != 0) return name + "    ( net id : " + DotNumber(f2) + " )";
    return name;
}

QString VatClassCaption(const QString& className, double f2) {
    if (f2 != 0) return className + "    ( VAT id : " + DotNumber(f2) + " )";
    return className;
}

QString DotNumber(double value) {
    // Whole values under 1e15 fit a qint64 exactly and print as plain digits. The rest get up to
    // 15 significant digits, which hides binary noise: 0.1 + 0.2 prints as 0.3. The separator is a
    // point whatever the locale.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// ---- Field checks ---------------------------------------------------------------------------

QString NameHint(const QString& name) {
    // The rule for all the hint functions: an empty result means that the field is accepted,
    // otherwise the text is the message to show. Blanks alone count as missing, but the caller's
    // value itself is not trimmed.
    return name.trimmed().isEmpty() ? QString("Należy wprowadzić Nazwę") : QString();
}
QString VatNumberHint(const QString& number) {
    // Tests only that something was entered, not that it reads as a number.
    return number.trimmed().isEmpty() ? QString("Należy wprowadzić stawkę") : QString();
}
// The label shares the number's check, so an empty label brings up the same message about the
// rate.
QString VatLabelHint(const QString& label) { return VatNumberHint(label); }
QString RegisterSymbolHint(const QString& symbol) {
    return symbol.trimmed().isEmpty() ? QString("Należy wprowadzić Symbol Rejestru") : QString();
}
QString WarehouseSymbolHint(const QString& symbol) {
    return symbol.trimmed().isEmpty() ? QString("Należy wprowadzić Nr Magazynu") : QString();
}
QString BankAccountHint(const QString& account) {
    return account.trimmed().isEmpty() ? QString("Należy wprowadzić nr konta") : QString();
}

// ---- VAT rates ------------------------------------------------------------------------------

QString VatClassName(int vatClass) {
    // The position in the list is the class number, 0 to 4, so the names must not be reordered. A
    // number outside that range gives an empty string.
    static const QStringList names = {"Stawka zerowa", "Stawka preferencyjna",
                                      "Stawka podstawowa", "Stawka zwolniona", "Stawka obniżona"};
    return vatClass >= 0 && vatClass < names.size() ? names[vatClass] : QString();
}

// Keeps 0 to 3 and turns everything else into 4, so both -1 and 7 come out as "Stawka obniżona".
// The result therefore always has a name in VatClassName.
int VatClassOfStored(int n1) { return n1 >= 0 && n1 <= 3 ? n1 : 4; }

// The text is taken as typed, so "5,5" becomes "5,5%" with its comma.
QString VatLabelForNumber(const QString& number) { return number + "%"; }

double VatRateOfNumber(const QString& number) { return VariantRound1(number); }

QString VatNumberText(double rate) {
    // Rounding comes before the test for a whole number; otherwise 22.96 would skip the short form
    // and print as "23,0" instead of "23". A rate of 5.5 prints as "5,5".
    const double r = RoundTo(1, rate);
    if (r == std::floor(r)) return QString::number(qint64(r));
    return QString::number(r, 'f', 1).replace('.', ',');
}

// Fills missing settings with their defaults, "7" for rr and "100" for the two others, so the
// result has no empty text.
SpecialVatRates SpecialVatRatesShown(const QString& rr, const QString& basic2010,
                                     const QString& pref2010) {
    SpecialVatRates s;
    s.rr = rr.isEmpty() ? QString("7") : rr;
    s.basic2010 = basic2010.isEmpty() ? QString("100") : basic2010;
    s.pref2010 = pref2010.isEmpty() ? QString("100") : pref2010;
    // "100" in the basic rate is the mark for "not in use". The preferential rate has no say: an
    // empty basic rate with "7" beside it still leaves show2010 false. The comparison is of text,
    // not of numbers.
    s.show2010 = s.basic2010 != "100";
    return s;
}

// Sets the flag and both rates together, so that SpecialVatRatesShown, given the resulting texts,
// arrives at the same show2010. Rates entered earlier are overwritten; rr is left alone.
void SwitchVatRates2010(SpecialVatRates& rates, bool on) {
    rates.show2010 = on;
    rates.basic2010 = on ? "22" : "100";
    rates.pref2010 = on ? "7" : "100";
}

// ---- Registers ------------------------------------------------------------------------------

const QList<RegisterKind>& RegisterKinds() {
    // The number in each row equals its place in the list, and for R0 to R30 also the number in
    // the first field; "Rzl" closes the list with 31. A new row belongs at the end, since one put
    // in between would break this match.
    static const QList<RegisterKind> kinds = {
        {"R0", "Faktura VAT", "VAT", 0, "Faktury sprzedaży"},
        {"R1", "Faktura ProForma", "PRO", 1, "Faktury sprzedaży"},
        {"R2", "Faktura Eksportowa", "EXP", 2, "Faktury sprzedaży"},
        {"R3", "Faktura Zaliczkowa", "VZA", 3, "Faktury sprzedaży"},
        {"R4", "Faktura Końcowa", "VKO", 4, "Faktury sprzedaży"},
        {"R5", "Faktura VAT Marża", "RMA", 5, "Faktury sprzedaży"},
        {"R6", "Faktura Korygująca", "KOR", 6, "Faktury sprzedaży"},
        {"R7", "Rachunek", "RAC", 7, "Faktury sprzedaży"},
        {"R8", "Paragon", "PAR", 8, "Faktury sprzedaży"},
        {"R9", "Zakup Towarów", "ZAT", 9, "Faktury zakupu"},
        {"R10", "Zakup Usług", "ZAU", 10, "Faktury zakupu"},
        {"R11", "Zakup Koszty", "ZAK", 11, "Faktury zakupu"},
        {"R12", "Korekta Zakupów", "KZ", 12, "Faktury zakupu"},
        {"R13", "Rejestr Kasowy", "RK", 13, "Płatności i przelewy"},
        {"R14", "Rejestr Bankowy", "WB", 14, "Płatności i przelewy"},
        {"R15", "Wpłata do kasy", "KP", 15, "Płatności i przelewy"},
        {"R16", "Wypłata z kasy", "KW", 16, "Płatności i przelewy"},
        {"R17", "Przelew obcy na nasze konto", "BP", 17, "Płatności i przelewy"},
        {"R18", "Przelew własny z naszego konta", "BW", 18, "Płatności i przelewy"},
        {"R19", "Oferty dla odbiorców", "OF", 19, "Oferty i zamówienia"},
        {"R20", "Zamówienia od odbiorców", "ZAS", 20, "Oferty i zamówienia"},
        {"R21", "Zamówienia do dostawców", "ZAZ", 21, "Oferty i zamówienia"},
        {"R22", "Dowód WZ", "WZ", 22, "Pozostałe"},
        {"R23", "Dowód PW", "PW", 23, "Pozostałe"},
        {"R24", "Dowód RW", "RW", 24, "Pozostałe"},
        {"R25", "Nota odsetkowa", "NO", 25, "Pozostałe"},
        {"R26", "Nota korygująca", "NKO", 26, "Pozostałe"},
        {"R27", "Rejestr Tax Free", "TAX", 27, "Pozostałe"},
        {"R28", "Faktura VAT RR", "VRR", 28, "Faktury sprzedaży"},
        {"R29", "Dowód MM", "MM", 29, "Pozostałe"},
        {"R30", "Faktura VAT Wewn.", "VWE", 30, "Faktury sprzedaży"},
        {"Rzl", "Zlecenia", "ZLEC", 31, "Pozostałe"},
    };
    return kinds;
}

const QList<std::pair<QString, QStringList>>& RegisterKindLayout() {
    // Holds the same 32 codes as RegisterKinds but in an order of its own: VRR stands after KOR
    // and MM after RW. The group titles are written out in both tables, so a renamed group or a
    // new code has to be entered in each.
    static const QList<std::pair<QString, QStringList>> layout = {
        {"Faktury sprzedaży",
         {"VAT", "PRO", "EXP", "VZA", "VKO", "RMA", "KOR", "VRR", "RAC", "PAR", "VWE"}},
        {"Faktury zakupu", {"ZAT", "ZAU", "ZAK", "KZ"}},
        {"Oferty i zamówienia", {"OF", "ZAS", "ZAZ"}},
        {"Płatności i przelewy", {"RK", "WB", "KP", "KW", "BP", "BW"}},
        {"Pozostałe", {"WZ", "PW", "RW", "MM", "NO", "NKO", "TAX", "ZLEC"}},
    };
    return layout;
}

// Knows only the codes with a row in RegisterKinds. Codes such as BUF, PZ or EXU have a name in
// RegisterKindName but no row there, so callers must expect nullptr for them.
const RegisterKind* FindRegisterKind(const QString& code) {
    for (const RegisterKind& k : RegisterKinds())
        if (k.code == code) return &k;
    return nullptr;
}

bool IsSalesRegisterKind(const QString& code) {
    static const QString sales = "VAT$PRO$EXP$VZA$VKO$KOR$RMA$VMA$VRR$RAC$PAR$BUF$KRR$VWE$EXU$RZA";
    // The empty code is ruled out first, because contains() is true for an empty string. The
    // search is by substring, so the answer is meaningful for whole codes.
    return !code.isEmpty() && sales.contains(code);
}

// Gives the name for a document code, including codes that have no register row. Some wordings
// differ from RegisterKinds: VWE is "Faktura VAT Wewnętrzna" here and "Faktura VAT Wewn." there,
// so the two tables are not interchangeable.
QString RegisterKindName(const QString& code) {
    static const QList<std::pair<const char*, const char*>> sales = {
        {"VAT", "Faktura VAT"},
        {"PRO", "Faktura ProForma"},
        {"EXP", "Faktura Eksportowa"},
        {"VZA", "Faktura Zaliczkowa"},
        {"VKO", "Faktura Końcowa"},
        {"RZA", "Rachunek Zaliczkowy"},
        {"KOR", "Faktura Korygująca"},
        {"RMA", "Faktura VAT Marża"},
        {"VMA", "Faktura VAT Marża"},
        {"VRR", "Faktura VAT RR"},
        {"RAC", "Rachunek"},
        {"PAR", "Paragon"},
        {"VWE", "Faktura VAT Wewnętrzna"},
        {"BUF", "Rezerwacja Sprzedaży (Bufor)"},
        {"EXU", "Faktura Exportowa (WDT)"}};
    static const QList<std::pair<const char*, const char*>> others = {
        {"ZAT", "Zakup Towarów"},
        {"ZAU", "Zakup Usług"},
        {"ZAK", "Zakup Koszty"},
        {"KZ", "Korekta Zakupu"},
        {"RK", "Rejestr Kasowy"},
        {"WB", "Rejestr Bankowy"},
        {"KP", "Wpłata do kasy"},
        {"KW", "Wypłata z kasy"},
        {"BP", "Przelew obcy na nasze konto"},
        {"BW", "Przelew własny z naszego konta"},
        {"OF", "Oferty dla odbiorców"},
        {"ZAS", "Zamówienia od odbiorców"},
        {"ZAZ", "Zamówienia do dostawców"},
        {"PZ", "Dowód PZ"},
        {"WZ", "Dowód WZ"},
        {"PW", "Dowód PW"},
        {"RW", "Dowód RW"},
        {"NO", "Nota Odsetkowa"},
        {"NKO", "Nota Korygująca"},
        {"BOK", "Biuro Obsługi Klienta"},
        {"TAX", "Tax Free"},
        {"ZLEC", "Zlecenia"}};
    // Just one of the tables is searched. A new sales code must also be added to the list in
    // IsSalesRegisterKind, or it is looked for among the others and comes back without its name.
    for (const auto& [c, name] : IsSalesRegisterKind(code) ? sales : others)
        if (code == QLatin1String(c)) return QString::fromUtf8(name);
    // An unknown code is returned unchanged, so the caller has something to show, and an empty
    // code gives an empty text.
    return code;
}

// An empty login marks a register that belongs to no single user, and it is shown with the common
// text for all users.
QString RegisterOwnerText(const QString& login) { return login.isEmpty() ? AllUsersText : login; }

// ---- Stored texts ---------------------------------------------------------------------------

const QList<StoredTextGroup>& StoredTextGroups() {
    // The key in the first field tells the entries apart; the short captions do not, since
    // "informacja" occurs under two headings. The last field has the longer wording that separates
    // them. The two closing entries have an empty heading.
    static const QList<StoredTextGroup> groups = {
        {"TEKST.FAST", "faktura stały tekst", "Faktury", "faktura stały tekst"},
        {"TEKST.FANO", "faktura notatki", "Faktury", "faktura notatki"},
        {"TEKST.OFOP", "oferty krótki opis", "Oferty", "oferty krótki opis"},
        {"TEKST.OFPL", "oferty warunki płatności", "Oferty", "oferty warunki płatności"},
        {"TEKST.OFTE", "oferty termin wykonania, dostawy", "Oferty",
         "oferty termin wykonania, dostawy"},
        {"TEKST.OFTX", "oferty stały tekst", "Oferty", "oferty stały tekst"},
        {"TEKST.OFUW", "oferty uwagi", "Oferty", "oferty uwagi"},
        {"TEKST.ZSOP", "zamowienia krótki opis", "Zamówienia", "zamowienia krótki opis"},
        {"TEKST.ZSPL", "zamowienia warunki płatności", "Zamówienia",
         "zamowienia warunki płatności"},
        {"TEKST.ZSTE", "zamowienia termin wykonania, dostawy", "Zamówienia",
         "zamowienia termin wykonania, dostawy"},
        {"TEKST.ZSTX", "zamowienia stały tekst", "Zamówienia", "zamowienia stały tekst"},
        {"TEKST.ZSUW", "zamówienie od odbiorcy uwagi", "Zamówienia",
         "zamówienie od odbiorcy uwagi"},
        {"TEKST.ZDUW", "zamówienie do dostawcy uwagi", "Zamówienia",
         "zamówienie do dostawcy uwagi"},
        {"TEKST.PLAT", "tytuł płatności", "Inne", "tytul platnosci"},
        {"TEKST.WEW1", "przypomnienie i termin", "Wezwanie do zapłaty",
         "przypomnienie wezwanie grzeczne i termin"},
        {"TEKST.WEI1", "informacja na przypomnieniu", "Wezwanie do zapłaty",
         "przypomnienie informacja"},
        {"TEKST.WEW2", "wezwanie i termin", "Wezwanie do zapłaty",
         "wezwanie do zapłaty wezwanie i termin"},
        {"TEKST.WEI2", "informacja", "Wezwanie do zapłaty", "wezwanie do zapłaty informacja"},
        {"TEKST.WEW3", "wezwanie ostat. i termin", "Wezwanie do zapłaty",
         "wezwanie ostateczne wezwanie i termin"},
        {"TEKST.WEI3", "informacja na wezwaniu ostat.", "Wezwanie do zapłaty",
         "wezwanie ostateczne informacja"},
        {"TEKST.NOOW", "wezwanie i termin", "Nota odsetkowa", "nota odsetokowa wezwanie"},
        {"TEKST.NOOI", "informacja", "Nota odsetkowa", "nota odsetokowa informacja"},
        {"TEKST.UKTX", "tekst na umowie", "Umowa komisowa", "umowa komisowa tekst"},
        {"TEKST.NKTX", "tekst na nocie", "Noty księgowe", "nota księgowa"},
        {"TEKST.ZLUW", "zlecenie serwisowe uwagi", {}, "zlecenie serwisowe uwagi"},
        {"TEKST.ZTUW", "zlecenie transportowe warunki ustalenia", {},
         "zlecenie transportowe warunki ustalenia"},
    };
    return groups;
}

const QList<StoredTextGroup>& StoredTextCategories() {
    // Each heading becomes a row with an empty key, followed by its texts in table order:
    // "Faktury" gives the heading, then TEKST.FAST and TEKST.FANO.
    static const QList<StoredTextGroup> items = [] {
        QList<StoredTextGroup> out;
        // These words must equal the headings in StoredTextGroups letter for letter. An entry
        // whose heading is not listed here is left out, as happens to TEKST.ZLUW and TEKST.ZTUW
        // with their empty one.
        for (const char* heading : {"Faktury", "Oferty", "Zamówienia", "Inne",
                                    "Wezwanie do zapłaty", "Nota odsetkowa", "Umowa komisowa",
                                    "Noty księgowe"}) {
            const QString h = QString::fromUtf8(heading);
            out.append(StoredTextGroup{{}, h, h, {}});
            for (const StoredTextGroup& g : StoredTextGroups())
                if (g.heading == h) out.append(g);
        }
        return out;
    }();
    return items;
}

}  // namespace trovela
