/*
 * Shows the plan entries of one day in a grid and, above it, the entry being added or changed.
 * FormShow fills the day and then calls LoadPlan in mode "E" or NewPlan otherwise. A client is
 * found by alias, and the resulting ClientID decides which persons can be ticked and whether
 * saving is possible. After a save the dialog stays open, returns to mode "N" and refills the
 * grid, so several entries can be made in a row. PlanID, ClientID and OpenMode are shared by all
 * these steps and have to change together.
 */
#include "clients/crm/TFplanAdd.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "clients/crm/CrmForms.h"
#include "clients/crm/CrmRecords.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NamedWidgets.h"
#include "shell/Commands.h"
#include "shell/DesktopQueries.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
using named::Named;
// Maps the Typ of a plan entry to a picture number for PictureTag; an unknown or empty type gets
// 21.
int TypePicture(const QString& typ) {
    if (typ == "w") return 49;
    if (typ == "t") return 50;
    if (typ == "m") return 4;
    if (typ == "s") return 19;
    return 21;
}
// Built once, on first use, and shared by later calls. It keeps month names Polish whatever the
// system locale is.
const QLocale& Pl() {
    static const QLocale pl(QLocale::Polish, QLocale::Poland);
    return pl;
}
}  // namespace

TFplanAdd::TFplanAdd(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("TFplanAdd");
    SetTitle("Plan dzienny");
    Lh->setText(" Dodanie do planu");
    Lh->show();
    Bkon->setText("   Zakończ");

    auto* grid = new QGridLayout;
    Body->insertLayout(2, grid);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("Plan wizyt na dzień"));
    Lpoz = Named(new QLabel("poz (0)"), "Lpoz");
    Ldat = Named(new QLabel, "Ldat");
    bar->addWidget(Lpoz);
    bar->addWidget(Ldat);
    bar->addStretch(1);
    bar->addWidget(new QLabel("Operator"));
    CBp = Named(new QComboBox, "CBp");
    bar->addWidget(CBp);
    grid->addLayout(bar, 0, 0, 1, 3);

    auto* when = new QGroupBox(" Na kiedy ");
    auto* wl = new QVBoxLayout(when);
    MC = Named(new QCalendarWidget, "MC");
    MC->setFirstDayOfWeek(Qt::Monday);
    MC->setMaximumSize(280, 200);
    CBgo = Named(new QCheckBox("Godzina"), "CBgo");
    DTP = Named(new QTimeEdit, "DTP");
    DTP->setDisplayFormat("HH:mm");
    DTP->setEnabled(false);
    auto* hour = new QHBoxLayout;
    hour->addWidget(CBgo);
    hour->addWidget(DTP);
    wl->addWidget(MC);
    wl->addLayout(hour);
    grid->addWidget(when, 1, 0);

    auto* client = new QGroupBox("Klient");
    auto* cl = new QGridLayout(client);
    Ealias = Named(new QLineEdit, "Ealias");
    MarkInputField(Ealias);
    AttachAutoComplete(Ealias, &TFkontrol::SLal);
    Bwk = Named(new QPushButton("F3 - Szukaj"), "Bwk");
    Bwk->setAutoDefault(false);
    En = Named(new QLineEdit, "En");
    Ekp = Named(new QLineEdit, "Ekp");
    Ekp->setMaximumWidth(70);
    Em = Named(new QLineEdit, "Em");
    Eu = Named(new QLineEdit, "Eu");
    M1 = Named(new QPlainTextEdit, "M1");
    M1->setMaximumHeight(60);
    Rw = Named(new QRadioButton("Wizyta"), "Rw");
    Rt = Named(new QRadioButton("Telefon"), "Rt");
    Rw->setChecked(true);
    cl->addWidget(Ealias, 0, 0, 1, 2);
    cl->addWidget(Bwk, 0, 2);
    cl->addWidget(new QLabel("Nazwa"), 1, 0);
    cl->addWidget(En, 1, 1, 1, 2);
    cl->addWidget(new QLabel("Adres"), 2, 0);
    auto* addr = new QHBoxLayout;
    addr->addWidget(Ekp);
    addr->addWidget(Em);
    cl->addLayout(addr, 2, 1, 1, 2);
    cl->addWidget(Eu, 3, 1, 1, 2);
    cl->addWidget(new QLabel("Cel kontaktu"), 4, 0, 1, 3);
    cl->addWidget(M1, 5, 0, 1, 3);
    auto* kind = new QHBoxLayout;
    kind->addWidget(Rw);
    kind->addWidget(Rt);
    kind->addStretch(1);
    cl->addLayout(kind, 6, 0, 1, 3);
    grid->addWidget(client, 1, 1);

    auto* persons = new QGroupBox("Osoby");
    auto* pl = new QVBoxLayout(persons);
    CLBos = Named(new QListWidget, "CLBos");
    HLos = Named(new TLinkLabel(HtmlLink("ALL", "zaznacz wszystkich")), "HLos");
    BosDod = Named(new QPushButton("F5 - Dodaj"), "BosDod");
    BosDod->setToolTip("Kliknij aby dodać osobę");
    BosDod->setAutoDefault(false);
    pl->addWidget(CLBos);
    pl->addWidget(HLos);
    pl->addWidget(BosDod);
    grid->addWidget(persons, 1, 2);

    SG = Named(new TLinkTable, "SG");
    // The last four columns have width 0 and carry data for the code. GridLink reads the id from
    // column 4 and BzapClick looks up the client in column 5, so a change of order here must be
    // made there and in FillDay as well.
    SG->SetColumns({{"", 450, true},
                    {"", 300, true},
                    {"", 50},
                    {"", 100, true},
                    {"ID", 0},
                    {"IDk", 0},
                    {"Wers", 0},
                    {"Alias", 0}});
    SG->setMinimumHeight(180);
    grid->addWidget(SG, 2, 0, 1, 3);
    resize(1000, 640);

    connect(CBgo, &QCheckBox::toggled, DTP, &QWidget::setEnabled);
    // clicked, and activated on the next line, come from the user only. Code that sets the day or
    // the operator has to call FillDay itself.
    connect(MC, &QCalendarWidget::clicked, this, [this] { FillDay(); });
    connect(CBp, &QComboBox::activated, this, [this] { FillDay(); });
    connect(Bwk, &QPushButton::clicked, this, [this] { BwkClick(); });
    connect(BosDod, &QPushButton::clicked, this, [this] { BosDodClick(); });
    connect(HLos, &TLinkLabel::LinkClicked, this, [this](const QString&) { TickAll(CLBos); });
    connect(SG, &TLinkTable::LinkClicked, this,
            [this](const QString& code, int row) { GridLink(code, row); });
    // An alias that has not changed is not loaded again, because a reload would refill the persons
    // and lose the ticks already made.
    connect(Ealias, &QLineEdit::editingFinished, this, [this] {
        if (Ealias->text() != lastAlias_) {
            lastAlias_ = Ealias->text();
            LoadClient(Ealias->text());
        }
    });
}

