/*
 * Changes sales documents in `faktury`, their lines in `spec` and Tax-Free forms in `dok`, and
 * answers each change as a TSalesOpResult built by Failed or Done. Deletion and the Tax-Free form
 * open their own transaction, while the two receipts do their writing in a callback that
 * SaveNumberedDocument runs with the new number. Statements report errors through LastExecError,
 * and LastRowsAffected must be read right after the update it concerns. The links a receipt writes
 * (IDpar on lines, RejPAR on headers) are what the deletion later reads to undo it.
 */
#include "sales/lists/SalesRegisterOps.h"

#include <QHash>
#include <QSqlRecord>

#include "core/HomeCurrency.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/SqlRounding.h"
#include "core/Values.h"
#include "core/forms/NumberField.h"
#include "sales/corrections/CorrectionRecord.h"
#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesOpening.h"
#include "sales/editor/SalesRecord.h"
#include "sales/recurring/DocumentLists.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The set value of the Anul and Akt marks; live rows are found by Anul <> "T", and nearly all
// writes here set Akt to it.
const QString kT = "T";

// An empty error falls back to LastExecError, then to a general text, so a failed result carries a
// message. A bare Failed() therefore has to come before another statement can replace
// LastExecError.
TSalesOpResult Failed(const QString& error = {}) {
    TSalesOpResult r;
    r.error = error.isEmpty() ? LastExecError : error;
    if (r.error.isEmpty()) r.error = "Nie udało się zapisać zmian";
    return r;
}

TSalesOpResult Done(const QString& id = {}, const QString& nrR = {}) {
    TSalesOpResult r;
    r.ok = true;
    r.ID = id;
    r.NrR = nrR;
    return r;
}

// The `faktury` row by its ID, open on ds; false with "Nie znaleziono dokumentu" when missing.
bool ReadDocument(const QString& id, TDataSet& ds) {
    // A failed query and a missing row both answer false; the missing row sets LastExecError
    // itself, so the caller's bare Failed() reports either one.
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("faktury") + " WHERE ID = ?", {id})) return false;
    if (ds.Eof()) {
        LastExecError = "Nie znaleziono dokumentu";
        return false;
    }
    return true;
}

// The loyalty points the document earned come off its client, when the client has more.
bool TakeBackLoyaltyPoints(const QString& clientId, double value) {
    // With the setting off or no client on the document there is nothing to take, which counts as
    // success so that the deletion goes on.
    if (Settings().Text("KSK") != "T" || clientId.isEmpty()) return true;
    const double factor = ParseTypedNumber(Settings().Text("PKTROZL", "0")).value_or(0);
    const qint64 points = qint64(VariantRound0(value * factor));
    // One statement: two stations taking points off one client at once each take theirs.
    const QString pkt = "COALESCE(pkt, 0)";
    // With a factor of 0.1 a document of 250.00 takes 25 points: a balance of 40 becomes 15, but a
    // balance of exactly 25 stays, since the comparison is strict. A negative value adds points
    // instead: -100.00 turns 40 into 50. A client row that no longer exists is no failure, because
    // only the statement's success is tested.
    return ExecSql("UPDATE " + Tab("klienci") + " SET pkt = CASE WHEN ? < " + pkt + " THEN " + pkt +
                       " - ? ELSE pkt END, Akt = ? WHERE ID = ?",
                   {points, points, kT, clientId}) == 1;
}

// Fills the text with N up to ten characters so that a single position can be overwritten by
// index; a longer text is returned as it is.
QString Padded(QString wsk) {
    while (wsk.size() < 10) wsk += 'N';
    return wsk;
}

}  // namespace

