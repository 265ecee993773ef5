/*
 * Lets the user tick goods in a grid, collects them in a chosen list and hands their labels to the
 * print preview. LoadGoods fills the grid from the database under the current filters, TickRow
 * moves goods in and out of chosen_, and RefreshChosenList redraws the right-hand list from it.
 * Print turns chosen_ into label entries using the sheet geometry held in the spin boxes. The flag
 * filling_ is shared by the methods that set ticks from code, so that the grid's change signal
 * reaches TickRow only for the user's own clicks. The geometry and barcode options are read from a
 * settings file on show and written back on closing.
 */
#include "goods/TFetykietyT.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "printing/preview/TFPreview.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
// The value is set here, before the constructor connects anything, so building the form does not
// trigger a layout of the sheet preview.
QSpinBox* Spin(QWidget* parent, const char* name, int lo, int hi, int value) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}
// The array holds pointers to the global names, so the text is whatever the globals contain at the
// moment of the call. k must be 0 to 3, as there is no range check.
QString LevelName(int k) {
    const QString* n[] = {&PriceLevel1Name, &PriceLevel2Name, &PriceLevel3Name, &PriceLevel4Name};
    return *n[k];
}
}  // namespace

// Both showEvent and done go through this path, which keeps reading and saving on the same file.
QString TFetykietyT::DefaultSettingsFile() { return QDir(ProgramFolder).filePath("etykietyT.ust"); }

