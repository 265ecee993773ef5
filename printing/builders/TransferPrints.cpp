/*
 * Fills, shows, stores and prints a transfer or cash payment order. PrintTransferOrderNow loads
 * the long-lived TFprzelew form from an invoice, a purchase, a client or a stored order, shows it
 * modally and, once it is accepted, reads the fields back, saves them to przelewy if ticked and
 * prints two equal forms on one page. Within the form, parties come from an alias or the client
 * picker, and ticked documents supply the amount and title. Direction and FormKind must be set
 * before the form is shown, because FormShow turns them into radio buttons.
 */
#include "printing/builders/TransferPrints.h"

#include <QCheckBox>
#include <QComboBox>
#include <QButtonGroup>
#include <QDate>
#include <QGroupBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <memory>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ini.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/Words.h"
#include "clients/ClientRecord.h"
#include "core/forms/NumberField.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/report/TemplateFile.h"

namespace trovela {

namespace {

// Rounds to two decimals so that binary remainders do not build up in sums: 0.1 + 0.2 comes back
// as 0.3.
double Cents(double v) { return std::round(v * 100.0) / 100.0; }

// One form of the two on the page; top in mm.
QString TransferCopy(int n, int top) {
    // Only the vertical position moves with the copy: at(50, 6, 140, 9) with top 76 gives "[50,
    // 82, 140, 9]".
    auto at = [&](int x, int y, int w, int h) {
        return QString("[%1, %2, %3, %4]").arg(x).arg(y + top).arg(w).arg(h);
    };
    const QString s = QString::number(n);
    // The string is raw, so each \n reaches the template reader as a JSON escape and becomes a
    // line break there. %1 is the copy's number and keeps the names of the two copies apart, as in
    // Tnag1 and Tnag2. The first arg call fills %1 to %8 and the second %9 to %13, so a new
    // placeholder must keep the numbering and the argument order in step.
    return QString(R"json(
      { "type": "text", "name": "Tnag%1", "at": %2, "text": "Polecenie przelewu / Wpłata gotówkowa", "font": { "bold": true } },
      { "type": "text", "name": "Todb%1", "at": %3, "text": "[nazwa_odb1]\n[nazwa_odb2]" },
      { "type": "text", "name": "Tkonto%1", "at": %4, "text": "[nr_konta]", "font": { "family": "Courier New" } },
      { "type": "text", "name": "Todbk%1", "at": %5, "text": "[nazwa_odb1]\n\n[nazwa_odb2]", "font": { "size": 6 } },
      { "type": "text", "name": "Twart%1", "at": %6, "text": "[wartosc]", "align": "right", "font": { "bold": true } },
      { "type": "text", "name": "Tpw%1", "at": %7, "text": "[przelew_wplata]", "font": { "family": "Courier New" } },
      { "type": "text", "name": "Tznak%1", "at": %8, "text": "[znak]", "font": { "size": 12, "bold": true } },
      { "type": "text", "name": "Tzlec%1", "at": %9, "text": "[nazwa_zlec1]\n\n[nazwa_zlec2]" },
      { "type": "text", "name": "Ttyt%1", "at": %10, "text": "[tytulem1]\n[tytulem2]", "stretch": true },
      { "type": "text", "name": "Twartk%1", "at": %11, "text": "[wartosc]", "font": { "size": 6 } },
      { "type": "text", "name": "Tkontok%1", "at": %12, "text": "[nr_konta1]", "align": "center", "font": { "size": 6 } },
      { "type": "text", "name": "Tzlk%1", "at": %13, "text": "[zleceniodawca]", "font": { "size": 6 } })json")
        .arg(s, at(50, 0, 140, 5), at(50, 6, 140, 9), at(50, 16, 140, 5), at(0, 6, 45, 15),
             at(140, 22, 50, 5), at(50, 28, 140, 5), at(50, 22, 20, 5))
        .arg(at(50, 34, 140, 12), at(50, 47, 140, 12), at(0, 22, 45, 5), at(0, 28, 45, 5),
             at(0, 34, 45, 12));
}

QString TransferTemplate() {
    // The copies start 106 mm apart. The lower one ends at 182 + 47 + 12 = 241 mm, within the band
    // height of 250, which has to grow if the forms move down. The variables listed here are the
    // ones PrintTransferOrderNow sets by name.
    return R"json({
  "name": "FrxPrzelew", "title": "Polecenie Przelewu",
  "page": { "size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10] },
  "font": { "family": "Arial", "size": 9 },
  "variables": { "nazwa_odb1": "", "nazwa_odb2": "", "nr_konta": "", "nr_konta1": "",
                 "wartosc": "", "przelew_wplata": "", "znak": "", "zleceniodawca": "",
                 "nazwa_zlec1": "", "nazwa_zlec2": "", "tytulem1": "", "tytulem2": "" },
  "bands": [
    { "kind": "title", "name": "ReportTitle1", "height": 250, "objects": [)json" +
           TransferCopy(1, 76) + "," + TransferCopy(2, 182) + R"json(
    ] }
  ]
})json";
}

