#include "exchange/sync/SyncPasses.h"

#include <QHash>
#include <QSqlField>
#include <QSqlRecord>
#include <cmath>

#include "core/Db.h"
#include "core/ExchangeMarks.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Values.h"
#include "database/Ddl.h"
#include "database/Schema.h"
#include "exchange/replication/ReplicaTables.h"

namespace trovela {

namespace {

constexpr int MobileTag = 0;
constexpr int CompanyTag = 2;
// The peer of the synchronisation's pull marks in the mobile database's wymznaki.
const QString MarkPeer = QStringLiteral("S");

SyncTableDef Def(const char* table, const char* key, SyncRule rule, const char* pullStart,
                 const char* pushStart, int pullImage, int pushImage, const char* word,
                 int endImage) {
    SyncTableDef d;
    d.table = QString::fromUtf8(table);
    d.key = QString::fromUtf8(key);
    d.rule = rule;
    d.pullStart = QString::fromUtf8(pullStart);
    d.pushStart = QString::fromUtf8(pushStart);
    d.pullImage = pullImage;
    d.pushImage = pushImage;
    d.word = QString::fromUtf8(word);
    d.endImage = endImage;
    return d;
}

QList<SyncTableDef> MakeTableDefs() {
    using R = SyncRule;
    QList<SyncTableDef> l;
    l << Def("defs", "ID", R::None, "Synchronizuje definicje...", "Synchronizuje definicje...", 53,
             53, " definicje", 19);
    l.back().explicitColumns = true;
    l << Def("uzyt", "ID", R::Users, "Synchronizuje użytkownicy<-...",
             "Synchronizuje użytkownicy->...", 10, 10, " użytkownicy", 10);
    l.back().companyWinsPull = true;
    l.back().push = SyncPushMode::Never;
    l << Def("klienci", "ID", R::Clients, "Synchronizuje klienci<-...",
             "Synchronizuje klienci<-...", 53, 53, " klientów", 21);
    l << Def("osoby", "ID", R::Clients, "Synchronizuje osoby<-...", "Synchronizuje osoby<-...",
             14, 14, " osób", 14);
    l << Def("towary", "ID", R::None, "Synchronizuje kartotekę<-...",
             "Synchronizuje kartotekę->...", 53, 53, " kartoteka", 23);
    l.back().companyWinsPull = true;
    l.back().guardedPull = true;
    l.back().push = SyncPushMode::NewOnly;
    l << Def("faktury", "ID", R::Documents, "Synchronizuje faktury<-...",
             "Synchronizuje faktury->...", 53, 53, " faktury", 29);
    l << Def("fakturycyk", "ID", R::None, "Synchronizuje abonamenty<-...",
             "Synchronizuje abonamenty->...", 53, 53, " abonamenty", 29);
    l << Def("dok", "ID", R::Documents, "Synchronizuje dokumenty<-...",
             "Synchronizuje dokumenty->...", 53, 53, " dokumenty", 29);
    l << Def("zakupy", "ID", R::Documents, "Synchronizuje zakupy<-...",
             "Synchronizuje zakupy->...", 53, 53, " zakupy", 29);
    l << Def("ewid", "IDe", R::Records, "Synchronizuje potrzeby<-...",
             "Synchronizuje potrzeby->...", 53, 53, " potrzeby", 70);
    l << Def("zams", "ID", R::Documents, "Synchronizuje oferty<-...", "Synchronizuje oferty->...",
             53, 53, " oferty", 29);
    l << Def("zamsy", "ID", R::Documents, "Synchronizuje ofertyII<-...",
             "Synchronizuje ofertyII->...", 53, 53, " ofertyII", 29);
    l << Def("zamz", "ID", R::Documents, "Synchronizuje zamówienia<-...",
             "Synchronizuje zamówienia->...", 53, 53, " zamówienia", 29);
    l << Def("zamzy", "ID", R::Documents, "Synchronizuje zamówieniaII<-...",
             "Synchronizuje zamówieniaII->...", 53, 53, " zamówieniaII", 29);
    l << Def("plmc", "ID", R::Documents, "Synchronizuje plany...", "Synchronizuje plany->...", 53,
             53, " plany", 59);
    l << Def("wizyty", "IDw", R::Documents, "Synchronizuje wizyty<-...",
             "Synchronizuje wizyty->...", 53, 53, " wizyty", 49);
    l << Def("rapkb", "ID", R::None, "Synchronizuje płatności<-...",
             "Synchronizuje płatności->...", 53, 53, " płatności", 40);
    l << Def("platn", "ID", R::None, "Synchronizuje płatnościII<-...",
             "Synchronizuje płatnościII->...", 53, 53, " płatnościII", 40);
    l << Def("platny", "ID", R::None, "Synchronizuje płatnościIII<-...",
             "Synchronizuje płatnościIII->...", 53, 53, " płatnościIII", 40);
    l << Def("grd", "ID", R::None, "Synchronizuje drzewko<-...", "Synchronizuje drzewko->...", 53,
             53, " drzewko", 44);
    l << Def("spec", "ID", R::Documents, "Synchronizuje dokumenty<-...",
             "Synchronizuje dokumenty->...", 53, 53, " dokumenty", 29);
    l.back().push = SyncPushMode::Lines;
    return l;
}

bool IsMarkColumn(const QString& c) {
    return c.compare("Akt", Qt::CaseInsensitive) == 0 ||
           ExchangeMarkColumns().contains(c, Qt::CaseInsensitive);
}

// The columns a pass copies (the key and the change marks apart), as the schema names them.
const QStringList& CarriedColumns(const SyncTableDef& t) {
    static QHash<QString, QStringList> cache;
    auto it = cache.find(t.table);
    if (it != cache.end()) return *it;
    QStringList cols;
    if (t.explicitColumns) {
        cols = {"Pole", "Pole2", "Nazw", "Nazw2", "Nazw3", "Nazw4", "Wsk",
                "N1",   "N2",    "F1",   "F2",    "Anul",  "Wers"};
    } else if (const TableDef* def = FindTable(t.table)) {
        for (const ColumnDef& c : def->columns)
            if (c.name.compare(t.key, Qt::CaseInsensitive) != 0 && !IsMarkColumn(c.name))
                cols << c.name;
    }
    return *cache.insert(t.table, cols);
}

// A value as the settings' explicit list carries it: texts, whole numbers and numbers, an empty
// value as "" or 0.
QVariant CarriedValue(const SyncTableDef& t, const QString& column, const QVariant& v) {
    if (!t.explicitColumns) return v;
    if (column == "N1" || column == "N2" || column == "Wers") return VariantToInt(v);
    if (column == "F1" || column == "F2") return VariantToFloat(v);
    return v.isNull() ? QString() : v.toString();
}

QString Placeholders(int n) {
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << "?";
    return marks.join(", ");
}

bool Pending(const QSqlRecord& r) {
    const QString akt = r.value("Akt").toString();
    return akt == "T" || akt == "$" || r.value("AktS").toString() == "T";
}

// The rows of the tag's database whose key is one of the keys, by key.
bool RowsByKey(const SyncTableDef& t, const QStringList& keys, int tag,
               QHash<QString, QSqlRecord>* out) {
    out->clear();
    if (keys.isEmpty()) return true;
    QVariantList params;
    for (const QString& k : keys) params << k;
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT * FROM " + Tab(t.table) + " WHERE " + t.key + " IN (" +
                       Placeholders(int(keys.size())) + ")",
                   params))
        return false;
    for (; !ds.Eof(); ds.Next()) out->insert(ds.Str(t.key), ds.Record());
    // A row not read would be taken for one the database lacks.
    return !ds.Failed();
}

// A settings row that stays on its installation (a secret stored under its own key).
bool InstallationOnly(const SyncTableDef& t, const QSqlRecord& r) {
    return t.explicitColumns && LocalOnlySettingKeys().contains(r.value("Pole").toString());
}

// The values written from the row of the other database; own is the receiving side's row when
// it has one: the secrets of a settings memo stay those of the receiving side.
Row CarriedValues(const SyncTableDef& t, const QSqlRecord& from, const QSqlRecord* own) {
    Row values;
    for (const QString& c : CarriedColumns(t)) {
        QVariant v = CarriedValue(t, c, from.value(c));
        if (t.explicitColumns && c == "Nazw4")
            v = SettingMemoReceived(from.value("Pole").toString(), v.toString(),
                                    own ? own->value("Nazw4").toString() : QString());
        values.append({c, v});
    }
    return values;
}

Row ReceivedValues(const SyncTableDef& t, const QSqlRecord& from, const QSqlRecord* own) {
    Row values = CarriedValues(t, from, own);
    values << MarksOfReceivedRow(ExchangeKind::Sync);
    return values;
}

// Inserts or updates the row of the key with the values. Column names that an engine reserves
// (such as "Keys" on MySQL) are quoted as the schema's DDL quotes them.
bool WriteRow(const SyncTableDef& t, const QString& key, bool exists, const Row& values, int tag) {
    // A pass writes the same columns, in the same order, for every row of a table (the pull into
    // the mobile connection, the push into the company's): the statement's text is made once per
    // table, connection, shape and column count, and prepared once by the statement cache.
    static QHash<QString, QString> texts;
    const SqlDialect d = DialectOfTag(tag);
    const QString id = t.table + u'|' + QString::number(tag) + u'|' + QString::number(int(d)) +
                       (exists ? u'U' : u'I') +
                       QString::number(values.size()) + u'|' + SessionFirmPrefix;
    QString& sql = texts[id];
    if (sql.isEmpty()) {
        QStringList cols;
        for (const auto& [c, v] : values) cols << DdlName(c, d);
        if (exists) {
            sql = "UPDATE " + Tab(t.table) + " SET " + cols.join(" = ?, ") + " = ? WHERE " +
                  t.key + " = ?";
        } else {
            QStringList marks;
            for (int i = 0; i <= cols.size(); ++i) marks << "?";
            sql = "INSERT INTO " + Tab(t.table) + " (" + t.key + ", " + cols.join(", ") +
                  ") VALUES (" + marks.join(", ") + ")";
        }
    }
    QVariantList params;
    params.reserve(values.size() + 1);
    if (!exists) params << key;
    for (const auto& [c, v] : values) params << v;
    if (exists) params << key;
    return ExecSql(sql, params, tag) == 1;
}

void Report(SyncSession& s, const QString& text) {
    if (s.notice) s.notice(text);
}

// ---- Pull --------------------------------------------------------------------------------------

// The table read down the index of its synchronisation mark and key, named on SQLite, whose
// statistics take a mark that few rows bear for one that most do.
QString ByMark(const SyncTableDef& t, int tag) {
    return Tab(t.table) + IndexedBy(t.table, {"AktS", t.key}, tag);
}

// Marks the company rows changed since the synchronisation last carried them (inside the
// filter) with the session number. A failure is not fatal: the rows are carried later.
// The users' marks are spread first: a row changed since then is carried by the next run.
void MarkCompanyRows(const SyncTableDef& t, qint64 number, const SyncFilter& f) {
    SpreadChangeMarks(t.table, CompanyTag, ChangeMarkIndexedBy(t.table, CompanyTag));
    QVariantList params{number};
    params << f.params;
    ExecSql("UPDATE " + ByMark(t, CompanyTag) + " SET Wers = ?, AktS = 'N' WHERE AktS = 'T'" + f.sql,
            params, CompanyTag);
}

// The next batch of company rows after the mark: first those of the mark's own session number
// with greater keys, then those of greater session numbers; each read is one range of the
// (Wers, key) index.
bool NextCompanyBatch(const SyncTableDef& t, const ExchangeMark& m, const SyncFilter& f,
                      int size, QList<QSqlRecord>* rows) {
    rows->clear();
    const QStringList sql = SyncBatchStatements(t, f, size);
    for (int phase = 0; phase < 2 && rows->isEmpty(); ++phase) {
        QVariantList params{m.wers};
        // An empty key is bound as text, never as NULL.
        if (phase == 0) params << QVariant(m.key.isNull() ? QStringLiteral("") : m.key);
        params << f.params;
        TDataSet ds(CompanyTag);
        if (!OpenQuery(ds, sql[phase], params)) return false;
        for (; !ds.Eof(); ds.Next()) rows->append(ds.Record());
    }
    return true;
}

qint64 CountAfterMark(const SyncTableDef& t, const ExchangeMark& m, const SyncFilter& f) {
    QVariantList params{m.wers, m.key.isNull() ? QStringLiteral("") : m.key, m.wers};
    params << f.params;
    const QVariant v =
        QueryValue("SELECT COUNT(*) FROM " + Tab(t.table) + " WHERE ((Wers = ? AND " + t.key +
                       " > ?) OR (Wers > ? AND " + t.key + " > ''))" + f.sql,
                   params, CompanyTag);
    return v.isValid() ? v.toLongLong() : 0;
}

bool Advance(SyncSession& s, qint64 rows) {
    s.passDone += rows;
    if (s.passTotal > 0) {
        const int p = int(std::nearbyint(double(s.passDone) / double(s.passTotal) * 12.0));
        if (p > s.position) s.position = p;
    }
    if (s.progress && !s.progress(s.position, s.passDone, s.passTotal)) s.cancelled = true;
    return !s.cancelled;
}

// Reads the company rows after the mobile's mark into the mobile database, batch by batch.
bool PullAfterMark(const SyncTableDef& t, SyncSession& s, const SyncFilter& f) {
    ExchangeMark mark;
    if (!ReadExchangeMark(MarkPeer, t.table, &mark, MobileTag)) {
        s.error = LastExecError;
        return false;
    }
    s.passTotal = CountAfterMark(t, mark, f);
    s.passDone = 0;
    s.position = 0;
    if (s.progress && !s.progress(0, 0, s.passTotal)) {
        s.cancelled = true;
        return false;
    }
    QList<QSqlRecord> rows;
    QHash<QString, QSqlRecord> mobile;
    for (;;) {
        if (!NextCompanyBatch(t, mark, f, s.batchSize, &rows)) {
            s.error = LastExecError;
            return false;
        }
        if (rows.isEmpty()) return true;
        QStringList keys;
        for (const QSqlRecord& r : rows) keys << r.value(t.key).toString();
        if (!RowsByKey(t, keys, MobileTag, &mobile)) {
            s.error = LastExecError;
            return false;
        }
        // What the pull writes of a company row: nothing when the mobile row changed too and the
        // mobile's version wins.
        auto wanted = [&](const QSqlRecord& r, bool* exists) {
            const auto found = mobile.constFind(r.value(t.key).toString());
            *exists = found != mobile.constEnd();
            if (InstallationOnly(t, r)) return false;
            return !(*exists && !t.companyWinsPull && Pending(*found));
        };
        auto own = [&](const QSqlRecord& r) -> const QSqlRecord* {
            const auto found = mobile.constFind(r.value(t.key).toString());
            return found == mobile.constEnd() ? nullptr : &*found;
        };
        const QSqlRecord& last = rows.back();
        const ExchangeMark next{last.value("Wers").toLongLong(), last.value(t.key).toString()};
        int written = 0;
        bool batchOk = false;
        QString batchError;
        {
            // The batch and the mark that covers it in one transaction.
            Transaction tx(MobileTag);
            batchOk = tx.Started();
            for (const QSqlRecord& r : rows) {
                bool exists = false;
                if (!batchOk || !wanted(r, &exists)) continue;
                if (WriteRow(t, r.value(t.key).toString(), exists, ReceivedValues(t, r, own(r)), MobileTag))
                    ++written;
                else
                    batchOk = false;
            }
            batchOk = batchOk && WriteExchangeMark(MarkPeer, t.table, next, MobileTag) && tx.Commit();
            if (!batchOk) batchError = LastExecError;
        }
        if (!batchOk && !t.guardedPull) {
            s.error = batchError;
            return false;
        }
        if (!batchOk) {
            // Goods: row by row, a row that fails is reported with its code and warehouse and
            // the pull goes on.
            written = 0;
            for (const QSqlRecord& r : rows) {
                bool exists = false;
                if (!wanted(r, &exists)) continue;
                Transaction tx(MobileTag);
                if (tx.Started() &&
                    WriteRow(t, r.value(t.key).toString(), exists, ReceivedValues(t, r, own(r)), MobileTag) &&
                    tx.Commit()) {
                    ++written;
                    continue;
                }
                Report(s, LastExecError + " KOD=" + r.value("Kod").toString() +
                              " MAG=" + r.value("Mag").toString());
            }
            Transaction tx(MobileTag);
            if (!tx.Started() || !WriteExchangeMark(MarkPeer, t.table, next, MobileTag) ||
                !tx.Commit()) {
                s.error = LastExecError;
                return false;
            }
        }
        mark = next;
        s.passCount += written;
        if (!Advance(s, rows.size())) return false;
    }
}

// ---- Push --------------------------------------------------------------------------------------

bool PostLine(const QSqlRecord& line, bool reverse, QString* error) {
    SyncLineMovement m = LineMovement(line.value("PR").toString(), VariantRound3(line.value("il")),
                                      line.value("Anul").toString() == "T" ||
                                          line.value("KA").toString() == "0");
    if (reverse) m = {-m.receipt, -m.issue, -m.stock};
    if (m.receipt == 0 && m.issue == 0 && m.stock == 0) return true;
    if (!Fkontrol) {
        *error = "Brak usług wspólnych programu";
        return false;
    }
    const StockPosting p = Fkontrol->PostStockMovement(
        line.value("Mag").toString(), line.value("Kod").toString(), 0, m.receipt, m.issue, m.stock,
        VariantRoundPurchase(line.value("Cz")), line.value("Typ").toString(), "N", CompanyTag);
    if (p.outcome == PostingOutcome::Failed) {
        *error = p.Text;
        return false;
    }
    return true;
}

// The values of a line that decide its stock movement.
bool SameMovement(const QSqlRecord& a, const QSqlRecord& b) {
    auto text = [](const QSqlRecord& r, const char* c) { return r.value(c).toString(); };
    auto moves = [&](const QSqlRecord& r) {
        return text(r, "Anul") != "T" && text(r, "KA") != "0";
    };
    return text(a, "Mag") == text(b, "Mag") && text(a, "Kod") == text(b, "Kod") &&
           VariantRound3(a.value("il")) == VariantRound3(b.value("il")) &&
           (text(a, "PR") == "P") == (text(b, "PR") == "P") && text(a, "Typ") == text(b, "Typ") &&
           moves(a) == moves(b);
}

// Writes one mobile row into the company database; *written tells whether it counts.
bool PushRow(const SyncTableDef& t, SyncSession& s, const QSqlRecord& row,
             const QHash<QString, QSqlRecord>& company, bool* written, QString* error) {
    *written = false;
    const QString key = row.value(t.key).toString();
    const auto found = company.constFind(key);
    const bool exists = found != company.constEnd();
    if (InstallationOnly(t, row)) return true;
    Row values;
    for (const auto& [c, v] : CarriedValues(t, row, exists ? &*found : nullptr))
        if (c != "Wers") values.append({c, v});
    values.append({"Wers", s.number});
    values << MarksOfReceivedRow(ExchangeKind::Sync);
    switch (t.push) {
        case SyncPushMode::Never:
            return true;
        case SyncPushMode::NewOnly:
            if (exists || row.value("Anul").toString() == "T") return true;
            break;
        case SyncPushMode::Rows:
            // Changed in the company database after the pull marked the table: kept there.
            if (exists && Pending(*found)) return true;
            break;
        case SyncPushMode::Lines:
            if (!exists || !SameMovement(*found, row)) {
                if (exists && !PostLine(*found, true, error)) return false;
                if (!PostLine(row, false, error)) return false;
            }
            break;
    }
    if (!WriteRow(t, key, exists, values, CompanyTag)) {
        *error = LastExecError;
        return false;
    }
    *written = true;
    return true;
}

// Clears the mobile rows' own marks and gives them the session number.
bool MarkPushed(const SyncTableDef& t, const QStringList& keys, qint64 number) {
    if (keys.isEmpty()) return true;
    Transaction tx(MobileTag);
    if (!tx.Started()) return false;
    for (const QString& k : keys)
        if (UpdateRows(t.table, {{"AktS", "N"}, {"Wers", number}}, t.key + " = ?", {k},
                       MobileTag) != 1)
            return false;
    return tx.Commit();
}

}  // namespace

