/*
 * Builds the form for one recurring invoice definition and moves its data between the controls and
 * the database. Each show runs FormShow, which fills the combo boxes and then either takes a new
 * ID or loads the stored header. Recipients stay in the LV table until BzapClick writes them with
 * the header, while lines are stored by their own dialog or removed by DeleteDefinitionLine, and
 * LoadLines then reads them back. A line needs a stored definition to belong to, so BdodpozClick
 * saves the header first, and the first successful save turns OpenMode to "E".
 */
#include "sales/recurring/TFCyklFAdd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NamedWidgets.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
// Both lists share one order: the index of CBrf picks the code stored with the definition, so
// index 1, "Faktura Pro-forma", is stored as "PRO". A kind added to one list needs its code at the
// same place in the other.
const QStringList kKinds = {"Faktura VAT", "Faktura Pro-forma", "Rachunek", "Paragon"};
const QStringList kKindCodes = {"VAT", "PRO", "RAC", "PAR"};
const QString kRemoveLink = HtmlLink("U", "Usuń");
// The letter in each link comes back as the code of LinkClicked: "Z" opens the line for change,
// "U" removes it.
const QString kLineLinks = " " + HtmlLink("Z", "zmień") + "   " + HtmlLink("U", "Usuń");

using named::Button;
}  // namespace

