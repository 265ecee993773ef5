/*
 * Turns a recurring invoice definition into one sales invoice per recipient for a period.
 * PlanRecipients expands the definition's aliases and groups into recipients with their bank
 * accounts, LoadTemplateLines reads the lines with their dates filled in, and both results have
 * the types that a TIssueBatch carries to IssueRecurringInvoices. That function reads clients, own
 * values and existing invoices up front, then saves each invoice by its own numbered save and
 * moves the definition to its next date last. The pair of definition ID and period, written to
 * RejOF and Dnext of each invoice, is the shared mark by which a repeated or parallel batch
 * recognises what is already issued.
 */
#include "sales/recurring/RecurringIssue.h"

#include <QHash>
#include <QSet>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "sales/editor/SalesRecord.h"
#include "sales/editor/SalesTotals.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The client data copied into an invoice header. All but delivery are columns as read; delivery is
// composed in ClientFromRow and stays empty when the client has no separate address.
struct TClient {
    QString ID, Alias, Nazw, Nazw2, KodP, Mias, Ulic, NIP, NIPx, Gr, BankN, Bank, delivery;
};

// ClientFromRow reads these by name, so their order is free, but a field added there must be added
// here too.
const char* kClientColumns =
    "ID, Alias, Nazw, Nazw2, kodP, Mias, Ulic, NIP, NIPx, Gr, BankN, Bank, KAdr, KUlic, KKodP, "
    "KMias, AdrD";

TClient ClientFromRow(const TDataSet& ds) {
    TClient c;
    c.ID = ds.Str("ID");
    c.Alias = ds.Str("Alias");
    c.Nazw = ds.Str("Nazw");
    c.Nazw2 = ds.Str("Nazw2");
    c.KodP = ds.Str("kodP");
    c.Mias = ds.Str("Mias");
    c.Ulic = ds.Str("Ulic");
    c.NIP = ds.Str("NIP");
    c.NIPx = ds.Str("NIPx");
    c.Gr = ds.Str("Gr");
    c.BankN = ds.Str("BankN");
    c.Bank = ds.Str("Bank");
    // The second address counts only when it is switched on and differs from the main one in at
    // least one part. Street "Polna 1", code "00-001" and town "Warszawa" give "Polna 1", a line
    // break, "00-001 Warszawa" and a closing line break.
    if (ds.Str("KAdr") == "T" && (ds.Str("KUlic") != c.Ulic || ds.Str("KKodP") != c.KodP ||
                                  ds.Str("KMias") != c.Mias))
        c.delivery = ds.Str("KUlic") + "\r\n" + ds.Str("KKodP") + " " + ds.Str("KMias") + "\r\n";
    // A filled AdrD comes last and so replaces the address composed above.
    if (!ds.Str("AdrD").isEmpty()) c.delivery = ds.Str("AdrD");
    return c;
}

// The live clients of the aliases, by alias, a few hundred to a statement.
bool LoadClients(const QStringList& aliases, QHash<QString, TClient>& out) {
    // 650 aliases make three statements, of 300, 300 and 50 bound values; an empty list makes none
    // and succeeds.
    constexpr int kChunk = 300;
    for (int from = 0; from < aliases.size(); from += kChunk) {
        const QStringList part = aliases.mid(from, kChunk);
        QStringList marks;
        QVariantList params;
        for (const QString& a : part) {
            marks << "?";
            params << a;
        }
        TDataSet ds;
        if (!OpenQuery(ds,
                       QString("SELECT ") + kClientColumns + " FROM " + Tab("klienci") +
                           " WHERE Alias IN (" + marks.join(',') + ") AND Anul <> 'T' ORDER BY ID",
                       params))
            return false;
        for (; !ds.Eof(); ds.Next()) {
            const TClient c = ClientFromRow(ds);
            // Rows come in ID order, so when live clients share an alias the one with the lowest
            // ID is kept.
            if (!out.contains(c.Alias)) out.insert(c.Alias, c);
        }
        // A read broken off midway must fail here, or the clients not reached would later be
        // reported as missing.
        if (ds.Failed()) return false;
    }
    return true;
}

