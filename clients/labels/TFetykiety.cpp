/*
 * Lets the user pick clients, lay out a label sheet and print address labels or customer cards.
 * Two states run side by side: ticked_ holds client IDs and feeds the check mark column, while
 * Chosen holds the ready label rows that Print hands on. SetTicked and TickAll change both;
 * LoadList and ClearChosen(false) change only one. ShowChosen has to follow a change to Chosen,
 * because the tree on the right is a rebuilt copy of it. FormShow reads the sheet layout from the
 * default file and done writes it back.
 */
#include "clients/labels/TFetykiety.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {

// The range is set before the value because a QSpinBox clamps setValue to its range, which starts
// as 0 to 99. With an empty label the box gets no form row; Efont is made that way and hidden, so
// it just stores the font size.
QSpinBox* Spin(QFormLayout* f, QWidget* parent, const char* name, const QString& label, int lo,
               int hi, int value) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(lo, hi);
    s->setValue(value);
    if (!label.isEmpty()) f->addRow(label, s);
    return s;
}

// The order is tied to the fields array in the Esz handler: index 0 searches Alias, 1 Nazw, 2
// osoba and 3 Ulic. A choice added or moved here needs the same change there.
const char* const kSearchChoices[] = {"Nazwy skróconej", "Nazwy pełnej", "Nazwiska", "Adresu"};

}  // namespace

