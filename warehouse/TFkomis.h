#pragma once
// The start screen of consignment sales: the contracts, the consignors and the consigned goods,
// and the firm's six consignment defaults that every new contract starts from.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace trovela {

class TFkomis : public QDialog {
    Q_OBJECT
  public:
    explicit TFkomis(QWidget* parent = nullptr);

    QLineEdit *Eprow = nullptr, *Ekwyc = nullptr, *Eczas = nullptr, *Epdni = nullptr,
              *Epmax = nullptr, *Eppro = nullptr;
    QPushButton* BzapP = nullptr;

    // "Zapisz": stores the six values as the firm's defaults.
    void BzapPClick();

  protected:
    void showEvent(QShowEvent* e) override;
};

// Opens a form of the factory modally, or tells that it is not in this build.
void OpenConsignmentForm(const QString& className, const QString& what);

}  // namespace trovela
