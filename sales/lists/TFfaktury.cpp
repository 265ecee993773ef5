#include "sales/lists/TFfaktury.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

QString Dotted(const QVariant& v) {
    const QString s = v.toString();
    return s.size() >= 8 ? s.mid(6, 2) + "." + s.mid(4, 2) + "." + s.left(4) : s;
}
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
const QColor kUnpaid(0xFF, 0xAA, 0xAA);
const QColor kOverpaid(0xFF, 0xFF, 0x88);
const QColor kPaidLate(0xEE, 0xDD, 0xFF);

QString StillDue(const TSqlRow& r) {
    const QString typ = r.Str("Typ");
    if (typ == "PRO" || typ == "VWE") return {};
    return FormatAmount(RoundTo(2, RoundTo(2, r.Float("Wart")) - RoundTo(2, r.Float("Zap"))));
}

}  // namespace

TFfaktury::TFfaktury(QWidget* parent) : TListWindow(parent) {
    setObjectName("TFfaktury");
    setWindowTitle("Sprzedaż");
    setWindowState(Qt::WindowMaximized);
    Lh->setText(" Faktury Sprzedaży ( )");
    ExportFileName = "Faktury.xls";
    Esz->setPlaceholderText("F3- Szukaj:");
    SearchOnEnter = true;

    auto combo = [this](QHBoxLayout* bar, const char* name, const QString& label,
                        const QStringList& items) {
        if (!label.isEmpty()) bar->addWidget(new QLabel(label, this));
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->addItems(items);
        bar->addWidget(c);
        return c;
    };
    CBidx = combo(FilterBar, "CBidx", "",
                  SalesSearchKeys(Settings().Text("DEFFA", "Nr wysyłki")));
    CBpo = new QCheckBox("Od początku pola", this);
    CBpo->setObjectName("CBpo");
    CBpo->setChecked(true);
    FilterBar->addWidget(CBpo);
    CBok = combo(FilterBar, "CBok", "Okres", SalesPeriodItems());
    DTod = new QDateEdit(this);
    DTod->setObjectName("DTod");
    DTod->setDisplayFormat("dd MMM yyyy");
    DTdo = new QDateEdit(this);
    DTdo->setObjectName("DTdo");
    DTdo->setDisplayFormat("dd MMM yyyy");
    FilterBar->addWidget(DTod);
    FilterBar->addWidget(DTdo);

    auto* second = new QHBoxLayout;
    auto edit = [&](const char* name, const QString& label) {
        second->addWidget(new QLabel(label, this));
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaximumWidth(110);
        second->addWidget(e);
        return e;
    };
    EAlias = edit("EAlias", "Dla klienta");
    Etow = edit("Etow", "Zawierające towar");
    CBrej = combo(second, "CBrej", "Rejestr", {""});
    CBzap = combo(second, "CBzap", "Stan zapłat", SalesPayItems());
    CBzap->setItemData(2, kUnpaid, Qt::BackgroundRole);
    CBzap->setItemData(3, QColor(Qt::red), Qt::BackgroundRole);
    CBzap->setItemData(4, kPaidLate, Qt::BackgroundRole);
    CBzap->setItemData(5, kOverpaid, Qt::BackgroundRole);
    auto* third = new QHBoxLayout;
    CBtyp = combo(third, "CBtyp", "Typ faktury", SalesKindItems());
    CBak = combo(third, "CBak", "Dla akwizytora", {""});
    CBgk = combo(third, "CBgk", "Grupy", {""});
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        third->addWidget(b);
        return b;
    };
    Bflt = button("Bflt", "Filtruj");
    Bsum = button("Bsum", "Sumuj (analizuj) sprzedaż");
    Bdru = button("Bdru", "Druk, eMail, PDF, WZ");
    second->addStretch(1);
    third->addStretch(1);
    Body->insertLayout(2, second);
    Body->insertLayout(3, third);

    Aoper->setText(
        "<b> Operacje</b><br>" + HtmlLink("NOWA", "F5 - Nowa faktura") + "<br>" +
        HtmlLink("KLON", "Sklonuj") + "<br>" + HtmlLink("ZPRO", "z Pro-Formy") + "<br>" +
        HtmlLink("EDY", "Zmień") + "<br>" +
        HtmlLink("ZMNR", "Zmień (<font color=\"#FF8040\">Nr</font> faktury)") + "<br>" +
        HtmlLink("FUSUN", "Usuń") + "<br>" +
        HtmlLink("DRUK", "<b>Drukuj</b> (<font color=\"#FF8040\">eMail, PDF,WZ</font>)") + "<br>" +
        HtmlLink("FAKTPARAG", "Paragon z Faktury") + "<br>" +
        HtmlLink("PARAGFAKT", "Faktura z  Paragonu ") + "<br>" +
        HtmlLink("PARAGFISK", "Paragonu  (niefisk.)") + "<br>" +
        HtmlLink("FZAPLATA", "Wprowadż Zapłatę") + "<br>" + HtmlLink("KOR", "Korekta,  Zwrot") +
        "<br>" + HtmlLink("WIND", "Windykacja") + "<br>" +
        HtmlLink("FAKTROZ", "Rozlicz na akwizytorów") + "<br>" + HtmlLink("TAXF", "Tax-Free") +
        " " + HtmlLink("TAXFREE", "pokaż") + "<br>" + HtmlLink("EXPXL", "Excel, OpenOffice") +
        "<br>" + HtmlLink("EXPWZ", "Specyfikacji  <b>WZ</b>") + "<br>" +
        HtmlLink("EXIM", "<font color=\"#FF8040\">Export - Import</font>  do pliku "));
    Aoper->show();
    M1 = new QPlainTextEdit(this);
    M1->setObjectName("M1");
    M1->setReadOnly(true);
    M1->setMaximumHeight(80);
    SGs = new QTableWidget(0, 6, this);
    SGs->setObjectName("SGs");
    SGs->setHorizontalHeaderLabels(
        {"Liczba", "Netto", "Wartość", "Niezapłacone", "Po terminie", "Waluta"});
    SGs->setMaximumHeight(80);
    SGs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* lower = new QHBoxLayout;
    lower->addWidget(M1, 1);
    lower->addWidget(SGs, 2);
    Body->addLayout(lower);

    SetColumns(
        {{.field = "DWy", .caption = "Data wyst.", .width = 65, .format = Dotted},
         {.field = "NrR", .caption = "Nr Faktury", .width = 95},
         {.field = "Alias", .caption = "Klient Nazwa skr.", .width = 100},
         {.field = "NIP", .caption = "NIP", .width = 85},
         {.field = "Wart", .caption = "Wartość", .width = 70, .align = kRight,
          .format = [](const QVariant& v) { return FormatAmount(v); }},
         {.field = "Zap", .caption = "Do zapłaty", .width = 70, .align = kRight, .text = StillDue},
         {.field = "Wal", .caption = "Wal", .width = 26,
          .format = [](const QVariant& v) { return v.toString().isEmpty() ? QString("PLN") : v.toString(); }},
         {.field = "Tpl", .caption = "Termin Zap.", .width = 65, .format = Dotted},
         {.field = "Dpl", .caption = "Data Zapł.", .width = 65, .format = Dotted},
         {.field = "Defn", .caption = Settings().Text("DEFFA", "Nr wysyłki"),
          .width = Settings().Text("DEFFAVIS", "N") == "T" ? 90 : 0},
         {.field = "Fp", .caption = "Płatność", .width = 66},
         {.field = "Dni", .caption = "Dni", .width = 26, .align = kRight},
         {.field = "RejOF", .caption = "Oferta", .width = 80},
         {.field = "RejZS", .caption = "Zamówienie", .width = 80},
         {.field = "OW", .caption = "Akwizytor", .width = 70},
         {.field = "UZ", .caption = "Operator", .width = 70},
         {.field = "Typ", .caption = "Typ", .width = 30},
         {.field = "RejPRO", .caption = "Pro-forma", .width = 90},
         {.field = "RejPAR", .caption = "Paragon", .width = 90}});

    const QDate today = QDate::currentDate();
    DTod->setDate(QDate(today.year(), 1, 1));
    DTdo->setDate(QDate(today.year(), 12, 31));
    CBok->setCurrentIndex(std::clamp(Settings().Text("CBOK", "3").toInt(), 0, 6));
    ApplyPeriod(CBok->currentIndex());

    connect(CBok, &QComboBox::activated, this, [this](int i) {
        ApplyPeriod(i);
        BuildFilter();
    });
    auto refreshOn = [this](QComboBox* c) {
        connect(c, &QComboBox::activated, this, [this] { BuildFilter(); });
    };
    for (QComboBox* c : {CBidx, CBrej, CBzap, CBtyp, CBak, CBgk}) refreshOn(c);
    connect(Bflt, &QPushButton::clicked, this, [this] { BuildFilter(); });
    connect(CBpo, &QCheckBox::clicked, this, [this] {
        const QSignalBlocker block(Esz);
        Esz->clear();
        BuildFilter();
    });
    connect(Esz, &QLineEdit::textChanged, this, [this] { SearchChanged(); });
    connect(Bsum, &QPushButton::clicked, this, [this] { SumSales(); });
    connect(Bdru, &QPushButton::clicked, this, [this] { ShowNotice(NotAvailableText("DRUK")); });
    connect(DBG->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const int key = SalesKeyOfColumn(column);
        if (key < 0) return;
        const QSignalBlocker block(Esz);
        Esz->clear();
        CBidx->setCurrentIndex(key);
        BuildFilter();
    });
    Model->RowBackground = {};
}

