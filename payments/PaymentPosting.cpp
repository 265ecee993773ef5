/*
 * Turns a payment described by its caller into database rows: a header in `platn`, an allocation
 * in `platny` and an amount in the channel's report in `rapkb`. PostDirectPayment checks the
 * input, finds or makes the register, and passes WritePayment as a callback to
 * SaveNumberedDocument, which supplies the number the rows carry. WritePayment binds the report
 * first, because the header stores the report's number, and posts the amount last. The helpers
 * answer false on a failed statement, and PostDirectPayment turns that into the error text of its
 * result.
 */
#include "payments/PaymentPosting.h"

#include <QDate>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"

namespace trovela {

// PostDirectPayment relies on the empty answer to refuse an unknown kind before it touches the
// database.
QString PaymentChannel(const QString& kind) {
    if (kind == "KP" || kind == "KW") return "K";
    if (kind == "BP" || kind == "BW") return "B";
    if (kind == "VP") return "V";
    return {};
}

// No kind stands for a card payout, so channel V occurs with "i" alone.
QString PaymentDirection(const QString& kind) {
    if (kind == "KP" || kind == "BP" || kind == "VP") return "i";
    if (kind == "KW" || kind == "BW") return "o";
    return {};
}

// The cut is made on the finished text, so a long number costs the amount at the end first.
// "wpłata za " takes 10 characters and the brackets with their spaces 4, which leaves 86 for
// number and amount; a payout's longer opening leaves 85.
QString PaymentTitle(bool receipt, const QString& number, double amount) {
    const QString title = QString(receipt ? "wpłata za " : "wypłata za ") + number + "  (" +
                          FormatAmount(amount) + ")";
    return title.left(100);
}

bool PaymentRegisterOf(const QString& kind, QString* rej, int tag) {
    rej->clear();
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT Nazw, Nazw2, Nazw3, Pole2 FROM " + Tab("defs") +
                       " WHERE Pole = ? AND (Anul <> ? OR Anul IS NULL) ORDER BY N1 DESC, Nazw",
                   {QString("RF"), QString("T")}))
        return false;
    // Each of the three keeps the first match it meets, so the query's order settles ties.
    QString first, own, byDefault;
    for (; !ds.Eof(); ds.Next()) {
        const QString regKind = ds.Str("Nazw2"), user = ds.Str("Nazw3");
        // The test asks whether the payment kind contains the register's text: "KP" matches kind
        // KP, and so would "K". Empty texts are skipped first because every string contains the
        // empty one.
        if (regKind.isEmpty() || !kind.contains(regKind)) continue;
        if (!user.isEmpty() && user != CurrentUserAlias) continue;
        const QString symbol = ds.Str("Nazw");
        if (first.isEmpty()) first = symbol;
        if (own.isEmpty() && !user.isEmpty()) own = symbol;
        if (byDefault.isEmpty() && ds.Str("Pole2") == "T") byDefault = symbol;
    }
    *rej = !own.isEmpty() ? own : !byDefault.isEmpty() ? byDefault : first;
    // True with an empty symbol means that the query worked but no register fits;
    // PostDirectPayment then makes one.
    return true;
}

// Finding no card is not a failure: ok stays true, found stays false and the texts are empty.
// Callers must test ok for database errors and found for a missing client.
PaymentClient LoadPaymentClient(const QString& alias, const QString& id, int tag) {
    PaymentClient c;
    TDataSet ds(tag);
    const QString cols = "SELECT ID, Nazw, Nazw2, Ulic, KodP, Mias, BankN FROM " + Tab("klienci");
    auto take = [&] {
        c.found = true;
        c.id = ds.Str("ID");
        c.nazw = ds.Str("Nazw") + ds.Str("Nazw2");
        c.ulic = ds.Str("Ulic");
        c.kodp = ds.Str("KodP");
        c.mias = ds.Str("Mias");
        c.bankN = ds.Str("BankN");
    };
    // The alias names the client only when exactly one live card carries it.
    if (!alias.isEmpty()) {
        if (!OpenQuery(ds, cols + " WHERE Alias = ? AND (Anul <> ? OR Anul IS NULL)",
                       {alias, QString("T")})) {
            c.ok = false;
            return c;
        }
        if (!ds.Eof()) {
            take();
            ds.Next();
            // The second Next is the test for a shared alias: reaching the end here means the card
            // just taken was the sole one.
            if (ds.Eof()) return c;
            // Two or more cards share the alias, so the first one's data is dropped. Otherwise it
            // would remain as the answer when the ID is empty or finds nothing.
            c = {};
        }
    }
    if (!id.isEmpty()) {
        // Unlike the alias query, this one does not look at Anul, so a cancelled card still
        // supplies the name and address.
        if (!OpenQuery(ds, cols + " WHERE ID = ?", {id})) {
            c.ok = false;
            return c;
        }
        if (!ds.Eof()) {
            take();
            c.id = id;
        }
    }
    return c;
}

