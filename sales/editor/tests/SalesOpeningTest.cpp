// Opening the sales editor: every kind in every mode prepared as its rules say (register, number,
// dates, terms, currency, price basis, captions, stock of copied lines), and the window itself
// offscreen: the calling fields, the header fields, the buttons of later work and the closing
// question.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QImage>
#include <QInputMethodEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>

#include <utility>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/tests/GridPainting.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"
#include "sales/editor/PromptedField.h"
#include "sales/editor/SalesTotals.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "core/forms/LinkTable.h"
#include "dictionaries/TFwal.h"
#include "dictionaries/Register.h"
#include "dictionaries/ExchangeRates.h"
#include "sales/editor/QuickEntry.h"
#include "sales/editor/Register.h"
#include "sales/editor/SalesLineModel.h"
#include "sales/editor/SalesOpening.h"
#include "payments/Register.h"
#include "printing/preview/DocumentPrints.h"
#include "sales/editor/SalesSave.h"
#include "sales/editor/TFfaktAddL.h"
#include "sales/editor/TFWFa.h"
#include "sales/editor/TFWFakt.h"
#include "sales/editor/TFpozAdd.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Enter pressed in a field, as the user presses it.
void PressEnter(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(w, &press);
}

// The editor closed with its closing question answered yes, as its window's result.
int CloseAnsweringYes(TFfaktAddL* ed) {
    TestUi().Answer({mrYes});
    ed->Bkon->click();
    return ed->result();
}

// A new VAT invoice opened in the editor, the body run on its lines page with the price and
// stock stops off; the body's answer closes the editor.
void OnNewInvoiceLines(TFfaktAddL* ed, const std::function<int()>& body) {
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "VAT");
    TestUi().modalHandlers["TFfaktAddL"] = [ed, body](QDialog*) {
        ed->PageC->setCurrentWidget(ed->TabPoz);
        ed->CBstopC->setChecked(false);
        ed->CBstopI->setChecked(false);
        return body();
    };
    ShowModal(ed);
}

class SalesOpeningTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "faktury", "dok", "uzytak", "klienci",
                                    "uzyt", "opc", "firmy", "ewid", "dokedyc", "zams", "zamsy",
                                    "platn", "platny", "rapkb", "zrob", "cenniki"});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        dane = &session_;
        ASSERT_TRUE(session_.LoadSettings());
        // A firm setting as stored, so that reloading the settings keeps it.
        ASSERT_TRUE(session_.SaveSetting("DEFFP", "Przelew", "14"));
        ASSERT_TRUE(session_.LoadSettings());
        TestUi().Reset();
    }
    void TearDown() override {
        DestroyForms();
        dane = nullptr;
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    double Stan(const QString& kod) {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = ?", {kod}).toDouble();
    }
    qint64 Count(const QString& table, const QString& where, const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    // The sales editor, its screens registered.
    TFfaktAddL* Editor() {
        RegisterSalesEditorScreens();
        return qobject_cast<TFfaktAddL*>(EnsureForm("TFfaktAddL"));
    }
    // The columns of a card sold by the piece at 100 net, 123 gross (23 %).
    static Row SoldAt100(const QString& name, const QString& tu) {
        return {{"Nazw", name}, {"TU", tu},     {"JM", QString("szt")}, {"NVat", QString("23%")},
                {"Vat", 23.0},  {"CN1", 100.0}, {"CB1", 123.0}};
    }
    // The buyer's price-list row for the goods A, its first price of the basis given.
    static int AddPriceRow(const QString& id, const QString& alias, const QString& basis, double c1) {
        return InsertRow("cenniki", {{"ID", id},
                                     {"Alias", alias},
                                     {"Kod", QString("A")},
                                     {"NB", basis},
                                     {"c1", c1},
                                     {"DoID", QString("1")},
                                     {"Anul", QString("N")}});
    }
    // A book sold at 40 net, 5 %.
    static Row BookAt40() {
        return {{"Nazw", QString("Książka")}, {"TU", QString("T")}, {"JM", QString("szt")},
                {"NVat", QString("5%")},      {"Vat", 5.0},         {"CN1", 40.0},
                {"CB1", 42.0}};
    }
    // A goods card of warehouse 1, not yet replicated, with the case's own columns.
    int AddCard(const QString& id, const QString& kod, const Row& values) {
        Row row{{"ID", id}, {"Kod", kod}, {"Mag", QString("1")}};
        row << values << Row{{"Akt", QString("N")}, {"Anul", QString("N")}, {"Wers", 0}};
        return InsertRow("towary", row);
    }
    // A saved document of the kind with one line of 2 × A at 100 net, 23 %.
    void AddSaved(const QString& id, const QString& kind, const QString& rej, int nr) {
        const QDate d = QDate::currentDate();
        TSalesHeader h;
        h.ID = id;
        h.Typ = kind;
        h.Rej = rej;
        h.Nr = nr;
        h.Rok = d.toString("yyyy");
        h.Mc = d.toString("MM");
        h.NrR = rej + "/" + QString::number(nr);
        h.Alias = "KLIENT";
        h.Nazw = "Klient O'Neil \"Alfa\" sp. z o.o.";
        h.Dwy = h.Dsp = DateToStoredText(d.addDays(-10));
        h.Dni = 7;
        h.Fp = "Przelew";
        h.Wal = "EUR";
        h.Kurs = 4.25;
        h.NB = "N";
        h.N2 = 200;
        h.V2 = 46;
        h.Wart = 246;
        h.RejZS = "ZAM/1";
        h.WSK = "NNNNTNNTNNNNNNN";  // no discount printed, WDT
        ASSERT_TRUE(WriteDraftHeader(SalesHeaderTable(kind), h, true, true)) << S(LastExecError);
        EXPECT_EQ(QueryValue("SELECT Nazw FROM " + Tab(SalesHeaderTable(kind)) + " WHERE ID = ?",
                             {id}).toString(), h.Nazw);  // stored as typed
        ASSERT_EQ(UpdateRowById(SalesHeaderTable(kind),
                                {{"Akt", QString("T")}, {"Anul", QString("N")}}, id),
                  1);
        TSalesLine l;
        l.ID = "L." + id;
        l.IDf = id;
        l.IDpar = kind == "PAR" ? id : QString();
        l.IDwz = kind == "WZ" ? id : QString();
        l.Typ = kind;
        l.Kod = "A";
        l.il = 2;
        l.CN = 100;
        l.CB = 123;
        l.Vat = 23;
        l.NVat = "23%";
        l.stVAT = 2;
        l.Poz = 1;
        l.Akt = "T";
        ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1) << S(LastExecError);
    }
    std::unique_ptr<TFkontrol> kontrol_;
    Tdane session_;
};

TEST_P(SalesOpeningTest, EveryKindInEveryMode) {
    ASSERT_EQ(
        AddCard("T.A", "A",
                {{"TU", QString("T")}, {"STAN", 100.0}, {"BO", 100.0}, {"PZ", 0.0}, {"RO", 0.0}}),
        1);
    const QDate today = QDate::currentDate();
    struct Kind {
        const char* kind;
        const char* title;
        const char* headerCaption;
        const char* linesCaption;
        const char* table;
        const char* rej;  // seeded, or made for the kind
        bool gross;       // basis forced to gross
    } kinds[] = {
        {"VAT", "Faktura VAT", " 1. Nagłówek faktury ", " 2. Pozycje faktury ", "faktury", "FV",
         false},
        {"PRO", "Faktura Pro-Forma", " 1. Nagłówek faktury ", " 2. Pozycje faktury ", "faktury",
         "PRO", false},
        {"RAC", "Rachunek", " 1. Nagłówek rachunku ", " 2. Pozycje rachunku ", "faktury", "RA",
         true},
        {"PAR", "Paragon", " 1. Nagłówek faktury ", " 1. Pozycje paragonu ", "faktury", "PAR",
         true},
        {"BUF", "Rezerwacja", " 1. Nagłówek ", " 2. Pozycje ", "dok", "BUF", false},
        {"VMP", "Faktura VAT MP", " 1. Nagłówek faktury ", " 2. Pozycje faktury ", "faktury", "FV",
         false},
        {"VWE", "Faktura VAT Wewnętrzna", " 1. Nagłówek faktury ", " 2. Pozycje faktury ",
         "faktury", "FV", false},
        {"RMA", "Faktura VAT Marża", " 1. Nagłówek faktury ", " 2. Pozycje faktury ", "faktury",
         "FM", false},
        {"VRR", "Faktura VAT RR", " 1. Nagłówek faktury ", " 2. Pozycje faktury ", "dok", "FV",
         false},
        {"VZA", "Faktura VAT Zaliczkowa", " 1. Nagłówek faktury ", " 2. Pozycje faktury ",
         "faktury", "FZA", false},
        {"RZA", "Faktura VAT Marża Zaliczkowa", " 1. Nagłówek faktury ", " 2. Pozycje faktury ",
         "faktury", "FZA", false},
        {"VKO", "Faktura VAT Końcowa", " 1. Nagłówek faktury ", " 2. Pozycje faktury ", "faktury",
         "FKO", false},
        {"RKO", "Faktura VAT Marża Końcowa", " 1. Nagłówek faktury ", " 2. Pozycje faktury ",
         "faktury", "FKO", false},
        {"EXP", "Faktura Eksportowa", " 1. Nagłówek faktury ", " 2. Pozycje faktury ", "faktury",
         "FE", false},
        {"EXU", "Faktura Eksportowa", " 1. Nagłówek faktury ", " 2. Pozycje faktury ", "faktury",
         "EX", false},
        {"WZ", "", " 1. Nagłówek faktury ", " 2. Pozycje faktury ", "faktury", "WZ", false},
    };
    int serial = 0;
    for (const Kind& k : kinds) {
        for (const QString& mode : SalesOpenModes()) {
            const std::string at = std::string(k.kind) + " " + S(mode);
            const QString table = k.table;
            // The documents of the modes: the one to change, the source of a conversion (a
            // pro-forma, or a reservation kept in `dok`), a reservation.
            const QString id = "SRC" + QString::number(++serial);
            const QString sourceKind = mode == "BUF"    ? "BUF"
                                       : mode == "E"    ? k.kind
                                       : table == "dok" ? "VRR"
                                                        : "PRO";
            if (mode == "E" || mode == "K" || mode == "KP" || mode == "P" || mode == "BUF")
                AddSaved(id, sourceKind, "SRC", 50);
            const double stanBefore = Stan("A");
            TOpenRequest rq;
            rq.OpenMode = mode;
            rq.DocKind = k.kind;
            rq.DocID = mode == "E" ? id : QString();
            rq.SourceID = id;
            rq.CloneNrR = "SRC/50";
            rq.CloneKind = sourceKind;
            rq.today = today;
            rq.shownIssueDate = today.addDays(-3);
            TSalesDraft draft;
            const TOpenedDocument o = OpenSalesDocument(rq, draft);
            ASSERT_TRUE(o.ok) << at << ": " << S(LastExecError);
            const TSalesHeader& h = o.doc.header;
            const bool cloned = mode == "K";
            const QString kind = cloned ? sourceKind : QString(k.kind);
            EXPECT_EQ(S(o.kind), S(kind)) << at;
            EXPECT_EQ(S(o.shownMode), S(mode)) << at;
            if (!cloned) {
                EXPECT_EQ(S(o.rules.title), k.title) << at;
                EXPECT_EQ(S(o.rules.headerCaption), k.headerCaption) << at;
                EXPECT_EQ(S(o.rules.linesCaption), k.linesCaption) << at;
                EXPECT_EQ(S(o.rules.table), k.table) << at;
            }
            if (mode == "E") {
                EXPECT_EQ(S(o.openMode), "E") << at;
                EXPECT_FALSE(o.numberEditable) << at;
                EXPECT_EQ(S(h.ID), S(id)) << at;
                EXPECT_EQ(h.Nr, 50) << at;
                EXPECT_EQ(S(h.Wal), "EUR") << at;
                EXPECT_EQ(o.doc.lines.size(), 1) << at;  // by IDf, IDpar for "PAR", IDwz for "WZ"
                EXPECT_FALSE(o.flags.printDiscount) << at;
                EXPECT_EQ(Count(table, "Akt = ?", {"$"}), 0) << at << ": mode E writes nothing";
                EXPECT_EQ(Stan("A"), stanBefore) << at;
                continue;
            }
            EXPECT_EQ(S(o.openMode), "N") << at;
            EXPECT_TRUE(o.numberEditable) << at;
            EXPECT_TRUE(o.draftWritten) << at;
            // register and number
            const QString rej = cloned ? QString("SRC") : QString(k.rej);
            EXPECT_EQ(S(h.Rej), S(rej)) << at;
            const QDate issue = mode == "BUF" ? today.addDays(-3) : today;
            const DocumentNumber next = ProposeSalesNumber(kind, rej, issue);
            EXPECT_EQ(h.Nr, next.Nr) << at << ": drafts take no number";
            EXPECT_EQ(S(h.NrR), S(next.NrR)) << at;
            EXPECT_EQ(S(h.Rok), S(issue.toString("yyyy"))) << at;
            // dates and terms
            EXPECT_EQ(S(h.Dwy), S(DateToStoredText(issue))) << at;
            EXPECT_EQ(S(h.Dsp), S(h.Dwy)) << at;
            const int days = kind == "PAR" || mode == "REFA" ? 0
                             : mode == "KP" || mode == "P"  ? 0
                             : mode == "K" || mode == "BUF" ? 7
                                                            : 14;
            EXPECT_EQ(h.Dni, days) << at;
            EXPECT_EQ(S(h.Tpl), S(DateToStoredText(issue.addDays(days)))) << at;
            // currency and price basis
            const bool converted = mode == "K" || mode == "KP" || mode == "P" || mode == "BUF";
            EXPECT_EQ(S(h.Wal), converted ? "EUR" : "PLN") << at;
            EXPECT_DOUBLE_EQ(h.Kurs, converted ? 4.25 : 1) << at;
            EXPECT_EQ(S(h.NB), k.gross && !cloned ? "B" : "N") << at;
            // the stored draft
            TSalesHeader stored;
            ASSERT_TRUE(LoadSalesHeader(SalesHeaderTable(kind), h.ID, stored)) << at;
            EXPECT_EQ(S(stored.Akt), "$") << at;
            EXPECT_EQ(S(stored.Anul), "T") << at;
            EXPECT_EQ(S(stored.UZ), "jan") << at;
            EXPECT_EQ(stored.WSK.size(), 15) << at;
            if (converted) {
                EXPECT_EQ(o.doc.lines.size(), 1) << at;
                EXPECT_EQ(S(ConvertedSourceID), S(id)) << at;
                EXPECT_NE(S(o.doc.lines.value(0).ID), S("L." + id)) << at << ": a copy";
                EXPECT_FALSE(o.flags.printDiscount) << at;
                EXPECT_TRUE(o.flags.wdt) << at;
                // The clone and the invoice from a pro-forma take their own stock; a
                // reservation's lines already did. The pro-forma standing for a receipt here took
                // none: an issue made from it takes its own.
                const int dir = DocKindDirection(kind);
                const double moved = (mode == "K" || mode == "KP") && dir >= 0 ? 2
                                     : mode == "P" && dir == 1                 ? 2
                                                                               : 0;
                EXPECT_DOUBLE_EQ(Stan("A"), stanBefore + (dir == 0 ? moved : -moved)) << at;
                EXPECT_EQ(Count("spec", "ID = ? AND Akt = ?", {"L." + id, "T"}), 1)
                    << at << ": the source's own line is untouched";
                if (mode == "KP" || mode == "P") {
                    EXPECT_DOUBLE_EQ(stored.Zap, kind == "PRO" || kind == "BUF" ? 0 : 246) << at;
                }
                if (mode == "BUF") {  // a reservation's marker, number and order
                    EXPECT_TRUE(h.ID.startsWith("BUF")) << at;
                    EXPECT_EQ(S(stored.WSK.mid(5, 1)), "B") << at;
                    EXPECT_EQ(S(stored.RejPRO), "SRC/50") << at;
                    EXPECT_EQ(S(stored.RejZS), "ZAM/1") << at;
                } else if (sourceKind == "PRO") {
                    EXPECT_EQ(S(stored.RejPRO), "SRC/50") << at;
                }
            } else {
                EXPECT_TRUE(o.doc.lines.isEmpty()) << at;
            }
            // Closing without a save leaves no draft and the stock as it was.
            ASSERT_TRUE(draft.Discard()) << at << ": " << S(LastExecError);
            EXPECT_EQ(Count(SalesHeaderTable(kind), "ID = ?", {h.ID}), 0) << at;
            EXPECT_EQ(Count("spec", "Akt = ?", {"$"}), 0) << at;
            EXPECT_DOUBLE_EQ(Stan("A"), stanBefore) << at;
        }
    }
    // The registers made for the kinds that had none (a kind with two rules gets both).
    EXPECT_EQ(Count("defs", "Pole = ? AND Nazw = ? AND Nazw2 = ?", {"RF", "PRO", "PRO"}), 1);
    EXPECT_EQ(Count("defs", "Pole = ? AND Nazw = ? AND Nazw2 = ?", {"RF", "BUF", "BUF"}), 1);
    EXPECT_EQ(Count("defs", "Pole = ? AND Nazw = ? AND Nazw2 = ?", {"RF", "FKO", "RKO"}), 1);
}

