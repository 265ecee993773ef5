/*
 * Keeps two copies of the same goods fields side by side and works out the net, VAT and gross
 * difference between them. One builder lambda in the constructor makes both sides and fills the
 * member pointers, the second side's object names ending in 2. LoadGoods fills a side from the
 * goods table, and changes to quantity, price or VAT rate lead to ShowDifference, which reads its
 * figures back from the widgets' text. PriceMode must be set before the dialog is shown or goods
 * are loaded, since captions, price column and formula depend on it. Accept only checks the
 * fields; done then hides the dialog and emits the result signals.
 */
#include "purchases/TFKorPoz.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/KeptLooks.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NumberField.h"
#include "core/forms/SteadyLabel.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela::purchasing {

namespace {

using named::Button;

// A group box of the dialog. Its least size is its title's measure (the title's width in the box's
// font as the style frames it) or its contents' least size, whichever is larger; the title's
// measure is taken again only when the title, the font, the style or the box's kind change, not at
// every layout of the dialog (which the totals' changes bring about as the quantities are typed).
class TTitledBox final : public QGroupBox {
  public:
    using QGroupBox::QGroupBox;
    QSize minimumSizeHint() const override {
        const TTitleKey key{title(), font(), style(), isCheckable(), isFlat(), layoutDirection()};
        // The default key has a null style, which a live widget's style() never is, so the first
        // call does measure the title.
        if (!(key == titleKey_)) {
            QStyleOptionGroupBox option;
            initStyleOption(&option);
            const QFontMetrics metrics(fontMetrics());
            int width = metrics.horizontalAdvance(key.title) + metrics.horizontalAdvance(u' ');
            int height = metrics.height();
            if (key.checkable) {
                width += style()->pixelMetric(QStyle::PM_IndicatorWidth, &option);
                width += style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option);
                height = std::max(height, style()->pixelMetric(QStyle::PM_IndicatorHeight, &option));
            }
            // The style adds its frame and margins around the bare text size. The option must be
            // filled from the box first, because the style reads its flags and font metrics.
            titleSize_ =
                style()->sizeFromContents(QStyle::CT_GroupBox, &option, QSize(width, height), this);
            titleKey_ = key;
        }
        // The contents are measured at every call because they can change while the title stays
        // the same. expandedTo takes the larger of each dimension: a title of 120x20 over contents
        // of 90x60 gives 120x60. The call goes to QWidget, past QGroupBox, whose own version would
        // measure the title again.
        return titleSize_.expandedTo(QWidget::minimumSizeHint());
    }

  private:
    struct TTitleKey {
        QString title;
        QFont font;
        const QStyle* style = nullptr;
        bool checkable = false, flat = false;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        // The defaulted comparison covers every field, so a property added to the key takes part
        // in it without further code.
        bool operator==(const TTitleKey&) const = default;
    };
    // Mutable because minimumSizeHint is const and yet stores the measure it took.
    mutable TTitleKey titleKey_;
    mutable QSize titleSize_;
};

// Selects the entry equal to the text, ignoring case. A text that is not listed goes into the edit
// field of an editable combo, while a combo that is not editable ignores it. An empty text that is
// not listed leaves the combo as it was.
void SelectText(QComboBox* c, const QString& text) {
    const int i = c->findText(text, Qt::MatchFixedString);
    if (i >= 0) c->setCurrentIndex(i);
    else if (!text.isEmpty()) c->setCurrentText(text);
}

}  // namespace

