/*
 * Edits one line of a recurring invoice definition and stores it under the definition's ID. The
 * caller sets OpenMode, DefinitionID, PriceBasis and, for a change, LineID before the form is
 * shown, and FormShow fills the fields from them. A goods code, typed or picked, goes through
 * LookupGoods, which overwrites the name, price, unit, VAT rate and group. BzapClick turns the one
 * entered price into a net and gross pair, with Cost carried along without a field of its own.
 */
#include "sales/recurring/TFCyklFPoz.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "core/forms/NumberField.h"
#include "sales/recurring/RecurringRecords.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
// These texts are only displayed; the dialog stores the symbols in the name just as they were
// typed.
const char* kSymbolsHelp =
    "<b> Symbole w nazwie usługi </b><br>$MC$, $ROK$, $MC2$, $ROK2$, $MC-1$, $MCROK-1$ - z daty "
    "sprzedaży<br>np. \"Abonament za mc $MC$ / $ROK$\" = \"Abonament za mc 09 / 2009\"";
const char* kExtraHelp =
    "<b> Symbole dodatkowe </b><br>$MCW$, $ROKW$, $MC2W$, $ROK2W$, $MCW-1$, $MCROKW-1$ - z daty "
    "wystawienia<br>$SYMB$ - tekst podany przy wystawianiu faktur z definicji";

// A text missing from the list gives a negative index, which clears the selection, so the value of
// a line or card shown before does not remain.
void Select(QComboBox* c, const QString& text) {
    const int i = ComboIndexOf(c, text);
    c->setCurrentIndex(i);
}
}  // namespace

TFCyklFPoz::TFCyklFPoz(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("TFCyklFPoz");
    SetTitle("Pozycja faktury");
    auto* codeRow = new QHBoxLayout;
    Ek = new QLineEdit(this);
    Ek->setObjectName("Ek");
    Bwyb = new QPushButton("F3 - Wybierz z kartoteki", this);
    Bwyb->setObjectName("Bwyb");
    // Without this, Enter in a text field could press the picker button, as QDialog makes
    // auto-default buttons react to it.
    Bwyb->setAutoDefault(false);
    codeRow->addWidget(Ek, 1);
    codeRow->addWidget(Bwyb);
    codeRow->addWidget(new QLabel("(Jeżeli jest pozycja w kartotece)", this));
    auto* codeBox = new QWidget(this);
    codeBox->setLayout(codeRow);
    codeRow->setContentsMargins(0, 0, 0, 0);
    AddRow("Kod usługi", codeBox);
    M1 = AddMemo("Nazwa", 3);
    M1->setObjectName("M1");
    Ei = AddLineEdit("Ilość");
    Ei->setObjectName("Ei");
    MakeNumberField(Ei);
    CBJM = AddCombo("JM");
    CBJM->setObjectName("CBJM");
    Ec = AddLineEdit("Cena netto");
    Ec->setObjectName("Ec");
    MakeNumberField(Ec);
    CBsv = AddCombo("VAT");
    CBsv->setObjectName("CBsv");
    Epkw = AddLineEdit("PKWiU", 50);
    Epkw->setObjectName("Epkw");
    CBgr = AddCombo("Grupa");
    CBgr->setObjectName("CBgr");
    auto* help = new QLabel(QString(kSymbolsHelp) + "<br><br>" + kExtraHelp, this);
    help->setObjectName("HTMLabel");
    help->setWordWrap(true);
    AddRow("", help);
    if (Fkontrol) AttachAutoComplete(Ek, &TFkontrol::SLkod);

    Bkon->setText("   Zakończ");
    connect(Bwyb, &QPushButton::clicked, this, [this] { BwybClick(); });
    // The signal also comes when the field merely loses focus. A code already looked up is
    // skipped, so that passing through the field again does not overwrite a name or price changed
    // by hand.
    connect(Ek, &QLineEdit::editingFinished, this, [this] {
        if (Ek->text() != lastCode_) LookupGoods(Ek->text().trimmed());
    });
}

