/*
 * Builds and runs two modal-style option dialogs and turns their widgets into print requests. For
 * the client statement, the caller sets ClientID or ClientAlias and calls ShowAndPrint, which
 * looks the client up, waits for confirmation and passes flags and dates on as text. The goods
 * dialog refills its lists in showEvent, and a print click reads the widgets afresh into a query
 * with its values, so what is on screen at that moment decides the printout.
 * RegisterPrintOptionScreens has to run before the form factory can supply either dialog.
 */
#include "printing/builders/PrintOptionDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/forms/ListWindow.h"
#include "printing/builders/SalesRegisterPrints.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

QPushButton* Button(const QString& name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    return b;
}

// Returns the pointer it was given, so one expression can create a widget, name it, keep it in a
// member and add it to a layout.
template <class T>
T* Named(T* w, const char* name) {
    w->setObjectName(name);
    return w;
}

}  // namespace

TFDrukFakKontrah::TFDrukFakKontrah(QWidget* parent) : QDialog(parent) {
    setObjectName("FDrukFakKontrah");
    setWindowTitle("Wydruk");
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel("<b>Faktury klienta</b>"));
    root->addWidget(CBP = Named(new QCheckBox("Przeterminowane"), "CBP"));
    root->addWidget(CBN = Named(new QCheckBox("Niezapłacone"), "CBN"));
    root->addWidget(CBZ = Named(new QCheckBox("Zapłacone"), "CBZ"));
    for (QCheckBox* c : {CBP, CBN, CBZ}) c->setChecked(true);
    auto* dates = new QGridLayout;
    dates->addWidget(new QLabel("Za okres od:"), 0, 0);
    dates->addWidget(DTFod = Named(new QDateEdit, "DTFod"), 0, 1);
    dates->addWidget(new QLabel("do:"), 1, 0);
    dates->addWidget(DTFDo = Named(new QDateEdit, "DTFDo"), 1, 1);
    for (QDateEdit* d : {DTFod, DTFDo}) d->setDisplayFormat("dd MMM yyyy"), d->setCalendarPopup(true);
    const QDate today = QDate::currentDate();
    // Steps back 730 days and takes 1 January of the year reached: on 15 March 2025 that is 16
    // March 2023, so the period starts on 1 January 2023. The end is the last day of the current
    // year, so documents dated later this year are covered too.
    DTFod->setDate(QDate(today.addDays(-730).year(), 1, 1));
    DTFDo->setDate(QDate(today.year(), 12, 31));
    root->addLayout(dates);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Bzap = Button("Bzap", "F12 - Drukuj"));
    buttons->addWidget(Bkon = Button("Bkon", "   Zakończ"));
    root->addLayout(buttons);
    root->addWidget(La = Named(new QLabel, "La"));
    // Enter confirms.
    Bzap->setDefault(true);
    Bzap->setAutoDefault(true);
    connect(Bzap, &QPushButton::clicked, this, [this] { accept(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
}

// The options are set in the constructor and not reset here, so a dialog object that is used again
// keeps the user's last choices. A client that is not found still gets the dialog, with an empty
// name and the alias the caller gave.
void TFDrukFakKontrah::ShowAndPrint() {
    if (ClientID.isEmpty() && ClientAlias.isEmpty()) return;
    TDataSet ds;
    QString alias, name;
    // The ID wins when both are set. The condition and the bound value test the same
    // ClientID.isEmpty(), and must go on doing so, or an alias would be compared with the ID
    // column.
    if (OpenQuery(ds,
                  "SELECT Alias, Nazw FROM " + Tab("klienci") +
                      (ClientID.isEmpty() ? " WHERE Alias = ?" : " WHERE ID = ?"),
                  {ClientID.isEmpty() ? ClientAlias : ClientID}) &&
        !ds.Eof()) {
        alias = ds.Str("Alias");
        name = ds.Str("Nazw");
    }
    // The label shows rich text because of the image tag, so the name is escaped: a "<" or "&" in
    // it would otherwise be read as markup.
    La->setText(" <IMG src=\"idx:2\"> " + name.toHtmlEscaped());
    if (ShowModal(this) != QDialog::Accepted) return;
    // Read only after the dialog is accepted, since the boxes may change until then. A ticked box
    // becomes "T", an empty one "N".
    const auto flag = [](QCheckBox* c) { return c->isChecked() ? QString("T") : QString("N"); };
    PrintCustomerStatement(ClientID, alias.isEmpty() ? ClientAlias : alias, flag(CBP), flag(CBN),
                           flag(CBZ), DateToStoredText(DTFod->date()),
                           DateToStoredText(DTFDo->date()), "Faktury " + name, QString());
}

TFDrKart::TFDrKart(QWidget* parent) : QDialog(parent) {
    setObjectName("FDrKart");
    setWindowTitle("Wydruk");
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel("<b>Wydruk kartoteki</b>"));
    auto* top = new QHBoxLayout;
    // Radio buttons exclude one another within the same parent. Separate group boxes therefore
    // keep the price choice and the order choice independent; under one parent, picking an order
    // would clear the price.
    auto* price = new QGroupBox(" W cenie ");
    auto* pl = new QVBoxLayout(price);
    pl->addWidget(Rcz = Named(new QRadioButton("Zakupu NETTO"), "Rcz"));
    pl->addWidget(Rcn = Named(new QRadioButton("Sprzedaży NETTO"), "Rcn"));
    pl->addWidget(Rcb = Named(new QRadioButton("Sprzedaży BRUTTO"), "Rcb"));
    pl->addWidget(Rbo = Named(new QRadioButton("Bilansu Otwarcia"), "Rbo"));
    Rcz->setChecked(true);
    top->addWidget(price);
    auto* order = new QGroupBox(" Kolejność wg ");
    auto* ol = new QVBoxLayout(order);
    ol->addWidget(Rkod = Named(new QRadioButton("Kodu towaru"), "Rkod"));
    ol->addWidget(Rnaz = Named(new QRadioButton("Nazwy towaru"), "Rnaz"));
    ol->addWidget(Rkat = Named(new QRadioButton("Nr katalogowego"), "Rkat"));
    Rkod->setChecked(true);
    top->addWidget(order);
    root->addLayout(top);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Rodzaj"), 0, 0);
    grid->addWidget(CBro = Named(new QComboBox, "CBro"), 0, 1);
    // StockQuery picks its condition by the position in this list, so the order here and the two
    // arrays there must change together.
    CBro->addItems({"-->Wszystkie", "Towary", "Usługi", "Komis", "Wyroby Gotowe"});
    grid->addWidget(new QLabel("Grupa"), 1, 0);
    grid->addWidget(CBgr = Named(new QComboBox, "CBgr"), 1, 1);
    grid->addWidget(new QLabel("Cena"), 2, 0);
    grid->addWidget(CBrc = Named(new QComboBox, "CBrc"), 2, 1);
    grid->addWidget(new QLabel("Mag."), 3, 0);
    grid->addWidget(CBm = Named(new QComboBox, "CBm"), 3, 1);
    root->addLayout(grid);
    root->addWidget(CB0 = Named(new QCheckBox("Tylko ze Stanem > 0"), "CB0"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Bzap = Button("Bzap", "F12 - Drukuj"));
    buttons->addWidget(Bkon = Button("Bkon", "   Zakończ"));
    root->addLayout(buttons);
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, this, [this] { BzapClick(); });
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
}

// The lists are rebuilt at each show, so dictionary changes and renamed price levels appear, and
// the four combo boxes go back to their first row. The radio buttons and the stock box keep their
// state.
void TFDrKart::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (dane) {
        dane->FillDictionaryCombo(CBgr, "GT");
        dane->FillDictionaryCombo(CBm, "MG");
    } else {
        CBgr->clear();
        CBm->clear();
    }
    // The "-->" row goes in after the filling, which puts it on top in both branches. StockQuery
    // recognises it by that prefix and then adds no condition.
    for (QComboBox* c : {CBgr, CBm}) {
        c->insertItem(0, "-->Wszystkie");
        c->setCurrentIndex(0);
    }
    CBro->setCurrentIndex(0);
    CBrc->clear();
    const QString levels[3] = {PriceLevel1Name, PriceLevel2Name, PriceLevel3Name};
    for (int i = 0; i < 3; ++i) {
        CBrc->addItem(levels[i]);
        // The background comes from the colour choice with the same index as the level. The black
        // text is fixed so that a light text colour of the palette does not land on it.
        CBrc->setItemData(i, RowColourChoices[i], Qt::BackgroundRole);
        CBrc->setItemData(i, QColor(Qt::black), Qt::ForegroundRole);
    }
    CBrc->setCurrentIndex(0);
}

