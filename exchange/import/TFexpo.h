#pragma once
// TFexpo "Eksport": writes invoices of the exchange table Fakt into one exchange file in three
// steps (choose the invoices by register, year and month; write the file; copy it to a medium or
// send it by e-mail), and the single-invoice export the sales list runs for its current document.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace trovela {

class TLinkLabel;

class TFexpo : public QDialog {
    Q_OBJECT
  public:
    explicit TFexpo(QWidget* parent = nullptr);

    // One invoice (its IDf) into a file chosen in a save dialog, proposed as stem + ".xml".
    Q_INVOKABLE void ExportInvoicesXml(const QString& invoiceId, const QString& stem);
    Q_INVOKABLE void LoadInvoiceList();
    void UpdateSelectionCount();

    void LpokClick();
    void CBmcClick();
    void BdopClick();
    void BdopallClick();
    void BusuallClick();
    void BkatClick();
    Q_INVOKABLE void BzapClick();
    void BdiskClick();
    void BmailClick();
    void LkonfmailClick();

    QTabWidget* PageC;
    QComboBox* CBr;
    QDateEdit *DTP, *DTPm;
    QCheckBox* CBmc;
    QTreeWidget* LV1;
    QLabel *Li1, *Li2, *HL1, *STnazpl;
    QLineEdit *Ep, *Ee;
    QPushButton *Bdop, *Bdopall, *Bkat, *Bzap, *Bdisk, *Bmail, *SBk;
    TLinkLabel *Lpok, *Lzaz, *Lkonfmail, *Label1, *Label2;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QStringList TickedIds() const;
};

}  // namespace trovela
