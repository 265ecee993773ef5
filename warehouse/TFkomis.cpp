/*
 * Builds a menu of consignment forms above a small settings box. The menu buttons fetch a form by
 * class name and run it modally, so control comes back here only when that form closes. The six
 * settings travel separately: showEvent reads the stored defaults into the fields, and BzapPClick
 * checks them and writes them back. Edits that were not saved are replaced by the stored values at
 * the next show.
 */
#include "warehouse/TFkomis.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/NumberField.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "warehouse/Consignment.h"

namespace trovela {

// Suits forms that need nothing set beforehand. BumD, BkliV and BkliD repeat these steps
// themselves because they must set a property between EnsureForm and ShowModal.
void OpenConsignmentForm(const QString& className, const QString& what) {
    QDialog* f = EnsureForm(className);
    if (!f) return ShowNotice(NotAvailableText(what));
    ShowModal(f);
}

namespace {

QPushButton* Button(const QString& name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // Otherwise Enter in a settings field would press one of the dialog's buttons, since QDialog
    // makes its push buttons auto-default.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* Whole(const QString& name) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(70);
    MakeNumberField(e, true);
    return e;
}

}  // namespace

TFkomis::TFkomis(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Komis");
    auto* body = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b>Obsługa Komisu</b>"), 1);
    auto* Bkon = Button("Bkon", "Zakończ");
    top->addWidget(Bkon);
    body->addLayout(top);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);

    auto* panels = new QHBoxLayout;
    // The buttons arrive without a parent; the box's layout gives them to the box, and the boxes
    // pass to the dialog when panels is added to body.
    const auto panel = [&](const QString& caption, const QList<QPushButton*>& buttons) {
        auto* box = new QGroupBox(caption);
        auto* l = new QVBoxLayout(box);
        for (QPushButton* b : buttons) l->addWidget(b);
        l->addStretch(1);
        panels->addWidget(box);
    };
    auto* BumV = Button("BumV", "Przeglądaj");
    auto* BumD = Button("BumD", "Dodaj");
    auto* BkliV = Button("BkliV", "Przeglądaj");
    auto* BkliD = Button("BkliD", "Dodaj");
    auto* BtowV = Button("BtowV", "Przeglądaj");
    auto* Bety = Button("Bety", "Etykiety na towar");
    auto* Bana = Button("Bana", "Analizy");
    Bety->setEnabled(false);
    Bana->setEnabled(false);
    panel("Umowy komisowe", {BumV, BumD});
    panel("Komitenci", {BkliV, BkliD});
    panel("Kartoteka komisu", {BtowV});
    panel("Funkcje dodatkowe", {Bety, Bana});
    body->addLayout(panels);
    connect(BumV, &QPushButton::clicked, this, [] { OpenConsignmentForm("TFumkom", "VKOM"); });
    connect(BumD, &QPushButton::clicked, this, [] {
        QDialog* f = EnsureForm("TFUmKomAdd");
        if (!f) return ShowNotice(NotAvailableText("KOM"));
        SetField(f, "OpenMode", "N");
        ShowModal(f);
    });
    connect(BkliV, &QPushButton::clicked, this, [] {
        QDialog* f = EnsureForm("TFKontrahN");
        if (!f) return ShowNotice(NotAvailableText("VKLIN"));
        // The list is told its tab with a capital K in StartTab, the editor below its kind with a
        // small k in ClientKind; the two values are not interchangeable.
        SetField(f, "StartTab", "K");
        ShowModal(f);
    });
    connect(BkliD, &QPushButton::clicked, this, [] {
        QDialog* f = EnsureForm("TFKontrahAddN");
        if (!f) return ShowNotice(NotAvailableText("KLIN"));
        SetField(f, "ClientKind", "k");
        ShowModal(f);
    });
    connect(BtowV, &QPushButton::clicked, this, [] { OpenConsignmentForm("TFtowarK", "VTOWK"); });

    auto* settings = new QGroupBox("Ustawienia");
    auto* g = new QGridLayout(settings);
    Eprow = Whole("Eprow");
    Ekwyc = Whole("Ekwyc");
    Eczas = Whole("Eczas");
    Epdni = Whole("Epdni");
    Epmax = Whole("Epmax");
    Eppro = Whole("Eppro");
    const QList<std::tuple<QString, QLineEdit*, QString>> rows{
        {"Prowizja od sprzedaży", Eprow, "%"},     {"Koszt wycofania towaru", Ekwyc, "%"},
        {"Czas trwania umowy", Eczas, "dni"},      {"Towar ulega przecenie co", Epdni, "dni"},
        {"Maksymalna liczba przecen", Epmax, ""},  {"Przecena zmniejsza cenę o", Eppro, "%"}};
    // After the six rows r is 6, which puts the save button on the line just below the last field.
    int r = 0;
    for (const auto& [label, edit, unit] : rows) {
        g->addWidget(new QLabel(label), r, 0);
        g->addWidget(edit, r, 1);
        g->addWidget(new QLabel(unit), r, 2);
        ++r;
    }
    BzapP = Button("BzapP", "Zapisz");
    g->addWidget(BzapP, r, 1);
    body->addWidget(settings);
    connect(BzapP, &QPushButton::clicked, this, [this] { BzapPClick(); });
}

void TFkomis::showEvent(QShowEvent* e) {
    const TConsignmentTerms t = CurrentConsignmentDefaults();
    Eprow->setText(QString::number(t.prow));
    Ekwyc->setText(QString::number(t.kwyc));
    Eczas->setText(QString::number(t.czas));
    Epdni->setText(QString::number(t.pdni));
    Epmax->setText(QString::number(t.pmax));
    Eppro->setText(QString::number(t.ppro));
    QDialog::showEvent(e);
}

void TFkomis::BzapPClick() {
    if (!CheckNumberFields({Eprow, Ekwyc, Eczas, Epdni, Epmax, Eppro})) return;
    const auto v = [](QLineEdit* e) { return int(FieldNumber(e)); };
    // The values are filled in by position and are all int, so a changed order here or in
    // TConsignmentTerms would compile and store them under the wrong terms.
    const TConsignmentTerms t{v(Eprow), v(Ekwyc), v(Eczas), v(Epdni), v(Epmax), v(Eppro)};
    QString error;
    // On failure the fields keep what was typed, so the user can correct it and save again.
    if (!SaveConsignmentDefaults(t, &error)) return ShowNotice(error);
    ShowNotice("Zapisano");
}

}  // namespace trovela
