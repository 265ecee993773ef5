/*
 * Resolves template names and document kinds to the JSON report templates of the preview. Names go
 * through one fixed table, ignoring case, and the table's spelling builds the resource path, so an
 * unlisted name gives no path at all. TemplateAvailable and LoadPreviewTemplate share that lookup,
 * which also registers the resources on its first run. TemplateForPrintKind stands apart from the
 * table: it turns a kind into a name that a caller can hand to the loader, and its empty answer is
 * refused there like an unknown name.
 */
#include "printing/preview/TemplateCatalogue.h"

#include <QFile>

#include "printing/report/TemplateFile.h"

// The template resources live in this folder's object library; naming their initialiser here
// keeps them in every program that links the library.
static void InitTemplateResources() { Q_INIT_RESOURCE(templates); }

namespace trovela {

// The table is built at the first call and stays until the program ends. It is const and does not
// grow afterwards, so references and pointers to its entries remain valid, and the texts in it are
// string literals that nobody has to free.
const std::vector<TTemplateInfo>& TemplateCatalogue() {
    // The spelling of a name is part of the resource path, and resource paths are case-sensitive:
    // "FrxPrzelew" is looked for as ":/templates/FrxPrzelew.json". Keep a name and its file in
    // step, in plain ASCII because the names are read as Latin-1. Two names differing just in case
    // would clash, as the search stops at the first.
    static const std::vector<TTemplateInfo> list = {
        {"frxFakRR", TemplatePage::A4Portrait,
         "VAT RR invoice for a purchase from a lump-sum farmer"},
        {"frxFakVat", TemplatePage::A4Portrait,
         "VAT invoice, pro-forma and the other kinds beginning with V"},
        {"frxRachunek", TemplatePage::A4Portrait, "bill RAC and margin invoices RMA, RZA"},
        {"frxFakVatNaStr", TemplatePage::A5Landscape, "VAT invoice on a half page"},
        {"frxFakVatNaStrShow", TemplatePage::A4Portrait,
         "A4 sheet carrying two prepared half pages (pictures Pstr1, Pstr2)"},
        {"frxFakEX", TemplatePage::A4Portrait, "export and intra-community supply invoice"},
        {"frxFakKOR", TemplatePage::A4Portrait, "correction invoice"},
        {"frxWezw", TemplatePage::A4Portrait, "payment demand and reminder"},
        {"frxKartoteki", TemplatePage::A4Portrait, "goods register (stock sheet)"},
        {"frxRdowMag", TemplatePage::A4Portrait, "goods receipt PZ"},
        {"frxRejZak", TemplatePage::A4Landscape, "purchase VAT register"},
        {"frxRejSprz", TemplatePage::A4Landscape, "sales VAT register"},
        {"frxKPKW", TemplatePage::A4Portrait, "cash voucher KP or KW"},
        {"frxRapKas", TemplatePage::A4Portrait, "cash report"},
        {"frxFakEXU", TemplatePage::A4Portrait, "export invoice valued in PLN"},
        {"frxWZ", TemplatePage::A4Portrait,
         "goods issue WZ, ZWZ, internal issue RW, internal receipt PW"},
        {"frxNotaKor", TemplatePage::A4Portrait, "correction note"},
        {"frxZamowienie", TemplatePage::A4Portrait, "customer order"},
        {"frxOferta", TemplatePage::A4Portrait, "offer"},
        {"frxCennik", TemplatePage::A4Portrait, "price list"},
        {"frxFaktKoncowa", TemplatePage::A4Portrait, "final invoice after advances"},
        {"frxFakKontrah", TemplatePage::A4Portrait, "a client's invoice statement"},
        {"frxEtykiety", TemplatePage::A4Portrait, "address labels, three columns"},
        {"frxMM", TemplatePage::A4Portrait, "transfer between warehouses MM"},
        {"FrxPrzelew", TemplatePage::A4Portrait, "bank transfer order or cash deposit form"},
        {"frxTaxFree", TemplatePage::A4Landscape, "Tax Free refund form"},
        {"frxSPECMAG", TemplatePage::A4Portrait,
         "warehouse goods list of a reservation or an invoice"},
        {"frxFaktZaliczkowa", TemplatePage::A4Portrait, "advance invoice with the ordered items"},
        {"frxInwArk", TemplatePage::A4Portrait, "stocktaking sheet"},
        {"frxInw", TemplatePage::A4Portrait, "stocktaking reports"},
        {"frxParagon", TemplatePage::A4Portrait, "receipt printout"},
        {"frxFakWew", TemplatePage::A4Portrait, "internal VAT invoice"},
        {"frxOplata", TemplatePage::A4Portrait, "fee document of kind OPL"},
        {"frxHDI", TemplatePage::A4Portrait, "commercial identification document for meat"},
        {"frxZamDost", TemplatePage::A4Portrait, "supplier order"},
        {"frxRejSpEx", TemplatePage::A4Landscape, "export sales register"},
        {"frxRejZakImp", TemplatePage::A4Landscape, "register of purchases in a currency"},
        {"frxRozlVM", TemplatePage::A4Portrait, "settlement annex of a VAT margin invoice"},
        {"frxKZ", TemplatePage::A4Portrait, "purchase correction"},
        {"frxNoOdsXX", TemplatePage::A4Portrait, "interest note, layout with due-date columns"},
        {"frxNoOds", TemplatePage::A4Portrait, "interest note"},
        {"frxRejRR", TemplatePage::A4Landscape, "register of VAT RR invoices"},
        {"frxUmKom", TemplatePage::A4Portrait, "consignment agreement"},
        {"frxKartKom", TemplatePage::A4Portrait, "consignment stock card"},
        {"frxZLEC", TemplatePage::A4Portrait, "service (repair) order"},
        {"frxRycz", TemplatePage::A4Portrait, "sales summary by lump-sum tax rates"},
        {"frxSpDz", TemplatePage::A4Portrait, "daily sales"},
        {"frxZLECpot", TemplatePage::A4Portrait, "acceptance note of a service order"},
        {"frxRapVISA", TemplatePage::A4Portrait, "card payment report"},
        {"frxRejVM", TemplatePage::A4Portrait, "VAT margin register"},
        {"frxDEP", TemplatePage::A4Portrait, "deposit acceptance or return"},
        {"frxRyczDz", TemplatePage::A4Portrait, "daily summary of undocumented sales"},
        {"frxCMR", TemplatePage::A4Portrait, "CMR consignment note"},
        {"frxZlecTr", TemplatePage::A4Portrait, "transport service order"},
        {"frxFakVatP", TemplatePage::A4Portrait,
         "VAT invoice with a bank transfer form under it (kind VATP)"},
        {"frxEXSpec", TemplatePage::A4Portrait, "goods list attached to an export invoice"},
        {"frxEtykietyT", TemplatePage::A4Portrait, "goods labels, three columns"},
        {"frxZLECodb", TemplatePage::A4Portrait, "pickup note of a service order"},
        {"frxWNT", TemplatePage::A4Portrait, "intra-community acquisition invoice"},
        {"frxKompensata", TemplatePage::A4Portrait, "compensation (offset) notice"},
        {"frxKPIR", TemplatePage::A4Landscape, "page of the revenue and expense ledger"},
        {"frxSpAsort", TemplatePage::A4Portrait, "daily sales by item"},
        {"frxNKold", TemplatePage::A4Portrait, "accounting note, older layout"},
        {"frxNK", TemplatePage::A4Portrait, "accounting note"},
    };
    return list;
}

// Compares whole names without regard to case: "FRXINW" finds "frxInw" but not "frxInwArk". The
// pointer leads into the static table and must not be deleted; an unknown or empty name gives
// nullptr.
const TTemplateInfo* FindTemplateInfo(const QString& name) {
    for (const auto& t : TemplateCatalogue())
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

namespace {

// Gives the path for a listed name, "FRXWZ" becoming ":/templates/frxWZ.json", and an empty string
// for an unlisted one. It does not check that the resource exists; both callers do that
// themselves.
QString ResourceOf(const QString& name) {
    // The static makes the registration run once, before the first path is handed out; without it
    // a lookup could miss resources that are linked in. The initialiser is a function outside the
    // namespace because Q_INIT_RESOURCE cannot be used inside one.
    static const bool once = (InitTemplateResources(), true);
    (void)once;
    const TTemplateInfo* info = FindTemplateInfo(name);
    return info ? ":/templates/" + QLatin1String(info->name) + ".json" : QString();
}

}  // namespace

bool TemplateAvailable(const QString& name) {
    const QString res = ResourceOf(name);
    return !res.isEmpty() && QFile::exists(res);
}

std::optional<report::TReport> LoadPreviewTemplate(const QString& name, QString* error) {
    const QString res = ResourceOf(name);
    // Two cases end here with the same message: a name that is not in the table, and a listed one
    // whose resource is absent. The error pointer may be null, so it is tested before the text is
    // written.
    if (res.isEmpty() || !QFile::exists(res)) {
        if (error) *error = "brak wzoru wydruku " + name;
        return std::nullopt;
    }
    auto r = report::LoadTemplateFile(res, error);
    // A template without a name of its own takes the name as the caller wrote it, which can differ
    // in case from the table's.
    if (r && r->name.isEmpty()) r->name = name;
    return r;
}

// The order of the tests matters. The exact codes come first and the "V" prefix last; moved up,
// the prefix would send VZA, VRR, VKO, VWE and VATP to the plain VAT invoice. Case is ignored, and
// the flag has a say for VZA alone.
QString TemplateForPrintKind(const QString& kind, bool advanceWithOrderLines) {
    const QString k = kind.toUpper();
    if (k == "INWARK") return "frxInwArk";
    if (k == "INW") return "frxInw";
    if (k == "VZA") return advanceWithOrderLines ? "frxFaktZaliczkowa" : "frxFakVat";
    if (k == "RAC" || k == "RMA" || k == "RZA") return "frxRachunek";
    if (k == "PAR") return "frxParagon";
    if (k == "OPL") return "frxOplata";
    // Kind and template names do not pair up here: EXU shares frxFakEX with EXP, while frxFakEXU
    // belongs to EXWYC and EXWYCVM below.
    if (k == "EXP" || k == "EXU") return "frxFakEX";
    if (k == "EXSPEC") return "frxEXSpec";
    if (k == "EXWYC" || k == "EXWYCVM") return "frxFakEXU";
    if (k == "KOR" || k == "KRR" || k == "KEX" || k == "ZAT" || k == "KMA" || k == "KPA")
        return "frxFakKOR";
    if (k == "VRR") return "frxFakRR";
    if (k == "VKO" || k == "RKO") return "frxFaktKoncowa";
    if (k == "VWE") return "frxFakWew";
    if (k == "NOTA") return "frxNotaKor";
    if (k == "KZK") return "frxKZ";
    if (k == "VATP") return "frxFakVatP";
    if (k.startsWith('V') || k == "PRO") return "frxFakVat";
    // Reached for example by "WZ", which matches no code and does not start with "V", and by an
    // empty kind.
    return {};
}

}  // namespace trovela
