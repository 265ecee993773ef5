/*
 * Copies goods, contractors, documents and their lines from the second connection into the firm's
 * towary, klienci, faktury and spec. The source tables are first read whole, then each row becomes
 * a ForeignPlan, parents before children, because documents look up clients and lines look up
 * documents and goods. Those lookups start from the firm's own rows and are refreshed by the rows
 * just planned. A single problem in the plans ends the run before the transaction starts;
 * otherwise the four targets are written in the same order and committed together. The second
 * connection has to be open beforehand, which OpenFakturkaFile does for a Jet file.
 */
#include "exchange/foreign/FakturkaImport.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QSet>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Values.h"
#include "exchange/migration/LegacySource.h"

namespace trovela {

namespace {

QString Text(const ForeignTable& t, int r, const char* c) { return VariantToStr(t.Value(r, c)); }
// Goes through MoneyTextToFloat because the source may hold amounts as text with the currency
// behind them.
double Money(const ForeignTable& t, int r, const char* c) { return MoneyTextToFloat(t.Value(r, c)); }

// A date of the source as "yyyyMMdd": a date value directly, a text as year-month-day.
QString DateOf(const QVariant& v) {
    // A null date becomes an empty text, and so does a text too short to hold a date.
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString("yyyyMMdd");
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date().toString("yyyyMMdd");
    const QString t = v.toString().trimmed();
    // A non-digit in fifth place means separators: "2009-05-14" gives "2009" + "05" + "14". A text
    // such as "20090514" falls to the next line, which also cuts off a time that follows the date.
    if (t.size() >= 10 && !t[4].isDigit()) return t.left(4) + t.mid(5, 2) + t.mid(8, 2);
    if (t.size() >= 8) return t.left(8);
    return {};
}

// A column the row lacks reads as an empty text, the same as a column that is there but empty.
QString Value(const Row& row, const QString& column) { return RowValue(row, column).toString(); }

// One source table with the columns that must be present before its rows are planned.
struct Phase {
    const char* table;
    const char* target;
    QStringList columns;
};

// The position in this list is also the index into tables, plans and targets in
// ImportFakturkaTables, so entries can't be moved or added here alone.
const QList<Phase>& Phases() {
    static const QList<Phase> phases = {
        {"Artykul", "towary",
         {"ID", "INDEKS_KATALOGOWY", "Nazwa", "STAWKA_VAT", "CENA_ZAKUPU_NETTO",
          "CENA_ZAKUPU_BRUTTO", "CENA_SPRZEDAZY_NETTO", "CENA_SPRZEDAZY_BRUTTO", "Nazwa_Kategorii",
          "Jednostka_Miary", "PKWiU", "Opis"}},
        {"Kontrahent", "klienci",
         {"ID", "Nazwa", "NIP", "ULICA_LOKAL", "KOD", "MIEJSCOWOSC", "REGON", "Email", "www",
          "Konto_Nazwa_Banku", "Konto_LK", "Konto_Nr_Banku", "Konto_Nr_Rachunku", "ID_TYPU"}},
        {"Dokument_Handlowy", "faktury",
         {"ID", "Data_Sprzedazy", "Z_Dnia", "Data_Platnosci", "Nazwa_Platnika", "ID_Kontrahenta",
          "ID_Typu", "Nazwa_Kontrahenta", "Nr_Dokumentu", "Forma_platnosci", "Termin_platnosci",
          "WN_1", "WN_2", "WN_3", "WN_4", "WN_5", "WN_7", "WN_8", "WV_1", "WV_2", "WV_3", "WV_4",
          "Wartosc_Brutto", "Zaplacono", "Netto_Brutto", "Uwagi"}},
        {"Pozycja_Dokumentu_Handlowego", "spec",
         {"ID", "ID_Dokumentu_Handlowego", "Opis", "ID_Artykulu", "Jednostka_Miary", "ilosc",
          "Cena", "Cena_2"}}};
    return phases;
}

// The rows of the firm's table by ID, with the columns a later phase looks up.
bool LoadById(const QString& table, const QStringList& columns, QHash<QString, Row>* rows,
              QString* error) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT ID, " + columns.join(", ") + " FROM " + Tab(table))) {
        *error = LastExecError;
        return false;
    }
    // Each column is stored under the name the caller asked with, so Value finds it again by that
    // name. Null IDs or repeated ones would share a key, and the last row read would stay.
    for (; !ds.Eof(); ds.Next()) {
        Row r;
        for (const QString& c : columns) r.append({c, ds.Field(c)});
        rows->insert(ds.Str("ID"), r);
    }
    // A read that breaks off also ends the loop, so the failure has to be asked for afterwards;
    // otherwise a partial lookup would pass for a full one.
    if (ds.Failed()) {
        *error = LastExecError;
        return false;
    }
    return true;
}

}  // namespace

