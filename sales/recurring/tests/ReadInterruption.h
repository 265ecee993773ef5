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

    // The engine's progress handler of an interruption: true at the n-th step of a running
    // statement of the connection whose text holds the target.
    static bool NthStep(sqlite3* db, const QByteArray& target, int n, int& steps) {
        for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
            if (const char* sql = sqlite3_sql(s);
                sql && sqlite3_stmt_busy(s) && std::strstr(sql, target.constData()))
                return ++steps == n;
        return false;
    }

  private:
    static int Step(void* p) {
        auto* self = static_cast<TReadInterruption*>(p);
        if (!NthStep(self->db_, self->target_, self->n_, self->steps_)) return 0;
        self->hit_ = true;
        return 1;
    }
    sqlite3* db_;
    QByteArray target_;
    int n_, steps_ = 0;
    bool hit_ = false;
};

// The same on the first connection the program opens while it lives (a read on a connection of
// its own, in another thread): the engine's extension run at every connection's opening sets it.
// Hit() once that connection's work has been waited for.
class TNewConnectionReadInterruption {
  public:
    TNewConnectionReadInterruption(const QString& target, int n) : target_(target.toUtf8()), n_(n) {
        Current() = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Opened));
    }
    ~TNewConnectionReadInterruption() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Opened));
        Current() = nullptr;
    }
    bool Hit() const { return hit_; }

  private:
    static TNewConnectionReadInterruption*& Current() {
        static TNewConnectionReadInterruption* current = nullptr;
        return current;
    }
    static int Opened(sqlite3* db, const char**, const sqlite3_api_routines*) {
        TNewConnectionReadInterruption* self = Current();
        if (self && !self->db_) {
            self->db_ = db;
            sqlite3_progress_handler(db, 1, &Step, self);
        }
        return SQLITE_OK;
    }
    static int Step(void* p) {
        auto* self = static_cast<TNewConnectionReadInterruption*>(p);
        if (!TReadInterruption::NthStep(self->db_, self->target_, self->n_, self->steps_)) return 0;
        self->hit_ = true;
        return 1;
    }
    sqlite3* db_ = nullptr;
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
