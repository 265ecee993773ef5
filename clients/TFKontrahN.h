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
#include <QElapsedTimer>
#include <QString>

#include "clients/ClientListCommon.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace trovela {

class TFKontrahN : public TClientListWindow {
    Q_OBJECT
    Q_PROPERTY(QString PresetTab MEMBER PresetTab)
    // The same field under the name some callers use.
    Q_PROPERTY(QString StartTab MEMBER PresetTab)

  public:
    explicit TFKontrahN(QWidget* parent = nullptr);
    ~TFKontrahN() override;

    // "K": the next showings open on the tab "Komitenci" (never cleared here).
    QString PresetTab;

    // Components.
    QComboBox* CBidx = nullptr;  // the searched field
    QCheckBox* CBpo = nullptr;   // "Od początku pola"
    QComboBox* CBg = nullptr;    // group
    QComboBox* CBmi = nullptr;   // town
    QTabBar* TabC = nullptr;     // kinds
    QPushButton* Bpoz = nullptr;
    QTabWidget* PageC = nullptr;
    QTableView* DBGf = nullptr;  // sales
    TSqlRowModel* SalesModel = nullptr;
    QTableWidget* SG = nullptr;  // consignment contracts, made when their tab is first shown

    // Operations.
    Q_INVOKABLE void AddClient() override;
    Q_INVOKABLE void EditClient() override;
    Q_INVOKABLE void DeleteClient();
    void AoperAnchorClick(const QString& code);
    // The search of the box: a new query, or with "Od początku pola" the cursor move.
    void RunSearch() override;
    void RefreshDetailPage();

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override { AoperAnchorClick(code); }
    void DeleteAction() override { DeleteClient(); }

  private:
    void BuildLayout();
    void FillGroups();
    void FillTowns() override;
    void RowChanged();
    void HeaderClicked(int column);
    void LocateSearchText();
    // The first client that satisfies the match past the rows read, shown while the positions of
    // the list's order are still to be read (no count of the rows before it from the list's
    // start): right after the rows read when it lies within a screenful of them, else a
    // screenful after them, the rows between read by seeks back from it; placed at its own
    // position once the positions are read (PlaceFarRowExactly). The row, or -1 when none
    // matches.
    int ShowFarClientBeforePositions(const TSqlCondition& match,
                                     const std::function<bool(const QString&)>& accept);
    // The current row, shown a screenful after the rows read before its position was known,
    // placed at its position, the rows about it on the screen as they were.
    void PlaceFarRowExactly();
    // Reads the positions of the list's order a few steps at a time when idle (SQLite), so that
    // no far locate counts more than a step of rows, and the sessions after find them kept;
    // while the list is the one of that loading (run) and the window is shown.
    void ReadPositionsWhenIdle(quint64 run, const TOrderedList& list);
    void LoadContracts(const QString& alias);
    int ShowShortCard(const QString& mode, const QString& id);

    bool townsRead_ = false;
    quint64 positionsRun_ = 0;  // the list's loadings (ReadPositionsWhenIdle)
    // Whether the far locates of the list as loaded count from the positions of its order: read
    // (or kept), or none to be read (another engine).
    bool positionsRead_ = true;
    // A far row shown before its position was known lies elsewhere in the model than in the list.
    bool farRowPlacedRoughly_ = false;
    // The last search that moved the cursor in the list as loaded; the reading of the positions
    // waits for a pause of SearchPauseMs after it.
    QElapsedTimer lastSearch_;
    static constexpr qint64 SearchPauseMs = 30;
    QWidget* contractsPage_ = nullptr;  // the tab of SG
};

// The documents of a client's contracts tab (by date): read down the documents' client index,
// named on SQLite, whose statistics take a client column empty on most documents for one that
// every document shares.
QString ClientContractsStatement();

}  // namespace trovela
