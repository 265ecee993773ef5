/*
 * Edits one accounting note, new or existing, and saves and prints it. The caller sets Mode and
 * NoteID before showing the dialog; FormShow fills the combos and then either resets the fields
 * for "N" or loads the note. NumberYear and NumberMonth hold the period the number belongs to, and
 * the register, date and number handlers rebuild the full number in STnrr from them. The addressee
 * is looked up when the tax id or short name loses focus, or by ClientID after a pick. Note()
 * gathers the fields into a record, and Save() checks and writes it before a printout or a close
 * by BzapClick.
 */
#include "registers/ledger/TFdNKAdd.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "database/FirmSetup.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The length limit applies to setText as well as to typing, so a longer value from the database is
// cut in the field.
QLineEdit* Edit(const QString& name, int length = 50) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setMaxLength(length);
    return e;
}
QPlainTextEdit* Memo(const QString& name, int height) {
    auto* m = new QPlainTextEdit;
    m->setObjectName(name);
    m->setMaximumHeight(height);
    return m;
}
QPushButton* Button(const QString& name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Key shared by the default text of a new note and by the stored texts that HLnot reads and
// writes; the three uses have to agree.
const QString kTextGroup = QStringLiteral("TEKST.NKTX");

}  // namespace

TFdNKAdd::TFdNKAdd(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("TFdNKAdd");
    setWindowTitle("Nota Ksiegowa");
    SetTitle("Nota Księgowa");
    auto* head = new QHBoxLayout;
    CBr = new QComboBox;
    CBr->setObjectName("CBr");
    Enr = new QSpinBox;
    Enr->setObjectName("Enr");
    Enr->setRange(1, 99999999);
    DTwy = new QDateEdit(QDate::currentDate());
    DTwy->setObjectName("DTwy");
    DTwy->setDisplayFormat("dd MMM yyyy");
    DTwy->setCalendarPopup(true);
    STnrr = new QLabel;
    STnrr->setObjectName("STnrr");
    head->addWidget(CBr);
    head->addWidget(Enr);
    head->addWidget(DTwy);
    head->addWidget(STnrr, 1);
    Body->insertLayout(1, head);

    auto* adr = new QGroupBox("Adresat noty");
    auto* af = new QFormLayout(adr);
    Ealias = Edit("Ealias");
    AttachAutoComplete(Ealias, &TFkontrol::SLal);
    af->addRow("Nazwa krótka", Ealias);
    auto* nipRow = new QHBoxLayout;
    Enipx = Edit("Enipx", 2);
    Enipx->setToolTip("Prefiks kraju wymagany przy fakturze Eksportowej");
    // textEdited is emitted for typing only, not for setText, so the correction to upper case does
    // not call itself again.
    connect(Enipx, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) Enipx->setText(t.toUpper());
    });
    ENIP = Edit("ENIP");
    AttachAutoComplete(ENIP, &TFkontrol::SLnip);
    nipRow->addWidget(Enipx);
    nipRow->addWidget(ENIP, 1);
    af->addRow("Nr NIP", nipRow);
    Mnazw = Memo("Mnazw", 44);
    af->addRow("Nazwa pełna", Mnazw);
    auto* town = new QHBoxLayout;
    Ekp = Edit("Ekp");
    Emi = Edit("Emi");
    town->addWidget(Ekp);
    town->addWidget(Emi, 1);
    af->addRow("Kod  Miejsc.", town);
    Eul = Edit("Eul");
    af->addRow("Ulica i nr", Eul);
    auto* cb = new QHBoxLayout;
    Bszkli = Button("Bszkli", "F3 - Szukaj");
    Bdodkli = Button("Bdodkli", "F5 - Nowy");
    cb->addWidget(Bszkli);
    cb->addWidget(Bdodkli);
    af->addRow(cb);
    auto* sides = new QHBoxLayout;
    sides->addWidget(adr, 1);
    Body->insertLayout(Body->count() - 1, sides);

    auto* pay = new QGroupBox("Płatność");
    auto* pf = new QFormLayout(pay);
    CBfp = new QComboBox;
    CBfp->setObjectName("CBfp");
    CBfp->setEditable(true);
    pf->addRow("Forma płatności", CBfp);
    Edni = new QSpinBox;
    Edni->setObjectName("Edni");
    Edni->setRange(0, 9999);
    pf->addRow("Dni", Edni);
    DTpl = new QDateEdit(QDate::currentDate());
    DTpl->setObjectName("DTpl");
    DTpl->setDisplayFormat("dd MMM yyyy");
    DTpl->setCalendarPopup(true);
    pf->addRow("Termin płatności", DTpl);
    CBkb = new QComboBox;
    CBkb->setObjectName("CBkb");
    pf->addRow("Konto bankowe", CBkb);
    CBwal = new QComboBox;
    CBwal->setObjectName("CBwal");
    pf->addRow("Waluta", CBwal);
    auto* right = new QVBoxLayout;
    right->addWidget(pay);
    sides->addLayout(right, 1);

    auto* note = new QGroupBox("Notatka");
    auto* nf = new QFormLayout(note);
    M1 = Memo("M1", 44);
    nf->addRow(M1);
    HLnot = new TLinkLabel(HtmlLink("R", "wczytaj") + "   " + HtmlLink("W", "zapisz na stałe"));
    HLnot->setObjectName("HLnot");
    nf->addRow("Treść", HLnot);
    Mt = Memo("Mt", 80);
    nf->addRow(Mt);
    Eu = Edit("Eu", 24);
    MakeNumberField(Eu);
    Eo = Edit("Eo", 24);
    MakeNumberField(Eo);
    nf->addRow("Uznanie", Eu);
    nf->addRow("Obciązenie", Eo);
    right->addWidget(note);

    Bdru = Button("Bdru", "Drukuj (oryginał)");
    AdvGlassButton1 = Button("AdvGlassButton1", "Drukuj (kopię)");
    ButtonBar->insertWidget(1, Bdru);
    ButtonBar->insertWidget(2, AdvGlassButton1);
    Bkon->setText("   Zakończ");

    if (dane) {
        dane->FillDictionaryCombo(CBwal, "SW");
        // An empty currency dictionary is filled with the defaults once; the settings must be
        // loaded again before the second fill, so that the combo can see the new entries.
        if (CBwal->count() == 0 && EnsureDefaultCurrencies()) {
            dane->LoadSettings();
            dane->FillDictionaryCombo(CBwal, "SW");
        }
        dane->FillDictionaryCombo(CBfp, "FP");
    }
    // Last resort when the dictionary gave nothing, so that the combo has at least one currency.
    if (CBwal->count() == 0) CBwal->addItem(DomesticCurrency);

    OnUserChange(CBr, [this] { CBrChange(); });
    connect(CBr, qOverload<int>(&QComboBox::activated), this, [this](int) { CBrChange(); });
    connect(DTwy, &QDateEdit::userDateChanged, this, [this] { DTwyChange(); });
    connect(Enr, qOverload<int>(&QSpinBox::valueChanged), this, [this] { EnrChange(); });
    // setValue emits valueChanged too. The focus test keeps LoadNote from recomputing the due date
    // while it puts the stored days in; DTpl below has the same guard for the opposite direction.
    connect(Edni, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
        if (HasUserFocus(Edni)) EdniChange();
    });
    connect(DTpl, &QDateEdit::userDateChanged, this, [this] {
        if (HasUserFocus(DTpl)) DTplChange();
    });
    connect(Bszkli, &QPushButton::clicked, this, [this] { BszkliClick(); });
    connect(Bdodkli, &QPushButton::clicked, this, [this] { BdodkliClick(); });
    connect(Bdru, &QPushButton::clicked, this, [this] { BdruClick(); });
    connect(AdvGlassButton1, &QPushButton::clicked, this, [this] { AdvGlassButton1Click(); });
    connect(HLnot, &TLinkLabel::LinkClicked, this, [this](const QString& c) { HLnotAnchorClick(c); });
    ENIP->installEventFilter(this);
    Ealias->installEventFilter(this);
    // The dialog also filters its own events, which is how the function keys reach eventFilter.
    installEventFilter(this);
}

