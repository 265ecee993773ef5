/*
 * Windows for payment demands and interest notes: one dialog composes a letter to a client from
 * its due documents, the other lists the stored letters and prints or deletes them. A flag given
 * at construction picks note or demand in both, and some widgets exist for one kind alone. The
 * list hands the client's alias to the editor before showing it; the editor loads the documents
 * into Docs, the ticks in its table change Docs, and Entry() joins them with the widgets' values
 * for saving and printing. The list keeps the query it last loaded, with its values and order, and
 * both paging and the search extend that same text, so their conditions must follow its row order.
 */
#include "receivables/LetterScreens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/DateDisplay.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/DropDownCombo.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/SqlRowModel.h"
#include "database/Schema.h"
#include "printing/preview/DocumentPrints.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/TFOS.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The group has to be set before the modal call, which does not return until the dialog is closed.
void OpenStoredTexts(const QString& group) {
    QDialog* texts = EnsureForm("TFTeksty");
    if (!texts) {
        ShowNotice(NotAvailableText("TEKST"));
        return;
    }
    SetField(texts, "Group", group);
    ShowModal(texts);
}

}  // namespace

// ---- the editors --------------------------------------------------------------------------

TLetterEditor::TLetterEditor(bool note, QWidget* parent) : QDialog(parent), note_(note) {
    setWindowTitle(note ? "Nota odsetkowa" : "Wezwanie do zapłaty");
    auto* top = new QVBoxLayout(this);
    auto* heading = new QLabel(note ? "<b>Generuj notę</b>" : "<b>Wezwanie do zapłaty</b>", this);
    top->addWidget(heading);
    auto* row = new QHBoxLayout;
    Enr = new QSpinBox(this);
    Enr->setObjectName("Enr");
    Enr->setRange(1, 99999999);
    DTwy = new QDateEdit(QDate::currentDate(), this);
    DTwy->setObjectName("DTwy");
    ShowDatesInPolish(DTwy);
    DTwy->setCalendarPopup(true);
    STnrr = new QLabel(this);
    STnrr->setObjectName("STnrr");
    row->addWidget(new QLabel("Nr", this));
    row->addWidget(Enr);
    row->addWidget(DTwy);
    row->addWidget(STnrr);
    SGk = new QLabel(this);
    SGk->setObjectName("SGk");
    SGk->setTextFormat(Qt::RichText);
    row->addWidget(SGk, 1);
    top->addLayout(row);
    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    PanOp = new TLinkLabel(
        "<b> Operacje</b><br>" +
            (note ? HtmlLink("ZAP", "Zapisz Notę") + "<br>" + HtmlLink("POK", "Drukuj Notę")
                  : HtmlLink("ZAP", "Zapisz wezwanie") + "<br>" + HtmlLink("POK", "Drukuj wezwanie")),
        this);
    PanOp->setObjectName("PanOp");
    left->addWidget(PanOp);
    left->addWidget(new QLabel("<b> Ustawienia</b>", this));
    CBrood = new QComboBox(this);
    CBrood->setObjectName("CBrood");
    CBrood->addItems({"Ustawowe", "Umowne"});
    // The two kinds own different widgets: CBzapl belongs to the note, while CBro, CBods and CBkb
    // belong to the demand. Code shared by both kinds has to test note_ or the pointer before it
    // touches one of them, as Entry() and the connections below do.
    if (note) {
        CBzapl = new QCheckBox("Pokaż tylko zapłacone", this);
        CBzapl->setObjectName("CBzapl");
        CBzapl->setChecked(true);
        left->addWidget(CBzapl);
    } else {
        CBro = new QComboBox(this);
        CBro->setObjectName("CBro");
        CBro->addItems({"Przypomnienie", "Wezwanie", "Wezwanie ostateczne"});
        // The colours follow the grade's index: 0 green, 1 yellow, 2 red. The list of demands
        // paints its rows in the same sequence.
        CBro->setItemData(0, QColor(Qt::green), Qt::BackgroundRole);
        CBro->setItemData(1, QColor(Qt::yellow), Qt::BackgroundRole);
        CBro->setItemData(2, QColor(Qt::red), Qt::BackgroundRole);
        CBro->setCurrentIndex(1);
        left->addWidget(CBro);
        CBods = new QCheckBox("Pokazać odsetki na wezwaniu", this);
        CBods->setObjectName("CBods");
        left->addWidget(CBods);
        CBkb = new QComboBox(this);
        CBkb->setObjectName("CBkb");
        if (dane) dane->FillBankAccountCombo(CBkb);
        left->addWidget(CBkb);
    }
    left->addWidget(CBrood);
    PanSet = new TLinkLabel(
        HtmlLink("TX", note ? "Definiuj teksty na nocie" : "Definiuj teksty na wezwaniu"), this);
    PanSet->setObjectName("PanSet");
    left->addWidget(PanSet);
    left->addStretch(1);
    middle->addLayout(left);
    auto* right = new QVBoxLayout;
    SG = new QTableWidget(0, 8, this);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"", "Klient", "Faktura\nz dnia", "Wartość\nDo zapłaty", "Wal.",
                                   "Termin płat.\nData zapłaty", "Zwłoka\nOdsetki",
                                   "Liczba\nwezw."});
    const int widths[8] = {24, 90, 120, 90, 40, 100, 100, 50};
    for (int c = 0; c < 8; ++c) SG->setColumnWidth(c, widths[c]);
    // A note has no use for the count of demands; the column is hidden rather than left out, so
    // the column numbers in LoadDocuments hold for both kinds.
    if (note) SG->setColumnHidden(7, true);
    SG->verticalHeader()->hide();
    right->addWidget(SG, 1);
    Ltot = new QLabel(this);
    Ltot->setObjectName("Ltot");
    Ltot->setTextFormat(Qt::RichText);
    right->addWidget(Ltot);
    middle->addLayout(right, 1);
    top->addLayout(middle, 1);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Bkon);
    top->addLayout(bottom);
    resize(1100, 640);

    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
    connect(PanOp, &TLinkLabel::LinkClicked, this, [this](const QString& code) {
        if (code == "ZAP")
            SaveLetter();
        else if (code == "POK")
            PrintLetter();
    });
    connect(PanSet, &TLinkLabel::LinkClicked, this, [this](const QString&) {
        OpenStoredTexts(note_ ? "TEKST.NOOW" : "TEKST.WEW1");
    });
    // Another kind of rate changes the interest alone, so the documents are loaded again while the
    // number and the client panel stay. The reload also ticks the boxes of the whole table again.
    connect(CBrood, &QComboBox::activated, this, [this] { LoadDocuments(); });
    if (CBzapl) connect(CBzapl, &QCheckBox::clicked, this, [this] { OpenLetter(); });
    // Keeps the full number beside the box in step with what the user types: 15 in the year 2024
    // shows as 15/2024.
    connect(Enr, &QSpinBox::valueChanged, this,
            [this](int v) { STnrr->setText(QString::number(v) + "/" + year_); });
    // Numbers run per year. Moving the date from 10 May to 12 May keeps the number, even one typed
    // by hand; moving it from 31 December 2024 to 2 January 2025 replaces it with a proposal for
    // 2025.
    connect(DTwy, &QDateEdit::userDateChanged, this, [this](const QDate& d) {
        if (QString::number(d.year()) != year_) ProposeNumber();
    });
    // Carries a tick from the table into Docs, from which the totals, the saving and the printing
    // take their choice. The signal also comes for cells filled by the program and for the text
    // columns; filling_ and the column test drop those.
    connect(SG, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (filling_ || it->column() != 0 || it->row() >= Docs.size()) return;
        Docs[it->row()].ticked = it->checkState() == Qt::Checked;
        ShowTotals();
    });
}