// Made once and kept for the run with the preview window that prints it.
TFprzelew& Form() {
    // The form registered with the factory is preferred. The fallback belongs to the preview
    // window, and the QPointer turns null if that window is destroyed, so the next call makes a
    // new form instead of using a dangling pointer.
    if (auto* registered = qobject_cast<TFprzelew*>(EnsureForm("TFprzelew"))) return *registered;
    static QPointer<TFprzelew> form;
    if (!form) form = new TFprzelew(&EnsureFPreview());
    return *form;
}

// The same text is compared with the payee's name when the direction changes, so both uses have to
// build it here.
QString FirmLine1(const TFirmPrintData& f) { return f.Nazw + " " + f.Nazw2; }

// Replaces the offered list by the one given value, or by nothing. On the account boxes the text
// change also refreshes the bank name through currentTextChanged.
void Fill(QComboBox* c, const QString& text) {
    c->clear();
    if (!text.isEmpty()) c->addItem(text);
    c->setEditText(text);
}

}  // namespace

QString SpreadAccount(const QString& account) {
    // Every digit takes a box; a blank of the number stays a blank of its own.
    QString out = " ";
    // "12 34" becomes " 1 2  3 4 ": the blank adds one more space between the 2 and the 3. An
    // empty account gives a single space.
    for (const QChar ch : account) out += ch == ' ' ? QString(" ") : QString(ch) + " ";
    return out;
}

