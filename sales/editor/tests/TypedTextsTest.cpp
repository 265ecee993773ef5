// Codes and texts typed with quotes are written as typed wherever the sales documents keep them,
// on the schema's own tables of every engine: the values are bound, so an apostrophe or a double
// quote needs no swap, and a code written so is found again by the card, the line or the document
// that names it.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "clients/ClientRecord.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Spreadsheet.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"
#include "sales/corrections/CorrectionNotes.h"
#include "sales/editor/MarginCosts.h"
#include "sales/editor/SalesBuyer.h"
#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesImport.h"
#include "sales/editor/SalesRecord.h"
#include "sales/recurring/RecurringRecords.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::S;

// An apostrophe, double quotes and a backquote, as a user may type them in a code or a text.
const QString kTyped = QStringLiteral("O'Hara \"Duo\" 5' `x`");
// A template is kept as a goods code of its own, so it needs another one.
const QString kTemplate = QStringLiteral("Zestaw 'A' \"B\"");

// Fixture run once per database engine. It gives the test a fresh set of firm tables and stands in
// for the running program by pointing the globals Fkontrol and dane at objects it owns, so those
// objects must live until TearDown has cleared the pointers.
class TypedTextsTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before any table is touched. The check after CreateFirmTestTables has
        // the same reason.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "faktury", "dok", "dziennik", "ewid",
                                    "fakturycyk", "klienci", "uzyt", "firmy"});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        // The global is set before LoadSettings runs, so code reached from there through dane
        // already meets this session.
        dane = &session_;
        ASSERT_TRUE(session_.LoadSettings());
        test::TestUi().Reset();
    }
    // GoogleTest calls this even when SetUp skipped or failed, so each step must also work on a
    // half-built fixture; resetting an empty kontrol_ does nothing. The globals are cleared before
    // the object goes, so neither is left pointing at freed memory, and the base class, set up
    // first, is torn down last.
    void TearDown() override {
        dane = nullptr;
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    std::unique_ptr<TFkontrol> kontrol_;
    Tdane session_;
};

