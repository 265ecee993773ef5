// Start-up step 2 and the firm combo (the firm list, the prefix, the schema upgrade, the session
// and the firm's own data) and the log-in (the built-in administrator, the log-in dialog, the
// check of the name and password, the user's level, rights and session row).
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Secrets.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/forms/EntryDialog.h"
#include "database/FirmSetup.h"
#include "database/Schema.h"
#include "shell/FormFactory.h"
#include "shell/Rights.h"
#include "shell/Startup.h"
#include "shell/UserAdmin.h"
#include "shell/TFOS.h"
#include "shell/TFlog.h"
#include "shell/Tdane.h"

namespace trovela {

// ---- The firm's own data
// -------------------------------------------------------------------------

QString TFirmRecord::BranchCaption() const {
    const QString k = ODDz.trimmed().toUpper();
    if (k == "H") return "Hurtownia";
    if (k == "T") return "Oddział";
    if (k == "W") return "Warsztat";
    if (k == "K") return "Adres Korespondencyjny";
    if (k == "B") return "Biuro Handlowe";
    return {};
}

// A field of blanks counts as empty and passes the choice on. Mias is the last resort and is
// returned even when it is empty.
QString TFirmRecord::IssuePlace() const {
    if (!MiasW.trimmed().isEmpty()) return MiasW;
    if (!ODMias.trimmed().isEmpty()) return ODMias;
    return Mias;
}

// A failed query and a missing firm both give nullopt. When several live rows share the alias, the
// first by NS is taken.
std::optional<TFirmRecord> ReadFirmRecord(const QString& prefix) {
    TDataSet q;
    // The IS NULL part is needed because in SQL a comparison with NULL is not true, so a row whose
    // Anul was never filled would otherwise be dropped.
    if (!OpenQuery(q,
                   "SELECT * FROM firmy WHERE LOWER(Alias) = ? AND (Anul <> ? OR Anul IS NULL) "
                   "ORDER BY NS",
                   {prefix.trimmed().toLower(), "T"}) ||
        q.Eof())
        return std::nullopt;
    TFirmRecord f;
    f.ID = q.Str("ID");
    f.NS = q.Str("NS");
    f.Alias = q.Str("Alias");
    f.Hasl = q.Str("Hasl");
    f.Nazw = q.Str("Nazw");
    f.Nazw2 = q.Str("Nazw2");
    f.Ulic = q.Str("Ulic");
    f.KodP = q.Str("KodP");
    f.Mias = q.Str("Mias");
    f.MiasW = q.Str("MiasW");
    f.T1 = q.Str("T1");
    f.T2 = q.Str("T2");
    f.fax = q.Str("fax");
    f.Mail = q.Str("Mail");
    f.GG = q.Str("GG");
    f.WWW = q.Str("WWW");
    f.ODDz = q.Str("ODdz");
    f.ODUlic = q.Str("ODUlic");
    f.ODKodP = q.Str("ODKodP");
    f.ODMias = q.Str("ODMias");
    f.ODT1 = q.Str("ODT1");
    f.ODT2 = q.Str("ODT2");
    f.NIP = q.Str("NIP");
    f.NIPx = q.Str("NIPx");
    // Anything other than exactly "V" is read as "N", so the field holds one of two values.
    f.NIPVAT = q.Str("NIPVAT") == "V" ? "V" : "N";
    f.Reg = q.Str("Reg");
    f.Swift = q.Str("Swift");
    f.NrWET = q.Str("NrWet");
    f.WersBaza = int(q.Int("WersBaza"));
    return f;
}

// ---- Firm list and firm opening
// ------------------------------------------------------------------

namespace {

struct FirmEntry {
    QString name, alias;
};

// The firms of `firmy`; false (none) when any of its rows cannot be read.
bool ReadFirmList(QList<FirmEntry>& out) {
    out.clear();
    TDataSet q;
    if (!OpenQuery(q, "SELECT NS, Alias FROM firmy ORDER BY NS")) return false;
    while (!q.Eof()) {
        out << FirmEntry{q.Str("NS"), q.Str("Alias").trimmed()};
        q.Next();
    }
    // The loop also ends when reading breaks off, so Failed() is what tells a complete list from a
    // cut one. A cut list is emptied so that no caller works with part of the firms.
    if (q.Failed()) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace

// Fills the two firm combos in step, so that one index means the same firm in CBfir (names) and
// CBfAl (aliases), then opens the chosen one. OpenSelectedFirm relies on that pairing.
void TFOS::LoadFirms() {
    if (ConnectionFailed) return;
    {
        // Signals are held back while the combos are emptied, so that no change of index is
        // reported for a list that is not ready.
        const QSignalBlocker b1(CBfir), b2(CBfAl);
        CBfAl->clear();
        CBfir->clear();
    }
    QList<FirmEntry> rows;
    if (!ReadFirmList(rows)) {
        // A list that holds firms but failed on its way is no new database: no firm is made.
        const QString error = LastExecError;
        const QVariant held = QueryValue("SELECT COUNT(*) FROM firmy");
        if (held.isValid() && held.toLongLong() > 0) {
            ShowNotice("Nie odczytano listy firm.\n\n" + error);
            return;
        }
    }
    if (rows.isEmpty()) {
        // A new database (or one whose firm list is empty) gets the default firm.
        const BusyCursor busy;
        // The list is read again after the firm is made, so the new firm passes the same prefix
        // check as the others.
        if (!CreateDefaultFirm() || !ReadFirmList(rows)) {
            ShowNotice("Nie można utworzyć firmy w bazie danych.\n\n" + LastExecError);
            return;
        }
    }

    // One entry per prefix: aliases that differ only in letter case are one firm; an alias that
    // cannot be a table prefix is not offered.
    QSet<QString> prefixes;
    QStringList refused;
    QStringList names, aliases;
    for (const FirmEntry& f : rows) {
        const QString why = FirmPrefixProblem(f.alias);
        if (!why.isEmpty()) {
            refused << f.name + " (" + f.alias + "): " + why;
            continue;
        }
        const QString prefix = f.alias.toLower();
        // Rows come ordered by NS, so of "ABC" and "abc" the firm whose name sorts first is
        // offered.
        if (prefixes.contains(prefix)) continue;
        prefixes.insert(prefix);
        names << f.name;
        aliases << f.alias;
    }
    if (!refused.isEmpty())
        ShowNotice("Pominięto firmy, których alias nie może być przedrostkiem tabel:\n\n" +
                   refused.join('\n'));
    {
        const QSignalBlocker b1(CBfir), b2(CBfAl);
        CBfAl->addItems(aliases);
        CBfir->addItems(names);
        // The last firm is looked for by name first, then by alias, and failing both the first
        // entry is taken. The index stays -1 only when no firm could be offered, and nothing is
        // opened then.
        int index = -1;
        for (int i = 0; i < names.size() && index < 0; ++i)
            if (names[i].compare(LastFirmName, Qt::CaseInsensitive) == 0) index = i;
        for (int i = 0; i < aliases.size() && index < 0; ++i)
            if (aliases[i].compare(LastFirmName.trimmed(), Qt::CaseInsensitive) == 0) index = i;
        if (index < 0 && !names.isEmpty()) index = 0;
        CBfir->setCurrentIndex(index);
        CBfAl->setCurrentIndex(index);
    }
    if (CBfir->currentIndex() < 0) return;
    OpenSelectedFirm();
}

// Opens the firm that CBfir shows. The prefix comes first because the version look-up, the
// upgrade, the session and the firm record all work with SessionFirmPrefix.
void TFOS::OpenSelectedFirm() {
    const int i = CBfir->currentIndex();
    if (i < 0 || i >= CBfAl->count()) return;
    CBfAl->setCurrentIndex(i);
    // When the prefix is refused the method leaves before touching the firm name, version and
    // caption, so these go on describing the firm opened before.
    if (!SetSessionFirmPrefix(CBfAl->itemText(i))) {
        ShowNotice("Nie można otworzyć firmy " + CBfir->currentText() + "\n\n" +
                   FirmPrefixProblem(CBfAl->itemText(i)));
        return;
    }
    CurrentFirmName = CBfir->currentText();
    // Read before the upgrade, which compares this value with CurrentSchemaVersion to decide
    // whether there is anything to do.
    CurrentFirmDbVersion = StoredSchemaVersion(SessionFirmPrefix);
    UpgradeFirmDatabase();
    // The upgrade precedes the reading, so that the session and the firm record are read from
    // tables of the current structure.
    if (!ConnectionFailed) {
        if (dane) dane->LoadSession();
        LoadFirmRecord();
    }
    LFir->setText(CurrentFirmName);
    LFir->adjustSize();
    UpdateCaption();
}

void TFOS::LoadFirmRecord() {
    const std::optional<TFirmRecord> f = ReadFirmRecord(SessionFirmPrefix);
    if (!f) {
        ShowNotice("Nie znaleziono firmy " + SessionFirmPrefix);
        return;
    }
    CurrentFirmRecord = *f;
    // Must be set before ApplyDocumentSuffixRules, which reads it to decide whether the firm may
    // have a suffix.
    SynchronisedFirm = f->Hasl == "S";
    ApplyDocumentSuffixRules();
    // The firm's place is the starting value; Loguj replaces it when the user's row names a place
    // of its own.
    PlaceOfIssue = f->IssuePlace();
    // The SWIFT of the firm's default bank account, when the dictionary gives none.
    if (DefaultBankAccount.isEmpty()) DefaultBankSwift = f->Swift;
}

void TFOS::UpdateCaption() {
    setWindowTitle("Faktura Trovela ver. " + ProgramVersionText + " [" + CurrentUserAlias + "]");
}

void TFOS::CBfirChange() { ChangeFirm(true); }

// Opens the firm now selected in CBfir and, if asked, has the user log in again, since users are
// kept per firm. ShowLoginDialog passes false, because a nested dialog would otherwise open over
// its own.
void TFOS::ChangeFirm(bool withLogin) {
    {
        const BusyCursor busy;
        OpenSelectedFirm();
    }
    // LoginAttempted is set by Loguj, so a change of firm before the first attempt does not ask
    // for a log-in.
    if (withLogin && LoginAttempted) {
        ShowLoginDialog();
        // Still being the guest here means that the dialog was closed without a log-in. That is
        // accepted only when DatabaseKind is empty and LoginRequired is not "T"; otherwise the
        // program ends.
        if (CurrentUserRecordId == "gosc" && (!DatabaseKind.isEmpty() || LoginRequired == "T")) {
            AppClosing = "T";
            RequestTerminate();
            return;
        }
    }
    if (Hooks.RefreshDesktop) Hooks.RefreshDesktop();
}

void TFOS::UpgradeFirmDatabase() {
    if (SessionFirmPrefix.isEmpty()) return;
    // Stands before the version test on purpose: with engine "A" this step runs even for a firm
    // whose version is already current.
    if (DbEngine == "A") PreUpgradeFirmTablesAdo(CurrentFirmDbVersion, SessionFirmPrefix);
    if (CurrentFirmDbVersion >= CurrentSchemaVersion) return;
    const BusyCursor busy;
    // After success the version is read back from the database instead of being assumed. After a
    // failure CurrentFirmDbVersion keeps the older number and the user is told.
    if (UpgradeFirmTables(CurrentFirmDbVersion, SessionFirmPrefix))
        CurrentFirmDbVersion = StoredSchemaVersion(SessionFirmPrefix);
    else
        ShowNotice("Nie udało się uaktualnić struktury bazy danych firmy " + CurrentFirmName +
                   "\n\n" + LastExecError);
}

// ---- Log-in
// ----------------------------------------------------------------------------------------

void TFOS::EnsureAdminUser() {
    TDataSet q;
    if (!OpenQuery(q, "SELECT TOP 1 ID FROM " + Tab("uzyt") + " WHERE Anul <> ? OR Anul IS NULL",
                   {"T"}) ||
        !q.Eof())
        return;
    q.Close();
    InsertRow("uzyt", {{"ID", NewRecordId("U1")},
                       {"Alias", "admin"},
                       {"Hasl", HashPassword(AdminInitialPassword())},
                       {"Nazw", "admin"},
                       {"Imie", ""},
                       {"Mail", ""},
                       {"T1", ""},
                       {"GG", ""},
                       {"Mi", ""},
                       {"Ko", ""},
                       {"Ul", ""},
                       {"Prof", ""},
                       {"Info", ""},
                       {"Prawa", ""},
                       {"UP", "5"},
                       {"NA", "A"},
                       {"Anul", "N"},
                       {"Akt", "N"},
                       {"Wers", 0}});
}

// Puts the session into the guest state. The record id "gosc" is the mark ChangeFirm tests.
// ShowLoginDialog passes level 2 when the dialog is closed, and Loguj passes 0 when a log-in is
// refused.
void TFOS::SetGuest(int level) {
    CurrentUserRecordId = "gosc";
    CurrentUserAlias = "gosc";
    CurrentUserPasswordText = "gosc";
    CurrentUserFullName = "gosc";
    CurrentUserGG.clear();
    CurrentUserLevel = level;
    CurrentUserRestricted = false;
    // The guest holds no right of an earlier user; the easy-mode lock stays as it was.
    const QString lock = RightLAT;
    ApplyRights({});
    RightLAT = lock;
    // The overrides and assignments of the previous user are cleared too, or the guest would go on
    // working with them.
    if (dane) {
        dane->SetUserSettingOverride("PRZYC", {});
        dane->SetUserSettingOverride("STARTV", {});
        dane->LoadUserAssignments({});
    }
    PlaceOfIssue = CurrentFirmRecord.IssuePlace();
}

// Shows the log-in dialog until Loguj succeeds or the user closes it. Either way a firm chosen in
// the dialog is opened, and a closed dialog leaves the guest logged in.
void TFOS::ShowLoginDialog() {
    RegisterStartupForms();
    TFlog* dialog = EnsureForm<TFlog>();
    if (!dialog) return;
    dialog->Ini = Ini();
    // The dialog gets the firms in the order of CBfir, which lets followFirmChoice use an index of
    // one combo in the other.
    QStringList firms;
    for (int i = 0; i < CBfir->count(); ++i) firms << CBfir->itemText(i);
    FillCombo(dialog->CBf, firms);
    {
        const QSignalBlocker block(dialog->CBf);
        dialog->CBf->setCurrentIndex(CBfir->currentIndex());
    }
    // Does nothing when the firm is unchanged, so a repeated attempt does not load the same firm
    // again. The signals of CBfir are held because ChangeFirm is called directly here, without the
    // log-in that CBfirChange asks for.
    auto followFirmChoice = [&] {
        const int chosen = dialog->CBf->currentIndex();
        if (chosen < 0 || chosen == CBfir->currentIndex()) return;
        {
            const QSignalBlocker block(CBfir);
            CBfir->setCurrentIndex(chosen);
        }
        ChangeFirm(false);
    };
    for (;;) {
        B1kon->setText("Wyloguj");
        if (ShowModal(dialog) != QDialog::Accepted) {
            // The guest is set before the firm is followed; if another firm is opened,
            // LoadFirmRecord then sets PlaceOfIssue for that firm.
            SetGuest(2);
            followFirmChoice();
            if (Hooks.ApplyDesktopPanels) Hooks.ApplyDesktopPanels();
            UpdateCaption();
            return;
        }
        TypedUserName = dialog->En->text();
        TypedPassword = dialog->Eh->text();
        // The firm has to be opened before Loguj, which looks the user up in the tables of the
        // current firm.
        followFirmChoice();
        if (Loguj()) return;
    }
}

namespace {

// The stored password of a user: a hash (verified), or from an older database the stored form
// of StorePassword or the plain text (compared exactly).
bool PasswordMatches(const QString& typed, const QString& stored) {
    if (IsPasswordHash(stored)) return VerifyPassword(typed, stored);
    if (IsStoredPassword(stored)) {
        const QString plain = ReadPassword(stored);
        // An empty result is refused, so a stored password that cannot be read back does not match
        // an empty entry.
        return !plain.isEmpty() && plain == typed;
    }
    return stored == typed;
}

struct UserRow {
    QString ID, Alias, Hasl, UP, Imie, Nazw, GG, TU, Prawa, Mi, Anul;
};

}  // namespace

// Checks the typed name and password and, if they hold, makes that user the current one. The
// checks run in order: row, password, cancelled account, settings, first password change, session
// row. The Current... fields of the user are filled only after the last of them, and a check that
// fails ends in the guest state through fail.
bool TFOS::Loguj() {
    BusyCursorOn();
    repaint();
    // Common exit of a refused log-in; it returns false so that callers can write "return
    // fail(...)". An empty notice shows nothing, a caption selects the error box, and the busy
    // cursor is taken off before either message.
    auto fail = [&](const QString& notice, int level, const QString& caption = {}) {
        BusyCursorOff();
        if (!notice.isEmpty() && caption.isEmpty()) ShowNotice(notice);
        if (!notice.isEmpty() && !caption.isEmpty()) ShowErrorBox(caption, notice);
        SetGuest(level);
        if (Hooks.ApplyDesktopPanels) Hooks.ApplyDesktopPanels();
        UpdateCaption();
        return false;
    };
    auto dbError = [&] { return fail("Błąd podczas logowania " + LastExecError, 0); };
    const QString wrong = "Podano niewłaściwą nazwę Użytkownika lub Hasło";

    // Comes before the look-up, so that a firm without users already has its administrator when
    // the name is searched.
    EnsureAdminUser();
    // Set even if this attempt fails; from now on ChangeFirm asks for a log-in when the firm
    // changes.
    LoginAttempted = true;
    const QString name = TypedUserName.trimmed();

    // The rows of the name (cancelled ones too); a live row is used before a cancelled one.
    std::optional<UserRow> user;
    {
        TDataSet q;
        // The query ignores letter case and the loop then compares exactly, so the result does not
        // depend on how the database compares text: "jan" does not open the account "Jan".
        if (!OpenQuery(q,
                       "SELECT ID, Alias, Hasl, UP, Imie, Nazw, GG, TU, Prawa, Mi, Anul FROM " +
                           Tab("uzyt") + " WHERE LOWER(Alias) = ? ORDER BY ID",
                       {name.toLower()}))
            return dbError();
        for (; !q.Eof(); q.Next()) {
            if (q.Str("Alias").trimmed() != name) continue;
            UserRow r{q.Str("ID"),    q.Str("Alias"), q.Str("Hasl"), q.Str("UP"),
                      q.Str("Imie"),  q.Str("Nazw"),  q.Str("GG"),   q.Str("TU"),
                      q.Str("Prawa"), q.Str("Mi"),    q.Str("Anul")};
            // Rows come by ID. A cancelled row followed by a live one gives the live one; of two
            // live rows the first is kept.
            if (!user || (user->Anul == "T" && r.Anul != "T")) user = r;
        }
        // The live row may be among those not read.
        if (q.Failed()) return dbError();
    }
    // An unknown name and a wrong password give the same message. That an account is cancelled is
    // told only after its password has matched.
    if (!user || !PasswordMatches(TypedPassword, user->Hasl))
        return fail(wrong, 0, "Błąd Logowania");
    if (user->Anul == "T")
        return fail("Konto użytkownika " + name + " jest anulowane. Logowanie nie jest możliwe.",
                    0);

    // The user's warehouses and agent are the settings' rows of the login: without them read the
    // user would get every warehouse.
    if (dane && dane->SettingsFailed() && !dane->LoadSettings())
        return fail(SettingsUnreadText, 0);

    // The initial password of the built-in administrator is the same in every installation: with
    // log-in on, it opens the program only once, to set a password of its own.
    if (user->Alias == BuiltInAdminAlias && PasswordMatches(AdminInitialPassword(), user->Hasl)) {
        // The busy cursor is lifted while the user types in the dialog and put back for the
        // database work that follows.
        BusyCursorOff();
        RegisterStartupForms();
        TFzmHasl* change = EnsureForm<TFzmHasl>();
        const bool changed = change && ShowModal(change) == QDialog::Accepted;
        BusyCursorOn();
        if (!changed)
            return fail("Przy pierwszym logowaniu należy zmienić hasło użytkownika admin.", 0);
        const QString hash = HashPassword(change->NewPassword());
        if (UpdateRowById("uzyt", {{"Hasl", hash}, {"Akt", QString("T")}}, user->ID) != 1)
            return dbError();
        // Keeps the copy in step with the row, because CurrentUserPasswordText is filled from it
        // below.
        user->Hasl = hash;
    }

    // The session row of a server database: one per logged-in user.
    if (ServerDatabase) {
        TDataSet q;
        if (!OpenQuery(q, "SELECT ID, Komp FROM " + Tab("uzytak") + " WHERE Alias = ?",
                       {user->Alias}))
            return dbError();
        QString otherComputer;
        bool here = false;
        bool any = false;
        for (; !q.Eof(); q.Next()) {
            any = true;
            const QString komp = q.Str("Komp");
            // A row of this computer settles the matter wherever it stands in the list: with rows
            // for "PC2" and this computer no question is asked. Otherwise the first other name is
            // the one shown in the question.
            if (komp.compare(ThisComputerName, Qt::CaseInsensitive) == 0)
                here = true;
            else if (otherComputer.isEmpty())
                otherComputer = komp;
        }
        // A row not read would be a session taken over unasked, or a second one.
        if (q.Failed()) return dbError();
        q.Close();
        if (!any) {
            if (InsertRow("uzytak", {{"ID", NewRecordId("UA")},
                                     {"Komp", ThisComputerName},
                                     {"Alias", user->Alias},
                                     {"Wers", 0}}) != 1)
                return dbError();
        } else if (!here) {
            BusyCursorOff();
            const int answer = AskYesNoDefaultNo(
                "UWAGA !!!!\n\nUżytkownik " + user->Alias + " pracował lub pracuje na komputerze " +
                otherComputer + " nie został wylogowany\n\nCzy ma zostać wylogowany ?");
            BusyCursorOn();
            // The user has just answered the question, so the refusal needs no further notice.
            if (answer != mrYes) return fail({}, 0);
            if (UpdateRows("uzytak", {{"Komp", ThisComputerName}}, "Alias = ?", {user->Alias}) != 1)
                return dbError();
        }
    }

    // A password kept by an older database becomes a hash now that it has been proved.
    QString stored = user->Hasl;
    if (!IsPasswordHash(stored)) {
        const QString hash = HashPassword(TypedPassword);
        // A failed update does not stop the log-in: the old form stays in the row and is tried
        // again at the next log-in.
        if (UpdateRowById("uzyt", {{"Hasl", hash}}, user->ID) == 1) stored = hash;
    }

    CurrentUserRecordId = user->ID;
    CurrentUserAlias = user->Alias;
    CurrentUserPasswordText = stored;
    // Level 2 is the floor for a logged-in user: an empty or unreadable UP counts as 0 and gives
    // 2, "4" gives 4. The name "admin" raises it to at least 5.
    CurrentUserLevel = std::max(2, user->UP.trimmed().toInt());
    if (name == "admin") CurrentUserLevel = std::max(CurrentUserLevel, 5);
    CurrentUserGG = user->GG;
    CurrentUserFullName =
        user->Imie.isEmpty() && user->Nazw.isEmpty() ? user->Alias : user->Imie + " " + user->Nazw;
    CurrentUserRestricted = user->TU == "S";

    // The order matters: the text is unpacked first and a level above 3 then overrides it, which
    // also sets RightLAT to "N". The other way round, the text could take rights away from such a
    // user.
    ApplyRights(user->Prawa);
    if (CurrentUserLevel > 3) GrantAllRights();
    if (dane) {
        for (const char* key : {"PRZYC", "STARTV"})
            dane->SetUserSettingOverride(key, GetTagValue(user->Prawa, key));
        dane->LoadUserAssignments(CurrentUserAlias);
    }
    if (Hooks.ApplyDesktopPanels) Hooks.ApplyDesktopPanels();
    // A place in the user's own row goes before the firm's.
    PlaceOfIssue =
        user->Mi.trimmed().isEmpty() ? CurrentFirmRecord.IssuePlace() : user->Mi.trimmed();

    // The easy-mode lock fixes the style combo at index 2 and shows the easy page. Signals are
    // held so that setting the index does not count as a choice by the user. Without the lock the
    // combo is only enabled again and keeps its index.
    if (RightLAT == "T") {
        {
            const QSignalBlocker block(CBuk);
            CBuk->setCurrentIndex(2);
        }
        CBuk->setEnabled(false);
        PageC->setCurrentWidget(TabLAT);
    } else {
        CBuk->setEnabled(true);
    }
    UpdateCaption();
    BusyCursorOff();
    return true;
}

// For a mobile copy, an empty suffix gives "AA", "B7" stays "B7", and "B7" with off "N" gives "".
// An office firm gets "" whatever is configured.
QString NormalisedDocumentSuffix(bool mobileCopy, const QString& suffix, const QString& off) {
    QString v = suffix;
    if (mobileCopy && v.isEmpty() && off != "N") v = "AA";
    if (off == "N") v.clear();
    if (!mobileCopy) v.clear();
    return v;
}

// Works from SynchronisedFirm, so LoadFirmRecord calls it after setting that flag.
// DocumentSuffixSetting is read and not changed, which lets the rules run again for the next firm.
void ApplyDocumentSuffixRules() {
    DocumentNumberSuffix = NormalisedDocumentSuffix(SynchronisedFirm, DocumentSuffixSetting, DocumentSuffixOff);
}

}  // namespace trovela
