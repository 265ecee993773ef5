/*
 * Lists accounting notes by period, client and search text, and starts the editor, deletion,
 * printouts, export and sums from the selected row. The filter widgets hold the state of a query:
 * Filter() copies them into a TNoteFilter and NoteListQuery turns that into SQL, a path shared by
 * LoadList and BsumClick, so list and sums obey the same conditions. The constructor only sets the
 * dates; FormShow asks for the first load, and later reloads go through RefreshList. NewNote and
 * EditNote pass a note id and a mode to the modal TFdNKAdd, then reload and reselect by that id.
 */
#include "registers/ledger/TFdNK.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Ids.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "printing/preview/DocumentPrints.h"
#include "registers/ledger/TFdNKAdd.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {

QPushButton* Button(const QString& name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so without this Enter in a filter field could
    // press one of them.
    b->setAutoDefault(false);
    return b;
}

// The position in this list is the meaning: CBokSelect passes the index to NotePresetPeriod and
// done() stores it in the ini file. Reordering the entries would change what a saved choice stands
// for.
const QStringList kPresets{"Dzisiaj", "Wczoraj", "1 tydzień", "Ostatnie 30 dni", "W tym miesiącu",
                           "W tym roku", "Od początku"};

}  // namespace

TFdNK::TFdNK(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFdNK");
    setWindowTitle("Noty Ksiegowe");
    ExportFileName = "notyksiegowe.xls";
    CBok = new QComboBox;
    CBok->setObjectName("CBok");
    CBok->addItems(kPresets);
    DTod = new QDateEdit;
    DTod->setObjectName("DTod");
    DTod->setDisplayFormat("dd MMM yyyy");
    DTdo = new QDateEdit;
    DTdo->setObjectName("DTdo");
    DTdo->setDisplayFormat("dd MMM yyyy");
    EAlias = new QLineEdit;
    EAlias->setObjectName("EAlias");
    AttachAutoComplete(EAlias, &TFkontrol::SLal);
    PageSz = new QTabBar;
    PageSz->setObjectName("PageSz");
    PageSz->addTab("Data (rrrrmmdd) ");
    PageSz->addTab("Nr Dok. ");
    PageSz->addTab("Treść ");
    Bflt = Button("Bflt", "Filtruj");
    Bsum = Button("Bsum", "Sumuj");
    FilterBar->insertWidget(0, new QLabel("F3 - Szukaj :"));
    FilterBar->addWidget(PageSz);
    FilterBar->addWidget(CBok);
    FilterBar->addWidget(DTod);
    FilterBar->addWidget(DTdo);
    FilterBar->addWidget(new QLabel("Dla klienta"));
    FilterBar->addWidget(EAlias);
    FilterBar->addWidget(Bflt);
    FilterBar->addWidget(Bsum);

    // LoadList refers to these columns by position: 0 is the date, 1 the number and 7 the text.
    // Inserting or moving a column means changing the numbers there too.
    SetColumns({{.field = "DWy", .caption = "Data", .width = 90,
                 .format = [](const QVariant& v) { return StoredDateToLongText(v.toString()); }},
                {.field = "NrR", .caption = "Nr Dokumentu", .width = 120},
                {.field = "Nazw", .caption = "Klient", .width = 220},
                {.field = "Wart", .caption = "Uznania", .width = 90, .align = Qt::AlignRight | Qt::AlignVCenter,
                 .format = [](const QVariant& v) { return FormatAmount(VariantRound2(v)); }},
                {.field = "Zap", .caption = "Obciążenia", .width = 90, .align = Qt::AlignRight | Qt::AlignVCenter,
                 .format = [](const QVariant& v) { return FormatAmount(VariantRound2(v)); }},
                {.field = "Wal", .caption = "Wal", .width = 40},
                {.caption = "Do zapłaty", .width = 90, .align = Qt::AlignRight | Qt::AlignVCenter,
                 .text = [](const TSqlRow& r) {
                     // Both amounts are rounded to two places first and the difference once more,
                     // as a binary subtraction can leave a residue: 0.30 - 0.10 gives
                     // 0.19999999999999998, which the outer rounding turns into 0.20.
                     return FormatAmount(RoundTo(2, VariantRound2(r.Value("Wart")) - VariantRound2(r.Value("WWart"))));
                 }},
                {.field = "Inf", .caption = "Treść", .width = 300}});
    // The link codes must match the strings compared in APoperacjeAnchorClick; a code without a
    // match there does nothing.
    Aoper->setText("<b>" + HtmlLink("NOWA", "F5 - Nowa Nota") + "</b><br>" + HtmlLink("EDYT", "Zmień") + "<br>" +
                   HtmlLink("USUN", "Usuń") + "<br>" + HtmlLink("DRUK", "Drukuj (oryginał)") + "<br>" +
                   HtmlLink("DRUKK", "Drukuj (kopia)") + "<br>" + HtmlLink("EXP", "Export do Excela"));
    Aoper->show();
    Mnot = new QPlainTextEdit;
    Mnot->setObjectName("Mnot");
    Mnot->setReadOnly(true);
    Mnot->setMaximumHeight(60);
    auto* notePanel = new QGroupBox(" Notatka");
    auto* nl = new QVBoxLayout(notePanel);
    nl->addWidget(Mnot);
    // Goes in just before the last item of Body. The sums panel below uses the same expression
    // after the count has grown by one, so it lands under the note and still before that last
    // item.
    Body->insertWidget(Body->count() - 1, notePanel);

    PanB = new QGroupBox;
    PanB->setObjectName("PanB");
    auto* pb = new QVBoxLayout(PanB);
    auto* pbTop = new QHBoxLayout;
    auto* exportSums = new TLinkLabel(HtmlLink("EXP", "Export (EXCEL, OpenOffice)"));
    auto* close = Button("AdvGlassButton1", "X");
    pbTop->addWidget(exportSums, 1);
    pbTop->addWidget(close);
    pb->addLayout(pbTop);
    SGs = new QTableWidget(1, 5);
    SGs->setObjectName("SGs");
    SGs->setHorizontalHeaderLabels({"Liczba", "Uznania", "Obciążenia", "Do zapłaty", "Waluta"});
    // Zero width keeps "Do zapłaty" out of sight, while BsumClick still fills the cell, so the
    // column numbers there count it.
    SGs->setColumnWidth(3, 0);
    SGs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pb->addWidget(SGs);
    PanB->hide();
    Body->insertWidget(Body->count() - 1, PanB);

    // Without a stored choice index 3, "Ostatnie 30 dni", applies. Text that is no number reads as
    // 0, and clamp keeps an index beyond the list inside it: 9 becomes 6.
    const int preset = LMDIni().ReadString("PARAM", "CBOK", "3").toInt();
    CBok->setCurrentIndex(std::clamp(preset, 0, int(kPresets.size()) - 1));
    // Sets the two dates without a query; the first load is left to FormShow.
    CBokSelect(false);

    // activated comes only from a choice made by the user, so setting the index in code does not
    // start a reload.
    connect(CBok, qOverload<int>(&QComboBox::activated), this, [this](int) { CBokSelect(true); });
    connect(Bflt, &QPushButton::clicked, this, [this] { RefreshList(); });
    connect(Bsum, &QPushButton::clicked, this, [this] { BsumClick(); });
    connect(close, &QPushButton::clicked, PanB, &QWidget::hide);
    connect(exportSums, &TLinkLabel::LinkClicked, this,
            [this](const QString&) { ExportGridToExcel(SGs->model(), "SumaNotKsiegowych.xls", 1, 0, 0); });
    connect(PageSz, &QTabBar::currentChanged, this, [this](int) {
        // A tab change before the first LoadList must not run a query. Afterwards the old search
        // text is selected, so typing on the new tab replaces it.
        if (!refreshed_) return;
        Esz->selectAll();
        RefreshList();
    });
    // Tied to the selection model the grid has at this moment; setting another model on the view
    // would replace it and the note text would stop following the row. With no current row the
    // text is emptied.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int r = CurrentRow();
        Mnot->setPlainText(r >= 0 ? Model->Value(r, "Notk").toString() : QString());
    });
}

