/*
 * Runs the card imports and the Symfonia export on one window, from the choice of a file to the
 * closing notice. Goods, client and price imports show the TFimpXL mapping dialog, turn its
 * answers into a choice object and pass the rows read to an import function; the Symfonia
 * operations ask for a path instead. The work is called directly between BeginRun and the
 * end-of-run steps, with Progress as its callback. Stop requests only set stop_, which the work
 * learns of when Progress next answers false.
 */
#include "exchange/import/TFImport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QComboBox>
#include <QDate>
#include <QSaveFile>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/CodePages.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Paths.h"
#include "core/Spreadsheet.h"
#include "core/Ui.h"
#include "exchange/import/CardImport.h"
#include "exchange/import/ExcelApplication.h"
#include "exchange/import/PriceImport.h"
#include "exchange/import/SymfoniaExport.h"
#include "exchange/import/SymfoniaImport.h"
#include "exchange/import/TFExpSymfTOWopcje.h"
#include "exchange/import/SymfoniaText.h"
#include "exchange/import/TFImpSymfTOWopcje.h"
#include "exchange/import/TFimpXL.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

QStringList Labels(const QList<CardMapRow>& map) {
    QStringList out;
    for (const CardMapRow& m : map) out << m.label;
    return out;
}

// The rows of the chosen file: a text file cut into at most `fields` fields, else the first sheet
// of a spreadsheet; a file that cannot be read is told and answers false.
bool ReadCardSource(const QString& file, const CardImportChoice& c, int fields,
                    QList<CardSourceRow>& source) {
    QString error;
    if (c.text) {
        if (TextRows(file, c, fields, &source, &error)) return true;
        ShowNotice(error);
        return false;
    }
    SpreadsheetReadOptions o;
    o.onlySheet = 0;
    const SpreadsheetData d = ReadSpreadsheet(file, o);
    if (!d.ok()) {
        ShowNotice(d.error);
        return false;
    }
    // A spreadsheet without a first sheet is no error here: source stays as it came and the import
    // goes on with it.
    if (d.Sheet(0)) source = SheetRows(*d.Sheet(0), c);
    return true;
}

}  // namespace

// Clears stop_ so that a stop asked for in an earlier run cannot cancel this one. Each call must
// be matched by EndRun or the same three steps, or the window stays unclosable and the cursor
// busy.
void TFImport::BeginRun() {
    running_ = true;
    stop_ = false;
    Bprz->setEnabled(true);
    PBar->setValue(0);
    BusyCursorOn();
}

TFImport::TFImport(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Import kartoteki");
    auto* body = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Lh = new QLabel("Import kartoteki", this);
    Lh->setObjectName("Lh");
    QFont f = Lh->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    Lh->setFont(f);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    top->addWidget(Lh, 1);
    top->addWidget(Bkon);
    body->addLayout(top);
    Label1 = new QLabel("z pliku", this);
    Label1->setObjectName("Label1");
    QFont b = Label1->font();
    b.setBold(true);
    Label1->setFont(b);
    Label2 = new QLabel("....", this);
    Label2->setObjectName("Label2");
    body->addWidget(Label1);
    body->addWidget(Label2);
    PanR = new QWidget(this);
    PanR->setObjectName("PanR");
    auto* pan = new QVBoxLayout(PanR);
    Label3 = new QLabel("Folder w którym znajdują się faktury", PanR);
    EDir = new QLineEdit(PanR);
    EDir->setObjectName("EDir");
    EDir->setPlaceholderText("Wskaż folder, w którym znajdują się archiwa");
    LVarc = new QTreeWidget(PanR);
    LVarc->setObjectName("LVarc");
    LVarc->setHeaderLabels({"Nazwa pliku"});
    LVarc->setMinimumHeight(120);
    AdvGlassButton1 = new QPushButton("Importuj", PanR);
    AdvGlassButton1->setObjectName("AdvGlassButton1");
    pan->addWidget(Label3);
    pan->addWidget(EDir);
    pan->addWidget(LVarc);
    pan->addWidget(AdvGlassButton1);
    body->addWidget(PanR, 1);
    auto* bottom = new QHBoxLayout;
    PBar = new QProgressBar(this);
    PBar->setObjectName("PBar");
    PBar->setRange(0, 100);
    PBar->setValue(0);
    Bprz = new QPushButton("Przerwij", this);
    Bprz->setObjectName("Bprz");
    // There is nothing to stop until BeginRun enables the button.
    Bprz->setEnabled(false);
    bottom->addWidget(PBar, 1);
    bottom->addWidget(Bprz);
    body->addLayout(bottom);
    connect(Bkon, &QPushButton::clicked, this, &TFImport::BkonClick);
    connect(Bprz, &QPushButton::clicked, this, &TFImport::BprzClick);
    // The archives' import belongs to the formats of other programs.
    connect(AdvGlassButton1, &QPushButton::clicked, this,
            [] { ShowNotice(NotAvailableText("ImportFktFile")); });
    resize(620, 420);
}

