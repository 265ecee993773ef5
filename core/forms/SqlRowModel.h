#pragma once
// The row model of every list window: a read-only table over one SELECT that fetches its rows a
// page at a time, as the view scrolls to them. A list never loads a whole table.
//
//   Model->SetColumns({{.field = "Alias", .caption = "Nazwa krótka", .width = 150},
//                      {.field = "Rab", .caption = "Rab%", .align = Qt::AlignRight,
//                       .format = [](const QVariant& v) { return FormatAmount(v) + "%"; }}});
//   Model->SetQuery("SELECT * FROM " + Tab("klienci") + " WHERE Anul<>'T' AND " +
//                   LikeCI("Nazw") + " ORDER BY Alias", {LikePattern(typed)});
//
// The SELECT must order its rows (ORDER BY, ending with a unique column where ties are possible)
// so that the pages follow one another, and must carry no row limit of its own (no TOP): the page
// clause is added here. Values go to "?" marks as everywhere else.
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

#include "core/Db.h"
#include "core/GridExport.h"

class QAbstractItemView;

namespace trovela {

// --- Page clause -----------------------------------------------------------------------------

// True when the dialect has a page clause. A plain ODBC source may not: the model then reads its
// pages on from one open query.
bool SupportsPageClause(SqlDialect d);

// The SELECT limited to count rows from the offset (0 = the first row), for the dialect:
// SQLite and MySQL "LIMIT ? OFFSET ?", Firebird "ROWS ? TO ?" (offset + 1 to offset + count),
// SQL Server "OFFSET ? ROWS FETCH NEXT ? ROWS ONLY" (with "ORDER BY (SELECT NULL)" when the
// SELECT has no order of its own). The page values are appended to params, after the SELECT's
// own values. A trailing ";" is dropped. For a dialect without a page clause the SELECT is
// answered unchanged.
QString PagedSelect(const QString& select, SqlDialect d, qint64 offset, int count,
                    QVariantList& params);

// The SELECT without a trailing ORDER BY of its outer level (for counting), or unchanged.
QString WithoutTrailingOrderBy(const QString& select);

// --- Searching as the user types --------------------------------------------------------------

// The condition that the text column begins with the typed text, ignoring case with the Polish
// letters kept apart (as LikeCI with LikePattern(text, LikeMode::StartsWith)), written so that
// the engine seeks it on the column's search-form index ("UPPER(column)" in the schema's list):
// SQLite a range of UPPER(column), Firebird UPPER(column) STARTING WITH, MySQL the column's own
// case-insensitive collation. The values are appended to params. Typed wildcards are literal.
QString StartsWithCI(const QString& column, const QString& text, QVariantList& params,
                     int tag = 0);
// SQLite's range of the texts that begin with the prefix, as its texts compare (by their UTF-8
// bytes): "(expr >= ? AND expr < ?)" with the prefix and the prefix followed by the highest
// character appended to params.
QString PrefixRangeSql(const QString& expr, const QString& prefix, QVariantList& params);
// The upper end of that range.
QString PrefixRangeEnd(const QString& prefix);
// The least text that a text beginning with the typed one ignoring case can be, as SQLite
// compares texts: the typed text in upper case, up to its first character other than an ASCII one
// or a Polish letter (the upper case of those sorts before every other character of the same upper
// case; of the others it is not known). A column's own index read from it skips every entry
// before the first that can match.
QString LeastCaseVariant(const QString& text);

class TKeptPositions;
struct TIndexedOrder;

// One column of a list's order.
struct TOrderKey {
    QString column;
    bool desc = false;
};
// Which rows of an ordered list a seek condition keeps: those before a row, from it on, after it.
enum class TSeek { Before, From, After };
// The rows of a list ordered by the keys and then the ID (ascending) before the row of the key
// values (or from it on, or after it), as one condition; its values are appended to params.
// Every engine sorts nulls as the smallest values (first ascending, last descending). A list
// ordered by the ID descending names it as its last key.
QString SeekCondition(const QList<TOrderKey>& keys, const QVariantList& values, const QString& id,
                      TSeek seek, QVariantList* params);
// The rows of a list's SELECT (with its WHERE, its values params) before the row of the key values
// (or from it on, or after it) in the order given, as one part a range of an index of the order
// each (the terms of SeekTerms with nulls apart), merged by UNION ALL: each part read down the
// index, the merge stopping at the page's end, where one OR of the terms is read from the index's
// start, every entry before the row tested. The values appended to p.
QString RangedRows(const QString& select, const QVariantList& params, const QList<TOrderKey>& keys,
                   const QVariantList& values, const QString& id, TSeek seek, const QString& order,
                   QVariantList& p);
// The count of those rows, as the sum of the ranges' counts (each read down the index alone).
QString RangedCount(const QString& select, const QVariantList& params, const QList<TOrderKey>& keys,
                    const QVariantList& values, const QString& id, TSeek seek, QVariantList& p);
// The " ORDER BY" of the keys and then the ID ascending (unless a key names it), or of the same
// order reversed.
QString OrderByOf(const QList<TOrderKey>& keys, bool reversed = false);
// The terms that condition joins by OR, each with its values: the row's equal keys and one key
// beyond its value (the ID last). With nullsApart a null and the values below a key's are two
// terms, so that each term keeps one range of an index of the order.
QList<std::pair<QString, QVariantList>> SeekTerms(const QList<TOrderKey>& keys,
                                                  const QVariantList& values, const QString& id,
                                                  TSeek seek, bool nullsApart = false);

// The caption count of a list: rows counted up to this many; above it the caption says
// CountAboveCapText.
inline constexpr qint64 CaptionCountCap = 1000;
inline constexpr const char* CountAboveCapText = "ponad 1000";

// --- Rows and columns ------------------------------------------------------------------------

// The field names of one result, found without regard to case (Firebird answers them in upper
// case).
struct TRowShape {
    QStringList names;
    QHash<QString, int> index;  // upper-case name -> position
    QString idField = "ID";
    int IndexOf(const QString& field) const { return index.value(field.toUpper(), -1); }
};

// One row as formatters see it.
class TSqlRow {
public:
    TSqlRow(const TRowShape* shape, const QVector<QVariant>* values, int index = -1)
        : shape_(shape), values_(values), index_(index) {}
    // The field's value; an invalid QVariant when the SELECT has no such field.
    QVariant Value(const QString& field) const;
    QString Str(const QString& field) const;  // Null gives ""
    double Float(const QString& field) const;
    qint64 Int(const QString& field) const;
    QString Id() const { return Str(shape_->idField); }
    // Position in the model; -1 for a row read by ForEachRow.
    int Index() const { return index_; }

private:
    const TRowShape* shape_;
    const QVector<QVariant>* values_;
    int index_;
};

// One column of a list. The cell text comes from text (whole row) when set, else from format
// (the field's value), else from the value itself. Width 0 hides the column.
struct TColumn {
    QString field;
    QString caption;
    int width = 100;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    std::function<QString(const QVariant&)> format;
    std::function<QString(const TSqlRow&)> text;
    // The text is HTML whose links carry command codes (the action column); the list window draws
    // it with links and dispatches their clicks. Build it with HtmlLink (LinkLabel.h).
    bool html = false;
    // What a delegate of the window's own paints the column's cells from besides the model's
    // answers for them and the row's values (a colour that moves on with the day or a setting, a
    // mark), read by TSqlRowModel::Look as the cell is painted. A grid whose delegates of other
    // kinds all paint columns with a look compares its rows as one painted by the list's own
    // delegates (PaintedIn), the looks as the callbacks' answers.
    std::function<QVariant(const TSqlRow&)> look;
};

// The whole result for a spreadsheet export: its texts, and the numbers of a long export.
struct TExportTable {
    QStringList captions;
    QList<Qt::Alignment> alignments;
    TExportRows rows;
};

class TSqlRowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ValueRole = Qt::UserRole + 1;  // the raw value of the cell's field
    static constexpr int IdRole = Qt::UserRole + 2;     // the row's ID

