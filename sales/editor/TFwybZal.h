#pragma once
// TFwybZal "Faktury zaliczkowe": the advance invoices of one buyer ticked and settled by a final
// invoice. The link "W" of a row opens the editor in mode "NK" with the ticked advances; "ROZ"
// changes the amount still to settle of the row's document at once.
#include <QDialog>
#include <QList>

#include "sales/editor/FinalInvoices.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;

namespace trovela {

class TFwybZal : public QDialog {
    Q_OBJECT
  public:
    explicit TFwybZal(QWidget* parent = nullptr);

    QLineEdit* Esz;
    QComboBox* CBidx;
    QCheckBox* CBpo;
    QComboBox* CBkl;
    QRadioButton *Rzn, *Rzr, *Rw;
    QPushButton* Bflt;
    QComboBox* CBNB;
    QCheckBox* CBRozl;
    QTableWidget* SG;
    QPushButton* Bkon;

    // The grid from the filters (the ticks cleared).
    void Refresh();
    void SetTicked(int row, bool on);
    // The links of a row: "W" issues the final invoice, "ROZ" changes the amount to settle.
    void SGAnchorClick(int row, const QString& code);
    const QList<TAdvanceRow>& Rows() const { return rows_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void FillClients();
    void FillRow(int row);
    void IssueFinalInvoice(int row);
    void ChangeSettlement(int row);
    QList<TAdvanceRow> rows_;
    QTimer* searchTimer_ = nullptr;
};

}  // namespace trovela
