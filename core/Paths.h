#pragma once
// Where the program keeps its files: Param.ini in the configuration folder, the default database,
// Pliki/, Zdjecia/ and Exp/ in the data folder. TROVELA_HOME moves both under one folder.
#include <QString>

namespace trovela {

QString ConfigFolder();
QString DataFolder();
// A file or folder inside the data folder ("Pliki", "Zdjecia", "Exp", ...), created on demand when
// it names a folder.
QString DataPath(const QString& relative);
QString EnsureDataFolder(const QString& relative);
// Joins a folder and a file name that came from data, refusing anything that would leave the
// folder (absolute names, "..", separators). Answers "" when refused.
QString ConfinedPath(const QString& folder, const QString& fileName);

}  // namespace trovela
