#pragma once
// Two list windows of one kind side by side, one whose reloads replace its rows in place and one
// reset at each reload (TListWindow::ReloadInPlace false): each step's write made once (another
// station's), then its clicks in each window, and what the user sees of both compared.
//
//   ExpectReloadsAlike<TFzams>(kept, reset, seen, {{"every order's tab", {}, tab(3)}, ...});
#include <gtest/gtest.h>

#include <QApplication>
#include <QList>
#include <functional>
#include <string>

namespace trovela::test {

template <class Window>
struct TReloadStep {
    const char* what;
    std::function<void()> write;         // once, before both windows act; none when empty
    std::function<void(Window&)> act;  // the clicks, in each window
};

template <class Window>
void ExpectReloadsAlike(Window& kept, Window& reset, const std::function<std::string(Window&)>& seen,
                        const QList<TReloadStep<Window>>& steps) {
    ASSERT_EQ(seen(kept), seen(reset)) << "opened";
    for (const TReloadStep<Window>& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.write) step.write();
        if (::testing::Test::HasFatalFailure()) return;
        for (Window* w : {&kept, &reset}) step.act(*w);
        QApplication::processEvents();
        EXPECT_EQ(seen(kept), seen(reset));
    }
}

}  // namespace trovela::test
