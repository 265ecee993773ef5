/*
 * Builds the user editor's three pages, fills them from a stored user or from defaults, and turns
 * them back into a TUserData for checking and saving. FormShow clears the fields, refills the
 * lists, sets loaded_ and hands it to LoadFields; BzapClick takes FieldsData, passes it through
 * CheckUserData and then SaveUser. loaded_ ties the two directions together: FieldsData starts
 * from a copy of it, so values the form has no field for reach the save unchanged. The lists have
 * to be filled before the user's values are selected in them.
 */
#include "shell/TFUzytAdd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "core/Globals.h"
#include "core/Ui.h"
#include "shell/Rights.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

struct RightCaption {
    const char* tag;
    const char* caption;
};
// The rights in the order of the page.
const RightCaption RightCaptions[] = {
    {"K1", "Towary - przeglądanie kartoteki"},
    {"K2", "Towary - dodawanie"},
    {"K3", "Towary - zmiana i usuwanie"},
    {"S1", "Sprzedaż - przeglądanie dokumentów"},
    {"S2", "Sprzedaż - wystawianie dokumentów"},
    {"S3", "Sprzedaż - zmiana dokumentów"},
    {"S4", "Sprzedaż - usuwanie dokumentów"},
    {"Z1", "Zakupy - przeglądanie"},
    {"Z2", "Zakupy - wprowadzanie"},
    {"Z3", "Zakupy - zmiana i usuwanie"},
    {"C1", "Ceny zakupu, koszty i rentowność"},
    {"A1", "Analizy i rejestry zakupów"},
    {"KL1", "Klienci - przeglądanie kartoteki"},
    {"KL2", "Klienci - dodawanie i zmiana"},
    {"KL3", "Klienci - usuwanie"},
    {"KA1", "Kasa i bank - przeglądanie"},
    {"KA2", "Kasa i bank - wprowadzanie wpłat i wypłat"},
    {"KA3", "Kasa i bank - zmiana i usuwanie"},
    {"LAT", "Praca tylko w trybie uproszczonym (Łatwo)"},
};

// The positions match the entries of CBup and CBtu: index 1 is level "3" (Koordynator) in one and
// kind "P" (Przedstawiciel handlowy) in the other. Reordering the combo entries alone would store
// the wrong codes.
const QStringList LevelDigits = {"2", "3", "4"};
const QStringList KindCodes = {"H", "P", "S"};

// The reverse of LevelDigits, except that "4" and "5" share the last entry. Any other text, an
// empty one included, gives 0, Operator.
int LevelIndex(const QString& up) {
    const QString u = up.trimmed();
    if (u == "3") return 1;
    if (u == "4" || u == "5") return 2;
    return 0;
}

}  // namespace

TFUzytAdd::TFUzytAdd(QWidget* parent) : TEntryDialog(parent) {
    SetTitle("Użytkownik");
    Bzap->setText("F12 - Zapisz");

    AddPage(" Dane użytkownika ");
    Ealias = AddLineEdit("Login", 20);
    Eh = AddLineEdit("Hasło", 50);
    Eh->setEchoMode(QLineEdit::Password);
    Eh2 = AddLineEdit("Powtórz hasło", 50);
    Eh2->setEchoMode(QLineEdit::Password);
    CBup = AddCombo("Rodzaj");
    CBup->addItems({"Operator", "Koordynator", "Administrator"});
    CBtu = AddCombo("Typ konta");
    CBtu->addItems({"Pracownik biura", "Przedstawiciel handlowy", "Tylko sprzedaż"});
    CBna = AddCheckBox("Aktywny");
    Eimie = AddLineEdit("Imię", 50);
    Enazw = AddLineEdit("Nazwisko", 255);
    CBprof = AddCombo("Profil");
    CBkoord = AddCombo("Koordynator");
    Egg = AddLineEdit("Podpis na fakturze", 50);
    Email = AddLineEdit("E-mail", 80);
    Et1 = AddLineEdit("Telefon", 60);
    Eko = AddLineEdit("Kod pocztowy", 50);
    Emi = AddLineEdit("Miejscowość", 50);
    Eul = AddLineEdit("Ulica", 50);

    AddPage(" Uprawnienia ");
    // The tag is both the key in CBright and the key in TUserData::Rights, so a row added to
    // RightCaptions gets its box here and is loaded and stored by the loops over CBright.
    for (const RightCaption& r : RightCaptions) {
        QCheckBox* box = AddCheckBox(QString::fromUtf8(r.caption));
        box->setObjectName(QString("CB") + r.tag);
        CBright.insert(r.tag, box);
    }

    AddPage(" Magazyny, ceny, akwizytor ");
    LBmag = AddRow("Magazyny użytkownika\n(żaden zaznaczony: wszystkie)", new QListWidget);
    CBcen = AddCombo("Poziom cen");
    CBak = AddCombo("Akwizytor");

    for (QWidget* w : QList<QWidget*>{Ealias, Eh, Eh2}) MarkInputField(w);
    SetEnterOrder({Ealias, Eh, Eh2});
}

