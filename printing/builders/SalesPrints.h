#pragma once
// The printouts of sales invoices read from their saved `faktury` header and `spec` lines: the
// VAT invoice, pro-forma and advance invoice (frxFakVat), the final invoice after advances
// (frxFaktKoncowa) and the correction invoice (frxFakKOR). Each builder fills its template in the
// preview window, then shows the preview or prints the requested passes.
#include <QList>
#include <QString>
#include <QStringList>

namespace trovela {

class TFPreview;
struct TSalesLine;

// The printed values of one line on the document's price basis ("B" gross, else net): that side
// from price × quantity, VAT from it at the line's rate (none for the exempt and zero classes).
struct TPrintedLineValues {
    double net = 0, vat = 0, gross = 0;
};
TPrintedLineValues PrintedLineValues(const TSalesLine& l, const QString& nb);

// What the caller asks for: counts of originals, copies and duplicate pages, and the preview (1
// shows the window; anything else prints when a count is above zero and none is negative).
struct TPrintRequest {
    int originals = 0, copies = 0, duplicate = 0, preview = 1;
    bool dotMatrix = false;
};

// The VAT-rate summary of a document's lines (rates in the order basic, preferential, zero,
// exempt, reduced, other; VAT worked out once per rate from the rate's sum), as tagged records
// wb, wn, wv, nvat, wcz. A document without values prints the basic, preferential and zero rows
// (the reduced row too when `correction`). *totals gets "<wb>…</wb><wv>…</wv><wn>…</wn>".
QStringList BuildVatSummary(const QList<TSalesLine>& lines, const QString& priceBasis,
                            QString* totals, bool correction = false);

// Fills the document's template and prepares its pages; false (nothing prepared, nothing shown)
// when there is no such header.
bool PrepareInvoicePrint(TFPreview& preview, const QString& id);
bool PrepareFinalInvoicePrint(TFPreview& preview, const QString& id);
bool PrepareCorrectionInvoicePrint(TFPreview& preview, const QString& id);

// The builders: prepare, then show or print as the request says.
void PrintInvoice(const QString& id, const TPrintRequest& request);
void PrintFinalInvoice(const QString& id, const TPrintRequest& request);
void PrintCorrectionInvoice(const QString& id, const TPrintRequest& request);

// The builder the print dialog uses for a document kind: VAT invoices, pro-formas and the other
// kinds beginning with "V" (the advance invoice never on a dot-matrix printer), final invoices
// (VKO, RKO) and corrections (KOR, KMA, KPA, KRR, KEX). 1 when the printout was prepared (and
// shown or printed as asked), 0 when there is no such document, -1 after the notice that no
// printout of the kind is built.
int PrintByKind(const QString& kind, const QString& id, const TPrintRequest& request);

// Shows the prepared printout in the preview, or prints the passes the request asks for.
void FinishSalesPrint(TFPreview& p, const TPrintRequest& r);
// Shows the engine's text of the read that failed (LastExecError); false, the answer of the
// preparation that could not read its document whole.
bool ShowReadFailure();
// Prepares the printout of the document with the routine, then finishes it as the request says;
// nothing when the routine prepared nothing.
void PrintPrepared(bool (*prepare)(TFPreview&, const QString&), const QString& id,
                   const TPrintRequest& request);

// Installs the builders in PrintBuilders().salesDocument under their template names.
void InstallSalesPrints();

// A one-shot choice of the transfer form under the next VAT invoice or pro-forma: "T" prints it,
// "X" leaves it out, "N" leaves it to the document's own flag. The invoice's builder sets it
// back to "N" when it has read it.
extern QString TransferSlipOverride;

}  // namespace trovela
