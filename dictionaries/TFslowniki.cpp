/*
 * Shows the program's dictionaries as a category list beside a stack of pages, one page per kind,
 * each with a table of entries and links to change, delete or mark them as default. The
 * constructor builds the pages through MakePage; ShowKind brings one to the front and BuildList
 * fills it from the session's entries in dane->LV. A click on a row link goes through Action to
 * Change, Delete or MarkDefault, and "Dodaj" goes through AddClick to the routine of the kind.
 * Each path ends in rebuilding the list, and the add routines can also hand the new name to a
 * caller.
 */
#include "dictionaries/TFslowniki.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/EntryDialog.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Startup.h"
#include "dictionaries/DictionaryRules.h"
#include "dictionaries/DictionaryStore.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFSlownikiAdd.h"
#include "dictionaries/TFkbAdd.h"
#include "dictionaries/TFmgAdd.h"
#include "dictionaries/TFrfAdd.h"
#include "dictionaries/TFsvAdd.h"

namespace trovela {

namespace {

// Holds the page kind on each item of aLV; an empty kind marks a bold heading that opens no page.
constexpr int CategoryKindRole = Qt::UserRole + 1;

// The kind whose rows a page lists ("RFP" lists registers too).
QString StoredKind(const QString& pageKind) { return pageKind == "RFP" ? "RF" : pageKind; }

// These lists carry the plain name in a hidden last column. For "GT" the visible cell is a caption
// made from the name and two numbers, so the name can't be read from it.
bool KeepsRawName(const QString& kind) { return kind == "GK" || kind == "GT"; }
bool IsRegisterPage(const QString& kind) { return kind == "RF" || kind == "RFP"; }

}  // namespace

TFslowniki::TFslowniki(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Slownik");
    setWindowState(Qt::WindowMaximized);
    auto* body = new QVBoxLayout(this);
    Lh = new QLabel("<b>Słowniki</b> - dodanie własnych definicji", this);
    body->addWidget(Lh);
    auto* main = new QHBoxLayout;
    body->addLayout(main, 1);

    auto* left = new QVBoxLayout;
    aLV = new QListWidget(this);
    aLV->setObjectName("aLV");
    aLV->setToolTip("Wybierz kategorię");
    for (const CategoryItem& c : DictionaryCategories()) {
        auto* item = new QListWidgetItem(c.caption, aLV);
        item->setData(CategoryKindRole, c.kind);
        if (c.kind.isEmpty()) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
    }
    left->addWidget(new QLabel("Kategorie", this));
    left->addWidget(aLV, 1);
    PanSys = new TLinkLabel(HtmlLink("UST", "Ustawienia programu") + "<br>" +
                                HtmlLink("UZ", "Kartoteka Użytkowników") +
                                "<br>(hasła, uprawnienia)",
                            this);
    left->addWidget(PanSys);
    main->addLayout(left);

    PageC = new QStackedWidget(this);
    PageC->setObjectName("PageC");
    // The kinds must include "FP", "PROD" and "SV": showEvent and LoadSpecialRates use the widgets
    // of those pages without checking that they were made.
    for (const DictionaryKind& k : DictionaryKinds()) PageC->addWidget(MakePage(k.kind));
    main->addWidget(PageC, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setAutoDefault(false);
    buttons->addWidget(Bkon);
    body->addLayout(buttons);

    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    connect(PanSys, &TLinkLabel::LinkClicked, this, &TFslowniki::PanSysAnchorClick);
    connect(aLV, &QListWidget::currentRowChanged, this, [this](int row) {
        // Only a selection made by the user switches the page. Headings have an empty kind and
        // leave the current page as it is.
        if (!HasUserFocus(aLV) || row < 0) return;
        const QString kind = aLV->item(row)->data(CategoryKindRole).toString();
        if (!kind.isEmpty()) ShowKind(kind);
    });
    StartKind = "JM";
    // Writes into the fields of the "SV" page, so it has to come after the loop that makes the
    // pages.
    LoadSpecialRates();
}

// Builds the page of one kind, records it in pages_ and returns the widget for the stack. The
// widgets that only one kind has, such as CBfp or PanZG, are kept in members of the dialog and
// stay null until that page is made.
QWidget* TFslowniki::MakePage(const QString& kind) {
    const DictionaryKind* k = FindDictionaryKind(kind);
    Page page;
    page.kind = kind;
    page.tab = new QWidget;
    page.tab->setObjectName("Tab" + kind);
    auto* v = new QVBoxLayout(page.tab);
    auto* head = new QHBoxLayout;
    page.title = new QLabel("<b>" + HtmlText(k->category) + "</b>", page.tab);
    page.add = new QPushButton("Dodaj", page.tab);
    page.add->setAutoDefault(false);
    head->addWidget(page.title, 1);
    head->addWidget(page.add);
    v->addLayout(head);

    page.list = new TLinkTable(page.tab);
    page.list->setObjectName("LV" + kind.toLower());
    QList<TLinkColumn> columns;
    // The order of columns here must match the order in which BuildList adds cells: the kind's own
    // columns, the action links, the ID, then the hidden names. A column added in one place needs
    // its cell in the other.
    for (const QString& c : k->columns) columns.append({c, 250});
    columns.append({"AKCJA", 300, true});
    columns.append({"ID", 0});
    if (KeepsRawName(kind)) columns.append({"Nazw", 0});
    if (IsRegisterPage(kind)) columns.append({"Nazw2", 0});
    page.list->SetColumns(columns);
    v->addWidget(page.list, 1);

    auto* extra = new QHBoxLayout;
    if (kind == "FP") {
        CBfp = new QComboBox(page.tab);
        Edni = new QSpinBox(page.tab);
        Edni->setRange(0, 9999);
        BzapFP = new QPushButton("Zapisz", page.tab);
        extra->addWidget(new QLabel("Domyślnie", page.tab));
        extra->addWidget(CBfp);
        extra->addWidget(new QLabel("Liczba dni", page.tab));
        extra->addWidget(Edni);
        extra->addWidget(BzapFP);
        connect(BzapFP, &QPushButton::clicked, this, &TFslowniki::BzapFPClick);
    } else if (kind == "GT") {
        Bwywzmg = new QPushButton("Zamień grupę w Kartotece", page.tab);
        PanZG = new QGroupBox("Zmień", page.tab);
        auto* p = new QHBoxLayout(PanZG);
        Ezg = new QLineEdit(PanZG);
        CBnag = new QComboBox(PanZG);
        Bgrupy = new QPushButton("Zamień", PanZG);
        auto* close = new TLinkLabel(HtmlLink("zamknij", "zamknij"), PanZG);
        p->addWidget(new QLabel("z grupy", PanZG));
        p->addWidget(Ezg);
        p->addWidget(new QLabel("na grupę", PanZG));
        p->addWidget(CBnag);
        p->addWidget(Bgrupy);
        p->addWidget(close);
        // The panel stays out of sight until BwywzmgClick opens it; the "zamknij" link or a
        // successful replacement hides it again.
        PanZG->hide();
        extra->addWidget(Bwywzmg);
        extra->addWidget(PanZG);
        connect(Bwywzmg, &QPushButton::clicked, this, &TFslowniki::BwywzmgClick);
        connect(Bgrupy, &QPushButton::clicked, this, &TFslowniki::BgrupyClick);
        connect(close, &TLinkLabel::LinkClicked, PanZG, &QWidget::hide);
    } else if (kind == "MG") {
        BzmiMG = new QPushButton("Zmiana nazwy magazynu", page.tab);
        PanZ = new QGroupBox("Zmień", page.tab);
        auto* p = new QHBoxLayout(PanZ);
        E1 = new QLineEdit(PanZ);
        E2 = new QLineEdit(PanZ);
        Bzam = new QPushButton("Zamień", PanZ);
        auto* close = new TLinkLabel(HtmlLink("zamknij", "zamknij"), PanZ);
        p->addWidget(new QLabel("z mag", PanZ));
        p->addWidget(E1);
        p->addWidget(new QLabel("na mag", PanZ));
        p->addWidget(E2);
        p->addWidget(Bzam);
        p->addWidget(close);
        PanZ->hide();
        extra->addWidget(BzmiMG);
        extra->addWidget(PanZ);
        connect(BzmiMG, &QPushButton::clicked, this, &TFslowniki::BzmiMGClick);
        connect(Bzam, &QPushButton::clicked, this, &TFslowniki::BzamClick);
        connect(close, &TLinkLabel::LinkClicked, PanZ, &QWidget::hide);
    } else if (kind == "SV") {
        Bsvzm = new QPushButton("Zmiana stawek VAT", page.tab);
        auto* special = new QGroupBox("Stawki VAT specjalne", page.tab);
        auto* p = new QGridLayout(special);
        ERRvat = new QLineEdit(special);
        E2s = new QLineEdit(special);
        E2s->setReadOnly(true);
        E1s = new QLineEdit(special);
        E1s->setReadOnly(true);
        CBvat2010 = new QCheckBox("Pokazuj stawki z 2010r w zakupach i korektach", special);
        BRRvat = new QPushButton("Zapisz", special);
        // In rows, so that the page is no wider than a small screen.
        p->addWidget(new QLabel("VAT RR", special), 0, 0);
        p->addWidget(ERRvat, 0, 1);
        p->addWidget(new QLabel("%", special), 0, 2);
        p->addWidget(BRRvat, 0, 3);
        p->addWidget(new QLabel("Stawka podstawowa do 2010r.", special), 1, 0);
        p->addWidget(E2s, 1, 1);
        p->addWidget(new QLabel("Stawka preferencyjna do 2010r.", special), 2, 0);
        p->addWidget(E1s, 2, 1);
        p->addWidget(CBvat2010, 3, 0, 1, 4);
        p->setColumnStretch(4, 1);
        extra->addWidget(Bsvzm);
        extra->addWidget(special);
        // The list is rebuilt whether or not the VAT change did anything, since its outcome isn't
        // reported back here.
        connect(Bsvzm, &QPushButton::clicked, this, [this] {
            if (OpenVatChange) OpenVatChange();
            BuildList("SV");
        });
        // clicked, unlike toggled, isn't emitted when the program sets the box, so loading the
        // rates doesn't save them again.
        connect(CBvat2010, &QCheckBox::clicked, this, &TFslowniki::CBvat2010Click);
        connect(BRRvat, &QPushButton::clicked, this, &TFslowniki::BRRvatClick);
    } else if (kind == "PROD") {
        CBpr = new QComboBox(page.tab);
        extra->addWidget(new QLabel("Dział / Producent", page.tab));
        extra->addWidget(CBpr);
        // The combo is the filter of this page: BuildList reads its text, so a new choice only
        // needs a rebuild.
        OnUserChange(CBpr, [this] { BuildList("PROD"); });
    }
    extra->addStretch(1);
    v->addLayout(extra);

    // kind is captured by value, because the reference passed to MakePage is gone when the button
    // is clicked.
    connect(page.add, &QPushButton::clicked, this, [this, kind] { AddClick(kind); });
    connect(page.list, &TLinkTable::LinkClicked, this,
            [this](const QString& code, int row) { Action(code, row); });
    QWidget* tab = page.tab;
    pages_.insert(kind, page);
    return tab;
}

// Gives nullptr for a kind without a page, which callers use to ignore unknown kinds. The pointer
// leads into pages_ itself, so changes made through it stay.
TFslowniki::Page* TFslowniki::PageOf(const QString& kind) {
    auto it = pages_.find(kind);
    return it == pages_.end() ? nullptr : &it.value();
}

TLinkTable* TFslowniki::List(const QString& kind) {
    Page* p = PageOf(kind);
    return p ? p->list : nullptr;
}

void TFslowniki::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Skipping them keeps the page, the filter and any unsaved input.
    if (event->spontaneous()) return;
    setWindowTitle("Słowniki (" + CurrentFirmRecord.Nazw + ")");
    if (dane) dane->FillDictionaryCombo(CBpr, "PR", {}, true);
    CBpr->setCurrentIndex(0);
    if (dane) dane->FillDictionaryCombo(CBfp, "FP", {}, true);
    if (dane) {
        // Reads back the pair that BzapFPClick saves under "DEFFP": the form's name as text and
        // the number of days as N1.
        SetComboText(CBfp, dane->Text("DEFFP"));
        Edni->setValue(dane->N1("DEFFP"));
    }
    LoadSpecialRates();
    // The combos must be filled by now, as BuildList filters "PROD" by the text of CBpr. StartKind
    // wins if it has a page, then the page shown last, then "JM".
    ShowKind(PageOf(StartKind) ? StartKind : (current_.isEmpty() ? QString("JM") : current_));
}

// Makes a page current, refills its list and moves the category selection to it. The list is
// rebuilt on each call, so a page picks up changes made elsewhere as soon as it is opened again.
void TFslowniki::ShowKind(const QString& kind) {
    Page* page = PageOf(kind);
    if (!page) return;
    current_ = kind;
    PageC->setCurrentWidget(page->tab);
    BuildList(kind);
    for (int i = 0; i < aLV->count(); ++i) {
        if (aLV->item(i)->data(CategoryKindRole).toString() == kind) {
            // Without the blocker, moving the selection would emit currentRowChanged and could
            // start ShowKind a second time.
            const QSignalBlocker block(aLV);
            aLV->setCurrentRow(i);
        }
    }
}

// Refills one page from dane->LV. page->rows is filled in step with the table, so that row n of
// the table is rows[n]; Action relies on this to find the entry behind a link. Without dane the
// list is left empty.
void TFslowniki::BuildList(const QString& kind) {
    Page* page = PageOf(kind);
    if (!page) return;
    const DictionaryKind* k = FindDictionaryKind(kind);
    page->list->ClearRows();
    page->rows.clear();
    if (!dane) return;
    QList<DictionaryEntry> rows;
    for (const DictionaryEntry& e : dane->LV) {
        if (e.Pole != StoredKind(kind)) continue;
        // Both register pages draw on the "RF" entries and split them by document kind. A sales
        // register gives true, which equals kind == "RF" on the "RF" page and is kept there; on
        // "RFP" the right side is false, so the same entry is skipped.
        if (IsRegisterPage(kind) && IsSalesRegisterKind(e.Nazw2) != (kind == "RF")) continue;
        // An empty filter shows every product; otherwise Nazw3 must equal the chosen text exactly.
        if (kind == "PROD" && !CBpr->currentText().isEmpty() && CBpr->currentText() != e.Nazw3)
            continue;
        rows.append(e);
    }
    // Registers are ordered by symbol, and those with equal symbols keep their order from
    // dane->LV. The other pages take that order as it is.
    if (IsRegisterPage(kind))
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return a.Nazw < b.Nazw;
        });
    for (const DictionaryEntry& e : rows) {
        QStringList cells;
        if (kind == "GT")
            cells << GoodsGroupCaption(e.Nazw, e.F1Value(), e.F2Value());
        else if (kind == "PR")
            cells << ProducerCaption(e.Nazw, e.F2Value());
        else if (kind == "SV")
            cells << e.Nazw << e.F1 << VatClassCaption(e.Nazw2, e.F2Value());
        else if (kind == "MG")
            cells << e.Nazw << e.Nazw2;
        else if (kind == "KB")
            cells << e.Nazw2 << e.Nazw << e.Nazw3;
        else if (IsRegisterPage(kind))
            cells << e.Nazw << RegisterKindName(e.Nazw2) << RegisterOwnerText(e.Nazw3);
        else if (kind == "PROD")
            cells << e.Nazw << e.Nazw3;
        else
            cells << e.Nazw;
        // Pole2 is "T" on the entry marked as default, which changes its action links.
        cells << DictionaryActionHtml(kind, k->hasDefault, e.Pole2 == "T");
        cells << e.ID;
        if (KeepsRawName(kind)) cells << e.Nazw;
        if (IsRegisterPage(kind)) cells << e.Nazw2;
        page->list->AddRow(cells);
        page->rows.append(e);
    }
}

