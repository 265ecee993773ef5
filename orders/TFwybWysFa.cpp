/*
 * Runs the choice of sales document for an offer or order and hands the result to the sales
 * editor. IssueSalesDocumentFromSource loads the source's header, copies it into the dialog's
 * public fields and shows the dialog modally. Those fields must be set before showing, because
 * showEvent builds the captions, the warehouse list and the optional stock check from them. Links
 * and function keys meet in HLAnchorClick, the one place that accepts the dialog. Every way of
 * closing passes through done, which writes changed transport presets back to the ini that the
 * constructor read them from.
 */
#include "orders/TFwybWysFa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "orders/OrderRecord.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The order matters: keyPressEvent uses the distance from F1 as an index here, so F3 gives index
// 2, "EXU". A row moved or inserted must keep its "F…" label in step with its place, and more than
// seven rows also needs a wider key range there.
const struct {
    const char* kind;
    const char* text;
} kKinds[] = {{"VAT", "F1 - Fakturę VAT"},
              {"PAR", "F2 - Paragon"},
              {"EXU", "F3 - Fakturę Exportową (WDT)"},
              {"VZA", "F4 - Fakturę zaliczkową"},
              {"PRO", "F5 - Fakturę Pro-forma"},
              {"RMA", "F6 - Fakturę VAT Marża"},
              {"RAC", "F7 - Rachunek"}};

// Reads and writes both go through here, so a preset is saved to the same ini it came from as long
// as Fkontrol does not appear or vanish in between.
TIni& Ini() { return Fkontrol ? Fkontrol->LMDIni() : LMDIni(); }

}  // namespace

TFwybWysFa::TFwybWysFa(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Wybierz");
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    auto* head = new QLabel(" Wystaw fakturę", this);
    head->setStyleSheet("font-weight: bold");
    left->addWidget(head);
    La = new QLabel(this);
    La->setObjectName("La");
    left->addWidget(La);
    QString links;
    // The kind code is the link's target and comes back as the argument of HLAnchorClick, so the
    // codes here must also be in that method's list.
    for (const auto& k : kKinds)
        links += HtmlLink(k.kind, QString::fromUtf8(k.text)) + "<br>";
    Pan = new TLinkLabel(links, this);
    Pan->setObjectName("Pan");
    connect(Pan, &TLinkLabel::LinkClicked, this, &TFwybWysFa::HLAnchorClick);
    left->addWidget(Pan);
    CBzap = new QCheckBox("Zapłacono całość", this);
    CBzap->setObjectName("CBzap");
    CBzap->setChecked(true);
    left->addWidget(CBzap);
    PanM = new QWidget(this);
    auto* pm = new QHBoxLayout(PanM);
    pm->setContentsMargins(0, 0, 0, 0);
    pm->addWidget(new QLabel("    Magazyn", PanM));
    CBm = new QComboBox(PanM);
    CBm->setObjectName("CBm");
    pm->addWidget(CBm);
    left->addWidget(PanM);
    auto* tr = new QGridLayout;
    CBtr = new QCheckBox("Dodać usługę z kodem (F9) ", this);
    CBtr->setObjectName("CBtr");
    Ekod = new QLineEdit(this);
    Ekod->setObjectName("Ekod");
    // Only typing is blocked while the box is clear; BwybClick can still fill the field, and the
    // toggled handler below enables it.
    Ekod->setEnabled(false);
    Bwyb = new QPushButton("wybierz", this);
    Bwyb->setObjectName("Bwyb");
    Lnaz = new QLabel(this);
    Ewtr = new QLineEdit(this);
    Ewtr->setObjectName("Ewtr");
    MakeNumberField(Ewtr);
    LNB = new QLabel("netto", this);
    tr->addWidget(CBtr, 0, 0, 1, 3);
    tr->addWidget(Ekod, 1, 0);
    tr->addWidget(Bwyb, 1, 1);
    tr->addWidget(Lnaz, 2, 0, 1, 3);
    tr->addWidget(new QLabel("na kwotę", this), 3, 0);
    tr->addWidget(Ewtr, 3, 1);
    tr->addWidget(LNB, 3, 2);
    left->addLayout(tr);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    left->addWidget(Bkon);
    left->addStretch();

    PanA = new QWidget(this);
    auto* pa = new QVBoxLayout(PanA);
    RL = new QLabel(" Dostępność towaru", PanA);
    pa->addWidget(RL);
    SGa = new QTableWidget(1, 3, PanA);
    SGa->setObjectName("SGa");
    SGa->setHorizontalHeaderLabels({"Towar", "Ilość", "Stan"});
    SGa->setColumnWidth(0, 200);
    SGa->setColumnWidth(1, 55);
    SGa->setColumnWidth(2, 55);
    pa->addWidget(SGa, 1);
    auto* pb = new QHBoxLayout;
    Bdost = new QPushButton("Sprawdź", PanA);
    Bdost->setObjectName("Bdost");
    Bspr = new QCheckBox("sprawdzaj przy otwarciu", PanA);
    Bspr->setObjectName("Bspr");
    pb->addWidget(Bdost);
    pb->addWidget(Bspr);
    pa->addLayout(pb);
    top->addWidget(PanA);

    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
    connect(Bwyb, &QPushButton::clicked, this, [this] { BwybClick(); });
    connect(Bdost, &QPushButton::clicked, this, [this] { BdostClick(); });
    // toggled also fires for changes made in code, so F9 and BwybClick enable the code field and
    // move the focus to the amount just as a mouse click does.
    connect(CBtr, &QCheckBox::toggled, this, [this](bool on) {
        Ekod->setEnabled(on);
        Ewtr->setFocus();
    });
    // clicked, unlike toggled, fires only for the user. Restoring the box with setChecked below
    // therefore neither rewrites the ini nor starts a stock query before a source is set.
    connect(Bspr, &QCheckBox::clicked, this, [this](bool on) {
        Ini().WriteString("PARAM", "SPRTOWZAMS", on ? "T" : "N");
        if (on) BdostClick();
    });

    savedCode_ = Ini().ReadString("PARAM", "KODTRANS");
    savedName_ = Ini().ReadString("PARAM", "NAZTRANS");
    const QString price = Ini().ReadString("PARAM", "CENTRANS", "0");
    Ekod->setText(savedCode_);
    Lnaz->setText(savedName_);
    Ewtr->setText(FormatAmount(price));
    // Taken from the formatted field rather than from the ini text, so that it goes through the
    // same conversions as TransportPrice. An untouched amount then compares equal in done and is
    // not written again.
    savedPrice_ = VariantRound2(Ewtr->text());
    Bspr->setChecked(Ini().ReadString("PARAM", "SPRTOWZAMS") == "T");
}

