#pragma once
// TFTaxFAdd "Tax - Free": the traveller and passport of a tax-free form for one sales document.
// It stores nothing: the caller writes the fields into its tax-free record on the result 1.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace trovela {

class TFTaxFAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
  public:
    explicit TFTaxFAdd(QWidget* parent = nullptr);

    QString Mode;  // "N" a new record (the fields start empty), "E" a change

    QLineEdit *Efa, *Etfn, *Etfi, *Etfa, *Etfk, *Etfp, *Etfw;
    QCheckBox* CBTFn;
    QPushButton* Bzap;

    void BzapClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace trovela
