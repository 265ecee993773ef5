#pragma once
// The fixture of the shared-services tests: a fresh database of each engine with the tables of the
// firm "firma", the session values of a plain firm, a TFkontrol of the test's own and helpers that
// write and read the rows the routines work on.
#include <gtest/gtest.h>

#include <ibase.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"

namespace trovela::test {

inline std::string S(const QString& s) { return s.toStdString(); }

// Cuts short a lock wait of a Firebird connection (tag as in core/Db.h), whose waits have no
// timeout of their own: while it lives, a statement of the connection still running after
// `after` is cancelled and fails, as a lock wait running out would.
class FirebirdLockWaitCut {
public:
    FirebirdLockWaitCut(int tag, std::chrono::milliseconds after) {
        const QVariant h = DbOfTag(tag).driver()->handle();
        if (!h.isValid() || h.metaType().sizeOf() != int(sizeof(isc_db_handle))) return;
        handle_ = *static_cast<const isc_db_handle*>(h.constData());
        worker_ = std::thread([this, after] {
            std::unique_lock lock(m_);
            if (cv_.wait_for(lock, after, [this] { return done_; })) return;
            ISC_STATUS_ARRAY status;
            fb_cancel_operation(status, &handle_, fb_cancel_raise);
        });
    }
    ~FirebirdLockWaitCut() {
        {
            std::lock_guard lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        if (worker_.joinable()) worker_.join();
    }
    FirebirdLockWaitCut(const FirebirdLockWaitCut&) = delete;
    FirebirdLockWaitCut& operator=(const FirebirdLockWaitCut&) = delete;

private:
    isc_db_handle handle_ = 0;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread worker_;
};

// Session values as a freshly opened firm has them.
inline void ResetKontrolSession() {
    Settings().Clear();
    MultiWarehouse = "N";
    WarehouseEnabled = "T";
    PurchasePriceDecimals = 2;
    SalePriceDecimals = 2;
    CurrentUserAlias = "jan";
    GoodsCount = 0;
    ClientCount = 0;
    ConsignmentGoodsCounter = 0;
    ConsignmentContractCounter = 0;
    CashOnHandCounter = 0;
    LocationNumber = 0;
    VatLabelBasic = "23%";
    VatRateBasic = 23.0;
    LastDocumentNumber.clear();
}

// A setting of the firm as the session keeps it (Nazw, and N1).
inline void SetSetting(const QString& key, const QString& nazw, int n1 = 0) {
    SettingRow r;
    r.nazw = nazw;
    r.n1 = n1;
    Settings().Set(key, r);
}

// One goods card.
struct CardSpec {
    QString kod;
    QString mag = "1";
    QString tu = "T";
    double stan = 0, bo = 0, pz = 0, ro = 0;
    double cz = 0, czb = 0, vat = 23;
    QString ostR;
    QString anul = "N";
};

// The goods cards of code A a case lays out (KontrolDbTest::LayCardsOfA): warehouse 1's and
// warehouse 2's (left there from when the firm kept several warehouses; it comes first among the
// cards of the code), only warehouse 2's, or none.
enum class CardsOfA { InOneAndTwo, OnlyInTwo, None };

// The counters and prices of a goods card as stored.
struct CardState {
    bool found = false;
    double bo = 0, pz = 0, ro = 0, stan = 0, cz = 0, czb = 0, rez = 0;
    QString ostR, akt;
};

class KontrolDbTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CreateWholeFirmTestTables("firma");
        if (HasFatalFailure()) return;
        ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        TestUi().Reset();
    }
    void TearDown() override {
        if (resetWarehouses_) MultiWarehouse = "N";
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }

    TFkontrol& K() { return *kontrol_; }

