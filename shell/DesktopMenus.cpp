/*
 * Builds the menu entries from small functions that can be nested: C, S and Sub each make one kind
 * of entry, and KA1, Badges, NoArgument and Hidden each return it with one more flag set.
 * BuildMainMenu and BuildToolbarMenus write the menus out with them. MainMenuEntries and
 * ToolbarMenu call those two once, at first use, and from then on hand out references to the same
 * constant lists. The flags and codes are only recorded here; acting on them is left to whoever
 * reads the lists. AllEntries flattens a list with its submenus, and the address functions at the
 * end read the settings at each call.
 */
#include "shell/DesktopMenus.h"

#include <QHash>

#include "core/Settings.h"

namespace trovela {
namespace {

// Makes a plain command entry: kind keeps its default Command and the flags stay false. S and Sub
// start from it too, with an empty code, and then change the kind.
TMenuEntry C(const char* caption, const char* code) {
    TMenuEntry e;
    // The captions hold Polish letters, which take two bytes each in UTF-8, so this file has to
    // stay saved as UTF-8. Read as Latin-1, each such letter would turn into two wrong characters.
    // The codes are plain ASCII, for which Latin-1 is enough.
    e.caption = QString::fromUtf8(caption);
    e.code = QString::fromLatin1(code);
    return e;
}
// Makes an entry for an action of the window itself. The action should be one of the MenuAction
// constants, whose text can differ from its name: TurnoverAnalysis is stored as "PDokMag".
TMenuEntry S(const char* caption, const QString& action) {
    TMenuEntry e = C(caption, "");
    e.code = action;
    // The kind is what tells an action's name from a command code, as both are kept in the same
    // field. Left as Command, "Close" would be taken for a code of the dispatcher.
    e.kind = TMenuEntry::Special;
    return e;
}
// Makes an entry that only opens a further list. Its code stays empty, so a reader has to look at
// the kind before using the code. The items are taken by value and moved in, and they may hold
// submenus themselves.
TMenuEntry Sub(const char* caption, QList<TMenuEntry> items) {
    TMenuEntry e = C(caption, "");
    e.kind = TMenuEntry::Submenu;
    e.items = std::move(items);
    return e;
}
// Like the three functions below, takes a copy, sets one field and returns it, so the calls can be
// nested in either order: KA1(Badges(C(...))) and Badges(KA1(C(...))) give the same entry.
TMenuEntry KA1(TMenuEntry e) {
    e.rightKA1 = true;
    return e;
}
TMenuEntry Badges(TMenuEntry e) {
    e.badges = true;
    return e;
}
// The mark belongs to the entry, not to its code. WEZW and NOOD carry it in the payments menus but
// not in the customers' menus, so there the same commands are not told to drop their argument.
TMenuEntry NoArgument(TMenuEntry e) {
    e.clearArgument = true;
    return e;
}
// The entry stays in the list and is only marked. Around a Sub it marks the submenu alone: the two
// items of "BOK" keep hidden = false, so code that looks at an item by itself cannot tell that its
// parent is hidden.
TMenuEntry Hidden(TMenuEntry e) {
    e.hidden = true;
    return e;
}

// Gives the top row in display order: 14 submenus, the last of them hidden, and three items that
// stand alone ("KPiR", "Serwis" and "Zakończ"). A code does not identify an entry, as several
// stand in more than one place: KPIR is both a top item and an item of "Narzędzia", and VPLAN
// appears twice in "Przedstawiciel" under different captions. A search by code therefore has to
// expect more than one match.
QList<TMenuEntry> BuildMainMenu() {
    using namespace MenuAction;
    return {
        Sub("System",
            {S("Dane własnej firmy", FirmList), S("Dodaj nową firmę", NewFirm),
             C("Aktualizuj program", "AKT"), C("Ustawienia programu", "UST"),
             C("Słowniki - (j.m., banki, rejestry dokumentów)", "SLO"),
             C("Użytkownicy, przedstawiciele - (hasła, uprawnienia)", "UZ"),
             C("Wybierz bazę danych  ( lokalna, sieciowa, internetowa )", "BAZA"),
             C("Kopiowanie bazy danych", "COPYDB"), C("Kontrola struktury bazy", "KONTROLA"),
             C("Kontrola magazynu", "KOMAG"), C("Archiwum", "ARC")}),
        Sub("Wprowadź",
            {C("Zakup", "ZAK"), C("Dowód PZ (bez faktury)", "PZ"),
             C("Zamówienie do dostawcy", "ZAZ"), C("Dokument WZ", "WZ"), C("Dokument MM", "MM"),
             C("Dokument PW", "PW"), C("Dokument RW", "RW"),
             C("Kompletacja towaru  ( Zestaw ze składników )", "KPL"),
             C("Ofertę dla klienta", "OFE"), C("Zamówienie od odbiorcy", "ZAS"),
             C("Nowe Przypomnienie", "BU")}),
        Sub("Wystaw",
            {C("Paragon", "PAR"), C("Rachunek", "RAC"), C("Fakturę Pro-forma", "PRO"),
             C("Fakturę VAT", "VAT"), C("Fakturę Exportową (WDT)", "EXP"),
             C("Fakturę VAT Marża", "RMA"), C("Fakturę VAT Marża Zaliczkową", "RZA"),
             C("Fakturę Zaliczkową", "VZA"), C("Fakturę Końcową", "SPZAL"),
             C("Fakturę VAT RR", "VRR"), C("Fakturę VAT MP", "VMP"),
             C("Fakturę VAT Wewnętrzną", "VWE"), C("Fakturę Abonamentową (cykliczną)", "FC"),
             C("Korektę, Zwrot detaliczny ", "KOR"), C("Notę korygującą", "NOTK"),
             C("Notę Księgową", "NK")}),
        Sub("Przeglądaj",
            {C("Sprzedaż - Wszystkie faktury", "SP"), C("Faktury Pro-Forma", "VPRO"),
             C("Faktury VAT Marża ", "VRMA"), C("Faktury Exportowe", "VEXP"),
             C("Faktury Abonamentowe (cykliczne)", "FC"), C("Faktury VAT RR", "RR"),
             C("Faktury Zaliczkowe", "SPZAL"), C("Faktury Końcowe", "RVKO"), C("Zakupy", "VZAK"),
             C("Zamówienia do dostawców", "VZAZ"), C("Dokumenty WZ - (Wystaw fakturę)", "VWZ"),
             C("Dokumenty PZ", "VPZ"), C("Dokumenty PW", "VPW"), C("Dokumenty RW", "VRW"),
             C("Dokumenty MM", "VMM"), C("Przeglądaj Kompletacje", "VKPL"),
             C("Oferty dla odbiorców", "VOFE"), C("Zamówienia od odbiorców", "VZAS"),
             C("Noty korygujące", "NOTK"), C("Noty księgowe", "NK"),
             C("Przypomnienia", "VBU")}),
        Sub("Klienci",
            {C("Dodaj nowego klienta", "NKLI"), C("Rozrachunki z odbiorcami", "ROZO"),
             C("Rozrachunki z dostawcami", "ROZD"), C("Wezwania do zapłaty", "WEZW"),
             C("Noty odsetkowe", "NOOD"), C("Wydruk etykiet adresowych", "ETYKLI"),
             C("Wirtualne Subkonta (Płatności masowe)", "SUBK"),
             C("Utwórz cennik dla Klienta", "NCEN"), C("Przeglądaj Cenniki", "CEN"),
             C("Osoby", "OS"), C("Przetargi", "PRZ")}),
        Sub("Magazyn",
            {C("Dodaj nowy Towar / Usługę", "NTOW"), C("Drukuj Kartotekę", "DRKART"),
             C("Drukowanie etykiet towarów", "ETYTOW"), C("Utwórz Cennik", "CEN"),
             C("Masowa zmiana cen sprzedaży", "ZACEN"), C("Import cen z pliku", "IMPCEN"),
             C("Pokaż Stan na Dzień", "STADZ"), C("Stany i Obroty wg FIFO", "OBROT"),
             C("Stany i Obroty wg Cen Średnioważonych", "OBROTCW"), C("Inwentaryzacja", "INW"),
             C("Drzewko grup", "GRD"), C("Cechy (Kolor, Rozmiar,...)", "OPC"),
             C("Depozyt opon", "DEP"), C("Kompletacja", "KPL"),
             C("Zużycie składników na Wyrób Gotowy", "ZUZ"), C("Wzorce faktur", "WZOR"),
             S("Analizuj obroty w Magazynie", TurnoverAnalysis),
             C("Towary w sklepie internetowym", "TOWARPS")}),
        Sub("Płatności",
            {C("Przeglądaj wszystkie płatności", "VPLAT"), C("Płatność KASOWA", "KP"),
             C("Płatność BANKOWA", "BP"), KA1(C("Płatność KARTĄ PŁATNICZĄ", "VP")),
             KA1(C("KOMPENSATA", "VM")), C("Raport kasowy", "RAPK"),
             C("Raport bankowy", "RAPB"), KA1(Badges(C("Raport Kart Płatniczych", "RAPV"))),
             C("Kompensaty", "RAPM"), C("Polecenia przelewów", "PRZEL"),
             C("Harmonogram płatności", "ZAP"),
             C("Płatności masowe  (Wirtualne Subkonta)", "SUBK"),
             NoArgument(C("Wezwania do zapłaty", "WEZW")),
             NoArgument(C("Noty odsetkowe", "NOOD"))}),
        C("KPiR", "KPIR"),
        Sub("Komis",
            {C("Kartoteka komisu", "VTOWK"), C("Przeglądaj umowy komisowe", "VKOM"),
             C("Dodaj nową umowę", "KOM"), C("Przeglądaj komitentów", "VKLIN"),
             C("Dodaj Komitenta", "KLIN")}),
        C("Serwis", "VZLEC"),
        Sub("Narzędzia",
            {S("Nowe stawki VAT", VatChange), C("Ustawienia programu", "UST"),
             C("Słowniki - definiowanie, dostosowanie programu", "SLO"), C("Archiwum", "ARC"),
             C("Aktualizuj program", "AKT"), C("Narzędzia Bazy Danych", "NARZBD"),
             C("Import Danych z Plików i Innych programów", "NARZIM"),
             C("Wymiana danych między komputerami", "WYMD"),
             C("Pobranie Kursów Walut z NBP", "KURS"), C("Definiowanie Stałych Tekstów", "TEKST"),
             Sub("Odsetki ( Kalkulator , Definiowanie )",
                 {C("Tabela Odsetek (definiowanie)", "ODS"), C("Kalkulator Odsetek", "KALKODS")}),
             C("Faktury Abonamentowe (Cykliczne)", "FC"),
             C("Drukowanie seryjne, e-mail seryjny", "DRUS"),
             C("Drukowanie etykiet adresowych", "ETYKLI"),
             C("Drukowanie etykiet towarów", "ETYTOW"), C("Cenniki", "CEN"),
             C("Depozyt opon,  Wypożyczalnia", "DEP"),
             C("Rozliczenie Faktur na Akwizytorów", "FAKTROZ"),
             C("Płatności masowe  (Wirtualne Subkonta)", "SUBK"),
             C("KPiR Księga Przychodów i Rozchodów", "KPIR"), C("Rejestr ARMiR", "ARM")}),
        Sub("VAT",
            {C("Rejestr Sprzedaży Krajowej", "RS"), C("Rejestr Sprzedaży Exportowej", "REX"),
             C("Rejestr Sprzedaży RR", "RRR"), C("Rejestr Sprzedaży Wewnętrznej", "RVWE"),
             C("Rejestr Zakupów Krajowych", "RZK"), C("Rejestr Zakupów Importowych", "RZI"),
             C("Zestawienie Faktur Zaliczkowych", "SPZAL"),
             C("Zestawienie Faktur Końcowych", "RVKO"), C("Sprzedaż dzienna - Ryczałt", "RYCZ")}),
        Sub("Analizy",
            {C("Ranking Klientów (TOP 30)", "RANKKL"), C("Ranking Towarów (TOP 30)", "RANKTO"),
             C("Sprzedaż wg Klientów", "ANSPKL"), C("Regularności sprzedaży", "ANFREQ"),
             C("Struktura sprzedaży w czasie", "ANSPCZAS"), C("Sprzedaż i rentowność", "SPRENT"),
             C("Analizuj obroty w Magazynie ( wg Asortymentu )", "OBR"),
             S("Analiza sprzedaży wg klientów", MonthlySalesAnalysis)}),
        Sub("Przedstawiciel",
            {C("Zaplanuj kontakt z klientem", "PLAN"), C("Raportuj kontakt z planu", "VPLAN"),
             C("Raportuj kontakt spoza planu", "WIZ"), C("Przeglądaj plany kontaktów", "VPLAN"),
             C("Przeglądaj kontakty z klientami", "VWIZ"),
             S("Rejestracja i Rozliczenie Pracy", WorkLog)}),
        Sub("Pomoc",
            {C("O Programie", "INF"), Hidden(S("Zadaj pytanie, zgłoś problem  ", QuestionForm)),
             S("Strona WWW programów serii Trovela", WebSite),
             S("Wyślij mail to serwisu programu", SupportMail),
             S("Wyślij link do programu do znajomego", SendLink)}),
        Hidden(Sub("BOK",
                   {C("Przeglądaj", "VBOK"), C("Zapisz nową sprawę, zlecenie", "BOK")})),
        S("Zakończ", Close),
    };
}

// These menus are written out separately from the main menu and share nothing with it but the
// codes, so a change to an item found in both has to be made twice. Flags can differ too: VPLAT
// has the badges mark in pmKasa and none in the main menu. The keys have to match
// ToolbarMenuNames.
QHash<QString, QList<TMenuEntry>> BuildToolbarMenus() {
    using namespace MenuAction;
    QHash<QString, QList<TMenuEntry>> m;
    // The place in this menu is not the style's number: the fourth item, at index 3, carries
    // "Style5". Readers should go by the action's text and not by the index.
    m["pmStart"] = {S("Pulpit (Prosty)", StylePlain), S("Pulpit (Standardowy)", StyleStandard),
                    S("Pulpit (Łatwo)", StyleEasy), S("Pulpit (Kalendarz)", StyleCalendar)};
    // The names are attached by position, since none of the functions above sets objectName.
    // Whoever inserts, removes or reorders a style has to move these four lines along with it, or
    // a name lands on the wrong item; an index past the end of the list is invalid.
    m["pmStart"][0].objectName = "PulpitProsty1";
    m["pmStart"][1].objectName = "WygldStart1";
    m["pmStart"][2].objectName = "Wygldatwo1";
    m["pmStart"][3].objectName = "WygldKalendarz1";
    // POT and TOWARPSK are offered here but not in the main menu, while OS and PRZ of the main
    // menu's "Klienci" are absent. The two menus cannot simply be replaced by one list.
    m["pmKli"] = {C("Dodaj nowego klienta", "NKLI"),
                  C("Rozrachunki z Odbiorcami", "ROZO"),
                  C("Rozrachunki z Dostawcami", "ROZD"),
                  C("Wezwania do zapłaty", "WEZW"),
                  C("Noty odsetkowe", "NOOD"),
                  C("Wydruk etykiet adresowych", "ETYKLI"),
                  C("Utwórz cennik dla Klienta", "NCEN"),
                  C("Przeglądaj Cenniki", "CEN"),
                  C("Zapisz potrzebę klienta", "POT"),
                  C("Zaplanuj kontakt z klientem", "PLAN"),
                  C("Raportuj kontakt z planu", "VPLAN"),
                  Hidden(C("Raportuj kontakt nieplanowany", "WIZ")),
                  C("Klienci w sklepie internetowym", "TOWARPSK"),
                  C("Płatności masowe  (Wirtualne Subkonta)", "SUBK")};
    // Holds the same 18 codes and actions in the same order as "Magazyn" in the main menu, with a
    // few captions worded differently. An item added to one of them does not show up in the other.
    m["pmKart"] = {C("Dodaj nowy Towar / Usługę", "NTOW"),
                   C("Drukuj Kartotekę", "DRKART"),
                   C("Drukowanie etykiet towarów", "ETYTOW"),
                   C("Utwórz Cennik", "CEN"),
                   C("Masowa zmiana ceny sprzedaży", "ZACEN"),
                   C("Import cen z pliku", "IMPCEN"),
                   C("Pokaż Stan na dzień", "STADZ"),
                   C("Stany i Obroty wg FIFO", "OBROT"),
                   C("Stany i Obroty wg Cen Średnioważonych", "OBROTCW"),
                   C("Inwentaryzacja", "INW"),
                   C("Drzewko grup", "GRD"),
                   C("Cechy (Kolor, Rozmiar, ...)", "OPC"),
                   C("Depozyt opon", "DEP"),
                   C("Kompletacja ", "KPL"),
                   C("Zużycie składników na Wyrób Gotowy", "ZUZ"),
                   C("Definiowanie Wzorca do faktury", "WZOR"),
                   S("Analizuj obroty w Magazynie", TurnoverAnalysis),
                   C("Towary w sklepie internetowym", "TOWARPS")};
    // Three pairs, a new document followed by the list of saved ones, where the list's code is the
    // first code with a V before it: OFE and VOFE. This does not hold for codes in general: VP is
    // a card payment and VAT an invoice, so a code should not be derived from another this way.
    m["pmOZZ"] = {C("Nowa Oferta dla klienta", "OFE"),
                  C("Przeglądaj zapisane Oferty", "VOFE"),
                  C("Nowe Zamówienie od odbiorcy", "ZAS"),
                  C("Przeglądaj zapisane Zamówienia od odbiorców", "VZAS"),
                  C("Nowe Zamówienie do dostawcy", "ZAZ"),
                  C("Przeglądaj zapisane Zamówienia do dostawców", "VZAZ")};
    // Six items for new documents, then the lists of the same six kinds in the same order.
    // SettleIssues at the end appears in no other menu, so removing it here takes the action out
    // of the menus altogether.
    m["pmDM"] = {C("Nowy dowód WZ", "WZ"),
                 C("Nowy dowód PZ", "PZ"),
                 C("Nowy dowód PW (przychód wewnętrzny)", "PW"),
                 C("Nowy dowód RW (rozchód wewnętrzny)", "RW"),
                 C("Nowy dowód MM", "MM"),
                 C("Kompletuj zestaw - Kompletacja", "KPL"),
                 C("Przeglądaj dowody WZ", "VWZ"),
                 C("Przeglądaj dowody PZ", "VPZ"),
                 C("Przeglądaj dowody PW", "VPW"),
                 C("Przeglądaj dowody RW", "VRW"),
                 C("Przeglądaj dowody MM", "VMM"),
                 C("Przeglądaj Kompletacje", "VKPL"),
                 S("Rozliczenie WZ  (ZWZ)", SettleIssues)};
    // The payment items ask for the right, and the three reports ask for it and also refresh the
    // counters. RAPK, for example, is checked before the command runs and has the counters brought
    // up to date after it. The items from "Kompensaty" to "Płatności masowe" carry no flag.
    m["pmKasa"] = {Badges(C("Przeglądaj wszystkie Płatności", "VPLAT")),
                   KA1(C("KP - Kasa przyjmie ( Wpłata )", "KP")),
                   KA1(C("KW - Kasa wyda ( Wypłata )", "KW")),
                   KA1(C("BP - Bank (Wpłata )", "BP")),
                   KA1(C("BW - Bank ( Wypłata )", "BW")),
                   KA1(C("VP - Karta płatnicza ( Wpłata )", "VP")),
                   KA1(C("Kompensata", "VM")),
                   KA1(Badges(C("Raport Kasowy", "RAPK"))),
                   KA1(Badges(C("Raport Bankowy", "RAPB"))),
                   KA1(Badges(C("Raport Kart Płatniczych", "RAPV"))),
                   C("Kompensaty", "RAPM"),
                   C("Drukowanie polecenia przelewu", "PRZEL"),
                   C("Harmonogram Zapłat", "ZAP"),
                   C("Płatności masowe  (Wirtualne Subkonta)", "SUBK"),
                   NoArgument(C("Wezwania do zapłaty", "WEZW")),
                   NoArgument(C("Noty odsetkowe", "NOOD"))};
    // Of these four codes the main menu has only VZLEC, as its item "Serwis"; the other three are
    // reached from this menu alone.
    m["pmZLE"] = {C("Nowe Zlecenie serwisowe", "ZLEC"),
                  C("Przeglądaj zapisane Zlecenia serwisowe", "VZLEC"),
                  C("Nowe Zlecenie transportowe", "ZLECTRANS"),
                  C("Przeglądaj zapisane Zlecenia transportowe", "VZLECTRANS")};
    // The only toolbar menu with a submenu inside ("Odsetki"), so code that builds the toolbar's
    // menus has to handle the Submenu kind as well and not expect flat lists.
    m["pmNarz"] = {S("Nowe Stawki VAT", VatChange),
                   C("Ustawienia programu", "UST"),
                   C("Słowniki - definiowanie, dostosowanie programu", "SLO"),
                   C("Archiwum", "ARC"),
                   C("Aktualizuj program", "AKT"),
                   C("Import Danych z plików EXCEL i Innych Programów", "NARZIM"),
                   C("Narzędzia Bazy Danych", "NARZBD"),
                   C("Wymiana danych między komputerami", "WYMD"),
                   C("Pobranie Kursów Walut z NBP", "KURS"),
                   C("Definiowanie Stałych Tekstów", "TEKST"),
                   Sub("Odsetki ( Kalkulator, Definiowanie )",
                       {C("Tabela Odsetek (definiowanie)", "ODS"),
                        C("Kalkulator odsetek", "KALKODS")}),
                   C("Faktury Abonamentowe (Cykliczne)", "FC"),
                   C("Drukowanie seryjne, e-mail seryjny", "DRUS"),
                   C("Drukowanie etykiet adresowych", "ETYKLI"),
                   C("Drukowanie etykiet towarów", "ETYTOW"),
                   C("Tworzenie Cenników ", "CEN"),
                   C("Sklep internetowy (PrestaShop)", "SI"),
                   C("Depozyt opon, Wypożyczalnia", "DEP"),
                   C("Rozliczenie Faktur na Akwizytorów", "FAKTROZ"),
                   C("Płatności masowe  (Wirtualne Subkonta)", "SUBK"),
                   C("KPiR Księga Przychodów i Rozchodów", "KPIR"),
                   C("Obsługa Numerów Seryjnych, Gwarancji", "SN"),
                   C("Rejestr ARMiR", "ARM"),
                   C("Rejestr Tax-Free", "TAXFREE")};
    return m;
}

}  // namespace

const QList<TMenuEntry>& MainMenuEntries() {
    // Built at the first call and kept until the program ends; C++ makes this initialisation run
    // once even when threads call together. The reference stays valid, and the list is const, so a
    // caller that wants to change entries has to work on a copy.
    static const QList<TMenuEntry> entries = BuildMainMenu();
    return entries;
}

// Returns the menu of that exact name, upper and lower case distinguished. An unknown name gives
// an empty list and no error, so a misspelt name shows as a menu without items.
const QList<TMenuEntry>& ToolbarMenu(const QString& name) {
    static const QHash<QString, QList<TMenuEntry>> menus = BuildToolbarMenus();
    // Static because the function returns a reference: a local empty list would be gone by the
    // time the caller read it.
    static const QList<TMenuEntry> none;
    // A lookup with constFind adds nothing to the hash and gives access to the stored list itself.
    // The hash's value() would return a copy, and a reference to that would dangle.
    const auto it = menus.constFind(name);
    return it == menus.cend() ? none : *it;
}

QStringList ToolbarMenuNames() {
    // Written by hand and not taken from the hash, whose keys come in no fixed order. It has to be
    // kept in step with BuildToolbarMenus: a menu not named here is missed by code that walks the
    // names, and a name without a menu yields an empty list.
    return {"pmStart", "pmKli", "pmKart", "pmOZZ", "pmDM", "pmKasa", "pmZLE", "pmNarz"};
}

// Copies the entries into one flat list, hidden ones included. In "Narzędzia" the result runs
// TEKST, the "Odsetki" submenu, ODS, KALKODS, FC: the nested items come right after their parent
// and before its next sibling. An empty list gives an empty result.
QList<TMenuEntry> AllEntries(const QList<TMenuEntry>& entries) {
    QList<TMenuEntry> out;
    for (const TMenuEntry& e : entries) {
        // Added before its kind is looked at, so submenus are in the result too, with an empty
        // code. A check of command codes has to pick entries by kind.
        out << e;
        // The copied submenu still holds its items as well. A caller that walks the result must
        // not go down into them again, or it meets each nested entry twice.
        if (e.kind == TMenuEntry::Submenu) out << AllEntries(e.items);
    }
    return out;
}

// These three ask the settings anew at each call and keep nothing, unlike the menus above, which
// are fixed after their first use.
QString ProductWebAddress() { return Settings().Text("WWWPROG", "https://www.trovela.pl"); }
QString SupportMailAddress() { return Settings().Text("MAILSERW", "serwis@trovela.pl"); }
QString InstallerAddress() {
    return Settings().Text("LINKPROG", "https://www.trovela.pl/pobierz");
}

}  // namespace trovela
