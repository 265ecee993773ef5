#pragma once
// TFTowarAddK "Pozycja w Kartotece komisu": the consignment card of one item, opened by the
// consignment goods list. It shows the card with its quantities and terms and writes back the
// name, group, unit, prices, warehouse, location and terms; a closed, withdrawn or scrapped item
// cannot be saved.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace trovela {

class TFTowarAddK : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString GoodsId MEMBER GoodsId)
    Q_PROPERTY(QString ItemID MEMBER GoodsId)
    Q_PROPERTY(QString Mode MEMBER Mode)
  public:
    explicit TFTowarAddK(QWidget* parent = nullptr);

    QString GoodsId, Mode = "E";
    int Status = 1;

    QLineEdit *Enazw, *Ekod, *Epkw, *Ec, *Eck, *Epz, *Ero, *Ei, *Elok;
    QLineEdit *Eprow, *Ekwyc, *Eczas, *Epdni, *Epmax, *Eppro, *Eprze;
    QCheckBox* CB1W;
    QComboBox *CBgr, *CBsv, *CBJM, *CBm, *CBrcen;
    QLabel* STstan;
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
