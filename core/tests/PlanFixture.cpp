/*
 * Fills the open firm's tables with generated rows and then has the database engine recount its
 * statistics, so that query plans are chosen as for a firm of that size. Rows pass through a batch
 * per table, which turns them into multi-row inserts or, on Firebird, single-row prepared ones.
 * All inserts share one transaction, and the statistics are gathered only after it has committed.
 * A refused row fails the running test, leaving its reason in LastExecError, and ends the fill
 * before the commit.
 */
#include "core/tests/PlanFixture.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <optional>
#include <utility>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/tests/PlanReads.h"

namespace trovela::test {

namespace {

std::string S(const QString& s) { return s.toStdString(); }

// Rows of one table with the same columns, written a hundred to a statement where the engine
// takes several rows in one; Firebird takes one, by a statement prepared once (its connection
// keeps no prepared statement of the program's).
class RowBatch {
  public:
    explicit RowBatch(const char* table) : table_(table) {}
    // Writes the rows still waiting, on an early return from the caller too. The check is
    // non-fatal because a destructor cannot use the ASSERT macros, so the caller has to look for
    // failures afterwards.
    ~RowBatch() { EXPECT_TRUE(Flush()) << S(LastExecError); }
    // The first row fixes the column list. Values are stored by position alone, so each later row
    // must give the same columns in the same order.
    bool Add(const Row& row) {
        if (columns_.isEmpty())
            for (const auto& [c, v] : row) columns_ << c;
        for (const auto& [c, v] : row) params_ << v;
        ++rows_;
        // True means only that the row was accepted: rows 1 to 99 wait in memory and the hundredth
        // sends them all. With the Firebird limit of 1 each row is written at once.
        return rows_ < (DM1->Dialect() == SqlDialect::Firebird ? 1 : 100) || Flush();
    }
    bool Flush() {
        if (rows_ == 0) return true;
        if (DM1->Dialect() == SqlDialect::Firebird) return FlushPrepared();
        // One marker per column, repeated per row: three columns and two rows give "(?, ?, ?), (?,
        // ?, ?)", matched by six values in params_. A full batch of the 17-column lines binds 1700
        // values, which counts against the engine's limit of parameters per statement.
        QStringList marks(columns_.size(), "?");
        QStringList values(rows_, "(" + marks.join(", ") + ")");
        const bool ok = ExecSql("INSERT INTO " + Tab(table_) + " (" + columns_.join(", ") + ") VALUES " +
                                    values.join(", "),
                                params_) == 1;
        // Emptied after a failure too, so the destructor does not send the refused rows a second
        // time.
        params_.clear();
        rows_ = 0;
        return ok;
    }

  private:
    bool FlushPrepared() {
        // Taken out before anything can fail, for the same reason as in Flush.
        const QVariantList params = std::exchange(params_, {});
        rows_ = 0;
        // Prepared at the first flush, since the columns are not known before the first row
        // arrives.
        if (!prepared_) {
            prepared_.emplace(DM1->Db());
            const QStringList marks(columns_.size(), "?");
            if (!prepared_->prepare("INSERT INTO " + Tab(table_) + " (" + columns_.join(", ") + ") VALUES (" +
                                    marks.join(", ") + ")")) {
                // This path does not go through ExecSql, so the error is copied to where the
                // callers' messages read it.
                LastExecError = prepared_->lastError().text();
                return false;
            }
        }
        for (int i = 0; i < params.size(); ++i) prepared_->bindValue(i, params[i]);
        if (prepared_->exec()) return true;
        LastExecError = prepared_->lastError().text();
        return false;
    }

