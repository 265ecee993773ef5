/*
 * Browses goods turnover line by line, sums and exports it, and corrects single lines or a code
 * throughout. The controls are the one source of the selection: Filter() turns them into a
 * TTurnoverFilter, which the list, the line count, the sums and the export each ask for afresh.
 * Corrections start from a link in the operations panel; some run at once, others store their code
 * in STco and open the change panel, where BzamClick finishes them. They end in AfterCorrection,
 * which reloads the list. The right to see purchase prices is checked wherever those prices could
 * be shown, exported or changed.
 */
#include "registers/analyses/TFDowM.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "core/Texts.h"
#include "printing/preview/DocumentPrints.h"
#include "registers/analyses/AnalysisKit.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

using namespace named;

namespace {

// These texts work as keys as well as captions: Filter() compares the last one, and CBokClick
// passes the chosen one to PresetPeriod. Their positions matter too, since the stored setting is
// an index from 0 to 5.
const QStringList kPresets{"Dzisiaj", "Wczoraj", "1 tydzień", "W tym miesiącu", "W tym roku",
                           "Od początku"};

QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items = {}) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

// Asked anew on each use, so the hidden columns, the sums, the export and the cost change follow
// the same right.
bool MaySeePurchase() { return HasRight(RightC1, "N"); }

}  // namespace

