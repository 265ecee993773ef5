#pragma once
// A list window read back in place, step by step: each step's write made (another station's, or
// the day moved on), then its clicks; of the rows shown before the step, those the model reported
// changed; the current row, the selection and the focus where the step keeps them; and every
// pixel of the window on the screen, at the step's paint and again after a whole repaint of its
// grid, against a window of the same kind made afresh, standing on the same row and scrolled
// alike.
//
//   ExpectRepaintsOfChangedRows<TFdep>(kept, [](TFdep& fresh) { ... same filters ... }, {
//       {"read back with the same rows", {}, refresh, QList<int>{}}, ...});
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QWindow>
#include <functional>
#include <optional>

#include "core/forms/ListWindow.h"

namespace trovela::test {

template <class Window>
struct TRepaintStep {
    const char* what;
    std::function<void()> write;       // before the step; none when empty
    std::function<void(Window&)> act;  // the clicks
    // The rows of the list the step changes, where it keeps the cursor, the selection and the
    // focus: of the rows shown, exactly those are reported changed. Unset: any rows (the step
    // moves the cursor or reads other rows).
    std::optional<QList<int>> changed;
};

// Events handled until the condition holds, for at most a few seconds.
inline bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 10000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Lets the window's animations run out (the search box's clear button fading in or out).
inline void LetAnimationsEnd() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// What the window shows on the screen (its backing store), as painted so far.
inline QImage OnScreen(QWidget& w) {
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The rows of the grid in its viewport.
inline QList<int> RowsShown(const QTableView* grid) {
    QList<int> rows;
    const int first = grid->rowAt(0);
    int last = grid->rowAt(grid->viewport()->height() - 1);
    if (last < 0) last = grid->model()->rowCount() - 1;
    for (int r = std::max(first, 0); first >= 0 && r <= last; ++r) rows << r;
    return rows;
}

// The rows the model reports changed, as they come: changed, inserted, or all of them at a reset.
class TReportedRows {
public:
    explicit TReportedRows(QAbstractItemModel* model) {
        const auto add = [this](int from, int to) {
            for (int r = from; r <= to; ++r) rows << r;
        };
        QObject::connect(model, &QAbstractItemModel::dataChanged, &context_,
                         [add](const QModelIndex& from, const QModelIndex& to) { add(from.row(), to.row()); });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &context_,
                         [add](const QModelIndex&, int from, int to) { add(from, to); });
        QObject::connect(model, &QAbstractItemModel::modelReset, &context_,
                         [add, model] { add(0, model->rowCount() - 1); });
    }
    QList<int> rows;

private:
    QObject context_;
};

template <class Window>
void ExpectRepaintsOfChangedRows(Window& kept, const std::function<void(Window& fresh)>& alike,
                                 const QList<TRepaintStep<Window>>& steps) {
    TReportedRows reported(kept.Model);
    kept.show();
    ASSERT_TRUE(WaitFor([&] { return kept.isActiveWindow(); }));
    QApplication::processEvents();
    for (const TRepaintStep<Window>& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.write) step.write();
        if (::testing::Test::HasFatalFailure()) return;
        const QList<int> shownBefore = RowsShown(kept.DBG);
        const QString current = kept.CurrentId();
        const QStringList selected = kept.SelectedIds();
        QWidget* focus = QApplication::focusWidget();
        reported.rows.clear();
        step.act(kept);
        if (::testing::Test::HasFatalFailure()) return;
        QApplication::processEvents();
        if (step.changed) {
            QList<int> shownReported, shownChanged;
            for (int r : shownBefore) {
                if (reported.rows.contains(r)) shownReported << r;
                if (step.changed->contains(r)) shownChanged << r;
            }
            EXPECT_FALSE(shownBefore.isEmpty());
            EXPECT_EQ(shownReported, shownChanged);
            EXPECT_EQ(kept.CurrentId(), current);
            EXPECT_EQ(kept.SelectedIds(), selected);
            EXPECT_EQ(QApplication::focusWidget(), focus);
        }
        ASSERT_TRUE(kept.isActiveWindow());
        LetAnimationsEnd();
        QList<QImage> seen = {test::OnScreen(kept)};
        kept.DBG->viewport()->update();
        QApplication::processEvents();
        seen << test::OnScreen(kept);

        Window fresh;
        alike(fresh);
        fresh.move(kept.pos());
        fresh.show();
        ASSERT_TRUE(WaitFor([&] { return fresh.isActiveWindow(); }));
        while (fresh.Model->rowCount() < kept.Model->rowCount() && fresh.Model->canFetchMore({}))
            fresh.Model->fetchMore({});
        if (kept.CurrentRow() >= 0) fresh.SelectRow(kept.CurrentRow());
        fresh.DBG->verticalScrollBar()->setValue(kept.DBG->verticalScrollBar()->value());
        if (kept.focusWidget() == kept.Esz) fresh.Esz->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(fresh.CurrentId(), kept.CurrentId());
        LetAnimationsEnd();
        const QImage expected = test::OnScreen(fresh);
        for (int paint = 0; paint < seen.size(); ++paint)
            EXPECT_TRUE(seen[paint] == expected) << "paint " << paint;
        fresh.close();
        kept.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return kept.isActiveWindow(); }));
        QApplication::processEvents();
    }
}

}  // namespace trovela::test
