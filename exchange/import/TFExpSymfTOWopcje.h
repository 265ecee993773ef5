#pragma once
// TFExpSymfTOWopcje "Opcje eksportu dokumentów do Symfonii": where an export to the accounting
// program's text format writes the goods code and which price slot of the file receives each
// price level. It holds the choices only.
#include <QDialog>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace trovela {

class TFExpSymfTOWopcje : public QDialog {
    Q_OBJECT
  public:
    explicit TFExpSymfTOWopcje(QWidget* parent = nullptr);
    void BimpClick();
    void SBkonClick();

    QRadioButton *RBkod, *RBkk;
    QComboBox *CBa, *CBb, *CBc, *CBd;
    QPushButton *Bimp, *SBkon;
};

}  // namespace trovela
