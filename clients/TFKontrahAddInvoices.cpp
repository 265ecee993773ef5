// The full client card's page "Faktury klienta  ": the client's sales documents with their
// payment state, the statement printout and the cached balances.
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTabWidget>
#include <algorithm>

#include "clients/TFKontrahAdd.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/SqlRowModel.h"
#include "clients/ClientListQuery.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {

// The document list with the pink "DO ZAPŁATY" cell of an overpaid document.
class TInvoiceModel : public TSqlRowModel {
public:
    using TSqlRowModel::TSqlRowModel;
    // Adds colours to the Zap column and leaves other cells and roles to the base model. The text
    // is black in that whole column, so it stays readable on the pink background.
    QVariant data(const QModelIndex& index, int role) const override {
        if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && index.isValid() &&
            index.column() == ColumnOfField("Zap")) {
            const TSqlRow r = Row(index.row());
            if (role == Qt::ForegroundRole) return QColor(Qt::black);
            // The comparison is strict and skips a missing payment: with Wart 100 a Zap of 120
            // turns the cell pink, a Zap of 100 does not.
            if (!r.Value("Zap").isNull() && r.Float("Zap") > r.Float("Wart"))
                return QColor(0xFF, 0xCC, 0xCC);
        }
        return TSqlRowModel::data(index, role);
    }
};

// Trimming comes first because the stored text may be padded with blanks.
QString DateCell(const QVariant& v) { return StoredDateToText(v.toString().trimmed(), "."); }

}  // namespace

// Builds the page without querying anything; the rows and the figures arrive with LoadInvoices.
void TFKontrahAdd::BuildInvoicesPage() {
    AddPage("Faktury klienta  ");
    QWidget* page = Form()->parentWidget();
    DBG = new QTableView(page);
    DBG->setObjectName("DBG");
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Invoices = new TInvoiceModel(this);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Columns with a text function compute their cell from several fields of the row, so whatever
    // they read must stay in the SELECT of LoadInvoices. That is why N0 to N4, Kurs and przel are
    // fetched although they have no column of their own.
    Invoices->SetColumns({
        {.field = "Dwy", .caption = "Data wyst.", .width = 80, .format = DateCell},
        {.field = "NrR", .caption = "Nr Rejestru", .width = 120},
        {.field = "Wart", .caption = "Wartość", .width = 90, .align = right,
         .format = [](const QVariant& v) { return FormatAmount(v); }},
        {.field = "Zap", .caption = "DO ZAPŁATY", .width = 90, .align = right,
         .text = [](const TSqlRow& r) {
             return ClientAmountToPay(r.Str("Typ"), r.Value("Wart"), r.Value("Zap"));
         }},
        {.field = "Tpl", .caption = "Termin Zap.", .width = 80, .format = DateCell},
        {.field = "Dpl", .caption = "Data zapłaty", .width = 80, .format = DateCell},
        {.field = "ID", .caption = "Zwłoka", .width = 60, .align = right,
         .text = [](const TSqlRow& r) {
             // The delay is not stored. It is worked out from the due date, the payment date and
             // the two amounts, and the column merely borrows the field ID.
             return ClientDelayDays(r.Str("Tpl"), r.Str("Dpl"), r.Value("Wart"), r.Value("Zap"));
         }},
        {.field = "Fp", .caption = "Płatność", .width = 90},
        {.field = "Dni", .caption = "", .width = 40, .align = right},
        {.field = "PrRab", .caption = "Rab%", .width = 60, .align = right,
         .format = [](const QVariant& v) { return FormatAmount(v) + "%"; }},
        {.field = "Koszt", .caption = "Rentowność", .width = 80, .align = right,
         .text = [](const TSqlRow& r) {
             // The percentage takes the cost, the five amounts N0 to N4 and the two rates; it is
             // then shown without decimals.
             const double pct = ClientProfitabilityPercent(
                 r.Float("Koszt"),
                 {r.Value("N0"), r.Value("N1"), r.Value("N2"), r.Value("N3"), r.Value("N4")},
                 r.Float("Kurs"), r.Float("przel"));
             return FormatGrouped0(pct) + "%";
         }},
        {.field = "Typ", .caption = "", .width = 40},
    });
    DBG->setModel(Invoices);
    // The widths are set after setModel, because before that the view has no columns to apply them
    // to.
    for (int i = 0; i < Invoices->Columns().size(); ++i)
        DBG->setColumnWidth(i, Invoices->Columns()[i].width);
    AddRow({}, DBG);
    connect(DBG, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { InvoiceDoubleClick(index.row()); });

    LWsp = new QLabel(page);
    LWsp->setObjectName("LWsp");
    Eidn = new QSpinBox(page);
    Eidn->setObjectName("Eidn");
    // A QSpinBox accepts 0 to 99 by default and would clamp a longer period, such as 365 days, to
    // 99.
    Eidn->setRange(-100000, 100000);
    Lobr = new QLabel(page);
    Lobr->setObjectName("Lobr");
    LZsp = new QLabel(page);
    LZsp->setObjectName("LZsp");
    AddRow("Sprzedaż", LWsp);
    auto* period = new QWidget(page);
    auto* ph = new QHBoxLayout(period);
    ph->setContentsMargins(0, 0, 0, 0);
    Eidn->setParent(period);
    Lobr->setParent(period);
    ph->addWidget(Eidn);
    ph->addWidget(Lobr, 1);
    AddRow("Sprzedaż               dni", period);
    AddRow("Zaległe", LZsp);
    CBzal = new QCheckBox("Pokaż tylko przeterminowane", page);
    CBzal->setObjectName("CBzal");
    AddRow({}, CBzal);
    Bdruf = new QPushButton("Drukuj faktury", page);
    Bdruf->setObjectName("Bdruf");
    Bdruf->setAutoDefault(false);
    AddRow({}, Bdruf);
    // The clicked signal comes from the user's action and not from setChecked, so ticking the box
    // in code does not start a query.
    connect(CBzal, &QCheckBox::clicked, this, [this] { LoadInvoices(); });
    connect(Bdruf, &QPushButton::clicked, this, &TFKontrahAdd::BdrufClick);
}

