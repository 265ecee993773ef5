/*
 * Turns a month's sales and purchases into ledger entries and finds the documents that still have
 * none. A pass takes the month's lock, then handles the sales and after them the purchases: the
 * entries already linked to the documents are loaded, the documents are read whole, and WriteEntry
 * leaves, rewrites, revives or adds the entry of each one not skipped. That choice rests on a
 * fingerprint of the document's values kept in IDp, so a repeated pass writes nothing for an
 * unchanged document with a live entry. New rows gather in TEntryInserts, and its closing Flush is
 * part of the pass's success.
 */
#include "registers/ledger/LedgerRecording.h"

#include <QCryptographicHash>
#include <QDate>
#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <utility>

#include "core/Db.h"
#include "core/MonthSql.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/Values.h"

namespace trovela {

namespace {

// Bound one by one to the three marks of "Typ NOT IN (?, ?, ?)" in SalesCondition and
// RecordPurchases; another kind here needs another mark in both.
const QVariantList kNoLedgerKinds{QString("PRO"), QString("VWE"), QString("VZA")};

// The sales documents of the month that the ledger takes: not cancelled, no pro-forma, internal
// or advance invoice, a receipt or a document not issued for a receipt.
// Its values are appended to params.
QString SalesCondition(const QString& alias, const QString& month, QVariantList& params) {
    // The values are bound by position, so the month's come first and the kinds second, as in the
    // text returned. The alias is put straight before the column names and so brings its own point
    // ("f.") or is empty.
    const QString inMonth = StoredMonthSql(alias + "DWy", month, params);
    params << kNoLedgerKinds;
    return inMonth + " AND " + alias + "Anul <> 'T' AND " + alias + "Typ NOT IN (?, ?, ?) AND (" +
           alias + "Typ = 'PAR' OR COALESCE(" + alias + "RejPAR, '') = '')";
}
// Binds no values, so it can follow any condition without moving its parameters. A cancelled entry
// does not count: a document whose entry was cancelled is unrecorded again.
QString NoLiveEntry(const QString& alias) {
    return " AND NOT EXISTS (SELECT 1 FROM " + Tab("ewid") + " e WHERE e.Ro = 'KPIR' AND " +
           "e.Anul <> 'T' AND e.IDzzs = " + alias + "ID)";
}

// A field of the current row by its place in the select list, as text ("" for null) or number.
QString StrAt(const TDataSet& ds, int i) {
    const QVariant v = ds.Field(i);
    return v.isNull() ? QString() : v.toString();
}
double FloatAt(const TDataSet& ds, int i) { return VariantToFloat(ds.Field(i)); }

// Rounds each value before adding, so that the sum agrees with the amounts as shown: 1.004 and
// 1.004 give 2.00, where rounding the bare sum would give 2.01.
double Sum2(std::initializer_list<double> values) {
    double s = 0;
    for (double v : values) s += RoundTo(2, v);
    return RoundTo(2, s);
}

QString AddressOf(const QString& ulic, const QString& kodp, const QString& mias) {
    return ulic + "\n" + kodp + " " + mias;
}

// What an entry holds after it was found in the pass: its key, whether it is live, and the
// fingerprint it was recorded with.
struct TFoundEntry {
    // An empty liveIde or cancelledIde means that no such entry was found; an empty
    // liveFingerprint means that the live entry was stored without one.
    QString liveIde, liveFingerprint, cancelledIde;
};

// Chosen by the document's date and not the entry's, so the entry of a document whose date was
// moved into this month is found too and is rewritten instead of added twice. The map is keyed by
// document ID.
bool LoadFoundEntries(const QString& table, const QString& month, QHash<QString, TFoundEntry>& out) {
    TDataSet ds;
    QVariantList params{kLedgerKind};
    const QString inMonth = StoredMonthSql("DWy", month, params);
    if (!OpenQuery(ds, "SELECT IDe, IDzzs, Anul, IDp FROM " + Tab("ewid") +
                           " WHERE Ro = ? AND IDzzs IN (SELECT ID FROM " + Tab(table) + " WHERE " + inMonth +
                           ") ORDER BY IDe",
                   params))
        return false;
    for (; !ds.Eof(); ds.Next()) {
        TFoundEntry& f = out[StrAt(ds, 1)];
        if (StrAt(ds, 2) != "T") {
            // With several entries for one document the first in key order is kept, separately for
            // live and cancelled ones, so repeated passes settle on the same row.
            if (f.liveIde.isEmpty()) {
                f.liveIde = StrAt(ds, 0);
                f.liveFingerprint = StrAt(ds, 3);
            }
        } else if (f.cancelledIde.isEmpty()) {
            f.cancelledIde = StrAt(ds, 0);
        }
    }
    return true;
}

// The seven amounts as stored, Str1..Str7.
using TAmountTexts = std::array<QString, 7>;
// Made once per entry and used for both the fingerprint and the stored columns, so the two cannot
// differ. Amounts that round to the same two decimals, such as 10.004 and 10.00, count as
// unchanged.
TAmountTexts AmountTexts(const TLedgerEntry& e) {
    TAmountTexts t;
    for (size_t i = 0; i < t.size(); ++i) t[i] = LedgerAmountText(e.amounts[i]);
    return t;
}

// Appends the text's UTF-8 as QString::toUtf8 makes it at out, which has room for three bytes
// a UTF-16 unit; returns the end. A text with a surrogate is left to toUtf8 (a lone one is
// replaced there).
char* AppendUtf8(char* out, const QString& text) {
    const char16_t* u = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    char* const start = out;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (!QChar::isSurrogate(c)) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            // Starts again from the beginning of the text, overwriting what was already put there.
            // The room still suffices: a surrogate pair takes four bytes where its two units were
            // given six.
            const QByteArray utf8 = text.toUtf8();
            return std::copy(utf8.cbegin(), utf8.cend(), start);
        }
    }
    return out;
}

