/*
 * Settles sales invoices with agents and keeps the list of stored settlements. TFfaktRoz lists the
 * `dok` rows of kind ROZLFS with the `ewid` lines of the current one, and opens TFfaktRozAdd for a
 * new settlement. That worksheet reads invoices whose KwZat is 0 or NULL; a tick runs through
 * TickRow, Recompute and BliczClick into Amount, which ZapiszClick splits over the ticked invoices
 * and passes to SaveAgentSettlement. Its table cells are the working data: sums and shares are
 * read back from their text. Deleting a settlement sets KwZat to 0 again, which frees its
 * invoices.
 */
#include "sales/lists/TFfaktRoz.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "core/Ids.h"
#include "printing/preview/DocumentPrints.h"
#include "sales/lists/AgentSettlement.h"
#include "sales/lists/SalesRegisterQuery.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The set state of the flag columns: a row whose Anul holds it is cancelled and is left out by the
// queries here that test Anul.
const QString kT = "T";
// The Typ of settlement rows in `dok`; with "$" appended it is the Ro of the `ewid` rows that the
// worksheet clears when it closes.
const QString kKind = "ROZLFS";

// Turns "20240315" into "15.03.2024". Text under eight characters comes back unchanged, so an
// empty date stays an empty cell.
QString Dotted(const QVariant& v) {
    const QString s = v.toString();
    return s.size() >= 8 ? s.mid(6, 2) + "." + s.mid(4, 2) + "." + s.left(4) : s;
}

}  // namespace

// Cancels a settlement in one transaction. The steps are chained with &&, so the first one that
// fails skips the rest, and the commit, being the last link, is not reached.
TAgentSettlementResult DeleteAgentSettlement(const QString& id) {
    Transaction tx;
    if (!tx.Started()) return {false, LastExecError};
    const QVariant nrR = QueryValue("SELECT NrR FROM " + Tab("dok") + " WHERE ID = ?", {id});
    // An invalid value without an error text means that no row has this ID, so the result gets its
    // own message instead of an empty one.
    if (!nrR.isValid()) return {false, LastExecError.isEmpty() ? QString("Nie znaleziono dokumentu") : LastExecError};
    const QString ewid = Tab("ewid");
    // The order matters: the invoices are found through the settlement's lines that are not yet
    // cancelled, so KwZat must be reset before those lines get their Anul flag. The lines and the
    // header with Wers = 0 are then deleted outright, while the others stay as cancelled rows.
    // Without `dane` the journal entry is left out and the deletion still runs.
    const bool ok =
        (!dane || dane->WriteJournal(id, "ROFS", "U", nrR.toString())) &&
        ExecSql("UPDATE " + Tab("dok") + " SET Anul = ?, Akt = ? WHERE ID = ?", {kT, kT, id}) == 1 &&
        ExecSql("UPDATE " + Tab("faktury") + " SET KwZat = 0, Akt = ? WHERE ID IN (SELECT Str4 FROM " +
                    ewid + " WHERE IDzzs = ? AND Anul <> ?)",
                {kT, id, kT}) == 1 &&
        ExecSql("UPDATE " + ewid + " SET Anul = ?, Akt = ? WHERE IDzzs = ? AND Anul <> ?",
                {kT, kT, id, kT}) == 1 &&
        ExecSql("DELETE FROM " + ewid + " WHERE IDzzs = ? AND Wers = 0", {id}) == 1 &&
        ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ? AND Wers = 0", {id}) == 1 && tx.Commit();
    if (!ok) return {false, LastExecError};
    return {true, {}};
}

// Adds up goods points times quantity over the invoice's live lines; -1 means the query failed,
// which is different from an invoice worth 0 points. The condition on the goods card's Anul
// belongs in the join: in WHERE it would drop the lines that have no live card.
qint64 InvoicePoints(const QString& invoiceId) {
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT t.pkt AS pkt, s.il AS il FROM " + Tab("spec") + " s LEFT OUTER JOIN " +
                       Tab("towary") + " t ON t.Mag = s.Mag AND t.Kod = s.Kod AND t.Anul <> ? "
                       "WHERE s.IDf = ? AND s.Anul <> ?",
                   {kT, invoiceId, kT}))
        return -1;
    double points = 0;
    // Points per unit are cut to a whole number before multiplying, and the total is rounded only
    // at the end: pkt 2.9 with il 1.5 counts as 2 * 1.5 = 3 points.
    for (; !ds.Eof(); ds.Next()) points += double(qint64(ds.Float("pkt"))) * RoundTo(3, ds.Float("il"));
    return qint64(std::llround(points));
}

