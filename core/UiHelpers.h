#pragma once
// Widget helpers of the screens: finding items in combos and lists, the colours of a grid's sort
// column, key filters of code and number fields, and the tagged font text of settings files.
//
// The design's "list view" is a QTreeWidget (caption = column 0, sub-item i = column i + 1); its
// grids are QTableView / QTableWidget.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

class QLabel;
class QComboBox;
class QTreeWidget;
class QTableView;
class QWidget;

namespace trovela {

// Header data role of a grid's model naming the field (column of the query) a column shows.
constexpr int FieldNameRole = Qt::UserRole + 0x7100;

// ---- Combos and list views

// Index of the first item equal to the text, ASCII letters compared without regard to case; -1
// when none.
int ComboIndexOf(const QComboBox* combo, const QString& text);
// Index of the first row whose caption equals the text exactly; -1 when none.
int ListViewIndexOf(const QTreeWidget* list, const QString& text);
// Index of the first row whose caption (column -1) or sub-item `column` begins with the text,
// ASCII letters compared without regard to case; -1 when none.
int ListViewFindPrefix(const QTreeWidget* list, const QString& text, int column);
// Clear the list and add one row per non-empty ";"-separated part of the text.
void FillListViewFromText(const QString& text, QTreeWidget* list);
void FillListViewFromText2(const QString& text, QTreeWidget* list);
// The month names "styczeń" … "grudzień" in calendar order, then the item `index` selected.
void FillMonthCombo(QComboBox* combo, int index);
// The years from 2005 to the current year, then the item equal to the year text selected (none
// when it is not among them).
void FillYearCombo(QComboBox* combo, const QString& yearText);

// ---- Grids

// Index of the first column whose header names the field (FieldNameRole, or the query's field name
// for a QSqlQueryModel), field names compared without regard to ASCII case; 0 when none.
int XGridColumnOfField(const QTableView* grid, const QString& fieldName);
// True when the cell's tick box (check state of the cell, or a QCheckBox put into it) is ticked.
bool GridCellChecked(int column, int row, const QTableView* grid);

// The column's title in SortTitleColour and its cells in SortColumnColour. The title colour is the
// header's background role of the model; the cells are painted by a delegate of the grid for that
// column (unless the screen set a delegate of its own there: such a delegate asks
// GridColumnColour). A column outside the grid is left alone.
void MarkGridColumn(QTableView* grid, int column);
// The same with the sort marker in the title: ascending for "A", descending otherwise.
void MarkGridSortColumn(QTableView* grid, int column, const QString& direction);
// Every column's title back to the button-face colour, its cells to the window colour, no sort
// marker.
void ResetGridColumns(QTableView* grid);
// One column's title or cell colour, as MarkGridColumn sets them (an invalid colour clears it).
void SetGridTitleColour(QTableView* grid, int column, const QColor& colour);
void SetGridColumnColour(QTableView* grid, int column, const QColor& colour);
// The cell colour given to the column, or an invalid colour.
QColor GridColumnColour(const QTableView* grid, int column);

// ---- Key filters

// Whether a typed character passes the filter of code fields: letters (Polish ones too), digits, blank,
// backspace, "-", "_", "&", ".", "/", "*", ",", Ctrl+C and Ctrl+V.
bool FilterCodeKey(QChar key);
// Number fields: digits, "-", backspace, Ctrl+C and Ctrl+V.
bool FilterIntegerKey(QChar key);
// Letters (Polish ones too), digits and backspace.
bool FilterAlphanumericKey(QChar key);

enum class KeyFilterKind { Code, Integer, Alphanumeric };

// What a filtered field takes, in the words the field shows (its tool tip and the refusal hint).
QString KeyFilterHint(KeyFilterKind kind);
// Shows the hint at the field when a typed key was refused.
void ShowKeyRefused(QWidget* field, const QString& hint);

// Event filter for a line edit (or an editable combo's edit): typed printable characters that do
// not pass the filter are dropped; keys without text (arrows, Enter, Tab, shortcuts) pass.
class TKeyFilter : public QObject {
  public:
    TKeyFilter(KeyFilterKind kind, QObject* parent = nullptr);
    KeyFilterKind Kind() const { return kind_; }
    bool Passes(QChar c) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    KeyFilterKind kind_;
};

// Installs a key filter owned by the widget; answers it.
TKeyFilter* InstallKeyFilter(QWidget* edit, KeyFilterKind kind);

// ---- Windows

// The layout a window's filling asked for, done at once: the layout requests its changes posted,
// then those each layout posts up the widget tree in turn (a tab widget answers every one with a
// repaint of its whole page). At the end of a window's showing it lets the window be painted once,
// laid out, instead of once for each level of its widget tree.
void SettleLayouts();

// Qt's painter splits every fill taller than about a hundred lines (a scroll bar's groove and
// borders, a panel's background) into pieces for the shared thread pool and waits for them: on a
// desktop's narrow widgets waking a thread for each piece costs far more than the fill (a table's
// scroll bar took 0.5 ms a repaint). With one thread in that pool a fill is handed over once.
// The program's own background work runs in pools of its own. Called once, at the start.
void KeepPaintingOnOneThread();

// A figure a label shows (a total under a document's lines) set to its new text. The label keeps
// the size its text needs, the one a label of its make never sized before takes for the text: a
// figure as wide as the one before (the digits of a font are equally wide) asks no layout of the
// window, a wider or narrower one lays it out again at its new size, so no amount is ever cut and
// a narrow one after a wide one narrows the label again.
void ShowFigure(QLabel* label, const QString& text);

// A panel of fields repainted often (an entry row: its code field at every line) that lies where
// the widgets behind it paint one plain colour (a page of a tab widget): the panel fills that
// colour itself and counts as opaque, so a repaint of one of its fields stops at the panel instead
// of repainting every widget behind it there (the window, the tab frame, its pages). The colour is
// found by painting those widgets alone once for each place, size, palette and style of the panel;
// where they paint anything else there (a frame's edge, a sibling below the panel) the panel is
// painted as before.
void GroundPanel(QWidget* panel);

// ---- Fonts

// The tagged text of a font: colour KOL ("$00BBGGRR"), height WYS (negative pixel height at the
// pixels per inch), name FN, pitch PI (0 default, 1 variable, 2 fixed), pixels per inch PER, size
// ROZ (points), then BOLD, ITAL, UNDE, STRI each "T" or "N".
QString FontToText(const QFont& font, const QColor& colour = Qt::black, int pixelsPerInch = 96);
// Applies such a text to the font (and its colour to *colour), only when the text begins with "<":
// the style is cleared and bold, italic, underline and strike-out set for "T"; a name, size or
// colour that is missing or cannot be read keeps the font's own.
void TextToFont(const QString& text, QFont& font, QColor* colour = nullptr);

}  // namespace trovela
