// The sales editor's lines from elsewhere (the import menu, templates, spreadsheets, other
// documents) and its margin-scheme page.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NumberField.h"
#include "sales/editor/SalesLineModel.h"
#include "sales/editor/TFfaktAddL.h"
#include "sales/editor/TFfaktWzor.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {
using named::Named;
// Cuts the ids out of a tagged list, in order of first appearance, with empty and repeated ones
// dropped: "<ID>7</ID><ID>9</ID><ID>7</ID>" gives 7 and 9.
QStringList IdsOf(QString list) {
    QStringList ids;
    while (!list.isEmpty()) {
        const int a = list.indexOf("<ID>"), b = list.indexOf("</ID>");
        // A missing tag, or a closing tag ahead of its opening one, ends the parse and keeps the
        // ids found so far. Past this check b is at least a + 4, so the length below is never
        // negative and each pass shortens the list.
        if (a < 0 || b < a) break;
        const QString id = list.mid(a + 4, b - a - 4);
        if (!id.isEmpty() && !ids.contains(id)) ids << id;
        list = list.mid(b + 5);
    }
    return ids;
}
// Many notices in one box: the first ones and how many more.
void ShowNotices(const QStringList& notices) {
    if (notices.isEmpty()) return;
    const int shown = 15;
    // mid() gives the whole list when it is shorter than the limit. With 18 notices the box holds
    // the first 15 and the line "… (3 więcej)".
    QString text = notices.mid(0, shown).join("\n");
    if (notices.size() > shown)
        text += "\n… (" + QString::number(notices.size() - shown) + " więcej)";
    ShowNotice(text);
}
}  // namespace

