// A 500-line VAT invoice of a real firm printed to PDF: read from `faktury` and `spec`, its line
// records and VAT summary built, the template filled, laid out and written; against the bare SQL
// of the lines with the same cells drawn directly with QPdfWriter. The goal is at most twice the
// bare cost.
#include <benchmark/benchmark.h>

#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "printing/builders/SalesPrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/report/Render.h"

namespace trovela {
namespace {

constexpr int kLines = 500;
const char* const kInvoice = "F.BENCH.500";

// A private copy of the firm holding one saved 500-line invoice at three rates.
class InvoiceFirm {
  public:
    // The order matters: DM1 and the firm prefix must be set before the inserts below, which reach
    // the database through DM1->Db() and name their tables with Tab().
    InvoiceFirm() {
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::abort();
        }
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        Settings().Clear();
        // The header and its 500 lines go in under a single commit.
        Transaction tx;
        QSqlQuery h(DM1->Db()), l(DM1->Db());
        const auto run = &bench::ExecPreparedOrAbort;
        h.prepare("INSERT INTO " + Tab("faktury") +
                  " (ID, Typ, NrR, DWy, DSp, Tpl, Dni, Fp, Nazw, Ulic, Kodp, Mias, NIP, NB, Wal,"
                  " Kurs, WSK, Akt, Anul, Wers) VALUES (?, 'VAT', 'FV/500/2026', '20260315',"
                  " '20260315', '20260329', 14, 'przelew', 'Klient', 'ul. Polna 1', '00-950',"
                  " 'Warszawa', '525-000-11-22', 'N', 'PLN', 1, 'NNNNNNNNNNNNNNNN', 'T', 'N', 0)");
        run(h, {kInvoice});
        l.prepare(
            "INSERT INTO " + Tab("spec") +
            " (ID, IDf, Typ, Poz, Kod, Nazw, JM, il, CN, CB, Vat, stVAT, NVat, PrRab, Akt,"
            " Anul, Wers) VALUES (?, ?, 'VAT', ?, ?, ?, 'szt', ?, ?, ?, ?, ?, ?, 0, 'T', 'N', 0)");
        // The three arrays are read with the same index, so an entry added to one needs its
        // partner in the others. Taking i % 3 gives 167 lines at 23%, 167 at 8% and 166 at "zw".
        static const double rates[3] = {23, 8, 0};
        static const int classes[3] = {2, 1, 3};
        static const char* labels[3] = {"23%", "8%", "zw"};
        for (int i = 0; i < kLines; ++i) {
            const int r = i % 3;
            // Prices run from 1.00 to 36.52 and repeat after 97 lines. Line i = 1 costs 1.37 net
            // at 8%, so its gross price is 1.4796, rounded to 1.48.
            const double cn = 1 + (i % 97) * 0.37;
            // The eleven values follow the order of the question marks; Typ and JM are literals in
            // the statement and take no value here.
            run(l,
                {QString("FS.%1").arg(i), kInvoice, i + 1, QString("K%1").arg(i, 5, 10, QChar('0')),
                 QString("Towar numer %1 o dość długiej nazwie").arg(i), 1 + i % 7, cn,
                 RoundTo(2, cn * (100 + rates[r]) / 100), rates[r], classes[r], labels[r]});
        }
        tx.Commit();
        TFPreview& p = EnsureFPreview();
        p.Firm.Nazw = "Hurtownia";
        p.Firm.Mias = "Kraków";
        p.FirmLoaded = true;
        // Capturing this holds good because Firm() keeps the object in a static. DM1 is cleared
        // only if it still points at this connection.
        bench::AtBenchEnd([this] {
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    QString File(const char* name) const { return dir_.filePath(name); }

  private:
    // Declared before dm_, so it is destroyed after it: the directory goes only once the
    // connection object is gone.
    QTemporaryDir dir_;
    TDM1 dm_;
};

InvoiceFirm& Firm() {
    // Built at the first call, which both cases make before their timed loops, so copying and
    // filling the firm is not measured.
    static InvoiceFirm firm;
    return firm;
}

void BM_SalesInvoice500FromDatabaseToPdf(benchmark::State& st) {
    InvoiceFirm& firm = Firm();
    const QString file = firm.File("invoice.pdf");
    TFPreview& p = EnsureFPreview();
    for (auto _ : st) {
        if (!PrepareInvoicePrint(p, kInvoice) || !report::WritePdf(p.Prepared(), file)) {
            st.SkipWithError("the invoice did not print");
            return;
        }
    }
    // Counts the pages of the last pass, still held by the shared preview.
    st.counters["pages"] = double(p.Prepared().pages.size());
}
BENCHMARK(BM_SalesInvoice500FromDatabaseToPdf)->Unit(benchmark::kMillisecond);

// The bare cost: the lines read with plain SQL, the same cells formatted and drawn with QPdfWriter,
// framed, page by page.
void BM_SalesInvoice500BareSqlAndQPdfWriter(benchmark::State& st) {
    InvoiceFirm& firm = Firm();
    const QString file = firm.File("bare.pdf");
    // Eleven edges bound ten columns; the name's, from 7 to 77, is 70 mm wide.
    const double x[11] = {0, 7, 77, 90, 99, 112, 128, 146, 156, 172, 190};  // mm
    // Rows must end by 271 mm.
    const double rowMm = 5, topMm = 10, bottomMm = 297 - 10 - 16;
    for (auto _ : st) {
        QSqlQuery q(DM1->Db());
        q.prepare("SELECT Nazw, il, JM, CN, Vat, NVat FROM " + Tab("spec") +
                  " WHERE IDf = ? AND Anul <> 'T' ORDER BY Poz, ID");
        q.addBindValue(QString(kInvoice));
        q.exec();
        QPdfWriter w(file);
        w.setResolution(600);
        w.setPageSize(QPageSize(QPageSize::A4));
        // With no margins the origin is the corner of the paper, so the 10 mm offsets are added by
        // hand below.
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&w);
        const double dpmm = 600 / 25.4;
        QFont font("Arial");
        font.setPointSizeF(8);
        p.setFont(font);
        // The first page starts its rows at 106 mm and holds 33, later ones start at 28 mm and
        // hold 48, so 500 lines take 11 pages.
        double y = topMm + 78 + 18;
        int n = 0;
        while (q.next()) {
            const double il = q.value(1).toDouble(), cn = q.value(3).toDouble();
            // VAT is taken from the already rounded net: 2 × 1.37 = 2.74, 8% of it is 0.2192, so
            // 0.22, and the gross is 2.96.
            const double wn = RoundTo(2, il * cn),
                         wv = RoundTo(2, wn * q.value(4).toDouble() / 100);
            const QString cells[10] = {QString::number(++n),
                                       q.value(0).toString(),
                                       FormatQuantity(il),
                                       q.value(2).toString(),
                                       QString(),
                                       FormatAmount(cn),
                                       FormatAmount(wn),
                                       q.value(5).toString(),
                                       FormatAmount(wv),
                                       FormatAmount(wn + wv)};
            // Tested before drawing, so a row is never split; one ending exactly at 271 mm still
            // fits.
            if (y + rowMm > bottomMm) {
                w.newPage();
                y = topMm + 18;
            }
            for (int c = 0; c < 10; ++c) {
                const QRectF cell((10 + x[c]) * dpmm, y * dpmm, (x[c + 1] - x[c]) * dpmm,
                                  rowMm * dpmm);
                p.drawRect(cell);
                // The text is inset half a millimetre on each side to keep it off the frame; only
                // the name is left-aligned.
                p.drawText(cell.adjusted(0.5 * dpmm, 0, -0.5 * dpmm, 0),
                           (c == 1 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, cells[c]);
            }
            y += rowMm;
        }
        // Ending the painter finishes the PDF, so writing it out is part of the timed pass.
        p.end();
    }
}
BENCHMARK(BM_SalesInvoice500BareSqlAndQPdfWriter)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovela
