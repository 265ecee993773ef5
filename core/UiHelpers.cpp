#include "core/UiHelpers.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDate>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QProxyStyle>
#include <QSet>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTextLayout>
#include <QThreadPool>
#include <QTreeWidget>
#include <cmath>
#include <memory>

#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Ui.h"

namespace trovela {

namespace {

constexpr char16_t kCtrlC = 3, kBackspace = 8, kCtrlV = 22;

// Letters of every alphabet (Polish "ą", "ł", "Ż" among them) and the digits 0-9.
bool IsLetterOrDigit(QChar c) { return c.isLetter() || (c >= '0' && c <= '9'); }

bool StartsWithAscii(const QString& s, const QString& prefix) {
    return s.size() >= prefix.size() && SameTextAscii(s.left(prefix.size()), prefix);
}

// The colours a grid's columns were given: cell colours painted by this delegate, and the columns
// whose title colour was set (to be cleared again by ResetGridColumns).
class ColumnColourDelegate : public QStyledItemDelegate {
  public:
    explicit ColumnColourDelegate(QTableView* view) : QStyledItemDelegate(view) {
        setObjectName(QStringLiteral("trovelaColumnColours"));
    }
    QHash<int, QColor> cellColours;
    QSet<int> titledColumns;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // A colour the model gives the cell itself (a marked row) wins.
        if (option->backgroundBrush.style() != Qt::NoBrush) return;
        const auto it = cellColours.constFind(index.column());
        if (it != cellColours.constEnd()) option->backgroundBrush = QBrush(*it);
    }
};

ColumnColourDelegate* ColoursOf(const QTableView* view, bool create) {
    for (QObject* o : view->children())
        if (auto* d = dynamic_cast<ColumnColourDelegate*>(o)) return d;
    return create ? new ColumnColourDelegate(const_cast<QTableView*>(view)) : nullptr;
}

bool IsColumnOf(const QTableView* grid, int column) {
    return grid && grid->model() && column >= 0 && column < grid->model()->columnCount();
}

void SetHeaderBackground(QTableView* grid, int column, const QColor& colour) {
    if (auto* table = qobject_cast<QTableWidget*>(grid)) {
        QTableWidgetItem* item = table->horizontalHeaderItem(column);
        if (!item && !colour.isValid()) return;
        if (!item) {
            item = new QTableWidgetItem(
                table->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
            table->setHorizontalHeaderItem(column, item);
        }
        item->setData(Qt::BackgroundRole, colour.isValid() ? QVariant(QBrush(colour)) : QVariant());
        return;
    }
    grid->model()->setHeaderData(column, Qt::Horizontal,
                                 colour.isValid() ? QVariant(QBrush(colour)) : QVariant(),
                                 Qt::BackgroundRole);
}

}  // namespace

// ---- Combos and list views

int ComboIndexOf(const QComboBox* combo, const QString& text) {
    if (!combo) return -1;
    for (int i = 0; i < combo->count(); ++i)
        if (SameTextAscii(combo->itemText(i), text)) return i;
    return -1;
}

int ListViewIndexOf(const QTreeWidget* list, const QString& text) {
    if (!list) return -1;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == text) return i;
    return -1;
}

int ListViewFindPrefix(const QTreeWidget* list, const QString& text, int column) {
    if (!list || column < -1) return -1;
    const int treeColumn = column + 1;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (StartsWithAscii(list->topLevelItem(i)->text(treeColumn), text)) return i;
    return -1;
}

void FillListViewFromText(const QString& text, QTreeWidget* list) {
    if (!list) return;
    list->clear();
    for (const QString& part : text.split(';'))
        if (!part.isEmpty()) list->addTopLevelItem(new QTreeWidgetItem(QStringList{part}));
}

void FillListViewFromText2(const QString& text, QTreeWidget* list) {
    FillListViewFromText(text, list);
}

