// The goods card's pages that write at once: the recipe of a finished product, the substitutes and
// the invoice template, each with its goods list to pick from.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "core/forms/NumberField.h"
#include "core/forms/SqlRowModel.h"
#include "goods/TFtowarAdd.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

using goods_card::Fixed;

namespace {

// The code in bold dark blue, then (optionally) more text on its line, a line break and the name.
QString CodeCell(const QString& code, const QString& name, const QString& after = {}) {
    return "<b><font color=\"#00008B\">" + HtmlText(code) + "</font></b>" + HtmlText(after) +
           "<br>" + HtmlText(name);
}

// The codes U and Z come back as the code argument of SGsAnchorClick and SGwAnchorClick, which
// branch on them, so a change here has to be made in both handlers too.
QString RemoveAndChange() { return HtmlLink("U", "usuń") + "&nbsp;&nbsp;" + HtmlLink("Z", "zmień"); }

// A quantity typed into the input box; 0 when cancelled, and 0 after the notice when what was
// typed is not a number.
double AskQuantity(const QString& caption, const QString& prompt, const QString& value) {
    // Callers take 0 as "do nothing", so a typed 0 acts like a cancel. The test comes after
    // rounding to three decimals: 2.3456 gives 2.346, but 0.0004 gives 0 and is dropped as well.
    // Negative numbers pass.
    const std::optional<QString> typed = InputBox(caption, prompt, value);
    if (!typed) return 0;
    const std::optional<double> q = ParseTypedNumber(*typed);
    if (!q) {
        ShowNotice(NumberFieldHint);
        return 0;
    }
    return RoundTo(3, *q);
}

// One live row of the ewid table, which holds both recipe lines (Ro "sklad") and invoice template
// lines (Ro "wzor"). The prices are texts copied from the goods row when the line was added, not
// live values. Template lines are inserted without unit and prices.
struct EwidLine {
    QString ide, code, name, mag, unit, price, net, gross;
    double quantity = 0;
};

// Reads the lines of one owner row and one kind, in IDe order. A failed query gives the same empty
// list as an owner without lines, so callers can't tell the two apart.
QList<EwidLine> ReadLines(const QString& owner, const QString& kind) {
    QList<EwidLine> lines;
    TDataSet q;
    if (!OpenQuery(q,
                   "SELECT * FROM " + Tab("ewid") +
                       " WHERE IDzzs=? AND Ro=? AND Anul<>'T' ORDER BY IDe",
                   {owner, kind}))
        return lines;
    // The order of the values must follow the field order of EwidLine: Str1 is the warehouse, Str2
    // the unit, Str3 the purchase price, Str4 and Str5 the net and gross sale price, Ce the
    // quantity.
    for (; !q.Eof(); q.Next())
        lines.append({q.Str("IDe"), q.Str("IDp"), q.Str("Okaz"), q.Str("Str1"), q.Str("Str2"),
                      q.Str("Str3"), q.Str("Str4"), q.Str("Str5"), q.Float("Ce")});
    return lines;
}

}  // namespace

// ---- The goods lists -------------------------------------------------------------------------

QString TFtowarAdd::SortColumnOf(const QComboBox* combo) {
    // Returns only fixed column names, which matters because CandidateSql puts the result straight
    // into the SQL text. Index 0 and an empty selection (-1) both sort by code.
    switch (combo->currentIndex()) {
        case 1: return "Nazw";
        case 2: return "Kat";
        default: return "Kod";
    }
}

QString TFtowarAdd::WarehouseFilter(const QComboBox* combo) const {
    // An empty result means no warehouse condition in CandidateSql, so with a single warehouse the
    // combo's text is ignored.
    return MultiWarehouse == "T" ? combo->currentText().trimmed() : QString();
}

