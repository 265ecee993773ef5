#pragma once
// The document list of the exchange windows: one ticked row per live document of a date range
// (register number, date, client, town, value, operator; the kind and the key hidden), its
// counters and its ticks.
#include <QString>
#include <QStringList>

#include <functional>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLayout;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace trovela {

class TLinkLabel;

// The widgets of the document panel of the exchange windows.
struct DocumentRangePanel {
    QGroupBox* box;
    QDateEdit* from;
    QDateEdit* to;
    QLabel* all;
    QLabel* ticked;
    TLinkLabel* tickLinks;
    QTableWidget* grid;
};

// Builds into `column` of `window` the box " Zakres faktur do exportu" (the dates "Od :" and
// "Do :", both today; what `middle` makes inside the box, or a stretch when it is empty; the
// counters "wszystkich" and "wybranych" with the links "zaznacz" (Z) / "odznacz" (O)
// "wszystkie") and the document grid below it. A tick changed in the grid calls `recount`.
DocumentRangePanel AddDocumentRangePanel(QWidget* window, QVBoxLayout* column,
                                         const std::function<QLayout*(QWidget* box)>& middle,
                                         const std::function<void()>& recount);
// Hands the panel's widgets to the window's members of the same names as the window's forms
// use them (DT1, DT2, Lf, Lw, HTMLabel1, SG).
template <class Window>
void TakeDocumentRangePanel(Window* window, const DocumentRangePanel& panel) {
    window->DT1 = panel.from;
    window->DT2 = panel.to;
    window->Lf = panel.all;
    window->Lw = panel.ticked;
    window->HTMLabel1 = panel.tickLinks;
    window->SG = panel.grid;
}
// Shows the number of documents of the grid in `all` and of the ticked ones in `ticked`.
void ShowDocumentCounts(const QTableWidget* grid, QLabel* all, QLabel* ticked);
// Ticks or unticks every row without a recount per row.
void TickAllQuietly(QTableWidget* grid, bool on);

// The eleven columns with their headers and widths, the check box column the only editable one.
void SetUpDocumentGrid(QTableWidget* grid);
// Fills the grid with the live documents of the table issued from `from` to `to` ("yyyyMMdd",
// both included), sorted by register, month and year downwards, number; customer orders only
// (Ro "z") for zams. Every row starts ticked. Answers the number of documents.
int FillDocumentGrid(QTableWidget* grid, const QString& table, const QString& from,
                     const QString& to);
int DocumentCount(const QTableWidget* grid);
int TickedCount(const QTableWidget* grid);
void TickAll(QTableWidget* grid, bool on);
// The keys of the ticked rows from the top down.
QStringList TickedIds(const QTableWidget* grid);

}  // namespace trovela
