/*
 * Builds the person dialog, loads one row of the persons table or blank fields into it, and hands
 * the input to SavePerson. Kind and Position hold the chosen pair outside the widgets: the label
 * ST and the two lists are redrawn from them, and a tick in SGs writes them back. ClientID travels
 * separately from the visible alias, set by the caller or by the client picker, and is emptied
 * when the dialog closes. FormShow has to fill the combos before it selects stored values, because
 * a value is looked up among the items. Words added through the links go into defs, after which
 * dane is reloaded and the affected list refilled.
 */
#include "clients/persons/TFkontrahOs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "clients/ClientRecord.h"
#include "clients/persons/Persons.h"
#include "core/ActionFailure.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Puts several widgets into one form row. The widgets arrive without a parent; adding them to the
// layout makes them children of the row, which then owns them. The zero margins keep the row in
// line with single fields.
QWidget* Line(std::initializer_list<QWidget*> widgets, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) h->addWidget(w);
    return row;
}

using named::Named;

// Selects the first item equal to the value regardless of case, so a stored "north" finds "North".
// Without a match the index becomes -1 and the combo shows nothing, not the item chosen before.
void SelectIgnoringCase(QComboBox* c, const QString& value) {
    int found = -1;
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).compare(value, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    c->setCurrentIndex(found);
}

// Without dane the combo still gets one empty entry, so the dialog can open with no dictionaries
// loaded.
void FillDictionary(QComboBox* c, const QString& kind) {
    if (dane)
        dane->FillDictionaryCombo(c, kind, "", true);
    else {
        c->clear();
        c->addItem("");
    }
}

}  // namespace

TFkontrahOs::TFkontrahOs(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("TFkontrahOs");
    setWindowTitle("Osoby");
    SetTitle("Osoba");
    QWidget* page = this;
    Ekl = Named(new QLineEdit, "Ekl");
    Ekl->setReadOnly(true);
    Bwyb = Named(new QPushButton("F3 - Wybierz z kartoteki"), "Bwyb");
    // A push button in a dialog is auto-default unless told otherwise, and Enter in a field could
    // then open the client picker.
    Bwyb->setAutoDefault(false);
    AddRow("Placówka", Line({Ekl, Bwyb}, page));
    Ena = Named(AddLineEdit("Nazwisko", 50), "Ena");
    MarkInputField(Ena);
    Ei = Named(AddLineEdit("Imię", 50), "Ei");
    Et = Named(new QLineEdit, "Et");
    Et2 = Named(new QLineEdit, "Et2");
    Et->setMaxLength(50);
    Et2->setMaxLength(50);
    AddRow("Telefon służb.", Line({Et, Et2}, page));
    Ee = Named(AddLineEdit("e-Mail", 50), "Ee");
    Ca = Named(new QCheckBox("A"), "Ca");
    Cb = Named(new QCheckBox("B"), "Cb");
    Cc = Named(new QCheckBox("C"), "Cc");
    CBdef = Named(new QCheckBox("Kluczowa osoba"), "CBdef");
    AddRow(" Kategoryzacja  ", Line({Ca, Cb, Cc, CBdef}, page));
    Ekp = Named(new QLineEdit, "Ekp");
    Ekp->setMaxLength(20);
    Emi = Named(new QLineEdit, "Emi");
    Emi->setMaxLength(50);
    AddRow(" Dane związane z miejscem zatrudnienia ",
           Line({new QLabel("Kod"), Ekp, new QLabel("Miejscowość"), Emi}, page));
    Eul = Named(AddLineEdit("Adres", 50), "Eul");
    CBceg = Named(new QComboBox, "CBceg");
    CBak = Named(new QComboBox, "CBak");
    CBak->setEditable(true);
    AddRow("Obszar", Line({CBceg, new QLabel("Akwizytor"), CBak}, page));
    Mo = Named(AddMemo("Opis", 2), "Mo");
    ST = Named(new QLabel, "ST");
    SGr = Named(new QListWidget, "SGr");
    SGs = Named(new QListWidget, "SGs");
    SGr->setMaximumHeight(90);
    SGs->setMaximumHeight(90);
    Ljkb = Named(new TLinkLabel(HtmlLink("OSRO", "dodaj")), "Ljkb");
    HTMLabel1 = Named(new TLinkLabel(HtmlLink("OSST", "dodaj")), "HTMLabel1");
    AddRow("Rodzaj / Stanowisko", ST);
    AddRow({}, Line({SGr, Ljkb, SGs, HTMLabel1}, page));
    CBod = Named(new QComboBox, "CBod");
    HTMLabel2 = Named(new TLinkLabel(HtmlLink("OSOD", "dodaj")), "HTMLabel2");
    CBspe = Named(new QComboBox, "CBspe");
    HTMLabel3 = Named(new TLinkLabel(HtmlLink("OSSPE", "dodaj")), "HTMLabel3");
    AddRow("Oddział", Line({CBod, HTMLabel2}, page));
    AddRow("Specjalizacja", Line({CBspe, HTMLabel3}, page));
    Bkon->setText("   Zakończ");
    // These eight line edits are the same ones FormShow empties for a new person; a line edit
    // added to the form belongs in both lists.
    SetEnterOrder({Ena, Ei, Et, Et2, Ee, Ekp, Emi, Eul});

    connect(Bwyb, &QPushButton::clicked, this, &TFkontrahOs::BwybClick);
    for (TLinkLabel* l : {Ljkb, HTMLabel1, HTMLabel2, HTMLabel3})
        connect(l, &TLinkLabel::LinkClicked, this, &TFkontrahOs::LjkbAnchorClick);
    // The three boxes exclude one another, yet all may be off, which a radio group would not
    // allow. The signal is clicked, which setChecked does not emit, so neither this loop nor the
    // loading in FormShow runs the handler again.
    for (QCheckBox* box : {Ca, Cb, Cc})
        connect(box, &QCheckBox::clicked, this, [this, box](bool on) {
            if (!on) return;
            for (QCheckBox* other : {Ca, Cb, Cc})
                if (other != box) other->setChecked(false);
        });
    // The positions depend on the kind, so moving to another kind rebuilds SGs. Kind itself does
    // not change by this; it is taken over when a position is ticked.
    connect(SGr, &QListWidget::currentRowChanged, this, [this] { FillPositions(); });
    connect(SGs, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Unticking the other items would emit itemChanged again for each of them and re-enter
        // this handler, so the signals stay off until the loop is done.
        SGs->blockSignals(true);
        if (item->checkState() == Qt::Checked) {
            for (int i = 0; i < SGs->count(); ++i)
                if (SGs->item(i) != item) SGs->item(i)->setCheckState(Qt::Unchecked);
            // Kind and Position change together here: with the row "Buyer" current and "Manager"
            // ticked, the label becomes "Buyer / Manager". Unticking it later empties Position
            // alone and leaves Kind.
            Position = item->text();
            Kind = SGr->currentItem() ? SGr->currentItem()->text() : QString();
        } else if (item->text() == Position) {
            Position.clear();
        }
        SGs->blockSignals(false);
        ShowKindAndPosition();
    });
}