TFCyklFAdd::TFCyklFAdd(QWidget* parent) : QDialog(parent) {
    setObjectName("TFCyklFAdd");
    setWindowTitle("Wystawianie cykliczne");
    auto* body = new QVBoxLayout(this);
    auto* title = new QLabel("<b>Definicja Faktury</b>", this);
    body->addWidget(title);
    auto* columns = new QHBoxLayout;
    body->addLayout(columns, 1);

    auto* fak = new QGroupBox(" Faktura ", this);
    auto* f = new QFormLayout(fak);
    // The object name matters beyond layout, because BzapClick finds the control of a failed check
    // by that name.
    auto combo = [&](const char* name, const QString& label) {
        auto* c = new QComboBox(fak);
        c->setObjectName(name);
        f->addRow(label, c);
        return c;
    };
    CBrf = combo("CBrf", "Rodzaj faktury");
    CBrf->addItems(kKinds);
    CBrej = combo("CBrej", "W rejestrze");
    CBce = combo("CBce", "Wystawic w cenie");
    CBce->addItems({"Netto", "Brutto"});
    CBfp = combo("CBfp", "Forma płatności");
    Edni = new QSpinBox(fak);
    Edni->setObjectName("Edni");
    Edni->setRange(0, 99999);
    f->addRow("Dni", Edni);
    CBwy = combo("CBwy", "Fakturę wystawia");
    DTP = new QDateEdit(QDate::currentDate(), fak);
    DTP->setObjectName("DTP");
    DTP->setDisplayFormat("dd MMMM yyyy");
    DTP->setCalendarPopup(true);
    f->addRow("Data wystawienia faktury z definicji\nOd dnia", DTP);
    CBcz = combo("CBcz", "Częstotliwość");
    CBcz->addItems(PeriodItems());
    CBkon = new QCheckBox("Data końcowa", fak);
    CBkon->setObjectName("CBkon");
    DTk = new QDateEdit(QDate::currentDate(), fak);
    DTk->setObjectName("DTk");
    DTk->setDisplayFormat("dd MMMM yyyy");
    DTk->setCalendarPopup(true);
    f->addRow(CBkon, DTk);
    CBkb = combo("CBkb", "Konto");
    STba = new QLabel(fak);
    STba->setObjectName("STba");
    f->addRow("", STba);
    Rkb = new QRadioButton("Konto bankowe", fak);
    Rkb->setObjectName("Rkb");
    Rkbs = new QRadioButton("Subkonto odbiorcy", fak);
    Rkbs->setObjectName("Rkbs");
    Rkb->setChecked(true);
    auto* radios = new QHBoxLayout;
    radios->addWidget(Rkb);
    radios->addWidget(Rkbs);
    f->addRow("", radios);
    // The discount field stays hidden and outside the layout, yet FormShow fills it from a stored
    // header and BzapClick writes it back, so a stored discount passes through an edit, held to
    // one decimal and to the range -100 to 100.
    Erab = new QDoubleSpinBox(fak);
    Erab->setObjectName("Erab");
    Erab->setDecimals(1);
    Erab->setRange(-100, 100);
    Erab->setSuffix(" %");
    Erab->hide();
    Mu = new QPlainTextEdit(fak);
    Mu->setObjectName("Mu");
    Mu->setMaximumHeight(70);
    f->addRow("Uwagi na fakturze", Mu);
    columns->addWidget(fak, 1);

    auto* right = new QVBoxLayout;
    auto* odb = new QGroupBox(" Odbiorcy ", this);
    auto* o = new QVBoxLayout(odb);
    LV = new TLinkTable(odb);
    LV->setObjectName("LV");
    LV->SetColumns({{"Nazwa skrócona", 220}, {"Akcja", 70, true}});
    o->addWidget(LV);
    auto* ob = new QHBoxLayout;
    Bkli = Button(odb, "Bkli", "F3 - Dodaj klienta");
    Bgru = Button(odb, "Bgru", "F4 - Dodaj grupę klientów");
    ob->addWidget(Bkli);
    ob->addWidget(Bgru);
    o->addLayout(ob);
    right->addWidget(odb);
    auto* poz = new QGroupBox(" Pozycje na fakturze ", this);
    auto* p = new QVBoxLayout(poz);
    CBpoz = new QComboBox(poz);
    CBpoz->setObjectName("CBpoz");
    CBpoz->addItems({"Takie same dla wszystkich odbiorców", "Indywidualne dla odbiorcy"});
    p->addWidget(CBpoz);
    LVp = new TLinkTable(poz);
    LVp->setObjectName("LVp");
    // Cells are read back by position: column 7, of zero width, holds the line's ID that
    // ChangeLine and RemoveLine need, so a column put in before it means changing those two
    // methods as well.
    LVp->SetColumns({{"Kod / Nazwa usługi", 200},
                     {"Ilość", 55},
                     {"JM", 40},
                     {"Cena netto", 70},
                     {"Cena brutto", 70},
                     {"", 1},
                     {"Akcja", 100, true},
                     {"ID", 0}});
    p->addWidget(LVp);
    auto* pb = new QHBoxLayout;
    Bdodpoz = Button(poz, "Bdodpoz", "F5 - Dodaj pozycję");
    pb->addWidget(Bdodpoz);
    pb->addStretch(1);
    pb->addWidget(new QLabel("Netto", poz));
    STwn = new QLabel(FormatAmount(0), poz);
    STwn->setObjectName("STwn");
    pb->addWidget(STwn);
    pb->addWidget(new QLabel("Brutto", poz));
    STwb = new QLabel(FormatAmount(0), poz);
    STwb->setObjectName("STwb");
    pb->addWidget(STwb);
    p->addLayout(pb);
    right->addWidget(poz, 1);
    columns->addLayout(right, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Bzap = Button(this, "Bzap", "F12 - Zapisz definicję");
    Bkon = Button(this, "Bkon", "   Zakończ");
    buttons->addWidget(Bzap);
    buttons->addWidget(Bkon);
    body->addLayout(buttons);

    Edni->setValue(0);
    Erab->setValue(0);
    CBce->setCurrentIndex(Settings().Text("NB") == "B" ? 1 : 0);

    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(true); });
    connect(Bkon, &QPushButton::clicked, this,
            [this] { savedSinceShown_ ? accept() : reject(); });
    connect(Bdodpoz, &QPushButton::clicked, this, [this] { BdodpozClick(); });
    connect(Bkli, &QPushButton::clicked, this, [this] { BkliClick(); });
    connect(Bgru, &QPushButton::clicked, this, [this] { BgruClick(); });
    // The activated signal comes only from the user's own choice, not from setCurrentIndex, so
    // FormShow has to call CBrfClick and CBkbClick itself after setting these boxes.
    connect(CBrf, &QComboBox::activated, this, [this] { CBrfClick(); });
    connect(CBkb, &QComboBox::activated, this, [this] { CBkbClick(); });
    connect(CBkon, &QCheckBox::toggled, DTk, &QWidget::setEnabled);
    // The recipient leaves only the table here; the stored definition follows when BzapClick
    // writes the list again. The row has a single link, so its code is not looked at.
    connect(LV, &TLinkTable::LinkClicked, this, [this](const QString&, int row) {
        if (row >= 0) LV->removeRow(row);
    });
    connect(LV, &QTableWidget::itemSelectionChanged, this, [this] { LoadLines(); });
    connect(LVp, &TLinkTable::LinkClicked, this, [this](const QString& code, int row) {
        if (code == "Z") ChangeLine(row);
        if (code == "U") RemoveLine(row);
    });
}

