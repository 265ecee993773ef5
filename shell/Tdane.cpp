/*
 * Loads the session's data from the database into memory and answers the other forms from there.
 * LoadSettings fills LV with the rows and Settings() with the first row of each key, then
 * ApplySettings derives the typed values from both. The client and goods lists are read by a
 * worker thread on its own connection and taken in by a timer, or earlier by WaitForSessionLists,
 * which the methods that use those lists call first. The loaders build a local copy and swap it in
 * after a complete read, except the reminders, which are emptied on failure. The writers change
 * the database first and the cached copy afterwards.
 */
#include "shell/Tdane.h"

#include "shell/SessionLists.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSet>
#include <QSignalBlocker>
#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <unordered_map>

#include "core/CodePages.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Ids.h"
#include "core/Paths.h"
#include "core/Secrets.h"
#include "core/Settings.h"
#include "core/System.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "database/VatRateRows.h"

namespace trovela {

namespace {

using C = SettingColumn;

// A VAT rate kept for old documents only.
bool IsOutOfForceRate(const DictionaryEntry& e) {
    return e.Pole == "SV" && VariantToInt(e.N2) == kVatRateOutOfForce;
}

// A number as the cached rows keep it: whole numbers without decimals, others with "." and no
// trailing zeros.
QString NumberText(double v) {
    // Infinity and NaN have no place in the cached text and become "0".
    if (!std::isfinite(v)) return "0";
    // Below 1e15 a double holds whole numbers exactly and they fit a qint64, so 23.0 gives "23".
    if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    // Ten decimals, then the zeros go: 7.5 becomes "7.5000000000" and then "7.5". A tiny value
    // such as 1e-12 becomes "0.0000000000", then "0.", and the next step drops the point.
    QString s = QString::number(v, 'f', 10);
    while (s.endsWith('0')) s.chop(1);
    if (s.endsWith('.')) s.chop(1);
    return s;
}

double TextNumber(const QString& s) { return s.isEmpty() ? 0 : s.toDouble(); }

// Rates and factors come from floating-point columns, so a stored 23 may differ in its last
// digits. Differences below 1e-9 count as equal.
bool SameNumber(double a, double b) { return std::fabs(a - b) < 1e-9; }

// Decimals of prices: 4 or 6 as stored, anything else 2.
int PriceDecimals(int n) { return n == 4 || n == 6 ? n : 2; }

// The cached rows keep their numbers as text and the settings store keeps them as numbers; this is
// the one conversion between the two, used on loading and when an override is withdrawn.
SettingRow SettingRowOf(const DictionaryEntry& e) {
    SettingRow r;
    r.id = e.ID;
    r.pole2 = e.Pole2;
    r.nazw = e.Nazw;
    r.nazw2 = e.Nazw2;
    r.nazw3 = e.Nazw3;
    r.nazw4 = e.Nazw4;
    r.n1 = e.N1Value();
    r.n2 = VariantToInt(e.N2);
    r.f1 = e.F1Value();
    r.f2 = e.F2Value();
    return r;
}

QString LoadFailureText(const QString& what) {
    return "Błąd odczytu " + what + "\n\n" + LastExecError;
}

// True, with the notice of the failure, when the rows ended because the engine failed to give
// the next one: the caller keeps what it held rather than the rows read so far.
bool ReadFailed(const TDataSet& ds, const QString& what) {
    if (!ds.Failed()) return false;
    ShowNotice(LoadFailureText(what));
    return true;
}

}  // namespace

// ---- Cached rows
// ---------------------------------------------------------------------------------

QString DictionaryEntry::SubItem(int index) const {
    // Callers address the fields by position, so the numbers must stay as they are. Position 2 has
    // no field behind it and gives "T" for every row; a position out of range gives an empty
    // string.
    switch (index) {
        case 0:
            return N1;
        case 1:
            return ID;
        case 2:
            return "T";
        case 3:
            return Nazw2;
        case 4:
            return Pole2;
        case 5:
            return F1;
        case 6:
            return F2;
        case 7:
            return N2;
        case 8:
            return Pole;
        case 9:
            return Nazw3;
        case 10:
            return Nazw4;
        default:
            return {};
    }
}

QStringList DictionaryEntry::SubItems() const {
    QStringList out;
    for (int i = 0; i < SubItemCount; ++i) out << SubItem(i);
    return out;
}

int DictionaryEntry::N1Value() const { return VariantToInt(N1); }
double DictionaryEntry::F1Value() const { return TextNumber(F1); }
double DictionaryEntry::F2Value() const { return TextNumber(F2); }

QString FeatureEntry::SubItem(int index) const {
    switch (index) {
        case 0:
            return Nr;
        case 1:
            return Nwar;
        case 2:
            return ID;
        default:
            return {};
    }
}

QString UserEntry::SubItem(int index) const {
    const QString* items[] = {&ID, &IDD, &AliasD, &Imie, &Nazw, &UP, &Prof, &NA, &Lok, &TU};
    // The bound 10 must follow the length of the array above. Alias is not among the positions and
    // has to be read from the entry itself.
    return index >= 0 && index < 10 ? *items[index] : QString();
}

QString ReminderEntry::SubItem(int index) const {
    const QString* items[] = {&Tekst, &Alias, &AlO, &ID, &AlN};
    // The bound 5 goes with the array above. DatO has no position here.
    return index >= 0 && index < 5 ? *items[index] : QString();
}

// ---- The settings table ------------------------------------------------------------------------

const QList<SettingDefault>& Tdane::SettingDefaults() {
    // Read by DefaultOf for a key without a stored row. Key and column together make the entry, so
    // one key may appear several times: "MARZAK" has a text "N" and an F1 of "0". Numbers are kept
    // as text and converted by the getters. The table is built once, on the first call.
    static const QList<SettingDefault> table = {
        // log-in, locks, desktop
        {"CZYLOG", C::Nazw, "N"},  // log-in required (LoginRequired)
        {"SPRVER", C::Nazw, "N"},  // daily version check
        {"SPRVER", C::N1, "0"},    // 1: the seller's tax number is not printed
        {"BLOKU", C::Nazw, "N"},   // settings and firm functions locked below level 3
        {"BOK", C::Nazw, "T"},     // customer-service desk shown
        {"KPKW", C::Nazw, "T"},    // cash vouchers in use
        // loyalty cards
        {"KSK", C::Nazw, "N"},
        {"PKTROZL", C::F1, "3"},  // loyalty points per unit of value (LoyaltyPointsFactor)
        // stock and goods
        {"MAG", C::Nazw, "T"},    // stock kept (WarehouseEnabled)
        {"MAG2", C::Nazw, "N"},   // several warehouses (MultiWarehouse)
        {"REZ", C::Nazw, "N"},    // customer orders reserve stock
        {"GRD", C::Nazw, "N"},    // goods lists open with the group tree
        {"KAIDX", C::Nazw, "0"},  // goods lists: 0 by code, 1 by name
        {"NRKAT", C::Nazw, "Nr katalogowy"},
        {"NRKATVIS", C::Nazw, "N"},
        {"NRKATDRU", C::Nazw, "T"},
        {"KODV", C::Nazw, "T"},    // code field shown
        {"AUTON", C::Nazw, "N"},   // automatic goods codes
        {"AUTON", C::N1, "4"},     // their length
        {"MARZAK", C::Nazw, "N"},  // sale price 1 from the purchase price: "T" markup, "M" margin
        {"MARZAK", C::F1, "0"},
        {"MARZAK2", C::F1, "0"},
        {"MARZAK3", C::F1, "0"},
        {"ZEROWE", C::Nazw, "T"},  // "N": pickers only list goods in stock
        {"UJ", C::Nazw, "N"},      // no sale below zero stock
        {"MINMA", C::F1, "0"},     // minimum margin in percent, 0 off
        {"1W", C::Nazw, "N"},      // item text on one line
        {"RAMTOW", C::Nazw, "T"},  // goods lists kept in memory
        {"OPISFA", C::Nazw, "N"},  // goods description as the line name
        {"OPISFA", C::N1, "0"},    // 1: the buyer's address fits a DL envelope
        {"CSW", C::Nazw, "N"},     // weighted average purchase prices
        {"LICZCEN", C::Nazw, "T"},
        {"HISCEN", C::Nazw, "T"},
        {"HISCENKLI", C::Nazw, "N"},
        {"PAT", C::Nazw, ""},  // goods photo folder (PhotoFolder)
        {"CS1", C::Nazw, "Podstawowa"},
        {"CS2", C::Nazw, "Detaliczna"},
        {"CS3", C::Nazw, "Hurtowa"},
        {"CS4", C::Nazw, "Walutowa"},
        {"ZAKD", C::N1, "2"},   // purchase price decimals 2, 4 or 6
        {"SPD", C::N1, "2"},    // sale price decimals 2, 4 or 6
        {"SPD", C::Nazw, "N"},  // prices printed with the sale price decimals
        // currencies, taxation, VAT
        {"WALKRAJ", C::Nazw, "PLN"},  // home currency (DomesticCurrency)
        {"WALKRAJ", C::N1, "1"},      // form of taxation (TaxationForm)
        {"WALZAK", C::Nazw, ""},      // default purchase currency
        {"RRVAT", C::Nazw, "7"},      // VAT RR percentage
        {"RRVAT", C::N1, "22"},       // basic rate until 2010 (100: not offered)
        {"RRVAT", C::F1, "7"},        // preferential rate until 2010 (100: not offered)
        // sales
        {"NB", C::Nazw, ""},    // price basis "N" / "B" (SalePriceBasis)
        {"NB", C::N1, "0"},     // profitability basis, 1 margin (ProfitabilityBasis)
        {"NB", C::F1, "0"},     // default price level
        {"NBO", C::Nazw, "N"},  // price basis of offers and orders
        {"ZAMVAT", C::Nazw, "T"},
        {"DEFFP", C::Nazw, ""},  // default payment form
        {"DEFFP", C::N1, "0"},   // its days
        {"DEFFA", C::Nazw, "Nr wysyłki"},
        {"DEFFAVIS", C::Nazw, "N"},
        {"PYTNRFA", C::Nazw, "N"},
        {"NSNIP", C::Nazw, "0"},  // buyer search: 0 short name, 1 tax id
        {"NSNIP", C::N1, "0"},
        {"CENWZ", C::Nazw, "0"},     // price mode 0..4 of warehouse printouts
        {"CENWZ", C::N1, "0"},       // 1: no prices on the reservation printout
        {"FUNDRR1Z", C::Nazw, "T"},  // farmer invoices: round to 1 zł
        {"FUNDRR1Z", C::N1, "0"},
        {"FDSP", C::Nazw, "0"},  // form of the sale date
        {"FDSP", C::N1, "0"},    // 1: the sale date is not printed
        {"EXSV", C::Nazw, "N"},
        {"SUMIL", C::Nazw, "N"},
        // numbering
        {"REJESTR", C::Nazw, "<REJ>/<NR>/<ROK>/<MC>"},
        {"REJESTRO", C::Nazw, "<REJ>/<NR>/<ROK>"},
        {"REJESTRZ", C::Nazw, "<REJ>/<NR>/<ROK>"},
        {"REJESTRZA", C::Nazw, "<REJ>/<NR>/<ROK>"},
        {"REJESTRKP", C::Nazw, "<REJ>/<NR>/<ROK>"},
        {"UKREJ", C::Nazw, "M"},
        {"UKREJO", C::Nazw, "R"},
        {"UKREJZ", C::Nazw, "R"},
        {"UKREJZA", C::Nazw, "R"},
        {"UKREJKP", C::Nazw, "R"},
        {"RK", C::Nazw, "RK"},  // cash report register
        // searching
        {"SZ", C::Nazw, "13113222"},
        {"ENTER", C::Nazw, "N"},
        {"CDEW", C::Nazw, "N"},
        // fiscal printing
        {"PALEN", C::N1, "40"},  // ReceiptNameLength
        {"PACO", C::N1, "0"},    // ReceiptNameSource
        // printouts
        {"CENNET", C::Nazw, "N"},
        {"CENNET", C::N1, "0"},
        {"DRFZAP", C::Nazw, "N"},
        {"DRUKBW", C::Nazw, "N"},
        {"DRUKBW", C::N1, "0"},
        {"DRUKDEFFA", C::Nazw, "N"},
        {"DRUKKOD", C::Nazw, "N"},
        {"DRUKKOD", C::N1, "0"},
        {"DRUKKODWZ", C::Nazw, "T"},
        {"EXSLOW", C::Nazw, "T"},
        {"KBNAB", C::Nazw, "N"},
        {"NAGLBIALE", C::Nazw, "N"},
        {"NAGLBIALE", C::N1, "0"},
        {"NORABSU", C::Nazw, "N"},
        {"PANETDRU", C::Nazw, "T"},
        {"PIECZ", C::N1, "20"},  // stamp size in millimetres
        {"POZOFA", C::Nazw, "N"},
        {"NPOZOFA", C::Nazw, "N"},
        {"VATpoz", C::Nazw, "T"},
    };
    return table;
}

const QList<TagDefault>& Tdane::TagDefaults() {
    // Defaults of single tags inside a setting's tagged text, used by TagDefaultOf. They apply tag
    // by tag, so a stored text that has some of the tags still gets the others from here.
    static const QList<TagDefault> table = {
        {"USTKA", "AW", "T"},
        {"MARGIN", "L", "10"},
        {"MARGIN", "T", "10"},
        {"MARGIN", "R", "10"},
        {"MARGIN", "B", "10"},
        {"SERN", "MO", "Przedmiot naprawy"},
        {"SERN", "NR", "Nr rejestrac."},
        {"SERN", "MA", "Marka"},
        {"SERN", "SN", "Nr seryjny"},
        {"SERN", "FN", "Nr fabryczny"},
        {"SERN", "GW", "Nr gwarancji"},
        {"SERN", "DZ", "Data zakupu"},
        {"SERN", "RP", "Rok produkcji"},
        {"SERN", "PO", "Potwierdzam przyjęcie urządzenia"},
        {"SERN", "IGW", "T"},
        {"SERN", "2K", "N"},
        {"STOPKA", "LNK", "$00FF8000"},
        {"STOPKA", "STK", "$00000000"},
        {"STOPKA", "STR", "9"},
        {"SYNCDEF", "KL", "W"},
        {"SYNCDEF", "TO", "W"},
        {"SYNCDEF", "DO", "W"},
        {"KOMIS", "PROW", "25"},
        {"KOMIS", "KWYC", "5"},
        {"KOMIS", "CZAS", "90"},
        {"KOMIS", "PDNI", "30"},
        {"KOMIS", "PMAX", "2"},
        {"KOMIS", "PPRO", "10"},
        {"PSKLEP", "PREF", "ps_"},
        {"PSKLEP", "MAG", "1"},
        {"PSKLEP", "RC", "0"},
        {"PSKLEP", "NAZ", "0"},
    };
    return table;
}

QString Tdane::DefaultOf(const QString& key, SettingColumn column) {
    // The first entry with the key and column wins, and the key must match in case. A pair that
    // isn't in the table gives an empty string.
    for (const SettingDefault& d : SettingDefaults())
        if (d.column == column && key == QLatin1String(d.key)) return QString::fromUtf8(d.value);
    return {};
}

QString Tdane::TagDefaultOf(const QString& key, const QString& tag) {
    // The key must match exactly, the tag in any case.
    for (const TagDefault& d : TagDefaults())
        if (key == QLatin1String(d.key) &&
            tag.compare(QLatin1String(d.tag), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(d.value);
    // This default is not a constant but the label of the basic VAT rate. ApplySettings therefore
    // has to set the VAT labels before it reads the shop's tags, or an outdated label would be
    // taken.
    if (key == "PSKLEP" && tag.compare("SV", Qt::CaseInsensitive) == 0) return VatLabelBasic;
    return {};
}

// ---- Construction ------------------------------------------------------------------------------

namespace {
void StartListLoad(Tdane& session);
void DropListLoad(const Tdane& session);
}  // namespace

Tdane::Tdane() : PostalCodeFile(DataPath("Pliki/kody.ini")) {}
Tdane::~Tdane() {
    // Waits for a running background read and removes its entry. The poll timer holds this
    // object's address; it looks the entry up before it uses the address and stops when the entry
    // is gone.
    DropListLoad(*this);
    // Only the global session clears the global pointer; a second session object leaves it alone.
    if (dane == this) dane = nullptr;
}

// ---- Settings ----------------------------------------------------------------------------------

bool Tdane::HasSetting(const QString& key) const { return Settings().Has(key); }

// A stored row wins even when its text is empty, so the default applies only while the key has no
// row. With a stored empty "NRKAT" the answer is "" and not "Nr katalogowy".
QString Tdane::Text(const QString& key) const {
    const SettingRow* r = Settings().Row(key);
    return r ? r->nazw : DefaultOf(key, C::Nazw);
}

QString Tdane::Memo(const QString& key) const {
    const SettingRow* r = Settings().Row(key);
    // The table of defaults has no Nazw4 entry, so a missing row gives an empty text.
    return r ? r->nazw4 : DefaultOf(key, C::Nazw4);
}

int Tdane::N1(const QString& key) const {
    const SettingRow* r = Settings().Row(key);
    // The default is text and is converted here: without a row "PALEN" gives 40.
    return r ? r->n1 : VariantToInt(DefaultOf(key, C::N1));
}

double Tdane::F1(const QString& key) const {
    const SettingRow* r = Settings().Row(key);
    return r ? r->f1 : VariantToFloat(DefaultOf(key, C::F1));
}

// Tagged text may sit in either column: the memo is taken when it isn't empty, else the short
// text. Defaults are left to Tag, which adds them for single tags.
QString Tdane::TaggedText(const QString& key) const {
    const SettingRow* r = Settings().Row(key);
    if (!r) return {};
    return r->nazw4.isEmpty() ? r->nazw : r->nazw4;
}

QString Tdane::Tag(const QString& key, const QString& tag) const {
    const QString v = GetTagValue(TaggedText(key), tag);
    // An empty tag counts as a missing one, so a stored empty value can't switch a default off: an
    // empty "PREF" in "PSKLEP" still gives "ps_".
    return v.isEmpty() ? TagDefaultOf(key, tag) : v;
}

int Tdane::MarginMm(const QString& side) const {
    const int mm = int(RoundTo(0, VariantToFloat(GetTagValue(TaggedText("MARGIN"), side))));
    // Zero, a negative number or a missing tag gives 10 mm, so a margin of 0 can't be set this
    // way. A stored 12.4 gives 12.
    return mm > 0 ? mm : 10;
}

int Tdane::SearchMode(int field) const {
    const QString sz = Text("SZ");
    // The setting holds one digit per search field. With "13113222" field 1 gives 3 and field 5
    // gives 2. A field beyond the text, or a character other than 2 or 3, gives mode 1.
    if (field < 0 || field >= sz.size()) return 1;
    const QChar c = sz.at(field);
    return c == '2' ? 2 : c == '3' ? 3 : 1;
}

void Tdane::SetUserSettingOverride(const QString& key, const QString& text) {
    if (text.isEmpty()) {
        // An empty text withdraws the override. Overrides are laid over Settings() and not over
        // LV, so LV still has the firm's row to put back.
        userOverrides_.remove(key);
        // The firm's own row comes back.
        const auto it = std::find_if(LV.cbegin(), LV.cend(),
                                     [&](const DictionaryEntry& e) { return e.Pole == key; });
        // find_if stops at the first row of the key, the same one LoadSettings chooses for the
        // store.
        if (it != LV.cend()) Settings().Set(key, SettingRowOf(*it));
        return;
    }
    userOverrides_.insert(key, text);
    SettingRow row;
    // Starts from the current row, so that the override replaces the memo and the other columns
    // keep the firm's values.
    if (const SettingRow* r = Settings().Row(key)) row = *r;
    row.nazw4 = text;
    Settings().Set(key, row);
}

// Forgets the overrides but leaves Settings() as it is. The values laid over it stay in effect
// until LoadSettings rebuilds the store.
void Tdane::ClearUserSettingOverrides() { userOverrides_.clear(); }

// ---- Loading -----------------------------------------------------------------------------------

void Tdane::LoadSession() {
    if (AppClosing == "T") return;
    // While this is set ShowNextReminder returns false, so no reminder pops up over a half-loaded
    // session, for example from the event loop of a failure notice.
    loading_ = true;
    LoadDueReminders();
    // Must come before the steps that follow: EnsurePhotoFolder reads "PAT", LoadUserAssignments
    // goes through LV and StartListLoad looks at "RAMTOW".
    LoadSettings();
    LoadFeatures();
    LoadUsers();
    EnsurePhotoFolder();
    LoadUserAssignments(CurrentUserAlias);
    StartListLoad(*this);
    loading_ = false;
}

// ---- The client and goods lists, read in the background ------------------------------------------

namespace {

// What the background read of the session lists gives.
struct SessionLists {
    QList<ClientEntry> clients;
    QStringList aliases, nips, codes, names, catalogue;
    TAutoCompleteGatherer kontrol;  // the auto-complete fields' lists (live cards only)
    bool goods = false;     // the goods lists were read (RAMTOW is not "N")
    QString failed;         // the part that could not be read: "kartoteki klientów" / "towarów"
};

// Qt keeps connections in a table by name, and adding one under a name in use replaces the old
// one. The counter gives every read a name of its own, even when several sessions read at the same
// time.
QAtomicInt g_listConnections;

// Reads the lists on a connection of its own, cloned from the main one (run in a worker thread).
SessionLists ReadSessionLists(const QString& mainConnection, const QString& clientsTable,
                              const QString& goodsTable, bool goods) {
    SessionLists out;
    out.goods = goods;
    const QString name = QString("trovela_lists_%1").arg(g_listConnections.fetchAndAddRelaxed(1));
    {
        // A Qt connection may be used only in the thread that made it, so the clone is made here
        // in the worker, by the name of the main connection. The surrounding block ends the life
        // of db before removeDatabase, which must not run while an object still refers to the
        // connection.
        QSqlDatabase db = QSqlDatabase::cloneDatabase(mainConnection, name);
        QSqlQuery q(db);
        // The rows are read once from first to last, so the driver need not keep those already
        // passed.
        q.setForwardOnly(true);
        // Both statements have exactly one placeholder, the cancel mark, which is bound here. A
        // statement with more parameters can't go through this helper.
        const auto run = [&](const QString& sql) {
            if (!q.prepare(sql)) return false;
            q.addBindValue(QString("T"));
            return q.exec();
        };
        // The auto-complete fields' lists leave out the cards whose cancel mark is empty (NULL),
        // as their own read does.
        if (!db.open() || !run("SELECT ID, Alias, NIP, mail, Anul FROM " + clientsTable +
                               " WHERE Anul <> ? OR Anul IS NULL ORDER BY Alias")) {
            out.failed = "kartoteki klientów";
        } else {
            while (q.next()) {
                const ClientEntry c{q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString(), q.value(0).toString()};
                out.clients << c;
                if (!c.Alias.isEmpty()) out.aliases << c.Alias;
                if (!c.NIP.trimmed().isEmpty()) out.nips << c.NIP;
                if (!q.isNull(4)) out.kontrol.AddClient(c.Alias, c.NIP);
            }
            // next() returns false both at the end of the rows and on an error; the last error
            // tells them apart. It has to be read before finish() and before the query is used
            // again.
            const bool clientsRead = !q.lastError().isValid();
            q.finish();
            if (!clientsRead) {
                // Rows ended by a failure are no client list (the read in place tells why).
                out.failed = "kartoteki klientów";
            } else if (goods && !run("SELECT Kod, Nazw, Kat, Anul FROM " + goodsTable +
                              " WHERE Anul <> ? OR Anul IS NULL ORDER BY Kod")) {
                out.failed = "kartoteki towarów";
            } else if (goods) {
                // These lists hold every card's texts once, the auto-complete fields' lists those
                // of the cards with a cancel mark: a text is new here when it is new there and was
                // not met before on a card without the mark (the few such texts are kept apart),
                // so that a firm's hundred thousand names are not held in a second set.
                QSet<QString> unmarkedCodes, unmarkedNames, unmarkedCatalogue;
                const auto take = [](bool fresh, bool unmarked, QSet<QString>& metUnmarked,
                                     const QString& text, QStringList& to) {
                    // Example: a name first met on a card without the mark is new to the gatherer,
                    // goes to the list and is noted in metUnmarked. When a marked card brings it
                    // later, AddGoods calls it new, but the set already has it and it isn't listed
                    // twice.
                    if (!fresh || metUnmarked.contains(text)) return;
                    if (unmarked) metUnmarked.insert(text);
                    to << text;
                };
                while (q.next()) {
                    const QString kod = q.value(0).toString(), nazw = q.value(1).toString(),
                                  kat = q.value(2).toString();
                    const bool unmarked = q.isNull(3);
                    const TAutoCompleteGatherer::NewTexts fresh =
                        unmarked ? out.kontrol.NotHeld(kod, nazw, kat)
                                 : out.kontrol.AddGoods(kod, nazw, kat);
                    take(fresh.code, unmarked, unmarkedCodes, kod, out.codes);
                    take(fresh.name, unmarked, unmarkedNames, nazw, out.names);
                    take(fresh.catalogue, unmarked, unmarkedCatalogue, kat, out.catalogue);
                }
                if (q.lastError().isValid()) out.failed = "kartoteki towarów";
            }
        }
        // Lets go of the query's hold on the connection before it is closed. db and q are gone at
        // the end of the block, as removeDatabase needs.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // After a failure the lists are thrown away and read again in place by TakeListLoad, so
    // trimming and sorting them would be wasted. On success the sorting is done here, in the
    // worker, and does not hold up the window.
    if (out.failed.isEmpty()) {
        // The lists grew a row at a time: they keep what they hold and no room to spare.
        for (QStringList* list : {&out.aliases, &out.nips, &out.codes, &out.names, &out.catalogue,
                                  &out.kontrol.aliases, &out.kontrol.nips, &out.kontrol.codes,
                                  &out.kontrol.names, &out.kontrol.catalogue})
            list->squeeze();
        out.clients.squeeze();
        out.kontrol.SortForFields();
    }
    // The read's working copies (sets, rows, the sorts' keys, the connection) are gone: their
    // memory goes back before the lists are handed over.
    ReturnFreedMemory();
    return out;
}

struct ListLoad {
    std::future<SessionLists> result;
    const void* connection = nullptr;  // the connection and firm the lists are read of
    QString firm;
};

// The pending read of each session object (one in the program; tests and benchmarks make more).
std::unordered_map<const Tdane*, std::shared_ptr<ListLoad>>& PendingLists() {
    // The map has no lock: it is used by the session's own thread, and the worker hands over its
    // result through the future without touching the map. The key is the address of the session,
    // so the destructor has to remove the entry before that address can belong to another object.
    static std::unordered_map<const Tdane*, std::shared_ptr<ListLoad>> pending;
    return pending;
}

// Forgets the session's read (once it has ended: its connection is its own).
void DropListLoad(const Tdane& session) {
    auto& pending = PendingLists();
    const auto it = pending.find(&session);
    if (it == pending.end()) return;
    // The lists themselves are discarded; the wait only lets the worker finish with its
    // connection.
    it->second->result.wait();
    pending.erase(it);
}

// Takes in the finished read of the session's lists.
void TakeListLoad(Tdane& session) {
    auto& pending = PendingLists();
    const auto it = pending.find(&session);
    if (it == pending.end()) return;
    const std::shared_ptr<ListLoad> load = std::move(it->second);
    // The entry goes before the result is used. LoadClientList and LoadGoodsLists below begin with
    // WaitForSessionLists, which would otherwise find the same entry and take the same result a
    // second time. A future gives its value once.
    pending.erase(it);
    // Blocks until the worker has finished. The timer calls this only when the result is ready,
    // and WaitForSessionLists after waiting.
    SessionLists lists = load->result.get();
    if (!lists.failed.isEmpty()) {
        // The connection of its own could not be had or read: read in place instead, telling a
        // failure there as ever.
        session.LoadClientList();
        // A failure in either part throws away both, so the clients are read again even when only
        // the goods could not be read.
        if (lists.goods) session.LoadGoodsLists();
        return;
    }
    // The auto-complete fields take the same read instead of reading the lists again at their
    // first use.
    if (Fkontrol) Fkontrol->TakeAutoCompleteLists(std::move(lists.kontrol), load->connection, load->firm);
    session.LVkont = std::move(lists.clients);
    session.AutoComplete.SLal = std::move(lists.aliases);
    session.AutoComplete.SLnip = std::move(lists.nips);
    // Without the goods part the lists stay as StartListLoad left them, that is, emptied.
    if (lists.goods) {
        session.AutoComplete.SLkod = std::move(lists.codes);
        session.AutoComplete.SLnaz = std::move(lists.names);
        session.AutoComplete.SLkat = std::move(lists.catalogue);
    }
}

// Takes in the finished read, then gives back the memory of its working copies (the read's
// sets, the query's rows, the other thread's connection): tens of megabytes on a large firm.
void ApplyListLoad(Tdane& session) {
    TakeListLoad(session);
    ReturnFreedMemory();
}

// Starts the background read of the session's lists (or reads them in place where the database
// cannot be opened a second time).
void StartListLoad(Tdane& session) {
    WaitForSessionLists(session);  // a read still running is taken in first
    // Anything but "N", a missing row included, loads the goods lists. With "N" the lists of an
    // earlier load are emptied below, so that they don't go on offering outdated goods.
    const bool goods = session.Text("RAMTOW") != "N";
    if (!goods) {
        session.AutoComplete.SLkod.clear();
        session.AutoComplete.SLnaz.clear();
        session.AutoComplete.SLkat.clear();
    }
    const QSqlDatabase main = DM1 ? DM1->Db() : QSqlDatabase();
    const QString file = main.databaseName();
    // The order of the tests matters: without DM1 the default-made connection isn't open, and
    // DM1->Dialect() is not reached. A database in memory belongs to the connection that opened
    // it, so a second connection would not see its tables.
    const bool ownConnection =
        main.isOpen() && !file.isEmpty() && !file.contains(":memory:") &&
        (DM1->Dialect() == SqlDialect::SQLite || DM1->Dialect() == SqlDialect::MySql ||
         DM1->Dialect() == SqlDialect::Firebird);
    if (!ownConnection) {
        session.LoadClientList();
        if (goods) session.LoadGoodsLists();
        return;
    }
    auto load = std::make_shared<ListLoad>();
    // Noted at the start, because both could change while the worker reads. Fkontrol gets them
    // together with the lists and so learns which connection and firm they belong to.
    load->connection = DM1;
    load->firm = SessionFirmPrefix;
    // launch::async is essential. A deferred task would not start before somebody asked for the
    // result, wait_for would not report it as ready, and the timer would poll without end. The
    // table names are worked out here, on the calling thread, so the worker does not depend on the
    // firm chosen later.
    load->result = std::async(std::launch::async, ReadSessionLists, main.connectionName(),
                              Tab("klienci"), Tab("towary"), goods);
    PendingLists()[&session] = load;
    // Taken in by the event loop once the main window is up, unless somebody asked before.
    const std::weak_ptr<ListLoad> weak = load;
    Tdane* target = &session;
    QTimer* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [weak, target, poll] {
        const std::shared_ptr<ListLoad> l = weak.lock();
        const auto it = PendingLists().find(target);
        // Three ways to be out of date: the load is gone, the session has no pending read, or it
        // has a newer one. In each case the timer removes itself without touching the session.
        if (!l || it == PendingLists().end() || it->second != l) {
            poll->deleteLater();
            return;
        }
        // A wait of zero seconds only asks for the state, so the event loop isn't held up; the
        // next tick comes 20 ms later.
        if (l->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        // Arranged before the lists are taken in, because that can show a notice with an event
        // loop of its own. A tick arriving then finds the entry gone and stops at the test above.
        poll->deleteLater();
        ApplyListLoad(*target);
    });
    poll->start();
}

}  // namespace

// Stays true after the worker has finished, until the result has been taken in.
bool SessionListsPending(const Tdane& session) { return PendingLists().count(&session) > 0; }

// Cheap when nothing is pending, so readers and writers of the lists call it first without asking.
// After it returns the session holds the lists, either from the worker or, if that failed, from
// the reading in place that ApplyListLoad does.
void WaitForSessionLists(const Tdane& session) {
    auto& pending = PendingLists();
    const auto it = pending.find(&session);
    if (it == pending.end()) return;
    // The busy cursor appears only when there is something to wait for.
    if (it->second->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        BusyCursor busy;
        it->second->result.wait();
    }
    // The lists are the session's cache; taking them in is no visible change of the session.
    ApplyListLoad(const_cast<Tdane&>(session));
}

bool Tdane::LoadSettings() {
    TDataSet ds;
    // The order of the rows carries meaning later: the first row of a key goes into the store, so
    // among several the one with the highest N1 wins, and the last row of a VAT class sets its
    // rate. Changing ORDER BY changes both.
    if (!OpenQuery(ds,
                   "SELECT ID, Pole, Pole2, Nazw, Nazw2, Nazw3, Nazw4, N1, N2, F1, F2 FROM " +
                       Tab("defs") + " WHERE Anul <> ? OR Anul IS NULL ORDER BY N1 DESC, Nazw",
                   {"T"})) {
        // LV, the store and the derived values keep what they held before, and the flag records
        // that they were not refreshed.
        settingsFailed_ = true;
        if (AppClosing != "T") ShowNotice(LoadFailureText("ustawień firmy"));
        return false;
    }
    // Collected apart from LV, which is replaced only after a complete read.
    QList<DictionaryEntry> rows;
    while (!ds.Eof()) {
        DictionaryEntry e;
        e.ID = ds.Str("ID");
        e.Pole = ds.Str("Pole");
        e.Pole2 = ds.Str("Pole2");
        e.Nazw = ds.Str("Nazw");
        e.Nazw2 = ds.Str("Nazw2");
        e.Nazw3 = ds.Str("Nazw3");
        e.Nazw4 = ds.Str("Nazw4");
        e.N1 = QString::number(ds.Int("N1"));
        e.N2 = QString::number(ds.Int("N2"));
        e.F1 = NumberText(ds.Float("F1"));
        e.F2 = NumberText(ds.Float("F2"));
        rows << e;
        ds.Next();
    }
    // Settings read in part are no firm's settings: a key not read would fall back to its default
    // (a lock off, a user's warehouses all of them) and a save would write it over the stored one.
    if (ds.Failed()) {
        settingsFailed_ = true;
        if (AppClosing != "T") ShowNotice(LoadFailureText("ustawień firmy"));
        return false;
    }
    ds.Close();
    settingsFailed_ = false;

    // VAT classes: the rate 23 belongs to the basic class 2, the rate 8 to the preferential 1.
    QList<std::pair<QString, int>> moves;
    for (DictionaryEntry& e : rows) {
        if (e.Pole != "SV") continue;
        const double rate = e.F1Value();
        const int n1 = e.N1Value();
        int target = -1;
        if (SameNumber(rate, 23) || e.Nazw == "23%")
            target = 2;
        else if (SameNumber(rate, 8) || e.Nazw == "8%")
            target = 1;
        // A row already in its class is left alone, so an ordinary load writes nothing here. A
        // rate row of 23 with N1 = 1 gets N1 = 2 in memory and is queued for the database.
        if (target >= 0 && n1 != target) {
            e.N1 = QString::number(target);
            moves << std::pair{e.ID, target};
        }
    }
    if (!moves.isEmpty()) {
        // The corrections are saved together or not at all, and the first failing update stops the
        // rest. A failure is told but doesn't end the load: the session works with the corrected
        // classes, and the next load tries again.
        Transaction tx;
        bool ok = tx.Started();
        for (const auto& [id, n1] : moves) ok = ok && UpdateRowById("defs", {{"N1", n1}}, id) == 1;
        if (!ok || !tx.Commit()) ShowNotice("Nie zapisano klasy stawki VAT\n\n" + LastExecError);
    }

    LV = rows;
    FirmSettings& store = Settings();
    store.Clear();
    for (const DictionaryEntry& e : LV) {
        // Kinds such as "SV" or "KB" have many rows under one key. The store keeps the first,
        // while LV has them all for the combos and look-ups.
        if (!store.Has(e.Pole)) store.Set(e.Pole, SettingRowOf(e));
    }
    // The store was just emptied, so the user's overrides are laid over it again; otherwise any
    // save with a reload would undo them. A key without a row of its own gets one with just the
    // memo.
    for (auto it = userOverrides_.constBegin(); it != userOverrides_.constEnd(); ++it) {
        SettingRow r;
        if (const SettingRow* old = store.Row(it.key())) r = *old;
        r.nazw4 = it.value();
        store.Set(it.key(), r);
    }
    ApplySettings();
    return true;
}

// Works from Settings() and LV, so both must be filled first. Values are set back to their
// built-in defaults before stored rows are applied where a row may have gone since the last load.
void Tdane::ApplySettings() {
    const FirmSettings& store = Settings();

    LoginRequired = Text("CZYLOG");
    WarehouseEnabled = Text("MAG");
    MultiWarehouse = Text("MAG2");
    PriceLevel1Name = Text("CS1");
    PriceLevel2Name = Text("CS2");
    PriceLevel3Name = Text("CS3");
    PriceLevel4Name = Text("CS4");
    // A count other than 4 or 6 becomes 2, so a stored 3 is treated as 2.
    PurchasePriceDecimals = PriceDecimals(N1("ZAKD"));
    SalePriceDecimals = PriceDecimals(N1("SPD"));
    SalePriceBasis = Text("NB");
    ProfitabilityBasis = N1("NB");
    DomesticCurrency = Text("WALKRAJ").trimmed();
    if (DomesticCurrency.isEmpty()) DomesticCurrency = "PLN";
    // One key carries two settings: its text is the currency and its N1 the form of taxation.
    // Numbers other than 2 and 3 become "1".
    const int taxation = N1("WALKRAJ");
    TaxationForm = taxation == 2 || taxation == 3 ? QString::number(taxation) : QString("1");

    // Loyalty points per unit of value: 3 until the firm stores its own, rounded to a whole
    // number (the number of F1, else of N1, else of the text).
    LoyaltyPointsFactor = 3.0;
    if (const SettingRow* r = store.Row("PKTROZL")) {
        // Example: F1 = 0, N1 = 0 and the text "5" give 5, and F1 = 2.4 gives 2. The value 3
        // stands for a missing row, so a row with nothing but zeros gives 0.
        double v = r->f1;
        if (SameNumber(v, 0)) v = r->n1;
        if (SameNumber(v, 0)) v = VariantToFloat(r->nazw);
        LoyaltyPointsFactor = RoundTo(0, v);
    }

    // Fiscal printing.
    FiscalPrintStation = Text("DFSIEC").trimmed();
    // An empty station name gives "N" even if the computer's name is empty too; the first
    // condition sees to that.
    const QString computer = ThisComputerName.isEmpty() ? GetComputerNameText() : ThisComputerName;
    IsFiscalPrintStation = !FiscalPrintStation.isEmpty() &&
                                   FiscalPrintStation.compare(computer, Qt::CaseInsensitive) == 0
                               ? "T"
                               : "N";
    // The number comes from N1, and from the text when N1 is 0. The fallback def is used only when
    // the key has no row, so a row with neither gives 0, which the length below turns into 40.
    auto storedNumber = [&](const QString& key, int def) {
        const SettingRow* r = store.Row(key);
        if (!r) return def;
        return r->n1 != 0 ? r->n1 : VariantToInt(r->nazw);
    };
    ReceiptNameLength = storedNumber("PALEN", 40);
    if (ReceiptNameLength <= 0) ReceiptNameLength = 40;
    ReceiptNameSource = storedNumber("PACO", 0);
    FiscalLetterRates = TaggedText("SVABC");

    // Special VAT rates: a stored 0 is the default, 100 switches the pre-2010 rate off.
    VatRrPercent = Text("RRVAT");
    VatPercent2010Basic = "22";
    VatPercent2010Preferential = "7";
    if (const SettingRow* r = store.Row("RRVAT")) {
        // Example: N1 = 0 gives "22", N1 = 20 gives "20" and N1 = 100 an empty string, which
        // FillVatRateCombo leaves out of its list. F1 works the same way for the preferential
        // rate.
        VatPercent2010Basic = r->n1 == 0     ? QString("22")
                              : r->n1 == 100 ? QString()
                                             : NumberText(r->n1);
        VatPercent2010Preferential = SameNumber(r->f1, 0)     ? QString("7")
                                     : SameNumber(r->f1, 100) ? QString()
                                                              : NumberText(r->f1);
    }

    // VAT classes 0-4: rate and label of the class's last row, the built-in ones without a row.
    VatRateZero = 0.0;
    VatLabelZero = "0%";
    VatRatePreferential = 8.0;
    VatLabelPreferential = "8%";
    VatRateBasic = 23.0;
    VatLabelBasic = "23%";
    VatRateExempt = 0.0;
    VatLabelExempt = "ZW";
    VatRateReduced = 6.0;
    VatLabelReduced = "6%";
    // The position in both arrays is the class number 0 to 4, so the two must keep the same order.
    double* rates[] = {&VatRateZero, &VatRatePreferential, &VatRateBasic, &VatRateExempt,
                       &VatRateReduced};
    QString* labels[] = {&VatLabelZero, &VatLabelPreferential, &VatLabelBasic, &VatLabelExempt,
                         &VatLabelReduced};
    for (const DictionaryEntry& e : LV) {
        // LV comes sorted by N1 downwards and then by name, and a later row overwrites an earlier
        // one. If "5%" and "8%" are both stored in class 1, "8%" comes last and becomes the
        // preferential rate. Rates out of force must not take part, or an old one could replace
        // the current one.
        if (e.Pole != "SV" || IsOutOfForceRate(e)) continue;
        const int cls = e.N1Value();
        if (cls < 0 || cls > 4) continue;
        *rates[cls] = e.F1Value();
        *labels[cls] = e.Nazw;
    }

    // The default bank account.
    DefaultBankAccount.clear();
    DefaultBankName.clear();
    for (const DictionaryEntry& e : LV) {
        // The first account marked "T" in the order of LV is taken and the search ends there.
        if (e.Pole == "KB" && e.Pole2 == "T") {
            DefaultBankAccount = e.Nazw;
            DefaultBankName = e.Nazw2;
            DefaultBankSwift = e.Nazw3;
            break;
        }
    }

    // Record counters.
    ClientCount = VariantToInt(Tag("INFO", "ikli"));
    GoodsCount = VariantToInt(Tag("INFO", "itow"));
    ConsignmentGoodsCounter = VariantToInt(Tag("INFO", "ikkom"));
    ConsignmentContractCounter = VariantToInt(Tag("INFO", "iukom"));
    CashOnHandCounter = VariantToFloat(Tag("INFO", "ikasa"));

    // Consignment defaults.
    ConsignmentDefaultsText = Memo("KOMIS");
    const std::pair<const char*, int*> consignment[] = {
        {"PROW", &ConsignmentCommissionPercent}, {"KWYC", &ConsignmentWithdrawalCostPercent},
        {"CZAS", &ConsignmentDurationDays},      {"PDNI", &ConsignmentReductionIntervalDays},
        {"PMAX", &ConsignmentMaxReductions},     {"PPRO", &ConsignmentReductionPercent}};
    for (const auto& [tag, target] : consignment) {
        *target = VariantToInt(TagDefaultOf("KOMIS", tag));
        const int v = VariantToInt(GetTagValue(ConsignmentDefaultsText, tag));
        // The default was put in first and only a number other than 0 replaces it, so a stored 0
        // means the default: "PMAX" stored as 0 leaves 2.
        if (v != 0) *target = v;
    }

    // Synchronisation rules.
    SyncRulesText = Text("SYNCDEF");
    for (const auto& [tag, target] : {std::pair{"KL", &SyncRuleKL}, std::pair{"TO", &SyncRuleTO},
                                      std::pair{"DO", &SyncRuleDO}}) {
        *target = GetTagValue(SyncRulesText, tag);
        // "SYNCDEF" gets no default from Text, so a missing setting as well as a missing tag ends
        // here with "W".
        if (target->isEmpty()) *target = "W";
    }

    // Remote exchange account.
    NetSettings = {Text("NETKONTO"), ReadPassword(Text("NETHASLO")),
                   Text("NETHOST"),  Text("NETPORT"),
                   Text("NETBAZA"),  Text("NETNAZWBAZA"),
                   Text("NETWWW"),   Text("USIEC")};
    // When no database name is stored, it is put together from the two other fields: "db_" and
    // "firma1" give "db_firma1".
    if (NetSettings.NETNAZWBAZA.isEmpty())
        NetSettings.NETNAZWBAZA = NetSettings.NETBAZA + NetSettings.NETKONTO;

    // Online shop.
    ShopSettings.clear();
    // Read with Tag, so missing values get their defaults, "PREF" for instance "ps_". "SV" falls
    // back to VatLabelBasic, which is why this block stands after the VAT classes.
    for (const char* tag : {"KON", "HAS", "SER", "BAZ", "POR", "PREF", "JEZ", "SV", "KEY", "ASK",
                            "APA", "MAG", "RC", "NAZ", "ZONLY"})
        ShopSettings.insert(tag, Tag("PSKLEP", tag));
    ShopSettings["HAS"] = ReadPassword(ShopSettings["HAS"]);
    ShopSettings["KEY"] = ReadPassword(ShopSettings["KEY"]);
    ShopList.MAG = GetTagValue(Memo("SKLEP"), "MAG");
    ShopList.RC = VariantToInt(GetTagValue(Memo("SKLEP"), "RC"));
}

bool Tdane::LoadUsers() {
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT ID, Alias, IDD, AliasD, Imie, Nazw, UP, Prof, NA, Lok, TU FROM " +
                       Tab("uzyt") + " WHERE Anul <> ? OR Anul IS NULL ORDER BY Alias",
                   {"T"})) {
        ShowNotice(LoadFailureText("użytkowników"));
        return false;
    }
    QList<UserEntry> users;
    while (!ds.Eof()) {
        UserEntry u;
        u.Alias = ds.Str("Alias");
        u.ID = ds.Str("ID");
        u.IDD = ds.Str("IDD");
        u.AliasD = ds.Str("AliasD");
        u.Imie = ds.Str("Imie");
        u.Nazw = ds.Str("Nazw");
        u.UP = ds.Str("UP");
        u.Prof = ds.Str("Prof");
        u.NA = ds.Str("NA");
        u.Lok = ds.Str("Lok");
        u.TU = ds.Str("TU");
        users << u;
        ds.Next();
    }
    // Users read in part are dropped and LVu keeps the earlier ones. A cut-off list would make the
    // missing users vanish from the combos and from GetUserId.
    if (ReadFailed(ds, "użytkowników")) return false;
    LVu = std::move(users);
    return true;
}

bool Tdane::LoadFeatures() {
    TDataSet ds;
    // The test on Nr leaves out negative numbers and, by the rules of SQL, rows where Nr is NULL.
    if (!OpenQuery(ds,
                   "SELECT ID, Nr, Nopc, Nwar FROM " + Tab("opc") +
                       " WHERE Nr >= ? AND (Anul <> ? OR Anul IS NULL) ORDER BY Nopc, Nr",
                   {0, "T"})) {
        ShowNotice(LoadFailureText("cech towarów"));
        return false;
    }
    QList<FeatureEntry> features;
    while (!ds.Eof()) {
        // The values are given by position, so their order has to follow the declaration of
        // FeatureEntry.
        features << FeatureEntry{ds.Str("Nopc"), QString::number(ds.Int("Nr")), ds.Str("Nwar"),
                                 ds.Str("ID")};
        ds.Next();
    }
    if (ReadFailed(ds, "cech towarów")) return false;
    LVo = std::move(features);
    return true;
}

bool Tdane::LoadDueReminders() { return LoadDueReminders(QDate::currentDate()); }

bool Tdane::LoadDueReminders(const QDate& today) {
    // Unlike the other loaders this one empties its list first: after a failure there are no
    // reminders, rather than old ones that may have been deleted or put off.
    LVb.clear();
    DueReminderCount = 0;
    TDataSet ds;
    // Takes the whole day, not just what is due now: for 5 March 2024 the limit is "202403052359",
    // so a reminder for 14:30 is loaded in the morning and ShowNextReminder holds it back until
    // its minute. A row without an AlO is for everybody; otherwise AlO must be the current user's
    // alias in any case.
    if (!OpenQuery(ds,
                   "SELECT ID, DatO, Tekst, Alias, AlO, AlN FROM " + Tab("kom") +
                       " WHERE DatO <= ? AND (Ro IS NULL OR Ro = ?) AND (Anul <> ? OR Anul IS "
                       "NULL) AND (AlO IS NULL OR AlO = ? OR UPPER(AlO) = ?) ORDER BY DatO",
                   {DateToStoredText(today) + "2359", "", "T", "", CurrentUserAlias.toUpper()})) {
        ShowNotice(LoadFailureText("przypomnień"));
        return false;
    }
    while (!ds.Eof()) {
        ReminderEntry r;
        r.DatO = ds.Str("DatO");
        r.Tekst = ds.Str("Tekst");
        r.Alias = ds.Str("Alias");
        r.AlO = ds.Str("AlO");
        r.ID = ds.Str("ID");
        r.AlN = ds.Str("AlN");
        LVb << r;
        ds.Next();
    }
    if (ReadFailed(ds, "przypomnień")) {
        LVb.clear();
        return false;
    }
    // ShowNextReminder looks at the first entry alone, so the earliest must be in front by the
    // same text comparison that it uses. Entries with the same moment keep the order of the query.
    std::stable_sort(LVb.begin(), LVb.end(), [](const ReminderEntry& a, const ReminderEntry& b) {
        return a.DatO < b.DatO;
    });
    DueReminderCount = int(LVb.size());
    return true;
}

bool Tdane::LoadClientList() {
    // A background read still under way is taken in first. If it came in afterwards, its older
    // rows would overwrite the ones read here.
    WaitForSessionLists(*this);
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT ID, Alias, NIP, mail FROM " + Tab("klienci") +
                       " WHERE Anul <> ? OR Anul IS NULL ORDER BY Alias",
                   {"T"})) {
        ShowNotice(LoadFailureText("kartoteki klientów"));
        return false;
    }
    QList<ClientEntry> clients;
    QStringList aliases, nips;
    while (!ds.Eof()) {
        const ClientEntry c{ds.Str("Alias"), ds.Str("NIP"), ds.Str("mail"), ds.Str("ID")};
        clients << c;
        // Every client goes into LVkont, but an empty alias or a blank tax number is no use as a
        // suggestion. Repeated values are not filtered out here.
        if (!c.Alias.isEmpty()) aliases << c.Alias;
        if (!c.NIP.trimmed().isEmpty()) nips << c.NIP;
        ds.Next();
    }
    if (ReadFailed(ds, "kartoteki klientów")) return false;
    LVkont = std::move(clients);
    AutoComplete.SLal = std::move(aliases);
    AutoComplete.SLnip = std::move(nips);
    return true;
}

