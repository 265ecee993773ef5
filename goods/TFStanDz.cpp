/*
 * Computes the stock of a chosen day, stores it as a snapshot and works on the snapshot being
 * shown. ComputeStockAtDate leaves the calculation to a free function, then rereads the stored
 * days and selects the new one. ShowSnapshot copies one day's rows from `towarydz` into Rows,
 * which the table model, the search, the export and the card lookup share. The items of CBda run
 * parallel to days, so FillDays must set both before ShowSnapshot turns the combo index into a
 * day.
 */
#include "goods/TFStanDz.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "goods/StockAtDate.h"
#include "goods/StockViewForm.h"
#include "goods/TextRowsModel.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
QString DayText(const QString& stored) {
    return QDate::fromString(stored, "yyyyMMdd").toString("dd MMM yyyy");
}
}  // namespace

TFStanDz::TFStanDz(QWidget* parent) : QDialog(parent) {
    setObjectName("TFStanDz");
    setWindowTitle("Stan na Dzień");
    auto* v = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* ops = new QGroupBox("Operacje", this);
    auto* ov = new QVBoxLayout(ops);
    DT = new QDateEdit(QDate::currentDate(), ops);
    DT->setObjectName("DT");
    DT->setCalendarPopup(true);
    DT->setDisplayFormat("dd MMM yyyy");
    ov->addWidget(DT);
    CBtow = new QCheckBox("Tylko Towary", ops);
    CBtow->setObjectName("CBtow");
    CBtow->setChecked(true);
    ov->addWidget(CBtow);
    Operacje = new QLabel("<a href=\"WYL\">Wylicz</a><br><a href=\"XL\">Export</a> (Excel,OpenOffice)", ops);
    Operacje->setObjectName("Operacje");
    ov->addWidget(Operacje);
    PBar = new QProgressBar(ops);
    PBar->setObjectName("PBar");
    ov->addWidget(PBar);
    left->addWidget(ops);
    auto* sum = new QGroupBox("Podsumowanie", this);
    auto* sv = new QVBoxLayout(sum);
    sv->addWidget(new QLabel("Wartość w cenach sprzedaży netto", sum));
    Sn = new QLabel("0", sum);
    Sn->setObjectName("Sn");
    sv->addWidget(Sn);
    left->addWidget(sum);
    left->addStretch(1);
    Bkon = new QPushButton("Zakończ", this);
    Bkon->setObjectName("Bkon");
    // Push buttons in a QDialog are auto-default, so without this, here and on the other buttons,
    // Enter in the search box would press one of them.
    Bkon->setAutoDefault(false);
    left->addWidget(Bkon);
    auto* leftBox = new QWidget(this);
    leftBox->setLayout(left);
    leftBox->setFixedWidth(230);
    v->addWidget(leftBox);

    auto* right = new QVBoxLayout;
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("Stan na dzień", this));
    CBda = new QComboBox(this);
    CBda->setObjectName("CBda");
    CBda->setMinimumWidth(130);
    bar->addWidget(CBda);
    CBzer = new QCheckBox("Pokaż", this);
    CBzer->setObjectName("CBzer");
    bar->addWidget(CBzer);
    CBwm = new QComboBox(this);
    CBwm->setObjectName("CBwm");
    CBwm->addItems({">", "<"});
    bar->addWidget(CBwm);
    Ewm = new QSpinBox(this);
    Ewm->setObjectName("Ewm");
    Ewm->setRange(-99999999, 99999999);
    bar->addWidget(Ewm);
    Bflt = new QPushButton("Filtruj", this);
    Bflt->setObjectName("Bflt");
    Bflt->setAutoDefault(false);
    bar->addWidget(Bflt);
    BkaV = new QPushButton("Pokaż Magazyn", this);
    BkaV->setObjectName("BkaV");
    BkaV->setAutoDefault(false);
    bar->addWidget(BkaV);
    bar->addStretch(1);
    right->addLayout(bar);
    auto* sb = new QHBoxLayout;
    sb->addWidget(new QLabel("F3- Szukaj:", this));
    Esz = new QLineEdit(this);
    Esz->setObjectName("Esz");
    sb->addWidget(Esz, 1);
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    CBidx->addItems({"Kodu towaru", "Nazwy"});
    sb->addWidget(CBidx);
    CBpocz = new QCheckBox("Od początku pola", this);
    CBpocz->setObjectName("CBpocz");
    CBpocz->setChecked(true);
    sb->addWidget(CBpocz);
    right->addLayout(sb);
    DBG = new QTableView(this);
    DBG->setObjectName("DBG");
    DBGModel = new TTextRowsModel({"Kod towaru", "Nazwa towaru", "Mag", "Stan w dniu", "Wart. c. zakupu",
                                   "Wart c. sp. netto"},
                                  this);
    DBG->setModel(DBGModel);
    DBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG->setColumnHidden(4, true);
    DBG->verticalHeader()->setVisible(false);
    right->addWidget(DBG, 1);
    v->addLayout(right, 1);
    resize(1200, 700);

    connect(Operacje, &QLabel::linkActivated, this, &TFStanDz::OperationsAnchorClick);
    connect(CBda, &QComboBox::currentIndexChanged, this, [this] { ShowSnapshot(); });
    connect(CBzer, &QCheckBox::clicked, this, [this] { ShowSnapshot(); });
    // setChecked() does not emit clicked(), so the handler of CBzer stays silent and the rows are
    // read once, by the explicit call.
    connect(Bflt, &QPushButton::clicked, this, [this] {
        CBzer->setChecked(true);
        ShowSnapshot();
    });
    connect(BkaV, &QPushButton::clicked, this, &TFStanDz::BkaVClick);
    connect(Esz, &QLineEdit::textChanged, this, &TFStanDz::EszChange);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    // Without dane the search stays on the code. A stored value outside the two entries is
    // clamped, so 5 selects index 1, the name.
    if (dane) CBidx->setCurrentIndex(std::clamp(VariantToInt(dane->Text("KAIDX")), 0, 1));
}

