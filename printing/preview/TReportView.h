#pragma once
// The preview control: the prepared pages one under another on a grey desk, with zoom and page
// navigation. Pages are drawn by the report renderer into pictures of the current zoom.
#include <QScrollArea>
#include <map>

#include "printing/report/Layout.h"

namespace trovela {

class TReportView : public QScrollArea {
    Q_OBJECT
  public:
    explicit TReportView(QWidget* parent = nullptr);

    // The pages to show (kept by the caller, who calls SetReport again after a change).
    void SetReport(const report::TPreparedReport* report);
    int PageCount() const;
    int CurrentPage() const { return current_; }  // 0-based
    void SetCurrentPage(int page);
    void NextPage() { SetCurrentPage(current_ + 1); }
    void PriorPage() { SetCurrentPage(current_ - 1); }

    // 1.0 shows the paper at its size at 96 dots per inch.
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);
    void ZoomToWidth();
    void ZoomToPage();

  signals:
    // 1-based page number and the page count.
    void PageChanged(int page, int count);

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    friend class TReportPages;
    void Relayout();
    void UpdateCurrentFromScroll();
    QImage PageImage(int page);

    const report::TPreparedReport* report_ = nullptr;
    QWidget* pages_;
    double zoom_ = 1.0;
    int current_ = 0;
    std::vector<QRect> rects_;     // page rectangles in the pages widget
    std::map<int, QImage> cache_;  // drawn pages of the current zoom
};

}  // namespace trovela
