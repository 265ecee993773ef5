#pragma once
// What the live database holds: its tables, their columns with a type class and text width, and
// their indexes, read from each engine's catalogue. Names compare without regard to case, as the
// engines match unquoted names (Firebird keeps them in upper case).
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "database/Schema.h"

namespace trovela {

struct LiveColumn {
    QString name;
    ColType type = ColType::Text;
    int size = 0;  // characters of a text column; 0 when unknown
    QString rawType;
};

struct LiveIndex {
    QString name;
    QStringList columns;  // as the schema's list writes them: "Nr", "Nr DESC", "UPPER(Nazw)"
    bool unique = false;
    bool primary = false;
};

struct LiveTable {
    QString name;
    QList<LiveColumn> columns;
    QList<LiveIndex> indexes;

    const LiveColumn* Column(const QString& column) const;
    // An index (other than the primary key) over exactly these columns in this order, each in
    // the direction its entry says.
    const LiveIndex* IndexOn(const QStringList& columns) const;
    // The index of that name (any case), or nullptr.
    const LiveIndex* IndexNamed(const QString& name) const;
};

class LiveSchema {
  public:
    // Reads the catalogue of the connection (tag as in core/Db.h). When `only` is not empty,
    // tables other than those named (any case) may be left out. Answers false with the error text
    // in LastExecError.
    bool Read(int tag = 0, const QStringList& only = {});

    bool HasTable(const QString& name) const { return Table(name) != nullptr; }
    const LiveTable* Table(const QString& name) const;
    QStringList TableNames() const;

  private:
    QHash<QString, LiveTable> tables_;  // by lower-case name
};

}  // namespace trovela
