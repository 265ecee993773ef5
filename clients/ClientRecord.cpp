/*
 * Loads client rows into records, checks and saves the records a client card edits, and keeps the
 * rest of the database in step with them. SaveClient ties it together: hints and questions first,
 * then one transaction that repeats the uniqueness checks, writes the row, encrypts an old
 * password, journals an edit and carries a new alias into documents and devices. Loyalty numbers
 * are handed out under the same lock as new and renamed clients. The helpers share LastExecError:
 * several return a plain false or empty value on a failed read, so callers clear it first and test
 * it afterwards. A finished save refreshes the global ChosenClient.
 */
#include "clients/ClientRecord.h"

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Secrets.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The document tables that carry a copy of the client's alias, in the order the rename runs.
const QStringList& AliasDocumentTables() {
    static const QStringList tables = {"faktury", "zakupy", "dok", "spec", "zams", "zamz"};
    return tables;
}
// The document headers among them (they carry the client's identifier in IDk).
const QStringList& ClientDocumentHeaders() {
    // "spec" is left out because its rows are reached through their document: RenameInDocuments
    // matches their IDf against the IDs of these headers.
    static const QStringList tables = {"faktury", "zakupy", "dok", "zams", "zamz"};
    return tables;
}

const char* const VanishedText =
    "Klient został w międzyczasie usunięty z kartoteki - zmiany nie zostały zapisane";
const char* const PasswordNotStoredText =
    "Nie można zaszyfrować hasła w sklepie internetowym - klient nie został zapisany";

// Empty texts are written as empty texts, not as NULL.
Row WithEmptyTexts(Row row) {
    // Only text values are touched; numbers keep their type. The Nazw2 entry of ClientRowValues, a
    // null QString, becomes "" here.
    for (auto& [column, value] : row)
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            value = QString("");
    return row;
}

// The columns a card writes, with the values the record gives (StoreFields). created: a new row.
Row ClientRowValues(const TClientRecord& r, ClientCard card, const QString& storedPassword,
                    bool created) {
    // Both cards write these columns. Nazw2 is emptied on each save, so the whole name has to be
    // in Nazw by then. The yes/no columns are forced to "T" or "N", whatever else the record
    // holds.
    Row row = {
        {"Alias", r.Alias},
        {"Nazw", r.Nazw},
        {"Nazw2", QString()},
        {"Gr", r.Gr},
        {"Ulic", r.Ulic},
        {"KodP", r.KodP},
        {"Mias", r.Mias},
        {"KAdr", r.KAdr == "T" ? QString("T") : QString("N")},
        {"KUlic", r.KUlic},
        {"KKodP", r.KKodP},
        {"KMias", r.KMias},
        {"T1", r.T1},
        {"T2", r.T2},
        {"Tk", r.Tk},
        {"Mail", r.Mail},
        {"GG", r.GG},
        {"NIP", r.NIP},
        {"Reg", r.Reg},
        {"OsU", r.OsU},
        {"Bank", r.Bank},
        {"BankN", r.BankN},
        {"Rodz", r.Rodz},
        {"REGPES", r.REGPES},
        {"RR", r.RR},
        {"Cen", r.Cen},
        {"Fp", r.Fp},
        {"Dni", r.Dni},
        {"notk", r.notk},
        {"Rab", RoundTo(2, r.Rab)},
        {"AdrD", r.AdrD.left(199)},
        {"Blok", r.Blok == "T" ? QString("T") : QString("N")},
        {"DZ", NowStampText()},
        {"UZ", CurrentUserAlias},
        {"Akt", QString("T")},
    };
    if (card == ClientCard::Full) {
        // A requested password change decides the flag by the new password alone: an empty new one
        // gives iNET "N", and Hasl is then written empty too. Without a change the flag repeats
        // whether the row already had a password.
        const bool hasPassword =
            r.ChangeShopPassword ? !r.NewShopPassword.isEmpty() : r.HasShopPassword;
        row << std::pair<QString, QVariant>{"NIPx", r.NIPx.toUpper()}
            << std::pair<QString, QVariant>{"Stat", r.Stat}
            << std::pair<QString, QVariant>{"refer", r.refer}
            << std::pair<QString, QVariant>{"kraj", r.kraj}
            << std::pair<QString, QVariant>{"WWW", ClientWebAddress(r.WWW)}
            << std::pair<QString, QVariant>{"osoba", r.osoba}
            << std::pair<QString, QVariant>{"iNET", hasPassword ? QString("T") : QString("N")}
            << std::pair<QString, QVariant>{"Ceg", r.Ceg}
            << std::pair<QString, QVariant>{"OW", r.OW}
            << std::pair<QString, QVariant>{"Kat", r.Kat}
            << std::pair<QString, QVariant>{"Ks", r.Ks}
            << std::pair<QString, QVariant>{"ksk", r.ksk};
        // Points and password go into the row only when they are meant to change. Otherwise the
        // columns are absent from the update and the stored values stay, instead of being
        // overwritten with what the card loaded earlier.
        if (created || r.ChangePoints) row << std::pair<QString, QVariant>{"pkt", r.pkt};
        if (r.ChangeShopPassword) row << std::pair<QString, QVariant>{"Hasl", storedPassword};
    }
    return WithEmptyTexts(row);
}

