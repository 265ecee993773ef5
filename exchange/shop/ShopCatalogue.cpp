// Taxes, categories, goods, the prices pass, clearing and the counters.
#include <cmath>

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include "core/Db.h"
#include "core/ExchangeMarks.h"
#include "core/Globals.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "database/Schema.h"
#include "exchange/shop/ShopDb.h"
#include "exchange/shop/ShopPasses.h"
#include "exchange/shop/ShopSettings.h"

namespace trovela {

namespace {

// "?,?,?" of n marks.
QString Marks(int n) {
    // Zero gives an empty text, and "IN ()" is not valid in MySQL, so callers must not build a
    // condition from an empty list; ProductTaxRates returns early and MarkGoodsSent tests for it.
    QString s;
    s.reserve(n * 2);
    for (int i = 0; i < n; ++i) s += i ? QStringLiteral(",?") : QStringLiteral("?");
    return s;
}

// A bound derived table of rows with the named columns:
// "(SELECT ? AS a, ? AS b UNION ALL SELECT ?, ? ...)".
QString Derived(const QStringList& columns, int rows) {
    // Only the first SELECT names the columns, as a UNION takes its names from there. For the
    // columns id and cat and two rows the result is "(SELECT ? AS id, ? AS cat UNION ALL SELECT
    // ?,?)", with values bound row by row in column order. One row is written even when rows is 0,
    // so call it with at least one.
    QString first = "SELECT ";
    for (int c = 0; c < columns.size(); ++c) first += (c ? ", ? AS " : "? AS ") + columns[c];
    QString rest = " UNION ALL SELECT " + Marks(int(columns.size()));
    QString s = "(" + first;
    for (int r = 1; r < rows; ++r) s += rest;
    return s + ")";
}

// Shop numbers of the firm's dictionary entries of a kind (Nazw -> F2 as a whole number); false
// when they cannot be read in full (LastExecError): an entry missing would send its goods to the
// shop's home category, under tax 1 or without their producer.
bool DictionaryNumbers(const QString& kind, QHash<QString, qint64>* out) {
    out->clear();
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Nazw, F2 FROM " + Tab("defs") + " WHERE Pole = ? AND Anul <> 'T'",
                   {kind}))
        return false;
    for (; !ds.Eof(); ds.Next())
        if (!out->contains(ds.Str("Nazw"))) out->insert(ds.Str("Nazw"), VariantToInt(ds.Field("F2")));
    // The loop ends both at the last row and when reading breaks off; Failed tells the two apart.
    return !ds.Failed();
}

// The numbers of the groups, VAT rates and producers the goods passes look up.
struct GoodsDictionaries {
    // Read stops at the first dictionary that fails, leaving the others unread, so after false
    // none of them may be used. SendGoods reads them only after the missing categories are made,
    // so that the new numbers are included.
    QHash<QString, qint64> groups, rates, producers;
    bool Read() {
        return DictionaryNumbers("GT", &groups) && DictionaryNumbers("SV", &rates) &&
               DictionaryNumbers("PR", &producers);
    }
};

// A missing name gives -1. Callers test for >= 1, so an entry stored with 0 or -1 counts as
// unlinked too.
qint64 NumberOf(const QHash<QString, qint64>& numbers, const QString& name) {
    return numbers.contains(name) ? numbers.value(name) : -1;
}

// The shop's products among the numbers.
// The shop's products among the numbers, each with the rate of its tax (-1 when the shop has no
// such tax).
QHash<qint64, double> ProductTaxRates(TShopDb& db, const QList<qint64>& ids, bool* ok) {
    // The result answers two questions at once. A number absent from the hash is a product the
    // shop does not have; a number with -1 is a product whose tax is gone, kept by the LEFT JOIN.
    // With products 11 (tax of 23) and 12 (tax deleted), asking for 11, 12 and 13 gives 11 -> 23
    // and 12 -> -1, with 13 missing.
    QHash<qint64, double> out;
    *ok = true;
    // Nothing asked is not an error: ok stays true and no query is run.
    if (ids.isEmpty()) return out;
    QVariantList p;
    for (qint64 id : ids) p << id;
    QSqlQuery q;
    if (!db.Query(q, "SELECT p.id_product, t.rate FROM " + db.T("product") + " p LEFT JOIN " +
                         db.T("tax") + " t ON t.id_tax = p.id_tax WHERE p.id_product IN (" +
                         Marks(int(ids.size())) + ")",
                  p)) {
        *ok = false;
        return out;
    }
    while (q.next())
        out.insert(q.value(0).toLongLong(), q.value(1).isNull() ? -1.0 : q.value(1).toDouble());
    return out;
}

QSet<qint64> ExistingProducts(TShopDb& db, const QList<qint64>& ids, bool* ok) {
    // The rates are dropped; a product with -1 still exists and stays in the set.
    const QHash<qint64, double> rates = ProductTaxRates(db, ids, ok);
    return QSet<qint64>(rates.keyBegin(), rates.keyEnd());
}

// One goods record as the passes send it.
struct GoodsRow {
    // product is the shop's number for the goods (nID); zero or less means that no product has
    // been made yet. cb[0] to cb[3] hold CB1 to CB4, so the index is one less than the column's
    // number.
    QString id, kod, nazw, opis, sn, kat, pr, nvat, gr;
    double vat = 0, stan = 0, cb[4] = {0, 0, 0, 0}, waga = 0;
    qint64 product = 0;
};

QString GoodsColumns() {
    // GoodsFromRow reads these columns by name, so a column used there has to be listed here as
    // well.
    return "ID, Kod, Nazw, Opis, sn, Kat, Pr, NVat, Gr, Vat, STAN, CB1, CB2, CB3, CB4, Waga, nID";
}

