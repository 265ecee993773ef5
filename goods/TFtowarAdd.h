#pragma once
// The goods card "Towar / Usługa": the full card of one goods item or service, one row of
// `towary` (one code in one warehouse). Callers obtain it through the form factory, set the open
// mode and the row's ID, show it modally and read the saved row's ID back:
//
//   QDialog* card = EnsureFtowarAdd();
//   SetField(card, "OpenMode", "E");          // "N" new, "E" change, "K" copy of RecordID
//   SetField(card, "RecordID", id);
//   if (ShowModal(card) == 1) id = Field(card, "RecordID").toString();
//
// The fields have the other names some callers use as well: Mode for OpenMode, GoodsID / GoodsId
// for RecordID, ShowComponentsPage / ShowReplacementsPage / ShowTemplatePage for the page flags.
// After a save the read-only fields SavedCode, SavedName, SavedUnit and SavedPurchasePrice give
// what `Ekod`, `Enazw`, `CBjm` and `Ec` showed.
//
// The form lives for the whole run: controls that loading does not clear keep what the previous
// showing left in them (group, producer, VAT label, units, warehouse, currencies, kind, bar codes,
// second-language name, shop code, place, minimum and maximum). The recipe, substitutes, template
// and features pages, and the picture buttons of an existing card, write at once; everything else
// is written by the save, in one transaction.
//
// `IDzam` of `towary` has two meanings: for consignment goods (kind "M") it names the consignment
// contract (a `dok` row), for every other kind the substitute group. The card keeps them apart:
// loading puts it into ConsignmentContractID for consignment goods and into SubstituteGroupID
// otherwise, and the substitutes page refuses to put consignment goods into a group, so a
// contract link is never overwritten by a substitute group.
#include <QPixmap>
#include <QString>

#include "core/forms/EntryDialog.h"
#include "goods/PriceArithmetic.h"
#include "goods/PriceFields.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QWidget;

namespace trovela {

class TDataSet;
class TLinkLabel;
class TLinkTable;
class TSqlRowModel;

class TFtowarAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER Mode)
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(QString RecordID MEMBER EntryId)
    Q_PROPERTY(QString GoodsID MEMBER EntryId)
    Q_PROPERTY(QString GoodsId MEMBER EntryId)
    Q_PROPERTY(QString SourceRecordID MEMBER SourceRecordID)
    Q_PROPERTY(QString OpenOnRecipe MEMBER OpenOnRecipe)
    Q_PROPERTY(QString ShowComponentsPage MEMBER OpenOnRecipe)
    Q_PROPERTY(QString OpenOnSubstitutes MEMBER OpenOnSubstitutes)
    Q_PROPERTY(QString ShowReplacementsPage MEMBER OpenOnSubstitutes)
    Q_PROPERTY(QString OpenOnTemplate MEMBER OpenOnTemplate)
    Q_PROPERTY(QString ShowTemplatePage MEMBER OpenOnTemplate)
    Q_PROPERTY(QString SubstituteGroupID MEMBER SubstituteGroupID)
    Q_PROPERTY(QString ConsignmentContractID MEMBER ConsignmentContractID)
    Q_PROPERTY(QString PictureFile MEMBER PictureFile)
    Q_PROPERTY(QString NewPictureFile MEMBER NewPictureFile)
    Q_PROPERTY(QString SavedCode READ SavedCode)
    Q_PROPERTY(QString SavedName READ SavedName)
    Q_PROPERTY(QString SavedUnit READ SavedUnit)
    Q_PROPERTY(QString SavedPurchasePrice READ SavedPurchasePrice)