// The letter is prepared when the window is shown and not in the constructor, because ClientAlias
// is set between the two.
void TLetterEditor::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    OpenLetter();
}

void TLetterEditor::done(int r) { QDialog::done(r); }

// Takes the year from the date box and puts the number proposed for that year into Enr. Called on
// opening and when the date moves to another year.
void TLetterEditor::ProposeNumber() {
    year_ = QString::number(DTwy->date().year());
    // With the signal blocked the label is written once, below. It could not be left to the
    // signal: if the new year's proposal equals the number already shown, valueChanged is not sent
    // and the label would keep the old year.
    Enr->blockSignals(true);
    Enr->setValue(ProposeLetterNumber(note_, year_));
    Enr->blockSignals(false);
    STnrr->setText(QString::number(Enr->value()) + "/" + year_);
}

// Starts the letter afresh: number, client panel, then documents. The former documents and
// ClientID are cleared first, so that nothing of the previous client remains when the new one is
// not found. A click on CBzapl comes through here too.
void TLetterEditor::OpenLetter() {
    ProposeNumber();
    Docs.clear();
    SG->setRowCount(0);
    SGk->clear();
    ClientID.clear();
    if (!FindLetterClient(ClientAlias, &Client)) ShowNotice(LastExecError);
    if (Client.found) {
        ClientID = Client.id;
        // The label shows rich text, so the client's data is escaped; a name such as "A & B <C>"
        // would otherwise be read as markup.
        QString panel = "<b>" + Client.alias.toHtmlEscaped() + "</b><br><font color=\"#000088\">" +
                        Client.nazw.toHtmlEscaped() + "</font><br>" +
                        (Client.mias + " " + Client.ulic).toHtmlEscaped();
        if (!note_) {
            // Letters and their documents share one table: a letter's own row has "x" in DoID, a
            // document's row has the ID of its letter there. The condition on "x" therefore reads
            // letters, and rows with "T" in Anul are passed over. With no earlier letter MAX gives
            // null, which becomes an empty text.
            const QString last =
                QueryValue("SELECT MAX(Data) FROM " + Tab("wind") +
                               " WHERE DoID = ? AND Alias = ? AND Anul <> ?",
                           {QString("x"), Client.alias, QString("T")})
                    .toString();
            panel += "<br>ostatnie wezw.<BR>" + StoredDateToLongText(last);
        }
        SGk->setText(panel);
    }
    LoadDocuments();
}

// Fills Docs for the chosen kind of rate and rebuilds the table from it. Row r of the table is
// Docs[r]; the tick handler relies on this, so the table must not be sorted or filtered on its
// own.
void TLetterEditor::LoadDocuments() {
    const QDate today = Today.isValid() ? Today : QDate::currentDate();
    const QString kind = RateKindOfIndex(CBrood->currentIndex());
    const QList<DictionaryEntry> rates = LoadInterestRateCache();
    bool ok = true;
    // The note looks its documents up by the client's ID and can be limited to paid ones; the
    // demand looks them up by alias and needs a client that was found, otherwise the list is
    // emptied.
    if (note_)
        ok = LoadInterestNoteDocuments(ClientID, kind, CBzapl->isChecked(), rates, today, &Docs);
    else if (Client.found)
        ok = LoadDemandDocuments(Client.alias, kind, rates, today, &Docs);
    else
        Docs.clear();
    if (!ok) ShowNotice(LastExecError);
    // Setting cells sends itemChanged. Without this flag the handler would run in the middle of
    // the fill and count the totals again for the ticks being set.
    filling_ = true;
    SG->setRowCount(int(Docs.size()));
    for (int r = 0; r < Docs.size(); ++r) {
        const DueDocument& d = Docs[r];
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The box is drawn ticked without a look at Docs[r].ticked, and the handler is silent
        // during the fill, so box and document agree as long as the loaders deliver the documents
        // ticked.
        tick->setCheckState(Qt::Checked);
        SG->setItem(r, 0, tick);
        // The cells hold two lines to match the two-line headings, for instance the value above
        // what remains to be paid. Their order is that of columns 1 to 7.
        const QStringList cells = {
            d.alias,
            d.nrR + "\n" + StoredDateToLongText(d.dwy),
            FormatAmount(d.wart) + "\n" + FormatAmount(d.Remaining()),
            d.currency,
            StoredDateToLongText(d.tpl) + "\n" + StoredDateToLongText(d.dpl),
            QString::number(d.days) + " dni\n" + FormatAmount(d.interest) + " " + d.currency,
            QString::number(d.iWez)};
        // The list starts after the tick column, hence c + 1: c = 2 is the amounts in column 3 and
        // c = 5 the delay and interest in column 6, the two set to the right.
        for (int c = 0; c < cells.size(); ++c) {
            auto* it = new QTableWidgetItem(cells[c]);
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            if (c == 2 || c == 5) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            SG->setItem(r, c + 1, it);
        }
    }
    SG->resizeRowsToContents();
    filling_ = false;
    ShowTotals();
}

