/*
 * Stores goods receipts as one header row in dok plus lines in spec, and links them to purchase
 * documents. A line's IDwz names its receipt for good, while IDf names its current owner: the
 * receipt itself when standalone, or the purchase once attached. Attaching and detaching therefore
 * only move IDf, the IDpar mark and the header's RejVKO and NrK, and do not touch stock; adding or
 * removing lines and deleting a receipt do. The header value is recalculated from the stored lines
 * after a header save or line change. Functions returning bool leave the error text in
 * LastExecError, which TReceiptResult carries to the caller.
 */
#include "purchases/GoodsReceipt.h"

#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "database/Schema.h"
#include "purchases/PurchaseDraft.h"

namespace trovela {

namespace {

const QString kT = QStringLiteral("T");
// A receipt's lines by their receipt link. The link is empty in most lines of a firm, so its
// statistics make a plain equality look like a read of every line: a closed range on the same
// value is looked up in its index.
const QString kReceiptLines = QStringLiteral("IDwz >= ? AND IDwz <= ?");
// Their order, the ID's within the one link: Firebird, given the ID's order alone, walks every
// entry of the lines' key index in that order, taking the receipt's lines from the link's index.
const QString kReceiptLinesOrder = QStringLiteral(" ORDER BY IDwz, ID");

// With "M" a receipt number has to be unique within its month, otherwise within its year; "R" is
// the default when the setting is absent.
bool Monthly() { return Settings().Text("UKREJZ", "R") == "M"; }

// Refused carries a rule's own message, Failed the last database error. Both give a false result,
// so only the text tells them apart.
TReceiptResult Refused(const QString& text) { return {false, text}; }
TReceiptResult Failed() { return {false, LastExecError}; }
TReceiptResult Done() { return {true, {}}; }

// The receipt's value from its stored lines, written into the header.
bool RefreshReceiptValue(TReceiptHeader& h) {
    // Reads the lines back through the current transaction, so it has to run after the line change
    // it should reflect. Whatever the caller had in h.Wart is overwritten with the gross total.
    QList<TPurchaseLine> lines;
    if (!LoadReceiptLines(h.ID, lines)) return false;
    h.Wart = ReceiptLinesValue(lines, true);
    return UpdateRowById("dok", {{"Wart", h.Wart}}, h.ID) == 1;
}

// Leaves out ID, NrK and RejVKO on purpose of the caller: saving an existing header through this
// row does not disturb its link to a purchase. Anything added here is written on both insert and
// update.
Row ReceiptRow(const TReceiptHeader& h) {
    return {{"Typ", QString("PZ")},
            {"Rej", h.Rej},
            {"Nr", h.Nr},
            {"Rok", h.Rok},
            {"Mc", h.Mc},
            {"NrR", h.NrR},
            {"Dwy", h.Dwy},
            {"IDk", h.IDk},
            {"Alias", h.Alias},
            {"NIP", h.NIP},
            {"NIPx", h.NIPx},
            {"Nazw", h.Nazw},
            {"RejWZ", h.RejWZ},
            {"RejZS", h.RejZS},
            {"NB", h.NB == "B" ? QString("B") : QString("N")},
            {"Wart", RoundTo(2, h.Wart)},
            {"Wal", h.Wal},
            {"Kurs", RoundTo(4, h.Kurs)},
            {"Przel", RateUnits(h.przel)},
            {"Zap", 0.0},
            {"status", h.status},
            {"Notk", h.Notk},
            {"UZ", CurrentUserAlias},
            {"LOK", LocationNumber}};
}

// The return value tells whether the query worked, and *exists holds the answer. COUNT gives a row
// even for no match, so an invalid value means failure, not absence.
bool HeaderExists(const QString& id, bool* exists) {
    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = ?", {id});
    if (!n.isValid()) return false;
    *exists = n.toLongLong() > 0;
    return true;
}

// Inserts or updates depending on whether the ID is already stored. Wers is set to 0 only on
// insert; an update leaves it alone, and the deletions below rely on it to choose between removing
// a row and keeping it as cancelled.
bool WriteHeaderRow(const TReceiptHeader& h) {
    bool exists = false;
    if (!HeaderExists(h.ID, &exists)) return false;
    Row values = ReceiptRow(h);
    values << Row{{"Akt", kT}, {"Anul", QString("N")}};
    if (exists) return UpdateRowById("dok", values, h.ID) == 1;
    values.prepend({"ID", h.ID});
    values << Row{{"Wers", 0}};
    return InsertRow("dok", values) == 1;
}

// The purchase a receipt is attached to, when it is a live saved row.
bool SavedPurchase(const QString& purchaseId, bool* saved) {
    *saved = false;
    // No purchase ID is a valid question with the answer "not saved", so this returns true for
    // success.
    if (purchaseId.isEmpty()) return true;
    // A purchase whose Akt is "$" does not count as saved, nor does a cancelled one.
    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("zakupy") +
                                      " WHERE ID = ? AND Anul <> ? AND Akt <> ?",
                                  {purchaseId, kT, QString("$")});
    if (!n.isValid()) return false;
    *saved = n.toLongLong() > 0;
    return true;
}

// Gives every line back to its own receipt by copying IDwz into IDf, so no earlier owner has to be
// remembered. It opens no transaction: the line and header updates stand or fall together only
// inside one held by the caller.
bool ReturnReceipt(const QString& receiptId) {
    return ExecSql("UPDATE " + Tab("spec") + " SET IDf = IDwz, IDpar = ?, Akt = ? WHERE " + kReceiptLines,
                   {QString(""), kT, receiptId, receiptId}) == 1 &&
           UpdateRows("dok", {{"NrK", QString("")}, {"RejVKO", QString("")}, {"Akt", kT}}, "ID = ?",
                      {receiptId}) == 1;
}

// Collects the receipt IDs first and updates afterwards, so the query on spec is closed before its
// rows change. Example: purchase F owns lines of R1 with an empty IDpar and of R2 with "$";
// unconfirmedOnly returns R2 alone, otherwise both go back.
bool ReturnReceipts(const QString& purchaseId, bool unconfirmedOnly) {
    QStringList receipts;
    {
        TDataSet ds;
        // Lines whose IDwz is empty, null or the purchase's own ID did not come from a receipt and
        // stay with the purchase.
        QString sql = "SELECT DISTINCT IDwz FROM " + Tab("spec") +
                      " WHERE IDf = ? AND IDwz IS NOT NULL AND IDwz <> ? AND IDwz <> ?";
        QVariantList params{purchaseId, QString(""), purchaseId};
        if (unconfirmedOnly) {
            sql += " AND IDpar = ?";
            params << QString("$");
        }
        if (!OpenQuery(ds, sql, params)) return false;
        for (; !ds.Eof(); ds.Next()) receipts << ds.Str("IDwz");
    }
    {
        // Receipts pointing at the purchase whose lines already went back elsewhere.
        TDataSet ds;
        // The "$" mark is looked up on lines, so headers are searched only when everything is to
        // be returned. The contains check keeps a receipt found both ways from being returned
        // twice.
        if (!unconfirmedOnly) {
            if (!OpenQuery(ds, "SELECT ID FROM " + Tab("dok") + " WHERE RejVKO = ? AND Typ = ?",
                           {purchaseId, QString("PZ")}))
                return false;
            for (; !ds.Eof(); ds.Next())
                if (!receipts.contains(ds.Str("ID"))) receipts << ds.Str("ID");
        }
    }
    // Stops at the first failure with earlier receipts already updated, so a caller needing all or
    // nothing must hold the transaction.
    for (const QString& r : receipts)
        if (!ReturnReceipt(r)) return false;
    return true;
}

}  // namespace

