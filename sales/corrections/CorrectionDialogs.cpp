/*
 * Builds two small dialogs around invoices: one starts a correction, the other changes a
 * document's number. The first leads to the correction editor either from a typed number, which is
 * looked up in the database, or with no corrected document at all; its third way opens the sales
 * register. Editor and register are fetched by form name and receive their input through named
 * fields, which have to be set before they are shown. The number dialog must be filled by
 * LoadDocument first, since saving uses the document ID kept there.
 */
#include "sales/corrections/CorrectionDialogs.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/forms/NamedWidgets.h"
#include "sales/corrections/CorrectionEditor.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {

using named::Button;

}  // namespace

// ---- the picker --------------------------------------------------------------------------------

TFwybKor::TFwybKor(QWidget* parent) : QDialog(parent) {
    setObjectName("FwybKor");
    setWindowTitle("Nowa faktura korygująca");
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel("<b>Korektę można wystawić na jeden z 3 sposobów </b>", this));

    auto* g1 = new QGroupBox(" Wyszukanie faktury ", this);
    auto* l1 = new QVBoxLayout(g1);
    auto* t1 = new QLabel("Otwórz rejestr sprzedaży, wyszukaj fakturę, stań na niej i użyj "
                          "odnośnika wystawienia korekty do tej faktury.",
                          g1);
    t1->setWordWrap(true);
    l1->addWidget(t1);
    Brej = Button(g1, "Brej", "Wyszukaj fakturę");
    l1->addWidget(Brej);
    v->addWidget(g1);

    auto* g2 = new QGroupBox(" Znam numer faktury ", this);
    auto* l2 = new QGridLayout(g2);
    l2->addWidget(new QLabel("Podaj numer faktury którą zamierzasz korygować", g2), 0, 0, 1, 2);
    l2->addWidget(new QLabel("Nr korygowanej faktury", g2), 1, 0);
    Ef = new QLineEdit(g2);
    Ef->setObjectName("Ef");
    l2->addWidget(Ef, 1, 1);
    Bnr = Button(g2, "Bnr", "Wystaw korektę");
    l2->addWidget(Bnr, 2, 1);
    v->addWidget(g2);

    auto* g3 = new QGroupBox(" Nie ma korygowanej faktury  ", this);
    auto* l3 = new QVBoxLayout(g3);
    l3->addWidget(new QLabel("Korekta dotyczy faktury która nie jest zapisana w programie", g3));
    RKOR = new QRadioButton("Faktura korygująca VAT", g3);
    RKOR->setObjectName("RKOR");
    // One choice is set from the start, and radio buttons with the same parent exclude one
    // another, so BczystClick finds exactly one kind chosen.
    RKOR->setChecked(true);
    RKMA = new QRadioButton("Faktura korygująca VAT Marża", g3);
    RKMA->setObjectName("RKMA");
    RKRR = new QRadioButton("Rachunek korygujący", g3);
    RKRR->setObjectName("RKRR");
    l3->addWidget(RKOR);
    l3->addWidget(RKMA);
    l3->addWidget(RKRR);
    Bczyst = Button(g3, "Bczyst", "Wystaw korektę");
    l3->addWidget(Bczyst);
    v->addWidget(g3);

    Bkon = Button(this, "Bkon", "   Zakończ");
    v->addWidget(Bkon, 0, Qt::AlignRight);

    connect(Bnr, &QPushButton::clicked, this, [this] { BnrClick(); });
    connect(Bczyst, &QPushButton::clicked, this, [this] { BczystClick(); });
    connect(Brej, &QPushButton::clicked, this, [this] { BrejClick(); });
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
}

// The focus is set at each showing and not in the constructor, so a number can be typed at once
// when the dialog is opened again.
void TFwybKor::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Ef->setFocus();
}

// Passes the input to the editor by field name and returns its modal result, or 0 after a notice
// when the form is not available. Callers fill either the corrected document's ID and kind, or
// only the kind of the new correction, and leave the rest empty.
int TFwybKor::OpenCorrectionEditor(const QString& correctedId, const QString& correctedKind,
                                   const QString& kind) {
    QDialog* editor = EnsureForm("TFfaktAddK");
    if (!editor) {
        ShowNotice(NotAvailableText("Korekta"));
        return 0;
    }
    SetField(editor, "OpenMode", "N");
    SetField(editor, "CorrectedID", correctedId);
    SetField(editor, "CorrectedKind", correctedKind);
    SetField(editor, "DocKind", kind);
    return ShowModal(editor);
}

void TFwybKor::BnrClick() {
    const QString nr = Ef->text();
    if (nr.isEmpty()) return ShowNotice("Wprowadź numer Faktury");
    // the whole number as typed; cancelled documents are found too
    TDataSet ds;
    // The number is bound as a parameter, so quotes in it do no harm to the statement. A failed
    // query shows the database error and is kept apart from a number that is not found.
    if (!OpenQuery(ds, "SELECT ID, Typ FROM " + Tab("faktury") + " WHERE NrR = ?", {nr}))
        return ShowErrorBox("Błąd", LastExecError);
    if (ds.Eof()) return ShowNotice("Nie znaleziono dokumentu " + nr);
    // Both values are copied before the data set is closed. If several documents carry the number,
    // the first row returned is taken.
    const QString id = ds.Str("ID"), kind = ds.Str("Typ");
    ds.Close();
    OpenCorrectionEditor(id, kind, {});
    // The editor's result is not looked at: the picker closes whether the correction was saved or
    // not.
    accept();
}

