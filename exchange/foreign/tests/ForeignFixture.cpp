/*
 * Gives the import tests their surroundings and the means to fill a source and read back the
 * result. SetUp makes the firm's tables, a TFkontrol reached through the global Fkontrol and a
 * temporary folder, while the second database comes only when a test asks for a source table.
 * SourceTable has to run before SourceRow for the same name, since the row helper takes its number
 * of placeholders from the column count recorded there. WriteDbf uses none of this state.
 */
#include "exchange/foreign/tests/ForeignFixture.h"

#include <shapefil.h>

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "core/CodePages.h"
#include "core/tests/ScriptedUi.h"

namespace trovela::test {

void ForeignTest::SetUp() {
    EngineTest::SetUp();
    // A GTest skip or fatal failure in the base only returns from the base, so it is asked about
    // here before more is built on it.
    if (IsSkipped() || HasFatalFailure()) return;
    CreateFirmTestTables({"defs", "towary", "klienci", "faktury", "spec", "zakupy", "osoby",
                          "wizyty", "przet", "przetpak", "firmy"});
    if (HasFatalFailure()) return;
    ResetKontrolSession();
    kontrol_ = std::make_unique<TFkontrol>();
    // A bare pointer to the object kontrol_ owns; TearDown clears it before that object goes.
    Fkontrol = kontrol_.get();
    TestUi().Reset();
    QString base = qEnvironmentVariable("TMPDIR", QDir::tempPath());
    folder_ = base + "/foreign-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(folder_);
}

void ForeignTest::TearDown() {
    // The second connection is closed first, so that none is open to the database when source_
    // lets it go.
    if (DM1) DM1->CloseSecond();
    source_.reset();
    Fkontrol = nullptr;
    kontrol_.reset();
    if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
    EngineTest::TearDown();
}

// The condition goes into the SQL as it stands; Value and Number also take bound parameters.
int ForeignTest::Count(const char* table, const QString& where) {
    return QueryValue(QString("SELECT COUNT(*) FROM ") + Tab(table) + " WHERE " + where).toInt();
}

QString ForeignTest::Value(const char* table, const char* column, const QString& where,
                           const QVariantList& params) {
    return QueryValue(QString("SELECT ") + column + " FROM " + Tab(table) + " WHERE " + where, params)
        .toString();
}

double ForeignTest::Number(const char* table, const char* column, const QString& where,
                           const QVariantList& params) {
    return QueryValue(QString("SELECT ") + column + " FROM " + Tab(table) + " WHERE " + where, params)
        .toDouble();
}

void ForeignTest::OpenSource() {
    if (source_) return;
    source_ = std::make_unique<FreshDatabase>(engine());
    ASSERT_TRUE(source_->Ok()) << source_->Reason().toStdString();
    QString error;
    ASSERT_TRUE(DM1->OpenSecond(source_->Settings(), &error)) << error.toStdString();
}

void ForeignTest::SourceTable(const QString& name, const QStringList& columns,
                              const QStringList& numbers) {
    OpenSource();
    QStringList defs;
    for (const QString& c : columns)
        defs << c + (numbers.contains(c) ? " DOUBLE PRECISION" : " VARCHAR(250)");
    QSqlQuery q(DbOfTag(2));
    ASSERT_TRUE(q.exec("CREATE TABLE " + name + " (" + defs.join(", ") + ")"))
        << q.lastError().text().toStdString();
    // Kept for SourceRow, which builds one placeholder per column.
    sourceColumns_.insert(name, int(columns.size()));
}

void ForeignTest::SourceRow(const QString& name, const QVariantList& values) {
    const int n = sourceColumns_.value(name);
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << "?";
    QSqlQuery q(DbOfTag(2));
    ASSERT_TRUE(q.prepare("INSERT INTO " + name + " VALUES (" + marks.join(", ") + ")"));
    // A list shorter than the table gives invalid variants for the rest, which are stored as NULL;
    // surplus values are ignored.
    for (int i = 0; i < n; ++i) q.addBindValue(values.value(i));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

QList<DbfField> DbfFields(const QStringList& specs) {
    QList<DbfField> out;
    for (const QString& s : specs) {
        const QStringList p = s.split(u':');
        DbfField f;
        f.name = p.value(0);
        f.type = p.value(1, "C").at(0).toLatin1();
        // The dBase format fixes dates at 8 bytes and logicals at 1, so "DATA_W:D" needs no width;
        // "PV:N:3:0" takes its 3, and a bare name becomes text of 30.
        f.width = f.type == 'D' ? 8 : f.type == 'L' ? 1 : p.value(2, "30").toInt();
        f.decimals = p.value(3, "0").toInt();
        out << f;
    }
    return out;
}

void WriteDbf(const QString& path, const QList<DbfField>& fields, const QList<QVariantList>& rows,
              bool mazovia, const QList<int>& deleted) {
    QFile::remove(path);
    // The library names its file ".dbf" whatever the name: made under such a name, then moved.
    const QString made = path + ".made.dbf";
    QFile::remove(made);
    DBFHandle h = DBFCreate(QFile::encodeName(made).constData());
    ASSERT_NE(h, nullptr) << path.toStdString();
    for (const DbfField& f : fields)
        ASSERT_GE(DBFAddNativeFieldType(h, f.name.toLatin1().constData(), f.type, f.width, f.decimals), 0);
    for (int r = 0; r < rows.size(); ++r) {
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant v = rows[r].value(i);
            const DbfField& f = fields[i];
            if (v.isNull()) {
                DBFWriteNULLAttribute(h, r, i);
            } else if (f.type == 'N' || f.type == 'F') {
                DBFWriteDoubleAttribute(h, r, i, v.toDouble());
            } else {
                const QByteArray bytes = f.type == 'C' ? (mazovia ? ToMazovia(v.toString()) : ToCp852(v.toString()))
                                                       : v.toString().toLatin1();
                // Padded or cut to the field's width in bytes after encoding: "szt" in a field of
                // 5 is written with two spaces behind it.
                QByteArray cell = bytes.leftJustified(f.width, ' ', true);
                DBFWriteAttributeDirectly(h, r, i, cell.data());
            }
        }
        // The record exists only once its fields are written, so the mark comes last.
        if (deleted.contains(r)) DBFMarkRecordDeleted(h, r, 1);
    }
    // Closing writes out what the library still holds, so it must come before the rename.
    DBFClose(h);
    ASSERT_TRUE(QFile::rename(made, path)) << path.toStdString();
}

}  // namespace trovela::test
