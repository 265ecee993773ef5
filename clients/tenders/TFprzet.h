#pragma once
// TFprzet, "Przetargi": the live tenders with a search by the sort column and a panel of
// filters; opens the tender editor, the packages list and the spreadsheet export. The list
// stays empty until the first "Filtruj", "Szukaj" or search.
#include "clients/tenders/Tenders.h"
#include "core/forms/ListWindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace trovela {

class TLinkLabel;

class TFprzet : public TListWindow {
    Q_OBJECT
public:
    explicit TFprzet(QWidget* parent = nullptr);

    int SortColumn = 1;

    QPushButton* SBrep = nullptr;
    QPushButton* SBrap = nullptr;
    QPushButton* SBpa = nullptr;
    QPushButton* SBeks = nullptr;
    QPushButton* SBn = nullptr;
    QPushButton* SBu = nullptr;
    QPushButton* BBCrm = nullptr;
    QPushButton* Bflt = nullptr;
    QComboBox* CBf = nullptr;
    QComboBox* CBp = nullptr;
    QComboBox* CBpr = nullptr;
    QComboBox* CBha = nullptr;
    QListWidget* CBprod = nullptr;
    QComboBox* CBo = nullptr;
    QCheckBox* Cbk4 = nullptr;
    QCheckBox* CBnz = nullptr;
    QCheckBox* CBudz = nullptr;
    QCheckBox* CBnie = nullptr;
    QCheckBox* CBdo = nullptr;
    QComboBox* CBdot = nullptr;
    QDateEdit* Dot = nullptr;
    QCheckBox* CBdz = nullptr;
    QComboBox* CBdzum = nullptr;
    QDateEdit* Dza = nullptr;
    TLinkLabel* Label10 = nullptr;  // "4 m-ce"
    QCheckBox* CBw = nullptr;
    QComboBox* CBwa = nullptr;
    QLineEdit* Ew = nullptr;
    QLineEdit* Ew2 = nullptr;
    QLineEdit* DBprz = nullptr;
    QCheckBox* CB = nullptr;
    QPlainTextEdit* Mop = nullptr;
    QTabWidget* PageC = nullptr;
    QListWidget* LVprod = nullptr;
    QTreeWidget* LVpak = nullptr;

    TTenderFilter Filter() const;
    void RefreshList();
    void ShowDetails();
    void SBnClick();
    void BBCRMClick();
    void SBuClick();
    void SBeksClick();
    void SBpaClick();
    void Label10Click();

protected:
    void LoadList() override;
    void FormShow() override;
    void DefaultAction(const QString& id) override;
    void AddClick() override { SBnClick(); }

private:
    void FillFacilities();
    bool open_ = false;
};

}  // namespace trovela
