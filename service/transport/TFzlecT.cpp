/*
 * Shows transport orders in a filtered grid with five detail boxes below it, and starts the
 * operations on the current order. LoadList turns the state tab, the search page and the typed
 * text into a query; a row move or a reload then makes ShowDetails fill the boxes from the row and
 * its tagged Inf text. Links in both operation panels arrive in PanOAnchorClick, which picks the
 * method to run. Operations on an existing order take its id first, because the grid's current row
 * can move during a dialog or a refresh. Invoicing and the hand-over load the order afresh instead
 * of using the row.
 */
#include "service/transport/TFzlecT.h"

#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "core/forms/CellPainting.h"
#include "core/forms/EntryDialog.h"
#include "core/forms/LinkLabel.h"
#include "printing/builders/TransportPrints.h"
#include "service/transport/TFzlecTFak.h"
#include "service/transport/TFzlecTWys.h"
#include "service/transport/TransportOrder.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Order texts are joined into HTML for labels that render rich text, so they pass through here
// first; a raw < or & in a client's name would otherwise be read as markup.
QString E(const QString& s) { return s.toHtmlEscaped(); }
const char kNoOrder[] = "Nie wybrano zlecenia";

// The cell colours of the state column and of the "Auto, Kierowca" column: the columns' looks,
// painted as the grid's other cells are (their texts laid out once).
class TCellColours : public TPlainTextDelegate {
  public:
    TCellColours(TSqlRowModel* model, QObject* parent) : TPlainTextDelegate(parent), model_(model) {}

  protected:
    // The base call fills the option first, so the colour set after it wins over the defaults. An
    // invalid colour from the model leaves the cell as the base made it. The text turns black
    // because the backgrounds are fixed colours that do not follow the theme.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor c = model_->Look(index.row(), index.column()).value<QColor>();
        if (c.isValid()) {
            option->backgroundBrush = c;
            option->palette.setColor(QPalette::Text, Qt::black);
        }
    }

  private:
    // Borrowed from the window, which hands the same model to the delegates of both coloured
    // columns.
    TSqlRowModel* model_;
};

// The colours of the state and payment columns, asked for at every paint of each row shown and
// at each comparison of a row read back in place: their colours and the fields' names (in the
// upper case a row looks them up in) made once.
const QString kStatus = QStringLiteral("STATUS"), kWart = QStringLiteral("WART"), kZap = QStringLiteral("ZAP"),
              kDrozl = QStringLiteral("DROZL"), kRejBok = QStringLiteral("REJBOK"), kRejOf = QStringLiteral("REJOF");

// The state is compared as text. A value outside 1 to 4, an empty one included, gives an invalid
// colour, which the delegate takes as no colouring at all.
QColor StatusColour(const TSqlRow& r) {
    static const QColor active("#CCFFCC"), done("#CCCCFF"), rejected("#FFCCCC"), fourth("#FFCCAA");
    const QString s = r.Str(kStatus);
    if (s == u"1") return active;
    if (s == u"2") return done;
    if (s == u"3") return rejected;
    if (s == u"4") return fourth;
    return QColor();
}

// Compares the order's value with the amount paid, both rounded to two places so that tiny double
// differences do not count. With a value of 500 and 200 paid, a payment term of yesterday gives
// red and a term of today or later gives pale red; 600 paid gives yellow, and exactly 500 gives no
// colour. An unpaid order without a term stays uncoloured too.
QColor PaymentColour(const TSqlRow& r, const QString& today) {
    static const QColor overdue(Qt::red), dueSoon("#FFAAAA"), overpaid("#FFFF88");
    const double w = VariantRound2(r.Value(kWart)), z = VariantRound2(r.Value(kZap));
    const QString due = r.Str(kDrozl);
    // The two dates are compared as text, which orders them correctly only while both are stored
    // with the year first, then the month, then the day.
    if (w > z && !due.isEmpty()) return due < today ? overdue : dueSoon;
    if (w < z) return overpaid;
    return QColor();
}

}  // namespace