    explicit TSqlRowModel(QObject* parent = nullptr);
    ~TSqlRowModel() override;

    // Rows per fetch. The view asks for the next page when it scrolls to the last fetched row.
    int PageSize = 200;
    // Rows read at a time around a far row (its page, the rows left unread before it, by seeks):
    // about a screenful; at most PageSize. A plain list's query (one whose count reads none of
    // its columns, CountedSelect) reads as many of its first page's rows; the rest of that page
    // is counted in the list's order (the rows as many as before, the scroll bar as it was) and
    // read when first shown, or when RowOfId or a locate looks through them.
    int FarPageSize = 50;
    // Connection (as TDataSet::Tag).
    int Tag = 0;
    // Field that identifies a row.
    void SetIdField(const QString& field);
    QString IdField() const { return shape_->idField; }

    void SetColumns(QList<TColumn> columns);
    const QList<TColumn>& Columns() const { return columns_; }
    int ColumnOfField(const QString& field) const;  // -1 when none

    // Runs the SELECT and fetches its first page. On failure the model is empty, the error text
    // is in LastExecError and the answer is false (lists show no message of their own).
    bool SetQuery(const QString& select, const QVariantList& params = {});
    // A new query replaces the rows (the old ones removed, the new ones inserted) instead of
    // resetting the model, so that the views keep their column headers as they are laid out and
    // painted (a reset lays every header out and paints it anew). For a grid whose current cell
    // nobody follows, read again at every move of another list (the lines below a document).
    bool ReplaceRowsOnQuery = false;
    // The grid over the model whose rows a new query replaces in place, read as a reset reads
    // them, while nobody stands in it: no current cell, no row selected, scrolled to its top (the
    // current-row and selection signals are then none either way, and the header is not laid out
    // and painted anew). Otherwise, and without a grid, the model is reset. The list window sets
    // it for its other grids (the lines below the list).
    void KeepRowsInPlaceIn(QAbstractItemView* grid);
    // The next SetQuery replaces the rows in place, reading them as a reset reads them, whoever
    // stands in the grid: the rows the result has fewer or more are removed or inserted at the
    // end and the others changed, so that a grid keeps its header, scroll bar and current row
    // (moved up by the rows removed as the selection model moves it). The list window sets it
    // for a reload that sets the current row again afterwards. Undone by false, and by the
    // SetQuery it applies to; a deferred first page (DeferFirstPage) resets the model instead.
    void ReplaceRowsOfNextQuery(bool replace = true) { replaceNext_ = replace; }
    // That query, when it replaces the rows in place, reads on past its first page for the row
    // with the ID as RowOfId(id, upTo) would after it, where the row lies on a page it reads: the
    // pages up to the row's are then compared with those shown (PaintedIn) instead of removed
    // and read and inserted again. Undone by the SetQuery it applies to. The list window sets it
    // for a reload standing on a row past the first page.
    void ReadOnForRow(const QString& id, int upTo) { readOn_ = {id, upTo}; }
    // The grid the model's rows are painted in. While it shows this model and paints every cell
    // from the model's answers alone (its delegates the view's own, TPlainTextDelegate and
    // TLinkDelegate), a new query whose rows replace the old ones in place reports changed only
    // the rows that differ: in their values, or in what the row's callbacks (RowBackground, the
    // columns' text and format; every answer data() gives a cell, for a model derived from this
    // one) answer now against what they answered when the row was first shown after it was last
    // reported. So the grid repaints only what changed, and a colour or text that moves on with
    // the day or a setting is repainted all the same; so is a row whose columns' looks (a
    // delegate's colours and marks, TColumn::look) answer otherwise. Without it, with a delegate
    // of another kind over a column without a look, or while the grid's window is not on the
    // screen (it is painted whole when shown), every row kept is reported changed.
    // A row not painted since it was last reported, which the new query leaves unread (the rest of
    // a first page read by a screenful), is not reported; one painted is read to be compared.
    // A grid not painted since it was last shown (a window being opened or opened again) is
    // painted whole when it is: a new query then reports every row kept changed without comparing
    // them. The list window sets it for its grids.
    void PaintedIn(QAbstractItemView* grid);
    // The next SetQuery reads no page: its caller shows a far row next (ShowPosition,
    // ShowOrderedRow), and the rows from the first on are read when shown, as rows left unread
    // before a far row are. Undone by false, and by the SetQuery it applies to.
    void DeferFirstPage(bool defer = true) { deferFirstPage_ = defer; }
    // Reads the first page when no row is read yet (after a deferred one); false when the query
    // fails.
    bool ShowFirstPage();
    // Runs the same SELECT again from the first page.
    bool Refresh();
    void Clear();
    QString Sql() const { return sql_; }
    QVariantList Params() const { return params_; }
    // True once every row has been fetched (none left unread before the last, see ShowPosition).
    bool AtEnd() const { return atEnd_ && unread_ == 0; }
    // Number of statements run for the current query (first page included).
    int FetchCount() const { return fetches_; }

