/*
 * Edits one tender with its header data, packages and products. The caller sets OpenMode, TenderID
 * and, for browsing, BrowseIds before showing it; FormShow then runs LoadTender, which clears the
 * form, fills it from the table or with a new number, and loads the two lists by tender number.
 * Columns() is the reverse of that loading and supplies the values that BzapClick saves. Packages
 * are edited in their own dialog, outside this save, so each such change is followed by
 * LoadPackages and UpdatePackageSums to bring the list and the stored totals up to date. The ▲ and
 * ▼ buttons move TenderID along BrowseIds and load again.
 */
#include "clients/tenders/TFprzetAdd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "clients/tenders/Tenders.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/NamedWidgets.h"
#include "core/forms/NumberField.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {

// Runs in parallel with kDateCaptions, DateBoxes and DatePickers: index i means the same date in
// all four. The names are both table columns and widget names. Index 4, the signing date, also
// decides the status in Columns(). A new date needs both arrays extended and the loops that count
// to 9 changed.
const char* const kDateColumns[] = {"Dog", "Dspc", "Dot", "Dpy", "Dum", "Dzum", "Dpp", "Dakc", "Doo"};
const char* const kDateCaptions[] = {"Ogłoszenia",        "Wpływ specyfikacji",
                                     "Otwarcia",          "Złożenia pytań",
                                     "Podpisania umowy",  "Zakończenia umowy",
                                     "Powiadomienia przedst.", "Przekazania do akceptacji",
                                     "Ostateczne otwarcie"};

using named::Named;

// The row is created without a parent. The caller has to add it to a layout, which then takes
// ownership; the widgets passed in become children of the row.
QWidget* Line(std::initializer_list<QWidget*> widgets) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) h->addWidget(w);
    return row;
}

// autoDefault is off so that Enter in an entry field does not press a button of the dialog.
QPushButton* Button(const QString& text, const char* name) {
    auto* b = Named(new QPushButton(text), name);
    b->setAutoDefault(false);
    return b;
}

// Fills up with 'N', the value for "not set", so flag strings can be read by position. "TN" padded
// to 5 gives "TNNNN"; a string that is already long enough is returned unchanged.
QString Padded(const QString& s, int n) {
    QString t = s;
    while (t.size() < n) t += 'N';
    return t;
}

// Reads the id that LoadPackages stored in the item's UserRole data, so it does not depend on the
// column layout. Empty when no package is current.
QString SelectedPackageId(QTreeWidget* list) {
    QTreeWidgetItem* item = list->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

}  // namespace

