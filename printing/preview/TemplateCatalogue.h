#pragma once
// The report templates of the program: every printed kind has one template, kept as a readable
// JSON resource (":/templates/<name>.json"). A template listed here whose resource is not there
// yet has no builder: the preview refuses to print, save or mail it.
#include <QString>
#include <optional>
#include <vector>

#include "printing/report/ReportModel.h"

namespace trovela {

enum class TemplatePage { A4Portrait, A4Landscape, A5Landscape };

struct TTemplateInfo {
    const char* name;
    TemplatePage page;
    const char* prints;
};

// The 64 templates of the preview window, in their fixed order.
const std::vector<TTemplateInfo>& TemplateCatalogue();
const TTemplateInfo* FindTemplateInfo(const QString& name);
// True when the template's resource is built into the program.
bool TemplateAvailable(const QString& name);
// The template read from its resource; nullopt (the reason in *error) when it has none.
std::optional<report::TReport> LoadPreviewTemplate(const QString& name, QString* error = nullptr);

// The template that prints the preview's document kind: VZA the advance invoice with order lines
// when `advanceWithOrderLines`, bills, receipts, exports, corrections and the other kinds by
// their codes, any other kind beginning with "V" and PRO the VAT invoice. "" for a kind that no
// template prints (lists and reports print the pages they hold; "INW" and "INWARK" are printed
// with their own templates).
QString TemplateForPrintKind(const QString& kind, bool advanceWithOrderLines);

}  // namespace trovela
