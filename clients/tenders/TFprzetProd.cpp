/*
 * Shows a two-pane picker: the left list LV holds the goods a search found, the right list LVw
 * holds the goods chosen, with quantity and price. Search refills LV from the goods table,
 * BwybClick copies the current row into LVw, and BusClick and BuswClick take rows out again. The
 * lists are tied by the text of column 0, the code, through which LV's tick and quantity mirror
 * the choice. Nothing reaches the database until SBkonClick passes LVw to AppendTenderProducts.
 */
#include "clients/tenders/TFprzetProd.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "clients/tenders/Tenders.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"

namespace trovela {

TFprzetProd::TFprzetProd(QWidget* parent) : QDialog(parent) {
    setObjectName("TFprzetProd");
    setWindowTitle("Produkty");
    resize(1000, 600);
    auto* v = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    L2 = new QLabel(this);
    L2->setObjectName("L2");
    SBkon = new QPushButton("Zakończ", this);
    SBkon->setObjectName("SBkon");
    head->addWidget(L2, 1);
    head->addWidget(SBkon);
    v->addLayout(head);
    auto* body = new QHBoxLayout;
    v->addLayout(body, 1);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 1);
    auto* search = new QHBoxLayout;
    Esz = new QLineEdit(this);
    Esz->setObjectName("Esz");
    Lsz = new TLinkLabel(HtmlLink("KOD", "Kod"), this);
    Lsz->setObjectName("Lsz");
    Lszn = new TLinkLabel(HtmlLink("NAZW", "Nazwa"), this);
    Lszn->setObjectName("Lszn");
    Lii = new QLabel("(0)", this);
    Lii->setObjectName("Lii");
    for (QWidget* w : {static_cast<QWidget*>(Esz), static_cast<QWidget*>(Lsz),
                       static_cast<QWidget*>(Lszn), static_cast<QWidget*>(Lii)})
        search->addWidget(w);
    left->addLayout(search);
    LV = new QTreeWidget(this);
    LV->setObjectName("LV");
    LV->setRootIsDecorated(false);
    LV->setHeaderLabels({"Kod", "Nazwa", "ilość"});
    LV->setColumnHidden(2, true);
    left->addWidget(LV, 1);
    Lnaz = new QLabel(this);
    Lnaz->setObjectName("Lnaz");
    left->addWidget(Lnaz);
    auto* entry = new QHBoxLayout;
    Ei = new QLineEdit("0", this);
    Ei->setObjectName("Ei");
    MakeNumberField(Ei, true);
    Ec = new QLineEdit("0,00", this);
    Ec->setObjectName("Ec");
    MakeNumberField(Ec);
    Bwyb = new QPushButton("Zapisz", this);
    Bwyb->setObjectName("Bwyb");
    entry->addWidget(new QLabel("Ilość", this));
    entry->addWidget(Ei);
    entry->addWidget(new QLabel("Cena", this));
    entry->addWidget(Ec);
    entry->addWidget(Bwyb);
    left->addLayout(entry);
    auto* chosenHead = new QHBoxLayout;
    chosenHead->addWidget(new QLabel("Wybrane pozycje", this));
    Liiw = new QLabel("(0)", this);
    Liiw->setObjectName("Liiw");
    chosenHead->addWidget(Liiw);
    Bus = new QPushButton("Usuń", this);
    Bus->setObjectName("Bus");
    Busw = new QPushButton("Usuń wszystkie", this);
    Busw->setObjectName("Busw");
    chosenHead->addWidget(Bus);
    chosenHead->addWidget(Busw);
    right->addLayout(chosenHead);
    LVw = new QTreeWidget(this);
    LVw->setObjectName("LVw");
    LVw->setRootIsDecorated(false);
    LVw->setHeaderLabels({"Kod", "Nazwa", "ilość", "Cena", "ID"});
    LVw->setColumnHidden(4, true);
    right->addWidget(LVw, 1);
    // Enter in a QDialog clicks an auto-default button, so without this the Enter that moves from
    // Ei to Ec could also press one of these.
    for (QPushButton* b : {SBkon, Bwyb, Bus, Busw}) b->setAutoDefault(false);

