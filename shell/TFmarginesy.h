#pragma once
// TFmarginesy ("Ustawienia marginesów"): the page margins of the open firm's printouts, the tagged
// setting MARGIN (tags L, T, R, B in whole millimetres; the printouts count a missing value or one
// not above 0 as 10). Tags this dialog does not edit are kept. No public fields; the caller reads
// nothing back.
#include "core/forms/EntryDialog.h"

class QSpinBox;

namespace trovela {

class TFmarginesy : public TEntryDialog {
    Q_OBJECT
  public:
    explicit TFmarginesy(QWidget* parent = nullptr);

    QSpinBox* SEl = nullptr;  // L "Margines lewy"
    QSpinBox* SEt = nullptr;  // T "Margines górny"
    QSpinBox* SEr = nullptr;  // R "Margines prawy"
    QSpinBox* SEb = nullptr;  // B "Margines dolny"

    void BzapClick() override;

  protected:
    void FormShow() override;
};

}  // namespace trovela
