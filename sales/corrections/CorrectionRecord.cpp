#include "sales/corrections/CorrectionRecord.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/ColumnBounds.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/DraftCommit.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/KontrolStock.h"
#include "core/HomeCurrency.h"
#include "core/QueryRows.h"
#include "core/Values.h"
#include "sales/corrections/CorrectionEditor.h"

namespace trovela {

namespace {

double R2(double x) { return RoundTo(2, x); }

struct KindRow {
    const char* corrected;
    const char* correction;
    const char* title;
};
constexpr KindRow kKinds[] = {
    {"VAT", "KOR", "Faktura Korygująca VAT"},
    {"RAC", "KRR", "Rachunek Korygujący"},
    {"RMA", "KMA", "Faktura Korygująca VAT Marża"},
    {"PAR", "KPA", "Zwrot detaliczny"},
};

// The columns of `spec` a line is read from, in the order LineOfValues takes them.
const QString kLineColumns = QStringLiteral(
    "ID, IDf, IDwz, IDpar, NrR, Poz, Typ, PR, TU, Alias, Data, Mag, Kod, Nazw, JM, il, CN, CB, "
    "NB, PrRab, VAT, NVat, stVAT, Cena, Cz, PKW, Kat, Gr, Waga, Op1, LOK, sn, dwaz, Wal, Kurs, "
    "przel, UZ, KA, Wa1, Op2, Wa2, Akt, Anul, Wers, IDzr, ilzr");

// A value as the data set's Str, Float and Int read it.
QString TextOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
double NumberOf(const QVariant& v) {
    if (v.isNull()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}
int WholeOf(const QVariant& v) { return int(std::llround(NumberOf(v))); }

TSalesLine LineOfValues(const QVector<QVariant>& v) {
    int at = 0;
    const auto s = [&] { return TextOf(v.at(at++)); };
    const auto f = [&] { return NumberOf(v.at(at++)); };
    const auto i = [&] { return WholeOf(v.at(at++)); };
    TSalesLine l;
    l.ID = s();
    l.IDf = s();
    l.IDwz = s();
    l.IDpar = s();
    l.NrR = s();
    l.Poz = i();
    l.Typ = s();
    l.PR = s();
    l.TU = s();
    l.Alias = s();
    l.Data = s();
    l.Mag = s();
    l.Kod = s();
    l.Nazw = s();
    l.JM = s();
    l.il = f();
    l.CN = f();
    l.CB = f();
    l.NB = s();
    l.PrRab = f();
    l.Vat = f();
    l.NVat = s();
    l.stVAT = i();
    l.Cena = f();
    l.Cz = f();
    l.PKW = s();
    l.Kat = s();
    l.Gr = s();
    l.Waga = f();
    l.Op1 = s();
    l.LOK = i();
    l.sn = s();
    l.dwaz = s();
    l.Wal = s();
    l.Kurs = f();
    l.przel = RateUnits(f());
    l.UZ = s();
    l.KA = s();
    l.Wa1 = s();
    l.Op2 = s();
    l.Wa2 = s();
    l.Akt = s();
    l.Anul = s();
    l.Wers = i();
    l.IDzr = s();
    l.ilzr = f();
    return l;
}

// Appends a row to `spec` through the statement made of its columns, made by the first row of
// a write (every row of one has the same columns) and kept in sql for the next; a value its
// column cannot keep is refused as InsertRow refuses it.
bool InsertSpecRow(const Row& row, QString& sql, int tag) {
    const QString problem = RowValuesProblem("spec", row);
    if (!problem.isEmpty()) {
        LastExecError = problem;
        return false;
    }
    QVariantList values;
    values.reserve(row.size());
    for (const auto& [column, value] : row) values << value;
    if (sql.isEmpty()) {
        QStringList columns;
        for (const auto& [column, value] : row) columns << column;
        sql = "INSERT INTO " + Tab("spec") + " (" + columns.join(", ") + ") VALUES (?" +
              QString(", ?").repeated(int(row.size()) - 1) + ")";
    }
    return ExecSql(sql, values, tag) == 1;
}

// The stock correction rows move, each as an issue of its (signed) quantity (sign -1 reverses
// it), as TFkontrol::PostStockMovement posts it; the goods card of a code and warehouse is found
// at its first row of the write and taken as it then stands by the rows after (both rows of a
// pair, the pairs of one goods). A row of no quantity only marks the card changed: on a card
// this write has already changed (the "should be" row of a line returned) it writes nothing.
class TRowStock {
  public:
    explicit TRowStock(int tag) : tag_(tag) {}
    StockPosting Post(const TSalesLine& l, const QString& kind, int sign) {
        const double q = RoundTo(3, l.il) * sign;
        if (l.Kod.isEmpty())
            return Fkontrol->PostStockMovement(l.Mag, l.Kod, 0, 0, q, -q, 0, kind, "N", tag_);
        const QString mag = l.Mag.isEmpty() ? QStringLiteral("1") : l.Mag;
        auto it = cards_.find(mag + QChar(0x1f) + l.Kod);
        if (it == cards_.end()) {
            TDataSet ds;
            if (!OpenLineCard(ds, "ID, TU, OstR", l.Kod, mag, tag_)) {
                StockPosting failed;
                failed.outcome = PostingOutcome::Failed;
                failed.Text = LastExecError.isEmpty() ? QStringLiteral("Błąd zapisu w kartotece towarów")
                                                      : LastExecError;
                return failed;
            }
            std::optional<TPostingCard> card;
            if (!ds.Eof()) card = TPostingCard{ds.Str("ID"), ds.Str("TU"), ds.Str("OstR"), {}};
            it = cards_.insert(mag + QChar(0x1f) + l.Kod, card);
        }
        if (!*it) {
            StockPosting none;
            none.outcome = PostingOutcome::NotFound;
            none.Text = "Nie znaleziono w Kartotece pozycji o kodzie " + l.Kod + " w magazynie " + mag;
            return none;
        }
        TPostingCard& card = **it;
        const QString key = it.key();
        if (std::fabs(q) < 1e-9 && marked_.contains(key)) {
            StockPosting unchanged;
            unchanged.outcome = PostingOutcome::Posted;
            return unchanged;
        }
        const StockPosting p =
            PostStockMovementToCard(card, l.Mag, l.Kod, 0, 0, q, -q, 0, kind, "N", tag_);
        // an issue moved dates the card's last issue today, as the next row finds it
        const QString today = TodayText();
        if (p.Posted() && std::fabs(q) >= 1e-9 && (card.ostR.isEmpty() || card.ostR < today))
            card.ostR = today;
        if (p.Posted()) marked_.insert(key);
        return p;
    }

  private:
    int tag_;
    QHash<QString, std::optional<TPostingCard>> cards_;  // none: no live card of the code
    QSet<QString> marked_;  // the cards this write has changed (and marked changed)
};

// Whether a pair identifier sorts after another in every engine's order of the column: both of
// letters, digits and points alone (no engine's order passes over those), later both with case
// and without it.
bool SortsAfter(const QString& id, const QString& before) {
    const auto plain = [](const QString& s) {
        return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) {
            return c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                   (c >= 'a' && c <= 'z');
        });
    };
    return plain(id) && plain(before) && id.compare(before, Qt::CaseSensitive) > 0 &&
           id.compare(before, Qt::CaseInsensitive) > 0;
}

}  // namespace