// SHA-1 of the fields' UTF-8 joined by U+001F, made in one buffer.
QString Fingerprint(const TLedgerEntry& e, const TAmountTexts& amounts) {
    // The order of the parts, the separator, the amount texts and the "L1." mark all enter the
    // stored value; a change to one of them makes every entry with a fingerprint look changed at
    // its next pass. The number ik is left out, so a different place within the month is no
    // change. The texts go in whole, before EntryRow cuts them, so a change beyond the cut still
    // causes a rewrite.
    const QString iz = QString::number(e.iz);
    const std::array<const QString*, 15> parts{&e.date,   &iz,         &e.fakt,     &e.alias,    &e.name,
                                               &e.address, &e.co,      &e.remarks,  &amounts[0], &amounts[1],
                                               &amounts[2], &amounts[3], &amounts[4], &amounts[5], &amounts[6]};
    // Three bytes a unit is the most AppendUtf8 writes, and one more holds the separator. The
    // buffer is sized once and not checked again while it is filled.
    qsizetype room = 0;
    for (const QString* part : parts) room += 3 * part->size() + 1;
    QVarLengthArray<char, 2048> text(room);
    char* at = text.data();
    for (const QString* part : parts) {
        // Compares the pointers and not the texts, so empty fields get their separator as well.
        // Without it "12" followed by "3" would hash like "1" followed by "23".
        if (part != parts.front()) *at++ = '\x1f';
        at = AppendUtf8(at, *part);
    }
    const QByteArray sha = QCryptographicHash::hash(QByteArrayView(text.data(), at - text.data()),
                                                    QCryptographicHash::Sha1);
    return "L1." + QString::fromLatin1(sha.toHex());
}

