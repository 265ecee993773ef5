#include "core/WalCheckpoint.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/SqliteFunctions.h"

namespace trovela {

namespace {

sqlite3* HandleOf(const QSqlDatabase& db) { return db.isOpen() ? SqliteHandleOf(db) : nullptr; }

// The thread with its own connection to the database file; woken by the commits' hook.
class Checkpointer {
  public:
    explicit Checkpointer(std::string file) : file_(std::move(file)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~Checkpointer() {
        {
            const std::lock_guard<std::mutex> l(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    void Request() {
        {
            const std::lock_guard<std::mutex> l(mutex_);
            requested_ = true;
        }
        wake_.notify_one();
    }
    int Runs() const { return runs_.load(); }

  private:
    // A passive checkpoint; a connection that has read nothing yet knows no log: it reads the
    // database's header first.
    static bool Checkpoint(sqlite3* db) {
        if (!db) return false;
        int log = -1;
        if (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &log, nullptr) ==
                SQLITE_OK &&
            log >= 0)
            return true;
        sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        return sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &log, nullptr) ==
                   SQLITE_OK &&
               log >= 0;
    }

    void Run() {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        }
        // The thread's connection never checkpoints at a close of its own: the program's
        // connection is the one whose close ends the log.
        if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        std::unique_lock<std::mutex> l(mutex_);
        for (;;) {
            wake_.wait(l, [this] { return stop_ || requested_; });
            if (stop_) break;
            requested_ = false;
            l.unlock();
            if (Checkpoint(db)) ++runs_;
            l.lock();
        }
        l.unlock();
        if (db) sqlite3_close(db);
    }

    const std::string file_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stop_ = false;
    std::atomic<int> runs_{0};
    std::thread thread_;
};

// After each commit of the connection, with the pages now in its log.
int AfterCommit(void* context, sqlite3* db, const char* name, int pages) {
    if (pages >= kWalInlineCheckpointPages)
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    else if (pages >= kWalCheckpointPages)
        static_cast<Checkpointer*>(context)->Request();
    return SQLITE_OK;
}

// The connections whose checkpoints a thread runs (opened and closed on the program's own thread).
std::mutex g_mutex;
std::map<sqlite3*, std::unique_ptr<Checkpointer>>& Running() {
    static std::map<sqlite3*, std::unique_ptr<Checkpointer>> running;
    return running;
}

}  // namespace

void StartBackgroundCheckpoints(const QSqlDatabase& db) {
    sqlite3* h = HandleOf(db);
    if (!h) return;
    const char* file = sqlite3_db_filename(h, "main");
    if (!file || !*file) return;
    sqlite3_stmt* st = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(h, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        wal = mode && qstricmp(mode, "wal") == 0;
    }
    sqlite3_finalize(st);
    if (!wal) return;
    const std::lock_guard<std::mutex> l(g_mutex);
    auto& running = Running();
    if (running.count(h)) return;
    auto c = std::make_unique<Checkpointer>(file);
    sqlite3_wal_hook(h, AfterCommit, c.get());  // in place of SQLite's own checkpoint at a commit
    running.emplace(h, std::move(c));
}

void StopBackgroundCheckpoints(const QSqlDatabase& db) {
    sqlite3* h = HandleOf(db);
    if (!h) return;
    std::unique_ptr<Checkpointer> c;
    {
        const std::lock_guard<std::mutex> l(g_mutex);
        auto it = Running().find(h);
        if (it == Running().end()) return;
        c = std::move(it->second);
        Running().erase(it);
    }
    sqlite3_wal_autocheckpoint(h, kWalCheckpointPages);  // SQLite's own hook again
    c.reset();
}

int BackgroundCheckpointsRun(const QSqlDatabase& db) {
    sqlite3* h = HandleOf(db);
    const std::lock_guard<std::mutex> l(g_mutex);
    const auto it = Running().find(h);
    return it == Running().end() ? 0 : it->second->Runs();
}

}  // namespace trovela
