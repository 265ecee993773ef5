#pragma once
// The dialog that hands a transport order to an outside carrier: the carrier and the value agreed
// with it.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace trovela {

class TFzlecTWys : public QDialog {
    Q_OBJECT
  public:
    explicit TFzlecTWys(QWidget* parent = nullptr);

    QString CarrierID, CarrierName, CarrierCity, CarrierPostalCode, CarrierStreet, CarrierPhones;

    QLabel *HL = nullptr, *La = nullptr;
    QLineEdit *Ealias = nullptr, *Ewa = nullptr;
    QComboBox* CBwal = nullptr;
    QPushButton *Bszkli = nullptr, *Bwyst = nullptr, *Bkon = nullptr;

    // The live client of the short name into the carrier's fields; none changes nothing.
    void LoadCarrier(const QString& alias);
    void BwystClick();
    void Clear();

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    QString lastAlias_;
};

}  // namespace trovela