// Steps run from the header mark through journal, points, receipt links, stock and lines to the
// header's removal. Each failure returns before Commit, so a new step must also sit before the
// Commit of the path it belongs to, and corrections have a Commit of their own.
TSalesOpResult DeleteSalesDocument(const QString& id, bool cancelLines) {
    if (id.isEmpty()) return Failed("Nie znaleziono dokumentu");
    Transaction tx;
    if (!tx.Started()) return Failed();
    // The header is marked deleted first: its row's lock makes a second station deleting the
    // document wait, and then find it gone, before it reads the lines whose stock it would give
    // back.
    if (ExecSql("UPDATE " + Tab("faktury") + " SET Anul = ?, Akt = ? WHERE ID = ? AND Anul <> ?",
                {kT, kT, id, kT}) != 1)
        return Failed();
    // The update succeeds even when it matches nothing, so the row count is what tells a missing
    // or already deleted document from a live one.
    if (LastRowsAffected() == 0) return Failed("Nie znaleziono dokumentu");
    TDataSet h;
    // The row is still there, only marked, so its kind, number, client and value can be read now
    // for the steps below; the last step may remove it.
    if (!ReadDocument(id, h)) return Failed();
    const QString typ = h.Str("Typ"), nrR = h.Str("NrR"), rejPar = h.Str("RejPAR");
    const QString clientId = h.Str("IDk");
    const double wart = h.Float("Wart");
    h.Close();
    // The journal entry is skipped when the shared `dane` object does not exist, but a failed
    // entry stops the deletion.
    if (dane && !dane->WriteJournal(id, "FAK", "U", nrR)) return Failed();
    if (!TakeBackLoyaltyPoints(clientId, wart)) return Failed();

    const QString spec = Tab("spec");
    // Applies to receipts whose RejPAR names an invoice, as ReceiptFromInvoice writes it. Only
    // IDpar is cleared and IDf keeps pointing to the invoice, so the line steps below, which
    // select by IDf, pass those lines by and their stock is not posted back.
    if (typ == "PAR" && !rejPar.isEmpty()) {
        // A receipt issued from an invoice owns no lines: they go back to the invoice with their
        // stock, and the invoice may be given a receipt again.
        if (ExecSql("UPDATE " + spec + " SET IDpar = ?, Akt = ? WHERE IDpar = ? AND IDf <> ?",
                    {QString(), kT, id, id}) != 1 ||
            ExecSql("UPDATE " + Tab("faktury") +
                        " SET RejPAR = ?, Akt = ? WHERE NrR = ? AND RejPAR = ? AND Anul <> ?",
                    {QString(), kT, rejPar, nrR, kT}) != 1)
            return Failed();
    }
    // Any kind beginning with K ends here with its own Commit; cancelLines has no effect on it.
    // The journal entry and the points above are already part of the same transaction.
    if (typ.startsWith('K')) {
        // A correction gives its pairs' stock back by the correction rule and goes with them.
        if (!DeleteSalesCorrection(id)) return Failed();
        if (!tx.Commit()) return Failed();
        return Done(id, nrR);
    }
    // Without cancelLines the document's lines stay live and their stock is not touched, although
    // the header goes.
    if (cancelLines) {
        if (WarehouseEnabled == "T") {
            // The live lines are collected before they are marked below; marked first, this query
            // would find none and no stock would return. Lines cancelled earlier are left out, so
            // their stock is not given back a second time.
            QList<TSalesLine> lines;
            {
                TDataSet ds;
                if (!OpenQuery(ds, "SELECT * FROM " + spec + " WHERE IDf = ? AND Anul <> ?",
                               {id, kT}))
                    return Failed();
                for (; !ds.Eof(); ds.Next()) lines << SalesLineFromRow(ds);
            }
            // The factor -1 reverses the line's posting; one line that cannot be posted abandons
            // the whole deletion.
            for (const TSalesLine& l : lines)
                if (!PostLineStock(l, -1)) return Failed();
        }
        // All lines are marked first and then those with Wers 0 are removed, so what remains is
        // already cancelled and carries the Akt mark.
        if (ExecSql("UPDATE " + spec + " SET Anul = ?, Akt = ? WHERE IDf = ?", {kT, kT, id}) != 1 ||
            ExecSql("DELETE FROM " + spec + " WHERE IDf = ? AND Wers = 0", {id}) != 1)
            return Failed();
    }
    // Purchases refer to an internal invoice by its number, not its ID; emptying RejVWE frees them
    // from it.
    if (typ == "VWE" &&
        ExecSql("UPDATE " + Tab("zakupy") + " SET RejVWE = ?, Akt = ? WHERE RejVWE = ?",
                {QString(), kT, nrR}) != 1)
        return Failed();
    // A header with a Wers other than 0 does not match and stays with the mark set at the start;
    // deleting no row is a success here.
    if (ExecSql("DELETE FROM " + Tab("faktury") + " WHERE ID = ? AND Wers = 0", {id}) != 1)
        return Failed();
    if (!tx.Commit()) return Failed();
    return Done(id, nrR);
}

