/*
 * Runs two windows: a list of saved compensations with the details of the current row, and a
 * dialog that sets what customers owe against what is owed to suppliers. The list reads headers
 * from platn and positions from platny, and reloads through Refresh after an entry is added or
 * deleted. In the dialog, choosing a client leads to LoadDocuments, which fills Grids and redraws
 * both tables, and then to RecalculateTotals. Edits in a table go back into Grids through
 * CellChanged, so Grids and not the table is what gets saved. The flag filling_ separates the
 * program's own writes to the tables from the user's.
 */
#include "receivables/CompensationScreens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Null and empty values leave the cell blank; only other values reach FormatAmount.
QString AmountText(const QVariant& v) {
    return v.isNull() || v.toString().isEmpty() ? QString() : FormatAmount(v);
}
QString DateText(const QVariant& v) { return StoredDateToText(v.toString(), "."); }

}  // namespace

// ---- TFRapM -------------------------------------------------------------------------------

TFRapM::TFRapM(QWidget* parent) : TListWindow(parent) {
    setWindowTitle("Kompensaty");
    Lh->setText(" Kompensaty");
    FilterBar->addWidget(new QLabel("Klient", this));
    CBkl = new QComboBox(this);
    CBkl->setObjectName("CBkl");
    CBkl->addItem("-->Wszyscy");
    CBkl->setMinimumWidth(160);
    FilterBar->addWidget(CBkl);
    Bflt = new QPushButton("Filtruj", this);
    Bflt->setObjectName("Bflt");
    FilterBar->addWidget(Bflt);
    FilterBar->addStretch(1);
    SetColumns({
        {.field = "NrR", .caption = "Kompensata", .width = 130},
        {.field = "Alias", .caption = "Klient", .width = 130},
        {.field = "Data", .caption = "Z dnia", .width = 90, .format = DateText},
        {.field = "Wart", .caption = "Wartość", .width = 100,
         .align = Qt::AlignRight | Qt::AlignVCenter, .format = AmountText},
        {.field = "Tytul", .caption = "Tytul", .width = 300},
    });
    Model->SetMarkedColumn(0);
    auto* lower = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Pozycje kompensat", this));
    DBGp = new TLinkTable(this);
    DBGp->setObjectName("DBGp");
    DBGp->SetColumns({{"Rodz", 40}, {"Faktura", 140}, {"Z dnia", 90}, {"Wartość", 100},
                      {"Zakup", 120}});
    DBGp->setMaximumHeight(160);
    left->addWidget(DBGp);
    lower->addLayout(left, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(" Opis", this));
    M1 = new QPlainTextEdit(this);
    M1->setObjectName("M1");
    M1->setReadOnly(true);
    M1->setMaximumHeight(160);
    right->addWidget(M1);
    lower->addLayout(right, 2);
    Body->addLayout(lower);
    // The argument fills %1, so both print links share one colour. The codes MP, USU, DRUK and
    // DRUKB are the strings OperationClick compares, and a change has to be made in both places.
    const QString orange = "<font color=\"#FF8040\">%1</font>";
    Aoper->setText("<b> Operacje</b><br>" + HtmlLink("MP", "F5 - Dodaj Kompensatę") + "<br>" +
                   HtmlLink("USU", "Usuń") + "<br>" +
                   HtmlLink("DRUK", "Drukuj ( " + orange.arg("A - informacja") + " )") + "<br>" +
                   HtmlLink("DRUKB", "Drukuj ( " + orange.arg("B - potwierdzenie") + " )"));
    Aoper->show();
    connect(Bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    // The activated signal comes only from a choice by the user, so FillClientChoice can set the
    // index without starting a reload here.
    connect(CBkl, &QComboBox::activated, this, [this] { Refresh(); });
    // Qt creates the selection model together with the view's model, so DBG must have its model by
    // now. Setting another model later would leave this connection on the old selection model.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowAllocations(); });
}

// Rebuilds the filter from the aliases that occur on live compensations and puts the earlier
// choice back by its text. If that alias is no longer in the list, the filter falls back to the
// first entry, which means all clients.
void TFRapM::FillClientChoice() {
    const QString kept = CBkl->currentText();
    CBkl->blockSignals(true);
    CBkl->clear();
    CBkl->addItem("-->Wszyscy");
    TDataSet ds;
    // Rows with an empty alias are left out, and so are rows where Anul is NULL, because a
    // comparison with NULL is not true in SQL.
    if (OpenQuery(ds, "SELECT DISTINCT Alias FROM " + Tab("platn") +
                          " WHERE KB = ? AND Anul <> ? AND Alias <> '' ORDER BY Alias",
                  {QString("M"), QString("T")}))
        for (; !ds.Eof(); ds.Next()) CBkl->addItem(ds.Str("Alias"));
    const int i = CBkl->findText(kept);
    // findText returns -1 when the kept text is gone, and index 0 is the entry added before the
    // query, so a failed query also ends with a valid choice.
    CBkl->setCurrentIndex(i < 0 ? 0 : i);
    CBkl->blockSignals(false);
}

// Builds the query from the filter and hands it to the model. Opis is selected although no column
// shows it, because ShowAllocations takes it from the loaded row.
void TFRapM::LoadList() {
    QString sql = "SELECT ID, Ki, NrR, RejD, Alias, Data, Wart, Tytul, Opis, Rej, Nr FROM " +
                  Tab("platn") + " WHERE KB = ? AND Anul <> ?";
    QVariantList p{QString("M"), QString("T")};
    // An entry starting with --> stands for no filter. Other text is bound as a parameter, and its
    // place in p must match the order of the question marks.
    if (!CBkl->currentText().startsWith("-->")) {
        sql += " AND Alias = ?";
        p << CBkl->currentText();
    }
    // ID comes last so that rows with the same date, register and number keep a fixed order.
    sql += " ORDER BY Data DESC, Rej, Nr DESC, ID";
    Model->SetQuery(sql, p);
    Model->CountAfterPaint([this](qint64 n) {
        setWindowTitle("Kompensaty [" + TSqlRowModel::CountText(n) + "]");
    }, CaptionCountCap);
    // Called directly as well as by the row signal, so the lower panes also match the list when
    // the reload does not change the current row.
    ShowAllocations();
}

// Clears both panes before anything else, so with no current row, an empty id or a failed query
// they stay blank and never show the positions of the row left behind.
void TFRapM::ShowAllocations() {
    DBGp->ClearRows();
    M1->clear();
    const int row = CurrentRow();
    if (row < 0 || CurrentId().isEmpty()) return;
    M1->setPlainText(Model->Row(row).Str("Opis"));
    TDataSet ds;
    // A position points to its header through IDp. Cancelled positions are skipped here just as
    // cancelled headers are in LoadList.
    if (!OpenQuery(ds, "SELECT RFp, Fak, Data, Wart, RejD FROM " + Tab("platny") +
                           " WHERE IDp = ? AND Anul <> ? ORDER BY Fak, ID",
                   {CurrentId(), QString("T")}))
        return;
    for (; !ds.Eof(); ds.Next())
        DBGp->AddRow({ds.Str("RFp"), ds.Str("Fak"), DateText(ds.Str("Data")),
                      FormatAmount(ds.Float("Wart")), ds.Str("RejD")});
}

// Opens the editor by its form name and reloads the list only after it was accepted. The fields
// must be set before ShowModal, because the editor's showEvent reads ClientAlias.
void TFRapM::NewCompensation() {
    QDialog* editor = EnsureForm("TFPlatnMAdd");
    if (!editor) {
        ShowNotice(NotAvailableText("VM"));
        return;
    }
    SetField(editor, "OpenMode", "N");
    SetField(editor, "ClientAlias", "");
    if (ShowModal(editor) == QDialog::Accepted) Refresh();
}

void TFRapM::DeleteCompensation() {
    const int row = CurrentRow();
    if (row < 0 || CurrentId().isEmpty()) return;
    // Every answer other than mrYes, such as closing the question, leaves the compensation alone.
    if (AskYesNoDefaultNo("Usunąć Kompensatę " + Model->Row(row).Str("NrR") + " ?") != mrYes)
        return;
    // The namespace is needed: without it the name would find this member function, which takes no
    // argument, and not the free function that deletes by id.
    const CompensationResult r = trovela::DeleteCompensation(CurrentId());
    // A failure with neither an error nor a notice text stays silent. The list is reloaded after a
    // failure too, so it shows the stored state.
    if (!r.ok && !(r.error + r.notice).isEmpty()) ShowNotice(r.error + r.notice);
    Refresh();
}

void TFRapM::PrintCompensationPart(const QString& part) {
    if (CurrentId().isEmpty()) return;
    PrintCompensation(CurrentId(), part, true);
}

// Translates the link codes set in the constructor into actions. A code not listed here does
// nothing.
void TFRapM::OperationClick(const QString& code) {
    if (code == "MP")
        NewCompensation();
    else if (code == "USU")
        DeleteCompensation();
    else if (code == "DRUK")
        PrintCompensationPart("A");
    else if (code == "DRUKB")
        PrintCompensationPart("B");
}

// ---- TFPlatnMAdd --------------------------------------------------------------------------

namespace {

// The order is the column order of both tables and must match the labels and widths in MakeGrid.
// For example cAmount is 5, which is the column headed ROZLICZENIE with width 100.
enum Col { cTick, cNr, cDate, cValue, cDue, cAmount, cKind, cPaid, cId, cCur, cSign, cPurchase, cDwy };

QTableWidget* MakeGrid(QWidget* parent, const QString& name) {
    auto* g = new QTableWidget(0, 13, parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels({"", "Faktura", "Z dnia", "Wartość", "Do Zapłaty",
                                  "ROZLICZENIE", "", "", "", "", "", "", ""});
    // A width of 0 hides the column, which covers 7 to 12, from cPaid to cDwy. FillGrid still
    // gives these columns their items.
    const int widths[13] = {24, 120, 110, 90, 90, 100, 30, 0, 0, 0, 0, 0, 0};
    for (int c = 0; c < 13; ++c) {
        g->setColumnWidth(c, widths[c]);
        if (widths[c] == 0) g->setColumnHidden(c, true);
    }
    g->verticalHeader()->hide();
    g->setMinimumHeight(120);
    return g;
}

}  // namespace

// Builds the form first and connects the signals last, so setting up the widgets triggers no
// loading or numbering. The data comes later, in showEvent.
TFPlatnMAdd::TFPlatnMAdd(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Platnosc");
    auto* top = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    CBr = new QComboBox(this);
    CBr->setObjectName("CBr");
    Enr = new QSpinBox(this);
    Enr->setObjectName("Enr");
    // The spin box clamps to this range, so a number below 1 can be neither typed nor set by
    // ProposeNumber.
    Enr->setRange(1, 99999999);
    DTwy = new QDateEdit(QDate::currentDate(), this);
    DTwy->setObjectName("DTwy");
    DTwy->setCalendarPopup(true);
    STnrr = new QLabel(this);
    STnrr->setObjectName("STnrr");
    head->addWidget(new QLabel("Rejestr", this), 0, 0);
    head->addWidget(CBr, 0, 1);
    head->addWidget(new QLabel("Nr", this), 0, 2);
    head->addWidget(Enr, 0, 3);
    head->addWidget(new QLabel("Data", this), 0, 4);
    head->addWidget(DTwy, 0, 5);
    head->addWidget(STnrr, 0, 6);
    Ealias = new QComboBox(this);
    Ealias->setObjectName("Ealias");
    Ealias->setEditable(true);
    Ealias->setMinimumWidth(150);
    Bszkli = new QPushButton("F3 - Szukaj", this);
    Bszkli->setObjectName("Bszkli");
    En1 = new QPlainTextEdit(this);
    En1->setObjectName("En1");
    En1->setMaximumHeight(44);
    Ekp = new QLineEdit(this);
    Ekp->setObjectName("Ekp");
    Emi = new QLineEdit(this);
    Emi->setObjectName("Emi");
    Eul = new QLineEdit(this);
    Eul->setObjectName("Eul");
    Ee = new QLineEdit(this);
    Ee->setObjectName("Ee");
    // Hidden from the user but still in use: it carries the client's mail from LoadClient or
    // BszkliClick into the entry that BzapClick saves.
    Ee->hide();
    head->addWidget(new QLabel("Klient", this), 1, 0);
    head->addWidget(Ealias, 1, 1);
    head->addWidget(Bszkli, 1, 2);
    head->addWidget(En1, 1, 3, 1, 2);
    head->addWidget(Ekp, 1, 5);
    head->addWidget(Emi, 1, 6);
    head->addWidget(Eul, 1, 7);
    top->addLayout(head);
    auto* filters = new QHBoxLayout;
    CBzap = new QCheckBox("Tylko Niezapłacone", this);
    CBzap->setObjectName("CBzap");
    CBzap->setChecked(true);
    CBkli = new QCheckBox("Tylko Klienta", this);
    CBkli->setObjectName("CBkli");
    CBkli->setChecked(true);
    Bpok = new QPushButton("F10 - Pokaż Faktury", this);
    Bpok->setObjectName("Bpok");
    filters->addWidget(CBzap);
    filters->addWidget(CBkli);
    filters->addWidget(Bpok);
    filters->addWidget(
        new QLabel("Kwotę do rozliczenia można zmienić w kolumnie ROZLICZENIE", this));
    filters->addStretch(1);
    top->addLayout(filters);
    auto* grids = new QHBoxLayout;
    // Builds one half of the screen. The table and labels are passed as references to pointers, so
    // each call fills the members themselves, and those may be used only after the two calls
    // below.
    auto side = [&](const QString& caption, QTableWidget*& grid, const QString& name,
                    QLabel*& count, QLabel*& total) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel("<b>" + caption + "</b>", this));
        grid = MakeGrid(this, name);
        box->addWidget(grid, 1);
        auto* sums = new QHBoxLayout;
        count = new QLabel("0", this);
        total = new QLabel(FormatAmount(0), this);
        total->setAutoFillBackground(true);
        sums->addWidget(count);
        sums->addStretch(1);
        sums->addWidget(total);
        box->addLayout(sums);
        grids->addLayout(box, 1);
    };
    side("Należności od Odbiorców", SG, "SG", Si, Su);
    side("Zobowiązania dla Dostawców", SG2, "SG2", Si2, Su2);
    Si->setObjectName("Si");
    Si2->setObjectName("Si2");
    Su->setObjectName("Su");
    Su2->setObjectName("Su2");
    top->addLayout(grids, 1);
    top->addWidget(new QLabel("Opis", this));
    M1 = new QPlainTextEdit(this);
    M1->setObjectName("M1");
    M1->setMaximumHeight(50);
    top->addWidget(M1);
    auto* buttons = new QHBoxLayout;
    CBdr = new QCheckBox("Drukuj po zapisie", this);
    CBdr->setObjectName("CBdr");
    CBdr->setChecked(true);
    Bzap = new QPushButton("F12 - Zapisz", this);
    Bzap->setObjectName("Bzap");
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    buttons->addWidget(CBdr);
    buttons->addStretch(1);
    buttons->addWidget(Bzap);
    buttons->addWidget(Bkon);
    top->addLayout(buttons);
    resize(1200, 680);

    // The two filter check boxes have no connection of their own, so a change in them takes effect
    // at the next LoadDocuments, which this button starts.
    connect(Bpok, &QPushButton::clicked, this, [this] {
        LoadDocuments();
        RecalculateTotals();
    });
    connect(Bszkli, &QPushButton::clicked, this, [this] { BszkliClick(); });
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
    connect(CBr, &QComboBox::activated, this, [this] { ProposeNumber(); });
    // Only the displayed number text follows a typed number. It uses year_, the year of the last
    // proposal, which the date handler below keeps equal to the year of DTwy.
    connect(Enr, &QSpinBox::valueChanged, this, [this] {
        STnrr->setText(CompensationNumberText(CBr->currentText(), Enr->value(), year_));
    });
    // A new number is proposed only when the year changes, so a typed number survives a change of
    // day. Going from 31 December 2024 to 1 January 2025 proposes again; going on to 2 January
    // does not.
    connect(DTwy, &QDateEdit::userDateChanged, this, [this](const QDate& d) {
        if (QString::number(d.year()) != year_) ProposeNumber();
    });
    // lastAlias_ is set before loading so that leaving the field afterwards finds the same alias
    // and does not load the client a second time.
    connect(Ealias, &QComboBox::activated, this, [this] {
        lastAlias_ = Ealias->currentText();
        LoadClient(lastAlias_, {});
    });
    // Leaving the field with another alias than the one last chosen loads that client.
    connect(Ealias->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString typed = Ealias->currentText().trimmed();
        if (typed == lastAlias_) return;
        lastAlias_ = typed;
        LoadClient(typed, {});
    });
    // itemChanged is also raised by changes made in code, which is why CellChanged checks
    // filling_. The list is looked up in Grids at each call, so a reload of Grids needs no new
    // connection.
    connect(SG, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        CellChanged(SG, Grids.receivables, it->row(), it->column());
    });
    connect(SG2, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        CellChanged(SG2, Grids.payables, it->row(), it->column());
    });
}

