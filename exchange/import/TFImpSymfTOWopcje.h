#pragma once
// TFImpSymfTOWopcje "Opcje importu towarów z Symfonii": chooses where a goods card imported from
// the accounting program's text format takes its code from. It holds the choice only.
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace trovela {

class TFImpSymfTOWopcje : public QDialog {
    Q_OBJECT
  public:
    explicit TFImpSymfTOWopcje(QWidget* parent = nullptr);
    // Shows the import window, closes and runs the goods import of the format on it.
    void BimpClick();
    void SBkonClick();

    QLabel* Lh;
    QRadioButton *RBkod, *RBkk;
    QPushButton *Bimp, *SBkon;
};

}  // namespace trovela