TEST_P(SalesOpeningTest, DraftsOfACrashedRunGoWithANotice) {
    TSalesHeader h;
    h.ID = "OLD";
    h.Typ = "VAT";
    h.NrR = "FV/9/2024/03";
    ASSERT_TRUE(WriteDraftHeader("faktury", h, true, true));
    TOpenRequest rq;
    rq.DocKind = "VAT";  // an empty mode is "N"
    TSalesDraft draft;
    const TOpenedDocument o = OpenSalesDocument(rq, draft);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.draftsDiscarded, 1);
    EXPECT_EQ(S(TestUi().LastNotice()),
              "Nie zapisano dokumentu FV/9/2024/03\n\n Dokument zostanie usunięty a stany w "
              "kartotece przywrócone");
    EXPECT_EQ(S(o.openMode), "N");
    EXPECT_EQ(Count("faktury", "ID = ?", {"OLD"}), 0);
    EXPECT_TRUE(draft.Discard());
}

// A new document is a draft from its opening to its discard: on SQLite every row it writes or
// removes waits in the log (the engine's NORMAL), as its lines do; so does the journal of a saved
// document opened for change, whose discard puts the saved rows back as a save writes them
// (FULL). Either discard leaves the rows and the stock as they were.
TEST_P(SalesOpeningTest, ANewDocumentsOpeningAndDiscardAreDraftCommits) {
    ASSERT_EQ(AddCard("T.A", "A", {{"TU", QString("T")}, {"STAN", 10.0}}), 1);
    const bool sqlite = DM1->Dialect() == SqlDialect::SQLite;
    // The engine's setting at each write of a step.
    const auto writes = test::CommitSyncsOfWrites;
    auto expectAll = [&](const QList<int>& got, int sync, const char* what) {
        EXPECT_FALSE(got.isEmpty()) << what;
        if (sqlite) {
            EXPECT_EQ(got, QList<int>(got.size(), sync)) << what;
        }
    };
    TOpenRequest rq;
    rq.OpenMode = "N";
    rq.DocKind = "VAT";
    TSalesDraft draft;
    TOpenedDocument o;
    expectAll(writes([&] { o = OpenSalesDocument(rq, draft); }), 1, "the opening");
    ASSERT_TRUE(o.ok) << S(LastExecError);
    TSalesLine l;
    l.Kod = "A";
    l.Nazw = "Towar A";
    l.il = 4;
    l.CN = 10;
    l.CB = 12.3;
    l.Vat = 23;
    l.NVat = "23%";
    l.TU = "T";
    ASSERT_TRUE(draft.AddLine(l)) << S(LastExecError);
    EXPECT_DOUBLE_EQ(Stan("A"), 6);
    expectAll(writes([&] { EXPECT_TRUE(draft.Discard()) << S(LastExecError); }), 1,
              "the discard of a new document");
    EXPECT_DOUBLE_EQ(Stan("A"), 10);
    EXPECT_EQ(Count("faktury", "ID = ?", {o.doc.header.ID}), 0);
    EXPECT_EQ(Count("spec", "IDf = ?", {o.doc.header.ID}), 0);

    // A saved document changed, then the change cancelled.
    ASSERT_EQ(InsertRow("faktury", {{"ID", QString("DOC")}, {"Typ", QString("VAT")},
                                    {"Rej", QString("FV")}, {"Nr", 1}, {"NrR", QString("FV/1")},
                                    {"NB", QString("N")}, {"UZ", CurrentUserAlias},
                                    {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1)
        << S(LastExecError);
    TOpenRequest edit;
    edit.OpenMode = "E";
    edit.DocKind = "VAT";
    edit.DocID = "DOC";
    TSalesDraft change;
    TOpenedDocument e;
    expectAll(writes([&] { e = OpenSalesDocument(edit, change); }), 1,
              "the opening of a saved document with its journal");
    ASSERT_TRUE(e.ok) << S(LastExecError);
    ASSERT_TRUE(change.AddLine(l)) << S(LastExecError);
    expectAll(writes([&] { EXPECT_TRUE(change.Discard()) << S(LastExecError); }), 2,
              "the discard of a saved document's change");
    SetStatementHook({});
    EXPECT_DOUBLE_EQ(Stan("A"), 10);
    EXPECT_EQ(Count("spec", "IDf = ?", {"DOC"}), 0);
    EXPECT_EQ(Count("faktury", "ID = ? AND Akt = ?", {"DOC", "T"}), 1);
}

TEST_P(SalesOpeningTest, TheWindowOpensItsHeaderAndAsksBeforeLosingLines) {
    RegisterSalesEditorScreens();
    QDialog* form = EnsureForm("TFfaktAddL");
    ASSERT_TRUE(form);
    auto* ed = qobject_cast<TFfaktAddL*>(form);
    ASSERT_TRUE(ed);
    // The fields the callers write.
    for (const char* f : {"OpenMode", "DocKind", "DocID", "ClientID", "SourceID", "SourceIDList",
                          "CloneNrR", "CloneKind", "SourceNrR", "PriceBasis", "ChosenPriceBasis",
                          "FinalInvoiceVariant", "FromServiceOrder", "ServiceOrderNoSpec",
                          "ServiceOrderText", "AdvancePercent", "AdvanceAmount", "MergeLines"})
        EXPECT_TRUE(HasField(form, f)) << f;
    EXPECT_TRUE(CheckCommandTable().filter("TFfaktAddL").isEmpty());

    SetField(form, "OpenMode", "N");
    SetField(form, "DocKind", "EXP");
    ClearField(form, "ClientID");
    QString draftId;
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        EXPECT_EQ(S(ed->L1->text()), "Faktura Eksportowa");
        EXPECT_EQ(S(ed->CBr->currentText()), "FE");
        EXPECT_EQ(ed->Enr->value(), 1);
        EXPECT_EQ(S(ed->STnrr->text()), S("FE/1/" + QDate::currentDate().toString("yyyy/MM")));
        EXPECT_TRUE(ed->CBwdtf->isChecked());
        EXPECT_TRUE(ed->CBwdt->isChecked());  // EXSV not set: VAT hidden
        EXPECT_EQ(ed->Edni->value(), 14);
        EXPECT_EQ(ed->DTpl->date(), QDate::currentDate().addDays(14));
        EXPECT_EQ(S(ed->CBwal->currentText()), "PLN");
        EXPECT_EQ(S(ed->STb->text()), S(FormatAmount(0)));
        draftId = ed->DocID;
        EXPECT_EQ(Count("faktury", "ID = ? AND Akt = ?", {draftId, "$"}), 1);
        // The due date follows the days; a due date before the issue date counts its days.
        ed->Edni->setValue(30);
        ed->UpdatePaymentDate();
        EXPECT_EQ(ed->DTpl->date(), QDate::currentDate().addDays(30));
        ed->DTpl->setDate(QDate::currentDate().addDays(-10));
        ed->DTplChange();
        EXPECT_EQ(ed->Edni->value(), 10);
        // WDT and outside the EU exclude each other.
        ed->CBexp->setChecked(true);
        ed->CBexpClick();
        EXPECT_FALSE(ed->CBwdtf->isChecked());
        EXPECT_TRUE(ed->CBvat0->isChecked());
        // 1/x twice gives the rate back within four places.
        ed->Ekur->setValue(4.3215);
        ed->B1xkursClick();
        ed->B1xkursClick();
        EXPECT_NEAR(ed->Ekur->value(), 4.3215, 0.0002);
        // The header gathered from the controls, written as the draft.
        ed->Erab->setValue(5);
        EXPECT_TRUE(ed->WriteDraftHeaderNow());
        TSalesHeader stored;
        EXPECT_TRUE(LoadSalesHeader("faktury", draftId, stored));
        EXPECT_DOUBLE_EQ(stored.PrRab, 5);
        EXPECT_EQ(stored.Dni, 10);
        EXPECT_EQ(S(stored.WSK.mid(12, 1)), "T");  // outside the EU
        EXPECT_EQ(S(stored.Drozl), S(DateToStoredText(ed->DTwyc->date())));
        // Saving a document without lines stops at once; the preview reaches the printouts;
        // the work of later screens says so.
        TestUi().notices.clear();
        for (QPushButton* b : {ed->Bzap, ed->BzapPl, ed->Bdru, ed->BPozK}) b->click();
        const QString noLines = "Nie wprowadzono jeszcze pozycji do dokumentu";
        EXPECT_EQ(TestUi().notices.size(), 4);
        EXPECT_EQ(TestUi().notices.mid(0, 2), (QStringList{noLines, noLines}));
        EXPECT_FALSE(TestUi().notices.value(2).isEmpty());
        EXPECT_NE(TestUi().notices.value(2), NotAvailableText("Podgląd dokumentu"));
        EXPECT_EQ(TestUi().notices.mid(3),
                  (QStringList{NotAvailableText("TFaktAddP")}));
        ed->Bkon->click();  // no lines: closes without a question
        return ed->result();
    };
    EXPECT_NE(ShowModal(form), QDialog::Accepted);
    EXPECT_TRUE(TestUi().questions.isEmpty());
    EXPECT_EQ(Count("faktury", "ID = ?", {draftId}), 0);
    EXPECT_TRUE(ed->ClientID.isEmpty());

    // A clone with a line: closing asks; No keeps the editor open, Yes discards.
    AddSaved("SRC", "VAT", "FV", 3);
    ASSERT_EQ(AddCard("T.A", "A", {{"TU", QString("T")}, {"STAN", 10.0}}), 1);
    SetField(form, "OpenMode", "K");
    SetField(form, "DocKind", "VAT");
    SetField(form, "SourceID", "SRC");
    SetField(form, "CloneNrR", "FV/3");
    SetField(form, "CloneKind", "VAT");
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        EXPECT_EQ(ed->Lines->rowCount(), 1);
        EXPECT_EQ(Stan("A"), 8);
        EXPECT_EQ(S(ed->STn->text()), S(FormatAmount(200)));
        EXPECT_EQ(S(ed->STb->text()), S(FormatAmount(246)));
        EXPECT_EQ(S(ed->OpenMode), "N");
        EXPECT_EQ(S(ed->ShownMode), "K");
        TestUi().Answer({mrNo});
        ed->Bkon->click();
        EXPECT_TRUE(ed->isVisible());
        return CloseAnsweringYes(ed);
    };
    EXPECT_NE(ShowModal(form), QDialog::Accepted);
    EXPECT_EQ(TestUi().questions.size(), 2);
    EXPECT_EQ(S(TestUi().questions.value(0)), "Czy wyjść bez zapisu ?");
    EXPECT_EQ(Stan("A"), 10);
    EXPECT_EQ(Count("spec", "Akt = ?", {"$"}), 0);

    // The dispatcher's code of a kind opens the editor for a new document of that kind.
    QString argument;
    MainWindowHooks hooks;
    CommandContext ctx{argument, hooks};
    TestUi().notices.clear();
    TestUi().modalsShown.clear();
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        EXPECT_EQ(S(ed->DocKind), "PRO");
        EXPECT_EQ(S(ed->ShownMode), "N");
        EXPECT_EQ(S(ed->L1->text()), "Faktura Pro-Forma");
        EXPECT_FALSE(ed->CBprotp->isHidden());
        ed->Bkon->click();
        return ed->result();
    };
    DispatchCommand(ctx, "PRO");
    EXPECT_EQ(TestUi().modalsShown, QStringList{"TFfaktAddL"});
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("; "));
}

// The name list of the quick entry shows the shared goods names sorted, at every opening; a name
// added to the shared list since the last opening is shown at the next.
TEST_P(SalesOpeningTest, TheNameListFollowsTheSharedGoodsNames) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    Fkontrol->SLnaz = QStringList{"gruszka", "Ananas", "banan"};
    const struct {
        QString added;
        QStringList shown;
    } cases[] = {
        {QString(), {"Ananas", "banan", "gruszka"}},
        {QString(), {"Ananas", "banan", "gruszka"}},  // opened again, nothing changed
        {"Cytryna", {"Ananas", "banan", "Cytryna", "gruszka"}},
        {QString(), {"Ananas", "banan", "Cytryna", "gruszka"}},
    };
    for (const auto& c : cases) {
        if (!c.added.isEmpty()) Fkontrol->AddGoodsToLists("K." + c.added, c.added, QString());
        SetField(ed, "OpenMode", "N");
        SetField(ed, "DocKind", "VAT");
        ClearField(ed, "ClientID");
        QStringList shown;
        int current = 0;
        TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
            for (int i = 0; i < ed->nCB->count(); ++i) shown << ed->nCB->itemText(i);
            current = ed->nCB->currentIndex();
            ed->Bkon->click();  // no lines: closes without a question
            return ed->result();
        };
        ShowModal(ed);
        EXPECT_EQ(shown, c.shown) << S(c.added);
        EXPECT_EQ(current, -1);
    }
}

