// The goods card: loading the row into the controls, the code proposal, the save and the arrow
// buttons that step through the full goods list.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

#include "core/ColumnBounds.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "core/Values.h"
#include "core/forms/NumberField.h"
#include "core/forms/SqlRowModel.h"
#include "goods/GoodsCodes.h"
#include "goods/TFtowarAdd.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

using goods_card::Fixed;
using goods_card::Number;

namespace {

using Col = std::pair<QString, QVariant>;

// Selects the item whose text equals the value ignoring case; none when it is missing.
void SelectText(QComboBox* c, const QString& value) {
    const QSignalBlocker block(c);
    c->setCurrentIndex(ComboIndexOf(c, value.trimmed()));
}

bool Whole(double v) { return v == std::trunc(v); }

// The minimum and maximum shown: a whole number with digit groups; a negative value shows 0.
QString StockLimitText(double v) { return FormatGrouped0(v < 0 ? 0.0 : v); }

// Stored: above 0 rounded to a whole number (halves to even), otherwise -1 (not set).
double StockLimitValue(const QLineEdit* e) {
    const double v = VariantToFloat(e->text());
    return v > 0 ? VariantRound0(v) : -1;
}

QString ShortDate(const QString& yyyymmdd) {
    const QDate d = QDate::fromString(yyyymmdd.left(8), "yyyyMMdd");
    if (!d.isValid()) return {};
    static const char* months[12] = {"sty", "lut", "mar", "kwi", "maj", "cze",
                                     "lip", "sie", "wrz", "paź", "lis", "gru"};
    return QString("%1 %2 %3")
        .arg(d.day(), 2, 10, QChar('0'))
        .arg(QString::fromUtf8(months[d.month() - 1]))
        .arg(d.year());
}

}  // namespace

QString TFtowarAdd::SavedCode() const { return Ekod->text().trimmed(); }
QString TFtowarAdd::SavedName() const { return Enazw->toPlainText().trimmed(); }
QString TFtowarAdd::SavedUnit() const { return CBjm->currentText(); }
QString TFtowarAdd::SavedPurchasePrice() const { return Ec->text(); }
QString TFtowarAdd::Stored() const { return STal->text(); }

// ---- Loading ---------------------------------------------------------------------------------

void TFtowarAdd::ClearForLoad() {
    if (!CBautoN->isChecked()) Ekod->clear();
    Enazw->clear();
    Epkw->clear();
    Mop->clear();
    Ekat->clear();
    STal->clear();
    Ein->clear();
    Mio->clear();
    const int pd = PurchasePriceDecimals;
    for (QLineEdit* e : {Ec, EcB, Ecd}) e->setText(Fixed(0, pd));
    Epkt->setText("0");
    EcBO->setText(Fixed(0, 2));
    for (QLineEdit* e : {Ewaga, EwagaB, EREZ}) e->setText(FormatQuantity(0));
    for (QLineEdit* e : {EBO, EPZ, ERO}) e->setText(Fixed(0, 0));
    STst->setText(FormatQuantity(0));
    STor->clear();
    // The percentages and profits of the previous card go with its prices (a new card's driving
    // percentages come from the defaults applied next).
    for (int k = 0; k < 4; ++k)
        for (QLineEdit* e : {En[k], Eb[k], Ena[k], Em[k], Ez[k]}) e->setText(Fixed(0, 2));
    loadedStock_ = {};
    stockTyped_ = rezTyped_ = czboTyped_ = false;
    loadedKind_.clear();
}

void TFtowarAdd::LoadCard() {
    loading_ = true;
    // 1-3. Clear what a load clears; the price defaults of a new card; no picture, no group.
    ClearForLoad();
    ApplyNewCardPriceDefaults();
    CBNET->setChecked(false);
    CBNA->setChecked(false);
    CBdw->setChecked(false);
    DTdw->setEnabled(false);
    DTdw->setDate(QDate::currentDate());
    ShowPicture({});
    SubstituteGroupID.clear();
    ConsignmentContractID.clear();
    // 4. The edited or the copied row.
    if (OpenMode == "E" || OpenMode == "K") {
        TDataSet q;
        if (OpenQuery(q, "SELECT * FROM " + Tab("towary") + " WHERE ID=? OR ID=?",
                      {RecordID, SourceRecordID}) &&
            !q.Eof())
            FillFromRow(q);
    }
    loading_ = false;
    RecalculateStock();
    // 5. A copy with automatic numbering gets a code of its own.
    if (OpenMode == "K" && CBautoN->isChecked()) ProposeNextCode();
    // 6. Features, and the page shown.
    LoadFeatures();
    PageCChange();
}