bool TFdNKAdd::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a field starts the client lookup. The event is not consumed, so the line edit still
    // handles its loss of focus.
    if (event->type() == QEvent::FocusOut) {
        if (watched == ENIP) ENIPExit();
        if (watched == Ealias) EaliasExit();
    }
    if (watched == this && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F3) {
            BszkliClick();
            return true;
        }
        if (key == Qt::Key_F5) {
            BdodkliClick();
            return true;
        }
        // Saves without the checks for client and text and leaves the dialog open.
        if (key == Qt::Key_F12) {
            Save(false);
            return true;
        }
    }
    return TEntryDialog::eventFilter(watched, event);
}

// Prepares the dialog for each showing, since the form may be reused. Combos come before the note,
// because LoadNote and ResetForNewNote select entries in them and take the register from CBr.
void TFdNKAdd::FormShow() {
    lastShownNip_.clear();
    lastShownAlias_.clear();
    SetComboText(CBwal, Settings().Text("WALZAK", "PLN"));
    // A default currency missing from the list leaves the combo without a choice, instead of
    // showing some other currency as if it were the default.
    if (CBwal->findText(Settings().Text("WALZAK", "PLN"), Qt::MatchFixedString) < 0) CBwal->setCurrentIndex(-1);
    // Filling the combo changes its index; signals are held back so that this does not set off a
    // renumbering.
    CBr->blockSignals(true);
    CBr->clear();
    if (dane) dane->FillRegisterCombo(CBr, "NK");
    // With no register for notes, one named "NK" is requested and also put into the combo
    // directly, so numbering always has a register name to work with.
    if (CBr->count() == 0) {
        if (dane) dane->EnsureDocumentRegister("NK", "NK");
        CBr->clear();
        CBr->addItem("NK");
    }
    if (CBr->currentIndex() < 0) CBr->setCurrentIndex(0);
    CBr->blockSignals(false);
    LoadedNumber.clear();
    LoadedDate.clear();
    CBkb->clear();
    if (dane) dane->FillBankAccountCombo(CBkb);
    if (Mode == "N")
        ResetForNewNote();
    else
        LoadNote();
    ENIP->setFocus();
}

