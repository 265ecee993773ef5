/*
 * Shows and edits the cash, bank and card payment reports; one channel letter (K, B or V) selects
 * the columns, links, registers and keys of both the editor and the list window. The list reads
 * report rows into Model, and a cursor move or a reload refills the lower grid, Items, with
 * payments chosen from the current row. The editor takes its orders through fields: OpenMode, and
 * ReportID for a change, must be set before ShowModal, because FormShow fills the controls from
 * them. Saving, counting and deleting go through free functions that answer with a ReportResult.
 */
#include "payments/TFRapK.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "core/DateDisplay.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/GridExport.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/CellPainting.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/NumberField.h"
#include "payments/CashReports.h"
#include "payments/TFPlatnAdd.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Whatever is neither B nor V gets the cash caption, so K needs no test of its own.
QString Caption(const QString& channel) {
    return channel == "B" ? "Raport bankowy" : channel == "V" ? "Raport Kart Płatniczych"
                                                              : "Raport kasowy";
}

// The symbols of the channel's report registers.
QStringList ReportRegisters(const QString& channel) {
    QStringList out;
    const QString kind = ReportRegisterKind(channel);
    TDataSet ds;
    if (OpenQuery(ds,
                  "SELECT Nazw, Nazw2, Nazw3 FROM " + Tab("defs") +
                      " WHERE Pole = ? AND Anul <> ? ORDER BY N1 DESC, Nazw",
                  {QString("RF"), QString("T")}))
        for (; !ds.Eof(); ds.Next()) {
            // A register fits when its Nazw2 occurs anywhere in the kind. The test for an empty
            // Nazw2 is needed because contains() is true for an empty string.
            if (ds.Str("Nazw2").isEmpty() || !kind.contains(ds.Str("Nazw2"))) continue;
            // A register with a name in Nazw3 is offered only to the user whose alias equals it;
            // an empty Nazw3 offers it to everyone.
            if (!ds.Str("Nazw3").isEmpty() && ds.Str("Nazw3") != CurrentUserAlias) continue;
            out << ds.Str("Nazw");
        }
    if (out.isEmpty() && dane && dane->EnsureDocumentRegister(kind, kind)) out << kind;
    // The kind itself is the last resort, used when dane is null or the register could not be
    // ensured, so callers get at least one symbol.
    if (out.isEmpty()) out << kind;
    return out;
}

// Text that does not parse counts as 0, which lets the closing balance be worked out while a
// number is still half typed.
double Shown(const QString& text) { return ParseTypedNumber(text).value_or(0); }

// ID stands last in both orders so that reports equal in the other columns keep one fixed order
// between reads. The leading space lets the text be joined straight to a WHERE clause.
QString ReportListOrder(const QString& channel) {
    // The cash reports newest first; the bank and card reports by year, newest first, then by
    // register and number, highest first.
    return channel == "K" ? " ORDER BY Data DESC, Rej, Nr DESC, ID"
                          : " ORDER BY Rok DESC, Rej, Nr DESC, ID";
}

}  // namespace

// ---- editor ----------------------------------------------------------------------------------

TFRapKAdd::TFRapKAdd(QWidget* parent, const QString& channel)
    : TEntryDialog(parent), Channel(channel) {
    // Every channel gets the same set of controls, and those it does not use are only hidden.
    // FormShow and BzapClick can therefore use them without testing for null.
    SetTitle(Caption(channel));
    CBr = AddCombo("wystawiono w Rej.");
    CBr->setObjectName("CBr");
    ENr = AddSpinBox("z Nr.", 1, 1000000);
    ENr->setObjectName("ENr");
    STrok = AddRow("Rok", new QLabel);
    STrok->setObjectName("STrok");
    STnrr = AddRow("Numer", new QLabel);
    STnrr->setObjectName("STnrr");
    DTP = AddDateEdit(channel == "K" ? " Obejmuje płatności za okres" : " Obejmuje płatności");
    DTP->setObjectName("DTP");
    ShowDatesInPolish(DTP);
    DTPz = AddDateEdit("do");
    DTPz->setObjectName("DTPz");
    ShowDatesInPolish(DTPz);
    Blicz = AddRow({}, new QPushButton("Sumuj pozycje"));
    Blicz->setObjectName("Blicz");
    Blicz->setAutoDefault(false);
    // Counting needs a stored report, so the button stays off until FormShow finds mode E.
    Blicz->setEnabled(false);
    Ebo = AddLineEdit("Stan początkowy");
    Ebo->setObjectName("Ebo");
    MakeNumberField(Ebo);
    STpz = AddRow("Razem wpłaty", new QLabel);
    STpz->setObjectName("STpz");
    STro = AddRow(channel == "V" ? QString() : QString("Razem wypłaty"), new QLabel);
    STro->setObjectName("STro");
    STro->setVisible(channel != "V");
    STsk = AddRow("Stan końcowy", new QLabel);
    STsk->setObjectName("STsk");
    Ewsk = AddLineEdit("ID/ Nr wyciągu", 5);
    Ewsk->setObjectName("Ewsk");
    CBkb = AddCombo("Konto");
    CBkb->setObjectName("CBkb");
    // Hidden, not left out: BzapClick reads both fields for every channel, and a stored cash
    // report's Wsk travels from FormShow to the save through this unseen field.
    Ewsk->setVisible(channel == "B");
    CBkb->setVisible(channel == "B");
    if (channel == "K") Bzap->setText("Zapisz");
    MarkInputField(Ebo);

    // userDateChanged also fires when code sets the date. Without the filling_ test, opening a
    // stored report could replace its number with a newly proposed one.
    connect(DTP, &QDateEdit::userDateChanged, this, [this] {
        if (!filling_) DateChanged();
    });
    // A typed number only reformats the number text. Day 01 completes the yyyyMMdd date the
    // formatter takes: year 2024 and month 03 give 20240301.
    connect(ENr, &QSpinBox::valueChanged, this, [this] {
        if (!filling_)
            STnrr->setText(FormatReportNumber(Channel, CBr->currentText(), ENr->value(),
                                              noteYear_ + noteMonth_ + "01"));
    });
    // activated comes only from the user's own choice, so setting the combo in code does not
    // trigger a new number and no filling_ test is needed.
    connect(CBr, &QComboBox::activated, this, [this] { NextReportNumber(); });
    // textEdited ignores setText, so code that sets Ebo must call UpdateClosing itself.
    connect(Ebo, &QLineEdit::textEdited, this, [this] { UpdateClosing(); });
    connect(Blicz, &QPushButton::clicked, this, [this] { BliczClick(); });
}

