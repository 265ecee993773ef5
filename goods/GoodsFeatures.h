#pragma once
// Goods features and their values (`opc`): a feature row (Nr 0), its value rows (Nr 1 or more)
// and, with Nr below 0, the goods cards' assignments. Renaming or deleting a feature reaches its
// values and the assignments through the shared name. Every change of several rows is one
// transaction and reloads the session's cached features.
#include <QList>
#include <QString>

namespace trovela {

inline constexpr char FeatureExistsText[] = "Jest już taka opcja";

struct FeatureRow {
    QString id, doId, name, value;
    int nr = 0;
};

QList<FeatureRow> LoadFeatureNames();                   // Nr 0, by name
QList<FeatureRow> LoadFeatureValues(const QString& name);  // Nr > 0, by order
QList<FeatureRow> LoadFeatureTree();                     // Nr >= 0, by DoID, Nr

// Adds a feature; "Jest już taka opcja" when a live row carries the name. Answers the error or "".
QString AddFeature(const QString& name);
QString RenameFeature(const QString& oldName, const QString& newName);
QString DeleteFeature(const QString& name);
// Saves a value row (appended when the ID is new); an order of 0 or less becomes 1.
QString SaveFeatureValue(const QString& id, const QString& doId, const QString& name, int nr,
                         const QString& value);
QString DeleteFeatureValue(const QString& id);

}  // namespace trovela
