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

namespace trovela {

QString GoodsListSql::Select() const {
    return "SELECT " + columns + " " + from + " ORDER BY " + orderField + ", ID";
}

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
        where += " AND " + LikeCI(ContainsField(f.searchMode));
        q.params << LikePattern(f.searchText);
    }
    q.from = "FROM " + Tab("towary") + " WHERE " + where;
    return q;
}

namespace {
// The row of the ID in the model: its position in the list is the number of rows ordered before
// its sort key and ID (an indexed count); the model reads the page around that position only.
int FetchUpToRow(TSqlRowModel& model, const GoodsListSql& list, const QVariant& key,
                 const QString& id) {
    // Two range counts (the rows of a smaller key, those of the same key and a smaller ID), so
    // that the first stays within the index of the order.
    const QString order = list.orderField;
    QVariantList smaller = list.params, same = list.params;
    smaller << key;
    same << key << id;
    const QVariant below =
        QueryValue("SELECT COUNT(*) " + list.from + " AND " + order + "<?", smaller, model.Tag);
    const QVariant ties = QueryValue(
        "SELECT COUNT(*) " + list.from + " AND " + order + "=? AND ID<?", same, model.Tag);
    if (!below.isValid() || !ties.isValid()) return -1;
    // The page from the row on, and later pages after the last row read, by a seek on the order.
    QVariantList pageParams = list.params;
    pageParams << key << key << id;
    const QString page = "SELECT " + list.columns + " " + list.from + " AND (" + order + ">? OR (" +
                         order + "=? AND ID>=?)) ORDER BY " + order + ", ID";
    const int row = model.ShowPosition(below.toLongLong() + ties.toLongLong(), page, pageParams);
    model.RowsAfter = [list](const TSqlRow& last, QVariantList& params) {
        const QString order = list.orderField;
        const QVariant lastKey = last.Value(order);
        params = list.params;
        QString after;
        if (lastKey.isNull()) {
            after = "(" + order + " IS NOT NULL OR ID>?)";  // nulls come first
            params << last.Id();
        } else {
            after = "(" + order + ">? OR (" + order + "=? AND ID>?))";
            params << lastKey << lastKey << last.Id();
        }
        return "SELECT " + list.columns + " " + list.from + " AND " + after + " ORDER BY " +
               order + ", ID";
    };
    if (row >= 0 && model.Id(row) == id) return row;
    return model.RowOfId(id, model.rowCount());
}
}  // namespace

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
    if (key.isNull()) return model.Locate(field, text);
    return FetchUpToRow(model, list, key, id);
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
    if (key.isNull()) return model.RowOfId(id);
    return FetchUpToRow(model, list, key, id);
}

bool StoreGoodsCount(int tag) {
    const QVariant n =
        QueryValue("SELECT COUNT(*) FROM " + Tab("towary") + " WHERE Anul<>?", {QString("T")}, tag);
    if (!n.isValid()) return false;
    GoodsCount = int(n.toLongLong());
    return SetInfoTags({{"itow", QString::number(GoodsCount)}}, tag);
}

}  // namespace trovela
