/*
 * Edits one package as a list of bids, where each row of LVi stands for one firm and becomes one
 * row of the package table. FormShow fills the widgets, the add and remove buttons change only the
 * widgets, and BzapClick collects them into a TPackage for SavePackage. The hidden ID column of
 * LVi decides at saving whether a bid updates its row or is inserted. The winner is held as text
 * in STfw and matched to a row by the firm's name.
 */
#include "clients/tenders/TFprzetpak.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "clients/tenders/Tenders.h"
#include "core/Db.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NumberField.h"

namespace trovela {

namespace {

using named::Named;

QWidget* Line(std::initializer_list<QWidget*> widgets) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) h->addWidget(w);
    return row;
}

// The distinct texts of a package column, for the drop-down lists.
QStringList Distinct(const char* column) {
    // column goes into the SQL as it stands, so it has to be a fixed column name. A failed query
    // gives an empty list, the same as a table without values.
    QStringList out;
    TDataSet ds;
    if (OpenQuery(ds, QString("SELECT DISTINCT ") + column + " FROM " + Tab("przetpak") +
                          " WHERE Anul <> 'T' AND " + column + " <> '' ORDER BY " + column))
        for (; !ds.Eof(); ds.Next()) out << ds.Field(0).toString();
    return out;
}

}  // namespace

TFprzetpak::TFprzetpak(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("TFprzetpak");
    setWindowTitle("Pakiet");
    SetTitle("Pakiet do przetargu");
    Enr = Named(AddLineEdit("Nr pakietu", 50), "Enr");
    MarkInputField(Enr);
    Cn = Named(AddCombo("Pakiet", true), "Cn");
    STh = Named(new QLabel, "STh");
    Bh = Named(new QPushButton("Wybierz"), "Bh");
    Bh->setAutoDefault(false);
    AddRow("Osoba odpowiedzialna", Line({STh, Bh}));
    STfw = Named(new QLabel, "STfw");
    AddRow("Firma wygrywająca", STfw);
    Ew = Named(AddLineEdit("Wartość"), "Ew");
    Ew->setReadOnly(true);
    LVi = Named(new QTreeWidget, "LVi");
    LVi->setRootIsDecorated(false);
    LVi->setHeaderLabels({"Firma", "Wartość", "ID", "Filtr"});
    LVi->setColumnHidden(2, true);
    AddRow(" Firmy startujące w pakiecie ", LVi);
    CBf = Named(new QComboBox, "CBf");
    CBf->setEditable(true);
    CBf->setMaxVisibleItems(30);
    CBwy = Named(new QCheckBox("wygrywająca"), "CBwy");
    Ewf = Named(new QLineEdit, "Ewf");
    MakeNumberField(Ewf);
    Bdod = Named(new QPushButton("Dodaj"), "Bdod");
    Busu = Named(new QPushButton("Usuń"), "Busu");
    for (QPushButton* b : {Bdod, Busu}) b->setAutoDefault(false);
    AddRow({}, Line({CBf, CBwy, Ewf, Bdod, Busu}));
    CBflt = Named(new QComboBox, "CBflt");
    CBflt->setEditable(true);
    Bfnpak = Named(new QPushButton("Zapisz w nazwie pakietu"), "Bfnpak");
    Bfnpak->setAutoDefault(false);
    AddRow("Filtr", Line({CBflt, Bfnpak}));
    Bzap->setText("Zapisz");
    Bkon->setText("Zakończ");
    connect(Bh, &QPushButton::clicked, this, &TFprzetpak::BhClick);
    connect(Bdod, &QPushButton::clicked, this, &TFprzetpak::BdodClick);
    connect(Busu, &QPushButton::clicked, this, &TFprzetpak::BusuClick);
    connect(Bfnpak, &QPushButton::clicked, this, &TFprzetpak::BfnpakClick);
    connect(CBf, &QComboBox::editTextChanged, this, [this](const QString& t) {
        // setEditText emits editTextChanged again; the comparison ends that loop once the text is
        // in capitals.
        if (t != t.toUpper()) CBf->setEditText(t.toUpper());
    });
}

