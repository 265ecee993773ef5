/*
 * Edits one service-desk case together with its reminder, both known by the same identifier.
 * FormShow either empties the fields or loads them, depending on OpenMode, so OpenMode and
 * MessageID must be set before the dialog is shown. A client can be typed as an alias or picked
 * from a list, and both ways end in LoadClient. BzapClick saves the case first and then caches the
 * matching reminder under the identifier it got back.
 */
#include "clients/crm/TFbokAdd.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "clients/crm/CrmForms.h"
#include "clients/crm/CrmRecords.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "shell/DesktopQueries.h"
#include "shell/Tdane.h"

namespace trovela {

// Builds the client, text and date groups and wires the client lookup. The list of addressees
// stays empty until FormShow.
TFbokAdd::TFbokAdd(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("TFbokAdd");
    SetTitle("BOK");
    Lh->setText("Sprawa");
    Lh->show();
    Bzap->setText("F12  - Zapisz");
    Bkon->setText("   Zakończ");
    auto* row = new QHBoxLayout;
    Body->insertLayout(2, row);
    auto* left = new QVBoxLayout;
    auto* client = new QGroupBox("Klient", this);
    auto* cf = new QFormLayout(client);
    Ealias = new QLineEdit(client);
    Ealias->setObjectName("Ealias");
    MarkInputField(Ealias);
    AttachAutoComplete(Ealias, &TFkontrol::SLal);
    BWyb = new QPushButton("F3 - Szukaj", client);
    BWyb->setObjectName("BWyb");
    BWyb->setAutoDefault(false);
    auto* al = new QHBoxLayout;
    al->addWidget(Ealias);
    al->addWidget(BWyb);
    cf->addRow("Klient", al);
    Et = new QLineEdit(client);
    Et->setObjectName("Et");
    Ee = new QLineEdit(client);
    Ee->setObjectName("Ee");
    La = new QLabel(client);
    La->setObjectName("La");
    cf->addRow("Telefon", Et);
    cf->addRow("E-mail", Ee);
    cf->addRow("", La);
    left->addWidget(client);
    auto* text = new QGroupBox("Treść", this);
    auto* tf = new QFormLayout(text);
    Etem = new QLineEdit(text);
    Etem->setObjectName("Etem");
    Etem->setMaxLength(80);
    CBtodo = new QComboBox(text);
    CBtodo->setObjectName("CBtodo");
    CBtodo->setEditable(true);
    M1 = new QPlainTextEdit(text);
    M1->setObjectName("M1");
    tf->addRow("Sprawa", Etem);
    tf->addRow("Co robić", CBtodo);
    tf->addRow(M1);
    left->addWidget(text, 1);
    row->addLayout(left, 1);
    auto* when = new QGroupBox("Termin", this);
    auto* wl = new QVBoxLayout(when);
    MC = new QCalendarWidget(when);
    MC->setObjectName("MC");
    MC->setFirstDayOfWeek(Qt::Monday);
    Ego = new QLineEdit(when);
    Ego->setObjectName("Ego");
    Ego->setPlaceholderText("gg:mm");
    CBuz = new QComboBox(when);
    CBuz->setObjectName("CBuz");
    wl->addWidget(MC);
    auto* hour = new QHBoxLayout;
    hour->addWidget(new QLabel("Godzina", when));
    hour->addWidget(Ego);
    wl->addLayout(hour);
    wl->addWidget(CBuz);
    wl->addStretch(1);
    row->addWidget(when);
    CBwa = new QCheckBox("Ważne", this);
    CBwa->setObjectName("CBwa");
    ButtonBar->insertWidget(0, CBwa);
    resize(820, 480);
    connect(BWyb, &QPushButton::clicked, this, [this] { BWybClick(); });
    // Leaving the field looks the client up only if the alias differs from the last one loaded, so
    // merely tabbing through does not overwrite a phone or e-mail edited by hand.
    connect(Ealias, &QLineEdit::editingFinished, this, [this] {
        if (Ealias->text() != lastAlias_) LoadClient({}, Ealias->text());
    });
}

// Prepares the dialog for each showing. A new case is due tomorrow by default; an existing one is
// read from its case row and then completed from its message.
void TFbokAdd::FormShow() {
    lastAlias_.clear();
    CBuz->clear();
    CBuz->addItem("-->DO WSZYSTKICH");
    if (dane)
        for (const UserEntry& u : dane->LVu) CBuz->addItem(u.Alias);
    CBuz->setCurrentIndex(0);
    if (OpenMode == "N") {
        MessageID.clear();
        MC->setSelectedDate(QDate::currentDate().addDays(1));
        for (QLineEdit* e : {Etem, Ealias, Et, Ee, Ego}) e->clear();
        M1->clear();
        La->clear();
        CBtodo->setEditText("");
        CBwa->setChecked(false);
    } else {
        // The case row and its message carry the same identifier.
        TDataSet ds;
        if (OpenQuery(ds, "SELECT * FROM " + Tab("bok") + " WHERE ID = ?", {MessageID}) &&
            !ds.Eof()) {
            Etem->setText(ds.Str("Tem"));
            CBtodo->setEditText(ds.Str("stat"));
            M1->setPlainText(ds.Str("opis"));
            Ealias->setText(ds.Str("alias"));
            MC->setSelectedDate(StoredDateToDate(ds.Str("dataz")).date());
            CBwa->setChecked(ds.Str("wazn") == "W");
            const int who = CBuz->findText(ds.Str("dla"));
            // Index 0 is the entry for everybody, selected above. It stays when the stored
            // addressee is not found, which gives -1.
            if (who > 0) CBuz->setCurrentIndex(who);
        }
        TDataSet msg;
        if (OpenQuery(msg, "SELECT * FROM " + Tab("kom") + " WHERE ID = ?", {MessageID}) &&
            !msg.Eof()) {
            const QString due = msg.Str("DatO");
            // The message holds day and hour in one text, and its day replaces the one taken from
            // the case. "202406101430" gives 10 June 2024 and the hour "14:30".
            MC->setSelectedDate(StoredDateToDate(due.left(8)).date());
            Ego->setText(due.mid(8, 2) + ":" + due.mid(10, 2));
            // The message only fills gaps: its text, without tags, and its alias are used when the
            // case row left those fields empty.
            if (M1->toPlainText().isEmpty()) M1->setPlainText(StripHtmlTags(msg.Str("Tekst")));
            if (Ealias->text().isEmpty()) Ealias->setText(msg.Str("Alias"));
        }
        // Records the loaded alias as already handled, so that leaving the field unchanged starts
        // no lookup.
        lastAlias_ = Ealias->text();
    }
    M1->setFocus();
}

// Looks a client up by identifier or by alias; callers pass one and leave the other empty. An
// unknown client changes nothing, lastAlias_ included, so leaving the field again repeats the
// search. Setting the text from code does not emit editingFinished, so the lookup cannot trigger
// itself.
void TFbokAdd::LoadClient(const QString& id, const QString& alias) {
    const TCrmClient c = LoadCrmClient(id, alias);
    if (!c.found) return;
    Ealias->setText(c.Alias);
    Et->setText(c.T1);
    Ee->setText(c.Mail);
    La->setText(" " + PictureTag(2) + " " +
                HtmlText(c.Nazw + c.Nazw2 + " " + c.Mias + " " + c.Ulic));
    lastAlias_ = c.Alias;
}

// The picker leaves its choice in ChosenClientID, which is read only after it has reported
// success.
void TFbokAdd::BWybClick() {
    if (!PickCrmClient()) return;
    LoadClient(ChosenClientID, {});
}

// Saves the case and closes only on success; after an error the dialog stays open with the entries
// intact.
void TFbokAdd::BzapClick() {
    QStringList lines = M1->toPlainText().split('\n');
    // Makes the first line bold, as a heading. The test for a leading "<b>" keeps a second save
    // from wrapping it again, and an empty first line is left as it is.
    if (!lines.isEmpty() && !lines.first().isEmpty() && !lines.first().startsWith("<b>")) {
        lines.first() = "<b>" + lines.first() + "</b>";
        M1->setPlainText(lines.join('\n'));
    }
    TDeskCase c;
    c.Alias = Ealias->text();
    c.Tem = Etem->text();
    c.Text = M1->toPlainText();
    c.Todo = CBtodo->currentText();
    c.Due = DateToStoredText(MC->selectedDate());
    c.Hour = Ego->text();
    c.Important = CBwa->isChecked();
    c.Addressee = CBuz->currentText();
    // An empty identifier asks for a new case, while MessageID addresses the existing one.
    const TCrmOutcome o = SaveDeskCase(c, OpenMode == "N" ? QString() : MessageID);
    if (!o.ok) {
        ShowNotice(o.error);
        return;
    }
    MessageID = o.id;
    TReminder r;
    // Day and hour digits are joined into one text, the form FormShow takes apart again when
    // loading.
    r.DatO = c.Due + DeskHourDigits(c.Hour);
    r.Tekst = c.Important ? "<b></b><font color=\"clRed\">" + c.Text + "</font>" : c.Text;
    r.Alias = c.Alias;
    // The entry for everybody starts with "-->" and is no user's alias, so the reminder gets an
    // empty addressee instead.
    r.AlO = c.Addressee.startsWith("-->") ? QString() : c.Addressee;
    CacheReminder(o.id, r);
    CloseSaved();
}

// F3 opens the client picker and F4 toggles the important mark, only without modifier keys. Both
// return early so that the base class does not handle them as well; other keys are passed on to
// it.
void TFbokAdd::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_F3) {
            BWybClick();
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