TFDowM::TFDowM(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFDowM");
    setWindowTitle("Analiza obrotów");
    Lh->setText("<b>Analizuj obroty w Magazynie</b>");
    ExportFileName = "Obroty.xls";

    PanFiltr = new QGroupBox(" Filtrowanie", this);
    PanFiltr->setObjectName("PanFiltr");
    auto* g = new QGridLayout(PanFiltr);
    int row = 0;
    auto add = [&](const QString& label, QWidget* w, QWidget* extra = nullptr) {
        g->addWidget(new QLabel(label, PanFiltr), row / 3, (row % 3) * 3);
        g->addWidget(w, row / 3, (row % 3) * 3 + 1);
        if (extra) g->addWidget(extra, row / 3, (row % 3) * 3 + 2);
        ++row;
    };
    Etow = Edit(PanFiltr, "Etow");
    BszT = Button(PanFiltr, "BszT", "...");
    add("Kod towaru", Etow, BszT);
    En = Edit(PanFiltr, "En");
    add("Nazwa", En);
    EAlias = Edit(PanFiltr, "EAlias");
    BszK = Button(PanFiltr, "BszK", "...");
    add("Klient", EAlias, BszK);
    CBgk = Combo(PanFiltr, "CBgk");
    add("Gr. klientów", CBgk);
    CBgt = Combo(PanFiltr, "CBgt");
    add("Gr towarów", CBgt);
    CBro = Combo(PanFiltr, "CBro",
                 {"-->Wszystkie", "->Przychodowe", "<-Rozchodowe", "VAT", "ZAK", "PAR", "RAC", "WZ",
                  "PZ", "KSM", "KSP", "KZM", "KZP", "MMM", "MMP", "PW", "RW", "RKO", "VKO"});
    add("Typ", CBro);
    CBrej = Combo(PanFiltr, "CBrej");
    add("Rejestr", CBrej);
    CBTyp = Combo(PanFiltr, "CBTyp", {"-->Wszystkie", "Towary", "Usługi", "Koszty", "Komis"});
    add("Rodzaj", CBTyp);
    CBakw = Combo(PanFiltr, "CBakw");
    add("Akwizytor", CBakw);
    CBm = Combo(PanFiltr, "CBm");
    add("Magazyn", CBm);
    ChPRO = new QCheckBox("Bez Pro-form", PanFiltr);
    ChPRO->setObjectName("ChPRO");
    ChPRO->setChecked(true);
    ChVZA = new QCheckBox("Bez FV Wew.", PanFiltr);
    ChVZA->setObjectName("ChVZA");
    ChVZA->setChecked(true);
    g->addWidget(ChPRO, row / 3 + 1, 0, 1, 2);
    g->addWidget(ChVZA, row / 3 + 1, 3, 1, 2);
    CBok = Combo(PanFiltr, "CBok", kPresets);
    DTod = new QDateEdit(QDate::currentDate(), PanFiltr);
    DTod->setObjectName("DTod");
    DTdo = new QDateEdit(QDate::currentDate(), PanFiltr);
    DTdo->setObjectName("DTdo");
    for (QDateEdit* d : {DTod, DTdo}) {
        d->setDisplayFormat("dd.MM.yyyy");
        d->setCalendarPopup(true);
    }
    g->addWidget(new QLabel("Za okres", PanFiltr), row / 3 + 2, 0);
    g->addWidget(CBok, row / 3 + 2, 1);
    g->addWidget(DTod, row / 3 + 2, 3);
    g->addWidget(DTdo, row / 3 + 2, 4);
    Bflt = Button(PanFiltr, "Bflt", "Filtruj");
    g->addWidget(Bflt, row / 3 + 2, 7);
    Body->insertWidget(1, PanFiltr);

    CBidx = Combo(this, "CBidx",
                  {"Data ( rrrrmmdd )", "Faktura", "Kod towaru", "Nazwa towaru", "Klient"});
    CBNB = Combo(this, "CBNB", {"netto", "brutto"});
    CBNB->setItemData(0, QColor(0xCC, 0xFF, 0xCC), Qt::BackgroundRole);
    CBNB->setItemData(1, QColor(0xCC, 0xCC, 0xFF), Qt::BackgroundRole);
    Bope = Button(this, "Bope", "Ukryj Operacje");
    Bkliakt = Button(this, "Bkliakt", "Aktualizuj dane o klientach");
    FilterBar->addWidget(new QLabel("Pokaż cenę", this));
    FilterBar->addWidget(CBNB);
    FilterBar->addWidget(CBidx);
    FilterBar->addWidget(Bope);
    FilterBar->addWidget(Bkliakt);

    // The detail of the current line, the sums and the change panel.
    auto* bottom = new QHBoxLayout;
    Mn = new QPlainTextEdit(this);
    Mn->setObjectName("Mn");
    Mn->setReadOnly(true);
    Mn->setMaximumHeight(60);
    HLB = new QLabel(this);
    HLB->setObjectName("HLB");
    bottom->addWidget(Mn, 1);
    bottom->addWidget(HLB, 1);
    auto* sums = new QGridLayout;
    Si = new QLabel("0", this);
    Sz = new QLabel(FormatPurchasePrice(0), this);
    Sn = new QLabel(FormatSalePrice(0), this);
    Sb = new QLabel(FormatSalePrice(0), this);
    const char* names[] = {"Si", "Sz", "Sn", "Sb"};
    const QStringList captions{"Suma  ilość", "w cenie zak.", "w cenie sp. netto",
                               "w cenie sp. brutto"};
    QLabel* labels[] = {Si, Sz, Sn, Sb};
    for (int i = 0; i < 4; ++i) {
        labels[i]->setObjectName(names[i]);
        sums->addWidget(new QLabel(captions[i], this), 0, i);
        sums->addWidget(labels[i], 1, i);
    }
    Bsum = Button(this, "Bsum", "Sumuj");
    sums->addWidget(Bsum, 1, 4);
    bottom->addLayout(sums);
    Runner = new TAnalysisRunner(this);
    // A second runner keeps the line count, started whenever the list loads, apart from the sums
    // the user asks for. Only Runner has its progress bar and button placed in the layout.
    Counter = new TAnalysisRunner(this);
    Counter->ProgressDelayMs = -1;
    bottom->addWidget(Runner->Progress);
    bottom->addWidget(Runner->Bprz);
    // Inserted before the last item of Body; the change panel is later inserted the same way and
    // so comes right below this row.
    Body->insertLayout(Body->count() - 1, bottom);

    PanZ = new QGroupBox("Zmień", this);
    PanZ->setObjectName("PanZ");
    auto* z = new QHBoxLayout(PanZ);
    Lz = new QLabel("z kodu", PanZ);
    E1 = Edit(PanZ, "E1");
    Lna = new QLabel("na kod", PanZ);
    Ekod = Edit(PanZ, "Ekod");
    Bzam = Button(PanZ, "Bzam", "Zamień");
    Lzam = new TLinkLabel(HtmlLink("X", "zamknij"), PanZ);
    Lzam->setObjectName("Lzam");
    for (QWidget* w : std::initializer_list<QWidget*>{Lz, E1, Lna, Ekod, Bzam, Lzam})
        z->addWidget(w);
    PanZ->hide();
    Body->insertWidget(Body->count() - 1, PanZ);

    // The first argument of each link is the code PanOpAnchorClick compares, so a code changed
    // here must be changed there and in BzamClick.
    Aoper->setText(HtmlLink("ZKODP", "Zmień Kod") + "<br>" + HtmlLink("ZKODY", "Zamień Kody") +
                   "<br>" + HtmlLink("ZK", "Zmień koszt") + "<br>" + HtmlLink("ZM", "Zmień mag.") +
                   "<br>" + HtmlLink("US", "Usuń") + "<br><br>" +
                   HtmlLink("EXP", "Exportuj do Excela"));
    Aoper->show();

    // FormShow hides columns by position: 3 is the warehouse, and 9, 10 and 11 are purchase price,
    // profitability and profit. Inserting or moving a column before them means changing those
    // numbers, or purchase data would be shown to users without the right.
    SetColumns({{.field = "Typ", .caption = "Typ", .width = 40},
                {.field = "Data", .caption = "Data", .width = 75,
                 .format = [](const QVariant& v) { return StoredDateToText(VariantToStr(v), "."); }},
                {.field = "NrR", .caption = "Nr Dokumentu", .width = 110},
                {.field = "Mag", .caption = "Mag", .width = 40},
                {.field = "Kod", .caption = "Kod towaru", .width = 90},
                {.field = "Nazw", .caption = "Nazwa towaru", .width = 200},
                {.field = "Alias", .caption = "Klient", .width = 100},
                {.field = "il", .caption = "Ilość", .width = 60, .align = Qt::AlignRight,
                 .format = [](const QVariant& v) { return FormatQuantity(v); }},
                {.field = "CN", .caption = "Cena Sprzedaży", .width = 80, .align = Qt::AlignRight,
                 .text = [this](const TSqlRow& r) {
                     // One column serves both prices, so switching CBNB changes its content but
                     // not the layout. Lines with PR equal to "P" use the sale price format,
                     // others the purchase price format.
                     const QVariant v = r.Value(CBNB->currentIndex() == 1 ? "CB" : "CN");
                     return r.Str("PR") == "P" ? FormatSalePrice(v) : FormatPurchasePrice(v);
                 }},
                {.field = "Cz", .caption = "Cena Zakupu", .width = 80, .align = Qt::AlignRight,
                 .format = [](const QVariant& v) { return FormatPurchasePrice(v); }},
                {.field = "vat", .caption = "Rentowność", .width = 70, .align = Qt::AlignRight,
                 .text = [](const TSqlRow& r) { return TurnoverProfitability(r); }},
                {.field = "Przel", .caption = "Zysk", .width = 70, .align = Qt::AlignRight,
                 .text = [](const TSqlRow& r) { return TurnoverProfit(r); }},
                {.field = "NVat", .caption = "VAT", .width = 40},
                {.field = "Wal", .caption = "Wal", .width = 35},
                {.field = "Kurs", .caption = "Kurs", .width = 50},
                {.field = "Cena", .caption = "Cena dewiz.", .width = 70},
                {.field = "Op1", .caption = "Grupa klientów", .width = 90},
                {.field = "Gr", .caption = "Grupa towarw", .width = 90}});

    if (dane) {
        dane->FillDictionaryCombo(CBgk, "GK");
        dane->FillDictionaryCombo(CBgt, "GT");
        dane->FillDictionaryCombo(CBrej, "RF");
        dane->FillDictionaryCombo(CBakw, "AK");
        dane->FillDictionaryCombo(CBm, "MG");
    }
    // The empty entry goes in first so that the entry for all ends up above it, at index 0. The
    // two differ: choosing the empty one sets byClientGroup with an empty group, while
    // "-->Wszystkie" leaves that flag false.
    CBgk->insertItem(0, "");
    CBgt->insertItem(0, "");
    CBgk->insertItem(0, "-->Wszystkie");
    CBgt->insertItem(0, "-->Wszystkie");
    CBrej->insertItem(0, "-->Wszystkie");
    CBakw->insertItem(0, "-->Wszyscy");
    CBm->insertItem(0, "-->Wszystkie");
    for (QComboBox* c : {CBgk, CBgt, CBrej, CBakw, CBm}) c->setCurrentIndex(0);
    // Guards against a bad stored value: text that is no number becomes 0 and 9 becomes 5. Without
    // a setting the default 3 selects "W tym miesiącu".
    CBok->setCurrentIndex(std::clamp(LMDIni().ReadString("PARAM", "CBOK", "3").toInt(), 0, 5));
    // Sets the dates only; the first load waits for FormShow.
    CBokClick(false);

    connect(Bflt, &QPushButton::clicked, this, [this] { RefreshTurnover(); });
    // The activated signal reports the user's choices alone, so the reset of CBidx in FormShow
    // does not cause a second load.
    connect(CBidx, &QComboBox::activated, this, [this] { RefreshTurnover(); });
    connect(CBNB, &QComboBox::activated, this, [this] { RefreshTurnover(); });
    connect(CBok, &QComboBox::activated, this, [this] { CBokClick(true); });
    connect(Bsum, &QPushButton::clicked, this, [this] { SumClick(); });
    connect(Bzam, &QPushButton::clicked, this, [this] { BzamClick(); });
    connect(Lzam, &TLinkLabel::LinkClicked, this, [this] { PanZ->hide(); });
    connect(Bkliakt, &QPushButton::clicked, this, [this] { BkliaktClick(); });
    connect(Bope, &QPushButton::clicked, this, [this] {
        // The state of the operations panel decides for both panels, so they are shown and hidden
        // together.
        const bool hide = Aoper->isVisible();
        Aoper->setVisible(!hide);
        PanFiltr->setVisible(!hide);
        Bope->setText(hide ? "Pokaż Operacje" : "Ukryj Operacje");
    });
    connect(BszT, &QPushButton::clicked, this, [this] {
        QDialog* picker = EnsureFTowarNW();
        if (!picker) return ShowNotice(NotAvailableText("TFTowarNW"));
        // A result of 1 is an accepted dialog. The code is read from the picker by name, so this
        // window needs no knowledge of the picker's class.
        if (ShowModal(picker) == 1) Etow->setText(Field(picker, "ChosenCode").toString());
    });
    connect(BszK, &QPushButton::clicked, this, [this] {
        QDialog* picker = EnsureFKliNW();
        if (!picker) return ShowNotice(NotAvailableText("TFKliNW"));
        if (ShowModal(picker) == 1) {
            // Unlike the goods picker, which only fills its field, choosing a client reloads the
            // list at once.
            EAlias->setText(ChosenClientAlias);
            RefreshTurnover();
        }
    });
    // Qt gives a view a new selection model when its model is replaced, so this connection holds
    // only while DBG keeps the model it has here.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowDetail(); });
}