TFprzelew::TFprzelew(QWidget* parent) : TEntryDialog(parent) {
    setWindowTitle("Przelew");
    SetTitle(" Polecenie Przelewu");
    Ew = AddLineEdit("Na kwotę");
    Ew->setObjectName("Ew");
    MakeNumberField(Ew);
    CBwal = AddCombo("Waluta");
    CBwal->setObjectName("CBwal");
    CBwal->addItem("PLN");
    Etyt = AddLineEdit("Tytułem", 80);
    Etyt->setObjectName("Etyt");
    Etyt2 = AddLineEdit({}, 80);
    Etyt2->setObjectName("Etyt2");
    Ri = AddRow({}, new QRadioButton("Wpłata na nasze konto"));
    Ri->setObjectName("Ri");
    Ro = AddRow({}, new QRadioButton("Wpłata na konto klienta"));
    Ro->setObjectName("Ro");
    R1 = AddRow({}, new QRadioButton("Przelew bankowy"));
    R1->setObjectName("R1");
    R2 = AddRow({}, new QRadioButton("Wpłata gotówkowa"));
    R2->setObjectName("R2");
    // Direction and kind are chosen independently. Without two groups, radio buttons under one
    // parent would all exclude each other and only one of the four could be checked.
    auto* dir = new QButtonGroup(this);
    dir->addButton(Ri);
    dir->addButton(Ro);
    auto* kind = new QButtonGroup(this);
    kind->addButton(R1);
    kind->addButton(R2);
    auto search = [this](const char* name, const char* button) {
        auto* box = new QWidget;
        auto* l = new QHBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        auto* alias = new TClientAliasCombo(box);
        alias->setObjectName(name);
        alias->setMaxVisibleItems(15);
        auto* b = new QPushButton(button, box);
        // Otherwise pressing Enter in a field could trigger this button and open the client
        // picker.
        b->setAutoDefault(false);
        l->addWidget(alias, 1);
        l->addWidget(b);
        AddRow(" Szukaj ", box);
        return std::pair{alias, b};
    };
    std::tie(Ezalias, Bwz) = search("Ezalias", "F3 - Klienci");
    Bwz->setObjectName("Bwz");
    Ez1 = AddLineEdit("Nazwa i adres zleceniodawcy");
    Ez1->setObjectName("Ez1");
    Ez2 = AddLineEdit({});
    Ez2->setObjectName("Ez2");
    Czkb = AddCombo("Z rachunku [ nr konta ]", true);
    Czkb->setObjectName("Czkb");
    Lznb = AddRow({}, new QLabel);
    Lznb->setObjectName("Lznb");
    std::tie(Ealias, Bwo) = search("Ealias", "F4 - Klienci");
    Bwo->setObjectName("Bwo");
    Eo1 = AddLineEdit("Nazwa i adres odbiorcy");
    Eo1->setObjectName("Eo1");
    Eo2 = AddLineEdit({});
    Eo2->setObjectName("Eo2");
    Ckb = AddCombo("Na rachunek [ nr konta ]", true);
    Ckb->setObjectName("Ckb");
    Lnb = AddRow({}, new QLabel);
    Lnb->setObjectName("Lnb");
    CBtlo = AddCheckBox("Używam z gotowych formularzy ( tło nie będzie drukowane )");
    CBtlo->setObjectName("CBtlo");
    CBzap = AddCheckBox("Zapisz przelew w historii wykonanych przelewów");
    CBzap->setObjectName("CBzap");
    CBzap->setChecked(true);
    // The base dialog's save button becomes the print button; BzapClick still handles it.
    Bzap->setText("Drukuj");
    Bfak = new QPushButton("Faktury", this);
    Bfak->setObjectName("Bfak");
    Bfak->setAutoDefault(false);
    ButtonBar->insertWidget(0, Bfak);
    PanF = new QGroupBox("Faktury", this);
    PanF->setObjectName("PanF");
    auto* pl = new QVBoxLayout(PanF);
    auto* top = new QHBoxLayout;
    Rsp = new QRadioButton("Sprzedaż", PanF);
    Rsp->setObjectName("Rsp");
    Rza = new QRadioButton("Zakup", PanF);
    Rza->setObjectName("Rza");
    CBnz = new QCheckBox("Tylko Niezapłacone", PanF);
    CBnz->setObjectName("CBnz");
    CBnz->setChecked(true);
    Bsz = new QPushButton("Pokaż", PanF);
    Bsz->setObjectName("Bsz");
    Bsz->setAutoDefault(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Rsp, Rza, CBnz, Bsz}) top->addWidget(w);
    pl->addLayout(top);
    SG = new QTableWidget(0, 4, PanF);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"", "Faktura", "Do Zapłaty", "ZAPŁATA"});
    SG->setMinimumHeight(120);
    pl->addWidget(SG);
    auto* bottom = new QHBoxLayout;
    Su = new QLabel(FormatAmount(0), PanF);
    Su->setObjectName("Su");
    Bfakw = new QPushButton("OK", PanF);
    Bfakw->setObjectName("Bfakw");
    Bfakw->setAutoDefault(false);
    bottom->addWidget(Su, 1);
    bottom->addWidget(Bfakw);
    pl->addLayout(bottom);
    // The document list sits right above the buttons and stays hidden until Bfak opens it.
    Body->insertWidget(Body->indexOf(ButtonBar), PanF);
    PanF->hide();
    connect(Bfak, &QPushButton::clicked, this, [this] { BfakClick(); });
    connect(Bsz, &QPushButton::clicked, this, [this] { ListDocuments(); });
    connect(Bfakw, &QPushButton::clicked, this, [this] { BfakwClick(); });
    // Only a tick in column 0 matters, and only once the row has its payment cell.
    connect(SG, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (it->column() != 0 || !SG->item(it->row(), 3)) return;
        // Writing the payment cell would raise itemChanged again, so the table's signals are
        // blocked meanwhile.
        const QSignalBlocker b(SG);
        // Ticking copies the outstanding amount into the payment column and unticking blanks it. A
        // blank there is what the sum and BfakwClick take as not chosen.
        SG->item(it->row(), 3)->setText(it->checkState() == Qt::Checked ? SG->item(it->row(), 2)->text()
                                                                       : QString());
        // The total is computed afresh from all rows instead of adding and subtracting: rows of
        // 100.10 and 50.20 give 150.30, and unticking the second gives exactly 100.10.
        double sum = 0;
        for (int r = 0; r < SG->rowCount(); ++r)
            if (SG->item(r, 3) && !SG->item(r, 3)->text().isEmpty())
                sum = Cents(sum + Cents(ParseTypedNumber(SG->item(r, 3)->text()).value_or(0)));
        Su->setText(FormatAmount(sum));
    });
    // clicked is raised by the user only, so FormShow can set the box without writing the value
    // back to the ini file.
    connect(CBtlo, &QCheckBox::clicked, this, [this] {
        LMDIni().WriteString("PARAM", "TLOPRZ", CBtlo->isChecked() ? "T" : "N");
    });
    auto swap = [this] {
        // The firm and the client change sides with the direction.
        const QString z1 = Ez1->text(), z2 = Ez2->text(), zk = Czkb->currentText();
        // The payer's old values are held in z1, z2 and zk, because these three lines overwrite
        // them before the payee's side receives them.
        Ez1->setText(Eo1->text());
        Ez2->setText(Eo2->text());
        Fill(Czkb, Ckb->currentText());
        Eo1->setText(z1);
        Eo2->setText(z2);
        Fill(Ckb, zk);
    };
    connect(Bwz, &QPushButton::clicked, this, [this] { PickClient(true); });
    connect(Bwo, &QPushButton::clicked, this, [this] { PickClient(false); });
    for (const bool payer : {true, false}) {
        QComboBox* alias = payer ? Ezalias : Ealias;
        // Choosing from the list remembers the alias, so that the editingFinished which follows
        // does not look the same client up a second time.
        connect(alias, &QComboBox::activated, this, [this, alias, payer] {
            (payer ? PayerLastAlias : PayeeLastAlias) = alias->currentText();
            FillPartyFromAlias(payer, alias->currentText());
        });
        connect(alias->lineEdit(), &QLineEdit::editingFinished, this, [this, alias, payer] {
            QString& last = payer ? PayerLastAlias : PayeeLastAlias;
            // editingFinished also comes when the focus merely leaves the box. Without this test,
            // a name or address corrected by hand would be replaced from the client card.
            if (alias->currentText() == last) return;
            last = alias->currentText();
            FillPartyFromAlias(payer, last);
        });
    }
    connect(Czkb, &QComboBox::currentTextChanged, this, [this] { ShowBankName(Czkb, Lznb); });
    connect(Ckb, &QComboBox::currentTextChanged, this, [this] { ShowBankName(Ckb, Lnb); });
    // A direction chosen by the user: the firm moves to the side the money reaches or leaves, with
    // the firm's accounts offered there; a payment to us whose payee already is the firm stays.
    auto turn = [this, swap](bool toUs) {
        // The early return keeps an order whose payee is already the firm from being swapped the
        // wrong way round.
        const TFirmPrintData firm = EnsureFPreview().FirmData();
        if (toUs && Eo1->text() == FirmLine1(firm)) return;
        swap();
        QComboBox* firmSide = toUs ? Ckb : Czkb;
        QComboBox* otherSide = toUs ? Czkb : Ckb;
        const QString chosen =
            firm.DefaultBankAccount.isEmpty() ? firmSide->currentText() : firm.DefaultBankAccount;
        // The number to show was taken above, before the list is cleared, since the current text
        // serves as the fallback when the firm has no default account.
        firmSide->clear();
        if (dane)
            for (const DictionaryEntry& e : dane->LV)
                if (e.Pole == "KB" && !e.Nazw.trimmed().isEmpty()) firmSide->addItem(e.Nazw);
        // Set after the items, because the first item added to an empty box becomes its current
        // text.
        firmSide->setEditText(chosen);
        // The other side's list empties; the number it shows stays.
        const QString shown = otherSide->currentText();
        otherSide->clear();
        otherSide->setEditText(shown);
        ShowSides();
    };
    // These react to clicked, not toggled, so the setChecked calls in FormShow do not swap the
    // parties just loaded.
    connect(Ri, &QRadioButton::clicked, this, [turn] { turn(true); });
    connect(Ro, &QRadioButton::clicked, this, [turn] { turn(false); });
    connect(R1, &QRadioButton::clicked, this, [this] { ShowSides(); });
    connect(R2, &QRadioButton::clicked, this, [this] { ShowSides(); });
}

