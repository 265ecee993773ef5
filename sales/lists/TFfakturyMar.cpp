/*
 * Lists margin and export invoices and maintains the purchase costs charged to them. An invoice's
 * costs live twice, as `ewid` rows and as the running total KoszVM, so the two free functions
 * change both inside one transaction. LoadList fills the invoice grid, a move of the current row
 * runs LoadCosts, and that fills the client label and the cost table underneath. AddCost and
 * ChangeCost store their target in mode_, costId_ and costInvoice_ before showing PanR; BzapClick
 * relies on these fields, saves through SaveMarginCost and refreshes the list.
 */
#include "sales/lists/TFfakturyMar.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "printing/preview/DocumentPrints.h"
#include "sales/fiscal/TFfiskMar.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {

// The same letter is written to Akt by the updates here and marks a cancelled row in Anul, which
// the queries exclude with "Anul <> ?".
const QString kT = "T";

// With no text given, the result carries LastExecError, so the SQL failure paths call it bare and
// only the "not found" cases pass their own message.
TMarginCostResult CostFailed(const QString& e = {}) {
    return {false, e.isEmpty() ? LastExecError : e};
}

// The database does the addition, so two workstations changing costs of one invoice both count;
// writing back a total computed here could lose one of them. COALESCE is needed because NULL plus
// a number stays NULL: a first cost of 50.00 on an empty KoszVM gives 50.00.
bool MoveCosts(const QString& invoiceId, double change, int tag) {
    return ExecSql("UPDATE " + Tab("faktury") +
                       " SET KoszVM = ROUND(COALESCE(KoszVM, 0) + ?, 2), Akt = ? WHERE ID = ?",
                   {RoundTo(2, change), kT, invoiceId}, tag) == 1;
}

// Turns a stored date such as "20240315" into "15.03.2024". Text shorter than eight characters is
// returned unchanged, and anything after the eighth is dropped.
QString Dotted(const QVariant& v) {
    const QString s = v.toString();
    return s.size() >= 8 ? s.mid(6, 2) + "." + s.mid(4, 2) + "." + s.left(4) : s;
}

// The PLN value of one unit of the document's currency (its rate is quoted for przel units).
double Rate(const TSqlRow& r) {
    return RatePerUnit(RoundTo(PurchasePriceDecimals, r.Float("Kurs")), r.Float("przel"));
}

}  // namespace

// Inserts or changes the entry first and moves the invoice's total last, by the difference from
// the old amount. For a new entry old stays 0, so the whole amount is added; changing 120.00 to
// 150.50 adds 30.50. Both amounts are rounded to two places before the subtraction, so KoszVM
// follows the stored values and not the typed ones.
TMarginCostResult SaveMarginCost(const QString& invoiceId, const QString& ide, const QString& opis,
                                 const QString& fakt, const QString& date, double amount, int tag) {
    const double ce = RoundTo(2, amount);
    // The tag given here has to go to each statement below as well, otherwise a statement would
    // run on another connection, outside this transaction.
    Transaction tx(tag);
    if (!tx.Started()) return CostFailed();
    double old = 0;
    if (ide.isEmpty()) {
        // This lookup serves two ends: it fetches the register number copied into Str1, and it
        // stops a cost from being attached to an invoice that does not exist.
        const QVariant nrR =
            QueryValue("SELECT NrR FROM " + Tab("faktury") + " WHERE ID = ?", {invoiceId}, tag);
        if (!nrR.isValid()) return CostFailed("Nie znaleziono dokumentu");
        // Anul must be written as "N" and not left empty: in SQL a NULL does not satisfy "Anul <>
        // 'T'", so the entry would be missing from LoadCosts and could not be changed or deleted.
        // Wers 0 is what later lets DeleteMarginCost remove the row physically.
        if (InsertRow("ewid", {{"IDe", NewRecordId("E")}, {"IDzzs", invoiceId}, {"Str1", nrR.toString()},
                               {"Opis", opis}, {"Fakt", fakt}, {"Data", date}, {"Ce", ce},
                               {"Akt", kT}, {"Anul", QString("N")}, {"Wers", 0}}, tag) != 1)
            return CostFailed();
    } else {
        // The entry is locked before its amount is read: another workstation changing or
        // deleting it at the same moment waits, and its old amount is the one stored after it.
        if (ExecSql("UPDATE " + Tab("ewid") + " SET Akt = ? WHERE IDe = ? AND Anul <> ?",
                    {kT, ide, kT}, tag) != 1)
            return CostFailed();
        TDataSet e(tag);
        if (!OpenQuery(e, "SELECT Ce FROM " + Tab("ewid") + " WHERE IDe = ? AND Anul <> ?", {ide, kT}))
            return CostFailed();
        // The locking update also succeeds when it matches no row, so an entry that is already
        // gone is noticed here, as an empty result.
        if (e.Eof()) return CostFailed("Nie znaleziono pozycji");
        old = RoundTo(2, e.Float("Ce"));
        e.Close();
        if (ExecSql("UPDATE " + Tab("ewid") +
                        " SET Opis = ?, Fakt = ?, Data = ?, Ce = ?, Akt = ? WHERE IDe = ?",
                    {opis, fakt, date, ce, kT, ide}, tag) != 1)
            return CostFailed();
    }
    if (!MoveCosts(invoiceId, ce - old, tag) || !tx.Commit()) return CostFailed();
    return {true, {}};
}