// The invoice number is tested first because an invoiced receipt may also carry RejVKO; the other
// order would report it as merely attached. Values of blanks only count as empty.
ReceiptState ReceiptStateOf(const QString& RejVKO, const QString& NrK) {
    if (!NrK.trimmed().isEmpty()) return ReceiptState::Invoiced;
    if (!RejVKO.trimmed().isEmpty()) return ReceiptState::Attached;
    return ReceiptState::Standalone;
}

// The result's found flag speaks for the header alone and stays false both for a missing row and
// for a failed query. lineOwners and lineMarks run in parallel: the same index in both means the
// same line.
TReceiptLink ReadReceiptLink(const QString& receiptId) {
    TReceiptLink link;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT RejVKO, NrK FROM " + Tab("dok") + " WHERE ID = ?", {receiptId}) ||
        ds.Eof())
        return link;
    link.found = true;
    link.RejVKO = ds.Str("RejVKO");
    link.NrK = ds.Str("NrK");
    TDataSet ls;
    if (OpenQuery(ls, "SELECT IDf, IDpar FROM " + Tab("spec") +
                          " WHERE " + kReceiptLines + " AND Anul <> ?" + kReceiptLinesOrder,
                  {receiptId, receiptId, kT}))
        for (; !ls.Eof(); ls.Next()) {
            link.lineOwners << ls.Str("IDf");
            link.lineMarks << ls.Str("IDpar");
        }
    return link;
}