// The symbol still in the combo from an earlier opening goes before RegisterSymbol here; for a new
// report FormShow then lets a non-empty RegisterSymbol win.
void TFRapKAdd::FillRegisters() {
    const QString current = CBr->currentText();
    FillCombo(CBr, ReportRegisters(Channel), current.isEmpty() ? RegisterSymbol : current);
}

// Works from the three texts on the form, not from the stored row, so an opening balance that is
// typed but not saved counts at once. Call it after any of the three is set in code.
void TFRapKAdd::UpdateClosing() {
    STsk->setText(FormatAmount(ReportClosingBalance(Shown(Ebo->text()), Shown(STpz->text()),
                                                    Shown(STro->text()))));
}

// Proposes the number for the chosen register and the starting date, and notes that date's year
// and month for DateChanged to compare with. It leaves filling_ false, so it must not be called
// while FormShow is still filling the controls.
int TFRapKAdd::NextReportNumber() {
    const QDate d = DTP->date();
    noteYear_ = d.toString("yyyy");
    noteMonth_ = d.toString("MM");
    STrok->setText(noteYear_);
    // A stored card report keeps its number: only the year text and the noted period have changed
    // by now, and 0 is returned.
    if (Channel == "V" && OpenMode == "E") return 0;
    // The namespace prefix is needed: inside the class the bare name would find this member, which
    // takes no arguments.
    const ReportNumber n = trovela::NextReportNumber(Channel, CBr->currentText(), d.toString("yyyyMMdd"));
    // Keeps the spin box's handler from formatting a number text of its own; the text that belongs
    // to this proposal is written below.
    filling_ = true;
    ENr->setValue(n.nr);
    filling_ = false;
    STnrr->setText(n.nrR);
    return n.nr;
}

// Card reports are numbered anew when the year changes, the others when the year or the month
// does. Moving the start from 2024-03-31 to 2024-04-01 asks for a new number for K and B but not
// for V. A change within the same month keeps a number the user typed.
void TFRapKAdd::DateChanged() {
    const QDate d = DTP->date();
    if (Channel == "V") {
        if (OpenMode != "E" && d.toString("yyyy") != STrok->text()) NextReportNumber();
        return;
    }
    if (d.toString("yyyy") != noteYear_ || d.toString("MM") != noteMonth_) NextReportNumber();
}

