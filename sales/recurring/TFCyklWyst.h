#pragma once
// TFCyklWyst "Wystaw faktury": the modal dialog in which the user checks and adjusts one batch of
// recurring invoices before it is written: dates, payment term, issuer, account, note, the text for
// "$SYMB$", the next issue date, a reminder and batch printing. It writes nothing; on OK the
// definitions list reads its fields (Batch()).
#include <QDialog>

#include "sales/recurring/RecurringIssue.h"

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
class QTableWidget;

namespace trovela {

class TLinkTable;

class TFCyklWyst : public QDialog {
    Q_OBJECT
public:
    explicit TFCyklWyst(QWidget* parent = nullptr);

    QLabel* STrej = nullptr;
    QDateEdit* DTPs = nullptr;
    QLabel* Ldzien = nullptr;
    QDateEdit* DTPw = nullptr;
    QLabel* STfp = nullptr;
    QSpinBox* Edni = nullptr;
    QDateEdit* DTpl = nullptr;
    QComboBox* CBou = nullptr;
    QRadioButton* Rkbs = nullptr;
    QRadioButton* Rkb = nullptr;
    QLineEdit* Enrko = nullptr;
    QLineEdit* Enrba = nullptr;
    QLineEdit* Esymb = nullptr;
    QPlainTextEdit* Mu = nullptr;
    QDateEdit* DTPnW = nullptr;
    QComboBox* CBcz = nullptr;
    TLinkTable* LVo = nullptr;  // recipients: alias, action, account, bank
    QGroupBox* GBpoz = nullptr;
    QTableWidget* LV = nullptr;  // lines
    QCheckBox* CBp = nullptr;
    QDateEdit* DTPp = nullptr;
    QCheckBox* CBser = nullptr;
    QPushButton* Bwys = nullptr;
    QPushButton* Bkon = nullptr;

    // Fills the dialog from the definition and its recipients (Part of the preparation).
    void Prepare(const TRecurringHeader& h, const QList<TIssueRecipient>& recipients);
    // The lines again for the dates shown.
    void LoadLines();
    // Accept: the symbol, then the register check.
    void BwysClick();
    void UpdateDueDate();
    // The batch as the dialog holds it.
    TIssueBatch Batch() const;

private:
    TRecurringHeader header_;
    QList<TRecurringLine> lines_;
    bool symbolRemoved_ = false;
};

}  // namespace trovela
