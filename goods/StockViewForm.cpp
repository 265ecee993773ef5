/*
 * Builds the common window of the stock views and keeps its goods list in step with the search
 * box, the search mode and the warehouse. Each change that re-reads the list goes through Filter()
 * and LoadStockCards into cards_, and the table shows row r of cards_ as its row r. Choosing a row
 * leads to the derived window's ShowCurrentItem, which can fetch the card through CurrentCard;
 * quiet_ holds that back while code moves the current row. The database is first read for the list
 * when the window is shown, not when it is built.
 */
#include "goods/StockViewForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTime>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "goods/TextRowsModel.h"
#include "shell/Tdane.h"

namespace trovela {

// Grows the grid when needed but never shrinks it: row 4 on a grid of 2 rows makes 5. Texts beyond
// the last column are dropped, and with fewer texts than columns the remaining cells keep what
// they had. setItem deletes the cell's former item together with its background, so a row has to
// be filled before it is coloured.
void SetGridRow(QTableWidget* grid, int row, const QStringList& texts) {
    if (grid->rowCount() <= row) grid->setRowCount(row + 1);
    for (int c = 0; c < texts.size() && c < grid->columnCount(); ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        grid->setItem(row, c, item);
    }
}

// Cells without an item cannot hold a background, so empty read-only ones are created for them.
// Unlike SetGridRow this does not add rows; the row must exist.
void ColourGridRow(QTableWidget* grid, int row, const QColor& colour) {
    for (int c = 0; c < grid->columnCount(); ++c) {
        QTableWidgetItem* item = grid->item(row, c);
        if (!item) {
            item = new QTableWidgetItem;
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grid->setItem(row, c, item);
        }
        item->setBackground(colour);
    }
}

TStockViewForm::TStockViewForm(const QString& caption, const QString& header, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Lh = new QLabel("<b>" + header + "</b>", this);
    Lh->setObjectName("Lh");
    top->addWidget(Lh, 1);
    top->addWidget(new QLabel("Magazyn", this));
    CBm = new QComboBox(this);
    CBm->setObjectName("CBm");
    CBm->setMinimumWidth(120);
    top->addWidget(CBm);
    top->addWidget(new QLabel("Na  dzień", this));
    DTdo = new QDateEdit(QDate::currentDate(), this);
    DTdo->setObjectName("DTdo");
    DTdo->setDisplayFormat("dd MMM yyyy");
    DTdo->setCalendarPopup(true);
    top->addWidget(DTdo);
    Lobl = new QLabel(this);
    Lobl->setObjectName("Lobl");
    top->addWidget(Lobl);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    // QDialog clicks an auto-default button on Enter, so without this Enter in Eszp would close
    // the window as well as re-read the list.
    Bkon->setAutoDefault(false);
    top->addWidget(Bkon);
    v->addLayout(top);

    auto* body = new QHBoxLayout;
    leftColumn_ = new QVBoxLayout;
    auto* pick = new QGroupBox(" Wybierz Produkt", this);
    auto* pv = new QVBoxLayout(pick);
    auto* search = new QHBoxLayout;
    Eszp = new QLineEdit(pick);
    Eszp->setObjectName("Eszp");
    CBidx = new QComboBox(pick);
    CBidx->setObjectName("CBidx");
    CBidx->addItems({"Kod towaru", "Nazwa"});
    search->addWidget(Eszp, 1);
    search->addWidget(CBidx);
    pv->addLayout(search);
    DBG2 = new QTableView(pick);
    DBG2->setObjectName("DBG2");
    DBG2->setModel(new TTextRowsModel({"Kod / Nazwa"}, DBG2));
    // Each row shows code and name on two text lines; with a font height of 16 the row is 2 × 16 +
    // 6 = 38 pixels high.
    DBG2->verticalHeader()->setDefaultSectionSize(2 * fontMetrics().height() + 6);
    DBG2->horizontalHeader()->setStretchLastSection(true);
    DBG2->verticalHeader()->setVisible(false);
    DBG2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pv->addWidget(DBG2, 1);
    leftColumn_->addWidget(pick, 1);
    auto* leftBox = new QWidget(this);
    leftBox->setLayout(leftColumn_);
    leftBox->setFixedWidth(260);
    body->addWidget(leftBox);
    PageC = new QTabWidget(this);
    PageC->setObjectName("PageC");
    body->addWidget(PageC, 1);
    v->addLayout(body, 1);
    resize(1300, 700);

    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    connect(CBm, &QComboBox::currentIndexChanged, this, [this] { LoadGoodsList(); });
    connect(CBidx, &QComboBox::currentIndexChanged, this, [this] { LoadGoodsList(); });
    // Typing re-reads the list on the file engine only; on the servers Enter does.
    connect(Eszp, &QLineEdit::textEdited, this, [this] {
        if (DbEngine == "A") LoadGoodsList();
    });
    connect(Eszp, &QLineEdit::returnPressed, this, [this] { LoadGoodsList(); });
    // A click on the row that is already current gives no currentRowChanged, so this connection is
    // what computes that item again.
    connect(DBG2, &QTableView::clicked, this, [this] { ShowCurrentItem(); });
    connect(DBG2, &QTableView::doubleClicked, this, [this] { ShowCurrentItem(); });
    connect(DBG2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                // Compares rows, not indexes, and skips the invalid index of a list without a
                // current row.
                if (!quiet_ && now.isValid() && now.row() != before.row()) ShowCurrentItem();
            });
    if (dane) {
        // The connections above are already live, so filling the combos unblocked would read the
        // list here; showEvent does that later. The clamp keeps the stored mode within the two
        // entries, so 5 becomes 1 (name).
        const QSignalBlocker b(CBm), b2(CBidx);
        dane->FillDictionaryCombo(CBm, "MG");
        CBidx->setCurrentIndex(std::clamp(VariantToInt(dane->Text("KAIDX")), 0, 1));
    }
}