// Asks for the next number in the chosen register for the issue date and keeps the year and month
// it belongs to. The trovela:: prefix is needed, as the bare name would find this member, which
// takes no arguments. The answer is at least 1, the lowest value Enr accepts.
int TFdNKAdd::NextNoteNumber() {
    const DocumentNumber d = trovela::NextNoteNumber(CBr->currentText(), DTwy->date());
    NumberYear = d.Rok;
    NumberMonth = d.Mc;
    STnrr->setText(d.NrR);
    return std::max(1, d.Nr);
}

void TFdNKAdd::ResetForNewNote() {
    CBr->setEnabled(true);
    Enr->setEnabled(true);
    DTwy->setEnabled(true);
    STnrr->clear();
    // Forgets the client found for the previous note, otherwise typing the same tax id or short
    // name again would be skipped as already found.
    lastFoundNip_.clear();
    lastFoundAlias_.clear();
    DTwy->setDate(QDate::currentDate());
    DTpl->setDate(QDate::currentDate());
    const int nr = NextNoteNumber();
    // The number is set silently and EnrChange called by hand, so STnrr is rebuilt exactly once,
    // also when Enr already held this value and would have emitted nothing.
    Enr->blockSignals(true);
    Enr->setValue(nr);
    Enr->blockSignals(false);
    EnrChange();
    for (QLineEdit* e : {Ealias, ENIP, Enipx, Ekp, Emi, Eul}) e->clear();
    Mnazw->clear();
    ClientID.clear();
    M1->clear();
    Mt->clear();
    Eu->setText(FormatAmount(0.0));
    Eo->setText(FormatAmount(0.0));
    LoadDefaultText();
}

