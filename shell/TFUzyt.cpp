/*
 * Lists the program's users with filters and runs the account operations on the current row. The
 * filter widgets are read in LoadList, which builds one parameterised query for the model; a
 * reload or a move to another row then leads to DS1DataChange, which redraws the contact panel.
 * Links, row actions and F8 end in the same operation methods. Adding, changing and deleting check
 * the session user's level first, and after a change the session's user list is reloaded before
 * the window refreshes.
 */
#include "shell/TFUzyt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/TFOS.h"
#include "shell/Tdane.h"
#include "shell/UserAdmin.h"

namespace trovela {

namespace {

const char* NoPermission = "Nie masz uprawnień";

// A tag holding "T" in the Info text means the user is limited to assigned items; a missing tag or
// another value reads as all of them.
QString Scope(const QString& info, const QString& tag) {
    return GetTagValue(info, tag).trimmed() == "T" ? "<font color=\"#00CC00\">przypisane</font>"
                                                   : QString("wszystkie");
}

}  // namespace

TFUzyt::TFUzyt(QWidget* parent) : TListWindow(parent) {
    setWindowTitle("Użytkownicy");
    setWindowState(Qt::WindowMaximized);

    auto* filters = new QGroupBox(" Filtrowanie", this);
    auto* row = new QHBoxLayout(filters);
    // Moves a widget made without a parent into the filter box, with a caption before it unless
    // the label is empty, as for the check boxes and the button.
    auto add = [&](const QString& label, QWidget* w) {
        if (!label.isEmpty()) row->addWidget(new QLabel(label, filters));
        w->setParent(filters);
        row->addWidget(w);
    };
    CBro = new QComboBox;
    CBro->setObjectName("CBro");
    // The positions matter: LoadList switches on the index, 0 being no filter.
    CBro->addItems({"", "Operator", "Koordynator", "Administrator"});
    add("Rodzaj", CBro);
    CBob = new QComboBox;
    CBob->setObjectName("CBob");
    add("Obszar", CBob);
    CBprof = new QComboBox;
    CBprof->setObjectName("CBprof");
    add("Profil", CBprof);
    CBna = new QCheckBox("Pokaż nieaktywnych");
    CBna->setObjectName("CBna");
    add({}, CBna);
    CBus = new QCheckBox("Pokaż usuniętych");
    CBus->setObjectName("CBus");
    add({}, CBus);
    Bflt = new QPushButton("Filtruj");
    Bflt->setObjectName("Bflt");
    Bflt->setAutoDefault(false);
    add({}, Bflt);
    Body->insertWidget(Body->indexOf(FilterBar), filters);

    FilterBar->insertWidget(0, new QLabel("F3- Szukaj:", this));
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    // The order must match the first two list columns, because the index also serves as the marked
    // column and a header click passes its column number here.
    CBidx->addItems({"Login", "Nazwisko"});
    FilterBar->addWidget(CBidx);
    FilterBar->addStretch(1);

    SetColumns({
        {.field = "Alias", .caption = "Login", .width = 120},
        {.field = "Nazw", .caption = "Nazwisko", .width = 200},
        {.field = "UP",
         .caption = "Rodzaj",
         .width = 100,
         .text = [](const TSqlRow& r) {
             // A user without a level shows a blank here, though the "Operator" filter does
             // include such rows.
             return r.Value("UP").isNull() ? QString() : UserLevelCaption(r.Str("UP"));
         }},
        {.field = "Komp",
         .caption = "Zalogowany",
         .width = 80,
         .text = [](const TSqlRow& r) {
             // Komp comes from the sub-select on the session table, so it is empty for a user who
             // has no row there.
             return r.Str("Komp").isEmpty() ? QString() : QString("TAK");
         }},
        {.field = "NA",
         .caption = "Aktywny",
         .width = 70,
         .text = [](const TSqlRow& r) {
             const QString na = r.Str("NA");
             return na.isEmpty() ? QString() : na == "A" ? QString("TAK") : QString("NIE");
         }},
        {.field = "Mi", .caption = "Miejscowość", .width = 120},
        {.field = "Prof", .caption = "Profil", .width = 100},
        {.field = "AliasD", .caption = "Koordynator", .width = 100},
        {.field = "ID", .caption = "ID", .width = 0},
    });
    // Removed users (shown on request) stand out.
    Model->RowBackground = [](const TSqlRow& r) {
        // A default QColor is invalid, which leaves ordinary rows without a colour of their own.
        return r.Str("Anul") == "T" ? QColor(0xDD, 0xDD, 0xDD) : QColor();
    };

    // The codes in these links are the ones APoperacjeAnchorClick compares, so a new link needs a
    // branch there too.
    Aoper->setText(HtmlLink("ADD", "F5 - Dodaj użytkownika") + "<br>" + HtmlLink("ED", "Zmień") +
                   "<br>" + HtmlLink("DEL", "Usuń") + "<br><br>" +
                   HtmlLink("WYL", "Wyloguj użytkownika") + "<br>" +
                   HtmlLink("WYLALL", "Wyloguj wszystkich") + "<br><br>" +
                   HtmlLink("SYNCDEF", "Zasady synchronizacji"));
    Aoper->show();
    CBlog = new QCheckBox("Logowanie do programu", this);
    CBlog->setObjectName("CBlog");
    HLB = new TLinkLabel(this);
    HLB->setObjectName("HLB");
    HLB->setWordWrap(true);
    auto* contact = new QGroupBox(" Dane kontaktowe", this);
    auto* contactColumn = new QVBoxLayout(contact);
    contactColumn->addWidget(HLB);
    auto* lower = new QHBoxLayout;
    lower->addWidget(contact, 1);
    lower->addWidget(CBlog);
    Body->insertLayout(Body->indexOf(ButtonBar), lower);

    connect(Bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    // While the window is hidden a change of order runs no query; FormShow loads the list anyway.
    connect(CBidx, &QComboBox::currentIndexChanged, this, [this] {
        if (isVisible()) Refresh();
    });
    // Uses clicked and not toggled, so that setting the box from code, as FormShow does, is not
    // taken for a user's decision and saves nothing.
    connect(CBlog, &QCheckBox::clicked, this, [this] { CBlogClick(); });
    connect(HLB, &TLinkLabel::LinkClicked, this, [](const QString& code) { LStart(code); });
    ReloadInPlace = true;
    // Both signals are needed: a reload can put another user under the same row number, and a move
    // changes the row without a reload.
    connect(this, &TListWindow::RowsReplaced, this, [this] { DS1DataChange(); });
    connect(this, &TListWindow::CurrentRowMoved, this, [this] { DS1DataChange(); });
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Columns 0 and 1 are the two possible orders; clicks on other headers are ignored. The
        // explicit refresh covers a click on the order already chosen, for which the combo box
        // sends no signal.
        if (column > 1) return;
        CBidx->setCurrentIndex(column);
        Refresh();
    });
}

