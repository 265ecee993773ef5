#pragma once
// TFfaktAddKZ "Korekta": the editor of a purchase correction. Pairs are written with their stock
// as they are added or deleted; the save (F12) turns the correction into a saved one; closing
// without a save lets the pairs of this showing go, with their stock, and a draft header with them.
#include <QDialog>
#include <QStringList>

#include "purchases/PurchaseCorrection.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;

namespace trovela {

class TLinkLabel;
class TSqlRowModel;

class TFfaktAddKZ : public QDialog {
    Q_OBJECT
public:
    explicit TFfaktAddKZ(QWidget* parent = nullptr);

    QString OpenMode = "N", DocID, CorrectedID, SupplierID;
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocID MEMBER DocID)
    QString DocYear, DocMonth;

    QComboBox* CBr = nullptr;
    QSpinBox* Enr = nullptr;
    QDateEdit* DTwy = nullptr;
    QLabel* STnrr = nullptr;
    QLineEdit* Ealias = nullptr;
    QLineEdit* ENIP = nullptr;
    QLineEdit* Enipx = nullptr;  // country prefix of the NIP
    QPlainTextEdit* En1 = nullptr;
    QLineEdit* Ekp = nullptr;
    QLineEdit* Emi = nullptr;
    QLineEdit* Eul = nullptr;
    QPlainTextEdit* Mk = nullptr;  // the note of the supplier's card
    QLineEdit* Efv = nullptr;
    QDateEdit* DTPfv = nullptr;
    QLineEdit* Erej = nullptr;
    QDateEdit* DTrej = nullptr;
    QLineEdit* Ezt = nullptr;
    QLineEdit* Etyt = nullptr;
    QSpinBox* Edni = nullptr;
    // Payment terms, price basis and currency.
    QComboBox* CBfp = nullptr;
    QDateEdit* DTpl = nullptr;
    QComboBox* CBNB = nullptr;
    QComboBox* CBwal = nullptr;
    QLineEdit* Ekur = nullptr;
    QDateEdit* DTwyc = nullptr;
    QLabel* Lba = nullptr;
    TLinkLabel* LdodWAL = nullptr;
    TLinkLabel* HLkur = nullptr;
    TLinkLabel* Ljkb = nullptr;
    QString PriceMode = "N";
    QTableView* DBG = nullptr;
    TSqlRowModel* Corrected = nullptr;
    TLinkLabel* APoperacje = nullptr;
    QTableWidget* SG = nullptr;
    QLabel* STn = nullptr;
    QLabel* STb = nullptr;
    QLabel* Lvat = nullptr;
    QPushButton* Bzap = nullptr;
    // The payment at entry (new corrections only).
    QLabel* Lzap = nullptr;
    QLineEdit* Ezap = nullptr;
    QCheckBox* CBKP = nullptr;
    QCheckBox* CBbank = nullptr;
    QComboBox* CBkb = nullptr;

    // "zw" a full return, "" the dialog with the corrected line's values.
    void AddPair(const QString& entry);
    void ReturnAll();
    void DeleteSelectedPair();
    void RefreshLines();
    // The supplier card by "I" its ID, "A" its alias or "N" its NIP (live cards for the last two):
    // shown and kept for the save. A card not found by its ID clears the supplier.
    bool LoadSupplier(const QString& by, const QString& value);
    void PickSupplier();
    void EditSupplier(bool newCard);
    QString LastAlias, LastNip;
    // withPayment: the save of the button, which records the payment; F12 saves without it.
    bool Save(bool withPayment = false);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TCorrectionHeader FromScreen() const;
    // A pair of the entry (as AddPair) written, not yet shown; false when none was (refused,
    // the dialog cancelled, the error told).
    bool WritePair(const QString& entry);
    bool pairsUnshown_ = false;  // pairs written that the grid does not show yet
    void ShowHeader(const TCorrectionHeader& h);
    void ProposeNumber();
    void ProposePayment();
    void PriceBasisChanged();
    void CurrencyLink(const QString& code);
    // The user's checks of the save and its questions; false stops the save.
    bool CheckBeforeSave(TCorrectionHeader& h);
    TCorrectionHeader header_;
    // The texts of the pairs' rows as shown, the row's kind last (its colour).
    QList<QStringList> shownRows_;
    bool saved_ = false;  // a save succeeded in this showing
    // The units the rate is quoted for (`przel`, 100 for HUF): those of the rate picked or of the
    // document shown while its currency stays, else the currency's "za ile".
    QString rateUnitsCurrency_;
    int rateUnitsKept_ = 1;
    int DocumentRateUnits() const;
};

}  // namespace trovela
