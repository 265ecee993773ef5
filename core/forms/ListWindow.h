#pragma once
// The base of list screens: a heading, a filter bar with a debounced search box, a grid over a
// TSqlRowModel with an action column of links, an operations panel and the choose/close buttons.
//
// A subclass declares its columns, builds its SELECT from the filters in LoadList, and answers
// the action codes of its links:
//
//   class TFJm : public TListWindow {
//       TFJm() {
//           SetColumns({{.field = "Nazw", .caption = "Nazwa JM", .width = 200},
//                       {.caption = "AKCJA", .width = 220, .text = [](const TSqlRow&) {
//                            return HtmlLink("ZJM", "zmień") + "    " + HtmlLink("UJM", "usuń");
//                        }, .html = true}});
//       }
//       void LoadList() override {
//           Model->SetQuery("SELECT ID, Nazw FROM " + Tab("defs") + " WHERE Pole = ? AND " +
//                           LikeCI("Nazw") + " ORDER BY Nazw, ID",
//                           {"JM", LikePattern(SearchText())});
//       }
//       void ActionClick(const QString& code, const QString& id) override { ... }
//   };
//
// Gestures: Enter or a double click on a row runs DefaultAction (choose in pick mode, otherwise
// "Z" + ActionKind); Delete in the grid runs "U" + ActionKind; F5 AddClick; F3 moves to the search
// box; typing a letter or digit in the grid starts a search; Enter in the search box searches at
// once and moves to the grid; Esc closes.
#include <QColor>
#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "core/forms/SqlRowModel.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace trovela {

class TLinkDelegate;
class TLinkLabel;

// A grid's column header that keeps its size hint while what it is measured from stays as it
// was: the sections shown, their texts and fonts, the header's font and style. The header's own
// hint is measured again from every section's text after any section is resized (the grid's
// columns set, its last section stretched), and the grid asks for it at each layout of its
// header and scroll bars (a page read anew, a move of the cursor that reads the lines below).
// A section with a picture or a size of its own is measured as the header measures it.
class TKeptSizeHeader : public QHeaderView {
    Q_OBJECT
public:
    using QHeaderView::QHeaderView;
    QSize sizeHint() const override;

private:
    struct Measured {
        QStringList texts;
        QVariantList fonts;
        QList<bool> hidden;
        QFont font;
        const QStyle* style = nullptr;
        int minimumSection = 0, defaultSection = 0;
        bool sortIndicator = false;
        bool operator==(const Measured&) const = default;
    };
    mutable Measured measured_;
    mutable QSize hint_;
};

// The spreadsheet export behind TListWindow::ExportClick (installed by the export service):
// the table and the proposed file name.
inline std::function<void(const TExportTable&, const QString&)> ListExporter;

class TListWindow : public QDialog {
    Q_OBJECT
public:
    explicit TListWindow(QWidget* parent = nullptr);
    ~TListWindow() override;

    // Set by the caller before showing. In pick mode the choose button shows and Bwyb, Enter, a
    // double click or a "W" link answer the row's ID in ChosenId and close with OK. Cleared when
    // the window closes.
    bool PickMode = false;
    QString ChosenId;

    // Kind that follows the action letters of the keys ("Z" + kind on Enter, "U" + kind on
    // Delete), as the action links of the window carry it.
    QString ActionKind;
    // Search only on Enter in the search box (setting ENTER), not while typing.
    bool SearchOnEnter = false;
    // Pause after the last key before the search runs.
    int SearchDelayMs = 300;
    // Background of the empty search box; invalid for the normal one.
    QColor SearchEmptyColour;
    // File name the export proposes.
    QString ExportFileName;
    // A reload (Refresh: a key of the search box, an order, a tab, a filter) replaces the list's
    // rows in place instead of resetting the grid (TSqlRowModel::ReplaceRowsOfNextQuery), so
    // that the grid keeps its header and painted rows; the current row is set again as after a
    // reset. A reload that keeps the current row moves no cursor, so a window that sets it
    // follows RowsReplaced and CurrentRowMoved for its details, not the grid's own signals.
    bool ReloadInPlace = false;

