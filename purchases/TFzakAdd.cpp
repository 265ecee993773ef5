/*
 * Builds the purchase entry window and keeps its form, its line list and the stored draft in step
 * while a purchase is typed, changed or imported. FormShow fills the lists and then either starts
 * an empty purchase or loads a stored one; both end with draft_ begun for DocID. Lines are written
 * to the database as they are entered, so the header is written first, and lines_ is the copy the
 * grid and the sums are made from. Totals flow one way: lines_ to the line sums, to the fields by
 * VAT class, to the invoice value and the proposed payment. Handlers that would react to values
 * set by the program are held off by loading_. BzapClick checks and saves the whole, while done
 * finishes or discards a draft left unsaved.
 */
#include "purchases/TFzakAdd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <bit>

#include "clients/ClientRecord.h"
#include "core/forms/LineGrid.h"
#include "sales/editor/SalesRecord.h"
#include "core/Dates.h"
#include "core/DraftCommit.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Spreadsheet.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "core/UiHelpers.h"
#include "dictionaries/ExchangeRates.h"
#include "core/forms/NumberField.h"
#include "core/forms/ScrollBarGround.h"
#include "core/forms/SqlRowModel.h"
#include "exchange/import/TFimpXL.h"
#include "goods/GoodsListQuery.h"
#include "goods/TFetykietyT.h"
#include "printing/preview/DocumentPrints.h"
#include "purchases/GoodsReceipt.h"
#include "purchases/PurchaseImport.h"
#include "purchases/PurchaseLine.h"
#include "purchases/TFdokPZW.h"
#include "purchases/TFzakPoz.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

double R2(double x) { return RoundTo(2, x); }
// A field's number. Its text reads as the same number every time: a text read before is not parsed
// again (each line reads the totals' fields back after writing them).
double Num(const QLineEdit* e) {
    static QHash<QString, double> read;
    const QString text = e->text();
    const auto known = read.constFind(text);
    if (known != read.cend()) return *known;
    // At 1024 texts the whole store is emptied rather than trimmed. That costs a few parses and
    // nothing else, since an entry can always be worked out again from its text. The store is
    // shared by all fields: the same text in a net and a gross field is parsed once.
    if (read.size() >= 1024) read.clear();
    const double value = VariantToFloat(text);
    read.insert(text, value);
    return value;
}
// An amount's text. The totals show the same amounts again at every line (the classes without
// lines show zero): an amount formatted before is not formatted again.
QString Money(double x) {
    static QHash<quint64, QString> made;
    // The key is the bit pattern of the number, so no two doubles are compared for equality.
    // Values that differ in their last bit, or 0 and -0, get entries of their own and are each
    // formatted by themselves, so a near match cannot bring back a neighbour's text.
    const quint64 key = std::bit_cast<quint64>(x);
    const auto known = made.constFind(key);
    if (known != made.cend()) return *known;
    if (made.size() >= 1024) made.clear();
    return *made.insert(key, FormatAmount(x));
}
// A figure shown again: the field is set (and laid out) only when its text changes.
void Show(QLineEdit* e, const QString& text) {
    // Besides the layout, skipping an equal text keeps the field's cursor, selection and undo
    // history, which setText would reset.
    if (e->text() != text) e->setText(text);
}

// The object name matters beyond style sheets: BzapClick finds the field to point at with
// findChild, by the name the save check returns. Renaming a control here without the check leaves
// the message without its field.
QLineEdit* Edit(QWidget* p, const char* name, bool number = false) {
    auto* e = new QLineEdit(p);
    e->setObjectName(name);
    if (number) MakeNumberField(e);
    return e;
}
QComboBox* Combo(QWidget* p, const char* name, bool editable = false) {
    auto* c = new QComboBox(p);
    c->setObjectName(name);
    c->setEditable(editable);
    return c;
}
QPushButton* Button(QWidget* p, const char* name, const QString& text) {
    auto* b = new QPushButton(text, p);
    b->setObjectName(name);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // one of them. keyPressEvent counts on no button of the editor taking Enter while a field is
    // being filled in.
    b->setAutoDefault(false);
    return b;
}
QCheckBox* Check(QWidget* p, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, p);
    c->setObjectName(name);
    return c;
}
QDateEdit* Date(QWidget* p, const char* name) {
    auto* d = new QDateEdit(QDate::currentDate(), p);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat("dd.MM.yyyy");
    return d;
}
QLabel* Label(QWidget* p, const char* name, const QString& text = {}) {
    auto* l = new QLabel(text, p);
    l->setObjectName(name);
    return l;
}
// The stored form of a date is eight digits, year first, so stored dates compare as text in
// calendar order. SetStored below is its counterpart.
QString Stored(const QDateEdit* d) { return d->date().toString("yyyyMMdd"); }
// Reads only the first eight characters, so a stored value with a time after the date still works.
// An empty or unreadable value leaves the field at the date it already shows, instead of blanking
// it.
void SetStored(QDateEdit* d, const QString& s) {
    const QDate day = QDate::fromString(s.left(8), "yyyyMMdd");
    if (day.isValid()) d->setDate(day);
}
// The list is emptied even when there is no data module to fill it from, so callers that need an
// entry must add their own, as FormShow does for the currency. emptyFirst has no effect for the
// VAT rates, which go through a filler of their own.
void FillDict(QComboBox* c, const QString& kind, bool emptyFirst = false) {
    c->clear();
    if (!dane) return;
    if (kind == "SV") dane->FillVatRateCombo(c, kind);
    else dane->FillDictionaryCombo(c, kind, {}, emptyFirst);
}

// The grid's column header keeps the size its sections' texts need until something it is made
// from changes: a row added lays the grid out again, and a header with a stretched column forgets
// its size at every layout, measuring each section's text anew to find the same height.
class TKeptHintHeader final : public QHeaderView {
  public:
    explicit TKeptHintHeader(Qt::Orientation orientation, QWidget* parent)
        : QHeaderView(orientation, parent) {}
    QSize sizeHint() const override {
        Key now = Current();
        // An invalid size means nothing is kept. Otherwise the kept size holds as long as the key
        // made now equals the key it was measured with; hiding the currency columns in ApplyOrigin
        // changes the key, so the header is measured again at the next request.
        if (!hint_.isValid() || now != key_) {
            hint_ = QHeaderView::sizeHint();
            key_ = std::move(now);
        }
        return hint_;
    }
    // The old model's connection is cut before the new model is set, or a text changed in a model
    // no longer shown would still drop the kept size. At the first call the connection is empty,
    // and disconnecting it does nothing.
    void setModel(QAbstractItemModel* model) override {
        Forget();
        QObject::disconnect(headerData_);
        QHeaderView::setModel(model);
        if (model)
            headerData_ = QObject::connect(model, &QAbstractItemModel::headerDataChanged, this,
                                           [this] { Forget(); });
    }

  protected:
    // These events change how wide or high a text comes out without touching the model or the
    // sections, so the key alone would not notice them. The size is dropped before the base class
    // handles the event, so a size asked for during that handling is already measured anew.
    bool event(QEvent* e) override {
        switch (e->type()) {
            case QEvent::FontChange:
            case QEvent::StyleChange:
            case QEvent::Polish:
            case QEvent::LocaleChange:
            case QEvent::LayoutDirectionChange:
            case QEvent::ApplicationFontChange:
            case QEvent::ScreenChangeInternal:
                Forget();
                break;
            default:
                break;
        }
        return QHeaderView::event(e);
    }

  private:
    // What the size is measured from besides the texts (a change of a text is told): the model,
    // the sections shown and the sort indicator.
    struct Key {
        const QAbstractItemModel* model = nullptr;
        QList<bool> hidden;
        bool sortShown = false;
        int sortSection = -1;
        bool operator!=(const Key& o) const {
            return model != o.model || hidden != o.hidden || sortShown != o.sortShown ||
                   sortSection != o.sortSection;
        }
    };
    // Collects the state by asking every section whether it is hidden, which is far cheaper than
    // measuring the texts. Anything else that comes to influence the size must either be added
    // here and to the comparison, or call Forget.
    Key Current() const {
        Key k;
        k.model = model();
        k.hidden.resize(count());
        for (int i = 0; i < count(); ++i) k.hidden[i] = isSectionHidden(i);
        k.sortShown = isSortIndicatorShown();
        k.sortSection = sortIndicatorSection();
        return k;
    }
    void Forget() { hint_ = QSize(); }
    mutable QSize hint_;
    mutable Key key_;
    QMetaObject::Connection headerData_;
};

// The band of the panel's text above the pages. Its label's text changes at every line (the count
// and the total), and a new text asks for the window's layout again, measuring the text, though
// the label's sizes hardly ever bind: the window is as wide as its pages need. The band lays the
// label out itself and passes its sizes on (asking for the layout again) only when they may bind:
// a text that may be as wide as the pages' least width, or sizes told before that were, or a text
// of another kind than one line of plain text in the label's font (another height).
class TLabelBand final : public QWidget {
  public:
    // Takes the label over as its child and its size policy with it, so the layout treats the band
    // as it would the label. The pages are only looked at, not owned; both belong to the same
    // central widget. The first Tell records the sizes against which later texts are compared.
    TLabelBand(QLabel* label, QWidget* pages, QWidget* parent)
        : QWidget(parent), label_(label), pages_(pages) {
        label_->setParent(this);
        label_->installEventFilter(this);
        setSizePolicy(label_->sizePolicy());
        Tell();
    }
    QSize sizeHint() const override { return label_->sizeHint(); }
    QSize minimumSizeHint() const override { return label_->minimumSizeHint(); }

  protected:
    bool event(QEvent* e) override {
        // A new text of the label asks its band (which has no layout) to lay it out.
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show) Follow();
        return QWidget::event(e);
    }
    // The event is only observed: the base result is returned, so the label still handles its own
    // font or style change. Clearing oneLine_ makes the next Follow measure the label in full.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == label_ && (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange))
            oneLine_ = false;  // the height of a line told before may be another one now
        return QWidget::eventFilter(o, e);
    }
    void resizeEvent(QResizeEvent* e) override {
        label_->setGeometry(rect());
        QWidget::resizeEvent(e);
    }

  private:
    void Follow() {
        // The quick way out needs all three: the sizes last told were for one plain line, the new
        // text is one too, and neither can be the widest thing in the window. If one fails, the
        // label is measured, and the layout is asked for again only when its sizes really differ.
        if (oneLine_ && OneLine() && Narrow()) return;
        const QSize hint = label_->sizeHint(), minimum = label_->minimumSizeHint();
        const bool changed = hint != hint_ || minimum != minimum_;
        Tell(hint, minimum);
        if (changed) updateGeometry();
    }
    void Tell() { Tell(label_->sizeHint(), label_->minimumSizeHint()); }
    void Tell(const QSize& hint, const QSize& minimum) {
        hint_ = hint;
        minimum_ = minimum;
        oneLine_ = OneLine();
    }
    // One line of plain text, every character in the label's font.
    bool OneLine() const {
        // An empty text does not count as a line. The label starts empty, so its first real text
        // always takes the full measurement, and only the texts after it can use the quick way.
        // Characters missing from the label's font are refused because a substitute font may be
        // taller.
        const QString text = label_->text();
        if (text.isEmpty() || label_->wordWrap() || label_->textFormat() == Qt::RichText ||
            label_->textFormat() == Qt::MarkdownText ||
            (label_->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return false;
        const QFontMetrics fm = label_->fontMetrics();
        for (const QChar c : text)
            if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
                c == QChar::ParagraphSeparator || !fm.inFont(c))
                return false;
        return true;
    }
    // The text, however its letters are set (each letter's own width and a quarter more), and the
    // sizes told before are narrower than the pages' least width: the window's least width is the
    // pages' and the label's height one line's, whatever the text.
    bool Narrow() const {
        const QFontMetrics fm = label_->fontMetrics();
        int letters = 0;
        for (const QChar c : label_->text()) letters += fm.horizontalAdvance(c);
        const QMargins m = label_->contentsMargins();
        // An upper estimate rather than a measurement. With letters adding up to 400, no margins
        // or frame, the indent at -1 and an x of 7, it comes to 400 + 100 + 1 + 7 + 16 = 524;
        // pages at least 900 wide then leave the text without influence. Too high an estimate only
        // costs a full measurement, too low a one would clip the text.
        const int widest = letters + letters / 4 + 2 * label_->margin() +
                           std::abs(label_->indent()) + fm.horizontalAdvance(u'x') +
                           2 * label_->frameWidth() + m.left() + m.right() + 16;
        const int room = pages_->minimumSizeHint().width();
        // The sizes told earlier are tested as well as the new text. If an earlier wide text had
        // set the window's least width, a short one must still go through Follow to release it.
        return widest < room && hint_.width() < room && minimum_.width() < room;
    }
    QLabel* label_;
    QWidget* pages_;
    QSize hint_, minimum_;  // the label's sizes when the band last passed them on
    bool oneLine_ = false;  // ... for one line of plain text in the label's font
};

}  // namespace