// There is no document to look up, so only the kind is passed: KMA or KRR if chosen, otherwise
// KOR. Unlike the other two ways, this one leaves the picker open afterwards.
void TFwybKor::BczystClick() {
    OpenCorrectionEditor({}, {}, RKMA->isChecked() ? "KMA" : RKRR->isChecked() ? "KRR" : "KOR");
}

// Nothing comes back from the register; the correction is started from there, as the label tells
// the user. If the register is not available, the picker stays open for another way.
void TFwybKor::BrejClick() {
    QDialog* reg = EnsureForm("TFfaktury");
    if (!reg) return ShowNotice(NotAvailableText("Rejestr sprzedaży"));
    SetField(reg, "OpenMode", "W");
    ShowModal(reg);
    accept();
}

// ---- the number change -------------------------------------------------------------------------

TFaktNr::TFaktNr(QWidget* parent) : QDialog(parent) {
    setObjectName("FaktNr");
    setWindowTitle("Zmiana numeru");
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel("<b>Zmiana numeru dokumentu</b>", this));
    CB1 = new QCheckBox("Tylko zmiana wyglądu numeru numeru", this);
    CB1->setObjectName("CB1");
    CB1->setChecked(true);
    v->addWidget(CB1);
    v->addWidget(
        new QLabel("( zmienia numer bez wpływu na numerowanie następnych dokumentów )", this));
    Enrr = new QLineEdit(this);
    Enrr->setObjectName("Enrr");
    Enrr->setMaxLength(50);
    v->addWidget(Enrr);
    CBa = new QCheckBox("Zmiana składników numeru w bazie", this);
    CBa->setObjectName("CBa");
    CBa->setChecked(true);
    v->addWidget(CBa);
    v->addWidget(
        new QLabel("( zmienia numer w bazie wpływając na numerowanie następnych dokumentów )", this));
    auto* g = new QGridLayout;
    Erej = new QLineEdit(this);
    Erej->setObjectName("Erej");
    Erej->setMaxLength(20);
    Enr = new QSpinBox(this);
    Enr->setObjectName("Enr");
    // QSpinBox holds values within this range, so a stored number beyond it would be shown as the
    // nearest limit.
    Enr->setRange(0, 99999999);
    DT = new QDateEdit(QDate::currentDate(), this);
    DT->setObjectName("DT");
    // Only month and year can be seen and edited; the day is still part of the date that is passed
    // on.
    DT->setDisplayFormat("MM.yyyy");
    g->addWidget(new QLabel("Rejestr", this), 0, 0);
    g->addWidget(Erej, 0, 1);
    g->addWidget(new QLabel("Nr", this), 1, 0);
    g->addWidget(Enr, 1, 1);
    g->addWidget(new QLabel("Data", this), 2, 0);
    g->addWidget(DT, 2, 1);
    v->addLayout(g);
    La = new QLabel(this);
    La->setObjectName("La");
    v->addWidget(La);
    auto* b = new QHBoxLayout;
    Bzap = Button(this, "Bzap", "Zapisz");
    Bkon = Button(this, "Bkon", "   Zakończ");
    b->addStretch();
    b->addWidget(Bzap);
    b->addWidget(Bkon);
    v->addLayout(b);
    // The dialog closes only after a successful change. After a refusal it stays open with the
    // input as typed.
    connect(Bzap, &QPushButton::clicked, this, [this] {
        if (BzapClick()) accept();
    });
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the fields from the stored document and returns false if the query fails or finds no row.
// DocID is set before the query, so it holds the new ID even then, and the caller has to heed the
// result.
bool TFaktNr::LoadDocument(const QString& docId) {
    DocID = docId;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Alias, NrR, Rej, Nr, Rok, Mc FROM " + Tab("faktury") +
                           " WHERE ID = ?",
                   {docId}) ||
        ds.Eof())
        return false;
    La->setText(ds.Str("Alias") + "  " + ds.Str("NrR"));
    Enrr->setText(ds.Str("NrR"));
    Erej->setText(ds.Str("Rej"));
    Enr->setValue(int(ds.Int("Nr")));
    // An empty month reads as 0 and is raised to 1, so year 2011 without a month gives January
    // 2011. An empty year gives year 0, which QDate does not accept, and the current date set in
    // the constructor stays.
    const QDate d(ds.Str("Rok").toInt(), std::max(1, ds.Str("Mc").toInt()), 1);
    if (d.isValid()) DT->setDate(d);
    return true;
}

// Collects the fields and leaves the work to ChangeDocumentNumber, whose answer is "OK" or the
// text to show the user. The two check boxes are passed on separately, so the printed number and
// its parts can be changed alone or together. Spaces around the register are cut off, while the
// printed number goes as typed.
bool TFaktNr::BzapClick() {
    TNumberChange c;
    c.docId = DocID;
    c.printed = CB1->isChecked();
    c.nrR = Enrr->text();
    c.parts = CBa->isChecked();
    c.rej = Erej->text().trimmed();
    c.nr = Enr->value();
    c.period = DT->date();
    const QString r = ChangeDocumentNumber(c);
    if (r != "OK") {
        ShowNotice(r);
        return false;
    }
    return true;
}

}  // namespace trovela