// For a Wart of 123.45 and 23.45 still due, Zap becomes 100.00; a due of 0 makes Zap equal to the
// rounded Wart, which is a document paid in full. The payment date is not changed.
TSalesOpResult SetSalesStillDue(const QString& id, double due) {
    // The value to the grosz as the list shows it (RoundTo), on every engine alike: the engines'
    // own ROUND gives a half grosz another grosz on MariaDB and Firebird.
    if (ExecSql("UPDATE " + Tab("faktury") + " SET Zap = " + RoundedSql("Wart", 2, DialectOfTag(0)) +
                    " - ?, Akt = ? WHERE ID = ?",
                {RoundTo(2, due), kT, id}) != 1)
        return Failed();
    if (LastRowsAffected() == 0) return Failed("Nie znaleziono dokumentu");
    return Done(id);
}

// Only Dpl is emptied; the paid amount in Zap stays as it was.
TSalesOpResult ClearSalesPaymentDate(const QString& id) {
    if (UpdateRowById("faktury", {{"Dpl", QString()}, {"Akt", kT}}, id) != 1) return Failed();
    if (LastRowsAffected() == 0) return Failed("Nie znaleziono dokumentu");
    return Done(id);
}

TSalesOpResult ReservationFromProforma(const QString& proformaId) {
    // The pro-forma list's conversion, refusing a pro-forma already converted.
    const TReservationResult r =
        ConvertProformaToReservation(proformaId, QDate::currentDate(), true);
    // The conversion's own message is passed on, among them the refusal of a pro-forma already
    // converted.
    if (!r.ok) return Failed(r.error);
    return Done(r.id, r.nrR);
}