void TFStanDz::FillDays() {
    // Clearing and refilling CBda moves its index, which would run ShowSnapshot on a half-filled
    // list. As the signals are blocked, callers must call ShowSnapshot themselves.
    const QSignalBlocker b(CBda);
    const QString kept = CBda->currentIndex() >= 0 && CBda->currentIndex() < days.size()
                             ? days[CBda->currentIndex()]
                             : QString();
    days = StockSnapshotDays();
    CBda->clear();
    for (const QString& d : days) CBda->addItem(DayText(d));
    // indexOf() gives -1 when the kept day is gone or none was chosen, and max() turns that into
    // the first entry. Without any days the combo stays at -1.
    CBda->setCurrentIndex(std::max(0, int(days.indexOf(kept))));
}

// Computes the day in DT and shows it. On an error Sn stays at 0, while the list of days and the
// shown rows remain as they were.
void TFStanDz::ComputeStockAtDate() {
    const QString day = DT->date().toString("yyyyMMdd");
    Sn->setText("0");
    // A range of 0 to 0 makes the bar a moving busy indicator. The range set after the calculation
    // stops it and shows it full, also after an error.
    PBar->setRange(0, 0);
    StockAtDateResult r;
    {
        BusyCursor busy;
        // The namespace is needed because this method hides the free function of the same name.
        r = trovela::ComputeStockAtDate(day);
    }
    PBar->setRange(0, 1);
    PBar->setValue(1);
    if (!r.ok) {
        ShowNotice(r.error);
        return;
    }
    Sn->setText(FormatAmount(r.netValue));
    FillDays();
    const int i = days.indexOf(day);
    if (i >= 0) CBda->setCurrentIndex(i);
    // A changed index has already run ShowSnapshot through the signal. This call covers
    // recomputing the day that was selected before, when the index stays the same and no signal
    // comes.
    ShowSnapshot();
}

