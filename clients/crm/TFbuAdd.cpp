/*
 * Edits one reminder: when it is due, which client it concerns, its text and whether it is
 * important. The caller sets OpenMode and ReminderID first; FormShow then either loads that record
 * or prepares a blank one for tomorrow. The client comes from a typed alias or from the client
 * list, and lastAlias_ remembers which alias has been dealt with so that it is not looked up
 * again. Saving marks up the text, stores the record, passes it to CacheReminder and closes the
 * dialog.
 */
#include "clients/crm/TFbuAdd.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "clients/crm/CrmForms.h"
#include "clients/crm/CrmRecords.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/forms/ListWindow.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

TFbuAdd::TFbuAdd(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("TFbuAdd");
    SetTitle("Przypominacz");
    Lh->setText(" Przypomnienie");
    Lh->show();
    Bkon->setText("   Zakończ");
    auto* row = new QHBoxLayout;
    Body->insertLayout(2, row);
    auto* when = new QGroupBox(" Na kiedy ", this);
    auto* wl = new QVBoxLayout(when);
    MC = new QCalendarWidget(when);
    MC->setObjectName("MC");
    MC->setFirstDayOfWeek(Qt::Monday);
    DTPt = new QTimeEdit(when);
    DTPt->setObjectName("DTPt");
    DTPt->setDisplayFormat("HH:mm");
    wl->addWidget(MC);
    auto* hour = new QHBoxLayout;
    hour->addWidget(new QLabel("godzina", when));
    hour->addWidget(DTPt);
    hour->addStretch(1);
    wl->addLayout(hour);
    row->addWidget(when);
    auto* right = new QVBoxLayout;
    auto* who = new QGroupBox(" Kogo dotyczy ", this);
    auto* kl = new QGridLayout(who);
    CBuz = new QComboBox(who);
    CBuz->setObjectName("CBuz");
    CBuz->addItem("DO WSZYSTKICH");
    Ealias = new QLineEdit(who);
    Ealias->setObjectName("Ealias");
    AttachAutoComplete(Ealias, &TFkontrol::SLal);
    Bwyb = new QPushButton("F3 - Szukaj", who);
    Bwyb->setObjectName("Bwyb");
    Bwyb->setAutoDefault(false);
    Mkli = new QPlainTextEdit(who);
    Mkli->setObjectName("Mkli");
    Mkli->setMaximumHeight(70);
    kl->addWidget(new QLabel("Operator", who), 0, 0);
    kl->addWidget(CBuz, 0, 1, 1, 2);
    kl->addWidget(new QLabel("Klient", who), 1, 0);
    kl->addWidget(Ealias, 1, 1);
    kl->addWidget(Bwyb, 1, 2);
    kl->addWidget(Mkli, 2, 0, 1, 3);
    right->addWidget(who);
    auto* text = new QGroupBox(" Tekst ", this);
    auto* tl = new QVBoxLayout(text);
    M1 = new QPlainTextEdit(text);
    M1->setObjectName("M1");
    tl->addWidget(M1);
    right->addWidget(text, 1);
    row->addLayout(right, 1);
    CBwa = new QCheckBox("F4 - Ważne", this);
    CBwa->setObjectName("CBwa");
    ButtonBar->insertWidget(0, CBwa);
    resize(760, 420);
    connect(Bwyb, &QPushButton::clicked, this, [this] { BwybClick(); });
    // editingFinished can come from Enter as well as from leaving the field. Comparing with
    // lastAlias_ keeps an unchanged alias from being looked up again and replacing the text in
    // Mkli.
    connect(Ealias, &QLineEdit::editingFinished, this, [this] {
        if (Ealias->text() != lastAlias_) {
            lastAlias_ = Ealias->text();
            LoadClient();
        }
    });
}

