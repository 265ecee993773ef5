/*
 * Shows one week as seven fixed rows, Monday to Sunday, with either the planned contacts or the
 * reports of contacts made. ShowWeek works out the days from WeekDate, labels the rows and marks
 * the calendar; FillWeek then reads the entries and writes the text of each day. Changing the
 * operator or the kind of entry needs only FillWeek, while another week goes through ShowWeek.
 * Links in the text carry a letter and a record id, which GridLink uses to open the client, the
 * contact editor or the plan editor.
 */
#include "clients/crm/TFplantyg.h"

#include <QCalendarWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "clients/crm/CrmRecords.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "shell/Commands.h"
#include "shell/DesktopQueries.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
const QColor WeekendRowColour(207, 255, 175);
// Plan entries use one-letter kinds and reports the same letters with a leading "w", so "t" and
// "wt" share picture 50. Other values get 21.
int Picture(const QString& kind) {
    if (kind == "w" || kind == "ww") return 49;
    if (kind == "t" || kind == "wt") return 50;
    if (kind == "m" || kind == "wm") return 4;
    if (kind == "s" || kind == "ws") return 19;
    return 21;
}
QString Brown(const QString& text) {
    return "<IND x=\"50\"><FONT COLOR=\"#CC9933\">" + HtmlText(VariantToStrFlat(text)) +
           "</FONT></IND><BR>";
}
}  // namespace

TFplantyg::TFplantyg(QWidget* parent) : QDialog(parent) {
    setObjectName("TFplantyg");
    setWindowTitle("Plan tygodniowy");
    setWindowState(Qt::WindowMaximized);
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    L1 = new QLabel("<b>Plan kontaktów</b>", this);
    L1->setObjectName("L1");
    Bprev = new QPushButton("<", this);
    Bprev->setObjectName("Bprev");
    Ltyd = new QLabel(this);
    Ltyd->setObjectName("Ltyd");
    Bnext = new QPushButton(">", this);
    Bnext->setObjectName("Bnext");
    Bplan = new QPushButton("Zaplanuj", this);
    Bplan->setObjectName("Bplan");
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    top->addWidget(L1);
    top->addStretch(1);
    for (QWidget* w :
         {static_cast<QWidget*>(Bprev), static_cast<QWidget*>(Ltyd), static_cast<QWidget*>(Bnext)})
        top->addWidget(w);
    top->addStretch(1);
    top->addWidget(Bplan);
    top->addWidget(Bkon);
    v->addLayout(top);
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    MC = new QCalendarWidget(this);
    MC->setObjectName("MC");
    MC->setFirstDayOfWeek(Qt::Monday);
    MC->setMaximumWidth(260);
    left->addWidget(MC);
    auto* what = new QGroupBox(" Co pokazać ", this);
    auto* wl = new QVBoxLayout(what);
    Rp = new QRadioButton("Plany", what);
    Rp->setObjectName("Rp");
    Rw = new QRadioButton("Raporty w kontaktów", what);
    Rw->setObjectName("Rw");
    Rp->setChecked(true);
    wl->addWidget(Rp);
    wl->addWidget(Rw);
    left->addWidget(what);
    auto* who = new QGroupBox(" U operatora ", this);
    auto* ol = new QVBoxLayout(who);
    LB = new QListWidget(who);
    LB->setObjectName("LB");
    ol->addWidget(LB);
    left->addWidget(who, 1);
    row->addLayout(left);
    SG = new TLinkTable(this);
    SG->setObjectName("SG");
    SG->SetColumns(
        {{"Dzień", 80, true}, {"Klient i opis", 600, true}, {"Plany wizyt pozostałych osób", 0}});
    // The seven rows are made once and only overwritten afterwards. Row 0 is Monday, and ShowWeek
    // and FillWeek both rely on that.
    for (int i = 0; i < 7; ++i) SG->AddRow({});
    row->addWidget(SG, 1);
    v->addLayout(row, 1);

    LB->addItem("WSZYSCY");
    if (dane)
        for (const UserEntry& u : dane->LVu)
            if (u.NA != "N" && u.TU != "H" && u.UP != "4") LB->addItem(u.Alias);
    LB->setCurrentRow(0);

    connect(Bprev, &QPushButton::clicked, this, [this] {
        WeekDate = WeekDate.addDays(-7);
        ShowWeek();
    });
    connect(Bnext, &QPushButton::clicked, this, [this] {
        WeekDate = WeekDate.addDays(7);
        ShowWeek();
    });
    connect(MC, &QCalendarWidget::clicked, this, [this](const QDate& d) {
        WeekDate = d;
        ShowWeek();
    });
    connect(Bplan, &QPushButton::clicked, this, [this] { Plan(); });
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    // The two buttons exclude each other, so a change of either one toggles Rp and this single
    // connection is enough. It is made after Rp was checked, so it does not run while the window
    // is being built.
    connect(Rp, &QRadioButton::toggled, this, [this] {
        const QString t = Rp->isChecked() ? "Plan kontaktów" : "Raport kontaktów";
        L1->setText("<b>" + t + "</b>");
        setWindowTitle(t);
        FillWeek();
    });
    connect(LB, &QListWidget::itemClicked, this, [this] {
        // Row 0 is "WSZYSCY". It gives an empty Operator, for which FillWeek adds no condition.
        Operator = LB->currentRow() <= 0 ? QString() : LB->currentItem()->text();
        FillWeek();
    });
    connect(SG, &TLinkTable::LinkClicked, this,
            [this](const QString& code, int) { GridLink(code); });
}

