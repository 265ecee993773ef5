#pragma once
// The stocktaking screens: the list of stocktakings with the lines of the current one and the
// counting (TFInw, with its add, close and import panels), the start dialog (TFpan) and the count
// sheet editor (TFInwAdd).
#include "core/forms/ListWindow.h"
#include "warehouse/Stocktaking.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QTableView;

namespace trovela {

class TLinkLabel;
class TLinkTable;

class TFpan : public QDialog {
    Q_OBJECT
  public:
    explicit TFpan(QWidget* parent = nullptr);
    QDateEdit* DTP = nullptr;
    QLabel *Lm = nullptr, *Lim = nullptr;
    QComboBox* CBm = nullptr;
    QCheckBox* CBdz = nullptr;
    QComboBox* CBda = nullptr;
    QStringList DatedDates;  // CBda2: the stored dates at CBda's indexes
    QPushButton *Bstdz = nullptr, *BnowaInw = nullptr, *Bkon = nullptr;
    QLineEdit* En = nullptr;
    QRadioButton *Rk = nullptr, *Rn = nullptr, *Rcz = nullptr, *Rcn = nullptr;
    QProgressBar* PBar = nullptr;
    QString StartedID;  // the stocktaking the last start made

    void Start();

  protected:
    void showEvent(QShowEvent* e) override;
};

class TFInwAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString StocktakingID MEMBER StocktakingID)
  public:
    explicit TFInwAdd(QWidget* parent = nullptr);
    QString StocktakingID;
    QSpinBox* Ea = nullptr;
    QPushButton *Bprev = nullptr, *Bnext = nullptr, *Bsz = nullptr, *Bkon = nullptr;
    QLineEdit* Esz = nullptr;
    QComboBox* CBidx = nullptr;
    TLinkTable* SG = nullptr;

    void LoadSheet(int n);
    void Search();
    void CountRow(int row);

  protected:
    void showEvent(QShowEvent* e) override;
};

class TFInw : public TListWindow {
    Q_OBJECT
  public:
    explicit TFInw(QWidget* parent = nullptr);

    QTableView* DBGp = nullptr;
    TSqlRowModel* LinesModel = nullptr;
    QLineEdit* EszL = nullptr;
    QComboBox *CBidx = nullptr, *CBgr = nullptr;
    QCheckBox *CBpok = nullptr, *CBdrwa = nullptr;
    QTabBar* TabC = nullptr;
    QDateEdit* DTz = nullptr;
    QSpinBox* Eark = nullptr;
    QLabel *STi = nullptr, *STwz = nullptr;
    // Add panel.
    QGroupBox* PanA = nullptr;
    QLineEdit* Ekod = nullptr;
    QLineEdit* Es = nullptr;
    QLabel *Lnaz = nullptr, *STa = nullptr, *STp = nullptr;
    QPushButton* Bszu = nullptr;
    // Close panel.
    QGroupBox* PanZ = nullptr;
    QCheckBox* CBpwrw = nullptr;
    QComboBox *CBPW = nullptr, *CBRW = nullptr;
    QProgressBar* PBarZ = nullptr;
    // Import panel.
    QGroupBox* Panimp = nullptr;
    QLineEdit *Epl = nullptr, *Eimp1 = nullptr, *Eimp2 = nullptr, *Eimp3 = nullptr;
    QSpinBox *Eiw1 = nullptr, *Eiw2 = nullptr;
    QProgressBar* PBar = nullptr;

    QString HeaderId() const { return CurrentId(); }
    void LoadLines();
    void StartStocktaking();
    void CloseClick();  // Bzatw "Wykonaj"
    void DeleteClick();
    void AutoFillClick();
    void ClearClick();
    void ChangeDateClick();
    void OpenSheets();
    void LineEdit(TCountEdit edit);
    void AddPanel();
    void AddLineClick();  // Bdoda
    void SumClick();
    void ExportToExcel();
    void ImportClick();  // Bimp
    void PrintSheets(const QString& code);
    void ShowPanel(QGroupBox* panel);

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString&) override { OpenSheets(); }
    void keyPressEvent(QKeyEvent* e) override;

  private:
    // Reads the positions of the lines' code order a few steps at a time while the window is idle
    // (SQLite keeps them, ShowOrderedRow counts from them), so that a code sought beyond the
    // lines read counts at most a step of lines, however far down it lies. Not once the lines
    // were read again (run) or the window was hidden.
    void ReadPositionsWhenIdle(quint64 run);
    QTimer* positionsTimer_ = nullptr;  // the wait after the lines' reading before the first step
    quint64 linesRun_ = 0;              // changes with every reading of the lines

    bool Closed() const;
    // Shows the notice when no stocktaking is selected.
    bool NeedHeader() const;
    QString HeaderName() const;
};

}  // namespace trovela
