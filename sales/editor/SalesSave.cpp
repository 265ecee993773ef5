/*
 * Takes a finished sales document from the editor's questions to the database. CheckSalesSave puts
 * the questions to the user and settles the number; SaveSalesDocument then tests the values, has
 * SaveHeader work out the final header and runs WriteDocument in one transaction, for a new
 * document inside the numbering callback. Failures inside the write travel as a false return with
 * the text in LastExecError, and SaveSalesDocument turns that into its result. The payment
 * functions further down each open their own transaction, so that a payment and the paid amount of
 * its document change together. The fiscal receipt service is separate from the write. A document
 * made from offers or orders can be saved only after SetOrderRealiser has supplied the handler.
 */
#include "sales/editor/SalesSave.h"

#include <cmath>

#include "core/ColumnBounds.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "shell/FiscalQueue.h"
#include "shell/Tdane.h"
#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesTotals.h"

namespace trovela {

namespace {

// Kinds that skip both tax id questions. The demand for a buyer name and a payment form uses a
// narrower list: "RAC" is free of the questions here but must still have those two fields.
bool NoBuyerKind(const QString& kind) { return kind == "BUF" || kind == "PAR" || kind == "RAC"; }

bool Ask(const QString& text) { return AskYesNoDefaultNo(text) == mrYes; }

// Kept as a local static so that it exists from the first call on, whichever of the setter and the
// save comes first. It is empty until SetOrderRealiser fills it, so callers test it before use.
TOrderRealiser& Realiser() {
    static TOrderRealiser r;
    return r;
}

std::unique_ptr<TSalesFiscalService>& FiscalSlot() {
    static std::unique_ptr<TSalesFiscalService> s;
    return s;
}

}  // namespace

// ---- checks --------------------------------------------------------------------------------

TSaveCheckResult CheckSalesSave(const TSaveChecks& c) {
    // Most returns below hand this result back without setting ok, which stops the save. It is set
    // in two places: for an already numbered document after the field checks, and for a new one
    // after the neighbours of its number have been checked.
    TSaveCheckResult r;
    const QString& kind = c.kind;
    // A "VKO" may be saved without lines of its own; "RKO" gets no such exception.
    if (kind != "VKO" && c.lineCount == 0) {
        ShowNotice("Nie wprowadzono jeszcze pozycji do dokumentu");
        return r;
    }
    // Rounded before the comparison, so a leftover of calculation such as -0.004 counts as 0 and
    // raises no question, while -0.01 does.
    if ((kind == "VKO" || kind == "RKO") && RoundTo(2, c.gross) < 0 &&
        !Ask("Wartość faktury końcowej jest < 0. Dodaj do faktury całość transakcji\r\rCzy "
             "zapisać fakturę końcową z kwotą do zwrotu ?"))
        return r;
    // A notice only: the checks go on whatever the user thinks of it.
    if (kind == "VRR" && c.days >= 1 && c.farmerAccount.trimmed().isEmpty())
        ShowNotice("Uwaga wprowadzono ilość dni > 0  i nie podano przy danych Rolnika nazwy banku");
    if (c.nip.isEmpty() && c.idKind == 0 && !NoBuyerKind(kind) &&
        !Ask("Czy zapisać fakturę mimo braku NIPu klienta ?"))
        return r;
    // The number's validity is tested for a Polish or missing prefix; with another one, say "DE",
    // the question is passed over. An idKind other than 0 also skips it, as the field then holds a
    // different kind of identifier.
    if ((c.nipPrefix == "PL" || c.nipPrefix.isEmpty()) && !NoBuyerKind(kind) && c.idKind == 0 &&
        !IsValidNip(c.nip) && !Ask("Czy zapisać fakturę mimo niepoprawnego NIPu klienta ?"))
        return r;
    // Year and month are compared together: 31 January against 1 February asks, 1 against 31
    // January does not, and January of two different years asks as well.
    if (c.saleDate.toString("yyyyMM") != c.issueDate.toString("yyyyMM") &&
        !Ask("Miesiąc Daty sprzedaży jest różny od Daty Wystawinia\r\rWystawić dokument mimo "
             "tego ?"))
        return r;
    if (kind != "PAR" && kind != "BUF") {
        if (c.buyerName.trimmed().isEmpty()) {
            // No message box here: the result names the field and carries the text, and ok stays
            // unset.
            r.hintAt = "En1";
            r.hintText = "Wprowadź nazwę odbiorcy";
            return r;
        }
        if (c.paymentForm.trimmed().isEmpty()) {
            r.hintAt = "CBfp";
            r.hintText = "Wybierz formę płatności";
            return r;
        }
    }
    r.number = c.typedNr;
    // A document opened in any mode but "N" already has its number, so neither the register nor
    // the neighbouring numbers are consulted for it.
    if (c.openMode != "N") {
        r.ok = true;
        return r;
    }
    // The number: the register's next one unless the user keeps one of their own.
    if (c.nextNr != c.typedNr) {
        // Up to 6 apart counts as small. With 15 next, a typed 12 differs by 3 and on a server
        // database is replaced without a question, unless pytnrfa is "T"; a typed 5 differs by 10
        // and is asked about.
        const bool small = std::abs(c.typedNr - c.nextNr) <= 6;
        if (c.serverDatabase && small && c.pytnrfa != "T") {
            // followRegister is left alone, so the save may still end with another number than
            // this one if the register has moved on by then.
            r.number = c.nextNr;
        } else {
            const QString typed = QString::number(c.typedNr);
            if (!Ask("Nr dokumentu nie jest numerem kolejnym\r\rNumer kolejny to " + c.rej + "/" +
                     QString::number(c.nextNr) + "\r\r" + "Czy zapisać z numerem " + c.rej + "/" +
                     typed + " ?"))
                return r;
            // Tells the save to use the typed number in place of the register's. SaveSalesDocument
            // then checks again that nobody holds it.
            r.followRegister = false;
        }
    }
    // The neighbours of the number: dates in order, the number not taken.
    if (!SalesNumberNeighboursAllowed(SalesHeaderTable(kind), c.rej, r.number, c.issueDate,
                                      c.docId))
        return r;
    r.ok = true;
    return r;
}

// Reads at most three rows downwards from number + 1 and compares their dates with the issue date.
// For 12 these are normally 13, 12 and 11; if 12 is still free, they are 13, 11 and 10. The date
// questions can be overridden by the user, a taken number cannot.
bool SalesNumberNeighboursAllowed(const QString& table, const QString& rej, int number,
                                  const QDate& issueDate, const QString& docId) {
    // With monthly numbering the same number occurs once in every month, so the month has to
    // narrow the search; otherwise the January 5 would block the February 5.
    const bool monthly = FamilyNumbering("SP").monthly;
    const QString year = issueDate.toString("yyyy");
    QString sql = "SELECT TOP 3 ID, Nr, DWy FROM " + Tab(table) +
                  " WHERE Rej = ? AND Nr <= ? AND Rok = ? ";
    QVariantList p{rej, number + 1, year};
    if (monthly) {
        sql += "AND Mc = ? ";
        p << issueDate.toString("MM");
    }
    // A cancelled document keeps its number and its date.
    sql += "AND Akt <> '$' ORDER BY Nr DESC";
    TDataSet ds;
    if (!OpenQuery(ds, sql, p)) {
        ShowNotice(LastExecError);
        return false;
    }
    const QString ours = issueDate.toString("yyyyMMdd");
    for (; !ds.Eof(); ds.Next()) {
        const int nr = int(ds.Int("Nr"));
        // Cut to "yyyyMMdd", a form in which comparing the texts gives the order of the dates.
        const QString dwy = ds.Str("DWy").left(8);
        if (nr > number && dwy < ours &&
            !Ask("Data wystawienia jest póżniejsza niż data wystawienia dokumentu z poprzednim "
                 "numerem.\r Czy mimo to chcesz zapisać ?"))
            return false;
        // The document's own row does not count as a clash, hence the comparison of identifiers.
        if (nr == number && ds.Str("ID") != docId) {
            ShowNotice("Dokument z nr " + rej + "/" + QString::number(number) + "/" + year +
                       " jest już zapisany");
            return false;
        }
        if (nr < number && dwy > ours &&
            !Ask("Data wystawienia jest wcześniejsza niż data wystawienia poprzedniego "
                 "dokumentu.\r Czy mimo to chcesz zapisać ?"))
            return false;
    }
    // A neighbour not read is no neighbour allowed.
    if (ds.Failed()) {
        // The loop also ends when reading breaks off, so the failure has to be told apart from a
        // normal end of rows.
        ShowNotice(LastExecError);
        return false;
    }
    return true;
}

// The last guard for a number of the user's own, called within the numbering callback. Drafts do
// not hold a number, while cancelled documents do. False means either taken or not readable, and
// LastExecError tells which.
bool TypedSalesNumberFree(const QString& table, const QString& rej, int number, const QString& rok,
                          const QString& mc, const QString& docId) {
    QString sql = "SELECT COUNT(*) FROM " + Tab(table) +
                  " WHERE Rej = ? AND Nr = ? AND Rok = ? AND ID <> ? AND Akt <> '$'";
    QVariantList p{rej, number, rok, docId};
    if (FamilyNumbering("SP").monthly) {
        sql += " AND Mc = ?";
        p << mc;
    }
    const QVariant taken = QueryValue(sql, p);
    // An invalid value means the count could not be read. Treating it as 0 would let a duplicate
    // number through.
    if (!taken.isValid()) return false;
    if (taken.toLongLong() == 0) return true;
    LastExecError = "Dokument z nr " + rej + "/" + QString::number(number) + "/" + rok +
                    " jest już zapisany";
    return false;
}

// ---- the write -----------------------------------------------------------------------------

void SetOrderRealiser(TOrderRealiser realiser) { Realiser() = std::move(realiser); }

// Works out the header as it will be stored, on a copy, leaving the request as it was. The number
// is not set here, because it is known only once the numbering callback runs.
TSalesHeader SaveHeader(const TSalesSaveRequest& rq) {
    TSalesHeader h = rq.header;
    const TSalesTotals t = ComputeSalesTotals(rq.lines, h.NB, h.Typ, rq.finalVariant, h.Kurs, h.Przel);
    ApplyTotalsToHeader(t, rq.finalVariant, h);
    // The discount given on the lines, as an amount (the percent of the document is PrRab).
    h.Rab = t.discountTotal;
    // The flags are read back from the draft's text and written anew in the longer form of the
    // save. The pro-forma flag comes from the request, since the draft text always has "N" in its
    // position.
    TDocFlags f = ReadWsk(h.WSK);
    f.proformaHidePayment = rq.proformaHidePayment;
    h.WSK = MakeWsk(f, h.Typ, true);
    h.OW = rq.agent;
    // An empty receiver in the request keeps the one already in the header.
    h.osOd = rq.receiver.isEmpty() ? h.osOd : rq.receiver;
    if (rq.shownMode == "P") h.RejPar = rq.sourceNrR;
    const bool isNew = rq.openMode == "N";
    // A paid amount nobody confirmed in the payment dialog never pays more than the document is
    // worth (a refund of a final invoice no more than it gives back).
    if (isNew && !rq.payment) {
        const double wart = RoundTo(2, h.Wart), zap = RoundTo(2, h.Zap);
        // For a worth of 100 a paid amount of 120 becomes 100. For a refund of -50 a paid -80
        // becomes -50, while -30 stays, being less than the whole refund.
        if ((wart >= 0 && zap > wart) || (wart < 0 && zap < wart)) h.Zap = wart;
    }
    // Must follow the limit above: an unpaid receipt ends at 0 with no payment date, whatever was
    // typed. Otherwise a document paid in full takes its issue date as payment date, and one worth
    // 0 with nothing paid counts as paid in full too.
    if (isNew && rq.receiptUnpaid) {
        h.Zap = 0;
        h.Dpl.clear();
    } else if (isNew && RoundTo(2, h.Zap) == RoundTo(2, h.Wart) && h.Dpl.isEmpty()) {
        h.Dpl = h.Dwy;
    }
    h.Zap = RoundTo(2, h.Zap);
    h.Akt = "T";
    h.Anul = "N";
    return h;
}

namespace {

// Lets a refusal by a rule return the same way as a failed statement: callers up the chain only
// look at false and LastExecError.
bool Fail(const QString& text) {
    LastExecError = text;
    return false;
}

// "<ID>a</ID><ID>b</ID>" as a list.
QStringList IdList(QString list) {
    // The list is a copy because cutting uses it up. The first empty identifier ends the reading,
    // so entries behind it are not returned.
    QStringList ids;
    while (!list.trimmed().isEmpty()) {
        const QString id = CutTextBetween(list, "<ID>", "</ID>");
        if (id.isEmpty()) break;
        ids << id;
    }
    return ids;
}

// One statement over a list of identifiers (bound).
bool UpdateEach(const QString& table, const QString& set, const QVariantList& setParams,
                const QStringList& ids) {
    // Nothing to mark is a success; without this the statement would end in "IN ()", which is no
    // valid SQL.
    if (ids.isEmpty()) return true;
    QStringList marks;
    // The values of SET come first, as their marks stand before those of the list. Two identifiers
    // give "IN (?,?)" and two more values at the end.
    QVariantList p = setParams;
    for (const QString& id : ids) {
        marks << "?";
        p << id;
    }
    // The 1 means that the statement ran, not that one row changed. An identifier without a row
    // therefore passes unnoticed; where that matters, the callers check LastRowsAffected
    // themselves.
    return ExecSql("UPDATE " + Tab(table) + " SET " + set + " WHERE ID IN (" + marks.join(",") +
                       ")",
                   p) == 1;
}

// Adds the signer, the buyer's card and the buyer's resource when they are not stored yet. The
// header comes by reference since a new card gives it a new IDk, so this has to run before the
// header row is built.
bool WriteSignerAndBuyer(const TSalesSaveRequest& rq, TSalesHeader& h, bool* signerAdded) {
    if (!rq.signer.isEmpty()) {
        const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("defs") +
                                          " WHERE Pole = 'OU' AND Nazw = ? AND Anul <> 'T'",
                                      {rq.signer});
        if (!n.isValid()) return false;
        *signerAdded = n.toLongLong() == 0;
        if (*signerAdded &&
            InsertRow("defs", {{"ID", NewRecordId("DE")},
                               {"Pole", QString("OU")},
                               {"Pole2", QString("T")},
                               {"Nazw", rq.signer},
                               {"Nazw2", QString()},
                               {"Nazw3", QString("T")},
                               {"Akt", QString("T")},
                               {"Anul", QString("N")},
                               {"Wers", 0}}) != 1)
            return false;
    }
    const bool vrr = h.Typ == "VRR";
    // "PARAGON" on a receipt stands for an unnamed buyer: with the alias blanked here, no card is
    // created for it.
    const QString alias = h.Typ == "PAR" && h.Alias == "PARAGON" ? QString() : h.Alias;
    if (!alias.isEmpty()) {
        const QVariant n =
            QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE Alias = ? OR ID = ?",
                       {alias, h.IDk});
        if (!n.isValid()) return false;
        if (n.toLongLong() == 0) {
            // The header takes the new card's identifier, which the header row, UpdateBuyerCard
            // and the payment use later.
            h.IDk = NewRecordId("DE");
            const QString farmer = vrr ? MakeTag(rq.farmerIdCard, "DOW") +
                                             MakeTag(rq.farmerIdDate, "DN") +
                                             MakeTag(rq.farmerIdIssuer, "PRZ")
                                       : QString();
            // The kind of identifier is not a field of the header; it sits among the tags of Inf
            // and is read from there for the card.
            const TDocOptions o = ReadInf(h.Inf);
            if (InsertRow("klienci", {{"ID", h.IDk},
                                      {"Rodz", QString(vrr ? "d" : "o")},
                                      {"Alias", alias},
                                      {"NIP", h.NIP},
                                      {"NIPx", h.NIPx},
                                      {"Nazw", h.Nazw},
                                      {"Nazw2", QString()},
                                      {"Osoba", rq.receiver},
                                      {"Ulic", h.Ulic},
                                      {"kodP", h.KodP},
                                      {"Mias", h.Mias},
                                      {"Reg", h.Reg},
                                      {"REGPES", IdKindCode(o.idKind)},
                                      {"OsU", rq.receiver},
                                      {"Bank", vrr ? rq.farmerBank : QString()},
                                      {"BankN", vrr ? rq.farmerAccount : QString()},
                                      {"notk", rq.buyerNote},
                                      {"Stat", 0},
                                      {"Cen", h.Cen},
                                      {"Fp", h.Fp},
                                      {"Dni", h.Dni},
                                      {"RR", farmer},
                                      {"UZ", CurrentUserAlias},
                                      {"DZ", NowStampText()},
                                      {"Akt", QString("T")},
                                      {"Anul", QString("N")},
                                      {"Wers", 0}}) != 1)
                return false;
        }
    }
    // Entered once per client and resource: an existing live row is enough, and a second save adds
    // nothing.
    if (!h.IDk.isEmpty() && !rq.clientResource.isEmpty()) {
        const QVariant n = QueryValue(
            "SELECT COUNT(*) FROM " + Tab("ewid") +
                " WHERE Ro = 'zasob' AND IDu = ? AND Co = ? AND Anul <> 'T'",
            {h.IDk, rq.clientResource});
        if (!n.isValid()) return false;
        if (n.toLongLong() == 0 && InsertRow("ewid", {{"IDe", NewRecordId("A")},
                                                      {"IDu", h.IDk},
                                                      {"Ro", QString("zasob")},
                                                      {"Co", rq.clientResource},
                                                      {"Alias", h.Alias},
                                                      {"Akt", QString("T")},
                                                      {"Anul", QString("N")},
                                                      {"Wers", 0}}) != 1)
            return false;
    }
    return true;
}

