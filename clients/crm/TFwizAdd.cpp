/*
 * Builds the contact editor and carries one contact between the screen and the store. FormShow
 * fills the dictionary lists, clears the fields and then prepares a new contact from the values
 * handed in or reads a stored one through LoadContact. A client chosen by alias or by search goes
 * through LoadClient, which also refills the persons. The chosen products live in chosen_, from
 * which producer ticks and product lists are redrawn under the flag syncing_. BzapClick gathers
 * the entries into a TContact for SaveContact.
 */
#include "clients/crm/TFwizAdd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "clients/crm/CrmForms.h"
#include "clients/crm/CrmRecords.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFslowniki.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
using named::Named;
QListWidget* TickList(const char* name, int height) {
    auto* l = Named(new QListWidget, name);
    l->setMinimumHeight(height);
    return l;
}
}  // namespace

TFwizAdd::TFwizAdd(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("TFwizAdd");
    SetTitle("Kontakt");
    Lh->setText("Raport z kontaktu");
    Lh->show();
    Bkon->setText("   Zakończ");
    // Cuts the connections from this button to the dialog made so far. Without it a click could
    // still run an inherited handler beside the question below.
    disconnect(Bkon, nullptr, this, nullptr);
    connect(Bkon, &QPushButton::clicked, this, [this] {
        if (AskYesNoDefaultNo("Czy na pewno chcesz wyjść bez zapisu ?") == mrYes) reject();
    });

    auto* grid = new QGridLayout;
    Body->insertLayout(2, grid);
    // top: day and kind
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Data"));
    DTPdw = Named(new QDateEdit, "DTPdw");
    DTPdw->setDisplayFormat("dd MMM yyyy");
    DTPdw->setCalendarPopup(true);
    top->addWidget(DTPdw);
    CBco = Named(new QComboBox, "CBco");
    // The order is data: BzapClick saves the index as Kind, ContactKindOf gives it back for a
    // stored contact, and FormShow accepts 0 to 3 from a caller.
    CBco->addItems({"Wizyta", "Telefon", "email", "serwis"});
    top->addWidget(CBco);
    top->addStretch(1);
    grid->addLayout(top, 0, 0, 1, 2);

    // left: client, persons, target
    auto* client = new QGroupBox("Klient");
    auto* cl = new QGridLayout(client);
    Ealias = Named(new QLineEdit, "Ealias");
    MarkInputField(Ealias);
    AttachAutoComplete(Ealias, &TFkontrol::SLal);
    Bwk = Named(new QPushButton("F3 - Szukaj"), "Bwk");
    // A push button in a QDialog is auto-default, so Enter in a field could press it and open the
    // search.
    Bwk->setAutoDefault(false);
    En = Named(new QLineEdit, "En");
    Ekp = Named(new QLineEdit, "Ekp");
    Ekp->setMaximumWidth(70);
    Em = Named(new QLineEdit, "Em");
    Eu = Named(new QLineEdit, "Eu");
    cl->addWidget(Ealias, 0, 0, 1, 2);
    cl->addWidget(Bwk, 0, 2);
    cl->addWidget(new QLabel("Nazwa"), 1, 0);
    cl->addWidget(En, 1, 1, 1, 2);
    cl->addWidget(new QLabel("Adres"), 2, 0);
    auto* addr = new QHBoxLayout;
    addr->addWidget(Ekp);
    addr->addWidget(Em);
    cl->addLayout(addr, 2, 1, 1, 2);
    cl->addWidget(Eu, 3, 1, 1, 2);
    auto* persons = new QGroupBox("Osoby");
    auto* pl = new QVBoxLayout(persons);
    CLBos = TickList("CLBos", 90);
    pl->addWidget(CLBos);
    auto* pb = new QHBoxLayout;
    HLos = Named(new TLinkLabel(HtmlLink("ALL", "zaznacz wszystkich")), "HLos");
    BosDod = Named(new QPushButton("F5- Dodaj"), "BosDod");
    BosDod->setAutoDefault(false);
    pb->addWidget(HLos);
    pb->addStretch(1);
    pb->addWidget(BosDod);
    pl->addLayout(pb);
    auto* target = new QHBoxLayout;
    target->addWidget(new QLabel("Target"));
    CBtg = Named(new QComboBox, "CBtg");
    target->addWidget(CBtg, 1);
    HLkur = Named(new TLinkLabel(HtmlLink("TG", "+")), "HLkur");
    target->addWidget(HLkur);
    auto* left = new QVBoxLayout;
    left->addWidget(client);
    left->addWidget(persons);
    left->addLayout(target);
    left->addStretch(1);
    grid->addLayout(left, 1, 0);

    // right: the activity page
    auto* page = new QGroupBox("Aktywność");
    auto* al = new QGridLayout(page);
    Mcel = Named(new QPlainTextEdit, "Mcel");
    Mcel->setReadOnly(true);
    Mcel->setMaximumHeight(45);
    Mo = Named(new QPlainTextEdit, "Mo");
    Mo->setMaximumHeight(90);
    M1 = Named(new QPlainTextEdit, "M1");
    M1->setMaximumHeight(45);
    CBnw = Named(new QCheckBox("następny kontakt"), "CBnw");
    DTPnw = Named(new QDateEdit, "DTPnw");
    DTPnw->setDisplayFormat("dd MMM yyyy");
    DTPnw->setCalendarPopup(true);
    al->addWidget(new QLabel("Zaplanowany cel kontaktu"), 0, 0, 1, 3);
    al->addWidget(Mcel, 1, 0, 1, 3);
    al->addWidget(new QLabel("Opis kontaktu"), 2, 0, 1, 3);
    al->addWidget(Mo, 3, 0, 1, 3);
    auto* nextRow = new QHBoxLayout;
    nextRow->addWidget(new QLabel("Cel następnego kontaktu"));
    nextRow->addStretch(1);
    nextRow->addWidget(CBnw);
    nextRow->addWidget(DTPnw);
    al->addLayout(nextRow, 4, 0, 1, 3);
    al->addWidget(M1, 5, 0, 1, 3);
    auto* details = new QGroupBox("Szczegóły kontaktu");
    auto* dl = new QGridLayout(details);
    CLBa = TickList("CLBa", 120);
    CLB2 = TickList("CLB2", 120);
    CLB3 = TickList("CLB3", 60);
    CLB3w = TickList("CLB3w", 50);
    dl->addWidget(new QLabel("Aktywność"), 0, 0);
    dl->addWidget(new QLabel("Dział / Producent"), 0, 1);
    dl->addWidget(new QLabel("Produkty"), 0, 2);
    dl->addWidget(CLBa, 1, 0, 2, 1);
    dl->addWidget(CLB2, 1, 1, 2, 1);
    dl->addWidget(CLB3, 1, 2);
    dl->addWidget(CLB3w, 2, 2);
    al->addWidget(details, 6, 0, 1, 3);
    grid->addWidget(page, 1, 1);
    grid->setColumnStretch(1, 1);

    CBww = Named(new QCheckBox("Wspólna wizyta z Koordynatorem"), "CBww");
    ButtonBar->insertWidget(0, CBww);
    // Belongs to no layout, hence the dialog as parent. Though hidden, its text is used as Area of
    // the saved contact and ClientArea of the person form.
    CBceg = Named(new QComboBox(this), "CBceg");
    CBceg->hide();

    connect(Bwk, &QPushButton::clicked, this, [this] { BwkClick(); });
    connect(BosDod, &QPushButton::clicked, this, [this] { BosDodClick(); });
    connect(HLos, &TLinkLabel::LinkClicked, this, [this](const QString&) { TickAll(CLBos); });
    connect(HLkur, &TLinkLabel::LinkClicked, this, [this](const QString&) {
        TFslowniki* d = EnsureFslowniki();
        if (!d) {
            ShowNotice(NotAvailableText("TFslowniki"));
            return;
        }
        QString added;
        d->AddTarget(added);
        const QString before = added.isEmpty() ? CBtg->currentText() : added;
        if (dane) dane->FillDictionaryCombo(CBtg, "TG", "", true);
        CBtg->setCurrentIndex(CBtg->findText(before));
        if (CBtg->currentIndex() < 0) CBtg->setCurrentText(before);
    });
    connect(Ealias, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses focus. The comparison keeps that
        // from loading the client again and refilling the persons.
        if (Ealias->text() != lastAlias_) {
            // Another alias typed: the client is the one of that alias, so that the report's
            // client and its alias never differ.
            lastAlias_ = Ealias->text();
            ClientID.clear();
            LoadClient();
        }
    });
    connect(CLB2, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ListProducts(item->text()); });
    connect(CLB2, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* i) { ProducerTicked(i); });
    connect(CLB3, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* i) { ProductTicked(i); });
    // This list only displays chosen_: a removed tick is put back at once, so the user takes a
    // product out through CLB3.
    connect(CLB3w, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!syncing_ && item->checkState() != Qt::Checked) {
            syncing_ = true;
            item->setCheckState(Qt::Checked);
            syncing_ = false;
        }
    });
    resize(1000, 640);
    move(0, 20);
}