TFprzetAdd::TFprzetAdd(QWidget* parent) : TEntryDialog(parent) {
    setObjectName("TFprzetAdd");
    setWindowTitle("Przetarg");
    SetTitle("Przetarg");
    resize(1200, 720);

    // Header.
    Lnr = Named(new QLabel, "Lnr");
    QFont big = Lnr->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    Lnr->setFont(big);
    Lplac = Named(new QLabel("Placówka"), "Lplac");
    Lplaca = Named(new QLabel("Adres"), "Lplaca");
    Mpp = Named(new QLabel, "Mpp");
    IUp = Button("▲", "IUp");
    Idn = Button("▼", "Idn");
    SBzap = Button("Zapisz", "SBzap");
    Body->insertWidget(1, Line({Lnr, Lplac, Lplaca, Mpp, IUp, Idn, SBzap}));

    // Page "Przetarg".
    AddPage("Przetarg");
    QWidget* page = Form()->parentWidget();
    auto* grid = new QGridLayout;
    Form()->addRow(grid);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    Enr = Named(new QLineEdit, "Enr");
    Enr->setMaxLength(20);
    MakeNumberField(Enr, true);
    MarkInputField(Enr);
    left->addRow("Nr przetargu", Enr);
    Eum = Named(new QLineEdit, "Eum");
    Eum->setMaxLength(20);
    left->addRow("Czas trwania umowy", Eum);
    CBf = Named(new QComboBox, "CBf");
    CBf->addItems(TenderForms());
    left->addRow("Forma", CBf);
    STf = Named(new QLabel, "STf");
    STobsz = Named(new QLabel, "STobsz");
    Bwybf = Button("Wybierz", "Bwybf");
    left->addRow("Placówka", Line({STf, STobsz, Bwybf}));
    STmi = Named(new QLabel, "STmi");
    left->addRow("Adres", STmi);
    Mkry = Named(new QPlainTextEdit, "Mkry");
    Mkry->setMaximumHeight(50);
    left->addRow("Kryteria", Mkry);
    Ewa = Named(new QLineEdit, "Ewa");
    MakeNumberField(Ewa);
    Estr = Named(new QLineEdit("0"), "Estr");
    Estr->setMaxLength(40);
    left->addRow("Wartość umowy", Line({Ewa, new QLabel("Stron oferty"), Estr}));
    Epl = Named(new QSpinBox, "Epl");
    Edo = Named(new QSpinBox, "Edo");
    // A spin box goes up to 99 by default and limits whatever is set to its range, so without this
    // longer terms would be cut when a tender is loaded.
    Epl->setRange(0, 1000);
    Edo->setRange(0, 1000);
    left->addRow("Płatności (dni)", Line({Epl, new QLabel("Dostawa (dni)"), Edo}));
    Estal = Named(new QLineEdit, "Estal");
    Estal->setMaxLength(40);
    left->addRow("Stałość cen", Estal);
    Cbces = Named(new QCheckBox("Cesja, nr umowy"), "Cbces");
    Enrum = Named(new QLineEdit, "Enrum");
    Enrum->setMaxLength(50);
    left->addRow(Line({Cbces, Enrum}));
    STpr = Named(new QLabel, "STpr");
    STo = Named(new QLabel, "STo");
    STh = Named(new QLabel, "STh");
    Bpr = Button("Wybierz", "Bpr");
    Bo = Button("Wybierz", "Bo");
    Bh = Button("Wybierz", "Bh");
    left->addRow("DZP", Line({STpr, Bpr}));
    left->addRow("Przedstawiciel", Line({STo, Bo}));
    left->addRow("DH", Line({STh, Bh}));
    Mop = Named(new QPlainTextEdit, "Mop");
    Mop->setMaximumHeight(50);
    left->addRow("Przedmiot przet.", Mop);
    Epr = Named(new QLineEdit, "Epr");
    Epr->setMaxLength(100);
    left->addRow("Próbki", Epr);
    EWpr = Named(new QLineEdit, "EWpr");
    EzPr = Named(new QLineEdit, "EzPr");
    MakeNumberField(EWpr);
    MakeNumberField(EzPr);
    left->addRow("Wartość próbek", Line({EWpr, new QLabel("Wartość zwróconych próbek"), EzPr}));
    right->addRow(new QLabel(" Daty "));
    // Each date is a check box with a picker that shows only while the box is ticked. The unticked
    // state is what means "no date"; the picker itself always holds some date.
    for (int i = 0; i < 9; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(kDateCaptions[i]));
        box->setObjectName(QString("C") + kDateColumns[i]);
        auto* picker = new QDateEdit;
        picker->setObjectName(kDateColumns[i]);
        picker->setDisplayFormat("dd MMMM yyyy");
        picker->setCalendarPopup(true);
        picker->hide();
        connect(box, &QCheckBox::toggled, picker, &QWidget::setVisible);
        right->addRow(box, picker);
        DateBoxes << box;
        DatePickers << picker;
    }
    CB11 = Named(new QCheckBox("Stomatologia"), "CB11");
    CB12 = Named(new QCheckBox("Radiologia"), "CB12");
    CB13 = Named(new QCheckBox("Urologia"), "CB13");
    right->addRow(Line({CB11, CB12, CB13}));
    CBnie = Named(new QCheckBox("Nie startujemy"), "CBnie");
    right->addRow(CBnie);
    ChBF = Named(new QListWidget, "ChBF");
    ChBF->setMaximumHeight(80);
    right->addRow(ChBF);
    Q_UNUSED(page);

    // Page "Pakiety".
    AddPage("Pakiety");
    LVp = Named(new QTreeWidget, "LVp");
    LVp->setRootIsDecorated(false);
    LVp->setHeaderLabels({"Nr pak.", "Pakiet", "Wartość", "Firma", "Firma wygrywająca",
                          "Osoba odpowiedzialna", "ID", "Akt", "IDh", "Filtr"});
    // Hides ID, Akt and IDh. Their positions follow the header list above and the order in which
    // LoadPackages builds its items.
    for (int c : {6, 7, 8}) LVp->setColumnHidden(c, true);
    CBwyg = Named(new QCheckBox("Pokaż tylko wygrane"), "CBwyg");
    // Ticked from the start, so the list opens with won packages only. ClearFields leaves this box
    // and CBska alone, so the choice survives stepping from tender to tender.
    CBwyg->setChecked(true);
    CBska = Named(new QCheckBox("Tylko DORVELu"), "CBska");
    Bdp = Button("Dodaj", "Bdp");
    Bzp = Button("Edytuj", "Bzp");
    Bup = Button("Usuń", "Bup");
    AddRow({}, Line({CBwyg, CBska, Bdp, Bzp, Bup}));
    AddRow({}, LVp);
    Bhist = Button("Pokaż historię pakietu", "Bhist");
    Lpak = Named(new QLabel("Pakiet"), "Lpak");
    Bhisu = Button("Ukryj historię", "Bhisu");
    AddRow({}, Line({Bhist, Lpak, Bhisu}));
    LVh = Named(new QTreeWidget, "LVh");
    LVh->setRootIsDecorated(false);
    LVh->setHeaderLabels({"Przetarg", "Placówka", "Data", "Wartość", "Firma", "Firma wygrywająca",
                          "Osoba odpowiedzialna", "Handlowiec"});
    LVh->setMaximumHeight(70);
    AddRow({}, LVh);

    // Page "Produkty".
    AddPage("Produkty");
    LVprod = Named(new QTreeWidget, "LVprod");
    LVprod->setRootIsDecorated(false);
    LVprod->setHeaderLabels({"Kod", "Nazwa", "ilość", "Cena", "ID"});
    LVprod->setColumnHidden(4, true);
    Bd = Button("Dodaj", "Bd");
    Bz = Button("Edytuj", "Bz");
    Bu = Button("Usuń", "Bu");
    AddRow({}, Line({Bd, Bz, Bu}));
    AddRow({}, LVprod);

    // Footer.
    STwp = Named(new QLabel("0,00"), "STwp");
    STww = Named(new QLabel("0,00"), "STww");
    ButtonBar->insertWidget(0, new QLabel(" Wartość pakietów "));
    ButtonBar->insertWidget(1, STwp);
    ButtonBar->insertWidget(2, new QLabel(" Wartość wygranych  "));
    ButtonBar->insertWidget(3, STww);
    Bkon->setText("Zakończ");

    connect(SBzap, &QPushButton::clicked, this, &TFprzetAdd::BzapClick);
    connect(Bwybf, &QPushButton::clicked, this, &TFprzetAdd::BwybfClick);
    // The DZP, representative and DH persons are chosen in the tenders list's filters.
    for (QPushButton* b : {Bpr, Bo, Bh})
        connect(b, &QPushButton::clicked, this,
                [b] { ShowNotice(NotAvailableText("TFprzetAdd." + b->objectName())); });
    // Both boxes change the query itself, so the list is read again and not just filtered on
    // screen.
    connect(CBwyg, &QCheckBox::clicked, this, &TFprzetAdd::LoadPackages);
    connect(CBska, &QCheckBox::clicked, this, &TFprzetAdd::LoadPackages);
    connect(Bdp, &QPushButton::clicked, this, &TFprzetAdd::BdpClick);
    connect(Bzp, &QPushButton::clicked, this, &TFprzetAdd::BzpClick);
    connect(Bz, &QPushButton::clicked, this, &TFprzetAdd::BzpClick);
    connect(Bup, &QPushButton::clicked, this, &TFprzetAdd::BupClick);
    connect(Bu, &QPushButton::clicked, this, &TFprzetAdd::BupClick);
    connect(Bd, &QPushButton::clicked, this, &TFprzetAdd::BdClick);
    connect(LVp, &QTreeWidget::itemDoubleClicked, this, &TFprzetAdd::BzpClick);
    connect(LVprod, &QTreeWidget::itemDoubleClicked, this, &TFprzetAdd::BzpClick);
    // Called with null when the list is emptied, in which case the last package name stays in
    // Lpak. Otherwise the name is taken over for BhistClick, and the history shown is cleared
    // because it belonged to another package.
    connect(LVp, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item) return;
        Lpak->setText(item->text(1));
        LVh->clear();
    });
    connect(Bhist, &QPushButton::clicked, this, &TFprzetAdd::BhistClick);
    // Hiding only shrinks the list back to its initial height; the rows stay until another package
    // is chosen.
    connect(Bhisu, &QPushButton::clicked, this, [this] { LVh->setMaximumHeight(70); });
    connect(IUp, &QPushButton::clicked, this, &TFprzetAdd::IUpClick);
    connect(Idn, &QPushButton::clicked, this, &TFprzetAdd::IdnClick);
}