// Method 0 takes a percentage of the base, 1 a sum per invoice, and any other value a sum per
// point. The rate is rounded to two places first. A base of 1234.50 at 10.00 gives 123.45, three
// invoices at 1.50 give 4.50, and 40 points at 0.25 give 10.00.
double AgentSettlementAmount(int method, double base, int invoices, qint64 points, double rate) {
    rate = RoundTo(2, rate);
    switch (method) {
        case 0: return RoundTo(2, RoundTo(2, base) * rate / 100);
        case 1: return RoundTo(2, invoices * rate);
        default: return RoundTo(2, double(points) * rate);
    }
}

// ---- the stored settlements -------------------------------------------------------------------

TFfaktRoz::TFfaktRoz(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFfaktRoz");
    setWindowTitle("Rozliczenie");
    setWindowState(Qt::WindowMaximized);
    Lh->setText(" Rozliczenie Faktur Sprzedaży");
    ExportFileName = "rozliczeniesprzedazy.xls";
    auto combo = [this](const char* name, const QString& label) {
        FilterBar->addWidget(new QLabel(label, this));
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        FilterBar->addWidget(c);
        return c;
    };
    CBuz = combo("CBuz", "Akwizytor");
    CBak = combo("CBak", "Operator");
    FilterBar->addWidget(new QLabel("Nr Faktury", this));
    Efa = new QLineEdit(this);
    Efa->setObjectName("Efa");
    Efa->setMaximumWidth(110);
    FilterBar->addWidget(Efa);
    CBok = combo("CBok", "Okres");
    CBok->addItems(SalesPeriodItems());
    DTod = new QDateEdit(this);
    DTod->setObjectName("DTod");
    DTdo = new QDateEdit(this);
    DTdo->setObjectName("DTdo");
    for (QDateEdit* d : {DTod, DTdo}) {
        d->setDisplayFormat("dd.MM.yyyy");
        FilterBar->addWidget(d);
    }
    Bflt = new QPushButton("Filtruj", this);
    Bflt->setObjectName("Bflt");
    Bflt->setAutoDefault(false);
    FilterBar->addWidget(Bflt);
    // The stored choice may be any text: toInt turns a non-number into 0, and the clamp keeps a
    // number such as 9 at 6.
    const int period = std::clamp(Settings().Text("CBOK", "3").toInt(), 0, 6);
    CBok->setCurrentIndex(period);
    QDate from, to;
    SalesPeriodRange(period, QDate::currentDate(), from, to);
    DTod->setDate(from);
    DTdo->setDate(to);
    // A chosen period overwrites both dates and reloads at once. Dates edited by hand have no
    // signal connected and count from the next reload, for example by the filter button.
    connect(CBok, &QComboBox::activated, this, [this](int i) {
        QDate f, t;
        SalesPeriodRange(i, QDate::currentDate(), f, t);
        DTod->setDate(f);
        DTdo->setDate(t);
        Refresh();
    });
    connect(Bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    for (QComboBox* c : {CBuz, CBak})
        connect(c, &QComboBox::activated, this, [this] { Refresh(); });

    Aoper->setText("<b> Operacje</b><br>" + HtmlLink("NOW", "F5 - Nowe rozliczenie") + "<br>" +
                   HtmlLink("USU", "Usuń") + "<br>" +
                   HtmlLink("DRPP", "Drukuj Polecenie Przelewu") + "<br>" +
                   HtmlLink("EXP", "Exportuj do Excela") + "<br>" +
                   HtmlLink("DRROZL", "Drukuj Rozliczenie") + "<br>" +
                   HtmlLink("WYP", "Wypłata Rozliczenia"));
    Aoper->show();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    auto amount = [](const QVariant& v) { return FormatAmount(v); };
    SetColumns({{.field = "NrR", .caption = "Rozliczenie", .width = 110},
                {.field = "Dwy", .caption = "Data rozl.", .width = 70, .format = Dotted},
                {.field = "Alias", .caption = "Operator", .width = 90},
                {.field = "UZ", .caption = "Akwizytor", .width = 90},
                {.field = "AlOdb", .caption = "Rejestr", .width = 60},
                {.field = "Koszt", .caption = "Wartość Faktur", .width = 90, .align = right, .format = amount},
                {.field = "Wart", .caption = "Wartość Rozliczenia", .width = 100, .align = right, .format = amount},
                {.field = "Zap", .caption = "Do zapłaty", .width = 80, .align = right,
                 .text = [](const TSqlRow& r) {
                     // Shows what is still to be paid out, not Zap itself: Wart 500.00 with Zap
                     // 200.00 reads 300.00.
                     return FormatAmount(RoundTo(2, r.Float("Wart") - r.Float("Zap")));
                 }},
                {.field = "Dpl", .caption = "Data wypłaty", .width = 70, .format = Dotted}});
    SGl = new QTableWidget(0, 4, this);
    SGl->setObjectName("SGl");
    SGl->setHorizontalHeaderLabels({"Faktura", "z dnia", "Wartość", "Rozliczenie"});
    SGl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGl->setMaximumHeight(160);
    Body->addWidget(new QLabel(" Rozliczone faktury", this));
    Body->addWidget(SGl);
    // Bound to the selection model the grid has at this moment. Giving the view another model
    // later would create a new selection model, and the lower table would stop following the
    // current row.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { LoadLines(); });
}

// The combo boxes are filled before the refresh because LoadList filters by their text. Without
// `dane` they stay empty, and an empty choice means no filter.
void TFfaktRoz::FormShow() {
    if (dane) {
        dane->FillDictionaryCombo(CBak, "AK", {}, true);
        dane->FillRepresentativeCombo(CBuz, "2345", true, true, false);
    }
    Refresh();
}

// Builds the statement and its values side by side: each added condition appends its values at
// once, so the order of the question marks and of `p` must stay the same. The dates are compared
// as text, which works because yyyyMMdd sorts by time.
void TFfaktRoz::LoadList() {
    QString sql = "SELECT * FROM " + Tab("dok") + " WHERE Typ = ? AND Dwy >= ? AND Dwy <= ?";
    QVariantList p{kKind, DateToStoredText(DTod->date()), DateToStoredText(DTdo->date())};
    if (!CBak->currentText().isEmpty()) {
        sql += " AND Alias = ?";
        p << CBak->currentText();
    }
    if (!CBuz->currentText().isEmpty()) {
        sql += " AND UZ = ?";
        p << CBuz->currentText();
    }
    const QString nr = Efa->text().trimmed();
    // An invoice number selects the settlements that have a live line for it. Plain text must
    // match exactly; a typed % switches to LIKE and gets another % at the end, so "%/24" is sought
    // as "%/24%".
    if (!nr.isEmpty()) {
        const bool pattern = nr.contains('%');
        sql += " AND ID IN (SELECT IDzzs FROM " + Tab("ewid") + " WHERE IDp" +
               (pattern ? " LIKE ?" : " = ?") + " AND Anul <> ?)";
        p << (pattern ? nr + "%" : nr) << kT;
    }
    // The Anul condition comes last in the text, hence kT is bound last. ID settles the order of
    // settlements with the same date.
    Model->SetQuery(sql + " AND Anul <> ? ORDER BY Dwy DESC, ID", p << kT);
    // The title is set from the callback that brings the count, not here, so it may lag behind the
    // rows.
    Model->CountAfterPaint([this](qint64 n) {
        setWindowTitle("Rozliczenie Faktur Sprzedaży [" + TSqlRowModel::CountText(n) + "]");
    }, CaptionCountCap);
    // Called directly because a reload need not signal a change of the current row; the lower
    // table would otherwise go on showing lines of the previous result.
    LoadLines();
}

// Empties the table before anything else, so with no current settlement or after a failed query it
// stays blank instead of showing another settlement's lines.
void TFfaktRoz::LoadLines() {
    SGl->setRowCount(0);
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("ewid") + " WHERE IDzzs = ? AND Anul <> ? ORDER BY IDe",
                   {id, kT}))
        return;
    SGl->setColumnHidden(1, MultiWarehouse != "T");
    for (int n = 0; !ds.Eof(); ds.Next(), ++n) {
        SGl->insertRow(n);
        // The `ewid` line keeps the invoice's value as text in Str2, so it is parsed before
        // formatting and unreadable text shows as zero. Ce is numeric and needs no parsing.
        const QStringList cells{ds.Str("Str1"), Dotted(ds.Str("Str3")),
                                FormatAmount(ParseTypedNumber(ds.Str("Str2")).value_or(0)),
                                FormatAmount(ds.Float("Ce"))};
        for (int c = 0; c < 4; ++c) SGl->setItem(n, c, new QTableWidgetItem(cells[c]));
    }
}

