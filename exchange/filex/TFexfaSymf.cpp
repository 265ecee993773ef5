/*
 * Builds a dialog that lists invoices between two dates and exports them to a Symfonia text file.
 * Each showing refreshes the last-export text and refills the grid, which ExportSales consults
 * just to refuse an empty list. The export link reaches ExportSales through APoperacjeAnchorClick;
 * the export is then built from the two dates and the options of another form, not from the ticks.
 * The last-export day lives in the ini file, so it outlasts the window.
 */
#include "exchange/filex/TFexfaSymf.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Ini.h"
#include "core/Paths.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "database/ProgressWindow.h"
#include "exchange/filex/DocumentGrid.h"
#include "exchange/import/SymfoniaExport.h"
#include "exchange/import/TFExpSymfTOWopcje.h"
#include "shell/FormFactory.h"

namespace trovela {

TFexfaSymf::TFexfaSymf(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Wymiana danych między komputerami");
    auto* body = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b>Wysłanie faktur sprzedażowych do biura rachunkowego ( format "
                              "Symfonii )</b>",
                              this),
                   1);
    Bkon = new QPushButton("Zakończ", this);
    Bkon->setObjectName("Bkon");
    Bkon->setAutoDefault(false);
    top->addWidget(Bkon);
    body->addLayout(top);
    auto* main = new QHBoxLayout;
    body->addLayout(main, 1);

    auto* ops = new QGroupBox(" Operacje", this);
    auto* ol = new QVBoxLayout(ops);
    APoperacje = new TLinkLabel("  Export...<br><b>" + HtmlLink("EXF", "Export sprzedaży") +
                                    "</b><br><small>sprzedaż w formacie programu Symfonia"
                                    "</small>",
                                ops);
    APoperacje->setObjectName("APoperacje");
    ol->addWidget(APoperacje);
    ol->addStretch(1);
    HLost = new QLabel(ops);
    HLost->setObjectName("HLost");
    ol->addWidget(HLost);
    main->addWidget(ops);

    auto* right = new QVBoxLayout;
    main->addLayout(right, 1);
    // This call must come before the connects below: nothing else in the constructor sets
    // HTMLabel1, which they use, nor the dates, grid and counters that the other methods read.
    TakeDocumentRangePanel(this,
                           AddDocumentRangePanel(this, right, {}, [this] { UpdateCounters(); }));

    connect(Bkon, &QPushButton::clicked, this, &QDialog::accept);
    connect(APoperacje, &TLinkLabel::LinkClicked, this, &TFexfaSymf::APoperacjeAnchorClick);
    connect(HTMLabel1, &TLinkLabel::LinkClicked, this, &TFexfaSymf::TickAll);
    resize(1000, 640);
}

void TFexfaSymf::showEvent(QShowEvent* event) {
    ShowLastExport();
    FillInvoiceList();
    QDialog::showEvent(event);
}

void TFexfaSymf::FillInvoiceList() {
    BusyCursorOn();
    FillDocumentGrid(SG, "faktury", DT1->date().toString("yyyyMMdd"),
                     DT2->date().toString("yyyyMMdd"));
    UpdateCounters();
    BusyCursorOff();
}

void TFexfaSymf::UpdateCounters() { ShowDocumentCounts(SG, Lf, Lw); }

// The letter Z sets the ticks and any other letter clears them. The counters are recounted once
// afterwards, not per row.
void TFexfaSymf::TickAll(const QString& letter) {
    TickAllQuietly(SG, letter == "Z");
    UpdateCounters();
}

void TFexfaSymf::ShowLastExport() {
    HLost->setText("Ostatni eksport:<BR>Faktur     - <B>" +
                   LMDIni().ReadString("PARAM", "ExpFaktSymfLast", "nigdy").toHtmlEscaped() +
                   "</B><BR>");
}

void TFexfaSymf::APoperacjeAnchorClick(const QString& anchor) {
    if (anchor == "EXF") ExportSales();
}

void TFexfaSymf::ExportSales() {
    if (DocumentCount(SG) == 0) return ShowNotice("Nie ma wybranych faktur do exportu");
    const QString folder = EnsureDataFolder("export");
    QString path = Ui().SaveFileName(
        "Zapisz", QDir(folder.isEmpty() ? DataPath("export") : folder).filePath("Faktury_" + QDate::currentDate().toString("yyyy_MM_dd") + ".txt"),
        "Symfonia eksport format 2.0 (*.txt)");
    if (path.isEmpty()) return;
    // A name typed without an extension gets one, so "marzec" becomes "marzec.txt", while
    // "marzec.csv" stays as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += ".txt";
    SymfoniaExportOptions options;
    // The options form is read when it already exists; otherwise the defaults of
    // SymfoniaExportOptions apply. The order of the four boxes matters, as box i fills
    // priceLetter[i] with its list position, counted from 0.
    if (auto* d = qobject_cast<TFExpSymfTOWopcje*>(ExistingForm("TFExpSymfTOWopcje"))) {
        options.codeAsKod = d->RBkod->isChecked();
        options.codeAsBarcode = d->RBkk->isChecked();
        const QComboBox* boxes[4] = {d->CBa, d->CBb, d->CBc, d->CBd};
        for (int i = 0; i < 4; ++i) options.priceLetter[i] = boxes[i]->currentIndex();
    }
    TProgressWindow progress(this, "Eksport do programu Symfonia");
    BusyCursorOn();
    QByteArray bytes;
    QString error;
    int documents = 0;
    bool ok = BuildSymfoniaExport(DT1->date().toString("yyyyMMdd"), DT2->date().toString("yyyyMMdd"),
                                  options, &bytes, &error,
                                  [&](int p) { return progress.Step(p); }, &documents);
    if (ok) {
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and replaces the target at commit, so a failed or
        // short write leaves a previous file of that name as it was. The steps are chained so that
        // commit is not reached after a short write.
        ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
        if (!ok) error = "Nie można zapisać pliku " + path + ": " + file.errorString();
    }
    BusyCursorOff();
    if (!ok) return ShowNotice(progress.Cancelled() ? "Przerwano eksport; plik nie został zapisany."
                                                    : "Wystąpił błąd " + error);
    // Reached after a successful commit, so a cancelled or failed export keeps the earlier date.
    LMDIni().WriteString("PARAM", "ExpFaktSymfLast", StoredDateToLongText(TodayText()));
    ShowNotice("Zakończono export do pliku " + path + "\nZapisano dokumentów: " +
               QString::number(documents));
    ShowLastExport();
}

}  // namespace trovela