// Sums the ticked documents. Amounts in different currencies cannot be added, so in that case the
// currencies are named and no sum is shown; saving and printing refuse the same mixture.
void TLetterEditor::ShowTotals() {
    const LetterSums s = SumTicked(Docs, note_);
    if (s.Mixed()) {
        Ltot->setText("Razem: dokumenty w różnych walutach (" + s.currencies.join(", ").toHtmlEscaped() +
                      ")");
        return;
    }
    Ltot->setText("Razem: <b>" + FormatAmount(s.amount) + "</b> " + s.currency.toHtmlEscaped() +
                  "    odsetki: <b>" + FormatAmount(s.interest) + "</b>");
}

// Takes a copy of the dialog's present state, used for saving and printing alike. Docs goes in
// whole, unticked documents included, so whoever reads the entry has to heed the ticked flag. For
// a note, which lacks the demand's widgets, the grade is 0 and the interest flag false.
LetterEntry TLetterEditor::Entry() const {
    LetterEntry e;
    e.note = note_;
    e.nr = Enr->value();
    e.date = DateToStoredText(DTwy->date());
    e.grade = CBro ? CBro->currentIndex() : 0;
    e.showInterest = CBods && CBods->isChecked();
    e.rateIndex = CBrood->currentIndex();
    if (CBkb) {
        e.bankAccount = CBkb->currentText();
        e.bankName = dane ? dane->GetBankName(e.bankAccount) : QString();
    }
    e.client = Client;
    e.docs = Docs;
    return e;
}

// Checks first, then asks, then stores: at least one ticked document, a single currency, the
// user's consent. Until the letter is stored, each way out leaves the dialog open with its entries
// untouched.
void TLetterEditor::SaveLetter() {
    const LetterEntry e = Entry();
    bool any = false;
    for (const DueDocument& d : e.docs) any = any || d.ticked;
    if (!any) {
        ShowNotice(note_ ? "Nie ma wybranych faktur do wystawienia noty odsetkowej"
                         : "Nie ma wybranych faktur do wystawienia wezwania");
        return;
    }
    const LetterSums sums = SumTicked(e.docs, e.note);
    if (sums.Mixed()) return ShowNotice(MixedCurrencyNotice(sums, e.note));
    if (AskYesNoDefaultNo(note_ ? "Zapisać notę odsetkową ?" : "Zapisać wezwanie do zapłaty ?") !=
        mrYes)
        return;
    // The namespace is needed: inside the class the plain name means this very method, which takes
    // no entry.
    const LetterResult r = trovela::SaveLetter(e);
    if (!r.ok) {
        // A notice meant for the user goes before the error text, which is shown when there is no
        // notice.
        ShowNotice(r.notice.isEmpty() ? r.error : r.notice);
        return;
    }
    LetterID = r.id;
    // Printing comes before accept() because it reads the widgets and Docs again. Declining the
    // print still closes the dialog as accepted, since the letter is already stored.
    if (AskYesNoDefaultNo(note_ ? "Zapisano notę, czy wydrukować ?"
                                : "Zapisano wezwanie, czy wydrukować ?") == mrYes)
        PrintLetter();
    accept();
}

// Prints what the dialog shows at the moment, stored or not, so it also serves as a look at the
// letter before saving.
void TLetterEditor::PrintLetter() {
    const LetterEntry e = Entry();
    const LetterSums sums = SumTicked(e.docs, e.note);
    if (sums.Mixed()) return ShowNotice(MixedCurrencyNotice(sums, e.note));
    const LetterRecords rec = LetterPrintRecords(e);
    // A global the printing code shares; it is set before the print call, as in the list's
    // PrintLetter.
    PrintKind = "PRINT";
    if (note_)
        PrintInterestNote(rec.lines, rec.header, true);
    else
        PrintPaymentDemand(rec.lines, rec.header, true);
}

// ---- the lists ----------------------------------------------------------------------------

