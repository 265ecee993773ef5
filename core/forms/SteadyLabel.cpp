#include "core/forms/SteadyLabel.h"

#include <algorithm>

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QResizeEvent>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>

namespace trovela {

namespace {

class TSizeHolder final : public QWidget {
  public:
    explicit TSizeHolder(const QString& text) : label_(new QLabel(text, this)) {
        setSizePolicy(label_->sizePolicy());
        Keep(Measured());
    }
    QLabel* Label() const { return label_; }

    QSize sizeHint() const override { return Measured().hint; }
    QSize minimumSizeHint() const override { return Measured().minimum; }
    bool hasHeightForWidth() const override { return label_->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return label_->heightForWidth(width); }

  protected:
    bool event(QEvent* e) override {
        // The label's new text or look (it asks its holder, not the window, to lay it out), and
        // a showing after texts set while hidden.
        if (e->type() == QEvent::LayoutRequest) {
            Check();
            return true;
        }
        if (e->type() == QEvent::Show) Check();
        return QWidget::event(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        label_->setGeometry(QRect(QPoint(), e->size()));
        QWidget::resizeEvent(e);
    }

  private:
    struct TSizes {
        QSize hint, minimum;
    };
    // All a text label's sizes are measured from but its text.
    struct TLook {
        QFont font;
        const QStyle* style = nullptr;
        int format = 0, alignment = 0, margin = 0, indent = 0, frame = 0, lineWidth = 0,
            midLineWidth = 0, interaction = 0, direction = 0;
        QMargins contents;
        QSize least;
        bool wrap = false, buddy = false;
        bool operator==(const TLook&) const = default;
    };
    TLook LookNow() const {
        return {label_->font(),
                label_->style(),
                int(label_->textFormat()),
                int(label_->alignment()),
                label_->margin(),
                label_->indent(),
                label_->frameStyle(),
                label_->lineWidth(),
                label_->midLineWidth(),
                int(label_->textInteractionFlags()),
                int(label_->layoutDirection()),
                label_->contentsMargins(),
                label_->minimumSize(),
                label_->wordWrap(),
                label_->buddy() != nullptr};
    }
    // The label's sizes for its text: those it answered before for the same text and look, where
    // the label lays its text out again for them at every new text (a total shown again after
    // another, its "0,00" at each new line). A label of a picture or a movie, or one under a
    // style sheet, is asked each time.
    TSizes Measured() const {
        if (!label_->pixmap().isNull() || !label_->picture().isNull() || label_->movie() ||
            label_->testAttribute(Qt::WA_StyleSheet) ||
            label_->testAttribute(Qt::WA_StyleSheetTarget))
            return {label_->sizeHint(), label_->minimumSizeHint()};
        const auto lookNow = [this] {
            TLook look = LookNow();
            if (!(look == look_)) {
                sizes_.clear();
                look_ = std::move(look);
            }
        };
        lookNow();
        const QString text = label_->text();
        if (const auto it = sizes_.constFind(text); it != sizes_.cend()) return *it;
        const TSizes sizes = MeasuredAnew(text);
        lookNow();  // measured polished: kept for the look it was measured with
        if (sizes_.size() >= kKept) sizes_.clear();
        sizes_.insert(text, sizes);
        return sizes;
    }
    // A plain text on lines of its own (not wrapped, no mnemonic) is as large as its lines laid
    // out once, the label's margins, indent and frame around them: the label lays it out three
    // times for the same box (for no width, the widest and the narrowest, all unwrapped), its
    // minimum size its size. Any other text, and none, is measured by the label.
    TSizes MeasuredAnew(const QString& text) const {
        label_->ensurePolished();
        const Qt::TextFormat format = label_->textFormat();
        const bool plain = format == Qt::PlainText ||
                           (format == Qt::AutoText && !Qt::mightBeRichText(text));
        if (!plain || text.isEmpty() || label_->wordWrap() || label_->buddy())
            return {label_->sizeHint(), label_->minimumSizeHint()};
        const QFontMetrics fm = label_->fontMetrics();
        const QMargins contents = label_->contentsMargins();
        const int align = int(label_->alignment());
        int hextra = 2 * label_->margin(), vextra = hextra;
        int indent = label_->indent();
        if (indent < 0 && label_->frameWidth())
            indent = fm.horizontalAdvance(QLatin1Char('x')) - 2 * label_->margin();
        if (indent > 0) {
            if (align & (Qt::AlignLeft | Qt::AlignRight)) hextra += indent;
            if (align & (Qt::AlignTop | Qt::AlignBottom)) vextra += indent;
        }
        const int flags = (align & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextExpandTabs;
        const int width = std::max(2000, label_->minimumWidth()) -
                          (hextra + contents.left() + contents.right());
        const QRect box = fm.boundingRect(0, 0, width, 2000, flags, text);
        const QSize size = QSize(box.width() + hextra + contents.left() + contents.right(),
                                 box.height() + vextra + contents.top() + contents.bottom())
                               .expandedTo(label_->minimumSize());
        return {size, size};
    }
    // The window is asked to lay the label out again only when its sizes differ from those the
    // layout last had.
    void Check() {
        if (label_->sizePolicy() != sizePolicy()) setSizePolicy(label_->sizePolicy());
        const TSizes now = Measured();
        if (now.hint == kept_.hint && now.minimum == kept_.minimum &&
            label_->hasHeightForWidth() == heightForWidth_ &&
            label_->minimumSize() == minimumSize() && label_->maximumSize() == maximumSize())
            return;
        setMinimumSize(label_->minimumSize());
        setMaximumSize(label_->maximumSize());
        Keep(now);
        updateGeometry();
    }
    void Keep(const TSizes& sizes) {
        kept_ = sizes;
        heightForWidth_ = label_->hasHeightForWidth();
    }
    static constexpr int kKept = 256;
    QLabel* label_;
    TSizes kept_;
    bool heightForWidth_ = false;
    mutable TLook look_;
    mutable QHash<QString, TSizes> sizes_;
};

}  // namespace

QLabel* SteadyLabel(const QString& text) { return (new TSizeHolder(text))->Label(); }

}  // namespace trovela