void TFUzyt::FormShow() {
    // The combo boxes are filled and set back to their first entry before the refresh below,
    // because LoadList reads the profile from them.
    if (dane) {
        dane->FillDictionaryCombo(CBob, "OB", {}, true);
        dane->FillDictionaryCombo(CBprof, "PROF", {}, true);
        CBob->setCurrentIndex(0);
        CBprof->setCurrentIndex(0);
    }
    CBlog->setChecked(LoginRequired == "T");
    // Without a log-in the session runs as the built-in administrator before its row exists; the
    // list shows the account it runs under.
    if (FOS) FOS->EnsureAdminUser();
    Refresh();
}

void TFUzyt::LoadList() {
    const QString u = Tab("uzyt");
    QString sql = "SELECT u.ID, u.Alias, u.Nazw, u.Imie, u.UP, u.NA, u.TU, u.Mi, u.Prof, "
                  "u.AliasD, u.T1, u.GG, u.Mail, u.Info, u.Lok, u.Anul, "
                  "(SELECT MAX(k.Komp) FROM " +
                  Tab("uzytak") + " k WHERE k.Alias = u.Alias) AS Komp FROM " + u + " u WHERE ";
    // Conditions and parameters must grow in step, since placeholders are bound by position. With
    // the default boxes and "Administrator" chosen, the parameters are "T", "4", "5", "A", in the
    // order of their conditions.
    QStringList where;
    QVariantList params;
    // Removed users only on request; every row then, whatever its mark.
    if (!CBus->isChecked()) {
        where << "(u.Anul <> ? OR u.Anul IS NULL)";
        params << "T";
    }
    // "Operator" is whatever is not level 3, 4 or 5. The NULL test is spelled out because NOT IN
    // gives no match for a NULL level in SQL.
    switch (CBro->currentIndex()) {
        case 1:
            where << "(u.UP IS NULL OR u.UP NOT IN (?, ?, ?))";
            params << "3" << "4" << "5";
            break;
        case 2:
            where << "u.UP = ?";
            params << "3";
            break;
        case 3:
            where << "u.UP IN (?, ?)";
            params << "4" << "5";
            break;
        default: break;
    }
    // Without the box ticked the value must be exactly "A", so rows with a NULL mark are left out
    // as well.
    if (!CBna->isChecked()) {
        where << "u.NA = ?";
        params << "A";
    }
    if (CBprof->currentIndex() > 0 && !CBprof->currentText().isEmpty()) {
        where << "u.Prof = ?";
        params << CBprof->currentText();
    }
    const bool byName = CBidx->currentIndex() == 1;
    // The search goes by the column the list is sorted on and matches from its beginning: "Kow"
    // finds Kowalski when the order is "Nazwisko".
    if (!SearchText().isEmpty()) {
        where << LikeCI(byName ? "u.Nazw" : "u.Alias");
        params << LikePattern(SearchText(), LikeMode::StartsWith);
    }
    // With both boxes ticked and no other filter there is no condition, and the WHERE already in
    // the text would make the statement invalid.
    if (where.isEmpty()) where << "1 = 1";
    // The ID breaks ties, so users with the same surname keep a fixed order between reloads.
    sql += where.join(" AND ") + (byName ? " ORDER BY u.Nazw, u.ID" : " ORDER BY u.Alias, u.ID");
    Model->SetQuery(sql, params);
    Model->SetMarkedColumn(byName ? 1 : 0);
    // The heading counts the listed users with the list's own conditions, without the session
    // column's sub-select.
    const qint64 n = VariantToInt(
        QueryValue("SELECT COUNT(*) FROM " + u + " u WHERE " + where.join(" AND "), params));
    // A negative result is shown as 0.
    Lh->setText("<b>Użytkownicy</b> <font color=\"#FF8040\">(" + QString::number(std::max<qint64>(n, 0)) +
                ")</font>");
}

