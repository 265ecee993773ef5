#pragma once
// TFrefa "Refakturowanie zakupu": the lines of one purchase passed on to a client. Each line is
// ticked and gets a markup or a sale price; "F12 -  Wystaw" opens the sales editor in mode
// "REFA", which copies the ticked lines at their sale prices.
#include <QDialog>
#include <QList>

#include "sales/editor/Rebilling.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace trovela {

class TFrefa : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString PurchaseID MEMBER PurchaseID)
    Q_PROPERTY(QString ClientID MEMBER ClientID)
  public:
    explicit TFrefa(QWidget* parent = nullptr);

    QString PurchaseID, ClientID;

    QLabel* STfza;
    QLineEdit *Ealias, *Enip, *Erab;
    QComboBox* CBro;
    QPushButton *Blicz, *Bszk, *Bzap;
    QListWidget* HLB;
    QTableWidget* SG;
    QLabel *STs, *STz, *STzy, *STn;

    // The grid from the purchase; the client fields keep what they held.
    void Reload();
    void SetTicked(int row, bool on);
    // The links of a line: "N" asks for a markup, "C" for a price.
    void SGAnchorClick(int row, const QString& code);
    void BliczClick();
    void BszkClick();
    void BzapClick();
    // The client looked up by tax number ("N") or alias ("A") as typed.
    void LookUpClient(const QString& by);
    const QList<TRebillRow>& Rows() const { return rows_; }
    // What the editor reads when it opens in mode "REFA".
    TRebillRequest Request() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void FillRow(int row);
    void ShowTotals();
    void ShowClient(const QString& name, const QString& address);
    QList<TRebillRow> rows_;
    QString lastNip_, lastAlias_;
    bool filling_ = false;
};

}  // namespace trovela
