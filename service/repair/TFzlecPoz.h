#pragma once
// The line dialog of a service order ("Pozycja zlecenia"): the kind (spare part, labour,
// transport), code, name, quantity and unit, price and VAT rate, with a list of the card's prices
// to choose from. The caller fills it, shows it modally and reads its controls on OK.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace trovela {

class TFzlecPoz : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString PriceBasis MEMBER PriceBasis)
  public:
    explicit TFzlecPoz(QWidget* parent = nullptr);

    QString PriceBasis = "N";  // "B" gross, "N" net

    QRadioButton *Rc = nullptr, *Rr = nullptr, *Rt = nullptr;
    QLabel *Lkod = nullptr, *Lcena = nullptr;
    QLineEdit* Ekod = nullptr;
    QPlainTextEdit* Mn = nullptr;
    QLineEdit* Ei = nullptr;
    QToolButton *UPup = nullptr, *UPdown = nullptr;
    QComboBox* CBjm = nullptr;
    QLineEdit* Ec = nullptr;
    QComboBox* CBsv = nullptr;
    QComboBox* CBrc = nullptr;  // "Wg ceny": the card's prices by name
    QStringList PriceAmounts;   // CBce: the amounts of CBrc, item for item
    QPushButton *Bzap = nullptr, *Bkon = nullptr;

    // Fills the price list (names and amounts) and selects the item.
    void SetPriceList(const QStringList& names, const QStringList& amounts, int index);
    // The quantity shown: 3 decimals when it has a fraction, else whole.
    void SetQuantity(double q);
    double Quantity() const;
    double Price() const;
    // The checks of the save in order; OK closes with Accepted.
    void BzapClick();

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void KindChanged();
};

}  // namespace trovela