// OpenMode has to be set before the dialog is shown, since its showEvent tests it. The list is
// refreshed whatever way the dialog ends: saving does not close the worksheet, and its exit button
// rejects even after a save.
void TFfaktRoz::AddClick() {
    QDialog* w = EnsureForm("TFfaktRozAdd");
    if (!w) return ShowNotice(NotAvailableText("NOW"));
    SetField(w, "OpenMode", "N");
    ShowModal(w);
    Refresh();
}

void TFfaktRoz::DeleteSettlement() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    // Deleting a sales settlement is a sales deletion: the sales delete right, not the purchases'.
    if (!HasRight(RightS4.isEmpty() ? RightS3 : RightS4)) return;
    if (AskYesNoDefaultNo("Usunąć rozliczenie " + Model->Row(CurrentRow()).Str("NrR") + " ?") != mrYes)
        return;
    // The ID was taken before the question, so the deletion concerns the row that was current when
    // the operation started. The refresh follows a failure too, so the list is read again either
    // way.
    const TAgentSettlementResult r = DeleteAgentSettlement(id);
    if (!r.ok) ShowErrorBox("Błąd", r.error);
    Refresh();
}

// Sends an operation link's code to its action. Codes without a branch end in the not-available
// notice, so a new link needs a branch here as well.
void TFfaktRoz::OperationClick(const QString& code) {
    if (code == "NOW") return AddClick();
    if (code == "USU") return DeleteSettlement();
    if (code == "EXP") return void(ExportDbGridToExcel(DBG, ExportFileName));
    if (code == "DRPP") {
        if (!CurrentId().isEmpty()) PrintTransferOrder(CurrentId(), "ZAK");
        return;
    }
    ShowNotice(NotAvailableText(code));
}

