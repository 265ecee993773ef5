/*
 * Builds the list statements for goods, clients and groups, and writes the shop's data into those
 * rows of the firm's own database. The query functions only return SQL text with its bound values,
 * for the caller to run. The saving functions update rows by ID and set Akt to T, except for a
 * photo, which has its own mark AktZd. Shop settings are changed inside the stored PSKLEP text
 * first and in the loaded settings only after that succeeded. The stock file is put together in
 * memory and written in one go.
 */
#include "exchange/shop/ShopLists.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/CodePages.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Secrets.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "exchange/shop/ShopPasses.h"
#include "exchange/shop/ShopSettings.h"

namespace trovela {

namespace {

QString Head(int limit) { return limit > 0 ? "SELECT TOP " + QString::number(limit) + " * FROM " : "SELECT * FROM "; }

// Each piece starts with AND, so it has to follow an existing WHERE condition. The IS NULL part is
// needed because in SQL a NULL compared with <> is not true, and rows never flagged would vanish
// from the out-of-shop list.
QString MembershipPiece(ShopMembership m) {
    switch (m) {
        case ShopMembership::InShop: return " AND iNET = 'T'";
        case ShopMembership::OutOfShop: return " AND (iNET <> 'T' OR iNET IS NULL)";
        case ShopMembership::All: return {};
    }
    return {};
}

// Column names cannot be bound as parameters, so only a name from the fixed list reaches the SQL;
// an unknown one becomes the list's first entry.
QString Checked(const QString& column, const QStringList& allowed) {
    return allowed.contains(column) ? column : allowed.first();
}

// Every id must update exactly one row; the first that does not ends the run before Commit. An
// empty list commits nothing and answers true.
bool SetFlagRows(const QString& table, const QStringList& ids, const Row& values) {
    Transaction tx;
    if (!tx.Started()) return false;
    for (const QString& id : ids)
        if (UpdateRowById(table, values, id) != 1) return false;
    return tx.Commit();
}

}  // namespace

std::pair<QString, QVariantList> ShopGoodsQuery(const TShopGoodsFilter& f) {
    QString sql = Head(f.limit) + Tab("towary") + " WHERE Anul <> 'T'" + MembershipPiece(f.membership);
    QVariantList p;
    if (f.byWarehouse) {
        sql += " AND Mag = ?";
        p << f.warehouse;
    }
    if (f.byGroup) {
        sql += " AND Gr = ?";
        p << f.group;
    }
    if (f.byProducer) {
        sql += " AND Pr = ?";
        p << f.producer;
    }
    const QString column = Checked(f.searchColumn, {"Kod", "Nazw", "Kat"});
    if (!f.search.isEmpty()) {
        sql += " AND " + LikeCI(column);
        p << LikePattern(f.search, LikeMode::StartsWith);
    }
    // The ID at the end settles ties, so rows with equal values keep a fixed order, also when the
    // limit cuts the list.
    sql += " ORDER BY " + Checked(f.order, {"Kod", "Nazw", "Kat", "Gr", "Pr"}) + ", ID";
    return {sql, p};
}

std::pair<QString, QVariantList> ShopClientQuery(const TShopClientFilter& f) {
    QString sql = Head(f.limit) + Tab("klienci") + " WHERE Anul <> 'T'" + MembershipPiece(f.membership);
    QVariantList p;
    if (f.byGroup) {
        sql += " AND Gr = ?";
        p << f.group;
    }
    const QString column = Checked(f.searchColumn, {"Alias", "Nazw", "NIP"});
    if (!f.search.isEmpty()) {
        sql += " AND " + LikeCI(column);
        p << LikePattern(f.search, LikeMode::StartsWith);
    }
    sql += " ORDER BY " + Checked(f.order, {"Alias", "Nazw", "NIP"}) + ", ID";
    return {sql, p};
}

std::pair<QString, QVariantList> ShopGroupQuery(ShopMembership m) {
    QString sql = "SELECT * FROM " + Tab("defs") + " WHERE Pole = 'GT' AND Anul <> 'T'";
    // Only a negative F1 hides a group. Empty, 0 and positive values all count as shown, while
    // SetGroupsInShop writes just 0 or -1.
    if (m == ShopMembership::InShop) sql += " AND (F1 = 0 OR F1 IS NULL OR F1 > 0)";
    if (m == ShopMembership::OutOfShop) sql += " AND F1 < 0";
    return {sql + " ORDER BY Nazw", {}};
}

bool SetGoodsInShop(const QStringList& ids, bool inShop) {
    return SetFlagRows("towary", ids, {{"iNET", QString(inShop ? "T" : "N")}, {"Akt", QString("T")}});
}

bool SetClientsInShop(const QStringList& ids, bool inShop) {
    return SetFlagRows("klienci", ids, {{"iNET", QString(inShop ? "T" : "N")}, {"Akt", QString("T")}});
}

bool SetGroupsInShop(const QStringList& ids, bool inShop) {
    return SetFlagRows("defs", ids, {{"F1", inShop ? 0 : -1}, {"Akt", QString("T")}});
}

bool SaveShopGoodsPrice(const QString& id, int level, bool gross, double value) {
    // A level outside 1..3 is taken as 1, so level 5 writes CN1 and CB1.
    const int l = level >= 1 && level <= 3 ? level : 1;
    const QVariant rate = QueryValue("SELECT Vat FROM " + Tab("towary") + " WHERE ID = ?", {id});
    if (!rate.isValid()) return false;
    // The typed amount is rounded to two places and stored unchanged on its own side; the other
    // side is worked out from it with the row's own Vat rate.
    const double v = RoundTo(2, value), r = VariantToFloat(rate);
    const double net = gross ? NetFromGross2(v, r) : v;
    const double grossValue = gross ? v : GrossFromNet2(v, r);
    return UpdateRowById("towary",
                         {{"CN" + QString::number(l), net},
                          {"CB" + QString::number(l), grossValue},
                          {"Akt", QString("T")}},
                         id) == 1;
}

bool SaveShopGoodsTexts(const QString& id, const QString& shortName, const QString& longName,
                        const QString& description, double weight) {
    // Both names share the column sn, under the tags N and O, which ShopShortName and ShopLongName
    // read back.
    return UpdateRowById("towary",
                         {{"sn", (MakeTag(shortName, "N") + MakeTag(longName, "O")).left(250)},
                          {"Opis", description},
                          {"Waga", RoundTo(3, weight)},
                          {"Akt", QString("T")}},
                         id) == 1;
}

bool SaveShopGoodsNameAndDescription(const QString& id, const QString& name,
                                     const QString& description) {
    return UpdateRowById("towary", {{"Nazw", name}, {"Opis", description}, {"Akt", QString("T")}},
                         id) == 1;
}

bool SetGoodsPhoto(const QString& id, const QString& fileName) {
    return UpdateRowById("towary", {{"Zd", fileName}, {"AktZd", QString("T")}}, id) == 1;
}

// The error pointer is written without a check, so it must not be null.
QString CopyPhotoIntoFolder(const QString& chosenPath, const QString& folder, QString* error) {
    const QFileInfo chosen(chosenPath);
    const QString name = chosen.fileName();
    if (!QDir().mkpath(folder)) {
        *error = "Nie mam dostępu do folderu zdjęć " + folder;
        return {};
    }
    const QString target = QDir(folder).filePath(name);
    const QFileInfo there(target);
    // The user may pick a file that already lies in the photo folder. Without this test the rename
    // below would move the chosen file away before it could be copied.
    const bool same = there.exists() && there.canonicalFilePath() == chosen.canonicalFilePath();
    if (!same) {
        // QFile::copy refuses to overwrite, so an older file of that name has to be moved aside
        // first.
        if (there.exists() &&
            !QFile::rename(target, QDir(folder).filePath(
                                       QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss") + "_" + name))) {
            *error = "Nie można przenieść pliku " + target;
            return {};
        }
        if (!QFile::copy(chosenPath, target)) {
            *error = "Nie można skopiować pliku " + chosenPath;
            return {};
        }
    }
    return name;
}

QString ShopShortName(const QString& sn, const QString& kod) {
    const QString n = GetTagValue(sn, "N");
    return n.isEmpty() ? kod : n;
}

// A stored O tag wins and is returned uncut. Otherwise source 1 gives the description and any
// other value the goods name, cut to 100 characters.
QString ShopLongName(const QString& sn, const QString& nazw, const QString& opis, int nameSource) {
    const QString o = GetTagValue(sn, "O");
    if (!o.isEmpty()) return o;
    return (nameSource == 1 ? opis : nazw).left(100);
}

// All refusals come before the single update, so a refused save changes nothing. Columns whose
// flag is off are left out of the row and keep their stored values.
QString SaveShopClient(const QString& id, const TShopClientDetails& d, const QString& key) {
    if (d.mail.trimmed().isEmpty())
        return "Aby móc dodać klienta do sklepu musi on posiadać adres email";
    Row row{{"mail", d.mail.trimmed()}, {"notk", d.note}, {"Akt", QString("T")}};
    if (d.withPerson) row << std::pair{QString("Osoba"), QVariant(d.person)};
    // A price level outside 0..4 is stored as 0, so 7 becomes 0.
    if (d.withDiscount)
        row << std::pair{QString("Rab"), QVariant(RoundTo(2, d.discount))}
            << std::pair{QString("Cen"), QVariant(d.priceLevel >= 0 && d.priceLevel <= 4 ? d.priceLevel : 0)};
    // The key is needed only when a new password is typed. An empty password is accepted only if
    // the client already has a stored hash.
    if (!d.password.isEmpty()) {
        if (key.isEmpty()) return "Aby zapisać hasło klienta należy wypełnić Klucz generowania hasła";
        row << std::pair{QString("Hasl"), QVariant(ShopPasswordHash(key, d.password))};
    } else if (!ClientHasShopPassword(id)) {
        return "Należy podać hasło klienta";
    }
    if (UpdateRowById("klienci", row, id) != 1) return LastExecError;
    return {};
}

// A missing client, a NULL and an empty hash all answer false.
bool ClientHasShopPassword(const QString& id) {
    const QVariant h = QueryValue("SELECT Hasl FROM " + Tab("klienci") + " WHERE ID = ?", {id});
    return h.isValid() && !h.toString().isEmpty();
}

namespace {

// Reads the whole settings text, replaces what stands between the opening and closing tag and
// writes the text back, so the other tags are kept. The ID and the new text are copied out before
// the dataset is closed.
QString StoreShopTag(const QString& tag, const QString& value) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT ID, Nazw4 FROM " + Tab("defs") +
                           " WHERE Pole = 'PSKLEP' AND Anul <> 'T'"))
        return LastExecError;
    if (ds.Eof()) return "Nie znaleziono parametrów Sklepu internetowego";
    const QString id = ds.Str("ID");
    const QString text =
        ReplaceBetween(ds.Str("Nazw4"), value, "<" + tag + ">", "</" + tag + ">");
    ds.Close();
    if (UpdateRowById("defs", {{"Nazw4", text}, {"Akt", QString("T")}}, id) != 1) return LastExecError;
    return {};
}

}  // namespace