// The buyer's card takes the tax id, the receiver and the note (and a farmer's bank) typed on
// the document, when they differ.
bool UpdateBuyerCard(const TSalesSaveRequest& rq, const TSalesHeader& h) {
    if (h.IDk.isEmpty()) return true;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT NIP, OsU, notk, Bank, BankN, RR FROM " + Tab("klienci") +
                           " WHERE ID = ?",
                   {h.IDk}))
        return false;
    // A card that no longer exists does not stop the document from being saved.
    if (ds.Eof()) return true;
    Row set;
    if (ds.Str("NIP") != h.NIP) set << std::pair<QString, QVariant>{"NIP", h.NIP};
    if (ds.Str("OsU") != rq.receiver) set << std::pair<QString, QVariant>{"OsU", rq.receiver};
    if (ds.Str("notk") != rq.buyerNote) set << std::pair<QString, QVariant>{"notk", rq.buyerNote};
    if (h.Typ == "VRR") {
        // Bank and account are written as a pair even if only one of them differs.
        if (ds.Str("Bank") != rq.farmerBank || ds.Str("BankN") != rq.farmerAccount)
            set << Row{{"Bank", rq.farmerBank}, {"BankN", rq.farmerAccount}};
        const QString rr = ds.Str("RR");
        // The three tags are compared one by one, not the whole text of RR, so a different order
        // of tags alone causes no write.
        if (GetTagValue(rr, "DOW") != rq.farmerIdCard || GetTagValue(rr, "DN") != rq.farmerIdDate ||
            GetTagValue(rr, "PRZ") != rq.farmerIdIssuer)
            set << std::pair<QString, QVariant>{"RR", MakeTag(rq.farmerIdCard, "DOW") +
                                                          MakeTag(rq.farmerIdDate, "DN") +
                                                          MakeTag(rq.farmerIdIssuer, "PRZ")};
    }
    ds.Close();
    if (set.isEmpty()) return true;
    // Added after the test for changes, so that it accompanies a real change and never causes a
    // write by itself.
    set << std::pair<QString, QVariant>{"Akt", QString("T")};
    return UpdateRowById("klienci", set, h.IDk) == 1;
}

