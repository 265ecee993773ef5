/*
 * Declares a list window and an entry dialog that work together through form fields and not direct
 * calls. The list sets the dialog's properties by name, shows it and reloads after acceptance. The
 * dialog keeps one entry in its members from showEvent until done, which clears the inputs again.
 */
#pragma once
// The compensation screens: the list "Kompensaty" (TFRapM) and the editor of a new compensation
// (TFPlatnMAdd, "Platnosc").
#include <QDialog>

#include "core/forms/ListWindow.h"
#include "receivables/Compensation.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace trovela {

class TLinkTable;

// Fills in the hooks of TListWindow: LoadList supplies the rows, and OperationClick and AddClick
// start the actions.
class TFRapM : public TListWindow {
    Q_OBJECT
  public:
    explicit TFRapM(QWidget* parent = nullptr);

    QComboBox* CBkl = nullptr;  // "-->Wszyscy" or a client alias
    QPushButton* Bflt = nullptr;
    TLinkTable* DBGp = nullptr;  // "Pozycje kompensat"
    QPlainTextEdit* M1 = nullptr;  // " Opis"

    void RefreshCompensations() { Refresh(); }
    void NewCompensation();
    void DeleteCompensation();
    void PrintCompensationPart(const QString& part);
    void FillClientChoice();

  protected:
    void LoadList() override;
    void OperationClick(const QString& code) override;
    void AddClick() override { NewCompensation(); }
    // Overridden as empty, so the default action has no effect in this list.
    void DefaultAction(const QString&) override {}

  private:
    void ShowAllocations();
};

class TFPlatnMAdd : public QDialog {
    Q_OBJECT
  public:
    explicit TFPlatnMAdd(QWidget* parent = nullptr);

    QString OpenMode = "N";
    QString ClientAlias;
    QString DocID;
    // These properties let the fields be set by name through a plain QDialog pointer, so the
    // strings used by callers must match them.
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
    Q_PROPERTY(QString DocID MEMBER DocID)
    // Working state.
    QString ClientID, PaymentID, Currency;
    // Holds the documents of both sides with their ticks and amounts; table rows refer to them by
    // index.
    CompensationGrids Grids;

    QComboBox* CBr = nullptr;
    QSpinBox* Enr = nullptr;
    QDateEdit* DTwy = nullptr;
    QLabel* STnrr = nullptr;
    QComboBox* Ealias = nullptr;
    QPlainTextEdit* En1 = nullptr;
    QLineEdit *Ekp = nullptr, *Emi = nullptr, *Eul = nullptr, *Ee = nullptr;
    QTableWidget* SG = nullptr;   // "Należności od Odbiorców"
    QTableWidget* SG2 = nullptr;  // "Zobowiązania dla Dostawców"
    QLabel *Si = nullptr, *Si2 = nullptr, *Su = nullptr, *Su2 = nullptr;
    QCheckBox *CBzap = nullptr, *CBkli = nullptr, *CBdr = nullptr;
    QPlainTextEdit* M1 = nullptr;  // "Opis"
    QPushButton *Bpok = nullptr, *Bszkli = nullptr, *Bzap = nullptr, *Bkon = nullptr;

    void PrepareRegisters();
    void ProposeNumber();
    void LoadClient(const QString& alias, const QString& clientId);
    void LoadDocuments();
    void RecalculateTotals();
    void BzapClick();
    void BszkliClick();

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

  private:
    void FillGrid(QTableWidget* grid, const QList<CompensationDoc>& docs);
    void CellChanged(QTableWidget* grid, QList<CompensationDoc>& docs, int row, int column);
    // Year of the last number proposal, used to notice when a new date falls in another year.
    QString year_;
    // Alias loaded last, compared when the field is left to avoid loading it twice.
    QString lastAlias_;
    // True while code writes to the tables; CellChanged then returns at once.
    bool filling_ = false;
};

}  // namespace trovela
