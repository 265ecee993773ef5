/*
 * Shows the sales reservations kept in dok and runs the operations offered beside the list. The
 * constructor configures the shared list window with its columns, orders, filters and operation
 * links; LoadList then turns the current state of those filters into a query. A clicked link
 * arrives as a short code in OperationClick, which passes it to a handler. The handlers defined
 * here work on the current row, stop quietly when there is none, and reload the list after a
 * change.
 */
#include "sales/recurring/TFfakturyBu.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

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

TFfakturyBu::TFfakturyBu(QWidget* parent)
    : TDocListWindow("TFfakturyBu", "Rezerwacje", parent) {
    Lh->setText("<b>Rezerwacje (bufor faktur)</b>");
    // Reservations are rows of dok, while the pro-forma and export lists keep the table the base
    // window sets. The kind condition below is needed as well, because it limits the list to BUF.
    HeaderTable = "dok";
    NewKind = "BUF";
    KindCondition = "Typ = 'BUF'";
    ShowsNote = true;
    HLB->hide();
    M1->show();
    // Entry n gives the sort order that belongs to column n, and -1 means none. Column 0 is the
    // status mark, so Dwy in column 1 has order 0 and Wart in column 4 has order 3. Moving a
    // column means changing this list too.
    OrderOfColumn = {-1, 0, 1, 2, 3};
    // One field per order. All four are NrR, so typed text is matched against the reservation
    // number whichever order is chosen.
    SearchField = {"NrR", "NrR", "NrR", "NrR"};
    SetOrders({"Data wystaw.", "Rejestr", "Klient", "Wartość"});
    Cgo = new QCheckBox("W trakcie", this);
    Cgo->setObjectName("Cgo");
    // The window opens on reservations in progress only. With both boxes cleared the query selects
    // no rows at all.
    Cgo->setChecked(true);
    Cok = new QCheckBox("Zrealizowane", this);
    Cok->setObjectName("Cok");
    // The position of Bflt is looked up again for the second insert, because the first one has
    // moved it. The result is Cgo, Cok, Bflt.
    FilterBar->insertWidget(FilterBar->indexOf(static_cast<QWidget*>(Bflt)), Cgo);
    FilterBar->insertWidget(FilterBar->indexOf(static_cast<QWidget*>(Bflt)), Cok);
    Lf->setText("Towary na fakturze buforowej");
    SetColumns({{.field = "WSK", .caption = "", .width = 22,
                 .text = [](const TSqlRow& r) {
                     // Only the first character counts: TNNNNNNN gives the tick, while NNNNNNNN or
                     // an empty value gives the dots.
                     return r.Str("WSK").startsWith('T') ? QString("✔") : QString("…");
                 }},
                {.field = "Dwy", .caption = "Data wyst.", .width = 75, .format = Dotted},
                {.field = "NrR", .caption = "Rejestr", .width = 100},
                {.field = "Alias", .caption = "Klient", .width = 110},
                {.field = "Wart", .caption = "Wartość", .width = 80, .align = kRight,
                 .format = Amount},
                {.field = "Wal", .caption = "Wal", .width = 35},
                {.field = "Dnext", .caption = "Wystawić fakturę", .width = 90, .format = Dotted},
                {.field = "RejPRO", .caption = "Faktura", .width = 100},
                {.field = "RejBOK", .caption = "Nr sprawy", .width = 80},
                {.field = "RejOF", .caption = "Oferta", .width = 80},
                {.field = "RejZS", .caption = "Zamówienie", .width = 80},
                {.field = "OW", .caption = "Akwizytor", .width = 80},
                {.field = "UZ", .caption = "Operator", .width = 70},
                {.field = "WWart", .caption = "Wart. walutowa", .width = 80, .align = kRight,
                 .format = Amount},
                {.field = "Typ", .caption = "Typ", .width = 35}});
    // Starts at today and is independent of the selected row, so one chosen date can be stored on
    // several reservations in turn.
    DT = new QDateEdit(QDate::currentDate(), this);
    DT->setObjectName("DT");
    DT->setDisplayFormat("dd MMM yyyy");
    DT->setCalendarPopup(true);
    Aoper->setText("<b> Operacje</b><br>" + HtmlLink("NOWA", "F5 - Dodaj rezerwację") +
                   "<br><br>" + HtmlLink("WYST", "<b>Wystaw...</b>") +
                   " <font color=\"#808080\">zamień na fakturę,...</font><br><br>" +
                   HtmlLink("DRUK", "Drukuj") + " (eMail, PDF)<br>" +
                   HtmlLink("EDY", "Zmień rezerwację") + "<br>" + HtmlLink("USUN", "Usuń") +
                   "<br>" + HtmlLink("POKKLI", "Pokaż klienta") + "<br><br>" +
                   HtmlLink("DNEXT", "Przypomnij aby wystawić"));
    auto* reminder = new QHBoxLayout;
    reminder->addWidget(new QLabel("w dniu", this));
    reminder->addWidget(DT);
    reminder->addStretch(1);
    Body->insertLayout(Body->count() - 1, reminder);
    // Every change of the search reads the list again, then finds the number, case ignored.
    connect(Esz, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty()) return;
        Refresh();
        const int row = Model->Locate("NrR", text, 5000);
        // A negative row means no match, and the cursor then stays where the reload left it.
        if (row >= 0) SelectRow(row);
    });
}