// Clients and groups come out in one list, in the order of the rows, with groups marked by their
// angle brackets.
QStringList TFCyklFAdd::Recipients() const {
    QStringList out;
    for (int r = 0; r < LV->rowCount(); ++r) out << LV->Cell(r, 0);
    return out;
}

// The form is filled again on show, so a caller sets OpenMode and, for an edit, DefinitionID
// before showing it.
void TFCyklFAdd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// The lists are filled first because the stored values are then looked up in them by text. Any
// mode other than "E" gets its ID at once, before anything is stored, so that the first save and
// the lines added after it share that ID.
void TFCyklFAdd::FormShow() {
    // The kept account belongs to the definition shown before; left in place, CBkbClick could
    // still answer with that definition's bank.
    keptAccount_.clear();
    keptBank_.clear();
    if (dane) {
        dane->FillBankAccountCombo(CBkb);
        dane->FillDictionaryCombo(CBwy, "OU");
        dane->FillDictionaryCombo(CBfp, "FP");
    }
    CBkbClick();
    if (OpenMode != "E") {
        DefinitionID = NewRecordId("FC");
        CBrf->setCurrentIndex(0);
        CBrfClick();
        LV->ClearRows();
        LVp->ClearRows();
        STwn->setText(FormatAmount(0));
        STwb->setText(FormatAmount(0));
        CBkon->setChecked(false);
        CBpoz->setCurrentIndex(0);
        CBpoz->setEnabled(true);
        Mu->clear();
    } else {
        CBpoz->setEnabled(false);
        TRecurringHeader h;
        if (!LoadDefinitionHeader(DefinitionID, h)) return ShowNotice("Nie znaleziono definicji");
        // An unknown kind code gives index -1, which becomes 0, the first kind.
        CBrf->setCurrentIndex(std::max(0, int(kKindCodes.indexOf(h.Typ))));
        // CBrfClick empties and refills the register list for the chosen kind, so the stored
        // register can be selected only after this call.
        CBrfClick();
        CBrej->setCurrentIndex(ComboIndexOf(CBrej, h.Rej));
        CBce->setCurrentIndex(h.NB == "B" ? 1 : 0);
        Mu->setPlainText(h.Notk);
        LV->ClearRows();
        for (const QString& r : h.recipients) LV->AddRow({r, kRemoveLink});
        Edni->setValue(h.Dni);
        DTP->setDate(QDate::fromString(h.Dnext, "yyyyMMdd"));
        CBfp->setCurrentIndex(ComboIndexOf(CBfp, h.Fp));
        Erab->setValue(h.Rab);
        const int account = ComboIndexOf(CBkb, h.BankN);
        if (account < 0 && !h.BankN.isEmpty()) {
            // An account no longer among the firm's stays the definition's own.
            keptAccount_ = h.BankN;
            // The bank name is taken from the header too, since CBkbClick answers from keptBank_
            // for this account instead of asking dane.
            keptBank_ = h.Bank;
            CBkb->addItem(h.BankN);
            CBkb->setCurrentIndex(CBkb->count() - 1);
        } else {
            CBkb->setCurrentIndex(account);
        }
        CBkbClick();
        CBwy->setCurrentIndex(ComboIndexOf(CBwy, h.osWy));
        // Values outside the lists are pulled to the nearest end: a line mode of 5 selects index
        // 1, a negative period selects the first one.
        CBpoz->setCurrentIndex(std::clamp(h.lineMode, 0, 1));
        CBcz->setCurrentIndex(std::clamp(h.Defni, 0, int(PeriodItems().size()) - 1));
        CBkon->setChecked(!h.Drozl.isEmpty());
        DTk->setDate(h.Drozl.isEmpty() ? QDate::currentDate()
                                       : QDate::fromString(h.Drozl, "yyyyMMdd"));
        (h.WSK == "SUB" ? Rkbs : Rkb)->setChecked(true);
    }
    LoadLines();
    savedSinceShown_ = false;
    // The toggled signal comes only when the check mark changes, so a box that was already clear
    // would leave the end date enabled without this line.
    DTk->setEnabled(CBkon->isChecked());
}

