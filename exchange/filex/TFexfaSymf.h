#pragma once
// TFexfaSymf "Wymiana danych między komputerami": lists the live sales documents of a date range
// and writes every live sales document of that range into a Symfonia text file for an accounting
// office, recording the day of the last export.
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace trovela {

class TLinkLabel;

class TFexfaSymf : public QDialog {
    Q_OBJECT
  public:
    explicit TFexfaSymf(QWidget* parent = nullptr);

    Q_INVOKABLE void FillInvoiceList();
    Q_INVOKABLE void TickAll(const QString& letter);
    Q_INVOKABLE void ShowLastExport();
    Q_INVOKABLE void APoperacjeAnchorClick(const QString& anchor);
    void UpdateCounters();

    QDateEdit *DT1, *DT2;
    QTableWidget* SG;
    QLabel *Lf, *Lw, *HLost;
    QPushButton* Bkon;
    TLinkLabel *APoperacje, *HTMLabel1;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ExportSales();
};

}  // namespace trovela
