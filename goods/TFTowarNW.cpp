/*
 * Builds the SQL of a paged goods list from the filter controls and keeps the user's ticks apart
 * from it, as a set of IDs. LoadGoods refreshes through the base class, and LoadList leaves its
 * query in ListSql, which the search reuses to find a row's position without narrowing the list.
 * SearchMode decides the sort column, so it must be set before a load. On closing, BwybClick walks
 * the list and turns the ticked IDs into the result properties, which FormShow empties at the next
 * opening.
 */
#include "goods/TFTowarNW.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "database/SearchIndex.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// These are the positions of the columns in SetColumns, so both lists have to change together.
// LoadList also relies on name, code and catalogue number standing at 1, 2 and 3.
enum Col { cTick, cNazw, cKod, cKat, cCN, cNVat, cCB, cCz, cCzB, cJM, cAkcja, cID };

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
const QColor kModeColour(0xFF, 0xFF, 0xAA);  // $AAFFFF
const QColor kTypedColour(0xCC, 0xFF, 0xCC);

// The keys of each map in TickedRows. They are read from the list's own rows, including fields
// that have no column, so the query has to select them all.
const QStringList kRowFields = {"ID",  "Kod", "Nazw", "Kat", "CN1", "CB1", "CN2", "CB2", "CN3",
                                "CB3", "NVat", "Cz", "CzB", "JM",  "Gr",  "Wal", "Opis"};

void Colour(QLineEdit* e, const QColor& c) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, c);
    e->setPalette(p);
}

}  // namespace