void TFplanAdd::FormShow() {
    CBp->clear();
    // FillDay compares with this same text to recognise "no operator filter", so the two must stay
    // equal.
    CBp->addItem("WSZYSCY");
    if (dane)
        for (const UserEntry& u : dane->LVu) CBp->addItem(u.Alias);
    // The day must be set before FillDay, which takes its date from the calendar. With Date empty
    // the calendar keeps the day it had.
    if (!Date.isEmpty()) MC->setSelectedDate(StoredDateToDate(Date).date());
    FillDay();
    if (OpenMode == "E")
        LoadPlan();
    else
        NewPlan();
    if (Ealias->text().isEmpty())
        Ealias->setFocus();
    else
        M1->setFocus();
}

// Prepares a blank entry under a fresh id, starting from ClientAlias if the caller gave one. The
// persons are cleared here because LoadClient leaves that list alone when it finds no client.
void TFplanAdd::NewPlan() {
    PlanID = NewRecordId("P");
    ClientID.clear();
    for (QLineEdit* e : {En, Ekp, Em, Eu}) e->clear();
    CLBos->clear();
    M1->clear();
    CBgo->setChecked(false);
    DTP->setEnabled(false);
    Ealias->setText(ClientAlias);
    lastAlias_ = ClientAlias;
    LoadClient(ClientAlias);
    // MatchFixedString ignores case, so the operator is found even if the alias is written with
    // other capitals. If it is not in the list, the present choice stays.
    const int own = CBp->findText(CurrentUserAlias, Qt::MatchFixedString);
    if (own >= 0) CBp->setCurrentIndex(own);
}

