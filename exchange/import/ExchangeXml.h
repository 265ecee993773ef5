#pragma once
// The exchange file between installations: the same DOKUMENT/ZAPIS file as the invoice exchange
// (ExchangeFile.h writes and reads it), whose records name their kind in the attribute co and carry
// one row of the firm's own tables each: sales, purchase and order headers, their lines, clients
// and goods. This header fixes each kind's elements in their order, the form each is written in
// and the way each is read back; the database side is ExchangeXmlDb.h.
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include "exchange/import/ExchangeFile.h"

namespace trovela {

enum class XmlRecordKind { Sales, Purchase, Order, Line, OrderLine, Client, Goods };

struct XmlElement {
    QString element;  // the child element, as written and read (case counts)
    QString column;   // the column of the kind's table
    ExchangeForm form;
    ExchangeRead read;  // None: written, never read back
    QString key;        // the column in lower case, as a row's values are named
};

struct XmlKindDef {
    XmlRecordKind kind;
    QString co;     // the record's co attribute
    QString table;  // the firm's table
    QList<XmlElement> elements;  // in the order of the file
};

const QList<XmlKindDef>& ExchangeXmlKinds();
const XmlKindDef& ExchangeXmlKind(XmlRecordKind kind);
// The kind of a record's co attribute: lower-cased, not trimmed; nullptr for any other value.
const XmlKindDef* ExchangeXmlKindOfCo(const QString& co);

// The key attributes of a record of the kind: ID and NrR for documents and lines, ID for a client,
// Kod and MAG ("1" for an empty warehouse) for goods; values by lower-case column name.
QList<std::pair<QString, QString>> ExchangeXmlAttributes(const XmlKindDef& def,
                                                         const QHash<QString, QVariant>& row);
// The child elements of a record from the row's values (by lower-case column name; a column the
// row lacks is empty). The client's password never leaves the installation: its element is empty.
QList<std::pair<QString, QString>> ExchangeXmlElements(const XmlKindDef& def,
                                                       const QHash<QString, QVariant>& row);

// A record as the import takes it: the kind, its key, and the value of every element the kind
// reads (a missing element reads as empty: "" or 0), by column.
struct XmlRecordValues {
    const XmlKindDef* def = nullptr;
    QString key;        // the ID attribute; for goods the Kod attribute
    QString warehouse;  // goods: the MAG attribute
    bool hasKey = false;
    // goods: the elements ID (the row's identifier), Kod and MAG (taken by a new row)
    QString goodsId, goodsCode, goodsWarehouse;
    QList<std::pair<QString, QVariant>> values;
};
// nullptr def when the record's co names no kind; hasKey false when its key attribute is missing.
XmlRecordValues ExchangeXmlValuesOf(const ExchangeFileRecord& rec);

// The root attributes the writer adds after wersja, firma, produkt and data: the writing firm's
// alias, tax number and name, and the moment of writing ("yyyyMMddHHmmss").
inline constexpr const char* XmlFirmAliasAttribute = "firmaAlias";
inline constexpr const char* XmlFirmNipAttribute = "firmaNIP";
inline constexpr const char* XmlFirmNameAttribute = "firmaNazwa";
inline constexpr const char* XmlMomentAttribute = "czas";

}  // namespace trovela