bool Tdane::LoadGoodsLists() {
    WaitForSessionLists(*this);
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT Kod, Nazw, Kat FROM " + Tab("towary") +
                       " WHERE Anul <> ? OR Anul IS NULL ORDER BY Kod",
                   {"T"})) {
        ShowNotice(LoadFailureText("kartoteki towarów"));
        return false;
    }
    AutoCompleteLists a;
    QSet<QString> codes, names, catalogue;
    while (!ds.Eof()) {
        const QString kod = ds.Str("Kod"), nazw = ds.Str("Nazw"), kat = ds.Str("Kat");
        // The sets answer whether a text was met before without searching the growing lists, which
        // would be slow with many goods. The lists keep the order of the codes, and each text
        // appears where it was first met.
        if (!kod.isEmpty() && !codes.contains(kod)) {
            codes.insert(kod);
            a.SLkod << kod;
        }
        if (!nazw.isEmpty() && !names.contains(nazw)) {
            names.insert(nazw);
            a.SLnaz << nazw;
        }
        if (!kat.isEmpty() && !catalogue.contains(kat)) {
            catalogue.insert(kat);
            a.SLkat << kat;
        }
        ds.Next();
    }
    if (ReadFailed(ds, "kartoteki towarów")) return false;
    // Only the three goods lists are replaced. Moving the whole of a over AutoComplete would empty
    // the client lists.
    AutoComplete.SLkod = std::move(a.SLkod);
    AutoComplete.SLnaz = std::move(a.SLnaz);
    AutoComplete.SLkat = std::move(a.SLkat);
    return true;
}

