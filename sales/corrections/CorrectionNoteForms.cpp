/*
 * Two dialogs for correction notes: a list that filters, sorts and searches the stored notes, and
 * an editor for one note. The list asks the form factory for the editor by name, sets its mode and
 * document ID as properties and shows it modally; the editor fills its widgets when it is shown.
 * On save the editor gathers the widgets into one TCorrectionNote, which is checked, written and,
 * if the user agrees, printed. An accepted editor makes the list run its query again. The SQL, the
 * checks and the writes are done by the functions of CorrectionNotes.h, and these dialogs only
 * carry values to and from them.
 */
#include "sales/corrections/CorrectionNoteForms.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/SqlRowModel.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

using named::Button;
using named::Edit;

QPlainTextEdit* Memo(QWidget* parent, const char* name) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setMaximumHeight(70);
    return m;
}

// Turns a stored date text into a date for a QDateEdit. A text that gives no valid date becomes
// today, so the caller cannot tell a missing date from today's.
QDate DateOf(const QString& stored) {
    const QDateTime d = StoredDateToDate(stored);
    return d.isValid() ? d.date() : QDate::currentDate();
}

// Only the first eight characters are read, so "20240315" and a longer text starting with it both
// show as 15.03.2024. A value that is not a date is shown unchanged.
QString DisplayDate(const QVariant& v) {
    const QDate d = QDate::fromString(v.toString().left(8), "yyyyMMdd");
    return d.isValid() ? d.toString("dd.MM.yyyy") : v.toString();
}

}  // namespace

// ---- the editor --------------------------------------------------------------------------------

