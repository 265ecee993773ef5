#pragma once
// The session object Tdane (object `dane`): everything the program keeps of the open firm between
// two firm changes: its settings (the `defs` rows that are settings), its cached dictionaries (the
// `defs` rows that are dictionary entries), its users, the goods features, the due reminders and
// the client and goods auto-complete lists, with the combo fillers and look-ups every screen uses.
//
// LoadSession fills it when a firm is opened. Screens never read `defs` to fill a combo: they ask
// the session, and every writer of a dictionary entry or a setting reloads the session
// (ReloadDictionaries / LoadSettings) before it returns, so every later combo sees the change.
//
// Settings. LoadSettings keeps the first live row of each key in the settings store of core
// (core/Settings.h) and sets the session values below and in core/Globals.h from it. A key without
// a row keeps its default: Text(), N1(), F1(), Memo() and Tag() answer the stored value or, for a
// key without a row, the default of the settings table (SettingDefaults(), the one list of the
// defaults of every setting the screens read). Tagged settings ("<TAG>value</TAG>…") are read
// from the long-text column Nazw4, or from Nazw when Nazw4 is empty.
//
// Combo fillers never run the combo's change action: they fill with its signals blocked.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QComboBox;
class QListWidget;

namespace trovela {

// ---- Session values set by LoadSettings (besides those of core/Globals.h)
// ------------------------

inline QString LoginRequired = "N";         // CZYLOG; the main window recomputes it at activation
inline QString FiscalPrintStation;          // DFSIEC: computer that prints the network's receipts
inline QString IsFiscalPrintStation = "N";  // "T" when FiscalPrintStation is this computer
inline int ReceiptNameLength = 40;          // PALEN: characters of a receipt line name
inline int ReceiptNameSource = 0;           // PACO: 1 receipt lines carry the goods code, else name
inline QString FiscalLetterRates;           // SVABC: tagged rate labels of the letters A-D and G
inline QString TaxationForm = "1";          // WALKRAJ, N1: "1", "2" or "3" (lump sum)
inline QString SalePriceBasis;              // NB: "N" net or "B" gross prices
inline QString VatRrPercent = "7";          // RRVAT, Nazw: flat-rate percentage of VAT RR invoices
inline QString VatPercent2010Basic = "22";  // RRVAT, N1: basic rate until 2010, "" when not offered
inline QString VatPercent2010Preferential = "7";  // RRVAT, F1: preferential rate until 2010
inline double LoyaltyPointsFactor = 3.0;          // PKTROZL: loyalty points per unit of value
// The default entry (Pole2 "T") of the bank accounts "KB": account, bank name, SWIFT. The firm
// opening sets DefaultBankSwift from firmy.Swift first; the entry's Nazw3 replaces it.
inline QString DefaultBankAccount, DefaultBankName, DefaultBankSwift;
// KOMIS: consignment defaults (tagged Nazw4) and the values of its tags; a tag that does not
// convert to a non-zero whole number keeps the built-in value.
inline QString ConsignmentDefaultsText;
inline int ConsignmentCommissionPercent = 25;      // PROW
inline int ConsignmentWithdrawalCostPercent = 5;   // KWYC
inline int ConsignmentDurationDays = 90;           // CZAS
inline int ConsignmentReductionIntervalDays = 30;  // PDNI
inline int ConsignmentMaxReductions = 2;           // PMAX
inline int ConsignmentReductionPercent = 10;       // PPRO
// SYNCDEF: the synchronisation rules text and its rules KL, TO, DO ("W" when empty).
inline QString SyncRulesText;
inline QString SyncRuleKL = "W", SyncRuleTO = "W", SyncRuleDO = "W";
// PSKLEP: the online shop's settings by tag (KON, HAS, SER, BAZ, POR, PREF, JEZ, SV, KEY, ASK,
// APA, MAG, RC, NAZ, ZONLY); passwords in the clear; empty PREF "ps_", SV VatLabelBasic, MAG "1",
// RC and NAZ "0".
inline QMap<QString, QString> ShopSettings;
// SKLEP: the goods list of the shop (tags MAG, the warehouse, and RC, the price level; "" and 0
// without them).
struct ShopListSettings {
    QString MAG;
    int RC = 0;
};
inline ShopListSettings ShopList;
// The account of the remote exchange (each from Nazw of its key; NETHASLO in the clear; an empty
// NETNAZWBAZA is NETBAZA followed by NETKONTO).
struct RemoteExchangeSettings {
    QString NETKONTO, NETHASLO, NETHOST, NETPORT, NETBAZA, NETNAZWBAZA, NETWWW, USIEC;
};
inline RemoteExchangeSettings NetSettings;
// Suffix of the synchronised installations, written after every register symbol that
// FillRegisterCombo offers (set with the firm from Param.ini).
inline QString DocumentNumberSuffix;

// ---- Cached rows -------------------------------------------------------------------------------

// One live `defs` row, an item of LV. The design's list keeps it as a caption and sub-items in a
// fixed order that screens read by position: caption Nazw; sub-items 0 N1, 1 ID, 2 a fixed "T",
// 3 Nazw2, 4 Pole2, 5 F1, 6 F2, 7 N2, 8 Pole, 9 Nazw3, 10 Nazw4. Numbers are texts ("." as the
// decimal mark, whole numbers without decimals).
struct DictionaryEntry {
    QString Nazw, N1, ID, Nazw2, Pole2, F1, F2, N2, Pole, Nazw3, Nazw4;