TMarginCostResult DeleteMarginCost(const QString& ide, int tag) {
    Transaction tx(tag);
    if (!tx.Started()) return CostFailed();
    // Cancelled first: of two workstations deleting the entry at once only one takes its amount
    // off the invoice.
    if (ExecSql("UPDATE " + Tab("ewid") + " SET Akt = ?, Anul = ? WHERE IDe = ? AND Anul <> ?",
                {kT, kT, ide, kT}, tag) != 1)
        return CostFailed();
    // The statement's success does not show that a row matched; the row count does. Without this
    // check a second deletion would take the same amount off KoszVM again.
    if (LastRowsAffected() == 0) return CostFailed("Nie znaleziono pozycji");
    TDataSet e(tag);
    // The query has no Anul condition because the row was cancelled just above and would be
    // filtered out. The invoice is taken from the entry itself, so the caller need not know it.
    if (!OpenQuery(e, "SELECT Ce, IDzzs FROM " + Tab("ewid") + " WHERE IDe = ?", {ide}))
        return CostFailed();
    if (e.Eof()) return CostFailed("Nie znaleziono pozycji");
    const double ce = RoundTo(2, e.Float("Ce"));
    const QString invoice = e.Str("IDzzs");
    e.Close();
    // Only a row with Wers 0 is removed; any other stays with Anul set, and LoadCosts skips it.
    // Removing nothing is therefore no failure here, and the amount comes off in both cases:
    // deleting 80.00 takes KoszVM from 230.00 to 150.00.
    if (ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDe = ? AND Wers = 0", {ide}, tag) != 1 ||
        !MoveCosts(invoice, -ce, tag) || !tx.Commit())
        return CostFailed();
    return {true, {}};
}

