#pragma once
// TFprzetpak, "Pakiet": one package of a tender with the firms that bid on it, their values, the
// winning firm and the package's filter name. The tender editor sets OpenMode ("N" with RecordID
// the tender's ID, "E" with RecordID one row of the package), TenderNr and Area, shows it
// modally and reloads its packages after OK.
#include "core/forms/EntryDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace trovela {

class TFprzetpak : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString RecordID MEMBER RecordID)
    Q_PROPERTY(QString TenderNr MEMBER TenderNr)
    Q_PROPERTY(QString Area MEMBER Area)
    Q_PROPERTY(QString PackageName MEMBER PackageName)
    Q_PROPERTY(QString FilterName MEMBER FilterName)
    Q_PROPERTY(QString PersonName MEMBER PersonName)
    Q_PROPERTY(QString PersonID MEMBER PersonID)
public:
    explicit TFprzetpak(QWidget* parent = nullptr);

    QString OpenMode = "N";
    QString RecordID, TenderNr, Area, PackageName, FilterName, PersonName, PersonID;

    QLineEdit* Enr = nullptr;
    QComboBox* Cn = nullptr;
    QLabel* STh = nullptr;
    QPushButton* Bh = nullptr;
    QLabel* STfw = nullptr;
    QLineEdit* Ew = nullptr;
    QTreeWidget* LVi = nullptr;
    QComboBox* CBf = nullptr;
    QCheckBox* CBwy = nullptr;
    QLineEdit* Ewf = nullptr;
    QPushButton* Bdod = nullptr;
    QPushButton* Busu = nullptr;
    QComboBox* CBflt = nullptr;
    QPushButton* Bfnpak = nullptr;

    void BhClick();
    void BdodClick();
    void BusuClick();
    void BfnpakClick();
    void BzapClick() override;

protected:
    void FormShow() override;

private:
    void ShowWinnerValue();
};

}  // namespace trovela
