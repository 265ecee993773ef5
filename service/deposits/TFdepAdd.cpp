/*
 * Shows one deposit item for adding or editing and saves it. The caller sets OpenMode, and
 * DepositID for an edit, before showing the window; the show event then clears the fields and
 * either prepares a new key or loads the item. The client's details come from a card found by
 * alias and can be changed by hand before saving. On saving, the fields are collected into a
 * TDepositItem, checked and passed to SaveDeposit, and the window closes only when that succeeds.
 */
#include "service/deposits/TFdepAdd.h"

#include <QCheckBox>
#include <QCompleter>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/ColumnBounds.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/NumberField.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
// The length limits texts set from code as well as typed ones, since QLineEdit cuts both to its
// maximum.
QLineEdit* Edit(const QString& name, int length = 50) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setMaxLength(length);
    return e;
}
QPushButton* Button(const QString& name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    return b;
}
}  // namespace

TFdepAdd::TFdepAdd(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Pozycja");
    auto* body = new QVBoxLayout(this);
    STnr = new QLabel;
    STnr->setObjectName("STnr");
    body->addWidget(STnr);
    auto* kl = new QGroupBox(" Klient");
    auto* kg = new QGridLayout(kl);
    Ealias = Edit("Ealias");
    AttachAutoComplete(Ealias, &TFkontrol::SLal);
    kg->addWidget(new QLabel("Nazwa krótka"), 0, 0);
    kg->addWidget(Ealias, 0, 1);
    kg->addWidget(new QLabel("( Do szybkiego szukania )"), 0, 2);
    Mn = new QPlainTextEdit;
    Mn->setObjectName("Mn");
    Mn->setMaximumHeight(44);
    kg->addWidget(new QLabel("Nazwisko klienta"), 1, 0);
    kg->addWidget(Mn, 1, 1, 1, 2);
    Eem = Edit("Eem");
    Et1 = Edit("Et1");
    kg->addWidget(new QLabel("E-Mail"), 2, 0);
    kg->addWidget(Eem, 2, 1, 1, 2);
    kg->addWidget(new QLabel("Telefon"), 3, 0);
    kg->addWidget(Et1, 3, 1, 1, 2);
    auto* kb = new QHBoxLayout;
    auto* Bszkli = Button("Bszkli", "F3 - Szukaj");
    auto* Bedykli = Button("Bedykli", "F4 - Edytuj");
    auto* Bdodkli = Button("Bdodkli", "F5 - Nowy");
    kb->addWidget(Bszkli);
    kb->addWidget(Bedykli);
    kb->addWidget(Bdodkli);
    kg->addLayout(kb, 4, 0, 1, 3);
    body->addWidget(kl);

    auto* pr = new QGroupBox(" Przedmiot depozytu");
    auto* pg = new QGridLayout(pr);
    Mp = new QPlainTextEdit;
    Mp->setObjectName("Mp");
    Mp->setMaximumHeight(60);
    pg->addWidget(new QLabel("Przedmiot"), 0, 0);
    pg->addWidget(Mp, 0, 1, 1, 3);
    Ei = new QSpinBox;
    Ei->setObjectName("Ei");
    // The same bounds clamp the stored quantity in FormShow, so the spin box and the load agree on
    // what fits.
    Ei->setRange(int(MinStoredWhole), int(MaxStoredWhole));
    pg->addWidget(new QLabel("Ilość"), 1, 0);
    pg->addWidget(Ei, 1, 1);
    Eko = Edit("Eko", 20);
    MakeNumberField(Eko, false);
    Eko->setAlignment(Qt::AlignRight);
    pg->addWidget(new QLabel("Koszt"), 1, 2);
    pg->addWidget(Eko, 1, 3);
    Erej = Edit("Erej");
    pg->addWidget(new QLabel("Nr rejestracyjny"), 2, 0);
    pg->addWidget(Erej, 2, 1);
    Elokm = Edit("Elokm");
    pg->addWidget(new QLabel("Lokalizacja w Mag."), 2, 2);
    pg->addWidget(Elokm, 2, 3);
    Einf = Edit("Einf");
    pg->addWidget(new QLabel("Informacje dodatkowe"), 3, 0);
    pg->addWidget(Einf, 3, 1, 1, 3);
    CBdo = new QCheckBox("Zwrot do dnia");
    CBdo->setObjectName("CBdo");
    DTdo = new QDateEdit(QDate::currentDate());
    DTdo->setObjectName("DTdo");
    DTdo->setCalendarPopup(true);
    // Shown and hidden by the CBdo tick box, whose state also decides whether Item passes a date
    // on.
    DTdo->setVisible(false);
    pg->addWidget(CBdo, 4, 0);
    pg->addWidget(DTdo, 4, 1);
    body->addWidget(pr);

    auto* bottom = new QHBoxLayout;
    Bzap = Button("Bzap", "F12 - Zapisz");
    Bkon = Button("Bkon", "   Zakończ");
    bottom->addStretch();
    bottom->addWidget(Bzap);
    bottom->addWidget(Bkon);
    body->addLayout(bottom);

    // setText moves the cursor to the end, so its place is kept and put back: a letter typed into
    // the middle of "WA12" leaves the cursor right behind it. There is no recursion, because
    // textEdited is not emitted for changes made from code.
    connect(Erej, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int at = Erej->cursorPosition();
        Erej->setText(t.toUpper());
        Erej->setCursorPosition(at);
    });
    connect(CBdo, &QCheckBox::toggled, DTdo, &QWidget::setVisible);
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
    // Leaving the field or pressing Enter ends the editing even when nothing changed. Comparing
    // with the last alias looked up keeps contact details corrected by hand from being overwritten
    // by the card's.
    connect(Ealias, &QLineEdit::editingFinished, this, [this] {
        if (Ealias->text() != lastAlias_) LookupClient();
    });
    connect(Bszkli, &QPushButton::clicked, this, [this] {
        QDialog* f = EnsureForm("TFKliNW");
        if (!f) return ShowNotice(NotAvailableText("VKLIN"));
        if (ShowModal(f) != QDialog::Accepted) return;
        // Setting the text from code does not emit editingFinished, so the lookup has to be called
        // here.
        Ealias->setText(ChosenClientAlias);
        LookupClient();
    });
    connect(Bedykli, &QPushButton::clicked, this, [this] {
        if (ClientCardID.isEmpty()) return ShowNotice("Nie wybrano klienta z kartoteki");
        QDialog* f = EnsureForm("TFKontrahAddN");
        if (!f) return ShowNotice(NotAvailableText("KLIN"));
        SetField(f, "OpenMode", "E");
        SetField(f, "ClientID", ClientCardID);
        // The lookup goes by the alias in the field and copies the card's changed contact details
        // into the item.
        if (ShowModal(f) == QDialog::Accepted) {
            lastAlias_.clear();
            LookupClient();
        }
    });
    connect(Bdodkli, &QPushButton::clicked, this, [this] {
        QDialog* f = EnsureForm("TFKontrahAddN");
        if (!f) return ShowNotice(NotAvailableText("KLIN"));
        SetField(f, "OpenMode", "N");
        if (ShowModal(f) == QDialog::Accepted) {
            Ealias->setText(ChosenClientAlias);
            LookupClient();
        }
    });
}

