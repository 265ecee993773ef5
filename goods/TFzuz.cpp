/*
 * Shows what a quantity of a finished product takes from its components, and posts the assembly on
 * request. The Product fields name the product: the caller sets them before showing the window, or
 * BszClick takes them from the goods picker. Compute reads them with the quantity and the
 * component warehouse, keeps the result in last_ and redraws the grid and the prices from it.
 * showEvent has to fill the combo boxes before its call of Compute, which reads one of them.
 * BwprClick posts through Fkontrol and then computes again, because the posting moves the stock.
 */
#include "goods/TFzuz.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/NumberField.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Buttons in a QDialog are auto-default, so without this Enter in an edit field could press
    // one of them.
    b->setAutoDefault(false);
    return b;
}
QComboBox* Combo(const char* name, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}
}  // namespace

TFzuz::TFzuz(QWidget* parent) : QDialog(parent) {
    setObjectName("TFzuz");
    setWindowTitle("Zużycie składników na Wyrób Gotowy");
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("wystawiono w Rej.   RW", this));
    CBr_r = Combo("CBr_r", this);
    top->addWidget(CBr_r);
    top->addWidget(new QLabel("PW", this));
    CBr_p = Combo("CBr_p", this);
    top->addWidget(CBr_p);
    top->addWidget(new QLabel("Dn.", this));
    DTwy = new QDateEdit(QDate::currentDate(), this);
    DTwy->setObjectName("DTwy");
    DTwy->setCalendarPopup(true);
    top->addWidget(DTwy);
    top->addStretch(1);
    Bex = Button("  Export", "Bex", this);
    Bkon = Button("   Zakończ", "Bkon", this);
    top->addWidget(Bex);
    top->addWidget(Bkon);
    v->addLayout(top);
    auto* prod = new QGroupBox("Przyjęcie na stan jako Wyrób Gotowy dokumentem (PW)", this);
    auto* pf = new QFormLayout(prod);
    auto* code = new QHBoxLayout;
    Ekod = new QLineEdit(prod);
    Ekod->setObjectName("Ekod");
    Ekod->setReadOnly(true);
    code->addWidget(Ekod);
    Bsz = Button("F3 - Szukaj", "Bsz", prod);
    code->addWidget(Bsz);
    pf->addRow("Kod", code);
    Mn = new QLabel(prod);
    Mn->setObjectName("Mn");
    pf->addRow("Nazwa", Mn);
    CBm = Combo("CBm", prod);
    pf->addRow("Magazyn", CBm);
    auto* qty = new QHBoxLayout;
    Ei = new QLineEdit("1", prod);
    Ei->setObjectName("Ei");
    MakeNumberField(Ei);
    qty->addWidget(Ei);
    STjm = new QLabel(prod);
    STjm->setObjectName("STjm");
    qty->addWidget(STjm);
    pf->addRow("Ilość", qty);
    Ecz_pw = new QLineEdit(prod);
    Ecz_pw->setObjectName("Ecz_pw");
    MakeNumberField(Ecz_pw);
    pf->addRow("Cena zakupu", Ecz_pw);
    Lcz_pw = new QLabel(prod);
    Lcz_pw->setObjectName("Lcz_pw");
    pf->addRow(" Wyliczona cena z definicji składników", Lcz_pw);
    CBsv = Combo("CBsv", prod);
    pf->addRow("VAT", CBsv);
    Bwpr = Button("Wprowadź na Stan", "Bwpr", prod);
    pf->addRow(Bwpr);
    v->addWidget(prod);
    auto* comp = new QGroupBox("Lista towarów (SKŁADNIKÓW) zdejmowanych ze stanu dokumentem (RW)", this);
    auto* cl = new QVBoxLayout(comp);
    auto* cb = new QHBoxLayout;
    CBmz = Combo("CBmz", comp);
    cb->addWidget(CBmz);
    Bwyl = Button("Sprawdż zużycie składników na podaną ilość wyróbu", "Bwyl", comp);
    cb->addWidget(Bwyl);
    cb->addStretch(1);
    cl->addLayout(cb);
    SG = new QTableWidget(0, 8, comp);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"Lp.", "Kod / Nazwa", "Ilość / jedn.", "Ilość do pobrania", "Stan w Kartot.",
                                   "Wartość w c. zakupu", "", ""});
    // Columns 6 and 7 carry the bare code and name of the component, which column 1 shows only
    // joined by markup.
    SG->setColumnHidden(6, true);
    SG->setColumnHidden(7, true);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->verticalHeader()->hide();
    cl->addWidget(SG, 1);
    v->addWidget(comp, 1);
    resize(1000, 680);
    CBm->setVisible(MultiWarehouse == "T");
    CBmz->setVisible(MultiWarehouse == "T");

    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    // The notice does not stop the computation: an empty product has no components, so the grid is
    // then left with the totals row alone.
    connect(Bwyl, &QPushButton::clicked, this, [this] {
        if (ProductId.isEmpty()) ShowNotice("Wskaż wyrób gotowy");
        Compute();
    });
    connect(Bwpr, &QPushButton::clicked, this, &TFzuz::BwprClick);
    connect(Bsz, &QPushButton::clicked, this, &TFzuz::BszClick);
    connect(Bex, &QPushButton::clicked, this, [this] { ExportGridToExcel(SG, "Zuzycieskladnikow.xls", 1, 0, 0); });
    // textEdited fires only for the user's typing, not for setText. Compute writes the whole value
    // into Ecz_pw, so the price of one unit has to be put there after it: a value of 5 for a
    // quantity of 2.5 gives 2. A zero quantity skips the division and leaves what Compute wrote.
    connect(Ei, &QLineEdit::textEdited, this, [this] {
        Compute();
        const double q = RoundTo(3, FieldNumber(Ei));
        if (q != 0)
            Ecz_pw->setText(FormatPurchasePrice(RoundTo(PurchasePriceDecimals,
                                                        RoundTo(PurchasePriceDecimals, last_.totalValue) / q)));
    });
}

