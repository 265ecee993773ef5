/*
 * Edits the invoice footer, whose values are all tags of the one setting STOPKA. FormShow spreads
 * the tags over the fields, falling back to the defaults of Tdane when dane is null. BzapClick
 * first checks the texts and colours, then merges every field into the stored text and saves it in
 * one call, so a rejected field means that nothing is written.
 */
#include "shell/TFstopka.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include "core/Texts.h"
#include "shell/Tdane.h"

namespace trovela {

QString FooterTextHint(const QString& text) {
    if (text.contains('<') || text.contains('>')) return "Tekst nie może zawierać znaków < i >";
    return {};
}

// Trims before parsing, as BzapClick does before saving, so spaces around a colour are no error.
QString ColourTextHint(const QString& text) {
    bool ok = false;
    const QColor c = TextToColour(text.trimmed(), &ok);
    if (!ok || !c.isValid()) return "Niepoprawny kolor (np. $00FF8000, #0080FF lub clRed)";
    return {};
}

TFstopka::TFstopka(QWidget* parent) : TEntryDialog(parent) {
    SetTitle("Stopka na fakturze");
    CBst = AddCheckBox("Drukuj stopkę na fakturze");
    CBst->setObjectName("CBst");
    CBakt = AddCheckBox("Stopka tworzona automatycznie z danych firmy");
    CBakt->setObjectName("CBakt");
    // Labels count from 1 but object names and tags from 0: the field "Wiersz 1" is Es0 and holds
    // tag S0.
    for (int i = 0; i < 5; ++i) {
        Es[i] = AddLineEdit(QString("Wiersz %1").arg(i + 1), 250);
        Es[i]->setObjectName(QString("Es%1").arg(i));
    }
    CBln = AddCheckBox("Linia nad stopką");
    CBln->setObjectName("CBln");
    Elnk = AddLineEdit("Kolor linii", 20);
    Elnk->setObjectName("Elnk");
    Estk = AddLineEdit("Kolor tekstu", 20);
    Estk->setObjectName("Estk");
    SEstr = AddSpinBox("Wielkość czcionki", 6, 20);
    SEstr->setObjectName("SEstr");
    Erekl = AddLineEdit("Tekst reklamowy", 250);
    Erekl->setObjectName("Erekl");
    Mopis = AddMemo("Opis drukowany pod podsumowaniem faktury", 3);
    Mopis->setObjectName("Mopis");
    CBiso = AddCheckBox("Drukuj opis na fakturze");
    CBiso->setObjectName("CBiso");
    CBisov = AddCheckBox("Drukuj opis tylko na fakturach z pozycjami w innej stawce VAT niż "
                         "podstawowa");
    CBisov->setObjectName("CBisov");
    connect(CBakt, &QCheckBox::toggled, this, [this] { FollowAutomatic(); });
}

// Es[0] stays editable in both modes. The disabled lines keep their text and are still saved, so
// switching the automatic footer off brings them back.
void TFstopka::FollowAutomatic() {
    // The automatic footer prints the firm's data in lines 2 to 5.
    for (int i = 1; i < 5; ++i) Es[i]->setEnabled(!CBakt->isChecked());
}

void TFstopka::FormShow() {
    const auto tag = [](const QString& name) {
        return dane ? dane->Tag("STOPKA", name) : Tdane::TagDefaultOf("STOPKA", name);
    };
    CBst->setChecked(tag("ST") == "T");
    CBakt->setChecked(tag("AKT") == "T");
    for (int i = 0; i < 5; ++i) Es[i]->setText(tag(QString("S%1").arg(i)));
    CBln->setChecked(tag("LN") == "T");
    Elnk->setText(tag("LNK"));
    Estk->setText(tag("STK"));
    // toInt gives 0 for an empty or non-numeric tag, so that also ends up as 9. A size out of
    // range is replaced, not clamped: 24 becomes 9, not 20.
    const int size = tag("STR").toInt();
    SEstr->setValue(size >= 6 && size <= 20 ? size : 9);
    Erekl->setText(tag("REKL"));
    Mopis->setPlainText(tag("OPIS"));
    CBiso->setChecked(tag("ISO") == "T");
    CBisov->setChecked(tag("ISOV") == "T");
    // The toggled signal comes only when the state changes, so the lines are set explicitly for a
    // box that already had the loaded value.
    FollowAutomatic();
    CBst->setFocus();
}

void TFstopka::BzapClick() {
    QList<TFieldCheck> checks;
    // The pointer e is captured by value, because the loop variable is gone by the time RunChecks
    // calls the lambda.
    for (QLineEdit* e : Es) checks << TFieldCheck{e, [e] { return FooterTextHint(e->text()); }};
    checks << TFieldCheck{Erekl, [this] { return FooterTextHint(Erekl->text()); }}
           << TFieldCheck{Mopis, [this] { return FooterTextHint(Mopis->toPlainText()); }}
           << TFieldCheck{Elnk, [this] { return ColourTextHint(Elnk->text()); }}
           << TFieldCheck{Estk, [this] { return ColourTextHint(Estk->text()); }};
    if (!RunChecks(checks) || !dane) return;

    // Beginning with the stored text keeps the tags that have no field here.
    QString text = dane->TaggedText("STOPKA");
    const auto set = [&text](const QString& name, const QString& value) {
        text = AppendTag(text, name, value);
    };
    const auto flag = [](const QCheckBox* c) { return QString(c->isChecked() ? "T" : "N"); };
    set("ST", flag(CBst));
    set("AKT", flag(CBakt));
    // All five lines are written, the disabled ones too. The colours below are parsed again and
    // stored in the form ColourToText gives, not as typed.
    for (int i = 0; i < 5; ++i) set(QString("S%1").arg(i), Es[i]->text().trimmed());
    set("LN", flag(CBln));
    set("LNK", ColourToText(TextToColour(Elnk->text().trimmed())));
    set("STK", ColourToText(TextToColour(Estk->text().trimmed())));
    set("STR", QString::number(SEstr->value()));
    set("REKL", Erekl->text().trimmed());
    set("OPIS", Mopis->toPlainText().trimmed());
    set("ISO", flag(CBiso));
    set("ISOV", flag(CBisov));
    if (!dane->SaveSettingMemo("STOPKA", text)) return;
    CloseSaved();
}

}  // namespace trovela
