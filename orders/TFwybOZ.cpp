/*
 * Lists offers, orders or documents in a grid with tick boxes, shows the lines of the current row
 * below, and either returns the ticked IDs to the caller or turns the ticked orders into a
 * shipment. DocKind picks the table, the conditions and which of the two endings is offered, so it
 * and ClientAlias must be set before the dialog is shown. The filters lead to LoadList, which
 * rebuilds the grid and so drops the ticks. Hidden grid columns carry the values the other methods
 * read back, and filling_ silences the tick handler while code fills the grid. The shipment path
 * can also write a courier sheet, from orders looked up by shipment number and waybill.
 */
#include "orders/TFwybOZ.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "core/forms/SqlRowModel.h"
#include "orders/OrderListOps.h"

namespace trovela {

namespace {
constexpr int kMaxRows = 5000;  // a chooser lists what can be ticked by hand, not a whole register
}

// Builds the widgets and connects them last, so presetting Rzn or CBex here does not start a
// query. The first load waits for showEvent, when DocKind is known.
TFwybOZ::TFwybOZ(QWidget* parent) : QDialog(parent) {
    setObjectName("TFwybOZ");
    setWindowTitle("Wystawione dokumenty");
    setWindowState(Qt::WindowMaximized);
    auto* body = new QVBoxLayout(this);
    Lh = new QLabel(this);
    Lh->setObjectName("Lh");
    body->addWidget(Lh);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("F3 - Szukaj:", this));
    Esz = new QLineEdit(this);
    Esz->setObjectName("Esz");
    bar->addWidget(Esz);
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    CBidx->addItems({"Nr rejestru", "Data  (rrrrmmdd)", "Klient"});
    bar->addWidget(CBidx);
    bar->addWidget(new QLabel(" Filtrowanie", this));
    Ealias = new QLineEdit(this);
    Ealias->setObjectName("Ealias");
    bar->addWidget(Ealias);
    Rzn = new QRadioButton("w Realizacji", this);
    Rzn->setObjectName("Rzn");
    Rzn->setChecked(true);
    Rzr = new QRadioButton("Zrealizowane", this);
    Rzr->setObjectName("Rzr");
    bar->addWidget(Rzn);
    bar->addWidget(Rzr);
    Bflt = new QPushButton("Filtruj", this);
    Bflt->setObjectName("Bflt");
    bar->addWidget(Bflt);
    bar->addStretch(1);
    body->addLayout(bar);

