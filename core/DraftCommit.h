#pragma once
// A transaction whose commit is a draft's: the lines and header of a document being edited, which
// the leftover-draft clean-up removes anyway. A save's commit (every Transaction) is on the disk
// when it answers; a draft's may wait in the engine's log for the next save or checkpoint, so a
// killed program loses neither and a power cut at most the last drafts. On SQLite the draft's
// commit runs at synchronous NORMAL in the write-ahead log; the servers keep their own settings.
// Guards nested in it join it (and its durability), as with Transaction.
#include "core/Db.h"

namespace trovela {

class DraftTransaction {
public:
    explicit DraftTransaction(int tag = 0);
    ~DraftTransaction();
    DraftTransaction(const DraftTransaction&) = delete;
    DraftTransaction& operator=(const DraftTransaction&) = delete;
    bool Started() const { return tx_.Started(); }
    bool Commit() { return tx_.Commit(); }
    void Rollback() { tx_.Rollback(); }

private:
    int tag_;
    bool relaxed_;  // set before tx_ begins
    Transaction tx_;
};

}  // namespace trovela