// Offers only the registers whose dictionary entry, of field "RF", carries the code of the chosen
// kind. The former choice is lost, as it may not belong to the new kind.
void TFCyklFAdd::CBrfClick() {
    CBrej->clear();
    const QString kind = kKindCodes.value(CBrf->currentIndex());
    if (!dane) return;
    for (const DictionaryEntry& e : dane->LV)
        if (e.Pole == "RF" && e.Nazw2 == kind) CBrej->addItem(e.Nazw);
    // Qt selects the first item added to an empty combo box; the reset leaves the register blank,
    // so that the user has to choose one and the header check receives an empty text until then.
    CBrej->setCurrentIndex(-1);
}

// Shows the bank of the chosen account, and BzapClick stores that label as the definition's bank.
// The kept account is tested first, because its bank comes from the stored header.
void TFCyklFAdd::CBkbClick() {
    const QString account = CBkb->currentText();
    if (!keptAccount_.isEmpty() && account == keptAccount_) return STba->setText(keptBank_);
    STba->setText(dane && !account.isEmpty() ? GetTagValue(dane->GetBankTagged(account), "B")
                                             : QString());
}

// F12 saves and leaves the form open, unlike the save button, which closes it. Keys not handled
// here go to QDialog, which keeps Escape working.
void TFCyklFAdd::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_F3: event->accept(); return BkliClick();
        case Qt::Key_F4: event->accept(); return BgruClick();
        case Qt::Key_F5: event->accept(); return BdodpozClick();
        case Qt::Key_F12: event->accept(); BzapClick(false); return;
        default: QDialog::keyPressEvent(event);
    }
}

// Clients are added with sorting and groups without, so a group stays at the end until the next
// client sorts the table by its first column.
void TFCyklFAdd::AddRecipient(const QString& caption, bool sort) {
    LV->AddRow({caption, kRemoveLink});
    if (sort) LV->sortItems(0);
}

void TFCyklFAdd::BkliClick() {
    QDialog* k = EnsureForm("TFKontrah");
    if (!k) return ShowNotice(NotAvailableText("TFKontrah"));
    if (auto* b = k->findChild<QWidget*>("Bwyb")) b->setVisible(true);
    // The client window is told its pick mode before it opens, and its answer is read from the
    // shared ChosenClient once it closes with OK.
    SetField(k, "PickMode", "F");
    if (ShowModal(k) != QDialog::Accepted) return;
    const QString alias = ChosenClient.Alias;
    if (alias.isEmpty()) return;
    if (Recipients().contains(alias)) return MH("Klient jest już na liście", LV);
    AddRecipient(alias, true);
}

void TFCyklFAdd::BgruClick() {
    // With individual lines each recipient has its own quantities and prices, so a group cannot be
    // added in that mode.
    if (CBpoz->currentIndex() == 1)
        return ShowNotice("Do faktur z pozycjami indywidualnymi nie można dodawać grup klientów");
    QDialog* w = EnsureForm("TFwyb");
    if (!w) return ShowNotice(NotAvailableText("TFwyb"));
    CallMethod(w, "ClearItems");
    if (dane)
        for (const DictionaryEntry& e : dane->LV)
            if (e.Pole == "GK") CallMethod(w, "AddItem", e.Nazw);
    if (ShowModal(w) != QDialog::Accepted) return;
    // The angle brackets mark the entry as a group: a group named Hurt is listed and stored as
    // "<Hurt>", which also keeps it apart from a client with the alias Hurt.
    const QString entry = "<" + Field(w, "ChosenText").toString() + ">";
    if (Recipients().contains(entry)) return MH("Grupa jest już na liście", LV);
    AddRecipient(entry, false);
}

