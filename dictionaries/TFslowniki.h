#pragma once
// The dictionaries editor "Słowniki": a category list on the left and one page per dictionary
// kind, each listing the kind's entries from the session cache with the links to change, delete
// and mark the default entry. The same object carries the quick-add routines that other forms
// call without showing the window: each opens the entry dialog of one kind for a new entry and
// answers the saved text.
#include <QDialog>
#include <QList>
#include <QMap>
#include <functional>

#include "shell/Tdane.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace trovela {

class TLinkLabel;
class TLinkTable;

class TFslowniki : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString StartKind MEMBER StartKind)
public:
    explicit TFslowniki(QWidget* parent = nullptr);

    // Kind of the page to show (a code of DictionaryKinds(); "JM" at first). A code without a
    // page leaves the current page.
    QString StartKind = "JM";

    // The screens this window opens that live elsewhere (installed by their owners).
    static inline std::function<void()> OpenSettings;    // "Ustawienia programu", page "Tab1"
    static inline std::function<void()> OpenUsers;       // the users list
    static inline std::function<void()> OpenVatChange;   // "Zmiana stawek VAT"

    // One page of the editor.
    struct Page {
        QString kind;
        QWidget* tab = nullptr;
        QLabel* title = nullptr;
        QPushButton* add = nullptr;  // "Dodaj"
        TLinkTable* list = nullptr;
        QList<DictionaryEntry> rows;  // the entries listed, in list order
    };
    Page* PageOf(const QString& kind);
    TLinkTable* List(const QString& kind);
    // The kind of the active page.
    QString CurrentKind() const { return current_; }
    // Makes the kind's page active, rebuilds its list and selects its category.
    void ShowKind(const QString& kind);
    // Rebuilds the kind's list from the session cache.
    void BuildList(const QString& kind);
    // An action link of the page of the kind: "Z", "U" or "D" + kind on the row (-1: none
    // selected).
    void Action(const QString& code, int row);
    // The "Dodaj" button of the kind's page.
    void AddClick(const QString& kind);

    // Components.
    QLabel* Lh = nullptr;
    QListWidget* aLV = nullptr;  // "Kategorie"
    QStackedWidget* PageC = nullptr;
    TLinkLabel* PanSys = nullptr;
    QPushButton* Bkon = nullptr;
    // Payment forms: the default form.
    QComboBox* CBfp = nullptr;
    QSpinBox* Edni = nullptr;
    QPushButton* BzapFP = nullptr;
    // Goods groups: the replacement in the goods cards.
    QPushButton* Bwywzmg = nullptr;
    QWidget* PanZG = nullptr;
    QLineEdit* Ezg = nullptr;
    QComboBox* CBnag = nullptr;
    QPushButton* Bgrupy = nullptr;
    // Warehouses: the replacement of a symbol.
    QPushButton* BzmiMG = nullptr;
    QWidget* PanZ = nullptr;
    QLineEdit* E1 = nullptr;
    QLineEdit* E2 = nullptr;
    QPushButton* Bzam = nullptr;
    // VAT rates: the VAT change and the special rates.
    QPushButton* Bsvzm = nullptr;
    QLineEdit* ERRvat = nullptr;
    QLineEdit* E2s = nullptr;
    QLineEdit* E1s = nullptr;
    QCheckBox* CBvat2010 = nullptr;
    QPushButton* BRRvat = nullptr;
    // Promoted products: the producer filter.
    QComboBox* CBpr = nullptr;

    // Handlers.
    void BzapFPClick();
    void BwywzmgClick();
    void BgrupyClick();
    void BzmiMGClick();
    void BzamClick();
    void CBvat2010Click();
    void BRRvatClick();
    void PanSysAnchorClick(const QString& code);
    // Shows the session's special rates in the fields of the VAT page.
    void LoadSpecialRates();

    // Quick-add routines: a new entry of the kind through its dialog; the output is the saved
    // text, or "" when the dialog was closed without saving.
    void AddVatRate(QString& out);
    void AddUnit(QString& out);
    void AddUnitLanguage2();
    void AddPaymentForm(QString& out);
    void AddClientGroup(QString& out);
    void AddDeliveryTerm(QString& out);
    void AddAgent(QString& out);
    void AddDeviceBrand();
    void AddGoodsGroup(QString& out);
    void AddProducer(QString& out);
    void AddArea(QString& out);
    void AddSignatory(QString& out);
    void AddBankAccount(QString& out);
    void AddWarehouse();
    void AddTechnician(QString& out);
    void AddCostKind(QString& out);
    void AddTarget(QString& out);
    void AddActivity(QString& out);
    void AddRepProfile(QString& out);
    void AddPromotedProduct(QString& out);
    void AddCountry(QString& out);
    void AddDriver(QString& out);
    void AddVehicleRegNo(QString& out);
    void AddBodyType(QString& out);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* MakePage(const QString& kind);
    // The generic dialog for a new entry of the kind; the name as typed, or "" when not saved.
    QString AddGeneric(const QString& kind, const QString& title);
    void Change(Page& page, int row);
    void Delete(Page& page, int row);
    void MarkDefault(Page& page, int row);
    void RebuildRegisters(const QString& kind);
    QString current_;
    QMap<QString, Page> pages_;
};

}  // namespace trovela