    // Components.
    QVBoxLayout* Body = nullptr;
    QLabel* Lh = nullptr;              // heading (rich text)
    QHBoxLayout* FilterBar = nullptr;  // search box first; subclasses add their filters
    QLineEdit* Esz = nullptr;          // search box
    QTableView* DBG = nullptr;
    TSqlRowModel* Model = nullptr;
    TLinkLabel* Aoper = nullptr;  // operations panel beside the grid, hidden until shown
    QHBoxLayout* ButtonBar = nullptr;
    QPushButton* Bwyb = nullptr;  // "Wybierz", shown in pick mode
    QPushButton* Bkon = nullptr;  // "   Zakończ"

    // Declares the grid's columns (widths, hidden columns, link columns).
    void SetColumns(const QList<TColumn>& columns);

    QString SearchText() const;
    // The current row and its ID ("" when none); the IDs of the selected rows in order.
    int CurrentRow() const;
    QString CurrentId() const;
    QStringList SelectedIds() const;
    // Makes the row with the ID current, fetching pages up to the row count given (-1: all).
    bool SelectId(const QString& id, int fetchUpTo = -1);
    void SelectRow(int row);

    // Reloads the list (LoadList) keeping the current row by its ID where it is still listed,
    // else the row at the same place.
    void Refresh();
    // Runs a pending search now.
    void ApplySearch();
    bool SearchPending() const { return searchTimer_.isActive(); }

    // As if the link with the code had been clicked in the row: dispatches to ActionClick.
    void LinkClicked(const QString& code, int row);
    // Chooses the current row (Bwyb).
    void Choose();

    void done(int result) override;

signals:
    // The list's current row moved (a key, a click, a row chosen), outside a reload.
    void CurrentRowMoved();
    // The list's rows were read anew (a reload, or a query the window sets itself, or the list
    // cleared): once for a reload, after its current row is set (no CurrentRowMoved then).
    void RowsReplaced();

protected:
    // Builds the SELECT from the filters and SearchText() and sets it on Model.
    virtual void LoadList() = 0;
    // Every show: by default reloads the list.
    virtual void FormShow() { Refresh(); }
    // An action link of a row, or a key: code as the link carries it, id of the row. By default
    // "W..." chooses the row; other codes do nothing.
    virtual void ActionClick(const QString& code, const QString& id);
    // A link of the operations panel.
    virtual void OperationClick(const QString& code) {}
    // Enter or a double click on a row: choose in pick mode, else ActionClick("Z" + ActionKind).
    virtual void DefaultAction(const QString& id);
    // Pick mode: writes what the caller reads besides ChosenId (which is set after a true
    // answer); false keeps the list open.
    virtual bool PickRow(const QString& id) { return true; }
    // F5.
    virtual void AddClick() {}
    // Export of the whole list (visible text columns, every row of the query) through
    // ListExporter; nothing while none is installed.
    virtual void ExportClick();

    // A grid made after the window was first shown (on a tab first opened) paints as the grids
    // made with the window do.
    void AdoptGrid(QTableView* grid);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SearchTextChanged(const QString& text);
    void ApplyColumnLayout();
    // Runs the reload with the list's signals held until its current row is set.
    void Reload();
    // Connects the grid's current row and the model's rows to CurrentRowMoved and RowsReplaced
    // (again when the window has set another model on the grid).
    void FollowListModel();
    QPointer<QItemSelectionModel> followedSelection_;
    QPointer<TSqlRowModel> followedModel_;
    QList<QMetaObject::Connection> followed_;
    QTimer searchTimer_;
    TLinkDelegate* linkDelegate_ = nullptr;
    int reloading_ = 0;  // reloads under way (a detail panel may reload the list)
    bool movedMeanwhile_ = false;
    bool replacedMeanwhile_ = false;
};

}  // namespace trovela
