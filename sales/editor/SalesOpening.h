#pragma once
// What the sales editor does each time it is shown, without its widgets: the rules of the
// document kind (title, captions, header table, registers, forced price basis, panels), the
// common preparation (the user's drafts left by a crashed run, the registers, the defaults of the
// firm) and the step of the opening mode: a new document ("N"), a saved one to change ("E"), or a
// new one built from a saved document ("K" clone, "KP" from a pro-forma, "P" for a receipt,
// "BUF" from a reservation). The window maps the result onto its controls.
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesRecord.h"
#include "sales/editor/SalesSources.h"
#include "sales/editor/SalesTotals.h"

namespace trovela {

// ---- document kinds ------------------------------------------------------------------------

struct TSalesKindRules {
    QString title;  // empty: the title of the previous use stays
    QString headerCaption = " 1. Nagłówek faktury ";
    QString linesCaption = " 2. Pozycje faktury ";
    QString table = "faktury";
    QList<QPair<QString, QString>> registers;  // (kind, symbol) made when the kind has none
    bool forcedGross = false;
    bool headerPageHidden = false;
    bool receiptPanel = false;
    bool transferSwitchShown = true;   // CBprzel
    bool proformaSwitchShown = false;  // CBprotp
    bool marginPage = false;
    bool farmerPage = false;
    bool wdt = false;
    bool hideVat = false;
    QString entryVat;    // the quick-entry VAT preset
    QString buyerAlias;  // "PARAGON" for a receipt
    bool fiscalPrinter = false;
};

// The kinds the editor issues, in the order of the kind table.
const QStringList& SalesDocKinds();
// The rules of a kind. finalVariant chooses the title of "VKO"; exsv is the setting EXSV
// (export kinds keep the VAT shown when it is "T").
TSalesKindRules SalesKindRules(const QString& kind, const QString& finalVariant = {},
                               const QString& exsv = {});

// The opening modes: "N", "E", "K", "KP", "P", "BUF" and the source modes "OF", "ZAMS", "WZ",
// "ZLT", "NK", "REFA" (SalesSources.h).
const QStringList& SalesOpenModes();
bool IsSourceMode(const QString& mode);

// ---- registers -----------------------------------------------------------------------------

// The register symbols of a kind as the register combo lists them (the "RF" entries whose kind
// list names the kind as a whole word, for every user or the current one, each followed by
// DocumentNumberSuffix)
// and the one it selects: the user's own, else the default, else the first.
struct TRegisterChoice {
    QStringList symbols;
    int selected = -1;
    QString Selected() const { return selected >= 0 ? symbols.value(selected) : QString(); }
};
TRegisterChoice SalesRegisters(const QString& kind);

// ---- opening -------------------------------------------------------------------------------

struct TOpenRequest {
    QString OpenMode, DocKind, DocID, ClientID, SourceID, CloneNrR, CloneKind, SourceNrR;
    QString FinalInvoiceVariant;
    // The source modes: the list of source documents, the chosen price basis, merging of
    // goods-issue lines, the service or transport order, the advance of an advance invoice, and
    // what the options chooser or the re-invoicing screen hold.
    QString SourceIDList, ChosenPriceBasis, FromServiceOrder, ServiceOrderNoSpec, ServiceOrderText;
    bool MergeLines = false;
    double AdvancePercent = 0, AdvanceAmount = 0;
    TSourceChooser chooser;
    TRebillRequest rebill;
    QDate today = QDate::currentDate();
    // The issue date the form showed last (mode "BUF" keeps it).
    QDate shownIssueDate;
};

struct TOpenedDocument {
    bool ok = false;    // false: the database refused (LastExecError)
    bool found = true;  // false: the edited or source document does not exist
    QString shownMode;  // the mode as the editor was opened
    QString openMode;   // "N" after a conversion; "E" for a saved document
    QString kind;       // the document's kind (the source's after a clone)
    TSalesKindRules rules;
    TRegisterChoice registers;
    bool numberEditable = true;  // false in mode "E"
    TSalesDocument doc;          // header and lines as the window shows them
    TDocFlags flags;
    TDocOptions options;
    int draftsDiscarded = 0;  // the user's drafts left by an earlier run
    int editsRestored = 0;    // saved documents put back after an editor that never closed
    bool paidInFull = false;  // the options chooser's "Zapłacono całość" (offers, orders)
    QString shownSourceIDList;
    QStringList mergedSourceLines;
    QHash<QString, QString> seenSourceInvoices;  // the sources' invoice numbers as read
    bool draftWritten = false;
};

// The whole opening: the user's leftover drafts of the kind's header table discarded (with
// their notices; kept while the user works on another computer), the registers of the kind made
// when it has none, then the mode's step. New documents exist as drafts afterwards (header and
// copied lines), and `draft` is ready for the editor's line operations.
TOpenedDocument OpenSalesDocument(const TOpenRequest& request, TSalesDraft& draft);

// The due date: the base date (the sale date for "VRR", else the issue date) plus the days.
QDate DueDate(const QString& kind, const QDate& issue, const QDate& sale, int days);

// Recomputes the totals of the document and writes its draft header (number columns only in
// mode "N", the paid amount only in mode "N" and not for "BUF" and "PRO"); `written` as for
// WriteDraftHeader.
bool WriteDocumentDraft(TSalesDocument& doc, const QString& openMode,
                        const QString& finalVariant = {}, TWrittenDraftHeader* written = nullptr);
// The same with the totals already counted (by ComputeSalesTotals for the header's price basis,
// kind, rate and units, and the same final variant).
bool WriteDraftWithTotals(TSalesHeader& header, const TSalesTotals& totals, const QString& openMode,
                          const QString& finalVariant = {}, TWrittenDraftHeader* written = nullptr);

}  // namespace trovela
