#pragma once
// TFexfaSymf "Wymiana danych między komputerami": the sales documents of a date range, sent to
// the accounting office as a Symfonia text file. The list shows the live documents of the range
// (ticks only help to count them: the export takes the whole range), "Export sprzedaży" writes
// the file through the import window's export, and the day of the last export that wrote a file
// is kept in Param.ini.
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

    void FillInvoiceList();
    // "Z" ticks every row, anything else clears them.
    void TickAll(const QString& letter);
    void ShowLastExport();
    void APoperacjeAnchorClick(const QString& code);

    QDateEdit *DT1, *DT2;
    QTableWidget* SG;
    QLabel *Lf, *Lw, *HLost;
    TLinkLabel *HTMLabel1, *APoperacje;
    QPushButton* Bkon;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void CountTicked();
    bool filling_ = false;
};

}  // namespace trovela