// Makes the controls and their connections once; no purchase is read here. FormShow fills the
// lists and the values at each opening. The starting checks and list entries are set before the
// connections are made, so none of the handlers below runs while the form is half built.
TFzakAdd::TFzakAdd(QWidget* parent) : TEntryDialog(parent) {
    setWindowTitle("Zakup");
    auto* central = new QWidget(this);
    auto* cv = new QVBoxLayout(central);
    cv->setContentsMargins(0, 0, 0, 0);
    Lpanel = Label(central, "Lpanel");
    PageC = new QTabWidget(central);
    PageC->setObjectName("PageC");
    cv->addWidget(new TLabelBand(Lpanel, PageC, central));
    cv->addWidget(PageC, 1);

    // ---- page 1: header
    auto* p1 = new QWidget;
    auto* g1 = new QGridLayout(p1);
    auto* num = new QGroupBox("Rejestr i numer", p1);
    auto* gn = new QGridLayout(num);
    CBr = Combo(num, "CBr");
    Enr = Edit(num, "Enr");
    MakeNumberField(Enr, true);
    STnrr = Label(num, "STnrr");
    DTwy = Date(num, "DTwy");
    gn->addWidget(new QLabel("Rejestr", num), 0, 0);
    gn->addWidget(CBr, 0, 1);
    gn->addWidget(new QLabel("Nr", num), 0, 2);
    gn->addWidget(Enr, 0, 3);
    gn->addWidget(STnrr, 1, 0, 1, 2);
    gn->addWidget(new QLabel("Data otrzymania", num), 1, 2);
    gn->addWidget(DTwy, 1, 3);
    g1->addWidget(num, 0, 0);

    auto* sup = new QGroupBox("Dostawca", p1);
    auto* gs = new QGridLayout(sup);
    ENIP = Edit(sup, "ENIP");
    Enipx = Edit(sup, "Enipx");
    Enipx->setMaxLength(2);
    Enipx->setToolTip("Prefiks kraju wymagany przy fakturze Eksportowej");
    Ealias = Edit(sup, "Ealias");
    Ealias->setPlaceholderText("( Do szybkiego szukania )");
    En1 = Edit(sup, "En1");
    Ekp = Edit(sup, "Ekp");
    Emi = Edit(sup, "Emi");
    Eul = Edit(sup, "Eul");
    CBgk = Combo(sup, "CBgk");
    // The client group is not shown, but the list is not idle: FillSupplierFromClient sets it from
    // the client's card and SaveRequest passes it on with the supplier's other data.
    CBgk->hide();
    Bszkli = Button(sup, "Bszkli", "F3 - Szukaj");
    Bedykli = Button(sup, "Bedykli", "F4 - Edytuj");
    Bdodkli = Button(sup, "Bdodkli", "F5 - Nowy");
    gs->addWidget(new QLabel("NIP", sup), 0, 0);
    gs->addWidget(Enipx, 0, 1);
    gs->addWidget(ENIP, 0, 2);
    gs->addWidget(new QLabel("Skrót", sup), 1, 0);
    gs->addWidget(Ealias, 1, 1, 1, 2);
    gs->addWidget(new QLabel("Nazwa", sup), 2, 0);
    gs->addWidget(En1, 2, 1, 1, 2);
    gs->addWidget(new QLabel("Kod, miasto", sup), 3, 0);
    gs->addWidget(Ekp, 3, 1);
    gs->addWidget(Emi, 3, 2);
    gs->addWidget(new QLabel("Ulica", sup), 4, 0);
    gs->addWidget(Eul, 4, 1, 1, 2);
    auto* sb = new QHBoxLayout;
    for (QPushButton* b : {Bszkli, Bedykli, Bdodkli}) sb->addWidget(b);
    gs->addLayout(sb, 5, 0, 1, 3);
    g1->addWidget(sup, 1, 0, 2, 1);
    g1->setRowStretch(3, 1);

    auto* inv = new QGroupBox("Faktura dostawcy", p1);
    auto* gi = new QGridLayout(inv);
    EFa = Edit(inv, "EFa");
    DTfa = Date(inv, "DTfa");
    CBfp = Combo(inv, "CBfp", true);
    Edni = Edit(inv, "Edni");
    MakeNumberField(Edni, true);
    DTpl = Date(inv, "DTpl");
    Rkik = new QRadioButton("Krajowa", inv);
    Rkik->setObjectName("Rkik");
    Rkiu = new QRadioButton("UE", inv);
    Rkiu->setObjectName("Rkiu");
    Rkii = new QRadioButton("Import", inv);
    Rkii->setObjectName("Rkii");
    CBNB = Combo(inv, "CBNB");
    CBNB->addItems({"netto", "brutto"});
    STNB = Label(inv, "STNB", "netto");
    gi->addWidget(new QLabel("Nr faktury", inv), 0, 0);
    gi->addWidget(EFa, 0, 1, 1, 2);
    gi->addWidget(new QLabel("Data wystawienia", inv), 1, 0);
    gi->addWidget(DTfa, 1, 1);
    gi->addWidget(new QLabel("Forma płatności", inv), 2, 0);
    gi->addWidget(CBfp, 2, 1);
    gi->addWidget(new QLabel("Dni", inv), 2, 2);
    gi->addWidget(Edni, 2, 3);
    gi->addWidget(new QLabel("Termin zapłaty", inv), 3, 0);
    gi->addWidget(DTpl, 3, 1);
    gi->addWidget(Rkik, 4, 0);
    gi->addWidget(Rkiu, 4, 1);
    gi->addWidget(Rkii, 4, 2);
    gi->addWidget(new QLabel("Ceny", inv), 5, 0);
    gi->addWidget(CBNB, 5, 1);
    gi->addWidget(STNB, 5, 2);
    g1->addWidget(inv, 0, 1, 2, 1);

    auto* PageCo = new QTabWidget(p1);
    PageCo->setObjectName("PageCo");
    auto* cur = new QWidget;
    auto* gc = new QGridLayout(cur);
    CBwal = Combo(cur, "CBwal", true);
    Ekur = Edit(cur, "Ekur", true);
    DTkur = Date(cur, "DTkur");
    ENBP = Edit(cur, "ENBP");
    Eclo = Edit(cur, "Eclo", true);
    Bkurs = Button(cur, "Bkurs", "waluty i kursy");
    gc->addWidget(new QLabel("Waluta", cur), 0, 0);
    gc->addWidget(CBwal, 0, 1);
    gc->addWidget(new QLabel("Kurs", cur), 0, 2);
    gc->addWidget(Ekur, 0, 3);
    gc->addWidget(new QLabel("z dnia", cur), 1, 0);
    gc->addWidget(DTkur, 1, 1);
    gc->addWidget(new QLabel("Tabela NBP", cur), 1, 2);
    gc->addWidget(ENBP, 1, 3);
    gc->addWidget(new QLabel("Cło", cur), 2, 0);
    gc->addWidget(Eclo, 2, 1);
    gc->addWidget(Bkurs, 2, 3);

    auto* rates = new QGroupBox("Wartości wg stawek VAT", p1);
    auto* gr = new QGridLayout(rates);
    gr->addWidget(new QLabel("Netto", rates), 0, 1);
    gr->addWidget(new QLabel("VAT", rates), 0, 2);
    gr->addWidget(new QLabel("Brutto", rates), 0, 3);
    Csv2 = Combo(rates, "Csv2");
    Csv1 = Combo(rates, "Csv1");
    Csv0 = Combo(rates, "Csv0");
    Csv4 = Combo(rates, "Csv4");
    N2 = Edit(rates, "N2", true);
    V2 = Edit(rates, "V2", true);
    B2 = Edit(rates, "B2", true);
    N1 = Edit(rates, "N1", true);
    V1 = Edit(rates, "V1", true);
    B1 = Edit(rates, "B1", true);
    N0 = Edit(rates, "N0", true);
    B0 = Edit(rates, "B0", true);
    N4 = Edit(rates, "N4", true);
    V4 = Edit(rates, "V4", true);
    B4 = Edit(rates, "B4", true);
    // The four arrays run in step, one index for one row of the table: class 2, 1, 0 and then 4.
    // The zero class has no VAT field, hence the null pointer that the loop has to test before
    // placing it.
    QComboBox* cs[4] = {Csv2, Csv1, Csv0, Csv4};
    QLineEdit* rn[4] = {N2, N1, N0, N4};
    QLineEdit* rv[4] = {V2, V1, nullptr, V4};
    QLineEdit* rb[4] = {B2, B1, B0, B4};
    for (int i = 0; i < 4; ++i) {
        gr->addWidget(cs[i], i + 1, 0);
        gr->addWidget(rn[i], i + 1, 1);
        if (rv[i]) gr->addWidget(rv[i], i + 1, 2);
        gr->addWidget(rb[i], i + 1, 3);
    }
    CBpozy2 = Check(rates, "CBpozy2", "Licz z pozycji");
    gr->addWidget(CBpozy2, 5, 0, 1, 2);
    g1->addWidget(rates, 0, 2, 2, 1);

    auto* opt = new QWidget;
    auto* go = new QGridLayout(opt);
    Erab = Edit(opt, "Erab", true);
    Brab = Button(opt, "Brab", "Przelicz");
    Ezam = Edit(opt, "Ezam");
    Edef = Edit(opt, "Edef");
    CBko = Combo(opt, "CBko", true);
    CBzk = Check(opt, "CBzk", "zakup kosztowy");
    CKP11 = Check(opt, "CKP11", "Koszt uboczny (KPiR kol. 11)");
    CKPn = Check(opt, "CKPn", "KPiR - nie liczyć");
    M1 = new QPlainTextEdit(opt);
    M1->setObjectName("M1");
    M1->setMaximumHeight(50);
    go->addWidget(new QLabel("Rabat do faktury %", opt), 0, 0);
    go->addWidget(Erab, 0, 1);
    go->addWidget(Brab, 0, 2);
    go->addWidget(new QLabel("Zamówienie", opt), 1, 0);
    go->addWidget(Ezam, 1, 1, 1, 2);
    go->addWidget(new QLabel("Pole defin.", opt), 2, 0);
    go->addWidget(Edef, 2, 1, 1, 2);
    go->addWidget(CBko, 3, 0);
    go->addWidget(CBzk, 3, 1, 1, 2);
    go->addWidget(CKP11, 4, 0);
    go->addWidget(CKPn, 4, 1, 1, 2);
    go->addWidget(M1, 5, 0, 1, 3);

    auto* farm = new QWidget;
    auto* gf = new QGridLayout(farm);
    CBRR = Check(farm, "CBRR", "Zakup od Rolnika");
    Egosp = Edit(farm, "Egosp");
    Erdow = Edit(farm, "Erdow");
    Erdn = Edit(farm, "Erdn");
    Erprz = Edit(farm, "Erprz");
    Erba = Edit(farm, "Erba");
    Ernr = Edit(farm, "Ernr");
    Erdz = Edit(farm, "Erdz");
    CBfundRR = Check(farm, "CBfundRR", "Fundusz promocji prod. r-s.");
    CBfund1z = Check(farm, "CBfund1z", "Zaokrąglać do 1zł");
    CBrr14 = Check(farm, "CBrr14", "Umowa > 14dni");
    gf->addWidget(CBRR, 0, 0);
    gf->addWidget(new QLabel("Nr gospodarstwa", farm), 0, 1);
    gf->addWidget(Egosp, 0, 2);
    const QList<QPair<QString, QLineEdit*>> ff{{"Dowód", Erdow}, {"Wydany dnia", Erdn},
                                                {"Przez", Erprz}, {"Bank", Erba},
                                                {"Nr konta", Ernr}, {"Data zakupów", Erdz}};
    // Three pairs of caption and field to a row, starting at row 1. For i = 4, the account number,
    // the row is 1 + 4 / 3 = 2, the caption's column (4 % 3) * 2 = 2 and the field's column 3.
    for (int i = 0; i < ff.size(); ++i) {
        gf->addWidget(new QLabel(ff[i].first, farm), 1 + i / 3, (i % 3) * 2);
        gf->addWidget(ff[i].second, 1 + i / 3, (i % 3) * 2 + 1);
    }
    gf->addWidget(CBfundRR, 3, 0, 1, 2);
    gf->addWidget(CBfund1z, 3, 2, 1, 2);
    gf->addWidget(CBrr14, 3, 4, 1, 2);
    PageCo->addTab(opt, "Opcje  ");
    PageCo->addTab(cur, "Import  ");
    PageCo->addTab(farm, "Zakup od Rolnika   ");
    g1->addWidget(PageCo, 2, 1, 1, 2);
    PageC->addTab(p1, " 1. Nagłówek ");

    // ---- page 2: lines
    auto* p2 = new QWidget;
    auto* v2 = new QVBoxLayout(p2);
    auto* bar = new QHBoxLayout;
    BpozR = Button(p2, "BpozR", "F6 - Dodaj nowy");
    Bkart = Button(p2, "Bkart", "F7 - Dodaj z Kartoteki");
    Bss = Button(p2, "Bss", "F8 - Dodaj Szybko");
    Bimp = Button(p2, "Bimp", "Import z pliku");
    auto* menu = new QMenu(Bimp);
    menu->setObjectName("pmImp");
    menu->addAction("Import pozycji z pliku EXCEL", this, [this] { ImportSpreadsheet(); })
        ->setObjectName("ImportpozycjizplikuEXCELLa1");
    menu->addAction("Import z programu KAMSOFT", this, [this] { ImportKamsoft(); })
        ->setObjectName("ImportzprogramuKAMSOFT1");
    Bimp->setMenu(menu);
    BzmPoz = Button(p2, "BzmPoz", "Zmień");
    BusPoz = Button(p2, "BusPoz", "Usuń");
    BPZ = Button(p2, "BPZ", "Import z PZ");
    BPZdru = Button(p2, "BPZdru", "Drukuj PZ");
    BdruEty = Button(p2, "BdruEty", "Etykiety");
    for (QPushButton* b : {BpozR, Bkart, Bss, Bimp, BPZ, BzmPoz, BusPoz, BPZdru, BdruEty}) bar->addWidget(b);
    bar->addStretch(1);
    v2->addLayout(bar);
    PanKa = new QGroupBox("Kartoteka towarów", p2);
    PanKa->setObjectName("PanKa");
    auto* gk = new QGridLayout(PanKa);
    PageSz = Combo(PanKa, "PageSz");
    PageSz->addItems({"Kod towaru  ", "Nazwa  ", "Nr katalogowy  "});
    Esz = Edit(PanKa, "Esz");
    CBro = Combo(PanKa, "CBro");
    CBro->addItems({"-->Wszystkie", "Towary", "Usługi"});
    CBgr = Combo(PanKa, "CBgr");
    CBpr = Combo(PanKa, "CBpr");
    CBma = Combo(PanKa, "CBma");
    CZamKa = Button(PanKa, "CZamKa", "Ukryj");
    BkaV = Button(PanKa, "BkaV", "...");
    BkaV->setToolTip("Pokaż pozycję kartoteki");
    gk->addWidget(PageSz, 0, 0);
    gk->addWidget(Esz, 0, 1);
    gk->addWidget(CBro, 0, 2);
    gk->addWidget(CBgr, 0, 3);
    gk->addWidget(CBpr, 0, 4);
    gk->addWidget(CBma, 0, 5);
    gk->addWidget(BkaV, 0, 6);
    gk->addWidget(CZamKa, 0, 7);
    gk->setColumnStretch(1, 2);
    DBG = new QTableView(PanKa);
    DBG->setObjectName("DBG");
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG->verticalHeader()->hide();
    DBG->setMinimumHeight(120);
    catalogue_ = new TSqlRowModel(this);
    catalogue_->SetIdField("ID");
    QList<TColumn> cols;
    cols << TColumn{"Kod", "Kod towaru", 110} << TColumn{"Nazw", "Nazwa towaru", 320}
         << TColumn{"Kat", "Nr Katalogowy", 110};
    TColumn price{"Cz", "Cena", 90, Qt::AlignRight | Qt::AlignVCenter};
    // Shows the card's price in the purchase's currency, using the net or gross price by the
    // current basis. A card in another currency is divided by the rate per unit: 430.00 at 4.30
    // shows as 100.00. A card without a currency, or with the purchase's own, and a rate of 0
    // leave the price as stored. The form is read when the text is made, so a later change of rate
    // needs no new columns.
    price.text = [this](const TSqlRow& r) {
        double p = PriceBasis == "B" ? r.Float("CzB") : r.Float("Cz");
        const double rate = RateValue();
        if (r.Str("Wal") != CBwal->currentText() && !r.Str("Wal").isEmpty() && rate != 0)
            p /= RatePerUnit(rate, RateUnitsValue());
        return Money(p);
    };
    TColumn stock{"STAN", "Stan", 70, Qt::AlignRight | Qt::AlignVCenter};
    stock.format = [](const QVariant& v) { return FormatQuantity(v); };
    cols << price << stock << TColumn{"Mag", "Mag", 40};
    catalogue_->SetColumns(cols);
    DBG->setModel(catalogue_);
    DBG->horizontalHeader()->setStretchLastSection(true);
    CBgrd = Check(PanKa, "CBgrd", "Drzewko grup");
    TVg = new QTreeWidget(PanKa);
    TVg->setObjectName("TVg");
    TVg->setHeaderHidden(true);
    TVg->setMaximumWidth(260);
    TVg->hide();
    gk->addWidget(CBgrd, 2, 0);
    gk->addWidget(TVg, 1, 0);
    gk->addWidget(DBG, 1, 1, 1, 7);
    PanKa->hide();
    v2->addWidget(PanKa, 1);
    PanSs = new QGroupBox("Dodaj szybko (tylko pozycje zapisane w kartotece)", p2);
    PanSs->setObjectName("PanSs");
    auto* gq = new QGridLayout(PanSs);
    CBm = Combo(PanSs, "CBm");
    Ekod = Edit(PanSs, "Ekod");
    Enazw = Edit(PanSs, "Enazw");
    Ec = Edit(PanSs, "Ec", true);
    CBsv = Combo(PanSs, "CBsv", true);
    CBJM = Combo(PanSs, "CBJM", true);
    Ei = Edit(PanSs, "Ei", true);
    BDods = Button(PanSs, "BDods", "Dopisz do Faktury");
    BzamkSS = Button(PanSs, "BzamkSS", "Ukryj");
    const QList<QPair<QString, QWidget*>> qf{{"Mag", CBm}, {"Kod", Ekod},  {"Nazwa", Enazw},
                                              {"Cena", Ec}, {"VAT", CBsv}, {"JM", CBJM},
                                              {"Ilość", Ei}};
    for (int i = 0; i < qf.size(); ++i) {
        gq->addWidget(new QLabel(qf[i].first, PanSs), 0, i);
        gq->addWidget(qf[i].second, 1, i);
    }
    gq->setColumnStretch(2, 3);
    gq->addWidget(BDods, 1, int(qf.size()));
    gq->addWidget(BzamkSS, 1, int(qf.size()) + 1);
    PanSs->hide();
    v2->addWidget(PanSs);
    // The column numbers are used elsewhere as plain figures: 3 is stretched, 8 and 9 are hidden
    // for a domestic purchase, 11 changes its caption with the price basis, and ShowLineRow fills
    // 0 to 11 in this order. Moving a column means changing all of these places.
    SG = new TLineItemGrid(0, 12, p2);
    SG->setObjectName("SG");
    {
        // The header a table view makes for itself, keeping its size (above).
        QHeaderView* made = SG->horizontalHeader();
        auto* header = new TKeptHintHeader(Qt::Horizontal, SG);
        // A header made by hand starts without the clicking and highlighting that a table view
        // gives its own. They are copied while the first header still exists, because setting the
        // new one deletes it.
        header->setSectionsClickable(made->sectionsClickable());
        header->setHighlightSections(made->highlightSections());
        SG->setHorizontalHeader(header);  // the one it made goes
    }
    SG->setHorizontalHeaderLabels({"Mag", "Poz", "Kod towaru", "Nazwa towaru", "Ilość", "JM",
                                   "Cena netto", "Cena brutto", "Cena dew.", "Wal", "VAT",
                                   "Wart. netto"});
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->setSelectionMode(QAbstractItemView::SingleSelection);
    SG->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    SG->verticalHeader()->hide();
    GroundScrollBars(SG);
    v2->addWidget(SG, 1);
    PageC->addTab(p2, " 2. Pozycje ");

    // ---- page 3: payments
    auto* p3 = new QWidget;
    auto* g3 = new QGridLayout(p3);
    SGww = new QTableWidget(0, 4, p3);
    SGww->setObjectName("SGww");
    SGww->setHorizontalHeaderLabels({"Płatność", "z dnia", "Wartość", "Wal"});
    SGww->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGww->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGww->horizontalHeader()->setStretchLastSection(true);
    SGww->verticalHeader()->hide();
    Lwdozap = Label(p3, "Lwdozap");
    Ewzap = Edit(p3, "Ewzap", true);
    Rwk = new QRadioButton("Kasa", p3);
    Rwk->setObjectName("Rwk");
    Rwb = new QRadioButton("Bank", p3);
    Rwb->setObjectName("Rwb");
    Rwk->setChecked(true);
    CBwb = Combo(p3, "CBwb");
    Lbank = Label(p3, "Lbank");
    BwZap = Button(p3, "BwZap", "Zapisz");
    BwZm = Button(p3, "BwZm", "zmień");
    BwUs = Button(p3, "BwUs", "usuń");
    g3->addWidget(SGww, 0, 0, 6, 1);
    g3->addWidget(new QLabel("Do zapłaty", p3), 0, 1);
    g3->addWidget(Lwdozap, 0, 2);
    g3->addWidget(new QLabel("Kwota wpłaty", p3), 1, 1);
    g3->addWidget(Ewzap, 1, 2);
    g3->addWidget(Rwk, 2, 1);
    g3->addWidget(Rwb, 2, 2);
    g3->addWidget(CBwb, 3, 1);
    g3->addWidget(Lbank, 3, 2);
    g3->addWidget(BwZap, 4, 1);
    auto* pb = new QHBoxLayout;
    pb->addWidget(BwZm);
    pb->addWidget(BwUs);
    g3->addLayout(pb, 4, 2);
    PageC->addTab(p3, "Wpłaty i Historia");

    // ---- bottom panel
    auto* bottom = new QGridLayout;
    STPZ = Label(central, "STPZ", "0,00");
    STb = Label(central, "STb", "0,00");
    EKwF = Edit(central, "EKwF", true);
    Ewpln = Edit(central, "Ewpln", true);
    STwal = Label(central, "STwal", DomesticCurrency);
    Ezap = Edit(central, "Ezap", true);
    CBkp = Check(central, "CBkp", "Kasa");
    CBkp->setChecked(true);
    CBbank = Check(central, "CBbank", "Bank");
    Bwzazp = Button(central, "Bwzazp", "->");
    CBpozy = Check(central, "CBpozy", "Licz z pozycji");
    bottom->addWidget(new QLabel("Wartość PZ", central), 0, 0);
    // The totals keep the size of their text (ShowFigure), centred on the row as the fields beside.
    bottom->addWidget(STPZ, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    bottom->addWidget(new QLabel("Netto + VAT", central), 0, 1);
    bottom->addWidget(STb, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    bottom->addWidget(new QLabel("Wartość faktury", central), 0, 2);
    bottom->addWidget(EKwF, 1, 2);
    bottom->addWidget(STwal, 1, 3);
    bottom->addWidget(new QLabel("Wartość PLN", central), 0, 4);
    bottom->addWidget(Ewpln, 1, 4);
    bottom->addWidget(Bwzazp, 1, 5);
    bottom->addWidget(new QLabel("Zapłata", central), 0, 6);
    bottom->addWidget(Ezap, 1, 6);
    bottom->addWidget(CBkp, 1, 7);
    bottom->addWidget(CBbank, 1, 8);
    bottom->addWidget(CBpozy, 1, 9);
    cv->addLayout(bottom);
    Body->insertWidget(2, central, 1);
    // The panel that was open last time opens again.
    if (Fkontrol) {
        const QString panel = Fkontrol->LMDIni().ReadString("PARAM", "POZZAK");
        if (panel == "S") PanSs->show();
        if (panel == "K") {
            PanKa->show();
            Bkart->setText("F7 - Ukryj Kartotekę");
        }
    }
    AttachAutoComplete(ENIP, &TFkontrol::SLnip);
    AttachAutoComplete(Ealias, &TFkontrol::SLal);
    AttachAutoComplete(Ekod, &TFkontrol::SLkod);
    Bn = Button(this, "Bn", "Nowy zakup");
    ButtonBar->insertWidget(1, Bn);
    Bkon->setText("Zakończ");
    // Checked before the handlers are connected, so ApplyOrigin does not run yet.
    // ResetForNewPurchase and LoadPurchase call it themselves once their values are in place.
    Rkik->setChecked(true);
    CBpozy->setChecked(true);
    CBpozy2->setChecked(true);

    // ---- behaviour
    connect(CBr, &QComboBox::activated, this, [this] {
        // The register decides both the document kind and the numbering, so the kind is looked up
        // before a number is proposed. A register without a kind falls back to ZAK, as in
        // FormShow.
        if (dane) DocKind = dane->GetRegisterDocumentKinds(CBr->currentText());
        if (DocKind.isEmpty()) DocKind = "ZAK";
        Enr->setText(QString::number(ProposeNumber()));
    });
    connect(Enr, &QLineEdit::textEdited, this, [this] {
        if (Fkontrol) STnrr->setText(Fkontrol->FormatPurchaseNumber(CBr->currentText(), Enr->text(), month_, year_));
    });
    connect(DTwy, &QDateEdit::dateChanged, this, [this] {
        // A new number is proposed only when the date moves into another month or year than the
        // one numbered last. ProposeNumber stores both, so moving the date within that month keeps
        // the number, including one typed by hand.
        if (loading_ || !CBr->isEnabled()) return;
        if (DTwy->date().toString("yyyy") != year_ || DTwy->date().toString("MM") != month_)
            Enr->setText(QString::number(ProposeNumber()));
    });
    // The invoice date, the term in days and the due date are kept so that the due date equals the
    // invoice date plus the days. Only a date changed by the user, with the focus in the field,
    // moves the due date; one set by the program leaves the term alone.
    connect(DTfa, &QDateEdit::dateChanged, this, [this] {
        if (!loading_ && DTfa->hasFocus()) DTpl->setDate(DTfa->date().addDays(VariantToInt(Edni->text())));
    });
    // The reverse direction: a due date picked 14 days after the invoice date writes 14 into the
    // days. setText does not raise textEdited, so the handler of the days below does not answer
    // and the two do not chase each other.
    connect(DTpl, &QDateEdit::dateChanged, this, [this] {
        if (!loading_) Edni->setText(QString::number(DTfa->date().daysTo(DTpl->date())));
    });
    connect(Edni, &QLineEdit::textEdited, this, [this] {
        DTpl->setDate(DTfa->date().addDays(VariantToInt(Edni->text())));
        ProposePayment();
    });
    // The payment form chosen decides, with the term, what is proposed as paid at entry.
    connect(CBfp, &QComboBox::currentTextChanged, this, [this] {
        if (!loading_) ProposePayment();
    });
    connect(EFa, &QLineEdit::editingFinished, this, [this] {
        // A warning only, and only for a new purchase; entry goes on. The purchase's own row is
        // left out by its ID because the draft header may already be in the table with this very
        // invoice number.
        if (ShownMode != "N" || EFa->text().trimmed().isEmpty()) return;
        const QVariant nr = QueryValue("SELECT TOP 1 NrR FROM " + Tab("zakupy") +
                                           " WHERE Fak = ? AND Anul <> ? AND ID <> ?",
                                       {EFa->text(), QString("T"), DocID});
        if (nr.isValid())
            ShowNotice("Faktura " + EFa->text() + " jest już wprowadzona z numerem " + nr.toString());
    });
    // Changing the choice raises toggled twice, for the button switched off and for the one
    // switched on. ApplyOrigin may run both times, as it only sets state from what is checked now.
    for (QRadioButton* r : {Rkik, Rkiu, Rkii}) connect(r, &QRadioButton::toggled, this, [this] { ApplyOrigin(); });
    connect(CBNB, &QComboBox::currentIndexChanged, this, [this] { ApplyPriceBasis(); });
    connect(CBwal, &QComboBox::currentTextChanged, this, [this](const QString& t) { STwal->setText(t); });
    connect(Ekur, &QLineEdit::textEdited, this, [this] {
        // Follows the rate while it is being typed. An invoice of 200.00 at 4.3000 for one unit
        // gives 860.00; a currency quoted per 100 units at 1.2000 gives 200.00 * 1.2 / 100 = 2.40.
        // The division by the units is what keeps such currencies right.
        Ewpln->setText(Money(R2(R2(Num(EKwF)) * RoundTo(4, Num(Ekur)) / RateUnitsValue())));
    });
    connect(Bkurs, &QPushButton::clicked, this, [this] {
        QDialog* w = EnsureFwal();
        if (!w) {
            ShowNotice(NotAvailableText("KURS"));
            return;
        }
        SetField(w, "RequestedCurrency", CBwal->currentText());
        SetField(w, "RequestedDate", Stored(DTkur));
        if (ShowModal(w) != QDialog::Accepted) return;
        // Setting the text does not raise textEdited, so the value in home currency is not
        // refreshed by the rate field itself; the call of RefreshHeaderTotals at the end does
        // that. The units are stored before it, because the conversion reads them.
        Ekur->setText(FormatGrouped4(VariantRound4(Field(w, "ChosenRate"))));
        // The units are kept together with the currency they belong to. RateUnitsValue uses them
        // only while the form shows that same currency, so a different currency chosen afterwards
        // gets its own units again.
        rateUnitsCurrency_ = Field(w, "ChosenCurrency").toString();
        rateUnitsKept_ = RateUnits(Field(w, "ChosenUnits").toDouble());
        SetStored(DTkur, Field(w, "ChosenRateDate").toString());
        ENBP->setText(Field(w, "ChosenTableNumber").toString());
        RefreshHeaderTotals();
    });
    connect(CBko, &QComboBox::activated, this, [this] { CBzk->setChecked(!CBko->currentText().trimmed().isEmpty()); });
    connect(CBRR, &QCheckBox::toggled, this, [this] { ApplyFarmer(); });
    // The farmer invoice options are kept for the next purchase at once.
    for (QCheckBox* c : {CBfund1z, CBrr14})
        connect(c, &QCheckBox::clicked, this, [this] {
            if (dane)
                dane->SaveSetting("FUNDRR1Z", CBfund1z->isChecked() ? "T" : "N",
                                  CBrr14->isChecked() ? "1" : "0");
        });
    // The same option is shown on two pages and each box sets the other. clicked is used instead
    // of toggled because setChecked does not raise it; the partner therefore does not answer, and
    // SumLines runs once.
    connect(CBpozy, &QCheckBox::clicked, this, [this](bool on) {
        CBpozy2->setChecked(on);
        SumLines();
    });
    connect(CBpozy2, &QCheckBox::clicked, this, [this](bool on) {
        CBpozy->setChecked(on);
        SumLines();
    });
    // The two boxes exclude each other, but both may be off. SaveRequest then sends the payment
    // channel as None.
    connect(CBkp, &QCheckBox::toggled, this, [this](bool on) {
        if (on) CBbank->setChecked(false);
    });
    connect(CBbank, &QCheckBox::toggled, this, [this](bool on) {
        if (on) CBkp->setChecked(false);
    });
    connect(Bwzazp, &QPushButton::clicked, this, [this] { Ezap->setText(Money(R2(Num(EKwF)))); });
    for (QLineEdit* e : {EKwF, Ezap})
        connect(e, &QLineEdit::textChanged, this, [this] {
            // While a THoldPayButton lives, a change is only noted, and the button is set once
            // when the last hold ends. Outside a hold it follows each change at once.
            if (payHeld_ > 0) payToldWhileHeld_ = true;
            else ShowPayButton();
        });
    connect(Csv4, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        // The first entry of this list is blank and stands for a purchase without this class, so
        // its three amount fields are hidden until a rate is chosen or loaded.
        for (QLineEdit* e : {N4, V4, B4}) e->setVisible(!t.isEmpty());
    });
    // Each field is tied to its class and to whether it holds the net side. textEdited is raised
    // by typing alone, so the opposite side written by RateRowTyped does not start a calculation
    // back. VAT fields are connected separately: a VAT amount typed by hand is kept and only the
    // totals are made again.
    const QList<QPair<QLineEdit*, std::pair<int, bool>>> typed{
        {N2, {2, true}}, {B2, {2, false}}, {N1, {1, true}}, {B1, {1, false}},
        {N0, {0, true}}, {B0, {0, false}}, {N4, {4, true}}, {B4, {4, false}}};
    for (const auto& t : typed)
        connect(t.first, &QLineEdit::textEdited, this, [this, t] { RateRowTyped(t.second.first, t.second.second); });
    for (QLineEdit* v : {V1, V2, V4}) connect(v, &QLineEdit::textEdited, this, [this] { RefreshHeaderTotals(); });
    connect(ENIP, &QLineEdit::editingFinished, this, [this] {
        // editingFinished comes on Enter and again when the focus leaves. Comparing with the
        // number last taken from a client keeps the lookup from loading the card again over
        // address fields the user has since corrected.
        if (ENIP->text() != lastNip_) LookupSupplier("N");
    });
    connect(Ealias, &QLineEdit::editingFinished, this, [this] {
        if (Ealias->text() != lastAlias_) LookupSupplier("A");
        RefreshPanel();
    });
    connect(Ekp, &QLineEdit::textEdited, this, [this] {
        // The code is looked up once it has five characters besides the dash, as in 12-345. A code
        // not found leaves the town as typed.
        if (QString(Ekp->text()).remove('-').size() > 4 && dane) {
            const QString town = dane->LookupPostalCodeCity(Ekp->text());
            if (!town.isEmpty()) Emi->setText(town);
        }
    });
    connect(Bszkli, &QPushButton::clicked, this, [this] {
        QDialog* list = EnsureFKontrah();
        if (!list) {
            ShowNotice(NotAvailableText("KLI"));
            return;
        }
        SetField(list, "OpenMode", "F");
        if (ShowModal(list) != QDialog::Accepted) return;
        // The list returns the chosen client through the shared PickedClientId; the lookup by
        // identifier then fills the form from the stored card, the same way as for a supplier
        // found by number or short name.
        SupplierID = PickedClientId;
        LookupSupplier("ID");
    });
    connect(Bedykli, &QPushButton::clicked, this, [this] {
        if (SupplierID.isEmpty()) {
            MH("Wybierz dostawcę", Ealias);
            return;
        }
        QDialog* card = EnsureFKontrahAdd();
        if (!card) return ShowNotice(NotAvailableText("NKLI"));
        SetField(card, "OpenMode", "E");
        SetField(card, "ClientID", SupplierID);
        if (ShowModal(card) != QDialog::Accepted) return;
        SupplierID = Field(card, "ClientID").toString();
        LookupSupplier("ID");
    });
    connect(Bdodkli, &QPushButton::clicked, this, [this] {
        QDialog* card = EnsureFKontrahAdd();
        if (!card) return ShowNotice(NotAvailableText("NKLI"));
        SetField(card, "OpenMode", "N");
        if (ShowModal(card) != QDialog::Accepted) return;
        SupplierID = Field(card, "ClientID").toString();
        LookupSupplier("ID");
    });
    connect(BpozR, &QPushButton::clicked, this, [this] { OpenLineEditor(); });
    connect(Bkart, &QPushButton::clicked, this, [this] {
        if (OpenMode == "N" && Rkik->isChecked() && RateValue() != 1)
            ShowNotice("Faktura jest zaznaczona jako krajowa przy kursie <>1,0000");
        // isHidden tells the panel's own state, whichever page is in front. isVisible would answer
        // no for an open panel while another page is shown, and F7 pressed there would not close
        // it.
        const bool show = PanKa->isHidden();
        PanKa->setVisible(show);
        Bkart->setText(show ? "F7 - Ukryj Kartotekę" : "F7 - Dodaj z Kartoteki");
        if (show) {
            PanSs->hide();
            PageC->setCurrentIndex(1);
            QueryCatalogue();
            Esz->setFocus();
        }
    });
    connect(CZamKa, &QPushButton::clicked, this, [this] {
        PanKa->hide();
        Bkart->setText("F7 - Dodaj z Kartoteki");
    });
    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    // The timer is started again at each key, so the list is queried once, a quarter of a second
    // after the last key, instead of for every letter.
    searchTimer_->setInterval(250);
    connect(searchTimer_, &QTimer::timeout, this, [this] { QueryCatalogue(); });
    connect(Esz, &QLineEdit::textEdited, this, [this] {
        Esz->setStyleSheet(Esz->text().isEmpty() ? QString() : "background: #CCFFCC");
        searchTimer_->start();
    });
    connect(Esz, &QLineEdit::returnPressed, this, [this] {
        // Enter runs the query itself, so a search still waiting is stopped first; otherwise it
        // would run a second time behind the line editor. The first row found is taken, which
        // suits a code that was read in or typed in full.
        searchTimer_->stop();
        QueryCatalogue();
        if (catalogue_->rowCount() >= 1) ChooseCatalogueRow(0);
    });
    for (QComboBox* c : {PageSz, CBro, CBgr, CBpr, CBma})
        connect(c, &QComboBox::activated, this, [this] { QueryCatalogue(); });
    connect(CBgrd, &QCheckBox::clicked, this, [this](bool on) {
        if (dane) dane->SaveSetting("GRD", on ? "T" : "N");
        TVg->setVisible(on);
        if (on && TVg->topLevelItemCount() == 0 && Fkontrol) Fkontrol->FillGoodsGroupTree(TVg);
    });
    connect(TVg, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!item) return;
        // A top-level node goes back to the first entry of the group list, which means all groups.
        // Below it only nodes marked with image 1 set a group; a click on another kind of node
        // changes nothing and does not query.
        if (!item->parent()) CBgr->setCurrentIndex(0);
        else if (item->data(0, kGroupTreeImageRole).toInt() == 1) SetComboText(CBgr, item->text(0));
        else return;
        QueryCatalogue();
    });
    connect(DBG, &QTableView::activated, this, [this](const QModelIndex& i) { ChooseCatalogueRow(i.row()); });
    connect(BkaV, &QPushButton::clicked, this, [this] {
        const int row = DBG->currentIndex().row();
        if (row < 0) return MH("Wybierz pozycję kartoteki", DBG);
        QDialog* card = EnsureFtowarAdd();
        if (!card) return ShowNotice(NotAvailableText("NTOW"));
        SetField(card, "OpenMode", "E");
        SetField(card, "GoodsID", catalogue_->Id(row));
        if (ShowModal(card) == QDialog::Accepted) QueryCatalogue();
    });
    connect(Bss, &QPushButton::clicked, this, [this] {
        const bool show = PanSs->isHidden();
        PanSs->setVisible(show);
        if (show) {
            PageC->setCurrentIndex(1);
            Ekod->setFocus();
        }
    });
    connect(BzamkSS, &QPushButton::clicked, this, [this] { PanSs->hide(); });
    connect(Ekod, &QLineEdit::editingFinished, this, [this] {
        if (Ekod->text() != lastQuickCode_) LookupQuickCode();
    });
    connect(Ei, &QLineEdit::returnPressed, this, [this] { AddQuickLine(); });
    connect(BDods, &QPushButton::clicked, this, [this] { AddQuickLine(); });
    connect(BzmPoz, &QPushButton::clicked, this, [this] {
        const int row = SelectedLine();
        if (row < 0) return MH("Wybierz pozycję", SG);
        // The line is named by its identifier and not by its row, since the rows are numbered anew
        // whenever the grid is loaded.
        OpenLineEditor({}, {}, lines_[row].ID);
    });
    connect(BusPoz, &QPushButton::clicked, this, [this] { DeleteSelectedLine(); });
    connect(SG, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        if (row >= 0 && row < lines_.size()) OpenLineEditor({}, {}, lines_[row].ID);
    });
    connect(BPZdru, &QPushButton::clicked, this, [this] {
        if (lines_.isEmpty()) return ShowNotice("Nie ma pozycji PZ");
        // The print gets the document's identifier and no form values, so what was typed in the
        // header has to reach the table first. A failed write has already been told, hence the
        // plain return.
        if (!WriteHeaderQuietly()) return;
        PrintGoodsReceipt(DocID, "zakupy", 0);
    });
    connect(BPZ, &QPushButton::clicked, this, [this] { ImportReceipts(); });
    connect(BdruEty, &QPushButton::clicked, this, [this] { PrintGoodsLabels(); });
    connect(Brab, &QPushButton::clicked, this, [this] { PushDiscount(); });
    connect(CBwb, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        Lbank->setText(dane ? dane->GetBankName(t) : QString());
    });
    connect(BwZap, &QPushButton::clicked, this, [this] {
        // A payment is recorded at once against the stored purchase and does not wait for the
        // window's save, so a purchase still being entered is refused. Payments of a new one go
        // through the payment amount in the bottom panel instead.
        if (OpenMode != "E") return MH("Najpierw zapisz zakup", BwZap);
        if (!CheckNumberFields({Ewzap})) return;
        if (Num(Ewzap) <= 0) return MH("Podaj kwotę wpłaty", Ewzap);
        TPayout p;
        p.channel = Rwb->isChecked() ? PayChannel::Bank : PayChannel::Cash;
        p.docNrR = STnrr->text();
        p.docId = DocID;
        p.amount = R2(Num(Ewzap));
        p.title = EFa->text();
        p.currency = CBwal->currentText();
        p.date = TodayText();
        p.clientId = SupplierID;
        p.clientAlias = Ealias->text();
        p.account = CBwb->currentText();
        p.bankName = Lbank->text();
        if (!AddPurchasePayment(p)) ShowNotice(LastExecError);
        LoadPaymentPage();
    });
    connect(BwZm, &QPushButton::clicked, this, [this] {
        // Without a selected row the first payment is meant. With no payments at all that row 0 is
        // not smaller than the list's size, so the handler leaves before reading it.
        const int row = SGww->currentRow() >= 0 ? SGww->currentRow() : 0;
        if (row >= payments_.size()) return;
        const TPaymentRow p = payments_[row];
        const std::optional<QString> answer =
            InputBox("Zmiana płatności " + p.number, "Wartość wpłaty", Money(p.amount));
        // No answer means the box was cancelled and nothing is said. A text that is not a number
        // gets the hint instead, and the payment stays as it was in both cases.
        if (!answer) return;
        const std::optional<double> v = ParseTypedNumber(*answer);
        if (!v) return ShowNotice(NumberFieldHint);
        if (!ChangePurchasePayment(p, DocID, *v)) ShowNotice(LastExecError);
        LoadPaymentPage();
    });
    connect(BwUs, &QPushButton::clicked, this, [this] {
        const int row = SGww->currentRow() >= 0 ? SGww->currentRow() : 0;
        if (row >= payments_.size()) return;
        const TPaymentRow p = payments_[row];
        // Only the answer 6, yes, goes on. The question is put with no as its default, so a stray
        // Enter does not remove a payment.
        if (AskYesNoDefaultNo("Usunąć płatność " + p.number + "  na " + Money(p.amount) + " " +
                              p.currency + " ?") != 6)
            return;
        if (!DeletePurchasePayment(p, DocID)) ShowNotice(LastExecError);
        LoadPaymentPage();
    });
    connect(Bn, &QPushButton::clicked, this, [this] {
        if (!Pristine() &&
            AskYesNoDefaultNo("Zakup nie został zapisany. Wprowadzić nowy zakup ?") != 6)
            return;
        // The old draft is discarded before ResetForNewPurchase gives the window another
        // identifier, for afterwards nothing here would lead back to its lines. When discarding
        // fails, the purchase on the screen stays open and unchanged.
        if (!draft_.Discard()) return ShowNotice(LastExecError);
        ResetForNewPurchase();
    });
    resize(1340, 700);
}

