#pragma once
// Lines brought into an open sales document from elsewhere, without the editor's widgets: invoice
// templates (goods rows "WG" 'S' with their `ewid` lines "wzor") kept, applied with a multiplier
// and a price change, and made from the lines of a document; the lines of offers, customer orders,
// goods issues and service orders; and the rows of a spreadsheet (.xls, .xlsx or delimited text
// through the shared readers). Each builder answers the lines to add; the editor adds them to its
// draft in one transaction (TSalesDraft::AddLines), so that either every line is written or none.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "sales/editor/SalesRecord.h"

namespace trovela {

// What the open document gives every line it takes.
struct TLineContext {
    QString kind, priceBasis = "N", number, alias, date;  // date "yyyyMMdd"
    QString currency = "PLN";
    double rate = 1;
    int priceLevel = 0;  // the index of CBrc: 0 → CN1/CB1 … 3 → CN4/CB4
    QString warehouse;   // the quick entry's warehouse (several warehouses)
};

// ---- templates ------------------------------------------------------------------------------

struct TTemplate {
    QString ID, Kod, Nazw;
};
struct TTemplateLine {
    QString IDe, code, name, warehouse;
    double quantity = 0;
};
// The live templates by code; the live lines of one by goods code. False with LastExecError.
bool LoadTemplates(QList<TTemplate>& out);
bool LoadTemplateLines(const QString& templateId, QList<TTemplateLine>& out);
// A new template named so: "" when written (its ID in *id), else the notice (a goods code of that
// name exists, cancelled cards included) or the database's text.
QString CreateTemplate(const QString& name, QString* id = nullptr);
// The template's code renamed (its name stays).
bool RenameTemplate(const QString& id, const QString& name);
// The template and its lines cancelled, and removed unless an exchange carried them; one
// transaction.
bool DeleteTemplate(const QString& id);
// A new template with one line per goods line of the document (services and lines without a
// code left out), in one transaction: "" or the notice / the database's text.
QString SaveLinesAsTemplate(const QString& name, const QList<TSalesLine>& lines,
                            QString* id = nullptr);

struct TLinesBuild {
    bool ok = true;  // false: a query failed (LastExecError) or the input was refused (error)
    QString error;
    QList<TSalesLine> lines;
    QStringList notices;    // what to tell the user (missing cards …)
    QStringList shortages;  // "Brak na stanie " + code + " " + catalogue number
};

// The template's lines at the document's price level: quantity × multiplier, price × (1 + change
// / 100). A line whose goods card is missing stops the list there (its notice; the lines before
// it stand).
TLinesBuild BuildTemplateLines(const QList<TTemplateLine>& lines, double multiplier,
                               double priceChange, const TLineContext& ctx);

// ---- other documents ------------------------------------------------------------------------

// The live lines of the offers or orders (`zamsy`, by position), copied with their prices and
// VAT; the goods card gives the purchase price, catalogue number, classification and group.
TLinesBuild BuildOfferOrderLines(const QStringList& sourceIds, const TLineContext& ctx);
// The live lines of the goods issues or service orders (their `spec` lines by IDwz or IDpz),
// copied with IDzr naming the line they came from and the units it carries (ilzr): they move
// only what they get more. An issue already invoiced refuses the whole import. `numbers` gets the
// numbers of the documents found, `clientId`/`clientAlias` the buyer of the last one found,
// `header` the header links of the last one (RejBOK, RejOF, RejPRO, OW, osOd).
struct TIssueImport {
    TLinesBuild build;
    QStringList numbers, found;
    QString clientId, clientAlias;
    TSalesHeader links;
    QHash<QString, QString> seenInvoices;  // each found: the invoice number (NrK) it held
};
TIssueImport BuildIssueLines(const QStringList& sourceIds, const TLineContext& ctx,
                             bool withoutLines = false);

// ---- spreadsheets ---------------------------------------------------------------------------

struct TSheetImport {
    QString path;
    QString colCode = "A", colCatalogue, colQuantity = "B", colPrice = "C", colName;
    int firstRow = 1, lastRow = 1;  // sheet rows, from 1
    bool onlyInStock = true;        // "Tylko gdy jest na stanie"
    bool allowUnknown = false;      // "Pozwól gdy nie ma w Kartotece"
};
// Reads the first sheet and checks the whole range first: a file that cannot be read, a column
// that is no column, or a quantity or price cell that is no number refuses the whole import with
// a text naming the row and the column; nothing is built then. Rows are matched to goods cards by
// code (else by catalogue number) in a few set-based look-ups.
TLinesBuild BuildSheetLines(const TSheetImport& in, const TLineContext& ctx);

}  // namespace trovela
