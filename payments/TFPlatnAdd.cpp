/*
 * Lets the user enter or change one payment; the cash dialog is the base, with bank and card
 * variants on top. Showing it clears the fields, sets up the kind, then loads the caller's
 * document or a stored payment. Picking a client lists documents in a grid, whose ticks and
 * amounts feed the totals, amount and title. Save gathers the widgets into a PaymentEntry and
 * posts it as new or changed according to OpenMode: "N" new, "E" edit, "Z" saved during this show.
 * Code that writes widgets raises filling_ so that the signal handlers do not take its changes for
 * the user's.
 */
#include "payments/TFPlatnAdd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "clients/ClientRecord.h"
#include "core/DateDisplay.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "payments/CashReports.h"
#include "payments/PaymentPosting.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Rounds to 2 decimals with halves going away from zero: 0.125 becomes 12.5, then 13, then 0.13,
// and -0.125 gives -0.13.
double R2(double v) { return std::round(v * 100.0) / 100.0; }

// Text that cannot be read as a number counts as 0, so an empty or mistyped cell adds nothing to a
// sum instead of failing.
double Amount(const QString& text) { return ParseTypedNumber(text).value_or(0); }

const char* GridHint = "Kwotę zapłaty przy fakturze można zmienić w kolumnie "
                       "<FONT color=\"#FF8040\">ZAPŁATA</FONT>";

}  // namespace