void TFtowarAdd::FillFromRow(const TDataSet& q) {
    const int pd = PurchasePriceDecimals;
    // 1. Kind.
    loadedKind_ = q.Str("TU").trimmed().toUpper();
    CBro->setCurrentIndex(KindIndexOf(q.Str("TU"), q.Str("WG")));
    CBroClick();
    // 2. Inactive, online shop.
    CBNA->setChecked(q.Str("NA") == "T");
    CBNET->setChecked(q.Str("iNET") == "T");
    // 3. Code; in mode "E" also the code as stored.
    Ekod->setText(q.Str("Kod"));
    if (OpenMode == "E") STal->setText(q.Str("Kod"));
    // 4, 5.
    SelectText(CBm, q.Str("Mag"));
    SelectText(CBgr, q.Str("Gr"));
    Enazw->setPlainText(q.Str("Nazw"));
    goods_card::ShowFromStart(Enazw);
    Enazw2->setText(q.Str("Nazw2"));
    goods_card::ShowFromStart(Enazw2);
    STor->setText(ShortDate(q.Str("OstR").trimmed()));
    // 6. Dictionaries; the currencies fall back on PLN.
    SelectText(CBsv, q.Str("NVat"));
    SelectText(CBsr, q.Str("NRy"));
    SelectText(CBjm, q.Str("JM"));
    SelectText(CBjm2, q.Str("JM2"));
    SelectText(CBpr, q.Str("Pr"));
    SelectText(CBwal, q.Str("Wal"));
    SelectText(CBwalw, q.Str("Walw"));
    for (QComboBox* c : {CBwal, CBwalw})
        if (c->currentIndex() < 0) SelectText(c, "PLN");
    // 7. Purchase prices.
    Ec->setText(Fixed(q.Float("Cz"), pd));
    EcB->setText(Fixed(q.Float("CzB"), pd));
    Ecd->setText(Fixed(q.Float("Cd"), pd));
    // 8. The tagged short texts and the other codes.
    const QString sn = q.Str("sn");
    EKGO->setText(Fixed(VariantToFloat(GetTagValue(sn, "KGO")), 2));
    Ein->setText(GetTagValue(sn, "N"));
    Mio->setPlainText(GetTagValue(sn, "O"));
    EKK->setText(q.Str("KK"));
    Ekat->setText(q.Str("Kat"));
    Epkw->setText(q.Str("Pkw"));
    EzID->setText(q.Str("zID"));
    // 9, 10. Price mode, prices and the driving percentages, then the others.
    const PriceDriver driver = PriceDriverOfRoCN(q.Str("RoCN"));
    CBlicz->setChecked(driver == PriceDriver::Markup);
    CBlma->setChecked(driver == PriceDriver::Margin);
    for (int k = 0; k < 4; ++k) {
        const QString n = QString::number(k + 1);
        En[k]->setText(Fixed(q.Float("CN" + n), 2));
        Eb[k]->setText(Fixed(q.Float("CB" + n), 2));
        const double na = q.Float("Na" + n);
        if (driver == PriceDriver::Markup) Ena[k]->setText(Fixed(na, 2));
        if (driver == PriceDriver::Margin) Em[k]->setText(Fixed(na, 2));
    }
    PriceSheet sheet = ReadPriceSheet();
    RecalculatePercentages(sheet, CurrentPriceRules());
    WritePriceSheet(sheet, nullptr);
    // 11, 12. Minimum, maximum, description.
    Emin->setText(StockLimitText(q.Float("smin")));
    Emax->setText(StockLimitText(q.Float("smax")));
    Mop->setPlainText(q.Str("Opis"));
    // 13. Stock counters (only an edited row, only with stock keeping).
    if (WarehouseEnabled == "T" && OpenMode == "E") LoadStockFields(q);
    // 14. Weights, place.
    Ewaga->setText(FormatQuantity(q.Float("Waga")));
    EwagaB->setText(FormatQuantity(q.Float("WagaB")));
    Elokm->setText(q.Str("lokm"));
    // 15. Expiry date.
    const QString dwaz = q.Str("Dwaz").trimmed();
    const QDate expiry = QDate::fromString(dwaz, "yyyyMMdd");
    if (dwaz.size() == 8 && expiry.isValid()) {
        DTdw->setDate(expiry);
        CBdw->setChecked(true);
    } else {
        DTdw->setDate(QDate::currentDate());
        CBdw->setChecked(false);
    }
    DTdw->setEnabled(CBdw->isChecked());
    // 16. Picture; the substitute group or, for consignment goods, the contract; points.
    ShowPicture(q.Str("Zd").trimmed());
    const QString idzam = q.Str("IDzam").trimmed();
    if (loadedKind_ == "M")
        ConsignmentContractID = idzam;
    else
        SubstituteGroupID = idzam;
    Epkt->setText(QString::number(q.Float("pkt")).replace('.', ','));
}

