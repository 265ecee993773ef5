/*
 * Gives each test a fresh firm: it creates the tables, sets the global state the registers read,
 * and offers short writers of documents, purchases and lines. Doc and Purchase begin with a full
 * default row that the caller's columns override, and Line then attaches lines to a document by
 * its key. SetUp and TearDown bracket the shared globals (Fkontrol, the firm's name, the
 * settings), so a derived class that overrides them has to call them. PreviewPdf saves whatever
 * the preview form holds, so a print call must come before it.
 */
#pragma once
// The registers' fixture: a fresh firm with the tables the registers read, and short writers of
// documents and lines in the schema's own tables.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "shell/FormFactory.h"

namespace trovela::test {

class VatFixture : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp merely returns from that function, so it has
        // to be checked here before the tables are created.
        if (IsSkipped() || HasFatalFailure()) return;
        CreateFirmTestTables({"defs", "faktury", "spec", "zakupy", "dok", "ewid", "uzyt", "klienci"});
        if (HasFatalFailure()) return;
        ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        // The global is a plain pointer; kontrol_ owns the object, which therefore has to outlive
        // the use of Fkontrol.
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        // Answers the modal preview at once with 0, so a print call returns and its prepared pages
        // stay in the form for PreviewPdf.
        TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
        TFPreview& p = EnsureFPreview();
        p.Firm = SampleFirm();
        p.FirmLoaded = true;
        CurrentFirmName = "Hurtownia Zębatka";
        VatLabelBasic = "23%";
        VatLabelPreferential = "8%";
        VatLabelReduced = "5%";
    }
    void TearDown() override {
        // The forms go first, while Fkontrol still points to a live object; then the global is
        // cleared before its object is freed, so it is not left dangling.
        DestroyForms();
        Fkontrol = nullptr;
        kontrol_.reset();
        CurrentFirmName.clear();
        Settings().Clear();
        EngineTest::TearDown();
    }

    // A sales document of `faktury` (or of another table with the same columns).
    void Doc(const QString& id, const QString& typ, int nr, const QString& dwy, double wart, const Row& more = {},
             const QString& table = "faktury") {
        // The defaults make a live document in PLN counted by the net method. The number is built
        // from the kind, the number and the year, so "VAT", 1 and "20110105" give "VAT/1/2011". In
        // `dok` two columns are spelled differently (Dwy, KodP), which an override has to follow.
        Row r{{"ID", id},
              {"Typ", typ},
              {"Rej", QString("FV")},
              {"Nr", nr},
              {"NrR", typ + "/" + QString::number(nr) + "/" + dwy.left(4)},
              {table == "dok" ? "Dwy" : "DWy", dwy},
              {"DSp", dwy},
              {"Wart", wart},
              {"Alias", QString("KLIENT")},
              {"NIP", QString("111-222-33-44")},
              {"Nazw", QString("Firma \"Klient\"")},
              {"Nazw2", QString("Sp. z o.o.")},
              {table == "dok" ? "KodP" : "Kodp", QString("00-950")},
              {"Mias", QString("Warszawa")},
              {"Ulic", QString("Polna 1")},
              {"Wal", QString("PLN")},
              {"Kurs", 1.0},
              {"NB", QString("N")},
              {"RejPAR", QString()},
              {"Anul", QString("N")},
              {"Wers", 0}};
        // A given column replaces its default in place, so that no column is named twice in the
        // INSERT; a column without a default is appended.
        for (const auto& [k, v] : more) {
            bool replaced = false;
            for (auto& [k2, v2] : r)
                if (k2 == k) v2 = v, replaced = true;
            if (!replaced) r.append({k, v});
        }
        ASSERT_EQ(InsertRow(table, r), 1) << S(LastExecError);
    }
    // A line of `spec` owned by the document through the column (IDf, IDpar or IDwz).
    void Line(const QString& owner, const QString& doc, int poz, const QString& label, double rate, double il,
              double cn, double cb, const QString& date = "20110105", const QString& anul = "N") {
        // The counter runs on across tests, so line keys stay unique however many documents one
        // test writes.
        static int n = 0;
        ASSERT_EQ(InsertRow("spec", {{"ID", QString("L%1").arg(++n)},
                                     {owner, doc},
                                     {"Poz", poz},
                                     {"Kod", QString("T%1").arg(poz)},
                                     {"NVat", label},
                                     {"VAT", rate},
                                     {"il", il},
                                     {"CN", cn},
                                     {"CB", cb},
                                     {"Data", date},
                                     {"Alias", QString("KLIENT")},
                                     {"NrR", doc},
                                     {"Anul", anul},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    void Purchase(const QString& id, const QString& ki, const QString& typ, int nr, const QString& dwy, double wart,
                  const Row& more = {}) {
        // KI is what the tests use to tell domestic purchases ("0"), corrections ("K"), and the
        // two import kinds ("1" and "2") apart. Both dates start as dwy.
        Row r{{"ID", id},     {"KI", ki},    {"Typ", typ},        {"Rej", QString("ZK")},
              {"Nr", nr},     {"NrR", QString("ZK/%1").arg(nr)}, {"Dwy", dwy},
              {"Dfa", dwy},   {"Fak", QString("F/%1").arg(nr)},  {"Wart", wart},
              {"Alias", QString("DOST")}, {"NIP", QString("555")}, {"NIPx", QString("DE")},
              {"Nazw", QString("Dostawca")}, {"Nazw2", QString("GmbH")}, {"Kodp", QString("10115")},
              {"Mias", QString("Berlin")},   {"Ulic", QString("Hauptstr. 1")}, {"Wal", QString("PLN")},
              {"Kurs", 1.0},  {"NB", QString("N")}, {"Anul", QString("N")}, {"Wers", 0}};
        for (const auto& [k, v] : more) {
            bool replaced = false;
            for (auto& [k2, v2] : r)
                if (k2 == k) v2 = v, replaced = true;
            if (!replaced) r.append({k, v});
        }
        ASSERT_EQ(InsertRow("zakupy", r), 1) << S(LastExecError);
    }
    // Every word of the PDF lies within its page.
    static void ExpectWordsInsidePage(const QString& pdf) {
        // An empty word list would pass the loop below without checking anything, so it fails
        // first.
        const std::vector<PdfWord> words = PdfWords(pdf);
        ASSERT_FALSE(words.empty());
        for (const PdfWord& w : words) {
            EXPECT_GE(w.xMin, 0) << S(w.text);
            EXPECT_LE(w.xMax, w.pageWidth) << S(w.text);
            EXPECT_LE(w.yMax, w.pageHeight) << S(w.text);
        }
    }
    QString PreviewPdf(const QString& name) {
        const QString file = dir_.filePath(name + ".pdf");
        EXPECT_TRUE(report::WritePdf(EnsureFPreview().Prepared(), file));
        return file;
    }

    std::unique_ptr<TFkontrol> kontrol_;
    QTemporaryDir dir_;
};

}  // namespace trovela::test