void TFkontrahOs::ShowKindAndPosition() { ST->setText(Kind + " / " + Position); }

// Rebuilds the kinds from the OSRO entries and puts the current row back on Kind. Signals are
// blocked meanwhile, so the positions are refreshed by the one call at the end and not at every
// row change.
void TFkontrahOs::FillKinds() {
    SGr->blockSignals(true);
    // Has to be read before clear(), which drops the current row.
    const int keep = SGr->currentRow();
    SGr->clear();
    if (dane)
        for (const DictionaryEntry& e : dane->LV)
            if (e.Pole.trimmed() == "OSRO") SGr->addItem(e.Nazw);
    int current = -1;
    for (int i = 0; i < SGr->count(); ++i)
        if (SGr->item(i)->text() == Kind) current = i;
    // When Kind is not in the list the earlier row is kept, limited to the last one: row 5 with
    // three kinds left becomes row 2. A row of -1 stays -1, which leaves no kind current and the
    // positions empty.
    SGr->setCurrentRow(current >= 0 ? current : std::min(keep, SGr->count() - 1));
    SGr->blockSignals(false);
    FillPositions();
}

// Lists the OSST entries whose Pole2 is the name of the current kind, ticking the one equal to
// Position. Blocked signals keep the refill from looking like a tick by the user, which would
// rewrite Kind and Position.
void TFkontrahOs::FillPositions() {
    SGs->blockSignals(true);
    SGs->clear();
    const QString kind = SGr->currentItem() ? SGr->currentItem()->text() : QString();
    if (dane)
        for (const DictionaryEntry& e : dane->LV)
            if (e.Pole.trimmed() == "OSST" && e.Pole2 == kind) {
                auto* item = new QListWidgetItem(e.Nazw, SGs);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                // The test for an empty Position keeps a dictionary entry without a name from
                // appearing ticked when nothing is chosen.
                item->setCheckState(e.Nazw == Position && !Position.isEmpty() ? Qt::Checked
                                                                              : Qt::Unchecked);
            }
    SGs->blockSignals(false);
}