// Fills the fields from the stored note; if it can't be read, they stay as they were. The stored
// number, year and month are taken over before the widgets are set, because setting DTwy runs
// DTwyChange, which compares the date with them. For a note numbered in 2024/03 and dated
// 2024-03-15 they agree and the number stays; otherwise a new one would be fetched.
void TFdNKAdd::LoadNote() {
    const std::optional<TAccountingNote> n = LoadAccountingNote(NoteID);
    if (!n) return;
    STnrr->setText(n->nrr);
    LoadedNumber = n->nrr;
    LoadedDate = n->dwy;
    NumberYear = n->rok;
    NumberMonth = n->mc;
    SetComboText(CBr, n->rej);
    // Without the block EnrChange would replace the stored full number in STnrr with a newly built
    // one.
    Enr->blockSignals(true);
    Enr->setValue(std::max(1, n->nr));
    Enr->blockSignals(false);
    DTwy->setDate(StoredDateToDate(n->dwy).date());
    SetComboText(CBfp, n->fp);
    Edni->setValue(n->dni);
    DTpl->setDate(StoredDateToDate(n->tpl).date());
    SetComboText(CBwal, n->wal);
    M1->setPlainText(n->notk);
    Mt->setPlainText(n->inf);
    // An account name that is not in the combo falls back to the first entry, or to no choice when
    // the combo is empty.
    const int kb = CBkb->findText(n->bankN);
    CBkb->setCurrentIndex(kb >= 0 ? kb : (CBkb->count() ? 0 : -1));
    Eu->setText(FormatAmount(n->credit));
    Eo->setText(FormatAmount(n->debit));
    FillClientFromNote(*n);
    // Remembering what is displayed stops the lookup on leaving an untouched field, so the
    // addressee as saved in the note is not overwritten with the client's present data.
    lastShownAlias_ = n->alias;
    lastShownNip_ = n->nip;
}

void TFdNKAdd::FillClientFromNote(const TAccountingNote& n) {
    ClientID = n.idk;
    Ealias->setText(n.alias);
    ENIP->setText(n.nip);
    Enipx->setText(n.nipx);
    Mnazw->setPlainText(n.nazw);
    Ekp->setText(n.kodp);
    Eul->setText(n.ulic);
    Emi->setText(n.mias);
}

// Finds a client not marked as cancelled and copies its data into the fields. "N" searches by the
// beginning of the tax id, "A" by the whole short name, anything else by ClientID. Of several hits
// the lowest ID wins; with no hit or a failed query the fields stay as typed. Typing "123" may
// thus bring the client with 1234567890, whose full number then replaces the typed part.
void TFdNKAdd::LookupClient(const QString& kind) {
    QString sql = "SELECT ID, Alias, NIP, NIPx, Nazw, KodP, Ulic, Mias FROM " + Tab("klienci") + " WHERE Anul <> 'T' AND ";
    QVariantList params;
    if (kind == "N") {
        if (ENIP->text() == lastFoundNip_) return;
        sql += LikeCI("NIP");
        params << LikePattern(VariantToStr(ENIP->text()), LikeMode::StartsWith);
    } else if (kind == "A") {
        if (Ealias->text() == lastFoundAlias_) return;
        sql += LikeCI("Alias");
        params << LikePattern(VariantToStr(Ealias->text()), LikeMode::Exact);
    } else {
        sql += "ID = ?";
        params << ClientID;
    }
    TDataSet ds;
    if (!OpenQuery(ds, sql + " ORDER BY ID", params) || ds.Eof()) return;
    lastFoundNip_ = ds.Str("NIP");
    lastFoundAlias_ = ds.Str("Alias");
    ClientID = ds.Str("ID");
    Ealias->setText(ds.Str("Alias"));
    ENIP->setText(ds.Str("NIP"));
    Enipx->setText(ds.Str("NIPx"));
    Mnazw->setPlainText(ds.Str("Nazw"));
    Ekp->setText(ds.Str("KodP"));
    Eul->setText(ds.Str("Ulic"));
    Emi->setText(ds.Str("Mias"));
    // Read back from the fields, not from the row, because the exit handlers compare field text
    // and a long value may have been cut there.
    lastShownAlias_ = Ealias->text();
    lastShownNip_ = ENIP->text();
}

