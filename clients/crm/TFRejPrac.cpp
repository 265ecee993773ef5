/*
 * Shows work positions for a worker, an activity and a period, and sums or exports that selection.
 * Select() is the common source: LoadList, Totals and ExportSettlement each build their SQL and
 * parameters through it, so all three follow the same filter. It reads the controls at the moment
 * of the call. Totals are computed on request with the Blicz button, and loading the list sets
 * them back to zero. Adding and deleting go through dialogs and end in a Refresh that reloads the
 * rows.
 */
#include "clients/crm/TFRejPrac.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "clients/crm/CrmRecords.h"
#include "clients/tenders/Tenders.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {
// Looks for the horizontal row of the body that directly contains the grid, where the filter panel
// is to stand. Null means there is none, and the panel is then not inserted.
QHBoxLayout* MiddleOf(QVBoxLayout* body, QWidget* grid) {
    for (int i = 0; i < body->count(); ++i)
        if (auto* l = qobject_cast<QHBoxLayout*>(body->itemAt(i)->layout()))
            if (l->indexOf(grid) >= 0) return l;
    return nullptr;
}
}  // namespace

TFRejPrac::TFRejPrac(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFRejPrac");
    setWindowTitle("Rejestracja i Rozliczenie Pracy");
    setWindowState(Qt::WindowMaximized);
    Lh->setText("<b>Rejestracja i Rozliczenie Pracy</b>");
    FilterBar->insertWidget(0, new QLabel("Szukaj", this));
    FilterBar->addWidget(new QLabel("Uporządkuj wg.", this));
    CBsz = new QComboBox(this);
    CBsz->setObjectName("CBsz");
    CBsz->addItems({"Data", "Pracownik", "Czynność", "Wycena"});
    FilterBar->addWidget(CBsz);
    FilterBar->addStretch(1);
    // A search text typed for the previous order is dropped before the list is loaded in the new
    // one.
    connect(CBsz, &QComboBox::activated, this, [this] {
        Esz->clear();
        Refresh();
    });

    auto* panel = new QWidget(this);
    auto* pv = new QVBoxLayout(panel);
    pv->addWidget(new QLabel("<b>Filtrowanie</b>", panel));
    pv->addWidget(new QLabel("Pracownik", panel));
    CBkto = new QComboBox(panel);
    CBkto->setObjectName("CBkto");
    pv->addWidget(CBkto);
    pv->addWidget(new QLabel("Praca", panel));
    CBcz = new QComboBox(panel);
    CBcz->setObjectName("CBcz");
    pv->addWidget(CBcz);
    pv->addWidget(new QLabel("Za okres od - do:", panel));
    // The period starts out as the last 30 days up to today.
    DTFod = new QDateEdit(QDate::currentDate().addDays(-30), panel);
    DTFod->setObjectName("DTFod");
    DTFDo = new QDateEdit(QDate::currentDate(), panel);
    DTFDo->setObjectName("DTFDo");
    // Changing a date does not reload the list by itself, unlike the combos; the "Filtruj" link
    // does that. Totals and the export read the new dates at once.
    for (QDateEdit* d : {DTFod, DTFDo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat("dd.MM.yyyy");
        pv->addWidget(d);
    }
    auto* flt = new TLinkLabel(HtmlLink("FLT", "Filtruj"), panel);
    flt->setObjectName("Lflt");
    pv->addWidget(flt);
    pv->addStretch(1);
    panel->setFixedWidth(200);
    if (QHBoxLayout* middle = MiddleOf(Body, DBG)) middle->insertWidget(0, panel);
    connect(flt, &TLinkLabel::LinkClicked, this, [this](const QString&) { Refresh(); });
    for (QComboBox* c : {CBkto, CBcz})
        connect(c, &QComboBox::activated, this, [this] {
            Esz->clear();
            Refresh();
        });

    // The codes given to HtmlLink are the ones OperationClick compares, so both places have to
    // change together.
    Aoper->setText("<b>Operacje</b><br>" + HtmlLink("DOD", "Dodaj pozycję") + "<br>" +
                   HtmlLink("USU", "Usuń pozycję") + "<br>" +
                   HtmlLink("EX", QString("Export do Excel") + QChar('`') + "a"));
    Aoper->show();
    SetColumns(
        {{.field = "Data",
          .caption = "Data",
          .width = 120,
          .text = [](const TSqlRow& r) { return StoredDateToLongText(r.Str("Data")); }},
         {.field = "Kto", .caption = "Pracownik", .width = 160},
         {.field = "Praca", .caption = "Czynność", .width = 200},
         {.field = "Cena",
          .caption = "Wycena",
          .width = 80,
          .align = Qt::AlignRight | Qt::AlignVCenter,
          .format = [](const QVariant& v) { return FormatAmount(RoundTo(2, v.toDouble())); }},
         {.field = "ile",
          .caption = "Liczba",
          .width = 70,
          .align = Qt::AlignRight | Qt::AlignVCenter,
          .format = [](const QVariant& v) { return FormatAmount(RoundTo(2, v.toDouble())); }},
         {.caption = "Wartość",
          .width = 90,
          .align = Qt::AlignRight | Qt::AlignVCenter,
          .text = [](const TSqlRow& r) {
              // Price and count are rounded to two places before they are multiplied, so the value
              // agrees with the figures shown beside it. A price of 3.336 and a count of 3 give
              // 3.34 × 3 = 10.02, where the unrounded product would show 10.01.
              return FormatAmount(
                  RoundTo(2, RoundTo(2, r.Float("Cena")) * RoundTo(2, r.Float("ile"))));
          }}});
    auto* status = new QHBoxLayout;
    status->addWidget(new QLabel("Wartość prac", this));
    STwf = new QLabel(FormatAmount(0), this);
    STwf->setObjectName("STwf");
    status->addWidget(STwf);
    status->addWidget(new QLabel("Suma jedn.", this));
    STj = new QLabel(FormatAmount(0), this);
    STj->setObjectName("STj");
    status->addWidget(STj);
    Blicz = new QPushButton("Odswież", this);
    Blicz->setObjectName("Blicz");
    Blicz->setAutoDefault(false);
    status->addWidget(Blicz);
    status->addStretch(1);
    // Places the totals row just before the last item of the body.
    Body->insertLayout(Body->count() - 1, status);
    connect(Blicz, &QPushButton::clicked, this, [this] { Totals(); });
}

// Refilling the combos would lose the filter, so the chosen texts are remembered and searched for
// afterwards. A text that has gone gives -1, which qMax turns into 0, the first entry.
void TFRejPrac::FormShow() {
    const QString worker = CBkto->currentText(), activity = CBcz->currentText();
    CBkto->clear();
    CBkto->addItem("");
    if (dane) {
        // Surname, space, first name is the form in which TFRejPracAdd hands the worker over for
        // saving. The filter passes this text on, so the two must be built alike.
        for (const UserEntry& u : dane->LVu) CBkto->addItem(u.Nazw + " " + u.Imie);
        dane->FillDictionaryCombo(CBcz, "DP", "", true);
    }
    CBkto->setCurrentIndex(qMax(0, CBkto->findText(worker)));
    CBcz->setCurrentIndex(qMax(0, CBcz->findText(activity)));
    Refresh();
}

// Passes the worker, activity, period, order and search text to WorkListSelect. The SQL returned
// belongs with the params filled in the same call; callers start from an empty list.
QString TFRejPrac::Select(QVariantList& params) const {
    return WorkListSelect(CBkto->currentText(), CBcz->currentText(), DTFod->date(), DTFDo->date(),
                          CBsz->currentIndex(), SearchText(), params);
}

// Besides loading the rows it zeroes both totals, because the sums shown until then belonged to
// the earlier selection.
void TFRejPrac::LoadList() {
    QVariantList params;
    Model->SetQuery(Select(params), params);
    setWindowTitle("Pozycji [" + Model->CountText(Model->TotalCount()) + "]");
    STwf->setText(FormatAmount(0));
    STj->setText(FormatAmount(0));
}

// Has the sums computed from the same select as the list. On failure the error is shown and the
// labels keep their present figures.
void TFRejPrac::Totals() {
    QVariantList params;
    double value = 0, units = 0;
    if (!WorkTotals(Select(params), params, value, units)) {
        ShowNotice(LastExecError);
        return;
    }
    STwf->setText(FormatAmount(value));
    STj->setText(FormatAmount(units));
}

// Mode "N" is set before the dialog is shown; the list is reloaded if the dialog was accepted.
void TFRejPrac::AddPosition() {
    QDialog* f = EnsureFRejPracAdd();
    if (!f) {
        ShowNotice(NotAvailableText("TFRejPracAdd"));
        return;
    }
    SetField(f, "OpenMode", "N");
    if (ShowModal(f) == QDialog::Accepted) Refresh();
}

// The row is copied before the question, so the text names the position whose id will be deleted.
// The list is reloaded after a failed deletion too.
void TFRejPrac::DeletePosition() {
    const int row = CurrentRow();
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    const TSqlRow r = Model->Row(row);
    if (AskYesNoDefaultNo("Usunąć pozycję " + r.Str("Praca") + " u " + r.Str("Kto") + " ?") !=
        mrYes)
        return;
    if (!DeleteWorkPosition(id)) ShowNotice(LastExecError);
    Refresh();
}

void TFRejPrac::ExportSettlement() {
    const QString path = NewExportPath("Rozliczenie");
    QVariantList params;
    // Built in a statement of its own so that params is complete before it is handed to the
    // export.
    const QString select = Select(params);
    BusyCursor busy;
    // The qualifier is needed: inside the class the plain name finds this method, which takes no
    // arguments, and hides the free function. An empty result means success.
    const QString error = trovela::ExportSettlement(select, params, path);
    if (!error.isEmpty()) {
        ShowNotice(error);
        return;
    }
    ShowNotice("Zakończono eksport do pliku " + path);
}

void TFRejPrac::OperationClick(const QString& code) {
    if (code == "DOD")
        AddPosition();
    else if (code == "USU")
        DeletePosition();
    else if (code == "EX")
        ExportSettlement();
}

}  // namespace trovela
