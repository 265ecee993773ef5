#pragma once
// "Contains" searches as the user types. The lists filter on "the text anywhere in the field,
// ignoring case, Polish letters kept apart"; a plain UPPER(column) LIKE '%text%' reads every row.
//
// SQLite: each searched table has a trigram index (FTS5, tokenizer "trigram case_sensitive 1")
// over the search forms (UPPER) of its searched columns, named after the table with "_sz", its
// rows keyed by the table's rowid and kept current by triggers on every insert, delete and update
// of a searched column. A text of at least three characters (of its upper case) is sought there
// first; the rows found are then checked with the LIKE, which keeps exactly the rows holding the
// whole text (and never shows a row the index holds wrongly). The rowids found, read while they
// are counted, go into the condition as one bound JSON array: the list's statements read those
// rows by them, one seek each, without asking the index again. Shorter texts, common texts (more
// than a few thousand rows found: reading in the list's order fills the page sooner) and tables
// without the index use the LIKE alone.
// MySQL: a trigram table of the same name (TG, RID: three characters of a searched column and
// the row's ID, keyed by both and by RID), kept by triggers on every insert, delete and update of
// a searched column or the ID. A text of three characters and more keeps the rows holding up to
// three of its rarest trigrams (each one alone is a superset of the LIKE's rows; the rows of each
// of four spread over the text counted first, up to a few thousand) and checks them with the LIKE
// on the bare column: the trigrams are compared in the columns' case-insensitive Polish collation,
// as that LIKE compares (for a list of some kinds read in the searched column's order, while the
// rarest is held by up to ten thousand rows); a text a tenth of the table's first thousand rows
// hold is read by the LIKE alone, its trigrams not counted. A trigram no row holds gives no row at once; when
// every trigram is common the LIKE alone reads the list's order (a page fills, and the caption's
// count ends, sooner than the rows of a common trigram are sorted), and a list of some kinds read
// in the searched column's order reads it from the first value of the kinds holding the text,
// which their index by the column finds without reading the rows before it.
// Firebird: a trigram table of the same name (TG, RID), kept by triggers, of the upper case of
// the first 2,000 characters of each searched value (a longer value is marked by an empty
// trigram). Firebird evaluates a column IN (subquery) once per row of the outer table, so the
// rows are sought by their IDs: the rows holding the three rarest trigrams of the text (sought
// from the rarest, if at most 3,000 rows hold it; with the rows of values too long to index) go
// into the condition as values, and the LIKE on UPPER(column) keeps the rows exact; where no row
// holds them the condition is false by the key's index. The trigrams are counted up to a hundred
// and one rows first; where none is that rare, the table's first thousand rows (of the index's
// kinds, in its own order) tell what the LIKE alone would read: where a tenth of them hold the
// text it is read by the LIKE at once (every trigram not counted on); else they are counted on up
// to a thousand and one rows, and to 3,001 only where none is held by a thousand at most; where more than a
// hundred IDs cost more than the rows the LIKE would read (the engine takes some hundred
// microseconds an ID, the LIKE a few a row) by the LIKE too; so the choice depends on the share
// of the table holding the text, not on how many rows that is. When every trigram is common the
// LIKE alone. An index of a list read in the searched column's order (ordered) keeps a second table of
// its trigrams with the searched column's number and value (TG, C, V, RID, keyed in that order):
// the list's condition is made from the entries of the text's trigrams read in the column's order
// (see ContainsInOrderCI), the engine fetching every row it reads through an index, so that a walk
// of the kinds' index up to the first row holding the text would cost as much as the list's own.
// The other engines: UPPER(column) LIKE too.
//
// Some tables need less: a document's lines (spec) are many and only ever sought for the list of
// their documents. Their SQLite index keeps no places of the trigrams nor the sizes of the
// values (FTS5 detail=none, columnsize=0: half the size): the three trigrams of the text the
// fewest rows hold are sought anywhere in the row and the LIKE keeps the rows exact; a common
// text narrows through the index too, as the lines are not a list read in an order of its own.
// On the servers they have no trigram table of their rows (tens of millions of trigram rows for
// two million lines, a dozen trigger inserts for every line saved). On MySQL the distinct names
// the lines carry are kept instead, in a table named after the table with "_nz" (the name's MD5
// as its key; a line written adds its name when new, names no line holds any more stay, as a
// wider choice the LIKE narrows again), with a trigram table over them and an index of the
// lines by name: the lines are those whose name is one of the names found. On Firebird the LIKE
// alone. The documents (faktury)
// have the full index on every engine: on MySQL some 85 trigram rows a document, a millisecond
// and a half more for each one saved.
//
// Tables that hold rows of many kinds (the documents of `dok`, the records of `ewid`) are indexed
// for the kinds searched only: the index goes by a name of its own, which the searches pass in
// place of the table, and holds the rows of those kinds alone (its triggers test the row's kind
// first, so a write of another kind - a stock document, a ledger entry - writes no trigram). A
// search through it is sound only where the statement keeps to those kinds itself.
//
// The results and their order are those of the LIKE in every case; typed "%", "_", quotes and the
// index's own syntax characters are literal.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/Db.h"

