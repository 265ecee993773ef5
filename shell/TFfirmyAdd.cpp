/*
 * Edits the data of one firm and saves it, for a new firm, the first start or a change, as Mode
 * says ("N", "NSTART", otherwise an existing firm). FormShow resets the controls and reads the row
 * into loaded_; LoadFields puts it on screen, and WriteFirmFields lays the controls' values back
 * over a copy of loaded_. BzapClick checks that record, saves it, opens the firm in the session
 * and closes the dialog. The caller must set Mode, and FirmAlias for a change, before showing the
 * dialog. Saving moves Mode to "E" and FirmAlias to the saved firm.
 */
#include "shell/TFfirmyAdd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "database/FirmSetup.h"
#include "shell/Commands.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The branch kinds of the combo, in its order, and their codes.
const QStringList BranchKinds = {"NIE DOTYCZY", "Oddział",   "Hurtownia",
                                 "Warsztat",    "Adres Korespondencyjny", "Biuro Handlowe"};
// Matched with BranchKinds by position: index 3 is "Warsztat" and "W". LoadFields turns a code
// into an index and WriteFirmFields turns it back, so an entry added or moved in one list must be
// added or moved in the other, or firms get the wrong kind.
const QStringList BranchCodes = {"N", "T", "H", "W", "K", "B"};

// The texts are stored as typed (values are bound); the upper-case fields upper-cased.
QString Upper(const QLineEdit* e) { return e->text().toUpper(); }
QString Plain(const QLineEdit* e) { return e->text(); }
QString Name(const QLineEdit* e) { return e->text(); }

bool IsPolishOrBlank(const QString& country) {
    const QString c = country.trimmed().toUpper();
    return c.isEmpty() || c == "PL";
}

}  // namespace

TFfirmyAdd::TFfirmyAdd(QWidget* parent) : TFfirmyAdd(false, parent) {}

TFfirmyAdd::TFfirmyAdd(bool simplified, QWidget* parent) : TEntryDialog(parent) {
    Build(simplified);
}

