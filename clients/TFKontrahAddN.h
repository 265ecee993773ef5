#pragma once
// TFKontrahAddN "Klient": the short client card of the simplified screens (the short client
// list, the picker, the quick sales screen, the consignment screens, the service and deposit
// editors, the address labels). It edits the names, tax and identity numbers, address and
// contact data, sales terms, correspondence and delivery addresses and the flat-rate farmer's
// data of one `klienci` row, shows the client's cached sales figures, and saves through
// SaveClient (clients/ClientRecord.h) as the short card: the columns it does not show (area,
// tax-id prefix, "no contact" tag, shop password, keywords, loyalty data, status ...) stay as
// stored.
//
// A caller sets OpenMode ("N" new, "E" change ClientID, "V" show without saving) and ClientID,
// optionally PresetKind "k" for a new consignor (that showing only), shows the card modally and
// after OK reads ClientID and the chosen-client values.
#include <QString>

#include "clients/ClientRecord.h"
#include "core/forms/EntryDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace trovela {

class TLinkLabel;

class TFKontrahAddN : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString ClientID MEMBER ClientID)
    Q_PROPERTY(QString PresetKind MEMBER PresetKind)
    // The same field under the name some callers use.
    Q_PROPERTY(QString ClientKind MEMBER PresetKind)

  public:
    explicit TFKontrahAddN(QWidget* parent = nullptr);
    ~TFKontrahAddN() override;

    // ---- public fields
    QString OpenMode = "N";
    QString ClientID;
    QString PresetKind;

    // ---- components
    QLabel* STal = nullptr;
    QPushButton* SBkon = nullptr;
    QLineEdit* Enip = nullptr;
    QLineEdit* Eal = nullptr;
    QPlainTextEdit* En1 = nullptr;
    QLineEdit* Ereg = nullptr;
    QCheckBox* CBos = nullptr;  // "osoba fizyczna"
    QComboBox* CBgk = nullptr;
    TLinkLabel* Lgk = nullptr;  // "dodaj"
    QComboBox* CBfp = nullptr;
    QSpinBox* Edni = nullptr;
    QCheckBox* CBdot = nullptr;
    QComboBox* CBce = nullptr;
    QLineEdit* Erp = nullptr;
    QCheckBox* CBblok = nullptr;
    QLineEdit* Eul = nullptr;
    QLineEdit* Ekod = nullptr;
    QLineEdit* Emias = nullptr;
    QLineEdit* Etel1 = nullptr;
    QLineEdit* Etel2 = nullptr;
    QLineEdit* Email = nullptr;
    QToolButton* Immail = nullptr;
    QLineEdit* Egg = nullptr;
    QLineEdit* Etelk = nullptr;
    QLineEdit* Eosu = nullptr;
    QLineEdit* Enrk = nullptr;
    QLineEdit* Ebank = nullptr;
    QTabWidget* PageA = nullptr;  // " Inne adresy "
    QCheckBox* CBAdrK = nullptr;
    QLineEdit* EulK = nullptr;
    QLineEdit* EkodK = nullptr;
    QLineEdit* EmiasK = nullptr;
    QPlainTextEdit* Madrdost = nullptr;
    QLineEdit* Erdow = nullptr;
    QLineEdit* Erdn = nullptr;
    QLineEdit* Erprz = nullptr;
    QComboBox* CBro = nullptr;
    QLabel* LWsp = nullptr;
    QSpinBox* Eidn = nullptr;
    QLabel* Lobr = nullptr;
    QLabel* LZsp = nullptr;
    QPushButton* Bdruf = nullptr;
    QPlainTextEdit* Mnot = nullptr;

    // The row as loaded (what the card leaves as stored); found when it was read.
    const TClientRecord& Loaded() const { return loaded_; }
    bool LoadedFound() const { return found_; }
    QString BalanceDate() const { return balanceDate_; }

    Q_INVOKABLE void LoadClient();
    void BzapClick() override;
    // The REGPES code the card writes: the stored code while "osoba fizyczna" says what it said
    // when loaded, else 1 ticked, 0 not.
    QString IdKindToStore() const;
    void BdrufClick();
    // The postal code typed: a known code fills the town and moves on to the street.
    void PostalCodeTyped();

    void done(int result) override;

  protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildLayout();
    void ResetFields();
    void UpdateNipColour();
    void UpdateNoteColour();
    void UpdateCorrespondenceFields();
    QWidget* FieldWidget(ClientField field) const;

    TClientRecord loaded_;
    bool found_ = false;
    QString loadedAlias_;
    QString balanceDate_;
    int loadedKindIndex_ = 0;
    int loadedPriceIndex_ = -1;
    bool loadedPerson_ = false;
};

// The "osoba fizyczna" tick of a stored REGPES: a Pesel ("1" or "P") or an identity card ("D").
bool IsNaturalPersonCode(const QString& regpes);

}  // namespace trovela
