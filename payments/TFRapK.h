#pragma once
// The report screens of a channel: the list "Raporty Kasowe" (TFRapK, cash), the bank and card
// report lists (TFRapB, TFRapV), and the report editors (TFRapKAdd, TFRapBAdd, TFRapVAdd). A list
// shows the channel's reports with their closing balances and the payments of the selected report
// (cash: of its period, with the state of the chosen register; bank and card: those that carry its
// number, or on their second tab those of no report); the editor proposes the next number,
// carries the last closing balance in and recounts the period ("Sumuj pozycje").
#include <QString>

#include "core/forms/EntryDialog.h"
#include "core/forms/ListWindow.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabBar;

namespace trovela {

class TLinkLabel;

class TFRapKAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString ReportID MEMBER ReportID)
    Q_PROPERTY(QString ReportNrR MEMBER ReportNrR)
    Q_PROPERTY(QString RegisterSymbol MEMBER RegisterSymbol)

  public:
    explicit TFRapKAdd(QWidget* parent = nullptr, const QString& channel = "K");

    QString OpenMode = "N", ReportID, ReportNrR, RegisterSymbol = "RK";
    const QString Channel;

    QComboBox* CBr;
    QSpinBox* ENr;
    QLabel *STrok, *STnrr;
    QDateEdit *DTP, *DTPz;
    QPushButton* Blicz;
    QLineEdit* Ebo;
    QLabel *STpz, *STro, *STsk;
    QLineEdit* Ewsk;   // bank: "ID/ Nr wyciągu"
    QComboBox* CBkb;  // bank: the account

    int NextReportNumber();
    void DateChanged();
    void BliczClick();
    void BzapClick() override;

  protected:
    void FormShow() override;

  private:
    void FillRegisters();
    void UpdateClosing();
    QString noteYear_, noteMonth_;
    bool filling_ = false;
};

class TFRapBAdd : public TFRapKAdd {
    Q_OBJECT
  public:
    explicit TFRapBAdd(QWidget* parent = nullptr) : TFRapKAdd(parent, "B") {}
};
class TFRapVAdd : public TFRapKAdd {
    Q_OBJECT
  public:
    explicit TFRapVAdd(QWidget* parent = nullptr) : TFRapKAdd(parent, "V") {}
};

class TFRapK : public TListWindow {
    Q_OBJECT
  public:
    explicit TFRapK(QWidget* parent = nullptr, const QString& channel = "K");
    const QString Channel;

    QTableView* DBGp = nullptr;
    TSqlRowModel* Items = nullptr;
    // The cash list's current state of the chosen register (not in the bank and card lists).
    QComboBox* CBrej = nullptr;
    QLabel *STrej = nullptr, *STkasa = nullptr;
    // The links of the payments: the cash list's receipts and payouts, the bank statement's
    // positions (BP, BW, the export) or the card receipts (VP).
    TLinkLabel* APnotatka = nullptr;
    // Bank and card lists: "Pozycje wskazanego raportu" (the selected report's payments) and
    // "Pozycje poza raportami" (the channel's payments that belong to no report).
    QTabBar* TabC = nullptr;

    void RefreshList() { Refresh(); }
    void ShowCurrentReport();
    void NewReport();
    void EditReport();
    void DeleteReport();
    void PrintReport();
    void NewCashPayment(const QString& kind);
    void PrintItem();
    void APoperacjeAnchorClick(const QString& code);
    // Bank and card lists: a new payment of the kind (BP, BW, VP) into the selected report.
    void NewPayment(const QString& kind);
    // Bank list: the payment grid to a spreadsheet, named after the selected report.
    void ExportPayments();
    QString PaymentsExportName() const;

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override { APoperacjeAnchorClick(code); }
    void DefaultAction(const QString&) override { EditReport(); }
    void AddClick() override { NewReport(); }
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void ShowItems();
    void FillRegisters();
    QString EditorClass() const;
    QString SelectedNrR() const;
};

class TFRapB : public TFRapK {
    Q_OBJECT
  public:
    explicit TFRapB(QWidget* parent = nullptr) : TFRapK(parent, "B") {}
};
class TFRapV : public TFRapK {
    Q_OBJECT
  public:
    explicit TFRapV(QWidget* parent = nullptr) : TFRapK(parent, "V") {}
};

}  // namespace trovela
