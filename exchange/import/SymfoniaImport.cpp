/*
 * Turns the blocks of a parsed Symfonia file into rows of the client, goods or sales document
 * tables. The work runs in two passes: first every chosen top-level block becomes a Plan, with the
 * problems of its values gathered in one list, and only an empty list lets the second pass open a
 * transaction. That pass loads the keys of the live rows, decides for each Plan between insert,
 * update and skip, and adds the dictionary entries before the commit. BlockReader is the shared
 * way to a block's values, so problems are worded alike and carry the line they come from.
 */
#include "exchange/import/SymfoniaImport.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "core/ColumnBounds.h"
#include "core/Globals.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "exchange/import/SymfoniaText.h"
#include "sales/editor/SalesTotals.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

// Shortens without reporting anything, so a text passed through here reaches the bounds check
// already cut to n characters.
QString Cut(const QString& s, int n) { return VariantToStr(s).left(n); }

// What a block gives, with the problems of its values.
struct BlockReader {
    // Held by reference: the block must outlive the reader, which is why readers are made on the
    // stack of the function that handles the block.
    const SymfoniaBlock& b;
    // One list for the whole file. Reading goes on after a bad value, so the user gets all the
    // problems of a run at once.
    QStringList* problems;

    QString Text(const char* key) const { return b.Value(key); }
    // A number with "." or "," as the decimal separator; empty is 0.
    double Number(const char* key) const {
        const QString v = b.Value(key).trimmed();
        // Only plain digits pass, with an optional minus and one separator: "12,50" is taken,
        // while "1 200", "+5" and ".5" are reported and count as 0.
        static const QRegularExpression re(R"(^-?\d+([.,]\d+)?$)");
        if (v.isEmpty()) return 0;
        if (!re.match(v).hasMatch()) {
            Problem(key, QStringLiteral("„%1” nie jest liczbą").arg(v));
            return 0;
        }
        return VariantToFloat(v);
    }
    // A date "yyyy-MM-dd" as "yyyyMMdd"; empty when absent.
    QString Date(const char* key) const {
        const QString v = b.Value(key).trimmed();
        if (v.isEmpty()) return {};
        // The calendar is checked as well as the shape, so a thirteenth month is reported. The
        // empty result then looks like a missing date to the caller, but the problem already noted
        // keeps the file from being written.
        const QDate d = QDate::fromString(v, "yyyy-MM-dd");
        if (!d.isValid()) {
            Problem(key, QStringLiteral("„%1” nie jest datą rrrr-mm-dd").arg(v));
            return {};
        }
        return d.toString("yyyyMMdd");
    }
    // Searches from the end, as SymfoniaBlock::Value does, so that with a repeated key the line
    // named is the one whose value was used. A key the block lacks gives the line where the block
    // opens.
    int LineOf(const char* key) const {
        for (qsizetype i = b.entries.size() - 1; i >= 0; --i)
            if (b.entries[i].child < 0 && b.entries[i].key == QLatin1String(key)) return b.entries[i].line;
        return b.line;
    }
    // The key and the text go into one arg call together, so a "%1" inside a value from the file
    // is not taken for a place marker.
    void Problem(const char* key, const QString& what) const {
        *problems << QStringLiteral("Wiersz %1: %2 %3").arg(LineOf(key)).arg(QLatin1String(key), what);
    }
    // The check looks at a whole row and not at a key of the file, so its problem is placed at the
    // block's opening line.
    void Bounds(const QString& table, const Row& row) const {
        if (const QString p = RowValuesProblem(table, row); !p.isEmpty())
            *problems << QStringLiteral("Wiersz %1: %2").arg(b.line).arg(p);
    }
};

// The group of a client or goods block: from the kind read before the catalogue line.
QString GroupOf(const SymfoniaBlock& b) {
    QString kind;
    // The order of the entries matters: the kind in force is the last one above the first
    // catalogue line, and the search ends at that line. A kind written below it has no effect.
    for (const SymfoniaEntry& e : b.entries) {
        if (e.child >= 0) continue;
        if (e.key == QLatin1String("NazwaRodzaju")) kind = e.value;
        if (e.key == QLatin1String("NazwaKatalogu")) return SymfoniaGroup(kind, e.value);
    }
    return {};
}

