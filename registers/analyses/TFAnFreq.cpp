/*
 * Shows a grid of clients with their document counts for twelve months, newest month first, and
 * lists the documents of the selected client below it. Showing the window starts a timer; its
 * timeout or the Bflt button leads through BfltClick to LoadClients, whose callback fills SG and
 * then applies the row filter of BfClick. Moving the current cell in SG runs ShowClient. These
 * methods share SG's column layout: 0 caption, 1 to 12 months, 13 alias, 14 info.
 */
#include "registers/analyses/TFAnFreq.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "shell/Tdane.h"

namespace trovela {

using namespace named;

TFAnFreq::TFAnFreq(QWidget* parent)
    : TAnalysisWindow("Analiza", " Regularność sprzedaży i kontaktów z klientem", parent) {
    setObjectName("TFAnFreq");
    PanF->setTitle(" Operacje");
    CBgk = AddFilter("Grupa kl.", Named(new QComboBox(this), "CBgk"));
    CBak = AddFilter("Akwizytor", Named(new QComboBox(this), "CBak"));
    Bflt = AddFilter("", Button(this, "Bflt", "Pokaż"));
    if (dane) {
        dane->FillDictionaryCombo(CBgk, "GK", "", true);
        dane->FillDictionaryCombo(CBak, "AK", "", true);
    }
    PanO->setTitle(" Filtrowanie");
    // The cast is unchecked, so PanO must already have a QVBoxLayout at this point.
    auto* fl = static_cast<QVBoxLayout*>(PanO->layout());
    CBdat = Named(new QCheckBox("Bez sprzedaży od", PanO), "CBdat");
    CBim = Named(new QComboBox(PanO), "CBim");
    CBim->addItems({"miesiąca", "2 miesiący"});
    Bf = Button(PanO, "Bf", "Filtruj");
    fl->addWidget(CBdat);
    fl->addWidget(CBim);
    fl->addWidget(Bf);
    auto* info = new QGroupBox(" Informacja", this);
    auto* il = new QVBoxLayout(info);
    HLB = Named(new QLabel(info), "HLB");
    il->addWidget(HLB);
    Left->insertWidget(2, info);

    // The keys are fixed here for the window's life, so headers and counts share one order; key
    // "202403" gives the abbreviation of month 3 above "2024".
    MonthKeys = RegularityMonthKeys(QDate::currentDate());
    QStringList titles{""};
    QList<int> widths{319};
    for (const QString& k : MonthKeys) {
        titles << MonthAbbrev(k.mid(4, 2).toInt()) + "\n" + k.left(4);
        widths << 35;
    }
    // Columns 13 and 14 have zero width: they only carry the alias and info that ShowClient reads
    // back.
    titles << "" << "";
    widths << 0 << 0;
    SetGridHeader(SG, titles, widths);
    SGd = Named(new TAnalysisTable(this), "SGd");
    SetGridHeader(SGd, {"Nr Faktury", "Z dnia", "Wartość ", "Wal"}, {120, 120, 90, 40});
    Main->addWidget(new QLabel(" Wystawione faktury", this));
    Main->addWidget(SGd);

    T1 = new QTimer(this);
    T1->setSingleShot(true);
    T1->setInterval(3000);
    connect(T1, &QTimer::timeout, this, [this] { BfltClick(); });
    connect(Bflt, &QPushButton::clicked, this, [this] { BfltClick(); });
    connect(Bf, &QPushButton::clicked, this, [this] { BfClick(); });
    connect(SG, &TAnalysisTable::currentCellChanged, this, [this] { ShowClient(); });
}

void TFAnFreq::BfltClick() {
    // Cancels a pending automatic load, so that a click within the three seconds is not followed
    // by a second one.
    T1->stop();
    LoadClients();
}

void TFAnFreq::LoadClients() {
    const QStringList keys = MonthKeys;
    Runner->Run({RegularityClientsJob(),
                 RegularityCountsJob(QDate::currentDate(), CBgk->currentText(),
                                     CBak->currentText())},
                [this, keys](const QList<TSqlRows>& rows, const QString&) {
                    const QList<TRegularityRow> clients =
                        RegularityFrom(rows.value(0), rows.value(1), keys);
                    QList<QStringList> grid;
                    grid.reserve(clients.size());
                    for (const TRegularityRow& c : clients) {
                        QStringList r{c.alias + "\n" + c.name};
                        // A zero count becomes an empty text, which BfClick relies on to recognise
                        // a month without sales.
                        for (int n : c.counts) r << (n ? QString::number(n) : QString());
                        r << c.alias << c.info;
                        grid << r;
                    }
                    FillGrid(SG, grid, 1);
                    for (int c = 1; c <= 12; ++c) {
                        SG->SetColumnAlignment(c, Qt::AlignCenter);
                        SG->SetFilledCellBackground(c, QColor(0xCC, 0xFF, 0xCC));
                    }
                    // The rows are new, so the filter has to be applied to them again.
                    BfClick();
                });
}

void TFAnFreq::ShowClient() {
    const int r = SG->currentRow();
    // Cleared before the row check, so that without a current row no earlier client's details
    // remain.
    SGd->setRowCount(0);
    HLB->clear();
    if (r < 0) return;
    const TSqlJob job = RegularityDocumentsJob(CellText(SG, r, 13));
    TDataSet ds;
    QList<QStringList> rows;
    if (OpenQuery(ds, job.sql, job.params))
        for (; !ds.Eof(); ds.Next())
            rows << QStringList{ds.Str("NrR"), StoredDateToLongText(ds.Str("DWy")),
                                FormatQuantity(ds.Field("Wart")), ds.Str("Wal")};
    FillGrid(SGd, rows, 1);
    // Escaping must come before the line breaks are replaced, otherwise the br tags would be
    // escaped too.
    HLB->setText((CellText(SG, r, 0) + "\n" + CellText(SG, r, 14)).toHtmlEscaped().replace("\n", "<br>"));
}

void TFAnFreq::BfClick() {
    for (int r = 0; r < SG->rowCount(); ++r) {
        bool hide = false;
        if (CBdat->isChecked()) {
            // With counts "" and "3" in columns 1 and 2, the first choice hides the row, while the
            // second keeps it because both months must be empty.
            hide = !CellText(SG, r, 1).isEmpty();
            if (CBim->currentIndex() == 1) hide = hide || !CellText(SG, r, 2).isEmpty();
        }
        SG->setRowHidden(r, hide);
    }
}

void TFAnFreq::showEvent(QShowEvent* event) {
    TAnalysisWindow::showEvent(event);
    // Each showing restarts the countdown, so reopening the window also reloads the clients.
    T1->start();
}

}  // namespace trovela
