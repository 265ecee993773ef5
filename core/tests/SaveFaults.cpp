/*
 * Counts the statements that reach the database layer's statement hook and can have the hook pick
 * one of them for refusal. ExpectAtomicAtEveryStatement builds on this: it moves the refused
 * statement further along from run to run and compares table snapshots taken before and after. The
 * counter and the pending number are shared by these functions, so only one save can be measured
 * at a time.
 */
#include "core/tests/SaveFaults.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/tests/ScriptedUi.h"

namespace trovela::test {

namespace {
// The number of the last statement the hook saw. It survives DisarmFaultsHere(), but every
// FailStatementAt() call zeroes it, the disarming one included, so it must be read before that.
int g_ran = 0;
// Zero outside the runs of ExpectAtomicAtEveryStatement, where ArmFaultsHere() therefore does
// nothing.
int g_pending = 0;
}  // namespace

void ArmFaultsHere() {
    if (g_pending > 0) FailStatementAt(g_pending);
}

void DisarmFaultsHere() { SetStatementHook({}); }

void FailStatementAt(int n) {
    g_ran = 0;
    if (n <= 0) {
        SetStatementHook({});
        return;
    }
    SetStatementHook([n](int i) {
        g_ran = i;
        return i == n;
    });
}

int StatementsRun() { return g_ran; }

int StatementsOf(const std::function<void()>& run) {
    // No run gets as far as this number, so the hook counts everything and refuses nothing.
    FailStatementAt(std::numeric_limits<int>::max());
    run();
    const int n = StatementsRun();
    FailStatementAt(0);
    return n;
}

QStringList TableSnapshot(const QStringList& tables) {
    QStringList out;
    for (const QString& t : tables) {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT * FROM " + Tab(t))) {
            ADD_FAILURE() << "cannot read " << t.toStdString() << ": "
                          << LastExecError.toStdString();
            continue;
        }
        for (; !ds.Eof(); ds.Next()) {
            QStringList cells;
            for (int i = 0; i < ds.FieldCount(); ++i) {
                const QVariant v = ds.Field(i);
                // NULL gets a mark of its own, so a change between NULL and an empty text shows in
                // the comparison.
                cells << ds.FieldName(i) + "=" + (v.isNull() ? QString("<null>") : v.toString());
            }
            out << t + ": " + cells.join('|');
        }
    }
    // The SELECT gives no order, so unsorted snapshots of the same rows could differ.
    out.sort();
    return out;
}

int ExpectAtomicAtEveryStatement(const std::function<SaveOutcome()>& save,
                                 const QStringList& tables, bool armedBySave,
                                 const std::function<bool()>& complete, int limit,
                                 const std::function<bool(int)>& tried) {
    for (int n = 1; n <= limit; ++n) {
        if (tried && !tried(n)) continue;
        const QStringList before = TableSnapshot(tables);
        TestUi().notices.clear();
        TestUi().hints.clear();
        g_pending = n;
        if (!armedBySave) FailStatementAt(n);
        SaveOutcome r = save();
        const int ran = StatementsRun();
        FailStatementAt(0);
        g_pending = 0;
        // With a save of 5 statements, n = 1 to 5 are each refused; at n = 6 only 5 have run, so
        // nothing was refused and 5 is returned.
        const bool hit = ran >= n;
        if (!hit) {
            EXPECT_TRUE(r.ok) << "the save failed with no statement refused: "
                              << r.message.toStdString();
            return ran;
        }
        if (r.message.isEmpty()) r.message = (TestUi().notices + TestUi().hints).join(" / ");
        if (r.ok) {
            if (complete && complete()) return n - 1;  // refused in the reload after the save
            ADD_FAILURE() << "statement " << n << " was refused, yet the save answered success";
            return 0;
        }
        EXPECT_FALSE(r.message.isEmpty()) << "statement " << n << " refused without a message";
        const QStringList after = TableSnapshot(tables);
        if (after != before) {
            QStringList gone, added;
            for (const QString& row : before)
                if (!after.contains(row)) gone << row;
            for (const QString& row : after)
                if (!before.contains(row)) added << row;
            ADD_FAILURE() << "statement " << n << " was refused, yet the data changed\n  gone: "
                          << gone.join("\n        ").toStdString()
                          << "\n  new:  " << added.join("\n        ").toStdString();
            return 0;
        }
    }
    ADD_FAILURE() << "the save did not succeed within " << limit << " statements";
    return 0;
}

}  // namespace trovela::test