// Only the exact mode "0" recodes; an empty or other mode returns the text as it is.
QString TFImport::RecodeText(const QString& value, const QString& mode) {
    return mode == "0" ? DosTextToAnsi(value) : value;
}

void TFImport::EndRun() {
    running_ = false;
    Bprz->setEnabled(false);
    BusyCursorOff();
}

// During a run the button only asks for a stop and leaves the window open; a second click is
// needed to close it afterwards.
void TFImport::BkonClick() {
    if (running_) {
        stop_ = true;
        return;
    }
    close();
}

void TFImport::BprzClick() { stop_ = true; }

void TFImport::closeEvent(QCloseEvent* event) {
    if (running_) {
        // Closing while an import runs stops it first; nothing of it is written.
        stop_ = true;
        // The window must survive until the run returns, because the work still calls back into it
        // through Progress.
        event->ignore();
        return;
    }
    PBar->setValue(0);
    QDialog::closeEvent(event);
}

// The work blocks the event loop, so processEvents is what lets a click on "Przerwij" arrive.
// stop_ is read after it, so a click handled in this very call already answers false.
bool TFImport::Progress(int percent) {
    PBar->setValue(percent);
    QApplication::processEvents();
    return !stop_;
}

// Ends the run before any notice, so the busy cursor is gone when the message appears. The
// settings are reloaded only after success.
bool TFImport::EndRunWell(const CardImportOutcome& r) {
    EndRun();
    if (!r.ok) {
        PBar->setValue(0);
        ShowNotice(r.Message());
        return false;
    }
    if (dane) dane->LoadSettings();
    return true;
}

// EndRunWell has to come first: it clears running_, and without that closeEvent would refuse the
// close() at the end. After a failure the window stays open with the bar at 0.
void TFImport::Finish(const CardImportOutcome& r, bool goods, bool closeAfter) {
    if (!EndRunWell(r)) return;
    if (goods) UpdateGoodsCount();
    else UpdateClientCount();
    PBar->setValue(100);
    ShowNotice(r.Message());
    if (closeAfter) close();
}

