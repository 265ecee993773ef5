/*
 * Lets the user recount the stock counters, see the goods cards that differ and write the counted
 * values back. A check runs under a progress window. Only a successful one replaces Last, and the
 * summary text and the repair button are then set from it. The grid model does not copy the rows:
 * it points into Last.differences, so it has to be detached while Last is assigned. A repair works
 * on the list of the last check and ends by running the check again.
 */
#include "database/TFkoStan.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "database/ProgressWindow.h"

namespace trovela {

namespace {
const QStringList& Titles() {
    static const QStringList t{"Kod",     "Mag",  "Nazwa",         "Stan BO",      "Przychód",
                               "Rozchód", "Stan", "Przychód dok.", "Rozchód dok.", "Stan dok."};
    return t;
}
}  // namespace

// The list is borrowed, so it must outlive the model or be taken away with nullptr, which shows as
// an empty grid. The reset is needed even when the same pointer comes back, because the list
// behind it may have changed.
void TStockDifferenceModel::SetRows(const QList<StockDifference>* rows) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

int TStockDifferenceModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell, and the cells of a flat table have no children.
    return parent.isValid() || !rows_ ? 0 : int(rows_->size());
}

int TStockDifferenceModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(Titles().size());
}

QVariant TStockDifferenceModel::data(const QModelIndex& index, int role) const {
    if (!rows_ || !index.isValid() || index.row() >= rows_->size()) return {};
    const StockDifference& d = rows_->at(index.row());
    // Columns 0 to 2 hold text and keep the view's own alignment; the quantities from column 3 on
    // line up on the right.
    if (role == Qt::TextAlignmentRole && index.column() >= 3)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case 0:
            return d.kod;
        case 1:
            return d.mag;
        case 2:
            return d.nazw;
        case 3:
            return FormatQuantity(d.bo);
        case 4:
            return FormatQuantity(d.pz);
        case 5:
            return FormatQuantity(d.ro);
        case 6:
            return FormatQuantity(d.stan);
        case 7:
            return FormatQuantity(d.pzDocs);
        case 8:
            return FormatQuantity(d.roDocs);
        case 9:
            return FormatQuantity(d.StanDocs());
    }
    return {};
}

QVariant TStockDifferenceModel::headerData(int section, Qt::Orientation o, int role) const {
    // Everything else goes to the base class, which numbers the rows from 1 in the vertical
    // header.
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < Titles().size())
        return Titles().at(section);
    return QAbstractTableModel::headerData(section, o, role);
}

TFkoStan::TFkoStan(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Kontrola");
    resize(1000, 560);
    auto* body = new QVBoxLayout(this);
    Linfo = new QLabel(
        "Kontrola stanów magazynowych: stany w kartotece towarów porównane z "
        "ruchami zapisanymi w dokumentach.",
        this);
    Linfo->setWordWrap(true);
    body->addWidget(Linfo);
    SG = new QTableView(this);
    model_ = new TStockDifferenceModel(this);
    model_->SetRows(&Last.differences);
    SG->setModel(model_);
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->verticalHeader()->setDefaultSectionSize(22);
    SG->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    body->addWidget(SG, 1);
    auto* buttons = new QHBoxLayout;
    Bspr = new QPushButton("Sprawdź stany", this);
    Bpopr = new QPushButton("Popraw stany", this);
    Bpopr->setEnabled(false);
    Bkon = new QPushButton("Zamknij", this);
    buttons->addWidget(Bspr);
    buttons->addWidget(Bpopr);
    buttons->addStretch();
    buttons->addWidget(Bkon);
    body->addLayout(buttons);
    connect(Bspr, &QPushButton::clicked, this, &TFkoStan::BsprClick);
    connect(Bpopr, &QPushButton::clicked, this, &TFkoStan::BpoprClick);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
}

void TFkoStan::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Last stays with the dialog between showings, so the button is set again from it each time.
    Bpopr->setEnabled(!Last.differences.isEmpty());
}

void TFkoStan::BsprClick() {
    StockCheckResult r;
    {
        // The block ends the progress window and the busy cursor before a notice can open.
        TProgressWindow progress(this, "Kontrola stanów");
        BusyCursor busy;
        r = CheckStock(0, [&](const QString& step, int pct) { return progress.Step(step, pct); });
    }
    if (!r.ok) {
        // A check the user cancelled ends without a notice. Either way Last and the grid keep the
        // result of the check before.
        if (!r.cancelled) ShowNotice("Kontrola nie powiodła się." + QString("\n\n") + r.error);
        return;
    }
    // The assignment replaces the list the model points into. Without the detaching, the view
    // could ask for rows by the old count while the list is already another.
    model_->SetRows(nullptr);
    Last = r;
    model_->SetRows(&Last.differences);
    ShowResult();
}

void TFkoStan::ShowResult() {
    QString t = QString("Sprawdzono %1 pozycji kartoteki i %2 pozycji dokumentów. ")
                    .arg(Last.cards)
                    .arg(Last.lines);
    t += Last.differences.isEmpty()
             ? QString("Stany są zgodne z dokumentami.")
             : QString("Stany niezgodne z dokumentami: %1.").arg(Last.differences.size());
    // Counts lines and codes separately: two codes with 3 and 5 lines are told as 8 lines (2
    // codes). They do not enable the repair, which goes by the differences alone.
    if (!Last.withoutCard.isEmpty()) {
        int lines = 0;
        for (const auto& w : Last.withoutCard) lines += w.lines;
        t += QString(" Pozycje dokumentów bez kartoteki: %1 (kodów %2).")
                 .arg(lines)
                 .arg(Last.withoutCard.size());
    }
    Linfo->setText(t);
    Bpopr->setEnabled(!Last.differences.isEmpty());
}

void TFkoStan::BpoprClick() {
    if (Last.differences.isEmpty()) return;
    if (AskYesNoDefaultNo(QString("Czy poprawić stany %1 pozycji kartoteki według dokumentów ?")
                              .arg(Last.differences.size())) != mrYes)
        return;
    StockRepairResult r;
    {
        BusyCursor busy;
        r = RepairStock(Last.differences);
    }
    if (!r.ok) {
        ShowNotice("Nie poprawiono stanów." + QString("\n\n") + r.error);
        return;
    }
    ShowNotice(QString("Poprawiono stany %1 pozycji kartoteki.").arg(r.cards));
    // The new check reads the counters back, so the grid and the button show what the repair left.
    BsprClick();
}

}  // namespace trovela
