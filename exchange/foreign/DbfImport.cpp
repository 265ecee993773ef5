/*
 * Turns the rows of a dBase table into rows of the firm's clients, goods, documents or document
 * lines. For each kind it loads the keys of what the database already holds, then builds one plan
 * per source row: the full row for a new record and the smaller one for a record found again.
 * Problems are gathered over the whole file, and a single one stops the import before the
 * transaction starts. Lines look up their document's header in the database, so the headers should
 * be imported before the lines.
 */
#include "exchange/foreign/DbfImport.h"

#include <QSet>
#include <algorithm>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Values.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The default class 0 is also what VatOfLabel gives when the derivation finds no class.
struct Vat {
    double rate = 0;
    int klass = 0;
};

// The rate and class of a VAT label of the firm's dictionary (the card-file import's own
// derivation when the session has none).
Vat VatOfLabel(const QString& label, const QString& rateText) {
    // With a session open only the label counts; rateText serves the derivation without one. For a
    // PV of "23" the callers pass the label "23%" and the rate text "23".
    if (dane) return {dane->GetVatRatePercent(label), dane->GetVatRateKind(label)};
    const GoodsVat g = DeriveGoodsVat(rateText, label);
    return {g.rate, g.klass.value_or(0)};
}

QString NumberText(double d) { return QString::number(d, 'g', 15); }

// Reads cells by row and column name. It keeps a reference, so the table must outlive it. A column
// the table lacks would read like an empty cell, which is why ImportDbfTable checks the columns
// before it uses this class.
class Source {
  public:
    explicit Source(const ForeignTable& t) : t_(t) {}
    QString Text(int r, const char* c) const { return VariantToStr(t_.Value(r, c)); }
    double Number(int r, const char* c) const { return VariantToFloat(t_.Value(r, c)); }
    QString Date(int r, const char* c) const { return DbfDateText(Text(r, c)); }
    const ForeignTable& t_;
};

// A sales header or line this import wrote (its identifier made with the prefix "IM").
bool ImportedDocumentId(const QString& id) { return id.startsWith(QLatin1String("IM.")); }

// The price mode of a document: "N" when the text begins with "F" (net prices), else "B".
QString PriceMode(const QString& text) { return text.startsWith(u'F') ? "N" : "B"; }

}  // namespace

// Brings a date to "yyyyMMdd": "15.03.2024" is rearranged by position to "20240315", "2024-03-15"
// only loses its dashes, and "20240315" passes unchanged. The text is not checked to be a real
// date, and an empty text stays empty.
QString DbfDateText(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() == 10 && t[2] == u'.' && t[5] == u'.') return t.mid(6, 4) + t.mid(3, 2) + t.left(2);
    QString out = t;
    out.remove(u'-').remove(u'.');
    return out;
}

// The columns a file must have to be taken as this kind. Every column that ImportDbfTable reads
// for a kind has to be listed here; one left out would be read as empty without any message.
// Services lack IND, ZAPAS and ZAPAS_MIN, and purchase lines lack CBRUTTO and CENA_ZAK, so the
// shared branches read those only for the other kind.
QStringList DbfColumns(DbfKind kind) {
    switch (kind) {
        case DbfKind::Clients:
            return {"ID",       "NAZWA",  "NAZWA_CALA", "NAZWA_CD", "SYMBOL",  "ADRES",
                    "KOD_P",    "MIASTO", "TELEFON",    "FAX",      "EMAIL1",  "EMAIL2",
                    "WWW",      "NIP",    "REGON",      "PODP_ODB", "BANK",    "BANK_CD",
                    "NR_RACH",  "UWAGI",  "UWAGI_CD",   "UWAGI_CD2", "STALYUPUST"};
        case DbfKind::Goods:
            return {"IND",   "NAZWA", "SYMBOL", "PV",     "JM",    "CENA_ZAK",  "CENA1", "CENA1B",
                    "CENA2", "CENA2B", "CENA3", "CENA3B", "ZAPAS", "ZAPAS_MIN", "SWW"};
        case DbfKind::Services:
            return {"NAZWA",  "SYMBOL", "PV",    "JM",     "CENA_ZAK", "CENA1",
                    "CENA1B", "CENA2",  "CENA2B", "CENA3", "CENA3B",   "SWW"};
        case DbfKind::Invoices:
            return {"NR_FAKT",    "ID",       "DATA_W", "DATA_S",    "TERM_PL",
                    "NIP",        "NAZWA_CALA", "FORMA_PL", "UWAGI1", "CBRUTTO",
                    "WARTOSC_1",  "VAT_1",    "WART_Z_VAT", "ZAPLACONO"};
        case DbfKind::Purchases:
            return {"NR_DOK", "SYM", "DATA_W",  "DATA_O", "ID",      "NIP",
                    "NR_FAKT", "UWAGI", "WARTOSC", "VAT", "WART_BR", "ZAPLACONO"};
        case DbfKind::SalesLines:
            return {"IND", "NR_FAKT", "DATA_W", "NAZWA", "JM", "PV", "CBRUTTO", "SWW", "SYMBOL",
                    "ILOSC", "CENA", "CENA_ZAK"};
        case DbfKind::PurchaseLines:
            return {"IND", "NR_DOK", "DATA_O", "NAZWA", "JM", "PV", "SWW", "SYMBOL", "ILOSC",
                    "CENA"};
    }
    return {};
}