    TSqlRow Row(int row) const;
    QString Id(int row) const;
    QVariant Value(int row, const QString& field) const;
    // The cell as shown.
    QString Text(int row, int column) const;
    QString Text(const TSqlRow& row, int column) const;
    // What the column's look answers for the row (an invalid QVariant without one), kept as it is
    // painted (PaintedIn): a delegate paints the cell from it.
    QVariant Look(int row, int column) const;

    // The row with the ID, fetching further pages while it is not found and fewer than fetchUpTo
    // rows are loaded (-1: up to the end). -1 when not found.
    int RowOfId(const QString& id, int fetchUpTo = -1);
    // The first row whose field begins with the text, ignoring case, fetching as RowOfId does;
    // -1 also when a row before any match is still unread.
    int Locate(const QString& field, const QString& prefix, int fetchUpTo = -1);
    // The first row the function accepts, fetching and stopping at an unread row as Locate does.
    int LocateIf(const std::function<bool(const TSqlRow&)>& accept, int fetchUpTo = -1);

    // The row at the position of the whole result, read with the page around it when the model
    // has not read that far: the rows between stay unread until they are shown. The position is
    // answered, or -1 when the result is shorter.
    //
    // With a pageSelect (the list's SELECT limited to the rows from the one at the position on,
    // through its order key), the page is read from it by a seek, not by counting rows off, and
    // placed at the position.
    int ShowPosition(qint64 position, const QString& pageSelect = {},
                     const QVariantList& pageParams = {});
    // The SELECT of the rows after the given one (ordered as the query, with its values appended
    // to params), by which fetchMore reads on by a seek after a far row read by ShowPosition.
    // Unset by SetQuery; without it the rows are counted off.
    std::function<QString(const TSqlRow& last, QVariantList& params)> RowsAfter;
    // The SELECT of the rows before the given one, nearest first (the query's order reversed),
    // by which the rows left unread before a far row are read by a seek when shown. Unset by
    // SetQuery; without it they are counted off.
    std::function<QString(const TSqlRow& first, QVariantList& params)> RowsBefore;