// Builds the widgets for all three dialogs in cash wording; the bank and card constructors run
// afterwards and replace the texts that differ. The signals are connected last, so none of the
// setup above them reaches a handler.
TFPlatnAdd::TFPlatnAdd(QWidget* parent) : TEntryDialog(parent) {
    setWindowTitle("Platnosc");
    Ltk = new QLabel(this);
    Ltk->setObjectName("Ltk");
    Ltk->setTextFormat(Qt::RichText);
    STnrr = new QLabel(this);
    STnrr->setObjectName("STnrr");
    Lrap = new QLabel(this);
    Lrap->setObjectName("Lrap");
    Lrap->hide();
    auto* head = new QHBoxLayout;
    head->addWidget(Ltk, 1);
    head->addWidget(STnrr);
    Body->insertLayout(1, head);

    // Kind, register, number, date.
    Ri = AddRow({}, new QRadioButton("Wpłata do KASY ( KP )"));
    Ri->setObjectName("Ri");
    Ro = AddRow({}, new QRadioButton("Wypłata z KASY ( KW )"));
    Ro->setObjectName("Ro");
    CBr = AddCombo("Rejestr");
    CBr->setObjectName("CBr");
    Enr = AddSpinBox("Nr", 1, 99999999);
    Enr->setObjectName("Enr");
    DTwy = AddDateEdit("Data");
    DTwy->setObjectName("DTwy");
    ShowDatesInPolish(DTwy);

    // Client and payment in a column of their own beside the kind and the documents.
    auto* right = new QFormLayout;
    right->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    SetForm(right);
    Ealias = AddRow("Klient", new TClientAliasCombo);
    Ealias->setObjectName("Ealias");
    Bszkli = AddRow({}, new QPushButton("F3 - Szukaj"));
    Bszkli->setObjectName("Bszkli");
    Bszkli->setAutoDefault(false);
    En1 = AddMemo("Nazwa", 2);
    En1->setObjectName("En1");
    Ekp = AddLineEdit("Kod  Miejsc.", 10);
    Ekp->setObjectName("Ekp");
    Emi = AddLineEdit({}, 50);
    Emi->setObjectName("Emi");
    Eul = AddLineEdit("Ulica i nr", 50);
    Eul->setObjectName("Eul");
    Eko = AddLineEdit("Konto", 50);
    Eko->setObjectName("Eko");

    // One document.
    AddPage("Za fakturę  ");
    Edok = AddCombo("Faktura", true);
    Edok->setObjectName("Edok");
    // Two hidden fields carry the chosen document's id and number from LoadDocument,
    // SelectDocumentRow or LoadPayment to Entry. The visible Edok can be retyped freely without
    // changing them.
    Eidd = new QLineEdit(this);
    Eidd->setObjectName("Eidd");
    Eidd->hide();
    Erejd = new QLineEdit(this);
    Erejd->setObjectName("Erejd");
    Erejd->hide();
    Panfa = AddRow({}, new QLabel);
    Panfa->setObjectName("Panfa");
    Panfa->setTextFormat(Qt::RichText);
    CBzal = AddCheckBox("Zaliczka bez faktury ( do póżniejszego rozliczenia faktury )");
    CBzal->setObjectName("CBzal");

    // Several documents.
    AddPage("Za kilka faktur  ");
    SG = AddRow({}, new QTableWidget(1, 10));
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels(
        {"", "Faktura", "Z dnia", "Wartość", "Do Zapłaty", "na dzień", "ZAPŁATA", "", "", ""});
    // The hidden columns still hold data the code needs: SelectDocumentRow reads the paid amount
    // and the id, and Entry puts the id into each allocation.
    for (int c : {ColPaid, ColId, ColCur}) SG->setColumnHidden(c, true);
    SG->setMinimumHeight(140);
    auto* totals = new QWidget;
    auto* tl = new QHBoxLayout(totals);
    tl->setContentsMargins(0, 0, 0, 0);
    Si = new QLabel("0");
    Si->setObjectName("Si");
    Sf = new QLabel(FormatAmount(0));
    Sf->setObjectName("Sf");
    Sz = new QLabel(FormatAmount(0));
    Sz->setObjectName("Sz");
    Su = new QLabel(FormatAmount(0));
    Su->setObjectName("Su");
    for (QLabel* l : {Si, Sf, Sz, Su}) tl->addWidget(l);
    AddRow({}, totals);
    auto* side = new QWidget;
    auto* sl = new QHBoxLayout(side);
    sl->setContentsMargins(0, 0, 0, 0);
    CBzap = new QCheckBox("Tylko Niezapłacone");
    CBzap->setObjectName("CBzap");
    CBzap->setChecked(true);
    Rsp = new QRadioButton("Sprzedaż");
    Rsp->setObjectName("Rsp");
    Rza = new QRadioButton("Zakup");
    Rza->setObjectName("Rza");
    Bsz = new QPushButton("F10 - Pokaż");
    Bsz->setObjectName("Bsz");
    Bsz->setAutoDefault(false);
    for (QWidget* w : {static_cast<QWidget*>(CBzap), static_cast<QWidget*>(Rsp),
                       static_cast<QWidget*>(Rza), static_cast<QWidget*>(Bsz)})
        sl->addWidget(w);
    AddRow({}, side);
    auto* hint = AddRow({}, new QLabel(QString("Podpowiedź: ") + GridHint));
    hint->setTextFormat(Qt::RichText);

    // The payment.
    SetForm(right);
    Lwp = new QLabel("Wpłata");
    Ew = new QLineEdit;
    Ew->setObjectName("Ew");
    MakeNumberField(Ew);
    right->addRow(Lwp, Ew);
    CBwal = AddCombo("Waluta");
    CBwal->setObjectName("CBwal");
    Epr = AddSpinBox("%", 0, 1000);
    Epr->setObjectName("Epr");
    Epr->setValue(100);
    Etyt = AddLineEdit("Tytułem", 99);
    Etyt->setObjectName("Etyt");
    M1 = AddMemo("Opis", 2);
    M1->setObjectName("M1");
    HLnot = AddRow({}, new TLinkLabel);
    HLnot->setObjectName("HLnot");
    HLnot->setText(HtmlLink("WCZ", "wczytaj") + "   " + HtmlLink("ZAP", "zapisz na stałe"));
    CBkon = AddCombo("Nasze konto ");
    CBkon->setObjectName("CBkon");
    CBDrukKP = AddCheckBox("Drukuj KP KW");
    CBDrukKP->setObjectName("CBDrukKP");
    CBDrukKP->setChecked(true);

    // Kind and documents on the left, client and payment on the right.
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    // The form must leave Body before it is nested in the left column, because Qt refuses to add a
    // layout that still has a parent. Taking it out does not delete it.
    Body->removeItem(MainForm);
    left->addLayout(MainForm);
    if (Pages) {
        Body->removeWidget(Pages);
        left->addWidget(Pages, 1);
    }
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    // The columns go directly above the button bar and take the spare height through the stretch
    // of 1.
    Body->insertLayout(Body->indexOf(ButtonBar), columns, 1);
    MarkInputField(Ealias);
    MarkInputField(Ew);

    // The clicked signal comes from the user's click and not from setChecked, so SetupKind can set
    // these buttons without calling itself again.
    connect(Ri, &QRadioButton::clicked, this, [this] { SetupKind(KindOf(true)); });
    connect(Ro, &QRadioButton::clicked, this, [this] { SetupKind(KindOf(false)); });
    connect(CBr, &QComboBox::activated, this, [this] { ProposeNumber(); });
    // A spin box reports valueChanged for setValue too, hence the test of filling_ when
    // ProposeNumber or LoadPayment writes the number.
    connect(Enr, &QSpinBox::valueChanged, this, [this] {
        if (!filling_) UpdateNumberText();
    });
    // A new number is proposed when the date moves to another month or year. Going from 5 March to
    // 28 March keeps the number, while going on to 1 April asks for a new one.
    connect(DTwy, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (filling_) return;
        if (d.toString("yyyy") != PaymentYear || d.toString("MM") != PaymentMonth) ProposeNumber();
    });
    connect(Ealias, &QComboBox::activated, this, [this] { EaliasChosen(); });
    // editingFinished also comes when the field merely loses focus. Comparing with LoadedAlias
    // keeps that from reloading the client and rebuilding the grid, which would drop the amounts
    // already entered there.
    if (Ealias->lineEdit())
        connect(Ealias->lineEdit(), &QLineEdit::editingFinished, this, [this] {
            if (!filling_ && Ealias->currentText() != LoadedAlias) EaliasChosen();
        });
    connect(Bszkli, &QPushButton::clicked, this, [this] {
        QDialog* picker = EnsureForm("TFKliNW");
        if (!picker) {
            ShowNotice(NotAvailableText("TFKliNW"));
            return;
        }
        if (ShowModal(picker) != QDialog::Accepted) return;
        filling_ = true;
        Ealias->setEditText(ChosenClient.Alias);
        filling_ = false;
        // Both keys are passed on: the alias is tried first, and the id settles it when several
        // clients share that alias.
        LoadClient(ChosenClient.Alias, ChosenClient.ID);
    });
    connect(Bsz, &QPushButton::clicked, this, [this] { BszClick(); });
    // textEdited reports typing but not setText, so amounts written by the program do not come
    // through here; SetAmount therefore refreshes the title itself.
    connect(Ew, &QLineEdit::textEdited, this, [this] { BtytClick(); });
    connect(Edok, &QComboBox::editTextChanged, this, [this] {
        if (!filling_) BtytClick();
    });
    connect(Edok, &QComboBox::activated, this, [this](int i) {
        const QString nr = Edok->itemText(i);
        for (int r = 0; r < SG->rowCount(); ++r)
            if (Cell(r, ColNr) == nr && !nr.isEmpty()) SelectDocumentRow(r);
    });
    connect(Epr, &QSpinBox::valueChanged, this, [this] {
        if (!filling_) EprChange();
    });
    connect(HLnot, &TLinkLabel::LinkClicked, this, [this](const QString& code) { HLnotAnchorClick(code); });
    // itemChanged fires for program changes as well. Without the filling_ test, the tick and
    // amount handlers would trigger each other and run while the grid is still being filled.
    connect(SG, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_) return;
        if (item->column() == ColTick) SGCheckBoxClick(item->row(), item->checkState() == Qt::Checked);
        else if (item->column() == ColPay) SGEditCellDone(item->row(), item->text());
    });
}

