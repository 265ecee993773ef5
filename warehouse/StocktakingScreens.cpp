/*
 * Puts the stocktaking functions of warehouse/Stocktaking.h behind three windows: one that starts
 * a stocktaking, one that edits its count sheets a sheet at a time, and the main screen with the
 * stocktakings above and the lines of the selected one below. The main screen turns its tab,
 * group, sort order and search box into one SQL text for LinesModel, and the jump to a typed code
 * or sheet number later takes that same text apart again, so its shape matters beyond the place
 * that builds it. Writes go through the stocktaking functions; the windows check input, ask, call
 * and then read the lists again. A reload counter, linesRun_, lets background work started for an
 * earlier list stop by itself.
 */
#include "warehouse/StocktakingScreens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/GridExport.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NumberField.h"
#include "core/forms/SqlRowModel.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Shows the first line of the model's lines in the code order whose code begins with the text,
// ignoring case, found by the database beyond the lines read: the first match sought in the code
// order (on SQLite from the least code that can match on), the lines before it counted in ranges
// of the code order's index and the page from it read by a seek there, instead of every line
// before it tested by the count and by the page's read. Answers the row, or -1 when none matches.
int ShowFirstCode(TSqlRowModel& model, const QString& text) {
    // The filters come from the model's own statement, so the search sees the same tab, group and
    // counted setting as the grid. The caller uses this only while the lines are in code order,
    // which is the order sought here.
    const TOrderedList list = OrderedListOf(model.Sql(), model.Params());
    QVariantList params = list.params;
    QString match;
    const QString least =
        DialectOfTag(model.Tag) == SqlDialect::SQLite ? LeastCaseVariant(text) : QString();
    // The lower bound is a seek start for SQLite only; the test on the beginning of the code still
    // decides the match. The bound's value must be appended before StartsWithCI adds its own,
    // because the parameters are bound in the order of the question marks.
    if (!least.isEmpty()) {
        match = " AND Kod >= ?";
        params << least;
    }
    match += " AND " + StartsWithCI("Kod", text, params, model.Tag);
    TDataSet ds(model.Tag);
    if (!OpenQuery(ds, "SELECT TOP 1 Kod, ID " + list.from + match + " ORDER BY Kod, ID", params) ||
        ds.Eof())
        return -1;
    // The key and ID are copied out before the query is closed; together they name one line even
    // where several lines share a code, since the order is Kod, then ID.
    const QVariant key = ds.Field(0);
    const QString id = ds.Field(1).toString();
    ds.Close();
    return ShowOrderedRow(model, list, key, id);
}

// The first line of the model's lines in the sheets' order (Ark, Poz, ID) whose sheet number
// begins with the text (as its digits), found by the database beyond the lines read: the numbers
// that begin with it are the number itself, then those of one digit more, of two, ..., each run
// above the one before, so the first line of the least of them held is sought by a seek of the
// sheets' index from each run's least number (a run passed by when the line found lies beyond it,
// at most one seek a digit). The lines before it are counted range by range of that index, the
// page from it read by a seek there and the pages around it read by seeks from the lines read.
// Answers the row, or -1 when no line's sheet number begins with the text (one that is not a
// number of digits, or begins with 0 and goes on, is the number of no sheet).
int ShowFirstSheet(TSqlRowModel& model, const QString& text) {
    // At most 17 digits are let through, so toLongLong cannot overflow and the first steps of ten
    // below still fit in 64 bits.
    static const QRegularExpression digits("^(0|[1-9][0-9]{0,16})$");
    const QString sql = model.Sql();
    const int orderAt = int(sql.lastIndexOf(" ORDER BY "));
    // The statement is cut by position: it must begin with "SELECT " (7 characters, dropped
    // further down to put TOP 1 in) and hold an ORDER BY, whose last occurrence splits filters
    // from order. A model that was cleared, or a statement built differently, ends here with -1.
    if (!digits.match(text).hasMatch() || orderAt < 0 || !sql.startsWith("SELECT ")) return -1;
    // These keys, with ID as the final tie-break, must stay the same as the order LoadLines writes
    // for the sheet number; otherwise the rows counted before the line would not be the rows shown
    // before it.
    const QList<TOrderKey> keys{{"Ark"}, {"Poz"}};
    const QString where = sql.left(orderAt), order = sql.mid(orderAt);
    const QVariantList params = model.Params();
    const qint64 typed = text.toLongLong();
    TDataSet ds(model.Tag);
    qint64 found = -1;  // the sheet of the line ds holds, the first from the last run's least on
    // For "12" the runs are 12, 120 to 129, 1200 to 1299 and so on. If the first query (Ark >= 12)
    // finds 15, it lies outside the first run and below 120, so Ark >= 120 is asked next; finding
    // 121 ends the search, as 121 < 120 + 10. Had the first query found 125, the second run would
    // have accepted it without another query.
    for (qint64 least = typed, width = 1;; least *= 10, width *= 10) {
        // A line found at or beyond this run's least number is already the first candidate for the
        // run, so the query is repeated only when the line lies below it. The starting value of -1
        // forces the first query.
        if (found < least) {
            QVariantList p = params;
            p << least;
            if (!OpenQuery(ds, "SELECT TOP 1 " + where.mid(7) + " AND Ark >= ?" + order, p) || ds.Eof())
                return -1;
            found = ds.Int("Ark");
        }
        // The limit of a hundredth of the 64-bit range is tested before the multiplication, so
        // least * 10 and the sum least + width stay in range. Zero must stop after its first run:
        // 0 * 10 stays 0 while width grows, and sheet 5 would then pass as beginning with "0".
        if (found < least + width) break;
        // The runs of longer numbers lie above every number of the lines' column: none matches.
        if (typed == 0 || least > std::numeric_limits<qint64>::max() / 100) return -1;
    }
    const QVariantList values{ds.Field("Ark"), ds.Field("Poz")};
    const QString id = ds.Str("ID");
    ds.Close();
    // The lines before it, term by term of the seek, each term one range of the index.
    QStringList counts;
    // Each term becomes a full SELECT with the model's filters repeated, so the model's parameters
    // are appended again for every term, ahead of the term's own values.
    QVariantList countParams;
    const QString from = where.mid(where.indexOf(" FROM "));
    for (const auto& [term, termValues] : SeekTerms(keys, values, id, TSeek::Before, true)) {
        counts << "SELECT COUNT(*) AS n" + from + " AND " + term;
        countParams << params << termValues;
    }
    // The number of lines before the found one is its row number counted from 0: with 64 lines
    // before it, it belongs in row 64.
    const QVariant before =
        QueryValue("SELECT SUM(n) FROM (" + counts.join(" UNION ALL ") + ") c", countParams, model.Tag);
    if (!before.isValid()) return -1;
    // The lines from a line on (or after it, or before it nearest first), the range of its sheet
    // and those after (or before) it first, so that the engine seeks it in the sheets' index;
    // lines of no sheet, first in the order, are left to be counted off.
    auto seek = [keys, where, params](const QVariantList& v, const QString& rowId, TSeek way,
                                      QVariantList& p) {
        // The parameters go in as the text reads: the filters, the sheet bound, then those
        // SeekCondition adds. Changing the order of the conditions in the text means changing it
        // here too.
        p << params;
        const QString range = way == TSeek::Before ? " AND Ark <= ?" : " AND Ark >= ?";
        // With no sheet number the bound is left out, since a comparison with NULL is true for no
        // row and would empty the page.
        const bool ranged = !v.value(0).isNull();
        if (ranged) p << v.value(0);
        return where + (ranged ? range : QString()) + " AND " + SeekCondition(keys, v, rowId, way, &p) +
               OrderByOf(keys, way == TSeek::Before);
    };
    QVariantList pageParams;
    const QString page = seek(values, id, TSeek::From, pageParams);
    const int row = model.ShowPosition(before.toLongLong(), page, pageParams);
    const auto valuesOf = [](const TSqlRow& r) { return QVariantList{r.Value("Ark"), r.Value("Poz")}; };
    // These functions stay in the model after this call returns, which is why seek holds copies of
    // the keys, the statement and the parameters instead of references to locals. Each page starts
    // from the last or first row held, so it depends on Ark, Poz and ID being among the selected
    // columns.
    model.RowsAfter = [seek, valuesOf](const TSqlRow& last, QVariantList& p) {
        return seek(valuesOf(last), last.Str("ID"), TSeek::After, p);
    };
    model.RowsBefore = [seek, valuesOf](const TSqlRow& first, QVariantList& p) {
        return seek(valuesOf(first), first.Str("ID"), TSeek::Before, p);
    };
    // The count and the page are separate reads, and lines can change between them. When the row
    // at the counted place is not the line found, it is looked for by ID among the rows held.
    return row >= 0 && model.Id(row) == id ? row : model.RowOfId(id, model.rowCount());
}

