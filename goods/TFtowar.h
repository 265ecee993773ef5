#pragma once
// TFtowar "Towary i usługi": the goods and services register. A paged list of the firm's goods
// rows (one per code and warehouse) by kind tab, filtered by group (also from the group tree),
// producer, warehouse, stock level, minimum and maximum stock, active items and up to three
// feature values; searched on the code, name or catalogue-number page by the modes of the setting
// SZ (locate, begins with, contains), while typing (debounced) or on Enter (setting ENTER); with
// the computed stock, sales and stock-days columns and the prices of the chosen level.
//
// As a picker: the caller sets PickMode (the button "Wybierz", SBwyb) and shows the window
// modally; after OK it reads the chosen row's values from the fields below (ChosenId, Kod, Mag,
// Nazw, CN1, CB1, JM, Cz, NVat, Vat, Pkw, Gr) or through ListValue. Cancel leaves them empty.
#include <QTimer>

#include "core/forms/ListWindow.h"
#include "goods/GoodsRegisterQuery.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace trovela {

class TLinkLabel;

// The colour of the kind marker (column "TU") of a goods row; an invalid colour for none. The
// finished-product and invoice-template marks win over the kind.
QColor GoodsKindColour(const QString& tu, const QString& wg);
// The text of "Zapas (dni)": stock / sold × days, cut to a whole number; "( n )" from 1 on,
// else empty.
QString StockDaysText(double stock, double sold, int days);

class TFtowar : public TListWindow {
    Q_OBJECT
    Q_PROPERTY(bool PickMode MEMBER PickMode)
    Q_PROPERTY(QString ChosenId MEMBER ChosenId)
    Q_PROPERTY(QString Kod MEMBER Kod)
    Q_PROPERTY(QString Mag MEMBER Mag)
    Q_PROPERTY(QString Nazw MEMBER Nazw)
    Q_PROPERTY(double CN1 MEMBER CN1)
    Q_PROPERTY(double CB1 MEMBER CB1)
    Q_PROPERTY(QString JM MEMBER JM)
    Q_PROPERTY(double Cz MEMBER Cz)
    Q_PROPERTY(QString NVat MEMBER NVat)
    Q_PROPERTY(double Vat MEMBER Vat)
    Q_PROPERTY(QString Pkw MEMBER Pkw)
    Q_PROPERTY(QString Gr MEMBER Gr)
    Q_PROPERTY(bool DetailsEnabled MEMBER DetailsEnabled)
    Q_PROPERTY(int FontSize MEMBER FontSize)
    Q_PROPERTY(QString LayoutChanged MEMBER LayoutChanged)
public:
    explicit TFtowar(QWidget* parent = nullptr);
    ~TFtowar() override;

    // The chosen row (picker), emptied at every show.
    QString Kod, Mag, Nazw, JM, NVat, Pkw, Gr;
    double CN1 = 0, CB1 = 0, Cz = 0, Vat = 0;

    bool DetailsEnabled = true;
    int FontSize = 8;
    QString LayoutChanged = "N";
    // Days of the stock-days column (the sales recalculation's days box); shows the sales
    // columns when set.
    int SalesDays = 60;
    bool ShowSales = false;

    // The query of the last refresh.
    GoodsListSql ListSql;
    GoodsRegisterFilter CurrentFilter() const;

    // Components besides the list window's.
    QTabBar* TabC = nullptr;      // kind tabs
    QTabBar* PageSz = nullptr;    // search pages
    QComboBox* CBgr = nullptr;
    QCheckBox* CBgrd = nullptr;   // the group tree panel
    QComboBox* CBprod = nullptr;
    QComboBox* CBce = nullptr;    // "Netto", "Brutto", "N i B"
    QComboBox* CBrc = nullptr;    // price levels
    QCheckBox* CBzer = nullptr;   // "Pokaż ze stanem"
    QComboBox* CBwm = nullptr;    // ">", "=", "<"
    QLineEdit* Ewm = nullptr;
    QComboBox* CBm = nullptr;     // warehouse
    QLabel* Lm = nullptr;
    QCheckBox* CBaktyw = nullptr; // "Tylko Aktywne"
    QCheckBox* CBmin = nullptr;
    QCheckBox* CBmax = nullptr;
    QCheckBox* CBdost = nullptr;  // availability (hidden)
    QWidget* PanG = nullptr;
    QTreeWidget* TVg = nullptr;
    QTableWidget* SGp = nullptr;  // features: "", "Cecha", "Wartość"
    QPushButton* BFont = nullptr;
    QMenu* pmCZ = nullptr;