namespace trovela {

struct SchemaReport;

struct SearchIndexDef {
    QString table;        // the schema's name of the searched table
    QStringList columns;  // its searched text columns
    // SQLite: the index keeps the places of the trigrams and seeks the text within the columns
    // (see phrase); without them (detail=none, columnsize=0) the text's rarest trigrams are
    // sought anywhere in the row.
    bool places = true;
    // The servers: a trigram table kept by triggers; without it the LIKE alone.
    bool serverTable = true;
    // The rows make a list of their own, so a common text reads them in the list's order; rows
    // sought for another table's list always narrow through the index.
    bool ownList = true;
    // MySQL, a table of one searched column whose values repeat (the lines' goods names): the
    // trigram table is kept over the column's distinct values instead of its rows, and the rows
    // are sought by the values found (see above).
    bool serverValues = false;
    // SQLite, an index with places: a text of three trigrams at most is sought as one phrase; else
    // the three of its trigrams the fewest rows hold are sought within the columns (a phrase reads
    // the rows of each of its trigrams, and the same words in every row would make it read them
    // all). Without it every text by its rarest trigrams.
    bool phrase = true;
    // An index over the rows of some kinds only: its name (the table's when empty) and the column
    // of the row's kind with the kinds it holds (every row when empty).
    QString name;
    QString kindColumn;
    QStringList kinds;
    // A list read in the searched column's order: on Firebird the trigrams are kept in the column's
    // order too (see ContainsInOrderCI).
    bool ordered = false;