// Builds the window once: tabs, columns, operation links, state menu and detail boxes, then the
// signals that keep the boxes in step with the grid. Rows are not read here but in LoadList.
TFzlecT::TFzlecT(QWidget* parent) : TListWindow(parent) {
    setWindowTitle("Zlecenia");
    resize(1300, 760);
    Lh->setText("<b>Zlecenia transportowe</b>");
    ExportFileName = "Zlecenia.xls";
    Esz->setPlaceholderText("F3 - Szukaj :");
    TabC = new QTabBar;
    TabC->setObjectName("TabC");
    // The position of a tab goes to TransportListQuery as a plain number, so the order of these
    // captions has to agree with the states that query expects.
    for (const char* t : {"W realizacji", "Zrealizowane", "Odrzucone", "Niezapłacone", "WSZYSTKIE"})
        TabC->addTab(t);
    PageSz = new QTabBar;
    PageSz->setObjectName("PageSz");
    // The positions of these pages are used as numbers in three places: the query, the marked
    // columns in LoadList and the header click map at the end of this constructor.
    for (const char* t : {"Nr zlec.  ", "Zamówienie  ", "Zleceniodawca  ", "Ładunek  ", "Nadawca  "})
        PageSz->addTab(t);
    FilterBar->addWidget(PageSz);
    Body->insertWidget(1, TabC);
    // Connected only after the tabs exist: adding the first tab to an empty bar makes it current
    // and sends currentChanged, which would call Refresh before the columns are set.
    connect(TabC, &QTabBar::currentChanged, this, [this] { Refresh(); });
    connect(PageSz, &QTabBar::currentChanged, this, [this] {
        // Each page searches another field, so a text typed for the previous one would filter the
        // new page by the wrong thing.
        Esz->clear();
        Refresh();
    });

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const auto date = [](const QVariant& v) { return TransportListDate(VariantToStr(v)); };
    // Column positions are used as bare numbers elsewhere: 0 and 11 for the colour delegates, and
    // 2, 3, 6, 9 and 15 for the search pages. Inserting a column before any of these means
    // changing those numbers as well.
    SetColumns(
        {{.field = "status", .caption = "S", .width = 22, .format = [](const QVariant&) { return QString(); },
          .look = [](const TSqlRow& r) { return QVariant(StatusColour(r)); }},
         {.field = "WSK", .caption = " K", .width = 28,
          .format = [](const QVariant& v) { return VariantToStr(v) == "o" ? QString("obce") : QString("wł."); }},
         {.field = "NrR", .caption = "Nr Zlecenia", .width = 120},
         {.field = "RejPAR", .caption = "Zamówienie", .width = 100},
         {.field = "Wart", .caption = "Wartość", .width = 90, .align = right,
          .format = [](const QVariant& v) { return v.isNull() ? QString() : FormatAmount(v); }},
         {.field = "Wal", .caption = "Wal", .width = 40},
         {.field = "Odb", .caption = "Zleceniodawca", .width = 140},
         {.field = "Tpl", .caption = "Załadunek", .width = 70, .format = date},
         {.field = "Dpl", .caption = "Dostawa", .width = 70, .format = date},
         {.field = "RejPRO", .caption = "Ładunek", .width = 160},
         {.field = "RejZS", .caption = "Trasa", .width = 160},
         {.caption = "Auto, Kierowca", .width = 140,
          .text = [](const TSqlRow& r) { return r.Str(kRejBok) + " " + r.Str(kRejOf); },
          // The window's day as stored, made again when the day moves on.
          .look = [this, day = std::make_shared<std::pair<QDate, QString>>()](const TSqlRow& r) {
              // The cached day sits behind a shared pointer because a lambda's own captures are
              // const when it is called, and because copies of the lambda then share one cache.
              // The test for an empty text makes the first call fill it.
              if (const QDate today = Today(); today != day->first || day->second.isEmpty())
                  *day = {today, DateToStoredText(today)};
              return QVariant(PaymentColour(r, day->second));
          }},
         {.field = "NrK", .caption = "Faktura", .width = 110},
         {.caption = "Do zapłaty", .width = 90, .align = right,
          .text = [](const TSqlRow& r) {
              // The difference is rounded again, since subtracting two rounded doubles can still
              // leave a tail in the far decimals. An overpaid order shows a negative amount here.
              return FormatAmount(RoundTo(2, VariantRound2(r.Value(kWart)) - VariantRound2(r.Value(kZap))));
          }},
         {.field = "Drozl", .caption = "Termin płat.", .width = 80,
          .format = [](const QVariant& v) { return v.isNull() ? QString() : StoredDateToText(VariantToStr(v), "."); }},
         {.field = "Alias", .caption = "Nadawca", .width = 120},
         {.field = "OW", .caption = "Zleceniobiorca", .width = 120}});
    // Column 0 has an empty text from its format function, so the colour painted by this delegate
    // is all it shows.
    DBG->setItemDelegateForColumn(0, new TCellColours(Model, this));
    DBG->setItemDelegateForColumn(11, new TCellColours(Model, this));

    // Each code given to a link here or in the panel below needs its branch in PanOAnchorClick,
    // which ignores codes it does not know.
    Aoper->setText(HtmlLink("NOWA", "F5 - Nowe zlecenie") + "<br>" + HtmlLink("EDYT", "Zmień") + "<br>" +
                   HtmlLink("USUN", "Usuń") + "<br>" +
                   HtmlLink("DRUK", "Drukuj <FONT color=\"#FF8040\">CMR</FONT>") + "<br>" +
                   HtmlLink("DRUKZL", "Drukuj <FONT color=\"#FF8040\">Zlecenie</FONT>") + "<br>" +
                   HtmlLink("VAT", "Wystaw Fakturę") + "<br>" + HtmlLink("STAT", "Zmień status zlecenia"));
    Aoper->show();
    PanZ = new TLinkLabel;
    PanZ->setObjectName("PanZ");
    PanZ->setText("<b>Zlecenie spedycji...</b><br>" + HtmlLink("WYSZL", "Zleć spedycję") + "<br>" +
                  HtmlLink("DRUKZL", "Drukuj <FONT color=\"#FF8040\">Zlecenie</FONT>") + "<br>" +
                  HtmlLink("WPL", "Wprowadż wpłatę"));
    connect(PanZ, &TLinkLabel::LinkClicked, this, [this](const QString& code) { PanOAnchorClick(code); });
    pmStat = new QMenu(this);
    pmStat->setObjectName("pmStat");
    // These texts carry the codes written by ChangeStatus and coloured by StatusColour. The menu
    // offers 1 to 3 only, though the list also has a colour for state 4.
    for (const auto& [text, s] : {std::pair{"Zlecenie Czynne", "1"}, std::pair{"Zlecenie Zrealizowanie", "2"},
                                  std::pair{"Zlecenie Odrzucone", "3"}}) {
        const QString status = s;
        pmStat->addAction(text, this, [this, status] { ChangeStatus(status); });
    }

    // The boxes below the list show the current order, anew at every key of a search: each a
    // kept-size label, so that a text is measured once (and a text shown before not again) when
    // it lays the window out.
    auto* details = new QHBoxLayout;
    // The label comes in as a reference to the member pointer, so the call both creates the label
    // and stores it where ShowDetails will find it.
    const auto panel = [&](const QString& title, QLabel*& label, const QString& name) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel("<b>" + title + "</b>"));
        label = new TKeptSizeLabel;
        label->setObjectName(name);
        label->setTextFormat(Qt::RichText);
        label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        box->addWidget(label, 1);
        details->addLayout(box, 1);
    };
    panel("Nadawca", Lnad, "Lnad");
    panel("Odbiorca", Lodb, "Lodb");
    panel("Ładunek", Llad, "Llad");
    panel("Trasa", Ltr, "Ltr");
    panel("Zlecenia", Lzl, "Lzl");
    details->addWidget(PanZ);
    Body->addLayout(details);
    // A reload reads the rows back in place (the grid repaints only the rows that changed); the
    // details follow the list's current row and its rows read anew.
    ReloadInPlace = true;
    // Both signals are needed: a reload can bring new contents to the current row without moving
    // it, and a move changes the row without a reload.
    connect(this, &TListWindow::CurrentRowMoved, this, [this] { ShowDetails(); });
    connect(this, &TListWindow::RowsReplaced, this, [this] { ShowDetails(); });
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Maps a searchable column to its search page; a click on another column's header does
        // nothing here.
        const QMap<int, int> pages{{2, 0}, {3, 1}, {6, 2}, {9, 3}, {15, 4}};
        if (!pages.contains(column)) return;
        // Changing the page already refreshes through currentChanged. The call after it serves a
        // click on the column whose page is open, for which the tab bar sends no signal.
        PageSz->setCurrentIndex(pages.value(column));
        Refresh();
    });
}