QString TFtowarAdd::CandidateSql(const QString& sortColumn, const QString& search,
                                 const QString& mag, const QString& group,
                                 const QString& producer, bool onlyWithoutGroup,
                                 QVariantList& params) const {
    // Builds the query shared by the three pick lists. The card's own stored code is excluded in
    // every warehouse, so a product can't be picked as its own component or substitute. The list
    // in params is replaced, not extended, and each value is appended together with its condition
    // because the placeholders are matched by position; keep the two in step when adding a filter.
    QString sql = "SELECT * FROM " + Tab("towary") + " WHERE Kod<>? AND Anul<>'T'";
    params = {Stored()};
    if (!mag.isEmpty()) {
        sql += " AND Mag=?";
        params << mag;
    }
    // A row outside any substitute group may hold either an empty text or NULL in IDzam, so both
    // are tested.
    if (onlyWithoutGroup) sql += " AND ((IDzam='') OR (IDzam IS NULL))";
    if (!search.trimmed().isEmpty()) {
        // The search runs on the column the list is sorted by: with "Nazw" chosen, typing "ab"
        // finds names that start with "ab", not codes.
        sql += " AND " + LikeCI(sortColumn);
        params << LikePattern(search.trimmed(), LikeMode::StartsWith);
    }
    if (!group.trimmed().isEmpty()) {
        sql += " AND Gr=?";
        params << group.trimmed();
    }
    if (!producer.trimmed().isEmpty()) {
        sql += " AND Pr=?";
        params << producer.trimmed();
    }
    // ID breaks ties, so rows with the same code or name keep a fixed order between refreshes.
    return sql + " ORDER BY " + sortColumn + ", ID";
}

QString TFtowarAdd::SelectedId(QTableView* view) const {
    const QModelIndex i = view->currentIndex();
    if (!i.isValid()) return {};
    return view->model()->data(i, TSqlRowModel::IdRole).toString();
}

void TFtowarAdd::FilterComponentCandidates() {
    BusyCursor busy;
    QVariantList p;
    const QString sql = CandidateSql(SortColumnOf(CBidx), Esz->text(), WarehouseFilter(CBms),
                                     CBgt->currentText(), {}, false, p);
    ASet->SetQuery(sql, p);
}

void TFtowarAdd::FilterSubstituteCandidates() {
    BusyCursor busy;
    QVariantList p;
    const QString sql =
        CandidateSql(SortColumnOf(CBidxz), Eszz->text(), WarehouseFilter(CBmz),
                     CBgtz->currentText(), CBprz->currentText(), CBnozam->isChecked(), p);
    ASetZ->SetQuery(sql, p);
}

void TFtowarAdd::FilterTemplateCandidates() {
    BusyCursor busy;
    QVariantList p;
    const QString sql = CandidateSql(SortColumnOf(CBidxW), EszW->text(), WarehouseFilter(CBmW),
                                     CBgW->currentText(), {}, false, p);
    ASetW->SetQuery(sql, p);
}

// ---- Recipe and template lines ---------------------------------------------------------------

