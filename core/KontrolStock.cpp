// Stock: the direction of document kinds, the posting of document lines to the goods cards, the
// reservations of customer orders and the assembly of a finished product from its recipe.
#include <cmath>

#include "core/ColumnBounds.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/KontrolStock.h"
#include "core/StockWithin.h"
#include "core/Settings.h"
#include "core/Values.h"

namespace trovela {

namespace {

bool IsZero(double x) { return std::fabs(x) < 1e-9; }

// Look-ups and written rows must agree on the warehouse, so an empty one becomes "1" here before
// it reaches a query, a message or a document line.
QString EffectiveWarehouse(const QString& warehouse) {
    return warehouse.isEmpty() ? QString("1") : warehouse;
}

}  // namespace

bool OpenLineCard(TDataSet& ds, const QString& columns, const QString& code,
                  const QString& warehouse, int tag) {
    // With several warehouses a line may only move the card of its own warehouse, so the second,
    // wider search below is left to the single-warehouse setting.
    const bool several = MultiWarehouse == "T";
    const QString select = "SELECT TOP 1 " + columns + " FROM " + Tab("towary") + " WHERE Kod = ?";
    // The tag is set before the first read because callers may pass a data set built without one,
    // as PostMovement does; both reads then run under the caller's tag.
    ds.Tag = tag;
    if (!OpenQuery(ds, select + " AND Mag = ? AND Anul <> ?",
                   {code, several ? EffectiveWarehouse(warehouse) : QString("1"), QString("T")}))
        return false;
    // With several warehouses an empty result is still a successful read: the caller must test Eof
    // itself to tell a missing card from a failed query.
    if (!ds.Eof() || several) return true;
    // One warehouse and none of the code in it: a card left in another warehouse, the code's
    // first (the stock check counts the lines for that one).
    return OpenQuery(ds, select + " AND Anul <> ? ORDER BY ID", {code, QString("T")});
}

namespace {

// The text is never empty, even when the database layer left no message, so a caller can show it
// as it is.
StockPosting Failure(const QString& text) {
    StockPosting r;
    r.outcome = PostingOutcome::Failed;
    r.Text = text.isEmpty() ? QString("Błąd zapisu w kartotece towarów") : text;
    return r;
}

StockPosting Outcome(PostingOutcome o, const QString& text = QStringLiteral("OK")) {
    StockPosting r;
    r.outcome = o;
    r.Text = text;
    return r;
}

}  // namespace

// Gives 0 for kinds that bring goods in, 1 for kinds that take them out and -1 for those that move
// nothing. The order of the tests matters, since any kind not named falls through to 1: "PW" gives
// 0, "RW" gives 1, an empty kind gives -1.
int DocKindDirection(const QString& kind) {
    if (kind.isEmpty() || kind == "PRO" || kind == "VZA" || kind == "VWE") return -1;
    static const QStringList receipts = {"PZ", "KZP", "KZM", "VRR", "MMP", "PW"};
    if (receipts.contains(kind)) return 0;
    // A whole family of kinds is recognised by its first letter, with one exception: "ZLEC" also
    // begins with Z but falls through to 1. A new kind beginning with Z therefore counts as a
    // receipt unless it is excluded here.
    if (kind.startsWith('Z') && kind != "ZLEC") return 0;
    return 1;
}

namespace {

// The one posting of a movement to its goods card (PostStockMovement, PostStockMovementWithinStock,
// PostStockMovementToCard): the card given, or the one found by its code and warehouse.
StockPosting PostMovement(const TPostingCard& given, const QString& warehouse, const QString& code,
                          double openingChange, double receiptsChange, double issuesChange,
                          double stockChange, double price, const QString& kind,
                          const QString& priceBasis, int tag, bool withinStock) {
    // The caller's own changes of a card that moves nothing are written alone.
    const auto skipped = [&] {
        // Without an id there is no row to write to, so own changes count only together with one.
        // A failed write turns the result into Failed instead of Skipped.
        if (!given.id.isEmpty() && !given.own.isEmpty() &&
            UpdateRowById("towary", given.own, given.id, tag) != 1)
            return Failure(LastExecError);
        return Outcome(PostingOutcome::Skipped);
    };
    // These kinds and lines without a code are settled before any card is read, but the caller's
    // own changes must still reach the card, hence skipped() and not a plain return.
    if (kind == "VZA" || kind == "VWE" || kind == "PRO" || code.isEmpty()) return skipped();
    // Working copies: they start from the caller's card and are filled by the look-up when that
    // card has no id, so the rest of the function need not know where the card came from.
    QString id = given.id, tu = given.tu, ostR = given.ostR;
    if (id.isEmpty()) {
        const QString mag = EffectiveWarehouse(warehouse);
        TDataSet card;
        if (!OpenLineCard(card, "ID, TU, OstR", code, mag, tag)) return Failure(LastExecError);
        if (card.Eof())
            return Outcome(PostingOutcome::NotFound,
                           "Nie znaleziono w Kartotece pozycji o kodzie " + code + " w magazynie " +
                               mag);
        id = card.Str("ID");
        tu = card.Str("TU");
        ostR = card.Str("OstR");
    }
    // Only cards with TU "T" or "M" carry counters. For another value the movement is dropped and
    // reported as Skipped, which is not an error.
    if (tu != "T" && tu != "M") return skipped();
    // The own values are joined into the statement built below instead of going through
    // UpdateRowById, so they are checked here, before anything is written.
    if (!given.id.isEmpty() && !given.own.isEmpty()) {
        const QString problem = RowValuesProblem("towary", given.own);
        if (!problem.isEmpty()) return Failure(problem);
    }

    // Each change is rounded on its own, and the stock change is not derived from the others: the
    // caller must pass a signed stockChange that agrees with the receipts and issues.
    const double bo = VariantRound3(openingChange);
    const double pz = VariantRound3(receiptsChange);
    const double ro = VariantRound3(issuesChange);
    const double st = VariantRound3(stockChange);

    // The counters grow by their changes in one relative statement, so two workstations posting
    // to the same card never lose each other's quantities.
    QStringList sets;
    // The parameters are bound by position, so every piece added to sets must add its value to
    // params at the same moment and in the same order.
    QVariantList params;
    auto add = [&](const char* column, double change) {
        // A change of zero leaves its column out of the statement altogether. COALESCE below lets
        // a counter that is still NULL start from 0, where NULL + 5 would stay NULL.
        if (IsZero(change)) return;
        sets << QString("%1 = COALESCE(%1, 0) + ?").arg(QLatin1String(column));
        params << change;
    };
    const bool vrr = kind == "VRR";
    // For "VRR" the quantity arrives as issuesChange but is booked as a receipt: with issuesChange
    // 5, PZ and STAN both grow by 5. The other three changes are ignored and OstR stays as it was.
    if (vrr) {
        add("PZ", ro);
        add("STAN", ro);
    } else {
        add("BO", bo);
        add("PZ", pz);
        add("RO", ro);
        add("STAN", st);
        if (!IsZero(ro)) {
            const QString today = TodayText();
            // OstR only moves forward: a later day already on the card is kept. The comparison is
            // between texts, so it relies on a date format whose alphabetical order is the order
            // of days.
            if (ostR.isEmpty() || ostR < today) {
                sets << "OstR = ?";
                params << today;
            }
        }
    }
    for (const auto& [column, value] : given.own) {
        // A column may be assigned only once in an UPDATE, so an Akt among the caller's changes
        // would make the statement fail next to the one added after the loop.
        if (column == "Akt") continue;  // set below
        sets << column + " = ?";
        params << value;
    }
    // Akt is set whatever moved, which also keeps the SET list from being empty when all the
    // changes round to zero.
    sets << "Akt = ?";
    params << QString("T");
    QString update = "UPDATE " + Tab("towary") + " SET " + sets.join(", ") + " WHERE ID = ?";
    params << id;
    // The stock is checked by the update that lowers it, on the row it locks.
    const bool checked = withinStock && !vrr && st < 0;
    // The condition goes after "WHERE ID = ?", so its parameter must follow the id. It is added
    // only when the stock really falls; a receipt or a zero change passes without a check.
    if (checked) {
        update += " AND COALESCE(STAN, 0) >= ?";
        // Half a thousandth of slack keeps an exact match from failing on floating point. Taking
        // 2.5 asks for at least 2.4995: a stock held as 2.4999999 passes, one of 2.499 does not.
        params << RoundTo(3, -st) - 0.0005;
    }

    // Averaging needs the CSW setting, a receipt quantity and a price. When any of them is
    // missing, the single update is enough and no transaction is opened here.
    const bool average =
        !vrr && Settings().Text("CSW", "N") == "T" && !IsZero(pz) && !IsZero(price);
    if (!average) {
        if (ExecSql(update, params, tag) != 1) return Failure(LastExecError);
        // ExecSql returning 1 says only that the statement ran. Whether the stock condition let
        // the row through shows in the number of rows affected, which has to be read before
        // another statement runs.
        if (checked && LastRowsAffected() == 0) {
            // The stock is read again only to name it in the message; the refusal has already been
            // decided by the update.
            const QVariant now =
                QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE ID = ?", {id}, tag);
            if (!now.isValid()) return Failure(LastExecError);
            return Failure("Brak takiej ilości towaru na magazynie (" + code + ", stan " +
                           FormatQuantity(VariantRound3(now)) + ")");
        }
        return Outcome(PostingOutcome::Posted);
    }

    // Weighted average purchase price: the card's row is locked by the update, the stock before
    // this line is read back and the new price written in the same transaction.
    Transaction tx(tag);
    // The update comes first so that the row is locked before its stock and prices are read. Every
    // failure from here on returns before Commit.
    if (!tx.Started() || ExecSql(update, params, tag) != 1) return Failure(LastExecError);
    if (checked && LastRowsAffected() == 0)
        return Failure("Brak takiej ilości towaru na magazynie (" + code + ")");
    TDataSet after(tag);
    if (!OpenQuery(after, "SELECT STAN, Cz, CzB, Vat FROM " + Tab("towary") + " WHERE ID = ?",
                   {id}) ||
        after.Eof())
        return Failure(LastExecError);
    // The update has already changed STAN, so the earlier stock is found by taking the change off
    // again: 15 read back after a receipt of 5 gives 10.
    const double stanBefore = RoundTo(3, after.Float("STAN") - st);
    const double vat = after.Float("Vat");
    const double value = VariantRoundPurchase(pz * price);
    const bool net = priceBasis == "N";
    double avg = 0;
    if (!IsZero(stanBefore + pz)) {
        // Old stock and new delivery are weighted by quantity. With 10 in stock at 4.00 and 5
        // received at 7.00, the average is (40 + 35) / 15 = 5.00. A priceBasis of "N" averages the
        // net price Cz, anything else the gross price CzB.
        if (net) {
            const double denominator = std::fabs(stanBefore) + pz;
            if (!IsZero(denominator))
                avg = VariantRoundPurchase(
                    (std::fabs(stanBefore) * VariantRoundPurchase(after.Float("Cz")) + value) /
                    denominator);
        } else {
            avg = VariantRoundPurchase(
                (stanBefore * VariantRoundPurchase(after.Float("CzB")) + value) /
                (stanBefore + pz));
        }
    }
    after.Close();
    // The average stays 0 when the stock after the receipt is zero, and then the card keeps the
    // purchase prices it had.
    if (!IsZero(avg)) {
        // One price of the pair is the average itself and the other is worked out from it with the
        // card's VAT rate, so Cz and CzB are always written together.
        const double cz = net ? avg : NetFromGrossPurchase(avg, vat);
        const double czb = net ? GrossFromNetPurchase(avg, vat) : avg;
        if (UpdateRowById("towary", {{"Cz", cz}, {"CzB", czb}}, id, tag) != 1)
            return Failure(LastExecError);
    }
    if (!tx.Commit()) return Failure(LastExecError);
    return Outcome(PostingOutcome::Posted);
}

}  // namespace

// The empty card makes PostMovement look the goods up by code and warehouse. The stock condition
// is off, so a shortage does not stop this posting.
StockPosting TFkontrol::PostStockMovement(const QString& warehouse, const QString& code,
                                          double openingChange, double receiptsChange,
                                          double issuesChange, double stockChange, double price,
                                          const QString& kind, const QString& priceBasis,
                                          int tag) const {
    return PostMovement({}, warehouse, code, openingChange, receiptsChange, issuesChange,
                        stockChange, price, kind, priceBasis, tag, false);
}

StockPosting PostStockMovementToCard(const TPostingCard& card, const QString& warehouse,
                                     const QString& code, double openingChange,
                                     double receiptsChange, double issuesChange,
                                     double stockChange, double price, const QString& kind,
                                     const QString& priceBasis, int tag) {
    return PostMovement(card, warehouse, code, openingChange, receiptsChange, issuesChange,
                        stockChange, price, kind, priceBasis, tag, false);
}

StockPosting PostStockMovementWithinStock(const QString& warehouse, const QString& code,
                                          double issuesChange, double stockChange,
                                          const QString& kind, int tag) {
    // The price is passed as 0, which keeps the averaging branch out of reach: an issue checked
    // against the stock never changes the purchase prices.
    return PostMovement({}, warehouse, code, 0, 0, issuesChange, stockChange, 0, kind, "N", tag,
                        true);
}

StockPosting PostStockMovementToCardWithinStock(const TPostingCard& card, const QString& warehouse,
                                                const QString& code, double issuesChange,
                                                double stockChange, const QString& kind, int tag) {
    return PostMovement(card, warehouse, code, 0, 0, issuesChange, stockChange, 0, kind, "N", tag,
                        true);
}

StockPosting TFkontrol::PostReservation(const QString& warehouse, const QString& code,
                                        double quantity, int tag) const {
    // Reservations need both the REZ setting and the warehouse module switched on; otherwise
    // nothing is read or written and the caller gets Skipped.
    if (Settings().Text("REZ", "N") != "T" || WarehouseEnabled != "T")
        return Outcome(PostingOutcome::Skipped);
    const QString mag = EffectiveWarehouse(warehouse);
    TDataSet card;
    if (!OpenLineCard(card, "ID, TU", code, mag, tag)) return Failure(LastExecError);
    if (card.Eof())
        return Outcome(PostingOutcome::NotFound,
                       "Nie znaleziono w Kartotece pozycji o kodzie " + code + " magazyn " + mag);
    const double q = VariantRound3(quantity);
    // Only TU "T" can be reserved, a narrower rule than in PostMovement, which also accepts "M".
    // The quantity is signed, so a negative one releases a reservation.
    if (card.Str("TU") != "T" || IsZero(q)) return Outcome(PostingOutcome::Skipped);
    const QString id = card.Str("ID");
    card.Close();

    Transaction tx(tag);
    // The update of Akt takes the row's lock before the reserved amount is read.
    if (!tx.Started() || UpdateRowById("towary", {{"Akt", QString("T")}}, id, tag) != 1)
        return Failure(LastExecError);
    const QVariant rez =
        QueryValue("SELECT Rez FROM " + Tab("towary") + " WHERE ID = ?", {id}, tag);
    // The read is judged by LastExecError and not by the value, since an empty Rez is not a
    // failure.
    if (!LastExecError.isEmpty()) return Failure(LastExecError);
    // Here the new total is written, not a relative change, so it is correct only while the row's
    // lock is held: 3 reserved and a quantity of -1.25 write 1.75. Commit is tried only after the
    // update has succeeded.
    if (UpdateRowById("towary", {{"Rez", VariantRound3(rez) + q}}, id, tag) != 1 || !tx.Commit())
        return Failure(LastExecError);
    return Outcome(PostingOutcome::Posted);
}

// Assembles a product in three linked documents: RW takes the recipe's components off stock, PW
// puts the product on stock, and KPL refers to both by number and ID. The lambdas below only
// prepare the steps; they run inside SaveNumberedDocuments, which supplies the numbers. On failure
// the result carries just the error, which is also left in LastExecError.
AssemblyResult TFkontrol::BuildAssemblyRW(const QString& productId, const QString& warehouse,
                                          double quantity, const QString& productCode,
                                          const QString& date, int tag) const {
    AssemblyResult result;
    const QString mag = EffectiveWarehouse(warehouse);
    const double q = VariantRound3(quantity);
    const QDate day = StoredDateToDate(date).date();
    // The date is checked before any number is taken or row written, because it decides the
    // numbering as well as the dates on the documents.
    if (date.trimmed().isEmpty() || !day.isValid()) {
        result.error = "Niepoprawna data dokumentu " + date;
        LastExecError = result.error;
        return result;
    }
    const QString dateText = DateToStoredText(day);

    // What the lines take from a goods card.
    struct Card {
        // The defaults matter: a Card that was not found still supplies the unit and VAT fields of
        // the line written for it, with zero prices and an empty name.
        bool found = false;
        QString id, kod, nazw, jm = QStringLiteral("szt"), nvat = VatLabelBasic, ostR;
        double vat = VatRateBasic, cz = 0, cn1 = 0, cb1 = 0;
        int stVat = 2;
    };
    auto readCard = [](TDataSet& ds) {
        Card c;
        if (ds.Eof()) return c;
        c.found = true;
        c.id = ds.Str("ID");
        c.kod = ds.Str("Kod");
        c.nazw = ds.Str("Nazw");
        c.jm = ds.Str("JM");
        c.nvat = ds.Str("NVat");
        c.ostR = ds.Str("OstR");
        c.vat = ds.Float("Vat");
        c.stVat = int(ds.Int("stVAT"));
        c.cz = VariantRoundPurchase(ds.Field("Cz"));
        c.cn1 = VariantRound2(ds.Field("CN1"));
        c.cb1 = VariantRound2(ds.Field("CB1"));
        ds.Close();
        return c;
    };
    // readCard takes its fields by name from this list, so a field added there must be added here
    // too. The component and product queries share it.
    const QString cardColumns = "ID, Kod, Nazw, JM, NVat, Vat, stVAT, Cz, CN1, CB1, OstR";

    // The code is passed apart from the card because the two can differ: the product's line
    // carries the caller's productCode, and a component without a card gets an empty code.
    auto line = [&](const QString& kind, const QString& pr, const QString& docId,
                    const QString& nrR, const Card& c, const QString& kod, double il) {
        return InsertRow("spec",
                         {{"ID", NewRecordId(kind)},
                          {"IDf", docId},
                          {"Typ", kind},
                          {"TU", QString("T")},
                          {"PR", pr},
                          {"Mag", mag},
                          {"Data", dateText},
                          {"NrR", nrR},
                          {"Kod", kod},
                          {"Nazw", c.nazw},
                          {"JM", c.jm},
                          {"NVat", c.nvat},
                          {"VAT", c.vat},
                          {"stVAT", c.stVat},
                          {"il", il},
                          {"Cz", c.cz},
                          {"CN", c.cn1},
                          {"CB", c.cb1},
                          {"Kurs", 1.0},
                          {"LOK", LocationNumber},
                          {"UZ", CurrentUserAlias},
                          {"Akt", QString("T")},
                          {"Anul", QString("N")},
                          {"Wers", 0}},
                         tag) == 1;
    };
    // Writes the fields common to all three headers; extra adds the columns that only KPL uses,
    // the numbers and IDs of the two other documents among them.
    auto header = [&](const QString& id, const QString& typ, const DocumentNumber& n, double wart,
                      const Row& extra) {
        Row row{{"ID", id},
                {"NrR", n.NrR},
                {"Dwy", dateText},
                {"Nr", n.Nr},
                {"Rej", n.Rej},
                {"Rok", n.Rok},
                {"Mc", n.Mc},
                {"Typ", typ},
                {"Alias", mag},
                {"Wart", wart},
                {"UZ", CurrentUserAlias},
                {"LOK", LocationNumber},
                {"Akt", QString("T")},
                {"Anul", QString("N")},
                {"Wers", 0}};
        row << extra;
        return InsertRow("dok", row, tag) == 1;
    };

    auto work = [&](const QList<DocumentNumber>& numbers, StatementRunner&) -> bool {
        // The positions follow the order of the requests given to SaveNumberedDocuments at the end
        // of the method: RW, PW, KPLS. Changing one order without the other would swap the numbers
        // between documents.
        const DocumentNumber& rw = numbers.at(0);
        const DocumentNumber& pw = numbers.at(1);
        const DocumentNumber& kpl = numbers.at(2);
        result.rw = rw;
        result.pw = pw;
        result.kpl = kpl;
        result.rwId = NewRecordId("RW");
        result.pwId = NewRecordId("PW");
        result.kplId = NewRecordId("KPL");

        // The components off stock, each with its RW line.
        TDataSet recipe(tag);
        if (!OpenQuery(recipe,
                       "SELECT IDp, Ce FROM " + Tab("ewid") +
                           " WHERE Ro = ? AND IDzzs = ? AND Anul <> ? ORDER BY IDe",
                       {QString("sklad"), productId, QString("T")}))
            return false;
        // The recipe is copied into memory and its query closed before the loop starts reading and
        // updating goods cards.
        QList<std::pair<QString, double>> components;
        for (; !recipe.Eof(); recipe.Next())
            components << std::pair{recipe.Str("IDp"), recipe.Float("Ce")};
        recipe.Close();
        double total = 0;
        for (const auto& [kod, ce] : components) {
            TDataSet ds;
            if (!OpenLineCard(ds, cardColumns, kod, mag, tag)) return false;
            const Card c = readCard(ds);
            if (!c.found) {
                // A component without a card: an empty line, nothing taken off stock.
                if (!line("RW", "R", result.rwId, rw.NrR, Card{}, QString(), 0.0)) return false;
                continue;
            }
            // Ce is the amount for one unit of product: 0.3333 for 2 units gives 0.667. The same
            // rounded figure goes to the card, the line and the total, so the three agree.
            const double need = RoundTo(3, ce * q);
            QStringList sets{"RO = COALESCE(RO, 0) + ?", "STAN = COALESCE(STAN, 0) - ?", "Akt = ?"};
            QVariantList params{need, need, QString("T")};
            // The day compared is the document's, not today's, so an assembly dated in the past
            // does not move OstR back.
            if (c.ostR < dateText) {
                sets << "OstR = ?";
                params << dateText;
            }
            params << c.id;
            if (ExecSql("UPDATE " + Tab("towary") + " SET " + sets.join(", ") + " WHERE ID = ?",
                        params, tag) != 1)
                return false;
            if (!line("RW", "R", result.rwId, rw.NrR, c, c.kod, need)) return false;
            total += need;
        }
        // This header can be written only after the loop, since its Wart is the sum of the
        // quantities taken, not an amount of money: components of 0.75 and 2 give 2.75. An empty
        // recipe still gets a header, with 0.
        if (!header(result.rwId, "RW", rw, RoundTo(3, total), {})) return false;

        // The product on stock with its PW line.
        TDataSet ds(tag);
        if (!OpenQuery(ds, "SELECT " + cardColumns + " FROM " + Tab("towary") + " WHERE ID = ?",
                       {productId}))
            return false;
        const Card product = readCard(ds);
        // The product is found by its ID alone, whatever its warehouse. If the card is missing the
        // stock update is skipped, yet the PW header and line are still written with the default
        // card values.
        if (product.found &&
            ExecSql("UPDATE " + Tab("towary") +
                        " SET PZ = COALESCE(PZ, 0) + ?, STAN = COALESCE(STAN, 0) + ?, Akt = ? "
                        "WHERE ID = ?",
                    {q, q, QString("T"), productId}, tag) != 1)
            return false;
        if (!header(result.pwId, "PW", pw, q, {})) return false;
        if (!line("PW", "P", result.pwId, pw.NrR, product, productCode, q)) return false;

        // The header that links both.
        return header(result.kplId, "KPL", kpl, RoundTo(3, total),
                      {{"RejPAR", pw.NrR},
                       {"RejPRO", rw.NrR},
                       {"Bank", result.pwId},
                       {"BankN", result.rwId},
                       {"AlOdb", productCode},
                       {"Zap", q}});
    };

    SessionRunner run(tag);
    // The third document is numbered under "KPLS" although its header is stored with Typ "KPL".
    const NumberedSave saved = trovela::SaveNumberedDocuments(
        run, {{"dok", "RW", day, "SP"}, {"dok", "PW", day, "SP"}, {"dok", "KPLS", day, "SP"}},
        work);
    if (!saved.ok) {
        LastExecError = saved.error;
        // A fresh result is returned because the one filled by work may already hold numbers and
        // IDs of documents that were not saved.
        AssemblyResult failed;
        failed.error = saved.error;
        return failed;
    }
    result.ok = true;
    return result;
}

}  // namespace trovela
