// The service order screens driven as a user does, on every engine: the editor saving a new order
// with a line made by hand (F12 twice makes one order), a client's "Firma" read from its
// identification kind, the purchase price level only with its right, lines copied from the WZ
// chooser, and the list's pages, status change, deletion and its escaped client box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QScreen>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QDateEdit>
#include <QTabBar>
#include <QTableView>
#include <functional>
#include <tuple>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/forms/LinkTable.h"
#include "core/forms/ListWindow.h"
#include "core/forms/SqlRowModel.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "service/repair/TFzlec.h"
#include "service/repair/TFzlecAdd.h"
#include "service/repair/TFzlecPoz.h"
#include "shell/FormFactory.h"
#include "warehouse/GoodsPicker.h"
#include "warehouse/WzScreens.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Fixture of the screens: fresh tables for the engine under test, a signed-in user with rights,
// the main form behind Fkontrol, the registered dialogs and one goods card, F1. Dialogs are
// answered by handlers in TestUi, so a test sets its handler or answer before the click that opens
// the dialog. A test then looks at the widgets, at the rows in the tables, or at both.
class ServiceScreens : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that method alone. Without this
        // check the code below would go on to create tables on an engine that is not there. The
        // check after the tables has the same reason.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "dok", "klienci", "ewid"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        CurrentUserAlias = "ADMIN";
        RightS3 = RightS4 = "T";
        // kontrol_ owns the form and the global Fkontrol merely points to it, so TearDown clears
        // the pointer before it deletes the object.
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        // Registers the dialogs that the screens open. TearDown unregisters the same three by
        // name, so a form added here needs its name added there too.
        RegisterForm<TFzlecPoz>();
        RegisterForm<TFzlecAdd>();
        RegisterForm<TFwybzWZ>();
        // The card behind the picker and the WZ line. Its price pairs agree with the 23% rate:
        // 4.00 gives 4.92 and 10.00 gives 12.30. The stock of 10 is the figure the WZ test expects
        // to find unchanged after its save.
        ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.F1")}, {"Kod", QString("F1")}, {"Mag", QString("1")},
                                       {"Nazw", QString("Filtr")}, {"TU", QString("T")}, {"JM", QString("szt")},
                                       {"STAN", 10.0}, {"BO", 10.0}, {"Cz", 4.0}, {"CzB", 4.92}, {"CN1", 10.0},
                                       {"CB1", 12.3}, {"Vat", 23.0}, {"NVat", QString("23%")},
                                       {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    }
    // The order matters: the forms go first, while Fkontrol and the tables still exist, then their
    // registrations, then the main form, and the base class last. The rights and settings are
    // globals that outlive a test, so they are emptied for the next one.
    void TearDown() override {
        DestroyForms();
        for (const char* f : {"TFzlecPoz", "TFzlecAdd", "TFwybzWZ"}) UnregisterForm(f);
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        RightS3.clear();
        RightS4.clear();
        RightC1.clear();
        EngineTest::TearDown();
    }
    // The condition is joined to the statement as plain text, so callers put the quotes around
    // their values themselves.
    qint64 Count(const QString& table, const QString& where) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where).toLongLong();
    }
    // The line dialog answered with a labour line of the name and price.
    void ScriptLine(const QString& name, const QString& price) {
        // The name and price are captured by value, because the handler runs when the dialog
        // opens, long after ScriptLine has returned.
        TestUi().modalHandlers["TFzlecPoz"] = [name, price](QDialog* d) {
            auto* p = static_cast<TFzlecPoz*>(d);
            p->Mn->setPlainText(name);
            p->Ec->setText(price);
            // Accepted makes the editor take the line, as if the user had confirmed the dialog.
            return int(QDialog::Accepted);
        };
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(ServiceScreens, EditorSavesANewOrderOnceAndKeepsItOpenInEditMode) {
    auto* f = EnsureForm<TFzlecAdd>();
    // Set before show, because showing the form prepares the order by its mode: with "N" it
    // proposes the next number, Z/1/ in an empty register.
    f->OpenMode = "N";
    f->show();
    EXPECT_EQ(S(f->STnrr->text()).substr(0, 4), "Z/1/");
    // A new order starts with none of the four choices made, and this test makes none either. The
    // saved Inf checked further down therefore shows what the save puts in for an open choice.
    for (QRadioButton* r : {f->Rgwa, f->Rpog, f->Rfi, f->Rkl}) EXPECT_FALSE(r->isChecked());
    f->Ealias->setText("KOWAL");
    f->Mn->setPlainText("Jan Kowalski");
    f->Mo->setPlainText("Nie włącza się");
    ScriptLine("Diagnoza", "50,00");
    f->BdodPClick();
    ASSERT_EQ(f->Lines.size(), 1);
    // The script gives just the price of 50,00, and the editor shows the totals 50,00 and 61,50,
    // that is 50,00 plus 23%.
    EXPECT_EQ(S(f->STwN->text()), S(FormatAmount(50)));
    EXPECT_EQ(S(f->STw->text()), S(FormatAmount(61.5)));
    ASSERT_TRUE(f->BzapClick(false)) << S(TestUi().notices.join("|"));
    // The first save turns the mode from "N" to "E". That is what makes the second save write the
    // same order again instead of inserting another with a new number.
    EXPECT_EQ(S(f->OpenMode), "E");
    ASSERT_TRUE(f->BzapClick(false));
    // After two saves there is still one order and one line under its DocID, so saving again
    // neither inserts the document twice nor doubles its lines.
    EXPECT_EQ(Count("dok", "Typ = 'ZLEC'"), 1);
    EXPECT_EQ(Count("spec", "IDpz = '" + f->DocID + "'"), 1);
    // Without a choice the save writes Pogwarancyjna and Serwis. The two tags take 26 and 19
    // characters, hence the first 45. Whatever follows them in Inf is not compared.
    EXPECT_EQ(S(QueryValue("SELECT Inf FROM " + Tab("dok")).toString()).substr(0, 45),
              "<TYPN>Pogwarancyjna</TYPN><MIEN>Serwis</MIEN>");
    // Saved: closing asks nothing; a change asks first.
    f->Mo->setPlainText("Zmiana");
    // The answer is queued first, as the question is asked inside BkonClick. The count of one
    // question runs from the start of the test, so it also shows that neither save asked anything.
    // The answer No keeps the editor open.
    TestUi().Answer({mrNo});
    f->BkonClick();
    EXPECT_EQ(TestUi().questions.size(), 1);
    EXPECT_TRUE(f->isVisible());
}

// Another station saves an order of the register while the editor shows its proposal: the save
// takes the next number instead of refusing the one shown.
TEST_P(ServiceScreens, AProposedNumberTakenMeanwhileGivesTheNextOne) {
    auto* f = EnsureForm<TFzlecAdd>();
    f->OpenMode = "N";
    f->show();
    ASSERT_EQ(f->Enr->value(), 1);
    // The other order names no number and leaves it to the save. It carries the editor's date, so
    // both draw from the same numbering: it takes 1, the number the editor is still showing, and
    // the editor's own save has to move on to 2.
    TServiceOrder other;
    other.id = "OTHER";
    other.date = f->DTwy->date();
    ASSERT_TRUE(SaveServiceOrder(other).ok);
    f->Mn->setPlainText("Jan");
    ASSERT_TRUE(f->BzapClick(false)) << S(TestUi().notices.join("|"));
    // The new number is taken without a notice, and the label on the form changes with the stored
    // row, so the user sees the number that was really given.
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("|"));
    EXPECT_EQ(QueryValue("SELECT Nr FROM " + Tab("dok") + " WHERE ID = ?", {f->DocID}).toInt(), 2);
    EXPECT_TRUE(f->STnrr->text().startsWith("Z/2/")) << S(f->STnrr->text());
}

