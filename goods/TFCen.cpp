/*
 * Shows the saved price lists in a grid and runs the operations on the chosen one; a second dialog
 * enters or changes a list's header. Links, double click and F5 all meet in APoperacjeAnchorClick,
 * which sets OpenMode (and PriceListID for a change) before showing TFCenAdd, because that dialog
 * reads them in its showEvent. Saving a new header leads straight on to the TFcennik editor, and
 * the grid is re-read once control returns. Grid row r is lists_[r] throughout, so the two must be
 * filled together and in the same order.
 */
#include "goods/TFCen.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "clients/ClientRecord.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "goods/TFcennik.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

// Clients whose Anul is null count as live through the COALESCE, while a null Alias fails the `<>
// ''` test and is left out. A failed query answers an empty list.
QStringList ClientAliases() {
    QStringList out;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Alias FROM " + Tab("klienci") +
                           " WHERE COALESCE(Anul, '') <> 'T' AND Alias <> '' ORDER BY Alias"))
        return out;
    for (; !ds.Eof(); ds.Next()) out << ds.Str("Alias");
    return out;
}

namespace {
// clear() would lose the text in the box, so it is saved first. Both combos are editable, so the
// text comes back even when it is not among the aliases. The empty first entry stands for no
// client.
void FillAliases(QComboBox* c) {
    const QString kept = c->currentText();
    c->clear();
    c->addItem(QString());
    c->addItems(ClientAliases());
    c->setCurrentText(kept);
}

// Shows the editor for the list.
void ShowEditor(const PriceListHeader& h) {
    auto* e = EnsureForm<TFcennik>();
    if (!e) {
        ShowNotice(NotAvailableText("CEN"));
        return;
    }
    // The header is handed over before the modal show, which returns only when the editor is
    // closed.
    e->Open(h);
    ShowModal(e);
}
}  // namespace

TFCen::TFCen(QWidget* parent) : QDialog(parent) {
    setObjectName("TFCen");
    setWindowTitle("Utworzone cenniki [0]");
    auto* h = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* ops = new QGroupBox(" Operacje", this);
    auto* ol = new QVBoxLayout(ops);
    // The href values are the anchors that APoperacjeAnchorClick compares, so a change here needs
    // the same change there. An anchor it does not test for ends in the "not available" notice.
    APoperacje = new QLabel(
        "<a href=\"NOWA\">F5 - Nowy cennik</a><br><a href=\"EDNA\">Zmień</a><br>"
        "<a href=\"USUN\">Usuń</a><br><a href=\"EDYT\">Pokaż cennik</a><br>"
        "<a href=\"DRUK\">Drukuj (e-Mail, PDF)</a><br><a href=\"xEX\">Exportuj do  EXCELa</a><br>"
        "<a href=\"xEH\">Exportuj do HTMLa</a><br><a href=\"xEM\">Wyslij  eMailem</a>",
        ops);
    APoperacje->setObjectName("APoperacje");
    ol->addWidget(APoperacje);
    left->addWidget(ops);
    auto* flt = new QGroupBox(" Filtrowanie", this);
    auto* fl = new QVBoxLayout(flt);
    fl->addWidget(new QLabel("Cennik indywidualny dla:", flt));
    Ewalias = new QComboBox(flt);
    Ewalias->setObjectName("Ewalias");
    Ewalias->setEditable(true);
    fl->addWidget(Ewalias);
    Bflt = new QPushButton("Filtruj", flt);
    Bflt->setObjectName("Bflt");
    Bflt->setAutoDefault(false);
    fl->addWidget(Bflt);
    left->addWidget(flt);
    auto* desc = new QGroupBox(" Opis", this);
    auto* dl = new QVBoxLayout(desc);
    Mo = new QPlainTextEdit(desc);
    Mo->setObjectName("Mo");
    Mo->setReadOnly(true);
    dl->addWidget(Mo);
    left->addWidget(desc, 1);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    Bkon->setAutoDefault(false);
    left->addWidget(Bkon);
    auto* lw = new QWidget(this);
    lw->setLayout(left);
    lw->setFixedWidth(240);
    h->addWidget(lw);
    DBG = new QTableWidget(0, 5, this);
    DBG->setObjectName("DBG");
    DBG->setHorizontalHeaderLabels({"Nazwa cennika", "Indywidualny dla klienta", "z dnia", "", "Uporządkowanie"});
    DBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG->verticalHeader()->setVisible(false);
    DBG->horizontalHeader()->setStretchLastSection(true);
    h->addWidget(DBG, 1);
    resize(1100, 650);
    connect(APoperacje, &QLabel::linkActivated, this, &TFCen::APoperacjeAnchorClick);
    // Choosing or typing an alias does not filter by itself; the text counts at the next
    // LoadPriceLists, from this button or after an operation.
    connect(Bflt, &QPushButton::clicked, this, &TFCen::LoadPriceLists);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBG, &QTableWidget::cellDoubleClicked, this, [this] { APoperacjeAnchorClick("EDYT"); });
    connect(DBG, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 when no cell is current, and the description is then emptied.
        Mo->setPlainText(row >= 0 && row < lists_.size() ? lists_[row].description : QString());
    });
}

