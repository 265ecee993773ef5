#pragma once
// The passes that carry the firm's catalogue and customers to the online shop's database and
// read the shop's new orders back: taxes, categories, goods with prices and stock, the prices
// pass, client groups and customers, photos, orders. Every pass works on the shop's own
// connection (TShopDb); the firm's rows are read and marked on the main connection.
//
// Marks: a pass first spreads the users' change marks (SpreadChangeMarks), sends the rows
// pending for the shop and clears only the shop's own mark of each row it carried; the shop's
// numbers live in the firm's rows (`F2` of the VAT and group entries, `nID` of goods and
// clients), the goods' wholesaler code `zID` stays the user's.
#include <functional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace trovela {

class TShopDb;
struct TShopSettings;

// What a pass did: rows sent, rows left for the next pass with the reason of each, and the error
// that stopped it (empty when it ran to the end).
struct TShopPassResult {
    int sent = 0;
    int created = 0;  // of the sent rows, those new in the shop
    QStringList problems;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Progress of a pass in percent; answering false stops the pass after the current batch.
using ShopProgress = std::function<bool(int percent)>;

// The pass time as the shop's columns hold it.
QString ShopNow(const QDateTime& t = QDateTime::currentDateTime());

// Marks the rows of `table` chosen by `where` (a condition of the program's own) pending for the
// shop, then runs `send`; answers the pass, or the marking's error.
TShopPassResult SendAllAgain(const QString& table, const QString& where,
                             const std::function<TShopPassResult()>& send);

// ---- languages and taxes -----------------------------------------------------------------------

// The shop's language ids, the settings' language first.
bool LoadShopLanguages(TShopDb& db, int languageId, QList<int>* languages);

struct TShopTax {
    qint64 id = 0;
    double rate = 0;
    QString name;
};
// The shop's taxes with their names in the language.
bool ReadShopTaxes(TShopDb& db, int languageId, QList<TShopTax>* taxes);

struct TFirmVatRate {
    QString id, label;
    double rate = 0;
    qint64 shopId = 0;  // 0: not linked
};
// The firm's VAT rates; the basic rate of the label with no shop number is linked to shop tax 1
// (written).
bool ReadFirmVatRates(const QString& basicLabel, QList<TFirmVatRate>* rates);
// Links the rate to a shop tax number typed by the user (above 0).
bool LinkVatRate(const QString& defsId, qint64 shopTaxId);
// Creates the shop tax of the rate when the shop has none of that rate and links the firm's
// rate to it; answers the new number, 0 when a tax of the rate exists already (nothing changes)
// and -1 on an error (db.LastError).
qint64 CreateShopTax(TShopDb& db, int languageId, const QString& defsId, double rate);
// Changes the linked shop tax's rate and its names.
bool UpdateShopTax(TShopDb& db, qint64 shopTaxId, double rate);

// ---- categories and goods ----------------------------------------------------------------------

// Makes or renames the shop category of a goods group; answers its number (0 on failure).
qint64 SendCategory(TShopDb& db, const QList<int>& languages, qint64 number, const QString& name,
                    const QString& now);
// The groups pending for the shop (their categories made or renamed).
TShopPassResult SendCategories(TShopDb& db, const TShopSettings& s);
// Marks every group for sending, then SendCategories.
TShopPassResult SendAllCategories(TShopDb& db, const TShopSettings& s);

// The goods pass: categories of the goods to send, then the goods in batches, each batch a few
// set-based statements on the shop and one transaction on the firm.
inline constexpr int kShopBatchSize = 500;
TShopPassResult SendGoods(TShopDb& db, const TShopSettings& s, const ShopProgress& progress = {},
                          int batchSize = kShopBatchSize);
// Marks every shop goods record for sending, then SendGoods.
TShopPassResult SendAllGoods(TShopDb& db, const TShopSettings& s, const ShopProgress& progress = {});
// Prices, stock and weights of the goods that have a shop product (only the changed ones when
// asked), in batches.
TShopPassResult SendPricesAndStock(TShopDb& db, const TShopSettings& s, bool onlyChanged,
                                   const ShopProgress& progress = {},
                                   int batchSize = kShopBatchSize);

// ---- clearing ------------------------------------------------------------------------------------

// The rows a "Czyść" link would delete, for its question.
enum class ShopClear { Categories, Products, Customers };
qint64 CountShopRows(TShopDb& db, ShopClear what);
// Deletes the shop's categories (but the root), products or customers; the categories clear also
// marks the firm's groups for sending again.
bool ClearShopRows(TShopDb& db, ShopClear what);

// ---- customers ---------------------------------------------------------------------------------

// The lower-case hexadecimal MD5 digest of the text's single-byte (Windows-1250) form.
QString Md5Hex(const QString& text);
// The stored form of a client's shop password: the shop's hash of key + password, marked so it
// is never taken for the password itself. An empty password gives "".
QString ShopPasswordHash(const QString& key, const QString& password);
bool IsShopPasswordHash(const QString& stored);

// The customers pass; clients without an e-mail are never sent, clients without a password are
// left for the next pass (listed in problems).
TShopPassResult SendCustomers(TShopDb& db, const TShopSettings& s, const ShopProgress& progress = {});
TShopPassResult SendAllCustomers(TShopDb& db, const TShopSettings& s,
                                 const ShopProgress& progress = {});

// ---- orders ------------------------------------------------------------------------------------

struct TShopOrderRow {
    qint64 id = 0, customer = 0;
    QString date;  // "yyyy-MM-dd HH:mm:ss"
    double total = 0, shipping = 0;
    QString payment, firstname, lastname, email, company, address1, address2, postcode, city,
        phone, mobile;
};
// The highest shop order number already read; false when it cannot be read (nothing may be read
// then, or an order would be read twice).
bool LastShopOrderRead(qint64* last);
qint64 LastShopOrderRead();
// The shop's orders above the last one read, in the order of their numbers.
bool ReadNewShopOrders(TShopDb& db, qint64 after, QList<TShopOrderRow>* orders, int limit = 0);
qint64 CountNewShopOrders(TShopDb& db, qint64 after);
// Reads the new orders into customer orders of the register, each order with its lines in one
// transaction with the mark of the last order read. Stops at the first order that cannot be
// written (the next reading starts there).
TShopPassResult ReadShopOrders(TShopDb& db, const QString& rej, const ShopProgress& progress = {});
// "Sprawdź": the stored order numbers shorter than six characters padded with zeros.
bool PadShopOrderNumbers();

// ---- photos ------------------------------------------------------------------------------------

// Sends the marked photos of the goods already in the shop: the image rows on the shop, the file
// to the shop's page "miniaturki.php" (signed with the shop's key). A record stays marked when
// its file is missing or outside the photo folder, or the page refused it.
TShopPassResult SendPhotos(TShopDb& db, const TShopSettings& s, const QString& photoFolder,
                           const ShopProgress& progress = {});
// The field "podpis" of an upload: HMAC-SHA256 under the key of "k\no\n" + SHA-256 of the file,
// in hexadecimal.
QString PhotoUploadSignature(const QString& key, const QString& product, const QString& image,
                             const QByteArray& content);
// The photo file of the name inside the folder, or "" when the name leaves the folder.
QString PhotoPathInFolder(const QString& folder, const QString& name);

// ---- counters ----------------------------------------------------------------------------------

struct TShopCounters {
    qint64 goods = 0, photos = 0, clients = 0;
};
TShopCounters CountShopWork();

}  // namespace trovela