// The record as the row now holds it after the write (what the chosen-client values copy).
TClientRecord WrittenRecord(const TClientRecord& r) {
    // Repeats what ClientRowValues does to the second name and the discount, so that the
    // chosen-client values agree with the table.
    TClientRecord w = r;
    w.Nazw2.clear();
    w.Rab = RoundTo(2, r.Rab);
    return w;
}

// Carries the new alias into the documents of the client. When no other client bears the old
// alias, every document row with the old alias is this client's; when another one does, only the
// rows of this client's documents (by IDk, and the lines of those documents) are renamed, so the
// two clients' documents are never joined under one alias.
bool AliasShared(const QString& clientId, const QString& alias, bool& shared) {
    // Cancelled clients count as well, since there is no condition on Anul: their documents bear
    // the alias too. The count comes back in `shared`, while the return value says whether it
    // could be read, so a failed read is not taken for "not shared".
    const QVariant others = QueryValue(
        "SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE Alias = ? AND ID <> ?",
        {alias, clientId});
    shared = VariantToInt(others) > 0;
    return others.isValid();
}

bool RenameInDocuments(const QString& clientId, const QString& oldAlias, const QString& newAlias,
                       bool shared) {
    const Row values = {{"Alias", newAlias}, {"Akt", QString("T")}};
    for (const QString& table : AliasDocumentTables()) {
        // The values must follow the order of the question marks. For "spec" with a shared alias
        // that is the old alias and then the client's ID five times, once for each header table in
        // the UNION. The headers are picked by IDk and not by alias, so it does not matter that
        // some of them were renamed earlier in this loop.
        QString where = "Alias = ?";
        QVariantList params = {oldAlias};
        if (shared) {
            if (table == "spec") {
                QStringList heads;
                for (const QString& h : ClientDocumentHeaders()) {
                    heads << "SELECT ID FROM " + Tab(h) + " WHERE IDk = ?";
                    params << clientId;
                }
                where += " AND IDf IN (" + heads.join(" UNION ") + ")";
            } else {
                where += " AND IDk = ?";
                params << clientId;
            }
        }
        // Stops at the first table that fails; the tables already renamed depend on the caller's
        // transaction to be undone.
        if (!UpdateRows(table, values, where, params)) return false;
    }
    return true;
}

// A shop password kept in the clear (written before passwords were encrypted) is replaced by
// its stored form. Nothing to do, or no key to encrypt with, leaves the row as it is.
bool EncryptLegacyPassword(const QString& id) {
    const QString stored =
        QueryValue("SELECT Hasl FROM " + Tab("klienci") + " WHERE ID = ?", {id}).toString();
    if (stored.isEmpty() || IsStoredPassword(stored)) return true;
    const QString encrypted = StorePassword(stored);
    if (encrypted.isEmpty()) return true;
    return UpdateRowById("klienci", {{"Hasl", encrypted}}, id) == 1;
}

