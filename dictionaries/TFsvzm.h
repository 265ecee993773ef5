#pragma once
// "Zmiana stawek VAT": moves the firm to new basic, preferential and reduced VAT rates in one
// run: the VAT dictionary, the goods cards and the recurring-invoice definitions, with the sale
// prices recalculated from the net or from the gross prices at the user's choice.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace trovela {

struct VatChangeRequest;

class TFsvzm : public QDialog {
    Q_OBJECT
  public:
    explicit TFsvzm(QWidget* parent = nullptr);

    QLineEdit* E2 = nullptr;  // "Nowa stawka podstawowa"
    QLineEdit* E1 = nullptr;  // "Nowa stawka preferencyjna"
    QLineEdit* E4 = nullptr;  // "Nowa stawka obniżona"
    QLabel* S2 = nullptr;     // the current rates of the classes
    QLabel* S1 = nullptr;
    QLabel* S4 = nullptr;
    QCheckBox* CBto = nullptr;     // "Zmień w kartotece towarów i usług"
    QCheckBox* CBfc = nullptr;     // "Zmień w definicjach faktur cyklicznych"
    QRadioButton* Rb = nullptr;    // change the gross price
    QRadioButton* Rn = nullptr;    // change the net price
    QRadioButton* Rnic = nullptr;  // "Nie zmieniać cen"
    QLabel* Hi = nullptr;          // the example
    QPushButton* Bwyk = nullptr;   // "Zmień stawki"
    QPushButton* Bkon = nullptr;   // "   Zakończ"

    // What the fields ask for.
    VatChangeRequest Request() const;
    void BwykClick();
    // Shows the example of the chosen radio button.
    void ShowExample();

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace trovela
