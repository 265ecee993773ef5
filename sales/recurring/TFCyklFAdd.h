#pragma once
// TFCyklFAdd "Wystawianie cykliczne": creates and edits one recurring invoice definition, its
// header and recipients here, its lines through the line dialog TFCyklFPoz, each saved at once.
// The form answers OK when it was closed by the save button after a save, or by "Zakończ" after
// at least one save since it was shown.
#include <QDialog>

#include "sales/recurring/RecurringRecords.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace trovela {

class TLinkTable;

class TFCyklFAdd : public QDialog {
    Q_OBJECT
public:
    explicit TFCyklFAdd(QWidget* parent = nullptr);

    QString OpenMode = "N";  // "N" new definition, "E" DefinitionID
    QString DefinitionID;
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DefinitionID MEMBER DefinitionID)

    QComboBox* CBrf = nullptr;
    QComboBox* CBrej = nullptr;
    QComboBox* CBce = nullptr;
    QComboBox* CBfp = nullptr;
    QSpinBox* Edni = nullptr;
    QComboBox* CBwy = nullptr;
    QDateEdit* DTP = nullptr;
    QComboBox* CBcz = nullptr;
    QCheckBox* CBkon = nullptr;
    QDateEdit* DTk = nullptr;
    QComboBox* CBkb = nullptr;
    QLabel* STba = nullptr;
    QRadioButton* Rkb = nullptr;
    QRadioButton* Rkbs = nullptr;
    QDoubleSpinBox* Erab = nullptr;  // hidden
    QPlainTextEdit* Mu = nullptr;
    TLinkTable* LV = nullptr;  // recipients
    QPushButton* Bkli = nullptr;
    QPushButton* Bgru = nullptr;
    QComboBox* CBpoz = nullptr;
    TLinkTable* LVp = nullptr;  // lines
    QPushButton* Bdodpoz = nullptr;
    QLabel* STwn = nullptr;
    QLabel* STwb = nullptr;
    QPushButton* Bzap = nullptr;
    QPushButton* Bkon = nullptr;

    // The header saved; fromButton closes the form with OK after a save.
    bool BzapClick(bool fromButton = true);
    void BdodpozClick();
    void ChangeLine(int row);
    void RemoveLine(int row);
    void BkliClick();
    void BgruClick();
    void AddRecipient(const QString& caption, bool sort);
    void CBrfClick();
    void CBkbClick();
    void LoadLines();
    QStringList Recipients() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    bool lastSaveOk_ = false;
    bool savedSinceShown_ = false;
    // The account stored with the definition when it is not among the firm's accounts.
    QString keptAccount_, keptBank_;
};

}  // namespace trovela