// One record ready to be written. It carries no ID, because whether the record is new or replaces
// a row is known only once the table's keys have been loaded.
struct Plan {
    int line = 0;
    QString key;  // the Symfonia id, or empty
    QString alt;  // clients: the code; goods: the code; documents: the number
    Row row;      // without ID
    QList<Row> lines;  // documents: their lines without ID, IDf
    QString group, extra;  // dictionary entries (clients: GK, OB; goods: GT, JM)
};

// Without a text of its own it takes LastExecError, so it has to be called before another
// statement can change that. The caller returns next without a commit, which is what makes the
// message's "nothing was saved" hold.
bool Fail(CardImportOutcome& out, const QString& what = {}) {
    out.error = "Wystąpił błąd " + (what.isEmpty() ? LastExecError : what) + "\nNie zapisano żadnej pozycji";
    return false;
}

// The writing pass takes the range from 10 to 100: 100 of 200 records done gives 10 + 100 * 90 /
// 200 = 55. False means the user stopped the import; without a callback it goes on.
bool Step(const CardImportProgress& progress, qsizetype done, qsizetype total) {
    if (!progress) return true;
    return progress(total > 0 ? int(10 + done * 90 / total) : 100);
}

Plan ClientPlan(const SymfoniaBlock& b, QStringList* problems) {
    BlockReader r{b, problems};
    Plan p;
    p.line = b.line;
    p.key = Cut(r.Text("id").trimmed(), 50);
    p.alt = Cut(r.Text("kod"), 50);
    p.group = GroupOf(b);
    p.extra = Cut(r.Text("rejon"), 50);
    const QString person = Cut(r.Text("nazwisko") + " " + r.Text("imie"), 50);
    // The fields negoc and grupacen get no column of their own here, so they are kept as text at
    // the end of the note, with their labels even when empty.
    const QString note = VariantToStr(r.Text("opis")) + "\r\n\r\nnegoc=" + VariantToStr(r.Text("negoc")) +
                         "\r\ngrupacen=" + VariantToStr(r.Text("grupacen"));
    p.row = {{"Alias", p.alt},
             {"Nazw", Cut(r.Text("nazwa"), 150)},
             {"Ulic", Cut(r.Text("ulica") + " " + r.Text("dom") + " " + r.Text("lokal"), 50)},
             {"kodP", Cut(r.Text("kodpocz"), 20)},
             {"Mias", Cut(r.Text("miejscowosc"), 50)},
             {"NIP", Cut(r.Text("nip"), 50)},
             {"Reg", Cut(r.Text("regon"), 50)},
             {"Rodz", "o"},
             {"Gr", Cut(p.group, 50)},
             {"OsU", person},
             {"REGPES", "R"},
             {"Ceg", p.extra},
             {"T1", Cut(r.Text("tel1"), 50)},
             {"T2", Cut(r.Text("fax"), 50)},
             {"Tk", Cut(r.Text("tel2"), 50)},
             {"mail", Cut(r.Text("email"), 50)},
             {"WWW", Cut(r.Text("www"), 50)},
             {"notk", note},
             {"Bank", Cut(r.Text("bnazwa"), 50)},
             {"BankN", Cut(r.Text("bkonto"), 50)},
             {"Rab", r.Number("upust")},
             {"Osoba", person},
             {"DZ", NowStampText()},
             {"Akt", "T"},
             {"Anul", "N"},
             {"Wers", 0}};
    Row check = p.row;
    // The ID is not known yet, so a placeholder fills its column for the check only; p.row stays
    // without it.
    check.prepend({"ID", "x"});
    r.Bounds("klienci", check);
    return p;
}