QPushButton* Button(const QString& name, const QString& text, QWidget* owner) {
    auto* b = new QPushButton(text, owner);
    b->setObjectName(name);
    return b;
}

// Returns the widget with its own type, so a member can be created, named and assigned in one
// expression; the object name is what Qt's findChild looks a widget up by.
template <class W>
W* Named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

// Takes markup out of a table cell's text so that only the text a user sees is left, without
// spaces at either end.
QString Plain(const QString& html) {
    QString s = html;
    s.remove(QRegularExpression("<[^>]*>"));
    return s.trimmed();
}

}  // namespace

// ---- TFpan: the start -----------------------------------------------------------------------------

TFpan::TFpan(QWidget* parent) : QDialog(parent) {
    // Builds the form only; the lists of warehouses and dated stocks are filled in showEvent,
    // since they come from the database. Widgets made without a parent here get one when they are
    // placed in the layouts.
    setWindowTitle("Inwentaryzacja");
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel("<b>Rozpoczęcie inwentaryzacji</b>"));
    v->addWidget(new QLabel("1. Zapamiętuje stan kartoteki towarów,\n2. Tworzy arkusze spisowe do których należy wpisać "
                            "stany spisane z natury."));
    auto* r1 = new QHBoxLayout;
    DTP = Named(new QDateEdit(QDate::currentDate()), "DTP");
    DTP->setCalendarPopup(true);
    DTP->setDisplayFormat("dd MMM yyyy");
    r1->addWidget(new QLabel("Data inwentaryzacji"));
    r1->addWidget(DTP);
    Lm = Named(new QLabel("W magazynie"), "Lm");
    CBm = Named(new QComboBox, "CBm");
    Lim = Named(new QLabel("( jeżeli jest wiele magazynów )"), "Lim");
    r1->addWidget(Lm);
    r1->addWidget(CBm);
    r1->addWidget(Lim);
    v->addLayout(r1);
    auto* r2 = new QHBoxLayout;
    CBdz = Named(new QCheckBox("Na podstawie stanów na dzień"), "CBdz");
    CBda = Named(new QComboBox, "CBda");
    Bstdz = Button("Bstdz", "Wybierz", this);
    r2->addWidget(CBdz);
    r2->addWidget(CBda);
    r2->addWidget(Bstdz);
    v->addLayout(r2);
    v->addWidget(new QLabel("Nazwa inwentaryzacji"));
    En = Named(new QLineEdit, "En");
    En->setMaxLength(50);
    v->addWidget(En);
    auto* r3 = new QHBoxLayout;
    // Radio buttons exclude each other within one parent, so the two group boxes keep the order
    // choice and the price choice independent. One button of each pair is checked from the start,
    // so Start can read a single button per pair.
    auto* g1 = new QGroupBox("Na arkuszach uporządkować pozycje wg : ");
    auto* g1l = new QHBoxLayout(g1);
    Rk = Named(new QRadioButton("Kodu towaru"), "Rk");
    Rn = Named(new QRadioButton("Nazwy towaru"), "Rn");
    Rk->setChecked(true);
    g1l->addWidget(Rk);
    g1l->addWidget(Rn);
    auto* g2 = new QGroupBox(" Zastosować cenę : ");
    auto* g2l = new QHBoxLayout(g2);
    Rcz = Named(new QRadioButton("zakupu"), "Rcz");
    Rcn = Named(new QRadioButton("sprzedaży netto"), "Rcn");
    Rcz->setChecked(true);
    g2l->addWidget(Rcz);
    g2l->addWidget(Rcn);
    r3->addWidget(g1);
    r3->addWidget(g2);
    v->addLayout(r3);
    PBar = Named(new QProgressBar, "PBar");
    PBar->setRange(0, 100);
    v->addWidget(PBar);
    auto* r4 = new QHBoxLayout;
    BnowaInw = Button("BnowaInw", "Rozpocznij", this);
    Bkon = Button("Bkon", "   Zakończ", this);
    r4->addWidget(BnowaInw);
    r4->addStretch(1);
    r4->addWidget(Bkon);
    v->addLayout(r4);
    connect(BnowaInw, &QPushButton::clicked, this, [this] { Start(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
    connect(Bstdz, &QPushButton::clicked, this, [] {
        QDialog* f = EnsureForm("TFStanDz");
        if (!f) return ShowNotice(NotAvailableText("STADZ"));
        ShowModal(f);
    });
}

void TFpan::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // With a single warehouse the choice is hidden, and Start then leaves the warehouse out of
    // both its check and its request.
    const bool multi = MultiWarehouse == "T";
    for (QWidget* w : {static_cast<QWidget*>(Lm), static_cast<QWidget*>(CBm), static_cast<QWidget*>(Lim)})
        w->setVisible(multi);
    if (CBm->count() == 0 && dane) dane->FillDictionaryCombo(CBm, "MG");
    // CBda shows dates in a readable form while DatedDates keeps the stored text at the same
    // index. Both are cleared and filled together; an entry added to just one of them would make
    // Start pass the wrong day's stock.
    CBda->clear();
    DatedDates.clear();
    TDataSet ds;
    if (OpenQuery(ds, "SELECT DISTINCT Data FROM " + Tab("towarydz") + " ORDER BY Data DESC"))
        for (; !ds.Eof(); ds.Next()) {
            DatedDates << ds.Str("Data");
            CBda->addItem(StoredDateToDate(ds.Str("Data")).date().toString("dd MMM yyyy"));
        }
    // Nothing is preselected, so ticking the dated stock without picking a day is caught by Start
    // instead of silently taking the newest one.
    CBda->setCurrentIndex(-1);
}

void TFpan::Start() {
    const bool multi = MultiWarehouse == "T";
    // Missing input is refused from the top down before the database is asked anything; a dated
    // stock needs a day only when its box is ticked.
    if (multi && CBm->currentText().isEmpty()) return ShowNotice("Należy wybrać magazyn");
    if (En->text().trimmed().isEmpty()) return MH("Podaj nazwę", En);
    if (CBdz->isChecked() && CBda->currentIndex() < 0) return MH("Podaj datę", CBda);
    // Refused before the question when it is plain already.
    QVariantList p;
    QString headers = StocktakingHeadersCondition(p);
    // An empty condition means the header lookup could not be prepared; the plain test finds the
    // same headers at the cost of reading more lines.
    if (headers.isEmpty()) headers = "ID = DoID";
    QString sql = "SELECT COUNT(*) FROM " + Tab("inwent") + " WHERE " + headers + " AND Anul <> 'T' AND Data = ?";
    // The date, and then the warehouse, follow whatever values the header condition has put in p,
    // matching the order of the question marks.
    p << DateToStoredText(DTP->date());
    if (multi) {
        sql += " AND Mag = ?";
        p << CBm->currentText();
    }
    // This check only spares the user a pointless question. StartStocktaking makes the refusal
    // again, which covers a stocktaking begun elsewhere while the question is open.
    if (QueryValue(sql, p).toLongLong() > 0) return ShowNotice(kStocktakingStartedText);
    if (AskYesNoDefaultNo("Rozpocząć inwentaryzację ?") != mrYes) return;
    TStocktakingStart s;
    s.date = DTP->date();
    s.mag = multi ? CBm->currentText() : QString();
    s.fromDated = CBdz->isChecked();
    // The stored text goes out, not the text shown in the combo box. An index of -1 gives an empty
    // string, which matters only when the dated stock is ticked, and that case was refused above.
    s.datedDate = CBda->currentIndex() >= 0 ? DatedDates.value(CBda->currentIndex()) : QString();
    s.name = En->text().trimmed();
    s.byName = Rn->isChecked();
    s.salePrice = Rcn->isChecked();
    BusyCursorOn();
    // The progress function runs inside this call, so its use of the dialog's own bar needs no
    // further lifetime care.
    const TStocktakingResult r = StartStocktaking(s, [this](int v) { PBar->setValue(v); });
    BusyCursorOff();
    if (!r.ok) return ShowNotice(r.error);
    // StartedID is set before accept() because the main screen reads it as soon as the modal call
    // returns, to select the new stocktaking.
    StartedID = r.id;
    accept();
}

// ---- TFInwAdd: the count sheets -------------------------------------------------------------------

TFInwAdd::TFInwAdd(QWidget* parent) : QDialog(parent) {
    // The column positions set here are used by number elsewhere: 2 is the code, 5 the counted
    // quantity, and 6 the line's ID, kept at width 0 as the key for edits. Adding or moving a
    // column means changing LoadSheet and CountRow with it.
    setWindowTitle("Inwentaryzacja");
    resize(1000, 700);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel("<b>Arkusze spisowe</b>"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("Arkusz nr"));
    Ea = Named(new QSpinBox, "Ea");
    Ea->setRange(1, 999999);
    Bprev = Button("Bprev", "<", this);
    Bnext = Button("Bnext", ">", this);
    bar->addWidget(Bprev);
    bar->addWidget(Ea);
    bar->addWidget(Bnext);
    bar->addWidget(new QLabel("Szukaj"));
    Esz = Named(new QLineEdit, "Esz");
    CBidx = Named(new QComboBox, "CBidx");
    CBidx->addItems({"kodu towaru", "nazwy towaru"});
    Bsz = Button("Bsz", "Szukaj w arkuszach", this);
    bar->addWidget(Esz);
    bar->addWidget(CBidx);
    bar->addWidget(Bsz);
    bar->addStretch(1);
    v->addLayout(bar);
    SG = Named(new TLinkTable, "SG");
    SG->SetColumns({{"Poz.", 40}, {"Mag", 0}, {"Kod towaru", 130}, {"Nazwa", 400}, {"Ilość księgowa", 100},
                    {"Ilość spisana", 100}, {"ID", 0}, {"", 70, true}, {"", 20}});
    v->addWidget(SG, 1);
    Bkon = Button("Bkon", "   Zakończ", this);
    v->addWidget(Bkon, 0, Qt::AlignRight);
    connect(Bkon, &QPushButton::clicked, this, [this] { accept(); });
    // Follows the number only while the box has the focus, that is, when the user types or steps
    // it. The buttons call LoadSheet themselves.
    connect(Ea, &QSpinBox::valueChanged, this, [this](int n) {
        if (Ea->hasFocus()) LoadSheet(n);
    });
    connect(Bnext, &QPushButton::clicked, this, [this] { LoadSheet(Ea->value() + 1); });
    connect(Bprev, &QPushButton::clicked, this, [this] {
        if (Ea->value() > 1) LoadSheet(Ea->value() - 1);
    });
    connect(Bsz, &QPushButton::clicked, this, [this] { Search(); });
    connect(SG, &TLinkTable::LinkClicked, this, [this](const QString& c, int row) {
        if (c == "I") CountRow(row);
    });
}

void TFInwAdd::showEvent(QShowEvent* e) {
    // The opener must set StocktakingID before showing the window, because the first sheet is read
    // right here with it.
    QDialog::showEvent(e);
    Esz->clear();
    LoadSheet(1);
}

void TFInwAdd::LoadSheet(int n) {
    // Without the blocker, setting the number would raise valueChanged and, with the focus in the
    // box, start a second load inside this one.
    const QSignalBlocker block(Ea);
    Ea->setValue(n);
    SG->ClearRows();
    TDataSet ds;
    // The header row carries its own ID as DoID, so ID <> DoID keeps it off the sheet. Cancelled
    // lines are left out as well.
    const bool ok = OpenQuery(ds, "SELECT ID, Mag, Kod, Nazw, Ka, Sp, Wsk FROM " + Tab("inwent") +
                                      " WHERE DoID = ? AND ID <> DoID AND Anul <> 'T' AND Ark = ? ORDER BY Poz, ID",
                              {StocktakingID, n});
    int row = 0;
    for (; ok && !ds.Eof(); ds.Next(), ++row) {
        // The number shown is the row's place among the lines read; the stored Poz only sets their
        // order.
        const int r = SG->AddRow({QString::number(row + 1), ds.Str("Mag"), ds.Str("Kod"), ds.Str("Nazw"),
                                  FormatQuantity(ds.Float("Ka")), FormatQuantity(ds.Float("Sp")), ds.Str("ID"),
                                  HtmlLink("I", " spisano"), ds.Str("Wsk") == "T" ? QString("✓") : QString()});
        // Both quantities are rounded to 3 decimals before they are compared, so binary noise
        // beyond the kept precision does not colour a line. A count of 2 against a book quantity
        // of 2.5 turns red, a count of 3 turns green.
        const double ka = VariantRound3(ds.Float("Ka")), sp = VariantRound3(ds.Float("Sp"));
        if (QTableWidgetItem* it = SG->item(r, 5))
            it->setBackground(sp < ka ? QColor(255, 204, 204) : sp > ka ? QColor(204, 255, 204) : QColor());
    }
    // The sheet is filled up to 30 numbered rows like the printed one. These rows have no ID,
    // which is how CountRow knows there is nothing to edit; a failed query leaves 30 of them.
    for (; row < StocktakingSheetSize; ++row) SG->AddRow({QString::number(row + 1)});
}

void TFInwAdd::Search() {
    const QString t = Esz->text().trimmed();
    // An empty text is dropped because its pattern would fit any line. A code is matched from its
    // beginning, a name anywhere in it, and the lowest matching sheet is opened; with no match the
    // current sheet stays.
    if (t.isEmpty()) return;
    const bool byCode = CBidx->currentIndex() == 0;
    const QVariant ark = QueryValue("SELECT TOP 1 Ark FROM " + Tab("inwent") +
                                        " WHERE DoID = ? AND ID <> DoID AND Anul <> 'T' AND " + LikeCI(byCode ? "Kod" : "Nazw") +
                                        " ORDER BY Ark, Poz",
                                    {StocktakingID, LikePattern(t, byCode ? LikeMode::StartsWith : LikeMode::Contains)});
    if (ark.isValid() && !ark.isNull()) LoadSheet(ark.toInt());
}

void TFInwAdd::CountRow(int row) {
    const QString id = SG->Cell(row, 6);
    if (id.isEmpty()) return;
    // The proposed text is the shown quantity turned into plain number form, so "1 234,5" is
    // offered as "1234.5". A cancelled box answers no value and changes nothing, which differs
    // from an emptied one, whose text goes on to the number check.
    const std::optional<QString> typed =
        InputBox("Ilość spisana " + SG->Cell(row, 2), "Podaj ilość", Plain(SG->Cell(row, 5)).replace(',', '.').remove(' '));
    if (!typed) return;
    const std::optional<double> q = ParseTypedNumber(*typed);
    if (!q) return ShowNotice(NumberFieldHint);
    // The sheet may have been read some time ago, so the row is looked up first and a vanished
    // line gets its own message.
    if (QueryValue("SELECT COUNT(*) FROM " + Tab("inwent") + " WHERE ID = ?", {id}).toLongLong() == 0)
        return ShowNotice("nie znaleziono pozycji");
    if (!EditStocktakingLine(id, TCountEdit::SetCounted, *q)) return ShowNotice(LastExecError);
    // The whole sheet is read again so that the quantity, the tick and the colour all come from
    // what was stored.
    LoadSheet(Ea->value());
}

// ---- TFInw: the stocktaking screen ----------------------------------------------------------------

TFInw::TFInw(QWidget* parent) : TListWindow(parent) {
    setWindowTitle("Inwentaryzacja");
    resize(1300, 720);
    Lh->setText("<b>Inwentaryzacja</b>");
    Esz->hide();
    // On a header row some columns of the shared table have another meaning: Kod is the state (RO
    // or ZA), and IDd and Rej are shown as the numbers of the PW and RW documents.
    SetColumns({{.field = "Data", .caption = "Data", .width = 90,
                 .format = [](const QVariant& v) { return StoredDateToText(v.toString(), "."); }},
                {.field = "Mag", .caption = "Mag.", .width = MultiWarehouse == "T" ? 50 : 0},
                {.field = "Nazw", .caption = "Nazwa", .width = 260},
                {.field = "Kod", .caption = "S", .width = 30},
                {.field = "IDd", .caption = "Zapisane nadwyżki ( PW )", .width = 150},
                {.field = "Rej", .caption = "Zapisane niedobory ( RW )", .width = 150}});
    DBG->setMaximumHeight(150);
    // The codes in these links are the ones OperationClick tells apart, so a new link needs a
    // branch there. Codes beginning with "DR" go to PrintSheets without a branch of their own.
    Aoper->setText(HtmlLink("DOD", "F5 - Rozpocznij inwentaryzację") + "<br>" + HtmlLink("ZAT", "Zakończ inwentaryzację") +
                   "<br>" + HtmlLink("USU", "Usuń") + "<br>Data  inw. " + HtmlLink("DATA", "zmień") + "<br>" +
                   HtmlLink("EDI", "Wypełnij arkusze spisowe") + "<br>" + HtmlLink("AUT", "Automatycznie wypełnij arkusze") +
                   "<br>" + HtmlLink("CZY", "Wyzeruj zapisane   arkusze") + "<br><b> Arkusze inwentaryzacyjne</b><br>" +
                   HtmlLink("DRU", "Drukuj   arkusze spisowe") + "<br>" + HtmlLink("DRA", "Drukuj arkusz nr ") + "<br>" +
                   HtmlLink("DRC", "Drukuj  czysty arkusz spisowy") + "<br>" + HtmlLink("DRSS", "Tylko stany   spisane") +
                   "<br>" + HtmlLink("DRW", "Wszystkie  pozycje") + "<br>" + HtmlLink("DRD", "Tylko ze stanem > 0") + "<br>" +
                   HtmlLink("DRDS", "Tylko spisane > 0") + "<br>" +
                   HtmlLink("DRN", "Tylko niezgodne") + "<br>" + HtmlLink("DRNI", "Tylko niedobory") + "<br>" +
                   HtmlLink("DRNA", "Tylko  nadwyżki") + "<br>" + HtmlLink("EXP", "Exportuj do EXCEL`a") + "<br>" +
                   HtmlLink("IMP", "Importuj z EXCEL`a"));
    Aoper->show();
    // The operations' own fields beside the list.
    DTz = Named(new QDateEdit(QDate::currentDate()), "DTz");
    DTz->setCalendarPopup(true);
    DTz->setDisplayFormat("dd.MM.yyyy");
    Eark = Named(new QSpinBox, "Eark");
    Eark->setRange(1, 999999);
    CBdrwa = Named(new QCheckBox("Drukuj wartości przy pozycji"), "CBdrwa");
    FilterBar->addWidget(new QLabel("Data  inw."));
    FilterBar->addWidget(DTz);
    FilterBar->addWidget(new QLabel("Arkusz nr"));
    FilterBar->addWidget(Eark);
    FilterBar->addWidget(CBdrwa);
    FilterBar->addStretch(1);

    auto* linesBar = new QHBoxLayout;
    EszL = Named(new QLineEdit, "Esz");
    EszL->setPlaceholderText("Szukaj");
    CBidx = Named(new QComboBox, "CBidx");
    // The position in this list is what counts: 0 sorts and searches by sheet number, 1 by code, 2
    // by name. LoadLines and the search box test these numbers.
    CBidx->addItems({"nr arkusza", "kodu towaru", "nazwy towaru"});
    CBidx->setCurrentIndex(1);
    CBgr = Named(new QComboBox, "CBgr");
    CBpok = Named(new QCheckBox("Tylko wypełnione pozycje"), "CBpok");
    CBpok->setChecked(true);
    TabC = Named(new QTabBar, "TabC");
    // The tabs must stand in the order of TStocktakingTab, because LoadLines casts the tab's index
    // straight to that type.
    for (const char* t : {"WSZYSTKIE", "Nadwyżki", "Niedobory", "Zgodne"}) TabC->addTab(t);
    linesBar->addWidget(EszL);
    linesBar->addWidget(CBidx);
    linesBar->addWidget(new QLabel("Grupa"));
    linesBar->addWidget(CBgr);
    linesBar->addWidget(CBpok);
    linesBar->addWidget(TabC);
    linesBar->addStretch(1);
    Body->addLayout(linesBar);
    auto* buttons = new QHBoxLayout;
    for (const auto& [name, text] : {std::pair{"Bdod", "Dodaj do arkusza"}, std::pair{"Bspis", "Stan spisany"},
                                     std::pair{"Bdods", "+"}, std::pair{"Bzmi", "Zmień Stan"},
                                     std::pair{"BzmiCene", "Zmień Cenę"}}) {
        QPushButton* b = Button(name, text, this);
        buttons->addWidget(b);
        // The click comes long after the loop has ended, so the handler holds its own copy of the
        // name.
        const QString n = name;
        connect(b, &QPushButton::clicked, this, [this, n] {
            if (n == "Bdod") AddPanel();
            else if (n == "Bspis") LineEdit(TCountEdit::SetCounted);
            else if (n == "Bdods") LineEdit(TCountEdit::AddCounted);
            else if (n == "Bzmi") LineEdit(TCountEdit::SetBook);
            else LineEdit(TCountEdit::SetPrice);
        });
    }
    buttons->addStretch(1);
    STi = Named(new QLabel("0"), "STi");
    STwz = Named(new QLabel(FormatAmount(0.0)), "STwz");
    QPushButton* Bsum = Button("Bsum", "Sumuj", this);
    connect(Bsum, &QPushButton::clicked, this, [this] { SumClick(); });
    buttons->addWidget(new QLabel("Pozycji"));
    buttons->addWidget(STi);
    buttons->addWidget(new QLabel("Wartość różnic"));
    buttons->addWidget(STwz);
    buttons->addWidget(Bsum);
    Body->addLayout(buttons);

    auto* lower = new QHBoxLayout;
    DBGp = Named(new QTableView, "DBGp");
    LinesModel = new TSqlRowModel(this);
    // The last two columns have no field and are worked out from Ka, Sp and Ce, so LoadLines must
    // go on selecting those three.
    LinesModel->SetColumns(
        {{.field = "Wsk", .caption = "W", .width = 25, .format = [](const QVariant& v) { return v.toString() == "T" ? QString("✓") : QString(); }},
         {.field = "Ark", .caption = "Ark", .width = 40},
         {.field = "Poz", .caption = "Poz", .width = 40},
         {.field = "Kod", .caption = "Kod towaru", .width = 120},
         {.field = "Nazw", .caption = "Nazwa towaru", .width = 280},
         {.field = "Ka", .caption = "Stan", .width = 80, .align = kRight, .format = [](const QVariant& v) { return FormatQuantity(v); }},
         {.field = "Sp", .caption = "Stan spisany", .width = 80, .align = kRight, .format = [](const QVariant& v) { return FormatQuantity(v); }},
         {.caption = "Różnica", .width = 80, .align = kRight, .text = [](const TSqlRow& r) {
              // Each quantity is rounded to 3 decimals first, and the difference once more,
              // because subtracting two rounded doubles can leave a tiny remainder. The sign is
              // dropped; the tab or the two quantities tell a surplus from a shortage.
              return FormatQuantity(std::fabs(RoundTo(3, VariantRound3(r.Value("Ka")) - VariantRound3(r.Value("Sp")))));
          }},
         {.caption = "Wartość", .width = 90, .align = kRight, .text = [](const TSqlRow& r) {
              // The difference at 3 decimals times the price at 2, rounded to 2: book 10, counted
              // 7.5, price 4.90 gives 2.5 × 4.90 = 12.25. SumClick uses the same formula, so its
              // total agrees with the rows; change both together.
              return FormatAmount(RoundTo(2, VariantRound3(std::fabs(r.Float("Ka") - r.Float("Sp"))) * VariantRound2(r.Value("Ce"))));
          }}});
    DBGp->setModel(LinesModel);
    DBGp->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lower->addWidget(DBGp, 3);

    auto* side = new QVBoxLayout;
    // Add panel.
    PanA = Named(new QGroupBox("Dodanie do arkusza spisowego"), "PanA");
    auto* pa = new QVBoxLayout(PanA);
    pa->addWidget(new QLabel("Jeżeli występuje pozycja spisana z natury której nie ma na arkuszach spisowych\nmożna ją dopisać."));
    auto* pa1 = new QHBoxLayout;
    STa = Named(new QLabel, "STa");
    STp = Named(new QLabel, "STp");
    pa1->addWidget(new QLabel("Arkusz"));
    pa1->addWidget(STa);
    pa1->addWidget(new QLabel("Poz."));
    pa1->addWidget(STp);
    pa->addLayout(pa1);
    Ekod = Named(new QLineEdit, "Ekod");
    AttachAutoComplete(Ekod, &TFkontrol::SLkod);
    Lnaz = Named(new QLabel, "Lnaz");
    Es = Named(new QLineEdit("0"), "Es");
    MakeNumberField(Es);
    pa->addWidget(new QLabel("Kod towaru"));
    pa->addWidget(Ekod);
    pa->addWidget(Lnaz);
    pa->addWidget(new QLabel("Ilość"));
    pa->addWidget(Es);
    auto* pa2 = new QHBoxLayout;
    Bszu = Button("Bszu", "F3 -Szukaj", PanA);
    QPushButton* Bdodtow = Button("Bdodtow", "Dodaj nowy", PanA);
    QPushButton* Bdoda = Button("Bdoda", "Dodaj", PanA);
    pa2->addWidget(Bszu);
    pa2->addWidget(Bdodtow);
    pa2->addWidget(Bdoda);
    pa->addLayout(pa2);
    auto* zamA = Named(new TLinkLabel(HtmlLink("Z", "zamknij")), "LzamA");
    pa->addWidget(zamA);
    connect(Bdoda, &QPushButton::clicked, this, [this] { AddLineClick(); });
    // The goods window is reached by name and through named fields, so no type of it is needed
    // here. It hands back an ID, from which the code and name are read; only the code is used when
    // the line is added, the name is there for the user to check.
    connect(Bszu, &QPushButton::clicked, this, [this] {
        QDialog* f = EnsureForm("TFtowar");
        if (!f) return ShowNotice(NotAvailableText("TFtowar"));
        SetField(f, "PickMode", true);
        if (ShowModal(f) != QDialog::Accepted) return;
        const QString id = Field(f, "ChosenId").toString();
        TDataSet g;
        if (OpenQuery(g, "SELECT Kod, Nazw FROM " + Tab("towary") + " WHERE ID = ?", {id}) && !g.Eof()) {
            Ekod->setText(g.Str("Kod"));
            Lnaz->setText(g.Str("Nazw"));
        }
        Es->setFocus();
    });
    connect(Bdodtow, &QPushButton::clicked, this, [this] {
        QDialog* f = EnsureForm("TFtowarAdd");
        if (!f) return ShowNotice(NotAvailableText("TFtowarAdd"));
        SetField(f, "OpenMode", "N");
        if (ShowModal(f) == QDialog::Accepted) {
            // The new card's code and name, read back by its ID.
            TDataSet g;
            if (OpenQuery(g, "SELECT Kod, Nazw FROM " + Tab("towary") + " WHERE ID = ?", {Field(f, "RecordID").toString()}) &&
                !g.Eof()) {
                Ekod->setText(g.Str("Kod"));
                Lnaz->setText(g.Str("Nazw"));
            }
        }
        Es->setFocus();
    });
    // Close panel.
    PanZ = Named(new QGroupBox("Zakończenie inwentaryzacji"), "PanZ");
    auto* pz = new QVBoxLayout(PanZ);
    pz->addWidget(new QLabel("Funkcja :\nAutomatycznie zapisuje rozbieżności jako nadwyżki i niedobory.\nPo zaznaczeniu opcji "
                             "automatycznego wystawienia dokumentów\nPW i RW program wystawi ( PW dla nadwyżek) i ( RW dla "
                             "niedoborów ) \ndostosowując stany kartoteki do stanów wpisanych na arkuszach spisowych"));
    CBpwrw = Named(new QCheckBox("Automatycznie wypełnić dokumenty PW- nadwyżki i RW - niedobory"), "CBpwrw");
    CBpwrw->setChecked(true);
    pz->addWidget(CBpwrw);
    CBPW = Named(new QComboBox, "CBPW");
    CBRW = Named(new QComboBox, "CBRW");
    auto* pz1 = new QHBoxLayout;
    pz1->addWidget(new QLabel("Rejestr PW"));
    pz1->addWidget(CBPW);
    pz1->addWidget(new QLabel("Rejestr RW"));
    pz1->addWidget(CBRW);
    pz->addLayout(pz1);
    PBarZ = Named(new QProgressBar, "PBarZ");
    PBarZ->setRange(0, 100);
    pz->addWidget(PBarZ);
    QPushButton* Bzatw = Button("Bzatw", "Wykonaj", PanZ);
    pz->addWidget(Bzatw);
    auto* zamZ = Named(new TLinkLabel(HtmlLink("Z", "zamknij")), "LzamZ");
    pz->addWidget(zamZ);
    connect(Bzatw, &QPushButton::clicked, this, [this] { CloseClick(); });
    // Import panel.
    Panimp = Named(new QGroupBox("Import pozycji z arkusza Excel"), "Panimp");
    auto* pi = new QVBoxLayout(Panimp);
    auto* pi1 = new QHBoxLayout;
    Epl = Named(new QLineEdit, "Epl");
    QPushButton* Bpl = Button("Bpl", "wybierz", Panimp);
    pi1->addWidget(Epl);
    pi1->addWidget(Bpl);
    pi->addLayout(pi1);
    auto* pi2 = new QHBoxLayout;
    Eiw1 = Named(new QSpinBox, "Eiw1");
    Eiw2 = Named(new QSpinBox, "Eiw2");
    for (QSpinBox* s : {Eiw1, Eiw2}) {
        s->setRange(1, 1000000);
        s->setValue(1);
    }
    pi2->addWidget(new QLabel("Wiersze"));
    pi2->addWidget(Eiw1);
    pi2->addWidget(Eiw2);
    pi->addLayout(pi2);
    pi->addWidget(new QLabel("Kod towaru      Ilość                  Mag."));
    auto* pi3 = new QHBoxLayout;
    Eimp1 = Named(new QLineEdit("A"), "Eimp1");
    Eimp2 = Named(new QLineEdit("B"), "Eimp2");
    Eimp3 = Named(new QLineEdit("C"), "Eimp3");
    for (QLineEdit* e : {Eimp1, Eimp2, Eimp3}) pi3->addWidget(e);
    pi->addLayout(pi3);
    QPushButton* Bimp = Button("Bimp", "Importuj", Panimp);
    pi->addWidget(Bimp);
    PBar = Named(new QProgressBar, "PBar");
    PBar->setRange(0, 100);
    pi->addWidget(PBar);
    auto* zamI = Named(new TLinkLabel(HtmlLink("Z", "zamknij")), "HTMLabel5");
    pi->addWidget(zamI);
    connect(Bimp, &QPushButton::clicked, this, [this] { ImportClick(); });
    connect(Bpl, &QPushButton::clicked, this, [this] {
        Fkontrol->OpenD.Filter = "Excel |*.xls;*.xlsx;*.csv";
        Fkontrol->OpenD.FileName.replace('/', '_');
        if (Fkontrol->OpenD.Execute()) Epl->setText(Fkontrol->OpenD.FileName);
    });
    for (TLinkLabel* z : {zamA, zamZ, zamI})
        connect(z, &TLinkLabel::LinkClicked, this, [this] { ShowPanel(nullptr); });
    // The three panels share one place at the side and start hidden; ShowPanel shows one and hides
    // the others.
    for (QGroupBox* g : {PanA, PanZ, Panimp}) {
        g->hide();
        g->setMaximumWidth(420);
        side->addWidget(g);
    }
    side->addStretch(1);
    lower->addLayout(side, 1);
    Body->addLayout(lower, 1);

    // The positions are read once the user stops on the lines (not between the moves of a key
    // held down, nor within the click that read them).
    positionsTimer_ = new QTimer(this);
    positionsTimer_->setSingleShot(true);
    positionsTimer_->setInterval(100);
    // The run number is read when the timer fires, not when it is set up, so the work is tied to
    // the list on screen at that moment.
    connect(positionsTimer_, &QTimer::timeout, this, [this] { ReadPositionsWhenIdle(linesRun_); });
    // Qt gives a view a new selection model when another model is set on it, so a later setModel
    // on DBG would cut this connection without any warning.
    connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { LoadLines(); });
    connect(TabC, &QTabBar::currentChanged, this, [this] { LoadLines(); });
    // For the two combo boxes activated is raised by the user's choice alone, so filling the group
    // list in FormShow does not reload the lines each time.
    connect(CBidx, &QComboBox::activated, this, [this] { LoadLines(); });
    connect(CBgr, &QComboBox::activated, this, [this] { LoadLines(); });
    connect(CBpok, &QCheckBox::clicked, this, [this] { LoadLines(); });
    connect(EszL, &QLineEdit::textEdited, this, [this](const QString& t) {
        // The box's colour set when it changes (a style sheet set again polishes the box anew).
        const QString sheet = t.isEmpty() ? QString() : QString("background: rgb(204, 255, 204)");
        if (EszL->styleSheet() != sheet) EszL->setStyleSheet(sheet);
        // A name search is a filter, so the lines are read again even when the box has been
        // emptied, which takes the filter off. A sheet or code search just moves the selection,
        // and an emptied box leaves it where it is.
        if (CBidx->currentIndex() == 2) return LoadLines();
        if (t.isEmpty()) return;
        if (CBidx->currentIndex() == 0) {
            // A sheet far down the lines: its first line found by the database, the lines before
            // it counted, not read.
            int r = LinesModel->Locate("Ark", t, LinesModel->rowCount());
            if (r < 0 && !LinesModel->AtEnd()) r = ShowFirstSheet(*LinesModel, t);
            if (r >= 0) DBGp->selectRow(r);
            return;
        }
        // A code far down the lines: the first in the code order found by the database, the
        // lines before it counted, not read.
        int r = LinesModel->Locate("Kod", t, LinesModel->rowCount());
        if (r < 0 && !LinesModel->AtEnd()) r = ShowFirstCode(*LinesModel, t);
        if (r >= 0) DBGp->selectRow(r);
    });
    connect(DBGp, &QTableView::doubleClicked, this, [this] { LineEdit(TCountEdit::SetCounted); });
}