TEST_P(SalesOpeningTest, TheRatePickedKeepsTheUnitsItIsQuotedFor) {
    // Forints and yens quoted for 100 and euros for 1 in the firm's currencies, each with a rate
    // of the day.
    test::CreateFirmTestTables({"kursy"});
    ASSERT_TRUE(SaveCurrency("HUF", "forint", 100, false)) << S(LastExecError);
    ASSERT_TRUE(SaveCurrency("JPY", "jen", 100, false)) << S(LastExecError);
    ASSERT_TRUE(SaveCurrency("EUR", "euro", 1, false)) << S(LastExecError);
    const QString day = DateToStoredText(QDate::currentDate());
    for (const auto& [code, rate] : {std::pair{"HUF", 1.0366}, {"JPY", 2.7123}, {"EUR", 4.321}})
        ASSERT_TRUE(StoreMidRate(code, rate, day, "001/A/NBP")) << S(LastExecError);
    ASSERT_TRUE(session_.LoadSettings());
    EXPECT_EQ(CurrencyUnits("HUF"), 100);
    EXPECT_EQ(CurrencyUnits("EUR"), 1);
    EXPECT_EQ(CurrencyUnits("PLN"), 1);
    EXPECT_EQ(CurrencyUnits("XXX"), 1);
    RegisterDictionaryScreens();
    RegisterSalesEditorScreens();
    QDialog* form = EnsureForm("TFfaktAddL");
    ASSERT_TRUE(form);
    auto* ed = qobject_cast<TFfaktAddL*>(form);
    ASSERT_TRUE(ed);
    TFwal* wal = EnsureFwal();
    ASSERT_TRUE(wal);
    TestUi().modalHandlers["TFwal"] = [&](QDialog*) {
        wal->LVk->Click("W", 0);  // the mid rate of the newest row
        return wal->result();
    };
    SetField(form, "OpenMode", "N");
    SetField(form, "DocKind", "VAT");
    ClearField(form, "ClientID");
    struct Case {
        const char* currency;
        bool picked;  // through the rate picker, else typed with the currency chosen by hand
        double rate;
        int units;
    };
    QString draftId;
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        draftId = ed->DocID;
        for (const Case& c : {Case{"HUF", true, 1.0366, 100}, Case{"EUR", true, 4.321, 1},
                              Case{"JPY", false, 2.7123, 100}, Case{"PLN", false, 1, 1}}) {
            ed->CBwal->setCurrentIndex(ed->CBwal->findText(c.currency));
            if (c.picked)
                ed->LslowAnchorClick("KU");
            else
                ed->Ekur->setValue(c.rate);
            EXPECT_NEAR(ed->Ekur->value(), c.rate, 1e-9) << c.currency;
            EXPECT_TRUE(ed->WriteDraftHeaderNow());
            TSalesHeader stored;
            EXPECT_TRUE(LoadSalesHeader("faktury", draftId, stored));
            EXPECT_EQ(S(stored.Wal), c.currency);
            EXPECT_EQ(stored.Przel, c.units) << c.currency;
        }
        // Back to forints at their rate: 10 000 HUF net is 103.66 PLN.
        ed->CBwal->setCurrentIndex(ed->CBwal->findText("HUF"));
        ed->LslowAnchorClick("KU");
        EXPECT_TRUE(ed->WriteDraftHeaderNow());
        TSalesHeader stored;
        EXPECT_TRUE(LoadSalesHeader("faktury", draftId, stored));
        EXPECT_DOUBLE_EQ(DocumentInPln(stored, 10000), 103.66);
        ed->Bkon->click();
        return ed->result();
    };
    EXPECT_NE(ShowModal(form), QDialog::Accepted);

    // A document written before the units were kept (Przel 0) opens as quoted for one unit and
    // keeps that while its currency stays.
    AddSaved("OLD", "VAT", "FV", 5);
    ASSERT_EQ(UpdateRowById("faktury", {{"Przel", 0.0}}, "OLD"), 1);
    TSalesHeader old;
    ASSERT_TRUE(LoadSalesHeader("faktury", "OLD", old));
    EXPECT_EQ(old.Przel, 1);
    EXPECT_DOUBLE_EQ(DocumentInPln(old, old.Wart), RoundTo(2, 246 * 4.25));
}

TEST_P(SalesOpeningTest, PanelsOfTheKindsAndTheDocumentDiscount) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    ASSERT_EQ(AddCard("T.A", "A", {{"TU", QString("T")}, {"STAN", 10.0}}), 1);
    struct Case {
        const char* kind;
        bool receipt, margin, farmer;
    } cases[] = {{"PAR", true, false, false},
                 {"RMA", false, true, false},
                 {"VRR", false, false, true},
                 {"VAT", false, false, false}};
    for (const Case& c : cases) {
        SetField(ed, "OpenMode", "N");
        SetField(ed, "DocKind", c.kind);
        TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
            EXPECT_EQ(!ed->PanPAR->isHidden(), c.receipt) << c.kind;
            EXPECT_EQ(ed->PageC->isTabVisible(ed->PageC->indexOf(ed->TabM)), c.margin) << c.kind;
            EXPECT_EQ(!ed->CBkoVM->isHidden(), c.margin) << c.kind;
            EXPECT_EQ(ed->PageCno->isTabVisible(ed->PageCno->indexOf(ed->TabRR)), c.farmer)
                << c.kind;
            EXPECT_EQ(!ed->Broln->isHidden(), c.farmer) << c.kind;
            EXPECT_TRUE(ed->PanWp->isHidden()) << c.kind << ": payments only of a saved one";
            if (c.receipt) {  // the receipt's issue date moves the header's and the sale date
                ed->DTwypa->setDate(QDate::currentDate().addDays(-2));
                ed->DTwypaChange();
                EXPECT_EQ(ed->DTwy->date(), QDate::currentDate().addDays(-2));
                EXPECT_EQ(ed->DTsppa->date(), QDate::currentDate().addDays(-2));
                ed->Mpaim->setPlainText("Jan Nowak");
                EXPECT_EQ(S(ed->GatherHeader().AdrDo), "Jan Nowak");
            }
            if (c.farmer) {  // the farmer's data go into the options and back
                ed->Erdow->setText("ABC123");
                ed->Ernr->setText("12 3456");
                ed->CBrr14->setChecked(true);
                const TDocOptions o = ReadInf(ed->GatherHeader().Inf);
                EXPECT_EQ(S(o.farmerIdCard), "ABC123");
                EXPECT_EQ(S(o.farmerAccount), "12 3456");
                EXPECT_TRUE(o.contractOver14);
            }
            if (std::string(c.kind) == "VAT") {
                // The header discount over every line: 10 % of a gross line priced 100,00.
                TSalesLine l;
                l.Kod = "A";
                l.il = 1;
                l.NB = "B";
                l.Cena = 100;
                l.CB = 100;
                l.CN = 81.30;
                l.Vat = 23;
                EXPECT_TRUE(ed->Draft.AddLine(l));
                ed->Lines->AppendLine(l);
                ed->Erab->setValue(10);
                EXPECT_DOUBLE_EQ(ed->Erabp->value(), 10);
                TestUi().Answer({mrNo});
                ed->LslowAnchorClick("LICZRAB");
                EXPECT_DOUBLE_EQ(ed->Lines->Lines()[0].CB, 100) << "No changes nothing";
                TestUi().Answer({mrYes});
                ed->LslowAnchorClick("LICZRAB");
                EXPECT_DOUBLE_EQ(ed->Lines->Lines()[0].CB, 90);
                EXPECT_DOUBLE_EQ(ed->Lines->Lines()[0].CN, 73.17);
                EXPECT_DOUBLE_EQ(
                    QueryValue("SELECT CB FROM " + Tab("spec") + " WHERE ID = ?", {l.ID}).toDouble(),
                    90);
                TestUi().Answer({mrYes});
            }
            ed->Bkon->click();
            return ed->result();
        };
        ShowModal(ed);
    }
    EXPECT_EQ(Count("spec", "Akt = ?", {"$"}), 0);
    EXPECT_EQ(Stan("A"), 10);
}

TEST_P(SalesOpeningTest, LinesThroughTheLineEditor) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    ASSERT_EQ(AddCard("T.A", "A", {{"TU", QString("T")}, {"STAN", 10.0}}), 1);
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "VAT");
    // The line editor as a caller of it fills it: code, name, quantity, price, VAT, unit.
    auto typeLine = [&](const QString& code, const QString& qty, const QString& price) {
        TestUi().modalHandlers["TFpozAdd"] = [=](QDialog* d) {
            auto* p = qobject_cast<TFpozAdd*>(d);
            EXPECT_EQ(S(p->OpenMode), p->PreviousQuantity == 0 ? "N" : "E");
            p->Ekod->setText(code);
            if (p->Mn->toPlainText().isEmpty()) p->Mn->setPlainText("Towar " + code);
            p->CBro->setCurrentIndex(0);  // goods
            p->Ei->setText(qty);
            p->Ec->setText(price);
            if (p->CBjm->findText("szt") < 0) p->CBjm->addItem("szt");
            p->CBjm->setCurrentIndex(p->CBjm->findText("szt"));
            p->CBsv->setCurrentIndex(p->CBsv->findText("23%"));
            p->BZapClick();
            return p->result();
        };
    };
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        ed->PageC->setCurrentWidget(ed->TabPoz);
        typeLine("A", "2", "100");
        ed->BpozR->click();
        EXPECT_EQ(ed->Lines->rowCount(), 1);
        EXPECT_EQ(Stan("A"), 8);
        EXPECT_EQ(S(ed->STb->text()), S(FormatAmount(246)));
        EXPECT_EQ(Count("spec", "IDf = ? AND Akt = ? AND Kod = ?", {ed->DocID, "$", "A"}), 1);
        // A change: the old quantity back, the new one taken.
        typeLine("A", "5", "100");
        ed->ChangeLine(0);
        EXPECT_EQ(Stan("A"), 5);
        EXPECT_DOUBLE_EQ(ed->Lines->Lines()[0].il, 5);
        // Goods without a card: the editor closes with 1, the document refuses the line.
        TestUi().notices.clear();
        typeLine("NIEMA", "1", "10");
        ed->BpozR->click();
        EXPECT_EQ(ed->Lines->rowCount(), 1);
        EXPECT_EQ(TestUi().notices.size(), 1);
        EXPECT_TRUE(TestUi().notices.value(0).startsWith("Nie znaleziono w Kartotece"));
        // A delete asks first; No keeps the line.
        TestUi().Answer({mrNo});
        ed->SGAnchorClick(0, "U");
        EXPECT_EQ(ed->Lines->rowCount(), 1);
        EXPECT_EQ(S(TestUi().questions.last()), "Czy usunąć pozycje ?\n\nA\nTowar A");
        TestUi().Answer({mrYes});
        ed->SGAnchorClick(0, "U");
        EXPECT_EQ(ed->Lines->rowCount(), 0);
        EXPECT_EQ(Stan("A"), 10);
        ed->Bkon->click();
        return ed->result();
    };
    ShowModal(ed);
    EXPECT_EQ(Count("spec", "Akt = ?", {"$"}), 0);

    // A saved document: its lines change only with the right to change documents.
    AddSaved("SAVED", "VAT", "FV", 4);
    RightS3 = "N";
    SetField(ed, "OpenMode", "E");
    SetField(ed, "DocID", "SAVED");
    TestUi().notices.clear();
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        ed->SGAnchorClick(0, "U");
        ed->ChangeLine(0);
        ed->BpozR->click();
        EXPECT_EQ(TestUi().notices.size(), 3);
        EXPECT_TRUE(TestUi().questions.size() == 2);  // nothing asked beyond the earlier two
        ed->Bkon->click();
        return ed->result();
    };
    ShowModal(ed);
    EXPECT_EQ(Count("spec", "IDf = ?", {"SAVED"}), 1);
    RightS3 = "T";
}

TEST_P(SalesOpeningTest, QuickEntryAddsALineAtOnce) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    ASSERT_EQ(AddCard("T.A", "A", SoldAt100("Towar A", "T") << Row{{"STAN", 3.0}}), 1);
    ASSERT_TRUE(session_.SaveSetting("UJ", "T"));
    ASSERT_TRUE(session_.LoadSettings());
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "VAT");
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        ed->PageC->setCurrentWidget(ed->TabPoz);
        ed->Erabp->setValue(10);
        ed->Ekod->setText("A");
        EXPECT_TRUE(ed->LookUpEntryGoods("k"));
        EXPECT_EQ(S(ed->Enazw->toPlainText()), "Towar A");
        EXPECT_EQ(S(ed->Ec->text()), S(FormatSalePrice(90)));  // the level price less 10 %
        EXPECT_EQ(S(ed->CBJM->currentText()), "szt");
        ed->Ei->setText("5");
        TestUi().notices.clear();
        ed->DDodsClick();  // 5 of the 3 in stock
        EXPECT_EQ(TestUi().notices.size(), 1);
        EXPECT_EQ(ed->Lines->rowCount(), 0);
        ed->Ei->setText("2");
        ed->DDodsClick();
        EXPECT_EQ(ed->Lines->rowCount(), 1);
        EXPECT_EQ(Stan("A"), 1);
        EXPECT_DOUBLE_EQ(ed->Lines->Lines().value(0).Cena, 100);
        EXPECT_DOUBLE_EQ(ed->Lines->Lines().value(0).PrRab, 10);
        EXPECT_TRUE(ed->Ekod->text().isEmpty());
        EXPECT_EQ(ed->EntryStock, -1);
        return CloseAnsweringYes(ed);
    };
    ShowModal(ed);
    EXPECT_EQ(Stan("A"), 3);
}

// The goods looked up by code show their unit and VAT rate: one of the lists' items is chosen, one
// not among them is added once and chosen, each time the goods are looked up again.
TEST_P(SalesOpeningTest, QuickEntryShowsTheGoodsUnitAndRateAddedOnce) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    ASSERT_EQ(AddCard("T.A", "A", SoldAt100("Towar A", "T")), 1);
    ASSERT_EQ(AddCard("T.P", "P",
                      {{"Nazw", QString("Paleta")}, {"TU", QString("T")}, {"JM", QString("paleta")},
                       {"NVat", QString("7,5%")}, {"Vat", 7.5}, {"CN1", 100.0}, {"CB1", 107.5}}),
              1);
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "VAT");
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        ed->PageC->setCurrentWidget(ed->TabPoz);
        const int units = ed->CBJM->count(), rates = ed->CBsv->count();
        EXPECT_LT(ed->CBJM->findText("paleta"), 0);
        EXPECT_LT(ed->CBsv->findText("7,5%"), 0);
        int added = 0;  // the unit and the rate of P, added at its first look-up
        for (const char* code : {"A", "P", "A", "P"}) {
            SCOPED_TRACE(code);
            ed->Ekod->setText(code);
            EXPECT_TRUE(ed->LookUpEntryGoods("k"));
            const bool a = QString(code) == "A";
            if (!a) added = 1;
            EXPECT_EQ(S(ed->CBJM->currentText()), a ? "szt" : "paleta");
            EXPECT_EQ(S(ed->CBsv->currentText()), a ? "23%" : "7,5%");
            EXPECT_EQ(ed->CBJM->count(), units + added);
            EXPECT_EQ(ed->CBsv->count(), rates + added);
        }
        return CloseAnsweringYes(ed);
    };
    ShowModal(ed);
}