GoodsRow GoodsFromRow(const TDataSet& ds) {
    // An empty column is sent as an empty text: the shop's text columns take no NULL.
    const auto text = [&](const char* column) {
        const QString v = ds.Str(column);
        return v.isNull() ? QStringLiteral("") : v;
    };
    GoodsRow g;
    // The key is taken as it stands, since the firm's rows are found by it again; the text columns
    // below go through text().
    g.id = ds.Str("ID");
    g.kod = text("Kod");
    g.nazw = text("Nazw");
    g.opis = text("Opis");
    g.sn = text("sn");
    g.kat = text("Kat");
    g.pr = text("Pr");
    g.nvat = text("NVat");
    g.gr = text("Gr");
    g.vat = ds.Float("Vat");
    g.stan = ds.Float("STAN");
    g.cb[0] = ds.Float("CB1");
    g.cb[1] = ds.Float("CB2");
    g.cb[2] = ds.Float("CB3");
    g.cb[3] = ds.Float("CB4");
    g.waga = ds.Float("Waga");
    g.product = VariantToInt(ds.Field("nID"));
    return g;
}

// What the shop gets of one record.
struct ProductValues {
    qint64 category = 1, tax = 1, manufacturer = 0;
    qint64 quantity = 0;
    double price = 0, weight = 0;
    QString longText, shortText;
};

ProductValues ValuesOf(const GoodsRow& g, const TShopSettings& s,
                       const QHash<QString, qint64>& groups, const QHash<QString, qint64>& rates,
                       const QHash<QString, qint64>& producers) {
    // Works out the shop's values from one record without touching either database. Every
    // dictionary miss has a fallback, so a record always gets a full set of values; whether the
    // tax suits the goods is checked by the callers.
    ProductValues v;
    const qint64 cat = NumberOf(groups, g.gr);
    v.category = cat >= 1 ? cat : 1;  // without a category of its own: the shop's home category
    const qint64 tax = NumberOf(rates, g.nvat);
    // Tax 1 is a fallback only. SendGoodsBatch then compares that tax's rate with the goods' own
    // and holds the goods back when they differ.
    v.tax = tax >= 1 ? tax : 1;
    const qint64 man = NumberOf(producers, g.pr);
    v.manufacturer = man >= 1 ? man : 0;
    // The shop gets whole pieces: a stock of 2.4 is sent as 2.
    v.quantity = qint64(VariantRound0(g.stan));
    // Levels 1 to 3 pick CB2 to CB4, and any other setting falls back to CB1. With priceLevel 2
    // the index is 2 and the price comes from CB3; with 7 it is 0 and the price comes from CB1.
    const int level = s.priceLevel >= 1 && s.priceLevel <= 3 ? s.priceLevel : 0;
    // The firm's price is gross. At a rate of 23 a price of 123 goes to the shop as 100.
    v.price = NetFromGross6(g.cb[level], g.vat);
    v.weight = RoundTo(3, g.waga);
    // Tagged texts inside sn come before the ordinary columns: tag O for the long text, otherwise
    // Opis or Nazw by the nameSource setting; tag N for the short text, otherwise Kod.
    v.longText = GetTagValue(g.sn, "O");
    if (v.longText.isEmpty()) v.longText = s.nameSource == 1 ? g.opis : g.nazw;
    v.shortText = GetTagValue(g.sn, "N");
    if (v.shortText.isEmpty()) v.shortText = g.kod;
    return v;
}

// A goods record's new shop product: the record, the number it had when the pass read it, the
// new number.
struct NewProduct {
    QString id;
    qint64 before = 0, number = 0;
};

// What SendGoodsBatch does next depends on this: Marked lets the shop's transaction commit,
// SentElsewhere rolls it back and lets SendGoods try again with fresh rows, Failed rolls it back
// and ends the pass.
enum class GoodsMark { Marked, SentElsewhere, Failed };

// The firm's side of a batch: new shop numbers, the send time and the shop's mark cleared, in one
// transaction. A record whose number another station changed since the pass read it (it made the
// product meanwhile) leaves the whole batch unmarked: SentElsewhere.
GoodsMark MarkGoodsSent(const QList<NewProduct>& newNumbers, const QStringList& ids,
                        const QString& now) {
    Transaction tx;
    if (!tx.Started()) return GoodsMark::Failed;
    for (const NewProduct& n : newNumbers) {
        // The number read earlier is part of the condition, which makes the update a check as
        // well. If the pass read 0 and another station has since stored 57, no row matches.
        // COALESCE lets a number that was never set match 0.
        if (ExecSql("UPDATE " + Tab("towary") + " SET nID = ? WHERE ID = ? AND COALESCE(nID, 0) = ?",
                    {n.number, n.id, n.before}) != 1)
            return GoodsMark::Failed;
        // The count belongs to the statement just run, so it has to be read before the next one.
        if (LastRowsAffected() == 0) return GoodsMark::SentElsewhere;
    }
    if (!ids.isEmpty()) {
        QVariantList p{now};
        for (const QString& id : ids) p << id;
        // The version moves only from 0 to 1: a record at 0 becomes 1, one at 7 stays 7.
        if (!ExecSql("UPDATE " + Tab("towary") + " SET DataL = ?, " +
                         ExchangeMarkColumn(ExchangeKind::Shop) +
                         " = 'N', Wers = CASE WHEN Wers = 0 THEN 1 ELSE Wers END WHERE ID IN (" +
                         Marks(int(ids.size())) + ")",
                     p))
            return GoodsMark::Failed;
    }
    return tx.Commit() ? GoodsMark::Marked : GoodsMark::Failed;
}

}  // namespace

QString ShopNow(const QDateTime& t) { return t.toString("yyyy-MM-dd HH:mm:ss"); }

TShopPassResult SendAllAgain(const QString& table, const QString& where,
                             const std::function<TShopPassResult()>& send) {
    // Marks everything and then runs the ordinary pass, so there is one way of sending. If the
    // pass breaks off, the unsent records keep their mark and the next ordinary pass takes them
    // up. The condition goes into the SQL as it is, so it must be fixed text and not user input.
    if (!ExecSql("UPDATE " + Tab(table) + " SET " + ExchangeMarkColumn(ExchangeKind::Shop) +
                 " = 'T' WHERE " + where)) {
        TShopPassResult r;
        r.error = LastExecError;
        return r;
    }
    return send();
}

// ---- languages and taxes -----------------------------------------------------------------------

