#pragma once
// TFtowarN "Towary i usługi": the simplified goods and services card file. A paged list of the
// firm's goods by kind tab, with a debounced search (locating from the start of a field, or
// filtering on what a field contains), a group filter and the group tree, the prices of one of
// the four levels net or gross, the last document lines and the consignment contract of the
// current item below, and the simplified goods card (TFtowarAddN) for new, cloned and changed
// items. Exports the list to a spreadsheet. The main window opens it with "VTOWN".
#include <QTimer>

#include "core/forms/ListWindow.h"
#include "goods/GoodsListQuery.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace trovela {

class TLinkTable;

class TFtowarN : public TListWindow {
    Q_OBJECT
    Q_PROPERTY(QString ListMode MEMBER ListMode)
  public:
    explicit TFtowarN(QWidget* parent = nullptr);
    ~TFtowarN() override;

    // "k" opens the consignment view; anything else the ordinary view. Never cleared by the list.
    QString ListMode;

    // The query now shown.
    GoodsListSql ListSql;

    // The printouts this window asks for that live elsewhere (installed by their owners): the stock
    // sheet of the list (its SELECT and values, the price kind "z", "n" or "b", the price level
    // as text, the preview flag) and a sales document with preview (its faktury ID).
    static inline std::function<void(const QString& sql, const QVariantList& params,
                                     const QString& priceKind, const QString& level, int preview)>
        PrintStockSheet;
    static inline std::function<void(const QString& documentId)> PrintSalesDocument;

    // Components besides the list window's.
    QTabBar* TCtu = nullptr;        // "Wszystkie", "Towary", "Usługi", "Koszty", "Komis"
    QComboBox* CBidx = nullptr;     // search mode
    QCheckBox* CBod = nullptr;      // "Od początku pola"
    QCheckBox* CBnieakt = nullptr;  // "Pokaż NIEAKTYWNE"
    QCheckBox* CBkod = nullptr;     // "Pokaż Kod towaru"
    QComboBox* CBgr = nullptr;      // group filter
    QComboBox* CBnb = nullptr;      // "Netto" / "Brutto"
    QComboBox* CBrc = nullptr;      // "Poziom cen"
    QCheckBox* CBdrz = nullptr;     // "Drzewko, Grupa"
    QWidget* PanDrz = nullptr;      // the tree panel
    QTreeWidget* TVgr = nullptr;
    QLabel* Lceny[4] = {};        // " Pokaż Ceny": the level names
    QLabel* Lcena[4] = {};        // and the current row's prices
    QTabWidget* PClow = nullptr;  // " Dokumenty ", " Umowy komisowe "
    TLinkTable* SGdok = nullptr;
    TLinkTable* SGum = nullptr;  // made when its tab is first shown (LoadConsignmentContracts)
    QPushButton* Bukryj = nullptr;  // "Ukryj" / "Pokaż" of the lower panel
    QPushButton* Buop = nullptr;    // "Ukryj Operacje" / "Pokaż Operacje"
    QWidget* PanEx = nullptr;       // "Export kartoteki"
    QCheckBox* CBkurs = nullptr;    // "Pokazać przeliczoną Cenę Dewizową wg kursu"
    QLineEdit* Ekurs = nullptr;
    QPushButton* Bexp = nullptr;   // "Export"
    QWidget* PanDr = nullptr;      // "Drukuj kartotekę"
    QRadioButton* RBz = nullptr;   // "w cenie zakupu"
    QRadioButton* RBn = nullptr;   // "w cenie sprzedaży NETTO"
    QRadioButton* RBb = nullptr;   // "w cenie sprzedaży BRUTTO"
    QPushButton* Bdruk = nullptr;  // "Drukuj"

    // The price level shown: 1 to 4.
    int PriceLevel() const;
    bool GrossPrices() const;

    // Reloads the list by the filters (keeping the current row where it is still listed).
    void RefreshList() { Refresh(); }
    void ReloadFilterCombos();
    // The operations of the card file.
    void NewGoods();
    void CloneGoods();
    void EditGoods(const QString& id);
    void DeleteGoods();
    // The lower panel of the current row.
    void LoadDocumentLines();
    void LoadConsignmentContracts();
    // The consignment contracts' list opened at the contract of the ID.
    void ShowConsignmentContract(const QString& id);
    // The operations panel's links, the tree's selection, the title of a column.
    void APoperacjeAnchorClick(const QString& code);
    void TVgrClick(QTreeWidgetItem* item);
    void CBdrzClick();
    void DBGTitleClick(int column);
    // Typing in the search box (debounced); ApplyTypedSearch runs a pending search at once.
    void EszChange(const QString& text);
    void ApplyTypedSearch();
    // "Export": the list with its current filter and order into the spreadsheet.
    void BexpClick();
    void BdrukClick();
    // Makes the row with the ID current, reading the list on up to it.
    bool GoToId(const QString& id);

  protected:
    void LoadList() override;
    void FormShow() override;
    void ActionClick(const QString& code, const QString& id) override;
    void OperationClick(const QString& code) override { APoperacjeAnchorClick(code); }
    void AddClick() override { NewGoods(); }

  private:
    void ApplyColumnVisibility();
    void ApplyTreeVisibility();
    void CurrentRowChanged();
    void ShowPrices();
    void LoadLowerPanel();
    // Shows the current item's document lines: a grid that shows these texts already keeps its
    // items (a reopening on the same item, its lines unchanged), any other is filled anew.
    void ShowDocumentLines(const QList<QStringList>& lines);
    void RunGroupTree(bool refill);
    QWidget* contractsPage_ = nullptr;  // the tab of SGum
    QString orderField_ = "Nazw";
    QTimer typedSearch_;
    bool showing_ = false;
};

}  // namespace trovela
