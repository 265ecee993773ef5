#include "warehouse/GoodsPicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Values.h"
#include "core/forms/CellPainting.h"
#include "core/forms/NumberField.h"
#include "shell/FormFactory.h"
#include "core/Ui.h"

namespace trovela {

TGoodsQuery GoodsPickerQuery(const QString& search, int column, const QString& warehouse,
                             bool goodsOnly, const QString& group, bool inStockOnly,
                             const QString& producer, int kind) {
    static const char* const columns[] = {"Kod", "Nazw", "Kat"};
    const QString col = columns[column < 0 || column > 2 ? 0 : column];
    TGoodsQuery q;
    q.sql = "SELECT ID, Kod, Nazw, Kat, STAN, Rez, Cz, CN1, CB1, CN2, CB2, CN3, CB3, CN4, CB4, Wal, "
            "JM, NVat, Vat, stVAT, Gr, Pkw, TU, WG, Mag, lokm FROM " +
            Tab("towary") + " WHERE Anul <> ?";
    q.params << QString("T");
    if (goodsOnly || kind == 1 || kind == 2) {
        q.sql += " AND TU = ?";
        q.params << QString(kind == 2 && !goodsOnly ? "U" : "T");
    }
    if (!warehouse.isEmpty() && MultiWarehouse == "T") {
        q.sql += " AND Mag = ?";
        q.params << warehouse;
    }
    if (inStockOnly && WarehouseEnabled == "T") q.sql += " AND STAN > 0";
    if (!group.isEmpty()) {
        q.sql += " AND Gr = ?";
        q.params << group;
    }
    if (!producer.isEmpty()) {
        q.sql += " AND Pr = ?";
        q.params << producer;
    }
    if (!search.isEmpty()) q.sql += " AND " + StartsWithCI(col, search, q.params, 0);
    // MariaDB's columns compare without regard to case, so its plain index gives the order
    // (and the ID after it) a screenful at a time, where the expression would be sorted whole.
    q.sql += DialectOfTag(0) == SqlDialect::MySql ? " ORDER BY " + col + ", ID"
                                                  : " ORDER BY UPPER(" + col + "), ID";
    return q;
}

TGoodsPicker::TGoodsPicker(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel("<b>Lista towarów w magazynie</b>");
    v->addWidget(title);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("F3 - Szukaj:"));
    Esz = new QLineEdit;
    Esz->setObjectName("Esz");
    bar->addWidget(Esz, 1);
    BkaV = new QPushButton("...");
    BkaV->setObjectName("BkaV");
    BkaV->setToolTip("Pokaż pozycję kartoteki");
    bar->addWidget(BkaV);
    v->addLayout(bar);
    auto* bar2 = new QHBoxLayout;
    CBidx = new QComboBox;
    CBidx->setObjectName("CBidx");
    CBidx->addItems({"wg kodu towaru", "wg nazwy towaru", "wg nr katalog."});
    bar2->addWidget(CBidx);
    CBm = new QComboBox;
    CBm->setObjectName("CBm");
    bar2->addWidget(CBm);
    CBgt = new QComboBox;
    CBgt->setObjectName("CBgt");
    CBgt->setToolTip("Grupa");
    bar2->addWidget(CBgt);
    CBpr = new QComboBox;
    CBpr->setObjectName("CBpr");
    CBpr->setToolTip("Producent");
    CBpr->hide();
    bar2->addWidget(CBpr);
    CBTU = new QComboBox;
    CBTU->setObjectName("CBTU");
    CBTU->addItems({"Towary / Usługi", "Towary", "Usługi"});
    CBTU->hide();
    bar2->addWidget(CBTU);
    CBzer = new QCheckBox("Stan > 0");
    CBzer->setObjectName("CBzer");
    bar2->addWidget(CBzer);
    v->addLayout(bar2);
    DBG = new QTableView;
    DBG->setObjectName("DBG");
    Model = new TSqlRowModel(this);
    SetPickerColumns({});
    DBG->setModel(Model);
    // The list is painted again at every search and line of a goods issue: the cards' texts are
    // laid out once each (the two-line code and name as the style lays it out) and kept, the
    // grid's lines drawn at once.
    DBG->setItemDelegate(new TPlainTextDelegate(DBG));
    DrawGridLinesAtOnce(DBG);
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG->verticalHeader()->setDefaultSectionSize(34);
    DBG->horizontalHeader()->setStretchLastSection(true);
    DBG->setColumnWidth(0, 220);
    v->addWidget(DBG, 1);
    v->addWidget(new QLabel("( Kliknij dwukrotnie lub F5 aby dodać pozycję do dokumentu)"));

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(300);
    connect(timer_, &QTimer::timeout, this, &TGoodsPicker::Refresh);
    connect(Esz, &QLineEdit::textChanged, this, [this] { timer_->start(); });
    connect(CBm, &QComboBox::currentTextChanged, this, [this] { Refresh(); });
    connect(CBidx, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(CBgt, &QComboBox::activated, this, [this] { Refresh(); });
    connect(CBzer, &QCheckBox::toggled, this, [this] { Refresh(); });
    connect(CBpr, &QComboBox::activated, this, [this] { Refresh(); });
    connect(CBTU, &QComboBox::activated, this, [this] { Refresh(); });
    connect(DBG, &QTableView::doubleClicked, this, [this] {
        if (HasCurrent()) emit Picked();
    });
    connect(BkaV, &QPushButton::clicked, this, [this] {
        if (!HasCurrent()) return;
        QDialog* card = EnsureForm("TFtowarAdd");
        if (!card) {
            ShowNotice("Karta towaru nie jest dostępna w tej wersji programu");
            return;
        }
        const QString id = CurrentId();
        SetField(card, "OpenMode", "E");
        SetField(card, "GoodsID", id);
        if (ShowModal(card) == QDialog::Accepted) {
            Refresh();
            SelectId(id);
        }
    });
    Esz->installEventFilter(this);
    DBG->installEventFilter(this);
}

void TGoodsPicker::SetPickerColumns(std::function<QString(const TSqlRow&)> priceText) {
    QList<TColumn> columns{{.field = "Kod", .caption = "Kod / Nazwa towaru", .width = 220,
                               .text = [this](const TSqlRow& r) {
                                   QString t = r.Str("Kod");
                                   if (CBidx->currentIndex() == 2) t += "   " + r.Str("Kat");
                                   return t + "\n" + r.Str("Nazw");
                               }}};
    if (priceText)
        columns.append({.field = "CN1", .caption = "Cena", .width = 80,
                        .align = Qt::AlignRight | Qt::AlignVCenter, .text = std::move(priceText)});
    columns.append({.field = "STAN", .caption = "Stan", .width = 70,
                    .align = Qt::AlignRight | Qt::AlignVCenter,
                    .text = [this](const TSqlRow& r) { return FormatQuantity(Stock(r)); }});
    Model->SetColumns(columns);
}

void TGoodsPicker::ShowKindFilters() {
    CBpr->show();
    CBTU->show();
    GoodsOnly = false;
}

void TGoodsPicker::ShowPriceColumn(std::function<QString(const TSqlRow&)> priceText) {
    SetPickerColumns(std::move(priceText));
    DBG->setColumnWidth(0, 220);
}

void TGoodsPicker::ApplySearch() {
    timer_->stop();
    Refresh();
}

void TGoodsPicker::Refresh() {
    timer_->stop();
    const TGoodsQuery q =
        GoodsPickerQuery(Esz->text(), CBidx->currentIndex(), CBm->currentText(), GoodsOnly,
                         CBgt->currentText(), CBzer->isChecked(),
                         CBpr->isHidden() ? QString() : CBpr->currentText(),
                         CBTU->isHidden() ? 0 : CBTU->currentIndex());
    BusyCursor busy;
    stock_.clear();
    // The cards found replace those listed in place (the columns stay): the grid keeps its
    // header as laid out and painted, where a reset of the model lays it out and paints it anew
    // at every search. The first card is the current one, in sight, as after a reset.
    Model->ReplaceRowsOfNextQuery();
    Model->SetQuery(q.sql, q.params);
    if (Model->rowCount() > 0) {
        DBG->selectRow(0);
        DBG->scrollTo(DBG->currentIndex());
    }
}

QString TGoodsPicker::CurrentId() const { return HasCurrent() ? CurrentRow().Id() : QString(); }

bool TGoodsPicker::HasCurrent() const {
    const QModelIndex i = DBG->currentIndex();
    return i.isValid() && i.row() < Model->rowCount() && !Model->Row(i.row()).Id().isEmpty();
}

TSqlRow TGoodsPicker::CurrentRow() const {
    const QModelIndex i = DBG->currentIndex();
    return Model->Row(i.isValid() ? i.row() : 0);
}

void TGoodsPicker::SelectId(const QString& id) {
    const int row = Model->RowOfId(id, 2000);
    if (row >= 0) DBG->selectRow(row);
}

QVariant TGoodsPicker::Stock(const TSqlRow& row) const {
    const auto it = stock_.constFind(row.Id());
    return it != stock_.constEnd() ? *it : row.Value("STAN");
}

void TGoodsPicker::RefreshStock(const QString& id) {
    const int row = Model->RowOfId(id, Model->rowCount());
    const QVariant stock =
        row < 0 ? QVariant() : QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE ID = ?", {id});
    if (!stock.isValid() || (CBzer->isChecked() && WarehouseEnabled == "T" && stock.toDouble() <= 0)) {
        Refresh();
        SelectId(id);
        return;
    }
    stock_.insert(id, stock);
    // Only the stock cell changed (the last column): the card's code and name are not drawn again.
    const int stockColumn = Model->columnCount() - 1;
    emit Model->dataChanged(Model->index(row, stockColumn), Model->index(row, stockColumn));
    DBG->selectRow(row);
}

bool TGoodsPicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && watched == Esz) {
        // Before each key typed, the field is asked whether it takes the key itself or leaves it
        // to the window's shortcuts; the line edit answers by matching the key against each of the
        // platform's standard keys (copy, paste, undo, the word moves...), at every keystroke of
        // the search. None of them is a character key without Ctrl or Alt: such a key the field
        // takes (when it can be typed in), as the line edit answers; every other key it is asked.
        const auto* k = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers m = k->modifiers();
        if (k->key() < Qt::Key_Escape && !Esz->isReadOnly() &&
            (m == Qt::NoModifier || m == Qt::ShiftModifier || m == Qt::KeypadModifier)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == Esz) ApplySearch();
            if (HasCurrent()) emit Picked();
            return true;
        }
        if (watched == Esz && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            DBG->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace trovela