void TFwizAdd::ClearFields() {
    for (QPlainTextEdit* m : {Mcel, Mo, M1}) m->clear();
    for (QLineEdit* e : {Ealias, En, Ekp, Em, Eu}) e->clear();
    CLBos->clear();
    CBtg->setCurrentIndex(-1);
    DTPdw->setDate(QDate::currentDate());
    DTPnw->setDate(QDate::currentDate());
    CBnw->setChecked(false);
}

void TFwizAdd::FormShow() {
    chosen_.clear();
    lastAlias_.clear();
    // The lists and combo boxes are filled before the record is read, because LoadContact ticks
    // activities among the entries present and looks its target up in CBtg.
    FillTickList(CLBa, DictionaryNames("AKT"));
    FillTickList(CLB2, DictionaryNames("PR"));
    FillTickList(CLB3, DictionaryNames("PROD"));
    CLB3w->clear();
    if (dane) {
        dane->FillDictionaryCombo(CBceg, "OB", "", true);
        dane->FillDictionaryCombo(CBtg, "TG", "", true);
    }
    ClearFields();
    if (OpenMode == "N") {
        ContactID = NewRecordId("W");
        LoadClient();
        if (!PlannedDate.isEmpty()) DTPdw->setDate(StoredDateToDate(PlannedDate).date());
        Mcel->setPlainText(PlannedGoal);
        CBco->setCurrentIndex(ContactKindIndex >= 0 && ContactKindIndex <= 3 ? ContactKindIndex
                                                                             : 0);
    } else {
        LoadContact();
    }
    // Has to follow the load, since LoadContact may have turned OpenMode into "V".
    Bzap->setEnabled(OpenMode != "V");
    Bwk->setEnabled(true);
}

