/*
 * Lists the sales invoices issued in a date range and starts their export as a Symfonia text file.
 * Each showing of the dialog, and each date change while it is visible, reloads the grid through
 * FillInvoiceList. Ticking a row reaches CountTicked through itemChanged, and filling_ mutes that
 * path while the code itself writes cells. The export link passes the two dates to the TFImport
 * window, runs its export and, if that window reports a written file, stores today's date for
 * ShowLastExport to read.
 */
#include "exchange/import/TFexfaSymf.h"

#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Ini.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "exchange/import/TFImport.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

TFexfaSymf::TFexfaSymf(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Wymiana danych między komputerami");
    auto* body = new QVBoxLayout(this);
    auto* title = new QLabel("Wysłanie faktur sprzedażowych do biura rachunkowego ( format Symfonii )", this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    body->addWidget(title);
    auto* top = new QHBoxLayout;
    auto* range = new QGroupBox(" Zakres faktur do exportu", this);
    auto* rl = new QHBoxLayout(range);
    DT1 = new QDateEdit(QDate::currentDate(), range);
    DT1->setObjectName("DT1");
    DT2 = new QDateEdit(QDate::currentDate(), range);
    DT2->setObjectName("DT2");
    for (QDateEdit* d : {DT1, DT2}) {
        d->setDisplayFormat("dd MMM yyyy");
        d->setCalendarPopup(true);
    }
    rl->addWidget(new QLabel("Od :", range));
    rl->addWidget(DT1);
    rl->addWidget(new QLabel("Do :", range));
    rl->addWidget(DT2);
    top->addWidget(range);
    auto* counts = new QGroupBox(" Liczba pozycji ", this);
    auto* cl = new QHBoxLayout(counts);
    Lf = new QLabel("0", counts);
    Lf->setObjectName("Lf");
    Lw = new QLabel("0", counts);
    Lw->setObjectName("Lw");
    cl->addWidget(new QLabel("wszystkich", counts));
    cl->addWidget(Lf);
    cl->addWidget(new QLabel("wybranych", counts));
    cl->addWidget(Lw);
    top->addWidget(counts);
    HLost = new QLabel(this);
    HLost->setObjectName("HLost");
    top->addWidget(HLost, 1);
    body->addLayout(top);
    HTMLabel1 = new TLinkLabel(HtmlLink("Z", "zaznacz") + " / " + HtmlLink("O", "odznacz") + " wszystkie", this);
    HTMLabel1->setObjectName("HTMLabel1");
    body->addWidget(HTMLabel1);
    auto* middle = new QHBoxLayout;
    SG = new QTableWidget(0, 11, this);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"", "Nr Rejestru", "Wystawiono", "Klient", "Nazwa pełna", "Miasto",
                                   "Adres", "Wartość", "Operator", "", ""});
    SG->verticalHeader()->hide();
    // A width of 0 hides the column. Columns 4 and 6 stay empty because the full name and the
    // address are shown as second lines in columns 3 and 5; columns 9 and 10 carry Typ and ID out
    // of sight.
    const int widths[11] = {18, 100, 75, 190, 0, 160, 0, 70, 120, 0, 0};
    for (int c = 0; c < 11; ++c) {
        if (widths[c] == 0) SG->setColumnHidden(c, true);
        else SG->setColumnWidth(c, widths[c]);
    }
    middle->addWidget(SG, 1);
    auto* ops = new QGroupBox(" Operacje", this);
    auto* ol = new QVBoxLayout(ops);
    ol->addWidget(new QLabel("<b>  Export...</b>", ops));
    APoperacje = new TLinkLabel("<b>" + HtmlLink("EXF", "Export sprzedaży") +
                                    "</b><br>sprzedaż w formacie programu Symfonia",
                                ops);
    APoperacje->setObjectName("APoperacje");
    ol->addWidget(APoperacje);
    ol->addStretch(1);
    middle->addWidget(ops);
    body->addLayout(middle, 1);
    Bkon = new QPushButton("Zakończ", this);
    Bkon->setObjectName("Bkon");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Bkon);
    body->addLayout(bottom);
    connect(HTMLabel1, &TLinkLabel::LinkClicked, this, &TFexfaSymf::TickAll);
    connect(APoperacje, &TLinkLabel::LinkClicked, this, &TFexfaSymf::APoperacjeAnchorClick);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::close);
    // itemChanged also fires for cells the code writes, so filling_ has to be set around every
    // bulk change or the count would run once for each row touched.
    connect(SG, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && item->column() == 0) CountTicked();
    });
    // The list follows the dates, so what it shows is what the export takes.
    for (QDateEdit* d : {DT1, DT2})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            // While the dialog is hidden a date change needs no query, because showEvent fills the
            // list anyway.
            if (isVisible()) FillInvoiceList();
        });
    resize(1000, 600);
}

void TFexfaSymf::showEvent(QShowEvent* event) {
    ShowLastExport();
    FillInvoiceList();
    QDialog::showEvent(event);
}