// Builds three layers from top to bottom: the filter bar, the cost area under the invoice grid,
// and the entry panel PanR, which stays hidden until a cost is added or changed.
TFfakturyMar::TFfakturyMar(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFfakturyMar");
    setWindowTitle("Faktury");
    setWindowState(Qt::WindowMaximized);
    Lh->setText(" Faktury VAT Marża");
    Esz->setPlaceholderText("F3- Szukaj:");
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    CBidx->addItems({"Data wystaw.", "Rejestr", "Klient"});
    FilterBar->addWidget(CBidx);
    DTod = new QDateEdit(QDate(QDate::currentDate().year(), 1, 1), this);
    DTod->setObjectName("DTod");
    DTDo = new QDateEdit(QDate(QDate::currentDate().year(), 12, 31), this);
    DTDo->setObjectName("DTDo");
    for (QDateEdit* d : {DTod, DTDo}) {
        d->setDisplayFormat("dd.MM.yyyy");
        FilterBar->addWidget(d);
    }
    Bflt = new QPushButton("Filtruj", this);
    Bflt->setObjectName("Bflt");
    Bflt->setAutoDefault(false);
    FilterBar->addWidget(Bflt);
    Bope = new QPushButton("Ukryj Operacje", this);
    Bope->setObjectName("Bope");
    Bope->setAutoDefault(false);
    FilterBar->addWidget(Bope);
    connect(Bflt, &QPushButton::clicked, this, [this] { BuildFilter(); });
    connect(CBidx, &QComboBox::activated, this, [this] { BuildFilter(); });
    connect(Bope, &QPushButton::clicked, this, [this] {
        const bool hide = Aoper->isVisible();
        Aoper->setVisible(!hide);
        Bope->setText(hide ? "Pokaż Operacje" : "Ukryj Operacje");
    });

    Aoper->setText("<b> Operacje</b><br>" + HtmlLink("NOWA", "F5- Nowa faktura") + "<br>" +
                   HtmlLink("KOSZT", "Dodaj koszt do faktury") + "<br>" +
                   HtmlLink("PAR", "Wystaw paragon<br>(fiskalizuj)") + "<br>" +
                   HtmlLink("DRROZ", "Drukuj rozliczenie") + "<br>" +
                   HtmlLink("EXROZ", "Export rozliczenia") + "<br>" +
                   HtmlLink("REJVM", "Rejestr Faktur"));
    Aoper->show();

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // A column with .format shows its own field's value, while .text works from the whole row,
    // which the converted value and the profit need. The first three columns must stay in the
    // order of the CBidx items, as LoadList marks the sorted column by that index.
    SetColumns({{.field = "DWy", .caption = "Data wyst.", .width = 70, .format = Dotted},
                {.field = "NrR", .caption = "Nr Rejestru", .width = 110},
                {.field = "Alias", .caption = "Klient", .width = 120},
                {.field = "Wart", .caption = "Wartość brutto", .width = 90, .align = right,
                 .text = [](const TSqlRow& r) { return FormatAmount(RoundTo(2, r.Float("Wart") * Rate(r))); }},
                {.field = "KoszVM", .caption = "Koszty brutto", .width = 90, .align = right,
                 .format = [](const QVariant& v) { return FormatAmount(v); }},
                {.field = "N3", .caption = "Zysk brutto", .width = 90, .align = right,
                 .text = [](const TSqlRow& r) {
                     // KoszVM is subtracted without conversion and the result is rounded once, at
                     // the end. A value of 1000 at a rate of 4.25 with costs of 3000 gives a
                     // profit of 1250.00.
                     return FormatAmount(RoundTo(2, r.Float("Wart") * Rate(r) - r.Float("KoszVM")));
                 }},
                {.field = "RejPAR", .caption = "Paragon", .width = 100}});

    auto* lower = new QHBoxLayout;
    HLB = new QLabel(this);
    HLB->setObjectName("HLB");
    HLB->setTextFormat(Qt::RichText);
    HLB->setMinimumWidth(200);
    lower->addWidget(HLB);
    SG = new QTableWidget(0, 7, this);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"Lp.", "Koszt", "Faktura", "Z dnia", "Wartość brutto", "", ""});
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->setMaximumHeight(150);
    lower->addWidget(SG, 1);
    Body->addLayout(lower);
    // Columns 5 and 6 hold the "usuń" and "zmień" texts that LoadCosts puts in each row; moving
    // them there means changing these numbers too.
    connect(SG, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 5) DeleteCost(row);
        if (column == 6) ChangeCost(row);
    });

    PanR = new QFrame(this);
    PanR->setObjectName("PanR");
    PanR->setFrameShape(QFrame::StyledPanel);
    auto* pr = new QHBoxLayout(PanR);
    pr->addWidget(new QLabel("Rozliczenie faktury ", PanR));
    Lfa = new QLabel(PanR);
    Lfa->setObjectName("Lfa");
    pr->addWidget(Lfa);
    auto edit = [&](const char* name, const QString& label) {
        pr->addWidget(new QLabel(label, PanR));
        auto* e = new QLineEdit(PanR);
        e->setObjectName(name);
        pr->addWidget(e);
        return e;
    };
    Ek = edit("Ek", "Opis Kosztu");
    Ef = edit("Ef", "Nr faktury kosztowej");
    pr->addWidget(new QLabel("Z dnia", PanR));
    DT = new QDateEdit(QDate::currentDate(), PanR);
    DT->setObjectName("DT");
    DT->setDisplayFormat("dd.MM.yyyy");
    pr->addWidget(DT);
    Ew = edit("Ew", "Wartość brutto");
    MakeNumberField(Ew);
    Bzap = new QPushButton("Dodaj koszt", PanR);
    Bzap->setObjectName("Bzap");
    Bzap->setAutoDefault(false);
    pr->addWidget(Bzap);
    HLzam = new QPushButton("zamknij", PanR);
    HLzam->setObjectName("HLzam");
    HLzam->setFlat(true);
    HLzam->setAutoDefault(false);
    pr->addWidget(HLzam);
    PanR->hide();
    Body->addWidget(PanR);
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(); });
    connect(HLzam, &QPushButton::clicked, PanR, &QWidget::hide);
    // The connection is tied to the selection model DBG has at this moment. Giving the view
    // another model would replace the selection model, and the costs would no longer follow the
    // current row.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { LoadCosts(); });
}