void TFwizAdd::LoadContact() {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("bok") + " WHERE ID = ?", {ContactID}) || ds.Eof())
        return;
    // Opening counts as checking: for a user of a level above 2, a contact with an empty Datc is
    // stamped with today's date. A filled Datc is left alone.
    if (CurrentUserLevel > 2 && ds.Str("Datc").isEmpty())
        StampContactCheck(ContactID, QDate::currentDate());
    // Dates are compared as text, which works because year, month and day stand in that order. An
    // empty date sorts before "20000101" and so gives view only as well.
    if (ds.Str("Data") < "20000101" || ds.Str("UZ") != CurrentUserAlias) OpenMode = "V";
    ClientID = ds.Str("IDk");
    DTPdw->setDate(StoredDateToDate(ds.Str("Data")).date());
    const QString next = ds.Str("Datnw");
    CBnw->setChecked(!next.isEmpty());
    DTPnw->setDate(next.isEmpty() ? QDate::currentDate() : StoredDateToDate(next).date());
    CBco->setCurrentIndex(ContactKindOf(ds.Str("Ro")));
    Ealias->setText(ds.Str("Alias"));
    lastAlias_ = Ealias->text();
    En->setText(ds.Str("Nazw"));
    Em->setText(ds.Str("Mias"));
    Eu->setText(ds.Str("Ulic"));
    Ekp->setText(ds.Str("KodP"));
    Mo->setPlainText(ds.Str("Opis"));
    M1->setPlainText(ds.Str("Rea"));
    CBww->setChecked(ds.Str("s1") == "T");
    // Only the persons stored with the contact are listed, each ticked; the client's other persons
    // appear after LoadPersons.
    const QStringList persons = SplitParts(ds.Str("Oss"));
    FillTickList(CLBos, persons, persons);
    const QStringList acts = SplitParts(ds.Str("s1s"));
    FillTickList(CLBa, AllItems(CLBa), acts);
    chosen_ = SplitParts(ds.Str("s3s"));
    CBtg->setCurrentIndex(CBtg->findText(ds.Str("RF")));
    // Producers are not read from the record: their ticks are worked out from chosen_, so this
    // call comes after it is set.
    SyncProducerTicks();
}

