#pragma once
// TFimpkarV ("Import"): the migration wizard. Step 1 opens the older program's database (a Jet
// file, an ODBC source or a server) and upgrades it; step 2 copies the older firm record into a
// firm of this database and opens it; step 3 imports the card files, dictionaries, users and
// documents into the open firm, all in a fixed order or each on its own link. The strip at the
// bottom empties clients, goods or definitions before an import. Only an administrator may run
// the wizard's actions. Each import runs in one transaction and can be stopped ("Przerwij"),
// which leaves the firm as it was before that import.
#include <QDialog>
#include <QMap>
#include <QString>

#include "exchange/migration/LegacyImport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace trovela {

class TLinkLabel;

class TFimpkarV : public QDialog {
    Q_OBJECT
  public:
    explicit TFimpkarV(QWidget* parent = nullptr);

    QRadioButton *RL = nullptr, *RS = nullptr, *RODBC = nullptr;
    QLineEdit* Ebaza = nullptr;  // the Jet file
    QPushButton* Bw = nullptr;   // "..." choose the file
    QLineEdit* Eser = nullptr;   // the server machine
    QPushButton* Blacz = nullptr;
    QRadioButton* RBfirma = nullptr;
    QComboBox* CBf = nullptr;    // the firm to import into
    QPushButton* BimpFir = nullptr;
    QPushButton* Bstart = nullptr;
    TLinkLabel *HLt = nullptr, *HLk = nullptr, *HLu = nullptr, *HLd = nullptr, *HLf = nullptr,
               *HLs = nullptr, *HLdok = nullptr, *HLzakup = nullptr, *HLcykl = nullptr,
               *HLprz = nullptr, *HLgrd = nullptr, *HTMLabel1 = nullptr, *HLo = nullptr,
               *HLaspec = nullptr;
    TLinkLabel* czK = nullptr;   // the clear actions
    QProgressBar* PBar = nullptr;
    QPushButton* Bprzerwij = nullptr;  // stops the running import
    QPushButton* SBkon = nullptr;
    QLabel* Lstan = nullptr;     // what the last action did

    // The older database's price level names, read by the client import.
    LegacyPriceLevels PriceLevels;
    // Set by "Przerwij" (or a test) while an import runs.
    bool CancelRequested = false;

    // Opens the older database when it is not open and upgrades it; "T" confirms the success.
    Q_INVOKABLE bool ConnectLegacyDatabase(const QString& confirm);
    Q_INVOKABLE void BlaczClick();
    Q_INVOKABLE void BimpFirClick();
    Q_INVOKABLE void BstartClick();
    Q_INVOKABLE void BwClick();
    Q_INVOKABLE void LcrmAnchorClick(const QString& code);
    Q_INVOKABLE void czKAnchorClick(const QString& code);
    Q_INVOKABLE void FormShow();
    // The relinking of clients in the open firm's documents, also for other windows.
    Q_INVOKABLE bool RepairClientLinks();

    // The picture of a step-3 link before and after its import.
    static QString LinkPicture(bool done);
    // The text of a step-3 link, before or after its import.
    static QString LinkText(const QString& code, const QString& caption, bool done);
    // The older program's name in the captions.
    static QString OlderProgramName();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Runs one table import with the connection opened for it; false when it did not complete
    // (*why tells the failure; *noConnection when the older database could not be opened).
    bool RunImport(const QString& code, QString* why = nullptr, bool* noConnection = nullptr);
    bool Allowed();
    LegacyProgress Progress();
    void MarkDone(const QString& code);
    void SetBusy(bool busy);
    bool busy_ = false;
    QMap<QString, TLinkLabel*> links_;
    QMap<QString, QString> captions_;
};

}  // namespace trovela