    // The number of rows of the whole result (one COUNT query); -1 when it fails.
    qint64 TotalCount() const;
    // The same count stopped after limit + 1 rows (cheap for a large result): a number above
    // limit means "more than limit".
    qint64 CountUpTo(qint64 limit) const;
    // The count of a list's caption, computed once the first page has been painted (from the
    // event loop, after the caller returns; at once when every row is already read), so that it
    // never holds up typing: show gets the number of rows, or -1 for more than cap rows (cap -1:
    // the exact count). Nothing is shown when another query has been set meanwhile.
    // A count function, when given, counts instead of the model's own COUNT (as OrderedRowCount).
    void CountAfterPaint(std::function<void(qint64)> show, qint64 cap = -1,
                         std::function<qint64()> count = {});
    // A caption count as text: the number, or CountAboveCapText for -1.
    static QString CountText(qint64 n);
    // Walks the whole result from the first row (one query, not kept in the model) until the
    // function answers false. Answers false when the query fails.
    bool ForEachRow(const std::function<bool(const TSqlRow&)>& f) const;
    // Captions, alignments and cell texts of the visible plain-text columns of the whole result.
    TExportTable ExportTable() const;

    // Background of a whole row (marked rows); an invalid colour for none.
    std::function<QColor(const TSqlRow&)> RowBackground;
    // The sort column: its title takes SortTitleColour and its cells SortColumnColour; -1 none.
    void SetMarkedColumn(int column);
    int MarkedColumn() const { return markedColumn_; }

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

protected:
    // Follows the paints of the grid of PaintedIn: whether it has been painted since it was shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The rows of a new query are in the model (SetQuery, Refresh, Clear), whether it was reset
    // or its rows replaced in place: what follows the list's rows (a detail panel) shows them.
    void RowsReplaced();

private:
    struct Cursor;
    // SetQuery without its signal.
    bool SetRows(const QString& select, const QVariantList& params);
    // Reads up to n rows of the current query into out; answers false when the query failed.
    bool ReadPage(qint64 offset, int n, QList<QVector<QVariant>>& out);
    // Reads up to n rows of the statement (a page of the query, or of a seek) into out, the
    // result's field names taken when the model has none yet.
    bool ReadRows(const QString& select, const QVariantList& params, int n,
                  QList<QVector<QVariant>>& out);
    // Reads up to n rows of another SELECT of the same columns (a seek of the current query).
    bool ReadSelect(const QString& select, const QVariantList& params, int n,
                    QList<QVector<QVariant>>& out);
    void ReadShape(const TDataSet& ds);
    // Reads the query's first page into page, as SetQuery and ShowFirstPage show it.
    void ReadFirstPage(QList<QVector<QVariant>>& page);
    // Reads the rest of the first page left unread by ReadFirstPage, when some is left.
    void ReadTail();
    // The end of that rest of the page while some of it is unread, else -1 (and none is left).
    int TailEnd();
    // The IDs of that rest of the page, in the list's order, read alone; false when they cannot
    // be read so (a list over joined tables, a failed query).
    bool TailIds(QStringList& ids);
    // The list's SELECT of the column alone (CountedSelect's, "1 AS n" replaced), in the list's
    // order, so that the engine reads it as it reads the list; "" when the list is not plain.
    QString OrderedSelectOf(const QString& column) const;
    // The rows of the first page (up to PageSize), counted in the list's order; -1 on failure.
    qint64 FirstPageCount() const;
    // Reads the unread rows around the row (rows left unread by ShowPosition are empty).
    void ReadGap(int row);
    // Whether the grid of KeepRowsInPlaceIn is there with nobody standing in it.
    bool GridIdle() const;
    // Whether the grid of PaintedIn shows the model and paints from its answers alone.
    bool PaintsFromAnswers() const;
    // What the row's callbacks answer now: for this model the row's background and the texts of
    // the columns with a text or format (the other cells are their values' texts), where the
    // answers kept hold one (a cell shown); for a derived model every answer data() gives each
    // of its cells in every role a grid paints.
    QVariantList AnswersOf(int row, const QVariantList& kept = {}) const;
    // A derived model's answers for the row kept, on its first showing since it was last
    // reported (PaintedIn).
    void NoteAnswers(int row) const;
    // This model's answer for the row kept as it is shown: the slot (0 the background, then the
    // columns with a text or format, in order, then those with a look), as first answered since
    // the row was last reported.
    void NoteAnswer(int row, int slot, const QVariant& answer) const;
    // Follows the paints of the viewport of the grid of PaintedIn (again when the grid has
    // another).
    void FollowPaints() const;

