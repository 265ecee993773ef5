#pragma once
// The offers list TFOferty ("Oferty") and the customer orders list TFzams ("Zamowienia od
// odbiorców"): one pattern on the list window, with a period, the state tabs, filters, a search
// by the chosen column as the user types, the details of the current row, and the operations
// and conversions of the current row in the link panel.
#include <QDate>
#include <QSet>
#include <QTimer>
#include <QStringList>

#include "core/forms/ListWindow.h"
#include "core/forms/IndexedOrder.h"
#include "orders/OrderRecord.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableWidget;

namespace trovela {

class TLinkLabel;

// The period of the item of "Za okres :" (0 "Dzisiaj" … 6 "Od początku") for today.
void PeriodOfChoice(int index, const QDate& today, QDate* from, QDate* to);

class TOrderListBase : public TListWindow {
    Q_OBJECT
public:
    TOrderListBase(OrderKind kind, QWidget* parent);

    QString CurrentID;  // the row to position on after a refresh

    QTabBar* TabC = nullptr;   // "W realizacji", "Zrealizowane", "Odrzucone", "WSZYSTKIE"
    QComboBox* CBidx = nullptr;  // search and order column
    QComboBox* CBok = nullptr;   // "Za okres :"
    QDateEdit* DTod = nullptr;
    QDateEdit* DTdo = nullptr;
    QComboBox* CBkl = nullptr;   // firm
    QComboBox* CBuz = nullptr;   // issuer
    // Orders only: goods, sales agent, area, city.
    QLineEdit* Etow = nullptr;
    QComboBox* CBak = nullptr;
    QComboBox* CBceg = nullptr;
    QComboBox* CBm = nullptr;
    QPushButton* Bflt = nullptr;
    QPushButton* Bdru = nullptr;
    QPushButton* Bope = nullptr;
    QLineEdit* Epr = nullptr;    // advance percent
    QLineEdit* Ewa = nullptr;    // advance amount
    QPushButton* Bzalpr = nullptr;
    QPushButton* Bzalkw = nullptr;
    QTabWidget* PageC = nullptr;
    QTableWidget* DBGs = nullptr;  // lines of the current row
    QTableWidget* LVf = nullptr;   // orders: the sales documents issued from it
    QLabel* HLB = nullptr;         // client information / note

    OrderKind Kind() const { return kind_; }
    // The SELECT of the list as LoadList composes it (with its values), for the benchmark.
    QString ListQuery(QVariantList& params) const;
    void LoadLines();
    void LocateCurrent();
    // The search (as the user types, after the pause): the first row of the list whose search
    // column begins with the text, ignoring case, read by a seek when it lies beyond the rows
    // read; the list stays whole. The orders' "Klient  " page lists the client's orders instead.
    void LocateSearchText();

    // Operations of the current row.
    void NewDocument();
    void EditDocument();
    void SetState(int state);
    void DeleteDocument();
    void CloneDocument();
    void PrintCurrent();
    void ExportList();
    void TogglePayment();
    void MakeOrder();
    void IssueSalesDocument();
    void IssueAdvanceInvoice(const QString& by);
    void MakeSupplierOrder();
    void IssueFromSeveral();

protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString& id) override;
    void AddClick() override { NewDocument(); }
    void done(int r) override;
    QString Ro() const { return OrderRo(kind_); }
    QString IniKey() const { return kind_ == OrderKind::Offer ? "CBOKOF" : "CBOKZS"; }
    QString EditorClass() const { return kind_ == OrderKind::Offer ? "TFofAdd" : "TFzamsAdd"; }
    bool CurrentHeader(TOrderHeader& h);

private:
    bool ClientPageFilters() const;
    // The list's conditions (after WHERE) as ListQuery composes them, with their values.
    QString ListWhere(QVariantList& params) const;
    // The SELECT of the list's page reads (ListQuery, or on SQLite its rows read down the number
    // order's index where that is quicker), with its values.
    QString PageQuery(QVariantList& params);
    bool WalksNumberOrder();
    // The list read down the number order's index.
    TIndexedOrder NumberOrder() const;
    bool walking_ = false;         // the model's query reads down the number order's index
    QString numberIndex_;          // that index, when the database has it
    QString upperNumberIndex_;     // the numbers' upper-case index, when the database has it
    bool numberIndexRead_ = false; // looked for since the window was shown
    TKeptPositions positions_;     // of the list read down that index
    // The firms and towns of the period's documents for their drop-downs, read when a list first
    // drops down after the window is shown.
    void FillFirms();
    void FillTowns();
    bool firmsRead_ = false;
    bool townsRead_ = false;
    QString SearchField() const;
    int LocateFar(const QString& field, const QString& text);
    QTimer locateTimer_;
    OrderKind kind_;
    bool applyingPeriod_ = false;
};

class TFOferty : public TOrderListBase {
    Q_OBJECT
public:
    explicit TFOferty(QWidget* parent = nullptr);
};

class TFzams : public TOrderListBase {
    Q_OBJECT
public:
    explicit TFzams(QWidget* parent = nullptr);
};

// Shows the rows of a grid of lines below a list, read again at every move of the list's cursor.
// While nobody stands in the grid (no current cell, no row selected, scrolled to its top) its rows
// are kept and only the texts that differ are rewritten, rows added or removed at the end, so that
// the grid is not laid out and painted whole again; otherwise it is emptied and filled. The cells
// of the columns in `right` are aligned right; an empty text where the grid has no cell makes none.
void ShowGridRows(QTableWidget* grid, const QList<QStringList>& rows, const QList<int>& right = {});

// Opens the options dialog for the first of the chosen documents and then the sales editor for
// all of them (SourceIDList), so that several orders make one invoice.
bool IssueSalesDocumentFromSources(const QString& sourceKind, const QStringList& ids);

}  // namespace trovela
