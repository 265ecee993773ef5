#pragma once
// Storing a settlement of sales agents: one `dok` row of kind "ROZLFS" numbered in the register
// "ROZ", one `ewid` line of kind "ROZLFS" per settled invoice, and every settled invoice's KwZat set
// to its share of the amount, all in one transaction.
#include <QDate>
#include <QList>
#include <QString>

namespace trovela {

struct TSettledInvoice {
    QString id;           // the invoice's ID
    double amount = 0;    // its share of the settlement (KwZat, the line's Ce)
};

struct TAgentSettlement {
    QString id;                          // the key made when the worksheet was shown
    QDate date;
    QString agent, representative, rej;  // dok Alias, UZ, AlOdb
    double amount = 0;                   // dok Wart
    QList<TSettledInvoice> invoices;
};

struct TAgentSettlementSave {
    bool ok = false;
    QString error;
    QString number;  // NrR given to the settlement
};

// Writes the settlement whole or not at all. The invoices' values (gross at their rates, summed
// into Koszt), numbers and dates are read from the database; an invoice settled meanwhile by
// another workstation, cancelled or missing, or a share not above 0, refuses the whole save.
TAgentSettlementSave SaveAgentSettlement(const TAgentSettlement& s);

// The share of each invoice in a settlement worked out by the method (0 a percentage of the
// invoice's base, 1 a fixed amount per invoice, 2 an amount per point), each rounded to 2
// decimals; the largest share takes the rounding remainder so the shares add up to `amount`.
QList<double> SplitSettlementAmount(int method, double amount, const QList<double>& bases,
                                    const QList<qint64>& points, double rate);

}  // namespace trovela