TFTowarNW::TFTowarNW(QWidget* parent) : TListWindow(parent) {
    setWindowTitle("Towary i Usługi");
    setWindowState(Qt::WindowMaximized);
    Lh->setText("<b> Wybierz towar i Usługę</b>");
    SearchOnEnter = true;  // the boxes locate, they do not filter
    Bwyb->setText("Dodaj zaznaczone pozycje");

    CBpr = new QComboBox(this);
    CBpr->setObjectName("CBpr");
    CBro = new QComboBox(this);
    CBro->setObjectName("CBro");
    // LoadList compares these texts literally, including the trailing blank of "Komis "; an entry
    // changed only here would no longer filter.
    CBro->addItems({"--> Wszystkie", "Komis ", "Koszty", "Towary", "Usługi"});
    CBzer = new QCheckBox("Stan > 0", this);
    CBzer->setObjectName("CBzer");
    Eszk = new QLineEdit(this);
    Eszk->setObjectName("Eszk");
    Eszn = new QLineEdit(this);
    Eszn->setObjectName("Eszn");
    CBNB = new QComboBox(this);
    CBNB->setObjectName("CBNB");
    CBNB->addItems({"netto", "brutto"});
    CBcz = new QCheckBox("Pokaż ceny zakupu", this);
    CBcz->setObjectName("CBcz");
    FilterBar->insertWidget(0, new QLabel("W nazwie  /  Kodu towaru  /  Nr katalogowego", this));
    FilterBar->addWidget(Eszk);
    FilterBar->addWidget(Eszn);
    FilterBar->addWidget(new QLabel("Producent", this));
    FilterBar->addWidget(CBpr);
    FilterBar->addWidget(new QLabel("Rodzaj", this));
    FilterBar->addWidget(CBro);
    FilterBar->addWidget(CBzer);
    FilterBar->addWidget(CBNB);
    FilterBar->addWidget(CBcz);

    QHBoxLayout* middle = nullptr;
    // Looks for the row of Body that holds the table, so that the group list can go to its left.
    // Items that are not a QHBoxLayout come out as null and are skipped.
    for (int i = 0; i < Body->count() && !middle; ++i) {
        auto* l = qobject_cast<QHBoxLayout*>(Body->itemAt(i)->layout());
        if (l && l->indexOf(DBG) >= 0) middle = l;
    }
    auto* groups = new QWidget(this);
    auto* gl = new QVBoxLayout(groups);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->addWidget(new QLabel(" Filtruj po grupie", groups));
    LBg = new QListWidget(groups);
    LBg->setObjectName("LBg");
    gl->addWidget(LBg, 1);
    groups->setMaximumWidth(200);
    if (middle) middle->insertWidget(0, groups);

    Lf = new QLabel("0", this);
    Lf->setObjectName("Lf");
    Lw = new QLabel("0", this);
    Lw->setObjectName("Lw");
    auto* ticks = new TLinkLabel(HtmlLink("ZAZ", "zaznacz") + "  " + HtmlLink("ODZ", "odznacz"), this);
    BklN = new QPushButton("Nowy towar", this);
    BklN->setObjectName("BklN");
    ButtonBar->insertWidget(0, new QLabel("wszystkich", this));
    ButtonBar->insertWidget(1, Lf);
    ButtonBar->insertWidget(2, new QLabel("wybranych", this));
    ButtonBar->insertWidget(3, Lw);
    ButtonBar->insertWidget(4, ticks);
    ButtonBar->insertWidget(5, BklN);

    // The tick column is bound to ID, but its text is worked out from ticked_ when it is asked
    // for. A tick therefore needs only a repaint and no reload.
    SetColumns({
        {.field = "ID", .caption = "", .width = 22,
         .text = [this](const TSqlRow& r) { return IsTicked(r.Id()) ? QString("[X]") : QString("[  ]"); }},
        {.field = "Nazw", .caption = "Nazwa  Towaru / Usługi", .width = 300,
         .format = [](const QVariant& v) { return LineBreaksToSpaces(v.toString()); }},
        {.field = "Kod", .caption = "Kod towaru", .width = 110},
        {.field = "Kat", .caption = "Nr katalogowy", .width = 100},
        {.field = "CN1", .caption = "Cena netto", .width = 80, .align = kRight,
         .format = [](const QVariant& v) { return FormatAmount(v); }},
        {.field = "NVat", .caption = "VAT", .width = 40},
        {.field = "CB1", .caption = "Cena brutto", .width = 80, .align = kRight,
         .format = [](const QVariant& v) { return FormatAmount(v); }},
        {.field = "Cz", .caption = "Cena zak. Net.", .width = 94, .align = kRight,
         .format = [](const QVariant& v) { return FormatAmount(v); }},
        {.field = "CzB", .caption = "Cena zak. Bru.", .width = 94, .align = kRight,
         .format = [](const QVariant& v) { return FormatAmount(v); }},
        {.field = "JM", .caption = "JM", .width = 40},
        {.field = "", .caption = "AKCJA", .width = 0},
        {.field = "ID", .caption = "ID", .width = 0},
    });

    if (dane) {
        dane->FillDictionaryCombo(CBpr, "PR", "--> Wszyscy", true);
        CBpr->setCurrentIndex(0);
        LBg->addItem("--> WSZYSTKIE");
        // The dictionary is filled into a combo box, so a temporary one carries the groups over to
        // the list widget.
        QComboBox groupsCombo;
        dane->FillDictionaryCombo(&groupsCombo, "GT");
        for (int i = 0; i < groupsCombo.count(); ++i) LBg->addItem(groupsCombo.itemText(i));
        CBNB->setCurrentIndex(dane->Text("NB") == "N" ? 0 : 1);
        CBzer->setVisible(WarehouseEnabled == "T");
        CBzer->setChecked(WarehouseEnabled == "T" && dane->Text("ZEROWE") == "N");
    } else {
        LBg->addItem("--> WSZYSTKIE");
    }
    // Selected before the signals are connected, because currentRowChanged also fires for changes
    // made in code and would load the list during construction.
    LBg->setCurrentRow(0);

    connect(CBpr, &QComboBox::activated, this, [this] { LoadGoods(); });
    connect(CBro, &QComboBox::activated, this, [this] { LoadGoods(); });
    connect(LBg, &QListWidget::currentRowChanged, this, [this] { LoadGoods(); });
    connect(CBzer, &QCheckBox::clicked, this, [this] {
        // The setting is the reverse of the box: "N" means that only goods in stock are listed, as
        // the constructor reads it.
        if (dane) dane->SaveSetting("ZEROWE", CBzer->isChecked() ? "N" : "T");
        LoadGoods();
    });
    connect(CBNB, &QComboBox::activated, this, [this] { ApplyPriceColumns(); });
    connect(CBcz, &QCheckBox::clicked, this, [this] { ApplyPriceColumns(); });
    const QList<QLineEdit*> boxes = {Esz, Eszk, Eszn};
    for (int m = 0; m < 3; ++m) {
        QLineEdit* box = boxes[m];
        // textEdited fires only for the user's typing, so clearing the boxes from code does not
        // start another search.
        connect(box, &QLineEdit::textEdited, this, [this, m, box] {
            SearchMode = m;
            SearchTyped(m, box->text());
        });
    }
    connect(ticks, &TLinkLabel::LinkClicked, this, [this](const QString& code) { TickAll(code == "ZAZ"); });
    connect(BklN, &QPushButton::clicked, this, &TFTowarNW::NewGoods);
    connect(DBG, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == cTick) {
            const QString id = Model->Id(i.row());
            SetTicked(id, !IsTicked(id));
        }
    });
    // Removes the connections from Bwyb to this window made before, so that a click runs BwybClick
    // alone.
    disconnect(Bwyb, nullptr, this, nullptr);
    connect(Bwyb, &QPushButton::clicked, this, &TFTowarNW::BwybClick);
}