// Both layouts create all the input fields; the simplified one parks those it does not show.
// LoadFields and WriteFirmFields can therefore use each field without asking which layout is in
// use, and values not shown survive a save.
void TFfirmyAdd::Build(bool simplified) {
    SetTitle("Dane firmy");
    Lh->setText(" Dane firmy");
    setWindowTitle("Dane firmy");

    // The saved firm's short name and the top save button, above the pages.
    auto* top = new QHBoxLayout;
    STNS = new QLabel(this);
    STNS->setObjectName("STNS");
    QFont f = STNS->font();
    f.setBold(true);
    STNS->setFont(f);
    Bzap2 = new QPushButton("   Zapisz", this);
    Bzap2->setObjectName("Bzap2");
    // A push button in a QDialog is auto-default unless told otherwise, and Return in a field
    // could then press it and save half-typed data.
    Bzap2->setAutoDefault(false);
    top->addWidget(STNS, 1);
    top->addWidget(Bzap2);
    Body->insertLayout(Body->indexOf(MainForm), top);
    Bzap->setText("Zapisz dane");
    connect(Bzap2, &QPushButton::clicked, this, [this] { BzapClick(); });

    auto edit = [](const char* name, int maxLength) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        // A limit of 0 or less leaves Qt's own limit. QLineEdit applies the limit to setText too,
        // so it must not be shorter than the values the firm's row may hold.
        if (maxLength > 0) e->setMaxLength(maxLength);
        return e;
    };
    Eal = edit("Eal", 20);
    ENS = edit("ENS", 50);
    Enazw = edit("Enazw", 50);
    Enazw2 = edit("Enazw2", 150);
    Ekod = edit("Ekod", 6);
    Emias = edit("Emias", 30);
    Eul = edit("Eul", 50);
    Emiw = edit("Emiw", 30);
    ENIPx = edit("ENIPx", 13);
    ENIPx->setText("PL");
    ENIPx->setMaximumWidth(60);
    Enip = edit("Enip", 13);
    Ereg = edit("Ereg", 50);
    Et1 = edit("Et1", 20);
    Et2 = edit("Et2", 20);
    Efax = edit("Efax", 20);
    Egg = edit("Egg", 20);
    Email = edit("Email", 50);
    Ewww = edit("Ewww", 50);
    Eokod = edit("Eokod", 6);
    Eomi = edit("Eomi", 30);
    Eoul = edit("Eoul", 50);
    Eot1 = edit("Eot1", 20);
    Eot2 = edit("Eot2", 20);
    Eba = edit("Eba", 50);
    Ebanr = edit("Ebanr", 50);
    Eswift = edit("Eswift", 20);
    Enrwet = edit("Enrwet", 20);
    CBnipvat = new QComboBox;
    CBnipvat->setObjectName("CBnipvat");
    CBnipvat->addItems({"NIP", "VAT UE"});
    CBnnip = new QCheckBox("firma w organizacji (nie ma nadanego nr NIP )");
    CBnnip->setObjectName("CBnnip");
    CBoh = new QComboBox;
    CBoh->setObjectName("CBoh");
    CBoh->addItems(BranchKinds);

    // The controls a page does not show still hold the firm's values.
    auto park = [this](QWidget* w) {
        // The dialog becomes the parent, so it owns the control and findChildren in FormShow still
        // reaches it for clearing.
        w->setParent(this);
        w->hide();
    };
    // The alias is not typed by the user: it comes from the loaded row, or from NewFirmAlias when
    // a new firm is saved.
    park(Eal);

    MainPage = AddPage(" Dane podstawowe ");
    AddRow("Nazwa krótka", ENS);
    AddRow("Nazwa firmy pełna", Enazw);
    if (simplified) park(Enazw2); else AddRow("Nazwa pełna (cd.)", Enazw2);
    AddRow("Kod pocztowy", Ekod);
    AddRow("Miejscowość", Emias);
    AddRow("Ulica", Eul);
    if (simplified) park(Emiw); else AddRow("Miejscowość wystawienia faktury ( jeżeli inna )", Emiw);
    auto* nipRow = new QWidget;
    auto* nipLine = new QHBoxLayout(nipRow);
    nipLine->setContentsMargins(0, 0, 0, 0);
    nipLine->addWidget(CBnipvat);
    nipLine->addWidget(ENIPx);
    nipLine->addWidget(Enip, 1);
    AddRow("NIP", nipRow);
    // Hidden in place rather than parked, as it already belongs to the row's layout; its index is
    // still loaded and saved.
    if (simplified) CBnipvat->hide();
    AddRow({}, CBnnip);
    if (simplified) park(Ereg); else AddRow("Regon", Ereg);
    AddRow("Telefon", Et1);
    if (simplified) {
        for (QWidget* w : QList<QWidget*>{Et2, Efax, Egg, Ewww}) park(w);
    } else {
        AddRow("Tel. 2", Et2);
        AddRow("Fax", Efax);
        AddRow("Nr GG", Egg);
    }
    AddRow("E-mail", Email);
    if (!simplified) AddRow("Strona WWW", Ewww);

    const QString bankNote = "Kolejne konta bankowe firmy dodaje się w słownikach programu";
    if (simplified) {
        AddRow("Nazwa banku", Eba);
        AddRow("Nr konta", Ebanr);
        AddRow("Swift", Eswift);
        AddRow({}, new QLabel(bankNote));
        // The branch kind and address still go through WriteFirmFields, so a simplified save keeps
        // what was loaded.
        for (QWidget* w : QList<QWidget*>{CBoh, Eokod, Eomi, Eoul, Eot1, Eot2, Enrwet}) park(w);
    } else {
        BranchPage = AddPage(" Oddział, bank ");
        AddRow("Typ", CBoh);
        AddRow("Kod pocztowy", Eokod);
        AddRow("Miejscowość", Eomi);
        AddRow("Ulica", Eoul);
        AddRow("Telefon", Eot1);
        AddRow("Fax", Eot2);
        AddRow("Nazwa banku", Eba);
        AddRow("Nr konta", Ebanr);
        AddRow("Swift", Eswift);
        AddRow({}, new QLabel(bankNote));
        AddRow({}, new QLabel(" Nr Gospodarstwa Rolnego "));
        AddRow("Nr gosp.", Enrwet);
    }

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    Blogo = button("Blogo", "Ustaw");
    LMDButton1 = button("LMDButton1", "Ustaw");
    Bstopka = button("Bstopka", "Stopka na fakturze");
    Bmarg = button("Bmarg", "Marginesy");
    ImFa = new QLabel;
    ImFa->setObjectName("ImFa");
    if (simplified) {
        for (QWidget* w : QList<QWidget*>{Blogo, LMDButton1, Bstopka, Bmarg, ImFa}) park(w);
    } else {
        AddPage(" Logo i stopka na fakturze ");
        AddRow("Logo na fakturze", Blogo);
        AddRow("Pieczątka i certyfikaty na fakturze", LMDButton1);
        AddRow({}, Bstopka);
        AddRow({}, Bmarg);
        AddRow({}, ImFa);
    }
    connect(Blogo, &QPushButton::clicked, this, [this] { BlogoClick(); });
    // The stamp button opens the same screen as the logo button.
    connect(LMDButton1, &QPushButton::clicked, this, [this] { BlogoClick(); });
    connect(Bstopka, &QPushButton::clicked, this, [this] { BstopkaClick(); });
    connect(Bmarg, &QPushButton::clicked, this, [this] { BmargClick(); });

    // textEdited fires for the user's typing, not for setText. With textChanged, LoadFields would
    // start the look-up, replace the stored town and move the focus.
    connect(Ekod, &QLineEdit::textEdited, this, [this] { EkodChange(); });
    connect(Eokod, &QLineEdit::textEdited, this, [this] { EokodChange(); });
    InstallKeyFilter(ENS, KeyFilterKind::Code);
    // Qt asks the filter installed last first, so this dialog's eventFilter sees the keys of ENS
    // before a filter put on it earlier.
    ENS->installEventFilter(this);
    Enip->installEventFilter(this);
    for (QWidget* w : QList<QWidget*>{ENS, Enazw, Ekod, Emias, Eul, Enip}) MarkInputField(w);
}

