/*
 * Shows the pro-forma invoices and turns them into other documents. The constructor configures the
 * shared list window and LoadList fills it from the client, the realised filter and the order.
 * OperationClick splits conversions in two: sales kinds open the editor with the pro-forma as
 * source, while a reservation is created directly. RejPRO, the number of the document already made
 * from a pro-forma, drives the tick, the filter and the question asked before a repeat.
 */
#include "sales/recurring/TFfakturyPro.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

#include <QComboBox>
#include <QPushButton>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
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

TFfakturyPro::TFfakturyPro(QWidget* parent)
    : TDocListWindow("TFfakturyPro", "Faktury Pro-Forma", parent) {
    Lh->setText("<b>Faktury Pro-Forma</b>");
    NewKind = "PRO";
    KindCondition = "Typ = 'PRO'";
    // Indexed by column, with -1 for a column that has no order. Wart and Wal in columns 4 and 5
    // have none, so order 3 belongs to column 6, RejPRO.
    OrderOfColumn = {-1, 0, 1, 2, -1, -1, 3};
    // Indexed by order, not by column: order 3 searches RejPRO. Dates are matched in their stored
    // form, so 2025030 finds the first days of March 2025.
    SearchField = {"DWy", "NrR", "Alias", "RejPRO"};
    SetOrders({"Data wystaw.", "Rejestr", "Klient", "Faktura VAT"});
    Cok = new QCheckBox("Zrealizowane", this);
    Cok->setObjectName("Cok");
    // Checked at the start, so converted pro-formas are listed too; clearing it leaves those with
    // an empty RejPRO.
    Cok->setChecked(true);
    FilterBar->insertWidget(FilterBar->indexOf(static_cast<QWidget*>(Bflt)), Cok);
    Lf->setText("Pozycje na fakturze Pro-Forma");
    SetColumns({{.field = "WSK", .caption = "", .width = 22,
                 .text = [](const TSqlRow& r) {
                     // The tick depends on RejPRO alone; the WSK value of the row is not read.
                     return r.Str("RejPRO").isEmpty() ? QString() : QString("✔");
                 }},
                {.field = "DWy", .caption = "Data wyst.", .width = 75, .format = Dotted},
                {.field = "NrR", .caption = "Rejestr", .width = 100},
                {.field = "Alias", .caption = "Klient", .width = 110},
                {.field = "Wart", .caption = "Wartość", .width = 80, .align = kRight,
                 .format = Amount},
                {.field = "Wal", .caption = "Wal", .width = 35},
                {.field = "RejPRO", .caption = "Faktura VAT", .width = 100},
                {.field = "RejBOK", .caption = "Nr sprawy BOK", .width = 90},
                {.field = "RejOF", .caption = "Oferta", .width = 90},
                {.field = "RejZS", .caption = "Zamówienie", .width = 90},
                {.field = "OW", .caption = "Akwizytor", .width = 80},
                {.field = "UZ", .caption = "Operator", .width = 70},
                {.field = "WWart", .caption = "Wart. walutowa", .width = 80, .align = kRight,
                 .format = Amount},
                {.field = "Typ", .caption = "Typ", .width = 35}});
    Aoper->setText("<b> Operacje</b><br>" + HtmlLink("NOWA", "F5 - Dodaj fakturę") + "<br>" +
                   HtmlLink("EDY", "Edytuj fakturę") + "<br>" + HtmlLink("USUN", "Usuń") +
                   "<br><br><b>Zamień na :</b><br>" + HtmlLink("VAT", "Fakturę VAT") + "<br>" +
                   HtmlLink("VZA", "Fakturę Zaliczkową") + "<br>" +
                   HtmlLink("RMA", "Fakturę VAT Marża") + "<br>" +
                   HtmlLink("VMP", "Fakturę VAT MP") + "<br>" +
                   HtmlLink("EXP", "Fakturę Exportową") + "<br>" + HtmlLink("PAR", "Paragon") +
                   "<br>" + HtmlLink("RAC", "Rachunek") + "<br>" +
                   HtmlLink("BUF", "Rezerwację") + "<br><br>" +
                   HtmlLink("DR", "Drukuj fakturę") + "<br>" +
                   HtmlLink("POKKLI", "Pokaż klienta"));
}