TFetykiety::TFetykiety(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFetykiety");
    setWindowTitle("Etykiety");
    setWindowState(Qt::WindowMaximized);
    Lh->setText("<b> Drukowanie etykiet adresowych</b>");
    SearchOnEnter = true;
    Bdru = new QPushButton("Drukuj", this);
    Bdru->setObjectName("Bdru");
    Bdru->setAutoDefault(false);
    ButtonBar->insertWidget(1, Bdru);

    FilterBar->insertWidget(0, new QLabel("F3 - Szukaj", this));
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    for (const char* t : kSearchChoices) CBidx->addItem(QString::fromUtf8(t));
    FilterBar->addWidget(CBidx);
    CBadrk = new QCheckBox("Pokaż adres korespondencyjny", this);
    CBadrk->setObjectName("CBadrk");
    CBadrk->setChecked(true);
    FilterBar->addWidget(CBadrk);
    FilterBar->addStretch(1);

    // Left: operations and settings.
    auto* middle = qobject_cast<QHBoxLayout*>(Body->itemAt(2)->layout());
    auto* left = new QWidget(this);
    auto* lv = new QVBoxLayout(left);
    // The codes given to HtmlLink are the strings OperationClick compares, so both places must
    // change together.
    auto* oper = new TLinkLabel("<b> Operacje</b><br>" + HtmlLink("DRUK", "Drukuj etykiety") +
                                    "<br>" +
                                    HtmlLink("DR1", "Wiele etykiety dla jednego klienta") +
                                    "<br>" + HtmlLink("DRUKET", "Drukuj kartę stałego klienta"),
                                left);
    oper->setObjectName("PanOp");
    lv->addWidget(oper);
    lv->addWidget(new QLabel("<b> Ustawienia</b>", left));
    auto* form = new QFormLayout;
    lv->addLayout(form);
    ilK = Spin(form, left, "ilK", "Liczba kolumn", 1, 20, 3);
    ilW = Spin(form, left, "ilW", "Liczba wierszy", 1, 20, 6);
    SMTB = Spin(form, left, "SMTB", "Margines góra, dół", 0, 50, 10);
    SMLR = Spin(form, left, "SMLR", "Margines lewy, prawy", 0, 50, 10);
    SMT = Spin(form, left, "SMT", "Margines etykiety", 0, 50, 10);
    Efont = Spin(form, left, "Efont", {}, 1, 20, 10);
    Efont->hide();
    Lczcionka = new QLabel(left);
    Lczcionka->setObjectName("Lczcionka");
    Bcz = new QPushButton("Zmień", left);
    Bcz->setObjectName("Bcz");
    Bcz->setAutoDefault(false);
    form->addRow(Lczcionka, Bcz);
    CBram = new QCheckBox("Drukuj ramkę wokół etykiety", left);
    CBram->setObjectName("CBram");
    form->addRow(CBram);
    // The upper bound 18 is 3 columns by 6 rows, the start values of ilK and ilW; LayOutSheet
    // moves it along with them.
    SDrukOd = Spin(form, left, "SDrukOd", "Drukuj od etykiety nr", 1, 18, 1);
    SG = new QTableWidget(left);
    SG->setObjectName("SG");
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->horizontalHeader()->hide();
    SG->verticalHeader()->hide();
    SG->setMaximumHeight(150);
    lv->addWidget(SG);
    Lust = new TLinkLabel(HtmlLink("WUST", "Wczytaj") + " / " + HtmlLink("ZUST", "Zapisz") +
                              " ustawienia",
                          left);
    Lust->setObjectName("Lust");
    lv->addWidget(Lust);
    lv->addStretch(1);
    left->setFixedWidth(240);
    if (middle) middle->insertWidget(0, left);

    // Right: the chosen list.
    auto* right = new QWidget(this);
    auto* rv = new QVBoxLayout(right);
    Lzaz = new TLinkLabel(HtmlLink("Lzaz", "Zaznacz") + " / " + HtmlLink("Lodz", "Odznacz") +
                              " wszystkich klientów<br>" + HtmlLink("E", "Edytuj dane klienta"),
                          right);
    Lzaz->setObjectName("Lzaz");
    rv->addWidget(Lzaz);
    rv->addWidget(new QLabel("Firmy wybrane do drukownia etykiet", right));
    LVw = new QTreeWidget(right);
    LVw->setObjectName("LVw");
    LVw->setRootIsDecorated(false);
    LVw->setHeaderLabels({"Nazwa skrótowa", "Nazwa pełna", "Nazwisko i Imię", "Adres"});
    LVw->setContextMenuPolicy(Qt::CustomContextMenu);
    rv->addWidget(LVw, 1);
    auto* rb = new QHBoxLayout;
    SBcz = new QPushButton("Wyczyść", right);
    SBcz->setObjectName("SBcz");
    SBpow = new QPushButton("Powtórz pozycje", right);
    SBpow->setObjectName("SBpow");
    for (QPushButton* b : {SBcz, SBpow}) {
        b->setAutoDefault(false);
        rb->addWidget(b);
    }
    rv->addLayout(rb);
    right->setFixedWidth(380);
    if (middle) middle->addWidget(right);

    // Column positions matter: the header click handler below tests for 2 (Nazw) and 3 (osoba).
    // The text callbacks read ticked_ and CBadrk when they run, so a change to either has to be
    // followed by a redraw of the grid.
    SetColumns({{.caption = "",
                 .width = 26,
                 .align = Qt::AlignCenter,
                 .text = [this](const TSqlRow& r) {
                     return ticked_.contains(r.Id()) ? QString::fromUtf8("☑")
                                                     : QString::fromUtf8("☐");
                 }},
                {.field = "Alias", .caption = "Nazwa skrótowa", .width = 140},
                {.field = "Nazw",
                 .caption = "Nazwa pełna",
                 .width = 220,
                 .text = [this](const TSqlRow& r) {
                     return LabelClientOf(r, CBadrk->isChecked()).name;
                 }},
                {.field = "osoba", .caption = "Nazwisko i Imię", .width = 130},
                {.caption = "Adres",
                 .width = 220,
                 .text = [this](const TSqlRow& r) {
                     return LabelClientOf(r, CBadrk->isChecked()).address;
                 }},
                {.field = "ID", .caption = "ID", .width = 0}});

    connect(Bdru, &QPushButton::clicked, this, [this] { Print(false); });
    connect(oper, &TLinkLabel::LinkClicked, this, &TFetykiety::OperationClick);
    connect(Lust, &TLinkLabel::LinkClicked, this, &TFetykiety::LinkClick);
    connect(Lzaz, &TLinkLabel::LinkClicked, this, &TFetykiety::LinkClick);
    connect(SBcz, &QPushButton::clicked, this, [this] { ClearChosen(true); });
    connect(SBpow, &QPushButton::clicked, this, &TFetykiety::RepeatChosen);
    connect(Bcz, &QPushButton::clicked, this, [this] {
        QFontDialog dialog(QFont(font_, Efont->value()), this);
        if (ShowModal(&dialog) != QDialog::Accepted) return;
        font_ = dialog.selectedFont().family();
        // A size of 24 is stored as 20, and the -1 that pointSize gives for a font sized in pixels
        // becomes 1. Efont has no valueChanged connection, so LayOutSheet is called by hand to
        // renew the caption.
        Efont->setValue(std::clamp(dialog.selectedFont().pointSize(), 1, 20));
        LayOutSheet();
    });
    // Connected only now because LayOutSheet uses Lczcionka, SDrukOd and SG, which must exist
    // first. The margin boxes are left out since the preview shows just label numbers.
    for (QSpinBox* s : {ilK, ilW, SDrukOd})
        connect(s, &QSpinBox::valueChanged, this, [this] { LayOutSheet(); });
    connect(CBadrk, &QCheckBox::toggled, this, [this] { Model->Refresh(); });
    connect(LVw, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { RemoveChosen(LVw->indexOfTopLevelItem(item)); });
    connect(LVw, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* del = menu.addAction("Usuń");
        QAction* clear = menu.addAction("Wyczyść liste");
        // exec returns null when the menu is dismissed, which matches neither action. Clearing
        // from here keeps the ticks in the client list, while the SBcz button drops them too.
        QAction* a = menu.exec(LVw->viewport()->mapToGlobal(at));
        if (a == del) RemoveChosen(LVw->indexOfTopLevelItem(LVw->currentItem()));
        if (a == clear) ClearChosen(false);
    });
    connect(Esz, &QLineEdit::textEdited, this, [this](const QString& t) {
        static const char* const fields[] = {"Alias", "Nazw", "osoba", "Ulic"};
        // An index of -1, a combo with nothing selected, is clamped to 0 and searches Alias.
        // Without a hit the current row stays.
        const int row = Model->Locate(fields[std::clamp(CBidx->currentIndex(), 0, 3)], t);
        if (row >= 0) SelectRow(row);
    });
    // Sorting by a column also moves the search choice to the same field, so typing in Esz looks
    // in the column that orders the list. The CBidx index is one less than the grid column.
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == 2 || column == 3) {
            CBidx->setCurrentIndex(column == 2 ? 1 : 2);
            order_ = column == 2 ? "Nazw" : "osoba";
            Refresh();
        }
    });
    LayOutSheet();
}