// A file that cannot be read ends here with the reader's reason, before any query is made; all
// else is left to ImportDbfTable.
CardImportOutcome ImportDbfFile(DbfKind kind, const QString& path, DosCodePage codePage,
                                const ForeignProgress& progress) {
    ForeignTable t;
    QString error;
    if (!ReadDbfFile(path, codePage, &t, &error)) {
        CardImportOutcome out;
        out.error = error;
        return out;
    }
    return ImportDbfTable(kind, t, progress);
}

// Works in stages: check the columns, load the existing keys, build the plans, check them, write
// them. Up to the start of the transaction the function only reads the database, so leaving early
// needs no undoing. The numbers list of the table must run parallel to its rows, because messages
// name records through it.
CardImportOutcome ImportDbfTable(DbfKind kind, const ForeignTable& table,
                                 const ForeignProgress& progress) {
    CardImportOutcome out;
    // All missing columns are named in one message, so the user can see at once whether the wrong
    // kind of file was chosen.
    if (const QStringList missing = table.Missing(DbfColumns(kind)); !missing.isEmpty()) {
        out.error = "W pliku " + table.name + " brak kolumn: " + missing.join(", ") +
                    "\nNie zapisano żadnej pozycji";
        return out;
    }
    const Source s(table);
    const int n = int(table.rows.size());
    // Taken once, so that all rows of a run carry the same stamp and day, even when the run passes
    // midnight.
    const QString now = NowStampText(), today = TodayText();
    QString error;
    QList<ForeignPlan> plans;
    // Maps the source key of a record to the identifier it already has in the target table. A plan
    // whose key is found here belongs to an existing record; the others are new. Each case must
    // build these keys exactly as it builds the keys of its plans.
    ForeignKeys keys;
    QString target, idColumn = "ID";
    QSet<QString> units;
    // Sets the error and hands back the outcome in one expression, so that any case can leave with
    // it. Problems already gathered stay in the outcome.
    auto fail = [&](const QString& e) {
        out.error = "Wystąpił błąd " + e;
        return out;
    };
    auto where = [&](int r) { return "Rekord " + QString::number(table.numbers[r]); };

    // The order of the rows: lines by their document's number, the rest as the file holds them.
    QList<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    if (kind == DbfKind::SalesLines || kind == DbfKind::PurchaseLines) {
        const char* doc = kind == DbfKind::SalesLines ? "NR_FAKT" : "NR_DOK";
        // The sort must be stable: the place of a line is counted from this order, and lines of
        // one document have to keep the order of the file. Documents B, A, B become A, B, B, with
        // the first B still ahead of the second.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return s.Text(a, doc) < s.Text(b, doc); });
    }

    switch (kind) {
        case DbfKind::Clients: {
            target = "klienci";
            // Existing clients: by their number in the other program, and the aliases in use.
            QHash<QString, QString> aliasOwner, aliasOf;
            TDataSet ds;
            if (!OpenQuery(ds, "SELECT ID, IDz, Alias FROM " + Tab("klienci") + " ORDER BY ID"))
                return fail(LastExecError);
            for (; !ds.Eof(); ds.Next()) {
                // Clients without a number from the other program cannot be matched by it. When
                // two share a number, the one with the lower ID is taken, as the query is ordered
                // by ID.
                if (!ds.Str("IDz").isEmpty() && !keys.contains(ds.Str("IDz")))
                    keys.insert(ds.Str("IDz"), ds.Str("ID"));
                aliasOf.insert(ds.Str("ID"), ds.Str("Alias"));
                // Aliases are compared in capitals, so "Kowal" and "KOWAL" count as the same
                // alias. The first holder stays the owner.
                if (!aliasOwner.contains(ds.Str("Alias").toUpper()))
                    aliasOwner.insert(ds.Str("Alias").toUpper(), ds.Str("ID"));
            }
            if (ds.Failed()) return fail(LastExecError);
            QHash<QString, int> seen;
            for (int r : order) {
                const QString id = s.Text(r, "ID").trimmed();
                if (id.isEmpty()) {
                    out.problems << where(r) + ": brak numeru klienta (ID)";
                    continue;
                }
                // A repeated number is a problem and not an update: two records with one key would
                // otherwise write to the same client, and the later would win.
                if (seen.contains(id)) {
                    out.problems << where(r) + ": numer klienta " + id + " powtarza się (rekord " +
                                        QString::number(seen.value(id)) + ")";
                    continue;
                }
                seen.insert(id, table.numbers[r]);
                // The identifier the client has or will have. A client found by IDz keeps its own
                // ID, which may differ from the file's number; a new one takes the file's number
                // as its ID.
                const QString own = keys.value(id, id);
                const QString cut = s.Text(r, "NAZWA").left(30);
                QString alias = CleanFileName(cut);
                // A name that keeps no letter gets a random alias once; a rerun keeps it.
                if (CleanFileName(cut + "x") == "x" && aliasOf.contains(own)) alias = aliasOf.value(own);
                // The alias is the client's own while no other client holds it.
                if (aliasOwner.value(alias.toUpper(), own) != own) alias += id;
                // Recorded at once, so that a later row of the same file sees the alias as taken,
                // although nothing has been written yet.
                aliasOwner.insert(alias.toUpper(), own);
                const QString full = s.Text(r, "NAZWA_CALA");
                // A blank full name is replaced by the short name and its continuation, joined
                // with a blank.
                const QString name = full.trimmed().isEmpty()
                                         ? s.Text(r, "NAZWA") + " " + s.Text(r, "NAZWA_CD")
                                         : full;
                // These fields are meant for new and found clients alike. The ones given as empty
                // text or a constant are therefore set again on a rerun too; a field that the firm
                // should keep after the first import belongs in the new row only.
                const Row v = {
                    {"Alias", alias}, {"Nazw", name}, {"Nazw2", ""}, {"Ceg", ""}, {"KUlic", ""},
                    {"KKodP", ""}, {"KMias", ""}, {"Kraj", ""}, {"Tk", ""}, {"NIPx", ""},
                    {"Osoba", ""}, {"Swift", ""}, {"Hasl", ""}, {"RR", ""}, {"Fp", ""}, {"OW", ""},
                    {"LastW", ""}, {"Datnw", ""}, {"Gr", s.Text(r, "SYMBOL")},
                    {"Ulic", s.Text(r, "ADRES")}, {"kodP", s.Text(r, "KOD_P")},
                    {"Mias", s.Text(r, "MIASTO")}, {"KAdr", "N"}, {"T1", s.Text(r, "TELEFON")},
                    {"T2", s.Text(r, "FAX")}, {"mail", s.Text(r, "EMAIL1")},
                    {"GG", s.Text(r, "EMAIL2")}, {"WWW", s.Text(r, "WWW")},
                    {"NIP", s.Text(r, "NIP")}, {"Reg", s.Text(r, "REGON")},
                    {"OsU", s.Text(r, "PODP_ODB")},
                    {"Bank", s.Text(r, "BANK") + s.Text(r, "BANK_CD")},
                    {"BankN", s.Text(r, "NR_RACH")}, {"iNET", "N"}, {"Rodz", "o"},
                    {"REGPES", "0"}, {"Dni", 0},
                    {"notk", s.Text(r, "UWAGI") + s.Text(r, "UWAGI_CD") + s.Text(r, "UWAGI_CD2")},
                    {"Rab", s.Number(r, "STALYUPUST")}, {"DZ", now}, {"UZ", CurrentUserAlias},
                    {"blok", "N"}, {"Akt", "T"}};
                // A plan holds the record number for messages, the key looked up in keys, the row
                // for a new record and the row for a found one. ID, IDz, Anul and Wers stand only
                // in the first, so a rerun does not reset them.
                plans << ForeignPlan{table.numbers[r], id,
                                     MergeRows({{"ID", id}, {"IDz", id}, {"Anul", "N"}, {"Wers", 0}}, v),
                                     v};
            }
            break;
        }
        case DbfKind::Goods:
        case DbfKind::Services: {
            target = "towary";
            const bool goods = kind == DbfKind::Goods;
            // Existing cards: goods by their identifier, services by their name; the codes in use.
            QHash<QString, QString> codeOwner;
            TDataSet ds;
            if (!OpenQuery(ds, "SELECT ID, Kod, Nazw, TU, Mag FROM " + Tab("towary") + " ORDER BY ID"))
                return fail(LastExecError);
            for (; !ds.Eof(); ds.Next()) {
                // Only codes of warehouse "1", or of cards with no warehouse, count as taken,
                // since the imported cards go to warehouse "1".
                if (ds.Str("Mag") == "1" || ds.Str("Mag").isEmpty())
                    codeOwner.insert(ds.Str("Kod").toUpper(), ds.Str("ID"));
                // Goods map to themselves, so finding the key just says that the card exists.
                // Services have no index in the file and are matched by name; of several with one
                // name the lowest ID is used.
                if (goods) keys.insert(ds.Str("ID"), ds.Str("ID"));
                else if (ds.Str("TU") == "U" && !keys.contains(ds.Str("Nazw")))
                    keys.insert(ds.Str("Nazw"), ds.Str("ID"));
            }
            if (ds.Failed()) return fail(LastExecError);
            int nextCode = 1;
            QHash<QString, int> seen;
            for (int r : order) {
                // The index is trimmed, the service name is not: it is compared with Nazw as
                // stored, and Nazw is written from the same untrimmed text, so a rerun finds it.
                const QString key = goods ? s.Text(r, "IND").trimmed() : s.Text(r, "NAZWA");
                if (key.trimmed().isEmpty()) {
                    out.problems << where(r) + (goods ? ": brak indeksu towaru (IND)" : ": brak nazwy usługi");
                    continue;
                }
                if (seen.contains(key)) {
                    out.problems << where(r) + ": " + (goods ? "indeks " : "usługa ") + key +
                                        " powtarza się (rekord " + QString::number(seen.value(key)) + ")";
                    continue;
                }
                seen.insert(key, table.numbers[r]);
                const bool found = keys.contains(key);
                // A found card keeps its identifier. A new item of goods takes its index as the
                // ID, which lets the next run find it; a new service gets a generated one.
                QString id = found ? keys.value(key) : goods ? key : NewRecordId("IMPU");
                QString code;
                if (goods) {
                    code = key;
                    // A code nobody holds falls back to id and so passes. A code held by another
                    // card is a problem, because the goods code is the index itself and is not
                    // altered to fit.
                    const QString owner = codeOwner.value(code.toUpper(), id);
                    if (owner != id) {
                        out.problems << where(r) + ": kod " + code + " ma już inny towar (" + owner + ")";
                        continue;
                    }
                } else if (!found) {
                    // A new service gets the first number no card of the warehouse has as its code.
                    while (codeOwner.contains(QString::number(nextCode))) ++nextCode;
                    code = QString::number(nextCode);
                }
                // A found service has an empty code here, since it keeps the one it has; the empty
                // text must not be entered as a taken code.
                if (!code.isEmpty()) codeOwner.insert(code.toUpper(), id);
                const QString pv = s.Text(r, "PV").trimmed();
                // The sign is added without looking at the text, so "23" becomes "23%" and a PV
                // that is no number gets it as well. The label is also the key for the VAT rate
                // and class.
                const QString label = pv + "%";
                const Vat vat = VatOfLabel(label, pv);
                const double buy = s.Number(r, "CENA_ZAK");
                Row v = {{"Mag", "1"}, {"Nazw", s.Text(r, "NAZWA")}, {"Nazw2", ""}, {"JM2", ""},
                         {"Pr", ""}, {"lokm", ""}, {"Kat", s.Text(r, "SYMBOL")},
                         {"Gr", s.Text(r, "SYMBOL")}, {"Vat", vat.rate}, {"NVat", label},
                         {"stVAT", vat.klass}, {"JM", s.Text(r, "JM")}, {"TU", goods ? "T" : "U"},
                         {"NA", "N"}, {"iNET", "N"}, {"Cz", buy},
                         {"CzB", GrossFromNet2(buy, VariantToFloat(pv))}, {"Cd", 0}, {"CzBO", 0},
                         {"CN4", 0}, {"CB4", 0}, {"Waga", 0}, {"WagaB", 0}, {"Wal", "PLN"},
                         {"Walw", "PLN"}, {"CN1", s.Number(r, "CENA1")},
                         {"CB1", s.Number(r, "CENA1B")}, {"CN2", s.Number(r, "CENA2")},
                         {"CB2", s.Number(r, "CENA2B")}, {"CN3", s.Number(r, "CENA3")},
                         {"CB3", s.Number(r, "CENA3B")}, {"RoCN", "NNNN"}, {"smax", -1},
                         {"Pkw", s.Text(r, "SWW")}, {"zID", goods ? s.Text(r, "IND") : QString()},
                         {"Akt", "T"}, {"DZ", now}};
                if (goods) {
                    // A minimum of 0 in the file is stored as -1, the same value the maximum smax
                    // gets; any other minimum is stored as it is.
                    const double minimum = s.Number(r, "ZAPAS_MIN");
                    v += Row{{"Kod", code}, {"smin", minimum == 0 ? -1.0 : minimum}};
                } else {
                    v += Row{{"smin", 0}};
                }
                // The stock and its movements are the firm's once the card is there: a new card
                // takes the file's stock as its opening stock, a found card keeps its own.
                const double stock = goods ? s.Number(r, "ZAPAS") : 0;
                // Goes only into the row of a new card. With ZAPAS 25 a new card starts with BO
                // and STAN both 25 and with its movement fields at 0. A service starts with 0.
                Row fresh = {{"ID", id}, {"Anul", "N"}, {"Wers", 0}, {"BO", stock}, {"STAN", stock},
                             {"PZ", 0}, {"RO", 0}, {"Rez", 0}, {"DW", today}};
                // The code of a service is given only on creation, while goods carry theirs in
                // both rows.
                if (!goods) fresh += Row{{"Kod", code}};
                plans << ForeignPlan{table.numbers[r], key, MergeRows(fresh, v), v};
            }
            break;
        }
        case DbfKind::Invoices:
        case DbfKind::Purchases: {
            const bool sales = kind == DbfKind::Invoices;
            target = sales ? "faktury" : "zakupy";
            // Client data by the number in the other program, used to complete the headers. Run
            // the client import first: a document whose client is not found here keeps the blanks
            // set below.
            QHash<QString, Row> clients;
            {
                TDataSet ds;
                if (!OpenQuery(ds, "SELECT IDz, Alias, Reg, kodP, Mias, Ulic FROM " + Tab("klienci") +
                                       " WHERE IDz IS NOT NULL ORDER BY ID"))
                    return fail(LastExecError);
                for (; !ds.Eof(); ds.Next())
                    if (!clients.contains(ds.Str("IDz")))
                        clients.insert(ds.Str("IDz"), {{"Alias", ds.Str("Alias")}, {"Reg", ds.Str("Reg")},
                                                       {"Kodp", ds.Str("kodP")}, {"Mias", ds.Str("Mias")},
                                                       {"Ulic", ds.Str("Ulic")}});
                if (ds.Failed()) return fail(LastExecError);
            }
            // A sales header is found again only among the rows this import wrote ("IM."): the
            // firm's own invoices of the same number are left as they are, and so is the file's.
            QSet<QString> ownNumbers;
            if (sales) {
                TDataSet ds;
                if (!OpenQuery(ds, "SELECT ID, NrR FROM " + Tab("faktury") +
                                       " WHERE Rej = 'FV' AND Typ = 'VAT' ORDER BY ID"))
                    return fail(LastExecError);
                for (; !ds.Eof(); ds.Next()) {
                    // The firm's own numbers and the imported ones are kept apart. Only an
                    // imported invoice gives a key, so a rerun can never update an invoice the
                    // firm made itself.
                    if (!ImportedDocumentId(ds.Str("ID"))) ownNumbers.insert(ds.Str("NrR"));
                    else if (!keys.contains(ds.Str("NrR"))) keys.insert(ds.Str("NrR"), ds.Str("ID"));
                }
                if (ds.Failed()) return fail(LastExecError);
            } else if (!LoadForeignKeys("SELECT ID FROM " + Tab("zakupy") + " ORDER BY ID", {},
                                        [](const TDataSet& d) { return d.Field(0).toString(); }, &keys,
                                        &error)) {
                return fail(error);
            }
            QHash<QString, int> seen;
            for (int r : order) {
                const QString number = s.Text(r, sales ? "NR_FAKT" : "NR_DOK").trimmed();
                if (number.isEmpty()) {
                    out.problems << where(r) + ": brak numeru dokumentu";
                    continue;
                }
                if (seen.contains(number)) {
                    out.problems << where(r) + ": dokument " + number + " powtarza się (rekord " +
                                        QString::number(seen.value(number)) + ")";
                    continue;
                }
                seen.insert(number, table.numbers[r]);
                // An invoice that only the firm itself has under this number is passed over. It
                // goes to skipped and not to problems, so the rest of the file is still imported.
                // If an imported invoice of the number exists as well, that one is updated.
                if (sales && ownNumbers.contains(number) && !keys.contains(number)) {
                    out.skipped << where(r) + ": faktura " + number +
                                       " jest już w programie; pominięto";
                    continue;
                }
                const QString issued = DbfDateText(s.Text(r, "DATA_W"));
                const QString client = s.Text(r, "ID").trimmed();
                Row v;
                if (sales) {
                    // Year and month are cut from the date of issue by position: "20240315" gives
                    // "2024" and "03". This relies on DbfDateText having put the date into that
                    // form; an empty date leaves both empty.
                    v = {{"Typ", "VAT"}, {"IDk", client}, {"Rej", "FV"}, {"Nr", 1},
                         {"Rok", issued.left(4)}, {"Mc", issued.mid(4, 2)}, {"NrR", number},
                         {"NIP", s.Text(r, "NIP")}, {"Nazw", s.Text(r, "NAZWA_CALA")},
                         {"BankN", ""}, {"Bank", ""}, {"BankS", ""}, {"Alias", ""}, {"Gr", ""},
                         {"NIPx", ""}, {"Nazw2", ""}, {"Kodp", ""}, {"Mias", ""}, {"Ulic", ""},
                         {"Mail", ""}, {"Kraj", ""}, {"Reg", ""}, {"zasob", ""}, {"OsWy", ""},
                         {"OsOd", ""}, {"PrRab", 0}, {"Rab", 0}, {"Cen", 0}, {"Dni", 0},
                         {"N0", 0}, {"N1", 0}, {"N3", 0}, {"N4", 0}, {"V1", 0}, {"V4", 0},
                         {"Koszt", 0}, {"DWy", issued}, {"DSp", s.Date(r, "DATA_S")},
                         {"Tpl", s.Date(r, "TERM_PL")}, {"Fp", s.Text(r, "FORMA_PL")},
                         {"WSK", "NNNNNNNNNN"}, {"N2", s.Number(r, "WARTOSC_1")},
                         {"V2", s.Number(r, "VAT_1")}, {"Wart", s.Number(r, "WART_Z_VAT")},
                         {"Zap", s.Number(r, "ZAPLACONO")}, {"Notk", s.Text(r, "UWAGI1")},
                         {"NB", PriceMode(s.Text(r, "CBRUTTO"))}, {"Wal", "PLN"}, {"Kurs", 1},
                         {"przel", 1}, {"UZ", CurrentUserAlias}, {"LOK", LocationNumber},
                         {"Akt", "T"}};
                } else {
                    const QString sym = s.Text(r, "SYM").trimmed();
                    int nr = 1;
                    QString year = issued.left(4), month = issued.mid(4, 2);
                    // Numbers of the form "24-03-0017" with SYM "10" are taken apart: Rok "24", Mc
                    // "03" and Nr from the four characters "0017". The length is tested first, so
                    // the positions exist. Any other number gets Nr 1, with year and month from
                    // DATA_W.
                    if (number.size() >= 10 && number[2] == u'-' && number[5] == u'-' && sym == "10") {
                        nr = VariantToInt(number.mid(6, 4));
                        year = number.left(2);
                        month = number.mid(3, 2);
                    }
                    v = {{"Rej", "ZAT"}, {"Typ", "ZAT"}, {"Nr", nr}, {"Rok", year}, {"Mc", month},
                         {"NrR", number}, {"Dwy", DbfDateText(s.Text(r, "DATA_O"))}, {"IDk", client},
                         {"NIP", s.Text(r, "NIP")}, {"Alias", ""}, {"NIPx", ""}, {"Nazw", ""},
                         {"Nazw2", ""}, {"Kodp", ""}, {"Mias", ""}, {"Ulic", ""}, {"DKursD", ""},
                         {"NVAT3", ""}, {"Dkurs", ""}, {"Fak", s.Text(r, "NR_FAKT")},
                         {"Dfa", issued}, {"Tpl", issued}, {"NB", "N"},
                         {"N2", s.Number(r, "WARTOSC")}, {"V2", s.Number(r, "VAT")}, {"N1", 0},
                         {"V1", 0}, {"N0", 0}, {"N3", 0}, {"V3", 0}, {"VAT3", 0}, {"Clo", 0},
                         {"Rozl", 0}, {"KI", "0"}, {"Wart", s.Number(r, "WART_BR")},
                         {"Wal", "PLN"}, {"Kurs", 1}, {"Zap", s.Number(r, "ZAPLACONO")},
                         {"Notk", s.Text(r, "UWAGI")}, {"UZ", CurrentUserAlias},
                         {"LOK", LocationNumber}, {"Akt", "T"}};
                }
                if (clients.contains(client)) {
                    Row c = clients.value(client);
                    // The row of a purchase has no Reg field, so the client's Reg is taken out
                    // before the rows are joined; a sales header keeps it.
                    if (!sales) c.removeIf([](const auto& e) { return e.first == "Reg"; });
                    v = MergeRows(v, c);
                }
                // The identifier marks the header as imported: "IM" for sales, and for purchases
                // an ID equal to the number. The import of lines recognises headers by exactly
                // this, so both places must change together.
                const QString id = sales ? NewRecordId("IM") : number;
                plans << ForeignPlan{table.numbers[r], number,
                                     MergeRows({{"ID", id}, {"Anul", "N"}, {"Wers", 0}}, v), v};
            }
            break;
        }
        case DbfKind::SalesLines:
        case DbfKind::PurchaseLines: {
            const bool sales = kind == DbfKind::SalesLines;
            target = "spec";
            const char* docColumn = sales ? "NR_FAKT" : "NR_DOK";
            const QString type = sales ? "VAT" : "ZAT", side = sales ? "R" : "P";
            // Headers by their number, as the header import left them: a sales header under an
            // "IM." identifier, a purchase header under its own number. The firm's own documents
            // of the same number never take the file's lines.
            QHash<QString, std::pair<QString, QString>> headers;
            {
                TDataSet ds;
                const QString sql = sales ? "SELECT ID, NrR, Alias FROM " + Tab("faktury") +
                                                " WHERE Rej = 'FV' AND Typ = 'VAT' ORDER BY ID"
                                          : "SELECT ID, NrR, Alias FROM " + Tab("zakupy") + " ORDER BY ID";
                if (!OpenQuery(ds, sql)) return fail(LastExecError);
                for (; !ds.Eof(); ds.Next()) {
                    const QString id = ds.Str("ID"), nrr = ds.Str("NrR");
                    const bool imported = sales ? ImportedDocumentId(id) : id == nrr;
                    // When several imported headers share a number, the one with the lowest ID
                    // takes the lines.
                    if (imported && !headers.contains(nrr)) headers.insert(nrr, {id, ds.Str("Alias")});
                }
                if (ds.Failed()) return fail(LastExecError);
            }
            // Lines written by this import before: by their document and place.
            const auto lineKey = [](const QString& nrr, qint64 poz) {
                return nrr + QChar(0x1F) + QString::number(poz);
            };
            // The type and side keep sales and purchase lines apart, as both live in spec and may
            // share a document number. The "IM." condition leaves out lines the firm entered
            // itself.
            if (!LoadForeignKeys("SELECT ID, NrR, Poz FROM " + Tab("spec") +
                                     " WHERE Typ = ? AND PR = ? AND ID LIKE 'IM.%' ORDER BY ID",
                                 {type, side},
                                 [&](const TDataSet& d) { return lineKey(d.Str("NrR"), d.Int("Poz")); },
                                 &keys, &error))
                return fail(error);
            QString lastDoc;
            int place = 0;
            for (int r : order) {
                const QString doc = s.Text(r, docColumn).trimmed();
                if (doc.isEmpty()) {
                    out.problems << where(r) + ": brak numeru dokumentu";
                    continue;
                }
                // Counts the lines within a document and starts again at 1 when the number
                // changes, which works only because the rows are sorted by document. The place is
                // part of the key, so a line inserted in the middle of a document in the file
                // shifts the later lines onto other stored ones at the next run.
                place = doc == lastDoc ? place + 1 : 1;
                lastDoc = doc;
                const double rate = s.Number(r, "PV");
                const QString label = s.Text(r, "PV").trimmed() + "%";
                const QString mode = sales ? PriceMode(s.Text(r, "CBRUTTO")) : QString("N");
                double net, gross, price;
                // The price in the file is net or gross depending on the mode; it is rounded to
                // two places and the other price is derived from it. Purchase lines are always
                // net. Cena repeats the price that came from the file, so it agrees with the mode
                // in NB.
                if (mode == "N") {
                    net = RoundTo(2, s.Number(r, "CENA"));
                    gross = GrossFromNetSale(net, rate);
                    price = net;
                } else {
                    gross = RoundTo(2, s.Number(r, "CENA"));
                    net = NetFromGrossSale(gross, rate);
                    price = gross;
                }
                const QString unit = s.Text(r, "JM");
                // Only units of sales lines are gathered for the dictionary; for the other kinds
                // the set stays empty.
                if (sales) units << unit;
                // The purchase price Cz comes from CENA_ZAK on a sale, while on a purchase line
                // the net price is itself the purchase price. Quantities are rounded to three
                // places, prices to two.
                Row v = {{"IDwz", ""}, {"IDpar", ""}, {"Kat", ""}, {"NrR", doc}, {"Poz", place},
                         {"Typ", type}, {"PR", side}, {"TU", "T"},
                         {"Data", DbfDateText(s.Text(r, sales ? "DATA_W" : "DATA_O"))},
                         {"Mag", "1"}, {"Kod", s.Text(r, "IND")}, {"Nazw", s.Text(r, "NAZWA")},
                         {"JM", unit}, {"VAT", rate}, {"NVat", label},
                         {"stVAT", VatOfLabel(label, s.Text(r, "PV").trimmed()).klass},
                         {"il", RoundTo(3, s.Number(r, "ILOSC"))}, {"NB", mode}, {"CN", net},
                         {"CB", gross}, {"Cena", price}, {"PrRab", 0},
                         {"Cz", sales ? s.Number(r, "CENA_ZAK") : net}, {"PKW", s.Text(r, "SWW")},
                         {"Gr", s.Text(r, "SYMBOL")}, {"LOK", LocationNumber},
                         {"Wal", DomesticCurrency}, {"Kurs", 1}, {"przel", 1},
                         {"UZ", CurrentUserAlias}, {"KA", "3"}, {"Akt", "T"}};
                // A line whose header is not found is still planned, only without Alias and IDf.
                // Since these stand in both rows of the plan, running the lines again after the
                // headers fills them in.
                if (headers.contains(doc))
                    v = MergeRows(v, {{"Alias", headers[doc].second}, {"IDf", headers[doc].first}});
                // A new identifier is made for each line, but it stands only in the row for a new
                // record; a line found by its key keeps the one it has.
                plans << ForeignPlan{table.numbers[r], lineKey(doc, place),
                                     MergeRows({{"ID", NewRecordId("IM")}, {"Anul", "N"}, {"Wers", 0}}, v),
                                     v};
            }
            break;
        }
    }
    // Planning takes the first 20 percent of the progress and writing runs from 20 to 98. A cancel
    // at this point comes before the transaction is opened.
    if (!ForeignStep(progress, 1, 1, 0, 20)) return ForeignCancelled();
    CheckForeignPlans(target, plans, &out.problems);
    // All problems of the file are returned together, so the user can correct them in one go; no
    // row has been written.
    if (!out.problems.isEmpty()) return out;
    Transaction tx;
    if (!tx.Started()) return fail(LastExecError);
    if (!WriteForeignPlans(target, plans, keys, idColumn, &out, progress, 20, 98)) return out;
    QString entryError;
    // Runs after the rows but before the import is finished, while the transaction is still open,
    // so that the units belong to the same unit of work as the lines that use them.
    if (!EnsureForeignDictionaryEntries("JM", units, &entryError)) {
        out.error = "Wystąpił błąd " + entryError + "\nNie zapisano żadnej pozycji";
        return out;
    }
    return FinishForeignImport(tx, out, progress);
}

}  // namespace trovela