void TFRapKAdd::FormShow() {
    // Silences the date and number handlers while the controls are filled. Each way out of this
    // method must clear it again, the early return included, or the form would stop reacting to
    // the user.
    filling_ = true;
    FillRegisters();
    // The accounts are read only while the combo is empty, so later openings reuse the list.
    if (Channel == "B" && dane && CBkb->count() == 0) dane->FillDictionaryCombo(CBkb, "KB");
    Blicz->setEnabled(OpenMode == "E");
    noteYear_.clear();
    noteMonth_.clear();
    if (OpenMode == "E") {
        TDataSet ds;
        // A failed read and a missing row end the same way, with the form closed instead of
        // showing the values of an earlier opening.
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("rapkb") + " WHERE ID = ?", {ReportID}) ||
            ds.Eof()) {
            filling_ = false;
            CloseUnread("Nie znaleziono Raportu");
            return;
        }
        DTP->setDate(QDate::fromString(ds.Str("Data"), "yyyyMMdd"));
        // A report stored without an end date shows today, and a save then passes today on as its
        // end.
        DTPz->setDate(ds.Str("DataK").isEmpty() ? QDate::currentDate()
                                                : QDate::fromString(ds.Str("DataK"), "yyyyMMdd"));
        SetComboText(CBr, ds.Str("Rej"));
        ReportNrR = ds.Str("NrR");
        ENr->setValue(int(ds.Float("Nr")));
        STrok->setText(ds.Str("Rok"));
        // The period is taken from the stored row so that DateChanged proposes a number only when
        // the user really leaves that period.
        noteYear_ = ds.Str("Rok");
        noteMonth_ = ds.Str("Mc");
        STnrr->setText(ReportNrR);
        Ewsk->setText(ds.Str("Wsk"));
        if (Channel == "B") SetComboText(CBkb, ds.Str("Str1"));
        Ebo->setText(FormatAmount(VariantRound2(ds.Float("Sp"))));
        STpz->setText(FormatAmount(VariantRound2(ds.Float("Wp"))));
        STro->setText(FormatAmount(VariantRound2(ds.Float("Wy"))));
        // Cleared only after the date, number and number text are in place, so the stored number
        // stands as it was read.
        filling_ = false;
        UpdateClosing();
        return;
    }
    // A register named by the caller wins over the one left in the combo. It must be settled
    // before LatestReport, whose answer depends on the register.
    SetComboText(CBr, RegisterSymbol.isEmpty() ? CBr->currentText() : RegisterSymbol);
    Ewsk->clear();
    const LastReport last = LatestReport(Channel, CBr->currentText());
    const QDate today = QDate::currentDate();
    STpz->setText(FormatAmount(0));
    STro->setText(FormatAmount(0));
    // The first report of a register has nothing to carry over: it starts today with an opening
    // balance of 0.
    if (!last.found) {
        DTP->setDate(today);
        DTPz->setDate(today);
        Ebo->setText(FormatAmount(0));
    } else {
        // The new period starts the day after the last one and carries its closing balance.
        const QDate next = QDate::fromString(last.dataK, "yyyyMMdd").addDays(1);
        // A last period that ended on 20240131 makes both dates 2024-02-01, and the user then
        // moves the end. An unreadable end date stays invalid through addDays, and the period
        // falls back to today.
        DTP->setDate(next.isValid() ? next : today);
        DTPz->setDate(next.isValid() ? next : today);
        Ebo->setText(FormatAmount(ReportClosingBalance(last.sp, last.wp, last.wy)));
    }
    filling_ = false;
    // The date handler was silent while the dates were set, so the first number has to be asked
    // for here, once the register and the starting date are known.
    NextReportNumber();
    UpdateClosing();
}

// Only the ID is passed, so the count works on the stored report and not on dates or a balance
// still unsaved in the form. Wp and Wy are then read back, and the other controls keep what the
// user typed.
void TFRapKAdd::BliczClick() {
    // Only a saved report is counted.
    if (OpenMode != "E" || ReportID.isEmpty()) {
        ShowNotice("Nie znaleziono Raportu");
        return;
    }
    const ReportResult r = CountReportPayments(ReportID);
    if (!r.ok) {
        ShowNotice(r.notice.isEmpty() ? r.error : r.notice);
        return;
    }
    // A count that succeeded may still carry a notice, which is shown before the new totals
    // appear.
    if (!r.notice.isEmpty()) ShowNotice(r.notice);
    TDataSet ds;
    if (OpenQuery(ds, "SELECT Wp, Wy FROM " + Tab("rapkb") + " WHERE ID = ?", {ReportID}) &&
        !ds.Eof()) {
        STpz->setText(FormatAmount(VariantRound2(ds.Float("Wp"))));
        STro->setText(FormatAmount(VariantRound2(ds.Float("Wy"))));
    }
    UpdateClosing();
}

void TFRapKAdd::BzapClick() {
    // Stops before Shown could turn an unreadable opening balance into 0 and have it saved.
    if (!CheckNumberFields({Ebo})) return;
    ReportEntry e;
    e.id = ReportID;
    e.channel = Channel;
    e.rej = CBr->currentText();
    e.nr = ENr->value();
    e.dateFrom = DTP->date().toString("yyyyMMdd");
    e.dateTo = DTPz->date().toString("yyyyMMdd");
    // The incoming and outgoing totals are not handed over with the entry; of the amounts only the
    // opening balance is.
    e.sp = Shown(Ebo->text());
    e.wsk = Ewsk->text();
    e.account = CBkb->currentText();
    ReportResult r;
    if (OpenMode == "E") {
        r = SaveChangedReport(e);
    } else {
        // The first try passes false. If it fails with a question, a yes repeats the same entry
        // with true, while a no returns with the form still open and its values kept.
        r = SaveNewReport(e, false);
        if (!r.ok && !r.question.isEmpty()) {
            if (AskYesNoDefaultNo(r.question) != mrYes) return;
            r = SaveNewReport(e, true);
        }
    }
    if (!r.ok) {
        // The form stays open after a failure so the entry can be corrected. A notice goes before
        // an error, and a failure without either text shows nothing.
        if (!(r.notice + r.error).isEmpty()) ShowNotice(r.notice.isEmpty() ? r.error : r.notice);
        return;
    }
    // Set before closing, so the caller can read the new report's ID and number from the form once
    // ShowModal returns.
    if (OpenMode != "E") {
        ReportID = r.id;
        ReportNrR = r.nrR;
    }
    CloseSaved();
}

