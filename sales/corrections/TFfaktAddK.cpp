/*
 * Runs the editor dialog for a sales correction, which lists wrong and right versions of a
 * document's lines as pairs. Each showing clears the dialog and fills it again, with a new draft
 * in mode "N" or a stored correction in mode "E". Pairs reach the database as they are made, so a
 * new correction's header is written first. The list of pairs last returned by the database feeds
 * the grid, the totals, the proposed payment and the checks at save. Closing without a successful
 * save discards what is still provisional.
 */
#include "sales/corrections/TFfaktAddK.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyleOptionHeaderV2>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "core/forms/CellPainting.h"
#include "core/forms/KeptLooks.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NumberField.h"
#include "core/forms/PairsGrid.h"
#include "core/forms/PaintingStyle.h"
#include "core/forms/ScrollBarGround.h"
#include "core/forms/SteadyGrids.h"
#include "core/forms/SteadyLabel.h"
#include "dictionaries/ExchangeRates.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFslowniki.h"
#include "dictionaries/TFwal.h"
#include "printing/preview/DocumentPrints.h"
#include "purchases/TFKorPoz.h"
#include "sales/corrections/CorrectionRecord.h"
#include "sales/editor/SalesDraft.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

using named::Button;
using named::Edit;

// The object name matters beyond styling: the save check answers with the name of a widget, and
// BzapClick finds that widget by it to hang the hint on. Renaming a field here can leave a hint
// without its place.
QDateEdit* DateEdit(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(name);
    d->setDisplayFormat("dd.MM.yyyy");
    d->setCalendarPopup(true);
    return d;
}

QComboBox* Combo(QWidget* parent, const char* name, bool editable = false) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    return c;
}

// The cells of the corrected lines and of the pairs, drawn from their kept laid-out texts and
// measured once for each look: a pair's two rows, and the pairs of a correction, repeat most of
// their texts (the goods, the unit, the rate, the prices), and measuring a cell lays its text out
// as drawing it does. A cell of text alone is as large as its text, font, width, alignment and
// layout make it in the style, which the look holds; a cell with a picture, a check box or a size
// of its own is measured each time.
class TPairCells final : public TPlainTextDelegate {
  public:
    using TPlainTextDelegate::TPlainTextDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // A size given by the model itself is not a matter of text, so it goes straight to the
        // base class and is never kept.
        if (index.data(Qt::SizeHintRole).isValid())
            return TPlainTextDelegate::sizeHint(option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // A picture or a check box adds room that the look below does not describe. Keeping such a
        // cell's size would hand it to a plain cell with the same text.
        if (opt.features & (QStyleOptionViewItem::HasDecoration |
                            QStyleOptionViewItem::HasCheckIndicator))
            return TPlainTextDelegate::sizeHint(option, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The look must name whatever the style measures from, or two cells that differ in the
        // missing trait would share one size. Width counts because wrapped text grows taller in a
        // narrower column. An option without a valid rectangle is kept under -1, which cannot meet
        // a real width, as a valid rectangle is at least 1 wide.
        Look look{opt.text,
                  opt.font,
                  style,
                  opt.rect.isValid() ? opt.rect.width() : -1,
                  int(opt.features),
                  int(opt.displayAlignment),
                  int(opt.direction),
                  int(opt.textElideMode),
                  int(opt.decorationPosition),
                  opt.decorationSize};
        if (const auto it = sizes_.constFind(look); it != sizes_.cend()) return *it;
        const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
        // The store is emptied whole at its limit instead of dropping old entries one by one. The
        // looks still on screen are measured once more and kept again, so the cost is a single
        // slower pass.
        if (sizes_.size() >= kKept) sizes_.clear();
        sizes_.insert(std::move(look), size);
        return size;
    }

  private:
    // Equality compares the whole struct, while the hash takes four of its fields. That is sound
    // because equal looks still hash alike; looks that differ elsewhere, such as in the font,
    // merely land in the same bucket and are told apart by ==.
    struct Look {
        QString text;
        QFont font;
        // Serves as an identity in the comparison and is not called through from here, so a change
        // of style makes the old entries miss.
        const QStyle* style;
        int width, features, alignment, direction, elide, decorationPosition;
        QSize decorationSize;
        bool operator==(const Look&) const = default;
        friend size_t qHash(const Look& l, size_t seed = 0) {
            return qHashMulti(seed, l.text, l.width, l.features, l.alignment);
        }
    };
    static constexpr int kKept = 4000;
    // Mutable because sizeHint is const: filling the store does not change what the delegate
    // answers.
    mutable QHash<Look, QSize> sizes_;
};

// The headers of the editor's grids, as a table's own (their sections clickable and marked with
// the selection), but for what they repaint and measure again.
// A change of the selection repaints the sections whose marks it changes (a section across the
// selected row, one of the selected column, one beside it), where a header repaints every section
// across the span of the rows selected and left: at a move to another line, each column title of
// the corrected lines, marked alike before and after it. A section's size is measured once for
// each look it is measured from (its text and the header's font and style), where the header
// measures every section again for its width after a row is added (the pairs' row numbers).
class TPairsHeader final : public QHeaderView {
  public:
    // A plain QHeaderView starts with both of these off, unlike the headers a table makes for
    // itself. Without them a click on a row number would not select the row, and the selected row
    // and column would not be marked.
    TPairsHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
        setSectionsClickable(true);
        setHighlightSections(true);
    }