// A goods name typed by its code takes the issue date's month and year where it holds their
// macros, and stays as it is where it holds none (a "$" that begins no macro too).
TEST_P(SalesOpeningTest, QuickEntryNameTakesTheDateMacros) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    const QDate issue = QDate::currentDate();
    struct Case {
        const char* code;
        QString name, shown;
    } cases[] = {
        {"M", "Abonament $MC$ $ROK$", "Abonament " + MonthName(issue.month()) + " " +
                                          QString::number(issue.year())},
        {"P", "Towar zwykły", "Towar zwykły"},
        {"D", "Kupon $5", "Kupon $5"},
    };
    for (const Case& c : cases)
        ASSERT_EQ(AddCard(QString("T.") + c.code, c.code, SoldAt100(c.name, "U")), 1);
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "VAT");
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        ed->PageC->setCurrentWidget(ed->TabPoz);
        ed->DTwy->setDate(issue);
        for (const Case& c : cases) {
            ed->Ekod->setText(c.code);
            EXPECT_TRUE(ed->LookUpEntryGoods("k")) << c.code;
            EXPECT_EQ(S(ed->Enazw->toPlainText()), S(c.shown)) << c.code;
        }
        return CloseAnsweringYes(ed);
    };
    ShowModal(ed);
}

// The footer's totals follow every line added and deleted, each amount shown whole: one of the
// same width as before, a wider one and a narrower one again, each label as wide as its amount.
TEST_P(SalesOpeningTest, TheFooterTotalsShowEveryAmountWhole) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    ASSERT_EQ(AddCard("T.U", "U", SoldAt100("Usługa", "U")), 1);
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "VAT");
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        ed->PageC->setCurrentWidget(ed->TabPoz);
        auto whole = [](QLabel* l) {
            QApplication::processEvents();  // the footer laid out
            return l->contentsRect().width() >= l->fontMetrics().horizontalAdvance(l->text()) &&
                   l->contentsRect().height() >= l->fontMetrics().height();
        };
        struct Step {
            double price;  // net, one unit; 0 deletes the last line
            double net, gross;
        };
        const Step steps[] = {{100, 100, 123},
                              {100, 200, 246},
                              {1234567.89, 1234767.89, 1518764.50},
                              {0.01, 1234767.90, 1518764.52},
                              {0, 1234767.89, 1518764.50},
                              {0, 200, 246}};
        for (const Step& st : steps) {
            SCOPED_TRACE(st.gross);
            if (st.price == 0) {
                TestUi().Answer({mrYes});
                ed->DeleteLine(ed->Lines->rowCount() - 1);
            } else {
                ed->Ekod->setText("U");
                EXPECT_TRUE(ed->LookUpEntryGoods("k"));
                ed->Ec->setText(FormatSalePrice(st.price));
                ed->Ei->setText("1");
                ed->DDodsClick();
            }
            EXPECT_EQ(S(ed->STn->text()), S(FormatAmount(st.net)));
            EXPECT_EQ(S(ed->STb->text()), S(FormatAmount(st.gross)));
            EXPECT_TRUE(whole(ed->STn)) << S(ed->STn->text());
            EXPECT_TRUE(whole(ed->STb)) << S(ed->STb->text());
            EXPECT_TRUE(whole(ed->STwab));
            // As wide as the amount: a narrow total after a wide one narrows its label again.
            for (QLabel* total : {ed->STn, ed->STb})
                EXPECT_EQ(total->width(), QLabel(total->text(), ed).sizeHint().width())
                    << S(total->text());
        }
        return CloseAnsweringYes(ed);
    };
    ShowModal(ed);
}

// The draft written at each line stores the header's dates as they stand then, and each line the
// issue date: the issue, sale and payment dates changed between lines (one set back to a date it
// had before, two made the same day) are the ones stored with the next line.
TEST_P(SalesOpeningTest, EachLineStoresTheDatesAsTheyStandThen) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    ASSERT_EQ(AddCard("T.U", "U", SoldAt100("Usługa", "U")), 1);
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "VAT");
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        ed->PageC->setCurrentWidget(ed->TabPoz);
        const QDate today = QDate::currentDate();
        struct Step {
            int issue, sale, payment;  // days from today
        };
        const Step steps[] = {{0, 0, 7}, {0, -1, 7}, {-2, -1, 5}, {0, 0, 7}, {-1, -1, -1}};
        int lines = 0;
        for (const Step& st : steps) {
            const QString at = QString("%1 %2 %3").arg(st.issue).arg(st.sale).arg(st.payment);
            SCOPED_TRACE(at.toStdString());
            {
                const QSignalBlocker a(ed->DTwy), b(ed->DTsp), c(ed->DTpl);
                ed->DTwy->setDate(today.addDays(st.issue));
                ed->DTsp->setDate(today.addDays(st.sale));
                ed->DTpl->setDate(today.addDays(st.payment));
            }
            ed->Ekod->setText("U");
            EXPECT_TRUE(ed->LookUpEntryGoods("k"));
            ed->Ec->setText(FormatSalePrice(100));
            ed->Ei->setText("1");
            ed->DDodsClick();
            EXPECT_EQ(ed->Lines->rowCount(), ++lines);
            TSalesHeader stored;
            EXPECT_TRUE(LoadSalesHeader("faktury", ed->DocID, stored));
            EXPECT_EQ(S(stored.Dwy), S(DateToStoredText(today.addDays(st.issue))));
            EXPECT_EQ(S(stored.Dsp), S(DateToStoredText(today.addDays(st.sale))));
            EXPECT_EQ(S(stored.Tpl), S(DateToStoredText(today.addDays(st.payment))));
            const QList<TSalesLine> shown = ed->Lines->Lines();
            if (shown.isEmpty()) break;
            EXPECT_EQ(S(shown.last().Data), S(DateToStoredText(today.addDays(st.issue))));
            EXPECT_EQ(Count("spec", "ID = ? AND Data = ?",
                            {shown.last().ID, DateToStoredText(today.addDays(st.issue))}),
                      1);
        }
        return CloseAnsweringYes(ed);
    };
    ShowModal(ed);
}

// A code typed in the quick field with Enter adds its line, also when the code list is open (its
// Enter reaches the field past the key filters), or says why nothing was added yet: where the
// entry stops (the price by default, the quantity when asked) it says so, and Enter there adds.
TEST_P(SalesOpeningTest, QuickCodeWithEnterAddsTheLineOrSaysWhy) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    ASSERT_EQ(AddCard("T.K", "KSIAZKA", BookAt40() << Row{{"STAN", 10.0}}), 1);
    ASSERT_EQ(AddCard("T.Z", "ZERO", SoldAt100("Zeszyt", "T") << Row{{"STAN", 0.0}}), 1);
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "VAT");
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        ed->PageC->setCurrentWidget(ed->TabPoz);
        // The switches as a new firm has them: the entry stops at the price.
        EXPECT_TRUE(ed->CBstopC->isChecked());
        EXPECT_FALSE(ed->CBstopI->isChecked());
        ed->Ekod->setText("NIEMA");
        PressEnter(ed->Ekod);
        EXPECT_EQ(ed->Lines->rowCount(), 0);
        EXPECT_EQ(S(TestUi().LastHint()), "Nie znaleziono towaru ani usługi o kodzie \"NIEMA\"");
        EXPECT_EQ(TestUi().lastHintWidget, ed->Ekod);
        struct Case {
            bool stopPrice, stopQuantity, viaSignal;
            QLineEdit* stopsAt;  // nullptr: added at once
            const char* hint;
        };
        const Case cases[] = {
            {true, false, false, ed->Ec, "Zmień cenę albo naciśnij Enter, aby dopisać pozycję"},
            // Through the field's own signal, as with the code list open.
            {true, false, true, ed->Ec, "Zmień cenę albo naciśnij Enter, aby dopisać pozycję"},
            {false, true, false, ed->Ei, "Zmień ilość albo naciśnij Enter, aby dopisać pozycję"},
            {false, false, false, nullptr, ""},
            {false, false, true, nullptr, ""},
        };
        int lines = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.stopPrice << c.stopQuantity << c.viaSignal);
            ed->CBstopC->setChecked(c.stopPrice);
            ed->CBstopI->setChecked(c.stopQuantity);
            TestUi().hints.clear();
            ed->Ekod->setText("KSIAZKA");
            if (c.viaSignal)
                emit ed->Ekod->returnPressed();
            else
                PressEnter(ed->Ekod);
            if (c.stopsAt) {
                EXPECT_EQ(ed->Lines->rowCount(), lines);
                EXPECT_EQ(S(ed->Enazw->toPlainText()), "Książka");  // the entry as looked up
                EXPECT_EQ(ed->focusWidget(), c.stopsAt);
                EXPECT_EQ(S(TestUi().LastHint()), c.hint);
                EXPECT_EQ(TestUi().lastHintWidget, c.stopsAt);
                PressEnter(c.stopsAt);
            }
            EXPECT_EQ(ed->Lines->rowCount(), ++lines) << S(TestUi().log.join(" | "));
            EXPECT_EQ(Stan("KSIAZKA"), 10 - lines);  // each line's unit taken from the card
            EXPECT_EQ(S(ed->Lines->Lines().value(lines - 1).NVat), "5%");
            EXPECT_DOUBLE_EQ(ed->Lines->Lines().value(lines - 1).CN, 40);
            EXPECT_EQ(S(ed->Lines->Lines().value(lines - 1).Nazw), "Książka");
            EXPECT_EQ(S(ed->Lines->CellText(lines - 1, TSalesLineModel::ColName)),
                      "KSIAZKA\nKsiążka");
            EXPECT_TRUE(ed->Ekod->text().isEmpty());
            EXPECT_TRUE(ed->Enazw->toPlainText().isEmpty());
        }
        // Refused where it would be added at once (none in stock, the stock kept to): the notice,
        // no line, and the entry as looked up, its name in the field.
        EXPECT_TRUE(session_.SaveSetting("UJ", "T"));
        EXPECT_TRUE(session_.LoadSettings());
        TestUi().notices.clear();
        ed->Ekod->setText("ZERO");
        PressEnter(ed->Ekod);
        EXPECT_EQ(TestUi().notices.size(), 1);
        EXPECT_EQ(ed->Lines->rowCount(), lines);
        EXPECT_EQ(S(ed->Enazw->toPlainText()), "Zeszyt");
        EXPECT_EQ(S(ed->Ekod->text()), "ZERO");
        EXPECT_EQ(S(ed->Ec->text()), S(FormatSalePrice(100)));
        return CloseAnsweringYes(ed);
    };
    ShowModal(ed);
}

// The quick entry prices a line from the buyer's price list: the buyer's own row (of the
// document's basis or converted from the other), another buyer's row never, the card's price
// where the buyer has none.
TEST_P(SalesOpeningTest, QuickEntryTakesTheBuyersPriceListPrice) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    ASSERT_EQ(AddCard("T.A", "A", SoldAt100("Towar A", "T") << Row{{"STAN", 10.0}}), 1);
    ASSERT_EQ(AddPriceRow("C1", "KLIENT", "N", 80), 1) << S(LastExecError);
    ASSERT_EQ(AddPriceRow("C2", "BRUTTO", "B", 98.40), 1) << S(LastExecError);
    ASSERT_EQ(AddPriceRow("C3", "INNY", "N", 70), 1) << S(LastExecError);
    OnNewInvoiceLines(ed, [&] {
        struct Case {
            const char* buyer;
            double net;
            const char* hint;  // the balloon at the price label, "" for none
        };
        const Case cases[] = {
            {"KLIENT", 80, "\nCennik indywidualny\n\ndla KLIENT\n"},
            {"BRUTTO", 80, "\nCennik indywidualny\n\ndla BRUTTO\n"},
            {"NOWY", 100, ""},
        };
        int lines = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.buyer);
            TestUi().hints.clear();
            ed->Ealias->setText(c.buyer);
            ed->Ekod->setText("A");
            PressEnter(ed->Ekod);
            EXPECT_EQ(ed->Lines->rowCount(), ++lines) << S(TestUi().notices.join("; "));
            EXPECT_DOUBLE_EQ(ed->Lines->Lines().value(lines - 1).CN, c.net);
            EXPECT_EQ(S(ed->Lines->Lines().value(lines - 1).Alias), c.buyer);
            EXPECT_DOUBLE_EQ(
                QueryValue("SELECT CN FROM " + Tab("spec") + " WHERE IDf = ? AND Poz = ?",
                           {ed->Draft.DocId(), lines})
                    .toDouble(),
                c.net);
            EXPECT_EQ(TestUi().hints.contains(c.hint), *c.hint != 0);
        }
        EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("; "));
        return CloseAnsweringYes(ed);
    });
}

// The price-list rows of a code read with a failure at every step of their rows: all of them
// (the buyer's price found) or the failure, never the rows read before it (the buyer's row not
// read, the card's price taken in its place).
TEST_P(SalesOpeningTest, APriceListReadFailingPastItsFirstRowsGivesNoPrice) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    ASSERT_EQ(AddPriceRow("C1", "", "N", 40), 1) << S(LastExecError);
    ASSERT_EQ(AddPriceRow("C2", "INNY", "N", 70), 1) << S(LastExecError);
    ASSERT_EQ(AddPriceRow("C3", "KLIENT", "N", 80), 1) << S(LastExecError);
    int n = 1;
    for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        QList<TPriceListRow> rows;
        bool read = false;
        {
            test::TReadInterruption interruption("SELECT alias, NB, c1, c2, c3 FROM", n);
            read = LoadPriceListRows("A", rows);
            reachedEnd = !interruption.Hit();
        }
        if (read) {
            EXPECT_EQ(rows.size(), 3);
            EXPECT_DOUBLE_EQ(ClientListPrice(rows, "KLIENT", 0, "N", 23, 100).price, 80);
        }
    }
    EXPECT_GT(n, 20) << "the price lists' read is interrupted past its first rows";
}