// ---- list ------------------------------------------------------------------------------------

namespace {

// The caption the list counts its reports in: "Raport Bankowy [12]".
QString ListCaption(const QString& channel) {
    // Kept apart from Caption because the cash and bank texts differ in the capital of their
    // second word.
    return channel == "B" ? "Raport Bankowy" : channel == "V" ? "Raport Kart Płatniczych"
                                                              : "Raport Kasowy";
}

// A link whose text begins with its key in bold: "F5 - Dodaj nowy".
QString KeyLink(const QString& code, const QString& key, const QString& text) {
    // The href is the code that the click handler compares, so it must match the literal used
    // there.
    return "<a href=\"" + HtmlText(code) + "\"><b>" + HtmlText(key) + "</b>" +
           HtmlText(" - " + text) + "</a>";
}

// A payment kind's link: its key in bold, then the text and the kind in bold orange,
// "F6 - Wpłata na konto (BP)".
QString KindLink(const QString& kind, const QString& key, const QString& text) {
    // The kind is both the label in brackets and the link's code, and NewPayment receives that
    // same code as the payment kind.
    return "<a href=\"" + HtmlText(kind) + "\"><b>" + HtmlText(key) + "</b>" +
           HtmlText(" - " + text + " (") + "<b><font color=\"#FF8000\">" + HtmlText(kind) +
           "</font></b>)</a>";
}

}  // namespace