// The client's devices and meter readings follow its alias: those bound to its identifier (also
// the ones recorded on the card of a new client before its first save) and, when no other client
// bears the old alias, those of older installations found by that alias alone, which are bound
// to the identifier now.
bool RebindDeviceRecords(const QString& clientId, const QString& oldAlias, const QString& newAlias,
                         bool shared) {
    const QString kinds = " AND Ro IN (?, ?)";
    // Rows bound by identifier get the alias whatever else is true, because IDzzs leaves no doubt
    // whose they are.
    if (!UpdateRows("ewid", {{"Alias", newAlias}}, "IDzzs = ?" + kinds,
                    {clientId, QString("u"), QString("licz")}))
        return false;
    // From here on rows are claimed by alias alone, which is sound only when one client bears it.
    // A row with another client's IDzzs is left out by the condition below; one with NULL or an
    // empty IDzzs gets this client's ID.
    if (shared || oldAlias.isEmpty() || oldAlias == newAlias) return true;
    return UpdateRows("ewid", {{"Alias", newAlias}, {"IDzzs", clientId}},
                      "Alias = ?" + kinds + " AND (IDzzs IS NULL OR IDzzs = ?)",
                      {oldAlias, QString("u"), QString("licz"), QString("")}) != 0;
}

bool SaveShortCardCounters() {
    // Counts the live clients afresh instead of adding one, so clients saved by other workstations
    // are included. If the count cannot be read, the global ClientCount keeps its old value.
    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE Anul <> ?",
                                  {QString("T")});
    if (!n.isValid()) return false;
    ClientCount = VariantToInt(n);
    if (!dane) return true;
    return dane->SaveSettingMemo("INFO", MakeTag(QString::number(ClientCount), "ikli") +
                                             MakeTag(QString::number(GoodsCount), "itow"));
}

}  // namespace

// ---- loading ----------------------------------------------------------------------------------

QString ClientRecordColumns() {
    // The stored password is not selected; the row only tells by HasHasl whether there is one,
    // NULL and '' both meaning none. ClientRecordFromRow looks for that name, so the two must
    // change together.
    return "ID, Alias, Nazw, Nazw2, Rodz, Stat, NIP, NIPx, Reg, REGPES, RR, refer, Ulic, KodP, "
           "Mias, KAdr, KUlic, KKodP, KMias, AdrD, kraj, T1, T2, Tk, Mail, GG, WWW, osoba, OsU, "
           "Bank, BankN, iNET, Fp, Dni, Cen, Rab, Blok, Gr, Ceg, OW, Kat, Ks, notk, ksk, pkt, "
           "Wasp, Zasp, Obr, DZr, DZ, UZ, Akt, Anul, Wers, "
           "CASE WHEN Hasl IS NULL OR Hasl = '' THEN 'N' ELSE 'T' END AS HasHasl";
}

TClientRecord ClientRecordFromRow(const TDataSet& ds) {
    TClientRecord r;
    // Each reader skips a column the data set lacks, leaving the record's default, so a narrower
    // SELECT can be passed in as well.
    auto str = [&](const char* name, QString& into) {
        if (ds.HasField(name)) into = ds.Str(name);
    };
    auto num = [&](const char* name, int& into) {
        if (ds.HasField(name)) into = VariantToInt(ds.Field(name));
    };
    auto flt = [&](const char* name, double& into) {
        if (ds.HasField(name)) into = ds.Float(name);
    };
    str("ID", r.ID);
    str("Alias", r.Alias);
    str("Nazw", r.Nazw);
    str("Nazw2", r.Nazw2);
    str("Rodz", r.Rodz);
    num("Stat", r.Stat);
    str("NIP", r.NIP);
    str("NIPx", r.NIPx);
    str("Reg", r.Reg);
    str("REGPES", r.REGPES);
    str("RR", r.RR);
    str("refer", r.refer);
    str("Ulic", r.Ulic);
    str("KodP", r.KodP);
    str("Mias", r.Mias);
    str("KAdr", r.KAdr);
    str("KUlic", r.KUlic);
    str("KKodP", r.KKodP);
    str("KMias", r.KMias);
    str("AdrD", r.AdrD);
    str("kraj", r.kraj);
    str("T1", r.T1);
    str("T2", r.T2);
    str("Tk", r.Tk);
    str("Mail", r.Mail);
    str("GG", r.GG);
    str("WWW", r.WWW);
    str("osoba", r.osoba);
    str("OsU", r.OsU);
    str("Bank", r.Bank);
    str("BankN", r.BankN);
    str("iNET", r.iNET);
    str("Fp", r.Fp);
    num("Dni", r.Dni);
    // A NULL price level becomes -1, which keeps it apart from a stored level 0.
    if (ds.HasField("Cen")) r.Cen = ds.Field("Cen").isNull() ? -1 : VariantToInt(ds.Field("Cen"));
    flt("Rab", r.Rab);
    str("Blok", r.Blok);
    str("Gr", r.Gr);
    str("Ceg", r.Ceg);
    str("OW", r.OW);
    str("Kat", r.Kat);
    str("Ks", r.Ks);
    str("notk", r.notk);
    str("ksk", r.ksk);
    num("pkt", r.pkt);
    flt("Wasp", r.Wasp);
    flt("Zasp", r.Zasp);
    flt("Obr", r.Obr);
    str("DZr", r.DZr);
    str("DZ", r.DZ);
    str("UZ", r.UZ);
    str("Akt", r.Akt);
    str("Anul", r.Anul);
    num("Wers", r.Wers);
    if (ds.HasField("HasHasl")) r.HasShopPassword = ds.Str("HasHasl").trimmed() == "T";
    return r;
}

