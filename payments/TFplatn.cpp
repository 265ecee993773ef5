#include "payments/TFplatn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTimer>
#include <QTableView>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "database/Schema.h"
#include "payments/CashPayments.h"
#include "payments/TFPlatnAdd.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/TFOS.h"

namespace trovela {

namespace {

const QStringList Kinds{"-->Wszystkie", "Wpłata KASA",  "Wpłata BANK", "Wpłata KARTA",
                        "Wypłata KASA", "Wypłata BANK", "Wypłata KARTA"};
const QStringList Presets{"Dzisiaj",        "Wczoraj",     "1 tydzień", "Ostatnie 30 dni",
                          "W tym miesiącu", "W tym roku",  "Od początku"};

}  // namespace

QString PaymentsListSql(const PaymentsFilter& f, QVariantList* params) {
    const int order = qBound(0, f.order, 3);
    // Ordered by the client, SQLite is to read the period in the order of the client's index
    // (which holds the date as well) and stop at the page's end: by the date's index, which it
    // would take, it reads the whole period and sorts it for every page and every seek. The date
    // is compared as it is there ("+": no index).
    const bool byClientIndex = order == 3 && DialectOfTag(0) == SqlDialect::SQLite;
    QString sql = "SELECT ID, KB, Ki, WP, Data, NrR, Fak, Alias, Wart, Wal, Tytul, RapK, IDk, "
                  "Opis FROM " +
                  Tab("platn") +
                  (byClientIndex ? " WHERE +Data >= ? AND +Data <= ? AND Anul <> ?"
                                 : " WHERE Data >= ? AND Data <= ? AND Anul <> ?");
    *params = {f.from, f.to, QString("T")};
    if (!f.alias.isEmpty()) {
        sql += " AND Alias = ?";
        *params << f.alias;
    }
    if (f.kind > 0 && f.kind <= 6) {
        static const char* channels = "KBVKBV";
        sql += " AND KB = ? AND Ki = ?";
        *params << QString(QChar(channels[f.kind - 1])) << QString(f.kind <= 3 ? "i" : "o");
    }
    if (f.advances) {
        sql += " AND WP = ?";
        *params << QString("Z");
    }
    static const char* orders[] = {" ORDER BY Data DESC, NrR DESC, ID DESC",
                                   " ORDER BY NrR, ID", " ORDER BY Fak, ID", " ORDER BY Alias, ID"};
    return sql + orders[order];
}

namespace {

// The list's filter with its period ending at the row's date (newest first, the rows after a row
// lie at its date or before it) or, when `after` is false, starting at it (the rows before it):
// the engine then seeks the date's index at the row, where from the period's end it would walk
// past every row before the row to get there, a page further down each time.
PaymentsFilter PeriodAtRow(PaymentsFilter f, const QVariant& data, bool after) {
    if (qBound(0, f.order, 3) != 0 || data.isNull()) return f;
    (after ? f.to : f.from) = data.toString();
    return f;
}

}  // namespace

QString PaymentsRowsAfter(const PaymentsFilter& f, const TSqlRow& last, QVariantList* params) {
    const QString sql = PaymentsListSql(PeriodAtRow(f, last.Value("Data"), true), params);
    const int at = sql.lastIndexOf(" ORDER BY ");
    const QString id = last.Str("ID");
    QString after;
    if (qBound(0, f.order, 3) == 0) {
        // Newest first: nulls come last in a descending order on every engine; the list holds
        // no payment without a date (its period is a range of dates).
        const QVariant data = last.Value("Data"), nr = last.Value("NrR");
        if (data.isNull() || id.isEmpty()) return {};
        if (nr.isNull()) {
            after = " AND (Data < ? OR (Data = ? AND NrR IS NULL AND ID < ?))";
            *params << data << data << id;
        } else {
            after = " AND (Data < ? OR (Data = ? AND (NrR < ? OR NrR IS NULL OR "
                    "(NrR = ? AND ID < ?))))";
            *params << data << data << nr << nr << id;
        }
    } else {
        static const char* fields[] = {"Data", "NrR", "Fak", "Alias"};
        const QString field = fields[qBound(0, f.order, 3)];
        const QVariant key = last.Value(field);
        if (key.isNull() || id.isEmpty()) return {};
        // The range on the order's column comes first, so that the engine seeks it in the
        // column's index (the ties sorted out by their IDs) instead of reading the index from its
        // start up to the row.
        after = " AND (" + field + " >= ? AND (" + field + " > ? OR ID > ?))";
        *params << key << key << id;
    }
    return sql.left(at) + after + sql.mid(at);
}

namespace {

// The rows before the given one in the list's order, or (before false) the rows from it on.
// Empty when its order value is null (the searched rows always have one).
QString SeekCondition(int order, const TSqlRow& row, bool before, QVariantList* params) {
    const QString id = row.Str("ID");
    if (order == 0) {
        // Newest first: nulls come last in a descending order on every engine.
        const QVariant data = row.Value("Data"), nr = row.Value("NrR");
        if (data.isNull() || id.isEmpty()) return {};
        if (nr.isNull()) {
            *params << data << data << id;
            return before ? " AND (Data > ? OR (Data = ? AND (NrR IS NOT NULL OR ID > ?)))"
                          : " AND (Data < ? OR Data IS NULL OR (Data = ? AND NrR IS NULL AND "
                            "ID <= ?))";
        }
        *params << data << data << nr << nr << id;
        return before ? " AND (Data > ? OR (Data = ? AND (NrR > ? OR (NrR = ? AND ID > ?))))"
                      : " AND (Data < ? OR Data IS NULL OR (Data = ? AND (NrR < ? OR NrR IS NULL "
                        "OR (NrR = ? AND ID <= ?))))";
    }
    static const char* fields[] = {"Data", "NrR", "Fak", "Alias"};
    const QString field = fields[order];
    const QVariant key = row.Value(field);
    if (key.isNull() || id.isEmpty()) return {};
    *params << key << key << id;
    // Nulls come first in an ascending order on every engine.
    return before ? " AND (" + field + " IS NULL OR " + field + " < ? OR (" + field +
                        " = ? AND ID < ?))"
                  : " AND (" + field + " > ? OR (" + field + " = ? AND ID >= ?))";
}

}  // namespace

int TPaymentsRowModel::LocatePrefix(const QString& text) {
    if (text.isEmpty()) return -1;
    const int order = qBound(0, filter_.order, 3);
    static const char* fields[] = {"Data", "NrR", "Fak", "Alias"};
    QVariantList p;
    const QString sql = PaymentsListSql(filter_, &p);
    const int at = sql.lastIndexOf(" ORDER BY ");
    const SqlDialect dialect = DialectOfTag(Tag);
    // On the client page the order's index holds the date as well, so that its statements read
    // the period in the order (see PaymentsListSql). The number's index does not (read in its
    // order, a short period would be looked for among all the payments), the document's number
    // has none: those are counted and sought as the date's order is.
    if (order == 3 && SupportsPageClause(dialect)) {
        // Ordered by one column and the ID: the first row beginning with the text, looked for in
        // the column's index, then its position counted and its page read by seeks on the order,
        // as every far row of an ordered list (the rows left unread before it are read by seeks
        // too when shown).
        return ShowFirstRowStartingWith(*this, OrderedListOf(sql, p), text);
    }
    // The date is stored in its eight characters: a full date is sought as it is (a pattern one
    // character longer than the column is refused by some engines), a longer text never matches.
    // The dates that begin with a date's first digits lie from them to them filled up with
    // nines: the period is bounded so, that the newest of them is sought in the date's index
    // there, where it was looked for day by day from the period's end.
    PaymentsFilter firstFilter = filter_;
    static const QRegularExpression digits("^[0-9]+$");
    if (order == 0 && text.size() < 8 && digits.match(text).hasMatch()) {
        firstFilter.from = qMax(firstFilter.from, text);
        firstFilter.to = qMin(firstFilter.to, text.leftJustified(8, '9'));
    }
    QString match;
    QVariantList firstParams;
    const QString firstSql = PaymentsListSql(firstFilter, &firstParams);
    if (order == 0 && text.size() >= 8) {
        if (text.size() > 8) return -1;
        match = " AND Data = ?";
        firstParams << text;
    } else {
        match = order == 0 ? QString(" AND Data LIKE ? ESCAPE '!'")
                           : " AND " + LikeCI(fields[order]);
        firstParams << LikePattern(text, LikeMode::StartsWith);
    }
    const int firstAt = firstSql.lastIndexOf(" ORDER BY ");
    QString first = firstSql.left(firstAt) + match + firstSql.mid(firstAt);
    if (SupportsPageClause(dialect)) first = PagedSelect(first, dialect, 0, 1, firstParams);
    TDataSet ds;
    if (!OpenQuery(ds, first, firstParams) || ds.Eof()) return -1;
    TRowShape shape;
    QVector<QVariant> values;
    for (const char* f : {"ID", "Data", "NrR", "Fak", "Alias"}) {
        shape.names << f;
        shape.index.insert(QString(f).toUpper(), int(values.size()));
        values << ds.Field(f);
    }
    const TSqlRow target(&shape, &values);
    const QString id = target.Str("ID");
    // The rows before it counted and the page from it read with the period bounded at its date
    // (the date's order), so that neither walks the rest of the period.
    const auto whereOf = [&](bool after, QVariantList* params) {
        const QString bounded =
            PaymentsListSql(PeriodAtRow(filter_, target.Value("Data"), after), params);
        return bounded.left(bounded.lastIndexOf(" ORDER BY "));
    };
    QVariantList countParams;
    const QString countWhere = whereOf(false, &countParams);
    const QString before = SeekCondition(order, target, true, &countParams);
    if (before.isEmpty()) return RowOfId(id);
    qint64 position = -1;
    const TIndexedOrder byDate = DateOrder();
    const QVariantList keys{target.Value("Data"), target.Value("NrR"), target.Value("ID")};
    // A row far down, where the positions kept of the order (read when idle) reach it, is counted
    // from the nearest of them: at most a step of rows, however many newer payments the period
    // holds. Nearer rows, or before the positions reach them, are counted in the date's index.
    constexpr qint64 kCountedDirectly = 16 * TKeptPositions::PositionStep;
    if (!byDate.keys.isEmpty() &&
        datePositions_.KnownRowsUpTo(byDate, keys, id) >= kCountedDirectly) {
        position = datePositions_.RowsBefore(byDate, keys, id);
    } else {
        TDataSet count;
        if (OpenQuery(count,
                      "SELECT COUNT(*) AS N" + countWhere.mid(countWhere.indexOf(" FROM ")) + before,
                      countParams) &&
            !count.Eof())
            position = count.Int("N");
    }
    if (position < 0) return -1;
    QVariantList pageParams;
    const QString pageWhere = whereOf(true, &pageParams);
    const QString from = SeekCondition(order, target, false, &pageParams);
    const int row = ShowPosition(position, pageWhere + from + sql.mid(at), pageParams);
    // The rows left unread above it are read by a seek back from the first row read below them
    // (the order reversed, nearest first), where they were counted off from the list's start.
    static const char* reversed[] = {" ORDER BY Data, NrR, ID", " ORDER BY NrR DESC, ID DESC",
                                     " ORDER BY Fak DESC, ID DESC"};
    RowsBefore = [filter = filter_, order](const TSqlRow& first, QVariantList& params) {
        QVariantList before;
        const QString bounded =
            PaymentsListSql(PeriodAtRow(filter, first.Value("Data"), false), &before);
        const QString seek = SeekCondition(order, first, true, &before);
        if (seek.isEmpty()) return QString();
        params << before;
        return bounded.left(bounded.lastIndexOf(" ORDER BY ")) + seek + reversed[order];
    };
    return row >= 0 && Row(row).Str("ID") == id ? row : RowOfId(id);
}

TIndexedOrder TPaymentsRowModel::DateOrder() const {
    TIndexedOrder list;
    if (qBound(0, filter_.order, 3) != 0 || DialectOfTag(Tag) != SqlDialect::SQLite) return list;
    const QString hint = IndexedBy("platn", {"Data", "NrR", "ID", "Anul"}, Tag);
    if (hint.isEmpty()) return list;
    const QString sql = PaymentsListSql(filter_, &list.params);
    const int where = sql.indexOf(" WHERE "), order = sql.lastIndexOf(" ORDER BY ");
    list.from = Tab("platn") + hint;
    // The period's end is tested, not sought: the ranges of a seek from a row end at the row's
    // date, which the engine would otherwise leave for the period's end, and walk every newer row.
    list.where = sql.mid(where + 7, order - where - 7).replace("Data <= ?", "+Data <= ?");
    list.keys = {{"Data", true}, {"NrR", true}, {"ID", true}};
    list.tag = Tag;
    return list;
}

bool TPaymentsRowModel::ReadDatePositions(int steps) {
    const TIndexedOrder list = DateOrder();
    return !list.keys.isEmpty() && datePositions_.ReadAhead(list, steps);
}

bool TPaymentsRowModel::SetFilter(const PaymentsFilter& f) {
    filter_ = f;
    QVariantList p;
    return SetQuery(PaymentsListSql(f, &p), p);
}

void TPaymentsRowModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    const int n = rowCount();
    QVariantList p;
    const QString after = n > 0 ? PaymentsRowsAfter(filter_, Row(n - 1), &p) : QString();
    if (after.isEmpty() || !SupportsPageClause(DialectOfTag(Tag))) {
        TSqlRowModel::fetchMore(parent);
        return;
    }
    ShowPosition(n, after, p);
}