TLetterList::TLetterList(bool note, QWidget* parent) : TListWindow(parent), note_(note) {
    setWindowTitle(note ? "Noty odsetkowe" : "Wezwanie");
    Lh->setText(note ? " Noty odsetkowe" : " Wezwania do zapłaty");
    FilterBar->insertWidget(0, new QLabel("F3 - Szukaj", this));
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    CBidx->addItems(note ? QStringList{"wg Daty", "Klienta", "Faktury"}
                         : QStringList{"wg Daty", "Klienta"});
    FilterBar->addWidget(CBidx);
    FilterBar->addWidget(new QLabel("Klient", this));
    auto* clients = new TDropDownCombo(this);
    CBk = clients;
    CBk->setObjectName("CBk");
    CBk->setMinimumWidth(120);
    FilterBar->addWidget(CBk);
    FilterBar->addWidget(new QLabel("Za okres", this));
    CBok = new QComboBox(this);
    CBok->setObjectName("CBok");
    CBok->addItems({"Dzisiaj", "Wczoraj", "1 tydzień", "W tym miesiącu", "W tym roku", "Od początku"});
    FilterBar->addWidget(CBok);
    DTod = new QDateEdit(this);
    DTod->setObjectName("DTod");
    ShowDatesInPolish(DTod);
    DTdo = new QDateEdit(this);
    DTdo->setObjectName("DTdo");
    ShowDatesInPolish(DTdo);
    FilterBar->addWidget(DTod);
    FilterBar->addWidget(DTdo);
    Bflt = new QPushButton("Filtruj", this);
    Bflt->setObjectName("Bflt");
    FilterBar->addWidget(Bflt);
    FilterBar->addStretch(1);
    SetColumns({
        {.field = "Data", .caption = "Data", .width = 90,
         .format = [](const QVariant& v) { return StoredDateToText(v.toString(), "."); }},
        {.field = "NrR", .caption = note ? "Nota" : "Wezwanie", .width = 100},
        {.field = "Alias", .caption = "Klient", .width = 120},
        {.field = "Nazw", .caption = "Nazwa pełna", .width = 300},
        {.field = "Wart", .caption = "Wartość", .width = 100,
         .align = Qt::AlignRight | Qt::AlignVCenter,
         .format = [](const QVariant& v) { return FormatAmount(v); }},
        {.field = "Ods", .caption = "Odsetki", .width = 80,
         .align = Qt::AlignRight | Qt::AlignVCenter},
        {.field = "Wal", .caption = "Wal", .width = 50},
    });
    // On a letter's own row Dni is read as a level: 0 green, 1 yellow, anything else red. On the
    // rows of its documents the same column is shown as the days of delay.
    if (!note)
        Model->RowBackground = [](const TSqlRow& r) {
            const int level = int(r.Float("Dni"));
            return level == 0 ? QColor(200, 255, 200) : level == 1 ? QColor(255, 255, 190)
                                                                   : QColor(255, 200, 200);
        };
    Body->addWidget(new QLabel(note ? "Faktury na nocie odsetkowej" : "Faktury na wezwaniu", this));
    DBGf = new TLinkTable(this);
    DBGf->setObjectName("DBGf");
    DBGf->SetColumns({{"Data wyst.", 90}, {"Rejestr", 120}, {"Wartość", 100},
                      {"Termin Zapł.", 90}, {"Zwłoka Dni", 80}, {"Odsetki", 80}});
    DBGf->setMaximumHeight(150);
    Body->addWidget(DBGf);
    auto* target = new TDropDownCombo(this);
    CBkl = target;
    CBkl->setObjectName("CBkl");
    // Whichever of the two combos is used first reads the clients for both, so opening the window
    // does not wait for that query.
    clients->AtFirstUse = target->AtFirstUse = [this] { FillClients(); };
    Aoper->setText(
        note ? "<b>Tworzenie noty</b><br>" + HtmlLink("GEN", "<b>Generuj notę</b>") + "<br>" +
                   HtmlLink("USUN", "Usuń notę") + "<br>" + HtmlLink("DRUK", "Drukuj notę") +
                   "<br>" + HtmlLink("DEF", "Definiuj teksty na nocie")
             : "<b> Operacje</b><br>" +
                   HtmlLink("GEN", "<b><font color=\"#FF8040\">Generuj wezwanie</font></b>") +
                   "<br>" + HtmlLink("USUN", "Usuń wezwanie") + "<br>" +
                   HtmlLink("DRUK", "Drukuj wezwanie") + "<br>" +
                   HtmlLink("DEF", "Definiuj teksty na wezwaniu"));
    Aoper->show();
    auto* genBar = new QHBoxLayout;
    genBar->addWidget(new QLabel(note ? "Tworzenie noty dla klienta" : "Wezwanie dla klienta", this));
    Body->addLayout(genBar);
    // Rw and Rk exist for notes alone, which is why OpenEditor tests note_ before it reads Rw. Rk
    // is preset, so the GEN link normally opens the editor for the chosen client.
    if (note) {
        Rw = new QRadioButton("z rozrachunków", this);
        Rw->setObjectName("Rw");
        Rk = new QRadioButton("klienta", this);
        Rk->setObjectName("Rk");
        Rk->setChecked(true);
        genBar->addWidget(Rw);
        genBar->addWidget(Rk);
    } else {
        Broz = new QPushButton("Rozrachunki", this);
        Broz->setObjectName("Broz");
        ButtonBar->insertWidget(0, Broz);
        connect(Broz, &QPushButton::clicked, this, [] {
            if (FOS)
                FOS->RunCommand("ROZO");
            else
                ShowNotice(NotAvailableText("ROZO"));
        });
    }
    genBar->addWidget(CBkl);
    genBar->addStretch(1);
    // The starting period comes from the settings. With nothing stored a note list starts with the
    // year (4) and a demand list with the month (3). A number outside the six entries, such as 9,
    // gives the same defaults, while a text that is no number reads as 0, today.
    const QString stored = Fkontrol ? Fkontrol->LMDIni().ReadString("PARAM", "CBOK", "") : QString();
    const int item = stored.isEmpty() ? (note ? 4 : 3) : stored.toInt();
    CBok->setCurrentIndex(item >= 0 && item < CBok->count() ? item : (note ? 4 : 3));
    // Called by hand because activated is sent for the user's choices and not for setCurrentIndex.
    // The list itself is read later, in FormShow.
    ApplyPeriod(CBok->currentIndex());
    connect(CBok, &QComboBox::activated, this, [this](int i) {
        ApplyPeriod(i);
        Refresh();
    });
    // Dates typed into the two boxes take effect with this button; choosing a period from the
    // combo sets them and refreshes at once.
    connect(Bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    // Another order changes both the rows and the column that is searched, so a text already typed
    // is sought again after the refresh.
    connect(CBidx, &QComboBox::activated, this, [this] {
        Refresh();
        if (!SearchText().isEmpty()) SearchChanged();
    });
    // The search moves the selection and never narrows the list.
    SearchOnEnter = true;
    connect(Esz, &QLineEdit::textChanged, this, [this] { SearchChanged(); });
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowLines(); });
}