// Entries starting with "-->" stand for no restriction and leave the field at its default. The two
// group filters carry a separate flag because an empty group is a choice of its own, which an
// empty text alone could not express.
TTurnoverFilter TFDowM::Filter() const {
    TTurnoverFilter f;
    // Compared by text, so this must match the last entry of kPresets exactly.
    f.wholeRange = CBok->currentText() == "Od początku";
    f.from = DTod->date();
    f.to = DTdo->date();
    f.alias = EAlias->text().trimmed();
    f.code = Etow->text().trimmed();
    f.byClientGroup = !CBgk->currentText().startsWith("-->");
    f.clientGroup = CBgk->currentText();
    f.byGoodsGroup = !CBgt->currentText().startsWith("-->");
    f.goodsGroup = CBgt->currentText();
    f.name = En->text().trimmed();
    if (!CBakw->currentText().startsWith("-->")) f.agent = CBakw->currentText();
    if (!CBm->currentText().startsWith("-->")) f.warehouse = CBm->currentText();
    if (!CBTyp->currentText().startsWith("-->")) f.goodsKind = CBTyp->currentText();
    if (!CBro->currentText().startsWith("-->")) f.docKind = CBro->currentText();
    if (!CBrej->currentText().startsWith("-->")) f.registerSymbol = CBrej->currentText();
    f.withoutProforma = ChPRO->isChecked();
    f.withoutInternal = ChVZA->isChecked();
    return f;
}