// One table of cases runs in order on the same tables, and later cases use what earlier ones
// wrote: the bank case reads the definition FC1, the rename needs templateId, and the last check
// needs the renamed template. Moving or removing a case can therefore break others.
TEST_P(TypedTextsTest, QuotesAreKeptAsTypedWhereverTheyAreWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A goods card whose code and name hold the quotes.
    ASSERT_EQ(InsertRow("towary", {{"ID", QString("T.Q")},      {"Kod", kTyped},
                                   {"Nazw", kTyped},            {"Mag", QString("1")},
                                   {"TU", QString("T")},        {"JM", QString("szt")},
                                   {"STAN", 10.0},              {"CB1", 12.3},
                                   {"CN1", 10.0},               {"Vat", 23.0},
                                   {"NVat", QString("23%")},    {"Akt", QString("N")},
                                   {"Anul", QString("N")},      {"Wers", 0}}),
              1)
        << S(LastExecError);

    // One place where a text is kept. The loop calls write first and then kept, which reads the
    // data back by its own route. An empty list from kept means that the reading failed.
    struct Case {
        const char* place;
        // Writes the typed text; "" when written, else the refusal.
        std::function<QString()> write;
        // What was kept, each to equal the typed text.
        std::function<QStringList()> kept;
        // Entries that stop after two lambdas keep this default; the template cases give kTemplate
        // as a fourth value.
        QString typed = kTyped;
    };
    // The lambdas capture these by reference, so an id filled in by one write is seen by later
    // lambdas. They are declared before the table and so outlive it.
    QString templateId, definitionId = "FC1", lineId;
    const Case cases[] = {
        {"a margin invoice's acquisition cost",
         [] {
             TSalesHeader h;
             h.ID = "RMA1";
             h.Typ = "RMA";
             h.Wart = 246;
             if (!WriteDraftHeader("faktury", h, true, true)) return LastExecError;
             return AddMarginCost({"RMA1", "FM/1", "23%", 246},
                                  {{}, kTyped, kTyped, "20240301", 100});
         },
         [] {
             QList<TMarginCost> rows;
             // Exactly one row is expected for RMA1. Anything else gives the empty list, which the
             // loop reports as a failure.
             if (!LoadMarginCosts("RMA1", rows) || rows.size() != 1) return QStringList{};
             return QStringList{rows[0].Opis, rows[0].Fakt};
         }},
        {"a recurring invoice's line: its goods code and its text",
         [&] {
             TRecurringHeader h;
             h.ID = definitionId;
             h.Rej = "FV";
             h.recipients = {"ABC"};
             h.Dnext = "20240110";
             // The header goes in before its line, since the line is saved under definitionId. The
             // amounts agree with the rate: 10 net at 23% is 12.3 gross.
             if (!SaveDefinitionHeader(h, true)) return LastExecError;
             TRecurringLine l;
             l.Nazw = kTyped;
             l.Inf = kTyped;
             l.qty = 1;
             l.net = 10;
             l.gross = 12.3;
             l.vatLabel = "23%";
             l.rate = 23;
             lineId = SaveDefinitionLine(l, definitionId);
             // The save hands back the new line's id, and an empty one means failure; the id is
             // kept because the reading below asks for that very line.
             return lineId.isEmpty() ? LastExecError : QString();
         },
         [&] {
             TRecurringLine l;
             if (!LoadDefinitionLine(lineId, l)) return QStringList{};
             return QStringList{l.Nazw, l.Inf};
         }},
        {"the recurring invoices' bank and account",
         [] { return SwapDefinitionAccounts(kTyped, kTyped) ? QString() : LastExecError; },
         [&] {
             TRecurringHeader h;
             // The swap was given no definition id, so its effect is looked for in the header that
             // the previous case saved.
             if (!LoadDefinitionHeader(definitionId, h)) return QStringList{};
             return QStringList{h.Bank, h.BankN};
         }},
        {"a correction note's four texts",
         [] {
             TCorrectionNote n;
             n.ID = "N1";
             n.Rej = "NKO";
             ProposeNoteNumber(n, QDate(2024, 5, 10));
             n.Dwy = "20240510";
             n.IDk = "K1";
             n.Alias = "ABC";
             n.NrK = "FV/1/2024";
             n.DwyK = "20240105";
             // All four fields get the same text, so a single expected value serves for each of
             // them when they are read back.
             n.issuer = n.buyer = n.wrongText = n.correctText = kTyped;
             const QString r = SaveCorrectionNote(n, true);
             // Success is reported here as "OK", while the loop expects an empty string, so the
             // one is turned into the other and a refusal passes through unchanged.
             return r == "OK" ? QString() : r;
         },
         [] {
             TCorrectionNote n;
             if (!LoadCorrectionNote("N1", n)) return QStringList{};
             return QStringList{n.issuer, n.buyer, n.wrongText, n.correctText};
         }},
        {"an invoice template's code",
         [&] { return CreateTemplate(kTemplate, &templateId); },
         [] {
             QList<TTemplate> t;
             // Only one template exists at this point and during the rename, so the first element
             // is the one meant.
             if (!LoadTemplates(t) || t.size() != 1) return QStringList{};
             return QStringList{t[0].Kod};
         },
         kTemplate},
        {"an invoice template renamed",
         [&] {
             // The template already bears kTemplate, so it is first renamed to "X"; otherwise a
             // rename that wrote nothing would still pass.
             if (!RenameTemplate(templateId, "X")) return LastExecError;
             return RenameTemplate(templateId, kTemplate) ? QString() : LastExecError;
         },
         [] {
             QList<TTemplate> t;
             if (!LoadTemplates(t) || t.size() != 1) return QStringList{};
             return QStringList{t[0].Kod};
         },
         kTemplate},
        {"a template made of the document's lines, and its lines applied",
         [] {
             TSalesLine l;
             l.Kod = kTyped;
             l.Nazw = kTyped;
             l.TU = "T";
             l.il = 2;
             l.Mag = "1";
             return SaveLinesAsTemplate("Z LINII", {l});
         },
         [] {
             QList<TTemplate> t;
             if (!LoadTemplates(t)) return QStringList{};
             QList<TTemplateLine> lines;
             // There are two templates by now, so the new one is picked by its code. If it is not
             // found, lines stays empty and the size check below fails the case.
             for (const TTemplate& x : t)
                 if (x.Kod == "Z LINII" && !LoadTemplateLines(x.ID, lines)) return QStringList{};
             if (lines.size() != 1) return QStringList{};
             TLineContext ctx;
             ctx.kind = "VAT";
             const TLinesBuild b = BuildTemplateLines(lines, 1, 0, ctx);
             if (b.lines.size() != 1) return QStringList{};
             // Code and name are compared twice: as stored in the template, and again after the
             // stored lines were turned back into document lines.
             return QStringList{lines[0].code, lines[0].name, b.lines[0].Kod, b.lines[0].Nazw};
         }},
        {"spreadsheet rows: the card's line and a line of goods not in the card file",
         [&] {
             SpreadsheetWriter x(dir.filePath("poz.xlsx"));
             // The first row leaves column E empty, so the name expected for it cannot come from
             // that column. The second row has the code NOWY, which the test puts on no card, and
             // brings its typed name in column E.
             x.WriteText(0, 0, kTyped);
             x.WriteNumber(0, 1, 1);
             x.WriteNumber(0, 2, 0);
             x.WriteText(1, 0, "NOWY");
             x.WriteNumber(1, 1, 1);
             x.WriteNumber(1, 2, 5);
             x.WriteText(1, 4, kTyped);
             return x.Close() ? QString() : x.Error();
         },
         [&] {
             TSheetImport in;
             in.path = dir.filePath("poz.xlsx");
             // The writer counts columns and rows from 0 and the import names them as a sheet
             // does: index 4 is column E, and rows 0 and 1 are rows 1 and 2, hence lastRow 2.
             in.colName = "E";
             in.lastRow = 2;
             in.allowUnknown = true;
             in.onlyInStock = false;
             TLineContext ctx;
             ctx.kind = "VAT";
             const TLinesBuild b = BuildSheetLines(in, ctx);
             if (b.lines.size() != 2) return QStringList{};
             // NOWY's own code is left out because it holds no quotes; only its name is a typed
             // text.
             return QStringList{b.lines[0].Kod, b.lines[0].Nazw, b.lines[1].Nazw};
         }},
        {"the buyer's name taken from the client card",
         [] { return QString(); },
         [] {
             TClientRecord c;
             c.ID = "K1";
             c.Nazw = kTyped;
             // This case stores nothing, so its write is empty and the card is built in memory.
             // Trimming leaves spaces around the name out of the comparison; kTyped has none at
             // its ends.
             return QStringList{BuyerFromCard(c, "N", "VAT").Name.trimmed()};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        // ASSERT ends the whole test at the first refused write, as later cases may rest on it.
        // The comparisons below use EXPECT, so every kept text of a case is reported.
        ASSERT_EQ(S(c.write()), "");
        const QStringList kept = c.kept();
        // Without this check an empty list would run the loop below zero times and the case would
        // pass with nothing compared.
        ASSERT_FALSE(kept.isEmpty()) << S(LastExecError);
        for (const QString& k : kept) EXPECT_EQ(S(k), S(c.typed));
    }
    // A template's code is found again as typed: a second one of that code is refused.
    EXPECT_EQ(S(CreateTemplate(kTemplate)),
              S("Wzorzec zapisywany jest w Kartotece Towarów, jest już pozycja z kodem " + kTemplate));
}

INSTANTIATE_TEST_SUITE_P(Engines, TypedTextsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