// Turns a period's number into the two dates, both of which the list includes. It sets the boxes
// and does not read the list, so callers refresh afterwards.
void TLetterList::ApplyPeriod(int item) {
    const QDate t = QDate::currentDate();
    // The current month is the default and serves item 3. Its end is found from the next month's
    // first day, which handles months of any length: 1 February 2024 gives 1 March, less a day 29
    // February.
    QDate from = QDate(t.year(), t.month(), 1), to = from.addMonths(1).addDays(-1);
    switch (item) {
        case 0: from = to = t; break;
        case 1: from = to = t.addDays(-1); break;
        // On 15 May this gives 8 May to 15 May.
        case 2: from = t.addDays(-7); to = t; break;
        // The end is the last day of the year rather than today, so letters dated ahead are listed
        // too.
        case 4: from = QDate(t.year(), 1, 1); to = QDate(t.year(), 12, 31); break;
        case 5: from = QDate(2000, 1, 1); to = QDate(t.year(), 12, 31); break;
        default: break;
    }
    DTod->setDate(from);
    DTdo->setDate(to);
}

// Fills both combos, either with one client for a window opened on that client or with the full
// list. The full list is read once; after it, calls return at once, also those that name a client.
void TLetterList::FillClients(const QString& only) {
    if (clientsRead_) return;
    // The clients of the invoices (or the one of them asked for) after the empty entry, each
    // combo keeping the client it shows where the list holds it.
    const QString filter = CBk->currentText(), target = CBkl->currentText();
    CBk->clear();
    CBkl->clear();
    CBk->addItem("");
    CBkl->addItem("");
    QVariantList p{QString("T")};
    QString sql = "SELECT DISTINCT Alias FROM " + Tab("faktury") + " WHERE Anul <> ?";
    if (!only.isEmpty()) {
        sql += " AND Alias = ?";
        p << only;
    }
    TDataSet ds;
    if (OpenQuery(ds, sql + " ORDER BY Alias", p))
        for (; !ds.Eof(); ds.Next()) {
            CBk->addItem(ds.Str("Alias"));
            CBkl->addItem(ds.Str("Alias"));
        }
    // findText gives -1 for a client the new list lacks; max turns that into 0, the empty entry,
    // which means no client.
    CBk->setCurrentIndex(std::max(0, CBk->findText(filter)));
    CBkl->setCurrentIndex(std::max(0, CBkl->findText(target)));
    // A fill with one client does not count as read, so the first use of a combo still brings the
    // full list.
    clientsRead_ = only.isEmpty();
}

void TLetterList::FormShow() {
    // The clients are read when the user first comes to either combo; the client the window is
    // opened for is looked up alone until then.
    if (!ClientAlias.isEmpty()) {
        // If the full list is there already this call does nothing and the client is found in it;
        // otherwise the combos hold the empty entry and this client.
        FillClients(ClientAlias);
        CBk->setCurrentIndex(std::max(0, CBk->findText(ClientAlias)));
        CBkl->setCurrentIndex(std::max(0, CBkl->findText(ClientAlias)));
    }
    Refresh();
}

// Forgets the client when the window closes, so a later showing without a client does not set the
// combos back to this one.
void TLetterList::done(int r) {
    ClientAlias.clear();
    TListWindow::done(r);
}

// 0 is by date, 1 by NrR, 2 by Alias. The bounds matter because the result indexes arrays of
// three, and a combo without a selection reports -1.
int TLetterList::Order() const { return qBound(0, CBidx->currentIndex(), 2); }

// Builds the list's query from the filter widgets and appends its values to p in the order of the
// question marks. The clause ORDER BY stays at the very end, since paging and the search cut the
// text there to insert conditions. With periodIndex false no index is named, leaving room for the
// search to name its own.
QString TLetterList::ListSql(QVariantList* p, bool periodIndex) const {
    // In the number order the embedded database's planner would read the number search's index
    // over the letters of every period to spare the sort; the period's letters are read by their
    // own index and sorted instead (a client's by the client's index).
    const bool client = !CBk->currentText().isEmpty();
    const QString index = periodIndex && Order() == 1 && !client
                              ? IndexedBy("wind", {"DoID", "Data DESC", "NrR DESC", "ID", "Ro", "Anul"},
                                          Model->Tag)
                              : QString();
    // A note is marked by "n" in Ro and other values are demands, so the two lists differ by one
    // operator.
    QString sql = "SELECT * FROM " + Tab("wind") + index + " WHERE Data >= ? AND Data <= ? AND Ro " +
                  (note_ ? "=" : "<>") + " ? AND DoID = ? AND Anul <> ?";
    *p << DateToStoredText(DTod->date()) << DateToStoredText(DTdo->date()) << QString("n")
       << QString("x") << QString("T");
    if (client) {
        sql += " AND Alias = ?";
        *p << CBk->currentText();
    }
    // Each order ends with ID, so rows of the same date, number or client still have one fixed
    // sequence. SeekCondition restates these three orders as comparisons; a change here must be
    // made there too.
    static const char* orders[] = {" ORDER BY Data DESC, NrR DESC, ID", " ORDER BY NrR, ID",
                                   " ORDER BY Alias, ID"};
    return sql + orders[Order()];
}

