#pragma once
// The settlement of sales per sales agent: TFfaktRoz "Rozliczenie Faktur Sprzedaży", the stored
// settlements (`dok` of kind "ROZLFS" with one `ewid` line per settled invoice) with their
// deletion; TFfaktRozAdd "Rozliczenie faktur na Akwizytorów", the worksheet that sums the ticked
// unsettled invoices and works out the settlement by a percentage, an amount per invoice or an
// amount per point.
#include <QDialog>

#include "core/forms/ListWindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace trovela {

struct TAgentSettlementResult {
    bool ok = false;
    QString error;
};
// The settlement goes in one transaction: its lines are cancelled, the invoices they settled are
// free again (KwZat 0), rows never exchanged are removed for good.
TAgentSettlementResult DeleteAgentSettlement(const QString& id);
// The points of an invoice: Σ pkt × il over its live lines, the card found by code and warehouse
// (a missing card or empty points count 0); -1 when the query failed.
qint64 InvoicePoints(const QString& invoiceId);
// "Wylicz": 0 a percentage of the base sum, 1 an amount per invoice, 2 an amount per point.
double AgentSettlementAmount(int method, double base, int invoices, qint64 points, double rate);

class TFfaktRoz : public TListWindow {
    Q_OBJECT
public:
    explicit TFfaktRoz(QWidget* parent = nullptr);
    QComboBox *CBuz = nullptr, *CBak = nullptr, *CBok = nullptr;
    QLineEdit* Efa = nullptr;
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QPushButton* Bflt = nullptr;
    QTableWidget* SGl = nullptr;  // " Rozliczone faktury"
    void DeleteSettlement();
    void LoadLines();

protected:
    void LoadList() override;
    void FormShow() override;
    void AddClick() override;
    void OperationClick(const QString& code) override;
};

class TFfaktRozAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
public:
    explicit TFfaktRozAdd(QWidget* parent = nullptr);
    QString OpenMode = "N";

    QLineEdit* Ealias = nullptr;
    QComboBox *CBuz = nullptr, *CBak = nullptr, *CBrej = nullptr, *CBce = nullptr, *CBco = nullptr;
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QCheckBox* CBza = nullptr;
    QPushButton *Bflt = nullptr, *Bsp = nullptr, *Blicz = nullptr, *Bkon = nullptr;
    QPushButton *BZap = nullptr, *Bdruk = nullptr;  // "Zapisz Rozliczenie", "Drukuj"
    QString SettlementId;  // the key of the settlement being worked out
    QTableWidget* SG = nullptr;
    QLabel *HLfa = nullptr, *HLw = nullptr, *HLr = nullptr, *Sw = nullptr, *Sf = nullptr,
           *Sp = nullptr;
    QRadioButton *Rp = nullptr, *Rk = nullptr, *Rpk = nullptr;
    QLineEdit *Ep = nullptr, *Ek = nullptr, *Epk = nullptr;  // number fields
    double Amount = 0;

    // Reads the unsettled invoices of the filters.
    void ReadInvoices();
    // Ticks or unticks the row (its points filled or cleared), then the summary.
    void TickRow(int row, bool ticked);
    void TickAll(bool ticked);
    void Recompute();
    void BliczClick();
    // "Zapisz Rozliczenie": stores the ticked invoices' settlement with the worked-out amount.
    void ZapiszClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    double base_ = 0;
    int ticked_ = 0;
    qint64 points_ = 0;
    bool filling_ = false;
};

}  // namespace trovela