// Turns the filters into ListSql and hands it to the model. Each condition adds its parameter at
// once, which keeps values and placeholders in step: a group and the kind "Towary" give "Anul<>?
// AND Gr=? AND TU=?" with "T", the group and "T".
void TFTowarNW::LoadList() {
    BusyCursorOn();
    const QString sort = SearchMode == 1 ? "Kod" : SearchMode == 2 ? "Kat" : "Nazw";
    ListSql = {};
    ListSql.columns = "*";
    QString where = "Anul<>?";
    ListSql.params << "T";
    if (LBg->currentRow() > 0) {
        where += " AND Gr=?";
        ListSql.params << LBg->currentItem()->text();
    }
    // Where the box is hidden, its state must not filter. isVisible() is also false while the
    // window itself is not shown, so a load made then leaves out this condition.
    if (CBzer->isVisible() && CBzer->isChecked()) {
        where += " AND STAN>?";
        ListSql.params << 0;
    }
    if (CBpr->currentIndex() > 0) {
        where += " AND Pr=?";
        ListSql.params << CBpr->currentText();
    }
    const QString kind = CBro->currentText();
    const QString tu = kind == "Towary" ? "T" : kind == "Usługi" ? "U" : kind == "Koszty" ? "K"
                     : kind == "Komis " ? "M" : QString();
    if (!tu.isEmpty()) {
        where += " AND TU=?";
        ListSql.params << tu;
    }
    // Holds the WHERE with at least one condition, so SearchTyped can append its own with AND.
    ListSql.from = "FROM " + Tab("towary") + " WHERE " + where;
    ListSql.orderField = sort;
    Model->SetQuery(ListSql.Select(), ListSql.params);
    // Search modes 0, 1 and 2 mark the name, code and catalogue number columns, which follow the
    // tick column.
    Model->SetMarkedColumn(SearchMode + 1);
    // The count follows the painted first page. On SQLite it is counted from the positions of the
    // names of the filter's cards, read once and kept while nothing the list reads is written (a
    // COUNT would read every card of the filter at every kind, group or stock picked), as the
    // goods window counts; the engines that keep no positions count the list itself.
    std::function<qint64()> count;
    if (DialectOfTag(Model->Tag) == SqlDialect::SQLite) {
        GoodsListSql byName = ListSql;
        byName.orderField = "Nazw";
        // The query and tag are captured by value because the count runs after painting, when
        // ListSql may already hold another filter.
        count = [byName, tag = Model->Tag] { return OrderedRowCount(byName, tag); };
    }
    Model->CountAfterPaint(
        [this](qint64 n) {
            Lf->setText(QString::number(n));
            // Filtered lists count fewer rows, so the largest count seen is kept for FormShow to
            // compare with GoodsCount.
            largestCount_ = std::max(largestCount_, n);
        },
        -1, count);
    ApplyPriceColumns();
    BusyCursorOff();
}

void TFTowarNW::LoadGoods() {
    Refresh();
    if (Model->rowCount() > 0 && CurrentRow() < 0) SelectRow(0);
}

// Shows either net or gross prices, and the purchase price of the same kind only if CBcz is
// ticked. With "brutto" and the box ticked, CB1 and CzB are visible while CN1 and Cz are hidden.
void TFTowarNW::ApplyPriceColumns() {
    const bool net = CBNB->currentIndex() == 0;
    DBG->setColumnHidden(cCN, !net);
    DBG->setColumnHidden(cCB, net);
    DBG->setColumnHidden(cCz, !(CBcz->isChecked() && net));
    DBG->setColumnHidden(cCzB, !(CBcz->isChecked() && !net));
    DBG->setColumnHidden(cAkcja, true);
    DBG->setColumnHidden(cID, true);
}

// Empties the results first, so that a cancelled opening does not hand back the choice of an
// earlier one.
void TFTowarNW::FormShow() {
    CBro->setCurrentIndex(0);
    ChosenCode.clear();
    TickedRows.clear();
    for (QLineEdit* e : {Esz, Eszk, Eszn}) e->clear();
    Bwyb->setVisible(true);
    ApplyPriceColumns();
    // The list is read again only when goods were added or removed since.
    if (GoodsCount != largestCount_ || Model->Sql().isEmpty()) LoadGoods();
    Esz->setFocus();
}

void TFTowarNW::SetSearchMode(int mode) {
    SearchMode = std::clamp(mode, 0, 2);
    const QList<QLineEdit*> boxes = {Esz, Eszk, Eszn};
    for (int m = 0; m < 3; ++m) Colour(boxes[m], m == SearchMode ? kModeColour : QApplication::palette().color(QPalette::Base));
    // Clicking into a box empties the others, as the mode says.
    if (SearchMode == 0) { Eszk->clear(); Eszn->clear(); }
    if (SearchMode == 2) { Esz->clear(); Eszk->clear(); }
    if (SearchMode == 1) { Esz->clear(); Eszk->clear(); }
    LoadGoods();
}

