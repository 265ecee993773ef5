// The analysis windows on every engine: each shown fills its grid from its grouped statements,
// draws its chart, writes its .xlsx that reads back, and the turnover window runs its sums and its
// corrections; a long statement can be cancelled.
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QImage>
#include <QProgressBar>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "core/Spreadsheet.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "registers/analyses/TFAnFreq.h"
#include "registers/analyses/TFAnSpDz.h"
#include "registers/analyses/TFAnaliSP.h"
#include "registers/analyses/TFAnalKGO.h"
#include "registers/analyses/TFDowM.h"
#include "registers/analyses/TFRankKl.h"
#include "registers/analyses/TFRankSp.h"
#include "registers/analyses/TFSpCzas.h"
#include "registers/analyses/TFSpRent.h"
#include "registers/analyses/TFSpUtarg.h"
#include "registers/analyses/TFanKlTow.h"
#include "registers/analyses/TFanKlTowZa.h"
#include "registers/analyses/tests/AnalysisFixture.h"

namespace trovela {
namespace {

using test::kMarch1;
using test::kMarch31;
using test::S;
using test::TestUi;

class AnalysisScreensTest : public test::AnalysisTest {
  protected:
    void SetUp() override {
        AnalysisTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(home_.isValid());
        saved_ = qgetenv("TROVELA_HOME");
        qputenv("TROVELA_HOME", home_.path().toUtf8());
    }
    void TearDown() override {
        if (!IsSkipped()) qputenv("TROVELA_HOME", saved_);
        AnalysisTest::TearDown();
    }
    template <class W>
    void Show(W& w) {
        w.show();
        w.Runner->WaitForIdle();
    }
    // The grid exported through the save dialog and read back.
    SheetTable Exported(const std::function<void()>& press, const QString& name) {
        const QString path = home_.filePath(name);
        TestUi().fileAnswers.push_back(path);
        TestUi().allowUnscripted = true;
        press();
        const SpreadsheetData data = ReadXlsx(path);
        EXPECT_TRUE(data.ok()) << S(data.error);
        return data.ok() ? data.sheets.first() : SheetTable{};
    }
    QTemporaryDir home_;
    QByteArray saved_;
};

TEST_P(AnalysisScreensTest, TurnoverWindowListsSumsCorrectsAndExports) {
    TFDowM w;
    w.CBok->setCurrentText("W tym roku");
    w.DTod->setDate(kMarch1);
    w.DTdo->setDate(kMarch31);
    w.show();
    w.RefreshTurnover();
    ASSERT_EQ(w.Model->rowCount(), 5);
    EXPECT_EQ(S(w.Model->Text(0, 10)), S(FormatGrouped1(100) + "%"));
    w.SumClick();
    w.Runner->WaitForIdle();
    EXPECT_EQ(S(w.Sn->text()), S(FormatSalePrice(750)));
    EXPECT_EQ(S(w.Sz->text()), S(FormatPurchasePrice(800)));
    // "Zmień mag." on the first line (L2): the stock of B2 moves to warehouse 2, of which there
    // is no card (the line keeps its change, nothing fails).
    w.SelectRow(0);
    w.PanOpAnchorClick("ZM");
    EXPECT_TRUE(w.PanZ->isVisibleTo(&w));
    EXPECT_EQ(S(w.E1->text()), "1");
    w.Ekod->setText("2");
    w.BzamClick();
    EXPECT_EQ(S(LineValue("L2", "Mag").toString()), "2");
    EXPECT_DOUBLE_EQ(CardValue("T.B2.1", "STAN"), 6);
    // "Usuń" asks first; No leaves the line.
    w.SelectId("L1");
    TestUi().Answer({mrNo});
    w.PanOpAnchorClick("US");
    EXPECT_TRUE(LineValue("L1", "ID").isValid());
    TestUi().Answer({mrYes});
    w.PanOpAnchorClick("US");
    EXPECT_FALSE(LineValue("L1", "ID").isValid());
    EXPECT_EQ(w.Model->rowCount(), 4);
    const SheetTable t = Exported([&] { w.PanOpAnchorClick("EXP"); }, "Obroty.xlsx");
    EXPECT_EQ(t.RowCount(), 5);
}

TEST_P(AnalysisScreensTest, SalesProfitabilityTabsAndSummary) {
    TFSpRent w;
    w.DTod->setDate(kMarch1);
    w.DTdo->setDate(kMarch31);
    Show(w);
    ASSERT_EQ(w.SG->rowCount(), 5);
    EXPECT_EQ(S(CellText(w.SG, 4, 4)), "Razem (wszystkie waluty)");
    // The profit of each document in profit on green; the totals row in the highlight.
    for (int r = 0; r < 4; ++r) EXPECT_EQ(w.SG->CellBackground(r, 9), QColor(0xCC, 0xFF, 0xCC));
    EXPECT_NE(w.SG->CellBackground(4, 9), QColor(0xCC, 0xFF, 0xCC));
    // The rows' heights from the line breaks worked out with the figures: as many lines as the
    // shown texts have.
    for (int r = 0; r < w.SG->rowCount(); ++r) {
        int lines = 1;
        for (int c = 0; c < w.SG->columnCount(); ++c)
            lines = std::max(lines, int(CellText(w.SG, r, c).count(QChar('\n'))) + 1);
        EXPECT_EQ(w.SG->Lines(r), lines) << r;
    }
    ASSERT_EQ(w.PageO->count(), 2);
    w.PageO->setCurrentIndex(1);  // EUR: the others' rows hidden, the totals row kept
    EXPECT_TRUE(w.SG->isRowHidden(0));
    EXPECT_FALSE(w.SG->isRowHidden(2));
    EXPECT_FALSE(w.SG->isRowHidden(4));
    EXPECT_EQ(S(CellText(w.SGs, 1, 1)), S(FormatAmount(100)));
    const SheetTable t = Exported([&] { w.HL->Click("EXP"); }, "SprzedaziRentownosc.xlsx");
    EXPECT_EQ(t.RowCount(), 6);
}

TEST_P(AnalysisScreensTest, RankingsWithChartsAndExport) {
    TFRankKl k;
    k.DTod->setDate(kMarch1);
    k.DTdo->setDate(kMarch31);
    Show(k);
    ASSERT_EQ(k.SG->rowCount(), 3);
    EXPECT_EQ(BarValues(k.Chart), (QList<double>{300, 450}));
    EXPECT_EQ(BarLabels(k.Chart), (QStringList{"1", "2"}));
    EXPECT_FALSE(k.Lkurs->text().isEmpty());
    RightC1 = "N";
    const SheetTable t = Exported([&] { k.OperationClick("EXP"); }, "RankingKlientow.xlsx");
    k.Runner->WaitForIdle();
    ASSERT_EQ(t.RowCount(), 4);
    EXPECT_EQ(S(t.Cell(1, 7)), "");
    RightC1 = "T";

    TFRankSp g;
    g.DTod->setDate(kMarch1);
    g.DTdo->setDate(kMarch31);
    Show(g);
    ASSERT_EQ(g.SG->rowCount(), 4);
    EXPECT_EQ(BarValues(g.Chart), (QList<double>{250, 100, 100}));
    g.SGClickCell(0, 4);  // the quantity header: ordered by quantity
    g.Runner->WaitForIdle();
    EXPECT_EQ(g.CBidx->currentIndex(), 1);
    const SheetTable u = Exported([&] { g.OperationClick("EXP"); }, "Ranking.xlsx");
    EXPECT_EQ(u.RowCount(), 5);
}

TEST_P(AnalysisScreensTest, SalesOverTimeCalendarChartAndDay) {
    TFSpCzas w;
    w.DTr->setDate(kMarch1);
    w.show();
    w.BfltClick();
    w.Runner->WaitForIdle();
    EXPECT_EQ(S(CellText(w.SG, 4, 3)), S(FormatGrouped0(200)));
    EXPECT_EQ(S(w.SB->text()), S(FormatAmount(750)));
    const QList<double> bars = BarValues(w.Ch);
    ASSERT_EQ(bars.size(), 12);
    EXPECT_DOUBLE_EQ(bars[2], 750);
    // Above 5000 nothing, below 0 nothing: no colour; a threshold of 300 marks the 20th.
    w.Emax->setText("300");
    EXPECT_EQ(w.SG->CellBackground(19, 3), QColor(0xAA, 0xFF, 0xAA));
    EXPECT_FALSE(w.SG->CellBackground(4, 3).isValid());
    w.PageO->setCurrentIndex(1);
    w.SG->setCurrentCell(19, 3);
    EXPECT_EQ(w.SGd->rowCount(), 1);
    EXPECT_FALSE(w.SGd->isColumnHidden(4));  // a rate above 1
}

TEST_P(AnalysisScreensTest, RegularityAndClientGoodsWindows) {
    TFAnFreq f;
    f.show();
    f.BfltClick();
    f.Runner->WaitForIdle();
    EXPECT_EQ(f.SG->rowCount(), 2);
    f.SG->setCurrentCell(0, 0);
    EXPECT_GE(f.SGd->rowCount(), 3);

    TFanKlTow s;
    s.CBNB->setCurrentIndex(0);
    s.DTod->setDate(kMarch1);
    s.DTdo->setDate(kMarch31);
    Show(s);
    ASSERT_EQ(s.SG->rowCount(), 2);
    EXPECT_EQ(S(CellText(s.SG, 0, 7)), "KOWAL");
    // Each client's value on yellow, the other cells unmarked.
    for (int r = 0; r < 2; ++r) EXPECT_EQ(s.SG->CellBackground(r, 5), QColor(0xFF, 0xFF, 0xAA));
    EXPECT_FALSE(s.SG->CellBackground(0, 4).isValid());
    s.LoadClientDetail(0);
    s.Runner->WaitForIdle();
    EXPECT_EQ(s.SGa->rowCount(), 2);
    EXPECT_EQ(S(CellText(s.SGk, 2, 1)), S(FormatAmount(300)));
    const SheetTable t = Exported([&] { s.OperationClick("EXP"); }, "SprzedazwgKlientow.xlsx");
    EXPECT_EQ(t.RowCount(), 3);

    TFanKlTowZa z;
    z.DTod->setDate(kMarch1);
    z.DTdo->setDate(kMarch31);
    Show(z);
    ASSERT_EQ(z.SG->rowCount(), 1);
    EXPECT_EQ(S(CellText(z.SG, 0, 7)), "DOST");
}

TEST_P(AnalysisScreensTest, DailyWeightAndMonthlyWindows) {
    TFAnSpDz d;
    d.DTod->setDate(kMarch1);
    d.DTdo->setDate(kMarch31);
    Show(d);
    EXPECT_EQ(d.SG->rowCount(), 5);
    const QStringList rows = DailySalesPrintRows(d.Result);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].contains(FormatAmount(246)));
    QStringList printed;
    const auto realPrint = DailySalesPrinting().byDay;
    DailySalesPrinting().byDay = [&](const QStringList& r, const QString& summary, int show) {
        printed = r;
        EXPECT_EQ(show, 1);
        EXPECT_TRUE(summary.contains(FormatAmount(530.5)));
    };
    d.OperationClick("DRUK");
    DailySalesPrinting().byDay = realPrint;
    EXPECT_EQ(printed, rows);