void TFInw::ReadPositionsWhenIdle(quint64 run) {
    // Passes queue themselves one after another, so each checks that its list is still current.
    // LoadLines raises linesRun_, which ends an old chain at its next pass, as does hiding the
    // window or clearing the list.
    if (run != linesRun_ || !isVisible() || LinesModel->Sql().isEmpty()) return;
    // A step at a time (a pass of a step of lines down the code order's index), as many as fit in
    // a pass of a couple of milliseconds, the keys and paints going between.
    constexpr qint64 passNs = 2'000'000;
    const TOrderedList list = OrderedListOf(LinesModel->Sql(), LinesModel->Params());
    QElapsedTimer pass;
    pass.start();
    bool more = false;
    // At least one step is done however slow it is, so the work moves on in every pass; the time
    // is checked only between steps.
    do more = PrepareOrderedPositionsPart(list, 1, LinesModel->Tag);
    while (more && pass.nsecsElapsed() < passNs);
    // A zero-delay timer puts the next pass behind the events already waiting. Giving this as the
    // context drops the pass if the window is destroyed first.
    if (more) QTimer::singleShot(0, this, [this, run] { ReadPositionsWhenIdle(run); });
}

void TFInw::FormShow() {
    if (dane) {
        CBgr->clear();
        dane->FillDictionaryCombo(CBgr, "GT");
        // The leading "-->" marks the entry that means no group filter; LoadLines tests for that
        // prefix, not for the whole text.
        CBgr->insertItem(0, "-->Wszystkie");
        CBgr->setCurrentIndex(0);
        for (auto [combo, kind] : {std::pair{CBPW, "PW"}, std::pair{CBRW, "RW"}}) {
            // Register lists already filled are kept, and so is the user's choice in them. With no
            // register of the kind, one is ensured and offered, and a single entry is selected so
            // that closing needs no extra choice.
            if (combo->count() > 0) continue;
            dane->FillRegisterCombo(combo, kind);
            if (combo->count() == 0 && dane->EnsureDocumentRegister(kind, kind)) combo->addItem(kind);
            if (combo->count() == 1) combo->setCurrentIndex(0);
        }
    }
    // Covers the case without the data module, or with no register obtained: the kind itself
    // becomes the symbol, so the lists are not left empty.
    for (auto [combo, kind] : {std::pair{CBPW, "PW"}, std::pair{CBRW, "RW"}})
        if (combo->count() == 0) combo->addItem(kind);
    Refresh();
}

