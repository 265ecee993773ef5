#pragma once
// The deposit item editor: the client who leaves the item (found by short name on a client card
// or typed by hand), the item, quantity and cost, the vehicle, the storage place and the agreed
// return date. A new item is numbered when it is saved.
#include <QDialog>

#include "service/deposits/Deposits.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace trovela {

class TFdepAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DepositID MEMBER DepositID)
  public:
    explicit TFdepAdd(QWidget* parent = nullptr);

    QString OpenMode = "N";
    QString DepositID;
    // Kept besides the fields: the client's card and address.
    QString ClientCardID, ClientTown, ClientStreet, ClientPostal;

    QLabel* STnr = nullptr;
    QLineEdit *Ealias = nullptr, *Eem = nullptr, *Et1 = nullptr, *Eko = nullptr, *Erej = nullptr,
              *Elokm = nullptr, *Einf = nullptr;
    QPlainTextEdit *Mn = nullptr, *Mp = nullptr;
    QSpinBox* Ei = nullptr;
    QCheckBox* CBdo = nullptr;
    QDateEdit* DTdo = nullptr;
    QPushButton *Bzap = nullptr, *Bkon = nullptr;

    void LookupClient();
    bool BzapClick();
    TDepositItem Item() const;

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void FormShow();
    QString lastAlias_;
    QString state_ = "1";
};

}  // namespace trovela