// Sets the query before the count is asked for, so the caption's number belongs to the rows just
// requested. When the query object already brings a count of zero or more, that number is handed
// over as it is; a negative one passes an empty function instead.
void TFzlecT::LoadList() {
    const int page = PageSz->currentIndex();
    const TTransportListQuery q = TransportListQuery(TabC->currentIndex(), page, SearchText());
    Model->SetQuery(q.sql, q.params);
    // One column per search page, in page order: page 2, the ordering party, marks column 6. The
    // clamp keeps the index inside the array even for the -1 a tab bar returns when it has no
    // current tab.
    static const int marked[] = {2, 3, 6, 9, 15};
    Model->SetMarkedColumn(marked[std::clamp(page, 0, 4)]);
    Model->CountAfterPaint(
        [this](qint64 n) {
            Lh->setText("<b>Zlecenia transportowe</b> <font color=\"#FF8040\">(" + TSqlRowModel::CountText(n) +
                        ")</font>");
        },
        CaptionCountCap, q.counted < 0 ? std::function<qint64()>() : [n = q.counted] { return n; });
}

namespace {
// The fields of an order the boxes below the list show it from (in the upper case a row looks
// them up in).
const QString kDetailFields[] = {QStringLiteral("ID"),    QStringLiteral("ALIAS"), QStringLiteral("MAIL"),
                                 QStringLiteral("NAZW2"), QStringLiteral("NAZW"),  QStringLiteral("MIAS"),
                                 QStringLiteral("ULIC"),  QStringLiteral("ALODB"), QStringLiteral("INF"),
                                 QStringLiteral("TPL"),   QStringLiteral("DPL"),   QStringLiteral("ODB"),
                                 QStringLiteral("WSK"),   QStringLiteral("OW")};
}  // namespace

