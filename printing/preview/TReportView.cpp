/*
 * Shows prepared pages as one vertical strip in a scroll area. Relayout turns page sizes in
 * millimetres and the zoom into pixel rectangles; the inner widget paints those rectangles and
 * takes its bitmaps from PageImage. Scrolling and explicit page requests both update the
 * zero-based current page, which PageChanged reports counted from one. The report is held by
 * pointer, so it must stay alive until SetReport replaces it.
 */
#include "printing/preview/TReportView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "printing/report/Render.h"

namespace trovela {

namespace {
constexpr int kGap = 12;  // pixels between pages and around them
constexpr double kScreenDpi = 96;
constexpr size_t kCachedPages = 8;
}  // namespace

class TReportPages : public QWidget {
  public:
    explicit TReportPages(TReportView* view) : QWidget(view), view_(view) {}

  protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.fillRect(e->rect(), QColor(0x80, 0x80, 0x80));
        for (size_t i = 0; i < view_->rects_.size(); ++i) {
            const QRect& r = view_->rects_[i];
            // Skipping pages outside the exposed area also keeps them from being rendered, since
            // PageImage renders on demand.
            if (!r.intersects(e->rect())) continue;
            p.fillRect(r.translated(3, 3), QColor(0x50, 0x50, 0x50));
            p.drawImage(r.topLeft(), view_->PageImage(int(i)));
        }
    }

  private:
    TReportView* view_;
};

TReportView::TReportView(QWidget* parent) : QScrollArea(parent), pages_(new TReportPages(this)) {
    setWidget(pages_);
    // Relayout sets the size of the inner widget itself, so the scroll area must not stretch it.
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { UpdateCurrentFromScroll(); });
}

void TReportView::SetReport(const report::TPreparedReport* report) {
    report_ = report;
    // Bitmaps are keyed by page number alone, so those of the previous report would be shown for
    // the new one.
    cache_.clear();
    current_ = 0;
    Relayout();
    verticalScrollBar()->setValue(0);
    emit PageChanged(PageCount() ? 1 : 0, PageCount());
}

int TReportView::PageCount() const { return report_ ? report_->PageCount() : 0; }

void TReportView::SetCurrentPage(int page) {
    if (PageCount() == 0) return;
    page = std::clamp(page, 0, PageCount() - 1);
    if (size_t(page) < rects_.size())
        verticalScrollBar()->setValue(rects_[size_t(page)].top() - kGap);
    // Moving the scroll bar may already have changed current_ through UpdateCurrentFromScroll.
    // This settles on the requested page when the bar could not bring it to the top, as with a
    // short last page.
    if (page != current_) {
        current_ = page;
        emit PageChanged(current_ + 1, PageCount());
    }
}

void TReportView::SetZoom(double zoom) {
    zoom = std::clamp(zoom, 0.1, 8.0);
    if (std::abs(zoom - zoom_) < 1e-9) return;
    // Kept beforehand because Relayout can shift the scroll bar and so change current_.
    const int page = current_;
    zoom_ = zoom;
    cache_.clear();
    Relayout();
    SetCurrentPage(page);
}

void TReportView::ZoomToWidth() {
    if (!PageCount()) return;
    const double wmm = report_->pages[size_t(current_)].width;
    // At zoom 1 a 210 mm page is about 794 pixels wide, so a viewport of 818 gives (818 - 24) /
    // 794, about 1.
    SetZoom((viewport()->width() - 2 * kGap) / (wmm / 25.4 * kScreenDpi));
}

void TReportView::ZoomToPage() {
    if (!PageCount()) return;
    const auto& pg = report_->pages[size_t(current_)];
    const double zw = (viewport()->width() - 2 * kGap) / (pg.width / 25.4 * kScreenDpi);
    const double zh = (viewport()->height() - 2 * kGap) / (pg.height / 25.4 * kScreenDpi);
    SetZoom(std::min(zw, zh));
}

void TReportView::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    Relayout();
}

void TReportView::Relayout() {
    rects_.clear();
    int y = kGap, maxW = 0;
    const double dpmm = kScreenDpi * zoom_ / 25.4;
    for (int i = 0; i < PageCount(); ++i) {
        const auto& pg = report_->pages[size_t(i)];
        const int w = int(std::lround(pg.width * dpmm)), h = int(std::lround(pg.height * dpmm));
        rects_.emplace_back(kGap, y, w, h);
        y += h + kGap;
        maxW = std::max(maxW, w);
    }
    const int width = std::max(maxW + 2 * kGap, viewport()->width());
    for (auto& r : rects_) r.moveLeft((width - r.width()) / 2);
    pages_->resize(width, std::max(y, viewport()->height()));
    pages_->update();
}

void TReportView::UpdateCurrentFromScroll() {
    // The current page is the first one reaching down to a line one third below the viewport's
    // top.
    const int top = verticalScrollBar()->value() + viewport()->height() / 3;
    for (size_t i = 0; i < rects_.size(); ++i)
        if (rects_[i].bottom() + kGap >= top) {
            if (int(i) != current_) {
                current_ = int(i);
                emit PageChanged(current_ + 1, PageCount());
            }
            return;
        }
}

QImage TReportView::PageImage(int page) {
    auto it = cache_.find(page);
    if (it != cache_.end()) return it->second;
    if (cache_.size() >= kCachedPages) {
        // Forget the page farthest from the one asked for.
        auto far = cache_.begin();
        // Keys are ordered, so the farthest page is the first or the last: with 0 to 7 cached,
        // asking for 8 drops 0.
        if (std::abs(cache_.rbegin()->first - page) > std::abs(far->first - page))
            far = std::prev(cache_.end());
        cache_.erase(far);
    }
    QImage img = report::RenderPageImage(report_->pages[size_t(page)], kScreenDpi * zoom_);
    cache_.emplace(page, img);
    return img;
}

}  // namespace trovela
