// The calendar tab "Kal": one week of planned and due items per day, a month calendar to pick the
// week, the operator filter, and the detail list of a clicked day.
#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "shell/TFOS.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Channel numbers for the statements this tab hands to Background. The desktop code uses 1 and 2
// on the same Background object, so these four numbers must stay different from one another.
enum { WeekChannel = 3, DayChannel = 4 };
const QColor WeekendColour(207, 255, 175);

// Contacts are listed unless the BOK setting is exactly "N"; a missing or empty setting, or no
// dane at all, counts as shown. The week and the day statements both take this answer, so the grid
// and the detail list agree.
bool ContactsShown() { return !dane || dane->Text("BOK") != "N"; }

}  // namespace

void TFOS::BuildCalendarPage() {
    auto* row = new QHBoxLayout(TabKal);
    auto* left = new QVBoxLayout;
    MC = new QCalendarWidget(TabKal);
    MC->setObjectName("MC");
    MC->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    MC->setFirstDayOfWeek(Qt::Monday);
    MC->setGridVisible(true);
    MC->setMaximumWidth(300);
    connect(MC, &QCalendarWidget::clicked, this, [this](const QDate& d) {
        CalendarDate = d;
        ShowCalendarWeek();
    });
    left->addWidget(MC);
    auto* nav = new QHBoxLayout;
    SBL = new QToolButton(TabKal);
    SBL->setObjectName("SBL");
    SBL->setIcon(QIcon::fromTheme("go-previous"));
    SBP = new QToolButton(TabKal);
    SBP->setObjectName("SBP");
    SBP->setIcon(QIcon::fromTheme("go-next"));
    // Each button steps from the date selected in the calendar, a week back or forward. Selecting
    // a date from code does not raise clicked, so the handler copies the date and redraws the week
    // itself. The date is read back from MC, so CalendarDate is the one the calendar really holds.
    for (auto [button, days] : {std::pair{SBL, -7}, std::pair{SBP, 7}})
        connect(button, &QToolButton::clicked, this, [this, days = days] {
            MC->setSelectedDate(MC->selectedDate().addDays(days));
            CalendarDate = MC->selectedDate();
            ShowCalendarWeek();
        });
    Ltyd = new QLabel(TabKal);
    Ltyd->setObjectName("Ltyd");
    nav->addWidget(SBL);
    nav->addWidget(Ltyd, 1, Qt::AlignCenter);
    nav->addWidget(SBP);
    left->addLayout(nav);
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel("Operator:", TabKal));
    CBp = new QComboBox(TabKal);
    CBp->setObjectName("CBp");
    filter->addWidget(CBp, 1);
    Bflt = new QPushButton("Filtruj", TabKal);
    Bflt->setObjectName("Bflt");
    // Choosing another operator in CBp changes nothing by itself; the week is read again for that
    // operator when this button is pressed.
    connect(Bflt, &QPushButton::clicked, this, [this] { ShowCalendarWeek(); });
    filter->addWidget(Bflt);
    left->addLayout(filter);
    HLd = new TLinkLabel("<b>Wprowadź</b><BR>" + PictureTag(30) + " " +
                             HtmlLink("PLAN", "Zaplanuj Kontakt") + "<BR>" + PictureTag(14) + " " +
                             HtmlLink("WIZ", "Zapisz Kontakt nieplanowany") + "<BR>" +
                             PictureTag(70) + " " + HtmlLink("POT", "Dodaj Potrzebę") + "<BR>" +
                             PictureTag(22) + " " + HtmlLink("BU", "Dodaj Przypomnienie"),
                         TabKal);
    HLd->setObjectName("HLd");
    HLp2 = new TLinkLabel("<b>Przeglądaj</b><BR>" + PictureTag(30) + " " +
                              HtmlLink("VPLAN", "Plany kontaktów") + "<BR>" + PictureTag(14) +
                              " " + HtmlLink("VWIZ", "Kontakty z klientami") + "<BR>" +
                              PictureTag(70) + " " + HtmlLink("VPOT", "Potrzeby klientów") +
                              "<BR>" + PictureTag(22) + " " + HtmlLink("VBU", "Przypomnienia"),
                          TabKal);
    HLp2->setObjectName("HLp2");
    // The links carry command codes and share the start page's handler, which translates the few
    // codes that the dispatcher does not know.
    for (TLinkLabel* l : {HLd, HLp2}) {
        connect(l, &TLinkLabel::LinkClicked, this, [this](const QString& c) { PanWysAnchorClick(c); });
        left->addWidget(l);
    }
    left->addStretch(1);
    row->addLayout(left);

    SG = new TLinkTable(TabKal);
    SG->setObjectName("SG");
    SG->SetColumns({{"Dzień", 110, true}, {"Aktywności", 356, true}});
    SG->horizontalHeader()->setStretchLastSection(true);
    // The seven day rows are made once here. Later code only overwrites their cells, so a row's
    // index is its day: 0 for Monday, 6 for Sunday.
    for (int i = 0; i < 7; ++i) SG->AddRow({});
    // The table counts rows from 0 and SGClickCell from 1, so a click on Monday passes 1.
    connect(SG, &QTableWidget::cellClicked, this, [this](int r, int) { SGClickCell(r + 1); });
    row->addWidget(SG, 3);
    auto* details = new QVBoxLayout;
    details->addWidget(new QLabel("<b>Szczegółowo dzień</b>", TabKal));
    SGs = new TLinkTable(TabKal);
    SGs->setObjectName("SGs");
    SGs->SetColumns({{"", 400, true}});
    SGs->horizontalHeader()->hide();
    SGs->horizontalHeader()->setStretchLastSection(true);
    details->addWidget(SGs, 1);
    row->addLayout(details, 2);
}

