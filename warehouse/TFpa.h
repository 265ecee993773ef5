#pragma once
// The price reduction dialog of a consigned item: the percent and the prices before and after,
// the sale price and the price due to the consignor.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace trovela {

class TFpa : public QDialog {
    Q_OBJECT
  public:
    explicit TFpa(QWidget* parent = nullptr);
    QLabel *HL = nullptr, *La = nullptr;
    QLineEdit *Epr = nullptr, *Ec = nullptr, *Ecp = nullptr, *Ecz = nullptr, *Eczp = nullptr;
    // The percent typed: both prices after follow.
    void EprChange();
    // The price after typed: the percent follows, the consignor's price stays.
    void EcpChange();
};

}  // namespace trovela