// Runs in a fixed order: combos first, then the values, then the label and the lists, which are
// drawn from Kind and Position.
void TFkontrahOs::FormShow() {
    FillDictionary(CBceg, "OB");
    FillDictionary(CBak, "AK");
    FillDictionary(CBod, "OSOD");
    FillDictionary(CBspe, "OSSPE");
    if (OpenMode != "N") {
        TDataSet ds;
        if (OpenQuery(ds, "SELECT * FROM " + Tab("osoby") + " WHERE ID = ?", {PersonID}) &&
            !ds.Eof()) {
            Ekl->setText(ds.Str("Alias"));
            SelectIgnoringCase(CBceg, ds.Str("Ceg"));
            SelectIgnoringCase(CBak, ds.Str("OW"));
            SelectIgnoringCase(CBod, ds.Str("Odd"));
            SelectIgnoringCase(CBspe, ds.Str("Spe"));
            Ena->setText(ds.Str("Nazw"));
            Ei->setText(ds.Str("Imie"));
            Et->setText(ds.Str("T1"));
            Et2->setText(ds.Str("T2"));
            Ee->setText(ds.Str("Mail"));
            Mo->setPlainText(ds.Str("Opis"));
            Ekp->setText(ds.Str("KodP"));
            Emi->setText(ds.Str("Mias"));
            Eul->setText(ds.Str("Ulic"));
            Kind = ds.Str("Gr");
            Position = ds.Str("Sta");
            CBdef->setChecked(ds.Str("Dom") == "T");
            // Any text other than A, B or C, an empty one included, leaves the three boxes off.
            const QString kat = ds.Str("Kat").trimmed();
            Ca->setChecked(kat == "A");
            Cb->setChecked(kat == "B");
            Cc->setChecked(kat == "C");
            // A person row without its own alias takes alias and area from the client row found by
            // IDk. This area replaces the one selected from the person a few lines earlier; if the
            // client cannot be read, both fields end up empty.
            if (ds.Str("Alias").isEmpty()) {
                TDataSet k;
                if (OpenQuery(k, "SELECT Alias, Ceg FROM " + Tab("klienci") + " WHERE ID = ?",
                              {ds.Str("IDk")}) &&
                    !k.Eof()) {
                    Ekl->setText(k.Str("Alias"));
                    SelectIgnoringCase(CBceg, k.Str("Ceg"));
                } else {
                    Ekl->clear();
                    CBceg->setCurrentIndex(-1);
                }
            }
        }
    } else {
        Ekl->setText(ClientAlias);
        for (QLineEdit* e : {Ena, Ei, Et, Et2, Ee, Ekp, Emi, Eul}) e->clear();
        Mo->clear();
        Kind.clear();
        Position.clear();
        CBod->setCurrentIndex(-1);
        CBspe->setCurrentIndex(-1);
        CBceg->setCurrentIndex(-1);
        for (QCheckBox* b : {Ca, Cb, Cc, CBdef}) b->setChecked(false);
    }
    // Comes after both branches, since FillKinds looks for Kind and FillPositions for Position.
    ShowKindAndPosition();
    FillKinds();
    Ena->setFocus();
}

// Plain F3 does the same as the button and stops here; with a modifier, or for other keys, the
// base dialog handles the event.
void TFkontrahOs::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        BwybClick();
        return;
    }
    TEntryDialog::keyPressEvent(event);
}

// Lets the user choose a client and copies its data into the form. Cancelling leaves the fields
// and ClientID as they were.
void TFkontrahOs::BwybClick() {
    QDialog* picker = EnsureFKliNW();
    if (!picker) {
        ShowNotice(NotAvailableText("TFKliNW"));
        return;
    }
    // The copying starts after this block, so an exception from the picker leaves the form
    // unchanged.
    try {
        if (ShowModal(picker) != QDialog::Accepted) return;
    } catch (...) {
        return ShowActionFailure("Wybór klienta");
    }
    Ekl->setText(ChosenClientAlias);
    ClientID = ChosenClientID;
    SelectIgnoringCase(CBceg, ChosenClient.Area);
    SelectIgnoringCase(CBak, ChosenClient.SalesRep);
    // CBak is editable, so a name outside its dictionary is put in as typed text and saved with
    // the person. CBceg has no such way and stays blank for an unknown area.
    if (CBak->currentIndex() < 0) CBak->setEditText(ChosenClient.SalesRep);
    Ekp->setText(ChosenClientPostalCode);
    Emi->setText(ChosenClientCity);
    Eul->setText(ChosenClientStreet);
}