// Copies the invoice's header under a new number and lets the invoice's lines serve both
// documents. No line is created and no stock is posted here, because the goods already left with
// the invoice's lines.
TSalesOpResult ReceiptFromInvoice(const QString& invoiceId, const QString& rej, const QDate& date) {
    if (rej.isEmpty()) return Failed("Należy wybrać rejestr Paragonu");
    if (!Fkontrol) return Failed("Brak usług wspólnych programu");
    TDataSet f;
    if (!ReadDocument(invoiceId, f)) return Failed();
    // The whole invoice row is kept under lower-case column names, so lookups do not depend on the
    // case in which the database returns them. A column that is absent reads as empty text or 0.
    QVariantMap inv;
    for (int i = 0; i < f.FieldCount(); ++i) inv.insert(f.FieldName(i).toLower(), f.Field(i));
    f.Close();
    auto text = [&](const char* c) { return inv.value(QString(c).toLower()).toString(); };
    auto money = [&](const char* c) { return RoundTo(2, inv.value(QString(c).toLower()).toDouble()); };
    QString id, nrR;
    // The number is known only inside the callback, so the ID, the formatted number and all three
    // writes are made there; id and nrR are captured by reference to be answered afterwards.
    const NumberedSave s = Fkontrol->SaveNumberedDocument(
        "faktury", rej, date, "SP", [&](const DocumentNumber& n) {
            id = NewRecordId("FP");
            const QString rok = date.toString("yyyy"), mc = date.toString("MM");
            nrR = Fkontrol->FormatDocumentNumber(rej, QString::number(n.Nr), mc, rok);
            QString wsk = Padded(text("WSK"));
            // Position 5 counts from zero, so it is the sixth character: an invoice's "NN" is
            // padded and becomes "NNNNNTNNNN".
            wsk[5] = 'T';
            // Zap takes the invoice's Wart, so nothing is owed. The empty IDk also means that
            // deleting this receipt takes no loyalty points from the client, who keeps those of
            // the invoice.
            Row header{{"ID", id},          {"Anul", QString("N")}, {"Akt", kT},
                       {"Wers", 0},         {"Rej", rej},           {"Nr", n.Nr},
                       {"Rok", rok},        {"Mc", mc},             {"DWy", DateToStoredText(date)},
                       {"NrR", nrR},        {"Typ", QString("PAR")}, {"LOK", LocationNumber},
                       {"Drozl", QString()}, {"Defn", QString()},   {"IDk", QString()},
                       {"BankN", QString()}, {"Bank", QString()},   {"Dnext", QString()},
                       {"Dni", 0},          {"Zap", money("Wart")}, {"WSK", wsk},
                       {"RejPAR", text("NrR")}, {"UZ", CurrentUserAlias}};
            for (const char* c : {"Alias", "NIP", "Nazw", "Nazw2", "Kodp", "Mias", "Ulic",
                                  "zasob", "DSp", "Fp", "RejBOK", "Notk", "OsWy", "OsOd", "NB",
                                  "Wal", "OW"})
                header.append({c, text(c)});
            header.append({"Cen", inv.value("cen").toInt()});
            for (const char* c : {"PrRab", "Rab", "N0", "N1", "N2", "N3", "N4", "V1", "V2", "V4",
                                  "Wart", "Koszt"})
                header.append({c, money(c)});
            header.append({"Kurs", RoundTo(4, inv.value("kurs").toDouble())});
            header.append({"Przel", RateUnits(inv.value("przel").toDouble())});
            // The writes run left to right and stop at the first failure, which answers false to
            // SaveNumberedDocument. Both directions of the link are needed: the deletion finds the
            // lines by IDpar and the invoice by its number together with its RejPAR.
            return InsertRow("faktury", header) == 1 &&
                   UpdateRows("spec", {{"IDpar", id}, {"Akt", kT}}, "IDf = ?", {invoiceId}) == 1 &&
                   UpdateRowById("faktury", {{"RejPAR", nrR}, {"Akt", kT}}, invoiceId) == 1;
        });
    if (!s.ok) return Failed(s.error);
    return Done(id, nrR);
}