void Tdane::LoadUserAssignments(const QString& alias) {
    Lmaguz.clear();
    UserAgent.clear();
    for (const DictionaryEntry& e : LV) {
        // An empty alias gets no assignments, even from rows whose Pole2 is empty. Of several
        // "AKWUZ" rows the last one counts, while the "MAGUZ" rows are gathered together. An empty
        // Lmaguz means no restriction in FillDictionaryCombo.
        if (e.Pole2 != alias || alias.isEmpty()) continue;
        if (e.Pole == "MAGUZ")
            Lmaguz << e.Nazw;
        else if (e.Pole == "AKWUZ")
            UserAgent = e.Nazw;
    }
}

// ---- Writers -----------------------------------------------------------------------------------

bool Tdane::WriteSettingRow(const QString& key, const QString& text, bool memo,
                            const QString& n1Text, const QString& f1Text, bool reload) {
    // N1 and F1 are written on each save along with the text. A caller that wants to keep the
    // stored numbers has to pass them in.
    const int n1 = VariantToInt(n1Text);
    const double f1 = VariantToFloat(f1Text);
    QString id;
    bool ok = false;
    {
        // The look-up and the write share one transaction, so the choice between updating and
        // inserting rests on the rows found in it. The block ends the transaction before a notice
        // is shown or the settings are reloaded.
        Transaction tx;
        ok = tx.Started();
        QStringList ids;
        if (ok) {
            TDataSet ds;
            ok = OpenQuery(
                ds,
                "SELECT ID FROM " + Tab("defs") + " WHERE Pole = ? AND (Anul <> ? OR Anul IS NULL)",
                {key, "T"});
            for (; ok && !ds.Eof(); ds.Next()) ids << ds.Str("ID");
            // The key's rows read in part would leave a duplicate live, or add one.
            ok = ok && !ds.Failed();
        }
        if (ok && ids.size() > 1) {
            // Duplicates: all of them go (for good when never exchanged), one new row follows.
            ok = UpdateRows("defs", {{"Anul", "T"}, {"Akt", "T"}},
                            "Pole = ? AND (Anul <> ? OR Anul IS NULL)", {key, "T"}) == 1 &&
                 ExecSql("DELETE FROM " + Tab("defs") + " WHERE Pole = ? AND Anul = ? AND Wers = ?",
                         {key, "T", 0}) == 1;
            ids.clear();
        }
        // The text goes to one of two columns. An update leaves the other column as it was, so
        // saving a memo keeps an existing short text; an insert with a memo sets the short text to
        // empty.
        Row values = {{"Pole", key}, {"Pole2", "N"}, {memo ? "Nazw4" : "Nazw", text},
                      {"N1", n1},    {"F1", f1},     {"Nazw2", ""},
                      {"Nazw3", ""}, {"Akt", "T"}};
        if (ok && ids.isEmpty()) {
            id = NewRecordId(key);
            using Cell = std::pair<QString, QVariant>;
            values << Cell("ID", id) << Cell("Anul", "N") << Cell("Wers", 0);
            if (memo) values << Cell("Nazw", "");
            ok = InsertRow("defs", values) == 1;
        } else if (ok) {
            id = ids.first();
            ok = UpdateRowById("defs", values, id) == 1;
        }
        ok = ok && tx.Commit();
    }
    if (!ok) {
        ShowNotice("Nie zapisano ustawienia " + key + "\n\n" + LastExecError);
        return false;
    }
    // The session's copy of the key follows the database at once.
    SettingRow r;
    // The cached row is the starting point only when it is the record just written. After an
    // insert its texts belong to another record and must not be carried over.
    if (const SettingRow* old = Settings().Row(key); old && old->id == id) r = *old;
    r.id = id;
    r.pole2 = "N";
    (memo ? r.nazw4 : r.nazw) = text;
    r.n1 = n1;
    r.f1 = f1;
    r.nazw2.clear();
    r.nazw3.clear();
    Settings().Set(key, r);
    // Without a reload only Settings() knows the new value: LV and the values set by ApplySettings
    // stay as they were. The result of the reload is not passed on, because the setting itself has
    // been saved.
    if (reload) LoadSettings();
    return true;
}