TFetykietyT::TFetykietyT(QWidget* parent) : QDialog(parent) {
    setObjectName("TFetykietyT");
    setWindowTitle("Etykiety towarów");
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b> Etykiet towarów</b>", this), 1);
    Bdru = new QPushButton("Drukuj", this);
    Bdru->setObjectName("Bdru");
    Bdru->setAutoDefault(false);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    Bkon->setAutoDefault(false);
    top->addWidget(Bdru);
    top->addWidget(Bkon);
    v->addLayout(top);
    auto* flt = new QHBoxLayout;
    flt->addWidget(new QLabel("Ceny", this));
    CBNB = new QComboBox(this);
    CBNB->setObjectName("CBNB");
    CBNB->addItems({"Netto", "Brutto"});
    CBNB->setCurrentIndex(1);
    flt->addWidget(CBNB);
    CBrc = new QComboBox(this);
    CBrc->setObjectName("CBrc");
    // The item order matters: LoadGoods derives the price level from the index, so index 0 stands
    // for level 1.
    for (int k = 0; k < 4; ++k) CBrc->addItem(LevelName(k));
    flt->addWidget(CBrc);
    flt->addWidget(new QLabel("Grupa", this));
    CBgr = new QComboBox(this);
    CBgr->setObjectName("CBgr");
    flt->addWidget(CBgr);
    flt->addWidget(new QLabel("Mag", this));
    CBm = new QComboBox(this);
    CBm->setObjectName("CBm");
    flt->addWidget(CBm);
    CBzer = new QCheckBox("> 0", this);
    CBzer->setObjectName("CBzer");
    CBzer->setChecked(true);
    flt->addWidget(CBzer);
    flt->addWidget(new QLabel("F3 - Szukaj", this));
    Esz = new QLineEdit(this);
    Esz->setObjectName("Esz");
    flt->addWidget(Esz);
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    CBidx->addItems({"Kodu towaru", "Nazwy towaru"});
    flt->addWidget(CBidx);
    flt->addStretch(1);
    v->addLayout(flt);

    auto* body = new QHBoxLayout;
    auto* set = new QGroupBox(" Ustawienia", this);
    auto* sl = new QVBoxLayout(set);
    auto* form = new QFormLayout;
    ilK = Spin(set, "ilK", 1, 20, 3);
    ilW = Spin(set, "ilW", 1, 20, 6);
    SMTB = Spin(set, "SMTB", 0, 50, 10);
    SMLR = Spin(set, "SMLR", 0, 50, 10);
    SMT = Spin(set, "SMT", 0, 50, 10);
    Efont = Spin(set, "Efont", 1, 20, 10);
    // The font size has no visible control, yet the hidden box still carries it between Settings,
    // ApplySettings and the settings file.
    Efont->hide();
    form->addRow("Kolumn", ilK);
    form->addRow("Wierszy", ilW);
    form->addRow("Marginesy góra dół", SMTB);
    form->addRow("Margines lewy, prawy", SMLR);
    form->addRow("Margines etykiety", SMT);
    // The limit of 18 matches the starting sheet of 3 columns by 6 rows; LayoutSheetPreview moves
    // it whenever the geometry changes.
    SDrukOd = Spin(set, "SDrukOd", 1, 18, 1);
    form->addRow("Drukuj od", SDrukOd);
    Eile = Spin(set, "Eile", 1, 20, 1);
    form->addRow("Ile", Eile);
    sl->addLayout(form);
    CBram = new QCheckBox("Drukuj ramkę wokół etykiety", set);
    CBram->setObjectName("CBram");
    CBkk = new QCheckBox("Drukuj z Kodem kreskowym", set);
    CBkk->setObjectName("CBkk");
    CBean = new QComboBox(set);
    CBean->setObjectName("CBean");
    CBean->addItems(LabelBarcodeKinds());
    CBkod = new QComboBox(set);
    CBkod->setObjectName("CBkod");
    CBkod->addItems({"z Kodu towaru", "z Kodu Kreskowego"});
    for (QWidget* w : {static_cast<QWidget*>(CBram), static_cast<QWidget*>(CBkk),
                       static_cast<QWidget*>(CBean), static_cast<QWidget*>(CBkod)})
        sl->addWidget(w);
    SG = new QTableWidget(set);
    SG->setObjectName("SG");
    SG->setFixedSize(200, 240);
    SG->horizontalHeader()->hide();
    SG->verticalHeader()->hide();
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sl->addWidget(SG);
    Lust = new QLabel("<a href=\"WUST\">Wczytaj</a> / <a href=\"ZUST\">Zapisz</a> ustawienia", set);
    Lust->setObjectName("Lust");
    sl->addWidget(Lust);
    sl->addStretch(1);
    set->setFixedWidth(240);
    body->addWidget(set);
    auto* mid = new QVBoxLayout;
    SGt = new QTableWidget(0, 10, this);
    SGt->setObjectName("SGt");
    SGt->setHorizontalHeaderLabels({"", "Kod towaru", "Nazwa towaru", "Grupa", "Cena netto",
                                    "Cena brutto", "Stan", "VAT", "Nr katalogowy", ""});
    SGt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGt->verticalHeader()->hide();
    mid->addWidget(SGt, 1);
    Lzazn = new QLabel("<a href=\"Z\">zaznacz</a> / <a href=\"O\">odznacz</a> wszystkie", this);
    Lzazn->setObjectName("Lzazn");
    mid->addWidget(Lzazn);
    body->addLayout(mid, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel("Towary wybrane do drukownia etykiet", this));
    LVw = new QTreeWidget(this);
    LVw->setObjectName("LVw");
    LVw->setRootIsDecorated(false);
    LVw->setHeaderLabels({"Kod towaru", "Nazwa towaru", "Cena", "VAT"});
    right->addWidget(LVw, 1);
    auto* rb = new QHBoxLayout;
    Bruk = new QPushButton("Drukuj", this);
    Bruk->setObjectName("Bruk");
    Bruk->setAutoDefault(false);
    Bczy = new QPushButton("Wyczyść", this);
    Bczy->setObjectName("Bczy");
    Bczy->setAutoDefault(false);
    rb->addWidget(Bruk);
    rb->addWidget(Bczy);
    right->addLayout(rb);
    body->addLayout(right, 2);
    v->addLayout(body, 1);
    resize(1300, 700);

    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    connect(Bdru, &QPushButton::clicked, this, &TFetykietyT::Print);
    connect(Bruk, &QPushButton::clicked, this, &TFetykietyT::Print);
    connect(Bczy, &QPushButton::clicked, this, &TFetykietyT::Clear);
    connect(Lust, &QLabel::linkActivated, this, &TFetykietyT::LinksAnchorClick);
    connect(Lzazn, &QLabel::linkActivated, this, &TFetykietyT::LinksAnchorClick);
    for (QSpinBox* s : {ilK, ilW, SMTB, SMLR}) connect(s, &QSpinBox::valueChanged, this, &TFetykietyT::LayoutSheetPreview);
    for (QComboBox* c : {CBgr, CBm, CBrc}) connect(c, &QComboBox::activated, this, &TFetykietyT::LoadGoods);
    connect(CBzer, &QCheckBox::clicked, this, &TFetykietyT::LoadGoods);
    // Switching net and gross changes the third column's caption and which of the two stored
    // prices the chosen list shows.
    connect(CBNB, &QComboBox::activated, this, [this] {
        LVw->headerItem()->setText(2, "Cena " + CBNB->currentText());
        RefreshChosenList();
        LoadGoods();
    });
    // A click on a place of the preview makes it the first label printed. The number comes from
    // the same function, with the same row count, as the one drawn in the cell, so the two agree.
    connect(SG, &QTableWidget::cellClicked, this, [this](int r, int c) {
        SDrukOd->setValue(LabelPlaceNumber(r, c, ilW->value()));
    });
    // Only column 0 carries check boxes. While filling_ is set the change comes from code, and the
    // method making it looks after chosen_ itself.
    connect(SGt, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (filling_ || it->column() != 0) return;
        TickRow(it->row(), it->checkState() == Qt::Checked);
    });
    // Jumps to the first row whose code or name, as picked in CBidx, begins with the typed text,
    // ignoring case. Without a match the current cell stays where it is, and an emptied field
    // matches the first row.
    connect(Esz, &QLineEdit::textEdited, this, [this] {
        const QString t = Esz->text();
        const int col = CBidx->currentIndex() == 1 ? 2 : 1;
        for (int r = 0; r < SGt->rowCount(); ++r)
            if (SGt->item(r, col) && SGt->item(r, col)->text().startsWith(t, Qt::CaseInsensitive)) {
                SGt->setCurrentCell(r, col);
                return;
            }
    });
}