    QString table_;
    QStringList columns_;
    QVariantList params_;
    int rows_ = 0;
    std::optional<QSqlQuery> prepared_;
};

void FillRows() {
    // A page of a list is 200 rows: the server reads a table of a few thousand rows whole and
    // sorts it rather than walk an index for them, where it walks the index on a firm's cards.
    const int goods = 12000, clients = 20000;
    // Declared ahead of the batches, so that their destructors write the last rows while the
    // transaction is still open. Each table's block closes its batch before the next begins and
    // before the commit.
    Transaction tx;
    ASSERT_TRUE(tx.Started());
    {
        RowBatch rows("towary");
        for (int g = 0; g < goods; ++g)
            ASSERT_TRUE(rows.Add({{"ID", QString("T.%1").arg(g)}, {"Kod", PlanFirmCode(g)}, {"Mag", "1"},
                                  {"Nazw", QString("Towar %1").arg(g, 4, 10, QChar('0'))},
                                  {"TU", g % 10 == 0 ? "U" : "T"}, {"JM", "szt"}, {"NVat", "23%"},
                                  {"Vat", 23.0}, {"CN1", 10.0}, {"CB1", 12.3}, {"STAN", 1000.0},
                                  {"Gr", QString("Grupa %1").arg(g % 20)}, {"UZ", "admin"},
                                  {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}))
                << S(LastExecError);
    }
    {
        RowBatch rows("klienci");
        for (int k = 0; k < clients; ++k)
            ASSERT_TRUE(rows.Add({{"ID", QString("K.%1").arg(k)}, {"Alias", QString("KLIENT%1").arg(k)},
                                  {"Nazw", QString("Firma %1").arg(k)}, {"UZ", "admin"},
                                  {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}))
                << S(LastExecError);
    }
    {
        // The two batches fill at different rates: outside Firebird, 100 lines are reached after
        // 10 invoices, so lines are written before the invoices they name in IDf.
        RowBatch docs("faktury"), lines("spec");
        for (int d = 0; d < 400; ++d) {
            const QString id = QString("F.%1").arg(d);
            const QString month = QString("%1").arg(1 + d % 12, 2, 10, QChar('0'));
            // The cycles of 12 months and 7 years share no divisor, so all 84 pairs occur before
            // one repeats: d = 13 gives month 02 of 2026, and d = 84 is back at January 2020.
            const QString year = QString::number(2020 + d % 7);
            ASSERT_TRUE(docs.Add({{"ID", id}, {"Typ", "VAT"}, {"Rej", "FV"}, {"Nr", d + 1},
                                  {"Rok", year}, {"Mc", month},
                                  {"NrR", QString("FV/%1/%2").arg(d + 1).arg(year)},
                                  {"DWy", year + month + "10"}, {"Tpl", year + month + "20"},
                                  {"Wart", 123.0}, {"Zap", 0.0},
                                  {"Alias", QString("KLIENT%1").arg(d % 200)},
                                  {"IDk", QString("K.%1").arg(d % 200)}, {"UZ", "admin"},
                                  {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}))
                << S(LastExecError);
            // The 4000 lines use only the first 600 goods: invoice 60 starts again at code 000001,
            // so each of those goods has 6 or 7 lines and the others none.
            for (int l = 0; l < 10; ++l)
                ASSERT_TRUE(lines.Add({{"ID", QString("S.%1.%2").arg(d).arg(l)}, {"IDf", id}, {"IDwz", ""},
                                       {"IDpar", ""}, {"Kod", PlanFirmCode((d * 10 + l) % 600)}, {"Mag", "1"},
                                       {"il", 1.0}, {"CN", 10.0}, {"CB", 12.3}, {"Typ", "VAT"}, {"PR", "R"},
                                       {"Poz", l + 1}, {"Data", year + month + "10"},
                                       {"UZ", "admin"}, {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}))
                    << S(LastExecError);
        }
    }
    {
        RowBatch rows("zakupy");
        for (int d = 0; d < 200; ++d) {
            const QString month = QString("%1").arg(1 + d % 12, 2, 10, QChar('0'));
            const QString year = QString::number(2020 + d % 7);
            ASSERT_TRUE(rows.Add({{"ID", QString("Z.%1").arg(d)}, {"Typ", "ZAK"}, {"Rej", "ZK"}, {"Nr", d + 1},
                                  {"DWy", year + month + "05"}, {"Tpl", year + month + "19"}, {"Wart", 100.0},
                                  {"Zap", 0.0}, {"Alias", QString("KLIENT%1").arg(d % 200)}, {"UZ", "admin"},
                                  {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}))
                << S(LastExecError);
        }
    }
    {
        RowBatch rows("dok");
        // Odd and even d alternate between the two kinds, and d / 2 + 1 numbers each kind from 1
        // to 50 without gaps.
        for (int d = 0; d < 100; ++d)
            ASSERT_TRUE(rows.Add({{"ID", QString("D.%1").arg(d)}, {"Typ", d % 2 ? "PW" : "RW"},
                                  {"Rej", d % 2 ? "PW" : "RW"}, {"Nr", d / 2 + 1}, {"Rok", "2026"},
                                  {"Mc", "03"}, {"Dwy", "20260310"}, {"UZ", "admin"},
                                  {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}))
                << S(LastExecError);
    }
    {
        RowBatch payments("platn"), paid("platny");
        for (int p = 0; p < 200; ++p) {
            ASSERT_TRUE(payments.Add({{"ID", QString("P.%1").arg(p)}, {"KB", "K"}, {"Rej", "KP"},
                                      {"Nr", p + 1}, {"Rok", "2026"}, {"Data", "20260310"},
                                      {"UZ", "admin"}, {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}))
                << S(LastExecError);
            ASSERT_TRUE(paid.Add({{"ID", QString("PY.%1").arg(p)}, {"IDp", QString("P.%1").arg(p)},
                                  {"IDd", QString("F.%1").arg(p)}, {"Wart", 10.0},
                                  {"UZ", "admin"}, {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}))
                << S(LastExecError);
        }
    }
    // Catches the non-fatal failures of the batch destructors, which would otherwise let an
    // incomplete fill be committed.
    ASSERT_FALSE(::testing::Test::HasFailure()) << S(LastExecError);
    ASSERT_TRUE(tx.Commit()) << S(LastExecError);
}

}  // namespace

// Goods and invoice lines both take their codes from here, which keeps them matching. Zero padding
// to six digits makes text order follow number order: 0 gives 000001 and 11999 gives 012000.
QString PlanFirmCode(int g) { return QString("%1").arg(g + 1, 6, 10, QChar('0')); }

void FillWorkingFirm() {
    FillRows();
    // A fatal assertion leaves only the function it stands in, so the caller must ask before going
    // on.
    if (::testing::Test::HasFatalFailure()) return;
    GatherWorkingFirmStatistics();
}

void GatherWorkingFirmStatistics() {
    // The statistics a working firm's database holds.
    if (DM1->Dialect() == SqlDialect::SQLite) {
        ASSERT_EQ(ExecSql("ANALYZE"), 1) << S(LastExecError);
    } else if (DM1->Dialect() == SqlDialect::MySql) {
        QSqlQuery q(DM1->Db());
        for (const QString& t : WatchedTables())
            if (!q.exec("ANALYZE TABLE " + t)) ADD_FAILURE() << S(q.lastError().text());
    } else if (DM1->Dialect() == SqlDialect::Firebird) {
        // Firebird keeps each index's selectivity as it was when the index was made (on the empty
        // table) until it is counted anew.
        QStringList indexes;
        {
            // The names are collected first and this query closed before the indexes are altered.
            QSqlQuery q(DM1->Db());
            ASSERT_TRUE(q.prepare("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME "
                                  "STARTING WITH ? AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
            // Firebird keeps unquoted names in capitals and STARTING WITH is case-sensitive, so
            // the prefix is in capitals too.
            q.addBindValue(QString("FIRMA"));
            ASSERT_TRUE(q.exec()) << S(q.lastError().text());
            while (q.next()) indexes << q.value(0).toString();
        }
        // With no index found the loop below would do nothing and the test would pass on stale
        // selectivity.
        ASSERT_FALSE(indexes.isEmpty());
        QSqlQuery q(DM1->Db());
        for (const QString& i : indexes)
            if (!q.exec("SET STATISTICS INDEX \"" + i + "\"")) ADD_FAILURE() << S(i + ": " + q.lastError().text());
    }
}

}  // namespace trovela::test