// Finds cancelled clients too, unlike the look-up by alias. On false, for a failed query or no
// row, `record` is left as it was.
bool LoadClientRecord(const QString& id, TClientRecord& record) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT " + ClientRecordColumns() + " FROM " + Tab("klienci") +
                           " WHERE ID = ?",
                   {id}) ||
        ds.Eof())
        return false;
    record = ClientRecordFromRow(ds);
    return true;
}

// Restricted to live clients, because a cancelled client may bear the same alias as a live one:
// AliasTaken ignores cancelled rows.
bool LoadClientRecordByAlias(const QString& alias, TClientRecord& record) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT " + ClientRecordColumns() + " FROM " + Tab("klienci") +
                           " WHERE Alias = ? AND Anul <> ?",
                   {alias, QString("T")}) ||
        ds.Eof())
        return false;
    record = ClientRecordFromRow(ds);
    return true;
}

QString ReadClientShopPassword(const QString& id) {
    const QVariant v = QueryValue("SELECT Hasl FROM " + Tab("klienci") + " WHERE ID = ?", {id});
    const QString stored = v.toString();
    // An empty result covers an unknown client, a client without a password and a failed read
    // alike.
    if (stored.isEmpty()) return {};
    return ReadPassword(stored);
}

// ---- values written ---------------------------------------------------------------------------

QString MakeClientTags(bool daysFromReceipt, bool noContact, const QString& dow, const QString& dn,
                       const QString& prz) {
    // The two flags leave a tag only when set, while DOW, DN and PRZ are passed to MakeTag in
    // every case. SetChosenClientFromRecord reads the D tag back from RR.
    QString rr;
    if (daysFromReceipt) rr += MakeTag("T", "D");
    if (noContact) rr += MakeTag("N", "K");
    rr += MakeTag(dow, "DOW") + MakeTag(dn, "DN") + MakeTag(prz, "PRZ");
    return rr;
}

// The prefix is recognised in either letter case and not doubled. LengthHint measures the result
// of this method, so the stored form is the one that has to fit.
QString ClientWebAddress(const QString& www) {
    if (www.startsWith("http://", Qt::CaseInsensitive)) return www;
    return "http://" + www;
}

// Five zeros and the seven characters of the card make the twelve digits of an EAN-13, and the
// check digit is the thirteenth. Card "0100001" gives "000000100001", weighted sum 1 + 3 = 4,
// check digit 6, so "0000001000016". Any other length gives an empty text.
QString LoyaltyBarcode(const QString& cardNumber) {
    if (cardNumber.length() != 7) return {};
    const QString twelve = "00000" + cardNumber;
    return twelve + Ean13CheckDigit(twelve);
}

