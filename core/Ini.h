#pragma once
// LMDIni: the machine-local settings file "Param.ini" in the configuration folder.
#include <QString>
#include <memory>

class QSettings;

namespace trovela {

class TIni {
public:
    TIni();
    explicit TIni(const QString& fileName);
    ~TIni();
    QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void DeleteKey(const QString& section, const QString& key);
    bool ValueExists(const QString& section, const QString& key) const;
    void Flush();
    QString FileName() const;

private:
    std::unique_ptr<QSettings> s_;
};

QString ParamIniPath();
// The shared Param.ini control of the run.
TIni& LMDIni();

}  // namespace trovela
