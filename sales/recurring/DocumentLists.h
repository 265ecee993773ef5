#pragma once
// The lists of pro-forma invoices, reservations and export invoices without their widgets: the
// SELECT of each list with its filters and order (values bound, the ID ending every order so the
// lazy model pages on), the lines of a document, the cell values computed from a row, and the
// writes the lists make: a pro-forma turned into a reservation, a reservation or a document
// deleted, the reminder date of a reservation.
#include <QDate>
#include <QString>
#include <QVariantList>

#include "core/forms/SqlRowModel.h"

namespace trovela {

struct TDocListQuery {
    QString sql;
    QVariantList params;
    // The columns of the ORDER BY, the ID last: the seek of a far row.
    QList<TOrderKey> order;
};

// Pro-formas (`faktury` Typ "PRO"): withRealised false keeps those with an empty RejPRO. Orders:
// 0 issue date, 1 register, 2 client, 3 the document made from it.
TDocListQuery ProformaListSql(const QString& alias, bool withRealised, int order);
// Reservations (`dok` Typ "BUF") by the flag's first character: in progress "N", realised "T".
// Orders: 0 issue date, 1 register, 2 client, 3 value.
TDocListQuery ReservationListSql(const QString& alias, bool inProgress, bool realised, int order);
// Export invoices (`faktury` Typ "EXP" and "EXU"). Orders: 0 issue date, 1 register, 2 client.
TDocListQuery ExportListSql(const QString& alias, int order);
// Shows, in a list read in its client order (the client's alias, then the newest document first:
// order 2 of the pro-forma and export lists, its SELECT held by the model), the first document
// whose client begins with the text, ignoring case, found by the database beyond the rows read:
// the rows before it counted (on SQLite from the kept positions of the list's aliases that earlier
// keys found), the page from it on, the rows after and before it read by seeks that are each one
// range of the order's index. Answers the row, or -1 when no document matches.
int ShowFirstClientMatch(TSqlRowModel& model, const QString& text);

// The grid column each order marks.
int ProformaOrderColumn(int order);
int ReservationOrderColumn(int order);

// The live lines of a document (by IDf, and by IDwz unless onlyIdf) in ID order.
TDocListQuery DocumentLinesSql(const QString& docId, bool onlyIdf);

// The profitability cell of a line: (CN × rate − Cz) × 100 / Cz with each first rounded to 2
// places (a rate of 0 counts as 1; the rate is for the line's units, przel: 100 for HUF, none or
// 0 is 1), 0 when Cz is 0; as a whole percent.
QString ProfitabilityText(double cz, double cn, double kurs, double units = 1);
// The PLN value of an export invoice: the value (to 2 places) at the invoice's own rate (to 4
// places) for the units it is quoted for (przel: 100 for HUF; none or 0 is 1), rounded to 2
// places; 0 while the invoice has no rate.
double ExportPlnValue(double wart, double kurs, double units = 1);

// A pro-forma made into a reservation (from the pro-forma list and from the sales register alike):
// the `dok` header numbered in register "BUF" of the current period under the register lock, the
// live lines copied, their stock issued while the firm keeps stock, and the pro-forma's back-link,
// in one transaction. With onlyOnce a pro-forma that some document was already issued from is
// refused ("Z tej pro-formy wystawiono już dokument …"), checked under the lock, so two stations
// never both convert it.
struct TReservationResult {
    bool ok = false;
    QString error;
    QString id, nrR;
    explicit operator bool() const { return ok; }
};
TReservationResult ConvertProformaToReservation(const QString& proformaId,
                                                const QDate& today = QDate::currentDate(),
                                                bool onlyOnce = false);

// A reservation deleted in one transaction: the journal, the stock of its live lines that took
// stock given back while the firm keeps stock, then lines and header (removed for good when never
// exchanged, else marked cancelled). False with LastExecError.
bool DeleteReservation(const QString& id, const QString& nrR);
// A sales document deleted the same way (the stock its live lines took given back while the firm
// keeps stock, then lines and header), in one transaction.
bool DeleteSalesDocument(const QString& id);
// The reminder date of a reservation.
bool SetReservationReminder(const QString& id, const QDate& date);

inline const QString kNoRightsText = QStringLiteral("Nie masz uprawnień");

}  // namespace trovela