// Relies on the grid having the order of lists_; sorting the grid by its headers would make it
// answer another list's ID.
QString TFCen::CurrentId() const {
    const int row = DBG->currentRow();
    return row >= 0 && row < lists_.size() ? lists_[row].id : QString();
}

void TFCen::LoadPriceLists() {
    BusyCursor busy;
    // Must come before lists_.clear(), since CurrentId looks the ID up in lists_.
    const QString keep = CurrentId();
    lists_.clear();
    QString sql = "SELECT ID FROM " + Tab("cenniki") + " WHERE doid = 'x' AND COALESCE(anul, '') <> 'T'";
    QVariantList p;
    // The alias is matched whole and as typed; an empty box takes the lists of all clients and
    // those without one.
    if (!Ewalias->currentText().isEmpty()) {
        sql += " AND alias = ?";
        p << Ewalias->currentText();
    }
    // The ID settles the order of lists with equal names, so rows do not change places between
    // reads.
    sql += " ORDER BY nazw, ID";
    TDataSet ds;
    if (OpenQuery(ds, sql, p))
        for (; !ds.Eof(); ds.Next())
            if (auto h = LoadPriceListHeader(ds.Str("ID"))) lists_ << *h;
    // Filling the grid and setting the current cell would otherwise fire currentCellChanged along
    // the way. As the block lasts to the end of the method, the description is set by hand below.
    const QSignalBlocker b(DBG);
    DBG->setRowCount(lists_.size());
    int current = -1;
    for (int r = 0; r < lists_.size(); ++r) {
        const PriceListHeader& h = lists_[r];
        const QString day = QueryValue("SELECT nvat FROM " + Tab("cenniki") + " WHERE ID = ?", {h.id}).toString();
        // "20240305" is shown as 05.03.2024; a text that is no valid date gives an empty cell. B
        // marks gross prices and N net ones.
        const QStringList t = {h.name, h.alias, QDate::fromString(day, "yyyyMMdd").toString("dd.MM.yyyy"),
                               h.gross ? "B" : "N", h.byName ? "wg Nazwy towaru" : "wg Kodu towaru"};
        for (int c = 0; c < 5; ++c) DBG->setItem(r, c, new QTableWidgetItem(t[c]));
        if (h.id == keep) current = r;
    }
    // When the list chosen before is gone, for example just deleted, the first one is taken. With
    // no lists current stays -1, which leaves the grid without a current cell.
    if (current < 0 && !lists_.isEmpty()) current = 0;
    DBG->setCurrentCell(current, 0);
    Mo->setPlainText(current >= 0 ? lists_[current].description : QString());
    setWindowTitle("Utworzone cenniki [" + QString::number(lists_.size()) + "]");
}

void TFCen::APoperacjeAnchorClick(const QString& anchor) {
    auto* dlg = EnsureForm<TFCenAdd>();
    const QString id = CurrentId();
    if (anchor == "NOWA") {
        // No PriceListID is needed here: in mode "N" the dialog makes a new ID when it is shown.
        dlg->OpenMode = "N";
        if (ShowModal(dlg) == mrOk) LoadPriceLists();
    } else if (anchor == "EDNA" || anchor == "USUN" || anchor == "EDYT" || anchor == "DRUK") {
        if (id.isEmpty()) {
            ShowNotice("Wskaż cennik na liście");
            return;
        }
        // The header is read again rather than taken from lists_, so the operation works on the
        // stored state; when it can no longer be read, nothing happens.
        const std::optional<PriceListHeader> h = LoadPriceListHeader(id);
        if (!h) return;
        if (anchor == "EDNA") {
            dlg->OpenMode = "E";
            dlg->PriceListID = id;
            if (ShowModal(dlg) == mrOk) LoadPriceLists();
        } else if (anchor == "USUN") {
            // Any answer but Yes, closing the question included, keeps the list.
            if (AskYesNoDefaultNo("Usunąć cennik " + h->name + " ?") != mrYes) return;
            const QString error = DeletePriceList(id);
            if (!error.isEmpty()) ShowNotice(error);
            // Re-read after a failure too, so the grid shows what is really stored.
            LoadPriceLists();
        } else if (anchor == "EDYT") {
            ShowEditor(*h);
            LoadPriceLists();
        } else {
            PrintPriceList(id, h->options);
        }
    } else {
        ShowNotice(NotAvailableText(anchor));
    }
}