// Only displays the three amounts. The order of the arguments is total sales, overdue, then sales
// in the period, which differs from the order of the labels on the page.
void TFKontrahAdd::ShowBalances(double wasp, double zasp, double obr) {
    LWsp->setText(FormatAmount(wasp));
    LZsp->setText(FormatAmount(zasp));
    Lobr->setText(FormatAmount(obr));
}

// Fills the list for ClientID without cancelled documents, newest first, and refreshes the
// balances when the figures on show are not from today.
void TFKontrahAdd::LoadInvoices() {
    QString sql = "SELECT ID, Dwy, NrR, Wart, Zap, Tpl, Dpl, Fp, Dni, PrRab, Koszt, Typ, N0, N1, "
                  "N2, N3, N4, Kurs, przel FROM " +
                  Tab("faktury") + " WHERE IDk = ? AND Anul <> ?";
    // The order follows the placeholders; the date for the overdue filter is appended last, as its
    // condition is.
    QVariantList params = {ClientID, QString("T")};
    if (CBzal->isChecked()) {
        // Overdue means not fully paid and due before today. With today at 20240315, a document
        // due 20240314 is listed and one due 20240315 is not yet.
        sql += " AND Wart > Zap AND Tpl < ?";
        params << TodayText();
    }
    // ID settles the order of documents issued on the same day, so the list does not shuffle
    // between reloads.
    sql += " ORDER BY Dwy DESC, ID DESC";
    Invoices->SetQuery(sql, params);
    Invoices->SetMarkedColumn(0);

    // Recomputing goes through the client's documents, so it is skipped when BalanceDate says that
    // the shown figures are already today's.
    if (BalanceDate != TodayText()) {
        // The figures come from every document of the client, whatever the list shows.
        TClientBalances b;
        RecomputeClientBalances(ClientID, &b);
        ShowBalances(b.Wasp, b.Zasp, b.Obr);
        STDZ->setText(StoredDateToLongText(TodayText()));
    }
}

void TFKontrahAdd::InvoiceDoubleClick(int row) {
    // The row comes from the view, so it is checked against the model before its identifier is
    // taken.
    if (row < 0 || row >= Invoices->rowCount()) return;
    // The printing function is installed from outside and may be unset; calling an empty
    // std::function would throw.
    if (PrintSalesDocument)
        PrintSalesDocument(Invoices->Id(row));
    else
        ShowNotice(PrintoutNotAvailableText());
}

// Asks for the kinds of documents and the dates in a separate dialog, then hands them to the
// statement printout. The checks run first, so the dialog does not open when nothing could be
// printed.
void TFKontrahAdd::BdrufClick() {
    if (OpenMode == "N") {
        ShowNotice("To jest nowy klient");
        return;
    }
    if (!PrintCustomerStatement) {
        ShowNotice(PrintoutNotAvailableText());
        return;
    }
    // The dialog may be unavailable, in which case a null pointer comes back and the user gets a
    // notice.
    QDialog* d = EnsureFDrukFakKontrah();
    if (!d) {
        ShowNotice(NotAvailableText("TFDrukFakKontrah"));
        return;
    }
    // The dialog's controls are reached by object name, so renaming one there quietly breaks the
    // link: a missing label stays unset, a missing check box counts as "N" and a missing date
    // gives an empty text.
    if (auto* la = d->findChild<QLabel*>("La")) la->setText(" <IMG src=\"idx:2\"> " + loadedAlias_);
    // Closing the dialog with anything but OK ends here without printing.
    if (ShowModal(d) != mrOk) return;
    auto flag = [d](const char* name) {
        auto* c = d->findChild<QCheckBox*>(name);
        return c && c->isChecked() ? QString("T") : QString("N");
    };
    auto date = [d](const char* name) {
        auto* e = d->findChild<QDateEdit*>(name);
        return e ? DateToStoredText(e->date()) : QString();
    };
    // The client is passed by the alias as loaded, with the identifier left empty, so an edited
    // alias box does not change whose statement is printed. The title and the mail address,
    // however, come from the boxes as they stand, including changes not yet saved. The flags
    // follow the order overdue, unpaid, paid.
    PrintCustomerStatement({}, loadedAlias_, flag("CBP"), flag("CBN"), flag("CBZ"), date("DTFod"),
                           date("DTFDo"), "Faktury " + En1->toPlainText(), Email->text());
}

}  // namespace trovela
