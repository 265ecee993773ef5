/*
 * Edits a single need in a dialog that is reset on each show and driven by properties set
 * beforehand. FormShow clears the fields, then either creates a new id and looks up a preset
 * client, or loads the ewid row given by NeedID. The client comes from a typed alias
 * (LookupClientByAlias) or from the picker (BwybClick), and lastAlias_ is shared by these paths so
 * that an alias already dealt with is not looked up again. BzapClick checks the input, packs it
 * into a TNeed and closes when SaveNeed succeeds. Its codes for state, source and audience must
 * mirror those FormShow reads.
 */
#include "clients/crm/TFPotrzAdd.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "clients/crm/CrmForms.h"
#include "clients/crm/CrmRecords.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/forms/NamedWidgets.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
using named::Named;
// Puts the items into a titled box and ties the radio buttons among them into a button group of
// their own, so a choice in one box leaves the others alone. Items of another kind, such as the
// operator combo, are just laid out.
QGroupBox* Group(const QString& title, std::initializer_list<QWidget*> items) {
    auto* g = new QGroupBox(title);
    auto* l = new QVBoxLayout(g);
    auto* bg = new QButtonGroup(g);
    for (QWidget* w : items) {
        l->addWidget(w);
        if (auto* r = qobject_cast<QRadioButton*>(w)) bg->addButton(r);
    }
    return g;
}
}  // namespace

// The inputs are created without a parent; adding them to layouts inside the group boxes, and the
// boxes to the grid already placed in Body, gives them their owner.
TFPotrzAdd::TFPotrzAdd(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("TFPotrzAdd");
    SetTitle("Potrzeba klienta");
    Bkon->setText("Zakończ");
    auto* grid = new QGridLayout;
    Body->insertLayout(2, grid);
    auto* who = new QGroupBox("U kogo");
    auto* wf = new QFormLayout(who);
    Ealias = Named(new QLineEdit, "Ealias");
    MarkInputField(Ealias);
    AttachAutoComplete(Ealias, &TFkontrol::SLal);
    Bwyb = Named(new QPushButton("F3 - Szukaj"), "Bwyb");
    Bwyb->setAutoDefault(false);
    auto* al = new QHBoxLayout;
    al->addWidget(Ealias);
    al->addWidget(Bwyb);
    wf->addRow("Klient", al);
    En1 = Named(new QLineEdit, "En1");
    Emi = Named(new QLineEdit, "Emi");
    Eul = Named(new QLineEdit, "Eul");
    Et = Named(new QLineEdit, "Et");
    Ee = Named(new QLineEdit, "Ee");
    CBceg = Named(new QComboBox, "CBceg");
    CBstat = Named(new QComboBox, "CBstat");
    // The position is the stored code: FormShow selects by N4 and BzapClick passes the index on.
    // "Zainteresowany" is 1, so reordering would change the meaning of saved needs. No selection
    // is -1.
    CBstat->addItems({"Aktywny", "Zainteresowany", "Potencjalny", "Nieaktywny"});
    CBstat->setCurrentIndex(-1);
    wf->addRow("Nazwa pełna", En1);
    wf->addRow("Miejscowość", Emi);
    wf->addRow("Adres", Eul);
    wf->addRow("Telefon", Et);
    wf->addRow("eMail", Ee);
    wf->addRow("Obszar", CBceg);
    wf->addRow("Status", CBstat);
    grid->addWidget(who, 0, 0, 2, 1);
    auto* when = new QGroupBox("Na kiedy");
    auto* whl = new QVBoxLayout(when);
    MC = Named(new QCalendarWidget, "MC");
    MC->setFirstDayOfWeek(Qt::Monday);
    MC->setMaximumSize(280, 190);
    whl->addWidget(MC);
    grid->addWidget(when, 0, 1);
    auto* what = new QGroupBox("Co jest potrzebne");
    auto* wl = new QFormLayout(what);
    Cpot = Named(new QComboBox, "Cpot");
    Cpot->setEditable(true);
    Mo = Named(new QPlainTextEdit, "Mo");
    Mo->setMaximumHeight(70);
    Cwaz = Named(new QCheckBox("ważne"), "Cwaz");
    wl->addRow("Potrzeba / Produkt", Cpot);
    wl->addRow("Opis", Mo);
    wl->addRow("", Cwaz);
    grid->addWidget(what, 1, 1);
    Rtr = Named(new QRadioButton("W trakcie"), "Rtr");
    Rsu = Named(new QRadioButton("Zakończona Sukcesem"), "Rsu");
    Rpo = Named(new QRadioButton("Zakończona Porażką"), "Rpo");
    Rkl = Named(new QRadioButton("Klienta"), "Rkl");
    Rop = Named(new QRadioButton("Operatora"), "Rop");
    Rws = Named(new QRadioButton("Wszystkich"), "Rws");
    Rpr = Named(new QRadioButton("Przełożonych"), "Rpr");
    Ropr = Named(new QRadioButton("Operatora"), "Ropr");
    CBop = Named(new QComboBox, "CBop");
    Rtr->setChecked(true);
    Rkl->setChecked(true);
    Rws->setChecked(true);
    auto* states = new QHBoxLayout;
    states->addWidget(Group("Stan realizacji", {Rtr, Rsu, Rpo}));
    states->addWidget(Group("Potrzeba uświadomiona przez", {Rkl, Rop}));
    states->addWidget(Group("Do wiadomości", {Rws, Rpr, Ropr, CBop}));
    grid->addLayout(states, 2, 0, 1, 2);
    resize(820, 600);
    SetEnterOrder({Et, Ee, Emi, Eul, CBceg, Cpot, Mo});

    connect(Bwyb, &QPushButton::clicked, this, [this] { BwybClick(); });
    // editingFinished comes on Enter as well as on loss of focus. Comparing with lastAlias_ keeps
    // an unchanged alias from being looked up again, which would overwrite contact details
    // corrected by hand.
    connect(Ealias, &QLineEdit::editingFinished, this, [this] {
        if (Ealias->text() != lastAlias_) {
            lastAlias_ = Ealias->text();
            LookupClientByAlias();
        }
    });
}

