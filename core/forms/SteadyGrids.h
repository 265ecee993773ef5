#pragma once
// Grids of a window that another window is shown over and hidden again, time after time (the
// corrections' lines under the dialog of each pair).
class QTableView;

namespace trovela {

// Qt's grids repaint all they show when their window is deactivated and activated again: their
// cells and their headers for the selection's colours, which the palette may give apart for an
// inactive window, and, where the grid holds the focus the window takes along, the whole grid
// again. Kept steady, a grid whose palette gives an inactive window the colours of an active one
// repaints of it only what the focus changes: its current cell, and its frame where its style
// draws the focus on it (the style asked once for each shape of the frame). The events are
// handled as ever otherwise: an editor open in a cell is told of them, the focus moves with its
// input method as it did. A palette whose colours differ repaints as Qt repaints it.
void KeepSteadyAtActivations(QTableView* grid);

}  // namespace trovela
