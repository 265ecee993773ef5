#pragma once
// TFPozAddK "Pozycja": the line of a consigned item on the quick sale screen. The caller fills
// the fields from the card (adding) or from the line (editing), shows it and, on OK, reads the
// quantity, the prices and the rest back. The sale price, the purchase price and the commission
// follow one another as "Zmieniaj cenę" says.
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace trovela {

class TFPozAddK : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ItemId MEMBER ItemId)
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(double QuantityBefore MEMBER QuantityBefore)
  public:
    explicit TFPozAddK(QWidget* parent = nullptr);

    QString ItemId, Mode = "N";
    double QuantityBefore = 0;

    QLineEdit *Enazw, *Ekod, *Epkw, *Ei, *Ec, *Est, *Elok, *Eprze, *Eck, *Eprow;
    QComboBox *CBm, *CBJM, *CBsv, *CBrcen;
    QPushButton *BDod, *Bkon;

    void FormShow();
    void BDodClick();
    void RecalculatePrices();
    void EckChange();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace trovela
