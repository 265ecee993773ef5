/*
 * Shows the payment dialog for a document and hands back what the user confirmed, without
 * recording any payment itself. AskPaymentAtSave copies the document's data into the form's
 * fields, calls PrepareDialog to fill the widgets, shows the form and collects the answer through
 * Confirmed. While it is open, edits of the amounts run RecomputeAmounts, and the save button
 * applies PaymentSaveDecision before closing. The form is used again for later documents, so
 * whatever belongs to one document must be set anew by PrepareDialog or its caller.
 */
#include "payments/TFFaktZ.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/DateDisplay.h"
#include "core/Dates.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/NumberField.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

const char* const kCaption = " Zapisanie płatności";

// The result goes into labels as rich text, so the text is escaped; an alias containing "<" would
// otherwise be read as markup.
QString Orange(const QString& text) {
    return "( <FONT color=\"#FF8040\">" + text.toHtmlEscaped() + "</FONT> )";
}

QLineEdit* MoneyEdit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    MakeNumberField(e);
    return e;
}

// Amounts are read through here so that sums and comparisons start from values of two decimals.
double Money(const QLineEdit* e) { return RoundTo(2, FieldNumber(e)); }

}  // namespace

// Builds the widgets and connections once. Nothing here depends on a document; that part is
// PrepareDialog's.
TFFaktZ::TFFaktZ(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("FFaktZ");
    SetTitle(kCaption);

    Enrr = new QLineEdit(this);
    Enrr->setObjectName("Enrr");
    Enrr->setReadOnly(true);
    Bcr = new QPushButton("Kopiuj", this);
    Bcr->setObjectName("Bcr");
    auto* nrRow = new QHBoxLayout;
    nrRow->addWidget(Enrr, 1);
    nrRow->addWidget(Bcr);
    Form()->addRow("Dokument", nrRow);

    DTP = new QDateEdit(this);
    DTP->setObjectName("DTP");
    ShowDatesInPolish(DTP);
    DTP->setCalendarPopup(true);
    Form()->addRow("Data wpłaty", DTP);

    Ewar = MoneyEdit(this, "Ewar");
    Ewar->setReadOnly(true);
    Form()->addRow("Wartość", Ewar);

    EpopZap = MoneyEdit(this, "EpopZap");
    Lpl = new QLabel(this);
    Lpl->setObjectName("Lpl");
    auto* earlierRow = new QHBoxLayout;
    earlierRow->addWidget(EpopZap, 1);
    earlierRow->addWidget(Lpl);
    Form()->addRow("Wcześniejsze wpłaty", earlierRow);

    Ezap = MoneyEdit(this, "Ezap");
    MarkInputField(Ezap);
    Bcal = new QPushButton("całość", this);
    Bcal->setObjectName("Bcal");
    // Buttons in a Qt dialog are auto-default unless told otherwise, so Enter could press this one
    // and overwrite the typed amount.
    Bcal->setAutoDefault(false);
    auto* nowRow = new QHBoxLayout;
    nowRow->addWidget(Ezap, 1);
    nowRow->addWidget(Bcal);
    Form()->addRow("Wpłata", nowRow);

    Ldoz = new QLabel("0,00", this);
    Ldoz->setObjectName("Ldoz");
    Lres = new QLabel(this);
    Lres->setObjectName("Lres");
    Lres->hide();
    auto* restRow = new QHBoxLayout;
    restRow->addWidget(Ldoz, 1);
    restRow->addWidget(Lres);
    Form()->addRow("Do zapłaty", restRow);

    auto* channels = new QGroupBox("Księgowanie wpłaty", this);
    auto* cl = new QVBoxLayout(channels);
    Rk = new QRadioButton("&Kasa", channels);
    Rk->setObjectName("Rk");
    Rb = new QRadioButton("&Bank", channels);
    Rb->setObjectName("Rb");
    Rv = new QRadioButton("Karta &Płatnicza", channels);
    Rv->setObjectName("Rv");
    Rn = new QRadioButton("&Nie księgować", channels);
    Rn->setObjectName("Rn");
    auto* group = new QButtonGroup(this);
    for (QRadioButton* r : {Rk, Rb, Rv, Rn}) {
        group->addButton(r);
        cl->addWidget(r);
    }
    CBkb = new QComboBox(channels);
    CBkb->setObjectName("CBkb");
    Lbank = new QLabel("Bank", channels);
    Lbank->setObjectName("Lbank");
    cl->addWidget(CBkb);
    cl->addWidget(Lbank);
    Form()->addRow(channels);
    ShowAccountControls(false);
    connect(Rb, &QRadioButton::toggled, this, [this](bool on) { ShowAccountControls(on); });
    connect(CBkb, &QComboBox::currentTextChanged, this, [this] { UpdateBankName(); });

    auto* client = new QGroupBox(this);
    auto* clf = new QFormLayout(client);
    Lklient = new QLabel(this);
    Lklient->setObjectName("Lklient");
    clf->addRow("Klient", Lklient);
    // Builds one read-only line with its copy button and stores both in the members passed by
    // reference. The optional row gives back the container, so that edit and button can be hidden
    // together.
    auto line = [&](QLineEdit*& edit, QPushButton*& copy, const char* name, const char* bname,
                    QWidget** row = nullptr) {
        edit = new QLineEdit(client);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        copy = new QPushButton("Kopiuj", client);
        copy->setObjectName(bname);
        copy->setAutoDefault(false);
        auto* w = new QWidget(client);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(edit, 1);
        h->addWidget(copy);
        clf->addRow(w);
        if (row) *row = w;
    };
    QWidget* accountRow = nullptr;
    line(En, Bcn, "En", "Bcn");
    line(Ea, Bca, "Ea", "Bca");
    line(Em, Bcm, "Em", "Bcm");
    line(Ekb, Bcb, "Ekb", "Bcb", &accountRow);
    Form()->addRow(client);
    connect(Ekb, &QLineEdit::textChanged, accountRow,
            [accountRow](const QString& t) { accountRow->setVisible(!t.isEmpty()); });
    // An empty field sends no textChanged at the start, so the row has to be hidden by hand once.
    accountRow->hide();
    for (QPushButton* b : {Bcn, Bca, Bcm, Bcb, Bcr})
        b->setToolTip("Kopiowanie nazwy do schowka  (Kopiuj - Wklej )");
    connect(Bcn, &QPushButton::clicked, this, [this] { CopyLine(En); });
    connect(Bca, &QPushButton::clicked, this, [this] { CopyLine(Ea); });
    connect(Bcm, &QPushButton::clicked, this, [this] { CopyLine(Em); });
    connect(Bcb, &QPushButton::clicked, this, [this] { CopyLine(Ekb); });
    connect(Bcr, &QPushButton::clicked, this, [this] { CopyLine(Enrr); });

    Lalias = new QLabel(this);
    Lalias->setObjectName("Lalias");
    Body->insertWidget(Body->count() - 1, Lalias);

    Bpp = new QPushButton("Drukuj Polecenie Przelewu", this);
    Bpp->setObjectName("Bpp");
    Bpp->setAutoDefault(false);
    ButtonBar->insertWidget(0, Bpp);
    Bzap->setObjectName("BZap");
    Bkon->setText("   Zakończ");

    // textChanged also fires for setText, so amounts set by the code refresh the totals as typed
    // ones do.
    connect(Ezap, &QLineEdit::textChanged, this, [this] { RecomputeAmounts(); });
    connect(EpopZap, &QLineEdit::textChanged, this, [this] { RecomputeAmounts(); });
    connect(Bcal, &QPushButton::clicked, this, [this] { BcalClick(); });
    connect(Bpp, &QPushButton::clicked, this, [this] { BppClick(); });

    // Read once, when the form is built; from then on BzapClick keeps the member and the setting
    // in step.
    NoPosting = Fkontrol ? Fkontrol->LMDIni().ReadString("PARAM", "NOPLAT") : QString();
    DTP->setDate(QDate::currentDate());
    Ewar->setText(FormatAmount(0.0));
    Ezap->setText(FormatAmount(0.0));
    EpopZap->setText(FormatAmount(0.0));
}