// Where the card or the price lists cannot be read the quick entry says why and adds nothing:
// no line, no stock taken, the typed code left in its field to be entered again, the name and
// the price untouched; entered again once the read works it adds the line at the buyer's price.
TEST_P(SalesOpeningTest, QuickEntryStopsWhereTheCardOrThePriceListCannotBeRead) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    ASSERT_EQ(AddCard("T.A", "A", SoldAt100("Towar A", "T") << Row{{"STAN", 10.0}}), 1);
    ASSERT_EQ(AddPriceRow("C1", "KLIENT", "N", 80), 1) << S(LastExecError);
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "VAT");
    // The reads that find the card by its code or name; the price lists are read next.
    auto goodsReads = [](const QString& by, const QString& text) {
        return test::StatementsOf([&] {
            TEntryGoods found;
            EXPECT_TRUE(FindEntryGoods(by, text, QString(), found));
        });
    };
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        ed->PageC->setCurrentWidget(ed->TabPoz);
        ed->Ealias->setText("KLIENT");
        const QString doc = ed->Draft.DocId();
        // Added at once, stopping at the price, and picked from the list of names; the card's
        // read failing, or the price lists' after it.
        enum Way { AtOnce, StopAtPrice, ByName };
        for (Way way : {AtOnce, StopAtPrice, ByName})
        for (const bool cardRead : {false, true}) {
            SCOPED_TRACE(testing::Message() << way << (cardRead ? " the card's read" : ""));
            ed->CBstopC->setChecked(way == StopAtPrice);
            ed->CBstopI->setChecked(false);
            TestUi().notices.clear();
            TestUi().hints.clear();
            const QString price = ed->Ec->text();
            const int failing =
                cardRead ? 1
                         : (way == ByName ? goodsReads("n", "Towar A") : goodsReads("k", "A")) + 1;
            ed->Ekod->setText(way == ByName ? QString() : QString("A"));
            ed->Ekod->setFocus();
            test::FailStatementAt(failing);
            if (way == ByName)
                ed->nCBSelect("Towar A");
            else
                PressEnter(ed->Ekod);
            test::FailStatementAt(0);
            EXPECT_EQ(S(TestUi().notices.join("; ")),
                      S(QString("Błąd testowy: instrukcja %1 odrzucona").arg(failing)));
            EXPECT_TRUE(TestUi().hints.isEmpty()) << S(TestUi().hints.join("; "));
            EXPECT_EQ(ed->Lines->rowCount(), 0);
            EXPECT_EQ(Count("spec", "IDf = ?", {doc}), 0);
            EXPECT_DOUBLE_EQ(Stan("A"), 10);
            EXPECT_EQ(ed->EntryStock, -1);
            EXPECT_EQ(S(ed->Ec->text()), S(price));
            if (way == ByName) {
                EXPECT_EQ(S(ed->Enazw->toPlainText()), "Towar A");
                EXPECT_TRUE(ed->Ekod->text().isEmpty());
                ed->Enazw->clear();
            } else {
                EXPECT_EQ(S(ed->Ekod->text()), "A");
                EXPECT_TRUE(ed->Enazw->toPlainText().isEmpty());
                EXPECT_EQ(ed->focusWidget(), ed->Ekod);
            }
        }
        // The same code entered again, the read working.
        ed->CBstopC->setChecked(false);
        TestUi().notices.clear();
        ed->Ekod->setText("A");
        PressEnter(ed->Ekod);
        EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("; "));
        EXPECT_EQ(ed->Lines->rowCount(), 1);
        EXPECT_DOUBLE_EQ(ed->Lines->Lines().value(0).CN, 80);
        EXPECT_DOUBLE_EQ(Stan("A"), 9);
        return CloseAnsweringYes(ed);
    };
    ShowModal(ed);
}

// Line by line the footer and the draft header show the document's totals: lines added at once by
// their code and through the quantity, one refused for the stock, one whose write fails at any of
// its statements (nothing of it stays: no line, no stock taken, the header and the footer as they
// were), one changed in the line editor and one deleted; the header written with the next line
// counts the lines as the grid holds them.
TEST_P(SalesOpeningTest, TheFooterAndTheDraftHeaderFollowEveryLine) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    ASSERT_EQ(AddCard("T.A", "A", SoldAt100("Towar A", "T") << Row{{"STAN", 10.0}}), 1);
    ASSERT_EQ(AddCard("T.K", "K", BookAt40() << Row{{"Waga", 0.5}, {"STAN", 10.0}}), 1);
    ASSERT_TRUE(session_.SaveSetting("UJ", "T"));
    ASSERT_TRUE(session_.LoadSettings());
    OnNewInvoiceLines(ed, [&] {
        const QString doc = ed->Draft.DocId();
        auto header = [&](const QString& expr) {
            return QueryValue("SELECT " + expr + " FROM " + Tab("faktury") + " WHERE ID = ?", {doc})
                .toDouble();
        };
        // One unit by its code and Enter, more through the quantity field.
        auto add = [&](const QString& code, int quantity) {
            if (quantity == 1) {
                ed->Ekod->setText(code);
                return PressEnter(ed->Ekod);
            }
            ed->Ekod->setText(code);
            EXPECT_TRUE(ed->LookUpEntryGoods("k"));
            ed->Ei->setText(QString::number(quantity));
            ed->DDodsClick();
        };
        auto change = [&](int row, const QString& qty) {
            TestUi().modalHandlers["TFpozAdd"] = [=](QDialog* d) {
                auto* p = qobject_cast<TFpozAdd*>(d);
                p->Ei->setText(qty);
                p->BZapClick();
                return p->result();
            };
            ed->ChangeLine(row);
        };
        enum Action { Add, Refused, FailingWrites, Change, Delete };
        struct Step {
            Action action;
            const char* code;
            int quantity;  // for Change the new quantity, for Delete the row
            int lines;
            double net, gross, weight;
            double headerNet, headerGross;  // -1: the header as the step before left it
        };
        const Step steps[] = {
            {Add, "A", 1, 1, 100, 123, 0, 100, 123},
            {Add, "K", 3, 2, 220, 249, 0.5, 220, 249},
            {Refused, "A", 20, 2, 220, 249, 0.5, 220, 249},
            {FailingWrites, "K", 1, 3, 260, 291, 1, 260, 291},
            {Change, "", 2, 3, 360, 414, 1, 360, 414},
            {Delete, "", 1, 2, 240, 288, 0.5, -1, -1},
            {Add, "A", 1, 3, 340, 411, 0.5, 340, 411},
        };
        double headerNet = 0, headerGross = 0;
        for (const Step& st : steps) {
            SCOPED_TRACE(testing::Message() << st.action << " " << st.code << " " << st.gross);
            TestUi().notices.clear();
            if (st.action == Add) add(st.code, st.quantity);
            if (st.action == Change) change(0, QString::number(st.quantity));
            if (st.action == Delete) {
                TestUi().Answer({mrYes});
                ed->DeleteLine(st.quantity);
            }
            if (st.action == Refused) {
                add(st.code, st.quantity);
                EXPECT_EQ(TestUi().notices.size(), 1);
            }
            if (st.action == FailingWrites) {
                const int before = ed->Lines->rowCount();
                const QString stan = "SELECT STAN FROM " + Tab("towary") + " WHERE Kod = 'K'";
                const double stock = QueryValue(stan).toDouble();
                const QString net = ed->STn->text(), gross = ed->STb->text();
                // The statements of the lookup itself: the failures counted from the first one
                // after them.
                int lookup = 0;
                SetStatementHook([&lookup](int n) { return (lookup = n), false; });
                ed->Ekod->setText(st.code);
                EXPECT_TRUE(ed->LookUpEntryGoods("k"));
                SetStatementHook({});
                bool added = false;
                int writesFailed = 0;
                for (int at = 1; !added && at < 200; at = at == 1 ? lookup + 1 : at + 1) {
                    SCOPED_TRACE(at);
                    ed->Enazw->clear();
                    ed->Ec->setText(FormatAmount(0));
                    SetStatementHook([at](int n) { return n == at; });
                    add(st.code, st.quantity);
                    SetStatementHook({});
                    added = ed->Lines->rowCount() != before;
                    if (added) break;
                    EXPECT_EQ(Count("spec", "IDf = ?", {doc}), before);
                    EXPECT_DOUBLE_EQ(QueryValue(stan).toDouble(), stock);
                    EXPECT_DOUBLE_EQ(header("Wart"), headerGross);
                    EXPECT_EQ(S(ed->STn->text()), S(net));
                    EXPECT_EQ(S(ed->STb->text()), S(gross));
                    // Past the lookup the entry stays as looked up: its code, name and price in
                    // their fields.
                    EXPECT_EQ(S(ed->Ekod->text()), st.code);
                    const bool lookedUp = !ed->Enazw->toPlainText().isEmpty();
                    if (lookedUp) EXPECT_EQ(S(ed->Enazw->toPlainText()), "Książka");
                    EXPECT_EQ(S(ed->Ec->text()),
                              S(lookedUp ? FormatSalePrice(40) : FormatAmount(0)));
                    writesFailed += lookedUp;
                }
                EXPECT_TRUE(added);
                EXPECT_GT(writesFailed, 0);
            }
            EXPECT_EQ(ed->Lines->rowCount(), st.lines);
            EXPECT_EQ(Count("spec", "IDf = ? AND Anul <> 'T'", {doc}), st.lines);
            EXPECT_EQ(S(ed->STn->text()), S(FormatAmount(st.net)));
            EXPECT_EQ(S(ed->STb->text()), S(FormatAmount(st.gross)));
            EXPECT_EQ(S(ed->STwab->text()), S(FormatQuantity(st.weight)));
            if (st.headerNet >= 0) {
                headerNet = st.headerNet;
                headerGross = st.headerGross;
            }
            EXPECT_NEAR(header("N0 + N1 + N2 + N3 + N4"), headerNet, 0.001);
            EXPECT_NEAR(header("Wart"), headerGross, 0.001);
            EXPECT_NEAR(header("Wart") - header("V1 + V2 + V4"), headerNet, 0.001);
            // Every line added or refused leaves the entry's price field as the entry began.
            if (st.action == Add) {
                EXPECT_EQ(S(ed->Ec->text()), S(FormatAmount(0)));
                EXPECT_TRUE(ed->Ekod->text().isEmpty());
            }
        }
        return CloseAnsweringYes(ed);
    });
}

// Lines typed by their codes with Enter, one after another past the grid's height: the window
// shows what painting it anew shows, the grid the lines read back from the draft, the footer their
// totals counted anew, and the entry row is as a line added leaves it (its price and quantity
// fields reset, a selection or a moved cursor in them too).
TEST_P(SalesOpeningTest, QuickLinesShowWhatTheDraftAndAWholePaintShow) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    ASSERT_EQ(AddCard("T.A", "A", SoldAt100("Towar A", "T") << Row{{"STAN", 100.0}}), 1);
    ASSERT_EQ(AddCard("T.K", "K", BookAt40() << Row{{"Waga", 0.5}, {"STAN", 100.0}}), 1);
    OnNewInvoiceLines(ed, [&] {
        ed->Ekod->setFocus();
        const QString doc = ed->Draft.DocId();
        // What the window, the grid, the footer and the entry row show after n lines.
        auto check = [&](int n) {
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            const QImage shown = ed->screen()->grabWindow(ed->winId()).toImage().convertToFormat(
                QImage::Format_RGB32);
            const QImage anew = ed->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(shown.isNull());
            EXPECT_TRUE(shown == anew) << "the window does not show what painting it anew shows";
            QList<TSalesLine> saved;
            ASSERT_TRUE(LoadSalesLines(doc, "VAT", saved)) << S(LastExecError);
            ASSERT_EQ(ed->Lines->rowCount(), n);
            ASSERT_EQ(saved.size(), n);
            TSalesLineModel reread;
            reread.SetLines(saved);
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < TSalesLineModel::ColumnCount; ++c)
                    if (c != TSalesLineModel::ColLineId && c != TSalesLineModel::ColAlias)
                        EXPECT_EQ(S(ed->Lines->CellText(r, c)), S(reread.CellText(r, c)))
                            << r << " " << c;
            const TSalesTotals t = ComputeSalesTotals(saved, "N", "VAT", "", 1, 1);
            EXPECT_EQ(S(ed->STn->text()), S(FormatAmount(t.NetTotal())));
            EXPECT_EQ(S(ed->STb->text()), S(FormatAmount(t.GrossTotal())));
            EXPECT_EQ(S(ed->STwab->text()), S(FormatQuantity(t.weight)));
            EXPECT_TRUE(ed->Ekod->text().isEmpty());
            for (QLineEdit* e : {ed->Ec, ed->Ei}) {
                EXPECT_FALSE(e->hasSelectedText()) << S(e->objectName());
                EXPECT_EQ(e->cursorPosition(), e->text().size()) << S(e->objectName());
                EXPECT_FALSE(e->isUndoAvailable()) << S(e->objectName());
            }
            EXPECT_EQ(S(ed->Ec->text()), S(FormatAmount(0)));
            EXPECT_EQ(S(ed->Ei->text()), "1");
        };
        for (int n = 1; n <= 16; ++n) {
            SCOPED_TRACE(n);
            if (n % 4 == 0) ed->Ei->selectAll();
            if (n % 4 == 2) ed->Ec->setCursorPosition(0);
            for (const QChar ch : QString(n % 3 ? "A" : "K")) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(ed->Ekod, &press);
            }
            PressEnter(ed->Ekod);
            check(n);
        }
        EXPECT_TRUE(ed->SG->verticalScrollBar()->isVisible()) << "the lines reach past the grid";
        test::ExpectUnseenScrollBarGround(ed, ed->SG->verticalScrollBar());
        // Scrolled to the end and back, as the user drags the bar, and one more line.
        ed->SG->verticalScrollBar()->setValue(ed->SG->verticalScrollBar()->maximum());
        ed->SG->verticalScrollBar()->setValue(0);
        ed->Ekod->setText("A");
        PressEnter(ed->Ekod);
        check(17);
        return CloseAnsweringYes(ed);
    });
}

// Typing a code opens the list of codes under the field, which takes the keys for a while: the
// field is not left then, so what is typed so far is not looked up (a barcode beginning with it
// would put another card's code and name in the field), and Enter adds the typed code's line.
// What a widget paints, gathered from its paint events.
class TPaintedRegion final : public QObject {
  public:
    explicit TPaintedRegion(QWidget* w) : w_(w) { w->installEventFilter(this); }
    ~TPaintedRegion() override { w_->removeEventFilter(this); }
    QRegion Take() { return std::exchange(painted_, QRegion()); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted_ += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

  private:
    QWidget* w_;
    QRegion painted_;
};

// A line typed by its code with Enter repaints its own row of the grid, not the rows above it
// nor the empty grid below (nothing where it lies below the grid's edge, and at the line that
// brings the scroll bar only the name's column it narrows, the strip the bar leaves and the new
// row), and the window shows what painting it anew shows.
TEST_P(SalesOpeningTest, ALineTypedByCodeRepaintsItsOwnRowOfTheGrid) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    ASSERT_EQ(AddCard("T.A", "A", SoldAt100("Towar A", "T") << Row{{"STAN", 100.0}}), 1);
    OnNewInvoiceLines(ed, [&] {
        ed->Ekod->setFocus();
        QTableView* grid = ed->SG;
        QWidget* port = grid->viewport();
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        TPaintedRegion painted(port);
        const int rowsSeen = port->height() / grid->verticalHeader()->defaultSectionSize();
        bool barSeen = false;
        for (int n = 1; n <= rowsSeen + 3; ++n) {
            SCOPED_TRACE(n);
            const bool bar = grid->verticalScrollBar()->isVisible();
            painted.Take();
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, "A");
            QApplication::sendEvent(ed->Ekod, &press);
            PressEnter(ed->Ekod);
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            const QRegion region = painted.Take();
            EXPECT_EQ(ed->Lines->rowCount(), n);
            if (ed->Lines->rowCount() != n) break;
            const QRegion added(QRect(0, grid->rowViewportPosition(n - 1), port->width(),
                                      grid->rowHeight(n - 1)) & port->rect());
            if (bar == grid->verticalScrollBar()->isVisible()) {
                EXPECT_EQ(region, added) << "painted " << S(QString("%1,%2 %3x%4")
                    .arg(region.boundingRect().x()).arg(region.boundingRect().y())
                    .arg(region.boundingRect().width()).arg(region.boundingRect().height()));
            } else {
                barSeen = true;
                const QRect name(grid->columnViewportPosition(TSalesLineModel::ColName), 0,
                                 grid->columnWidth(TSalesLineModel::ColName), port->height());
                const int barWidth = grid->verticalScrollBar()->width();
                const QRect strip(port->width() - barWidth, 0, barWidth, port->height());
                EXPECT_TRUE((region - added - name - strip).isEmpty());
                EXPECT_TRUE(region.contains(added.boundingRect()));
            }
            const QImage shown = ed->screen()->grabWindow(ed->winId()).toImage().convertToFormat(
                QImage::Format_RGB32);
            const QImage anew = ed->grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_FALSE(shown.isNull());
            EXPECT_TRUE(shown == anew) << "the window does not show what painting it anew shows";
        }
        EXPECT_TRUE(barSeen) << "the lines reach past the grid";
        return CloseAnsweringYes(ed);
    });
}