Plan GoodsPlan(const SymfoniaBlock& b, const SymfoniaFile& f, int index, bool barcode, QStringList* problems) {
    BlockReader r{b, problems};
    Plan p;
    p.line = b.line;
    p.key = Cut(r.Text("id").trimmed(), 50);
    p.alt = Cut(barcode ? r.Text("kodpaskowy") : r.Text("kod"), 50);
    // The code is what the card is looked up by when its id is unknown, so goods without one stop
    // the import. With the barcode option the same demand falls on kodpaskowy.
    if (p.alt.trimmed().isEmpty())
        *problems << QStringLiteral("Wiersz %1: towar bez %2").arg(b.line).arg(barcode ? "kodu paskowego" : "kodu");
    QString name;  // the first non-empty nazwa wins
    // Read by hand because Value would give the last nazwa of the block, not the first one with
    // text.
    for (const SymfoniaEntry& e : b.entries)
        if (e.child < 0 && e.key == QLatin1String("nazwa") && name.isEmpty()) name = e.value;
    QString opis;  // the last opis of the note blocks
    for (const SymfoniaEntry& e : b.entries)
        if (e.child >= 0) {
            // Notes are nested blocks, out of reach of Value on the goods block itself. Has tests
            // presence and not content, so a later note with an empty opis replaces an earlier
            // text.
            const SymfoniaBlock& c = f.blocks[size_t(e.child)];
            if ((c.name == QLatin1String("Notatka_Dl") || c.name == QLatin1String("Nazwa_Dl")) && c.Has("opis"))
                opis = c.Value("opis");
        }
    Q_UNUSED(index);
    const QString rateText = r.Text("stawkaVAT").trimmed();
    static const QRegularExpression whole(R"(^\d+$)");
    // Goods take whole rates only: "23" gives 23, while "5,5" fails the pattern and gives 0, as a
    // text does.
    const int rate = whole.match(rateText).hasMatch() ? rateText.toInt() : 0;  // "zw" and the like: 0
    const GoodsVat vat = DeriveGoodsVat(QString::number(rate), QString::number(rate) + "%");
    // Gross prices are the net ones times this factor, with no rounding here: rate 23 gives 1.23,
    // so a net price of 10 is stored with a gross of 12.3.
    const double factor = (rate + 100) / 100.0;
    const QString typks = r.Text("typks");
    p.group = Cut(GroupOf(b), 50);
    p.extra = Cut(r.Text("jm"), 10);
    const double cz = r.Number("cbazowa");
    const double cn[4] = {r.Number("cenaa"), r.Number("cenab"), r.Number("cenac"), r.Number("cenad")};
    p.row = {{"Mag", "1"},
             {"Kod", p.alt},
             {"Nazw", Cut(name, 255)},
             {"TU", typks == QString::fromUtf8("Usługa") ? "U" : "T"},
             {"Vat", rate},
             {"NVat", QString::number(rate).left(19) + "%"},
             {"JM", p.extra},
             {"NB", "N"},
             {"RoCN", "NNNN"},
             {"Cz", cz},
             {"CzB", factor * cz},
             {"Cd", r.Number("cbazowawal")},
             {"CN1", cn[0]}, {"CN2", cn[1]}, {"CN3", cn[2]}, {"CN4", cn[3]},
             {"CB1", factor * cn[0]}, {"CB2", factor * cn[1]}, {"CB3", factor * cn[2]}, {"CB4", factor * cn[3]},
             {"Pkw", Cut(r.Text("sww"), 100)},
             {"Gr", p.group},
             {"Wal", "PLN"},
             {"iNET", "N"},
             {"smin", -1},
             {"smax", -1},
             {"Opis", Cut(opis, 50)},
             {"Zd", "T"},
             {"AktZd", "N"},
             {"NA", "N"},
             {"DZ", TodayText()},
             {"Akt", "T"},
             {"Anul", "N"},
             {"Wers", 0}};
    // Added only when a class could be derived from the rate; otherwise the row leaves the column
    // out instead of guessing a value.
    if (vat.klass) p.row.append(Row::value_type{"stVAT", *vat.klass});
    Row check = p.row;
    check.prepend({"ID", "x"});
    r.Bounds("towary", check);
    return p;
}