    QString Name() const { return name.isEmpty() ? table : name; }
};

// The searched tables and columns.
const QList<SearchIndexDef>& SearchIndexes();
// The entry of the index of that name (the table's, or an index's own; case-insensitive), or
// nullptr.
const SearchIndexDef* FindSearchIndex(const QString& name);
// Whether some index searches the table.
bool IsSearchedTable(const QString& table);
// The physical name of the trigram index of that name for the firm prefix.
QString SearchIndexTable(const QString& name, const QString& prefix);

// The statements that make the SQLite index of the table (the index table, its filling from the
// rows there are and its three triggers); none elsewhere (the servers' are made by
// CompleteSearchIndexes).
QStringList SearchIndexStatements(const SearchIndexDef& def, const QString& prefix, SqlDialect d);

// Makes the missing trigram indexes of the firm's searched tables (those of the list that exist),
// filling them from the rows; an index whose triggers are missing is filled again. Failures go
// to the report and do not stop the caller (the searches fall back to the LIKE). Answers false
// when a statement failed.
bool CompleteSearchIndexes(const QString& prefix, int tag, SchemaReport& report);

// The condition that one of the columns of Tab(table) holds the text anywhere, ignoring case, as
// above; its values are appended to params. An empty text gives the condition too (rows whose
// columns are all null stay out). `table` may be the name of an index over some kinds of the
// table's rows, for a statement that keeps to those kinds.
QString ContainsCI(const QString& table, const QStringList& columns, const QString& text,
                   QVariantList& params, int tag = 0);
// The documents (their IDf) of the live lines of `spec` that hold the goods: the goods code or
// the catalogue code equal to the text (with a "%" in it: LIKE the text and "%"), or the name
// holding the text without its "%" anywhere, ignoring case; each sought by its own index, in a
// derived table (the servers read an IN over a union once per document). Its values are appended
// to params.
QString DocumentsOfGoodsSql(const QString& goods, QVariantList& params, int tag = 0);

inline QString ContainsCI(const QString& table, const QString& column, const QString& text,
                          QVariantList& params, int tag = 0) {
    return ContainsCI(table, QStringList{column}, text, params, tag);
}

// ContainsCI over the column of a list read in that column's order, `table` the name of an index
// over some kinds of a table's rows (its kinds' index by the column leads the way). Where the
// condition reads the list's order with the LIKE (SQLite: a text shorter than a trigram, or one
// thousands of rows hold), the rows before the first value holding the text are left out by a
// bound on the column: the kinds' first entries are read one by one and, where their values
// repeat, the distinct values after them are passed, one seek of the index each, until one holds
// the text (the bound from it on) or, after a few hundred values (some thousands where each
// value is many rows'; a few hundred entries where the values are each a row's own), from the
// last one passed on. A text the index finds a few hundred or thousand rows of is read the same
// way when the first value holding it is found and the rows holding it follow it closely (at
// least every other entry of the order, up to the caption's count, or every row the index found,
// then up to the last of them); where they are spread the index reads them. The index's rows are
// counted up to the caption's count first, and on only where they are spread. On MySQL, where the
// condition is the LIKE alone, the bound is the first value of the kinds holding the text, read
// from their index by the column in one statement. On Firebird the entries of the text's trigrams
// in the ordered trigram table are read in the column's order, a hundred and one each first: a
// trigram whose entries end before one holds the text tells that no row holds it; where no more
// than a hundred of them hold it, the rows holding three of its trigrams, one held by a thousand
// rows at most (counted one by one, those whose entries reached the furthest in the order first),
// are sought by their IDs if a hundred at most; else the LIKE reads
// the list's order from the first value holding the text among the entries (every row holding it is
// among those of each trigram), or, where none of the entries read on (a few hundred and then a few
// thousand each) holds it, after the furthest value read. A text too short for a trigram, or a firm
// without the ordered table, as on MySQL. The rows and their order are those of ContainsCI; a page
// and its count read from the first match instead of through every row before it, or every match
// sorted.
QString ContainsInOrderCI(const QString& table, const QString& column, const QString& text,
                          QVariantList& params, int tag = 0);

// The rows of a list's condition made by ContainsInOrderCI, for the statements that count or sum
// them up to a cap without the list's order (the caption's count, the sums below the list): on
// Firebird, where the condition reads the list's order from the first value holding the text
// through the ordered trigram table, the entries of one of the text's trigrams read in the
// column's order from that value (of those whose first entries read reached the furthest in it,
// one whose entries ended first), and of them those whose value holds the text joined to their
// rows by the key: the rows holding the text alone are read, where a statement without the order
// reads every row from the value on in the table's own order. The statement is "SELECT ..." +
// from + " WHERE " + where + " AND " + the list's condition + order, the values of `where` before
// the condition's; the rows' columns are the table's, unqualified. Only where that trigram's
// entries were all read, or it is held by fewer than one row in eight at the start of the column's
// order (an entry and its row cost some times a row read in the table's order, so a text most rows
// hold is read faster so). Empty elsewhere: the table's rows as the list's condition reads them.
struct TInOrderRows {
    QString from, where, order;
    QVariantList params;
    bool IsEmpty() const { return from.isEmpty(); }
};
QString ContainsInOrderCI(const QString& table, const QString& column, const QString& text,
                          QVariantList& params, int tag, TInOrderRows* rows);

// The table Tab(table) of a statement whose condition holds a ContainsCI over it: on SQLite, where
// the condition narrows through the trigram index, kept from the table's other indexes, so that
// its rows are read by the rowids the index found whatever the statistics tell (without them an
// equality on the kind's index looks the cheaper way, and every row of the kind is read). On
// MySQL, where the condition of a list read in the searched column's order reads it from the first
// value holding the text (ContainsInOrderCI), read by the kinds' index by the column whatever the
// plan would choose: MariaDB looks the kind up in that index for a page in its order and tests the
// bound on each of the kind's entries before the first value instead of reading from it.
QString SearchedTable(const QString& table, const QString& condition);

// The text as the trigram index's query of the columns: one phrase with its quotes doubled.
QString SearchIndexQuery(const QStringList& columns, const QString& upperText);
// The query of an index without places for the trigrams: each one quoted, all of them required.
QString SearchIndexTrigramQuery(const QStringList& trigrams);

}  // namespace trovela