// Shared path of both goods imports: text chooses the field table, the INI key of the kept map and
// the way the file is read.
void TFImport::RunGoods(bool text) {
    Lh->setText("Import kartoteki towarów");
    Label1->setText(text ? "z pliku tekstowego" : "z pliku EXCEL'a");
    auto* map = EnsureForm<TFimpXL>();
    if (!map) return ShowNotice(NotAvailableText("TFimpXL"));
    const QList<CardMapRow>& rows = text ? GoodsTextMap() : GoodsSheetMap();
    const QString key = text ? "TXTT" : "XLST";
    map->SetImportKind("T", text);
    map->SetFields(Labels(rows), RestoredCardMap(LMDIni().ReadString("PARAM", key), rows));
    const int result = ShowModal(map);
    const QStringList cells = map->Letters();
    // Stored before the result is looked at, so a mapping edited in a cancelled dialog is kept for
    // next time too.
    LMDIni().WriteString("PARAM", key, StoredCardMap(cells));
    if (result != QDialog::Accepted) return;
    SourceCodePage = map->Recode ? "0" : "";
    // Redraws the window at once; reading the file gives the event loop no chance to do it.
    repaint();
    CardImportChoice c;
    c.text = text;
    c.cells = cells;
    c.firstRow = map->FromRow;
    c.lastRow = map->ToRow;
    // Only the first character counts: ";;" cuts at ";", and an empty field means ";" as well.
    c.separator = map->Separator.isEmpty() ? QChar(u';') : map->Separator[0];
    c.ignore = map->IgnoreText;
    // Recoding applies to spreadsheets only: with Recode set for a text file SourceCodePage
    // becomes "0", yet c.recode stays false.
    c.recode = !text && SourceCodePage == "0";
    c.kind = map->SaveAs == 1 ? "U" : "T";
    // A warehouse or group that is ticked but blank counts as not chosen; a name that is used is
    // passed on untrimmed.
    if (map->AssignWarehouse && !map->Warehouse.trimmed().isEmpty()) c.warehouse = map->Warehouse;
    if (map->AssignGroup && !map->Group.trimmed().isEmpty()) c.group = map->Group;
    QList<CardSourceRow> source;
    // Reading comes before BeginRun, so an unreadable file can simply return with no run to end.
    if (!ReadCardSource(map->FileName, c, 31, source)) return;
    BeginRun();
    const CardImportOutcome r = ImportGoodsRows(source, c, [this](int p) { return Progress(p); });
    Finish(r, true, true);
}

// Follows RunGoods, but only the spreadsheet import keeps its map, under "XLSK". The text import
// starts from the presets of its field table each time and stores nothing.
void TFImport::RunClients(bool text) {
    Lh->setText("Import kartoteki kontrahentów");
    Label1->setText(text ? "z pliku tekstowego" : "z pliku EXCEL'a");
    auto* map = EnsureForm<TFimpXL>();
    if (!map) return ShowNotice(NotAvailableText("TFimpXL"));
    const QList<CardMapRow>& rows = text ? ClientTextMap() : ClientSheetMap();
    map->SetImportKind("K", text);
    if (!text) map->SmallBusinessAddress = SmallBusinessFlag;
    QStringList presets;
    for (const CardMapRow& m : rows) presets << m.preset;
    map->SetFields(Labels(rows),
                   text ? presets : RestoredCardMap(LMDIni().ReadString("PARAM", "XLSK"), rows));
    const int result = ShowModal(map);
    const QStringList cells = map->Letters();
    if (!text) LMDIni().WriteString("PARAM", "XLSK", StoredCardMap(cells));
    if (result != QDialog::Accepted) {
        if (!text) SmallBusinessFlag.clear();
        return;
    }
    // A text import leaves SourceCodePage as it was.
    if (!text) SourceCodePage = map->Recode ? "0" : "";
    repaint();
    CardImportChoice c;
    c.text = text;
    c.cells = cells;
    c.firstRow = map->FromRow;
    c.lastRow = map->ToRow;
    c.separator = map->Separator.isEmpty() ? QChar(u';') : map->Separator[0];
    c.ignore = map->IgnoreText;
    c.skipFirstLine = text && map->SkipFirstRow;
    c.recode = !text && SourceCodePage == "0";
    c.kind = map->SaveAs == 1 ? "d" : "o";
    c.smallBusiness = map->SmallBusiness;
    QList<CardSourceRow> source;
    if (!ReadCardSource(map->FileName, c, 29, source)) return;
    BeginRun();
    // The text import shows each client's full name while it writes.
    const auto writing = [this](const QString& name) { Label2->setText(name); };
    // The conversion to std::function gives both branches of the conditional one type; a lambda
    // and nullptr have none in common. Spreadsheet imports get an empty function.
    const CardImportOutcome r =
        ImportClientRows(source, c, [this](int p) { return Progress(p); },
                         c.text ? std::function<void(const QString&)>(writing) : nullptr);
    Finish(r, false, true);
}

void TFImport::ImportGoodsFromExcel() { RunGoods(false); }
void TFImport::ImportGoodsFromText() { RunGoods(true); }
void TFImport::ImportClientsFromExcel() { RunClients(false); }
void TFImport::ImportClientsFromText() { RunClients(true); }

