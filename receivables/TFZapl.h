#pragma once
// TFZapl ("Wpłaty, zapłaty", "Harmonogram zapłat"): the money still to come in from sales and to
// go out on purchases, by the week of the due date around the current week, with the documents
// of a chosen period, their payment through the cash or bank editor and the export.
#include <QDialog>

#include "receivables/DuesSchedule.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace trovela {

class TDueListModel;

class TFZapl : public QDialog {
    Q_OBJECT
  public:
    explicit TFZapl(QWidget* parent = nullptr);

    // The day the weeks are counted from: the current date, taken again at every opening and
    // every refresh (a test may fix it).
    QDate FixedReferenceDay;
    DuePeriods Periods;
    QString CurrentFamily;  // "SP" or "ZA"
    int CurrentPeriod = 0;
    QList<DueListRow> Rows;

    QTableWidget* SG = nullptr;  // the weeks: "Data", "Sprzedaż", "Zakup"
    QTableView* SGf = nullptr;   // the documents, of SGfRows
    TDueListModel* SGfRows = nullptr;
    QComboBox* CBst = nullptr;   // "WSZYSTKIE", "Zapłacone", "Niezapłacone"
    QComboBox* CBwg = nullptr;   // "Daty", "Klienta", "Terminu płat."
    QCheckBox* CBzak = nullptr;  // "Zakres dowolny"
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QPushButton *Bzs = nullptr, *Bzz = nullptr;
    QLineEdit* Ealias = nullptr;
    QPushButton *Bflt = nullptr, *Bods = nullptr, *Bex = nullptr, *Bkon = nullptr;

    void BuildSchedule();
    void ListDue(bool purchases, int period);
    void Pay(int row, const QString& kind);
    void ApplyClientFilter();
    void Export();

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void CellClicked(int row, int column);
    QStringList shownLabels_;  // the week grid's labels as shown
};

}  // namespace trovela
