#include "receivables/TFZapl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/ListWindow.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

TFZapl::TFZapl(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Wpłaty, zapłaty");
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel("<b>Harmonogram zapłat</b>", this));
    auto* bar = new QHBoxLayout;
    CBst = new QComboBox(this);
    CBst->setObjectName("CBst");
    CBst->addItems({"WSZYSTKIE", "Zapłacone", "Niezapłacone"});
    CBst->setCurrentIndex(2);
    CBwg = new QComboBox(this);
    CBwg->setObjectName("CBwg");
    CBwg->addItems({"Daty", "Klienta", "Terminu płat."});
    CBwg->setCurrentIndex(1);
    CBzak = new QCheckBox("Zakres dowolny", this);
    CBzak->setObjectName("CBzak");
    DTod = new QDateEdit(QDate::currentDate().addDays(-7), this);
    DTod->setObjectName("DTod");
    DTdo = new QDateEdit(QDate::currentDate(), this);
    DTdo->setObjectName("DTdo");
    Bzs = new QPushButton("Sprzedaż", this);
    Bzs->setObjectName("Bzs");
    Bzz = new QPushButton("Zakup", this);
    Bzz->setObjectName("Bzz");
    Ealias = new QLineEdit(this);
    Ealias->setObjectName("Ealias");
    Bflt = new QPushButton("Filtruj", this);
    Bflt->setObjectName("Bflt");
    Bods = new QPushButton("Odśwież", this);
    Bods->setObjectName("Bods");
    Bex = new QPushButton("Export", this);
    Bex->setObjectName("Bex");
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    for (QWidget* w : std::initializer_list<QWidget*>{CBst, CBwg, CBzak, DTod, DTdo, Bzs, Bzz})
        bar->addWidget(w);
    bar->addWidget(new QLabel("Klient", this));
    bar->addWidget(Ealias);
    bar->addWidget(Bflt);
    bar->addStretch(1);
    bar->addWidget(Bods);
    bar->addWidget(Bex);
    bar->addWidget(Bkon);
    top->addLayout(bar);
    auto* grids = new QHBoxLayout;
    SG = new QTableWidget(12, 3, this);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"Data", "Sprzedaż", "Zakup"});
    SG->verticalHeader()->hide();
    SG->setColumnWidth(0, 150);
    SG->setColumnWidth(1, 110);
    SG->setColumnWidth(2, 110);
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->setMinimumWidth(390);
    grids->addWidget(SG);
    SGf = new TLinkTable(this);
    SGf->setObjectName("SGf");
    SGf->SetColumns({{"Data", 90}, {"Nr Faktury", 110}, {"Klient", 100}, {"Wartość", 90},
                     {"Do zapłaty", 90}, {"Termin płat.", 90}, {"Zwłoka", 50},
                     {"ZAPŁATA", 100, true}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0},
                     {"", 0}, {"Wal", 0}, {"", 0}, {"", 0}});
    grids->addWidget(SGf, 1);
    top->addLayout(grids, 1);
    resize(1200, 640);

    connect(Bkon, &QPushButton::clicked, this, [this] { reject(); });
    connect(Bods, &QPushButton::clicked, this, [this] { BuildSchedule(); });
    connect(CBst, &QComboBox::activated, this, [this] { BuildSchedule(); });
    connect(SG, &QTableWidget::cellClicked, this, [this](int r, int c) { CellClicked(r, c); });
    connect(CBwg, &QComboBox::activated, this, [this] {
        if (CurrentPeriod > 0) ListDue(CurrentFamily == "ZA", CurrentPeriod);
    });
    connect(Bzs, &QPushButton::clicked, this, [this] { ListDue(false, 13); });
    connect(Bzz, &QPushButton::clicked, this, [this] { ListDue(true, 13); });
    connect(CBzak, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{DTod, DTdo, Bzs, Bzz}) w->setVisible(on);
    });
    for (QWidget* w : std::initializer_list<QWidget*>{DTod, DTdo, Bzs, Bzz}) w->setVisible(false);
    connect(Bflt, &QPushButton::clicked, this, [this] {
        ListDue(CurrentFamily == "ZA", CurrentPeriod > 0 ? CurrentPeriod : 12);
    });
    connect(Ealias, &QLineEdit::textChanged, this, [this] { ApplyClientFilter(); });
    connect(Bex, &QPushButton::clicked, this, [this] { Export(); });
    connect(SGf, &TLinkTable::LinkClicked, this,
            [this](const QString& code, int row) { Pay(row, code); });
}

void TFZapl::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The week is that of the day the screen is opened on.
    BuildSchedule();
}

