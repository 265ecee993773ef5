// "20 lines by code, then Zapisz" of a VAT invoice paid in cash, on a real firm's data set
// (TROVELA_BENCH_SCALE shrinks it), by the wall clock with every commit: each line as the editor
// adds it (the line, its stock and the draft header's totals in one draft commit), then the save
// (the number proposed, then taken under the register lock, the header made live, the lines made
// final, the buyer's card, the cash receipt with its allocation and report, and the paid amount,
// in one transaction); beside the bare statements the same clicks need, prepared once.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <random>

#include "bench/FirmData.h"
#include "core/Db.h"
#include "core/DraftCommit.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "database/FirmSetup.h"
#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesSave.h"

namespace trovela {
namespace {

constexpr int kLines = 20;

class SaveFirm {
  public:
    SaveFirm() : scale_(bench::BenchScale::FromEnv()) {
        QString error;
        const QString copy = bench::CopyBenchFirmTo(dir_.path());
        ConnectionSettings s;
        s.database = copy;
        if (!dm_.Open(s, &error)) std::abort();
        DM1 = &dm_;
        SetSessionFirmPrefix("firma");
        if (!CreateFirmTables("firma")) std::abort();
        Settings().Clear();
        CurrentUserAlias = "bench";
        WarehouseEnabled = "T";
        MultiWarehouse = "N";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        // The cash register and this month's report exist, as in a working firm.
        InsertRow("defs", {{"ID", QString("RF.KP")},
                           {"Pole", QString("RF")},
                           {"Pole2", QString("N")},
                           {"Nazw", QString("KP")},
                           {"Nazw2", QString("KP")},
                           {"Nazw3", QString()},
                           {"N1", 0},
                           {"Akt", QString("T")},
                           {"Anul", QString("N")},
                           {"Wers", 0}});
        InsertRow("rapkb", {{"ID", QString("RAP.K")},
                            {"KB", QString("K")},
                            {"NrR", QString("RK/6/2026")},
                            {"Rej", QString("RK")},
                            {"Rok", QString("2026")},
                            {"Mc", QString("06")},
                            {"Data", QString("20260601")},
                            {"DataK", QString("20260630")},
                            {"Wsk", QString("o")},
                            {"Sp", 0.0},
                            {"Wp", 0.0},
                            {"Wy", 0.0},
                            {"Akt", QString("T")},
                            {"Anul", QString("N")},
                            {"Wers", 0}});
        bench::AtBenchEnd([this] {
            kontrol_.reset();
            dm_.Close();
            if (DM1 == &dm_) DM1 = nullptr;
        });
    }
    const bench::BenchScale& scale() const { return scale_; }