void TFfakturyMar::LoadList() {
    static const char* orders[] = {"ORDER BY DWy DESC, ID", "ORDER BY Rej, Rok DESC, Nr DESC, ID",
                                   "ORDER BY Alias, ID"};
    // One index picks the order, the searched field and the marked column, so both arrays must
    // match the CBidx items. The clamp turns -1, no selection, into sorting by date. Each order
    // ends with ID to give rows with equal keys a fixed sequence.
    const int key = std::clamp(CBidx->currentIndex(), 0, 2);
    QString sql = "SELECT * FROM " + Tab("faktury") +
                  " WHERE DWy >= ? AND DWy <= ? AND (Typ = ? OR Typ LIKE ?) AND Anul <> ?";
    QVariantList p{DateToStoredText(DTod->date()), DateToStoredText(DTDo->date()), QString("RMA"),
                   QString("EX%"), kT};
    static const char* fields[] = {"DWy", "NrR", "Alias"};
    const QString text = SearchText().trimmed();
    if (!text.isEmpty()) {
        sql += QString(" AND ") + LikeCI(fields[key]);
        // Dates are stored without dots, so these are removed before the prefix search: "2024.03"
        // becomes "202403" and finds March 2024.
        p << LikePattern(key == 0 ? QString(text).remove('.') : text, LikeMode::StartsWith);
    }
    Model->SetQuery(sql + " " + orders[key], p);
    Model->SetMarkedColumn(key);
    Model->CountAfterPaint([this](qint64 n) {
        setWindowTitle("Faktury VAT Marża [" + TSqlRowModel::CountText(n) + "]");
    }, CaptionCountCap);
    // The selection signal comes only when the current row moves; this call also covers a reload
    // that leaves it in place or returns no invoices.
    LoadCosts();
}

// Showing the window sets the period back to the whole current year, whatever range was chosen
// before.
void TFfakturyMar::FormShow() {
    DTod->setDate(QDate(QDate::currentDate().year(), 1, 1));
    DTDo->setDate(QDate(QDate::currentDate().year(), 12, 31));
    Refresh();
}

