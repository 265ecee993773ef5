#pragma once
// The printouts of a stocktaking: one count sheet (frxInwArk, "Arkusz spisu z natury") with its
// 30 numbered positions, and the stocktaking report (frxInw) of the positions with book and
// counted quantities, surpluses and shortages, in the report kinds DRW, DRD, DRDS, DRN, DRNA,
// DRNI and DRSS. Both read `inwent` and fill their template directly.
#include <QString>
#include <QStringList>

namespace trovela {

class TFPreview;

// The records of one sheet: the sheet's positions in order, padded with numbered blank rows up
// to 30 (an empty ID: 30 blank rows).
QStringList StocktakingSheetRecords(const QString& id, const QString& sheet);
// The SELECT condition of a report kind (after the stocktaking's own conditions).
QString StocktakingReportCondition(const QString& code);

// Preview true shows the preview window (the sheet without waiting); false prints one original.
void PrintStocktakingSheetDoc(const QString& id, const QString& sheet, const QString& mag,
                              bool preview);
void PrintStocktakingReportDoc(const QString& id, const QString& mag, const QString& dateText,
                               const QString& code, const QString& caption, bool values,
                               bool preview);

// Installs the two builders in PrintBuilders() (start-up; safe to run again).
void InstallStocktakingPrints();

}  // namespace trovela