// Resets the whole form each time it is shown, so a reused dialog starts empty apart from the
// ClientAlias its caller set. The date has to be set before PrepareRegisters, because the proposed
// number depends on the year. LoadClient comes last and also loads the documents when the alias is
// empty.
void TFPlatnMAdd::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Ealias->blockSignals(true);
    Ealias->clear();
    if (Fkontrol) Ealias->addItems(Fkontrol->SLal);
    Ealias->setEditText(ClientAlias);
    Ealias->blockSignals(false);
    // Matches the text just put in the field, so leaving it unchanged does not load the client
    // again.
    lastAlias_ = ClientAlias;
    En1->clear();
    Ekp->clear();
    Emi->clear();
    Eul->clear();
    Ee->clear();
    M1->clear();
    ClientID.clear();
    OpenMode = "N";
    DTwy->setDate(QDate::currentDate());
    PrepareRegisters();
    LoadClient(ClientAlias, {});
    Ealias->setFocus();
}

// In Qt both accept and reject end here, so the inputs are cleared however the dialog closes.
// PaymentID and OpenMode are left alone and can still be read by the caller after a save.
void TFPlatnMAdd::done(int r) {
    ClientAlias.clear();
    DocID.clear();
    ClientID.clear();
    QDialog::done(r);
}

