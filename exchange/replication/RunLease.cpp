#include "exchange/replication/RunLease.h"

#include <QDateTime>
#include <QSysInfo>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"

namespace trovela {

namespace {

const QString kLeasePeer = QStringLiteral("#bieg");

// Minutes since the epoch: the lease's end in Wers (a whole number on every engine).
qint64 NowMinutes() { return QDateTime::currentSecsSinceEpoch() / 60; }

QString EndText(qint64 minutes) {
    return QDateTime::fromSecsSinceEpoch(minutes * 60).toString("HH:mm");
}

// This program run's name as a holder of leases.
const QString& ProgramRunToken() {
    static const QString token = NewRecordId("RUN");
    return token;
}

}  // namespace

ExchangeRunLease::ExchangeRunLease(const QString& name, int tag, const QString& station)
    : name_(name),
      id_(kLeasePeer + u'.' + name),
      token_(station.isEmpty() ? ProgramRunToken() : station),
      tag_(tag) {}

ExchangeRunLease::~ExchangeRunLease() { Release(); }

bool ExchangeRunLease::Take(QString* refusal) {
    refusal->clear();
    const qint64 now = NowMinutes();
    const QString holder = CurrentUserAlias + "@" + QSysInfo::machineHostName();
    // A lease that is free, lapsed or already this run's is taken in one statement, so two runs
    // never both take it; then the row tells whose it is.
    const bool updated =
        ExecSql("UPDATE " + Tab("wymznaki") +
                    " SET Klucz = ?, Wers = ?, UZ = ? WHERE ID = ? AND (Klucz IS NULL OR Klucz = '' "
                    "OR Klucz = ? OR Wers IS NULL OR Wers < ?)",
                {token_, now + LeaseMinutes, holder.left(50), id_, token_, now}, tag_) == 1;
    const QString updateError = updated ? QString() : LastExecError;
    auto read = [&](QString* key, qint64* until, QString* who) {
        TDataSet ds(tag_);
        if (!OpenQuery(ds, "SELECT Klucz, Wers, UZ FROM " + Tab("wymznaki") + " WHERE ID = ?", {id_}))
            return -1;
        if (ds.Eof()) return 0;
        *key = ds.Str("Klucz");
        *until = ds.Int("Wers");
        *who = ds.Str("UZ");
        return 1;
    };
    QString key, who;
    qint64 until = 0;
    int found = read(&key, &until, &who);
    if (found == 0) {
        // The first run of the firm: the row is made (its key is unique: one maker wins).
        InsertRow("wymznaki",
                  {{"ID", id_}, {"Wym", kLeasePeer}, {"Tabela", name_}, {"Klucz", token_},
                   {"Wers", now + LeaseMinutes}, {"UZ", holder.left(50)}, {"Akt", "N"},
                   {"Anul", "N"}},
                  tag_);
        found = read(&key, &until, &who);
    }
    if (found < 0) {
        *refusal = LastExecError;
        return false;
    }
    if (found == 1 && key == token_) {
        held_ = true;
        renewedAt_ = QDateTime::currentMSecsSinceEpoch();
        return true;
    }
    if (found == 1 && !key.isEmpty())
        *refusal = "Trwa już wymiana danych tej firmy na innym stanowisku (" + who + ", do " +
                   EndText(until) + "). Spróbuj ponownie po jej zakończeniu.";
    else
        *refusal = updateError.isEmpty() ? LastExecError : updateError;
    return false;
}

void ExchangeRunLease::Renew() {
    if (!held_) return;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms - renewedAt_ < 60000) return;
    renewedAt_ = ms;
    ExecSql("UPDATE " + Tab("wymznaki") + " SET Wers = ? WHERE ID = ? AND Klucz = ?",
            {NowMinutes() + LeaseMinutes, id_, token_}, tag_);
}

void ExchangeRunLease::Release() {
    if (!held_) return;
    held_ = false;
    ExecSql("UPDATE " + Tab("wymznaki") + " SET Klucz = '', Wers = 0 WHERE ID = ? AND Klucz = ?",
            {id_, token_}, tag_);
}

}  // namespace trovela