// Rewrites the header's sums from the correction's live rows (inside the caller's transaction),
// so that the stored header always matches its pairs, in a new correction as in a saved one.
bool RewriteSalesCorrectionSums(const QString& correctionId, int tag, QList<TSalesLine>* read) {
    QList<TSalesLine> own;
    QList<TSalesLine>& lines = read ? *read : own;
    return LoadSalesCorrectionLines(correctionId, lines, tag) &&
           WriteSalesCorrectionSums(correctionId, lines, tag);
}

bool WriteSalesCorrectionSums(const QString& correctionId, const QList<TSalesLine>& lines,
                              int tag, const QString* knownBasis) {
    QString basis;
    if (knownBasis) {
        basis = *knownBasis;
    } else {
        TDataSet hd(tag);
        if (!OpenQuery(hd, "SELECT NB FROM " + Tab("faktury") + " WHERE ID = ?", {correctionId}))
            return false;
        // no header: nothing to sum into
        if (hd.Eof()) return true;
        basis = hd.Str("NB");
    }
    TSalesHeader h;
    ApplySalesCorrectionTotals(ComputeSalesCorrectionTotals(lines, basis), h);
    return UpdateRowById("faktury",
                         {{"N0", h.N0}, {"N1", h.N1}, {"N2", h.N2}, {"N3", h.N3}, {"N4", h.N4},
                          {"V1", h.V1}, {"V2", h.V2}, {"V4", h.V4}, {"Wart", h.Wart},
                          {"Koszt", h.Koszt}},
                         correctionId, tag) == 1;
}