// The bank variant adds the receipt date and the e-mail field. Base class code tests DTw and Ee
// for null before using them, because the cash and card dialogs do not create them.
TFPlatnBAdd::TFPlatnBAdd(QWidget* parent) : TFPlatnAdd(parent) {
    setWindowTitle("Platnosc BANK");
    DTw = new QDateEdit(this);
    DTw->setObjectName("DTw");
    DTw->setCalendarPopup(true);
    ShowDatesInPolish(DTw);
    // The right-hand form is a local variable of the base constructor, so it is found again as the
    // form layout that contains CBkon.
    if (QFormLayout* right = [this]() -> QFormLayout* {
            for (QLayout* l : findChildren<QLayout*>())
                if (auto* f = qobject_cast<QFormLayout*>(l); f && f->indexOf(CBkon) >= 0) return f;
            return nullptr;
        }())
        right->addRow("Data wpływu", DTw);
    // The client's e-mail under the client's account; it is shown for reference only and
    // goes into no column of the payment (the second name line stays the client's own).
    Ee = new QLineEdit(this);
    Ee->setObjectName("Ee");
    Ee->setMaxLength(50);
    // getWidgetPosition gives row -1 for a form that does not contain Eko, so the search goes on
    // until the form holding the account is found, and the e-mail row goes right below it.
    for (QFormLayout* f : findChildren<QFormLayout*>()) {
        int row = -1;
        QFormLayout::ItemRole role;
        f->getWidgetPosition(Eko, &row, &role);
        if (row >= 0) {
            f->insertRow(row + 1, "Email", Ee);
            break;
        }
    }
    CBzal->setText("Zaliczka bez faktury ( do póżniejszego rozliczenia fakturami )");
    Ri->setText("Wpłata na konto ( BP )");
    Ro->setText("Wypłata z konta ( BW )");
    CBDrukKP->hide();
    PaymentKind = "BP";
}

// Card payments are receipts only: the payout button is hidden and KindOf returns VP for either
// direction.
TFPlatnVAdd::TFPlatnVAdd(QWidget* parent) : TFPlatnAdd(parent) {
    setWindowTitle("Platnosc KARTA");
    Ri->setText("Wpłata kartą ( VP )");
    Ro->hide();
    CBDrukKP->hide();
    PaymentKind = "VP";
}

// The kind code joins the dialog's channel with the direction: a payout gives KW in the cash
// dialog and BW in the bank dialog.
QString TFPlatnAdd::KindOf(bool receipt) const {
    if (IsCard()) return "VP";
    if (IsBank()) return receipt ? "BP" : "BW";
    return receipt ? "KP" : "KW";
}

// A missing item reads as empty text. The single blank row left after clearing the grid therefore
// counts as no document and no allocation.
QString TFPlatnAdd::Cell(int row, int col) const {
    const QTableWidgetItem* it = SG->item(row, col);
    return it ? it->text() : QString();
}

double TFPlatnAdd::RowNumber(int row, int col) const { return R2(Amount(Cell(row, col))); }

// Resets what the previous show left behind. filling_ stays raised throughout, as otherwise
// setting the date, the percent or the document text would propose numbers, recompute the amount
// or write a title.
void TFPlatnAdd::ClearControls() {
    filling_ = true;
    LoadedAlias.clear();
    if (Pages) Pages->setCurrentIndex(0);
    Edok->clear();
    Edok->setEditText({});
    Eidd->clear();
    Erejd->clear();
    DescriptionsOnly = false;
    Ealias->setEditText({});
    En1->clear();
    Eul->clear();
    Ekp->clear();
    Emi->clear();
    Eko->clear();
    if (Ee) Ee->clear();
    Ew->setText(FormatAmount(0));
    Etyt->clear();
    M1->clear();
    // -1 means that no base amount has been taken yet. If it were not reset, the next percent
    // change would be applied to the previous payment's amount.
    percentBase_ = -1;
    Epr->setValue(100);
    SG->clearContents();
    SG->setRowCount(1);
    Si->setText("0");
    for (QLabel* l : {Sf, Sz, Su}) l->setText(FormatAmount(0));
    Panfa->clear();
    DTwy->setDate(QDate::currentDate());
    if (DTw) DTw->setDate(QDate::currentDate());
    CBzal->setChecked(false);
    ClientID.clear();
    loadedAmount_ = 0;
    filling_ = false;
}

// The order matters. Clearing comes first, then the kind, because it decides whether sales or
// purchases are listed, and then the default description, which the document numbers may replace.
// In mode "E" the kind and description come from the stored payment, so the defaults are skipped.
void TFPlatnAdd::FormShow() {
    Saved = false;
    ClearControls();
    // The client cards' aliases are read at the box's first use; the currencies now.
    Ealias->Forget();
    // The currency list is filled while it is still empty, so later shows reuse it. PLN is put at
    // the top when the dictionary lacks it, which guarantees that there is an entry to select.
    if (CBwal->count() == 0) {
        if (dane) dane->FillDictionaryCombo(CBwal, "SW");
        if (CBwal->findText("PLN") < 0) CBwal->insertItem(0, "PLN");
        CBwal->setCurrentIndex(CBwal->findText("PLN"));
    }
    CBkon->clear();
    if (dane && IsBank()) dane->FillBankAccountCombo(CBkon);
    CBkon->setVisible(IsBank());
    Eko->setVisible(IsBank());
    if (OpenMode != "E") {
        ApplyPaymentKind();
        LoadDefaultDescription();
    }
    if (OpenMode == "N") {
        PaymentID.clear();
        if (!DocID.isEmpty()) LoadDocument();
    }
    if (OpenMode == "E") LoadPayment();
    if (Ealias->currentText().isEmpty()) Ealias->setFocus();
    else Ew->setFocus();
}

// Takes the row with the lowest ID among those flagged "T" in Nazw and not "T" in Anul. When there
// is none, the description stays as it was.
void TFPlatnAdd::LoadDefaultDescription() {
    const QVariant text = QueryValue("SELECT TOP 1 Nazw4 FROM " + Tab("defs") +
                                         " WHERE Pole = ? AND Nazw = ? AND Anul <> ? ORDER BY ID",
                                     {QString("TEKST.PLAT"), QString("T"), QString("T")});
    if (!text.toString().isEmpty()) M1->setPlainText(text.toString());
}