// Only K gets CBrej, STrej and STkasa, and only B and V get TabC. Methods shared by the channels
// must test the pointer or the channel before using them.
TFRapK::TFRapK(QWidget* parent, const QString& channel) : TListWindow(parent), Channel(channel) {
    setWindowTitle(channel == "K" ? "Raporty Kasowe" : channel == "B" ? "Raporty Bankowe"
                                                                      : "Raporty Kart Platniczych");
    setWindowState(Qt::WindowMaximized);
    Lh->setText(" " + Caption(channel));
    Esz->hide();
    auto date = [](const QVariant& v) { return StoredDateToText(v.toString(), "."); };
    auto amount = [](const QVariant& v) { return FormatAmount(VariantRound2(v)); };
    // The column is named after Akt, but its text is worked out from Sp, Wp and Wy of the row, so
    // those three must stay in the SELECT of LoadList.
    const TColumn balance{.field = "Akt", .caption = "Stan końcowy", .width = 110,
                          .align = Qt::AlignRight | Qt::AlignVCenter,
                          .text = [](const TSqlRow& r) {
                              return FormatAmount(
                                  ReportClosingBalance(r.Float("Sp"), r.Float("Wp"), r.Float("Wy")));
                          }};
    const auto money = [&](const char* field, const char* caption, int width) {
        return TColumn{.field = field, .caption = caption, .width = width,
                       .align = Qt::AlignRight | Qt::AlignVCenter, .format = amount};
    };
    if (channel == "B")
        // The bank list: the account, the report, the statement, its day and the balances.
        SetColumns({{.field = "Str1", .caption = "Konto bankowe", .width = 200},
                    {.field = "NrR", .caption = "Raport bankowy", .width = 130},
                    {.field = "Wsk", .caption = "Wyciąg", .width = 70},
                    {.field = "Data", .caption = "Z dnia", .width = 85, .format = date},
                    money("Sp", "Stan początkowy", 110), money("Wp", "Wpłaty", 100),
                    money("Wy", "Wypłaty", 100), balance});
    else if (channel == "V")
        // The card list: the report, its period and its receipts.
        SetColumns({{.field = "NrR", .caption = "Raport", .width = 130},
                    {.field = "Data", .caption = "Od dnia", .width = 85, .format = date},
                    {.field = "DataK", .caption = "Do dnia", .width = 85, .format = date},
                    money("Wp", "Wpłaty", 100)});
    else
        SetColumns({
            {.field = "Wsk",
             .caption = " T",
             .width = 30,
             .text = [](const TSqlRow& r) {
                 // In the cash list Wsk is a mark, not a statement number: "o" gives a hollow
                 // circle and any other value, an empty one included, a filled one.
                 return r.Str("Wsk") == "o" ? QString("○") : QString("●");
             }},
            {.field = "NrR", .caption = "Raport", .width = 130},
            {.field = "Data", .caption = "Od dnia", .width = 85, .format = date},
            {.field = "DataK", .caption = "Do dnia", .width = 85, .format = date},
            money("Sp", "Stan początkowy", 110), money("Wp", "Wpłaty", 100),
            money("Wy", "Wypłaty", 100), balance,
        });
    // The report number is the list's sort column (the card list marks its hidden account).
    if (channel != "V") Model->SetMarkedColumn(1);
    // The cash links use other codes than the bank and card links. APoperacjeAnchorClick compares
    // these very texts, so a code changed here alone would leave a link that does nothing.
    if (channel == "K")
        Aoper->setText("<b>" + HtmlLink("NOWY", "F5 - nowy raport") + "</b><br>" +
                       HtmlLink("ZMIEN", "Zmień raport") + "<br>" +
                       HtmlLink("URK", "Usuń raport") + "<br>" +
                       HtmlLink("DRUK", "Drukuj raport kasowy"));
    else
        // The bank list prints no report; the card list prints its card payments.
        Aoper->setText(KeyLink("DOD", "F5", "Dodaj nowy") + "<br>" + HtmlLink("ZMI", "Zmień") +
                       "<br>" + HtmlLink("USU", "Usuń") +
                       (channel == "V" ? "<br>" + HtmlLink("DRUK", "Drukuj raport") : QString()));
    Aoper->show();

    Items = new TSqlRowModel(this);
    QList<TColumn> itemColumns{
        {.field = "Ki", .caption = " K", .width = 30,
         .text = [](const TSqlRow& r) { return r.Str("Ki") == "i" ? QString("→") : QString("←"); }},
        {.field = "NrR", .caption = channel == "K" ? "KP / KW" : "Dokument", .width = 120},
        {.field = "Data", .caption = "Data", .width = 85, .format = date},
        {.field = "Alias", .caption = "Klient", .width = 120},
        {.field = "Fak", .caption = "Faktura", .width = 120},
        {.field = "Wart", .caption = "Wartość", .width = 90,
         .align = Qt::AlignRight | Qt::AlignVCenter,
         .format = [](const QVariant& v) { return FormatAmount(v); }},
        {.field = "Tytul", .caption = "Tytułem", .width = 250},
    };
    // The bank and card lists name the paid document's register number too.
    if (channel != "K") itemColumns.insert(4, TColumn{.field = "RejD", .caption = "Nr rejestru", .width = 120});
    // RejD has been put in at place 4, between Alias and Fak. The columns are handed over only now
    // because the width loop below goes by the model's final list.
    Items->SetColumns(itemColumns);
    // The colour follows the same test as the arrow: "i" is green, and any other value of Ki is
    // red.
    Items->RowBackground = [](const TSqlRow& r) {
        return r.Str("Ki") == "i" ? QColor(204, 255, 204) : QColor(255, 204, 204);
    };
    DBGp = new QTableView(this);
    DBGp->setObjectName("DBGp");
    DBGp->setModel(Items);
    DBGp->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Read again at every move of the report cursor: the grid keeps its header as it is painted
    // and draws its cells from kept laid-out texts.
    Items->ReplaceRowsOnQuery = true;
    DBGp->setItemDelegate(new TPlainTextDelegate(DBGp));
    for (int c = 0; c < Items->Columns().size(); ++c)
        DBGp->setColumnWidth(c, Items->Columns()[c].width);
    auto* items = new QGroupBox(channel == "K" ? " Pozycje raportu" : "Pozycje raportu", this);
    APnotatka = new TLinkLabel(this);
    APnotatka->setObjectName("APnotatka");
    // Inserting at the place of ButtonBar puts the group just before the buttons. The cash state
    // group, added later in the same way, lands between the two.
    Body->insertWidget(Body->indexOf(ButtonBar), items, 1);
    if (channel == "K") {
        auto* il = new QVBoxLayout(items);
        il->addWidget(DBGp);
        APnotatka->setText("<b>F6</b>" + HtmlLink("KP", " - Wpłata do kasy (KP)") +
                           "<br><b>F7</b>" + HtmlLink("KW", " - Wypłata z kasy (KW)") + "<br>" +
                           HtmlLink("DRPOZ", "Drukuj Płatność") + "<br>" +
                           HtmlLink("VPLAT", "Przeglądaj Płatności"));
        il->addWidget(APnotatka);

        auto* state = new QGroupBox(" Stan bieżący", this);
        auto* sl = new QHBoxLayout(state);
        CBrej = new QComboBox(state);
        CBrej->setObjectName("CBrej");
        STrej = new QLabel(state);
        STrej->setObjectName("STrej");
        STkasa = new QLabel(FormatAmount(0), state);
        STkasa->setObjectName("STkasa");
        sl->addWidget(new QLabel("Rejestr dla Kasy", state));
        sl->addWidget(CBrej);
        sl->addWidget(new QLabel("Bieżący raport", state));
        sl->addWidget(STrej);
        sl->addWidget(new QLabel("Stan kasy", state));
        sl->addWidget(STkasa);
        sl->addStretch(1);
        Body->insertWidget(Body->indexOf(ButtonBar), state);

        connect(APnotatka, &TLinkLabel::LinkClicked, this, [this](const QString& code) {
            if (code == "KP" || code == "KW") NewCashPayment(code);
            else if (code == "DRPOZ") PrintItem();
            else if (code == "VPLAT") {
                QDialog* f = EnsureForm("TFplatn");
                if (f) ShowModal(f);
            }
        });
        connect(DBGp, &QTableView::doubleClicked, this, [this] { PrintItem(); });
    } else {
        // The payments under their tabs, the statement's positions beside them.
        auto* il = new QHBoxLayout(items);
        auto* grid = new QVBoxLayout;
        // The tabs have no pages of their own: both use DBGp, and ShowItems picks the query by the
        // tab's index. The order of the two addTab calls therefore fixes what 0 and 1 mean.
        TabC = new QTabBar(items);
        TabC->setObjectName("TabC");
        TabC->addTab("Pozycje wskazanego raportu");
        TabC->addTab("Pozycje poza raportami");
        grid->addWidget(TabC);
        grid->addWidget(DBGp, 1);
        il->addLayout(grid, 1);
        auto* positions = new QGroupBox(" Pozycje wyciągu", items);
        auto* pl = new QVBoxLayout(positions);
        APnotatka->setText(channel == "B" ? KindLink("BP", "F6", "Wpłata na konto") + "<br>" +
                                                KindLink("BW", "F7", "Wypłata z konta") + "<br>" +
                                                HtmlLink("EXP", "Export") + " " +
                                                HtmlText("(EXCEL,OpenOffice)")
                                          : KindLink("VP", "F6", "Wpłata na konto"));
        pl->addWidget(APnotatka);
        pl->addStretch(1);
        il->addWidget(positions);
        connect(APnotatka, &TLinkLabel::LinkClicked, this, [this](const QString& code) {
            if (code == "EXP") {
                if (Channel == "B") ExportPayments();
            } else if (code == (Channel == "B" ? "BP" : "VP") || (Channel == "B" && code == "BW")) {
                NewPayment(code);
            }
        });
        // Connected after the tabs are added, because adding the first one already emits
        // currentChanged and would run ShowItems during construction.
        connect(TabC, &QTabBar::currentChanged, this, [this] { ShowItems(); });
    }
    ReloadInPlace = true;
    // A reload can change the current report's number or period without moving the cursor, so the
    // payments are read again here too.
    connect(this, &TListWindow::RowsReplaced, this, [this] { ShowItems(); });
    // The payments outside reports belong to no report: a move between reports keeps them.
    connect(this, &TListWindow::CurrentRowMoved, this, [this] {
        if (!TabC || TabC->currentIndex() == 0) ShowItems();
    });
}

