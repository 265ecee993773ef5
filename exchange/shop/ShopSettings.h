#pragma once
// The online shop's connection and transfer settings: the tagged text of the firm's settings row
// PSKLEP, held in memory while the firm is open. The password of the shop database and the key of
// the customer passwords are kept in the stored form of core/Secrets.h; a value stored earlier in
// plain text is still read.
#include <QString>

namespace trovela {

struct TShopSettings {
    QString account;       // KON
    QString password;      // HAS (plain in memory)
    QString server;        // SER
    QString database;      // BAZ
    QString port;          // POR
    QString prefix = "ps_";  // PREF
    QString languageId;    // JEZ
    QString basicVat;      // SV
    QString key;           // KEY (plain in memory)
    QString shopAddress;   // ASK
    QString adminAddress;  // APA
    QString warehouse = "1";  // MAG
    int priceLevel = 0;    // RC: 0..3 for price levels 1..4
    int nameSource = 0;    // NAZ: 0 the goods name, 1 the description

    bool operator==(const TShopSettings&) const = default;
};

// The settings of a stored tagged text (missing tags take their defaults; SV the basic VAT label).
TShopSettings ShopSettingsFromText(const QString& text);
// The tagged text of the fifteen tags in their fixed order, the secrets in their stored form.
QString ShopSettingsText(const TShopSettings& s);

// The open firm's settings as the session loaded them (the session's ShopSettings by tag).
TShopSettings LoadedShopSettings();
// Writes the settings into the firm's PSKLEP row and the session's copy; answers false
// (LastExecError) on failure.
bool SaveShopSettings(const TShopSettings& s);
// Sets one tag of the session's copy (the secrets in the clear, as the session holds them).
void SetLoadedShopTag(const QString& tag, const QString& value);

// The admin panel's address as the links open it: "http://" in front when it names no scheme
// (an "https://" address is kept), "/" at the end.
QString NormalisedAdminAddress(const QString& address);

}  // namespace trovela