// ---- the worksheet ----------------------------------------------------------------------------

TFfaktRozAdd::TFfaktRozAdd(QWidget* parent) : QDialog(parent) {
    setObjectName("TFfaktRozAdd");
    setWindowTitle("Rozliczenie faktur");
    setWindowState(Qt::WindowMaximized);
    auto* body = new QVBoxLayout(this);
    body->addWidget(new QLabel("<b>Rozliczenie faktur na Akwizytorów</b>", this));
    auto* bar = new QHBoxLayout;
    auto label = [&](const QString& t) { bar->addWidget(new QLabel(t, this)); };
    auto combo = [&](const char* name, const QString& l) {
        label(l);
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        bar->addWidget(c);
        return c;
    };
    label("Klient");
    Ealias = new QLineEdit(this);
    Ealias->setObjectName("Ealias");
    Ealias->setMaximumWidth(110);
    bar->addWidget(Ealias);
    CBuz = combo("CBuz", "Akwizytor");
    CBak = combo("CBak", "Operator");
    CBrej = combo("CBrej", "Rejestr");
    label("Od");
    DTod = new QDateEdit(QDate::currentDate().addMonths(-1), this);
    DTod->setObjectName("DTod");
    bar->addWidget(DTod);
    label("Do");
    DTdo = new QDateEdit(QDate::currentDate(), this);
    DTdo->setObjectName("DTdo");
    bar->addWidget(DTdo);
    CBza = new QCheckBox("Zapłacone", this);
    CBza->setObjectName("CBza");
    CBza->setChecked(true);
    bar->addWidget(CBza);
    Bflt = new QPushButton("Filtruj", this);
    Bflt->setObjectName("Bflt");
    bar->addWidget(Bflt);
    CBce = new QComboBox(this);
    CBce->setObjectName("CBce");
    CBce->addItems({"netto", "brutto"});
    CBce->setItemData(0, QColor(0xCC, 0xFF, 0xCC), Qt::BackgroundRole);
    CBce->setItemData(1, QColor(0xFF, 0xCC, 0xCC), Qt::BackgroundRole);
    CBce->setCurrentIndex(1);
    bar->addWidget(CBce);
    Bsp = new QPushButton("Faktury sprzedaży", this);
    Bsp->setObjectName("Bsp");
    bar->addWidget(Bsp);
    bar->addStretch(1);
    body->addLayout(bar);
    for (QDateEdit* d : {DTod, DTdo}) d->setDisplayFormat("dd.MM.yyyy");

    HLfa = new QLabel(this);
    HLfa->setObjectName("HLfa");
    body->addWidget(HLfa);
    SG = new QTableWidget(0, 15, this);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"", "", "Nr Faktury", "Data", "Klient", "Netto", "Brutto", "Zysk",
                                   "Punkty", "Po term.", "Wartość Rozl.", "Rozliczenie", "", "", ""});
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Hidden but needed: column 12 carries the invoice ID that TickRow and ZapiszClick read.
    for (int c = 12; c < 15; ++c) SG->setColumnHidden(c, true);
    body->addWidget(SG, 1);
    HLw = new QLabel(this);
    HLw->setObjectName("HLw");
    body->addWidget(HLw);

    auto* calc = new QGridLayout;
    CBco = new QComboBox(this);
    CBco->setObjectName("CBco");
    CBco->addItems({"Wartość Net.", "Wartość Bru.", "Zysk"});
    calc->addWidget(CBco, 0, 0);
    Sw = new QLabel(this);
    Sw->setObjectName("Sw");
    Sf = new QLabel(this);
    Sf->setObjectName("Sf");
    Sp = new QLabel(this);
    Sp->setObjectName("Sp");
    Rp = new QRadioButton("Procentowy   %", this);
    Rp->setObjectName("Rp");
    Rp->setChecked(true);
    Rk = new QRadioButton("Kwotowy od faktur", this);
    Rk->setObjectName("Rk");
    Rpk = new QRadioButton("PLN za punkt", this);
    Rpk->setObjectName("Rpk");
    auto rate = [&](const char* name, const QString& value) {
        auto* e = new QLineEdit(value, this);
        e->setObjectName(name);
        MakeNumberField(e);
        return e;
    };
    Ep = rate("Ep", "10,00");
    Ek = rate("Ek", "1,00");
    Epk = rate("Epk", "1,00");
    calc->addWidget(Sw, 0, 1);
    calc->addWidget(Rp, 0, 2);
    calc->addWidget(Ep, 0, 3);
    calc->addWidget(Sf, 1, 1);
    calc->addWidget(Rk, 1, 2);
    calc->addWidget(Ek, 1, 3);
    calc->addWidget(Sp, 2, 1);
    calc->addWidget(Rpk, 2, 2);
    calc->addWidget(Epk, 2, 3);
    Blicz = new QPushButton("Wylicz", this);
    Blicz->setObjectName("Blicz");
    calc->addWidget(Blicz, 0, 4);
    HLr = new QLabel(this);
    HLr->setObjectName("HLr");
    calc->addWidget(HLr, 1, 4);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    calc->addWidget(Bkon, 2, 4);
    BZap = new QPushButton("Zapisz Rozliczenie", this);
    BZap->setObjectName("BZap");
    calc->addWidget(BZap, 0, 5);
    Bdruk = new QPushButton("Drukuj", this);
    Bdruk->setObjectName("Bdruk");
    calc->addWidget(Bdruk, 1, 5);
    body->addLayout(calc);
    for (QPushButton* b : {Bflt, Bsp, Blicz, Bkon, BZap, Bdruk}) b->setAutoDefault(false);
    SettlementId = NewRecordId("R");

    connect(Bflt, &QPushButton::clicked, this, [this] { ReadInvoices(); });
    for (QComboBox* c : {CBuz, CBak, CBrej})
        connect(c, &QComboBox::activated, this, [this] { ReadInvoices(); });
    connect(CBza, &QCheckBox::clicked, this, [this] { ReadInvoices(); });
    // Shows either net or gross. This is display only: Recompute reads the cells of a hidden
    // column just the same, and the base of the settlement is chosen in CBco.
    connect(CBce, &QComboBox::activated, this, [this](int i) {
        SG->setColumnHidden(5, i != 0);
        SG->setColumnHidden(6, i != 1);
    });
    // Matches the initial choice "brutto", because setting the index from code does not emit
    // activated.
    SG->setColumnHidden(5, true);
    connect(CBco, &QComboBox::activated, this, [this] { Recompute(); });
    connect(Blicz, &QPushButton::clicked, this, [this] { BliczClick(); });
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    connect(BZap, &QPushButton::clicked, this, [this] { ZapiszClick(); });
    connect(Bdruk, &QPushButton::clicked, this, [] { ShowNotice(NotAvailableText("DRROZL")); });
    connect(Bsp, &QPushButton::clicked, this, [] {
        QDialog* list = EnsureForm("TFfakturyN");
        if (!list) return ShowNotice(NotAvailableText("SPN"));
        ShowModal(list);
    });
    // itemChanged also fires for changes made by code, so filling_ keeps table filling and
    // TickRow's own writes from coming back here. Column 0 holds the ticks; other columns need no
    // reaction.
    connect(SG, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (filling_ || it->column() != 0) return;
        TickRow(it->row(), it->checkState() == Qt::Checked);
    });
    // A click on the tick column's header ticks all invoices, or clears them when all are ticked
    // already. The loop stops before the last row, which holds the totals and has no check box.
    connect(SG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column != 0) return;
        bool all = true;
        for (int r = 0; r + 1 < SG->rowCount(); ++r)
            all = all && SG->item(r, 0)->checkState() == Qt::Checked;
        TickAll(!all);
    });
}