// ---- kinds -------------------------------------------------------------------------------------

TCorrectionKind CorrectionKindFor(const QString& correctedKind, const QString& requestedKind) {
    const QString requested = requestedKind.isEmpty() ? QStringLiteral("KOR") : requestedKind;
    for (const KindRow& k : kKinds) {
        if (correctedKind == QLatin1String(k.corrected) ||
            (correctedKind.isEmpty() && requested == QLatin1String(k.correction)))
            return {QString::fromLatin1(k.correction), QString::fromUtf8(k.title)};
    }
    return {requested, {}};
}

bool CanBeCorrected(const QString& kind) { return !kind.startsWith('K'); }

// ---- pairs -------------------------------------------------------------------------------------

void ApplyOldRateRule(const QString& label, double& rate, int& vatClass) {
    if (label == "22%" && VatLabelBasic != "22%") {
        rate = 22;
        vatClass = 4;
    } else if (label == "7%" && VatLabelPreferential != "7%") {
        rate = 7;
        vatClass = 4;
    }
}

TCorrectionPairInput PairInputFromLine(const TSalesLine& corrected, const QString& priceMode,
                                       const QString& mode, double percent) {
    TCorrectionSide side;
    side.Kod = corrected.Kod;
    side.Nazw = corrected.Nazw;
    side.JM = corrected.JM;
    side.PKW = corrected.PKW;
    side.il = RoundTo(3, corrected.il);
    side.price = priceMode == "B" ? corrected.CB : corrected.CN;
    side.NVat = corrected.NVat;
    side.Vat = corrected.Vat;
    side.stVAT = corrected.stVAT;
    side.Cz = R2(corrected.Cz);
    TCorrectionPairInput in;
    in.was = side;
    in.shouldBe = side;
    if (mode == "zw") in.shouldBe.il = 0;
    // a percentage return keeps the quantity and gives back all but the percent of the price
    else if (mode == "cz" && percent != 100) in.shouldBe.price = R2(side.price * percent / 100);
    in.TU = corrected.TU;
    in.Mag = corrected.Mag;
    in.Kat = corrected.Kat;
    return in;
}