void TFInw::LoadList() {
    QVariantList p;
    const QString headers = StocktakingHeadersCondition(p);
    // When the headers cannot be looked up, the old list is cleared instead of left standing;
    // LoadLines then finds no selected header and clears the lower grid too.
    if (headers.isEmpty()) {
        Model->Clear();
        return LoadLines();
    }
    Model->SetQuery("SELECT ID, Data, Mag, Nazw, Kod, IDd, Rej FROM " + Tab("inwent") + " WHERE " + headers +
                        " AND Anul <> 'T' ORDER BY Data DESC, ID DESC",
                    p);
    Model->CountAfterPaint([this](qint64 n) { setWindowTitle("Inwentaryzacje [" + TSqlRowModel::CountText(n) + "]"); });
    // Called directly because reloading the upper list need not raise a change of its current row,
    // and the lines would then still belong to the previous selection.
    LoadLines();
}

bool TFInw::NeedHeader() const {
    // Shows the notice itself, so callers just return when it answers false.
    if (!HeaderId().isEmpty()) return true;
    ShowNotice("Nie wybrano inwentaryzacji");
    return false;
}

bool TFInw::Closed() const {
    // Reads the state from the row on screen, which may be out of date if another station has
    // closed the stocktaking since. It serves early messages; CloseStocktaking makes the binding
    // check.
    const int r = CurrentRow();
    return r >= 0 && Model->Row(r).Str("Kod") == "ZA";
}