std::pair<QDate, QDate> PeriodPreset(int index, const QDate& today) {
    switch (index) {
        case 0: return {today, today};
        case 1: return {today.addDays(-1), today.addDays(-1)};
        case 2: return {today.addDays(-7), today};
        case 4: return {QDate(today.year(), today.month(), 1),
                        QDate(today.year(), today.month(), today.daysInMonth())};
        case 5: return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
        case 6: return {QDate(2000, 1, 1), QDate(today.year(), 12, 31)};
        default: return {today.addDays(-30), today};
    }
}

TFplatn::TFplatn(QWidget* parent) : TListWindow(parent) {
    setWindowTitle("Płatności");
    setWindowState(Qt::WindowMaximized);
    ExportFileName = "platnosci.xls";

    // The list's own model, which reads on by seeks.
    delete Model;
    Model = new TPaymentsRowModel(this);
    QItemSelectionModel* oldSelection = DBG->selectionModel();
    DBG->setModel(Model);
    delete oldSelection;

    PageSz = new QTabBar(this);
    PageSz->setObjectName("PageSz");
    for (const char* p : {"Data (rrrrmmdd)  ", "Płatność  ", "Faktura  ", "Klient  "})
        PageSz->addTab(p);
    Body->insertWidget(Body->indexOf(FilterBar), PageSz);
    FilterBar->insertWidget(0, new QLabel("F3 - Szukaj :", this));
    FilterBar->addWidget(new QLabel("Klient", this));
    EAlias = new QLineEdit(this);
    EAlias->setObjectName("EAlias");
    FilterBar->addWidget(EAlias);
    BszK = new QPushButton("...", this);
    BszK->setObjectName("BszK");
    BszK->setAutoDefault(false);
    FilterBar->addWidget(BszK);
    CBco = new QComboBox(this);
    CBco->setObjectName("CBco");
    CBco->addItems(Kinds);
    CBco->setItemData(0, QColor(Qt::white), Qt::BackgroundRole);
    for (int i = 1; i <= 3; ++i) CBco->setItemData(i, QColor(170, 255, 170), Qt::BackgroundRole);
    for (int i = 4; i <= 6; ++i) CBco->setItemData(i, QColor(255, 170, 170), Qt::BackgroundRole);
    FilterBar->addWidget(CBco);
    CBok = new QComboBox(this);
    CBok->setObjectName("CBok");
    CBok->addItems(Presets);
    FilterBar->addWidget(CBok);
    DTod = new QDateEdit(this);
    DTod->setObjectName("DTod");
    DTod->setCalendarPopup(true);
    DTdo = new QDateEdit(this);
    DTdo->setObjectName("DTdo");
    DTdo->setCalendarPopup(true);
    FilterBar->addWidget(DTod);
    FilterBar->addWidget(DTdo);
    CBzal = new QCheckBox("Pokaż Nierozliczone ( Zaliczki )", this);
    CBzal->setObjectName("CBzal");
    FilterBar->addWidget(CBzal);
    Bflt = new QPushButton("Filtruj", this);
    Bflt->setObjectName("Bflt");
    Bflt->setAutoDefault(false);
    FilterBar->addWidget(Bflt);

    auto date = [](const QVariant& v) { return StoredDateToText(v.toString(), "."); };
    SetColumns({
        {.field = "Ki",
         .caption = "<>",
         .width = 30,
         .text = [](const TSqlRow& r) { return r.Str("Ki") == "i" ? QString("→") : QString("←"); }},
        {.field = "KB", .caption = "KB", .width = 30},
        {.field = "WP", .caption = "Z", .width = 25},
        {.field = "Data", .caption = "Data", .width = 80, .format = date},
        {.field = "NrR", .caption = "Płatność", .width = 120},
        {.field = "Fak", .caption = "Faktura", .width = 120},
        {.field = "Alias", .caption = "Klient", .width = 120},
        {.field = "Wart",
         .caption = "Wartość",
         .width = 90,
         .align = Qt::AlignRight | Qt::AlignVCenter,
         .format = [](const QVariant& v) { return FormatAmount(v); }},
        {.field = "Wal", .caption = "Wal", .width = 40},
        {.field = "Tytul", .caption = "Tytułem", .width = 250},
        {.field = "RapK", .caption = "Raport Kasowy/ Bankowy", .width = 130},
    });

    Aoper->setText(HtmlLink("UPLA", "Usuń platność") + "<br>" + "<b>" + HtmlLink("ZPLA", "Zmień") +
                   "</b><br>" + HtmlLink("DPLA", "Drukuj KP,   KW") + "<br>" +
                   HtmlLink("PRZEL", "Drukuj Polecenie   Przelewu") + "<br>" +
                   HtmlLink("EXP", "Export do EXCEL`a") + "<br><br>" +
                   HtmlLink("RK", "Raport Kasowy") + "<br>" + HtmlLink("RB", "Raport Bankowy") +
                   "<br>" + HtmlLink("RV", "Raport Kart   Płatniczych") + "<br>" +
                   HtmlLink("RM", "Raport   Kompensat"));
    Aoper->show();
    PanN = new TLinkLabel(this);
    PanN->setObjectName("PanN");
    PanN->setText(HtmlLink("KP", "KASA  ( KP KW )") + "  " + HtmlLink("BP", "BANK  ( BP BW )") +
                  "  " + HtmlLink("VP", "KARTA ( KV )") + "  " + HtmlLink("VM", "KOMPENSATA ( M )"));
    HLB = new TLinkLabel(this);
    HLB->setObjectName("HLB");
    M1 = new QPlainTextEdit(this);
    M1->setObjectName("M1");
    M1->setReadOnly(true);
    M1->setMaximumHeight(70);
    LV = new TLinkLabel(this);
    LV->setObjectName("LV");
    auto* lower = new QHBoxLayout;
    lower->addWidget(HLB, 1);
    lower->addWidget(M1, 1);
    auto* alloc = new QGroupBox("Faktury ujęte na płatności", this);
    (new QVBoxLayout(alloc))->addWidget(LV);
    lower->addWidget(alloc, 1);
    Body->insertWidget(Body->indexOf(ButtonBar), PanN);
    Body->insertLayout(Body->indexOf(ButtonBar), lower);

    // The preset remembered by the lists, "Ostatnie 30 dni" without one.
    {
        CBok->setCurrentIndex(qBound(0, LMDIni().ReadString("PARAM", "CBOK", "3").toInt(), 6));
        const auto [from, to] = PeriodPreset(CBok->currentIndex(), QDate::currentDate());
        DTod->setDate(from);
        DTdo->setDate(to);
    }

    connect(Bflt, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(CBzal, &QCheckBox::clicked, this, [this] { Refresh(); });
    connect(PageSz, &QTabBar::currentChanged, this, [this] {
        if (!isVisible()) return;
        Refresh();
        if (!SearchText().isEmpty()) SearchChanged();
    });
    // The search moves the selection and never narrows the list.
    SearchOnEnter = true;
    connect(Esz, &QLineEdit::textChanged, this, [this] { SearchChanged(); });
    connect(CBok, &QComboBox::activated, this, [this] { CBokClick(); });
    connect(CBco, &QComboBox::activated, this, [this] { CBokClick(); });
    connect(BszK, &QPushButton::clicked, this, [this] {
        QDialog* picker = EnsureForm("TFKliNW");
        if (!picker) {
            ShowNotice(NotAvailableText("TFKliNW"));
            return;
        }
        if (ShowModal(picker) != QDialog::Accepted) return;
        EAlias->setText(ChosenClient.Alias);
        Refresh();
    });
    connect(PanN, &TLinkLabel::LinkClicked, this, [this](const QString& c) { NewPayment(c); });
    connect(LV, &TLinkLabel::LinkClicked, this, [this](const QString& c) {
        if (c.startsWith("U:")) RemoveAllocation(c.mid(2));
    });
    connect(HLB, &TLinkLabel::LinkClicked, this, [](const QString&) {});
    ReloadInPlace = true;
    connect(this, &TListWindow::RowsReplaced, this, [this] { RowChanged(); });
    connect(this, &TListWindow::CurrentRowMoved, this, [this] { RowChanged(); });
}

void TFplatn::FormShow() { Refresh(); }

void TFplatn::CBokClick() {
    const auto [from, to] = PeriodPreset(CBok->currentIndex(), QDate::currentDate());
    DTod->setDate(from);
    DTdo->setDate(to);
    Refresh();
}

void TFplatn::LoadList() {
    PaymentsFilter f;
    f.from = DTod->date().toString("yyyyMMdd");
    f.to = DTdo->date().toString("yyyyMMdd");
    f.alias = EAlias->text().trimmed();
    f.kind = CBco->currentIndex();
    f.advances = CBzal->isChecked();
    f.order = PageSz->currentIndex();
    static_cast<TPaymentsRowModel*>(Model)->SetFilter(f);
    Model->CountAfterPaint([this](qint64 n) {
        Lh->setText(" Płatności  (<FONT color=\"#FF8040\"> " + TSqlRowModel::CountText(n) +
                    " </FONT>)");
        ReadPositionsWhenIdle();
    }, CaptionCountCap);
}

void TFplatn::ReadPositionsWhenIdle() {
    const int page = PageSz->currentIndex();
    if ((page != 0 && page != 3) || DialectOfTag(Model->Tag) != SqlDialect::SQLite) return;
    // A few steps a pass (a few milliseconds), the keys and paints going between.
    constexpr int stepsAtATime = 4;
    QTimer::singleShot(0, this, [this, page, sql = Model->Sql(), params = Model->Params()] {
        if (!isVisible() || Model->Sql() != sql || Model->Params() != params) return;
        const bool more =
            page == 0 ? static_cast<TPaymentsRowModel*>(Model)->ReadDatePositions(stepsAtATime)
                      : PrepareOrderedPositionsPart(OrderedListOf(sql, params), stepsAtATime,
                                                    Model->Tag);
        if (more) ReadPositionsWhenIdle();
    });
}

void TFplatn::SearchChanged() {
    const QString text = SearchText();
    if (text.isEmpty()) {
        if (Model->rowCount() > 0) SelectRow(0);
        return;
    }
    const int row = static_cast<TPaymentsRowModel*>(Model)->LocatePrefix(text);
    if (row >= 0) SelectRow(row);
}

void TFplatn::RowChanged() {
    // Each panel's text is set once, and only when it changed: a new text lays the window out.
    const int row = CurrentRow();
    if (row < 0 || CurrentId().isEmpty()) {
        HLB->clear();
        M1->clear();
        LV->clear();
        return;
    }
    const TSqlRow r = Model->Row(row);
    const QString idk = r.Str("IDk");
    QString html = "<b><font color=\"#0000FF\">" + r.Str("Alias").toHtmlEscaped() + "</font></b>";
    if (!idk.isEmpty()) {
        TDataSet ds;
        if (OpenQuery(ds, "SELECT * FROM " + Tab("klienci") + " WHERE ID = ?", {idk}) && !ds.Eof()) {
            html += "<br>" + ds.Str("Nazw").toHtmlEscaped();
            if (!ds.Str("Mail").isEmpty())
                html += "<br><a href=\"mailto:" + ds.Str("Mail").toHtmlEscaped() + "\">" +
                        ds.Str("Mail").toHtmlEscaped() + "</a>";
            for (const char* t : {"T1", "T2", "Tk"})
                if (!ds.Str(t).isEmpty()) html += "<br><b>" + ds.Str(t).toHtmlEscaped() + "</b>";
            if (!ds.Str("Osoba").isEmpty()) html += "<br>" + ds.Str("Osoba").toHtmlEscaped();
            html += "<br>Płatność <b>" + ds.Str("Fp") + "(" + ds.Str("Dni") + " dni)</b> ";
            html += "<br>Rabat <b>" + FormatAmount(ds.Float("Rab")) + "</b> %";
            if (!ds.Str("NIP").isEmpty()) html += "<br>NIP " + ds.Str("NIP").toHtmlEscaped();
        }
    }
    HLB->setText(html);
    ShowAllocations();
}

void TFplatn::ShowAllocations() {
    const int row = CurrentRow();
    if (row < 0) return LV->clear();
    if (const QString note = Model->Row(row).Str("Opis"); note != M1->toPlainText())
        M1->setPlainText(note);
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT ID, RFp, RejD, Wart FROM " + Tab("platny") +
                       " WHERE IDp = ? AND Anul <> ? ORDER BY ID",
                   {CurrentId(), QString("T")}))
        return LV->clear();
    QString html = "<table><tr><td>Rodzaj</td><td>Faktura</td><td align=right>Wartość</td>"
                   "<td>AKCJA</td></tr>";
    for (; !ds.Eof(); ds.Next())
        html += "<tr><td>" + ds.Str("RFp") + "</td><td>" + ds.Str("RejD").toHtmlEscaped() +
                "</td><td align=right>" + FormatAmount(ds.Float("Wart")) + "</td><td>  " +
                HtmlLink("U:" + ds.Str("ID"), "Usuń") + "</td></tr>";
    LV->setText(html + "</table>");
}

