#pragma once
// TFKorPoz "Pozycja korekty": one pair of a correction, the line as the corrected document had it
// ("Było") and as it should be ("Winno być"), with the difference the pair makes. The caller fills
// both sides, shows the dialog and, on OK, reads both sides back; the dialog writes nothing.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trovela::purchasing {

class TFKorPoz : public QDialog {
    Q_OBJECT
public:
    explicit TFKorPoz(QWidget* parent = nullptr);

    // "N" prices are net, "B" gross.
    QString PriceMode = "N";
    double PurchasePriceBefore = 0, PurchasePriceAfter = 0;
    Q_PROPERTY(QString PriceMode MEMBER PriceMode)
    Q_PROPERTY(double PurchasePriceBefore MEMBER PurchasePriceBefore)
    Q_PROPERTY(double PurchasePriceAfter MEMBER PurchasePriceAfter)

    QLineEdit *Ekod = nullptr, *Ekod2 = nullptr;
    QPlainTextEdit *Mnazw = nullptr, *Mnazw2 = nullptr;
    QLineEdit *Eil = nullptr, *Eil2 = nullptr;
    QComboBox *CBjm = nullptr, *CBjm2 = nullptr;
    QLineEdit *Ece = nullptr, *Ece2 = nullptr;
    QLabel *Lce = nullptr, *Lce2 = nullptr;
    QComboBox *CBvat = nullptr, *CBvat2 = nullptr;
    QLineEdit *Epkw = nullptr, *Epkw2 = nullptr;
    QLineEdit *Ekat = nullptr, *Ekat2 = nullptr;
    QComboBox* CBm = nullptr;
    QLabel* Lm = nullptr;
    QCheckBox* CBpr = nullptr;
    QLineEdit* Epr = nullptr;
    QLabel* Lpr = nullptr;
    QLabel *STrn = nullptr, *STrv = nullptr, *STrb = nullptr;
    QPushButton *Bsz = nullptr, *Bsz2 = nullptr, *Bzap = nullptr, *Bkon = nullptr;

    // The difference of the two sides: net, VAT and gross as shown.
    void ShowDifference();
    // Loads one side (1 or 2) from the live goods card of the code; false when there is none.
    bool LoadGoods(const QString& code, int side);
    // The checks of the save; true closes with OK.
    bool Accept();

    // Ends the showing (exec() returns the result) by hiding the dialog, not closing it, so that
    // it keeps its native window for the next pair.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Pick(int side);
    void ApplyPercentage();
    QString loadedCode_;
};

}  // namespace trovela::purchasing