// Runs at each showing, so a window used again takes over the product set since. The combo boxes
// are filled first because the warehouse and the VAT rate can be selected only among entries
// already there.
void TFzuz::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Ekod->setText(ProductCode);
    Mn->setText(ProductName);
    STjm->setText(ProductUnit);
    if (dane) {
        dane->FillDictionaryCombo(CBm, "MG");
        dane->FillDictionaryCombo(CBmz, "MG");
        dane->FillVatRateCombo(CBsv);
        // An empty combo box means no register of that kind was listed; one is then requested, and
        // the list is read again only if that succeeds.
        for (auto [combo, kind] : {std::pair{CBr_r, "RW"}, std::pair{CBr_p, "PW"}}) {
            dane->FillRegisterCombo(combo, kind);
            if (combo->count() == 0 && dane->EnsureDocumentRegister(kind, kind)) dane->FillRegisterCombo(combo, kind);
        }
    }
    if (!ProductWarehouse.isEmpty()) CBm->setCurrentText(ProductWarehouse);
    // MatchFixedString ignores case. A symbol not in the list gives -1, which leaves the VAT box
    // with nothing selected.
    const int vat = CBsv->findText(ProductVatSymbol, Qt::MatchFixedString);
    CBsv->setCurrentIndex(vat);
    Compute();
}