// Takes the highest number of the branch and adds one. For branch 3 the pattern is "03_____"; if
// the highest is "0300041", characters 3 to 7 give 41 and the result is "0300042". Text order
// equals number order because the width is fixed. With no row, and also when the query fails,
// counting starts at 1, so the caller has to check LastExecError. Nothing is reserved here: the
// number must be written under the same lock.
QString NextLoyaltyCardNumber(int branch) {
    const QString prefix = PadZeros(QString::number(branch), 2);
    TDataSet ds;
    int next = 1;
    // Only the card numbers of the branch's form (seven digits) count: a number typed by hand with
    // letters or more digits would otherwise sort first and start the running number again.
    if (OpenQuery(ds, "SELECT TOP 1 ksk FROM " + Tab("klienci") + " WHERE ksk LIKE ? AND " +
                          DigitsOnly("ksk") + " ORDER BY ksk DESC",
                  {prefix + "_____"}) &&
        !ds.Eof())
        next = VariantToInt(ds.Str("ksk").mid(2, 5)) + 1;
    return prefix + PadZeros(QString::number(next), 5);
}

// Every caller uses the one lock key, so a client save and a card number assignment wait for each
// other. On failure LastExecError takes the error of the locked run; a caller whose work returned
// false on purpose must look at its own flags before showing that text.
bool RunUnderClientKeyLock(const std::function<bool()>& work) {
    SessionRunner run;
    const NumberedSave s = SaveUnderLocks(run, {NumberLockKey("klienci", "klucze", "", "")},
                                          [&](StatementRunner&) { return work(); });
    if (!s.ok) LastExecError = s.error;
    return s.ok;
}

QString AssignLoyaltyCardNumber(const QString& clientId, int branch) {
    QString number;
    bool missing = false;
    const bool ok = RunUnderClientKeyLock([&] {
        // The results are reset inside the work, so that a repeated run would not start from the
        // values of an earlier one.
        number.clear();
        missing = false;
        const QVariant n =
            QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE ID = ?", {clientId});
        if (!n.isValid()) return false;
        if (VariantToInt(n) == 0) {
            missing = true;  // a new client not yet saved: nothing written
            return true;
        }
        // NextLoyaltyCardNumber reports a failed query only through LastExecError. Without
        // clearing it here and testing it below, an old error would block the assignment, or a
        // failed look-up would write number 1 again.
        LastExecError.clear();
        number = NextLoyaltyCardNumber(branch);
        return LastExecError.isEmpty() && UpdateRowById("klienci", {{"ksk", number}}, clientId) == 1;
    });
    // Both a missing client and a failure return an empty text. An empty LastExecError is what
    // tells the caller that the client is simply not saved yet.
    if (ok && missing) LastExecError.clear();
    return ok && !missing ? number : QString();
}

// ---- checks -----------------------------------------------------------------------------------

TClientHint RequiredFieldHint(const QString& alias, const QString& name) {
    // Blanks alone count as empty. The alias is asked for first, so when both are missing the user
    // is led to that field; an empty hint means both are present.
    if (alias.trimmed().isEmpty()) return {ClientField::Alias, "Należy wprowadzić nazwę skrótową"};
    if (name.trimmed().isEmpty()) return {ClientField::Name, "Należy wprowadzić nazwę pełną"};
    return {};
}

TClientHint LengthHint(const TClientRecord& r, ClientCard card) {
    if (r.Nazw.length() > 200)
        return {ClientField::Name, "Nazwa pełna może mieć najwyżej 200 znaków"};
    if (card == ClientCard::Full && ClientWebAddress(r.WWW).length() > 50)
        return {ClientField::Web, "Adres www może mieć najwyżej 50 znaków (razem z http://)"};
    return {};
}

QString NipQuestionText(NipQuestion q) {
    switch (q) {
        case NipQuestion::InvalidNip:
            return "Niepoprawny NIP\rczy zapisać klienta mimo tego ?";
        case NipQuestion::MissingNip:
            return "Nie wprowadzono nr NIP\rczy zapisać klienta mimo tego ?";
        case NipQuestion::None:
            break;
    }
    return {};
}

// An empty prefix counts as Polish, and blanks and letter case are ignored: " pl " is not foreign,
// "DE" is.
bool IsForeignNipPrefix(const QString& prefix) {
    const QString p = prefix.trimmed().toUpper();
    return !p.isEmpty() && p != "PL";
}