    static constexpr int SubItemCount = 11;
    QString Caption() const { return Nazw; }
    QString SubItem(int index) const;  // "" outside 0..10
    QStringList SubItems() const;
    int N1Value() const;
    double F1Value() const;
    double F2Value() const;
};

// A goods feature or one of its values (live `opc` row with Nr >= 0), an item of LVo: caption
// Nopc; sub-items 0 Nr (0 the feature itself, above 0 its values), 1 Nwar, 2 ID.
struct FeatureEntry {
    QString Nopc, Nr, Nwar, ID;

    QString Caption() const { return Nopc; }
    QString SubItem(int index) const;
    int NrValue() const { return Nr.toInt(); }
};

// A live user of the firm, an item of LVu: caption Alias; sub-items 0 ID, 1 IDD, 2 AliasD,
// 3 Imie, 4 Nazw, 5 UP, 6 Prof, 7 NA, 8 Lok, 9 TU.
struct UserEntry {
    QString Alias, ID, IDD, AliasD, Imie, Nazw, UP, Prof, NA, Lok, TU;

    QString Caption() const { return Alias; }
    QString SubItem(int index) const;
};

// A due reminder (`kom`), an item of LVb: caption DatO; sub-items 0 Tekst, 1 Alias, 2 AlO, 3 ID,
// 4 AlN.
struct ReminderEntry {
    QString DatO, Tekst, Alias, AlO, ID, AlN;

    QString Caption() const { return DatO; }
    QString SubItem(int index) const;
};

// A live client, an item of LVkont (caption Alias).
struct ClientEntry {
    QString Alias, NIP, Mail, ID;
    QString Caption() const { return Alias; }
};

// The auto-complete lists of alias, tax id, goods code, name and catalogue number fields: SLal
// client aliases, SLnip client tax ids, SLkod goods codes, SLnaz goods names, SLkat catalogue
// numbers.
struct AutoCompleteLists {
    QStringList SLal, SLnip, SLkod, SLnaz, SLkat;
};

// What the reminder window shows for one reminder.
struct ReminderNotice {
    QString Caption;      // "Przypominacz od " + AlN
    QString Title;        // Caption + "  na dn. " + the date and time of DatO
    QString ClientAlias;  // Alias
    QString Html;         // Tekst
    QString ID;           // the `kom` row, for DeleteReminder / PostponeReminder
};

// The delays the reminder window offers, in its order.
struct ReminderDelay {
    const char* caption;
    int minutes;
};
inline constexpr ReminderDelay ReminderDelays[] = {
    {"za 15 minut", 15}, {"za godzinę", 60}, {"jutro", 1440}, {"za tydzień", 10080}};

// The reminder window TFw as the session drives it.
class ReminderWindow {
  public:
    virtual ~ReminderWindow() = default;
    virtual bool IsShown() const = 0;
    virtual void ShowReminder(const ReminderNotice& notice) = 0;
};

// ---- Settings table ----------------------------------------------------------------------------

enum class SettingColumn { Nazw, Nazw4, N1, F1 };

// The default a setting column has while the firm has no row of the key.
struct SettingDefault {
    const char* key;
    SettingColumn column;
    const char* value;
};
// The default a tag of a tagged setting has while it is missing or empty.
struct TagDefault {
    const char* key;
    const char* tag;
    const char* value;
};

// ---- The session object ------------------------------------------------------------------------

// What a window or step that stands on the firm's settings tells when they could not be read.
inline constexpr const char* SettingsUnreadText =
    "Nie odczytano ustawień firmy: spróbuj ponownie po usunięciu przyczyny błędu";

class Tdane {
  public:
    Tdane();
    ~Tdane();
    Tdane(const Tdane&) = delete;
    Tdane& operator=(const Tdane&) = delete;

