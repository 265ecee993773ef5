#pragma once
// The rows a data band runs over: a small in-memory table of text values. Field names are matched
// ignoring case. A record set is filled once and then only read, so the preview shares it between
// preparations (std::shared_ptr<const TRecordSet>) and it stays alive as long as anyone shows it.
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace trovela::report {

class TRecordSet {
  public:
    TRecordSet() = default;
    explicit TRecordSet(const QStringList& fields);

    // One row per tagged record ("<kod>A1</kod><nazw>Śruba</nazw>"): every tag becomes a field;
    // tags are found ignoring case and the first of two equal names wins. A tag without its
    // closing tag is not a field. The values are taken as they are (markup inside them stays).
    static TRecordSet FromTaggedRecords(const QStringList& records);

    // Adds the field when it is missing; answers its index either way.
    int AddField(const QString& name);
    int FieldIndex(const QString& name) const;  // -1 when missing
    bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }
    const QStringList& Fields() const { return fields_; }

    // Appends a row; values in the order of Fields(), missing ones empty. Answers its index.
    int AppendRow(const QStringList& values = {});
    void SetValue(int row, const QString& field, const QString& value);

    int RowCount() const { return int(rows_.size()); }
    // The value of a field in a row; "" for a missing field or a row out of range.
    QString Value(int row, const QString& field) const;
    QString Value(int row, int fieldIndex) const;

  private:
    QStringList fields_;
    QHash<QString, int> index_;  // lower-case name -> column
    std::vector<QStringList> rows_;
};

}  // namespace trovela::report
