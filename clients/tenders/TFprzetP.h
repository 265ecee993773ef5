#pragma once
// TFprzetP, "Pakiety": the package rows of all tenders, each with its tender, searched by the
// sort column and filtered; gives packages a filter name and renames them from it; exports the
// list. The list stays empty until "Filtruj" or "Szukaj".
#include "clients/tenders/Tenders.h"
#include "core/forms/ListWindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;

namespace trovela {

class TFprzetP : public TListWindow {
    Q_OBJECT
public:
    explicit TFprzetP(QWidget* parent = nullptr);

    QString SortColumn = "Nr";

    QPushButton* SBeks = nullptr;
    QComboBox* CBf = nullptr;
    QComboBox* CBp = nullptr;
    QComboBox* CBpr = nullptr;
    QComboBox* CBha = nullptr;
    QComboBox* CBprod = nullptr;
    QComboBox* CBo = nullptr;
    QComboBox* CBflt = nullptr;
    QLineEdit* Efw = nullptr;
    QLineEdit* Epa = nullptr;
    QCheckBox* CBwy = nullptr;
    QCheckBox* CBdo = nullptr;
    QDateEdit* Dot = nullptr;
    QDateEdit* Dot2 = nullptr;
    QCheckBox* CBdz = nullptr;
    QDateEdit* Dza = nullptr;
    QDateEdit* Dza2 = nullptr;
    QPushButton* Bflt = nullptr;
    QLineEdit* DBprz = nullptr;
    QComboBox* CBfi = nullptr;
    QPushButton* Bzapfi = nullptr;
    QPushButton* Bzamfi = nullptr;
    QPushButton* Bfltzm = nullptr;

    TPackageFilter Filter() const;
    void RefreshList();
    void SBeksClick();
    void BfltzmClick();
    void BzapfiClick();
    void BzamfiClick();

protected:
    void LoadList() override;
    void FormShow() override;
    void DefaultAction(const QString&) override {}

private:
    bool open_ = false;
};

}  // namespace trovela