bool TFzakAdd::CheckRights() const { return RightC1 == "T"; }

// An empty or unreadable rate can come out as 0. Callers handle it themselves: HeaderFromForm and
// AddQuickLine take 1 instead, ForeignRate answers no, and the catalogue's price is left
// undivided.
double TFzakAdd::RateValue() const { return RoundTo(4, Num(Ekur)); }

// How many units of the currency the rate is quoted for. The units that came with the loaded
// purchase or with the chosen rate win over the currency's usual ones, so a purchase stored per
// 100 units is still converted per 100 when it is opened again.
int TFzakAdd::RateUnitsValue() const {
    const QString currency = CBwal->currentText();
    if (!rateUnitsCurrency_.isEmpty() && currency == rateUnitsCurrency_) return rateUnitsKept_;
    return CurrencyUnits(currency);
}

// Judged by the rate and its units, not by the chosen origin. A rate of 1 per 100 units needs
// conversion and counts as foreign; 1 per 1 unit does not, and neither does a missing rate of 0.
bool TFzakAdd::ForeignRate() const {
    const double rate = RateValue();
    return rate != 0 && (rate != 1 || RateUnitsValue() != 1);
}

double TFzakAdd::RateOf(const QComboBox* c) const { return ImportVatPercent(c->currentText()); }