  protected:
    QSize sectionSizeFromContents(int section) const override {
        const QAbstractItemModel* m = model();
        // A size hint or an icon set on a header item changes the size in ways the kept look does
        // not hold, so these sections are measured by the base class each time. The same goes for
        // a header that has no model yet.
        if (!m || m->headerData(section, orientation(), Qt::SizeHintRole).isValid() ||
            m->headerData(section, orientation(), Qt::DecorationRole).isValid())
            return QHeaderView::sectionSizeFromContents(section);
        // Polishing may set the header's font. It has to happen before font() is read below, or
        // the size would be kept under a font that the section is not drawn with.
        ensurePolished();
        const QVariant own = m->headerData(section, orientation(), Qt::FontRole);
        // A font set on the header item itself goes before the header's own. The sort indicator is
        // part of the look because it takes room beside the title, and the style because margins
        // differ between styles.
        Measure measure{m->headerData(section, orientation(), Qt::DisplayRole).toString(),
                        own.canConvert<QFont>() ? qvariant_cast<QFont>(own) : font(), style(),
                        isSortIndicatorShown(), int(layoutDirection())};
        if (const auto it = sizes_.constFind(measure); it != sizes_.cend()) return *it;
        const QSize size = QHeaderView::sectionSizeFromContents(section);
        if (sizes_.size() >= kKept) sizes_.clear();
        sizes_.insert(std::move(measure), size);
        return size;
    }
    // A section that looks as one painted before is copied from that one's picture, where the
    // header's paint draws every section again (the row numbers' header, repainted whole when
    // rows are added, after every pair, and moved up by them when scrolled to its end).
    void paintSection(QPainter* painter, const QRect& rect, int section) const override {
        // Noted before any of the ways out below, so that selectionChanged compares with what
        // really stands on the screen, whether the section is copied, drawn into a picture or
        // painted directly.
        painted_[section] = MarksOf(section);
        // An empty rectangle has nothing to keep, and where CopiesFaithfully refuses the painter
        // the header draws straight onto it. Neither case touches the store.
        if (!rect.isValid() || !CopiesFaithfully(painter))
            return QHeaderView::paintSection(painter, rect, section);
        // These are the two calls the header's own paintSection makes, in the same order: first
        // what holds for the whole header, then this section's text, position and selected
        // neighbours over it. Reading the look from the same option keeps the key in step with the
        // painting.
        QStyleOptionHeaderV2 option;
        initStyleOption(&option);
        initStyleOptionForIndex(&option, section);
        // a ground of plain colours looks the same wherever the section stands
        const QPalette& colours = option.palette;
        const bool plain = colours.button().style() == Qt::SolidPattern &&
                           colours.window().style() == Qt::SolidPattern;
        // With a patterned ground the place of the section matters, so the brush origin is taken
        // relative to its corner. For an origin at 0 and sections at x 0 and x 100 the values are
        // 0 and -100, and the two get separate pictures. With plain colours the origin is left at
        // zero and both share one.
        SectionLook look{option.text,
                         painter->font(),
                         style(),
                         rect.size(),
                         plain ? QPointF() : painter->brushOrigin() - QPointF(rect.topLeft()),
                         colours.cacheKey(),
                         option.icon.cacheKey(),
                         painter->pen().widthF(),
                         painter->pen().color().rgba64(),
                         painter->background().color().rgba64(),
                         int(painter->renderHints()),
                         int(option.state),
                         int(option.orientation),
                         int(option.position),
                         int(option.selectedPosition),
                         int(option.sortIndicator),
                         int(option.textAlignment),
                         int(option.iconAlignment),
                         int(option.direction),
                         int(option.textElideMode),
                         option.isSectionDragTarget};
        if (const auto it = pictures_.constFind(look); it != pictures_.cend()) {
            // A null picture is a remembered answer, not a missing one: this look was found to let
            // its background through, so it is painted directly and the test for that is not
            // repeated.
            if (it->isNull()) return QHeaderView::paintSection(painter, rect, section);
            return painter->drawImage(rect.topLeft(), *it);
        }
        // drawn into a picture of its own with the painter's state, kept when it covers the
        // section whole (one that lets what is under it show through is drawn at each paint)
        QImage picture(rect.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. Starting from full transparency makes each pixel
        // the header leaves unpainted show up in the alpha test below.
        picture.fill(Qt::transparent);
        {
            // The painter lives in this inner block alone, so it has finished with the picture
            // before its pixels are read and before the picture is copied into the store.
            QPainter p(&picture);
            // The picture's corner at (0, 0) stands for the section's corner on the header, so the
            // brush origin is shifted by that corner. Otherwise a pattern would jump between a
            // copied section and one painted directly.
            PaintLike(p, *painter, painter->brushOrigin() - QPointF(rect.topLeft()));
            QHeaderView::paintSection(&p, QRect(QPoint(0, 0), rect.size()), section);
        }
        const int width = picture.width(), height = picture.height();
        bool opaque = true;
        // Stops at the first row with a pixel below alpha 255. One such pixel is enough to give up
        // the copy, since the picture would then carry a half-drawn edge onto a ground that may
        // have changed.
        for (int y = 0; opaque && y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            opaque = std::all_of(line, line + width, [](QRgb p) { return qAlpha(p) == 255; });
        }
        if (pictures_.size() >= kKept) pictures_.clear();
        // The look is moved into the store and must not be used after this line. The answer is
        // kept in both cases, as the picture or as a null image, so the next paint of this look
        // needs no test.
        pictures_.insert(std::move(look), opaque ? picture : QImage());
        if (opaque) painter->drawImage(rect.topLeft(), picture);
        else QHeaderView::paintSection(painter, rect, section);
    }
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override {
        // A header that is hidden or has its updates held back is painted in full when it appears
        // again, so there is nothing to ask for now.
        if (!isVisible() || !updatesEnabled()) return;
        // The rows or columns just left need repainting as much as the ones just entered, so the
        // two regions are joined before the sections in them are looked at.
        const QRegion span = visualRegionForSelection(deselected) | visualRegionForSelection(selected);
        if (span.isEmpty()) return;
        const QRect bounds = span.boundingRect();
        const bool across = orientation() == Qt::Horizontal;
        // visualIndexAt answers -1 for a place outside the sections, for instance beyond the last
        // row number. The two fallbacks then widen the search to the first or the last section
        // instead of skipping it.
        int first = visualIndexAt(across ? bounds.left() : bounds.top());
        int last = visualIndexAt(across ? bounds.right() : bounds.bottom());
        if (first < 0) first = 0;
        if (last < 0) last = count() - 1;
        QRegion changed;
        for (int visual = first; visual <= last; ++visual) {
            const int section = logicalIndex(visual);
            if (section < 0 || isSectionHidden(section)) continue;
            const int at = sectionViewportPosition(section), size = sectionSize(section);
            const QRect rect = across ? QRect(at, 0, size, viewport()->height())
                                      : QRect(0, at, viewport()->width(), size);
            if (!span.intersects(rect)) continue;
            // A section that was not painted yet has no marks to compare with and counts as
            // changed. For the rest the marks wanted now are compared with the marks last painted,
            // so a column title that was marked before and stays marked is left alone.
            const auto it = painted_.constFind(section);
            if (it == painted_.cend() || !(*it == MarksOf(section))) changed |= rect;
        }
        if (!changed.isEmpty()) viewport()->update(changed);
    }

  private:
    // What the selection marks on a section: within the selection, selected whole, and its
    // neighbours selected whole.
    struct Marks {
        bool within = false, whole = false, before = false, after = false;
        bool operator==(const Marks&) const = default;
    };
    // Must gather whatever the selection changes in a section's looks. A mark missing here would
    // make selectionChanged take the section for unchanged and leave it painted as before. The
    // neighbours are part of it because a style may draw a section's edge differently beside a
    // selected one.
    Marks MarksOf(int section) const {
        const QItemSelectionModel* s = selectionModel();
        if (!s) return {};
        const bool across = orientation() == Qt::Horizontal;
        const auto whole = [&](int at) {
            // logicalIndex gives -1 past either end, so the first section has no neighbour before
            // it and the last none after it. Both read as not selected.
            if (at < 0) return false;
            return across ? s->isColumnSelected(at, rootIndex()) : s->isRowSelected(at, rootIndex());
        };
        // Neighbours are taken by their place on the screen, not by their number in the model, so
        // the marks stay right if the sections are ever moved.
        const int visual = visualIndex(section);
        // The values are listed in the order of the fields of Marks: within, whole, before, after.
        // Reordering the struct without this line would swap meanings silently, as the four are of
        // one type.
        return {across ? s->columnIntersectsSelection(section, rootIndex())
                       : s->rowIntersectsSelection(section, rootIndex()),
                whole(section), whole(logicalIndex(visual - 1)), whole(logicalIndex(visual + 1))};
    }
    mutable QHash<int, Marks> painted_;  // by section, as last painted

    // What a section's measured size is kept under. The hash is made from the text, while equality
    // also looks at font, style, sort indicator and direction, so the same title in two fonts gets
    // two sizes.
    struct Measure {
        QString text;
        QFont font;
        const QStyle* style;
        bool sortIndicator;
        int direction;
        bool operator==(const Measure&) const = default;
        friend size_t qHash(const Measure& m, size_t seed = 0) { return qHashMulti(seed, m.text); }
    };
    static constexpr int kKept = 4000;
    mutable QHash<Measure, QSize> sizes_;

    // All a section's painting is made from.
    struct SectionLook {
        QString text;
        QFont font;
        const QStyle* style;
        QSize size;
        // Zero for a ground of plain colours; otherwise the brush origin seen from the section's
        // own corner.
        QPointF origin;
        // Cache keys instead of the palette and icon themselves: comparing two numbers is cheap,
        // and a changed palette or icon brings a new key. The price is that equal palettes built
        // separately are kept as different looks.
        qint64 palette, icon;
        qreal penWidth;
        QRgba64 pen, ground;
        int hints, state, orientation, position, selectedPosition, sortIndicator, textAlignment, iconAlignment,
            direction, elide;
        bool dragTarget;
        bool operator==(const SectionLook&) const = default;
        friend size_t qHash(const SectionLook& l, size_t seed = 0) {
            return qHashMulti(seed, l.text, l.size.width(), l.size.height(), l.state);
        }
    };
    // the pictures of the looks painted, null for a section drawn at each paint
    mutable QHash<SectionLook, QImage> pictures_;
};

// Pass a ready widget as made to have it dressed up in place of a new one; this is how SG comes to
// be a TPairsGrid, which ShowPairs counts on. Cells cannot be typed into and one whole row is
// selected at a time, so changes go through the links and buttons, which work on a row number.
QTableWidget* Grid(QWidget* parent, const char* name, const QStringList& captions,
                   QTableWidget* made = nullptr) {
    auto* g = made ? made : new QTableWidget(parent);
    g->setHorizontalHeader(new TPairsHeader(Qt::Horizontal, g));
    g->setVerticalHeader(new TPairsHeader(Qt::Vertical, g));
    g->setColumnCount(int(captions.size()));
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(captions);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

// An empty or unreadable stored date becomes today, because a date field cannot stand empty.
// Saving the form afterwards stores that day.
QDate DateOf(const QString& stored) {
    const QDateTime d = StoredDateToDate(stored);
    return d.isValid() ? d.date() : QDate::currentDate();
}

// The grid takes ownership of the new item and deletes the one that stood in the cell, so pointers
// to earlier items must not be kept across a refill.
void SetCell(QTableWidget* g, int row, int col, const QString& text, bool right = false) {
    auto* item = new QTableWidgetItem(text);
    if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(row, col, item);
}

// A line edit's text set only when it differs: setting the same text again would still reset
// its cursor and repaint it.
void SetIfChanged(QLineEdit* e, const QString& text) {
    if (e->text() != text) e->setText(text);
}

// A field of the pair dialog that already stands as setting its text would leave it (the text,
// the cursor at its end, nothing selected, nothing to undo or redo, not modified) is let be:
// setting it again lays its text out anew (the code, the quantities, the prices, the PKWiU and
// the catalogue number, filled for every pair, most of them as the pair before left them).
void Refill(QLineEdit* e, const QString& text) {
    if (e->text() == text && e->cursorPosition() == text.size() && !e->hasSelectedText() &&
        !e->isUndoAvailable() && !e->isRedoAvailable() && !e->isModified())
        return;
    e->setText(text);
}

// Matches the whole text without regard to case. If there is no match, an editable combo takes the
// text as typed, and a fixed one gets it as a new entry, so that a stored value no longer in the
// dictionary is still shown and saved. An empty text without a match leaves a fixed combo's choice
// as it was.
void SelectText(QComboBox* c, const QString& text) {
    const int i = c->findText(text, Qt::MatchFixedString);
    if (i >= 0) c->setCurrentIndex(i);
    else if (c->isEditable()) c->setEditText(text);
    else if (!text.isEmpty()) {
        c->addItem(text);
        c->setCurrentIndex(c->count() - 1);
    }
}

// Whether two pairs' rows show the same in the grid: the values its cells are made of.
bool SameRowShown(const TSalesLine& a, const TSalesLine& b) {
    // Has to name each field that ShowPairs puts into a cell. One left out here would let a row
    // keep its old text after that field alone has changed. The row number needs no test, since
    // rows are compared at the same place.
    return a.il == b.il && a.CN == b.CN && a.CB == b.CB && a.Cz == b.Cz && a.ID == b.ID &&
           a.IDwz == b.IDwz && a.Typ == b.Typ && a.Kod == b.Kod && a.Nazw == b.Nazw &&
           a.JM == b.JM && a.NVat == b.NVat && a.Mag == b.Mag && a.PKW == b.PKW &&
           a.Kat == b.Kat && a.TU == b.TU;
}

const QString NoLineText = QStringLiteral("Wskaż pozycję korygowanego dokumentu");
const QString NoPairText = QStringLiteral("Wskaż pozycję korekty");

// Without the session's dictionaries a label carries its rate ("23%").
double Rate(const QString& label) {
    if (dane) return dane->GetVatRatePercent(label);
    // "23%" loses its last character and gives 23; a label without the sign gives 0.
    return label.endsWith('%') ? VariantToFloat(label.chopped(1)) : 0.0;
}
// Without the session's dictionaries the kind is told from the label alone: "0%" gives 0, any
// other label ending in a percent sign, such as "23%", gives 2, and the rest give 3.
int RateKind(const QString& label) {
    if (dane) return dane->GetVatRateKind(label);
    return label == "0%" ? 0 : label.endsWith('%') ? 2 : 3;
}

}  // namespace

// Builds the widgets once; the values of a document come with each showing, in FormShow. The
// handlers are connected after the widgets have their starting entries and texts, so these first
// settings run none of them. Several widgets exist as hidden carriers of a value that FromScreen
// reads, so removing one that looks unused would lose that value at the save.
TFfaktAddK::TFfaktAddK(QWidget* parent) : QDialog(parent) {
    setObjectName("FfaktAddK");
    setWindowTitle("Korekta");
    resize(1280, 700);
    auto* root = new QVBoxLayout(this);

    // ---- top bar
    auto* top = new QHBoxLayout;
    L1 = new QLabel("Faktura Korygująca VAT", this);
    L1->setObjectName("L1");
    QFont f = L1->font();
    f.setBold(true);
    L1->setFont(f);
    top->addWidget(L1);
    CBr = Combo(this, "CBr");
    Enr = new QSpinBox(this);
    Enr->setObjectName("Enr");
    Enr->setRange(1, 99999999);
    DTwy = DateEdit(this, "DTwy");
    // Stays hidden and carries the formatted document number. FromScreen takes the number from
    // here when Fkontrol is not there to format it.
    STnrr = new QLabel(this);
    STnrr->setObjectName("STnrr");
    STnrr->hide();
    top->addWidget(CBr);
    top->addWidget(Enr);
    top->addWidget(DTwy);
    top->addWidget(STnrr);
    top->addWidget(new QLabel("Wystawił (a)", this));
    CBou = Combo(this, "CBou", true);
    top->addWidget(CBou);
    top->addWidget(new QLabel("Akwizycja", this));
    CBak = Combo(this, "CBak");
    top->addWidget(CBak);
    top->addStretch();
    SBkon = Button(this, "SBkon", "   Zakończ");
    // Leads through reject to done, where a provisional correction is given back. Hiding the
    // window by another road would skip that.
    connect(SBkon, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(SBkon);
    root->addLayout(top);

    PageC = new QTabWidget(this);
    PageC->setObjectName("PageC");
    auto* tab1 = new QWidget(PageC);
    tab1->setObjectName("Tab1");
    auto* tabPoz = new QWidget(PageC);
    tabPoz->setObjectName("TabPoz");
    auto* tabW = new QWidget(PageC);
    tabW->setObjectName("TabW");
    PageC->addTab(tab1, {});
    PageC->addTab(tabPoz, {});
    PageC->addTab(tabW, {});
    root->addWidget(PageC, 1);

    // ---- page 1
    {
        auto* h = new QHBoxLayout(tab1);
        auto* left = new QVBoxLayout;
        auto* gDoc = new QGroupBox(" Korygowany dokument ", tab1);
        auto* gd = new QGridLayout(gDoc);
        Efv = Edit(gDoc, "Efv");
        DTPfv = DateEdit(gDoc, "DTPfv");
        Etyt = Edit(gDoc, "Etyt");
        Etyt->setMaxLength(150);
        Ewfv = Edit(gDoc, "Ewfv");
        Ewfv->setReadOnly(true);
        Ezapfv = Edit(gDoc, "Ezapfv");
        Ezapfv->setReadOnly(true);
        gd->addWidget(new QLabel("Nr", gDoc), 0, 0);
        gd->addWidget(Efv, 0, 1);
        gd->addWidget(new QLabel("z dnia", gDoc), 0, 2);
        gd->addWidget(DTPfv, 0, 3);
        gd->addWidget(new QLabel("Korekta tytułem", gDoc), 1, 0);
        gd->addWidget(Etyt, 1, 1, 1, 3);
        gd->addWidget(new QLabel("Wartość", gDoc), 2, 0);
        gd->addWidget(Ewfv, 2, 1);
        gd->addWidget(new QLabel("Do zapłaty", gDoc), 2, 2);
        gd->addWidget(Ezapfv, 2, 3);
        left->addWidget(gDoc);

        auto* gPay = new QGroupBox(" Płatności ", tab1);
        auto* gp = new QGridLayout(gPay);
        CBfp = Combo(gPay, "CBfp", true);
        Edni = new QSpinBox(gPay);
        Edni->setObjectName("Edni");
        Edni->setRange(0, 9999);
        DTpl = DateEdit(gPay, "DTpl");
        DTsp = DateEdit(gPay, "DTsp");
        CBkb = Combo(gPay, "CBkb");
        // Eba and STsw are hidden and follow the account chosen in CBkb: one holds the bank, the
        // other its SWIFT code. FromScreen writes both into the header, so whoever changes the
        // account in code has to set these two as well.
        Eba = Edit(gPay, "Eba");
        Eba->hide();
        STsw = new QLabel(gPay);
        STsw->setObjectName("STsw");
        STsw->hide();
        gp->addWidget(new QLabel("Forma płatności", gPay), 0, 0);
        gp->addWidget(CBfp, 0, 1);
        gp->addWidget(new QLabel("Dni", gPay), 0, 2);
        gp->addWidget(Edni, 0, 3);
        gp->addWidget(new QLabel("Termin płatności", gPay), 1, 0);
        gp->addWidget(DTpl, 1, 1);
        gp->addWidget(new QLabel("Data sprzedaży", gPay), 1, 2);
        gp->addWidget(DTsp, 1, 3);
        gp->addWidget(new QLabel("Konto", gPay), 2, 0);
        gp->addWidget(CBkb, 2, 1, 1, 3);
        left->addWidget(gPay);

        auto* gNote = new QGroupBox(" Notatka na fakturze ", tab1);
        auto* gn = new QVBoxLayout(gNote);
        Mn = new QPlainTextEdit(gNote);
        Mn->setObjectName("Mn");
        Mn->setMaximumHeight(60);
        HLnot = new TLinkLabel(HtmlLink("R", "wczytaj") + " &nbsp; " +
                                   HtmlLink("W", "zapisz na stałe"),
                               gNote);
        HLnot->setObjectName("HLnot");
        gn->addWidget(Mn);
        gn->addWidget(HLnot);
        left->addWidget(gNote);

        auto* gAdv = new QGroupBox(" Zaawansowane ", tab1);
        auto* ga = new QGridLayout(gAdv);
        CBjez = Combo(gAdv, "CBjez");
        // The place in this list is what the header stores, in Defni. A new language goes at the
        // end, or documents saved earlier would open with another one.
        CBjez->addItems({"Polskim", "Angielskim", "Niemieckim", "Francuskim"});
        CBwal = Combo(gAdv, "CBwal");
        Ekur = Edit(gAdv, "Ekur");
        MakeNumberField(Ekur);
        DTwyc = DateEdit(gAdv, "DTwyc");
        CBwdt = new QCheckBox("Export ( bez podatku na fakturze )", gAdv);
        CBwdt->setObjectName("CBwdt");
        CBuzna = new QCheckBox("Uznajemy Państwa na kwotę", gAdv);
        CBuzna->setObjectName("CBuzna");
        ga->addWidget(new QLabel("Drukuj w języku", gAdv), 0, 0);
        ga->addWidget(CBjez, 0, 1);
        ga->addWidget(new QLabel("Waluta", gAdv), 1, 0);
        ga->addWidget(CBwal, 1, 1);
        ga->addWidget(Ekur, 1, 2);
        ga->addWidget(DTwyc, 1, 3);
        ga->addWidget(CBwdt, 2, 0, 1, 2);
        ga->addWidget(CBuzna, 2, 2, 1, 2);
        // DictionaryLink must know each code used here: OU, AK, FP and KB stand in its table, SW
        // and KU have branches of their own, and any other ends in the notice that it is not
        // available.
        Lslow = new TLinkLabel(HtmlLink("OU", "Wystawił (a)") + " &nbsp; " +
                                   HtmlLink("AK", "Akwizycja") + " &nbsp; " +
                                   HtmlLink("FP", "Forma płatności") + " &nbsp; " +
                                   HtmlLink("KB", "Konto") + " &nbsp; " +
                                   HtmlLink("SW", "dodaj") + " &nbsp; " + HtmlLink("KU", "kursy"),
                               gAdv);
        Lslow->setObjectName("Lslow");
        ga->addWidget(Lslow, 3, 0, 1, 4);
        left->addWidget(gAdv);
        left->addStretch();
        h->addLayout(left, 1);

        auto* gCl = new QGroupBox(" Klient ", tab1);
        auto* gcl = new QVBoxLayout(gCl);
        PageK = new QTabWidget(gCl);
        PageK->setObjectName("PageK");
        auto* tabPl = new QWidget(PageK);
        tabPl->setObjectName("TabPL");
        auto* tabOd = new QWidget(PageK);
        tabOd->setObjectName("TabOD");
        PageK->addTab(tabPl, " Płatnik ");
        PageK->addTab(tabOd, " Odbiorca ");
        gcl->addWidget(PageK);
        auto* gk = new QGridLayout(tabPl);
        Ealias = Edit(tabPl, "Ealias");
        Enipx = Edit(tabPl, "Enipx");
        Enipx->setMaxLength(2);
        Enipx->setMaximumWidth(40);
        ENIP = Edit(tabPl, "ENIP");
        En1 = new QPlainTextEdit(tabPl);
        En1->setObjectName("En1");
        En1->setMaximumHeight(50);
        Ekp = Edit(tabPl, "Ekp");
        Emi = Edit(tabPl, "Emi");
        Eul = Edit(tabPl, "Eul");
        Ereg = Edit(tabPl, "Ereg");
        Lreg = new QLabel("Regon", tabPl);
        Lreg->setObjectName("Lreg");
        CBos = new QCheckBox("osoba fizyczna", tabPl);
        CBos->setObjectName("CBos");
        gk->addWidget(new QLabel("Nazwa skr.", tabPl), 0, 0);
        gk->addWidget(Ealias, 0, 1, 1, 2);
        gk->addWidget(new QLabel("Nr NIP", tabPl), 1, 0);
        gk->addWidget(Enipx, 1, 1);
        gk->addWidget(ENIP, 1, 2);
        gk->addWidget(new QLabel("Nazwa", tabPl), 2, 0);
        gk->addWidget(En1, 2, 1, 1, 2);
        gk->addWidget(new QLabel("Kod  Miejsc.", tabPl), 3, 0);
        gk->addWidget(Ekp, 3, 1);
        gk->addWidget(Emi, 3, 2);
        gk->addWidget(new QLabel("Ulica i nr", tabPl), 4, 0);
        gk->addWidget(Eul, 4, 1, 1, 2);
        gk->addWidget(Lreg, 5, 0);
        gk->addWidget(Ereg, 5, 1);
        gk->addWidget(CBos, 5, 2);
        auto* kb = new QHBoxLayout;
        Bszkli = Button(tabPl, "Bszkli", "F3 - Szukaj");
        Bedykli = Button(tabPl, "Bedykli", "F4 - Edytuj");
        Bdodkli = Button(tabPl, "Bdodkli", "F5 - Nowy");
        kb->addWidget(Bszkli);
        kb->addWidget(Bedykli);
        kb->addWidget(Bdodkli);
        gk->addLayout(kb, 6, 0, 1, 3);
        auto* gMk = new QGroupBox("Notatka o kliencie", tabPl);
        auto* gmk = new QVBoxLayout(gMk);
        Mk = new QPlainTextEdit(gMk);
        Mk->setObjectName("Mk");
        Mk->setMaximumHeight(50);
        gmk->addWidget(Mk);
        gk->addWidget(gMk, 7, 0, 1, 3);

        auto* go = new QVBoxLayout(tabOd);
        ChOdb = new QCheckBox("Odbiorca ma inny adres niż płatnik", tabOd);
        ChOdb->setObjectName("ChOdb");
        go->addWidget(ChOdb);
        ReceiverBox = new QWidget(tabOd);
        auto* gr = new QGridLayout(ReceiverBox);
        Ealo = Edit(ReceiverBox, "Ealo");
        En1o = Edit(ReceiverBox, "En1o");
        Ekpo = Edit(ReceiverBox, "Ekpo");
        Emio = Edit(ReceiverBox, "Emio");
        Eulo = Edit(ReceiverBox, "Eulo");
        Enipo = Edit(ReceiverBox, "Enipo");
        BszOdb = Button(ReceiverBox, "BszOdb", "F3 - Szukaj");
        gr->addWidget(new QLabel("Nazwa skr.", ReceiverBox), 0, 0);
        gr->addWidget(Ealo, 0, 1, 1, 2);
        gr->addWidget(new QLabel("Nazwa", ReceiverBox), 1, 0);
        gr->addWidget(En1o, 1, 1, 1, 2);
        gr->addWidget(new QLabel("Kod  Miejsc.", ReceiverBox), 2, 0);
        gr->addWidget(Ekpo, 2, 1);
        gr->addWidget(Emio, 2, 2);
        gr->addWidget(new QLabel("Ulica i nr", ReceiverBox), 3, 0);
        gr->addWidget(Eulo, 3, 1, 1, 2);
        gr->addWidget(new QLabel("Nr NIP", ReceiverBox), 4, 0);
        gr->addWidget(Enipo, 4, 1, 1, 2);
        gr->addWidget(BszOdb, 5, 0);
        go->addWidget(ReceiverBox);
        go->addStretch();
        h->addWidget(gCl, 1);
    }

    // ---- page 2
    {
        auto* v = new QVBoxLayout(tabPoz);
        // The column order is the order of the texts in ShowPairs, which fills the cells by
        // position, and the link column has to stay at 8, where its delegate is set. The widget
        // must remain a TPairsGrid, because ShowPairs casts to that type without a check.
        SG = Grid(tabPoz, "SG",
                  {"Lp", "Kod / Nazwa", "Ilość", "JM", "Cena netto", "Cena brutto", "Wartość",
                   "VAT", "", "Mag", "Para", "ID", "Cz", "Kod", "Nazwa", "PKWiU", "Typ", "TU",
                   "Kat"},
                  new TPairsGrid(tabPoz));
        for (int c = 9; c <= 18; ++c) SG->setColumnHidden(c, true);
        SG->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        v->addWidget(SG, 3);
        auto* lower = new QHBoxLayout;
        auto* lv = new QVBoxLayout;
        auto* cap = new QHBoxLayout;
        cap->addWidget(new QLabel("Pozycje korygowanego dokumentu", tabPoz));
        cap->addStretch();
        CBNB = Combo(tabPoz, "CBNB");
        CBNB->addItems({"netto", "brutto"});
        cap->addWidget(CBNB);
        lv->addLayout(cap);
        SGp = Grid(tabPoz, "SGp",
                   {"", "Kod / Nazwa", "Ilość", "Cena netto", "Cena brutto", "VAT", "", "ID",
                    "Kod", "Nazw", "il", "JM", "CN", "CB", "CZ", "TU", "PKW", "Mag"});
        for (int c = 7; c <= 17; ++c) SGp->setColumnHidden(c, true);
        // Columns 3 and 4 hold the same prices under different titles and take turns: 3 is shown
        // on the net basis and 4 on the gross one. The switch is made wherever PriceMode is
        // applied to this grid.
        SGp->setColumnHidden(4, true);
        SGp->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        lv->addWidget(SGp);
        lower->addLayout(lv, 1);
        auto* ops = new QVBoxLayout;
        APoperacje = new TLinkLabel(
            "<b> Operacje</b><br>" + HtmlLink("W", "Koryguj") + "<br>" + HtmlLink("Z", "Zwrot") +
                "<br>" + HtmlLink("ZWRX", "Zwrot wszystkich") + "<br>" +
                HtmlLink("ZWRCZ", "Zwrot z potrąceniem") + "<br>" +
                HtmlLink("DOD", "Dodaj spoza listy") + "<br><br>" +
                HtmlLink("U", "Usuń zaznaczoną parę"),
            tabPoz);
        APoperacje->setObjectName("APoperacje");
        ops->addWidget(APoperacje);
        auto* pr = new QHBoxLayout;
        // The percentage used by the return with a deduction, read when the ZWRCZ link is clicked.
        // It is set once here, so a changed value lasts through later showings of the same dialog.
        Epr = Edit(tabPoz, "Epr");
        Epr->setText("10");
        Epr->setMaximumWidth(60);
        MakeNumberField(Epr);
        pr->addWidget(Epr);
        pr->addWidget(new QLabel("%", tabPoz));
        ops->addLayout(pr);
        ops->addStretch();
        lower->addLayout(ops);
        v->addLayout(lower, 2);
    }

    // ---- page 3
    {
        auto* h = new QHBoxLayout(tabW);
        auto* left = new QVBoxLayout;
        auto* gww = new QGroupBox(" Wcześniejsze wpłaty za fakturę ", tabW);
        auto* gwl = new QVBoxLayout(gww);
        SGww = Grid(gww, "SGww", {"Nr", "Data", "Kwota", "", "ID", "Wal", "IDp"});
        for (int c = 4; c <= 6; ++c) SGww->setColumnHidden(c, true);
        gwl->addWidget(SGww);
        left->addWidget(gww, 1);
        GBzap = new QGroupBox(" Zapisz wpłatę  ", tabW);
        GBzap->setObjectName("GBzap");
        auto* gz = new QGridLayout(GBzap);
        Rwk = new QRadioButton("Kasa", GBzap);
        Rwk->setObjectName("Rwk");
        Rwk->setChecked(true);
        Rwb = new QRadioButton("Bank", GBzap);
        Rwb->setObjectName("Rwb");
        RwM = new QRadioButton("Kompensata", GBzap);
        RwM->setObjectName("RwM");
        RwM->setEnabled(false);
        CBwb = Combo(GBzap, "CBwb");
        Lbank = new QLabel(GBzap);
        Lbank->setObjectName("Lbank");
        Lwdozap = new QLabel("Pozostało do zapłaty", GBzap);
        Lwdozap->setObjectName("Lwdozap");
        Ewzap = Edit(GBzap, "Ewzap");
        MakeNumberField(Ewzap);
        BwZap = Button(GBzap, "BwZap", "Zapisz");
        gz->addWidget(Rwk, 0, 0);
        gz->addWidget(Rwb, 0, 1);
        gz->addWidget(RwM, 0, 2);
        gz->addWidget(CBwb, 1, 0, 1, 2);
        gz->addWidget(Lbank, 1, 2);
        gz->addWidget(Lwdozap, 2, 0);
        gz->addWidget(Ewzap, 2, 1);
        gz->addWidget(BwZap, 2, 2);
        left->addWidget(GBzap);
        h->addLayout(left, 1);
        auto* right = new QVBoxLayout;
        CBnf = new QCheckBox("Pokaż tylko niezapłacone", tabW);
        CBnf->setObjectName("CBnf");
        right->addWidget(CBnf);
        SGh = Grid(tabW, "SGh", {"Nr", "Data", "Wartość", "Do zapłaty", "Zaległe", "ID", "Termin"});
        SGh->setColumnHidden(5, true);
        right->addWidget(SGh, 2);
        auto* sums = new QHBoxLayout;
        sums->addWidget(new QLabel("Wartość          Do zapłaty               Zaległe", tabW));
        STwaf = new QLabel("0,00", tabW);
        STwaf->setObjectName("STwaf");
        STnza = new QLabel("0,00", tabW);
        STnza->setObjectName("STnza");
        STzal = new QLabel("0,00", tabW);
        STzal->setObjectName("STzal");
        sums->addWidget(STwaf);
        sums->addWidget(STnza);
        sums->addWidget(STzal);
        right->addLayout(sums);
        SGhp = Grid(tabW, "SGhp", {"Kod / Nazwa", "Ilość", "Cena"});
        right->addWidget(SGhp, 1);
        h->addLayout(right, 1);
    }

    // ---- bottom bar
    auto* bottom = new QHBoxLayout;
    // The totals change at every pair, mostly keeping their width: one of the same sizes does
    // not lay the window out again.
    const auto total = [&](const char* name) {
        QLabel* l = SteadyLabel("0,00");
        l->setObjectName(name);
        // SteadyLabel hands back a label that sits inside a holder widget. The holder is what gets
        // the dialog as its parent and goes into the layout; the label itself is returned for
        // setting texts.
        l->parentWidget()->setParent(this);
        bottom->addWidget(l->parentWidget());
        return l;
    };
    bottom->addWidget(new QLabel("Netto", this));
    STn = total("STn");
    bottom->addWidget(new QLabel("Brutto", this));
    STb = total("STb");
    bottom->addStretch();
    Lzap = new QLabel("Wpłata", this);
    Lzap->setObjectName("Lzap");
    Ezap = Edit(this, "Ezap");
    Ezap->setText("0,00");
    Ezap->setMaximumWidth(100);
    MakeNumberField(Ezap);
    CBKP = new QCheckBox("Kasa", this);
    CBKP->setObjectName("CBKP");
    CBKP->setChecked(true);
    CBbank = new QCheckBox("Bank", this);
    CBbank->setObjectName("CBbank");
    CBbank->hide();
    bottom->addWidget(Lzap);
    bottom->addWidget(Ezap);
    bottom->addWidget(CBKP);
    bottom->addWidget(CBbank);
    Bdru = Button(this, "Bdru", "F11 - Podgląd");
    Bzap = Button(this, "Bzap", "F12 - Zapisz");
    bottom->addWidget(Bdru);
    bottom->addWidget(Bzap);
    root->addLayout(bottom);

    // The corrected lines' and the pairs' cells are drawn from their kept laid-out texts and
    // measured once for each look, the grids' lines drawn at once; the grids are kept steady at
    // the window's deactivation and activation (the pair dialog shown over it for each pair).
    for (QTableWidget* g : {SGp, SG}) {
        // This delegate serves the grid as a whole. The link columns get their own further down,
        // and Qt prefers a column's delegate to the grid's, so the two do not collide.
        g->setItemDelegate(new TPairCells(g));
        DrawGridLinesAtOnce(g);
        GroundScrollBars(g);
        KeepSteadyAtActivations(g);
    }

    // ---- handlers
    auto links = [this](QTableWidget* g, int col, auto onClick) {
        auto* d = new TLinkDelegate(g);
        g->setItemDelegateForColumn(col, d);
        connect(d, &TLinkDelegate::LinkClicked, this,
                [onClick](const QString& code, const QModelIndex& i) { onClick(i.row(), code); });
    };
    links(SGp, 6, [this](int row, const QString& code) {
        // The clicked line becomes the current one first, so that the grid shows which line the
        // pair is made from while the dialog is open. The row number is also the index in
        // corrected_, as the grid is filled one row per line in the same order.
        SGp->setCurrentCell(row, 1);
        CreateCorrectionPair(code == "Z" ? QString("zw") : QString(), row, 100);
    });
    links(SG, 8, [this](int row, const QString& code) {
        if (code == "U") DeletePair(row);
        else RefreshTotals();
    });
    links(SGww, 3, [this](int row, const QString& code) { PaymentAnchor(row, code); });
    connect(Bzap, &QPushButton::clicked, this, [this] {
        // The dialog closes with a positive result only after a successful save; a refused one
        // leaves it open with the fields as typed.
        if (BzapClick()) accept();
    });
    connect(Bdru, &QPushButton::clicked, this, [this] {
        // The print reads the stored document by its identifier, so the fields on the screen are
        // written to the header first. If that fails, nothing is printed.
        if (WriteHeaderRow()) PrintSalesDocument(DocID);
    });
    connect(APoperacje, &TLinkLabel::LinkClicked, this, [this](const QString& code) {
        const int row = SGp->currentRow();
        // every operation but "DOD" works on a line of the corrected document, "U" on a pair
        if (code != "DOD" && code != "U" && (row < 0 || row >= corrected_.size()))
            return MH(NoLineText, SGp);
        if (code == "U" && (SG->currentRow() < 0 || SG->currentRow() >= pairs_.size()))
            return MH(NoPairText, SG);
        if (code == "W") CreateCorrectionPair({}, row, 100);
        else if (code == "Z") CreateCorrectionPair("zw", row, 100);
        else if (code == "ZWRX") ReturnAll();
        else if (code == "ZWRCZ") {
            if (row < 0 || row >= corrected_.size()) return;
            // The percentage has to lie above 0 and not above 100, both checked before a pair is
            // begun: 0 and 101 are turned away at the field, while 100 passes and later leaves the
            // deduction box in the pair dialog unticked.
            if (!CheckNumberFields({Epr})) return;
            const double p = FieldNumber(Epr);
            if (p <= 0) return MH("Procent zwrotu musi być > 0", Epr);
            if (p > 100) return MH("Procent zwrotu musi być <= 100%", Epr);
            CreateCorrectionPair("cz", row, p);
        } else if (code == "DOD") CreateCorrectionPair("dod", -1, 100);
        else if (code == "U") DeletePair(SG->currentRow());
        else NotYet(code);
    });
    connect(SGp, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { CreateCorrectionPair({}, row, 100); });
    connect(CBNB, &QComboBox::activated, this, [this](int i) { PriceBasisChanged(i); });
    // Days and due date drive each other, and the focus decides which one leads, so they cannot
    // answer one another in a loop. With an issue date of 10.03, typing 14 days moves the due date
    // to 24.03; picking 17.03 there sets the days to 7. A due date before the issue date gives 0
    // days, not a negative number.
    connect(Edni, &QSpinBox::valueChanged, this, [this] {
        if (Edni->hasFocus()) DTpl->setDate(DTwy->date().addDays(Edni->value()));
        PaymentDaysRule();
    });
    connect(DTpl, &QDateEdit::userDateChanged, this, [this](const QDate& d) {
        if (DTpl->hasFocus()) Edni->setValue(int(std::max<qint64>(0, DTwy->date().daysTo(d))));
    });
    connect(CBr, &QComboBox::activated, this, [this] {
        // Numbers run separately for each register, so a new correction moved to another one is
        // offered that register's next number in place of the present one.
        if (OpenMode == "N") Enr->setValue(ProposeNextNumber());
    });
    connect(DTwy, &QDateEdit::userDateChanged, this, [this](const QDate& d) {
        // A new number is proposed when the date leaves the month or year the last proposal was
        // made for. Moving from 31.03 to 01.04 asks again; moving from 10.03 to 12.03 keeps a
        // number the user has typed.
        if (OpenMode == "N" &&
            (d.toString("yyyy") != RecordYear || d.toString("MM") != RecordMonth))
            Enr->setValue(ProposeNextNumber());
    });
    connect(Enr, &QSpinBox::valueChanged, this, [this] {
        if (OpenMode == "N" && Fkontrol)
            STnrr->setText(Fkontrol->FormatDocumentNumber(
                CBr->currentText(), QString::number(Enr->value()), RecordMonth, RecordYear));
    });
    // Runs for a choice made by the user, not for one made in code, which is why FormShow fills
    // the bank and its SWIFT code itself after choosing the account.
    connect(CBkb, &QComboBox::activated, this, [this] {
        if (!dane) return;
        const QString t = dane->GetBankTagged(CBkb->currentText());
        Eba->setText(GetTagValue(t, "B"));
        STsw->setText(GetTagValue(t, "S"));
    });
    connect(CBwb, &QComboBox::currentTextChanged, this, [this](const QString& a) {
        Lbank->setText(dane ? dane->GetBankName(a) : QString());
    });
    connect(CBos, &QCheckBox::toggled, this,
            [this](bool on) { Lreg->setText(on ? "Pesel" : "Regon"); });
    connect(ChOdb, &QCheckBox::toggled, this, [this] { ShowReceiver(); });
    connect(Bszkli, &QPushButton::clicked, this, [this] { PickClient(false); });
    connect(BszOdb, &QPushButton::clicked, this, [this] { PickClient(true); });
    connect(Bedykli, &QPushButton::clicked, this, [this] { EditClient(false); });
    connect(Bdodkli, &QPushButton::clicked, this, [this] { EditClient(true); });
    // Enter in the NIP or short name looks the client up (a key found last is not looked up
    // again) and moves to the name
    connect(ENIP, &QLineEdit::returnPressed, this, [this] {
        En1->setFocus();
        const QString n = ENIP->text().trimmed();
        if (!n.isEmpty() && n != lastNip_) SelectClientBy("N", n);
    });
    connect(Ealias, &QLineEdit::returnPressed, this, [this] {
        En1->setFocus();
        const QString a = Ealias->text().trimmed();
        if (!a.isEmpty() && a != lastAlias_) SelectClientBy("A", a);
    });
    for (QLineEdit* e : {Emi, Etyt, Emio})
        connect(e, &QLineEdit::returnPressed, this, [this] { Eul->setFocus(); });
    for (QLineEdit* e : {Eul, Eulo, Enipo})
        connect(e, &QLineEdit::returnPressed, this, [this] { Ereg->setFocus(); });
    // the town from the postal code, for the buyer and the receiver
    auto town = [this](QLineEdit* code, QLineEdit* townField, QLineEdit* street, int page) {
        // Reacts to typing, not to setText, so loading a client or a document looks nothing up.
        // The look-up starts with the fifth character, and a code that is not found leaves the
        // town as it is.
        connect(code, &QLineEdit::textEdited, this, [=, this](const QString& t) {
            if (t.size() <= 4 || !dane) return;
            const QString found = dane->LookupPostalCodeCity(t);
            if (found.isEmpty()) return;
            townField->setText(found);
            // The focus moves on to the street if this address's tab is the one in front; the
            // street field on the other tab could not be typed into.
            if (PageK->currentIndex() == page) street->setFocus();
        });
    };
    town(Ekp, Emi, Eul, 0);
    town(Ekpo, Emio, Eulo, 1);
    connect(PageC, &QTabWidget::currentChanged, this, [this](int page) {
        // For a user coming back to the first page with the NIP still empty. The showing_ flag
        // keeps FormShow's own change of page from taking part, since FormShow puts the focus into
        // the short name at its end.
        if (page == 0 && isVisible() && !showing_ && ENIP->text().isEmpty() &&
            DocKind != "KPA" && DocKind != "KMA" && DocKind != "KRR")
            ENIP->setFocus();
    });
    connect(Lslow, &TLinkLabel::LinkClicked, this, [this](const QString& c) { DictionaryLink(c); });
    connect(HLnot, &TLinkLabel::LinkClicked, this, [this](const QString& c) { NoteLink(c); });
    connect(BwZap, &QPushButton::clicked, this, [this] { BwZapClick(); });
    connect(SGww, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { PaymentAnchor(row, "Z"); });
    connect(CBnf, &QCheckBox::toggled, this, [this] { LoadClientHistory(); });
    connect(SGh, &QTableWidget::cellClicked, this, [this](int row, int) { HistoryLines(row); });

    // The window is shown again for every correction, though most of it looks as it did the
    // time before (its titles, group boxes, tabs, buttons and the frames of its grids): the
    // widgets that look as at an earlier showing, on its ground, on its tabs' pages or on its
    // group boxes, are copied from kept pictures.
    auto* looks = new TKeptLooks(this);
    looks->WatchChildren(this);
    for (QTabWidget* tabs : findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i) looks->WatchChildren(tabs->widget(i));
    for (QGroupBox* box : findChildren<QGroupBox*>()) looks->WatchChildren(box);
    looks->WatchChildren(ReceiverBox);
    // The two totals sit one level deeper than the other widgets of the bottom bar, inside their
    // holders, and are therefore handed over one by one.
    for (QLabel* l : {STn, STb}) looks->Watch(l);
    looks->WatchWindow();
}

void TFfaktAddK::NotYet(const QString& what) { ShowNotice(NotAvailableText(what)); }

// ---- opening -----------------------------------------------------------------------------------

void TFfaktAddK::FormShow() {
    // One dialog serves many documents, so whatever the last one left has to go before the new one
    // is read. The order below matters: fields and lists are cleared, combos are filled, defaults
    // are set, and the document's own values come last and win.
    showing_ = true;
    rateUnitsCurrency_.clear();
    saved_ = false;
    headerWritten_ = false;
    // What is remembered about the stored header belongs to the previous document. Together with
    // headerWritten_ it is cleared here so that HeaderKept cannot vouch for a row of another
    // correction.
    headerStored_ = {};
    headerKept_ = {};
    if (OpenMode.isEmpty()) OpenMode = "N";
    if (DocKind.isEmpty()) DocKind = "KOR";
    PageC->setCurrentIndex(0);
    SG->setRowCount(0);
    // Goes together with emptying the grid: ShowPairs compares the new pairs with this list to see
    // which rows it may leave alone.
    shownPairs_.clear();
    SGp->setRowCount(0);
    SGww->setRowCount(0);
    SGh->setRowCount(0);
    SGhp->setRowCount(0);
    for (QLabel* l : {STwaf, STnza, STzal, STn, STb}) l->setText("0,00");
    corrected_.clear();
    pairs_.clear();
    pairsStored_ = {};
    payments_.clear();
    for (QLineEdit* e : {Ealias, Enipx, ENIP, Ekp, Emi, Eul, Ereg, Ealo, En1o, Ekpo, Emio, Eulo,
                         Enipo, Efv, Etyt, Ewfv, Ezapfv})
        e->clear();
    En1->clear();
    Mk->clear();
    Mn->clear();
    STnrr->clear();
    lastNip_.clear();
    lastAlias_.clear();
    ClientID.clear();
    ClientMail.clear();
    // Opening a saved correction locks the register and the number, so both are opened again here
    // for the next document.
    CBr->setEnabled(true);
    Enr->setEnabled(true);
    ChOdb->setChecked(false);
    ShowReceiver();
    // the payment at save only for a new correction, the payments group only for a saved one
    for (QWidget* w : std::initializer_list<QWidget*>{Lzap, Ezap, CBKP})
        w->setVisible(OpenMode == "N");
    GBzap->setVisible(OpenMode == "E");
    Ezap->setText("0,00");
    CBKP->setChecked(true);
    // price basis from the settings
    PriceMode = Settings().Text("NB") == "B" ? "B" : "N";
    CBNB->setCurrentIndex(PriceMode == "B" ? 1 : 0);
    const QDate today = QDate::currentDate();
    for (QDateEdit* d : {DTwy, DTsp, DTpl, DTwyc, DTPfv}) d->setDate(today);
    Edni->setValue(0);
    if (dane) {
        dane->FillDictionaryCombo(CBfp, "FP");
        dane->FillDictionaryCombo(CBou, "OU");
        dane->FillBankAccountCombo(CBkb);
        dane->FillBankAccountCombo(CBwb);
        dane->FillDictionaryCombo(CBak, "AK", {}, true);
        dane->FillDictionaryCombo(CBwal, "SW");
    }
    // Covers a dictionary that is missing or empty. A currency is always there to choose, and the
    // amounts stay in the domestic one until the document says otherwise.
    if (CBwal->count() == 0) CBwal->addItem(DomesticCurrency);
    SelectText(CBwal, DomesticCurrency);
    Ekur->setText(FormatAmount(1.0));
    CBfp->setCurrentIndex(-1);
    CBwdt->setChecked(false);
    if (Fkontrol) {
        // The standing note, the text that the "W" link under the note field saves, is offered to
        // begin with. An edited correction replaces it further down with its own note, even when
        // that is empty.
        const QVariant note = QueryValue("SELECT Nazw4 FROM " + Tab("defs") +
                                             " WHERE Pole = 'TEKST.FANO' AND Nazw = 'T' AND "
                                             "Anul <> 'T'");
        Mn->setPlainText(note.toString());
    }
    // kind and title
    const TCorrectionKind k = CorrectionKindFor(CorrectedKind, DocKind);
    // The kind may come out different from the one asked for, as it is worked out from the kind of
    // the corrected document as well. Registers, number and header use it, so it has to be settled
    // before them.
    DocKind = k.kind;
    if (!k.title.isEmpty()) {
        L1->setText(k.title);
        // A kind that brings its own title starts on the gross basis whatever the settings say.
        // The basis stored in the corrected document or in the saved correction still has the last
        // word when one is loaded below.
        PriceMode = "B";
        CBNB->setCurrentIndex(1);
    }
    // the captions once: a caption set again lays the tab bar out again
    const QString captions[] = {" 1. Nagłówek korekty ", " 2. Pozycje korekty ",
                                " Wpłaty i Historia"};
    for (int i = 0; i < 3; ++i)
        if (PageC->tabText(i) != captions[i]) PageC->setTabText(i, captions[i]);
    PageK->setCurrentIndex(0);
    // registers
    CBr->clear();
    if (dane) {
        dane->FillRegisterCombo(CBr, DocKind);
        // If no register serves this kind, one is asked for and the combo is filled a second time.
        // The fallback entry after this keeps the register from being empty, since the number and
        // the header are both formed with it.
        if (CBr->count() == 0 && dane->EnsureDocumentRegister(DocKind, "FK"))
            dane->FillRegisterCombo(CBr, DocKind);
    }
    if (CBr->count() == 0) CBr->addItem("FK");
    if (CBr->currentIndex() < 0) CBr->setCurrentIndex(0);
    // payment days; the default bank account with its bank and SWIFT
    Edni->setValue(int(VariantToInt(Settings().Text("DEFFP"))));
    // The due date is set here by hand because the handler of Edni moves it only while that field
    // has the focus.
    DTpl->setDate(DTwy->date().addDays(Edni->value()));
    if (CBkb->currentText().isEmpty() && !DefaultBankAccount.isEmpty())
        SelectText(CBkb, DefaultBankAccount);
    // The bank and SWIFT code of the default account are already in memory, so the dictionary is
    // asked only for another account.
    if (CBkb->currentText() == DefaultBankAccount && !DefaultBankAccount.isEmpty()) {
        Eba->setText(DefaultBankName);
        STsw->setText(DefaultBankSwift);
    } else if (dane) {
        const QString t = dane->GetBankTagged(CBkb->currentText());
        Eba->setText(GetTagValue(t, "B"));
        STsw->setText(GetTagValue(t, "S"));
    }
    CBos->setChecked(false);
    // provisional documents the user left behind
    if (Fkontrol) {
        // Counts what this user left behind before the present showing writes a header of its own,
        // so the new draft cannot be among the documents discarded. Counting first spares the
        // discard in the usual case of none.
        const QVariant left = QueryValue("SELECT COUNT(*) FROM " + Tab("faktury") +
                                             " WHERE Akt = '$' AND UZ = ?",
                                         {CurrentUserAlias});
        if (left.toLongLong() > 0) Fkontrol->DiscardUnsavedDocuments(true, "faktury");
    }
    if (OpenMode == "N") {
        DocID = NewRecordId("K");
        // An identifier made a moment ago has no pairs, so the empty list is already a true copy
        // of the database. The count of rollbacks is noted beside it, because a later rollback
        // could undo what the copy claims is stored.
        pairsStored_ = {DocID, {}, RollbacksSoFar()};
        Enr->setValue(ProposeNextNumber());
        TSalesHeader c;
        if (!CorrectedID.isEmpty() && LoadSalesHeader("faktury", CorrectedID, c)) {
            Efv->setText(c.NrR);
            DTPfv->setDate(DateOf(c.Dwy));
            // The correction reckons on the basis of the document it corrects, over the choice
            // from the settings or the kind: its lines carry prices that were worked out that way.
            PriceMode = c.NB == "B" ? "B" : "N";
            CBNB->setCurrentIndex(PriceMode == "B" ? 1 : 0);
            CorrectedKind = c.Typ;
            if (CBwal->findText(c.Wal) >= 0) SelectText(CBwal, c.Wal);
            Ekur->setText(FormatGrouped4(c.Kurs == 0 ? 1.0 : c.Kurs));
            // Currency and units are remembered as a pair, so that DocumentRateUnits returns the
            // units that go with this rate and not the ones customary for the currency today.
            rateUnitsCurrency_ = c.Wal;
            rateUnitsKept_ = RateUnits(c.Przel);
            SelectText(CBfp, c.Fp);
            Edni->setValue(c.Dni);
            DTpl->setDate(DTwy->date().addDays(c.Dni));
            Ewfv->setText(FormatAmount(c.Wart));
            // What was still owed on the corrected document: a value of 1230.00 with 1000.00 paid
            // shows 230.00. It is rounded because the difference of two doubles can be off in the
            // last places.
            Ezapfv->setText(FormatAmount(RoundTo(2, c.Wart - c.Zap)));
            LoadBuyerFromDocument(c);
            // The draft goes in only now, when buyer, basis, rate and terms are on the screen,
            // since the row is made from the fields.
            WriteHeaderRow();
            LoadCorrectedLinesGrid(&c.Typ);
        }
    } else {
        TSalesHeader h;
        if (LoadSalesHeader("faktury", DocID, h)) {
            CBr->setEnabled(false);
            Enr->setEnabled(false);
            STnrr->setText(h.NrR);
            {
                // The field's range begins at 1, so a smaller stored number is raised to 1 for
                // display. The stored number is not touched by this: FromScreen takes register and
                // number from the screen for a new correction only.
                const QSignalBlocker b(Enr);
                Enr->setValue(std::max(1, h.Nr));
            }
            SelectText(CBr, h.Rej);
            RecordYear = h.Rok;
            RecordMonth = h.Mc;
            LoadBuyerFromDocument(h);
            PriceMode = h.NB == "B" ? "B" : "N";
            CBNB->setCurrentIndex(PriceMode == "B" ? 1 : 0);
            SelectText(CBkb, h.BankN);
            Eba->setText(h.Bank);
            STsw->setText(h.BankS);
            TCorrectedRef ref;
            // Number and date of the corrected document are kept apart from the correction's
            // header. The number has to be in the Efv field before the lines are loaded below, as
            // in this mode they are found by it.
            LoadCorrectedRef(DocID, ref);
            Efv->setText(ref.NrK);
            DTPfv->setDate(DateOf(ref.DwyK));
            Etyt->setText(h.AdrDo);
            // A stored language outside the list falls back to the first entry, so an odd value
            // cannot leave the combo without a choice.
            CBjez->setCurrentIndex(h.Defni >= 0 && h.Defni < CBjez->count() ? h.Defni : 0);
            DTwy->setDate(DateOf(h.Dwy));
            DTsp->setDate(DateOf(h.Dsp));
            SelectText(CBfp, h.Fp);
            Edni->setValue(h.Dni);
            // The stored due date is set after the days and is taken as it is, even where it does
            // not equal the issue date plus the days.
            DTpl->setDate(DateOf(h.Tpl));
            Ezap->setText(FormatAmount(h.Zap));
            Mn->setPlainText(h.Notk);
            SelectText(CBou, h.osWy);
            SelectText(CBak, h.OW);
            // The flags are read by position in WSK, the same positions FromScreen writes.
            // "TNNNNNNNNN" ticks CBuzna alone and "NNNTNNNNNN" ticks CBwdt alone; a string too
            // short reads as unticked.
            CBwdt->setChecked(h.WSK.mid(3, 1) == "T");
            CBuzna->setChecked(h.WSK.left(1) == "T");
            SelectText(CBwal, h.Wal);
            Ekur->setText(FormatGrouped4(h.Kurs));
            rateUnitsCurrency_ = h.Wal;
            rateUnitsKept_ = RateUnits(h.Przel);
            paid_ = h.Zap;
            headerWritten_ = true;
            // the corrected document's lines by its number text
            LoadCorrectedLinesGrid();
        }
    }
    // a new correction's identifier was made just now: it has no pairs to read
    if (OpenMode == "N") ShowPairs();
    else RefreshTotals();
    // Has to follow the totals: what is left to pay is worked out from the gross total shown on
    // the screen.
    LoadPayments();
    LoadClientHistory();
    Ealias->setFocus();
    showing_ = false;
}

// Also notes the year and month the proposal was made for, which the date handler compares with
// later. The number offered is at least 1, the lowest the field takes.
int TFfaktAddK::ProposeNextNumber() {
    const QDate d = DTwy->date();
    RecordYear = d.toString("yyyy");
    RecordMonth = d.toString("MM");
    const DocumentNumber n = ProposeSalesNumber(DocKind, CBr->currentText(), d);
    const int nr = std::max(1, n.Nr);
    // Formatted here as well as in the handler of Enr, because setting the field to the number it
    // already has sends no signal. Without this, a change from March to April with the same
    // proposed number would keep the March text.
    if (OpenMode == "N" && Fkontrol)
        STnrr->setText(Fkontrol->FormatDocumentNumber(CBr->currentText(), QString::number(nr),
                                                      RecordMonth, RecordYear));
    return nr;
}

bool TFfaktAddK::HeaderKept() const {
    // The row written last may stand for the stored one as long as it is this document's, it was
    // noted under the same identifier, and no rollback has happened since the write. If any of
    // these fails, FromScreen reads the row again.
    return OpenMode == "N" && headerWritten_ && headerKept_.ID == DocID &&
           headerStored_.id == DocID && headerStored_.rollbacks == RollbacksSoFar();
}

TSalesHeader TFfaktAddK::FromScreen(bool* stored, bool* readFailed) const {
    TSalesHeader h;
    if (readFailed) *readFailed = false;
    // a new correction's header is not stored before its first write (its identifier was made
    // at the opening); once written it is the row this editor wrote
    const bool kept = HeaderKept();
    // The header starts from the stored row, not from an empty one, so that fields with no widget
    // on the form keep their values when the whole header is written back. The fields are then
    // laid over it below.
    if (kept) h = headerKept_;
    const bool found = kept || ((OpenMode != "N" || headerWritten_) &&
                                LoadSalesHeader("faktury", DocID, h, readFailed));
    if (stored) *stored = found;
    h.ID = DocID;
    h.Typ = DocKind;
    h.IDk = ClientID;
    // The receiver's address is packed as tagged pieces into one field, and LoadBuyerFromDocument
    // unpacks the same tags. Unticking the box empties both fields, so an address typed earlier is
    // not stored.
    if (ChOdb->isChecked()) {
        h.AlOdb = Ealo->text().trimmed();
        h.Odb = MakeTag(En1o->text(), "N1") + MakeTag(Ekpo->text(), "KP") +
                MakeTag(Emio->text(), "MI") + MakeTag(Eulo->text(), "UL") +
                MakeTag(Enipo->text(), "NIP");
    } else {
        h.AlOdb.clear();
        h.Odb.clear();
    }
    h.BankN = CBkb->currentText();
    h.Bank = Eba->text();
    h.BankS = STsw->text();
    // Register, number and the year and month they belong to are set for a new correction alone. A
    // saved one keeps what was read from its row, which is why its number survives a change of the
    // issue date.
    if (OpenMode == "N") {
        h.Rej = CBr->currentText();
        h.Nr = Enr->value();
        h.Rok = DTwy->date().toString("yyyy");
        h.Mc = DTwy->date().toString("MM");
        h.NrR = Fkontrol ? Fkontrol->FormatDocumentNumber(h.Rej, QString::number(h.Nr), h.Mc,
                                                          h.Rok)
                         : STnrr->text();
    }
    h.Alias = Ealias->text().trimmed();
    h.NIPx = Enipx->text().trimmed().toUpper();
    h.NIP = ENIP->text().trimmed();
    h.Reg = Ereg->text().trimmed();
    h.Nazw = En1->toPlainText();
    // The name field shows both parts of the name joined, so the whole text goes into the first
    // part. Leaving the second part filled would repeat it at the next opening.
    h.Nazw2.clear();
    h.KodP = Ekp->text().trimmed();
    h.Mias = Emi->text().trimmed();
    h.Ulic = Eul->text().trimmed();
    h.Rab = 0;
    h.Cen = 0;
    h.Dwy = DateToStoredText(DTwy->date());
    h.Dsp = DateToStoredText(DTsp->date());
    h.Tpl = DateToStoredText(DTpl->date());
    h.Dni = Edni->value();
    h.Fp = CBfp->currentText();
    // Ten flags, "N" unless set: position 0 for CBuzna and position 3 for CBwdt. FormShow reads
    // the same two places, so they have to change together.
    QString wsk = "NNNNNNNNNN";
    if (CBuzna->isChecked()) wsk[0] = 'T';
    if (CBwdt->isChecked()) wsk[3] = 'T';
    h.WSK = wsk;
    h.Notk = Mn->toPlainText();
    h.Dnext.clear();
    h.AdrDo = Etyt->text();
    h.Inf = MakeTag(CBos->isChecked() ? "1" : "0", "R") + MakeTag(ClientMail, "EM");
    h.osWy = CBou->currentText();
    h.OW = CBak->currentText();
    h.NB = PriceMode;
    h.Wal = CBwal->currentText().isEmpty() ? DomesticCurrency : CBwal->currentText();
    // An empty field means a rate of 1. A rate that rounds to nothing at four places, such as
    // 0.00003, also becomes 1 on the next line, so that the stored rate is never zero.
    h.Kurs = RoundTo(4, Ekur->text().isEmpty() ? 1.0 : VariantToFloat(Ekur->text()));
    if (h.Kurs == 0) h.Kurs = 1;
    h.Przel = DocumentRateUnits();
    h.Defni = CBjez->currentIndex() < 0 ? 0 : CBjez->currentIndex();
    h.UZ = CurrentUserAlias;
    // For a saved correction the paid amount stays as read from its row, as it belongs to the
    // payments recorded on the third page.
    if (OpenMode == "N") h.Zap = FieldNumber(Ezap);
    return h;
}

int TFfaktAddK::DocumentRateUnits() const {
    const QString currency =
        CBwal->currentText().isEmpty() ? DomesticCurrency : CBwal->currentText();
    // The units remembered with a rate hold as long as the currency is the one they came with. If
    // 100 was kept for one currency, choosing another gives that one's usual units, and going back
    // gives 100 again.
    if (!rateUnitsCurrency_.isEmpty() && currency == rateUnitsCurrency_) return rateUnitsKept_;
    return CurrencyUnits(currency);
}

TCorrectedRef TFfaktAddK::RefFromScreen() const {
    return {Efv->text().trimmed(), DateToStoredText(DTPfv->date())};
}

bool TFfaktAddK::WriteHeaderRow(TSalesHeader* written) {
    // Stores the header as the fields stand now, a draft for a new correction. On success the row
    // is remembered, which lets HeaderKept spare the next read, and handed to the caller if asked
    // for. A false result has already been explained to the user, apart from the case of no
    // identifier.
    if (DocID.isEmpty()) return false;
    // a saved correction that is gone is not made again
    if (OpenMode == "E" &&
        QueryValue("SELECT COUNT(*) FROM " + Tab("faktury") + " WHERE ID = ?", {DocID})
                .toLongLong() == 0) {
        ShowNotice("Nie znaleziono dokumentu");
        return false;
    }
    bool stored = false, readFailed = false;
    const TSalesHeader h = FromScreen(&stored, &readFailed);
    // a stored row that cannot be read is not written over from the fields alone
    if (readFailed) {
        ShowErrorBox("Błąd", LastExecError);
        return false;
    }
    if (!WriteCorrectionHeader(h, RefFromScreen(), OpenMode == "N", 0, &headerStored_, stored)) {
        // After a failed write it is not certain what the database holds, so the remembered row is
        // dropped and the next use reads it again.
        headerKept_ = {};
        ShowErrorBox("Błąd", LastExecError);
        return false;
    }
    headerWritten_ = true;
    headerKept_ = h;
    if (written) *written = h;
    return true;
}

void TFfaktAddK::LoadBuyerFromDocument(const TSalesHeader& h) {
    ClientID = h.IDk;
    Ealias->setText(h.Alias);
    ENIP->setText(h.NIP);
    Enipx->setText(h.NIPx);
    // Joins the two stored parts of the name in the one field; trimming removes the joining blank
    // when the second part is empty. FromScreen stores the result as one part.
    En1->setPlainText((h.Nazw + " " + h.Nazw2).trimmed());
    Ekp->setText(h.KodP);
    Emi->setText(h.Mias);
    Eul->setText(h.Ulic);
    Ereg->setText(h.Reg);
    CBos->setChecked(GetTagValue(h.Inf, "R") == "1");
    ClientMail = GetTagValue(h.Inf, "EM");
    Ealo->setText(h.AlOdb);
    ChOdb->setChecked(!h.AlOdb.isEmpty());
    En1o->setText(GetTagValue(h.Odb, "N1"));
    Ekpo->setText(GetTagValue(h.Odb, "KP"));
    Emio->setText(GetTagValue(h.Odb, "MI"));
    Eulo->setText(GetTagValue(h.Odb, "UL"));
    Enipo->setText(GetTagValue(h.Odb, "NIP"));
    // Called outright because the checkbox reports a toggle only when its state changes, and a
    // document like the one before would not change it.
    ShowReceiver();
}

void TFfaktAddK::ShowReceiver() { ReceiverBox->setVisible(ChOdb->isChecked()); }

// Finds a client by NIP with key "N", by short name with "A", and by identifier with any other
// key. The first two pass over cards marked in Anul; a look-up by identifier does not, so a card
// picked or just edited is loaded in any case. The result is false when nothing was found or the
// query failed.
bool TFfaktAddK::SelectClientBy(const QString& key, const QString& value) {
    const QString where = key == "N" ? "NIP = ? AND Anul <> 'T'"
                          : key == "A" ? "Alias = ? AND Anul <> 'T'"
                                       : "ID = ?";
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("klienci") + " WHERE " + where, {value})) return false;
    if (ds.Eof()) return false;  // a key that matches no client changes nothing
    ClientID = ds.Str("ID");
    // Remembered as the client's own values, so pressing Enter again in an unchanged field does
    // not load the card over corrections made by hand.
    lastNip_ = ds.Str("NIP");
    lastAlias_ = ds.Str("Alias");
    ENIP->setText(lastNip_);
    Enipx->setText(ds.Str("NIPx"));
    Ealias->setText(lastAlias_);
    En1->setPlainText((ds.Str("Nazw") + " " + ds.Str("Nazw2")).trimmed());
    Eul->setText(ds.Str("Ulic"));
    Ekp->setText(ds.Str("KodP"));
    Emi->setText(ds.Str("Mias"));
    Lreg->setText(ds.Int("REGPES") == 1 ? "PESEL" : "REGON");
    Mk->setPlainText(ds.Str("Notk"));
    ClientMail = ds.Str("Mail");
    // The client's usual payment form and days are offered for a new correction. A saved one keeps
    // its own terms, even when another client is chosen.
    if (OpenMode == "N") {
        if (!ds.Str("Fp").isEmpty()) SelectText(CBfp, ds.Str("Fp"));
        Edni->setValue(int(ds.Int("Dni")));
        DTpl->setDate(DTwy->date().addDays(Edni->value()));
    }
    ds.Close();
    LoadClientHistory();
    return true;
}

