#pragma once
// The dialog "VAT Marża": issues the receipt of a saved margin invoice (IssueMarginReceipt).
// The caller sets InvoiceId and fills La, DTpar, N2 and Mt before showing it; the VAT rate is
// the invoice's own.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trovela {

class TFfiskMar : public QDialog {
    Q_OBJECT
  public:
    explicit TFfiskMar(QWidget* parent = nullptr);
    QString InvoiceId;
    // Fills the controls for the invoice: number, today, the margin and the invoice's rate.
    Q_INVOKABLE void Prepare(const QString& invoiceId, const QString& invoiceNumber,
                             double marginGross);

    QLabel* La = nullptr;
    QComboBox* CBrpar = nullptr;
    QDateEdit* DTpar = nullptr;
    QLineEdit* N2 = nullptr;
    QComboBox* CBsv = nullptr;
    QLabel* V2 = nullptr;
    QPlainTextEdit* Mt = nullptr;
    QCheckBox* CBfisk = nullptr;
    QPushButton* Bzap = nullptr;
    QPushButton* Bkon = nullptr;

    void N2Change();
    void BzapClick();

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace trovela
