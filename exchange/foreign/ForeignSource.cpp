#include "exchange/foreign/ForeignSource.h"

#include <shapefil.h>

#include <QFile>
#include <cstdio>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/CodePages.h"
#include "core/Globals.h"
#include "core/ColumnBounds.h"
#include "core/Values.h"
#include "exchange/import/CardImport.h"

namespace trovela {

int ForeignTable::Column(const QString& column) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant ForeignTable::Value(int row, const QString& column) const {
    const int c = Column(column);
    if (c < 0 || row < 0 || row >= rows.size()) return {};
    return rows[row].value(c);
}

QStringList ForeignTable::Missing(const QStringList& wanted) const {
    QStringList out;
    for (const QString& w : wanted)
        if (!Has(w)) out << w;
    return out;
}

namespace {

quint32 Le32(const QByteArray& b, int at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
           quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
}
quint16 Le16(const QByteArray& b, int at) {
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// The header of a dBase file checked against the file's size, so that the reader only meets a
// table whose fields and records lie inside the file.
bool DbfHeaderSound(const QString& path, QString* why) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = "Nie można otworzyć pliku " + path;
        return false;
    }
    const qint64 size = f.size();
    const QByteArray head = f.read(32);
    if (head.size() < 32) {
        *why = "Plik " + path + " nie jest tabelą dBase";
        return false;
    }
    const quint32 records = Le32(head, 4);
    const quint16 headerLength = Le16(head, 8), recordLength = Le16(head, 10);
    if (headerLength < 33 || headerLength > size || recordLength < 1 ||
        (headerLength - 32) / 32 < 1) {
        *why = "Plik " + path + " nie jest tabelą dBase";
        return false;
    }
    const QByteArray fields = f.read(headerLength - 32);
    if (fields.size() != headerLength - 32) {
        *why = "Plik " + path + " nie jest tabelą dBase";
        return false;
    }
    const int count = (headerLength - 32) / 32;
    int total = 1;  // the deleted flag
    for (int i = 0; i < count; ++i) {
        const int at = i * 32;
        if (quint8(fields[at]) == 0x0D) break;
        const char type = fields[at + 11];
        if (!QByteArray("CNFDLMIB").contains(type)) {
            *why = "Plik " + path + " nie jest tabelą dBase (nieznany typ pola)";
            return false;
        }
        const int width = quint8(fields[at + 16]);
        if (width < 1) {
            *why = "Plik " + path + " nie jest tabelą dBase (pole bez szerokości)";
            return false;
        }
        total += width;
    }
    if (total > recordLength) {
        *why = "Plik " + path + " nie jest tabelą dBase (pola dłuższe niż rekord)";
        return false;
    }
    if (qint64(headerLength) + qint64(records) * recordLength > size) {
        *why = "Plik " + path + " jest niekompletny: ma mniej rekordów niż podaje nagłówek";
        return false;
    }
    return true;
}

// The dBase library opens the name it is given with its extension replaced by ".dbf" (and
// looks for a code page file beside it); the file the user chose is opened as it is named.
thread_local QByteArray dbfPath;
SAFile OpenChosenFile(const char* name, const char* access) {
    const QByteArray n = QByteArray(name).toLower();
    if (!n.endsWith(".dbf")) return nullptr;
    return reinterpret_cast<SAFile>(fopen(dbfPath.constData(), access));
}
void QuietError(const char*) {}

}  // namespace

bool ReadDbfFile(const QString& path, DosCodePage codePage, ForeignTable* table, QString* error) {
    *table = {};
    table->name = QFileInfo(path).fileName();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        if (error) *error = "Nie znaleziono pliku " + path;
        return false;
    }
    QString why;
    if (!DbfHeaderSound(path, &why)) {
        if (error) *error = why;
        return false;
    }
    dbfPath = QFile::encodeName(path);
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = OpenChosenFile;
    hooks.Error = QuietError;
    DBFHandle h = DBFOpenLL("chosen.dbf", "rb", &hooks);
    if (!h) {
        if (error) *error = "Plik " + path + " nie jest tabelą dBase";
        return false;
    }
    const int fields = DBFGetFieldCount(h), records = DBFGetRecordCount(h);
    QList<char> types;
    for (int i = 0; i < fields; ++i) {
        char fieldName[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(h, i, fieldName, &width, &decimals);
        table->columns << QString::fromLatin1(fieldName).trimmed();
        types << DBFGetNativeFieldType(h, i);
    }
    for (int r = 0; r < records; ++r) {
        if (DBFIsRecordDeleted(h, r)) {
            ++table->deleted;
            continue;
        }
        QVariantList row;
        for (int i = 0; i < fields; ++i) {
            if (DBFIsAttributeNULL(h, r, i)) {
                row << QVariant();
                continue;
            }
            const char* raw = DBFReadStringAttribute(h, r, i);
            QByteArray bytes = raw ? QByteArray(raw) : QByteArray();
            switch (types[i]) {
                case 'N':
                case 'F':
                case 'I':
                case 'B': {
                    // The file's numbers have a point and no thousands separators.
                    bool ok = false;
                    const double d = bytes.trimmed().toDouble(&ok);
                    row << (ok ? d : 0.0);
                    break;
                }
                case 'D':
                case 'L': row << QString::fromLatin1(bytes.trimmed()); break;
                default: {
                    while (bytes.endsWith(' ')) bytes.chop(1);
                    row << (codePage == DosCodePage::Mazovia ? FromMazovia(bytes) : FromCp852(bytes));
                }
            }
        }
        table->rows << row;
        table->numbers << r + 1;
    }
    DBFClose(h);
    return true;
}