public:
    explicit TFtowarAdd(QWidget* parent = nullptr);
    ~TFtowarAdd() override;

    // ---- Public fields (Mode and EntryId of the entry dialog are OpenMode and RecordID)
    QString& OpenMode = Mode;
    QString& RecordID = EntryId;
    QString SourceRecordID = "$$";
    QString OpenOnRecipe, OpenOnSubstitutes, OpenOnTemplate;
    QString SubstituteGroupID;
    QString ConsignmentContractID;
    QString PictureFile, NewPictureFile;

    QString SavedCode() const;
    QString SavedName() const;
    QString SavedUnit() const;
    QString SavedPurchasePrice() const;

    // ---- Operations
    Q_INVOKABLE void LoadCard();
    Q_INVOKABLE void ProposeNextCode();
    void BzapClick() override;
    // Without the right C1 the purchase prices, percentages and profits are hidden.
    void HidePurchasePrices();
    // The kind chooser's choice applied to the visible price controls.
    void CBroClick();
    void CBautoNClick();
    void BUPClick();
    void BDNClick();
    // The page shown reloads its grid and its goods list.
    void PageCChange();

    // Price handlers: what typing the field does (only for the user's typing; values written by
    // code start none of them).
    void PriceFieldTyped(SheetField field, int level);
    void CBsvChosen();
    // Stock fields: the stock shown from the counters, "Cena BO" shown with an opening balance.
    void RecalculateStock();

    // Recipe (page " Składniki Wyrobu Gotowego").
    void FilterComponentCandidates();
    void LoadRecipe();
    void SumRecipeValue();
    void AddComponent();  // from the goods row selected in DBG
    void StoreRecipeCost();
    void SGsAnchorClick(const QString& code, int row);
    void BaktcenClick(bool allProducts);
    void BwylsClick();
    void CBautoWGClick();

    // Substitutes (page "Zamienniki").
    void FilterSubstituteCandidates();
    void LoadSubstitutes();
    void AddSubstitute();  // from the goods row selected in DBGz
    void SGzAnchorClick(const QString& code, int row);

    // Invoice template (page " Wzorzec do wystawiania faktur").
    void FilterTemplateCandidates();
    void LoadTemplate();
    void AddTemplateLine();  // from the goods row selected in DBGw
    void SGwAnchorClick(const QString& code, int row);

    // Features (group " Cechy ").
    void LoadFeatures();
    // The choice of a value from the drop-down list of a feature row ("-->Wybierz" removes it).
    void PickFeatureValue(int row, const QString& value);
    // The allowed values the drop-down list of the row offers, "-->Wybierz" first.
    QStringList FeatureChoices(int row) const;
    void ApplyFeatureRowHeights();
    void CBzazoClick();
    void OpenFeatureDefinitions();

    // Picture, description, dictionary links.
    void ShowPicture(const QString& fileName);
    void BdzdClick();
    void BuzdClick();
    void BzdClick();
    void CBopisClick();
    void BsymbinfClick();
    void LdAnchorClick(const QString& code);

    // ---- Components
    // Top bar
    QPushButton* Bzap2 = nullptr;  // "F12 - Zapisz" on the page "Dane" (Bzap is "Zapisz")
    QPushButton *BUP = nullptr, *BDN = nullptr;
    QLabel* STal = nullptr;  // the code as loaded

    QWidget *Tab1 = nullptr, *Tab2 = nullptr, *Tab3 = nullptr, *Tab4 = nullptr;

    // " Dane podstawowe "
    QLineEdit* Ekod = nullptr;
    QCheckBox* CBautoN = nullptr;
    QCheckBox* CBkat = nullptr;
    QLineEdit* Ekat = nullptr;
    QComboBox* CBro = nullptr;
    QTabWidget* PageCN = nullptr;
    QPlainTextEdit* Enazw = nullptr;
    QComboBox *CBsv = nullptr, *CBsv2 = nullptr, *CBjm = nullptr, *CBjm2 = nullptr;
    QLabel* Lsr = nullptr;
    QComboBox* CBsr = nullptr;
    QPushButton* Bsymbinf = nullptr;
    QLineEdit* Enazw2 = nullptr;
    QCheckBox* CBopis = nullptr;
    QPlainTextEdit* Mop = nullptr;
    QLineEdit *EzID = nullptr, *Ein = nullptr;
    QPlainTextEdit* Mio = nullptr;
    QLineEdit *Epkw = nullptr, *EKK = nullptr;
    QComboBox *CBgr = nullptr, *CBpr = nullptr;
    TLinkLabel *Ld1 = nullptr, *Ld2 = nullptr, *Ldg = nullptr, *Ldp = nullptr;

    // " Ceny "
    QGroupBox* GBceny = nullptr;
    QLabel *Lc = nullptr, *LcB = nullptr, *Lcd = nullptr, *Lcz = nullptr, *Lzs = nullptr,
           *Lns = nullptr;
    QLineEdit *Ec = nullptr, *EcB = nullptr, *Ecd = nullptr;
    QComboBox *CBwal = nullptr, *CBwalw = nullptr;
    QCheckBox *CBlicz = nullptr, *CBlma = nullptr;
    QLabel* Lcl[4] = {};  // Lc1..Lc4, the price-level names
    QLineEdit* En[4] = {};
    QLineEdit* Eb[4] = {};
    QLineEdit* Ena[4] = {};
    QLineEdit* Em[4] = {};
    QLineEdit* Ez[4] = {};

    // " Magazyn "
    QGroupBox* GBmag = nullptr;
    QLineEdit *EBO = nullptr, *EPZ = nullptr, *ERO = nullptr, *EREZ = nullptr, *EcBO = nullptr;
    QLabel *STst = nullptr, *Lrez = nullptr, *LcBO = nullptr, *STor = nullptr, *Lm = nullptr;
    QLineEdit *Emin = nullptr, *Emax = nullptr, *Elokm = nullptr;
    QComboBox* CBm = nullptr;

    // " Dane dodatkowe "
    QLineEdit *Ewaga = nullptr, *EwagaB = nullptr, *Epkt = nullptr, *EKGO = nullptr;
    QLabel* ImZD = nullptr;
    QPushButton *Bdzd = nullptr, *Buzd = nullptr, *Bzd = nullptr;
    QCheckBox *CBNET = nullptr, *CBdw = nullptr, *CBNA = nullptr;
    QDateEdit* DTdw = nullptr;

    // " Cechy "
    QTableWidget* SGp = nullptr;
    QCheckBox* CBzazo = nullptr;
    TLinkLabel* Lopc = nullptr;

    // Recipe page
    QTableView* DBG = nullptr;
    TSqlRowModel* ASet = nullptr;
    QLineEdit* Esz = nullptr;
    QComboBox *CBidx = nullptr, *CBgt = nullptr, *CBms = nullptr;
    TLinkTable* SGs = nullptr;
    QLabel* STz = nullptr;
    QPushButton *Baktcen = nullptr, *Baktcenall = nullptr, *Bwyls = nullptr, *Bdods = nullptr;
    QCheckBox* CBautoWG = nullptr;

    // Substitutes page
    QTableView* DBGz = nullptr;
    TSqlRowModel* ASetZ = nullptr;
    QLineEdit* Eszz = nullptr;
    QComboBox *CBidxz = nullptr, *CBgtz = nullptr, *CBprz = nullptr, *CBmz = nullptr;
    QCheckBox* CBnozam = nullptr;
    TLinkTable* SGz = nullptr;
    QPushButton* Bdodz = nullptr;

    // Template page
    QTableView* DBGw = nullptr;
    TSqlRowModel* ASetW = nullptr;
    QLineEdit* EszW = nullptr;
    QComboBox *CBidxW = nullptr, *CBgW = nullptr, *CBmW = nullptr;
    TLinkTable* SGw = nullptr;
    QPushButton* BdodW = nullptr;

    // The kinds of CBro in order, with what the save writes.
    static const QStringList& KindNames();
    // The item of the kind chooser for the stored kind.
    static int KindIndexOf(const QString& tu, const QString& wg);

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    // Layout, one part each.
    void BuildTopBar();
    QWidget* BuildDataPage();
    QWidget* BuildBasicGroup();
    QWidget* BuildPriceGroup();
    QWidget* BuildStockGroup();
    QWidget* BuildExtraGroup();
    QWidget* BuildFeatureGroup();
    QWidget* BuildRecipePage();
    QWidget* BuildSubstitutesPage();
    QWidget* BuildTemplatePage();
    void ConnectPriceFields();
    void ConnectStockFields();

    // Prices between the fields and the arithmetic.
    PriceFields PriceFieldsOf() const;
    PriceRules CurrentPriceRules() const;
    PriceSheet ReadPriceSheet() const;
    void WritePriceSheet(const PriceSheet& sheet, QWidget* typed);
    void SetPurchaseText(QLineEdit* e, double value);
    void ApplyNewCardPriceDefaults();
    double VatRate() const;

    // Loading and saving.
    void ClearForLoad();
    void FillFromRow(const TDataSet& row);
    void LoadStockFields(const TDataSet& row);
    bool CheckBeforeSave();
    // The columns the save writes, without the code and the stock counters.
    QList<std::pair<QString, QVariant>> CardColumns() const;
    QList<std::pair<QString, QVariant>> StockColumns(bool newRow) const;
    void StepInGoodsList(int delta);

    // The goods lists of the pages.
    QString CandidateSql(const QString& sortColumn, const QString& search, const QString& mag,
                         const QString& group, const QString& producer, bool onlyWithoutGroup,
                         QVariantList& params) const;
    static QString SortColumnOf(const QComboBox* combo);
    QString SelectedId(QTableView* view) const;
    QString WarehouseFilter(const QComboBox* combo) const;
    QString Stored() const;  // the code as loaded (STal)

    // Recipe and template lines.
    bool RemoveEwidLine(const QString& ide);
    void ChangeLineQuantity(TLinkTable* grid, int row, int codeColumn, int nameColumn,
                            int idColumn, int quantityColumn);

    // The counters as loaded, to tell whether the user changed them.
    struct LoadedStock {
        bool loaded = false;
        double bo = 0, pz = 0, ro = 0, rez = 0, czbo = 0;
    } loadedStock_;
    bool stockTyped_ = false, rezTyped_ = false, czboTyped_ = false;
    bool groupMadeHere_ = false;
    QPixmap shownPicture_;  // the picture ImZD shows, at full size
    bool loading_ = false;
    QString loadedKind_;  // TU of the loaded row
};

}  // namespace trovela