// Gathers what the settings file keeps. The frame option, the first place, the number of copies
// and the net or gross choice are not part of it, so they are not carried over by saving and
// loading.
LabelSettings TFetykietyT::Settings() const {
    LabelSettings s;
    s.columns = ilK->value();
    s.rows = ilW->value();
    s.topBottom = SMTB->value();
    s.leftRight = SMLR->value();
    s.labelMargin = SMT->value();
    s.fontSize = Efont->value();
    s.font = fontText_;
    s.barcode = CBkk->isChecked();
    s.barcodeKind = CBean->currentText();
    s.barcodeSource = CBkod->currentIndex();
    return s;
}

// Puts settings into the controls; the spin boxes clamp values outside their ranges, so 0 columns
// become 1.
void TFetykietyT::ApplySettings(const LabelSettings& s) {
    ilK->setValue(s.columns);
    ilW->setValue(s.rows);
    SMTB->setValue(s.topBottom);
    SMLR->setValue(s.leftRight);
    SMT->setValue(s.labelMargin);
    Efont->setValue(s.fontSize);
    // Settings without a font leave the font read earlier in force.
    if (!s.font.isEmpty()) fontText_ = s.font;
    CBkk->setChecked(s.barcode);
    CBean->setCurrentText(s.barcodeKind);
    CBkod->setCurrentIndex(s.barcodeSource);
    // The spin boxes announce only real changes, so the explicit call lays the preview out even
    // when the loaded geometry equals the current one.
    LayoutSheetPreview();
}

// Draws the sheet as a small grid of numbered places. Both counts are at least 1 through the spin
// box ranges, so the divisions below cannot meet a zero.
void TFetykietyT::LayoutSheetPreview() {
    const int cols = ilK->value(), rows = ilW->value();
    SG->setRowCount(rows);
    SG->setColumnCount(cols);
    // Integer division loses a remainder, which the last column and row take up, less 4 pixels.
    // With 3 columns in 200 pixels w is 66 and the last column gets 200 - 132 - 4 = 64; with 6
    // rows in 240 pixels h is 40 and the last row gets 36.
    const int w = SG->width() / cols, h = SG->height() / rows;
    for (int c = 0; c < cols; ++c) SG->setColumnWidth(c, c + 1 == cols ? SG->width() - w * (cols - 1) - 4 : w);
    for (int r = 0; r < rows; ++r) SG->setRowHeight(r, r + 1 == rows ? SG->height() - h * (rows - 1) - 4 : h);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            auto* it = new QTableWidgetItem(QString::number(LabelPlaceNumber(r, c, rows)));
            it->setBackground(Qt::white);
            it->setTextAlignment(Qt::AlignCenter);
            // The table owns its items and deletes the one being replaced, so repeated layouts do
            // not pile up cells.
            SG->setItem(r, c, it);
        }
    // Lowering the maximum also pulls the value down: with place 18 chosen, a change to 2 columns
    // by 5 rows leaves 10.
    SDrukOd->setMaximum(cols * rows);
}

