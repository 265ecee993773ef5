#pragma once
// Breaking a save at every statement: the save is run with its first, second, … statement refused
// by the database until it succeeds, and after each refusal the data must be exactly as before and
// the save must have answered failure with a message.
#include <QString>
#include <QStringList>
#include <functional>

namespace trovela::test {

// Makes the n-th statement from now fail (0 disarms); StatementsRun() counts them while armed.
void FailStatementAt(int n);
int StatementsRun();
// The statements run() runs, none refused.
int StatementsOf(const std::function<void()>& run);

// The rows of the tables (names as given to Tab()), each row one text, sorted.
QStringList TableSnapshot(const QStringList& tables);

// What one run of a save answered: success, and the message it gave (a returned error text; when
// empty, the notices and hints shown during the run count as the message).
struct SaveOutcome {
    bool ok = false;
    QString message;
};

// Runs save() with its N-th statement failing for N = 1, 2, … until a run succeeds (or `limit`
// runs), checking the tables and the message after every failing run. The save must set up
// whatever it needs on each call; with armedBySave the statements are counted only from its call
// of ArmFaultsHere() (a set-up that reads the database comes first). Answers the statement count
// of the successful run.
// A screen that reloads after it saved may meet the refused statement in that reload: when
// `complete` is given and, after a run that answered success, says the data shows the whole save,
// that run counts as the successful one.
// A save of hundreds of slow statements (a firm's tables on a server) may be broken only at the
// statements `tried` picks; it must pick every number past the last statement.
int ExpectAtomicAtEveryStatement(const std::function<SaveOutcome()>& save,
                                 const QStringList& tables, bool armedBySave = false,
                                 const std::function<bool()>& complete = {}, int limit = 300,
                                 const std::function<bool(int)>& tried = {});
void ArmFaultsHere();
// Stops counting (what follows in the save function is its own check, no part of the save).
void DisarmFaultsHere();

}  // namespace trovela::test
