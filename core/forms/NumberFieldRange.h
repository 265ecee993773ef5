#pragma once
// The range of a number field. Without a range of its own a number field takes what a column can
// keep: NumberHint (NumberField.h) refuses a number beyond ±MaxStoredNumber, and a whole number
// beyond the 32-bit range of a whole-number column (ColumnBounds.h).
#include <QString>

class QLineEdit;

namespace trovela {

// The hint at a number field whose number is outside the field's range.
QString NumberRangeHint(double min, double max);

// NumberHint within min..max (inclusive).
QString NumberHint(const QString& text, bool wholeOnly, double min, double max);

// Narrows the numbers the field takes to min..max (the checks refuse others with
// NumberRangeHint); without it a field takes what its column can keep.
void SetNumberFieldRange(QLineEdit* field, double min, double max);

}  // namespace trovela