// SDrukOd and CBram are not part of the settings, so a settings file neither stores nor restores
// them.
TAddressLabelSettings TFetykiety::Settings() const {
    TAddressLabelSettings s;
    s.columns = ilK->value();
    s.rows = ilW->value();
    s.topBottom = SMTB->value();
    s.leftRight = SMLR->value();
    s.labelMargin = SMT->value();
    s.fontSize = Efont->value();
    s.font = font_;
    return s;
}

// The spin boxes clamp what they are given, so 25 columns become 20. The closing LayOutSheet is
// needed for the font, whose change triggers no layout by itself.
void TFetykiety::ApplySettings(const TAddressLabelSettings& s) {
    ilK->setValue(s.columns);
    ilW->setValue(s.rows);
    SMTB->setValue(s.topBottom);
    SMLR->setValue(s.leftRight);
    SMT->setValue(s.labelMargin);
    Efont->setValue(s.fontSize);
    font_ = s.font;
    LayOutSheet();
}

void TFetykiety::LayOutSheet() {
    Lczcionka->setText("Czcionka<br>" + font_ + "  (" + QString::number(Efont->value()) + ")");
    // Lowering the maximum can change SDrukOd and so re-enter this method through valueChanged.
    // With 3 by 6 labels and start 15, going to 2 columns makes both the maximum and the start 12.
    // The nested call finds the maximum already set and ends; then this one builds the grid from
    // the clamped value.
    SDrukOd->setMaximum(ilK->value() * ilW->value());
    SG->clear();
    SG->setColumnCount(ilK->value());
    SG->setRowCount(ilW->value());
    for (int r = 0; r < ilW->value(); ++r)
        for (int c = 0; c < ilK->value(); ++c) {
            // Labels are numbered from 1 along each row: with 3 columns, row 2 and column 1 give 2
            // * 3 + 1 + 1 = 8. If SDrukOd is 8, labels 1 to 7 turn grey.
            const int n = r * ilK->value() + c + 1;
            auto* item = new QTableWidgetItem(QString::number(n));
            if (n < SDrukOd->value()) item->setBackground(Qt::lightGray);
            SG->setItem(r, c, item);
        }
}