TFKorPoz::TFKorPoz(QWidget* parent) : QDialog(parent) {
    setObjectName("TFKorPoz");
    setWindowTitle("Pozycja korekty");
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel("<b> Pozycja korekty</b>", this));

    // Holds the addresses of the member pointers, so that the builder below assigns the members
    // themselves. The sides are given as plain brace lists, so the order of these fields must
    // match the order of the members in both calls.
    struct Side {
        QLineEdit** kod;
        QPushButton** sz;
        QPlainTextEdit** nazw;
        QLineEdit** il;
        QComboBox** jm;
        QLineEdit** ce;
        QLabel** lce;
        QComboBox** vat;
        QLineEdit** pkw;
        QLineEdit** kat;
    };
    auto side = [&](const QString& title, const char* suffix, const QString& szText, Side s) {
        auto* box = new TTitledBox(title, this);
        // An empty suffix starts with its terminating zero, which counts as false: "" gives GB1
        // and "2" gives GB2.
        box->setObjectName(QString("GB") + (suffix[0] ? "2" : "1"));
        auto* g = new QGridLayout(box);
        // Returns a plain QWidget, hence the casts at the calls; each casts back to the type
        // created in that same call.
        auto named = [&](QWidget* w, const char* base) {
            w->setObjectName(QString(base) + suffix);
            return w;
        };
        g->addWidget(new QLabel("Kod towaru", box), 0, 0);
        *s.kod = static_cast<QLineEdit*>(named(new QLineEdit(box), "Ekod"));
        g->addWidget(*s.kod, 0, 1);
        *s.sz = Button(box, suffix[0] ? "Bsz2" : "Bsz", szText);
        g->addWidget(*s.sz, 0, 2);
        g->addWidget(new QLabel("Nazwa", box), 1, 0);
        *s.nazw = static_cast<QPlainTextEdit*>(named(new QPlainTextEdit(box), "Mnazw"));
        (*s.nazw)->setMaximumHeight(46);
        g->addWidget(*s.nazw, 1, 1, 1, 3);
        g->addWidget(new QLabel("Ilość", box), 2, 0);
        *s.il = static_cast<QLineEdit*>(named(new QLineEdit(box), "Eil"));
        MakeNumberField(*s.il);
        g->addWidget(*s.il, 2, 1);
        *s.jm = static_cast<QComboBox*>(named(new QComboBox(box), "CBjm"));
        (*s.jm)->setEditable(true);
        g->addWidget(*s.jm, 2, 2);
        *s.lce = static_cast<QLabel*>(named(new QLabel("Cena netto", box), "Lce"));
        g->addWidget(*s.lce, 3, 0);
        *s.ce = static_cast<QLineEdit*>(named(new QLineEdit(box), "Ece"));
        MakeNumberField(*s.ce);
        g->addWidget(*s.ce, 3, 1);
        *s.vat = static_cast<QComboBox*>(named(new QComboBox(box), "CBvat"));
        g->addWidget(*s.vat, 3, 2);
        g->addWidget(new QLabel("PKWiU", box), 4, 0);
        *s.pkw = static_cast<QLineEdit*>(named(new QLineEdit(box), "Epkw"));
        g->addWidget(*s.pkw, 4, 1);
        g->addWidget(new QLabel("Nr katalogowy", box), 5, 0);
        *s.kat = static_cast<QLineEdit*>(named(new QLineEdit(box), "Ekat"));
        g->addWidget(*s.kat, 5, 1);
        return box;
    };
    auto* sides = new QHBoxLayout;
    sides->addWidget(side("Było ( pozycja na korygowanym dokumencie )", "", "F3 - Szukaj",
                          {&Ekod, &Bsz, &Mnazw, &Eil, &CBjm, &Ece, &Lce, &CBvat, &Epkw, &Ekat}));
    sides->addWidget(side("Winno być", "2", "F4 - Szukaj",
                          {&Ekod2, &Bsz2, &Mnazw2, &Eil2, &CBjm2, &Ece2, &Lce2, &CBvat2, &Epkw2, &Ekat2}));
    v->addLayout(sides);

    auto* extra = new QHBoxLayout;
    Lm = new QLabel("Magazyn", this);
    Lm->setObjectName("Lm");
    CBm = new QComboBox(this);
    CBm->setObjectName("CBm");
    CBpr = new QCheckBox("zwrot procentowy", this);
    CBpr->setObjectName("CBpr");
    Epr = new QLineEdit("100", this);
    Epr->setObjectName("Epr");
    Epr->setMaximumWidth(70);
    MakeNumberField(Epr);
    Lpr = new QLabel("%", this);
    Lpr->setObjectName("Lpr");
    // The list's type is spelled out because the widgets are of different classes, from which no
    // common element type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{Lm, CBm, CBpr, Epr, Lpr}) extra->addWidget(w);
    extra->addStretch(1);
    v->addLayout(extra);

    auto* ro = new TTitledBox(" Różnica po korekcie ", this);
    ro->setObjectName("GBro");
    auto* rg = new QHBoxLayout(ro);
    auto sum = [&](const char* name, const QString& label) {
        rg->addWidget(new QLabel(label, ro));
        // A new total of the same width does not lay the dialog out again.
        QLabel* l = SteadyLabel("0,00");
        l->setObjectName(name);
        // The label sits in a holder of its own, and it is the holder that goes into the layout.
        rg->addWidget(l->parentWidget());
        return l;
    };
    STrn = sum("STrn", "Wartość Netto");
    STrv = sum("STrv", "Wartość VAT");
    STrb = sum("STrb", "Wartość Brutto");
    v->addWidget(ro);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    Bzap = Button(this, "Bzap", "F12 - Zapisz");
    Bkon = Button(this, "Bkon", "   Zakończ");
    bottom->addWidget(Bzap);
    bottom->addWidget(Bkon);
    v->addLayout(bottom);

    // The dialog is shown again for every pair: the widgets that look as they did at its last
    // showing, on its ground or on its group boxes (and the units' fields on their lists, the
    // totals in the holders of their sizes), are copied from kept pictures, at each showing all
    // those in one go.
    auto* looks = new TKeptLooks(this);
    // This block has to follow the building of the widgets: findChildren returns only boxes that
    // already exist, and the totals' pointers are set by then.
    looks->WatchChildren(this);
    for (QGroupBox* box : findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
        looks->WatchChildren(box);
    // lineEdit() is null for a combo that is not editable; the builder made both of these
    // editable.
    for (QComboBox* c : {CBjm, CBjm2}) looks->Watch(c->lineEdit());
    for (QLabel* l : {STrn, STrv, STrb}) looks->Watch(l);
    looks->WatchWindow();
    looks->CoverShowings();

    // Without the dictionaries the combos stay empty of them and ShowDifference reads the rate
    // from the label. The filling comes before the connections below, so it triggers no handler.
    if (dane) {
        for (QComboBox* c : {CBvat, CBvat2}) dane->FillVatRateCombo(c, "SV");
        for (QComboBox* c : {CBjm, CBjm2}) dane->FillDictionaryCombo(c, "JM");
        dane->FillDictionaryCombo(CBm, "MG");
    }

    // Filled while hidden, the dialog works the difference out once, when it is shown.
    const auto changed = [this] {
        if (isVisible()) ShowDifference();
    };
    for (QLineEdit* e : {Eil, Eil2, Ece, Ece2}) connect(e, &QLineEdit::textChanged, this, changed);
    for (QComboBox* c : {CBvat, CBvat2}) connect(c, &QComboBox::currentTextChanged, this, changed);
    // The box itself changes no price; it only shows or hides the percentage field and its sign.
    connect(CBpr, &QCheckBox::toggled, this, [this](bool on) {
        Epr->setVisible(on);
        Lpr->setVisible(on);
    });
    connect(Epr, &QLineEdit::textChanged, this, [this] {
        // isVisibleTo looks at whether the field is hidden within the dialog, so the test does not
        // depend on the dialog being on screen.
        if (Epr->isVisibleTo(this)) ApplyPercentage();
    });
    connect(Bsz, &QPushButton::clicked, this, [this] { Pick(1); });
    connect(Bsz2, &QPushButton::clicked, this, [this] { Pick(2); });
    connect(Ekod2, &QLineEdit::returnPressed, this, [this] {
        // Enter on an unchanged code loads nothing, so a price or quantity edited by hand is kept.
        // The code is remembered after the load, which has put the trimmed text into the field: "
        // A1 " is remembered as "A1".
        if (Ekod2->text() != loadedCode_ && LoadGoods(Ekod2->text().trimmed(), 2)) loadedCode_ = Ekod2->text();
    });
    // setFocus is overloaded, so the version without arguments has to be named for the connection.
    connect(Eil, &QLineEdit::returnPressed, Ece, qOverload<>(&QWidget::setFocus));
    connect(Eil2, &QLineEdit::returnPressed, Ece2, qOverload<>(&QWidget::setFocus));
    connect(Bzap, &QPushButton::clicked, this, [this] {
        if (Accept()) done(1);
    });
    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
}

