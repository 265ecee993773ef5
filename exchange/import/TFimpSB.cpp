/*
 * Runs three import routes from one dialog, with a radio button deciding which route's button is
 * enabled. Goods and clients are handed to the TFImport form, while invoices are handled in
 * BiFaClick, which opens the workbook, collects the rows and then passes them on for writing. That
 * run shares running_ and stop_ with the rest of the dialog: its progress callback pumps the event
 * queue, so a click on Bprz or Bkon, or a close request, can set stop_ in the middle of the work.
 * RtClick works out the button states from the radios and running_, so it has to be called after
 * running_ changes.
 */
#include "exchange/import/TFimpSB.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Kontrol.h"
#include "core/Ui.h"
#include "exchange/import/ExcelApplication.h"
#include "exchange/import/SmallBusinessImport.h"
#include "exchange/import/TFImport.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {

// The column cell's editor: an empty entry and the letters A to Z.
class LetterDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Gives 27 entries, the empty one at index 0 and then the letters, so "C" sits at index 3. The
    // other two overrides cast the editor to QComboBox without a check, so this method must keep
    // returning that type.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->addItem("");
        for (char c = 'A'; c <= 'Z'; ++c) box->addItem(QString(QChar(c)));
        return box;
    }
    // findText returns -1 for a text that is not in the list, and max turns that into index 0, the
    // empty entry.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        box->setCurrentIndex(std::max(0, box->findText(index.data().toString())));
    }
    // Stores the visible text rather than the index, so the cell holds "C" and not 3, and the
    // empty entry clears the cell.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }
};

}  // namespace

