#pragma once
// The firm data editor "Dane firmy": the master data of one firm in `firmy` (names, address, tax
// numbers, branch, bank account, farm number) and the openers of the invoice logo, footer and
// margin settings. It creates a new firm with its tables ("N"), fills in the data of the firm
// made at the first start ("NSTART") and changes a firm ("E"). Saving makes the saved firm the
// session's open firm.
#include "core/forms/EntryDialog.h"
#include "shell/FirmAdmin.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace trovela {

class TFfirmyAdd : public TEntryDialog {
    Q_OBJECT
    // "N" a new firm, "NSTART" the data of the open firm at the first start, "E" the change of
    // the firm FirmAlias. A successful save sets it to "E".
    Q_PROPERTY(QString OpenMode MEMBER Mode)
    Q_PROPERTY(QString FirmAlias MEMBER FirmAlias)
  public:
    explicit TFfirmyAdd(QWidget* parent = nullptr);

    QString FirmAlias;

    QLabel* STNS = nullptr;  // the saved firm's short name, at the top
    QPushButton* Bzap2 = nullptr;  // "   Zapisz" at the top
    // " Dane podstawowe "
    QLineEdit* Eal = nullptr;  // hidden: the alias
    QLineEdit* ENS = nullptr;
    QLineEdit* Enazw = nullptr;
    QLineEdit* Enazw2 = nullptr;
    QLineEdit* Ekod = nullptr;
    QLineEdit* Emias = nullptr;
    QLineEdit* Eul = nullptr;
    QLineEdit* Emiw = nullptr;
    QComboBox* CBnipvat = nullptr;  // "NIP" / "VAT UE"
    QLineEdit* ENIPx = nullptr;
    QLineEdit* Enip = nullptr;
    QCheckBox* CBnnip = nullptr;
    QLineEdit* Ereg = nullptr;
    QLineEdit* Et1 = nullptr;
    QLineEdit* Et2 = nullptr;
    QLineEdit* Efax = nullptr;
    QLineEdit* Egg = nullptr;
    QLineEdit* Email = nullptr;
    QLineEdit* Ewww = nullptr;
    // " Oddział, bank, gospodarstwo "
    QComboBox* CBoh = nullptr;  // branch kind
    QLineEdit* Eokod = nullptr;
    QLineEdit* Eomi = nullptr;
    QLineEdit* Eoul = nullptr;
    QLineEdit* Eot1 = nullptr;
    QLineEdit* Eot2 = nullptr;
    QLineEdit* Eba = nullptr;
    QLineEdit* Ebanr = nullptr;
    QLineEdit* Eswift = nullptr;
    QLineEdit* Enrwet = nullptr;
    // " Logo i stopka na fakturze "
    QPushButton* Blogo = nullptr;
    QPushButton* LMDButton1 = nullptr;
    QPushButton* Bstopka = nullptr;
    QPushButton* Bmarg = nullptr;
    QLabel* ImFa = nullptr;

    // True when the data may be saved; else the hint is shown at the field.
    Q_INVOKABLE bool ValidateFirmData();
    // The controls as a firm row (names cleaned, the upper-case fields upper-cased).
    TFirmData WriteFirmFields() const;
    // Every per-firm table with the prefix, then the starting dictionaries.
    Q_INVOKABLE bool CreateFirmTables(const QString& prefix);
    // The firm's bank account entry from the account fields.
    Q_INVOKABLE bool SaveBankAccount();

    void BzapClick() override;
    void BlogoClick();
    void BstopkaClick();
    void BmargClick();
    // The postal code looks up its town.
    void EkodChange();
    void EokodChange();

  protected:
    // The simplified editor hides what a small firm does not need.
    TFfirmyAdd(bool simplified, QWidget* parent);
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QFormLayout* MainPage = nullptr;
    QFormLayout* BranchPage = nullptr;

  private:
    void Build(bool simplified);
    void LoadFields(const TFirmData& d);
    bool OpenPrintSettings(const char* form, const QString& refusal);
    TFirmData loaded_;
};

}  // namespace trovela