// The quantity and prices one recipient has for a template line, used in place of the template's
// own.
struct TOwnValues {
    double qty = 0, net = 0, gross = 0;
};

}  // namespace

// Keeps the order of the definition's recipients, a group's members standing in its place by
// alias. Duplicates stay: a client named directly and also found through a group is planned twice,
// and the second is counted as already issued when the batch runs. On false, out may hold part of
// the plan and must not be used.
bool PlanRecipients(const TRecurringHeader& h, bool subAccount, QList<TIssueRecipient>& out) {
    out.clear();
    QStringList aliases;
    for (const QString& e : h.recipients)
        if (!IsGroupRecipient(e)) aliases << e;
    QHash<QString, TClient> clients;
    // Named clients are needed here only for their own accounts, so without subAccount this read
    // is skipped.
    if (subAccount && !LoadClients(aliases, clients)) return false;
    for (const QString& e : h.recipients) {
        if (!IsGroupRecipient(e)) {
            TIssueRecipient r{e, h.BankN, h.Bank};
            // An alias with no live client still enters the plan, with the definition's account,
            // so that issuing can list it as missing.
            if (subAccount && clients.contains(e)) {
                r.account = clients[e].BankN;
                r.bank = clients[e].Bank;
            }
            out << r;
            continue;
        }
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT Alias, BankN, Bank FROM " + Tab("klienci") +
                           " WHERE Gr = ? AND Anul <> 'T' ORDER BY Alias, ID",
                       {GroupOfRecipient(e)}))
            return false;
        for (; !ds.Eof(); ds.Next()) {
            TIssueRecipient r{ds.Str("Alias"), h.BankN, h.Bank};
            if (subAccount) {
                // The member's account is taken even when empty; the header built at issue then
                // falls back to the batch's account and bank.
                r.account = ds.Str("BankN");
                r.bank = ds.Str("Bank");
            }
            out << r;
        }
        // A group read only in part is no plan of the batch.
        if (ds.Failed()) return false;
    }
    return true;
}

// Date macros are expanded here, once for the whole batch. The symbol is put in only while the
// invoice lines are built, so l.Inf may still hold its macro after this call.
bool LoadTemplateLines(const QString& definitionId, const QDate& saleDate, const QDate& issueDate,
                       QList<TRecurringLine>& lines) {
    if (!LoadDefinitionLines(definitionId, lines)) return false;
    for (TRecurringLine& l : lines) l.Inf = ExpandDateMacros(l.Inf, saleDate, issueDate);
    return true;
}

QString ApplySymbol(const QString& text, const QString& symbol) {
    return ReplaceFirst(text, kSymbolMacro, symbol);
}

// Guards the date order of a register: the invoice with the highest number in the year, or in the
// month when numbering is monthly, must not be dated later than the new one. With the last one
// dated 15 March, issuing on 14 March is refused and on 15 March allowed. An empty answer means no
// objection; a failed query answers LastExecError and sets failed, when the caller passed it.
QString RegisterCheckText(const QString& rej, const QDate& issueDate, bool withNumber,
                          bool* failed) {
    if (failed) *failed = false;
    const bool monthly = FamilyNumbering("SP").monthly;
    QString sql = "SELECT TOP 1 NrR, DWy FROM " + Tab("faktury") + " WHERE Rej = ? AND Rok = ?";
    QVariantList params{rej, issueDate.toString("yyyy")};
    if (monthly) {
        sql += " AND Mc = ?";
        params << issueDate.toString("MM");
    }
    sql += " ORDER BY Nr DESC";
    TDataSet ds;
    if (!OpenQuery(ds, sql, params)) {
        if (failed) *failed = true;
        return LastExecError;
    }
    // The dates are compared as stored text, which holds only while that text sorts in date order.
    if (ds.Eof() || ds.Str("DWy") <= DateToStoredText(issueDate)) return {};
    QString text = "W rejestrze " + rej + " jest już Faktura z datą póżniejszą niż podana";
    if (withNumber)
        text += "\n\n" + ds.Str("NrR") + " wystawiono " + StoredDateToLongText(ds.Str("DWy"));
    return text;
}

QString MissingClientText(const QString& alias) {
    return "Brak klienta " + alias + " dla którego miała być wystawiona faktura";
}

