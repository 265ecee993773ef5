// The report lists: the bank and card reports by year (newest first), register and number
// (highest first) as the plain statement orders them, each report's payments those that carry its
// number; the cash list's stored counters written when the cash on hand changed, not at every
// opening; a letter typed in a report grid leaves the list as it is (the lists have no search);
// each list's links and keys open their editors with the kind and the report, and what those
// save is written and listed; the bank and card lists' tab of the payments outside reports.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>

#include "core/Spreadsheet.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "payments/Register.h"
#include "payments/TFPlatnAdd.h"
#include "payments/TFRapK.h"
#include "payments/tests/PaymentTestBase.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

class ReportListsTest : public test::PaymentDbTest {
  protected:
    void TearDown() override {
        DestroyForms();
        RightKA2 = RightKA3 = "";
        PaymentDbTest::TearDown();
    }
    // The screens the lists open, the rights of the cash desk and the registers of every kind.
    void UseScreens() {
        RegisterPaymentScreens();
        RightKA2 = RightKA3 = "T";
        for (const char* kind : {"RK", "RB", "RV", "KP", "KW", "BP", "BW", "VP"})
            ASSERT_EQ(InsertRow("defs", {{"ID", QString("RF.") + kind}, {"Pole", QString("RF")},
                                         {"Nazw", QString(kind)}, {"Nazw2", QString(kind)},
                                         {"N1", 0}, {"Akt", QString("T")},
                                         {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
    }
    void AddPayment(const QString& id, const QString& kb, const QString& ki, int nr,
                    const QString& data, const QVariant& rapK, const QString& anul = "N") {
        QList<std::pair<QString, QVariant>> row = {
            {"ID", id},          {"KB", kb},   {"Ki", ki},         {"Nr", nr},
            {"NrR", "P/" + id},  {"Data", data}, {"Wart", 10.0},   {"Anul", anul},
            {"Wers", 0}};
        if (!rapK.isNull()) row.append({"RapK", rapK});
        ASSERT_EQ(InsertRow("platn", row), 1) << S(LastExecError);
    }
    // Two reports of each channel's register "R" + channel: number 1 of 1 March 2024 (ID channel
    // + "1"), number 2 of the day after (channel + "2"), listed in that order reversed.
    void AddTwoReports(std::initializer_list<const char*> channels) {
        for (const char* kb : channels) {
            const QString k = kb;
            AddReportRow(k + "1", k, "R" + k, 2024, 1, "20240301");
            AddReportRow(k + "2", k, "R" + k, 2024, 2, "20240302");
        }
    }
    static QStringList ItemIds(const TFRapK& w) {
        QStringList ids;
        for (int r = 0; r < w.Items->rowCount(); ++r) ids << w.Items->Id(r);
        return ids;
    }
    static void Press(QWidget* w, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    void AddReportRow(const QString& id, const QString& kb, const QString& rej, int rok, int nr,
                      const QString& data, const QString& anul = "N") {
        ASSERT_EQ(InsertRow("rapkb", {{"ID", id},
                                      {"KB", kb},
                                      {"Rej", rej},
                                      {"Rok", QString::number(rok)},
                                      {"Mc", data.mid(4, 2)},
                                      {"Nr", nr},
                                      {"NrR", QString("%1/%2/%3").arg(rej).arg(nr).arg(rok)},
                                      {"Data", data},
                                      {"DataK", data},
                                      {"Wsk", QString("o")},
                                      {"Sp", 0.0},
                                      {"Wp", 0.0},
                                      {"Wy", 0.0},
                                      {"Akt", QString("T")},
                                      {"Anul", anul},
                                      {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    static QStringList ListedIds(const TFRapK& w) {
        QStringList ids;
        for (int r = 0; r < w.Model->rowCount(); ++r) ids << w.Model->Id(r);
        return ids;
    }
    QString InfoTags() const {
        return QueryValue("SELECT Nazw4 FROM " + Tab("defs") + " WHERE Pole = ?", {"INFO"})
            .toString();
    }
};

// Two registers numbering from 1 in each year, reports dated out of their number order, a
// cancelled report and the other channels' reports: each list holds its channel's live reports
// in the plain statement's order.
TEST_P(ReportListsTest, BankAndCardReportsAreListedByYearRegisterAndNumber) {
    for (const char* kb : {"B", "V"}) {
        const QString k = kb;
        AddReportRow(k + "1", k, "RB", 2023, 7, "20231230");
        AddReportRow(k + "2", k, "RB", 2024, 1, "20240301");
        AddReportRow(k + "3", k, "RB", 2024, 2, "20240105");
        AddReportRow(k + "4", k, "AB", 2024, 2, "20240601");
        AddReportRow(k + "5", k, "AB", 2024, 1, "20240901");
        AddReportRow(k + "6", k, "RB", 2024, 3, "20240110", "T");
        AddReportRow(k + "7", k, "ZB", 2025, 1, "20250102");
    }
    AddReportRow("K1", "K", "RK", 2024, 1, "20240101");
    const QStringList expected = {"7", "4", "5", "3", "2", "1"};
    for (const char* kb : {"B", "V"}) {
        std::unique_ptr<TFRapK> w;
        if (QString(kb) == "B") w = std::make_unique<TFRapB>();
        else w = std::make_unique<TFRapV>();
        w->show();
        QStringList plain;
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds,
                              "SELECT ID FROM " + Tab("rapkb") +
                                  " WHERE KB = ? AND Anul <> 'T' ORDER BY Rok DESC, Rej, Nr DESC",
                              {QString(kb)}));
        for (; !ds.Eof(); ds.Next()) plain << ds.Str("ID");
        QStringList want;
        for (const QString& e : expected) want << kb + e;
        EXPECT_EQ(S(plain.join(" ")), S(want.join(" "))) << kb;
        EXPECT_EQ(S(ListedIds(*w).join(" ")), S(want.join(" "))) << kb;
    }
}

// The cash list's opening stores the session's cash on hand (whole) when it differs from what the
// session holds, and writes nothing when it is the same.
TEST_P(ReportListsTest, CashListStoresTheCashOnHandOnlyWhenItChanged) {
    AddReport("R5", "K", "RK/5/2024", "20240101", "20241231");
    ASSERT_EQ(UpdateRowById("rapkb", {{"Sp", 100.0}, {"Wp", 250.4}, {"Wy", 80.0}, {"Rej", QString("RK")}},
                            "R5"),
              1);
    TFRapK list;
    list.show();
    EXPECT_EQ(S(GetTagValue(InfoTags(), "ikasa")), "270");
    // Marked as unchanged: an opening that finds the same cash on hand leaves the row so.
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("defs") + " SET Akt = 'N' WHERE Pole = 'INFO'"));
    list.hide();
    list.show();
    EXPECT_EQ(S(QueryValue("SELECT Akt FROM " + Tab("defs") + " WHERE Pole = 'INFO'").toString()),
              "N");
    ASSERT_EQ(UpdateRowById("rapkb", {{"Wp", 300.0}}, "R5"), 1);
    list.hide();
    list.show();
    EXPECT_EQ(S(GetTagValue(InfoTags(), "ikasa")), "320");
    EXPECT_DOUBLE_EQ(CashOnHandCounter, 320);
}

// A letter, a digit or a space typed in the report grid of each list: no search waits to reload
// the list, the hidden box stays empty and the list holds the same rows.
TEST_P(ReportListsTest, ALetterTypedInAReportGridLeavesTheListAsItIs) {
    AddReportRow("K1", "K", "RK", 2024, 1, "20240101");
    AddReportRow("B1", "B", "RB", 2024, 1, "20240101");
    AddReportRow("V1", "V", "RV", 2024, 1, "20240101");
    TFRapK cash;
    TFRapB bank;
    TFRapV card;
    for (TFRapK* w : std::initializer_list<TFRapK*>{&cash, &bank, &card}) {
        w->show();
        const QStringList before = ListedIds(*w);
        ASSERT_EQ(before.size(), 1);
        for (const QString& c : {QString("a"), QString("7"), QString(" ")}) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, c);
            QApplication::sendEvent(w->DBG, &press);
            EXPECT_FALSE(w->SearchPending()) << S(w->Channel) << " " << S(c);
            EXPECT_TRUE(w->Esz->text().isEmpty()) << S(w->Channel) << " " << S(c);
        }
        EXPECT_EQ(ListedIds(*w), before) << S(w->Channel);
    }
}

// The payments under a bank or card report are those that carry its number, newest first and
// within a day the highest number first: not a payment of its period attached to another report,
// nor a cancelled one, nor the other channel's; one dated outside the period is shown.
TEST_P(ReportListsTest, ABankOrCardReportShowsThePaymentsThatCarryItsNumber) {
    // "@" stands for the report's own number.
    struct Payment {
        const char *id, *rapk, *data;
        int nr;
        const char* anul;
    };
    const QList<Payment> payments = {
        {"1", "", "20240301", 1, "N"},          // of the period, attached to no report
        {"2", "@", "20240301", 2, "N"},
        {"3", "X/9/2024", "20240301", 3, "N"},  // another report's
        {"4", "@", "20240215", 4, "N"},         // before the period
        {"5", "@", "20240301", 5, "T"},         // cancelled
        {"6", "@", "20240301", 6, "N"},         // the same day, a higher number
    };
    for (const char* kb : {"B", "V"}) {
        const QString k = kb;
        AddReportRow(k + "1", k, "R" + k, 2024, 1, "20240301");
        for (const Payment& p : payments)
            ASSERT_EQ(InsertRow("platn", {{"ID", k + "P" + p.id},
                                          {"KB", k},
                                          {"Ki", QString("i")},
                                          {"Nr", p.nr},
                                          {"NrR", k + "P/" + p.id},
                                          {"RapK", QString(p.rapk) == "@" ? "R" + k + "/1/2024"
                                                                          : QString(p.rapk)},
                                          {"Data", QString(p.data)},
                                          {"Wart", 10.0},
                                          {"Anul", QString(p.anul)},
                                          {"Wers", 0}}),
                      1)
                << S(LastExecError);
    }
    // The other channel's payment carrying the bank report's number is not the bank report's.
    ASSERT_EQ(InsertRow("platn", {{"ID", QString("KX")}, {"KB", QString("K")}, {"Ki", QString("i")},
                                  {"Nr", 9}, {"RapK", QString("RB/1/2024")},
                                  {"Data", QString("20240301")}, {"Wart", 1.0},
                                  {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    TFRapB bank;
    TFRapV card;
    for (TFRapK* w : std::initializer_list<TFRapK*>{&bank, &card}) {
        w->show();
        ASSERT_EQ(ListedIds(*w).size(), 1);
        w->SelectRow(0);
        QStringList shown;
        for (int r = 0; r < w->Items->rowCount(); ++r) shown << w->Items->Id(r);
        const QString k = w->Channel;
        EXPECT_EQ(S(shown.join(" ")), S(QStringList{k + "P6", k + "P2", k + "P4"}.join(" ")))
            << S(k);
    }
}

// Each list's report and payment columns: the bank list its account, report, statement, day and
// balances; the card list its report, period and receipts; the cells as the report holds them.
TEST_P(ReportListsTest, BankAndCardListsShowTheirOwnColumns) {
    AddReportRow("B1", "B", "RB", 2024, 1, "20240301");
    AddReportRow("V1", "V", "RV", 2024, 1, "20240301");
    for (const char* id : {"B1", "V1"})
        ASSERT_EQ(UpdateRowById("rapkb", {{"Str1", QString("PL 11 2222")}, {"Wsk", QString("W7")},
                                          {"DataK", QString("20240331")}, {"Sp", 100.0},
                                          {"Wp", 50.5}, {"Wy", 20.0}},
                                id),
                  1);
    const auto captions = [](const QAbstractItemModel& m) {
        QStringList out;
        for (int c = 0; c < m.columnCount(); ++c)
            out << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return out.join("|");
    };
    const auto cells = [](const QAbstractItemModel& m) {
        QStringList out;
        for (int c = 0; c < m.columnCount(); ++c) out << m.index(0, c).data().toString();
        return out.join("|");
    };
    TFRapB bank;
    TFRapV card;
    struct Case {
        TFRapK* list;
        const char *reports, *payments;
    };
    for (const Case& c : {Case{&bank,
                               "Konto bankowe|Raport bankowy|Wyciąg|Z dnia|Stan początkowy|Wpłaty|"
                               "Wypłaty|Stan końcowy",
                               " K|Dokument|Data|Klient|Nr rejestru|Faktura|Wartość|Tytułem"},
                          Case{&card, "Raport|Od dnia|Do dnia|Wpłaty",
                               " K|Dokument|Data|Klient|Nr rejestru|Faktura|Wartość|Tytułem"}}) {
        c.list->show();
        ASSERT_EQ(c.list->Model->rowCount(), 1);
        EXPECT_EQ(S(captions(*c.list->Model)), c.reports) << S(c.list->Channel);
        EXPECT_EQ(S(captions(*c.list->Items)), c.payments) << S(c.list->Channel);
    }
    EXPECT_EQ(S(cells(*bank.Model)), S("PL 11 2222|RB/1/2024|W7|01.03.2024|" + FormatAmount(100) + "|" +
                                       FormatAmount(50.5) + "|" + FormatAmount(20) + "|" +
                                       FormatAmount(130.5)));
    EXPECT_EQ(S(cells(*card.Model)), S("RV/1/2024|01.03.2024|31.03.2024|" + FormatAmount(50.5)));
    // The bank report's number stands out as the sort column.
    const auto ground = [](const QAbstractItemModel& m, int c) {
        return m.index(0, c).data(Qt::BackgroundRole);
    };
    EXPECT_NE(ground(*bank.Model, 1), ground(*bank.Model, 0));
    EXPECT_EQ(ground(*card.Model, 0), ground(*card.Model, 1));
}

// Every link and key of the three lists, with the second report of each selected: the editor it
// opens, in its mode, with the kind and the report (the report's ID for a change, its number for a
// payment); a key or link a list lacks opens nothing. Each list shows its own links only, the
// bank and card lists their two tabs and no cash desk state.
TEST_P(ReportListsTest, EachLinkAndKeyOpensItsEditorWithTheKindAndTheReport) {
    UseScreens();
    AddTwoReports({"K", "B", "V"});
    for (const char* k : {"K1", "B1", "V1"})
        ASSERT_EQ(UpdateRowById("rapkb", {{"Sp", 12.499}}, k), 1);
    QStringList opened;  // "form mode kind report" of every editor shown
    const auto record = [&](QDialog* d) {
        const QString cls = QString(d->metaObject()->className()).section("::", -1);
        QStringList shown{cls, d->property("OpenMode").toString(),
                          d->property("PaymentKind").toString(),
                          d->property(cls.startsWith("TFRap") ? "ReportID" : "ReportNrR").toString()};
        shown.removeAll(QString());
        opened << shown.join(" ");
        return int(QDialog::Rejected);
    };
    for (const char* form : {"TFRapKAdd", "TFRapBAdd", "TFRapVAdd", "TFPlatnAdd", "TFPlatnBAdd",
                             "TFPlatnVAdd", "TFplatn"})
        TestUi().modalHandlers[form] = record;
    const auto printing = [&](const char* what) {
        return [&opened, what](const QString& nrR, const QString& from, const QString& to,
                               double sp, bool preview) {
            opened << QString("%1 %2 %3 %4 %5 %6").arg(what, nrR, from, to).arg(sp).arg(preview);
        };
    };
    struct KeptBuilders {
        TPrintBuilders kept = PrintBuilders();
        ~KeptBuilders() { PrintBuilders() = kept; }
    } keptBuilders;
    PrintBuilders().cardReport = printing("card report");
    PrintBuilders().cashReport = printing("cash report");
    enum Via { Op, Pos, Key, DoubleClick };
    struct Case {
        const char* list;
        Via via;
        const char* what;  // the link's code or the key's name
        const char* opens;  // "" for nothing
    };
    const QList<Case> cases = {
        {"B", Op, "DOD", "TFRapBAdd N"},
        {"B", Key, "F5", "TFRapBAdd N"},
        {"B", Op, "ZMI", "TFRapBAdd E B1"},
        {"B", DoubleClick, "", "TFRapBAdd E B1"},
        {"B", Pos, "BP", "TFPlatnBAdd N BP RB/1/2024"},
        {"B", Key, "F6", "TFPlatnBAdd N BP RB/1/2024"},
        {"B", Pos, "BW", "TFPlatnBAdd N BW RB/1/2024"},
        {"B", Key, "F7", "TFPlatnBAdd N BW RB/1/2024"},
        {"B", Op, "DRUK", ""},
        {"V", Op, "DOD", "TFRapVAdd N"},
        {"V", Key, "F5", "TFRapVAdd N"},
        {"V", Op, "ZMI", "TFRapVAdd E V1"},
        {"V", Pos, "VP", "TFPlatnVAdd N VP RV/1/2024"},
        {"V", Key, "F6", "TFPlatnVAdd N VP RV/1/2024"},
        {"V", Key, "F7", ""},
        {"V", Op, "DRUK", "card report RV/1/2024 20240301 20240301 12.5 1"},
        {"K", Op, "NOWY", "TFRapKAdd N"},
        {"K", Op, "ZMIEN", "TFRapKAdd E K1"},
        {"K", Pos, "KP", "TFPlatnAdd N KP RK/1/2024"},
        {"K", Key, "F6", "TFPlatnAdd N KP RK/1/2024"},
        {"K", Pos, "KW", "TFPlatnAdd N KW RK/1/2024"},
        {"K", Key, "F7", "TFPlatnAdd N KW RK/1/2024"},
        {"K", Pos, "VPLAT", "TFplatn"},
        {"K", Op, "DRUK", "cash report RK/1/2024 20240301 20240301 12.5 1"},
    };
    const auto use = [](TFRapK& w, const Case& c) {
        const QString what = c.what;
        switch (c.via) {
            case Op: w.Aoper->Click(what); break;
            case Pos: w.APnotatka->Click(what); break;
            case Key:
                Press(w.DBG, what == "F5" ? Qt::Key_F5 : what == "F6" ? Qt::Key_F6 : Qt::Key_F7);
                break;
            case DoubleClick: emit w.DBG->doubleClicked(w.Model->index(1, 1)); break;
        }
    };
    TFRapK cash;
    TFRapB bank;
    TFRapV card;
    const auto listOf = [&](const QString& kb) -> TFRapK& {
        if (kb == "K") return cash;
        if (kb == "B") return bank;
        return card;
    };
    for (TFRapK* w : std::initializer_list<TFRapK*>{&cash, &bank, &card}) {
        w->show();
        ASSERT_EQ(w->Model->rowCount(), 2) << S(w->Channel);
    }
    for (const Case& c : cases) {
        TFRapK& w = listOf(c.list);
        w.SelectRow(1);
        ASSERT_EQ(w.CurrentId(), QString(c.list) + "1");
        opened.clear();
        use(w, c);
        EXPECT_EQ(S(opened.join("|")), c.opens) << c.list << " " << c.what;
    }
    // Without the cash desk's rights to add and to change, no list opens a report's or a
    // payment's editor (each refusal says so).
    RightKA2 = RightKA3 = "";
    for (const Case& c : cases) {
        if (QString(c.opens).isEmpty() || QString(c.what) == "VPLAT" ||
            QString(c.what) == "DRUK")
            continue;
        TFRapK& w = listOf(c.list);
        w.SelectRow(1);
        opened.clear();
        use(w, c);
        EXPECT_EQ(S(opened.join("|")), "") << "without rights: " << c.list << " " << c.what;
    }
    RightKA2 = RightKA3 = "T";
    const auto codes = [](const TLinkLabel* l) { return l->Codes().join(" "); };
    EXPECT_EQ(S(codes(bank.Aoper)), "DOD ZMI USU");
    EXPECT_EQ(S(codes(bank.APnotatka)), "BP BW EXP");
    EXPECT_EQ(S(codes(card.Aoper)), "DOD ZMI USU DRUK");
    EXPECT_EQ(S(codes(card.APnotatka)), "VP");
    EXPECT_EQ(S(codes(cash.Aoper)), "NOWY ZMIEN URK DRUK");
    EXPECT_EQ(S(codes(cash.APnotatka)), "KP KW DRPOZ VPLAT");
    for (TFRapK* w : std::initializer_list<TFRapK*>{&bank, &card}) {
        ASSERT_TRUE(w->TabC) << S(w->Channel);
        EXPECT_EQ(S(w->TabC->tabText(0) + "|" + w->TabC->tabText(1)),
                  "Pozycje wskazanego raportu|Pozycje poza raportami");
        EXPECT_FALSE(w->findChild<QComboBox*>("CBrej")) << S(w->Channel);
        EXPECT_FALSE(w->APnotatka->text().contains("kasy")) << S(w->Channel);
    }
    EXPECT_FALSE(cash.TabC);
    EXPECT_TRUE(cash.findChild<QComboBox*>("CBrej"));
    EXPECT_EQ(S(bank.windowTitle()), "Raport Bankowy [2]");
    EXPECT_EQ(S(card.windowTitle()), "Raport Kart Płatniczych [2]");
}

// What the editors opened from the bank and card lists save: a payment of each kind entered into
// the selected report (its row, the report's totals, the payment under the report in the list),
// a new report, a changed opening balance and a deleted report, each as the list then shows it.
TEST_P(ReportListsTest, TheListsEditorsWriteTheirRowsAndTheListShowsThem) {
    UseScreens();
    AddTwoReports({"B", "V"});
    QString paymentId;
    const auto pay = [&](QDialog* d) {
        auto* f = static_cast<TFPlatnAdd*>(d);
        f->Ealias->setEditText("ABC");
        f->EaliasChosen();
        f->CBzal->setChecked(true);
        f->Ew->setText("120,00");
        f->Etyt->setText("zaliczka");
        f->BzapClick();
        paymentId = f->PaymentID;
        return d->result();
    };
    TestUi().modalHandlers["TFPlatnBAdd"] = pay;
    TestUi().modalHandlers["TFPlatnVAdd"] = pay;
    TFRapB bank;
    TFRapV card;
    struct Payment {
        TFRapK* list;
        int key;
        const char *ki, *rapK;
        std::pair<double, double> totals;
    };
    for (const Payment& p : {Payment{&bank, Qt::Key_F6, "i", "RB/1/2024", {120, 0}},
                             Payment{&bank, Qt::Key_F7, "o", "RB/1/2024", {120, 120}},
                             Payment{&card, Qt::Key_F6, "i", "RV/1/2024", {120, 0}}}) {
        TFRapK& w = *p.list;
        const QString k = w.Channel;
        w.show();
        w.SelectRow(1);
        paymentId.clear();
        Press(w.DBG, p.key);
        ASSERT_FALSE(paymentId.isEmpty()) << S(k) << " " << S(TestUi().log.join("|"));
        EXPECT_EQ(S(Txt("platn", "KB", paymentId) + Txt("platn", "Ki", paymentId) + " " +
                    Txt("platn", "RapK", paymentId)),
                  S(k + p.ki + " " + p.rapK));
        EXPECT_DOUBLE_EQ(Num("platn", "Wart", paymentId), 120);
        EXPECT_EQ(Report(k, p.rapK), p.totals) << S(k);
        // The list read again keeps the report and shows the payment under it.
        EXPECT_EQ(w.CurrentId(), k + "1");
        EXPECT_TRUE(ItemIds(w).contains(paymentId)) << S(k);
        EXPECT_EQ(S(w.Model->Text(1, w.Model->ColumnOfField("Wp"))), S(FormatAmount(120)));
    }

    TestUi().modalHandlers["TFRapBAdd"] = TestUi().modalHandlers["TFRapVAdd"] = [](QDialog* d) {
        auto* f = static_cast<TFRapKAdd*>(d);
        if (f->OpenMode == "E") f->Ebo->setText("50,00");
        f->BzapClick();
        return d->result();
    };
    for (TFRapK* w : std::initializer_list<TFRapK*>{&bank, &card}) {
        const QString k = w->Channel;
        // A new report: from the day after the last one, the register's next number in that
        // year, listed first.
        w->Aoper->Click("DOD");
        EXPECT_EQ(Count("rapkb", "KB = ? AND Anul <> 'T'", {k}), 3) << S(k);
        ASSERT_EQ(w->Model->rowCount(), 3) << S(k);
        EXPECT_EQ(S(w->Model->Row(0).Str("NrR") + " " + w->Model->Row(0).Str("Data")),
                  S("R" + k + "/3/2024 20240303"));
        // The opening balance changed.
        ASSERT_TRUE(w->SelectId(k + "2"));
        w->Aoper->Click("ZMI");
        EXPECT_DOUBLE_EQ(Num("rapkb", "Sp", k + "2"), 50) << S(k);
        // Deleted after the question: removed for good (never exchanged) and no longer listed.
        ASSERT_TRUE(w->SelectId(k + "2"));
        TestUi().Answer({mrYes});
        w->Aoper->Click("USU");
        EXPECT_EQ(S(TestUi().questions.last()), S("Usunąć Raport R" + k + "/2/2024 ?"));
        EXPECT_EQ(Count("rapkb", "ID = ?", {k + "2"}), 0) << S(k);
        EXPECT_FALSE(ListedIds(*w).contains(k + "2")) << S(k);
        EXPECT_EQ(w->Model->rowCount(), 2) << S(k);
    }
}

// The bank list's export: the payments under the selected report, as the grid shows them, to the
// file the user picks, proposed under the report's number.
TEST_P(ReportListsTest, TheBankListExportsTheSelectedReportsPayments) {
    UseScreens();
    AddReportRow("B1", "B", "RB", 2024, 1, "20240301");
    AddPayment("P1", "B", "i", 1, "20240301", "RB/1/2024");
    AddPayment("P2", "B", "o", 2, "20240302", "RB/1/2024");
    AddPayment("P3", "B", "i", 3, "20240302", QString(""));
    TFRapB bank;
    bank.show();
    bank.SelectRow(0);
    EXPECT_EQ(S(bank.PaymentsExportName()), "RaportBankowyRB/1/2024.xls");
    QTemporaryDir dir;
    const QString path = dir.filePath("raport.xlsx");
    TestUi().fileAnswers = {path};
    bank.APnotatka->Click("EXP");
    const SpreadsheetData x = ReadXlsx(path);
    ASSERT_TRUE(x.ok()) << S(x.error) << S(TestUi().log.join("|"));
    const SheetTable* t = x.Sheet(0);
    ASSERT_TRUE(t);
    QStringList documents;
    for (int r = 0; r < t->RowCount(); ++r) documents << t->Cell(r, 1);
    EXPECT_EQ(S(documents.join(" ")), "Dokument P/P2 P/P1");
}

// The tab of the payments outside reports: the channel's live payments whose report number is
// empty or missing, newest first (as the plain statement orders them), whichever report is
// selected; the first tab the selected report's own again.
TEST_P(ReportListsTest, TheSecondTabListsTheChannelsPaymentsOutsideReports) {
    UseScreens();
    AddTwoReports({"B", "V"});
    for (const char* kb : {"B", "V"}) {
        const QString k = kb;
        AddPayment(k + "1", k, "i", 1, "20240301", QString(""));
        AddPayment(k + "2", k, "i", 2, "20240305", QVariant());
        AddPayment(k + "3", k, "o", 3, "20240305", QString(""));
        AddPayment(k + "4", k, "i", 4, "20240306", "R" + k + "/1/2024");
        AddPayment(k + "5", k, "i", 5, "20240307", QString(""), "T");
    }
    AddPayment("K1", "K", "i", 9, "20240310", QString(""));
    TFRapB bank;
    TFRapV card;
    for (TFRapK* w : std::initializer_list<TFRapK*>{&bank, &card}) {
        const QString k = w->Channel;
        QStringList plain;
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds,
                              "SELECT ID FROM " + Tab("platn") +
                                  " WHERE KB = ? AND (RapK = '' OR RapK IS NULL) AND Anul <> 'T' "
                                  "ORDER BY Data DESC, Nr DESC",
                              {k}));
        for (; !ds.Eof(); ds.Next()) plain << ds.Str("ID");
        const QString outside = QStringList{k + "3", k + "2", k + "1"}.join(" ");
        EXPECT_EQ(S(plain.join(" ")), S(outside));
        w->show();
        w->SelectRow(1);
        EXPECT_EQ(S(ItemIds(*w).join(" ")), S(k + "4"));
        w->TabC->setCurrentIndex(1);
        EXPECT_EQ(S(ItemIds(*w).join(" ")), S(outside));
        w->SelectRow(0);
        EXPECT_EQ(S(ItemIds(*w).join(" ")), S(outside));
        w->TabC->setCurrentIndex(0);
        EXPECT_TRUE(ItemIds(*w).isEmpty()) << S(k);
        w->SelectRow(1);
        EXPECT_EQ(S(ItemIds(*w).join(" ")), S(k + "4"));
    }
}

// The tab's pages of payments outside reports against the plain statement (one condition of an
// empty or missing report number), read through pages of two: payments of one day and number
// whose IDs alternate between an empty and a missing number, a report's payment, a cancelled one
// and the other channel's among them; again after this station and a second one add, attach and
// cancel payments.
TEST_P(ReportListsTest, ThePaymentsOutsideReportsComePageByPageInThePlainStatementsOrder) {
    UseScreens();
    AddTwoReports({"B", "V"});
    struct Payment {
        const char *id, *data;
        int nr;
        const char* rapk;  // "-" a missing number, "@" the first report's
        const char* anul;
    };
    const QList<Payment> payments = {
        {"a", "20240305", 7, "", "N"},  {"b", "20240305", 7, "-", "N"},
        {"c", "20240305", 7, "", "N"},  {"d", "20240305", 7, "-", "N"},
        {"e", "20240305", 8, "-", "N"}, {"f", "20240306", 1, "", "N"},
        {"g", "20240304", 9, "-", "N"}, {"h", "20240305", 7, "@", "N"},
        {"i", "20240307", 2, "", "T"},  {"j", "20240307", 3, "-", "T"},
        {"k", "20240303", 1, "", "N"},
    };
    const auto add = [&](const QString& k, const Payment& p, int tag) {
        const QString rapk = p.rapk;
        QList<std::pair<QString, QVariant>> row = {
            {"ID", k + p.id}, {"KB", k},  {"Ki", QString("i")}, {"Nr", p.nr},
            {"NrR", "P/" + k + p.id},     {"Data", QString(p.data)},
            {"Wart", 10.0},   {"Anul", QString(p.anul)},        {"Wers", 0}};
        if (rapk != "-") row.append({"RapK", rapk == "@" ? "R" + k + "/1/2024" : rapk});
        ASSERT_EQ(InsertRow("platn", row, tag), 1) << S(LastExecError);
    };
    for (const char* kb : {"B", "V"})
        for (const Payment& p : payments) add(kb, p, 0);
    AddPayment("K1", "K", "i", 9, "20240306", QString(""));
    QString error;
    ASSERT_TRUE(DM1->OpenSecond(db_->Settings(), &error)) << S(error);
    TFRapB bank;
    TFRapV card;
    for (TFRapK* w : std::initializer_list<TFRapK*>{&bank, &card}) {
        const QString k = w->Channel;
        SCOPED_TRACE(S(k));
        const auto plain = [&] {
            QStringList ids;
            TDataSet ds;
            EXPECT_TRUE(OpenQuery(ds,
                                  "SELECT ID FROM " + Tab("platn") +
                                      " WHERE KB = ? AND (RapK = ? OR RapK IS NULL) AND Anul <> ? "
                                      "ORDER BY Data DESC, Nr DESC, ID",
                                  {k, QString(""), QString("T")}));
            for (; !ds.Eof(); ds.Next()) ids << ds.Str("ID");
            return ids.join(" ");
        };
        const auto shown = [&] {
            w->TabC->setCurrentIndex(0);
            w->TabC->setCurrentIndex(1);
            while (w->Items->canFetchMore({})) w->Items->fetchMore({});
            return ItemIds(*w).join(" ");
        };
        w->Items->PageSize = 2;
        w->show();
        EXPECT_EQ(S(plain()),
                  S(QStringList{k + "f", k + "e", k + "a", k + "b", k + "c", k + "d", k + "g", k + "k"}
                        .join(" ")));
        EXPECT_EQ(S(shown()), S(plain()));
        // This station and the second one: new payments of both kinds, one attached to a report
        // and one cancelled.
        add(k, {"m", "20240305", 7, "-", "N"}, 0);
        add(k, {"l", "20240305", 7, "", "N"}, 2);
        ASSERT_EQ(ExecSql("UPDATE " + Tab("platn") + " SET RapK = ? WHERE ID = ?",
                          {"R" + k + "/2/2024", k + "b"}, 2), 1);
        ASSERT_EQ(ExecSql("UPDATE " + Tab("platn") + " SET Anul = ? WHERE ID = ?",
                          {QString("T"), k + "g"}), 1);
        EXPECT_EQ(S(shown()), S(plain()));
        EXPECT_TRUE(plain().contains(k + "l") && plain().contains(k + "m"));
    }
    DM1->CloseSecond();
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportListsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