void TFDowM::CBokClick(bool refresh) {
    QDate from, to;
    // When no period comes back for the preset, the dates stay as they were and no reload follows,
    // even with refresh set.
    if (!PresetPeriod(CBok->currentText(), QDate::currentDate(), &from, &to)) return;
    DTod->setDate(from);
    DTdo->setDate(to);
    if (refresh) RefreshTurnover();
}

void TFDowM::LoadList() {
    QVariantList params;
    const int sort = CBidx->currentIndex();
    Model->SetQuery(TurnoverSelect(Filter(), sort, params), params);
    Model->SetMarkedColumn(TurnoverSortColumn(sort));
    // The lines are counted on the window's second connection while the first page shows.
    Counter->Run({TurnoverCountJob(Filter())}, [this](const QList<TSqlRows>& rows, const QString&) {
        // An empty answer counts as zero lines, so the title still gets a number.
        const qint64 n = rows.value(0).isEmpty() ? 0 : rows[0][0].value(0).toLongLong();
        setWindowTitle("Analiza obrotów w Magazynie [" + TSqlRowModel::CountText(n) + "]");
    });
    const QString typed = SearchText();
    if (!typed.isEmpty()) {
        const int r = Model->Locate("Kod", typed, 5000);
        // A negative row means the typed code was not found, and the selection is then left alone.
        if (r >= 0) SelectRow(r);
    }
    // Called directly because an empty list may bring no change of the current row, and the old
    // detail would then stay on screen.
    ShowDetail();
}