    SG = new QTableWidget(0, 12, this);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"", "Nr rejestru", "Data", "Klient", "Wartość", "Waluta", "",
                                   "", "", "", "", "Nr Wysyłki"});
    SG->verticalHeader()->hide();
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->setSelectionMode(QAbstractItemView::SingleSelection);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Columns 6 to 10 hold, in order, ID, IDk, NB, Alias and NrR of the row. Other methods read
    // them by these numbers, so a column added or moved here must be matched in LoadList,
    // ShowLines, TickChanged, TickedIds and Choose.
    for (int c = 6; c <= 10; ++c) SG->setColumnHidden(c, true);
    SG->setColumnWidth(0, 28);
    SG->setColumnWidth(1, 140);
    SG->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    body->addWidget(SG, 3);
    Lpo = new QLabel("Pozycje", this);
    Lpo->setObjectName("Lpo");
    body->addWidget(Lpo);
    SGp = new QTableWidget(0, 5, this);
    SGp->setObjectName("SGp");
    SGp->setHorizontalHeaderLabels({"Kod towaru", "Nazwa", "Ilość", "Cena", "Wartość"});
    SGp->verticalHeader()->hide();
    SGp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGp->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    body->addWidget(SGp, 1);

    PanWys = new QWidget(this);
    PanWys->setObjectName("PanWys");
    auto* wf = new QHBoxLayout(PanWys);
    wf->addWidget(new QLabel("<b> Tworzenie wysyłki</b>", PanWys));
    // Makes a label and a field as children of PanWys, so that hiding PanWys in showEvent hides
    // the whole shipment form at once.
    auto edit = [&](const char* name, const QString& label, int width) {
        wf->addWidget(new QLabel(label, PanWys));
        auto* e = new QLineEdit(PanWys);
        e->setObjectName(name);
        e->setMaximumWidth(width);
        wf->addWidget(e);
        return e;
    };
    Enrl = edit("Enrl", "Nr listu przewozowego", 140);
    Enrr = edit("Enrr", "Nr wysyłki", 110);
    wf->addWidget(new QLabel("Export do", PanWys));
    CBex = new QComboBox(PanWys);
    CBex->setObjectName("CBex");
    CBex->addItems({"--> Bez exportu", "Siódemka  *.XLSX"});
    // Index 1 makes the courier sheet the default; CreateShipmentClick tests for this same index,
    // so the order of the entries matters.
    CBex->setCurrentIndex(1);
    wf->addWidget(CBex);
    Ewag = edit("Ewag", "Waga ( kg )", 60);
    MakeNumberField(Ewag);
    Epacz = edit("Epacz", "Paczek", 40);
    Epacz->setText("1");
    MakeNumberField(Epacz, true);
    Eop = edit("Eop", "Opis", 160);
    Bwys = new QPushButton(QString::fromUtf8("Utwórz"), PanWys);
    Bwys->setObjectName("Bwys");
    wf->addWidget(Bwys);
    body->addWidget(PanWys);

    auto* bottom = new QHBoxLayout;
    Lf = new QLabel(this);
    Lf->setObjectName("Lf");
    Lw = new QLabel(this);
    Lw->setObjectName("Lw");
    HLzaz = new TLinkLabel(HtmlLink("Z", "zaznacz") + "  " + HtmlLink("O", "odznacz"), this);
    HLzaz->setObjectName("HLzaz");
    bottom->addWidget(Lf);
    bottom->addWidget(Lw);
    bottom->addWidget(HLzaz);
    bottom->addStretch(1);
    Bwyb = new QPushButton("F12 - Wybierz zaznaczone", this);
    Bwyb->setObjectName("Bwyb");
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    for (auto* b : {Bwyb, Bkon}) {
        // Keeps these two from becoming the dialog's default button, which QDialog would click on
        // an Enter that keyPressEvent passes on.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    body->addLayout(bottom);

    connect(Bflt, &QPushButton::clicked, this, [this] { LoadList(); });
    // Switching between the two radio buttons toggles both; reacting only to the one turned on
    // gives one reload instead of two.
    connect(Rzn, &QRadioButton::toggled, this, [this](bool on) { if (on) LoadList(); });
    connect(Rzr, &QRadioButton::toggled, this, [this](bool on) { if (on) LoadList(); });
    // The search runs a moment after the last key, not on every key.
    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(300);
    connect(searchTimer_, &QTimer::timeout, this, [this] { LoadList(); });
    connect(Esz, &QLineEdit::textChanged, this, [this] { searchTimer_->start(); });
    connect(CBidx, &QComboBox::activated, this, [this] { LoadList(); });
    connect(HLzaz, &TLinkLabel::LinkClicked, this, [this](const QString& c) { TickAll(c == "Z"); });
    connect(Bwyb, &QPushButton::clicked, this, [this] { Choose(true); });
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    connect(Bwys, &QPushButton::clicked, this, [this] { CreateShipmentClick(); });
    // Only a tick made by the user should reach TickChanged. Filling cells also emits itemChanged,
    // hence the filling_ test.
    connect(SG, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (!filling_ && it->column() == 0) TickChanged(it->row());
    });
    connect(SG, &QTableWidget::currentCellChanged, this, [this](int r) { ShowLines(r); });
    // A click on the tick column's header ticks all rows unless all are ticked already, and then
    // clears them. With 2 of 3 rows ticked, the click ticks the third.
    connect(SG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        if (c != 0) return;
        bool all = true;
        for (int r = 0; r < SG->rowCount(); ++r)
            if (SG->item(r, 0) && SG->item(r, 0)->checkState() != Qt::Checked) all = false;
        TickAll(!all);
    });
}