// Handles a link of a row. The code carries both the action letter and the kind, so one handler
// serves all pages.
void TFslowniki::Action(const QString& code, int row) {
    const auto [letter, kind] = SplitActionCode(code);
    Page* page = PageOf(kind);
    if (!page) return;
    // With 3 entries the valid rows are 0 to 2, so a row of 3 becomes -1, "nothing selected".
    // Change ignores that, while Delete and MarkDefault show the notice of the kind, if it has
    // one.
    if (row >= page->rows.size()) row = -1;
    if (letter == "Z")
        Change(*page, row);
    else if (letter == "U")
        Delete(*page, row);
    else if (letter == "D")
        MarkDefault(*page, row);
}

// A changed register may have moved from the sales kinds to the others, so a rebuild of "RF"
// refreshes "RFP" too. A move the other way shows up when ShowKind next opens "RF".
void TFslowniki::RebuildRegisters(const QString& kind) {
    BuildList(kind);
    if (kind == "RF") BuildList("RFP");
}

// Opens the dialog that belongs to the kind in mode "E" and rebuilds the list only if it was
// saved; a cancelled dialog leaves the page untouched.
void TFslowniki::Change(Page& page, int row) {
    if (row < 0) return;
    const DictionaryKind* k = FindDictionaryKind(page.kind);
    // Taken as a copy, because page.rows is cleared whenever the list is rebuilt.
    const DictionaryEntry e = page.rows[row];
    switch (k->dialog) {
        case EntryDialogKind::Generic: {
            TFSlownikiAdd* dlg = EnsureFSlownikiAdd();
            dlg->Mode = "E";
            dlg->EntryId = e.ID;
            dlg->Kind = page.kind;
            dlg->Title = k->changeTitle;
            ShowModal(dlg);
            if (!dlg->Saved) return;
            break;
        }
        case EntryDialogKind::VatRate: {
            TFsvAdd* dlg = EnsureFsvAdd();
            dlg->Mode = "E";
            dlg->EntryId = e.ID;
            ShowModal(dlg);
            if (!dlg->Saved) return;
            break;
        }
        case EntryDialogKind::Register: {
            TFrfAdd* dlg = EnsureFrfAdd();
            // Mode and EntryId must be set before ShowModal, since the dialog reads them while it
            // is being shown.
            dlg->Mode = "E";
            dlg->EntryId = e.ID;
            ShowModal(dlg);
            if (!dlg->Saved) return;
            // Returns here instead of breaking out, as the plain BuildList after the switch would
            // refresh one register page only.
            RebuildRegisters(page.kind);
            return;
        }
        case EntryDialogKind::BankAccount: {
            TFkbAdd* dlg = EnsureFkbAdd();
            dlg->Mode = "E";
            dlg->EntryId = e.ID;
            ShowModal(dlg);
            if (!dlg->Saved) return;
            break;
        }
        case EntryDialogKind::Warehouse: {
            TFmgAdd* dlg = EnsureFmgAdd();
            dlg->Mode = "E";
            dlg->EntryId = e.ID;
            ShowModal(dlg);
            if (!dlg->Saved) return;
            break;
        }
    }
    BuildList(page.kind);
}