bool TFwybWysFa::PaidInFull() const { return CBzap->isChecked(); }
bool TFwybWysFa::TransportLine() const { return CBtr->isChecked(); }
// Gives the code whether or not the transport box is ticked, since the preset fills the field at
// the start. A caller has to ask TransportLine first.
QString TFwybWysFa::TransportCode() const { return Ekod->text().trimmed(); }
double TFwybWysFa::TransportPrice() const { return VariantRound2(Ewtr->text()); }
QString TFwybWysFa::Warehouse() const {
    // An empty string means that no warehouse applies; the combo is filled only in the
    // multi-warehouse mode.
    return MultiWarehouse == "T" ? CBm->currentText() : QString();
}

void TFwybWysFa::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not wipe the kind, the warehouse choice or the stock grid in the middle
    // of the user's work.
    if (e->spontaneous()) return;
    // The kind of an earlier showing must not pass for an answer to this one.
    ChosenKind.clear();
    LNB->setText(PriceBasis == "B" ? "brutto" : "netto");
    La->setText("  " + ClientAlias + "          " + SourceNrR);
    PanM->setVisible(MultiWarehouse == "T");
    // Has to come before the stock check below, because BdostClick filters by this combo's current
    // text.
    if (MultiWarehouse == "T" && dane) dane->FillDictionaryCombo(CBm, "MG");
    const bool availability = WarehouseEnabled == "T" && SourceKind != "BUF";
    PanA->setVisible(availability);
    // Puts the grid back to one blank row with a plain caption, so that the stock of a previous
    // source is not shown for the new one when the automatic check is off.
    SGa->setRowCount(1);
    SGa->clearContents();
    RL->setText(" Dostępność towaru");
    if (availability && Bspr->isChecked()) BdostClick();
}