// Both areas are emptied first, so each early return leaves them blank and not with another
// invoice's data. A missing client leaves only the label empty; the costs are still read.
void TFfakturyMar::LoadCosts() {
    SG->setRowCount(0);
    HLB->clear();
    const int row = CurrentRow();
    const QString id = CurrentId();
    if (row < 0 || id.isEmpty()) return;
    const TSqlRow r = Model->Row(row);
    TDataSet c;
    if (!r.Str("IDk").isEmpty() &&
        OpenQuery(c, "SELECT * FROM " + Tab("klienci") + " WHERE ID = ?", {r.Str("IDk")}) && !c.Eof()) {
        QStringList lines{"<a href=\"mailto:" + c.Str("mail").toHtmlEscaped() + "\">" +
                              c.Str("mail").toHtmlEscaped() + "</a>",
                          "<b>" + c.Str("T1").toHtmlEscaped() + "</b>"};
        for (const char* t : {"T2", "Tk"})
            if (!c.Str(t).isEmpty()) lines << "<b>" + c.Str(t).toHtmlEscaped() + "</b>";
        lines << c.Str("Osoba").toHtmlEscaped()
              << "Płatność <b>" + c.Str("Fp").toHtmlEscaped() + "(" + c.Str("Dni") + ")</b> "
              << "Rabat <b>" + FormatAmount(c.Float("Rab")) + "</b> %";
        HLB->setText(lines.join("<br>"));
    }
    TDataSet e;
    if (!OpenQuery(e, "SELECT * FROM " + Tab("ewid") + " WHERE IDzzs = ? AND Anul <> ? ORDER BY IDe",
                   {id, kT}))
        return;
    for (int n = 0; !e.Eof(); e.Next(), ++n) {
        SG->insertRow(n);
        const QStringList cells{QString::number(n + 1), e.Str("Opis"), e.Str("Fakt"),
                                StoredDateToText(e.Str("Data"), "."), FormatAmount(e.Float("Ce")),
                                "usuń", "zmień"};
        for (int col = 0; col < cells.size(); ++col) {
            auto* it = new QTableWidgetItem(cells[col]);
            // The hidden values carry what the visible text cannot: the entry's key in column 0
            // and the stored form of the date in column 3. ChangeCost and DeleteCost read them
            // from there.
            if (col == 0) it->setData(Qt::UserRole, e.Str("IDe"));
            if (col == 3) it->setData(Qt::UserRole, e.Str("Data"));
            if (col == 4) it->setTextAlignment(int(Qt::AlignRight | Qt::AlignVCenter));
            SG->setItem(n, col, it);
        }
    }
}

void TFfakturyMar::AddCost() {
    const int row = CurrentRow();
    if (row < 0 || CurrentId().isEmpty()) return;
    const TSqlRow r = Model->Row(row);
    mode_ = "N";
    costId_.clear();
    // The invoice is remembered when the panel opens, so moving to another row before saving does
    // not send the cost to a different invoice.
    costInvoice_ = CurrentId();
    Lfa->setText(r.Str("NrR"));
    Ek->clear();
    Ef->clear();
    // The cost date starts as the invoice's own date, not today's.
    DT->setDate(QDate::fromString(r.Str("DWy").left(8), "yyyyMMdd"));
    Ew->setText(FormatAmount(0));
    PanR->show();
    Ek->setFocus();
}

void TFfakturyMar::ChangeCost(int costRow) {
    if (costRow < 0 || costRow >= SG->rowCount() || CurrentRow() < 0) return;
    mode_ = "Z";
    costId_ = SG->item(costRow, 0)->data(Qt::UserRole).toString();
    costInvoice_ = CurrentId();
    Lfa->setText(Model->Row(CurrentRow()).Str("NrR"));
    Ek->setText(SG->item(costRow, 1)->text());
    Ef->setText(SG->item(costRow, 2)->text());
    DT->setDate(QDate::fromString(SG->item(costRow, 3)->data(Qt::UserRole).toString(), "yyyyMMdd"));
    Ew->setText(SG->item(costRow, 4)->text());
    PanR->show();
    Ek->setFocus();
}