// Refills the combo boxes and reads the invoices anew when the window is shown. The invoices come
// last because the query depends on the combo texts.
void TFfaktRozAdd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (dane) {
        dane->FillDictionaryCombo(CBak, "AK", {}, true);
        dane->FillRepresentativeCombo(CBuz, "2345", true, true, false);
        dane->FillRegisterCombo(CBrej, "VAT$PAR$RAC$VKO$RKOEXP$VMP$RMA");
        // The empty first entry stands for all registers, since ReadInvoices adds no register
        // condition for an empty text.
        CBrej->insertItem(0, QString());
        CBrej->setCurrentIndex(0);
    }
    // A new settlement starts with no amount, an empty table and a fresh ID, so nothing carries
    // over from an earlier use of the same window.
    if (OpenMode == "N") {
        Amount = 0;
        SettlementId = NewRecordId("R");
        SG->setRowCount(0);
    }
    ReadInvoices();
}

// Accepting, rejecting and closing a QDialog all pass through here, so the clean-up has one place.
// It is limited to the current user's rows, leaving those of others at work alone.
void TFfaktRozAdd::done(int result) {
    ExecSql("DELETE FROM " + Tab("ewid") + " WHERE Ro = ? AND UZ = ?", {kKind + "$", CurrentUserAlias});
    QDialog::done(result);
}

