#pragma once
// TFimpo "Import" (header "Import faktur"): reads an invoice exchange file into the exchange
// tables, adding only what is missing or overwriting what is there; and the import the sales list
// runs, which adds what is missing.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace trovela {

class TFimpo : public QDialog {
    Q_OBJECT
  public:
    explicit TFimpo(QWidget* parent = nullptr);

    // The sales list's import: a file chosen in an open dialog, every missing row added.
    Q_INVOKABLE void ImportInvoicesXml();
    // The window's import of the file named in Ekat; answers the key of the last invoice read.
    Q_INVOKABLE QString BimpClick();
    void BkatClick();
    void EkatChange();

    QLineEdit* Ekat;
    QPushButton *Bkat, *Bimpz, *SBkon;
    QRadioButton *RBi1, *RBi2;
    QLabel* L1;

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace trovela