// The trovela:: prefix picks the free function; an unqualified call would find the method itself
// and recurse without end.
void TFUzytAdd::ApplyRights(const QString& rights) { trovela::ApplyRights(rights); }
void TFUzytAdd::GrantAllRights() { trovela::GrantAllRights(); }

// Mode and EntryId must be set before the window is shown, because they decide here whether a user
// is read or a new one is started.
void TFUzytAdd::FormShow() {
    if (Pages) Pages->setCurrentIndex(0);
    for (QLineEdit* e : {Ealias, Eimie, Enazw, Eh, Eh2, Email, Et1, Egg, Eko, Emi, Eul}) e->clear();
    LBmag->clear();
    if (dane) {
        dane->FillDictionaryCombo(CBprof, "PROF", {}, true);
        dane->FillUserCombo(CBkoord, "3", true);
        dane->FillCheckListFromDictionary(LBmag, "MG");
        dane->FillDictionaryCombo(CBak, "AK", {}, true);
    }
    // The position of an entry is the price level itself: LoadFields uses the number as an index
    // and FieldsData writes the index back. The blank entry must therefore stay first.
    FillCombo(CBcen, {"", "1 - " + PriceLevel1Name, "2 - " + PriceLevel2Name,
                      "3 - " + PriceLevel3Name, "4 - " + PriceLevel4Name});

    // Reset before the branch, so a new user takes no ID or other value from the user edited
    // before.
    loaded_ = TUserData{};
    if (Mode == "E") {
        QString error;
        // An empty error text with no user means that the ID wasn't found; otherwise the reading
        // itself failed and its text is shown.
        const std::optional<TUserData> d = ReadUser(EntryId, &error);
        if (!d) {
            CloseUnread(error.isEmpty() ? QString("Nie znaleziono użytkownika")
                                        : "Nie odczytano użytkownika\n\n" + error);
            return;
        }
        loaded_ = *d;
    } else {
        // A new user starts with every right and without the easy-mode lock.
        for (const QString& tag : RightTags()) loaded_.Rights[tag] = true;
        // LAT restricts instead of permitting, so it is switched off after the loop that grants
        // the rights.
        loaded_.Rights["LAT"] = false;
    }
    LoadFields(loaded_);
    Ealias->setFocus();
}