bool LoadShopLanguages(TShopDb& db, int languageId, QList<int>* languages) {
    // The chosen language comes first and the shop's others follow by number, without repeats.
    // With 3 chosen and the shop having 1, 3 and 4 the list is 3, 1, 4. With 0 it is just the
    // shop's own list.
    languages->clear();
    if (languageId > 0) languages->append(languageId);
    QSqlQuery q;
    if (!db.Query(q, "SELECT id_lang FROM " + db.T("lang") + " ORDER BY id_lang")) return false;
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (!languages->contains(id)) languages->append(id);
    }
    return true;
}

bool ReadShopTaxes(TShopDb& db, int languageId, QList<TShopTax>* taxes) {
    // The inner join leaves out a tax that has no name in the given language, so such a tax is not
    // offered for linking.
    taxes->clear();
    QSqlQuery q;
    if (!db.Query(q,
                  "SELECT t.id_tax, t.rate, tl.name FROM " + db.T("tax") + " t INNER JOIN " +
                      db.T("tax_lang") +
                      " tl ON tl.id_tax = t.id_tax AND tl.id_lang = ? ORDER BY t.id_tax",
                  {languageId}))
        return false;
    while (q.next()) taxes->append({q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toString()});
    return true;
}

bool ReadFirmVatRates(const QString& basicLabel, QList<TFirmVatRate>* rates) {
    rates->clear();
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT ID, Nazw, F1, F2 FROM " + Tab("defs") +
                           " WHERE Pole = 'SV' AND Anul <> 'T' ORDER BY Nazw"))
        return false;
    QStringList toLink;
    for (; !ds.Eof(); ds.Next()) {
        TFirmVatRate r{ds.Str("ID"), ds.Str("Nazw"), ds.Float("F1"), VariantToInt(ds.Field("F2"))};
        // Only a basic rate that was never linked (F2 is NULL) is tied to the shop's tax 1; a
        // stored number, even 0, is left alone. The returned row gets the number too, so the
        // caller need not read again.
        if (r.label == basicLabel && ds.Field("F2").isNull()) {
            r.shopId = 1;
            toLink << r.id;
        }
        rates->append(r);
    }
    // The result set is closed before the same table is written; that is why the entries to link
    // were collected first.
    ds.Close();
    for (const QString& id : toLink)
        if (UpdateRowById("defs", {{"F2", 1}, {"Akt", QString("T")}}, id) != 1) return false;
    return true;
}

bool LinkVatRate(const QString& defsId, qint64 shopTaxId) {
    // Zero and negative numbers mean "not linked" everywhere in the passes, so they are refused
    // here and false is returned without a write.
    if (shopTaxId <= 0) return false;
    return UpdateRowById("defs", {{"F2", shopTaxId}, {"Akt", QString("T")}}, defsId) == 1;
}

qint64 CreateShopTax(TShopDb& db, int languageId, const QString& defsId, double rate) {
    // Returns the new tax's number, 0 when the shop already has a tax of this rate and nothing was
    // written, or -1 on failure with the reason in db.LastError.
    const QVariant existing =
        db.Value("SELECT id_tax FROM " + db.T("tax") + " WHERE rate = ?", {rate});
    // A failed query and an absent row both give an invalid value, so the error has to be tested
    // first; otherwise a lost connection would look like a missing tax.
    if (!db.LastError.isEmpty()) return -1;
    if (existing.isValid()) return 0;
    const qint64 id = db.Insert("INSERT INTO " + db.T("tax") + " (rate) VALUES (?)", {rate});
    if (id <= 0) return -1;
    if (!db.Exec("INSERT INTO " + db.T("tax_lang") + " (id_tax, id_lang, name) VALUES (?, ?, ?)",
                 {id, languageId, "VAT " + VariantToSqlNumber(rate) + "%"}))
        return -1;
    if (UpdateRowById("defs", {{"F2", id}, {"Akt", QString("T")}}, defsId) != 1) {
        // This failure is in the firm's database; its text is copied so that the caller finds the
        // reason in one place.
        db.LastError = LastExecError;
        return -1;
    }
    return id;
}

bool UpdateShopTax(TShopDb& db, qint64 shopTaxId, double rate) {
    // No language is given for the name, so all of the tax's names change. At a rate of 23 each
    // becomes "VAT 23%".
    return db.Exec("UPDATE " + db.T("tax") + " SET rate = ? WHERE id_tax = ?", {rate, shopTaxId}) &&
           db.Exec("UPDATE " + db.T("tax_lang") + " SET name = ? WHERE id_tax = ?",
                   {"VAT " + VariantToSqlNumber(rate) + "%", shopTaxId});
}

// ---- categories --------------------------------------------------------------------------------

qint64 SendCategory(TShopDb& db, const QList<int>& languages, qint64 number, const QString& name,
                    const QString& now) {
    // Returns the category's number, or 0 on failure. It opens no transaction of its own: several
    // tables are written one after another, so the caller must hold one and roll back on 0.
    const QString g = name.left(128);
    // The number is looked up in the shop, not just trusted to be there. A category deleted in the
    // shop is therefore made anew under another number, which the caller has to store.
    const bool exists =
        number > 0 &&
        db.Value("SELECT id_category FROM " + db.T("category") + " WHERE id_category = ?", {number})
            .isValid();
    if (!db.LastError.isEmpty()) return 0;
    if (!exists) {
        // New categories go directly under category 1, whatever the group.
        const qint64 n = db.Insert("INSERT INTO " + db.T("category") +
                                       " (id_parent, level_depth, active, date_add, date_upd)"
                                       " VALUES (1, 1, 1, ?, ?)",
                                   {now, now});
        if (n <= 0) return 0;
        if (!db.Exec("INSERT INTO " + db.T("category_group") +
                         " (id_category, id_group) VALUES (?, 1)",
                     {n}))
            return 0;
        for (int lang : languages)
            if (!db.Exec("INSERT INTO " + db.T("category_lang") +
                             " (id_category, id_lang, name, link_rewrite) VALUES (?, ?, ?, 'home')",
                         {n, lang, g}))
                return 0;
        return n;
    }
    for (int lang : languages) {
        // A language added to the shop after the category was made has no row yet, so each
        // language is either updated or inserted.
        const bool has = db.Value("SELECT id_lang FROM " + db.T("category_lang") +
                                      " WHERE id_category = ? AND id_lang = ?",
                                  {number, lang})
                             .isValid();
        const bool done =
            has ? db.Exec("UPDATE " + db.T("category_lang") +
                              " SET name = ? WHERE id_category = ? AND id_lang = ?",
                          {g, number, lang})
                : db.Exec("INSERT INTO " + db.T("category_lang") +
                              " (id_category, id_lang, name, link_rewrite) VALUES (?, ?, ?, 'home')",
                          {number, lang, g});
        if (!done) return 0;
    }
    return number;
}

