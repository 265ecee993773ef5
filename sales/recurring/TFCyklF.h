#pragma once
// TFCyklF "Definicje Faktur Cyklicznych": the recurring invoice definitions with filters, orders, a
// days-left column coloured for due and ended definitions; below them the recipients and lines of
// the current definition (with each recipient's own quantities and prices, changed here) and the
// invoices issued from it; the operations create, change and delete definitions, issue invoices
// from one, start batch printing and swap the bank account of every definition.
#include <QDateTime>
#include <functional>

#include "core/forms/ListWindow.h"
#include "sales/recurring/RecurringIssue.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace trovela {

class TLinkLabel;

class TFCyklF : public TListWindow {
    Q_OBJECT
public:
    explicit TFCyklF(QWidget* parent = nullptr);

    QComboBox* CBkl = nullptr;
    QComboBox* CBst = nullptr;
    QCheckBox* CBnzak = nullptr;
    QPushButton* Bflt = nullptr;
    QComboBox* CBidx = nullptr;
    QTabWidget* PageC = nullptr;
    QListWidget* LVk = nullptr;
    QLabel* Lodb = nullptr;
    QLabel* Lpoz = nullptr;
    QPushButton* Bzmiil = nullptr;
    QPushButton* Bzmice = nullptr;
    QTableWidget* SG = nullptr;
    QPushButton* Bdruser = nullptr;
    QDateEdit* Dtod = nullptr;
    QDateEdit* DTdo = nullptr;
    QTableView* DBGf = nullptr;
    TSqlRowModel* ModelF = nullptr;
    QFrame* PanK = nullptr;
    QLineEdit* Eb = nullptr;
    QLineEdit* Ek = nullptr;
    QPushButton* Bzmi = nullptr;
    TLinkLabel* Lzam = nullptr;
    // The clock the days left and their colours count by: now, asked again at each use, so a list
    // left open past midnight counts to the new day.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // The current definition changed: recipients, buttons, the detail page.
    void ShowDefinition();
    Q_INVOKABLE void RefreshDefinitionDetails();
    // The issue of invoices from the current definition.
    Q_INVOKABLE void IssueFromDefinition();
    // The batch after the dialog's OK: reminder, date question, the run with its progress bar,
    // the messages and batch printing. Answers the run's outcome.
    TIssueResult RunIssue(const TIssueBatch& batch, bool reminder, const QDate& reminderDate,
                          bool batchPrint);
    void BzmiilClick();
    void BzmiceClick();
    void BzmiClick();
    void DeleteDefinitionClick();
    void EditDefinition(const QString& mode);

protected:
    void AddClick() override { EditDefinition("N"); }
    void LoadList() override;
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString& id) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ChangeRecipientValue(bool quantity);
    QString Recipient() const;
};

}  // namespace trovela