// "wczytaj" puts a stored payment text into the description; "zapisz na stałe" keeps the
// description among the stored texts.
void TFPlatnAdd::HLnotAnchorClick(const QString& code) {
    if (!Fkontrol) return ShowNotice(NotAvailableText("TEKST.PLAT"));
    if (code == "WCZ") {
        if (const auto text = Fkontrol->ChooseStoredText("TEKST.PLAT", "tytul platnosci"))
            M1->setPlainText(*text);
    } else if (code == "ZAP") {
        Fkontrol->SaveStoredText("TEKST.PLAT", M1->toPlainText(), "tytul platnosci");
    }
}

// Keeps the caller's kind if it belongs to this dialog's channel; otherwise it moves the kind over
// with its direction unchanged. KW given to the bank dialog becomes BW, and an empty kind becomes
// a receipt.
void TFPlatnAdd::ApplyPaymentKind() {
    if (PaymentKind.isEmpty() || PaymentChannel(PaymentKind) != PaymentChannel(KindOf(true)))
        PaymentKind = KindOf(PaymentKind.isEmpty() || PaymentDirection(PaymentKind) == "i");
    SetupKind(PaymentKind);
}

// Brings everything that depends on the kind into line. A receipt preselects sales documents and a
// payout preselects purchases. The registers must be filled before the number is proposed, because
// the number is looked up for the selected register.
void TFPlatnAdd::SetupKind(const QString& kind) {
    PaymentKind = kind;
    const bool receipt = PaymentDirection(kind) == "i";
    Ri->setChecked(receipt);
    Ro->setChecked(!receipt);
    Rsp->setChecked(receipt);
    Rza->setChecked(!receipt);
    const QString kindText = kind;
    Ltk->setText(QString(IsCard() ? "Wpłata kartą"
                         : receipt ? (IsBank() ? "Wpłata na konto" : "Wpłata do Kasy")
                                 : (IsBank() ? "Wypłata z konta" : "Wypłata z Kasy")) +
                 " ( <FONT color=\"#FF8040\">" + kindText + "</FONT> )");
    Lwp->setText(receipt ? "<font color=\"#00AA00\">Wpłata</font>"
                         : "<font color=\"#FF0000\">Wypłata</font>");
    FillRegisters();
    ProposeNumber();
    FindCashReport();
}

// Offers the registers that fit the kind and the current user.
void TFPlatnAdd::FillRegisters() {
    auto fill = [this] {
        const QSignalBlocker b(CBr);
        CBr->clear();
        TDataSet ds;
        if (!OpenQuery(ds,
                       "SELECT Nazw, Nazw2, Nazw3 FROM " + Tab("defs") +
                           " WHERE Pole = ? AND Anul <> ? ORDER BY N1 DESC, Nazw",
                       {QString("RF"), QString("T")}))
            return;
        for (; !ds.Eof(); ds.Next()) {
            const QString k = ds.Str("Nazw2"), user = ds.Str("Nazw3");
            // The register's code has to occur within the kind: a code "K" fits both KP and KW,
            // while "KP" fits KP alone. A register with an empty code is skipped, since an empty
            // text would be found in every kind.
            if (k.isEmpty() || !PaymentKind.contains(k)) continue;
            // A register with a user name in Nazw3 is offered to that user alone; an empty name
            // leaves it open to everyone.
            if (!user.isEmpty() && user != CurrentUserAlias) continue;
            CBr->addItem(ds.Str("Nazw"));
        }
        QString preferred;
        PaymentRegisterOf(PaymentKind, &preferred);
        // When the preferred register is not in the list, findText gives -1 and qMax turns that
        // into the first entry.
        CBr->setCurrentIndex(qMax(0, CBr->findText(preferred)));
    };
    fill();
    // With no suitable register, one is requested for this kind and the list is read once more.
    // There is no further retry, so the box can still end up empty.
    if (CBr->count() == 0 && dane && dane->EnsureDocumentRegister(PaymentKind, PaymentKind)) fill();
}

// Year and month follow the date in every mode, since the number text uses them and the date
// handler compares against them. The number itself is looked up in mode "N" alone; an edited or
// already saved payment keeps its own.
void TFPlatnAdd::ProposeNumber() {
    PaymentYear = DTwy->date().toString("yyyy");
    PaymentMonth = DTwy->date().toString("MM");
    if (OpenMode != "N" || !Fkontrol || CBr->currentText().isEmpty()) {
        UpdateNumberText();
        return;
    }
    const DocumentNumber n = Fkontrol->NextDocumentNumber(
        "platn", CBr->currentText(), DTwy->date(), PaymentKind == "VP" ? "WY" : "KP");
    filling_ = true;
    Enr->setValue(qMax(1, n.Nr));
    filling_ = false;
    UpdateNumberText();
}

// A card number is put together here: register VP, number 7 and year 2024 give VP/7/2024. For cash
// and bank the formatting is left to Fkontrol, and without it the old text stays.
void TFPlatnAdd::UpdateNumberText() {
    if (IsCard()) {
        STnrr->setText(CBr->currentText() + "/" + QString::number(Enr->value()) + "/" + PaymentYear);
        return;
    }
    if (!Fkontrol) return;
    STnrr->setText(Fkontrol->FormatPaymentNumber(CBr->currentText(), QString::number(Enr->value()),
                                                 PaymentMonth, PaymentYear));
}

// A report number given by the caller wins. Otherwise it takes the latest-starting report of the
// channel whose period covers the payment date. Dates are compared as yyyyMMdd text, which sorts
// like the dates: 20240315 lies between 20240301 and 20240331.
void TFPlatnAdd::FindCashReport() {
    if (OpenMode != "N") return;
    if (!ReportNrR.isEmpty()) {
        Lrap->setText(ReportNrR);
        return;
    }
    // What the save will bind the payment to; the binding itself is part of the save.
    const QString date = DTwy->date().toString("yyyyMMdd");
    TDataSet ds;
    if (OpenQuery(ds,
                  "SELECT TOP 1 NrR FROM " + Tab("rapkb") +
                      " WHERE KB = ? AND Data <= ? AND DataK >= ? AND Anul <> ? ORDER BY Data DESC",
                  {PaymentChannel(PaymentKind), date, date, QString("T")}) &&
        !ds.Eof())
        Lrap->setText(ds.Str("NrR"));
    else
        Lrap->clear();
}

