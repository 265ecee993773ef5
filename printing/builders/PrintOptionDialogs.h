#pragma once
// The two option dialogs captioned "Wydruk": TFDrukFakKontrah collects the choices of a client's
// invoice statement (payment states and issue period) and TFDrKart those of the goods card file
// printed as a stock sheet (price, order, kind, group, price level, warehouse, stock above zero).
#include <QDialog>
#include <QString>
#include <QVariantList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

namespace trovela {

class TFDrukFakKontrah : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ClientID MEMBER ClientID)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
  public:
    explicit TFDrukFakKontrah(QWidget* parent = nullptr);

    QString ClientID, ClientAlias;

    // Shows the options for the client (by ID, or by alias without one) and prints the statement
    // in the preview when they are confirmed. Nothing without a client.
    Q_INVOKABLE void ShowAndPrint();

    QCheckBox *CBP, *CBN, *CBZ;
    QDateEdit *DTFod, *DTFDo;
    QPushButton *Bzap, *Bkon;
    QLabel* La;
};

class TFDrKart : public QDialog {
    Q_OBJECT
  public:
    explicit TFDrKart(QWidget* parent = nullptr);

    // The goods query of the chosen filters and order, with its values.
    QString StockQuery(QVariantList* params) const;
    // The price mode letter ("z", "n", "b", "o") and the price level digit ("1" to "3").
    QString PriceMode() const;
    QString PriceLevel() const;
    // Prints the stock sheet of the choices in the preview; the dialog stays open.
    void BzapClick();

    QRadioButton *Rcz, *Rcn, *Rcb, *Rbo, *Rkod, *Rnaz, *Rkat;
    QComboBox *CBro, *CBgr, *CBrc, *CBm;
    QCheckBox* CB0;
    QPushButton *Bzap, *Bkon;

  protected:
    void showEvent(QShowEvent* e) override;
};

void RegisterPrintOptionScreens();

}  // namespace trovela
