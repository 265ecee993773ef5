/*
 * Lists the reminders due from the day in DTPod on and lets the user add, change or remove them.
 * The links in a row carry a letter and the record id, and ActionClick turns that code into a call
 * of the edit or delete method. Adding and changing go through the TFbuAdd dialog, which takes its
 * mode and id as fields set before it is shown. Successful additions, accepted edits and confirmed
 * deletions end in Refresh, so the rows come from the database again.
 */
#include "clients/crm/TFbu.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "clients/crm/CrmRecords.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "shell/Commands.h"
#include "shell/DesktopQueries.h"
#include "shell/FormFactory.h"

namespace trovela {

TFbu::TFbu(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFbu");
    setWindowTitle("Przypomnienie");
    setWindowState(Qt::WindowMaximized);
    Lh->setText("<b>Przypomnienie</b>");
    ActionKind = "";
    Bdod = new QPushButton("Dodaj", this);
    Bdod->setObjectName("Bdod");
    Bdod->setAutoDefault(false);
    ButtonBar->insertWidget(0, Bdod);
    FilterBar->addWidget(new QLabel("Przypomnienie od dn.", this));
    DTPod = new QDateEdit(QDate::currentDate(), this);
    DTPod->setObjectName("DTPod");
    DTPod->setCalendarPopup(true);
    DTPod->setDisplayFormat("dd.MM.yyyy");
    FilterBar->addWidget(DTPod);
    SBuw = new QPushButton("Usuń wszystkie", this);
    SBuw->setObjectName("SBuw");
    SBuw->setAutoDefault(false);
    FilterBar->addWidget(SBuw);
    FilterBar->addStretch(1);
    connect(Bdod, &QPushButton::clicked, this, [this] { NewReminder(); });
    connect(SBuw, &QPushButton::clicked, this, [this] { DeleteAll(); });
    // DTPod already has its date when this is connected, so building the window triggers no
    // Refresh.
    connect(DTPod, &QDateEdit::dateChanged, this, [this] { Refresh(); });
    SetColumns(
        {{.field = "Tekst", .caption = "", .width = 450, .html = true},
         {.field = "DatO",
          .caption = "",
          .width = 150,
          .text =
              [](const TSqlRow& r) {
                  return PictureTag(22) + " " + HtmlText(StoredStampToLongText(r.Str("DatO")));
              },
          .html = true},
         {.field = "Alias",
          .caption = "",
          .width = 150,
          .text = [](const TSqlRow& r) { return PictureTag(21) + " " + HtmlText(r.Str("Alias")); },
          .html = true},
         {.caption = "",
          .width = 120,
          .text =
              [](const TSqlRow& r) {
                  return "<font color=\"green\">" + HtmlLink("E" + r.Id(), "Zmień") + "</font>   " +
                         HtmlLink("U" + r.Id(), "Usuń");
              },
          .html = true}});
    Model->RowBackground = [](const TSqlRow& r) {
        return r.Index() % 2 == 0 ? QColor(0xFF, 0xFB, 0xF0) : QColor(0xFF, 0xFF, 0xE1);
    };
}

// Stamps are compared as text, which follows time order because they run from year to minute. With
// 5 March 2024 chosen the bound is "202403050000", so that whole day is included. The NULL test is
// needed because in SQL a NULL Anul would not satisfy <> 'T'.
void TFbu::LoadList() {
    Model->SetQuery("SELECT ID, DatO, Tekst, Alias, Wers FROM " + Tab("kom") +
                        " WHERE DatO >= ? AND (Anul <> 'T' OR Anul IS NULL) ORDER BY DatO, ID",
                    {DateToStoredText(DTPod->date()) + "0000"});
}

bool TFbu::AddReminder(const QString& due, const QString& text, const QString& alias) {
    const TCrmOutcome o = AddReminderRecord(due, text, alias);
    if (!o.ok) {
        ShowNotice(o.error);
        return false;
    }
    RefreshList();
    return true;
}

// A code such as "E17" gives the letter E and the key "17"; a bare letter leaves the key empty,
// and the row's own id is used.
void TFbu::ActionClick(const QString& code, const QString& id) {
    const QString key = code.mid(1);
    if (code.startsWith("E"))
        EditReminder(key.isEmpty() ? id : key);
    else if (code.startsWith("U"))
        DeleteReminder(key.isEmpty() ? id : key);
}

void TFbu::EditReminder(const QString& id) {
    if (id.isEmpty()) return;
    QDialog* f = EnsureFbuAdd();
    if (!f) {
        ShowNotice(NotAvailableText("TFbuAdd"));
        return;
    }
    // Both fields must be set before ShowModal, because the editor's FormShow reads them to load
    // the record.
    SetField(f, "OpenMode", "E");
    SetField(f, "ReminderID", id);
    if (ShowModal(f) == QDialog::Accepted) Refresh();
}

void TFbu::DeleteReminder(const QString& id) {
    if (id.isEmpty()) return;
    if (AskYesNoDefaultNo("Usunąć przypomnienie ?") != mrYes) return;
    if (!DeleteReminderRecord(id)) ShowNotice(LastExecError);
    // Runs after a failed deletion too, so the list shows what the table really holds.
    Refresh();
}

void TFbu::NewReminder() {
    QDialog* f = EnsureFbuAdd();
    if (!f) {
        ShowNotice(NotAvailableText("TFbuAdd"));
        return;
    }
    // No id is passed: in mode "N" the editor makes one itself.
    SetField(f, "OpenMode", "N");
    if (ShowModal(f) == QDialog::Accepted) Refresh();
}

void TFbu::DeleteAll() {
    // Every reminder of the firm, of every user: a coordinator's or an administrator's work.
    if (CurrentUserLevel < 3) {
        ShowNotice("Brak uprawnień");
        return;
    }
    if (AskYesNoDefaultNo("Usunąć wszystkie przypomnienia ?") != mrYes) return;
    // The call takes no date, so the day chosen in DTPod does not limit what is asked to be
    // deleted.
    if (!DeleteAllReminderRecords()) ShowNotice(LastExecError);
    Refresh();
}

}  // namespace trovela