// A missing row is treated as a failure and given its own text in LastExecError, so callers can
// pass it on as any other error. Cancelled headers are loaded too, since Anul is not tested.
bool LoadReceiptHeader(const QString& id, TReceiptHeader& h) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {id})) return false;
    if (ds.Eof()) {
        LastExecError = "Nie znaleziono dokumentu";
        return false;
    }
    h.ID = ds.Str("ID");
    h.Rej = ds.Str("Rej");
    h.Nr = int(ds.Int("Nr"));
    h.Rok = ds.Str("Rok");
    h.Mc = ds.Str("Mc");
    h.NrR = ds.Str("NrR");
    h.Dwy = ds.Str("Dwy");
    h.IDk = ds.Str("IDk");
    h.Alias = ds.Str("Alias");
    h.NIP = ds.Str("NIP");
    h.NIPx = ds.Str("NIPx");
    h.Nazw = ds.Str("Nazw");
    h.RejWZ = ds.Str("RejWZ");
    h.RejZS = ds.Str("RejZS");
    h.NB = ds.Str("NB") == "B" ? "B" : "N";
    h.Wart = ds.Float("Wart");
    h.Wal = ds.Str("Wal");
    h.Kurs = ds.Float("Kurs");
    h.przel = RateUnits(ds.Float("Przel"));
    h.status = ds.Str("status");
    h.Notk = ds.Str("Notk");
    h.NrK = ds.Str("NrK");
    h.RejVKO = ds.Str("RejVKO");
    return true;
}

// Clears the list before querying, so after a failure it is empty rather than stale. Cancelled
// lines are left out, which keeps them out of the receipt's value and out of the stock reversal on
// deletion.
bool LoadReceiptLines(const QString& id, QList<TPurchaseLine>& lines) {
    lines.clear();
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE " + kReceiptLines + " AND Anul <> ?" + kReceiptLinesOrder,
                   {id, id, kT}))
        return false;
    for (; !ds.Eof(); ds.Next()) lines << SalesLineFromRow(ds);
    return true;
}

double ReceiptLinesValue(const QList<TPurchaseLine>& lines, bool gross) {
    double sum = 0;
    for (const TPurchaseLine& l : lines)
        sum += RoundTo(2, RoundTo(3, l.il) * (gross ? l.CB : l.CN));
    return RoundTo(2, sum);
}

// An empty result means the number is free. Otherwise the text is either the "already saved"
// message or, with *failed set, a database error, so a caller has to look at both. The receipt's
// own ID is excluded, which lets it be saved again under its number.
QString ReceiptNumberTaken(const TReceiptHeader& h, bool* failed) {
    if (failed) *failed = false;
    // A cancelled receipt keeps its number.
    QString sql = "SELECT COUNT(*) FROM " + Tab("dok") +
                  " WHERE Typ = ? AND Rej = ? AND Rok = ? AND Nr = ? AND ID <> ?";
    QVariantList params{QString("PZ"), h.Rej, h.Rok, h.Nr, h.ID};
    // The month joins both the condition and the parameters; appended last, it keeps the
    // placeholders and values in the same order.
    if (Monthly()) {
        sql += " AND Mc = ?";
        params << h.Mc;
    }
    const QVariant n = QueryValue(sql, params);
    if (!n.isValid()) {
        if (failed) *failed = true;
        return LastExecError;
    }
    if (n.toLongLong() == 0) return {};
    return "Dokument z nr " + h.Rej + "/" + QString::number(h.Nr) + "/" + h.Rok +
           " jest już zapisany";
}