bool Tdane::SaveSetting(const QString& key, const QString& text, const QString& n1Text,
                        const QString& f1Text, bool reload) {
    return WriteSettingRow(key, text, false, n1Text, f1Text, reload);
}

bool Tdane::SaveSettingMemo(const QString& key, const QString& text, const QString& n1Text,
                            const QString& f1Text, bool reload) {
    return WriteSettingRow(key, text, true, n1Text, f1Text, reload);
}

bool Tdane::WriteJournal(const QString& recordId, const QString& type, const QString& operation,
                         const QString& description) {
    Q_UNUSED(recordId);
    // The moment is written so that it sorts as text: 5 March 2024, 14:30:00 becomes
    // "20240305_143000".
    const bool ok =
        InsertRow("dziennik", {{"ID", NewRecordId("DZ")},
                               {"Data", QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss")},
                               {"Typ", type},
                               {"Oper", operation},
                               {"UZ", CurrentUserAlias},
                               {"Opis", description},
                               {"Wers", 0},
                               {"Anul", "N"},
                               {"Akt", "T"}}) == 1;
    if (!ok) ShowNotice("Nie zapisano wpisu dziennika operacji\n\n" + LastExecError);
    return ok;
}

void Tdane::EnsurePhotoFolder() {
    QString folder = Text("PAT").trimmed();
    // A folder that can't be made is reported but still used as PhotoFolder, so a drive that
    // becomes available later works without a new setting. An empty setting leads to "Zdjecia"
    // among the data folders.
    if (!folder.isEmpty()) {
        if (!QDir(folder).exists() && !QDir().mkpath(folder))
            ShowNotice("Nie mam dostępu do folderu zdjęć " + folder);
    } else {
        folder = EnsureDataFolder("Zdjecia");
    }
    // Users of PhotoFolder can append a file name directly, whichever of the two separators the
    // setting ends with.
    if (!folder.endsWith('/') && !folder.endsWith('\\')) folder += '/';
    PhotoFolder = folder;
}

bool Tdane::EnsureDocumentRegister(const QString& kind, const QString& symbol) {
    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("defs") +
                                      " WHERE Pole = ? AND Nazw = ? AND Nazw2 = ? AND (Anul <> ? "
                                      "OR Anul IS NULL)",
                                  {"RF", symbol, kind, "T"});
    // An invalid value means that the query failed, which is not the same as a count of 0. Going
    // on would add a register that may already exist.
    if (!n.isValid()) {
        ShowNotice(LoadFailureText("rejestrów dokumentów"));
        return false;
    }
    if (n.toLongLong() > 0) return true;
    if (InsertRow("defs", {{"ID", NewRecordId(kind)},
                           {"Pole", "RF"},
                           {"Pole2", "N"},
                           {"Nazw", symbol},
                           {"Nazw2", kind},
                           {"Nazw3", ""},
                           {"N1", 0},
                           {"Akt", "T"},
                           {"Anul", "N"},
                           {"Wers", 0}}) != 1) {
        ShowNotice("Nie dodano rejestru " + symbol + "\n\n" + LastExecError);
        return false;
    }
    // The new row reaches LV, and so the register combos, through the reload. A false from here
    // can therefore also mean that the row was added but the settings could not be read again.
    return LoadSettings();
}