// The columns shared by a rewritten, a revived and a new entry; WriteEntry appends Anul and the
// key columns where the case needs them.
Row EntryRow(const TLedgerEntry& e, const TAmountTexts& amounts, const QString& fingerprint) {
    static const QString amountColumns[] = {"Str1", "Str2", "Str3", "Str4", "Str5", "Str6", "Str7"};
    Row r{{"Ro", kLedgerKind},
          {"Data", e.date},
          {"ik", e.ik},
          {"iz", e.iz},
          {"Fakt", VariantToStr(e.fakt).left(50)},
          {"Alias", VariantToStr(e.alias).left(50)},
          {"Opis", LedgerContractorText(VariantToStr(e.name), VariantToStr(e.address))},
          {"Co", VariantToStr(e.co).left(240)},
          {"Okaz", VariantToStr(e.remarks).left(240)},
          {"IDp", fingerprint},
          {"Akt", QString("T")}};
    // Room for the seven amounts and the five columns that WriteEntry appends to a new entry.
    r.reserve(r.size() + 7 + 5);
    for (size_t i = 0; i < amounts.size(); ++i) r.append({amountColumns[i], amounts[i]});
    return r;
}

// The new entries of a pass, written a block of rows per statement where the engine takes a
// list of rows (one statement per row on Firebird).
class TEntryInserts {
  public:
    // The row as EntryRow makes it: its texts cut to their columns, so that it needs no check
    // of its own.
    bool Add(const Row& row) {
        rows_ << row;
        // The fortieth row sends the block; fewer rows stay in memory until the caller's own
        // Flush. For 95 new entries Add sends two blocks of 40 and the closing Flush the last 15.
        return rows_.size() < kBlock || Flush();
    }
    bool Flush() {
        if (rows_.isEmpty()) return true;
        // The list is emptied before anything is written, so a block that fails is not sent again
        // by a later Flush.
        const QList<Row> rows = std::exchange(rows_, {});
        if (DialectOfTag(0) == SqlDialect::Firebird || rows.size() == 1) {
            for (const Row& r : rows)
                if (!InsertRow("ewid", r)) return false;
            return true;
        }
        QStringList columns, marks, blocks;
        // The first row names the columns for the whole statement, so every row must hold the same
        // columns in the same order, or values would land in the wrong ones.
        for (const auto& [c, v] : rows.first()) {
            columns << c;
            marks << "?";
        }
        const QString one = "(" + marks.join(", ") + ")";
        QVariantList params;
        params.reserve(rows.size() * columns.size());
        for (const Row& r : rows) {
            blocks << one;
            for (const auto& [c, v] : r) params << v;
        }
        return ExecSql("INSERT INTO " + Tab("ewid") + " (" + columns.join(", ") + ") VALUES " + blocks.join(", "),
                       params) != 0;
    }

  private:
    // Rows per statement: within every engine's limit of bound values (999 on older SQLite).
    static constexpr int kBlock = 40;
    // A new entry has 23 columns, so a full block binds 40 * 23 = 920 values. With 24 columns it
    // would be 960; a 25th makes 1000 and needs a smaller kBlock.
    QList<Row> rows_;
};

// Writes one document's entry as the pass decides; counts what it did.
bool WriteEntry(TLedgerEntry e, const TFoundEntry* found, int* counter, TLedgerRecording& r,
                TEntryInserts& inserts) {
    const TAmountTexts amounts = AmountTexts(e);
    const QString fp = Fingerprint(e, amounts);
    if (found && !found->liveIde.isEmpty()) {
        // The document is compared with the fingerprint of its last recording, not with the fields
        // the entry holds now. ChangeLedgerEntry leaves IDp alone, so an entry edited by hand
        // keeps its edits until the document itself changes. An entry without a fingerprint is
        // left as it is.
        if (found->liveFingerprint.isEmpty() || found->liveFingerprint == fp) {
            ++r.unchanged;
            return true;
        }
    }
    // Reached by entries about to be written; an unchanged one has returned above, keeps its
    // stored ik and takes no number. Without a counter ik stays 0.
    if (counter) e.ik = (*counter)++;
    Row row = EntryRow(e, amounts, fp);
    if (found && !found->liveIde.isEmpty()) {
        ++r.rerecorded;
        return UpdateRows("ewid", row, "IDe = ?", {found->liveIde}) != 0;
    }
    // A cancelled row still present is used again under its old key, with Anul put back to "N",
    // instead of a second row for the same document. Its fingerprint is not compared, as the row
    // has to be written anyway.
    if (found && !found->cancelledIde.isEmpty()) {
        ++r.revived;
        row.append({"Anul", QString("N")});
        return UpdateRows("ewid", row, "IDe = ?", {found->cancelledIde}) != 0;
    }
    ++r.added;
    // IDzzs is the link by which LoadFoundEntries and NoLiveEntry find the entry again; without it
    // the next pass would add the document once more.
    row << std::pair<QString, QVariant>{"IDe", NewRecordId("K")}
        << std::pair<QString, QVariant>{"IDzzs", e.sourceId}
        << std::pair<QString, QVariant>{"Anul", QString("N")}
        << std::pair<QString, QVariant>{"Wers", 0}
        << std::pair<QString, QVariant>{"UZ", CurrentUserAlias};
    return inserts.Add(row);
}

