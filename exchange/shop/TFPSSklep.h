#pragma once
// The shop exchange window: the shop's connection settings and their test, the counters of what
// waits to be sent, the passes (categories, goods, prices and stock, customers, orders, photos),
// the VAT rates and shop taxes, the preview of new shop orders, and the manual-control links.
// The customer-orders list calls LoadShopOrders without showing the window.
#include <QDialog>

#include "exchange/shop/ShopDb.h"
#include "exchange/shop/ShopPasses.h"
#include "exchange/shop/ShopSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace trovela {

class TLinkLabel;

class TFPSSklep : public QDialog {
    Q_OBJECT
  public:
    explicit TFPSSklep(QWidget* parent = nullptr);
    ~TFPSSklep() override;

    QTabWidget* PageC = nullptr;
    QLineEdit *Ek = nullptr, *Eh = nullptr, *Es = nullptr, *Eb = nullptr, *Eport = nullptr,
              *Epref = nullptr, *EIDj = nullptr, *Esv = nullptr, *Ekey = nullptr, *Eas = nullptr,
              *Eaa = nullptr;
    QComboBox *CBm = nullptr, *CBrc = nullptr, *CBnaz = nullptr, *CBr = nullptr;
    QCheckBox *CBpok = nullptr, *CBzmpoz = nullptr;
    QLabel *HLit = nullptr, *HLik = nullptr, *HLizd = nullptr, *HLiz = nullptr, *HLp = nullptr,
           *HLs = nullptr;
    TLinkLabel* HLd = nullptr;
    QTableWidget *SGsv = nullptr, *SGsvS = nullptr, *SGz = nullptr;
    QListWidget* LBstat = nullptr;
    QProgressBar* PBar = nullptr;

    // The connection and its settings.
    TShopSettings FieldSettings() const;
    bool ConnectShop();
    void BtestClick();
    void BzapClick();
    void BlangClick();
    void ShowSettings();
    void ShowCounters();
    void CBpokClick();
    TShopDb& Shop() { return shop_; }

    // The passes.
    void SendCategoriesClick();
    void SendGoodsClick();
    void BwysCenClick();
    void SendCustomersClick();
    void BwczziClick();
    void BWysZdClick();
    void BwykClick();
    void BzamiClick();
    void BsprZamClick();
    void HLdAnchorClick(const QString& code);
    void ClearShop(ShopClear what);

    // VAT rates and shop taxes.
    void ShowTaxes();
    void SGsvAnchorClick(const QString& anchor, int row);

    Q_INVOKABLE void LoadShopOrders();

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void Report(const QString& what, const TShopPassResult& r);
    bool Progress(int percent);
    void ShowLinksText();
    TShopDb shop_;
    TShopSettings connected_;
    QList<TFirmVatRate> rates_;
};

}  // namespace trovela