void TFwybWysFa::HLAnchorClick(const QString& kind) {
    // Each refusal returns without closing the dialog, so the user can correct the transport data
    // and pick the kind again.
    if (CBtr->isChecked() && (TransportCode().isEmpty() || VariantToFloat(Ewtr->text()) == 0)) {
        ShowNotice("Zaznaczono dodanie kosztów transportu ale nie podano kodu usługi albo wartości");
        return;
    }
    if (CBtr->isChecked()) {
        const QVariant n = QueryValue(
            "SELECT COUNT(*) FROM " + Tab("towary") + " WHERE Kod = ? AND Anul <> ?",
            {TransportCode(), QString("T")});
        // Cancelled cards are not counted. A query that yields no value also converts to 0, so the
        // dialog stays open in that case too.
        if (n.toLongLong() == 0) {
            ShowNotice("Zaznaczono dodanie pozycji z transportem ale nie znaleziono takiej pozycji "
                       "w kartotece");
            return;
        }
    }
    static const QStringList kinds = {"VAT", "PRO", "VZA", "EXU", "EXP", "RAC", "PAR", "RMA"};
    // An unlisted kind is ignored without a notice. The list is wider than the links: "EXP" is
    // accepted here although no link or key in this dialog sends it.
    if (!kinds.contains(kind)) return;
    // Set before accept, because the caller needs both the Accepted result and a non-empty kind.
    ChosenKind = kind;
    accept();
}

bool TFwybWysFa::BdostClick() {
    BusyCursor busy;
    SGa->setRowCount(0);
    // The inner join drops lines whose code has no live card in "towary", so free-text lines never
    // appear in the grid and cannot count as a shortage.
    QString sql = "SELECT l.Kod, l.Nazw, l.il, t.Stan FROM " + Tab("zamsy") + " l JOIN " +
                  Tab("towary") + " t ON l.Kod = t.Kod WHERE l.IDf = ? AND l.Anul <> ? AND " +
                  "t.Anul <> ?";
    // The values follow the order of the question marks: source, line's cancel flag, card's cancel
    // flag, and then the warehouse when its condition is appended.
    QVariantList p{SourceID, QString("T"), QString("T")};
    if (MultiWarehouse == "T") {
        sql += " AND t.Mag = ?";
        p << CBm->currentText();
    }
    sql += " ORDER BY l.Poz, l.ID";
    TDataSet ds;
    bool shortage = false;
    if (OpenQuery(ds, sql, p))
        for (; !ds.Eof(); ds.Next()) {
            const int r = SGa->rowCount();
            SGa->setRowCount(r + 1);
            SGa->setItem(r, 0, new QTableWidgetItem(ds.Str("Kod") + "\n" +
                                                    ds.Str("Nazw").section('\n', 0, 0)));
            auto* q = new QTableWidgetItem(FormatQuantity(ds.Float("il")));
            auto* s = new QTableWidgetItem(FormatQuantity(ds.Float("Stan")));
            q->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            s->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Both sides are rounded alike before comparing, so a tiny floating-point difference
            // does not paint a sufficient stock red. Equal amounts are enough: 5 ordered against 5
            // in stock is no shortage, against 4 it is.
            if (RoundTo(3, ds.Float("Stan")) < RoundTo(3, ds.Float("il"))) {
                s->setBackground(Qt::red);
                shortage = true;
            }
            SGa->setItem(r, 1, q);
            SGa->setItem(r, 2, s);
        }
    // A failed query ends here as well: no rows, the "brak pozycji" caption and an answer of
    // false. False therefore does not prove that the goods are in stock.
    const bool none = SGa->rowCount() == 0;
    if (none) SGa->setRowCount(1);
    SGa->resizeRowsToContents();
    RL->setText(shortage ? "[!] Dostępność towaru"
                         : none ? " Dostępność towaru - brak pozycji z kartoteki"
                                : " Dostępność towaru");
    return shortage;
}

