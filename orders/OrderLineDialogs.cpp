/*
 * Lets the user enter or change one line of an offer or an order, and hands the result back as a
 * TOrderLine. The constructor builds one layout from the order or offer kind, and controls
 * belonging to the other kind are tested for null where shared methods touch them. The caller sets
 * OpenMode, LineID, the currency, the rate and the price basis before showing; FormShow then
 * prepares the fields and, for "E", loads the stored line. Goods data comes in through
 * LoadGoodsCard and FillFromCard, and the small Change handlers keep price, discount and price
 * before discount in step. BZapClick checks the entry and may write a new goods card before
 * accepting, after which Line() reads the fields.
 */
#include "orders/OrderLineDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/EntryDialog.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "dictionaries/ExchangeRates.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFslowniki.h"
#include "orders/OrderRules.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Used for amounts, and before comparing with zero, so that a value that rounds away, such as
// 0.004, counts as no price or no discount.
double R2(double x) { return RoundTo(2, x); }

QLineEdit* NumberEdit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    MakeNumberField(e);
    e->setMaximumWidth(110);
    return e;
}

// A null field is skipped, which lets the shared methods name fields that exist for one kind only.
// Writing through setText also leaves the textEdited handlers unfired.
void SetNumber(QLineEdit* e, double v) {
    if (e) e->setText(FormatAmount(v));
}

// A field that was not built for this kind reads as 0.
double Num(const QLineEdit* e) { return e ? FieldNumber(e) : 0; }

void Fill(QComboBox* c, const QString& kind, bool emptyFirst = false) {
    if (c && dane) dane->FillDictionaryCombo(c, kind, {}, emptyFirst);
}

// The match ignores case but needs the whole text. When nothing matches, an editable combo takes
// the text as typed, while a fixed list keeps the choice it had.
void Select(QComboBox* c, const QString& text) {
    if (!c) return;
    const int i = c->findText(text, Qt::MatchFixedString);
    if (i >= 0) c->setCurrentIndex(i);
    else if (c->isEditable()) c->setEditText(text);
}

// Index 0 is the first price level; 3 and anything outside 0 to 2 give the fourth name.
QString PriceLevelName(int i) {
    switch (i) {
        case 0: return PriceLevel1Name;
        case 1: return PriceLevel2Name;
        case 2: return PriceLevel3Name;
        default: return PriceLevel4Name;
    }
}

}  // namespace