// The source documents marked as invoiced by this one.
bool LinkSources(const TSalesSaveRequest& rq, const TSalesHeader& h) {
    // Marks the documents this one was made from, according to the mode it was opened in. A mode
    // without a branch here has nothing to mark and succeeds.
    const QString& mode = rq.shownMode;
    const QString table = SalesHeaderTable(h.Typ);
    const QString nr = h.NrR;
    if (mode == "K" && rq.cloneKind == "PRO")
        return UpdateEach(table, "RejPRO = ?, Akt = 'T'", {nr}, {rq.sourceId});
    if (mode == "OF" || mode == "ZAMS") {
        if (!Realiser()) return Fail("Brak obsługi ofert i zamówień");
        // Every order of a document made from several is realised by it.
        QStringList sources{rq.sourceId};
        // A "VZA" realises just the order it was opened from; other kinds also take the orders in
        // the list, skipping the first one if it is repeated there.
        if (mode == "ZAMS" && h.Typ != "VZA")
            for (const QString& id : IdList(rq.sourceIdList))
                if (!sources.contains(id)) sources << id;
        for (const QString& id : sources)
            if (!Realiser()(mode, id, h.Typ, nr, h.Dwy)) return false;
        return true;
    }
    // The two modes differ in where the source lives: a reservation in `dok`, a "KP" source in
    // `faktury`.
    if (mode == "BUF" || mode == "KP")
        return UpdateEach(mode == "BUF" ? "dok" : "faktury", "RejPRO = ?, WSK = ?, Akt = 'T'",
                          {nr, QString("TNNNNNNN")}, {rq.sourceId});
    // Each source gets its own value copied from Wart to WWart, on the database side, so one
    // statement serves them all.
    if (mode == "NK")
        return UpdateEach(table, "RejVKO = ?, WWart = Wart, Akt = 'T'", {nr},
                          IdList(rq.sourceIdList));
    if (mode == "WZ") {
        const bool service = rq.fromServiceOrder == "T";
        const QString set = service ? "NrK = ?, DWyK = ?, KwZat = Wart, status = '2', Akt = 'T'"
                                    : "NrK = ?, DWyK = ?, KwZat = Wart, Akt = 'T'";
        QStringList unseen;
        for (const QString& id : IdList(rq.sourceIdList)) {
            // Sources whose earlier invoice number the editor did not note cannot be compared;
            // they are collected and marked without the condition at the end.
            if (!rq.sourceSeenInvoices.contains(id)) {
                unseen << id;
                continue;
            }
            // Marked only while it still holds the invoice number it had when the editor read
            // it: two stations invoicing one goods issue or service order never both succeed.
            if (ExecSql("UPDATE " + Tab("dok") + " SET " + set +
                            " WHERE ID = ? AND COALESCE(NrK, '') = ?",
                        {nr, h.Dwy, id, rq.sourceSeenInvoices.value(id)}) != 1)
                return false;
            // No row matched: the source is gone, or its NrK has changed since it was read. If the
            // editor saw an empty NrK and the row now holds a number, the condition fails and the
            // row is read again to name that invoice in the message.
            if (LastRowsAffected() == 0) {
                TDataSet d;
                if (!OpenQuery(d, "SELECT NrR, NrK FROM " + Tab("dok") + " WHERE ID = ?", {id}))
                    return false;
                if (d.Eof()) return Fail("Nie znaleziono dokumentu");
                return Fail(service ? QString("Do zlecenia wystawiono już fakturę")
                                    : "Do dokumentu " + d.Str("NrR") + " wystawiono już fakturę " +
                                          d.Str("NrK"));
            }
        }
        return UpdateEach("dok", set, {nr, h.Dwy}, unseen);
    }
    if (mode == "ZLT" && !rq.fromServiceOrder.isEmpty()) {
        // Marked only while it still holds the invoice number it had when its invoicing began:
        // two stations invoicing one order never both succeed.
        if (ExecSql("UPDATE " + Tab("dok") +
                        " SET NrK = ?, DWyK = ?, status = '2', Drozl = ?, Zap = ?, Akt = 'T'"
                        " WHERE ID = ? AND COALESCE(NrK, '') = ?",
                    {nr, h.Dwy, h.Tpl, RoundTo(2, h.Zap), rq.fromServiceOrder,
                     rq.transportSeenInvoice}) != 1)
            return false;
        // A missing order and one invoiced meanwhile both end here with the same message.
        // Returning false makes the caller undo the whole save.
        if (LastRowsAffected() != 1) return Fail("Do zlecenia wystawiono już fakturę");
        return true;
    }
    return true;
}