// Rebuilds the five boxes from the current row, or empties them when there is none. It runs at
// every row move, so it first compares the row's fields with those last shown and returns early
// when nothing differs.
void TFzlecT::ShowDetails() {
    // Each label's text set once, and left as it is when it stays the same.
    const int row = CurrentRow();
    // The row number is checked against the model as well, since it can point past the end once
    // the list has shrunk. Forgetting the last fields makes the next order draw in full, even if
    // it is the one shown before.
    if (row < 0 || row >= Model->rowCount() || Model->Row(row).Id().isEmpty()) {
        for (QLabel* l : {Lnad, Lodb, Llad, Ltr, Lzl}) l->setText(QString());
        detailsFrom_.clear();
        return;
    }
    const TSqlRow r = Model->Row(row);
    // A key that leaves the current order where it was, as it was, shows the texts shown: they
    // are not made again.
    QVariantList from;
    from.reserve(std::size(kDetailFields));
    // Every row field read further down has to be in kDetailFields. One that is missing there
    // could change in the database while the box kept its old text.
    for (const QString& field : kDetailFields) from << r.Value(field);
    if (from == detailsFrom_) return;
    detailsFrom_ = from;
    const QString inf = r.Str("Inf");
    // Reads one tagged value out of Inf and escapes it, ready to be joined into the HTML.
    const auto t = [&](const char* tag) { return E(TransportTagValue(inf, tag)); };
    // The address goes into the link escaped as well: a quote cannot end the attribute.
    const auto mail = [](const QString& m) {
        return "<IMG src=\"idx:4\"> <a href=\"mailto:" + E(m) + "\">" + E(m) + "</a>";
    };
    Lnad->setText("<b>" + E(r.Str("Alias")) + "</b><br>" + mail(r.Str("Mail")) + "<br><IMG src=\"idx:50\"> " +
                  E(r.Str("Nazw2")) + "<br><font color=\"#000066\">" + E(r.Str("Nazw")) + "</font><br>" +
                  E(r.Str("Mias")) + "<br>" + E(r.Str("Ulic")));
    Lodb->setText("<b>" + E(r.Str("AlOdb")) + "</b><br>" + mail(TransportTagValue(inf, "EO")) +
                  "<br><IMG src=\"idx:50\"> " + t("TO") + "<br><font color=\"#000066\">" + t("NO") +
                  "</font><br>" + t("MO") + "<br>" + t("UO"));
    QString cargo;
    for (const char* k : {"1", "2"}) {
        const QString n = k;
        if (TransportTagValue(inf, "0" + n).isEmpty()) continue;
        cargo += "<b>" + E(TransportTagValue(inf, "0" + n)) + "</b><br>" + E(TransportTagValue(inf, "4" + n));
        if (!TransportTagValue(inf, "2" + n).isEmpty()) cargo += "<br>" + E(TransportTagValue(inf, "2" + n)) + " kg";
        if (!TransportTagValue(inf, "3" + n).isEmpty()) cargo += "<br>" + E(TransportTagValue(inf, "3" + n)) + " m3";
        cargo += "<br><br>";
    }
    Llad->setText(cargo);
    const QLocale pl(QLocale::Polish);
    // A stored date that is empty or not exactly eight digits of year, month and day gives an
    // empty text, so the box shows only the hour beside it.
    const auto day = [&](const QString& stored) {
        const QDate d = QDate::fromString(stored, "yyyyMMdd");
        return d.isValid() ? pl.toString(d, "dd MMM yyyy") : QString();
    };
    Ltr->setText("Załadunek<br><b><FONT COLOR=\"#000099\">" + day(r.Str("Tpl")) + " " + t("GZ") +
                 "</FONT></b><br>" + t("MZ") + "  (" + t("KRZ") + ")<br>" + t("UZ") + "<br><br>Dostawa<br>" +
                 "<b><FONT COLOR=\"#000099\">" + day(r.Str("Dpl")) + " " + t("GD") + "</FONT></b><br>" + t("MD") +
                 "  (" + t("KRD") + ")<br>" + t("UD"));
    QString zl = "<IMG src=\"idx:10\"> Zleceniodawca<br><font color=\"#000099\">" + E(r.Str("Odb")) +
                 "</font><br>" + t("MZL") + "  " + t("KPZL") + "<br>" + t("UZL") + "<br><br><br>";
    // The same mark that the list's second column shows as "obce": only such orders list the
    // carrier's address and phone.
    if (r.Str("WSK") == "o")
        zl += "<IMG src=\"idx:67\"> Zlecenie obce<br><font color=\"#000099\">" + E(r.Str("OW")) + "</font><br>" +
              t("MP") + "  " + t("KPP") + "<br>" + t("UP") + "<br>" + t("TP");
    else
        zl += "<IMG src=\"idx:56\"> Zlecenie własne";
    Lzl->setText(zl);
}