// Packages, products and totals are looked up by this value, taken from the field and not from the
// loaded row. Enr must therefore be set before any of them is loaded.
qint64 TFprzetAdd::Number() const { return qint64(FieldNumber(Enr)); }

// Puts the form in a neutral state before each load, so that nothing of the previous tender
// remains when browsing or starting a new one.
void TFprzetAdd::ClearFields() {
    // The search goes through all levels and so also reaches the editors inside the spin boxes and
    // date pickers. Their values are set again further down, which must stay after this line.
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->clear();
    for (QPlainTextEdit* m : findChildren<QPlainTextEdit*>()) m->clear();
    for (QLabel* l : {STf, STobsz, STmi, STpr, STo, STh, Lnr, Mpp}) l->clear();
    Lplac->setText("Placówka");
    Lplaca->setText("Adres");
    Estr->setText("0");
    FacilityID.clear();
    DzpPersonID.clear();
    RepresentativeID.clear();
    DhPersonID.clear();
    for (QCheckBox* b : {Cbces, CB11, CB12, CB13, CBnie}) b->setChecked(false);
    for (int i = 0; i < 9; ++i) {
        DateBoxes[i]->setChecked(false);
        // Hidden explicitly, because toggled is not emitted when the box was already unticked.
        DatePickers[i]->hide();
        DatePickers[i]->setDate(QDate::currentDate());
    }
    for (int i = 0; i < ChBF->count(); ++i) ChBF->item(i)->setCheckState(Qt::Unchecked);
    // One "N" for each producer, so the list always has the length that the loading loop relies
    // on.
    ProducerFlags = QStringList(TenderProducers().size(), "N");
    Epl->setValue(0);
    Edo->setValue(0);
    STwp->setText("0,00");
    STww->setText("0,00");
}