namespace {

enum class GroupSend { Sent, SentElsewhere, ShopFailed, FirmFailed };

// Makes or renames a goods group's category in one shop transaction and stores its number on the
// group, unless another station stored another number on it since the pass read it (`before`):
// then this station's category is rolled back and the other's stands.
GroupSend SendGroupCategory(TShopDb& db, const QList<int>& languages, const QString& defsId,
                            qint64 before, const QString& name, const QString& now) {
    // The shop's write stays open while the firm's number is stored, so a category can still be
    // withdrawn when the firm's side refuses it. For the group "Lampy" read with F2 = 0, category
    // 12 is inserted, F2 becomes 12 only if it is still 0, and then the shop commits.
    if (!db.Begin()) return GroupSend::ShopFailed;
    const qint64 c = SendCategory(db, languages, before, name, now);
    if (c <= 0) {
        // The reason is kept aside, since the rollback goes through the same object and may
        // replace it.
        const QString why = db.LastError;
        db.Rollback();
        db.LastError = why;
        return GroupSend::ShopFailed;
    }
    if (ExecSql("UPDATE " + Tab("defs") + " SET F1 = 0, F2 = ?, " +
                    ExchangeMarkColumn(ExchangeKind::Shop) +
                    " = 'N' WHERE ID = ? AND COALESCE(F2, 0) = ?",
                {c, defsId, before}) != 1) {
        db.Rollback();
        return GroupSend::FirmFailed;
    }
    // No row matched, so the stored number differs from the one read, and the category written
    // here must not stay as a second one.
    if (LastRowsAffected() == 0) {
        db.Rollback();
        return GroupSend::SentElsewhere;
    }
    return db.Commit() ? GroupSend::Sent : GroupSend::ShopFailed;
}

}  // namespace

TShopPassResult SendCategories(TShopDb& db, const TShopSettings& s) {
    TShopPassResult r;
    QList<int> languages;
    if (!LoadShopLanguages(db, VariantToInt(s.languageId), &languages)) {
        r.error = db.LastError;
        return r;
    }
    if (!SpreadChangeMarks("defs", 0, ChangeMarkIndexedBy("defs"))) {
        r.error = LastExecError;
        return r;
    }
    TDataSet ds;
    // A group with a negative F1 is passed over unless it already has a category: F1 = -1 with no
    // F2 is skipped, F1 = -1 with F2 = 12 is sent. NULL needs its own test because NULL >= 0 is
    // not true in SQL.
    if (!OpenQuery(ds, "SELECT ID, Nazw, F1, F2 FROM " + Tab("defs") +
                           " WHERE Pole = 'GT' AND Anul <> 'T' AND " +
                           PendingForExchange(ExchangeKind::Shop) +
                           " AND ((F1 >= 0) OR (F1 IS NULL) OR (F2 > 0)) ORDER BY Nazw")) {
        r.error = LastExecError;
        return r;
    }
    struct Group {
        QString id, name;
        qint64 number;
    };
    QList<Group> groups;
    for (; !ds.Eof(); ds.Next())
        groups.append({ds.Str("ID"), ds.Str("Nazw"), VariantToInt(ds.Field("F2"))});
    // The groups are copied and the query closed before the loop, which updates the same table.
    ds.Close();
    const QString now = ShopNow();
    for (const Group& g : groups) {
        // A refusal by the shop concerns one group, so it is noted and the pass goes on. A failure
        // in the firm's database ends the pass, with the groups sent so far still counted.
        switch (SendGroupCategory(db, languages, g.id, g.number, g.name, now)) {
            case GroupSend::Sent:
                ++r.sent;
                break;
            case GroupSend::SentElsewhere:  // another station sent it meanwhile
                break;
            case GroupSend::ShopFailed:
                r.problems << g.name + ": " + db.LastError;
                break;
            case GroupSend::FirmFailed:
                r.error = LastExecError;
                return r;
        }
    }
    return r;
}

TShopPassResult SendAllCategories(TShopDb& db, const TShopSettings& s) {
    return SendAllAgain("defs", "Pole = 'GT' AND Anul <> 'T'", [&] { return SendCategories(db, s); });
}

// ---- goods -------------------------------------------------------------------------------------

