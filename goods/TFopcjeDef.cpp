/*
 * Builds the dialog that edits goods features and keeps its three views in step: the feature grid,
 * the value grid of the selected feature and a tree of both. Choosing a feature, in the grid or in
 * the tree, ends in SelectFeature, which stores its id and name and loads its values. Changes go
 * through functions that answer an error text, empty on success, and the views are then read again
 * from storage instead of being patched. The value panel keeps ids of its own, so it saves to the
 * feature it was opened for.
 */
#include "goods/TFopcjeDef.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Ids.h"
#include "core/Ui.h"

namespace trovela {

namespace {
// The titles fix the number of columns. The grid takes no typing; changes come through the link
// labels put into its last column.
QTableWidget* Table(QWidget* parent, const char* name, const QStringList& titles) {
    auto* t = new QTableWidget(0, titles.size(), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(titles);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}
// The href letters come back from linkActivated as the anchor that FeatureAnchor and ValueAnchor
// compare, so a letter changed here must be changed there as well.
const char kFeatureLinks[] = "<a href=\"Z\">Zmień</a>    <a href=\"U\">Usuń</a>    <a href=\"W\">Dodaj Wartość</a>";
const char kValueLinks[] = "<a href=\"Z\">Zmień</a>    <a href=\"U\">Usuń</a>";
}  // namespace

TFopcjeDef::TFopcjeDef(QWidget* parent) : QDialog(parent) {
    setObjectName("TFopcjeDef");
    setWindowTitle("Definiowanie cech");
    auto* h = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    LVo = Table(this, "LVo", {"Cecha", "Akcja"});
    LVo->setColumnWidth(0, 180);
    left->addWidget(LVo, 1);
    Bdopc = new QPushButton("Dodaj nową cechę", this);
    Bdopc->setObjectName("Bdopc");
    Bdopc->setAutoDefault(false);
    left->addWidget(Bdopc);
    h->addLayout(left, 2);
    auto* mid = new QVBoxLayout;
    Lcecha = new QLabel(this);
    Lcecha->setObjectName("Lcecha");
    mid->addWidget(Lcecha);
    LVw = Table(this, "LVw", {"Kolejność", "Wartości cechy", "Akcja"});
    mid->addWidget(LVw, 1);
    BdodWa = new QPushButton("Dodaj wartość", this);
    BdodWa->setObjectName("BdodWa");
    BdodWa->setAutoDefault(false);
    mid->addWidget(BdodWa);
    Pan = new QFrame(this);
    Pan->setObjectName("Pan");
    Pan->setFrameShape(QFrame::StyledPanel);
    auto* pl = new QGridLayout(Pan);
    Lpan = new QLabel(Pan);
    pl->addWidget(Lpan, 0, 0, 1, 3);
    pl->addWidget(new QLabel("Kolejność", Pan), 1, 0);
    Enr = new QSpinBox(Pan);
    Enr->setObjectName("Enr");
    Enr->setRange(-9999, 9999);
    Enr->setValue(1);
    pl->addWidget(Enr, 1, 1);
    pl->addWidget(new QLabel("Wartość", Pan), 2, 0);
    Ewar = new QLineEdit(Pan);
    Ewar->setObjectName("Ewar");
    Ewar->setMaxLength(50);
    pl->addWidget(Ewar, 2, 1, 1, 2);
    BZap = new QPushButton("  Zapisz", Pan);
    BZap->setObjectName("BZap");
    BZap->setAutoDefault(false);
    pl->addWidget(BZap, 3, 1);
    Lzamknij = new QLabel("<a href=\"X\">zamknij</a>", Pan);
    Lzamknij->setObjectName("Lzamknij");
    pl->addWidget(Lzamknij, 3, 2);
    Pan->hide();
    mid->addWidget(Pan);
    h->addLayout(mid, 3);
    auto* right = new QVBoxLayout;
    TVg = new QTreeWidget(this);
    TVg->setObjectName("TVg");
    TVg->setHeaderLabel(" Cechy i wartości ");
    TVg->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* addFeature = new QAction("Dodaj opcję", TVg);
    auto* addValue = new QAction("Dodaj wartość do opcji", TVg);
    TVg->addAction(addFeature);
    TVg->addAction(addValue);
    right->addWidget(TVg, 1);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    Bkon->setAutoDefault(false);
    right->addWidget(Bkon);
    h->addLayout(right, 2);
    resize(1100, 650);

    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    connect(Bdopc, &QPushButton::clicked, this, &TFopcjeDef::BdopcClick);
    connect(addFeature, &QAction::triggered, this, &TFopcjeDef::BdopcClick);
    connect(BdodWa, &QPushButton::clicked, this, [this] {
        if (selectedId_.isEmpty()) {
            ShowNotice("Wskaż cechę na liście");
            return;
        }
        // A fresh id, the feature's id and name, an empty value and order number 1 fill the panel.
        // Nothing is stored until BZapClick, so closing the panel drops the new value.
        OpenValueEditor({NewRecordId("P"), selectedId_, selectedName_, QString(), 1});
    });
    connect(addValue, &QAction::triggered, this, [this] { BdodWa->click(); });
    connect(BZap, &QPushButton::clicked, this, &TFopcjeDef::BZapClick);
    connect(Lzamknij, &QLabel::linkActivated, this, [this] {
        Ewar->clear();
        Enr->setValue(1);
        Lpan->clear();
        Pan->hide();
    });
    connect(LVo, &QTableWidget::currentCellChanged, this, [this](int row) { SelectFeature(row); });
    connect(TVg, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
        // Clearing the tree reports a null item and the root has no parent; neither stands for a
        // feature. Value nodes carry the name of their feature too, so choosing a value selects
        // its feature in the grid.
        if (!it || !it->parent()) return;
        const QString name = it->data(0, Qt::UserRole).toString();
        for (int r = 0; r < features_.size(); ++r)
            if (features_[r].name == name) LVo->setCurrentCell(r, 0);
    });
}

void TFopcjeDef::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    LoadFeatures();
    // Needs features_ filled first: moving to row 0 runs SelectFeature, which looks the row up in
    // that list and loads its values.
    if (!features_.isEmpty()) LVo->setCurrentCell(0, 0);
    BuildTree();
}

