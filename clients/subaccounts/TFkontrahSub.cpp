/*
 * Lists the live clients with their bank accounts and creates or removes virtual sub-accounts for
 * them. Filter() gathers the state of the filter controls, and both LoadList and the bulk link
 * GWClick use it, so mass creation works with the same conditions as the grid. The links drawn in
 * the grid cells come back as short codes in ActionClick, which passes them to CreateFor,
 * RemoveFor or the client card. Both ways of creating end in TakeOutcome, which reports, fills the
 * Created* fields and reloads. FormShow refills the choices and clears the Created* fields before
 * the first load.
 */
#include "clients/subaccounts/TFkontrahSub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

QComboBox* FilterCombo(QHBoxLayout* bar, QWidget* parent, const char* name, const QString& label) {
    bar->addWidget(new QLabel(label, parent));
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumWidth(100);
    bar->addWidget(c);
    return c;
}

}  // namespace

TFkontrahSub::TFkontrahSub(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFkontrahSub");
    setWindowTitle("Płatności masowe  (Wirtualne Subkonta)");
    setWindowState(Qt::WindowMaximized);
    PageSz = new QTabBar(this);
    PageSz->setObjectName("PageSz");
    // The order of these tabs matters: the index goes into the filter as f.tab, and Filter()
    // derives the search setting from it.
    for (const char* t : {"Nazwa krótka  ", "Nazwa pełna  ", "NIP  ", "Subkonto  "})
        PageSz->addTab(QString::fromUtf8(t));
    Body->insertWidget(1, PageSz);
    CBmi = FilterCombo(FilterBar, this, "CBmi", "Miejscowość");
    CBceg = FilterCombo(FilterBar, this, "CBceg", "Obszar");
    CBg = FilterCombo(FilterBar, this, "CBg", "Grupa");
    CBak = FilterCombo(FilterBar, this, "CBak", "Akwizytor");
    FilterBar->addWidget(new QLabel("Słowa klucz.", this));
    Eks = new QLineEdit(this);
    Eks->setObjectName("Eks");
    FilterBar->addWidget(Eks);
    CBzk = new QCheckBox("Z kontem", this);
    CBzk->setObjectName("CBzk");
    CBnk = new QCheckBox("Bez konta", this);
    CBnk->setObjectName("CBnk");
    FilterBar->addWidget(CBzk);
    FilterBar->addWidget(CBnk);
    FilterBar->addStretch(1);

    // The operations panel: the bank, the collecting account and the bulk link.
    auto* middle = qobject_cast<QHBoxLayout*>(Body->itemAt(3)->layout());
    auto* panel = new QWidget(this);
    auto* pv = new QVBoxLayout(panel);
    pv->addWidget(new QLabel("<b> Operacje</b>", panel));
    pv->addWidget(new QLabel("Bank", panel));
    CBba = new QComboBox(panel);
    CBba->setObjectName("CBba");
    CBba->addItem(QString::fromUtf8("BGŻ S.A."));
    pv->addWidget(CBba);
    pv->addWidget(new QLabel("W ramach konta", panel));
    CBko = new QComboBox(panel);
    CBko->setObjectName("CBko");
    pv->addWidget(CBko);
    GW = new TLinkLabel(HtmlLink("GW", "Utwórz dla wszystkich"), panel);
    GW->setObjectName("GW");
    pv->addWidget(GW);
    pv->addStretch(1);
    panel->setFixedWidth(200);
    if (middle) middle->insertWidget(0, panel);
    connect(GW, &TLinkLabel::LinkClicked, this, [this] { GWClick(); });

    // Cells hold two lines separated by <br>, so the rows need more than the usual height.
    DBG->verticalHeader()->setDefaultSectionSize(44);
    DBG->setWordWrap(true);
    SetColumns({
        {.caption = "Nazwa",
         .width = 260,
         .text = [](const TSqlRow& r) {
             // The column is drawn as HTML, so stored text goes through HtmlText and only the
             // markup around it is written raw.
             return "<b>" + HtmlText(r.Str("Alias")) + "</b>     " + HtmlText(r.Str("NIP")) +
                    "<br>" + HtmlText(r.Str("Nazw"));
         },
         .html = true},
        {.caption = "Adres",
         .width = 200,
         .text = [](const TSqlRow& r) {
             return HtmlText(r.Str("Mias")) + "<br>" + HtmlText(r.Str("Ulic"));
         },
         .html = true},
        {.caption = "Konto Bankowe",
         .width = 300,
         .text = [this](const TSqlRow& r) {
             // A client without an account gets a link instead of a number. Its code "N" must
             // match the one ActionClick tests, as must "U" and "E" in the AKCJA column.
             if (r.Str("BankN").isEmpty()) return HtmlLink("N", "Utwórz konto");
             return SubAccountDisplay(r.Str("BankN"), Prefix()) + "<br>" + HtmlText(r.Str("Bank"));
         },
         .html = true},
        {.caption = "Grupa / Obszar",
         .width = 140,
         .text = [](const TSqlRow& r) {
             return HtmlText(r.Str("Gr")) + "<br>" + HtmlText(r.Str("Ceg"));
         },
         .html = true},
        {.caption = "AKCJA",
         .width = 120,
         .text = [](const TSqlRow&) {
             return HtmlLink("U", "Usuń konto") + "<br>" + HtmlLink("E", "Edytuj");
         },
         .html = true},
        {.field = "ID", .caption = "ID", .width = 0},
        {.field = "BankN", .caption = "BankN", .width = 0},
    });

    // The typed text was meant for the previous tab's field, so it is dropped before the list is
    // read for the new one.
    connect(PageSz, &QTabBar::currentChanged, this, [this] {
        Esz->clear();
        Esz->setFocus();
        Refresh();
    });
    // activated, textEdited and clicked fire on user actions only, so FormShow can refill and
    // reset these controls without starting a reload for each change.
    for (QComboBox* c : {CBmi, CBceg, CBg, CBak})
        connect(c, &QComboBox::activated, this, [this] { Refresh(); });
    connect(Eks, &QLineEdit::textEdited, this, [this] { Refresh(); });
    for (QCheckBox* c : {CBzk, CBnk}) connect(c, &QCheckBox::clicked, this, [this] { Refresh(); });
}

