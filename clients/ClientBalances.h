#pragma once
// The client's cached figures (sales total, overdue amount, sales of the period) summed from its
// sales documents, and the display rules of the card's document list: the amount still to pay,
// the days of delay and the profitability of a document.
//
// The figures are always summed over every live document of the client, whatever the list shows
// at the moment (the list may be limited to the overdue documents).
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace trovela {

// The day count of the period sales figure: a document counts when its sale date is not later
// than today moved by this many days (0: every document up to today). Kept for the session.
inline int ClientSalesPeriodDays = 0;

// What the sums read of one document of `faktury`.
struct TClientDocument {
    QString Typ;
    double Wart = 0;
    double Zap = 0;
    QString Tpl;  // due date "yyyyMMdd"
    QString DSp;  // sale date "yyyyMMdd"
};

struct TClientBalances {
    double Wasp = 0;  // sales total
    double Zasp = 0;  // overdue amount
    double Obr = 0;   // sales of the period
};

// The figures of the documents as of the day: PRO and VZA documents count in none; a document
// adds its value to the sales total, Wart - Zap to the overdue amount when it is not fully paid
// and its due date (as text; an empty one counts as earlier) is before the day, and its value to
// the period sales when its sale date is not later than the day moved by the period days. Every
// sum is rounded to the grosz after each addition.
TClientBalances SumClientBalances(const QList<TClientDocument>& documents, const QDate& today,
                                  int periodDays = ClientSalesPeriodDays);

// The live documents of the client (`faktury` with IDk = the client, Anul <> "T"). False when the
// read failed.
bool ReadClientDocuments(const QString& clientId, QList<TClientDocument>& out);

// Sums the figures from all the client's documents and, when the client's row exists, writes them
// with DZr = today and Akt "T". Answers false when the row is gone or a statement failed; the
// figures are in *balances either way.
bool RecomputeClientBalances(const QString& clientId, TClientBalances* balances = nullptr,
                             const QDate& today = QDate::currentDate());

// The days of delay of a document as the card's list shows them: for a document not paid as
// valued, the whole days from the due date to the payment date when that has 8 characters and is
// later, or to today when there is no payment date and the due date has passed; "" otherwise.
QString ClientDelayDays(const QString& tpl, const QString& dpl, const QVariant& wart,
                        const QVariant& zap, const QDate& today = QDate::currentDate());

// The amount still to pay (Wart - Zap) shown for the document: "" for PRO, VZA and VWE and when
// Zap is null.
QString ClientAmountToPay(const QString& typ, const QVariant& wart, const QVariant& zap);

// The profitability percent of a document: net = the sum of N0..N4 (each rounded to the grosz)
// in the home currency (the rate, RateOrOne, quoted for `units` units of the document's currency:
// przel), (net - cost) * 100 / net; 0 when the cost or the net is 0.
double ClientProfitabilityPercent(double koszt, const QList<QVariant>& nets, double kurs,
                                  double units = 1);

}  // namespace trovela
