#pragma once
// The fixture of the shared-services tests: a fresh database of each engine with the tables of the
// firm "firma", the session values of a plain firm, a TFkontrol of the test's own and helpers that
// write and read the rows the routines work on.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"

namespace trovela::test {

inline std::string S(const QString& s) { return s.toStdString(); }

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
        ASSERT_TRUE(CreateFirmTables("firma")) << S(LastExecError);
        ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        TestUi().Reset();
    }
    void TearDown() override {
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

    std::unique_ptr<TFkontrol> kontrol_;
};

}  // namespace trovela::test
