#pragma once
// The shop's goods and clients with their shop prices, names, descriptions and photos, the
// clients' discounts, price levels, logins and passwords; pickers of the whole card files beside
// them; and the stock and price file of the shop goods.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QWidget;

namespace trovela {

class TFtowarSI : public QDialog {
    Q_OBJECT
  public:
    explicit TFtowarSI(QWidget* parent = nullptr);

    QTabWidget* PageC = nullptr;
    QTableWidget *DBG1t = nullptr, *DBGt = nullptr, *DBG1k = nullptr, *DBGk = nullptr;
    QWidget *PanKart = nullptr, *PanKartKL = nullptr;
    QLineEdit *Esz = nullptr, *Eszk = nullptr, *Eszkl = nullptr, *Eszklk = nullptr;
    QComboBox *CBidx = nullptr, *CBidxk = nullptr, *CBidxkl = nullptr, *CBidxklk = nullptr,
              *CBrc = nullptr, *CBNB = nullptr, *CBrck = nullptr, *CBm = nullptr;
    QLabel *Lce = nullptr, *ImZd = nullptr;
    QLineEdit *Ec = nullptr, *Erab = nullptr, *Eal = nullptr, *Eha = nullptr;
    QPlainTextEdit *Mn = nullptr, *Mo = nullptr, *Mnotk = nullptr;

    void LoadShopGoods();
    void LoadGoodsPicker();
    void LoadShopClients();
    void LoadClientPicker();
    void TogglePicker();
    void AddGoodsClick();
    void AddAllGoodsClick();
    void AddClientClick();
    void WithdrawGoods();
    void WithdrawClient();
    void ShowGoodsDetails();
    void ShowClientDetails();
    void BzapCClick();
    void BdodZClick();
    void BusuZClick();
    void BzapKLClick();
    void ExportCsv();
    void APoperacjeAnchorClick(const QString& code);

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    int Level() const;
    QString PriceColumn(bool picker) const;
    static QString IdOf(const QTableWidget* grid);
};

}  // namespace trovela