// The offers and orders whose lines were imported (one that the document was also opened from
// is realised once).
bool LinkImportedSources(const TSalesSaveRequest& rq, const TSalesHeader& h) {
    // Placed before the test of the handler, so a document without imports can be saved when no
    // handler is set.
    if (rq.importedOffers.isEmpty() && rq.importedOrders.isEmpty()) return true;
    if (!Realiser()) return Fail("Brak obsługi ofert i zamówień");
    QStringList done;
    // LinkSources has already dealt with the documents of the opening, so they start out as done.
    if (rq.shownMode == "OF" || rq.shownMode == "ZAMS") {
        done << rq.sourceId;
        if (rq.shownMode == "ZAMS") done << IdList(rq.sourceIdList);
    }
    for (const auto& [mode, ids] : {std::pair{QString("OF"), rq.importedOffers},
                                    std::pair{QString("ZAMS"), rq.importedOrders}})
        for (const QString& id : ids) {
            if (done.contains(id)) continue;
            // One list for offers and orders together: an identifier whose lines were imported
            // several times reaches the handler once.
            done << id;
            if (!Realiser()(mode, id, h.Typ, h.NrR, h.Dwy)) return false;
        }
    return true;
}

// Everything after the number, inside the save's transaction.
// The livestock numbers sold on the lines ("$" + head count in dwaz) are taken by the line.
bool MarkLivestockSold(const QList<TSalesLine>& lines, const TSalesHeader& h) {
    for (const TSalesLine& l : lines) {
        // Only lines with a livestock number and a head count marked by "$" are concerned. "$12"
        // gives 12: the sign is skipped and up to 7 characters after it are read.
        if (l.sn.isEmpty() || !l.dwaz.startsWith('$')) continue;
        if (ExecSql("UPDATE " + Tab("ewid") +
                        " SET IDu = ?, ik = ?, Alias = ?, Str6 = ?, Str7 = ?, Akt = 'T'"
                        " WHERE IDo = ? AND Ro = 'ARM'",
                    {l.ID, VariantToInt(l.dwaz.mid(1, 7)), h.Alias, h.NrR, h.Dwy, l.sn}) != 1)
            return false;
    }
    return true;
}