void TFCyklFPoz::FormShow() {
    // One field serves both bases, so its label has to tell which price is expected.
    if (auto* label = qobject_cast<QLabel*>(MainForm->labelForField(Ec)))
        label->setText(PriceBasis == "B" ? "Cena brutto" : "Cena netto");
    if (dane) {
        dane->FillVatRateCombo(CBsv);
        dane->FillDictionaryCombo(CBJM, "JM");
        dane->FillDictionaryCombo(CBgr, "GT", "", true);
        CBgr->setCurrentIndex(0);
    }
    lastCode_.clear();
    if (OpenMode != "E") {
        // BzapClick hands LineID to SaveDefinitionLine, so the ID of a line edited earlier must
        // not remain when a new one is started.
        LineID.clear();
        Ek->clear();
        M1->clear();
        Ei->clear();
        Epkw->clear();
        Ec->setText(FormatSalePrice(0));
        Cost = 0;
        return;
    }
    TRecurringLine l;
    if (!LoadDefinitionLine(LineID, l)) return;
    Ek->setText(l.Nazw);
    M1->setPlainText(l.Inf);
    Ei->setText(FormatQuantity(RoundTo(3, l.qty)));
    Ec->setText(FormatSalePrice(PriceBasis == "B" ? l.gross : l.net));
    // These selections work only because the lists were filled above.
    Select(CBJM, l.unit);
    Select(CBsv, l.vatLabel);
    Select(CBgr, l.Gr);
    Epkw->setText(l.pkwiu);
    Cost = RoundTo(2, l.cost);
}

void TFCyklFPoz::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3) {
        event->accept();
        return BwybClick();
    }
    TEntryDialog::keyPressEvent(event);
}

void TFCyklFPoz::LookupGoods(const QString& code) {
    if (code.isEmpty()) return;
    TDataSet ds;
    // When several cards share the code, the one with the lowest ID is used; cards with Anul set
    // to 'T' are passed over.
    if (!OpenQuery(ds,
                   "SELECT TOP 1 * FROM " + Tab("towary") +
                       " WHERE Kod = ? AND Anul <> 'T' ORDER BY ID",
                   {code}) ||
        ds.Eof())
        return;
    M1->setPlainText(ds.Str("Nazw"));
    Epkw->setText(ds.Str("Pkw"));
    Select(CBJM, ds.Str("JM"));
    Select(CBsv, ds.Str("NVat"));
    Select(CBgr, ds.Str("Gr"));
    if (PriceBasis == "N") {
        Ec->setText(FormatSalePrice(RoundTo(2, ds.Float("CN1"))));
        Cost = RoundTo(2, ds.Float("Cz"));
    } else {
        Ec->setText(FormatSalePrice(RoundTo(2, ds.Float("CB1"))));
        // The card's cost is net, so with a gross basis it is raised by the VAT rate to match the
        // price: 100.00 at 23 % becomes 123.00.
        Cost = GrossFromNet2(RoundTo(2, ds.Float("Cz")), RoundTo(1, ds.Float("Vat")));
    }
    // Remembered only after a card was found, so an unknown code is looked up again the next time
    // the field is left.
    lastCode_ = code;
}

void TFCyklFPoz::BwybClick() {
    QDialog* goods = EnsureForm("TFtowar");
    if (!goods) return ShowNotice(NotAvailableText("TFtowar"));
    SetField(goods, "PickMode", true);
    if (ShowModal(goods) != QDialog::Accepted) return;
    Ek->setText(Field(goods, "Kod").toString());
    // Setting the text from code does not raise editingFinished, so the lookup is called directly.
    LookupGoods(Ek->text());
}

// Nothing is stored until the check passes; a failed check shows its message at the control it
// names and keeps the form open.
void TFCyklFPoz::BzapClick() {
    const double qty = FieldNumber(Ei);
    const double price = FieldNumber(Ec);
    const QString name = M1->toPlainText();
    if (const auto hint = CheckDefinitionLine(name, qty, price, CBJM->currentText(),
                                              CBsv->currentText())) {
        return MH(hint->text, findChild<QWidget*>(hint->control));
    }
    TRecurringLine l;
    l.ID = LineID;
    l.Nazw = Ek->text();
    l.Inf = name;
    l.Gr = CBgr->currentText();
    l.qty = qty;
    l.vatLabel = CBsv->currentText();
    l.rate = dane ? dane->GetVatRatePercent(l.vatLabel) : 0;
    l.vatKind = dane ? dane->GetVatRateKind(l.vatLabel) : 2;
    // The rate has to be set before this call, which fills both prices from the entered one:
    // 123.00 with basis "B" and 23 % gives 100.00 net.
    PricesFromEntered(price, PriceBasis, l.rate, l.net, l.gross);
    l.unit = CBJM->currentText();
    l.pkwiu = Epkw->text();
    l.cost = Cost;
    const QString id = SaveDefinitionLine(l, DefinitionID);
    // An empty ID means that the save failed; the form then stays open with its values and LineID
    // unchanged.
    if (id.isEmpty()) return ShowErrorBox("Błąd", LastExecError);
    LineID = id;
    CloseSaved();
}

}  // namespace trovela
