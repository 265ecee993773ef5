#pragma once
// The settlements screens: TFRoz ("Rozrachunki z odbiorcami", sales documents) and its twin for
// payables TFRozD ("Rozrachunki z dostawcami", purchases): one row per client with its stored
// balances, the client's documents below, the refresh of the balances and of the interest due
// with its progress, and the way to demands, interest notes and the interest calculator.
#include <QTimer>

#include "core/forms/ListWindow.h"
#include "receivables/Settlements.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;

namespace trovela {

class TLinkLabel;
class TLinkTable;

class TSettlementScreen : public TListWindow {
    Q_OBJECT
  public:
    TSettlementScreen(bool suppliers, QWidget* parent);

    QComboBox* CBidx = nullptr;
    QCheckBox* CBkli = nullptr;   // " Pokaż DOSTAWCÓW" / " Pokaż ODBIORCÓW"
    QComboBox* CBgk = nullptr;    // client group
    QComboBox* Cbzap = nullptr;   // "", "Do zapłaty", "Przeterminowane"
    QCheckBox* CBpus = nullptr;   // with zero sales / turnover
    QPushButton* LMDButton1 = nullptr;  // "Filtruj"
    QDateEdit* DT = nullptr;
    QLabel *STwa = nullptr, *STza = nullptr, *STzal = nullptr, *Stod = nullptr;
    QCheckBox* CBod = nullptr;  // "Od:"
    QDateEdit* DTod = nullptr;
    TLinkLabel* PanO = nullptr;
    TLinkLabel* APwind = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* Bods = nullptr;  // "Odśwież" (receivables only)
    QPushButton* Bex = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;  // "Opcje" (receivables only)
    QLabel* HLB = nullptr;        // the client box
    TLinkTable* DBGs = nullptr;   // the client's documents

    QDate Today;  // invalid: the current date
    // Ask, recompute, save the state, reload; nothing while one runs already.
    void RefreshBalances();
    // Recompute, save the state, reload, without asking; false when the pass failed. With
    // keepInterest the interest due of the last interest pass stays.
    bool RefreshBalancesNow(bool keepInterest = false);
    void CalcInterestDue();
    void ExportCollectionSheet();
    bool Running() const { return running_; }
    // The search (as the user types, after the pause): the first client of the list whose search
    // column begins with the typed text, ignoring case; the list stays as it is.
    void LocateSearchText();

  protected:
    void LoadList() override;
    // The balances the list filters on are counted anew, so an unpaid document is never hidden
    // by the state of an earlier day.
    void FormShow() override;
    void OperationClick(const QString& code) override { Link(code); }
    void keyPressEvent(QKeyEvent* e) override;
    // The client box follows the size of its panel.
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void Link(const QString& code);
    void ListCondition(QString* sql, QVariantList* params) const;
    // The columns the list reads.
    QString ListColumns() const;
    // The list in the parts a far locate seeks on (ordered by the search column, then ID).
    TOrderedList ListInParts() const;
    QTimer locateTimer_;
    SettlementOptions Options() const;
    void RestoreState();
    void SaveState(const QString& stateDate);
    void ShowTotals(const SettlementTotals& t);
    void ShowClient();
    // The client's documents in the grid, rewritten only when they differ from those shown.
    void ShowDocuments(const QList<QStringList>& rows);
    QList<QStringList> documents_;
    void OpenScreen(const QString& cls, const QString& code, bool withAlias);
    // The progress of a pass over more clients than kQuietSteps: the bar shown and the window
    // disabled while it paints on the way; EndSteps puts it back.
    static constexpr int kQuietSteps = 400;
    bool Step(int done, int total);
    void EndSteps();
    bool suppliers_;
    bool running_ = false;
    SettlementTotals totals_;
};

class TFRoz : public TSettlementScreen {
    Q_OBJECT
  public:
    explicit TFRoz(QWidget* parent = nullptr) : TSettlementScreen(false, parent) {}
};

class TFRozD : public TSettlementScreen {
    Q_OBJECT
  public:
    explicit TFRozD(QWidget* parent = nullptr) : TSettlementScreen(true, parent) {}
};

}  // namespace trovela