// Writes everything that belongs to one save and must run inside an open transaction: a false
// return leaves earlier writes behind for the caller to undo. The header is taken by value, so the
// IDk given to a new client stays within this attempt until it is handed out at the end.
bool WriteDocument(const TSalesSaveRequest& rq, TSalesHeader h, TSalesSaveResult& out) {
    // Results of an earlier attempt are cleared first, so they cannot mix with those of this one.
    out.header = {};
    out.cashReceiptId.clear();
    out.payment = {};
    out.signerAdded = false;
    const bool isNew = rq.openMode == "N";
    const QString table = SalesHeaderTable(h.Typ);
    if (!WriteSignerAndBuyer(rq, h, &out.signerAdded)) return false;
    // The signer is remembered for the user on a shared database or with log-in.
    if (!rq.signer.isEmpty() && rq.signer != CurrentUserSigner &&
        (ServerDatabaseMode || Settings().Text("CZYLOG") == "T") && !CurrentUserAlias.isEmpty() &&
        ExecSql("UPDATE " + Tab("uzyt") + " SET GG = ? WHERE Alias = ? AND Anul <> 'T'",
                {rq.signer, CurrentUserAlias}) != 1)
        return false;
    // The header: a new document is still the draft this editor keeps (a second save of it
    // finds none).
    const QVariant found =
        QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE ID = ?" +
                       (isNew ? QString(" AND Akt = '$'") : QString()),
                   {h.ID});
    if (!found.isValid()) return false;
    // For a new document this also catches the second save, whose row is no longer a draft.
    if (found.toLongLong() == 0) return Fail("Nie znaleziono dokumentu");
    // Zap is written for new documents only, and not for "BUF", "PRO" or "VWE". An existing
    // document keeps the stored amount, which the payment functions below maintain; writing the
    // editor's copy could undo a payment booked meanwhile.
    const bool paidApplies = isNew && h.Typ != "BUF" && h.Typ != "PRO" && h.Typ != "VWE";
    Row row = SalesHeaderRow(h, isNew, paidApplies);
    if (isNew) row << Row{{"Dpl", h.Dpl}, {"Wers", 0}};
    if (rq.shownMode == "P") row << Row{{"RejPAR", h.RejPar}};
    row << Row{{"Akt", QString("T")}, {"Anul", QString("N")}};
    if (UpdateRowById(table, row, h.ID) != 1) return false;
    // The new copies of source lines take them over (while the copies are still drafts).
    TSourceTaking taking{h.ID, h.Typ, {}, {}};
    // Only a new document takes source lines over; for an existing one the request's merged lines
    // and reservation are not passed on.
    if (isNew) {
        taking.mergedLines = rq.mergedSourceLines;
        if (rq.shownMode == "BUF") taking.reservationId = rq.sourceId;
    }
    if (!TakeSourceLines(taking)) return false;
    // The lines become final with the number, the buyer and the rate; lines taken over from
    // goods issues keep their own dates.
    QString set = "Akt = 'T', NrR = ?, Alias = ?, Kurs = ?, przel = ?";
    // The order follows the marks in the text, with the date and then the document's identifier
    // appended last. The rate is kept to four places: 4.32567 becomes 4.3257.
    QVariantList p{h.NrR, h.Alias, RoundTo(4, h.Kurs), RateUnits(h.Przel)};
    if (rq.shownMode != "WZ") {
        set += ", Data = ?";
        p << h.Dwy;
    }
    p << h.ID;
    // Lines removed in the editor carry Anul "T" and stay as they are.
    if (ExecSql("UPDATE " + Tab("spec") + " SET " + set + " WHERE IDf = ? AND Anul <> 'T'", p) != 1)
        return false;
    if (!UpdateBuyerCard(rq, h)) return false;
    if (isNew && !LinkSources(rq, h)) return false;
    if (isNew && !LinkImportedSources(rq, h)) return false;
    if (rq.payment) {
        // A copy, completed with what only the save knows: the final number and perhaps a new
        // client. Alias, client and currency chosen in the payment itself are kept, and the header
        // fills only the gaps.
        ConfirmedPayment c = *rq.payment;
        c.docId = h.ID;
        c.docNr = h.NrR;
        c.docKind = h.Typ;
        if (c.clientAlias.isEmpty()) c.clientAlias = h.Alias;
        if (c.clientId.isEmpty()) c.clientId = h.IDk;
        if (c.currency.isEmpty()) c.currency = h.Wal;
        c.noPaymentDocument = c.noPaymentDocument || rq.shownMode == "P";
        c.newDocument = isNew;
        out.payment = RecordConfirmedPayment(c);
        if (!out.payment) return Fail(out.payment.error);
        // The identifier is passed on only when the posting produced a "KP"; for other kinds it
        // remains empty.
        if (out.payment.posted.kind == "KP") out.cashReceiptId = out.payment.posted.id;
    }
    if (!MarkLivestockSold(rq.lines, h)) return false;
    // Still within the transaction, so a failure here undoes the save as well.
    if (!isNew && !DropEditJournal(h.ID)) return false;
    // The caller gets the number and the client identifier as stored, not as they were in the
    // request.
    out.header = h;
    return true;
}

}  // namespace