// Empty when no collecting account is available. CreateFor and GWClick refuse any prefix that is
// not exactly 14 characters long.
QString TFkontrahSub::Prefix() const { return CBko->currentText(); }

// Takes a snapshot of the controls. Combo texts are passed as displayed, including the "-->"
// entries that stand for no restriction. For the fourth tab, index 3, no search setting is read
// and searchFromStart keeps its default.
TSubAccountFilter TFkontrahSub::Filter() const {
    TSubAccountFilter f;
    f.tab = PageSz->currentIndex();
    f.search = SearchText();
    // The client fields of the setting SZ: short name 3, full name 4, tax id 5.
    if (dane && f.tab < 3) f.searchFromStart = dane->SearchMode(3 + f.tab) == 2;
    f.group = CBg->currentText();
    f.agent = CBak->currentText();
    f.area = CBceg->currentText();
    f.town = CBmi->currentText();
    f.keywords = Eks->text();
    f.withAccount = CBzk->isChecked();
    f.withoutAccount = CBnk->isChecked();
    return f;
}

void TFkontrahSub::FormShow() {
    CBg->clear();
    CBg->addItem("-->Wszystkie");
    CBak->clear();
    CBak->addItems({"-->Wszyscy", ""});
    CBceg->clear();
    CBceg->addItems({"-->Wszystkie", ""});
    CBmi->clear();
    CBmi->addItem("-->Wszystkie");
    QStringList accounts;
    if (dane) {
        for (const DictionaryEntry& e : dane->LV) {
            // Codes are compared trimmed, so padded dictionary values still match. The "KB"
            // entries are only collected here and turned into the choices of CBko below.
            const QString kind = e.Pole.trimmed();
            if (kind == "GK") CBg->addItem(e.Nazw);
            if (kind == "AK") CBak->addItem(e.Nazw);
            if (kind == "OB") CBceg->addItem(e.Nazw);
            if (kind == "KB") accounts << e.Nazw;
        }
    }
    // The towns of the live clients.
    TDataSet ds;
    // If the query fails, the combo keeps just its "-->Wszystkie" entry and the window still
    // opens.
    if (const TDistinctValues towns = LiveClientTowns(); OpenQuery(ds, towns.sql, towns.params))
        for (; !ds.Eof(); ds.Next()) CBmi->addItem(ds.Str("Mias"));
    for (QComboBox* c : {CBg, CBak, CBceg, CBmi}) c->setCurrentIndex(0);
    CBko->clear();
    CBko->addItems(CollectingAccountPrefixes(accounts));
    CBba->setCurrentIndex(0);
    // Cleared on each showing, so a caller that reads them after closing does not get an account
    // created in an earlier one.
    CreatedAccount.clear();
    CreatedBankName.clear();
    CreatedCardNumber.clear();
    // Signals are held back so that presetting the text does not set off a search of its own; the
    // single Refresh below loads the list.
    Esz->blockSignals(true);
    Esz->setText(PresetSearch);
    Esz->blockSignals(false);
    Refresh();
}

