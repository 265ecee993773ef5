#pragma once
// The offer and order editor, one design in two forms: TFofAdd "Oferta" and TFzamsAdd
// "Zamówienie". A caller sets OpenMode ("N" new, "E" edit, orders also "OF" from the offer in
// SourceID) and DocID for "E", shows the form modally and reads DocID and whether it was saved.
// A new document is a draft (header Akt "$") from its opening; its lines are written at once,
// an order line reserving its quantity. The save numbers it under the register lock; leaving it
// unsaved drops the draft and gives its reservations back.
#include <QDialog>

#include "orders/OrderRecord.h"
#include "orders/OrderRules.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QWidget;

namespace trovela {

class TLinkLabel;
class TOrderLinesModel;
class TSqlRowModel;
class TOrderLineDialog;

class TOrderEditor : public QDialog {
    Q_OBJECT
  public:
    ~TOrderEditor() override;

    // ---- public fields
    QString OpenMode, DocID, SourceID, ClientAlias;
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocID MEMBER DocID)
    Q_PROPERTY(QString SourceID MEMBER SourceID)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)

    OrderKind Kind() const { return kind_; }
    bool Saved = true;
    QString ClientID;
    TOrderTotals Totals;

    Q_INVOKABLE void LoadDictionaries();
    // The header as the form shows it, with the totals of the lines.
    TOrderHeader Gather();
    bool WriteHeader();
    void RecalcTotals();
    void LookupClient(bool byAlias);
    // Writes the client panel into the client card file (quiet: no notice of success).
    void SaveClientCard(bool quiet = false);
    // Line operations.
    void BpozRClick();
    void ChangeLine(const QString& lineId);
    void DeleteLine(const QString& lineId);
    void LliczRAnchorClick();
    void AddLineFromCard();
    void FilterGoodsCard();
    // Save: from the button (or the order's F12) checks, saves, asks to print, closes.
    void BzapClick(bool fromButton = true);
    void BdruClick();
    // "Wystaw fakturę": a sales document from the saved document (the invoice options first).
    void IssueInvoice();
    bool ConfirmClose();
    void reject() override;
    // False, after "Brak uprawnień", when a saved document may not be changed by this user.
    bool MayChange();

    // Components.
    QComboBox* CBr;
    QSpinBox* Enr;
    QDateEdit* DTwy;
    QComboBox *CBou, *CBak;
    QDateEdit* DT;
    QCheckBox* CBtr = nullptr;  // order: "Termin Real."
    QLabel* STnrr;
    QPushButton* Bkon;
    QTabWidget* PageC;
    QLineEdit *ENIP, *Enipx, *Ealias, *En1, *Ekp, *Emi, *Eul, *Eos, *Etel, *Eem, *Ereg;
    QComboBox* CBregpes;
    QComboBox* CBkraj = nullptr;  // order
    QPushButton *Bszkli, *Bzapkl, *BklikPoz;
    QComboBox* CBdo;
    QPlainTextEdit* Mad;
    QLineEdit *Edefn = nullptr, *Efak = nullptr;  // order
    QPlainTextEdit *Mop, *Mpl, *Mte, *Mtx, *Mu;
    QPlainTextEdit* Mnk = nullptr;  // order
    QCheckBox *CBpzam = nullptr, *CBzap = nullptr;
    TLinkLabel* HL;  // text and dictionary links
    // Lines page.
    QPushButton *BpozR, *Bkart;
    QTableView* SG;
    TOrderLinesModel* Lines;
    QWidget* PanK;
    QLineEdit* Esz;
    QComboBox *CBidx, *CBgr, *CBmk, *CBprod, *CBrc;
    QCheckBox *CBusl, *CBzer, *CBrez = nullptr, *CBgrd;
    QTreeWidget* TVg;
    QPushButton* BkaV;
    QTableView* DBG;
    TSqlRowModel* Card;
    // Bottom bar.
    QLabel *STbru, *STr, *STbr0, *STnet = nullptr;
    QLineEdit* EprRab;
    QComboBox *CBNB, *CBjez, *CBwal;
    QLineEdit *Ekur, *Ecm;
    QPushButton *B1xkurs, *Bfak, *Bdru, *Bzap, *Bopcje = nullptr;
    QGroupBox* GBopcje;  // print switches
    QCheckBox* Flag[7] = {};

  protected:
    TOrderEditor(OrderKind kind, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    // The units the rate is quoted for (`przel`, 100 for HUF): those of the rate picked or of the
    // document shown while its currency stays, else the currency's "za ile".
    QString rateUnitsCurrency_;
    int rateUnitsKept_ = 1;
    // The offer an order is made from: its order number (Zam) as read when the editor opened.
    std::optional<QString> offerSeenOrder_;
    int DocumentRateUnits() const;
    void FormShow();
    void ProposeNumber();
    void LoadStoredTexts();
    void ShowHeader(const TOrderHeader& h);
    void CopyFromOffer();
    void LinkClicked(const QString& code);
    void GridLink(const QString& code);
    TOrderLineDialog* LineDialog();
    void PrepareDialog(TOrderLineDialog* d, const QString& mode);
    bool WriteDialogLine(TOrderLineDialog* d, const QString& lineId);
    void LineWritten(const QString& lineId);
    // Every line of the document read into the grid again; when they cannot all be read the
    // engine's text is shown and kept, and the header (its totals from the lines) is not written
    // until they are.
    void ReadLines();
    bool LinesReadWhole();
    QString linesError_;
    void ToggleCard();
    void ShowGroupTree(bool on);
    void LocateInCard();
    void SearchTyped();
    void ChooseClient();
    void ChooseRate();
    QString DocumentNumberText() const;
    OrderKind kind_;
    bool isNew_ = true;
    bool numberByHand_ = false;
    bool paidWritten_ = false;
    // What a header write does to the paid amount by the "ZAPŁACONO" box.
    PaidChange PaidNow() const;
    bool closing_ = false;
    QString lookedAlias_, lookedNip_;
    QString rok_, mc_;
};

class TFofAdd : public TOrderEditor {
    Q_OBJECT
  public:
    explicit TFofAdd(QWidget* parent = nullptr) : TOrderEditor(OrderKind::Offer, parent) {}
};

class TFzamsAdd : public TOrderEditor {
    Q_OBJECT
  public:
    explicit TFzamsAdd(QWidget* parent = nullptr) : TOrderEditor(OrderKind::Order, parent) {}
};

// "Pokaż w dużym oknie": one text of a document in a large window. The caller sets the caption
// and the text, shows it modally and takes the text back when it answers Accepted ("Zapisz").
class TFBigText : public QDialog {
    Q_OBJECT
  public:
    explicit TFBigText(QWidget* parent = nullptr);
    QPlainTextEdit* Mtext;
    QPushButton *Bok, *Banul;

  protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace trovela
