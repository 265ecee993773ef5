#include "goods/GoodsListQuery.h"

#include <QStringList>
#include <algorithm>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/forms/SqlRowModel.h"
#include "database/SearchIndex.h"

namespace trovela {

const QStringList& GoodsListTabs() {
    static const QStringList tabs = {"Wszystkie", "Towary", "Usługi", "Koszty", "Komis"};
    return tabs;
}

const QStringList& GoodsSearchModes() {
    static const QStringList modes = {"Kodu lub Nr katalog.", "Nazwy", "Nr katalogowego", "Grupy",
                                      "Producenta"};
    return modes;
}

namespace {
// The field of the search modes "Kodu lub Nr katalog.", "Nazwy", "Nr katalogowego" and "Grupy";
// the fallback for any other mode.
QString ModeField(int searchMode, const QString& fallback) {
    switch (searchMode) {
        case 0:
            return "Kod";
        case 1:
            return "Nazw";
        case 2:
            return "Kat";
        case 3:
            return "Gr";
        default:
            return fallback;
    }
}
}  // namespace

const QString& GoodsListColumns() {
    static const QString columns =
        "ID, TU, Kod, Nazw, Mag, STAN, Rez, CN1, CN2, CN3, CN4, CB1, CB2, CB3, CB4, Wal, Kat, Gr, "
        "NVat, JM, Cz, CzB, Pkw, CzBO, Pr, Cd, NA, IDzam";
    return columns;
}

QString GoodsListOrderField(int searchMode, const QString& previous) {
    return ModeField(searchMode, previous.isEmpty() ? QString("Nazw") : previous);
}

int GoodsListSortColumn(int searchMode) {
    switch (searchMode) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return 8;
        case 3:
            return 9;
        default:
            return -1;
    }
}

QStringList GoodsLocateFields(int searchMode) {
    switch (searchMode) {
        case 0:
            return {"Kod", "Kat"};
        case 1:
            return {"Nazw"};
        case 2:
            return {"Kat"};
        case 3:
            return {"Gr"};
        default:
            return {"Pr"};
    }
}

namespace {
// The field the contains-search of a mode filters on.
QString ContainsField(int searchMode) { return ModeField(searchMode, "Pr"); }
// The kind of a tab; "" for "Wszystkie".
QString TabKind(int tab) {
    switch (tab) {
        case 1:
            return "T";
        case 2:
            return "U";
        case 3:
            return "K";
        case 4:
            return "M";
        default:
            return {};
    }
}
}  // namespace

GoodsListSql BuildGoodsListSql(const GoodsListFilter& f, const QString& previousOrder) {
    GoodsListSql q;
    q.columns = GoodsListColumns();
    q.orderField = GoodsListOrderField(f.searchMode, previousOrder);
    const QString kind = TabKind(f.tab);
    QString where;
    if (kind.isEmpty()) {
        where = "TU<>?";
        q.params << QString("X");
    } else {
        where = "TU=?";
        q.params << kind;
    }
    if (!f.group.isEmpty()) {
        where += " AND Gr=?";
        q.params << f.group;
    }
    where += " AND Anul<>?";
    q.params << QString("T");
    if (!kind.isEmpty() && !f.showInactive) {
        where += " AND (NA<>? OR NA IS NULL)";
        q.params << QString("T");
    }
    if (!f.fromStart && !f.searchText.isEmpty()) {
        where += " AND " + ContainsCI("towary", ContainsField(f.searchMode), f.searchText, q.params);
    }
    q.from = "FROM " + Tab("towary") + " WHERE " + where;
    return q;
}

int LocateInList(TSqlRowModel& model, const GoodsListSql& list, const QString& field,
                 const QString& text) {
    if (text.isEmpty()) return -1;
    const int r = model.Locate(field, text, model.rowCount());
    if (r >= 0 || model.AtEnd()) return r;
    // The first match in the list's order, sought on the field's search form.
    const QString order = list.orderField;
    TDataSet ds(model.Tag);
    QVariantList params = list.params;
    const QString starts = StartsWithCI(field, text, params, model.Tag);
    if (!OpenQuery(ds,
                   "SELECT TOP 1 " + order + ", ID " + list.from + " AND " + starts +
                       " ORDER BY " + order + ", ID",
                   params))
        return -1;
    if (ds.Eof()) return -1;
    const QVariant key = ds.Field(0);
    const QString id = ds.Field(1).toString();
    ds.Close();
    return ShowOrderedRow(model, list, key, id);
}

int LocateIdInList(TSqlRowModel& model, const GoodsListSql& list, const QString& id) {
    if (id.isEmpty()) return -1;
    const int r = model.RowOfId(id, model.rowCount());
    if (r >= 0 || model.AtEnd()) return r;
    TDataSet ds(model.Tag);
    QVariantList params = list.params;
    params << id;
    if (!OpenQuery(ds, "SELECT " + list.orderField + " " + list.from + " AND ID=?", params))
        return -1;
    if (ds.Eof()) return -1;
    const QVariant key = ds.Field(0);
    ds.Close();
    return ShowOrderedRow(model, list, key, id);
}

bool StoreGoodsCount(int tag) {
    const QVariant n =
        QueryValue("SELECT COUNT(*) FROM " + Tab("towary") + " WHERE Anul<>?", {QString("T")}, tag);
    if (!n.isValid()) return false;
    GoodsCount = int(n.toLongLong());
    return SetInfoTags({{"itow", QString::number(GoodsCount)}}, tag);
}

}  // namespace trovela
