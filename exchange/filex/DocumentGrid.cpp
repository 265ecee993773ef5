/*
 * Lists the documents of a date range in a table and keeps track of which ones are ticked.
 * AddDocumentRangePanel builds the widgets, SetUpDocumentGrid the columns, and FillDocumentGrid
 * then replaces the rows from the database. The table itself holds the state: the check box in
 * column 0 and the document key in a hidden column, which the counting and ticking functions read
 * back. Filling and quiet ticking block the table's signals, so the caller must refresh the
 * counters afterwards.
 */
#include "exchange/filex/DocumentGrid.h"

#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"

namespace trovela {

namespace {

// An item in this column marks a row as a real document, so the blank row of an empty list is not
// counted.
constexpr int IdColumn = 10;

QTableWidgetItem* Cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* it = new QTableWidgetItem(text);
    // Neither editable nor checkable: a click can select the row but not change the cell.
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    it->setTextAlignment(align);
    return it;
}

}  // namespace

void SetUpDocumentGrid(QTableWidget* grid) {
    grid->setColumnCount(11);
    grid->setHorizontalHeaderLabels({"", "Nr Rejestru", "Wystawiono", "Klient", "Nazwa pełna",
                                     "Miasto", "Adres", "Wartość", "Operator", "", ""});
    // A width of 0 also hides the column, here 4, 6, 9 and 10; code can still read their cells.
    const int widths[11] = {18, 100, 75, 190, 0, 160, 0, 70, 120, 0, 0};
    for (int c = 0; c < 11; ++c) {
        grid->setColumnWidth(c, widths[c]);
        grid->setColumnHidden(c, widths[c] == 0);
    }
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setRowCount(1);
}

int FillDocumentGrid(QTableWidget* grid, const QString& table, const QString& from,
                     const QString& to) {
    // Each item set below would otherwise emit itemChanged, and the panel would recount once per
    // row. The model is not blocked, so the view still repaints.
    const QSignalBlocker block(grid);
    grid->clearContents();
    grid->setRowCount(1);
    // For example "20240131" gives the bound "20240201", and a stored "20240131 1530" still sorts
    // below it.
    const QDate last = QDate::fromString(to, "yyyyMMdd");
    // A stored date may carry a time after its day: the range ends before the next day begins.
    const QString end = last.isValid() ? last.addDays(1).toString("yyyyMMdd") : to;
    const bool orders = table == "zams";
    TDataSet ds;
    // The table name cannot be a bound parameter, so it goes into the text while both dates are
    // bound. COALESCE keeps rows whose Anul is NULL, which a bare comparison with 'T' would drop.
    // ID comes last in the sorting to fix the order of otherwise equal rows.
    if (!OpenQuery(ds,
                   "SELECT ID, NrR, DWy, Alias, Nazw, Mias, Ulic, Wart, UZ" +
                       QString(orders ? "" : ", Typ") + " FROM " + Tab(table) +
                       " WHERE DWy >= ? AND DWy < ? AND COALESCE(Anul, '') <> 'T'" +
                       (orders ? " AND Ro = 'z'" : "") + " ORDER BY Rej, Mc DESC, Rok DESC, Nr, ID",
                   {from, end}))
        return 0;
    int row = 0;
    for (; !ds.Eof(); ds.Next(), ++row) {
        // The first record reuses the row kept above; with no records that row stays blank and the
        // answer is 0.
        grid->setRowCount(row + 1);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setCheckState(Qt::Checked);
        grid->setItem(row, 0, tick);
        grid->setItem(row, 1, Cell(ds.Str("NrR")));
        grid->setItem(row, 2, Cell(StoredDateToLongText(ds.Str("DWy").left(8))));
        // Two lines share one cell here and in column 5, which is why the row heights are fitted
        // after the loop.
        grid->setItem(row, 3, Cell(ds.Str("Alias") + "\n" + ds.Str("Nazw")));
        grid->setItem(row, 4, Cell({}));
        grid->setItem(row, 5, Cell(ds.Str("Mias") + "\n" + ds.Str("Ulic")));
        grid->setItem(row, 6, Cell({}));
        grid->setItem(row, 7, Cell(FormatAmount(ds.Field("Wart")), Qt::AlignRight | Qt::AlignVCenter));
        grid->setItem(row, 8, Cell(ds.Str("UZ")));
        grid->setItem(row, 9, Cell(orders ? QString() : ds.Str("Typ")));
        grid->setItem(row, IdColumn, Cell(ds.Str("ID")));
    }
    grid->resizeRowsToContents();
    return row;
}