TFNotaKorAdd::TFNotaKorAdd(QWidget* parent) : QDialog(parent) {
    // Builds the widgets and their connections only; the values come later, in showEvent. The
    // object names equal the member names and must stay so, because BzapClick finds the widget to
    // point at by the name that the check returns.
    setObjectName("FNotaKorAdd");
    setWindowTitle("Noty korygujące");
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b>Noty korygujące</b>", this));
    CBr = new QComboBox(this);
    CBr->setObjectName("CBr");
    Enr = new QSpinBox(this);
    Enr->setObjectName("Enr");
    // The lowest number is 1, which is why LoadNote raises a stored 0 to 1 before setting it.
    Enr->setRange(1, 99999999);
    DTwy = new QDateEdit(QDate::currentDate(), this);
    DTwy->setObjectName("DTwy");
    DTwy->setDisplayFormat("dd.MM.yyyy");
    STnrr = new QLabel(this);
    STnrr->setObjectName("STnrr");
    top->addWidget(CBr);
    top->addWidget(Enr);
    top->addWidget(DTwy);
    top->addWidget(STnrr);
    top->addStretch();
    v->addLayout(top);

    auto* g = new QGridLayout;
    Ealias = Edit(this, "Ealias");
    Enipx = Edit(this, "Enipx");
    Enipx->setMaxLength(2);
    Enipx->setMaximumWidth(40);
    Enipx->setToolTip("Prefiks kraju wymagany przy fakturze Eksportowej");
    Enip = Edit(this, "Enip");
    En1 = Edit(this, "En1");
    En2 = Edit(this, "En2");
    Ekp = Edit(this, "Ekp");
    Emi = Edit(this, "Emi");
    Eul = Edit(this, "Eul");
    EFa = Edit(this, "EFa");
    EFa->setMaxLength(40);
    DTfa = new QDateEdit(QDate::currentDate(), this);
    DTfa->setObjectName("DTfa");
    DTfa->setDisplayFormat("dd.MM.yyyy");
    g->addWidget(new QLabel("Nazwa skr.", this), 0, 0);
    g->addWidget(Ealias, 0, 1, 1, 2);
    g->addWidget(new QLabel("Nr NIP", this), 1, 0);
    g->addWidget(Enipx, 1, 1);
    g->addWidget(Enip, 1, 2);
    g->addWidget(new QLabel("Nazwa", this), 2, 0);
    g->addWidget(En1, 2, 1, 1, 2);
    g->addWidget(new QLabel("Nazwa cd.", this), 3, 0);
    g->addWidget(En2, 3, 1, 1, 2);
    g->addWidget(new QLabel("Kod  Miejsc.", this), 4, 0);
    g->addWidget(Ekp, 4, 1);
    g->addWidget(Emi, 4, 2);
    g->addWidget(new QLabel("Ulica i nr", this), 5, 0);
    g->addWidget(Eul, 5, 1, 1, 2);
    auto* cb = new QHBoxLayout;
    Bszkli = Button(this, "Bszkli", "F3 - Szukaj");
    Bdodkli = Button(this, "Bdodkli", "F5 - Nowy");
    cb->addWidget(Bszkli);
    cb->addWidget(Bdodkli);
    g->addLayout(cb, 6, 1, 1, 2);
    g->addWidget(new QLabel("Nr faktury", this), 0, 3);
    g->addWidget(EFa, 0, 4);
    g->addWidget(new QLabel("z dnia", this), 1, 3);
    g->addWidget(DTfa, 1, 4);
    Mwy = Memo(this, "Mwy");
    Mnab = Memo(this, "Mnab");
    g->addWidget(new QLabel("Wystawiona przez", this), 2, 3);
    g->addWidget(Mwy, 2, 4, 2, 1);
    Bdkl = Button(this, "Bdkl", "Wstaw dane klienta");
    Bdnasze = Button(this, "Bdnasze", "Wstaw nasze dane");
    auto* b1 = new QHBoxLayout;
    b1->addWidget(Bdkl);
    b1->addWidget(Bdnasze);
    g->addLayout(b1, 4, 4);
    g->addWidget(new QLabel("Nabywca", this), 5, 3);
    g->addWidget(Mnab, 5, 4, 2, 1);
    Bnkl = Button(this, "Bnkl", "Wstaw dane klienta");
    Bnnasze = Button(this, "Bnnasze", "Wstaw nasze dane");
    auto* b2 = new QHBoxLayout;
    b2->addWidget(Bnkl);
    b2->addWidget(Bnnasze);
    g->addLayout(b2, 7, 4);
    v->addLayout(g);
    Mkor = Memo(this, "Mkor");
    Mpraw = Memo(this, "Mpraw");
    v->addWidget(new QLabel("Treść korygowana", this));
    v->addWidget(Mkor);
    v->addWidget(new QLabel("Treść prawidłowa", this));
    v->addWidget(Mpraw);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    Bzap = Button(this, "Bzap", "F12 - Zapisz");
    Bkon = Button(this, "Bkon", "   Zakończ");
    bottom->addWidget(Bzap);
    bottom->addWidget(Bkon);
    v->addLayout(bottom);

    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog closes as accepted only when the save succeeded; after a refusal it stays open
    // with everything typed still in place.
    connect(Bzap, &QPushButton::clicked, this, [this] {
        if (BzapClick()) accept();
    });
    // These four buttons replace the whole text of their memo, so anything typed there before is
    // lost. Mwy holds the issuer's text and Mnab the buyer's, and either side can take the
    // client's or the firm's data.
    connect(Bdkl, &QPushButton::clicked, this, [this] { Mwy->setPlainText(ClientText()); });
    connect(Bnkl, &QPushButton::clicked, this, [this] { Mnab->setPlainText(ClientText()); });
    connect(Bdnasze, &QPushButton::clicked, this, [this] { Mwy->setPlainText(FirmText()); });
    connect(Bnnasze, &QPushButton::clicked, this, [this] { Mnab->setPlainText(FirmText()); });
    // A number changed by hand rebuilds the printed number in STnrr, using the year and month kept
    // in NoteYear and NoteMonth. Code that sets Enr itself blocks this signal. Without Fkontrol
    // the label keeps its old text.
    connect(Enr, &QSpinBox::valueChanged, this, [this] {
        if (Fkontrol)
            STnrr->setText(Fkontrol->FormatDocumentNumber(
                CBr->currentText(), QString::number(Enr->value()), NoteMonth, NoteYear));
    });
    // The client list hands its choice back through the shared PickedClientId and ChosenClient
    // values. A cancelled list or an empty ID returns before the first field is touched, so the
    // client already on screen stays.
    connect(Bszkli, &QPushButton::clicked, this, [this] {
        QDialog* list = EnsureFKontrah();
        if (!list) return ShowNotice(NotAvailableText("KLI"));
        SetField(list, "OpenMode", "F");
        if (ShowModal(list) != QDialog::Accepted || PickedClientId.isEmpty()) return;
        ClientID = PickedClientId;
        Enip->setText(ChosenClientNIP);
        Enipx->setText(ChosenClientNIPPrefix);
        Ealias->setText(ChosenClientAlias);
        En1->setText(ChosenClientName);
        En2->setText(ChosenClientName2);
        Ekp->setText(ChosenClientPostalCode);
        Emi->setText(ChosenClientCity);
        Eul->setText(ChosenClientStreet);
    });
    // The new client's card passes back only an ID; the fields are then filled from the stored row
    // by LoadClientById.
    connect(Bdodkli, &QPushButton::clicked, this, [this] {
        QDialog* card = EnsureFKontrahAdd();
        if (!card) return ShowNotice(NotAvailableText("NKLI"));
        SetField(card, "OpenMode", "N");
        if (ShowModal(card) != QDialog::Accepted) return;
        LoadClientById(Field(card, "ClientID").toString());
    });
}