void TFtowarAdd::LoadStockFields(const TDataSet& q) {
    const double bo = RoundTo(3, q.Float("BO")), pz = RoundTo(3, q.Float("PZ")),
                 ro = RoundTo(3, q.Float("RO")), stan = RoundTo(3, q.Float("STAN"));
    const int d = Whole(bo) && Whole(pz) && Whole(ro) && Whole(stan) ? 0 : 3;
    EBO->setText(Fixed(bo, d));
    EPZ->setText(Fixed(pz, d));
    ERO->setText(Fixed(ro, d));
    const double rez = RoundTo(3, q.Float("Rez"));
    EREZ->setText(Fixed(rez, Whole(rez) ? 0 : 3));
    const double czbo = RoundTo(2, q.Float("CzBO"));
    EcBO->setText(Fixed(czbo, 2));
    loadedStock_ = {true, bo, pz, ro, rez, czbo};
}

void TFtowarAdd::ProposeNextCode() {
    const int digits = dane ? dane->N1("AUTON") : 4;
    Ekod->setText(trovela::ProposeNextCode(digits > 0 ? digits : 4));
}

void TFtowarAdd::CBautoNClick() {
    if (dane) {
        const int digits = dane->N1("AUTON");
        dane->SaveSetting("AUTON", CBautoN->isChecked() ? "T" : "N",
                          QString::number(digits > 0 ? digits : 4), "0", false);
    }
    if (OpenMode == "N" && CBautoN->isChecked()) ProposeNextCode();
}

// ---- Saving ----------------------------------------------------------------------------------

bool TFtowarAdd::CheckBeforeSave() {
    auto onData = [this](QWidget* field, const QString& hint) {
        Pages->setCurrentWidget(Tab1);
        return TFieldCheck{field, [hint] { return hint; }};
    };
    if (Ekod->text().trimmed().isEmpty()) return RunChecks({onData(Ekod, "Należy wprowadzić Kod towaru")});
    if (Enazw->toPlainText().trimmed().isEmpty())
        return RunChecks({onData(Enazw, "Należy wprowadzić Nazwę towaru")});
    if (CBsv->currentText().trimmed().isEmpty())
        return RunChecks({onData(CBsv, "Należy wybrać stawkę VAT")});
    if (CBjm->currentText().trimmed().isEmpty())
        return RunChecks({onData(CBjm, "Należy wprowadzić jednostkę miary")});
    if (MultiWarehouse == "T" && CBm->currentText().trimmed().isEmpty())
        return RunChecks({{CBm, [] { return QString("Wybierz magazyn"); }}});
    return CheckNumberFieldsOf(this);
}