// Reloads the logins while keeping the current choice. If that login is no longer in the list,
// findText gives -1 and the combo ends with nothing selected.
void TFPotrzAdd::FillOperators() {
    const QString current = CBop->currentText();
    CBop->clear();
    QStringList logins;
    TDataSet ds;
    // In SQL a NULL Anul makes the <> comparison unknown and would drop the row, so NULL is
    // admitted separately.
    if (OpenQuery(ds, "SELECT Alias FROM " + Tab("uzyt") +
                          " WHERE UP = '2' AND (Anul <> 'T' OR Anul IS NULL)"))
        for (; !ds.Eof(); ds.Next()) logins << ds.Str("Alias");
    logins.sort();
    CBop->addItems(logins);
    CBop->setCurrentIndex(CBop->findText(current));
}

// Resets the inputs first, since the values of an earlier need could otherwise show through, then
// branches on OpenMode. The combos are filled before the record is read because their entries are
// searched for its values.
void TFPotrzAdd::FormShow() {
    if (dane) {
        dane->FillDictionaryCombo(CBceg, "OB", "", true);
        dane->FillDictionaryCombo(Cpot, "PO");
    }
    FillOperators();
    MC->setSelectedDate(Date.isEmpty() ? QDate::currentDate() : StoredDateToDate(Date).date());
    Rtr->setChecked(true);
    for (QLineEdit* e : {Ealias, Et, Ee, Emi, Eul}) e->clear();
    CBceg->setCurrentIndex(-1);
    Cpot->setCurrentIndex(-1);
    Cpot->setEditText("");
    Mo->clear();
    Cwaz->setChecked(false);
    ClientID.clear();
    // Forgetting the last alias lets the same client be looked up afresh in the next need.
    lastAlias_.clear();
    // The id exists before anything is saved; BzapClick passes it on together with the flag for a
    // new record. setText does not emit editingFinished, so the preset alias needs a direct
    // lookup.
    if (OpenMode == "N") {
        NeedID = NewRecordId("A");
        Ealias->setText(ClientAlias);
        LookupClientByAlias();
        if (Ealias->text().isEmpty()) Ealias->setFocus();
        return;
    }
    TDataSet ds;
    // A failed query and a missing row end the same way: a notice, with the fields left at their
    // cleared values.
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("ewid") + " WHERE IDe = ?", {NeedID}) || ds.Eof()) {
        ShowNotice("Nie znaleziono ");
        return;
    }
    MC->setSelectedDate(StoredDateToDate(ds.Str("Data")).date());
    Ealias->setText(ds.Str("IDp"));
    // Marks the loaded alias as handled, so that leaving the field does not replace the contact
    // details stored with the need by those of the client record.
    lastAlias_ = Ealias->text();
    ClientID = ds.Str("IDu");
    Et->setText(ds.Str("Str2"));
    Ee->setText(ds.Str("Str3"));
    Emi->setText(ds.Str("Str4"));
    Eul->setText(ds.Str("Str5"));
    CBceg->setCurrentIndex(CBceg->findText(ds.Str("Ceg"), Qt::MatchFixedString));
    // Codes outside 0 to 3 select nothing, as there is no entry for them.
    CBstat->setCurrentIndex(int(ds.Int("N4")) >= 0 && ds.Int("N4") <= 3 ? int(ds.Int("N4")) : -1);
    // State 2 is failure and 1 success; other values fall back to in progress.
    const int state = int(ds.Int("N1"));
    (state == 2 ? Rpo : state == 1 ? Rsu : Rtr)->setChecked(true);
    (ds.Str("Co") == "P" ? Rop : Rkl)->setChecked(true);
    Cwaz->setChecked(ds.Str("Fakt") == "W");
    Cpot->setEditText(ds.Str("Str1"));
    Mo->setPlainText(ds.Str("Opis"));
    // IDo holds the audience: empty for everyone, "x" for superiors, otherwise an operator's
    // login.
    const QString ido = ds.Str("IDo");
    if (ido.isEmpty()) {
        Rws->setChecked(true);
    } else if (ido == "x") {
        Rpr->setChecked(true);
    } else {
        Ropr->setChecked(true);
        // FillOperators leaves out annulled users, so a stored login may be missing. It is added
        // here, otherwise the choice would be empty and the save check would refuse it.
        if (CBop->findText(ido) < 0) CBop->addItem(ido);
        CBop->setCurrentIndex(CBop->findText(ido));
    }
}

