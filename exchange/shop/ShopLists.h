#pragma once
// What the two shop choosers write into the firm's goods, clients and groups: membership of the
// shop, the shop's names, prices and photos of goods, the shop logins of clients, the groups
// shown in the shop, the shop's price level and password key; the lists' searches (indexed
// "begins with" on the searched column) and the stock and price file of the shop goods.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace trovela {

// ---- lists -------------------------------------------------------------------------------------

// Which rows a list shows.
enum class ShopMembership { All, InShop, OutOfShop };

struct TShopGoodsFilter {
    ShopMembership membership = ShopMembership::InShop;
    QString searchColumn = "Kod";  // "Kod", "Nazw" or "Kat"
    QString search;                // the typed beginning of the column
    QString warehouse;             // with several warehouses only
    bool byWarehouse = false;
    QString group, producer;       // "" with the flags set: the rows without one
    bool byGroup = false, byProducer = false;
    QString order = "Kod";         // "Kod", "Nazw", "Kat", "Gr", "Pr"
    int limit = 0;                 // the first rows only
};
struct TShopClientFilter {
    ShopMembership membership = ShopMembership::InShop;
    QString searchColumn = "Alias";  // "Alias", "Nazw", "NIP"
    QString search;
    QString group;
    bool byGroup = false;
    QString order = "Alias";
    int limit = 0;
};

// The statement and its bound values of a list (columns *).
std::pair<QString, QVariantList> ShopGoodsQuery(const TShopGoodsFilter& f);
std::pair<QString, QVariantList> ShopClientQuery(const TShopClientFilter& f);
// The goods groups: in the shop (F1 0 or empty), out of it (F1 -1) or all.
std::pair<QString, QVariantList> ShopGroupQuery(ShopMembership m);

// ---- membership --------------------------------------------------------------------------------

// Puts the rows into the shop or takes them out (iNET "T"/"N", changed); one transaction.
bool SetGoodsInShop(const QStringList& ids, bool inShop);
bool SetClientsInShop(const QStringList& ids, bool inShop);
// A group shown in the shop (F1 0) or hidden (F1 -1), changed.
bool SetGroupsInShop(const QStringList& ids, bool inShop);

// ---- goods details -----------------------------------------------------------------------------

// The sale price of level 1..3 typed as gross ("Brutto") or net: the pair written.
bool SaveShopGoodsPrice(const QString& id, int level, bool gross, double value);
// The shop's names (tags N and O of SN), the description, the name and the weight.
bool SaveShopGoodsTexts(const QString& id, const QString& shortName, const QString& longName,
                        const QString& description, double weight);
bool SaveShopGoodsNameAndDescription(const QString& id, const QString& name,
                                     const QString& description);
// The photo's file name in the photo folder (empty: no photo), marked for sending.
bool SetGoodsPhoto(const QString& id, const QString& fileName);
// Copies a chosen photo into the folder (an older file of the same name kept under a dated
// name) and answers the name it has there; "" with *error on failure.
QString CopyPhotoIntoFolder(const QString& chosenPath, const QString& folder, QString* error);
// The short and long shop names a goods row shows.
QString ShopShortName(const QString& sn, const QString& kod);
QString ShopLongName(const QString& sn, const QString& nazw, const QString& opis, int nameSource);

// ---- clients -----------------------------------------------------------------------------------

struct TShopClientDetails {
    QString mail, password;  // an empty password keeps the stored one
    QString person, note;
    bool withDiscount = false;  // the discount and the price level are written
    double discount = 0;
    int priceLevel = 0;
    bool withPerson = false;
};
// Saves the client's shop details; the password is kept only as the shop's hash under the key.
// Answers "" or the refusal / the database's error.
QString SaveShopClient(const QString& id, const TShopClientDetails& d, const QString& key);
// True when the client holds a shop password.
bool ClientHasShopPassword(const QString& id);

// ---- shop settings -----------------------------------------------------------------------------

// Rewrites one tag of the stored PSKLEP text in place (the text unchanged when the tag is
// missing) and marks the row changed. "" or the notice / the error.
QString StoreShopPriceLevel(int level);
QString StoreShopKey(const QString& key);

// ---- the stock and price file ------------------------------------------------------------------

// One field as the file holds it: enclosed in quotes, inner quotes doubled, when it holds ";",
// a quote or a line break.
QString CsvField(const QString& value);
// The file of the goods rows (IDs in the list's order): the header and one line per row, 15
// fields each, ";" after each, CRLF, in the program's code page. False with *error.
bool WriteShopStockFile(const QString& path, const QStringList& ids, QString* error);
// The file name proposed in the program's folder for the day.
QString DefaultShopStockFileName();

}  // namespace trovela