// ---- Showing -----------------------------------------------------------------------------------

void TFfirmyAdd::FormShow() {
    if (Pages) Pages->setCurrentIndex(0);
    {
        // The combos go back to their first entries without sending change signals.
        const QSignalBlocker b1(CBoh), b2(CBnipvat);
        CBoh->setCurrentIndex(0);
        CBnipvat->setCurrentIndex(0);
    }
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e != ENIPx) e->clear();
    STNS->clear();
    CBnnip->setChecked(false);
    ENS->setEnabled(true);
    // The empty ID left here makes BzapClick refuse to save an existing firm whose row could not
    // be read.
    loaded_ = TFirmData{};

    if (Mode == "N") {
        ENS->setFocus();
        return;
    }
    // The first start works on the firm already open in the session, any other mode on the one the
    // caller named.
    const QString alias = Mode == "NSTART" ? SessionFirmPrefix : FirmAlias;
    const std::optional<TFirmData> d = ReadFirmData(alias);
    if (!d) {
        ShowNotice("Nie znaleziono firmy");
        return;
    }
    loaded_ = *d;
    Eal->setText(d->Alias);
    STNS->setText(d->NS);
    // On the first start the fields stay blank for the user to fill in. The row is nevertheless in
    // loaded_, so the save has its ID and alias.
    if (Mode == "NSTART") {
        ENS->setFocus();
        return;
    }
    LoadFields(*d);
    ENS->setFocus();
    // Changing another firm opens it in the session at once.
    if (d->Alias.toLower() != SessionFirmPrefix) {
        QString error;
        // The error text is tested as well as the result, so a message that comes with a
        // successful opening is shown too.
        if (!OpenFirmInSession(d->Alias, &error) || !error.isEmpty()) ShowNotice(error);
    }
}

void TFfirmyAdd::LoadFields(const TFirmData& d) {
    ENS->setText(d.NS);
    Enazw->setText(d.Nazw);
    Enazw2->setText(d.Nazw2);
    Ekod->setText(d.KodP);
    Emias->setText(d.Mias);
    Eul->setText(d.Ulic);
    Emiw->setText(d.MiasW);
    // Any value but "V" shows as "NIP", and WriteFirmFields then saves it as "N".
    CBnipvat->setCurrentIndex(d.NIPVAT == "V" ? 1 : 0);
    ENIPx->setText(d.NIPx);
    Enip->setText(d.NIP);
    Ereg->setText(d.Reg);
    Et1->setText(d.T1);
    Et2->setText(d.T2);
    Efax->setText(d.Fax);
    Egg->setText(d.GG);
    Email->setText(d.Mail);
    Ewww->setText(d.WWW);
    // An unknown or empty code gives -1 from indexOf, which max raises to 0, "NIE DOTYCZY". A
    // stored " w " becomes "W" and selects index 3. The explicit qsizetype gives both arguments of
    // max one type.
    CBoh->setCurrentIndex(std::max<qsizetype>(0, BranchCodes.indexOf(d.ODdz.trimmed().toUpper())));
    Eokod->setText(d.ODKodP);
    Eomi->setText(d.ODMias);
    Eoul->setText(d.ODUlic);
    Eot1->setText(d.ODT1);
    Eot2->setText(d.ODT2);
    Enrwet->setText(d.NrWet);
    Eba->setText(d.Bank);
    Ebanr->setText(d.BankN);
    Eswift->setText(d.Swift);
    // The box has no field of its own in the record: it is derived from the empty number on
    // loading and passed to CheckFirmData on saving.
    CBnnip->setChecked(d.NIP.trimmed().isEmpty());
}