TFimpSB::TFimpSB(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Import danych");
    auto* body = new QVBoxLayout(this);
    auto* head = new QLabel(QString::fromUtf8(
        "Import z programu Small Business (Symplex)  format ( *.XLS )"), this);
    QFont f = head->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    head->setFont(f);
    body->addWidget(head);
    auto* grid = new QGridLayout;
    Rt = new QRadioButton("Baza towarów", this);
    Rt->setObjectName("Rt");
    Rk = new QRadioButton("Baza klientów", this);
    Rk->setObjectName("Rk");
    Rf = new QRadioButton("Baza faktur", this);
    Rf->setObjectName("Rf");
    Rf->setChecked(true);
    BiTo = new QPushButton("Importuj", this);
    BiTo->setObjectName("BiTo");
    Bikl = new QPushButton("Importuj", this);
    Bikl->setObjectName("Bikl");
    grid->addWidget(Rt, 0, 0);
    grid->addWidget(BiTo, 0, 1);
    grid->addWidget(Rk, 1, 0);
    grid->addWidget(Bikl, 1, 1);
    grid->addWidget(Rf, 2, 0);
    body->addLayout(grid);
    auto* file = new QHBoxLayout;
    Efa = new QLineEdit(this);
    Efa->setObjectName("Efa");
    BwFa = new QPushButton("...", this);
    BwFa->setObjectName("BwFa");
    file->addWidget(Efa, 1);
    file->addWidget(BwFa);
    body->addLayout(file);
    SG = new QTableWidget(0, 2, this);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"Pole", "Kolumna"});
    SG->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    SG->verticalHeader()->hide();
    // The view does not take ownership of a delegate; making SG its parent ties its lifetime to
    // the table.
    SG->setItemDelegateForColumn(1, new LetterDelegate(SG));
    const char* fields[] = {"Nr faktury",      "NIP",           "Nazwa klienta",
                            "Adres klienta",   "Data sprzedaży", "Data wystawienia",
                            "Dni (termin płatności)", "Akwizytor", "Wartość Brutto",
                            "Wartość Netto",   "Wartość VAT"};
    // The number 11 here and in the loop below must equal the number of captions in fields; a
    // longer loop would read past the end of the array.
    SG->setRowCount(11);
    for (int i = 0; i < 11; ++i) {
        auto* caption = new QTableWidgetItem(QString::fromUtf8(fields[i]));
        // Without the editable flag the caption column opens no editor, so typing is confined to
        // column 1.
        caption->setFlags(caption->flags() & ~Qt::ItemIsEditable);
        SG->setItem(i, 0, caption);
        SG->setItem(i, 1, new QTableWidgetItem(i == 0 ? "1" : i == 1 ? "2" : ""));
    }
    body->addWidget(SG, 1);
    auto* rows = new QHBoxLayout;
    rows->addWidget(new QLabel("Od wiersza", this));
    W1 = new QSpinBox(this);
    W1->setObjectName("W1");
    W1->setRange(0, 99999999);
    W1->setValue(2);
    rows->addWidget(W1);
    rows->addWidget(new QLabel("Do wiersza", this));
    W2 = new QSpinBox(this);
    W2->setObjectName("W2");
    W2->setRange(0, 9999999);
    // With the starting values 2 and 0 the check W2 < W1 in BiFaClick fails, so the user has to
    // choose a last row before an import can begin.
    W2->setValue(0);
    rows->addWidget(W2);
    BiFa = new QPushButton("Importuj", this);
    BiFa->setObjectName("BiFa");
    rows->addWidget(BiFa);
    body->addLayout(rows);
    PanPod = new QLabel(QString::fromUtf8(
        "<b>Podpowiedź</b><br>Aby zaimportować dane z programu <font color=\"#FF8040\">Small "
        "Business</font> należy wyeksportować dane do formatu <b>DBF</b> lub <b>CSV</b> a "
        "następnie przekonwertować do formatu <b>EXCEL</b>.<br>Przy odpowiednich nazwach pól "
        "należy wpisać litery kolumn (A,  B,  C,...)<br>Jeżeli pole nie ma odpowiednika w "
        "importowanym pliku należy    pozostawić puste pole w odpowiednim  wierszu."), this);
    PanPod->setObjectName("PanPod");
    PanPod->setWordWrap(true);
    body->addWidget(PanPod);
    auto* bottom = new QHBoxLayout;
    PBar = new QProgressBar(this);
    PBar->setObjectName("PBar");
    PBar->setRange(0, 100);
    PBar->setValue(0);
    Bprz = new QPushButton("Przerwij", this);
    Bprz->setObjectName("Bprz");
    // Enabled by BiFaClick for the length of a run and switched off again when the run ends.
    Bprz->setEnabled(false);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    bottom->addWidget(PBar, 1);
    bottom->addWidget(Bprz);
    bottom->addWidget(Bkon);
    body->addLayout(bottom);
    for (QRadioButton* r : {Rt, Rk, Rf}) connect(r, &QRadioButton::toggled, this, &TFimpSB::RtClick);
    connect(BiTo, &QPushButton::clicked, this, &TFimpSB::BiToClick);
    connect(Bikl, &QPushButton::clicked, this, &TFimpSB::BiklClick);
    connect(BwFa, &QPushButton::clicked, this, &TFimpSB::BwFaClick);
    connect(BiFa, &QPushButton::clicked, this, &TFimpSB::BiFaClick);
    connect(Bprz, &QPushButton::clicked, this, &TFimpSB::BprzClick);
    connect(Bkon, &QPushButton::clicked, this, &TFimpSB::BkonClick);
    // Rf was checked before the toggled signals were connected, so no signal has set the buttons
    // yet and this call does it.
    RtClick();
    resize(560, 640);
}

void TFimpSB::showEvent(QShowEvent* event) {
    RtClick();
    QDialog::showEvent(event);
}