// Builds the controls and their connections. The row counter moves on differently for an order and
// an offer, so a control added in one branch needs its own ++row there or it will share a cell
// with the next one.
TOrderLineDialog::TOrderLineDialog(OrderKind kind, QWidget* parent)
    : QDialog(parent), kind_(kind) {
    const bool order = kind == OrderKind::Order;
    setWindowTitle(order ? "Pozycja" : "Pozycja oferty");
    auto* top = new QVBoxLayout(this);
    Lh = new QLabel(this);
    Lh->setObjectName("Lh");
    top->addWidget(Lh);
    auto* g = new QGridLayout;
    top->addLayout(g);
    int row = 0;
    auto label = [&](const QString& t, int r, int c) { g->addWidget(new QLabel(t, this), r, c); };

    label("Kod", row, 0);
    Ekod = new QLineEdit(this);
    Ekod->setObjectName("Ekod");
    AttachAutoComplete(Ekod, &TFkontrol::SLkod);
    g->addWidget(Ekod, row, 1);
    if (order) {
        BautoN = new QPushButton("Autonumer", this);
        BautoN->setObjectName("BautoN");
        g->addWidget(BautoN, row, 2);
        connect(BautoN, &QPushButton::clicked, this, [this] {
            Ekod->setText(NextFreeGoodsCode(Settings().N1("AUTON", 4)));
        });
    } else {
        Bsz = new QPushButton("F3 - Szukaj w Kartotece", this);
        Bsz->setObjectName("Bsz");
        g->addWidget(Bsz, row, 2);
        connect(Bsz, &QPushButton::clicked, this, [this] { SearchGoods(); });
    }
    ++row;
    label("Nazwa", row, 0);
    Mn = new QPlainTextEdit(this);
    Mn->setObjectName("Mn");
    Mn->setMaximumHeight(60);
    Mn->installEventFilter(this);
    g->addWidget(Mn, row, 1, 1, 3);
    ++row;
    if (order) {
        CB1W = new QCheckBox("1 linijka", this);
        CB1W->setObjectName("CB1W");
        CB1W->setChecked(Settings().Text("1W", "N") == "T");
        g->addWidget(CB1W, row, 1);
        // clicked reports the user's own click and not setChecked, so restoring the box from the
        // setting writes nothing back.
        connect(CB1W, &QCheckBox::clicked, this, [](bool on) {
            if (dane) dane->SaveSetting("1W", on ? "T" : "N", "0");
        });
        // New units and VAT rates straight from the line.
        auto* dict = new TLinkLabel(HtmlLink("JM", "+ JM") + "  " + HtmlLink("SV", "+ VAT"), this);
        dict->setObjectName("Ldi");
        g->addWidget(dict, row, 3);
        // The combo is filled again before Select, because the new entry has to be in the list to
        // be found. With added left empty, nothing is selected here.
        connect(dict, &TLinkLabel::LinkClicked, this, [this](const QString& code) {
            TFslowniki* s = IsFormRegistered("TFslowniki") ? EnsureFslowniki() : nullptr;
            if (!s) {
                ShowNotice(NotAvailableText("TFslowniki"));
                return;
            }
            QString added;
            if (code == "JM") {
                s->AddUnit(added);
                Fill(CBjm, "JM");
                if (!added.isEmpty()) Select(CBjm, added);
            } else {
                s->AddVatRate(added);
                if (dane) dane->FillVatRateCombo(CBsv);
                if (!added.isEmpty()) Select(CBsv, added);
            }
        });
        ++row;
    }
    if (!order) {
        label("Opis szczegółowy  (tylko na ofercie - podczas zamiany na zamówienie lub fakturę nie "
              "będzie kopiowany)",
              row, 1);
        ++row;
        Mo = new QPlainTextEdit(this);
        Mo->setObjectName("Mo");
        Mo->setMaximumHeight(60);
        g->addWidget(Mo, row, 1, 1, 3);
        ++row;
    }
    label("Ilość", row, 0);
    Ei = NumberEdit(this, "Ei");
    g->addWidget(Ei, row, 1);
    label("JM", row, 2);
    CBjm = new QComboBox(this);
    CBjm->setObjectName("CBjm");
    g->addWidget(CBjm, row, 3);
    ++row;
    label("VAT", row, 0);
    CBsv = new QComboBox(this);
    CBsv->setObjectName("CBsv");
    g->addWidget(CBsv, row, 1);
    LCBm = new QLabel("Magazyn", this);
    g->addWidget(LCBm, row, 2);
    CBm = new QComboBox(this);
    CBm->setObjectName("CBm");
    g->addWidget(CBm, row, 3);
    ++row;
    label("Wg ceny", row, 0);
    CBrc = new QComboBox(this);
    CBrc->setObjectName("CBrc");
    g->addWidget(CBrc, row, 1, 1, 3);
    ++row;
    LNB = new QLabel("Cena netto", this);
    g->addWidget(LNB, row, 0);
    Ec = NumberEdit(this, "Ec");
    g->addWidget(Ec, row, 1);
    if (order) {
        CBrab = new QCheckBox("Rabat  %", this);
        CBrab->setObjectName("CBrab");
        g->addWidget(CBrab, row, 2);
    } else {
        g->addWidget(new QLabel("Rabat %", this), row, 2);
    }
    Erab = NumberEdit(this, "Erab");
    g->addWidget(Erab, row, 3);
    ++row;
    Lc0 = new QLabel("Cena przed rabatem", this);
    g->addWidget(Lc0, row, 0);
    Ec0 = NumberEdit(this, "Ec0");
    g->addWidget(Ec0, row, 1);
    if (order) {
        g->addWidget(new QLabel("Koszt", this), row, 2);
        Ez = NumberEdit(this, "Ez");
        g->addWidget(Ez, row, 3);
        ++row;
        g->addWidget(new QLabel("Rentowność %", this), row, 0);
        Erent = NumberEdit(this, "Erent");
        Erent->setReadOnly(true);
        g->addWidget(Erent, row, 1);
        // Hidden carrier of the net purchase price of an order line. Line() takes Cz from it,
        // while the visible Ez may show the same cost with VAT added, so the two must not be
        // merged.
        Ezn = NumberEdit(this, "Ezn");
        Ezn->hide();
        STstan = new QLabel("0", this);
        STstan->setObjectName("STstan");
        g->addWidget(new QLabel("Stan", this), row, 2);
        g->addWidget(STstan, row, 3);
        ++row;
        STwal = new QLabel("PLN", this);
        STwal->setObjectName("STwal");
        g->addWidget(STwal, row, 1);
        // The right hides the cost and the profitability worked out from it, since either would
        // give the purchase price away. FillFromCard asks for the same right before it adds the
        // purchase price to the price list; the two checks belong together.
        const bool purchase = HasRight(RightC1, "N");
        Ez->setVisible(purchase);
        Erent->setVisible(purchase);
        // toggled fires only when the state really changes, so FormShow sets the same three
        // visibilities itself for the case where the box already has the right state.
        connect(CBrab, &QCheckBox::toggled, this, [this](bool on) {
            Erab->setVisible(on);
            Ec0->setVisible(on);
            Lc0->setVisible(on);
        });
    } else {
        ++row;
        auto* kindBox = new QGroupBox(" Rodzaj pozycji ", this);
        auto* kl = new QVBoxLayout(kindBox);
        R1 = new QRadioButton("Pozycja wyceniana", kindBox);
        R3 = new QRadioButton("Pozycja opcjonalna ( pokazywana ale nie wliczana do podsumowania "
                              "oferty )",
                              kindBox);
        R1->setChecked(true);
        kl->addWidget(R1);
        kl->addWidget(R3);
        g->addWidget(kindBox, row, 0, 1, 4);
        ++row;
        CBukr = new QCheckBox("Ukryj rabat", this);
        CBukr->setObjectName("CBukr");
        g->addWidget(CBukr, row, 1);
        // Ticking this merely hides the field while editing; the discount is folded into the price
        // in BZapClick.
        connect(CBukr, &QCheckBox::toggled, this, [this](bool on) { Erab->setVisible(!on); });
    }
    ++row;
    if (order) {
        CBz = new QCheckBox("Dopisz do kartoteki", this);
        CBz->setObjectName("CBz");
        g->addWidget(CBz, row, 0);
        CBtyp = new QComboBox(this);
        CBtyp->addItems({"Towar", "Usługę"});
        g->addWidget(CBtyp, row, 1);
        CBgr = new QComboBox(this);
        CBgr->setObjectName("CBgr");
        g->addWidget(CBgr, row, 2);
        CBpr = new QComboBox(this);
        CBpr->setObjectName("CBpr");
        g->addWidget(CBpr, row, 3);
        ++row;
        g->addWidget(new QLabel("Cena zakupu", this), row, 0);
        Ecz = NumberEdit(this, "Ecz");
        g->addWidget(Ecz, row, 1);
        CBwal = new QComboBox(this);
        CBwal->setObjectName("CBwal");
        g->addWidget(CBwal, row, 2);
        ++row;
        g->addWidget(new QLabel("Waga netto (kg)", this), row, 0);
        Ewaga = NumberEdit(this, "Ewaga");
        g->addWidget(Ewaga, row, 1);
        g->addWidget(new QLabel("PKWiU", this), row, 2);
        Epkw = new QLineEdit(this);
        Epkw->setMaxLength(100);
        g->addWidget(Epkw, row, 3);
        ++row;
        CBkat = new QCheckBox(Settings().Text("NRKAT", "Nr katalogowy"), this);
        CBkat->setObjectName("CBkat");
        g->addWidget(CBkat, row, 0);
        Ekat = new QLineEdit(this);
        Ekat->setMaxLength(30);
        g->addWidget(Ekat, row, 1);
        connect(CBkat, &QCheckBox::toggled, Ekat, &QWidget::setVisible);
        // These fields describe the new goods card and are read by WriteNewGoodsCard, so they are
        // open only while the line is to be added to the card file.
        auto cardFields = [this](bool on) {
            for (QWidget* w : {static_cast<QWidget*>(CBtyp), static_cast<QWidget*>(CBgr),
                               static_cast<QWidget*>(CBpr), static_cast<QWidget*>(Ecz),
                               static_cast<QWidget*>(CBwal)})
                w->setEnabled(on);
        };
        connect(CBz, &QCheckBox::toggled, this, cardFields);
        // The box starts unticked and sends no signal for that, so the starting state is applied
        // by hand.
        cardFields(false);
        ++row;
        CBhc = new QCheckBox("Pokaż historię cen", this);
        CBhc->setChecked(Settings().Text("HISCEN", "T") == "T");
        g->addWidget(CBhc, row, 0);
        CBnab = new QCheckBox("Tylko u tego nabywcy", this);
        CBnab->setObjectName("CBnab");
        g->addWidget(CBnab, row, 1);
        connect(CBnab, &QCheckBox::toggled, this, [this] { PriceHistory(); });
        ++row;
        SGh = new QTableWidget(0, 2, this);
        SGh->setObjectName("SGh");
        SGh->horizontalHeader()->hide();
        SGh->setMaximumHeight(110);
        g->addWidget(SGh, row, 0, 1, 4);
        // The setting is written only when it differs from the box, and the list is refreshed
        // either way: PriceHistory empties it when the box is off.
        connect(CBhc, &QCheckBox::toggled, this, [this](bool on) {
            if (Settings().Text("HISCEN", "T") != (on ? "T" : "N") && dane)
                dane->SaveSetting("HISCEN", on ? "T" : "N", "0");
            PriceHistory();
        });
    }
    ++row;
    LPhoto = new QLabel(this);
    LPhoto->setObjectName("LPhoto");
    LPhoto->setFixedSize(90, 70);
    LPhoto->setFrameShape(QFrame::Box);
    g->addWidget(LPhoto, row, 0);
    auto* pb = new QHBoxLayout;
    Bdzd = new QPushButton("Dodaj", this);
    Buzd = new QPushButton("Usuń", this);
    Bpzd = new QPushButton("Pokaż", this);
    Bdzd->setObjectName("Bdzd");
    Buzd->setObjectName("Buzd");
    Bpzd->setObjectName("Bpzd");
    pb->addWidget(Bdzd);
    pb->addWidget(Buzd);
    pb->addWidget(Bpzd);
    g->addLayout(pb, row, 1, 1, 3);
    connect(Bdzd, &QPushButton::clicked, this, [this] { AddPicture(); });
    connect(Buzd, &QPushButton::clicked, this, [this] {
        if (PhotoFile.isEmpty()) {
            ShowNotice("Pozycja nie ma zdjęcia");
            return;
        }
        ShowPhoto({});  // the file stays in the photo folder
    });
    connect(Bpzd, &QPushButton::clicked, this, [this] {
        if (PhotoFile.isEmpty()) {
            ShowNotice("Pozycja nie ma zdjęcia");
            return;
        }
        // Without a registered viewer form the picture's full path goes to LStart instead. The
        // viewer is reached by method and field names, so this code needs no knowledge of its
        // class.
        QDialog* viewer = IsFormRegistered("TFpodgl") ? EnsureForm("TFpodgl") : nullptr;
        if (!viewer) {
            LStart(QDir(PhotoFolder).filePath(PhotoFile));
            return;
        }
        CallMethod(viewer, "LoadPicture", PhotoFile);
        SetField(viewer, "PictureTitle", PhotoFile);
        viewer->setWindowTitle(Ekod->text() + " " + Mn->toPlainText().section('\n', 0, 0));
        viewer->show();
    });

    auto* bar = new QHBoxLayout;
    Bzap = new QPushButton("F12 - Zapisz", this);
    Bzap->setObjectName("Bzap");
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    bar->addStretch();
    bar->addWidget(Bzap);
    bar->addWidget(Bkon);
    top->addLayout(bar);
    connect(Bzap, &QPushButton::clicked, this, [this] { BZapClick(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { BkonClick(); });

    // Price arithmetic, each while its own field is worked by the user.
    connect(Ec0, &QLineEdit::textEdited, this, [this] { Ec0Change(); });
    // textEdited is not sent for setText. That is what lets ErabChange write Ec and EcChange write
    // Erab without setting each other off; with textChanged the handlers would call one another
    // and overwrite what is being typed.
    connect(Erab, &QLineEdit::textEdited, this, [this] { ErabChange(); });
    connect(Ec, &QLineEdit::textEdited, this, [this] { EcChange(); });
    connect(Ei, &QLineEdit::textEdited, this, [this] { ShowLineValue(); });
    if (Ez) connect(Ez, &QLineEdit::textEdited, this, [this] { ShowProfit(); });
    // activated answers the user's choice and not setCurrentIndex, so FillFromCard can preselect a
    // level without running PriceLevelChosen.
    connect(CBrc, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { PriceLevelChosen(i); });
    // editingFinished comes on Enter and again on leaving the field. Comparing with the last code
    // looked up keeps a second pass from reloading the card, which would set the quantity back to
    // 1 and replace a name or price changed by hand.
    connect(Ekod, &QLineEdit::editingFinished, this, [this] {
        if (Ekod->text().trimmed() != lastLookupCode_ && !Ekod->text().trimmed().isEmpty()) {
            lastLookupCode_ = Ekod->text().trimmed();
            LoadGoodsCard();
        }
    });
    // Has to come last, as it fills combos created throughout the constructor.
    FillCombos();
}

// The warehouse combo is filled even when it is hidden, because Line() and the goods card still
// read its text.
void TOrderLineDialog::FillCombos() {
    if (dane) dane->FillVatRateCombo(CBsv);
    Fill(CBjm, "JM");
    Fill(CBm, "MG");
    const bool several = MultiWarehouse == "T";
    CBm->setVisible(several);
    LCBm->setVisible(several);
    if (kind_ == OrderKind::Order) {
        // The blank first item makes index 0, which ClearLine sets on CBgr, mean that nothing is
        // chosen.
        Fill(CBgr, "GT", true);
        Fill(CBwal, "SW");
        Fill(CBpr, "PR", true);
    }
}

// Empties the line for the next entry, taking the picture name with it through ShowPhoto. Unit,
// VAT rate, warehouse and discount keep their values. An order line starts from quantity 1 and an
// offer line from 0.
void TOrderLineDialog::ClearLine() {
    Ekod->clear();
    Mn->clear();
    if (Mo) Mo->clear();
    if (Epkw) Epkw->clear();
    if (Ekat) Ekat->clear();
    if (CBgr) CBgr->setCurrentIndex(0);
    Ei->setText(kind_ == OrderKind::Order ? "1" : "0");
    SetNumber(Ec, 0);
    SetNumber(Ec0, 0);
    SetNumber(Ecz, 0);
    SetNumber(Ez, 0);
    SetNumber(Ezn, 0);
    if (SGh) SGh->setRowCount(0);
    if (STstan) STstan->setText("0");
    // The combo and CBceny run in parallel, item i having its price at CBceny[i], so they are
    // emptied together.
    CBrc->clear();
    CBceny.clear();
    PurchasePrice = 0;
    if (CBz) CBz->setChecked(false);
    ShowPhoto({});
}

// A spontaneous show comes from the window system, for example on restoring a minimised window.
// Running FormShow then would throw away what the user has typed.
void TOrderLineDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

// Prepares the dialog on each opening by the program. The header-dependent fields come first, then
// the stored line for "E", and the derived displays last, since they are worked out from the
// fields filled before them.
void TOrderLineDialog::FormShow() {
    // Forgets the code of the previous opening, so that the same code typed for another line is
    // looked up again.
    lastLookupCode_.clear();
    LNB->setText(PriceBasis == "B" ? "Cena brutto" : "Cena netto");
    if (kind_ == OrderKind::Order) {
        // A new line starts from the document's default discount; an edited one gets its stored
        // discount from LoadExistingLine below.
        if (OpenMode != "E") SetNumber(Erab, DefaultDiscount);
        CBrab->setChecked(R2(Num(Erab)) != 0);
        const bool on = CBrab->isChecked();
        Erab->setVisible(on);
        Ec0->setVisible(on);
        Lc0->setVisible(on);
        STwal->setText(CurrencyCode);
        CBkat->setText(Settings().Text("NRKAT", "Nr katalogowy"));
        CBkat->setChecked(Settings().Text("NRKATVIS", "N") == "T");
        Ekat->setVisible(CBkat->isChecked());
    } else if (OpenMode != "E") {
        R1->setChecked(LineKind == "A");
        R3->setChecked(LineKind != "A");
        if (NewLineReset) {
            Mn->clear();
            Mo->clear();
            Ei->setText("0");
            SetNumber(Ec, 0);
            SetNumber(Ec0, 0);
            PurchasePrice = 0;
        }
    }
    if (OpenMode == "E") LoadExistingLine();
    // Repeats the current name to redraw the picture; for an edited line LoadExistingLine has just
    // put the stored name in PhotoFile.
    ShowPhoto(PhotoFile);
    ShowProfit();
    PriceHistory();
    ShowLineValue();
    // With the name already there the quantity is the next thing to enter; otherwise entry begins
    // at the code.
    if (!Mn->toPlainText().isEmpty()) Ei->setFocus();
    else Ekod->setFocus();
}

// Copies the stored line into the fields without consulting the goods card, so the line keeps the
// name and price it was saved with. If the line cannot be read, the fields stay as they are.
void TOrderLineDialog::LoadExistingLine() {
    TOrderLine l;
    if (!LoadOrderLine(LineID, l)) return;
    Ekod->setText(l.Kod);
    // Marks the stored code as already looked up. Without this, leaving the code field untouched
    // would load the card over the stored line.
    lastLookupCode_ = l.Kod;
    Mn->setPlainText(l.Nazw);
    if (Mo) Mo->setPlainText(l.Opis);
    Select(CBm, l.Mag);
    Select(CBsv, l.NVat);
    Select(CBjm, l.JM);
    Ei->setText(FormatQuantity(l.il));
    SetNumber(Ec0, l.Cena);
    SetNumber(Ec, PriceBasis == "B" ? l.CB : l.CN);
    SetNumber(Erab, l.PrRab);
    if (CBrab) CBrab->setChecked(R2(l.PrRab) != 0);
    if (Ezn) SetNumber(Ezn, l.Cz);
    // Cz is stored net, so with price basis "B" the VAT is added for display: a net cost of 100.00
    // at 23% shows as 123.00.
    if (Ez) SetNumber(Ez, PriceBasis == "B" ? GrossFromNet2(l.Cz, l.VAT) : l.Cz);
    PurchasePrice = R2(l.Cz);
    if (R1) {
        // Any stored kind other than "A" is treated as "C".
        LineKind = l.Rodz == "A" ? "A" : "C";
        R1->setChecked(LineKind == "A");
        R3->setChecked(LineKind != "A");
    }
    PhotoFile = l.zd;
}

// Finds a goods card that is not cancelled by the typed code and fills the line from it. False
// means that there was no code, no such card or no answer from the database; the fields are then
// untouched, so goods without a card can be entered by hand.
bool TOrderLineDialog::LoadGoodsCard() {
    const QString code = Ekod->text().trimmed();
    if (code.isEmpty()) return false;
    QString sql = "SELECT ID FROM " + Tab("towary") + " WHERE Kod = ? AND Anul <> ?";
    QVariantList p{code, QString("T")};
    // With several warehouses a code may have a card in each, so the warehouse is part of the
    // search. An empty choice counts as "1", as it does in Line() and WriteNewGoodsCard.
    if (MultiWarehouse == "T") {
        sql += " AND Mag = ?";
        p << (CBm->currentText().isEmpty() ? QString("1") : CBm->currentText());
    }
    const QVariant id = QueryValue(sql, p);
    if (!id.isValid() || id.isNull()) return false;
    FillFromCard(id.toString(), Num(Erab), CurrencyCode, VariantRound4(ExchangeRateText));
    return true;
}

// Replaces code, name, unit, VAT, quantity and prices with those of the card, and rebuilds the
// list of price levels in the document's currency. If the card cannot be read, it returns before
// changing anything.
void TOrderLineDialog::FillFromCard(const QString& goodsId, double documentDiscount,
                                    const QString& docCurrency, double docRate) {
    TDataSet c;
    if (!OpenQuery(c, "SELECT * FROM " + Tab("towary") + " WHERE ID = ?", {goodsId}) || c.Eof())
        return;
    const bool gross = PriceBasis == "B";
    Ekod->setText(c.Str("Kod"));
    // Set along with the code itself, so that leaving the field does not load the same card again.
    lastLookupCode_ = c.Str("Kod");
    // The OPISFA setting decides whether the line's name is the card's description or its name.
    Mn->setPlainText(Settings().Text("OPISFA") == "T" ? c.Str("Opis") : c.Str("Nazw"));
    Select(CBm, c.Str("Mag"));
    Select(CBsv, c.Str("NVat"));
    Select(CBjm, c.Str("JM"));
    if (STstan) STstan->setText(FormatAmount(c.Float("Stan")));
    Ei->setText("1");
    cardVat_ = c.Float("Vat");
    cardCzB_ = c.Float("CzB");
    const QString cardCurrency = c.Str("Wal");
    const double cardRate = LatestCurrencyRate(cardCurrency);
    // An offer shows three price levels, an order four.
    const int levels = kind_ == OrderKind::Order ? 4 : 3;
    CBrc->clear();
    CBceny.clear();
    for (int i = 0; i < levels; ++i) {
        // The column name is built from the basis and the level: i = 0 gives CB1 for gross prices
        // and CN1 for net ones.
        const QString field = QString(gross ? "CB" : "CN") + QString::number(i + 1);
        // The card's price goes from the card's currency to the document's, using the rate of each
        // together with the number of units that rate is quoted for. The result is rounded, so the
        // list shows the very price that will be used.
        const double p =
            R2(CardPriceInDocument(R2(c.Float(field)), cardCurrency, cardRate, docCurrency, docRate,
                                   CurrencyUnits(cardCurrency), ExchangeRateUnits));
        CBceny << FormatAmount(p);
        CBrc->addItem(PriceLevelName(i) + " " + FormatAmount(p));
        CBrc->setItemData(i, RowColourChoices[i], Qt::BackgroundRole);
    }
    const double cz = R2(c.Float("Cz"));
    // The purchase price goes after the levels, at index 4 for an order and 3 for an offer. Adding
    // it earlier would shift the levels against PriceLevelIndex.
    if (HasRight(RightC1, "N")) {
        const double pz = gross ? GrossFromNet2(cz, cardVat_) : cz;
        CBceny << FormatAmount(pz);
        CBrc->addItem("Cena zakupu " + FormatAmount(pz));
    }
    if (Ezn) SetNumber(Ezn, cz);
    if (Ez) SetNumber(Ez, gross ? GrossFromNet2(cz, cardVat_) : cz);
    PurchasePrice = cz;
    // The level chosen earlier may not exist in this list. An offer for a user without the
    // purchase right has three prices, so index 3 falls back to the first level.
    const int level = PriceLevelIndex >= 0 && PriceLevelIndex < CBceny.size() ? PriceLevelIndex : 0;
    CBrc->setCurrentIndex(level);
    const double before = VariantToFloat(CBceny.value(level));
    // Ec0 keeps the price before the discount and Ec the one after it: 200.00 with a 10% discount
    // gives Ec0 200.00 and Ec 180.00.
    SetNumber(Ec0, before);
    SetNumber(Erab, documentDiscount);
    SetNumber(Ec, DiscountedPrice(before, documentDiscount));
    if (CBrab) CBrab->setChecked(R2(documentDiscount) != 0);
    ShowPhoto(c.Str("Zd"));
    ShowProfit();
    PriceHistory();
    ShowLineValue();
}

// Takes over the price picked from the list and remembers its index, so that the next card loaded
// starts from the same level. The bounds check matters because done() empties CBceny while the
// combo may still show its old items.
void TOrderLineDialog::PriceLevelChosen(int index) {
    if (CBceny.isEmpty() || index < 0 || index >= CBceny.size()) return;
    PriceLevelIndex = index;
    const double p = R2(VariantToFloat(CBceny[index]));
    SetNumber(Ec0, p);
    // A level without a price leaves the current Ec alone instead of zeroing it.
    if (p != 0) SetNumber(Ec, DiscountedPrice(p, Num(Erab)));
    ShowProfit();
    ShowLineValue();
}

// Recalculates the final price from a new price before discount. On an offer a final price of zero
// is left at zero, so such a line does not gain a price this way.
void TOrderLineDialog::Ec0Change() {
    if (kind_ == OrderKind::Offer && R2(Num(Ec)) == 0) return;
    SetNumber(Ec, DiscountedPrice(Num(Ec0), Num(Erab)));
    ShowProfit();
    ShowLineValue();
}

// Applies a new discount to the price before discount. If that is empty, the current price takes
// its place first: with Ec 50.00 and Ec0 zero, a 10% discount sets Ec0 to 50.00 and Ec to 45.00.
void TOrderLineDialog::ErabChange() {
    if (R2(Num(Ec0)) == 0) SetNumber(Ec0, Num(Ec));
    if (R2(Num(Ec0)) != 0) SetNumber(Ec, DiscountedPrice(Num(Ec0), Num(Erab)));
    ShowProfit();
    ShowLineValue();
}

// Works backwards from a typed final price to the discount: Ec0 200.00 and Ec 150.00 give 25%. An
// order line with the discount box off skips this, and so does a zero in either price, from which
// no percentage can be derived.
void TOrderLineDialog::EcChange() {
    ShowLineValue();
    ShowProfit();
    if (kind_ == OrderKind::Order && !CBrab->isChecked()) return;
    if (R2(Num(Ec0)) != 0 && R2(Num(Ec)) != 0)
        SetNumber(Erab, DiscountPercentOf(Num(Ec0), Num(Ec)));
}

// Does nothing for an offer, which has no Erent. The cost in Ez is filled on the same net or gross
// basis as Ec, so the two can be compared.
void TOrderLineDialog::ShowProfit() {
    if (Erent) SetNumber(Erent, ProfitPercent("R", R2(Num(Ez)), R2(Num(Ec)), 1.0));
}

// Price and quantity are rounded as Line() rounds them, to 2 and 3 places, before multiplying, so
// the heading agrees with the saved line: 0.3333 pieces at 10.00 count as 0.333 and show 3.33. A
// value of zero or less leaves the plain heading.
void TOrderLineDialog::ShowLineValue() {
    const double v = R2(R2(Num(Ec)) * RoundTo(3, Num(Ei)));
    const QString what = kind_ == OrderKind::Order ? "Pozycja zamówienia" : "Pozycja oferty";
    if (v > 0)
        Lh->setText((kind_ == OrderKind::Order ? " Wartość pozycji zamówienia =   ( "
                                               : " Pozycja oferty =   ( ") +
                    FormatAmount(v) + " )");
    else
        Lh->setText(" " + what);
}

// Lists up to 15 earlier document lines with this code, by descending date. It starts by emptying
// the list, so no code, a switched-off box or a failed query shows nothing rather than the prices
// of other goods.
void TOrderLineDialog::PriceHistory() {
    if (!SGh) return;
    SGh->setRowCount(0);
    const QString code = Ekod->text().trimmed();
    if (code.isEmpty() || !CBhc->isChecked()) return;
    QString sql = "SELECT TOP 15 NrR, Alias, Data, CN, CB FROM " + Tab("spec") +
                  " WHERE Kod = ? AND Anul <> ? AND (Typ LIKE 'V%' OR Typ LIKE 'R%' OR Typ LIKE "
                  "'B%')";
    QVariantList p{code, QString("T")};
    // This condition has to be added before ORDER BY, which is appended when the query is opened.
    if (CBnab->isChecked()) {
        sql += " AND Alias = ?";
        p << ClientAlias;
    }
    TDataSet ds;
    if (!OpenQuery(ds, sql + " ORDER BY Data DESC", p)) return;
    for (; !ds.Eof(); ds.Next()) {
        const int r = SGh->rowCount();
        // An entry takes two rows, the number and client above, the date and price below; the
        // third entry fills rows 4 and 5.
        SGh->setRowCount(r + 2);
        SGh->setItem(r, 0, new QTableWidgetItem(ds.Str("NrR") + "  " + ds.Str("Alias")));
        SGh->setItem(r + 1, 0, new QTableWidgetItem(StoredDateToLongText(ds.Str("Data"))));
        SGh->setItem(r + 1, 1,
                     new QTableWidgetItem(FormatAmount(PriceBasis == "B" ? ds.Float("CB")
                                                                         : ds.Float("CN"))));
    }
}

// Builds the record from the fields and changes nothing in the dialog or the database. The ID is
// filled only in edit mode; for a new line it stays empty.
TOrderLine TOrderLineDialog::Line() const {
    TOrderLine l;
    l.ID = OpenMode == "E" ? LineID : QString();
    l.Kod = Ekod->text().trimmed();
    l.Nazw = Mn->toPlainText();
    l.Opis = Mo ? Mo->toPlainText() : QString();
    l.Mag = CBm->currentText().trimmed().isEmpty() ? QString("1") : CBm->currentText();
    l.JM = CBjm->currentText();
    l.il = RoundTo(3, Num(Ei));
    l.NVat = CBsv->currentText();
    l.VAT = VatPercentOfLabel(l.NVat);
    // SetLinePrice is given no VAT rate of its own, so l.VAT must already be set when it is
    // called.
    SetLinePrice(l, Num(Ec), PriceBasis);
    l.Cena = R2(Num(Ec0));
    l.PrRab = R2(Num(Erab));
    // An offer has no Ezn field and keeps its cost in PurchasePrice, which FillFromCard and
    // LoadExistingLine set.
    l.Cz = kind_ == OrderKind::Order ? R2(Num(Ezn)) : R2(PurchasePrice);
    l.Rodz = kind_ == OrderKind::Offer ? (R1->isChecked() ? "A" : "C") : QString();
    l.Wal = CurrencyCode;
    l.Kurs = VariantRound4(ExchangeRateText);
    l.zd = PhotoFile;
    return l;
}

// The single way to save, used by the button, F12 and Enter. It checks the number fields, then the
// line as a whole, settles the price before discount, writes a goods card if asked, and accepts
// last, so that a failure at any check keeps the dialog open with its contents.
void TOrderLineDialog::BZapClick() {
    if (!CheckNumberFieldsOf(this)) return;
    const TOrderLineCheck c =
        CheckLine(kind_, Mn->toPlainText(), Num(Ei), Num(Ec), CBjm->currentText(),
                  CBsv->currentText(), CBz && CBz->isChecked(), Ekod->text());
    if (!c.hint.isEmpty()) {
        // Indexed by the field number that CheckLine returns, so the order here must follow its
        // numbering; a new checked field needs an entry in both places.
        QWidget* at[] = {Mn, Ei, Ec, CBjm, CBsv, Ekod};
        MH(c.hint, at[c.field]);
        return;
    }
    // A line without a price before discount takes its final price for it, and so does an order
    // line with the discount box off, so no reduction shows between the two.
    if (R2(Num(Ec0)) == 0) Ec0->setText(Ec->text());
    if (kind_ == OrderKind::Order && !CBrab->isChecked()) Ec0->setText(Ec->text());
    // Hiding the discount folds it into the price: Ec0 100.00, Erab 10 and Ec 90.00 become Ec0
    // 90.00 and Erab 0, and the client's price stays 90.00.
    if (kind_ == OrderKind::Offer && CBukr->isChecked()) {
        SetNumber(Ec0, Num(Ec));
        SetNumber(Erab, 0);
    }
    if (CBz && CBz->isChecked() && !WriteNewGoodsCard()) return;
    accept();
}

// Adds the goods of this line to the card file. True means that the line may be saved, which
// includes finding an existing card with the code; that card is then left unchanged. False comes
// from a database error and keeps the dialog open.
bool TOrderLineDialog::WriteNewGoodsCard() {
    const QString code = Ekod->text().trimmed();
    const QString mag = CBm->currentText().trimmed().isEmpty() ? QString("1") : CBm->currentText();
    QString sql = "SELECT COUNT(*) FROM " + Tab("towary") + " WHERE Kod = ? AND Anul <> ?";
    QVariantList p{code, QString("T")};
    if (MultiWarehouse == "T") {
        sql += " AND Mag = ?";
        p << mag;
    }
    const QVariant n = QueryValue(sql, p);
    // COUNT(*) yields a row even when nothing matches, so an invalid value means that the query
    // itself failed.
    if (!n.isValid()) {
        ShowNotice(LastExecError);
        return false;
    }
    if (n.toLongLong() > 0) {
        ShowNotice("Jest juz zapisana pozycja w kartotece z kodem " + code);
        return true;
    }
    const QString label = CBsv->currentText();
    const double rate = VatPercentOfLabel(label);
    const double price = R2(Num(Ec));
    // The entered price is net or gross according to PriceBasis and the other one is derived from
    // the VAT rate; 123.00 gross at 23% gives 100.00 net. Both go into the first price level, and
    // the other levels start at zero.
    const double net = PriceBasis == "B" ? NetFromGross2(price, rate) : price;
    const double gross = PriceBasis == "B" ? price : GrossFromNet2(price, rate);
    const double cz = R2(Num(Ecz));
    const int ok = InsertRow(
        "towary", {{"ID", NewRecordId(CurrentUserAlias.isEmpty() ? "T" : CurrentUserAlias)},
                   {"TU", CBtyp->currentIndex() == 1 ? "U" : "T"},
                   {"Kod", code},
                   {"Mag", mag},
                   {"Gr", CBgr->currentText()},
                   {"Nazw", Mn->toPlainText()},
                   {"Opis", QString()},
                   {"Vat", rate},
                   {"NVat", label},
                   {"stVat", VatKindOfLabel(label)},
                   {"JM", CBjm->currentText()},
                   {"Cz", cz},
                   {"CzB", GrossFromNet2(cz, rate)},
                   {"Wal", CBwal->currentText()},
                   {"Walw", CBwal->currentText()},
                   {"CN1", R2(net)},
                   {"CB1", R2(gross)},
                   {"CN2", 0.0}, {"CB2", 0.0}, {"CN3", 0.0}, {"CB3", 0.0}, {"CN4", 0.0},
                   {"CB4", 0.0},
                   {"RoCN", QString("NNNN")},
                   {"NB", PriceBasis},
                   {"BO", 0.0}, {"PZ", 0.0}, {"RO", 0.0}, {"STAN", 0.0}, {"Rez", 0.0},
                   {"Pkw", Epkw->text()},
                   {"Kat", Ekat->text()},
                   {"Pr", CBpr->currentText()},
                   {"NA", QString("N")},
                   {"iNET", QString("N")},
                   {"smin", -1}, {"smax", -1},
                   {"waga", RoundTo(3, Num(Ewaga))},
                   {"Zd", PhotoFile},
                   {"Akt", QString("T")},
                   {"Anul", QString("N")},
                   {"Wers", 0}});
    // Exactly one inserted row counts as success.
    if (ok != 1) {
        ShowNotice(LastExecError);
        return false;
    }
    // Puts the new goods into the lists kept in memory, which feed the completion of the code
    // field, so they can be picked without reloading.
    if (Fkontrol) Fkontrol->AddGoodsToLists(code, Mn->toPlainText(), Ekat->text());
    return true;
}

// Copies the chosen picture into the photo folder and attaches it to the line by its bare file
// name.
void TOrderLineDialog::AddPicture() {
    const QString file =
        Ui().OpenFileName("Zdjęcie", PhotoFolder, "Pliki graficzne (*.jpg *.jpeg)");
    if (file.isEmpty()) return;
    QDir dir(PhotoFolder.isEmpty() ? ProgramFolder + "Zdjecia" : PhotoFolder);
    if (!dir.exists()) dir.mkpath(".");
    const QString name = QFileInfo(file).fileName();
    const QString target = dir.filePath(name);
    // A picture picked from the photo folder itself is used where it is. Without this test the
    // rename below would move the source away before it could be copied.
    if (QFileInfo(file).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
        // QFile::copy does not overwrite, so an existing file of that name is first set aside
        // under a name with a time stamp in front.
        if (QFile::exists(target))
            QFile::rename(target, dir.filePath(QDateTime::currentDateTime().toString(
                                                   "yyyyMMdd_hhmmss") +
                                               "_" + name));
        QFile::copy(file, target);
    }
    ShowPhoto(name);
}

// Keeps the file name and the display in step, and the name is what Line() and WriteNewGoodsCard
// store. An empty name removes the picture from the line. A file that cannot be loaded leaves the
// frame blank but the name remains, so saving does not lose it.
void TOrderLineDialog::ShowPhoto(const QString& file) {
    PhotoFile = file;
    LPhoto->clear();
    if (file.isEmpty()) return;
    const QPixmap pix(QDir(PhotoFolder).filePath(file));
    if (!pix.isNull()) LPhoto->setPixmap(pix.scaled(LPhoto->size(), Qt::KeepAspectRatio));
}

// Lets the user pick goods in the card file window, from the button or F3 of an offer. Closing
// that window without a choice changes nothing.
void TOrderLineDialog::SearchGoods() {
    QDialog* f = IsFormRegistered("TFtowar") ? EnsureForm("TFtowar") : nullptr;
    if (!f) {
        ShowNotice(NotAvailableText("TFtowar"));
        return;
    }
    SetField(f, "PickMode", true);
    if (ShowModal(f) != QDialog::Accepted) return;
    Ekod->setText(Field(f, "Kod").toString());
    // The warehouse is set before LoadGoodsCard, which searches by it when there are several. The
    // load is called directly because setText does not send editingFinished.
    Select(CBm, Field(f, "Mag").toString());
    LoadGoodsCard();
    Ei->setFocus();
}

// Installed on the name field. Returning true swallows the key, so no line break gets into the
// name; an offer has no CB1W, and Enter there breaks the line as usual.
bool TOrderLineDialog::eventFilter(QObject* watched, QEvent* event) {
    // With "1 linijka" Enter in the name goes on to the quantity.
    if (watched == Mn && event->type() == QEvent::KeyPress && CB1W && CB1W->isChecked()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Ei->setFocus();
            Ei->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Keys that return here do not reach QDialog. F3 therefore does nothing on an order, and Escape
// does not close an offer line, which QDialog would otherwise do.
void TOrderLineDialog::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_F12: BZapClick(); return;
        case Qt::Key_F3:
            if (kind_ == OrderKind::Offer) SearchGoods();
            return;
        case Qt::Key_Escape:
            if (kind_ == OrderKind::Order) reject();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter walks through the entry: from the quantity to the price, and from the price to
            // saving. On an offer the discount field saves as well.
            if (focusWidget() == Ec || (kind_ == OrderKind::Offer && focusWidget() == Erab)) {
                BZapClick();
                return;
            }
            if (focusWidget() == Ei) {
                Ec->setFocus();
                return;
            }
            break;
        default: break;
    }
    QDialog::keyPressEvent(e);
}

// accept() and reject() both end here, so the price list is dropped however the dialog closes.
// Line() does not use it, and the fields themselves stay readable for the caller afterwards.
void TOrderLineDialog::done(int r) {
    CBceny.clear();
    QDialog::done(r);
}

}  // namespace trovela