    QString AddCard(const CardSpec& c) {
        const QString id = "T." + c.kod + "." + c.mag;
        EXPECT_EQ(InsertRow("towary", {{"ID", id},
                                       {"Kod", c.kod},
                                       {"Mag", c.mag},
                                       {"Nazw", "Towar " + c.kod},
                                       {"TU", c.tu},
                                       {"JM", QString("kg")},
                                       {"NVat", QString("23%")},
                                       {"Vat", c.vat},
                                       {"stVAT", 2},
                                       {"BO", c.bo},
                                       {"PZ", c.pz},
                                       {"RO", c.ro},
                                       {"Rez", 0.0},
                                       {"STAN", c.stan},
                                       {"Cz", c.cz},
                                       {"CzB", c.czb},
                                       {"CN1", 10.0},
                                       {"CB1", 12.3},
                                       {"OstR", c.ostR},
                                       {"Akt", QString("N")},
                                       {"Anul", c.anul},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
        return id;
    }

    // Code A's cards as `cards` says, each with `a`'s values (its code and warehouse aside);
    // warehouse 2's gets the ID "T.0", which comes before warehouse 1's.
    void LayCardsOfA(CardsOfA cards, CardSpec a) {
        a.kod = "A";
        if (cards != CardsOfA::None) {
            a.mag = "2";
            ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET ID = ? WHERE ID = ?",
                              {QString("T.0"), AddCard(a)}),
                      1);
        }
        a.mag = "1";
        if (cards == CardsOfA::InOneAndTwo) AddCard(a);
    }

    // A one-warehouse case afresh: `emptied` emptied, the settings cleared, the several-warehouses
    // setting as `several` says (put back to one warehouse at the test's end), code A's cards
    // laid out.
    void LayWarehouseCase(bool several, CardsOfA cards, std::initializer_list<const char*> emptied,
                          const CardSpec& a) {
        for (const char* table : emptied) ExecSql("DELETE FROM " + Tab(table));
        Settings().Clear();
        MultiWarehouse = several ? "T" : "N";
        resetWarehouses_ = true;
        LayCardsOfA(cards, a);
    }

    CardState Card(const QString& kod, const QString& mag = "1") {
        CardState s;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds,
                              "SELECT BO, PZ, RO, STAN, Cz, CzB, Rez, OstR, Akt FROM " +
                                  Tab("towary") + " WHERE Kod = ? AND Mag = ?",
                              {kod, mag}))
            << S(LastExecError);
        if (ds.Eof()) return s;
        s.found = true;
        s.bo = ds.Float("BO");
        s.pz = ds.Float("PZ");
        s.ro = ds.Float("RO");
        s.stan = ds.Float("STAN");
        s.cz = ds.Float("Cz");
        s.czb = ds.Float("CzB");
        s.rez = ds.Float("Rez");
        s.ostR = ds.Str("OstR");
        s.akt = ds.Str("Akt");
        return s;
    }

    qint64 Count(const QString& sql, const QVariantList& params = {}) {
        const QVariant v = QueryValue(sql, params);
        EXPECT_TRUE(v.isValid()) << S(sql) << ": " << S(LastExecError);
        return v.toLongLong();
    }

    // Another workstation: the data module's second connection to the same database, its lock
    // waits cut short so that a change this workstation's transaction holds up fails at once
    // (on Firebird by TheirChange).
    void OpenOtherWorkstation() {
        QString error;
        ASSERT_TRUE(DM1->OpenSecond(db_->Settings(), &error)) << S(error);
        if (DM1->Dialect2() == SqlDialect::Firebird) return;
        const QString wait = DM1->Dialect2() == SqlDialect::MySql
                                 ? "SET SESSION innodb_lock_wait_timeout = 1"
                                 : "PRAGMA busy_timeout = 100";
        ASSERT_EQ(ExecSql(wait, {}, 2), 1) << S(LastExecError);
    }

    // Runs a change of the other workstation, a lock wait of it on Firebird cut short.
    static bool TheirChange(const std::function<bool()>& theirs) {
        if (DM1->Dialect2() != SqlDialect::Firebird) return theirs();
        const FirebirdLockWaitCut cut(2, std::chrono::milliseconds(1000));
        return theirs();
    }

    // Runs mine() once for every k = 1, 2, … with theirs() (a change of the other workstation)
    // made before mine's k-th statement, or right after mine when mine's lock keeps it out, until
    // mine runs fewer than k statements. Answers the successful runs of mine; every theirs must
    // succeed, in the middle or afterwards.
    int InterleaveAtEveryStatement(const std::function<bool()>& mine,
                                   const std::function<bool()>& theirs) {
        int mineOk = 0;
        for (int k = 1; k <= 60; ++k) {
            bool theirsDone = false;
            int ran = 0;
            SetStatementHook([&](int i) {
                ran = i;
                if (i == k) {
                    const QString keep = LastExecError;
                    theirsDone = TheirChange(theirs);
                    LastExecError = keep;
                }
                return false;
            });
            const bool ok = mine();
            SetStatementHook({});
            if (ok) ++mineOk;
            if (!theirsDone) {
                EXPECT_TRUE(theirs()) << "k=" << k << ": " << S(LastExecError);
            }
            if (ran < k) return mineOk;
        }
        ADD_FAILURE() << "mine did not end within 60 statements";
        return mineOk;
    }

    std::unique_ptr<TFkontrol> kontrol_;
    bool resetWarehouses_ = false;
};

// The engines on which one thread plays two workstations: all of them.
inline auto TwoStationEngines() { return AllEngines(); }

}  // namespace trovela::test