// The trimmed text must match exactly: "8" gives "8%" with class 1, while "8.00" is not found and
// comes back with known false. Class 0 belongs to the rate "0", so callers must test known, not
// klass.
FakturkaVat FakturkaVatOfRate(const QString& rate) {
    static const QHash<QString, int> classes = {{"23", 2}, {"22", 2}, {"8", 1}, {"7", 1},
                                                {"5", 4},  {"12", 4}, {"3", 4}, {"0", 0}};
    FakturkaVat v;
    const QString r = rate.trimmed();
    if (!classes.contains(r)) return v;
    v.known = true;
    v.label = r + "%";
    v.klass = classes.value(r);
    return v;
}

bool OpenFakturkaFile(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        *error = "Nie znaleziono pliku " + path;
        return false;
    }
    if (!DM1) {
        *error = "Brak połączenia z bazą danych";
        return false;
    }
    // The absolute path is used throughout, so the same file leads to the same copy whatever the
    // current directory is.
    const QString copy = WorkingCopyPath(info.absoluteFilePath());
    // The copy is made anew only when the one at hand is not current; CopyJetToWorkingCopy then
    // fills in the reason if it fails.
    if (!WorkingCopyCurrent(info.absoluteFilePath(), copy) &&
        !CopyJetToWorkingCopy(info.absoluteFilePath(), copy, error))
        return false;
    ConnectionSettings s;
    s.database = copy;
    return DM1->OpenSecond(s, error);
}