    // The answers of a row as first shown since it was last reported: none while it has not
    // been shown, unknown for a row shown before they were kept (it is reported changed). An
    // invalid answer is one not shown.
    struct TShownAnswers {
        enum { None, Unknown, Kept } state = None;
        QVariantList answers;
    };
    QList<int> answerSlots_;  // by column: the slot of its answer, or -1 for a value's text
    QList<int> lookSlots_;    // by column: the slot of its look, or -1 for none
    int answerCount_ = 1;     // the slots: the background, the answers and the looks
    mutable QList<TShownAnswers> shown_;
    mutable bool answering_ = false;  // AnswersOf is asking data()
    QPointer<QAbstractItemView> paintedIn_;
    mutable QPointer<QWidget> paintedViewport_;  // the viewport of that grid, its paints followed
    mutable bool paintedSinceShown_ = false;

    QList<TColumn> columns_;
    std::shared_ptr<TRowShape> shape_;
    QList<QVector<QVariant>> rows_;
    QString sql_;
    QVariantList params_;
    bool active_ = false;
    bool atEnd_ = true;
    int unread_ = 0;  // rows left unread before the last fetched one
    int tailFrom_ = -1;  // the first row of the first page left unread by ReadFirstPage, or -1
    quint64 queryNumber_ = 0;  // changes with every query set
    int fetches_ = 0;
    int markedColumn_ = -1;
    bool deferFirstPage_ = false;
    bool replaceNext_ = false;
    std::pair<QString, int> readOn_;  // ReadOnForRow's ID and row count
    std::unique_ptr<Cursor> cursor_;
    QPointer<QAbstractItemView> keptIn_;
};