// Dates are compared as "yyyyMMdd" text, which sorts in date order; another format would break
// both the query and the comparisons below. Use nrR only after a true answer, since it is filled
// before the last write has succeeded.
bool BindPaymentReport(const QString& channel, const QString& date, QString* nrR, int tag) {
    TDataSet ds(tag);
    if (!OpenQuery(
            ds,
            "SELECT TOP 1 NrR FROM " + Tab("rapkb") +
                " WHERE KB = ? AND Data <= ? AND DataK >= ? AND Anul <> ? ORDER BY Data DESC",
            {channel, date, date, QString("T")}))
        return false;
    if (!ds.Eof()) {
        *nrR = ds.Str("NrR");
        return true;
    }
    if (!OpenQuery(ds,
                   "SELECT TOP 1 ID, NrR, Data, DataK FROM " + Tab("rapkb") +
                       " WHERE KB = ? AND Anul <> ? ORDER BY DataK DESC",
                   {channel, QString("T")}))
        return false;
    if (!ds.Eof()) {
        *nrR = ds.Str("NrR");
        // No report covers the date, so the one ending last is widened on the side that falls
        // short. With reports 20240101-20240131 and 20240301-20240331, a payment of 20240210 moves
        // the second one's Data back to 20240210 and leaves its DataK alone. Akt is set to "T" in
        // either case.
        Row values{{"Akt", QString("T")}};
        if (date < ds.Str("Data")) values << std::pair{QString("Data"), QVariant(date)};
        if (date > ds.Str("DataK")) values << std::pair{QString("DataK"), QVariant(date)};
        const QString id = ds.Str("ID");
        ds.Close();
        // Any count other than one row is a failure, so a report that has vanished meanwhile stops
        // the posting.
        return UpdateRowById("rapkb", values, id, tag) == 1;
    }
    ds.Close();
    const QString year = date.left(4), month = date.mid(4, 2);
    QString idPrefix, rej, wsk = "o", mc = month;
    if (channel == "K") {
        idPrefix = "RK";
        // The cash report's symbol can be set by the user; a blank setting falls back to "RK". The
        // other channels have fixed symbols.
        rej = Settings().Text("RK").trimmed();
        if (rej.isEmpty()) rej = "RK";
        *nrR = Fkontrol->FormatPaymentNumber(rej, "1", month, year);
    } else if (channel == "B") {
        idPrefix = rej = "RB";
        wsk.clear();
        *nrR = Fkontrol->FormatPaymentNumber(rej, "1", month, year);
    } else {
        // Card reports carry no month: a first one made for 20240510 is numbered "VB/1/2024" and
        // its Mc stays empty.
        idPrefix = rej = "VB";
        mc.clear();
        *nrR = rej + "/1/" + year;
    }
    // The new report spans just the payment's day and starts with zero totals. WritePayment adds
    // the amount later through PostToCashReport, so putting it in here would count it twice.
    return InsertRow("rapkb",
                     {{"ID", NewRecordId(idPrefix)},
                      {"Data", date},
                      {"DataK", date},
                      {"KB", channel},
                      {"Wsk", wsk},
                      {"NrR", *nrR},
                      {"Rej", rej},
                      {"Nr", 1},
                      {"Rok", year},
                      {"Mc", mc},
                      {"Sp", 0.0},
                      {"Wp", 0.0},
                      {"Wy", 0.0},
                      {"UZ", CurrentUserAlias},
                      {"Lok", LocationNumber},
                      {"Akt", QString("T")},
                      {"Anul", QString("N")},
                      {"Wers", 0}},
                     tag) == 1;
}