void TFprzetpak::FormShow() {
    LVi->clear();
    CBf->clear();
    CBf->addItems(Distinct("Firm"));
    // Filling an empty QComboBox selects its first item; without this the first firm would stand
    // there as if chosen.
    CBf->setCurrentIndex(-1);
    Cn->clear();
    Cn->addItems(Distinct("Nazw"));
    CBflt->clear();
    CBflt->addItems(Distinct("Flt"));
    Ewf->setText("0,00");
    CBwy->setChecked(false);
    if (OpenMode == "N") {
        Enr->clear();
        Cn->setCurrentIndex(-1);
        Cn->setEditText("");
        CBflt->setEditText("");
        STh->clear();
        STfw->clear();
        PersonID.clear();
        PersonName.clear();
    } else {
        TPackage p;
        if (!LoadPackage(RecordID, p)) {
            CloseUnread("Nie znaleziono pozycji");
            return;
        }
        Enr->setText(p.poz);
        Cn->setEditText(p.name);
        PackageName = p.name;
        STh->setText(p.person);
        PersonName = p.person;
        PersonID = p.personId;
        STfw->setText(p.winner);
        CBflt->setEditText(p.filter);
        FilterName = p.filter;
        // The bid's row ID travels in the hidden column; an empty one would make SavePackage
        // insert the bid again.
        for (const TPackageBid& b : p.bids)
            new QTreeWidgetItem(LVi, {b.firm, FormatAmount(b.value), b.id, p.filter});
    }
    ShowWinnerValue();
}

// Has to run after a change to LVi or STfw, as Ew is only a copy. Without a row whose firm equals
// STfw it shows "0,00".
void TFprzetpak::ShowWinnerValue() {
    Ew->setText("0,00");
    for (int i = 0; i < LVi->topLevelItemCount(); ++i)
        if (LVi->topLevelItem(i)->text(0) == STfw->text())
            Ew->setText(LVi->topLevelItem(i)->text(1));
}

// A typed name comes without an ID, so PersonID is emptied rather than left pointing to the
// previous person; cancelling keeps both.
void TFprzetpak::BhClick() {
    const std::optional<QString> name =
        InputBox("Osoba odpowiedzialna", "Osoba odpowiedzialna", STh->text());
    if (!name) return;
    STh->setText(name->left(50));
    PersonName = STh->text();
    PersonID.clear();
}

// A firm already in the list keeps its row and ID and gets just the new value, so saving updates
// it. The name is trimmed and put in capitals before the comparison: " abc " finds the row "ABC".
void TFprzetpak::BdodClick() {
    const QString firm = CBf->currentText().trimmed().toUpper();
    if (firm.isEmpty()) {
        MH("Wybierz firmę", CBf);
        return;
    }
    if (!CheckNumberFields({Ewf})) return;
    const QString value = FormatAmount(FieldNumber(Ewf));
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < LVi->topLevelItemCount(); ++i)
        if (LVi->topLevelItem(i)->text(0) == firm) item = LVi->topLevelItem(i);
    if (!item) item = new QTreeWidgetItem(LVi, {firm, value, QString(), CBflt->currentText()});
    item->setText(1, value);
    if (CBwy->isChecked()) STfw->setText(firm);
    Ewf->setText("0,00");
    CBwy->setChecked(false);
    ShowWinnerValue();
}

void TFprzetpak::BusuClick() {
    QTreeWidgetItem* item = LVi->currentItem();
    if (!item) {
        ShowNotice("Wskaż firmę");
        return;
    }
    // Has to come before the delete: the winner goes with its firm, or STfw would name a firm that
    // no longer bids. The table row itself is removed when SavePackage misses its ID.
    if (item->text(0) == STfw->text()) STfw->clear();
    delete item;
    ShowWinnerValue();
}

void TFprzetpak::BfnpakClick() {
    const TFilterName n = PackageNameOfFilter(CBflt->currentText());
    if (!n.error.isEmpty()) {
        ShowNotice(n.error);
        return;
    }
    Cn->setEditText(n.name);
}

void TFprzetpak::BzapClick() {
    if (Enr->text().trimmed().isEmpty()) {
        MH("Wprowadź nr pakietu", Enr);
        return;
    }
    if (LVi->topLevelItemCount() == 0) {
        MH("Dodaj firmę startującą w pakiecie", CBf);
        return;
    }
    // An empty rowId tells SavePackage that there are no earlier rows to compare with. The filter
    // is taken from CBflt, not from the list's fourth column. The winner is cut to the same 100
    // characters as the firms, because PackageSums finds the winning bid by Firm = FiWy.
    TPackage p;
    p.rowId = OpenMode == "N" ? QString() : RecordID;
    p.nr = TenderNr.trimmed().toLongLong();
    p.poz = Enr->text().trimmed();
    p.name = Cn->currentText().left(150);
    p.person = STh->text();
    p.personId = PersonID;
    p.area = Area;
    p.filter = CBflt->currentText().left(50);
    p.winner = STfw->text().left(100);
    for (int i = 0; i < LVi->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = LVi->topLevelItem(i);
        p.bids << TPackageBid{it->text(2), it->text(0).left(100), VariantToFloat(it->text(1))};
    }
    const QString error = SavePackage(p);
    if (!error.isEmpty()) {
        ShowNotice(error);
        return;
    }
    CloseSaved();
}

}  // namespace trovela