// Checks the header, gathers it from the controls and stores it. False means that nothing was
// accepted and the form stays open, which BdodpozClick relies on before it adds a line.
bool TFCyklFAdd::BzapClick(bool fromButton) {
    lastSaveOk_ = false;
    const QStringList recipients = Recipients();
    // The check answers with a message and the name of the control at fault, and the message is
    // then shown at that control.
    if (const auto hint = CheckDefinitionHeader(CBrf->currentIndex(), CBrej->currentText(),
                                                int(recipients.size()), CBfp->currentText())) {
        MH(hint->text, findChild<QWidget*>(hint->control));
        return false;
    }
    const bool isNew = OpenMode != "E";
    TRecurringHeader h;
    h.ID = DefinitionID;
    h.Rej = CBrej->currentText();
    h.Typ = kKindCodes.value(CBrf->currentIndex(), "VAT");
    // The first letter is the stored basis: "Netto" gives "N" and "Brutto" gives "B".
    h.NB = CBce->currentText().left(1);
    h.recipients = recipients;
    h.lineMode = CBpoz->currentIndex();
    h.Notk = Mu->toPlainText();
    h.Dnext = DateToStoredText(DTP->date());
    // The value is read from the gross total that LoadLines last displayed, so a definition saved
    // before its first line gets 0.
    h.Wart = RoundTo(2, VariantToFloat(STwb->text()));
    h.Fp = CBfp->currentText();
    h.Dni = Edni->value();
    h.Rab = Erab->value();
    h.Bank = STba->text();
    h.BankN = CBkb->currentText();
    h.osWy = CBwy->currentText();
    h.Defni = CBcz->currentIndex();
    h.Drozl = CBkon->isChecked() ? DateToStoredText(DTk->date()) : QString();
    h.WSK = Rkb->isChecked() ? QString() : QString("SUB");
    if (!SaveDefinitionHeader(h, isNew)) {
        ShowErrorBox("Błąd", LastExecError);
        return false;
    }
    // The line mode is fixed from the first save on. The switch to "E" makes the next save count
    // as a change of this definition and not as a second new one.
    if (isNew) CBpoz->setEnabled(false);
    OpenMode = "E";
    lastSaveOk_ = true;
    savedSinceShown_ = true;
    if (fromButton) accept();
    return true;
}

// The header stays saved even when the line dialog is then cancelled, and closing the form
// afterwards still answers OK.
void TFCyklFAdd::BdodpozClick() {
    if (!BzapClick(false)) return;
    QDialog* d = EnsureForm("TFCyklFPoz");
    if (!d) return ShowNotice(NotAvailableText("TFCyklFPoz"));
    SetField(d, "OpenMode", "N");
    SetField(d, "DefinitionID", DefinitionID);
    SetField(d, "PriceBasis", CBce->currentText().left(1));
    if (ShowModal(d) != QDialog::Accepted) return;
    LoadLines();
}

void TFCyklFAdd::ChangeLine(int row) {
    const QString id = LVp->Cell(row, 7);
    if (id.isEmpty()) return;
    QDialog* d = EnsureForm("TFCyklFPoz");
    if (!d) return ShowNotice(NotAvailableText("TFCyklFPoz"));
    SetField(d, "OpenMode", "E");
    SetField(d, "DefinitionID", DefinitionID);
    SetField(d, "LineID", id);
    // The line dialog shows and reads a single price, so it has to know whether this definition
    // counts in net or gross.
    SetField(d, "PriceBasis", CBce->currentText().left(1));
    if (ShowModal(d) != QDialog::Accepted) return;
    LoadLines();
}

// The line is deleted from the database at once, with no need for the save button; the question
// defaults to No for that reason.
void TFCyklFAdd::RemoveLine(int row) {
    const QString id = LVp->Cell(row, 7);
    if (id.isEmpty()) return;
    if (AskYesNoDefaultNo("Usunąć pozycje z definicji ?") != mrYes) return;
    if (!DeleteDefinitionLine(id, DefinitionID)) return ShowErrorBox("Błąd", LastExecError);
    LoadLines();
}

void TFCyklFAdd::LoadLines() {
    LVp->ClearRows();
    QList<TRecurringLine> lines;
    if (!LoadDefinitionLines(DefinitionID, lines)) return;
    // The sixth cell is the line's gross value, with the quantity rounded to three places first:
    // 2.5 at 12.30 gives 30.75.
    for (const TRecurringLine& l : lines)
        LVp->AddRow({l.Nazw + " " + l.Inf, FormatQuantity(l.qty), l.unit, FormatSalePrice(l.net),
                     FormatSalePrice(l.gross), FormatAmount(RoundTo(3, l.qty) * l.gross),
                     kLineLinks, l.ID});
    // Totals are worked out from the loaded lines and not from the rounded texts in the table.
    double net = 0, gross = 0;
    DefinitionTotals(lines, net, gross);
    STwn->setText(FormatAmount(net));
    STwb->setText(FormatAmount(gross));
}

}  // namespace trovela
