#pragma once
// TFTaxFAdd "Tax - Free": the traveller's data of a Tax-Free form.
#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace trovela {

class TFTaxFAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
public:
    explicit TFTaxFAdd(QWidget* parent = nullptr);
    QString OpenMode = "N";
    QLineEdit *Efa = nullptr, *Etfn = nullptr, *Etfi = nullptr, *Etfa = nullptr, *Etfk = nullptr,
              *Etfp = nullptr, *Etfw = nullptr;
    QCheckBox* CBTFn = nullptr;
    // "Zapisz": the surname and the passport are needed.
    void BzapClick();
};

}  // namespace trovela