bool TFtowarAdd::RemoveEwidLine(const QString& ide) {
    // Marks the line as cancelled, then deletes it outright if its Wers is still 0; a line with
    // another Wers stays in the table with Anul='T', which ReadLines skips. Commit is reached only
    // when both statements succeeded.
    Transaction tx;
    if (!tx.Started()) return false;
    if (!ExecSql("UPDATE " + Tab("ewid") + " SET Akt='T', Anul='T' WHERE IDe=?", {ide})) return false;
    if (!ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDe=? AND Wers=0", {ide})) return false;
    return tx.Commit();
}

void TFtowarAdd::ChangeLineQuantity(TLinkTable* grid, int row, int codeColumn, int nameColumn,
                                    int idColumn, int quantityColumn) {
    // The recipe and template grids keep their values in different columns, so the caller passes
    // the numbers. A quantity of 0 leaves the line as it was; taking a line out is the job of the
    // "usuń" link. The grid isn't touched here, so callers reload it afterwards.
    const double q =
        AskQuantity(grid->Cell(row, codeColumn) + " " + grid->Cell(row, nameColumn),
                    "Podaj ilość składnika", grid->Cell(row, quantityColumn));
    if (q == 0) return;
    ExecSql("UPDATE " + Tab("ewid") + " SET Ce=?, Akt='T' WHERE IDe=?",
            {q, grid->Cell(row, idColumn)});
}

// ---- Recipe ----------------------------------------------------------------------------------

void TFtowarAdd::LoadRecipe() {
    SGs->ClearRows();
    for (const EwidLine& l : ReadLines(RecordID, "sklad")) {
        const QString qty = FormatQuantity(l.quantity);
        // The first three columns are for display; the rest carry plain values that other methods
        // read by number: 3 code, 4 name, 5 IDe, 8 price, 11 quantity. Moving a column means
        // changing SumRecipeValue and SGsAnchorClick too.
        SGs->AddRow({CodeCell(l.code, l.name), qty + " " + l.unit + " x " + l.price, RemoveAndChange(),
                     l.code, l.name, l.ide, l.mag, l.unit, l.price, l.net, l.gross, qty});
    }
    SumRecipeValue();
}

void TFtowarAdd::SumRecipeValue() {
    const int pd = PurchasePriceDecimals;
    double value = 0;
    // Rounds the running total after each line. With two price decimals, two lines of 0.125 x 3.10
    // (0.3875 each) give 0.39, then 0.39 + 0.3875 = 0.7775, shown as 0.78.
    for (int r = 0; r < SGs->rowCount(); ++r)
        value = RoundTo(pd, RoundTo(pd, value) + RoundTo(3, VariantToFloat(SGs->Cell(r, 11))) *
                                                    RoundTo(pd, VariantToFloat(SGs->Cell(r, 8))));
    STz->setText(Fixed(value, pd));
}

void TFtowarAdd::AddComponent() {
    const int row = DBG->currentIndex().row();
    if (row < 0) return;
    const TSqlRow goods = ASet->Row(row);
    const QString code = goods.Str("Kod").trimmed();
    if (code.isEmpty()) return;
    const double q = AskQuantity(code + " " + goods.Str("Nazw"), "Podaj ilość składnika", "1");
    if (q == 0) return;
    // The line is written at once, not with the card's save. Unit and prices are a snapshot of the
    // component as it is now; BaktcenClick later refreshes Str3. Wers 0 lets RemoveEwidLine delete
    // the line completely.
    InsertRow("ewid", {{"IDe", NewRecordId("WG")},
                       {"IDzzs", RecordID},
                       {"Ro", "sklad"},
                       {"IDp", code},
                       {"Okaz", goods.Str("Nazw").left(240)},
                       {"Ce", q},
                       {"Str1", goods.Str("Mag")},
                       {"Str2", goods.Str("JM")},
                       {"Str3", Fixed(goods.Float("Cz"), PurchasePriceDecimals)},
                       {"Str4", FormatAmount(goods.Float("CN1"))},
                       {"Str5", FormatAmount(goods.Float("CB1"))},
                       {"Akt", "T"},
                       {"Anul", "N"},
                       {"Wers", 0}});
    // The order matters: LoadRecipe puts the new total into STz, and StoreRecipeCost takes the
    // cost from that text.
    LoadRecipe();
    StoreRecipeCost();
}

void TFtowarAdd::StoreRecipeCost() {
    // Makes the recipe total the product's purchase price, in the fields and in its row, and marks
    // the row as a finished product (WG='W'). Setting the texts from code fires no textEdited, so
    // the sale prices are not recalculated.
    const double cost = RoundTo(PurchasePriceDecimals, VariantToFloat(STz->text()));
    const double gross = GrossFromNetPurchase(cost, VatRate());
    SetPurchaseText(Ec, cost);
    SetPurchaseText(EcB, gross);
    ExecSql("UPDATE " + Tab("towary") + " SET Akt='T', WG='W', Cz=?, CzB=? WHERE ID=?",
            {cost, gross, RecordID});
}

void TFtowarAdd::SGsAnchorClick(const QString& code, int row) {
    if (row < 0 || row >= SGs->rowCount()) return;
    if (code == "U") {
        if (AskYesNoDefaultNo("Usunąć składnik " + SGs->Cell(row, 3) + " ?") != mrYes) return;
        RemoveEwidLine(SGs->Cell(row, 5));
        LoadRecipe();
        StoreRecipeCost();
        // StoreRecipeCost has just set WG='W' with a cost of 0, so the mark can be cleared only
        // after it. Without lines the row no longer counts as a finished product.
        if (SGs->rowCount() == 0)
            ExecSql("UPDATE " + Tab("towary") + " SET Akt='T', WG='' WHERE ID=?", {RecordID});
    } else if (code == "Z") {
        ChangeLineQuantity(SGs, row, 3, 4, 5, 11);
        LoadRecipe();
        StoreRecipeCost();
    }
}

void TFtowarAdd::BaktcenClick(bool allProducts) {
    if (AskYesNoDefaultNo("Aktualizaować ceny składników Wyrobów Gotowych ?") != mrYes) return;
    if (allProducts && AskYesNoDefaultNo("Czy na pewno wszyskich wyrobów ?") != mrYes) return;
    BusyCursor busy;
    const int pd = PurchasePriceDecimals;
    struct Product {
        QString id, vat;
        double cz;
    };
    // The products are collected first, so this query is closed before the loop below opens its
    // own queries and writes to the same table.
    QList<Product> products;
    {
        TDataSet q;
        // The WG='W' condition holds for the single-product case too: if the open row isn't marked
        // as a finished product, nothing is selected and no price changes.
        QString sql = "SELECT ID, Cz, NVat FROM " + Tab("towary") + " WHERE WG='W' AND Anul<>'T'";
        QVariantList p;
        if (!allProducts) {
            sql += " AND ID=?";
            p << RecordID;
        }
        if (!OpenQuery(q, sql + " ORDER BY ID", p)) return;
        for (; !q.Eof(); q.Next()) products.append({q.Str("ID"), q.Str("NVat"), q.Float("Cz")});
    }
    bool lineChanged = false;
    Transaction tx;
    for (const Product& product : products) {
        double sum = 0;
        for (const EwidLine& l : ReadLines(product.id, "sklad")) {
            // The same code can exist in several warehouses. With more than one in use, the price
            // comes from the warehouse stored on the line; otherwise the live row with the lowest
            // ID is taken.
            QString sql = "SELECT TOP 1 Cz FROM " + Tab("towary") + " WHERE Kod=? AND Anul<>'T'";
            QVariantList p{l.code};
            if (MultiWarehouse == "T") {
                sql += " AND Mag=?";
                p << l.mag;
            }
            TDataSet c;
            if (!OpenQuery(c, sql + " ORDER BY ID", p) || c.Eof()) continue;  // gone: adds nothing
            const double cz = c.Float("Cz");
            c.Close();
            if (cz != VariantToFloat(l.price)) {
                ExecSql("UPDATE " + Tab("ewid") + " SET Str3=?, Akt='T' WHERE IDe=?",
                        {VariantToSqlNumber(cz), l.ide});
                lineChanged = true;
            }
            // Here each line's value is rounded before it is added: 0.125 x 3.10 counts as 0.39.
            sum = sum + RoundTo(pd, RoundTo(3, l.quantity) * RoundTo(pd, cz));
        }
        // A sum of 0 means no lines, no component found or only zero prices; the product then
        // keeps its present price. Comparing rounded values avoids rewriting rows whose price
        // hasn't changed.
        if (sum != 0 && RoundTo(pd, sum) != RoundTo(pd, product.cz)) {
            // The rate belongs to the product being updated, not to the VAT label on the open
            // card, because the loop may run over all products.
            const double rate = dane ? dane->GetVatRatePercent(product.vat) : 0;
            ExecSql("UPDATE " + Tab("towary") + " SET Akt='T', WG='W', Cz=?, CzB=? WHERE ID=?",
                    {RoundTo(pd, sum), GrossFromNetPurchase(sum, rate), product.id});
        }
    }
    if (!tx.Commit()) {
        ShowNotice(LastExecError);
        return;
    }
    if (lineChanged) {
        LoadRecipe();
        StoreRecipeCost();
    }
    LoadCard();
}

void TFtowarAdd::BwylsClick() {
    if (!IsFormRegistered("TFzuz")) {
        ShowNotice(NotAvailableText("TFzuz"));
        return;
    }
    QDialog* zuz = EnsureForm("TFzuz");
    // The code is the stored one, while name, warehouse, unit and VAT symbol are taken from the
    // controls as they stand, saved or not. Fields the form doesn't have are skipped.
    const std::pair<const char*, QString> fields[] = {
        {"ProductId", RecordID},
        {"ProductCode", Stored()},
        {"ProductName", Enazw->toPlainText()},
        {"ProductWarehouse", CBm->currentText()},
        {"ProductUnit", CBjm->currentText()},
        {"ProductVatSymbol", CBsv->currentText()},
    };
    for (const auto& [name, value] : fields)
        if (HasField(zuz, name)) SetField(zuz, name, value);
    ShowModal(zuz);
    LoadCard();
}

void TFtowarAdd::CBautoWGClick() {
    if (!dane) return;
    const QString aw = CBautoWG->isChecked() ? "T" : "N";
    // The setting packs several tags into one text, so the other three are read and written back
    // around the changed AW. A further tag has to be added here as well, or this click would drop
    // it.
    const QString text = MakeTag(dane->Tag("USTKA", "W"), "W") + MakeTag(aw, "AW") +
                         MakeTag(dane->Tag("USTKA", "Z"), "Z") + MakeTag(dane->Tag("USTKA", "F"), "F");
    dane->SaveSetting("USTKA", text, "0", "0", false);
}

// ---- Substitutes -----------------------------------------------------------------------------

void TFtowarAdd::LoadSubstitutes() {
    SGz->ClearRows();
    // Without this return the query would match every row whose IDzam is empty and list unrelated
    // goods as substitutes.
    if (SubstituteGroupID.isEmpty()) return;
    TDataSet q;
    if (!OpenQuery(q,
                   "SELECT * FROM " + Tab("towary") +
                       " WHERE IDzam=? AND Kod<>? AND Anul<>'T' ORDER BY Kod, ID",
                   {SubstituteGroupID, Stored()}))
        return;
    QString last;
    bool first = true;
    for (; !q.Eof(); q.Next()) {
        const QString code = q.Str("Kod");
        // Sorting by code puts repeats next to each other, so comparing with the previous code is
        // enough: rows A, A, B give two lines, and A shows the data of its lowest ID. The flag
        // keeps a first row with an empty code from being taken for a repeat.
        if (!first && code == last) continue;  // the same goods in another warehouse
        first = false;
        last = code;
        const QString price = FormatQuantity(q.Float("CN1"));
        SGz->AddRow({CodeCell(code, q.Str("Nazw")), q.Str("Kat") + "\n" + q.Str("Pr"), price,
                     HtmlLink("U", "usuń"), code, q.Str("Nazw"), q.Str("ID"), q.Str("Kat"),
                     q.Str("Pr"), price});
    }
}

void TFtowarAdd::AddSubstitute() {
    const int row = DBGz->currentIndex().row();
    if (row < 0) return;
    const TSqlRow goods = ASetZ->Row(row);
    const QString code = goods.Str("Kod").trimmed();
    if (code.isEmpty()) return;
    // For consignment goods `IDzam` names the consignment contract: they join no group.
    if (CBro->currentIndex() == 3 || loadedKind_ == "M" || goods.Str("TU").trimmed() == "M") {
        ShowNotice("Towar komisowy jest przypisany do umowy komisowej i nie może należeć do "
                   "grupy zamienników");
        return;
    }
    // The first substitute creates the group. Its ID lives only in the card until the updates
    // below write it to both rows.
    if (SubstituteGroupID.isEmpty()) {
        SubstituteGroupID = NewRecordId("Z");
        groupMadeHere_ = true;
    }
    const QString itsGroup = goods.Str("IDzam").trimmed();
    if (itsGroup == SubstituteGroupID) {
        ShowNotice("Towar z kodem " + code + " jest już zamiennikiem");
        return;
    }
    // IDzam holds one group, so agreeing moves this row out of its old group; the other members of
    // that group stay there.
    if (!itsGroup.isEmpty() &&
        AskYesNoDefaultNo("Towar z kodem " + code +
                          " jest już zamiennikiem, czy dodać do tej grupy?") != mrYes)
        return;
    // Both rows are updated in one transaction because a new group needs the card's own row as
    // well as the picked one. Only the picked warehouse row joins, by its ID.
    Transaction tx;
    const QString sql = "UPDATE " + Tab("towary") + " SET Akt='T', IDzam=? WHERE ID=?";
    ExecSql(sql, {SubstituteGroupID, RecordID});
    ExecSql(sql, {SubstituteGroupID, goods.Id()});
    if (!tx.Commit()) ShowNotice(LastExecError);
    LoadSubstitutes();
    // The pick list is read again because, with CBnozam checked, goods that now have a group must
    // disappear from it.
    FilterSubstituteCandidates();
}

void TFtowarAdd::SGzAnchorClick(const QString& code, int row) {
    if (code != "U" || row < 0 || row >= SGz->rowCount()) return;
    const QString goods = SGz->Cell(row, 4);
    if (AskYesNoDefaultNo("Usunąć zamiennik " + goods + " ?") != mrYes) return;
    // Every warehouse row of that code leaves this group.
    ExecSql("UPDATE " + Tab("towary") + " SET Akt='T', IDzam='' WHERE Kod=? AND IDzam=?",
            {goods, SubstituteGroupID});
    LoadSubstitutes();
    FilterSubstituteCandidates();
}

// ---- Invoice template ------------------------------------------------------------------------

void TFtowarAdd::LoadTemplate() {
    SGw->ClearRows();
    const bool several = MultiWarehouse == "T";
    for (const EwidLine& l : ReadLines(RecordID, "wzor")) {
        const QString qty = FormatQuantity(l.quantity);
        // Column 6 repeats the quantity for ChangeLineQuantity, and 3, 4 and 5 hold code, name and
        // IDe as in the recipe grid. The warehouse is shown after the code only when several are
        // in use.
        SGw->AddRow({CodeCell(l.code, l.name, several ? "   (" + l.mag + ")" : QString("   ")), qty,
                     RemoveAndChange(), l.code, l.name, l.ide, qty, l.mag});
    }
}

void TFtowarAdd::AddTemplateLine() {
    const int row = DBGw->currentIndex().row();
    if (row < 0) return;
    const TSqlRow goods = ASetW->Row(row);
    const QString code = goods.Str("Kod").trimmed();
    if (code.isEmpty()) return;
    const double q = AskQuantity(code + " " + goods.Str("Nazw"), "Podaj ilość", "1");
    if (q == 0) return;
    // The line and the mark WG='S' on the owner row belong together, so they share a transaction.
    // No price is stored, and the owner's purchase price stays as it is, unlike with a recipe.
    Transaction tx;
    InsertRow("ewid", {{"IDe", NewRecordId("WZ")},
                       {"IDzzs", RecordID},
                       {"Ro", "wzor"},
                       {"IDp", code},
                       {"Okaz", goods.Str("Nazw").left(240)},
                       {"Ce", q},
                       {"Str1", goods.Str("Mag")},
                       {"Akt", "T"},
                       {"Anul", "N"},
                       {"Wers", 0}});
    ExecSql("UPDATE " + Tab("towary") + " SET Akt='T', WG='S' WHERE ID=?", {RecordID});
    if (!tx.Commit()) ShowNotice(LastExecError);
    LoadTemplate();
}

void TFtowarAdd::SGwAnchorClick(const QString& code, int row) {
    if (row < 0 || row >= SGw->rowCount()) return;
    if (code == "U") {
        if (AskYesNoDefaultNo("Usunąć składnik wzorca" + SGw->Cell(row, 3) + " ?") != mrYes) return;
        RemoveEwidLine(SGw->Cell(row, 5));
        LoadTemplate();
        // The mark is cleared only once the reloaded grid is empty, so the count reflects what the
        // table still holds after the removal.
        if (SGw->rowCount() == 0)
            ExecSql("UPDATE " + Tab("towary") + " SET Akt='T', WG='' WHERE ID=?", {RecordID});
    } else if (code == "Z") {
        ChangeLineQuantity(SGw, row, 3, 4, 5, 6);
        LoadTemplate();
    }
}

}  // namespace trovela
