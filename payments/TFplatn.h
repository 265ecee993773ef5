#pragma once
// "Płatności": the payments of every channel (cash, bank, card, compensation) over a period,
// with the selected payment's client, description and settled documents; new payments of each
// channel, change, deletion, removal of one document, the cash voucher, the report lists.
#include "core/forms/ListWindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;

#include "core/forms/IndexedOrder.h"
#include "core/forms/SqlRowModel.h"

namespace trovela {

class TLinkLabel;

// The SELECT of the payments list and its values for the filters (shared with the benchmark).
struct PaymentsFilter {
    QString from, to;  // "yyyyMMdd"
    QString alias;
    int kind = 0;  // index of the kind list: 0 all, 1..3 receipts K/B/V, 4..6 payouts K/B/V
    bool advances = false;
    int order = 0;  // 0 date, 1 number, 2 document, 3 client
};
QString PaymentsListSql(const PaymentsFilter& f, QVariantList* params);
// The same SELECT limited to the rows after the given one in the list's order (a seek on the
// order's index); empty when the row's order value is null, so that the rows are counted off.
QString PaymentsRowsAfter(const PaymentsFilter& f, const TSqlRow& last, QVariantList* params);

// The payments list model: every further page is read by a seek after the last row read, not by
// counting the rows before it off again.
class TPaymentsRowModel : public TSqlRowModel {
  public:
    using TSqlRowModel::TSqlRowModel;
    // Sets the list's SELECT for the filter.
    bool SetFilter(const PaymentsFilter& f);
    void fetchMore(const QModelIndex& parent) override;
    // The search of the list: the first row, in the list's order, whose field of the order
    // begins with the text (the date as stored "yyyyMMdd" with its case, the number, document
    // and client ignoring case). Its position is counted and the page from it on read by a seek,
    // the rows before it left unread; the rows stay as they are (the search never narrows the
    // list). Answers the row, or -1 when none matches.
    int LocatePrefix(const QString& text);
    // Reads up to so many more kept positions of the date page's order (a step of rows each), so
    // that a far date later counts at most a step of rows before it; true while some are left.
    // False at once on another page or engine.
    bool ReadDatePositions(int steps);

  private:
    // The date page's list as read down the date's index on SQLite (its positions kept); empty
    // keys on another page or engine, or where the firm lacks the index.
    TIndexedOrder DateOrder() const;
    PaymentsFilter filter_;
    TKeptPositions datePositions_;
};
// The dates of a period preset of the list ("Dzisiaj" … "Od początku") around today.
std::pair<QDate, QDate> PeriodPreset(int index, const QDate& today);

class TFplatn : public TListWindow {
    Q_OBJECT
  public:
    explicit TFplatn(QWidget* parent = nullptr);

    QTabBar* PageSz = nullptr;
    QLineEdit* EAlias = nullptr;
    QPushButton* BszK = nullptr;
    QComboBox* CBco = nullptr;
    QComboBox* CBok = nullptr;
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QCheckBox* CBzal = nullptr;
    QPushButton* Bflt = nullptr;
    TLinkLabel* HLB = nullptr;
    QPlainTextEdit* M1 = nullptr;
    TLinkLabel* LV = nullptr;
    TLinkLabel* PanN = nullptr;

    void RefreshList() { Refresh(); }
    void ShowAllocations();
    void NewPayment(const QString& kind);
    void EditPayment();
    void PrintVoucher();
    void DeletePayment();
    void RemoveAllocation(const QString& allocationId);
    void CBokClick();
    void APoperacjeAnchorClick(const QString& code);

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override { APoperacjeAnchorClick(code); }
    void DefaultAction(const QString&) override { EditPayment(); }
    void AddClick() override { NewPayment("KP"); }

  private:
    void RowChanged();
    // Moves to the first row whose field of the chosen page begins with the typed text.
    void SearchChanged();
    // The client page's positions of its order, read when the program is idle a few steps at a
    // time while the list stays as loaded, so that a far key counts at most a step of rows.
    void ReadPositionsWhenIdle();
};

}  // namespace trovela