// ---- Reminders ---------------------------------------------------------------------------------

bool Tdane::ShowNextReminder() { return ShowNextReminder(QDateTime::currentDateTime()); }

bool Tdane::ShowNextReminder(const QDateTime& now) {
    // One reminder at a time: nothing is handed over during a load, without a window or while the
    // window still shows the previous one.
    if (LVb.isEmpty() || loading_ || !reminderWindow_ || reminderWindow_->IsShown()) return false;
    const ReminderEntry& r = LVb.first();
    // Both are texts of the form yyyyMMddHHmm and compare like moments. At 14:29 a reminder for
    // 14:30 waits. The list is sorted, so when the first is not due yet, none is.
    if (r.DatO > now.toString("yyyyMMddHHmm")) return false;
    ReminderNotice notice;
    notice.Caption = "Przypominacz od " + r.AlN;
    notice.Title = notice.Caption + "  na dn. " + StoredStampToLongText(r.DatO);
    notice.ClientAlias = r.Alias;
    notice.Html = r.Tekst;
    notice.ID = r.ID;
    // r refers to the first entry, so its fields are copied into the notice before it is removed.
    // Once removed, a reminder closed without either button stays away until LoadDueReminders
    // reads it again.
    LVb.removeFirst();
    reminderWindow_->ShowReminder(notice);
    return true;
}

