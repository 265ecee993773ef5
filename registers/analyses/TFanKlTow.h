#pragma once
// Sales by client and goods: the documents of a period summed per client, and for the selected
// client its lines per goods and per month. The purchase window (TFanKlTowZa) is the same design
// over the purchases.
#include "registers/analyses/AnalysisKit.h"
#include "registers/analyses/SalesAnalyses.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace trovela {

class TFanKlTow : public TAnalysisWindow {
    Q_OBJECT
  public:
    explicit TFanKlTow(QWidget* parent = nullptr) : TFanKlTow(false, parent) {}

    QComboBox *CBgk = nullptr, *CBak = nullptr, *CBNB = nullptr, *CBi = nullptr;
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QPushButton* Bpok = nullptr;
    QRadioButton *Ca = nullptr, *Cn = nullptr;
    QCheckBox *CBwal = nullptr, *CBsu = nullptr;
    QLabel *Swart = nullptr, *Swal = nullptr;
    QLineEdit *Esza = nullptr, *Esz = nullptr;
    TAnalysisTable *SGa = nullptr, *SGk = nullptr;
    QList<TClientGoodsRow> Clients;
    TClientGoodsDetail Detail;

    TClientGoodsFilter Filter() const;
    void BpokClick();
    void LoadClientDetail(int row);
    void CBiChange();
    void EszChange(bool byAlias);
    void ExportClients();
    void OperationClick(const QString& code) override;

  protected:
    TFanKlTow(bool purchases, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    bool purchases_ = false;

  private:
    void ShowClients();
    bool muted_ = false;
};

}  // namespace trovela