void TFCen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Has to precede LoadPriceLists, which reads the text of Ewalias. The text survives the
    // refill, so a filter stays in force when the window is shown again.
    FillAliases(Ewalias);
    LoadPriceLists();
}

void TFCen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        APoperacjeAnchorClick("NOWA");
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- TFCenAdd -------------------------------------------------------------------------------

TFCenAdd::TFCenAdd(QWidget* parent) : QDialog(parent) {
    setObjectName("TFCenAdd");
    setWindowTitle("Nowy cennik");
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    auto* client = new QHBoxLayout;
    Ealias = new QComboBox(this);
    Ealias->setObjectName("Ealias");
    Ealias->setEditable(true);
    client->addWidget(Ealias, 1);
    Bnew = new QPushButton("Dodaj klienta", this);
    Bnew->setObjectName("Bnew");
    Bnew->setAutoDefault(false);
    client->addWidget(Bnew);
    f->addRow("Dla klienta", client);
    CBNB = new QComboBox(this);
    CBNB->setObjectName("CBNB");
    // The positions carry meaning: index 1 is stored as gross here and as ordering by name in
    // CBidx, so the entries must keep their order.
    CBNB->addItems({"Netto", "Brutto"});
    f->addRow("W cenie", CBNB);
    En = new QLineEdit(this);
    En->setObjectName("En");
    En->setMaxLength(50);
    f->addRow("Pod nazwa", En);
    Mopis = new QPlainTextEdit(this);
    Mopis->setObjectName("Mopis");
    f->addRow("Opis", Mopis);
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    CBidx->addItems({"Kodu towaru", "Nazwy towaru"});
    f->addRow("Uporządkowany wg ", CBidx);
    v->addLayout(f);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    Bzap = new QPushButton("Zapisz", this);
    Bzap->setObjectName("Bzap");
    Bzap->setAutoDefault(false);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    Bkon->setAutoDefault(false);
    b->addWidget(Bzap);
    b->addWidget(Bkon);
    v->addLayout(b);
    connect(Bzap, &QPushButton::clicked, this, &TFCenAdd::BzapClick);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    connect(Bnew, &QPushButton::clicked, this, [this] {
        QDialog* picker = EnsureFKliNW();
        if (!picker) return ShowNotice(NotAvailableText("TFKliNW"));
        // Cancelling or choosing a client without an alias leaves the field as it was.
        if (ShowModal(picker) != QDialog::Accepted || ChosenClientAlias.isEmpty()) return;
        Ealias->setCurrentText(ChosenClientAlias);
    });
}

// Every show starts from blank fields, so nothing of the previous list remains when the same
// dialog is used again. In mode "E" the stored header then overwrites them; if it cannot be read,
// they stay blank.
void TFCenAdd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FillAliases(Ealias);
    // FillAliases puts the former text back, so the field has to be emptied after it.
    Ealias->setCurrentText(QString());
    En->clear();
    Mopis->clear();
    CBNB->setCurrentIndex(0);
    CBidx->setCurrentIndex(dane ? std::clamp(VariantToInt(dane->Text("KAIDX")), 0, 1) : 0);
    if (OpenMode.isEmpty()) OpenMode = "N";
    if (OpenMode == "N") {
        // The ID exists before anything is saved, so the saved header and the editor opened after
        // it work with the same one. A fresh ID is made on each show, replacing what PriceListID
        // held.
        PriceListID = NewRecordId("C");
        return;
    }
    if (const auto h = LoadPriceListHeader(PriceListID)) {
        Ealias->setCurrentText(h->alias);
        En->setText(h->name);
        Mopis->setPlainText(h->description);
        CBNB->setCurrentIndex(h->gross ? 1 : 0);
        CBidx->setCurrentIndex(h->byName ? 1 : 0);
    }
}

void TFCenAdd::BzapClick() {
    PriceListHeader h;
    h.id = PriceListID;
    h.alias = Ealias->currentText().trimmed();
    h.name = En->text();
    h.description = Mopis->toPlainText();
    h.gross = CBNB->currentIndex() == 1;
    h.byName = CBidx->currentIndex() == 1;
    h.options = DefaultPriceListOptions;
    // Anything but "E" counts as new, the same split that showEvent ends up with for an empty
    // mode.
    const bool isNew = OpenMode != "E";
    const QString error = SavePriceListHeader(h, isNew);
    if (!error.isEmpty()) {
        // An error leaves the dialog open with the entries intact; a missing name is reported
        // together with its field En.
        if (error == PriceListNameMissingText) MH(error, En);
        else ShowNotice(error);
        return;
    }
    // The editor runs while this dialog is still open. Only after it closes does done(mrOk) let
    // the caller go on, so the re-read of the grid follows the editing.
    if (isNew) ShowEditor(h);
    done(mrOk);
}

}  // namespace trovela