void TFNotaKorAdd::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Going on would clear or reload the fields and lose what the user has typed.
    if (e->spontaneous()) return;
    // The registers must be in CBr before the mode is handled: ClearForNew proposes a number for
    // the register selected here, and LoadNote looks up the note's own register among the entries.
    // "NKO" is the fallback when no register was filled in.
    CBr->clear();
    if (dane) dane->FillRegisterCombo(CBr, "NKO");
    if (CBr->count() == 0) CBr->addItem("NKO");
    if (CBr->currentIndex() < 0) CBr->setCurrentIndex(0);
    if (OpenMode == "N") ClearForNew();
    else LoadNote();
    Ealias->setFocus();
}

void TFNotaKorAdd::ClearForNew() {
    // The ID is made when the form opens, not when it is saved, so a save repeated after a refusal
    // still writes under the same ID.
    DocID = NewRecordId("Z");
    STnrr->clear();
    // The issue date is set before ProposeNumber, which asks for a number for that date.
    DTwy->setDate(QDate::currentDate());
    DTfa->setDate(QDate::currentDate());
    ProposeNumber();
    ClientID.clear();
    for (QLineEdit* e : {Ealias, Enipx, Enip, En1, En2, Ekp, Emi, Eul, EFa}) e->clear();
    for (QPlainTextEdit* m : {Mwy, Mnab, Mkor, Mpraw}) m->clear();
}

// Gets the number, its year and month, and the printed text from ProposeNoteNumber for the
// selected register and the issue date. Nothing is stored here.
void TFNotaKorAdd::ProposeNumber() {
    TCorrectionNote n;
    n.Rej = CBr->currentText();
    ProposeNoteNumber(n, DTwy->date());
    NoteYear = n.Rok;
    NoteMonth = n.Mc;
    {
        // The handler of Enr is kept quiet because the printed number comes ready in n.NrR and is
        // set just below.
        const QSignalBlocker b(Enr);
        Enr->setValue(n.Nr);
    }
    STnrr->setText(n.NrR);
}