// Finds the client by alias if exactly one valid row has it, otherwise by id. If neither works,
// the client fields are emptied so that the payment cannot carry details of the previous client.
// Except in mode "E", a found client's documents are then listed.
void TFPlatnAdd::LoadClient(const QString& alias, const QString& id) {
    TDataSet ds;
    auto take = [&] {
        ClientID = ds.Str("ID");
        En1->setPlainText(ds.Str("Nazw") + ds.Str("Nazw2"));
        Eul->setText(ds.Str("Ulic"));
        Ekp->setText(ds.Str("KodP"));
        Emi->setText(ds.Str("Mias"));
        Eko->setText(ds.Str("BankN"));
        if (Ee) Ee->setText(ds.Str("Mail"));
        LoadedAlias = ds.Str("Alias");
        filling_ = true;
        Ealias->setEditText(LoadedAlias);
        filling_ = false;
    };
    const QString cols = "SELECT ID, Alias, Nazw, Nazw2, Ulic, KodP, Mias, BankN, Mail FROM " + Tab("klienci");
    bool found = false;
    if (!alias.isEmpty() &&
        OpenQuery(ds, cols + " WHERE Alias = ? AND Anul <> ?", {alias, QString("T")}) && !ds.Eof()) {
        TDataSet count;
        OpenQuery(count, "SELECT COUNT(*) AS N FROM " + Tab("klienci") + " WHERE Alias = ? AND Anul <> ?",
                  {alias, QString("T")});
        // Two clients with the same alias cannot be told apart, so neither is taken here and the
        // id decides. Without an id, as when the alias was typed, the client counts as not found.
        if (count.Float("N") == 1) {
            take();
            found = true;
        }
    }
    if (!found && !id.isEmpty() && OpenQuery(ds, cols + " WHERE ID = ?", {id}) && !ds.Eof()) {
        take();
        found = true;
    }
    if (!found) {
        // Another client typed: nothing of the one before stays on the payment.
        ClientID.clear();
        // The unknown alias is remembered as well, so leaving the field again does not repeat the
        // search.
        LoadedAlias = alias;
        En1->clear();
        Eul->clear();
        Ekp->clear();
        Emi->clear();
        Eko->clear();
        if (Ee) Ee->clear();
        return;
    }
    // While editing, the grid stays empty, and Entry therefore returns no allocations for an
    // edited payment.
    if (OpenMode != "E") ListClientDocuments(ClientID, DocID, LoadedAlias);
}

void TFPlatnAdd::EaliasChosen() {
    const QString alias = Ealias->currentText().trimmed();
    LoadClient(alias, {});
}

// Rebuilds the grid from the client's sales or purchases and then the list in Edok. Amounts
// entered in the grid before are lost. It also overwrites DocFamily, so a caller that needs
// another family has to restore it.
void TFPlatnAdd::ListClientDocuments(const QString& clientId, const QString& docId,
                                     const QString& alias) {
    filling_ = true;
    SG->clearContents();
    SG->setRowCount(1);
    const bool sales = Rsp->isChecked();
    DocFamily = sales ? "SP" : "ZA";
    const QString table = sales ? "faktury" : "zakupy";
    const QString number = sales ? "NrR" : "Fak";
    QString sql = "SELECT ID, " + number + " AS Nr, Dwy, Wart, Zap, Tpl, Wal FROM " + Tab(table) +
                  " WHERE ";
    QVariantList p;
    if (!clientId.isEmpty()) {
        // The document the dialog was opened for is included even if it is stored under another
        // client id. The brackets keep the conditions added below applying to both alternatives.
        sql += "(IDk = ? OR ID = ?)";
        p << clientId << docId;
    } else {
        sql += "Alias = ?";
        p << alias;
    }
    // Documents paid in full drop out: a value of 100 with 40 paid stays, and one with 100 paid
    // goes.
    if (CBzap->isChecked()) sql += " AND Wart > Zap";
    sql += " AND Anul <> ? ORDER BY Dwy, ID";
    p << QString("T");
    TDataSet ds;
    int row = 0, selected = -1;
    if (OpenQuery(ds, sql, p)) {
        for (; !ds.Eof(); ds.Next()) {
            if (row >= SG->rowCount()) SG->setRowCount(row + 1);
            const double wart = R2(ds.Float("Wart")), zap = R2(ds.Float("Zap"));
            auto* tick = new QTableWidgetItem;
            tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            tick->setCheckState(Qt::Unchecked);
            SG->setItem(row, ColTick, tick);
            auto put = [&](int col, const QString& text, bool editable = false) {
                auto* it = new QTableWidgetItem(text);
                Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
                if (editable) f |= Qt::ItemIsEditable;
                it->setFlags(f);
                if (col == ColValue || col == ColDue || col == ColPay)
                    it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                SG->setItem(row, col, it);
            };
            put(ColNr, ds.Str("Nr"));
            put(ColDate, StoredDateToLongText(ds.Str("Dwy")));
            put(ColValue, FormatAmount(wart));
            put(ColDue, FormatAmount(R2(wart - zap)));
            put(ColTerm, StoredDateToLongText(ds.Str("Tpl")));
            put(ColPay, {}, true);
            put(ColPaid, FormatAmount(zap));
            put(ColId, ds.Str("ID"));
            put(ColCur, ds.Str("Wal"));
            // The requested document starts ticked with its whole remaining amount. Since filling_
            // is raised, the grid handlers do not react, and the row is selected after the loop
            // instead.
            if (!docId.isEmpty() && ds.Str("ID") == docId) {
                SG->item(row, ColPay)->setText(FormatAmount(R2(wart - zap)));
                tick->setCheckState(Qt::Checked);
                selected = row;
            }
            ++row;
        }
    }
    // The flag is lowered before the selection, because SelectDocumentRow raises and lowers it on
    // its own.
    filling_ = false;
    if (selected >= 0) SelectDocumentRow(selected);
    RecalcTotals();
    // Clearing the box and adding the first item both change its edit text. The blocker stops
    // those changes from rewriting the title, and the saved text is put back at the end.
    const QSignalBlocker b(Edok);
    const QString shown = Edok->currentText();
    Edok->clear();
    for (int r = 0; r < SG->rowCount(); ++r)
        if (!Cell(r, ColNr).isEmpty()) Edok->addItem(Cell(r, ColNr));
    Edok->setEditText(shown);
}

