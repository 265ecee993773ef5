// The column mapping dialog on every engine: the removal of earlier imported clients and goods
// (cancelled, deleted when never exchanged, in one transaction broken at every statement, with a
// notice that says what happened), the removal kept away from the imports that add no cards, the
// preview with its column letters, and each show starting with an empty file and rows 1 to 1.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/Spreadsheet.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "exchange/import/Register.h"
#include "exchange/import/TFimpXL.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::S;

class MappingDialogTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "klienci"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        test::TestUi().Reset();
        RegisterImportScreens();
    }
    void TearDown() override {
        DestroyForms();
        Fkontrol = nullptr;
        kontrol_.reset();
        EngineTest::TearDown();
    }
    static void Rows(const char* table) {
        const struct {
            const char* id;
            int wers;
        } rows[] = {{"IMP1", 0}, {"IMP2", 3}, {"A1", 0}, {"xIMP", 0}};
        for (const auto& r : rows)
            ASSERT_EQ(InsertRow(table, {{"ID", r.id}, {"Wers", r.wers}, {"Anul", "N"}, {"Akt", "N"},
                                        {QString(table) == "towary" ? "Kod" : "Alias", r.id}}),
                      1);
    }
    static QString State(const char* table) {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT ID, Anul, Akt FROM " + Tab(table) + " ORDER BY ID"));
        QStringList out;
        for (; !ds.Eof(); ds.Next()) out << ds.Str("ID") + ":" + ds.Str("Anul") + ds.Str("Akt");
        return out.join(" ");
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(MappingDialogTest, TheRemovalCancelsImportedCardsAndDeletesThoseNeverExchanged) {
    Rows("towary");
    Rows("klienci");
    auto* m = EnsureForm<TFimpXL>();
    ASSERT_TRUE(m);
    m->SetImportKind("T", false);
    // Without the right to delete goods nothing is asked and nothing goes.
    RightK3 = "N";
    test::TestUi().Answer({mrYes});
    m->BusunClick();
    EXPECT_EQ(S(test::TestUi().LastNotice()), "Nie posiadasz odpowienich uprawnień.");
    EXPECT_TRUE(test::TestUi().questions.isEmpty());
    EXPECT_EQ(S(State("towary")), "A1:NN IMP1:NN IMP2:NN xIMP:NN");
    RightK3 = "T";
    test::TestUi().Reset();
    // "No" keeps everything.
    test::TestUi().Answer({mrNo});
    m->BusunClick();
    EXPECT_EQ(S(State("towary")), "A1:NN IMP1:NN IMP2:NN xIMP:NN");
    test::TestUi().Answer({mrYes});
    m->BusunClick();
    EXPECT_EQ(S(test::TestUi().questions.last()),
              "Czy chcesz usunąć wszystkie wcześniej importowane pozycje ?\n\n\n"
              "Proszę zaarchiwować wcześniej dane funkcją Archiwum");
    EXPECT_EQ(S(test::TestUi().LastNotice()),
              "Usunięto\nUsuniętych pozycji: 1\nOznaczonych jako anulowane (były już w wymianie): 1");
    EXPECT_EQ(S(State("towary")), "A1:NN IMP2:TT xIMP:NN");
    EXPECT_EQ(S(State("klienci")), "A1:NN IMP1:NN IMP2:NN xIMP:NN");
    // The clients' removal, broken at every statement.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TFimpXL::RemovedImports r = TFimpXL::RemoveImported(false);
            return test::SaveOutcome{r.ok, r.error};
        },
        {"klienci"});
    EXPECT_EQ(S(State("klienci")), "A1:NN IMP2:TT xIMP:NN");
    // The price import and a purchase's lines add no cards: no removal there.
    m->SetImportKind("C", false);
    EXPECT_TRUE(m->Busun->isHidden());
    m->SetImportKind("", false);
    EXPECT_TRUE(m->Busun->isHidden());
    m->SetImportKind("K", true);
    EXPECT_FALSE(m->Busun->isHidden());
}

TEST_P(MappingDialogTest, ThePreviewNamesTheFirst26ColumnsAndEachShowStartsAfresh) {
    QTemporaryDir dir;
    const QString path = dir.filePath("szeroki.xlsx");
    {
        SpreadsheetWriter w(path);
        for (int c = 0; c < 30; ++c) w.WriteText(0, c, "k" + QString::number(c + 1));
        w.WriteNumber(1, 0, 5);
        w.WriteNumber(2, 0, 6);
        ASSERT_TRUE(w.Close());
    }
    auto* m = EnsureForm<TFimpXL>();
    m->SetImportKind("T", false);
    m->FileName = path;
    m->LoadPreview();
    ASSERT_EQ(m->SGw->columnCount(), 30);
    EXPECT_EQ(S(m->SGw->item(0, 0)->text()), "A");
    EXPECT_EQ(S(m->SGw->item(0, 25)->text()), "Z");
    EXPECT_EQ(S(m->SGw->item(0, 26)->text()), "");
    EXPECT_EQ(S(m->SGw->item(1, 29)->text()), "k30");
    EXPECT_EQ(m->Edo->value(), 3);
    // A text file: at most five lines, numbered fields.
    const QString text = dir.filePath("t.csv");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a;b\n1;2\n3;4\n5;6\n7;8\n9;10\n");
    }
    m->SetImportKind("T", true);
    m->FileName = text;
    m->LoadPreview();
    EXPECT_EQ(m->SGw->rowCount(), 6);
    EXPECT_EQ(S(m->SGw->item(0, 1)->text()), "2");
    // A file that cannot be read leaves the preview empty, with no message.
    m->FileName = dir.filePath("brak.csv");
    m->LoadPreview();
    EXPECT_EQ(m->SGw->rowCount(), 0);
    EXPECT_TRUE(test::TestUi().notices.isEmpty());
    for (int i = 0; i < 2; ++i) {
        test::TestUi().modalHandlers["TFimpXL"] = [&](QDialog* d) {
            auto* x = static_cast<TFimpXL*>(d);
            EXPECT_TRUE(x->FileName.isEmpty());
            EXPECT_EQ(x->Eod->value(), 1);
            EXPECT_EQ(x->Edo->value(), 1);
            x->FileName = path;
            x->Edo->setValue(9);
            return int(QDialog::Rejected);
        };
        m->SetImportKind("T", false);
        ShowModal(m);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, MappingDialogTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