Row TFtowarAdd::CardColumns() const {
    const int pd = PurchasePriceDecimals;
    const QString now = QDateTime::currentDateTime().toString("yyyyMMddHHmmss");
    const int kind = CBro->currentIndex();
    static const char* tu[6] = {"T", "U", "K", "M", "T", "U"};
    static const char* wg[6] = {"", "", "", "", "W", "S"};
    const QString vat = CBsv->currentText().trimmed();
    const QString mag = CBm->currentText().trimmed();
    Row r = {
        {"DZ", now},
        {"TU", tu[kind < 0 ? 0 : kind]},
        {"WG", wg[kind < 0 ? 0 : kind]},
        {"NA", CBNA->isChecked() ? "T" : "N"},
        {"iNET", CBNET->isChecked() ? "T" : "N"},
        {"Mag", mag.isEmpty() ? QString("1") : mag},
        {"Nazw", Enazw->toPlainText().trimmed().left(250)},
        {"Opis", Mop->toPlainText()},
        {"Nazw2", Enazw2->text().left(250)},
        {"Gr", CBgr->currentText()},
        {"Vat", dane ? dane->GetVatRatePercent(vat) : 0.0},
        {"NVat", vat},
        {"stVAT", dane ? dane->GetVatRateKind(vat) : 2},
        {"NRy", CBsr->currentText()},
        {"JM", CBjm->currentText().trimmed()},
        {"JM2", CBjm2->currentText()},
        {"KK", EKK->text()},
        {"Cz", RoundTo(pd, Number(Ec))},
        {"CzB", RoundTo(pd, Number(EcB))},
        {"Cd", RoundTo(pd, Number(Ecd))},
        {"Wal", CBwal->currentText()},
        {"Walw", CBwalw->currentText()},
    };
    for (int k = 0; k < 4; ++k) {
        const QString n = QString::number(k + 1);
        r.append(Col{"CN" + n, RoundTo(2, Number(En[k]))});
        r.append(Col{"CB" + n, RoundTo(2, Number(Eb[k]))});
    }
    PriceDriver driver = PriceDriver::Prices;
    if (CBlicz->isChecked()) driver = PriceDriver::Markup;
    if (CBlma->isChecked()) driver = PriceDriver::Margin;
    if (driver != PriceDriver::Prices)
        for (int k = 0; k < 4; ++k)
            r.append(Col{"na" + QString::number(k + 1),
                      RoundTo(2, Number(driver == PriceDriver::Markup ? Ena[k] : Em[k]))});
    r.append(Col{"RoCN", RoCNOf(driver)});
    r.append(Col{"smin", StockLimitValue(Emin)});
    r.append(Col{"smax", StockLimitValue(Emax)});
    r.append(Col{"Pr", CBpr->currentText()});
    r.append(Col{"Kat", Ekat->text().trimmed()});
    r.append(Col{"Pkw", Epkw->text().trimmed()});
    r.append(Col{"Waga", RoundTo(3, Number(Ewaga))});
    r.append(Col{"WagaB", RoundTo(3, Number(EwagaB))});
    r.append(Col{"lokm", Elokm->text()});
    r.append(Col{"zID", EzID->text().trimmed()});
    r.append(Col{"sn", MakeTag(Ein->text().left(25), "N") + MakeTag(Mio->toPlainText().left(200), "O") +
                        MakeTag(SqlRound2(Number(EKGO)), "KGO")});
    r.append(Col{"pkt", Number(Epkt)});
    r.append(Col{"Dwaz", CBdw->isChecked() ? DTdw->date().toString("yyyyMMdd") : QString()});
    r.append(Col{"Akt", "T"});
    return r;
}

// The stock counters the save writes. A new row takes what the fields show. An existing row gets
// them only when stock keeping is on and the user changed them in the card: the opening balance,
// receipts and issues together with the stock they give, the ordered quantity and the price of
// the opening balance each on its own. What the user did not change stays as stored, so stock
// posted by another workstation while the card was open is kept.
Row TFtowarAdd::StockColumns(bool newRow) const {
    const double bo = RoundTo(3, Number(EBO)), pz = RoundTo(3, Number(EPZ)),
                 ro = RoundTo(3, Number(ERO)), rez = RoundTo(3, Number(EREZ)),
                 czbo = RoundTo(2, Number(EcBO));
    const double stan = RoundTo(3, bo + pz - ro);
    if (newRow)
        return {{"BO", bo}, {"PZ", pz}, {"RO", ro}, {"STAN", stan}, {"Rez", rez}, {"CzBO", czbo}};
    Row r;
    if (WarehouseEnabled != "T" || !loadedStock_.loaded) return r;
    const bool countersChanged = stockTyped_ && (bo != loadedStock_.bo || pz != loadedStock_.pz ||
                                                 ro != loadedStock_.ro);
    if (countersChanged) r << Col{"BO", bo} << Col{"PZ", pz}
                           << Col{"RO", ro} << Col{"STAN", stan};
    if (rezTyped_ && rez != loadedStock_.rez) r.append(Col{"Rez", rez});
    if (czboTyped_ && czbo != loadedStock_.czbo) r.append(Col{"CzBO", czbo});
    return r;
}