QString TFInw::HeaderName() const {
    const int r = CurrentRow();
    return r >= 0 ? Model->Row(r).Str("Nazw") : QString();
}

void TFInw::LoadLines() {
    // Both steps come before any return: they cancel position reading for the list about to be
    // replaced, including when the new list is empty.
    ++linesRun_;
    positionsTimer_->stop();
    const QString id = HeaderId();
    if (id.isEmpty()) {
        LinesModel->Clear();
        STi->setText("0");
        return;
    }
    // Each condition added below must append its value to p at the same moment, as the values are
    // matched to the question marks by position. ShowFirstSheet depends on the text starting with
    // "SELECT " and on ID, Ark and Poz being selected.
    QString sql = "SELECT ID, Wsk, Ark, Poz, Kod, Nazw, Ka, Sp, Ce, Gr FROM " + Tab("inwent") + " WHERE DoID = ? AND ID <> DoID";
    QVariantList p{id};
    const auto tab = static_cast<TStocktakingTab>(TabC->currentIndex());
    sql += StocktakingTabCondition(tab);
    // With the box unticked, lines already marked "T" are left out; KeptLineCount gets the same
    // setting below, so that the count and the list describe the same lines.
    if (!CBpok->isChecked()) sql += kUncountedLineCondition;
    // Records that a group or name narrows the list. The header's kept counts know nothing of
    // either, so they may not stand for the length of a filtered list.
    bool filtered = false;
    if (!CBgr->currentText().startsWith("-->") && !CBgr->currentText().isEmpty()) {
        sql += " AND Gr = ?";
        p << CBgr->currentText();
        filtered = true;
    }
    if (CBidx->currentIndex() == 2 && !EszL->text().isEmpty()) {
        sql += " AND " + LikeCI("Nazw");
        p << LikePattern(EszL->text(), LikeMode::Contains);
        filtered = true;
    }
    // Each order ends with ID so that lines with equal codes, names or places have one fixed
    // sequence, without which paging and counting to a row could skip or repeat lines.
    sql += " AND Anul <> 'T' ORDER BY " + QString(CBidx->currentIndex() == 0 ? "Ark, Poz, ID" : CBidx->currentIndex() == 1 ? "Kod, ID" : "Nazw, ID");
    // The header's kept count of the tab comes first: a tab it keeps empty (the surplus and the
    // agreeing ones of a stocktaking being counted) is not read at all, nor under a filter; any
    // other tab's page is read down the index of its own lines in the order shown.
    const qint64 kept = KeptLineCount(id, tab, CBpok->isChecked());
    // Only an exact 0 stops here. A value of -1 means the count is not known, and the lines are
    // then read as usual.
    if (kept == 0) {
        LinesModel->Clear();
        STi->setText("0");
        return;
    }
    LinesModel->SetQuery(sql, p);
    // Lines beyond the first page in the code order are sought by their code far down.
    if (CBidx->currentIndex() == 1 && !LinesModel->AtEnd() &&
        DialectOfTag(LinesModel->Tag) == SqlDialect::SQLite)
        positionsTimer_->start();
    // A tab whose lines fit in the first page is counted by it; a longer one by the header's kept
    // counts of the tab, or by the database under a group or name filter (or a header that keeps
    // no counts).
    qint64 n = LinesModel->AtEnd() ? LinesModel->rowCount() : -1;
    // A list held whole in the first page gives its own row count. Otherwise an unfiltered list
    // takes the kept count, and where that is -1, or a filter is on, TotalCount is asked.
    if (n < 0 && !filtered) n = kept;
    STi->setText(QString::number(n < 0 ? LinesModel->TotalCount() : n));
}