// Unlike ReceiptFromInvoice, this one writes new lines from the edited amounts and leaves the
// invoice's own lines alone; the invoice supplies the party, the currency and the texts.
TSalesOpResult ReceiptFromFinalInvoice(const QString& invoiceId, const QString& rej,
                                       const QDate& date, const TFinalReceipt& e) {
    if (rej.isEmpty()) return Failed("Należy wybrać rejestr Paragonu");
    if (e.Mt.trimmed().isEmpty()) return Failed("Należy wpisać treść pozycji paragonu");
    if (!Fkontrol) return Failed("Brak usług wspólnych programu");
    // The free rate must be a whole number, as the net calculation takes an int: 5 passes and 5.5
    // is refused. It is tested even when the free rate's gross is 0.
    const std::optional<double> freeRate = ParseTypedNumber(e.Eproc);
    if (!freeRate || *freeRate != double(int(*freeRate))) return Failed(QString(WholeNumberFieldHint));
    const int eproc = int(*freeRate);
    TDataSet f;
    if (!ReadDocument(invoiceId, f)) return Failed();
    QVariantMap inv;
    for (int i = 0; i < f.FieldCount(); ++i) inv.insert(f.FieldName(i).toLower(), f.Field(i));
    f.Close();
    auto text = [&](const char* c) { return inv.value(QString(c).toLower()).toString(); };
    // These N amounts are gross, while the header's N1, N2 and N4 are stored net of their VAT. A
    // gross of 123.00 with VAT 23.00 and one of 108.00 with VAT 8.00 store 100.00 and 100.00, and
    // total is 231.00. N0 and N3 carry no VAT and are stored unchanged.
    const double n2 = RoundTo(2, e.N2), v2 = RoundTo(2, e.V2), n1 = RoundTo(2, e.N1),
                 v1 = RoundTo(2, e.V1), n4 = RoundTo(2, e.N4), v4 = RoundTo(2, e.V4),
                 n0 = RoundTo(2, e.N0), n3 = RoundTo(2, e.N3);
    const double total = RoundTo(2, n0 + n1 + n2 + n3 + n4);
    const QString nrF = text("NrR");
    QString id, nrR;
    const NumberedSave s = Fkontrol->SaveNumberedDocument(
        "faktury", rej, date, "SP", [&](const DocumentNumber& n) {
            id = NewRecordId("F");
            const QString rok = date.toString("yyyy"), mc = date.toString("MM");
            // One day serves the header's DWy, DSp and Tpl and the Data of each line.
            const QString day = DateToStoredText(date);
            nrR = Fkontrol->FormatDocumentNumber(rej, QString::number(n.Nr), mc, rok);
            Row header{{"ID", id},           {"Anul", QString("N")},  {"Akt", kT},
                       {"Wers", 0},          {"Rej", rej},            {"Nr", n.Nr},
                       {"Rok", rok},         {"Mc", mc},              {"NrR", nrR},
                       {"LOK", LocationNumber}, {"Drozl", QString()}, {"Defn", QString()},
                       {"Defni", 0},         {"Typ", QString("PAR")}, {"IDk", QString()},
                       {"BankN", QString()}, {"Bank", QString()},     {"Dnext", QString()},
                       {"PrRab", 0.0},       {"Rab", 0.0},            {"Koszt", 0.0},
                       {"Dni", 0},           {"DWy", day},            {"DSp", day},
                       {"Tpl", day},         {"Fp", QString("Gotówka")},
                       {"WSK", QString("NNNNTNNNNN")},
                       {"N0", n0},           {"N1", RoundTo(2, n1 - v1)}, {"N2", RoundTo(2, n2 - v2)},
                       {"N3", n3},           {"N4", RoundTo(2, n4 - v4)}, {"V1", v1},
                       {"V2", v2},           {"V4", v4},              {"Wart", total},
                       {"Zap", total},       {"UZ", CurrentUserAlias},
                       {"Kurs", RoundTo(4, inv.value("kurs").toDouble())},
                       {"Przel", RateUnits(inv.value("przel").toDouble())}};
            for (const char* c : {"Alias", "NIP", "Nazw", "Nazw2", "Mias", "Ulic", "Kodp", "zasob",
                                  "Notk", "OsWy", "OsOd", "NB", "Wal", "OW"})
                header.append({c, text(c)});
            header.append({"Cen", inv.value("cen").toInt()});
            if (InsertRow("faktury", header) != 1) return false;
            // What differs between the lines: the gross, the Kod and Nazw texts, the net, the
            // rate's label and value, and the stVat code that matches the number in the header's N
            // columns.
            struct Rate {
                double gross;
                QString kod, nazw;
                double cn;
                QString nvat;
                double vat;
                int st;
            };
            const QString pr = QString::number(eproc) + "%";
            // A line's net is worked out from its gross and rate, whereas the header subtracts the
            // VAT as edited. At a free rate of 5 a gross of 105.00 gives a net of 100.00 and the
            // label "5%".
            const QList<Rate> rates = {
                {n2, "faktura " + nrF + VatLabelBasic, "22" + e.Mt + VatLabelBasic,
                 NetFromGross2(n2, VatRateBasic), VatLabelBasic, VatRateBasic, 2},
                {n1, "faktura " + nrF + VatLabelPreferential, "7" + e.Mt + VatLabelPreferential,
                 NetFromGross2(n1, VatRatePreferential), VatLabelPreferential, VatRatePreferential, 1},
                {n4, "faktura " + nrF + pr, e.Eproc + e.Mt + pr, NetFromGrossIntRate(eproc, n4), pr,
                 double(eproc), 4},
                {n0, "faktura " + nrF + "0%", "0" + e.Mt + "0%", n0, "0%", 0, 0},
                {n3, "faktura " + nrF + "zw", "zw" + e.Mt + "zw%", n3, "zw", 0, 3}};
            for (const Rate& r : rates) {
                // A rate without a gross above 0 gets no line, so a receipt at a single rate has a
                // single line.
                if (r.gross <= 0) continue;
                // The quantity is 1, so the unit price CB is the rate's whole gross. IDf is left
                // empty to keep the line out of any selection by invoice.
                const Row line{{"ID", NewRecordId("S")}, {"TU", QString("U")},  {"PR", QString("R")},
                               {"NrR", nrR},             {"Poz", 1},            {"Typ", QString("PAR")},
                               {"IDpar", id},            {"IDf", QString()},    {"Alias", text("Alias")},
                               {"Data", day},            {"Mag", QString("1")}, {"JM", QString("szt")},
                               {"il", 1.0},              {"CB", r.gross},       {"Cena", RoundTo(2, r.gross)},
                               {"Cz", 0.0},              {"PrRab", 0.0},        {"Wal", QString("PLN")},
                               {"Kurs", 1.0},            {"przel", 1.0},        {"PKW", QString()},
                               {"UZ", CurrentUserAlias}, {"Akt", kT},           {"Anul", QString("N")},
                               {"Wers", 0},              {"Kod", r.kod},        {"Nazw", r.nazw},
                               {"CN", r.cn},             {"NVat", r.nvat},      {"Vat", r.vat},
                               {"stVat", r.st}};
                if (InsertRow("spec", line) != 1) return false;
            }
            // Written last, so the invoice names the receipt only once its header and lines are
            // in.
            return UpdateRowById("faktury", {{"RejPAR", nrR}, {"Akt", kT}}, invoiceId) == 1;
        });
    if (!s.ok) return Failed(s.error);
    return Done(id, nrR);
}