// EnsureForm must give a form derived from TFRapKAdd for this name; NewReport and EditReport cast
// it and show a notice when that fails.
QString TFRapK::EditorClass() const {
    return Channel == "B" ? "TFRapBAdd" : Channel == "V" ? "TFRapVAdd" : "TFRapKAdd";
}

// Empty when no row is current; the payment editors then open with no report number.
QString TFRapK::SelectedNrR() const {
    const int row = CurrentRow();
    return row >= 0 ? Model->Row(row).Str("NrR") : QString();
}

void TFRapK::FillRegisters() {
    // Does nothing in the bank and card windows, which have no CBrej. In the cash window it fills
    // only an empty combo, so the user's choice survives later calls.
    if (CBrej && CBrej->count() == 0) FillCombo(CBrej, ReportRegisters(Channel));
}

void TFRapK::FormShow() {
    FillRegisters();
    Refresh();
    ShowCurrentReport();
}

void TFRapK::LoadList() {
    // More than the grid depends on these columns: ShowItems and PrintReport read NrR, Data, DataK
    // and Sp from the same rows by name.
    Model->SetQuery("SELECT ID, KB, Wsk, Rej, Rok, Nr, NrR, Data, DataK, Sp, Wp, Wy, Akt, Str1 FROM " +
                        Tab("rapkb") + " WHERE KB = ? AND Anul <> ?" + ReportListOrder(Channel),
                    {Channel, QString("T")});
    Model->CountAfterPaint([this](qint64 n) {
        setWindowTitle(ListCaption(Channel) + " [" + TSqlRowModel::CountText(n) + "]");
    }, CaptionCountCap);
}