// Common end of both link panels, which is why DRUKZL can appear in each. The state link only
// opens the menu; the change itself happens in ChangeStatus once an entry is chosen.
void TFzlecT::PanOAnchorClick(const QString& code) {
    if (code == "NOWA") NewOrder();
    else if (code == "EDYT") EditOrder();
    else if (code == "USUN") DeleteOrder();
    else if (code == "DRUK") PrintCmr();
    else if (code == "DRUKZL") PrintOrder();
    else if (code == "STAT") pmStat->popup(QCursor::pos());
    else if (code == "VAT") InvoiceOrder();
    else if (code == "WPL") RecordPayment();
    else if (code == "WYSZL") IssueToCarrier();
}

void TFzlecT::ActionClick(const QString& code, const QString& id) {
    if (code.startsWith('Z')) EditOrder();
    else if (code.startsWith('U')) DeleteOrder();
    else TListWindow::ActionClick(code, id);
}

// The mode is set at each opening because the editor switches itself to "E" after a save, and a
// reused form would still hold that. No DocID is passed: the editor makes one for a new order.
void TFzlecT::NewOrder() {
    QDialog* f = EnsureForm("TFzlecTAdd");
    if (!f) return ShowNotice(NotAvailableText("ZLECTRANS"));
    SetField(f, "OpenMode", "N");
    ShowModal(f);
    Refresh();
}

// The id is read before the editor opens and used afterwards to return to the same order, as the
// refresh may put it on another row.
void TFzlecT::EditOrder() {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoOrder);
    QDialog* f = EnsureForm("TFzlecTAdd");
    if (!f) return ShowNotice(NotAvailableText("ZLECTRANS"));
    SetField(f, "DocID", id);
    SetField(f, "OpenMode", "E");
    ShowModal(f);
    Refresh();
    SelectId(id);
}