    // ---- Caches
    QList<DictionaryEntry> LV;  // every live `defs` row, N1 descending, then Nazw
    QList<FeatureEntry> LVo;    // goods features, by Nopc, Nr
    QList<UserEntry> LVu;       // live users, by Alias
    QList<ReminderEntry> LVb;   // due reminders, by DatO
    QList<ClientEntry> LVkont;  // live clients, by Alias
    QStringList Lmaguz;         // warehouses of the logged-in user ("MAGUZ" rows); empty: all
    QString UserAgent;          // sales agent of the logged-in user ("AKWUZ"), "" when none
    AutoCompleteLists AutoComplete;
    int DueReminderCount = 0;  // reminders due today, for the desktop
    // The postal-code list: lines "code=town" (code digits, blanks and "-" ignored; "[section]"
    // and ";" comment lines skipped), UTF-8 or windows-1250. By default "Pliki/kody.ini" in the
    // data folder.
    QString PostalCodeFile;

    // ---- Loading
    // After a firm is opened: the due reminders, the settings, the goods features, the users, the
    // photo folder, the logged-in user's assignments and the client list (and the goods lists
    // unless RAMTOW is "N"). Does nothing while the program is closing.
    void LoadSession();
    // Rereads every live `defs` row into LV and the settings, with the VAT class rewrite: an "SV"
    // row with the rate 23 or the label "23%" that is not of class 2 is moved to class 2 (in the
    // database too), else one with the rate 8 or the label "8%" not of class 1 to class 1; then
    // the rate and label of each class 0-4 are those of the class's last row. A failure (also of
    // a row after the first) shows the database's error and keeps what was loaded.
    bool LoadSettings();
    // The last LoadSettings failed: the session holds the defaults or an earlier read, not the
    // firm's settings as they stand, and nothing may be decided or saved back from them.
    bool SettingsFailed() const { return settingsFailed_; }
    // The reload every writer of a dictionary entry runs.
    bool ReloadDictionaries() { return LoadSettings(); }
    // The loaders of the lists below show the database's error on a failure (also of a row after
    // the first) and keep the list as it was (LoadDueReminders leaves LVb empty).
    bool LoadUsers();
    bool LoadFeatures();
    // Empties LVb and fills it with the `kom` rows due by the end of today (DatO <= today +
    // "2359"), with an empty Ro and not cancelled.
    bool LoadDueReminders();
    bool LoadDueReminders(const QDate& today);
    // The live clients into LVkont and the alias and tax id auto-complete lists.
    bool LoadClientList();
    // The live goods codes, names and catalogue numbers into the auto-complete lists.
    bool LoadGoodsLists();
    // The user's warehouses (Lmaguz) and agent from the cached "MAGUZ" and "AKWUZ" rows whose
    // Pole2 is the login.
    void LoadUserAssignments(const QString& alias);
    // A per-user copy of a tagged setting (PRZYC, STARTV from the user's rights) that replaces the
    // firm's for the rest of the run, also after reloads; an empty text removes it.
    void SetUserSettingOverride(const QString& key, const QString& text);
    void ClearUserSettingOverrides();
    // True while LoadSession runs.
    bool Loading() const { return loading_; }

