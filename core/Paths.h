#pragma once
// Where the program keeps its files: Param.ini in the configuration folder, the default database,
// Pliki/, Zdjecia/ and Exp/ in the data folder. TROVELA_HOME moves both under one folder.
#include <QString>

namespace trovela {

// Both folders are made when missing and kept for the user alone (0700), as is every folder
// EnsureDataFolder makes.
QString ConfigFolder();
QString DataFolder();
// A file or folder inside the data folder ("Pliki", "Zdjecia", "Exp", ...), created on demand when
// it names a folder.
QString DataPath(const QString& relative);
QString EnsureDataFolder(const QString& relative);
// Joins a folder and a file name that came from data, refusing anything that would leave the
// folder (absolute names, "..", separators). Answers "" when refused.
QString ConfinedPath(const QString& folder, const QString& fileName);

// A file the user alone may read and write (0600), a folder the user alone may use (0700). False
// when the path is missing, a symbolic link, or its mode cannot be set.
bool RestrictToOwner(const QString& path);
// The file made empty with mode 0600 when missing, else set to 0600 (never through a symbolic
// link): for files that hold the program's data or settings.
bool EnsureOwnerOnlyFile(const QString& path);

}  // namespace trovela