// Returns an empty string on success and the text to show otherwise. With checkNumber and Fkontrol
// present the write runs under the counter lock, otherwise in a transaction opened here.
QString SaveReceiptHeader(TReceiptHeader& h, bool checkNumber) {
    // One transaction; under the register's counter lock it may run again from the start.
    QString refusal;
    auto write = [&]() -> bool {
        // Cleared on each run, so a refusal from an earlier attempt cannot outlive a later
        // successful one.
        refusal.clear();
        if (checkNumber) {
            bool failed = false;
            const QString taken = ReceiptNumberTaken(h, &failed);
            if (!taken.isEmpty()) {
                // Only a number really taken becomes a refusal; a failed check leaves it empty and
                // the database error is reported instead.
                if (!failed) refusal = taken;
                return false;
            }
        }
        if (!WriteHeaderRow(h) || !RefreshReceiptValue(h)) return false;
        // The lines keep the receipt's number, date and supplier.
        return ExecSql("UPDATE " + Tab("spec") +
                           " SET NrR = ?, Data = ?, Alias = ?, Akt = ? WHERE IDwz = ? AND IDf = ?",
                       {h.NrR, h.Dwy, h.Alias, kT, h.ID, h.ID}) == 1;
    };
    if (checkNumber && Fkontrol) {
        // A number checked under the register's counter lock: two workstations saving the same
        // number at once, the second one waits for the first and then finds it taken.
        const QDate date = QDate::fromString(h.Dwy.left(8), "yyyyMMdd");
        // The number passed to the callback is ignored: the one already in h is what gets checked
        // and stored.
        const NumberedSave saved = Fkontrol->SaveNumberedDocument(
            "dok", h.Rej, date.isValid() ? date : QDate::currentDate(), "ZA",
            [&](const DocumentNumber&) { return write(); });
        if (!saved) return !refusal.isEmpty() ? refusal : !saved.error.isEmpty() ? saved.error : LastExecError;
        return {};
    }
    Transaction tx;
    if (!tx.Started()) return LastExecError;
    if (!write()) return refusal.isEmpty() ? LastExecError : refusal;
    if (!tx.Commit()) return LastExecError;
    return {};
}

// Creates the header if it is not stored yet, so a first line can be added before the header is
// saved; an existing header gets only its value refreshed. The caller's line is filled in place
// with the receipt's identity, number, date and supplier.
bool AddReceiptLine(TReceiptHeader& h, TPurchaseLine& line) {
    Transaction tx;
    if (!tx.Started()) return false;
    bool exists = false;
    if (!HeaderExists(h.ID, &exists)) return false;
    if (!exists && !WriteHeaderRow(h)) return false;
    // Cancelled lines count towards the maximum, so their positions are not handed out again.
    const QVariant top =
        QueryValue("SELECT MAX(Poz) FROM " + Tab("spec") + " WHERE " + kReceiptLines, {h.ID, h.ID});
    // A receipt without lines has no maximum, so a missing value is an error only when
    // LastExecError says so.
    if (!top.isValid() && !LastExecError.isEmpty()) return false;
    if (line.ID.isEmpty()) line.ID = NewRecordId("PZ");
    line.IDf = h.ID;
    line.IDwz = h.ID;
    line.IDpar.clear();
    line.Typ = "PZ";
    line.PR = "P";
    line.NrR = h.NrR;
    line.Data = h.Dwy;
    line.Alias = h.Alias;
    // With a highest position of 4 the new line gets 5; with no lines the missing value converts
    // to 0 and the line gets 1.
    line.Poz = int(top.toLongLong()) + 1;
    line.NB = h.NB;
    line.UZ = CurrentUserAlias;
    line.Akt = kT;
    line.Anul = "N";
    line.Wers = 0;
    line.LOK = LocationNumber;
    if (line.Mag.isEmpty()) line.Mag = "1";
    // TU "T" with a code gives "3", TU "U" gives "1", and everything else "0", including "T" with
    // an empty code.
    line.KA = line.TU == "T" && !line.Kod.isEmpty() ? "3" : line.TU == "U" ? "1" : "0";
    if (InsertRow("spec", SalesLineRow(line)) != 1) return false;
    if (!PostPurchaseLineStock(line, +1, true)) return false;
    if (!RefreshReceiptValue(h)) return false;
    return tx.Commit();
}