    TFSpUtarg u;
    u.CBrej->setCurrentIndex(0);
    u.DTod->setDate(kMarch1);
    u.DTdo->setDate(kMarch31);
    u.BpokClick();
    u.Runner->WaitForIdle();
    EXPECT_EQ(u.SG->rowCount(), 6);
    EXPECT_TRUE(u.HLn->text().contains("FV/1/2024"));
    EXPECT_TRUE(u.HLn->text().contains("PA/1/2024"));
    EXPECT_EQ(DailyItemsPrintRows(u.Result).size(), 5);
    // The grid shows the texts of the analysis, the totals row last.
    for (int r = 0; r < u.SG->rowCount(); ++r)
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(S(u.SG->model()->index(r, c).data().toString()), S(u.Result.Cell(r, c)));
    EXPECT_EQ(S(u.SG->model()->index(5, 2).data().toString()), "RAZEM");
    EXPECT_TRUE(u.HLw->text().contains(u.Result.Cell(5, 8)));

    TFAnalKGO k;
    k.DTod->setDate(kMarch1);
    k.DTdo->setDate(kMarch31);
    Show(k);
    EXPECT_EQ(k.SG->rowCount(), 4);
    const SheetTable t = Exported([&] { k.OperationClick("EXP"); }, "wagatowarow.xlsx");
    EXPECT_EQ(t.RowCount(), 5);