void TFplatn::NewPayment(const QString& kind) {
    if (!HasRight(RightKA2)) return;
    if (kind == "KP" || kind == "KW" || kind == "BP" || kind == "BW" || kind == "VP") {
        TFPlatnAdd* f = kind.startsWith('K')   ? EnsureForm<TFPlatnAdd>()
                        : kind.startsWith('B') ? static_cast<TFPlatnAdd*>(EnsureForm<TFPlatnBAdd>())
                                               : EnsureForm<TFPlatnVAdd>();
        if (!f) return;
        f->OpenMode = "N";
        f->PaymentKind = kind;
        f->DocID.clear();
        f->ReportNrR.clear();
        ShowModal(f);
    } else {
        QDialog* f = EnsureForm("TFPlatnMAdd");
        if (!f) {
            ShowNotice(NotAvailableText("TFPlatnMAdd"));
            return;
        }
        f->setProperty("OpenMode", "N");
        ShowModal(f);
    }
    Refresh();
}

void TFplatn::EditPayment() {
    const int row = CurrentRow();
    if (row < 0 || CurrentId().isEmpty()) return;
    const QString kb = Model->Row(row).Str("KB");
    if (kb != "K" && kb != "B") return;
    if (!HasRight(RightKA3)) return;
    TFPlatnAdd* f = kb == "K" ? EnsureForm<TFPlatnAdd>() : EnsureForm<TFPlatnBAdd>();
    if (!f) return;
    const QString id = CurrentId();
    f->OpenMode = "E";
    f->PaymentID = id;
    if (ShowModal(f) == QDialog::Accepted) {
        Refresh();
        SelectId(id);
    }
}

