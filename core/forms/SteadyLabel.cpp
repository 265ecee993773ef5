#include "core/forms/SteadyLabel.h"
#include <QEvent>
#include <QFont>
#include <QHash>
#include <QResizeEvent>
#include <QStyle>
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
        const TSizes sizes{label_->sizeHint(), label_->minimumSizeHint()};
        lookNow();  // measured polished: kept for the look it was measured with
        if (sizes_.size() >= kKept) sizes_.clear();
        sizes_.insert(text, sizes);
        return sizes;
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
