#pragma once
// TFprzetAdd, "Przetarg": the tender editor. A caller sets OpenMode ("N" new, "E" change),
// TenderID and, from the tenders list, BrowseIds (the listed tenders, for the arrows), shows it
// modally and reads whether it was saved. Packages and products are kept on their pages once the
// tender has been saved.
#include <QList>
#include <QStringList>

#include "core/forms/EntryDialog.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace trovela {

class TFprzetAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString TenderID MEMBER TenderID)
    Q_PROPERTY(QStringList BrowseIds MEMBER BrowseIds)
public:
    explicit TFprzetAdd(QWidget* parent = nullptr);

    QString OpenMode = "N";
    QString TenderID;
    QStringList BrowseIds;
    QString FacilityID, DzpPersonID, RepresentativeID, DhPersonID;

    // header
    QLabel* Lnr = nullptr;
    QLabel* Lplac = nullptr;
    QLabel* Lplaca = nullptr;
    QLabel* Mpp = nullptr;
    QPushButton* IUp = nullptr;
    QPushButton* Idn = nullptr;
    // page "Przetarg"
    QLineEdit* Enr = nullptr;
    QLineEdit* Eum = nullptr;
    QComboBox* CBf = nullptr;
    QLabel* STf = nullptr;
    QLabel* STobsz = nullptr;
    QPushButton* Bwybf = nullptr;
    QLabel* STmi = nullptr;
    QPlainTextEdit* Mkry = nullptr;
    QLineEdit* Ewa = nullptr;
    QLineEdit* Estr = nullptr;
    QSpinBox* Epl = nullptr;
    QSpinBox* Edo = nullptr;
    QLineEdit* Estal = nullptr;
    QCheckBox* Cbces = nullptr;
    QLineEdit* Enrum = nullptr;
    QLabel* STpr = nullptr;
    QLabel* STo = nullptr;
    QLabel* STh = nullptr;
    QPushButton* Bpr = nullptr;
    QPushButton* Bo = nullptr;
    QPushButton* Bh = nullptr;
    QPlainTextEdit* Mop = nullptr;
    QLineEdit* Epr = nullptr;
    QLineEdit* EWpr = nullptr;
    QLineEdit* EzPr = nullptr;
    QList<QCheckBox*> DateBoxes;   // the nine dates, in column order
    QList<QDateEdit*> DatePickers;
    QCheckBox* CB11 = nullptr;
    QCheckBox* CB12 = nullptr;
    QCheckBox* CB13 = nullptr;
    QCheckBox* CBnie = nullptr;
    QListWidget* ChBF = nullptr;
    QStringList ProducerFlags;  // the hidden list ChB: "T"/"N" per fixed producer
    // page "Pakiety"
    QTreeWidget* LVp = nullptr;
    QCheckBox* CBwyg = nullptr;
    QCheckBox* CBska = nullptr;
    QPushButton* Bdp = nullptr;
    QPushButton* Bzp = nullptr;
    QPushButton* Bup = nullptr;
    QPushButton* Bhist = nullptr;
    QLabel* Lpak = nullptr;
    QPushButton* Bhisu = nullptr;
    QTreeWidget* LVh = nullptr;
    // page "Produkty"
    QTreeWidget* LVprod = nullptr;
    QPushButton* Bd = nullptr;
    QPushButton* Bz = nullptr;
    QPushButton* Bu = nullptr;
    // footer
    QLabel* STwp = nullptr;
    QLabel* STww = nullptr;
    QPushButton* SBzap = nullptr;

    Q_INVOKABLE void ClearFields();
    void LoadTender();
    void LoadPackages();
    void LoadProducts();
    void UpdatePackageSums();
    void BzapClick() override;
    void BwybfClick();
    void BdpClick();
    void BzpClick();
    void BupClick();
    void BdClick();
    void BhistClick();
    void IUpClick();
    void IdnClick();
    // The column values the save writes besides the number, the sums and the row state.
    QList<std::pair<QString, QVariant>> Columns() const;

protected:
    void FormShow() override;

private:
    qint64 Number() const;
};

}  // namespace trovela