void TFprzelew::ShowSides() {
    // Into our account: the payer is looked up; into the client's: the payee. The firm's own
    // account line is shown only where the money goes in.
    const bool ours = Ri->isChecked();
    // The caption is a widget of its own in the form layout and has to be hidden together with its
    // field.
    auto show = [this](QWidget* field, bool visible) {
        field->setVisible(visible);
        if (QWidget* label = MainForm->labelForField(field)) label->setVisible(visible);
    };
    // The row holds the box around the alias and its button, hence parentWidget(); the layout
    // knows no caption for the alias itself.
    show(Ezalias->parentWidget(), ours);
    show(Ealias->parentWidget(), !ours);
    // Hiding does not clear the account: its text is still stored with the order.
    show(Czkb, !ours);
    show(Lznb, !ours);
    // The payee's account stays; its caption names it only for our own account.
    if (QWidget* label = MainForm->labelForField(Ckb)) label->setVisible(ours);
}

void TFprzelew::ShowBankName(QComboBox* account, QLabel* label) {
    // Without the dane module there is no bank to look up and the label is emptied.
    label->setText(dane ? dane->GetBankName(account->currentText().trimmed()) : QString());
    ColourAccounts();
}

// A valid IBAN is shown in maroon; an empty or invalid number stays black. The validIban property
// carries the same result, and BzapClick does not refuse an order because of it.
void TFprzelew::ColourAccounts() {
    for (QComboBox* c : {Czkb, Ckb}) {
        const QString nr = c->currentText().trimmed();
        const bool valid = !nr.isEmpty() && IsValidIban(nr);
        c->setStyleSheet(valid ? "QComboBox { color: maroon; }" : "QComboBox { color: black; }");
        c->setProperty("validIban", valid);
    }
}