int DocumentCount(const QTableWidget* grid) {
    int n = 0;
    // A cell that was never set answers null, which is how the blank row is left out.
    for (int r = 0; r < grid->rowCount(); ++r) n += grid->item(r, IdColumn) != nullptr;
    return n;
}

// Counted through TickedIds, so the counter shown and the keys handed to an export cannot differ.
int TickedCount(const QTableWidget* grid) { return int(TickedIds(grid).size()); }

void TickAll(QTableWidget* grid, bool on) {
    for (int r = 0; r < grid->rowCount(); ++r)
        if (QTableWidgetItem* it = grid->item(r, 0)) it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QStringList TickedIds(const QTableWidget* grid) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* tick = grid->item(r, 0);
        const QTableWidgetItem* id = grid->item(r, IdColumn);
        // The blank row has neither item, so no empty key gets into the list.
        if (tick && id && tick->checkState() == Qt::Checked) out << id->text();
    }
    return out;
}

DocumentRangePanel AddDocumentRangePanel(QWidget* window, QVBoxLayout* column,
                                         const std::function<QLayout*(QWidget* box)>& middle,
                                         const std::function<void()>& recount) {
    DocumentRangePanel p;
    p.box = new QGroupBox(" Zakres faktur do exportu", window);
    auto* rl = new QHBoxLayout(p.box);
    p.from = new QDateEdit(QDate::currentDate(), p.box);
    p.from->setObjectName("DT1");
    p.to = new QDateEdit(QDate::currentDate(), p.box);
    p.to->setObjectName("DT2");
    for (QDateEdit* d : {p.from, p.to}) {
        d->setDisplayFormat("dd MMM yyyy");
        d->setCalendarPopup(true);
    }
    rl->addWidget(new QLabel("Od :", p.box));
    rl->addWidget(p.from);
    rl->addWidget(new QLabel("Do :", p.box));
    rl->addWidget(p.to);
    // `middle` runs right here, before the counters and the grid exist, so it may only create its
    // own widgets.
    if (middle)
        rl->addLayout(middle(p.box), 1);
    else
        rl->addStretch(1);
    auto* counts = new QGroupBox(" Liczba pozycji ", p.box);
    auto* cl = new QVBoxLayout(counts);
    auto* c1 = new QHBoxLayout;
    c1->addWidget(new QLabel("wszystkich", counts));
    p.all = new QLabel("0", counts);
    p.all->setObjectName("Lf");
    c1->addWidget(p.all);
    c1->addWidget(new QLabel("wybranych", counts));
    p.ticked = new QLabel("0", counts);
    p.ticked->setObjectName("Lw");
    c1->addWidget(p.ticked);
    cl->addLayout(c1);
    p.tickLinks = new TLinkLabel(HtmlLink("Z", "zaznacz") + " / " + HtmlLink("O", "odznacz") +
                                     " wszystkie",
                                 counts);
    p.tickLinks->setObjectName("HTMLabel1");
    cl->addWidget(p.tickLinks);
    rl->addWidget(counts);
    column->addWidget(p.box);
    p.grid = new QTableWidget(window);
    p.grid->setObjectName("SG");
    SetUpDocumentGrid(p.grid);
    column->addWidget(p.grid, 1);
    // Connected after the grid is set up, and limited to the check boxes. `recount` is copied into
    // the connection, which ends with `window`.
    QObject::connect(p.grid, &QTableWidget::itemChanged, window, [recount](QTableWidgetItem* it) {
        if (it->column() == 0) recount();
    });
    return p;
}

void ShowDocumentCounts(const QTableWidget* grid, QLabel* all, QLabel* ticked) {
    all->setText(QString::number(DocumentCount(grid)));
    ticked->setText(QString::number(TickedCount(grid)));
}

void TickAllQuietly(QTableWidget* grid, bool on) {
    const QSignalBlocker block(grid);
    TickAll(grid, on);
}

}  // namespace trovela
