/*
 * Shows the service orders in a filtered grid, with the client, lines and details of the current
 * order below it, and starts the operations on them. The page and search tabs, the search text and
 * the two combo boxes are gathered by Filter(), which feeds both the list query and the export, so
 * the two follow the same choice. Moving to another row or replacing the rows leads to
 * ShowCurrent, which rebuilds the lower boxes from the model's row and a query of the order's
 * lines. Links in the operations label carry short codes that OperationClick sends to the
 * handlers. Handlers that open a form set its fields before showing it and reload the list
 * afterwards.
 */
#include "service/repair/TFzlec.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/DropDownCombo.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NamedWidgets.h"
#include "printing/builders/ServiceOrderPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

using named::Named;

namespace {
QString E(const QString& s) { return s.toHtmlEscaped(); }
// The text is escaped here, so callers pass it raw; escaping it beforehand would show entities on
// the screen. The colour goes in unescaped and must be a constant of the code.
QString Coloured(const QString& text, const char* colour) {
    return QString("<font color=\"%1\">").arg(colour) + E(text) + "</font>";
}

// The list's cells and row colours are asked for at every paint of each row shown, so what they
// are read from is made once: the fields' and tags' names, and today's date.
const QString kStatus = QStringLiteral("status"), kTpl = QStringLiteral("Tpl"), kWsk = QStringLiteral("WSK"),
              kInf = QStringLiteral("Inf"), kAlOdb = QStringLiteral("AlOdb"), kGr = QStringLiteral("Gr");
const QString kTypnOpen = QStringLiteral("<TYPN>"), kTypnClose = QStringLiteral("</TYPN>"),
              kMienOpen = QStringLiteral("<MIEN>"), kMienClose = QStringLiteral("</MIEN>");

// Whether the value of the tag (GetTagValue's, found by its opening and closing marks in any
// case) begins with the letter.
bool TagValueStartsWith(const QString& text, const QString& open, const QString& close, QChar letter) {
    const qsizetype at = text.indexOf(open, 0, Qt::CaseInsensitive);
    if (at < 0) return false;
    const qsizetype value = at + open.size();
    // The closing mark is sought from behind the opening one, so an earlier stray closing mark is
    // not taken for the end.
    const qsizetype end = text.indexOf(close, value, Qt::CaseInsensitive);
    // One test covers two cases: a missing closing mark gives end -1 and an empty value gives end
    // equal to value, and both answer false. With the opening TYPN mark at 0 the value starts at
    // 6, and "Gwarancyjna" ends at 17, so the character at 6 is compared. Unlike the marks, the
    // letter must match in case.
    return end > value && text.at(value) == letter;
}

// Today as the orders store their dates (yyyyMMdd), made again once the day it was made for is
// over (or the clock set back before it).
const QString& TodayStored() {
    // The text and its range are kept between calls without a lock, so calls must stay on one
    // thread, as painting does. The caller gets a reference to this text, which a call on a later
    // day changes.
    static QString today;
    static qint64 from = 0, to = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (today.isEmpty() || now < from || now >= to) {
        const QDate d = QDateTime::fromMSecsSinceEpoch(now).date();
        today = d.toString(QStringLiteral("yyyyMMdd"));
        from = d.startOfDay().toMSecsSinceEpoch();
        // The end is the start of the next calendar day, not 24 hours on, because a day on which
        // the clocks change lasts 23 or 25 hours. The moment itself already belongs to the new
        // day, hence the >= in the test.
        to = d.addDays(1).startOfDay().toMSecsSinceEpoch();
    }
    return today;
}
}  // namespace