// A row counts as paid when its ZAPŁATA cell has text. With one row of value 100, due 60 and
// payment 60, and another of value 50, due 50 and no payment, the labels show 1, 150, 110 and 60.
void TFPlatnAdd::RecalcTotals() {
    int count = 0;
    double sf = 0, sz = 0, su = 0;
    QString numbers;
    for (int r = 0; r < SG->rowCount(); ++r) {
        sf += RowNumber(r, ColValue);
        sz += RowNumber(r, ColDue);
        if (!Cell(r, ColPay).isEmpty()) {
            su += RowNumber(r, ColPay);
            numbers += Cell(r, ColNr) + "  ";
            ++count;
        }
    }
    Si->setText(QString::number(count));
    Sf->setText(FormatAmount(R2(sf)));
    Sz->setText(FormatAmount(R2(sz)));
    Su->setText(FormatAmount(R2(su)));
    // The paid documents' numbers replace the whole description. With no paid row, the text
    // already there is left alone.
    if (!numbers.trimmed().isEmpty()) M1->setPlainText(numbers);
}

void TFPlatnAdd::SetAmount(double amount) {
    Ew->setText(FormatAmount(R2(amount)));
    BtytClick();
}

// Relies on the count in Si, so RecalcTotals must run first. One paid row names its document, and
// fills Edok if that is empty; three rows give "zapłata za 3 faktury"; none clears the title.
void TFPlatnAdd::TitleFromGrid() {
    const int count = Si->text().toInt();
    if (count == 0) {
        Etyt->clear();
    } else if (count == 1) {
        for (int r = 0; r < SG->rowCount(); ++r)
            if (!Cell(r, ColPay).isEmpty()) {
                Etyt->setText("zapłata za fa. " + Cell(r, ColNr));
                if (Edok->currentText().isEmpty()) {
                    filling_ = true;
                    Edok->setEditText(Cell(r, ColNr));
                    filling_ = false;
                }
            }
    } else {
        Etyt->setText("zapłata za " + Si->text() + " faktury");
    }
}

// Ticking a row pays its whole due amount and unticking removes the payment. The total of all rows
// then becomes the payment amount.
void TFPlatnAdd::SGCheckBoxClick(int row, bool ticked) {
    if (row < 0 || row >= SG->rowCount() || !SG->item(row, ColPay)) return;
    filling_ = true;
    SG->item(row, ColPay)->setText(ticked ? Cell(row, ColDue) : QString());
    filling_ = false;
    RecalcTotals();
    Ew->setText(FormatAmount(Amount(Su->text())));
    TitleFromGrid();
}

// Normalises a typed amount and keeps the tick in step. Zero or unreadable text clears the cell
// and the tick. With 100 due, typing 100 sets the tick, while typing 40 leaves it as it was.
void TFPlatnAdd::SGEditCellDone(int row, const QString& text) {
    if (row < 0 || row >= SG->rowCount() || !SG->item(row, ColPay)) return;
    const double v = R2(Amount(text));
    filling_ = true;
    QTableWidgetItem* tick = SG->item(row, ColTick);
    if (v == 0) {
        SG->item(row, ColPay)->setText({});
        if (tick) tick->setCheckState(Qt::Unchecked);
    } else {
        SG->item(row, ColPay)->setText(FormatAmount(v));
        if (tick && FormatAmount(v) == Cell(row, ColDue)) tick->setCheckState(Qt::Checked);
    }
    filling_ = false;
    RecalcTotals();
    Ew->setText(FormatAmount(Amount(Su->text())));
    // TitleFromGrid may write into an empty Edok, so the text shown before is restored after a
    // typed amount.
    const QString shown = Edok->currentText();
    TitleFromGrid();
    filling_ = true;
    Edok->setEditText(shown);
    filling_ = false;
}

// Makes one grid row the payment's document. The amount comes from the ZAPŁATA cell, not from the
// due column.
void TFPlatnAdd::SelectDocumentRow(int row) {
    const double amount = RowNumber(row, ColPay);
    filling_ = true;
    Edok->setEditText(Cell(row, ColNr));
    filling_ = false;
    Erejd->setText(Cell(row, ColNr));
    Eidd->setText(Cell(row, ColId));
    SetAmount(amount);
    // This has to follow SetAmount, which writes a title of its own through BtytClick.
    Etyt->setText("zapłata za fa. " + Cell(row, ColNr));
    const double value = RowNumber(row, ColValue), paid = RowNumber(row, ColPaid);
    Panfa->setText("Wartość    = <b>" + FormatAmount(value) + "</b><BR><BR>" +
                   "Wpłacono   = <b>" + FormatAmount(paid) + "</b><BR><BR>" +
                   "Do zapłaty = <b><FONT COLOR=\"#3333FF\">" + FormatAmount(R2(value - paid)) +
                   "</FONT></b><BR><BR>");
}

void TFPlatnAdd::BszClick() {
    if (OpenMode == "E") {
        ShowNotice("Podczas edycji płatności nie mozna zaznaczać wielu faktur");
        return;
    }
    if (Ealias->currentText().isEmpty()) {
        RunChecks({{Ealias, [] { return QString(NoClientHint); }}});
        return;
    }
    // The empty document id means that no row starts ticked; the user marks the documents to be
    // paid.
    ListClientDocuments(ClientID, {}, Ealias->currentText());
}

void TFPlatnAdd::BtytClick() {
    const QString amount = FormatAmount(Amount(Ew->text()));
    const QString doc = Edok->currentText();
    const bool receipt = PaymentDirection(PaymentKind) == "i";
    Etyt->setText(QString(receipt ? "wpłata za " : "wypłata za ") + doc + "  (" + amount + ")");
    // An advance replaces the title just written, whichever direction the payment has.
    if (CBzal->isChecked()) Etyt->setText("zaliczka " + doc + "  (" + amount + ")");
}