// Prices of known goods from a spreadsheet: the mapping dialog with its kept map, the whole range
// checked, the cards written in one transaction, the rows not found logged.
void TFImport::ImportPricesFromExcel() {
    // Progress lets events through, so this operation can be called while another run is under
    // way; it is then dropped.
    if (running_) return;
    Lh->setText("Import cen z pliku");
    Label1->setText("z pliku EXCEL'a");
    auto* map = EnsureForm<TFimpXL>();
    if (!map) return ShowNotice(NotAvailableText("TFimpXL"));
    const QList<CardMapRow>& rows = PriceSheetMap();
    map->SetImportKind("C", false);
    map->SetFields(Labels(rows), RestoredCardMap(LMDIni().ReadString("PARAM", "XLSC"), rows));
    const int result = ShowModal(map);
    const QStringList cells = map->Letters();
    LMDIni().WriteString("PARAM", "XLSC", StoredCardMap(cells));
    if (result != QDialog::Accepted) return;
    SourceCodePage = map->Recode ? "0" : "";
    repaint();
    ExcelApplication excel;
    // Opened before BeginRun, so a failure returns without a run to end.
    if (!excel.Open(map->FileName)) return ShowNotice(excel.Error());
    Label2->setText(map->FileName);
    PriceImportChoice c;
    c.cells = cells;
    c.firstRow = map->FromRow;
    c.lastRow = map->ToRow;
    c.recode = SourceCodePage == "0";
    BeginRun();
    bool cancelled = false;
    // Reading and writing form one run: both stages drive the same bar and share stop_, which is
    // not reset between them. A stop while reading comes back in cancelled and skips
    // ImportPriceRows, so no card is touched.
    const QList<PriceSourceRow> source =
        PriceRows(excel, c, [this](int p) { return Progress(p); }, &cancelled);
    PriceImportOutcome r;
    if (cancelled) {
        // ok is not set here; EndRunWell shows the error only because a fresh outcome counts as
        // failed.
        r.cancelled = true;
        r.error = "Przerwano import; nie zapisano żadnej pozycji";
    } else {
        r = ImportPriceRows(source, [this](int p) { return Progress(p); });
    }
    if (!EndRunWell(r)) return;
    PBar->setValue(100);
    ShowNotice(r.Message());
    // The found prices are already stored at this point, so a log that cannot be written changes
    // only the wording of the notice.
    if (!r.notLoaded.isEmpty()) {
        const QString log = DataPath("logimport.txt");
        QString error;
        if (WriteNotLoadedLog(log, r.notLoaded, &error))
            ShowNotice("Nie wczytano " + QString::number(r.notLoaded.size()) +
                       "\n\nSzczegóły w pliku " + log);
        else
            ShowNotice("Nie wczytano " + QString::number(r.notLoaded.size()) +
                       "\n\nNie można zapisać pliku " + log + ": " + error);
    }
    close();
}
void TFImport::ImportSymfoniaFile(const QString& mode) {
    if (running_) return;
    Lh->setText("Import kartoteki z programu Symfonia");
    Label1->setText("z pliku");
    PBar->setValue(0);
    const QString path = Ui().OpenFileName("Otwórz", {},
                                           "Symfonia eksport format 3.0 (*.txt);;Wszystkie pliki (*.*)");
    // Giving up the file choice closes the window as well, whereas a finished or failed import
    // leaves it open.
    if (path.isEmpty()) {
        close();
        return;
    }
    Label2->setText(path);
    SymfoniaImportChoice choice;
    // Any mode other than "T" or "D" falls back to "K", so an empty string also runs as "K".
    choice.mode = mode == "T" || mode == "D" ? mode : "K";
    // The options form is consulted only if it already exists; otherwise barcodeKey keeps its
    // default.
    if (choice.mode == "T")
        if (auto* o = qobject_cast<TFImpSymfTOWopcje*>(ExistingForm("TFImpSymfTOWopcje")))
            choice.barcodeKey = o->RBkk->isChecked();
    // The run begins before the file is read, so a read error must not return early: it goes into
    // r and passes through the end-of-run steps below.
    BeginRun();
    SymfoniaFile file;
    QString error;
    CardImportOutcome r;
    QStringList skipped;
    if (!ReadSymfoniaFile(path, &file, &error))
        r.error = error;
    else
        r = ImportSymfonia(file, choice, [this](int p) { return Progress(p); }, &skipped);
    running_ = false;
    Bprz->setEnabled(false);
    BusyCursorOff();
    if (!r.ok) {
        PBar->setValue(0);
        ShowNotice(r.Message());
        return;
    }
    if (dane) dane->LoadSettings();
    // Both counts are refreshed whatever the mode was.
    UpdateClientCount();
    UpdateGoodsCount();
    PBar->setValue(100);
    QString text = "Zakończono import.";
    // Keeps the notice to a readable height: of 45 skipped entries the first 30 are listed.
    if (!skipped.isEmpty()) text += "\n" + skipped.mid(0, 30).join("\n");
    ShowNotice(text);
}
void TFImport::ExportDocumentsToSymfonia() {
    if (running_) return;
    Lh->setText("Eksport kartoteki dokumentów do programu Symfonia");
    Label1->setText("do pliku");
    PBar->setValue(0);
    const QString path = Ui().SaveFileName("Zapisz", {}, "Symfonia eksport format 2.0 (*.txt)");
    if (path.isEmpty()) return;
    Label2->setText(path);
    SymfoniaExportOptions o;
    // Without the options form the defaults of SymfoniaExportOptions apply. Otherwise
    // priceLetter[i] holds the slot index for level i, so "B" chosen in CBa gives priceLetter[0] =
    // 1.
    if (auto* d = qobject_cast<TFExpSymfTOWopcje*>(ExistingForm("TFExpSymfTOWopcje"))) {
        o.codeAsKod = d->RBkod->isChecked();
        o.codeAsBarcode = d->RBkk->isChecked();
        const QComboBox* boxes[4] = {d->CBa, d->CBb, d->CBc, d->CBd};
        for (int i = 0; i < 4; ++i) o.priceLetter[i] = boxes[i]->currentIndex();
    }
    // Taken once, so both default dates rest on the same day even around midnight. On 17 May 2024
    // they are "20240501" and "20240517"; each end falls back on its own when its property is
    // empty.
    const QDate today = QDate::currentDate();
    const QString from = ExportDateFrom.isEmpty() ? QDate(today.year(), today.month(), 1).toString("yyyyMMdd") : ExportDateFrom;
    const QString to = ExportDateTo.isEmpty() ? today.toString("yyyyMMdd") : ExportDateTo;
    BeginRun();
    QByteArray bytes;
    QString error;
    // The whole export is built in memory first, so a failed build never opens the target file.
    bool ok = BuildSymfoniaExport(from, to, o, &bytes, &error, [this](int p) { return Progress(p); });
    if (ok) {
        // Written beside the file and moved over it at the end, so a failure leaves no half file.
        QSaveFile file(path);
        // The order matters: commit() is reached only when every byte was accepted. If an earlier
        // step fails, the QSaveFile is destroyed uncommitted and an existing file at path keeps
        // its content.
        ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
        if (!ok) error = "Nie można zapisać pliku " + path + ": " + file.errorString();
    }
    running_ = false;
    Bprz->setEnabled(false);
    BusyCursorOff();
    if (!ok) {
        PBar->setValue(0);
        ShowNotice("Wystąpił błąd " + error);
        return;
    }
    PBar->setValue(100);
    ShowNotice("Zakończono export do pliku " + path);
}
namespace {
// Passes the operation to the installed handler by name and refuses while a run is under way. It
// begins no run itself; BeginRun, Progress and EndRun are public, so the handler can call them on
// the window it receives.
void RunForeign(TFImport* w, const char* operation) {
    if (w->Running()) return;
    if (TFImport::ForeignImport) TFImport::ForeignImport(w, operation);
    else ShowNotice(NotAvailableText(operation));
}
}  // namespace

void TFImport::ImportFirmyLst() { RunForeign(this, "ImportFirmyLst"); }
void TFImport::ImportCennikDat() { RunForeign(this, "ImportCennikDat"); }
void TFImport::ImportFktFile() { RunForeign(this, "ImportFktFile"); }
void TFImport::ImportFakturkaMdb() { RunForeign(this, "ImportFakturkaMdb"); }

}  // namespace trovela