namespace {

// Makes the categories of the groups of the goods about to be sent, where the group has no live
// category in the shop.
bool EnsureGoodsCategories(TShopDb& db, const QList<int>& languages, const QStringList& groupNames,
                           const QString& now, TShopPassResult* r) {
    QHash<QString, qint64> numbers;
    if (!DictionaryNumbers("GT", &numbers)) return false;
    for (const QString& g : groupNames) {
        qint64 a = NumberOf(numbers, g);
        // The firm's number alone is not enough, as the category may have been deleted in the
        // shop. Then the number is dropped to -1 and the group goes on to be sent like one that
        // never had a category.
        if (a >= 1 && !db.Value("SELECT id_category FROM " + db.T("category") +
                                    " WHERE id_category = ?",
                                {a})
                           .isValid()) {
            if (!db.LastError.isEmpty()) return false;
            a = -1;
        }
        if (a >= 1) continue;
        TDataSet e;
        // The entry is read again for its ID and for its number as it stands now, which
        // SendGroupCategory needs as the value to compare with.
        if (!OpenQuery(e, "SELECT ID, F2 FROM " + Tab("defs") +
                              " WHERE Pole = 'GT' AND Nazw = ? AND Anul <> 'T'",
                       {g}))
            return false;
        // Goods can carry a group name that has no dictionary entry; there is nowhere to store a
        // number, and ValuesOf uses category 1 for them.
        if (e.Eof()) continue;
        const QString id = e.Str("ID");
        const qint64 number = VariantToInt(e.Field("F2"));
        e.Close();
        switch (SendGroupCategory(db, languages, id, number, g, now)) {
            case GroupSend::Sent:
            case GroupSend::SentElsewhere:  // the other station's category stands
                break;
            case GroupSend::ShopFailed:
                r->problems << g + ": " + db.LastError;
                break;
            case GroupSend::FirmFailed:
                return false;
        }
    }
    return true;
}

// Sends one batch of goods: the existing products updated, the new ones inserted, the firm's rows
// marked; the shop's writes commit after the firm's. *sentElsewhere: another station made a
// product of the batch meanwhile, and this station's writes were rolled back.
bool SendGoodsBatch(TShopDb& db, const TShopSettings& s, const QList<int>& languages,
                    const QList<GoodsRow>& batch, const QHash<QString, qint64>& groups,
                    const QHash<QString, qint64>& rates, const QHash<QString, qint64>& producers,
                    const QHash<qint64, double>& shopTaxes, const QString& now,
                    TShopPassResult* r, bool* sentElsewhere) {
    *sentElsewhere = false;
    // Each record ends in one of three ways: updated, inserted, or held back because of its VAT
    // rate. The lists are filled before the transaction opens, so the sorting does not lengthen
    // it.
    QList<qint64> numbers;
    for (const GoodsRow& g : batch)
        if (g.product > 0) numbers << g.product;
    bool ok = true;
    const QSet<qint64> existing = ExistingProducts(db, numbers, &ok);
    if (!ok) {
        r->error = db.LastError;
        return false;
    }
    QList<const GoodsRow*> updates, inserts;
    QList<ProductValues> updateValues, insertValues;
    QStringList ids;
    for (const GoodsRow& g : batch) {
        const ProductValues v = ValuesOf(g, s, groups, rates, producers);
        // The net price is worked out at the goods' own rate; under a shop tax of another rate
        // the shop would sell at another gross price. Such goods wait, marked, until their rate
        // is linked to a shop tax of that rate.
        if (!shopTaxes.contains(v.tax) || std::fabs(shopTaxes.value(v.tax) - g.vat) > 0.0005) {
            const QString problem = g.kod + ": stawka VAT " + g.nvat +
                                    " nie jest połączona ze stawką o tej wysokości w sklepie";
            // A batch may be tried up to three times with the same result object, so the same
            // message is added only once.
            if (!r->problems.contains(problem)) r->problems << problem;
            continue;
        }
        // Only goods that will really be written get here. Those held back are missing from ids,
        // keep their mark and come up again in the next pass.
        ids << g.id;
        // A number the shop no longer knows sends the goods down the insert path, so a product
        // deleted in the shop is made again.
        if (g.product > 0 && existing.contains(g.product)) {
            // The lists hold pointers into batch, which must not change while they are used.
            // updateValues runs parallel to updates, and insertValues to inserts.
            updates << &g;
            updateValues << v;
        } else {
            inserts << &g;
            insertValues << v;
        }
    }
    if (!db.Begin()) {
        r->error = db.LastError;
        return false;
    }
    auto fail = [&](const QString& why) {
        db.Rollback();
        r->error = why;
        return false;
    };
    QList<NewProduct> newNumbers;
    if (!updates.isEmpty()) {
        const int n = int(updates.size());
        QVariantList p;
        // The derived table stands before the SET part, so its values are bound first and the time
        // last. Products 11 in category 3 and 12 in category 4 give 11, 3, 12, 4, now.
        for (int i = 0; i < n; ++i) p << updates[i]->product << updateValues[i].category;
        // The default category is only filled in, never changed.
        if (!db.Exec("UPDATE " + db.T("product") + " p INNER JOIN " + Derived({"id", "cat"}, n) +
                         " v ON p.id_product = v.id SET p.id_category_default = v.cat,"
                         " p.id_color_default = 0, p.ean13 = '', p.date_upd = ?"
                         " WHERE p.id_category_default IS NULL",
                     p << now))
            return fail(db.LastError);
        p.clear();
        for (int i = 0; i < n; ++i) {
            const ProductValues& v = updateValues[i];
            p << updates[i]->product << v.price << v.quantity << v.tax;
        }
        if (!db.Exec("UPDATE " + db.T("product") + " p INNER JOIN " +
                         Derived({"id", "price", "quantity", "tax"}, n) +
                         " v ON p.id_product = v.id SET p.price = v.price, p.quantity = v.quantity,"
                         " p.id_tax = v.tax, p.date_upd = ?",
                     p << now))
            return fail(db.LastError);
        p.clear();
        for (int i = 0; i < n; ++i) {
            const ProductValues& v = updateValues[i];
            p << updates[i]->product << v.shortText << v.longText << v.longText.left(255)
              << v.shortText.left(255) << v.shortText.left(128) << updates[i]->nazw.left(128);
        }
        // There is no language in the condition: each language row of a product gets the same
        // texts.
        if (!db.Exec("UPDATE " + db.T("product_lang") + " pl INNER JOIN " +
                         Derived({"id", "ds", "d", "md", "mk", "mt", "nm"}, n) +
                         " v ON pl.id_product = v.id SET pl.description_short = v.ds,"
                         " pl.description = v.d, pl.meta_description = v.md,"
                         " pl.meta_keywords = v.mk, pl.meta_title = v.mt, pl.name = v.nm",
                     p))
            return fail(db.LastError);
        // The product sits in its group's category only.
        p.clear();
        QString values;
        for (int i = 0; i < n; ++i) {
            values += i ? ",(?,?,?)" : "(?,?,?)";
            p << updateValues[i].category << updates[i]->product << updates[i]->product;
        }
        // The wanted link is added before the others are removed, so at no step is the product
        // without a category. IGNORE leaves a link that is already there, with its position, as it
        // is.
        if (!db.Exec("INSERT IGNORE INTO " + db.T("category_product") +
                         " (id_category, id_product, position) VALUES " + values,
                     p))
            return fail(db.LastError);
        p.clear();
        for (int i = 0; i < n; ++i) p << updates[i]->product << updateValues[i].category;
        // With product 11 linked to categories 3 and 7 and its group now at 7, the row for 3 goes
        // and the row for 7 stays.
        if (!db.Exec("DELETE cp FROM " + db.T("category_product") + " cp INNER JOIN " +
                         Derived({"id", "cat"}, n) +
                         " v ON cp.id_product = v.id AND cp.id_category <> v.cat",
                     p))
            return fail(db.LastError);
    }
    if (!inserts.isEmpty()) {
        const int n = int(inserts.size());
        QVariantList p;
        QString values;
        for (int i = 0; i < n; ++i) {
            const ProductValues& v = insertValues[i];
            // The ten marks of a row must match the ten values bound below, in the order of the
            // column list; the fixed values sit between them. The time is bound twice, as the date
            // added and the date changed.
            values += i ? ",(0,?,?,?,0,'','',?,?,?,1,1,?,?,?,?)" : "(0,?,?,?,0,'','',?,?,?,1,1,?,?,?,?)";
            p << v.manufacturer << v.tax << v.category << v.quantity << v.price << v.weight
              << inserts[i]->kod.left(32) << inserts[i]->kat.left(32) << now << now;
        }
        const qint64 first = db.Insert(
            "INSERT INTO " + db.T("product") +
                " (id_supplier, id_manufacturer, id_tax, id_category_default, id_color_default,"
                " ean13, location, quantity, price, weight, active, indexed, reference,"
                " supplier_reference, date_add, date_upd) VALUES " + values,
            p);
        if (first <= 0) return fail(db.LastError.isEmpty() ? "Nie odczytano numeru produktu" : db.LastError);
        // One insert of many rows is numbered in one run; checked against the codes written.
        QSqlQuery q;
        // With first = 501 and three goods the rows 501, 502 and 503 are read. The ordering lets
        // the i-th row be compared with the i-th record inserted.
        if (!db.Query(q, "SELECT id_product, reference FROM " + db.T("product") +
                             " WHERE id_product >= ? AND id_product < ? ORDER BY id_product",
                      {first, first + n}))
            return fail(db.LastError);
        int i = 0;
        while (q.next()) {
            // The code was cut to 32 characters when written, so it is cut the same way here; a
            // longer code would otherwise never match.
            if (i >= n || q.value(1).toString() != inserts[i]->kod.left(32))
                return fail("Numery nowych produktów sklepu nie są kolejne");
            // The number the record had before goes along, because MarkGoodsSent stores the new
            // one only if the old one still stands. It need not be 0: a product deleted in the
            // shop leaves its former number here.
            newNumbers.append({inserts[i]->id, inserts[i]->product, q.value(0).toLongLong()});
            ++i;
        }
        // Fewer rows than goods means a gap in the numbers, and the texts and links below would be
        // attached to the wrong products.
        if (i != n) return fail("Numery nowych produktów sklepu nie są kolejne");
        p.clear();
        values.clear();
        for (int k = 0; k < n; ++k) {
            const ProductValues& v = insertValues[k];
            for (int lang : languages) {
                // One row for each product in each language: two products and three languages make
                // six rows of nine values.
                values += values.isEmpty() ? "(?,?,?,?,?,?,?,?,?)" : ",(?,?,?,?,?,?,?,?,?)";
                p << newNumbers[k].number << lang << v.longText << v.shortText
                  << v.longText.left(128) << v.shortText.left(255) << v.shortText.left(255)
                  << inserts[k]->nazw.left(128) << v.shortText.left(128);
            }
        }
        // Without any language there are no rows, and an INSERT with an empty VALUES list would be
        // an SQL error.
        if (!values.isEmpty() &&
            !db.Exec("INSERT INTO " + db.T("product_lang") +
                         " (id_product, id_lang, description, description_short, name,"
                         " meta_description, meta_keywords, meta_title, link_rewrite) VALUES " + values,
                     p))
            return fail(db.LastError);
        p.clear();
        values.clear();
        for (int k = 0; k < n; ++k) {
            values += k ? ",(?,?,?)" : "(?,?,?)";
            p << insertValues[k].category << newNumbers[k].number << newNumbers[k].number;
        }
        if (!db.Exec("INSERT IGNORE INTO " + db.T("category_product") +
                         " (id_category, id_product, position) VALUES " + values,
                     p))
            return fail(db.LastError);
    }
    // All goods of the batch were held back because of their rates. That is not a failure: the
    // problems are already noted and true lets the pass go on with the next batch.
    if (ids.isEmpty()) {
        db.Rollback();
        return true;
    }
    // The firm's marks are committed while the shop's transaction is still open. This order allows
    // the new products to be withdrawn when another station got there first.
    switch (MarkGoodsSent(newNumbers, ids, now)) {
        case GoodsMark::Marked:
            break;
        case GoodsMark::SentElsewhere:
            *sentElsewhere = true;
            return fail("Towary wysłało w tym czasie inne stanowisko");
        case GoodsMark::Failed:
            return fail(LastExecError);
    }
    if (!db.Commit()) {
        // The firm's rows point to products the shop did not keep: the next pass makes them anew.
        r->error = db.LastError;
        return false;
    }
    // Counted only after the shop has committed. Created products are part of sent, so 10 sent
    // with 3 created means 7 updated.
    r->sent += int(ids.size());
    r->created += int(inserts.size());
    return true;
}

bool ReadGoods(const QString& where, QList<GoodsRow>* rows, QString* error,
               const QVariantList& params = {}) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT " + GoodsColumns() + " FROM " + Tab("towary") + " WHERE " + where +
                           " ORDER BY ID",
                   params)) {
        *error = LastExecError;
        return false;
    }
    // Rows are added one at a time, so after a failure the list may hold part of the goods;
    // callers must drop it when false is returned.
    for (; !ds.Eof(); ds.Next()) rows->append(GoodsFromRow(ds));
    if (ds.Failed()) *error = LastExecError;
    return !ds.Failed();
}

}  // namespace