// Asks before deleting, with "No" as the preset answer, then reloads the settings and rebuilds the
// list.
void TFslowniki::Delete(Page& page, int row) {
    const DictionaryKind* k = FindDictionaryKind(page.kind);
    if (row < 0) {
        if (!k->deleteUnselected.isEmpty()) ShowNotice(k->deleteUnselected);
        return;
    }
    const DictionaryEntry e = page.rows[row];
    QString caption = e.Nazw;
    // For bank accounts and warehouses the question names Nazw2 instead of Nazw.
    if (page.kind == "KB" || page.kind == "MG") caption = e.Nazw2;
    if (AskYesNoDefaultNo(DeleteQuestion(*k, caption)) != mrYes) return;
    // A failed deletion doesn't return early: the reload and rebuild follow anyway, so the list
    // shows what is really stored.
    if (!DeleteDictionaryEntry(e.ID)) ShowNotice(NothingChangedText());
    if (dane) dane->LoadSettings();
    if (IsRegisterPage(page.kind))
        RebuildRegisters(page.kind);
    else
        BuildList(page.kind);
}

// Kinds without a default are ignored. As in Delete, the settings are reloaded even after a
// failure, and the rebuild then draws the links from the fresh Pole2.
void TFslowniki::MarkDefault(Page& page, int row) {
    const DictionaryKind* k = FindDictionaryKind(page.kind);
    if (!k->hasDefault) return;
    if (row < 0) {
        if (!k->defaultUnselected.isEmpty()) ShowNotice(k->defaultUnselected);
        return;
    }
    const DictionaryEntry e = page.rows[row];
    // Registers are marked by their document kind in Nazw2, not by the page kind, since one
    // register page holds several document kinds.
    const bool marked = IsRegisterPage(page.kind) ? MarkDefaultRegister(e.Nazw2, e.ID)
                                                  : MarkDefaultEntry(page.kind, e.ID);
    if (!marked) ShowNotice(NothingChangedText());
    if (dane) dane->LoadSettings();
    BuildList(page.kind);
}