void TFkontrahSub::LoadList() {
    const TSubAccountFilter f = Filter();
    QVariantList params;
    // The fragment is joined directly after the Anul test, so when not empty it must bring its own
    // leading AND. The call also fills params in the order of its placeholders.
    const QString where = SubAccountConditions(f, params);
    Model->SetQuery("SELECT ID, Alias, NIP, Nazw, Mias, Ulic, BankN, Bank, Gr, Ceg FROM " +
                        Tab("klienci") + " WHERE Anul <> 'T'" + where + SubAccountOrder(f),
                    params);
    Model->CountAfterPaint([this](qint64 n) {
        Lh->setText(" Klienci  (<font color=\"#FF8000\">" + TSqlRowModel::CountText(n) +
                    "</font>)");
    });
}

// An error ends the handling without a reload. Otherwise one bulk run can have both refusals and
// creations: with refused 1 and created 3 the notice appears, the Created* fields are filled and
// the list is reloaded. With created 0 the fields keep what an earlier creation in this showing
// left.
void TFkontrahSub::TakeOutcome(const TSubAccountOutcome& o) {
    if (!o.error.isEmpty()) {
        ShowNotice(o.error);
        return;
    }
    if (o.refused > 0) ShowNotice("Niewłaściwe konto");
    if (o.created > 0) {
        CreatedAccount = o.account;
        CreatedBankName = CBba->currentText();
        CreatedCardNumber = o.clientNumber;
    }
    Refresh();
}

void TFkontrahSub::CreateFor(const QString& id) {
    if (Prefix().size() != 14) {
        MH("Niewłaściwe konto", CBko);
        return;
    }
    if (!HasRight(RightKL3, "T")) return;
    // A default filter, so the client is selected by the id alone and not also by what the
    // controls currently show.
    TSubAccountFilter all;
    TakeOutcome(CreateSubAccounts(all, Prefix(), CBba->currentText(), id));
}

// The list is reloaded only when the removal succeeded.
void TFkontrahSub::RemoveFor(const QString& id) {
    if (!HasRight(RightKL3, "T")) return;
    if (RemoveSubAccount(id)) Refresh();
}

// The counterpart of CreateFor for many clients: no id is passed, so the current filter decides
// who is included. As this can touch many rows, it also asks first, with No as the default answer.
void TFkontrahSub::GWClick() {
    if (Prefix().size() != 14) {
        MH("Niewłaściwe konto", CBko);
        return;
    }
    if (!HasRight(RightKL3, "T")) return;
    if (AskYesNoDefaultNo("Utworzyć Wirtualne Subkonta wszystkim widocznym klientom ?") != mrYes)
        return;
    TakeOutcome(CreateSubAccounts(Filter(), Prefix(), CBba->currentText()));
}

void TFkontrahSub::ActionClick(const QString& code, const QString& id) {
    if (id.isEmpty()) return;
    if (code == "N") {
        CreateFor(id);
    } else if (code == "U") {
        RemoveFor(id);
    } else if (code == "E") {
        // The card may be unavailable, so null is handled before its fields are set. Mode and
        // client must be set before ShowModal, which runs the card until it closes.
        QDialog* card = EnsureFKontrahAdd();
        if (!card) {
            ShowNotice(NotAvailableText("TFKontrahAdd"));
            return;
        }
        SetField(card, "OpenMode", "E");
        SetField(card, "ClientID", id);
        ShowModal(card);
    }
}

}  // namespace trovela