void TFplantyg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them avoids reading the week again each time.
    if (!event->spontaneous()) ShowWeek();
}

void TFplantyg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Leaves 100 pixels for the day column and the margins, but never makes the text column
    // narrower than 200: a grid 900 wide gives 800, one 250 wide gives 200.
    SG->setColumnWidth(1, qMax(200, SG->width() - 100));
}

void TFplantyg::ShowWeek() {
    const int d = WeekDate.dayOfWeek();
    // dayOfWeek counts Monday as 1. For a Wednesday d is 3, so Days[0] lies two days earlier and
    // Days[6] four days later. Any day of the week thus leads to the same seven days.
    for (int i = 1; i <= 7; ++i) Days[i - 1] = WeekDate.addDays(i - d);
    Ltyd->setText("Tydzień " + QString::number(WeekDate.weekNumber()));
    static const char* names[] = {"Poniedziałek", "Wtorek", "Środa",    "Czwartek",
                                  "Piątek",       "Sobota", "Niedziela"};
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    for (int i = 0; i < 7; ++i) {
        SG->SetCell(
            i, 0,
            "<b>" + QString::fromUtf8(names[i]) + "</b><BR> " + pl.toString(Days[i], "dd MMM"));
        SG->setRowHeight(i, i < 5 ? 50 : 40);
        if (i >= 5)
            for (int c = 0; c < 3; ++c)
                if (auto* item = SG->item(i, c)) item->setBackground(WeekendRowColour);
    }
    FillWeek();
    QTextCharFormat marked;
    marked.setBackground(QColor(200, 220, 255));
    // In Qt a null date clears all the date formats. Without this the marks of weeks shown earlier
    // would stay in the calendar.
    MC->setDateTextFormat(QDate(), QTextCharFormat());
    for (const QDate& day : Days) MC->setDateTextFormat(day, marked);
}

// Only the first three parts are looked at, and empty ones count as parts: "A;;B;C" shows A and B.
QString TFplantyg::PersonsText(const QString& oss) {
    QString out;
    const QStringList parts = oss.split(';');
    for (int i = 0; i < parts.size() && i < 3; ++i)
        if (!parts[i].isEmpty()) out += PictureTag(21) + HtmlText(parts[i]) + " ";
    return out;
}