// Builds the window once; the technicians and the full seller list come later, in FormShow.
// Widgets are created before the signals that read them are connected.
TFzlec::TFzlec(QWidget* parent) : TListWindow(parent) {
    setWindowTitle("Zlecenia");
    resize(1200, 760);
    Lh->setText("<b>Zlecenia serwisowe</b>");
    ExportFileName = "Zlecenia.xls";
    PageO = Named(new QTabBar, "PageO");
    for (const char* t : {"Czynne  ", "Zrealizowane  ", "Skasowane  ", "WSZYSTKIE  "}) PageO->addTab(t);
    Body->insertWidget(1, PageO);
    PageSz = Named(new QTabBar, "PageSz");
    for (const char* t : {"Nr zlec.  ", "Zlec. obce  ", "Przedmiot  ", "Klient  "}) PageSz->addTab(t);
    FilterBar->insertWidget(0, PageSz);
    // Inserted at 0 after the tabs were, so the label ends up to the left of them.
    FilterBar->insertWidget(0, new QLabel("F3 - Szukaj :"));
    FilterBar->addWidget(new QLabel("Serwisant"));
    CBse = Named(new QComboBox, "CBse");
    FilterBar->addWidget(CBse);
    FilterBar->addWidget(new QLabel("Sprzedawca"));
    auto* sellers = Named(new TDropDownCombo, "CBsp");
    // The sellers are read again whenever the list drops down, so one entered since the window was
    // shown can be chosen.
    sellers->BeforePopup = [this] { FillSellers(); };
    CBsp = sellers;
    CBsp->addItem("--> Wszyscy");
    FilterBar->addWidget(CBsp);
    auto* Bopcje = named::Button(this, "Bopcje", "Opcje");
    ButtonBar->insertWidget(0, Bopcje);
    connect(Bopcje, &QPushButton::clicked, this, [] {
        QDialog* f = EnsureForm("TFParam");
        if (!f) return ShowNotice(NotAvailableText("PARAM"));
        SetField(f, "StartPage", "Serwis");
        ShowModal(f);
    });
    // Connected only after the tabs are added: a QTabBar emits currentChanged when its first tab
    // makes itself current, and Filter() would then read boxes that do not exist yet.
    connect(PageO, &QTabBar::currentChanged, this, [this] { Refresh(); });
    connect(PageSz, &QTabBar::currentChanged, this, [this] {
        // The search text was meant for the field of the previous tab, so it is dropped before the
        // list is read by the new one.
        Esz->clear();
        Refresh();
    });
    // The signal activated comes from a choice by the user, not from clear or setCurrentIndex, so
    // refilling the boxes in FillSellers and FormShow does not reload the list.
    for (QComboBox* c : {CBse, CBsp}) connect(c, &QComboBox::activated, this, [this] { Refresh(); });

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const auto date = [](const QVariant& v) { return StoredDateToText(v.toString(), "."); };
    // Columns with a text function show something made from other fields of the row than their own
    // name suggests: S shows an exclamation mark for WSK "P", while M and R read tags of Inf.
    SetColumns({{.field = "status", .caption = "S", .width = 24,
                 .text = [](const TSqlRow& r) { return r.Str(kWsk) == u"P" ? QStringLiteral(" !") : QString(); }},
                {.field = "Bank", .caption = "M", .width = 24,
                 .text = [](const TSqlRow& r) {
                     // "Pogwarancyjna" begins with P, so a repair after the warranty leaves the
                     // cell empty, as does a missing tag.
                     return TagValueStartsWith(r.Str(kInf), kTypnOpen, kTypnClose, u'G') ? QStringLiteral("G")
                                                                                        : QString();
                 }},
                {.field = "BankN", .caption = "R", .width = 24,
                 .text = [](const TSqlRow& r) {
                     // K stands for "U klienta"; everything else, a missing tag included, shows S.
                     return TagValueStartsWith(r.Str(kInf), kMienOpen, kMienClose, u'U') ? QStringLiteral("K")
                                                                                        : QStringLiteral("S");
                 }},
                {.field = "NrR", .caption = "Nr Zlecenia", .width = 120},
                {.field = "AlOdb", .caption = "Zlecenie obce", .width = 120,
                 .text = [](const TSqlRow& r) {
                     return r.Str(kAlOdb) + QLatin1String(" (") + r.Str(kGr) + QLatin1Char(')');
                 }},
                {.field = "Nazw2", .caption = "Przedmiot zlecenia", .width = 200},
                {.field = "Tpl", .caption = "Termin wyk.", .width = 80, .format = date},
                {.field = "Nazw", .caption = "Klient", .width = 180},
                {.field = "Mias", .caption = "Miejscowość", .width = 100},
                {.field = "Ulic", .caption = "Ulica", .width = 120},
                {.field = "Wart", .caption = "Wartość", .width = 80, .align = right,
                 .format = [](const QVariant& v) { return FormatAmount(v); }},
                {.field = "OW", .caption = "Serwisant", .width = 90},
                {.field = "NrK", .caption = "Faktura", .width = 100},
                {.field = "DWyK", .caption = "z dnia", .width = 80, .format = date},
                {.field = "Dpl", .caption = "Data Przeglądu", .width = 90, .format = date}});
    // An active order due today or before.
    Model->RowBackground = [](const TSqlRow& r) {
        static const QColor overdue("#FFAAAA");
        if (r.Str(kStatus) != u"1") return QColor();
        const QString tpl = r.Str(kTpl);
        // Comparing as text gives the order of the dates because yyyyMMdd has a fixed width with
        // the year first: "20240309" is less than "20240310". An order without a deadline is never
        // coloured, although an empty text would compare as earlier.
        return !tpl.isEmpty() && tpl <= TodayStored() ? overdue : QColor();
    };

    pmStat = Named(new QMenu(this), "pmStat");
    pmStat->addAction("Zlecenie Czynne", this, [this] { ChangeStatus("1"); });
    pmStat->addAction("Zlecenie Zrealizowanie", this, [this] { ChangeStatus("2"); });
    pmStat->addAction("Zlecenie Skasowane", this, [this] { ChangeStatus("3"); });
    // The first argument of each link is the code that OperationClick compares, so a code changed
    // here must be changed there too.
    Aoper->setText(HtmlLink("NOWA", "F5 - Dodaj zlecenie") + "<br>" + HtmlLink("EDYT", "Zmień") + "<br>" +
                   HtmlLink("USUN", "Usuń") + "<br>" + HtmlLink("DRUKPOT", "Druk Przyjęcie do napr.") + "<br>" +
                   HtmlLink("DRUK", "Druk Zlecenie po naprawie") + "<br>" +
                   HtmlLink("DRUKODB", "Druk potwierdzenia   odbioru") + "<br>" +
                   HtmlLink("STAT", "Zmień status zlecenia") + "<br>" + HtmlLink("EXP", "Export   zleceń") +
                   "<br><br><b> Wystaw ze zlecenia</b><br>" + HtmlLink("VAT", " Fakturę") + "<br>" +
                   HtmlLink("PAR", " Paragon") + "<br>" + HtmlLink("RAC", " Rachunek"));
    Aoper->show();

    // The boxes below the list show the current order, anew at every key of a search: each a
    // kept-size label, so that a text is measured once (and a text shown before not again) when
    // it lays the window out.
    auto* lower = new QHBoxLayout;
    auto* side = new QVBoxLayout;
    Lprzed = Named(new TKeptSizeLabel, "Lprzed");
    side->addWidget(Lprzed);
    side->addWidget(new QLabel("<b>Klient</b>"));
    HLB = Named(new TKeptSizeLabel, "HLB");
    HLB->setTextFormat(Qt::RichText);
    // With external links opened by Qt itself the label would not emit linkActivated, and the
    // handler below would not run.
    HLB->setOpenExternalLinks(false);
    side->addWidget(HLB);
    connect(HLB, &QLabel::linkActivated, this, [](const QString& link) { LStart(link); });
    auto* wyst = new QHBoxLayout;
    wyst->addWidget(new QLabel("wystaw"));
    PL = Named(new QComboBox, "PL");
    // IssueDocument tells the choices apart by the beginning "[z" of the text, so a new wording
    // must keep it for the first entry and avoid it for the second.
    PL->addItems({"[z pozycjami]", "[bez pozycji]"});
    PL->setToolTip("Wybierz czy wystawić dokument ze specyfikacją części i robocizny");
    wyst->addWidget(PL);
    side->addLayout(wyst);
    lower->addLayout(side, 1);
    auto* items = new QVBoxLayout;
    items->addWidget(new QLabel("<b>Części i robocizna</b>"));
    SGo = Named(new TLinkTable, "SGo");
    SGo->SetColumns({{"", 90}, {"Opis", 220}, {"Kod", 90}, {"Ilość", 60}, {"Wartość Netto", 90},
                     {"Wartość Brutto", 90}, {"Cena Netto", 80}, {"Cena Brutto", 80}});
    SGo->setMaximumHeight(170);
    items->addWidget(SGo);
    lower->addLayout(items, 3);
    auto* det = new QVBoxLayout;
    det->addWidget(new QLabel("<b> Szczegóły zlecenia</b>"));
    HLU = Named(new TKeptSizeLabel, "HLU");
    HLU->setTextFormat(Qt::RichText);
    det->addWidget(HLU);
    lower->addLayout(det, 1);
    Body->addLayout(lower);
    // A reload replaces the rows in place, so that the grid paints only the rows it shows anew.
    ReloadInPlace = true;
    connect(this, &TListWindow::CurrentRowMoved, this, [this] { ShowCurrent(); });
    // Needed besides the row moves, since a reload may put another order, or changed data, under
    // the same row number.
    connect(this, &TListWindow::RowsReplaced, this, [this] { ShowCurrent(); });
    setWindowState(windowState() | Qt::WindowMaximized);
}

