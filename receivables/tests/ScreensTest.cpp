// The receivables screens on SQLite: a compensation ticked and offset in the editor's grids and
// saved, the demand editor's ticks and save, the settlements' "Odśwież" link filling balances
// and the interest total, and the schedule of dues taking its week at every opening.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringListModel>
#include <QTableView>
#include <QTableWidget>

#include "core/Dates.h"
#include "core/StatementLog.h"
#include "core/Texts.h"
#include "core/forms/ListWindow.h"
#include "core/forms/LinkLabel.h"
#include "core/tests/PlanReads.h"
#include "core/forms/LinkTable.h"
#include "payments/Register.h"
#include "receivables/CompensationScreens.h"
#include "receivables/LetterScreens.h"
#include "receivables/SettlementScreens.h"
#include "receivables/TFZapl.h"
#include "shell/Commands.h"
#include "receivables/tests/ReceivablesTestBase.h"
#include "sales/recurring/tests/ReadInterruption.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Wednesday 17 January 2024: its week is 15..21 January.
const QDate kScheduleDay(2024, 1, 17);

class ReceivableScreens : public test::ReceivablesDbTest {
  protected:
    void SetUp() override {
        ReceivablesDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddClient("K1", "ABC");
        AddRate("ODUS", "20230101", 36.5);
    }
};

TEST_P(ReceivableScreens, CompensationEditorTicksOffsetsAndSaves) {
    AddSale({.id = "S1", .nrR = "FV/1", .wart = 300, .dwy = "20240105"});
    AddSale({.id = "S2", .nrR = "FV/2", .wart = 200, .dwy = "20240106", .wal = "EUR"});
    AddPurchase({.id = "Z1", .nrR = "ZA/1", .wart = 500, .dwy = "20240107"});
    TFPlatnMAdd f;
    f.ClientAlias = "ABC";
    f.DocID = "Z1";
    f.show();
    ASSERT_EQ(f.SG->rowCount(), 2);
    ASSERT_EQ(f.SG2->rowCount(), 1);
    EXPECT_EQ(f.SG2->item(0, 0)->checkState(), Qt::Checked);  // pre-selected
    EXPECT_EQ(f.SG2->item(0, 5)->text(), FormatAmount(500));
    // A part typed into "ROZLICZENIE" counts without ticking; 0 empties the cell.
    f.SG->item(0, 5)->setText("120");
    EXPECT_EQ(f.SG->item(0, 5)->text(), FormatAmount(120));
    EXPECT_EQ(f.SG->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(f.Su->text(), FormatAmount(120));
    f.SG->item(0, 5)->setText("0");
    EXPECT_EQ(f.SG->item(0, 5)->text(), "");
    // Ticking takes the whole remainder; the EUR document warns and the save refuses the mix.
    f.SG->item(0, 0)->setCheckState(Qt::Checked);
    f.SG->item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(TestUi().notices.contains(MixedCurrenciesNotice));
    f.CBdr->setChecked(false);
    f.BzapClick();
    EXPECT_EQ(Count("platn"), 0);
    f.SG->item(1, 0)->setCheckState(Qt::Unchecked);
    f.SG2->item(0, 5)->setText("300");
    f.BzapClick();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.OpenMode, "Z");
    EXPECT_EQ(Count("platn", "KB = 'M'"), 1);
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "S1"), 300);
    EXPECT_DOUBLE_EQ(Num("zakupy", "Zap", "Z1"), 300);
    EXPECT_TRUE(f.ClientAlias.isEmpty() && f.DocID.isEmpty());
}

TEST_P(ReceivableScreens, DemandEditorSavesTheTickedDocumentsOnly) {
    AddSale({.id = "D1", .nrR = "FV/1", .wart = 100, .tpl = "20240101"});
    AddSale({.id = "D2", .nrR = "FV/2", .wart = 50, .tpl = "20240102"});
    TFwezwAdd f;
    f.ClientAlias = "ABC";
    f.Today = QDate(2024, 1, 31);
    f.show();
    ASSERT_EQ(f.SG->rowCount(), 2);
    f.SG->item(0, 0)->setCheckState(Qt::Unchecked);  // D2 (newest first)
    EXPECT_TRUE(f.Ltot->text().contains(FormatAmount(100)));
    TestUi().Answer({mrYes, mrNo});
    f.SaveLetter();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Count("wind", "DoID = 'x'"), 1);
    EXPECT_EQ(Count("wind", "IDf = 'D1'"), 1);
    EXPECT_EQ(Count("wind", "IDf = 'D2'"), 0);
}

TEST_P(ReceivableScreens, SettlementsLinkRefreshesAndKeepsTheInterestTotal) {
    AddSale({.id = "S1", .nrR = "FV/1", .wart = 1000, .dwy = "20240101", .tpl = "20240101"});
    TFRoz f;
    f.Today = QDate(2024, 1, 31);
    f.show();
    TestUi().Answer({mrYes});
    f.APwind->Click("XL");  // no exporter here: the notice
    EXPECT_FALSE(TestUi().notices.isEmpty());
    f.PanO->Click("ODS");
    EXPECT_FALSE(f.Running());
    EXPECT_DOUBLE_EQ(Num("klienci", "WaSp", "K1"), 1000);
    EXPECT_DOUBLE_EQ(Num("klienci", "ObSp", "K1"), 30);
    EXPECT_EQ(f.STwa->text(), FormatAmount(1000));
    EXPECT_EQ(f.Stod->text(), FormatAmount(30));
}