// The order of the tests matters. An empty number is settled first, then a filled `reg` or, on the
// full card, a foreign prefix excuses the number from the check, and only then is it validated.
// The short card does not write NIPx, so a prefix in its record does not excuse anything.
NipQuestion NipCheck(const QString& nip, const QString& reg, const QString& prefix, ClientCard card,
                     bool missingNipApplies) {
    if (nip.trimmed().isEmpty()) return missingNipApplies ? NipQuestion::MissingNip : NipQuestion::None;
    if (!reg.isEmpty()) return NipQuestion::None;
    if (card == ClientCard::Full && IsForeignNipPrefix(prefix)) return NipQuestion::None;
    return IsValidNip(nip) ? NipQuestion::None : NipQuestion::InvalidNip;
}

// A milder test than NipCheck: an empty number is not wrong here, and neither `reg` nor the kind
// of card is considered.
bool NipLooksWrong(const QString& nip, const QString& prefix) {
    if (IsForeignNipPrefix(prefix) || nip.trimmed().isEmpty()) return false;
    return !IsValidNip(nip);
}

bool BankAccountLooksWrong(const QString& account) {
    QString a = account;
    // Blanks, hyphens and no-break spaces (0xA0, common in pasted text) are only grouping. An
    // account that is empty without them is not reported.
    a.remove(' ').remove('-').remove(QChar(0xA0));
    if (a.isEmpty()) return false;
    return !IsValidIban(a);
}

// Pass the client's own ID when it already has a row, or that row could count as the duplicate; an
// empty ID compares with every live client. A failed query also returns false, so clear
// LastExecError before the call and test it after.
bool AliasTaken(const QString& alias, const QString& excludeId) {
    QString sql = "SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE Alias = ? AND Anul <> ?";
    QVariantList params = {alias, QString("T")};
    if (!excludeId.isEmpty()) {
        sql += " AND ID <> ?";
        params << excludeId;
    }
    return VariantToInt(QueryValue(sql, params)) > 0;
}

QString AliasTakenText(const QString& alias) {
    return "Klient z nazwą skrótowa " + alias + " już jest zapisany";
}

// `found` is needed besides the alias because a matching client may have an empty one. Cancelled
// clients match too. As with AliasTaken, a failed query looks like "no match" until LastExecError
// is tested.
QString DuplicateNipAlias(const QString& nip, bool* found) {
    TDataSet ds;
    const bool hit =
        OpenQuery(ds, "SELECT TOP 1 Alias FROM " + Tab("klienci") + " WHERE NIP = ?", {nip}) &&
        !ds.Eof();
    if (found) *found = hit;
    return hit ? ds.Str("Alias") : QString();
}

QString DuplicateNipQuestion(const QString& nip, const QString& alias) {
    return "Klient z NIP'em " + nip + " już jest zapisany [" + alias + "], czy zapisać mimo to?";
}

// ---- chosen-client values ---------------------------------------------------------------------

void SetChosenClientFromCard(const TClientRecord& w, ClientCard card, bool created) {
    // An edit leaves the chosen ID alone; only a new client brings one. The short card likewise
    // keeps the payment, price level and sales agent values already chosen.
    if (created) ChosenClient.ID = w.ID;
    ChosenClient.Alias = w.Alias;
    ChosenClient.Name = w.Nazw;
    ChosenClient.Street = w.Ulic;
    ChosenClient.PostalCode = w.KodP;
    ChosenClient.City = w.Mias;
    ChosenClient.Phone = w.T1;
    ChosenClient.Mail = w.Mail;
    if (card == ClientCard::Full) {
        ChosenClient.PaymentForm = w.Fp;
        ChosenClient.PaymentDays = w.Dni;
        ChosenClient.PriceLevel = w.Cen;
        ChosenClient.SalesRep = w.OW;
    }
}

