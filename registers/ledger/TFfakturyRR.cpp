/*
 * Shows farmer invoices in a list window, with a panel below for the current invoice's lines and
 * its client's contact note. The sort box and the client filter feed the query in LoadList, which
 * then places the search and fills the panel. After that, each change of the current row refills
 * the panel. The operation links arrive as short codes in APoperacjeAnchorClick, which passes them
 * to the methods that open a form, delete or print. Those methods take the invoice from the
 * current row and do nothing when there is none.
 */
#include "registers/ledger/TFfakturyRR.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "printing/preview/DocumentPrints.h"
#include "registers/ledger/FarmerInvoices.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/TFOS.h"
#include "shell/TFgraf.h"

namespace trovela {

namespace {

// Made without a parent: the layout it is added to hands it to that layout's widget, which then
// owns it. Auto-default is off because inside a dialog Enter would otherwise press such a button.
QPushButton* Button(const QString& name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
// The invoice list's first column: the document mark before the date of an invoice made from
// another document (RejPRO).
class TDocumentMarkDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    // The base call fills in the date text and its alignment; the mark is added to that. The style
    // draws the icon only when the HasDecoration flag is set, so flag, icon and size belong
    // together.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!HasDocumentMark(index)) return;
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = EnsureFgraf()->Icon("Imdok");
        option->decorationSize = QSize(16, 16);
    }
};

}  // namespace

// The cast gives null for an invalid index or another kind of model, and the chain then stops
// before Value is asked.
bool HasDocumentMark(const QModelIndex& index) {
    const auto* model = qobject_cast<const TSqlRowModel*>(index.model());
    return model && index.column() == 0 && !model->Value(index.row(), "RejPRO").toString().isEmpty();
}