// Fills the contact panel for the current row, or empties it when there is no row or it has no ID.
// Missing contacts get no line, while the three scope lines are shown for every user. Values from
// the database pass through HtmlText because the label renders markup.
void TFUzyt::DS1DataChange() {
    const int r = CurrentRow();
    if (r < 0 || Model->Id(r).isEmpty()) {
        HLB->clear();
        return;
    }
    const TSqlRow row = Model->Row(r);
    QStringList lines;
    if (const QString mail = row.Str("Mail"); !mail.isEmpty())
        lines << "<a href=\"mailto:" + HtmlText(mail) + "\">" + HtmlText(mail) + "</a>";
    if (const QString t1 = row.Str("T1"); !t1.isEmpty())
        lines << "<b><a href=\"callto:" + HtmlText(t1) + "\">" + HtmlText(t1) + "</a></b>";
    if (const QString gg = row.Str("GG"); !gg.isEmpty())
        lines << "<b><a href=\"gg:" + HtmlText(gg) + "\">" + HtmlText(gg) + "</a></b>";
    const QString info = row.Str("Info");
    lines << "Obszary <b>" + Scope(info, "OB") + "</b>";
    lines << "Magazyny <b>" + Scope(info, "MG") + "</b>";
    lines << "Uprawnienia <b>" + Scope(info, "UP") + "</b>";
    HLB->setText(lines.join("<br>"));
}

// The built-in administrator passes whatever level the session holds; others need at least 3.
bool TFUzyt::MayManageUsers() const {
    return IsBuiltInAdmin(CurrentUserAlias) || CurrentUserLevel >= 3;
}

QString TFUzyt::CurrentAlias() const {
    const int r = CurrentRow();
    return r < 0 ? QString() : Model->Row(r).Str("Alias").trimmed();
}

void TFUzyt::APoperacjeAnchorClick(const QString& code) {
    if (code == "ADD")
        AddUser();
    else if (code == "ED")
        ChangeUser();
    else if (code == "DEL")
        DeleteUser();
    else if (code == "WYL")
        LogOutUser();
    else if (code == "WYLALL")
        LogOutAll();
    else if (code == "SYNCDEF" && FOS)
        FOS->RunCommand(code);
}

void TFUzyt::ActionClick(const QString& code, const QString& id) {
    if (id.isEmpty()) return;
    if (code == "Z")
        ChangeUser();
    else if (code == "U")
        DeleteUser();
}

// F8 counts only without modifier keys and stops here; other keys go on to the base window, which
// would otherwise lose its own shortcuts.
void TFUzyt::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F8 && event->modifiers() == Qt::NoModifier) {
        DeleteUser();
        return;
    }
    TListWindow::keyPressEvent(event);
}

