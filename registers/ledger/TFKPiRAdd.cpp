/*
 * Collects one ledger entry in a dialog and checks it, leaving the writing to its caller. The
 * caller sets Mode, either sets the date for a new entry or calls LoadEntry for an existing one,
 * shows the dialog and afterwards reads Entry(). Leaving the short name field looks up the client
 * card, with LastAlias deciding whether a lookup is due. BzapClick runs the checks in turn and
 * closes as saved when all of them pass.
 */
#include "registers/ledger/TFKPiRAdd.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/NumberField.h"

namespace trovela {

namespace {

QLineEdit* Edit(const QString& name, int length = 50) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setMaxLength(length);
    return e;
}

// MakeNumberField marks the field as numeric; BzapClick has such fields checked before their
// numbers are used.
QLineEdit* Money(const QString& name) {
    QLineEdit* e = Edit(name, 24);
    e->setAlignment(Qt::AlignRight);
    MakeNumberField(e);
    return e;
}

QPlainTextEdit* Memo(const QString& name, int height) {
    auto* m = new QPlainTextEdit;
    m->setObjectName(name);
    m->setMaximumHeight(height);
    return m;
}

// Line ends are stored as CR LF. Existing pairs are first reduced to LF, as otherwise "a\r\nb"
// would turn into "a\r\r\nb".
QString MemoText(const QPlainTextEdit* m) {
    return m->toPlainText().replace("\r\n", "\n").replace("\n", "\r\n");
}

// One colour per kind, indexed by its place in LedgerKindNames(), so a longer list of names needs
// more colours here. The grouping 0, 1 to 3, 4 is the one CBcoChange uses.
const QColor kKindColours[] = {QColor(0xCC, 0xFF, 0xCC), QColor(0xCC, 0xCC, 0xFF),
                               QColor(0xCC, 0xCC, 0xFF), QColor(0xCC, 0xCC, 0xFF),
                               QColor(0xFF, 0xCC, 0xCC)};

}  // namespace

TFKPiRAdd::TFKPiRAdd(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("TFKPiRAdd");
    setWindowTitle("KPiR");
    SetTitle("Wpis do Książki Przychodów i Rozchodów");
    DT = AddDateEdit("Data");
    DT->setObjectName("DT");
    DT->setDisplayFormat("dd MMM yyyy");
    DT->setDate(QDate::currentDate());
    Enr = AddRow("Nr dowodu  (faktury)", Edit("Enr"));
    Eop = AddRow("Opis", Edit("Eop", 240));
    CBco = AddCombo("");
    CBco->setObjectName("CBco");
    for (int i = 0; i < LedgerKindNames().size(); ++i) {
        CBco->addItem(LedgerKindNames()[i]);
        CBco->setItemData(i, kKindColours[i], Qt::BackgroundRole);
        CBco->setItemData(i, QColor(Qt::black), Qt::ForegroundRole);
    }
    // The kind is followed through two connections, and one pick may reach CBcoChange twice. That
    // does no harm, as it merely sets states from the current index.
    OnUserChange(CBco, [this] { CBcoChange(); });
    connect(CBco, qOverload<int>(&QComboBox::activated), this, [this](int) { CBcoChange(); });
    // Never shown: it carries the entry's ik from LoadEntry to Entry. The spin box limits a value
    // beyond the range to its nearest end.
    Epoz = new QSpinBox(this);
    Epoz->setObjectName("Epoz");
    Epoz->setRange(-1000000, 1000000);
    Epoz->hide();

    auto* kontr = new QGroupBox("Kontrahent");
    auto* kg = new QFormLayout(kontr);
    Ealias = Edit("Ealias");
    AttachAutoComplete(Ealias, &TFkontrol::SLal);
    Ealias->installEventFilter(this);
    kg->addRow("Nazwa krótka", Ealias);
    En1 = Memo("En1", 44);
    kg->addRow("Nazwa pełna", En1);
    Mad = Memo("Mad", 44);
    kg->addRow("Adres", Mad);
    // Inserting before the last item of Body keeps that item at the bottom; the amounts and
    // remarks below are placed the same way.
    Body->insertWidget(Body->count() - 1, kontr);

    auto* amounts = new QHBoxLayout;
    Pp = new QGroupBox("Przychód");
    Pp->setObjectName("Pp");
    auto* pf = new QFormLayout(Pp);
    Ep7 = Money("Ep7");
    Ep8 = Money("Ep8");
    pf->addRow("7. Wartość sprzedanych towarów i usług", Ep7);
    pf->addRow("8. Pozostałe przychody", Ep8);
    Pz = new QGroupBox("Zakup");
    Pz->setObjectName("Pz");
    auto* zf = new QFormLayout(Pz);
    Ez10 = Money("Ez10");
    Ez11 = Money("Ez11");
    zf->addRow("10. Zakup towarów handlowych i materiałów", Ez10);
    zf->addRow("11. Koszty uboczne zakupu", Ez11);
    Pw = new QGroupBox("Wydatek (koszt)");
    Pw->setObjectName("Pw");
    auto* wf = new QFormLayout(Pw);
    Ew12 = Money("Ew12");
    Ew13 = Money("Ew13");
    wf->addRow("12. Wynagrodzenia w gotówce i naturze", Ew12);
    wf->addRow("13. Pozostałe wydatki", Ew13);
    amounts->addWidget(Pp);
    amounts->addWidget(Pz);
    amounts->addWidget(Pw);
    Body->insertLayout(Body->count() - 1, amounts);

    auto* uwagi = new QGroupBox("Uwagi");
    auto* uf = new QFormLayout(uwagi);
    E15 = Money("E15");
    uf->addRow("Kolumna 15", E15);
    Mu = Memo("Mu", 60);
    uf->addRow(Mu);
    Body->insertWidget(Body->count() - 1, uwagi);
    Bkon->setText("Zakończ");
}

