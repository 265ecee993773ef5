#pragma once
// Goods, goods groups and clients in the shop, chosen with check boxes, with the shop's names,
// description, weight and photo of goods, the shop login and password of clients, and the
// shop's price level and password key. Opened with the start page "T" (goods) or "K" (clients).
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabBar;
class QTableWidget;
class QTabWidget;

namespace trovela {

class TFtowarPS : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ListKind MEMBER ListKind)
  public:
    explicit TFtowarPS(QWidget* parent = nullptr);

    QString ListKind = "T";
    QTabWidget* PageC = nullptr;
    QTabBar *PageT = nullptr, *PageK = nullptr, *PageG = nullptr;
    QTableWidget *SGt = nullptr, *SGk = nullptr, *SGg = nullptr;
    QLineEdit *Esz = nullptr, *Eszk = nullptr;
    QComboBox *CBidxT = nullptr, *CBidxK = nullptr, *CBgr = nullptr, *CBpr = nullptr, *CBm = nullptr,
              *CBgk = nullptr, *CBrc = nullptr;
    QLineEdit *Ein = nullptr, *Ec = nullptr, *Ew = nullptr, *Ekey = nullptr;
    QPlainTextEdit *Min = nullptr, *Mo = nullptr, *Mnotk = nullptr;
    QLabel *ImZd = nullptr, *STal = nullptr;
    QLineEdit *Eem = nullptr, *Eha = nullptr, *Eos = nullptr;
    QCheckBox* CBpokL = nullptr;

    void LoadGoods();
    void LoadClients();
    void LoadGroups();
    void GoodsChecked(int row, bool inShop);
    void ClientChecked(int row, bool inShop);
    void GroupChecked(int row, bool inShop);
    void AllGroups(bool inShop);
    void ShowGoodsDetails();
    void ShowClientDetails();
    void BzapCClick();
    void BdodZClick();
    void BusuZClick();
    void BzapKLClick();
    void AddClientClick();
    void WithdrawClientClick();
    void BzapPSrcClick();
    void BzapPSKeyClick();
    void OpenCard(const QString& code);

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    QString CurrentId(QTableWidget* grid, int column) const;
    bool filling_ = false;
};

}  // namespace trovela