void TFRapK::ShowItems() {
    // The union below sorts by places in this list: ID is 1, Nr is 5 and Data is 6. A column added
    // or moved ahead of Data means changing those places as well.
    const QString columns = "SELECT ID, KB, Ki, NrR, Nr, Data, Alias, Fak, RejD, Wart, Tytul FROM " +
                            Tab("platn");
    const QString order = " ORDER BY Data DESC, Nr DESC, ID";
    if (TabC && TabC->currentIndex() == 1) {
        // The channel's payments that carry no report's number: an empty one and a missing one,
        // each read down the channel's report index in the list's order and the two merged
        // (SQLite reads a page of them so, however many there are; a condition of either would
        // have every such payment sorted for each page).
        // The union's order by the columns' places (Firebird orders a union by them alone):
        // Data, Nr and ID, as the order above.
        const QString live = " AND Anul <> ?";
        // Five values for five marks: channel, empty number and "T" for the first half, then
        // channel and "T" for the second, where IS NULL takes no value.
        Items->SetQuery(columns + " WHERE KB = ? AND RapK = ?" + live + " UNION ALL " + columns +
                            " WHERE KB = ? AND RapK IS NULL" + live + " ORDER BY 6 DESC, 5 DESC, 1",
                        {Channel, QString(""), QString("T"), Channel, QString("T")});
        return;
    }
    const int row = CurrentRow();
    // A report without a number must not reach the query: an empty RapK would match the payments
    // outside reports and show them as this report's.
    if (row < 0 || Model->Row(row).Str("NrR").isEmpty()) {
        Items->Clear();
        return;
    }
    // For the cash list both ends belong to the period. Dates are yyyyMMdd text, which sorts as
    // the days do: 20240131 comes before 20240201.
    const TSqlRow r = Model->Row(row);
    // A bank or card report holds the payments that carry its number (a payment is attached to
    // its report when posted or counted, whatever its date); the cash list shows its period's.
    if (Channel != "K")
        Items->SetQuery(columns + " WHERE KB = ? AND RapK = ? AND Anul <> ?" + order,
                        {Channel, r.Str("NrR"), QString("T")});
    else
        Items->SetQuery(columns + " WHERE KB = ? AND Data >= ? AND Data <= ? AND Anul <> ?" + order,
                        {Channel, r.Str("Data"), r.Str("DataK"), QString("T")});
}

// Shows the latest report of the register chosen in CBrej, not the one selected in the list.
void TFRapK::ShowCurrentReport() {
    // The current state is the cash desk's.
    if (Channel != "K") return;
    FillRegisters();
    const LastReport last = LatestReport(Channel, CBrej->currentText());
    // A register without a report has no number or balance to show, so the work passes to
    // StartNewCashReport.
    if (!last.found) {
        StartNewCashReport(CBrej->currentText());
        return;
    }
    STrej->setText(last.nrR);
    const double balance = ReportClosingBalance(last.sp, last.wp, last.wy);
    STkasa->setText(FormatAmount(balance));
    // The desk's cash on hand, whole, for the main window's counters: stored when it changed (an
    // opening that finds it as the session holds it writes nothing).
    const double whole = std::round(balance);
    // Compares whole amounts: a balance going from 1234.60 to 1235.40 rounds to 1235 both times
    // and writes nothing.
    if (Fkontrol && whole != CashOnHandCounter) {
        const double kept = CashOnHandCounter;
        CashOnHandCounter = whole;
        // A failed save puts the old value back, so the next call sees the difference again and
        // tries once more.
        if (!Fkontrol->SaveRecordCounters()) CashOnHandCounter = kept;
    }
}

void TFRapK::NewReport() {
    if (!HasRight(RightKA2)) return;
    auto* f = qobject_cast<TFRapKAdd*>(EnsureForm(EditorClass()));
    if (!f) return ShowNotice(NotAvailableText(EditorClass()));
    f->OpenMode = "N";
    // Cleared so that the ID of an earlier opening cannot travel into the entry of a new report.
    f->ReportID.clear();
    if (Channel == "K") {
        // An empty register or number is not passed on; the editor then keeps the value its field
        // already holds.
        if (!CBrej->currentText().isEmpty()) f->RegisterSymbol = CBrej->currentText();
        if (!STrej->text().isEmpty()) f->ReportNrR = STrej->text();
    }
    // The card list reads its reports again whatever the editor answered.
    if (ShowModal(f) == QDialog::Accepted || Channel == "V") Refresh();
    ShowCurrentReport();
}

void TFRapK::EditReport() {
    // Tested before the right, so nothing is asked of the user when no report is selected.
    if (CurrentId().isEmpty()) return;
    if (!HasRight(RightKA3)) return;
    auto* f = qobject_cast<TFRapKAdd*>(EnsureForm(EditorClass()));
    if (!f) return ShowNotice(NotAvailableText(EditorClass()));
    f->OpenMode = "E";
    f->ReportID = CurrentId();
    if (ShowModal(f) == QDialog::Accepted || Channel == "V") Refresh();
    // Runs after a cancel too, because "Sumuj pozycje" may already have changed the stored totals
    // while the editor was open.
    ShowCurrentReport();
}