TShopPassResult SendGoods(TShopDb& db, const TShopSettings& s, const ShopProgress& progress,
                          int batchSize) {
    TShopPassResult r;
    QList<int> languages;
    if (!LoadShopLanguages(db, VariantToInt(s.languageId), &languages)) {
        r.error = db.LastError;
        return r;
    }
    if (!SpreadChangeMarks("towary", 0, ChangeMarkIndexedBy("towary")) || !SpreadChangeMarks("defs", 0, ChangeMarkIndexedBy("defs"))) {
        r.error = LastExecError;
        return r;
    }
    const QString now = ShopNow();
    // The same condition picks the groups, the goods and, on a retry, what is left of a batch, so
    // the three agree. Goods without a group are not taken, whether Gr is empty or NULL.
    const QString pending = "iNET = 'T' AND Anul <> 'T' AND " +
                            PendingForExchange(ExchangeKind::Shop) + " AND Gr <> ''";
    QStringList groupNames;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT DISTINCT Gr FROM " + Tab("towary") + " WHERE " + pending)) {
            r.error = LastExecError;
            return r;
        }
        for (; !ds.Eof(); ds.Next()) groupNames << ds.Str("Gr");
        // A group not read would get no category, and its goods would go to the home one.
        if (ds.Failed()) {
            r.error = LastExecError;
            return r;
        }
    }
    // Categories come before the dictionaries are read: a group's new number has to be in the
    // table by then, or its goods would be sent to category 1.
    if (!EnsureGoodsCategories(db, languages, groupNames, now, &r)) {
        // The failure may come from either database; the shop's message is taken when there is
        // one, otherwise the firm's.
        if (r.error.isEmpty()) r.error = !db.LastError.isEmpty() ? db.LastError : LastExecError;
        return r;
    }
    QList<GoodsRow> rows;
    if (!ReadGoods(pending, &rows, &r.error)) return r;
    GoodsDictionaries d;
    if (!d.Read()) {
        r.error = LastExecError;
        return r;
    }
    QHash<qint64, double> shopTaxes;
    {
        QSqlQuery q;
        if (!db.Query(q, "SELECT id_tax, rate FROM " + db.T("tax"))) {
            r.error = db.LastError;
            return r;
        }
        while (q.next()) shopTaxes.insert(q.value(0).toLongLong(), q.value(1).toDouble());
    }
    const int size = batchSize > 0 ? batchSize : kShopBatchSize;
    // The last batch is simply shorter: 250 goods at a size of 100 go as 100, 100 and 50. Each
    // batch has its own transaction, so a later failure does not undo the earlier ones.
    for (qsizetype from = 0; from < rows.size(); from += size) {
        QList<GoodsRow> batch = rows.mid(from, size);
        for (int attempt = 1;; ++attempt) {
            bool sentElsewhere = false;
            if (SendGoodsBatch(db, s, languages, batch, d.groups, d.rates, d.producers, shopTaxes,
                               now, &r, &sentElsewhere))
                break;
            // Only a clash with another station is worth another try. Other failures, and a third
            // clash, end the pass with the error that SendGoodsBatch left in r.
            if (!sentElsewhere || attempt == 3) return r;
            // Another station sends these goods too: what it has not sent yet, as it stands now.
            QVariantList ids;
            for (const GoodsRow& g : batch) ids << g.id;
            QList<GoodsRow> left;
            // Goods the other station has finished are no longer pending and drop out. The rest
            // come back with their present nID, which becomes the new value to compare with.
            if (!ReadGoods(pending + " AND ID IN (" + Marks(int(ids.size())) + ")", &left, &r.error,
                           ids))
                return r;
            // The failed try left its message here; without clearing it a successful retry would
            // still be reported as an error.
            r.error.clear();
            batch = left;
            // The other station has sent the whole batch, so there is nothing left to do for it.
            if (batch.isEmpty()) break;
        }
        // When progress returns false the pass stops between batches: what was committed stays
        // sent, and the rest stays pending for the next run.
        if (progress && !progress(int(qRound(100.0 * (from + batch.size()) / rows.size())))) break;
    }
    return r;
}