void TFDowM::RefreshTurnover() { Refresh(); }

void TFDowM::FormShow() {
    const bool c1 = MaySeePurchase();
    // These are positions in the SetColumns list of the constructor.
    for (int c : {9, 10, 11}) DBG->setColumnHidden(c, !c1);
    DBG->setColumnHidden(3, Settings().Text("MAG2") != "T");
    // Must precede the reload, which takes its sort order from this combo.
    CBidx->setCurrentIndex(0);
    RefreshTurnover();
    Esz->setFocus();
}

void TFDowM::ShowDetail() {
    const int r = CurrentRow();
    if (r < 0) {
        Mn->clear();
        HLB->clear();
        return;
    }
    const TSqlRow row = Model->Row(r);
    // This box takes plain text, so the name goes in as it is; the label below is rich text, and
    // its values are escaped so that a "<" in them is not read as markup.
    Mn->setPlainText(row.Str("Nazw"));
    QString first = DocKindName(row.Str("Typ")).toHtmlEscaped() + " <b>" +
                    row.Str("NrR").toHtmlEscaped() + "</b>  ";
    // The currency is shown only for a rate above 1: a rate of 4.25 adds the note, while 1 or an
    // empty rate adds nothing.
    if (VariantToFloat(row.Value("Kurs")) > 1)
        first += "( <FONT COLOR=\"#0000CC\">" + row.Str("Wal").toHtmlEscaped() + " " +
                 FormatGrouped4(row.Value("Kurs")) + "</FONT> )";
    HLB->setText(first + "<br>Klient : <b>" + row.Str("Alias").toHtmlEscaped() +
                 "</b><br>Operator : <b>" + row.Str("UZ").toHtmlEscaped() + "</b>");
}

void TFDowM::ShowSums(const TTurnoverSums& s) {
    Sums = s;
    Si->setText(FormatQuantity(s.quantity));
    Sz->setText(FormatPurchasePrice(s.purchase));
    Sn->setText(FormatSalePrice(s.net));
    Sb->setText(FormatSalePrice(s.gross));
}

void TFDowM::SumClick() {
    // Zeroes the labels first, so that sums of an earlier filter are not taken for the new ones
    // while the query runs.
    ShowSums({});
    // Read at the click and captured, so the sums are built with the right held when they were
    // requested.
    const bool c1 = MaySeePurchase();
    Runner->Run({TurnoverSumsJob(Filter())}, [this, c1](const QList<TSqlRows>& rows, const QString&) {
        ShowSums(TurnoverSumsFrom(rows.value(0), c1));
    });
}

void TFDowM::ExportTurnover() {
    const QString path = Ui().SaveFileName("Eksport", SpreadsheetFileName("Obroty.xls"),
                                           "Arkusz (*.xlsx)");
    // An empty path means the user gave up, which ends the export without a message.
    if (path.isEmpty()) return;
    QString error;
    BusyCursor busy;
    // The export gets the filter and not the rows in the grid, so it does not depend on how much
    // of the list has been loaded.
    if (!WriteTurnoverExport(Filter(), path, MaySeePurchase(), &error))
        return ShowNotice("UWAGA\n" + error);
    ShowNotice("Zakończono eksport do pliku " + path);
}