// --- Far rows of an ordered list ------------------------------------------------------------

// A list ordered by one column and then by its ID field, in parts, so that the locate of a far row
// can count the rows before it and read the rows from it on by seeks on the order. Every engine
// sorts nulls first in an ascending order.
struct TOrderedList {
    QString columns;      // the select list
    QString from;         // "FROM <table> WHERE <condition>", without the order
    QVariantList params;  // the values of the condition, in order
    QString orderField;   // the rows are ordered by this column, then by idField
    QString idField = "ID";
    QString Select() const;
};
// The list of a SELECT "SELECT <columns> FROM ... WHERE ... ORDER BY <column>, <ID>" with its
// values, in parts (the order column and the ID taken from the ORDER BY).
TOrderedList OrderedListOf(const QString& select, const QVariantList& params);

// SQLite keeps, for the tables the long lists are read from, a count of the changes of each of
// their columns (and of the rows added or removed) in this table: TABELA and KOLUMNA (the physical
// table and column names in upper case, "*" for the rows), N. The schema's triggers, named as
// below, add to it in the transaction of every write, whichever connection writes. A list whose
// tables all have their triggers tells from it whether another connection's commit touched a
// column the list reads.
inline constexpr const char* ListChangesTable = "zmianylist";
// The trigger of a table (its physical name) that counts the changes of a column; an empty column
// names the trigger of the rows added, "-" that of the rows removed.
QString ListChangeTriggerName(const QString& table, const QString& column);
// The positions of a list's order read to its end, kept for the sessions after (by whichever
// station read them): LISTA (a digest of the list's statement and values), KLUCZ (an order
// value), PRZED (the rows before its first row), RAZEM (the list's rows), ZMIANY (the changes
// counted above of what the list reads) and RUCH (the last move below) when they were read.
// They are trusted while the changes are as they hold, and mended by the moves after RUCH when
// those changed only the order column of rows that stay in the list.
inline constexpr const char* ListPositionsTable = "pozycjelist";
// The changes of the text columns of those tables, row by row: NR (ascending), TABELA, KOLUMNA
// (as above), ID, STARA and NOWA (the value before and after). The last few thousand are kept.
inline constexpr const char* ListMovesTable = "ruchylist";
// The trigger of a table (its physical name) that records the changes of a column's values.
QString ListMoveTriggerName(const QString& table, const QString& column);

