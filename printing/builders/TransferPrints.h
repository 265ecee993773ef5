#pragma once
// Bank transfer orders and cash deposit forms: the form "Przelew" (TFprzelew) filled from the
// source, checked by the user, kept in `przelewy` when asked, and printed on the two-part form
// FrxPrzelew.
//
// Sources: "FAK"/"ZAPFAK" an invoice (faktury ID), "ZAK"/"ZAPZAK" a purchase (zakupy ID), "KHT" a
// client card, "NPRZ" + "i"/"o" a new order (the ID is the kind "P" or "G"), "PRZ" a kept order.
#include <QString>

#include "core/forms/EntryDialog.h"
#include "payments/ClientAliasCombo.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;


namespace trovela {

class TFprzelew : public TEntryDialog {
    Q_OBJECT
  public:
    explicit TFprzelew(QWidget* parent = nullptr);

    QString FormKind = "P", Direction = "i", ClientID;
    QString PayerLastAlias, PayeeLastAlias;

    QLineEdit *Ew, *Etyt, *Etyt2, *Ez1, *Ez2, *Eo1, *Eo2;
    QComboBox *CBwal, *Czkb, *Ckb;
    // " Szukaj ": the payer's and the payee's alias boxes with their client pickers (F3, F4),
    // and the bank named under each account.
    TClientAliasCombo *Ezalias, *Ealias;
    QPushButton *Bwz, *Bwo;
    QLabel *Lznb, *Lnb;
    QRadioButton *Ri, *Ro, *R1, *R2;
    QCheckBox *CBtlo, *CBzap;
    // The "Faktury" panel: the client's documents to take the amount and title from.
    QPushButton* Bfak;
    QGroupBox* PanF;
    QRadioButton *Rsp, *Rza;
    QCheckBox* CBnz;  // "Tylko Niezapłacone"
    QPushButton *Bsz, *Bfakw;
    QTableWidget* SG;
    QLabel* Su;

    // "Drukuj": the checks, then closes with OK.
    void BzapClick() override;
    void BfakClick();
    void ListDocuments();
    void BfakwClick();
    // Fills one side from the live client card of the alias; an unknown alias changes nothing.
    void FillPartyFromAlias(bool payer, const QString& alias);
    // The client picker for one side.
    void PickClient(bool payer);
    // A valid IBAN shows in maroon, any other number in black.
    void ColourAccounts();

  protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void ShowSides();
    void ShowBankName(QComboBox* account, QLabel* label);
};

// Registers the form with the form factory (start-up; safe to run again).
void RegisterTransferScreens();

// The account spread into the boxes of the printed form: a blank, then each character of the
// number with its blanks removed and a blank after it.
QString SpreadAccount(const QString& account);

// Fills the form from the source and prints (or previews) the order; true when it was printed.
bool PrintTransferOrderNow(const QString& id, const QString& kind, bool preview = true);

// Installs the builder in PrintBuilders() (start-up; safe to run again).
void InstallTransferPrints();

}  // namespace trovela
