#include "orders/TFZamzAdd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Ui.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"
#include "dictionaries/ExchangeRates.h"
#include "core/forms/NumberField.h"
#include "core/forms/SqlRowModel.h"
#include "orders/OrderListOps.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/Tdane.h"

namespace trovela {

TFZamzAdd::TFZamzAdd(QWidget* parent) : QDialog(parent) {
    setObjectName("TFZamzAdd");
    setWindowTitle("Zamówienie do dostawcy");
    resize(1300, 720);
    auto* body = new QVBoxLayout(this);
    Lab1 = new QLabel(this);
    Lab1->setObjectName("Lab1");
    body->addWidget(Lab1);

    auto* head = new QGridLayout;
    auto add = [&](int r, int c, const QString& label, QWidget* w) {
        head->addWidget(new QLabel(label, this), r, c * 2);
        head->addWidget(w, r, c * 2 + 1);
    };
    auto edit = [&](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    auto combo = [&](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        return c;
    };
    CBrej = combo("CBrej");
    Enr = edit("Enr");
    MakeNumberField(Enr, true);
    LNrR = new QLabel(this);
    LNrR->setObjectName("LNrR");
    DTwy = new QDateEdit(QDate::currentDate(), this);
    DTwy->setObjectName("DTwy");
    DTpl = new QDateEdit(QDate::currentDate(), this);
    DTpl->setObjectName("DTpl");
    for (auto* d : {DTwy, DTpl}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat("dd.MM.yyyy");
    }
    Ealias = edit("Ealias");
    Email = edit("Email");
    CBfp = combo("CBfp");
    Edni = edit("Edni");
    MakeNumberField(Edni, true);
    CBos = combo("CBos");
    CBwal = combo("CBwal");
    Ekurs = edit("Ekurs");
    Ekurs->setText("1");
    MakeNumberField(Ekurs);
    CBnb = combo("CBnb");
    CBnb->addItems({"netto", "brutto"});
    CBbc = new QCheckBox("zamówienie bez cen", this);
    CBbc->setObjectName("CBbc");
    CBjez = combo("CBjez");
    CBjez->addItems({"Polski", "Angielski", "Niemiecki"});
    EdoZam = edit("EdoZam");
    add(0, 0, "Rejestr", CBrej);
    add(0, 1, "Numer", Enr);
    add(0, 2, "", LNrR);
    add(0, 3, "Data wystawienia", DTwy);
    add(0, 4, "Data realizacji", DTpl);
    add(1, 0, "Dostawca", Ealias);
    add(1, 1, "e-mail", Email);
    add(1, 2, "Forma płatności", CBfp);
    add(1, 3, "Dni", Edni);
    add(1, 4, "Wystawił(a)", CBos);
    add(2, 0, "Waluta", CBwal);
    add(2, 1, "Kurs", Ekurs);
    add(2, 2, "Ceny", CBnb);
    add(2, 3, "Język", CBjez);
    add(2, 4, "Do zamówienia", EdoZam);
    head->addWidget(CBbc, 3, 1);
    body->addLayout(head);
    auto* memos = new QHBoxLayout;
    Madr = new QPlainTextEdit(this);
    Madr->setObjectName("Madr");
    Madr->setPlaceholderText("Adres dostawy");
    Mnotk = new QPlainTextEdit(this);
    Mnotk->setObjectName("Mnotk");
    Mnotk->setPlaceholderText("Uwagi");
    for (auto* m : {Madr, Mnotk}) {
        m->setMaximumHeight(52);
        memos->addWidget(m);
    }
    body->addLayout(memos);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    SGl = new QTableWidget(0, 9, this);
    SGl->setObjectName("SGl");
    SGl->setHorizontalHeaderLabels({"Kod", "Nazwa", "Nr katalog.", "JM", "Ilość", "Cena netto",
                                    "Cena brutto", "VAT", "Wartość"});
    SGl->verticalHeader()->hide();
    SGl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGl->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGl->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    left->addWidget(SGl, 1);
    Lsum = new QLabel(this);
    Lsum->setObjectName("Lsum");
    left->addWidget(Lsum);
    auto* panel = new QHBoxLayout;
    Ekod = edit("Ekod");
    Enazw = edit("Enazw");
    Eil = edit("Eil");
    Eil->setText("1");
    MakeNumberField(Eil);
    Ecena = edit("Ecena");
    MakeNumberField(Ecena);
    Evat = edit("Evat");
    Evat->setText("23");
    MakeNumberField(Evat);
    for (auto [l, w] : {std::pair{"Kod", Ekod}, {"Nazwa", Enazw}, {"Ilość", Eil}, {"Cena", Ecena},
                        {"VAT %", Evat}}) {
        panel->addWidget(new QLabel(QString::fromUtf8(l), this));
        panel->addWidget(w);
    }
    Bdod = new QPushButton("Dodaj", this);
    Bdod->setObjectName("Bdod");
    Busu = new QPushButton("Usuń pozycję", this);
    Busu->setObjectName("Busu");
    panel->addWidget(Bdod);
    panel->addWidget(Busu);
    left->addLayout(panel);
    middle->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    Eszt = edit("Eszt");
    Eszt->setPlaceholderText("Szukaj towaru (kod)");
    right->addWidget(Eszt);
    auto* an = new QHBoxLayout;
    an->addWidget(new QLabel("Analizuj sprzedaż za okres", this));
    Eob = new QSpinBox(this);
    Eob->setObjectName("Eob");
    Eob->setRange(1, 99999999);
    Eob->setValue(60);
    an->addWidget(Eob);
    an->addWidget(new QLabel("dni", this));
    Banal = new QPushButton("Analizuj", this);
    Banal->setObjectName("Banal");
    an->addWidget(Banal);
    right->addLayout(an);
    CBnisk = new QCheckBox("Niskie Stany", this);
    CBnisk->setObjectName("CBnisk");
    right->addWidget(CBnisk);
    DBGt = new QTableView(this);
    DBGt->setObjectName("DBGt");
    Goods = new TSqlRowModel(this);
    Goods->SetColumns({{.field = "Kod", .caption = "Kod", .width = 90},
                       {.field = "Nazw", .caption = "Nazwa", .width = 160},
                       {.caption = "Sprzedano", .width = 80,
                        .text = [this](const TSqlRow& r) { return GoodsSoldCell(r.Float("Obr"), r.Float("Stan")); }},
                       {.field = "Stan", .caption = "Stan", .width = 60,
                        .format = [](const QVariant& v) { return FormatQuantity(v); }},
                       {.field = "Cz", .caption = "Cena zak.", .width = 70,
                        .format = [](const QVariant& v) { return FormatAmount(v); }}});
    DBGt->setModel(Goods);
    DBGt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGt->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGt->verticalHeader()->hide();
    right->addWidget(DBGt, 1);
    middle->addLayout(right, 2);
    body->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Bdru = new QPushButton("Podgląd", this);
    Bdru->setObjectName("Bdru");
    BzapZ = new QPushButton("F12 - Zapisz", this);
    BzapZ->setObjectName("BzapZ");
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    for (auto* b : {Bdru, BzapZ, Bkon}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    Bdod->setAutoDefault(false);
    Busu->setAutoDefault(false);
    Banal->setAutoDefault(false);
    body->addLayout(buttons);

    connect(Bdod, &QPushButton::clicked, this, [this] { AddLine(); });
    connect(Busu, &QPushButton::clicked, this, [this] { DeleteLine(); });
    connect(Banal, &QPushButton::clicked, this, [this] { AnalyseSales(); });
    connect(CBnisk, &QCheckBox::toggled, this, [this] { FilterGoods(); });
    connect(Eszt, &QLineEdit::textChanged, this, [this] { FilterGoods(); });
    connect(DBGt, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { PickGoods(i.row()); });
    connect(BzapZ, &QPushButton::clicked, this, [this] { Save(true); });
    connect(Bdru, &QPushButton::clicked, this, [this] {
        if (Save(false)) PrintSupplierOrder(OrderId);
    });
    connect(Bkon, &QPushButton::clicked, this, &TFZamzAdd::reject);
    connect(CBrej, &QComboBox::activated, this, [this] { if (!Saved && OpenMode != "E") ProposeNumber(); });
    connect(DTwy, &QDateEdit::dateChanged, this, [this] { if (!Saved && OpenMode != "E") ProposeNumber(); });
}

QString TFZamzAdd::GoodsSoldCell(double obr, double stan) const {
    return GoodsSoldText(obr, stan, Eob->value()).replace("\n", " / ");
}

void TFZamzAdd::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    NewOrder();
}

void TFZamzAdd::ProposeNumber() {
    if (!Fkontrol) return;
    const DocumentNumber n =
        Fkontrol->NextDocumentNumber("zamz", CBrej->currentText().remove(DocumentNumberSuffix),
                                     DTwy->date(), "ZZ");
    proposed_ = n.Nr;
    Enr->setText(QString::number(n.Nr));
    LNrR->setText(n.NrR);
    header_.Nr = n.Nr;
    header_.Rok = n.Rok;
    header_.Mc = n.Mc;
    header_.NrR = n.NrR;
}

void TFZamzAdd::NewOrder() {
    Saved = false;
    dirty_ = false;
    Lines.clear();
    sources_.clear();
    header_ = {};
    if (dane) {
        dane->FillRegisterCombo(CBrej, "ZAZ");
        dane->FillDictionaryCombo(CBfp, "FP");
        dane->FillDictionaryCombo(CBos, "OU", QString(), true);
        dane->FillDictionaryCombo(CBwal, "SW");
    }
    if (CBrej->count() == 0) CBrej->addItem("ZZ");
    if (CBwal->count() == 0) CBwal->addItem(DomesticCurrency);
    if (OrderKind.isEmpty()) OrderKind = "ZAZ";
    Lab1->setText(QString("<b>") + (OrderKind == "ZO" ? "Zapytanie ofertowe" : "Zamówienie do dostawcy") + "</b>");
    if (OpenMode == "E" && LoadSupplierOrder(OrderId, header_, Lines)) {
        Saved = true;
        OrderKind = header_.Ro;
        if (CBrej->findText(header_.Rej) < 0) CBrej->addItem(header_.Rej);
        CBrej->setCurrentIndex(CBrej->findText(header_.Rej));
        Enr->setText(QString::number(header_.Nr));
        LNrR->setText(header_.NrR);
        DTwy->setDate(StoredDateToDate(header_.Dwy).date());
        DTpl->setDate(StoredDateToDate(header_.Tpl).date());
        Ealias->setText(header_.Alias);
        Email->setText(header_.Mail);
        CBfp->setCurrentText(header_.Fp);
        Edni->setText(QString::number(header_.Dni));
        CBos->setCurrentText(header_.OsWy);
        CBwal->setCurrentText(header_.Wal);
        Ekurs->setText(QString::number(header_.Kurs));
        CBnb->setCurrentIndex(header_.NB == "B" ? 1 : 0);
        CBbc->setChecked(header_.Defn == "N");
        CBjez->setCurrentIndex(qBound(0, header_.Defni, 2));
        EdoZam->setText(header_.DkursD);
        Madr->setPlainText(header_.AdrDo);
        Mnotk->setPlainText(header_.Notk);
    } else {
        OrderId = NewRecordId("Z");
        DTwy->setDate(QDate::currentDate());
        DTpl->setDate(QDate::currentDate());
        for (auto* e : {Ealias, Email, EdoZam}) e->clear();
        Madr->clear();
        Mnotk->clear();
        CBbc->setChecked(false);
        ProposeNumber();
        if (OpenMode == "ZAMS") {
            sources_ = SplitIdList(SourceIDList);
            QStringList numbers;
            QString basis;
            Lines = LinesFromSources(sources_, &numbers, &basis);
            if (!numbers.isEmpty()) EdoZam->setText(numbers.last());
            Mnotk->setPlainText(numbers.join(" "));
            CBnb->setCurrentIndex(basis == "B" ? 1 : 0);
            dirty_ = !Lines.isEmpty();
        }
    }
    FillGrid();
    FilterGoods();
}

void TFZamzAdd::FillGrid() {
    SGl->setRowCount(int(Lines.size()));
    for (int r = 0; r < Lines.size(); ++r) {
        const auto& l = Lines[r];
        const QStringList cells{l.Kod, l.Nazw, l.Kat, l.JM, FormatQuantity(l.il), FormatAmount(l.CN),
                                FormatAmount(l.CB), l.NVat, FormatAmount(RoundTo(3, l.il) * RoundTo(2, l.CB))};
        for (int c = 0; c < cells.size(); ++c) SGl->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    Lsum->setText("Razem brutto: <b>" + FormatAmount(SupplierOrderTotal(Lines)) + "</b>");
}

void TFZamzAdd::FilterGoods() {
    QString sql = "SELECT ID, Kod, Nazw, Stan, Obr, Cz, Vat, NVat, JM, Kat, Wal, Mag FROM " +
                  Tab("towary") + " WHERE Anul <> 'T'";
    QVariantList p;
    if (!Eszt->text().trimmed().isEmpty()) sql += " AND " + StartsWithCI("Kod", Eszt->text().trimmed(), p);
    if (CBnisk->isChecked()) sql += " AND Stan < Obr";
    Goods->SetQuery(sql + " ORDER BY Kod, Mag, ID", p);
}

void TFZamzAdd::PickGoods(int row) {
    bool found = false;
    QString id = Goods->Id(row);
    TDataSet ds;
    if (!id.isEmpty() && OpenQuery(ds, "SELECT Kod, Nazw, Cz, Vat, JM FROM " + Tab("towary") + " WHERE ID = ?", {id}) &&
        !ds.Eof()) {
        Ekod->setText(ds.Str("Kod"));
        Enazw->setText(ds.Str("Nazw"));
        Ecena->setText(FormatAmount(ds.Float("Cz")));
        Evat->setText(QString::number(ds.Float("Vat")));
        Eil->setText("1");
        found = true;
    }
    if (found) Eil->setFocus();
}

void TFZamzAdd::AddLine() {
    if (Ekod->text().trimmed().isEmpty() && Enazw->text().trimmed().isEmpty())
        return MH("Podaj kod lub nazwę towaru", Ekod);
    if (!CheckNumberFields({Eil, Ecena, Evat})) return;
    const double il = VariantRound3(Eil->text());
    if (il <= 0) return MH("Podaj ilość", Eil);
    TSupplierOrderLine l;
    l.ID = NewRecordId("Z");
    l.Kod = Ekod->text().trimmed();
    l.Nazw = Enazw->text().trimmed();
    l.il = il;
    l.VAT = VariantToFloat(Evat->text());
    l.NVat = QString::number(l.VAT) + "%";
    l.NB = CBnb->currentIndex() == 1 ? "B" : "N";
    l.Cz = VariantRound2(Ecena->text());
    if (l.NB == "B") {
        l.CB = l.Cz;
        l.CN = NetFromGross2(l.Cz, l.VAT);
    } else {
        l.CN = l.Cz;
        l.CB = GrossFromNet2(l.Cz, l.VAT);
    }
    l.Wal = CBwal->currentText();
    TDataSet ds;
    if (!l.Kod.isEmpty() && OpenQuery(ds, "SELECT Kat, JM FROM " + Tab("towary") + " WHERE Kod = ?", {l.Kod}) &&
        !ds.Eof()) {
        l.Kat = ds.Str("Kat");
        l.JM = ds.Str("JM");
    }
    Lines << l;
    dirty_ = true;
    FillGrid();
    for (auto* e : {Ekod, Enazw, Ecena}) e->clear();
    Eil->setText("1");
    if (OpenMode == "E") Save(false);
}

void TFZamzAdd::DeleteLine() {
    const int r = SGl->currentRow();
    if (r < 0 || r >= Lines.size()) return ShowNotice("Nie wybrano pozycji");
    if (AskYesNoDefaultNo("Usunąć pozycję " + Lines[r].Kod + " ?") != mrYes) return;
    Lines.removeAt(r);
    dirty_ = true;
    FillGrid();
    if (OpenMode == "E" && !Lines.isEmpty()) Save(false);
}

void TFZamzAdd::AnalyseSales() {
    MH("Analizuje sprzedaż z " + QString::number(Eob->value()) + " dni ...", Banal);
    BusyCursorOn();
    const bool ok = RunReorderAnalysis(Eob->value(), QDate::currentDate());
    BusyCursorOff();
    HideMH();
    if (!ok) ShowNotice(LastExecError);
    FilterGoods();
}

bool TFZamzAdd::Save(bool final) {
    if (!CheckNumberFields({Enr, Edni, Ekurs})) return false;
    TSupplierOrderSave s;
    TSupplierOrderHeader h = header_;
    h.ID = OrderId;
    h.Ro = OrderKind;
    h.Rej = CBrej->currentText().remove(DocumentNumberSuffix);
    h.Dwy = DTwy->date().toString("yyyyMMdd");
    h.Tpl = DTpl->date().toString("yyyyMMdd");
    h.Alias = Ealias->text().trimmed();
    h.Mail = Email->text().trimmed();
    h.Fp = CBfp->currentText();
    h.Dni = int(VariantToFloat(Edni->text()));
    h.OsWy = CBos->currentText();
    // The units stay those the order was written with while its currency stays.
    const bool sameCurrency = !header_.ID.isEmpty() && CBwal->currentText() == header_.Wal;
    h.Wal = CBwal->currentText();
    h.Kurs = VariantToFloat(Ekurs->text());
    h.przel = sameCurrency ? RateUnits(header_.przel) : CurrencyUnits(h.Wal);
    h.NB = CBnb->currentIndex() == 1 ? "B" : "N";
    h.Defn = CBbc->isChecked() ? "N" : "";
    h.Defni = CBjez->currentIndex();
    h.DkursD = EdoZam->text();
    h.AdrDo = Madr->toPlainText();
    h.Notk = Mnotk->toPlainText();
    const bool isNew = !Saved;
    const int typed = int(VariantToFloat(Enr->text()));
    s.isNew = isNew;
    s.numberByHand = isNew && typed != proposed_;
    if (s.numberByHand) {
        h.Nr = typed;
        h.NrR = Fkontrol ? Fkontrol->FormatFamilyNumber("ZZ", h.Rej, QString::number(typed), h.Mc, h.Rok)
                         : h.NrR;
    }
    s.header = h;
    s.lines = Lines;
    s.requireSupplier = final;
    if (final && OpenMode == "ZAMS") s.sourceIds = sources_;
    const TSupplierOrderResult r = SaveSupplierOrder(s);
    if (!r) {
        if (r.message == "Nie wybrano dostawcy") MH(r.message, Ealias);
        else ShowNotice(r.message);
        return false;
    }
    header_ = r.header;
    OrderId = header_.ID;
    Saved = true;
    dirty_ = false;
    Enr->setText(QString::number(header_.Nr));
    LNrR->setText(header_.NrR);
    if (final) accept();
    return true;
}

void TFZamzAdd::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F12) {
        Save(false);
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFZamzAdd::reject() {
    if (dirty_ && !Lines.isEmpty() &&
        AskYesNoDefaultNo(Saved ? "Nie zapisano zmian, wyjść bez zapisu ?"
                                : "Nie zapisano zamówienia, wyjść bez zapisu ?") != mrYes)
        return;
    QDialog::reject();
}

}  // namespace trovela