bool Tdane::DeleteReminder(const QString& id) {
    // A reminder already passed on by an exchange stays, cancelled, so the exchange removes it
    // elsewhere too.
    Transaction t;
    // The two statements exclude each other through Wers, so at most one of them finds the row.
    // Both must still return 1, which is therefore a sign of success and not a number of rows. A
    // failure of either leaves the commit undone.
    if (ExecSql("UPDATE " + Tab("kom") +
                    " SET Akt = 'T', Anul = 'T' WHERE ID = ? AND COALESCE(Wers, 0) <> 0",
                {id}) != 1 ||
        ExecSql("DELETE FROM " + Tab("kom") + " WHERE ID = ? AND COALESCE(Wers, 0) = 0", {id}) != 1 ||
        !t.Commit()) {
        ShowNotice("Nie usunięto przypomnienia\n\n" + LastExecError);
        return false;
    }
    // Reads the list again, so the deleted reminder can't come up from memory. The result is that
    // of the reading.
    return LoadDueReminders();
}

bool Tdane::PostponeReminder(const QString& id, int minutes) {
    return PostponeReminder(id, minutes, QDateTime::currentDateTime());
}

bool Tdane::PostponeReminder(const QString& id, int minutes, const QDateTime& now) {
    // The widening to 64 bits comes before the multiplication, so a long delay can't overflow an
    // int. At 14:30 a delay of 15 minutes gives a text ending in "1445"; one past midnight moves
    // the date on as well.
    const QString when = now.addSecs(qint64(minutes) * 60).toString("yyyyMMddHHmm");
    if (UpdateRowById("kom", {{"DatO", when}}, id) != 1) {
        ShowNotice("Nie zapisano przypomnienia\n\n" + LastExecError);
        return false;
    }
    // Uses the day of the given moment and not the clock, so both steps agree. A reminder put off
    // to another day falls outside the reading and leaves LVb.
    return LoadDueReminders(now.date());
}