// Fills the form from the stored note DocID. FromScreen is its reverse, so a field added to one
// has to be added to the other, or an edit would not carry it through.
void TFNotaKorAdd::LoadNote() {
    TCorrectionNote n;
    bool found = false;
    if (!LoadCorrectionNote(DocID, n, &found)) return ShowErrorBox("Błąd", LastExecError);
    if (!found) return;
    STnrr->setText(n.NrR);
    CBr->setCurrentIndex(CBr->findText(n.Rej));
    {
        // Without the blocker the handler would rebuild STnrr over the stored printed number, and
        // with the NoteYear and NoteMonth of whatever was open before, since these are set only
        // further down.
        const QSignalBlocker b(Enr);
        Enr->setValue(std::max(1, n.Nr));
    }
    DTwy->setDate(DateOf(n.Dwy));
    NoteYear = n.Rok;
    NoteMonth = n.Mc;
    ClientID = n.IDk;
    Ealias->setText(n.Alias);
    Enip->setText(n.NIP);
    Enipx->setText(n.NIPx);
    En1->setText(n.Nazw);
    En2->setText(n.Nazw2);
    Ekp->setText(n.KodP);
    Emi->setText(n.Mias);
    Eul->setText(n.Ulic);
    EFa->setText(n.NrK);
    DTfa->setDate(DateOf(n.DwyK));
    Mwy->setPlainText(n.issuer);
    Mnab->setPlainText(n.buyer);
    Mkor->setPlainText(n.wrongText);
    Mpraw->setPlainText(n.correctText);
}

// Reads the client's row and copies it to the fields. Cancelled rows (Anul 'T') are not found.
// When the query fails or finds no row the answer is false and the fields stay as they were.
bool TFNotaKorAdd::LoadClientById(const QString& id) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("klienci") + " WHERE ID = ? AND Anul <> 'T'", {id}) ||
        ds.Eof())
        return false;
    ClientID = ds.Str("ID");
    Ealias->setText(ds.Str("Alias"));
    Enip->setText(ds.Str("NIP"));
    Enipx->setText(ds.Str("NIPx"));
    En1->setText(ds.Str("Nazw"));
    En2->setText(ds.Str("Nazw2"));
    Ekp->setText(ds.Str("KodP"));
    Emi->setText(ds.Str("Mias"));
    Eul->setText(ds.Str("Ulic"));
    return true;
}

// Built from the fields on screen rather than from the client's row, so corrections typed by hand
// are included. The result is four lines: name, street, postal code with town, and the NIP.
QString TFNotaKorAdd::ClientText() const {
    return En1->text() + "\r\n" + Eul->text() + "\r\n" + Ekp->text() + " " + Emi->text() +
           "\r\nNIP:" + Enip->text();
}

// The same four-line layout as ClientText, but read from the database on each call. A failed query
// or a missing card gives an empty text, and the button then empties the memo.
QString TFNotaKorAdd::FirmText() {
    // the open firm's card
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Nazw, Nazw2, Ulic, KodP, Mias, NIP FROM " + Tab("firmy") +
                           " WHERE NS = ? AND Anul <> 'T'",
                   {CurrentFirmName}) ||
        ds.Eof())
        return {};
    return ds.Str("Nazw") + " " + ds.Str("Nazw2") + "\r\n" + ds.Str("Ulic") + "\r\n" +
           ds.Str("KodP") + " " + ds.Str("Mias") + "\r\nNIP:" + ds.Str("NIP");
}

// The year and month are the ones kept since the number was proposed or loaded, and the printed
// number is taken from the label as it stands. The country prefix is put in upper case here, so
// the check and the save both see it that way.
TCorrectionNote TFNotaKorAdd::FromScreen() const {
    TCorrectionNote n;
    n.ID = DocID;
    n.Rej = CBr->currentText();
    n.Nr = Enr->value();
    n.Rok = NoteYear;
    n.Mc = NoteMonth;
    n.NrR = STnrr->text();
    n.Dwy = DateToStoredText(DTwy->date());
    n.IDk = ClientID;
    n.Alias = Ealias->text();
    n.NIP = Enip->text();
    n.NIPx = Enipx->text().toUpper();
    n.Nazw = En1->text();
    n.Nazw2 = En2->text();
    n.KodP = Ekp->text();
    n.Mias = Emi->text();
    n.Ulic = Eul->text();
    n.NrK = EFa->text();
    n.DwyK = DateToStoredText(DTfa->date());
    n.issuer = Mwy->toPlainText();
    n.buyer = Mnab->toPlainText();
    n.wrongText = Mkor->toPlainText();
    n.correctText = Mpraw->toPlainText();
    return n;
}