// Starts the add routine of a page. The routines return the new name through out, which is of no
// use here and is dropped.
void TFslowniki::AddClick(const QString& kind) {
    QString out;
    if (IsRegisterPage(kind)) {
        TFrfAdd* dlg = EnsureFrfAdd();
        dlg->Mode = "N";
        ShowModal(dlg);
        // A new register can be of any kind, whichever of the two pages it was added from. Passing
        // "RF" rebuilds both.
        if (dlg->Saved) RebuildRegisters("RF");
        return;
    }
    static const QMap<QString, void (TFslowniki::*)(QString&)> withOutput = {
        {"SV", &TFslowniki::AddVatRate},        {"JM", &TFslowniki::AddUnit},
        {"FP", &TFslowniki::AddPaymentForm},    {"GK", &TFslowniki::AddClientGroup},
        {"WD", &TFslowniki::AddDeliveryTerm},   {"AK", &TFslowniki::AddAgent},
        {"GT", &TFslowniki::AddGoodsGroup},     {"PR", &TFslowniki::AddProducer},
        {"OB", &TFslowniki::AddArea},           {"OU", &TFslowniki::AddSignatory},
        {"KB", &TFslowniki::AddBankAccount},    {"SE", &TFslowniki::AddTechnician},
        {"KO", &TFslowniki::AddCostKind},       {"TG", &TFslowniki::AddTarget},
        {"AKT", &TFslowniki::AddActivity},      {"PROF", &TFslowniki::AddRepProfile},
        {"PROD", &TFslowniki::AddPromotedProduct}};
    // value gives a null pointer for a kind that isn't in the map, which leads on to the routines
    // without an output. A kind found in neither place does nothing.
    if (auto f = withOutput.value(kind))
        (this->*f)(out);
    else if (kind == "JM2")
        AddUnitLanguage2();
    else if (kind == "ZMA")
        AddDeviceBrand();
    else if (kind == "MG")
        AddWarehouse();
}