// The tab indexes go into the filter as they are, so the order of the tabs in the constructor must
// match the page and tab numbers of TServiceListFilter.
TServiceListFilter TFzlec::Filter() const {
    TServiceListFilter f;
    f.page = PageO->currentIndex();
    f.tab = PageSz->currentIndex();
    f.search = SearchText();
    // Entry 0 is "--> Wszyscy"; it becomes an empty text, which the filter takes as no
    // restriction.
    f.technician = CBse->currentIndex() > 0 ? CBse->currentText() : QString();
    f.seller = CBsp->currentIndex() > 0 ? CBsp->currentText() : QString();
    return f;
}

// Rebuilds the box from the sellers named in orders not cancelled, and keeps the choice by its
// text, since its index may shift. A seller no longer listed falls back to the first entry, as
// does a failed query, which leaves that entry alone.
void TFzlec::FillSellers() {
    const QString current = CBsp->currentText();
    QStringList sellers{"--> Wszyscy"};
    TDataSet ds;
    if (OpenQuery(ds, "SELECT DISTINCT Gr FROM " + Tab("dok") + " WHERE Typ = 'ZLEC' AND Anul <> 'T' ORDER BY Gr"))
        for (; !ds.Eof(); ds.Next())
            if (!ds.Str("Gr").trimmed().isEmpty()) sellers << ds.Str("Gr");
    CBsp->clear();
    CBsp->addItems(sellers);
    const int i = CBsp->findText(current);
    CBsp->setCurrentIndex(i < 0 ? 0 : i);
}