// A blank or unknown alias, or a card with Anul "T", leaves the party's fields as they are.
void TFprzelew::FillPartyFromAlias(bool payer, const QString& alias) {
    if (alias.trimmed().isEmpty()) return;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Nazw, Nazw2, Ulic, KodP, Mias, BankN, Bank FROM " + Tab("klienci") +
                           " WHERE Alias = ? AND Anul <> ?",
                   {alias, QString("T")}) ||
        ds.Eof())
        return;
    (payer ? Ez1 : Eo1)->setText(ds.Str("Nazw") + ds.Str("Nazw2"));
    (payer ? Ez2 : Eo2)->setText(ds.Str("Ulic") + " " + ds.Str("KodP") + " " + ds.Str("Mias"));
    // Filling the account looks up a bank name by itself; the label is set afterwards so that the
    // bank from the client card has the last word.
    Fill(payer ? Czkb : Ckb, ds.Str("BankN"));
    (payer ? Lznb : Lnb)->setText(ds.Str("Bank"));
    ColourAccounts();
}

void TFprzelew::PickClient(bool payer) {
    QDialog* picker = EnsureForm("TFKliNW");
    if (!picker) {
        ShowNotice(NotAvailableText("TFKliNW"));
        return;
    }
    // ChosenClient is read only after the picker was accepted, so a cancelled choice changes
    // nothing on the form.
    if (ShowModal(picker) != QDialog::Accepted) return;
    const TChosenClient& c = ChosenClient;
    // ListDocuments selects by this ID, so the document list follows the client picked last, on
    // either side.
    ClientID = c.ID;
    QComboBox* alias = payer ? Ezalias : Ealias;
    // The alias is also remembered as the last one used. Otherwise leaving the box would run
    // FillPartyFromAlias and replace the name and address put together here.
    alias->setEditText(c.Alias);
    (payer ? PayerLastAlias : PayeeLastAlias) = c.Alias;
    (payer ? Ez1 : Eo1)->setText(c.Name + " " + c.Name2);
    (payer ? Ez2 : Eo2)->setText(c.City + " " + c.PostalCode + " " + c.Street);
    Fill(payer ? Czkb : Ckb, c.Account);
    (payer ? Lznb : Lnb)->setText(c.Bank);
    ColourAccounts();
}

void TFprzelew::keyPressEvent(QKeyEvent* event) {
    // F3 picks the payer and F4 the payee, like the captions of the two buttons. Both keys end
    // here; the others go on to the base dialog.
    if (event->key() == Qt::Key_F3 || event->key() == Qt::Key_F4) {
        PickClient(event->key() == Qt::Key_F3);
        return;
    }
    TEntryDialog::keyPressEvent(event);
}

void TFprzelew::FormShow() {
    // Both alias boxes offer the aliases of the live client cards, read at each box's first use.
    Ezalias->Forget();
    Ealias->Forget();
    CBtlo->setChecked(LMDIni().ReadString("PARAM", "TLOPRZ") == "T");
    // Kinds other than "P" mean cash: an invoice opens with "W" and a stored cash order comes back
    // as "G". Unchecking the checked button of an exclusive group has no effect, so it is the true
    // call of each pair that moves the choice, and both lines are needed.
    R1->setChecked(FormKind == "P");
    R2->setChecked(FormKind != "P");
    Ri->setChecked(Direction == "i");
    Ro->setChecked(Direction != "i");
    ShowSides();
    ColourAccounts();
    Ew->setFocus();
}