    TFAnaliSP m;
    m.CBMod->setCurrentIndex(1);
    m.CBMdo->setCurrentIndex(3);
    m.CBrok->setCurrentText("2024");
    m.SBpokClick();
    m.Runner->WaitForIdle();
    EXPECT_EQ(m.SG->rowCount(), 5);
    EXPECT_EQ(BarLabels(m.Chart1).value(1), "2024 03");
    TestUi().allowUnscripted = true;
    ASSERT_TRUE(m.ExportToExcel());
    const SpreadsheetData x = ReadXlsx(Xls().LastFile());
    ASSERT_TRUE(x.ok()) << S(x.error);
    const SheetTable& s = x.sheets.first();
    EXPECT_EQ(S(s.name), "Analiza Sprzedazy");
    EXPECT_EQ(S(s.Cell("A4")), "Miesiąc");
    EXPECT_EQ(S(s.Cell("A6")), "marzec - 2024");
    EXPECT_EQ(S(s.Cell("B6")), "592");
    EXPECT_EQ(S(s.Cell("A7")), "kwiecień - 2024");
    EXPECT_EQ(S(s.Cell("A8")), "");  // the empty separator row
    EXPECT_EQ(S(s.Cell("A9")), "RAZEM");
    EXPECT_EQ(S(s.Cell("B9")), "602");
}