void TFFaktZ::ShowAccountControls(bool shown) {
    CBkb->setVisible(shown);
    Lbank->setVisible(shown);
}

void TFFaktZ::UpdateBankName() {
    Lbank->setText(dane ? dane->GetBankName(CBkb->currentText()) : QString());
}

// The public fields must be set before this call. It overwrites Channel and AllocationID from the
// database when the document has an earlier allocation.
void TFFaktZ::PrepareDialog() {
    CBkb->clear();
    if (dane) dane->FillBankAccountCombo(CBkb);
    // Called directly because currentTextChanged stays silent when the text does not change, for
    // example with no accounts.
    UpdateBankName();
    DTP->setDate(QDate::currentDate());
    Enrr->setText(DocNrR);
    // done() clears ClientAlias when the dialog closes, before Confirmed is called, so the alias
    // is kept here.
    preparedAlias_ = ClientAlias;
    Lklient->setText(Orange(ClientAlias));
    Ewar->setText(FormatAmount(DocValue));
    Ezap->setText(FormatAmount(0.0));
    EpopZap->setText(FormatAmount(0.0));
    const EarlierAllocation earlier = FindEarlierAllocation(DocID);
    // Without an earlier allocation the paid amount is offered as the payment now; with one it
    // counts as earlier money. For a value of 100 with 40 paid, the first case gives now 40 and
    // earlier 0, the second now 0 and earlier 40, and 60 is left to pay in both.
    if (!earlier.found) {
        AllocationID.clear();
        Lpl->clear();
        Ezap->setText(FormatAmount(PaidAmount));
    } else {
        AllocationID = earlier.id;
        const QDate d = QDate::fromString(earlier.date, "yyyyMMdd");
        // The date of the earlier allocation replaces today's, unless its text is not a valid
        // date.
        if (d.isValid()) DTP->setDate(d);
        Channel = earlier.channel();
        Lpl->setText(Orange(earlier.nrR));
        EpopZap->setText(FormatAmount(PaidAmount));
    }
    RecomputeAmounts();
    En->setText(ClientName);
    Ea->setText(ClientStreet);
    Em->setText(ClientCity);
    Ekb->setText(ClientAccount);
    // Exactly the radio of the channel is selected, or none.
    auto* group = Rk->group();
    // An exclusive group does not let its checked button be unchecked, so a choice left from the
    // previous document would survive. Switching exclusivity off allows the state with no radio
    // selected, as for an empty Channel.
    group->setExclusive(false);
    Rk->setChecked(Channel == "k");
    Rb->setChecked(Channel == "b");
    Rv->setChecked(Channel == "v");
    Rn->setChecked(Channel == "n");
    group->setExclusive(true);
    // The remembered choice overrides the document's channel. It comes after exclusivity is
    // restored so that checking Rn clears the other radio.
    if (NoPosting == "T") Rn->setChecked(true);
    // toggled is not sent when Rb keeps its state, so the visibility is set directly as well.
    ShowAccountControls(Rb->isChecked());
    Lpl->setVisible(OpenMode == "E");
}

