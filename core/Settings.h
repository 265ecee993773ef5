#pragma once
// The open firm's settings as loaded from its `defs` rows (one entry per key: the first live row in
// the order N1 descending, then Nazw). The session object fills it when a firm opens and after every
// write; core routines read it.
#include <QHash>
#include <QString>

namespace trovela {

struct SettingRow {
    QString id;
    QString pole2, nazw, nazw2, nazw3, nazw4;
    int n1 = 0, n2 = 0;
    double f1 = 0, f2 = 0;
};

class FirmSettings {
public:
    static FirmSettings& Instance();
    void Clear() { rows_.clear(); }
    void Set(const QString& key, const SettingRow& row) { rows_.insert(key, row); }
    bool Has(const QString& key) const { return rows_.contains(key); }
    const SettingRow* Row(const QString& key) const;
    QString Text(const QString& key, const QString& def = {}) const;  // Nazw
    QString Memo(const QString& key, const QString& def = {}) const;  // Nazw4
    int N1(const QString& key, int def = 0) const;
    double F1(const QString& key, double def = 0) const;

private:
    QHash<QString, SettingRow> rows_;
};

inline FirmSettings& Settings() { return FirmSettings::Instance(); }

}  // namespace trovela