// Refills both boxes before Refresh, so that the list is read with the filter they end up with.
// The technician's text is saved first because clear drops it; a name gone from the dictionary
// returns to "--> Wszyscy".
void TFzlec::FormShow() {
    const QString tech = CBse->currentText();
    CBse->clear();
    CBse->addItem("--> Wszyscy");
    if (dane)
        for (const DictionaryEntry& d : dane->LV)
            if (d.Pole == "SE") CBse->addItem(d.Nazw);
    const int i = CBse->findText(tech);
    CBse->setCurrentIndex(i < 0 ? 0 : i);
    FillSellers();
    SearchOnEnter = Settings().Text("ENTER") == "T";
    Refresh();
}

void TFzlec::LoadList() {
    const TServiceListQuery q = ServiceListPageQuery(Filter());
    Model->SetQuery(q.sql, q.params);
}

QString TFzlec::ClientBoxHtml(const TSqlRow& r) {
    const QString mail = r.Str("Mail");
    // Percent encoding comes first and HTML escaping after: the first keeps characters such as ?
    // or & inside the address instead of starting mail parameters, the second keeps the
    // attribute's quotes whole.
    const QString href = "mailto:" + QString::fromUtf8(QUrl::toPercentEncoding(mail, "@.+-_"));
    const QString icon = r.Str("Reg") == "1" ? "[osoba]" : "[firma]";
    return "<a href=\"" + href.toHtmlEscaped() + "\">" + E(mail) + "</a><br><b>" + E(r.Str("kraj")) + "</b><br>" +
           icon + " <b>" + E(r.Str("Nazw")) + "</b><br>" + E(r.Str("Mias")) + "<br>" + E(r.Str("Ulic")) + "<br>" +
           Coloured(GetTagValue(r.Str("Notk"), "NO"), "#000099");
}

