#pragma once
// The statements the program runs on a connection, recorded for the tests' plan check: while
// recording is on, every text that ExecSql or OpenQuery hands to the engine (the row limit
// already rewritten) is kept once, with the values of its first run.
#include <QList>
#include <QString>
#include <QVariantList>

namespace trovela {

struct TRecordedStatement {
    QString sql;
    QVariantList params;
};

// Starts (dropping what was recorded) or stops the recording.
void RecordStatements(bool on);
// What was recorded, in the order of first use.
QList<TRecordedStatement> RecordedStatements();

// The same for every run: each statement as often as it ran, with the values of each run (what a
// benchmark's bare side runs again).
void RecordStatementRuns(bool on);
QList<TRecordedStatement> RecordedStatementRuns();

}  // namespace trovela