// Takes the first entry named "T" in the text group, by ID; without one the text stays as it is.
void TFdNKAdd::LoadDefaultText() {
    const QVariant t = QueryValue("SELECT Nazw4 FROM " + Tab("defs") + " WHERE Pole = ? AND Nazw = ? AND Anul <> 'T' ORDER BY ID",
                                  {kTextGroup, QString("T")});
    if (t.isValid()) Mt->setPlainText(t.toString());
}

void TFdNKAdd::CBrChange() {
    const int nr = NextNoteNumber();
    // setValue is silent when both registers offer the same number, so EnrChange is called in any
    // case to rebuild the full number.
    Enr->setValue(nr);
    EnrChange();
}

void TFdNKAdd::DTwyChange() {
    const QDate d = DTwy->date();
    // A number is valid for its year and month: moving the date from 2024-03-05 to 2024-03-28
    // keeps it, moving to 2024-04-02 fetches the next number for April.
    if (d.toString("yyyy") == NumberYear && d.toString("MM") == NumberMonth) return;
    const int nr = NextNoteNumber();
    Enr->blockSignals(true);
    Enr->setValue(nr);
    Enr->blockSignals(false);
    EnrChange();
}

void TFdNKAdd::EnrChange() {
    STnrr->setText(NoteFullNumber(CBr->currentText(), Enr->value(), NumberMonth, NumberYear));
}

// The due date is the issue date plus the days: 2024-03-10 and 14 give 2024-03-24.
void TFdNKAdd::EdniChange() { DTpl->setDate(DTwy->date().addDays(Edni->value())); }

void TFdNKAdd::DTplChange() {
    Edni->blockSignals(true);
    // The distance is taken without its sign, as Edni starts at 0: a due date 14 days after the
    // issue date gives 14, one 3 days before it gives 3.
    Edni->setValue(int(std::abs(DTwy->date().daysTo(DTpl->date()))));
    Edni->blockSignals(false);
}

void TFdNKAdd::ENIPExit() {
    if (ENIP->text() != lastShownNip_) LookupClient("N");
}

void TFdNKAdd::EaliasExit() {
    if (Ealias->text() != lastShownAlias_) LookupClient("A");
}

void TFdNKAdd::BszkliClick() {
    QDialog* list = EnsureForm("TFKontrah");
    if (!list) return ShowNotice(NotAvailableText("KLI"));
    SetField(list, "OpenMode", "F");
    // PickedClientId is shared with the client list, so it is emptied first; otherwise a pick left
    // from earlier could pass for the present one.
    PickedClientId.clear();
    if (ShowModal(list) == QDialog::Accepted && !PickedClientId.isEmpty()) {
        ClientID = PickedClientId;
        LookupClient("ID");
    }
}

void TFdNKAdd::BdodkliClick() {
    QDialog* card = EnsureForm("TFKontrahAdd");
    if (!card) return ShowNotice(NotAvailableText("KLI"));
    SetField(card, "OpenMode", "N");
    if (ShowModal(card) != QDialog::Accepted) return;
    // The card hands back the new client through its ClientID property, and the lookup then reads
    // the data from the database.
    ClientID = Field(card, "ClientID").toString();
    LookupClient("ID");
}