bool RecordSales(const QString& month, TLedgerRecording& r) {
    QHash<QString, TFoundEntry> found;
    if (!LoadFoundEntries("faktury", month, found)) return false;
    TDataSet ds;
    QVariantList params;
    const QString ofMonth = SalesCondition("", month, params);
    // The order decides the numbers: the counter gives ik in the order in which the sales are
    // read. The loop below takes the fields by place, so a column added in the middle shifts those
    // after it.
    if (!OpenQuery(ds, "SELECT ID, Typ, DWy, Rej, Nr, NrR, Alias, Nazw, Ulic, Kodp, Mias, N0, N1, "
                       "N2, N3, N4, Kurs, Przedp, KoszVM, Notk, przel FROM " + Tab("faktury") +
                           " WHERE " + ofMonth + " ORDER BY DWy, Rej, Nr, ID",
                   params))
        return false;
    // All sales are collected and the query closed before the first entry is written.
    QList<TLedgerSale> sales;
    for (; !ds.Eof(); ds.Next()) {
        // The fields in the order of the select list.
        TLedgerSale s;
        s.id = StrAt(ds, 0);
        s.typ = StrAt(ds, 1);
        s.dwy = StrAt(ds, 2);
        s.rej = StrAt(ds, 3);
        s.nr = int(VariantToInt(ds.Field(4)));
        s.nrr = StrAt(ds, 5);
        s.alias = StrAt(ds, 6);
        s.nazw = StrAt(ds, 7);
        s.ulic = StrAt(ds, 8);
        s.kodp = StrAt(ds, 9);
        s.mias = StrAt(ds, 10);
        for (int i = 0; i < 5; ++i) s.net[size_t(i)] = FloatAt(ds, 11 + i);
        s.kurs = FloatAt(ds, 16);
        s.przedp = FloatAt(ds, 17);
        s.koszVM = FloatAt(ds, 18);
        s.notk = StrAt(ds, 19);
        s.przel = FloatAt(ds, 20);
        sales << std::move(s);
    }
    ds.Close();
    // Starts at 1 and runs on through the whole month without a restart at each date.
    int counter = 1;
    TEntryInserts inserts;
    for (const TLedgerSale& s : sales) {
        const auto it = found.constFind(s.id);
        if (!WriteEntry(LedgerEntryOfSale(s), it == found.constEnd() ? nullptr : &*it, &counter, r, inserts))
            return false;
    }
    // Writes the last incomplete block; a return without it would lose up to 39 entries already
    // counted as added.
    return inserts.Flush();
}