void TFetykiety::FormShow() {
    if (QFile::exists(DefaultAddressLabelFile())) {
        TAddressLabelSettings s = Settings();
        s.Load(DefaultAddressLabelFile());
        ApplySettings(s);
    }
    CBidx->setCurrentIndex(0);
    order_ = "Alias";
    ticked_.clear();
    Refresh();
    LayOutSheet();
    // Has to stay behind the loading of the list: LoadList empties ticked_, so a tick set earlier
    // would be lost.
    if (!PresetClientID.isEmpty()) SetTicked(PresetClientID, true);
}

// A new load drops the ticks but leaves Chosen as it is. order_ is joined into the SQL text and
// takes only the column names set in this class. ID as the last key gives rows with equal names a
// fixed order. The Anul test also leaves out rows where Anul is NULL, since that comparison is not
// true in SQL.
void TFetykiety::LoadList() {
    ticked_.clear();
    Model->SetQuery(QString("SELECT ") + LabelClientColumns + " FROM " + Tab("klienci") +
                    " WHERE Anul <> 'T' ORDER BY " + order_ + ", ID");
}

// Reads the client by ID from the database instead of from the grid, so a preset client does not
// depend on the loaded rows. A failed query or an unknown ID changes nothing.
void TFetykiety::SetTicked(const QString& id, bool on) {
    if (id.isEmpty() || ticked_.contains(id) == on) return;
    TDataSet ds;
    if (!OpenQuery(ds, QString("SELECT ") + LabelClientColumns + " FROM " + Tab("klienci") +
                           " WHERE ID = ?",
                   {id}) ||
        ds.Eof())
        return;
    // LabelClientOf takes a TSqlRow, so the fetched record is rebuilt as one, with upper-cased
    // field names as index keys. TSqlRow gets the addresses of shape and values, which must
    // therefore outlive its use.
    TRowShape shape;
    QVector<QVariant> values;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        shape.names << ds.FieldName(i);
        shape.index.insert(ds.FieldName(i).toUpper(), i);
        values << ds.Field(i);
    }
    // The state of CBadrk at this moment decides which name and address the chosen row carries.
    const TLabelClient c = LabelClientOf(TSqlRow(&shape, &values), CBadrk->isChecked());
    if (on) {
        ticked_.insert(id);
        // Rows are matched by alias, not by ID: two ticked clients with the same alias share one
        // row.
        const bool listed = std::any_of(Chosen.cbegin(), Chosen.cend(),
                                        [&](const TLabelClient& x) { return x.alias == c.alias; });
        if (!listed) Chosen << c;
    } else {
        ticked_.remove(id);
        for (int i = 0; i < Chosen.size(); ++i)
            if (Chosen[i].alias == c.alias) {
                Chosen.removeAt(i);
                break;
            }
    }
    ShowChosen();
    // Makes the view redraw the check marks without running the query again.
    Model->dataChanged(Model->index(0, 0), Model->index(Model->rowCount() - 1, 0));
}

void TFetykiety::TickAll(bool on) {
    BusyCursor busy;
    QStringList ids;
    Model->ForEachRow([&](const TSqlRow& r) {
        ids << r.Id();
        return true;
    });
    for (const QString& id : ids) {
        if (on && !ticked_.contains(id)) {
            ticked_.insert(id);
        } else if (!on) {
            ticked_.remove(id);
        }
    }
    if (on) {
        // The set starts with the aliases already chosen and grows with each addition, which
        // spares a scan of Chosen per row. With A chosen and rows A, B, B, a single B is added.
        QSet<QString> aliases;
        for (const TLabelClient& c : Chosen) aliases.insert(c.alias);
        Model->ForEachRow([&](const TSqlRow& r) {
            const TLabelClient c = LabelClientOf(r, CBadrk->isChecked());
            if (!aliases.contains(c.alias)) {
                aliases.insert(c.alias);
                Chosen << c;
            }
            return true;
        });
    } else {
        Chosen.clear();
    }
    ShowChosen();
    Model->Refresh();
}

void TFetykiety::RemoveChosen(int index) {
    // The index comes from a tree item and is -1 when there is no current item.
    if (index < 0 || index >= Chosen.size()) return;
    // The client row of that alias is unticked, which takes its chosen row out.
    const QString alias = Chosen[index].alias;
    for (const TLabelClient& c : Chosen)
        if (c.alias == alias && ticked_.contains(c.id)) {
            SetTicked(c.id, false);
            // Leave at once: SetTicked may have removed an element from Chosen, the list this loop
            // is walking.
            return;
        }
}