void TFtowarAdd::BzapClick() {
    if (!CheckBeforeSave()) return;
    const QString code = Ekod->text().trimmed();
    // Values the card's columns cannot keep are refused before anything is written.
    {
        Row probe = CardColumns();
        probe << Col{"Kod", code} << StockColumns(OpenMode != "E");
        if (const QString problem = RowValuesProblem("towary", probe); !problem.isEmpty()) {
            ShowNotice(problem);
            return;
        }
    }
    const QString mag = CBm->currentText().trimmed().isEmpty() ? QString("1")
                                                               : CBm->currentText().trimmed();
    const bool editing = OpenMode == "E";
    // A changed code moves to every document, after the question.
    const bool rename = editing && !Stored().isEmpty() && code != Stored();
    if (rename &&
        AskYesNoDefaultNo("Kod towaru / usługi został zmieniony\n\nProgram zmieni kod we "
                          "wszystkich dokumentach.\n\nCzy na pewno chcesz zmienić kod ?") != mrYes)
        return;

    if (!editing) {
        // The same code in the same warehouse (in any warehouse with one warehouse) is refused.
        QString sql = "SELECT COUNT(*) FROM " + Tab("towary") + " WHERE Kod=? AND Anul<>'T'";
        QVariantList p{code};
        if (MultiWarehouse == "T") {
            sql += " AND Mag=?";
            p << mag;
        }
        if (QueryValue(sql, p).toInt() > 0) {
            ShowNotice("Towar z kodem " + code + " w magazynie " + CBm->currentText() +
                       " jest już w kartotece");
            return;
        }
        // The opening price and the purchase price stand in for each other.
        if (Number(EcBO) == 0) EcBO->setText(Ec->text());
        if (Number(Ec) == 0) {
            const double cost = RoundTo(2, Number(EcBO));
            Ec->setText(Fixed(cost, PurchasePriceDecimals));
            EcB->setText(Fixed(GrossFromNet2(cost, VatRate()), PurchasePriceDecimals));
        }
    }

    Transaction tx;
    if (!tx.Started()) {
        ShowNotice(LastExecError);
        return;
    }
    const bool exists =
        editing && QueryValue("SELECT COUNT(*) FROM " + Tab("towary") + " WHERE ID=?", {RecordID})
                           .toInt() > 0;
    Row columns = CardColumns();
    bool ok = true;
    QString error;
    if (exists) {
        columns << StockColumns(false);
        if (!rename) columns.prepend(Col{"Kod", code});
        ok = UpdateRowById("towary", columns, RecordID) == 1;
        // The card's own row first, then its code everywhere the code is stored.
        if (ok)
            ok = UpdateRows("towary", {{"DW", QDate::currentDate().toString("yyyyMMdd")}},
                            "ID=? AND (DW IS NULL OR DW='')", {RecordID}) == 1;
        // The card's own row first, then its code everywhere the code is stored (this row and
        // the rows of the same code in the other warehouses among them).
        if (ok && rename) ok = RenameGoodsCode(Stored(), code, mag, &error);
    } else {
        columns << StockColumns(true);
        columns.prepend(Col{"Kod", code});
        const QString today = QDate::currentDate().toString("yyyyMMdd");
        columns << Col{"ID", RecordID}
                << Col{"Anul", "N"}
                << Col{"Wers", 0}
                << Col{"DW", today};
        if (!editing) {
            columns.append(Col{"Zd", NewPictureFile});
            if (!NewPictureFile.isEmpty()) columns.append(Col{"AktZd", "T"});
        }
        // A substitute group made for this new card before it existed.
        if (groupMadeHere_ && !SubstituteGroupID.isEmpty()) columns.append(Col{"IDzam", SubstituteGroupID});
        ok = InsertRow("towary", columns) == 1;
    }
    if (ok && editing && dane) ok = dane->WriteJournal(RecordID, "TOW", "E", code);
    if (!ok) {
        if (error.isEmpty()) error = LastExecError;
        tx.Rollback();
        ShowNotice(error);
        return;
    }
    if (!tx.Commit()) {
        ShowNotice(LastExecError);
        return;
    }
    if (!exists) {
        if (Fkontrol) {
            Fkontrol->AddGoodsToLists(code, Enazw->toPlainText().trimmed(), Ekat->text().trimmed());
        }
        if (dane) dane->AddGoodsAutoComplete(code, Enazw->toPlainText().trimmed(), Ekat->text().trimmed());
        UpdateGoodsCount();
    }
    STal->setText(code);
    CloseSaved();
}

// ---- Stepping through the goods list ---------------------------------------------------------

void TFtowarAdd::StepInGoodsList(int delta) {
    QDialog* list = ExistingForm("TFtowar");
    if (!list) return;
    auto* view = list->findChild<QTableView*>("DBG");
    if (!view || !view->model()) return;
    QAbstractItemModel* model = view->model();
    const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
    int next = row + delta;
    if (next >= model->rowCount() && model->canFetchMore({})) model->fetchMore({});
    if (next < 0 || next >= model->rowCount()) return;
    const QModelIndex index = model->index(next, 0);
    view->setCurrentIndex(index);
    QString id = model->data(index, TSqlRowModel::IdRole).toString();
    if (id.isEmpty()) return;
    RecordID = id;
    if (OpenMode == "K") SourceRecordID = id;
    LoadCard();
}

void TFtowarAdd::BUPClick() { StepInGoodsList(-1); }
void TFtowarAdd::BDNClick() { StepInGoodsList(1); }

}  // namespace trovela