void TFopcjeDef::LoadFeatures() {
    features_ = LoadFeatureNames();
    // Changing the row count can move the current cell. With the signals blocked, a reload does
    // not run SelectFeature halfway and leaves the stored selection as it was.
    const QSignalBlocker b(LVo);
    LVo->setRowCount(features_.size());
    for (int r = 0; r < features_.size(); ++r) {
        LVo->setItem(r, 0, new QTableWidgetItem(features_[r].name));
        auto* links = new QLabel(kFeatureLinks, LVo);
        // The row number is captured, not the feature. It stays right because each reload makes
        // new labels for the rows, and FeatureAnchor still checks the range.
        connect(links, &QLabel::linkActivated, this, [this, r](const QString& a) { FeatureAnchor(r, a); });
        LVo->setCellWidget(r, 1, links);
    }
}

void TFopcjeDef::SelectFeature(int row) {
    // The grid reports row -1 when it has no current cell; the former selection is then kept.
    if (row < 0 || row >= features_.size()) return;
    selectedId_ = features_[row].id;
    selectedName_ = features_[row].name;
    Lcecha->setText("<b>" + selectedName_ + "</b>");
    LoadValues();
}

void TFopcjeDef::LoadValues() {
    // A null name means that no feature is selected, which is the state clear() leaves after a
    // deletion; the grid is then emptied without a query.
    values_ = selectedName_.isNull() ? QList<FeatureRow>() : LoadFeatureValues(selectedName_);
    LVw->setRowCount(values_.size());
    for (int r = 0; r < values_.size(); ++r) {
        LVw->setItem(r, 0, new QTableWidgetItem(QString::number(values_[r].nr)));
        LVw->setItem(r, 1, new QTableWidgetItem(values_[r].value));
        auto* links = new QLabel(kValueLinks, LVw);
        connect(links, &QLabel::linkActivated, this, [this, r](const QString& a) { ValueAnchor(r, a); });
        LVw->setCellWidget(r, 2, links);
    }
}