namespace {
// What the save would write that no column keeps: dates that are no real days, numbers that are
// not finite or beyond what the columns hold (a line's value too). "" when everything fits.
QString SalesValuesProblem(const TSalesSaveRequest& rq) {
    // Returns the first problem found, naming the field, before any transaction is opened. It
    // looks at the header as it came, before SaveHeader calculates.
    const TSalesHeader& h = rq.header;
    const std::pair<QString, const char*> dates[] = {
        {h.Dwy, "Data wystawienia"}, {h.Dsp, "Data sprzedaży"}, {h.Tpl, "Termin płatności"}};
    for (const auto& [text, label] : dates)
        if (QString p = StoredDateProblem(text, label); !p.isEmpty()) return p;
    const std::pair<double, const char*> numbers[] = {
        {h.PrRab, "Rabat"}, {h.Rab, "Rabat"}, {h.Zap, "Zapłacono"}, {h.Kurs, "Kurs"}, {h.Przel, "Przelicznik"}};
    for (const auto& [v, label] : numbers)
        if (QString p = NumberProblem(v, label); !p.isEmpty()) return p;
    for (const TSalesLine& l : rq.lines) {
        // The products are tested besides their factors, since a quantity and a price that each
        // fit can still give a value that does not.
        const std::pair<double, const char*> values[] = {
            {l.il, "Ilość"}, {l.CN, "Cena netto"}, {l.CB, "Cena brutto"}, {l.PrRab, "Rabat"},
            {l.Vat, "Stawka VAT"}, {l.Cena, "Cena"}, {l.Cz, "Cena zakupu"}, {l.Waga, "Waga"},
            {l.Kurs, "Kurs"}, {l.przel, "Przelicznik"}, {l.il * l.CN, "Wartość"}, {l.il * l.CB, "Wartość"}};
        for (const auto& [v, label] : values)
            if (QString p = NumberProblem(v, label); !p.isEmpty()) return p;
    }
    return {};
}
}  // namespace