TSalesFilter TFfaktury::Filter() const {
    TSalesFilter f;
    f.from = DateToStoredText(DTod->date());
    f.to = DateToStoredText(DTdo->date());
    f.rej = CBrej->currentIndex() > 0 ? CBrej->currentText() : QString();
    f.alias = EAlias->text().trimmed();
    f.clientGroup = CBgk->currentText();
    f.pay = CBzap->currentIndex();
    f.agent = CBak->currentText();
    f.kind = CBtyp->currentIndex();
    f.goods = Etow->text().trimmed();
    f.key = CBidx->currentIndex();
    f.search = SearchText();
    f.fromStart = CBpo->isChecked();
    return f;
}

void TFfaktury::ApplyPeriod(int index) {
    QDate from, to;
    SalesPeriodRange(index, QDate::currentDate(), from, to);
    DTod->setDate(from);
    DTdo->setDate(to);
}

void TFfaktury::LoadList() {
    const TSalesFilter f = Filter();
    const TSalesQuery q = BuildSalesRegisterSql(f);
    Model->SetQuery(q.sql, q.params);
    Model->SetMarkedColumn(SalesSortColumn(f.key));
    Model->CountAfterPaint([this](qint64 n) {
        const QString count = TSqlRowModel::CountText(n);
        Lh->setText(" Faktury Sprzedaży ( <font color=\"#FF8040\">" + count + "</font> )");
        setWindowTitle("Faktury Sprzedaży [" + count + "]");
    }, CaptionCountCap);
}