void TFfaktAddK::PickClient(bool receiver) {
    QDialog* list = EnsureFKontrah();
    if (!list) return NotYet("KLI");
    SetField(list, "OpenMode", "F");
    const int r = ShowModal(list);
    if (r == QDialog::Accepted && !PickedClientId.isEmpty()) {
        // The list leaves its choice in shared variables. For the receiver these are copied as
        // plain address text with no tie to the card, while for the payer the card is read whole,
        // since the correction also needs its identifier, terms, note and mail address.
        if (receiver) {
            Ealo->setText(ChosenClientAlias);
            En1o->setText((ChosenClientName + " " + ChosenClientName2).trimmed());
            Ekpo->setText(ChosenClientPostalCode);
            Emio->setText(ChosenClientCity);
            Eulo->setText(ChosenClientStreet);
            Enipo->setText(ChosenClientNIP);
        } else {
            SelectClientBy("I", PickedClientId);
        }
    }
    if (!receiver) LoadClientHistory();
}

void TFfaktAddK::EditClient(bool newCard) {
    if (!newCard && ClientID.isEmpty()) return MH("Wskaż klienta", Ealias);
    QDialog* card = EnsureFKontrahAdd();
    if (!card) return NotYet(newCard ? "NKLI" : "KLI");
    SetField(card, "OpenMode", newCard ? "N" : "E");
    SetField(card, "ClientID", newCard ? QString() : ClientID);
    if (ShowModal(card) != QDialog::Accepted) return;
    // The identifier is read back from the card after it closes, as a new client has none before.
    // Reading the client again brings the edits into the correction's fields.
    SelectClientBy("I", Field(card, "ClientID").toString());
}