QString StoreShopPriceLevel(int level) {
    const QString r = StoreShopTag("RC", QString::number(level));
    // The loaded settings follow only after a successful write, so the running program and the
    // database do not drift apart on an error.
    if (r.isEmpty()) SetLoadedShopTag("RC", QString::number(level));
    return r;
}

QString StoreShopKey(const QString& key) {
    const QString stored = StorePassword(key);
    // An empty result for a non-empty key means the conversion failed; stopping here keeps the
    // stored key from being wiped. An empty key passes and clears the tag.
    if (!key.isEmpty() && stored.isEmpty()) return "Nie można zabezpieczyć klucza";
    const QString r = StoreShopTag("KEY", stored);
    // The database gets the converted form, the loaded settings the key as typed.
    if (r.isEmpty()) SetLoadedShopTag("KEY", key);
    return r;
}

// For example, 5" disc becomes "5"" disc", while a value without special characters is returned as
// it is.
QString CsvField(const QString& value) {
    if (!value.contains(';') && !value.contains('"') && !value.contains('\n') && !value.contains('\r'))
        return value;
    QString v = value;
    return '"' + v.replace("\"", "\"\"") + '"';
}

bool WriteShopStockFile(const QString& path, const QStringList& ids, QString* error) {
    // These 14 names must stay in step with the values below: six fields first, then the net and
    // gross price of levels 1 to 4.
    const QStringList header{"Kod",    "Mag",    "Kod Hurtowni", "STAN",   "Grupa",
                             "Dostawca", "CenaN1", "CenaB1",    "CenaN2", "CenaB2",
                             "CenaN3", "CenaB3", "CenaN4",       "CenaB4"};
    auto line = [](const QStringList& fields) {
        QString s;
        for (const QString& f : fields) s += CsvField(f) + ';';
        return s + "\r\n";  // every field ends with ";", the fifteenth is empty
    };
    QString text = line(header);
    for (const QString& id : ids) {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT Kod, Mag, zID, STAN, Gr, Pr, CN1, CB1, CN2, CB2, CN3, CB3, CN4, CB4 FROM " +
                               Tab("towary") + " WHERE ID = ?",
                       {id})) {
            *error = LastExecError;
            return false;
        }
        // An ID whose row no longer exists is skipped without an error, so the file can hold fewer
        // lines than the list.
        if (ds.Eof()) continue;
        QStringList f{ds.Str("Kod"), ds.Str("Mag"), ds.Str("zID"), VariantToSqlNumber(ds.Field("STAN")),
                      ds.Str("Gr"), ds.Str("Pr")};
        for (const char* c : {"CN1", "CB1", "CN2", "CB2", "CN3", "CB3", "CN4", "CB4"})
            f << VariantToSqlNumber(ds.Field(c));
        text += line(f);
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an earlier file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ToWindows1250(text)) < 0 || !file.commit()) {
        *error = "Nie można zapisać pliku " + path;
        return false;
    }
    return true;
}

QString DefaultShopStockFileName() {
    // The folder and the name are joined directly, so ProgramFolder has to end with a separator.
    return ProgramFolder + "stany" + QDate::currentDate().toString("yyyyMMdd") + ".csv";
}

}  // namespace trovela
