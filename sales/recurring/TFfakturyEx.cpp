/*
 * Shows the export invoices of kinds EXP and EXU and works out their value in PLN row by row. The
 * constructor sets up the shared list window, LoadList queries it for the chosen client and order,
 * and OperationClick sends link codes to the handlers. An invoice can be printed in its own
 * currency or valued in PLN.
 */
#include "sales/recurring/TFfakturyEx.h"

#include <QComboBox>
#include <QPushButton>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "printing/builders/SalesKindPrints.h"
#include "printing/preview/DocumentPrints.h"
#include "sales/recurring/DocumentLists.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
QString Dotted(const QVariant& v) { return StoredDateToText(v.toString(), "."); }
QString Amount(const QVariant& v) { return FormatAmount(v); }
}  // namespace

TFfakturyEx::TFfakturyEx(QWidget* parent)
    : TDocListWindow("TFfakturyEx", "Faktury Exportowe", parent) {
    Lh->setText("<b>Faktury Exportowe</b>");
    NewKind = "EXP";
    KindCondition = "Typ IN ('EXP', 'EXU')";
    LinesByIdfOnly = true;
    OrderOfColumn = {-1, 0, 1, 2};
    // One field per order, so the search follows the chosen order. In the date order the stored
    // form is typed, such as 20250303, not the dotted text shown in the column.
    SearchField = {"DWy", "NrR", "Alias"};
    SetOrders({"Data wystaw.", "Rejestr", "Klient"});
    Lf->setText("Pozycje na fakturze");
    // Takes no width but holds position 0, which OrderOfColumn and the marked column both count
    // from.
    SetColumns({{.field = "WSK", .caption = "", .width = 0},
                {.field = "DWy", .caption = "Data wyst.", .width = 75, .format = Dotted},
                {.field = "NrR", .caption = "Rejestr", .width = 100},
                {.field = "Alias", .caption = "Klient", .width = 110},
                {.field = "Wart", .caption = "Wartość", .width = 80, .align = kRight,
                 .format = Amount},
                {.field = "Wal", .caption = "Wal", .width = 35},
                {.field = "WWart", .caption = "Wartość po wycenie", .width = 100, .align = kRight,
                 .text = [](const TSqlRow& r) {
                     // The stored WWart is not shown; the text is computed from the amount, the
                     // rate and the units the rate is quoted for. 10000 at 1.0366 for 100 units
                     // gives 103.66. Units of 0 count as 1, and a rate of 0 gives 0.
                     return FormatAmount(
                         ExportPlnValue(r.Float("Wart"), r.Float("Kurs"), r.Float("przel")));
                 }},
                {.field = "Kurs", .caption = "Kurs", .width = 60, .align = kRight},
                {.field = "Drozl", .caption = "Z dnia", .width = 75, .format = Dotted},
                {.field = "RejVKO", .caption = "Tabela NBP", .width = 90},
                {.field = "RejBOK", .caption = "Nr sprawy BOK", .width = 90},
                {.field = "RejOF", .caption = "Oferta", .width = 80},
                {.field = "RejZS", .caption = "Zamówienie", .width = 80},
                {.field = "OW", .caption = "Akwizytor", .width = 80},
                {.field = "UZ", .caption = "Operator", .width = 70},
                {.field = "Typ", .caption = "Typ", .width = 35}});
    Aoper->setText("<b> Operacje</b><br>" + HtmlLink("NOWA", "F5 - Dodaj fakturę") +
                   "<br><hr>" + HtmlLink("DR", "Drukuj fakturę w dewizach") + "<br>" +
                   HtmlLink("DRW", "Drukuj fakturę w PLN") + "<hr>" + HtmlLink("EDY", "Zmień") +
                   "<br>" + HtmlLink("USUN", "Usuń") + "<br>" +
                   HtmlLink("POKKLI", "Pokaż klienta"));
}

void TFfakturyEx::LoadList() {
    const TDocListQuery q = ExportListSql(CBkl->currentText().trimmed(), CBidx->currentIndex());
    BusyCursor busy;
    ShowList(q);
    // Orders 0 to 2 sit in columns 1 to 3, the reverse of OrderOfColumn. The client order, 2,
    // marks column 3, and an index of -1 from an empty choice is held at column 1.
    Model->SetMarkedColumn(std::clamp(CBidx->currentIndex(), 0, 2) + 1);
    Model->CountAfterPaint([this](qint64 n) {
        setWindowTitle("Faktury Exportowe [" + TSqlRowModel::CountText(n) + "]");
    }, CaptionCountCap);
}

// Asks with No as the default, after the restricted user and RightS4 checks. Deleting an export
// invoice also returns the stock its live lines took. The list is reloaded whether or not the
// delete succeeded.
void TFfakturyEx::DeleteCurrent() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (RestrictedUser) return ShowNotice(kNoRightsText);
    if (!HasRight(RightS4)) return;
    if (AskYesNoDefaultNo("Usunąć fakturę " + RowText("NrR") + " ?") != mrYes) return;
    if (!DeleteSalesDocument(id)) ShowErrorBox("Błąd", LastExecError);
    Refresh();
}

void TFfakturyEx::OperationClick(const QString& code) {
    if (code == "NOWA") return NewDocument();
    if (code == "EDY") return EditRow(true);
    if (code == "USUN") return DeleteCurrent();
    if (code == "DR") {
        if (!CurrentId().isEmpty()) PrintSalesDocument(CurrentId());
        return;
    }
    if (code == "POKKLI") return OpenClientCard();
    if (code == "DRW") {
        // The export invoice valued in PLN at its rate, in the preview.
        if (!CurrentId().isEmpty()) PrintExportInvoiceInPln(CurrentId(), TPrintRequest{});
        return;
    }
    // Reached by a code with no branch above, so a new link needs its own branch here.
    ShowNotice(NotAvailableText(code));
}

}  // namespace trovela
