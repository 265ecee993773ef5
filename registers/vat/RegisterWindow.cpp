/*
 * Builds the common frame of the register windows and feeds their grid. Showing the window or
 * pressing the filter button leads to the derived class's BuildRegister, which empties the grid
 * with ClearRows, sets the read rows, appends a total with AddRow where it wants one and ends with
 * FitRows. That order matters, because maxLines_ collects the tallest cell from ClearRows on and
 * FitRows uses it. The setters for read rows all end in SetRows, which hands the model a function
 * for the cell texts, so whatever that function reads has to outlive the call.
 */
#include "registers/vat/RegisterWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/forms/FormattedRowModel.h"
#include "core/forms/LinkLabel.h"
#include "shell/Tdane.h"

namespace trovela {

// The left column holds the filter panel at index 0, the operations panel at 1 and the stretch at
// 2. Derived windows insert their totals at index 2 to land above the stretch, so another item
// added here would shift them.
TVatRegisterWindow::TVatRegisterWindow(const QString& caption, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    Ltyt = new QLabel(title, this);
    Ltyt->setObjectName("Ltyt");
    Ltyt->setTextFormat(Qt::RichText);
    bar->addWidget(Ltyt, 1);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    // Push buttons in a QDialog are auto-default, so without this Enter in a filter field could
    // press the button and close the window.
    Bkon->setAutoDefault(false);
    bar->addWidget(Bkon);
    outer->addLayout(bar);
    auto* body = new QHBoxLayout;
    leftColumn_ = new QVBoxLayout;
    PanF = new QGroupBox(" Filtrowanie", this);
    PanF->setObjectName("PanF");
    FilterForm = new QFormLayout(PanF);
    leftColumn_->addWidget(PanF);
    PanOpBox = new QGroupBox(" Operacje", this);
    auto* ov = new QVBoxLayout(PanOpBox);
    PanOp = new TLinkLabel(PanOpBox);
    PanOp->setObjectName("PanOp");
    ov->addWidget(PanOp);
    leftColumn_->addWidget(PanOpBox);
    leftColumn_->addStretch(1);
    body->addLayout(leftColumn_);
    mainColumn_ = new QVBoxLayout;
    SG = new QTableView(this);
    SG->setObjectName("SG");
    Rows = new TFormattedRowModel(SG);
    SG->setModel(Rows);
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->verticalHeader()->hide();
    SG->setWordWrap(true);
    mainColumn_->addWidget(SG, 1);
    body->addLayout(mainColumn_, 1);
    outer->addLayout(body, 1);
    connect(Bkon, &QPushButton::clicked, this, &TVatRegisterWindow::SBkonClick);
    // The virtual method is looked up at the click, so the derived class's version runs although
    // the connection is made in the base constructor.
    connect(PanOp, &TLinkLabel::LinkClicked, this, [this](const QString& code) { PanOpAnchorClick(code); });
}

void TVatRegisterWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

QString TVatRegisterWindow::Cell(int row, int column) const { return Rows->Text(row, column); }

QString TVatRegisterWindow::Title(int column) const { return Rows->Title(column); }

int TVatRegisterWindow::RowCount() const { return Rows->rowCount(); }

int TVatRegisterWindow::CurrentRow() const {
    const QModelIndex at = SG->currentIndex();
    return at.isValid() ? at.row() : -1;
}

void TVatRegisterWindow::SetCurrentRow(int row) {
    if (row < 0 || row >= Rows->rowCount()) return;
    SG->setCurrentIndex(Rows->index(row, 0));
}

// A column without a width of its own gets 70: three titles with widths {30, 0} give 30, hidden
// and 70.
void TVatRegisterWindow::SetColumns(const QStringList& titles, const QList<int>& widths) {
    Rows->SetTitles(titles);
    for (int c = 0; c < titles.size(); ++c) SetColumnWidth(c, c < widths.size() ? widths[c] : 70);
}

void TVatRegisterWindow::SetColumnWidth(int column, int width) {
    SG->setColumnHidden(column, width == 0);
    if (width > 0) SG->setColumnWidth(column, width);
}

void TVatRegisterWindow::SetTitle(int column, const QString& title) { Rows->SetTitle(column, title); }

void TVatRegisterWindow::AlignColumnsRight(const QList<int>& columns) {
    for (int c : columns) Rows->SetColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

// maxLines_ goes back to 1 as well, otherwise one tall cell of an earlier reading would keep the
// rows of later long registers tall.
void TVatRegisterWindow::ClearRows() {
    Rows->Clear();
    maxLines_ = 1;
}

void TVatRegisterWindow::SetRows(int count, std::function<QString(int, int)> text, int lines) {
    Rows->SetRows(count, std::move(text));
    if (count > 0) maxLines_ = std::max(maxLines_, lines);
}

// One more than the breaks: an empty text gives 1 and "a\rb" gives 2. A "\r\n" pair counts as two
// breaks.
int TVatRegisterWindow::LinesOf(const QString& t) { return int(t.count('\r') + t.count('\n')) + 1; }

// The line counts are asked for all rows at once, here, while the texts wait until a cell is
// shown; lines should therefore be cheap and not format anything.
void TVatRegisterWindow::SetRowCells(int count, std::function<QString(int, int)> text,
                                     const std::function<int(int)>& lines, const QList<int>& rightColumns) {
    AlignColumnsRight(rightColumns);
    int most = 1;
    for (int row = 0; row < count; ++row) most = std::max(most, lines(row));
    SetRows(count, std::move(text), most);
}

void TVatRegisterWindow::SetRowsOfTexts(int count, std::function<QStringList(int)> texts,
                                        const std::function<int(int)>& lines, const QList<int>& rightColumns) {
    struct TLastRow {
        int row = -1;
        QStringList texts;
    };
    // The cache is shared through a pointer because std::function may be copied, and its copies
    // then keep one last row. Row -1 matches no real row, so the first cell asked for makes its
    // texts.
    auto last = std::make_shared<TLastRow>();
    SetRowCells(
        count,
        [texts = std::move(texts), last](int row, int column) {
            if (last->row != row) {
                last->texts = texts(row);
                last->row = row;
            }
            return column < last->texts.size() ? last->texts[column] : QString();
        },
        lines, rightColumns);
}

void TVatRegisterWindow::SetRowTexts(QVector<QStringList> rows, const QList<int>& rightColumns) {
    // Both functions below hold the same texts through the shared pointer, so the rows are not
    // copied and live as long as the grid's function does.
    auto texts = std::make_shared<const QVector<QStringList>>(std::move(rows));
    SetRowCells(
        int(texts->size()),
        [texts](int row, int column) {
            const QStringList& r = (*texts)[row];
            return column < r.size() ? r[column] : QString();
        },
        [texts](int row) {
            int lines = 1;
            for (const QString& t : (*texts)[row]) lines = std::max(lines, LinesOf(t));
            return lines;
        },
        rightColumns);
}

int TVatRegisterWindow::AddRow(const QStringList& texts, const QList<int>& rightColumns) {
    AlignColumnsRight(rightColumns);
    for (const QString& t : texts) maxLines_ = std::max(maxLines_, LinesOf(t));
    return Rows->AppendRow(texts);
}

// An invalid colour, which is the default argument, stands for HighlightColour.
void TVatRegisterWindow::MarkTotalRow(int row, const QColor& colour) {
    Rows->SetRowBackground(row, colour.isValid() ? colour : HighlightColour);
}

// With a line spacing of 16 and maxLines_ at 2, each row of a register over 300 rows becomes 16 *
// 2 + 6 = 38 pixels high.
void TVatRegisterWindow::FitRows() {
    // A few rows are fitted one by one; a long register gets the height of its tallest cell
    // for every row, which costs nothing per row.
    if (Rows->rowCount() <= 300)
        SG->resizeRowsToContents();
    else
        SG->verticalHeader()->setDefaultSectionSize(SG->fontMetrics().lineSpacing() * maxLines_ + 6);
}

QDateEdit* TVatRegisterWindow::AddDate(const QString& label, const char* name, const QString& format) {
    auto* d = new QDateEdit(QDate::currentDate(), PanF);
    d->setObjectName(name);
    d->setDisplayFormat(format);
    d->setCalendarPopup(true);
    FilterForm->addRow(label, d);
    return d;
}

QComboBox* TVatRegisterWindow::AddCombo(const QString& label, const char* name) {
    auto* c = new QComboBox(PanF);
    c->setObjectName(name);
    FilterForm->addRow(label, c);
    return c;
}

void TVatRegisterWindow::AddFilterButton(const QString& text) {
    Bflt = new QPushButton(text, PanF);
    Bflt->setObjectName("Bflt");
    Bflt->setAutoDefault(false);
    FilterForm->addRow(Bflt);
    connect(Bflt, &QPushButton::clicked, this, [this] { BuildRegister(); });
}

void TVatRegisterWindow::SetOperations(const QString& html) { PanOp->setText(html); }

QStringList RegisterSymbolsOfKinds(const QString& kinds) {
    QStringList out;
    if (!dane) return out;
    // The kind is looked for as a substring of kinds. Entries with an empty kind are ruled out
    // first, since an empty text is contained in every text.
    for (const DictionaryEntry& e : dane->LV)
        if (e.Pole == "RF" && !e.Nazw2.isEmpty() && kinds.contains(e.Nazw2)) out << e.Nazw;
    return out;
}

// The day within the month does not matter: 17 February 2011 gives 1 and 28 February.
void SetMonthPeriod(QDateEdit* month, QDateEdit* from, QDateEdit* to) {
    from->setDate(FirstDayOfMonth(month->date()));
    to->setDate(LastDayOfMonth(month->date()));
}

}  // namespace trovela