void TFdNKAdd::HLnotAnchorClick(const QString& code) {
    if (!Fkontrol) return;
    if (code == "R") {
        // The chosen text replaces the whole content of Mt; a cancelled or empty choice leaves it
        // alone.
        if (const auto t = Fkontrol->ChooseStoredText(kTextGroup); t && !t->isEmpty()) Mt->setPlainText(*t);
    } else if (code == "W") {
        Fkontrol->SaveStoredText(kTextGroup, Mt->toPlainText(), "nota księgowa");
    }
}

TAccountingNote TFdNKAdd::Note() const {
    TAccountingNote n;
    n.id = NoteID;
    n.rej = CBr->currentText();
    n.nr = Enr->value();
    // The year and month of the number take precedence over the date; the issue date serves only
    // while no number has been fetched or loaded.
    n.rok = NumberYear.isEmpty() ? DTwy->date().toString("yyyy") : NumberYear;
    n.mc = NumberMonth.isEmpty() ? DTwy->date().toString("MM") : NumberMonth;
    n.nrr = STnrr->text();
    n.dwy = DateToStoredText(DTwy->date());
    n.idk = ClientID;
    n.alias = Ealias->text();
    n.nip = ENIP->text();
    n.nipx = Enipx->text();
    n.nazw = Mnazw->toPlainText();
    n.kodp = Ekp->text();
    n.mias = Emi->text();
    n.ulic = Eul->text();
    n.credit = RoundTo(2, FieldNumber(Eu));
    n.debit = RoundTo(2, FieldNumber(Eo));
    n.wal = CBwal->currentText();
    n.notk = M1->toPlainText();
    n.inf = Mt->toPlainText();
    n.fp = CBfp->currentText();
    n.dni = Edni->value();
    n.tpl = DateToStoredText(DTpl->date());
    n.bankN = CBkb->currentText();
    if (dane && !n.bankN.isEmpty()) {
        // The bank's tagged text yields two parts, B and S, stored beside the account name. With
        // no account chosen both keep their initial values.
        const QString tagged = dane->GetBankTagged(n.bankN);
        n.bank = GetTagValue(tagged, "B");
        n.bankS = GetTagValue(tagged, "S");
    }
    return n;
}

// The amounts are checked on every route, the client and text only when called from the button, so
// F12 and printing accept a note without them.
bool TFdNKAdd::Save(bool fromButton) {
    if (!CheckNumberFields({Eu, Eo})) return false;
    if (fromButton) {
        if (Ealias->text().isEmpty()) {
            MH("Wprowadź klienta", Ealias);
            return false;
        }
        if (Mt->toPlainText().isEmpty()) {
            MH("Wprowadź Treść", Mt);
            return false;
        }
    }
    TAccountingNote n = Note();
    const bool isNew = Mode == "N";
    // The number is checked for a new note and whenever the full number or the issue date differs
    // from what was loaded. Correcting only the text of an existing note skips the check.
    const bool numbering = isNew || n.nrr != LoadedNumber || n.dwy != LoadedDate;
    if (numbering && !NoteNumberCheck(n)) return false;
    const TNoteSave s = SaveAccountingNote(n, isNew, numbering, LoadedNumber);
    if (!s.ok) {
        ShowNotice(s.error);
        return false;
    }
    ClientID = n.idk;
    // The dialog may stay open after a save, so the next one has to update this note instead of
    // adding it again.
    Mode = "E";
    return true;
}

void TFdNKAdd::BzapClick() {
    if (Save(true)) CloseSaved();
}

void TFdNKAdd::BdruClick() {
    // A failed save stops the printout, so paper and database can't differ. After a successful one
    // the dialog stays open.
    if (Save(false)) PrintAccountingNote(NoteID, "o", false);
}

void TFdNKAdd::AdvGlassButton1Click() {
    if (Save(false)) PrintAccountingNote(NoteID, "k", false);
}

void TFdNKAdd::done(int result) {
    TEntryDialog::done(result);
    // Cleared last, after the base class has closed the dialog. A caller that needs the id
    // afterwards must keep its own copy.
    NoteID.clear();
}

}  // namespace trovela