void TFInw::ShowPanel(QGroupBox* panel) {
    // Passing a null pointer matches no panel and so hides all three, which is what the close
    // links use.
    for (QGroupBox* g : {PanA, PanZ, Panimp}) g->setVisible(g == panel);
}

void TFInw::StartStocktaking() {
    // Inside this class the bare name StartStocktaking means this method; the function that writes
    // the stocktaking is called by the start window. The fields are set before the window opens,
    // so they hold the proposed values when it appears.
    auto* f = qobject_cast<TFpan*>(EnsureForm("TFpan"));
    if (!f) return ShowNotice(NotAvailableText("DOD"));
    f->DTP->setDate(QDate::currentDate());
    f->En->setText("Inwentaryzacja na koniec roku");
    f->CBm->setCurrentIndex(-1);
    f->PBar->setValue(0);
    if (ShowModal(f) == QDialog::Accepted) {
        Refresh();
        // The selection comes after the refresh, because the new header is not in the list until
        // it has been read again.
        SelectId(f->StartedID);
    }
}

void TFInw::CloseClick() {
    if (!NeedHeader()) return;
    // The register symbols are required only when documents are to be issued; without them the
    // stocktaking can be closed with both lists empty.
    if (CBpwrw->isChecked() && CBPW->currentText().isEmpty()) return MH("Brak symbolu rejestru", CBPW);
    if (CBpwrw->isChecked() && CBRW->currentText().isEmpty()) return MH("Brak symbolu rejestru", CBRW);
    // A stocktaking is closed once: its differences are already on the cards.
    if (Closed()) return ShowNotice(kStocktakingClosedText);
    if (AskYesNoDefaultNo("Zakonczyć inwentaryzację  " + HeaderName() + " ?") != mrYes) return;
    TStocktakingClose c;
    c.documents = CBpwrw->isChecked();
    c.regPW = CBPW->currentText();
    c.regRW = CBRW->currentText();
    PBarZ->setValue(0);
    BusyCursorOn();
    const TStocktakingCloseResult r = CloseStocktaking(HeaderId(), c, [this](int v) { PBarZ->setValue(v); });
    BusyCursorOff();
    // On a failure the panel stays open with its settings, so the user can correct them and try
    // again. After success the list is refreshed to show the new state and the document numbers.
    if (!r.ok) return ShowNotice(r.error);
    ShowNotice("Zakonczono");
    PanZ->hide();
    Refresh();
}

