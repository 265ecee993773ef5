#pragma once
// TFZamzAdd: the editor of an order to a supplier ("ZAZ") or a request for quotation ("ZO").
// The header with the supplier (F4 search, alias look-up), the currency tools and the stored
// remarks texts; the lines kept in memory and written with the header in one transaction (only
// what changed); the line panel filled from a goods card or empty for an item outside the card
// file; the goods cards beside them with their filters and the reorder analysis; and the order
// assembled from chosen offers or customer orders (mode "ZAMS").
#include <QDialog>
#include <QList>

#include "orders/SupplierOrderRecord.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;

namespace trovela {

class TLinkLabel;
class TSqlRowModel;

class TFZamzAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString OrderKind MEMBER OrderKind)
    Q_PROPERTY(QString OrderId MEMBER OrderId)
    Q_PROPERTY(QString SourceIDList MEMBER SourceIDList)
    Q_PROPERTY(bool Saved MEMBER Saved)
public:
    explicit TFZamzAdd(QWidget* parent = nullptr);

    QString OpenMode = "N", OrderKind = "ZAZ", OrderId, SourceIDList;
    bool Saved = false;

    // Header.
    QLabel* Lab1 = nullptr;
    QComboBox* CBrej = nullptr;
    QLineEdit* Enr = nullptr;
    QLabel* LNrR = nullptr;
    QDateEdit* DTwy = nullptr;
    QDateEdit* DTpl = nullptr;
    QLineEdit* Ealias = nullptr;
    QPushButton* Bkht = nullptr;  // "F4 - Szukaj"
    QLineEdit* Email = nullptr;
    QComboBox* CBfp = nullptr;
    QLineEdit* Edni = nullptr;
    QComboBox* CBos = nullptr;
    TLinkLabel* HLcb = nullptr;  // "dodaj" an issuer
    QComboBox* CBwal = nullptr;
    QLineEdit* Ekurs = nullptr;
    QPushButton* B1xkurs = nullptr;
    TLinkLabel* HLkur = nullptr;  // "kursy"
    QComboBox* CBnb = nullptr;    // "netto", "brutto", "dewizowej"
    QCheckBox* CBbc = nullptr;
    QComboBox* CBjez = nullptr;
    QLineEdit* EdoZam = nullptr;
    QPlainTextEdit* Madr = nullptr;
    QPlainTextEdit* Mnotk = nullptr;
    TLinkLabel* Lcz = nullptr;  // remarks "wczytaj" / "zapisz"

    // Lines.
    QTableWidget* SGl = nullptr;
    QLabel* Lsum = nullptr;
    QPushButton* Bzm = nullptr;
    QPushButton* Busu = nullptr;

    // Line panel "Zamów towar".
    QGroupBox* Pan = nullptr;
    QLineEdit* Ekod = nullptr;
    QLineEdit* Ekat = nullptr;
    QLineEdit* Enazw = nullptr;
    QLineEdit* Eil = nullptr;
    QComboBox* CBjm = nullptr;
    QLabel* Lc = nullptr;
    QLineEdit* Ecena = nullptr;
    QComboBox* CBsv = nullptr;
    QLabel* STwal = nullptr;
    QLabel* STkur = nullptr;
    QLabel* STcw = nullptr;
    QCheckBox* CBzapk = nullptr;
    QPushButton* Bzapp = nullptr;
    QPushButton* HLzam = nullptr;

    // Goods card list and its filters.
    QPushButton* Bdod = nullptr;  // "F5 - Dodaj pozycję spoza kartoteki"
    QComboBox* CBidx = nullptr;   // search by code, name, catalogue number, stock
    QLineEdit* Eszt = nullptr;
    QComboBox* CBTU = nullptr;    // "Towarów" / "Wszystkie"
    QComboBox* CBgt = nullptr;    // group
    QComboBox* CBpr = nullptr;    // producer ("Dostawca")
    QCheckBox* CBnisk = nullptr;  // "Niskie Stany"
    QCheckBox* CBmin = nullptr;   // "min."
    QLineEdit* Es = nullptr;      // "Ze stanem <"
    QLabel* Lm = nullptr;
    QComboBox* CBm = nullptr;     // warehouse, with several warehouses
    QPushButton* Bflt = nullptr;
    QPushButton* BkaV = nullptr;
    QTableView* DBGt = nullptr;
    TSqlRowModel* Goods = nullptr;
    QSpinBox* Eob = nullptr;
    QPushButton* Banal = nullptr;

    QPushButton* BzapZ = nullptr;
    QPushButton* Bdru = nullptr;
    QPushButton* Bkon = nullptr;

    QList<TSupplierOrderLine> Lines;
    QString LineMode;  // "N" adding, "E" changing LineId in row LineRow
    QString LineId;
    int LineRow = -1;
    QString SupplierId, LastAlias;

    void NewOrder();
    void FillGrid();
    void FilterGoods();
    // The search box: code and catalogue number move to the first match, a name narrows the list.
    void SearchGoods();
    // The line panel filled from the goods card of the list's row.
    void OpenLinePanel(int row);
    // F5: the panel empty, for an item outside the card file.
    void OpenEmptyPanel();
    // "zmień": the panel filled from the line of the grid's row.
    void ChangeLine(int row);
    // "F12 - Zapisz" of the panel: the line added or changed (and its goods card written when
    // "zapisz w kartotece" is ticked).
    bool SaveLine();
    void DeleteLine();
    void AnalyseSales();
    // The supplier of the typed alias: its ID, e-mail, payment and delivery address.
    void LoadSupplier();
    void ChooseSupplier();  // F4
    void InvertRate();      // "1/x"
    void ChooseRate();      // "kursy"
    void LinkClicked(const QString& code);
    // final: the button's save (supplier needed, sources marked, editor closed).
    bool Save(bool final);
    QString GoodsSoldCell(double obr, double stan) const;
    SupplierPriceKind PriceKind() const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    TSupplierOrderHeader header_;
    void ProposeNumber();
    void ShowPanel(bool show);
    void PanelPriceCaption();
    int DocumentRateUnits() const;
    int proposed_ = 0;
    QStringList sources_;
    bool dirty_ = false;
    QString stamp_;
    QString panelMag_;
    QString rateUnitsCurrency_;
    int rateUnitsKept_ = 1;
};

}  // namespace trovela
