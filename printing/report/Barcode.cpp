/*
 * Turns a bar code's text into bars and digits in zint's own units, which can be scaled later
 * without encoding again. The type and data choose zint's symbology and input mode, zint builds a
 * vector drawing, and its parts are copied into the shape. Failures come back as a shape with an
 * error text and not as a null pointer.
 */
#include "printing/report/Barcode.h"

#include <zint.h>

namespace trovela::report {

namespace {

bool AllDigits(const QString& s) {
    // isDigit also accepts digits of other scripts, so the comparison with '9' limits the test to
    // 0 to 9.
    for (QChar c : s)
        if (!c.isDigit() || c.unicode() > '9') return false;
    return !s.isEmpty();
}

}  // namespace

std::shared_ptr<const TBarcodeShape> EncodeBarcode(BarcodeType type, const QString& dataIn,
                                                   bool withText) {
    auto shape = std::make_shared<TBarcodeShape>();
    const QString data = dataIn.trimmed();
    if (data.isEmpty()) {
        shape->error = "empty";
        return shape;
    }
    int symbology = BARCODE_CODE128;
    QString input = data;
    int inputMode = UNICODE_MODE;
    switch (type) {
        case BarcodeType::Ean13:
        case BarcodeType::Ean8: {
            const int full = type == BarcodeType::Ean13 ? 13 : 8;
            if (!AllDigits(data) || data.size() > full) {
                shape->error = "not digits";
                return shape;
            }
            // At full length zint checks the last digit and rejects a wrong one. Shorter data is
            // padded with leading zeros and zint adds the check digit: for EAN-8, "12345" becomes
            // "0012345".
            if (data.size() == full) {
                symbology = BARCODE_EANX_CHK;
            } else {
                symbology = BARCODE_EANX;
                input = data.rightJustified(full - 1, '0');
            }
            inputMode = DATA_MODE;
            break;
        }
        case BarcodeType::Code128:
            symbology = BARCODE_CODE128;
            break;
        case BarcodeType::Ean128A:
        case BarcodeType::Ean128B:
        case BarcodeType::Ean128C:
            if (data.startsWith('(')) {
                symbology = BARCODE_GS1_128;
                inputMode = GS1_MODE | GS1PARENS_MODE;
            } else {
                // Code 128B keeps zint from switching to code set C; the other two kinds leave the
                // choice of sets to zint.
                symbology = type == BarcodeType::Ean128B ? BARCODE_CODE128B : BARCODE_CODE128;
            }
            break;
    }

    zint_symbol* sym = ZBarcode_Create();
    if (!sym) {
        shape->error = "no memory";
        return shape;
    }
    sym->symbology = symbology;
    sym->input_mode = inputMode;
    sym->show_hrt = withText ? 1 : 0;
    const QByteArray bytes = input.toUtf8();
    int rc = ZBarcode_Encode(sym, reinterpret_cast<const unsigned char*>(bytes.constData()),
                             int(bytes.size()));
    // Codes below ZINT_ERROR are success or warnings, so a symbol with a warning is still drawn.
    if (rc < ZINT_ERROR) rc = ZBarcode_Buffer_Vector(sym, 0);
    if (rc >= ZINT_ERROR || !sym->vector) {
        // The text belongs to the symbol and must be copied before the symbol is deleted.
        shape->error = QString::fromUtf8(sym->errtxt);
        if (shape->error.isEmpty()) shape->error = "encoding failed";
        ZBarcode_Delete(sym);
        return shape;
    }
    const zint_vector* v = sym->vector;
    shape->width = v->width;
    shape->height = v->height;
    // Starting from the opposite ends lets the first bar set both limits.
    double minX = v->width, maxX = 0;
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        shape->bars.emplace_back(r->x, r->y, r->width, r->height);
        minX = std::min<double>(minX, r->x);
        maxX = std::max<double>(maxX, r->x + r->width);
    }
    for (const zint_vector_string* s = v->strings; s; s = s->next) {
        TBarcodeShape::Text t;
        t.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        t.baseline = QPointF(s->x, s->y);
        t.size = s->fsize;
        t.halign = s->halign;
        shape->texts.push_back(t);
    }
    // Units per module: the bars span sym->width modules.
    const double unitsPerModule = sym->width > 0 ? (maxX - minX) / sym->width : 1;
    shape->modules = unitsPerModule > 0 ? v->width / unitsPerModule : v->width;
    ZBarcode_Delete(sym);
    return shape;
}

}  // namespace trovela::report