void TFInw::DeleteClick() {
    if (!NeedHeader()) return;
    if (Closed()) ShowNotice("Uwaga! inwentaryzacja była już zakończona");
    if (AskYesNoDefaultNo("Usunąć inwentaryzację  " + HeaderName() + " ?") != mrYes) return;
    if (!DeleteStocktaking(HeaderId())) ShowNotice(LastExecError);
    Refresh();
}

void TFInw::AutoFillClick() {
    if (!NeedHeader()) return;
    if (Closed()) ShowNotice("Uwaga! inwentaryzacja była już zakończona");
    if (AskYesNoDefaultNo("Wypełnić automatycznie inwentaryzację  " + HeaderName() + " ?") != mrYes) return;
    // On failure the grid is left as it is; on success the lines are read again, since the fill
    // changes quantities and with them the tab a line belongs to.
    if (!AutoFillCounts(HeaderId())) return ShowNotice(LastExecError);
    ShowNotice("Wykonano");
    LoadLines();
}

void TFInw::ClearClick() {
    if (!NeedHeader()) return;
    if (Closed()) ShowNotice("Uwaga! inwentaryzacja była już zakończona");
    if (AskYesNoDefaultNo("Czyścić arkusze inwentaryzacyjne  " + HeaderName() + " ?") != mrYes) return;
    if (!ClearCounts(HeaderId())) return ShowNotice(LastExecError);
    ShowNotice("Wykonano");
    LoadLines();
}

void TFInw::ChangeDateClick() {
    if (!NeedHeader()) return;
    // The new date is taken from the field above the list, not asked for here, so the question
    // repeats it for the user to check.
    if (AskYesNoDefaultNo("Zmienić datę inwentaryzacji na " + DTz->date().toString("dd MMM yyyy")) != mrYes) return;
    if (!ChangeStocktakingDate(HeaderId(), DTz->date())) ShowNotice(LastExecError);
    // The list is sorted by date, so the changed stocktaking may move to another place in it.
    Refresh();
}

void TFInw::OpenSheets() {
    if (!NeedHeader()) return;
    QDialog* f = EnsureForm("TFInwAdd");
    if (!f) return ShowNotice(NotAvailableText("EDI"));
    // Must come before ShowModal, because the sheet window reads its first sheet while it is being
    // shown.
    SetField(f, "StocktakingID", HeaderId());
    ShowModal(f);
    // Counts are stored line by line inside that window, so the lines are read again whatever way
    // it was closed.
    LoadLines();
}

void TFInw::LineEdit(TCountEdit edit) {
    const QModelIndex cur = DBGp->currentIndex();
    const int row = cur.isValid() ? cur.row() : -1;
    const QString id = row >= 0 ? LinesModel->Id(row) : QString();
    if (id.isEmpty()) {
        return ShowNotice(edit == TCountEdit::SetCounted ? "Zaznacz pozycję w której chcesz wpisać spisany stan"
                          : edit == TCountEdit::SetPrice ? "Zaznacz pozycję w której chcesz zmienić cenę w kartotece"
                                                         : "Zaznacz pozycję w której chcesz zmienić stan kartoteki");
    }
    // The row is taken before the input box opens, so the code and the proposed value belong to
    // the line whose ID will be edited.
    const TSqlRow r = LinesModel->Row(row);
    const QString kod = r.Str("Kod");
    std::optional<QString> typed;
    // Three edits propose the present value because the typed number replaces it. AddCounted
    // proposes 0 and shows the present count in brackets, since its number is added: with 5
    // counted, typing 3 is meant to give 8.
    switch (edit) {
        case TCountEdit::SetCounted: typed = InputBox("Stan spisany " + kod, "Podaj ilość", FormatQuantity(r.Value("Sp"))); break;
        case TCountEdit::SetBook: typed = InputBox(kod, "Stan w kartotece", FormatQuantity(r.Value("Ka"))); break;
        case TCountEdit::AddCounted: typed = InputBox(kod, "Dodaj do spisu ( " + FormatQuantity(r.Value("Sp")) + " )", "0"); break;
        case TCountEdit::SetPrice: typed = InputBox(kod, "Cena w kartotece", FormatAmount(r.Value("Ce"))); break;
    }
    if (!typed) return;
    const std::optional<double> v = ParseTypedNumber(*typed);
    if (!v) return ShowNotice(NumberFieldHint);
    if (!EditStocktakingLine(id, edit, *v)) return ShowNotice(LastExecError);
    LinesModel->Refresh();
    // The line is found again by ID because an edit can move it: a changed count may put it in
    // another tab, and a line now counted leaves a list of uncounted ones. It is then no longer
    // found, and no row is selected.
    const int again = LinesModel->RowOfId(id);
    if (again >= 0) DBGp->selectRow(again);
}