// Each show event loads the fields anew, so whatever the caller wants to open must be set
// beforehand.
void TFdepAdd::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

// F12 saves from anywhere the key reaches the dialog; other keys keep QDialog's handling, such as
// Escape to close.
void TFdepAdd::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F12) {
        BzapClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Empties the fields first, so that nothing of an item shown earlier gets into the next one,
// including the client's card key and address, which have no field of their own here.
void TFdepAdd::FormShow() {
    for (QLineEdit* e : {Ealias, Eem, Et1, Erej, Elokm, Einf}) e->clear();
    Mn->clear();
    Mp->clear();
    Ei->setValue(4);
    Eko->setText("0,00");
    CBdo->setChecked(false);
    // Hidden directly as well, because a tick box that was already clear emits no toggled signal.
    DTdo->setVisible(false);
    ClientCardID.clear();
    ClientTown.clear();
    ClientStreet.clear();
    ClientPostal.clear();
    lastAlias_.clear();
    state_ = "1";
    // Any mode other than "E" means a new item. The number shown is only a forecast: another
    // station may take it first, and BzapClick replaces it with the one SaveDeposit really gave.
    if (OpenMode != "E") {
        DepositID = NewRecordId("DEP");
        STnr->setText(QString::number(NextDepositNumber()));
        return;
    }
    const std::optional<TDepositItem> d = LoadDeposit(DepositID);
    if (!d) {
        STnr->clear();
        // An empty LastExecError tells an item that no longer exists from a statement that failed.
        // The fields stay cleared in both cases.
        return ShowNotice(LastExecError.isEmpty() ? QString("Nie znaleziono depozytu") : LastExecError);
    }
    STnr->setText(QString::number(d->nr));
    // Ticking the box also brings the date field into view through toggled.
    CBdo->setChecked(!d->returnDate.isEmpty());
    // Only the first eight characters are read as the date. An empty or unreadable one gives
    // today, which for an item without a return date stays hidden.
    const QDate back = QDate::fromString(d->returnDate.left(8), "yyyyMMdd");
    DTdo->setDate(back.isValid() ? back : QDate::currentDate());
    ClientCardID = d->clientId;
    Ealias->setText(d->alias);
    // Counts the loaded alias as already looked up, so passing through the field does not replace
    // the contact details saved with the item by those of the card.
    lastAlias_ = d->alias;
    Mn->setPlainText(d->name);
    Eem->setText(d->mail);
    Et1->setText(d->phone);
    ClientTown = d->town;
    ClientStreet = d->street;
    ClientPostal = d->postal;
    Mp->setPlainText(d->item);
    Ei->setValue(int(std::clamp<qint64>(d->quantity, MinStoredWhole, MaxStoredWhole)));
    Eko->setText(FormatFixedDisplay(d->cost));
    Erej->setText(d->regNo);
    Elokm->setText(d->location);
    Einf->setText(d->info);
    // The state has no control in this window; it is kept here only so that Item can hand it back.
    state_ = d->state;
}

// Takes the first live card with exactly this alias, the lowest ID if there are several, and
// copies its contact details over the fields. An empty or unknown alias, or a failed query, leaves
// the fields as they are, so a client can be typed in by hand. The focus then goes to the name if
// the card has none, otherwise to the item.
void TFdepAdd::LookupClient() {
    // Remembered before the search, so an alias without a card is not sought again each time the
    // field is left.
    lastAlias_ = Ealias->text();
    TDataSet ds;
    if (Ealias->text().isEmpty() ||
        !OpenQuery(ds, "SELECT * FROM " + Tab("klienci") + " WHERE Alias = ? AND Anul <> 'T' ORDER BY ID",
                   {Ealias->text()}) ||
        ds.Eof())
        return;
    ClientCardID = ds.Str("ID");
    // The database may match without regard to case, so the card's own spelling is taken, and
    // remembered as well to prevent a second lookup.
    Ealias->setText(ds.Str("Alias"));
    lastAlias_ = ds.Str("Alias");
    Mn->setPlainText(VariantToStrApos(ds.Field("Nazw")));
    Eem->setText(ds.Str("Mail"));
    Et1->setText(ds.Str("T1"));
    ClientTown = ds.Str("Mias");
    ClientStreet = ds.Str("Ulic");
    ClientPostal = ds.Str("KodP");
    (Mn->toPlainText().isEmpty() ? static_cast<QWidget*>(Mn) : Mp)->setFocus();
}

// Collects the fields without checking them; BzapClick checks around it. The acceptance date is
// left empty, as SaveDeposit sets it for a new item and keeps it for an edit.
TDepositItem TFdepAdd::Item() const {
    TDepositItem d;
    d.ide = DepositID;
    d.nr = STnr->text().toInt();
    d.returnDate = CBdo->isChecked() ? DTdo->date().toString("yyyyMMdd") : QString();
    d.state = state_;
    d.clientId = ClientCardID;
    d.alias = Ealias->text();
    d.name = Mn->toPlainText();
    d.mail = Eem->text();
    d.phone = Et1->text();
    d.town = ClientTown;
    d.street = ClientStreet;
    d.postal = ClientPostal;
    // Cut to the length kept, so a longer description loses its end here before DepositProblem
    // sees it.
    d.item = Mp->toPlainText().left(DepositItemLength);
    d.quantity = Ei->value();
    // Rounded to two decimals, so 12,346 is saved as 12.35. The 0 for an unreadable text is not
    // reached from BzapClick, which refuses such a text first.
    d.cost = RoundTo(2, ParseTypedNumber(Eko->text()).value_or(0));
    d.regNo = Erej->text();
    d.location = Elokm->text();
    d.info = Einf->text();
    return d;
}

// Returns false and leaves the window open with its contents when a check or the save fails, so
// the user can correct it and try again.
bool TFdepAdd::BzapClick() {
    if (Mp->toPlainText().trimmed().isEmpty()) {
        MH("Wprowadź nazwę przedmiotu", Mp);
        return false;
    }
    // Has to come before Item, which would quietly turn an unreadable cost into 0.
    if (!ParseTypedNumber(Eko->text())) {
        MH("Koszt musi być liczbą", Eko);
        return false;
    }
    const TDepositItem d = Item();
    if (const QString p = DepositProblem(d); !p.isEmpty()) {
        ShowNotice(p);
        return false;
    }
    const TDepositSaveResult r = SaveDeposit(d, OpenMode != "E", QDate::currentDate());
    if (!r.ok) {
        ShowNotice(r.error);
        return false;
    }
    STnr->setText(QString::number(r.nr));
    // From here on the item exists, so a further save with the same key would be an edit and not a
    // second item.
    OpenMode = "E";
    accept();
    return true;
}

}  // namespace trovela