TEST_P(SalesOpeningTest, TheCodeListOpenedWhileTypingKeepsTheTypedCode) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    auto card = [this](const char* id, const char* kod, const char* kk, const char* nazw) {
        return AddCard(QString(id), QString(kod),
                       {{"KK", QString(kk)},
                        {"Nazw", QString(nazw)},
                        {"TU", QString("T")},
                        {"JM", QString("szt")},
                        {"NVat", QString("23%")},
                        {"Vat", 23.0},
                        {"CN1", 10.0},
                        {"CB1", 12.3},
                        {"STAN", 10.0}});
    };
    ASSERT_EQ(card("T.5", "5000", "", "Pięć tysięcy"), 1);
    ASSERT_EQ(card("T.X", "X1", "5123", "Iks"), 1);
    Fkontrol->SLkod.clear();  // the code list read anew with these cards
    OnNewInvoiceLines(ed, [&] {
        ed->activateWindow();
        ed->Ekod->setFocus();
        QApplication::processEvents();
        bool listShown = false;
        for (const QChar ch : QString("5000")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(ed->Ekod, &press);
            listShown = listShown || ed->Ekod->completer()->popup()->isVisible();
        }
        EXPECT_TRUE(listShown);
        EXPECT_EQ(S(ed->Ekod->text()), "5000");
        EXPECT_EQ(S(ed->Enazw->toPlainText()), "");
        PressEnter(ed->Ekod);
        EXPECT_EQ(ed->Lines->rowCount(), 1);
        EXPECT_EQ(S(ed->Lines->Lines().value(0).Kod), "5000");
        EXPECT_EQ(S(ed->Lines->Lines().value(0).Nazw), "Pięć tysięcy");
        return CloseAnsweringYes(ed);
    });
}

// The code list chosen from in the editor: the window and the list show what painting them anew
// shows at every step; a code walked to with Down and taken with Enter and one clicked with the
// mouse each add their line once and leave the field empty; Escape closes the list and keeps the
// typed code with no line added; Tab leaves the field with the code walked to, adding nothing.
TEST_P(SalesOpeningTest, TheCodeListChosenFromShowsWhatPaintingItAnewShows) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    for (const char* code : {"A100", "A110", "A200"})
        ASSERT_EQ(AddCard(QString("T.") + code, code,
                          SoldAt100(QString("Towar ") + code, "T") << Row{{"STAN", 100.0}}),
                  1);
    Fkontrol->SLkod.clear();  // the code list read anew with these cards
    OnNewInvoiceLines(ed, [&] {
        ed->activateWindow();
        ed->Ekod->setFocus();
        QAbstractItemView* list = ed->Ekod->completer()->popup();
        auto rgb = [](const QImage& i) { return i.convertToFormat(QImage::Format_RGB32); };
        auto same = [&](const char* when, int rows) {
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            SCOPED_TRACE(when);
            const QImage shown = rgb(ed->screen()->grabWindow(ed->winId()).toImage());
            ASSERT_FALSE(shown.isNull());
            EXPECT_TRUE(shown == rgb(ed->grab().toImage())) << "the window";
            EXPECT_EQ(list->isVisible(), rows > 0);
            if (rows == 0) return;
            EXPECT_EQ(list->model()->rowCount(), rows);
            EXPECT_TRUE(rgb(list->screen()->grabWindow(list->winId()).toImage()) ==
                        rgb(list->grab().toImage()))
                << "the list";
        };
        auto key = [&](int k, const QString& text = {}) {
            QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                            : static_cast<QWidget*>(ed->Ekod);
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
            QApplication::sendEvent(to, &press);
        };
        auto codes = [&] {
            QStringList kody;
            for (const TSalesLine& l : ed->Lines->Lines()) kody << l.Kod;
            return kody.join(",");
        };
        same("the first paint", 0);
        key(0, "A");
        same("opened", 3);
        key(0, "1");
        same("narrowed", 2);
        key(Qt::Key_Down);
        EXPECT_EQ(S(ed->Ekod->text()), "A100");
        same("walked", 2);
        key(Qt::Key_Return, "\r");
        same("taken with Enter", 0);
        EXPECT_EQ(S(codes()), "A100");
        EXPECT_TRUE(ed->Ekod->text().isEmpty());
        EXPECT_TRUE(ed->Ekod->hasFocus());
        key(0, "A");
        key(0, "2");
        same("one row", 1);
        key(Qt::Key_Escape, "\x1b");
        same("closed by Escape", 0);
        EXPECT_EQ(S(ed->Ekod->text()), "A2");
        EXPECT_EQ(S(codes()), "A100");
        ed->Ekod->clear();
        key(0, "A");
        key(0, "1");
        same("opened again", 2);
        {
            const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
            const QPoint global = list->viewport()->mapToGlobal(at);
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent click(type, at, global, Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(list->viewport(), &click);
            }
        }
        same("clicked", 0);
        EXPECT_EQ(S(codes()), "A100,A110");
        EXPECT_TRUE(ed->Ekod->text().isEmpty());
        key(0, "A");
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        EXPECT_EQ(S(ed->Ekod->text()), "A200");
        key(Qt::Key_Tab, "\t");
        same("left with Tab", 0);
        EXPECT_EQ(S(ed->Ekod->text()), "A200");
        EXPECT_FALSE(ed->Ekod->hasFocus());
        EXPECT_EQ(S(codes()), "A100,A110");
        return CloseAnsweringYes(ed);
    });
}

// The code field's prompt, drawn from its kept layout, is what Qt draws as the field's placeholder:
// the window shows what painting it anew shows at its first paint, with a code typed through the
// code list, the code chosen and its line added, and again; the empty, focused field then is the
// same painted with Qt's placeholder (the prompt handed to Qt by an input method's composition).
TEST_P(SalesOpeningTest, TheCodeFieldShowsItsPromptAsQtDrawsIt) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    ASSERT_EQ(AddCard("T.A", "A100", SoldAt100("Towar A", "T") << Row{{"STAN", 100.0}}), 1);
    ASSERT_EQ(AddCard("T.B", "A200", SoldAt100("Towar B", "T") << Row{{"STAN", 100.0}}), 1);
    Fkontrol->SLkod.clear();  // the code list read anew with these cards
    OnNewInvoiceLines(ed, [&] {
        auto* field = dynamic_cast<TPromptedField*>(ed->Ekod);
        EXPECT_TRUE(field);
        if (!field) return CloseAnsweringYes(ed);
        ed->activateWindow();
        ed->Ekod->setFocus();
        auto same = [&](const char* when) {
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            const QImage shown = ed->screen()->grabWindow(ed->winId()).toImage().convertToFormat(
                QImage::Format_RGB32);
            const QImage anew = ed->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(shown.isNull());
            EXPECT_TRUE(shown == anew) << when;
            EXPECT_TRUE(field->DrawsPromptItself()) << when;
            EXPECT_TRUE(ed->Ekod->placeholderText().isEmpty()) << when;
        };
        same("the first paint");
        for (const char* code : {"A100", "A200"}) {
            bool listShown = false;
            for (const QChar ch : QString(code)) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(ed->Ekod, &press);
                listShown = listShown || ed->Ekod->completer()->popup()->isVisible();
            }
            EXPECT_TRUE(listShown);
            same("a code typed");
            PressEnter(ed->Ekod);
            EXPECT_TRUE(ed->Ekod->text().isEmpty());
            same("the line added");
        }
        EXPECT_EQ(ed->Lines->rowCount(), 2);
        const QImage kept = ed->Ekod->grab().toImage().convertToFormat(QImage::Format_RGB32);
        {
            QInputMethodEvent composing("ka", {});
            QApplication::sendEvent(ed->Ekod, &composing);
            QInputMethodEvent given;
            QApplication::sendEvent(ed->Ekod, &given);
        }
        EXPECT_FALSE(field->DrawsPromptItself());
        EXPECT_EQ(S(ed->Ekod->placeholderText()), "Kod towaru, usługi");
        EXPECT_TRUE(ed->Ekod->text().isEmpty());
        const QImage byQt = ed->Ekod->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(kept == byQt) << "the kept prompt is not Qt's placeholder";
        return CloseAnsweringYes(ed);
    });
}

// "Wpłata" typed in the invoice is what the payment dialog proposes, through new lines and the
// save's own count of the totals; a change of the payment days proposes the amount anew. The box
// is lime while it holds an amount, proposed or typed, and back to the window's colour at nought.
TEST_P(SalesOpeningTest, TheTypedPaidAmountReachesThePaymentDialog) {
    RegisterSalesEditorScreens();
    RegisterPaymentScreens();
    auto* ed = qobject_cast<TFfaktAddL*>(EnsureForm("TFfaktAddL"));
    ASSERT_TRUE(ed);
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "VAT");
    ClearField(ed, "ClientID");
    QString proposed;
    TestUi().modalHandlers["TFFaktZ"] = [&](QDialog* d) {
        proposed = d->findChild<QLineEdit*>("Ezap")->text();
        return int(QDialog::Accepted);
    };
    auto addLine = [&](const QString& id, double net) {
        TSalesLine l;
        l.ID = id;
        l.Kod = "USL";
        l.Nazw = "Usługa";
        l.TU = "U";
        l.il = 1;
        l.CN = net;
        l.CB = RoundTo(2, net * 1.23);
        l.Vat = 23;
        l.NVat = "23%";
        l.stVAT = 2;
        l.Typ = "VAT";
        EXPECT_TRUE(ed->Draft.AddLine(l)) << S(LastExecError);
        ed->Lines->AppendLine(l);
        ed->RefreshTotals();
    };
    // The field's colour as painted: lime while it holds an amount, the window's field colour at
    // nought.
    auto field = [&] {
        const QImage shown = ed->Ezap->grab().toImage();
        return shown.pixelColor(4, shown.height() / 2);
    };
    auto lime = [&] { return field() == QColor(0x00, 0xFF, 0x00); };
    auto plain = [&] { return field() == ed->palette().color(QPalette::Base); };
    QString docId;
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        docId = ed->Draft.DocId();
        ed->En1->setText(QString::fromUtf8("Gęślak Jan"));
        ed->ENIP->setText("1234563218");
        ed->CBfp->setCurrentText("Gotówka");
        ed->Edni->setValue(0);
        EXPECT_TRUE(plain());
        addLine("L1", 600);
        EXPECT_DOUBLE_EQ(ed->Ezap->value(), 738);  // due at once: proposed paid
        EXPECT_TRUE(lime());
        ed->Ezap->setValue(300);                   // the user types a part
        addLine("L2", 52.76);
        EXPECT_DOUBLE_EQ(ed->Ezap->value(), 300);
        EXPECT_TRUE(lime());
        TestUi().Answer({mrNo});  // no print
        ed->Bzap->click();
        return ed->result();
    };
    EXPECT_EQ(ShowModal(ed), 1);
    EXPECT_EQ(S(proposed), S(FormatAmount(300)));
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Zap FROM " + Tab("faktury") + " WHERE ID = ?", {docId})
                         .toDouble(),
                     300);
    // Days changed by the user: the amount is proposed again.
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "VAT");
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        ed->Edni->setValue(0);
        addLine("L3", 100);
        ed->Ezap->setValue(50);
        ed->Edni->setValue(14);
        EXPECT_DOUBLE_EQ(ed->Ezap->value(), 0);
        EXPECT_TRUE(plain());
        addLine("L4", 100);  // paid later: the nought stays
        EXPECT_DOUBLE_EQ(ed->Ezap->value(), 0);
        EXPECT_TRUE(plain());
        ed->Edni->setValue(0);
        EXPECT_DOUBLE_EQ(ed->Ezap->value(), 246);
        EXPECT_TRUE(lime());
        return CloseAnsweringYes(ed);
    };
    ShowModal(ed);
}

// The receipt's lines page is the page shown, with its grid, its buttons and the lines added.
TEST_P(SalesOpeningTest, TheReceiptShowsItsLinesPageWithTheGridAndButtons) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    // An invoice first, left on its header page: the receipt hides that page.
    for (const char* kind : {"VAT", "PAR"}) {
        SetField(ed, "OpenMode", "N");
        SetField(ed, "DocKind", kind);
        TestUi().modalHandlers["TFfaktAddL"] = [&, kind](QDialog*) {
            QApplication::processEvents();
            if (QString(kind) == "PAR") {
                EXPECT_EQ(ed->PageC->currentWidget(), ed->TabPoz);
                EXPECT_TRUE(ed->TabPoz->isVisible());
                EXPECT_TRUE(ed->SG->isVisible());
                EXPECT_TRUE(ed->BpozR->isVisible());
                EXPECT_TRUE(ed->BPozK->isVisible());
                EXPECT_TRUE(ed->PanPAR->isVisible());
                EXPECT_FALSE(ed->PageC->isTabVisible(ed->PageC->indexOf(ed->Tab1)));
            } else {
                EXPECT_EQ(ed->PageC->currentWidget(), ed->Tab1);
            }
            ed->Bkon->click();  // no lines: nothing to ask
            return ed->result();
        };
        ShowModal(ed);
    }
}

