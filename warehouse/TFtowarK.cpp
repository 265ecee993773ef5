/*
 * Builds and runs the consigned goods list. The filter widgets are read in LoadList, which packs
 * them into a TGoodsFilter, gets the SQL from ConsignedGoodsQuery and keeps it in ListQuery, so
 * that the stock sheet prints from the same query as the grid. A change of the current row runs
 * ShowCurrent, which reads the contract and the operations of that item into the lower panes. The
 * commands take the current ID first, pass it to another dialog as a property, then reload the
 * list and select the item again.
 */
#include "warehouse/TFtowarK.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NumberField.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"
#include "warehouse/ConsignmentFilters.h"
#include "warehouse/TFpa.h"

namespace trovela {

namespace {

// Maps a state number to a pale tint. Numbers without a case, such as 0 or 2, give an invalid
// QColor, which stands for no tint. The state combo and the grid rows both take their colours
// here, so a row matches its entry in the combo.
QColor StateColour(int s) {
    switch (s) {
        case 1: return QColor("#CCFFCC");
        case 3: return QColor("#CCCCFF");
        case 4: return QColor("#FFCCCC");
        case 5: return QColor("#FFCCAA");
        default: return {};
    }
}

// State numbers by position in CBstan: entry 2, "Zamknięte", is state 3, because the numbers skip
// 2. An entry added to the combo needs its number here at the same position, and the clamp in
// LoadList and the colour loop in the constructor must grow with it.
const int kStates[] = {0, 1, 3, 4, 5};

}  // namespace

TFtowarK::TFtowarK(QWidget* parent) : TListWindow(parent) {
    setWindowTitle("Kartoteka komisu");
    resize(1200, 700);
    Lh->setText("<b>Kartoteka Komisu</b>");
    Esz->setPlaceholderText("Kodu towaru");
    Eszn = new QLineEdit;
    Eszn->setObjectName("Eszn");
    Eszn->setPlaceholderText("Nazwy towaru");
    Eszk = new QLineEdit;
    Eszk->setObjectName("Eszk");
    Eszk->setPlaceholderText("Komitenta");
    Eszu = new QLineEdit;
    Eszu->setObjectName("Eszu");
    Eszu->setPlaceholderText("Nr Umowy");
    FilterBar->insertWidget(0, Eszn);
    FilterBar->addWidget(Eszk);
    FilterBar->addWidget(Eszu);
    FilterBar->addWidget(new QLabel("Stan pozycji"));
    CBstan = new QComboBox;
    CBstan->setObjectName("CBstan");
    CBstan->addItems({"-->Wszystkie", "Czynne", "Zamknięte", "Wycofane", "Złomowane"});
    // Starts at 1 because entry 0 stands for no state limit and has no colour. Entry 2 looks up
    // kStates[2], which is 3, and so gets #CCCCFF.
    for (int i = 1; i < 5; ++i) CBstan->setItemData(i, StateColour(kStates[i]), Qt::BackgroundRole);
    CBstan->setCurrentIndex(1);
    FilterBar->addWidget(CBstan);
    CB0 = new QCheckBox("Ze stanem > 0");
    CB0->setObjectName("CB0");
    CB0->setChecked(true);
    FilterBar->addWidget(CB0);
    FilterBar->addWidget(new QLabel("Komitent"));
    CBkl = new QComboBox;
    CBkl->setObjectName("CBkl");
    CBkl->addItem("--> Wszyscy");
    FilterBar->addWidget(CBkl);
    FilterBar->addWidget(new QLabel("Grupa"));
    CBg = new QComboBox;
    CBg->setObjectName("CBg");
    FilterBar->addWidget(CBg);
    // activated is emitted when the user picks an entry, not when code sets the index, so filling
    // the combos in FormShow causes no extra reloads.
    for (QComboBox* c : {CBstan, CBkl, CBg}) connect(c, &QComboBox::activated, this, [this] { Refresh(); });
    for (QCheckBox* c : {CB0}) connect(c, &QCheckBox::clicked, this, [this] { Refresh(); });
    // The name is a real filter: LoadList puts it into the query, so an edit reloads the list. The
    // other three fields move the selection within the loaded rows. Clearing them here does not
    // run their handlers, because clear() does not emit textEdited.
    connect(Eszn, &QLineEdit::textEdited, this, [this] {
        SortKind = 1;
        Esz->clear();
        Eszk->clear();
        Eszu->clear();
        Refresh();
    });
    // Wires a field to a jump to the first loaded row whose column begins with the typed text,
    // ignoring case. The kind is the sort order that goes with the column. The inner lambda copies
    // field, kind and column, since it runs long after this helper is gone.
    const auto seek = [this](QLineEdit* field, int kind, const QString& column) {
        connect(field, &QLineEdit::textEdited, this, [this, field, kind, column](const QString& t) {
            for (QLineEdit* other : {Eszn, Esz, Eszk, Eszu})
                if (other != field) other->clear();
            // The list is reloaded just when the order changes, not on each further letter. Coming
            // from the name field, whose kind is 1, the kinds differ, so the reload also drops the
            // name filter cleared above.
            if (SortKind != kind) {
                SortKind = kind;
                Refresh();
            }
            // An emptied field matches row 0, since every text starts with an empty one, and so
            // returns to the top. With no match the selection stays where it was.
            for (int r = 0; r < Model->rowCount(); ++r)
                if (Model->Row(r).Str(column).startsWith(t, Qt::CaseInsensitive)) return SelectRow(r);
        });
    };
    seek(Eszk, 5, "Alias");
    seek(Eszu, 6, "Kat");
    // Drops the connections the base class made from Esz to this window, so that the code field
    // seeks like the others. It must stand before the seek call for Esz: the lambda connected
    // there has this window as its receiver and would be removed too.
    disconnect(Esz, nullptr, this, nullptr);
    seek(Esz, 2, "Kod");

    const QDate today = QDate::currentDate();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Columns with a field show that field, passed through format where one is given. The two day
    // counts have no field of their own and are worked out from the whole row by text.
    SetColumns({{.field = "Nazw", .caption = "Nazwa towaru", .width = 260},
                {.field = "Kod", .caption = "Kod towaru", .width = 100},
                {.field = "STAN", .caption = "Stan", .width = 60, .align = right,
                 .format = [](const QVariant& v) { return FormatQuantity(v); }},
                {.field = "CB1", .caption = "Cena Brutto", .width = 90, .align = right,
                 .format = [](const QVariant& v) { return FormatAmount(v); }},
                {.caption = "Dni Kon", .width = 60, .align = right,
                 .text = [today](const TSqlRow& r) { return ConsignmentDaysLeft(r.Str("DW"), r.Str("Nazw2"), today); }},
                {.caption = "Dni Prz.", .width = 60, .align = right,
                 .text = [today](const TSqlRow& r) { return QString::number(DaysToReduction(r.Str("Dwaz"), today)); }},
                {.field = "CzB", .caption = "Cena Nabycia", .width = 90, .align = right,
                 .format = [](const QVariant& v) { return FormatAmount(v); }},
                {.field = "Alias", .caption = "Komitent", .width = 140},
                {.field = "Kat", .caption = "Nr Umowy", .width = 110}});
    // CzBO holds the item's state number. It is rounded to a whole number and looked up in the
    // palette that also colours the combo entries.
    Model->RowBackground = [](const TSqlRow& r) { return StateColour(int(VariantRound0(r.Value("CzBO")))); };

    // The first argument of each link is the code that OperationClick compares, so a new link
    // needs a branch there as well.
    Aoper->setText(HtmlLink("NOWA", "F5 - Dodaj ( Nowa umowa )") + "<br>" + HtmlLink("EDYT", "Pokaż towar") +
                   "<br>" + HtmlLink("DRUK", "Drukuj kartotekę") + "<br><b>Sprzedaj</b><br>" +
                   HtmlLink("RMA", "Faktura VAT Marża") + "<br>" + HtmlLink("PAR", "Paragon") + "<br>" +
                   HtmlLink("PRZEC", "Przeceń"));
    Aoper->show();

    auto* lower = new QHBoxLayout;
    // CBu and CBp are still null at this point and are handed over for the helper to set. LoadList
    // reads both without a null check, so this call must stay in the constructor.
    QVBoxLayout* side = ConsignmentPeriodFilters(this, "<b>Pokaż pozycje przekraczające</b>", CBu, CBp, [this] { Refresh(); });
    HLB = new QLabel;
    HLB->setObjectName("HLB");
    HLB->setTextFormat(Qt::RichText);
    side->addWidget(new QLabel("<b>Komitent</b>"));
    side->addWidget(HLB);
    lower->addLayout(side, 1);
    HLU = new QLabel;
    HLU->setObjectName("HLU");
    HLU->setTextFormat(Qt::RichText);
    auto* terms = new QVBoxLayout;
    terms->addWidget(new QLabel("<b>Warunki</b>"));
    terms->addWidget(HLU, 1);
    lower->addLayout(terms, 1);
    auto* hist = new QVBoxLayout;
    auto* sold = new QHBoxLayout;
    sold->addWidget(new QLabel("Operacje na towarze   Sprzedano"));
    STroz = new QLabel("0");
    STroz->setObjectName("STroz");
    sold->addWidget(STroz);
    sold->addStretch(1);
    hist->addLayout(sold);
    SGo = new TLinkTable;
    SGo->setObjectName("SGo");
    SGo->SetColumns({{"Operacja", 180}, {"Data", 90}, {"Ilość / Przec%", 90}, {"Cena", 90}, {"Operator", 80}});
    SGo->setMaximumHeight(160);
    hist->addWidget(SGo);
    lower->addLayout(hist, 2);
    Body->addLayout(lower);
    // A view gets a new selection model when its model is replaced, so a later setModel on DBG
    // would leave this connection on the old one and the panes would stop following the row.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowCurrent(); });
}

// Fills the combos, loads the list and then looks for the item a caller asked for. LocateItemID
// has to be set before the window is shown, and the search must follow Refresh, because it needs
// the loaded rows.
void TFtowarK::FormShow() {
    if (dane) {
        // The group combo is filled anew at each showing, so the chosen group is kept by its text.
        // If that text is no longer among the entries, setCurrentText changes nothing in a combo
        // that is not editable.
        const QString g = CBg->currentText();
        dane->FillDictionaryCombo(CBg, "GT", "--> Wszystkie", true);
        if (!g.isEmpty()) CBg->setCurrentText(g);
    } else if (CBg->count() == 0) {
        CBg->addItem("--> Wszystkie");
    }
    // A count of 1 means that just the fixed first entry is there. Once names have been added,
    // later showings skip the query.
    if (CBkl->count() == 1) {
        TDataSet ds;
        QStringList names;
        if (OpenQuery(ds, "SELECT DISTINCT Alias FROM " + Tab("dok") + " WHERE Typ = 'KOM' AND Anul <> 'T'"))
            for (; !ds.Eof(); ds.Next())
                if (!ds.Str("Alias").isEmpty()) names << ds.Str("Alias");
        // The query has no ORDER BY, so the names are put in order here. The fixed entry stays
        // first because the sort covers the names alone.
        names.sort();
        CBkl->addItems(names);
    }
    Refresh();
    if (!LocateItemID.isEmpty()) SelectId(LocateItemID);
    // Called directly because currentRowChanged is not emitted when the current row stays the
    // same.
    ShowCurrent();
}

void TFtowarK::LoadList() {
    TGoodsFilter f;
    // Entry 0 is the caption for no limit, so it is passed as an empty string and its text never
    // reaches the query. The consignor is treated the same way.
    f.group = CBg->currentIndex() > 0 ? CBg->currentText() : QString();
    f.consignor = CBkl->currentIndex() > 0 ? CBkl->currentText() : QString();
    f.overContract = CBu->isChecked();
    f.overReduction = CBp->isChecked();
    f.withStock = CB0->isChecked();
    // currentIndex() is -1 when a combo has no selection. The clamp turns that into 0, the entry
    // for all states, and keeps the array index within its five elements.
    f.state = kStates[std::clamp(CBstan->currentIndex(), 0, 4)];
    f.sort = SortKind;
    f.name = Eszn->text();
    ListQuery = ConsignedGoodsQuery(f, QDate::currentDate());
    Model->SetQuery(ListQuery.sql, ListQuery.params);
    Model->CountAfterPaint([this](qint64 n) {
        Lh->setText("<b>Kartoteka Komisu</b> <font color=\"#FF8040\">(" + TSqlRowModel::CountText(n) + ")</font>");
        // The counter is a high-water mark: with 120 stored, a filtered count of 80 leaves it
        // alone, while 121 replaces it and saves the counters.
        if (n > ConsignmentGoodsCounter) {
            ConsignmentGoodsCounter = int(n);
            SaveRecordCounters();
        }
    });
}

// Fills the consignor, terms and operations panes for the current row. With no valid row, as in an
// empty list, the panes are cleared and the sold quantity shows 0.
void TFtowarK::ShowCurrent() {
    const int row = CurrentRow();
    if (row < 0 || row >= Model->rowCount()) {
        HLB->clear();
        HLU->clear();
        SGo->ClearRows();
        STroz->setText("0");
        return;
    }
    const TSqlRow r = Model->Row(row);
    HLB->clear();
    TDataSet d;
    if (!OpenQuery(d, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {r.Str("IDzam")}) || d.Eof()) return;
    // The labels show rich text, so database text is escaped. Otherwise a name with an ampersand
    // or an angle bracket would be read as markup.
    const auto e = [](const QString& s) { return s.toHtmlEscaped(); };
    HLB->setText(e(d.Str("Mail")) + "<br><b>" + e(d.Str("kraj")) + "</b><br><b>" + e(d.Str("Nazw")) + "</b><br>" +
                 e(d.Str("Mias")) + " " + e(d.Str("KodP")) + "<br>" + e(d.Str("Ulic")) +
                 "<br><font color=\"#000099\">" + e(d.Str("Notk")) + "</font>");
    // Nazw2 carries the contract terms as tagged text. CZAS gives the length of the contract in
    // days and PDNI the days between reductions, while the commission and the number of reductions
    // come from na1 and na2.
    const QString terms = r.Str("Nazw2");
    HLU->setText("Prowizja <b>" + FormatGrouped0(r.Value("na1")) + "</b> %<br><br>Data wprow. <b>" +
                 StoredDateToLongText(r.Str("DW")) + "</b><br>Data końca <b>" + StoredDateToLongText(r.Str("RoCN")) +
                 "</b><br>Czas umowy <b>" + e(SafeTagValue(terms, "CZAS")) + "</b> dni<br><br>Przecena co <b>" +
                 e(SafeTagValue(terms, "PDNI")) + "</b> dni<br>Ile Przecen <b>" + FormatGrouped0(r.Value("na2")) + "</b>");
    // The operations are ordered by date and then by IDe, which settles the order within one day.
    // The third column has two meanings: for a PRZEC row it shows Str2 as a percent, so "10"
    // appears as "10%", and for other rows the quantity.
    SGo->ClearRows();
    TDataSet h;
    if (OpenQuery(h, "SELECT * FROM " + Tab("ewid") + " WHERE IDzzs = ? AND Anul <> 'T' ORDER BY Data, IDe", {r.Id()}))
        for (; !h.Eof(); h.Next())
            SGo->AddRow({h.Str("Okaz"), StoredDateToLongText(h.Str("Data")),
                         h.Str("Ro") == "PRZEC" ? h.Str("Str2") + "%" : FormatQuantity(h.Field("il")),
                         FormatAmount(h.Field("Ce")), h.Str("UZ")});
    STroz->setText(FormatQuantity(r.Value("RO")));
}

void TFtowarK::NewContract() {
    QDialog* f = EnsureForm("TFUmKomAdd");
    if (!f) return ShowNotice(NotAvailableText("KOM"));
    SetField(f, "OpenMode", "N");
    ShowModal(f);
    Refresh();
}

// The ID is read before the card opens because Refresh reloads the rows. SelectId then finds the
// same item again, wherever it now stands in the list.
void TFtowarK::ShowItemCard() {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice("Nie wybrano towaru");
    QDialog* f = EnsureForm("TFTowarAddK");
    if (!f) return ShowNotice(NotAvailableText("TFTowarAddK"));
    SetField(f, "ItemID", id);
    ShowModal(f);
    Refresh();
    SelectId(id);
}

// Prints from the query of the last LoadList with its parameters, so the sheet covers the goods
// the grid was filled with.
void TFtowarK::PrintStockSheetOfList() {
    PrintStockSheet(ListQuery.sql, ListQuery.params, "B", "1", 1);
}

// Opens the sales document form for the current item. The kind, "RMA" or "PAR", is the link's own
// code and is passed on as DocKind. The properties go in before ShowModal, which returns when the
// form has closed.
void TFtowarK::SellItem(const QString& kind) {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice("Nie wybrano towaru");
    QDialog* f = EnsureForm("TFfaktLat");
    if (!f) return ShowNotice(NotAvailableText(kind));
    SetField(f, "DocKind", kind);
    SetField(f, "OpenMode", "N");
    SetField(f, "ConsignmentItemID", id);
    ShowModal(f);
    Refresh();
    SelectId(id);
}

// Works in three steps: ProposeReduction computes the next reduction, the TFpa dialog lets the
// user change it, and ApplyReduction stores it. The untouched proposal is passed along with the
// typed values.
void TFtowarK::ReduceItemPrice() {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice("Nie wybrano towaru");
    const TReductionProposal p = ProposeReduction(id);
    if (!p.found) return ShowNotice("Nie znaleziono towaru");
    // Once the agreed number is used up, a further reduction needs a yes. With a limit of 3, two
    // done go straight on and three done ask first. An answer other than mrYes ends here with
    // nothing changed.
    if (p.done >= p.limit &&
        AskYesNoDefaultNo("Czy wykonać przecenę, Towar był już przeceniany " + QString::number(p.done) + " razy") != mrYes)
        return;
    auto* d = EnsureForm<TFpa>();
    if (!d) return ShowNotice(NotAvailableText("PRZEC"));
    d->La->setText(p.name + "   " + p.contractNumber);
    // The title names the reduction about to be made: after two done ones it shows number 3.
    d->HL->setText("Przecena nr " + QString::number(p.done + 1));
    d->Ec->setText(FormatAmount(p.before));
    d->Ecz->setText(FormatAmount(p.consignorBefore));
    d->Epr->setText(QString::number(p.percent));
    d->Ecp->setText(FormatAmount(p.after));
    d->Eczp->setText(FormatAmount(p.consignorAfter));
    if (ShowModal(d) == QDialog::Accepted) {
        QString error;
        // The percent is passed as the typed text and both prices as numbers read from their
        // fields. If storing fails, the reason is shown and the list is reloaded all the same.
        if (!ApplyReduction(p, d->Epr->text(), FieldNumber(d->Ecp), FieldNumber(d->Eczp),
                            QDate::currentDate(), &error))
            ShowNotice(error);
    }
    Refresh();
    SelectId(id);
    // The price and the operations may have changed while the row stayed the same, so the panes
    // are redrawn explicitly.
    ShowCurrent();
}

void TFtowarK::OperationClick(const QString& code) {
    if (code == "NOWA") NewContract();
    else if (code == "EDYT") ShowItemCard();
    else if (code == "DRUK") PrintStockSheetOfList();
    else if (code == "RMA" || code == "PAR") SellItem(code);
    else if (code == "PRZEC") ReduceItemPrice();
}

// Codes beginning with Z open the card of the current item. The rest are left to the base class.
void TFtowarK::ActionClick(const QString& code, const QString& id) {
    if (code.startsWith('Z')) ShowItemCard();
    else TListWindow::ActionClick(code, id);
}

}  // namespace trovela