// The ID wins: the alias is passed on only when ClientID is empty. Without a match no field is
// touched; with one, ID and alias both come from the record found.
void TFwizAdd::LoadClient() {
    const TCrmClient c = LoadCrmClient(ClientID, ClientID.isEmpty() ? Ealias->text() : QString());
    if (!c.found) return;
    ClientID = c.ID;
    Ealias->setText(c.Alias);
    lastAlias_ = c.Alias;
    En->setText(c.Nazw);
    Em->setText(c.Mias);
    Eu->setText(c.Ulic);
    Ekp->setText(c.KodP);
    CBnw->setChecked(false);
    DTPnw->setDate(QDate::currentDate());
    // Stored date texts sort by time, so this holds from tomorrow on. A next contact for today or
    // earlier leaves the box off and the date at today.
    if (c.Datnw > DateToStoredText(QDate::currentDate())) {
        CBnw->setChecked(true);
        DTPnw->setDate(StoredDateToDate(c.Datnw).date());
    }
    LoadPersons();
}

// Looks the persons up by alias, not by ID, and passes no names to tick. An empty alias leaves the
// list as it is.
void TFwizAdd::LoadPersons() {
    if (Ealias->text().isEmpty()) return;
    FillTickList(CLBos, CrmClientPersons({}, Ealias->text()));
}

// A "PROD" entry holds the product in Nazw and its producer in Nazw3. With A and B chosen and only
// A made by this producer, A is listed ticked and B stays in chosen_ unseen.
void TFwizAdd::ListProducts(const QString& producer) {
    QStringList products;
    if (dane)
        for (const DictionaryEntry& e : dane->LV)
            if (e.Pole.trimmed() == "PROD" && e.Nazw3 == producer) products << e.Nazw;
    // Filling the list can send itemChanged, which ProductTicked would take for the user's own
    // ticks and write into chosen_.
    syncing_ = true;
    FillTickList(CLB3, products, chosen_);
    syncing_ = false;
}

// Ticks a producer exactly when a chosen product names it in Nazw3. With A and B of producer X
// chosen, removing A leaves X ticked and removing B as well clears it. Without dane every producer
// is unticked.
void TFwizAdd::SyncProducerTicks() {
    syncing_ = true;
    FillTickList(CLB3w, chosen_, chosen_);
    QStringList producers;
    if (dane)
        for (const DictionaryEntry& e : dane->LV)
            if (e.Pole.trimmed() == "PROD" && chosen_.contains(e.Nazw)) producers << e.Nazw3;
    for (int i = 0; i < CLB2->count(); ++i)
        CLB2->item(i)->setCheckState(producers.contains(CLB2->item(i)->text()) ? Qt::Checked
                                                                               : Qt::Unchecked);
    syncing_ = false;
}

void TFwizAdd::ProductTicked(QListWidgetItem* item) {
    if (syncing_) return;
    if (item->checkState() == Qt::Checked) {
        if (!chosen_.contains(item->text())) chosen_ << item->text();
    } else {
        chosen_.removeOne(item->text());
    }
    SyncProducerTicks();
}

// With CLB3 empty, a tick made by hand stands until the next SyncProducerTicks. Otherwise it is
// set back at once if no product of that producer is chosen.
void TFwizAdd::ProducerTicked(QListWidgetItem*) {
    // While products are listed, a producer's tick follows the chosen products.
    if (syncing_ || CLB3->count() == 0) return;
    SyncProducerTicks();
}

