/*
 * Reads and writes the interest rate rows of "defs", where Pole selects the rate table and Nazw
 * holds the start date as text. Loading, seeding and adding share one condition for what counts as
 * a live row. Seeding and adding look the start date up before they insert, so that a day which
 * already has a live rate gets no second one. Failures go back to the caller as false or as a
 * result value, and no message is shown from here.
 */
#include "dictionaries/InterestRates.h"

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "dictionaries/Interest.h"

namespace trovela {

namespace {

// In SQL a comparison with NULL is not true, so the second test is needed to keep rows whose Anul
// was never filled in. The parentheses hold the OR together inside the longer WHERE, and the
// placeholder takes "T" as the last bound value of each query below.
const QString kLive = "(Anul <> ? OR Anul IS NULL)";

// The ID of the first live rate of the table starting on the day; "" when none; *ok false when
// the query failed.
QString LiveRateOn(const QString& kind, const QString& start, bool* ok) {
    TDataSet ds;
    *ok = OpenQuery(ds,
                    "SELECT TOP 1 ID FROM " + Tab("defs") + " WHERE Pole = ? AND Nazw = ? AND " +
                        kLive + " ORDER BY ID",
                    {kind, start, "T"});
    return *ok && !ds.Eof() ? ds.Str("ID") : QString();
}

}  // namespace

bool LoadInterestRates(const QString& kind, QList<InterestRateRow>* rows) {
    // Emptied before the query, so a failed load leaves the caller no rows from an earlier one.
    rows->clear();
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT ID, Nazw, F1, Wers FROM " + Tab("defs") + " WHERE Pole = ? AND " +
                       kLive + " ORDER BY Nazw, ID",
                   {kind, "T"}))
        return false;
    for (; !ds.Eof(); ds.Next())
        rows->append({ds.Str("ID"), ds.Str("Nazw"), ds.Float("F1"), int(ds.Int("Wers"))});
    return true;
}

bool AddMissingStatutoryRates() {
    struct Seed {
        const char* id;
        const char* start;
        double rate;
    };
    static const Seed seeds[] = {{"ODS05", "20051015", 11.5}, {"ODS08", "20081215", 13}};
    Transaction tx;
    if (!tx.Started()) return false;
    for (const Seed& s : seeds) {
        bool ok = false;
        // The lookup goes by start date and not by the fixed ID: a live statutory rate typed by
        // hand for 20051015 counts as present, and then only the 20081215 row can still be added.
        const QString existing = LiveRateOn(StatutoryRateKind, s.start, &ok);
        if (!ok) return false;
        if (!existing.isEmpty()) continue;
        if (InsertRow("defs", {{"ID", s.id},
                               {"Pole", StatutoryRateKind},
                               {"Nazw", s.start},
                               {"F1", s.rate},
                               {"Akt", "T"},
                               {"Wers", 0},
                               {"Anul", "N"}}) != 1)
            return false;
    }
    // The added rows are committed together; every return above leaves without a commit.
    return tx.Commit();
}

RateSaveResult SaveInterestRate(const QString& mode, const QString& id, const QString& kind,
                                const QString& start, double rate) {
    if (mode == "E") {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT ID FROM " + Tab("defs") + " WHERE ID = ?", {id}))
            return RateSaveResult::Failed;
        // Looked up before the update, because an update count other than 1 could not tell a
        // missing row from a failed statement.
        if (ds.Eof()) return RateSaveResult::NotFound;
        ds.Close();
        return UpdateRowById("defs", {{"Pole", kind}, {"Nazw", start}, {"F1", rate}, {"Akt", "T"}},
                             id) == 1
                   ? RateSaveResult::Saved
                   : RateSaveResult::Failed;
    }
    bool ok = false;
    const QString existing = LiveRateOn(kind, start, &ok);
    if (!ok) return RateSaveResult::Failed;
    if (!existing.isEmpty()) return RateSaveResult::SameDateExists;
    // Anul "N" makes the new row live at once, so the next add for the same kind and day ends at
    // the lookup above.
    return InsertRow("defs", {{"ID", NewRecordId("OD")},
                              {"Pole", kind},
                              {"Nazw", start},
                              {"F1", rate},
                              {"Akt", "T"},
                              {"Wers", 0},
                              {"Anul", "N"}}) == 1
               ? RateSaveResult::Saved
               : RateSaveResult::Failed;
}

bool RemoveInterestRate(const QString& id) {
    Transaction tx;
    if (!tx.Started()) return false;
    const bool deleted =
        ExecSql("DELETE FROM " + Tab("defs") + " WHERE ID = ? AND (Wers <= ? OR Wers IS NULL)",
                {id, 0}) == 1;
    const bool marked = deleted && UpdateRowById("defs", {{"Akt", "T"}, {"Anul", "T"}}, id) == 1;
    return marked && tx.Commit();
}

}  // namespace trovela