// Decides whether the window may be reused without asking. Lines, the supplier's name or short
// name, or a noted change count as work; a date or an invoice number typed alone does not.
bool TFzakAdd::Pristine() const {
    return lines_.isEmpty() && En1->text().trimmed().isEmpty() && Ealias->text().trimmed().isEmpty() &&
           !changed_;
}

int TFzakAdd::SelectedLine() const {
    const int row = SG->currentRow();
    return row >= 0 && row < lines_.size() ? row : -1;
}

void TFzakAdd::QueryCatalogue() {
    if (PanKa->isHidden()) return;
    GoodsListFilter f;
    // Search pages: code, name, catalogue number (the goods list's modes 0, 1 and 2).
    f.searchMode = PageSz->currentIndex();
    const QString modes = Settings().Text("SZ");
    // The setting holds one character for each search page. '1' for the page in use asks for a
    // search from the start of the field; a setting shorter than the page's index counts as '3',
    // which is an ordinary search.
    const QChar mode = modes.size() > PageSz->currentIndex() ? modes[PageSz->currentIndex()] : QChar('3');
    f.fromStart = mode == '1';
    f.searchText = Esz->text();
    f.tab = CBro->currentIndex() < 0 ? 0 : CBro->currentIndex();
    f.group = CBgr->currentIndex() <= 0 ? QString() : CBgr->currentText();
    GoodsListSql sql = BuildGoodsListSql(f, "Kod");
    if (CBpr->currentIndex() > 0) {
        // The conditions are appended to text that already ends in a WHERE clause, and each adds
        // its value to params in the same order as its question mark. Swapping one without the
        // other would bind a warehouse to the producer. Index 0 of these lists means all, so it
        // adds no condition.
        sql.from += " AND Pr = ?";
        sql.params << CBpr->currentText();
    }
    if (MultiWarehouse == "T" && CBma->currentIndex() > 0) {
        sql.from += " AND Mag = ?";
        sql.params << CBma->currentText();
    }
    BusyCursorOn();
    if (!catalogue_->SetQuery(sql.Select(), sql.params)) ShowNotice(LastExecError);
    // In a search from the start the matching row is looked up in the result and selected, so
    // Enter or a double click continues from there. When nothing matches, the selection is left
    // alone.
    if (f.fromStart && !f.searchText.isEmpty()) {
        const int row = LocateInList(*catalogue_, sql, GoodsLocateFields(f.searchMode).value(0), f.searchText);
        if (row >= 0) DBG->selectRow(row);
    }
    BusyCursorOff();
}

void TFzakAdd::ChooseCatalogueRow(int row) {
    if (row < 0 || row >= catalogue_->rowCount()) return;
    // The code and warehouse are taken from the row before the editor opens, since the list is
    // queried again afterwards to show the changed stock. The search text ends up selected, so the
    // next code typed replaces it.
    const TSqlRow r = catalogue_->Row(row);
    const QString code = r.Str("Kod"), mag = r.Str("Mag");
    if (code.isEmpty()) return;
    OpenLineEditor(code, mag);
    QueryCatalogue();
    Esz->setFocus();
    Esz->selectAll();
}