// Lists the invoices open for settlement that pass the filters, one row each, followed by a totals
// row. The rows start unticked, so a reload discards the earlier selection. NULL is tested
// separately because KwZat = 0 is not true for it.
void TFfaktRozAdd::ReadInvoices() {
    QString sql = "SELECT * FROM " + Tab("faktury") +
                  " WHERE DWy >= ? AND DWy <= ? AND (KwZat = 0 OR KwZat IS NULL)";
    QVariantList p{DateToStoredText(DTod->date()), DateToStoredText(DTdo->date())};
    if (!Ealias->text().trimmed().isEmpty()) {
        sql += " AND Alias = ?";
        p << Ealias->text().trimmed();
    }
    if (!CBak->currentText().isEmpty()) {
        // An invoice belongs to the chosen operator by its own OW or by its client's, which is why
        // the same text is bound twice.
        sql += " AND (OW = ? OR Alias IN (SELECT Alias FROM " + Tab("klienci") +
               " WHERE OW = ? AND Anul <> ?))";
        p << CBak->currentText() << CBak->currentText() << kT;
    }
    if (!CBuz->currentText().isEmpty()) {
        sql += " AND UZ = ?";
        p << CBuz->currentText();
    }
    if (!CBrej->currentText().isEmpty()) {
        sql += " AND Rej = ?";
        p << CBrej->currentText();
    }
    // Equality means paid exactly: an invoice with Wart 100 and Zap 40 is left out while the box
    // is ticked.
    if (CBza->isChecked()) sql += " AND Wart = Zap";
    sql += " AND Typ <> ? AND Typ <> ? AND Typ <> ? AND Anul <> ? ORDER BY DWy DESC, ID";
    p << QString("PRO") << QString("VWE") << QString("VZA") << kT;
    TDataSet ds;
    // Filling cells emits itemChanged, so the guard must be up before the first change and has to
    // be lowered on the error path too; otherwise later ticks would be ignored.
    filling_ = true;
    SG->setRowCount(0);
    if (!OpenQuery(ds, sql, p)) {
        filling_ = false;
        return ShowErrorBox("Błąd", LastExecError);
    }
    double sn = 0, sb = 0, sz = 0;
    int n = 0;
    for (; !ds.Eof(); ds.Next(), ++n) {
        const double rate = RatePerUnit(RoundTo(PurchasePriceDecimals, ds.Float("Kurs")), ds.Float("przel"));
        const double net = ds.Float("N0") + ds.Float("N1") + ds.Float("N2") + ds.Float("N3") + ds.Float("N4");
        // Amounts are converted and rounded invoice by invoice, and the totals add these rounded
        // values, so the last row agrees with the column above it. A net of 100.00 at a rate of
        // 4.321 gives 432.10.
        const double netK = RoundTo(2, net * rate), grossK = RoundTo(2, ds.Float("Wart") * rate);
        const double profit = RoundTo(2, net - ds.Float("Koszt"));
        const double due = RoundTo(2, ds.Float("Wart") - ds.Float("Zap"));
        const int late = DaysOverdue(ds.Str("Tpl"), ds.Str("Dpl"), ds.Field("Zap"), ds.Field("Wart"));
        sn += netK;
        sb += grossK;
        sz += profit;
        SG->insertRow(n);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setCheckState(Qt::Unchecked);
        SG->setItem(n, 0, tick);
        // Listed from table column 1 on, as column 0 is the tick: item c goes to column c + 1, so
        // the ID at position 11 lands in column 12. The points stay empty here, because counting
        // them takes a query per invoice and TickRow does that on demand.
        const QStringList cells{ds.Float("KwZat") > 0 ? QString("*") : QString(),
                                ds.Str("NrR"),
                                StoredDateToLongText(ds.Str("DWy")),
                                ds.Str("Alias"),
                                FormatAmount(netK),
                                FormatAmount(grossK),
                                FormatAmount(profit),
                                QString(),
                                late >= 1 ? QString::number(late) : QString(),
                                FormatAmount(ds.Float("KwZat")),
                                ds.Str("IDno"),
                                ds.Str("ID"),
                                ds.Str("Nazw"),
                                FormatAmount(due)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* it = new QTableWidgetItem(cells[c]);
            if ((c >= 4 && c <= 7) || c == 9) it->setTextAlignment(int(Qt::AlignRight | Qt::AlignVCenter));
            // Colours net and gross by payment state: green when nothing is due, red when the rest
            // is at least a day late, pink when it is unpaid but not late. The zero test comes
            // first, so a settled invoice is green whatever `late` says. It can be exact since
            // `due` is rounded to two places.
            if (c == 4 || c == 5)
                it->setBackground(due == 0 ? QColor(0xCC, 0xFF, 0xCC)
                                  : late >= 1 ? QColor(0xFF, 0x33, 0x33)
                                              : QColor(0xFF, 0xCC, 0xCC));
            SG->setItem(n, c + 1, it);
        }
    }
    // The totals row is added even when no invoice was found. Loops over invoices therefore run
    // while r + 1 < rowCount, which excludes it and also copes with an empty table.
    SG->insertRow(n);
    const QStringList totals{{}, {}, "Razem", {}, {}, FormatAmount(sn), FormatAmount(sb), FormatAmount(sz)};
    for (int c = 0; c < totals.size(); ++c) {
        auto* it = new QTableWidgetItem(totals[c]);
        it->setBackground(QColor(0xEF, 0x75, 0x25));
        SG->setItem(n, c, it);
    }
    filling_ = false;
    HLfa->setText("  Faktur ( <FONT color=\"#FF8040\">" + QString::number(n) + "</FONT> )");
    // The new rows have no ticks, so this brings the sums of the previous selection back to zero.
    Recompute();
}