QString TFzlec::DetailsHtml(const TSqlRow& r) {
    const QString inf = r.Str("Inf"), notk = r.Str("Notk");
    const auto v = [](const QString& s) { return Coloured(s, "#0000CC"); };
    QString t = "Naprawa " + v(GetTagValue(inf, "TYPN")) + "<br>Miejsce " + v(GetTagValue(inf, "MIEN")) + "<br>" +
                E(ServiceSettingTag("MO")) + " " + v(GetTagValue(inf, "NAZW")) + "<br>";
    // Each key serves twice, as the tag in Inf and as the caption's key in the settings. The brand
    // would not fit this loop, as its tag is MARK but its caption key MA. Empty fields are left
    // out with their captions.
    for (const char* k : {"NR", "SN", "FN", "GW", "DZ"}) {
        const QString value = GetTagValue(inf, k);
        if (!value.isEmpty()) t += E(ServiceSettingTag(k)) + " " + v(value) + "<br>";
    }
    t += "<br>Data odbioru " + v(StoredDateToLongText(r.Str("Tpl"))) + "<br>";
    if (!r.Str("Dpl").isEmpty()) t += "Data zakończenia " + v(StoredDateToLongText(r.Str("Dpl"))) + "<br>";
    t += "<br>";
    if (!GetTagValue(notk, "OP").isEmpty()) t += Coloured(GetTagValue(notk, "OP"), "#009900") + "<br>";
    if (!GetTagValue(notk, "UW").isEmpty()) t += Coloured(GetTagValue(notk, "UW"), "#990000");
    return t;
}

void TFzlec::ShowCurrent() {
    // What is shown again as it was (the list read anew at the same order) is left as it is, so
    // that the boxes are neither laid out nor painted anew.
    QString subject, client, details;
    QList<QStringList> lines;
    const int row = CurrentRow();
    // Without a valid current row, row 0 is asked for just to have a value; the test below repeats
    // the range check and ignores it. The texts and lines then stay empty, which clears the boxes.
    const TSqlRow r = Model->Row(row >= 0 && row < Model->rowCount() ? row : 0);
    if (row >= 0 && row < Model->rowCount() && !r.Id().isEmpty()) {
        subject = r.Str("Nazw2");
        client = ClientBoxHtml(r);
        details = DetailsHtml(r);
        TDataSet ds;
        QVariantList params;
        // Sorting by TU puts the spare parts ("T") before labour and transport ("U"); ID gives a
        // fixed order within each.
        if (OpenQuery(ds, ServiceOrderLinesSql("*", "TU, ID", r.Id(), params), params))
            for (; !ds.Eof(); ds.Next()) {
                // TU decides first, so a part stays a part even with dwaz filled; among the rest a
                // dwaz that is not blank means transport. LineKindOf takes the same two fields, so
                // keep both rules in step.
                const QString kind = ds.Str("TU") == "T"                      ? "Część"
                                     : !ds.Str("dwaz").trimmed().isEmpty() ? "Transport"
                                                                           : "Robocizna";
                // The quantity is rounded to three places and the price to two before multiplying,
                // the rule stated for LineNetValue: 1.5004 at 10.004 counts as 1.5 × 10.00 =
                // 15.00.
                const double q = VariantRound3(ds.Field("il"));
                lines << QStringList{kind,
                                     ds.Str("Nazw"),
                                     ds.Str("Kod"),
                                     FormatQuantity(q),
                                     FormatAmount(VariantRound2(ds.Field("CN")) * q),
                                     FormatAmount(VariantRound2(ds.Field("CB")) * q),
                                     FormatAmount(ds.Field("CN")),
                                     FormatAmount(ds.Field("CB"))};
            }
    }
    Lprzed->setText(subject);
    HLB->setText(client);
    HLU->setText(details);
    // Rows already in the table are reused and only cells whose text differs are written. Going
    // from five lines to three rewrites rows 0 to 2, and KeepRows then cuts the last two.
    for (int i = 0; i < lines.size(); ++i) {
        if (i >= SGo->rowCount()) {
            SGo->AddRow(lines[i]);
            continue;
        }
        for (int c = 0; c < lines[i].size(); ++c)
            if (SGo->Cell(i, c) != lines[i][c]) SGo->SetCell(i, c, lines[i][c]);
    }
    SGo->KeepRows(int(lines.size()));
}

