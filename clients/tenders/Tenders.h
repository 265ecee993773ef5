#pragma once
// Public tenders: the tender rows (`przet`), their package rows (`przetpak`: one row per package
// and bidding firm) and products (`przetProd`), the sums of won and all packages, the saves, the
// deletes, the two lists' queries and their spreadsheet exports.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/Db.h"

namespace trovela {

// The firm's own trading companies: only their winning rows count as won.
const QStringList& OwnTenderCompanies();
// The sixteen fixed producer names; flag i of ST02 (from 1) is the i-th of them.
const QStringList& TenderProducers();
// The six forms of procedure.
const QStringList& TenderForms();

struct TPackageSums {
    double won = 0;  // winning rows of the own companies
    double all = 0;  // every winning row
    bool ok = true;  // false when the query failed
};
// The sums over the live package rows of the tender number (one query).
TPackageSums PackageSums(qint64 nr);
// Stores the sums on every tender row of the number.
bool StorePackageSums(qint64 nr, const TPackageSums& sums);

struct TTenderOutcome {
    bool ok = false;
    QString id;
    QString error;
};
// Saves a tender: a new row (id empty) or the row of id, with the editor's columns (everything but
// ID, Nr, WW, WP and the row state), the number and the package sums of that number. A changed
// number takes the tender's packages and products along unless another tender keeps the old
// number. A saved row keeps its Wers. One transaction.
TTenderOutcome SaveTender(const QString& id, qint64 nr, const Row& columns);
// The proposed number of a new tender: the highest number + 1 (cancelled rows count), 1 for none.
qint64 NextTenderNumber();
// Deletes every tender row and package row of the number: rows never exchanged (Wers 0) for
// good, the others marked cancelled. One transaction; the products stay.
bool DeleteTenderByNumber(qint64 nr);
// Removes one package row: for good while it has not been passed on (Akt "T"), else marked.
bool DeletePackageRow(const QString& id);

struct TPackageBid {
    QString id;  // the row, empty for a firm added in the dialog
    QString firm;
    double value = 0;
};
struct TPackage {
    QString rowId;  // a change: one row of the package; empty for a new package
    qint64 nr = 0;
    QString poz, name, person, personId, area, filter, winner;
    QList<TPackageBid> bids;
};
// The package of a row: its number, name, person, filter, winner and every live bidding row.
bool LoadPackage(const QString& rowId, TPackage& p);
// Leaves one live row per bidding firm (rows of firms taken out removed as DeletePackageRow
// does), every row with the package's number, name, person, area, filter and winner, in one
// transaction. Answers the database's error text, or "" when saved.
QString SavePackage(const TPackage& p);

struct TTenderProduct {
    QString code, name;
    double quantity = 0, price = 0;
};
// Appends the products under the tender number, in one transaction.
bool AppendTenderProducts(qint64 nr, const QList<TTenderProduct>& products);

// ---- lists ---------------------------------------------------------------------------------

// The number a search text asks from: its first four characters once "0000" is appended
// ("12" gives 1200, "12345" gives 1234); 0 for no number.
qint64 TenderNumberFloor(const QString& text);
// A stored "yyyyMMdd" date as the grids show it: day, "-", month, "-", year cut from the text
// padded with eight blanks; nothing for a null.
QString TenderDateShown(const QVariant& stored);
// The state icon of a tender: 0 contract not signed, 1 ended, 2 ends within 122 days, 3 running.
int TenderStatusIcon(const QString& stat, const QString& dzum, const QDate& today);
// The LIKE pattern over ST02 of one producer (index from 0): "T" at its place, "_" elsewhere,
// then "%".
QString ProducerPattern(int producer);

struct TTenderFilter {
    int sortColumn = 1;
    QString search;
    QString facility;               // "" none
    QStringList producers;          // ticked producers (zIDf contains each)
    QString area;                   // "" none
    bool endsWithin4Months = false;
    bool notEnded = true;
    bool won = false;
    bool notBidding = false;
    bool signedDateOn = false;
    QString signedCompare = " < ";  // " < ", " = ", " >"
    QDate signedDate;
    bool endDateOn = false;
    QString endCompare = " >";
    QDate endDate;
    bool valueOn = false;
    bool valueOfWins = false;  // "wygranych", else "umowy"
    double valueFrom = 1, valueTo = 999;
    QDate today = QDate::currentDate();
};
// The tenders list: every live tender with its facility's client columns (kNazw, kNazw2, kMias,
// kUlic, kCeg), by the filters, searched and ordered by the sort column.
QString TenderListSelect(const TTenderFilter& f, QVariantList& params);

struct TPackageFilter {
    QString sortField = "Nr";
    QString search;
    QString facility, representative, dzp, dh, area, filter;
    int producer = -1;
    QString winnerStart, nameStart;
    bool onlyWon = false;
    bool openingOn = false;
    QDate openingFrom, openingTo;
    bool endOn = false;
    QDate endFrom, endTo;
};
// The packages list: the live package rows joined with their tender and its facility.
QString PackageListSelect(const TPackageFilter& f, QVariantList& params);

// The exports: the heading rows and one row per list row, written in one pass over the list's
// query. Answer "" or the reason the file could not be written.
QString ExportTenders(const QString& select, const QVariantList& params, const QString& path,
                      const QDate& today = QDate::currentDate());
QString ExportPackages(const QString& select, const QVariantList& params, const QString& path,
                       const QDate& today = QDate::currentDate());
// A new file in the export folder for the stem.
QString NewExportPath(const QString& stem);

// The filter name's package name: the text after its first "."; nothing when the filter is
// empty ("Nie ma zdefiniowanego filtru") or has no "." ("Zła nazwa filtru").
struct TFilterName {
    QString name, error;
};
TFilterName PackageNameOfFilter(const QString& filter);
// Renames the packages of the filter to its package name (rows already named as the whole filter
// stay), marking them changed.
bool RenamePackagesOfFilter(const QString& filter);

}  // namespace trovela