void SetChosenClientFromRecord(const TClientRecord& r) {
    TChosenClient& c = ChosenClient;
    c.Alias = r.Alias;
    c.ID = r.ID;
    c.NIP = r.NIP;
    c.NIPPrefix = r.NIPx;
    c.Name = r.Nazw;
    const QString name2 = r.Nazw2;
    // The second part carries its own leading blank, so joining Name and Name2 gives a proper
    // name, with no trailing blank when there is no second part.
    c.Name2 = name2.isEmpty() ? QString() : " " + name2;
    c.PostalCode = r.KodP;
    c.City = r.Mias;
    c.Street = r.Ulic;
    c.Person = r.osoba;
    c.Phone = r.T1;
    c.Mail = r.Mail;
    c.Area = r.Ceg;
    c.Blocked = r.Blok;
    c.IdKind = IdKindIndex(r.REGPES);
    c.Note = r.notk;
    c.InvoiceReceiver = r.OsU;
    c.IdNumber = r.Reg;
    c.Country = r.kraj;
    c.Group = r.Gr;
    c.PriceLevel = r.Cen;
    c.Tags = r.RR;
    c.Bank = r.Bank;
    c.Account = r.BankN;
    c.HasCorrAddress = r.KAdr;
    c.CorrStreet = r.KUlic;
    c.CorrCity = r.KMias;
    c.CorrPostalCode = r.KKodP;
    c.DeliveryAddress = r.AdrD;
    c.Discount = RoundTo(2, r.Rab);
    c.PaymentForm = r.Fp;
    c.PaymentDays = r.Dni;
    c.SalesRep = r.OW;
    c.DaysFromReceipt = GetTagValue(r.RR, "D");
}

// ---- the save ---------------------------------------------------------------------------------