// Rows and the model are emptied first, so a missing day or a failed query leaves an empty table
// and not the rows of the previous choice.
void TFStanDz::ShowSnapshot() {
    Rows.clear();
    DBGModel->Reset(0, {});
    const int i = CBda->currentIndex();
    if (i < 0 || i >= days.size()) return;
    QString sql = "SELECT Kod, Nazw, Mag, ST, cz, cn FROM " + Tab("towarydz") + " WHERE Data = ?";
    QVariantList p{days[i]};
    if (CBzer->isChecked()) {
        sql += CBwm->currentText() == "<" ? " AND ST < ?" : " AND ST > ?";
        p << double(Ewm->value());
    }
    sql += " ORDER BY Kod, Mag";
    TDataSet ds;
    if (!OpenQuery(ds, sql, p)) return;
    BusyCursor busy;
    QList<QStringList>& rows = Rows;
    for (; !ds.Eof(); ds.Next()) {
        // The values are worked out from rounded figures: a stock of 2.5004 becomes 2.5, which at
        // a price of 4.20 gives 10.5.
        const double st = VariantRound3(ds.Field("ST"));
        rows << QStringList{ds.Str("Kod"), ds.Str("Nazw"), ds.Str("Mag"), FormatQuantity(st),
                            FormatAmount(st * VariantRound2(ds.Field("cz"))),
                            FormatAmount(st * VariantRound2(ds.Field("cn")))};
    }
    // The cell callback reads Rows directly, so Rows and the model's row count have to change
    // together; a shorter Rows under the old count would be indexed past its end.
    DBGModel->Reset(
        rows.size(), [this](int r, int c) { return Rows[r][c]; }, 3,
        [](int, int c) { return c == 3 ? QColor(0xFF, 0xFF, 0xCC) : QColor(); });
    DBG->setColumnHidden(2, MultiWarehouse != "T");
}

void TFStanDz::OperationsAnchorClick(const QString& anchor) {
    if (anchor == "WYL") {
        ComputeStockAtDate();
    } else if (anchor == "XL") {
        if (!Rows.isEmpty() && CBda->currentIndex() >= 0)
            ExportDbGridToExcel(DBG, "StanNa_" + CBda->currentText() + ".xls");
        else
            ShowNotice(NothingToExportText);
    }
}

// Opens the goods card of the current row. The rows hold no ID, so the item is looked up by code,
// and by warehouse when there are several. Items with Anul = 'T' are passed over, while COALESCE
// keeps those where it is NULL.
void TFStanDz::BkaVClick() {
    const int row = DBG->currentIndex().row();
    if (row < 0 || row >= Rows.size()) {
        ShowNotice(PointAtGoodsText);
        return;
    }
    QString sql = "SELECT ID FROM " + Tab("towary") + " WHERE Kod = ? AND COALESCE(Anul, '') <> 'T'";
    QVariantList p{Rows[row][0]};
    if (MultiWarehouse == "T") {
        sql += " AND Mag = ?";
        p << Rows[row][2];
    }
    const QVariant id = QueryValue(sql, p);
    if (!id.isValid()) {
        ShowNotice("Nie znaleziono w kartotece");
        return;
    }
    QDialog* card = EnsureForm("TFtowarAdd");
    if (!card) {
        ShowNotice(NotAvailableText("TFtowarAdd"));
        return;
    }
    SetField(card, "Mode", "E");
    SetField(card, "GoodsId", id.toString());
    ShowModal(card);
}

// Moves to the first shown row whose code or name begins with the text, ignoring case, and queries
// nothing. Rows are ordered by code, so a name search also stops at the lowest matching code.
void TFStanDz::EszChange() {
    const QString text = Esz->text();
    Esz->setStyleSheet(text.isEmpty() ? QString() : "background: " + SearchActiveColour.name());
    if (text.trimmed().isEmpty()) return;
    const int col = CBidx->currentIndex() == 1 ? 1 : 0;
    for (int r = 0; r < Rows.size(); ++r) {
        if (Rows[r][col].startsWith(text, Qt::CaseInsensitive)) {
            DBG->setCurrentIndex(DBGModel->index(r, col));
            return;
        }
    }
}

// FillDays blocks the signals of CBda, so the rows have to be loaded by a call of their own.
void TFStanDz::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FillDays();
    ShowSnapshot();
}

void TFStanDz::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (event->key() == Qt::Key_F3) {
        Esz->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace trovela