// Fills the form from the entry named by PlanID, which must be set beforehand. If the entry cannot
// be read, the user is told and the fields keep what they had.
void TFplanAdd::LoadPlan() {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("plmc") + " WHERE ID = ?", {PlanID}) || ds.Eof()) {
        ShowNotice("Nie znaleziono planu");
        return;
    }
    // Qt does not let the checked button of an exclusive pair be unchecked directly. The switch is
    // made by whichever of these two calls passes true, so both are needed.
    Rw->setChecked(ds.Str("Typ") != "t");
    Rt->setChecked(ds.Str("Typ") == "t");
    MC->setSelectedDate(StoredDateToDate(ds.Str("Data")).date());
    const QString odgo = ds.Str("Odgo");
    CBgo->setChecked(!odgo.isEmpty());
    // The hour is stored as four digits: "0930" sets 9:30. Empty text means no hour, which leaves
    // CBgo unticked and DTP disabled.
    if (!odgo.isEmpty()) DTP->setTime(QTime(odgo.left(2).toInt(), odgo.mid(2, 2).toInt()));
    ClientID = ds.Str("IDk");
    Ealias->setText(ds.Str("Alias"));
    lastAlias_ = Ealias->text();
    En->setText(ds.Str("Nazw"));
    Ekp->setText(ds.Str("Kodp"));
    Em->setText(ds.Str("Mias"));
    Eu->setText(ds.Str("Ulic"));
    // Copied out before the data set is closed, as the ticks can be set only after LoadPersons has
    // filled the list.
    const QString oss = ds.Str("oss");
    M1->setPlainText(ds.Str("Notk"));
    ds.Close();
    // LoadPersons reads ClientID, set above, and may tick a single person on its own. The
    // FillTickList call below then applies the ticks of the saved entry. Persons in oss who are
    // not in the client's list are not added.
    LoadPersons();
    QStringList ticked;
    for (const QString& p : AllItems(CLBos))
        if (oss.contains(p)) ticked << p;
    FillTickList(CLBos, AllItems(CLBos), ticked);
}

// ClientID follows the alias: an unknown alias empties it together with the address fields, and
// BzapClick then refuses to save.
void TFplanAdd::LoadClient(const QString& alias) {
    const TCrmClient c = LoadCrmClient({}, alias);
    if (!c.found) {
        ClientID.clear();
        for (QLineEdit* e : {En, Ekp, Em, Eu}) e->clear();
        return;
    }
    ClientID = c.ID;
    En->setText(c.Nazw);
    Ekp->setText(c.KodP);
    Em->setText(c.Mias);
    Eu->setText(c.Ulic);
    LoadPersons();
}

// A client with exactly one person gets that person ticked at once. With two or more none is
// ticked, and the user has to choose before saving.
void TFplanAdd::LoadPersons() {
    const QStringList persons = CrmClientPersons(ClientID.isEmpty() ? QString("-") : ClientID, {});
    FillTickList(CLBos, persons, persons.size() == 1 ? persons : QStringList());
}

// Rebuilds the grid for the calendar's day and the operator in CBp. The rows are cleared first, so
// without an open database the grid is empty rather than showing another day.
void TFplanAdd::FillDay() {
    SG->ClearRows();
    Ldat->setText(Pl().toString(MC->selectedDate(), "dd MMMM yyyy"));
    if (!DM1 || !DM1->IsOpen()) return;
    QString sql = "SELECT * FROM " + Tab("plmc") + " WHERE ";
    QVariantList params;
    if (CBp->currentText() != "WSZYSCY" && !CBp->currentText().isEmpty()) {
        sql += "UZ = ? AND ";
        // Parameters are bound by position: the operator has to be added before the date, as in
        // the SQL text.
        params << CBp->currentText();
    }
    sql += "Data = ? AND Anul <> 'T' ORDER BY ID";
    params << DateToStoredText(MC->selectedDate());
    TDataSet ds;
    if (OpenQuery(ds, sql, params))
        for (; !ds.Eof(); ds.Next()) {
            // The delete and change links are put only into the user's own entries, or into every
            // row for a level above 2.
            const bool mine = CurrentUserLevel > 2 || ds.Str("UZ") == CurrentUserAlias;
            const QString odgo = ds.Str("Odgo");
            SG->AddRow({PictureTag(TypePicture(ds.Str("Typ"))) + " <b>" +
                            HtmlText(ds.Str("Alias")) + "</b>  " + HtmlText(ds.Str("Os")) + "  ",
                        "<font color=\"#0000AA\">" + HtmlText(ds.Str("Mias")) + "  " +
                            HtmlText(ds.Str("Ulic")) + "</font>",
                        odgo.isEmpty() ? QString() : odgo.left(2) + ":" + odgo.mid(2, 2),
                        mine ? PictureTag(34) + HtmlLink("US", "Usuń") + " " + PictureTag(58) +
                                   HtmlLink("ZM", "Zmień")
                             : QString(),
                        ds.Str("ID"), ds.Str("IDk"), ds.Str("Wers"), ds.Str("Alias")});
        }
    Lpoz->setText("poz (" + QString::number(SG->rowCount()) + ")");
}

