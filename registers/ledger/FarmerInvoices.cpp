#include "registers/ledger/FarmerInvoices.h"

#include <QList>

#include "core/Db.h"
#include "core/Globals.h"
#include "sales/editor/SalesDraft.h"
#include "sales/editor/SalesRecord.h"

namespace trovela {

namespace {
bool Fail(QString* error, const QString& text = {}) {
    if (error) *error = text.isEmpty() ? LastExecError : text;
    return false;
}
}  // namespace

QString FarmerInvoiceSortField(int sort) {
    return sort == 1 ? QStringLiteral("NrR") : sort == 2 ? QStringLiteral("Alias") : QStringLiteral("DWy");
}

TFarmerInvoiceQuery FarmerInvoiceListQuery(int sort, const QString& alias) {
    TFarmerInvoiceQuery q;
    QString where = " WHERE Typ = 'VRR' AND Anul <> 'T'";
    if (!alias.isEmpty()) {
        where += " AND Alias = ?";
        q.params << alias;
    }
    static const char* orders[] = {"DWy DESC, ID DESC", "Rej, Rok DESC, Mc DESC, Nr DESC, ID DESC",
                                   "Alias, ID DESC"};
    q.sql = "SELECT ID, Typ, DWy, NrR, Alias, Wart, RejZS, RejPRO, UZ, IDk FROM " + Tab("dok") + where +
            " ORDER BY " + orders[sort >= 0 && sort <= 2 ? sort : 0];
    return q;
}

TFarmerInvoiceQuery FarmerInvoiceLinesQuery(const QString& id) {
    return {"SELECT ID, Kod, Nazw, il, JM, CN, NVat, CB FROM " + Tab("spec") +
                " WHERE (IDf = ? OR IDwz = ?) AND Anul <> 'T' ORDER BY ID",
            {id, id}};
}

bool DeleteFarmerInvoice(const QString& id, QString* error) {
    if (RestrictedUser) return Fail(error, "Nie masz uprawnień");
    if (id.isEmpty()) return false;
    Transaction tx;
    if (!tx.Started()) return Fail(error);
    QList<TSalesLine> lines;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT * FROM " + Tab("spec") + " WHERE IDf = ? AND Anul <> 'T'", {id}))
            return Fail(error);
        for (; !ds.Eof(); ds.Next()) lines << SalesLineFromRow(ds);
    }
    for (const TSalesLine& l : lines)
        if (!PostLineStock(l, -1)) return Fail(error);
    if (!ExecSql("UPDATE " + Tab("spec") + " SET Anul = 'T', Akt = 'T' WHERE IDf = ? AND Anul <> 'T'", {id}) ||
        !ExecSql("DELETE FROM " + Tab("spec") + " WHERE IDf = ? AND Wers = 0", {id}) ||
        !UpdateRows("dok", {{"Anul", QString("T")}, {"Akt", QString("T")}}, "ID = ? AND Typ = 'VRR'", {id}) ||
        !ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ? AND Typ = 'VRR' AND Wers = 0", {id}) ||
        !tx.Commit())
        return Fail(error);
    return true;
}

}  // namespace trovela
