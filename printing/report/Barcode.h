#pragma once
// Bar codes of printouts (EAN-13, EAN-8, Code 128 and GS1-128), encoded with zint into bars and
// digits that the renderer scales into the object's box.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

#include "printing/report/ReportModel.h"

namespace trovela::report {

struct TBarcodeShape {
    struct Text {
        QString text;
        QPointF baseline;  // symbol units
        double size = 0;   // font height, symbol units
        int halign = 0;    // 0 centre, 1 left, 2 right
    };
    double width = 0, height = 0;  // symbol units, quiet zones and digits included
    double modules = 0;            // the width in modules (X-dimensions)
    std::vector<QRectF> bars;
    std::vector<Text> texts;
    QString error;  // why nothing can be drawn (bad digits, wrong check digit, empty data)
    bool Valid() const { return error.isEmpty() && !bars.empty(); }
};

// EAN-13 takes 12 digits (the check digit is added) or 13 (checked); EAN-8 7 or 8. Code 128
// takes any text. The EAN-128 kinds take GS1 data with the application identifiers in
// parentheses ("(01)05901234123457"); other data is printed as plain Code 128.
std::shared_ptr<const TBarcodeShape> EncodeBarcode(BarcodeType type, const QString& data,
                                                   bool withText);

}  // namespace trovela::report
