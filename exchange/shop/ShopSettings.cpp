/*
 * Turns the shop settings between three forms: the tagged text of the firm's row, the
 * TShopSettings structure and the session's map by tag. The text holds the password and the key in
 * stored form, while the structure and the map hold them in the clear. Saving goes from the
 * structure to text, checks that the text reads back, writes the row and then refreshes the map. A
 * tag added to one of these paths has to be added to the others as well.
 */
#include "exchange/shop/ShopSettings.h"

#include "core/Globals.h"
#include "core/Secrets.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "shell/Tdane.h"

namespace trovela {

// PREF, SV and MAG fall back to their defaults when the tag is empty as well as when it is
// missing, so an empty prefix never comes out of here.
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

// Repeats the defaults of ShopSettingsFromText, because the map may hold empty values; the secrets
// skip ReadPassword, being plain in the map already.
TShopSettings LoadedShopSettings() {
    const QMap<QString, QString>& m = trovela::ShopSettings;
    TShopSettings s;
    s.account = m.value("KON");
    s.password = m.value("HAS");
    s.server = m.value("SER");
    s.database = m.value("BAZ");
    s.port = m.value("POR");
    s.prefix = m.value("PREF").isEmpty() ? QStringLiteral("ps_") : m.value("PREF");
    s.languageId = m.value("JEZ");
    s.basicVat = m.value("SV").isEmpty() ? VatLabelBasic : m.value("SV");
    s.key = m.value("KEY");
    s.shopAddress = m.value("ASK");
    s.adminAddress = m.value("APA");
    s.warehouse = m.value("MAG").isEmpty() ? QStringLiteral("1") : m.value("MAG");
    s.priceLevel = VariantToInt(m.value("RC"));
    s.nameSource = VariantToInt(m.value("NAZ"));
    return s;
}

// Changes memory alone: the next LoadedShopSettings sees the value, but the firm's row keeps the
// old one until SaveShopSettings runs.
void SetLoadedShopTag(const QString& tag, const QString& value) { trovela::ShopSettings[tag] = value; }

bool SaveShopSettings(const TShopSettings& s) {
    if (!dane) return false;
    const QString text = ShopSettingsText(s);
    // A secret that cannot be protected here would be stored empty: nothing is saved then.
    const TShopSettings back = ShopSettingsFromText(text);
    // Compares the two secrets instead of the whole structure, since an empty prefix reads back as
    // "ps_" and would make equal settings look different.
    if (back.password != s.password || back.key != s.key) {
        LastExecError = "Nie można zabezpieczyć hasła sklepu (klucz szyfrowania jest niedostępny)";
        return false;
    }
    // The row is written before the map is touched, so a failed write leaves the session with its
    // former settings.
    if (!dane->SaveSettingMemo("PSKLEP", text)) return false;
    const QList<std::pair<const char*, QString>> tags = {
        {"KON", s.account},  {"HAS", s.password},       {"SER", s.server},
        {"BAZ", s.database}, {"POR", s.port},           {"PREF", s.prefix},
        {"JEZ", s.languageId}, {"SV", s.basicVat},      {"KEY", s.key},
        {"ASK", s.shopAddress}, {"APA", s.adminAddress}, {"MAG", s.warehouse},
        {"RC", QString::number(s.priceLevel)}, {"NAZ", QString::number(s.nameSource)},
        {"ZONLY", QString()}};
    for (const auto& [tag, value] : tags) SetLoadedShopTag(tag, value);
    return true;
}

QString NormalisedAdminAddress(const QString& address) {
    QString a = address;
    const QString upper = a.left(8).toUpper();
    if (!upper.startsWith("HTTP://") && !upper.startsWith("HTTPS://")) a = "http://" + a;
    // The typed address decides the final "/": an empty one ends as "http:///".
    if (!address.endsWith('/')) a += '/';
    return a;
}

}  // namespace trovela