// Runs at each opening of the window. Rights are checked before anything is read, the lists are
// filled under loading_ so their changes start no calculation, and only then is the purchase reset
// or loaded, because both choose entries from those lists.
void TFzakAdd::FormShow() {
    // Units kept from the purchase shown before must not apply to this one. With the currency
    // empty, RateUnitsValue falls back to the currency's own units until a rate or a purchase
    // brings others.
    rateUnitsCurrency_.clear();
    if (!CheckRights()) {
        CloseUnread("Brak uprawnień");
        return;
    }
    loading_ = true;
    if (Fkontrol) Fkontrol->DiscardUnsavedDocuments(true, "zakupy");
    FillDict(CBwal, "SW");
    if (CBwal->count() == 0) CBwal->addItem(DomesticCurrency);
    FillDict(CBJM, "JM");
    FillDict(CBsv, "SV");
    FillDict(CBm, "MG");
    FillDict(CBfp, "FP");
    FillDict(CBwb, "KB");
    FillDict(CBgk, "GK", true);
    FillDict(CBko, "KO", true);
    // These three only filter the catalogue. The entry for all is put in front of the dictionary's
    // own, which is why QueryCatalogue treats index 0 as no filter.
    for (auto [combo, kind] : {std::pair{CBgr, "GT"}, std::pair{CBpr, "PR"}, std::pair{CBma, "MG"}}) {
        FillDict(combo, kind);
        combo->insertItem(0, "-->Wszystkie");
        combo->setCurrentIndex(0);
    }
    CBma->setVisible(MultiWarehouse == "T");
    CBgrd->setChecked(Settings().Text("GRD", "N") == "T");
    TVg->setVisible(CBgrd->isChecked());
    TVg->clear();
    if (CBgrd->isChecked() && Fkontrol) Fkontrol->FillGoodsGroupTree(TVg);
    CBro->setCurrentIndex(0);
    PageSz->setCurrentIndex(Settings().N1("KAIDX", 0) == 1 ? 1 : 0);
    CBm->setVisible(MultiWarehouse == "T");
    // The rate lists by class of the VAT dictionary.
    for (QComboBox* c : {Csv0, Csv1, Csv2, Csv4}) c->clear();
    Csv4->addItem(QString());
    if (dane) {
        for (const DictionaryEntry& r : dane->LV) {
            if (r.Pole != "SV") continue;
            // Each label goes to the list of its class. Classes 0 and 3 share the zero list, as
            // neither fills a VAT field; any class other than 0 to 3 lands in the fourth list,
            // behind its blank entry.
            const int cls = r.N1Value();
            (cls == 2 ? Csv2 : cls == 1 ? Csv1 : (cls == 0 || cls == 3) ? Csv0 : Csv4)->addItem(r.Nazw);
        }
    }
    // The three main classes must have a label to calculate with even when the dictionary is
    // missing or empty. The fourth needs none, as blank is a valid choice there.
    if (Csv2->count() == 0) Csv2->addItem(VatLabelBasic);
    if (Csv1->count() == 0) Csv1->addItem(VatLabelPreferential);
    if (Csv0->count() == 0) Csv0->addItem(VatLabelZero);
    SetComboText(Csv2, VatLabelBasic);
    SetComboText(Csv1, VatLabelPreferential);
    SetComboText(Csv0, VatLabelZero);
    Csv4->setCurrentIndex(0);
    CBr->clear();
    if (dane) dane->FillRegisterCombo(CBr, "ZAT$ZAU$ZAK");
    if (CBr->count() == 0) CBr->addItem("ZAT");
    DocKind = dane ? dane->GetRegisterDocumentKinds(CBr->currentText()) : QString();
    if (DocKind.isEmpty()) DocKind = "ZAK";
    if (!Settings().Text("WALZAK").isEmpty()) SetComboText(CBwal, Settings().Text("WALZAK"));
    lastNip_.clear();
    lastAlias_.clear();
    lastQuickCode_.clear();
    loadedNrR_.clear();
    loadedDwy_.clear();
    // ShownMode keeps how the window was opened, while OpenMode turns to E once the purchase is
    // saved. Rights and payment proposals go by the first, the save uses both.
    ShownMode = OpenMode;
    changed_ = false;
    loading_ = false;
    if (OpenMode == "N") ResetForNewPurchase();
    else LoadPurchase();
    // The amount paid at entry and its channel belong to a purchase being entered. For a stored
    // one, payments are handled on the payments page.
    for (QWidget* w : {static_cast<QWidget*>(Ezap), static_cast<QWidget*>(CBkp),
                       static_cast<QWidget*>(CBbank), static_cast<QWidget*>(Bwzazp)})
        w->setVisible(OpenMode == "N");
    PageC->setCurrentIndex(0);
    ENIP->setFocus();
}

// Puts the form, the lists in memory and the draft back to an empty purchase. It serves both the
// opening of the window and the button for a new purchase, so whatever one purchase can leave
// behind must be cleared here. Anything forgotten would be saved with the next one.
void TFzakAdd::ResetForNewPurchase() {
    loading_ = true;
    CBr->setEnabled(true);
    Enr->setEnabled(true);
    DTwy->setEnabled(true);
    DocID = NewRecordId("Z");
    // The second argument says whether the document was already stored: false here, true in
    // LoadPurchase. The same difference comes back through SavedDocument, by which done tells a
    // purchase merely looked at from one being entered.
    draft_.Begin(DocID, false);
    headerWritten_ = false;
    lines_.clear();
    sumsStale_ = true;
    payments_.clear();
    SupplierID.clear();
    STnrr->clear();
    DTwy->setDate(QDate::currentDate());
    for (QLineEdit* e : {Ealias, ENIP, Enipx, En1, Ekp, Emi, Eul, EFa, ENBP, Ezam, Edef, Erdow,
                         Erdn, Erprz, Erba, Ernr, Erdz, Egosp, Erab, Eclo})
        e->clear();
    M1->clear();
    Rkik->setChecked(true);
    for (QDateEdit* d : {DTfa, DTpl, DTkur}) d->setDate(QDate::currentDate());
    Edni->setText("0");
    EKwF->setText(Money(0));
    Ekur->setText(FormatGrouped4(1));
    Ezap->setText(Money(0));
    Ewpln->setText(Money(0));
    for (QLineEdit* e : {N0, B0, N1, V1, B1, N2, V2, B2, N4, V4, B4}) e->setText(Money(0));
    ShowFigure(STb, Money(0));  // the gross of the purchase before is not this one's
    CBko->setCurrentIndex(-1);
    for (QCheckBox* c : {CBzk, CKP11, CKPn, CBRR}) c->setChecked(false);
    CBpozy->setChecked(true);
    CBpozy2->setChecked(true);
    CBfund1z->setChecked(Settings().Text("FUNDRR1Z", "T") == "T");
    CBrr14->setChecked(Settings().N1("FUNDRR1Z", 0) == 1);
    CBNB->setCurrentIndex(0);
    // The number is proposed after loading_ is off and the date is set, because the numbering goes
    // by register and date. The three Apply calls follow for the same reason: they were held off
    // or had old values to work from.
    loading_ = false;
    Enr->setText(QString::number(ProposeNumber()));
    ApplyOrigin();
    ApplyPriceBasis();
    ApplyFarmer();
    LinesTotal = 0;
    // A purchase just numbered has neither lines nor payments to read.
    ShowLines();
    ShowPaymentPage();
    changed_ = false;
    RefreshPanel();
}

// Proposes the next number of the register for the date's month and year and shows it in its full
// form. The month and year are remembered, so the date's handler can tell when a new number is due
// and a number typed by hand is formatted with the same period.
int TFzakAdd::ProposeNumber() {
    if (!CBr->isEnabled()) return 0;
    year_ = DTwy->date().toString("yyyy");
    month_ = DTwy->date().toString("MM");
    SessionRunner run;
    const DocumentNumber n = ComputeNextNumber(run, "zakupy", CBr->currentText(), DTwy->date(), "ZA");
    if (Fkontrol)
        STnrr->setText(Fkontrol->FormatPurchaseNumber(CBr->currentText(), QString::number(n.Nr), month_, year_));
    return n.Nr;
}

// Fills the form from the stored header, then reads the lines and begins the draft, and only then
// sums. If the header cannot be read, the form keeps its state and no draft is begun.
void TFzakAdd::LoadPurchase() {
    TPurchaseHeader h;
    if (!LoadPurchaseHeader(DocID, h)) {
        RefreshPanel();
        return;
    }
    loading_ = true;
    lines_.clear();
    sumsStale_ = true;
    STnrr->setText(h.NrR);
    // The number and date as they were stored travel with the save request, so the save can
    // compare them with what the form holds by then.
    loadedNrR_ = h.NrR;
    loadedDwy_ = h.Dwy;
    year_ = h.Rok;
    month_ = h.Mc;
    SetComboText(CBr, h.Rej);
    Enr->setText(QString::number(h.Nr));
    SetStored(DTwy, h.Dwy);
    // A header stored without a kind keeps the one FormShow derived from the register.
    DocKind = h.Typ.isEmpty() ? DocKind : h.Typ;
    SupplierID = h.IDk;
    Ealias->setText(h.Alias);
    ENIP->setText(h.NIP);
    // Marks the stored short name and number as already looked up. Passing through these fields
    // without a change then leaves the address as it was saved with this purchase, even if the
    // client's card has changed since.
    lastAlias_ = h.Alias;
    lastNip_ = h.NIP;
    Enipx->setText(h.NIPx);
    En1->setText(h.Nazw);
    Egosp->setText(h.Nazw2);
    Ekp->setText(h.KodP);
    Emi->setText(h.Mias);
    Eul->setText(h.Ulic);
    CBNB->setCurrentIndex(h.NB == "B" ? 1 : 0);
    (h.KI == 0 ? Rkik : h.KI == 1 ? Rkiu : Rkii)->setChecked(true);
    EFa->setText(h.Fak);
    SetStored(DTfa, h.Dfa);
    SetStored(DTpl, h.Tpl);
    SetComboText(CBfp, h.DKursD);
    Edni->setText(QString::number(DTfa->date().daysTo(DTpl->date())));
    EKwF->setText(Money(h.Wart));
    SetComboText(CBwal, h.Wal);
    Ekur->setText(FormatGrouped4(h.Kurs));
    rateUnitsCurrency_ = h.Wal;
    rateUnitsKept_ = RateUnits(h.przel);
    SetStored(DTkur, h.Dkurs);
    Ewpln->setText(Money(R2(ToHomeCurrency(h.Wart, h.Kurs, h.przel))));
    Eclo->setText(Money(h.Clo));
    Erab->setText(FormatGrouped1(h.KursD));
    Ezap->setText(Money(h.Zap));
    Ezam->setText(h.RejZZ);
    Edef->setText(h.Defn);
    SetComboText(CBko, h.Kosz);
    const TPurchaseOptions o = ReadPurchaseNotk(h.Notk);
    M1->setPlainText(o.note);
    CBRR->setChecked(o.farmer);
    Erdow->setText(o.idCard);
    Erdn->setText(o.idDate);
    Erprz->setText(o.idIssuer);
    Erba->setText(o.bankName);
    Ernr->setText(o.bankAccount);
    Erdz->setText(o.purchaseDates);
    CBfundRR->setChecked(o.promotionFund);
    CBfund1z->setChecked(o.roundToZloty);
    CBrr14->setChecked(o.contractOver14);
    ENBP->setText(o.nbpTable);
    CBpozy->setChecked(o.fromLines);
    CBpozy2->setChecked(o.fromLines);
    CKP11->setChecked(o.incidentalCost);
    CKPn->setChecked(o.notCounted);
    const TPurchaseAmounts a = AmountsOfHeader(h);
    N2->setText(Money(a.N2));
    V2->setText(Money(a.V2));
    B2->setText(Money(a.B2));
    N1->setText(Money(a.N1));
    V1->setText(Money(a.V1));
    B1->setText(Money(a.B1));
    N0->setText(Money(a.N0));
    B0->setText(Money(a.B0));
    N4->setText(Money(a.N4));
    V4->setText(Money(a.V4));
    B4->setText(Money(a.B4));
    if (!h.NVAT3.isEmpty()) {
        // A rate no longer in the dictionary is added for this purchase before it is chosen.
        // Without it the blank entry would stay, and HeaderFromForm would store the class without
        // its label and with a rate of 0.
        if (Csv4->findText(h.NVAT3) < 0) Csv4->addItem(h.NVAT3);
        SetComboText(Csv4, h.NVAT3);
    }
    loading_ = false;
    ApplyOrigin();
    ApplyPriceBasis();
    ApplyFarmer();
    // A header without its supplier's identifier gets the live client of its alias.
    if (h.IDk.isEmpty() && !h.Alias.isEmpty()) {
        TClientRecord c;
        if (LoadClientRecordByAlias(h.Alias, c)) {
            SupplierID = c.ID;
            // The found identifier is written to the row straight away, before the draft begins,
            // so it is stored by merely opening the purchase.
            UpdateRowById("zakupy", {{"IDk", c.ID}, {"Akt", QString("T")}}, DocID);
        }
    }
    // The lines are read once: kept as the purchase's original lines and shown.
    if (!LoadPurchaseLines(DocID, lines_)) ShowNotice(LastExecError);
    draft_.Begin(DocID, true);
    headerWritten_ = false;
    // The lines are handed to the draft as they were read, before anything can change them.
    // LoadPurchase must keep this order: begin the draft, keep the originals, then show and sum.
    draft_.KeepOriginal(lines_);
    ShowLines();
    if (CBpozy->isChecked()) SumLines();
    else RefreshHeaderTotals();
    // The sums above have just written a value worked out from the lines or rates. The stored
    // invoice value is put back over it, and before the payment page is loaded, because the amount
    // still due is counted from this field.
    EKwF->setText(Money(h.Wart));
    LoadPaymentPage();
    RefreshPanel();
}

void TFzakAdd::ApplyOrigin() {
    const bool domestic = Rkik->isChecked();
    // The price in currency and the currency itself, which a domestic purchase does not need.
    // ApplyOrigin changes only what is shown; the values stay in the lines.
    SG->setColumnHidden(8, domestic);
    SG->setColumnHidden(9, domestic);
    RefreshPanel();
}

void TFzakAdd::ApplyPriceBasis() {
    PriceBasis = CBNB->currentIndex() == 1 ? "B" : "N";
    STNB->setText(PriceBasis == "B" ? "brutto" : "netto");
    // A style sheet set again polishes the label anew, a header text set again measures the
    // grid's header anew: each is set only when the basis changes what it shows.
    const QString sheet = PriceBasis == "B" ? "background: #FFCCCC" : "background: #CCFFCC";
    if (STNB->styleSheet() != sheet) STNB->setStyleSheet(sheet);
    const QString valueCaption = PriceBasis == "B" ? "Wart. brutto" : "Wart. netto";
    const QTableWidgetItem* caption = SG->horizontalHeaderItem(11);
    if (!caption || caption->text() != valueCaption)
        SG->setHorizontalHeaderItem(11, new QTableWidgetItem(valueCaption));
    // The value column and the sums depend on the basis, so a change made by the user reads the
    // lines again and sums them. While a purchase is loading this is skipped, as its lines are not
    // there yet and LoadPurchase sums them itself.
    if (!loading_ && !lines_.isEmpty()) {
        LoadLines();
        SumLines();
    }
}

void TFzakAdd::ApplyFarmer() {
    const bool on = CBRR->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Erdow, Erdn, Erprz, Erba, Ernr, Erdz, CBfundRR, CBfund1z, CBrr14})
        w->setEnabled(on);
}

