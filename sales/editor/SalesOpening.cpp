/*
 * Opens a sales document for the editor: an existing one with its lines, or a new one that is
 * empty, cloned, converted or built from other documents. OpenSalesDocument drives it all: it
 * clears leftovers of earlier sessions, settles kind, rules and registers, fills the header, takes
 * a number, and writes the header before any line. Lines then go through the TSalesDraft, after
 * which the header is written again with their totals. Many helpers change the same header in
 * turn, so their order decides which value stands. The result's ok is set only at the successful
 * ends; every earlier return leaves it unset.
 */
#include "sales/editor/SalesOpening.h"

#include <QRegularExpression>
#include <algorithm>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/DraftCommit.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "sales/editor/SalesTotals.h"
#include "shell/Tdane.h"

namespace trovela {

// ---- document kinds ------------------------------------------------------------------------

const QStringList& SalesDocKinds() {
    static const QStringList kinds = {"VAT", "PRO", "RAC", "PAR", "BUF", "VMP", "VWE", "RMA",
                                      "VRR", "VZA", "RZA", "VKO", "RKO", "EXP", "EXU", "WZ"};
    return kinds;
}

// Starts from the defaults of TSalesKindRules and changes only what differs for the kind. A kind
// that matches no branch keeps those defaults, with its header table but no register.
TSalesKindRules SalesKindRules(const QString& kind, const QString& finalVariant,
                               const QString& exsv) {
    TSalesKindRules r;
    r.table = SalesHeaderTable(kind);
    auto reg = [&](const char* k, const char* symbol) {
        r.registers << qMakePair(QString(k), QString(symbol));
    };
    if (kind == "VAT") {
        r.title = "Faktura VAT";
        reg("VAT", "FV");
    } else if (kind == "PRO") {
        r.title = "Faktura Pro-Forma";
        reg("PRO", "PRO");
        r.proformaSwitchShown = true;
    } else if (kind == "RAC") {
        r.title = "Rachunek";
        reg("RAC", "RA");
        r.headerCaption = " 1. Nagłówek rachunku ";
        r.linesCaption = " 2. Pozycje rachunku ";
        r.forcedGross = true;
        r.transferSwitchShown = false;
    } else if (kind == "PAR") {
        r.title = "Paragon";
        reg("PAR", "PA");
        r.linesCaption = " 1. Pozycje paragonu ";
        r.headerPageHidden = true;
        r.receiptPanel = true;
        r.forcedGross = true;
        r.buyerAlias = "PARAGON";
        r.fiscalPrinter = true;
    } else if (kind == "BUF") {
        r.title = "Rezerwacja";
        reg("BUF", "BUF");
        r.headerCaption = " 1. Nagłówek ";
        r.linesCaption = " 2. Pozycje ";
    } else if (kind == "VMP") {
        r.title = "Faktura VAT MP";
        reg("VMP", "FV");
    } else if (kind == "VWE") {
        r.title = "Faktura VAT Wewnętrzna";
        reg("VWE", "FV");
    } else if (kind == "RMA") {
        r.title = "Faktura VAT Marża";
        reg("RMA", "FM");
        r.marginPage = true;
    } else if (kind == "VRR") {
        r.title = "Faktura VAT RR";
        reg("VRR", "FV");
        r.farmerPage = true;
        QString flat = Settings().Text("RRVAT", "7").trimmed();
        // An empty setting and "6" both become 7, so "6" gives "7%" while "8" gives "8%".
        if (flat.isEmpty() || flat == "6") flat = "7";
        r.entryVat = flat + "%";
    } else if (kind == "VZA") {
        // Two registers are listed, and OpenSalesDocument ensures both when the user has none for
        // this kind.
        r.title = "Faktura VAT Zaliczkowa";
        reg("VZA", "FV");
        reg("VZA", "FZA");
    } else if (kind == "RZA") {
        r.title = "Faktura VAT Marża Zaliczkowa";
        reg("RZA", "FZA");
    } else if (kind == "VKO") {
        // The variant changes only the title here; the registers are the same for both.
        r.title = finalVariant == "R" ? "Faktura VAT Rozliczeniowa" : "Faktura VAT Końcowa";
        reg("VKO", "FV");
        reg("VKO", "FKO");
    } else if (kind == "RKO") {
        r.title = "Faktura VAT Marża Końcowa";
        reg("RKO", "FKO");
    } else if (kind.startsWith("EX")) {
        // Covers EXP and EXU by their prefix. Each gets its register under its own kind, though
        // the symbol is the same, and VAT is hidden unless exsv is "T".
        r.title = "Faktura Eksportowa";
        r.registers << qMakePair(kind, QString("EX"));
        r.wdt = true;
        r.hideVat = exsv != "T";
        r.entryVat = "0%";
    } else if (kind == "WZ") {
        reg("WZ", "WZ");
    }
    return r;
}

const QStringList& SalesOpenModes() {
    static const QStringList modes = {"N",  "E",    "K",  "KP",  "P",  "BUF",
                                      "OF", "ZAMS", "WZ", "ZLT", "NK", "REFA"};
    return modes;
}

// These are the modes whose header and lines come from BuildFromSource; the remaining ones are
// handled in OpenSalesDocument itself.
bool IsSourceMode(const QString& mode) {
    static const QStringList modes = {"OF", "ZAMS", "WZ", "ZLT", "NK", "REFA"};
    return modes.contains(mode);
}

// ---- registers -----------------------------------------------------------------------------

TRegisterChoice SalesRegisters(const QString& kind) {
    TRegisterChoice c;
    // Without the dictionary the choice is empty, and OpenSalesDocument then makes no attempt to
    // create registers.
    if (!dane) return c;
    int own = -1, byDefault = -1;
    // Made once: a pattern compiled anew for every register cost more than the opening's reads.
    static const QRegularExpression between("[^A-Za-z0-9]+");
    for (const DictionaryEntry& e : dane->LV) {
        // The register's kind list names the kind as a whole word: "RKO" is not "RK".
        if (e.Pole != "RF" || kind.isEmpty() ||
            !e.Nazw2.split(between, Qt::SkipEmptyParts).contains(kind))
            continue;
        // A register assigned to a user is offered to that user alone; one without an alias is
        // open to everyone.
        if (!e.Nazw3.isEmpty() && e.Nazw3 != CurrentUserAlias) continue;
        c.symbols << e.Nazw + DocumentNumberSuffix;
        const int i = int(c.symbols.size()) - 1;
        // Indexes refer to the symbols kept so far, not to dictionary entries, and the first hit
        // wins in both cases.
        if (own < 0 && !e.Nazw3.isEmpty()) own = i;
        if (byDefault < 0 && e.Pole2 == "T") byDefault = i;
    }
    // The user's own register comes first, then the one marked default, then the first in the
    // list. With three symbols, none owned and the third marked, the result is 2; with no symbols
    // it is -1.
    c.selected = own >= 0 ? own : byDefault >= 0 ? byDefault : c.symbols.isEmpty() ? -1 : 0;
    return c;
}

// ---- opening -------------------------------------------------------------------------------

QDate DueDate(const QString& kind, const QDate& issue, const QDate& sale, int days) {
    // VRR counts its days from the sale, other kinds from the issue: 14 days from the 1st fall on
    // the 15th.
    return (kind == "VRR" ? sale : issue).addDays(days);
}

// Computes the totals afresh from doc.lines, so the lines must be up to date before the call; the
// header is changed in memory as well as written.
bool WriteDocumentDraft(TSalesDocument& doc, const QString& openMode, const QString& finalVariant,
                        TWrittenDraftHeader* written) {
    const TSalesHeader& h = doc.header;
    return WriteDraftWithTotals(
        doc.header, ComputeSalesTotals(doc.lines, h.NB, h.Typ, finalVariant, h.Kurs, h.Przel),
        openMode, finalVariant, written);
}

bool WriteDraftWithTotals(TSalesHeader& h, const TSalesTotals& t, const QString& openMode,
                          const QString& finalVariant, TWrittenDraftHeader* written) {
    // Must come first: the paid amount below is taken from the total this puts in the header.
    ApplyTotalsToHeader(t, finalVariant, h);
    const bool isNew = openMode == "N";
    // Zap is recalculated only for a new document that is neither a reservation nor a pro-forma.
    // Whatever a caller put there is replaced for other new kinds, and kept for these two and for
    // edits.
    const bool paidApplies = isNew && h.Typ != "BUF" && h.Typ != "PRO";
    // A document due at once counts as paid.
    if (paidApplies) h.Zap = h.Dni == 0 ? h.Wart : 0;
    return WriteDraftHeader(SalesHeaderTable(h.Typ), h, isNew, paidApplies, written);
}

namespace {

QString Stored(const QDate& d) { return DateToStoredText(d); }

// The defaults of a new document of the kind.
void PrepareNew(const TOpenRequest& rq, const QString& kind, const TSalesKindRules& rules,
                TOpenedDocument& out) {
    TSalesHeader& h = out.doc.header;
    const FirmSettings& s = Settings();
    // Header, flags and options are all started afresh, so anything specific to the request, such
    // as ID, register or buyer, has to be set after this call.
    h = {};
    h.Typ = kind;
    const QDate issue = rq.today;
    h.Dwy = h.Dsp = Stored(issue);
    // DEFFP supplies both the days, through its number, and the payment form, through its text. A
    // receipt ignores both and is cash with 0 days.
    h.Dni = kind == "PAR" ? 0 : s.N1("DEFFP");
    h.Fp = kind == "PAR" ? QString("Gotówka") : s.Text("DEFFP");
    h.Tpl = Stored(DueDate(kind, issue, issue, h.Dni));
    // The condition reads as (forcedGross or setting "B"): a kind that forces gross prices gets
    // "B" whatever the setting says.
    h.NB = rules.forcedGross || s.Text("NB") == "B" ? "B" : "N";
    h.Wal = DomesticCurrency.isEmpty() ? QString("PLN") : DomesticCurrency;
    h.Kurs = 1;
    h.Alias = rules.buyerAlias;
    h.osWy = CurrentUserSigner;
    // The setting counts price levels from 1 and Cen from 0: 1 gives 0, 4 gives 3, and values
    // outside are held within 0 to 3.
    if (kind == "PAR") h.Cen = std::clamp(int(s.F1("NB")) - 1, 0, 3);
    // Export documents get the day before the issue here.
    if (kind.startsWith("EX") || rules.wdt) h.Drozl = Stored(issue.addDays(-1));
    out.flags = {};
    out.flags.printDiscount = s.Text("NORAB") != "T";
    out.flags.transferForm = rules.transferSwitchShown && s.Text("PRZEL") == "T";
    out.flags.wdt = rules.wdt;
    out.flags.hideVat = rules.hideVat;
    out.options = {};
    out.options.sumQuantities = s.Text("SUMIL") == "T";
    out.options.roundToZloty = s.Text("FUNDRR1Z") == "T";
    out.options.contractOver14 = s.N1("FUNDRR1Z") != 0;
    out.options.finalVariant = kind == "VKO" || kind == "RKO" ? rq.FinalInvoiceVariant : QString();
}

// Typ and Rej must be final before this call, since the number is proposed from them and the issue
// date. The caller treats Nr 0 as a failure.
void TakeNumber(TOpenedDocument& out, const QDate& issue) {
    TSalesHeader& h = out.doc.header;
    const DocumentNumber n = ProposeSalesNumber(h.Typ, h.Rej, issue);
    h.Nr = n.Nr;
    h.Rok = n.Rok;
    h.Mc = n.Mc;
    h.NrR = n.NrR;
}

void LoadBuyer(const QString& clientId, TSalesHeader& h, TDocOptions& o) {
    TClientRecord c;
    // With no ID, or a client that cannot be loaded, the header keeps the buyer it had, such as
    // the alias a receipt starts with.
    if (clientId.isEmpty() || !LoadClientRecord(clientId, c)) return;
    h.IDk = c.ID;
    h.Alias = c.Alias;
    h.NIP = c.NIP;
    h.NIPx = c.NIPx;
    h.Nazw = c.Nazw + c.Nazw2;
    h.KodP = c.KodP;
    h.Mias = c.Mias;
    h.Ulic = c.Ulic;
    h.Reg = c.Reg;
    h.Mail = c.Mail;
    h.Kraj = c.kraj;
    o.mail = c.Mail;
    o.idKind = IdKindIndex(c.REGPES);
}

// The buyer and receiver of a source header.
void CopyBuyer(const TSalesHeader& src, TSalesHeader& h, TDocOptions& o, bool withContact) {
    h.IDk = src.IDk;
    h.Alias = src.Alias;
    h.NIP = src.NIP;
    h.NIPx = src.NIPx;
    h.Nazw = src.Nazw + src.Nazw2;
    h.KodP = src.KodP;
    h.Mias = src.Mias;
    h.Ulic = src.Ulic;
    h.Reg = src.Reg;
    h.AlOdb = src.AlOdb;
    // The receiver's name counts only together with its alias; without one it is cleared.
    h.Odb = src.AlOdb.isEmpty() ? QString() : src.Odb;
    if (withContact) {
        h.Kraj = src.Kraj;
        h.Mail = src.Mail;
        o.mail = src.Mail;
        o.idKind = ReadInf(src.Inf).idKind;
    }
}

// The terms a converted document takes over.
void CopyTerms(const TSalesHeader& src, TSalesHeader& h, TDocFlags& f) {
    // Only the terms and flags named here are taken over; other flags, such as transferForm, keep
    // what PrepareNew set. The payment days are left to the caller, because they depend on the
    // mode.
    h.NB = src.NB == "B" ? "B" : "N";
    h.Cen = src.Cen;
    h.PrRab = RoundTo(2, src.PrRab);
    h.Fp = src.Fp;
    h.Notk = src.Notk;
    const TDocFlags sf = ReadWsk(src.WSK);
    f.serviceWithoutQuantities = sf.serviceWithoutQuantities;
    f.hideVat = sf.hideVat;
    f.printDiscount = sf.printDiscount;
    f.wdt = sf.wdt;
    f.vatSettlementText = sf.vatSettlementText;
    h.Wal = src.Wal.isEmpty() ? QString("PLN") : src.Wal;
    // A stored rate of 0 is read as 1, so amounts are never converted at a zero rate.
    h.Kurs = src.Kurs == 0 ? 1 : RoundTo(4, src.Kurs);
    h.Przel = RateUnits(src.Przel);
    h.osOd = src.osOd;
    h.osWy = src.osWy;
    h.OW = src.OW;
}

// A copied line whose goods card is gone is still copied, moving no stock (it has none to move).
bool AddCopiedLine(TSalesDraft& draft, TSalesLine& l, bool takeStock) {
    // The second attempt, without stock, is made only when the posting failed because the card was
    // not found. Any other failure is passed on, so a real stock or database error is not hidden.
    if (draft.AddLine(l, takeStock)) return true;
    return takeStock && draft.LastPosting() == PostingOutcome::NotFound && draft.AddLine(l, false);
}

// The source's lines as new draft lines of the document. A clone takes its own stock; a copy of
// a line that moved its stock (a reservation's, a receipt's) keeps the line it came from and the
// units that line carries, which the save hands over to it.
bool CopyLines(const TSalesHeader& src, bool fromSource, TSalesDraft& draft,
               TSalesDocument& doc) {
    QList<TSalesLine> source;
    if (!LoadSalesLines(src.ID, QString(), source)) return false;
    if (fromSource) {
        // An empty result means the check itself failed, while true means the lines were already
        // invoiced. Both stop the copy, and only the second needs its own error text.
        const std::optional<bool> taken = SourceLinesTaken("IDf = ?", {src.ID});
        if (!taken) return false;
        if (*taken) {
            LastExecError = SourceInvoicedText(src.NrR);
            return false;
        }
    }
    for (TSalesLine l : source) {
        const QString from = l.ID;
        // Worked out from the line as loaded, before ilzr and the other fields below are
        // overwritten.
        const double carried = SourceLineUnits(l);
        l.Alias = doc.header.Alias;
        l.Data = doc.header.Dwy;
        l.NrR = "$";
        l.NB = doc.header.NB;
        // A clone clears both link fields, so a link the original line had to its own source is
        // not inherited.
        l.IDzr = fromSource ? from : QString();
        l.ilzr = fromSource ? carried : 0;
        // Only an issue takes what its source did not: another kind made from a source moves
        // no stock of its own.
        const bool takeStock = !fromSource || DocKindDirection(doc.header.Typ) == 1;
        if (!AddCopiedLine(draft, l, takeStock)) return false;
        // Only lines the draft accepted reach the document, so the totals computed from it later
        // match what was added. On failure the caller discards the whole draft.
        doc.lines << l;
    }
    return true;
}

}  // namespace

TOpenedDocument OpenSalesDocument(const TOpenRequest& rq, TSalesDraft& draft) {
    TOpenedDocument out;
    QString mode = rq.OpenMode.isEmpty() ? QString("N") : rq.OpenMode;
    QString kind = rq.DocKind;
    out.shownMode = mode;
    out.rules = SalesKindRules(kind, rq.FinalInvoiceVariant, Settings().Text("EXSV"));
    // An earlier showing of this editor that never closed is undone first.
    if (draft.Active() && !draft.Discard()) return out;

    // Saved documents the same user left half changed, then the drafts left behind in an
    // earlier run.
    out.editsRestored = RecoverUnfinishedEdits();
    // A negative count means the recovery failed; opening stops rather than work beside
    // half-restored documents.
    if (out.editsRestored < 0) return out;
    if (Fkontrol) {
        const DraftDiscard d = Fkontrol->DiscardUnsavedSalesDocuments(true, out.rules.table);
        if (!d.ok) return out;
        out.draftsDiscarded = d.documents;
    }
    // Reads the user's registers and, when there are none, has the missing ones created and reads
    // again. If creation fails, the empty choice is returned.
    auto registersOf = [&](const QString& k) {
        TRegisterChoice c = SalesRegisters(k);
        if (c.symbols.isEmpty() && dane) {
            const TSalesKindRules rules = SalesKindRules(k);
            for (const auto& [regKind, symbol] : rules.registers)
                if (!dane->EnsureDocumentRegister(regKind, symbol)) return c;
            c = SalesRegisters(k);
        }
        return c;
    };
    out.registers = registersOf(kind);

    const bool convert = mode == "K" || mode == "KP" || mode == "P" || mode == "BUF";
    TSalesHeader src;
    if (mode == "E" || convert) {
        // A reservation is converted into another kind, so its header is looked up in the
        // reservations' table; the other modes use the table of the requested kind.
        const QString table = mode == "BUF" ? SalesHeaderTable("BUF") : out.rules.table;
        bool failed = false;
        out.found = LoadSalesHeader(table, mode == "E" ? rq.DocID : rq.SourceID, src, &failed);
        if (failed) return out;
    }

    if (mode == "E") {
        out.openMode = "E";
        out.kind = kind;
        out.numberEditable = false;
        // A missing document is not an error of the opening: ok is true and found is false, so the
        // caller has to check both.
        if (!out.found) {
            out.ok = true;
            return out;
        }
        out.doc.header = src;
        // The stored kind rules the lines (a caller that named no kind gets the document's).
        if (kind.isEmpty()) out.kind = kind = src.Typ;
        out.flags = ReadWsk(src.WSK);
        out.options = ReadInf(src.Inf);
        if (!LoadSalesLines(src.ID, kind, out.doc.lines)) return out;
        // The flag tells the draft that this is a saved document. The original is kept before the
        // editor can change anything; if that fails, the draft is closed again and the opening
        // fails.
        draft.Begin(src.ID, kind, true);
        if (!draft.KeepOriginal(out.doc)) {
            draft.Finish();
            return out;
        }
        out.ok = true;
        return out;
    }

    // Every other mode makes a new document. A conversion whose source is gone starts an empty
    // new document, so no saved document can be touched.
    if (convert && !out.found) mode = "N";
    // A clone follows the kind stored in its source even if the caller named another, so rules and
    // registers are worked out again before the defaults are filled in.
    if (mode == "K" && !src.Typ.isEmpty() && src.Typ != kind) {
        kind = src.Typ;
        out.rules = SalesKindRules(kind, rq.FinalInvoiceVariant, Settings().Text("EXSV"));
        out.registers = registersOf(kind);
    }
    out.kind = kind;
    out.openMode = "N";
    const QDate issue = mode == "BUF" && rq.shownIssueDate.isValid() ? rq.shownIssueDate : rq.today;
    // A copy of the request carries the chosen issue date, so that PrepareNew derives its dates
    // from it and not from today.
    TOpenRequest newRq = rq;
    newRq.today = issue;
    PrepareNew(newRq, kind, out.rules, out);
    TSalesHeader& h = out.doc.header;
    h.ID = NewRecordId(mode == "BUF" ? "BUF" : "F");
    h.Rej = out.registers.Selected();
    if (mode == "N" || mode == "ZLT") LoadBuyer(rq.ClientID, h, out.options);

    TSourceBuild built;
    if (IsSourceMode(mode)) {
        TSourceRequest srq;
        srq.mode = mode;
        srq.kind = kind;
        srq.sourceId = rq.SourceID;
        srq.sourceIdList = rq.SourceIDList;
        srq.sourceNrR = rq.SourceNrR;
        srq.chosenPriceBasis = rq.ChosenPriceBasis;
        srq.fromServiceOrder = rq.FromServiceOrder;
        srq.serviceOrderNoSpec = rq.ServiceOrderNoSpec;
        srq.serviceOrderText = rq.ServiceOrderText;
        srq.mergeLines = rq.MergeLines;
        srq.advancePercent = rq.AdvancePercent;
        srq.advanceAmount = rq.AdvanceAmount;
        srq.chooser = rq.chooser;
        srq.rebill = rq.rebill;
        built = BuildFromSource(srq, h, out.flags);
        if (!built.ok) return out;
        out.found = built.found;
        // Replaces the ID given above, because the prefix depends on the source. It has to happen
        // before the header is written and before lines take the ID into IDpar.
        h.ID = NewRecordId(built.idPrefix);
        // Repeated after the build, which is handed the header and may have set another price
        // basis; kinds that force gross prices must end up with "B".
        if (out.rules.forcedGross) h.NB = "B";
        out.paidInFull = built.paidInFull;
        out.shownSourceIDList = rq.SourceIDList;
        out.mergedSourceLines = built.mergedSourceLines;
        out.seenSourceInvoices = built.seenInvoices;
        if (mode == "OF" || mode == "ZAMS" || mode == "REFA") {
            // The due date is worked out again, since PrepareNew had used the default days and the
            // source may bring its own.
            h.Dni = kind == "PAR" ? 0 : h.Dni;
            h.Tpl = Stored(DueDate(kind, issue, issue, h.Dni));
        }
    }

    if (convert) {
        ConvertedSourceID = rq.SourceID;
        CopyBuyer(src, h, out.options, mode != "BUF");
        CopyTerms(src, h, out.flags);
        // CopyTerms has just taken the source's price basis, which could be "N"; a kind that
        // forces gross prices needs "B" again.
        if (out.rules.forcedGross) h.NB = "B";
        if (mode == "K") h.Rej = src.Rej;
        if (mode == "BUF") {
            out.flags.sourceMarker = 'B';
            h.RejZS = src.RejZS;
            h.RejPRO = rq.CloneNrR;
            h.Zap = 0;
            h.Dni = src.Dni;
        } else {
            if (rq.CloneKind == "PRO") h.RejPRO = rq.CloneNrR;
            if (mode == "K") {
                h.Zap = 0;
                h.Dni = src.Dni;
            } else {
                h.Zap = RoundTo(
                    2, src.N0 + src.N1 + src.N2 + src.N3 + src.N4 + src.V1 + src.V2 + src.V4);
                // With 0 days, WriteDraftWithTotals sets Zap to the full total for kinds other
                // than BUF and PRO, so for them this line and not the sum above decides the paid
                // amount.
                h.Dni = 0;
            }
        }
        if (kind == "PAR") h.Dni = 0;  // a receipt is paid at once
        h.Tpl = Stored(DueDate(kind, issue, issue, h.Dni));
        if (kind == "PAR") h.Alias = h.Alias.isEmpty() ? out.rules.buyerAlias : h.Alias;
    }
    // Taken only now because a clone may just have switched to its source's register.
    TakeNumber(out, issue);
    if (h.Nr == 0) return out;
    // Flags and options are packed into their stored form only after the source and the conversion
    // have had their say; a later change to them would not reach the header.
    h.WSK = MakeWsk(out.flags, kind, false);
    h.Inf = MakeInf(out.options, kind, h.Defni);
    // The header first: the copied lines belong to a document that exists. It is a draft: its
    // commit is a draft's (the leftover-draft clean-up removes what a power cut keeps of it).
    {
        DraftTransaction tx;
        if (!tx.Started() || !WriteDocumentDraft(out.doc, "N", rq.FinalInvoiceVariant) ||
            !tx.Commit())
            return out;
    }
    draft.Begin(h.ID, kind, false);
    if (convert) {
        // A clone and an invoice from a pro-forma take their own stock; an invoice for a receipt
        // and a document from a reservation use the stock their source already moved.
        const bool fromSource = mode == "P" || mode == "BUF";
        if (!CopyLines(src, fromSource, draft, out.doc)) {
            // The reason, such as the text about an already invoiced source, is put back after the
            // discard, whose own database work could replace it.
            const QString why = LastExecError;
            draft.Discard();
            LastExecError = why;
            return out;
        }
        // The first write had no lines, so the header still lacks their totals.
        if (!WriteDocumentDraft(out.doc, "N", rq.FinalInvoiceVariant)) return out;
    }
    if (!built.lines.isEmpty()) {
        for (TSourceLine& s : built.lines) {
            // Set before the line is added, so that it is stored with the receipt's ID.
            if (kind == "PAR") s.line.IDpar = h.ID;
            if (!AddCopiedLine(draft, s.line, s.takeStock)) {
                draft.Discard();
                return out;
            }
            out.doc.lines << s.line;
        }
        // As after a copy, the totals are written once the lines are in the document.
        if (!WriteDocumentDraft(out.doc, "N", rq.FinalInvoiceVariant)) return out;
    }
    // Reached only by new documents whose header and lines are all written; an edit returns
    // earlier without setting it.
    out.draftWritten = true;
    out.ok = true;
    return out;
}

}  // namespace trovela
