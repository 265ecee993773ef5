#pragma once
// TFsync: the synchronisation window of a mobile installation. "1. Połącz" opens the company
// database named by the office installation's Param.ini (a file picked on the mounted drive) over
// the second connection and lists its firms; "2. Synchronizuj" runs the synchronisation of the
// chosen firm with a status line per pass and a progress indicator; "Przerwij" stops a run after
// the batch in hand (what was carried stays carried; the next run goes on from there). While a
// run goes on, the window keeps painting and answering, and a second run or a connect cannot
// start.
#include <QDialog>

#include "exchange/sync/SyncRun.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace trovela {

class TFsync : public QDialog {
    Q_OBJECT
  public:
    explicit TFsync(QWidget* parent = nullptr);
    ~TFsync() override;

    QLineEdit* Ep = nullptr;  // the office Param.ini
    // The company database's password when the office file's cannot be read here (never stored).
    QLineEdit* Ehas = nullptr;
    QPushButton* Bsz = nullptr;
    QComboBox *CBfir = nullptr, *CBfira = nullptr;  // names, and the aliases beside them
    QLabel* Lfirma = nullptr;
    QRadioButton *RSw = nullptr, *RSdef = nullptr;
    QPushButton *Bdef = nullptr, *Bopc = nullptr;
    QLineEdit* Eu = nullptr;
    QCheckBox* CBsufix = nullptr;
    QLineEdit* Esuf = nullptr;
    QLabel *HL1 = nullptr, *Lnfa = nullptr, *Lf = nullptr, *Ld = nullptr;
    QCheckBox *CBk = nullptr, *CBs = nullptr;
    QListWidget* LVi = nullptr;
    QProgressBar* CP = nullptr;
    QFrame* PanP = nullptr;
    QPushButton *Bpol = nullptr, *Bsync = nullptr, *Bpar = nullptr, *Bkon = nullptr,
                *Bprz = nullptr;

    bool Connected() const { return connected_; }
    bool Running() const { return running_; }
    QString CompanyEngine() const { return engine_; }
    // Rows per batch of the run's passes (tests use small ones).
    int BatchSize = 500;

    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void BszClick();
    Q_INVOKABLE void BpolClick();
    Q_INVOKABLE void BsyncClick();
    Q_INVOKABLE void BparClick();
    Q_INVOKABLE void BopcClick();
    Q_INVOKABLE void BprzClick();
    Q_INVOKABLE void CBfirChange();
    Q_INVOKABLE void EsufChange();
    void ShowFirmInfo();
    void AddStatusLine(const QString& caption, int image);
    void ReplaceLastStatusLine(const QString& caption, int image);
    // The image index of a status line.
    int StatusImage(int row) const;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

  private:
    void SetConnected(bool on);
    void ShowRules();
    void CloseCompany();
    bool connected_ = false, running_ = false, cancel_ = false;
    QString engine_;
};

}  // namespace trovela
