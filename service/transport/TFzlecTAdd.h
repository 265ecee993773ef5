#pragma once
// The transport order editor: the number, the client's order and value, the six party blocks
// (client, sender, recipient, loading and delivery places, carrier), up to two cargo lines with
// the vehicle and driver, the terms and the summary list of the pages. The save goes through
// SaveTransportOrder (one transaction); the print buttons save first and print the CMR note or the
// order.
#include <QDialog>

#include "service/transport/TransportOrder.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace trovela {

class TDataSet;
class TLinkTable;

// The highest number of pieces a cargo line takes.
inline constexpr qint64 MaxCargoQuantity = 99999999;

// The fields of one party block; those a block has not are null.
struct TPartyBlockWidgets {
    QString code;  // "" sender, "l" client, "o" recipient, "z" loading, "d" delivery, "p" carrier
    QLineEdit *alias = nullptr, *nip = nullptr, *nipx = nullptr, *postal = nullptr,
              *city = nullptr, *street = nullptr, *phone = nullptr, *mail = nullptr,
              *hour = nullptr;
    QPlainTextEdit* name = nullptr;
    QComboBox* country = nullptr;
    QString lastAlias;  // the alias last chosen: leaving the field unchanged looks nothing up
};

class TFzlecTAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocID MEMBER DocID)
  public:
    explicit TFzlecTAdd(QWidget* parent = nullptr);
    ~TFzlecTAdd() override;

    QString OpenMode = "N";
    QString DocID;
    QString SenderID;
    QString NumberYear, NumberMonth;
    int EditedCargoRow = -1;

    // Top bar and order panel.
    QLabel* STnrr = nullptr;
    QComboBox* CBr = nullptr;
    QSpinBox* Enr = nullptr;
    QDateEdit *DTwy = nullptr, *DTzam = nullptr, *DTkur = nullptr, *DTz = nullptr,
              *DTd = nullptr;
    QLineEdit *Ezam = nullptr, *Ewa = nullptr, *Ewazl = nullptr, *Etr = nullptr;
    QComboBox *CBwal = nullptr, *CBwalz = nullptr;
    QListWidget* SGL = nullptr;
    QTabWidget* PageC = nullptr;
    // Party blocks.
    TPartyBlockWidgets Bl, Bs, Bo, Bz, Bd, Bp;
    QCheckBox *CBcmr1 = nullptr, *CBcmr17 = nullptr;
    // Cargo.
    TLinkTable* SGr = nullptr;
    QLineEdit *Ela = nullptr, *Ew = nullptr, *Eo = nullptr;
    QSpinBox* Ei = nullptr;
    QComboBox *CBna = nullptr, *CBopak = nullptr, *CBau = nullptr, *CBki = nullptr;
    QPushButton* BdodL = nullptr;
    QPlainTextEdit* Minstr = nullptr;
    // Carrier and terms.
    QPlainTextEdit* Mu = nullptr;
    QRadioButton *Rwl = nullptr, *Rob = nullptr;
    // Bottom bar.
    QComboBox* CBou = nullptr;
    QPlainTextEdit* M1 = nullptr;
    QPushButton *Bzap = nullptr, *Bdru = nullptr, *BzlecTr = nullptr;

    // The save; fromButton closes the editor after it. Answers whether the order was saved.
    bool BzapClick(bool fromButton);
    void BdruClick();
    void BzlecTrClick();
    void NextNumber();
    void LookupClient(const QString& kind, TPartyBlockWidgets& b, const QString& value);
    void BdodLClick();
    void RemoveCargoLine(int row);
    void ChangeCargoCell(int row, int column);
    void BuildRouteName();
    void BwlasClick();
    void RefreshSummary(int row, bool routeWithHours = true);
    // The order as the screen holds it.
    TTransportOrder Order() const;

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void FormShow();
    void ShowOrder(const TTransportOrder& o);
    void ClearBlocks();
    void FillPartyBlock(TPartyBlockWidgets& b, const TDataSet& ds);
    void SetCargo(const QList<TCargoLine>& lines);
    QList<TCargoLine> Cargo() const;
    void AddDictionaryEntry(const QString& code);
    void PickClient(TPartyBlockWidgets& b);
    void EditClient(TPartyBlockWidgets& b, bool isNew);
    QList<TPartyBlockWidgets*> Blocks();
    void SetSeller(bool phones2);
    int proposedNr_ = 0;
    QString uwp_;  // UWP of the loaded order, written back as read
    bool loading_ = false;
};

}  // namespace trovela