namespace {

// Before serves to count the rows above a row, From to read a page that begins with it, After to
// read the next page without repeating it.
enum class Seek { Before, From, After };

// The rows before the given one in the list's order, from it on, or after it. Nulls come last in
// a descending order and first in an ascending one on every engine. Empty when the row's order
// value is null (the rows are then counted off).
QString SeekCondition(int order, const TSqlRow& row, Seek seek, QVariantList* params) {
    // From and After differ in the comparison of ID alone: the row itself is the one that equals
    // its own date, number and ID.
    const QString id = row.Str("ID");
    const QString idOp = seek == Seek::Before ? "<" : seek == Seek::From ? ">=" : ">";
    // Date and number run downwards, ID upwards. For a row of 20240510 with number "7/2024" and ID
    // "B", the rows before it have a later date, or that date and a greater number, or both the
    // same and an ID below "B". The number is bound twice, once for each comparison.
    if (order == 0) {
        const QVariant data = row.Value("Data"), nr = row.Value("NrR");
        if (data.isNull() || id.isEmpty()) return {};
        // A row without a number stands at the end of its day, so each numbered row of that day
        // precedes it and only ID separates it from others without one. This form takes three
        // values instead of five.
        if (nr.isNull()) {
            *params << data << data << id;
            return seek == Seek::Before
                       ? " AND (Data > ? OR (Data = ? AND (NrR IS NOT NULL OR ID < ?)))"
                       : " AND (Data < ? OR Data IS NULL OR (Data = ? AND NrR IS NULL AND ID " +
                             idOp + " ?))";
        }
        *params << data << data << nr << nr << id;
        return seek == Seek::Before
                   ? " AND (Data > ? OR (Data = ? AND (NrR > ? OR (NrR = ? AND ID < ?))))"
                   : " AND (Data < ? OR Data IS NULL OR (Data = ? AND (NrR < ? OR NrR IS NULL "
                     "OR (NrR = ? AND ID " + idOp + " ?))))";
    }
    const QString field = order == 1 ? "NrR" : "Alias";
    const QVariant key = row.Value(field);
    // Leaves params as they were, so the caller can turn to another way with its values intact.
    if (key.isNull() || id.isEmpty()) return {};
    *params << key << key << id;
    // These orders ascend with nulls first, so rows without a key belong to those before; a
    // comparison with null is never true, hence they drop out of the other form by themselves.
    return seek == Seek::Before
               ? " AND (" + field + " IS NULL OR " + field + " < ? OR (" + field + " = ? AND ID < ?))"
               : " AND (" + field + " > ? OR (" + field + " = ? AND ID " + idOp + " ?))";
}

}  // namespace

// Takes the query, its values and its order from the widgets together and keeps them. Dates edited
// later without a refresh therefore cannot mix with the loaded list: paging and search go on using
// what was loaded.
void TLetterList::LoadList() {
    listParams_.clear();
    listSql_ = ListSql(&listParams_);
    QVariantList same;
    // The values come out the same as listParams_, as the two texts differ in the named index
    // alone; this second copy is dropped.
    searchSql_ = ListSql(&same, false);
    listOrder_ = Order();
    Model->SetQuery(listSql_, listParams_);
    // Pages after a row found far down are read by a seek too.
    Model->RowsAfter = [this](const TSqlRow& last, QVariantList& params) {
        // The seek's values follow the list's own, just as its condition goes behind the list's
        // conditions and before ORDER BY. An empty answer tells the model that no seek is possible
        // for this row.
        QVariantList p = listParams_;
        const QString after = SeekCondition(listOrder_, last, Seek::After, &p);
        if (after.isEmpty()) return QString();
        params << p;
        const int at = listSql_.lastIndexOf(" ORDER BY ");
        return listSql_.left(at) + after + listSql_.mid(at);
    };
    Model->CountAfterPaint([this](qint64 n) {
        setWindowTitle((note_ ? "Noty odsetkowe [" : "Wezwania do zapłaty [") +
                       TSqlRowModel::CountText(n) + "]");
    }, CaptionCountCap);
    // Reads the documents here as well, so the lower table does not keep those of a former letter
    // if the reload makes no row current.
    ShowLines();
}

