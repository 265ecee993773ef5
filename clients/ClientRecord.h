#pragma once
// The client record: one `klienci` row of the open firm as the client screens use it, its load by
// identifier, the checks a card runs before it saves, the save itself (a new row, or a change with
// the alias carried into the documents) and the chosen-client session values that the choosers
// and the cards leave for their callers.
//
// The shop password `Hasl` is a secret. It is kept encrypted (core/Secrets.h); a record loaded for
// a card never carries it, only whether one is stored (HasShopPassword); list queries never name
// the column. ReadClientShopPassword gives it to the one reader that needs it, the shop exchange.
//
// Both cards save through SaveClient: the full card TFKontrahAdd writes every column of the card,
// the short card TFKontrahAddN only its own (ClientCard::Short), leaving the others as stored.
#include <QString>
#include <functional>
#include <QStringList>

class QWidget;

namespace trovela {

class TDataSet;

// ---- Chosen-client session values
// ---------------------------------------------------------------------------------------------
// The client last chosen in a client list or picker, or last saved on a client card. A caller
// reads them at once after the chooser or card answers OK. Which writer fills which value: the
// cards fill those of SetChosenClientFromCard; the client list fills all of them
// (SetChosenClientFromRow); the picker and the short list fill the same with their own joining of
// the two name parts.
struct TChosenClient {
    QString ID;
    QString Alias;
    QString NIP;
    QString NIPPrefix;   // NIPx
    QString Name;        // Nazw (apostrophes neutralised)
    QString Name2;       // Nazw2; the client list puts one blank in front of a non-empty one
    QString PostalCode;  // KodP
    QString City;        // Mias
    QString Street;      // Ulic
    QString Person;      // osoba
    QString Phone;       // T1
    QString Mail;
    QString Area;     // Ceg
    QString Blocked;  // Blok
    int IdKind = 0;   // IdKindIndex of REGPES: 2 "D", 1 "P" or "1", else 0
    QString Note;     // notk
    QString InvoiceReceiver;  // OsU
    QString IdNumber;         // Reg
    QString Country;          // kraj
    QString Group;            // Gr
    int PriceLevel = 0;       // Cen
    QString Tags;             // RR
    QString Bank;
    QString Account;          // BankN
    QString HasCorrAddress;   // KAdr
    QString CorrStreet;       // KUlic
    QString CorrCity;         // KMias
    QString CorrPostalCode;   // KKodP
    QString DeliveryAddress;  // AdrD
    double Discount = 0;      // Rab rounded to 2 decimals
    QString PaymentForm;      // Fp
    int PaymentDays = 0;      // Dni
    QString SalesRep;         // OW
    QString DaysFromReceipt;  // the tag D of RR
};

inline TChosenClient ChosenClient;
// The same values under the names the screens use.
inline QString& ChosenClientID = ChosenClient.ID;
inline QString& PickedClientId = ChosenClient.ID;
inline QString& ChosenClientAlias = ChosenClient.Alias;
inline QString& ChosenClientNIP = ChosenClient.NIP;
inline QString& ChosenClientNIPPrefix = ChosenClient.NIPPrefix;
inline QString& ChosenClientName = ChosenClient.Name;
inline QString& ChosenClientName2 = ChosenClient.Name2;
inline QString& ChosenClientPostalCode = ChosenClient.PostalCode;
inline QString& ChosenClientCity = ChosenClient.City;
inline QString& ChosenClientStreet = ChosenClient.Street;
inline QString& ChosenClientPerson = ChosenClient.Person;
inline QString& ChosenClientPhone = ChosenClient.Phone;
inline QString& ChosenClientMail = ChosenClient.Mail;
inline QString& ChosenClientArea = ChosenClient.Area;
inline QString& ChosenClientBlocked = ChosenClient.Blocked;
inline int& ChosenClientIdKind = ChosenClient.IdKind;
inline QString& ChosenClientNote = ChosenClient.Note;
inline QString& ChosenClientInvoiceReceiver = ChosenClient.InvoiceReceiver;
inline QString& ChosenClientIdNumber = ChosenClient.IdNumber;
inline QString& ChosenClientCountry = ChosenClient.Country;
inline QString& ChosenClientGroup = ChosenClient.Group;
inline int& ChosenClientPriceLevel = ChosenClient.PriceLevel;
inline QString& ChosenClientTags = ChosenClient.Tags;
inline QString& ChosenClientBank = ChosenClient.Bank;
inline QString& ChosenClientAccount = ChosenClient.Account;
inline QString& ChosenClientHasCorrAddress = ChosenClient.HasCorrAddress;
inline QString& ChosenClientCorrStreet = ChosenClient.CorrStreet;
inline QString& ChosenClientCorrCity = ChosenClient.CorrCity;
inline QString& ChosenClientCorrPostalCode = ChosenClient.CorrPostalCode;
inline QString& ChosenClientDeliveryAddress = ChosenClient.DeliveryAddress;
inline double& ChosenClientDiscount = ChosenClient.Discount;
inline QString& ChosenClientPaymentForm = ChosenClient.PaymentForm;
inline int& ChosenClientPaymentDays = ChosenClient.PaymentDays;
inline QString& ChosenClientSalesRep = ChosenClient.SalesRep;
inline QString& ChosenClientDaysFromReceipt = ChosenClient.DaysFromReceipt;

// ---- The record
// ---------------------------------------------------------------------------------------------

// Which card saves: the full card writes every column below, the short card only the common
// ones (see SaveClient).
enum class ClientCard { Full, Short };

// The columns of a `klienci` row the client screens use, under their column names. Texts are as
// stored, which is as typed (values are bound).
struct TClientRecord {
    // Identity and names
    QString ID;
    QString Alias;
    QString Nazw;
    QString Nazw2;
    QString Rodz = "o";  // "o" Odbiorca, "d" Dostawca, "k" Komitent, "r" Konkurencja
    int Stat = 0;        // index into ClientStatusNames
    // Tax and identity numbers
    QString NIP;
    QString NIPx;
    QString Reg;
    QString REGPES;  // full card "R", "P", "D"; short card "1" or "0"
    QString RR;      // tags D, K, DOW, DN, PRZ (MakeClientTags)
    QString refer;
    // Address and contact
    QString Ulic, KodP, Mias;
    QString KAdr = "N";
    QString KUlic, KKodP, KMias;
    QString AdrD;
    QString kraj;
    QString T1, T2, Tk;
    QString Mail;
    QString GG;
    QString WWW;
    QString osoba;
    QString OsU;
    QString Bank, BankN;
    // The shop password. Loaded records never carry it: HasShopPassword tells whether one is
    // stored. For a save, set NewShopPassword with ChangeShopPassword (an empty one removes it);
    // without ChangeShopPassword the stored one stays.
    bool HasShopPassword = false;
    bool ChangeShopPassword = false;
    QString NewShopPassword;
    QString iNET = "N";
    // Sales terms and marketing
    QString Fp;
    int Dni = 0;
    int Cen = -1;
    double Rab = 0;
    QString Blok = "N";
    QString Gr;
    QString Ceg;
    QString OW;
    QString Kat;
    QString Ks;  // keywords joined by "$"
    QString notk;
    // Loyalty card
    QString ksk;
    int pkt = 0;
    // The points are also added and taken by the documents of other workstations while a card is
    // open: a change of the row writes pkt only with ChangePoints (the user changed the box);
    // without it the stored points stay. A new row always takes pkt.
    bool ChangePoints = true;
    // Cached figures
    double Wasp = 0, Zasp = 0, Obr = 0;
    QString DZr;
    // Stamps and row state
    QString DZ, UZ;
    QString Akt = "T", Anul = "N";
    int Wers = 0;
};

// Reads the row with the identifier (whatever its Anul). False when there is none or the read
// failed.
bool LoadClientRecord(const QString& id, TClientRecord& record);
// Reads the live row (Anul <> "T") with the alias. False when there is none.
bool LoadClientRecordByAlias(const QString& alias, TClientRecord& record);
// The record from a data set opened over `klienci` (only the columns it holds are taken; the
// password never: HasShopPassword comes from a column "HasHasl" when the set has one).
TClientRecord ClientRecordFromRow(const TDataSet& ds);
// The column list that LoadClientRecord selects: every column of TClientRecord and, in place of
// Hasl, the flag HasHasl ("T" when a password is stored). For screens that read whole rows.
QString ClientRecordColumns();

// The shop password in the clear, for the online-shop exchange; "" when none is stored or the
// stored form does not decrypt here.
QString ReadClientShopPassword(const QString& id);

// ---- Values written into the row
// ---------------------------------------------------------------------------------------------

// RR as a card writes it: the tag D "T" when payment days count from receipt, the tag K "N" when
// the client does not wish to be contacted (nothing for either when not), then DOW, DN and PRZ,
// each even when empty.
QString MakeClientTags(bool daysFromReceipt, bool noContact, const QString& dow, const QString& dn,
                       const QString& prz);
// The web address as stored: "http://" put in front unless it begins so (ignoring case).
QString ClientWebAddress(const QString& www);
// The loyalty barcode of a card number of exactly 7 characters: "00000" + number + the EAN-13
// check digit; "" for any other number.
QString LoyaltyBarcode(const QString& cardNumber);
// The next loyalty card number of the branch: two digits of the branch and five of the running
// number after the greatest stored seven-digit number with that prefix ("00001" when there is
// none).
QString NextLoyaltyCardNumber(int branch);
// Gives the client the next loyalty card number of the branch and answers it: the number is found
// and written in one transaction under the lock of the client keys (RunUnderClientKeyLock), so that two
// workstations giving numbers at the same time never give the same one. "" when the client's row
// is not there (nothing written) or, with LastExecError, when the database refused.
QString AssignLoyaltyCardNumber(const QString& clientId, int branch);

// The lock of the client keys: the aliases, the loyalty card and sub-account numbers. The work runs
// in one transaction that takes the lock first and holds it to the commit: whatever checks or
// numbers the keys in it, and writes them, sees what another workstation wrote under the same
// lock. After a conflict with another workstation (a deadlock, an update conflict, the lock's row
// made at the same moment) the work runs again from the start. False with LastExecError when it
// failed. Call it outside any open transaction.
bool RunUnderClientKeyLock(const std::function<bool()>& work);

// ---- Checks before a save
// ---------------------------------------------------------------------------------------------

// The field a refusal points at.
enum class ClientField { None, Alias, Name, NIP, BankAccount, Web };

// Required fields: the hint for the first one missing ("" when both are given): the alias, then
// the full name, each trimmed.
struct TClientHint {
    ClientField field = ClientField::None;
    QString text;
};
TClientHint RequiredFieldHint(const QString& alias, const QString& name);
// Texts longer than their columns that a card's boxes do not cut themselves: the full name
// (a memo) and, with the full card, the web address once "http://" is put in front.
TClientHint LengthHint(const TClientRecord& record, ClientCard card);

// The tax-id question a save asks before it goes on.
enum class NipQuestion { None, InvalidNip, MissingNip };
// The question texts.
QString NipQuestionText(NipQuestion q);
// nip and reg as in the boxes; prefix the full card's NIPx box (the short card gives ""). With
// the full card `missingNipApplies` is "the kind combo shows Regon", with the short card "osoba
// fizyczna is not ticked".
NipQuestion NipCheck(const QString& nip, const QString& reg, const QString& prefix, ClientCard card,
                     bool missingNipApplies);
// True for a foreign tax id: a prefix that is neither empty nor "PL" (ignoring case).
bool IsForeignNipPrefix(const QString& prefix);
// Colour state of the NIP box while typing: true when the box should turn red.
bool NipLooksWrong(const QString& nip, const QString& prefix);

// Bank account of the client: an empty account or a valid Polish NRB / IBAN (blanks and dashes
// ignored) is right; anything else looks wrong and the card marks the box.
bool BankAccountLooksWrong(const QString& account);

// The alias is used by another live client: a live row (Anul <> "T") with that alias whose ID is
// not excludeId (empty excludeId: any live row).
bool AliasTaken(const QString& alias, const QString& excludeId = {});
// The notice shown when it is.
QString AliasTakenText(const QString& alias);
// The alias of some row (live or cancelled) whose NIP is exactly the text given; "" when none
// (also when found with an empty alias: then *found tells).
QString DuplicateNipAlias(const QString& nip, bool* found = nullptr);
QString DuplicateNipQuestion(const QString& nip, const QString& alias);

// ---- The save
// ---------------------------------------------------------------------------------------------

struct TClientSaveRequest {
    QString mode = "N";  // "N" new, "E" change, "V" view (saves nothing)
    ClientCard card = ClientCard::Full;
    // The values as typed. For mode "N" record.ID is the card's new identifier.
    TClientRecord record;
    // The alias as the card loaded it (mode "E").
    QString loadedAlias;
    // Full card: the kind combo shows "Regon"; short card: "osoba fizyczna" is not ticked.
    bool missingNipApplies = true;
};

enum class ClientSaveOutcome {
    Saved,     // written (or mode "V"): the card closes with OK
    Stopped,   // a check or the user stopped it; the card stays open
    Vanished,  // mode "E" and the row is gone: nothing written, reported, the card stays open
    Failed     // the database refused; nothing written, reported, the card stays open
};

struct TClientSaveResult {
    ClientSaveOutcome outcome = ClientSaveOutcome::Stopped;
    // A refusal to show as a hint at a field (required fields).
    TClientHint hint;
};

// The save of a client card, step by step: the required fields and the lengths (answered as a
// hint for the card to show at its field), the tax-id question, the alias uniqueness (a new client: any live
// row; a changed alias: any other live row), the duplicate tax-id question of a new client; then
// in one transaction the row (appended or changed), the journal and, for a changed alias, the
// alias carried into the documents of this client (faktury, zakupy, dok, spec, zams, zamz, each
// marked Akt "T"); then the auto-complete lists, the client counter and the chosen-client values.
// Questions and notices go through core/Ui.h. A row that vanished meanwhile is reported, not
// saved. A shop password still kept in the clear by an older installation is encrypted by the
// next save of the row.
TClientSaveResult SaveClient(const TClientSaveRequest& request);

// The chosen-client values a card's save leaves: the ID only for a new client, alias, name,
// street, postal code, town, phone and e-mail always, and with the full card the payment form,
// the days, the price level and the sales agent. The record holds the values as written.
void SetChosenClientFromCard(const TClientRecord& written, ClientCard card, bool created);
// Every chosen-client value from a row as the client list writes them: Name2 with one blank in
// front when not empty. Choosers that join the names otherwise overwrite Name and Name2 after.
void SetChosenClientFromRecord(const TClientRecord& r);

}  // namespace trovela
