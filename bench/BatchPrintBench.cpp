// The batch run of 1,000 invoices, each of ten lines and its own client, prepared by its builder
// and written as the PDF its client is mailed (the mail itself a stand-in that takes the file);
// against one invoice prepared and written 1,000 times. The batch should cost no more per
// document than the single invoice does: no query per row beyond the document's own reads.
#include <benchmark/benchmark.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "printing/builders/SalesKindPrints.h"
#include "printing/builders/SalesPrints.h"
#include "printing/builders/TFSerDrukFakt.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PreviewFiles.h"
#include "printing/preview/TFPreview.h"
#include "printing/report/Render.h"

namespace trovela {
namespace {

constexpr int kLinesPerInvoice = 10;

int InvoiceCount() {
    const char* scale = std::getenv("TROVELA_BENCH_SCALE");
    const double s = scale ? std::atof(scale) : 1.0;
    return std::max(5, int(1000 * (s > 0 ? s : 1.0)));
}

// A private copy of the firm with the invoices of the run, one client each.
class BatchFirm {
  public:
    BatchFirm() {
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
        qputenv("TROVELA_HOME", dir_.path().toUtf8());
        Transaction tx;
        QSqlQuery h(DM1->Db()), l(DM1->Db());
        const auto run = &bench::ExecPreparedOrAbort;
        h.prepare("INSERT INTO " + Tab("faktury") +
                  " (ID, Typ, Rej, Nr, NrR, DWy, DSp, Tpl, Dni, Fp, Alias, Nazw, Ulic, Kodp, Mias,"
                  " NIP, NB, Wal, Kurs, WSK, Akt, Anul, Wers) VALUES (?, 'VAT', 'FB', ?, ?,"
                  " '20260315', '20260315', '20260329', 14, 'przelew', ?, ?, 'ul. Polna 1',"
                  " '00-950', 'Warszawa', '525-000-11-22', 'N', 'PLN', 1, 'NNNNNNNNNNNNNNNN', 'T',"
                  " 'N', 0)");
        l.prepare(
            "INSERT INTO " + Tab("spec") +
            " (ID, IDf, Typ, Poz, Kod, Nazw, JM, il, CN, CB, Vat, stVAT, NVat, PrRab, Akt,"
            " Anul, Wers) VALUES (?, ?, 'VAT', ?, ?, ?, 'szt', ?, ?, ?, 23, 2, '23%', 0, 'T', 'N',"
            " 0)");
        for (int d = 0; d < InvoiceCount(); ++d) {
            const QString id = QString("F.BATCH.%1").arg(d);
            const QString number = QString("FB/%1/2026").arg(d + 1);
            run(h, {id, d + 1, number, QString("KB%1").arg(d), QString("Klient %1").arg(d)});
            TBatchDocument doc{"VAT", id, number, QString("kb%1@example.com").arg(d)};
            documents_ << doc;
            for (int i = 0; i < kLinesPerInvoice; ++i) {
                const double cn = 1 + ((d + i) % 97) * 0.37;
                run(l, {QString("FB.%1.%2").arg(d).arg(i), id, i + 1,
                        QString("K%1").arg(i, 5, 10, QChar('0')), QString("Towar numer %1").arg(i),
                        1 + i % 7, cn, RoundTo(2, cn * 1.23)});
            }
        }
        tx.Commit();
        TFPreview& p = EnsureFPreview();
        p.Firm.Nazw = "Hurtownia";
        p.Firm.Mias = "Kraków";
        p.FirmLoaded = true;
        p.Services.sendMail = [](const QString&, const QString&, const QString&,
                                 const QString&) { return QString("OK"); };
        InstallSalesPrints();
        InstallSalesKindPrints();
        bench::AtBenchEnd([this] {
            EnsureFPreview().Services.sendMail = nullptr;
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    const QList<TBatchDocument>& Documents() const { return documents_; }

  private:
    QTemporaryDir dir_;
    TDM1 dm_;
    QList<TBatchDocument> documents_;
};

BatchFirm& Firm() {
    static BatchFirm firm;
    return firm;
}

void BM_BatchMailOf1000Invoices(benchmark::State& st) {
    BatchFirm& firm = Firm();
    TBatchOptions o;
    o.mail = true;
    for (auto _ : st) {
        const TBatchResult r = RunInvoiceBatch(firm.Documents(), o);
        if (r.mailed != int(firm.Documents().size())) {
            st.SkipWithError("not every invoice was mailed");
            return;
        }
    }
    st.counters["invoices"] = double(firm.Documents().size());
}
BENCHMARK(BM_BatchMailOf1000Invoices)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same work for one invoice, done as many times: prepared by its builder and written to its
// attachment file.
void BM_OneInvoicePreparedAndWrittenTimes1000(benchmark::State& st) {
    BatchFirm& firm = Firm();
    TFPreview& p = EnsureFPreview();
    const TBatchDocument& d = firm.Documents().first();
    const QString file = MailAttachmentPath(d.number);
    for (auto _ : st) {
        for (int i = 0; i < firm.Documents().size(); ++i) {
            if (!PrepareInvoicePrint(p, d.id) || !report::WritePdf(p.Prepared(), file)) {
                st.SkipWithError("the invoice did not print");
                return;
            }
        }
    }
    st.counters["invoices"] = double(firm.Documents().size());
}
BENCHMARK(BM_OneInvoicePreparedAndWrittenTimes1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace trovela