void TFfaktAddK::DictionaryLink(const QString& code) {
    using Adder = void (TFslowniki::*)(QString&);
    struct Link {
        const char* code;
        Adder add;
        QComboBox* combo;
        const char* kind;
        bool emptyFirst;
    };
    // One row for each link that adds an entry to a dictionary: the method that asks for it, the
    // combo to fill again and the kind to fill it with. A further dictionary of this sort needs a
    // row here and a link in the constructor.
    const Link links[] = {
        {"OU", &TFslowniki::AddSignatory, CBou, "OU", false},
        {"AK", &TFslowniki::AddAgent, CBak, "AK", true},
        {"FP", &TFslowniki::AddPaymentForm, CBfp, "FP", false},
        {"KB", &TFslowniki::AddBankAccount, CBkb, "KB", false},
    };
    for (const Link& l : links) {
        if (code != l.code) continue;
        TFslowniki* sl = EnsureFslowniki();
        if (!sl) return NotYet("TFslowniki");
        QString added;
        (sl->*l.add)(added);
        if (added.isEmpty() || !dane) return;
        // Filling the combo again loses its choice, so the entry just added is looked up and
        // chosen afterwards. Bank accounts have a filling method of their own and do not use the
        // kind in the table.
        if (code == "KB") dane->FillBankAccountCombo(CBkb);
        else dane->FillDictionaryCombo(l.combo, l.kind, {}, l.emptyFirst);
        l.combo->setCurrentIndex(l.combo->findText(added));
        return;
    }
    if (code != "SW" && code != "KU") return NotYet(code);
    TFwal* wal = EnsureFwal();
    if (!wal) return NotYet("TFwal");
    if (code == "SW") {
        ShowModal(wal);
        if (!dane) return;
        // Taken before the list is filled again. If the currency is no longer in it, the first
        // entry is chosen, so the combo does not end up without a choice.
        const QString was = CBwal->currentText();
        dane->FillDictionaryCombo(CBwal, "SW", {}, true);
        CBwal->setCurrentIndex(std::max(0, CBwal->findText(was)));
        return;
    }
    wal->RequestedCurrency = CBwal->currentText();
    wal->RequestedDate = DateToStoredText(DTwyc->date());
    if (ShowModal(wal) != mrOk) return;
    Ekur->setText(FormatGrouped4(RoundTo(4, QString(wal->ChosenRate).replace(',', '.').toDouble())));
    // The units are tied to the currency the rate was chosen for. If that is not the one in CBwal,
    // DocumentRateUnits passes over them.
    rateUnitsCurrency_ = wal->ChosenCurrency;
    rateUnitsKept_ = RateUnits(wal->ChosenUnits);
    const QDateTime d = StoredDateToDate(wal->ChosenRateDate);
    if (d.isValid()) DTwyc->setDate(d.date());
}

