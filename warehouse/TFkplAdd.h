#pragma once
// The kit assembly editor: components picked from the goods list, the kit's code, name, quantity
// and prices, and the save that issues the components (RW), receives the kit (PW) and links both
// (KPL) in one transaction.
#include <QDialog>

#include "warehouse/KitAssembly.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace trovela {

class TGoodsPicker;
class TLinkTable;

class TFkplAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(bool NewKitCardCreated MEMBER NewKitCardCreated)
    Q_PROPERTY(bool Saved MEMBER Saved)
  public:
    explicit TFkplAdd(QWidget* parent = nullptr);

    QString OpenMode = "N";
    bool NewKitCardCreated = false;
    bool Saved = false;

    QComboBox* CBrw = nullptr;
    QComboBox* CBpw = nullptr;
    QDateEdit* DTwy = nullptr;
    QPushButton* Bkon = nullptr;
    TGoodsPicker* Picker = nullptr;
    TLinkTable* SGt = nullptr;
    QWidget* Pan = nullptr;
    QLineEdit* Ei = nullptr;
    QLineEdit* Ecz = nullptr;
    QPushButton* Bzapp = nullptr;
    QPushButton* Brez = nullptr;
    QComboBox* CBNB = nullptr;
    // The kit.
    QLineEdit* Ekod = nullptr;
    QPushButton* Bszuk = nullptr;  // "F3-Szukaj": the kit chosen in the goods picker TFwybTow
    QComboBox* CBmk = nullptr;
    QLineEdit* Enazw = nullptr;
    QLineEdit* Eil = nullptr;
    QComboBox* CBjm = nullptr;
    QLineEdit* Ecena = nullptr;
    QComboBox* CBsv = nullptr;
    QLineEdit* Eczk = nullptr;
    QComboBox* CBgr = nullptr;
    QLineEdit* Epkw = nullptr;
    QLineEdit* Ekat = nullptr;
    QLabel* STws = nullptr;  // value at sale prices
    QLabel* STwz = nullptr;  // value at purchase prices
    QPushButton* Bwylicz = nullptr;
    QPushButton* Bzap = nullptr;

    QList<TKitComponent> Components;

    void OpenLine();
    void TakeKitFromList();
    void BzappClick();
    void LinkClicked(const QString& code, int row);
    void RecalcTotals();
    void BwyliczClick();
    bool BzapClick(bool interactive);
    TKitAssembly Gather() const;

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void ShowComponents();
    TKitComponent pending_;
    int editRow_ = -1;
};

}  // namespace trovela