namespace {

// Writes the payment under its number: report, header, allocation, report totals.
bool WritePayment(const QString& kind, const DirectPayment& p, const DocumentNumber& n,
                  PostedPayment* out, int tag) {
    const QString channel = PaymentChannel(kind), direction = PaymentDirection(kind);
    const bool cash = channel == "K";
    QString rapK;
    // This may stretch or create a report, so it belongs in the same transaction as the header
    // that refers to it.
    if (!BindPaymentReport(channel, p.date, &rapK, tag)) return false;
    const PaymentClient client = LoadPaymentClient(p.clientAlias, p.clientId, tag);
    // Only a failed look-up stops the payment; a client who is not found gives a header with an
    // empty name.
    if (!client.ok) return false;
    const bool receipt = direction == "i";
    // A payout's title names titleNr when there is one, while RejD and Fak keep docNr, so the
    // title and the link to the document may show different numbers.
    const QString titleNr = receipt || p.titleNr.isEmpty() ? p.docNr : p.titleNr;
    const QString title = PaymentTitle(receipt, titleNr, p.amount);
    const QString id = NewRecordId(kind);
    // Card payments are numbered by year, hence no month in the header.
    const QString mc = channel == "V" ? QString() : p.date.mid(4, 2);
    if (InsertRow("platn",
                  {{"ID", id},
                   {"KB", channel},
                   {"Ki", direction},
                   {"NrR", n.NrR},
                   {"Rej", n.Rej},
                   {"Rok", p.date.left(4)},
                   {"Mc", mc},
                   {"Nr", n.Nr},
                   {"RapK", rapK},
                   {"LOK", LocationNumber},
                   {"Anul", QString("N")},
                   {"Wers", 0},
                   {"BankN", cash ? QString() : p.account},
                   {"Bank", cash ? QString() : p.bankName},
                   {"kBankN", QString()},
                   {"kBank", QString()},
                   {"Data", p.date},
                   {"IDk", p.clientId},
                   {"Alias", p.clientAlias},
                   {"Nazw", client.nazw},
                   {"Nazw2", QString()},
                   {"Ulic", cash ? client.ulic : QString()},
                   {"Kodp", cash ? client.kodp : QString()},
                   {"Mias", cash ? client.mias : QString()},
                   {"RFp", p.family},
                   {"IDd", p.docId},
                   {"RejD", p.docNr},
                   {"Fak", p.docNr},
                   {"Wart", p.amount},
                   {"Wal", p.currency},
                   {"Tytul", title},
                   {"Opis", QString()},
                   {"UZ", CurrentUserAlias},
                   {"Akt", QString("T")}},
                  tag) != 1)
        return false;
    QString allocationId;
    // A payment without a document ID gets a header and a report entry but no allocation, and
    // allocationId stays empty.
    if (!p.docId.isEmpty()) {
        allocationId = NewRecordId(kind);
        if (InsertRow("platny",
                      {{"ID", allocationId},
                       {"IDp", id},
                       {"Data", p.date},
                       {"NrR", n.NrR},
                       {"RFp", p.family},
                       {"IDd", p.docId},
                       {"RejD", p.docNr},
                       {"Fak", p.docNr},
                       {"Wart", p.amount},
                       {"Wal", p.currency},
                       {"UZ", CurrentUserAlias},
                       {"LOK", LocationNumber},
                       {"Akt", QString("T")},
                       {"Anul", QString("N")},
                       {"Wers", 0}},
                      tag) != 1)
            return false;
    }
    // The amount goes into the report with its sign: a receipt taken back lowers the receipts.
    if (!Fkontrol->PostToCashReport(channel, direction, p.date, p.amount, tag)) return false;
    // The result is filled after the last write has succeeded, so a false return leaves these
    // fields as they were.
    out->id = id;
    out->allocationId = allocationId;
    out->rej = n.Rej;
    out->nr = n.Nr;
    out->nrR = n.NrR;
    out->rapK = rapK;
    out->title = title;
    return true;
}

// A register whose symbol and kind are the payment kind.
bool AddPaymentRegister(const QString& kind, int tag) {
    // Nazw2 equal to the kind and an empty Nazw3 let PaymentRegisterOf find this register for that
    // kind and for every user. Pole2 "N" keeps it from counting as the default.
    return InsertRow("defs",
                     {{"ID", NewRecordId(kind)},
                      {"Pole", QString("RF")},
                      {"Pole2", QString("N")},
                      {"Nazw", kind},
                      {"Nazw2", kind},
                      {"Nazw3", QString()},
                      {"N1", 0},
                      {"Akt", QString("T")},
                      {"Anul", QString("N")},
                      {"Wers", 0}},
                     tag) == 1;
}

}  // namespace