void TFfaktAddK::NoteLink(const QString& code) {
    if (!Fkontrol) return;
    if (code == "R") {
        // No text comes back both when the user cancels and when the form with the texts does not
        // exist. Only the second case deserves a notice, so the registration is checked before
        // giving one.
        if (const auto t = Fkontrol->ChooseStoredText("TEKST.FANO", "faktura notatki"))
            Mn->setPlainText(*t);
        else if (!IsFormRegistered("TFteksty"))
            NotYet("Teksty zdefiniowane");
    } else if (code == "W") {
        Fkontrol->SaveStoredText("TEKST.FANO", Mn->toPlainText(), {});
    }
}

// ---- lines -------------------------------------------------------------------------------------

void TFfaktAddK::LoadCorrectedLinesGrid(const QString* correctedKind) {
    // A new correction finds the lines by the identifier of the document it was started from. A
    // saved one has the number text in Efv to go by, as does a new one started without an
    // identifier.
    const bool byId = OpenMode == "N" && !CorrectedID.isEmpty();
    if (!LoadCorrectedLines(byId ? CorrectedID : QString(), byId ? QString() : Efv->text().trimmed(),
                            corrected_, 0, byId ? correctedKind : nullptr))
        ShowErrorBox("Błąd", LastExecError);
    // in mode "E" the number text may also match the correction's own lines
    if (!byId)
        corrected_.erase(std::remove_if(corrected_.begin(), corrected_.end(),
                                        [this](const TSalesLine& l) { return l.IDf == DocID; }),
                         corrected_.end());
    SGp->setRowCount(int(corrected_.size()));
    for (int i = 0; i < corrected_.size(); ++i) {
        const TSalesLine& l = corrected_[i];
        // The code stands over the first line of the name; further lines are left out so that the
        // rows stay two lines high. The full text remains in corrected_ and goes from there into a
        // pair.
        SetCell(SGp, i, 1, l.Kod + "\n" + l.Nazw.section('\n', 0, 0));
        SetCell(SGp, i, 2, FormatQuantity(l.il) + " " + l.JM, true);
        // Both price columns get the same text, net and gross together. Which of the two is seen
        // depends on the basis, so changing the basis needs no refilling.
        SetCell(SGp, i, 3, FormatAmount(l.CN) + " / " + FormatAmount(l.CB), true);
        SetCell(SGp, i, 4, FormatAmount(l.CN) + " / " + FormatAmount(l.CB), true);
        SetCell(SGp, i, 5, l.NVat);
        SetCell(SGp, i, 6,
                "<a href=\"W\">Koryguj</a> &nbsp; <a href=\"Z\">Zwrot</a>");
        SetCell(SGp, i, 7, l.ID);
    }
    SGp->setColumnHidden(3, PriceMode == "B");
    SGp->setColumnHidden(4, PriceMode != "B");
    // The rows as high as their cells measure (the code over the name): left alone they would
    // take the header's default section size, a pixel taller in the style.
    SGp->resizeRowsToContents();
    // The first line becomes current so that the operations beside the grid work at once without a
    // click.
    if (!corrected_.isEmpty()) SGp->setCurrentCell(0, 1);
}