void TFFaktZ::FormShow() {
    Lalias->setText(ClientAlias.isEmpty() ? QString() : " " + ClientAlias.toHtmlEscaped());
    // The document's number, else the dialog's own caption (not the number of the one before).
    setWindowTitle(DocNrR.isEmpty() ? QString(kCaption) : DocNrR);
    // With the amount selected, the first key typed replaces it.
    Ezap->setFocus();
    Ezap->selectAll();
}

// Change exists for cash only, hence the Rk argument: value 100 with 120 paid in cash shows 0 to
// pay and "Reszta" 20.
void TFFaktZ::RecomputeAmounts() {
    const PaymentAmounts a =
        LivePaymentAmounts(Money(Ewar), Money(Ezap), Money(EpopZap), Rk->isChecked());
    Ldoz->setText(FormatAmount(a.toPay));
    Lres->setVisible(a.showChange);
    if (a.showChange) Lres->setText("Reszta " + Orange(FormatAmount(a.change)));
}

// Value 100 with 40 paid earlier fills in 60, and the field's signal refreshes the totals. The
// result is negative when the earlier payments exceed the value.
void TFFaktZ::BcalClick() { Ezap->setText(FormatAmount(RoundTo(2, Money(Ewar) - Money(EpopZap)))); }

// The document's ID is passed on, not the amounts typed in the dialog.
void TFFaktZ::BppClick() { PrintTransferOrder(DocID, "ZAPFAK"); }

