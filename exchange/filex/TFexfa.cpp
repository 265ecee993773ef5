/*
 * Exports documents, clients and goods to XML files and imports them again. A list button sets
 * ListKind and fills the grid from the matching table; a document export then takes the ticked
 * keys from that grid and refuses if ListKind is not its own kind. Client and goods exports bypass
 * the grid. A successful export stores its time in the settings, and an import ends by reading the
 * shown list again.
 */
#include "exchange/filex/TFexfa.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Paths.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "database/ProgressWindow.h"
#include "exchange/filex/DocumentGrid.h"
#include "exchange/import/ExchangeXmlDb.h"

namespace trovela {

namespace {

const char* const ExchangeFilter = "Pliki wymiany danych (*.xml);;Wszystkie pliki (*)";

// When EnsureDataFolder answers an empty path, the plain data path is used, so the file dialogs
// still get a starting place.
QString ExportFolder() {
    const QString folder = EnsureDataFolder("export");
    return folder.isEmpty() ? DataPath("export") : folder;
}

// Call it only after a successful export: ShowLastExports presents the stored text as the time of
// the last one.
void Stamp(const char* key) {
    LMDIni().WriteString("PARAM", key, QDateTime::currentDateTime().toString("yyyy.MM.dd HH:mm"));
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// `code` has to match a branch of APoperacjeAnchorClick, or the link has no effect.
QString Op(const char* code, const QString& text, bool bold) {
    const QString link = HtmlLink(code, text);
    return bold ? "<b>" + link + "</b>" : link;
}

// What one export of the documents of a list kind needs.
struct DocumentExport {
    XmlRecordKind kind;
    // Compared with ListKind before the export, so the ticked keys cannot be looked up as
    // documents of another kind.
    const char* listKind;
    const char* refusal;
    // Start of the proposed file name; AskExportFile adds the date and the extension.
    const char* stem;
    // Entry under PARAM that receives the time of the last successful export.
    const char* key;
};
// The position is the index ExportSales (0), ExportPurchases (1) and ExportOrders (2) pass, so
// reordering the rows means changing those calls.
const DocumentExport DocumentExports[3] = {
    {XmlRecordKind::Sales, "F", "Przy eksporcie sprzedaży należy wybrać faktury sprzedaży.",
     "Faktury_", "ExpFaktXMLLast"},
    {XmlRecordKind::Purchase, "Z", "Przy eksporcie zakupu należy wybrać faktury zakupu.",
     "Zakupy_", "ExpZakXMLLast"},
    {XmlRecordKind::Order, "ZS", "Przy eksporcie zamówień należy wybrać zamówienia.",
     "Zamowienia_", "ExpZSXMLLast"},
};

// `documents` is false for client and goods files, which report records only. With 3 documents, 0
// missing and 9 records the text gives the 3 and the 9 and leaves out the missing line.
QString ExportDoneText(const XmlExportOutcome& o, bool documents) {
    QString s = "Zakończono export";
    if (documents) {
        s += "\nZapisano dokumentów: " + QString::number(o.documents);
        if (o.missing)
            s += "\nNie ma już w bazie: " + QString::number(o.missing);
    }
    s += "\nZapisów w pliku: " + QString::number(o.records);
    return s;
}

}  // namespace

TFexfa::TFexfa(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Przenoszenie danych między komputerami ( pliki )");
    auto* body = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b>Przenoszenie danych między komputerami ( poprzez pliki )</b>", this), 1);
    SBkon = Button(this, "SBkon", "   Zakończ");
    top->addWidget(SBkon);
    body->addLayout(top);
    auto* main = new QHBoxLayout;
    body->addLayout(main, 1);

    auto* ops = new QGroupBox(" Operacje", this);
    auto* opsLayout = new QVBoxLayout(ops);
    APoperacje = new TLinkLabel(
        Op("EXF", "Export sprzedaży", true) + "<br>" + Op("EXZ", "Export   zakupów", true) +
            "<br>" + Op("EXZS", "Export zamówień", false) + "<br>" +
            Op("EXK", "Export   klientów", false) + "<br>" + Op("EXT", "Export towarów", false) +
            "<br><small>Razem zdokumentami<br>exportowani są   klienci<br>i towary znajdujące "
            "się<br>na dokumentach</small><br><br>Import...<br>" +
            Op("IMF", "Importuj", true) +
            "<br><small>- sprzedaż,<br>- zakupy,<br>- zamówienia,<br>- klientów,<br>-   "
            "towary</small>",
        ops);
    APoperacje->setObjectName("APoperacje");
    opsLayout->addWidget(APoperacje);
    CBtow = new QCheckBox("Nie nadpisuj isniejących towarów", ops);
    CBtow->setObjectName("CBtow");
    // Both boxes start ticked, so an import asks to keep existing goods and clients unless the
    // user decides otherwise.
    CBtow->setChecked(true);
    CBkow = new QCheckBox("Nie nadpisuj isniejących klientów", ops);
    CBkow->setObjectName("CBkow");
    CBkow->setChecked(true);
    opsLayout->addWidget(CBtow);
    opsLayout->addWidget(CBkow);
    opsLayout->addStretch(1);
    HLost = new QLabel(ops);
    HLost->setObjectName("HLost");
    opsLayout->addWidget(HLost);
    main->addWidget(ops);

    auto* right = new QVBoxLayout;
    main->addLayout(right, 1);
    // The first callback runs while the panel is being built and creates the three list buttons.
    // SG, Lf, Lw and HTMLabel1 are set only when the panel is handed over, so the connections
    // below must come after this statement.
    TakeDocumentRangePanel(this, AddDocumentRangePanel(
        this, right,
        [this](QWidget* range) {
            auto* kinds = new QVBoxLayout;
            kinds->addWidget(
                new QLabel("-----------  Pokaż dokumenty do exportu  ---------------", range));
            auto* kb = new QHBoxLayout;
            BpokDa = Button(range, "BpokDa", "Sprzedaż");
            BpokZak = Button(range, "BpokZak", "Zakupy");
            BpokZS = Button(range, "BpokZS", "Zamówienia");
            kb->addWidget(BpokDa);
            kb->addWidget(BpokZak);
            kb->addWidget(BpokZS);
            kinds->addLayout(kb);
            return kinds;
        },
        [this] { UpdateCounters(); }));

    connect(SBkon, &QPushButton::clicked, this, &QDialog::accept);
    connect(BpokDa, &QPushButton::clicked, this, &TFexfa::BpokDaClick);
    connect(BpokZak, &QPushButton::clicked, this, &TFexfa::BpokZakClick);
    connect(BpokZS, &QPushButton::clicked, this, &TFexfa::BpokZSClick);
    connect(APoperacje, &TLinkLabel::LinkClicked, this, &TFexfa::APoperacjeAnchorClick);
    connect(HTMLabel1, &TLinkLabel::LinkClicked, this, &TFexfa::SelectAll);
    ShowLastExports();
    resize(1100, 680);
}

// Reads the times again at each showing, so a window that was closed and reopened does not keep
// old ones.
void TFexfa::showEvent(QShowEvent* event) {
    ShowLastExports();
    QDialog::showEvent(event);
}

// Picks the table by ListKind, with "faktury" for anything but "Z" and "ZS". The counters are
// updated by hand because the fill blocks the signal that would otherwise do it.
void TFexfa::FillDocumentList() {
    BusyCursorOn();
    const QString table = ListKind == "Z" ? "zakupy" : ListKind == "ZS" ? "zams" : "faktury";
    FillDocumentGrid(SG, table, DT1->date().toString("yyyyMMdd"), DT2->date().toString("yyyyMMdd"));
    UpdateCounters();
    BusyCursorOff();
}

void TFexfa::UpdateCounters() { ShowDocumentCounts(SG, Lf, Lw); }

void TFexfa::BpokDaClick() {
    // ListKind is set before the fill, which chooses its table by it. Keep the two together: the
    // export check relies on ListKind describing the rows in the grid.
    ListKind = "F";
    FillDocumentList();
}
void TFexfa::BpokZakClick() {
    ListKind = "Z";
    FillDocumentList();
}
void TFexfa::BpokZSClick() {
    ListKind = "ZS";
    FillDocumentList();
}

// "Z" ticks every row and any other mode unticks them. The change is made without signals, hence
// the explicit recount.
void TFexfa::SelectAll(const QString& mode) {
    TickAllQuietly(SG, mode == "Z");
    UpdateCounters();
}

void TFexfa::APoperacjeAnchorClick(const QString& anchor) {
    if (anchor == "EXF") ExportSales();
    else if (anchor == "EXZ") ExportPurchases();
    else if (anchor == "EXZS") ExportOrders();
    else if (anchor == "EXK") ExportClients();
    else if (anchor == "EXT") ExportGoods();
    else if (anchor == "IMF") Importuj();
}

void TFexfa::ShowLastExports() {
    auto last = [](const char* key) {
        // Escaped because the stored value is placed inside rich text.
        return "<b>" + LMDIni().ReadString("PARAM", key, "nigdy").toHtmlEscaped() + "</b>";
    };
    HLost->setText("Ostatni eksport:<br>Faktur     - " + last("ExpFaktXMLLast") +
                   "<br>Zakupów - " + last("ExpZakXMLLast") + "<br>Klientów  - " +
                   last("ExpKlieXMLLast") + "<br>Towarów - " + last("ExpTowaXMLLast"));
}

// The stem "Faktury_" on 5 March 2024 proposes "Faktury_2024_03_05.xml" in the export folder. An
// empty answer means the user cancelled.
QString TFexfa::AskExportFile(const QString& stem) {
    const QString proposed = QDir(ExportFolder()).filePath(
        stem + QDate::currentDate().toString("yyyy_MM_dd") + ".xml");
    QString path = Ui().SaveFileName("Zapisz jako...", proposed, ExchangeFilter);
    // Only a name without an extension is completed: "dane" becomes "dane.xml", while "dane.txt"
    // stays as typed.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += ".xml";
    return path;
}

void TFexfa::ExportSales() { ExportDocuments(0); }
void TFexfa::ExportPurchases() { ExportDocuments(1); }
void TFexfa::ExportOrders() { ExportDocuments(2); }
void TFexfa::ExportClients() { ExportCards(0); }
void TFexfa::ExportGoods() { ExportCards(1); }

// Checks the list kind, asks for the file, then requires ticked rows; nothing is written before
// all three have passed.
void TFexfa::ExportDocuments(int which) {
    const DocumentExport& e = DocumentExports[which];
    // Before any list is shown the kind counts as sales, so a sales export gets past this check
    // and is stopped later by the empty selection. The other two are refused at once.
    const QString kind = ListKind.isEmpty() ? QString("F") : ListKind;
    if (kind != e.listKind) return ShowNotice(e.refusal);
    const QString path = AskExportFile(e.stem);
    if (path.isEmpty()) return;
    const QStringList ids = TickedIds(SG);
    if (ids.isEmpty()) return ShowNotice("Wybież pozycje do eksportu");
    TProgressWindow progress(this, "Eksport danych");
    BusyCursorOn();
    const XmlExportOutcome o = ExportXmlDocuments(path, e.kind, ids, [&](qint64 done, qint64 total) {
        // Reports percent, so 50 of 200 gives 25; a total of 0 reports 100 instead of dividing by
        // zero. The result of Step goes back to the exporter.
        return progress.Step(total > 0 ? int(100 * done / total) : 100);
    });
    // The normal cursor returns before any message is shown, on success and failure alike.
    BusyCursorOff();
    // A cancelled export shows its own text alone; other failures are introduced as a file not
    // saved. Both leave before the time is stamped.
    if (!o.ok) return ShowNotice(o.cancelled ? o.error : "Nie zapisano pliku.\n" + o.error);
    Stamp(e.key);
    ShowNotice(ExportDoneText(o, true));
    ShowLastExports();
}

// 1 exports goods and any other value clients. Neither ListKind nor the ticks matter here, so it
// works before a list has been shown.
void TFexfa::ExportCards(int which) {
    const bool goods = which == 1;
    const QString path = AskExportFile(goods ? "Towary_" : "Klienci_");
    if (path.isEmpty()) return;
    TProgressWindow progress(this, "Eksport danych");
    BusyCursorOn();
    const XmlExportOutcome o = ExportXmlCardFile(
        path, goods ? XmlRecordKind::Goods : XmlRecordKind::Client, [&](qint64 done, qint64 total) {
            return progress.Step(total > 0 ? int(100 * done / total) : 100);
        });
    BusyCursorOff();
    if (!o.ok) return ShowNotice(o.cancelled ? o.error : "Nie zapisano pliku.\n" + o.error);
    Stamp(goods ? "ExpTowaXMLLast" : "ExpKlieXMLLast");
    ShowNotice(ExportDoneText(o, false));
    ShowLastExports();
}

void TFexfa::Importuj() {
    const QString path = Ui().OpenFileName("Importuj", ExportFolder(), ExchangeFilter);
    // Refills only if a list was chosen before. The fill ticks every row again, so the user's own
    // selection is lost.
    auto refresh = [this] {
        if (!ListKind.isEmpty()) FillDocumentList();
    };
    if (path.isEmpty()) return refresh();
    // The extension is compared in upper case, so "dane.xml" and "dane.XML" both pass.
    if (QFileInfo(path).suffix().toUpper() != "XML") return ShowNotice("To nie jest plik XML");
    if (!QFileInfo(path).isFile())
        return ShowNotice("Nie znaleziono podanego pliku " + QFileInfo(path).absoluteFilePath());
    XmlImportOptions o;
    o.keepClients = CBkow->isChecked();
    o.keepGoods = CBtow->isChecked();
    // Only an explicit yes counts as consent; any other answer is passed on as a refusal.
    o.confirm = [](const QString& question) { return AskYesNoDefaultNo(question) == mrYes; };
    TProgressWindow progress(this, "Import danych");
    // Holds a reference to `progress`, which therefore has to be declared first and outlive the
    // import.
    o.progress = [&](qint64 done, qint64 total) {
        return progress.Step(total > 0 ? int(100 * done / total) : 100);
    };
    BusyCursorOn();
    const XmlImportOutcome r = ImportXmlFile(path, o);
    BusyCursorOff();
    // Client and goods counts are renewed only after success, and before the summary appears.
    if (r.ok) {
        UpdateClientCount();
        UpdateGoodsCount();
        ShowNotice(XmlImportSummary(r));
    } else {
        ShowNotice(r.error);
    }
    // Runs after a failed import too, so the list is read afresh whatever the outcome.
    refresh();
}

}  // namespace trovela
