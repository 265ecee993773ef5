#pragma once
// TFimp "Import" (header "Import danych"): fills the exchange tables kontrah (clients) and towar
// (goods) from a delimited text file, a spreadsheet or an invoice exchange file, and clears
// either table for a user who may delete that card file, after saying how many rows will go.
#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

namespace trovela {

class TLinkLabel;

class TFimp : public QDialog {
    Q_OBJECT
  public:
    explicit TFimp(QWidget* parent = nullptr);

    Q_INVOKABLE void BwybClick();
    Q_INVOKABLE void BitClick();   // clients, text
    Q_INVOKABLE void BieClick();   // clients, spreadsheet
    Q_INVOKABLE void BixClick();   // the XML file, overwrite as the clients tab says
    Q_INVOKABLE void BitTClick();  // goods, text
    Q_INVOKABLE void BieTClick();  // goods, spreadsheet
    Q_INVOKABLE void BixTClick();  // the XML file, overwrite as the goods tab says
    Q_INVOKABLE void SBusKClick();
    Q_INVOKABLE void SBusTClick();
    void LarClick();
    // The XML import of both tabs.
    void ImportCardFileXml(QLineEdit* path, bool overwrite);

    QLineEdit* Ep;
    QPushButton *Bwyb, *SBk, *SBusT, *SBusK;
    QTabWidget* Tabs;
    // clients
    QComboBox* CBsep;
    QList<QCheckBox*> Ck, CEk;
    QList<QSpinBox*> E;
    QList<QComboBox*> Ce;
    QSpinBox *Ew1, *Ew2;
    QPushButton *Bit, *Bie, *Bix;
    QRadioButton *Rdop, *Rnad;
    QTreeWidget* TV;
    // goods
    QComboBox* CBsepT;
    QList<QCheckBox*> Ct, CBt;
    QList<QSpinBox*> Et;
    QList<QComboBox*> Cet;
    QSpinBox *Ew1T, *Ew2T;
    QPushButton *BitT, *BieT, *BixT;
    QRadioButton *RdopT, *RnadT;
    QTreeWidget* TVT;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ImportText(bool goods);
    void ImportSheet(bool goods);
    void Clear(bool goods);
    bool FileChecked(const QString& ext, const QString& notKind);
};

}  // namespace trovela
