#pragma once
// The deposit and rental register: the items by state and client, searched on the active tab,
// the details of the current item, the return with its confirmation, the state change, the
// printouts, the export and the deletion.
#include <QDate>
#include <functional>

#include "core/forms/ListWindow.h"
#include "service/deposits/Deposits.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QMenu;
class QTabBar;

namespace trovela {

class TFdep : public TListWindow {
    Q_OBJECT
  public:
    explicit TFdep(QWidget* parent = nullptr);

    QTabBar* TabSZ = nullptr;
    QComboBox *CBosz = nullptr, *CBkl = nullptr, *CBstan = nullptr;
    QCheckBox *CBprz = nullptr, *CBdru = nullptr;
    QLabel *HLB = nullptr, *Lsum = nullptr;
    QGroupBox* PanZ = nullptr;
    QDateEdit* DTz = nullptr;
    QMenu* pmStat = nullptr;
    // The day the list's "Dni" and its overdue rows count to: today, asked again at each use, so
    // a register left open past midnight counts to the new day.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    void NewItem();
    void EditItem();
    void DeleteItem();
    void BzwrClick();
    void PrintAcceptance();
    void PrintReturn();
    void ChangeState(const QString& state);
    void ShowDetails();
    void PanOAnchorClick(const QString& code);
    TDepositFilter Filter() const;

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override { PanOAnchorClick(code); }
    void ActionClick(const QString& code, const QString& id) override;
    void DefaultAction(const QString& id) override { EditItem(); }
    void AddClick() override { NewItem(); }

  private:
    void SearchTyped(const QString& text);
    // The row of the item with the number typed (as the number reads, without signs or zeros
    // of its own), the first such by its key; -1 when the register holds none.
    int RowOfNumber(const QString& typed);
    // The first row whose column begins with the text, ignoring case; -1 when none does.
    int RowStartingWith(const QString& column, const QString& text);
};

}  // namespace trovela