// ---- Combo fillers -----------------------------------------------------------------------------

void Tdane::FillDictionaryCombo(QComboBox* combo, const QString& kind, const QString& firstText,
                                bool addFirst) const {
    if (!combo) return;
    // Clearing and filling would otherwise send index changes, which the form could take for a
    // choice of the user.
    const QSignalBlocker block(combo);
    combo->clear();
    if (addFirst) combo->addItem(firstText);
    // The user's own warehouses restrict the list only when there are any; a user without
    // assignments sees them all.
    const bool ownWarehouses = kind == "MG" && !Lmaguz.isEmpty();
    int selected = -1;
    for (const DictionaryEntry& e : LV) {
        if (e.Pole != kind) continue;
        if (ownWarehouses && !Lmaguz.contains(e.Nazw)) continue;
        if (kind == "SV" && IsOutOfForceRate(e)) continue;  // kept for old documents only
        combo->addItem(kind == "SW" ? e.Nazw2 : e.Nazw);
        // When several rows are marked "T" the last one is selected. The index is taken from the
        // combo and not from LV, because skipped rows and the first text shift the positions.
        if (e.Pole2 == "T") selected = combo->count() - 1;
    }
    // Without a marked row "SW" prefers "PLN". findText gives -1 when it isn't there, and the next
    // step then selects the first item. An empty combo ends with -1.
    if (selected < 0 && kind == "SW") selected = combo->findText("PLN");
    if (selected < 0 && combo->count() > 0) selected = 0;
    combo->setCurrentIndex(selected);
}

void Tdane::FillVatRateCombo(QComboBox* combo, const QString& kind, const QString& firstText,
                             bool addFirst) const {
    if (!combo) return;
    FillDictionaryCombo(combo, kind, firstText, addFirst);
    // The blocker inside FillDictionaryCombo ended with that call, so the items added here need
    // one of their own. The selection made there is kept, because the extra rates are appended at
    // the end.
    const QSignalBlocker block(combo);
    for (const QString& rate : {VatPercent2010Basic, VatPercent2010Preferential})
        if (!rate.isEmpty()) combo->addItem(rate + "%");
}

void Tdane::FillRegisterCombo(QComboBox* combo, const QString& kinds) const {
    if (!combo) return;
    const QSignalBlocker block(combo);
    combo->clear();
    int own = -1, byDefault = -1;
    for (const DictionaryEntry& e : LV) {
        // kinds is a text searched for the kind of each register. An empty text is contained in
        // any other, so registers without a kind have to be excluded separately.
        if (e.Pole != "RF" || e.Nazw2.isEmpty() || !kinds.contains(e.Nazw2)) continue;
        if (!e.Nazw3.isEmpty() && e.Nazw3 != CurrentUserAlias) continue;
        // The item shows the symbol with DocumentNumberSuffix added. A caller that looks the
        // register up by its symbol has to take the suffix off first.
        combo->addItem(e.Nazw + DocumentNumberSuffix);
        const int i = combo->count() - 1;
        if (own < 0 && !e.Nazw3.isEmpty()) own = i;
        if (byDefault < 0 && e.Pole2 == "T") byDefault = i;
    }
    // The user's own register goes before the one marked as default, and that before the first in
    // the list. An empty combo gets -1.
    combo->setCurrentIndex(own >= 0             ? own
                           : byDefault >= 0     ? byDefault
                           : combo->count() > 0 ? 0
                                                : -1);
}

