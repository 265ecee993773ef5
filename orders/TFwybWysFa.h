#pragma once
// TFwybWysFa "Wybierz": the invoice options before a sales document is made from an offer, a
// customer order or a sales reservation. The user picks the kind of document (links or F1-F7),
// whether it is paid in full, the warehouse, an extra transport line, and sees whether the goods
// of the source's lines are in stock. The dialog writes nothing to the database; the transport
// presets and the stock-check switch live in Param.ini.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace trovela {

class TLinkLabel;

class TFwybWysFa : public QDialog {
    Q_OBJECT
  public:
    explicit TFwybWysFa(QWidget* parent = nullptr);

    QString SourceKind = "ZAMS", SourceID, SourceNrR, ClientID, ClientAlias, PriceBasis = "N";
    QString ChosenKind;
    Q_PROPERTY(QString SourceKind MEMBER SourceKind)
    Q_PROPERTY(QString SourceID MEMBER SourceID)
    Q_PROPERTY(QString SourceNrR MEMBER SourceNrR)
    Q_PROPERTY(QString ClientID MEMBER ClientID)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
    Q_PROPERTY(QString PriceBasis MEMBER PriceBasis)
    Q_PROPERTY(QString ChosenKind MEMBER ChosenKind)
    Q_PROPERTY(bool PaidInFull READ PaidInFull)
    Q_PROPERTY(bool TransportLine READ TransportLine)
    Q_PROPERTY(QString TransportCode READ TransportCode)
    Q_PROPERTY(double TransportPrice READ TransportPrice)
    Q_PROPERTY(QString Warehouse READ Warehouse)

    bool PaidInFull() const;
    bool TransportLine() const;
    QString TransportCode() const;
    double TransportPrice() const;
    QString Warehouse() const;

    // A kind link (or its key): the transport checks, then the kind chosen and OK.
    void HLAnchorClick(const QString& kind);
    // The stock of the source's lines; answers whether some line lacks stock.
    bool BdostClick();
    void BwybClick();

    // Components.
    QLabel *La, *LNB, *Lnaz, *RL;
    TLinkLabel* Pan;
    QCheckBox *CBzap, *CBtr, *Bspr;
    QComboBox* CBm;
    QWidget *PanM, *PanA;
    QLineEdit *Ekod, *Ewtr;
    QPushButton *Bwyb, *Bdost, *Bkon;
    QTableWidget* SGa;

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

  private:
    QString savedCode_, savedName_;
    double savedPrice_ = 0;
};

// Issues a sales document from an offer ("OF") or a customer order ("ZAMS"): the options
// dialog, then the sales editor TFfaktAddL opened with the chosen kind and the source. Answers
// whether a document was saved.
bool IssueSalesDocumentFromSource(const QString& sourceKind, const QString& sourceId);

}  // namespace trovela