void TFfakturyMar::DeleteCost(int costRow) {
    if (costRow < 0 || costRow >= SG->rowCount()) return;
    if (AskYesNoDefaultNo("Czy usunąć pozycję ?") != mrYes) return;
    const TMarginCostResult res = DeleteMarginCost(SG->item(costRow, 0)->data(Qt::UserRole).toString());
    if (!res.ok) ShowErrorBox("Błąd", res.error);
    // The list is reloaded after a failure too, so an entry deleted elsewhere disappears from the
    // table.
    Refresh();
}

void TFfakturyMar::BzapClick() {
    if (costInvoice_.isEmpty()) return;
    if (Ek->text().trimmed().isEmpty()) return MH("Wprowadż koszt", Ek);
    if (!CheckNumberFields({Ew})) return;
    // Rounding comes before the test for zero, so an input of 0.004 is refused as if nothing had
    // been entered.
    const double amount = RoundTo(2, FieldNumber(Ew));
    if (amount == 0) return MH("Wprowadż wartość", Ew);
    const TMarginCostResult res = SaveMarginCost(costInvoice_, mode_ == "Z" ? costId_ : QString(),
                                                 Ek->text(), Ef->text(),
                                                 DateToStoredText(DT->date()), amount);
    if (!res.ok) {
        // A vanished entry is left alone.
        if (res.error != "Nie znaleziono pozycji") ShowErrorBox("Błąd", res.error);
        // The panel stays open with the typed values, and the list is not reloaded.
        return;
    }
    PanR->hide();
    Refresh();
}

void TFfakturyMar::DefaultAction(const QString& id) {
    if (!id.isEmpty()) PrintSalesDocument(id);
}

void TFfakturyMar::OperationClick(const QString& code) {
    const QString id = CurrentId();
    if (code == "NOWA") {
        QDialog* e = EnsureForm("TFfaktAddL");
        if (!e) return ShowNotice(NotAvailableText("NOWA"));
        SetField(e, "ClientID", QString());
        SetField(e, "OpenMode", "N");
        // "RMA" is one of the types LoadList selects, so the new invoice can appear after the
        // refresh if its date falls within the period.
        SetField(e, "DocKind", "RMA");
        ShowModal(e);
        return Refresh();
    }
    if (code == "KOSZT") return AddCost();
    if (code == "PAR" || code == "REJVM") {
        if (id.isEmpty()) return;
        const TSqlRow r = Model->Row(CurrentRow());
        // The cast gives null both when no form was created and when it is of another class, so
        // one test covers the two cases.
        auto* f = qobject_cast<TFfiskMar*>(EnsureForm("TFfiskMar"));
        if (!f) return ShowNotice(NotAvailableText("PAR"));
        const QString wsk = r.Str("WSK");
        // The question appears only if a receipt number is present and the fifth character of WSK
        // is "T". The size test comes first because wsk[4] needs at least five characters.
        if (!r.Str("RejPAR").isEmpty() && wsk.size() >= 5 && wsk[4] == 'T' &&
            AskYesNoDefaultNo("Z faktury wystawiono już paragon " + r.Str("RejPAR") + "\r" +
                              "Czy wystawić ponownie ?") != mrYes)
            return;
        f->Prepare(id, r.Str("NrR"), RoundTo(2, RoundTo(2, r.Float("Wart")) - RoundTo(2, r.Float("KoszVM"))));
        ShowModal(f);
        return Refresh();
    }
    if (code == "DRROZ") {
        if (!id.isEmpty()) PrintMarginSettlement(id, 1);
        return;
    }
    ShowNotice(NotAvailableText(code));
}

}  // namespace trovela