  private:
    bench::BenchScale scale_;
    QTemporaryDir dir_;
    TDM1 dm_;
    std::unique_ptr<TFkontrol> kontrol_;
};

SaveFirm& Firm() {
    static SaveFirm firm;
    return firm;
}

TSalesHeader Header(const QString& id, int client) {
    TSalesHeader h;
    h.ID = id;
    h.Typ = "VAT";
    h.Rej = "FS";
    h.Dwy = h.Dsp = h.Tpl = "20260615";
    h.Alias = QString("KLIENT%1").arg(client);
    h.IDk = QString("K.%1").arg(client);
    h.Nazw = "Klient";
    h.NIP = "5260250274";
    h.Fp = "Gotówka";
    h.NB = "N";
    h.WSK = MakeWsk(TDocFlags{}, "VAT", false);
    return h;
}

// The draft of a new invoice of 20 goods lines, stock taken (the lines as the editor holds them).
TSalesHeader MakeDraft(SaveFirm& f, std::mt19937& rnd, int n, QList<TSalesLine>* lines = nullptr) {
    const int client = int(rnd() % f.scale().clients);
    TSalesHeader h = Header(QString("BS.%1").arg(n), client);
    TSalesDraft draft;
    draft.Begin(h.ID, "VAT", false);
    if (!WriteDraftHeader("faktury", h, true, true)) std::abort();
    QList<TSalesLine> added;
    for (int i = 0; i < kLines; ++i) {
        int g = int(rnd() % f.scale().goods);
        if (g % 10 == 0) ++g;  // a goods card, not a service
        TSalesLine l;
        l.Kod = QString("%1").arg(g + 1, 6, 10, QChar('0'));
        l.Nazw = "Towar";
        l.il = 1;
        l.CN = 10;
        l.CB = 12.3;
        l.Vat = 23;
        l.NVat = "23";
        l.Typ = "VAT";
        // As the editor adds a line: the line with its stock and the header's totals, one
        // draft commit.
        DraftTransaction tx;
        if (!tx.Started() || !draft.AddLine(l)) std::abort();
        added << l;
        h.N2 = RoundTo(2, 10.0 * added.size());
        h.V2 = RoundTo(2, 2.3 * added.size());
        h.Wart = RoundTo(2, 12.3 * added.size());
        if (!WriteDraftHeader("faktury", h, true, true) || !tx.Commit()) std::abort();
    }
    if (lines) *lines = added;
    return h;
}

void BM_SaveInvoice20LinesCash(benchmark::State& st) {
    SaveFirm& f = Firm();
    std::mt19937 rnd(1);
    static int n = 0;  // the benchmark runs this function more than once
    for (auto _ : st) {
        TSalesSaveRequest rq;
        rq.header = MakeDraft(f, rnd, ++n, &rq.lines);
        // Zapisz: the number the checks compare, then the save.
        benchmark::DoNotOptimize(ProposeSalesNumber("VAT", rq.header.Rej, QDate(2026, 6, 15)).Nr);
        rq.header.Zap = 246;
        ConfirmedPayment c;
        c.date = "20260615";
        c.channel = "k";
        c.now = 246;
        rq.payment = c;
        const TSalesSaveResult r = SaveSalesDocument(rq);
        if (!r) {
            st.SkipWithError(qPrintable(r.error));
            break;
        }
    }
}
BENCHMARK(BM_SaveInvoice20LinesCash)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same save as bare statements: the counter lock, the register's top number, the header, the
// lines, the buyer's card, the cash register, the payment's top number, the report, the client,
// the payment and its allocation, the report's receipts, the paid amount.
void BM_BareSaveInvoice20LinesCash(benchmark::State& st) {
    SaveFirm& f = Firm();
    std::mt19937 rnd(2);
    QSqlDatabase db = DM1->Db();
    QSqlQuery lock(db), top(db), header(db), lines(db), card(db), regs(db), ptop(db), report(db),
        client(db), pay(db), alloc(db), add(db), paid(db);
    for (QSqlQuery* q : {&top, &card, &regs, &ptop, &report, &client}) q->setForwardOnly(true);
    lock.prepare("UPDATE firmadefs SET N2 = COALESCE(N2, 0) + 1 WHERE ID = ?");
    // A cancelled document keeps its number: the register's top counts it.
    top.prepare(
        "SELECT Nr FROM firmafaktury WHERE Rej = ? AND Rok = ? AND Mc = ? AND Akt <> ? ORDER BY "
        "Nr DESC LIMIT 1");
    header.prepare(
        "UPDATE firmafaktury SET Rej = ?, Nr = ?, Rok = ?, Mc = ?, NrR = ?, Alias = ?, NIP = ?, "
        "Nazw = ?, Dwy = ?, Dsp = ?, Tpl = ?, Fp = ?, WSK = ?, N2 = ?, V2 = ?, Wart = ?, Zap = ?, "
        "Dpl = ?, UZ = 'bench', Akt = 'T', Anul = 'N' WHERE ID = ?");
    lines.prepare(
        "UPDATE firmaspec SET Akt = 'T', NrR = ?, Alias = ?, Kurs = 1, Data = ? WHERE IDf = ? AND "
        "Anul <> 'T'");
    card.prepare("SELECT NIP, OsU, notk FROM firmaklienci WHERE ID = ?");
    regs.prepare(
        "SELECT Nazw, Nazw2, Nazw3, Pole2 FROM firmadefs WHERE Pole = ? AND (Anul <> ? OR Anul "
        "IS NULL) ORDER BY N1 DESC, Nazw");
    ptop.prepare(
        "SELECT Nr FROM firmaplatn WHERE Rej = ? AND Rok = ? AND Akt <> ? ORDER BY Nr DESC "
        "LIMIT 1");
    report.prepare(
        "SELECT ID, NrR FROM firmarapkb WHERE KB = 'K' AND Data <= ? AND DataK >= ? AND "
        "Anul <> 'T' ORDER BY Data DESC LIMIT 1");
    client.prepare(
        "SELECT ID, Nazw, Nazw2, Ulic, KodP, Mias FROM firmaklienci WHERE Alias = ? AND "
        "Anul <> 'T'");
    pay.prepare(
        "INSERT INTO firmaplatn (ID, KB, Ki, NrR, Rej, Rok, Mc, Nr, RapK, Data, IDk, "
        "Alias, Nazw, RFp, IDd, RejD, Fak, Wart, Wal, Tytul, UZ, Akt, Anul, Wers) "
        "VALUES (?, 'K', 'i', ?, 'KP', ?, ?, ?, ?, ?, ?, ?, ?, 'SP', ?, ?, ?, ?, 'PLN', ?, "
        "'bench', 'T', 'N', 0)");
    alloc.prepare(
        "INSERT INTO firmaplatny (ID, IDp, Data, NrR, RFp, IDd, RejD, Fak, Wart, Wal, "
        "UZ, Akt, Anul, Wers) VALUES (?, ?, ?, ?, 'SP', ?, ?, ?, ?, 'PLN', 'bench', "
        "'T', 'N', 0)");
    add.prepare("UPDATE firmarapkb SET Wp = COALESCE(Wp, 0) + ?, Akt = 'T' WHERE ID = ?");
    paid.prepare("UPDATE firmafaktury SET Zap = ?, Dpl = ?, Akt = 'T' WHERE ID = ?");
    // The counter row the lock takes.
    InsertRow("defs", {{"ID", QString("NRLOCK.bare")},
                       {"Pole", QString("NRLOCK")},
                       {"N2", 0},
                       {"Akt", QString("N")},
                       {"Anul", QString("T")},
                       {"Wers", 0}});
    static int n = 0;  // the benchmark runs this function more than once
    QSqlQuery poz(db), line(db), stockCard(db), stock(db), there(db), draftHeader(db), relaxed(db),
        full(db);
    relaxed.prepare("PRAGMA synchronous=NORMAL");
    full.prepare("PRAGMA synchronous=FULL");
    for (QSqlQuery* q : {&poz, &stockCard, &there}) q->setForwardOnly(true);
    poz.prepare("SELECT MAX(Poz) FROM firmaspec WHERE IDf = ?");
    line.prepare("INSERT INTO firmaspec (ID, IDf, Poz, Typ, Kod, Nazw, il, CN, CB, VAT, NVat, Mag, "
                 "TU, KA, UZ, Akt, Anul, Wers) VALUES (?, ?, ?, 'VAT', ?, 'Towar', 1, 10, 12.3, 23, "
                 "'23', '1', 'T', '3', 'bench', '$', 'N', 0)");
    stockCard.prepare("SELECT ID, TU, OstR FROM firmatowary WHERE Kod = ? AND Anul <> ? LIMIT 1");
    stock.prepare("UPDATE firmatowary SET RO = COALESCE(RO, 0) + ?, STAN = COALESCE(STAN, 0) + ?, "
                  "OstR = ?, Akt = ? WHERE ID = ?");
    there.prepare("SELECT COUNT(*) FROM firmafaktury WHERE ID = ?");
    draftHeader.prepare("UPDATE firmafaktury SET Alias = ?, IDk = ?, N2 = ?, V2 = ?, Wart = ?, "
                        "Zap = ? WHERE ID = ?");
    for (auto _ : st) {
        // The 20 lines as the editor adds them, one commit each.
        const TSalesHeader h = Header(QString("BB.%1").arg(++n), int(rnd() % f.scale().clients));
        InsertRow("faktury", {{"ID", h.ID}, {"Typ", QString("VAT")}, {"Akt", QString("$")},
                              {"Anul", QString("T")}, {"Wers", 0}, {"UZ", QString("bench")}});
        for (int i = 0; i < kLines; ++i) {
            int g = int(rnd() % f.scale().goods);
            if (g % 10 == 0) ++g;
            // A draft's commit need not wait for the disk: the program's setting around it.
            relaxed.exec();
            db.transaction();
            poz.addBindValue(h.ID);
            poz.exec();
            const int p = poz.next() ? poz.value(0).toInt() + 1 : 1;
            poz.finish();
            for (const QVariant& v : QVariantList{NewRecordId("S"), h.ID, p,
                                                  QString("%1").arg(g + 1, 6, 10, QChar('0'))})
                line.addBindValue(v);
            line.exec();
            stockCard.addBindValue(QString("%1").arg(g + 1, 6, 10, QChar('0')));
            stockCard.addBindValue(QString("T"));
            stockCard.exec();
            stockCard.next();
            const QString cardId = stockCard.value(0).toString();
            stockCard.finish();
            for (const QVariant& v : QVariantList{1.0, -1.0, 0.0, QString("T"), cardId})
                stock.addBindValue(v);
            stock.exec();
            there.addBindValue(h.ID);
            there.exec();
            there.next();
            there.finish();
            for (const QVariant& v : QVariantList{h.Alias, h.IDk, 10.0 * (i + 1), 2.3 * (i + 1),
                                                  12.3 * (i + 1), 0.0, h.ID})
                draftHeader.addBindValue(v);
            draftHeader.exec();
            db.commit();
            full.exec();
        }
        // Zapisz: the number the checks compare, then the save.
        for (const QVariant& v : QVariantList{"FB", "2026", "06", "$"}) top.addBindValue(v);
        top.exec();
        benchmark::DoNotOptimize(top.next());
        top.finish();
        db.transaction();
        lock.addBindValue(QString("NRLOCK.bare"));
        lock.exec();
        for (const QVariant& v : QVariantList{"FB", "2026", "06", "$"}) top.addBindValue(v);
        top.exec();
        const int nr = top.next() ? top.value(0).toInt() + 1 : 1;
        top.finish();
        const QString nrR = QString("FB/%1/2026/06").arg(nr);
        for (const QVariant& v :
             QVariantList{"FB", nr, "2026", "06", nrR, h.Alias, h.NIP, h.Nazw, h.Dwy, h.Dsp,
                          h.Tpl, h.Fp, h.WSK, 200.0, 46.0, 246.0, 246.0, h.Dwy, h.ID})
            header.addBindValue(v);
        header.exec();
        for (const QVariant& v : QVariantList{nrR, h.Alias, h.Dwy, h.ID}) lines.addBindValue(v);
        lines.exec();
        card.addBindValue(h.IDk);
        card.exec();
        card.next();
        card.finish();
        regs.addBindValue(QString("RF"));
        regs.addBindValue(QString("T"));
        regs.exec();
        while (regs.next()) {
        }
        ptop.addBindValue(QString("KP"));
        ptop.addBindValue(QString("2026"));
        ptop.addBindValue(QString("$"));
        ptop.exec();
        const int pnr = ptop.next() ? ptop.value(0).toInt() + 1 : 1;
        ptop.finish();
        report.addBindValue(h.Dwy);
        report.addBindValue(h.Dwy);
        report.exec();
        report.next();
        const QString reportId = report.value(0).toString(), rapK = report.value(1).toString();
        report.finish();
        client.addBindValue(h.Alias);
        client.exec();
        client.next();
        client.finish();
        const QString id = NewRecordId("KP"), pnrR = QString("KP/%1/2026/06").arg(pnr);
        for (const QVariant& v :
             QVariantList{id, pnrR, "2026", "06", pnr, rapK, h.Dwy, h.IDk, h.Alias, h.Nazw, h.ID,
                          nrR, nrR, 246.0, "wpłata za " + nrR})
            pay.addBindValue(v);
        pay.exec();
        for (const QVariant& v :
             QVariantList{NewRecordId("KP"), id, h.Dwy, pnrR, h.ID, nrR, nrR, 246.0})
            alloc.addBindValue(v);
        alloc.exec();
        add.addBindValue(246.0);
        add.addBindValue(reportId);
        add.exec();
        for (const QVariant& v : QVariantList{246.0, h.Dwy, h.ID}) paid.addBindValue(v);
        paid.exec();
        db.commit();
    }
}
BENCHMARK(BM_BareSaveInvoice20LinesCash)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trovela
