/*
 * Reads and writes an INI file through QSettings, addressing each value as "section/key". Writes
 * and deletions are synced at once, and reads fall back to the caller's default. LMDIni hands out
 * one shared object for the Param.ini path.
 */
#include "core/Ini.h"

#include <QDir>
#include <QSettings>

#include "core/Paths.h"

namespace trovela {

QString ParamIniPath() { return QDir(ConfigFolder()).filePath("Param.ini"); }

TIni::TIni() : TIni(ParamIniPath()) {}
TIni::TIni(const QString& fileName)
    : s_(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}
TIni::~TIni() = default;

QString TIni::ReadString(const QString& section, const QString& key, const QString& def) const {
    return s_->value(section + "/" + key, def).toString();
}
int TIni::ReadInteger(const QString& section, const QString& key, int def) const {
    bool ok = false;
    // Goes through text so that blanks around the number do no harm: " 12 " gives 12, while "12a"
    // or a missing key gives def.
    const int v = s_->value(section + "/" + key).toString().trimmed().toInt(&ok);
    return ok ? v : def;
}
void TIni::WriteString(const QString& section, const QString& key, const QString& value) {
    s_->setValue(section + "/" + key, value);
    s_->sync();
}
void TIni::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}
void TIni::DeleteKey(const QString& section, const QString& key) {
    s_->remove(section + "/" + key);
    s_->sync();
}
bool TIni::ValueExists(const QString& section, const QString& key) const {
    return s_->contains(section + "/" + key);
}
void TIni::Flush() { s_->sync(); }
QString TIni::FileName() const { return s_->fileName(); }

TIni& LMDIni() {
    static std::unique_ptr<TIni> ini;
    // The path is worked out on each call; when it has changed, the object is replaced, and
    // references from earlier calls become invalid.
    if (!ini || ini->FileName() != ParamIniPath()) ini = std::make_unique<TIni>();
    return *ini;
}

}  // namespace trovela
