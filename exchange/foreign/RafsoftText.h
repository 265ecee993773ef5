#pragma once
// Reading the files of another invoicing program (Rafsoft Faktura VAT) into the rows they give:
// the price list's records of 14 lines, the client list's ";"-separated lines after its header,
// and the number and date of an invoice file. Nothing here touches the database; each problem
// names its record or line.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "exchange/foreign/ForeignPlan.h"

namespace trovela {

// The file's text: UTF-8 when it is valid UTF-8, else the Central European Windows code page;
// split into lines (CR LF, LF or CR), a last empty line after the final line end left out.
QStringList RafsoftLines(const QByteArray& bytes);

// The goods of a price list keyed by their code (upper case); the units and groups they name.
QList<ForeignPlan> RafsoftPricePlans(const QByteArray& bytes, QStringList* problems,
                                     QSet<QString>* units, QSet<QString>* groups);
// The clients of a client list keyed by RafsoftClientKey.
QList<ForeignPlan> RafsoftClientPlans(const QByteArray& bytes, QStringList* problems);
// A client's key: its tax number's letters and digits, else its short name.
QString RafsoftClientKey(const QString& nip, const QString& alias);
// The printed number (line 6) and the issue date (line 7) of an invoice file.
bool RafsoftInvoiceHeader(const QByteArray& bytes, QDate* date, QString* printed, QString* error);

}  // namespace trovela