bool RecordPurchases(const QString& month, TLedgerRecording& r) {
    QVariantList monthParams;
    const QString inMonth = StoredMonthSql("DWy", month, monthParams);
    QHash<QString, TFoundEntry> found;
    if (!LoadFoundEntries("zakupy", month, found)) return false;
    // The cost lines of the month's purchases, each product rounded as the purchase shows it: the
    // lines joined to the purchases, read down the purchases' date index and the lines' index of
    // their document (Firebird reads the lines of an IN (SELECT ...) whole, testing each).
    QHash<QString, double> costLines;
    TDataSet ds;
    QVariantList joinedParams;
    const QString joinedMonth = StoredMonthSql("z.DWy", month, joinedParams);
    if (!OpenQuery(ds, "SELECT s.IDf, s.il, s.cn FROM " + Tab("zakupy") + " z JOIN " + Tab("spec") +
                           " s ON s.IDf = z.ID WHERE " + joinedMonth +
                           " AND s.Anul <> 'T' AND s.TU IN ('I', 'K')",
                   joinedParams))
        return false;
    // Each line is rounded before it is added: 3.333 at 1.10 is 3.6663, so 3.67, and two such
    // lines make 7.34, not the 7.33 of a sum rounded at the end.
    for (; !ds.Eof(); ds.Next())
        costLines[StrAt(ds, 0)] += RoundTo(2, RoundTo(3, FloatAt(ds, 1)) * RoundTo(2, FloatAt(ds, 2)));
    ds.Close();
    // Bound as the month's values followed by the three kinds, the order of their marks in the
    // text.
    if (!OpenQuery(ds, "SELECT ID, Typ, DWy, Rej, Nr, Fak, Alias, Nazw, Ulic, Kodp, Mias, N0, N1, "
                       "N2, N3, kosz, Notk, Kurs, przel FROM " + Tab("zakupy") +
                           " WHERE " + inMonth + " AND Anul <> 'T' AND Typ NOT IN (?, ?, ?) "
                           "ORDER BY DWy, Rej, Nr, ID",
                   monthParams + kNoLedgerKinds))
        return false;
    QList<TLedgerPurchase> purchases;
    for (; !ds.Eof(); ds.Next()) {
        // The fields in the order of the select list.
        TLedgerPurchase p;
        p.id = StrAt(ds, 0);
        p.typ = StrAt(ds, 1);
        p.dwy = StrAt(ds, 2);
        p.rej = StrAt(ds, 3);
        p.nr = int(VariantToInt(ds.Field(4)));
        p.fak = StrAt(ds, 5);
        p.alias = StrAt(ds, 6);
        p.nazw = StrAt(ds, 7);
        p.ulic = StrAt(ds, 8);
        p.kodp = StrAt(ds, 9);
        p.mias = StrAt(ds, 10);
        for (int i = 0; i < 4; ++i) p.net[size_t(i)] = FloatAt(ds, 11 + i);
        p.kosz = StrAt(ds, 15);
        p.notk = StrAt(ds, 16);
        p.kurs = FloatAt(ds, 17);
        p.przel = FloatAt(ds, 18);
        // A purchase without such lines is not in the map and gets 0.
        p.costLines = RoundTo(2, costLines.value(p.id));
        purchases << std::move(p);
    }
    ds.Close();
    TEntryInserts inserts;
    for (const TLedgerPurchase& p : purchases) {
        // Tested before the lookup, so a skipped purchase is counted as such and an entry it may
        // already have is not touched.
        if (LedgerPurchaseSkipped(p)) {
            ++r.skipped;
            continue;
        }
        const auto it = found.constFind(p.id);
        // Purchases pass no counter: their written entries have ik 0 and so stand before the
        // numbered sales of the same date.
        if (!WriteEntry(LedgerEntryOfPurchase(p), it == found.constEnd() ? nullptr : &*it, nullptr, r, inserts))
            return false;
    }
    return inserts.Flush();
}

}  // namespace

double LedgerSaleRevenue(const TLedgerSale& s) {
    const auto& n = s.net;
    const double net = Sum2({n[0], n[1], n[2], n[3], n[4]});
    // The five net amounts are summed first and converted once. The amounts added for VKO and
    // subtracted for RMA below are not multiplied by the rate: a net of 150.00 at 4.25 per unit is
    // 637.50, and an RMA with koszVM 500.00 leaves 137.50. Nothing stops the result from being
    // negative.
    double revenue = RoundTo(2, net * RatePerUnit(RoundTo(4, s.kurs), s.przel));
    if (s.typ == "VKO") revenue = RoundTo(2, revenue + RoundTo(2, s.przedp));
    if (s.typ == "RMA") revenue = RoundTo(2, revenue - RoundTo(2, s.koszVM));
    return revenue;
}

