/*
 * Reads sales documents into rows for a chooser, turns the ticked rows into the data a final
 * invoice opens with, and writes back a changed open amount. Conditions builds the WHERE text for
 * both statements of LoadAdvanceRows, so the update and the list follow the same filter texts. The
 * open amount is not read from a column: ToSettle derives it from Wart and WWart, and
 * SetAmountToSettle stores it by changing WWart. ChooseFinalInvoice works on the rows in memory.
 */
#include "sales/editor/FinalInvoices.h"

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Values.h"
#include "database/Schema.h"
#include "core/forms/SqlRowModel.h"

namespace trovela {

double TAdvanceRow::ToSettle() const { return RoundTo(2, RoundTo(2, Wart) - RoundTo(2, WWart)); }

namespace {

// Each condition with a placeholder must add its value to p at the same point, because the values
// are bound in the order of the text.
QString Conditions(const TAdvanceFilter& f, QVariantList& p) {
    QString where = " WHERE Anul <> 'T' AND Akt <> '$'";
    if (f.kind != AdvanceListKind::AllDocuments) where += " AND Typ IN ('VZA', 'RZA')";
    if (!f.aliasPrefix.trimmed().isEmpty())
        where += " AND " + StartsWithCI("Alias", f.aliasPrefix.trimmed(), p);
    if (!f.numberPrefix.trimmed().isEmpty()) {
        where += " AND " + LikeCI("NrR");
        p << LikePattern(f.numberPrefix.trimmed(), LikeMode::StartsWith);
    }
    return where;
}

}  // namespace

bool LoadAdvanceRows(const TAdvanceFilter& f, QList<TAdvanceRow>& rows) {
    rows.clear();
    {
        // Only the advances keep a settled amount: the other documents' is read as none. The
        // advances are a few of the firm's documents, sought down the kinds' index (SQLite's
        // statistics take a kind for a fifth of the table and would read it through).
        TAdvanceFilter advances = f;
        if (advances.kind == AdvanceListKind::AllDocuments) advances.kind = AdvanceListKind::Advances;
        QVariantList p;
        const QString where = Conditions(advances, p);
        // This must run before the select: in SQL a NULL WWart makes Wart > WWart unknown, so such
        // an advance would be missing from the unsettled list.
        if (ExecSql("UPDATE " + Tab("faktury") + IndexedBy("faktury", {"Typ", "DWy"}) +
                        " SET WWart = 0" + where + " AND WWart IS NULL",
                    p) != 1)
            return false;
    }
    QVariantList p;
    QString sql = "SELECT ID, Typ, IDk, Alias, Nazw, Mias, Ulic, NrR, DWy, Wart, WWart, RejBOK, "
                  "RejOF, RejZS, RejVKO FROM " +
                  Tab("faktury") + Conditions(f, p);
    if (f.kind == AdvanceListKind::Unsettled) sql += " AND Wart > WWart";
    // With the limit, the order also decides which rows survive; ID settles ties between equal
    // dates.
    sql += f.kind == AdvanceListKind::AllDocuments ? " ORDER BY DWy DESC, ID" : " ORDER BY DWy, ID";
    const QString paged = PagedSelect(sql, DialectOfTag(0), 0, f.limit, p);
    TDataSet ds;
    if (!OpenQuery(ds, paged, p)) return false;
    for (; !ds.Eof() && rows.size() < f.limit; ds.Next()) {
        TAdvanceRow r;
        r.ID = ds.Str("ID");
        r.Typ = ds.Str("Typ");
        r.IDk = ds.Str("IDk");
        r.Alias = ds.Str("Alias");
        r.Nazw = ds.Str("Nazw");
        r.Mias = ds.Str("Mias");
        r.Ulic = ds.Str("Ulic");
        r.NrR = ds.Str("NrR");
        r.DWy = ds.Str("DWy");
        r.Wart = ds.Float("Wart");
        r.WWart = ds.Float("WWart");
        r.RejBOK = ds.Str("RejBOK");
        r.RejOF = ds.Str("RejOF");
        r.RejZS = ds.Str("RejZS");
        r.RejVKO = ds.Str("RejVKO");
        rows << r;
    }
    return true;
}

QStringList AdvanceClientAliases() {
    QStringList out{QString()};
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT DISTINCT Alias FROM " + Tab("faktury") +
                       " WHERE Typ = 'VZA' AND Anul <> 'T' AND Alias <> '' ORDER BY Alias"))
        return out;
    for (; !ds.Eof(); ds.Next()) out << ds.Str("Alias");
    return out;
}

TFinalInvoiceChoice ChooseFinalInvoice(const QList<TAdvanceRow>& ticked) {
    TFinalInvoiceChoice c;
    QString client, lastKind;
    for (const TAdvanceRow& r : ticked) {
        // A row without IDk never conflicts: "", "7", "" passes, while "7", "8" is refused with an
        // empty list.
        if (!r.IDk.isEmpty()) {
            if (client.isEmpty())
                client = r.IDk;
            else if (client != r.IDk) {
                c.notice = "Faktury końcowej nie można wystawić dla różnych kontrahentów.";
                c.sourceIdList.clear();
                return c;
            }
        }
        // Putting each ID in front reverses the order: ticking 1, then 2 gives
        // "<ID>2</ID><ID>1</ID>".
        c.sourceIdList = "<ID>" + r.ID + "</ID>" + c.sourceIdList;
        lastKind = r.Typ;
    }
    if (ticked.isEmpty()) {
        c.notice = "Wybierz fakturę zaliczkową";
        return c;
    }
    c.kind = lastKind == "RZA" ? "RKO" : "VKO";
    return c;
}

QString SetAmountToSettle(const TAdvanceRow& row, double answer) {
    const double value = RoundTo(2, row.Wart);
    const double a = RoundTo(2, answer);
    // Tested before the range, so confirming an unchanged amount is accepted without a write.
    if (SameAmount(a, row.ToSettle())) return {};
    // The margin is under half a cent: it absorbs binary remainders, yet 100.01 against 100.00 is
    // refused.
    if (a < 0 || a > value + 0.0049) return "Niewłaściwa kwota";
    // An answer of 30 on a value of 100 stores 70. The caller's row keeps its old WWart.
    if (ExecSql("UPDATE " + Tab("faktury") + " SET WWart = ?, Akt = 'T' WHERE ID = ?",
                {RoundTo(2, value - a), row.ID}) != 1)
        return LastExecError.isEmpty() ? QString("Nie znaleziono dokumentu") : LastExecError;
    return {};
}

}  // namespace trovela