void TFplatn::PrintVoucher() {
    const int row = CurrentRow();
    if (row < 0 || CurrentId().isEmpty()) return;
    if (Model->Row(row).Str("KB") != "K") {
        ShowNotice("To nie jest płatność kasowa");
        return;
    }
    PrintCashVoucher(CurrentId(), true);
}

void TFplatn::DeletePayment() {
    const int row = CurrentRow();
    if (row < 0 || CurrentId().isEmpty()) return;
    if (!HasRight(RightKA3)) return;
    if (AskYesNoDefaultNo("Usunąć płatność " + Model->Row(row).Str("NrR") + " ?") != mrYes) return;
    const PaymentResult r = trovela::DeletePayment(CurrentId());
    if (!r.ok && !(r.notice + r.error).isEmpty()) ShowNotice(r.notice.isEmpty() ? r.error : r.notice);
    Refresh();
}

void TFplatn::RemoveAllocation(const QString& allocationId) {
    if (!HasRight(RightKA3)) return;
    const QString nr =
        QueryValue("SELECT RejD FROM " + Tab("platny") + " WHERE ID = ?", {allocationId}).toString();
    if (AskYesNoDefaultNo("Usunąć płatność związaną z fakturą " + nr + " ?") != mrYes) return;
    const PaymentResult r = RemovePaymentAllocation(allocationId);
    if (!r.ok && !(r.notice + r.error).isEmpty()) ShowNotice(r.notice.isEmpty() ? r.error : r.notice);
    ShowAllocations();
}

void TFplatn::APoperacjeAnchorClick(const QString& code) {
    if (code == "UPLA") DeletePayment();
    else if (code == "ZPLA") EditPayment();
    else if (code == "DPLA") PrintVoucher();
    else if (code == "PRZEL") {
        if (FOS) FOS->RunCommand("PRZEL");
    }
    else if (code == "EXP") ExportClick();
    else if (code == "RK" || code == "RB" || code == "RV" || code == "RM") {
        if (!HasRight(RightKA2)) return;
        const QString cls = code == "RK" ? "TFRapK" : code == "RB" ? "TFRapB"
                            : code == "RV" ? "TFRapV" : "TFRapM";
        QDialog* f = EnsureForm(cls);
        if (!f) {
            ShowNotice(NotAvailableText(cls));
            return;
        }
        ShowModal(f);
    }
}

}  // namespace trovela