TEST_P(ReceivableScreens, AnUnpaidInvoiceShowsAtTheOpeningWithoutARefreshAndTheInterestStays) {
    // Nothing was refreshed since the invoice was issued: its client's stored balances are 0.
    AddSale({.id = "S1", .nrR = "FV/1", .wart = 802.89, .zap = 300, .dwy = "20240101",
             .tpl = "20240110"});
    ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET ObSp = 7 WHERE ID = 'K1'"), 1);
    TFRoz f;
    f.Today = QDate(2024, 1, 31);
    f.show();
    QApplication::processEvents();
    EXPECT_TRUE(TestUi().questions.isEmpty());  // counted without a question
    EXPECT_EQ(f.Cbzap->currentText(), "Do zapłaty");
    ASSERT_EQ(f.Model->rowCount(), 1);
    EXPECT_EQ(S(f.Model->Row(0).Str("Alias")), "ABC");
    EXPECT_DOUBLE_EQ(Num("klienci", "ZaSp", "K1"), 502.89);
    EXPECT_DOUBLE_EQ(Num("klienci", "Zal", "K1"), 502.89);
    EXPECT_DOUBLE_EQ(Num("klienci", "ObSp", "K1"), 7);  // the last interest pass stays
    EXPECT_EQ(f.STza->text(), FormatAmount(502.89));
}

// The windows of both sides opened in turn: each shows the overdue part of its own documents,
// whichever side was counted last, and filters on it.
TEST_P(ReceivableScreens, EachSideShowsItsOwnOverdueWhicheverWasCountedLast) {
    AddClient("K2", "DOST", "d");
    AddSale({.id = "S1", .nrR = "FV/1", .wart = 1000, .dwy = "20240101", .tpl = "20240110"});
    AddPurchase({.id = "Z1", .nrR = "FZ/1", .wart = 300, .dwy = "20240101", .tpl = "20240110"});
    AddPurchase({.id = "Z2", .nrR = "FZ/2", .wart = 200, .dwy = "20240101", .tpl = "20240210",
                 .alias = "DOST", .idk = "K2"});
    const auto shown = [](TSettlementScreen& f) {
        QStringList rows;
        for (int r = 0; r < f.Model->rowCount(); ++r)
            rows << f.Model->Text(r, 0) + " " + f.Model->Text(r, 3) + " " + f.Model->Text(r, 4);
        return S(rows.join(", "));
    };
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        {
            TFRoz customers;
            customers.Today = QDate(2024, 1, 31);
            customers.show();
            QApplication::processEvents();
            EXPECT_EQ(shown(customers), S("ABC " + FormatAmount(1000) + " " + FormatAmount(1000)));
        }
        TFRozD suppliers;
        suppliers.Today = QDate(2024, 1, 31);
        suppliers.show();
        QApplication::processEvents();
        suppliers.CBkli->click();  // " Pokaż ODBIORCÓW"
        EXPECT_EQ(shown(suppliers), S("ABC " + FormatAmount(300) + " " + FormatAmount(300) +
                                      ", DOST " + FormatAmount(200) + " " + FormatAmount(0)));
        suppliers.Cbzap->setCurrentIndex(2);  // "Przeterminowane"
        emit suppliers.Cbzap->activated(2);
        EXPECT_EQ(shown(suppliers), S("ABC " + FormatAmount(300) + " " + FormatAmount(300)));
    }
}

// The collection sheet of the clients with an overdue balance whose read fails past its first rows
// (SQLite's progress handler interrupts it at every step) writes no sheet of the rows read so far
// and tells why; read whole, it lists every document left to pay.
TEST_P(ReceivableScreens, ACollectionSheetWhoseReadFailsPastItsFirstRowsIsNotWritten) {
    if (engine() != test::Engine::SQLite) GTEST_SKIP() << "SQLite's progress handler interrupts the read";
    for (int i = 1; i <= 4; ++i)
        AddSale({.id = QString("S%1").arg(i), .nrR = QString("FV/%1").arg(i), .wart = 10.0 * i,
                 .dwy = QString("2024010%1").arg(i), .tpl = "20240110"});
    TFRoz f;
    f.Today = QDate(2024, 1, 31);
    f.show();
    QApplication::processEvents();
    ASSERT_TRUE(f.RefreshBalancesNow()) << S(LastExecError);
    int exports = 0;
    QStringList numbers;
    ListExporter = [&](const TExportTable& t, const QString&) {
        ++exports;
        numbers.clear();
        for (const QStringList& r : t.rows) numbers << r[4];
    };
    int hits = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        exports = 0;
        TestUi().notices.clear();
        bool hit = false;
        {
            test::TReadInterruption stop("k.Nazw AS KN", n);
            f.ExportCollectionSheet();
            hit = stop.Hit();
        }
        if (!hit) break;
        ++hits;
        EXPECT_EQ(exports, 0) << S(numbers.join(", "));
        EXPECT_EQ(TestUi().notices.size(), 1);
    }
    EXPECT_GT(hits, 1);
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(numbers, (QStringList{"FV/4", "FV/3", "FV/2", "FV/1"}));
    ListExporter = nullptr;
}