// A line added by code: the line, its stock and the draft header's new totals in one commit,
// broken at any statement leaving none of them.
TEST_P(SalesOpeningTest, QuickEntryWritesTheLineItsStockAndTheHeaderTogether) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    ASSERT_EQ(AddCard("T.A", "A", SoldAt100("Towar A", "T") << Row{{"STAN", 30.0}}), 1);
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "VAT");
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        ed->PageC->setCurrentWidget(ed->TabPoz);
        const QString doc = ed->Draft.DocId();
        const auto wart = [&] {
            return QueryValue("SELECT Wart FROM " + Tab("faktury") + " WHERE ID = ?", {doc}).toDouble();
        };
        bool added = false;
        for (int at = 1; !added && at < 200; ++at) {
            ed->Ekod->setText("A");
            EXPECT_TRUE(ed->LookUpEntryGoods("k"));
            ed->Ei->setText("2");
            const double before = wart();
            SetStatementHook([at](int n) { return n == at; });
            ed->DDodsClick();
            SetStatementHook({});
            added = ed->Lines->rowCount() == 1;
            SCOPED_TRACE(at);
            if (added) {
                EXPECT_EQ(Count("spec", "IDf = ?", {doc}), 1);
                EXPECT_EQ(Stan("A"), 28);
                EXPECT_NEAR(wart(), 246, 0.001) << "the header's totals with the line";
            } else {
                EXPECT_EQ(Count("spec", "IDf = ?", {doc}), 0);
                EXPECT_EQ(Stan("A"), 30);
                EXPECT_DOUBLE_EQ(wart(), before);
            }
        }
        EXPECT_TRUE(added);
        return CloseAnsweringYes(ed);
    };
    ShowModal(ed);
    EXPECT_EQ(Stan("A"), 30);
}

// A line entered by its code takes the goods card of its own warehouse: with several warehouses
// the one chosen in the entry row or warehouse 1 where none is chosen, with one warehouse always
// warehouse 1 (the entry row's choice hidden, cards left in another warehouse not the line's): its
// name, price and stock (the stock check) from that card, its units off that card alone, and so
// after the save. The other warehouse's card comes first down the code's index.
TEST_P(SalesOpeningTest, AQuickLineTakesTheCardOfItsOwnWarehouse) {
    RegisterSalesEditorScreens();
    RegisterPaymentScreens();
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    ASSERT_TRUE(session_.SaveSetting("UJ", "T"));
    ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.1")},  {"Kod", QString("A")},
                                   {"Mag", QString("2")},   {"Nazw", QString("Towar A (2)")},
                                   {"TU", QString("T")},    {"JM", QString("szt")},
                                   {"NVat", QString("23%")}, {"Vat", 23.0},
                                   {"CN1", 80.0},           {"CB1", 98.4},
                                   {"STAN", 1.0},           {"Akt", QString("N")},
                                   {"Anul", QString("N")},  {"Wers", 0}}),
              1);
    ASSERT_EQ(AddCard("T.2", "A", SoldAt100("Towar A (1)", "T") << Row{{"STAN", 7.0}}), 1);
    auto stan = [&](const QString& mag) {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = 'A' AND Mag = ?",
                          {mag})
            .toDouble();
    };
    struct Case {
        bool several;        // the several-warehouses setting
        const char* chosen;  // "": none
        int quantity;        // 1: the code and Enter; more: through the quantity field
        const char* mag;     // the line's warehouse; nullptr: refused for the stock
        const char* name;
        double net, stan1, stan2;  // the cards after the line and after the save
        const char* available;     // the stock the refusal tells
    };
    const Case cases[] = {
        {false, "2", 2, "1", "Towar A (1)", 100, 5, 1, ""},
        {false, "", 6, nullptr, "", 0, 5, 1, "5"},
        {true, "1", 1, "1", "Towar A (1)", 100, 4, 1, ""},
        {true, "2", 2, nullptr, "", 0, 4, 1, "1"},
        {true, "2", 1, "2", "Towar A (2)", 80, 4, 0, ""},
        {true, "", 1, "1", "Towar A (1)", 100, 3, 0, ""},
        {true, "", 2, "1", "Towar A (1)", 100, 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.several ? "several" : "one") << " warehouse(s), chosen '"
                                        << c.chosen << "' x" << c.quantity);
        ASSERT_TRUE(session_.SaveSetting("MAG2", c.several ? "T" : "N"));
        ASSERT_TRUE(session_.LoadSettings());
        ASSERT_EQ(MultiWarehouse, c.several ? "T" : "N");
        QString doc;
        SetField(ed, "OpenMode", "N");
        SetField(ed, "DocKind", "VAT");
        TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
            doc = ed->Draft.DocId();
            ed->PageC->setCurrentWidget(ed->TabPoz);
            ed->CBstopC->setChecked(false);
            ed->CBstopI->setChecked(false);
            ed->En1->setText("Kupiec");
            ed->ENIP->setText("1234563218");
            EXPECT_EQ(!ed->CBm->isHidden(), c.several);
            ed->CBm->clear();
            ed->CBm->addItems({"1", "2"});
            ed->CBm->setCurrentIndex(ed->CBm->findText(c.chosen));
            EXPECT_EQ(S(ed->CBm->currentText()), c.chosen);
            TestUi().notices.clear();
            ed->Ekod->setText("A");
            if (c.quantity == 1) {
                PressEnter(ed->Ekod);
            } else {
                EXPECT_TRUE(ed->LookUpEntryGoods("k"));
                ed->Ei->setText(QString::number(c.quantity));
                ed->DDodsClick();
            }
            if (!c.mag) {
                EXPECT_EQ(ed->Lines->rowCount(), 0);
                EXPECT_EQ(S(TestUi().LastNotice()),
                          std::string("Brak takiej ilości towaru na magazynie\n\nDostępne jest tylko ") +
                              c.available);
                EXPECT_DOUBLE_EQ(stan("1"), c.stan1);
                EXPECT_DOUBLE_EQ(stan("2"), c.stan2);
                return CloseAnsweringYes(ed);
            }
            EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("; "));
            EXPECT_EQ(ed->Lines->rowCount(), 1);
            const TSalesLine l = ed->Lines->Lines().value(0);
            EXPECT_EQ(S(l.Mag), c.mag);
            EXPECT_EQ(S(l.Nazw), c.name);
            EXPECT_DOUBLE_EQ(l.CN, c.net);
            EXPECT_DOUBLE_EQ(stan("1"), c.stan1);
            EXPECT_DOUBLE_EQ(stan("2"), c.stan2);
            TestUi().Answer({mrNo});  // no print
            ed->Bzap->click();
            return ed->result();
        };
        EXPECT_EQ(ShowModal(ed), c.mag ? 1 : 0);
        EXPECT_DOUBLE_EQ(stan("1"), c.stan1);
        EXPECT_DOUBLE_EQ(stan("2"), c.stan2);
        if (!c.mag) continue;
        EXPECT_EQ(Count("faktury", "ID = ? AND Akt = 'T'", {doc}), 1);
        EXPECT_EQ(Count("spec", "IDf = ? AND Akt = 'T' AND Mag = ? AND Kod = 'A' AND il = ?",
                        {doc, QString(c.mag), c.quantity}),
                  1);
    }
}

TEST_P(SalesOpeningTest, KindChoosersOpenTheEditorForTheirClient) {
    RegisterSalesEditorScreens();
    auto* wf = qobject_cast<TFWFakt*>(EnsureForm("TFWFakt"));
    auto* wa = qobject_cast<TFWFa*>(EnsureForm("TFWFa"));
    ASSERT_TRUE(wf && wa);
    QStringList opened;
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog* d) {
        auto* ed = qobject_cast<TFfaktAddL*>(d);
        opened << ed->DocKind + "/" + ed->ClientID;
        ed->Bkon->click();
        return ed->result();
    };
    TestUi().modalHandlers["TFWFakt"] = [&](QDialog*) {
        wf->PanWystAnchorClick("VAT");
        QKeyEvent g(QEvent::KeyPress, Qt::Key_G, Qt::NoModifier, "g");
        QApplication::sendEvent(wf, &g);
        wf->PanWystAnchorClick("RZA");  // any other code: the editor of that kind
        EXPECT_TRUE(wf->isVisible()) << "the chooser stays open";
        wf->Bkon->click();
        return wf->result();
    };
    wf->ClientID = "K1";
    EXPECT_NE(ShowModal(wf), QDialog::Accepted);
    EXPECT_EQ(opened, (QStringList{"VAT/K1", "PAR/K1", "RZA/K1"}));
    EXPECT_TRUE(wf->ClientID.isEmpty()) << "closing forgets the client";
    opened.clear();
    TestUi().modalHandlers["TFWFa"] = [&](QDialog*) {
        EXPECT_TRUE(wa->La->text().endsWith("KOWAL"));
        wa->HLkliAnchorClick("PRO");
        wa->Bkon->click();
        return wa->result();
    };
    wa->ClientID = "K2";
    wa->ClientAlias = "KOWAL";
    ShowModal(wa);
    EXPECT_EQ(opened, QStringList{"PRO/K2"});
    EXPECT_TRUE(wa->ClientAlias.isEmpty());
}

TEST_P(SalesOpeningTest, TheBuyerTypedLookedUpOrChosen) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K1")},
                                    {"Alias", QString("KOWAL")},
                                    {"NIP", QString("5260001122")},
                                    {"Nazw", QString("Kowal")},
                                    {"Nazw2", QString("sp. z o.o.")},
                                    {"Mias", QString("Radom")},
                                    {"Fp", QString("Przelew")},
                                    {"Dni", 21},
                                    {"notk", QString("dobry klient")},
                                    {"blok", QString("T")},
                                    {"akt", QString("T")},
                                    {"anul", QString("N")},
                                    {"wers", 0}}),
              1);
    // A stand-in client list that answers a chosen client.
    RegisterForm("TFKontrah", [] { return new QDialog; });
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "VAT");
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        TestUi().notices.clear();
        ed->Ealias->setText("KOWAL");
        ed->LookUpBuyer("A");
        EXPECT_EQ(S(ed->ClientID), "K1");
        EXPECT_EQ(S(ed->En1->text()), "Kowal  sp. z o.o.");
        EXPECT_EQ(S(ed->Mk->toPlainText()), "dobry klient");
        EXPECT_EQ(ed->Edni->value(), 21);
        EXPECT_EQ(TestUi().notices, QStringList{"Klient ma włączoną blokadę sprzedaży"});
        TSalesHeader stored;
        EXPECT_TRUE(LoadSalesHeader("faktury", ed->DocID, stored));
        EXPECT_EQ(S(stored.IDk), "K1");  // the draft header follows
        // Typing the same alias again looks nothing up; an unknown one keeps the typed data.
        TestUi().notices.clear();
        ed->LookUpBuyer("A");
        EXPECT_TRUE(TestUi().notices.isEmpty());
        ed->Ealias->setText("NOWY");
        ed->En1->setText("Nowy Klient");
        ed->LookUpBuyer("A");
        EXPECT_EQ(S(ed->En1->text()), "Nowy Klient");
        // Chosen in the client list.
        TestUi().modalHandlers["TFKontrah"] = [](QDialog*) {
            ChosenClient = {};
            ChosenClient.ID = "K9";
            ChosenClient.Alias = "WYBRANY";
            ChosenClient.Name = "Wybrany";
            ChosenClient.PaymentForm = "Gotówka";
            ChosenClient.PaymentDays = 3;
            return int(mrOk);
        };
        ed->BszkliClick();
        EXPECT_EQ(S(ed->ClientID), "K9");
        EXPECT_EQ(S(ed->Ealias->text()), "WYBRANY");
        EXPECT_EQ(ed->Edni->value(), 3);
        // The receiver from the list, without the buyer changing.
        TestUi().modalHandlers["TFKontrah"] = [](QDialog*) {
            ChosenClient.Alias = "ODBIORCA";
            return int(mrOk);
        };
        ed->ChOdb->setChecked(true);
        ed->BszOdbClick();
        EXPECT_EQ(S(ed->Ealo->text()), "ODBIORCA");
        EXPECT_EQ(S(ed->GatherHeader().AlOdb), "ODBIORCA");
        EXPECT_EQ(S(ed->ClientID), "K9");
        ed->Bkon->click();
        return ed->result();
    };
    ShowModal(ed);
    UnregisterForm("TFKontrah");

    // A saved document's buyer left as it was looks nothing up when its field is left.
    AddSaved("SAVED", "VAT", "FV", 4);
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K2")},
                                    {"Alias", QString("KLIENT")},
                                    {"Nazw", QString("Inna nazwa z kartoteki")},
                                    {"akt", QString("T")},
                                    {"anul", QString("N")},
                                    {"wers", 0}}),
              1);
    SetField(ed, "OpenMode", "E");
    SetField(ed, "DocID", "SAVED");
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(ed->Ealias, &out);
        EXPECT_EQ(S(ed->En1->text()), "Klient O'Neil \"Alfa\" sp. z o.o.");
        ed->Bkon->click();
        return ed->result();
    };
    ShowModal(ed);
}

TEST_P(SalesOpeningTest, RememberedSwitchesStoreTheirSettings) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "VRR");
    struct Case {
        QCheckBox* box;
        bool checked;
        const char* key;
        const char* text;
        int n1;
    };
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        const Case cases[] = {
            {ed->CBprzel, true, "PRZEL", "T", 0},  {ed->CBrab, false, "NORAB", "T", 0},
            {ed->CBrab, true, "NORAB", "N", 0},    {ed->CBsumil, true, "SUMIL", "T", 0},
            {ed->CBDS, false, "FDSP", "0", 1},     {ed->CBdni, true, "FDSP", "0", 1},
            {ed->CBrr14, true, "FUNDRR1Z", "N", 1}, {ed->CBfund1z, true, "FUNDRR1Z", "T", 1},
            {ed->CBstopC, false, "STOPC", "N", 0}, {ed->CBstopI, true, "STOPI", "T", 0},
            {ed->CBstopN, true, "STOPN", "T", 0},  {ed->CB1W, true, "1W", "T", 0},
        };
        ed->CBfund1z->setChecked(false);
        for (const Case& c : cases) {
            if (c.box->isChecked() == c.checked) c.box->setChecked(!c.checked);
            c.box->click();
            EXPECT_TRUE(session_.LoadSettings());
            EXPECT_EQ(S(Settings().Text(c.key)), c.text) << c.key;
            EXPECT_EQ(Settings().N1(c.key), c.n1) << c.key;
        }
        EXPECT_TRUE(ed->CBrab2->isChecked());  // follows the discount print switch
        ed->CBrab->click();
        EXPECT_FALSE(ed->CBrab2->isChecked());
        // The notes colour themselves while they hold text.
        ed->Mk->setPlainText("uwaga");
        EXPECT_FALSE(ed->Mk->styleSheet().isEmpty());
        ed->Mk->clear();
        EXPECT_TRUE(ed->Mk->styleSheet().isEmpty());
        ed->PageC->setCurrentWidget(ed->TabPoz);
        ed->BexpoClick();
        EXPECT_EQ(ed->PageC->currentWidget(), ed->Tab1);
        ed->Bkon->click();
        return ed->result();
    };
    ShowModal(ed);
}