// ---- Quick-add routines ---------------------------------------------------------------------

QString TFslowniki::AddGeneric(const QString& kind, const QString& title) {
    // Adds an entry through the dialog shared by the simple kinds and returns the name typed, or
    // an empty string if the dialog was cancelled. The title is the caller's, so one dialog can
    // serve many dictionaries.
    TFSlownikiAdd* dlg = EnsureFSlownikiAdd();
    dlg->Mode = "N";
    dlg->Kind = kind;
    dlg->Title = title;
    ShowModal(dlg);
    if (!dlg->Saved) return {};
    // Does nothing for a kind without a page, so a routine may add entries that this window
    // doesn't list.
    BuildList(kind);
    return dlg->Enazw->text();
}

// out is written in both cases: a cancelled dialog empties it, so a caller can tell by the empty
// text that nothing was added.
void TFslowniki::AddVatRate(QString& out) {
    TFsvAdd* dlg = EnsureFsvAdd();
    dlg->Mode = "N";
    ShowModal(dlg);
    out = dlg->Saved ? dlg->Enazw->text() : QString();
    if (dlg->Saved) BuildList("SV");
}
// These short routines only fix the kind and the title for AddGeneric. Those with out pass its
// result on, so out becomes empty on cancel and replaces whatever the caller had in it.
void TFslowniki::AddUnit(QString& out) { out = AddGeneric("JM", "Jednostki miary"); }
void TFslowniki::AddUnitLanguage2() { AddGeneric("JM2", "Jednostki miary (Język 2)"); }
void TFslowniki::AddPaymentForm(QString& out) { out = AddGeneric("FP", "Formy płatności"); }
void TFslowniki::AddClientGroup(QString& out) { out = AddGeneric("GK", "Grupy klientów"); }
void TFslowniki::AddDeliveryTerm(QString& out) { out = AddGeneric("WD", "Warunki dostawy"); }
void TFslowniki::AddAgent(QString& out) { out = AddGeneric("AK", "Akwizytorzy"); }
void TFslowniki::AddDeviceBrand() { AddGeneric("ZMA", "Zlecenia - Marka sprzętu"); }
void TFslowniki::AddGoodsGroup(QString& out) { out = AddGeneric("GT", "Grupy towarów"); }
void TFslowniki::AddProducer(QString& out) { out = AddGeneric("PR", "Producenci"); }
void TFslowniki::AddArea(QString& out) { out = AddGeneric("OB", "Obszary"); }
void TFslowniki::AddSignatory(QString& out) {
    out = AddGeneric("OU", "Osoby uprawnione do podpisu");
}
// Works as AddVatRate does, but the text handed back comes from the dialog's Enr field.
void TFslowniki::AddBankAccount(QString& out) {
    TFkbAdd* dlg = EnsureFkbAdd();
    dlg->Mode = "N";
    ShowModal(dlg);
    out = dlg->Saved ? dlg->Enr->text() : QString();
    if (dlg->Saved) BuildList("KB");
}
void TFslowniki::AddWarehouse() {
    TFmgAdd* dlg = EnsureFmgAdd();
    dlg->Mode = "N";
    ShowModal(dlg);
    if (dlg->Saved) BuildList("MG");
}
void TFslowniki::AddTechnician(QString& out) { out = AddGeneric("SE", "Serwisanci"); }
void TFslowniki::AddCostKind(QString& out) { out = AddGeneric("KO", "Koszty"); }
void TFslowniki::AddTarget(QString& out) { out = AddGeneric("TG", "Targety"); }
void TFslowniki::AddActivity(QString& out) { out = AddGeneric("AKT", "Aktywności"); }
void TFslowniki::AddRepProfile(QString& out) {
    out = AddGeneric("PROF", "Profile przedstawicieli");
}
void TFslowniki::AddPromotedProduct(QString& out) {
    out = AddGeneric("PROD", "Promowane Produkty");
}
// AddClick has no entry for "KR", "KI", "AU" and "NA", so these four are reached by calling the
// routines directly, not through a page's "Dodaj" button.
void TFslowniki::AddCountry(QString& out) { out = AddGeneric("KR", "Kraj"); }
void TFslowniki::AddDriver(QString& out) { out = AddGeneric("KI", "Kierowca"); }
void TFslowniki::AddVehicleRegNo(QString& out) { out = AddGeneric("AU", "Nr Rejestacyjny"); }
void TFslowniki::AddBodyType(QString& out) { out = AddGeneric("NA", "Rodzaj Nadwozia"); }

