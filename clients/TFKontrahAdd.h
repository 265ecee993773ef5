#pragma once
// TFKontrahAdd, the full client card ("Klient"): creates or changes one `klienci` row (the save
// rules are those of ClientRecord.h) and, around it, keeps the client's keywords, contact persons,
// needs, resources, loyalty card, its devices and meter readings, and shows its invoices with
// the cached balances.
//
// A caller sets OpenMode ("N" new, "E" change, "V" show without saving) and, for "E" and "V",
// ClientID (or, with ClientID empty, ClientAlias: the live client of that alias), shows the card
// modally and after OK reads ClientID (the client saved) and the chosen-client values.
//
// Persons, needs, resources, devices and meter readings are written at once by their own
// buttons. On the card of a new client they are bound to the new identifier before the client
// row exists; when the card closes without the client being saved they are removed again.
#include <QDate>
#include <QHash>
#include <QString>
#include <functional>

#include "clients/ClientBalances.h"
#include "clients/ClientRecord.h"
#include "core/forms/EntryDialog.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTreeWidget;

namespace trovela {

class TLinkLabel;
class TLinkTable;
class TSqlRowModel;

class TFKontrahAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString ClientID MEMBER ClientID)
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
public:
    explicit TFKontrahAdd(QWidget* parent = nullptr);
    ~TFKontrahAdd() override;

    // ---- public fields
    QString OpenMode = "N";
    QString ClientID;
    QString ClientAlias;

    // The print entry points of the document printouts, installed by the print builders: a sales
    // document by its ID (with preview), and the client's statement (client ID or "", alias,
    // overdue, unpaid and paid "T"/"N", dates from and to "yyyyMMdd", the preview's document
    // title and mail recipient). Unset, the card prints nothing.
    static inline std::function<void(const QString& id)> PrintSalesDocument;
    static inline std::function<void(const QString& id, const QString& alias,
                                     const QString& overdue, const QString& unpaid,
                                     const QString& paid, const QString& from, const QString& to,
                                     const QString& title, const QString& mailTo)>
        PrintCustomerStatement;

    // ---- top and bottom bars
    QComboBox* CBro = nullptr;  // "Odbiorca", "Dostawca", "Komitent", "Konkurencja"
    QLabel* STal = nullptr;     // the alias as loaded
    QPushButton* Bzap2 = nullptr;
    QLabel* STDZ = nullptr;     // "Data wprowadzenia"
    QTabWidget* PageO = nullptr;

    // ---- page "Dane  "
    QLineEdit* Enipx = nullptr;
    QLineEdit* Enip = nullptr;
    QLineEdit* Eal = nullptr;
    QPlainTextEdit* En1 = nullptr;
    QComboBox* CBgk = nullptr;
    QLineEdit* Ereg = nullptr;
    QComboBox* CBrp = nullptr;  // "Regon", "Pesel", "Dow. os."
    QLineEdit* Ekod = nullptr;
    QLineEdit* Emias = nullptr;
    QLineEdit* Eul = nullptr;
    QLineEdit* Etel1 = nullptr;
    QLineEdit* Etelk = nullptr;
    QLineEdit* Etel2 = nullptr;
    QComboBox* CBkraj = nullptr;
    QLineEdit* Email = nullptr;
    QLineEdit* Egg = nullptr;
    QLineEdit* Ewww = nullptr;
    QLineEdit* Ehas = nullptr;       // masked; never shows the stored password
    QCheckBox* CBhasDel = nullptr;  // removes the stored password at the save
    QLineEdit* Eosoba = nullptr;
    QComboBox* CBfp = nullptr;
    QSpinBox* Edni = nullptr;
    QCheckBox* CBdot = nullptr;
    QDoubleSpinBox* Erp = nullptr;
    QComboBox* CBce = nullptr;
    QCheckBox* CBblok = nullptr;
    QTabWidget* PageA = nullptr;  // "Adres korespondencyjny", "Adres dostawy"
    QCheckBox* CBadrK = nullptr;
    QLineEdit* EulK = nullptr;
    QLineEdit* EkodK = nullptr;
    QLineEdit* EmiasK = nullptr;
    QPlainTextEdit* Madrdost = nullptr;
    QPlainTextEdit* Mnot = nullptr;
    QComboBox* CBak = nullptr;
    QComboBox* CBceg = nullptr;
    QComboBox* CBstat = nullptr;
    QComboBox* CBkat = nullptr;
    QCheckBox* Chno = nullptr;
    QLineEdit* Enrk = nullptr;
    QLineEdit* Ebank = nullptr;
    QLineEdit* Eosu = nullptr;
    // The dictionary links ("FP", "GK", "OB", "KR", "AK", "SUBK", "OPC" share one handler).
    TLinkLabel* Lgk = nullptr;
    TLinkLabel* Lkraj = nullptr;
    TLinkLabel* Lfp = nullptr;
    TLinkLabel* Lak = nullptr;
    TLinkLabel* Lceg = nullptr;
    TLinkLabel* Lsubk = nullptr;

    // ---- page "Faktury klienta  "
    QTableView* DBG = nullptr;
    TSqlRowModel* Invoices = nullptr;
    QLabel* LWsp = nullptr;
    QSpinBox* Eidn = nullptr;
    QLabel* Lobr = nullptr;
    QLabel* LZsp = nullptr;
    QCheckBox* CBzal = nullptr;
    QPushButton* Bdruf = nullptr;

    // ---- page "Urządzenia u klienta  "
    TLinkTable* SGu = nullptr;
    QLabel* LMO = nullptr;  // "Urządzenie (model)" with the link "dodaj" (OPC)
    QPlainTextEdit* Mp = nullptr;
    QTableWidget* SGs = nullptr;  // the seven fields
    QTableWidget* SGp = nullptr;  // the features
    QCheckBox* CBnp = nullptr;
    QDateEdit* DTPnp = nullptr;
    QPushButton* Bdodurz = nullptr;
    QPushButton* Bczurz = nullptr;
    QLabel* STidu = nullptr;  // hidden: the IDe of the device in the editor
    TLinkLabel* Lopc = nullptr;

    // ---- page "Słowa klucz.  "
    QListWidget* LBkey = nullptr;
    QPushButton* Bdodkey = nullptr;
    QPushButton* Busukey = nullptr;

    // ---- page "Osoby  "
    QTreeWidget* LVo = nullptr;
    QPlainTextEdit* Mo = nullptr;
    QPushButton* Bdodos = nullptr;
    QPushButton* Bzmos = nullptr;
    QPushButton* Busos = nullptr;

    // ---- page "Potrzeby klienta  "
    QTreeWidget* LVpot = nullptr;
    QPushButton* Bdodpot = nullptr;
    QPushButton* Bzmpot = nullptr;
    QPushButton* Buspot = nullptr;

    // ---- page "Zaawansowane  "
    QLineEdit* Eksk = nullptr;
    QLabel* STkkk = nullptr;
    QPushButton* Bgen = nullptr;
    QPushButton* Bdrk = nullptr;
    QSpinBox* Epkt = nullptr;
    QPushButton* Bpkt = nullptr;
    QCheckBox* CBklNR = nullptr;
    QLineEdit* Erdow = nullptr;
    QLineEdit* Erdn = nullptr;
    QLineEdit* Erprz = nullptr;
    QLineEdit* Erefer = nullptr;

    // ---- page "Zasób u klienta (nr.rej)  "
    QTreeWidget* LVz = nullptr;
    QPushButton* Bdodz = nullptr;
    QPushButton* Busz = nullptr;
    QWidget* PanZ = nullptr;
    QLineEdit* Ez = nullptr;
    QPlainTextEdit* Mz = nullptr;
    QPushButton* Bzapz = nullptr;
    TLinkLabel* Lzamk = nullptr;

    // ---- page "Liczniki "
    QDoubleSpinBox* ELw = nullptr;
    QDoubleSpinBox* ELe = nullptr;
    QPushButton* BdodL = nullptr;

    // The pages, in pager order.
    enum Page {
        DataPage, InvoicesPage, DevicesPage, KeywordsPage, PersonsPage, NeedsPage, AdvancedPage,
        ResourcesPage, MetersPage
    };

    // ---- operations
    void BzapClick() override;
    Q_INVOKABLE void LoadClient();
    void PageOChange(int page);
    void LinkClick(const QString& anchor);
    // The ticked keywords in list order joined by "$".
    QString KeywordText() const;

    // Keywords, persons, needs, resources.
    void BdodkeyClick();
    void BusukeyClick();
    void LoadPersons();
    void BdodosClick();
    void BzmosClick();
    void BusosClick();
    void LoadRecords();
    void BdodpotClick();
    void BzmpotClick();
    void BuspotClick();
    void BdodzClick();
    void BzapzClick();
    void BuszClick();
    // Loyalty card.
    void BgenClick();
    void BpktClick();
    void BdrkClick();
    void CBklNRClick();

    // Invoices page and balances.
    void LoadInvoices();
    void BdrufClick();
    void InvoiceDoubleClick(int row);
    QString BalanceDate;  // "yyyyMMdd" of the figures shown

    // Devices and meters.
    void FillFeatureGrid(const QString& tagged);
    void LoadDevices();
    void ShowDevice(int row);
    void BdodurzClick();
    void BczurzClick();
    void RemoveDevice(int row);
    void LoadMeters();
    void BdodLClick();
    // The alias the devices and meter readings are bound to: the alias as loaded, or, on the
    // card of a client not yet saved, the alias box's text.
    QString DeviceAlias() const;

    void done(int result) override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildDataPage();
    void BuildInvoicesPage();
    void BuildDevicesPage();
    void BuildKeywordsPage();
    void BuildPersonsPage();
    void BuildNeedsPage();
    void BuildAdvancedPage();
    void BuildResourcesPage();
    void BuildMetersPage();
    void ResetFields();
    void FillDictionaryCombos();
    void FillPriceLevelCombo();
    TClientRecord StoreFields() const;
    void ShowHint(const TClientHint& hint);
    void ShowBalances(double wasp, double zasp, double obr);
    void ShowCardNumber(const QString& number);
    void CheckNipColour();
    void CheckAccountColour();
    void UpdateNoteColour();
    void UpdateCorrespondenceFields();
    void PostalCodeTyped(QLineEdit* code, QLineEdit* town, QLineEdit* street);
    void ClearDeviceEditor();
    // Removes the sub-records written on the card of a client that was never saved.
    void DiscardUnsavedSubRecords();
    void SetupEnterOrder();

    QString loadedAlias_;
    bool hasShopPassword_ = false;
    // The points as the row held them when loaded (with the points added here since).
    int loadedPoints_ = 0;
    QHash<QObject*, QWidget*> enterNext_;
};

}  // namespace trovela
