#pragma once
// The revenue and expense ledger window ("KPiR"): one month in the sixteen statutory columns with
// its totals row, the month's documents not yet recorded (counted, listed on request, recorded by
// "Wczytaj"), entries added, changed and deleted one by one or the whole month, the printout, the
// spreadsheet export and the VAT registers.
#include <QDialog>

#include "core/forms/FormattedRowModel.h"
#include "registers/ledger/Ledger.h"

class QDateEdit;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;

namespace trovela {

class TLinkLabel;

class TFKPiR : public QDialog {
    Q_OBJECT
  public:
    explicit TFKPiR(QWidget* parent = nullptr);

    // The grid's rows: three header rows, then one per entry, then the totals row.
    static constexpr int kHeaderRows = 3;
    static constexpr int kColumns = 19;

    QDateEdit* DT = nullptr;
    QPushButton *Bprev = nullptr, *Bnext = nullptr, *Bimp = nullptr, *Badd = nullptr,
                *Busu = nullptr, *Bdru = nullptr, *Bexp = nullptr, *Bvat = nullptr, *Bkon = nullptr;
    TLinkLabel* HLd = nullptr;
    // The ledger's grid: the three title rows, the month's entries (their cells written as they
    // are shown) and the totals row.
    QTableView* SG = nullptr;
    TFormattedRowModel* Rows = nullptr;
    QProgressBar* PB = nullptr;
    QGroupBox* Panw = nullptr;
    QTableWidget* SGw = nullptr;
    QPushButton* BzamW = nullptr;

    // The month shown ("yyyyMM"), its entries (read a page at a time as the grid shows them) and
    // the count of its unrecorded documents.
    QString ShownMonth;
    TLedgerMonthPages Month;
    int UnrecordedCount = 0;

    void FormShow();
    void DTChange();
    void BprevClick();
    void BnextClick();
    void BimpClick();
    void BaddClick();
    // A link of the action column: "U" deletes the row's entry, "Z" edits it.
    void SGAnchorClick(const QString& code, int row);
    void BusuClick();
    void HLdAnchorClick(const QString& code);
    void WypelW();
    void BzamWClick();
    void BdruClick();
    void BexpClick();
    void BvatClick();
    void CountUnrecordedDocuments();
    void FillLedgerGrid();

    // The month in the picker as "yyyyMM".
    QString ChosenMonth() const;
    // The grid's rows (title rows and totals row included), the totals row and a cell's text.
    int RowCount() const;
    int TotalsRow() const;
    QString Cell(int row, int column) const;

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void LayOutHeader();
    void SpanHeader();
    void Reload();
};

}  // namespace trovela
