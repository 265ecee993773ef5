#pragma once
// The shop's own database connection: a MySQL/MariaDB session of its own, opened for the shop
// window and closed with it, never one left open by another window. Every statement is bound;
// the table prefix is checked as an identifier before any statement runs; the number of a new
// row is read on this same connection right after its insert.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace trovela {

struct TShopSettings;

class TShopDb {
  public:
    TShopDb();
    ~TShopDb();
    TShopDb(const TShopDb&) = delete;
    TShopDb& operator=(const TShopDb&) = delete;

    // Opens the connection of the settings (a socket path may stand in the server field as
    // "unix:" + path). Answers false with the reason in *error: a refused prefix, no account, the
    // server's error.
    bool Open(const TShopSettings& s, QString* error);
    void Close();
    bool IsOpen() const;
    QSqlDatabase Db() const;

    // The shop table's name with the prefix.
    QString T(const QString& table) const { return prefix_ + table; }
    const QString& Prefix() const { return prefix_; }

    // One statement; false with the error in LastError.
    bool Exec(const QString& sql, const QVariantList& params = {});
    // A query positioned before its first row; false with the error in LastError.
    bool Query(QSqlQuery& q, const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or an invalid value.
    QVariant Value(const QString& sql, const QVariantList& params = {});
    // Runs an insert and answers the new row's number read with LAST_INSERT_ID() on this
    // connection at once; 0 when the insert failed or no number came back.
    qint64 Insert(const QString& sql, const QVariantList& params = {});
    // Rows changed by the last Exec.
    int RowsAffected() const { return rows_; }

    bool Begin();
    bool Commit();
    void Rollback();

    QString LastError;

  private:
    QString name_, prefix_;
    int rows_ = 0;
};

}  // namespace trovela
