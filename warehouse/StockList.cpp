/*
 * Builds the SELECT for a period's warehouse documents and shows it in a window whose filters,
 * columns and links depend on kind_. The constructor creates only the filter controls the kind
 * needs; the others stay null, and LoadList passes an empty filter in their place. LoadList turns
 * the controls into a query through StockListQuery and gives it to Model, while a change of the
 * current row runs RefreshLines, which loads that document's lines into LinesModel. Links arrive
 * as codes in OperationClick and ActionClick, and a closed editor or a confirmed delete ends in
 * Refresh.
 */
#include "warehouse/StockList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/forms/DropDownCombo.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "database/Schema.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"
#include "warehouse/KitAssembly.h"
#include "warehouse/StockDocs.h"

namespace trovela {

// Grows the SQL and its parameters side by side. The placeholders are positional, so each
// condition must add its value in the same step and in the same order. An empty filter adds
// nothing and so lets every value through; only the kind and the exclusion of cancelled documents
// are unconditional.
TStockListQuery StockListQuery(const QString& kind, const QDate& from, const QDate& to,
                               bool allDates, const QString& rej, const QString& source,
                               const QString& target, const QString& kitCode,
                               const QString& componentCode, int order) {
    TStockListQuery q;
    // Alodb is selected twice: as AlOdb it fills the target warehouse column of MM, and under the
    // name KitKod the goods code column of KPL. Every column the window reads from a row, such as
    // Inf or BankN, must be in this list.
    QString cols = "d.ID, d.Dwy, d.NrR, d.Rej, d.Alias, d.AlOdb, d.Wart, d.V1, d.UZ, d.Inf, "
                   "d.RejPAR, d.RejPRO, d.Alodb AS KitKod, d.Zap, d.Bank, d.BankN";
    // Both sums take just the document's lines of its own Typ that are not cancelled. A document
    // with no such lines gets NULL here rather than 0, as SUM over no rows does in SQL.
    if (kind == "PW" || kind == "RW")
        cols += ", (SELECT SUM(s.il) FROM " + Tab("spec") +
                " s WHERE s.IDf = d.ID AND s.Typ = d.Typ AND s.Anul <> 'T') AS SumIl"
                ", (SELECT SUM(s.il * s.Cz) FROM " +
                Tab("spec") + " s WHERE s.IDf = d.ID AND s.Typ = d.Typ AND s.Anul <> 'T') AS SumWart";
    // The register's and the operator's orders are read by their indexes, whatever the engine's
    // statistics say (the date's index with a sort of the period was chosen).
    static const QStringList kRegisterOrder{"Typ", "Rej", "Rok DESC", "Mc DESC", "Nr DESC", "ID", "Dwy", "Anul"};
    static const QStringList kOperatorOrder{"Typ", "UZ", "Dwy DESC", "ID DESC", "Anul"};
    // Each index list starts with Typ, which the WHERE fixes to one value, and then repeats the
    // columns of the matching ORDER BY below, so rows come off the index already sorted. A change
    // to either ORDER BY needs the same change in its list.
    const QString hint = order == 1   ? IndexedBy("dok", kRegisterOrder)
                         : order == 2 ? IndexedBy("dok", kOperatorOrder)
                                      : QString();
    q.sql = "SELECT " + cols + " FROM " + Tab("dok") + " d" + hint + " WHERE d.Typ = ? AND d.Anul <> ?";
    q.params << kind << QString("T");
    // Both ends of the period are included, so from and to on the same day give that day's
    // documents. With allDates the two dates are not used at all.
    if (!allDates) {
        q.sql += " AND d.Dwy >= ? AND d.Dwy <= ?";
        q.params << DateToStoredText(from) << DateToStoredText(to);
    }
    if (!rej.isEmpty()) {
        q.sql += " AND d.Rej = ?";
        q.params << rej;
    }
    if (!source.isEmpty()) {
        q.sql += " AND d.Alias = ?";
        q.params << source;
    }
    if (!target.isEmpty()) {
        q.sql += " AND d.AlOdb = ?";
        q.params << target;
    }
    // A kit assembly's row points to its two documents: Bank holds the ID of the one whose lines
    // include the kit, and BankN the ID of the one with the components. The codes are compared
    // whole, so part of a code finds nothing.
    if (!kitCode.isEmpty()) {
        q.sql += " AND d.Bank IN (SELECT IDf FROM " + Tab("spec") + " WHERE Kod = ? AND Anul <> 'T')";
        q.params << kitCode;
    }
    if (!componentCode.isEmpty()) {
        q.sql += " AND d.BankN IN (SELECT IDf FROM " + Tab("spec") + " WHERE Kod = ? AND Anul <> 'T')";
        q.params << componentCode;
    }
    // ID closes each order, so documents that agree in the other columns still come in a fixed
    // sequence. By date and by operator it runs downwards, which puts the higher ID first within
    // one day.
    q.sql += order == 1   ? " ORDER BY d.Rej, d.Rok DESC, d.Mc DESC, d.Nr DESC, d.ID"
             : order == 2 ? " ORDER BY d.UZ, d.Dwy DESC, d.ID DESC"
                          : " ORDER BY d.Dwy DESC, d.ID DESC";
    return q;
}

// Both dates belong to the period, so the index 2 entry spans eight days: on the 15th it runs from
// the 8th to the 15th. The cases follow the order of the entries added to CBok, and the two must
// be changed together.
std::pair<QDate, QDate> TStockList::PeriodOf(int index, const QDate& today) {
    switch (index) {
        case 0: return {today, today};
        case 1: return {today.addDays(-1), today.addDays(-1)};
        case 2: return {today.addDays(-7), today};
        case 3: return {today.addDays(-30), today};
        case 4: return {FirstDayOfMonth(today), LastDayOfMonth(today)};
        case 5: return {FirstDayOfYear(today), LastDayOfYear(today)};
        // The last entry, "Od początku", lands here, as does an index outside the list. The end is
        // the last day of the year and not today, so documents dated ahead within the year are
        // still listed.
        default: return {QDate(2000, 1, 1), LastDayOfYear(today)};
    }
}

TStockList::TStockList(const QString& kind, const QString& caption, const QString& heading,
                       const QString& editorClass, QWidget* parent)
    : TListWindow(parent), kind_(kind), caption_(caption), editor_(editorClass) {
    setWindowTitle(caption);
    resize(1200, 680);
    Lh->setText("<b>" + heading + "</b>");
    ExportFileName = kind + ".xls";
    Esz->hide();
    const QDate today = QDate::currentDate();
    DTod = new QDateEdit(FirstDayOfMonth(today));
    DTod->setObjectName("DTod");
    DTdo = new QDateEdit(LastDayOfMonth(today));
    DTdo->setObjectName("DTdo");
    for (QDateEdit* d : {DTod, DTdo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat("dd.MM.yyyy");
    }
    FilterBar->addWidget(new QLabel("Od"));
    FilterBar->addWidget(DTod);
    FilterBar->addWidget(new QLabel("Do"));
    FilterBar->addWidget(DTdo);
    if (kind_ == "PW" || kind_ == "RW") {
        CBok = new QComboBox;
        CBok->setObjectName("CBok");
        CBok->addItems({"Dzisiaj", "Wczoraj", "1 tydzień", "Ostatnie 30 dni", "W tym miesiącu",
                        "W tym roku", "Od początku"});
        // Entry 4 is the current month, the same period the two date fields were just given, so
        // the combo and the dates agree when the window opens.
        CBok->setCurrentIndex(4);
        FilterBar->addWidget(CBok);
        // The activated signal comes only from the user's choice, not from setCurrentIndex. An
        // entry merely fills the two date fields; the query reads those, so the user can still
        // adjust them and press "Filtruj".
        connect(CBok, &QComboBox::activated, this, [this](int i) {
            const auto [f, t] = PeriodOf(i, QDate::currentDate());
            DTod->setDate(f);
            DTdo->setDate(t);
            Refresh();
        });
    }
    if (kind_ == "PW") {
        CBr = new QComboBox;
        CBr->setObjectName("CBr");
        FilterBar->addWidget(CBr);
    }
    if (kind_ == "MM") {
        CBidx = new QComboBox;
        CBidx->setObjectName("CBidx");
        CBidx->addItems({"Daty", "Rejestru", "Operatora"});
        FilterBar->addWidget(new QLabel("W/g"));
        FilterBar->addWidget(CBidx);
        connect(CBidx, &QComboBox::activated, this, [this] { Refresh(); });
        Cball = new QCheckBox("Wszystkie");
        Cball->setObjectName("Cball");
        FilterBar->addWidget(Cball);
        // The warehouses named on the live MM documents are read by a pass over every MM of the
        // firm: when the user first comes to either combo, not each time the list opens.
        auto* from = new TDropDownCombo;
        auto* to = new TDropDownCombo;
        // One fill serves both combos: whichever is used first fills the two. The pointers are
        // captured by value because the lambda outlives the constructor.
        const auto fill = [from, to] {
            for (QComboBox* c : {static_cast<QComboBox*>(from), static_cast<QComboBox*>(to)}) {
                // A combo that already has entries is left alone, so the first use of the second
                // one does not add the names again. The blank entry comes first and means no
                // filter, as StockListQuery drops an empty warehouse.
                if (c->count() > 0) continue;
                c->addItem(QString());
                TDataSet ds;
                if (OpenQuery(ds, "SELECT DISTINCT Alias FROM " + Tab("dok") + " WHERE Typ = 'MM' AND Anul <> 'T'"))
                    for (; !ds.Eof(); ds.Next()) c->addItem(ds.Str("Alias"));
            }
        };
        from->AtFirstUse = fill;
        to->AtFirstUse = fill;
        CBm1 = from;
        CBm1->setObjectName("CBm1");
        CBm2 = to;
        CBm2->setObjectName("CBm2");
        FilterBar->addWidget(new QLabel("Z mag."));
        FilterBar->addWidget(CBm1);
        FilterBar->addWidget(new QLabel("Do mag."));
        FilterBar->addWidget(CBm2);
        connect(Cball, &QCheckBox::clicked, this, [this] { Refresh(); });
    }
    if (kind_ == "KPL") {
        Ekpw = new QLineEdit;
        Ekpw->setObjectName("Ekpw");
        Ekrw = new QLineEdit;
        Ekrw->setObjectName("Ekrw");
        FilterBar->addWidget(new QLabel("Zawiera towar w (PW)"));
        FilterBar->addWidget(Ekpw);
        FilterBar->addWidget(new QLabel("Zawiera towar w (RW)"));
        FilterBar->addWidget(Ekrw);
    }
    auto* Bflt = new QPushButton("Filtruj");
    Bflt->setObjectName("Bflt");
    FilterBar->addWidget(Bflt);
    FilterBar->addStretch(1);
    connect(Bflt, &QPushButton::clicked, this, [this] { Refresh(); });

    const auto date = [](const QVariant& v) { return StoredDateToLongText(v.toString()); };
    const auto qty = [](const QVariant& v) { return FormatQuantity(v); };
    const auto amount = [](const QVariant& v) { return FormatAmount(v); };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    QList<TColumn> cols{{.field = "Dwy", .caption = "Data", .width = 100, .format = date},
                        {.field = "NrR", .caption = "Rejestr", .width = 150}};
    if (kind_ == "MM") {
        // For MM the quantity comes from the header's Wart, which is why its query carries no sum
        // over the lines.
        cols << TColumn{.field = "Alias", .caption = "Z magazynu", .width = 90}
             << TColumn{.field = "AlOdb", .caption = "Do magazynu", .width = 90}
             << TColumn{.field = "Wart", .caption = "Razem ilość", .width = 90, .align = right, .format = qty};
    } else if (kind_ == "KPL") {
        cols << TColumn{.field = "Alias", .caption = "Magazyn", .width = 80}
             << TColumn{.field = "RejPAR", .caption = "PW", .width = 120}
             << TColumn{.field = "RejPRO", .caption = "RW", .width = 120}
             << TColumn{.field = "KitKod", .caption = "Kod towaru", .width = 120}
             << TColumn{.field = "Zap", .caption = "Ilość", .width = 80, .align = right, .format = qty};
    } else {
        cols << TColumn{.field = "Alias", .caption = "Magazyn", .width = 80}
             << TColumn{.field = "SumIl", .caption = "Razem ilość", .width = 90, .align = right, .format = qty};
        if (kind_ == "PW")
            cols << TColumn{.field = "SumWart", .caption = "Razem wartość", .width = 100, .align = right,
                            .format = amount};
    }
    cols << TColumn{.field = "UZ", .caption = "Operator", .width = 90};
    SetColumns(cols);

    // The codes given to HtmlLink are the ones OperationClick compares, so a new link needs a
    // branch there too. KPL gets no change, print or export link.
    Aoper->setText(kind_ == "KPL"
                       ? HtmlLink("NOWA", "Kompletacja na bieżąco") + "<br>" +
                             HtmlLink("NWG", "Kompletacja Wyr. Got.") + "<br>" + HtmlLink("USUN", "Usuń")
                       : HtmlLink("NOWA", "F5 - Nowy dokument") + "<br>" +
                             HtmlLink("EDYT", kind_ == "PW" ? "Zmień" : "Zmień dokument") + "<br>" +
                             HtmlLink("USUN", "Usuń") + "<br>" + HtmlLink("DRUK", "Drukuj dokument") +
                             (kind_ == "MM" ? QString() : "<br>" + HtmlLink("EX", "Export")));
    Aoper->show();

    auto* lower = new QHBoxLayout;
    auto* linesBox = new QVBoxLayout;
    linesBox->addWidget(new QLabel(kind_ == "KPL" ? "Pozycje dokumentu RW (zdjęcie ze stanu)"
                                                  : "Pozycje dokumentu"));
    DBGs = new QTableView;
    DBGs->setObjectName("DBGs");
    LinesModel = new TSqlRowModel(this);
    QList<TColumn> lc{{.field = "Kod", .caption = "Kod towaru", .width = 120},
                      {.field = "Nazw", .caption = "Nazwa towaru", .width = 260},
                      {.field = "il", .caption = "Ilość", .width = 80, .align = right, .format = qty}};
    if (kind_ == "PW" || kind_ == "RW")
        lc << TColumn{.field = "Cz", .caption = "Cena zakupu", .width = 90, .align = right, .format = amount};
    if (kind_ == "PW")
        lc << TColumn{.caption = "Wartość zakupu", .width = 100, .align = right,
                      .text = [](const TSqlRow& r) {
                          // The value is worked out per row from the rounded factors and then
                          // rounded to 2 decimals: a quantity of 0.333 at 10.05 gives 3.34665,
                          // shown as 3.35. The column has no field of its own, so il and Cz must
                          // stay in the SELECT of RefreshLines.
                          return FormatAmount(RoundTo(2, VariantRound3(r.Value("il")) * VariantRound2(r.Value("Cz"))));
                      }}
           << TColumn{.field = "sn", .caption = "S/N", .width = 80}
           << TColumn{.field = "Gr", .caption = "Grupa", .width = 80};
    if (kind_ == "KPL")
        lc << TColumn{.field = "CN", .caption = "Cena netto", .width = 90, .align = right, .format = amount}
           << TColumn{.field = "CB", .caption = "Cena brutto", .width = 90, .align = right, .format = amount};
    LinesModel->SetColumns(lc);
    DBGs->setModel(LinesModel);
    DBGs->setMaximumHeight(200);
    linesBox->addWidget(DBGs);
    lower->addLayout(linesBox, 3);
    if (kind_ != "MM" && kind_ != "KPL") {
        auto* noteBox = new QVBoxLayout;
        noteBox->addWidget(new QLabel("Notatka"));
        Mnot = new QPlainTextEdit;
        Mnot->setObjectName("Mnot");
        Mnot->setReadOnly(true);
        Mnot->setMaximumHeight(200);
        noteBox->addWidget(Mnot);
        lower->addLayout(noteBox, 1);
    }
    Body->addLayout(lower);
    // Connected last, since RefreshLines uses LinesModel and Mnot. The connection belongs to the
    // selection model DBG has now; setting another model on the view would give it a new one, and
    // the lines would stop following the current row.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { RefreshLines(); });
}

// Registers are filled in on showing, and only when dane exists. The blank entry goes in after the
// fill to stand first, and choosing it lists the documents of every register before the first
// Refresh reads the combo.
void TStockList::FormShow() {
    if (CBr && dane) {
        dane->FillRegisterCombo(CBr, "PW");
        CBr->insertItem(0, QString());
        CBr->setCurrentIndex(0);
    }
    Refresh();
}

void TStockList::LoadList() {
    const TStockListQuery q =
        StockListQuery(kind_, DTod->date(), DTdo->date(), Cball && Cball->isChecked(),
                       CBr ? CBr->currentText() : QString(), CBm1 ? CBm1->currentText() : QString(),
                       CBm2 ? CBm2->currentText() : QString(), Ekpw ? Ekpw->text().trimmed() : QString(),
                       Ekrw ? Ekrw->text().trimmed() : QString(), CBidx ? CBidx->currentIndex() : 0);
    Model->SetQuery(q.sql, q.params);
    // The caption counts up to CaptionCountCap documents once the page is painted: a year of
    // documents is never counted through while the user waits for the list.
    Model->CountAfterPaint(
        [this](qint64 n) { setWindowTitle(caption_ + " [" + TSqlRowModel::CountText(n) + "]"); },
        CaptionCountCap);
    // Called directly, because a new query need not make the selection model report a change of
    // row, and the lines and note of the previous document would then stay on screen.
    RefreshLines();
}

// Loads the lines and the note of the current document. With no current row, or one beyond the
// rows of a shortened list, it empties both and runs no query.
void TStockList::RefreshLines() {
    const int row = CurrentRow();
    if (row < 0 || row >= Model->rowCount()) {
        LinesModel->Clear();
        if (Mnot) Mnot->clear();
        return;
    }
    const TSqlRow r = Model->Row(row);
    if (Mnot) Mnot->setPlainText(r.Str("Inf"));
    const QString doc = kind_ == "KPL" ? r.Str("BankN") : r.Id();
    // A kit assembly without its issue of components (BankN empty) has no lines to show, and none
    // are asked for: the lines of no document are sought among every line (a goods issue's lines
    // have none), which takes the engine a pass over them.
    if (doc.isEmpty()) return LinesModel->Clear();
    // Lines are stored under a type that can differ from the list's kind: MM lines are read as
    // "MMM", and a kit assembly shows the lines of its RW, whose ID was taken from BankN above. PW
    // and RW use their own kind.
    const QString typ = kind_ == "MM" ? QString("MMM") : kind_ == "KPL" ? QString("RW") : kind_;
    LinesModel->SetQuery("SELECT ID, Kod, Nazw, il, Cz, CN, CB, sn, Gr, Mag, Typ FROM " + Tab("spec") +
                             " WHERE IDf = ? AND Typ = ? AND Anul <> ? ORDER BY ID",
                         {doc, typ, QString("T")});
}

// OpenMode has to be set before ShowModal, which returns only when the editor closes. The list is
// then reloaded whatever the outcome, since the editor writes lines before its final save.
void TStockList::NewDocument() {
    QDialog* f = EnsureForm(editor_);
    if (!f) return ShowNotice(NotAvailableText(kind_));
    SetField(f, "OpenMode", "N");
    ShowModal(f);
    Refresh();
}

namespace {
const char kNoDocument[] = "Nie wybrano dokumentu";
}

void TStockList::EditDocument() {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoDocument);
    // A kit assembly cannot be changed, so the call ends here without a message; it can still be
    // deleted.
    if (kind_ == "KPL") return;
    QDialog* f = EnsureForm(editor_);
    if (!f) return ShowNotice(NotAvailableText(kind_));
    SetField(f, "OpenMode", "E");
    SetField(f, "DocID", id);
    ShowModal(f);
    Refresh();
}

// Asks first, with No as the default answer, and deletes a kit assembly through its own routine. A
// failure is shown and the list is still reloaded, while any answer but Yes leaves it as it was.
void TStockList::DeleteDocument() {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoDocument);
    if (kind_ == "KPL") {
        if (AskYesNoDefaultNo("Usunąć kompleatację ?") != mrYes) return;
        QString error;
        if (!DeleteKitAssembly(id, &error)) ShowNotice(error);
    } else {
        if (AskYesNoDefaultNo("Usunąć dokument ?") != mrYes) return;
        const TStockResult r = DeleteStockDocument(id);
        if (!r.ok) ShowNotice(r.error);
    }
    Refresh();
}

void TStockList::PrintDocument() {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoDocument);
    PrintStockDocument(id, kind_ == "RW" ? 1 : 0);
}

// Turns a link's code into its operation; an unknown code does nothing. "EX" needs ListExporter to
// be set, and "NWG" opens a form of its own instead of editor_.
void TStockList::OperationClick(const QString& code) {
    if (code == "NOWA") NewDocument();
    else if (code == "EDYT") EditDocument();
    else if (code == "USUN") DeleteDocument();
    else if (code == "DRUK") PrintDocument();
    else if (code == "EX") {
        if (!ListExporter) return ShowNotice(NotAvailableText("EX"));
        ExportClick();
    }
    else if (code == "NWG") {
        QDialog* f = EnsureForm("TFzuz");
        if (!f) return ShowNotice(NotAvailableText("NWG"));
        ShowModal(f);
        Refresh();
    }
}

// Only the first letter counts for change and delete, and both work on the document CurrentId
// gives, not on the id passed in. Other codes go on to the base window.
void TStockList::ActionClick(const QString& code, const QString& id) {
    if (code.startsWith('Z')) EditDocument();
    else if (code.startsWith('U')) DeleteDocument();
    else TListWindow::ActionClick(code, id);
}

}  // namespace trovela