// The VAT label and class of a line's stawkaVAT. A rate is its number with "%"; a text such as
// "zw" or "np" is a rate without VAT, kept as the firm's label of that kind ("ZW", "NP"). The
// class is the one the firm's dictionary gives the label when the session has it; otherwise 2
// basic, 1 preferential, 0 zero, 3 without VAT, and 4 for any other rate, so that each rate's
// sum lands in its own columns of the document.
struct LineVat {
    QString label;
    int klass = 2;
};
LineVat LineVatOf(const QString& rateText) {
    const QString t = rateText.trimmed();
    static const QRegularExpression number(R"(^\d+([.,]\d+)?$)");
    // A text that is no number returns at once with class 3, without asking the session: "zw"
    // gives "ZW" and 3. An empty text goes on, as it is handled with the rates below.
    if (!t.isEmpty() && !number.match(t).hasMatch()) return {t.toUpper().left(19), 3};
    LineVat v;
    // Eighteen characters and the "%" keep to the same 19 as the text labels above.
    v.label = t.isEmpty() ? QString() : t.left(18) + "%";
    if (dane && !t.isEmpty()) {
        v.klass = dane->GetVatRateKind(v.label);
        return v;
    }
    const GoodsVat g = DeriveGoodsVat(t, v.label);
    // A rate left without a derived class gets 4 when it is above zero and 0 otherwise. This is
    // reached without a session or with an empty rate, whose label is then taken from the derived
    // VAT data.
    if (g.klass) v.klass = *g.klass;
    else v.klass = VariantToFloat(t) > 0 ? 4 : 0;
    if (v.label.isEmpty()) v.label = g.label;
    return v;
}

// The kinds of Symfonia's typ_dk that are kept as their own kind; every other is an invoice.
QString DocumentKind(const QString& typDk) {
    if (typDk == QLatin1String("PAR")) return "PAR";
    return "VAT";
}