// Finds the first row in the list's order that begins with the text and returns its row in the
// model, or -1 when there is none or a query fails. It works in three steps: find the row, count
// the rows before it, then have the model show a page starting at that position. This spares
// reading the list down to the row.
int TLetterList::LocateSearch(const QString& text) {
    if (text.isEmpty() || listSql_.isEmpty()) return -1;
    const int order = listOrder_;
    static const char* fields[] = {"Data", "NrR", "Alias"};
    static const int widths[] = {8, 50, 50};
    const QString field = fields[order];
    // A text longer than the column cannot begin any of its values: nine characters in the date
    // order end here without a query.
    if (text.size() > widths[order]) return -1;
    const QVariantList p = listParams_;
    const QString& sql = listSql_;
    const int at = sql.lastIndexOf(" ORDER BY ");
    // The engines compare with or without case: the rows matching without it are read in the
    // list's order until one begins with the text as typed. A pattern longer than the column is
    // refused by some engines: a text as long as the column is sought whole. SQLite compares
    // texts by their bytes: in the number and client orders the range of the numbers or aliases
    // that begin with the typed text holds exactly the matches, its first read down the number's
    // or the client's index in the list's order instead of every letter of the period read and
    // sorted.
    QVariantList firstParams = p;
    QString match, limit;
    QString first = sql.left(at);
    const QString pattern = LikePattern(text, LikeMode::StartsWith);
    if (order != 0 && DialectOfTag(Model->Tag) == SqlDialect::SQLite) {
        // Indexed by the order, so the entries must stay in step with fields. The date order has
        // none because the condition above keeps it out of this branch.
        static const QStringList indexes[] = {
            {}, {"DoID", "NrR", "ID", "Data", "Ro", "Anul"}, {"Alias", "DoID", "Data"}};
        match = " AND " + PrefixRangeSql(field, text, firstParams);
        const QString table = Tab("wind");
        // Starts from the text without a named index and puts this one directly behind the table's
        // name, where SQLite expects it; a table can be given just one.
        first = searchSql_.left(searchSql_.lastIndexOf(" ORDER BY "));
        first.insert(first.indexOf(table) + table.size(),
                     IndexedBy("wind", indexes[order], Model->Tag));
        // One row is enough, since the range holds nothing but matches and the rows come in the
        // list's order.
        limit = " LIMIT 1";
    } else if (pattern.size() <= widths[order]) {
        // In the date order "202405" makes a pattern of seven characters and fits the eight of the
        // column. The full "20240510" would need nine and goes to the comparison below. Where
        // neither form applies, match stays empty and the loop further down sifts the list's rows.
        match = " AND " + LikeCI(field);
        firstParams << pattern;
    } else if (text.size() == widths[order]) {
        match = " AND UPPER(" + field + ") = ?";
        firstParams << text.toUpper();
    }
    TDataSet ds;
    if (!OpenQuery(ds, first + match + sql.mid(at) + limit, firstParams)) return -1;
    while (!ds.Eof() && !ds.Str(field).startsWith(text, Qt::CaseSensitive)) ds.Next();
    if (ds.Eof()) return -1;
    // Copies the four fields SeekCondition needs into a row of its own, which remains usable once
    // the data set is closed. The row is given the addresses of shape and values, so both must
    // live as long as it does.
    TRowShape shape;
    QVector<QVariant> values;
    for (const char* f : {"ID", "Data", "NrR", "Alias"}) {
        shape.names << f;
        // The size is read before the value is added, so it is the position the value will take:
        // ID 0, Data 1, NrR 2, Alias 3.
        shape.index.insert(QString(f).toUpper(), int(values.size()));
        values << ds.Field(f);
    }
    const TSqlRow target(&shape, &values);
    const QString id = target.Str("ID");
    ds.Close();
    QVariantList countParams = p;
    const QString before = SeekCondition(order, target, Seek::Before, &countParams);
    // Without a value to order by the position cannot be counted in SQL, so the model looks for
    // the ID itself.
    if (before.isEmpty()) return Model->RowOfId(id);
    const QString where = sql.left(at);
    TDataSet count;
    // Replaces the selected columns by a count and keeps the same table, conditions and values, so
    // exactly the list's own rows are counted.
    if (!OpenQuery(count, "SELECT COUNT(*) AS N" + where.mid(where.indexOf(" FROM ")) + before,
                   countParams) ||
        count.Eof())
        return -1;
    // Positions start at 0: with 37 rows before it the letter is at position 37, the 38th in the
    // list.
    const qint64 position = count.Int("N");
    QVariantList pageParams = p;
    const QString from = SeekCondition(order, target, Seek::From, &pageParams);
    const int row = Model->ShowPosition(position, where + from + sql.mid(at), pageParams);
    // The count and the page are separate queries, and the table may change between them. The ID
    // confirms that the row shown is the one found; if not, it is looked up by ID.
    return row >= 0 && Model->Row(row).Str("ID") == id ? row : Model->RowOfId(id);
}

// Runs with each change of the text. An empty search goes back to the first row, and a text that
// matches nothing leaves the selection where it is.
void TLetterList::SearchChanged() {
    const QString text = SearchText();
    if (text == "*") return;
    if (VariantToStr(text).isEmpty()) {
        if (Model->rowCount() > 0) SelectRow(0);
        return;
    }
    const int row = LocateSearch(text);
    if (row >= 0) SelectRow(row);
}

// Shows the documents of the current letter, the rows whose DoID is its ID. The table is cleared
// first, so it stays empty when no letter is selected or the query fails.
void TLetterList::ShowLines() {
    DBGf->ClearRows();
    if (CurrentId().isEmpty()) return;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("wind") + " WHERE DoID = ? AND Anul <> ? ORDER BY ID",
                   {CurrentId(), QString("T")}))
        return;
    for (; !ds.Eof(); ds.Next())
        DBGf->AddRow({StoredDateToText(ds.Str("DFak"), "."), ds.Str("Fak"),
                      FormatAmount(ds.Float("Wart")), StoredDateToText(ds.Str("Tpl"), "."),
                      ds.Str("Dni"), ds.Str("Ods")});
}