// Runs the save from the check to the printing and answers whether the dialog may close. The same
// snapshot n is checked, written and used for printing, so they cannot differ.
bool TFNotaKorAdd::BzapClick() {
    const TCorrectionNote n = FromScreen();
    const TNoteCheck c = CheckCorrectionNote(n);
    // An empty field name means that the check passed. Otherwise it is an object name, such as
    // "En1", and the message is shown at that widget.
    if (!c.field.isEmpty()) {
        MH(c.text, findChild<QWidget*>(c.field));
        return false;
    }
    const QString r = SaveCorrectionNote(n, OpenMode == "N");
    // SaveCorrectionNote answers with a text. The taken number is recognised by comparing with the
    // very text built for n.NrR, and has to be tested before the general failure so that the
    // message points at the number.
    if (r == NoteNumberTakenText(n.NrR)) {
        MH(r, STnrr);
        return false;
    }
    if (r != "OK") {
        ShowErrorBox("Błąd", r);
        return false;
    }
    // The note is already stored here, so a "No" only skips the printing and the answer is still
    // true.
    if (AskYesNoDefaultNo("Dokument został zapisany.\rCzy chcesz wydrukować ?") == mrYes)
        PrintCorrectionNote(n.ID);
    return true;
}

// The keys click the buttons instead of calling the methods, so F12 also goes through the handler
// that closes the dialog after a successful save.
void TFNotaKorAdd::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F12) return Bzap->click();
    if (e->key() == Qt::Key_F3) return Bszkli->click();
    if (e->key() == Qt::Key_F5) return Bdodkli->click();
    QDialog::keyPressEvent(e);
}

// ---- the list ----------------------------------------------------------------------------------

