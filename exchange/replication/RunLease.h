#pragma once
// One exchange run at a time over a firm's tables.
//
// The replication of a firm database that several workstations share, and the mobile
// synchronisation of a firm of the company database that several mobile installations use, each
// keep per-table marks whose meaning holds only while one run at a time works on them: two
// replication runs of one firm database settle each other's rows in flight, and two
// synchronisations write session numbers into the company's Wers that the other's read marks may
// already be past. So a run first takes a lease: one row of the firm's wymznaki in the shared
// database naming the run that holds it and until when. A run that finds a live lease of another
// run does not start; a lease whose run died (the program closed, the connection lost) lapses
// after LeaseMinutes, and a run that holds it renews it while it works.
#include <QString>

namespace trovela {

class ExchangeRunLease {
  public:
    // name: the kind of run ("replikacja", "synchronizacja"); tag: the shared database's
    // connection. The firm is that of SessionFirmPrefix. station names the holder: this program
    // run when empty, so that a lease it left behind (its release failed) is its own to take
    // again, the program running one exchange of a kind at a time; tests name other stations.
    ExchangeRunLease(const QString& name, int tag, const QString& station = {});
    ~ExchangeRunLease();
    ExchangeRunLease(const ExchangeRunLease&) = delete;
    ExchangeRunLease& operator=(const ExchangeRunLease&) = delete;

    // Takes the lease. False when another run holds a live one (*refusal names its user and until
    // when) or on a database error (*refusal holds it). Run it outside any transaction.
    bool Take(QString* refusal);
    // Renews a held lease when a minute has passed since the last renewal.
    void Renew();
    // Gives the lease back (also done by the destructor).
    void Release();
    bool Held() const { return held_; }

    // How long a lease lasts without being renewed.
    static inline int LeaseMinutes = 15;

  private:
    QString name_, id_, token_;
    int tag_;
    bool held_ = false;
    qint64 renewedAt_ = 0;  // msecs since the epoch
};

}  // namespace trovela