// The question defaults to no. The list is refreshed after a failure too, so it shows what the
// database holds at that point.
void TFzlecT::DeleteOrder() {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoOrder);
    if (AskYesNoDefaultNo("Usunąć zlecenie ?") != mrYes) return;
    QString error;
    if (!DeleteTransportOrder(id, &error)) ShowNotice(error);
    Refresh();
}

void TFzlecT::PrintCmr() {
    if (CurrentId().isEmpty()) return ShowNotice(kNoOrder);
    PrintCmrConsignmentNote(CurrentId());
}

void TFzlecT::PrintOrder() {
    if (CurrentId().isEmpty()) return ShowNotice(kNoOrder);
    PrintTransportOrder(CurrentId());
}

// An order whose state changes may no longer belong to the open tab, so the list is read again
// before the order is looked for.
void TFzlecT::ChangeStatus(const QString& status) {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoOrder);
    QString error;
    if (!SetTransportStatus(id, status, &error)) ShowNotice(error);
    Refresh();
    SelectId(id);
}

// Proposes what is still unpaid: a value of 1230 with 1000 paid offers 230. Cancelling the box
// ends quietly, while a text that is no number gets a notice and records nothing.
void TFzlecT::RecordPayment() {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoOrder);
    const TSqlRow r = Model->Row(CurrentRow());
    const double due = RoundTo(2, VariantRound2(r.Value("Wart")) - VariantRound2(r.Value("Zap")));
    const std::optional<QString> typed =
        InputBox("Wpłata za fakturę do " + r.Str("NrR"), "Podaj kwotę", VariantToSqlNumber(due));
    if (!typed) return;
    const std::optional<double> amount = ParseTypedNumber(*typed);
    if (!amount) return ShowNotice("Nieprawidłowa kwota: " + *typed);
    QString error;
    if (!RecordTransportPayment(id, *amount, &error)) ShowNotice(error);
    Refresh();
    SelectId(id);
}

// Works in two stages: TFzlecTFak collects the value, currency, rate and description, then the
// sales editor opens with these packed into one tagged text. Nothing is written to the order here
// before the editor opens, so leaving at any earlier point changes nothing.
void TFzlecT::InvoiceOrder() {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoOrder);
    const std::optional<TTransportOrder> o = LoadTransportOrder(id);
    // An empty result has two causes: with an error text the query failed, without one the order
    // no longer exists.
    if (!o) return ShowNotice(LastExecError.isEmpty() ? QString("Nie znaleziono zlecenia") : LastExecError);
    if (!o->nrK.isEmpty() &&
        AskYesNoDefaultNo("Do zlecenia wystawiono już fakturę, czy kontynuować ?") != mrYes)
        return;
    auto* d = EnsureForm<TFzlecTFak>();
    if (!d) return ShowNotice(NotAvailableText("VAT"));
    const QString tpl = DateToStoredText(o->loadDate), dpl = DateToStoredText(o->deliveryDate);
    d->HL->setText("Zlecenie " + E(o->nrR) + "     do Zamówienia " + E(o->clientOrderNo) + "<BR>" + "Załadunek " +
                   StoredDateToLongText(tpl) + "<BR>Dostawa " + StoredDateToLongText(dpl));
    d->Ewa->setText(FormatFixedDisplay(o->value));
    SetComboText(d->CBwal, o->currency);
    const QString dnext = DateToStoredText(o->rateDate);
    // An order without a rate date leaves the dialog's date field as it was, until a rate that is
    // found sets it.
    if (o->rateDate.isValid()) d->DTwyc->setDate(o->rateDate);
    d->ENBP->clear();
    d->Lda->hide();
    const TTransportRate rate = TransportRate(o->currency, dnext);
    if (rate.found) {
        // The thousands separator is taken out so that the field holds a plain number with four
        // decimals.
        d->Ekur->setText(FormatGrouped4(rate.rate).remove(ThousandsSeparator));
        d->ENBP->setText(rate.table);
        d->DTwyc->setDate(QDate::fromString(rate.date.left(8), "yyyyMMdd"));
        if (!dnext.isEmpty() && dnext != rate.date) {
            d->Lda->setText(StoredDateToLongText(dnext));
            d->Lda->show();
        }
    }
    d->Mpo->setPlainText(TransportInvoiceLine(o->route));
    d->Ealias->setText(o->client.alias);
    d->ShowClient(o->client.alias);
    // Filled once per dialog; a reused one keeps its entries instead of gaining them a second
    // time.
    if (d->CBsv->count() == 0 && dane) dane->FillVatRateCombo(d->CBsv);
    // Only a proposal for orders in a foreign currency; the choice made in the dialog is what
    // reaches the invoice.
    if (o->currency != "PLN") SetComboText(d->CBsv, "0%");
    if (ShowModal(d) != QDialog::Accepted) return;
    const std::optional<double> value = ParseTypedNumber(d->Ewa->text());
    if (!value) return ShowNotice("Nieprawidłowa wartość: " + d->Ewa->text());
    const std::optional<double> typedRate = ParseTypedNumber(d->Ekur->text());
    // The rate is rounded before the test because four decimals are what gets passed on: 0.00004
    // is above zero as typed but would arrive as 0.0000.
    if (!typedRate || RoundTo(4, *typedRate) <= 0) return ShowNotice("Nieprawidłowy kurs: " + d->Ekur->text());
    QDialog* f = EnsureForm("TFfaktAddL");
    if (!f) return ShowNotice(NotAvailableText("VAT"));
    SetField(f, "ClientID", d->ClientID);
    SetField(f, "SourceIDList", "<ID>" + id + "</ID>");
    SetField(f, "OpenMode", "ZLT");
    SetField(f, "DocKind", d->KindCode());
    SetField(f, "ChosenPriceBasis", "N");
    SetField(f, "ServiceOrderNoSpec",
             // The value and the rate as read here, in one plain form (a value typed with its
             // thousands apart would otherwise reach the invoice as no number at all).
             TransportInvoiceTags({d->Mpo->toPlainText(), FormatGrouped4(RoundTo(4, *typedRate)).remove(ThousandsSeparator),
                                   DateToStoredText(d->DTwyc->date()), d->CBwal->currentText(), d->ENBP->text(),
                                   d->EPKW->text(), d->CBsv->currentText(), FormatFixedDisplay(*value), o->nrK}));
    SetField(f, "FromServiceOrder", id);
    ShowModal(f);
    Refresh();
    SelectId(id);
}