TClientSaveResult SaveClient(const TClientSaveRequest& q) {
    // A hint, a "no" from the user, a taken alias or a password that cannot be encrypted returns
    // the outcome as constructed here; only Saved, Failed and Vanished are set explicitly.
    TClientSaveResult result;
    const TClientRecord& r = q.record;

    // Required fields, then the tax id.
    result.hint = RequiredFieldHint(r.Alias, r.Nazw);
    if (result.hint.field == ClientField::None) result.hint = LengthHint(r, q.card);
    if (result.hint.field != ClientField::None) return result;
    const NipQuestion nq = NipCheck(r.NIP, r.Reg, r.NIPx, q.card, q.missingNipApplies);
    if (nq != NipQuestion::None && AskYesNoDefaultNo(NipQuestionText(nq)) != mrYes) return result;

    if (q.mode != "N" && q.mode != "E") {  // view: nothing is written
        result.outcome = ClientSaveOutcome::Saved;
        return result;
    }
    const bool created = q.mode == "N";
    const QString alias = r.Alias;
    const QString oldAlias = q.loadedAlias;
    // The comparison is exact, so a change of letter case alone is a rename too, with the lock and
    // the rewriting of the documents.
    const bool renamed = !created && alias != oldAlias;
    // Only a new client is checked for a repeated tax id, and a number made of hyphens alone
    // counts as empty.
    const bool checkNip = created && !RemoveChar(r.NIP, '-').isEmpty();

    // The alias belongs to one live client only: checked for a new client and for a changed one.
    // A check that cannot be read stops the save: it never counts as passed.
    auto checkFailed = [&] {
        // Relies on LastExecError being cleared just before the query; otherwise an error from
        // earlier work would stop this save.
        if (LastExecError.isEmpty()) return false;
        ShowNotice("Nie zapisano klienta:\r" + LastExecError);
        result.outcome = ClientSaveOutcome::Failed;
        return true;
    };
    if (created || renamed) {
        LastExecError.clear();
        const bool taken = AliasTaken(alias, created ? QString() : r.ID);
        if (checkFailed()) return result;
        if (taken) {
            ShowNotice(AliasTakenText(alias));
            return result;
        }
    }
    // Whether the user has been asked about a client with the same tax id (and said yes).
    bool nipAsked = false;
    if (checkNip) {
        bool found = false;
        LastExecError.clear();
        const QString other = DuplicateNipAlias(r.NIP, &found);
        if (checkFailed()) return result;
        if (found && AskYesNo(DuplicateNipQuestion(r.NIP, other)) != mrYes) return result;
        nipAsked = found;
    }

    QString storedPassword;
    // Encrypted before the transaction, so a failure here ends the save with nothing written. An
    // empty new password skips this and leaves storedPassword empty, which removes the password.
    if (q.card == ClientCard::Full && r.ChangeShopPassword && !r.NewShopPassword.isEmpty()) {
        storedPassword = StorePassword(r.NewShopPassword);
        if (storedPassword.isEmpty()) {
            ShowNotice(PasswordNotStoredText);
            return result;
        }
    }

    const Row values = ClientRowValues(r, q.card, storedPassword, created);
    // Another workstation may give a client the same alias (or the same tax id) between the checks
    // above and the write: for a new or renamed client the checks run again inside the
    // transaction, under the lock of the client keys, and the write follows them before anyone
    // else can check. What the checks find is told (or asked) after the transaction, with nothing
    // held.
    const bool locked = created || renamed;
    // Only a "yes" to the tax id question repeats the loop. It sets nipAsked, which switches that
    // check off, so there are at most two passes; every other result leaves the loop.
    for (;;) {
        bool aliasTaken = false, vanished = false, nipFound = false;
        QString otherAlias;
        auto write = [&]() -> bool {
            // Reset on each run, because the code after the transaction decides by these flags
            // which message to show.
            aliasTaken = vanished = nipFound = false;
            if (locked) {
                LastExecError.clear();
                aliasTaken = AliasTaken(alias, created ? QString() : r.ID);
                if (!LastExecError.isEmpty() || aliasTaken) return false;
                if (checkNip && !nipAsked) {
                    otherAlias = DuplicateNipAlias(r.NIP, &nipFound);
                    if (!LastExecError.isEmpty() || nipFound) return false;
                }
            }
            if (!created) {
                // Looked up before the update so that a deleted client can be told apart from a
                // failed write, which gets a different message and outcome.
                const QVariant n =
                    QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + " WHERE ID = ?", {r.ID});
                if (!n.isValid()) return false;
                if (VariantToInt(n) == 0) {
                    vanished = true;
                    return false;
                }
            }
            if (created) {
                // Adds the columns ClientRowValues leaves out. The ID comes from the caller, so
                // devices recorded under it before the first save are found by
                // RebindDeviceRecords.
                Row row = {{"ID", r.ID}, {"Anul", QString("N")}, {"Wers", 0}};
                row << values;
                if (InsertRow("klienci", row) != 1) return false;
            } else if (UpdateRowById("klienci", values, r.ID) != 1) {
                return false;
            }
            // Skipped when this save has just written Hasl itself; otherwise an edit is the
            // occasion to convert an old clear password.
            if (!created && !(q.card == ClientCard::Full && r.ChangeShopPassword) &&
                !EncryptLegacyPassword(r.ID))
                return false;
            // The journal entry belongs to the same transaction: if it cannot be written, the edit
            // fails as a whole.
            if (!created && dane && !dane->WriteJournal(r.ID, "KON", "E", alias)) return false;
            bool shared = false;
            // `shared` must be known before the documents and devices are touched, as it decides
            // whether rows may be matched by alias alone.
            if (renamed && !AliasShared(r.ID, oldAlias, shared)) return false;
            if (renamed && !alias.isEmpty() && !RenameInDocuments(r.ID, oldAlias, alias, shared))
                return false;
            return !(created || renamed) || RebindDeviceRecords(r.ID, oldAlias, alias, shared);
        };
        bool ok = false;
        if (locked) {
            ok = RunUnderClientKeyLock(write);
        } else {
            Transaction t;
            // An edit that keeps its alias cannot break uniqueness, so it takes no key lock.
            // Commit is reached only when every step of the write succeeded.
            ok = t.Started() && write() && t.Commit();
        }
        if (ok) break;
        // The flags are tested before the general failure message, since in these cases the write
        // stopped by its own decision and LastExecError may say nothing useful.
        if (aliasTaken) {
            ShowNotice(AliasTakenText(alias));
            return result;
        }
        if (nipFound) {
            // Saved meanwhile by another workstation: asked now, and the save runs again.
            if (AskYesNo(DuplicateNipQuestion(r.NIP, otherAlias)) != mrYes) return result;
            nipAsked = true;
            continue;
        }
        if (vanished) {
            ShowNotice(VanishedText);
            result.outcome = ClientSaveOutcome::Vanished;
            return result;
        }
        ShowNotice("Nie zapisano klienta:\r" + LastExecError);
        result.outcome = ClientSaveOutcome::Failed;
        return result;
    }

    if (created) {
        // Done only after the save has gone through, so neither the suggestions nor the counters
        // include a client whose write was undone.
        if (dane) dane->AddClientAutoComplete(alias, r.NIP);
        if (q.card == ClientCard::Full)
            UpdateClientCount();
        else
            SaveShortCardCounters();
    }
    SetChosenClientFromCard(WrittenRecord(r), q.card, created);
    result.outcome = ClientSaveOutcome::Saved;
    return result;
}

}  // namespace trovela