TSalesSaveResult SaveSalesDocument(const TSalesSaveRequest& rq0) {
    TSalesSaveResult out;
    if (const QString problem = SalesValuesProblem(rq0); !problem.isEmpty()) {
        out.error = problem;
        return out;
    }
    TSalesSaveRequest rq = rq0;
    const bool isNew = rq.openMode == "N";
    const QString table = SalesHeaderTable(rq.header.Typ);
    // A request without lines gets the stored ones, as the totals, the value tests of the write
    // and the livestock step need them. Having none stored is no error; failing to read them is.
    if (rq.lines.isEmpty() && !LoadSalesLines(rq.header.ID, QString(), rq.lines)) {
        out.error = LastExecError;
        return out;
    }
    const TSalesHeader base = SaveHeader(rq);
    // An existing document keeps its number, so a plain transaction is enough. Commit is reached
    // only when every step before it succeeded.
    if (!isNew) {
        Transaction tx;
        if (!tx.Started() || !WriteDocument(rq, base, out) || !tx.Commit()) {
            out.error = LastExecError;
            out.ok = false;
            return out;
        }
        out.ok = true;
        return out;
    }
    if (!Fkontrol) {
        out.error = "Brak usług wspólnych programu";
        return out;
    }
    const QDate date = QDate::fromString(base.Dwy.left(8), "yyyyMMdd");
    // The numbering service hands the number to the callback, which does the entire write; number
    // and document thus stand or fall together. False from the callback refuses the save.
    const NumberedSave s = Fkontrol->SaveNumberedDocument(
        table, base.Rej, date, "SP", [&](const DocumentNumber& n) {
            TSalesHeader h = base;
            // Each run starts again from the base header. Year and month come from the issue date,
            // the same date the register was asked for.
            h.Nr = rq.followRegister ? n.Nr : rq.typedNr;
            h.Rok = date.toString("yyyy");
            h.Mc = date.toString("MM");
            h.NrR = Fkontrol->FormatDocumentNumber(h.Rej, QString::number(h.Nr), h.Mc, h.Rok);
            // A number of the user's own: refused when a live document holds it.
            if (!rq.followRegister &&
                !TypedSalesNumberFree(table, h.Rej, h.Nr, h.Rok, h.Mc, h.ID))
                return false;
            return WriteDocument(rq, h, out);
        });
    out.ok = s.ok;
    // The callback may have filled the result before a later step failed. What was undone must not
    // be reported, so identifiers, payment and signer mark are cleared again.
    if (!s.ok) {
        out.error = s.error.isEmpty() ? LastExecError : s.error;
        out.header = {};
        out.cashReceiptId.clear();
        out.payment = {};
        out.signerAdded = false;
    }
    return out;
}

// ---- payments of a saved document ---------------------------------------------------------

bool LoadDocumentPayments(const QString& docId, QList<TDocPayment>& out) {
    // Cleared first, so a failed read leaves an empty list and not the payments of another
    // document.
    out.clear();
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT ID, IDp, NrR, Data, Wart, Wal FROM " + Tab("platny") +
                       " WHERE IDd = ? AND Anul <> 'T' ORDER BY Data, ID",
                   {docId}))
        return false;
    // The values stand in the order of the fields of TDocPayment, not in that of the SELECT;
    // changing either needs a look at the other.
    for (; !ds.Eof(); ds.Next())
        out << TDocPayment{ds.Str("NrR"), ds.Str("Data"), ds.Str("ID"), ds.Str("Wal"),
                           ds.Str("IDp"), VariantRound2(ds.Field("Wart"))};
    return true;
}

namespace {

// The document's paid amount changed by diff; Dpl the date, or empty when nothing is paid.
bool AddToPaid(const QString& kind, const QString& docId, double diff, const QString& date) {
    const QString table = SalesHeaderTable(kind);
    // The update takes the row's lock before the paid amount is read.
    if (UpdateRowById(table, {{"Akt", QString("T")}}, docId) != 1) return false;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Zap FROM " + Tab(table) + " WHERE ID = ?", {docId})) return false;
    if (ds.Eof()) return true;  // the document is gone: nothing to raise
    const QVariant zap = ds.Field("Zap");
    ds.Close();
    // A stored 100.00 with a diff of -30 gives 70.00. When the sum comes to exactly 0, the payment
    // date is emptied along with it; rounding both parts keeps that comparison reliable.
    const double now = RoundTo(2, VariantRound2(zap) + RoundTo(2, diff));
    return UpdateRowById(table, {{"Zap", now}, {"Dpl", now == 0 ? QString() : date}}, docId) == 1;
}

// Ends a payment transaction and gives the text the caller shows: "OK" or the reason. The error is
// copied before the rollback, which might otherwise replace it.
QString Done(Transaction& tx, bool ok) {
    if (!ok) {
        const QString e = LastExecError.isEmpty() ? QString("Zmiany wycofano") : LastExecError;
        tx.Rollback();
        return e;
    }
    return tx.Commit() ? QString("OK") : LastExecError;
}

}  // namespace

