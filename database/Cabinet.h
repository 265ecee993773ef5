#pragma once
// Cabinet files (.cab, MSZIP compression) through libgcab: writing a few files into one cabinet
// and extracting named files from one.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace trovela {

// Writes the files (name inside the cabinet, path on disk) into one folder of a new cabinet; the
// progress gets the percentage written and answers false to cancel. A cancelled or failed write
// leaves no cabinet behind.
bool WriteCabinet(const QString& cabFile, const QList<std::pair<QString, QString>>& files,
                  QString* error, const std::function<bool(int)>& progress = {});

// Extracts into the folder those files of the cabinet whose names are among the allowed ones
// (any other name, with or without a path, is skipped); answers the names extracted.
bool ExtractCabinet(const QString& cabFile, const QString& folder, const QStringList& allowed,
                    QStringList* extracted, QString* error);

// The names of the files a cabinet holds.
bool CabinetFileNames(const QString& cabFile, QStringList* names, QString* error);

// The largest file a cabinet keeps.
constexpr qint64 MaxCabinetFileSize = 0x7FFF8000LL;

}  // namespace trovela