void TLetterList::MakeNoteTextsPanel() {
    // Both loading and saving call this, so the panel is built at the first call and kept; a
    // second build would lose what was typed.
    if (PanD) return;
    PanD = new QWidget(this);
    PanD->setObjectName("PanD");
    auto* d = new QVBoxLayout(PanD);
    d->addWidget(new QLabel("<b>Definiuj teksty na nocie</b>  Nota odsetkowa", PanD));
    d->addWidget(new QLabel("Postać tekstu na nocie", PanD));
    M1p = new QPlainTextEdit(
        "Prosimy o przekazanie kwoty zaległości w przeciągu 7 dni od daty doręczenia "
        "przelewem na podany numer konta",
        PanD);
    M1p->setObjectName("M1p");
    M1p->setMaximumHeight(50);
    d->addWidget(M1p);
    d->addWidget(new QLabel("Konto bankowe", PanD));
    M2p = new QPlainTextEdit(
        "Informujemy, że w przypadku niedokonania wpłaty w powyższym terminie od należnej "
        "kwoty będziemy naliczać odsetki \nustawowe. Skierujemy również sprawę na drogę "
        "postępowania sądowego, wnosząc o wydanie nakazu zapłaty, co narazi \nPaństwa na "
        "ponoszenie dodatkowych kosztów postępowania, jak również wysokich kosztów "
        "zastępstwa adwokackiego.",
        PanD);
    M2p->setObjectName("M2p");
    M2p->setMaximumHeight(60);
    d->addWidget(M2p);
    auto* b = new QHBoxLayout;
    BzD = new QPushButton("Zapisz", PanD);
    BzD->setObjectName("BzD");
    ZakD = new QPushButton("Zakończ", PanD);
    ZakD->setObjectName("ZakD");
    b->addStretch(1);
    b->addWidget(BzD);
    b->addWidget(ZakD);
    d->addLayout(b);
    PanD->hide();
    Body->addWidget(PanD);
    connect(BzD, &QPushButton::clicked, this, [this] { SaveNoteTexts(); });
    connect(ZakD, &QPushButton::clicked, this, [this] { PanD->hide(); });
}

void TLetterList::LoadNoteTexts() {
    MakeNoteTextsPanel();
    const QString m1 = StoredDefaultText("TEKST.NOOW");
    const QString m2 = StoredDefaultText("TEKST.NOOI");
    // An empty stored text leaves the box as it is, so at the first opening the wording built into
    // the panel stands.
    if (!m1.isEmpty()) M1p->setPlainText(m1);
    if (!m2.isEmpty()) M2p->setPlainText(m2);
    PanD->show();
}

void TLetterList::SaveNoteTexts() {
    if (!Fkontrol) return ShowNotice(NotAvailableText("DEF"));
    MakeNoteTextsPanel();
    // Both texts or neither.
    Transaction tx;
    // The steps run in this order and stop at the first failure. Leaving before Commit leaves the
    // transaction uncommitted, and the panel stays open with the typed texts so that the user can
    // try again.
    if (!tx.Started() ||
        !Fkontrol->SaveDefaultText("TEKST.NOOW", false, M1p->toPlainText(),
                                   "nota odsetokowa wezwanie") ||
        !Fkontrol->SaveDefaultText("TEKST.NOOI", false, M2p->toPlainText(),
                                   "nota odsetokowa informacja") ||
        !tx.Commit()) {
        ShowNotice(LastExecError);
        return;
    }
    PanD->hide();
}

// Starts a new letter. A note can begin from the settlements window instead, in which case no
// client is needed here; otherwise a client must be chosen first.
void TLetterList::OpenEditor() {
    if (note_ && Rw->isChecked()) {
        if (FOS)
            FOS->RunCommand("ROZO");
        else
            ShowNotice(NotAvailableText("ROZO"));
        Refresh();
        return;
    }
    const QString alias = CBkl->currentText();
    if (alias.isEmpty()) {
        if (note_)
            ShowNotice("Wybierz klienta któremu należy generować notę odsetkową");
        else
            MH("Wybierz klienta któremu należy generować Wezwanie", CBkl);
        return;
    }
    QDialog* editor = EnsureForm(note_ ? "TFNOAdd" : "TFwezwAdd");
    if (!editor) {
        ShowNotice(NotAvailableText(note_ ? "NOOD" : "WEZW"));
        return;
    }
    // Must come before ShowModal, because the editor looks the client up in its show event.
    SetField(editor, "ClientAlias", alias);
    ShowModal(editor);
    // Done whatever the dialog returned, which also brings in a letter just stored.
    Refresh();
}

void TLetterList::DeleteLetter() {
    const int row = CurrentRow();
    if (row < 0 || CurrentId().isEmpty()) return;
    // The number is copied for the question and the deletion goes by ID, so the text shown plays
    // no part in choosing the row.
    const QString nrR = Model->Row(row).Str("NrR");
    if (AskYesNoDefaultNo((note_ ? "Usunąć notę " : "Usunąć wezwanie ") + nrR + " ?") != mrYes)
        return;
    // Qualified for the same reason as the saving in the editor: the method's own name hides the
    // function that takes an ID. The list is read again even after a failure, so it shows what the
    // database holds.
    if (!trovela::DeleteLetter(CurrentId())) ShowNotice(LastExecError);
    Refresh();
}

// Prints from the stored records and not from widgets, unlike the editor's method of this name.
// When they cannot be read, the notice is preferred and the database's last error stands in for an
// empty one.
void TLetterList::PrintLetter() {
    if (CurrentId().isEmpty()) return;
    LetterRecords rec;
    QString mail, notice;
    if (!StoredLetterRecords(CurrentId(), note_, &rec, &mail, &notice)) {
        ShowNotice(notice.isEmpty() ? LastExecError : notice);
        return;
    }
    PrintLanguage = 0;
    PrintKind = "PRINT";
    if (note_) {
        PrintInterestNote(rec.lines, rec.header, true);
    } else {
        // Given to the preview before the print call, so the address belongs to this letter and
        // not to one printed earlier. Notes do not set it.
        EnsureFPreview().MailAddress = mail;
        PrintPaymentDemand(rec.lines, rec.header, true);
    }
}

// Receives the codes of the links in Aoper; an unknown code does nothing. DEF parts by kind: a
// note edits its two texts in the panel of this window, a demand in the separate dialog of stored
// texts.
void TLetterList::OperationClick(const QString& code) {
    if (code == "GEN")
        OpenEditor();
    else if (code == "USUN")
        DeleteLetter();
    else if (code == "DRUK")
        PrintLetter();
    else if (code == "DEF" && note_)
        LoadNoteTexts();
    else if (code == "DEF")
        OpenStoredTexts("TEKST.WEW1");
}

}  // namespace trovela