void TFDowM::DefaultAction(const QString& id) {
    // Works from the current row, not from the id passed in, because the printout needs the
    // document's IDf rather than the line's own id.
    const int r = CurrentRow();
    if (r >= 0) PrintSalesDocument(Model->Row(r).Str("IDf"));
}

// The common end of each correction, failed or not. The reload comes before SelectId because it
// replaces the rows, and the line can only be found again afterwards. An empty id skips the
// selection.
void TFDowM::AfterCorrection(const TLineCorrection& r, const QString& id) {
    if (!r.ok && !r.message.isEmpty()) ShowNotice(r.message);
    Refresh();
    if (!id.isEmpty()) SelectId(id);
}

void TFDowM::PanOpAnchorClick(const QString& code) {
    // Returns before STco is set, so an export made while the change panel is open leaves its
    // pending operation as it was.
    if (code == "EXP") return ExportTurnover();
    STco = code;
    const QString id = CurrentId();
    // Handled before the check for an id, as DeleteLine makes that check itself.
    if (code == "US") return DeleteLine();
    if (id.isEmpty()) return;
    const TSqlRow row = Model->Row(CurrentRow());
    if (code == "ZK") {
        const bool c1 = MaySeePurchase();
        if (!c1) return ShowNotice(NoRightsText);
        const auto answer = InputBox("Zmiana kosztu w pozycji",
                                     row.Str("Kod") + " w " + row.Str("NrR"),
                                     VariantToSqlNumber(row.Value("Cz")));
        // A cancelled box and a blank answer both leave the cost unchanged.
        if (!answer || answer->trimmed().isEmpty()) return;
        return AfterCorrection(ChangeLineCost(id, *answer), id);
    }
    const bool warehouse = code == "ZM";
    Lz->setText(warehouse ? "z mag." : "z kodu");
    Lna->setText(warehouse ? "na mag." : "na kod");
    E1->setText(row.Str(warehouse ? "Mag" : "Kod"));
    // For ZKODP the old code is there only to be read: BzamClick finds the line by its id and
    // takes E1 into account for ZKODY alone, where the user may type another code to replace.
    E1->setEnabled(code != "ZKODP");
    PanZ->show();
}

void TFDowM::BzamClick() {
    const QString id = CurrentId();
    // Replacing a code everywhere does not depend on a selected line, so it comes before the check
    // for an id. It needs its own right and a confirmation that includes the result of CodeUse for
    // the old code.
    if (STco == "ZKODY") {
        const QString from = E1->text().trimmed(), to = Ekod->text().trimmed();
        if (!HasRight(RightK3, "T")) return;
        if (AskYesNoDefaultNo(CodeRenameQuestion(from, to, CodeUse(from))) != mrYes) return;
        const TLineCorrection r = ReplaceCodeEverywhere(from, to);
        // The panel closes only on success, so after a failure the typed values stay for another
        // try.
        if (r.ok) PanZ->hide();
        return AfterCorrection(r, id);
    }
    if (id.isEmpty()) return;
    const TLineCorrection r = STco == "ZM" ? ChangeLineWarehouse(id, Ekod->text())
                                           : ChangeLineCode(id, Ekod->text());
    if (r.ok) PanZ->hide();
    AfterCorrection(r, id);
}

void TFDowM::DeleteLine() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (AskYesNoDefaultNo("Usunąć pozycję ?") != mrYes) return;
    // The empty id tells AfterCorrection not to look for the line, which is gone after a
    // successful deletion.
    AfterCorrection(DeleteTurnoverLine(id), {});
}

void TFDowM::BkliaktClick() {
    QDialog* wizard = EnsureFimpkarV();
    // The wizard's method is called by name, so its presence is checked first and a wizard without
    // it counts as not available.
    if (!wizard || !HasMethod(*wizard->metaObject(), "RepairClientLinks", false))
        return ShowNotice(NotAvailableText("TFimpkarV"));
    {
        // The inner block ends the busy cursor before the list reloads and the closing notice
        // appears.
        BusyCursor busy;
        CallMethod(wizard, "RepairClientLinks");
    }
    Refresh();
    ShowNotice("Zakończono");
}

}  // namespace trovela
