#pragma once
// The lines of a saved sales document written to a file that another program reads: a small XML
// file and the semicolon-separated text of the Morvask accounting program, both windows-1250. The
// file is replaced only once it has been written in full.
#include <QString>

namespace trovela {

// The file texts of the document's live lines, in line order; empty when it has no live line.
QString SalesLinesXml(const QString& documentId);
QString SalesLinesMorvask(const QString& documentId);

// The print dialog's buttons: ask for the file, write it, tell the user. A document without live
// lines gets "Nie znaleziono pozycji dokumentu" and no file.
void ExportSalesLinesToXml(const QString& documentId);
void ExportSalesLinesToMorvask(const QString& documentId);

}  // namespace trovela