void TFopcjeDef::BuildTree() {
    TVg->clear();
    auto* root = new QTreeWidgetItem(TVg, {"Cechy towarów"});
    QTreeWidgetItem* feature = nullptr;
    // Relies on the order of the rows: number 0 opens a feature and the rows after it become its
    // values. Rows numbered 0, 1, 2, 0 give one feature with two children and then a second
    // feature. A value that comes before the first feature has no node to hang on and is skipped.
    for (const FeatureRow& r : LoadFeatureTree()) {
        if (r.nr == 0) {
            feature = new QTreeWidgetItem(root, {r.name});
        } else if (feature) {
            new QTreeWidgetItem(feature, {r.value});
        } else {
            continue;
        }
        (r.nr == 0 ? feature : feature->child(feature->childCount() - 1))->setData(0, Qt::UserRole, r.name);
    }
    TVg->expandAll();
}

void TFopcjeDef::BdopcClick() {
    const std::optional<QString> name = InputBox("Dodawanie nowej cechy", "Podaj nazwę");
    // No value means the box was cancelled, which is different from an empty name; an empty name
    // goes on to AddFeature.
    if (!name) return;
    const QString error = AddFeature(*name);
    if (!error.isEmpty()) ShowNotice(error);
    else {
        values_.clear();
        LVw->setRowCount(0);
        LoadFeatures();
    }
    BuildTree();
}

void TFopcjeDef::FeatureAnchor(int row, const QString& anchor) {
    if (row < 0 || row >= features_.size()) return;
    LVo->setCurrentCell(row, 0);
    // A copy, because features_ is replaced by LoadFeatures while the row's data is still wanted
    // for the dialog and the storage call.
    const FeatureRow f = features_[row];
    if (anchor == "Z") {
        const std::optional<QString> name = InputBox("Zmiana cechy", "Podaj nazwę opcji", f.name);
        if (!name) return;
        const QString error = RenameFeature(f.name, *name);
        if (!error.isEmpty()) ShowNotice(error);
        selectedName_ = *name;
        LoadFeatures();
        LoadValues();
        BuildTree();
    } else if (anchor == "U") {
        if (AskYesNoDefaultNo("Usunąć opcję ?") != mrYes) return;
        const QString error = DeleteFeature(f.name);
        if (!error.isEmpty()) ShowNotice(error);
        values_.clear();
        LVw->setRowCount(0);
        // With the selection cleared, "Dodaj wartość" asks for a feature again instead of adding a
        // value to the deleted one.
        selectedId_.clear();
        selectedName_.clear();
        LoadFeatures();
        BuildTree();
    } else if (anchor == "W") {
        OpenValueEditor({NewRecordId("P"), f.id, f.name, QString(), 1});
    }
}

void TFopcjeDef::ValueAnchor(int row, const QString& anchor) {
    if (row < 0 || row >= values_.size()) return;
    // Copied, since LoadValues replaces values_.
    const FeatureRow v = values_[row];
    if (anchor == "Z") {
        OpenValueEditor(v);
    } else if (anchor == "U") {
        if (AskYesNoDefaultNo("Usunąć opcję ?") != mrYes) return;
        const QString error = DeleteFeatureValue(v.id);
        if (!error.isEmpty()) ShowNotice(error);
        LoadValues();
    }
}

void TFopcjeDef::OpenValueEditor(const FeatureRow& value) {
    editId_ = value.id;
    editDoId_ = value.doId;
    Lpan->setText("Wartość dla cechy <b>" + value.name + "</b>");
    // The plain name is kept as a property because the label's text has markup around it;
    // BZapClick reads it back from here.
    Lpan->setProperty("feature", value.name);
    Enr->setValue(value.nr);
    Ewar->setText(value.value);
    Pan->show();
    Ewar->setFocus();
}

void TFopcjeDef::BZapClick() {
    // Saves nothing unless the panel is open with a record id set by OpenValueEditor.
    if (!Pan->isVisible() || editId_.isEmpty()) return;
    const QString error =
        SaveFeatureValue(editId_, editDoId_, Lpan->property("feature").toString(), Enr->value(), Ewar->text());
    // On failure the panel stays open with what was typed, so it can be corrected and saved again.
    if (!error.isEmpty()) {
        ShowNotice(error);
        return;
    }
    Pan->hide();
    LoadValues();
    Ewar->clear();
    Enr->setValue(1);
    BuildTree();
}

}  // namespace trovela