// Needs BpozImp to exist already, since the finished menu is attached to it. The template button
// and the spreadsheet panel are created hidden; the panel is appended at the bottom of the given
// layout.
void TFfaktAddL::BuildImportWidgets(QWidget* page, QVBoxLayout* lines) {
    pmImp = new QMenu(this);
    pmImp->setObjectName("pmImp");
    auto action = [&](const char* name, const QString& text, void (TFfaktAddL::*slot)()) {
        QAction* a = pmImp->addAction(text);
        a->setObjectName(name);
        // The member pointer is captured by value because the parameter is gone once this helper
        // returns, while the connection lives as long as the action.
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    Importujzoferty1 = action("Importujzoferty1", "Importuj z Ofert", &TFfaktAddL::Importujzoferty1Click);
    Importujzzamwie1 = action("Importujzzamwie1", "Importuj z Zamówień od Odbiorców",
                              &TFfaktAddL::Importujzzamwie1Click);
    ImportujzWZ1 = action("ImportujzWZ1", "Importuj z WZ", &TFfaktAddL::ImportujzWZ1Click);
    ImportujzeZleceserwisowych1 = action("ImportujzeZleceserwisowych1",
                                         "Importuj ze Zleceń Serwisowych",
                                         &TFfaktAddL::ImportujzeZleceserwisowych1Click);
    pmImp->addSeparator();
    mWzor = action("mWzor", "Dodaj pozycje ze zdefiniowanego wzorca", &TFfaktAddL::mWzorClick);
    mZapWzor = action("mZapWzor", "Zapisz pozycje jako wzorzec", &TFfaktAddL::mZapWzorClick);
    mimpEX = action("mimpEX", "Importuj pozycje z EXCELa", &TFfaktAddL::mimpEXClick);
    // With a menu set, the button opens it by itself on a click.
    BpozImp->setMenu(pmImp);
    Bwzor = Named(new QPushButton("F7 - Dodaj z wzorca", page), "Bwzor");
    Bwzor->setVisible(false);
    connect(Bwzor, &QPushButton::clicked, this, [this] { BwzorClick(); });

    Panimp = Named(new QWidget(page), "Panimp");
    auto* g = new QGridLayout(Panimp);
    g->setContentsMargins(2, 2, 2, 2);
    auto edit = [&](const char* name, const QString& text, int width) {
        auto* e = Named(new QLineEdit(text, Panimp), name);
        e->setMaximumWidth(width);
        return e;
    };
    g->addWidget(new QLabel("<b>Import pozycji z pliku</b>", Panimp), 0, 0);
    Epl = edit("Epl", {}, 600);
    g->addWidget(Epl, 0, 1, 1, 6);
    Bpl = Named(new QPushButton("wybierz", Panimp), "Bpl");
    g->addWidget(Bpl, 0, 7);
    HTMLabel5 = Named(new TLinkLabel(HtmlLink("Z", "zamknij"), Panimp), "HTMLabel5");
    g->addWidget(HTMLabel5, 0, 8);
    Eimp1 = edit("Eimp1", "A", 40);
    Eimp4 = edit("Eimp4", {}, 40);
    Eimp2 = edit("Eimp2", "B", 40);
    Eimp3 = edit("Eimp3", "C", 40);
    Eimp5 = edit("Eimp5", {}, 40);
    // c is the running grid column: labels go in row 1, fields in row 2. The five pairs take
    // columns 0 to 4, the row range 5, the check boxes 6, the progress bar and the import button
    // 7, so a new field before them shifts the rest.
    int c = 0;
    for (auto [label, e] : {std::pair{"Kod towaru", Eimp1}, std::pair{"Nr katalogowy", Eimp4},
                            std::pair{"Ilość", Eimp2}, std::pair{"Cena", Eimp3},
                            std::pair{"Nazwa", Eimp5}}) {
        g->addWidget(new QLabel(QString::fromUtf8(label), Panimp), 1, c);
        g->addWidget(e, 2, c++);
    }
    g->addWidget(new QLabel("Wiersze", Panimp), 1, c);
    Eiw1 = edit("Eiw1", "1", 60);
    Eiw2 = edit("Eiw2", "1", 60);
    MakeNumberField(Eiw1, true);
    MakeNumberField(Eiw2, true);
    auto* rowsBox = new QHBoxLayout;
    rowsBox->addWidget(Eiw1);
    rowsBox->addWidget(new QLabel("-", Panimp));
    rowsBox->addWidget(Eiw2);
    g->addLayout(rowsBox, 2, c++);
    CBstan = Named(new QCheckBox("Tylko gdy jest na stanie", Panimp), "CBstan");
    CBstan->setChecked(true);
    CBreka = Named(new QCheckBox("Pozwól gdy nie ma w Kartotece", Panimp), "CBreka");
    g->addWidget(CBstan, 1, c);
    g->addWidget(CBreka, 2, c++);
    PBar = Named(new QProgressBar(Panimp), "PBar");
    PBar->setRange(0, 100);
    PBar->setValue(0);
    PBar->setMaximumWidth(160);
    g->addWidget(PBar, 1, c);
    Bimp = Named(new QPushButton("Importuj", Panimp), "Bimp");
    g->addWidget(Bimp, 2, c);
    // The panel stays hidden until mimpEXClick shows it.
    Panimp->setVisible(false);
    lines->addWidget(Panimp);
    connect(Bpl, &QPushButton::clicked, this, [this] { BplClick(); });
    connect(Bimp, &QPushButton::clicked, this, [this] { BimpClick(); });
    connect(HTMLabel5, &TLinkLabel::LinkClicked, this, [this] { HTMLabel5Click(); });
}

// Opens the same menu from code; showMenu() does nothing on a button without a menu, so
// BuildImportWidgets has to run first.
void TFfaktAddL::BpozImpClick() { BpozImp->showMenu(); }

// Reads the controls at the moment of the call, so whatever changes the buyer, currency, price
// level or warehouse has to be in them before the lines are built.
TLineContext TFfaktAddL::LineContext() const {
    TLineContext c;
    c.kind = DocKind;
    // Only "N" is passed on as such; any other value, an empty one included, counts as "B".
    c.priceBasis = PriceBasis == "N" ? QString("N") : QString("B");
    c.number = STnrr->text();
    c.alias = Ealias->text();
    c.date = DateToStoredText(DTwy->date());
    // A receipt takes its currency from its own panel and always the rate 1; the other kinds use
    // the header's currency and its rate rounded to four places.
    c.currency = DocKind == "PAR" ? CBwalp->currentText() : CBwal->currentText();
    c.rate = DocKind == "PAR" ? 1 : RoundTo(4, Ekur->value());
    c.priceLevel = CBrc->currentIndex();
    c.warehouse = CBm->currentText();
    return c;
}

bool TFfaktAddL::AddLinesNow(QList<TSalesLine>& lines, bool takeStock) {
    if (!Draft.Active()) {
        ShowNotice("Nie znaleziono dokumentu");
        return false;
    }
    // Nothing to add counts as success, so callers carry on with their own follow-up steps.
    if (lines.isEmpty()) {
        RefreshTotals();
        return true;
    }
    BusyCursor busy;
    // The header is written before the lines; when that fails, neither the draft nor the grid has
    // been given a line.
    if (!WriteDraftHeaderNow()) return false;
    if (!Draft.AddLines(lines, takeStock)) {
        ShowNotice("UWAGA\n" + LastExecError);
        return false;
    }
    // The grid follows only after the draft has accepted the whole list, so a refused list leaves
    // the grid as it was. The same list object goes to both, so the grid shows the lines as
    // AddLines left them.
    for (const TSalesLine& l : lines) Lines->AppendLine(l);
    RefreshTotals();
    // The first header write came before the new lines were in the grid; this second one stores
    // the totals that include them.
    WriteDraftHeaderNow();
    return true;
}

// ---- other documents ------------------------------------------------------------------------

void TFfaktAddL::ImportFromDocuments(const QString& chooserKind) {
    // Two paths follow the chooser. Offers ("o") and orders ("z") are copied in as new lines and
    // the document otherwise keeps its character. The other kinds go through BuildIssueLines and
    // tie the document to the issues found: buyer, price basis, links, note, SourceID and
    // ShownMode are all replaced.
    QDialog* ch = EnsureForm("TFwybOZ");
    if (!ch) return NotAvailable("TFwybOZ");
    // The chooser is held as a plain QDialog, so its request and its answer are passed as fields
    // addressed by name; these names have to match those of the form.
    SetField(ch, "DocKind", chooserKind);
    SetField(ch, "ClientAlias", Ealias->text());
    if (ShowModal(ch) != mrOk) return;
    const QStringList ids = IdsOf(Field(ch, "SelectedIDs").toString());
    const QString alias = Field(ch, "SelectedAlias").toString();
    if (ids.isEmpty()) return;
    const bool copies = chooserKind == "o" || chooserKind == "z";
    // The buyer of the chosen document when the document has none yet (never on a receipt).
    if (Ealias->text().isEmpty() && DocKind != "PAR" && (copies || !alias.isEmpty())) {
        // LookUpBuyer is told only the kind of key, so the alias has to stand in the field before
        // the call. Both steps come before LineContext(), which reads the alias for the new lines.
        Ealias->setText(alias);
        LookUpBuyer("A");
    }
    if (copies) {
        TLinesBuild b = BuildOfferOrderLines(ids, LineContext());
        if (!b.ok) return ShowNotice("UWAGA\n" + b.error);
        if (!AddLinesNow(b.lines, true)) return;
        // Reached only once the lines are on the document, so an import that failed leaves no
        // offer or order marked for realisation by the save.
        SourceID = ids.last();
        for (const QString& id : ids) {
            QStringList& list = chooserKind == "o" ? ImportedOffers : ImportedOrders;
            // Importing the same offer again adds its lines again, but its id is listed once.
            if (!list.contains(id)) list << id;
        }
        return;
    }
    TIssueImport imp = BuildIssueLines(ids, LineContext(), false);
    if (!imp.build.ok) return ShowNotice("UWAGA\n" + imp.build.error);
    // With no issue found the import ends here, before the steps that replace the price basis,
    // links and mode of the document.
    if (imp.found.isEmpty()) return;
    // Unlike the fill-in above, this loads the buyer of the issues even when one is already
    // entered: by identifier ("P") when it is known, else by alias ("A").
    if (!imp.clientId.isEmpty() || !imp.clientAlias.isEmpty())
        LoadBuyer(imp.clientId, imp.clientAlias, imp.clientId.isEmpty() ? "A" : "P", {}, {});
    PriceBasis = ChosenPriceBasis.isEmpty() ? QString("B") : ChosenPriceBasis;
    CBNB->setCurrentIndex(PriceBasis == "B" ? 1 : 0);
    // setCurrentIndex() signals nothing when the index is already the wanted one, so the handler
    // is called outright.
    CBNBChange();
    Epro->setText(imp.links.RejPRO);
    Eodeb->setText(imp.links.osOd);
    if (!imp.links.OW.isEmpty()) {
        // MatchFixedString compares without regard to case. A text the list does not hold leaves
        // the current choice of CBak alone.
        const int i = CBak->findText(imp.links.OW, Qt::MatchFixedString);
        if (i >= 0) CBak->setCurrentIndex(i);
    }
    // These two links go straight into the header record, not through a control as the ones above.
    // They are set before AddLinesNow, which writes the header.
    Document.header.RejBOK = imp.links.RejBOK;
    Document.header.RejOF = imp.links.RejOF;
    // Replaces the whole note with the numbers of the issues, separated by spaces and followed by
    // one.
    Mn->setPlainText(imp.numbers.join(" ") + " ");
    // The copies keep the line they came from and the units it carries: the goods left with the
    // issue, only what a copy gets more moves.
    QList<TSalesLine> lines = imp.build.lines;
    // Only an empty TU is filled with "T"; a value the line brought along stays.
    for (TSalesLine& l : lines) l.TU = l.TU.isEmpty() ? QString("T") : l.TU;
    // Stock is asked for only when the direction of the document kind is 1, whereas copied offers
    // and orders always ask for it.
    if (!AddLinesNow(lines, DocKindDirection(DocKind) == 1)) return;
    // An offer or order the document was opened from is still realised by the save.
    if (ShownMode == "OF" || ShownMode == "ZAMS") {
        // Has to run before SourceID and ShownMode are overwritten below, as they are the record
        // of what the document was opened from. For "ZAMS" the ids of SourceIDList are added too,
        // except on kind "VZA"; empty and already listed ids are skipped.
        QStringList& list = ShownMode == "OF" ? ImportedOffers : ImportedOrders;
        QStringList opened{SourceID};
        if (ShownMode == "ZAMS" && DocKind != "VZA") opened << IdsOf(SourceIDList);
        for (const QString& id : opened)
            if (!id.isEmpty() && !list.contains(id)) list << id;
    }
    SourceID = imp.found.last();
    // The save marks the goods issues (or the service order) as invoiced by this document.
    ShownMode = "WZ";
    // The search includes the tags so that a short id is not taken for part of a longer one:
    // "<ID>1</ID>" does not occur in "<ID>12</ID>", while a bare 1 would.
    for (const QString& id : imp.found)
        if (!opened_.shownSourceIDList.contains("<ID>" + id + "</ID>"))
            opened_.shownSourceIDList += "<ID>" + id + "</ID>";
    // An entry already present is kept, so the value seen first, at the opening or in an earlier
    // import, outlives later imports.
    for (auto it = imp.seenInvoices.cbegin(); it != imp.seenInvoices.cend(); ++it)
        if (!opened_.seenSourceInvoices.contains(it.key()))
            opened_.seenSourceInvoices.insert(it.key(), it.value());
    if (chooserKind == "zlec") FromServiceOrder = "T";
    // AddLinesNow wrote the header before SourceID, ShownMode and FromServiceOrder took their new
    // values, hence one more write.
    WriteDraftHeaderNow();
}

// ---- templates ------------------------------------------------------------------------------

void TFfaktAddL::BwzorClick() {
    auto* w = EnsureForm<TFfaktWzor>();
    if (!w) return NotAvailable("TFfaktWzor");
    w->Mode = "F";
    if (ShowModal(w) != mrOk) return;
    // The template form hands over the chosen lines with a multiplier and a price change; the
    // builder combines them with the current state of the document.
    const TLinesBuild b =
        BuildTemplateLines(w->ChosenLines(), w->Multiplier(), w->PriceChange(), LineContext());
    if (!b.ok) return ShowNotice("UWAGA\n" + b.error);
    // AddLinesNow takes a list it may modify and b is const, so it gets a copy.
    QList<TSalesLine> lines = b.lines;
    // The lines before a missing card stay on the document.
    AddLinesNow(lines, true);
    // Shown whatever AddLinesNow answered, since the notices come from building the lines.
    ShowNotices(b.notices);
}

void TFfaktAddL::mZapWzorClick() {
    // Takes the lines from the grid, so the template gets them as they stand now, whether or not
    // the document has been saved.
    const QList<TSalesLine> lines = Lines->Lines();
    if (lines.isEmpty()) return ShowNotice("Nie wprowadzono jeszcze pozycji do dokumentu");
    const std::optional<QString> name = InputBox("Dodanie nowego wzorca", "Podaj nazwę");
    // A cancelled box and a blank name both end without a message. Trimming serves this test only;
    // the name is passed on as typed.
    if (!name || name->trimmed().isEmpty()) return;
    // An empty answer means the template was stored; any other text is the reason to show.
    const QString refused = SaveLinesAsTemplate(*name, lines);
    if (!refused.isEmpty()) return ShowNotice(refused);
}

// ---- spreadsheets ---------------------------------------------------------------------------

void TFfaktAddL::mimpEXClick() { Panimp->setVisible(true); }
void TFfaktAddL::HTMLabel5Click() { Panimp->setVisible(false); }

void TFfaktAddL::BplClick() {
    const QString file = Ui().OpenFileName("Import pozycji", QString(Epl->text()).replace('/', '_'),
                                           "Arkusze (*.xls *.xlsx *.csv)");
    // A cancelled file dialog answers an empty name, and the path already entered then stays.
    if (!file.isEmpty()) Epl->setText(file);
}

void TFfaktAddL::BimpClick() {
    if (!WriteDraftHeaderNow()) return;
    if (Epl->text().trimmed().isEmpty()) return MH("Wprowadż nazwę pliku", Epl);
    // A text that is not a number counts as 0, and a fraction is cut off: 2.9 becomes 2.
    const int first = int(ParseTypedNumber(Eiw1->text()).value_or(0));
    const int last = int(ParseTypedNumber(Eiw2->text()).value_or(0));
    // Both fields start at 1, so a range nobody touched compares equal and is asked about. A
    // single row can still be imported by answering yes.
    if (first == last &&
        AskYesNoDefaultNo("Czy poprawnie wprowadzono liczbę wierszy do importu ?") != mrYes)
        return;
    if (!QFileInfo::exists(Epl->text().trimmed())) return MH("Nie znaleziono pliku", Epl);
    // At least one column must identify the goods: code, catalogue number or name. Only when goods
    // missing from the card file are allowed may all three be blank.
    if (Eimp1->text().trimmed().isEmpty() && Eimp4->text().trimmed().isEmpty() &&
        Eimp5->text().trimmed().isEmpty() && !CBreka->isChecked())
        return MH("Należy podać kod towaru lub nr katalogowy", Ekod);
    TSheetImport in;
    in.path = Epl->text().trimmed();
    in.colCode = Eimp1->text();
    in.colCatalogue = Eimp4->text();
    in.colQuantity = Eimp2->text();
    in.colPrice = Eimp3->text();
    in.colName = Eimp5->text();
    // The first row is raised to at least 1, so 0 or an unreadable entry starts at the top of the
    // sheet; the last row is passed on unchanged.
    in.firstRow = qMax(1, first);
    in.lastRow = last;
    in.onlyInStock = CBstan->isChecked();
    in.allowUnknown = CBreka->isChecked();
    PBar->setValue(0);
    TLinesBuild b;
    {
        // The inner block ends the busy cursor before any notice about the result opens.
        BusyCursor busy;
        b = BuildSheetLines(in, LineContext());
    }
    // A file that is not what it should be adds nothing at all.
    if (!b.ok) return ShowNotice(b.error);
    // The bar moves in two steps, 50 once the sheet is read and 100 once the lines are added. When
    // adding fails, the bar stays at 50 and the panel stays open with its entries.
    PBar->setValue(50);
    QList<TSalesLine> lines = b.lines;
    if (!AddLinesNow(lines, true)) return;
    PBar->setValue(100);
    // Notices and shortages appear in two separate boxes, each skipped when its list is empty.
    ShowNotices(b.notices);
    ShowNotices(b.shortages);
    Panimp->setVisible(false);
}

// ---- the margin-scheme page -----------------------------------------------------------------

void TFfaktAddL::BuildMarginWidgets() {
    // Fills a page that exists already: TabM must have a QVBoxLayout, and BkosztM, CBsvm, SGm and
    // PageC must have been created. With another kind of layout the cast gives null and the
    // insertion below would crash.
    auto* margin = qobject_cast<QVBoxLayout*>(TabM->layout());
    auto* panel = new QGridLayout;
    panel->addWidget(new QLabel("<b>Specyfikacja VAT Marża</b>", TabM), 0, 0, 1, 4);
    panel->addWidget(new QLabel("<b>Dodanie kosztu nabycia</b>", TabM), 1, 0, 1, 4);
    Ek = Named(new QLineEdit(TabM), "Ek");
    Ef = Named(new QLineEdit(TabM), "Ef");
    DTm = Named(new QDateEdit(QDate::currentDate(), TabM), "DTm");
    DTm->setCalendarPopup(true);
    Ewm = Named(new QLineEdit("0", TabM), "Ewm");
    MakeNumberField(Ewm);
    int c = 0;
    // The casts give all pairs one type, which the braced list of the loop requires.
    for (auto [label, w] : {std::pair{"Opis kosztu", static_cast<QWidget*>(Ek)},
                            std::pair{"Nr faktury", static_cast<QWidget*>(Ef)},
                            std::pair{"Data", static_cast<QWidget*>(DTm)},
                            std::pair{"Wartość brutto", static_cast<QWidget*>(Ewm)}}) {
        panel->addWidget(new QLabel(QString::fromUtf8(label), TabM), 2, c);
        panel->addWidget(w, 3, c++);
    }
    BkosztM->setText("Dodaj koszt");
    auto* sums = new QGridLayout;
    auto sum = [&](const char* name, const QString& label, int row) {
        sums->addWidget(new QLabel(label, TabM), row, 0);
        auto* l = Named(new QLabel(FormatAmount(0), TabM), name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sums->addWidget(l, row, 1);
        return l;
    };
    SmWa = sum("SmWa", "Wartość sprzedaży", 0);
    SmKo = sum("SmKo", "Wartość nabycia", 1);
    SmMa = sum("SmMa", "Marża", 2);
    SmVAT = sum("SmVAT", "Podatek", 3);
    CBsvm->clear();
    CBsvm->addItems({"23%", "8%", "0%", "ZW"});
    auto* top = new QHBoxLayout;
    top->addLayout(panel, 3);
    top->addLayout(sums, 1);
    // Position 0 puts the entry fields and sums above what the page already holds.
    margin->insertLayout(0, top);
    MarginGrid = new QStandardItemModel(0, 8, this);
    MarginGrid->setHorizontalHeaderLabels(
        {"Lp.", "Opis kosztu", "Faktura", "Z dnia", "Wartość brutto", "AKCJA", "ID", ""});
    SGm->setModel(MarginGrid);
    SGm->verticalHeader()->hide();
    SGm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {28, 228, 130, 96, 101, 76, 64, 64};
    for (int i = 0; i < 8; ++i) SGm->setColumnWidth(i, widths[i]);
    // Column 6 holds the cost's id and column 7 its date as stored. LoadMarginCosts fills the
    // columns by position, so headings, widths and that list must change together.
    SGm->setColumnHidden(6, true);
    SGm->setColumnHidden(7, true);
    auto* links = new TLinkDelegate(SGm);
    SGm->setItemDelegateForColumn(5, links);
    // The row passed on is used as an index into MarginCostRows, so the grid must keep the order
    // of that list; sorting the view would break the link.
    connect(links, &TLinkDelegate::LinkClicked, this,
            [this](const QString& code, const QModelIndex& i) { SGmAnchorClick(i.row(), code); });
    // activated fires only on a choice by the user, so filling or setting the combo from code does
    // not recompute the margin.
    connect(CBsvm, &QComboBox::activated, this, [this] { CBsvmClick(); });
    connect(PageC, &QTabWidget::currentChanged, this, [this] {
        // The sale value may have changed on the lines page in the meantime, so entering the
        // margin page reloads the costs and counts the summary anew.
        if (PageC->currentWidget() == TabM && Draft.Active()) LoadMarginCosts();
    });
}

TMarginChange TFfaktAddL::MarginChange() const {
    TMarginChange c;
    // The draft's id takes precedence; DocID serves a document that has no active draft.
    c.docId = Draft.Active() ? Draft.DocId() : DocID;
    c.number = STnrr->text();
    c.rateLabel = CBsvm->currentText();
    // The sale value is read back from the footer label, so RefreshTotals has to have run after
    // the last change to the lines.
    c.sale = RoundTo(2, VariantRound2(STb->text()));
    return c;
}

// Updates the labels and the header record together, so both hold the same figures. Nothing is
// stored here; that happens with the next write of the header.
void TFfaktAddL::ShowMarginSummary(const TMarginSummary& s) {
    SmWa->setText(FormatAmount(s.sale));
    SmKo->setText(FormatAmount(s.costs));
    SmMa->setText(FormatAmount(s.margin));
    SmVAT->setText(FormatAmount(s.vat));
    // The header writers keep what the page shows.
    Document.header.KoszVM = s.costs;
    Document.header.Drozl = CBsvm->currentText();
    Document.header.Przedp = s.vat;
}

void TFfaktAddL::LoadMarginCosts() {
    const TMarginChange c = MarginChange();
    // The qualifier is needed because this method hides the free function of the same name. After
    // a failed read the grid is still rebuilt from whatever MarginCostRows then holds.
    if (!trovela::LoadMarginCosts(c.docId, MarginCostRows)) ShowNotice("UWAGA\n" + LastExecError);
    MarginGrid->setRowCount(0);
    for (int r = 0; r < MarginCostRows.size(); ++r) {
        const TMarginCost& m = MarginCostRows[r];
        QList<QStandardItem*> row;
        for (const QString& t :
             {QString::number(r + 1), m.Opis, m.Fakt, StoredDateToLongText(m.Data),
              FormatAmount(m.Ce), HtmlLink("U", " usuń"), m.IDe, m.Data})
            row << new QStandardItem(t);
        // Column 4 is the amount. The model takes ownership of the items once the row is appended.
        row[4]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        MarginGrid->appendRow(row);
    }
    ShowMarginSummary(MarginSummary(c.sale, MarginCostRows, c.rateLabel));
}

void TFfaktAddL::CBsvmClick() {
    // A new rate changes only the calculation, so the costs already loaded are used without
    // reading them again.
    const TMarginChange c = MarginChange();
    ShowMarginSummary(MarginSummary(c.sale, MarginCostRows, c.rateLabel));
}

void TFfaktAddL::AddMarginCost() {
    // Rounding comes before the test, so 0.004 is refused as zero, just like an empty or
    // unreadable entry. Negative values pass.
    const double value = RoundTo(2, ParseTypedNumber(Ewm->text()).value_or(0));
    if (value == 0) return MH("Wprowadź wartość", Ewm);
    if (Ek->text().trimmed().isEmpty() &&
        AskYesNoDefaultNo("Nie wprowadzono opisu kosztu czy dodać koszt ?") != mrYes)
        return;
    if (!Draft.Active() && DocID.isEmpty()) return ShowNotice("Nie znaleziono dokumentu");
    // In mode "N" the header is written first, so that the cost is attached to a document whose
    // draft header is up to date.
    if (OpenMode == "N" && !WriteDraftHeaderNow()) return;
    TMarginCost cost;
    cost.Opis = Ek->text();
    cost.Fakt = Ef->text();
    cost.Data = DateToStoredText(DTm->date());
    cost.Ce = value;
    const QString refused = trovela::AddMarginCost(MarginChange(), cost);
    if (!refused.isEmpty()) return ShowNotice("UWAGA\n" + refused);
    // The list is read again, so the new cost appears with its stored id, which its delete link
    // needs. The fields are cleared only after success, and the date stays for the next cost.
    LoadMarginCosts();
    Ek->clear();
    Ef->clear();
    Ewm->setText(FormatAmount(0));
}

void TFfaktAddL::SGmAnchorClick(int row, const QString& code) {
    // MarginCostRows is indexed by the grid row, so a row outside the list is ignored, as is any
    // link code but "U".
    if (code != "U" || row < 0 || row >= MarginCostRows.size()) return;
    if (AskYesNoDefaultNo("Czy usunąć pozycję ?") != mrYes) return;
    const QString refused = DeleteMarginCost(MarginChange(), MarginCostRows[row].IDe);
    if (!refused.isEmpty()) return ShowNotice("UWAGA\n" + refused);
    // Reloading renumbers the remaining rows and recounts costs, margin and tax.
    LoadMarginCosts();
}

}  // namespace trovela
