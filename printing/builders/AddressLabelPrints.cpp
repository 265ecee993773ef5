#include "printing/builders/AddressLabelPrints.h"

#include <QtMath>

#include "printing/preview/DocumentPrints.h"
#include "printing/preview/TFPreview.h"

namespace trovela {

void BuildAddressLabels(const QStringList& entries, int columns, bool cards, bool frame,
                        const QFont& font, int labelMargin, int leftRight, int topBottom,
                        int rows) {
    // The settings give the text's distance from the label's edge in screen pixels (1/96 inch);
    // the report engine measures in millimetres.
    const int gapMm = qRound(labelMargin * 25.4 / 96.0);
    EnsureFPreview().PrintAddressLabels(entries, columns, rows, topBottom, leftRight, gapMm, font,
                                        frame, cards);
}

void InstallAddressLabelPrints() { PrintBuilders().addressLabels = &BuildAddressLabels; }

}  // namespace trovela