void TFUzyt::AddUser() {
    // The first user can always be made.
    if (!MayManageUsers() && Model->rowCount() > 0) {
        ShowNotice(NoPermission);
        return;
    }
    QDialog* editor = EnsureFUzytAdd();
    if (!editor) {
        ShowNotice(NotAvailableText("TFUzytAdd"));
        return;
    }
    SetField(editor, "OpenMode", "N");
    // Clears an ID left in the editor by an earlier change. Once the dialog is accepted the same
    // field is read back to select the new user in the refreshed list.
    ClearField(editor, "UserID");
    if (ShowModal(editor) != QDialog::Accepted) return;
    if (dane) dane->LoadUsers();
    Refresh();
    SelectId(Field(editor, "UserID").toString());
}

// Besides the right to manage users, the row's level may not exceed the session user's: at level 3
// a level 4 account is refused, a level 3 one opens. The built-in administrator is exempt. An
// empty or non-numeric level counts as 0.
void TFUzyt::ChangeUser() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    const int r = CurrentRow();
    const int level = Model->Row(r).Str("UP").trimmed().toInt();
    if (!MayManageUsers() || (level > CurrentUserLevel && !IsBuiltInAdmin(CurrentUserAlias))) {
        ShowNotice(NoPermission);
        return;
    }
    QDialog* editor = EnsureFUzytAdd();
    if (!editor) {
        ShowNotice(NotAvailableText("TFUzytAdd"));
        return;
    }
    SetField(editor, "OpenMode", "E");
    SetField(editor, "UserID", id);
    if (ShowModal(editor) != QDialog::Accepted) return;
    if (dane) dane->LoadUsers();
    Refresh();
    SelectId(id);
}

void TFUzyt::DeleteUser() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    const QString alias = CurrentAlias();
    // Tested before the permissions, so the built-in account is refused to everyone, itself
    // included.
    if (IsBuiltInAdmin(alias)) {
        ShowNotice("Konto Admin jest kontem domyślnym i nie można go usunąć.");
        return;
    }
    const int level = Model->Row(CurrentRow()).Str("UP").trimmed().toInt();
    if (!MayManageUsers() || (level > CurrentUserLevel && !IsBuiltInAdmin(CurrentUserAlias))) {
        ShowNotice(NoPermission);
        return;
    }
    if (AskYesNoDefaultNo("Usunąć użytkownika " + alias + " ?") != mrYes) return;
    // A failure is reported but does not end the method: the users and the list are still
    // reloaded, so the window shows what the database really holds.
    if (!RemoveUser(id, alias)) ShowNotice("Nie udało się usunąć użytkownika " + alias + "\n\n" + LastExecError);
    if (dane) dane->LoadUsers();
    Refresh();
}

void TFUzyt::LogOutUser() {
    // The alias is taken before the question is asked, so the account named in it is the one
    // logged out.
    const QString alias = CurrentAlias();
    if (CurrentId().isEmpty()) return;
    if (AskYesNoDefaultNo("Wylogować użytkownika " + alias + " ?") != mrYes) return;
    if (!LogOutUsers(alias)) ShowNotice(LastExecError);
    Refresh();
}

void TFUzyt::LogOutAll() {
    if (CurrentRow() < 0) return;
    if (AskYesNoDefaultNo("Wylogować wszystkich użytkowników ?") != mrYes) return;
    // Called without an alias, unlike in LogOutUser, to end the sessions of all users.
    if (!LogOutUsers()) ShowNotice(LastExecError);
    Refresh();
}

// The box has already changed when the click arrives, so a user at level 2 or below needs it put
// back to the stored state. For others the new value goes to the session variable at once and to
// two settings: CZYLOG and BLOKU get the same letter, so requiring a log-in also turns on the
// settings lock, and dropping it turns the lock off.
void TFUzyt::CBlogClick() {
    if (CurrentUserLevel <= 2) {
        ShowNotice("Brak Uprawnień");
        const QSignalBlocker block(CBlog);
        CBlog->setChecked(LoginRequired == "T");
        return;
    }
    const QString value = CBlog->isChecked() ? "T" : "N";
    LoginRequired = value;
    if (dane) {
        dane->SaveSetting("CZYLOG", value);
        dane->SaveSetting("BLOKU", value);
    }
    ShowNotice("Nowe ustawienie zostaną zastosowane po zamknięciu programu");
}

}  // namespace trovela