TFNotaKor::TFNotaKor(QWidget* parent) : QDialog(parent) {
    setObjectName("FNotaKor");
    setWindowTitle("Noty Korygujące");
    resize(1100, 650);
    auto* root = new QHBoxLayout(this);
    auto* v = new QVBoxLayout;
    v->addWidget(new QLabel("<b>Noty korygujące</b>", this));
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel("F3- Szukaj:", this));
    Eszuk = new QLineEdit(this);
    Eszuk->setObjectName("Eszuk");
    search->addWidget(Eszuk);
    CBsort = new QComboBox(this);
    CBsort->setObjectName("CBsort");
    // The order of these entries is shared by three places: the index given to CorrectionNotesSql,
    // the first five columns of the table, and the field names used by the search. A change to one
    // needs the same change in the others.
    CBsort->addItems({"Nr noty", "Daty", "Klienta", "Nazwy klienta", "Faktury"});
    search->addWidget(CBsort);
    v->addLayout(search);
    DBG = new QTableView(this);
    DBG->setObjectName("DBG");
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Notes = new TSqlRowModel(this);
    Notes->SetColumns({{.field = "NrR", .caption = "Nr Noty", .width = 120},
                       {.field = "Dwy", .caption = "Data", .width = 90, .format = DisplayDate},
                       {.field = "Alias", .caption = "Klient", .width = 120},
                       {.field = "Nazw", .caption = "Nazwa pełna", .width = 260},
                       {.field = "NrK", .caption = "Do Faktury", .width = 120},
                       {.field = "DWyK", .caption = "Data Faktury", .width = 90,
                        .format = DisplayDate}});
    DBG->setModel(Notes);
    v->addWidget(DBG, 1);
    root->addLayout(v, 1);

    auto* side = new QVBoxLayout;
    auto* gf = new QGroupBox(" Filtrowanie", this);
    auto* fl = new QGridLayout(gf);
    CBkl = new QComboBox(gf);
    CBkl->setObjectName("CBkl");
    CBkl->setEditable(true);
    DTod = new QDateEdit(gf);
    DTod->setObjectName("DTod");
    DTod->setDisplayFormat("dd.MM.yyyy");
    DTdo = new QDateEdit(gf);
    DTdo->setObjectName("DTdo");
    DTdo->setDisplayFormat("dd.MM.yyyy");
    auto* Bfiltr = Button(gf, "Bfiltr", "Filtruj");
    fl->addWidget(new QLabel("Klient", gf), 0, 0);
    fl->addWidget(CBkl, 0, 1);
    fl->addWidget(DTod, 1, 0);
    fl->addWidget(DTdo, 1, 1);
    fl->addWidget(Bfiltr, 2, 1);
    side->addWidget(gf);
    auto* go = new QGroupBox(" Operacje", this);
    auto* ol = new QVBoxLayout(go);
    // The codes given to HtmlLink come back in LinkClicked and are compared there as text, so both
    // places must use the same ones.
    APoperacje = new TLinkLabel(HtmlLink("NOWA", "F5 - Nowa nota") + "<br>" +
                                    HtmlLink("EDYT", "Zmień notę") + "<br>" +
                                    HtmlLink("USUN", "Usuń notę") + "<br>" +
                                    HtmlLink("DRUK", "Drukuj notę"),
                                go);
    APoperacje->setObjectName("APoperacje");
    ol->addWidget(APoperacje);
    side->addWidget(go);
    side->addStretch();
    root->addLayout(side);

    connect(Bfiltr, &QPushButton::clicked, this, [this] { RefreshList(); });
    connect(CBsort, &QComboBox::activated, this, [this] { RefreshList(); });
    // A click on a header sorts by that column. The sixth column, the invoice date, has no entry
    // in CBsort and is ignored. Setting the index from code does not emit activated, so the list
    // is refreshed explicitly.
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        if (c < 0 || c > 4) return;
        CBsort->setCurrentIndex(c);
        RefreshList();
    });
    // Searches in the column the list is sorted by: with "Klienta" chosen, index 2, the text is
    // looked up in Alias. An emptied box returns to the first row. The bounds test covers both a
    // text that was not found and an empty list.
    connect(Eszuk, &QLineEdit::textChanged, this, [this](const QString& t) {
        static const char* const fields[] = {"NrR", "Dwy", "Alias", "Nazw", "NrK"};
        Eszuk->setStyleSheet(t.isEmpty() ? QString() : QString("background-color: #88ff88"));
        const int row = t.isEmpty() ? 0 : Notes->Locate(fields[CBsort->currentIndex()], t);
        if (row >= 0 && row < Notes->rowCount({})) DBG->selectRow(row);
    });
    connect(APoperacje, &TLinkLabel::LinkClicked, this, [this](const QString& code) {
        if (code == "NOWA") NewNote();
        else if (code == "EDYT") EditNote();
        else if (code == "USUN") DeleteNote();
        else if (code == "DRUK") {
            if (CurrentId().isEmpty()) return MH("Wskaż notę", DBG);
            PrintCorrectionNote(CurrentId());
        }
    });
    connect(DBG, &QTableView::doubleClicked, this, [this] {
        if (!CurrentId().isEmpty()) PrintCorrectionNote(CurrentId());
    });
}

void TFNotaKor::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous()) return;
    // Each opening sets the range to the whole current year, 1 January to 31 December, before the
    // first query reads it.
    const int y = QDate::currentDate().year();
    DTod->setDate(QDate(y, 1, 1));
    DTdo->setDate(QDate(y, 12, 31));
    // The client names are read once: more than one entry means the box is already filled, and
    // later openings keep it. The empty first entry leaves the box blank at the start.
    if (CBkl->count() <= 1) {
        CBkl->clear();
        CBkl->addItem(QString());
        TDataSet ds;
        if (OpenQuery(ds, "SELECT DISTINCT Alias FROM " + Tab("dok") +
                              " WHERE Typ = 'NOK' AND Anul <> 'T' ORDER BY Alias"))
            for (; !ds.Eof(); ds.Next())
                if (!ds.Str("Alias").isEmpty()) CBkl->addItem(ds.Str("Alias"));
    }
    RefreshList();
    DBG->setFocus();
}