void TFetykiety::ClearChosen(bool untick) {
    Chosen.clear();
    if (untick) {
        // The ticks go before the refresh because the check mark column reads ticked_ while it is
        // redrawn.
        ticked_.clear();
        Model->Refresh();
    }
    ShowChosen();
}

void TFetykiety::RepeatChosen() {
    if (Chosen.size() != 1) {
        ShowNotice("Należy wybrać jednego klienta");
        return;
    }
    // Proposes one full sheet, 18 for 3 columns and 6 rows. An empty answer object means the user
    // cancelled.
    const std::optional<QString> answer =
        InputBox("Powielanie etykiety", "Ilość", QString::number(ilK->value() * ilW->value()));
    if (!answer) return;
    bool ok = false;
    const int n = answer->trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 10000) {
        ShowNotice("Należy wprowadzić liczbę całkowitą, np. 12");
        return;
    }
    // A copy, not a reference: appending can reallocate the list and leave a reference into it
    // dangling.
    const TLabelClient c = Chosen.first();
    // n is the final number of rows and one is there already, so 18 adds 17.
    for (int i = 1; i < n; ++i) Chosen << c;
    ShowChosen();
}

// Row i of the tree is Chosen[i]; RemoveChosen relies on this when it is given the index of a tree
// item. The items belong to LVw, and clear deletes the old ones.
void TFetykiety::ShowChosen() {
    LVw->clear();
    for (const TLabelClient& c : Chosen)
        new QTreeWidgetItem(LVw, {c.alias, c.name, c.person, c.address});
}

// Labels and cards take the same path. An error text from AddressLabelEntries stops it before
// printing, and the layout comes straight from the controls, so unsaved changes count.
void TFetykiety::Print(bool cards) {
    const TLabelEntries e = AddressLabelEntries(Chosen, cards, SDrukOd->value());
    if (!e.error.isEmpty()) {
        ShowNotice(e.error);
        return;
    }
    const TAddressLabelSettings s = Settings();
    PrintAddressLabelSheet(e.entries, s.columns, cards, CBram->isChecked(),
                           QFont(s.font, s.fontSize), s.labelMargin, s.leftRight, s.topBottom,
                           s.rows);
}

void TFetykiety::EditClient() {
    const QString id = CurrentId();
    if (id.isEmpty()) {
        ShowNotice("Zaznacz klienta którego chcesz edytować");
        return;
    }
    QDialog* card = EnsureFKontrahAddN();
    if (!card) {
        ShowNotice(NotAvailableText("TFKontrahAddN"));
        return;
    }
    SetField(card, "OpenMode", "E");
    SetField(card, "ClientID", id);
    // Refreshes the model only; a reload through LoadList would drop the ticks.
    if (ShowModal(card) == QDialog::Accepted) Model->Refresh();
}

// Serves both Lust and Lzaz, so the codes of the two labels must stay distinct.
void TFetykiety::LinkClick(const QString& code) {
    if (code == "Lzaz") TickAll(true);
    else if (code == "Lodz") TickAll(false);
    else if (code == "E") EditClient();
    else if (code == "WUST") {
        const QString f = Ui().OpenFileName("Wczytaj", ProgramFolder,
                                            "Plik z ustawieniami etykiet .ust| *.ust");
        if (f.isEmpty()) return;
        TAddressLabelSettings s = Settings();
        s.Load(f);
        ApplySettings(s);
    } else if (code == "ZUST") {
        QString f = Ui().SaveFileName("Zapisz", "etykiety.ust",
                                      "Plik z ustawieniami etykiet .ust| *.ust");
        if (f.isEmpty()) return;
        // The test is case-sensitive: moje becomes moje.ust, and moje.UST becomes moje.UST.ust.
        if (!f.endsWith(".ust")) f += ".ust";
        if (!Settings().Save(f)) ShowNotice("Nie można zapisać pliku " + f);
    }
}

void TFetykiety::OperationClick(const QString& code) {
    if (code == "DRUK") Print(false);
    else if (code == "DR1") RepeatChosen();
    else if (code == "DRUKET") Print(true);
}

void TFetykiety::DefaultAction(const QString& id) { SetTicked(id, !ticked_.contains(id)); }

// The layout is stored whatever the result is. PresetClientID is cleared so that a later showing
// does not tick the earlier caller's client.
void TFetykiety::done(int result) {
    Settings().Save(DefaultAddressLabelFile());
    PresetClientID.clear();
    TListWindow::done(result);
}

}  // namespace trovela