    // The register's operations: the sales of the last days, the "Funkcje" menu, the print and
    // export panels (hidden until called).
    QCheckBox* CBobr = nullptr;   // "Sprzedaż za  dni"
    QSpinBox* Edni = nullptr;
    QPushButton* Bsum = nullptr;  // "Funkcje"
    QMenu* pmF = nullptr;
    QWidget* PanDru = nullptr;    // "Drukuj kartotekę"
    QRadioButton *Rz = nullptr, *Rn = nullptr, *Rb = nullptr, *Rc = nullptr, *Ro = nullptr;
    QPushButton* BWydruk = nullptr;
    QWidget* PanE = nullptr;      // "Export kartoteki"
    QCheckBox* CBku = nullptr;
    QLineEdit* Eku = nullptr;
    QPushButton* BExport = nullptr;
    // The detail pages below the list.
    QTabWidget* PageO = nullptr;
    QComboBox* CBtyp = nullptr;   // line kind
    QComboBox* CBild = nullptr;   // range
    QPushButton* Bana = nullptr;  // "Analizuj"
    QTableWidget* DBGf = nullptr; // document lines
    QLabel *Si = nullptr, *Sz = nullptr, *Sn = nullptr, *Sb = nullptr;
    QPushButton* BSumuj = nullptr;
    QTableWidget* LVs = nullptr;  // components
    QPushButton* BdefWG = nullptr;
    QPushButton* BzuzWG = nullptr;
    QTableWidget* LVz = nullptr;  // replacements
    QPushButton* BdefZam = nullptr;
    QLineEdit* Esn = nullptr;
    QTableWidget* SGsn = nullptr; // serial numbers
    QLineEdit* Egw = nullptr;     // months of warranty
    QPushButton* BzapGW = nullptr;
    TLinkLabel* Ainf2 = nullptr;  // " Informacje": the current row's stock figures and picture
    QString PreviewFollowsRow = "N";

    // The price level shown, 1..4; the price kind 0 net, 1 gross, 2 both.
    int PriceLevel() const;
    int PriceKind() const;

    Q_INVOKABLE void RefreshList() { Refresh(); }
    Q_INVOKABLE void RefillDictionaryCombos();
    Q_INVOKABLE void FillFeatureFilter();
    Q_INVOKABLE void SaveLayout();
    Q_INVOKABLE void LoadLayout();
    // A value of the list's current row; invalid without one.
    Q_INVOKABLE QVariant ListValue(const QString& field) const;
    // Sets the value cell of feature row 1..n ("" clears it) and refreshes.
    void SetFeatureValue(int row, const QString& value);
    // Typing in the search box: by the page's mode, filters (refresh) or moves to the first
    // matching row. Runs after a pause, or at once from here.
    void ApplyTypedSearch();
    void SetSearchPage(int page);
    void TVgClick(QTreeWidgetItem* item);
    void CBgrdClick();
    void SetFont(int size);

    // The operations on the listed rows.
    Q_INVOKABLE void SumList();
    Q_INVOKABLE void SalesToggled();
    Q_INVOKABLE void PrintSheet();
    Q_INVOKABLE void ExportList();
    Q_INVOKABLE void DeleteGoods();
    // The table the export writes (title row first), as ExportList builds it.
    QList<QStringList> ExportRows() const;
    // The detail page in front, for the current row.
    Q_INVOKABLE void LoadPageInFront();
    void LoadDocumentLines();
    void LoadComponents();
    void LoadReplacements();
    void LoadSerialNumbers();
    void SaveWarranty();
    // "Definiuj" of the components (or replacements) page: the card of the current row.
    void DefineFromPage(bool components);
    void DeliveryInfo(int line);
    void ShowInformation();
    // The picture of the current row in the preview (show: open it, else only refresh it).
    void ShowRowPicture(bool show);

protected:
    void LoadList() override;
    void FormShow() override;
    bool PickRow(const QString& id) override;
    void ActionClick(const QString& code, const QString& id) override;
    void AddClick() override;
    void OperationClick(const QString& code) override { ActionClick(code, CurrentId()); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void ApplyColumnVisibility();
    void ApplyTree();
    void ColourStockBox();
    void ClearChosen();
    void BuildPanels();
    QList<QVariantMap> lines_;  // the shown document lines
    int SearchModeOfPage() const;
    QTimer typedSearch_;
    bool opened_ = false;
    bool showing_ = false;
    int startPage_ = 0;
};

}  // namespace trovela
