#pragma once
// TFKliNW "Klienci" (" Wybierz Klienta"): the quick client chooser of the payment, service,
// transport and deposit editors, the CRM editors and some analyses. The live clients in a paged
// grid with tick boxes, a search that moves the cursor to the first client holding the typed text
// (no row is hidden), a group filter, the summary of the highlighted client and the pick: the
// ticked client that comes last in the list is written into the chosen-client values
// (clients/ClientRecord.h) and the form closes with OK. It never answers OK without a client.
//
// A caller obtains it from EnsureFKliNW, shows it modally and, on OK, reads ChosenClientID and
// whichever other chosen-client values it needs. The caller sets nothing before showing.
#include <QDialog>
#include <QSet>
#include <QString>

#include "clients/ClientListQuery.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;
class QTableView;
class QTimer;

namespace trovela {

class TLinkLabel;

class TFKliNW : public QDialog {
    Q_OBJECT

  public:
    explicit TFKliNW(QWidget* parent = nullptr);
    ~TFKliNW() override;

    // The largest number of clients loaded since the form was made; a showing at which the
    // client counter differs from it starts afresh (no ticks).
    int LoadedCount = 0;

    // Components.
    QLabel* Lh = nullptr;
    QTabBar* PageSz = nullptr;
    QLineEdit* Esz = nullptr;
    QListWidget* LBg = nullptr;
    QComboBox* CBgr = nullptr;  // hidden: the chosen group
    TLinkLabel* HTMLabel1 = nullptr;
    QLabel* Lf = nullptr;  // number of listed clients
    QLabel* Lw = nullptr;  // number of ticked ones
    QTableView* SG = nullptr;
    TSqlRowModel* Model = nullptr;
    QLabel* HLB = nullptr;
    QPushButton* Bwyb = nullptr;
    QPushButton* Bdod = nullptr;
    QPushButton* Bkon = nullptr;

    // The list of the current tab and group.
    const TClientQuery& Query() const { return query_; }
    int CurrentRow() const;
    void SelectRow(int row);

    // Reads the list anew; without keepTicks the ticks are dropped.
    Q_INVOKABLE void Load(bool keepTicks = false);
    // "Wybierz zaznaczone pozycje".
    Q_INVOKABLE void BwybClick();
    // "Dodaj nowego klienta": the full card for a new client; the list then shows it.
    Q_INVOKABLE void BdodClick();
    // The search of the box, at once.
    void RunSearch();
    // The group filter: "--> Wszyscy" or a group's name.
    void FilterGroup(const QString& group);

    // Ticks.
    bool IsTicked(const QString& id) const;
    int TickedCount() const;
    // A click on a row: in the tick column it turns that row's tick over; elsewhere only that row
    // stays ticked.
    void ClickRow(int row, int column);
    // "zaznacz wszystkie" / "odznacz wszystkie".
    void TickAll(bool tick);

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void RowChanged();
    void TabChanged();
    void UpdateCounts();
    void ShowRow(const QString& id);
    // The ticked client that comes last in the list; "" when none.
    QString LastTickedId() const;
    // True when none of the ticked clients is a live client any more.
    bool TickedClientsGone() const;
    void EnterPick();

    TClientQuery query_;
    qint64 listed_ = 0;
    bool allTicked_ = false;
    QSet<QString> ticked_;    // without allTicked_
    QSet<QString> unticked_;  // with allTicked_
    QTimer* searchTimer_ = nullptr;
};

}  // namespace trovela