void TFPlatnAdd::EprChange() {
    // The base is taken at the first percent change and then kept, so percentages do not compound:
    // from 200, choosing 50 gives 100, and then 25 gives 50 rather than 25.
    if (percentBase_ < 0) percentBase_ = Amount(Ew->text());
    SetAmount(R2(Epr->value() * percentBase_) / 100.0);
}

// Fills a new payment from the document given by the caller. If the family has no table or the
// document is not found, DocFamily is cleared and just the document number remains in Edok.
void TFPlatnAdd::LoadDocument() {
    Edok->setEditText(DocNrR);
    const QString table = FamilyTable(DocFamily);
    if (table.isEmpty()) {
        DocFamily.clear();
        return;
    }
    QString sql = "SELECT ID, Wart, Zap, Wal, Alias, IDk FROM " + Tab(table) + " WHERE ";
    QVariantList p;
    // Sales documents are matched by ID alone, the other families by number or ID. Orders in zams
    // are further split by RO, "z" for family ZS and "o" otherwise.
    if (DocFamily == "SP") {
        sql += "ID = ?";
        p << DocID;
    } else {
        sql += "(NrR = ? OR ID = ?) AND Anul <> ?";
        p << DocNrR << DocID << QString("T");
        if (table == "zams") {
            sql += " AND RO = ?";
            p << QString(DocFamily == "ZS" ? "z" : "o");
        }
    }
    TDataSet ds;
    if (!OpenQuery(ds, sql, p) || ds.Eof()) {
        DocFamily.clear();
        return;
    }
    const double wart = R2(ds.Float("Wart")), zap = R2(ds.Float("Zap"));
    // For orders no client id is passed on, so their client can be found by a unique alias only.
    const QString alias = ds.Str("Alias"), idk = table == "zams" ? QString() : ds.Str("IDk");
    const QString cur = ds.Str("Wal");
    const QString family = DocFamily;
    Eidd->setText(ds.Str("ID"));
    Erejd->setText(DocNrR);
    ds.Close();
    filling_ = true;
    Ealias->setEditText(alias);
    filling_ = false;
    LoadClient(alias, idk);
    // LoadClient may have listed documents and set the family to SP or ZA, so the document's own
    // family is put back. Without this an order would be saved as an invoice.
    DocFamily = family;
    // Set after LoadClient so that the document's remaining amount prevails, even if the document
    // is not among the listed rows.
    SetAmount(R2(wart - zap));
    if (!cur.isEmpty() && CBwal->findText(cur) >= 0) CBwal->setCurrentIndex(CBwal->findText(cur));
}

// Loads a stored payment for editing. More than one valid row in platny for this payment means
// that it covers several documents, which sets DescriptionsOnly. If the payment itself cannot be
// read, the dialog closes with a message.
void TFPlatnAdd::LoadPayment() {
    const QVariant n = QueryValue("SELECT COUNT(ID) FROM " + Tab("platny") +
                                      " WHERE IDp = ? AND Anul <> ?",
                                  {PaymentID, QString("T")});
    if (n.toLongLong() > 1) {
        ShowNotice("Na płatności dotyczącej wielu faktur można zmieniać jedynie opisy");
        DescriptionsOnly = true;
    }
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("platn") + " WHERE ID = ?", {PaymentID}) ||
        ds.Eof()) {
        CloseUnread("Nie znaleziono Płatności");
        return;
    }
    const QString kb = ds.Str("KB"), ki = ds.Str("Ki");
    // The kind is rebuilt from channel and direction: K with "i" gives KP, and B with another
    // direction gives BW.
    PaymentKind = kb + (ki == "i" ? "P" : "W");
    filling_ = true;
    SetupKind(PaymentKind);
    filling_ = true;
    // The stored register may be absent from the list, for example when it is reserved for another
    // user. It is added so that saving does not silently move the payment to a different register.
    const int reg = CBr->findText(ds.Str("Rej"));
    if (reg < 0) CBr->addItem(ds.Str("Rej"));
    CBr->setCurrentIndex(CBr->findText(ds.Str("Rej")));
    Enr->setValue(int(ds.Float("Nr")));
    // The stored year and month replace those that SetupKind took from the date field, which did
    // not yet hold the payment's date.
    PaymentYear = ds.Str("Rok");
    PaymentMonth = ds.Str("Mc");
    STnrr->setText(ds.Str("NrR"));
    DTwy->setDate(QDate::fromString(ds.Str("Data"), "yyyyMMdd"));
    Lrap->setText(ds.Str("RapK"));
    Ealias->setEditText(ds.Str("Alias"));
    LoadedAlias = ds.Str("Alias");
    En1->setPlainText(ds.Str("Nazw"));
    Ekp->setText(ds.Str("Kodp"));
    Eul->setText(ds.Str("Ulic"));
    Emi->setText(ds.Str("Mias"));
    Eko->setText(ds.Str("kBankN"));
    ClientID = ds.Str("IDk");
    DocFamily = ds.Str("RFp");
    Eidd->setText(ds.Str("IDd"));
    Erejd->setText(ds.Str("RejD"));
    Edok->setEditText(ds.Str("Fak"));
    loadedAmount_ = R2(ds.Float("Wart"));
    Ew->setText(FormatAmount(loadedAmount_));
    Etyt->setText(ds.Str("Tytul"));
    M1->setPlainText(ds.Str("Opis"));
    if (!ds.Str("Wal").isEmpty()) {
        if (CBwal->findText(ds.Str("Wal")) < 0) CBwal->addItem(ds.Str("Wal"));
        CBwal->setCurrentIndex(CBwal->findText(ds.Str("Wal")));
    }
    CBzal->setChecked(ds.Str("WP") == "Z");
    // Inf is used as the receipt date when it has the 8 characters of yyyyMMdd; otherwise the
    // payment date stands in.
    if (DTw)
        DTw->setDate(QDate::fromString(ds.Str("Inf").size() == 8 ? ds.Str("Inf") : ds.Str("Data"),
                                       "yyyyMMdd"));
    filling_ = false;
}