TEST_P(AnalysisScreensTest, ACancelledRunLeavesTheGridAsItWas) {
    TFAnalKGO k;
    k.DTod->setDate(kMarch1);
    k.DTdo->setDate(kMarch31);
    Show(k);
    ASSERT_EQ(k.SG->rowCount(), 4);
    // A second run cancelled before its rows come back: the first result stays.
    k.DTod->setDate(QDate(2023, 1, 1));
    k.DTdo->setDate(QDate(2023, 1, 2));
    k.Runner->ProgressDelayMs = 0;
    k.BpokClick();
    k.Runner->Cancel();
    k.Runner->WaitForIdle();
    EXPECT_FALSE(k.Runner->Busy());
    EXPECT_FALSE(k.Runner->Progress->isVisible());
    if (TBackgroundQueries::CanRunInBackground()) {
        EXPECT_EQ(k.SG->rowCount(), 4);
        EXPECT_EQ(k.Runner->Cancelled(), 1);
    }
    // Clicks in a row: the last one's rows show (the ones before it may never run).
    k.BpokClick();
    k.DTod->setDate(kMarch1);
    k.DTdo->setDate(kMarch31);
    k.BpokClick();
    k.Runner->WaitForIdle();
    EXPECT_EQ(k.SG->rowCount(), 4);
    EXPECT_EQ(S(CellText(k.SG, 0, 0)), "A1");
}

// Another station's connection to the firm's database: what it writes is committed at once.
class OtherStation {
  public:
    OtherStation() {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(DbOfTag(0), kName);
        ok_ = db.open();
        if (ok_ && db.driverName() == "QMYSQL") QSqlQuery(db).exec("SET NAMES utf8mb4");
    }
    ~OtherStation() {
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }
    bool Ok() const { return ok_; }
    QString Run(const QString& sql, const QVariantList& params) {
        QSqlQuery q(QSqlDatabase::database(kName, false));
        if (!q.prepare(sql)) return q.lastError().text();
        for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
        return q.exec() ? QString() : q.lastError().text();
    }