// Runs at every showing and so picks up the settings, the price mode and the field values as they
// are at that moment.
void TFKorPoz::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CBm->setVisible(MultiWarehouse == "T");
    Lm->setVisible(MultiWarehouse == "T");
    const QString caption = PriceMode == "B" ? "Cena brutto" : "Cena netto";
    Lce->setText(caption);
    Lce2->setText(caption);
    // The code the caller filled in counts as loaded, so Enter on it does not replace the caller's
    // values with those of the goods card.
    loadedCode_ = Ekod2->text();
    Epr->setVisible(CBpr->isChecked());
    Lpr->setVisible(CBpr->isChecked());
    // An empty first name means the first side is still to be chosen, so typing starts there;
    // otherwise it starts at the corrected side.
    if (Mnazw->toPlainText().isEmpty()) Ekod->setFocus();
    else Ekod2->setFocus();
    // Must come before ShowDifference, so that the totals include the price it writes. A
    // percentage that rounds to 100, such as 100.004, leaves the second price as it was filled.
    if (RoundTo(2, VariantToFloat(Epr->text())) != 100) ApplyPercentage();
    ShowDifference();
}

void TFKorPoz::done(int result) {
    // A close destroys the dialog's native window with its backing store, which the next pair's
    // showing would make again; hidden, the dialog keeps them. Hiding ends exec() as a close does.
    setResult(result);
    hide();
    // The base class's done is not called, so its signals are emitted here. accept() and reject()
    // both end in this method; a result other than these two emits finished alone.
    if (result == Accepted)
        emit accepted();
    else if (result == Rejected)
        emit rejected();
    emit finished(result);
}