// A technical failure comes back in error, rejected rows in problems. Problems are gathered over
// all four tables before returning, so the user sees them in one go.
CardImportOutcome ImportFakturkaTables(const ForeignProgress& progress) {
    CardImportOutcome out;
    if (!DbOfTag(2).isOpen()) {
        out.error = "nie połączono";
        return out;
    }
    QList<ForeignTable> tables;
    for (const Phase& ph : Phases()) {
        ForeignTable t;
        QString error;
        // A table the file does not hold gives an empty phase; one it holds but that cannot be
        // read stops the import before anything is written.
        if (!ReadSourceTable(ph.table, &t, &error)) {
            if (SourceHoldsTable(ph.table)) {
                out.error = error + "\nNie zapisano żadnej pozycji";
                return out;
            }
            // The failed read left the table's name in t; the reset gives a table without rows, so
            // its loop below does nothing. The column check is skipped too, as it belongs to
            // tables that were read.
            t = {};
        } else if (const QStringList missing = t.Missing(ph.columns); !missing.isEmpty()) {
            out.error = "W tabeli " + QString(ph.table) + " brak kolumn: " + missing.join(", ") +
                        "\nNie zapisano żadnej pozycji";
            return out;
        }
        // Appended for an absent table as well, which keeps tables[k] in step with Phases()[k].
        tables << t;
    }
    if (!ForeignStep(progress, 1, 10, 0, 10)) return ForeignCancelled();
    const QString today = TodayText();
    // Both stamps are taken once, so the rows of a run carry the same ones even when it passes
    // midnight.
    const QString now = QDateTime::currentDateTime().toString("yyyyMMddHHmm");
    QString error;
    QHash<QString, Row> clients, documents, goods;
    // The firm's rows are loaded so that a document or line can refer to a parent that is not in
    // this file but is already in the firm's tables.
    if (!LoadById("klienci", {"NIP", "Nazw", "Mias", "Ulic", "kodP"}, &clients, &error) ||
        !LoadById("faktury", {"Typ", "NrR", "Alias", "NB", "DWy"}, &documents, &error) ||
        !LoadById("towary", {"Kod", "NVAT", "VAT", "stVAT"}, &goods, &error)) {
        out.error = "Wystąpił błąd " + error;
        return out;
    }
    QList<ForeignPlan> plans[4];
    // Builds both forms of a row. The values are written on insert and on every rerun; the fresh
    // ones are only in the insert, where a value of the same column would win over them. The ID is
    // left out of the update since it is what finds the row.
    auto plan = [&](int phase, int number, const QString& id, const Row& values, const Row& fresh) {
        ForeignPlan p;
        p.number = number;
        p.key = id;
        p.update = values;
        p.insert = MergeRows(MergeRows(Row{{"ID", id}}, fresh), values);
        plans[phase] << p;
    };
    QSet<QString> groups;
    // Goods, and the codes they take on warehouse "1".
    {
        const ForeignTable& t = tables[0];
        // Maps each upper-cased code to the ID of its card, first from the firm's cards, then from
        // the file's rows as they pass. If rows 5 and 9 of the file bring "abc" and "ABC" under
        // different IDs, the first one takes the code and the second is reported. The former code
        // of a card that gets a new one stays taken during the run.
        QHash<QString, QString> codeOwner;
        for (auto it = goods.cbegin(); it != goods.cend(); ++it)
            codeOwner.insert(Value(it.value(), "Kod").toUpper(), it.key());
        for (int r = 0; r < t.rows.size(); ++r) {
            const QString id = Text(t, r, "ID");
            const QString name = Text(t, r, "Nazwa");
            QString code = Text(t, r, "INDEKS_KATALOGOWY");
            // Without a catalogue index the first 50 characters of the name serve as the code.
            if (code.isEmpty()) code = name.left(50);
            // The default is the row's own ID, so a free code and a code this card already holds
            // both pass the test below.
            const QString owner = codeOwner.value(code.toUpper(), id);
            if (owner != id) {
                out.problems << "Artykul, wiersz " + QString::number(t.numbers[r]) + ": kod " +
                                    code + " ma już towar " + owner;
                continue;
            }
            codeOwner.insert(code.toUpper(), id);
            Row v = {{"Kod", code}, {"Nazw", name}, {"Mag", "1"},
                     {"VAT", VariantToFloat(t.Value(r, "STAWKA_VAT"))}};
            const FakturkaVat vat = FakturkaVatOfRate(Text(t, r, "STAWKA_VAT"));
            // For a rate that is not known the two columns stay out of the values, so an update
            // leaves the label and class of the card alone.
            if (vat.known) v = MergeRows(v, Row{{"NVAT", vat.label}, {"stVAT", vat.klass}});
            const QString group = Text(t, r, "Nazwa_Kategorii");
            // Collected here, added to the dictionary after the goods are written.
            groups << group;
            v += Row{{"Cz", Money(t, r, "CENA_ZAKUPU_NETTO")},
                     {"CzB", Money(t, r, "CENA_ZAKUPU_BRUTTO")},
                     {"CN1", Money(t, r, "CENA_SPRZEDAZY_NETTO")},
                     {"CB1", Money(t, r, "CENA_SPRZEDAZY_BRUTTO")},
                     {"Gr", group},
                     {"JM", Text(t, r, "Jednostka_Miary")},
                     {"Pkw", Text(t, r, "PKWiU")},
                     {"Opis", Text(t, r, "Opis")},
                     {"Alias", ""}, {"Kat", ""}, {"Pr", ""}, {"WG", ""}, {"Walw", ""},
                     {"OstR", ""}, {"iNET", ""}, {"Dwaz", ""}, {"Zd", ""}, {"AktZd", ""},
                     {"RoCN", "NNNN"}, {"Cd", 0}, {"Obr", 0}, {"Waga", 0},
                     {"smin", -1}, {"smax", -1}, {"TU", "T"}, {"NA", "N"}, {"Wal", "PLN"},
                     {"UZ", CurrentUserAlias}, {"DZ", today}, {"DW", today}, {"Akt", "T"}};
            // Stock and its counters are the firm's own: set on a new card only.
            plan(0, t.numbers[r], id, v,
                 {{"Anul", "N"}, {"Wers", 0}, {"BO", 0}, {"PZ", 0}, {"RO", 0}, {"STAN", 0},
                  {"Rez", 0}});
            // Lines take their code and VAT data from this map, so it must show the card as it
            // will be after the import. With an unknown rate the label and class loaded from the
            // firm's card are carried over; a new card then has them empty.
            goods.insert(id, {{"Kod", code}, {"NVAT", vat.known ? vat.label : Value(goods.value(id), "NVAT")},
                              {"VAT", VariantToFloat(t.Value(r, "STAWKA_VAT"))},
                              {"stVAT", vat.known ? QVariant(vat.klass) : QVariant(Value(goods.value(id), "stVAT"))}});
        }
    }
    // Contractors.
    {
        const ForeignTable& t = tables[1];
        for (int r = 0; r < t.rows.size(); ++r) {
            const QString id = Text(t, r, "ID");
            const QString name = Text(t, r, "Nazwa");
            // Alias holds at most the first 50 characters of the name, Nazw the whole of it. The
            // account number in BankN is put together from its three source parts, in that order.
            const Row v = {{"Alias", name.left(50)}, {"Nazw", name}, {"NIP", Text(t, r, "NIP")},
                           {"Ulic", Text(t, r, "ULICA_LOKAL")}, {"kodP", Text(t, r, "KOD")},
                           {"Mias", Text(t, r, "MIEJSCOWOSC")}, {"Reg", Text(t, r, "REGON")},
                           {"mail", Text(t, r, "Email")}, {"WWW", Text(t, r, "www")},
                           {"Bank", Text(t, r, "Konto_Nazwa_Banku")},
                           {"BankN", Text(t, r, "Konto_LK") + Text(t, r, "Konto_Nr_Banku") +
                                         Text(t, r, "Konto_Nr_Rachunku")},
                           {"Rodz", VariantToInt(t.Value(r, "ID_TYPU")) == 2 ? "d" : "o"},
                           {"Nazw2", ""}, {"T1", ""}, {"T2", ""}, {"Tk", ""}, {"notk", ""},
                           {"Ceg", ""}, {"Gr", ""}, {"Fp", ""}, {"Osoba", ""}, {"Datnw", ""},
                           {"LastW", ""}, {"refer", ""}, {"Stat", 0}, {"Dni", 0},
                           {"REGPES", "0"}, {"DZ", now}, {"Akt", "T"}};
            plan(1, t.numbers[r], id, v, {{"Anul", "N"}, {"Wers", 0}});
            // The planned row replaces the loaded one. It has the same five columns LoadById asked
            // for, so documents read a client the same way whichever of the two it comes from.
            clients.insert(id, v);
        }
    }
    // Documents, with their client's data.
    {
        const ForeignTable& t = tables[2];
        for (int r = 0; r < t.rows.size(); ++r) {
            const QString id = Text(t, r, "ID");
            const QString where = "Dokument_Handlowy, wiersz " + QString::number(t.numbers[r]);
            const QString termText = Text(t, r, "Termin_platnosci").trimmed();
            // A blank term counts as 0 days. "14" gives 14, while a text that is no whole number
            // is reported; the limit of five digits also keeps the value within int for the cast
            // further down.
            const std::optional<qint64> term =
                termText.isEmpty() ? std::optional<qint64>(0) : ParseTypedWhole(termText);
            if (!term || *term < -99999 || *term > 99999) {
                out.problems << where + ": termin płatności „" + termText +
                                    "” nie jest liczbą dni";
                continue;
            }
            const QString payer = Text(t, r, "Nazwa_Platnika");
            const QString clientId = Text(t, r, "ID_Kontrahenta");
            const QString sold = DateOf(t.Value(r, "Data_Sprzedazy"));
            // The payer's name fills Alias and Nazw first, so a document whose client is not found
            // still names someone.
            Row v = {{"Anul", "N"}, {"Wers", 0}, {"Alias", payer.left(50)}, {"Nazw", payer},
                     {"IDk", clientId}};
            if (clients.contains(clientId)) {
                const Row& c = clients[clientId];
                // Nazw is already in the row, so it has to be merged: appending would put the
                // column there twice. Alias keeps the payer's name.
                v = MergeRows(v, Row{{"NIP", Value(c, "NIP")}, {"Nazw", Value(c, "Nazw")},
                                     {"Mias", Value(c, "Mias")}, {"Ulic", Value(c, "Ulic")},
                                     {"Kodp", Value(c, "kodP")}});
            }
            static const QHash<int, std::pair<const char*, const char*>> kinds = {
                {1, {"FV", "VAT"}}, {2, {"RA", "RAC"}}, {3, {"PAR", "PAR"}}, {4, {"FK", "KOR"}},
                {5, {"FK", "KOR"}}, {6, {"FK", "KOR"}}, {7, {"FK", "KOR"}}};
            const int kind = VariantToInt(t.Value(r, "ID_Typu"));
            // A type not listed adds neither Rej nor Typ, so an update leaves both columns of the
            // found document as they were.
            if (kinds.contains(kind)) v += Row{{"Rej", kinds[kind].first}, {"Typ", kinds[kind].second}};
            const QString buyer = Text(t, r, "Nazwa_Kontrahenta");
            // Year and month come from the sale date: "20090514" gives "2009" and "05". Net and
            // VAT amounts with the same source suffix go to the same target number: WN_1 and WV_1
            // to N2 and V2, WN_2 plus WN_4 and WV_2 plus WV_4 to N4 and V4.
            v += Row{{"RejPAR", ""}, {"RejWZ", ""}, {"Alodb", buyer.left(50)}, {"Odb", buyer},
                     {"Nr", 1}, {"Rok", sold.left(4)}, {"Mc", sold.mid(4, 2)},
                     {"NrR", Text(t, r, "Nr_Dokumentu")}, {"DWy", DateOf(t.Value(r, "Z_Dnia"))},
                     {"DSp", sold}, {"Fp", Text(t, r, "Forma_platnosci")}, {"Dni", int(*term)},
                     {"Tpl", DateOf(t.Value(r, "Data_Platnosci"))}, {"Dpl", ""},
                     {"N0", Money(t, r, "WN_7") + Money(t, r, "WN_8")}, {"N1", Money(t, r, "WN_3")},
                     {"N2", Money(t, r, "WN_1")}, {"N3", Money(t, r, "WN_5")},
                     {"N4", Money(t, r, "WN_2") + Money(t, r, "WN_4")}, {"V1", Money(t, r, "WV_3")},
                     {"V2", Money(t, r, "WV_1")}, {"V4", Money(t, r, "WV_2") + Money(t, r, "WV_4")},
                     {"Wart", Money(t, r, "Wartosc_Brutto")}, {"Zap", Money(t, r, "Zaplacono")},
                     {"NB", Text(t, r, "Netto_Brutto").left(1)}, {"Rab", 0}, {"PrRab", 0},
                     {"WWart", 0}, {"Defni", 0}, {"WSK", ""}, {"Reg", ""}, {"Defn", ""},
                     {"OW", ""}, {"UZ", ""}, {"Wal", "PLN"}, {"Kurs", 1}, {"przel", 1},
                     {"Notk", Text(t, r, "Uwagi")}, {"Akt", "T"}};
            // No fresh values here, so a rerun sets again every column an insert would set, apart
            // from the ID.
            plan(2, t.numbers[r], id, v, {});
            // Starts from the firm's stored header and overlays what this row provides, so a
            // document without a known type keeps its stored Typ for the lines.
            Row header = documents.value(id);
            for (const char* c : {"Typ", "NrR", "Alias", "NB", "DWy"})
                if (RowValue(v, c).isValid()) header = MergeRows(header, {{c, RowValue(v, c)}});
            documents.insert(id, header);
        }
    }
    // Lines, with their header's and goods' data.
    {
        const ForeignTable& t = tables[3];
        for (int r = 0; r < t.rows.size(); ++r) {
            const QString id = Text(t, r, "ID");
            const QString header = Text(t, r, "ID_Dokumentu_Handlowego");
            const QString goodsId = Text(t, r, "ID_Artykulu");
            Row v = {{"Anul", "N"}, {"Wers", 0}};
            if (documents.contains(header)) {
                const Row& h = documents[header];
                // The header's ID goes to IDpar for a receipt and to IDf for any other type, with
                // the other of the two left empty.
                const bool receipt = Value(h, "Typ") == "PAR";
                v += Row{{"Typ", Value(h, "Typ")}, {"NrR", Value(h, "NrR")},
                         {"Alias", Value(h, "Alias")}, {"NB", Value(h, "NB")},
                         {"Data", Value(h, "DWy")}, {"IDf", receipt ? QString() : header},
                         {"IDpar", receipt ? header : QString()}, {"IDwz", ""}};
            }
            v += Row{{"PR", "R"}, {"Poz", 1}, {"Mag", "1"}, {"Nazw", Text(t, r, "Opis")}};
            // For goods found neither in the file nor in the firm's cards, the code and VAT
            // columns are left out, though IDt still gets the source's ID.
            if (goods.contains(goodsId)) {
                const Row& g = goods[goodsId];
                v += Row{{"Kod", Value(g, "Kod")}, {"NVat", Value(g, "NVAT")},
                         {"VAT", VariantToFloat(Value(g, "VAT"))}};
                // An empty class means neither the rate nor the card gave one. The column is then
                // left out, as 0 is a real class.
                if (!Value(g, "stVAT").isEmpty()) v += Row{{"stVAT", VariantToInt(Value(g, "stVAT"))}};
            }
            v += Row{{"IDt", goodsId}, {"JM", Text(t, r, "Jednostka_Miary")},
                     {"il", MoneyTextToFloat(t.Value(r, "ilosc"))}, {"CN", Money(t, r, "Cena")},
                     {"Cena", Money(t, r, "Cena")}, {"CB", Money(t, r, "Cena_2")}, {"Cz", 0},
                     {"PrRab", 0}, {"Kurs", 1}, {"Wal", "PLN"}, {"Akt", "T"}};
            plan(3, t.numbers[r], id, v, {});
        }
    }
    // Same order as Phases(); parents are written before the rows that refer to them.
    const char* targets[4] = {"towary", "klienci", "faktury", "spec"};
    for (int k = 0; k < 4; ++k) {
        QStringList problems;
        CheckForeignPlans(targets[k], plans[k], &problems);
        // Turns "Wiersz 5: …" into "Artykul, wiersz 5: …", the form the problems found above
        // already have.
        for (const QString& p : problems) out.problems << QString(Phases()[k].table) + ", " + p.mid(0, 1).toLower() + p.mid(1);
    }
    // Last stop before writing: one bad row in any table holds back all four.
    if (!out.problems.isEmpty()) return out;
    if (!ForeignStep(progress, 2, 10, 0, 10)) return ForeignCancelled();

    // The commit is in FinishForeignImport, so each return before it leaves the transaction
    // uncommitted.
    Transaction tx;
    if (!tx.Started()) {
        out.error = "Wystąpił błąd " + LastExecError;
        return out;
    }
    for (int k = 0; k < 4; ++k) {
        // Here the key is the ID itself: a plan whose source ID is already in the target becomes
        // an update, any other an insert.
        ForeignKeys keys;
        if (!LoadForeignKeys("SELECT ID FROM " + Tab(targets[k]), {},
                             [](const TDataSet& d) { return d.Str("ID"); }, &keys, &error)) {
            out.error = "Wystąpił błąd " + error;
            return out;
        }
        if (!WriteForeignPlans(targets[k], plans[k], keys, "ID", &out, progress, 10 + k * 22,
                               10 + (k + 1) * 22))
            return out;
        // Done inside the transaction, so a failure here gives up the goods just written as well.
        if (k == 0 && !EnsureForeignDictionaryEntries("GT", groups, &error)) {
            out.error = "Wystąpił błąd " + error + "\nNie zapisano żadnej pozycji";
            return out;
        }
    }
    return FinishForeignImport(tx, out, progress);
}

}  // namespace trovela