// Reverses stock from the stored row, not from the caller's copy, so what is taken back matches
// what the database holds. The IDwz condition refuses a line of another receipt.
bool RemoveReceiptLine(TReceiptHeader& h, const QString& lineId) {
    Transaction tx;
    if (!tx.Started()) return false;
    TPurchaseLine stored;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE ID = ? AND IDwz = ?",
                       {lineId, h.ID}))
            return false;
        if (ds.Eof()) {
            LastExecError = "Nie znaleziono pozycji";
            return false;
        }
        stored = SalesLineFromRow(ds);
    }
    // Every line is first marked cancelled, then deleted only if Wers is still 0; with another
    // Wers it stays as a cancelled row. The value is refreshed last, when the line no longer
    // counts.
    if (!PostPurchaseLineStock(stored, -1, false) ||
        UpdateRowById("spec", {{"Akt", kT}, {"Anul", kT}}, lineId) != 1 ||
        ExecSql("DELETE FROM " + Tab("spec") + " WHERE ID = ? AND Wers = 0", {lineId}) != 1 ||
        !RefreshReceiptValue(h))
        return false;
    return tx.Commit();
}

// Refuses while the receipt has an invoice number or points at a live saved purchase. A RejVKO
// naming an unsaved or cancelled purchase does not block deletion.
TReceiptResult DeleteReceipt(const QString& receiptId) {
    if (receiptId.isEmpty()) return Refused({});
    TReceiptHeader h;
    if (!LoadReceiptHeader(receiptId, h)) return Failed();
    bool saved = false;
    if (!SavedPurchase(h.RejVKO, &saved)) return Failed();
    if (!h.NrK.trimmed().isEmpty() || saved)
        return Refused("Dokument PZ jest dołączony do faktury " +
                       (h.NrK.isEmpty() ? h.RejVKO : h.NrK) +
                       ". Najpierw odłącz go od faktury.");
    Transaction tx;
    if (!tx.Started()) return Failed();
    QList<TPurchaseLine> lines;
    // The lines must be read and their stock reversed before the update below marks them
    // cancelled, because LoadReceiptLines skips cancelled lines.
    if (!LoadReceiptLines(receiptId, lines)) return Failed();
    for (const TPurchaseLine& l : lines)
        if (!PostPurchaseLineStock(l, -1, false)) return Failed();
    const QString spec = Tab("spec");
    if (ExecSql("UPDATE " + spec + " SET Anul = ?, Akt = ? WHERE " + kReceiptLines + " AND Anul <> ?",
                {kT, kT, receiptId, receiptId, kT}) != 1 ||
        ExecSql("DELETE FROM " + spec + " WHERE " + kReceiptLines + " AND Wers = 0", {receiptId, receiptId}) != 1 ||
        UpdateRowById("dok", {{"Anul", kT}, {"Akt", kT}}, receiptId) != 1 ||
        ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ? AND Wers = 0", {receiptId}) != 1)
        return Failed();
    if (!tx.Commit()) return Failed();
    return Done();
}

// Only an invoice number from a different purchase blocks attaching, so repeating it for the same
// purchase is allowed. NrK is not written here: a receipt without one reads as Attached
// afterwards, not Invoiced.
TReceiptResult AttachGoodsReceipt(const QString& purchaseId, const QString& receiptId) {
    if (receiptId.trimmed().isEmpty() || purchaseId.isEmpty()) return Refused({});
    TReceiptHeader h;
    if (!LoadReceiptHeader(receiptId, h)) return Failed();
    if (!h.NrK.trimmed().isEmpty() && h.RejVKO != purchaseId)
        return Refused("Dokument PZ " + h.NrR + " jest już zafakturowany na fakturze " + h.NrK);
    Transaction tx;
    if (!tx.Started()) return Failed();
    // The "$" put on the lines marks the attachment as unconfirmed; ReturnUnconfirmedReceipts
    // finds the receipts to give back by it.
    if (UpdateRows("dok", {{"RejVKO", purchaseId}, {"Akt", kT}}, "ID = ?", {receiptId}) != 1 ||
        ExecSql("UPDATE " + Tab("spec") + " SET IDf = ?, IDpar = ?, Akt = ? WHERE " + kReceiptLines,
                {purchaseId, QString("$"), kT, receiptId, receiptId}) != 1)
        return Failed();
    if (!tx.Commit()) return Failed();
    return Done();
}

// Called from the register it refuses when the purchase is live and saved; otherwise the caller is
// expected to be working on the purchase itself, and no such check is made.
TReceiptResult DetachGoodsReceipt(const QString& receiptId, bool fromRegister) {
    if (receiptId.isEmpty()) return Refused({});
    TReceiptHeader h;
    if (!LoadReceiptHeader(receiptId, h)) return Failed();
    if (fromRegister) {
        bool saved = false;
        if (!SavedPurchase(h.RejVKO, &saved)) return Failed();
        if (saved)
            return Refused("Dokument PZ należy do zapisanej faktury " + h.NrK +
                           ". Odłącz go w fakturze zakupu (Usuń PZ z Fa).");
    }
    Transaction tx;
    if (!tx.Started() || !ReturnReceipt(receiptId) || !tx.Commit()) return Failed();
    return Done();
}

bool ReturnUnconfirmedReceipts(const QString& purchaseId) { return ReturnReceipts(purchaseId, true); }
bool ReturnAllReceipts(const QString& purchaseId) { return ReturnReceipts(purchaseId, false); }

// Placeholders are positional, so each condition must add its parameter in the same step and order
// as its text. Both dates are inclusive, and cancelled receipts are left out.
TSqlText BuildReceiptListSql(const TReceiptFilter& f) {
    TSqlText t;
    // Read down the (kind, date) index, or the (kind, supplier) one, whatever the statistics say:
    // taken (ANALYZE), they make the receipts not yet invoiced look fewer read by their empty
    // invoice number, and the year is sorted for every page.
    const QString hint = f.alias.isEmpty() ? IndexedBy("dok", {"Typ", "Dwy"})
                                           : IndexedBy("dok", {"Typ", "Alias"});
    t.sql = "SELECT * FROM " + Tab("dok") + hint +
            " WHERE Dwy >= ? AND Dwy <= ? AND Typ = ? AND Anul <> ?";
    t.params = {f.from, f.to, QString("PZ"), kT};
    if (f.notInvoicedOnly) {
        // An empty and a null invoice number both mean not invoiced, and SQL equality alone would
        // miss the null.
        t.sql += " AND (NrK = ? OR NrK IS NULL)";
        t.params << QString("");
    }
    if (!f.alias.isEmpty()) {
        t.sql += " AND Alias = ?";
        t.params << f.alias;
    }
    // The name text is applied only when sorting by name; under any other order it is ignored.
    if (f.order == 3 && !f.nameText.isEmpty()) {
        t.sql += " AND " + LikeCI("Nazw");
        t.params << LikePattern(f.nameText);
    }
    // Each order ends with ID, so rows with equal keys keep a fixed sequence and do not shift
    // between pages. Unknown values fall back to newest first.
    switch (f.order) {
        case 2: t.sql += " ORDER BY NrR, ID"; break;
        case 3: t.sql += " ORDER BY Nazw, Dwy, ID"; break;
        case 4: t.sql += " ORDER BY RejWZ, ID"; break;
        default: t.sql += " ORDER BY Dwy DESC, ID DESC"; break;
    }
    return t;
}

}  // namespace trovela
