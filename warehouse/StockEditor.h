#pragma once
// The editor window shared by the warehouse documents WZ, RW, PW and MM: the register, number
// and date; the goods list on the left; the document's lines on the right with their links
// ("usuń", "zmień", and for a WZ "zwrot" and "zmień cenę") and the line panel; the note, the
// totals and the save. Every line is written with its stock at once (StockDocs.h); the save
// completes the header, prints when asked and closes.
#include <QDialog>

#include "warehouse/StockDocs.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace trovela {

class TGoodsPicker;
class TLinkTable;

class TStockEditor : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocID MEMBER DocID)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
    Q_PROPERTY(bool Saved MEMBER Saved)
  public:
    TStockEditor(const QString& kind, const QString& caption, const QString& heading,
                 QWidget* parent = nullptr);

    QString OpenMode = "N";
    QString DocID;
    QString ClientAlias;  // WZ: a client chosen before opening
    bool Saved = false;

    // Components.
    QComboBox* CBr = nullptr;  // register
    QLineEdit* Enr = nullptr;  // number
    QLabel* STnrr = nullptr;   // formatted number
    QDateEdit* DTwy = nullptr;
    QPushButton* Bkon = nullptr;
    TGoodsPicker* Picker = nullptr;
    QComboBox* CBm2 = nullptr;  // MM: target warehouse; PW: the warehouse received into
    QLineEdit* Ealias = nullptr;  // WZ client
    QLineEdit* En = nullptr;
    QLineEdit* Eu = nullptr;
    QLineEdit* Ekp = nullptr;
    QLineEdit* Em = nullptr;
    QComboBox* CBNB = nullptr;  // WZ: "netto" / "brutto"
    QLineEdit* Erabk = nullptr;    // WZ: "Rabat %"
    QComboBox* CBrc = nullptr;     // WZ: price level
    class TLinkLabel* HLrab = nullptr;  // WZ: "przelicz"
    QLineEdit* Ma = nullptr;       // WZ: "Adres dostawy"
    QComboBox* CBkier = nullptr;   // WZ: "Kierowca"
    QComboBox* CBwal = nullptr;    // WZ: currency
    QLineEdit* Ekur = nullptr;     // WZ: "Po kursie"
    QPushButton* B1xkurs = nullptr;  // WZ: "1/x"
    class TLinkLabel* HLkur = nullptr;  // WZ: "kursy" (the exchange-rate list)
    QPushButton* Bdru = nullptr;     // WZ: "F11 - Drukuj"
    QPushButton* Bszkli = nullptr;   // WZ: "F4 - Szukaj" (client list)
    QComboBox* CBjez = nullptr;    // WZ: printout language
    QCheckBox* CBrab = nullptr;    // WZ: "Drukuj rabat"
    // PW and WZ line panel: unit, VAT rate, group, catalogue number, PKWiU, serial number, expiry date.
    QComboBox* CBjm = nullptr;
    QComboBox* CBsv = nullptr;
    QComboBox* CBgr = nullptr;
    QLineEdit* Ekat = nullptr;
    QLineEdit* Epkw = nullptr;
    QLineEdit* Esn = nullptr;
    QCheckBox* CBdw = nullptr;
    QDateEdit* DTdw = nullptr;
    QComboBox* CBzc = nullptr;  // printout prices
    TLinkTable* SGt = nullptr;
    QWidget* Pan = nullptr;  // line panel
    QLineEdit* Ekod = nullptr;
    QLineEdit* Mn = nullptr;
    QLineEdit* Ei = nullptr;
    QLineEdit* Ecz = nullptr;  // purchase price
    QLineEdit* Ecn = nullptr;  // sale price (net, or gross for a gross WZ)
    QPushButton* Bzapp = nullptr;
    QPushButton* Brez = nullptr;
    QPushButton* Bdod = nullptr;
    QPushButton* BdodR = nullptr;
    QPlainTextEdit* M1 = nullptr;
    QLabel* STsu = nullptr;
    QLabel* STwart = nullptr;
    QCheckBox* CBdr = nullptr;
    QPushButton* Bzap = nullptr;

    // The document as the editor holds it, and its lines as listed.
    TStockDoc Doc;
    QList<TStockLine> Lines;

    // Operations (also the handlers of their keys and buttons).
    void FormShow();
    void OpenLineFromGoods();
    void OpenFreeLine();
    // WZ: the line editor filled for the goods (none for a line by hand) and, on its result 1,
    // the line written with its stock.
    void EditLineInLineEditor(const QString& goodsId, const QString& warehouse, double available);
    void BzappClick();
    void LinkClicked(const QString& code, int row);
    // The save: with interactive the client question and the print, then close with OK.
    bool BzapClick(bool interactive);
    void BkonClick();
    void HLkurAnchorClick();
    void BdruClick();
    void NextNumber();
    void HLrabAnchorClick();
    void BszkliClick();
    // WZ: the client's card into the client fields (by alias, or by ID when byId).
    bool LookupClient(const QString& key, bool byId);
    // WZ: a goods price in the document's currency: divided by the rate when the goods are
    // priced in another currency (a rate of 0 taken as 1), 2 decimals.
    double ConvertGoodsPrice(double price, const QString& goodsCurrency) const;
    QString Kind() const { return kind_; }

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

  private:
    void GatherHeader();
    // The lines into the grid, each cell compared with what it shows; the totals.
    void ShowLines();
    // The line at the row just added to Lines into the grid, and the totals.
    void ShowAddedLine(int row);
    void ShowTotals();
    QStringList LineCells(const TStockLine& l) const;
    void ShowPanel(bool show);
    void ShowPanelExtras(const TStockLine& l);
    bool QuietSave();
    bool NeedsPurchaseRight() const { return kind_ != "WZ"; }
    QString kind_;
    TStockLine panelLine_;
    QString lineMode_;  // "N", "E" or ""
    int lineRow_ = -1;
    int proposedNr_ = 0;
    bool loading_ = false;
    // The rate picked from the exchange-rate list: its currency and the units it is quoted for.
    QString rateUnitsCurrency_;
    double rateUnitsKept_ = 0;
};

}  // namespace trovela