QList<TSalesLine> MakePairLines(const TSalesHeader& h, const TCorrectionPairInput& in,
                                const QString& priceMode, const QString& pairId, int position) {
    QList<TSalesLine> rows;
    for (int i = 0; i < 2; ++i) {
        const TCorrectionSide& s = i == 0 ? in.was : in.shouldBe;
        TSalesLine l;
        l.Typ = i == 0 ? QStringLiteral("KSP") : QStringLiteral("KSM");
        l.ID = NewRecordId(l.Typ);
        l.TU = in.TU.isEmpty() ? QStringLiteral("T") : in.TU;
        l.PR = "R";
        l.NrR = h.NrR;
        l.Poz = position;
        l.IDf = h.ID;
        l.IDwz = pairId;
        l.Alias = h.Alias;
        l.Data = h.Dwy;
        l.Mag = in.Mag.isEmpty() ? QStringLiteral("1") : in.Mag;
        l.Kod = s.Kod;
        l.Nazw = s.Nazw;
        l.JM = s.JM;
        l.PKW = s.PKW;
        l.Kat = in.Kat;
        const double q = RoundTo(3, s.il);
        l.il = i == 0 ? -q : q;
        if (priceMode == "B") {
            l.CB = R2(s.price);
            l.CN = NetFromGross2(l.CB, s.Vat);
        } else {
            l.CN = s.price;
            l.CB = GrossFromNet2(l.CN, s.Vat);
        }
        l.NB = priceMode == "B" ? QStringLiteral("B") : QStringLiteral("N");
        l.NVat = s.NVat;
        l.Vat = s.Vat;
        l.stVAT = s.stVAT;
        l.Cz = R2(s.Cz);
        l.Wal = h.Wal;
        l.Kurs = RoundTo(4, h.Kurs);
        l.przel = RateUnits(h.Przel);
        l.LOK = LocationNumber;
        l.Anul = "N";
        l.Akt = "$";
        l.Wers = 0;
        l.UZ = CurrentUserAlias;
        rows << l;
    }
    return rows;
}

TPairResult AddSalesCorrectionPair(const TSalesHeader& h, const TCorrectionPairInput& in,
                                   const QString& priceMode, int tag,
                                   const TCorrectionHeaderWritten* stored,
                                   const TStoredPairRows* rows) {
    return AddSalesCorrectionPairs(h, {in}, priceMode, tag, stored, rows);
}

TPairResult AddSalesCorrectionPairs(const TSalesHeader& h, const QList<TCorrectionPairInput>& inputs,
                                    const QString& priceMode, int tag,
                                    const TCorrectionHeaderWritten* stored,
                                    const TStoredPairRows* rows) {
    TPairResult r;
    // the header as the caller wrote it last, while nothing may have taken that write back
    if (stored && (stored->id != h.ID || stored->rollbacks != RollbacksSoFar())) stored = nullptr;
    // the rows as the caller last had them, likewise
    if (rows && (rows->id != h.ID || rows->rollbacks != RollbacksSoFar() || inputs.size() != 1))
        rows = nullptr;
    // The pairs are drafts ("$") until the correction's save: a draft's commit.
    DraftTransaction tx(tag);
    if (!tx.Started()) {
        r.message = LastExecError;
        return r;
    }
    // the pairs so far: the "was" rows of those the caller has, else counted
    int position = 0;
    if (rows) {
        position = int(std::count_if(rows->lines.begin(), rows->lines.end(),
                                     [](const TSalesLine& l) { return l.Typ == "KSP"; }));
    } else {
        TDataSet ds(tag);
        if (!OpenQuery(ds,
                       "SELECT COUNT(*) AS N FROM " + Tab("spec") +
                           " WHERE IDf = ? AND Typ = 'KSP' AND Anul <> 'T'",
                       {h.ID})) {
            r.message = LastExecError;
            return r;
        }
        position = int(ds.Int("N"));
    }
    QString pairId, insert;
    TRowStock stock(tag);
    QList<TSalesLine> added;
    added.reserve(2 * inputs.size());
    for (const TCorrectionPairInput& in : inputs) {
        pairId = NewRecordId("PARA");
        for (const TSalesLine& l : MakePairLines(h, in, priceMode, pairId, position)) {
            added << l;
            if (!InsertSpecRow(SalesLineRow(l), insert, tag)) {
                r.message = LastExecError;
                return r;
            }
            // A code that is not on the card leaves the stock as it is.
            const StockPosting p = stock.Post(l, h.Typ, 1);
            if (p.outcome == PostingOutcome::Failed) {
                r.message = p.Text;
                return r;
            }
        }
        ++position;
    }
    // The correction's rows read once: for the check, the sums and the editor; after those the
    // caller has, the pair's own.
    bool read = true, whole = true;
    if (rows && (rows->lines.isEmpty() || SortsAfter(pairId, rows->lines.last().IDwz))) {
        r.lines = rows->lines;
        read = ReadSpecLines("IDf = ? AND IDwz = ? AND Anul <> 'T'", {h.ID, pairId}, "Typ DESC",
                             r.lines, tag);
        whole = read && r.lines.size() != rows->lines.size() + 2;
    }
    if (!read || (whole && !LoadSalesCorrectionLines(h.ID, r.lines, tag))) {
        r.lines.clear();
        r.message = LastExecError;
        return r;
    }
    // no more taken back than the corrected document still holds
    QString refusal;
    if (!CheckCorrectionQuantities(h.ID, &added, refusal, tag, &r.lines,
                                   stored ? &stored->ref : nullptr)) {
        r.lines.clear();
        r.message = LastExecError;
        return r;
    }
    if (!refusal.isEmpty()) {
        r.lines.clear();
        r.message = refusal;
        return r;
    }
    if (!WriteSalesCorrectionSums(h.ID, r.lines, tag, stored ? &stored->basis : nullptr) ||
        !tx.Commit()) {
        r.lines.clear();
        r.message = LastExecError;
        return r;
    }
    r.ok = true;
    r.pairId = pairId;
    return r;
}

