/*
 * Writes table views, bare models and stored text rows to .xlsx files, either straight to a given
 * path or after asking the user for one. Views and models are first reduced to a GridPlan, which
 * WritePlan carries out cell by cell; TExportRows goes to a writer directly, without a model in
 * between. The interactive exports hand their write step to AskAndWrite, which picks the file,
 * runs the step, reports the result and remembers the folder for the next export. Rows in
 * TExportRows become readable once EndRow has closed them.
 */
#include "core/GridExport.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <functional>

#include "core/Spreadsheet.h"
#include "core/Ui.h"
#include "core/Values.h"

namespace trovela {

namespace {

// What is written: which columns of the model in which order, a caption row or not, from which
// row, and the view whose widths and hidden rows the sheet copies.
struct GridPlan {
    // WritePlan uses this without a check, so whoever makes a plan has to rule out null first.
    QAbstractItemModel* model = nullptr;
    QTableView* view = nullptr;
    // Model column numbers; the position in this list is the sheet column, so {2, 0} puts model
    // column 2 first.
    QList<int> columns;
    QStringList captions;          // empty: no caption row
    bool columnAlignment = false;  // cells without an alignment take their header's
    int firstRow = 0;
    bool copyLayout = true;  // the view's column widths and hidden rows
};

// Whether the text holds a '<' (a short cell is looked through at once, without the search's
// set-up for long texts).
bool HoldsTagMark(QStringView s) {
    for (const QChar c : s)
        if (c == u'<') return true;
    return false;
}

// The cheap '<' test comes first because most cells have no markup to look for. "a < b" passes it
// but is not taken for rich text and stays as it is; a text with entities but no '<' is not
// converted either.
QString PlainText(const QString& s) {
    if (HoldsTagMark(s) && Qt::mightBeRichText(s))
        return QTextDocumentFragment::fromHtml(s).toPlainText();
    return s;
}

// Keeps just the horizontal flags: right plus vertical centre, 0x82, becomes 0x02. No flags at all
// means that no alignment was given, which WritePlan tests for.
Qt::Alignment AlignmentOf(const QVariant& v) {
    return v.isValid() ? Qt::Alignment(v.toInt()) & Qt::AlignHorizontal_Mask : Qt::Alignment();
}

// Takes off 5 pixels and counts 7 to a character, so 75 pixels give 10.0. Up to 5 pixels the
// division would give zero or less, hence the fixed 0.5.
double PixelsToCharacters(int pixels) { return pixels <= 5 ? 0.5 : (pixels - 5) / 7.0; }

// Fills one sheet named after the file and finishes it with Close. Sheet rows are counted apart
// from model rows: with captions and firstRow 2, model row 2 lands on sheet row 1, without
// captions on sheet row 0. On failure the writer's message goes to error, which may be null.
bool WritePlan(const GridPlan& plan, const QString& path, bool fit, QString* error) {
    QAbstractItemModel* m = plan.model;
    SpreadsheetWriter w(path);
    w.AddSheet(QFileInfo(path).completeBaseName());
    int out = 0;
    if (!plan.captions.isEmpty()) {
        for (int i = 0; i < plan.columns.size(); ++i) {
            CellStyle s;
            s.bold = true;
            if (plan.columnAlignment)
                s.align = AlignmentOf(
                    m->headerData(plan.columns[i], Qt::Horizontal, Qt::TextAlignmentRole));
            w.WriteText(0, i, plan.captions.value(i), s);
        }
        out = 1;
    }
    // Read once per column instead of once per cell; the entries must stay index for index with
    // plan.columns.
    QList<Qt::Alignment> headerAlign;
    for (int c : plan.columns)
        headerAlign << (plan.columnAlignment
                            ? AlignmentOf(m->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole))
                            : Qt::Alignment());
    const int rows = m->rowCount();
    for (int r = std::max(0, plan.firstRow); r < rows; ++r, ++out) {
        for (int i = 0; i < plan.columns.size(); ++i) {
            const QModelIndex index = m->index(r, plan.columns[i]);
            QVariant value = index.data(Qt::DisplayRole);
            // Just strings are cleaned of markup; numbers and dates keep their type, which the
            // writer needs to store them as such.
            if (value.typeId() == QMetaType::QString) value = PlainText(value.toString());
            CellStyle s;
            s.align = AlignmentOf(index.data(Qt::TextAlignmentRole));
            if (!s.align) s.align = headerAlign[i];
            w.WriteValue(out, i, value, s);
        }
        // A hidden row has had its cells written and keeps its place, so out stays in step with
        // the model rows.
        if (plan.copyLayout && plan.view &&
            (plan.view->isRowHidden(r) || plan.view->verticalHeader()->sectionSize(r) == 0))
            w.SetRowHidden(out);
    }
    // Fitting takes precedence over the view's column widths, while the hidden rows above depend
    // on copyLayout alone.
    if (fit) {
        w.FitColumns(0, int(plan.columns.size()) - 1);
    } else if (plan.copyLayout && plan.view) {
        for (int i = 0; i < plan.columns.size(); ++i) {
            const int c = plan.columns[i];
            // A hidden column is passed on as 0 but keeps its sheet column, so the ones after it
            // do not move up.
            const int px = plan.view->isColumnHidden(c) ? 0 : plan.view->columnWidth(c);
            w.SetColumnWidth(i, px <= 0 ? 0 : PixelsToCharacters(px));
        }
    }
    if (w.Close()) return true;
    if (error) *error = w.Error();
    return false;
}

// The captions a view shows above its cells: a QTableWidget's header items (a string grid whose
// titles sit in its first row has none), any other view's visible header.
QStringList ShownCaptions(QTableView* view, const QList<int>& columns) {
    // isHidden asks whether the header itself was hidden, so captions are also found while the
    // window is not on screen. An empty answer makes WritePlan leave out the caption row.
    if (!view || !view->model() || view->horizontalHeader()->isHidden()) return {};
    if (auto* table = qobject_cast<QTableWidget*>(view)) {
        // Without header items a QTableWidget would answer with the column numbers 1, 2, 3 as
        // captions. One item among the exported columns is enough for a caption row.
        bool any = false;
        for (int c : columns) any = any || table->horizontalHeaderItem(c);
        if (!any) return {};
    }
    QStringList captions;
    for (int c : columns)
        captions << PlainText(view->model()->headerData(c, Qt::Horizontal).toString());
    return captions;
}

// The model must not be null. Negative starts count as 0, and columns run in model order: 4
// columns from firstColumn 1 give 1, 2, 3. They have to be listed before ShownCaptions, which
// answers one caption for each.
GridPlan PlanOf(QAbstractItemModel* model, QTableView* view, int firstColumn, int firstRow) {
    GridPlan plan;
    plan.model = model;
    plan.view = view;
    plan.firstRow = std::max(0, firstRow);
    for (int c = std::max(0, firstColumn); c < model->columnCount(); ++c) plan.columns << c;
    plan.captions = ShownCaptions(view, plan.columns);
    return plan;
}

// Replaces an old ".xls" ending in any letter case and otherwise appends, so "raport.v2" becomes
// "raport.v2.xlsx" and keeps its dot.
QString WithXlsxSuffix(const QString& file) {
    if (file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) return file;
    if (file.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return file.left(file.size() - 4) + QStringLiteral(".xlsx");
    return file + QStringLiteral(".xlsx");
}

// One folder for all interactive exports, kept while the program runs; empty until the first one
// succeeds.
QString& LastExportFolder() {
    static QString folder;
    return folder;
}

// The frame around the interactive exports. False means cancelled or failed, and just the failure
// has shown a notice. The write step runs before this returns, which is why callers may capture
// their arguments by reference.
bool AskAndWrite(const QString& proposedName,
                 const std::function<bool(const QString&, QString*)>& write) {
    QString folder = LastExportFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    const QString chosen = Ui().SaveFileName(
        QStringLiteral("Zapisz jako"), QDir(folder).filePath(SpreadsheetFileName(proposedName)),
        QStringLiteral("Excel (*.xlsx)"));
    if (chosen.isEmpty()) return false;
    // The ending is settled before writing, so that the write, the notice and the remembered
    // folder use the same path.
    const QString path = WithXlsxSuffix(chosen);
    QString error;
    bool ok = false;
    {
        // Lives in its own block so that it is gone before a notice opens.
        BusyCursor busy;
        ok = write(path, &error);
    }
    if (!ok) {
        ShowNotice(error);
        return false;
    }
    const QString dir = QFileInfo(path).absolutePath();
    // Set after a successful write, so a cancelled or failed export leaves the next dialog's
    // starting folder alone.
    LastExportFolder() = dir;
    ShowNotice(QStringLiteral("Zakończono eksport do pliku ") + path);
    LStart(dir);
    return true;
}

}  // namespace

// Works from the outside in: folder, drive, slashes, then the ending. "FV 12/7" becomes "FV
// 12_7.xlsx". With no '/' left, the name cannot lead out of the folder that AskAndWrite joins it
// to.
QString SpreadsheetFileName(const QString& proposed) {
    QString name = proposed.trimmed();
    const qsizetype backslash = name.lastIndexOf(u'\\');
    if (backslash >= 0) name = name.mid(backslash + 1);
    // Catches a drive without a backslash: "C:raport" becomes "raport". The second trim below
    // removes a space that such a cut leaves in front.
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter()) name = name.mid(2);
    name.replace(u'/', u'_');
    name = name.trimmed();
    // A bare ".xls" has no stem, so it gets the default name just as an empty proposal does.
    if (name.isEmpty() || name.compare(QStringLiteral(".xls"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("Arkusz");
    return WithXlsxSuffix(name);
}

bool WriteGridToSpreadsheet(QTableView* grid, const QString& path, bool fit, int firstColumn,
                            int firstRow, QString* error) {
    if (!grid || !grid->model()) {
        if (error) *error = QStringLiteral("Brak danych do eksportu");
        return false;
    }
    return WritePlan(PlanOf(grid->model(), grid, firstColumn, firstRow), path, fit, error);
}

// With no view there are no captions, widths or hidden rows to copy, so the cells start on the
// first sheet row.
bool WriteGridToSpreadsheet(QAbstractItemModel* grid, const QString& path, bool fit,
                            int firstColumn, int firstRow, QString* error) {
    if (!grid) {
        if (error) *error = QStringLiteral("Brak danych do eksportu");
        return false;
    }
    return WritePlan(PlanOf(grid, nullptr, firstColumn, firstRow), path, fit, error);
}

TExportRows::TExportRows(const QList<QStringList>& rows) { *this = rows; }

TExportRows::TExportRows(const TExportRows& other) { CopyFrom(other); }

// CopyFrom clears its target before reading the source, so assigning an object to itself would
// lose the rows without this test.
TExportRows& TExportRows::operator=(const TExportRows& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

TExportRows::~TExportRows() = default;

// Makes a deep copy. Text cells hold a block number and an offset rather than a pointer, so they
// stay valid in the copy as long as the blocks keep their order and contents.
void TExportRows::CopyFrom(const TExportRows& other) {
    chunks_.clear();
    chunks_.reserve(other.chunks_.size());
    for (const auto& chunk : other.chunks_)
        chunks_.push_back(std::make_unique<CellChunk>(*chunk));
    count_ = other.count_;
    ends_ = other.ends_;
    blocks_.clear();
    blocks_.reserve(other.blocks_.size());
    for (const TextBlock& b : other.blocks_) {
        // Keeps the full size but copies just the used part, so that later texts can still be
        // added to the block's free end.
        TextBlock copy{std::make_unique_for_overwrite<char16_t[]>(b.size), b.used, b.size};
        std::copy(b.chars.get(), b.chars.get() + b.used, copy.chars.get());
        blocks_.push_back(std::move(copy));
    }
    lastTexts_ = other.lastTexts_;
}

// Drops the old rows, then counts the cells to reserve once. Null strings become empty cells
// through AddText.
TExportRows& TExportRows::operator=(const QList<QStringList>& rows) {
    chunks_.clear();
    count_ = 0;
    ends_.clear();
    blocks_.clear();
    lastTexts_.clear();
    qsizetype cells = 0;
    for (const QStringList& r : rows) cells += r.size();
    Reserve(rows.size(), cells);
    for (const QStringList& r : rows) *this << r;
    return *this;
}

// Stores the text's length and characters in a block and pushes their place as the cell, or pushes
// the earlier place when the column's last text is the same. An empty text is still stored with
// length 0, so it reads back as a text and not as a missing cell.
void TExportRows::AddText(QStringView first, QStringView second) {
    // The cells already in the open row: with 14 cells in all and the last row ended at 12, this
    // is column 2.
    const std::size_t column = count_ - (ends_.empty() ? 0 : ends_.back());
    const std::size_t n = std::size_t(first.size() + second.size());
    // Numbers and empty cells do not touch lastTexts_, so a text is also found again across a gap
    // of them.
    if (column < lastTexts_.size() && lastTexts_[column] != kNoText) {
        const QStringView last = TextAt(lastTexts_[column]);
        if (std::size_t(last.size()) == n && last.left(first.size()) == first &&
            last.mid(first.size()) == second)
            return Push(kText, lastTexts_[column]);
    }
    // A text never spans two blocks, because TextAt returns one unbroken view. What is left of the
    // old block stays unused, and a text too long for the usual size gets a block that fits it.
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < n + 2) {
        const std::size_t size = std::max(kBlockChars, n + 2);
        blocks_.push_back({std::make_unique_for_overwrite<char16_t[]>(size), 0, size});
    }
    TextBlock& block = blocks_.back();
    char16_t* at = block.chars.get() + block.used;
    // The length takes two 16-bit halves: 70000 is stored as 4464 and 1, since 65536 + 4464 =
    // 70000.
    at[0] = char16_t(n & 0xFFFF);
    at[1] = char16_t(n >> 16);
    std::copy(first.utf16(), first.utf16() + first.size(), at + 2);
    std::copy(second.utf16(), second.utf16() + second.size(), at + 2 + first.size());
    const quint64 place = (quint64(blocks_.size() - 1) << 32) | quint64(block.used);
    block.used += n + 2;
    // Columns skipped so far are filled with kNoText, so they are not mistaken for place 0, which
    // is a real text.
    if (column >= lastTexts_.size()) lastTexts_.resize(column + 1, kNoText);
    lastTexts_[column] = place;
    Push(kText, place);
}

TExportRows& TExportRows::operator<<(const QStringList& row) {
    for (const QString& text : row) AddText(text);
    EndRow();
    return *this;
}

// Reserves row ends and chunk pointers, not the chunks themselves. The chunk count rounds up: 8193
// cells need 2 chunks of 8192. Negative counts act as 0.
void TExportRows::Reserve(qsizetype rows, qsizetype cells) {
    ends_.reserve(std::size_t(std::max<qsizetype>(0, rows)));
    chunks_.reserve((std::size_t(std::max<qsizetype>(0, cells)) + kChunkSize - 1) >> kChunkBits);
}

// The row must exist, as nothing is checked here; value is the guarded form. Missing cells come
// back as null strings, so the list can be fed back in without turning them into texts.
QStringList TExportRows::operator[](qsizetype row) const {
    const qsizetype n = CellCount(row);
    QStringList texts;
    texts.reserve(n);
    for (qsizetype c = 0; c < n; ++c) {
        const Cell cell = CellAt(row, c);
        texts << (cell.isNumber      ? VariantToCommaNumber(cell.number)
                  : cell.text.isNull() ? QString()
                                       : cell.text.toString());
    }
    return texts;
}

QStringList TExportRows::value(qsizetype row) const {
    return row >= 0 && row < size() ? (*this)[row] : QStringList();
}

QList<QStringList> TExportRows::Texts() const {
    QList<QStringList> rows;
    rows.reserve(size());
    for (qsizetype r = 0; r < size(); ++r) rows << (*this)[r];
    return rows;
}

bool WriteTextTableToSpreadsheet(const QStringList& firstRow, const TExportRows& rows,
                                 const QString& path, bool fit, QString* error) {
    // The cells as WritePlan writes a model of their texts: each text by its kind, in the default
    // style, row after row (the shared strings in the same order); an empty or missing cell is
    // left out. A number is written as its text would be, without the text.
    PlainSheetWriter w(path, QFileInfo(path).completeBaseName());
    const int width = int(firstRow.size());
    for (int c = 0; c < width; ++c) w.WriteValue(0, c, PlainText(firstRow[c]));
    // Each column's last text and its plain text: a document's cells repeat the same text down
    // its lines (kept once by the rows), which is looked through once. The writer is handed the
    // rows' own characters, which stay until it is closed, without a copy.
    std::vector<QStringView> lastText(std::size_t(std::max(0, width)));
    std::vector<QString> lastPlain(lastText.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Cells beyond the first row's width are cut off; a shorter row just ends early.
        const int cells = int(std::min<qsizetype>(rows.CellCount(r), width));
        for (int c = 0; c < cells; ++c) {
            const TExportRows::Cell cell = rows.CellAt(r, c);
            if (cell.isNumber) {
                w.WriteCommaNumber(int(r) + 1, c, cell.number);
                continue;
            }
            QStringView& last = lastText[std::size_t(c)];
            QString& plain = lastPlain[std::size_t(c)];
            // Comparing address and length is enough, because AddText gives repeated texts of a
            // column the same place. Equal texts at different places are merely looked through
            // again.
            if (cell.text.data() != last.data() || cell.text.size() != last.size()) {
                last = cell.text;
                plain = HoldsTagMark(cell.text)
                            ? PlainText(cell.text.toString())
                            : QString::fromRawData(reinterpret_cast<const QChar*>(cell.text.data()),
                                                   cell.text.size());
            }
            w.WriteValue(int(r) + 1, c, plain);
        }
    }
    if (fit) w.FitColumns(0, width - 1);
    if (w.Close()) return true;
    if (error) *error = w.Error();
    return false;
}

// Just fit 1 sizes the columns; any other value leaves their widths unset.
bool ExportTextTableToExcel(const QStringList& firstRow, const TExportRows& rows,
                            const QString& proposedName, int fit) {
    return AskAndWrite(proposedName, [&](const QString& path, QString* error) {
        return WriteTextTableToSpreadsheet(firstRow, rows, path, fit == 1, error);
    });
}

bool ExportGridToExcel(QTableView* grid, const QString& proposedName, int fit, int firstColumn,
                       int firstRow) {
    // Checked before the dialog, so the user is not asked for a file when there is nothing to
    // write.
    if (!grid || !grid->model()) return false;
    return AskAndWrite(proposedName, [&](const QString& path, QString* error) {
        return WriteGridToSpreadsheet(grid, path, fit == 1, firstColumn, firstRow, error);
    });
}

bool ExportGridToExcel(QAbstractItemModel* grid, const QString& proposedName, int fit,
                       int firstColumn, int firstRow) {
    if (!grid) return false;
    return AskAndWrite(proposedName, [&](const QString& path, QString* error) {
        return WriteGridToSpreadsheet(grid, path, fit == 1, firstColumn, firstRow, error);
    });
}

// Builds its own plan instead of using PlanOf, because it follows the columns as the user sees
// them and takes captions even when the header is hidden.
bool ExportDbGridToExcel(QTableView* grid, const QString& proposedName) {
    if (!grid || !grid->model()) return false;
    QAbstractItemModel* model = grid->model();
    return AskAndWrite(proposedName, [&](const QString& path, QString* error) {
        // Runs after the file is chosen, so a cancelled dialog loads nothing. A model that hands
        // out 100 rows at a time ends 250 rows after 100, 200 and 250.
        while (model->canFetchMore(QModelIndex())) {
            const int before = model->rowCount();
            model->fetchMore(QModelIndex());
            // A model that adds no rows yet still promises more would keep this loop going for
            // ever.
            if (model->rowCount() == before && model->canFetchMore(QModelIndex())) break;
        }
        GridPlan plan;
        plan.model = model;
        plan.view = grid;
        // Rows hidden in the view are therefore written as ordinary visible rows.
        plan.copyLayout = false;
        plan.columnAlignment = true;
        const QHeaderView* header = grid->horizontalHeader();
        // Goes by position on screen, so columns the user has dragged are exported in their new
        // order.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int c = header->logicalIndex(visual);
            if (c < 0 || c >= model->columnCount()) continue;
            if (grid->isColumnHidden(c) || grid->columnWidth(c) <= 0) continue;
            plan.columns << c;
            plan.captions << PlainText(model->headerData(c, Qt::Horizontal).toString());
        }
        if (plan.columns.isEmpty()) {
            if (error) *error = QStringLiteral("Brak kolumn do eksportu");
            return false;
        }
        return WritePlan(plan, path, true, error);
    });
}

}  // namespace trovela