// Reads the controls afresh on each call. A new closing date does not re-read the list by itself,
// it counts from the next call. 5 March 2024 becomes "20240305", a form whose text order is also
// date order.
StockListFilter TStockViewForm::Filter() const {
    StockListFilter f;
    f.search = Eszp->text().trimmed();
    f.byName = CBidx->currentIndex() == 1;
    f.warehouse = CBm->currentText();
    f.closingDate = DTdo->date().toString("yyyyMMdd");
    return f;
}

void TStockViewForm::LoadGoodsList() {
    BusyCursor busy;
    cards_ = LoadStockCards(Filter());
    quiet_ = true;
    // cards_ is replaced before the reset, so the row count and the texts come from the same list.
    static_cast<TTextRowsModel*>(DBG2->model())->Reset(cards_.size(), [this](int r, int) {
        return cards_[r].kod + "\n" + VariantToStrFlat(cards_[r].nazw);
    });
    quiet_ = false;
}

// Answers a copy, which stays valid when LoadGoodsList replaces cards_.
StockCard TStockViewForm::CurrentCard() const {
    const int row = CurrentRow();
    if (row < 0 || row >= cards_.size()) return {};
    return cards_[row];
}

int TStockViewForm::CurrentRow() const {
    const QModelIndex i = DBG2->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// With quietly the row becomes current without ShowCurrentItem being run; otherwise a change of
// row computes the item at once.
void TStockViewForm::SelectRow(int row, bool quietly) {
    quiet_ = quietly;
    DBG2->setCurrentIndex(DBG2->model()->index(row, 0));
    quiet_ = false;
}

// The tabs stand in the order of the calls. `bar` must not be null: it receives the bar widget,
// whose layout() takes the buttons. The page and its parts belong to PageC.
QTableWidget* TStockViewForm::AddGridPage(const QString& caption, QWidget** bar) {
    auto* page = new QWidget(PageC);
    auto* v = new QVBoxLayout(page);
    auto* b = new QWidget(page);
    auto* h = new QHBoxLayout(b);
    h->setContentsMargins(0, 0, 0, 0);
    v->addWidget(b);
    auto* grid = new QTableWidget(page);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setVisible(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(grid, 1);
    PageC->addTab(page, caption);
    *bar = b;
    return grid;
}

// The date in the name is the one set in DTdo, not today's: stem "Stan" with 5 March 2024 gives
// "Stan_2024_03_05.xls".
void TStockViewForm::ExportGrid(QTableWidget* grid, const QString& stem) {
    grid->resizeColumnsToContents();
    ExportGridToExcel(grid, stem + "_" + DTdo->date().toString("yyyy_MM_dd") + ".xls", 1, 0, 0);
}

void TStockViewForm::MarkComputed() {
    Lobl->setText("Obliczono " + QTime::currentTime().toString("hh:mm:ss.zzz") + " (" +
                  QString::number(cards_.size()) + " poz.)");
}

// Re-reads on every show, so a window opened again lists the goods as they are now.
void TStockViewForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    LoadGoodsList();
}

void TStockViewForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace trovela