// Sets the second price to a share of the first: 80.00 at 25 percent gives 20.00. It starts from
// the first side's price each time, so repeated calls do not compound. Writing the field also
// brings the totals up to date while the dialog is visible.
void TFKorPoz::ApplyPercentage() {
    const double pr = VariantToFloat(Epr->text());
    Ece2->setText(FormatAmount(RoundTo(2, VariantToFloat(Ece->text()) * pr / 100)));
}

void TFKorPoz::ShowDifference() {
    auto rate = [](QComboBox* c) {
        const QString label = c->currentText();
        if (dane) return dane->GetVatRatePercent(label);
        // Without the session's dictionaries the label carries its rate ("23%").
        return label.endsWith('%') ? VariantToFloat(label.chopped(1)) : 0.0;
    };
    // Quantities are rounded to three places and prices to two before they are multiplied, so
    // further digits typed by the user do not reach the totals.
    const double q1 = RoundTo(3, VariantToFloat(Eil->text())), p1 = RoundTo(2, VariantToFloat(Ece->text()));
    const double q2 = RoundTo(3, VariantToFloat(Eil2->text())), p2 = RoundTo(2, VariantToFloat(Ece2->text()));
    const double r1 = rate(CBvat), r2 = rate(CBvat2);
    if (PriceMode == "B") {
        const double gross = q2 * p2 - q1 * p1;
        // The VAT contained in a gross amount is gross * (1 - 1 / (1 + rate)): at 23 percent,
        // 123.00 contains 23.00. Each side uses its own rate, so a change of rate alone still
        // gives a difference.
        const double vat = q2 * p2 * (1 - 1 / (r2 / 100 + 1)) - q1 * p1 * (1 - 1 / (r1 / 100 + 1));
        STrb->setText(FormatAmount(gross));
        STrv->setText(FormatAmount(vat));
        // Net is derived from the two totals as displayed, not from the unrounded values, so that
        // the three figures on screen add up.
        STrn->setText(FormatAmount(RoundTo(2, VariantToFloat(STrb->text())) -
                                   RoundTo(2, VariantToFloat(STrv->text()))));
    } else {
        const double net = q2 * p2 - q1 * p1;
        // Ten pieces at 5.00 corrected to eight, both at 23 percent, give a net of -10.00, VAT of
        // -2.30 and, from those displayed figures, a gross of -12.30.
        const double vat = RoundTo(2, r2) / 100 * q2 * p2 - RoundTo(2, r1) / 100 * q1 * p1;
        STrn->setText(FormatAmount(net));
        STrv->setText(FormatAmount(vat));
        STrb->setText(FormatAmount(RoundTo(2, VariantToFloat(STrn->text())) +
                                   RoundTo(2, VariantToFloat(STrv->text()))));
    }
}