void TFTowarNW::SearchTyped(int mode, const QString& text) {
    const QList<QLineEdit*> boxes = {Esz, Eszk, Eszn};
    for (int m = 0; m < 3; ++m)
        if (m != mode) boxes[m]->clear();
    Colour(boxes[mode], text.isEmpty() ? QApplication::palette().color(QPalette::Base) : kTypedColour);
    const QString sort = mode == 1 ? "Kod" : mode == 2 ? "Kat" : "Nazw";
    // Finding a position needs the list sorted by the searched column, so it is reloaded only when
    // the box typed in calls for another order. SearchMode is set first because LoadList takes the
    // order from it.
    if (ListSql.orderField != sort || Model->Sql().isEmpty()) {
        SearchMode = mode;
        LoadGoods();
    }
    if (text.isEmpty()) return;
    if (mode == 0) {
        // The first name, in the list's order, that contains the text.
        TDataSet ds(Model->Tag);
        // A copy, because ListSql.params must keep matching the placeholders of ListSql.from
        // whatever the contains condition adds.
        QVariantList p = ListSql.params;
        const QString contains = ContainsCI("towary", "Nazw", text, p, Model->Tag);
        if (!OpenQuery(ds, "SELECT TOP 1 ID " + ListSql.from + " AND " + contains +
                               " ORDER BY Nazw, ID", p) || ds.Eof())
            return;
        const int r = LocateIdInList(*Model, ListSql, ds.Str("ID"));
        if (r >= 0) SelectRow(r);
        return;
    }
    const int r = LocateInList(*Model, ListSql, sort, text);
    if (r >= 0) SelectRow(r);
}

// ticked_ is a set, so ticking a row twice counts once. The repaint is needed because the model is
// not told of the change.
void TFTowarNW::SetTicked(const QString& id, bool ticked) {
    if (id.isEmpty()) return;
    if (ticked) ticked_.insert(id); else ticked_.remove(id);
    Lw->setText(QString::number(ticked_.size()));
    DBG->viewport()->update();
}

// Starts from an empty set in both cases, so ticks set under another filter are dropped and only
// the rows of the current list end up ticked.
void TFTowarNW::TickAll(bool ticked) {
    ticked_.clear();
    if (ticked)
        Model->ForEachRow([this](const TSqlRow& r) {
            ticked_.insert(r.Id());
            return true;
        });
    Lw->setText(QString::number(ticked_.size()));
    DBG->viewport()->update();
}

// Walks the list in its current order and stops as soon as every ticked ID has been found: with 3
// ticks the walk ends at the third hit. Without ticks it still closes with Accepted, and
// TickedRows is empty.
void TFTowarNW::BwybClick() {
    TickedRows.clear();
    if (!ticked_.isEmpty())
        Model->ForEachRow([this](const TSqlRow& r) {
            if (!ticked_.contains(r.Id())) return true;
            QVariantMap m;
            for (const QString& f : kRowFields) m.insert(f, r.Value(f));
            TickedRows << m;
            return TickedRows.size() < ticked_.size();
        });
    if (!TickedRows.isEmpty()) ChosenCode = TickedRows.first().toMap().value("Kod").toString();
    done(QDialog::Accepted);
}

// Adds the row to those already ticked and closes, so two ticks and this row can return three.
// ChosenCode is then the topmost of them, not necessarily this one.
void TFTowarNW::DefaultAction(const QString& id) {
    if (id.isEmpty()) return;
    SetTicked(id, true);
    BwybClick();
}

// Opens the simplified card and, once it is accepted, reloads the list and moves to the new item
// by the card's RecordID. If the current filters leave the item out, no position is found and the
// selection stays.
void TFTowarNW::NewGoods() {
    if (!IsFormRegistered("TFtowarAddN")) {
        ShowNotice(NotAvailableText("TFtowarAddN"));
        return;
    }
    QDialog* card = EnsureForm("TFtowarAddN");
    SetField(card, "OpenMode", "N");
    if (ShowModal(card) != QDialog::Accepted) return;
    LoadGoods();
    const int r = LocateIdInList(*Model, ListSql, Field(card, "RecordID").toString());
    if (r >= 0) SelectRow(r);
}

void TFTowarNW::keyPressEvent(QKeyEvent* event) {
    const bool plain = event->modifiers() == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_F5 || event->key() == Qt::Key_Insert)) {
        NewGoods();
        return;
    }
    if (plain && (event->key() == Qt::Key_F3 || event->key() == Qt::Key_Delete)) {
        Esz->setFocus();
        return;
    }
    TListWindow::keyPressEvent(event);
}

}  // namespace trovela