// ---- Page handlers --------------------------------------------------------------------------

void TFslowniki::BzapFPClick() {
    if (!dane) return;
    // Stores the default payment form and its days together under the one key that showEvent
    // reads.
    dane->SaveSetting("DEFFP", CBfp->currentText(), QString::number(Edni->value()), "0", false);
}

void TFslowniki::BwywzmgClick() {
    // Filled at each opening, so that groups added since the last time are offered as well.
    if (dane) dane->FillDictionaryCombo(CBnag, "GT");
    PanZG->show();
}

void TFslowniki::BgrupyClick() {
    if (CBnag->currentText().trimmed().isEmpty()) {
        ShowNotice("Nie wybrano grupy");
        return;
    }
    // On failure the panel stays open with its input, so the user can correct it and try again;
    // only success hides it.
    if (!ReplaceGoodsGroup(Ezg->text(), CBnag->currentText())) {
        ShowNotice(NothingChangedText());
        return;
    }
    PanZG->hide();
    ShowNotice("Wykonano");
}

void TFslowniki::BzmiMGClick() { PanZ->show(); }

void TFslowniki::BzamClick() {
    // The new name is required: spaces alone count as empty, and nothing is replaced then.
    if (E2->text().trimmed().isEmpty()) {
        ShowNotice("Nie podano na jaki magazyn ma się zmienić");
        return;
    }
    if (!ReplaceWarehouse(E1->text(), E2->text())) {
        ShowNotice(NothingChangedText());
        return;
    }
    PanZ->hide();
    ShowNotice("Wykonano");
}