void FillMonthCombo(QComboBox* combo, int index) {
    if (!combo) return;
    static const QStringList months = {
        QStringLiteral("styczeń"),     QStringLiteral("luty"),     QStringLiteral("marzec"),
        QStringLiteral("kwiecień"),    QStringLiteral("maj"),      QStringLiteral("czerwiec"),
        QStringLiteral("lipiec"),      QStringLiteral("sierpień"), QStringLiteral("wrzesień"),
        QStringLiteral("październik"), QStringLiteral("listopad"), QStringLiteral("grudzień")};
    combo->clear();
    combo->addItems(months);
    combo->setCurrentIndex(index >= 0 && index < months.size() ? index : -1);
}

void FillYearCombo(QComboBox* combo, const QString& yearText) {
    if (!combo) return;
    combo->clear();
    for (int y = 2005; y <= QDate::currentDate().year(); ++y) combo->addItem(QString::number(y));
    combo->setCurrentIndex(combo->findText(yearText.trimmed()));
}

// ---- Grids

int XGridColumnOfField(const QTableView* grid, const QString& fieldName) {
    if (!grid || !grid->model()) return 0;
    const QAbstractItemModel* m = grid->model();
    const auto* sql = qobject_cast<const QSqlQueryModel*>(m);
    for (int c = 0; c < m->columnCount(); ++c) {
        QString field = m->headerData(c, Qt::Horizontal, FieldNameRole).toString();
        if (field.isEmpty() && sql) field = sql->record().fieldName(c);
        if (!field.isEmpty() && SameTextAscii(field, fieldName)) return c;
    }
    return 0;
}

