#include "core/forms/NumberField.h"

#include <QLineEdit>
#include <QValidator>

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
            const bool ok = (c >= u'0' && c <= u'9') || c == u',' || c == u'.' || c == u'-' ||
                            c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
            if (!ok) return Invalid;
        }
        return Acceptable;
    }
};

bool WholeOnly(const QWidget* field) {
    return field && field->property(kNumberProperty).toString() == QLatin1String("whole");
}

}  // namespace

QString NumberHint(const QString& text, bool wholeOnly) {
    if (wholeOnly) return ParseTypedWhole(text) ? QString() : QString(WholeNumberFieldHint);
    return ParseTypedNumber(text) ? QString() : QString(NumberFieldHint);
}

void MakeNumberField(QLineEdit* field, bool wholeOnly) {
    if (!field) return;
    field->setProperty(kNumberProperty, wholeOnly ? "whole" : "number");
    if (!field->validator()) field->setValidator(new TNumberCharsValidator(field));
}

bool IsNumberField(const QWidget* field) {
    return field && field->property(kNumberProperty).isValid();
}

TFieldCheck NumberCheck(QLineEdit* field, bool wholeOnly) {
    return {field, [field, wholeOnly] { return NumberHint(field->text(), wholeOnly); }};
}

bool CheckNumberFields(const QList<QLineEdit*>& fields) {
    for (QLineEdit* f : fields) {
        if (!f) continue;
        const QString hint = NumberHint(f->text(), WholeOnly(f));
        if (hint.isEmpty()) continue;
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
