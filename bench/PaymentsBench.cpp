// Direct payment posting on a real firm's data set (TROVELA_BENCH_SCALE shrinks it) with a year of
// payments already in the register: one cash receipt and one bank receipt for an invoice, each
// against the bare statements a posting needs, measured in the same run by the wall clock, the
// commit included; and the payment editors (cash, bank, card) opened for a new payment of an
// unpaid invoice, as the payment calendar and the invoice lists open them, and for a payment of
// no document, their client box's first key, and the transfer order's editor opened, each timed
// from the event to the painted window beside its statements bare.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QSqlQuery>
#include <cstdio>
#include <random>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "database/FirmSetup.h"
#include "payments/PaymentPosting.h"
#include "payments/TFPlatnAdd.h"
#include "printing/builders/TransferPrints.h"
#include "shell/Rights.h"

namespace trovela {
namespace {

constexpr int kYear = 2026;

// The data set copied to a private file, with one payment per sales document of the year (cash,
// bank and card in turn, each with its allocation) and a cash and a bank report per month.
// The session of a user with every right, as the editors' drop-downs and checks read it.
class PaymentsFirm {
  public:
    PaymentsFirm() : scale_(bench::BenchScale::FromEnv()) {
        // The indexes as the schema has them (the data set may have been made before some).
        if (!CreateFirmTables("firma")) std::abort();
        Settings().Clear();
        Seed();
        copy_.StartSession();
        GrantAllRights();
        TDataSet unpaid;
        if (!OpenQuery(unpaid,
                       "SELECT ID, NrR FROM " + Tab("faktury") +
                           " WHERE Wart > Zap + 1 AND Anul <> ? AND Typ = ? ORDER BY ID",
                       {QString("T"), QString("VAT")}) ||
            unpaid.Eof())
            std::abort();
        unpaidId = unpaid.Str("ID");
        unpaidNr = unpaid.Str("NrR");
    }
    QString unpaidId, unpaidNr;
    const bench::BenchScale& scale() const { return scale_; }
    QString ClientAlias(std::mt19937& rnd) const {
        return QString("KLIENT%1").arg(rnd() % scale_.clients);
    }

  private:
    void Seed() {
        QSqlDatabase db = DM1->Db();
        db.transaction();
        QSqlQuery reg(db), pay(db), alloc(db), rap(db);
        reg.prepare(
            "INSERT INTO firmadefs (ID, Pole, Pole2, Nazw, Nazw2, Nazw3, N1, Akt, Anul, "
            "Wers) VALUES (?, 'RF', 'N', ?, ?, '', 0, 'T', 'N', 0)");
        for (const char* k : {"KP", "BP", "VP"}) {
            reg.addBindValue(QString("RF.") + k);
            reg.addBindValue(QString(k));
            reg.addBindValue(QString(k));
            reg.exec();
        }
        rap.prepare(
            "INSERT INTO firmarapkb (ID, KB, NrR, Rej, Nr, Rok, Mc, Data, DataK, Wsk, Sp, "
            "Wp, Wy, Akt, Anul, Wers) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'o', 0, 0, 0, "
            "'T', 'N', 0)");
        for (int m = 1; m <= 12; ++m)
            for (const char* kb : {"K", "B"}) {
                const QDate first(kYear, m, 1);
                const QString rej = QString("R") + kb;
                rap.addBindValue(QString("RAP.%1.%2").arg(kb).arg(m));
                rap.addBindValue(QString(kb));
                rap.addBindValue(QString("%1/%2/%3").arg(rej).arg(m).arg(kYear));
                rap.addBindValue(rej);
                rap.addBindValue(m);
                rap.addBindValue(QString::number(kYear));
                rap.addBindValue(first.toString("MM"));
                rap.addBindValue(first.toString("yyyyMMdd"));
                rap.addBindValue(first.addMonths(1).addDays(-1).toString("yyyyMMdd"));
                rap.exec();
            }
        pay.prepare(
            "INSERT INTO firmaplatn (ID, KB, Ki, NrR, Rej, Rok, Mc, Nr, RapK, Data, IDk, "
            "Alias, RFp, IDd, RejD, Fak, Wart, Wal, Akt, Anul, Wers) VALUES (?, ?, 'i', ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, 'SP', ?, ?, ?, 100, 'PLN', 'T', 'N', 0)");
        alloc.prepare(
            "INSERT INTO firmaplatny (ID, IDp, Data, NrR, RFp, IDd, Wart, Wal, Akt, "
            "Anul, Wers) VALUES (?, ?, ?, ?, 'SP', ?, 100, 'PLN', 'T', 'N', 0)");
        const char* kinds[] = {"KP", "BP", "VP"};
        int nr[3] = {0, 0, 0};
        for (int i = 0; i < scale_.documents; ++i) {
            const int k = i % 3;
            const QDate d = QDate(kYear, 1, 1).addDays(i * 365 / scale_.documents);
            const QString rej = kinds[k];
            const QString nrR = QString("%1/%2/%3").arg(rej).arg(++nr[k]).arg(kYear);
            const QString id = QString("%1.%2").arg(rej).arg(i);
            pay.addBindValue(id);
            pay.addBindValue(rej.left(1) == "V" ? QString("V") : rej.left(1));
            pay.addBindValue(nrR);
            pay.addBindValue(rej);
            pay.addBindValue(QString::number(kYear));
            pay.addBindValue(k == 2 ? QString() : d.toString("MM"));
            pay.addBindValue(nr[k]);
            pay.addBindValue(QString());
            pay.addBindValue(d.toString("yyyyMMdd"));
            pay.addBindValue(QString("K.%1").arg(i % scale_.clients));
            pay.addBindValue(QString("KLIENT%1").arg(i % scale_.clients));
            pay.addBindValue(QString("D.%1").arg(i));
            pay.addBindValue(QString("FV/%1").arg(i));
            pay.addBindValue(QString("FV/%1").arg(i));
            pay.exec();
            alloc.addBindValue("A" + id);
            alloc.addBindValue(id);
            alloc.addBindValue(d.toString("yyyyMMdd"));
            alloc.addBindValue(nrR);
            alloc.addBindValue(QString("D.%1").arg(i));
            alloc.exec();
        }
        db.commit();
    }