// Fills the register list and asks for an MP register when there is none. If that fails, or dane
// is null, a plain MP entry is added, so the list is never empty and ProposeNumber has a register
// to work with.
void TFPlatnMAdd::PrepareRegisters() {
    CBr->clear();
    if (dane) {
        dane->FillRegisterCombo(CBr, "MP");
        if (CBr->count() == 0 && dane->EnsureDocumentRegister("MP", "MP"))
            dane->FillRegisterCombo(CBr, "MP");
    }
    if (CBr->count() == 0) CBr->addItem("MP");
    if (CBr->currentIndex() < 0) CBr->setCurrentIndex(0);
    ProposeNumber();
}

// Takes the year from the date field, then the proposal for that register and year. year_ must be
// set first because both the proposal and the label use it. The signals of Enr are blocked and the
// label is set by hand, which also covers a proposal equal to the number already shown, when
// valueChanged would not fire.
void TFPlatnMAdd::ProposeNumber() {
    year_ = QString::number(DTwy->date().year());
    Enr->blockSignals(true);
    Enr->setValue(ProposeCompensationNumber(CBr->currentText(), year_));
    Enr->blockSignals(false);
    STnrr->setText(CompensationNumberText(CBr->currentText(), Enr->value(), year_));
}

// Resolves an alias to a client, fills the address fields and reloads the documents. The given
// clientId is only a fallback for when the alias does not settle the client.
void TFPlatnMAdd::LoadClient(const QString& alias, const QString& clientId) {
    TDataSet ds;
    bool found = false;
    if (!alias.isEmpty() &&
        OpenQuery(ds, "SELECT ID FROM " + Tab("klienci") + " WHERE Alias = ? AND Anul <> ?",
                  {alias, QString("T")})) {
        QStringList ids;
        for (; !ds.Eof(); ds.Next()) ids << ds.Str("ID");
        // The alias counts only if exactly one live client has it. With two matching ids neither
        // is taken, since choosing one would be a guess.
        if (ids.size() == 1) {
            ClientID = ids[0];
            found = true;
        }
    }
    if (!found && !clientId.isEmpty()) {
        ClientID = clientId;
        found = true;
    }
    if (found && OpenQuery(ds, "SELECT * FROM " + Tab("klienci") + " WHERE ID = ?", {ClientID}) &&
        !ds.Eof()) {
        // The two parts of the name are joined with nothing between them, the same way as in
        // BszkliClick.
        En1->setPlainText(ds.Str("Nazw") + ds.Str("Nazw2"));
        Eul->setText(ds.Str("Ulic"));
        Ekp->setText(ds.Str("kodP"));
        Emi->setText(ds.Str("Mias"));
        Ee->setText(ds.Str("mail"));
    }
    // Runs whether or not a client was found, because LoadDocuments selects by the text in Ealias
    // and not by ClientID.
    LoadDocuments();
    RecalculateTotals();
}