bool GridCellChecked(int column, int row, const QTableView* grid) {
    if (!grid || !grid->model()) return false;
    const QModelIndex index = grid->model()->index(row, column);
    if (!index.isValid()) return false;
    if (QWidget* w = grid->indexWidget(index)) {
        auto* box = qobject_cast<QCheckBox*>(w);
        if (!box) box = w->findChild<QCheckBox*>();
        if (box) return box->isChecked();
    }
    return index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void SetGridTitleColour(QTableView* grid, int column, const QColor& colour) {
    if (!IsColumnOf(grid, column)) return;
    SetHeaderBackground(grid, column, colour);
    ColumnColourDelegate* d = ColoursOf(grid, colour.isValid());
    if (!d) return;
    if (colour.isValid())
        d->titledColumns.insert(column);
    else
        d->titledColumns.remove(column);
}

void SetGridColumnColour(QTableView* grid, int column, const QColor& colour) {
    if (!IsColumnOf(grid, column)) return;
    ColumnColourDelegate* d = ColoursOf(grid, colour.isValid());
    if (!d) return;
    if (colour.isValid()) {
        d->cellColours.insert(column, colour);
        if (!grid->itemDelegateForColumn(column)) grid->setItemDelegateForColumn(column, d);
    } else {
        d->cellColours.remove(column);
        if (grid->itemDelegateForColumn(column) == d)
            grid->setItemDelegateForColumn(column, nullptr);
    }
    grid->viewport()->update();
}

QColor GridColumnColour(const QTableView* grid, int column) {
    const ColumnColourDelegate* d = grid ? ColoursOf(grid, false) : nullptr;
    return d ? d->cellColours.value(column) : QColor();
}

void MarkGridColumn(QTableView* grid, int column) {
    if (!IsColumnOf(grid, column)) return;
    SetGridTitleColour(grid, column, SortTitleColour);
    SetGridColumnColour(grid, column, SortColumnColour);
}

void MarkGridSortColumn(QTableView* grid, int column, const QString& direction) {
    if (!IsColumnOf(grid, column)) return;
    MarkGridColumn(grid, column);
    QHeaderView* h = grid->horizontalHeader();
    h->setSortIndicatorShown(true);
    h->setSortIndicator(column,
                        direction == QLatin1String("A") ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void ResetGridColumns(QTableView* grid) {
    if (!grid || !grid->model()) return;
    if (ColumnColourDelegate* d = ColoursOf(grid, false)) {
        for (int c : QList<int>(d->titledColumns.begin(), d->titledColumns.end()))
            if (IsColumnOf(grid, c)) SetHeaderBackground(grid, c, QColor());
        d->titledColumns.clear();
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->itemDelegateForColumn(c) == d) grid->setItemDelegateForColumn(c, nullptr);
        d->cellColours.clear();
    }
    QHeaderView* h = grid->horizontalHeader();
    h->setSortIndicatorShown(false);
    grid->viewport()->update();
}

// ---- Key filters

bool FilterCodeKey(QChar key) {
    static const QString extra = QStringLiteral(" -_&./*,");
    const char16_t u = key.unicode();
    return IsLetterOrDigit(key) || extra.contains(key) || u == kBackspace || u == kCtrlC ||
           u == kCtrlV;
}

bool FilterIntegerKey(QChar key) {
    const char16_t u = key.unicode();
    return (key >= '0' && key <= '9') || key == '-' || u == kBackspace || u == kCtrlC ||
           u == kCtrlV;
}

bool FilterAlphanumericKey(QChar key) {
    return IsLetterOrDigit(key) || key.unicode() == kBackspace;
}

QString KeyFilterHint(KeyFilterKind kind) {
    switch (kind) {
        case KeyFilterKind::Integer:
            return QStringLiteral("To pole przyjmuje tylko cyfry i znak \"-\"");
        case KeyFilterKind::Alphanumeric:
            return QStringLiteral("To pole przyjmuje tylko litery i cyfry");
        default:
            return QStringLiteral(
                "To pole przyjmuje tylko litery, cyfry, spację i znaki - _ & . / * ,");
    }
}

void ShowKeyRefused(QWidget* field, const QString& hint) {
    if (field) MH(hint, field);
}

TKeyFilter::TKeyFilter(KeyFilterKind kind, QObject* parent) : QObject(parent), kind_(kind) {}

bool TKeyFilter::Passes(QChar c) const {
    switch (kind_) {
        case KeyFilterKind::Integer:
            return FilterIntegerKey(c);
        case KeyFilterKind::Alphanumeric:
            return FilterAlphanumericKey(c);
        default:
            return FilterCodeKey(c);
    }
}

bool TKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    QString typed;
    if (event->type() == QEvent::KeyPress)
        typed = static_cast<QKeyEvent*>(event)->text();
    else if (event->type() == QEvent::InputMethod)
        typed = static_cast<QInputMethodEvent*>(event)->commitString();
    for (QChar c : typed) {
        // Keys that type no printable character (Enter, Tab, Esc, shortcuts) are not ours.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) continue;
        if (!Passes(c)) {
            // A refused key is said at the field, so nothing typed vanishes without a word.
            ShowKeyRefused(qobject_cast<QWidget*>(watched), KeyFilterHint(kind_));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

TKeyFilter* InstallKeyFilter(QWidget* edit, KeyFilterKind kind) {
    if (!edit) return nullptr;
    auto* f = new TKeyFilter(kind, edit);
    edit->installEventFilter(f);
    if (edit->toolTip().isEmpty()) edit->setToolTip(KeyFilterHint(kind));
    return f;
}

// ---- Fonts

QString FontToText(const QFont& font, const QColor& colour, int pixelsPerInch) {
    const double points =
        font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / pixelsPerInch;
    const int size = int(std::lround(points));
    const int height = -int(std::lround(points * pixelsPerInch / 72.0));
    const int pitch = font.fixedPitch() ? 2 : 0;
    return MakeTag(ColourToText(colour.isValid() ? colour : QColor(Qt::black)), "KOL") +
           MakeTag(QString::number(height), "WYS") + MakeTag(font.family(), "FN") +
           MakeTag(QString::number(pitch), "PI") + MakeTag(QString::number(pixelsPerInch), "PER") +
           MakeTag(QString::number(size), "ROZ") + MakeFlagTag(font.bold(), "BOLD") +
           MakeFlagTag(font.italic(), "ITAL") + MakeFlagTag(font.underline(), "UNDE") +
           MakeFlagTag(font.strikeOut(), "STRI");
}

void TextToFont(const QString& text, QFont& font, QColor* colour) {
    if (!text.startsWith('<')) return;
    const QString family = GetTagValue(text, "FN");
    if (!family.isEmpty()) font.setFamily(family);
    bool okSize = false, okHeight = false, okPpi = false;
    const int size = GetTagValue(text, "ROZ").toInt(&okSize);
    const int height = GetTagValue(text, "WYS").toInt(&okHeight);
    int ppi = GetTagValue(text, "PER").toInt(&okPpi);
    if (!okPpi || ppi <= 0) ppi = 96;
    if (okSize && size > 0)
        font.setPointSize(size);
    else if (okHeight && height != 0)
        font.setPointSize(std::max(1, int(std::lround(std::abs(height) * 72.0 / ppi))));
    bool okPitch = false;
    const int pitch = GetTagValue(text, "PI").toInt(&okPitch);
    if (okPitch) font.setFixedPitch(pitch == 2);
    font.setBold(GetTagValue(text, "BOLD") == QLatin1String("T"));
    font.setItalic(GetTagValue(text, "ITAL") == QLatin1String("T"));
    font.setUnderline(GetTagValue(text, "UNDE") == QLatin1String("T"));
    font.setStrikeOut(GetTagValue(text, "STRI") == QLatin1String("T"));
    if (colour) {
        bool ok = false;
        const QColor c = TextToColour(GetTagValue(text, "KOL"), &ok);
        if (ok) *colour = c;
    }
}

// ---- Windows

void SettleLayouts() {
    // Each round handles the requests posted before it began; a window's tree is a few levels deep.
    for (int round = 0; round < 8; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void KeepPaintingOnOneThread() { QThreadPool::globalInstance()->setMaxThreadCount(1); }

namespace {

// What of a label decides the size it asks for a text: its style, font, frame, margins, indent,
// alignment, text format and wrapping.
struct LabelMake {
    const QStyle* style = nullptr;
    QFont font;
    int frameStyle = 0, lineWidth = 0, midLineWidth = 0, margin = 0, indent = 0;
    Qt::Alignment alignment;
    QMargins contents;
    Qt::TextFormat format = Qt::AutoText;
    bool wordWrap = false;
    bool operator==(const LabelMake&) const = default;
};

LabelMake MakeOf(const QLabel* l) {
    return {l->style(),     l->font(),          l->frameStyle(), l->lineWidth(),
            l->midLineWidth(), l->margin(),     l->indent(),     l->alignment(),
            l->contentsMargins(), l->textFormat(), l->wordWrap()};
}

// The size a label of the same make as this one asks for the text, as a label never sized before
// asks it. A label's own size hint is never smaller than its minimum size: one given the fixed
// size of a wide figure would keep that width for every narrower figure after it. The measuring
// label is never shown and lives to the end of the program (a widget may not outlive the
// application, and it holds nothing).
QSize FreshLabelSize(const QLabel* like, const QString& text) {
    static QPointer<QLabel> kept;
    if (!kept) kept = new QLabel;
    QLabel* m = kept.data();
    const LabelMake make = MakeOf(like);
    if (MakeOf(m) != make) {
        if (m->style() != make.style) m->setStyle(like->style());
        if (m->font() != make.font) m->setFont(make.font);
        m->setFrameStyle(make.frameStyle);
        m->setLineWidth(make.lineWidth);
        m->setMidLineWidth(make.midLineWidth);
        m->setMargin(make.margin);
        m->setIndent(make.indent);
        m->setAlignment(make.alignment);
        m->setContentsMargins(make.contents);
        m->setTextFormat(make.format);
        m->setWordWrap(make.wordWrap);
    }
    m->setText(text);
    return m->sizeHint();
}

// A figure's text: digits, blanks, separators and signs on one line, laid out as plain text.
bool IsFigureText(const QString& text) {
    for (const QChar c : text)
        if (!c.isDigit() && c != ' ' && c != QChar(0xA0) && c != ',' && c != '.' && c != '-' &&
            c != '+' && c != '%')
            return false;
    return !text.isEmpty();
}

// A figure's text laid out once in its label's font, as the label's paint lays it out to draw it
// (the style's item text: one line from the left, not wrapped, its trailing blanks kept), to
// measure it and then to draw it from that layout, where the label laid it out again at its
// paint. The label draws it itself where its make lays the text out otherwise or draws more (a
// frame, an indent, another horizontal alignment, a selectable text, a pixmap, a style sheet,
// another style than Fusion, disabled) or shows another text than the one laid out.
class TFigureText final : public QObject {
  public:
    explicit TFigureText(QLabel* label) : QObject(label), label_(label) {
        label->installEventFilter(this);
    }
    static TFigureText* Of(QLabel* label) {
        for (QObject* child : label->children())
            if (auto* kept = dynamic_cast<TFigureText*>(child)) return kept;
        return new TFigureText(label);
    }
    // Lays the text out in the label's font; answers its width.
    qreal LayOut(const QString& text) {
        text_ = text;
        font_ = label_->font();
        dpi_ = label_->logicalDpiY();
        layout_ = std::make_unique<QTextLayout>(text, font_, label_);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout_->setTextOption(option);
        layout_->setCacheEnabled(true);
        layout_->beginLayout();
        QTextLine line = layout_->createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        height_ = line.ascent() + line.descent();
        width_ = line.naturalTextWidth();
        layout_->endLayout();
        return line.horizontalAdvance();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != label_ || event->type() != QEvent::Paint || !Draws()) return false;
        Paint();
        return true;
    }

  private:
    bool Draws() const {
        const QLabel* l = label_;
        if (!layout_ || l->metaObject() != &QLabel::staticMetaObject || l->text() != text_ ||
            l->font() != font_ || l->logicalDpiY() != dpi_ || !l->isEnabled() || l->wordWrap() ||
            l->frameShape() != QFrame::NoFrame || l->indent() > 0 || l->movie() ||
            l->textFormat() == Qt::RichText || l->textFormat() == Qt::MarkdownText ||
            (l->textInteractionFlags() &
             (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)) ||
            l->testAttribute(Qt::WA_StyleSheet) || !l->pixmap().isNull() ||
            !l->picture().isNull())
            return false;
        const Qt::Alignment horizontal = l->alignment() & Qt::AlignHorizontal_Mask;
        const Qt::Alignment vertical = l->alignment() & Qt::AlignVertical_Mask;
        if ((horizontal != Qt::AlignLeft && horizontal != Qt::AlignLeading && horizontal != 0) ||
            (vertical != Qt::AlignTop && vertical != Qt::AlignVCenter &&
             vertical != Qt::AlignBottom && vertical != 0))
            return false;
        const QStyle* style = l->style();
        while (const auto* proxy = qobject_cast<const QProxyStyle*>(style))
            style = proxy->baseStyle();
        return style && style->name().compare("fusion", Qt::CaseInsensitive) == 0;
    }
    // As the style draws a label's text: in the label's pen, placed in its contents less the
    // margin by the alignment, held to them where it reaches past them.
    void Paint() {
        QPainter painter(label_);
        const int m = label_->margin();
        const QRectF r = QRectF(label_->contentsRect().adjusted(m, m, -m, -m));
        const QPen saved = painter.pen();
        painter.setPen(QPen(label_->palette().brush(label_->foregroundRole()), saved.widthF()));
        qreal top = 0;
        const Qt::Alignment vertical = label_->alignment() & Qt::AlignVertical_Mask;
        if (vertical == Qt::AlignBottom)
            top = r.height() - height_;
        else if (vertical == Qt::AlignVCenter)
            top = (r.height() - height_) / 2;
        const bool clip = !r.contains(QRectF(r.x(), r.y() + top, width_, height_));
        if (clip) {
            painter.save();
            painter.setClipRect(r, Qt::IntersectClip);
        }
        layout_->lineAt(0).draw(&painter, QPointF(r.x(), r.y() + top));
        if (clip) painter.restore();
        painter.setPen(saved);
    }

    QLabel* label_;
    QString text_;
    QFont font_;
    int dpi_ = 0;
    std::unique_ptr<QTextLayout> layout_;
    qreal height_ = 0, width_ = 0;
};

// The sizes of the figures last measured, by the label's make and the text's length and width in
// its font: a figure as long and as wide as one measured (another amount in a font whose digits
// are equally wide) lays out to the same size, so it is not laid out again in the measuring label.
struct KeptFigure {
    LabelMake make;
    qsizetype length = 0;
    qreal advance = 0;
    QSize size;
};

QSize FigureSize(QLabel* like, const QString& text) {
    if (!IsFigureText(text)) return FreshLabelSize(like, text);
    static QList<KeptFigure> kept;
    const LabelMake make = MakeOf(like);
    const qreal advance = TFigureText::Of(like)->LayOut(text);
    for (const KeptFigure& k : kept)
        if (k.length == text.size() && k.advance == advance && k.make == make) return k.size;
    const QSize size = FreshLabelSize(like, text);
    if (kept.size() >= 16) kept.removeFirst();
    kept.append({make, text.size(), advance, size});
    return size;
}

}  // namespace

void ShowFigure(QLabel* label, const QString& text) {
    if (label->text() == text) return;
    label->setText(text);
    const QSize need = FigureSize(label, text);
    if (label->minimumSize() != need || label->maximumSize() != need) label->setFixedSize(need);
}

namespace {

class TPanelGround final : public QObject {
  public:
    explicit TPanelGround(QWidget* panel) : QObject(panel), panel_(panel) {
        panel->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == panel_ && e->type() == QEvent::Paint) Paint(static_cast<QPaintEvent*>(e));
        return QObject::eventFilter(o, e);
    }

  private:
    struct Key {
        QRect place;  // in the window
        qint64 palette = 0;
        const QStyle* style = nullptr;
        bool operator==(const Key&) const = default;
    };

    // Before the panel's own painting: its ground, where nothing behind it was painted.
    void Paint(const QPaintEvent* e) {
        const bool opaque = panel_->testAttribute(Qt::WA_OpaquePaintEvent);
        const Key now{QRect(panel_->mapTo(panel_->window(), QPoint()), panel_->size()),
                      panel_->palette().cacheKey(), panel_->style()};
        QImage behind;
        if (!asked_ || !(now == key_)) {
            key_ = now;
            asked_ = true;
            behind = Behind();
            ground_ = OneColour(behind);
            panel_->setAttribute(Qt::WA_OpaquePaintEvent, ground_.isValid());
        }
        if (!opaque) return;  // the widgets behind painted this time
        QPainter p(panel_);
        if (ground_.isValid())
            p.fillRect(e->rect(), ground_);
        else
            p.drawImage(e->rect().topLeft(), behind.isNull() ? Behind() : behind, e->rect());
    }

    // What the widgets behind the panel paint there, each alone from the window down; a null
    // image where a widget beside one of them lies under the panel.
    QImage Behind() const {
        QList<QWidget*> chain;
        for (QWidget* w = panel_; !w->isWindow() && w->parentWidget(); w = w->parentWidget())
            chain.prepend(w->parentWidget());
        const QRect place(QPoint(), panel_->size());
        for (QWidget* w = panel_; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
            const QRect at = QRect(panel_->mapTo(w->parentWidget(), QPoint()), panel_->size());
            for (QObject* o : w->parentWidget()->children()) {
                if (o == w) break;  // the ones after it lie above it
                auto* below = qobject_cast<QWidget*>(o);
                if (below && !below->isWindow() && below->isVisible() &&
                    below->geometry().intersects(at))
                    return {};
            }
        }
        QImage image(panel_->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The window's ground as the screen paints it; the others' only where they fill it.
        for (QWidget* w : chain)
            w->render(&image, QPoint(), QRegion(place.translated(panel_->mapTo(w, QPoint()))),
                      w->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
        return image;
    }

    static QColor OneColour(const QImage& image) {
        if (image.isNull() || image.width() == 0 || image.height() == 0) return {};
        const QRgb first = image.pixel(0, 0);
        if (qAlpha(first) != 255) return {};
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (line[x] != first) return {};
        }
        return QColor::fromRgb(first);
    }

    QWidget* panel_;
    Key key_;
    bool asked_ = false;
    QColor ground_;  // invalid: the widgets behind paint the panel's ground
};

}  // namespace

void GroundPanel(QWidget* panel) {
    if (panel && !panel->isWindow()) new TPanelGround(panel);
}

}  // namespace trovela
