// The transport order screens driven as a user does: the editor numbers, saves once and keeps its
// cargo lines, route and summary; the list invoices through the sales editor with the order's
// rate and line, hands the order to a carrier and records a payment.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NumberField.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/RepaintedRows.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "database/FirmSetup.h"
#include "sales/editor/Register.h"
#include "service/transport/Register.h"
#include "service/transport/TFzlecT.h"
#include "service/transport/TFzlecTAdd.h"
#include "service/transport/TFzlecTFak.h"
#include "service/transport/TFzlecTWys.h"
#include "shell/FormFactory.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

class TransportScreens : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "dok", "klienci", "kursy", "uzyt", "uzytak"});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        test::ResetKontrolSession();
        CurrentUserAlias = "jan";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        dane = &session_;
        ASSERT_TRUE(session_.LoadSettings());
        TestUi().Reset();
        CurrentFirmRecord = {};
        CurrentFirmRecord.NS = "FIRMA";
        CurrentFirmRecord.Nazw = "Firma";
        CurrentFirmRecord.Nazw2 = "Sp. z o.o.";
        CurrentFirmRecord.Mias = "Kraków";
        CurrentFirmRecord.T1 = "12 1";
        CurrentFirmRecord.T2 = "12 2";
        RegisterTransportScreens();
    }
    void TearDown() override {
        DestroyForms();
        for (const QString& f : FactoryFormClasses())
            if (IsFormRegistered(f)) UnregisterForm(f);
        CurrentFirmRecord = {};
        dane = nullptr;
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    qint64 Count(const QString& where) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE " + where).toLongLong();
    }
    QVariant Col(const QString& column, const QString& id) {
        return QueryValue("SELECT " + column + " FROM " + Tab("dok") + " WHERE ID = ?", {id});
    }
    void AddCargo(TFzlecTAdd& f, const QString& what, const QString& body = {}) {
        f.Ela->setText(what);
        f.Ew->setText("100");
        f.CBna->setEditable(true);
        f.CBna->setCurrentText(body);
        f.BdodLClick();
    }
    std::unique_ptr<TFkontrol> kontrol_;
    Tdane session_;
};

