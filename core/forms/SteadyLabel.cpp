#include "core/forms/SteadyLabel.h"
#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

namespace trovela {

namespace {

class TSizeHolder final : public QWidget {
  public:
    explicit TSizeHolder(const QString& text) : label_(new QLabel(text, this)) {
        setSizePolicy(label_->sizePolicy());
        Keep();
    }
    QLabel* Label() const { return label_; }

    QSize sizeHint() const override { return label_->sizeHint(); }
    QSize minimumSizeHint() const override { return label_->minimumSizeHint(); }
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
    // The window is asked to lay the label out again only when its sizes differ from those the
    // layout last had.
    void Check() {
        if (label_->sizePolicy() != sizePolicy()) setSizePolicy(label_->sizePolicy());
        if (label_->sizeHint() == hint_ && label_->minimumSizeHint() == minimum_ &&
            label_->hasHeightForWidth() == heightForWidth_ &&
            label_->minimumSize() == minimumSize() && label_->maximumSize() == maximumSize())
            return;
        setMinimumSize(label_->minimumSize());
        setMaximumSize(label_->maximumSize());
        Keep();
        updateGeometry();
    }
    void Keep() {
        hint_ = label_->sizeHint();
        minimum_ = label_->minimumSizeHint();
        heightForWidth_ = label_->hasHeightForWidth();
    }
    QLabel* label_;
    QSize hint_, minimum_;
    bool heightForWidth_ = false;
};

}  // namespace

QLabel* SteadyLabel(const QString& text) { return (new TSizeHolder(text))->Label(); }

}  // namespace trovela
