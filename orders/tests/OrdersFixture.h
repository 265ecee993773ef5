/*
 * SetUp builds on EngineTest's and fills tables and globals; a test then makes cards with AddCard
 * and documents with Draft, Line and Save, and reads the outcome straight from the tables with Rez
 * and Count. Draft writes its header to the database at once, while Line just fills a record that
 * the test still has to write. The globals Fkontrol and dane point into members of the fixture, so
 * TearDown clears them before those members go.
 */
#pragma once
// The fixture of the offer and order tests: a fresh database of each engine with the tables the
// documents touch, the session of a plain firm that reserves stock for customer orders, and
// helpers for goods cards, lines and saved documents.
#include <gtest/gtest.h>

#include <QDate>
#include <memory>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"
#include "orders/OrderRecord.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela::test {

class OrdersTest : public EngineTest {
  public:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal failure in the base leaves just the base's SetUp, so each derived SetUp
        // has to check again before it touches the database.
        if (IsSkipped() || HasFatalFailure()) return;
        CreateFirmTestTables({"defs", "towary", "zams", "zamsy", "klienci", "uzytak", "kursy",
                              "spec", "firmy", "uzyt"});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        dane = &session_;
        ASSERT_TRUE(session_.LoadSettings());
        SetSetting("REZ", "T");
        RightS3 = "T";
        RightC1 = "T";
        TestUi().Reset();
    }
    void TearDown() override {
        // The forms go first, while dane, Fkontrol and the database are still in place; the base's
        // own part is undone last.
        DestroyForms();
        dane = nullptr;
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    // The ID joins code and warehouse, so AddCard("A", "2") makes "T.A.2", the ID by which tests
    // pick the card. Rez starts at 0, so a later value is what the test itself reserved.
    void AddCard(const QString& kod, const QString& mag = "1", const QString& tu = "T",
                 double stan = 100) {
        ASSERT_EQ(InsertRow("towary", {{"ID", "T." + kod + "." + mag},
                                       {"Kod", kod},
                                       {"Mag", mag},
                                       {"TU", tu},
                                       {"Nazw", "Towar " + kod},
                                       {"JM", "szt"},
                                       {"NVat", "23%"},
                                       {"Vat", 23},
                                       {"Stan", stan},
                                       {"Rez", 0.0},
                                       {"CN1", 100.0},
                                       {"CB1", 123.0},
                                       {"Anul", "N"},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    double Rez(const QString& kod, const QString& mag = "1") {
        return QueryValue("SELECT Rez FROM " + Tab("towary") + " WHERE Kod = ? AND Mag = ?",
                          {kod, mag})
            .toDouble();
    }
    // The condition goes into the SQL text as it stands; values belong in p, one for each question
    // mark.
    qint64 Count(const QString& table, const QString& where, const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    // A draft header of the kind, as the editor writes it when it opens a new document.
    TOrderHeader Draft(OrderKind kind, const QString& id, const QString& rej = {}) {
        TOrderHeader h;
        h.ID = id;
        h.Ro = OrderRo(kind);
        h.Rej = rej.isEmpty() ? OrderRegisterKind(kind) : rej;
        const QDate d = QDate::currentDate();
        const DocumentNumber n = ProposeOrderNumber(kind, h.Rej, d);
        h.Nr = n.Nr;
        h.Rok = n.Rok;
        h.Mc = n.Mc;
        h.NrR = n.NrR;
        h.DWy = d.toString("yyyyMMdd");
        h.Nazw = "Klient sp. z o.o.";
        h.Alias = "KLIENT";
        // EXPECT, because gtest's fatal assertions need a function returning void; after a failed
        // write the header is still returned.
        EXPECT_TRUE(WriteOrderHeader(h, true, PaidChange::Keep)) << S(LastExecError);
        return h;
    }
    TOrderLine Line(const QString& docId, const QString& kod, double il, double price,
                    const QString& vat = "23%", const QString& mag = "1") {
        TOrderLine l;
        l.IDf = docId;
        l.Kod = kod;
        l.Nazw = "Towar " + kod;
        l.Mag = mag;
        l.JM = "szt";
        l.il = il;
        l.NVat = vat;
        l.VAT = QString(vat).remove('%').toDouble();
        SetLinePrice(l, price, "N");
        l.Cena = price;
        return l;
    }
    TOrderSaveResult Save(OrderKind kind, const TOrderHeader& h, bool isNew = true,
                          bool byHand = false) {
        TOrderSaveRequest r;
        r.kind = kind;
        r.header = h;
        r.isNew = isNew;
        r.numberByHand = byHand;
        return SaveOrderDocument(r);
    }
    std::unique_ptr<TFkontrol> kontrol_;
    Tdane session_;
};

}  // namespace trovela::test