TEST_P(ReceivableScreens, TheClientsDocumentsShowTheirPlnValueForTheUnitsOfTheirRate) {
    // 10 000 HUF at 1.0366 and 50 000 JPY at 2.7123, both for 100; 1 000 EUR at 4.3210 written
    // before the units were kept.
    AddSale({.id = "H1", .nrR = "FV/1", .wart = 10000, .dwy = "20240101", .wal = "HUF",
             .kurs = 1.0366, .przel = 100});
    AddSale({.id = "J1", .nrR = "FV/2", .wart = 50000, .dwy = "20240101", .wal = "JPY",
             .kurs = 2.7123, .przel = 100});
    AddSale({.id = "E1", .nrR = "FV/3", .wart = 1000, .dwy = "20240101", .wal = "EUR",
             .kurs = 4.321});
    TFRoz f;
    f.Today = QDate(2024, 1, 31);
    f.show();
    TestUi().Answer({mrYes});
    f.RefreshBalances();
    ASSERT_TRUE(f.SelectId("K1"));
    QApplication::processEvents();
    for (const auto& [nr, pln] : {std::pair{"FV/1", 103.66}, {"FV/2", 1356.15}, {"FV/3", 4321.0}}) {
        const int row = f.DBGs->RowOf(1, nr);
        ASSERT_GE(row, 0) << nr;
        EXPECT_EQ(S(f.DBGs->Cell(row, 5)), S(FormatAmount(pln))) << nr;
    }
    // Every cell of a document's row, on both sides.
    const auto cells = [](TLinkTable* grid, int row) {
        QStringList out;
        for (int c = 0; c < grid->columnCount(); ++c) out << grid->Cell(row, c);
        return S(out.join("|"));
    };
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET Zap = 400, Tpl = '20240115', Dpl = '20240120', UZ = 'ola' WHERE ID = 'E1'"), 1);
    f.RefreshBalancesNow();
    ASSERT_TRUE(f.SelectId("K1"));
    QApplication::processEvents();
    EXPECT_EQ(cells(f.DBGs, f.DBGs->RowOf(1, "FV/3")),
              S("01.01.2024|FV/3|" + FormatAmount(1000) + "|" + FormatAmount(600) + "|EUR|" +
                FormatAmount(4321) + "|15.01.2024|20.01.2024|5|ola|VAT"));
    AddPurchase({.id = "Z1", .nrR = "FZ/1", .wart = 200, .zap = 50, .dwy = "20240102", .tpl = "20240112",
                 .wal = "EUR", .kurs = 4.5});
    TFRozD suppliers;
    suppliers.Today = QDate(2024, 1, 31);
    suppliers.show();
    suppliers.CBkli->click();
    ASSERT_TRUE(suppliers.SelectId("K1"));
    QApplication::processEvents();
    ASSERT_EQ(suppliers.DBGs->rowCount(), 1);
    EXPECT_EQ(cells(suppliers.DBGs, 0), S("02.01.2024|F-FZ/1|FZ/1|" + FormatAmount(200) + "|" +
                                          FormatAmount(150) + "|EUR|" + FormatAmount(900) +
                                          "|12.01.2024|"));
}

TEST_P(ReceivableScreens, ScheduleTakesItsWeekAtEveryOpening) {
    AddSale({.id = "S1", .nrR = "FV/1", .wart = 10, .tpl = "20240117"});
    TFZapl f;
    f.FixedReferenceDay = QDate(2024, 1, 17);
    f.show();
    EXPECT_EQ(f.Periods.day[1], QDate(2024, 1, 15));
    EXPECT_EQ(f.SG->item(6, 1)->text(), FormatAmount(10));  // row 7: Wednesday
    EXPECT_EQ(f.CurrentPeriod, 7);
    ASSERT_EQ(f.SGf->model()->rowCount(), 1);
    f.hide();
    f.FixedReferenceDay = QDate(2024, 1, 24);
    f.show();
    EXPECT_EQ(f.Periods.day[1], QDate(2024, 1, 22));
    EXPECT_EQ(f.SG->item(9, 1)->text(), FormatAmount(10));  // row 10: the previous week
    // The labels are the new week's; the amounts of the rows without documents are emptied.
    for (int row = 1; row <= 12; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(f.SG->item(row - 1, 0)->text(), StripHtmlTags(f.Periods.Label(row)).trimmed());
        if (row != 10 && row != 12) EXPECT_EQ(f.SG->item(row - 1, 1)->text(), "");
    }
}

// The client filter offers the client aliases, a card added since the last showing among them.
TEST_P(ReceivableScreens, ScheduleClientFilterOffersTheClientAliases) {
    AddClient("K.ZAPL1", "ABC");
    TFZapl f;
    f.show();
    auto offered = [&f] {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(f.Ealias, &in);
        QCompleter* c = f.Ealias->completer();
        auto* model = c ? qobject_cast<QStringListModel*>(c->model()) : nullptr;
        return model ? model->stringList() : QStringList{"?"};
    };
    EXPECT_TRUE(offered().contains("ABC"));
    f.hide();
    // A card saved meanwhile, as the card editor adds it to the shared lists.
    AddClient("K.ZAPL2", "NOWY");
    Fkontrol->AddClientToLists("NOWY", "");
    f.show();
    const QStringList now = offered();
    EXPECT_TRUE(now.contains("ABC"));
    EXPECT_TRUE(now.contains("NOWY"));
}

