/*
 * Builds one SELECT over the goods table from the side list and the filter controls, and copies
 * the chosen row into plain fields for the caller. FormShow empties those fields and fills the
 * side list, which also requests the first reading of the goods; later filter changes call
 * Refresh. PickRow takes the values from the current row, and done drops them again unless the
 * result is an acceptance.
 */
#include "goods/TFwybTow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Ui.h"
#include "shell/Tdane.h"

namespace trovela {

TFwybTow::TFwybTow(QWidget* parent) : TListWindow(parent) {
    setWindowTitle("Wybór towarów");
    Lh->setText("<b>Wybór towarów</b>");
    Esz->hide();
    Rg = new QRadioButton("Grupy", this);
    Rg->setObjectName("Rg");
    Rg->setChecked(true);
    Rp = new QRadioButton("Producenci", this);
    Rp->setObjectName("Rp");
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    CBidx->addItems({"wg Kodu towaru", "wg Nazwy", "wg Nr katalogowego"});
    CBWG = new QCheckBox("Tylko Wyroby Gotowe", this);
    CBWG->setObjectName("CBWG");
    CBWG->setChecked(true);
    FilterBar->addWidget(Rg);
    FilterBar->addWidget(Rp);
    FilterBar->addWidget(CBidx);
    FilterBar->addWidget(CBWG);
    FilterBar->addStretch(1);

    // Searches the inherited body for the row layout that holds the grid, so that the side list
    // can stand to the left of it. indexOf gives -1 for a layout without the grid.
    QHBoxLayout* middle = nullptr;
    for (int i = 0; i < Body->count() && !middle; ++i) {
        auto* l = qobject_cast<QHBoxLayout*>(Body->itemAt(i)->layout());
        if (l && l->indexOf(DBG) >= 0) middle = l;
    }
    LB = new QListWidget(this);
    LB->setObjectName("LB");
    LB->setMaximumWidth(200);
    if (middle) middle->insertWidget(0, LB);

    SetColumns({
        {.field = "Kod", .caption = "Kod / Nazwa towaru", .width = 320,
         .text = [](const TSqlRow& r) { return r.Str("Kod") + "\n" + r.Str("Nazw"); }},
        {.field = "Gr", .caption = "Grupa/Prod. ", .width = 180,
         .text = [](const TSqlRow& r) { return r.Str("Gr") + "\n" + r.Str("Pr"); }},
    });

    connect(Rg, &QRadioButton::clicked, this, [this] { FillSideList(); });
    connect(Rp, &QRadioButton::clicked, this, [this] { FillSideList(); });
    connect(LB, &QListWidget::itemClicked, this, [this] { Refresh(); });
    connect(CBidx, &QComboBox::activated, this, [this] { Refresh(); });
    connect(CBWG, &QCheckBox::clicked, this, [this] { Refresh(); });
}

void TFwybTow::FillSideList() {
    LB->clear();
    const bool groups = !Rp->isChecked();
    LB->addItem(groups ? "** WSZYSTKIE **" : "** WSZYSCY **");
    if (dane) {
        // FillDictionaryCombo writes into a combo box, so a temporary one collects the entries and
        // their texts are copied to LB after the "all" line.
        QComboBox entries;
        dane->FillDictionaryCombo(&entries, groups ? "GT" : "PR");
        for (int i = 0; i < entries.count(); ++i) LB->addItem(entries.itemText(i));
    }
    // Selecting a row in code does not emit itemClicked, so Refresh has to be called here
    // explicitly.
    LB->setCurrentRow(0);
    Refresh();
}

void TFwybTow::LoadList() {
    BusyCursorOn();
    // A row whose Anul is NULL is left out too, since the comparison is then not true.
    QString sql = "SELECT * FROM " + Tab("towary") + " WHERE Anul<>?";
    QVariantList p{"T"};
    if (CBWG->isChecked()) {
        sql += " AND WG=?";
        p << "W";
    }
    // Row 0 is the "all" line and -1 means no current line; both leave the list unfiltered.
    if (LB->currentRow() > 0) {
        sql += Rp->isChecked() ? " AND Pr=?" : " AND Gr=?";
        p << LB->currentItem()->text();
    }
    const int idx = CBidx->currentIndex();
    // ID breaks ties between equal keys, so their order stays fixed. Index 2, for example, gives
    // "ORDER BY Kat, ID".
    sql += QString(" ORDER BY ") + (idx == 1 ? "Nazw" : idx == 2 ? "Kat" : "Kod") + ", ID";
    Model->SetQuery(sql, p);
    BusyCursorOff();
}

void TFwybTow::FormShow() {
    Bwyb->setVisible(true);
    PickMode = true;
    ID.clear(); Kod.clear(); Nazw.clear(); Mag.clear(); JM.clear(); NVAT.clear();
    Cz = CN1 = CB1 = 0;
    FillSideList();
    if (Model->rowCount() > 0 && CurrentRow() < 0) SelectRow(0);
}

QVariant TFwybTow::ListValue(const QString& field) const {
    const int r = CurrentRow();
    return r < 0 ? QVariant() : Model->Value(r, field);
}

// The id is only tested for being empty; the values come from the current row, so the two must
// mean the same row.
bool TFwybTow::PickRow(const QString& id) {
    const int r = CurrentRow();
    if (r < 0 || id.isEmpty()) return false;
    const TSqlRow row = Model->Row(r);
    ID = row.Str("ID");
    Kod = row.Str("Kod");
    Nazw = row.Str("Nazw");
    Mag = row.Str("Mag");
    JM = row.Str("JM");
    NVAT = row.Str("NVat");
    Cz = row.Float("Cz");
    CN1 = row.Float("CN1");
    CB1 = row.Float("CB1");
    return true;
}

void TFwybTow::done(int result) {
    if (result != QDialog::Accepted) {
        ID.clear(); Kod.clear(); Nazw.clear(); Mag.clear(); JM.clear(); NVAT.clear();
        Cz = CN1 = CB1 = 0;
    }
    TListWindow::done(result);
}

}  // namespace trovela
