#pragma once
// TFdpAdd, the activity definition ("Definicja czynności"): a work log activity with the price
// of one execution and the units it counts.
#include "core/forms/EntryDialog.h"

class QLineEdit;

namespace trovela {

class TFdpAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
  public:
    explicit TFdpAdd(QWidget* parent = nullptr);

    QString OpenMode = "N";
    QLineEdit* En = nullptr;
    QLineEdit* Epr = nullptr;
    QLineEdit* Ej = nullptr;

    void BzapClick() override;

  protected:
    void FormShow() override;
};

}  // namespace trovela