    connect(Lsz, &TLinkLabel::LinkClicked, this, [this] { Search("KOD"); });
    connect(Lszn, &TLinkLabel::LinkClicked, this, [this] { Search("NAZW"); });
    connect(Esz, &QLineEdit::returnPressed, this, [this] { Search(SearchMode); });
    connect(LV, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        Lnaz->setText(item ? item->text(1) : QString());
    });
    connect(LV, &QTreeWidget::itemDoubleClicked, this, [this] { Ei->setFocus(); });
    connect(LV, &QTreeWidget::itemClicked, this, [this] { Ei->setFocus(); });
    connect(Ei, &QLineEdit::returnPressed, this, [this] { Ec->setFocus(); });
    connect(Ec, &QLineEdit::returnPressed, this, &TFprzetProd::BwybClick);
    connect(Bwyb, &QPushButton::clicked, this, &TFprzetProd::BwybClick);
    connect(Bus, &QPushButton::clicked, this, &TFprzetProd::BusClick);
    connect(Busw, &QPushButton::clicked, this, &TFprzetProd::BuswClick);
    connect(SBkon, &QPushButton::clicked, this, &TFprzetProd::SBkonClick);
}

// In mode "N" the choice starts empty at a show. OpenMode and TenderNr have to be set before it,
// because they are read here.
void TFprzetProd::showEvent(QShowEvent* event) {
    L2->setText("<b>Produkty do przetargu " + HtmlText(TenderNr) + "</b>");
    if (OpenMode == "N") {
        Ei->setText("0");
        Ec->setText("0,00");
        LVw->clear();
    }
    UpdateCounters();
    QDialog::showEvent(event);
}

void TFprzetProd::UpdateCounters() {
    Lii->setText("(" + QString::number(LV->topLevelItemCount()) + ")");
    Liiw->setText("(" + QString::number(LVw->topLevelItemCount()) + ")");
}

// An empty search text leaves the list, the mode and the link colours as they were. Otherwise mode
// just picks one of two fixed column names, and the typed text goes in as a parameter matched from
// the start of that column.
void TFprzetProd::Search(const QString& mode) {
    if (Esz->text().isEmpty()) return;
    SearchMode = mode;
    Lsz->setText(mode == "KOD" ? "<b><u><font color=\"red\">" + HtmlLink("KOD", "Kod") + "</font></u></b>"
                               : "<u>" + HtmlLink("KOD", "Kod") + "</u>");
    Lszn->setText(mode == "NAZW"
                      ? "<b><u><font color=\"red\">" + HtmlLink("NAZW", "Nazwa") + "</font></u></b>"
                      : "<u>" + HtmlLink("NAZW", "Nazwa") + "</u>");
    LV->clear();
    const QString column = mode == "KOD" ? "Kod" : "Nazw";
    TDataSet ds;
    if (OpenQuery(ds,
                  "SELECT Kod, Nazw FROM " + Tab("towar") + " WHERE " + LikeCI(column) +
                      " ORDER BY " + column + ", ID",
                  {LikePattern(Esz->text(), LikeMode::StartsWith)})) {
        for (; !ds.Eof(); ds.Next()) {
            auto* item = new QTreeWidgetItem(LV, {ds.Str("Kod"), ds.Str("Nazw"), "0"});
            // The fresh row starts at "0"; if its code is already chosen, it takes over the chosen
            // quantity and the tick, which a new search would otherwise lose.
            for (int i = 0; i < LVw->topLevelItemCount(); ++i)
                if (LVw->topLevelItem(i)->text(0) == item->text(0)) {
                    item->setText(2, LVw->topLevelItem(i)->text(2));
                    item->setIcon(0, style()->standardIcon(QStyle::SP_DialogApplyButton));
                }
        }
    }
    UpdateCounters();
}