TPairResult DeleteSalesCorrectionPair(const QString& correctionId, const QString& pairId, int tag) {
    TPairResult r;
    r.pairId = pairId;
    Transaction tx(tag);
    if (!tx.Started()) {
        r.message = LastExecError;
        return r;
    }
    TDataSet hd(tag);
    if (!OpenQuery(hd, "SELECT Typ FROM " + Tab("faktury") + " WHERE ID = ?", {correctionId})) {
        r.message = LastExecError;
        return r;
    }
    const QString kind = hd.Eof() ? QString() : hd.Str("Typ");
    hd.Close();
    QList<TSalesLine> rows;
    if (!ReadSpecLines("IDf = ? AND IDwz = ? AND Anul <> 'T'", {correctionId, pairId},
                       "Typ DESC", rows, tag)) {
        r.message = LastExecError;
        return r;
    }
    const bool hasWas = !rows.isEmpty() && rows.first().Typ == "KSP";
    const bool hasShouldBe = !rows.isEmpty() && rows.last().Typ == "KSM";
    if (!hasWas || !hasShouldBe) {
        r.message = PartnerNotFoundText;
        return r;
    }
    TRowStock stock(tag);
    for (const TSalesLine& l : rows) {
        const StockPosting p = stock.Post(l, kind.isEmpty() ? QStringLiteral("KOR") : kind, -1);
        if (p.outcome == PostingOutcome::Failed) {
            r.message = p.Text;
            return r;
        }
        if (UpdateRowById("spec", {{"Akt", QString("T")}, {"Anul", QString("T")}}, l.ID, tag) != 1 ||
            ExecSql("DELETE FROM " + Tab("spec") + " WHERE ID = ? AND Wers = 0", {l.ID}, tag) != 1) {
            r.message = LastExecError;
            return r;
        }
    }
    if (ExecSql("UPDATE " + Tab("spec") +
                    " SET Poz = Poz - 1 WHERE IDf = ? AND Poz > ? AND Anul <> 'T'",
                {correctionId, rows.first().Poz}, tag) != 1) {
        r.message = LastExecError;
        return r;
    }
    if (!RewriteSalesCorrectionSums(correctionId, tag, &r.lines) || !tx.Commit()) {
        r.lines.clear();
        r.message = LastExecError;
        return r;
    }
    r.ok = true;
    return r;
}