PostedPayment PostDirectPayment(const QString& kind, const DirectPayment& p, int tag) {
    PostedPayment out;
    out.kind = kind;
    if (PaymentChannel(kind).isEmpty()) {
        out.error = "Nieznany rodzaj płatności " + kind;
        return out;
    }
    if (!Fkontrol) {
        out.error = "Brak usług wspólnych programu";
        return out;
    }
    // An impossible day such as "20240230" is refused here, because later steps cut year and month
    // out of the text without checking them.
    const QDate date = QDate::fromString(p.date, "yyyyMMdd");
    if (!date.isValid()) {
        out.error = "Niepoprawna data płatności " + p.date;
        return out;
    }
    // Card payments number by year whatever the payment setting says, without its template.
    const QString family = kind == "VP" ? QString("WY") : QString("KP");
    // Shared by both branches below; the callback writes its results into `out` by reference, and
    // this lambda adds the outcome.
    auto numbered = [&](const QString& rej) {
        const NumberedSave s = Fkontrol->SaveNumberedDocument(
            "platn", rej, date, family,
            [&](const DocumentNumber& n) { return WritePayment(kind, p, n, &out, tag); }, tag);
        out.ok = s.ok;
        if (!s.ok) out.error = s.error;
    };
    QString rej;
    if (!PaymentRegisterOf(kind, &rej, tag)) {
        out.error = LastExecError;
        return out;
    }
    if (!rej.isEmpty()) {
        numbered(rej);
    } else {
        // The first payment of a kind without a register makes the register, in the same
        // transaction as the payment.
        Transaction tx(tag);
        if (!tx.Started()) {
            out.error = LastExecError;
            return out;
        }
        if (!AddPaymentRegister(kind, tag)) {
            // The text is copied before the rollback so that the rollback cannot replace it.
            out.error = LastExecError;
            tx.Rollback();
            return out;
        }
        // AddPaymentRegister used the kind as the symbol, so this numbers in the register just
        // made.
        numbered(kind);
        // ok was set while this transaction was still open, so a failed commit has to withdraw it.
        if (out.ok && !tx.Commit()) {
            out.ok = false;
            out.error = LastExecError;
        }
    }
    // WritePayment may have filled the IDs before a later step failed, and they would point to
    // rows that were not kept. The other fields have meaning only when ok is true.
    if (!out.ok) {
        out.id.clear();
        out.allocationId.clear();
        if (out.error.isEmpty()) out.error = LastExecError;
    }
    return out;
}

// The wrappers choose the kind and nothing else. The sign is not checked: an amount of -50 is
// written as a KP with Wart -50, not turned into a KW.
PostedPayment PostCashReceipt(const DirectPayment& p, int tag) {
    return PostDirectPayment("KP", p, tag);
}
PostedPayment PostCashPayout(const DirectPayment& p, int tag) {
    return PostDirectPayment("KW", p, tag);
}
PostedPayment PostBankReceipt(const DirectPayment& p, int tag) {
    return PostDirectPayment("BP", p, tag);
}
PostedPayment PostBankPayout(const DirectPayment& p, int tag) {
    return PostDirectPayment("BW", p, tag);
}
PostedPayment PostCardPayment(const DirectPayment& p, int tag) {
    return PostDirectPayment("VP", p, tag);
}

}  // namespace trovela