void TFwybWysFa::BwybClick() {
    QDialog* f = IsFormRegistered("TFtowar") ? EnsureForm("TFtowar") : nullptr;
    if (!f) {
        ShowNotice(NotAvailableText("TFtowar"));
        return;
    }
    SetField(f, "PickMode", true);
    // Cancelling the picker leaves the code, name, amount and tick as they were.
    if (ShowModal(f) != QDialog::Accepted) return;
    Ekod->setText(Field(f, "Kod").toString());
    Lnaz->setText(Field(f, "Nazw").toString());
    CBtr->setChecked(true);
    // The card's gross or net price is taken to match the source's price basis, the same one that
    // LNB shows beside the field.
    Ewtr->setText(FormatAmount(Field(f, PriceBasis == "B" ? "CB1" : "CN1")));
}

void TFwybWysFa::keyPressEvent(QKeyEvent* e) {
    const int k = e->key();
    // Swallowed on purpose of the key order here: passed on, QDialog would take Escape as a reject
    // and close the window.
    if (k == Qt::Key_Escape) return;
    if (k == Qt::Key_F9) {
        CBtr->setChecked(!CBtr->isChecked());
        return;
    }
    if (k >= Qt::Key_F1 && k <= Qt::Key_F7) {
        HLAnchorClick(kKinds[k - Qt::Key_F1].kind);
        return;
    }
    QDialog::keyPressEvent(e);
}

// accept and reject both arrive here, so presets are kept even when the user leaves without
// choosing a kind. An emptied code or name is not written and the old preset survives, while an
// amount of 0 is written if it differs from the saved one.
void TFwybWysFa::done(int r) {
    if (!TransportCode().isEmpty() && TransportCode() != savedCode_) {
        Ini().WriteString("PARAM", "KODTRANS", TransportCode());
        savedCode_ = TransportCode();
    }
    if (!Lnaz->text().isEmpty() && Lnaz->text() != savedName_) {
        Ini().WriteString("PARAM", "NAZTRANS", Lnaz->text());
        savedName_ = Lnaz->text();
    }
    if (TransportPrice() != savedPrice_) {
        Ini().WriteString("PARAM", "CENTRANS", FormatAmount(TransportPrice()));
        savedPrice_ = TransportPrice();
    }
    QDialog::done(r);
}

bool IssueSalesDocumentFromSource(const QString& sourceKind, const QString& sourceId) {
    TOrderHeader h;
    // Offers and orders load through the same call; the source kind changes only the notice here
    // and the mode given to the editor below.
    if (!LoadOrderHeader(sourceId, h)) {
        ShowNotice(sourceKind == "OF" ? "Nie znaleziono oferty" : "Nie znaleziono zamówienia");
        return false;
    }
    auto* options = EnsureForm<TFwybWysFa>();
    if (!options) return false;
    options->SourceKind = sourceKind;
    options->SourceID = sourceId;
    options->SourceNrR = h.NrR;
    options->ClientID = h.IDk;
    options->ClientAlias = h.Alias;
    options->PriceBasis = h.NB;
    if (ShowModal(options) != QDialog::Accepted || options->ChosenKind.isEmpty()) return false;
    // The dialog offers this kind, but it is turned away only after closing, so the user has to
    // start again from the list.
    if (options->ChosenKind == "VZA") {
        ShowNotice("Aby wystawić Fakturę zaliczkową należy skorzystać z funkcji Faktura zaliczkowa "
                   "znajdującej się poniżej");
        return false;
    }
    QDialog* editor = IsFormRegistered("TFfaktAddL") ? EnsureForm("TFfaktAddL") : nullptr;
    if (!editor) {
        ShowNotice(NotAvailableText("TFfaktAddL"));
        return false;
    }
    SetField(editor, "OpenMode", sourceKind);
    SetField(editor, "DocKind", options->ChosenKind);
    SetField(editor, "SourceID", sourceId);
    SetField(editor, "SourceNrR", h.NrR);
    SetField(editor, "ClientID", h.IDk);
    // Zeros are written explicitly, so the document opens without an advance whatever the editor's
    // fields held before.
    SetField(editor, "AdvancePercent", 0.0);
    SetField(editor, "AdvanceAmount", 0.0);
    return ShowModal(editor) == QDialog::Accepted;
}

}  // namespace trovela