    // ---- Settings
    QString Text(const QString& key) const;  // Nazw
    QString Memo(const QString& key) const;  // Nazw4
    int N1(const QString& key) const;
    double F1(const QString& key) const;
    bool HasSetting(const QString& key) const;
    // Nazw4 of the key's row, or Nazw when Nazw4 is empty; "" without a row.
    QString TaggedText(const QString& key) const;
    // The tag of a tagged setting; missing or empty gives the tag's default.
    QString Tag(const QString& key, const QString& tag) const;
    // MARGIN: the page margin of the side "L", "T", "R" or "B" in whole millimetres; a value not
    // above 0 or missing counts as 10.
    int MarginMm(const QString& side) const;
    // SZ: the search mode of search field 0..7 (goods code, name, catalogue number; client short
    // name, full name, tax id, town, address): 1, 2 or 3; any other digit counts as 1.
    int SearchMode(int field) const;
    // USTKA, tag AW: components are taken off automatically ("T", the default).
    QString AutoTakeOff() const { return Tag("USTKA", "AW"); }

    // Upserts the one live `defs` row of the key in one transaction: when more than one live row
    // has the key they are all deleted first; the row gets Pole the key, Pole2 "N", Nazw the
    // text, N1 the integer text (VariantToInt), F1 the number text (VariantToFloat), Nazw2 and
    // Nazw3 empty, Akt "T"; a new row also ID NewRecordId(key), Anul "N", Wers 0. The session's
    // copy of the key follows at once; the session values and LV are reloaded only with `reload`.
    // A failure shows the database's error and changes nothing.
    bool SaveSetting(const QString& key, const QString& text, const QString& n1Text = {},
                     const QString& f1Text = {}, bool reload = false);
    // The same with the text in the long-text column Nazw4 (Nazw kept).
    bool SaveSettingMemo(const QString& key, const QString& text, const QString& n1Text = "0",
                         const QString& f1Text = "0", bool reload = false);
    // One row of the journal `dziennik`: its own ID, Data now as "yyyyMMdd_HHmmss", Typ, Oper, UZ
    // the logged-in user, Opis; Wers 0, Anul "N", Akt "T". The record identifier is not stored.
    bool WriteJournal(const QString& recordId, const QString& type, const QString& operation,
                      const QString& description);
    // PhotoFolder := the setting PAT (created when missing; the notice "Nie mam dostępu do
    // folderu zdjęć " + folder when it cannot be made) or the folder "Zdjecia" of the data folder
    // (created when missing); always with a trailing "/".
    void EnsurePhotoFolder();
    // Appends the register "RF" of the symbol for the kind when no live one has that symbol and
    // kind, and reloads the settings.
    bool EnsureDocumentRegister(const QString& kind, const QString& symbol);

    // ---- Reminders
    void SetReminderWindow(ReminderWindow* window) { reminderWindow_ = window; }
    // When reminders are due, no load is running, the window is hidden and the first reminder's
    // DatO is not later than now ("yyyyMMddHHmm"): hands it to the window and drops it from LVb.
    bool ShowNextReminder();
    bool ShowNextReminder(const QDateTime& now);
    // "Usuń przypomnienie": the `kom` row removed for good; the due reminders reloaded.
    bool DeleteReminder(const QString& id);
    // "Przypomnij": the row's DatO := now + minutes ("yyyyMMddHHmm"); the due reminders reloaded.
    bool PostponeReminder(const QString& id, int minutes);
    bool PostponeReminder(const QString& id, int minutes, const QDateTime& now);

