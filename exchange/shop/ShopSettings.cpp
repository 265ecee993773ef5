#include "exchange/shop/ShopSettings.h"

#include "core/Globals.h"
#include "core/Secrets.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

TShopSettings loaded;
bool loadedOnce = false;

}  // namespace

TShopSettings ShopSettingsFromText(const QString& text) {
    TShopSettings s;
    auto tag = [&](const char* name) { return GetTagValue(text, name); };
    s.account = tag("KON");
    s.password = ReadPassword(tag("HAS"));
    s.server = tag("SER");
    s.database = tag("BAZ");
    s.port = tag("POR");
    s.prefix = tag("PREF").isEmpty() ? QStringLiteral("ps_") : tag("PREF");
    s.languageId = tag("JEZ");
    s.basicVat = tag("SV").isEmpty() ? VatLabelBasic : tag("SV");
    s.key = ReadPassword(tag("KEY"));
    s.shopAddress = tag("ASK");
    s.adminAddress = tag("APA");
    s.warehouse = tag("MAG").isEmpty() ? QStringLiteral("1") : tag("MAG");
    s.priceLevel = VariantToInt(tag("RC"));
    s.nameSource = VariantToInt(tag("NAZ"));
    return s;
}

QString ShopSettingsText(const TShopSettings& s) {
    return MakeTag(s.account, "KON") + MakeTag(StorePassword(s.password), "HAS") +
           MakeTag(s.server, "SER") + MakeTag(s.database, "BAZ") + MakeTag(s.port, "POR") +
           MakeTag(s.prefix, "PREF") + MakeTag(s.languageId, "JEZ") + MakeTag(s.basicVat, "SV") +
           MakeTag(StorePassword(s.key), "KEY") + MakeTag(s.shopAddress, "ASK") +
           MakeTag(s.adminAddress, "APA") + MakeTag(s.warehouse, "MAG") +
           MakeTag(QString::number(s.priceLevel), "RC") +
           MakeTag(QString::number(s.nameSource), "NAZ") + MakeTag(QString(), "ZONLY");
}

void ReloadShopSettings() {
    loaded = ShopSettingsFromText(Settings().Memo("PSKLEP"));
    loadedOnce = true;
}

TShopSettings& ShopSettings() {
    if (!loadedOnce) ReloadShopSettings();
    return loaded;
}

bool SaveShopSettings(const TShopSettings& s) {
    if (!dane) return false;
    if (!dane->SaveSettingMemo("PSKLEP", ShopSettingsText(s))) return false;
    loaded = s;
    loadedOnce = true;
    return true;
}

QString NormalisedAdminAddress(const QString& address) {
    QString a = address;
    const QString upper = a.left(8).toUpper();
    if (!upper.startsWith("HTTP://") && !upper.startsWith("HTTPS://")) a = "http://" + a;
    if (!a.endsWith('/')) a += '/';
    return a;
}

}  // namespace trovela