void TFdNK::FormShow() { RefreshList(); }

// Overwrites both dates with the period of the preset, counted from today. Dates edited by hand
// afterwards stay until a preset is chosen again.
void TFdNK::CBokSelect(bool refresh) {
    const auto [from, to] = NotePresetPeriod(CBok->currentIndex(), QDate::currentDate());
    DTod->setDate(from);
    DTdo->setDate(to);
    if (refresh) RefreshList();
}

TNoteFilter TFdNK::Filter() const {
    TNoteFilter f;
    f.from = DTod->date();
    f.to = DTdo->date();
    f.alias = EAlias->text();
    f.tab = PageSz->currentIndex();
    f.search = SearchText();
    return f;
}

void TFdNK::LoadList() {
    refreshed_ = true;
    const TNoteFilter f = Filter();
    const TNoteQuery q = NoteListQuery(f, &order_);
    Model->SetQuery(q.sql, q.params);
    // Marks the column that the search works on. The text tab marks column 7 only while there is
    // something to search for, otherwise -1 for none.
    Model->SetMarkedColumn(f.tab == 0 ? 0 : f.tab == 1 ? 1 : (f.search.isEmpty() ? -1 : 7));
    Lh->setText(" Noty Księgowe ( <FONT color=\"#FF8040\">" + TSqlRowModel::CountText(Model->TotalCount()) +
                "</FONT> )");
    // On the date and number tabs the search text moves the selection to the row found. The date
    // is looked up in the stored field DWy, not in the long form displayed, hence the "rrrrmmdd"
    // in the tab caption. If nothing is found, no row is selected here.
    if (f.tab != 2 && !f.search.isEmpty()) {
        const int r = Model->Locate(f.tab == 0 ? "DWy" : "NrR", f.search);
        if (r >= 0) SelectRow(r);
    }
}

