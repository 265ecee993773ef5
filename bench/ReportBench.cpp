// The report engine on a 500-line VAT invoice: layout alone, layout and PDF, against QPdfWriter
// drawing the same cell texts and frames directly.
#include <benchmark/benchmark.h>

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "core/Values.h"
#include "printing/preview/TemplateCatalogue.h"
#include "printing/report/Report.h"

namespace trovela {
namespace {

// One shared invoice, built once with its template, variables, dataset and cell texts, feeds three
// timed loops. Two of them run the report engine over the template and the tagged records,
// stopping after pagination or going on to a PDF file. The third ignores the template and draws
// the kept cell strings itself. Because the data is built before each timing loop starts,
// formatting numbers and loading the template are not measured.
constexpr int kLines = 500;

struct InvoiceRow {
    QString cells[10];
};

// Keeps each row twice: as tagged text inside data for the engine, and as plain cells in rows for
// the direct drawing. The temporary directory lives as long as the object, so the PDF paths stay
// valid for every pass.
struct Invoice {
    QTemporaryDir dir;
    report::TReport report;
    report::TReportData data;
    std::vector<InvoiceRow> rows;

    Invoice() {
        report = *LoadPreviewTemplate("frxFakVat");
        report.SetVariable("nrrej", "FV/500/2024");
        report.SetVariable("nrrej2", "FV/500/2024");
        report.SetVariable("miasto", "Kraków");
        report.SetVariable("datawyst", "15.03.2024");
        report.SetVariable("DoZap", "123 456,78");
        report.SetMemoValue("Msprzedawca", "<B>Hurtownia Zębatka</B>\rul. Długa 5\r30-001 Kraków");
        report.SetMemoValue("Modbiorca", "<B>Klient Sp. z o.o.</B>\rul. Polna 1\r00-950 Warszawa");
        QStringList records;
        for (int i = 1; i <= kLines; ++i) {
            // Quantities cycle through 1 to 17 and prices through 3.25 to 130.00, so cell texts
            // vary in width. Row 1 has qty 2 and net 6.50, giving wn 13.00, wv 2.99 and a gross of
            // 15.99.
            const double qty = i % 17 + 1, net = 3.25 * (i % 40 + 1);
            const double wn = RoundTo(2, qty * net), wv = RoundTo(2, wn * 0.23);
            InvoiceRow r{{QString::number(i), "Towar handlowy numer " + QString::number(i),
                          FormatQuantity(qty), "szt.", "", FormatAmount(net), FormatAmount(wn),
                          "23%", FormatAmount(wv), FormatAmount(wn + wv)}};
            // Cells 0 and 4, the row number and the blank column, get no tag, so only the direct
            // drawing reads them from here.
            records << "<nazw>" + r.cells[1] + "</nazw><il>" + r.cells[2] + "</il><jm>" +
                           r.cells[3] + "</jm><cn>" + r.cells[5] + "</cn><wn>" + r.cells[6] +
                           "</wn><nvat>" + r.cells[7] + "</nvat><wv>" + r.cells[8] + "</wv><wb>" +
                           r.cells[9] + "</wb>";
            rows.push_back(r);
        }
        data.SetDataset("ArrayDS", report::TRecordSet::FromTaggedRecords(records));
        data.SetDataset("ArrayDS2", report::TRecordSet());
    }
};

Invoice& TheInvoice() {
    static Invoice invoice;
    return invoice;
}

void BM_Invoice500Layout(benchmark::State& st) {
    Invoice& inv = TheInvoice();
    int pages = 0;
    for (auto _ : st) {
        const auto prepared = report::Prepare(inv.report, inv.data);
        pages = prepared.PageCount();
        benchmark::DoNotOptimize(pages);
    }
    st.counters["pages"] = pages;
}
BENCHMARK(BM_Invoice500Layout)->Unit(benchmark::kMillisecond);

void BM_Invoice500ToPdf(benchmark::State& st) {
    Invoice& inv = TheInvoice();
    const QString file = inv.dir.filePath("engine.pdf");
    for (auto _ : st) {
        // Layout is repeated inside the loop, so the time above the layout benchmark's is the cost
        // of writing the PDF.
        const auto prepared = report::Prepare(inv.report, inv.data);
        report::WritePdf(prepared, file);
    }
}
BENCHMARK(BM_Invoice500ToPdf)->Unit(benchmark::kMillisecond);

// The bare cost: the same cells of the same rows drawn with QPdfWriter, framed, page by page.
void BM_BareQPdfWriter500(benchmark::State& st) {
    Invoice& inv = TheInvoice();
    const QString file = inv.dir.filePath("bare.pdf");
    // Eleven edges bound ten columns: column c spans x[c] to x[c + 1], shifted right by the 10 mm
    // left margin when drawn.
    const double x[11] = {0, 7, 77, 90, 99, 112, 128, 146, 156, 172, 190};  // mm
    const double rowMm = 5, topMm = 10, bottomMm = 297 - 10 - 16;
    for (auto _ : st) {
        QPdfWriter w(file);
        w.setResolution(600);
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&w);
        const double dpmm = 600 / 25.4;
        QFont font("Arial");
        font.setPointSizeF(8);
        p.setFont(font);
        double y = topMm + 78 + 18;  // under the title and the headings, as the template
        for (const InvoiceRow& r : inv.rows) {
            // Tested before drawing, so no row crosses the 271 mm limit. The first page starts at
            // 106 mm and takes 33 rows, later ones start at 28 mm and take 48, so 500 rows fill 11
            // pages.
            if (y + rowMm > bottomMm) {
                w.newPage();
                y = topMm + 18;
            }
            for (int c = 0; c < 10; ++c) {
                const QRectF cell((10 + x[c]) * dpmm, y * dpmm, (x[c + 1] - x[c]) * dpmm,
                                  rowMm * dpmm);
                p.drawRect(cell);
                p.drawText(cell.adjusted(0.5 * dpmm, 0, -0.5 * dpmm, 0),
                           (c == 1 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                           r.cells[c]);
            }
            y += rowMm;
        }
        // Ending the painter finishes the document while the pass is still being timed.
        p.end();
    }
}
BENCHMARK(BM_BareQPdfWriter500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
