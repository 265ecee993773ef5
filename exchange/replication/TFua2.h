#pragma once
// TFua2 ("Aktualizacja"): the exchange of the firm's rows with the central server over the
// internet. The settings tab keeps the account and the server; "Wymień dane" connects with the
// account's own server login, opens a numbered session, brings the central schema up to date and
// runs the pull and push passes, one status row each; "Przerwij" stops the pass that runs (its
// work is rolled back, what finished before stays). The control tab marks a kind of data to be
// read or sent again at the next exchange; the problems tab collects the rows that could not be
// carried, for the whole program run.
#include <QDialog>
#include <QString>
#include <memory>

#include "exchange/replication/CentralConnection.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace trovela {

class TLinkLabel;
class TLinkTable;

class TFua2 : public QDialog {
    Q_OBJECT
  public:
    explicit TFua2(QWidget* parent = nullptr);
    ~TFua2() override;

    QTabWidget* PageC = nullptr;
    QWidget *TabPar = nullptr, *TabWyk = nullptr, *TabRepl = nullptr, *TabRap = nullptr;
    QTreeWidget* LV = nullptr;   // status: "Etap", "Status", "Uwagi"
    QTreeWidget* LVr = nullptr;  // problems: "Uwagi"
    TLinkTable* SG = nullptr;    // control grid
    TLinkLabel *HLRall = nullptr, *HLWall = nullptr;
    QCheckBox *CBin = nullptr, *CBout = nullptr, *CBwd = nullptr;
    TLinkLabel *Lin = nullptr, *Lout = nullptr;
    QLineEdit *Ek = nullptr, *Eh = nullptr, *Ehost = nullptr, *Enazw = nullptr, *Eport = nullptr;
    QLineEdit *Enbaza = nullptr, *Ewww = nullptr, *Eku = nullptr;  // not shown
    QPushButton *Bzap = nullptr, *Bwyk = nullptr, *Bprz = nullptr, *Bkon = nullptr;
    QLabel* Lszyfr = nullptr;  // whether the session is encrypted

    // The session of the last connection.
    qint64 ExchangeSessionNumber = 0;
    bool Running() const { return running_; }
    CentralConnection& Central() { return central_; }

    void FormShow();
    void BzapClick();
    void BwykClick();
    bool ConnectExchangeServer();
    void RunRemoteExchange();
    void SGAnchorClick(const QString& code);
    void HLRallAnchorClick() { SGAnchorClick("RALL"); }
    void HLWallAnchorClick() { SGAnchorClick("WALL"); }
    void LinClick();
    void LoutClick();
    void BprzClick() { cancel_ = true; }
    void SBkonClick() { close(); }

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

  private:
    QTreeWidgetItem* AddStatusRow(const QString& stage, const QString& status);
    void AddProblem(const QString& text);
    void Repaint();
    CentralConnection central_;
    QTreeWidgetItem* current_ = nullptr;
    bool running_ = false, cancel_ = false;
};

}  // namespace trovela
