#pragma once
// TFimpSB "Import danych": the data a Small Business program exported and the user turned into a
// spreadsheet: its goods and its clients through the card-file imports, its sales invoices read
// here, one header a sheet row (SmallBusinessImport), with progress and "Przerwij".
#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace trovela {

class TFimpSB : public QDialog {
    Q_OBJECT
  public:
    explicit TFimpSB(QWidget* parent = nullptr);

    void RtClick();
    void BiToClick();
    void BiklClick();
    void BwFaClick();
    void BiFaClick();
    void BprzClick() { stop_ = true; }
    void BkonClick();

    QRadioButton *Rt, *Rk, *Rf;
    QPushButton *BiTo, *Bikl, *BwFa, *BiFa, *Bprz, *Bkon;
    QLineEdit* Efa;
    QTableWidget* SG;
    QSpinBox *W1, *W2;
    QProgressBar* PBar;
    QLabel* PanPod;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    bool running_ = false, stop_ = false;
};

}  // namespace trovela