// Only validates and closes. PrintTransferOrderNow does the storing and printing after the dialog
// has returned as accepted.
void TFprzelew::BzapClick() {
    if (!CheckNumberFields({Ew})) return;
    if (!RunChecks({{Ckb, [this] { return Ckb->currentText().trimmed().isEmpty() ? QString("Należy podać nr konta") : QString(); }}}))
        return;
    // The account counts as registered when a "KB" entry has the same text. Only outer blanks are
    // trimmed, so the number has to be grouped as it was registered.
    const bool registered =
        QueryValue("SELECT COUNT(*) FROM " + Tab("defs") + " WHERE Pole = ? AND Nazw = ? AND Anul <> ?",
                   {QString("KB"), Ckb->currentText().trimmed(), QString("T")})
            .toLongLong() > 0;
    // The question concerns payments to our own account only, and anything but an explicit yes
    // returns to the form.
    if (Ri->isChecked() && !registered &&
        AskYesNoDefaultNo("Wybrano \"Wpłatę na nasze konto\" a numer konta nie jest "
                          "zarejestrowany w systemie\r\r Czy zapisać przelew ?") != mrYes)
        return;
    auto empty = [](QLineEdit* e, const char* hint) {
        // The check copies e and hint, because it runs after this helper has returned. An empty
        // answer means that the field passes.
        return TFieldCheck{e, [=] { return e->text().trimmed().isEmpty() ? QString(hint) : QString(); }};
    };
    if (!RunChecks({empty(Eo1, "Należy podać nazwę odbiorcy"), empty(Eo2, "Należy podać adres odbiorcy"),
                    empty(Ez1, "Należy podać nazwę zleceniodawcy"),
                    empty(Ez2, "Należy podać adres zleceniodawcy"),
                    empty(Etyt, "Należy podać tytuł płatności"),
                    {Ew, [this] { return FieldNumber(Ew) > 0 ? QString() : QString("Należy podać wartość"); }}}))
        return;
    CloseSaved();
}

void TFprzelew::BfakClick() {
    (Direction == "i" ? Rsp : Rza)->setChecked(true);
    // The list is read at once for the preselected side; changing Rsp, Rza or CBnz afterwards
    // takes effect with the next click on Bsz.
    PanF->show();
    ListDocuments();
}

void TFprzelew::ListDocuments() {
    // Building the rows sets check states, which would run the total's handler on half-filled
    // rows.
    const QSignalBlocker b(SG);
    SG->setRowCount(0);
    Su->setText(FormatAmount(0));
    const bool sales = Rsp->isChecked();
    // Only fixed names chosen here go into the SQL text; the client and the Anul mark are bound.
    // The unpaid filter compares two columns and needs no value, so the bound list fits with or
    // without it.
    QString sql = "SELECT ID, " + QString(sales ? "NrR" : "Fak") + " AS Nr, Wart, Zap FROM " +
                  Tab(sales ? "faktury" : "zakupy") + " WHERE IDk = ?";
    if (CBnz->isChecked()) sql += " AND Wart > Zap";
    sql += " AND Anul <> ? ORDER BY Dwy, ID";
    TDataSet ds;
    if (!OpenQuery(ds, sql, {ClientID, QString("T")})) return;
    for (; !ds.Eof(); ds.Next()) {
        const int r = SG->rowCount();
        SG->insertRow(r);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(Qt::Unchecked);
        SG->setItem(r, 0, tick);
        SG->setItem(r, 1, new QTableWidgetItem(ds.Str("Nr")));
        // Both amounts are rounded before and after the subtraction: 100.10 less 40.05 shows
        // 60.05.
        SG->setItem(r, 2, new QTableWidgetItem(FormatAmount(Cents(Cents(ds.Float("Wart")) - Cents(ds.Float("Zap"))))));
        SG->setItem(r, 3, new QTableWidgetItem);
        // These cells are enabled but not editable, so a payment can change only through the tick.
        for (int c = 1; c < 4; ++c) SG->item(r, c)->setFlags(Qt::ItemIsEnabled);
    }
}

void TFprzelew::BfakwClick() {
    // The first five numbers make the first title line, the rest the second.
    QStringList first, rest;
    // Seven ticked documents put five numbers into Etyt and two into Etyt2. With none ticked, the
    // title and amount become empty and zero, and BzapClick then refuses the order until they are
    // filled.
    for (int r = 0; r < SG->rowCount(); ++r)
        if (SG->item(r, 3) && !SG->item(r, 3)->text().isEmpty())
            (first.size() < 5 ? first : rest) << SG->item(r, 1)->text() + " ";
    Etyt->setText(first.join(QString()));
    Etyt2->setText(rest.join(QString()));
    Ew->setText(FormatAmount(Cents(ParseTypedNumber(Su->text()).value_or(0))));
    PanF->hide();
}