// Copies alias, id and contact details from the client record. An empty or unknown alias returns
// early and leaves the other fields untouched.
void TFPotrzAdd::LookupClientByAlias() {
    if (Ealias->text().isEmpty()) return;
    const TCrmClient c = LoadCrmClient({}, Ealias->text());
    if (!c.found) return;
    ClientID = c.ID;
    Ealias->setText(c.Alias);
    Et->setText(c.T1);
    Ee->setText(c.Mail);
    Eul->setText(c.Ulic);
    Emi->setText(c.Mias);
}

// Takes over the client left in the Chosen... variables by the picker; a cancelled pick changes
// nothing. Setting lastAlias_ prevents a further lookup when the alias field loses focus. Focus
// then goes to the need, or to the full name if the alias is empty; the cast gives both branches a
// common pointer type.
void TFPotrzAdd::BwybClick() {
    if (!PickCrmClient()) return;
    Ealias->setText(ChosenClientAlias);
    lastAlias_ = ChosenClientAlias;
    ClientID = ChosenClientID;
    En1->setText(ChosenClientName);
    Emi->setText(ChosenClientCity);
    Eul->setText(ChosenClientStreet);
    Ee->setText(ChosenClientMail);
    (Ealias->text().isEmpty() ? static_cast<QWidget*>(En1) : Cpot)->setFocus();
}

// Each check returns an empty text when it passes. The operator is required just when "Operatora"
// is marked in the audience group.
void TFPotrzAdd::BzapClick() {
    if (!RunChecks(
            {{Ealias,
              [this] { return Ealias->text().isEmpty() ? QString("Wybierz klienta") : QString(); }},
             {Cpot,
              [this] {
                  return Cpot->currentText().isEmpty() ? QString("Wprowadź potrzebę") : QString();
              }},
             {CBop, [this] {
                  return Ropr->isChecked() && CBop->currentText().isEmpty()
                             ? QString("Zaznaczono operatora, należy go wskazać")
                             : QString();
              }}}))
        return;
    TNeed n;
    n.ClientID = ClientID;
    n.Alias = Ealias->text();
    n.Data = DateToStoredText(MC->selectedDate());
    n.Need = Cpot->currentText();
    n.Opis = Mo->toPlainText();
    n.Phone = Et->text();
    n.Mail = Ee->text();
    n.Town = Emi->text();
    n.Address = Eul->text();
    n.Area = CBceg->currentText();
    n.Status = CBstat->currentIndex();
    // The reverse of the reading in FormShow: in progress 0, success 1, failure 2.
    n.State = Rsu->isChecked() ? 1 : Rpo->isChecked() ? 2 : 0;
    n.Co = Rop->isChecked() ? "P" : "K";
    n.Important = Cwaz->isChecked();
    n.IDo = Rws->isChecked() ? QString() : Rpr->isChecked() ? QString("x") : CBop->currentText();
    const TCrmOutcome o = SaveNeed(n, NeedID, OpenMode == "N");
    // After a failed save the dialog stays open with the input intact.
    if (!o.ok) {
        ShowNotice(o.error);
        return;
    }
    CloseSaved();
}

// F3 without modifiers does the same as the Bwyb button; other keys go on to the base dialog.
void TFPotrzAdd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        BwybClick();
        return;
    }
    TEntryDialog::keyPressEvent(event);
}

}  // namespace trovela