void TFprzetAdd::FormShow() { LoadTender(); }

// In mode "N" only a number is proposed and TenderID is emptied, which keeps BdpClick and BdClick
// from adding anything until the tender is saved. In other modes the row is read by ID; if it is
// not found, the form stays cleared.
void TFprzetAdd::LoadTender() {
    ClearFields();
    if (OpenMode == "N") {
        Pages->setCurrentIndex(0);
        const qint64 nr = NextTenderNumber();
        Enr->setText(QString::number(nr));
        Lnr->setText(QString::number(nr));
        TenderID.clear();
        CBf->setCurrentIndex(0);
    } else {
        TDataSet ds;
        if (OpenQuery(ds, "SELECT * FROM " + Tab("przet") + " WHERE ID = ?", {TenderID}) &&
            !ds.Eof()) {
            Enr->setText(ds.Str("Nr"));
            Lnr->setText(ds.Str("Nr"));
            Eum->setText(ds.Str("Um"));
            // A form that is not among the entries gives -1, so nothing is selected and Columns()
            // writes an empty text for it.
            CBf->setCurrentIndex(CBf->findText(ds.Str("Forma")));
            STf->setText(ds.Str("Naf"));
            Lplac->setText(ds.Str("Naf"));
            FacilityID = ds.Str("IDf");
            STobsz->setText(ds.Str("Ceg"));
            Mkry->setPlainText(ds.Str("Kryt"));
            Ewa->setText(FormatAmount(ds.Field("WaUm")));
            Estr->setText(ds.Str("Dal"));
            Epl->setValue(VariantToInt(ds.Field("DnPl")));
            Edo->setValue(VariantToInt(ds.Field("DnDo")));
            Estal->setText(ds.Str("StCen"));
            Cbces->setChecked(ds.Str("Ces") == "T");
            Enrum->setText(ds.Str("NrUm"));
            STpr->setText(ds.Str("Napr"));
            DzpPersonID = ds.Str("IDpr");
            STo->setText(ds.Str("Nao"));
            RepresentativeID = ds.Str("IDo");
            STh->setText(ds.Str("Nah"));
            DhPersonID = ds.Str("IDh");
            Mop->setPlainText(ds.Str("Notat"));
            // The same note is shown twice: editable in Mop and as a label in the header.
            Mpp->setText(ds.Str("Notat"));
            Epr->setText(ds.Str("Prob"));
            EWpr->setText(FormatAmount(ds.Field("WaPr")));
            EzPr->setText(FormatAmount(ds.Field("WazPr")));
            for (int i = 0; i < 9; ++i) {
                const QString d = ds.Str(kDateColumns[i]);
                // An empty column leaves the box unticked, as ClearFields set it. For a stored
                // date, ticking the box also makes the picker visible through the toggled
                // connection.
                if (d.trimmed().isEmpty()) continue;
                DatePickers[i]->setDate(StoredDateToDate(d).date());
                DateBoxes[i]->setChecked(true);
            }
            CBnie->setChecked(ds.Str("Nie") == "T");
            // Padding makes sure that positions 0 to 2 exist. A stored "T" becomes "TNN", which
            // ticks only Stomatologia; an empty value ticks none.
            const QString st01 = Padded(ds.Str("ST01"), 3);
            CB11->setChecked(st01[0] == 'T');
            CB12->setChecked(st01[1] == 'T');
            CB13->setChecked(st01[2] == 'T');
            const QString st02 = Padded(ds.Str("ST02"), 25);
            // The flags are kept in memory so that saving the tender writes them back to ST02.
            for (int i = 0; i < ProducerFlags.size(); ++i) ProducerFlags[i] = st02.mid(i, 1);
            const QString tags = ds.Str("zIDf");
            for (int k = 1; k <= 5; ++k) {
                const QString v = GetTagValue(tags, QString::number(k));
                for (int i = 0; i < ChBF->count(); ++i)
                    if (!v.isEmpty() && ChBF->item(i)->text().toUpper() == v)
                        ChBF->item(i)->setCheckState(Qt::Checked);
            }
            STww->setText(FormatAmount(ds.Field("WW")));
            STwp->setText(FormatAmount(ds.Field("WP")));
            // The town is not among the columns saved with the tender, so it is read from the
            // client's record on each load.
            const QVariant town =
                QueryValue("SELECT Mias FROM " + Tab("klienci") + " WHERE ID = ?", {FacilityID});
            STmi->setText(town.toString());
            Lplaca->setText(town.toString());
        }
    }
    // Must come after Enr has been filled, since both lists are read by Number().
    LoadPackages();
    LoadProducts();
}