// Rebuilds the grid from the filters, then carries the chosen goods over to the new rows. chosen_
// itself survives a change of filter, so goods from several groups can be gathered for one print.
void TFetykietyT::LoadGoods() {
    const int level = CBrc->currentIndex() + 1;
    // Both %1 markers take the level, so the second entry of CBrc reads CN2 and CB2. The aliases
    // cn and cb let the code below work without knowing the level.
    QString sql = QString("SELECT Kod, Nazw, Gr, CN%1 AS cn, CB%1 AS cb, STAN, NVAT, Kat, KK FROM ").arg(level) +
                  Tab("towary") + " WHERE COALESCE(Anul, '') <> 'T' AND TU = 'T'";
    // The values must be appended in the order in which their question marks enter the text.
    QVariantList p;
    if (!CBgr->currentText().isEmpty()) {
        sql += " AND Gr = ?";
        p << CBgr->currentText();
    }
    if (MultiWarehouse == "T" && !CBm->currentText().isEmpty()) {
        sql += " AND Mag = ?";
        p << CBm->currentText();
    }
    if (CBzer->isChecked() && WarehouseEnabled == "T") sql += " AND STAN > 0";
    sql += CBidx->currentIndex() == 1 ? " ORDER BY Nazw, Kod" : " ORDER BY Kod, Mag";
    BusyCursor busy;
    // Stays set until the ticks are restored; otherwise each setCheckState below would run TickRow
    // and add goods to chosen_ that are already there.
    filling_ = true;
    SGt->setRowCount(0);
    TDataSet ds;
    if (OpenQuery(ds, sql, p)) {
        for (int r = 0; !ds.Eof(); ds.Next(), ++r) {
            SGt->insertRow(r);
            auto* tick = new QTableWidgetItem;
            tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            tick->setCheckState(Qt::Unchecked);
            SGt->setItem(r, 0, tick);
            const QStringList t = {ds.Str("Kod"), ds.Str("Nazw"), ds.Str("Gr"), FormatAmount(VariantRound2(ds.Field("cn"))),
                                   FormatAmount(VariantRound2(ds.Field("cb"))), FormatQuantity(VariantRound3(ds.Field("STAN"))),
                                   ds.Str("NVAT"), ds.Str("Kat"), ds.Str("KK")};
            // Entry c lands in column c + 1, after the tick, so the VAT code is in column 7 and KK
            // in column 9. TickRow reads these columns by number and has to follow any change of
            // the order.
            for (int c = 0; c < t.size(); ++c) {
                auto* it = new QTableWidgetItem(t[c]);
                if (c >= 3) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                SGt->setItem(r, c + 1, it);
            }
        }
    }
    // the chosen items keep their ticks and take the prices shown now
    for (ChosenGoodsItem& item : chosen_)
        for (int r = 0; r < SGt->rowCount(); ++r)
            if (SGt->item(r, 1)->text() == item.kod) {
                // Goods that the present filter does not list never get here and keep the prices
                // they had before.
                SGt->item(r, 0)->setCheckState(Qt::Checked);
                item.net = SGt->item(r, 4)->text();
                item.gross = SGt->item(r, 5)->text();
                break;
            }
    filling_ = false;
    // This also displays a list handed over through SetChosen, which does not redraw anything
    // itself.
    RefreshChosenList();
}

// Brings chosen_ in line with one row's tick; the check box itself is not touched here.
void TFetykietyT::TickRow(int row, bool ticked) {
    if (row < 0 || row >= SGt->rowCount()) return;
    const QString kod = SGt->item(row, 1)->text();
    if (ticked) {
        // The texts are copied as formatted in the grid, so the entry no longer depends on the row
        // and outlives a reload.
        chosen_ << ChosenGoodsItem{kod, SGt->item(row, 2)->text(), SGt->item(row, 7)->text(),
                                   SGt->item(row, 4)->text(), SGt->item(row, 5)->text(),
                                   SGt->item(row, 8)->text(), SGt->item(row, 9)->text()};
    } else {
        for (int i = 0; i < chosen_.size(); ++i)
            if (chosen_[i].kod == kod) {
                chosen_.removeAt(i);
                break;
            }
    }
    RefreshChosenList();
}

