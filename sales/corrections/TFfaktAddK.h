#pragma once
// The correction editor: a correction of a VAT invoice, a bill, a margin invoice, or a retail
// return against a receipt. Opened for a new correction of one sales document (OpenMode "N",
// CorrectedID and CorrectedKind) or to edit a saved one (OpenMode "E", DocKind, DocID).
// Pages: the header of the correction, its line pairs, its payments and history.
//
// A new correction is provisional in the database from the moment it is prepared; every pair is
// written with its stock at once. Closing without a save discards the user's provisional rows
// and gives their stock back.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "sales/corrections/CorrectionEditor.h"
#include "sales/corrections/CorrectionRecord.h"
#include "sales/editor/SalesRecord.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QGroupBox;

namespace trovela {

class TLinkLabel;

class TFfaktAddK : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocKind MEMBER DocKind)
    Q_PROPERTY(QString DocID MEMBER DocID)
    Q_PROPERTY(QString CorrectedID MEMBER CorrectedID)
    Q_PROPERTY(QString CorrectedKind MEMBER CorrectedKind)
  public:
    explicit TFfaktAddK(QWidget* parent = nullptr);

    QString OpenMode, DocKind, DocID, CorrectedID, CorrectedKind;
    QString PriceMode = "N";
    QString ClientID, ClientMail, RecordYear, RecordMonth;

    // top bar
    QLabel* L1 = nullptr;
    QComboBox* CBr = nullptr;
    QSpinBox* Enr = nullptr;
    QDateEdit* DTwy = nullptr;
    QLabel* STnrr = nullptr;
    QComboBox* CBou = nullptr;
    QComboBox* CBak = nullptr;
    QPushButton* SBkon = nullptr;
    QTabWidget* PageC = nullptr;
    // page 1: the corrected document, payments, note, advanced
    QLineEdit *Efv = nullptr, *Etyt = nullptr, *Ewfv = nullptr, *Ezapfv = nullptr;
    QDateEdit *DTPfv = nullptr, *DTpl = nullptr, *DTsp = nullptr, *DTwyc = nullptr;
    QComboBox *CBfp = nullptr, *CBkb = nullptr, *CBjez = nullptr, *CBwal = nullptr;
    QSpinBox* Edni = nullptr;
    QLineEdit *Eba = nullptr, *Ekur = nullptr;
    QLabel* STsw = nullptr;
    QPlainTextEdit* Mn = nullptr;
    QCheckBox *CBwdt = nullptr, *CBuzna = nullptr;
    TLinkLabel *HLnot = nullptr, *Lslow = nullptr;
    // page 1: the buyer and the receiver
    QTabWidget* PageK = nullptr;
    QLineEdit *Ealias = nullptr, *Enipx = nullptr, *ENIP = nullptr, *Ekp = nullptr,
              *Emi = nullptr, *Eul = nullptr, *Ereg = nullptr;
    QPlainTextEdit *En1 = nullptr, *Mk = nullptr;
    QLabel* Lreg = nullptr;
    QCheckBox* CBos = nullptr;
    QPushButton *Bszkli = nullptr, *Bedykli = nullptr, *Bdodkli = nullptr;
    QCheckBox* ChOdb = nullptr;
    QLineEdit *Ealo = nullptr, *En1o = nullptr, *Ekpo = nullptr, *Emio = nullptr,
              *Eulo = nullptr, *Enipo = nullptr;
    QPushButton* BszOdb = nullptr;
    QWidget* ReceiverBox = nullptr;
    // page 2: the corrected lines and the pairs
    QTableWidget* SGp = nullptr;
    QTableWidget* SG = nullptr;
    QComboBox* CBNB = nullptr;
    TLinkLabel* APoperacje = nullptr;
    QLineEdit* Epr = nullptr;
    // page 3: payments and history
    QTableWidget* SGww = nullptr;
    QGroupBox* GBzap = nullptr;
    QRadioButton *Rwk = nullptr, *Rwb = nullptr, *RwM = nullptr;
    QComboBox* CBwb = nullptr;
    QLabel *Lbank = nullptr, *Lwdozap = nullptr;
    QLineEdit* Ewzap = nullptr;
    QPushButton* BwZap = nullptr;
    QCheckBox* CBnf = nullptr;
    QTableWidget *SGh = nullptr, *SGhp = nullptr;
    QLabel *STwaf = nullptr, *STnza = nullptr, *STzal = nullptr;
    // bottom bar
    QLabel *STn = nullptr, *STb = nullptr, *Lzap = nullptr;
    QLineEdit* Ezap = nullptr;
    QCheckBox *CBKP = nullptr, *CBbank = nullptr;
    QPushButton *Bzap = nullptr, *Bdru = nullptr;

    // Operations of the editor (public for the tests and the screen walk).
    void FormShow();
    int ProposeNextNumber();
    // written, when given, gets the header as it was written (the sums excepted: they follow the
    // stored pairs).
    bool WriteHeaderRow(TSalesHeader* written = nullptr);
    void LoadBuyerFromDocument(const TSalesHeader& h);
    bool SelectClientBy(const QString& key, const QString& value);
    // correctedKind: the corrected document's kind as just read, when it is opened by its ID.
    void LoadCorrectedLinesGrid(const QString* correctedKind = nullptr);
    // mode: "" plain, "zw" return, "cz" return with a deduction, "dod" a line from outside
    void CreateCorrectionPair(const QString& mode, int row, double percent);
    void DeletePair(int row);
    void RefreshTotals();
    void ReturnAll();
    bool BzapClick();
    void LoadPayments();
    void BwZapClick();
    void PaymentAnchor(int row, const QString& code);
    void LoadClientHistory();
    void HistoryLines(int row);

    const QList<TSalesLine>& CorrectedLines() const { return corrected_; }
    const QList<TSalesLine>& PairLines() const { return pairs_; }
    bool Saved() const { return saved_; }

    void done(int result) override;

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    // The stored header with the screen's fields over it; stored tells whether the row was there.
    TSalesHeader FromScreen(bool* stored = nullptr, bool* readFailed = nullptr) const;
    // The grid of pairs and the totals from pairs_.
    void ShowPairs();
    // pairs_ and the grid after a change of the pairs: the rows the change left, or read again
    // when it failed.
    void PairsChanged(const TPairResult& r);
    TCorrectedRef RefFromScreen() const;
    void PaymentDaysRule();
    void PriceBasisChanged(int index);
    void DictionaryLink(const QString& code);
    void NoteLink(const QString& code);
    void PickClient(bool receiver);
    void EditClient(bool newCard);
    void ShowReceiver();
    void NotYet(const QString& what);

    QList<TSalesLine> corrected_, pairs_;
    // pairs_ as the last write of the pairs left them stored or as read (no id when a write or
    // read failed): the next pair added takes them as they stand.
    TStoredPairRows pairsStored_;
    // The pair's row each row of the pairs' grid shows, as ShowPairs last set them.
    QList<TSalesLine> shownPairs_;
    QList<TDocPayment> payments_;
    THistory history_;
    double paid_ = 0;
    // The units the rate is quoted for (`przel`, 100 for HUF): those of the rate picked or of the
    // document opened while its currency stays, else the currency's "za ile".
    QString rateUnitsCurrency_;
    int rateUnitsKept_ = 1;
    int DocumentRateUnits() const;
    bool saved_ = false;
    bool headerWritten_ = false;
    TCorrectionHeaderWritten headerStored_;
    // A new correction's draft header as this editor last wrote it (its sums excepted: the pairs
    // rewrite them): the stored row while headerStored_ holds, not read again.
    TSalesHeader headerKept_;
    bool HeaderKept() const;
    bool showing_ = false;
    QString lastNip_, lastAlias_;
};

}  // namespace trovela
