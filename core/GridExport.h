#pragma once
// The grid exports of the shared services: a grid (the scratch grid ASG, a list's string grid, any
// table model) or a data grid written to an .xlsx file that the user picks.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

class QAbstractItemModel;
class QTableView;

namespace trovela {

// The file name a design's spreadsheet name becomes: the stem kept, the file an .xlsx
// ("Towary.xls" → "Towary.xlsx", "Faktury Wewnętrzne" → "Faktury Wewnętrzne.xlsx"); every "/"
// becomes "_" and a Windows folder in front ("c:\windykacja.xls") is dropped.
QString SpreadsheetFileName(const QString& proposed);

// The writer of the scratch grid (SGex): the cells of the grid from firstRow and firstColumn
// written to the .xlsx file at path, without any dialog or notice. Numbers and dates as such,
// texts that read as numbers (ParseNumericText) as numbers, codes like "0012" as texts, rich
// text as its plain text. A view adds what it shows: the captions of a header it carries
// (a QTableWidget's header items, another view's visible header) as a bold first row, its column
// widths (a zero-width or hidden column is written but hidden in the sheet) and its hidden rows.
// fit sizes the sheet's columns to their contents instead, which shows every column.
bool WriteGridToSpreadsheet(QTableView* grid, const QString& path, bool fit, int firstColumn,
                            int firstRow, QString* error = nullptr);
bool WriteGridToSpreadsheet(QAbstractItemModel* grid, const QString& path, bool fit,
                            int firstColumn, int firstRow, QString* error = nullptr);

// The rows of an exported table, cell after cell: texts, and numbers that stand for the texts
// VariantToCommaNumber makes of them ("1234,5", "0,001"). A long export hands its statement's
// values on as they come, a number kept as a number and no list made per row; read as texts (a
// row, the rows one after another), a number gives its text. A cell is eight bytes and a kind; a
// text's characters are kept in large blocks of the rows' own, once for a column's run of the
// same text (a document's number down its lines), so that a long list holds no object per cell.
class TExportRows {
  public:
    // A cell as it is read: a text (null for a cell without one) or a number. The text's
    // characters belong to the rows.
    struct Cell {
        QStringView text;
        double number = 0;
        bool isNumber = false;
    };

    TExportRows() = default;
    // Rows of texts.
    TExportRows(const QList<QStringList>& rows);  // NOLINT(google-explicit-constructor)
    TExportRows(std::initializer_list<QStringList> rows) : TExportRows(QList<QStringList>(rows)) {}
    TExportRows& operator=(const QList<QStringList>& rows);
    TExportRows(const TExportRows&);
    TExportRows& operator=(const TExportRows&);
    TExportRows(TExportRows&&) noexcept = default;
    TExportRows& operator=(TExportRows&&) noexcept = default;
    ~TExportRows();

    // The next cell of the row being made; EndRow ends it (a row without cells is an empty row).
    void AddText(const QString& text) {
        if (text.isNull()) return AddEmpty();
        AddText(QStringView(text), {});
    }
    // A text made of two parts (a space before a code), without the whole made first.
    void AddText(QStringView first, QStringView second);
    void AddNumber(double value) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        Push(kNumber, bits);
    }
    void AddEmpty(int cells = 1) {
        for (int i = 0; i < cells; ++i) Push(kEmpty, 0);
    }
    void EndRow() { ends_.push_back(count_); }
    // A row of texts.
    TExportRows& operator<<(const QStringList& row);
    void Reserve(qsizetype rows, qsizetype cells);

    qsizetype size() const { return qsizetype(ends_.size()); }
    bool isEmpty() const { return ends_.empty(); }
    qsizetype CellCount(qsizetype row) const {
        return qsizetype(ends_[std::size_t(row)] - (row == 0 ? 0 : ends_[std::size_t(row) - 1]));
    }
    Cell CellAt(qsizetype row, qsizetype column) const {
        const std::size_t at = (row == 0 ? 0 : ends_[std::size_t(row) - 1]) + std::size_t(column);
        const CellChunk& chunk = *chunks_[at >> kChunkBits];
        const std::size_t in = at & (kChunkSize - 1);
        const quint64 value = chunk.values[in];
        Cell cell;
        switch (chunk.kinds[in]) {
            case kNumber:
                std::memcpy(&cell.number, &value, sizeof value);
                cell.isNumber = true;
                break;
            case kText: cell.text = TextAt(value); break;
            default: break;
        }
        return cell;
    }
    // A row as texts; value: an empty row beyond the rows.
    QStringList operator[](qsizetype row) const;
    QStringList value(qsizetype row) const;
    QStringList first() const { return (*this)[0]; }
    QStringList last() const { return (*this)[size() - 1]; }
    QList<QStringList> Texts() const;
    operator QList<QStringList>() const { return Texts(); }  // NOLINT