// Leaves p.key empty, so a document is known by its number alone. The lines are built before the
// document's row because its sums come from them and not from any totals in the file.
Plan DocumentPlan(const SymfoniaFile& f, int index, QStringList* problems) {
    const SymfoniaBlock& b = f.blocks[size_t(index)];
    BlockReader r{b, problems};
    Plan p;
    p.line = b.line;
    p.alt = Cut(r.Text("kod"), 50);
    if (p.alt.trimmed().isEmpty()) *problems << QStringLiteral("Wiersz %1: dokument bez numeru (kod)").arg(b.line);
    const QString issued = r.Date("data");
    // The sale date falls back on the issue date here, and the issue date on the sale date in the
    // row below, so one of the two is enough. Year and month are cut from the sale date and need
    // its yyyyMMdd form.
    QString sold = r.Date("datasp");
    if (sold.isEmpty()) sold = issued;
    if (sold.isEmpty()) *problems << QStringLiteral("Wiersz %1: dokument bez daty").arg(b.line);
    const QString kind = DocumentKind(r.Text("typ_dk"));
    QList<TSalesLine> lines;
    for (int c : f.Children(index, "Pozycja dokumentu")) {
        const SymfoniaBlock& lb = f.blocks[size_t(c)];
        BlockReader lr{lb, problems};
        TSalesLine l;
        l.Kod = Cut(lr.Text("kod"), 50);
        l.Nazw = VariantToStr(lr.Text("opis_pozycji")).left(100);
        l.JM = Cut(lr.Text("jm"), 10);
        l.il = VariantRound3(lr.Number("ilosc"));
        l.CN = lr.Number("cena");
        const QString rateText = lr.Text("stawkaVAT").trimmed();
        static const QRegularExpression whole(R"(^\d+([.,]\d+)?$)");
        // The number is for the arithmetic and the label and class for the records: "zw" counts as
        // 0 here and still keeps its own label and class 3.
        l.Vat = whole.match(rateText).hasMatch() ? VariantToFloat(rateText) : 0;
        const LineVat vat = LineVatOf(rateText);
        l.stVAT = vat.klass;
        // The file's price is net. The gross is worked out from the net rounded to two places and
        // needs l.Vat set above; CN itself keeps the price as read.
        l.CB = GrossFromNet2(VariantRound2(l.CN), l.Vat);
        l.Cena = VariantRound2(l.CN);
        lines << l;
        // Poz counts from 1, because the line has just been added to the list: the first one finds
        // a size of 1. The number and the sale date are repeated from the document.
        Row row = {{"Typ", "VAT"}, {"TU", "T"}, {"PR", "R"}, {"Poz", int(lines.size())},
                   {"NrR", p.alt}, {"Data", sold}, {"Alias", ""}, {"Mag", "1"},
                   {"Kod", l.Kod}, {"Nazw", l.Nazw}, {"JM", l.JM}, {"il", l.il},
                   {"CN", l.CN}, {"CB", l.CB}, {"Cena", l.Cena}, {"Cz", 0}, {"NB", "N"},
                   {"NVat", vat.label},
                   {"VAT", VariantToInt(rateText)}, {"stVAT", l.stVAT}, {"PrRab", 0}, {"PKW", ""},
                   {"Wal", "PLN"}, {"Kurs", 1}, {"przel", 1}, {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}};
        Row check = row;
        check.prepend({"ID", "x"});
        // IDf, the link to the document, is filled only when the rows are written, so the check
        // gets a placeholder for it too.
        check.append(Row::value_type{"IDf", "x"});
        lr.Bounds("spec", check);
        p.lines << row;
    }
    TSalesHeader h;
    h.Typ = kind;
    // The "N" has to agree with the NB stored in the document and its lines: the prices are net.
    // Of the header only the kind and the sums are used; classes 0 and 3 have a net sum without a
    // VAT column beside it.
    ApplyTotalsToHeader(ComputeSalesTotals(lines, "N", kind), {}, h);
    p.row = {{"Typ", kind},
             {"IDk", ""},
             {"RejPAR", ""},
             {"RejWZ", ""},
             {"Alias", Cut(r.Text("kodKH"), 50)},
             {"Alodb", ""},
             {"Nr", 1},
             {"Rej", "FV"},
             {"Rok", sold.left(4)},
             {"Mc", sold.mid(4, 2)},
             {"NrR", p.alt},
             {"DWy", issued.isEmpty() ? sold : issued},
             {"DSp", sold},
             {"Tpl", sold},
             {"Fp", Cut(r.Text("forma_platnosci"), 50)},
             {"Dni", 0},
             {"Dpl", ""},
             {"N0", h.N0}, {"N1", h.N1}, {"N2", h.N2}, {"N3", h.N3}, {"N4", h.N4},
             {"V1", h.V1}, {"V2", h.V2}, {"V4", h.V4},
             {"Wart", h.Wart},
             {"Zap", 0},
             {"NB", "N"},
             {"Rab", 0}, {"PrRab", 0}, {"WWart", 0},
             {"WSK", ""},
             {"Wal", "PLN"},
             {"Kurs", 1}, {"przel", 1},
             {"NIP", Cut(r.Text("khnip"), 50)},
             {"Reg", ""},
             {"Nazw", Cut(r.Text("khnazwa"), 100)},
             {"Kodp", Cut(r.Text("khkodpocz"), 50)},
             {"Mias", Cut(r.Text("khmiasto"), 50)},
             {"Ulic", Cut(r.Text("khadres") + r.Text("khdom"), 50)},
             {"Defn", ""}, {"OW", ""}, {"UZ", ""},
             {"Defni", 0},
             {"Akt", "T"},
             {"Anul", "N"},
             {"Wers", 0}};
    Row check = p.row;
    check.prepend({"ID", "x"});
    r.Bounds("faktury", check);
    return p;
}