TEST_P(ServiceScreens, AClientIsAFirmOnlyByItsRegonKind) {
    // Kind "R" makes the client a firm and puts its NIP, 111, in the box. "P" and "D" leave the
    // mark off and show Reg, 222. The two numbers differ, so the box tells which column was read.
    const struct {
        const char* regpes;
        bool firm;
        const char* box;
    } cases[] = {{"R", true, "111"}, {"P", false, "222"}, {"D", false, "222"}};
    // One editor serves all the cases, with the firm first: the client loaded after it has to
    // clear the mark and the number that the firm left behind.
    auto* f = EnsureForm<TFzlecAdd>();
    f->OpenMode = "N";
    f->show();
    int n = 0;
    for (const auto& c : cases) {
        // Aliases K1, K2 and K3 keep the clients apart, so LoadClient cannot find the row of an
        // earlier case.
        const QString alias = QString("K%1").arg(++n);
        ASSERT_EQ(InsertRow("klienci", {{"ID", "ID" + alias}, {"Alias", alias}, {"Nazw", QString("Klient")},
                                        {"REGPES", QString(c.regpes)}, {"NIP", QString("111")}, {"Reg", QString("222")},
                                        {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
        f->LoadClient("A", alias);
        EXPECT_EQ(f->Cop->isChecked(), c.firm) << c.regpes;
        EXPECT_EQ(S(f->Enip->text()), c.box) << c.regpes;
    }
}

TEST_P(ServiceScreens, PurchasePricesNeedTheirRight) {
    auto* f = EnsureForm<TFzlecAdd>();
    QStringList offered;
    // Notes the price levels the line dialog offers and then rejects it, so no line is added to
    // the order and the second round starts without one.
    TestUi().modalHandlers["TFzlecPoz"] = [&offered](QDialog* d) {
        auto* p = static_cast<TFzlecPoz*>(d);
        offered.clear();
        for (int i = 0; i < p->CBrc->count(); ++i) offered << p->CBrc->itemText(i);
        return int(QDialog::Rejected);
    };
    // The right is set before show, which fills the price levels by it. The same form is shown
    // twice, so going from four levels to five also shows that the box is filled anew and not
    // added to.
    for (const char* right : {"N", "T"}) {
        RightC1 = right;
        f->OpenMode = "N";
        f->show();
        EXPECT_EQ(f->CBrc->count(), RightC1 == "T" ? 5 : 4) << right;
        f->BdodKClick();
        // AddLineFromCard works on the card the picker stands on. F1 from the fixture is there to
        // be that card.
        ASSERT_TRUE(f->Picker->HasCurrent());
        f->AddLineFromCard();
        EXPECT_EQ(offered.join("|").contains("Cena zakupu"), RightC1 == "T") << S(offered.join("|"));
        f->hide();
    }
}

// An order built from a WZ: the chooser names the document, the editor copies its client and line,
// and the save marks on the WZ's own line how many units were taken.
TEST_P(ServiceScreens, LinesComeFromTheWzChooserAndTheSaveTakesTheirUnits) {
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("W1")}, {"Typ", QString("WZ")}, {"NrR", QString("WZ/1")},
                                {"Alias", QString("KOWAL")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    // The line belongs to its document through IDwz, and its ID, W1.L, is what the last checks use
    // to find it again after the save.
    ASSERT_EQ(InsertRow("spec", {{"ID", QString("W1.L")}, {"IDwz", QString("W1")}, {"Typ", QString("WZ")},
                                 {"TU", QString("T")}, {"Kod", QString("F1")}, {"Nazw", QString("Filtr")},
                                 {"il", 2.0}, {"CN", 10.0}, {"CB", 12.3}, {"KA", QString("3")},
                                 {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    // Stands in for the user's choice: the chooser hands over its documents as a list of tagged
    // IDs and the client's alias, and the editor reads both once the dialog is accepted.
    TestUi().modalHandlers["TFwybzWZ"] = [](QDialog* d) {
        SetField(d, "ChosenIDList", "<ID>W1</ID>");
        SetField(d, "ChosenClientAlias", "KOWAL");
        return int(QDialog::Accepted);
    };
    auto* f = EnsureForm<TFzlecAdd>();
    f->OpenMode = "N";
    f->show();
    f->BimpClick();
    EXPECT_EQ(S(f->Ealias->text()), "KOWAL");
    ASSERT_EQ(f->Lines.size(), 1);
    EXPECT_EQ(S(f->SG->Cell(0, 1)), S(FormatQuantity(2)));
    // The same WZ twice: its line once.
    f->BimpClick();
    EXPECT_EQ(f->Lines.size(), 1);
    ASSERT_TRUE(f->BzapClick(false)) << S(TestUi().notices.join("|"));
    // The save writes the 2 units to Ro of the WZ's line. The card's stock stays at the 10 it
    // started with, so saving the order does not take the goods from stock.
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Ro FROM " + Tab("spec") + " WHERE ID = 'W1.L'").toDouble(), 2);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = 'F1'").toDouble(), 10);
}

TEST_P(ServiceScreens, ListPagesStatusDeletionAndAnEscapedClientBox) {
    auto* e = EnsureForm<TFzlecAdd>();
    e->OpenMode = "N";
    e->show();
    e->Ealias->setText("ZLY");
    // The name holds markup and an ampersand, and the e-mail a quotation mark, the characters that
    // would change the meaning of the HTML in the client box.
    e->Mn->setPlainText("<b>Zły</b> & syn");
    e->Eem->setText("a\"b@x.pl");
    ASSERT_TRUE(e->BzapClick(true)) << S(TestUi().notices.join("|"));
    TFzlec l;
    l.show();
    ASSERT_EQ(l.Model->rowCount(), 1);
    l.SelectRow(0);
    l.ShowCurrent();
    const QString box = l.HLB->text();
    // The box is HTML, so the name must arrive in it as entities. A raw quotation mark could end
    // an attribute, so it must not stand before the @ of the address either.
    EXPECT_TRUE(box.contains("&lt;b&gt;Zły&lt;/b&gt; &amp; syn")) << S(box);
    EXPECT_FALSE(box.contains("\"b@")) << S(box);
    // The export follows the page: the order's row under the twenty captions.
    TExportTable exported;
    QString file;
    // ListExporter is a global hook, and this one writes to locals by reference. It is set back to
    // null right after the export, before those locals go out of scope.
    ListExporter = [&](const TExportTable& t, const QString& name) {
        exported = t;
        file = name;
    };
    l.ExportList();
    ListExporter = nullptr;
    EXPECT_EQ(S(file), "Zlecenia.xls");
    ASSERT_EQ(exported.captions.size(), 20);
    EXPECT_EQ(S(exported.captions.value(19)), "Data zakupu");
    ASSERT_EQ(exported.rows.size(), 1);
    // The export takes the name as it was typed: escaping belongs to the HTML box and not to the
    // cells of a sheet.
    EXPECT_EQ(S(exported.rows[0].value(6)), "<b>Zły</b> & syn");
    // Pages 0 to 2 list the statuses 1 to 3 and page 3 lists every status. With status 2 the order
    // therefore leaves page 0, appears on page 1 and is still found on page 3.
    l.ChangeStatus("2");
    EXPECT_EQ(l.Model->rowCount(), 0);
    l.PageO->setCurrentIndex(1);
    ASSERT_EQ(l.Model->rowCount(), 1);
    l.PageO->setCurrentIndex(3);
    ASSERT_EQ(l.Model->rowCount(), 1);
    l.SelectRow(0);
    // The deletion asks first, so the Yes is queued before it. The count below has no condition on
    // Anul, so it shows that the row is gone from the table and not just marked as cancelled.
    TestUi().Answer({mrYes});
    l.DeleteOrder();
    EXPECT_EQ(l.Model->rowCount(), 0);
    EXPECT_EQ(Count("dok", "Typ = 'ZLEC'"), 0);
}

// The current order's lines below the list, and the order the editor reads: its own lines (IDpz)
// and those naming it as their document (IDwz), each once, the cancelled and another order's left
// out, as the plain statement of either link lists them.
TEST_P(ServiceScreens, TheOrdersLinesAreItsOwnAndThoseNamingItAsTheirDocument) {
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("Z1")}, {"Typ", QString("ZLEC")}, {"Rej", QString("Z")}, {"Nr", 1},
                                {"NrR", QString("Z/1/2026")}, {"Dwy", QString("20260105")}, {"status", QString("1")},
                                {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    // A null link leaves its column out of the insert, while "" stores an empty text. The lines
    // use both, so a query must cope with either form of a missing link.
    struct Line {
        const char *id, *idpz, *idwz, *tu, *name, *anul;
    };
    // L3 names Z1 in both links and must come once. L6 belongs to Z9 by IDpz but names Z1 in IDwz,
    // so it counts. L4 is cancelled, and L5 and L8 belong to Z2. That leaves L1, L2, L3, L6 and
    // L7.
    const Line lines[] = {{"L1", "Z1", nullptr, "U", "Robocizna", "N"},  {"L2", nullptr, "Z1", "T", "Filtr", "N"},
                          {"L3", "Z1", "Z1", "T", "Pasek", "N"},         {"L4", "Z1", nullptr, "U", "Skasowana", "T"},
                          {"L5", "Z2", nullptr, "U", "Cudza", "N"},      {"L6", "Z9", "Z1", "U", "Dojazd", "N"},
                          {"L7", "", "Z1", "T", "Uszczelka", "N"},       {"L8", "", "Z2", "T", "Obca", "N"}};
    for (const Line& l : lines) {
        Row r{{"ID", QString(l.id)}, {"Typ", QString("ZLEC")}, {"TU", QString(l.tu)}, {"Nazw", QString(l.name)},
              {"Kod", QString(l.id)}, {"il", 2.0}, {"CN", 10.0}, {"CB", 12.3}, {"Anul", QString(l.anul)},
              {"Wers", 0}};
        if (l.idpz) r << std::pair{QString("IDpz"), QVariant(QString(l.idpz))};
        if (l.idwz) r << std::pair{QString("IDwz"), QVariant(QString(l.idwz))};
        ASSERT_EQ(InsertRow("spec", r), 1) << l.id;
    }
    // The reference for both readers: one statement with the two links joined by OR, which cannot
    // return a row twice. The caller gives the sort, because the list and the loaded order use
    // different ones.
    const auto plain = [](const QString& order) {
        QStringList names;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT Nazw FROM " + Tab("spec") +
                                      " WHERE (IDwz = ? OR IDpz = ?) AND Anul <> 'T' ORDER BY " + order,
                              {QString("Z1"), QString("Z1")}));
        for (; !ds.Eof(); ds.Next()) names << ds.Str("Nazw");
        return names;
    };
    TFzlec l;
    l.show();
    ASSERT_EQ(l.Model->rowCount(), 1);
    l.SelectRow(0);
    l.ShowCurrent();
    QStringList shown;
    for (int row = 0; row < l.SGo->rowCount(); ++row) shown << l.SGo->Cell(row, 1);
    EXPECT_EQ(shown, plain("TU, ID"));
    // The list sorts by TU and then ID, so the goods L2, L3 and L7 come before the services L1 and
    // L6. The names are also written out by hand, so an error in the reference statement cannot
    // pass unnoticed.
    EXPECT_EQ(shown, QStringList({"Filtr", "Pasek", "Uszczelka", "Robocizna", "Dojazd"}));
    // Two units at 10,00 net give 20,00.
    EXPECT_EQ(S(l.SGo->Cell(0, 4)), "20,00");
    TServiceOrder o;
    ASSERT_TRUE(LoadServiceOrder("Z1", o));
    QStringList loaded;
    for (const TServiceLine& line : o.lines) loaded << line.name;
    // The loaded order keeps its lines by ID alone: Robocizna, Filtr, Pasek, Dojazd, Uszczelka.
    EXPECT_EQ(loaded, plain("ID"));
}

// The list's number, device and client searches as the list reads them (a number's prefix sought
// in its search form, the device and the client in the orders' search index) against the list's
// plain statement: a prefix in either case, a text inside the value, Polish letters and not their
// Latin ones, a text shorter than a trigram, a typed wildcard, none found; a cancelled order
// never, another kind's document never.
TEST_P(ServiceScreens, TheListsSearchesListThePlainStatementsRowsInItsOrder) {
    struct Order {
        const char *id, *typ, *nrR, *dwy, *status, *nazw, *mias, *ulic, *anul, *device;
        int nr;
    };
    // Z3 has its number in lower case, Z4 is cancelled, and W1 is a WZ with the client of Z1. Z2
    // and Z5 carry a percent sign and an underscore in the device. "Łódź" is the town of Z2 and Z4
    // but the device of Z3, which tells a search in the wrong column apart.
    const Order orders[] = {
        {"Z1", "ZLEC", "Z/1/2026", "20260105", "1", "Łukasz Żółw", "Gdańsk", "ul. Długa 5", "N", "Pralka Bosch", 1},
        {"Z2", "ZLEC", "Z/10/2026", "20260107", "1", "Anna Kowalska", "Łódź", "Polna 1", "N", "Lodówka 100%", 10},
        {"Z3", "ZLEC", "z/11/2026", "20260107", "2", "Ślusarz Jan", "Kraków", "Świętej Anny 2", "N", "Łódź", 11},
        {"Z4", "ZLEC", "Z/12/2026", "20260108", "1", "Jan Nowak", "Łódź", "Polna 3", "T", "Pralka", 12},
        {"Z5", "ZLEC", "Z/100/2025", "20250301", "2", "Żaneta Kos", "Zielona Góra", "Leśna 4", "N", "pralka_x", 100},
        {"W1", "WZ", "Z/1/WZ", "20260109", "1", "Łukasz Żółw", "Gdańsk", "ul. Długa 5", "N", "Pralka", 1}};
    for (const Order& o : orders)
        ASSERT_EQ(InsertRow("dok", {{"ID", QString(o.id)}, {"Typ", QString(o.typ)}, {"Rej", QString("Z")},
                                    {"Nr", o.nr}, {"NrR", QString(o.nrR)}, {"Dwy", QString(o.dwy)},
                                    {"status", QString(o.status)}, {"Nazw", QString(o.nazw)},
                                    {"Mias", QString(o.mias)}, {"Ulic", QString(o.ulic)}, {"Anul", QString(o.anul)},
                                    {"Nazw2", QString(o.device)}, {"Wers", 0}}),
                  1)
            << o.id;
    // A device written after the save.
    ASSERT_EQ(UpdateRowById("dok", {{"Nazw2", QString("Pralka Amica")}}, "Z1"), 1);
    // page is the status page, where 3 means every status. tab is the search form: 0 for the
    // number, 2 for the device, 3 for the client's name, town and street.
    struct Case {
        int page, tab;
        const char* typed;
        QStringList ids;
    };
    // "Z/1" lists the latest date first: Z3 and Z2 of 7 January, Z1 of the 5th, then Z5 of 2025.
    // Page 0 drops Z3 and Z5, which have status 2. "2026" finds nothing, as a number is matched
    // from its start. "a_" finds Z5 alone; read as a wildcard, it would match "Pralka Amica" too.
    const Case cases[] = {{3, 0, "Z/1", {"Z3", "Z2", "Z1", "Z5"}},
                          {3, 0, "z/1", {"Z3", "Z2", "Z1", "Z5"}},
                          {0, 0, "Z/1", {"Z2", "Z1"}},
                          {3, 0, "Z/10", {"Z2", "Z5"}},
                          {3, 0, "2026", {}},
                          {3, 0, "Q", {}},
                          {3, 3, "kowal", {"Z2"}},
                          {3, 3, "ANNY", {"Z3"}},
                          {3, 3, "Jan", {"Z3"}},
                          {3, 3, "Łódź", {"Z2"}},
                          {3, 3, "żółw", {"Z1"}},
                          {3, 3, "Żółw", {"Z1"}},
                          {3, 3, "Ż", {"Z1", "Z5"}},
                          {3, 3, "xyz", {}},
                          {3, 3, "lodz", {}},
                          {3, 3, "Ko", {"Z2", "Z5"}},
                          {3, 2, "pralka", {"Z1", "Z5"}},
                          {3, 2, "AMICA", {"Z1"}},
                          {3, 2, "bosch", {}},
                          {3, 2, "0%", {"Z2"}},
                          {3, 2, "a_", {"Z5"}},
                          {0, 2, "łódź", {}},
                          {3, 2, "ÓDŹ", {"Z3"}}};
    TFzlec l;
    l.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(S(QString("%1/%2 %3").arg(c.page).arg(c.tab).arg(c.typed)));
        l.PageO->setCurrentIndex(c.page);
        l.PageSz->setCurrentIndex(c.tab);
        l.Esz->setText(c.typed);
        l.ApplySearch();
        QStringList listed;
        for (int row = 0; row < l.Model->rowCount(); ++row) listed << l.Model->Id(row);
        TServiceListFilter f;
        f.page = c.page;
        f.tab = c.tab;
        f.search = c.typed;
        // For the number search this statement itself is the reference. For the device and the
        // client it is replaced below by one that uses no search index.
        TServiceListQuery plain = ServiceListQuery(f);
        if (c.tab == 2 || c.tab == 3) {
            // the plain statement: the LIKE of every column searched
            const QStringList columns = c.tab == 2 ? QStringList{"Nazw2"} : QStringList{"Nazw", "Mias", "Ulic"};
            QStringList likes;
            plain.sql = "SELECT * FROM " + Tab("dok") + " WHERE Typ = 'ZLEC' AND Anul <> 'T'";
            plain.params.clear();
            // Page 0 means status 1, so the page number is raised by one. Page 3 adds no
            // condition.
            if (c.page >= 0 && c.page <= 2) {
                plain.sql += " AND status = ?";
                plain.params << QString::number(c.page + 1);
            }
            // One LIKE for each column searched, with its parameter added in the same step. The
            // placeholders are filled by position, so the status has to be pushed before these.
            for (const QString& column : columns) {
                likes << LikeCI(column);
                plain.params << LikePattern(c.typed);
            }
            // The brackets hold the OR together. Without them AND would bind first, and a
            // cancelled order or a WZ could come in through the town or the street. The ID settles
            // the order of rows with equal text.
            plain.sql += " AND (" + likes.join(" OR ") + ") ORDER BY " + columns.first() + ", ID";
        }
        QStringList expected;
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, plain.sql, plain.params)) << S(LastExecError);
        for (; !ds.Eof(); ds.Next()) expected << ds.Str("ID");
        EXPECT_EQ(listed, expected);
        // The rows are compared with the list written by hand as well, so the two statements
        // cannot agree on a wrong result.
        EXPECT_EQ(listed, c.ids);
        // SQLite's list seeks the number's prefix (those rows are the ones compared here).
        if (GetParam() == test::Engine::SQLite && c.tab == 0)
            EXPECT_TRUE(l.Model->Sql().contains("INDEXED BY")) << S(l.Model->Sql());
    }
}

// The boxes below the list follow its current order as the cursor moves and as the list is read
// again in place: the subject, the client and the lines of that order, no row of another left.
TEST_P(ServiceScreens, TheBoxesBelowTheListFollowTheCurrentOrder) {
    // Z1 has the later date and so stands first in the list. It has three lines against the single
    // one of Z2, so moving down must also remove rows from the lines box.
    for (const auto& [id, dwy, subject, name] : {std::tuple{"Z1", "20260105", "Pralka", "Adam"},
                                                std::tuple{"Z2", "20260104", "Lodówka", "Beata"}})
        ASSERT_EQ(InsertRow("dok", {{"ID", QString(id)}, {"Typ", QString("ZLEC")}, {"NrR", QString(id)},
                                    {"Dwy", QString(dwy)}, {"status", QString("1")}, {"Nazw2", QString(subject)},
                                    {"Nazw", QString(name)}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    for (const auto& [id, order, name] : {std::tuple{"L1", "Z1", "Pompa"}, std::tuple{"L2", "Z1", "Pasek"},
                                          std::tuple{"L3", "Z1", "Robocizna"}, std::tuple{"L4", "Z2", "Uszczelka"}})
        ASSERT_EQ(InsertRow("spec", {{"ID", QString(id)}, {"IDpz", QString(order)}, {"TU", QString("U")},
                                     {"Nazw", QString(name)}, {"il", 1.0}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    TFzlec l;
    l.show();
    // Puts the subject, the client and the lines into one text, so a check covers the three boxes
    // at once. A "?" means that neither client's name is in the box.
    const auto shown = [&l] {
        QStringList lines;
        for (int row = 0; row < l.SGo->rowCount(); ++row) lines << l.SGo->Cell(row, 1);
        return l.Lprzed->text() + " | " + (l.HLB->text().contains("Adam") ? "Adam" : l.HLB->text().contains("Beata") ? "Beata" : "?") +
               " | " + lines.join(",");
    };
    ASSERT_EQ(l.Model->rowCount(), 2);
    // Nothing was selected by the test: showing the list already puts the cursor on the first
    // order and fills the boxes.
    EXPECT_EQ(S(shown()), "Pralka | Adam | Pompa,Pasek,Robocizna");
    // The cursor is moved through the grid itself, with no call of ShowCurrent, so the boxes must
    // react to the move alone.
    l.DBG->setCurrentIndex(l.Model->index(1, 3));
    EXPECT_EQ(S(shown()), "Lodówka | Beata | Uszczelka");
    // Reading the page again must keep the cursor on Z2 and not send it back to the first row.
    l.Refresh();
    EXPECT_EQ(S(shown()), "Lodówka | Beata | Uszczelka");
    l.ChangeStatus("2");  // the order leaves the page: the cursor stands on the one left
    ASSERT_EQ(l.Model->rowCount(), 1);
    EXPECT_EQ(S(shown()), "Pralka | Adam | Pompa,Pasek,Robocizna");
    // The last order leaves the page, so no current order remains and the subject, the client and
    // the lines must all be emptied.
    l.ChangeStatus("2");
    ASSERT_EQ(l.Model->rowCount(), 0);
    EXPECT_EQ(S(shown()), " | ? | ");
}

// The list reads of an order the fields its window shows: under every search form the cells of
// each column, the row's colour and the subject, client and details boxes of an order with every
// one of them filled are those of the order's whole row.
TEST_P(ServiceScreens, TheListShowsEveryFieldOfAnOrderAsItsWholeRowDoes) {
    // Every field that a column or a box shows is filled. One that the list's statement forgot to
    // read would come out empty and differ from the whole row.
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("Z1")}, {"Typ", QString("ZLEC")}, {"Rej", QString("Z")}, {"Nr", 7},
                                {"NrR", QString("Z/7/2026")}, {"Dwy", QString("20260105")}, {"Tpl", QString("20200101")},
                                {"Dpl", QString("20200102")}, {"status", QString("1")}, {"WSK", QString("P")},
                                {"Nazw", QString("Jan Kowalski")}, {"Mias", QString("Łódź")}, {"Ulic", QString("Polna 1")},
                                {"Nazw2", QString("Pralka Amica")}, {"AlOdb", QString("ZO/1")}, {"Gr", QString("Sprzedawca")},
                                {"Wart", 123.45}, {"OW", QString("Serwisant")}, {"NrK", QString("FV/1/2026")},
                                {"DWyK", QString("20260110")}, {"Mail", QString("jan@x.pl")}, {"Reg", QString("1")},
                                {"kraj", QString("PL")}, {"Bank", QString("b")}, {"BankN", QString("bn")},
                                {"Inf", QString("<TYPN>Gwarancyjna</TYPN><MIEN>U klienta</MIEN><NAZW>Amica</NAZW>"
                                                "<NR>N1</NR><SN>S1</SN><FN>F1</FN><GW>G1</GW><DZ>D1</DZ>")},
                                {"Notk", QString("<NO>stały klient</NO><OP>Wymiana</OP><UW>Pilne</UW>")},
                                {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    // The reference row, read with SELECT * and thus holding every column of the order.
    TSqlRowModel whole;
    whole.SetQuery("SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {QString("Z1")});
    ASSERT_EQ(whole.rowCount(), 1);
    const TSqlRow full = whole.Row(0);
    TFzlec l;
    l.show();
    // Goes through the search forms, since each may read the order by a statement of its own: the
    // number without and with a text, then "ZO" for ZO/1, the device and the client.
    for (const auto& [tab, typed] : {std::pair{0, ""}, std::pair{0, "Z/7"}, std::pair{1, "ZO"}, std::pair{2, "amica"},
                                     std::pair{3, "kowal"}}) {
        SCOPED_TRACE(std::to_string(tab) + " " + typed);
        l.PageSz->setCurrentIndex(tab);
        l.Esz->setText(typed);
        l.ApplySearch();
        ASSERT_EQ(l.Model->rowCount(), 1);
        l.SelectRow(0);
        const TSqlRow shown = l.Model->Row(0);
        for (int c = 0; c < l.Model->columnCount(); ++c) {
            // Both rows are turned to text by the list's own model. The whole row must give a text
            // in every column, as two empty cells would otherwise count as equal.
            EXPECT_FALSE(l.Model->Text(full, c).isEmpty()) << c;
            EXPECT_EQ(S(l.Model->Text(shown, c)), S(l.Model->Text(full, c))) << c;
        }
        // The colour is worked out from the row as the list read it, so the statement must also
        // bring the fields the colour depends on.
        EXPECT_EQ(l.Model->RowBackground(shown), QColor("#FFAAAA"));
        EXPECT_EQ(S(l.Lprzed->text()), "Pralka Amica");
        // The expected HTML is built by the window's own functions from the whole row. The list of
        // texts below is needed besides, because a field left out by such a function would be
        // missing on both sides.
        EXPECT_EQ(S(l.HLB->text()), S(TFzlec::ClientBoxHtml(full)));
        EXPECT_EQ(S(l.HLU->text()), S(TFzlec::DetailsHtml(full)));
        for (const char* text : {"jan@x.pl", "PL", "[osoba]", "stały klient"})
            EXPECT_TRUE(l.HLB->text().contains(QString::fromUtf8(text))) << text;
        for (const char* text : {"Amica", "S1", "D1", "Wymiana", "Pilne", "2020"})
            EXPECT_TRUE(l.HLU->text().contains(QString::fromUtf8(text))) << text;
    }
}

// What the list shows after each click (a search typed key by key in the number and the client
// forms, a page, the cursor moved, the page read again) is, pixel for pixel, what a window made
// afresh at the same page, search and order shows at its first paint and again: the rows with
// their marks and colours (an active order due, one due later, one done), the subject, client,
// details and lines boxes of orders whose texts are of other widths and heights.
TEST_P(ServiceScreens, TheListShowsWhatAFreshWindowShowsAfterEachClick) {
    struct Order {
        const char *id, *nrR, *dwy, *tpl, *status, *wsk, *nazw, *mias, *ulic, *device, *inf, *notk, *alOdb;
        int nr;
    };
    // The dates of 2020 and 2099 keep one order overdue and one not yet due, and Z3 has status 2.
    // Short and very long names, towns and devices follow one another, so a box must shrink as
    // well as grow.
    const Order orders[] = {
        {"Z1", "Z/1/2026", "20260105", "20200101", "1", "P", "Ala", "Łódź", "Polna 1", "Pralka",
         "<TYPN>Gwarancyjna</TYPN><MIEN>U klienta</MIEN>", "<NO>stały klient</NO>", "ZO/1", 1},
        {"Z2", "Z/10/2026", "20260107", "20991231", "1", "", "Przedsiębiorstwo Handlowo-Usługowe Kowalski",
         "Zielona Góra", "ul. Bardzo Długa Nazwa Ulicy 123", "Lodówka dwudrzwiowa z zamrażarką",
         "<TYPN>Pogwarancyjna</TYPN><MIEN>Serwis</MIEN><SN>SN-1234567890</SN><GW>2027-01-01</GW>",
         "<OP>Wymiana sprężarki</OP><UW>Pilne</UW>", "", 10},
        {"Z3", "Z/11/2026", "20260108", "", "2", "", "Jan Kowalski", "Kraków", "Rynek 2", "Ekspres",
         "<TYPN>Pogwarancyjna</TYPN><MIEN>Serwis</MIEN>", "", "ZO/3", 11},
        {"Z4", "Z/2/2026", "20260110", "20260110", "1", "", "Beata Kowalska-Nowak", "Gdańsk", "Długa 5",
         "Pralka Bosch", "<TYPN>Gwarancyjna</TYPN><MIEN>Serwis</MIEN><NR>WX/1</NR>", "", "", 2}};
    for (const Order& o : orders)
        ASSERT_EQ(InsertRow("dok", {{"ID", QString(o.id)}, {"Typ", QString("ZLEC")}, {"Rej", QString("Z")},
                                    {"Nr", o.nr}, {"NrR", QString(o.nrR)}, {"Dwy", QString(o.dwy)},
                                    {"Tpl", QString(o.tpl)}, {"status", QString(o.status)}, {"WSK", QString(o.wsk)},
                                    {"Nazw", QString(o.nazw)}, {"Mias", QString(o.mias)}, {"Ulic", QString(o.ulic)},
                                    {"Nazw2", QString(o.device)}, {"Inf", QString(o.inf)}, {"Notk", QString(o.notk)},
                                    {"AlOdb", QString(o.alOdb)}, {"Gr", QString("Sprzedawca")}, {"Wart", 123.45},
                                    {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << o.id;
    // Z2 gets two lines, Z4 one, and Z1 and Z3 none, so the lines box changes its number of rows
    // and also becomes empty.
    for (const auto& [id, order, tu, name] :
         {std::tuple{"L1", "Z2", "T", "Sprężarka"}, std::tuple{"L2", "Z2", "U", "Robocizna serwisanta"},
          std::tuple{"L3", "Z4", "U", "Dojazd"}})
        ASSERT_EQ(InsertRow("spec", {{"ID", QString(id)}, {"IDpz", QString(order)}, {"TU", QString(tu)},
                                     {"Nazw", QString(name)}, {"Kod", QString(id)}, {"il", 1.0}, {"CN", 100.0},
                                     {"CB", 123.0}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    // The search box's clear button fades in and out by the clock: the windows compared show none.
    const auto shown = [](TFzlec& w) {
        // Handling one event may post others, such as a layout followed by a paint, so a few
        // rounds are run before the picture is taken.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        // Takes the picture from the screen. Grabbing the widget would paint it anew and hide
        // pixels left over from before, which are what this test looks for. One common format is
        // needed because images of different formats do not compare as equal.
        return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    TFzlec l;
    l.Esz->setClearButtonEnabled(false);
    l.show();
    l.activateWindow();
    // Makes the step and does not run it: the tab and the text are captured by value for later,
    // while the window, which outlives the steps, is captured by reference.
    const auto typed = [&l](int tab, const char* text) {
        return [&l, tab, text] {
            if (l.PageSz->currentIndex() != tab) l.PageSz->setCurrentIndex(tab);
            l.Esz->setText(text);
            l.ApplySearch();
        };
    };
    // The steps build on one another in the one window, so their order matters. On the first page
    // "Z/1" leaves Z1 and Z2, "Z/10" only Z2, "Z/2" only Z4 and "Q" none. "Kow" finds Z2 and Z4,
    // "Kowalski" Z2 alone. The list thus shrinks, grows and empties in turn.
    const QList<std::pair<const char*, std::function<void()>>> clicks{
        {"opened", [] {}},
        {"number Z", typed(0, "Z")},
        {"number Z/1", typed(0, "Z/1")},
        {"number Z/10", typed(0, "Z/10")},
        {"number Z/1 again", typed(0, "Z/1")},
        {"number Z/2", typed(0, "Z/2")},
        {"number none", typed(0, "Q")},
        {"client Kow", typed(3, "Kow")},
        {"client Kowalski", typed(3, "Kowalski")},
        {"client Ala", typed(3, "Ala")},
        {"client cleared", typed(3, "")},
        {"every order", [&l] { l.PageO->setCurrentIndex(3); }},
        {"cursor down", [&l] { l.SelectRow(1); }},
        {"cursor down again", [&l] { l.SelectRow(2); }},
        {"the page again", [&l] { l.Refresh(); }},
        {"active orders", [&l] { l.PageO->setCurrentIndex(0); }}};
    for (const auto& [what, click] : clicks) {
        SCOPED_TRACE(what);
        click();
        // Taken before the second window opens, since that one may cover the list or take the
        // focus from it.
        const QImage kept = shown(l);
        // Two null images would compare as equal and let every later check pass without showing
        // anything.
        ASSERT_FALSE(kept.isNull());
        // Made at the page and tab, its search typed once it is shown, before its first paint.
        TFzlec fresh;
        fresh.Esz->setClearButtonEnabled(false);
        // The page and tab are set before show and the text after it, so the window arrives at the
        // same state without passing through the earlier steps.
        fresh.PageO->setCurrentIndex(l.PageO->currentIndex());
        fresh.PageSz->setCurrentIndex(l.PageSz->currentIndex());
        fresh.show();
        // An active and an inactive window may draw their selection in different colours, so the
        // window is made active before its picture is taken, as the list was.
        fresh.activateWindow();
        fresh.Esz->setText(l.Esz->text());
        fresh.ApplySearch();
        // Done after the search, which fills the rows anew. With no rows the list has no current
        // order, and there is nothing to select.
        if (!l.CurrentId().isEmpty()) fresh.SelectId(l.CurrentId());
        // Fatal, because pictures of windows standing on different orders would differ anyway and
        // say nothing about the painting.
        ASSERT_EQ(fresh.CurrentId(), l.CurrentId());
        EXPECT_TRUE(shown(fresh) == kept) << "first paint";
        // A full repaint must change nothing; a difference here would mean that the first paint
        // was incomplete.
        fresh.repaint();
        EXPECT_TRUE(shown(fresh) == kept) << "painted again";
        fresh.close();
        // The list gets the focus back from the closed window and is then painted in full. If the
        // picture now differs from the one taken after the click, that click had left part of the
        // window out of date.
        l.activateWindow();
        l.repaint();
        EXPECT_TRUE(shown(l) == kept) << "the list painted again";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ServiceScreens, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