void TFRapK::DeleteReport() {
    const int row = CurrentRow();
    if (row < 0 || CurrentId().isEmpty()) return;
    if (!HasRight(RightKA3)) return;
    if (AskYesNoDefaultNo("Usunąć Raport " + Model->Row(row).Str("NrR") + " ?") != mrYes) return;
    // The prefix reaches the free function; the bare name would mean this member.
    const ReportResult r = trovela::DeleteReport(CurrentId());
    if (!r.ok && !r.error.isEmpty()) ShowNotice(r.error);
    // Read again after a failure as well, so the list shows what is really stored.
    Refresh();
    ShowCurrentReport();
}

// Prints for V and K only. For a bank report it does nothing, and the bank window offers no link
// to it.
void TFRapK::PrintReport() {
    const int row = CurrentRow();
    if (row < 0 || Model->Row(row).Str("NrR").isEmpty()) return;
    const TSqlRow r = Model->Row(row);
    if (Channel == "V")
        PrintCardPaymentReport(r.Str("NrR"), r.Str("Data"), r.Str("DataK"),
                               VariantRound2(r.Value("Sp")), true);
    else if (Channel == "K")
        PrintCashReport(r.Str("NrR"), r.Str("Data"), r.Str("DataK"), VariantRound2(r.Value("Sp")),
                        true);
}

void TFRapK::NewCashPayment(const QString& kind) {
    if (!HasRight(RightKA2)) return;
    auto* f = EnsureForm<TFPlatnAdd>();
    if (!f) return;
    f->PaymentKind = kind;
    f->OpenMode = "N";
    f->ReportNrR = SelectedNrR();
    // An empty DocID opens the editor with no document chosen to settle.
    f->DocID.clear();
    ShowModal(f);
    // Read again whatever the editor answered: F12 saves and keeps it open, so a payment may be
    // stored even if the dialog is then cancelled.
    Refresh();
    ShowCurrentReport();
}

void TFRapK::NewPayment(const QString& kind) {
    // Entering a payment needs the cash desk's right to add, through whichever channel.
    if (!HasRight(RightKA2)) return;
    // The two editor pointers are unrelated types to the conditional operator, so one is cast to
    // the shared base and the other then converts by itself.
    TFPlatnAdd* f = Channel == "B" ? static_cast<TFPlatnAdd*>(EnsureForm<TFPlatnBAdd>())
                                   : EnsureForm<TFPlatnVAdd>();
    if (!f) return ShowNotice(NotAvailableText(Channel == "B" ? "TFPlatnBAdd" : "TFPlatnVAdd"));
    f->OpenMode = "N";
    f->PaymentKind = kind;
    f->ReportNrR = SelectedNrR();
    f->DocID.clear();
    if (ShowModal(f) == QDialog::Accepted) Refresh();
}

QString TFRapK::PaymentsExportName() const {
    return "RaportBankowy" + VariantToStrApos(SelectedNrR()) + ".xls";
}

void TFRapK::ExportPayments() { ExportDbGridToExcel(DBGp, PaymentsExportName()); }

// Prints the voucher of the current payment and does nothing when the grid has no current row or
// the row has no ID.
void TFRapK::PrintItem() {
    const QModelIndex i = DBGp->currentIndex();
    if (!i.isValid()) return;
    const QString id = Items->Id(i.row());
    if (!id.isEmpty()) PrintCashVoucher(id, true);
}

// Cash codes and the other channels' codes do not mix, and an unknown code is ignored. DRUK is the
// one they share, but the bank window does not answer to it.
void TFRapK::APoperacjeAnchorClick(const QString& code) {
    if (Channel == "K") {
        if (code == "NOWY") NewReport();
        else if (code == "ZMIEN") EditReport();
        else if (code == "URK") DeleteReport();
        else if (code == "DRUK") PrintReport();
        return;
    }
    if (code == "DOD") NewReport();
    else if (code == "ZMI") EditReport();
    else if (code == "USU") DeleteReport();
    else if (code == "DRUK" && Channel == "V") PrintReport();
}

void TFRapK::keyPressEvent(QKeyEvent* event) {
    // F6 and F7 count only without a modifier. F6 enters an incoming payment and F7 an outgoing
    // one; the card window has no outgoing kind, so its F7 goes on to TListWindow like every other
    // key, F5 included.
    if (event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_F6 || event->key() == Qt::Key_F7)) {
        const bool f6 = event->key() == Qt::Key_F6;
        if (Channel == "K") {
            NewCashPayment(f6 ? "KP" : "KW");
            return;
        }
        if (Channel == "B") {
            NewPayment(f6 ? "BP" : "BW");
            return;
        }
        if (f6) {
            NewPayment("VP");
            return;
        }
    }
    TListWindow::keyPressEvent(event);
}

}  // namespace trovela
