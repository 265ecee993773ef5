/*
 * Prints a correction note from a single `dok` row. The row's fields and the tagged values inside
 * its text fields become variables and memos of the preview's "frxNotaKor" template, which is then
 * prepared and shown. The template must already be available from the preview, so its resources
 * are registered before the first lookup.
 */
#include "printing/builders/CorrectionNotePrints.h"

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/ReportBlocks.h"
#include "printing/preview/TFPreview.h"

// Kept outside the namespace because Q_INIT_RESOURCE declares an external function and would look
// for it in the wrong scope inside one.
static void InitCorrectionNoteTemplates() { Q_INIT_RESOURCE(correction_note_templates); }

namespace trovela {

namespace {

// The addressee's record: the note's own client copy, and the receiver from its tagged copy.
QString NoteClientRecord(const TDataSet& ds) {
    // The receiver's values get names with a leading O, so they can share one record with the
    // client's own.
    const QString odb = ds.Str("Odb");
    return MakeTag(ds.Str("Nazw"), "N1") +
           MakeTag(ds.Str("Nazw2"), "N2") + MakeTag(ds.Str("Ulic"), "UL") +
           MakeTag(ds.Str("KodP"), "KP") + MakeTag(ds.Str("Mias"), "MI") +
           MakeTag(ds.Str("NIP"), "NIP") + MakeTag(ds.Str("NIPx"), "NIPX") +
           MakeTag("REGON", "REGPES") + MakeTag(GetTagValue(odb, "N1"), "ON1") +
           MakeTag(GetTagValue(odb, "UL"), "OUL") + MakeTag(GetTagValue(odb, "KP"), "OKP") +
           MakeTag(GetTagValue(odb, "MI"), "OMI") + MakeTag(GetTagValue(odb, "NIP"), "ONIP");
}

}  // namespace

void PrintCorrectionNoteNow(const QString& id) {
    // The static initialiser registers the resources on the first call and is skipped afterwards.
    static const bool once = (InitCorrectionNoteTemplates(), true);
    (void)once;
    TFPreview& p = EnsureFPreview();
    PrintKind = "NOTA";
    p.DocumentWord = "Nota korygujaca";
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {id})) {
        ShowNotice(LastExecError);
        return;
    }
    if (ds.Eof()) return;
    report::TReport* t = p.Template("frxNotaKor");
    if (!t) {
        ShowNotice(NoPrintoutNotice("frxNotaKor"));
        return;
    }
    auto& r = *t;
    // One text field carries four tagged values: the wrong text, the correct text and the two
    // names.
    const QString notk = ds.Str("Notk");
    r.SetVariable("typdok", "ORYGINAŁ");
    r.SetVariable("nrRej", ds.Str("NrR"));
    r.SetVariable("fak_nr", ds.Str("NrK"));
    r.SetVariable("fak_dnia", StoredDateToText(ds.Str("DWyK"), "."));
    r.SetVariable("datawyst", StoredDateToText(ds.Str("Dwy"), "."));
    r.SetVariable("tresc_kor", GetTagValue(notk, "BYLO"));
    r.SetVariable("tresc_praw", GetTagValue(notk, "JEST"));
    r.SetVariable("wyst", GetTagValue(notk, "WYST"));
    r.SetVariable("nab", GetTagValue(notk, "NAB"));
    p.DocumentNumber = ds.Str("NrR");
    r.SetMemoValue("Modbiorca", p.BuildBuyerBlock(NoteClientRecord(ds)));
    ds.Close();
    r.SetMemoValue("Msprzedawca", p.BuildSellerHeader(p.FirmData().NIPx, ""));
    LoadReportPicture(r, "Plogo", p.PrintSettings());
    p.FillFooterTexts(r, true);
    // The template has no line band: the record lists stay as they are.
    if (p.PrepareReport("frxNotaKor")) p.ShowPreview();
}

void InstallCorrectionNotePrints() { PrintBuilders().correctionNote = PrintCorrectionNoteNow; }

}  // namespace trovela