TEST_P(ReceivableScreens, NoteListKeepsTheNoteTextsThatItsPrintoutsUse) {
    TFno f;
    f.show();
    f.LoadNoteTexts();
    EXPECT_TRUE(f.PanD->isVisible());
    f.M1p->setPlainText("Prosimy o zapłatę odsetek.");
    f.M2p->setPlainText("Konto 11 2222.");
    f.SaveNoteTexts();
    EXPECT_FALSE(f.PanD->isVisible());
    EXPECT_EQ(StoredDefaultText("TEKST.NOOW"), "Prosimy o zapłatę odsetek.");
    EXPECT_EQ(StoredDefaultText("TEKST.NOOI"), "Konto 11 2222.");
    // Generating without a client says so and opens nothing.
    f.OpenEditor();
    EXPECT_TRUE(TestUi().notices.contains("Wybierz klienta któremu należy generować notę odsetkową"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ReceivableScreens, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

// The search of the stored letters' list on every engine, over pages of two rows, so that the
// found row lies beyond the first page.
class LetterListSearch : public test::ReceivablesDbTest {
  protected:
    // A stored letter's row: its ID, kind, date, number (none: null), client and cancel mark, of
    // the letter itself unless the ID of its letter is given (one of its lines).
    struct L {
        const char *id, *ro, *data, *nrR, *alias, *anul;
        const char* doId = "x";
    };
    void AddLetters(std::initializer_list<L> letters) {
        for (const L& l : letters) {
            Row r{{"ID", QString(l.id)},     {"DoID", QString(l.doId)}, {"Ro", QString(l.ro)},
                  {"Data", QString(l.data)}, {"Alias", QString(l.alias)}, {"Anul", QString(l.anul)},
                  {"Akt", QString("N")},     {"Wers", 0}};
            if (l.nrR) r << std::pair{QString("NrR"), QVariant(QString(l.nrR))};
            ASSERT_EQ(InsertRow("wind", r), 1) << S(LastExecError);
        }
    }
};

TEST_P(LetterListSearch, MovesToTheFirstRowInTheListsOrderWithTheTextsCaseAndNeverNarrows) {
    AddLetters({L{"N1", "n", "20240101", "N/1", "abc", "N"}, L{"N2", "n", "20240102", "N/2", "ABD", "N"},
                L{"N3", "n", "20240103", "N/3", "Abx", "N"}, L{"N4", "n", "20240103", "N/4", "abz", "N"},
                L{"N5", "n", "20240104", "n/5", "ZZ", "N"}, L{"N6", "n", "20240105", nullptr, "Abq", "N"},
                L{"X1", "w", "20240103", "W/1", "Abw", "N"}, L{"X2", "n", "20240103", "N/9", "Aba", "T"}});
    if (HasFatalFailure()) return;
    TFno f;
    f.Model->PageSize = 2;
    f.CBok->setCurrentIndex(5);
    f.ApplyPeriod(5);
    f.show();
    QApplication::processEvents();
    struct Case {
        int order;
        const char* text;
        const char* id;  // nullptr: no row matches, the current one stays
    };
    const Case cases[] = {
        {0, "202401", "N6"},   {0, "20240103", "N4"}, {0, "20240199", nullptr}, {0, "202401031", nullptr},
        {1, "N/3", "N3"},      {1, "n/", "N5"},       {1, "N/", "N1"},          {1, "W/1", nullptr},
        {2, "Ab", "N6"},       {2, "ab", "N1"},       {2, "abz", "N4"},         {2, "Z", "N5"},
        {2, "Abw", nullptr},   {2, "Aba", nullptr},   {2, "a_", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in order " + std::to_string(c.order));
        f.Esz->clear();
        f.CBidx->setCurrentIndex(c.order);
        f.Refresh();
        f.SelectRow(0);
        f.Esz->setText(c.text);
        if (!c.id) {
            EXPECT_EQ(f.CurrentRow(), 0);
            continue;
        }
        ASSERT_EQ(f.CurrentId(), c.id);
        // The row stands where the engine's own order puts it, and the list is whole: the rows
        // from it on, read by seeks, follow that order to the end.
        QStringList all;
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, f.Model->Sql(), f.Model->Params())) << S(LastExecError);
        for (; !ds.Eof(); ds.Next()) all << ds.Str("ID");
        ASSERT_EQ(all.size(), 6);
        EXPECT_EQ(f.CurrentRow(), all.indexOf(c.id));
        while (f.Model->canFetchMore({})) f.Model->fetchMore({});
        ASSERT_EQ(f.Model->rowCount(), 6);
        for (int i = f.CurrentRow(); i < 6; ++i) EXPECT_EQ(f.Model->Id(i), all[i]) << i;
    }
    // "*" leaves the row; an empty text goes to the first row.
    f.CBidx->setCurrentIndex(0);
    f.Refresh();
    f.Esz->setText("20240103");
    ASSERT_EQ(f.CurrentId(), "N4");
    f.Esz->setText("*");
    EXPECT_EQ(f.CurrentId(), "N4");
    f.Esz->clear();
    EXPECT_EQ(f.CurrentRow(), 0);
}

// The notes' list in each of its orders, read a page of two rows at a time: the notes of the
// period only (no demand, letter line or cancelled note), ties of the date and number by their IDs,
// notes without a number after the numbered ones of their date (first in the number's order).
TEST_P(LetterListSearch, EachOrderListsTheNotesOfThePeriodInItsOrderAcrossPages) {
    AddLetters({L{"N1", "n", "20240101", "N/1", "K4", "N"}, L{"N2", "n", "20240102", "N/2", "K2", "N"},
                L{"N3", "n", "20240103", "N/3", "K1", "N"}, L{"N0", "n", "20240103", "N/3", "K3", "N"},
                L{"N7", "n", "20240103", nullptr, "K1", "N"}, L{"N4", "n", "20240103", "N/4", "K2", "N"},
                L{"N5", "n", "20240104", "N/5", "K3", "N"}, L{"N6", "n", "20240105", nullptr, "K4", "N"},
                L{"N8", "n", "20230105", "N/8", "K1", "N"}, L{"L1", "n", "20240101", nullptr, "K4", "N", "N1"},
                L{"X1", "1", "20240103", "W/1", "K1", "N"}, L{"X2", "n", "20240103", "N/9", "K1", "T"}});
    if (HasFatalFailure()) return;
    TFno f;
    f.Model->PageSize = 2;
    f.DTod->setDate(QDate(2024, 1, 1));
    f.DTdo->setDate(QDate(2024, 12, 31));
    f.show();
    QApplication::processEvents();
    const QStringList expected[] = {{"N6", "N5", "N4", "N0", "N3", "N7", "N2", "N1"},
                                    {"N6", "N7", "N1", "N2", "N0", "N3", "N4", "N5"},
                                    {"N3", "N7", "N2", "N4", "N0", "N5", "N1", "N6"}};
    for (int order = 0; order < 3; ++order) {
        f.CBidx->setCurrentIndex(order);
        f.Refresh();
        while (f.Model->canFetchMore({})) f.Model->fetchMore({});
        QStringList ids;
        for (int i = 0; i < f.Model->rowCount(); ++i) ids << f.Model->Id(i);
        EXPECT_EQ(ids, expected[order]) << "order " << order;
    }
}

// The clients of the letters' combos: the client the list is opened for chosen in both (its
// letters alone listed), the invoices' clients read when the user first comes to a combo, each
// combo keeping its choice; a client without live invoices is not chosen.
TEST_P(LetterListSearch, ClientCombosHoldTheInvoicesClientsOnceTheUserComesToThem) {
    for (const char* alias : {"BETA", "ALFA", "GAMMA"})
        AddSale({.id = QString("F.") + alias, .nrR = QString("FV/") + alias, .wart = 10, .alias = alias});
    AddSale({.id = "F.X", .nrR = "FV/X", .wart = 10, .alias = "OMEGA", .anul = "T"});
    for (const char* alias : {"BETA", "ALFA"})
        ASSERT_EQ(InsertRow("wind", {{"ID", QString("W.") + alias}, {"DoID", QString("x")}, {"Ro", QString("1")},
                                     {"Data", QDate::currentDate().toString("yyyyMMdd")}, {"Alias", QString(alias)},
                                     {"NrR", QString("WZ/") + alias}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    TFwezw f;
    f.ClientAlias = "BETA";
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(S(f.CBk->currentText()), "BETA");
    EXPECT_EQ(S(f.CBkl->currentText()), "BETA");
    EXPECT_EQ(f.Model->rowCount(), 1);
    EXPECT_EQ(S(f.CurrentId()), "W.BETA");
    auto items = [](QComboBox* c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
        return l;
    };
    EXPECT_EQ(items(f.CBk), (QStringList{"", "BETA"}));
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(f.CBkl, &focus);
    const QStringList all{"", "ALFA", "BETA", "GAMMA"};
    EXPECT_EQ(items(f.CBk), all);
    EXPECT_EQ(items(f.CBkl), all);
    EXPECT_EQ(S(f.CBk->currentText()), "BETA");
    EXPECT_EQ(S(f.CBkl->currentText()), "BETA");
    f.hide();
    f.ClientAlias = "OMEGA";
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(S(f.CBk->currentText()), "");
    EXPECT_EQ(f.Model->rowCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, LetterListSearch, test::AllEngines(), test::EngineNamer());

// The search of the notes' list in the number and client orders on the embedded database: the
// first note whose number or client's alias begins with the text is read down the number's or the
// client's index within the values that begin with it, not found among every note of the period
// read and sorted; the list itself in the number order reads the period's notes by the period's
// index (the number's would walk the notes of every period to spare the sort).
class LetterListSearchPlan : public LetterListSearch {};

TEST_P(LetterListSearchPlan, TheNumberAndClientOrdersSearchReadsTheValuesOfTheTypedTextDownTheirIndex) {
    AddLetters({L{"N1", "n", "20240101", "N/1", "abc", "N"}, L{"N2", "n", "20240102", "N/2", "ABD", "N"},
                L{"N3", "n", "20240103", "N/3", "Abx", "N"}, L{"N6", "n", "20240105", nullptr, "Abq", "N"},
                L{"X1", "w", "20240103", "W/1", "Abw", "N"}});
    // A note beyond the period first in both orders.
    AddLetters({L{"M7", "n", "29990105", "N/2", "Aba", "N"}});
    if (HasFatalFailure()) return;
    // The statistics taken, as the database's maintenance takes them: the planner would then read
    // the notes in the number order down the number's index.
    ASSERT_EQ(ExecSql("ANALYZE"), 1) << S(LastExecError);
    struct Case {
        int order;
        const char *text, *id, *orderBy, *range;
    };
    const Case cases[] = {
        {1, "N/2", "N2", " ORDER BY NrR, ID", "NrR>? AND NrR<?"},
        {2, "Ab", "N6", " ORDER BY Alias, ID", "(Alias>? AND Alias<?)"},
    };
    const auto planOf = [](const TRecordedStatement& r) {
        const std::optional<QStringList> steps = test::SqlitePlanSteps(r);
        return steps ? steps->join(" | ") : QString("(not explained)");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TFno f;
        f.Model->PageSize = 2;
        f.CBok->setCurrentIndex(5);
        f.ApplyPeriod(5);
        f.CBidx->setCurrentIndex(c.order);
        f.show();
        QApplication::processEvents();
        RecordStatements(true);
        f.Refresh();
        const QList<TRecordedStatement> list = RecordedStatements();
        RecordStatements(false);
        RecordStatements(true);
        f.Esz->setText(c.text);
        RecordStatements(false);
        ASSERT_EQ(S(f.CurrentId()), c.id);
        // The search's first statement: the letters read in the list's order to the first match.
        const QList<TRecordedStatement> runs = RecordedStatements();
        const auto found = std::find_if(runs.begin(), runs.end(), [&](const TRecordedStatement& r) {
            return r.sql.contains(c.orderBy);
        });
        ASSERT_NE(found, runs.end());
        const QString plan = planOf(*found);
        EXPECT_TRUE(plan.contains(c.range)) << S(plan);
        EXPECT_FALSE(plan.contains("TEMP B-TREE FOR ORDER BY")) << S(plan);
        if (c.order != 1) continue;
        const auto page = std::find_if(list.begin(), list.end(), [&](const TRecordedStatement& r) {
            return r.sql.contains(c.orderBy);
        });
        ASSERT_NE(page, list.end());
        const QString listPlan = planOf(*page);
        EXPECT_TRUE(listPlan.contains("Data>? AND Data<?")) << S(listPlan);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LetterListSearchPlan, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

// The calendar's list of documents on every engine: each period's rows as the plain statement of
// the period reads them, in its order, each cell as the list shows it, the sums of the week grid
// those of the rows listed unpaid, the drawing of the amounts, the client filter that hides rows
// the export still writes, the currency column and the payment links of each row.
class DueListScreen : public test::ReceivablesDbTest {
  protected:
    // The documents of the period by the plain statement: every column, the period's condition,
    // the order of the order combo; the cells as the list shows them.
    QList<QStringList> PlainRows(const TFZapl& f, bool purchases, int period, int status, int order,
                                double* due = nullptr) {
        const QString t = purchases ? "zakupy" : "faktury";
        QString sql = "SELECT * FROM " + Tab(t) + " WHERE Anul <> ?";
        QVariantList p{QString("T")};
        if (status == 1) sql += " AND Wart = COALESCE(Zap, 0)";
        if (status == 2) sql += " AND Wart > COALESCE(Zap, 0)";
        sql += " AND Typ <> ? AND Typ <> ? AND Typ <> ?";
        p << QString("PRO") << QString("VWE") << QString("VRR");
        QString cond;
        QVariantList more;
        EXPECT_TRUE(f.Periods.Condition(period, f.DTod->date(), f.DTdo->date(), &cond, &more));
        sql += cond + (order == 0   ? " ORDER BY Dwy, ID"
                       : order == 2 ? " ORDER BY Tpl, Alias, ID"
                                    : " ORDER BY Alias, Dwy, ID");
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, sql, p + more)) << S(LastExecError);
        const QString links = purchases ? HtmlLink("KW", "Kasa") + "   " + HtmlLink("BW", "Bank")
                                        : HtmlLink("KP", "Kasa") + "   " + HtmlLink("BP", "Bank");
        QList<QStringList> out;
        if (due) *due = 0;
        for (; !ds.Eof(); ds.Next()) {
            if (due) *due = VariantRound2(*due + VariantRound2(ds.Float("Wart")) - VariantRound2(ds.Float("Zap")));
            const QString bankN = purchases ? Txt("klienci", "BankN", ds.Str("IDk")) : ds.Str("BankN");
            const QString bank = purchases ? Txt("klienci", "Bank", ds.Str("IDk")) : ds.Str("Bank");
            out << QStringList{StoredDateToLongText(ds.Str("Dwy")), ds.Str(purchases ? "Fak" : "NrR"),
                               ds.Str("Alias"), FormatAmount(ds.Float("Wart")),
                               FormatAmount(VariantRound2(ds.Float("Wart")) - VariantRound2(ds.Float("Zap"))),
                               StoredDateToLongText(ds.Str("Tpl")), DaysAfterDue(ds.Str("Tpl"), ds.Str("Dpl")),
                               links, ds.Str("ID"), ds.Str(purchases ? "DKursD" : "Fp"), ds.Str("IDk"),
                               ds.Str("Nazw"), ds.Str("Ulic"), ds.Str("Kodp") + " " + ds.Str("Mias"),
                               ds.Str("Wal"), bankN + " ", bank};
        }
        return out;
    }
    static QList<QStringList> Shown(const TFZapl& f) {
        QList<QStringList> out;
        const QAbstractItemModel* m = f.SGf->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
            out << cells;
        }
        return out;
    }
};

TEST_P(DueListScreen, ListsEachPeriodAsThePlainStatementAndDrawsItsAmounts) {
    AddClient("K1", "ABC");
    AddClient("K2", "BBB");
    ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET BankN = ?, Bank = ? WHERE ID = ?",
                      {"11 22", "PKO", "K2"}), 1);
    // Wednesday 17 January 2024: documents due that day, the next week, later and of no due day,
    // paid, in part, a correction, a pro-forma, a cancelled one and one in euro.
    AddSale({.id = "S1", .nrR = "FV/1", .wart = 100, .dwy = "20240110", .tpl = "20240117", .alias = "BBB", .idk = "K2"});
    AddSale({.id = "S2", .nrR = "FV/2", .wart = 50.5, .zap = 20.25, .dwy = "20240105", .tpl = "20240117", .dpl = "20240120"});
    AddSale({.id = "S3", .nrR = "FV/3", .wart = 70, .dwy = "20240105", .tpl = ""});
    AddSale({.id = "S4", .nrR = "FV/4", .typ = "PRO", .wart = 70, .tpl = "20240117"});
    AddSale({.id = "S5", .nrR = "KOR/5", .typ = "KOR", .wart = -40, .tpl = "20240117"});
    AddSale({.id = "S6", .nrR = "FV/6", .wart = 80, .zap = 80, .dwy = "20240103", .tpl = "20240117"});
    AddSale({.id = "S7", .nrR = "FV/7", .wart = 1234.56, .dwy = "20240112", .tpl = "20240130", .wal = "EUR"});
    AddSale({.id = "S8", .nrR = "FV/8", .wart = 10, .tpl = "20240117", .anul = "T"});
    AddSale({.id = "S9", .nrR = "FV/9", .wart = 15, .dwy = "20240110", .tpl = "20240123", .alias = "BBB", .idk = "K2"});
    AddPurchase({.id = "Z1", .nrR = "1", .wart = 300, .dwy = "20240111", .tpl = "20240123", .alias = "BBB", .idk = "K2"});
    AddPurchase({.id = "Z2", .nrR = "2", .wart = 25, .zap = 5, .dwy = "20240109", .tpl = "20240122"});
    TFZapl f;
    f.FixedReferenceDay = kScheduleDay;
    f.show();
    QApplication::processEvents();
    // The first period with sales due is listed at the opening: "Później" (row 1) holds FV/7.
    EXPECT_EQ(f.CurrentPeriod, 1);
    EXPECT_EQ(Shown(f), PlainRows(f, false, 1, 2, 1));
    EXPECT_FALSE(f.SGf->isColumnHidden(14)) << "a list of a foreign currency shows its column";
    struct Case {
        bool purchases;
        int period, status, order;
    };
    for (const Case& c : {Case{false, 7, 2, 1}, Case{false, 7, 0, 0}, Case{false, 7, 1, 2},
                          Case{false, 12, 2, 0}, Case{false, 12, 2, 2}, Case{false, 12, 0, 1},
                          Case{false, 11, 2, 1}, Case{false, 2, 2, 1}, Case{true, 2, 2, 0},
                          Case{true, 12, 0, 2}, Case{false, 13, 2, 1}}) {
        SCOPED_TRACE(QString("purchases %1 period %2 status %3 order %4")
                         .arg(c.purchases).arg(c.period).arg(c.status).arg(c.order).toStdString());
        f.CBst->setCurrentIndex(c.status);
        f.CBwg->setCurrentIndex(c.order);
        f.DTod->setDate(QDate(2024, 1, 1));
        f.DTdo->setDate(QDate(2024, 1, 17));
        f.ListDue(c.purchases, c.period);
        double due = 0;
        const QList<QStringList> plain = PlainRows(f, c.purchases, c.period, c.status, c.order, &due);
        EXPECT_FALSE(plain.isEmpty());
        EXPECT_EQ(Shown(f), plain);
        const bool foreign = std::any_of(plain.cbegin(), plain.cend(),
                                         [](const QStringList& r) { return r[14] != DomesticCurrency; });
        EXPECT_EQ(f.SGf->isColumnHidden(14), !foreign);
        // The week grid's sum of an unpaid period is that of its rows' "Do zapłaty".
        if (c.status == 2 && c.period <= 12) {
            const QTableWidgetItem* sum = f.SG->item(c.period - 1, c.purchases ? 2 : 1);
            EXPECT_EQ(sum ? sum->text() : QString(), plain.isEmpty() ? QString() : FormatAmount(due));
        }
    }
    // The amounts right-aligned, "Do zapłaty" bold in dark red, the other cells plain.
    f.CBst->setCurrentIndex(2);
    f.ListDue(false, 7);
    ASSERT_EQ(f.SGf->model()->rowCount(), 2);
    const QAbstractItemModel* m = f.SGf->model();
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        const QModelIndex i = m->index(0, c);
        const auto align = Qt::Alignment(i.data(Qt::TextAlignmentRole).toInt());
        EXPECT_EQ(align & Qt::AlignHorizontal_Mask, c == 3 || c == 4 ? Qt::AlignRight : Qt::AlignLeft);
        EXPECT_EQ(i.data(Qt::FontRole).value<QFont>().bold(), c == 4);
        EXPECT_EQ(i.data(Qt::ForegroundRole).value<QColor>(), c == 4 ? QColor(102, 0, 0) : QColor());
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(),
                  QStringList({"Data", "Nr Faktury", "Klient", "Wartość", "Do zapłaty", "Termin płat.",
                               "Zwłoka", "ZAPŁATA"})[c]);
    }
    for (int c = 8; c < 17; ++c) EXPECT_TRUE(f.SGf->isColumnHidden(c)) << c;
    // The client filter hides the other clients' rows, the export still writes every row.
    f.Ealias->setText("BBB");
    QStringList shownAliases;
    for (int r = 0; r < m->rowCount(); ++r)
        if (!f.SGf->isRowHidden(r)) shownAliases << m->index(r, 2).data().toString();
    EXPECT_EQ(shownAliases, QStringList{"BBB"});
    QList<QStringList> exported;
    ListExporter = [&exported](const TExportTable& t, const QString& name) {
        EXPECT_EQ(name, "dozaplaty.xls");
        exported = t.rows;
    };
    f.Export();
    ListExporter = nullptr;
    ASSERT_EQ(exported.size(), 2);
    EXPECT_EQ(exported[0][1], m->index(0, 1).data().toString());
    EXPECT_EQ(exported[1][1], m->index(1, 1).data().toString());
    // Relisting keeps the filter; an empty text shows every row again.
    f.ListDue(false, 7);
    EXPECT_TRUE(f.SGf->isRowHidden(0) != f.SGf->isRowHidden(1));
    f.Ealias->clear();
    EXPECT_FALSE(f.SGf->isRowHidden(0) || f.SGf->isRowHidden(1));
    // Each row's links: a click opens the bank payment editor for that row's document, the row
    // selected.
    RegisterPaymentScreens();
    auto* links = qobject_cast<TLinkDelegate*>(f.SGf->itemDelegateForColumn(7));
    ASSERT_TRUE(links);
    EXPECT_EQ(LinkCodes(m->index(1, 7).data().toString()), (QStringList{"KP", "BP"}));
    QStringList opened;
    TestUi().modalHandlers["TFPlatnBAdd"] = [&opened](QDialog* d) {
        opened << d->property("PaymentKind").toString() << d->property("DocFamily").toString()
               << d->property("DocID").toString();
        return int(QDialog::Rejected);
    };
    emit links->LinkClicked("BP", m->index(1, 7));
    EXPECT_EQ(f.SGf->currentIndex().row(), 1);
    EXPECT_EQ(opened, (QStringList{"BP", "SP", f.Rows[1].id}));
    EXPECT_FALSE(TestUi().notices.contains(NotAvailableText("BP")));
    f.ListDue(true, 2);
    EXPECT_EQ(LinkCodes(m->index(0, 7).data().toString()), (QStringList{"KW", "BW"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, DueListScreen, test::AllEngines(), test::EngineNamer());

// The settlements' search on every engine, over pages of two rows: it moves to the first client in
// the list's order whose column begins with the text, ignoring case, and never narrows the list.
class SettlementSearch : public test::ReceivablesDbTest {};

TEST_P(SettlementSearch, MovesToTheFirstClientInTheListsOrderAndNeverNarrows) {
    for (const char* a : {"abc", "ABD", "Abx", "abz", "ZZ", "Abq"}) AddClient(QString("K.") + a, a);
    AddClient("D.1", "Abs", "d");  // a supplier: not on the receivables list
    TFRoz f;
    f.Today = QDate(2024, 1, 31);
    f.Model->PageSize = 2;
    f.show();
    QApplication::processEvents();
    f.CBpus->setChecked(true);
    f.Cbzap->setCurrentIndex(0);
    struct Case {
        int order;
        const char* text;
        bool found;
    };
    const Case cases[] = {{0, "ab", true},      {0, "ABZ", true},       {0, "z", true},
                          {0, "Abs", false},    {0, "abc1", false},     {1, "firma ab", true},
                          {1, "FIRMA Z", true}, {1, "Polna", false},    {3, "ZZ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in order " + std::to_string(c.order));
        f.Esz->clear();
        f.CBidx->setCurrentIndex(c.order);
        f.Refresh();
        f.SelectRow(0);
        const QString first = f.CurrentId();
        f.Esz->setText(c.text);
        f.LocateSearchText();
        // The engine's own order of the whole list, and its first row that begins with the text.
        QStringList all;
        QString want;
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, f.Model->Sql(), f.Model->Params())) << S(LastExecError);
        for (; !ds.Eof(); ds.Next()) {
            all << ds.Str("ID");
            if (want.isEmpty() && ds.Str(c.order == 1 ? "Nazw" : "Alias").startsWith(c.text, Qt::CaseInsensitive))
                want = ds.Str("ID");
        }
        ASSERT_EQ(all.size(), 6) << "the list is never narrowed";
        if (!c.found) {
            EXPECT_EQ(S(f.CurrentId()), S(first));
            continue;
        }
        ASSERT_FALSE(want.isEmpty());
        ASSERT_EQ(S(f.CurrentId()), S(want));
        EXPECT_EQ(f.CurrentRow(), all.indexOf(want));
        while (f.Model->canFetchMore({})) f.Model->fetchMore({});
        ASSERT_EQ(f.Model->rowCount(), 6);
        for (int i = f.CurrentRow(); i < 6; ++i) EXPECT_EQ(f.Model->Id(i), all[i]) << i;
    }
    f.CBidx->setCurrentIndex(0);
    f.Refresh();
    f.Esz->setText("z");
    f.LocateSearchText();
    EXPECT_EQ(S(f.CurrentId()), "K.ZZ");
    f.Esz->clear();
    f.LocateSearchText();
    EXPECT_EQ(f.CurrentRow(), 0);
}

// Each order of both sides' lists, over pages of two rows, with and without the filters: the
// rows and cells shown are those of the list's statement read whole, groups and amounts to pay
// repeated among the clients, none among them, and one to pay back.
TEST_P(SettlementSearch, EachOrderShowsTheRowsOfTheListsStatement) {
    struct Client {
        const char* id;
        const char* group;  // nullptr: none
        double sold, paid;
        const char* rodz = "o";
    };
    const Client clients[] = {
        {"K.1", "B", 100, 0},  {"K.2", nullptr, 300, 0}, {"K.3", "A", 100, 50},
        {"K.4", "B", 100, 0},  {"K.5", nullptr, 50, 0},  {"K.6", "A", 300, 0},
        {"K.7", "B", 80, 100}, {"K.8", nullptr, 0, 0},   {"K.9", "A", 100, 100},
        {"D.1", "B", 200, 0, "d"}, {"D.2", nullptr, 200, 50, "d"}, {"D.3", "A", 70, 0, "d"},
        {"D.4", nullptr, 0, 0, "d"},
    };
    for (const Client& c : clients) {
        const QString alias = QString("KL") + c.id;
        AddClient(c.id, alias, c.rodz);
        if (c.group)
            ASSERT_EQ(ExecSql("UPDATE " + Tab("klienci") + " SET Gr = ? WHERE ID = ?",
                              {QString(c.group), QString(c.id)}),
                      1);
        if (c.sold == 0) continue;
        const Doc d{.id = QString("F") + c.id, .nrR = c.id, .wart = c.sold, .zap = c.paid,
                    .tpl = "20240110", .alias = alias, .idk = c.id};
        if (QString(c.rodz) == "d")
            AddPurchase(d);
        else
            AddSale(d);
    }
    for (const bool suppliers : {false, true}) {
        std::unique_ptr<TSettlementScreen> f;
        if (suppliers)
            f = std::make_unique<TFRozD>();
        else
            f = std::make_unique<TFRoz>();
        f->Today = QDate(2024, 1, 31);
        f->Model->PageSize = 2;
        f->show();
        QApplication::processEvents();
        for (const bool filtered : {true, false}) {
            f->CBpus->setChecked(!filtered);
            f->Cbzap->setCurrentIndex(filtered ? 1 : 0);
            for (int order = 0; order < f->CBidx->count(); ++order) {
                SCOPED_TRACE((suppliers ? "suppliers, " : "customers, ") +
                             std::string(filtered ? "filtered, " : "all, ") + "order " +
                             std::to_string(order));
                f->CBidx->setCurrentIndex(order);
                f->Refresh();
                QStringList want;
                TDataSet ds;
                ASSERT_TRUE(OpenQuery(ds, f->Model->Sql(), f->Model->Params())) << S(LastExecError);
                for (; !ds.Eof(); ds.Next())
                    want << ds.Str("ID") + " " + ds.Str("Gr") + " " +
                                FormatAmount(ds.Field(SettlementBalanceColumns(suppliers)[1]));
                ASSERT_GE(want.size(), filtered ? 3 : 4);
                while (f->Model->canFetchMore({})) f->Model->fetchMore({});
                QStringList shown;
                for (int r = 0; r < f->Model->rowCount(); ++r)
                    shown << f->Model->Id(r) + " " + f->Model->Text(r, suppliers ? 5 : 6) + " " +
                                 f->Model->Text(r, 3);
                EXPECT_EQ(S(shown.join("; ")), S(want.join("; ")));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SettlementSearch, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