// The stored text goes into a rich-text label, hence the escaping; an empty entry is shown as
// "nigdy".
void TFexfaSymf::ShowLastExport() {
    const QString last = LMDIni().ReadString("PARAM", "ExpFaktSymfLast");
    HLost->setText("Ostatni eksport:<BR>Faktur     - <B>" + (last.isEmpty() ? QString("nigdy") : last.toHtmlEscaped()) +
                   "</B><BR>");
}

// Rebuilds the grid from the database, which drops all ticks. A failed query takes the same way as
// an empty range: no rows are read and the placeholder row is shown.
void TFexfaSymf::FillInvoiceList() {
    BusyCursorOn();
    filling_ = true;
    SG->setRowCount(0);
    TDataSet ds;
    // Both ends of the range are included. The bounds go in as yyyyMMdd text, whose text order is
    // also date order: "20240131" sorts before "20240201". COALESCE keeps rows where Anul is NULL,
    // since NULL <> 'T' is not true in SQL and would drop them.
    const bool ok = OpenQuery(ds, "SELECT ID, Typ, NrR, DWy, Alias, Nazw, Mias, Ulic, Wart, UZ FROM " +
                                      Tab("faktury") +
                                      " WHERE DWy >= ? AND DWy <= ? AND COALESCE(Anul, '') <> 'T' "
                                      "ORDER BY Rej, Mc DESC, Rok DESC, Nr",
                                  {DT1->date().toString("yyyyMMdd"), DT2->date().toString("yyyyMMdd")});
    int rows = 0;
    for (; ok && !ds.Eof(); ds.Next()) {
        SG->insertRow(rows);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(Qt::Unchecked);
        SG->setItem(rows, 0, tick);
        const QString texts[11] = {QString(), ds.Str("NrR"), StoredDateToLongText(ds.Str("DWy")),
                                   ds.Str("Alias") + "\n" + ds.Str("Nazw"), QString(),
                                   ds.Str("Mias") + "\n" + ds.Str("Ulic"), QString(),
                                   FormatAmount(ds.Field("Wart")), ds.Str("UZ"), ds.Str("Typ"), ds.Str("ID")};
        for (int c = 1; c < 11; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Leaving out the editable flag keeps the cells read-only.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (c == 7) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            SG->setItem(rows, c, item);
        }
        ++rows;
    }
    // This row gets no items, so item(0, 1) is null. TickAll and the export link recognise an
    // empty list by that.
    if (rows == 0) SG->setRowCount(1);  // one empty row, as the list shows no document
    Lf->setText(QString::number(rows));
    Lw->setText("0");
    // Fitting rows to their two-line cells means measuring them, so it is left out for lists above
    // 500 rows.
    if (rows <= 500) SG->resizeRowsToContents();
    filling_ = false;
    BusyCursorOff();
}

// The placeholder row has no item in column 0, so the null test is needed.
void TFexfaSymf::CountTicked() {
    int ticked = 0;
    for (int r = 0; r < SG->rowCount(); ++r)
        if (SG->item(r, 0) && SG->item(r, 0)->checkState() == Qt::Checked) ++ticked;
    Lw->setText(QString::number(ticked));
}

void TFexfaSymf::TickAll(const QString& letter) {
    if (!SG->item(0, 1) || SG->item(0, 1)->text().isEmpty())
        return MH("Nie ma faktur w wybranym zakresie", SG);
    // With the signal path muted the rows are counted once at the end, not after each of them.
    filling_ = true;
    for (int r = 0; r < SG->rowCount(); ++r)
        if (QTableWidgetItem* t = SG->item(r, 0))
            t->setCheckState(letter == "Z" ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
    CountTicked();
}

// Takes only the code "EXF", and needs at least one listed invoice and a TFImport window;
// otherwise it ends before anything is exported.
void TFexfaSymf::APoperacjeAnchorClick(const QString& code) {
    if (code != "EXF") return;
    if (!SG->item(0, 1) || SG->item(0, 1)->text().isEmpty())
        return ShowNotice("Nie ma wybranych faktur do exportu");
    auto* w = qobject_cast<TFImport*>(EnsureForm("TFImport"));
    if (!w) return ShowNotice(NotAvailableText("TFImport"));
    // The export call takes no arguments, so the range must be set on the window first, in the
    // same yyyyMMdd form as the list query. ExportWritten is read straight after the call.
    w->ExportDateFrom = DT1->date().toString("yyyyMMdd");
    w->ExportDateTo = DT2->date().toString("yyyyMMdd");
    w->ExportDocumentsToSymfonia();
    // Only an export that wrote its file counts as the last one.
    if (w->ExportWritten)
        LMDIni().WriteString("PARAM", "ExpFaktSymfLast",
                             QLocale(QLocale::Polish).toString(QDate::currentDate(), "dd MMM yyyy"));
}

}  // namespace trovela