// Can be run again for the same document: the header and lines already made are found and updated,
// and only what is lacking is inserted.
TSalesOpResult IssueTaxFree(const QString& documentId, const TTraveller& t) {
    Transaction tx;
    if (!tx.Started()) return Failed();
    TDataSet f;
    if (!ReadDocument(documentId, f)) return Failed();
    const QString nrR = f.Str("NrR"), dwy = f.Str("DWy"), nb = f.Str("NB");
    f.Close();
    QString headerId;
    {
        TDataSet h;
        // In a "TF" header RejPAR holds the document's ID, not a number as it does in `faktury`;
        // this is the key that finds the form again.
        if (!OpenQuery(h, "SELECT TOP 1 ID FROM " + Tab("dok") + " WHERE RejPAR = ? AND Typ = ?",
                       {documentId, QString("TF")}))
            return Failed();
        if (!h.Eof()) headerId = h.Str("ID");
    }
    // The columns written on both paths. ID, Typ, Anul and Wers are added only for an insert, so
    // an update keeps the values the form already has.
    const Row header{{"RejPAR", documentId}, {"NrR", nrR},          {"Dwy", dwy},
                     {"DSp", TodayText()},   {"Nazw", t.surname},   {"Nazw2", t.firstName},
                     {"AdrDo", t.address},   {"Kraj", t.country},   {"Drozl", t.passport},
                     {"Zasob", t.issuedBy},  {"NB", nb},            {"UZ", CurrentUserAlias},
                     {"Akt", kT}};
    if (headerId.isEmpty()) {
        headerId = NewRecordId("TF");
        Row r = header;
        r << std::pair<QString, QVariant>{"ID", headerId} << std::pair<QString, QVariant>{"Typ", QString("TF")}
          << std::pair<QString, QVariant>{"Anul", QString("N")} << std::pair<QString, QVariant>{"Wers", 0};
        if (InsertRow("dok", r) != 1) return Failed();
    } else if (UpdateRowById("dok", header, headerId) != 1) {
        return Failed();
    }
    QList<TSalesLine> lines;
    {
        TDataSet ds;
        // Matching IDpar as well lets a receipt that borrows its invoice's lines find them; by IDf
        // alone it would have none. The order by ID makes the numbering of new lines repeatable.
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") +
                               " WHERE (IDf = ? OR IDpar = ?) AND Anul <> ? ORDER BY ID",
                       {documentId, documentId, kT}))
            return Failed();
        for (; !ds.Eof(); ds.Next()) lines << SalesLineFromRow(ds);
    }
    // The form's lines already made, by the sales line they stand for.
    QHash<QString, QString> made;
    {
        TDataSet ds;
        // A header just inserted has a new ID, so the map stays empty and each sales line gets a
        // new form line.
        if (!OpenQuery(ds, "SELECT ID, RejWZ FROM " + Tab("dok") + " WHERE IDk = ? AND Typ = ?",
                       {headerId, QString("TFP")}))
            return Failed();
        for (; !ds.Eof(); ds.Next()) made.insert(ds.Str("RejWZ"), ds.Str("ID"));
    }
    int nr = 0;
    for (const TSalesLine& l : lines) {
        const double cn = RoundTo(2, l.CN), cb = RoundTo(2, l.CB);
        // The VAT is for one unit and is not multiplied by the quantity. With basis "B" it is
        // taken out of the gross price, otherwise it is added on the net: at 23 %, a gross of
        // 123.00 or a net of 100.00 both give 23.00.
        const double vat = nb == "B" ? VatFromGross(cb, l.Vat) : VatFromNet(cn, l.Vat);
        const Row values{{"Typ", QString("TFP")}, {"Nazw", l.Nazw},  {"Nazw2", l.PKW},
                         {"Alias", l.JM},         {"AlOdb", l.NVat}, {"N1", RoundTo(3, l.il)},
                         {"V1", cn},              {"V2", cb},        {"Wart", vat},
                         {"Akt", kT}};
        // An ID that is not in the map reads as empty and leads to the insert below; a line found
        // is updated without touching its Nr or raising the counter.
        if (const QString id = made.value(l.ID); !id.isEmpty()) {
            if (UpdateRowById("dok", values, id) != 1) return Failed();
            continue;
        }
        // RejWZ stores the sales line's ID, by which the next run recognises this form line.
        Row r = values;
        r << std::pair<QString, QVariant>{"ID", NewRecordId("TF")} << std::pair<QString, QVariant>{"IDk", headerId}
          << std::pair<QString, QVariant>{"RejWZ", l.ID} << std::pair<QString, QVariant>{"Nr", ++nr}
          << std::pair<QString, QVariant>{"Anul", QString("N")} << std::pair<QString, QVariant>{"Wers", 0};
        if (InsertRow("dok", r) != 1) return Failed();
    }
    if (!tx.Commit()) return Failed();
    return Done(headerId, nrR);
}

// The call with a kind answers the registers defined for it, unlike the SalesRegisters without
// arguments, which lists those occurring in live documents; a receipt register not yet used can
// thus be offered.
QStringList ReceiptRegisters() { return SalesRegisters(QString("PAR")).symbols; }

}  // namespace trovela