void TFfaktury::FormShow() {
    FillRegisters();
    Refresh();
    ShowRow();
}

void TFfaktury::FillRegisters() {
    const QString chosen = CBrej->currentText();
    CBrej->clear();
    CBrej->addItem("");
    CBrej->addItems(SalesRegisters());
    CBrej->setCurrentIndex(std::max(0, CBrej->findText(chosen)));
}

void TFfaktury::SearchChanged() {
    const QString text = SearchText();
    if (!CBpo->isChecked()) return ApplySearch();
    if (text.isEmpty()) {
        if (Model->rowCount() > 0) SelectRow(0);
        return;
    }
    const int key = CBidx->currentIndex();
    if (key == 4) return ApplySearch();
    const QString field = SalesLocateField(key);
    if (field.isEmpty()) return;
    const int row = Model->Locate(field, text, 5000);
    if (row >= 0) SelectRow(row);
}

void TFfaktury::ShowRow() {
    const int row = CurrentRow();
    if (row < 0) return M1->clear();
    M1->setPlainText(Model->Value(row, "Notk").toString());
}

void TFfaktury::DefaultAction(const QString& id) {
    if (id.isEmpty()) return;
    if (OpenMode == "W") {
        ChosenId = id;
        return accept();
    }
    ShowNotice(NotAvailableText("DRUK"));
}

void TFfaktury::SumSales() {
    QList<TSalesSum> sums;
    if (!SalesRegisterSums(Filter(), sums)) return ShowErrorBox("Błąd", LastExecError);
    SGs->setRowCount(int(sums.size()));
    for (int r = 0; r < sums.size(); ++r) {
        const TSalesSum& s = sums[r];
        const QStringList cells{QString::number(s.count), FormatAmount(s.net),
                                FormatAmount(s.value), FormatAmount(s.unpaid),
                                FormatAmount(s.overdue), s.Wal};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c < 5) item->setTextAlignment(int(kRight));
            SGs->setItem(r, c, item);
        }
    }
}

void TFfaktury::NewDocument() {
    if (!HasRight(RightS2)) return;
    QDialog* chooser = EnsureForm("TFWFa");
    if (!chooser) return ShowNotice(NotAvailableText("NOWA"));
    ShowModal(chooser);
    BuildFilter();
}

void TFfaktury::EditDocument() {
    const int row = CurrentRow();
    const QString id = CurrentId();
    if (row < 0 || id.isEmpty()) return;
    if (!HasRight(RightS3)) return;
    const QString typ = Model->Value(row, "Typ").toString();
    // Corrections have their own editor.
    const QString editor = typ.startsWith('K') ? "TFfaktAddK" : "TFfaktAddL";
    QDialog* form = EnsureForm(editor);
    if (!form) return ShowNotice(NotAvailableText("KOR"));
    if (dane) dane->WriteJournal(id, "FAK", "Z", Model->Value(row, "NrR").toString());
    SetField(form, "OpenMode", "E");
    SetField(form, "DocKind", typ);
    SetField(form, "DocID", id);
    ShowModal(form);
    Refresh();
    LocateDocument(id);
}

void TFfaktury::OperationClick(const QString& code) {
    if (code == "NOWA") return NewDocument();
    if (code == "EDY") return EditDocument();
    ShowNotice(NotAvailableText(code));
}

}  // namespace trovela