void TFZapl::BuildSchedule() {
    Periods = PeriodsAround(FixedReferenceDay.isValid() ? FixedReferenceDay : QDate::currentDate());
    DueSums s;
    if (!BuildDueSums(Periods, &s)) ShowNotice(LastExecError);
    const QColor fixed[13] = {{},
                              QColor(187, 255, 187),
                              QColor(204, 255, 204),
                              {}, {}, {}, {}, {}, {}, {},
                              QColor(255, 204, 204),
                              QColor(255, 187, 187),
                              QColor(166, 202, 240)};
    for (int row = 1; row <= 12; ++row) {
        auto* label = new QTableWidgetItem(StripHtmlTags(Periods.Label(row)).trimmed());
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        SG->setItem(row - 1, 0, label);
        for (int c = 1; c <= 2; ++c) {
            const bool set = c == 1 ? s.salesSet[row] : s.purchasesSet[row];
            auto* it = new QTableWidgetItem(set ? FormatAmount(c == 1 ? s.sales[row] : s.purchases[row])
                                                : QString());
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            QColor bg = fixed[row];
            if (row >= 3 && row <= 9 && row != Periods.TodayRow())
                bg = row < Periods.TodayRow() ? QColor(221, 255, 221) : QColor(255, 221, 221);
            if (bg.isValid()) it->setBackground(bg);
            SG->setItem(row - 1, c, it);
        }
    }
    SG->resizeRowsToContents();
    for (int row = 1; row <= 11; ++row)
        if (s.salesSet[row]) {
            SG->setCurrentCell(row - 1, 1);
            ListDue(false, row);
            break;
        }
}

void TFZapl::CellClicked(int row, int column) {
    if (column == 1) ListDue(false, row + 1);
    if (column == 2) ListDue(true, row + 1);
}

void TFZapl::ListDue(bool purchases, int period) {
    BusyCursor busy;
    CurrentFamily = purchases ? "ZA" : "SP";
    CurrentPeriod = period;
    SGf->ClearRows();
    if (!ListDueDocuments(purchases, period, Periods, CBst->currentIndex(), CBwg->currentIndex(),
                          DTod->date(), DTdo->date(), &Rows))
        ShowNotice(LastExecError);
    bool foreign = false;
    const QString links = purchases ? HtmlLink("KW", "Kasa") + "   " + HtmlLink("BW", "Bank")
                                    : HtmlLink("KP", "Kasa") + "   " + HtmlLink("BP", "Bank");
    for (const DueListRow& r : Rows) {
        SGf->AddRow({StoredDateToLongText(r.dwy), r.number, r.alias, FormatAmount(r.wart),
                     FormatAmount(r.due), StoredDateToLongText(r.tpl), DaysAfterDue(r.tpl, r.dpl),
                     links, r.id, r.payForm, r.clientId, r.nazw, r.ulic, r.place, r.currency,
                     r.bankN, r.bank});
        foreign = foreign || r.currency != DomesticCurrency;
    }
    SGf->setColumnHidden(14, !foreign);
    if (foreign) SGf->setColumnWidth(14, 40);
    ApplyClientFilter();
}

void TFZapl::ApplyClientFilter() {
    const QString alias = Ealias->text();
    for (int r = 0; r < SGf->rowCount(); ++r)
        SGf->setRowHidden(r, !alias.isEmpty() && SGf->Cell(r, 2) != alias);
}

void TFZapl::Pay(int row, const QString& kind) {
    if (row < 0 || row >= Rows.size()) return;
    if (!HasRight(RightKA2)) return;
    const bool bank = kind == "BP" || kind == "BW";
    const bool purchase = kind == "KW" || kind == "BW";
    QDialog* editor = EnsureForm(bank ? "TFPlatnBAdd" : "TFPlatnAdd");
    if (!editor) {
        ShowNotice(NotAvailableText(kind));
        return;
    }
    const DueListRow& r = Rows[row];
    SetField(editor, "OpenMode", "N");
    SetField(editor, "DocFamily", purchase ? "ZA" : "SP");
    SetField(editor, "PaymentKind", kind);
    SetField(editor, "DocID", r.id);
    SetField(editor, "DocNrR", r.number);
    // A correction of the document is named in the editor's note.
    const QString note = QueryValue("SELECT NrR FROM " + Tab(purchase ? "zakupy" : "faktury") +
                                        " WHERE " + (purchase ? "RejZZ" : "NrK") +
                                        " = ? AND Anul <> ? ORDER BY ID",
                                    {r.number, QString("T")})
                             .toString();
    if (auto* lk = editor->findChild<QLabel*>("Lk")) {
        lk->setText(purchase && !note.isEmpty() ? r.number : note);
        lk->setVisible(!note.isEmpty());
    }
    const int period = CurrentPeriod;
    if (ShowModal(editor) == QDialog::Accepted) {
        BuildSchedule();
        ListDue(purchase, period);
    }
}

void TFZapl::Export() {
    if (!ListExporter) {
        ShowNotice(NotAvailableText("ZAP"));
        return;
    }
    TExportTable t;
    t.captions = {"Z dnia", "Nr faktury", "Klient", "Wartość", "Do zapłaty", "Wal", "Termin zapł.",
                  "Forma płat.", "Nazwa pełna klienta", "Adres", "Kod pocz. Miejscowość",
                  "Nr konta", "Bank"};
    for (int i = 0; i < t.captions.size(); ++i) t.alignments << (Qt::AlignLeft | Qt::AlignVCenter);
    for (const DueListRow& r : Rows)
        t.rows << QStringList{StoredDateToLongText(r.dwy), r.number, r.alias,
                              VariantToCommaNumber(r.wart), VariantToCommaNumber(r.due), r.currency,
                              StoredDateToLongText(r.tpl), r.payForm, r.nazw, r.ulic, r.place,
                              r.bankN, r.bank};
    ListExporter(t, "dozaplaty.xls");
}

void TFZapl::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace trovela