void TFOS::ShowCalendarWeek() {
    if (!CalendarDate.isValid()) CalendarDate = QDate::currentDate();
    // The number is the ISO week, which also begins on Monday, so it fits the seven rows below.
    // Around New Year it may belong to the other year: 31 December can show week 1.
    Ltyd->setText("Tydzień " + QString::number(CalendarDate.weekNumber()));
    const QDate monday = WeekMonday(CalendarDate);
    static const char* names[] = {"Poniedziałek", "Wtorek", "Środa",  "Czwartek",
                                  "Piątek",       "Sobota", "Niedziela"};
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    for (int i = 0; i < 7; ++i) {
        CalendarWeek[i] = monday.addDays(i);
        SG->SetCell(i, 0, "<b>" + QString::fromUtf8(names[i]) + "</b><BR> " +
                              pl.toString(CalendarWeek[i], "dd MMM"));
        // These heights hold until the week's texts arrive, when the rows are fitted to their
        // content.
        SG->setRowHeight(i, i < 5 ? 50 : 40);
        if (i >= 5)
            for (int c = 0; c < 2; ++c)
                if (auto* item = SG->item(i, c)) item->setBackground(WeekendColour);
    }
    FillCalendarWeek();
}

void TFOS::FillCalendarWeek() {
    // Emptied before the checks below, so that the previous week's texts do not stay beside the
    // new dates when no statement can run.
    for (int i = 0; i < 7; ++i) SG->SetCell(i, 1, {});
    if (!DM1 || !DM1->IsOpen() || SessionFirmPrefix.isEmpty() || AppClosing == "T") return;
    const QDate monday = CalendarWeek[0].isValid() ? CalendarWeek[0] : WeekMonday(CalendarDate);
    // The callback keeps its own copy of monday, so the results are sorted into days by the week
    // they were asked for and not by the value CalendarWeek has when they arrive.
    Background->Run(WeekChannel, CalendarWeekJobs(monday, CBp->currentText(), ContactsShown()),
                    [this, monday](const QList<TSqlRows>& rows) {
                        const auto texts = CalendarWeekTexts(monday, rows);
                        for (int i = 0; i < 7; ++i) SG->SetCell(i, 1, texts[i]);
                        SG->resizeRowsToContents();
                    });
}

void TFOS::SGClickCell(int row) {
    if (row < 1 || row > 7) return;
    // The stored date is used when the week has been drawn; before that the day is worked out from
    // CalendarDate, so row 3 gives Monday plus 2 days.
    const QDate day = CalendarWeek[row - 1].isValid() ? CalendarWeek[row - 1]
                                                      : WeekMonday(CalendarDate).addDays(row - 1);
    SGs->ClearRows();
    if (!DM1 || !DM1->IsOpen() || SessionFirmPrefix.isEmpty()) return;
    Background->Run(DayChannel, CalendarDayJobs(day, CBp->currentText(), ContactsShown()),
                    [this](const QList<TSqlRows>& rows) {
                        // Cleared a second time because the lines arrive later: if the results of
                        // two clicks come in one after the other, the second day's lines would
                        // otherwise be added below the first day's.
                        SGs->ClearRows();
                        for (const QString& line : CalendarDayLines(rows)) SGs->AddRow({line});
                        SGs->resizeRowsToContents();
                    });
}

}  // namespace trovela