// Returns false for an unknown kind, a missing record, a cancelled form or a report that cannot be
// prepared. For "NPRZi" and "NPRZo" the id is no record at all: it carries the form kind, so "P"
// opens a bank transfer and other values a cash payment.
bool PrintTransferOrderNow(const QString& id, const QString& kind, bool preview) {
    PrintKind = "PRZELEW";
    TFPreview& p = EnsureFPreview();
    const TFirmPrintData firm = p.FirmData();
    const QString firm1 = FirmLine1(firm);
    const QString firmAccount = firm.DefaultBankAccount;
    TFprzelew& f = Form();
    auto set = [&](const QString& dir, const QString& formKind, const QString& o1, const QString& o2,
                   const QString& ko, const QString& z1, const QString& z2, const QString& kz,
                   double amount, const QString& t1, const QString& t2) {
        // The form outlives the call, so these fields are overwritten even with empty text;
        // otherwise parts of the previous order would show through.
        f.Direction = dir;
        f.FormKind = formKind;
        f.Eo1->setText(o1);
        f.Eo2->setText(o2);
        Fill(f.Ckb, ko);
        f.Ez1->setText(z1);
        f.Ez2->setText(z2);
        Fill(f.Czkb, kz);
        f.Ew->setText(FormatAmount(Cents(amount)));
        f.Etyt->setText(t1);
        f.Etyt2->setText(t2);
    };
    TDataSet ds;
    const QString firmAddr = firm.KodP + " " + firm.Mias + " " + firm.Ulic;
    if (kind == "FAK" || kind == "ZAPFAK") {
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("faktury") + " WHERE ID = ?", {id}) || ds.Eof())
            return false;
        // The name is cut to 70 characters and its line breaks become spaces, since it has to fit
        // one line of the form. The amount proposed below is what is still open: 500 with 200 paid
        // gives 300.
        const QString buyer = ds.Str("Nazw").left(70).replace('\n', ' ').replace('\r', ' ') + " " +
                              ds.Str("Nazw2");
        const QString addr = kind == "FAK" ? ds.Str("KodP") + " " + ds.Str("Mias") + " " + ds.Str("Ulic")
                                           : ds.Str("KodP") + " " + ds.Str("Ulic") + " " + ds.Str("Mias");
        const QDate tpl = QDate::fromString(ds.Str("Tpl"), "yyyyMMdd");
        set("i", "W", firm1, firmAddr, ds.Str("BankN"), buyer, addr, {},
            ds.Float("Wart") - ds.Float("Zap"), "Faktura  nr: " + ds.Str("NrR"),
            "Termin zapłaty " + QLocale(QLocale::Polish).toString(tpl, "dd MMM yyyy"));
        f.ClientID = ds.Str("IDk");
    } else if (kind == "ZAK" || kind == "ZAPZAK") {
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("zakupy") + " WHERE ID = ?", {id}) || ds.Eof())
            return false;
        // The payee's account is taken from the supplier's card, whereas a sales invoice supplies
        // its own BankN.
        const QString account =
            QueryValue("SELECT BankN FROM " + Tab("klienci") + " WHERE ID = ?", {ds.Str("IDk")}).toString();
        set("o", "P", ds.Str("Nazw") + " " + ds.Str("Nazw2"),
            ds.Str("KodP") + " " + ds.Str("Ulic") + " " + ds.Str("Mias"), account, firm1,
            firm.KodP + " " + firm.Ulic + " " + firm.Mias, firmAccount,
            ds.Float("Wart") - ds.Float("Zap"), "Faktura nr: " + ds.Str("Fak"), {});
        f.ClientID = ds.Str("IDk");
    } else if (kind == "KHT") {
        // A client that is not found is no error: the form still opens, with the payee left empty
        // for typing.
        OpenQuery(ds, "SELECT * FROM " + Tab("klienci") + " WHERE ID = ?", {id});
        const bool found = !ds.Eof();
        set("o", "P", found ? ds.Str("Nazw") + " " + ds.Str("Nazw2") : QString(),
            found ? ds.Str("KodP") + " " + ds.Str("Mias") + " " + ds.Str("Ulic") : QString(),
            found ? ds.Str("BankN") : QString(), firm1, firmAddr, firmAccount, 0, {}, {});
        f.ClientID = id;
    } else if (kind == "NPRZi") {
        set("i", id, firm1, firmAddr, firmAccount, {}, {}, {}, 0, {}, {});
    } else if (kind == "NPRZo") {
        set("o", id, {}, {}, {}, firm1, firmAddr, firmAccount, 0, {}, {});
    } else if (kind == "PRZ") {
        // This is the only kind that reports a missing record; the others return false silently.
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("przelewy") + " WHERE ID = ?", {id}) || ds.Eof()) {
            ShowNotice("Nie znaleziono przelewu");
            return false;
        }
        set(ds.Str("Kier"), ds.Str("Typ"), ds.Str("O1"), ds.Str("O2"), ds.Str("Ko"), ds.Str("Z1"),
            ds.Str("Z2"), ds.Str("Kz"), ds.Float("Wart"), ds.Str("Tyt"), ds.Str("Tyt2"));
        if (!ds.Str("Wal").isEmpty()) f.CBwal->setEditText(ds.Str("Wal"));
    } else {
        return false;
    }
    ds.Close();
    // Showing the form runs FormShow on the values set above. After a cancel nothing is stored or
    // printed.
    if (ShowModal(&f) != QDialog::Accepted) return false;
    // From here on the form's fields count, not the loaded record, because the user may have
    // changed them.
    const double amount = Cents(FieldNumber(f.Ew));
    const bool bank = f.R1->isChecked();
    if (f.CBzap->isChecked()) {
        // A stored order keeps its ID and is updated in place; the other kinds get a new row each
        // time they are accepted.
        const QString rowId = kind == "PRZ" ? id : NewRecordId("P");
        const Row values{{"Kier", QString(f.Ri->isChecked() ? "i" : "o")},
                         {"Typ", QString(bank ? "P" : "G")},
                         {"Data", QDate::currentDate().toString("yyyyMMdd")},
                         {"O1", f.Eo1->text()}, {"O2", f.Eo2->text()}, {"Ko", f.Ckb->currentText()},
                         {"Wart", amount}, {"Z1", f.Ez1->text()}, {"Z2", f.Ez2->text()},
                         {"Kz", f.Czkb->currentText()}, {"Tyt", f.Etyt->text()},
                         {"Tyt2", f.Etyt2->text()}, {"Wal", f.CBwal->currentText()},
                         {"UZ", CurrentUserAlias}, {"Akt", QString("T")}};
        int done = 0;
        if (kind == "PRZ") {
            done = UpdateRowById("przelewy", values, rowId);
        } else {
            // A new row also needs its ID, the Anul mark and version 0; an update leaves these
            // columns alone.
            Row r{{"ID", rowId}, {"Anul", QString("N")}, {"Wers", 0}};
            r << values;
            done = InsertRow("przelewy", r);
        }
        // A failed save is reported but does not stop the printing that follows.
        if (done != 1) ShowNotice(LastExecError);
    }
    // The template is parsed on first use and then kept by the preview under this name.
    report::TReport* t = p.Template("FrxPrzelew");
    if (!t) {
        QString error;
        auto r = report::ReadTemplate(TransferTemplate().toUtf8(), &error);
        if (!r) {
            ShowNotice(error);
            return false;
        }
        p.SetTemplate("FrxPrzelew", std::move(*r));
        // The parsed report was moved into the preview, so the pointer has to be fetched from
        // there again.
        t = p.Template("FrxPrzelew");
    }
    auto& r = *t;
    r.SetVariable("nazwa_odb1", f.Eo1->text());
    r.SetVariable("nazwa_odb2", f.Eo2->text());
    // The main part spreads the digits over the boxes, while the narrow slip on the left takes the
    // plain number from nr_konta1.
    r.SetVariable("nr_konta", SpreadAccount(f.Ckb->currentText()));
    r.SetVariable("nr_konta1", f.Ckb->currentText());
    r.SetVariable("wartosc", FormatAmount(amount));
    // Both strings are five characters long and differ in where the X stands: near the left for a
    // transfer, at the right for cash.
    r.SetVariable("znak", bank ? " X   " : "    X");
    // One line of the form serves both kinds: the payer's account for a transfer, the amount in
    // words for cash. An empty account stays empty, as SpreadAccount would return a space.
    r.SetVariable("przelew_wplata",
                  bank ? (f.Czkb->currentText().isEmpty() ? QString() : SpreadAccount(f.Czkb->currentText()))
                       : AmountInWords("zł", amount));
    r.SetVariable("zleceniodawca", f.Ez1->text() + f.Ez2->text());
    r.SetVariable("nazwa_zlec1", f.Ez1->text());
    r.SetVariable("nazwa_zlec2", f.Ez2->text());
    r.SetVariable("tytulem1", f.Etyt->text());
    r.SetVariable("tytulem2", f.Etyt2->text());
    // The template has a title band only, so records left by the previous printout are dropped
    // before preparing.
    p.LineRecords.clear();
    p.SummaryRecords.clear();
    if (!p.PrepareReport("FrxPrzelew")) return false;
    // Without preview one original goes straight to the printer.
    if (preview)
        p.ShowPreview();
    else
        p.PrintDocument(1, 0, 0, 0, false);
    return true;
}

void RegisterTransferScreens() { RegisterForm<TFprzelew>(); }

void InstallTransferPrints() {
    RegisterTransferScreens();
    // Orders requested through the shared builders open in the preview, and the result is not
    // passed on.
    PrintBuilders().transferOrder = [](const QString& id, const QString& kind) {
        PrintTransferOrderNow(id, kind, true);
    };
}

}  // namespace trovela