void TFprzetAdd::LoadPackages() {
    LVp->clear();
    QString sql = "SELECT * FROM " + Tab("przetpak") + " WHERE Nr = ? AND Anul <> 'T'";
    // The values must follow the order of the placeholders: the number first, then the two
    // companies if CBska adds its condition. That condition needs OwnTenderCompanies() to have at
    // least two entries.
    QVariantList params = {Number()};
    if (CBwyg->isChecked()) sql += " AND Firm = FiWy";
    if (CBska->isChecked()) {
        sql += " AND (Firm = ? OR Firm = ?)";
        params << OwnTenderCompanies()[0] << OwnTenderCompanies()[1];
    }
    TDataSet ds;
    if (!OpenQuery(ds, sql + " ORDER BY Poz, ID", params)) return;
    for (; !ds.Eof(); ds.Next()) {
        auto* item = new QTreeWidgetItem(
            LVp, {ds.Str("Poz"), ds.Str("Nazw"), FormatAmount(ds.Field("Wart")), ds.Str("Firm"),
                  ds.Str("FiWy"), ds.Str("Nah"), ds.Str("ID"), ds.Str("Akt"), ds.Str("IDh"),
                  ds.Str("Flt")});
        item->setData(0, Qt::UserRole, ds.Str("ID"));
        // An icon appears only when the offering company is also the winner: a check mark if that
        // is one of the own companies, a warning sign if it is another one.
        if (ds.Str("Firm") == ds.Str("FiWy"))
            item->setIcon(0, style()->standardIcon(OwnTenderCompanies().contains(ds.Str("FiWy"))
                                                       ? QStyle::SP_DialogApplyButton
                                                       : QStyle::SP_MessageBoxWarning));
    }
}