TEST_P(SalesOpeningTest, WhatTheLineEditorWroteGoesWithADiscardedLine) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    RightK2 = "T";
    ASSERT_EQ(InsertRow("ewid", {{"IDe", QString("L1")},
                                 {"Ro", QString("licz")},
                                 {"Alias", QString("KOWAL")},
                                 {"Data", QString("20240101")},
                                 {"Str1", QString("100")},
                                 {"Str2", QString("7")},
                                 {"Akt", QString("T")},
                                 {"Anul", QString("N")},
                                 {"Wers", 0}}),
              1);
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "VAT");
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        ed->Ealias->setText("KOWAL");
        // A new card and a meter reading for the line, then the line is saved and deleted.
        TestUi().modalHandlers["TFpozAdd"] = [](QDialog* d) {
            auto* p = qobject_cast<TFpozAdd*>(d);
            p->PageCen->setCurrentWidget(p->TabNier);
            p->EnowW->setText("130");
            p->BwstW->click();  // the difference into the quantity, the reading stored
            EXPECT_EQ(S(p->Ei->text()), S(FormatQuantity(30)));
            p->Ekod->setText("NOWY");
            p->Mn->setPlainText("Nowa usługa");
            p->CBro->setCurrentIndex(1);
            p->CBz->setChecked(true);
            p->Ec->setText("10");
            if (p->CBjm->findText("szt") < 0) p->CBjm->addItem("szt");
            p->CBjm->setCurrentIndex(p->CBjm->findText("szt"));
            p->CBsv->setCurrentIndex(p->CBsv->findText("23%"));
            p->BZapClick();
            return p->result();
        };
        ed->BpozRClick();
        EXPECT_EQ(ed->Lines->rowCount(), 1);
        EXPECT_EQ(Count("towary", "Kod = ?", {"NOWY"}), 1);
        EXPECT_EQ(S(QueryValue("SELECT Str1 FROM " + Tab("ewid") + " WHERE IDe = ?", {"L1"})
                        .toString()),
                  S(FormatQuantity(130)));
        TestUi().Answer({mrYes});
        ed->SGAnchorClick(0, "U");
        EXPECT_EQ(Count("towary", "Kod = ?", {"NOWY"}), 0);
        EXPECT_EQ(S(QueryValue("SELECT Str1 FROM " + Tab("ewid") + " WHERE IDe = ?", {"L1"})
                        .toString()),
                  "100");
        // A reading taken in an editor left without a line is put back at once.
        TestUi().modalHandlers["TFpozAdd"] = [](QDialog* d) {
            auto* p = qobject_cast<TFpozAdd*>(d);
            p->PageCen->setCurrentWidget(p->TabNier);
            p->EnowE->setText("9");
            p->BwstE->click();
            p->Bkon->click();
            return p->result();
        };
        ed->BpozRClick();
        EXPECT_EQ(S(QueryValue("SELECT Str2 FROM " + Tab("ewid") + " WHERE IDe = ?", {"L1"})
                        .toString()),
                  "7");
        ed->Bkon->click();
        return ed->result();
    };
    ShowModal(ed);
}

TEST_P(SalesOpeningTest, TheBuyerFieldsKeepToTheirCharacters) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "VAT");
    auto type = [](QWidget* w, const QString& text) {
        for (QChar ch : text) {
            QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &k);
        }
    };
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        // The alias takes what a client's short name holds, Polish letters too; a refused key
        // is said at the field.
        ed->Ealias->clear();
        type(ed->Ealias, QString::fromUtf8("Gęślak Sp.-1#"));
        EXPECT_EQ(S(ed->Ealias->text()), "Gęślak Sp.-1");
        EXPECT_EQ(S(TestUi().LastHint()), S(KeyFilterHint(KeyFilterKind::Code)));
        EXPECT_EQ(TestUi().lastHintWidget, ed->Ealias);
        ed->ENIP->clear();
        type(ed->ENIP, "52-6x");
        EXPECT_EQ(S(ed->ENIP->text()), "52-6");
        ed->Enipx->setText("DE");
        type(ed->ENIP, "x");
        EXPECT_EQ(S(ed->ENIP->text()), "52-6x");
        ed->Bkon->click();
        return ed->result();
    };
    ShowModal(ed);
}

// Stands in for the print and send dialog: records what the save hands it.
class TPrintDialogProbe : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString CashVoucherID MEMBER CashVoucherID)
  public:
    QString CashVoucherID, voucherAtShow;
    QStringList shown;
    Q_INVOKABLE void ShowForDocument(const QString& kind, const QString& id, const QString& number,
                                     const QString& mail, const QString& alias,
                                     const QString& fiscalText) {
        voucherAtShow = CashVoucherID;
        shown = {kind, id, number, mail, alias, fiscalText};
    }
};

// The save from the window: the payment dialog before the write, the receipt paid in cash, and the
// fiscal receipt printed only once the document is committed; the print question; result 1.
TEST_P(SalesOpeningTest, TheSavePaysCommitsThenPrintsTheReceiptAndCloses) {
    RegisterSalesEditorScreens();
    RegisterPaymentScreens();
    struct Recorder : TSalesFiscalService {
        QStringList* seen;
        explicit Recorder(QStringList* s) : seen(s) {}
        bool Applies(const QString& kind, const QString& mode, bool) const override {
            return kind == "PAR" && mode == "N";
        }
        bool PrintReceipt(const QString& docId, QString*) override {
            *seen << QueryValue("SELECT Akt FROM " + Tab("faktury") + " WHERE ID = ?", {docId})
                             .toString() +
                         QueryValue("SELECT COUNT(*) FROM " + Tab("platn")).toString();
            return true;
        }
    };
    QStringList seen;
    SetSalesFiscalService(std::make_unique<Recorder>(&seen));
    // The print dialog as the save meets it: the voucher's receipt, then the document.
    QPointer<TPrintDialogProbe> printDialog;
    RegisterForm("TFfaktPDru", [&]() -> QDialog* { return printDialog = new TPrintDialogProbe; });
    auto unregister = qScopeGuard([] { UnregisterForm("TFfaktPDru"); });
    auto* ed = qobject_cast<TFfaktAddL*>(EnsureForm("TFfaktAddL"));
    ASSERT_TRUE(ed);
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "PAR");
    ClearField(ed, "ClientID");
    int paymentDialogs = 0;
    TestUi().modalHandlers["TFFaktZ"] = [&](QDialog*) {
        ++paymentDialogs;
        EXPECT_TRUE(seen.isEmpty());
        return int(QDialog::Accepted);
    };
    // The field's colour: lime while it holds an amount, the window's field colour at nought.
    auto lime = [&] { return ed->Ezap->palette().color(QPalette::Base) == QColor(0x00, 0xFF, 0x00); };
    auto plain = [&] {
        return ed->Ezap->palette().color(QPalette::Base) == ed->palette().color(QPalette::Base);
    };
    QString docId;
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        docId = ed->Draft.DocId();
        EXPECT_TRUE(plain());
        TSalesLine l;
        l.Kod = "USL";
        l.Nazw = "Usługa";
        l.TU = "U";
        l.il = 2;
        l.CN = 10;
        l.CB = 12.3;
        l.Vat = 23;
        l.NVat = "23";
        l.Typ = "PAR";
        EXPECT_TRUE(ed->Draft.AddLine(l)) << S(LastExecError);
        ed->Lines->SetLines({l});
        ed->RefreshTotals();
        ed->CBzap->setChecked(true);
        EXPECT_TRUE(lime()) << S(ed->Ezap->text());
        TestUi().Answer({mrYes});
        ed->Bzap->click();
        return ed->result();
    };
    EXPECT_EQ(ShowModal(ed), 1);
    SetSalesFiscalService(nullptr);
    EXPECT_EQ(paymentDialogs, 1);
    EXPECT_EQ(seen, QStringList{"T1"});
    EXPECT_EQ(TestUi().questions,
              QStringList{"Dokument został zapisany \rCzy chcesz go teraz wydrukować ?"});
    EXPECT_EQ(Count("faktury", "ID = ? AND Akt = 'T' AND Nr = 1", {docId}), 1);
    EXPECT_EQ(Count("platn", "ID LIKE 'KP%' AND Wart = 24.6"), 1);
    EXPECT_EQ(Count("spec", "IDf = ? AND Akt = 'T'", {docId}), 1);
    EXPECT_FALSE(ed->CashReceiptID.isEmpty());
    ASSERT_TRUE(printDialog);
    EXPECT_EQ(printDialog->voucherAtShow, ed->CashReceiptID);
    EXPECT_EQ(
        printDialog->shown,
        QStringList(
            {"PAR", docId,
             QueryValue("SELECT NrR FROM " + Tab("faktury") + " WHERE ID = ?", {docId}).toString(),
             "", "PARAGON", ""}));
}

// A receipt of a rate the fiscal printer has no letter for is refused before anything is
// written: no payment asked, no document committed, nothing printed, the editor stays open.
TEST_P(SalesOpeningTest, AReceiptOfARateWithoutAFiscalLetterIsRefusedBeforeTheSave) {
    RegisterSalesEditorScreens();
    RegisterPaymentScreens();
    struct Printer : TSalesFiscalService {
        QStringList* asked;
        int* printed;
        Printer(QStringList* a, int* p) : asked(a), printed(p) {}
        bool Applies(const QString& kind, const QString& mode, bool) const override {
            return kind == "PAR" && mode == "N";
        }
        bool CheckRates(const QStringList& rates, QString* error) override {
            *asked << rates;
            if (!rates.contains("5%")) return true;
            *error = "Nie znaleziono stawki VAT 5%";
            return false;
        }
        bool PrintReceipt(const QString&, QString*) override { return ++*printed, true; }
    };
    QStringList asked;
    int printed = 0;
    SetSalesFiscalService(std::make_unique<Printer>(&asked, &printed));
    auto restore = qScopeGuard([] { SetSalesFiscalService(nullptr); });
    auto* ed = qobject_cast<TFfaktAddL*>(EnsureForm("TFfaktAddL"));
    ASSERT_TRUE(ed);
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", "PAR");
    ClearField(ed, "ClientID");
    int paymentDialogs = 0;
    TestUi().modalHandlers["TFFaktZ"] = [&](QDialog*) {
        ++paymentDialogs;
        return int(QDialog::Accepted);
    };
    QString docId;
    bool stayedOpen = false;
    TestUi().modalHandlers["TFfaktAddL"] = [&](QDialog*) {
        docId = ed->Draft.DocId();
        QList<TSalesLine> lines;
        for (const auto& [code, rate, vat] : {std::tuple{"CHL", "23%", 23.0},
                                              std::tuple{"KS", "5%", 5.0},
                                              std::tuple{"KS2", "5%", 5.0}}) {
            TSalesLine l;
            l.Kod = code;
            l.Nazw = code;
            l.TU = "U";
            l.il = 1;
            l.CN = 10;
            l.CB = RoundTo(2, 10 * (1 + vat / 100));
            l.Vat = vat;
            l.NVat = rate;
            l.Typ = "PAR";
            EXPECT_TRUE(ed->Draft.AddLine(l)) << S(LastExecError);
            lines << l;
        }
        ed->Lines->SetLines(lines);
        ed->RefreshTotals();
        ed->CBzap->setChecked(true);
        ed->Bzap->click();
        stayedOpen = ed->result() != 1;
        EXPECT_EQ(S(TestUi().LastNotice()), "Nie znaleziono stawki VAT 5%");
        TestUi().Answer({mrYes});  // leaves without the save
        ed->Bkon->click();
        return ed->result();
    };
    ShowModal(ed);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(asked, (QStringList{"23%", "5%"}));  // each rate once
    EXPECT_EQ(paymentDialogs, 0);
    EXPECT_EQ(printed, 0);
    EXPECT_EQ(Count("faktury", "ID = ? AND Akt = 'T'", {docId}), 0);
    EXPECT_EQ(Count("platn", "1 = 1"), 0);
}

// Stands in for the margin receipt dialog that fills itself.
class TMarginReceiptProbe : public QDialog {
    Q_OBJECT
  public:
    QStringList prepared;
    Q_INVOKABLE void Prepare(const QString& id, const QString& number, double margin) {
        prepared = {id, number, QString::number(margin, 'f', 2)};
    }
};

// The margin receipt after a margin invoice's save: the dialog fills itself when it can, or
// gets its controls filled; it is shown modally either way.
TEST_P(SalesOpeningTest, TheMarginReceiptDialogGetsTheInvoiceAndItsMargin) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    auto unregister = qScopeGuard([] { UnregisterForm("TFfiskMar"); });
    QPointer<TMarginReceiptProbe> probe;
    RegisterForm("TFfiskMar", [&]() -> QDialog* { return probe = new TMarginReceiptProbe; });
    int shown = 0;
    TestUi().modalHandlers["TFfiskMar"] = [&](QDialog*) { return ++shown, 0; };
    ed->ShowMarginReceipt("F.1", "RMA/1/2026", 123);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->prepared, QStringList({"F.1", "RMA/1/2026", "123.00"}));
    EXPECT_EQ(probe->property("InvoiceId").toString(), "F.1");
    // A dialog without Prepare: its named controls.
    UnregisterForm("TFfiskMar");
    QPointer<QDialog> plain;
    RegisterForm("TFfiskMar", [&]() -> QDialog* {
        plain = new QDialog;
        plain->setObjectName("TFfiskMar");
        (new QLabel(plain))->setObjectName("La");
        (new QLineEdit(plain))->setObjectName("N2");
        (new QLabel(plain))->setObjectName("V2");
        (new QPlainTextEdit(plain))->setObjectName("Mt");
        return plain;
    });
    ed->ShowMarginReceipt("F.2", "RMA/2/2026", 123);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->findChild<QLabel*>("La")->text(), " <IMG src=\"idx:0\"> RMA/2/2026");
    EXPECT_EQ(plain->findChild<QLineEdit*>("N2")->text(), "123.00");
    EXPECT_EQ(plain->findChild<QLabel*>("V2")->text(),
              QString::number(VatFromGross(123, VatRateBasic), 'f', 2));
    EXPECT_EQ(plain->findChild<QPlainTextEdit*>("Mt")->toPlainText(),
              "Rozliczenie marży faktury RMA/2/2026");
    EXPECT_EQ(shown, 2);
}

// "Drukuj rozliczenie" on the margin page prints the annex of the document being edited.
TEST_P(SalesOpeningTest, TheMarginPagePrintsTheSettlementAnnex) {
    TFfaktAddL* ed = Editor();
    ASSERT_TRUE(ed);
    QStringList printed;
    TPrintBuilders saved = PrintBuilders();
    auto restore = qScopeGuard([&] { PrintBuilders() = saved; });
    PrintBuilders().marginSettlement = [&](const QString& id, int preview) {
        printed << id + ":" + QString::number(preview);
    };
    emit ed->PanMarOp->LinkClicked("DRROZM");
    EXPECT_EQ(TestUi().notices, QStringList{"Nie znaleziono dokumentu"});
    ed->Draft.Begin("F.9", "RMA", false);
    emit ed->PanMarOp->LinkClicked("DRROZM");
    EXPECT_EQ(printed, QStringList{"F.9:1"});
    ed->Draft.Finish();
}

INSTANTIATE_TEST_SUITE_P(Engines, SalesOpeningTest, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela

#include "SalesOpeningTest.moc"