TFfakturyRR::TFfakturyRR(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFfakturyRR");
    setWindowTitle("Faktury VAT RR");
    Lh->setText("Faktury VAT RR");
    CBidx = new QComboBox;
    CBidx->setObjectName("CBidx");
    // The position of an entry is the sort number: it goes into the queries and is also the number
    // of the list column to mark. These three entries, the first three columns and the sorts of
    // FarmerInvoiceListQuery must keep the same order.
    CBidx->addItems({"Data wystaw.", "Rejestr", "Klient"});
    EAlias = new QLineEdit;
    EAlias->setObjectName("EAlias");
    AttachAutoComplete(EAlias, &TFkontrol::SLal);
    Bflt = Button("Bflt", "Filtruj");
    FilterBar->insertWidget(0, new QLabel("F3- Szukaj:"));
    FilterBar->addWidget(CBidx);
    FilterBar->addWidget(new QLabel(" Filtrowanie"));
    FilterBar->addWidget(EAlias);
    FilterBar->addWidget(Bflt);
    // An invoice made from another document (RejPRO) carries the document mark before its date.
    SetColumns({{.field = "DWy", .caption = "Data wyst.", .width = 80,
                 .format = [](const QVariant& v) { return StoredDateToText(v.toString(), "."); }},
                {.field = "NrR", .caption = "Rejestr", .width = 120},
                {.field = "Alias", .caption = "Klient", .width = 150},
                {.field = "Wart", .caption = "Wartość", .width = 90, .align = Qt::AlignRight | Qt::AlignVCenter,
                 .format = [](const QVariant& v) { return FormatAmount(v); }},
                {.field = "RejZS", .caption = "Zakup", .width = 120},
                {.field = "UZ", .caption = "Operator", .width = 80}});
    // The codes here are the ones APoperacjeAnchorClick compares with; change them in both places.
    Aoper->setText(HtmlLink("NOWA", "Nowa Faktura RR") + "<br>" + HtmlLink("EDY", "Zmień fakturę") + "<br>" +
                   HtmlLink("USUN", "Usuń") + "<br>" + HtmlLink("DR", "Drukuj fakturę") + "<br>" +
                   HtmlLink("POKKLI", "Pokaż klienta"));
    Aoper->show();

    Ppoz = new QGroupBox("Pozycje na fakturze");
    Ppoz->setObjectName("Ppoz");
    auto* pl = new QHBoxLayout(Ppoz);
    // A view does not take ownership of its delegate, so DBG is passed as the parent to have it
    // deleted with the grid.
    DBG->setItemDelegateForColumn(0, new TDocumentMarkDelegate(DBG));

    DBGs = new QTableView;
    DBGs->setObjectName("DBGs");
    Lines = new TSqlRowModel(DBGs);
    Lines->SetIdField("ID");
    Lines->SetColumns({{.field = "Kod", .caption = "Kod towaru", .width = 100},
                       {.field = "Nazw", .caption = "Nazwa towaru", .width = 250,
                        .format = [](const QVariant& v) { return VariantToStrFlat(v); }},
                       {.field = "il", .caption = "Ilość", .width = 70, .align = Qt::AlignRight | Qt::AlignVCenter,
                        .format = [](const QVariant& v) { return FormatQuantity(v); }},
                       {.field = "JM", .caption = "JM", .width = 40},
                       {.field = "CN", .caption = "Cena Netto", .width = 80,
                        .format = [](const QVariant& v) { return FormatAmount(v); }},
                       {.field = "NVat", .caption = "VAT", .width = 50},
                       {.field = "CB", .caption = "Cena Brutto", .width = 80,
                        .format = [](const QVariant& v) { return FormatAmount(v); }}});
    DBGs->setModel(Lines);
    DBGs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pl->addWidget(DBGs, 3);
    auto* note = new QGroupBox(" Notatka");
    auto* nl = new QVBoxLayout(note);
    LBnot = new QLabel;
    LBnot->setObjectName("LBnot");
    LBnot->setTextFormat(Qt::RichText);
    // With this off, a click on the mail link emits linkActivated and goes to LStart instead of
    // being opened by the label itself.
    LBnot->setOpenExternalLinks(false);
    connect(LBnot, &QLabel::linkActivated, this, [](const QString& url) { LStart(url); });
    nl->addWidget(LBnot);
    pl->addWidget(note, 1);
    Ppoz->setMaximumHeight(200);
    Body->insertWidget(Body->count() - 1, Ppoz);

    Bope = Button("Bope", "Ukryj Operacje");
    Bpoz = Button("Bpoz", "Ukryj");
    ButtonBar->insertWidget(0, Bope);
    ButtonBar->insertWidget(1, Bpoz);

    connect(Bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    // A column title: the search emptied; the date, register and client titles choose the sort.
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Emptying a search that held text fires textChanged, so LocateSearch already moves to the
        // first row here, even for a title past the third, which changes no sort.
        Esz->clear();
        if (column < 0 || column > 2) return;
        // Setting the index from code does not emit activated, hence the explicit Refresh.
        CBidx->setCurrentIndex(column);
        Refresh();
    });
    connect(CBidx, qOverload<int>(&QComboBox::activated), this, [this](int) { Refresh(); });
    // The search moves within the list as it is typed; Enter reads the list again.
    SearchOnEnter = true;
    connect(Esz, &QLineEdit::textChanged, this, [this] { LocateSearch(); });
    connect(Bope, &QPushButton::clicked, this, [this] {
        const bool hide = Aoper->isVisible();
        Aoper->setVisible(!hide);
        Bope->setText(hide ? "Pokaż Operacje" : "Ukryj Operacje");
    });
    connect(Bpoz, &QPushButton::clicked, this, [this] {
        // The maximum height is itself the open or shrunk state: 200 is open, 56 shrunk. Any new
        // height must stay on the right side of this test.
        const bool shrink = Ppoz->maximumHeight() > 56;
        Ppoz->setMaximumHeight(shrink ? 56 : 200);
        Bpoz->setText(shrink ? "Pokaż" : "Ukryj");
    });
    // Tied to the selection model the grid has at this moment. A later setModel on DBG would
    // install another one and the panel would stop following the row.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        ShowClientNote();
        LoadLines();
    });
}

void TFfakturyRR::LoadList() {
    BusyCursor busy;
    // A combo box with nothing chosen gives -1, which is read as the date sort.
    const int sort = std::max(0, CBidx->currentIndex());
    const TFarmerInvoiceQuery q = FarmerInvoiceListQuery(sort, EAlias->text());
    Model->SetQuery(q.sql, q.params);
    Model->SetMarkedColumn(sort);
    // The caption counts up to CaptionCountCap rows once the page is painted: a year of invoices
    // is never counted through while the user waits for the list.
    Model->CountAfterPaint(
        [this](qint64 n) { setWindowTitle("Faktury VAT RR [" + TSqlRowModel::CountText(n) + "]"); },
        CaptionCountCap);
    // Selecting a row may already fill the panel through currentRowChanged, but no signal comes
    // when the list is empty or the current row stays the same. The two calls after it cover those
    // cases.
    LocateSearch();
    ShowClientNote();
    LoadLines();
}