// Collects the text of each day in cells and writes all seven at the end, so days without entries,
// or a closed database, come out blank instead of keeping old text.
void TFplantyg::FillWeek() {
    QString cells[7];
    if (DM1 && DM1->IsOpen()) {
        QVariantList params;
        QString cond;
        if (!Operator.isEmpty()) {
            cond = " UZ = ? AND ";
            params << Operator;
        }
        // The bounds follow the operator because the placeholders stand in that order. Dates
        // stored as year, month and day sort as text in date order, so >= and <= cover the whole
        // week.
        params << DateToStoredText(Days[0]) << DateToStoredText(Days[6]);
        const bool plans = Rp->isChecked();
        const QString sql = plans
                                ? "SELECT * FROM " + Tab("plmc") + " WHERE " + cond +
                                      " Data >= ? AND Data <= ? AND Anul <> 'T' ORDER BY ID"
                                : "SELECT * FROM " + Tab("bok") + " WHERE Ro LIKE 'w%' AND " +
                                      cond + " Data >= ? AND Data <= ? AND Anul <> 'T' ORDER BY ID";
        TDataSet ds;
        if (OpenQuery(ds, sql, params))
            for (; !ds.Eof(); ds.Next()) {
                const int i = int(Days[0].daysTo(StoredDateToDate(ds.Str("Data")).date()));
                // Keeps the index inside the array of seven; Monday gives 0 and Sunday 6.
                if (i < 0 || i > 6) continue;
                QString& c = cells[i];
                const QString place = "  <FONT COLOR=\"#0000AA\">" + HtmlText(ds.Str("Mias")) +
                                      "  " + HtmlText(ds.Str("Ulic")) + "</FONT>  ";
                if (plans) {
                    const QString client = "<b>" + HtmlText(ds.Str("Alias")) + "</b>  ";
                    // While IDw is empty the client's name is a link that starts a report for this
                    // entry. Once it is filled the name is plain text, so no second report is
                    // offered here. The link for changing the plan is there in both cases.
                    c += PictureTag(Picture(ds.Str("Typ"))) + " " +
                         (ds.Str("IDw").isEmpty() ? HtmlLink("W" + ds.Str("ID").left(50), client)
                                                  : client) +
                         place + HtmlText(ds.Str("Odgo")) + "  " + PersonsText(ds.Str("oss")) +
                         "  " + HtmlLink("Z" + ds.Str("ID").left(50), "zmień") + "<BR>";
                    if (!ds.Str("Notk").isEmpty()) c += Brown(ds.Str("Notk"));
                } else {
                    c += PictureTag(Picture(ds.Str("Ro"))) + " <b>" + HtmlText(ds.Str("Alias")) +
                         "</b>  " + HtmlText(ds.Str("Os")) + "  " + HtmlText(ds.Str("Nazw")) +
                         place + PictureTag(21) + HtmlLink("K" + ds.Str("IDk").left(50), "pokaż") +
                         "  <BR>";
                    if (!ds.Str("Opis").isEmpty()) c += Brown(ds.Str("Opis"));
                }
            }
    }
    for (int i = 0; i < 7; ++i) SG->SetCell(i, 1, cells[i]);
    SG->resizeRowsToContents();
}

void TFplantyg::Plan() {
    QDialog* f = EnsureFplanAdd();
    if (!f) {
        ShowNotice(NotAvailableText("TFplanAdd"));
        return;
    }
    // The fields are set before the dialog is shown, since its FormShow decides by OpenMode
    // whether to start a new entry.
    SetField(f, "OpenMode", "N");
    ClearField(f, "ClientID");
    CallMethod(f, "FillDay");
    ShowModal(f);
    // Done whatever the result: the plan editor can remove entries from its own grid without
    // returning Accepted, and the week must show that too.
    FillWeek();
}

// The first letter chooses the action and the rest is the id: K followed by a client's id, W or Z
// followed by a plan entry's id. A code without an id does nothing.
void TFplantyg::GridLink(const QString& code) {
    const QString kind = code.left(1), id = code.mid(1);
    if (id.isEmpty()) return;
    if (kind == "K") {
        QDialog* f = EnsureFKontrahAdd();
        if (!f) {
            ShowNotice(NotAvailableText("TFKontrahAdd"));
            return;
        }
        SetField(f, "ClientID", id);
        SetField(f, "OpenMode", "E");
        ShowModal(f);
    } else if (kind == "W") {
        TDataSet ds;
        // The link holds only the id, so the entry is read again for its current client, day and
        // goal. If it cannot be found, nothing opens.
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("plmc") + " WHERE ID = ?", {id}) || ds.Eof())
            return;
        QDialog* f = EnsureFwizAdd();
        if (!f) {
            ShowNotice(NotAvailableText("TFwizAdd"));
            return;
        }
        // Must come before the fields are set, or it could wipe the values passed from the plan
        // entry.
        CallMethod(f, "ClearFields");
        SetField(f, "ClientID", ds.Str("IDk"));
        SetField(f, "PlannedDate", ds.Str("Data"));
        SetField(f, "PlanID", ds.Str("ID"));
        SetField(f, "PlannedGoal", ds.Str("Notk"));
        SetField(f, "OpenMode", "N");
        ds.Close();
        // The contact editor links the plan entry to the new report as it saves.
        if (ShowModal(f) == QDialog::Accepted) FillWeek();
    } else if (kind == "Z") {
        QDialog* f = EnsureFplanAdd();
        if (!f) {
            ShowNotice(NotAvailableText("TFplanAdd"));
            return;
        }
        SetField(f, "OpenMode", "E");
        ClearField(f, "ClientID");
        // The plan editor's FormShow loads the entry by this id in mode "E", so it has to be in
        // place before ShowModal.
        SetField(f, "PlanID", id);
        CallMethod(f, "FillDay");
        ShowModal(f);
        FillWeek();
    }
}

}  // namespace trovela