void TFfakturyBu::LoadList() {
    const TDocListQuery q = ReservationListSql(CBkl->currentText().trimmed(), Cgo->isChecked(),
                                               Cok->isChecked(), CBidx->currentIndex());
    BusyCursor busy;
    ShowList(q);
    Model->SetMarkedColumn(ReservationOrderColumn(CBidx->currentIndex()));
    Model->CountAfterPaint([this](qint64 n) {
        setWindowTitle("Bufor Faktur [" + TSqlRowModel::CountText(n) + "]");
    }, CaptionCountCap);
}

// Runs two dialogs in sequence. The chooser receives the client and the reservation and returns
// the document kind in ChosenKind; the editor then opens in BUF mode with that kind and the
// reservation as its source. Cancelling the chooser ends the operation before the editor is
// touched.
void TFfakturyBu::IssueFromReservation() {
    if (!HasRight(RightS2)) return;
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    QDialog* chooser = EnsureForm("TFwybWysFa");
    if (!chooser) return ShowNotice(NotAvailableText("WYST"));
    SetField(chooser, "ClientAlias", RowText("Alias"));
    SetField(chooser, "SourceNrR", RowText("NrR"));
    SetField(chooser, "ClientID", RowText("IDk"));
    SetField(chooser, "SourceID", id);
    SetField(chooser, "SourceKind", "BUF");
    SetField(chooser, "PriceBasis", RowText("NB"));
    if (ShowModal(chooser) != mrOk) return;
    QDialog* editor = EnsureForm("TFfaktAddL");
    if (!editor) return ShowNotice(NotAvailableText("WYST"));
    SetField(editor, "OpenMode", "BUF");
    SetField(editor, "DocKind", Field(chooser, "ChosenKind").toString());
    SetField(editor, "SourceID", id);
    SetField(editor, "CloneNrR", RowText("NrR"));
    SetField(editor, "CloneKind", RowText("Typ"));
    if (ShowModal(editor) == mrOk) Refresh();
    // Runs after a cancelled editor too; the ID taken at the start finds the row again even if the
    // list was reloaded.
    MoveTo(id);
}

void TFfakturyBu::DeleteCurrent() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (RestrictedUser) return ShowNotice(kNoRightsText);
    if (!HasRight(RightS4)) return;
    const QString nrR = RowText("NrR");
    if (AskYesNoDefaultNo("Usunąć pozycję z bufora " + nrR + " ?") != mrYes) return;
    // The delete is all or nothing and returns to stock what the live lines took, where the firm
    // keeps stock. The list is reloaded after a failure as well.
    if (!DeleteReservation(id, nrR)) ShowErrorBox("Błąd", LastExecError);
    Refresh();
}

void TFfakturyBu::SetIssueReminder() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (AskYesNoDefaultNo("Zapisać datę wystawienia faktury na " +
                          DT->date().toString("dd MMM yyyy")) != mrYes)
        return;
    // A failed write leaves before the reload, so the list and cursor stay as they were.
    if (!SetReservationReminder(id, DT->date())) return ShowErrorBox("Błąd", LastExecError);
    Refresh();
    MoveTo(id);
}

void TFfakturyBu::OperationClick(const QString& code) {
    if (code == "NOWA") return NewDocument();
    if (code == "WYST") return IssueFromReservation();
    if (code == "EDY") return EditRow(true);
    if (code == "USUN") return DeleteCurrent();
    if (code == "DNEXT") return SetIssueReminder();
    if (code == "DRUK") {
        // A reservation lives in dok, hence the stock document print and not PrintSalesDocument,
        // which the invoice lists use.
        if (!CurrentId().isEmpty()) PrintStockDocument(CurrentId(), 0);
        return;
    }
    if (code == "POKKLI") return OpenClientCard();
    ShowNotice(NotAvailableText(code));
}

}  // namespace trovela