// Shows the session's special VAT rates as SpecialVatRatesShown prepares them. The VAT RR percent
// goes back into the session, so that the value shown and the value in use agree. Runs at
// construction and again at each opening.
void TFslowniki::LoadSpecialRates() {
    const SpecialVatRates s =
        SpecialVatRatesShown(VatRrPercent, VatPercent2010Basic, VatPercent2010Preferential);
    VatRrPercent = s.rr;
    ERRvat->setText(s.rr);
    E2s->setText(s.basic2010);
    E1s->setText(s.pref2010);
    const QSignalBlocker block(CBvat2010);
    CBvat2010->setChecked(s.show2010);
}

// Ticking the box takes effect at once: the two 2010 rates are replaced and BRRvatClick saves
// them. The VAT RR percent is saved with them as it stands in its field, even if its own button
// wasn't pressed.
void TFslowniki::CBvat2010Click() {
    SpecialVatRates s;
    SwitchVatRates2010(s, CBvat2010->isChecked());
    E2s->setText(s.basic2010);
    E1s->setText(s.pref2010);
    BRRvatClick();
}

void TFslowniki::BRRvatClick() {
    // An empty VAT RR field is filled with "7" first, so the session and the stored setting both
    // get a value.
    if (ERRvat->text().isEmpty()) ERRvat->setText("7");
    VatRrPercent = ERRvat->text();
    // "100" becomes an empty rate in the session, while the setting below stores the text as
    // shown. With "100" in E2s, VatPercent2010Basic is empty and "100" is saved; "22" would go to
    // both unchanged.
    VatPercent2010Basic = E2s->text() == "100" ? QString() : E2s->text();
    VatPercent2010Preferential = E1s->text() == "100" ? QString() : E1s->text();
    if (dane) dane->SaveSetting("RRVAT", ERRvat->text(), E2s->text(), E1s->text(), false);
}

// Opens the settings or the user list. An opener that has been set is preferred, then the dialog
// from the form factory; if neither exists, a notice says that the form isn't available.
void TFslowniki::PanSysAnchorClick(const QString& code) {
    if (code == "UST") {
        // With "BLOKU" set to "T", users below level 3 are turned away: level 2 gets the notice,
        // level 3 goes on.
        if (CurrentUserLevel < 3 && dane && dane->Text("BLOKU") == "T") {
            ShowNotice("Brak uprawnień");
            return;
        }
        if (OpenSettings) {
            OpenSettings();
        } else if (QDialog* f = EnsureFParam()) {
            // Set before the dialog is shown, so that it can open on that page.
            SetField(f, "StartPage", "Tab1");
            ShowModal(f);
        } else {
            ShowNotice(NotAvailableText("TFParam"));
        }
    } else if (code == "UZ") {
        if (OpenUsers)
            OpenUsers();
        else if (QDialog* f = EnsureFUzyt())
            ShowModal(f);
        else
            ShowNotice(NotAvailableText("TFUzyt"));
    }
}

}  // namespace trovela