bool LedgerPurchaseSkipped(const TLedgerPurchase& p) { return GetTagValue(p.notk, "KPN") == "T"; }

// Spreads the converted net over columns 10, 11 and 13, whose sum stays equal to it. A description
// in kosz or the tag KP11 sends it whole to one column; otherwise the cost lines move their part
// from column 10 to 11.
TLedgerPurchaseColumns LedgerPurchaseColumns(const TLedgerPurchase& p) {
    TLedgerPurchaseColumns c;
    const auto& n = p.net;
    const double k = RatePerUnit(RoundTo(4, p.kurs), p.przel);
    double net = RoundTo(2, Sum2({n[0], n[1], n[2], n[3]}) * k);
    const bool sideCost = GetTagValue(p.notk, "KP11") == "T";
    if (!p.kosz.isEmpty() || sideCost) {
        c.co = p.kosz;
        (sideCost ? c.col11 : c.col13) = net;
        // Nothing is left for column 10, and the cost lines below find no net to move, so the
        // amount is not entered twice.
        net = 0;
    }
    const double lines = RoundTo(2, RoundTo(2, p.costLines) * k);
    if (lines > 0 && net > 0) {
        // Never more than the net is moved. Of a net of 100.00, lines of 30.00 leave 70.00 in
        // column 10 and put 30.00 in column 11; lines of 130.00 leave 0 and 100.00. A net of zero
        // or less stays whole in column 10.
        const double moved = std::min(lines, net);
        net = RoundTo(2, net - moved);
        c.col11 = RoundTo(2, c.col11 + moved);
    }
    c.col10 = net;
    return c;
}

// Leaves ide and ik unset: WriteEntry gives the number, and the key when the entry is new.
TLedgerEntry LedgerEntryOfSale(const TLedgerSale& s) {
    TLedgerEntry e;
    e.sourceId = s.id;
    e.date = s.dwy.left(8);
    e.iz = LedgerRevenue;
    e.fakt = s.nrr;
    e.alias = s.alias;
    e.name = s.nazw;
    e.address = AddressOf(s.ulic, s.kodp, s.mias);
    e.co = "Sprzedaż";
    // The place in amounts is not the column number: 0 is column 7.
    e.amounts[0] = LedgerSaleRevenue(s);
    e.remarks = s.notk;
    return e;
}

TLedgerEntry LedgerEntryOfPurchase(const TLedgerPurchase& p) {
    TLedgerEntry e;
    e.sourceId = p.id;
    e.date = p.dwy.left(8);
    e.iz = LedgerPurchase;
    e.fakt = p.fak;
    e.alias = p.alias;
    e.name = p.nazw;
    e.address = AddressOf(p.ulic, p.kodp, p.mias);
    const TLedgerPurchaseColumns c = LedgerPurchaseColumns(p);
    e.co = c.co;
    // Places 2, 3 and 5 are columns 10, 11 and 13; columns 9 and 14 have no place, being sums
    // computed from the others.
    e.amounts[2] = c.col10;
    e.amounts[3] = c.col11;
    e.amounts[5] = c.col13;
    return e;
}

// Goes through the same two steps as WriteEntry, so an entry with the same values gets the
// fingerprint that a pass would store.
QString LedgerRecordedFingerprint(const TLedgerEntry& e) { return Fingerprint(e, AmountTexts(e)); }