  private:
    static constexpr const char* kName = "analysis-other-station";
    bool ok_ = false;
};

// The texts of every cell of the grid, row by row, as the window shows them.
QList<QStringList> Shown(const TAnalysisTable* grid) {
    QList<QStringList> out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid->columnCount(); ++c)
            row << grid->model()->index(r, c).data().toString();
        out << row;
    }
    return out;
}

QList<QStringList> Texts(const TAnalysisGrid& g, int columns) {
    QList<QStringList> out;
    for (int r = 0; r < g.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c) row << g.Cell(r, c);
        out << row;
    }
    return out;
}

std::string Lines(const QList<QStringList>& rows) {
    QStringList out;
    for (const QStringList& r : rows) out << r.join(" | ");
    return S(out.join("\n"));
}

// The sales by item of a click that brings many more lines than the grid shows: the grid's first
// picture after the rows come is that of a window opened afresh on them (the rows and their
// scroll bar), and its rows are the fresh window's.
TEST_P(AnalysisScreensTest, TheGridShowsTheNewRowsAsAFreshWindowDoesFromItsFirstPicture) {
    auto set = [](TFSpUtarg& w) {
        w.CBrej->setCurrentIndex(0);
        w.DTod->setDate(kMarch1);
        w.DTdo->setDate(kMarch31);
    };
    TFSpUtarg u;
    set(u);
    Show(u);
    QApplication::processEvents();
    ASSERT_EQ(u.SG->rowCount(), 6);
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(ExecSql("INSERT INTO " + Tab("spec") +
                              " (ID, IDf, IDpar, Typ, PR, Kod, Mag, Data, Alias, NrR, il, CN, CB, Cz,"
                              " Kurs, Nazw, Anul, Akt, Wers) VALUES (?, ?, '', 'VAT', 'R', ?, '1', ?,"
                              " ?, ?, ?, ?, ?, ?, 1, ?, 'N', 'N', 0)",
                          {QString("LM%1").arg(i, 3, 10, QChar('0')), "F1", QString("K%1").arg(i),
                           "20240305", "KOWAL", "FV/1/2024", 1.0 + i, 10.0, 12.3, 5.0,
                           QString("Towar %1").arg(i)}),
                  1)
            << S(LastExecError);
    u.BpokClick();
    u.Runner->WaitForIdle();
    const QImage shown = u.SG->grab().toImage();
    QApplication::processEvents();
    TFSpUtarg fresh;
    set(fresh);
    Show(fresh);
    QApplication::processEvents();
    ASSERT_EQ(fresh.SG->rowCount(), 66);
    EXPECT_EQ(Lines(Shown(u.SG)), Lines(Shown(fresh.SG)));
    EXPECT_TRUE(shown == fresh.SG->grab().toImage());
    EXPECT_TRUE(u.SG->grab().toImage() == fresh.SG->grab().toImage());
}