void TFfaktAddK::PriceBasisChanged(int index) {
    const QString wanted = index == 1 ? "B" : "N";
    // The pairs already made were reckoned on the present basis, so it is fixed from the first
    // pair on. Setting the combo back does not call this method again, because it listens to
    // choices of the user alone.
    if (!pairs_.isEmpty()) {
        ShowNotice("Jeżeli są już wystawione pozycje nie można zmienić rodzaju ceny");
        CBNB->setCurrentIndex(PriceMode == "B" ? 1 : 0);
        return;
    }
    PriceMode = wanted;
    SGp->setColumnHidden(3, PriceMode == "B");
    SGp->setColumnHidden(4, PriceMode != "B");
    // The basis is part of the stored header, so a draft already written is brought into step at
    // once.
    if (headerWritten_) WriteHeaderRow();
}

// The mode decides the road: an empty one opens the pair for editing, "zw" returns the line whole
// without asking, "cz" proposes a return with the given percentage, and "dod" starts from a blank
// line and ignores the row. Whatever the road, one pair is stored at the end and the grid follows
// the outcome.
void TFfaktAddK::CreateCorrectionPair(const QString& mode, int row, double percent) {
    const bool outside = mode == "dod";
    if (!outside && (row < 0 || row >= corrected_.size())) return;
    // Writing the header reads both fields as numbers, so what cannot be read as one is stopped
    // here, before anything is stored.
    if (!CheckNumberFields({Ezap, Ekur})) return;
    // the header exists before its lines; the pair carries it as written
    TSalesHeader h;
    if (OpenMode == "N") {
        if (!WriteHeaderRow(&h)) return;
    } else {
        // For a saved correction the header is put together but not written. Its changed fields
        // reach the database with the final save, so closing the window leaves the header as it
        // was.
        h = FromScreen();
    }
    TCorrectionPairInput in;
    if (!outside) in = PairInputFromLine(corrected_[row], PriceMode, mode, percent);
    else {
        // A line from outside the document has nothing to copy from, so both sides begin with a
        // quantity of 1 at a price of 0 and the user fills in the rest.
        in.was.il = in.shouldBe.il = 1;
        in.was.price = in.shouldBe.price = 0;
        in.TU = "T";
    }
    // A whole return leaves nothing to decide, so it goes past the dialog with the values worked
    // out from the line.
    if (mode != "zw") {
        auto* d = qobject_cast<purchasing::TFKorPoz*>(EnsureForm("TFKorPoz"));
        if (!d) return NotYet("Pozycja korekty (TFKorPoz)");
        d->PriceMode = PriceMode;
        auto side = [&](const TCorrectionSide& s, QLineEdit* kod, QPlainTextEdit* nazw,
                        QLineEdit* il, QComboBox* jm, QLineEdit* ce, QComboBox* vat,
                        QLineEdit* pkw) {
            Refill(kod, s.Kod);
            nazw->setPlainText(s.Nazw);
            // Whole quantities are shown without decimals, others through FormatFixed3: 2 appears
            // as "2", and 2.5 goes the other way.
            Refill(il, s.il == std::floor(s.il) ? QString::number(qint64(s.il))
                                                : FormatFixed3(s.il));
            SelectText(jm, s.JM);
            Refill(ce, FormatAmount(s.price));
            SelectText(vat, s.NVat);
            Refill(pkw, s.PKW);
        };
        side(in.was, d->Ekod, d->Mnazw, d->Eil, d->CBjm, d->Ece, d->CBvat, d->Epkw);
        // the dialog works the percentage out of the "was" price itself
        TCorrectionSide should = in.shouldBe;
        // With the already reduced price in the second field, the deduction would be taken from it
        // a second time.
        if (mode == "cz") should.price = in.was.price;
        side(should, d->Ekod2, d->Mnazw2, d->Eil2, d->CBjm2, d->Ece2, d->CBvat2, d->Epkw2);
        Refill(d->Ekat, in.Kat);
        Refill(d->Ekat2, in.Kat);
        if (d->CBm) SelectText(d->CBm, in.Mag.isEmpty() ? QString("1") : in.Mag);
        // Both sides start from the purchase price of the original line; the dialog may change
        // either, and they are read back after it closes.
        d->PurchasePriceBefore = in.was.Cz;
        d->PurchasePriceAfter = in.was.Cz;
        // The deduction is switched on for a true part only. At 100 percent, or in the other
        // modes, the box is unticked and the percentage field shows 100, which also wipes what the
        // previous pair left there.
        d->CBpr->setChecked(mode == "cz" && percent != 100);
        Refill(d->Epr, QString::number(mode == "cz" ? percent : 100.0));
        // The same dialog is used for pair after pair and keeps its state, so these two are set
        // outright each time.
        d->Ekod->setReadOnly(false);
        d->Bsz->setEnabled(true);
        // Cancelling adds no pair, but a new correction's header, written above, stays as a draft
        // until it is saved or the window closes.
        if (ShowModal(d) != QDialog::Accepted) return;
        // Both sides are read back, as the "was" side can be edited as well. Quantities are kept
        // to three places and prices to two. The rate and its kind are derived again from the
        // chosen label, so they cannot stay behind when the user picks another one.
        auto read = [&](TCorrectionSide& s, QLineEdit* kod, QPlainTextEdit* nazw, QLineEdit* il,
                        QComboBox* jm, QLineEdit* ce, QComboBox* vat, QLineEdit* pkw) {
            s.Kod = kod->text().trimmed();
            s.Nazw = nazw->toPlainText().trimmed();
            s.il = RoundTo(3, VariantToFloat(il->text()));
            s.JM = jm->currentText();
            s.price = RoundTo(2, VariantToFloat(ce->text()));
            s.NVat = vat->currentText();
            s.Vat = Rate(s.NVat);
            s.stVAT = RateKind(s.NVat);
            s.PKW = pkw->text().trimmed();
        };
        read(in.was, d->Ekod, d->Mnazw, d->Eil, d->CBjm, d->Ece, d->CBvat, d->Epkw);
        read(in.shouldBe, d->Ekod2, d->Mnazw2, d->Eil2, d->CBjm2, d->Ece2, d->CBvat2, d->Epkw2);
        in.was.Cz = RoundTo(2, d->PurchasePriceBefore);
        in.shouldBe.Cz = RoundTo(2, d->PurchasePriceAfter);
        in.Kat = d->Ekat2->text();
        if (d->CBm && d->CBm->isVisible()) in.Mag = d->CBm->currentText();
        if (in.Mag.isEmpty()) in.Mag = "1";
    }
    // The remembered header and pairs are passed for a new correction alone, where this editor
    // wrote them itself; in the other mode null is passed for both.
    const TPairResult r =
        AddSalesCorrectionPair(h, in, PriceMode, 0, OpenMode == "N" ? &headerStored_ : nullptr,
                               OpenMode == "N" ? &pairsStored_ : nullptr);
    // A failure is shown and the grid is still brought up to date: PairsChanged reads the stored
    // pairs again in that case, so the screen does not show a pair that was not stored.
    if (!r.ok) ShowErrorBox("Błąd", r.message);
    PairsChanged(r);
}

