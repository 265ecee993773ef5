/*
 * Marks line edits as number fields and checks their text when a form saves. The mark and an
 * optional range are kept as dynamic properties on the line edit, so a field needs no class of its
 * own and the checks can read the settings back from the widget. Typing is filtered by character
 * only. The checks then parse the text, compare the number with the range and give a hint, where
 * an empty hint means the text is accepted.
 */
#include "core/forms/NumberField.h"
#include "core/forms/NumberFieldRange.h"

#include <QLineEdit>
#include <QLocale>
#include <cmath>
#include <QValidator>

#include "core/ColumnBounds.h"
#include "core/Ui.h"
#include "core/Values.h"

namespace trovela {

namespace {

constexpr char kNumberProperty[] = "trovelaNumberField";  // "number" or "whole"

// Lets through only the characters a number is written with; whether the whole text is a number
// is the save's check (an unfinished text such as "-" or "1 " must stay typeable, and the field's
// own signals must not wait for an acceptable text).
class TNumberCharsValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (QChar c : input) {
            // Order and number of signs are not looked at: "1-2,,3" passes here and is left to the
            // parsing in NumberHint. Both no-break spaces are let through along with the plain
            // one, and an empty text is Acceptable.
            const bool ok = (c >= u'0' && c <= u'9') || c == u',' || c == u'.' || c == u'-' ||
                            c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
            if (!ok) return Invalid;
        }
        return Acceptable;
    }
};

constexpr char kMinProperty[] = "trovelaNumberMin";
constexpr char kMaxProperty[] = "trovelaNumberMax";

bool WholeOnly(const QWidget* field) {
    return field && field->property(kNumberProperty).toString() == QLatin1String("whole");
}

double DefaultMin(bool wholeOnly) { return wholeOnly ? double(MinStoredWhole) : -MaxStoredNumber; }
double DefaultMax(bool wholeOnly) { return wholeOnly ? double(MaxStoredWhole) : MaxStoredNumber; }

// The range of the field: its own, or what its column can keep.
std::pair<double, double> RangeOf(const QWidget* field) {
    const bool whole = WholeOnly(field);
    const QVariant lo = field->property(kMinProperty), hi = field->property(kMaxProperty);
    // Each bound falls back to its default separately.
    return {lo.isValid() ? lo.toDouble() : DefaultMin(whole), hi.isValid() ? hi.toDouble() : DefaultMax(whole)};
}

QString FieldHint(const QLineEdit* f) {
    const auto [lo, hi] = RangeOf(f);
    return NumberHint(f->text(), WholeOnly(f), lo, hi);
}

}  // namespace

QString NumberRangeHint(double min, double max) {
    // Grouped by threes from the first thousand, as every amount on the screens is (the locale's
    // own rule leaves a four-digit leading group: "2147 483 647").
    const auto text = [](double v) {
        const bool whole = v == std::trunc(v);
        // The sign is left out until the end so that it isn't counted as a digit: "-123456" would
        // otherwise be grouped as "- 123 456".
        QString t = QString::number(std::fabs(v), 'f', whole ? 0 : 3);
        const qsizetype point = t.indexOf(u'.');
        if (point >= 0) t[point] = u',';
        // Goes from the right, so a separator put in doesn't shift the places still to come:
        // 1234.5 becomes "1234,500", then "1 234,500".
        for (qsizetype i = (point >= 0 ? point : t.size()) - 3; i > 0; i -= 3) t.insert(i, ThousandsSeparator);
        return v < 0 ? "-" + t : t;
    };
    return "Należy wprowadzić liczbę od " + text(min) + " do " + text(max);
}

QString NumberHint(const QString& text, bool wholeOnly) {
    return NumberHint(text, wholeOnly, DefaultMin(wholeOnly), DefaultMax(wholeOnly));
}

QString NumberHint(const QString& text, bool wholeOnly, double min, double max) {
    std::optional<double> v;
    if (wholeOnly) {
        const std::optional<qint64> w = ParseTypedWhole(text);
        if (!w) return WholeNumberFieldHint;
        v = double(*w);
    } else {
        v = ParseTypedNumber(text);
        if (!v) return NumberFieldHint;
    }
    // Both bounds are themselves accepted.
    if (*v < min || *v > max) return NumberRangeHint(min, max);
    return {};
}

void MakeNumberField(QLineEdit* field, bool wholeOnly) {
    if (!field) return;
    field->setProperty(kNumberProperty, wholeOnly ? "whole" : "number");
    // A validator the field already has is kept, so a repeated call only renews the mark. The new
    // one is owned by the field.
    if (!field->validator()) field->setValidator(new TNumberCharsValidator(field));
}

bool IsNumberField(const QWidget* field) {
    return field && field->property(kNumberProperty).isValid();
}

void SetNumberFieldRange(QLineEdit* field, double min, double max) {
    if (!field) return;
    field->setProperty(kMinProperty, min);
    field->setProperty(kMaxProperty, max);
}

TFieldCheck NumberCheck(QLineEdit* field, bool wholeOnly) {
    // The range is read when the check runs, so one set after this call still counts. The field
    // must not be null and must outlive the check, and wholeOnly comes from the caller, not from
    // the field's mark.
    return {field, [field, wholeOnly] {
                if (field->property(kMinProperty).isValid())
                    return NumberHint(field->text(), wholeOnly, field->property(kMinProperty).toDouble(),
                                      field->property(kMaxProperty).toDouble());
                return NumberHint(field->text(), wholeOnly);
            }};
}

bool CheckNumberFields(const QList<QLineEdit*>& fields) {
    for (QLineEdit* f : fields) {
        if (!f) continue;
        const QString hint = FieldHint(f);
        if (hint.isEmpty()) continue;
        // Stops at the first refused field, so one save shows one hint at most.
        MH(hint, f);
        return false;
    }
    return true;
}

bool CheckNumberFieldsOf(const QWidget* form) {
    if (!form) return true;
    QList<QLineEdit*> fields;
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
        if (IsNumberField(e)) fields << e;
    return CheckNumberFields(fields);
}

double FieldNumber(const QLineEdit* field) {
    if (!field) return 0;
    return ParseTypedNumber(field->text()).value_or(0.0);
}

}  // namespace trovela
