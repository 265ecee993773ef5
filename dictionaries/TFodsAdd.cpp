/*
 * Takes one interest rate from its fields to the stored table and back. FormShow resets the fields
 * and, in mode "E", overlays them with the stored row; BzapClick checks the percent and passes
 * everything to SaveInterestRate, whose result decides whether the dialog closes. Mode, EntryId
 * and RateKind must be set before the dialog is shown, because FormShow reads them.
 */
#include "dictionaries/TFodsAdd.h"

#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "dictionaries/Interest.h"
#include "dictionaries/InterestRates.h"
#include "shell/Tdane.h"

namespace trovela {

TFodsAdd::TFodsAdd(QWidget* parent) : TEntryDialog(parent) {
    SetTitle("Odsetki");
    Lh->setText("Definiowanie odsetek");
    DTod = AddDateEdit("Licz od dnia");
    Epr = AddLineEdit("Procent");
    Epr->setAlignment(Qt::AlignRight);
    Epr->installEventFilter(this);
    auto* tables = AddRow({}, new QGroupBox);
    auto* tl = new QHBoxLayout(tables);
    Rus = new QRadioButton("Ustawowe", tables);
    Rum = new QRadioButton("Umowne", tables);
    tl->addWidget(Rus);
    tl->addWidget(Rum);
    Rus->setChecked(true);
    Bzap->setText("Zapisz");
    Bzap->setDefault(true);
    Bzap->setAutoDefault(true);
    Bkon->setText("   Zakończ");
    MarkInputField(Epr);
}

// The filter runs before Epr handles the focus event, so the selection waits for the event loop;
// made at once, the field's own focus handling could undo it.
bool TFodsAdd::eventFilter(QObject* watched, QEvent* event) {
    // Entering the percent selects it, so that typing replaces it.
    if (watched == Epr && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, Epr, [e = Epr] { e->selectAll(); });
    return TEntryDialog::eventFilter(watched, event);
}

void TFodsAdd::FormShow() {
    DTod->setDate(QDate::currentDate());
    Epr->setText("0,00");
    if (Mode == "E") {
        TDataSet ds;
        if (OpenQuery(ds, "SELECT Nazw, F1 FROM " + Tab("defs") + " WHERE ID = ?", {EntryId}) &&
            !ds.Eof()) {
            const QDateTime start = StoredDateToDate(ds.Str("Nazw"));
            // A stored date that can't be read leaves today's date in the field.
            if (start.isValid()) DTod->setDate(start.date());
            Epr->setText(FormatAmount(ds.Float("F1")));
        }
    }
    (RateKind == ContractualRateKind ? Rum : Rus)->setChecked(true);
    DTod->setFocus();
}

void TFodsAdd::BzapClick() {
    const double rate = VariantRound2(Epr->text());
    // The "0,00" that FormShow puts in for a new rate is refused here if left untouched.
    if (rate == 0) {
        ShowNotice("Nie podano procentu odsetek");
        return;
    }
    RateKind = Rum->isChecked() ? ContractualRateKind : StatutoryRateKind;
    const QString start = DateToStoredText(DTod->date());
    // A duplicate date or a failed write returns with the dialog still open, so the typed values
    // are kept for another try.
    switch (SaveInterestRate(Mode, EntryId, RateKind, start, rate)) {
        case RateSaveResult::SameDateExists:
            ShowNotice("Odsetki z tą datą są już zapisane");
            return;
        case RateSaveResult::Failed:
            ShowNotice(LastExecError);
            return;
        case RateSaveResult::Saved:
        case RateSaveResult::NotFound:
            break;
    }
    if (dane) dane->LoadSettings();
    CloseSaved();
}

}  // namespace trovela