void TFetykietyT::TickAll(bool ticked) {
    for (int r = 0; r < SGt->rowCount(); ++r) {
        // The flag is raised just around the tick, so the signal is ignored and the direct call
        // below handles the row once.
        filling_ = true;
        SGt->item(r, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        filling_ = false;
        TickRow(r, ticked);
    }
}

// The ticks are cleared under filling_ because chosen_ is already empty and there is nothing left
// for TickRow to remove.
void TFetykietyT::Clear() {
    chosen_.clear();
    filling_ = true;
    for (int r = 0; r < SGt->rowCount(); ++r) SGt->item(r, 0)->setCheckState(Qt::Unchecked);
    filling_ = false;
    RefreshChosenList();
}

// Both prices are stored with each item, so showing the other one needs no query. The tree owns
// the new rows and deletes them on the next clear.
void TFetykietyT::RefreshChosenList() {
    LVw->clear();
    const bool gross = CBNB->currentIndex() == 1;
    for (const ChosenGoodsItem& it : chosen_)
        new QTreeWidgetItem(LVw, {it.kod, it.nazw, gross ? it.gross : it.net, it.vat});
}

// Prints from chosen_, not from the ticks in the grid, so goods hidden by the current filter are
// printed too.
void TFetykietyT::Print() {
    if (chosen_.isEmpty()) {
        ShowNotice("Brak towarów do drukowania etykiet");
        return;
    }
    if (Eile->value() < 1) Eile->setValue(1);
    LabelRequest r;
    r.startLabel = SDrukOd->value();
    r.copies = Eile->value();
    r.gross = CBNB->currentIndex() == 1;
    r.barcode = CBkk->isChecked();
    r.barcodeKind = CBean->currentText();
    r.barcodeSource = CBkod->currentIndex();
    // The entries are built first and then arranged for the sheet, which is why the second step
    // needs the column and row counts. The result is kept in LastEntries after the call.
    LastEntries = LabelsInReportOrder(GoodsLabelEntries(chosen_, r), ilK->value(), ilW->value());
    QFont font;
    // Without a stored font text the default QFont goes to the preview.
    if (!fontText_.isEmpty()) TextToFont(fontText_, font);
    EnsureFPreview().PrintGoodsLabels(MakeTag(QString::number(CBean->currentIndex()), "btyp"), LastEntries,
                                      ilK->value(), ilW->value(), SMTB->value(), SMLR->value(),
                                      SMT->value(), CBram->isChecked(), CBkk->isChecked(), font);
}

// Serves both link labels: Z and O tick and untick the listed rows, WUST and ZUST load and save
// the settings.
void TFetykietyT::LinksAnchorClick(const QString& anchor) {
    if (anchor == "Z" || anchor == "O") {
        if (SGt->rowCount() == 0) {
            ShowNotice("Brak towarów na liście");
            return;
        }
        TickAll(anchor == "Z");
    } else if (anchor == "WUST") {
        const QString f = Ui().OpenFileName("Wczytaj", ProgramFolder, "Plik z ustawieniami etykiet .ust (*.ust)");
        // An empty name means the file dialog was cancelled, and the controls stay untouched.
        if (!f.isEmpty()) ApplySettings(LoadLabelSettings(f, Settings()));
    } else if (anchor == "ZUST") {
        const QString f = Ui().SaveFileName("Zapisz", ProgramFolder, "Plik z ustawieniami etykiet .ust (*.ust)");
        if (!f.isEmpty() && !SaveLabelSettings(LabelSettingsFileName(f), Settings()))
            ShowNotice("Nie można zapisać pliku " + f);
    }
}

// The settings come first, then the dictionary filters, and only then the goods, since the query
// reads the filter boxes. Without a settings file the values from the constructor stand.
void TFetykietyT::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QFile::exists(DefaultSettingsFile())) ApplySettings(LoadLabelSettings(DefaultSettingsFile(), Settings()));
    if (dane) {
        const QSignalBlocker b(CBgr), b2(CBm);
        dane->FillDictionaryCombo(CBgr, "GT", "", true);
        dane->FillDictionaryCombo(CBm, "MG", "", true);
    }
    CBidx->setCurrentIndex(0);
    LoadGoods();
    LayoutSheetPreview();
}

// Accepting and rejecting a QDialog both end here, so the settings are saved whichever way it is
// closed.
void TFetykietyT::done(int result) {
    SaveLabelSettings(DefaultSettingsFile(), Settings());
    QDialog::done(result);
}

void TFetykietyT::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3) {
        Esz->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace trovela