void TFdNK::NewNote() {
    auto* f = EnsureFdNKAdd<TFdNKAdd>();
    if (!f) return;
    // The id is made before the editor opens and kept in a local variable, because the editor
    // clears its own NoteID on closing and SelectId needs it afterwards.
    const QString id = NewRecordId("NK");
    f->Mode = "N";
    f->NoteID = id;
    ShowModal(f);
    RefreshList();
    SelectId(id);
}

void TFdNK::EditNote() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    auto* f = EnsureFdNKAdd<TFdNKAdd>();
    if (!f) return;
    f->Mode = "E";
    f->NoteID = id;
    ShowModal(f);
    // Reloads whatever ShowModal answers: F12 and the print buttons in the editor save without
    // closing it, so even a dismissed editor may have changed the note.
    RefreshList();
    SelectId(id);
}

void TFdNK::DeleteNote() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (RestrictedUser) {
        ShowNotice("Nie masz uprawnień");
        return;
    }
    if (AskYesNoDefaultNo("Usunąć dokument ?") != mrYes) return;
    QString error;
    // A refusal is shown with its reason, and the list is reloaded in either case.
    if (!DeleteAccountingNote(id, &error)) ShowNotice(error);
    RefreshList();
}

void TFdNK::PrintNote(const QString& variant) {
    const QString id = CurrentId();
    if (!id.isEmpty()) PrintAccountingNote(id, variant, false);
}

void TFdNK::APoperacjeAnchorClick(const QString& code) {
    if (code == "NOWA") NewNote();
    if (code == "EDYT") EditNote();
    if (code == "USUN") DeleteNote();
    if (code == "DRUK") PrintNote("o");
    if (code == "DRUKK") PrintNote("k");
    if (code == "EXP") ExportDbGridToExcel(DBG, "notyksiegowe.xls");
}

// Sums by the filter fields as they stand at the click, not by the rows loaded last. Each entry of
// the result becomes one row, with its currency in the last cell; a failed query shows the error
// and leaves the earlier rows in the table.
void TFdNK::BsumClick() {
    PanB->show();
    const auto sums = NoteSums(NoteListQuery(Filter(), &order_), DomesticCurrency);
    if (!sums) {
        ShowNotice(LastExecError);
        return;
    }
    SGs->setRowCount(int(sums->size()));
    for (int r = 0; r < sums->size(); ++r) {
        const TNoteSums& s = (*sums)[r];
        const QStringList cells{QString::number(s.count), FormatAmount(s.credit), FormatAmount(s.debit),
                                FormatAmount(s.toPay), s.currency};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 1 && c <= 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            SGs->setItem(r, c, item);
        }
    }
}

// Keeps the preset index for the next time the window is built. The dates themselves are not
// stored.
void TFdNK::done(int result) {
    LMDIni().WriteString("PARAM", "CBOK", QString::number(CBok->currentIndex()));
    TListWindow::done(result);
}

}  // namespace trovela