void Tdane::FillFilterCombo(QComboBox* combo, const QString& kind, bool flag) const {
    if (!combo) return;
    const QSignalBlocker block(combo);
    combo->clear();
    // The two extra lines exist for the kind "GT" alone; for other kinds the flag has no effect.
    if (flag && kind == "GT") combo->addItems({"* WSZYSTKIE", "* NIE PRZYPISANE"});
    for (const DictionaryEntry& e : LV)
        if (e.Pole == kind) combo->addItem(e.Nazw);
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void Tdane::FillCheckListFromDictionary(QListWidget* list, const QString& kind) const {
    if (!list) return;
    const QSignalBlocker block(list);
    for (const DictionaryEntry& e : LV) {
        // The list isn't cleared: names already present are skipped and keep their check marks, so
        // several kinds can be gathered by calling this in turn.
        if (e.Pole != kind || !list->findItems(e.Nazw, Qt::MatchExactly).isEmpty()) continue;
        // Giving the list as the parent both inserts the item and hands its ownership to the list.
        auto* item = new QListWidgetItem(e.Nazw, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void Tdane::FillUserCombo(QComboBox* combo, const QString& level, bool addEmpty,
                          const QString& state, const QString& level2,
                          const QString& level3) const {
    if (!combo) return;
    QSet<QString> levels;
    for (const QString& l : {level, level2, level3}) {
        const QString t = l.trimmed();
        // Blank levels are ignored. If all three are blank the set stays empty and users of any
        // level are listed.
        if (t.isEmpty()) continue;
        levels.insert(t);
        // Two levels bring a second one along: asking for "2" also lists "0", and "5" also lists
        // "4".
        if (t == "2") levels.insert("0");
        if (t == "5") levels.insert("4");
    }
    const QSignalBlocker block(combo);
    combo->clear();
    if (addEmpty) combo->addItem(QString());
    for (const UserEntry& u : LVu) {
        if (!levels.isEmpty() && !levels.contains(u.UP.trimmed())) continue;
        if (!state.isEmpty() && u.NA != state) continue;
        combo->addItem(u.Alias);
    }
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void Tdane::FillRepresentativeCombo(QComboBox* combo, const QString& levelDigits, bool addEmpty,
                                    bool representativesOnly, bool includeInactive) const {
    if (!combo) return;
    const QSignalBlocker block(combo);
    combo->clear();
    if (addEmpty) combo->addItem(QString());
    for (const UserEntry& u : LVu) {
        const QString up = u.UP.trimmed();
        // levelDigits is searched as text, so UP must be exactly one character. An empty one would
        // be found in any text, and a longer one could match a run of digits.
        if (up.size() != 1 || !levelDigits.contains(up)) continue;
        // Only users strictly below the current user's level are offered: with level 3 those of
        // level 2 pass, and those of level 3 do not.
        if (up.toInt() >= CurrentUserLevel) continue;
        if (representativesOnly && u.TU != "P") continue;
        if (!includeInactive && u.NA != "A") continue;
        combo->addItem(u.Alias);
    }
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void Tdane::FillBankAccountCombo(QComboBox* combo) const {
    if (!combo) return;
    const QSignalBlocker block(combo);
    combo->clear();
    int selected = -1;
    for (const DictionaryEntry& e : LV) {
        if (e.Pole != "KB") continue;
        combo->addItem(e.Nazw);
        // The first marked account is selected, the same one that ApplySettings takes as the
        // default.
        if (selected < 0 && e.Pole2 == "T") selected = combo->count() - 1;
    }
    combo->setCurrentIndex(selected >= 0 ? selected : combo->count() > 0 ? 0 : -1);
}

// ---- Look-ups ----------------------------------------------------------------------------------

const DictionaryEntry* Tdane::FindEntry(const QString& kind, const QString& name) const {
    // Returns a pointer into LV, valid until LV is changed. LoadSettings replaces LV, and
    // WriteSettingRow may call it, so the pointer must not be kept across a save. Kind and name
    // have to match exactly, and the first such row wins.
    for (const DictionaryEntry& e : LV)
        if (e.Pole == kind && e.Nazw == name) return &e;
    return nullptr;
}

QString Tdane::GetBankName(const QString& account) const {
    const DictionaryEntry* e = FindEntry("KB", account);
    return e ? e->Nazw2 : QString();
}

QString Tdane::GetBankTagged(const QString& account) const {
    const DictionaryEntry* e = FindEntry("KB", account);
    return MakeTag(e ? e->Nazw2 : QString(), "B") + MakeTag(e ? e->Nazw3 : QString(), "S");
}

bool Tdane::IsBankAccount(const QString& account) const { return FindEntry("KB", account); }

QString Tdane::GetWarehouseName(const QString& symbol) const {
    const DictionaryEntry* e = FindEntry("MG", symbol);
    return e ? e->Nazw2 : QString();
}

double Tdane::GetVatRatePercent(const QString& label) const {
    // A stored row decides, also one out of force, so old documents still get their rate. The
    // fixed labels below serve when the row is missing; any other label gives 0.
    if (const DictionaryEntry* e = FindEntry("SV", label)) return e->F1Value();
    if (label == "22%") return 22;
    if (label == "7%") return 7;
    if (label == "23%") return 23;
    if (label == "8%") return 8;
    return 0;
}

int Tdane::GetVatRateKind(const QString& label) const {
    // Without a row the class follows the label: "8%" gives 1, "22%" and "7%" give 4, and anything
    // else the basic class 2. An unknown label thus has class 2 here but 0 percent in
    // GetVatRatePercent.
    if (const DictionaryEntry* e = FindEntry("SV", label)) return e->N1Value();
    if (label == "8%") return 1;
    if (label == "22%" || label == "7%") return 4;
    return 2;
}

QString Tdane::GetRegisterDocumentKinds(const QString& symbol) const {
    const DictionaryEntry* e = FindEntry("RF", symbol);
    return e ? e->Nazw2 : QString();
}

int Tdane::GetDictionaryNumber2(const QString& kind, const QString& name) const {
    const DictionaryEntry* e = FindEntry(kind, name);
    // -1 means that there is no such entry, which a caller can tell from a stored 0.
    return e ? VariantToInt(e->F2) : -1;
}

void Tdane::SetDictionaryNumber2Cached(const QString& kind, const QString& name,
                                       const QString& text) {
    // Changes the cached row and not the database, so the next LoadSettings brings back the stored
    // number unless the caller has saved it too.
    for (DictionaryEntry& e : LV) {
        if (e.Pole == kind && e.Nazw == name) {
            e.F2 = text;
            return;
        }
    }
}

QString Tdane::GetUserId(const QString& alias) const {
    for (const UserEntry& u : LVu)
        if (u.Alias.compare(alias, Qt::CaseInsensitive) == 0) return u.ID;
    return {};
}

QString Tdane::GetClientMail(const QString& alias) const {
    // The client list may still be on its way from the worker; without the wait an existing client
    // would seem to have no address.
    WaitForSessionLists(*this);
    for (const ClientEntry& c : LVkont)
        if (c.Alias == alias) return c.Mail;
    return {};
}

bool Tdane::MatchesOptionalFilter(const QString& filter, const QString& value) {
    return filter.isEmpty() || filter.compare(value, Qt::CaseInsensitive) == 0;
}

namespace {
QString PostalDigits(QString code) {
    // Brings the ways of writing a code to one form: "00-950", "00 950" and a code with a
    // non-breaking space all become "00950". The file and the look-up both pass through here, so
    // they meet on the same key.
    code.remove(' ');
    code.remove('-');
    code.remove(QChar(0x00A0));
    return code.trimmed();
}
}  // namespace

void Tdane::LoadPostalCodes() {
    postalCodes_.clear();
    postalCodesFrom_ = PostalCodeFile;
    // Set before the file is opened, so a missing file is tried once and not at every look-up.
    // Until PostalCodeFile changes, the look-ups then give an empty city.
    postalCodesLoaded_ = true;
    QFile f(PostalCodeFile);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Bytes that are not valid UTF-8 are read again as Windows-1250. The whole file is decoded one
    // way or the other, not line by line.
    if (utf8.hasError()) text = FromWindows1250(bytes);
    for (const QString& rawLine : text.split('\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('[') || line.startsWith(';') || line.startsWith('#'))
            continue;
        const int eq = line.indexOf('=');
        // Lines without "=" or with nothing before it are skipped. "00-950=Warszawa" is stored as
        // "00950" with "Warszawa", and for a repeated code the first line wins.
        if (eq <= 0) continue;
        const QString code = PostalDigits(line.left(eq));
        if (!code.isEmpty() && !postalCodes_.contains(code))
            postalCodes_.insert(code, line.mid(eq + 1).trimmed());
    }
}

QString Tdane::LookupPostalCodeCity(const QString& postalCode) {
    // Loaded at the first look-up, and again when PostalCodeFile names another file.
    if (!postalCodesLoaded_ || postalCodesFrom_ != PostalCodeFile) LoadPostalCodes();
    return postalCodes_.value(PostalDigits(postalCode));
}

// ---- Auto-complete lists -----------------------------------------------------------------------

void Tdane::AddClientAutoComplete(const QString& alias, const QString& nip) {
    // Must come first: the background lists replace these as a whole, so a text added before they
    // are taken in would be lost.
    WaitForSessionLists(*this);
    if (!nip.trimmed().isEmpty() && !AutoComplete.SLnip.contains(nip)) AutoComplete.SLnip << nip;
    if (!alias.isEmpty() && !AutoComplete.SLal.contains(alias)) AutoComplete.SLal << alias;
}

void Tdane::AddGoodsAutoComplete(const QString& code, const QString& name,
                                 const QString& catalogue) {
    // The same wait as for clients. New texts are appended at the end, and a text already present
    // isn't added again.
    WaitForSessionLists(*this);
    if (!code.isEmpty() && !AutoComplete.SLkod.contains(code)) AutoComplete.SLkod << code;
    if (!name.isEmpty() && !AutoComplete.SLnaz.contains(name)) AutoComplete.SLnaz << name;
    if (!catalogue.isEmpty() && !AutoComplete.SLkat.contains(catalogue))
        AutoComplete.SLkat << catalogue;
}

double VatPercentOfLabel(const QString& label) {
    // With a session the stored rates decide. Without one the number is read from the label
    // itself, so "23%" gives 23.
    if (dane) return dane->GetVatRatePercent(label);
    QString digits = label;
    digits.remove('%');
    return VariantToFloat(digits.trimmed());
}

}  // namespace trovela