void TFfakturyPro::LoadList() {
    const TDocListQuery q =
        ProformaListSql(CBkl->currentText().trimmed(), Cok->isChecked(), CBidx->currentIndex());
    BusyCursor busy;
    ShowList(q);
    // Adding 1 to the order, as the export list does, would not work here: order 3 would mark
    // column 4, the value, instead of column 6.
    Model->SetMarkedColumn(ProformaOrderColumn(CBidx->currentIndex()));
    Model->CountAfterPaint([this](qint64 n) {
        setWindowTitle("Faktury Pro-Forma [" + TSqlRowModel::CountText(n) + "]");
    }, CaptionCountCap);
}

// Hands the pro-forma to the editor in KP mode; nothing is written here. For RMA on PRO/P1 the
// editor gets DocKind RMA, SourceID P1, CloneNrR PRO/P1 and CloneKind PRO. The kind is passed on
// unchecked, so OperationClick decides which ones are offered.
void TFfakturyPro::ConvertToDocument(const QString& kind) {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (!HasRight(RightS2)) return;
    // With an empty RejPRO the question is skipped; otherwise any answer but Yes stops before the
    // editor opens.
    if (!RowText("RejPRO").isEmpty() &&
        AskYesNoDefaultNo(
            "Do faktury Pro-Forma wystawiono już fakturę VAT, czy wystawić ponownie ?") != mrYes)
        return;
    QDialog* editor = EnsureForm("TFfaktAddL");
    if (!editor) return ShowNotice(NotAvailableText(kind));
    SetField(editor, "OpenMode", "KP");
    SetField(editor, "DocKind", kind);
    SetField(editor, "SourceID", id);
    SetField(editor, "CloneNrR", RowText("NrR"));
    SetField(editor, "CloneKind", RowText("Typ"));
    // Only a saved document changes what the list shows, so a cancelled editor costs no reload.
    if (ShowModal(editor) == mrOk) Refresh();
    MoveTo(id);
}

void TFfakturyPro::ConvertToReservation() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (!HasRight(RightS2)) return;
    if (!RowText("RejPRO").isEmpty() &&
        AskYesNoDefaultNo(
            "Do faktury Pro-Forma wystawiono już fakturę VAT, czy wystawić ponownie ?") != mrYes)
        return;
    // Creates the reservation and its lines in one step, taking stock where the firm keeps it, and
    // writes the new number into the RejPRO of the pro-forma. A second conversion of either sort
    // therefore asks first. On failure nothing is kept and r.error holds the reason.
    const TReservationResult r = ConvertProformaToReservation(id);
    if (!r) return ShowErrorBox("Błąd", r.error);
    ShowNotice("Dodano do Rezerwacji pod nr. " + r.nrR);
    // Needed for the tick and the new RejPRO to appear; MoveTo then returns to the same pro-forma.
    Refresh();
    MoveTo(id);
}

void TFfakturyPro::DeleteCurrent() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (RestrictedUser) return ShowNotice(kNoRightsText);
    if (!HasRight(RightS4)) return;
    if (AskYesNoDefaultNo("Usunąć fakturę " + RowText("NrR") + " ?") != mrYes) return;
    // A pro-forma takes no stock, so deleting one gives none back.
    if (!DeleteSalesDocument(id)) ShowErrorBox("Błąd", LastExecError);
    Refresh();
}

void TFfakturyPro::OperationClick(const QString& code) {
    if (code == "NOWA") return NewDocument();
    if (code == "EDY") return EditRow(true);
    if (code == "USUN") return DeleteCurrent();
    if (code == "BUF") return ConvertToReservation();
    // These codes double as the document kind given to the editor. A new target kind needs both a
    // link in the constructor and an entry here; BUF stays out because it has its own path above.
    if (QStringList{"VAT", "VZA", "RMA", "VMP", "EXP", "PAR", "RAC"}.contains(code))
        return ConvertToDocument(code);
    if (code == "DR") {
        if (!CurrentId().isEmpty()) PrintSalesDocument(CurrentId());
        return;
    }
    if (code == "POKKLI") return OpenClientCard();
    ShowNotice(NotAvailableText(code));
}

}  // namespace trovela