    bench::TBenchFirmCopy copy_;
    bench::BenchScale scale_;
};

PaymentsFirm& Firm() {
    static PaymentsFirm* firm = [] {
        auto* f = new PaymentsFirm;
        bench::AtBenchEnd([f] { delete f; });
        return f;
    }();
    return *firm;
}

DirectPayment Payment(PaymentsFirm& f, std::mt19937& rnd) {
    DirectPayment p;
    const int doc = int(rnd() % 1000000);
    p.docNr = QString("FV/%1/%2/06").arg(doc).arg(kYear);
    p.docId = QString("DOC.%1").arg(doc);
    p.clientAlias = f.ClientAlias(rnd);
    p.clientId = "K." + p.clientAlias.mid(6);
    p.date = QString("%1%2").arg(kYear).arg("0615");
    p.currency = "PLN";
    p.account = "PL 10 1000";
    p.bankName = "Bank";
    p.family = "SP";
    p.amount = 123.45;
    return p;
}

void BM_PostCashReceipt(benchmark::State& st) {
    PaymentsFirm& f = Firm();
    std::mt19937 rnd(1);
    bench::TStatementCount count;
    for (auto _ : st) {
        const PostedPayment r = PostCashReceipt(Payment(f, rnd));
        if (!r) st.SkipWithError(qPrintable(r.error));
    }
    count.Report(st);
}
BENCHMARK(BM_PostCashReceipt)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PostBankReceipt(benchmark::State& st) {
    PaymentsFirm& f = Firm();
    std::mt19937 rnd(2);
    bench::TStatementCount count;
    for (auto _ : st) {
        const PostedPayment r = PostBankReceipt(Payment(f, rnd));
        if (!r) st.SkipWithError(qPrintable(r.error));
    }
    count.Report(st);
}
BENCHMARK(BM_PostBankReceipt)->Unit(benchmark::kMillisecond)->UseRealTime();

// The statements a posting needs, in one transaction: the register, the highest number of the
// register and period, the covering report, the client, the header, the allocation and the
// report's receipts.
void BareReceipt(benchmark::State& st, const QString& kb, const QString& rej, int seed) {
    PaymentsFirm& f = Firm();
    std::mt19937 rnd(seed);
    QSqlDatabase db = DM1->Db();
    QSqlQuery regs(db), top(db), report(db), client(db), header(db), alloc(db), add(db);
    for (QSqlQuery* q : {&regs, &top, &report, &client}) q->setForwardOnly(true);
    regs.prepare(
        "SELECT Nazw, Nazw2, Nazw3, Pole2 FROM firmadefs WHERE Pole = 'RF' AND "
        "(Anul <> 'T' OR Anul IS NULL)");
    top.prepare(
        "SELECT Nr FROM firmaplatn WHERE Rej = ? AND Rok = ? AND Anul <> 'T' ORDER BY Nr "
        "DESC LIMIT 1");
    report.prepare(
        "SELECT ID, NrR FROM firmarapkb WHERE KB = ? AND Data <= ? AND DataK >= ? AND "
        "Anul <> 'T' ORDER BY Data DESC LIMIT 1");
    client.prepare(
        "SELECT ID, Nazw, Nazw2, Ulic, KodP, Mias FROM firmaklienci WHERE Alias = ? AND "
        "Anul <> 'T'");
    header.prepare(
        "INSERT INTO firmaplatn (ID, KB, Ki, NrR, Rej, Rok, Mc, Nr, RapK, Data, IDk, "
        "Alias, Nazw, RFp, IDd, RejD, Fak, Wart, Wal, Tytul, UZ, Akt, Anul, Wers) "
        "VALUES (?, ?, 'i', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'SP', ?, ?, ?, ?, 'PLN', ?, "
        "'bench', 'T', 'N', 0)");
    alloc.prepare(
        "INSERT INTO firmaplatny (ID, IDp, Data, NrR, RFp, IDd, RejD, Fak, Wart, Wal, "
        "UZ, Akt, Anul, Wers) VALUES (?, ?, ?, ?, 'SP', ?, ?, ?, ?, 'PLN', 'bench', "
        "'T', 'N', 0)");
    add.prepare("UPDATE firmarapkb SET Wp = COALESCE(Wp, 0) + ?, Akt = 'T' WHERE ID = ?");
    for (auto _ : st) {
        const DirectPayment p = Payment(f, rnd);
        db.transaction();
        regs.exec();
        while (regs.next()) {
        }
        top.addBindValue(rej);
        top.addBindValue(p.date.left(4));
        top.exec();
        const int nr = top.next() ? top.value(0).toInt() + 1 : 1;
        top.finish();
        report.addBindValue(kb);
        report.addBindValue(p.date);
        report.addBindValue(p.date);
        report.exec();
        report.next();
        const QString reportId = report.value(0).toString(), rapK = report.value(1).toString();
        report.finish();
        client.addBindValue(p.clientAlias);
        client.exec();
        client.next();
        const QString name = client.value(1).toString() + client.value(2).toString();
        client.finish();
        const QString id = NewRecordId("BB"), nrR = QString("%1/%2/%3").arg(rej).arg(nr).arg(kYear);
        for (const QVariant& v : QVariantList{
                 id, kb, nrR, rej, p.date.left(4), p.date.mid(4, 2), nr, rapK, p.date, p.clientId,
                 p.clientAlias, name, p.docId, p.docNr, p.docNr, p.amount, "wpłata za " + p.docNr})
            header.addBindValue(v);
        header.exec();
        for (const QVariant& v :
             QVariantList{NewRecordId("BB"), id, p.date, nrR, p.docId, p.docNr, p.docNr, p.amount})
            alloc.addBindValue(v);
        alloc.exec();
        add.addBindValue(p.amount);
        add.addBindValue(reportId);
        add.exec();
        db.commit();
    }
}

void BM_BareCashReceipt(benchmark::State& st) { BareReceipt(st, "K", "KP", 1); }
BENCHMARK(BM_BareCashReceipt)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_BareBankReceipt(benchmark::State& st) { BareReceipt(st, "B", "BP", 2); }
BENCHMARK(BM_BareBankReceipt)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The payment editors' openings -----------------------------------------------------------

// Each editor made once for the run and opened once before.
template <class Editor>
Editor* KeptEditor() {
    static Editor* e = [] {
        Firm();
        auto* made = new Editor;
        bench::AtBenchEnd([made] { delete made; });
        made->show();
        bench::ProcessAndPaint(made);
        made->hide();
        return made;
    }();
    return e;
}

// The editor opened for a new payment of the unpaid invoice (kind "KP", "BP" or "VP"), or of no
// document when `ofDocument` is false.
template <class Editor>
std::function<void()> OpenEditor(const QString& kind, bool ofDocument) {
    Editor* e = KeptEditor<Editor>();
    return [e, kind, ofDocument] {
        e->OpenMode = "N";
        e->PaymentKind = kind;
        e->DocFamily = ofDocument ? "SP" : "";
        e->DocID = ofDocument ? Firm().unpaidId : QString();
        e->DocNrR = ofDocument ? Firm().unpaidNr : QString();
        e->show();
    };
}

// The editor shows the invoice's client, or none for a payment of no document.
template <class Editor>
std::function<QString(QWidget*)> ShowsClient(bool ofDocument) {
    return [ofDocument](QWidget* w) {
        const bool shown = !static_cast<Editor*>(w)->Ealias->currentText().isEmpty();
        return shown == ofDocument ? QString() : QString("the client's alias is not as opened");
    };
}

#define TROVELA_PAYMENT_EDITOR_OPEN(Name, Editor, Kind, OfDocument)                               \
    void BM_Click##Name##Open(benchmark::State& st) {                                             \
        Editor* e = KeptEditor<Editor>();                                                         \
        bench::RunCheckedWindowOpens(st, e, OpenEditor<Editor>(Kind, OfDocument),                 \
                                     ShowsClient<Editor>(OfDocument));                            \
    }                                                                                             \
    BENCHMARK(BM_Click##Name##Open)->Unit(benchmark::kMillisecond)->UseRealTime();                \
    void BM_Bare##Name##Open(benchmark::State& st) {                                              \
        Editor* e = KeptEditor<Editor>();                                                         \
        const std::function<void()> open = OpenEditor<Editor>(Kind, OfDocument);                  \
        open();                                                                                   \
        bench::ProcessAndPaint(e);                                                                \
        const auto clicks = bench::StatementsOfClicks(e, {[e, open] {                             \
                                                          e->hide();                              \
                                                          open();                                 \
                                                      }});                                        \
        e->hide();                                                                                \
        bench::RunBareClicks(st, clicks);                                                         \
    }                                                                                             \
    BENCHMARK(BM_Bare##Name##Open)->Unit(benchmark::kMillisecond)->UseRealTime();

TROVELA_PAYMENT_EDITOR_OPEN(CashPaymentOfInvoice, TFPlatnAdd, "KP", true)
TROVELA_PAYMENT_EDITOR_OPEN(CashPaymentOfNoDocument, TFPlatnAdd, "KP", false)
TROVELA_PAYMENT_EDITOR_OPEN(BankPaymentOfInvoice, TFPlatnBAdd, "BP", true)
TROVELA_PAYMENT_EDITOR_OPEN(CardPaymentOfInvoice, TFPlatnVAdd, "VP", true)

// The first key typed into the client box of a payment of no document (the box's first use at
// that opening: the aliases read, the text completed from them), each key timed from its event
// to the painted window; the opening before each is not the key's.
void BM_ClickCashPaymentAliasFirstKey(benchmark::State& st) {
    TFPlatnAdd* e = KeptEditor<TFPlatnAdd>();
    const std::function<void()> open = OpenEditor<TFPlatnAdd>("KP", false);
    const auto reset = [e, open] {
        e->hide();
        open();
        bench::ProcessAndPaint(e);
    };
    bench::RunTypedKeys(st, e, e->Ealias->lineEdit(), "K", reset, [e] { return e->Ealias->currentText(); },
                        [e] { return e->Ealias->count(); });
    e->hide();
}
BENCHMARK(BM_ClickCashPaymentAliasFirstKey)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_BareCashPaymentAliasFirstKey(benchmark::State& st) {
    TFPlatnAdd* e = KeptEditor<TFPlatnAdd>();
    const std::function<void()> open = OpenEditor<TFPlatnAdd>("KP", false);
    bench::RunBareTypedKeys(st, e, e->Ealias->lineEdit(), "K", [e, open] {
        e->hide();
        open();
        bench::ProcessAndPaint(e);
    });
    e->hide();
}
BENCHMARK(BM_BareCashPaymentAliasFirstKey)->Unit(benchmark::kMillisecond)->UseRealTime();

// The transfer order's editor opened for a new transfer, as the transfers list opens it.
void BM_ClickTransferEditorOpen(benchmark::State& st) {
    TFprzelew* e = KeptEditor<TFprzelew>();
    bench::RunCheckedWindowOpens(st, e, [e] { e->show(); }, [](QWidget* w) {
        return w->isVisible() ? QString() : QString("the editor is not shown");
    });
}
BENCHMARK(BM_ClickTransferEditorOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareTransferEditorOpen(benchmark::State& st) {
    bench::RunBareWindowOpens(st, KeptEditor<TFprzelew>());
}
BENCHMARK(BM_BareTransferEditorOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
