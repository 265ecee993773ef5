/*
 * Splits a $BBGGRR number into a QColor: $BFEFFF gives red FF, green EF, blue BF.
 */
#include "core/Globals.h"

namespace trovela {

QColor DelphiColour(unsigned bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

}  // namespace trovela