// Runs the query for the current filter and sort order and selects the first row. The conditions'
// values are put into p by CorrectionNotesSql and must go to the model together with that SQL.
void TFNotaKor::RefreshList() {
    QVariantList p;
    const QString sql =
        CorrectionNotesSql(CBkl->currentText().trimmed(), CBsort->currentIndex(), &p,
                           DTod->date(), DTdo->date());
    BusyCursorOn();
    if (!Notes->SetQuery(sql, p)) ShowErrorBox("Błąd", LastExecError);
    BusyCursorOff();
    int n = Notes->rowCount({});
    // The model loads rows in portions. All of them are fetched here, as otherwise the count in
    // the title would cover only the first portion.
    while (!Notes->AtEnd() && Notes->canFetchMore({})) {
        Notes->fetchMore({});
        n = Notes->rowCount({});
    }
    setWindowTitle("Noty korygujące [" + QString::number(n) + "]");
    if (n > 0) DBG->selectRow(0);
}

// Empty when no row is current; the operations on a note test for that before doing anything.
QString TFNotaKor::CurrentId() const {
    const QModelIndex i = DBG->currentIndex();
    return i.isValid() ? Notes->Id(i.row()) : QString();
}

// No DocID is passed, because in mode "N" the editor makes its own when shown.
void TFNotaKor::NewNote() {
    QDialog* d = EnsureForm("TFNotaKorAdd");
    if (!d) return ShowNotice(NotAvailableText("NOTK"));
    SetField(d, "OpenMode", "N");
    if (ShowModal(d) == QDialog::Accepted) RefreshList();
}

void TFNotaKor::EditNote() {
    const QString id = CurrentId();
    if (id.isEmpty()) return MH("Wskaż notę", DBG);
    QDialog* d = EnsureForm("TFNotaKorAdd");
    if (!d) return ShowNotice(NotAvailableText("NOTK"));
    // Both values have to be set before ShowModal, since the editor reads them as it is shown.
    SetField(d, "OpenMode", "E");
    SetField(d, "DocID", id);
    if (ShowModal(d) == QDialog::Accepted) RefreshList();
}

void TFNotaKor::DeleteNote() {
    const QString id = CurrentId();
    if (id.isEmpty()) return MH("Wskaż notę", DBG);
    // The number is read from the row before the question, which names the note by it, and the
    // same text is passed on to the deletion.
    const QString nrR = Notes->Value(DBG->currentIndex().row(), "NrR").toString();
    if (AskYesNoDefaultNo("Usunąć notę korygującą " + nrR + " ?") != mrYes) return;
    const QString r = DeleteCorrectionNote(id, nrR);
    if (r != "OK") ShowErrorBox("Błąd", r);
    // Refreshed after a failure too, so the list shows what the database holds now.
    RefreshList();
}

// A letter or digit typed outside the search box starts a search: the focus moves there, and an
// empty box takes the character as its first one, which already triggers the lookup. The cursor is
// put behind it so that typing simply goes on.
void TFNotaKor::keyPressEvent(QKeyEvent* e) {
    const int k = e->key();
    if (k == Qt::Key_F5) return NewNote();
    if (k == Qt::Key_Escape) return reject();
    if (k == Qt::Key_F3) return Eszuk->setFocus();
    if (!Eszuk->hasFocus() && !e->text().isEmpty() && e->text().at(0).isLetterOrNumber()) {
        Eszuk->setFocus();
        if (Eszuk->text().isEmpty()) Eszuk->setText(e->text());
        Eszuk->setCursorPosition(std::min<int>(20, int(Eszuk->text().size())));
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace trovela