// Adds a word to one of four dictionaries. The link target doubles as the Pole code of the new
// defs row, so a new link needs an entry in asks and a refill branch at the end; an unlisted
// target is ignored.
void TFkontrahOs::LjkbAnchorClick(const QString& target) {
    struct Ask {
        const char* target;
        const char* caption;
        const char* prompt;
    };
    static const Ask asks[] = {{"OSRO", "Rodzaj osoby", "Podaj rodzaj"},
                               {"OSST", "Stanowisko osoby", "Podaj stanowisko"},
                               {"OSOD", "Oddział", "Wprowadź"},
                               {"OSSPE", "Specjalizacja", "Wprowadź"}};
    const Ask* a = nullptr;
    for (const Ask& x : asks)
        if (target == QLatin1String(x.target)) a = &x;
    if (!a) return;
    QString owner;
    // A position is stored under the name of its kind in Pole2, the value FillPositions compares,
    // so a current kind is required. The other three dictionaries leave owner empty.
    if (target == "OSST") {
        if (!SGr->currentItem()) {
            ShowNotice("Wybierz rodzaj");
            return;
        }
        owner = SGr->currentItem()->text();
    }
    const std::optional<QString> answer =
        InputBox(QString::fromUtf8(a->caption), QString::fromUtf8(a->prompt));
    // Blanks alone count as no answer, but an accepted answer is stored exactly as typed.
    if (!answer || answer->trimmed().isEmpty()) return;
    if (!InsertRow("defs", {{"ID", NewRecordId("S")},
                            {"Pole", target},
                            {"Nazw", *answer},
                            {"Pole2", owner},
                            {"Akt", QString("T")},
                            {"Wers", 0},
                            {"Anul", QString("N")}})) {
        ShowNotice(LastExecError);
        return;
    }
    // The reload precedes the refills, because FillKinds and FillPositions read dane->LV and would
    // otherwise miss the new row.
    if (dane) dane->LoadSettings();
    if (target == "OSRO") {
        FillKinds();
    } else if (target == "OSST") {
        FillPositions();
    } else {
        // The two combos select the new word at once, whereas a new kind or position is merely
        // listed and still has to be chosen.
        QComboBox* c = target == "OSOD" ? CBod : CBspe;
        FillDictionary(c, target);
        c->setCurrentIndex(c->findText(*answer));
    }
}

// Collects the fields into a TPerson and saves it. The surname is the one field required here;
// after a refusal the dialog stays open with the input kept.
void TFkontrahOs::BzapClick() {
    if (Ena->text().isEmpty()) {
        MH("Wprowadź Nazwisko", Ena);
        return;
    }
    TPerson p;
    p.Alias = Ekl->text();
    p.Nazw = Ena->text();
    p.Imie = Ei->text();
    p.T1 = Et->text();
    p.T2 = Et2->text();
    p.Mail = Ee->text();
    p.Gr = Kind;
    p.Sta = Position;
    p.Odd = CBod->currentText();
    p.Spe = CBspe->currentText();
    p.Kat = Ca->isChecked() ? "A" : Cb->isChecked() ? "B" : Cc->isChecked() ? "C" : "";
    p.Dom = CBdef->isChecked();
    p.Opis = Mo->toPlainText();
    p.Ceg = CBceg->currentText();
    p.OW = CBak->currentText();
    p.KodP = Ekp->text();
    p.Mias = Emi->text();
    p.Ulic = Eul->text();
    // An empty second argument stands for a new person, so a PersonID left from an earlier opening
    // is not passed in mode "N".
    const TPersonSaveOutcome o = SavePerson(p, OpenMode == "N" ? QString() : PersonID, ClientID);
    if (!o.ok) {
        ShowNotice(o.error);
        return;
    }
    CloseSaved();
}

// Accepting and rejecting a QDialog both end here, so the client of one opening is not carried
// into the next. OpenMode and PersonID are kept.
void TFkontrahOs::done(int result) {
    ClientID.clear();
    ClientAlias.clear();
    ClientArea.clear();
    TEntryDialog::done(result);
}

}  // namespace trovela
