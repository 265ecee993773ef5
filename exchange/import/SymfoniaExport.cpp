/*
 * Builds the exchange file of a period's sales documents in memory. BuildSymfoniaExport first
 * reads the firm, the lines, the documents and the cards they name, then walks the documents and
 * lets the block writers append to one SymfoniaWriter. A goods or client block comes just before
 * the first document that needs it, and is not repeated later. The writers look up record fields
 * by name through Value, so the column list functions and the writers have to be changed together:
 * a column absent from the query gives an empty value, not an error.
 */
#include "exchange/import/SymfoniaExport.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlField>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "exchange/import/SymfoniaText.h"

namespace trovela {
namespace {

// The value of the named column. The rows of one read share their columns, so the position found
// for a name is tried first (and checked) before the columns are searched.
QVariant Value(const QSqlRecord& r, const char* column) {
    // Keyed by the address of the name, not its text, which is cheap for string literals. A
    // remembered position may come from a record of another query, so the field name there is
    // compared before it is used; on a mismatch the search runs again and overwrites the entry.
    // One cache per thread needs no lock.
    thread_local QHash<const char*, int> positions;
    const QLatin1String name(column);
    const auto it = positions.constFind(column);
    if (it != positions.constEnd() && *it < r.count() &&
        r.fieldName(*it).compare(name, Qt::CaseInsensitive) == 0)
        return r.value(*it);
    const int at = r.indexOf(name);
    positions.insert(column, at);
    return at >= 0 ? r.value(at) : QVariant();
}
QString V(const QSqlRecord& r, const char* column) { return VariantToStr(Value(r, column)); }
double F(const QSqlRecord& r, const char* column) { return VariantToFloat(Value(r, column)); }
QString DateOf(const QSqlRecord& r, const char* column) {
    // A stored date that cannot be read gives an empty string, as Qt does for an invalid QDate.
    return StoredDateToDate(V(r, column)).date().toString("yyyy-MM-dd");
}
// A stored number as its plain text ("23", "2,5").
QString Plain(const QSqlRecord& r, const char* column) { return V(r, column); }

// The document kind of Symfonia's files for a kind of the program.
struct DocumentKindText {
    const char* name;
    const char* code;
};
DocumentKindText KindText(const QString& typ) {
    if (typ == QLatin1String("PAR")) return {"Paragon", "PAR"};
    // Corrections of invoices, bills, margin invoices and receipts are the format's sales
    // correction; a pro-forma is its pro-forma invoice and never a VAT invoice.
    for (const char* k : {"KOR", "KRR", "KMA", "KPA"})
        if (typ == QLatin1String(k)) return {"Faktura korygująca", "FKS"};
    if (typ == QLatin1String("PRO")) return {"Faktura pro forma", "FPF"};
    // Kinds not named above, unknown ones included, leave as a VAT invoice, so a new kind that is
    // something else needs its own case.
    return {"Faktura VAT", "FVS"};
}

// The columns named, each after the table's alias and a dot when there is one.
QString ColumnList(const char* alias, std::initializer_list<const char*> columns) {
    QString out;
    for (const char* c : columns) {
        if (!out.isEmpty()) out += QLatin1String(", ");
        if (*alias) out += QLatin1String(alias) + QChar('.');
        out += QLatin1String(c);
    }
    return out;
}

}  // namespace

// The alias is needed because the lines are read in a join with the documents, and both tables
// have an ID. The records are still searched by the bare name. The alias s has to match the one in
// BuildSymfoniaExport.
QString SymfoniaLineColumns() {
    return ColumnList("s", {"ID", "IDf", "Poz", "Kod", "Mag", "Nazw", "JM", "il", "CN", "VAT", "stVAT"});
}

QString SymfoniaDocumentColumns() {
    return ColumnList("f", {"ID", "IDk", "Typ", "NrR", "Rej", "DWy", "DSp", "Alias", "Nazw", "Ulic",
                            "Mias", "Kodp", "NIP", "Fp", "Dni", "OsOd", "Wal", "Kurs", "przel"});
}

QString SymfoniaGoodsColumns() {
    return ColumnList("", {"ID", "Kod", "Mag", "Nazw", "Opis", "TU", "Vat", "Cz", "Cd", "CN1", "CN2",
                           "CN3", "CN4", "JM", "Gr"});
}

QString SymfoniaClientColumns() {
    return ColumnList("", {"ID", "Alias", "Nazw", "Nazw2", "Mias", "Ulic", "kodP", "Ceg", "NIP", "Reg",
                           "T1", "Tk", "T2", "mail", "WWW", "OsU", "Bank", "BankN", "Rab"});
}

// The kind's code is returned and its Polish name goes to name, which may be null. It shares
// KindText with WriteSymfoniaDocument, so both give the same answer.
QString SymfoniaDocumentKind(const QString& typ, QString* name) {
    const DocumentKindText k = KindText(typ);
    if (name) *name = QString::fromUtf8(k.name);
    return QString::fromLatin1(k.code);
}

// The firm's block is nested inside INFO, hence the two Close calls at the end. Its columns come
// from a SELECT *, not from one of the column lists.
void WriteSymfoniaHeader(SymfoniaWriter& w, const QSqlRecord& firm) {
    w.Open("INFO");
    w.Key("Nazwa programu", QString::fromUtf8("'SAGE SYMFONIA FAKTURA PREMIUM © 2007' FAKTURA PREMIUM v2007"));
    w.Key("Wersja_programu", "18");
    w.Key("Wersja szablonu", "2");
    w.Open("Kontrahent");
    w.Key("id", "-1199895893");
    w.Key("kod", V(firm, "ns"));
    w.Key("nazwa", V(firm, "Nazw"));
    w.Key("miejscowosc", V(firm, "Mias"));
    w.Key("ulica", V(firm, "Ulic"));
    w.Key("dom", "");
    w.Key("lokal", "");
    w.Key("kodpocz", V(firm, "KodP"));
    w.Key("rejon", "");
    w.Key("nip", V(firm, "NIP"));
    w.Key("tel1", V(firm, "t1"));
    w.Key("tel2", V(firm, "t2"));
    w.Key("fax", V(firm, "fax"));
    w.Key("email", V(firm, "mail"));
    w.Key("www", V(firm, "WWW"));
    w.Close();
    w.Close();
}

// The id is handed in by the caller and is not the card's own ID. The keys stand in an array so
// that they are written in exactly this order. Nazw and Nazw2 are joined with nothing between
// them, and the whole street line goes to ulica while dom and lokal stay empty. Price group,
// limits and payment form are constants, the same for each client.
void WriteSymfoniaClient(SymfoniaWriter& w, const QSqlRecord& c, int id) {
    w.Open("Kontrahent");
    w.Note("Notatka_Dl", "opis", "");
    const std::pair<const char*, QString> keys[] = {
        {"id", QString::number(id)}, {"flag", "0"}, {"subtyp", "0"}, {"znacznik", "68"}, {"info", "N"},
        {"osoba", ""}, {"kod", V(c, "Alias")}, {"nazwa", V(c, "Nazw") + V(c, "Nazw2")},
        {"miejscowosc", V(c, "Mias")}, {"ulica", V(c, "Ulic")}, {"dom", ""}, {"lokal", ""},
        {"kodpocz", V(c, "kodP")}, {"rejon", V(c, "Ceg")}, {"nip", V(c, "NIP")}, {"statusUE", "0"},
        {"regon", V(c, "Reg")}, {"pesel", ""}, {"tel1", V(c, "T1")}, {"tel2", V(c, "Tk")},
        {"fax", V(c, "T2")}, {"email", V(c, "mail")}, {"www", V(c, "WWW")}, {"naglowek", ""},
        {"nazwisko", V(c, "OsU")}, {"imie", V(c, "OsU")}, {"bnazwa", V(c, "Bank")}, {"bkonto", V(c, "BankN")},
        {"negoc", "N"}, {"grupacen", "5"}, {"typks", "Krajowy"}, {"typ_naliczania", "netto"},
        {"typ_ceny", "B"}, {"upust", Plain(c, "Rab")}, {"limit", "0"}, {"limitkwota", "0.00"},
        {"limitwaluta", ""}, {"rejestr_platnosci", "BANK"}, {"forma_platnosci", "przelew 14 dni"},
        {"stanpl", "0.00"}, {"stannl", "0.00"}, {"khfk", "6"}, {"zapas", ""}, {"krajKod", "PL"},
        {"krajNazwa", "Polska"}, {"aktywny", "1"}, {"NazwaRodzaju", QStringLiteral("Kontrahenci") + QChar(0xA0)},
        {"NazwaKatalogu", "\\@Kontrahenci\\@Odbiorcy\\@Okolica"},
    };
    for (const auto& [k, v] : keys) w.Key(k, v);
    w.Close();
}

void WriteSymfoniaGoods(SymfoniaWriter& w, const QSqlRecord& g, int id, const SymfoniaExportOptions& o) {
    QString prices[4];
    const char* columns[4] = {"CN1", "CN2", "CN3", "CN4"};
    // priceLetter[i] tells which of cenaa to cenad receives the price level i + 1. With {1, 0, 2,
    // -1}, CN1 goes to cenab, CN2 to cenaa, CN3 to cenac, and CN4 is left out, so cenad stays
    // empty. A value outside 0 to 3 skips the level; of two levels given the same letter, the
    // later one wins.
    for (int i = 0; i < 4; ++i)
        if (o.priceLetter[i] >= 0 && o.priceLetter[i] < 4) prices[o.priceLetter[i]] = SymfoniaPrice4(F(g, columns[i]));
    const QString tu = V(g, "TU");
    w.Open("Towar");
    w.Note("Notatka_Dl", "opis", V(g, "Opis"));
    // The goods code goes out as kod or as kodpaskowy, never as both: codeAsKod wins when both
    // options are set, and with neither set both keys are empty.
    const std::pair<const char*, QString> keys[] = {
        {"id", QString::number(id)}, {"flag", "0"}, {"subtyp", "0"}, {"znacznik", "65"}, {"info", "N"},
        {"osoba", ""}, {"kod", o.codeAsKod ? V(g, "Kod") : QString()}, {"nazwa", V(g, "Nazw")},
        {"kodpaskowy", o.codeAsBarcode && !o.codeAsKod ? V(g, "Kod") : QString()}, {"negoc", "N"},
        {"negocjacjacen", "0"}, {"pcn", ""}, {"przelkg", "0.0000"}, {"przeluz", "0.0000"},
        {"stawkaVAT", Plain(g, "Vat")}, {"sww", ""}, {"cbazowa", VariantToSqlNumber(VariantRound4(Value(g, "Cz")))},
        {"cbazowawal", Plain(g, "Cd")}, {"zaokrag", "0"}, {"marzaa", ""}, {"cenaa", prices[0]},
        {"cenaawal", ""}, {"marzab", ""}, {"cenab", prices[1]}, {"cenabwal", ""}, {"marzac", ""},
        {"cenac", prices[2]}, {"cenacwal", ""}, {"marzad", ""}, {"cenad", prices[3]}, {"jm", V(g, "JM")},
        {"szablon", ""}, {"jmdod1", ""}, {"przeljmdod1", "0.0000"}, {"jmdod2", ""}, {"przeljmdod2", "0.0000"},
        {"kontofk", ""}, {"typks", tu == QLatin1String("U") ? QString::fromUtf8("Usługa") : QStringLiteral("Towar")},
        {"jmdef", "0"}, {"aktywny", "1"}, {"NazwaRodzaju", V(g, "Gr")}, {"NazwaKatalogu", "\\@Towary"},
    };
    for (const auto& [k, v] : keys) w.Key(k, v);
    w.Close();
}

// Takes the rate and units of the whole document; 1 and 1 mark one already in the home currency.
// WriteSymfoniaDocument passes exactly 1.0 for those, which is why comparing the doubles with ==
// works.
void WriteSymfoniaLine(SymfoniaWriter& w, const QSqlRecord& l, double rate, double units) {
    const double price = VariantRound2(Value(l, "CN"));
    const double il = VariantRound3(Value(l, "il"));
    const QString quantity = SymfoniaQuantity(il);
    // The file carries złoty (its waluta is empty and its kurs 1): a line of a document in another
    // currency goes with its price and net value at the document's rate.
    const bool home = rate == 1.0 && units == 1.0;
    // Only the unit price shown in the file. The net value below does not start from it for
    // foreign documents: a price of 1.11 at the rate 4.30 gives 4.77, and ten of them would make
    // 47.70, while 11.10 converted as a whole gives 47.73.
    const double cn = home ? price : VariantRound2(ToHomeCurrency(price, rate, units));
    w.Open("Pozycja dokumentu");
    w.Key("kod", V(l, "Kod"));
    w.Key("opis_pozycji", V(l, "Nazw"));
    w.Key("jm", V(l, "JM"));
    w.Key("jmwp", V(l, "JM"));
    w.Key("ilosc", quantity);
    w.Key("iloscwp", quantity);
    w.Key("cenawal", "0.000000000000");
    w.Key("cena", SymfoniaAmount(cn));
    // The line's VAT is worked out from its net value, as the accounting program books it: the
    // VAT of one unit times the quantity would be off by as many grosze as the units round.
    const double net = home ? VariantRound2(cn * il) : VariantRound2(ToHomeCurrency(VariantRound2(price * il), rate, units));
    // The net value written and the one the VAT is worked out from are the same rounded number, so
    // the two amounts of a line agree with each other.
    w.Key("wartNetto", SymfoniaAmount(net));
    w.Key("wartVat", SymfoniaAmount(VatFromNet(net, VariantRound2(Value(l, "VAT")))));
    w.Key("opisdod", "");
    w.Key("stvat", Plain(l, "stVAT"));
    w.Key("stawkaVAT", Plain(l, "VAT"));
    w.Key("typ_pozycji", "0");
    w.Close();
}

// Expects the document's own lines, already in their order, and writes them as blocks nested in
// Dokument, after its keys and before Close. A document with no lines still gets its block.
void WriteSymfoniaDocument(SymfoniaWriter& w, const QSqlRecord& d, const QList<QSqlRecord>& lines) {
    const DocumentKindText kind = KindText(Value(d, "Typ").toString());
    w.Open("Dokument");
    w.Key("rodzaj_dok", QString::fromUtf8("sprzedaży"));
    w.Note("Notatka_Dl", "opis", "");
    const std::pair<const char*, QString> keys[] = {
        {"kod", V(d, "NrR")}, {"nazwa", QString::fromUtf8(kind.name)}, {"grupacen", "5"}, {"flag", "-30720"},
        {"data", DateOf(d, "DWy")}, {"datasp", DateOf(d, "DSp")}, {"typ_dk", kind.code}, {"seria", V(d, "Rej")},
        {"kodKH", V(d, "Alias")}, {"khnazwa", V(d, "Nazw")}, {"khadres", V(d, "Ulic")}, {"khdom", ""},
        {"khlokal", ""}, {"khmiasto", V(d, "Mias")}, {"khkodpocz", V(d, "Kodp")}, {"khnip", V(d, "NIP")},
        {"khKrajKod", ""}, {"khKrajNazwa", ""}, {"kodOdKH", ""}, {"odnazwa", ""}, {"odadres", ""},
        {"oddom", ""}, {"odlokal", ""}, {"odmiasto", ""}, {"odkodpocz", ""}, {"rejestr_platnosci", "BANK"},
        {"forma_platnosci", V(d, "Fp") + " " + V(d, "Dni") + " dni"}, {"odebrane", V(d, "OsOd")},
        {"opis", ""}, {"rejestr_vat", V(d, "Rej")}, {"nazwa_rejestru_vat", QString::fromUtf8("Sprzedaż VAT")},
        {"typ_rejestru_vat", "1"}, {"waluta", ""}, {"kurs", "1.000000000000"}, {"NazwaKatalogu", "\\@Dokumenty"},
        {"NazwaRodzaju", "Faktury"},
    };
    for (const auto& [k, v] : keys) w.Key(k, v);
    // A document in another currency: its amounts at its rate, quoted for the currency's units.
    const QString currency = Value(d, "Wal").toString().trimmed().toUpper();
    // An empty currency, the program's domestic one and PLN all count as home, after trimming and
    // ignoring case; for these Kurs and przel are not read at all.
    const bool foreign = !currency.isEmpty() && currency != DomesticCurrency.toUpper() && currency != "PLN";
    const double rate = foreign ? RateOrOne(VariantRound4(Value(d, "Kurs"))) : 1.0;
    const double units = foreign ? RateUnits(VariantToFloat(Value(d, "przel"))) : 1.0;
    for (const QSqlRecord& l : lines) WriteSymfoniaLine(w, l, rate, units);
    w.Close();
}

// The dates from and to are both included. False comes with a reason in error, either the last
// database error or the note of a stop, and out is then left untouched, so the caller never gets
// half a file. A period without documents is a success: the loop does not run, and the result
// holds at most the firm's header.
bool BuildSymfoniaExport(const QString& from, const QString& to, const SymfoniaExportOptions& o,
                         QByteArray* out, QString* error, const std::function<bool(int)>& progress,
                         int* documents) {
    auto fail = [&] {
        if (error) *error = LastExecError;
        return false;
    };
    SymfoniaWriter w;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT TOP 1 * FROM firmy WHERE LOWER(Alias) = ? AND COALESCE(Anul, '') <> 'T'",
                       {SessionFirmPrefix.toLower()})) return fail();
        // If no live firm matches the session's prefix, the file goes out without the INFO block,
        // and this is not reported.
        if (!ds.Eof()) WriteSymfoniaHeader(w, ds.Record());
    }
    // Shared by the line and document queries so that both select the same documents; each has to
    // call the document table f and bind from and to in this order.
    const QString range = " WHERE f.DWy >= ? AND f.DWy <= ? AND COALESCE(f.Anul, '') <> 'T'";
    // The lines of the period's documents, by document, in the order they were entered.
    QHash<QString, QList<QSqlRecord>> lines;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT " + SymfoniaLineColumns() + " FROM " + Tab("spec") + " s JOIN " + Tab("faktury") + " f ON f.ID = s.IDf" +
                               range + " AND COALESCE(s.Anul, '') <> 'T' ORDER BY s.IDf, s.Poz, s.ID",
                       {from, to}))
            return fail();
        for (; !ds.Eof(); ds.Next()) lines[ds.Str("IDf")].append(ds.Record());
        // A failed read also ends the loop, so without this test a file with missing lines would
        // pass for complete. The same check follows the other read loops.
        if (ds.Failed()) return fail();
    }
    QList<QSqlRecord> docs;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT " + SymfoniaDocumentColumns() + " FROM " + Tab("faktury") + " f" + range + " ORDER BY f.DWy, f.NrR, f.ID",
                       {from, to}))
            return fail();
        for (; !ds.Eof(); ds.Next()) docs << ds.Record();
        if (ds.Failed()) return fail();
    }
    // The goods and clients the period names, each read once: one pass over the live cards keeps
    // the rows of the keys met, so no document waits for a query of its own.
    QSet<QString> goodsNeeded, clientsNeeded;
    // A card is identified by code and warehouse together, since one code may stand in several
    // warehouses. The key is built in the same way in three places, here, for the cards read and
    // for each document, and has to stay the same in all of them.
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        for (const QSqlRecord& l : it.value())
            goodsNeeded.insert(Value(l, "Kod").toString() + ";" + Value(l, "Mag").toString());
    for (const QSqlRecord& d : docs) clientsNeeded.insert(Value(d, "IDk").toString());
    QHash<QString, QSqlRecord> goodsRows, clientRows;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT " + SymfoniaGoodsColumns() + " FROM " + Tab("towary") + " WHERE COALESCE(Anul, '') <> 'T' ORDER BY ID"))
            return fail();
        for (; !ds.Eof(); ds.Next()) {
            const QString key = ds.Str("Kod") + ";" + ds.Str("Mag");
            // Of several live cards with the same code and warehouse, the one first by ID is kept.
            if (goodsNeeded.contains(key) && !goodsRows.contains(key)) goodsRows.insert(key, ds.Record());
        }
        if (ds.Failed()) return fail();
    }
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT " + SymfoniaClientColumns() + " FROM " + Tab("klienci") + " WHERE COALESCE(Anul, '') <> 'T' ORDER BY ID"))
            return fail();
        for (; !ds.Eof(); ds.Next()) {
            const QString id = ds.Str("ID");
            if (clientsNeeded.contains(id) && !clientRows.contains(id)) clientRows.insert(id, ds.Record());
        }
        if (ds.Failed()) return fail();
    }
    // The goods and clients met, each with its block id.
    QHash<QString, int> goodsIds, clientIds;
    for (qsizetype n = 0; n < docs.size(); ++n) {
        const QSqlRecord& d = docs[n];
        const QString id = Value(d, "ID").toString();
        // value() gives an empty list for a document without lines and, unlike operator[], adds no
        // entry. It returns a copy, which the const reference keeps alive for this pass of the
        // loop.
        const QList<QSqlRecord>& own = lines.value(id);
        QStringList keys;  // the document's goods in code and warehouse order
        QHash<QString, std::pair<QString, QString>> parts;
        for (const QSqlRecord& l : own) {
            const QString kod = Value(l, "Kod").toString(), mag = Value(l, "Mag").toString();
            const QString key = kod + ";" + mag;
            if (!parts.contains(key)) {
                parts.insert(key, {kod, mag});
                keys << key;
            }
        }
        // Sorts by the pair and not by the joined key, where the separator would take part: "A1;M"
        // comes before "A;M" as text because '1' sorts before ';', while the pairs put code A
        // before A1.
        std::sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) {
            return parts[a] < parts[b];
        });
        for (const QString& key : keys) {
            // Already met in an earlier document, so its block, if it had a card, is in the file
            // by now.
            if (goodsIds.contains(key)) continue;
            // Ids run from 65536 up in the order the goods are met: the first gets 65536, the
            // second 65537. The number is taken before the card is looked up, so goods without a
            // live card use one up without a block, and the document line still names them by
            // code.
            const int gid = 65535 + int(goodsIds.size()) + 1;
            goodsIds.insert(key, gid);
            if (const auto g = goodsRows.constFind(key); g != goodsRows.constEnd())
                WriteSymfoniaGoods(w, *g, gid, o);
        }
        const QString client = Value(d, "IDk").toString();
        if (!clientIds.contains(client)) {
            // Clients are counted apart from goods, so a client and a goods block may carry the
            // same id.
            const int cid = 65535 + int(clientIds.size()) + 1;
            clientIds.insert(client, cid);
            if (const auto c = clientRows.constFind(client); c != clientRows.constEnd())
                WriteSymfoniaClient(w, *c, cid);
        }
        WriteSymfoniaDocument(w, d, own);
        // Asked at the first document and every hundredth after it: with 250 documents the calls
        // report 0, 40 and 80. A stop discards everything written so far.
        if (progress && n % 100 == 0 && !progress(int((n + 1) * 100 / docs.size()))) {
            if (error) *error = "Przerwano eksport; nie zapisano pliku";
            return false;
        }
    }
    // The answer is not looked at, since the file is finished and a stop at this point would save
    // nothing.
    if (progress) progress(100);
    // Counts the documents written, those without lines included.
    if (documents) *documents = int(docs.size());
    *out = w.Bytes();
    return true;
}

}  // namespace trovela