    // The rows as texts, one after another.
    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QStringList;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QStringList;
        const_iterator(const TExportRows* rows, qsizetype at) : rows_(rows), at_(at) {}
        QStringList operator*() const { return (*rows_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return at_ == o.at_; }
        bool operator!=(const const_iterator& o) const { return at_ != o.at_; }

      private:
        const TExportRows* rows_;
        qsizetype at_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

  private:
    enum : quint8 { kEmpty, kText, kNumber };
    // The cells in chunks of a fixed size: a long export's cells are never moved to grow. A
    // number's value is its bits, a text's the place of its characters.
    static constexpr std::size_t kChunkBits = 13;
    static constexpr std::size_t kChunkSize = std::size_t(1) << kChunkBits;
    struct CellChunk {
        quint64 values[kChunkSize];
        quint8 kinds[kChunkSize];
    };
    // The texts' characters in blocks, each text after its length (two characters); a text's
    // place is its block (the high half) and where its length stands in it (the low half).
    static constexpr std::size_t kBlockChars = std::size_t(1) << 19;
    struct TextBlock {
        std::unique_ptr<char16_t[]> chars;
        std::size_t used = 0, size = 0;
    };
    QStringView TextAt(quint64 place) const {
        const char16_t* at = blocks_[std::size_t(place >> 32)].chars.get() + (place & 0xFFFFFFFFu);
        const qsizetype n = qsizetype(at[0]) | (qsizetype(at[1]) << 16);
        return QStringView(at + 2, n);
    }
    void Push(quint8 kind, quint64 value) {
        const std::size_t in = count_ & (kChunkSize - 1);
        if (in == 0) chunks_.push_back(std::make_unique_for_overwrite<CellChunk>());
        CellChunk& chunk = *chunks_.back();
        chunk.values[in] = value;
        chunk.kinds[in] = kind;
        ++count_;
    }
    void CopyFrom(const TExportRows& other);

    std::vector<std::unique_ptr<CellChunk>> chunks_;
    std::size_t count_ = 0;          // the cells in all chunks
    std::vector<std::size_t> ends_;  // each row's end among the cells
    std::vector<TextBlock> blocks_;
    // Each column's last text's place (kNoText: none yet), where a text of the same characters is
    // found again.
    static constexpr quint64 kNoText = ~quint64(0);
    std::vector<quint64> lastTexts_;
};

// A table (the first row of texts, then the rows, each cut to the first row's width) written to
// the .xlsx file at path as WriteGridToSpreadsheet writes a model that holds the texts of its cells
// (the same cells, kinds and widths, byte for byte), straight from the cells: a long list is not
// copied into a model first, nor are its numbers made texts to be read back.
bool WriteTextTableToSpreadsheet(const QStringList& firstRow, const TExportRows& rows,
                                 const QString& path, bool fit, QString* error = nullptr);

// TFkontrol.ExportGridToExcel: asks for the file (the save dialog with the proposed name made by
// SpreadsheetFileName, filter for .xlsx); a cancelled dialog does nothing; with the busy cursor
// writes the grid as WriteGridToSpreadsheet does (fit 1: columns sized to their contents); then
// shows "Zakończono eksport do pliku " + the file name and opens the file's folder. A failed write
// is shown as a notice. Answers whether the file was written.
bool ExportGridToExcel(QTableView* grid, const QString& proposedName, int fit, int firstColumn,
                       int firstRow);
bool ExportGridToExcel(QAbstractItemModel* grid, const QString& proposedName, int fit,
                       int firstColumn, int firstRow);

// The same for a table of texts (WriteTextTableToSpreadsheet).
bool ExportTextTableToExcel(const QStringList& firstRow, const TExportRows& rows,
                            const QString& proposedName, int fit);

// TFkontrol.ExportDbGridToExcel: the visible columns of the data grid (not hidden, width above 0)
// with their header captions and alignment, then every row of its model (a lazy model is read to
// its end), exported as ExportGridToExcel does from the first row and column, columns fitted.
bool ExportDbGridToExcel(QTableView* grid, const QString& proposedName);

}  // namespace trovela