// The order is that of TLedgerEntry::amounts, 0 for Ep7 up to 6 for E15. LoadEntry and Entry both
// go by this index, so a reordering would move stored values to other columns.
QList<QLineEdit*> TFKPiRAdd::Amounts() const { return {Ep7, Ep8, Ez10, Ez11, Ew12, Ew13, E15}; }

// Clears the fields for a new entry alone; in mode "E" they already hold what LoadEntry put there
// before showing. Clearing LastAlias makes the first short name typed cause a lookup.
void TFKPiRAdd::FormShow() {
    if (Mode == "N") {
        for (QLineEdit* e : {Enr, Eop, Ealias}) e->clear();
        for (QPlainTextEdit* m : {En1, Mad, Mu}) m->clear();
        LastAlias.clear();
        for (QLineEdit* e : Amounts()) e->setText(FormatAmount(0.0));
    }
    Enr->setFocus();
}

void TFKPiRAdd::LoadEntry(const TLedgerEntry& e) {
    DT->setDate(StoredDateToDate(e.date).date());
    Enr->setText(e.fakt);
    Eop->setText(e.co);
    Ealias->setText(e.alias);
    // Marks the stored short name as already looked up, so leaving the field unchanged does not
    // overwrite the entry's own name and address with those of the client card.
    LastAlias = e.alias;
    En1->setPlainText(e.name);
    Mad->setPlainText(e.address);
    CBco->blockSignals(true);
    // A stored kind outside the list is moved to its nearest end: with five names, 7 becomes 4 and
    // -1 becomes 0.
    CBco->setCurrentIndex(std::clamp(e.iz, 0, int(LedgerKindNames().size()) - 1));
    CBco->blockSignals(false);
    Epoz->setValue(e.ik);
    const QList<QLineEdit*> fields = Amounts();
    for (int i = 0; i < 7; ++i) fields[i]->setText(FormatAmount(e.amounts[size_t(i)]));
    Mu->setPlainText(e.remarks);
}

// Builds a fresh record from the fields, with amounts rounded to two places. The key and source id
// are not set, so a caller changing an existing entry must add them. BzapClick also uses it to
// test the entry before closing.
TLedgerEntry TFKPiRAdd::Entry() const {
    TLedgerEntry e;
    e.date = DateToStoredText(DT->date());
    e.fakt = Enr->text();
    e.co = Eop->text();
    e.alias = Ealias->text();
    e.name = MemoText(En1);
    e.address = MemoText(Mad);
    // With nothing chosen the index is -1, which is stored as kind 0.
    e.iz = std::max(0, CBco->currentIndex());
    e.ik = Epoz->value();
    const QList<QLineEdit*> fields = Amounts();
    for (int i = 0; i < 7; ++i) e.amounts[size_t(i)] = RoundTo(2, FieldNumber(fields[i]));
    e.remarks = MemoText(Mu);
    return e;
}

// Kind 0 opens the revenue fields, 1 to 3 the purchase fields and 4 the expense fields; no choice
// closes all three. Disabling a group neither clears its fields nor keeps Entry from reading them.
void TFKPiRAdd::CBcoChange() {
    const int k = CBco->currentIndex();
    Pp->setEnabled(k == 0);
    Pz->setEnabled(k >= 1 && k <= 3);
    Pw->setEnabled(k == 4);
}

// Watches the short name field for loss of focus and passes the event on, so the field still
// handles it itself.
bool TFKPiRAdd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Ealias && event->type() == QEvent::FocusOut) EaliasExit();
    return TEntryDialog::eventFilter(watched, event);
}

void TFKPiRAdd::EaliasExit() {
    if (Ealias->text() != LastAlias) LoadClientByAlias();
}

// Fills the name and address from the client card. If the query fails or finds nothing, the fields
// and LastAlias stay as they are, and the next exit from the field tries again.
void TFKPiRAdd::LoadClientByAlias() {
    TDataSet ds;
    // Of several cards with the same alias the lowest ID wins. A card whose Anul is NULL is left
    // out as well, since comparing NULL with 'T' is not true in SQL.
    if (!OpenQuery(ds, "SELECT Alias, Nazw, Ulic, KodP, Mias FROM " + Tab("klienci") +
                           " WHERE Alias = ? AND Anul <> 'T' ORDER BY ID",
                   {VariantToStr(Ealias->text())}) ||
        ds.Eof())
        return;
    LastAlias = ds.Str("Alias");
    En1->setPlainText(ds.Str("Nazw"));
    Mad->setPlainText(ds.Str("Ulic") + "\n" + ds.Str("KodP") + " " + ds.Str("Mias"));
}

// The number check comes first because the later steps compute with those fields. Each refusal
// returns with the dialog open and the input kept.
void TFKPiRAdd::BzapClick() {
    if (!CheckNumberFieldsOf(this)) return;
    if (Enr->text().trimmed().isEmpty()) {
        MH("Należy wpisać nr dowodu", Enr);
        return;
    }
    if (En1->toPlainText().trimmed().isEmpty()) {
        MH("Należy wpisać klienta", En1);
        return;
    }
    bool allZero = true;
    // Compared after rounding, so an amount of 0.004 counts as zero and brings up the question.
    for (QLineEdit* e : Amounts()) allZero = allZero && RoundTo(2, FieldNumber(e)) == 0;
    if (allZero && AskYesNoDefaultNo("Zapisać z wartością = 0  ?") != mrYes) return;
    // What the ledger window will write must fit its columns: the hint here, nothing written.
    if (const QString p = LedgerEntryProblem(Entry()); !p.isEmpty()) {
        MH(p, Enr);
        return;
    }
    CloseSaved();
}

}  // namespace trovela