// Reads into Grids with the current filters and redraws both tables. After a failed read they are
// redrawn as well, so the screen still agrees with Grids.
void TFPlatnMAdd::LoadDocuments() {
    if (!LoadCompensationDocuments(Ealias->currentText().trimmed(), CBzap->isChecked(),
                                   CBkli->isChecked(), DocID, &Grids))
        ShowNotice(LastExecError);
    FillGrid(SG, Grids.receivables);
    FillGrid(SG2, Grids.payables);
}

// Row r of the table is entry r of docs, and CellChanged relies on that. Sorting the table or
// reordering the list without filling again would write edits to the wrong document.
void TFPlatnMAdd::FillGrid(QTableWidget* grid, const QList<CompensationDoc>& docs) {
    filling_ = true;
    // Going through zero rows drops the old items, so no cell of the previous list remains.
    grid->setRowCount(0);
    grid->setRowCount(int(docs.size()));
    for (int r = 0; r < docs.size(); ++r) {
        const CompensationDoc& d = docs[r];
        auto set = [&](int c, const QString& text, bool editable = false) {
            auto* it = new QTableWidgetItem(text);
            // Only the cAmount cell is passed as editable; the other texts are fixed. The tick
            // cell is made separately because it needs a check box and no text editing.
            if (!editable) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            if (c == cValue || c == cDue || c == cAmount)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, it);
        };
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tick->setCheckState(d.ticked ? Qt::Checked : Qt::Unchecked);
        grid->setItem(r, cTick, tick);
        set(cNr, d.number);
        set(cDate, StoredDateToLongText(d.date));
        set(cValue, FormatAmount(d.value));
        set(cDue, FormatAmount(d.due));
        set(cAmount, d.amount, true);
        set(cKind, d.kind);
        set(cPaid, FormatAmount(d.paid));
        set(cId, d.id);
        set(cCur, d.currency);
        set(cSign, QString::number(d.sign));
        set(cPurchase, d.purchaseNrR);
        set(cDwy, d.date);
    }
    filling_ = false;
}