// Leaving early keeps the dialog open with its entries, but the no-posting setting has been stored
// by then.
void TFFaktZ::BzapClick() {
    // The no-posting choice is remembered at every press, on this computer.
    if (Fkontrol) {
        if (Rn->isChecked() && NoPosting != "T") {
            NoPosting = "T";
            Fkontrol->LMDIni().WriteString("PARAM", "NOPLAT", "T");
        } else if (!Rn->isChecked() && NoPosting == "T") {
            NoPosting = "N";
            Fkontrol->LMDIni().WriteString("PARAM", "NOPLAT", "N");
        }
    }
    // This must come before the amounts are read, since the decision below works on their numeric
    // values.
    if (!CheckNumberFields({Ezap, EpopZap})) return;
    const double value = Money(Ewar), now = Money(Ezap), earlier = Money(EpopZap);
    switch (PaymentSaveDecision(value, now, earlier, Rk->isChecked())) {
        case PaymentSaveStep::Close:
            break;
        // Value 100, earlier 30 and 100 in cash make 130, so the payment becomes 70 and 30 goes
        // back. The field itself is rewritten because Confirmed reads the amount from it after
        // closing.
        case PaymentSaveStep::CutToRest:
            // The change is handed back, not recorded.
            Ezap->setText(FormatAmount(RoundTo(2, value - earlier)));
            break;
        case PaymentSaveStep::AskOverpayment:
            // An answer other than yes returns to the dialog, so the amounts can be corrected.
            if (AskYesNoDefaultNo("Zapisać z nadpłatą ?") != mrYes) return;
            break;
    }
    CloseSaved();
}

void TFFaktZ::CopyLine(QLineEdit* line) {
    line->selectAll();
    QApplication::clipboard()->setText(line->text());
    line->deselect();
}

// Runs for saving and cancelling alike. The widgets keep their contents, which is what lets
// Confirmed read them afterwards.
void TFFaktZ::done(int result) {
    TEntryDialog::done(result);
    ClientAlias.clear();
}

QString TFFaktZ::PaymentDate() const { return DTP->date().toString("yyyyMMdd"); }
double TFFaktZ::PaymentNow() const { return Money(Ezap); }
double TFFaktZ::EarlierPayments() const { return Money(EpopZap); }
// Empty when no radio is selected, which posts nothing, just like "n".
QString TFFaktZ::ChosenChannel() const {
    return Rk->isChecked()   ? "k"
           : Rb->isChecked() ? "b"
           : Rv->isChecked() ? "v"
           : Rn->isChecked() ? "n"
                             : QString();
}
QString TFFaktZ::ChosenAccount() const { return CBkb->currentText(); }
QString TFFaktZ::ChosenBank() const { return Lbank->text(); }

// Kind, client ID and currency are not known to the form; AskPaymentAtSave adds them. The account
// and bank name are filled in whatever the channel is. paidBefore holds the amount from the time
// of opening, not the edited one, so that the recording can tell what changed since.
ConfirmedPayment TFFaktZ::Confirmed() const {
    ConfirmedPayment c;
    c.docId = DocID;
    c.docNr = DocNrR;
    c.clientAlias = preparedAlias_;
    c.date = PaymentDate();
    c.channel = ChosenChannel();
    c.account = CBkb->currentText();
    c.bankName = Lbank->text();
    c.now = PaymentNow();
    c.earlier = EarlierPayments();
    c.paidBefore = RoundTo(2, PaidAmount);
    c.allocationId = AllocationID;
    return c;
}

// An empty answer means that the user cancelled or the form could not be obtained; the caller then
// has nothing to record.
std::optional<ConfirmedPayment> AskPaymentAtSave(const PaymentDialogInput& in) {
    auto* f = EnsureForm<TFFaktZ>();
    if (!f) return std::nullopt;
    f->OpenMode = in.openMode;
    f->Channel = in.channel;
    f->ClientAlias = in.clientAlias;
    f->DocNrR = in.docNr;
    f->DocID = in.docId;
    f->ClientName = in.clientName;
    f->ClientStreet = in.clientStreet;
    f->ClientCity = in.clientCity;
    f->ClientAccount = in.clientAccount;
    f->DocValue = in.value;
    f->PaidAmount = in.paid;
    f->PrepareDialog();
    // A payout (a farmer invoice) goes through the cash desk or the bank, never a card.
    const bool payout = DocumentPaysOut(in.docKind);
    // Set at each call, in both directions, because the form is reused: a farmer invoice would
    // otherwise leave the card disabled for the next document.
    f->Rv->setEnabled(!payout);
    // PrepareDialog may have selected the card from the channel, so this has to follow it.
    // Checking Rk clears Rv through the exclusive group.
    if (payout && f->Rv->isChecked()) f->Rk->setChecked(true);
    if (ShowModal(f) != QDialog::Accepted) return std::nullopt;
    ConfirmedPayment c = f->Confirmed();
    c.docKind = in.docKind;
    c.clientId = in.clientId;
    c.currency = in.currency;
    return c;
}

}  // namespace trovela