// Whatever the panel's text or the enabled state of these buttons depends on has to be part of
// TPanelKey. A new dependency left out of the key would not show until something else in it
// changes.
void TFzakAdd::RefreshPanel() {
    // What the panel shows is made from these: the same ones show the same panel (a line added
    // refreshes it with its totals, then again with the header's).
    const TPanelKey key{Rkik->isChecked() ? 0 : Rkiu->isChecked() ? 1 : 2, Ealias->text(),
                        int(lines_.size()), LinesTotal, Pristine(), SupplierID.isEmpty(),
                        OpenMode == "E", payments_.isEmpty()};
    if (panelShown_ && key == panelKey_) return;
    panelKey_ = key;
    panelShown_ = true;
    const QString origin = Rkik->isChecked() ? "(Kraj)" : Rkiu->isChecked() ? "(UE)" : "(Import)";
    Lpanel->setText("Dostawca" + origin + " " + Ealias->text() + "     Pozycje(" +
                    QString::number(lines_.size()) + ")(" + Money(LinesTotal) + ")");
    BzmPoz->setEnabled(!lines_.isEmpty());
    BusPoz->setEnabled(!lines_.isEmpty());
    Bn->setEnabled(!Pristine());
    Bedykli->setEnabled(!SupplierID.isEmpty());
    const bool saved = OpenMode == "E";
    BwZap->setEnabled(saved);
    BwZm->setEnabled(!payments_.isEmpty());
    BwUs->setEnabled(!payments_.isEmpty());
}

void TFzakAdd::LoadLines() {
    if (!LoadPurchaseLines(DocID, lines_)) ShowNotice(LastExecError);
    ShowLines();
}

// Sums are rebuilt when marked stale, or when they were made for another number of lines or
// another basis. A line changed in place alters neither, so code that replaces lines_ must go
// through ShowLines, which marks them stale. The reference returned points into the window's own
// sums and changes with them.
const TPurchaseLineSums& TFzakAdd::LineSums() {
    if (sumsStale_ || !sums_.For(lines_.size(), PriceBasis)) {
        sums_ = TPurchaseLineSums(lines_, PriceBasis);
        sumsStale_ = false;
    }
    return sums_;
}

void TFzakAdd::ShowLines() {
    sumsStale_ = true;  // the lines were read or cleared anew
    // Painting is held while the rows are filled, so a long purchase is drawn once instead of cell
    // by cell.
    SG->setUpdatesEnabled(false);
    SG->setRowCount(int(lines_.size()));
    for (int i = 0; i < lines_.size(); ++i) ShowLineRow(i);
    SG->setUpdatesEnabled(true);
    ShowLinesTotals();
}

void TFzakAdd::AppendLine(const QString& lineId) {
    // The new line is read by its key and only its row is added; a line that does not sort
    // last (its position) reloads the grid.
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE ID = ?", {lineId}) || ds.Eof())
        return LoadLines();
    AppendLine(SalesLineFromRow(ds));
}

// Adds one line without reading the others again. The grid is ordered by position and then by
// identifier, so a line at position 3 after a last one at 5 goes through LoadLines. The sums take
// the line before lines_ grows, since they are checked against the count they were made for.
void TFzakAdd::AppendLine(const TPurchaseLine& line) {
    if (!lines_.isEmpty() && (line.Poz < lines_.last().Poz ||
                              (line.Poz == lines_.last().Poz && line.ID < lines_.last().ID)))
        return LoadLines();
    // The sums of the lines before take this line's values alone.
    if (!sumsStale_ && sums_.For(lines_.size(), PriceBasis)) sums_.Add(line);
    else sumsStale_ = true;
    lines_ << line;
    SG->setRowCount(int(lines_.size()));
    ShowLineRow(int(lines_.size()) - 1);
    ShowLinesTotals();
}

// Fills one row from lines_[i], which must exist along with the grid's row. The grid takes
// ownership of each item and deletes the one it replaces. The second column counts rows from 1 and
// is not the stored position, so numbers stay without gaps after a deletion.
void TFzakAdd::ShowLineRow(int i) {
    auto set = [&](int c, const QString& t, bool right = false) {
        auto* item = new QTableWidgetItem(t);
        if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SG->setItem(i, c, item);
    };
    const TPurchaseLine& l = lines_[i];
    set(0, l.Mag);
    set(1, QString::number(i + 1));
    set(2, l.Kod);
    set(3, l.Nazw);
    set(4, FormatQuantity(l.il), true);
    set(5, l.JM);
    set(6, FormatPurchasePrice(l.CN), true);
    set(7, FormatPurchasePrice(l.CB), true);
    set(8, FormatPurchasePrice(l.Cena), true);
    set(9, l.Wal);
    set(10, l.NVat);
    set(11, Money(PurchaseLineValue(l, PriceBasis)), true);
}

// Takes the figures that come from the lines alone. It also sets foreignValue_, from which
// SumLines and RefreshHeaderTotals work afterwards, so after a change of lines this has to run
// first. For a purchase that is not domestic the invoice value follows the lines here already.
void TFzakAdd::ShowLinesTotals() {
    const THoldPayButton hold(this);
    const bool domestic = Rkik->isChecked();
    const TPurchaseLineSums& sums = LineSums();
    ShowFigure(STPZ, Money(sums.NetValue()));
    LinesTotal = sums.Total(domestic);
    foreignValue_ = sums.ForeignValue();
    if (!domestic) {
        Show(EKwF, Money(LinesTotal));
        if (ShownMode == "N") Show(Ezap, Money(PaysNow() ? LinesTotal : 0));
    }
    RefreshPanel();
}

// Brings the table of rates and then the header in line with the purchase. With the option on, all
// amounts come from the lines; with it off, the amounts typed are kept and only their other side
// is worked out. It ends by switching loading_ off, so it must not be called in the middle of a
// stretch that relies on it.
void TFzakAdd::SumLines() {
    loading_ = true;
    if (CBpozy->isChecked()) {
        const TPurchaseAmounts a = LineSums().Amounts();
        const double v[11] = {a.N2, a.V2, a.B2, a.N1, a.V1, a.B1, a.N0, a.B0, a.N4, a.V4, a.B4};
        QLineEdit* f[11] = {N2, V2, B2, N1, V1, B1, N0, B0, N4, V4, B4};
        for (int i = 0; i < 11; ++i) Show(f[i], Money(v[i]));
        // Each class shows the label of its lines; a label missing from the lists is told. A
        // class's label shown for the line before is looked for again only when another one came.
        QStringList told;
        // Remembers the label last set in each list, so 50 lines of one rate search it once. If
        // lines of one class carry different labels, the list ends on the last of them. A missing
        // label is told once, however many lines have it.
        QHash<QComboBox*, QString> shown;
        for (const TPurchaseLine& l : lines_) {
            const int row = PurchaseRowOfClass(l.stVAT);
            QComboBox* c = row == 2 ? Csv2 : row == 1 ? Csv1 : row == 0 ? Csv0 : Csv4;
            const auto last = shown.constFind(c);
            if (last != shown.cend() && *last == l.NVat) continue;
            if (c->findText(l.NVat) < 0) {
                if (!told.contains(l.NVat)) ShowNotice("Nie zdefiniowano stawki " + l.NVat);
                told << l.NVat;
                // Only the fourth class takes in a label it does not know. In the other three the
                // list keeps its current entry and the line's label is passed over.
                if (row == 4) c->addItem(l.NVat);
                else continue;
            }
            SetComboText(c, l.NVat);
            shown.insert(c, l.NVat);
        }
    } else {
        // The amounts typed by hand completed from the summed side.
        const bool gross = PriceBasis == "B";
        double vat = 0, other = 0;
        struct R {
            QComboBox* c;
            QLineEdit *n, *v, *b;
        };
        for (const R& r : {R{Csv2, N2, V2, B2}, R{Csv1, N1, V1, B1}, R{Csv4, N4, V4, B4}}) {
            // With net prices the typed net leads: 100.00 at 23% gives VAT 23.00 and gross 123.00.
            // With gross prices it is the reverse, from 123.00 back to 100.00. The zero class has
            // no VAT, so after the loop one side is simply copied to the other.
            if (gross) {
                RateRowFromGross(Num(r.b), RateOf(r.c), vat, other);
                r.n->setText(Money(other));
            } else {
                RateRowFromNet(Num(r.n), RateOf(r.c), vat, other);
                r.b->setText(Money(other));
            }
            r.v->setText(Money(vat));
        }
        (gross ? N0 : B0)->setText(Money(R2(Num(gross ? B0 : N0))));
    }
    loading_ = false;
    // At a rate of 1 this value stands as the one in home currency. With a foreign rate,
    // RefreshHeaderTotals right after it replaces it with the converted amount, so the two must
    // stay in this order.
    if (!Rkik->isChecked()) Show(Ewpln, Money(foreignValue_));
    RefreshHeaderTotals();
    RefreshPanel();
}

// The button copies the invoice value into the payment, so it is enabled only while the two
// differ. Both are rounded to two places first, and a different way of writing the same amount
// does not count.
void TFzakAdd::ShowPayButton() { Bwzazp->setEnabled(R2(Num(EKwF)) != R2(Num(Ezap))); }

TFzakAdd::THoldPayButton::THoldPayButton(TFzakAdd* f) : f_(f) { ++f_->payHeld_; }

// Holds may be nested: only the end of the outermost one sets the button, and only if a field
// changed meanwhile. The flag is cleared before the button is set, so the next hold starts afresh.
// The window must outlive the hold.
TFzakAdd::THoldPayButton::~THoldPayButton() {
    if (--f_->payHeld_ > 0 || !f_->payToldWhileHeld_) return;
    f_->payToldWhileHeld_ = false;
    f_->ShowPayButton();
}

// Carries the rate table into the invoice value. At a foreign rate the value comes from the lines
// instead: 200.00 at 4.3000 shows 200.00 and 860.00 in home currency. Otherwise it is the gross of
// all classes, and for a new purchase the payment is proposed too: 0 when not paid at once, the
// gross for a domestic purchase, the net for the others.
void TFzakAdd::RefreshHeaderTotals() {
    // The value and the payment change together: the button between them follows both at once
    // (set after the value alone, it would turn on and off again, repainted for nothing).
    const THoldPayButton hold(this);
    const double gross = R2(Num(B2) + Num(B1) + Num(B0) + Num(B4));
    const double net = R2(Num(N2) + Num(N1) + Num(N0) + Num(N4));
    ShowFigure(STb, Money(gross));
    const double rate = RateValue();
    if (ForeignRate()) {
        Show(EKwF, Money(foreignValue_));
        Show(Ewpln, Money(R2(ToHomeCurrency(foreignValue_, rate, RateUnitsValue()))));
    } else {
        Show(EKwF, Money(gross));
        if (ShownMode == "N") Show(Ezap, Money(!PaysNow() ? 0 : Rkik->isChecked() ? gross : net));
    }
}

bool TFzakAdd::PaysNow() const {
    return PaidAtEntry(CBfp->currentText(), VariantToInt(Edni->text()));
}

void TFzakAdd::ProposePayment() {
    // For a new purchase a change of payment form or term replaces the payment, also one typed by
    // hand: the full invoice value when it counts as paid at entry, otherwise 0. A stored purchase
    // is left alone.
    if (ShownMode == "N") Ezap->setText(PaysNow() ? Money(R2(Num(EKwF))) : Money(0));
}

// Works out the opposite side and the VAT for the row the user is typing in. row is the class and
// not the position in the table, and 4 covers everything outside 0 to 2. The field being typed in
// is not rewritten, so the cursor stays where it is.
void TFzakAdd::RateRowTyped(int row, bool net) {
    QComboBox* c = row == 2 ? Csv2 : row == 1 ? Csv1 : row == 0 ? Csv0 : Csv4;
    QLineEdit* n = row == 2 ? N2 : row == 1 ? N1 : row == 0 ? N0 : N4;
    QLineEdit* v = row == 2 ? V2 : row == 1 ? V1 : row == 0 ? nullptr : V4;
    QLineEdit* b = row == 2 ? B2 : row == 1 ? B1 : row == 0 ? B0 : B4;
    if (row == 0) {
        (net ? b : n)->setText(Money(R2(Num(net ? n : b))));
        RefreshHeaderTotals();
        return;
    }
    // Without a rate nothing can be worked out, so the user is told and the other fields and the
    // totals stay as they were. The zero row has returned above, as it needs no rate.
    if (c->currentText().trimmed().isEmpty()) {
        ShowNotice("Brak stawki VAT");
        return;
    }
    double vat = 0, other = 0;
    if (net) {
        RateRowFromNet(Num(n), RateOf(c), vat, other);
        b->setText(Money(other));
    } else {
        RateRowFromGross(Num(b), RateOf(c), vat, other);
        n->setText(Money(other));
    }
    v->setText(Money(vat));
    RefreshHeaderTotals();
}

// Reads the form into a header, the counterpart of LoadPurchase; a field added to one belongs in
// the other. Some columns carry what their names do not suggest: DKursD the payment form, KursD
// the discount percentage, Nazw2 the farm number, RejZZ the order. It writes nothing, so the draft
// header and the final save can both use it.
TPurchaseHeader TFzakAdd::HeaderFromForm() const {
    TPurchaseHeader h;
    h.ID = DocID;
    h.Typ = DocKind.isEmpty() ? QString("ZAK") : DocKind;
    h.KI = Rkik->isChecked() ? 0 : Rkiu->isChecked() ? 1 : 2;
    h.IDk = SupplierID;
    h.Alias = Ealias->text().trimmed();
    h.NIP = ENIP->text();
    h.NIPx = Enipx->text();
    h.Nazw = En1->text();
    h.Nazw2 = Egosp->text();
    h.KodP = Ekp->text();
    h.Mias = Emi->text();
    h.Ulic = Eul->text();
    h.Rej = CBr->currentText();
    h.Nr = VariantToInt(Enr->text());
    h.Rok = DTwy->date().toString("yyyy");
    h.Mc = DTwy->date().toString("MM");
    h.NrR = STnrr->text();
    h.Dwy = Stored(DTwy);
    h.Fak = EFa->text().trimmed();
    h.Dfa = Stored(DTfa);
    h.Tpl = Stored(DTpl);
    h.DKursD = CBfp->currentText();
    h.NB = PriceBasis;
    // Only the net and VAT amounts are handed over; the gross fields on the form are not read
    // here.
    TPurchaseAmounts a;
    a.N0 = Num(N0);
    a.N1 = Num(N1);
    a.V1 = Num(V1);
    a.N2 = Num(N2);
    a.V2 = Num(V2);
    a.N4 = Num(N4);
    a.V4 = Num(V4);
    ApplyAmountsToHeader(a, h);
    h.NVAT3 = Csv4->currentText();
    h.VAT3 = h.NVAT3.isEmpty() ? 0 : RateOf(Csv4);
    h.Wart = R2(Num(EKwF));
    h.Wal = CBwal->currentText();
    // A rate of 0 would wipe out the value in home currency at the next conversion, so a missing
    // rate is stored as 1.
    h.Kurs = RateValue() == 0 ? 1 : RateValue();
    h.przel = RateUnitsValue();
    h.Dkurs = Stored(DTkur);
    h.Clo = R2(Num(Eclo));
    h.KursD = RoundTo(1, Num(Erab));
    h.RejZZ = Ezam->text();
    h.Defn = Edef->text();
    // A purchase marked as a cost without a chosen cost kind is stored with a single space, which
    // keeps it apart from an empty value, the purchase that is no cost. A chosen kind is stored as
    // it stands, whether the box is ticked or not.
    h.Kosz = CBko->currentText().isEmpty() && CBzk->isChecked() ? QString(" ") : CBko->currentText();
    h.Notk = M1->toPlainText();
    h.LOK = LocationNumber;
    return h;
}