// Runs on each show, so the client filter goes back to ClientAlias and the list is read anew. For
// "zw" the shipment panel takes the place of the choose button.
void TFwybOZ::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (DocKind.isEmpty()) DocKind = "o";
    Ealias->setText(ClientAlias);
    const bool shipment = DocKind == "zw";
    PanWys->setVisible(shipment);
    Bwyb->setVisible(!shipment);
    const QString what = DocKind == "o" ? "Ofert" : DocKind == "wz" ? "WZ" : DocKind == "zlec" ? "Zleceń"
                                                                                              : "Zamówień";
    Lh->setText(QString::fromUtf8("<b>Wybór ") + what + "</b>");
    if (shipment) Enrr->setText(ProposeShipmentNumber());
    LoadList();
}

// Builds one SELECT from the kind, client, search text and state, then fills the grid. The values
// in p answer the ? marks from left to right, so a condition's text and its value must be added in
// the same order.
void TFwybOZ::LoadList() {
    filling_ = true;
    SG->setRowCount(0);
    SGp->setRowCount(0);
    const bool docs = DocKind == "wz" || DocKind == "zlec";
    QString sql;
    QVariantList p;
    if (docs) {
        sql = "SELECT * FROM " + Tab("dok") + " WHERE LOWER(Typ) = ? AND Anul <> 'T'";
        p << DocKind;
    } else {
        // Offers and orders share this table and differ by Ro. Every kind other than "o", "wz" and
        // "zlec", so also "zw", lists the rows with Ro = 'z'.
        sql = "SELECT * FROM " + Tab("zams") + " WHERE Ro = ? AND Anul <> 'T'";
        p << (DocKind == "o" ? "o" : "z");
    }
    if (!Ealias->text().trimmed().isEmpty()) sql += " AND " + StartsWithCI("Alias", Ealias->text().trimmed(), p);
    // The column name cannot be a bound value, so it comes from this fixed list, in the order of
    // the CBidx entries; the typed text goes through p.
    const QString column = QStringList{"NrR", "DWy", "Alias"}.value(CBidx->currentIndex(), "NrR");
    if (!Esz->text().trimmed().isEmpty()) {
        sql += " AND " + column + " LIKE ?";
        p << LikePattern(Esz->text().trimmed(), LikeMode::StartsWith);
    }
    const bool done = Rzr->isChecked();
    // An open "wz" is one with NrK empty or NULL. NULL needs its own test because a comparison
    // with '' is not true for it in SQL. For the other kinds a row whose state is neither 1 nor 3
    // appears under neither radio button.
    if (DocKind == "wz") sql += done ? " AND NrK <> ''" : " AND (NrK = '' OR NrK IS NULL)";
    else if (DocKind == "zlec") sql += done ? " AND status = '3'" : " AND status = '1'";
    else sql += done ? " AND Stan = 3" : " AND Stan = 1";
    // ID closes each sort order, so rows with the same number, date or client keep a steady order
    // and the row limit cuts at a definite place.
    sql += QStringList{" ORDER BY NrR, ID", " ORDER BY DWy, NrR, Nr, ID", " ORDER BY Alias, NrR, ID"}
               .value(CBidx->currentIndex());
    TDataSet ds;
    const QString paged = PagedSelect(sql, DialectOfTag(0), 0, kMaxRows, p);
    if (OpenQuery(ds, paged, p)) {
        for (int r = 0; !ds.Eof() && r < kMaxRows; ds.Next(), ++r) {
            SG->insertRow(r);
            auto* tick = new QTableWidgetItem;
            // The check box works despite NoEditTriggers, because Qt toggles a user-checkable item
            // without opening an editor.
            tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            tick->setCheckState(Qt::Unchecked);
            SG->setItem(r, 0, tick);
            const QStringList cells{ds.Str("NrR"), StoredDateToText(ds.Str("DWy"), "."),
                                    ds.Str("Alias") + " " + ds.Str("Nazw"), FormatAmount(ds.Float("Wart")),
                                    ds.Str("Wal"), ds.Str("ID"), ds.Str("IDk"), ds.Str("NB"),
                                    ds.Str("Alias"), ds.Str("NrR"), ds.Str("Defn")};
            // Cell c goes to column c + 1, since column 0 is the tick: cells[5], the ID, lands in
            // hidden column 6.
            for (int c = 0; c < cells.size(); ++c) {
                auto* it = new QTableWidgetItem(cells[c]);
                if (c + 1 >= 4) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                SG->setItem(r, c + 1, it);
            }
        }
    }
    filling_ = false;
    ShowCounts();
    if (SG->rowCount() > 0) {
        SG->setCurrentCell(0, 1);
        // setCurrentCell signals only when the current cell really changes, so the first row's
        // lines are also asked for directly.
        ShowLines(0);
    }
}

