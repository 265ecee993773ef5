#pragma once
// A read of a routine broken off at every step of its rows, for the tests of what the routine does
// with the rows read before the break (SQLite only: the engine's progress handler).
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "sales/recurring/tests/ReadInterruption.h"

namespace trovela::test {

// Runs run() with the read whose text holds `read` broken off at its first, second, … step until a
// run gets through unbroken: each broken run must fail with the engine's text and leave the
// tables as they were (and whatever `check` checks after it); the unbroken run must succeed. The
// read must have been broken off past its first row (two broken runs or more).
inline void ExpectABrokenReadFails(const QString& read, const std::function<SaveOutcome()>& run,
                                   const QStringList& tables, const std::function<void()>& check = {}) {
    const QStringList before = TableSnapshot(tables);
    int broken = 0;
    for (int step = 1;; ++step) {
        SaveOutcome r;
        bool hit;
        {
            TReadInterruption interruption(read, step);
            r = run();
            hit = interruption.Hit();
        }
        if (!hit) {
            EXPECT_TRUE(r.ok) << S(read) << ": " << S(r.message);
            break;
        }
        ++broken;
        EXPECT_FALSE(r.ok) << S(read) << " broken at step " << step;
        EXPECT_TRUE(r.message.contains("interrupt", Qt::CaseInsensitive)) << S(read) << ": " << S(r.message);
        EXPECT_EQ(TableSnapshot(tables), before) << S(read) << " broken at step " << step;
        if (check) check();
        if (r.ok) break;
    }
    EXPECT_GT(broken, 1) << S(read) << " was not broken off past its first row";
}

}  // namespace trovela::test