// An empty code, a failed query and a code without a row all return false before any field is
// touched, so the side keeps its contents.
bool TFKorPoz::LoadGoods(const QString& code, int side) {
    if (code.isEmpty()) return false;
    QString sql = "SELECT * FROM " + Tab("towary") + " WHERE Kod = ? AND Anul <> ?";
    QVariantList params{code, QString("T")};
    // The warehouse condition and its parameter are added together, since the placeholders are
    // matched by position.
    if (MultiWarehouse == "T") {
        sql += " AND Mag = ?";
        params << CBm->currentText();
    }
    TDataSet ds;
    if (!OpenQuery(ds, sql, params) || ds.Eof()) return false;
    // The conditional expressions below choose the widget or the member itself, so one body serves
    // both sides. The quantity starts again at 1, and a price mode other than "N" takes the price
    // from CB1.
    const bool two = side == 2;
    (two ? Ekod2 : Ekod)->setText(code);
    (two ? Mnazw2 : Mnazw)->setPlainText(ds.Field("Nazw").toString());
    (two ? Eil2 : Eil)->setText(FormatQuantity(1.0));
    (two ? Ece2 : Ece)->setText(FormatAmount(ds.Field(PriceMode != "N" ? "CB1" : "CN1").toDouble()));
    SelectText(two ? CBjm2 : CBjm, ds.Field("JM").toString());
    SelectText(two ? CBvat2 : CBvat, ds.Field("NVAT").toString());
    (two ? Epkw2 : Epkw)->setText(ds.Field("Pkw").toString());
    (two ? Ekat2 : Ekat)->setText(ds.Field("Kat").toString());
    (two ? PurchasePriceAfter : PurchasePriceBefore) = ds.Field("Cz").toDouble();
    // Called directly because the change handlers skip their work while the dialog is hidden.
    ShowDifference();
    return true;
}

void TFKorPoz::Pick(int side) {
    QDialog* list = EnsureFwybTow();
    if (!list) return ShowNotice(NotAvailableText("TOW"));
    if (ShowModal(list) != QDialog::Accepted) return;
    // The focus moves on to the quantity only when the chosen code was loaded.
    if (LoadGoods(Field(list, "Kod").toString(), side)) (side == 2 ? Eil2 : Eil)->setFocus();
}

// Stops at the first failed check, and the caller then keeps the dialog open.
bool TFKorPoz::Accept() {
    if (!CheckNumberFields({Eil, Ece, Eil2, Ece2})) return false;
    // The second code is required only if the first side has one and the warehouse is enabled;
    // otherwise a line described by name alone passes.
    if (Ekod2->text().trimmed().isEmpty() && !Ekod->text().trimmed().isEmpty() && WarehouseEnabled == "T") {
        MH("Należy wprowadzić Kod towaru/usługi", Ekod2);
        return false;
    }
    // From here on only the corrected side is checked.
    if (Mnazw2->toPlainText().trimmed().isEmpty()) {
        MH("Należy wprowadzić Nazwę", Mnazw2);
        return false;
    }
    if (CBjm2->currentText().trimmed().isEmpty()) {
        MH("Należy wprowadzić JM", CBjm2);
        return false;
    }
    if (CBvat2->currentText().trimmed().isEmpty()) {
        MH("Należy wprowadzić VAT", CBvat2);
        return false;
    }
    return true;
}

void TFKorPoz::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F3: return Pick(1);
    case Qt::Key_F4: return Pick(2);
    // Goes through the button, so the key takes the same path as a click and does nothing while
    // the button is disabled.
    case Qt::Key_F12: return Bzap->click();
    default: QDialog::keyPressEvent(e);
    }
}

}  // namespace trovela::purchasing
