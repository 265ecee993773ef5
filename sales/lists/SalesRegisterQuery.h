#pragma once
// The sales register's list: every live sales document of `faktury` that passes the filters, in
// one statement with its values bound, ordered by the chosen key with the ID breaking ties so
// that the list pages on.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/forms/SqlRowModel.h"

namespace trovela {

struct TSalesQuery {
    QString sql;
    QVariantList params;
    bool byOrderIndex = false;  // read down the order's index (SalesOrderIndex)
};

struct TSalesFilter {
    QString from, to;     // issue dates "yyyyMMdd", inclusive
    QString rej;          // register; empty: all
    QString alias;        // client alias
    QString clientGroup;  // client group (dictionary GK)
    int pay = 0;          // 0 all, 1 paid, 2 unpaid, 3 overdue, 4 paid after due, 5 over-paid
    QString agent;        // sales agent (`OW`)
    int kind = 0;         // 0 all, then the kinds of SalesKindItems()
    QString goods;        // documents holding this goods code, catalogue code or name
    int key = 0;          // search and sort key, see SalesSearchKeys()
    QString search;       // the search text
    bool fromStart = true;  // the search positions the list instead of filtering it
    int klv = 0;          // what the client column shows: 0 alias, 1 name, 2 town, 3 post code
    QString today;        // "yyyyMMdd"; empty: the current date
};

// The items of the choice boxes.
QStringList SalesPeriodItems();
QStringList SalesPayItems();
QStringList SalesKindItems();
QStringList SalesSearchKeys(const QString& definedFieldCaption);

// The issue-date range of a period choice.
void SalesPeriodRange(int index, const QDate& today, QDate& from, QDate& to);

// The field a "from the start" search positions on for the key; empty when the key does not
// position (the value key filters, the two payment dates do nothing).
QString SalesLocateField(int key);
// The grid column the key sorts by.
int SalesSortColumn(int key);
// The search key a click on the grid column title selects; -1 for none.
int SalesKeyOfColumn(int column);

// The columns the search text is sought in (anywhere, ignoring case) when it filters the list.
QStringList SalesSearchColumns();
// The list's order by the filter's key: its keys (the ID last, ascending, left to the seeks) and
// its ORDER BY clause.
QList<TOrderKey> SalesOrderKeys(const TSalesFilter& f);
QString SalesOrderBy(const TSalesFilter& f);
// The hint of the index the list is read down on the embedded database, which holds its order with
// its conditions' columns: every order but the issue date's, unless a text sought anywhere, the
// goods, the client group, a client (but in the client order by the alias), or a period, a kind or
// an agent of few documents narrow the list, which their own indexes serve; empty for the others.
QString SalesOrderIndex(const TSalesFilter& f);
// The condition (without WHERE) and its values.
TSalesQuery SalesWhere(const TSalesFilter& f);
TSalesQuery BuildSalesRegisterSql(const TSalesFilter& f);
// The columns the register window reads of each listed document: those its grid shows and its
// operations on the current document use (the other columns are read where a printout or an
// export needs them).
QStringList SalesRegisterListColumns();
// BuildSalesRegisterSql reading only those columns: the window's list.
TSalesQuery BuildSalesRegisterListSql(const TSalesFilter& f);

struct TSalesSum {
    QString Wal;
    int count = 0;
    double net = 0, value = 0, unpaid = 0, overdue = 0;
};
// The sums of the listed documents per currency in one statement, without pro-formas and without
// invoices made from a receipt (the receipt is counted); the domestic currency always has the
// first row. False with LastExecError.
bool SalesRegisterSums(const TSalesFilter& f, QList<TSalesSum>& sums);

// The sums of the second sales list in the home currency (each document's amounts at its rate,
// a rate of 0 counting as 1), in one statement: without pro-formas, advance invoices and invoices
// made from a receipt (the receipt is counted).
struct TSalesListSum {
    int count = 0, unpaidCount = 0, overdueCount = 0;
    double net = 0, gross = 0, unpaid = 0, overdue = 0;
};
bool SalesListSums(const TSalesFilter& f, TSalesListSum& sum);

// The registers used by the live documents, sorted, without empty ones.
QStringList SalesRegisters();

}  // namespace trovela