TShopPassResult SendAllGoods(TShopDb& db, const TShopSettings& s, const ShopProgress& progress) {
    // Goods without a group are marked here too, but SendGoods passes over them until they are
    // given one.
    return SendAllAgain("towary", "iNET = 'T' AND Anul <> 'T'",
                        [&] { return SendGoods(db, s, progress); });
}

TShopPassResult SendPricesAndStock(TShopDb& db, const TShopSettings& s, bool onlyChanged,
                                   const ShopProgress& progress, int batchSize) {
    TShopPassResult r;
    if (!SpreadChangeMarks("towary", 0, ChangeMarkIndexedBy("towary"))) {
        r.error = LastExecError;
        return r;
    }
    // This pass makes no products, so it takes only goods that already have a shop number. With
    // onlyChanged false it takes them whether marked or not.
    QString where = "iNET = 'T' AND Anul <> 'T' AND nID > 0";
    if (onlyChanged) where += " AND " + PendingForExchange(ExchangeKind::Shop);
    QList<GoodsRow> rows;
    if (!ReadGoods(where, &rows, &r.error)) return r;
    GoodsDictionaries d;
    if (!d.Read()) {
        r.error = LastExecError;
        return r;
    }
    const QString now = ShopNow();
    const int size = batchSize > 0 ? batchSize : kShopBatchSize;
    for (qsizetype from = 0; from < rows.size(); from += size) {
        const QList<GoodsRow> batch = rows.mid(from, size);
        QList<qint64> numbers;
        for (const GoodsRow& g : batch) numbers << g.product;
        bool ok = true;
        const QHash<qint64, double> existing = ProductTaxRates(db, numbers, &ok);
        if (!ok) {
            r.error = db.LastError;
            return r;
        }
        QList<const GoodsRow*> found;
        QList<ProductValues> values;
        for (const GoodsRow& g : batch) {
            // The product is gone from the shop. No price can be set, and the mark is left as it
            // is, so SendGoods can make the product again.
            if (!existing.contains(g.product)) continue;
            // The net price of the goods' rate only for a product of a tax of that rate.
            if (std::fabs(existing.value(g.product) - g.vat) > 0.0005) {
                // A product whose tax no longer exists comes with -1 and ends here as well, since
                // -1 differs from any rate of zero or more.
                r.problems << g.kod + ": stawka VAT " + g.nvat +
                                  " różni się od stawki produktu w sklepie";
                continue;
            }
            found << &g;
            values << ValuesOf(g, s, d.groups, d.rates, d.producers);
        }
        if (!found.isEmpty()) {
            const int n = int(found.size());
            if (!db.Begin()) {
                r.error = db.LastError;
                return r;
            }
            QVariantList p;
            for (int i = 0; i < n; ++i) p << found[i]->product << values[i].category;
            bool done = db.Exec("UPDATE " + db.T("product") + " p INNER JOIN " +
                                    Derived({"id", "cat"}, n) +
                                    " v ON p.id_product = v.id SET p.id_category_default = v.cat,"
                                    " p.id_color_default = 0, p.ean13 = '', p.date_upd = ?"
                                    " WHERE p.id_category_default IS NULL",
                                p << now);
            p.clear();
            for (int i = 0; i < n; ++i)
                p << found[i]->product << values[i].price << values[i].quantity << values[i].weight;
            // After a failed first statement the second is not run, so the error read below is
            // still that of the first.
            done = done && db.Exec("UPDATE " + db.T("product") + " p INNER JOIN " +
                                       Derived({"id", "price", "quantity", "weight"}, n) +
                                       " v ON p.id_product = v.id SET p.price = v.price,"
                                       " p.quantity = v.quantity, p.weight = v.weight, p.date_upd = ?",
                                   p << now);
            if (!done) {
                r.error = db.LastError;
                db.Rollback();
                return r;
            }
            QStringList ids;
            for (const GoodsRow* g : found) ids << g->id;
            // No new numbers are passed, so a clash with another station cannot be reported here,
            // and anything other than Marked is a failure of the firm's database.
            if (MarkGoodsSent({}, ids, now) != GoodsMark::Marked) {
                r.error = LastExecError;
                db.Rollback();
                return r;
            }
            if (!db.Commit()) {
                r.error = db.LastError;
                return r;
            }
            r.sent += n;
        }
        if (progress && !progress(int(qRound(100.0 * (from + batch.size()) / rows.size())))) break;
    }
    return r;
}