// Takes one picture of the form, and BzapClick uses that same picture for the checks, the number
// and the save. What was checked is therefore what gets saved.
TPurchaseSave TFzakAdd::SaveRequest() const {
    TPurchaseSave s;
    s.header = HeaderFromForm();
    s.options.note = M1->toPlainText();
    s.options.farmer = CBRR->isChecked();
    s.options.idCard = Erdow->text();
    s.options.idDate = Erdn->text();
    s.options.idIssuer = Erprz->text();
    s.options.bankName = Erba->text();
    s.options.bankAccount = Ernr->text();
    s.options.purchaseDates = Erdz->text();
    s.options.promotionFund = CBfundRR->isChecked();
    s.options.roundToZloty = CBfund1z->isChecked();
    s.options.contractOver14 = CBrr14->isChecked();
    s.options.nbpTable = ENBP->text();
    s.options.fromLines = CBpozy->isChecked();
    s.options.incidentalCost = CKP11->isChecked();
    s.options.notCounted = CKPn->isChecked();
    // The two look alike but may differ: neverSaved follows OpenMode, which a successful save
    // turns to E, while openedNew keeps how the window was opened.
    s.neverSaved = OpenMode == "N";
    s.openedNew = ShownMode == "N";
    s.loadedNrR = loadedNrR_;
    s.loadedDwy = loadedDwy_;
    s.supplier = {Ealias->text().trimmed(), ENIP->text(), Enipx->text(), En1->text(), Eul->text(),
                  Ekp->text(), Emi->text(), CBgk->currentText(), Erba->text(), Ernr->text(),
                  Egosp->text(), Erdow->text(), Erdn->text(), Erprz->text(), CBfp->currentText(),
                  VariantToInt(Edni->text())};
    s.payAmount = R2(Num(Ezap));
    s.channel = CBkp->isChecked() ? PayChannel::Cash : CBbank->isChecked() ? PayChannel::Bank : PayChannel::None;
    s.bankAccount = CBwb->currentText();
    s.bankName = Lbank->text();
    s.termDays = VariantToInt(Edni->text());
    s.journalText = DocNumber.isEmpty() ? STnrr->text() : DocNumber;
    return s;
}

// Writes the header as it stands without the checks of a full save. The lines are summed first, so
// the amounts written match them. On failure it has already told the user, and callers just stop.
// It runs before the first line is added and after changes to the lines.
bool TFzakAdd::WriteHeaderQuietly() {
    SumLines();
    if (!draft_.WriteDraftHeader(HeaderFromForm())) {
        ShowNotice(LastExecError);
        return false;
    }
    headerWritten_ = true;
    return true;
}

// Opens the line editor for a new line, perhaps with a code and warehouse from the catalogue, or
// for the line named by lineId. The editor writes through the same draft, so on return the grid is
// brought up to date, the sums are made again and the header is written once more.
void TFzakAdd::OpenLineEditor(const QString& presetCode, const QString& presetWarehouse,
                              const QString& lineId) {
    const bool edit = !lineId.isEmpty();
    if (ShownMode == "E" && !HasRight(RightZ3)) return;
    if (!edit && OpenMode == "N" && Rkik->isChecked() && RateValue() != 1)
        ShowNotice("Faktura jest zaznaczona jako krajowa przy kursie <>1,0000");
    if (!edit && !Rkik->isChecked() && PriceBasis == "B") {
        ShowNotice("Cenę brutto możemy wybrać tylko przy zakupie Krajowym");
        return;
    }
    // The header exists before its first line: a draft that no refused save can lose.
    if (!WriteHeaderQuietly()) return;
    auto* poz = EnsureForm<TFzakPoz>();
    if (!poz) return ShowNotice(NotAvailableText("NZAK"));
    poz->OpenMode = edit ? "E" : "N";
    poz->LineID = lineId;
    poz->DocID = DocID;
    // The editor is lent the draft for this one showing. The form may be kept and shown again
    // later, so the pointer is taken back as soon as it closes, before the result is looked at.
    poz->Draft = &draft_;
    poz->DocNumber = STnrr->text();
    poz->AutoCode = !edit && Settings().Text("AUTON", "N") == "T" ? "T" : "";
    poz->FarmerPurchase = CBRR->isChecked();
    poz->FarmNumber = Egosp->text();
    poz->Origin = Rkik->isChecked() ? 0 : Rkiu->isChecked() ? 1 : 2;
    poz->Currency = CBwal->currentText();
    poz->ExchangeRate = Ekur->text();
    poz->ExchangeRateUnits = RateUnitsValue();
    poz->SupplierAlias = Ealias->text();
    poz->DocDate = Stored(DTwy);
    poz->DocKind = DocKind;
    // The position shown: for a change the selected row counted from 1, for a new line one past
    // the last, so 5 when there are 4.
    poz->Position = edit ? SelectedLine() + 1 : int(lines_.size()) + 1;
    poz->PriceBasis = PriceBasis;
    poz->PresetCode = presetCode;
    poz->PresetWarehouse = presetWarehouse;
    const int result = ShowModal(poz);
    poz->Draft = nullptr;
    if (result != QDialog::Accepted) return;
    changed_ = true;
    // A new line joins the grid as its save wrote it (the lines before are as they were read); a
    // changed one reads the lines again.
    if (edit) LoadLines();
    else AppendLine(poz->SavedLine);
    SumLines();
    WriteHeaderQuietly();
    if (!lines_.isEmpty()) SG->selectRow(int(lines_.size()) - 1);
}

void TFzakAdd::DeleteSelectedLine() {
    const int row = SelectedLine();
    if (row < 0) return MH("Wybierz pozycję", SG);
    if (ShownMode == "E" && !HasRight(RightZ3)) return;
    // A line that came with a goods receipt carries that document's identifier and cannot be
    // removed alone. The whole receipt is detached with all its lines instead. A line entered here
    // has this purchase's identifier or none.
    if (!lines_[row].IDwz.isEmpty() && lines_[row].IDwz != DocID) return DetachReceiptOfLine(row);
    if (AskYesNoDefaultNo("Usunąć pozycję " + lines_[row].Kod + " ?") != 6) return;
    if (!draft_.DeleteLine(lines_[row].ID)) return ShowNotice(LastExecError);
    changed_ = true;
    LoadLines();
    SumLines();
    WriteHeaderQuietly();
}

void TFzakAdd::ImportReceipts() {
    auto* chooser = EnsureForm<TFdokPZW>();
    if (!chooser) return ShowNotice(NotAvailableText("PZ"));
    if (ShownMode == "E" && !HasRight(RightZ3)) return;
    chooser->SupplierAlias = Ealias->text();
    if (ShowModal(chooser) == QDialog::Accepted) {
        // Receipts are attached to the purchase's stored row, so the header is written before the
        // first one.
        if (!WriteHeaderQuietly()) return;
        QStringList refused;
        for (const QString& id : chooser->ChosenIds) {
            // Each receipt is attached by itself: one refused does not hold up the others, and the
            // reasons are collected and shown together at the end.
            const TReceiptResult r = AttachGoodsReceipt(DocID, id);
            if (!r.ok && !r.text.isEmpty()) refused << r.text;
        }
        if (!refused.isEmpty()) ShowNotice(refused.join("\n"));
        changed_ = true;
    }
    LoadLines();
    SumLines();
}

// Returns all lines of one receipt at once. Their identifiers are gathered first, while lines_
// still holds them, because the draft has to forget exactly these lines once they have left the
// purchase and the reload then drops them from the list.
void TFzakAdd::DetachReceiptOfLine(int row) {
    if (AskYesNoDefaultNo("Usunąć PZ z Faktury ?") != 6) return;
    const QString receipt = lines_[row].IDwz;
    QStringList ids;
    for (const TPurchaseLine& l : lines_)
        if (l.IDwz == receipt) ids << l.ID;
    const TReceiptResult r = DetachGoodsReceipt(receipt, false);
    if (!r.ok) return ShowNotice(r.text);
    draft_.ForgetLines(ids);
    changed_ = true;
    LoadLines();
    SumLines();
    // The header follows its lines at once, as a quiet save does.
    if (draft_.SavedDocument()) {
        if (UpdateRowById("zakupy", PurchaseHeaderRow(HeaderFromForm(), false, false), DocID) != 1)
            ShowNotice(LastExecError);
    } else {
        WriteHeaderQuietly();
    }
}

void TFzakAdd::PushDiscount() {
    const double d = RoundTo(1, Num(Erab));
    if (d == 0) return ShowNotice("Podaj % rabatu");
    if (AskYesNoDefaultNo("Przeliczyć wszystkie pozycje zakupu ?") != 6) return;
    Transaction tx;
    bool ok = tx.Started();
    // Cuts a price by the percentage: 100.00 at 5% becomes 95.00. It works from the current price
    // of the line and not from an original one, so a second run at 5% gives 90.25.
    auto cut = [d](double p) { return RoundTo(PurchasePriceDecimals, R2(p) - R2(p) * d / 100); };
    for (const TPurchaseLine& l : lines_) {
        if (!ok) break;
        const double cn = cut(l.CN);
        // Each update must hit exactly one row; anything else stops the loop and the commit is not
        // reached, so there is no purchase with half its lines cut. A line marked '$' in Akt keeps
        // that mark, all others get 'T'.
        ok = ExecSql("UPDATE " + Tab("spec") +
                         " SET CN = ?, Cz = ?, CB = ?, Cena = ?, PrRab = ?, Akt = CASE WHEN Akt = "
                         "'$' THEN '$' ELSE 'T' END WHERE ID = ?",
                     {cn, cn, cut(l.CB), cut(l.Cena), d, l.ID}) == 1;
    }
    if (!ok || !tx.Commit()) return ShowNotice(LastExecError);
    changed_ = true;
    LoadLines();
    SumLines();
    WriteHeaderQuietly();
}

// Finds a client by the start of the tax number (N), by the exact short name (A), or by SupplierID
// for any other value. Rows marked as cancelled are left out. An empty search text or no match
// leaves the form as it is without a message, so a supplier not yet on file can be typed in by
// hand.
void TFzakAdd::LookupSupplier(const QString& how) {
    TDataSet ds;
    bool ok = false;
    if (how == "N") {
        if (ENIP->text().trimmed().isEmpty()) return;
        ok = OpenQuery(ds, "SELECT TOP 1 ID FROM " + Tab("klienci") + " WHERE Anul <> ? AND " +
                               LikeCI("NIP") + " ORDER BY Alias",
                       {QString("T"), LikePattern(ENIP->text().trimmed(), LikeMode::StartsWith)});
    } else if (how == "A") {
        if (Ealias->text().trimmed().isEmpty()) return;
        ok = OpenQuery(ds, "SELECT TOP 1 ID FROM " + Tab("klienci") + " WHERE Anul <> ? AND Alias = ?",
                       {QString("T"), Ealias->text().trimmed()});
    } else {
        ok = OpenQuery(ds, "SELECT TOP 1 ID FROM " + Tab("klienci") + " WHERE Anul <> ? AND ID = ?",
                       {QString("T"), SupplierID});
    }
    if (!ok) return ShowNotice(LastExecError);
    if (ds.Eof()) return;
    TClientRecord c;
    if (!LoadClientRecord(ds.Str("ID"), c)) return;
    FillSupplierFromClient(c);
}

void TFzakAdd::FillSupplierFromClient(const TClientRecord& c) {
    SupplierID = c.ID;
    // Set before the fields are filled, so leaving them afterwards does not start another lookup
    // of the same client.
    lastNip_ = c.NIP;
    lastAlias_ = c.Alias;
    Ealias->setText(c.Alias);
    ENIP->setText(c.NIP);
    Enipx->setText(c.NIPx);
    En1->setText(c.Nazw + c.Nazw2);
    Ekp->setText(c.KodP);
    Emi->setText(c.Mias);
    Eul->setText(c.Ulic);
    SetComboText(CBgk, c.Gr);
    // A client without a payment form of its own leaves the form and term as they were. Writing
    // the days from here does not raise textEdited, so the payment is proposed by a call of its
    // own.
    if (!c.Fp.trimmed().isEmpty()) {
        SetComboText(CBfp, c.Fp);
        Edni->setText(QString::number(c.Dni));
        ProposePayment();
    }
    DTpl->setDate(DTwy->date().addDays(VariantToInt(Edni->text())));
    // The farmer's details are taken over only for a new purchase and only if the card has an
    // identity document. A stored purchase keeps the details it was saved with.
    if (OpenMode == "N" && !GetTagValue(c.RR, "DOW").isEmpty()) {
        CBRR->setChecked(true);
        Erdow->setText(GetTagValue(c.RR, "DOW"));
        Erdn->setText(GetTagValue(c.RR, "DN"));
        Erprz->setText(GetTagValue(c.RR, "PRZ"));
        Erba->setText(c.Bank);
        Ernr->setText(c.BankN);
        Egosp->setText(c.refer);
    }
    changed_ = true;
    RefreshHeaderTotals();
    RefreshPanel();
}

void TFzakAdd::LoadPaymentPage() {
    LoadPaymentHistory(DocID, payments_);
    ShowPaymentPage();
}

// Lists the payments and proposes what is left: an invoice of 1230.00 with 500.00 and 230.00 paid
// leaves 500.00. A purchase paid in excess shows a negative amount, which BwZap does not accept as
// a payment.
void TFzakAdd::ShowPaymentPage() {
    SGww->setRowCount(int(payments_.size()));
    double sum = 0;
    for (int i = 0; i < payments_.size(); ++i) {
        const TPaymentRow& p = payments_[i];
        SGww->setItem(i, 0, new QTableWidgetItem(p.number));
        SGww->setItem(i, 1, new QTableWidgetItem(StoredDateToLongText(p.date)));
        SGww->setItem(i, 2, new QTableWidgetItem(Money(p.amount)));
        SGww->setItem(i, 3, new QTableWidgetItem(p.currency));
        sum += p.amount;
    }
    const double due = R2(R2(Num(EKwF)) - sum);
    Lwdozap->setText(Money(due));
    Ewzap->setText(Money(due));
    RefreshPanel();
}

// Fills the quick panel from the goods card. The remembered card values are reset first, so a code
// without a card does not inherit the group or kind of the one before. When no card is found, what
// the user typed stays. Ekod's text is remembered, and leaving the field again does not repeat the
// search.
void TFzakAdd::LookupQuickCode() {
    lastQuickCode_ = Ekod->text();
    quickKind_ = "T";
    quickKat_.clear();
    quickGr_.clear();
    quickPkw_.clear();
    quickPr_.clear();
    QString sql = "SELECT TOP 1 Nazw, Cz, Cd, JM, NVat, TU, Kat, Gr, Pkw, Pr FROM " + Tab("towary") +
                  " WHERE Kod = ? AND Anul <> ?";
    QVariantList params{Ekod->text(), QString("T")};
    if (MultiWarehouse == "T") {
        sql += " AND Mag = ?";
        // A blank warehouse means "1" here, just as in AddQuickLine, so the card is looked for in
        // the warehouse the line will be written to.
        params << (CBm->currentText().isEmpty() ? QString("1") : CBm->currentText());
    }
    TDataSet ds;
    if (!OpenQuery(ds, sql, params) || ds.Eof()) return;
    Enazw->setText(ds.Str("Nazw"));
    Ei->setText("1");
    // At a foreign rate the card's currency price is offered, otherwise its price in home
    // currency, since the panel takes the price in the purchase's currency.
    Ec->setText(FormatPurchasePrice(!ForeignRate() ? ds.Float("Cz") : ds.Float("Cd")));
    SetComboText(CBJM, ds.Str("JM"));
    if (!ds.Str("NVat").isEmpty()) SetComboText(CBsv, ds.Str("NVat"));
    quickKind_ = ds.Str("TU").isEmpty() ? QString("T") : ds.Str("TU");
    quickKat_ = ds.Str("Kat");
    quickGr_ = ds.Str("Gr");
    quickPkw_ = ds.Str("Pkw");
    quickPr_ = ds.Str("Pr");
    Ec->setFocus();
}

