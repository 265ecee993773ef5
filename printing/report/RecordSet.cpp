/*
 * Keeps a text table whose columns may grow while it is being filled. Names go through a
 * lower-case index to a column number, and rows may be shorter than the field list, with reads
 * filling the gap by an empty text. The tagged reader builds its table through the same AppendRow
 * and SetValue calls.
 */
#include "printing/report/RecordSet.h"

namespace trovela::report {

TRecordSet::TRecordSet(const QStringList& fields) {
    for (const QString& f : fields) AddField(f);
}

// The first spelling stays in the field list: adding "Kod" and then "KOD" answers 0 both times.
int TRecordSet::AddField(const QString& name) {
    const QString key = name.toLower();
    auto it = index_.constFind(key);
    if (it != index_.constEnd()) return it.value();
    fields_ << name;
    const int i = int(fields_.size()) - 1;
    index_.insert(key, i);
    return i;
}

int TRecordSet::FieldIndex(const QString& name) const { return index_.value(name.toLower(), -1); }

int TRecordSet::AppendRow(const QStringList& values) {
    rows_.push_back(values);
    return int(rows_.size()) - 1;
}

void TRecordSet::SetValue(int row, const QString& field, const QString& value) {
    // Checked before AddField, so a wrong row does not leave a new column behind.
    if (row < 0 || row >= RowCount()) return;
    const int col = AddField(field);
    QStringList& r = rows_[size_t(row)];
    while (r.size() <= col) r << QString();
    r[col] = value;
}

QString TRecordSet::Value(int row, int col) const {
    if (row < 0 || row >= RowCount() || col < 0) return {};
    const QStringList& r = rows_[size_t(row)];
    return col < r.size() ? r[col] : QString();
}

QString TRecordSet::Value(int row, const QString& field) const {
    return Value(row, FieldIndex(field));
}

namespace {

bool IsTagNameChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '-' || c == '.'; }

}  // namespace

TRecordSet TRecordSet::FromTaggedRecords(const QStringList& records) {
    TRecordSet set;
    for (const QString& rec : records) {
        // Appended before any tag is found, so row i stays record i even when the record has no
        // fields.
        const int row = set.AppendRow();
        QHash<QString, bool> seen;
        int p = 0;
        const int n = int(rec.size());
        while (p < n) {
            const int lt = int(rec.indexOf('<', p));
            if (lt < 0) break;
            int q = lt + 1;
            while (q < n && IsTagNameChar(rec[q])) ++q;
            // Also passes over closing tags, since '/' is not a name character.
            if (q == lt + 1 || q >= n || rec[q] != '>') {
                p = lt + 1;
                continue;
            }
            const QString name = rec.mid(lt + 1, q - lt - 1);
            const QString closing = "</" + name + ">";
            const int close = int(rec.indexOf(closing, q + 1, Qt::CaseInsensitive));
            // Resumes just after this '<', so complete tags behind an unclosed one are still
            // found.
            if (close < 0) {
                p = lt + 1;
                continue;
            }
            const QString key = name.toLower();
            if (!seen.contains(key)) {
                seen.insert(key, true);
                set.SetValue(row, name, rec.mid(q + 1, close - q - 1));
            }
            // Tags inside a value are skipped with it: "<a>x<b>y</b></a>" gives only a, holding
            // "x<b>y</b>".
            p = close + int(closing.size());
        }
    }
    return set;
}

}  // namespace trovela::report