void TFbuAdd::FormShow() {
    // With lastAlias_ empty, the next finished edit that leaves a non-empty alias counts as a
    // change and loads the client.
    lastAlias_.clear();
    Mkli->clear();
    if (OpenMode != "N") {
        TDataSet ds;
        if (OpenQuery(ds, "SELECT * FROM " + Tab("kom") + " WHERE ID = ?", {ReminderID}) &&
            !ds.Eof()) {
            // The markup added by BzapClick is taken off here, so the user edits plain text and
            // the next save can add it afresh. The importance is read from Wazn, not from the red
            // font.
            M1->setPlainText(StripHtmlTags(ds.Str("Tekst")));
            const QString due = ds.Str("DatO");
            MC->setSelectedDate(StoredDateToDate(due.left(8)).date());
            // The hour and minute follow the eight date digits: "202403051430" gives 14 and 30. A
            // stamp without them gives 00:00, since toInt returns 0 for empty text.
            DTPt->setTime(QTime(due.mid(8, 2).toInt(), due.mid(10, 2).toInt()));
            Ealias->setText(ds.Str("Alias"));
            CBwa->setChecked(ds.Str("Wazn") == "W");
        }
    } else {
        ReminderID = NewRecordId("BU");
        MC->setSelectedDate(QDate::currentDate().addDays(1));
        DTPt->setTime(QTime(6, 0));
        M1->clear();
        Ealias->clear();
        CBwa->setChecked(false);
    }
    M1->setFocus();
}

// Mkli is cleared before the lookup, so an unknown alias leaves no details of the previous client
// behind.
void TFbuAdd::LoadClient() {
    Mkli->clear();
    const TCrmClient c = LoadCrmClient({}, Ealias->text());
    if (!c.found) return;
    Mkli->setPlainText(c.Nazw + "\n" + c.Mias + " " + c.Ulic + "\n" + c.T1 + "\n" + c.Mail);
}

void TFbuAdd::BwybClick() {
    auto* list = qobject_cast<TListWindow*>(EnsureFKontrahN());
    if (!list) {
        ShowNotice(NotAvailableText("TFKontrahN"));
        return;
    }
    list->PickMode = true;
    SetField(list, "PickMode", "");
    if (ShowModal(list) != QDialog::Accepted) return;
    Ealias->setText(ChosenClientAlias);
    // Recording the chosen alias stops the editingFinished handler from loading the client again
    // over the details set below.
    lastAlias_ = ChosenClientAlias;
    Mkli->setPlainText(ChosenClientName + "\n" + ChosenClientCity + " " + ChosenClientStreet +
                       "\n" + ChosenClientPhone + "\n" + ChosenClientMail);
    if (Ealias->text().isEmpty())
        Ealias->setFocus();
    else
        M1->setFocus();
}

void TFbuAdd::BzapClick() {
    // The first line of the text in bold, in the memo itself.
    QStringList lines = M1->toPlainText().split('\n');
    // "Call back" becomes "<b>Call back</b>". The memo keeps the tags if the save fails, and the
    // startsWith test then prevents a second pair on the next try. An empty first line is left
    // alone.
    if (!lines.isEmpty() && !lines.first().isEmpty() && !lines.first().startsWith("<b>")) {
        lines.first() = "<b>" + lines.first() + "</b>";
        M1->setPlainText(lines.join('\n'));
    }
    const QString memo = M1->toPlainText();
    TReminder r;
    r.DatO = DateToStoredText(MC->selectedDate()) + DTPt->time().toString("HHmm");
    // The red font goes only into the record, not into the memo, so repeated attempts to save do
    // not nest it.
    r.Tekst = CBwa->isChecked() ? "<b></b><font color=\"clRed\">" + memo + "</font>" : memo;
    r.Wazn = CBwa->isChecked() ? "W" : "N";
    r.Opis = Mkli->toPlainText();
    r.Alias = Ealias->text();
    // A new reminder is passed with an empty id, and the id returned in the outcome then replaces
    // the one made in FormShow.
    const TCrmOutcome o = SaveReminder(r, OpenMode == "N" ? QString() : ReminderID, "P");
    if (!o.ok) {
        ShowNotice(o.error);
        return;
    }
    ReminderID = o.id;
    CacheReminder(o.id, r);
    CloseSaved();
}

// Only bare F3 and F4 are taken here. With a modifier, as in Alt+F4, the key goes on to the base
// dialog.
void TFbuAdd::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_F3) {
            BwybClick();
            return;
        }
        if (event->key() == Qt::Key_F4) {
            CBwa->toggle();
            return;
        }
    }
    TEntryDialog::keyPressEvent(event);
}

}  // namespace trovela