// Reached during a run because the progress callback processes events. The close is refused then,
// since BiFaClick is still on the stack and using this object; the user closes again once the run
// has ended.
void TFimpSB::closeEvent(QCloseEvent* event) {
    if (running_) {
        // Closing while the import runs stops it first; nothing of it is written.
        stop_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Switching radios emits toggled twice, once for the button going off and once for the one going
// on. That does no harm, as the states are computed afresh from the radios and running_ on both
// calls.
void TFimpSB::RtClick() {
    BiTo->setEnabled(Rt->isChecked() && !running_);
    Bikl->setEnabled(Rk->isChecked() && !running_);
    BiFa->setEnabled(Rf->isChecked() && !running_);
}

void TFimpSB::BiToClick() {
    auto* w = qobject_cast<TFImport*>(EnsureForm("TFImport"));
    if (!w) return ShowNotice(NotAvailableText("TFImport"));
    w->show();
    w->ImportGoodsFromExcel();
    w->close();
}

// The flag is set before the form is shown and stays set until the import call returns. It is
// cleared afterwards so that a later client import through the same form object does not still
// find "T".
void TFimpSB::BiklClick() {
    auto* w = qobject_cast<TFImport*>(EnsureForm("TFImport"));
    if (!w) return ShowNotice(NotAvailableText("TFImport"));
    w->SmallBusinessFlag = "T";
    w->show();
    w->ImportClientsFromExcel();
    w->SmallBusinessFlag.clear();
    w->close();
}

void TFimpSB::BwFaClick() {
    if (!Fkontrol) return;
    Fkontrol->OpenD.Filter = "Plik Faktur |*.XLS;*.xls;*.xlsx";
    Fkontrol->OpenD.DefaultExt = "*.XLS";
    if (Fkontrol->OpenD.Execute()) Efa->setText(Fkontrol->OpenD.FileName);
}

// During a run this button acts as a stop request and leaves the dialog open; a second click,
// after the run has ended, closes it.
void TFimpSB::BkonClick() {
    if (running_) {
        stop_ = true;
        return;
    }
    close();
}

// Works in two phases, reading the sheet into rows and then writing them, with the same progress
// callback in both. The first check keeps a click delivered by processEvents from starting a
// second run inside the first.
void TFimpSB::BiFaClick() {
    if (running_) return;
    if (Efa->text().trimmed().isEmpty()) return MH("Wskaż bazę", Efa);
    if (W2->value() < W1->value()) return MH("Wybierz wiersz", W2);
    BusyCursorOn();
    ExcelApplication excel;
    if (!excel.Open(Efa->text().trimmed())) {
        BusyCursorOff();
        return ShowNotice("Nie można importować z pliku Excela: " + excel.Error());
    }
    // Set after the workbook has opened, so the failure return above has no run state to undo.
    // stop_ is reset because a previous run may have left it true, which would end this one at its
    // first progress call.
    running_ = true;
    stop_ = false;
    RtClick();
    Bprz->setEnabled(true);
    PBar->setValue(0);
    // Events are processed before stop_ is read, so a click on Bprz waiting in the queue already
    // counts in this very call. A false result is the request to stop.
    const auto progress = [this](int p) {
        PBar->setValue(p);
        QApplication::processEvents();
        return !stop_;
    };
    bool cancelled = false;
    // The separate cancelled flag is needed because an empty or short row list would not tell a
    // stopped read from a sheet with few invoices.
    const QList<SmallBusinessInvoiceRow> rows =
        SmallBusinessInvoiceRows(excel, W1->value(), W2->value(), progress, &cancelled);
    // After a cancelled read nothing is passed on for writing. That branch fills in just the error
    // text and relies on a fresh outcome counting as not ok, so that the shared failure path below
    // reports it.
    CardImportOutcome r;
    if (cancelled) r.error = "Przerwano import; nie zapisano żadnej pozycji";
    else r = ImportSmallBusinessInvoices(rows, progress);
    // Cleared before RtClick, which would otherwise keep the import buttons disabled, and before
    // the notices, so that the dialog can be closed again.
    running_ = false;
    Bprz->setEnabled(false);
    RtClick();
    BusyCursorOff();
    if (!r.ok) {
        PBar->setValue(0);
        return ShowNotice(r.Message());
    }
    PBar->setValue(100);
    ShowNotice("Zakończono\nWczytano " + QString::number(r.Written()) + " faktur");
}

}  // namespace trovela