// ---- clearing ----------------------------------------------------------------------------------

qint64 CountShopRows(TShopDb& db, ShopClear what) {
    // Categories are counted by the same condition ClearShopRows deletes them by, so the number
    // matches what will go. A failed query gives 0 here, and only db.LastError tells it from an
    // empty table.
    switch (what) {
        case ShopClear::Categories:
            return db.Value("SELECT COUNT(*) FROM " + db.T("category") +
                            " WHERE id_category <> 1 AND id_parent <> 0")
                .toLongLong();
        case ShopClear::Products:
            return db.Value("SELECT COUNT(*) FROM " + db.T("product")).toLongLong();
        case ShopClear::Customers:
            return db.Value("SELECT COUNT(*) FROM " + db.T("customer")).toLongLong();
    }
    return 0;
}

bool ClearShopRows(TShopDb& db, ShopClear what) {
    QStringList statements;
    switch (what) {
        case ShopClear::Categories:
            // Category 1 and categories without a parent stay: SendCategory hangs new categories
            // under 1, and ValuesOf falls back to it.
            statements << "DELETE FROM " + db.T("category") +
                              " WHERE id_category <> 1 AND id_parent <> 0"
                       << "DELETE FROM " + db.T("category_group") + " WHERE id_category <> 1"
                       << "DELETE FROM " + db.T("category_lang") + " WHERE id_category <> 1"
                       << "DELETE FROM " + db.T("category_product") + " WHERE id_category <> 1";
            break;
        case ShopClear::Products:
            // The links to categories go with the products. The firm's goods keep their old
            // numbers; SendGoods finds them missing in the shop and inserts the products anew once
            // the goods are marked.
            statements << "DELETE FROM " + db.T("product") << "DELETE FROM " + db.T("product_lang")
                       << "DELETE FROM " + db.T("category_product");
            break;
        case ShopClear::Customers:
            statements << "DELETE FROM " + db.T("customer")
                       << "DELETE FROM " + db.T("customer_group");
            break;
    }
    if (!db.Begin()) return false;
    for (const QString& sql : statements)
        if (!db.Exec(sql)) {
            const QString why = db.LastError;
            db.Rollback();
            db.LastError = why;
            return false;
        }
    if (!db.Commit()) return false;
    // Only after the shop has committed are the firm's groups told that their categories are gone.
    // Each linked group gets -1 and the shop's mark. SendGroupCategory left F1 at 0, so the group
    // still passes the filter in SendCategories, and the next pass makes its category again.
    if (what == ShopClear::Categories &&
        !ExecSql("UPDATE " + Tab("defs") + " SET F2 = -1, " +
                 ExchangeMarkColumn(ExchangeKind::Shop) +
                 " = 'T' WHERE Pole = 'GT' AND Anul <> 'T' AND F2 > 0")) {
        db.LastError = LastExecError;
        return false;
    }
    return true;
}

// ---- counters ----------------------------------------------------------------------------------

TShopCounters CountShopWork() {
    TShopCounters c;
    const QString pending = PendingForExchange(ExchangeKind::Shop);
    // Down the shop mark's index, named on SQLite, whose statistics take a mark that most
    // cards lack for one that every card bears.
    const QString goods = Tab("towary") + IndexedBy("towary", {"iNET"});
    // The same condition as the pending goods in SendGoods, so the counter shows what that pass
    // would read; goods held back for their VAT rate remain in it.
    c.goods = QueryValue("SELECT COUNT(*) FROM " + goods + " WHERE iNET = 'T' AND Anul <> 'T' AND " +
                         pending + " AND Gr <> ''")
                  .toLongLong();
    // Photos have a mark of their own, AktZd, and count only for goods that already have a shop
    // number.
    c.photos = QueryValue("SELECT COUNT(*) FROM " + goods +
                          " WHERE iNET = 'T' AND Anul <> 'T' AND AktZd = 'T' AND nID > 0"
                          " AND Zd <> '' AND Gr <> ''")
                   .toLongLong();
    c.clients = QueryValue("SELECT COUNT(*) FROM " + Tab("klienci") + IndexedBy("klienci", {"iNET"}) +
                           " WHERE iNET = 'T' AND Anul <> 'T' AND " + pending +
                           " AND mail <> '' AND mail IS NOT NULL")
                    .toLongLong();
    return c;
}

}  // namespace trovela