void TFfaktAddK::ReturnAll() {
    if (SGp->currentRow() < 0 || SGp->currentRow() >= corrected_.size()) return;
    if (!CheckNumberFields({Ezap, Ekur})) return;
    // every line returned, top to bottom, as one step; the pairs carry the header as written
    TSalesHeader h;
    if (OpenMode == "N") {
        if (!WriteHeaderRow(&h)) return;
    } else {
        h = FromScreen();
    }
    QList<TCorrectionPairInput> inputs;
    // Lines without an identifier are left out, as a return has to name the line it gives back.
    for (const TSalesLine& l : corrected_)
        if (!l.ID.isEmpty()) inputs << PairInputFromLine(l, PriceMode, "zw");
    // One call for the whole list, so a failure is reported once and not line by line.
    const TPairResult r =
        AddSalesCorrectionPairs(h, inputs, PriceMode, 0, OpenMode == "N" ? &headerStored_ : nullptr);
    if (!r.ok) ShowErrorBox("Błąd", r.message);
    PairsChanged(r);
}

void TFfaktAddK::DeletePair(int row) {
    if (row < 0 || row >= pairs_.size()) return;
    // the pair of the row: its "was" row comes first
    const QString pair = pairs_[row].IDwz;
    // Shows the user which row the question is about, since the link can be clicked in a row that
    // is not the current one. The default answer is no.
    SG->selectRow(row);
    if (AskYesNoDefaultNo("Czy usunąć pozycje?") != mrYes) return;
    const TPairResult r = DeleteSalesCorrectionPair(DocID, pair);
    if (!r.ok) ShowNotice(r.message);
    PairsChanged(r);
}

void TFfaktAddK::PairsChanged(const TPairResult& r) {
    // A successful change brings the full list of pairs with it, so nothing is read again. After a
    // failure the list cannot be relied on, and the stored pairs are read instead.
    if (!r.ok || DocID.isEmpty()) return RefreshTotals();
    pairs_ = r.lines;
    pairsStored_ = {DocID, pairs_, RollbacksSoFar()};
    ShowPairs();
}

void TFfaktAddK::RefreshTotals() {
    // Emptied before the read, so that a failed one leaves no copy claiming to match the database.
    // It is filled again only after the read has succeeded.
    pairsStored_ = {};
    if (!DocID.isEmpty() && !LoadSalesCorrectionLines(DocID, pairs_))
        ShowErrorBox("Błąd", LastExecError);
    else if (!DocID.isEmpty())
        pairsStored_ = {DocID, pairs_, RollbacksSoFar()};
    if (DocID.isEmpty()) pairs_.clear();
    ShowPairs();
}

void TFfaktAddK::ShowPairs() {
    // Rows that show the same pairs stay as they are (their items, their height, their paint): a
    // pair added fills, measures and paints only its own two rows.
    auto* grid = static_cast<TPairsGrid*>(SG);
    const int before = SG->rowCount();
    // Rows up to this number stood in the grid before and may be kept if they show the same. With
    // 4 rows and one pair added, before and kept are both 4, rows 0 to 3 are compared and left
    // alone, and rows 4 and 5 are filled.
    const int kept = std::min(before, int(pairs_.size()));
    const bool added = pairs_.size() > before;
    SG->setRowCount(int(pairs_.size()));
    // Opens the bracket that ShowRowsAdded closes below. Both hang on the same flag, so neither is
    // called without the other.
    if (added) grid->BeginRowsAdded();
    shownPairs_.resize(pairs_.size());
    QList<int> filled;
    for (int i = 0; i < pairs_.size(); ++i) {
        const TSalesLine& l = pairs_[i];
        if (i < kept && SameRowShown(shownPairs_[i], l)) continue;
        shownPairs_[i] = l;
        // The order is that of SG's columns. The number counts pairs, not rows: rows 0 and 1 show
        // 1, rows 2 and 3 show 2. The value is the rounded gross price times the quantity, rounded
        // again, so 12.30 for 3 pieces gives 36.90. The delete link stands in the "KSP" row alone,
        // so a pair offers it once.
        const QStringList cells{
            QString::number(i / 2 + 1),
            (l.Kod.isEmpty() ? QString() : l.Kod + "\n") + l.Nazw.section('\n', 0, 0),
            FormatQuantity(l.il),
            l.JM,
            FormatAmount(l.CN),
            FormatAmount(l.CB),
            FormatAmount(RoundTo(2, RoundTo(2, l.CB) * l.il)),
            l.NVat,
            l.Typ == "KSP" ? QString("<a href=\"U\">Usuń</a>") : QString(),
            l.Mag.isEmpty() ? QString("1") : l.Mag,
            l.IDwz,
            l.ID,
            FormatAmount(l.Cz),
            l.Kod,
            l.Nazw,
            l.PKW,
            l.Typ,
            l.Kat,
            l.TU};
        // the row's colour follows its kind, one of its texts
        const QColor colour = l.Typ == "KSP" ? QColor(0xCC, 0xFF, 0xCC) : QColor(0xFF, 0xCC, 0xCC);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 2 || (c >= 4 && c <= 6))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setBackground(colour);
            SG->setItem(i, c, item);
        }
        filled << i;
    }
    if (added) {
        // An old row whose content changed is measured here; the new ones are left to
        // ShowRowsAdded, which is also told whether nothing but new rows was filled.
        for (int i : filled)
            if (i < before) SG->resizeRowToContents(i);
        grid->ShowRowsAdded(before, std::all_of(filled.cbegin(), filled.cend(),
                                                [before](int i) { return i >= before; }));
    } else if (filled.size() == SG->rowCount()) {
        SG->resizeRowsToContents();  // every row filled: measured in one pass of the header
    } else {
        // Few rows changed and none were added, so just those are measured.
        for (int i : filled) SG->resizeRowToContents(i);
    }
    const TSalesTotals t = ComputeSalesCorrectionTotals(pairs_, PriceMode);
    TSalesHeader h;
    // This header is a scratch one that receives the sums and is thrown away. Going through the
    // same fields the document uses keeps the totals on the screen and those in the header
    // reckoned alike.
    ApplySalesCorrectionTotals(t, h);
    STn->setText(FormatAmount(RoundTo(2, h.N0 + h.N1 + h.N2 + h.N3 + h.N4)));
    STb->setText(FormatAmount(h.Wart));
    // Comes last because it copies the gross total just shown into the payment field.
    PaymentDaysRule();
}

