#pragma once
// A read failing while its rows are fetched, for the tests of what a routine does with the rows
// read before the failure.
#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <cstring>
#include <functional>

#include "core/Db.h"
#include "core/SqliteFunctions.h"

namespace trovela::test {

// The statement whose text holds `target` interrupted at its n-th step of the engine's program,
// while its rows are being fetched: a read failing past its first rows (SQLite only: the engine's
// progress handler). Hit() tells whether the statement ran that far.
class TReadInterruption {
  public:
    TReadInterruption(const QString& target, int n)
        : db_(SqliteHandleOf(DM1->Db())), target_(target.toUtf8()), n_(n) {
        sqlite3_progress_handler(db_, 1, &Step, this);
    }
    ~TReadInterruption() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    bool Hit() const { return hit_; }

  private:
    static int Step(void* p) {
        auto* self = static_cast<TReadInterruption*>(p);
        for (sqlite3_stmt* s = sqlite3_next_stmt(self->db_, nullptr); s;
             s = sqlite3_next_stmt(self->db_, s))
            if (const char* sql = sqlite3_sql(s);
                sql && sqlite3_stmt_busy(s) && std::strstr(sql, self->target_.constData())) {
                if (++self->steps_ != self->n_) return 0;
                self->hit_ = true;
                return 1;
            }
        return 0;
    }
    sqlite3* db_;
    QByteArray target_;
    int n_, steps_ = 0;
    bool hit_ = false;
};

// Runs `run` with the statement holding `target` interrupted at its first step, then at its
// second, and so on until a run reaches the statement's end; `check(n)` after each run, the
// interruption lifted. Answers the steps tried: more than a few when the statement was
// interrupted past its first rows.
inline int InterruptAtEveryStep(const QString& target, const std::function<void()>& run,
                                const std::function<void(int n)>& check, int limit = 5000) {
    int n = 1;
    for (bool reachedEnd = false; !reachedEnd && n < limit; ++n) {
        {
            TReadInterruption interruption(target, n);
            run();
            reachedEnd = !interruption.Hit();
        }
        check(n);
    }
    return n;
}

}  // namespace trovela::test
