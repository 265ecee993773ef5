#pragma once
// TFexfa "Przenoszenie danych między komputerami ( pliki )": lists the sales, purchase or
// customer-order documents of a date range with a tick each, writes the ticked ones (with their
// lines, clients and goods) or the whole client or goods file into an exchange file, and reads an
// exchange file into the open firm. The window is made once per run: its list, ticks and dates
// stay between openings.
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace trovela {

class TLinkLabel;

class TFexfa : public QDialog {
    Q_OBJECT
  public:
    explicit TFexfa(QWidget* parent = nullptr);

    // "F" sales (also when empty), "Z" purchases, "ZS" customer orders.
    QString ListKind;
    Q_PROPERTY(QString ListKind MEMBER ListKind)

    Q_INVOKABLE void FillDocumentList();
    Q_INVOKABLE void BpokDaClick();
    Q_INVOKABLE void BpokZakClick();
    Q_INVOKABLE void BpokZSClick();
    Q_INVOKABLE void APoperacjeAnchorClick(const QString& anchor);
    Q_INVOKABLE void SelectAll(const QString& mode);
    Q_INVOKABLE void ShowLastExports();
    Q_INVOKABLE void ExportSales();
    Q_INVOKABLE void ExportPurchases();
    Q_INVOKABLE void ExportOrders();
    Q_INVOKABLE void ExportClients();
    Q_INVOKABLE void ExportGoods();
    Q_INVOKABLE void Importuj();
    // Recounts "wybranych" from the ticks.
    void UpdateCounters();

    QDateEdit *DT1, *DT2;
    QTableWidget* SG;
    QLabel *Lf, *Lw, *HLost;
    QCheckBox *CBkow, *CBtow;
    QPushButton *BpokDa, *BpokZak, *BpokZS, *SBkon;
    TLinkLabel *APoperacje, *HTMLabel1;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ExportDocuments(int kind);
    void ExportCards(int kind);
    // The file the user chose for an export proposed as stem + today, "" when cancelled.
    QString AskExportFile(const QString& stem);
};

}  // namespace trovela
