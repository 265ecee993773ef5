#pragma once
// The consignment contract editor: the header with its number, the consignor, the six conditions
// and the goods the consignor hands over, each added, changed or deleted at once.
#include <QDialog>

#include "warehouse/Consignment.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace trovela {

class TLinkTable;

class TFUmKomAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocID MEMBER DocID)
  public:
    explicit TFUmKomAdd(QWidget* parent = nullptr);

    QString OpenMode = "N";
    QString DocID;
    QString ClientID;
    int ContractStatus = 0;
    double ContractValue = 0;
    QString EditedItemID;

    // Header.
    QComboBox* CBr = nullptr;
    QSpinBox* Enr = nullptr;
    QDateEdit* DTwy = nullptr;
    QLabel* STnrr = nullptr;
    // Consignor.
    QRadioButton *Cof = nullptr, *Cop = nullptr;
    QLabel *Lnazw = nullptr, *Lnip = nullptr;
    QPlainTextEdit* Mn = nullptr;
    QLineEdit *Enip = nullptr, *Ekp = nullptr, *Emi = nullptr, *Eul = nullptr, *Eem = nullptr,
              *Et1 = nullptr;
    // Conditions.
    QLineEdit *Eprow = nullptr, *Ekwyc = nullptr, *Eczas = nullptr, *Epdni = nullptr,
              *Epmax = nullptr, *Eppro = nullptr, *Eprze = nullptr;
    QLabel* STstan = nullptr;
    // Goods and the entry panel.
    TLinkTable* SG = nullptr;
    QGroupBox* PanP = nullptr;
    QPlainTextEdit* Enazw = nullptr;
    QLineEdit *Ekod = nullptr, *Ec = nullptr, *Eck = nullptr, *Ei = nullptr, *Elok = nullptr;
    QComboBox *CBgr = nullptr, *CBJM = nullptr, *CBsv = nullptr, *CBm = nullptr;
    QPushButton *BdodP = nullptr, *BDod = nullptr, *Bzmi = nullptr, *Brez = nullptr;
    QCheckBox* CB1W = nullptr;
    // Bottom bar.
    QComboBox* CBou = nullptr;
    QLabel* STw = nullptr;
    QPlainTextEdit* M1 = nullptr;
    QPushButton *Bzap = nullptr, *Bdru = nullptr;

    // The save; fromButton closes the form after a save. Answers whether the contract was saved.
    bool BzapClick(bool fromButton);
    // "F11 - Drukuj": the save as F12, then the printout only when it was saved.
    void BdruClick();
    void BkonClick();
    int NextNumber();
    void LoadConsignor();
    void LoadItems();
    void OpenItemPanel();
    void BautoClick();
    void BDodClick();
    void BzmiClick();
    void BrezClick();
    void ItemLink(const QString& code, int row);
    void ShowTerms(const TConsignmentTerms& t);
    TConsignmentTerms Terms() const;

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SetPerson(bool firm);
    // The "dodaj" link of a dictionary combo: the dictionary opened on the kind, the combo
    // refilled with the new entry chosen.
    void AddDictionaryEntry(const QString& kind, QComboBox* combo);
    void Renumber();
    TContractContext Context() const;
    bool ItemChecks();
    TItemInput ItemInput() const;
    int proposedNr_ = 0;
    QString loadedNumber_;
};

}  // namespace trovela