bool TFwizAdd::CheckRequired() {
    return RunChecks(
        {{Ealias,
          [this] { return Ealias->text().isEmpty() ? QString("Wprowadź klienta") : QString(); }},
         {Mo, [this] {
              return Mo->toPlainText().trimmed().isEmpty() ? QString("Wprowadź Opis kontaktu")
                                                           : QString();
          }}});
}

// The guard also covers calls that do not come from the button. Nothing is stored before
// SaveContact, so each early return leaves the dialog open with its entries.
void TFwizAdd::BzapClick() {
    if (!Bzap->isEnabled() || OpenMode == "V") return;
    if (!CheckRequired()) return;
    TContact c;
    c.Persons = TickedItems(CLBos);
    // Missing persons bring a notice but do not stop the save, unlike the three tests that follow.
    // Each test applies only to a list with entries, so an empty dictionary does not block the
    // report.
    if (CLBos->count() > 0 && c.Persons.isEmpty()) ShowNotice("Nie wybrano Osoby");
    c.Activities = TickedItems(CLBa);
    if (CLBa->count() > 0 && c.Activities.isEmpty()) {
        ShowNotice("Nie wybrano Aktywności");
        return;
    }
    c.Producers = TickedItems(CLB2);
    if (CLB2->count() > 0 && c.Producers.isEmpty()) {
        ShowNotice("Nie wybrano Producenta");
        return;
    }
    // Taken from chosen_ and not from the ticks of CLB3, which after a click on a producer shows
    // that producer's products only and would lose the others.
    c.Products = chosen_;
    if (CLB3->count() > 0 && c.Products.isEmpty()) {
        ShowNotice("Nie wybrano Produktu");
        return;
    }
    c.ClientID = ClientID;
    c.Alias = Ealias->text();
    c.Nazw = En->text();
    c.Mias = Em->text();
    c.Ulic = Eu->text();
    c.KodP = Ekp->text();
    c.Data = DateToStoredText(DTPdw->date());
    c.Kind = CBco->currentIndex();
    c.Opis = Mo->toPlainText();
    c.Rea = M1->toPlainText();
    // NextDate is filled even with the box off; NextContact tells whether it counts.
    c.NextContact = CBnw->isChecked();
    c.NextDate = DateToStoredText(DTPnw->date());
    c.Target = CBtg->currentText();
    c.Area = CBceg->currentText();
    c.PlanID = PlanID;
    c.JointVisit = CBww->isChecked();
    // The last argument chooses between a new record and a change of the one under ContactID.
    // After a failure the dialog stays open with the same ID, so saving can be tried again.
    const TCrmOutcome o = SaveContact(c, ContactID, OpenMode == "N");
    if (!o.ok) {
        ShowNotice(o.error);
        return;
    }
    CloseSaved();
}

// A cancelled search keeps the present client. After a choice ClientID is set, so LoadClient
// ignores the typed alias and overwrites it.
void TFwizAdd::BwkClick() {
    if (!PickCrmClient()) return;
    ClientID = ChosenClientID;
    LoadClient();
}

// The form is known here only as a QDialog, so its values are set by property name. The persons
// are read again only if it was accepted.
void TFwizAdd::BosDodClick() {
    QDialog* f = EnsureFkontrahOs();
    if (!f) {
        ShowNotice(NotAvailableText("TFkontrahOs"));
        return;
    }
    SetField(f, "OpenMode", "N");
    SetField(f, "ClientID", ClientID);
    SetField(f, "ClientAlias", Ealias->text());
    SetField(f, "ClientArea", CBceg->currentText());
    if (ShowModal(f) == QDialog::Accepted) LoadPersons();
}

void TFwizAdd::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_F3) {
            BwkClick();
            return;
        }
        if (event->key() == Qt::Key_F5) {
            BosDodClick();
            return;
        }
    }
    TEntryDialog::keyPressEvent(event);
}

// Values handed in for one contact must not reach the next when the dialog is shown again, so a
// caller sets them before each show. OpenMode and ContactID are kept. Clearing comes first, so
// code reacting to the closing already finds them empty.
void TFwizAdd::done(int result) {
    ClientID.clear();
    PlanID.clear();
    PlannedGoal.clear();
    PlannedDate.clear();
    ContactKindIndex = 0;
    TEntryDialog::done(result);
}

}  // namespace trovela