QString RecordDocumentReceipt(const QString& kind, const QString& docId, const QString& nrR,
                              const QString& alias, const QString& clientId,
                              const QString& currency, bool cash, const QString& account,
                              const QString& bankName, double amount, const QString& date) {
    // Nothing to receive is a success without any write; 0.004 rounds to 0 and falls under this
    // too.
    if (RoundTo(2, amount) <= 0) return "OK";
    Transaction tx;
    if (!tx.Started()) return LastExecError;
    DirectPayment p;
    p.docNr = nrR;
    p.docId = docId;
    p.clientAlias = alias;
    p.clientId = clientId;
    p.date = date;
    p.currency = currency;
    // Account and bank name belong to a transfer; for cash they are left blank even if the caller
    // passed them.
    p.account = cash ? QString() : account;
    p.bankName = cash ? QString() : bankName;
    p.titleNr = nrR;
    p.family = "SP";
    p.amount = RoundTo(2, amount);
    // A farmer invoice is paid out to the farmer; every other sales document is paid in.
    const PostedPayment posted = PostDirectPayment(PaymentKindFor(kind, cash ? "k" : "b", amount), p);
    if (!posted) {
        // The posting reports its error in its own result, while Done reads LastExecError, so the
        // text is moved over.
        LastExecError = posted.error;
        return Done(tx, false);
    }
    return Done(tx, AddToPaid(kind, docId, amount, date));
}

QString ChangeDocumentPayment(const QString& kind, const QString& docId, const TDocPayment& p,
                              double newAmount, const QString& date) {
    // Both amounts are rounded before subtracting: from 20 to 35.50 gives 15.50, and from 10 to
    // 10.004 gives 0, which ends without a transaction.
    const double diff = RoundTo(2, RoundTo(2, newAmount) - RoundTo(2, p.amount));
    if (diff == 0) return "OK";
    if (!Fkontrol) return "Brak usług wspólnych programu";
    Transaction tx;
    if (!tx.Started()) return LastExecError;
    // The allocation changes first, from the old amount to the new one, then the document's paid
    // amount by the difference. If either fails, Done rolls back both.
    return Done(tx, Fkontrol->ChangeAllocatedPayment(p.id, RoundTo(2, p.amount),
                                                     RoundTo(2, newAmount)) &&
                        AddToPaid(kind, docId, diff, date));
}

QString DeleteDocumentPayment(const QString& kind, const QString& docId, const TDocPayment& p) {
    if (!Fkontrol) return "Brak usług wspólnych programu";
    Transaction tx;
    if (!tx.Started()) return LastExecError;
    // The order matters: the allocation is first brought to 0, then marked as cancelled, and
    // deleted only if its Wers is still 0; otherwise it stays as a cancelled row. The payment
    // itself goes only when nothing is left on it (below 0.005) and its Wers is 0. A DELETE that
    // finds no such row still counts as success. Last, the document's paid amount drops by the
    // payment.
    const bool ok =
        Fkontrol->ChangeAllocatedPayment(p.id, RoundTo(2, p.amount), 0) &&
        UpdateRowById("platny", {{"Anul", QString("T")}, {"Akt", QString("T")}}, p.id) == 1 &&
        ExecSql("DELETE FROM " + Tab("platny") + " WHERE ID = ? AND Wers = 0", {p.id}) == 1 &&
        ExecSql("DELETE FROM " + Tab("platn") + " WHERE ID = ? AND Wers = 0 AND ABS(Wart) < 0.005",
                {p.paymentId}) == 1 &&
        AddToPaid(kind, docId, -p.amount, QDate::currentDate().toString("yyyyMMdd"));
    return Done(tx, ok);
}

// ---- after the commit ----------------------------------------------------------------------

bool TSalesFiscalService::Applies(const QString& kind, const QString& openMode,
                                  bool fiscalise) const {
    if (kind != "PAR" || openMode != "N") return false;
    // A configured print station is enough by itself. Without one, the caller must ask for the
    // receipt and a printer must be present on this computer.
    return !FiscalPrintStation.isEmpty() || (fiscalise && QueuedReceiptPrinter());
}

bool TSalesFiscalService::PrintReceipt(const QString& docId, QString* error) {
    // Computer names are compared without regard to case. No station configured means this
    // computer prints.
    const bool otherStation = !FiscalPrintStation.isEmpty() &&
                              FiscalPrintStation.compare(ThisComputerName, Qt::CaseInsensitive) != 0;
    TQueuedReceiptPrinter* printer = QueuedReceiptPrinter();
    if (!otherStation && printer) {
        printer->ConnectFiscalPrinter();
        const TReceiptPrintResult r = printer->PrintFiscalReceipt(docId);
        if (!r.printed && error) *error = r.error;
        return r.printed;
    }
    // The print station (or the printing once it is installed here) takes it from the queue.
    const bool queued = InsertRow("zrob", {{"ID", NewRecordId("DF")},
                                           {"Co", QString("DF")},
                                           {"Data", QDate::currentDate().toString("yyyyMMdd")},
                                           {"DataP", QString()},
                                           {"Nazw", QString("Paragon")},
                                           {"ID1", docId},
                                           {"UZ", CurrentUserAlias},
                                           {"Akt", QString("T")},
                                           {"Anul", QString("N")},
                                           {"Wers", 0}}) == 1;
    if (!queued && error) *error = LastExecError;
    return queued;
}

bool TSalesFiscalService::CheckRates(const QStringList& rateNames, QString* error) {
    TQueuedReceiptPrinter* printer = QueuedReceiptPrinter();
    // Without a printer there is nothing to compare the rates with, so the check passes and error
    // is not touched.
    return !printer || printer->CheckRates(rateNames, error);
}

void SetSalesFiscalService(std::unique_ptr<TSalesFiscalService> service) {
    // The previous service is destroyed here, so a reference obtained earlier from
    // SalesFiscalService must not be used afterwards. Setting null brings back the standard
    // service at the next request.
    FiscalSlot() = std::move(service);
}

TSalesFiscalService& SalesFiscalService() {
    // Created at the first request, so callers get a working service even if none was set.
    if (!FiscalSlot()) FiscalSlot() = std::make_unique<TSalesFiscalService>();
    return *FiscalSlot();
}

}  // namespace trovela
