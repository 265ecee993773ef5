#pragma once
// Dates as the user reads them: in Polish on every screen, whatever the machine's own language.
// Every date the program shows in words goes through DisplayDate; the date edits and calendars
// take the same locale through UsePolishLocale (at start-up) or ShowDatesInPolish.
#include <QDate>
#include <QLocale>
#include <QString>

class QDateTimeEdit;

namespace trovela {

// The Polish locale of the program's texts.
QLocale PolishLocale();
// The date in the display format with Polish month and day names: "16 gru 2026" for the default
// "dd MMM yyyy"; "" for an invalid date.
QString DisplayDate(const QDate& date, const QString& format = QStringLiteral("dd MMM yyyy"));
// Makes the Polish locale the default of every widget made afterwards (date edits, calendars).
void UsePolishLocale();
// A date edit (or date-time edit) shows its format in Polish.
void ShowDatesInPolish(QDateTimeEdit* edit,
                       const QString& format = QStringLiteral("dd MMM yyyy"));

}  // namespace trovela