void TFplanAdd::BzapClick() {
    if (ClientID.isEmpty()) {
        ShowNotice("Nie wybrano Placówki");
        return;
    }
    TPlanEntry p;
    p.Persons = TickedItems(CLBos);
    if (CLBos->count() > 0 && p.Persons.isEmpty()) {
        ShowNotice("Nie wybrano Osoby");
        return;
    }
    // The test looks at the rows now in the grid, so FillDay must have run for the chosen day.
    // Mode "E" is left out because the entry being changed would find its own row.
    if (OpenMode != "E" && SG->RowOf(5, ClientID) >= 0) {
        ShowNotice("Klient jest już zapisany w planie na ten dzień");
        return;
    }
    p.ClientID = ClientID;
    p.Alias = Ealias->text();
    p.Nazw = En->text();
    p.KodP = Ekp->text();
    p.Mias = Em->text();
    p.Ulic = Eu->text();
    p.Date = DateToStoredText(MC->selectedDate());
    // Without CBgo the hour is stored empty, which FillDay shows as a blank cell and LoadPlan
    // reads as no hour.
    p.Hour = CBgo->isChecked() ? DTP->time().toString("HHmm") : QString();
    p.Typ = Rt->isChecked() ? "t" : "w";
    p.Goal = M1->toPlainText();
    const TCrmOutcome o = SavePlan(p, PlanID);
    if (!o.ok) {
        ShowNotice(o.error);
        return;
    }
    Saved = true;
    // ClientAlias has to be empty before NewPlan, which would otherwise load the same client
    // again. Mode "N" goes with the new PlanID, so the next save is treated as another entry.
    ClientAlias.clear();
    OpenMode = "N";
    NewPlan();
    FillDay();
}

void TFplanAdd::GridLink(const QString& code, int row) {
    const QString id = SG->Cell(row, 4);
    if (id.isEmpty()) return;
    if (code == "US") {
        // The grid is read again whether or not the removal worked. Saved is not set here, so a
        // removal alone does not make the dialog return Accepted.
        if (!RemovePlan(id, QDate::currentDate())) ShowNotice(LastExecError);
        FillDay();
    } else if (code == "ZM") {
        // LoadPlan finds the entry by PlanID, so the id is set first. The dialog then stays in
        // mode "E" until a save succeeds.
        PlanID = id;
        OpenMode = "E";
        LoadPlan();
    }
}

void TFplanAdd::BwkClick() {
    if (!PickCrmClient()) return;
    ClientID = ChosenClientID;
    Ealias->setText(ChosenClientAlias);
    // Set before LoadClient so that a later editingFinished does not load the same client a second
    // time.
    lastAlias_ = ChosenClientAlias;
    LoadClient(ChosenClientAlias);
    M1->setFocus();
}

void TFplanAdd::BosDodClick() {
    if (ClientID.isEmpty()) {
        ShowNotice("Należy wybrać klienta");
        return;
    }
    QDialog* f = EnsureFkontrahOs();
    if (!f) {
        ShowNotice(NotAvailableText("TFkontrahOs"));
        return;
    }
    SetField(f, "OpenMode", "N");
    SetField(f, "ClientID", ClientID);
    SetField(f, "ClientAlias", Ealias->text());
    // Reads the persons again to include the new one. Ticks made earlier are not passed on, so
    // only a single person comes back ticked.
    if (ShowModal(f) == QDialog::Accepted) LoadPersons();
}

void TFplanAdd::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_F3) {
            BwkClick();
            return;
        }
        if (event->key() == Qt::Key_F5) {
            BosDodClick();
            return;
        }
    }
    TEntryDialog::keyPressEvent(event);
}

// Accepting and rejecting a QDialog both pass through here. Once something has been saved the
// result is Accepted even if the user then cancels, so a caller that tests the result knows to
// refresh.
void TFplanAdd::done(int result) {
    ClientID.clear();
    TEntryDialog::done(Saved ? QDialog::Accepted : result);
}

}  // namespace trovela