// ---- Checking and saving -----------------------------------------------------------------------

TFirmData TFfirmyAdd::WriteFirmFields() const {
    // Starting from the loaded record keeps the values that have no control here, such as ID.
    TFirmData d = loaded_;
    d.Alias = Eal->text().trimmed();
    d.NS = Name(ENS);
    d.Nazw = Name(Enazw);
    d.Nazw2 = Name(Enazw2);
    d.KodP = Upper(Ekod);
    d.Mias = Plain(Emias);
    d.Ulic = Plain(Eul);
    d.MiasW = Upper(Emiw);
    d.NIPVAT = CBnipvat->currentIndex() == 1 ? "V" : "N";
    d.NIPx = Upper(ENIPx);
    d.NIP = Plain(Enip);
    d.Reg = Plain(Ereg);
    d.T1 = Plain(Et1);
    d.T2 = Plain(Et2);
    d.Fax = Plain(Efax);
    d.GG = Plain(Egg);
    d.Mail = Plain(Email);
    d.WWW = Plain(Ewww);
    // With nothing selected the index is -1, outside the list, and value() gives "N".
    d.ODdz = BranchCodes.value(CBoh->currentIndex(), "N");
    d.ODKodP = Upper(Eokod);
    d.ODMias = Upper(Eomi);
    d.ODUlic = Plain(Eoul);
    d.ODT1 = Plain(Eot1);
    d.ODT2 = Plain(Eot2);
    d.NrWet = Upper(Enrwet);
    d.Bank = Plain(Eba);
    d.BankN = Plain(Ebanr);
    d.Swift = Upper(Eswift);
    return d;
}

bool TFfirmyAdd::ValidateFirmData() {
    const std::optional<TFirmProblem> p = CheckFirmData(WriteFirmFields(), CBnnip->isChecked());
    if (!p) return true;
    if (Pages) Pages->setCurrentIndex(0);
    // A problem in a field not named here puts the cursor on the tax number.
    QLineEdit* at = p->field == FirmField::NS     ? ENS
                    : p->field == FirmField::Nazw ? Enazw
                    : p->field == FirmField::KodP ? Ekod
                    : p->field == FirmField::Ulic ? Eul
                    : p->field == FirmField::Mias  ? Emias
                    : p->field == FirmField::BankN ? Ebanr
                                                   : Enip;
    MH(p->text, at);
    return false;
}

bool TFfirmyAdd::CreateFirmTables(const QString& prefix) {
    // The namespace prefix is needed: without it the method would call itself. The dictionaries
    // are filled only when the tables were created.
    return trovela::CreateFirmTables(prefix) && SeedDefaultDictionaries(prefix);
}

bool TFfirmyAdd::SaveBankAccount() {
    // Takes the alias and account from the controls, not from loaded_, so Eal must already hold
    // the firm's alias.
    return SaveFirmBankAccount(Eal->text(), Plain(Ebanr), Plain(Eba), Upper(Eswift));
}

