/*
 * Turns a margin invoice into a receipt of two lines, the margin at the chosen rate and the rest
 * at 0 %. IssueMarginReceipt checks its input and computes the amounts before SaveNumberedDocument
 * runs the callback that inserts the header and both lines and links the invoice. The receipt goes
 * to ReceiptPrinter() only after the save has succeeded, so a failed print is reported in the
 * print result and leaves the written document in place.
 */
#include "sales/fiscal/MarginReceipt.h"

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"

namespace trovela {

// The invoice's lines are found by IDf. Cancelled ones (Anul "T") are skipped and a null Anul
// counts as live. Poz decides which line is first, and ID breaks ties.
QString MarginInvoiceRate(const QString& invoiceId) {
    const QString label = QueryValue("SELECT TOP 1 NVat FROM " + Tab("spec") +
                                         " WHERE IDf = ? AND (Anul IS NULL OR Anul <> ?) ORDER BY "
                                         "Poz, ID",
                                     {invoiceId, "T"})
                              .toString();
    return label.isEmpty() ? VatLabelBasic : label;
}

namespace {
// The rate of a label: the basic and the preferential rate by the settings, the reduced one and
// any other "n%" label by its figure (the VAT class 4); "0%", "zw" and the like carry none.
double RateOf(const QString& label) {
    if (label == VatLabelBasic) return VatRateBasic;
    if (label == VatLabelPreferential) return VatRatePreferential;
    if (label == VatLabelReduced) return VatRateReduced;
    QString figure = label.trimmed();
    // Labels without a percent sign end here with 0. "7,5%" loses its sign, has the comma turned
    // into a point and gives 7.5, while "0%" and "100%" fail the range test below and give 0.
    if (!figure.endsWith('%')) return 0;
    figure.chop(1);
    bool ok = false;
    const double rate = figure.replace(',', '.').toDouble(&ok);
    return ok && rate > 0 && rate < 100 ? rate : 0;
}
}  // namespace

// The margin is rounded to two places before the tax is taken, so the VAT belongs to the amount
// that IssueMarginReceipt writes on the line.
double MarginVat(double marginGross, const QString& rateLabel) {
    const double rate = RateOf(rateLabel);
    return rate == 0 ? 0 : VatFromGross(VariantRound2(marginGross), rate);
}

TMarginReceiptResult IssueMarginReceipt(const TMarginReceipt& r) {
    TMarginReceiptResult out;
    if (r.receiptRegister.isEmpty()) return {.error = "Należy wybrać rejestr Paragonu"};
    if (r.text.trimmed().isEmpty()) return {.error = "Należy wpisać treść pozycji paragonu"};
    TDataSet inv;
    if (!OpenQuery(inv, "SELECT * FROM " + Tab("faktury") + " WHERE ID = ?", {r.invoiceId}) ||
        inv.Eof())
        return {.error = "Nie znaleziono faktury"};
    // A label that carries no tax, such as "zw", is replaced by "0%", so the header sums, the
    // first line and the printer all work from one label.
    const QString label = RateOf(r.rateLabel) > 0 ? r.rateLabel : QString("0%");
    const double rate = RateOf(label);
    // A rate that is neither the basic nor the preferential one goes with the class 4 sums.
    const bool otherRate = rate > 0 && label != VatLabelBasic && label != VatLabelPreferential;
    // Example: a value of 1000.00 with a margin of 123.00 leaves a rest of 877.00, and at 23 % the
    // margin splits into 100.00 net and 23.00 VAT. The rest comes from subtraction, so the two
    // lines add up to the invoice's value.
    const double wart = VariantRound2(inv.Float("Wart"));
    const double margin = VariantRound2(r.marginGross);
    const double rest = VariantRound2(wart - margin);
    const double marginNet = rate == 0 ? margin : NetFromGross2(margin, rate);
    const double marginVat = MarginVat(margin, label);
    const QString day = r.issueDate.toString("yyyyMMdd");
    const QString invoiceNumber = inv.Str("NrR");
    // The id is made before the save because the header, both lines, the result and the print all
    // refer to it.
    const QString receiptId = NewRecordId("F");

    const NumberedSave saved = Fkontrol->SaveNumberedDocument(
        "faktury", r.receiptRegister, r.issueDate, "SP", [&](const DocumentNumber& n) {
            // N0 takes the rest, or the whole value when the margin is untaxed as well. The
            // margin's net goes to N2 at the basic rate, N1 at the preferential one and N4 at
            // another rate, with its VAT in the V column of the same digit. V4 is written in every
            // case, V1 and V2 only when their label applies.
            Row head{{"ID", receiptId},
                     {"Anul", "N"},
                     {"Akt", "T"},
                     {"Wers", 0},
                     {"Typ", "PAR"},
                     {"Rej", n.Rej},
                     {"Nr", n.Nr},
                     {"Rok", n.Rok},
                     {"Mc", n.Mc},
                     {"NrR", n.NrR},
                     {"RejPAR", n.NrR},
                     {"LOK", LocationNumber},
                     {"Drozl", ""},
                     {"Defn", ""},
                     {"BankN", ""},
                     {"Bank", ""},
                     {"Dnext", ""},
                     {"Defni", 0},
                     {"PrRab", 0},
                     {"Dni", 0},
                     {"Rab", 0},
                     {"V4", otherRate ? marginVat : 0.0},
                     {"Koszt", 0},
                     {"DWy", day},
                     {"DSp", day},
                     {"Tpl", day},
                     {"WSK", "NNNNTNNNNN"},
                     {"N0", rate == 0 ? wart : rest},
                     {"N1", label == VatLabelPreferential ? marginNet : 0.0},
                     {"N2", label == VatLabelBasic ? marginNet : 0.0},
                     {"N3", 0},
                     {"N4", otherRate ? marginNet : 0.0},
                     {"Wart", wart},
                     {"Zap", wart},
                     {"NB", "B"},
                     {"Kurs", 1},
                     {"UZ", CurrentUserAlias}};
            if (label == VatLabelBasic) head << std::pair<QString, QVariant>{"V2", marginVat};
            if (label == VatLabelPreferential)
                head << std::pair<QString, QVariant>{"V1", marginVat};
            for (const char* c : {"IDk", "Alias", "NIP", "Nazw", "Nazw2", "Mias", "Ulic", "Kodp",
                                  "Cen", "zasob", "Fp", "Notk", "OsWy", "OsOd", "Wal", "OW"})
                head << std::pair<QString, QVariant>{c, inv.Field(c)};
            // A count other than one ends the callback with false and the save fails, so no
            // receipt is kept without its lines or its link.
            if (InsertRow("faktury", head) != 1) return false;
            // The vat argument is the rate, not an amount: PrintHere reads that column back as the
            // line's rate and CB as its price. IDpar ties the line to the receipt; IDf is not
            // written, so MarginInvoiceRate does not take it for an invoice line.
            const auto line = [&](int poz, const QString& name, double gross, double net,
                                  const QString& nvat, double vat) {
                return InsertRow("spec", {{"ID", NewRecordId("S")},
                                          {"TU", "U"},
                                          {"PR", "R"},
                                          {"NrR", n.NrR},
                                          {"Typ", "PAR"},
                                          {"IDpar", receiptId},
                                          {"Alias", inv.Field("Alias")},
                                          {"Data", day},
                                          {"Kod", ""},
                                          {"Mag", "1"},
                                          {"JM", "szt"},
                                          {"il", 1},
                                          {"PrRab", 0},
                                          {"Cz", 0},
                                          {"PKW", ""},
                                          {"Wal", "PLN"},
                                          {"Kurs", 1},
                                          {"przel", 1},
                                          {"UZ", CurrentUserAlias},
                                          {"Akt", "T"},
                                          {"Anul", "N"},
                                          {"Wers", 0},
                                          {"Poz", poz},
                                          {"Nazw", name},
                                          {"CB", gross},
                                          {"Cena", gross},
                                          {"CN", net},
                                          {"NVat", nvat},
                                          {"VAT", vat}}) == 1;
            };
            if (!line(1, r.text, margin, marginNet, label, rate)) return false;
            if (!line(2, "FV Marza " + invoiceNumber, rest, rest, "0%", 0)) return false;
            // The invoice gets the receipt's number in RejPAR, the same value that the receipt's
            // own header carries there.
            return UpdateRowById("faktury", {{"RejPAR", n.NrR}, {"Akt", "T"}}, r.invoiceId) == 1;
        });
    if (!saved) return {.error = saved.error.isEmpty() ? LastExecError : saved.error};
    out.written = true;
    out.receiptId = receiptId;
    out.receiptNumber = saved.numbers.value(0).NrR;
    // The false argument closes the receipt as paid, which agrees with Zap being written equal to
    // Wart.
    if (r.fiscalize)
        out.print = ReceiptPrinter().PrintFiscalReceipt(receiptId, false,
                                                        out.receiptNumber + " do " + invoiceNumber);
    return out;
}

}  // namespace trovela