    // ---- Combo fillers
    // Clears the combo, adds the first text when asked, then the Nazw of every cached entry of
    // the kind in cache order (Nazw2, the code, for the currencies "SW"; only the user's
    // warehouses for "MG" when the user has any), and selects the last default entry (Pole2 "T"),
    // for "SW" without one "PLN", else the first item.
    void FillDictionaryCombo(QComboBox* combo, const QString& kind, const QString& firstText = {},
                             bool addFirst = false) const;
    // FillDictionaryCombo, then the pre-2010 basic and preferential rates, each followed by "%"
    // (those that are offered).
    void FillVatRateCombo(QComboBox* combo, const QString& kind = "SV",
                          const QString& firstText = {}, bool addFirst = false) const;
    // The symbols (followed by DocumentNumberSuffix) of the registers "RF" whose kind (Nazw2)
    // occurs in the kinds text ("ZAT$ZAU$ZAK"; "KZK" takes the kinds KZ and KZK) and whose user
    // (Nazw3) is empty or the logged-in user; selects the user's own register, else the default
    // one, else the first. Empty when none matches.
    void FillRegisterCombo(QComboBox* combo, const QString& kinds) const;
    // The entries of the kind; with the flag and the kind "GT" first "* WSZYSTKIE" and
    // "* NIE PRZYPISANE". The first item selected.
    void FillFilterCombo(QComboBox* combo, const QString& kind, bool flag) const;
    // Adds, unticked, the names of the kind's entries that the list does not hold yet.
    void FillCheckListFromDictionary(QListWidget* list, const QString& kind) const;
    // The aliases of the cached users whose level UP is one of the given levels (a given "2" also
    // takes "0", a given "5" also "4"; no level given: every user) and, when a state is given,
    // whose NA equals it; an empty first item when asked. The first item selected.
    void FillUserCombo(QComboBox* combo, const QString& level, bool addEmpty,
                       const QString& state = {}, const QString& level2 = {},
                       const QString& level3 = {}) const;
    // The users whose level digit is among the digits and below the logged-in user's level; only
    // sales representatives (TU "P") when asked; only active ones (NA "A") unless inactive ones
    // are asked for.
    void FillRepresentativeCombo(QComboBox* combo, const QString& levelDigits, bool addEmpty,
                                 bool representativesOnly, bool includeInactive) const;
    // The firm's bank account numbers ("KB"), the default one selected, else the first.
    void FillBankAccountCombo(QComboBox* combo) const;

    // ---- Look-ups over the caches
    // The first cached entry of the kind whose Nazw is the name, or nullptr.
    const DictionaryEntry* FindEntry(const QString& kind, const QString& name) const;
    QString GetBankName(const QString& account) const;    // Nazw2 of the "KB" entry
    QString GetBankTagged(const QString& account) const;  // "<B>bank</B><S>SWIFT</S>"
    bool IsBankAccount(const QString& account) const;
    QString GetWarehouseName(const QString& symbol) const;  // Nazw2 of the "MG" entry
    // F1 of the label's "SV" entry; without one "22%" 22, "7%" 7, "23%" 23, "8%" 8, else 0.
    double GetVatRatePercent(const QString& label) const;
    // N1 of the label's "SV" entry; without one "23%" 2, "8%" 1, "22%" and "7%" 4, else 2.
    int GetVatRateKind(const QString& label) const;
    QString GetRegisterDocumentKinds(const QString& symbol) const;  // Nazw2 of the "RF" entry
    // F2 of the entry as a whole number (0 when empty); -1 when there is no such entry.
    int GetDictionaryNumber2(const QString& kind, const QString& name) const;
    // Replaces the cached F2 of the entry (the database is not touched).
    void SetDictionaryNumber2Cached(const QString& kind, const QString& name, const QString& text);
    QString GetUserId(const QString& alias) const;  // alias compared ignoring case
    QString GetClientMail(const QString& alias) const;
    // The town of the postal code (blanks and "-" ignored); "" when the list does not hold it.
    QString LookupPostalCodeCity(const QString& postalCode);
    // True when the filter is empty or equals the value ignoring case.
    static bool MatchesOptionalFilter(const QString& filter, const QString& value);

    // ---- Auto-complete lists
    void AddClientAutoComplete(const QString& alias, const QString& nip);
    void AddGoodsAutoComplete(const QString& code, const QString& name, const QString& catalogue);

    // ---- The settings table
    static const QList<SettingDefault>& SettingDefaults();
    static const QList<TagDefault>& TagDefaults();
    static QString DefaultOf(const QString& key, SettingColumn column);
    static QString TagDefaultOf(const QString& key, const QString& tag);

  private:
    bool WriteSettingRow(const QString& key, const QString& text, bool memo, const QString& n1Text,
                         const QString& f1Text, bool reload);
    void ApplySettings();
    void LoadPostalCodes();

    bool loading_ = false;
    bool settingsFailed_ = false;
    ReminderWindow* reminderWindow_ = nullptr;
    QHash<QString, QString> userOverrides_;
    QHash<QString, QString> postalCodes_;
    QString postalCodesFrom_;
    bool postalCodesLoaded_ = false;
};

// The session object of the run (created at start-up, or by a test).
inline Tdane* dane = nullptr;

// The VAT percentage of a rate label ("23%"): the session's rates when a session is open, else
// the label's own digits.
double VatPercentOfLabel(const QString& label);

}  // namespace trovela
