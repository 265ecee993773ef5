#pragma once
// Preparing a report: the template is laid out once over its record sets into pages of placed
// items (millimetres from the paper's top-left corner); every output (screen, printer, PDF,
// JPEG/PNG, HTML) draws the same pages.
//
// Names in square brackets are answered in this order: [Page#], [TotalPages#], [Line#] (the row
// number in its data band, counted again in each group), [Date] (today, dd.MM.yyyy); report
// variables; totals; the value callback; the field of that name in the current row of the band's
// record set (for bands outside a data band: the first record set positioned on a row). A name
// nobody answers prints as an empty text.
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "printing/report/Barcode.h"
#include "printing/report/Markup.h"
#include "printing/report/RecordSet.h"
#include "printing/report/ReportModel.h"

namespace trovela::report {

// Where each record set stands while a band prints.
class TDataCursors {
  public:
    // The current row of a record set; RowCount() (past the end) once its band is done, -1 before.
    int Row(const QString& dataset) const;
    int Count(const QString& dataset) const;
    const TRecordSet* Records(const QString& dataset) const;
    // The field of the current row ("" when the set is not on a row).
    QString Field(const QString& dataset, const QString& field) const;

  private:
    friend class TLayoutEngine;
    struct Cursor {
        QString name;
        std::shared_ptr<const TRecordSet> records;
        int row = -1;
    };
    const Cursor* Find(const QString& dataset) const;
    std::vector<Cursor> cursors_;
};

struct TReportData {
    // Record sets by the name the data bands use ("ArrayDS").
    std::vector<std::pair<QString, std::shared_ptr<const TRecordSet>>> datasets;
    // Value callback: answers a name (or nullopt to leave it to the record set's fields).
    std::function<std::optional<QString>(const QString& name, const TDataCursors&)> getValue;
    // Called before a band prints, on a copy of its objects for this one printing: a template's
    // per-row rules (show a bar code only for some rows, change a colour).
    std::function<void(const TBand& band, std::vector<TReportObject>& objects, const TDataCursors&)>
        beforePrint;

    void SetDataset(const QString& name, std::shared_ptr<const TRecordSet> records);
    void SetDataset(const QString& name, TRecordSet records);
};

struct TTextLine {
    std::vector<TStyledRun> runs;
    double height = 0;  // mm
    double ascent = 0;  // mm
};

struct TPlacedItem {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QString band;
    QRectF rect;  // mm, page coordinates
    // Text
    std::vector<TTextLine> lines;
    TFontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    double gap = 0;
    QColor fill;
    TFrame frame;
    // Picture
    QImage picture;
    bool keepAspect = true;
    // Bar code
    std::shared_ptr<const TBarcodeShape> barcode;
    double moduleWidth = 0.33;

    // The printed text, lines joined by '\n', markup removed.
    QString Text() const;
};

struct TPreparedPage {
    double width = 210, height = 297;  // mm
    std::vector<TPlacedItem> items;

    const TPlacedItem* Find(const QString& objectName) const;
    std::vector<const TPlacedItem*> FindAll(const QString& objectName) const;
    QStringList Texts() const;
};

struct TPreparedReport {
    QString name;
    QString title;
    std::vector<TPreparedPage> pages;

    int PageCount() const { return int(pages.size()); }
    bool Empty() const { return pages.empty(); }
    // Adds the pages of another preparation, `times` times (copies of a document).
    void Append(const TPreparedReport& other, int times = 1);
};

// Lays the report out. The template is not changed.
TPreparedReport Prepare(const TReport& report, const TReportData& data);

// One preparation per caption (originals, copies): the variable is set to each caption in turn
// on a copy of the template and the pages are appended in that order.
TPreparedReport PrepareCopies(const TReport& report, const TReportData& data,
                              const QString& variable, const QStringList& captions);

}  // namespace trovela::report