// Shows the order's route and value in the carrier dialog, then passes the chosen carrier and the
// agreed amount to HandToCarrier, which reports a failure through the error text.
void TFzlecT::IssueToCarrier() {
    const QString id = CurrentId();
    if (id.isEmpty()) return ShowNotice(kNoOrder);
    const std::optional<TTransportOrder> o = LoadTransportOrder(id);
    if (!o) return ShowNotice(LastExecError.isEmpty() ? QString("Nie znaleziono zlecenia") : LastExecError);
    auto* d = EnsureForm<TFzlecTWys>();
    if (!d) return ShowNotice(NotAvailableText("WYSZL"));
    // The dialog may still hold the carrier chosen for an earlier order, so it is emptied before
    // this order's data goes in.
    d->Clear();
    d->HL->setText("Zlecenie " + E(o->nrR) + "     do Zamówienia " + E(o->clientOrderNo) + "<BR>" + "Załadunek " +
                   StoredDateToLongText(DateToStoredText(o->loadDate)) + "   " + E(o->loading.city) + "  (" +
                   E(o->loading.country) + ")<BR>" + "Dostawa " +
                   StoredDateToLongText(DateToStoredText(o->deliveryDate)) + "   " + E(o->delivery.city) + "  (" +
                   E(o->delivery.country) + ")<BR>" + "Wartość zamówienia " + FormatAmount(o->value) + " " +
                   E(o->currency));
    d->Ewa->setText(FormatFixedDisplay(o->value));
    SetComboText(d->CBwal, o->currency);
    if (ShowModal(d) != QDialog::Accepted) return;
    const TTransportCarrier c{d->CarrierID, d->Ealias->text(), d->CarrierName, d->CarrierCity,
                              d->CarrierPostalCode, d->CarrierStreet, d->CarrierPhones};
    QString error;
    if (!HandToCarrier(id, d->Ealias->text(), c, ParseTypedNumber(d->Ewa->text()).value_or(0),
                       d->CBwal->currentText(), &error))
        ShowNotice(error);
    Refresh();
    SelectId(id);
}

}  // namespace trovela