// The number of rows of the list before the row with the order value and ID: indexed counts
// (the rows of a null order value, of a smaller one, of the same one and a smaller ID); -1 when
// a query failed. On SQLite the rows are counted from the nearest known position of the list's
// order values at or before the row (the list's first value at first): one pass of the order's
// index from there, however far the row lies, and the row's value is kept as a position for the
// counts after it (the positions are kept while nothing is written to the database; those a step
// apart, read by PrepareOrderedPositions or OrderedRowCount, bound every count to a step of
// rows). They outlive another connection's
// commit that changed no column the list reads in the tables it reads (above). Right after another
// connection's commit that did, or where its tables have no counts, the rows are counted directly;
// the positions are read again by a later count that finds nothing committed since the last one
// (or by PrepareOrderedPositions).
qint64 OrderedRowsBefore(const TOrderedList& list, const QVariant& key, const QString& id,
                         int tag = 0);

// The number of rows of the list (-1 when a query failed). On SQLite, while the positions above
// are true, the rows from the last known position on are counted and added to it (at most a few
// hundred rows read, where a COUNT reads the whole list); the positions are read to the list's
// end first. Otherwise, and right after another connection's commit, one COUNT.
qint64 OrderedRowCount(const TOrderedList& list, int tag = 0);

// Reads the positions above for the list now, a step apart to its end (a screen does it when
// idle, so that no far locate counts more than a step of rows). False when the engine keeps none or the values
// are not texts.
bool PrepareOrderedPositions(const TOrderedList& list, int tag = 0);
// The same a part at a time: at most so many steps of positions read (each a pass of a step of
// rows), so that a screen reading them when idle never holds up a key for longer than that. True
// while some are left to read.
bool PrepareOrderedPositionsPart(const TOrderedList& list, int steps, int tag = 0);
// Drops every list's positions read so far (they are read again when next needed).
void ForgetOrderedPositions();

// Shows the row with the order value and ID in the model, which holds the list's SELECT: its
// position is counted (OrderedRowsBefore), the page from it on read by a seek and placed there,
// and the pages after it read by seeks after the last row read. The rows between stay unread
// until shown. Answers the row, or -1 when the list does not hold it.
int ShowOrderedRow(TSqlRowModel& model, const TOrderedList& list, const QVariant& key,
                   const QString& id);

// Shows (as ShowOrderedRow) the first row of the list, in its order, whose order column begins
// with the text ignoring case (typed wildcards taken as they are). The first value that matches
// is looked for in the column's index (on SQLite from the least text that can match on, so that
// no entry before it is read), then the first ID of that value. Answers the row, or -1 when no
// row matches.
int ShowFirstRowStartingWith(TSqlRowModel& model, const TOrderedList& list, const QString& text);

// Shows the first row of the model's query whose field begins with the text, ignoring case, found
// by the database beyond the rows read: the query (a list's SELECT with its WHERE, ending in its
// ORDER BY of the keys, the ID last as SeekCondition takes them) read for its first match, the
// rows before it counted, the page from it on read by a seek on the order and placed at its
// position, and the pages after it read by seeks after the last row read; the rows between stay
// unread until shown. Answers the row, or -1 when none matches. With byOrderIndex the query's
// FROM names (on SQLite) an index that holds the order (its keys, then the ID ascending) and the
// columns of its conditions: the rows before the match are counted from the list's positions kept
// there, and the pages read a range of that index at a time (RangedRows).
int ShowFirstMatch(TSqlRowModel& model, const QList<TOrderKey>& keys, const QString& field,
                   const QString& text, TKeptPositions* byOrderIndex = nullptr);
// The list of the model's query (a SELECT with its WHERE and ORDER BY of the keys) as one read
// down the index its FROM names.
TIndexedOrder IndexedOrderOf(const TSqlRowModel& model, const QList<TOrderKey>& keys);

}  // namespace trovela