void TFzlec::NewOrder() {
    QDialog* f = EnsureForm("TFzlecAdd");
    if (!f) return ShowNotice(NotAvailableText("ZLEC"));
    SetField(f, "OpenMode", "N");
    ShowModal(f);
    Refresh();
}

void TFzlec::EditOrder() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    QDialog* f = EnsureForm("TFzlecAdd");
    if (!f) return ShowNotice(NotAvailableText("ZLEC"));
    SetField(f, "DocID", id);
    SetField(f, "OpenMode", "E");
    ShowModal(f);
    Refresh();
    // The ID was taken before the form opened, and the order is selected by it because the reload
    // may have moved its row.
    SelectId(id);
}

// Asks with No as the default and then checks the right. The list is reloaded after a failure too,
// so it shows what the database holds.
void TFzlec::DeleteOrder() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (AskYesNoDefaultNo("Usunąć zlecenie ?") != mrYes) return;
    if (!HasRight(RightS4)) return;
    QString error;
    if (!DeleteServiceOrder(id, &error)) ShowNotice(error);
    Refresh();
}

// Takes the stored codes "1" active, "2" completed and "3" cancelled. After the reload the order
// may be gone from the page shown, since the pages go by status.
void TFzlec::ChangeStatus(const QString& status) {
    const QString id = CurrentId();
    if (id.isEmpty() || !HasRight(RightS3)) return;
    QString error;
    if (!SetServiceOrderStatus(id, status, &error)) ShowNotice(error);
    Refresh();
}

// Opens the sales document form for the current order; kind is the link's code, VAT, PAR or RAC.
// An order that already has an invoice number in NrK needs a confirmation first.
void TFzlec::IssueDocument(const QString& kind) {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    const TSqlRow r = Model->Row(CurrentRow());
    if (!r.Str("NrK").trimmed().isEmpty() &&
        AskYesNoDefaultNo("Do zlecenia wystawiono już fakturę, czy kontynuować ?") != mrYes)
        return;
    QDialog* f = EnsureForm("TFfaktAddL");
    if (!f) return ShowNotice(NotAvailableText(kind));
    // An empty value takes the order's lines into the document, "bs" leaves them out.
    SetField(f, "ServiceOrderNoSpec", PL->currentText().startsWith("[z") ? QString() : QString("bs"));
    SetField(f, "ClientID", QString());
    SetField(f, "SourceIDList", "<ID>" + id + "</ID>");
    SetField(f, "OpenMode", "WZ");
    SetField(f, "FromServiceOrder", "T");
    SetField(f, "DocKind", kind);
    SetField(f, "ChosenPriceBasis", "B");
    SetField(f, "ServiceOrderText", r.Str("Nazw2"));
    ShowModal(f);
    // Cleared once the dialog closes, so that the mark does not stay on the form for a later
    // opening that has nothing to do with a service order.
    SetField(f, "FromServiceOrder", QString());
    Refresh();
    SelectId(id);
}

// Queries the orders anew by the current filter instead of copying the grid. The exporter is a
// hook that may be unset, hence the test before the call.
void TFzlec::ExportList() {
    TExportTable t;
    if (!ServiceListExport(Filter(), t)) return ShowNotice(LastExecError);
    if (ListExporter) ListExporter(t, "Zlecenia.xls");
}

void TFzlec::OperationClick(const QString& code) {
    const QString id = CurrentId();
    // Adding and exporting need no current order, so they come before the check that refuses an
    // empty ID.
    if (code == "NOWA") return NewOrder();
    if (code == "EXP") return ExportList();
    // Every other operation works on the current order.
    if (id.isEmpty()) return ShowNotice("Nie wybrano zlecenia");
    if (code == "EDYT") return EditOrder();
    if (code == "USUN") return DeleteOrder();
    if (code == "DRUKPOT") return PrintServiceOrderConfirmation(id);
    if (code == "DRUK") return PrintServiceOrder(id);
    if (code == "DRUKODB") return PrintServiceOrderPickup(id);
    if (code == "STAT") {
        // popup returns at once; the status is changed later by the menu action, which asks for
        // the current order again.
        if (!id.isEmpty()) pmStat->popup(QCursor::pos());
        return;
    }
    if (code == "VAT" || code == "RAC" || code == "PAR") return IssueDocument(code);
}

}  // namespace trovela