// Choosing a code twice overwrites its row in LVw instead of adding a second: 5 pieces and then 3
// leave 3. A hint from NumberHint, a zero or a negative number ends the call without a change, so
// quantity and price both have to be above 0.
void TFprzetProd::BwybClick() {
    QTreeWidgetItem* item = LV->currentItem();
    if (!item) return;
    if (NumberHint(Ei->text(), true).size() || NumberHint(Ec->text()).size()) return;
    const double qty = FieldNumber(Ei), price = FieldNumber(Ec);
    if (qty <= 0 || price <= 0) return;
    item->setIcon(0, style()->standardIcon(QStyle::SP_DialogApplyButton));
    QTreeWidgetItem* chosen = nullptr;
    for (int i = 0; i < LVw->topLevelItemCount(); ++i)
        if (LVw->topLevelItem(i)->text(0) == item->text(0)) chosen = LVw->topLevelItem(i);
    if (!chosen) chosen = new QTreeWidgetItem(LVw, {item->text(0), item->text(1)});
    chosen->setText(2, FormatAmount(qty));
    chosen->setText(3, FormatAmount(price));
    item->setText(2, FormatAmount(qty));
    UpdateCounters();
    Ei->setText("0");
    Ec->setText("0,00");
    LV->setFocus();
}

// Rows of LV with the same code go back to "0" and lose the tick. This has to come before the
// delete, since the code is read from the chosen row; deleting a QTreeWidgetItem also takes it out
// of its tree.
void TFprzetProd::BusClick() {
    QTreeWidgetItem* chosen = LVw->currentItem();
    if (!chosen) return;
    for (int i = 0; i < LV->topLevelItemCount(); ++i)
        if (LV->topLevelItem(i)->text(0) == chosen->text(0)) {
            LV->topLevelItem(i)->setText(2, "0");
            LV->topLevelItem(i)->setIcon(0, QIcon());
        }
    delete chosen;
    UpdateCounters();
}

void TFprzetProd::BuswClick() {
    LVw->clear();
    for (int i = 0; i < LV->topLevelItemCount(); ++i) {
        LV->topLevelItem(i)->setText(2, "0");
        LV->topLevelItem(i)->setIcon(0, QIcon());
    }
    UpdateCounters();
}

// Closes with reject() even after a successful save, so the dialog's result doesn't tell the
// caller whether products were stored. If the append fails, the dialog stays open and LVw keeps
// the choice. An empty choice, or a mode other than "N", closes without writing.
void TFprzetProd::SBkonClick() {
    if (OpenMode == "N" && LVw->topLevelItemCount() > 0) {
        QList<TTenderProduct> products;
        for (int i = 0; i < LVw->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = LVw->topLevelItem(i);
            // Quantity and price are read back from the displayed texts, so they carry just the
            // decimals FormatAmount wrote.
            products << TTenderProduct{it->text(0), it->text(1), VariantToFloat(it->text(2)),
                                       VariantToFloat(it->text(3))};
        }
        if (!AppendTenderProducts(TenderNr.trimmed().toLongLong(), products)) {
            ShowNotice(LastExecError);
            return;
        }
    }
    reject();
}

void TFprzetProd::keyPressEvent(QKeyEvent* event) {
    // Keys that Ei and Ec leave unhandled stop here; further down, a letter would move the focus
    // to Esz in the middle of an entry.
    if (Ei->hasFocus() || Ec->hasFocus()) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape drops the choice, as only SBkonClick writes it.
        reject();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (LV->hasFocus())
            BwybClick();
        else
            Search(SearchMode);
        return;
    }
    // Typing elsewhere starts a search text: with Esz empty, "a" puts "a" there and the cursor
    // behind it, while text already in Esz stays. Just ASCII letters, digits, space, hyphen, dot
    // and backspace do this. The size test has to come first because t may be empty.
    const QString t = event->text();
    if (t.size() == 1 && (t[0].isLetterOrNumber() || QString(" -.\b").contains(t[0])) &&
        t[0].unicode() < 128 && !Esz->hasFocus()) {
        Esz->setFocus();
        if (Esz->text().isEmpty() && t[0] != '\b') Esz->setText(t);
        Esz->end(false);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace trovela
