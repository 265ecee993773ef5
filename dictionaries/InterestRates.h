#pragma once
// The rows of the interest rate tables in the firm's `defs` (Pole "ODUS" statutory, "ODUM"
// contractual; Nazw the first day "yyyyMMdd", F1 the annual percent). None of these reloads the
// session: the screens do that after they have written.
#include <QList>
#include <QString>

namespace trovela {

// One live rate of a table as the rate list shows it.
struct InterestRateRow {
    QString id;
    QString start;  // Nazw
    double rate = 0;
    int wers = 0;
};

// The live rates of the table, by start date. False when the query failed (LastExecError).
bool LoadInterestRates(const QString& kind, QList<InterestRateRow>* rows);

// The two statutory rates every firm starts with ("ODS05" from 15 October 2005 at 11.5 %,
// "ODS08" from 15 December 2008 at 13 %), each added when no live statutory rate starts on its
// day. False when a statement failed.
bool AddMissingStatutoryRates();

enum class RateSaveResult { Saved, SameDateExists, NotFound, Failed };

// Writes a rate. Mode "E" changes the row `id` (NotFound when it is gone); any other mode adds a
// row with a new "OD" identifier, refused (SameDateExists) when a live rate of the same table
// starts on the same day.
RateSaveResult SaveInterestRate(const QString& mode, const QString& id, const QString& kind,
                                const QString& start, double rate);

// Removes a rate: deleted when never exchanged (Wers 0 or less), otherwise marked Anul "T".
bool RemoveInterestRate(const QString& id);

}  // namespace trovela