const QList<SyncTableDef>& SyncTableDefs() {
    static const QList<SyncTableDef> defs = MakeTableDefs();
    return defs;
}

const SyncTableDef* FindSyncTable(const QString& table) {
    for (const SyncTableDef& d : SyncTableDefs())
        if (d.table.compare(table, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

SyncSide SyncConflictWinner(const QString& table) {
    const SyncTableDef* d = FindSyncTable(table);
    return d && d->companyWinsPull ? SyncSide::Company : SyncSide::Mobile;
}

SyncFilter SyncFilterOf(const SyncTableDef& t, const QString& ruleKL, const QString& ruleDO,
                        const QString& user, const QString& usersAlias) {
    // The filtered columns are compared as expressions, so that the engine reads the batch
    // through the (Wers, key) index in its order, never through an index of the column followed
    // by a sort.
    auto col = [](const char* c) { return Concat({QString::fromLatin1(c), "''"}, CompanyTag); };
    switch (t.rule) {
        case SyncRule::None:
            return {};
        case SyncRule::Clients:
            if (ruleKL == "U") return {" AND " + col("UZ") + " = ?", {user}};
            if (ruleKL == "A")
                return {" AND " + col("OW") + " IN (SELECT Nazw FROM " + Tab("defs") +
                            " WHERE Pole = 'AKWUZ' AND Pole2 = ? AND Anul <> 'T')",
                        {user}};
            return {};
        case SyncRule::Documents:
            if (ruleDO == "U") return {" AND " + col("UZ") + " = ?", {user}};
            return {};
        case SyncRule::Records:
            if (ruleDO == "U")
                return {" AND (" + col("UZ") + " = ? OR " + col("IDo") + " = ? OR " + col("IDo") +
                            " = '')",
                        {user, user}};
            return {};
        case SyncRule::Users:
            if (!usersAlias.isEmpty()) return {" AND " + col("Alias") + " = ?", {usersAlias}};
            return {};
    }
    return {};
}

QStringList SyncBatchStatements(const SyncTableDef& t, const SyncFilter& f, int size) {
    // The engines that take an index hint read through the (Wers, key) index even on a table
    // whose statistics would suggest another path.
    QString hint;
    if (const TableDef* def = FindTable(t.table)) {
        for (const IndexDef& i : def->indexes) {
            if (i.columns.size() != 2 || i.columns[0].compare("Wers", Qt::CaseInsensitive) != 0 ||
                i.columns[1].compare(t.key, Qt::CaseInsensitive) != 0)
                continue;
            const QString name = IndexName(*def, i, SessionFirmPrefix);
            const SqlDialect d = DialectOfTag(CompanyTag);
            if (d == SqlDialect::MySql) hint = " FORCE INDEX (" + name + ")";
            if (d == SqlDialect::SQLite) hint = " INDEXED BY " + name;
        }
    }
    const QString head = "SELECT TOP " + QString::number(size) + " * FROM " + Tab(t.table) + hint;
    return {head + " WHERE Wers = ? AND " + t.key + " > ?" + f.sql + " ORDER BY Wers, " + t.key,
            head + " WHERE Wers > ? AND " + t.key + " > ''" + f.sql + " ORDER BY Wers, " + t.key};
}

QString FormatPassCount(int count) {
    if (count == 0) return {};
    return "(<FONT COLOR=\"#663300\"><b>" + QString::number(count) + "</b></FONT>)";
}

SyncLineMovement LineMovement(const QString& pr, double quantity, bool cancelled) {
    if (cancelled) return {};
    const double q = VariantRound3(quantity);
    if (pr == "P") return {q, 0, q};
    return {0, q, -q};
}

bool SyncPull(const SyncTableDef& t, SyncSession& s) {
    s.passCount = 0;
    if (s.addStatus) s.addStatus(t.pullStart, t.pullImage);
    const SyncFilter f = SyncFilterOf(t, s.ruleKL, s.ruleDO, s.user, s.usersAlias);
    MarkCompanyRows(t, s.number, f);
    const bool ok = PullAfterMark(t, s, f);
    if (ok && s.replaceStatus) s.replaceStatus(t.word + FormatPassCount(s.passCount) + "<-", t.endImage);
    return ok;
}

bool SyncPush(const SyncTableDef& t, SyncSession& s) {
    s.passCount = 0;
    if (s.addStatus) s.addStatus(t.pushStart, t.pushImage);
    auto finish = [&] {
        if (s.replaceStatus)
            s.replaceStatus(t.word + FormatPassCount(s.passCount) + "->", t.endImage);
    };
    if (t.push == SyncPushMode::Never) {
        finish();
        return true;
    }
    if (!SpreadChangeMarks(t.table, MobileTag, ChangeMarkIndexedBy(t.table, MobileTag))) {
        s.error = LastExecError;
        return false;
    }
    QString after = QStringLiteral("");  // the last key handled (text, never NULL)
    for (;;) {
        QList<QSqlRecord> rows;
        {
            TDataSet ds(MobileTag);
            if (!OpenQuery(ds,
                           "SELECT TOP " + QString::number(s.batchSize) + " * FROM " +
                               ByMark(t, MobileTag) + " WHERE AktS = 'T'"
                               " AND (Akt IS NULL OR Akt <> '$') AND " + t.key +
                               " > ? ORDER BY " + t.key,
                           {after})) {
                s.error = LastExecError;
                return false;
            }
            for (; !ds.Eof(); ds.Next()) rows.append(ds.Record());
        }
        if (rows.isEmpty()) break;
        after = rows.back().value(t.key).toString();
        QStringList keys;
        for (const QSqlRecord& r : rows) keys << r.value(t.key).toString();
        QHash<QString, QSqlRecord> company;
        if (!RowsByKey(t, keys, CompanyTag, &company)) {
            s.error = LastExecError;
            return false;
        }
        // The batch in one transaction of the company database; when a row fails, the batch is
        // written again row by row, and a row that still fails is reported and stays marked.
        QStringList done;
        int written = 0;
        bool batchOk = false;
        {
            Transaction tx(CompanyTag);
            if (tx.Started()) {
                batchOk = true;
                for (const QSqlRecord& r : rows) {
                    bool w = false;
                    QString error;
                    if (!PushRow(t, s, r, company, &w, &error)) {
                        batchOk = false;
                        break;
                    }
                    written += w ? 1 : 0;
                }
                batchOk = batchOk && tx.Commit();
            }
        }
        if (batchOk) {
            done = keys;
        } else {
            written = 0;
            for (const QSqlRecord& r : rows) {
                Transaction tx(CompanyTag);
                bool w = false;
                QString error;
                if (!tx.Started() || !PushRow(t, s, r, company, &w, &error) || !tx.Commit()) {
                    if (error.isEmpty()) error = LastExecError;
                    Report(s, error);
                    continue;
                }
                written += w ? 1 : 0;
                done << r.value(t.key).toString();
            }
        }
        if (!MarkPushed(t, done, s.number)) {
            s.error = LastExecError;
            return false;
        }
        s.passCount += written;
        if (s.progress && !s.progress(s.position, s.passDone, s.passTotal)) {
            s.cancelled = true;
            return false;
        }
    }
    finish();
    if (t.push == SyncPushMode::Lines) {
        if (s.passCount >= 1) return SyncFinalizeGoods(s);
        if (s.addStatus) s.addStatus("finalizacja...", 53);
    }
    return true;
}

bool SyncFinalizeGoods(SyncSession& s) {
    const SyncTableDef* goods = FindSyncTable("towary");
    MarkCompanyRows(*goods, s.number + 1, {});
    if (s.addStatus) s.addStatus("Finalizuje...", 53);
    const bool ok = PullAfterMark(*goods, s, {});
    if (ok && s.replaceStatus) s.replaceStatus(" finalizacja" + FormatPassCount(s.passCount), 23);
    return ok;
}

bool RunSyncPasses(SyncSession& s) {
    for (const SyncTableDef& t : SyncTableDefs()) {
        if (!SyncPull(t, s)) return false;
        if (t.push == SyncPushMode::Never && SynchronisedFirm) continue;
        if (!SyncPush(t, s)) return false;
    }
    return true;
}

}  // namespace trovela