void TFUzytAdd::LoadFields(const TUserData& d) {
    Ealias->setText(d.Alias);
    // The built-in account keeps its login and its level.
    const bool builtIn = Mode == "E" && IsBuiltInAdmin(d.Alias);
    // Both states are set each time, so the fields become usable again when another user follows
    // the built-in one.
    Ealias->setEnabled(!builtIn);
    CBup->setEnabled(!builtIn);
    Eimie->setText(d.Imie);
    Enazw->setText(d.Nazw);
    CBup->setCurrentIndex(LevelIndex(d.UP));
    // indexOf gives -1 for an unknown kind; it is raised to 0, which shows the first kind, "H".
    CBtu->setCurrentIndex(std::max<qsizetype>(0, KindCodes.indexOf(d.TU)));
    CBna->setChecked(d.NA == "A");
    SetComboText(CBprof, d.Prof);
    if (CBprof->currentText() != d.Prof) CBprof->setCurrentIndex(0);
    // A coordinator missing from the filled list is added to it, so that opening and saving the
    // user keeps the assignment. The sales agent below is treated the same way.
    if (!d.AliasD.isEmpty() && CBkoord->findText(d.AliasD) < 0) CBkoord->addItem(d.AliasD);
    SetComboText(CBkoord, d.AliasD);
    if (d.AliasD.isEmpty()) CBkoord->setCurrentIndex(0);
    Email->setText(d.Mail);
    Et1->setText(d.T1);
    Egg->setText(d.GG);
    Eko->setText(d.Ko);
    Emi->setText(d.Mi);
    Eul->setText(d.Ul);
    for (auto it = CBright.begin(); it != CBright.end(); ++it)
        it.value()->setChecked(d.Rights.value(it.key(), false));
    // Warehouses assigned to the user but absent from the dictionary get a row too; without one
    // FieldsData would drop them. The list owns the new item.
    for (const QString& w : d.Warehouses)
        if (LBmag->findItems(w, Qt::MatchExactly).isEmpty()) {
            auto* item = new QListWidgetItem(w, LBmag);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
    for (int i = 0; i < LBmag->count(); ++i)
        LBmag->item(i)->setCheckState(d.Warehouses.contains(LBmag->item(i)->text()) ? Qt::Checked
                                                                                     : Qt::Unchecked);
    // The clamp keeps the index within the five entries: "7" selects level 4, and a text that
    // isn't a number selects the blank entry.
    CBcen->setCurrentIndex(d.PriceLevel.isEmpty() ? 0 : std::clamp(d.PriceLevel.toInt(), 0, 4));
    if (!d.Agent.isEmpty() && CBak->findText(d.Agent) < 0) CBak->addItem(d.Agent);
    SetComboText(CBak, d.Agent);
    if (d.Agent.isEmpty()) CBak->setCurrentIndex(0);
}

TUserData TFUzytAdd::FieldsData() const {
    TUserData d = loaded_;
    d.Alias = Ealias->text().trimmed();
    d.Imie = Eimie->text().trimmed();
    d.Nazw = Enazw->text().trimmed();
    // The password is taken as typed, spaces included, while the other typed texts are trimmed.
    d.Password = Eh->text();
    const QString level = LevelDigits.value(CBup->currentIndex(), "2");
    // The built-in administrator (level 5) stays an administrator of its own level.
    if (!(loaded_.UP == "5" && level == "4")) d.UP = level;
    d.TU = KindCodes.value(CBtu->currentIndex(), "H");
    d.NA = CBna->isChecked() ? "A" : "N";
    d.Prof = CBprof->currentText();
    d.AliasD = CBkoord->currentText();
    // The coordinator's ID is looked up from the login chosen, so the two always change together;
    // no coordinator means an empty ID.
    d.IDD = dane && !d.AliasD.isEmpty() ? dane->GetUserId(d.AliasD) : QString();
    d.Mail = Email->text().trimmed();
    d.T1 = Et1->text().trimmed();
    d.GG = Egg->text().trimmed();
    d.Ko = Eko->text().trimmed();
    d.Mi = Emi->text().trimmed();
    d.Ul = Eul->text().trimmed();
    for (auto it = CBright.begin(); it != CBright.end(); ++it)
        d.Rights[it.key()] = it.value()->isChecked();
    d.Warehouses.clear();
    for (int i = 0; i < LBmag->count(); ++i)
        if (LBmag->item(i)->checkState() == Qt::Checked) d.Warehouses << LBmag->item(i)->text();
    // No price level is stored as an empty text, not as "0".
    d.PriceLevel = CBcen->currentIndex() > 0 ? QString::number(CBcen->currentIndex()) : QString();
    d.Agent = CBak->currentText();
    return d;
}

void TFUzytAdd::BzapClick() {
    TUserData d = FieldsData();
    const bool isNew = Mode != "E";
    if (const std::optional<TUserProblem> p = CheckUserData(d, Eh2->text(), isNew)) {
        if (Pages) Pages->setCurrentIndex(0);
        // CBup is the place of the message for a problem in any field not named below. The first
        // page is brought forward because all four possible fields are on it.
        QWidget* at = CBup;
        if (p->field == UserField::Alias) at = Ealias;
        if (p->field == UserField::Password) at = Eh;
        if (p->field == UserField::Repeat) at = Eh2;
        MH(p->text, at);
        return;
    }
    QString error;
    // A failed save leaves the dialog open with everything typed, so the user can try again.
    if (!SaveUser(d, isNew, &error)) {
        ShowNotice("Nie udało się zapisać użytkownika " + d.Alias + "\n\n" + error);
        return;
    }
    Eh->clear();
    Eh2->clear();
    EntryId = d.ID;
    if (dane) {
        // The saved user may be the one logged in, so the settings, the user list and that user's
        // assignments are read again before the dialog closes.
        dane->LoadSettings();
        dane->LoadUsers();
        dane->LoadUserAssignments(CurrentUserAlias);
    }
    CloseSaved();
}

}  // namespace trovela