void TFprzetAdd::LoadProducts() {
    LVprod->clear();
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT ID, Kod, Nazw, il, ce FROM " + Tab("przetProd") +
                       " WHERE Nr = ? AND Anul <> 'T' ORDER BY Kod, ID",
                   {Number()}))
        return;
    // Creating an item with the tree as its parent both adds it to the list and gives the tree
    // ownership, so the pointer need not be kept.
    for (; !ds.Eof(); ds.Next())
        new QTreeWidgetItem(LVprod, {ds.Str("Kod"), ds.Str("Nazw"), FormatAmount(ds.Field("il")),
                                     FormatAmount(ds.Field("ce")), ds.Str("ID")});
}

// The totals come from PackageSums by tender number and not from the rows in LVp, which may be
// narrowed by the two check boxes. On a failed calculation the labels and the stored values stay
// as they were.
void TFprzetAdd::UpdatePackageSums() {
    const TPackageSums s = PackageSums(Number());
    if (!s.ok) return;
    // Compared as formatted text against the labels, which LoadTender filled from the stored
    // totals. A difference too small to show does not cause a write.
    const bool changed = FormatAmount(s.won) != STww->text() || FormatAmount(s.all) != STwp->text();
    STww->setText(FormatAmount(s.won));
    STwp->setText(FormatAmount(s.all));
    if (changed) StorePackageSums(Number(), s);
}

