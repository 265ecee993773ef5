#pragma once
// The screens of goods issues after they are issued: the chooser of a client's WZ notes
// (TFwybzWZ), the settlement of WZ lines with its ZWZ save (TFwybRWZ), the choice of WZ documents
// to invoice (TFwybWZ), and the WZ and ZWZ lists (TFdWZ, TFdRWZ).
//
// The lists read their rows a page at a time (TSqlRowModel); the ticks of the choosers are kept
// by ID, so a tick survives scrolling and the rows not yet read need no work.
#include <QDate>
#include <QSet>

#include "core/forms/ListWindow.h"
#include "warehouse/WzSettlement.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QTableView;

namespace trovela {

class TLinkLabel;
class TLinkTable;

// The period combo of the lists ("Dzisiaj" … "Od początku") bound to its two dates.
struct TPeriodFilter {
    QComboBox* CBok = nullptr;
    QDateEdit* DTod = nullptr;
    QDateEdit* DTdo = nullptr;
    bool All() const;  // "Od początku" in a list that leaves the dates out then
};

// The shared chooser of WZ documents with ticks (TFwybzWZ and TFwybWZ).
class TWzTickList : public TListWindow {
    Q_OBJECT
  public:
    explicit TWzTickList(QWidget* parent = nullptr);
    QSet<QString> Ticked;
    QLabel* Lf = nullptr;
    QLabel* Lw = nullptr;
    QTableView* SGp = nullptr;
    TSqlRowModel* LinesModel = nullptr;
    QComboBox* CBidx = nullptr;
    QLineEdit* Ealias = nullptr;
    // The invoicing choice shows only the live lines and those an invoice took over ("WZK").
    bool LiveLinesOnly = false;

    void Tick(const QString& id, bool on);
    void TickAll(bool on);
    // The ticked rows in the list's order: (ID, client ID, alias).
    struct TTicked {
        QString id, idk, alias;
    };
    QList<TTicked> TickedInOrder() const;
    // "<ID>id</ID>" runs, the run of a lower row in front of a higher row's.
    static QString IdRuns(const QList<TTicked>& rows);
    void ShowCounts();

  protected:
    void ActionClick(const QString& code, const QString& id) override;
    virtual void TickChanged() {}
    void ShowLines();
};

class TFwybzWZ : public TWzTickList {
    Q_OBJECT
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
    Q_PROPERTY(QString ChosenIDList MEMBER ChosenIDList)
    Q_PROPERTY(QString ChosenClientAlias MEMBER ChosenClientAlias)
  public:
    explicit TFwybzWZ(QWidget* parent = nullptr);
    QString ClientAlias, ChosenIDList, ChosenClientAlias;
    QRadioButton *Rzn = nullptr, *Rzr = nullptr;
    TPeriodFilter Period;
    QPushButton* Bwyb2 = nullptr;  // "F12 - Wybierz zaznaczone"
    // From the button an empty choice is refused; from the keyboard or a row's link it closes.
    void Confirm(bool fromButton);

  protected:
    void LoadList() override;
    void FormShow() override;
    void TickChanged() override;
    void ActionClick(const QString& code, const QString& id) override;
    void DefaultAction(const QString&) override { Confirm(false); }
    void keyPressEvent(QKeyEvent* e) override;
};

class TFwybWZ : public TWzTickList {
    Q_OBJECT
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
  public:
    explicit TFwybWZ(QWidget* parent = nullptr);
    QString ClientAlias;
    QRadioButton *Rzn = nullptr, *Rzr = nullptr, *Rw = nullptr;
    QComboBox* CBNB = nullptr;
    QCheckBox* CBkomas = nullptr;
    QMenu* pmPRO = nullptr;
    // Opens the sales editor on the ticked documents for the kind ("VAT", "EXP", "VMP", "PAR").
    void IssueDocument(const QString& kind);

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void ActionClick(const QString& code, const QString& id) override;
};

// The WZ line settlement screen and its ZWZ save.
class TFwybRWZ : public TListWindow {
    Q_OBJECT
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
  public:
    explicit TFwybRWZ(QWidget* parent = nullptr);
    QString ClientAlias;
    TSettlementList List;
    TSettlementTotals Totals;
    QString NumberYear, NumberMonth;

    QRadioButton *Rzn = nullptr, *Rzr = nullptr;
    QLineEdit* EAlias = nullptr;
    QTabBar* PageSz = nullptr;
    TPeriodFilter Period;
    QComboBox* CBNB = nullptr;
    TLinkTable* SGp = nullptr;
    QLabel *HLw = nullptr, *HLkli = nullptr;
    TLinkLabel* HLcz = nullptr;
    QPushButton* Bfak = nullptr;
    QGroupBox* PanW = nullptr;
    QDateEdit* DTwy = nullptr;
    QComboBox* CBr = nullptr;
    QSpinBox* Enr = nullptr;
    QLabel* STnrr = nullptr;
    QLineEdit* EAl = nullptr;
    QPlainTextEdit* M1 = nullptr;
    QRadioButton* RZWZ = nullptr;
    QPushButton* BzapDok = nullptr;

    // Chooses a quantity of the row's line (the input box), or puts the rest when ticked.
    void ChooseQuantity(const QString& lineId);
    void SetChosen(const TSqlRow& r, double q);
    void RemoveEntry(int index);
    void ClearEntries();
    void RecalcTotals();
    void OpenPanel();
    void NextNumber();
    // The save; answers whether the settlement was written.
    bool Save();

  protected:
    void LoadList() override;
    void FormShow() override;
    void ActionClick(const QString& code, const QString& id) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void FillEntries();
    int nextNr_ = 0;
};

// The shared list of WZ and ZWZ documents.
class TIssueList : public TListWindow {
    Q_OBJECT
  public:
    TIssueList(const QString& kind, QWidget* parent = nullptr);
    QTabBar* PageSz = nullptr;
    QLineEdit *Ealias = nullptr, *Ekod = nullptr;
    TPeriodFilter Period;
    QComboBox* CBki = nullptr;  // WZ: driver
    QCheckBox* CBfa = nullptr;
    QComboBox* CBzc = nullptr;
    QLabel* HLB = nullptr;
    QPlainTextEdit* Mnot = nullptr;
    QTableView* DBGs = nullptr;
    TSqlRowModel* LinesModel = nullptr;
    QLabel *Si = nullptr, *Sb = nullptr;

    void NewDocument();
    void EditDocument();
    void DeleteDocument();
    void PrintDocument();
    void OpenInvoiceChooser();
    void OpenSettlement();
    void ExportLines();
    void ExportSpecification();
    void SumList();
    void ShowCurrent();
    TWzQuery Query() const;
    // The purchase-price right of the screen (column Koszt, purchase prices of the exports and
    // of the printout).
    bool PurchasePrices() const;

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void AddClick() override { NewDocument(); }
    void DefaultAction(const QString&) override { EditDocument(); }

    QString kind_;
};

class TFdWZ : public TIssueList {
    Q_OBJECT
  public:
    explicit TFdWZ(QWidget* parent = nullptr) : TIssueList("WZ", parent) {}
};

class TFdRWZ : public TIssueList {
    Q_OBJECT
  public:
    explicit TFdRWZ(QWidget* parent = nullptr) : TIssueList("ZWZ", parent) {}
};

}  // namespace trovela