bool ReadSourceTable(const QString& table, ForeignTable* out, QString* error, const QString& where,
                     const QString& orderBy) {
    *out = {};
    out->name = table;
    if (!IsSafeIdentifier(table, 64) || (!orderBy.isEmpty() && !IsSafeIdentifier(orderBy, 64))) {
        if (error) *error = "Niepoprawna nazwa tabeli " + table;
        return false;
    }
    QSqlDatabase db = DbOfTag(2);
    if (!db.isOpen()) {
        if (error) *error = "nie połączono";
        return false;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString sql = "SELECT * FROM " + table;
    if (!where.isEmpty()) sql += " WHERE " + where;
    if (!orderBy.isEmpty()) sql += " ORDER BY " + orderBy;
    if (!q.exec(sql)) {
        if (error) *error = "Nie można odczytać tabeli " + table + ": " + q.lastError().text();
        return false;
    }
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) out->columns << rec.fieldName(i);
    int n = 0;
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i) row << q.value(i);
        out->rows << row;
        out->numbers << ++n;
    }
    return true;
}

double MoneyTextToFloat(const QVariant& value) {
    if (value.isNull()) return 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
        value.typeId() == QMetaType::LongLong)
        return value.toDouble();
    QString t = value.toString();
    t.remove(u'z').remove(QChar(0x0142));
    return VariantToFloat(t.trimmed());
}

Row MergeRows(Row base, const Row& over) {
    for (const auto& [column, value] : over) {
        bool replaced = false;
        for (auto& e : base)
            if (e.first.compare(column, Qt::CaseInsensitive) == 0) {
                e.second = value;
                replaced = true;
                break;
            }
        if (!replaced) base.append({column, value});
    }
    return base;
}

QVariant RowValue(const Row& row, const QString& column) {
    for (const auto& [c, v] : row)
        if (c.compare(column, Qt::CaseInsensitive) == 0) return v;
    return {};
}

bool LoadForeignKeys(const QString& sql, const QVariantList& params,
                     const std::function<QString(const TDataSet&)>& keyOf, ForeignKeys* keys,
                     QString* error) {
    TDataSet ds;
    if (!OpenQuery(ds, sql, params)) {
        if (error) *error = LastExecError;
        return false;
    }
    for (; !ds.Eof(); ds.Next()) {
        const QString key = keyOf(ds);
        if (!keys->contains(key)) keys->insert(key, ds.Field(0).toString());
    }
    return true;
}

void CheckForeignPlans(const QString& table, const QList<ForeignPlan>& plans,
                       QStringList* problems) {
    for (const ForeignPlan& p : plans) {
        QString problem = RowValuesProblem(table, p.insert);
        if (problem.isEmpty()) problem = RowValuesProblem(table, p.update);
        if (!problem.isEmpty()) *problems << "Wiersz " + QString::number(p.number) + ": " + problem;
    }
}

bool ForeignStep(const ForeignProgress& progress, int done, int total, int from, int to) {
    if (!progress) return true;
    const int percent = total > 0 ? from + int((qint64(to - from) * done) / total) : to;
    return progress(percent);
}

CardImportOutcome ForeignCancelled() {
    CardImportOutcome out;
    out.cancelled = true;
    out.error = "Przerwano import; nie zapisano żadnej pozycji";
    return out;
}

bool WriteForeignPlans(const QString& table, const QList<ForeignPlan>& plans, ForeignKeys& keys,
                       const QString& idColumn, CardImportOutcome* out,
                       const ForeignProgress& progress, int from, int to) {
    for (int i = 0; i < plans.size(); ++i) {
        if (i % 200 == 0 && !ForeignStep(progress, i, int(plans.size()), from, to)) {
            *out = ForeignCancelled();
            return false;
        }
        const ForeignPlan& p = plans[i];
        const auto found = keys.constFind(p.key);
        bool ok;
        if (found == keys.constEnd()) {
            ok = InsertRow(table, p.insert) == 1;
            QString id;
            for (const auto& [column, value] : p.insert)
                if (column.compare(idColumn, Qt::CaseInsensitive) == 0) id = value.toString();
            keys.insert(p.key, id);
            ++out->inserted;
        } else {
            ok = p.update.isEmpty() ||
                 UpdateRows(table, p.update, idColumn + " = ?", {found.value()}) == 1;
            ++out->updated;
        }
        if (!ok) {
            out->error = "Wystąpił błąd, wiersz " + QString::number(p.number) + ": " + LastExecError +
                         "\nNie zapisano żadnej pozycji";
            return false;
        }
    }
    return true;
}

}  // namespace trovela
