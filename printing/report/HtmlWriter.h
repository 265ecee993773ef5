#pragma once
// HTML export of prepared pages: one positioned block per page, every text escaped, pictures and
// bar codes embedded as PNG data.
#include <QString>

#include "printing/report/Layout.h"

namespace trovela::report {

QString HtmlDocument(const TPreparedReport& report);
bool WriteHtml(const TPreparedReport& report, const QString& fileName);

}  // namespace trovela::report