// A window's statements are kept on its connection from click to click: each click shows the rows
// its plain statements give at that moment, after another station's writes, after the firm was
// closed and opened again (on SQLite with another file put in its place meanwhile, as a copy
// brought back is), and after the server ended the window's idle connection.
TEST_P(AnalysisScreensTest, EveryClickShowsTheRowsOfThePlainStatementsAtThatMoment) {
    TFSpUtarg u;
    u.CBrej->setCurrentIndex(0);
    u.DTod->setDate(kMarch1);
    u.DTdo->setDate(kMarch31);
    TFRankKl k;
    k.DTod->setDate(kMarch1);
    k.DTdo->setDate(kMarch31);
    auto plainItems = [&] {
        return Texts(SalesByItemFrom(Rows(SalesByItemJob(kMarch1, kMarch31, {}))), 9);
    };
    auto plainRanking = [&] {
        return CustomerRankingFrom(Rows(CustomerRankingJob(kMarch1, kMarch31)), Rows(ClientCardsJob()),
                                   true, k.Eil->value())
            .grid.rows;
    };
    auto click = [&](const char* when) {
        SCOPED_TRACE(when);
        u.BpokClick();
        u.Runner->WaitForIdle();
        k.BpokClick();
        k.Runner->WaitForIdle();
        const QList<QStringList> items = plainItems(), ranking = plainRanking();
        EXPECT_EQ(Lines(Shown(u.SG)), Lines(items));
        EXPECT_EQ(Lines(Shown(k.SG)), Lines(ranking));
        return std::pair{items, ranking};
    };
    // On SQLite a copy of the firm as it is now, put in the file's place later.
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    const QString file = db_->Settings().database, copy = file + ".copy";
    if (sqlite) ASSERT_EQ(ExecSql("VACUUM INTO ?", {copy}), 1) << S(LastExecError);
    Show(u);
    Show(k);
    const auto first = click("first");
    ASSERT_EQ(first.first.size(), 6);
    {
        OtherStation other;
        ASSERT_TRUE(other.Ok());
        // A new line on the first invoice, another's quantity changed, a document's sum.
        ASSERT_EQ(S(other.Run("INSERT INTO " + Tab("spec") +
                                  " (ID, IDf, IDpar, Typ, PR, Kod, Mag, Data, Alias, NrR, il, CN, CB, Cz,"
                                  " Kurs, Nazw, Anul, Akt, Wers) VALUES (?, ?, '', 'VAT', 'R', ?, '1', ?,"
                                  " ?, ?, ?, ?, ?, ?, 1, ?, 'N', 'N', 0)",
                              {"L10", "F1", "B2", "20240305", "KOWAL", "FV/1/2024", 4.0, 10.0, 12.3,
                               5.0, "Towar B2"})),
                  "");
        ASSERT_EQ(S(other.Run("UPDATE " + Tab("spec") + " SET il = ? WHERE ID = ?", {3.0, "L3"})), "");
        ASSERT_EQ(S(other.Run("UPDATE " + Tab("faktury") + " SET Wart = ?, N2 = ? WHERE ID = ?",
                              {1230.0, 1000.0, "F3"})),
                  "");
    }
    const auto written = click("after the other station's writes");
    EXPECT_EQ(written.first.size(), 7);
    EXPECT_NE(Lines(written.second), Lines(first.second));

    // The firm closed and opened again.
    dm_->Close();
    if (sqlite) {
        for (const char* end : {"", "-wal", "-shm"}) QFile::remove(file + ".before" + end);
        for (const char* end : {"", "-wal", "-shm"})
            if (QFile::exists(file + end)) ASSERT_TRUE(QFile::rename(file + end, file + ".before" + end));
        ASSERT_TRUE(QFile::rename(copy, file));
    }
    QString error;
    ASSERT_TRUE(dm_->Open(db_->Settings(), &error)) << S(error);
    DM1 = dm_.get();
    ASSERT_TRUE(SetSessionFirmPrefix("firma"));
    const auto reopened = click("after the firm was opened again");
    if (sqlite) EXPECT_EQ(Lines(reopened.first), Lines(first.first));

    // The server ends the window's connection while the window stands idle.
    if (DM1->Dialect() == SqlDialect::MySql) {
        QSqlQuery q(DM1->Db());
        // Only idle connections: a busy one of this database is not the window's.
        ASSERT_TRUE(q.exec("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() AND "
                           "ID <> CONNECTION_ID() AND COMMAND = 'Sleep'"));
        int ended = 0;
        while (q.next()) {
            QSqlQuery kill(DM1->Db());
            ASSERT_TRUE(kill.exec("KILL CONNECTION " + QString::number(q.value(0).toLongLong())))
                << S(kill.lastError().text());
            ++ended;
        }
        EXPECT_GE(ended, 1);
        click("after the server ended the window's connection");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, AnalysisScreensTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