// The existing rows of a table: ID by key and ID by the other key.
bool LoadKeys(const QString& table, const QString& alt, QHash<QString, QString>* byId,
              QHash<QString, QString>* byAlt, const QString& where = {}) {
    TDataSet ds;
    // A row whose Anul is null counts as live. The order by ID makes the choice between rows of
    // the same code or number repeatable: the first one, with the lowest ID, is kept.
    if (!OpenQuery(ds, "SELECT ID, " + alt + " FROM " + Tab(table) +
                           " WHERE COALESCE(Anul, '') <> 'T'" + where + " ORDER BY ID"))
        return false;
    for (; !ds.Eof(); ds.Next()) {
        byId->insert(ds.Str("ID"), ds.Str("ID"));
        const QString a = ds.Str(alt);
        if (!byAlt->contains(a)) byAlt->insert(a, ds.Str("ID"));
    }
    // The loop ends both at the last row and on a read error; only this tells them apart, and a
    // half-read table would make existing records look new.
    return !ds.Failed();
}

bool Ensure(const QString& kind, const QSet<QString>& values) {
    // Blank values are passed over, and without Fkontrol nothing is added and the result is still
    // true. The set offers each group or unit once, however many records share it.
    for (const QString& v : values)
        if (!v.trimmed().isEmpty() && Fkontrol && !Fkontrol->EnsureDictionaryEntry(kind, v)) return false;
    return true;
}

}  // namespace