// Gives the column values in the form LoadTender reads them. Nr is missing because SaveTender
// receives it separately, and WW and WP are missing because StorePackageSums writes those.
QList<std::pair<QString, QVariant>> TFprzetAdd::Columns() const {
    Row r = {{"Um", Eum->text()},         {"Napr", STpr->text()}, {"IDpr", DzpPersonID},
             {"Nao", STo->text()},        {"IDo", RepresentativeID}, {"Nah", STh->text()},
             {"IDh", DhPersonID},         {"Naf", STf->text()},   {"Ceg", STobsz->text()},
             {"IDf", FacilityID}};
    // A ticked date is stored as eight digits, so 5 March 2024 becomes "20240305". An unticked one
    // is stored as text that is empty but not null, which LoadTender reads as "no date".
    for (int i = 0; i < 9; ++i)
        r.append({kDateColumns[i], DateBoxes[i]->isChecked()
                                       ? DatePickers[i]->date().toString("yyyyMMdd")
                                       : QString("")});
    // The order must be the same as in LoadTender: Stomatologia, Radiologia, Urologia. Radiologia
    // alone gives "NTN".
    QString st01 = QString(CB11->isChecked() ? "T" : "N") + (CB12->isChecked() ? "T" : "N") +
                   (CB13->isChecked() ? "T" : "N");
    // Brought to exactly 25 characters: the flags "N", "T", "N" become "NTN" followed by 22 more
    // "N", and anything beyond 25 is cut off.
    QString st02 = Padded(ProducerFlags.join(""), 25).left(25);
    QString tags;
    int k = 0;
    for (int i = 0; i < ChBF->count(); ++i)
        if (ChBF->item(i)->checkState() == Qt::Checked)
            tags += MakeTag(ChBF->item(i)->text(), QString::number(++k));
    // Status "2" follows from the signing date at index 4 being ticked, otherwise "1" is stored.
    // The multi-line texts are cut here, as those editors have no length limit of their own like
    // the one set on the line edits.
    r += Row{{"Dal", Estr->text()},
             {"Stat", QString(DateBoxes[4]->isChecked() ? "2" : "1")},
             {"Forma", CBf->currentIndex() >= 0 ? CBf->currentText() : QString("")},
             {"Kryt", Mkry->toPlainText().left(240)},
             {"WaUm", FieldNumber(Ewa)},
             {"DnPl", QString::number(Epl->value())},
             {"DnDo", QString::number(Edo->value())},
             {"StCen", Estal->text()},
             {"Prob", Epr->text()},
             {"WaPr", FieldNumber(EWpr)},
             {"WazPr", FieldNumber(EzPr)},
             {"NrUm", Enrum->text()},
             {"Ces", QString(Cbces->isChecked() ? "T" : "N")},
             {"Nie", QString(CBnie->isChecked() ? "T" : "N")},
             {"ST01", st01},
             {"ST02", st02},
             {"zIDf", tags.left(40)},
             {"Notat", Mop->toPlainText().left(255)}};
    return r;
}

// The checks come before any writing: first a tender number must be present, then the number
// fields must be valid. An empty id tells SaveTender that the tender is new. If saving fails, the
// message is shown and the dialog stays open with the input intact.
void TFprzetAdd::BzapClick() {
    if (Enr->text().trimmed().isEmpty()) {
        ShowNotice("Wprowadź nr przetargu");
        return;
    }
    if (!CheckNumberFieldsOf(this)) return;
    const TTenderOutcome o = SaveTender(OpenMode == "N" ? QString() : TenderID, Number(), Columns());
    if (!o.ok) {
        ShowNotice(o.error);
        return;
    }
    // Taken over before closing, because for a new tender the id is known only after saving.
    TenderID = o.id;
    CloseSaved();
}

void TFprzetAdd::BwybfClick() {
    QDialog* list = EnsureFKontrah();
    if (!list) {
        ShowNotice(NotAvailableText("TFKontrah"));
        return;
    }
    SetField(list, "PickMode", "F");
    // The choice comes back through the shared ChosenClient* values, so an accepted dialog without
    // an id counts as no choice.
    if (ShowModal(list) != QDialog::Accepted || ChosenClientID.isEmpty()) return;
    FacilityID = ChosenClientID;
    // The alias stands in when the client has no full name. The result is cut to 40 characters and
    // is what Columns() later stores as Naf; nothing is written to the table here.
    STf->setText((ChosenClientName.isEmpty() ? ChosenClientAlias : ChosenClientName).left(40));
    Lplac->setText(STf->text());
    STobsz->setText(ChosenClient.Area);
    STmi->setText(ChosenClientCity);
    Lplaca->setText(ChosenClientCity);
}

void TFprzetAdd::BdpClick() {
    // A package belongs to a stored tender, so a new one has to be saved first.
    if (TenderID.isEmpty()) {
        ShowNotice("Aby dodac pakiety zapisz najpierw przetarg");
        return;
    }
    QDialog* d = EnsureForm("TFprzetpak");
    if (!d) {
        ShowNotice(NotAvailableText("TFprzetpak"));
        return;
    }
    SetField(d, "OpenMode", "N");
    // RecordID means different things by mode: here, for a new package, it is the tender's id,
    // while BzpClick passes the id of the package itself.
    SetField(d, "RecordID", TenderID);
    SetField(d, "TenderNr", Enr->text());
    SetField(d, "Area", STobsz->text());
    if (ShowModal(d) == QDialog::Accepted) LoadPackages();
    // Runs even after a cancelled dialog; it writes only when the totals really differ.
    UpdatePackageSums();
}