// Sets one row's tick and its points, then recalculates the settlement. The first test refuses the
// totals row, which has no ID to look up.
void TFfaktRozAdd::TickRow(int row, bool ticked) {
    if (row < 0 || row + 1 >= SG->rowCount()) return;
    filling_ = true;
    SG->item(row, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    QString points;
    if (ticked) {
        const qint64 p = InvoicePoints(SG->item(row, 12)->text());
        // A failed count leaves the cell blank, and Recompute reads a blank as 0 points.
        points = p < 0 ? QString() : QString::number(p);
    }
    SG->item(row, 8)->setText(points);
    filling_ = false;
    Recompute();
}

// Goes through TickRow for each invoice, so ticking a long list costs a points query and a full
// recalculation per row.
void TFfaktRozAdd::TickAll(bool ticked) {
    for (int r = 0; r + 1 < SG->rowCount(); ++r) TickRow(r, ticked);
}

// Adds the ticked rows up from scratch instead of adjusting the old sums, so the result does not
// depend on the order of ticking. The amounts come from the displayed text, which ParseTypedNumber
// must be able to read; a cell it can't read counts as 0.
void TFfaktRozAdd::Recompute() {
    double net = 0, gross = 0, profit = 0;
    ticked_ = 0;
    points_ = 0;
    for (int r = 0; r + 1 < SG->rowCount(); ++r) {
        if (SG->item(r, 0)->checkState() != Qt::Checked) continue;
        ++ticked_;
        net += ParseTypedNumber(SG->item(r, 5)->text()).value_or(0);
        gross += ParseTypedNumber(SG->item(r, 6)->text()).value_or(0);
        profit += ParseTypedNumber(SG->item(r, 7)->text()).value_or(0);
        points_ += SG->item(r, 8)->text().toLongLong();
    }
    const double sums[] = {net, gross, profit};
    // The array follows the order of CBco: net, gross, profit. The clamp turns an index of -1,
    // meaning no choice, into net.
    base_ = RoundTo(2, sums[std::clamp(CBco->currentIndex(), 0, 2)]);
    Sw->setText(FormatAmount(base_));
    Sf->setText(QString::number(ticked_));
    Sp->setText(QString::number(points_));
    auto brown = [](const QString& t) { return "<FONT color=\"#884000\">" + t + "</FONT>"; };
    HLw->setText("Faktur ( " + brown(QString::number(ticked_)) + " )      Netto ( " +
                 brown(FormatAmount(net)) + " )      Brutto ( " + brown(FormatAmount(gross)) +
                 " )      Zysk ( " + brown(FormatAmount(profit)) + " )       Punktów ( " +
                 brown(QString::number(points_)) + " )");
    // Keeps the settlement amount in step with the ticks and the chosen base without a press of
    // the calculate button.
    BliczClick();
}

// Works out Amount from the sums left by Recompute and the rate of the selected method. When a
// rate field fails its check, Amount and the label keep their former values.
void TFfaktRozAdd::BliczClick() {
    if (!CheckNumberFields({Ep, Ek, Epk})) return;
    // The numbers must agree with AgentSettlementAmount: 0 percentage, 1 per invoice, 2 per point.
    // Each method has a rate field of its own.
    const int method = Rp->isChecked() ? 0 : Rk->isChecked() ? 1 : 2;
    const double rate = FieldNumber(method == 0 ? Ep : method == 1 ? Ek : Epk);
    Amount = AgentSettlementAmount(method, base_, ticked_, points_, rate);
    HLr->setText("Wartość rozliczenia ( <FONT color=\"#FF8040\">" + FormatAmount(Amount) + "</FONT> )");
}

// Checks, confirms and stores the settlement of the ticked invoices. The three lists are parallel,
// so position i is the same invoice in ids, bases and points.
void TFfaktRozAdd::ZapiszClick() {
    if (!HasRight(RightS2)) return;
    if (!CheckNumberFields({Ep, Ek, Epk})) return;
    // A rate may have been edited since the last calculation, so Amount is worked out again; the
    // number fields are checked first because BliczClick would otherwise return with the old
    // amount.
    BliczClick();
    const int method = Rp->isChecked() ? 0 : Rk->isChecked() ? 1 : 2;
    // Net, gross and profit stand in columns 5 to 7 in the order of CBco, so choosing profit,
    // index 2, reads column 7.
    const int baseColumn = 5 + std::clamp(CBco->currentIndex(), 0, 2);
    QList<double> bases;
    QList<qint64> points;
    QStringList ids;
    for (int r = 0; r + 1 < SG->rowCount(); ++r) {
        if (SG->item(r, 0)->checkState() != Qt::Checked) continue;
        ids << SG->item(r, 12)->text();
        bases << ParseTypedNumber(SG->item(r, baseColumn)->text()).value_or(0);
        points << SG->item(r, 8)->text().toLongLong();
    }
    if (ids.isEmpty()) return ShowNotice("Zaznacz faktury do rozliczenia.");
    // Ticked invoices alone are not enough: a zero rate, no points or a negative profit as the
    // base brings the amount to zero or below.
    if (Amount <= 0) return ShowNotice("Wartość rozliczenia musi być większa od zera.");
    if (AskYesNo("Zapisać rozliczenie " + QString::number(ids.size()) + " faktur na kwotę " +
                 FormatAmount(Amount) + " ?") != mrYes)
        return;
    const double rate = FieldNumber(method == 0 ? Ep : method == 1 ? Ek : Epk);
    const QList<double> shares = SplitSettlementAmount(method, Amount, bases, points, rate);
    // The names come from the filter boxes. They fit the listed rows because a choice in any of
    // the three reads the table again.
    TAgentSettlement s{.id = SettlementId, .date = QDate::currentDate(), .agent = CBak->currentText(),
                       .representative = CBuz->currentText(), .rej = CBrej->currentText(),
                       .amount = Amount, .invoices = {}};
    // An invoice that earned nothing (no points) stays free for a later settlement.
    for (int i = 0; i < ids.size(); ++i)
        if (shares.value(i) > 0) s.invoices.append({ids[i], shares.value(i)});
    const TAgentSettlementSave r = SaveAgentSettlement(s);
    // On failure the ID, the ticks and the amount stay as they are, so the user can try again.
    if (!r.ok) return ShowErrorBox("Błąd", r.error);
    // The window stays open after saving, and the next settlement needs an ID of its own.
    SettlementId = NewRecordId("R");
    ShowNotice("Zapisano rozliczenie " + r.number);
    ReadInvoices();
}

}  // namespace trovela