void TFInw::AddPanel() {
    if (!NeedHeader()) return;
    Ekod->clear();
    Es->setText("0");
    Lnaz->clear();
    // The sheet and place are only shown as a proposal. AddLineClick does not pass them on, so
    // these labels do not decide where the line is stored.
    const auto [ark, poz] = NextSheetPlace(HeaderId());
    STa->setText(QString::number(ark));
    STp->setText(QString::number(poz));
    ShowPanel(PanA);
}

void TFInw::AddLineClick() {
    if (!NeedHeader()) return;
    if (Ekod->text().trimmed().isEmpty()) return ShowNotice("Należy podać kod towaru");
    // An emptied quantity box counts as 0, while text that is no number is refused with the focus
    // back on the box.
    const std::optional<double> q = ParseTypedNumber(Es->text().isEmpty() ? QString("0") : Es->text());
    if (!q) return MH(NumberFieldHint, Es);
    const TStocktakingResult r = AddStocktakingLine(HeaderId(), Ekod->text().trimmed(), *q);
    if (!r.ok) return ShowNotice(r.error);
    PanA->hide();
    LoadLines();
}

void TFInw::SumClick() {
    if (!NeedHeader()) return;
    double sum = 0;
    // Surpluses and shortages both add to the sum, as the difference is taken without its sign:
    // 12.25 short and 5.00 over make 17.25, not 7.25. The running total is rounded at each line to
    // keep binary noise from building up, and it covers the list as currently filtered.
    LinesModel->ForEachRow([&](const TSqlRow& r) {
        sum = VariantRound2(sum + RoundTo(2, VariantRound3(std::fabs(r.Float("Ka") - r.Float("Sp"))) * VariantRound2(r.Value("Ce"))));
        return true;
    });
    STwz->setText(FormatAmount(sum));
}

void TFInw::ExportToExcel() {
    const QStringList captions = StocktakingExportCaptions();
    const QList<QStringList> rows = StocktakingExportRows(HeaderId());
    // One row more than the data, as row 0 holds the captions and line r of the stocktaking goes
    // to row r + 1. The model takes ownership of the items put into it.
    QStandardItemModel m(int(rows.size()) + 1, 30);
    for (int c = 0; c < captions.size(); ++c) m.setItem(0, c, new QStandardItem(captions[c]));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) m.setItem(r + 1, c, new QStandardItem(rows[r][c]));
    ExportGridToExcel(&m, "Inwentaryzacja.xls", 1, 0, 0);
}

void TFInw::ImportClick() {
    if (!NeedHeader()) return;
    if (Epl->text().trimmed().isEmpty()) return MH("Wprowadż nazwę pliku", Epl);
    // Both row boxes start at 1, so equal numbers often mean the range was never set. A one-row
    // import is still possible after a yes.
    if (Eiw1->value() == Eiw2->value() &&
        AskYesNoDefaultNo("Czy poprawnie wprowadzono liczbę wierszy do importu ?") != mrYes)
        return;
    if (!QFileInfo::exists(Epl->text().trimmed())) return MH("Nie znaleziono pliku", Epl);
    if (Eimp1->text().trimmed().isEmpty()) return MH("Należy podać kod towaru", Eimp1);
    QString error;
    const QList<TCountRow> rows = ReadCountRows(Epl->text().trimmed(), Eiw1->value(), Eiw2->value(), Eimp1->text(),
                                                Eimp2->text(), Eimp3->text(), &error);
    // A file that cannot be read stops here, before anything has been written.
    if (!error.isEmpty())
        return ShowNotice("Nie można importować z pliku Excela, Sprawdż czy jest zainstalowany program Excel\r\r" + error);
    PBar->setValue(0);
    BusyCursorOn();
    const TCountImportResult r = ImportCounts(HeaderId(), rows, [this](int v) { PBar->setValue(v); });
    BusyCursorOff();
    // An import is refused as a whole, so after an error no quantity was added and the corrected
    // file can be imported again without counting anything twice.
    if (!r.ok) return ShowNotice(r.error);
    // The codes not found, shown together once.
    if (!r.notFound.isEmpty()) {
        // Codes not found do not undo the import; the other rows have been added. At most 30 are
        // listed: with 45 of them the message shows 30 and then "… (45)", the total and not the
        // remainder.
        QStringList shown = r.notFound.mid(0, 30);
        if (r.notFound.size() > 30) shown << "… (" + QString::number(r.notFound.size()) + ")";
        ShowNotice(shown.join("\r"));
    }
    Panimp->hide();
    LoadLines();
}

void TFInw::PrintSheets(const QString& code) {
    const QString id = HeaderId();
    // An empty sheet belongs to no stocktaking, so it is printed before a selection is asked for.
    if (code == "DRC") return PrintStocktakingSheet(QString(), QString(), QString(), true);
    if (!NeedHeader()) return;
    const int row = CurrentRow();
    const QString mag = Model->Row(row).Str("Mag");
    if (code == "DRU") {
        // The highest sheet number sets how many are printed, one call a sheet. A stocktaking
        // without lines gives NULL, which reads as 0, so the loop prints nothing.
        const QVariant top = QueryValue("SELECT MAX(Ark) FROM " + Tab("inwent") + " WHERE DoID = ? AND ID <> DoID AND Anul <> 'T'", {id});
        for (int s = 1; s <= top.toInt(); ++s) PrintStocktakingSheet(id, QString::number(s), mag, false);
        return;
    }
    if (code == "DRA") {
        const int n = Eark->value();
        // The sheet number is typed freely, so it is checked against the live lines first, and a
        // number beyond the last sheet gives a message instead of an empty print.
        if (QueryValue("SELECT COUNT(*) FROM " + Tab("inwent") + " WHERE DoID = ? AND ID <> DoID AND Anul <> 'T' AND Ark = ?", {id, n})
                .toLongLong() == 0)
            return ShowNotice("Nie ma arkusza nr " + QString::number(n) + " w wybranej inwentaryzacji");
        return PrintStocktakingSheet(id, QString::number(n), mag, false);
    }
    static const QMap<QString, QString> captions{{"DRW", "Wszystkie pozycje"},       {"DRD", "Tylko ze stanem > 0"},
                                                 {"DRDS", "Tylko spisane > 0"},
                                                 {"DRN", "Tylko niezgodne pozycje"}, {"DRNA", "Tylko nadwyżki"},
                                                 {"DRNI", "Tylko niedobory"},        {"DRSS", "Stany spisane"}};
    // The code itself goes along with the caption, so the report picks its lines by the code. A
    // new report link needs an entry in captions too, or its title comes out empty.
    PrintStocktakingReport(id, mag, StoredDateToLongText(Model->Row(row).Str("Data")), code, captions.value(code),
                           CBdrwa->isChecked(), true);
}

void TFInw::keyPressEvent(QKeyEvent* e) {
    // F3 picks goods while a line is being added, else searches the lines; Enter in the lines
    // enters the counted quantity.
    if (e->key() == Qt::Key_F3) {
        // Goes through the button's click, so the key and the button share one path to the goods
        // window.
        if (PanA->isVisible()) Bszu->click();
        else EszL->setFocus();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && DBGp->hasFocus())
        return LineEdit(TCountEdit::SetCounted);
    TListWindow::keyPressEvent(e);
}

void TFInw::OperationClick(const QString& code) {
    // The test for "DR" stands last as a catch-all for the prints, and an unknown code does
    // nothing. An exact code that begins with "DR" would have to be tested before it.
    if (code == "DOD") StartStocktaking();
    else if (code == "ZAT") {
        if (NeedHeader()) ShowPanel(PanZ);
    } else if (code == "USU") DeleteClick();
    else if (code == "DATA") ChangeDateClick();
    else if (code == "EDI") OpenSheets();
    else if (code == "AUT") AutoFillClick();
    else if (code == "CZY") ClearClick();
    else if (code == "EXP") ExportToExcel();
    else if (code == "IMP") ShowPanel(Panimp);
    else if (code.startsWith("DR")) PrintSheets(code);
}

}  // namespace trovela