void TFfirmyAdd::BzapClick() {
    const bool isNew = Mode == "N";
    // Must come before the checks, because WriteFirmFields takes the alias from Eal. The alias
    // follows the current short name, so it is worked out again on each attempt.
    if (isNew) Eal->setText(NewFirmAlias(ENS->text()));
    if (!ValidateFirmData()) return;
    if (!isNew && loaded_.ID.isEmpty()) {
        ShowNotice("Nie znaleziono firmy");
        return;
    }
    TFirmData d = WriteFirmFields();
    if (isNew) {
        if (const QString why = NewFirmAliasProblem(d.Alias); !why.isEmpty()) {
            ShowNotice(why);
            return;
        }
    }
    // ConflictingFirm reports through this flag whether the list of firms was read. A "no
    // conflict" answer counts only when it is true, hence the second test below. A change passes
    // the firm's own alias, so that it is not taken for its own duplicate; a new firm passes an
    // empty one.
    bool read = false;
    if (ConflictingFirm(d.Alias, d.NS, isNew ? QString() : loaded_.Alias, &read)) {
        ShowNotice("Jest już zapisana firma " + d.NS);
        return;
    }
    if (!read) {
        ShowNotice("Nie odczytano listy firm.\n\n" + LastExecError);
        return;
    }
    // Tables without a firm's entry may remain after "Usuń bez kasowania". Any answer but yes
    // returns with nothing saved and the dialog open, so the user can choose another short name.
    if (isNew && FirmTablesExist(d.Alias) &&
        AskYesNoDefaultNo("W bazie danych są już tabele firmy o symbolu " + d.Alias.toLower() +
                          " (zostały po usunięciu wpisu firmy bez kasowania danych).\n\n"
                          "Czy dołączyć te dane do nowej firmy " + d.NS + " ?") != mrYes)
        return;

    TFirmSaveResult r;
    {
        const BusyCursor busy;
        r = SaveFirm(d, isNew ? FirmSaveMode::New
                              : Mode == "NSTART" ? FirmSaveMode::FirstStart : FirmSaveMode::Change);
    }
    // A failed save leaves the dialog open with the typed data. An error text beside a successful
    // save is just shown, and the work goes on.
    if (!r.saved) {
        ShowNotice("Nie udało się zapisać danych firmy " + d.NS + "\n\n" + r.error);
        return;
    }
    if (!r.error.isEmpty()) ShowNotice(r.error);
    loaded_ = d;
    Eal->setText(d.Alias);
    STNS->setText(d.NS);
    QString error;
    // Runs after the save, so the session opens the firm with its new data. A failure here is
    // reported, but the dialog still closes as saved, since the data is stored.
    if (!OpenFirmInSession(d.Alias, &error) || !error.isEmpty()) ShowNotice(error);
    Mode = "E";
    FirmAlias = d.Alias;
    CloseSaved();
}

// ---- Print settings and look-ups ---------------------------------------------------------------

bool TFfirmyAdd::OpenPrintSettings(const char* form, const QString& refusal) {
    // STNS is filled from a row that was read or saved, so it is empty for a new firm even when
    // ENS already has text.
    if (STNS->text().trimmed().isEmpty()) {
        ShowNotice(refusal);
        return false;
    }
    RunScreen({.form = form});
    return true;
}

void TFfirmyAdd::BlogoClick() {
    OpenPrintSettings("TFlogo", "Przed wprowadzeniem logo należy zapisać dane firmy");
}

void TFfirmyAdd::BstopkaClick() {
    OpenPrintSettings("TFstopka", "Przed wprowadzeniem stopki należy zapisać dane firmy");
}

void TFfirmyAdd::BmargClick() {
    OpenPrintSettings("TFmarginesy", "Przed wprowadzeniem marginesów należy zapisać dane firmy");
}

void TFfirmyAdd::EkodChange() {
    // Waits for the fifth character besides the dash: "00-95" leaves 4 and returns, "00-950"
    // leaves 5 and is looked up.
    if (!dane || QString(Ekod->text()).remove('-').trimmed().size() <= 4) return;
    QString town;
    {
        const BusyCursor busy;
        town = dane->LookupPostalCodeCity(Ekod->text());
    }
    // An unknown code leaves the town as typed and the focus in place.
    if (town.isEmpty()) return;
    Emias->setText(town);
    Eul->setFocus();
}

void TFfirmyAdd::EokodChange() {
    // The same rule as in EkodChange, for the branch address.
    if (!dane || QString(Eokod->text()).remove('-').trimmed().size() <= 4) return;
    const QString town = dane->LookupPostalCodeCity(Eokod->text());
    if (town.isEmpty()) return;
    Eomi->setText(town);
    Eoul->setFocus();
}

bool TFfirmyAdd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (watched == ENS && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            Enazw->setFocus();
            // The key is consumed, so Return moves to the full name and does nothing else in the
            // dialog.
            return true;
        }
        // A Polish (or blank) country prefix takes only the characters of a number.
        if (watched == Enip && IsPolishOrBlank(ENIPx->text()) && ke->text().size() == 1 &&
            ke->text().at(0).isPrint() && !FilterIntegerKey(ke->text().at(0))) {
            // Backspace and other control keys have no printable text and pass on. With a prefix
            // such as "DE" the test is skipped, because foreign numbers may contain letters.
            ShowKeyRefused(Enip, KeyFilterHint(KeyFilterKind::Integer));
            return true;
        }
    }
    return TEntryDialog::eventFilter(watched, event);
}

}  // namespace trovela