QString IssuedCountText(int count) {
    return count > 0 ? "Wystawiono " + QString::number(count) + " faktur(y)"
                     : QString("Nie wystawiono faktur");
}

// Errors and cancelling return with ok false, yet invoices saved before that point remain and are
// listed in the result. The definition then keeps its period, so a repeated batch counts those
// recipients as already issued and goes on with the rest. A cancel reported after the last
// recipient also ends before the definition moves.
TIssueResult IssueRecurringInvoices(const TIssueBatch& b, const IssueProgress& progress) {
    TIssueResult r;
    if (b.lines.isEmpty()) {
        r.error = "Brak pozycji do zdefiniowanej faktury";
        return r;
    }
    bool failed = false;
    // A failed query also comes back as text, so the one test on the refusal stops the batch for
    // either reason.
    const QString refusal = RegisterCheckText(b.Rej, b.issueDate, false, &failed);
    if (!refusal.isEmpty()) {
        r.error = refusal;
        return r;
    }

    // What the batch needs, read once: the clients, the recipients' own values, the recipients
    // already invoiced for the period.
    QStringList aliases;
    for (const TIssueRecipient& rc : b.recipients) aliases << rc.alias;
    QHash<QString, TClient> clients;
    if (!LoadClients(aliases, clients)) {
        r.error = LastExecError;
        return r;
    }
    QHash<QString, QHash<QString, TOwnValues>> own;  // alias -> line ID -> values
    // In the other modes the map stays empty and every recipient gets the template's values.
    if (b.lineMode == 1) {
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT Alias, NrR, N0, N1, N2 FROM " + Tab("fakturycyk") +
                           " WHERE IDk = ? AND Nr = 2 AND Anul <> 'T' ORDER BY NrR, ID",
                       {b.definitionId})) {
            r.error = LastExecError;
            return r;
        }
        for (; !ds.Eof(); ds.Next())
            own[ds.Str("Alias")][ds.Str("NrR")] = {ds.Float("N0"), ds.Float("N1"),
                                                   ds.Float("N2")};
        if (ds.Failed()) {
            r.error = LastExecError;
            return r;
        }
    }
    // Keyed by client ID, not alias, so a client whose alias changed after invoicing is still
    // recognised.
    QSet<QString> done;
    {
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT IDk FROM " + Tab("faktury") +
                           " WHERE RejOF = ? AND Dnext = ? AND Anul <> 'T'",
                       {b.definitionId, b.period})) {
            r.error = LastExecError;
            return r;
        }
        for (; !ds.Eof(); ds.Next()) done.insert(ds.Str("IDk"));
        // The invoices issued so far read only in part would be issued again.
        if (ds.Failed()) {
            r.error = LastExecError;
            return r;
        }
    }

    const QString issue = DateToStoredText(b.issueDate);
    const QString sale = DateToStoredText(b.saleDate);
    const QString due = DateToStoredText(b.dueDate);
    // A setting that is present but empty also gives PLN. The lines and headers below take this
    // currency at rate 1.
    const QString currency = Settings().Text("WALKRAJ", "PLN").isEmpty()
                                 ? QString("PLN")
                                 : Settings().Text("WALKRAJ", "PLN");
    const int total = int(b.recipients.size());
    SessionRunner run;
    for (int i = 0; i < total; ++i) {
        const TIssueRecipient& rc = b.recipients[i];
        const auto found = clients.constFind(rc.alias);
        if (found == clients.constEnd()) {
            r.missing << rc.alias;
        } else if (done.contains(found->ID)) {
            ++r.alreadyIssued;
        } else {
            const TClient& c = *found;
            // The lines of this recipient.
            QList<TSalesLine> lines;
            int poz = 0;
            const QHash<QString, TOwnValues> mine = own.value(c.Alias);
            for (const TRecurringLine& t : b.lines) {
                TSalesLine l;
                l.Typ = b.Typ;
                l.TU = "U";
                l.PR = "R";
                l.Poz = ++poz;
                l.Data = issue;
                l.Alias = c.Alias;
                l.Op2 = t.ID;
                l.Kod = t.Nazw;
                l.Nazw = ApplySymbol(t.Inf, b.symbol);
                l.JM = t.unit;
                l.NB = b.NB;
                double q = t.qty, n = t.net, g = t.gross;
                // Own values replace all three numbers together, zeros included: an own quantity
                // of 0 leaves the line on the invoice with quantity 0.
                if (const auto v = mine.constFind(t.ID); v != mine.constEnd()) {
                    q = v->qty;
                    n = v->net;
                    g = v->gross;
                }
                // Rounded before the totals are computed, so the header sums what the lines store:
                // a quantity of 2.3456 is kept and counted as 2.346.
                l.il = RoundTo(3, q);
                l.CN = RoundTo(SalePriceDecimals, n);
                l.CB = RoundTo(SalePriceDecimals, g);
                l.Cena = b.NB == "N" ? l.CN : l.CB;
                l.Cz = RoundTo(2, t.cost);
                l.NVat = t.vatLabel;
                // The rate and kind are looked up anew by label; those held in the template line
                // serve only when dane is absent.
                l.Vat = dane ? dane->GetVatRatePercent(t.vatLabel) : t.rate;
                l.stVAT = dane ? dane->GetVatRateKind(t.vatLabel) : t.vatKind;
                l.PrRab = 0;
                l.PKW = t.pkwiu;
                l.Gr = t.Gr;
                l.LOK = LocationNumber;
                l.Wal = currency;
                l.Kurs = 1;
                l.UZ = b.issuer;
                l.KA = "0";  // issued without stock
                l.Akt = "T";
                l.Anul = "N";
                lines << l;
            }
            const TSalesTotals tt = ComputeSalesTotals(lines, b.NB, b.Typ);
            // The second name is left out when the first already contains it: "Sklep Rolny" with
            // "Rolny" drops it, with "Oddział 2" keeps it. An empty text is contained in any
            // string, so it is let through separately and written as empty.
            const bool keepName2 = !c.Nazw.contains(c.Nazw2) || c.Nazw2.isEmpty();
            QString invoiceId;
            bool issuedMeanwhile = false;
            const NumberedSave saved = SaveNumberedDocuments(
                run, {{"faktury", b.Rej, b.issueDate, "SP"}},
                [&](const QList<DocumentNumber>& numbers, StatementRunner& st) {
                    const DocumentNumber& nr = numbers.first();
                    // Under the register lock: another workstation may have invoiced this
                    // recipient for the period since the batch began.
                    QVariant already;
                    // This also catches a recipient standing twice in the batch, because done is
                    // not extended as invoices are issued.
                    if (!st.Value("SELECT COUNT(*) FROM " + st.Table("faktury") +
                                      " WHERE RejOF = ? AND Dnext = ? AND IDk = ? AND Anul <> 'T'",
                                  {b.definitionId, b.period, c.ID}, &already))
                        return false;
                    issuedMeanwhile = already.toInt() > 0;
                    // True with nothing inserted ends the save without an error; the flag then
                    // tells the code after it to count the recipient as already issued.
                    if (issuedMeanwhile) return true;
                    invoiceId = NewRecordId("WFC");
                    // Works on copies: the ID, the link to the header and the number exist only
                    // inside the save, and the prepared lines stay without them.
                    for (TSalesLine l : lines) {
                        l.ID = NewRecordId("PFC");
                        l.IDf = invoiceId;
                        l.NrR = nr.NrR;
                        if (!st.Insert("spec", SalesLineRow(l))) return false;
                    }
                    // RejOF, Dnext and IDk must keep the values that the two searches for existing
                    // invoices compare, or the next batch would invoice the period again. Bank and
                    // account are chosen together by whether the recipient's account is filled, so
                    // one party's bank never stands beside the other's account.
                    Row h = {{"ID", invoiceId},
                             {"Typ", b.Typ},
                             {"IDk", c.ID},
                             {"Gr", c.Gr},
                             {"Alias", c.Alias},
                             {"Alodb", QString()},
                             {"Odb", QString()},
                             {"RejPAR", QString()},
                             {"RejWZ", QString()},
                             {"Rej", b.Rej},
                             {"Nr", nr.Nr},
                             {"Rok", nr.Rok},
                             {"Mc", nr.Mc},
                             {"NrR", nr.NrR},
                             {"NIP", c.NIP},
                             {"NIPx", c.NIPx},
                             {"AdrDo", c.delivery},
                             {"Cen", 0},
                             {"DWy", issue},
                             {"DSp", sale},
                             {"Tpl", due},
                             {"Dpl", QString()},
                             {"Notk", b.note},
                             {"Dni", b.days},
                             {"Fp", b.Fp},
                             {"WSK", QString("NNNNNNNNNN")},
                             {"N0", tt.net[0]},
                             {"N1", tt.net[1]},
                             {"V1", tt.vat[1]},
                             {"N2", tt.net[2]},
                             {"V2", tt.vat[2]},
                             {"N3", tt.net[3]},
                             {"N4", tt.net[4]},
                             {"V4", tt.vat[4]},
                             {"Wart", RoundTo(2, tt.GrossTotal())},
                             {"Zap", 0},
                             {"Koszt", tt.costTotal},
                             {"RejOF", b.definitionId},
                             {"Dnext", b.period},
                             {"Bank", b.subAccount && !rc.account.isEmpty() ? rc.bank : b.bank},
                             {"BankN",
                              b.subAccount && !rc.account.isEmpty() ? rc.account : b.account},
                             {"OsWy", b.issuer},
                             {"OsOd", QString()},
                             {"NB", b.NB},
                             {"UZ", b.issuer},
                             {"Nazw", c.Nazw},
                             {"Mias", c.Mias},
                             {"Kodp", c.KodP},
                             {"Ulic", c.Ulic},
                             {"Wal", currency},
                             {"Kurs", 1},
                             {"przel", 1},
                             {"LOK", LocationNumber},
                             {"Akt", QString("T")},
                             {"Anul", QString("N")},
                             {"Wers", 0}};
                    if (keepName2) h << std::pair<QString, QVariant>{"Nazw2", c.Nazw2};
                    if (!st.Insert("faktury", h)) return false;
                    // The journal entry belongs to the save: if it fails, false is returned and
                    // the invoice is not kept without its entry.
                    return !dane || dane->WriteJournal(invoiceId, "FAK", "D", b.Rej);
                });
            if (!saved) {
                r.error = saved.error.isEmpty() ? LastExecError : saved.error;
                return r;
            }
            if (issuedMeanwhile) {
                ++r.alreadyIssued;
                // The continue below skips the common progress call at the end of the loop, so
                // this path reports for itself.
                if (progress && !progress(i + 1, total)) {
                    r.cancelled = true;
                    return r;
                }
                continue;
            }
            const QString nrText = QString::number(saved.numbers.first().Nr);
            // The first and last numbers cover only invoices this run issued, not recipients
            // skipped as already invoiced.
            if (r.firstNr.isEmpty()) r.firstNr = nrText;
            r.lastNr = nrText;
            r.ids << invoiceId;
            ++r.issued;
        }
        // Reached for missing and already invoiced recipients too, so the count runs up to total.
        if (progress && !progress(i + 1, total)) {
            r.cancelled = true;
            return r;
        }
    }

    // The period is issued: the definition moves on, unless nothing at all was invoiced. Only
    // from the period this batch issued: a definition another workstation has moved on meanwhile
    // (and perhaps issued again) keeps its dates.
    if (r.issued + r.alreadyIssued > 0) {
        // Recipients already invoiced count as well, so a batch resumed after a cancel moves the
        // definition even when it issues nothing new; with only missing clients it stays.
        if (UpdateRows("fakturycyk",
                       {{"Dpl", issue}, {"Dnext", DateToStoredText(b.nextDate)},
                        {"Akt", QString("T")}},
                       "ID = ? AND Nr = 0 AND Dnext = ?", {b.definitionId, b.period}) != 1) {
            r.error = LastExecError;
            return r;
        }
        // No row matching the period is not an error: the batch still ends with ok, and this flag
        // tells that the definition was left as it stood.
        r.definitionAdvanced = LastRowsAffected() != 0;
    }
    r.ok = true;
    return r;
}

}  // namespace trovela