// Fills the lower grid with the lines of one listed row. A row of -1, which Qt reports when no
// cell is current, just leaves that grid empty.
void TFwybOZ::ShowLines(int row) {
    SGp->setRowCount(0);
    if (row < 0 || row >= SG->rowCount() || !SG->item(row, 6)) return;
    Lpo->setText("Pozycje " + SG->item(row, 1)->text());
    const QString id = SG->item(row, 6)->text();
    // Any value but "N", an empty one included, counts as gross and takes the price from CB
    // instead of CN.
    const bool gross = SG->item(row, 8)->text() != "N";
    TDataSet ds;
    const bool docs = DocKind == "wz" || DocKind == "zlec";
    QVariantList lineParams;
    const bool ok = docs ? OpenQuery(ds, "SELECT * FROM " + DocumentLinesSql("*", id, lineParams) + " ORDER BY ID",
                                     lineParams)
                         : OpenQuery(ds, "SELECT * FROM " + Tab("zamsy") +
                                             " WHERE IDf = ? AND Anul <> 'T' ORDER BY Poz, ID", {id});
    if (!ok) return;
    for (int r = 0; !ds.Eof(); ds.Next(), ++r) {
        // The price is rounded before it is multiplied, so that the value agrees with the price
        // shown: 100 pieces at 1.234 show 1.23 and 123.00, not 123.40.
        const double price = RoundTo(2, gross ? ds.Float("CB") : ds.Float("CN"));
        SGp->insertRow(r);
        const QStringList cells{ds.Str("Kod"), ds.Str("Nazw"), FormatQuantity(ds.Float("il")),
                                FormatAmount(price), FormatAmount(RoundTo(3, ds.Float("il")) * price)};
        for (int c = 0; c < cells.size(); ++c) SGp->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

// Returns the IDs from hidden column 6 in grid order, for the counter and for the new shipment.
QStringList TFwybOZ::TickedIds() const {
    QStringList ids;
    for (int r = 0; r < SG->rowCount(); ++r)
        if (SG->item(r, 0) && SG->item(r, 0)->checkState() == Qt::Checked && SG->item(r, 6))
            ids << SG->item(r, 6)->text();
    return ids;
}

// Changing the check state emits itemChanged, so outside a filling_ section this also runs
// TickChanged; rows out of range are ignored.
void TFwybOZ::SetTicked(int row, bool on) {
    if (row < 0 || row >= SG->rowCount() || !SG->item(row, 0)) return;
    SG->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Counts the rows in the grid, which LoadList limits to kMaxRows, not the rows in the table.
void TFwybOZ::ShowCounts() {
    Lf->setText(QString::number(SG->rowCount()) + " wszystkich");
    Lw->setText(QString::number(TickedIds().size()) + " wybranych");
}

// With filling_ set, the rows do not each recount and compare clients; the counters are refreshed
// once at the end.
void TFwybOZ::TickAll(bool on) {
    filling_ = true;
    for (int r = 0; r < SG->rowCount(); ++r) SetTicked(r, on);
    filling_ = false;
    ShowCounts();
}

// Recounts after a tick or untick, then compares the newly ticked row's IDk with that of the first
// other ticked row. A difference only brings a notice and the tick stays. Shipments ("zw") may mix
// clients without one.
void TFwybOZ::TickChanged(int row) {
    ShowCounts();
    if (DocKind == "zw" || !SG->item(row, 0) || SG->item(row, 0)->checkState() != Qt::Checked) return;
    QString first;
    for (int r = 0; r < SG->rowCount(); ++r)
        if (SG->item(r, 0)->checkState() == Qt::Checked && r != row) {
            first = SG->item(r, 7)->text();
            break;
        }
    if (!first.isEmpty() && first != SG->item(row, 7)->text())
        ShowNotice("Wybrano pozycje różnych kontrahentów.");
}

// The button insists on at least one tick, while the keyboard passes false and accepts the dialog
// even with none, so the caller must be ready for an empty SelectedIDs.
void TFwybOZ::Choose(bool fromButton) {
    SelectedIDs.clear();
    SelectedAlias.clear();
    for (int r = 0; r < SG->rowCount(); ++r)
        if (SG->item(r, 0) && SG->item(r, 0)->checkState() == Qt::Checked) {
            // Each ID goes in front of the earlier ones, so ticked rows A, B, C come out as C, B,
            // A. SelectedAlias ends as the alias of the lowest ticked row.
            SelectedIDs = JoinIdList({SG->item(r, 6)->text()}) + SelectedIDs;
            SelectedAlias = SG->item(r, 9)->text();
        }
    if (SelectedIDs.isEmpty() && fromButton) return ShowNotice("Nie wybrano dokumentów");
    done(QDialog::Accepted);
}

void TFwybOZ::CreateShipmentClick() {
    if (!HasRight(RightS3)) return;
    TShipmentRequest q;
    q.orderIds = TickedIds();
    q.number = Enrr->text();
    q.waybill = Enrl->text();
    q.description = Eop->text();
    q.weight = VariantToFloat(Ewag->text());
    // At least one parcel is sent on: "0" becomes 1.
    q.parcels = qMax(1, int(VariantToFloat(Epacz->text())));
    if (q.orderIds.isEmpty()) return ShowNotice("Wybierz pozycje do wysyłki");
    const TShipmentResult r = CreateShipment(q);
    if (!r) return ShowNotice(r.message);
    // The export comes after CreateShipment because it finds the orders by the new number and
    // waybill. Its result is not used: a failed sheet does not undo the shipment.
    if (CBex->currentIndex() == 1)
        ExportShipmentSheet(q.number.trimmed(), q.waybill.trimmed(), q.parcels, q.weight, q.description);
    ShowNotice(r.message);
    Enrr->setText(ProposeShipmentNumber());
}

// Writes the courier sheet for one shipment into the "Exp" folder and returns whether a file was
// written. An empty path, meaning the file name was not accepted, ends it without a notice.
bool ExportShipmentSheet(const QString& number, const QString& waybill, int parcels, double weight,
                         const QString& description) {
    const QString folder = EnsureDataFolder("Exp");
    const QString path = ConfinedPath(folder, ShipmentFileName(number));
    if (path.isEmpty()) return false;
    bool read = false;
    const QStringList ids = ShipmentOrderIds(number, waybill, &read);
    // The read flag serves both queries in turn: rows are asked for only if the IDs were read, and
    // a failure of either one stops the export.
    const auto rows = read ? CourierRows(ids, parcels, weight, description, &read)
                           : QList<QStringList>();
    // No sheet of the orders read before a failed read.
    if (!read) {
        ShowNotice(LastExecError);
        return false;
    }
    bool exists = false;
    QString error;
    // The first try does not replace an existing file but reports it through exists. Only then is
    // the user asked, with No as the default, and a Yes leads to the second, replacing try.
    bool written = WriteCourierSheet(path, rows, false, &exists, &error);
    if (!written && exists &&
        AskYesNoDefaultNo("Plik " + QDir::toNativeSeparators(path) + " już istnieje. Zastąpić go ?") == mrYes)
        written = WriteCourierSheet(path, rows, true, nullptr, &error);
    if (written) ShowNotice("Zakończono eksport do pliku " + QDir::toNativeSeparators(path));
    else if (!error.isEmpty()) ShowNotice(error);
    return written;
}

void TFwybOZ::keyPressEvent(QKeyEvent* e) {
    // Enter chooses like F12, except in shipment mode or while typing in the search box, where it
    // goes on to QDialog.
    if (e->key() == Qt::Key_F12 || ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
                                    DocKind != "zw" && !Esz->hasFocus())) {
        Choose(false);
        return;
    }
    if (e->key() == Qt::Key_F3) {
        Esz->setFocus();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace trovela