// Collects the current state of the widgets without checking or changing anything. Rows with text
// in ZAPŁATA become allocations, and reportNrR carries the caller's report, not the one
// FindCashReport put in Lrap.
PaymentEntry TFPlatnAdd::Entry() const {
    PaymentEntry e;
    e.kind = PaymentKind;
    e.rej = CBr->currentText();
    e.nr = Enr->value();
    e.date = DTwy->date().toString("yyyyMMdd");
    if (DTw) e.receiptDate = DTw->date().toString("yyyyMMdd");
    e.clientId = ClientID;
    e.alias = Ealias->currentText().trimmed();
    e.nazw = En1->toPlainText();
    e.ulic = Eul->text();
    e.kodp = Ekp->text();
    e.mias = Emi->text();
    e.kBankN = Eko->text();
    if (IsBank()) e.bankN = CBkon->currentText();
    e.family = DocFamily;
    e.docId = Eidd->text();
    e.rejD = Erejd->text();
    e.fak = Edok->currentText();
    e.amount = Amount(Ew->text());
    e.currency = CBwal->currentText().isEmpty() ? QString("PLN") : CBwal->currentText();
    e.title = Etyt->text();
    e.opis = M1->toPlainText();
    e.advance = CBzal->isChecked();
    e.reportNrR = ReportNrR;
    for (int r = 0; r < SG->rowCount(); ++r)
        if (!Cell(r, ColPay).isEmpty())
            e.allocations << PaymentAllocation{Cell(r, ColId), Cell(r, ColNr), RowNumber(r, ColPay)};
    return e;
}

bool TFPlatnAdd::PayoutWithinCash(const PaymentEntry& e) {
    // A payout beyond the cash in hand would leave the desk below zero: it asks first.
    if (e.kind != "KW") return true;
    // A payout saved earlier has already lowered the cash, so its old amount is added back. With
    // 100 left after a payout of 400, changing it to 450 passes because 500 is available, while
    // 600 brings up the question.
    const double earlier = OpenMode == "E" || OpenMode == "Z" ? loadedAmount_ : 0;
    bool failed = false;
    const double cash = CashInHandOn(e.date, &failed) + earlier;
    // If the cash cannot be determined, the save stops with the error instead of going on with an
    // unknown balance.
    if (failed) {
        ShowNotice(LastExecError);
        return false;
    }
    if (R2(e.amount) <= R2(cash)) return true;
    return AskYesNoDefaultNo("Wypłata " + FormatAmount(R2(e.amount)) + " przekracza stan kasy " +
                             FormatAmount(R2(cash)) +
                             ".\n\nCzy mimo to zapisać wypłatę ?") == mrYes;
}

// Saves through the posting functions and decides whether the dialog stays open. byKey is true for
// F12, which keeps a new payment on screen for further changes. A failed save leaves OpenMode and
// PaymentID as they were, so the user can correct the input and try again.
void TFPlatnAdd::Save(bool byKey) {
    if (!CheckNumberFields({Ew})) return;
    const PaymentEntry e = Entry();
    if (!PayoutWithinCash(e)) return;
    QMap<QString, QWidget*> fields{{"CBr", CBr}, {"Ealias", Ealias}, {"Ew", Ew},
                                   {"Etyt", Etyt}, {"Edok", Edok}};
    PaymentResult r;
    // A payment saved with F12 is changed by a further save, never written twice.
    const bool change = OpenMode == "E" || OpenMode == "Z";
    if (change) {
        r = SaveChangedPayment(PaymentID, e);
    } else {
        // F12 looks up the number again just before writing. The entry was collected earlier, so a
        // copy receives the number now in Enr; other saves keep the number shown.
        if (byKey) ProposeNumber();
        PaymentEntry numbered = e;
        numbered.nr = Enr->value();
        r = SaveNewPayment(numbered);
    }
    if (!r.ok) {
        if (!r.hint.isEmpty()) {
            // The hint is shown at the field named in the result, or at the amount if that name is
            // not in the map.
            QWidget* at = fields.value(r.field, Ew);
            RunChecks({{at, [&] { return r.hint; }}});
        } else if (!r.notice.isEmpty()) {
            ShowNotice(r.notice);
        } else if (!r.error.isEmpty()) {
            ShowNotice(r.error);
        }
        return;
    }
    if (!r.notice.isEmpty()) ShowNotice(r.notice);
    // The new id together with mode "Z" below is what turns the next save into a change of this
    // same payment.
    PaymentID = r.id;
    STnrr->setText(r.nrR);
    Lrap->setText(r.rapK);
    loadedAmount_ = R2(e.amount);
    // The voucher is printed for cash kinds when saving closes the dialog by button, not on F12.
    // The visibility test covers the bank and card dialogs, where the box is hidden but still
    // ticked.
    if (!byKey && PaymentKind.startsWith('K') && CBDrukKP->isChecked() && CBDrukKP->isVisible())
        PrintCashVoucher(PaymentID, false);
    // Read before OpenMode is overwritten: an edited payment closes even on F12, whereas a new one
    // stays open and just sets Saved.
    const bool wasChange = OpenMode == "E";
    OpenMode = "Z";
    if (!byKey || wasChange) CloseSaved();
    else Saved = true;
}

// Drops the document, client and report details before closing, so that a later show of the same
// dialog does not bind a payment to them. PaymentID is kept and can still be read after closing.
void TFPlatnAdd::done(int result) {
    DocNrR.clear();
    DocFamily.clear();
    ReportNrR.clear();
    ClientID.clear();
    LoadedAlias.clear();
    TEntryDialog::done(result);
}

// The shortcuts work without modifier keys and are not passed on to the base class. F10 does
// nothing during editing, whereas the Bsz button explains why several documents cannot be marked.
void TFPlatnAdd::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
            case Qt::Key_F12:
                Save(true);
                return;
            case Qt::Key_F10:
                if (OpenMode != "E") BszClick();
                return;
            case Qt::Key_F3:
                Bszkli->click();
                return;
            default: break;
        }
    }
    TEntryDialog::keyPressEvent(event);
}

}  // namespace trovela
