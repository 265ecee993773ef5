/*
 * Looks up the loaded settings by key. The typed getters go through Row and give the caller's
 * default only when the key has no row, so an empty text or a zero held in a row comes back as it
 * is.
 */
#include "core/Settings.h"

namespace trovela {

FirmSettings& FirmSettings::Instance() {
    static FirmSettings s;
    return s;
}

const SettingRow* FirmSettings::Row(const QString& key) const {
    auto it = rows_.constFind(key);
    return it == rows_.constEnd() ? nullptr : &it.value();
}

QString FirmSettings::Text(const QString& key, const QString& def) const {
    const SettingRow* r = Row(key);
    return r ? r->nazw : def;
}

QString FirmSettings::Memo(const QString& key, const QString& def) const {
    const SettingRow* r = Row(key);
    return r ? r->nazw4 : def;
}

int FirmSettings::N1(const QString& key, int def) const {
    const SettingRow* r = Row(key);
    return r ? r->n1 : def;
}

double FirmSettings::F1(const QString& key, double def) const {
    const SettingRow* r = Row(key);
    return r ? r->f1 : def;
}

}  // namespace trovela