// Replaces last_ and redraws everything drawn from it. The quantity is rounded to three decimals,
// as in BwprClick, so that the needs shown are those for the quantity posted. The grid gets one
// row more than there are components, for the totals: two components make three rows, with "Razem"
// in row 2.
void TFzuz::Compute() {
    const double q = RoundTo(3, FieldNumber(Ei));
    last_ = ComputeConsumption(ProductId, q, CBmz->currentText());
    SG->setRowCount(last_.rows.size() + 1);
    for (int r = 0; r < last_.rows.size(); ++r) {
        const ComponentNeed& n = last_.rows[r];
        const QStringList t = {QString::number(r + 1), "<b>" + n.code + "</b><BR>" + n.name, FormatQuantity(n.perUnit),
                               FormatQuantity(n.needed), FormatQuantity(n.stock), FormatPurchasePrice(n.value),
                               n.code, n.name};
        for (int c = 0; c < t.size(); ++c) {
            // The table takes ownership of each item and deletes the one it replaces, so repeated
            // calls do not pile up items.
            auto* it = new QTableWidgetItem(t[c]);
            if (c >= 2) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Only the stock cell turns red, and only for a component whose stock falls short of
            // the need.
            if (c == 4 && n.short_) it->setBackground(Qt::red);
            SG->setItem(r, c, it);
        }
    }
    const int last = last_.rows.size();
    const QStringList totals = {"", "Razem", "", FormatQuantity(last_.totalQuantity), "", FormatPurchasePrice(last_.totalValue)};
    for (int c = 0; c < totals.size(); ++c) {
        auto* it = new QTableWidgetItem(totals[c]);
        it->setBackground(QColor(0xEF, 0x75, 0x25));
        SG->setItem(last, c, it);
    }
    Lcz_pw->setText(FormatPurchasePrice(last_.totalValue));
    Ecz_pw->setText(FormatPurchasePrice(last_.totalValue));
}

// The picker is reached by its form name and its properties, so the names read here must match
// those TFwybTow declares. Nothing of the present product changes unless the picker was accepted.
void TFzuz::BszClick() {
    QDialog* picker = EnsureForm("TFwybTow");
    if (!picker) {
        ShowNotice(NotAvailableText("ZUZ"));
        return;
    }
    if (ShowModal(picker) != mrOk) return;
    ProductId = Field(picker, "ID").toString();
    ProductCode = Field(picker, "Kod").toString();
    ProductName = Field(picker, "Nazw").toString();
    ProductUnit = Field(picker, "JM").toString();
    Ekod->setText(ProductCode);
    Mn->setText(ProductName);
    STjm->setText(ProductUnit);
    const int vat = CBsv->findText(Field(picker, "NVAT").toString(), Qt::MatchFixedString);
    // Unlike at the showing of the window, a rate missing from the list keeps the one already
    // selected.
    if (vat >= 0) CBsv->setCurrentIndex(vat);
    Compute();
}

// Each check returns before anything is posted: a product must be set, the quantity must pass as a
// number, the user must answer yes, and Fkontrol must exist. The inputs stay as they were, so the
// user can correct them and try again.
void TFzuz::BwprClick() {
    if (ProductId.isEmpty()) {
        ShowNotice("Wskaż wyrób gotowy");
        return;
    }
    if (!CheckNumberFields({Ei})) return;
    const double q = RoundTo(3, FieldNumber(Ei));
    if (AskYesNoDefaultNo("Wprowadzić na stan " + FormatQuantity(q) + " " + STjm->text() + " wyrobu " + Ekod->text() +
                          " i zdjąć składniki ?") != mrYes)
        return;
    if (!Fkontrol) {
        ShowNotice(NotAvailableText("ZUZ"));
        return;
    }
    const AssemblyResult r =
        Fkontrol->BuildAssemblyRW(ProductId, CBm->currentText(), q, Ekod->text(), DTwy->date().toString("yyyyMMdd"));
    // A failed posting shows its own error and leaves both the grid and GoodsChangedFlag as they
    // were.
    if (!r.ok) {
        ShowNotice(r.error);
        return;
    }
    Compute();
    ShowNotice("Wprowadzono na stan");
    GoodsChangedFlag = "T";
}

// F3 is handled here and goes no further; other keys must reach QDialog, which closes the window
// on Escape.
void TFzuz::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3) {
        BszClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace trovela