std::optional<int> CountUnrecordedDocuments(const QString& month) {
    QVariantList salesParams, purchaseParams;
    // The same condition as in RecordSales, here with an alias, because NoLiveEntry has to name
    // the document's ID inside its own sub-select.
    const QString sales = SalesCondition("f.", month, salesParams);
    const QString purchases = StoredMonthSql("z.DWy", month, purchaseParams);
    const QVariant s = QueryValue("SELECT COUNT(f.ID) AS ils FROM " + Tab("faktury") + " f WHERE " + sales +
                                      NoLiveEntry("f."),
                                  salesParams);
    const QVariant z = QueryValue("SELECT COUNT(z.ID) AS ilz FROM " + Tab("zakupy") + " z WHERE " + purchases +
                                      " AND z.Anul <> 'T'" + NoLiveEntry("z."),
                                  purchaseParams);
    // A count without matches is a valid 0, so a failed query is told apart and gives nothing
    // instead of a total that is too low.
    if (!s.isValid() || !z.isValid()) return std::nullopt;
    return int(s.toLongLong() + z.toLongLong());
}

// Sales come first, then purchases, each by date and number. The conditions are those of
// CountUnrecordedDocuments and have to change together with them, or the count and the list would
// disagree. When the second query fails, the sales already read are dropped too.
std::optional<QList<TUnrecordedDocument>> ListUnrecordedDocuments(const QString& month) {
    QList<TUnrecordedDocument> out;
    TDataSet ds;
    QVariantList salesParams, purchaseParams;
    const QString sales = SalesCondition("f.", month, salesParams);
    const QString purchases = StoredMonthSql("z.DWy", month, purchaseParams);
    if (!OpenQuery(ds, "SELECT f.ID, f.NrR, f.DWy, f.Alias, f.Wart, f.Notk FROM " + Tab("faktury") +
                           " f WHERE " + sales + NoLiveEntry("f.") + " ORDER BY f.DWy, f.Nr, f.ID",
                   salesParams))
        return std::nullopt;
    for (; !ds.Eof(); ds.Next())
        out << TUnrecordedDocument{"Sprzed.", ds.Str("NrR"), ds.Str("DWy"), ds.Str("Alias"),
                                   ds.Str("Notk"), ds.Str("ID"), ds.Float("Wart")};
    if (!OpenQuery(ds, "SELECT z.ID, z.Fak, z.DWy, z.Alias, z.Wart, z.Notk FROM " + Tab("zakupy") +
                           " z WHERE " + purchases + " AND z.Anul <> 'T'" + NoLiveEntry("z.") +
                           " ORDER BY z.DWy, z.Nr, z.ID",
                   purchaseParams))
        return std::nullopt;
    for (; !ds.Eof(); ds.Next())
        out << TUnrecordedDocument{"Zakup", ds.Str("Fak"), ds.Str("DWy"), ds.Str("Alias"),
                                   ds.Str("Notk"), ds.Str("ID"), ds.Float("Wart")};
    return out;
}

TLedgerRecording RecordLedgerMonth(const QString& month) {
    TLedgerRecording result;
    // The first of the month serves as the check of the text and as the date of the lock: "202402"
    // gives 1 February 2024, while "202413" is no date and ends here with the error.
    const QDate first = QDate::fromString(month.left(6) + "01", "yyyyMMdd");
    if (!first.isValid()) {
        result.error = "Niepoprawny miesiąc " + month;
        return result;
    }
    // The month's own lock: a counter row of the shared numbering that only this pass takes.
    const QList<NumberRequest> lock{{"dok", "#KPIR" + month.left(6), first, "SP"}};
    TLedgerRecording pass;
    auto work = [&](const QList<DocumentNumber>&, StatementRunner&) -> bool {
        // Starts from fresh counts whenever the work is run, so a repeated run does not add to
        // those of an earlier one.
        pass = TLedgerRecording{};
        return RecordSales(month, pass) && RecordPurchases(month, pass);
    };
    SessionRunner run;
    const NumberedSave s = SaveNumberedDocuments(run, lock, work);
    // The counts gathered in pass are not handed out after a failure; the caller gets the error
    // alone.
    if (!s.ok) {
        result.error = s.error;
        return result;
    }
    // The assignment replaces the whole result, so ok is set after it.
    result = pass;
    result.ok = true;
    return result;
}

}  // namespace trovela
