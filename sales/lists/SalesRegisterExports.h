#pragma once
// The spreadsheet exports of the sales register: the listed documents ("Excel, OpenOffice") and
// the list of their lines ("Specyfikacji WZ"), each read in a fixed number of statements
// whatever the number of documents.
#include "core/forms/SqlRowModel.h"
#include "sales/lists/SalesRegisterQuery.h"

namespace trovela {

// 23 columns; the cost, net income and profitability only with costs shown (the right C1).
bool SalesListExportTable(const TSalesFilter& f, bool withCosts, TExportTable& table);
// 9 columns; the lines of each listed document, then its "Razem" row with the purchase value
// and an empty row.
bool SalesLineSpecificationTable(const TSalesFilter& f, TExportTable& table);

}  // namespace trovela