void TFzakAdd::AddQuickLine() {
    if (Enazw->text().trimmed().isEmpty()) {
        MH("Wprowadź Nazwę towaru/usługi", Enazw);
        return;
    }
    if (!CheckNumberFields({Ec, Ei})) return;
    if (CBsv->currentText().isEmpty()) SetComboText(CBsv, VatLabelBasic);
    // The conditions are tried in order and the first one missing is named, so the user gets one
    // message at a time. Quantity and price must both be above 0.
    const char* missing = Num(Ei) <= 0            ? "Należy wprowadzić ilość"
                          : CBJM->currentText().isEmpty() ? "Należy wprowadzić Jednostkę Miary"
                          : Num(Ec) <= 0           ? "Należy wprowadzić Cenę"
                          : CBsv->currentText().isEmpty() ? "Należy wprowadzić Stawkę VAT"
                                                  : nullptr;
    if (missing) {
        ShowNotice(QString::fromUtf8(missing));
        Ekod->setFocus();
        return;
    }
    if (!Rkik->isChecked() && PriceBasis == "B") {
        ShowNotice("Cenę brutto możemy wybrać tylko przy zakupie Krajowym");
        return;
    }
    // The line with its stock and card and the draft header with the new totals: one commit, a
    // draft's (the first line's commit holds the header's insert).
    DraftTransaction tx;
    if (!tx.Started()) return ShowNotice(LastExecError);
    // Kept for the way back: if the commit fails, the flag must again say what was true before
    // this line was tried.
    const bool headerWas = headerWritten_;
    // The typed price is in the purchase's currency; the line and the card get its value in the
    // home currency, the card keeps the typed one as its currency price.
    const double rate = RateValue() == 0 ? 1 : RateValue();
    TLineEntry e;
    e.lineId = NewRecordId("T");
    e.docKind = DocKind;
    e.docDate = Stored(DTwy);
    e.nrR = STnrr->text();
    e.supplierAlias = Ealias->text();
    e.basis = PriceBasis;
    e.currency = CBwal->currentText();
    e.rate = rate;
    e.rateUnits = RateUnitsValue();
    e.kind = quickKind_ == "U" ? 'U' : quickKind_ == "K" ? 'K' : 'T';
    e.costToCard = true;
    e.code = Ekod->text();
    e.catalogue = quickKat_;
    e.name = Enazw->text();
    e.unit = CBJM->currentText();
    e.group = quickGr_;
    e.producer = quickPr_;
    e.pkw = quickPkw_;
    e.warehouse = CBm->currentText().isEmpty() ? QString("1") : CBm->currentText();
    e.quantity = RoundTo(3, Num(Ei));
    e.foreignPrice = RoundTo(PurchasePriceDecimals, Num(Ec));
    // The typed price converted with the rate and its units: 10.00 at 4.3000 for one unit gives
    // 43.00. The rate is taken as 1 when missing, and the typed price is kept beside it, so the
    // line holds both.
    e.price = RoundTo(PurchasePriceDecimals, ToHomeCurrency(e.foreignPrice, rate, e.rateUnits));
    e.foreignShown = ForeignRate();
    e.vatLabel = CBsv->currentText();
    e.vatPercent = ImportVatPercent(e.vatLabel);
    e.vatKind = ImportVatKind(e.vatLabel);
    e.saleVatLabel = e.vatLabel;
    e.saleVatPercent = e.vatPercent;
    e.saleVatKind = e.vatKind;
    e.saleCurrency = CBwal->currentText();
    e.replacePrices = false;
    e.recordsEntered = false;  // the line is made and saved here
    const TLineSave saved = SavePurchaseLine(e, draft_);
    if (!saved.ok) {
        tx.Rollback();
        return ShowNotice(saved.error);
    }
    changed_ = true;
    // The line joins lines_ before the header is written, because WriteHeaderQuietly sums exactly
    // that list. The other way round the header would lack this line.
    AppendLine(saved.line);
    // The header sums the lines first; a header or commit that fails takes the line back.
    const bool headerOk = WriteHeaderQuietly();  // tells its own failure
    if (!headerOk || !tx.Commit()) {
        // The message is copied before the rollback, whose own work could replace it. It is shown
        // only for a failed commit, as a failed header has already told its own.
        const QString error = LastExecError;
        tx.Rollback();
        headerWritten_ = headerWas;
        draft_.ForgetWrittenHeader();
        // The line was already in the grid and the sums, so after the rollback both are taken
        // again from what is really stored.
        LoadLines();
        SumLines();
        if (headerOk) ShowNotice(error);
        return;
    }
    for (QLineEdit* f : {Ekod, Enazw}) f->clear();
    Ei->setText("1");
    Ec->setText(FormatPurchasePrice(0));
    // With the remembered code cleared, entering the same code again for a further line looks its
    // card up anew.
    lastQuickCode_.clear();
    Ekod->setFocus();
}

// The common end of both imports. Of a long list of errors the first 20 are shown with the full
// number after them: 35 errors give 20 lines and "... (35)". After a success the lines are read
// again, since the rows were written past the grid.
void TFzakAdd::FinishImport(const TImportResult& r) {
    if (!r.ok) {
        QStringList shown = r.errors.mid(0, 20);
        if (r.errors.size() > 20) shown << "... (" + QString::number(r.errors.size()) + ")";
        ShowNotice("Nie zaimportowano pozycji:\n" + shown.join("\n"));
        return;
    }
    changed_ = true;
    LoadLines();
    SumLines();
    WriteHeaderQuietly();
}

void TFzakAdd::ImportSpreadsheet() {
    auto* map = EnsureForm<TFimpXL>();
    if (!map) return ShowNotice(NotAvailableText("IMP"));
    QStringList captions, letters;
    for (int f = 0; f < ImpFieldCount; ++f) {
        captions << ImportFieldCaption(f);
        letters << ImportFieldPresetColumn(f);
    }
    map->SetFields(captions, letters);
    map->SkipFirstRow = true;
    if (ShowModal(map) != QDialog::Accepted) return;
    SpreadsheetReadOptions opt;
    opt.onlySheet = 0;
    const SpreadsheetData data = ReadSpreadsheet(map->FileName, opt);
    if (!data.ok()) return ShowNotice(data.error);
    const SheetTable* sheet = data.Sheet(0);
    if (!sheet) return ShowNotice("Wczytano 0 pozycji");
    TSheetMapping m;
    const QStringList chosen = map->Letters();
    for (int f = 0; f < ImpFieldCount; ++f) m.columns[f] = chosen.value(f);
    m.firstRow = map->FromRow;
    m.lastRow = map->ToRow;
    m.skipFirstRow = map->SkipFirstRow;
    m.warehouse = map->Warehouse;
    QList<TImportRow> rows;
    // The whole sheet is read into rows before anything is written. An error found there goes
    // straight to FinishImport, without a header or a line having been stored by this import.
    TImportResult r = ReadSheetRows(*sheet, m, rows);
    if (r.ok) {
        if (!WriteHeaderQuietly()) return;
        BusyCursorOn();
        r = WriteImportedRows(rows, {DocKind, STnrr->text(), Ealias->text(), Stored(DTwy), PriceBasis}, draft_);
        BusyCursorOff();
    }
    FinishImport(r);
    if (r.ok) ShowNotice("Wczytano " + QString::number(r.written) + " pozycji");
}

void TFzakAdd::ImportKamsoft() {
    if (!Fkontrol) return;
    Fkontrol->OpenD.Filter = "Pliki KAMSOFT |*.*";
    Fkontrol->OpenD.DefaultExt = "*.*";
    if (!Fkontrol->OpenD.Execute()) return;
    QStringList lines;
    QString error;
    if (!ReadTextLines(Fkontrol->OpenD.FileName, lines, &error)) return ShowNotice(error);
    const TKamsoftFile f = ParseKamsoftLines(lines, CBm->currentText());
    TImportResult r;
    r.errors = f.errors;
    r.ok = f.errors.isEmpty();
    if (!r.ok) return FinishImport(r);
    // The number is taken over even if the file turns out to have no items. Setting it from here
    // does not raise editingFinished, so the notice about an invoice already entered does not come
    // up.
    if (!f.invoiceNumber.isEmpty()) EFa->setText(f.invoiceNumber);
    if (f.items.isEmpty()) return;
    if (!WriteHeaderQuietly()) return;
    BusyCursorOn();
    r = WriteImportedRows(f.items, {DocKind, STnrr->text(), Ealias->text(), Stored(DTwy), PriceBasis}, draft_);
    BusyCursorOff();
    FinishImport(r);
}

// The full save: number fields, then the completeness of the purchase, then its number, and only
// then the write. Each step ends the save with its own message and leaves the form and the draft
// as they are, so the user can correct and try again.
void TFzakAdd::BzapClick() {
    if (!Bzap->isEnabled()) return;
    if (ShownMode == "E" && !HasRight(RightZ3)) return;
    if (!CheckNumberFieldsOf(this)) return;
    const TPurchaseSave s = SaveRequest();
    const TSaveHint hint = CheckPurchaseForSave(s);
    if (!hint.text.isEmpty()) {
        PageC->setCurrentIndex(0);
        MH(hint.text, findChild<QWidget*>(hint.control));
        return;
    }
    // Switched off so that a second click or key during the questions and the save cannot start
    // another one. Every way out from here on must switch it on again.
    Bzap->setEnabled(false);
    if (NumberToBeChecked(s)) {
        QList<TNumberFinding> findings;
        if (!CheckPurchaseNumber(s, findings)) {
            Bzap->setEnabled(true);
            return ShowNotice(LastExecError);
        }
        for (const TNumberFinding& f : findings) {
            // A refusal ends the save, any other finding is put as a question and needs a yes.
            // They are taken in order, so the user may answer several before a refusal comes.
            if (f.refusal) {
                Bzap->setEnabled(true);
                return ShowNotice(f.text);
            }
            if (AskYesNoDefaultNo(f.text) != 6) {
                Bzap->setEnabled(true);
                return;
            }
        }
    }
    const TPurchaseSaved r = SavePurchase(s, draft_);
    Bzap->setEnabled(true);
    if (!r.ok) return ShowNotice(r.error);
    SupplierID = r.supplierId;
    // From here on the purchase counts as stored. With changed_ cleared as well, closing the
    // window raises no question about unsaved work.
    OpenMode = "E";
    changed_ = false;
    CloseSaved();
}

// Decides what becomes of the draft when the window closes. A stored purchase without changes is
// simply finished. Anything else still active is discarded, after a question if there is something
// to lose. A no, or a discard that fails, returns before the base class is called, so the window
// stays open with its data.
void TFzakAdd::done(int result) {
    if (result != QDialog::Accepted && draft_.Active() && draft_.SavedDocument() && !changed_)
        draft_.Finish();  // a saved purchase looked at and left as it was
    if (result != QDialog::Accepted && draft_.Active()) {
        const bool nothing = lines_.isEmpty() && En1->text().trimmed().isEmpty();
        if (!nothing && (changed_ || ShownMode == "N") &&
            AskYesNoDefaultNo("Zakup nie został zapisany. Zamknąć i wycofać wprowadzone zmiany ?") != 6)
            return;
        if (!draft_.Discard()) {
            ShowNotice(LastExecError);
            return;
        }
    }
    // Cleared only once closing is certain, since the draft handling above may still return to a
    // window that needs its identifier.
    DocID.clear();
    if (Fkontrol) {
        // The panel open now opens next time; the file is written (and synced) only for a change.
        const QString panel = !PanKa->isHidden() ? "K" : !PanSs->isHidden() ? "S" : "";
        TIni& ini = Fkontrol->LMDIni();
        if (!ini.ValueExists("PARAM", "POZZAK") || ini.ReadString("PARAM", "POZZAK") != panel)
            ini.WriteString("PARAM", "POZZAK", panel);
    }
    TEntryDialog::done(result);
}

void TFzakAdd::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A field's Enter did its work in the field (no button of the editor is the default
            // one): it ends here instead of sending the dialog through every button.
            if (qobject_cast<QLineEdit*>(focusWidget()) &&
                (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                event->accept();
                return;
            }
            break;
        default: break;
    }
    switch (event->key()) {
        case Qt::Key_F1: PageC->setCurrentIndex(0); return;
        case Qt::Key_F2: PageC->setCurrentIndex(1); return;
        case Qt::Key_F3:
            // F3 depends on the place: on the lines page it opens the quick panel, in a filled
            // number or short name field it looks that text up, and elsewhere it opens the client
            // list.
            if (PageC->currentIndex() == 1) {
                if (PanSs->isHidden()) PanSs->show();
                Ekod->setFocus();
            } else if (ENIP->hasFocus() && !ENIP->text().isEmpty()) {
                LookupSupplier("N");
            } else if (Ealias->hasFocus() && !Ealias->text().isEmpty()) {
                LookupSupplier("A");
            } else {
                Bszkli->click();
            }
            return;
        // The keys press the buttons instead of calling their handlers. A button that is disabled,
        // such as editing a supplier when none is chosen, therefore ignores its key too.
        case Qt::Key_F4: Bedykli->click(); return;
        case Qt::Key_F5: Bdodkli->click(); return;
        case Qt::Key_F6: BpozR->click(); return;
        case Qt::Key_F7: Bkart->click(); return;
        case Qt::Key_F8: Bss->click(); return;
        default: TEntryDialog::keyPressEvent(event);
    }
}

// "Etykiety": the labels window with one label for every goods line, taken from the line's live
// card (of its warehouse where the firm keeps several).
void TFzakAdd::PrintGoodsLabels() {
    auto* labels = qobject_cast<TFetykietyT*>(EnsureForm("TFetykietyT"));
    if (!labels) return ShowNotice(NotAvailableText("ETYTOW"));
    QList<ChosenGoodsItem> items;
    for (const TPurchaseLine& l : lines_) {
        // Services and lines without a code have no goods card to print from and are passed over.
        // A line whose card is no longer found is skipped below, and the rest still get their
        // labels.
        if (l.TU != "T" || l.Kod.isEmpty()) continue;
        QString sql = "SELECT Kod, Nazw, NVat, CN1, CB1, Kat, KK FROM " + Tab("towary") +
                      " WHERE Kod = ? AND COALESCE(Anul, '') <> 'T'";
        QVariantList p{l.Kod};
        if (MultiWarehouse == "T") {
            sql += " AND Mag = ?";
            p << l.Mag;
        }
        TDataSet card;
        if (!OpenQuery(card, sql + " ORDER BY ID", p)) return ShowNotice(LastExecError);
        if (card.Eof()) continue;
        // The texts and sale prices come from the card as it is now, not from the purchase line.
        // Should several cards match, the one with the lowest ID is taken.
        items << ChosenGoodsItem{card.Str("Kod"), card.Str("Nazw"), card.Str("NVat"),
                                 FormatAmount(VariantRound2(card.Field("CN1"))),
                                 FormatAmount(VariantRound2(card.Field("CB1"))), card.Str("Kat"),
                                 card.Str("KK")};
    }
    labels->SetChosen(items);
    ShowModal(labels);
}

}  // namespace trovela
