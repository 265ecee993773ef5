#pragma once
// The table passes of the mobile synchronisation. The mobile database is the main connection
// (tag 0); the company database is the second connection (tag 2). Both hold the firm's tables
// under the same prefix (SessionFirmPrefix).
//
// Every table is carried by a pull (company to mobile) and then a push (mobile to company):
// - The pull first marks in the company database the rows changed since they were last carried
//   for the synchronisation (their own mark AktS, after the user's marks are spread) with the
//   run's session number n, then reads the company rows that lie after the mobile's high-water
//   mark (Wers, key) in the company's numbering, in batches of strictly greater pairs served by
//   the (Wers, key) index. The mark lives in wymznaki (peer "S") of the mobile database and is
//   written in the transaction of the batch it covers, so a broken pull loses nothing and a rerun
//   writes nothing twice.
// - The push writes every mobile row changed since it was last carried into the company database
//   and then clears the mobile row's own mark; the company rows of one batch are written in one
//   transaction.
// - Conflicts: a row changed on both sides keeps the mobile version, except goods cards and
//   users, where the company's version wins (SyncConflictOutcome).
// - Lines carry their stock: a line brought to the company database posts its movement there
//   through the shared posting, a changed line reverses the company line's movement first, and
//   the closing goods pass brings the goods cards the postings touched back to the mobile.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace trovela {

// The rule a pull's filter follows.
enum class SyncRule {
    None,       // no filter
    Clients,    // SyncRuleKL: "U" the user's rows, "A" the rows of the user's areas
    Documents,  // SyncRuleDO: "U" the user's rows
    Records,    // SyncRuleDO for general records: "U" the user's, the user's own and unassigned
    Users,      // the alias typed in the window: only that user's row
};

// How a table's push writes the company database.
enum class SyncPushMode {
    Rows,     // every changed row, unless the company changed it too
    NewOnly,  // goods cards: only cards the company lacks (and not cancelled on the mobile)
    Never,    // users flow from the company only
    Lines,    // document lines with their stock
};

// One synchronised table: its key, rule, status texts and images, and how its passes differ.
struct SyncTableDef {
    QString table;
    QString key = "ID";
    SyncRule rule = SyncRule::None;
    QString pullStart, pushStart;  // first texts of the status lines
    int pullImage = 53, pushImage = 53;
    QString word;  // area word of the closing texts
    int endImage = 29;
    bool companyWinsPull = false;  // the pull writes over a changed mobile row
    SyncPushMode push = SyncPushMode::Rows;
    bool guardedPull = false;  // a row that fails is reported and skipped (goods)
    bool explicitColumns = false;  // settings: an explicit list of columns with conversions
};

// The 21 tables in the run's order.
const QList<SyncTableDef>& SyncTableDefs();
const SyncTableDef* FindSyncTable(const QString& table);

// Who wins when a row was changed on both sides (the pull keeps or overwrites the mobile row;
// the push writes or keeps the company row). The conflict rules by table.
enum class SyncSide { Mobile, Company };
SyncSide SyncConflictWinner(const QString& table);

// A pull's filter: the condition (" AND ..." or "") and its bound values.
struct SyncFilter {
    QString sql;
    QVariantList params;
};
// The filter of a table under the rule letters; user is the mobile's logged-in user and
// usersAlias the alias typed in the window.
SyncFilter SyncFilterOf(const SyncTableDef& t, const QString& ruleKL, const QString& ruleDO,
                        const QString& user, const QString& usersAlias);

// The two reads of a pull's batch after the mark (w, k): the rows of session w with keys after k
// ("Wers = ? AND key > ?"), then the rows of later sessions ("Wers > ?"), each in (Wers, key)
// order with the filter, at most size rows. Each is one range of the (Wers, key) index.
QStringList SyncBatchStatements(const SyncTableDef& t, const SyncFilter& f, int size);

// "" for 0, otherwise the count in the brown bold fragment of the closing status texts.
QString FormatPassCount(int count);

// The state of one run, shared by every pass.
struct SyncSession {
    qint64 number = 0;  // n; the closing goods pass uses n + 1
    QString ruleKL = "W", ruleDO = "W", ruleTO = "W";
    QString user;        // the mobile's logged-in user (the rule filters)
    QString usersAlias;  // the alias typed in the window (the users pull)
    int batchSize = 500;

    // The status list: a line added when a pass starts, the last line replaced when it ends.
    std::function<void(const QString& caption, int image)> addStatus, replaceStatus;
    // Progress of a pull (0..12 of the indicator) and of the rows done; answering false stops
    // the run after the batch in hand, which is kept.
    std::function<bool(int position, qint64 done, qint64 total)> progress;
    // A row's error the push went on after, shown to the user.
    std::function<void(const QString& text)> notice;

    // Counters of the current pass.
    int passCount = 0;
    qint64 passTotal = 0, passDone = 0;
    int position = 0;  // the indicator
    // Set when the user stopped the run.
    bool cancelled = false;
    // The error that ended the run ("" when none).
    QString error;
};

// The pull and the push of one table (the lines push posts stock and ends with the closing goods
// pass). Each answers false when the run must end (error, or cancelled).
bool SyncPull(const SyncTableDef& t, SyncSession& s);
bool SyncPush(const SyncTableDef& t, SyncSession& s);
// The closing goods pass: the company's changed goods cards to the mobile, under n + 1.
bool SyncFinalizeGoods(SyncSession& s);

// Every pull and push in the run's order; the users push is skipped on a mobile copy (and
// writes nothing anyway: users flow from the company). Answers false when a pass ended the run.
bool RunSyncPasses(SyncSession& s);

// The stock movement of a line: receipt, issue and stock change. A cancelled line moves nothing.
struct SyncLineMovement {
    double receipt = 0, issue = 0, stock = 0;
};
SyncLineMovement LineMovement(const QString& pr, double quantity, bool cancelled);

}  // namespace trovela