void TFfakturyRR::LocateSearch() {
    if (Model->rowCount() == 0) return;
    if (SearchText().isEmpty()) return SelectRow(0);
    // The typed text as it stands: "rr" does not find "RR/1". The database finds the first match
    // and its place in the list; the rows before it stay unread until shown.
    const TFarmerInvoiceMatch m =
        FirstFarmerInvoiceMatch(std::max(0, CBidx->currentIndex()), EAlias->text(), SearchText());
    // No match: the current row stays where it was.
    if (m.position < 0) return;
    int row = Model->ShowPosition(m.position);
    // The list and the match come from separate statements, so the row at that place may hold
    // another invoice. The id decides, and the row is then looked up by it.
    if (row < 0 || Model->Id(row) != m.id) row = Model->RowOfId(m.id, Model->rowCount());
    if (row >= 0) SelectRow(row);
}

void TFfakturyRR::LoadLines() {
    const QString id = CurrentId();
    if (id.isEmpty()) {
        Lines->Clear();
        return;
    }
    const TFarmerInvoiceQuery q = FarmerInvoiceLinesQuery(id);
    Lines->SetQuery(q.sql, q.params);
}

void TFfakturyRR::ShowClientNote() {
    const int row = CurrentRow();
    // Cleared first, so that every early return below leaves an empty note and not the previous
    // client's.
    LBnot->clear();
    if (row < 0) return;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT mail, T1, T2, Tk, Osoba, Fp, Dni, Rab FROM " + Tab("klienci") + " WHERE ID = ?",
                   {Model->Value(row, "IDk")}) ||
        ds.Eof())
        return;
    QStringList lines;
    const QString mail = ds.Str("mail");
    lines << "<a href=\"mailto:" + HtmlText(mail) + "\">" + HtmlText(mail) + "</a>";
    // T1 gets its line even when empty; T2 and Tk appear only when filled.
    for (const char* t : {"T1", "T2", "Tk"})
        if (!ds.Str(t).isEmpty() || QString(t) == "T1") lines << "<b>" + HtmlText(ds.Str(t)) + "</b>";
    lines << HtmlText(ds.Str("Osoba"));
    // A client with Fp "gotówka" and Dni 7 reads "gotówka(7)".
    lines << "Płatność <b>" + HtmlText(ds.Str("Fp")) + "(" + QString::number(ds.Int("Dni")) + ")</b> ";
    lines << "Rabat <b>" + FormatAmount(ds.Field("Rab")) + "</b> %";
    LBnot->setText(lines.join("<br>"));
}

void TFfakturyRR::NewInvoice() {
    if (FOS) FOS->RunCommand("VRR");
    Refresh();
}

void TFfakturyRR::EditInvoice() {
    const int row = CurrentRow();
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    QDialog* f = EnsureForm("TFfaktAddL");
    if (!f) return ShowNotice(NotAvailableText("VRR"));
    // The form is known here only as a QDialog, so its fields are set by name and the compiler
    // does not check them. They must be set before the form is shown.
    SetField(f, "OpenMode", "E");
    SetField(f, "DocKind", Model->Value(row, "Typ").toString());
    SetField(f, "DocID", id);
    if (ShowModal(f) == QDialog::Accepted) Refresh();
    // Refresh puts the current row on the first search match or the first row, so the edited
    // invoice is selected again by its id.
    SelectId(id);
}

void TFfakturyRR::DeleteInvoice() {
    if (RestrictedUser) {
        ShowNotice("Nie masz uprawnień");
        return;
    }
    const int row = CurrentRow();
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (AskYesNoDefaultNo("Usunąć fakturę " + Model->Value(row, "NrR").toString() + " ?") != mrYes) return;
    QString error;
    // The list is read again after a failure too, so it shows what the database now holds.
    if (!DeleteFarmerInvoice(id, &error)) ShowNotice(error);
    Refresh();
}

void TFfakturyRR::PrintInvoice() {
    const QString id = CurrentId();
    if (!id.isEmpty()) PrintWarehouseDocument(id);
}

void TFfakturyRR::ShowClient() {
    const int row = CurrentRow();
    if (row < 0) return;
    // The card is opened by the stored client id, not by the alias shown in the list. An invoice
    // without that id opens nothing.
    const QString client = Model->Value(row, "IDk").toString();
    if (client.isEmpty()) return;
    QDialog* card = EnsureForm("TFKontrahAdd");
    if (!card) return ShowNotice(NotAvailableText("KLI"));
    SetField(card, "OpenMode", "E");
    SetField(card, "ClientID", client);
    ShowModal(card);
}

// The codes differ from one another, so at most one branch runs, and an unknown code does nothing.
void TFfakturyRR::APoperacjeAnchorClick(const QString& code) {
    if (code == "NOWA") NewInvoice();
    if (code == "EDY") EditInvoice();
    if (code == "USUN") DeleteInvoice();
    if (code == "DR") PrintInvoice();
    if (code == "POKKLI") ShowClient();
}

}  // namespace trovela