bool DeleteSalesCorrection(const QString& correctionId, int tag) {
    Transaction tx(tag);
    if (!tx.Started()) return false;
    TDataSet hd(tag);
    if (!OpenQuery(hd, "SELECT Typ FROM " + Tab("faktury") + " WHERE ID = ?", {correctionId}))
        return false;
    if (hd.Eof()) {
        LastExecError = "Nie znaleziono dokumentu";
        return false;
    }
    const QString kind = hd.Str("Typ").isEmpty() ? QStringLiteral("KOR") : hd.Str("Typ");
    hd.Close();
    QList<TSalesLine> rows;
    if (!LoadSalesCorrectionLines(correctionId, rows, tag)) return false;
    TRowStock stock(tag);
    for (const TSalesLine& l : rows) {
        const StockPosting p = stock.Post(l, kind, -1);
        if (p.outcome == PostingOutcome::Failed) {
            LastExecError = p.Text;
            return false;
        }
    }
    const QString mark = " SET Akt = 'T', Anul = 'T' WHERE ";
    if (ExecSql("UPDATE " + Tab("spec") + mark + "IDf = ? AND Anul <> 'T'", {correctionId}, tag) != 1 ||
        ExecSql("DELETE FROM " + Tab("spec") + " WHERE IDf = ? AND Wers = 0", {correctionId}, tag) != 1 ||
        ExecSql("UPDATE " + Tab("faktury") + mark + "ID = ?", {correctionId}, tag) != 1 ||
        ExecSql("DELETE FROM " + Tab("faktury") + " WHERE ID = ? AND Wers = 0", {correctionId}, tag) != 1)
        return false;
    return tx.Commit();
}

bool ReadSpecLines(const QString& where, const QVariantList& params, const QString& orderBy,
                   QList<TSalesLine>& lines, int tag) {
    QList<QVector<QVariant>> rows;
    if (!ReadQueryRows("SELECT " + kLineColumns + " FROM " + Tab("spec") + " WHERE " + where +
                           (orderBy.isEmpty() ? QString() : " ORDER BY " + orderBy),
                       params, std::numeric_limits<int>::max(), tag, nullptr, rows))
        return false;
    lines.reserve(lines.size() + rows.size());
    for (const QVector<QVariant>& row : rows) lines << LineOfValues(row);
    return true;
}

bool LoadSalesCorrectionLines(const QString& correctionId, QList<TSalesLine>& lines, int tag) {
    lines.clear();
    return ReadSpecLines("IDf = ? AND Anul <> 'T'", {correctionId}, "IDwz, Typ DESC", lines, tag);
}

// ---- totals ------------------------------------------------------------------------------------

TSalesTotals ComputeSalesCorrectionTotals(const QList<TSalesLine>& lines, const QString& priceMode) {
    // the rows summed as they are unless the old-rate rule changes one (a copy of them all else)
    const bool ruled = std::any_of(lines.begin(), lines.end(), [](const TSalesLine& l) {
        double rate = l.Vat;
        int cls = l.stVAT;
        ApplyOldRateRule(l.NVat, rate, cls);
        return rate != l.Vat || cls != l.stVAT;
    });
    if (!ruled)
        return ComputeSalesTotals(lines, priceMode == "B" ? QStringLiteral("B") : QStringLiteral("N"),
                                  QStringLiteral("KOR"));
    QList<TSalesLine> counted = lines;
    for (TSalesLine& l : counted) {
        int cls = l.stVAT;
        ApplyOldRateRule(l.NVat, l.Vat, cls);
        l.stVAT = cls;
    }
    return ComputeSalesTotals(counted, priceMode == "B" ? QStringLiteral("B") : QStringLiteral("N"),
                              QStringLiteral("KOR"));
}

void ApplySalesCorrectionTotals(const TSalesTotals& totals, TSalesHeader& header) {
    ApplyTotalsToHeader(totals, {}, header);
}

}  // namespace trovela