void TFfaktAddK::PaymentDaysRule() {
    if (OpenMode != "N") return;
    // With 0 days the correction counts as settled at once: the cash box is ticked and the payment
    // becomes the whole gross total, "123,00" for a total of "123,00". With any other number of
    // days the box is cleared and the payment is 0. This runs after each change of the pairs or
    // the days and replaces an amount typed by hand.
    if (Edni->value() == 0) {
        CBKP->setChecked(true);
        SetIfChanged(Ezap, STb->text());
    } else {
        CBKP->setChecked(false);
        SetIfChanged(Ezap, FormatAmount(0.0));
    }
}

// ---- the save ----------------------------------------------------------------------------------

bool TFfaktAddK::BzapClick() {
    if (!CheckNumberFields({Ezap, Ekur})) return false;
    TCorrectionChecks c;
    c.kind = DocKind;
    c.openMode = OpenMode;
    c.docId = DocID;
    // Two rows make a pair, so 6 rows count as 3.
    c.pairCount = int(pairs_.size()) / 2;
    c.nip = ENIP->text().trimmed();
    c.nipPrefix = Enipx->text().trimmed().toUpper();
    c.naturalPerson = CBos->isChecked();
    c.buyerName = En1->toPlainText();
    c.postalCode = Ekp->text();
    c.town = Emi->text();
    c.street = Eul->text();
    c.paymentForm = CBfp->currentText();
    c.rej = CBr->currentText();
    c.typedNr = Enr->value();
    c.issueDate = DTwy->date();
    if (OpenMode == "N") {
        // The next number is asked for again at the save, because another user may have taken the
        // one proposed when the window opened. The check gets both this and the number in the
        // field.
        const DocumentNumber n = ProposeSalesNumber(DocKind, c.rej, c.issueDate);
        c.nextNr = std::max(1, n.Nr);
    }
    const TCorrectionCheckResult check = CheckCorrectionSave(c);
    if (!check.ok) {
        if (!check.hintAt.isEmpty()) {
            // The check names the widget by its object name. The first page is brought forward
            // before the hint is shown, as a hint beside a hidden field would not be seen.
            QWidget* at = findChild<QWidget*>(check.hintAt);
            PageC->setCurrentIndex(0);
            MH(check.hintText, at);
        }
        return false;
    }
    // the link columns and the fields not named by the save: a new correction's draft header
    // carries them; an edited one's are written by the save itself, with everything else
    TCorrectionSaveRequest rq;
    if (OpenMode == "N") {
        if (!WriteHeaderRow(&rq.header)) return false;
        // The stored reference is handed on only while the remembered header still counts as a
        // true copy of the row.
        if (HeaderKept()) rq.storedRef = headerStored_.ref;
    } else {
        bool stored = false, readFailed = false;
        rq.header = FromScreen(&stored, &readFailed);
        // A saved correction whose row is gone is not made anew, and one that could not be read is
        // not written over from the fields alone; the notice tells the two cases apart.
        if (!stored) {
            ShowNotice(readFailed ? LastExecError : QString("Nie znaleziono dokumentu"));
            return false;
        }
        rq.ref = RefFromScreen();
    }
    rq.openMode = OpenMode;
    // The check decides whether the number follows the register; the typed number is sent along in
    // either case.
    rq.followRegister = check.followRegister;
    rq.typedNr = Enr->value();
    rq.signer = CBou->currentText().trimmed();
    rq.clientNote = Mk->toPlainText();
    rq.bankAccount = CBkb->currentText();
    rq.checkBankDefault = DocKind == "KOR" || DocKind == "KRR";
    // the amount settled at once is the paid amount; "Kasa" posts it through the cash desk
    rq.payNow = OpenMode == "N" ? FieldNumber(Ezap) : 0;
    rq.cash = CBKP->isChecked();
    rq.bank = false;
    const TCorrectionSaveResult s = SaveSalesCorrection(rq);
    if (!s) {
        ShowNotice(s.error);
        return false;
    }
    // Has to be set before the dialog closes: done takes a window that was not saved for an
    // abandoned one and discards the provisional documents.
    saved_ = true;
    // A signer added to the dictionary by the save is not in the settings loaded earlier, so they
    // are loaded again.
    if (s.signerAdded && dane) dane->LoadSettings();
    if (AskYesNoDefaultNo("Dokument został zapisany \rCzy chcesz go teraz wydrukować ?") == mrYes) {
        if (QDialog* d = EnsureForm("TFfaktPDru"))
            QMetaObject::invokeMethod(d, "ShowForDocument", Q_ARG(QString, DocKind),
                                      Q_ARG(QString, DocID), Q_ARG(QString, s.header.NrR),
                                      Q_ARG(QString, ClientMail),
                                      Q_ARG(QString, s.header.Alias), Q_ARG(QString, QString()));
        else
            PrintSalesDocument(DocID);
    }
    return true;
}

void TFfaktAddK::done(int result) {
    // closing without a save gives back what the provisional correction took
    if (!saved_ && Fkontrol) {
        Fkontrol->DiscardUnsavedDocuments(false, "faktury");
        // a saved correction's sums follow the pairs that stay
        if (OpenMode == "E" && !DocID.isEmpty()) {
            // Discarding may have taken pairs away from a saved correction, so its sums are worked
            // out again in a transaction. The steps stop at the first one that fails, and a commit
            // that fails is reported like the others.
            Transaction tx;
            if (!tx.Started() || !RewriteSalesCorrectionSums(DocID) || !tx.Commit())
                ShowErrorBox("Błąd", LastExecError);
        }
    }
    // Left clean for the next showing of the same dialog; a flag still raised would make the next
    // cancelled correction count as saved.
    saved_ = false;
    ClientID.clear();
    CorrectedKind.clear();
    ClientMail.clear();
    HideMH();
    QDialog::done(result);
}

// ---- payments and history ----------------------------------------------------------------------

void TFfaktAddK::LoadPayments() {
    SGww->setRowCount(0);
    payments_.clear();
    // A new correction has no payments of its own yet; its first one is made by the save.
    if (DocID.isEmpty() || OpenMode != "E") return;
    double sum = 0;
    if (!LoadCorrectionPayments(DocID, paid_, payments_, &sum)) return ShowErrorBox("Błąd", LastExecError);
    SGww->setRowCount(int(payments_.size()));
    for (int i = 0; i < payments_.size(); ++i) {
        const TDocPayment& p = payments_[i];
        SetCell(SGww, i, 0, p.nrR);
        SetCell(SGww, i, 1, StoredDateToLongText(p.date));
        SetCell(SGww, i, 2, FormatAmount(p.amount), true);
        SetCell(SGww, i, 3, "<a href=\"U\">usuń</a> &nbsp; <a href=\"Z\">zmień</a>");
        SetCell(SGww, i, 4, p.id);
        SetCell(SGww, i, 5, p.currency);
        SetCell(SGww, i, 6, p.paymentId);
    }
    // What is left is the gross total less the payments listed: 123.00 with 100.00 paid leaves
    // 23.00, which is also offered as the next amount. The total is taken from the label on the
    // screen, so the pairs must have been shown before.
    const double rest = RoundTo(2, VariantToFloat(STb->text()) - sum);
    Lwdozap->setText("Pozostało do zapłaty " + FormatAmount(rest));
    Ewzap->setText(FormatAmount(rest));
}

void TFfaktAddK::BwZapClick() {
    if (OpenMode != "E" || !CheckNumberFields({Ewzap})) return;
    const double a = FieldNumber(Ewzap);
    // An amount that rounds to nothing, such as 0.004, is passed over without a word. Negative
    // amounts go through.
    if (RoundTo(2, a) == 0) return;
    TSalesHeader h;
    if (!LoadSalesHeader("faktury", DocID, h)) return ShowNotice("Nie znaleziono dokumentu");
    const QString r = RecordCorrectionPayment(h, a, Rwk->isChecked(), CBwb->currentText(),
                                              Lbank->text(),
                                              DateToStoredText(QDate::currentDate()));
    if (r != "OK") ShowNotice(r);
    // The payment changes the paid amount in the stored header, so it is read back before the list
    // is loaded, which takes paid_ as one of its inputs.
    LoadSalesHeader("faktury", DocID, h);
    paid_ = h.Zap;
    LoadPayments();
}

void TFfaktAddK::PaymentAnchor(int row, const QString& code) {
    if (row < 0 || row >= payments_.size()) return;
    // A copy, because the questions below let events run and LoadPayments empties the list this
    // row comes from.
    const TDocPayment p = payments_[row];
    // Stays "OK" for a code that is neither "Z" nor "U": nothing is changed then, and the list is
    // just read again.
    QString r = "OK";
    if (code == "Z") {
        const auto answer =
            InputBox("Zmiana płatności " + p.nrR, "Wartość wpłaty", FormatAmount(p.amount));
        if (!answer) return;
        r = ChangeCorrectionPayment(DocID, p, VariantRound2(*answer),
                                    DateToStoredText(QDate::currentDate()));
    } else if (code == "U") {
        if (AskYesNoDefaultNo("Usunąć płatność " + p.nrR + "  na " + FormatAmount(p.amount) +
                              " " + p.currency + " ?") != mrYes)
            return;
        r = DeleteCorrectionPayment(DocID, p);
    }
    if (r != "OK") ShowNotice(r);
    TSalesHeader h;
    // Done after a refusal as well, so the list and the paid amount show what is really stored and
    // not what was attempted.
    if (LoadSalesHeader("faktury", DocID, h)) paid_ = h.Zap;
    LoadPayments();
}

void TFfaktAddK::LoadClientHistory() {
    SGh->setRowCount(0);
    SGhp->setRowCount(0);
    // The namespace has to be spelled out: inside the class the bare name means this method, which
    // hides the function that does the reading. The checkbox narrows the list to unpaid documents,
    // and today's date is passed for telling what is overdue.
    if (!trovela::LoadClientHistory(ClientID, CBnf->isChecked(), QDate::currentDate(), history_))
        return ShowErrorBox("Błąd", LastExecError);
    SGh->setRowCount(int(history_.rows.size()));
    for (int i = 0; i < history_.rows.size(); ++i) {
        const TCorrectionHistoryRow& r = history_.rows[i];
        SetCell(SGh, i, 0, r.NrR);
        SetCell(SGh, i, 1, StoredDateToLongText(r.Dwy));
        SetCell(SGh, i, 2, FormatAmount(r.value), true);
        SetCell(SGh, i, 3, FormatAmount(r.toPay), true);
        SetCell(SGh, i, 4, FormatAmount(r.overdue));
        SetCell(SGh, i, 5, r.ID);
        SetCell(SGh, i, 6, StoredDateToLongText(r.Tpl));
    }
    STwaf->setText(FormatAmount(history_.value));
    STnza->setText(FormatAmount(history_.toPay));
    STzal->setText(FormatAmount(history_.overdue));
}

void TFfaktAddK::HistoryLines(int row) {
    SGhp->setRowCount(0);
    if (row < 0 || row >= history_.rows.size()) return;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT Kod, Nazw, il, CN, CB FROM " + Tab("spec") +
                       " WHERE IDf = ? AND Anul <> 'T' ORDER BY ID",
                   {history_.rows[row].ID}))
        return;
    for (int i = 0; !ds.Eof(); ds.Next(), ++i) {
        SGhp->insertRow(i);
        SetCell(SGhp, i, 0, ds.Str("Kod") + "\n" + ds.Str("Nazw"));
        SetCell(SGhp, i, 1, FormatQuantity(ds.Field("il")), true);
        SetCell(SGhp, i, 2, FormatAmount(ds.Field("CN")) + " / " + FormatAmount(ds.Field("CB")),
                true);
    }
    SGhp->resizeRowsToContents();
}

// ---- events ------------------------------------------------------------------------------------

void TFfaktAddK::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. Filling the form then would throw away what the user has typed and begin another
    // draft.
    if (e->spontaneous()) return;
    FormShow();
    // The texts and fields just set ask for their layouts up the widget tree, a level a round:
    // settled now, the window is painted once, not its page of tabs again after the first paint.
    SettleLayouts();
}

void TFfaktAddK::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_PageUp: PageC->setCurrentIndex(0); return;
    case Qt::Key_PageDown: PageC->setCurrentIndex(1); return;
    // F11 and F12 go through the buttons, so a disabled button also disables its key.
    case Qt::Key_F11: Bdru->click(); return;
    case Qt::Key_F12: Bzap->click(); return;
    case Qt::Key_F3:
        if (PageC->currentIndex() == 0) {
            // With a NIP or short name typed and the cursor still in it, the key looks that client
            // up directly; otherwise it opens the list. Unlike Enter, it looks up again even the
            // value found last, which serves to reload a changed card.
            if (ENIP->hasFocus() && !ENIP->text().isEmpty()) SelectClientBy("N", ENIP->text());
            else if (Ealias->hasFocus() && !Ealias->text().isEmpty())
                SelectClientBy("A", Ealias->text());
            else PickClient(false);
        }
        return;
    case Qt::Key_F4:
        if (PageC->currentIndex() == 0) EditClient(false);
        return;
    case Qt::Key_F5:
        if (PageC->currentIndex() == 0) EditClient(true);
        return;
    // The rest is left to the dialog, which among other things closes on Esc.
    default: QDialog::keyPressEvent(e);
    }
}

}  // namespace trovela