// The order list read back in place repaints only the orders that changed: none when read back or
// keyed with the same orders, the order another station changed, the orders whose payment fell
// due when the day moved on (their colour, no value of theirs changed), and the orders of the
// first page below its first screenful when scrolled to them; at each step every pixel of the
// window is that of the list made afresh, and the cursor, the selection and the focus stay.
TEST_P(TransportScreens, TheListReadBackRepaintsOnlyTheOrdersThatChanged) {
    // Order n is row 259 - n (the numbers descending); every tenth from the fourth falls due on
    // the 15th, every fourth is overpaid (its colour takes no due date).
    constexpr int kOrders = 260;
    {
        Transaction tx;
        for (int n = 0; n < kOrders; ++n)
            ASSERT_EQ(InsertRow("dok", {{"ID", QString("Z%1").arg(n, 3, 10, QChar('0'))},
                                        {"Typ", QString("ZLT")},
                                        {"NrR", QString("ZLR/%1/2026").arg(n, 3, 10, QChar('0'))},
                                        {"status", QString::number(1 + n % 4)},
                                        {"Odb", QString("Klient %1").arg(n % 7)},
                                        {"RejPRO", QString("Palety %1").arg(n)},
                                        {"Wart", 1000.0}, {"Zap", n % 4 == 0 ? 1500.0 : 0.0},
                                        {"Wal", QString("EUR")},
                                        {"Drozl", QString(n % 10 == 3 ? "20261115" : "20261201")},
                                        {"Alias", QString("Nadawca %1").arg(n % 5)},
                                        {"AlOdb", QString("Odbiorca %1").arg(n % 3)},
                                        {"WSK", QString(n % 2 ? "o" : "")},
                                        {"OW", QString("Przewoźnik %1").arg(n % 4)},
                                        {"Inf", QString("<EO>odb%1@b.pl</EO><MZ>Kraków</MZ><MD>Berlin %1</MD>"
                                                        "<01>Palety %1</01><21>%2</21>")
                                                    .arg(n % 9)
                                                    .arg(100 + n)},
                                        {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
        ASSERT_TRUE(tx.Commit());
    }
    QDate today(2026, 11, 10);
    TFzlecT kept;
    kept.Today = [&today] { return today; };
    kept.TabC->setCurrentIndex(4);
    const auto alike = [&](TFzlecT& fresh) {
        fresh.Today = [&today] { return today; };
        fresh.TabC->setCurrentIndex(kept.TabC->currentIndex());
        fresh.PageSz->setCurrentIndex(kept.PageSz->currentIndex());
        fresh.Esz->setText(kept.Esz->text());
    };
    const auto refresh = [](TFzlecT& w) { w.Refresh(); };
    const auto key = [](const QString& text) {
        return [text](TFzlecT& w) {
            w.Esz->setText(text);
            w.ApplySearch();
        };
    };
    // A key, and whether the list's scroll bar shows after it.
    const auto keyBar = [](const QString& text, bool bar) {
        return [text, bar](TFzlecT& w) {
            w.Esz->setText(text);
            w.ApplySearch();
            QApplication::processEvents();
            EXPECT_EQ(w.DBG->verticalScrollBar()->isVisible(), bar) << S(text);
        };
    };
    QList<int> fallenDue;
    for (int n = 0; n < kOrders; ++n)
        if (n % 10 == 3 && n % 4 != 0) fallenDue << kOrders - 1 - n;
    std::sort(fallenDue.begin(), fallenDue.end());
    test::ExpectRepaintsOfChangedRows<TFzlecT>(kept, alike, {
        {"read back with the same orders", {}, refresh, QList<int>{}},
        {"an order changed by another station",
         [] {
             ASSERT_EQ(1, UpdateRows("dok", {{"RejPRO", QString("Stal")}}, "ID = ?", {QString("Z257")}));
         },
         refresh, QList<int>{2}},
        // The current order's route, shown only in the boxes below the list, and its sender,
        // shown in its row as well: the boxes follow each.
        {"the current order's route changed by another station",
         [] {
             ASSERT_EQ(1, UpdateRows("dok", {{"Inf", QString("<EO>inny@b.pl</EO><MZ>Gdańsk</MZ><MD>Praga</MD>")}},
                                     "ID = ?", {QString("Z259")}));
         },
         refresh, std::nullopt},
        {"the current order's sender changed by another station",
         [] {
             ASSERT_EQ(1, UpdateRows("dok", {{"Alias", QString("Nadawca Nowy")}}, "ID = ?", {QString("Z259")}));
         },
         refresh, QList<int>{0}},
        {"the day moved on past some due dates", [&] { today = QDate(2026, 11, 20); }, refresh, fallenDue},
        {"the same day again", {}, refresh, QList<int>{}},
        {"keyed, the same orders", {}, key("ZLR"), QList<int>{}},
        {"another key, the same orders", {}, key("ZLR/"), QList<int>{}},
        {"a key that leaves some orders", {}, key("ZLR/1"), std::nullopt},
        // Fewer orders than a screenful hide the scroll bar, more show it again; the boxes below
        // show the first order's details, each text again at the key shown before.
        {"a key that leaves a few orders", {}, keyBar("ZLR/25", false), std::nullopt},
        {"a key that leaves one order", {}, keyBar("ZLR/251", false), std::nullopt},
        {"a key back to a few orders", {}, keyBar("ZLR/25", false), std::nullopt},
        {"a key back to many orders", {}, keyBar("ZLR/2", true), std::nullopt},
        {"a few orders again", {}, keyBar("ZLR/25", false), std::nullopt},
        {"many orders again", {}, keyBar("ZLR/2", true), std::nullopt},
        {"the search cleared", {}, key(""), std::nullopt},
        {"scrolled below the first screenful of the page",
         {},
         [](TFzlecT& w) {
             w.SelectRow(75);
             w.DBG->scrollTo(w.Model->index(60, 0), QAbstractItemView::PositionAtTop);
         },
         std::nullopt},
        {"read back there with the same orders", {}, refresh, QList<int>{}},
        {"an order changed there by another station",
         [] {
             ASSERT_EQ(1, UpdateRows("dok", {{"Odb", QString("Inny")}}, "ID = ?", {QString("Z195")}));
         },
         refresh, QList<int>{64}},
        {"paged: an order of the second page", {},
         [](TFzlecT& w) { ASSERT_TRUE(w.SelectId("Z040")); }, std::nullopt},
        {"read back on the second page with the same orders", {}, refresh, QList<int>{}},
        {"keyed there, the same orders", {}, key("ZLR/"), QList<int>{}},
    });
}

// The state and payment colours of the order list are painted as the style paints a cell of
// that ground: every pixel of the grid that of the list painting those two columns through the
// style's own item drawing, over orders of every state, paid, due, overdue and overpaid.
TEST_P(TransportScreens, TheListsColouredCellsPaintAsTheStyleDoes) {
    {
        Transaction tx;
        for (int n = 0; n < 12; ++n)
            ASSERT_EQ(InsertRow("dok", {{"ID", QString("Z%1").arg(n, 3, 10, QChar('0'))},
                                        {"Typ", QString("ZLT")},
                                        {"NrR", QString("ZLR/%1/2026").arg(n, 3, 10, QChar('0'))},
                                        {"status", QString::number(n % 5)},
                                        {"RejBOK", n % 2 ? QString("KR %1").arg(n) : QString()},
                                        {"RejOF", QString("Kierowca %1").arg(n)},
                                        {"Wart", 1000.0}, {"Zap", n % 3 == 0 ? 1500.0 : n % 3 == 1 ? 0.0 : 1000.0},
                                        {"Wal", QString("EUR")},
                                        {"Drozl", QString(n % 4 == 1 ? "20261101" : "20261201")},
                                        {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
        ASSERT_TRUE(tx.Commit());
    }
    TFzlecT w;
    w.Today = [] { return QDate(2026, 11, 10); };
    w.TabC->setCurrentIndex(4);
    w.show();
    ASSERT_TRUE(test::WaitFor([&w] { return w.isActiveWindow(); }));
    w.SelectRow(2);
    QApplication::processEvents();
    const auto grid = [&w] {
        w.DBG->viewport()->repaint();
        return w.DBG->viewport()->grab().toImage();
    };
    const QImage painted = grid();
    // The style's own drawing of a cell over the column's look.
    class TStyleColours : public QStyledItemDelegate {
      public:
        TStyleColours(TSqlRowModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

      protected:
        void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
            QStyledItemDelegate::initStyleOption(option, index);
            const QColor c = model_->Look(index.row(), index.column()).value<QColor>();
            if (c.isValid()) {
                option->backgroundBrush = c;
                option->palette.setColor(QPalette::Text, Qt::black);
            }
        }

      private:
        TSqlRowModel* model_;
    };
    ASSERT_EQ(w.Model->Columns()[0].caption, "S");
    ASSERT_EQ(w.Model->Columns()[11].caption, "Auto, Kierowca");
    for (int column : {0, 11}) w.DBG->setItemDelegateForColumn(column, new TStyleColours(w.Model, &w));
    EXPECT_TRUE(grid() == painted);
}

// The order list reads every field its columns and the boxes below it show: an order with each of
// them set to a text of its own shows each text, in a cell of its row or in a box, and its
// state's and payment's colours.
TEST_P(TransportScreens, TheListShowsEveryFieldOfAnOrder) {
    const QList<std::pair<const char*, QVariant>> fields{
        {"status", QString("2")},        {"WSK", QString("o")},           {"NrR", QString("ZLR/7/2026")},
        {"RejPAR", QString("ZAM-par")},  {"Wart", 1234.5},                {"Zap", 200.0},
        {"Wal", QString("EUR")},         {"Odb", QString("Zlec-odb")},    {"Tpl", QString("20261105")},
        {"Dpl", QString("20261107")},    {"RejPRO", QString("Lad-pro")},  {"RejZS", QString("Trasa-zs")},
        {"RejBOK", QString("KR-bok")},   {"RejOF", QString("Kier-of")},   {"NrK", QString("FV-nrk")},
        {"Drozl", QString("20261201")},  {"Alias", QString("Nad-alias")}, {"OW", QString("Przew-ow")},
        {"AlOdb", QString("Odb-alodb")}, {"Mail", QString("nad@mail.pl")}, {"Nazw", QString("Nazwa-jeden")},
        {"Nazw2", QString("Nazwa-dwa")}, {"Mias", QString("Miasto-mias")}, {"Ulic", QString("Ulica-ulic")},
        {"Inf", QString("<EO>odb@mail.pl</EO><MZ>Kraków-mz</MZ><01>Palety-01</01><TP>Tel-tp</TP>")}};
    QList<std::pair<QString, QVariant>> row{{"ID", QString("Z1")}, {"Typ", QString("ZLT")}, {"Anul", QString("N")},
                                            {"Wers", 0}};
    for (const auto& [field, value] : fields) row.append({field, value});
    ASSERT_EQ(InsertRow("dok", row), 1) << S(LastExecError);
    TFzlecT w;
    w.Today = [] { return QDate(2026, 12, 10); };
    w.TabC->setCurrentIndex(4);
    w.show();
    ASSERT_TRUE(test::WaitFor([&w] { return w.isActiveWindow(); }));
    w.SelectRow(0);
    QApplication::processEvents();
    ASSERT_EQ(w.CurrentId(), "Z1");
    QStringList shown;
    for (int c = 0; c < w.Model->columnCount(); ++c) shown << w.Model->Text(0, c);
    for (QLabel* l : {w.Lnad, w.Lodb, w.Llad, w.Ltr, w.Lzl}) shown << l->text();
    const QString all = shown.join("\n");
    QStringList texts{FormatAmount(1234.5), FormatAmount(1034.5)};  // the value and what is left to pay
    for (const char* text : {"obce", "ZLR/7/2026", "ZAM-par", "EUR", "Zlec-odb", "05 lis", "07 lis", "Lad-pro",
                             "Trasa-zs", "KR-bok Kier-of", "FV-nrk", "01.12.2026", "Nad-alias", "Przew-ow", "Odb-alodb",
                             "nad@mail.pl", "Nazwa-jeden", "Nazwa-dwa", "Miasto-mias", "Ulica-ulic", "odb@mail.pl",
                             "Kraków-mz", "Palety-01", "Tel-tp", "05 lis 2026", "07 lis 2026"})
        texts << QString::fromUtf8(text);
    for (const QString& text : texts) EXPECT_TRUE(all.contains(text)) << S(text) << "\n" << S(all);
    EXPECT_EQ(w.Model->Look(0, 0).value<QColor>(), QColor("#CCCCFF"));
    EXPECT_EQ(w.Model->Look(0, 11).value<QColor>(), QColor(Qt::red));  // due on the 1st, unpaid
}

TEST_P(TransportScreens, TheEditorSavesANewOrderOnceWithItsCargoRouteAndSummary) {
    TFzlecTAdd f;
    f.OpenMode = "N";
    f.show();
    EXPECT_EQ(S(f.STnrr->text()).substr(0, 6), "ZLR/1/");
    EXPECT_EQ(f.Enr->value(), 1);
    EXPECT_EQ(S(f.Bp.alias->text()), "FIRMA");
    EXPECT_EQ(S(f.Bp.name->toPlainText()), "FirmaSp. z o.o.");
    EXPECT_EQ(S(f.Bp.phone->text()), "12 1 12 2");
    EXPECT_TRUE(f.CBcmr1->isChecked());
    EXPECT_TRUE(f.SGL->item(1)->data(Qt::UserRole).toString().contains("nie zapisany"));

    // Cargo: two lines, a third refused, a line without a name refused.
    TestUi().Reset();
    f.Ela->clear();
    f.BdodLClick();
    EXPECT_EQ(S(TestUi().LastNotice()), "Brak Nazwy ładunku");
    AddCargo(f, "Palety", "plandeka");
    AddCargo(f, "Kartony", "chłodnia");
    AddCargo(f, "Trzeci");
    EXPECT_EQ(S(TestUi().LastNotice()), "Obecnie można dodać tylko 2 ładunki");
    EXPECT_TRUE(f.SGL->item(3)->data(Qt::UserRole).toString().contains(
        "<b>Palety</b>  plandeka\r<b>Kartony</b>  chłodnia"));
    // Removing line 1 moves line 2 up; the next line fills line 2 again.
    TestUi().Answer({mrYes});
    f.RemoveCargoLine(0);
    EXPECT_EQ(S(f.SGr->Cell(0, 0)), "Kartony");
    EXPECT_EQ(S(f.SGr->Cell(1, 0)), "");
    AddCargo(f, "Beczki");
    EXPECT_EQ(S(f.SGr->Cell(1, 0)), "Beczki");
    // A changed quantity must be a whole number of pieces.
    TestUi().inputAnswers.push_back(QString("2,5"));
    f.ChangeCargoCell(0, 1);
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Ilość sztuk musi być liczbą całkowitą"));
    TestUi().inputAnswers.push_back(QString("7"));
    f.ChangeCargoCell(0, 1);
    EXPECT_EQ(S(f.SGr->Cell(0, 1)), "7");

    // The route name follows the places and replaces what was typed.
    f.Etr->setText("ręcznie");
    f.Bz.city->setText("Kraków");
    f.Bz.country->setCurrentText("PL");
    f.Bd.city->setText("Berlin");
    f.Bd.country->setCurrentText("DE");
    EXPECT_EQ(S(f.Etr->text()), "Kraków(PL)  Berlin(DE)");

    f.Bs.alias->setText("NOWY");
    f.Bs.name->setPlainText("Nowy Nadawca");
    f.Ewa->setText("1 500,50");
    ASSERT_TRUE(f.BzapClick(false)) << S(TestUi().LastNotice());
    ASSERT_TRUE(f.BzapClick(false)) << S(TestUi().LastNotice());  // F12 twice: one order
    EXPECT_EQ(Count("Typ = 'ZLT'"), 1);
    EXPECT_EQ(S(f.OpenMode), "E");
    EXPECT_EQ(S(Col("RejPRO", f.DocID).toString()), "Kartony Beczki");
    EXPECT_DOUBLE_EQ(Col("Wart", f.DocID).toDouble(), 1500.5);
    EXPECT_EQ(S(Col("RejZS", f.DocID).toString()), "Kraków(PL)  Berlin(DE)");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE Alias = 'NOWY' AND Rodz = 'o'").toInt(),
              1);

    // Opened again: every field back, an outside order chooses "Zlecenie obce".
    ASSERT_EQ(UpdateRowById("dok", {{"WSK", QString("o")}, {"status", QString("2")}}, f.DocID), 1);
    TFzlecTAdd e;
    e.OpenMode = "E";
    e.DocID = f.DocID;
    e.show();
    EXPECT_TRUE(e.Rob->isChecked());
    EXPECT_EQ(S(e.SGr->Cell(0, 0)), "Kartony");
    EXPECT_EQ(S(e.SGr->Cell(0, 1)), "7");
    EXPECT_EQ(S(e.SGr->Cell(1, 0)), "Beczki");
    EXPECT_EQ(S(e.Bs.alias->text()), "NOWY");
    EXPECT_EQ(S(e.Bz.city->text()), "Kraków");
    EXPECT_TRUE(e.SGL->item(0)->text().contains("Zleceniodawca"));
    // Another month on an existing order keeps its number and date.
    e.DTwy->setDate(e.DTwy->date().addMonths(2));
    ASSERT_TRUE(e.BzapClick(false));
    EXPECT_EQ(Col("Nr", f.DocID).toInt(), 1);
    EXPECT_EQ(S(Col("status", f.DocID).toString()), "2");

    TFzlecTAdd gone;
    gone.OpenMode = "E";
    gone.DocID = "NIE-MA";
    TestUi().Reset();
    gone.show();
    EXPECT_EQ(S(TestUi().LastNotice()), "Nie znaleziono zlecenia");
}

// A number proposed when the editor opened and taken meanwhile by another station's order: the
// save takes the next one and asks nothing.
TEST_P(TransportScreens, AProposedNumberTakenMeanwhileGivesTheNextOne) {
    TFzlecTAdd f;
    f.OpenMode = "N";
    f.show();
    ASSERT_EQ(f.Enr->value(), 1);
    TTransportOrder other;
    other.id = "OTHER";
    other.rej = f.CBr->currentText();
    other.date = f.DTwy->date();
    ASSERT_TRUE(SaveTransportOrder(other, true).ok);
    TestUi().Reset();
    ASSERT_TRUE(f.BzapClick(false)) << S(TestUi().notices.join("|"));
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("|"));
    EXPECT_EQ(Col("Nr", f.DocID).toInt(), 2);
    EXPECT_TRUE(f.STnrr->text().startsWith("ZLR/2/")) << S(f.STnrr->text());
}

// A value or a carrier's value that is no number is not saved as 0: the save stops at the field.
TEST_P(TransportScreens, TheEditorSavesNoOrderWhoseValueIsNoNumber) {
    TFzlecTAdd f;
    f.OpenMode = "N";
    f.show();
    const struct {
        const char *value, *carrierValue;
        bool saved;
        double wart, wwart;
    } cases[] = {
        {"1,2,3", "0", false, 0, 0},
        {"100", "12,3,4", false, 0, 0},
        {"1 234,56", "800,5", true, 1234.56, 800.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TestUi().Reset();
        f.Ewa->setText(c.value);
        f.Ewazl->setText(c.carrierValue);
        EXPECT_EQ(f.BzapClick(false), c.saved);
        EXPECT_EQ(Count("Typ = 'ZLT'"), c.saved ? 1 : 0);
        if (!c.saved) {
            EXPECT_EQ(S(TestUi().LastHint()), NumberFieldHint);
            continue;
        }
        EXPECT_DOUBLE_EQ(Col("Wart", f.DocID).toDouble(), c.wart);
        EXPECT_DOUBLE_EQ(Col("WWart", f.DocID).toDouble(), c.wwart);
    }
}

TEST_P(TransportScreens, TheListInvoicesThroughTheSalesEditorAndHandsTheOrderToACarrier) {
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K.ZL")}, {"Alias", QString("ZLC")},
                                    {"Nazw", QString("Zleceniodawca O'Neil")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("kursy", {{"ID", QString("K1")}, {"SW", QString("EUR")}, {"Data", QString("20240308")},
                                  {"Ks", 4.3215}, {"Tabl", QString("48/A/NBP/2024")}, {"Anul", QString("N")},
                                  {"Wers", 0}}),
              1);
    TTransportOrder o;
    o.id = "ZT.1";
    o.date = QDate(2024, 3, 14);
    o.value = 1000;
    o.currency = "EUR";
    o.rateDate = QDate(2024, 3, 9);
    o.route = "Kraków(PL)  Berlin(DE)";
    o.client.alias = "ZLC";
    o.loading.city = "Kraków";
    ASSERT_TRUE(SaveTransportOrder(o, true).ok);

    RegisterSalesEditorScreens();
    TFzlecT list;
    list.TabC->setCurrentIndex(4);
    list.show();
    ASSERT_EQ(list.Model->rowCount(), 1);
    list.SelectRow(0);
    QString line;
    TestUi().modalHandlers["TFzlecTFak"] = [](QDialog* d) {
        auto* f = static_cast<TFzlecTFak*>(d);
        EXPECT_EQ(S(f->Ekur->text()), "4,3215");
        EXPECT_EQ(S(f->ENBP->text()), "48/A/NBP/2024");
        EXPECT_TRUE(f->Lda->isVisibleTo(f));  // the rate of an earlier day than asked
        EXPECT_EQ(S(f->CBsv->currentText()), "0%");
        EXPECT_EQ(S(f->La->text()), "Zleceniodawca O`Neil");
        EXPECT_EQ(S(f->ClientID), "K.ZL");
        f->CBco->setCurrentIndex(1);
        return int(QDialog::Accepted);
    };
    QStringList fields;
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog* d) {
        for (const char* n : {"ClientID", "OpenMode", "DocKind", "FromServiceOrder"})
            fields << Field(d, n).toString();
        line = Field(d, "ServiceOrderNoSpec").toString();
        return int(QDialog::Rejected);
    };
    list.PanOAnchorClick("VAT");
    EXPECT_EQ(S(fields.join("|")), "K.ZL|ZLT|EXP|ZT.1");
    EXPECT_EQ(S(GetTagValue(line, "POZ")), "Usługa transportowa na trasie Kraków(PL)  Berlin(DE)");
    EXPECT_EQ(S(GetTagValue(line, "KU")), "4,3215");
    EXPECT_EQ(S(GetTagValue(line, "WA")), "1000,00");
    EXPECT_EQ(S(GetTagValue(line, "NRK")), "");
    // A value typed with its thousands apart and a rate with a dot reach the invoice as the
    // numbers they are; a rate that is no number invoices nothing.
    const struct {
        const char *value, *rate, *wa, *ku, *notice;
    } typed[] = {
        {"1 234,5", "4.3215", "1234,50", "4,3215", ""},
        {"12 000", " 4,32 ", "12000,00", "4,3200", ""},
        {"100", "abc", "", "", "Nieprawidłowy kurs: abc"},
    };
    for (const auto& t : typed) {
        SCOPED_TRACE(t.value);
        TestUi().Reset();
        line.clear();
        TestUi().modalHandlers["TFzlecTFak"] = [&](QDialog* d) {
            auto* f = static_cast<TFzlecTFak*>(d);
            f->Ewa->setText(t.value);
            f->Ekur->setText(t.rate);
            return int(QDialog::Accepted);
        };
        TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog* d) {
            line = Field(d, "ServiceOrderNoSpec").toString();
            return int(QDialog::Rejected);
        };
        list.SelectRow(0);
        list.PanOAnchorClick("VAT");
        EXPECT_EQ(S(GetTagValue(line, "WA")), t.wa);
        EXPECT_EQ(S(GetTagValue(line, "KU")), t.ku);
        EXPECT_EQ(TestUi().LastNotice().startsWith("Nieprawidłowy kurs"), *t.notice != 0);
        if (*t.notice) EXPECT_EQ(S(TestUi().LastNotice()), t.notice);
    }

    // Handed to a carrier.
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K.P")}, {"Alias", QString("TRANS")}, {"Nazw", QString("Trans")},
                                    {"Mias", QString("Gdańsk")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    TestUi().modalHandlers["TFzlecTWys"] = [](QDialog* d) {
        auto* f = static_cast<TFzlecTWys*>(d);
        EXPECT_TRUE(f->HL->text().contains("Kraków"));
        TestUi().Reset();
        f->BwystClick();
        EXPECT_EQ(S(TestUi().LastNotice()), "Należy podać przewożnika");
        f->Ealias->setText("TRANS");
        f->LoadCarrier("TRANS");
        f->Ewa->setText("800");
        return int(QDialog::Accepted);
    };
    list.SelectRow(0);
    list.PanOAnchorClick("WYSZL");
    EXPECT_EQ(S(Col("WSK", "ZT.1").toString()), "o");
    EXPECT_EQ(S(Col("OW", "ZT.1").toString()), "TRANS");
    EXPECT_DOUBLE_EQ(Col("WWart", "ZT.1").toDouble(), 800);
    EXPECT_TRUE(list.Lzl->text().contains("Zlecenie obce"));

    // A payment: the amount due is proposed; a text that is no number is refused.
    TestUi().inputAnswers.push_back(QString("abc"));
    list.SelectRow(0);
    list.PanOAnchorClick("WPL");
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Nieprawidłowa kwota"));
    TestUi().inputAnswers.push_back(QString("250,5"));
    list.SelectRow(0);
    list.PanOAnchorClick("WPL");
    EXPECT_DOUBLE_EQ(Col("Zap", "ZT.1").toDouble(), 250.5);
    // The details escape what the data holds.
    ASSERT_EQ(UpdateRowById("dok", {{"Mail", QString("a\"><b>x@y.pl")}}, "ZT.1"), 1);
    list.Refresh();
    list.SelectRow(0);
    list.ShowDetails();
    EXPECT_FALSE(list.Lnad->text().contains("\"><b>")) << S(list.Lnad->text());
    EXPECT_TRUE(list.Lnad->text().contains("mailto:a&quot;&gt;&lt;b&gt;x@y.pl"));
}

INSTANTIATE_TEST_SUITE_P(Engines, TransportScreens, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