// Conditions are added as text with "?" and their values go to params in the same order; a new
// filter must add both at the same point. The list is cleared first, so values left from an
// earlier call cannot shift the binding.
QString TFDrKart::StockQuery(QVariantList* params) const {
    QString sql = "SELECT * FROM " + Tab("towary") + " WHERE Anul <> ?";
    params->clear();
    *params << QString("T");
    if (CB0->isChecked()) sql += " AND Stan > 0";
    static const char* const kinds[] = {"", " AND TU = ?", " AND TU = ?", " AND WG = ?",
                                        " AND WG = ?"};
    static const char* const kindValues[] = {"", "T", "U", "M", "W"};
    const int k = CBro->currentIndex();
    // Index 0 means no filter and -1 means no selection; the upper bound guards the arrays.
    // Position 3, "Komis", for example gives " AND WG = ?" with the value "M".
    if (k > 0 && k < 5) {
        sql += QString::fromLatin1(kinds[k]);
        *params << QString::fromLatin1(kindValues[k]);
    }
    // An empty text counts as no filter as well, so a combo box without a selection does not
    // search for goods with an empty group.
    if (!CBgr->currentText().startsWith("-->") && !CBgr->currentText().isEmpty()) {
        sql += " AND Gr = ?";
        *params << CBgr->currentText();
    }
    if (!CBm->currentText().startsWith("-->") && !CBm->currentText().isEmpty()) {
        sql += " AND Mag = ?";
        *params << CBm->currentText();
    }
    return sql + " ORDER BY " + (Rnaz->isChecked() ? "Nazw" : Rkat->isChecked() ? "Kat" : "Kod");
}

// The purchase price needs no test of its own: it is the answer when none of the other three
// buttons is checked.
QString TFDrKart::PriceMode() const {
    if (Rcn->isChecked()) return "n";
    if (Rcb->isChecked()) return "b";
    if (Rbo->isChecked()) return "o";
    return "z";
}

// Turns the zero-based row into a level from 1, so the third row gives "3". Without a selection
// the index is -1, which is raised to 0 and gives "1".
QString TFDrKart::PriceLevel() const {
    return QString::number(std::max(0, CBrc->currentIndex()) + 1);
}

void TFDrKart::BzapClick() {
    QVariantList params;
    const QString sql = StockQuery(&params);
    PrintStockSheet(sql, params, PriceMode(), PriceLevel(), 1);
}

// ListExporter is one shared hook, so this assignment replaces an exporter set earlier.
void RegisterPrintOptionScreens() {
    RegisterForm<TFDrukFakKontrah>();
    RegisterForm<TFDrKart>();
    // The lists' "Export" goes to a spreadsheet file after the save dialog.
    ListExporter = [](const TExportTable& table, const QString& file) { ExportTableToExcel(table, file); };
}

}  // namespace trovela