// Carries a user's edit from the table into the matching document and then renews the totals.
// Ticking fills in the whole amount due, and typing an amount can set or clear the tick.
void TFPlatnMAdd::CellChanged(QTableWidget* grid, QList<CompensationDoc>& docs, int row,
                              int column) {
    if (filling_ || row < 0 || row >= docs.size()) return;
    CompensationDoc& d = docs[row];
    // Writing the cells below raises itemChanged again. Without the flag each correction would
    // call this method anew.
    filling_ = true;
    if (column == cTick) {
        d.ticked = grid->item(row, cTick)->checkState() == Qt::Checked;
        d.amount = d.ticked ? FormatAmount(d.due) : QString();
        grid->item(row, cAmount)->setText(d.amount);
    } else if (column == cAmount) {
        const QString typed = grid->item(row, cAmount)->text().trimmed();
        const double v = VariantRound2(VariantToFloat(typed));
        // The amount is rounded first, so 0.004 becomes 0 and is treated like an empty cell:
        // amount cleared, tick removed.
        if (typed.isEmpty() || v == 0) {
            d.amount.clear();
            d.ticked = false;
        } else {
            d.amount = FormatAmount(v);
            // Compares the formatted texts, so tiny differences between doubles do not matter.
            // With 100 due, typing 100 ticks the row, while typing 40 keeps the amount and leaves
            // the tick as it was.
            if (d.amount == FormatAmount(d.due)) d.ticked = true;
        }
        grid->item(row, cAmount)->setText(d.amount);
        grid->item(row, cTick)->setCheckState(d.ticked ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
    RecalculateTotals();
}

// Shows the counts, sums and currency computed from Grids. It runs after each load and each edit,
// so the notice about mixed currencies appears again as long as they stay mixed.
void TFPlatnMAdd::RecalculateTotals() {
    const CompensationTotals t = RecalculateCompensation(Grids);
    Si->setText(QString::number(t.si));
    Si2->setText(QString::number(t.si2));
    Su->setText(FormatAmount(t.su));
    Su2->setText(FormatAmount(t.su2));
    Currency = t.currency;
    if (t.mixedCurrencies) ShowNotice(MixedCurrenciesNotice);
    // An empty description leaves the field alone; any other replaces its text, including what the
    // user typed there.
    if (!t.description.isEmpty()) M1->setPlainText(t.description);
    // Green means both sides balance and blue means they differ. Rounding before the comparison
    // keeps leftovers of adding doubles from hiding a match: 150.00 against 150.00 is green,
    // against 120.00 blue.
    const QString colour = VariantRound2(t.su) == VariantRound2(t.su2) ? "#DDFFDD" : "#DAEAFD";
    for (QLabel* l : {Su, Su2}) l->setStyleSheet("background-color: " + colour);
}

void TFPlatnMAdd::BszkliClick() {
    QDialog* picker = EnsureForm("TFKliNW");
    if (!picker) {
        ShowNotice(NotAvailableText("TFKliNW"));
        return;
    }
    if (ShowModal(picker) != QDialog::Accepted) return;
    // The picker passes its result through the shared ChosenClient, which is read only after the
    // picker was accepted.
    const TChosenClient& c = ChosenClient;
    // Setting the text in code does not emit activated, so the fields, ClientID and the documents
    // are all set here. Taking the id straight from the picker also settles an alias that several
    // clients share, which LoadClient would not.
    Ealias->setEditText(c.Alias);
    lastAlias_ = c.Alias;
    ClientID = c.ID;
    En1->setPlainText(c.Name + c.Name2);
    Ekp->setText(c.PostalCode);
    Emi->setText(c.City);
    Eul->setText(c.Street);
    Ee->setText(c.Mail);
    LoadDocuments();
    RecalculateTotals();
}

// Collects the form into one entry and saves it. On failure the dialog stays open with its
// contents, so the user can correct them and save again.
void TFPlatnMAdd::BzapClick() {
    CompensationEntry e;
    e.rej = CBr->currentText();
    e.nr = Enr->value();
    e.date = DateToStoredText(DTwy->date());
    e.clientId = ClientID;
    e.alias = Ealias->currentText().trimmed();
    e.name = En1->toPlainText();
    e.postCode = Ekp->text();
    e.city = Emi->text();
    e.street = Eul->text();
    e.email = Ee->text();
    e.description = M1->toPlainText();
    e.grids = Grids;
    const CompensationResult r = SaveCompensation(e);
    if (!r.ok) {
        if (!r.hint.isEmpty()) {
            // The hint is shown at the field the save names. Names other than CBr and Ealias lead
            // to the receivables sum Su.
            QWidget* at = r.field == "CBr" ? static_cast<QWidget*>(CBr)
                          : r.field == "Ealias" ? static_cast<QWidget*>(Ealias)
                                                : static_cast<QWidget*>(Su);
            MH(r.hint, at);
        } else {
            ShowNotice(r.notice.isEmpty() ? r.error : r.notice);
            // Recognises a number already taken by the start of the notice text and proposes a
            // fresh one. Rewording that notice where it is made would stop this without any error.
            if (r.notice.startsWith("Jest już płatność")) ProposeNumber();
        }
        return;
    }
    // Set before accept so the caller finds the new id. Printing works from the stored id and
    // therefore has to follow a successful save.
    PaymentID = r.id;
    OpenMode = "Z";
    if (CBdr->isChecked()) {
        PrintCompensation(r.id, "A", true);
        PrintCompensation(r.id, "B", true);
    }
    accept();
}

// The function keys go through click and not the slots, so a disabled button also ignores its key.
void TFPlatnMAdd::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F10) {
        Bpok->click();
        return;
    }
    if (e->key() == Qt::Key_F3) {
        Bszkli->click();
        return;
    }
    if (e->key() == Qt::Key_F12) {
        Bzap->click();
        return;
    }
    // Handled here because QDialog would otherwise use Enter to press a default button. The client
    // is loaded even when the alias has not changed.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && Ealias->hasFocus()) {
        En1->setFocus();
        LoadClient(Ealias->currentText().trimmed(), {});
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace trovela