CardImportOutcome ImportSymfonia(const SymfoniaFile& file, const SymfoniaImportChoice& choice,
                                 const CardImportProgress& progress, QStringList* skipped) {
    CardImportOutcome out;
    out.problems = file.errors;
    // Only top-level blocks of this name are taken; the others in the file are passed over without
    // a problem.
    const QString blockName = choice.mode == "T" ? "Towar" : choice.mode == "D" ? "Dokument" : "Kontrahent";
    QList<Plan> plans;
    QSet<QString> seen;
    for (int t : file.top) {
        const SymfoniaBlock& b = file.blocks[size_t(t)];
        if (b.name != blockName) continue;
        Plan p = choice.mode == "T"   ? GoodsPlan(b, file, t, choice.barcodeKey, &out.problems)
                 : choice.mode == "D" ? DocumentPlan(file, t, &out.problems)
                                      : ClientPlan(b, &out.problems);
        // The same record twice in one file: the later block would overwrite the earlier.
        const QString k = !p.key.isEmpty() ? "id:" + p.key : "alt:" + p.alt;
        // The prefixes keep an id "5" apart from a code "5". Documents have no key in their Plan,
        // so for them the number is compared.
        if (choice.mode != "D" && seen.contains(k))
            out.problems << QStringLiteral("Wiersz %1: %2 występuje w pliku po raz drugi").arg(p.line).arg(
                                p.key.isEmpty() ? p.alt : "id " + p.key);
        if (choice.mode == "D" && seen.contains(k))
            out.problems << QStringLiteral("Wiersz %1: dokument %2 występuje w pliku po raz drugi").arg(p.line).arg(p.alt);
        seen << k;
        plans << p;
    }
    // The gate between the two passes: above it no table has been touched, below it every record
    // has passed its checks.
    if (!out.problems.isEmpty()) return out;
    if (!Step(progress, 0, 1)) {
        out.cancelled = true;
        out.error = "Przerwano import; nie zapisano żadnej pozycji";
        return out;
    }

    Transaction tx;
    if (!tx.Started()) {
        Fail(out);
        return out;
    }
    const QString table = choice.mode == "T" ? "towary" : choice.mode == "D" ? "faktury" : "klienci";
    QHash<QString, QString> byId, byAlt;
    const QString altColumn = choice.mode == "T" ? "Kod" : choice.mode == "D" ? "NrR" : "Alias";
    // Goods are matched in warehouse 1 only, the one GoodsPlan writes them to, so a card of the
    // same code elsewhere is left alone.
    if (!LoadKeys(table, altColumn, &byId, &byAlt, choice.mode == "T" ? " AND Mag = '1'" : QString())) {
        Fail(out);
        return out;
    }
    // Counts go into a separate outcome that is returned only after the commit. A failure or a
    // stop returns another one, so it cannot show records as written that were not kept.
    CardImportOutcome written;
    QSet<QString> groups, extras;
    for (qsizetype i = 0; i < plans.size(); ++i) {
        // Asked once per hundred records, to keep the callback cheap. A stop here leaves the
        // function without a commit.
        if (i % 100 == 0 && !Step(progress, i, plans.size())) {
            CardImportOutcome c;
            c.cancelled = true;
            c.error = "Przerwano import; nie zapisano żadnej pozycji";
            return c;
        }
        const Plan& p = plans[i];
        QString id;
        if (choice.mode == "D") {
            // A document of the same number: replaced when an earlier import wrote it, otherwise
            // the system's own document stays and the file's is left out.
            id = byAlt.value(p.alt);
            // The prefix is the only mark of an imported document and has to match the one given
            // to NewRecordId below. If only one of them changed, a second run would take its own
            // documents for the program's and skip them.
            if (!id.isEmpty() && !id.startsWith("isy")) {
                if (skipped) *skipped << QStringLiteral("Wiersz %1: dokument %2 jest już w programie; pominięto").arg(p.line).arg(p.alt);
                continue;
            }
        } else {
            // A client with an id is looked up by that id alone, so one with a new id becomes a
            // new card even if its code exists. The code decides only when the id is missing.
            id = !p.key.isEmpty() ? byId.value(p.key) : QString();
            if (id.isEmpty() && p.key.isEmpty()) id = byAlt.value(p.alt);
            // Goods: a card of the same code keeps its key (the code is unique in a warehouse).
            if (id.isEmpty() && choice.mode == "T") id = byAlt.value(p.alt);
        }
        bool ok;
        if (id.isEmpty()) {
            // The Symfonia id itself becomes the row's ID, which is how the next run finds the
            // card again through byId.
            id = choice.mode == "D" || p.key.isEmpty() ? NewRecordId("isy") : p.key;
            Row row = p.row;
            row.prepend({"ID", id});
            if (choice.mode == "K") row.append(Row::value_type{"IDz", id});
            // Set on insert only and absent from the Plan, so an update does not send a new value
            // for it.
            if (choice.mode == "T") row.append(Row::value_type{"DW", TodayText()});
            ok = InsertRow(table, row) == 1;
            // Keeps the maps in step with the table, so a later block of the same file finds the
            // row just added.
            byId.insert(id, id);
            byAlt.insert(p.alt, id);
            ++written.inserted;
        } else {
            ok = UpdateRowById(table, p.row, id) == 1;
            // The document keeps its ID and its lines are replaced as a whole, so lines the file
            // no longer has do not stay behind. They must go before the new ones are added below.
            if (ok && choice.mode == "D") ok = ExecSql("DELETE FROM " + Tab("spec") + " WHERE IDf = ?", {id}) == 1;
            ++written.updated;
        }
        for (const Row& line : p.lines) {
            // Leaves before another statement runs, so LastExecError still belongs to the one that
            // failed. Clients and goods have no lines and pass straight through.
            if (!ok) break;
            Row row = line;
            row.prepend({"ID", NewRecordId("isy")});
            row.append(Row::value_type{"IDf", id});
            ok = InsertRow("spec", row) == 1;
        }
        if (!ok) {
            Fail(out, QStringLiteral("(wiersz %1) ").arg(p.line) + LastExecError);
            return out;
        }
        if (choice.mode == "K") {
            // Cut to the length used for the row's Gr, so the dictionary entry and the card hold
            // the same text.
            groups << Cut(p.group, 50);
            extras << p.extra;
        } else if (choice.mode == "T") {
            groups << p.group;
            extras << p.extra;
        }
    }
    // Done before the commit, so that a dictionary failure gives up the records as well. Documents
    // add no entries.
    if ((choice.mode == "K" && (!Ensure("GK", groups) || !Ensure("OB", extras))) ||
        (choice.mode == "T" && (!Ensure("GT", groups) || !Ensure("JM", extras)))) {
        Fail(out);
        return out;
    }
    if (!tx.Commit()) {
        Fail(out);
        return out;
    }
    written.ok = true;
    return written;
}

}  // namespace trovela
