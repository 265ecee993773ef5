#pragma once
// A mobile database (SQLite, the main connection) and a company database (each engine, the second
// connection) with the synchronised tables of the firm "firma", the shared services, a scripted UI
// and the helpers of the synchronisation tests.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "core/Db.h"
#include "core/Kontrol.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/TestDb.h"
#include "exchange/sync/SyncPasses.h"

// QStrings in the failure messages as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace trovela::test {

constexpr int Mobile = 0;
constexpr int Company = 2;

class SyncTest : public ::testing::TestWithParam<Engine> {
  public:

    // Creates the synchronised tables, wymznaki and logfirmy of "firma" on the tag's database.
    static void CreateSyncTables(int tag);
    // Empties them (the fixture of a broken run starts again from here).
    static void EmptySyncTables(int tag);

    // Appends a row; the change marks default to a row changed by a user (Akt "T"), Wers 0.
    static void Add(int tag, const QString& table, Row values);
    static QVariant Value(int tag, const QString& table, const QString& key,
                          const QString& column);
    static qint64 Count(int tag, const QString& table, const QString& where = "1 = 1",
                        const QVariantList& params = {});
    // A user's change of one column of a row (Akt "T").
    static void Change(int tag, const QString& table, const QString& key, const QString& column,
                       const QVariant& value);

    // A session with its next numbers from the company's log, recording statuses and notices.
    SyncSession NewSession();
    // RunSyncPasses with a new session; answers its outcome.
    bool Run(int batchSize = 500);

    QStringList statuses_;   // every status line as it ended
    QList<int> images_;
    QStringList notices_;
    SyncSession last_;

  protected:
    void SetUp() override;
    void TearDown() override;
    Engine engine() const { return GetParam(); }

    std::unique_ptr<FreshDatabase> mobile_, company_;
    std::unique_ptr<TDM1> dm_;
    std::unique_ptr<TFkontrol> kontrol_;
};

}  // namespace trovela::test
