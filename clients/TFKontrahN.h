#pragma once
// TFKontrahN "Klienci": the simpler client list of the consignment screens, the simplified sales
// editor and the reminder editor. A paged grid over the live clients with a one-box search over
// the full name, its continuation, the street, the tax id and the e-mail address (or, with
// "Od początku pola", a cursor move to the first client whose chosen field begins with the text),
// kind tabs, group and town filters, the summary of the current client, its sales and consignment
// contracts, and operations that work with the short client card TFKontrahAddN.
//
// In pick mode (Bwyb visible, PickMode "F") the pick writes the chosen-client values
// (clients/ClientRecord.h) with the short list's own joining of the names and closes with OK.
#include <QString>

#include "clients/ClientListQuery.h"
#include "core/forms/ListWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace trovela {

class TFKontrahN : public TListWindow {
    Q_OBJECT
    Q_PROPERTY(QString PickMode MEMBER PickModeText)
    Q_PROPERTY(QString PresetTab MEMBER PresetTab)
    // The same field under the name some callers use.
    Q_PROPERTY(QString StartTab MEMBER PresetTab)

  public:
    explicit TFKontrahN(QWidget* parent = nullptr);
    ~TFKontrahN() override;

    // "F" while a caller chooses a client; cleared when the form closes.
    QString PickModeText;
    // "K": the next showings open on the tab "Komitenci" (never cleared here).
    QString PresetTab;

    // Components.
    QComboBox* CBidx = nullptr;  // the searched field
    QCheckBox* CBpo = nullptr;   // "Od początku pola"
    QComboBox* CBg = nullptr;    // group
    QComboBox* CBmi = nullptr;   // town
    QTabBar* TabC = nullptr;     // kinds
    QLabel* HLB = nullptr;
    QPushButton* Bope = nullptr;
    QPushButton* Bpoz = nullptr;
    QTabWidget* PageC = nullptr;
    QTableView* DBGf = nullptr;  // sales
    TSqlRowModel* SalesModel = nullptr;
    QTableWidget* SG = nullptr;  // consignment contracts

    const TClientQuery& LastQuery() const { return lastQuery_; }
    QString CurrentField(const QString& field) const;

    // Operations.
    Q_INVOKABLE void AddClient();
    Q_INVOKABLE void EditClient();
    Q_INVOKABLE void DeleteClient();
    void AoperAnchorClick(const QString& code);
    void BwybClick() { Choose(); }
    // The search of the box: a new query, or with "Od początku pola" the cursor move.
    void RunSearch();
    void RefreshDetailPage();

  protected:
    void LoadList() override;
    void FormShow() override;
    void ActionClick(const QString& code, const QString& id) override;
    void OperationClick(const QString& code) override { AoperAnchorClick(code); }
    void DefaultAction(const QString& id) override;
    bool PickRow(const QString& id) override;
    void AddClick() override { AddClient(); }

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  public:
    void done(int result) override;

  private:
    void BuildLayout();
    void FillGroups();
    void FillTowns();
    void RowChanged();
    void EnterPressed();
    void HeaderClicked(int column);
    void LocateSearchText();
    bool SelectClient(const QString& id);
    void LoadContracts(const QString& alias);
    int ShowShortCard(const QString& mode, const QString& id);

    TClientQuery lastQuery_;
    QTimer* searchTimer_ = nullptr;
    QWidget* rightPanel_ = nullptr;
    bool townsRead_ = false;
};

}  // namespace trovela