void TFprzetAdd::BzpClick() {
    const QString id = SelectedPackageId(LVp);
    if (id.isEmpty()) {
        ShowNotice("Wskaż pakiet");
        return;
    }
    QDialog* d = EnsureForm("TFprzetpak");
    if (!d) {
        ShowNotice(NotAvailableText("TFprzetpak"));
        return;
    }
    SetField(d, "OpenMode", "E");
    SetField(d, "RecordID", id);
    SetField(d, "TenderNr", Enr->text());
    SetField(d, "Area", STobsz->text());
    if (ShowModal(d) == QDialog::Accepted) LoadPackages();
    UpdatePackageSums();
}

void TFprzetAdd::BupClick() {
    const QString id = SelectedPackageId(LVp);
    if (id.isEmpty()) {
        ShowNotice("Wskaż pakiet");
        return;
    }
    // The default answer is No. After the deletion the list and the totals are refreshed even if
    // it failed, so the form shows what is actually stored.
    if (AskYesNoDefaultNo("Usunąć pakiet ?") != mrYes) return;
    if (!DeletePackageRow(id)) ShowNotice(LastExecError);
    LoadPackages();
    UpdatePackageSums();
}

void TFprzetAdd::BdClick() {
    if (TenderID.isEmpty()) {
        ShowNotice("Aby dodac pakiety zapisz najpierw przetarg");
        return;
    }
    QDialog* d = EnsureFprzetProd();
    if (!d) {
        ShowNotice(NotAvailableText("TFprzetProd"));
        return;
    }
    SetField(d, "OpenMode", "N");
    SetField(d, "TenderID", TenderID);
    SetField(d, "TenderNr", Enr->text());
    ShowModal(d);
    // Reloaded whatever way the dialog was closed, since its result is not looked at.
    LoadProducts();
}

// Looks for packages with exactly the same name in all tenders, highest tender number first. The
// LEFT JOIN keeps packages whose number has no tender row; their facility, date and person columns
// then stay empty.
void TFprzetAdd::BhistClick() {
    if (Lpak->text().isEmpty()) return;
    LVh->setMaximumHeight(300);
    BusyCursor busy;
    LVh->clear();
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT p.Nr, t.Naf, t.Dot, p.Wart, p.Firm, p.FiWy, t.Nao, t.Nah FROM " +
                       Tab("przetpak") + " p LEFT JOIN " + Tab("przet") +
                       " t ON t.Nr = p.Nr WHERE p.Nazw = ? AND p.Anul <> 'T' "
                       "ORDER BY p.Nr DESC, p.ID",
                   {Lpak->text()}))
        return;
    for (; !ds.Eof(); ds.Next())
        new QTreeWidgetItem(LVh, {ds.Str("Nr"), ds.Str("Naf"),
                                  StoredDateToText(ds.Str("Dot"), "."), FormatAmount(ds.Field("Wart")),
                                  ds.Str("Firm"), ds.Str("FiWy"), ds.Str("Nao"), ds.Str("Nah")});
}

void TFprzetAdd::IUpClick() {
    const int at = BrowseIds.indexOf(TenderID);
    // Covers two cases at once: 0 is the first tender and -1 one that is not in the list, such as
    // a new tender with no id yet. Moving on reloads the form, which replaces whatever was typed.
    if (at <= 0) return;
    TenderID = BrowseIds[at - 1];
    OpenMode = "E";
    LoadTender();
}

void TFprzetAdd::IdnClick() {
    const int at = BrowseIds.indexOf(TenderID);
    // With three ids the last index is 2, and 2 + 1 is not below 3, so nothing happens there. A
    // tender that is not in the list is tested separately, because -1 + 1 would lead to the first
    // entry.
    if (at < 0 || at + 1 >= BrowseIds.size()) return;
    TenderID = BrowseIds[at + 1];
    OpenMode = "E";
    LoadTender();
}

}  // namespace trovela
