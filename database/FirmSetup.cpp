#include "database/FirmSetup.h"
#include "database/VatRateRows.h"

#include <QDate>
#include <QSet>
#include <functional>
#include <optional>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/StocktakingTabs.h"
#include "database/Ddl.h"
#include "database/LiveSchema.h"
#include "database/ListChanges.h"
#include "database/ListPositions.h"
#include "database/SearchIndex.h"
#include "database/Triggers.h"

namespace trovela {

namespace {

// MySQL commits every DDL statement by itself; the other engines keep DDL in the transaction
// (Firebird applies it at commit, so nothing made inside may be used before).
bool DdlInTransaction(SqlDialect d) { return d != SqlDialect::MySql; }

bool CheckConnection(int tag) {
    if (DbOfTag(tag).isOpen()) return true;
    LastExecError = "Brak połączenia z bazą danych";
    return false;
}

bool CheckPrefix(const QString& prefix) {
    const QString why = FirmPrefixProblem(prefix);
    if (why.isEmpty()) return true;
    LastExecError = why;
    return false;
}

// A statement of the set-up: run, and on failure recorded with the database's text.
bool Run(const QString& sql, const QVariantList& params, int tag, SchemaReport& r) {
    if (ExecSql(sql, params, tag)) return true;
    r.failures << sql + ": " + LastExecError;
    return false;
}

bool NeedsWidening(const ColumnDef& declared, const LiveColumn& live) {
    if (live.type != ColType::Text) return false;
    if (declared.type == ColType::Memo) return true;
    return declared.type == ColType::Text && live.size > 0 && live.size < declared.size;
}

bool IsRowStateWithDefault(const ColumnDef& c) {
    const QString n = c.name.toLower();
    return n == "akt" || n == "anul" || n == "wers";
}

QVariant RowStateDefault(const ColumnDef& c) {
    const QString n = c.name.toLower();
    if (n == "akt") return QString("T");
    if (n == "anul") return QString("N");
    return 0;
}

// Makes the live tables match the schema for the prefix: creates missing tables with their
// indexes, adds missing columns, widens narrow texts, all in one transaction where the engine has
// DDL transactions; then fills the row-state columns just added to existing rows and creates the
// missing indexes of existing tables one by one (data may forbid a unique one). An index that
// cannot be made stops the work only when indexFailuresStop.
bool CompleteStructure(const QList<const TableDef*>& tables, const QString& prefix, int tag,
                       SchemaReport& r, bool indexFailuresStop, QSet<QString>* added) {
    const SqlDialect d = DialectOfTag(tag);
    QStringList names;
    for (const TableDef* t : tables) names << PhysicalTableName(*t, prefix);
    LiveSchema live;
    if (!live.Read(tag, names)) {
        r.failures << "odczyt struktury bazy: " + LastExecError;
        return false;
    }

    struct IndexJob {
        QString sql, name;
    };
    QList<IndexJob> indexJobs;
    QList<std::pair<QString, QVariant>> fills;  // UPDATE statement and its value
    {
        std::optional<Transaction> tx;
        if (DdlInTransaction(d)) {
            tx.emplace(tag);
            if (!tx->Started()) return false;
        }
        for (const TableDef* t : tables) {
            const QString phys = PhysicalTableName(*t, prefix);
            const LiveTable* lt = live.Table(phys);
            if (!lt) {
                if (!Run(CreateTableSql(*t, prefix, d, true), {}, tag, r)) return false;
                r.createdTables << phys;
                for (const IndexDef& i : t->indexes) {
                    if (IndexServedByAnother(*t, i, d)) continue;
                    if (d != SqlDialect::MySql &&
                        !Run(CreateIndexSql(*t, i, prefix, d), {}, tag, r))
                        return false;
                    r.createdIndexes << IndexName(*t, i, prefix);
                }
                continue;
            }
            for (const ColumnDef& c : t->columns) {
                const LiveColumn* lc = lt->Column(c.name);
                if (!lc) {
                    if (!Run(AddColumnSql(*t, c, prefix, d), {}, tag, r)) return false;
                    r.addedColumns << phys + "." + c.name;
                    if (added) added->insert((t->name + "." + c.name).toLower());
                    if (IsRowStateWithDefault(c))
                        fills << std::pair{"UPDATE " + phys + " SET " + c.name + " = ? WHERE " +
                                               c.name + " IS NULL",
                                           RowStateDefault(c)};
                } else if (NeedsWidening(c, *lc)) {
                    const QString sql = WidenColumnSql(*t, c, prefix, d);
                    if (sql.isEmpty()) continue;
                    if (!Run(sql, {}, tag, r)) return false;
                    r.widenedColumns << phys + "." + c.name;
                }
            }
            // An index is there when one runs over its columns in their directions, or when
            // one of its name is: a server that keeps one direction only (MySQL before 8,
            // MariaDB before 10.8) lists the descending entries it was given as ascending.
            for (const IndexDef& i : t->indexes)
                if (!IndexServedByAnother(*t, i, d) && !lt->IndexOn(LiveIndexColumns(i, d)) &&
                    !lt->IndexNamed(IndexName(*t, i, prefix)))
                    indexJobs << IndexJob{CreateIndexSql(*t, i, prefix, d),
                                          IndexName(*t, i, prefix)};
        }
        if (tx && !tx->Commit()) {
            r.failures << "zatwierdzenie zmian struktury: " + LastExecError;
            return false;
        }
    }
    for (const auto& [sql, value] : fills)
        if (!Run(sql, {value}, tag, r)) return false;
    for (const IndexJob& job : indexJobs) {
        if (Run(job.sql, {}, tag, r)) {
            r.createdIndexes << job.name;
        } else if (indexFailuresStop) {
            return false;
        }
    }
    // The trigram indexes of the searched tables; without one the searches read the table.
    bool searched = false;
    for (const TableDef* t : tables) searched = searched || IsSearchedTable(t->name);
    if (searched) CompleteSearchIndexes(prefix, tag, r);
    // The counts of the changes the long lists' kept positions are checked against.
    bool counted = false;
    for (const TableDef* t : tables)
        counted = counted || ListCountedTables().contains(t->name, Qt::CaseInsensitive);
    if (counted) {
        CompleteListChanges(prefix, tag, r);
        // The positions read of their orders and the moves of their rows, by which they are
        // trusted in a later session and mended after another station's commit.
        CompleteListPositions(prefix, tag, r);
    }
    LastExecError.clear();
    return true;
}

QList<const TableDef*> AllTables() {
    QList<const TableDef*> out = SharedTables();
    out << FirmTables();
    return out;
}

// ---------------------------------------------------------------------------------------------
// Data steps of the upgrade. Each runs in its own transaction; the statements use the physical
// table name given and bound values only.

// Drops the plain (not unique) indexes of the table that run over exactly these columns, where
// the database has them.
bool DropIndexesOn(const QString& t, int tag, const QList<QStringList>& indexes) {
    LiveSchema live;
    if (!live.Read(tag, {t})) return false;
    const LiveTable* lt = live.Table(t);
    if (!lt) return true;
    const SqlDialect d = DialectOfTag(tag);
    for (const QStringList& columns : indexes) {
        const LiveIndex* i = lt->IndexOn(columns);
        if (!i || i->unique) continue;
        const QString drop = d == SqlDialect::MySql || d == SqlDialect::MsSql || d == SqlDialect::Odbc
                                 ? "DROP INDEX " + i->name + " ON " + t
                                 : "DROP INDEX " + i->name;
        if (ExecSql(drop, {}, tag) != 1) return false;
    }
    return true;
}

struct DataStep {
    int number;
    QString table;
    QString triggerColumn;  // the step also runs when the upgrade has just added this column
    std::function<bool(const QString& table, int tag)> run;
};

const QList<DataStep>& DataSteps() {
    static const QList<DataStep> steps = {
        // Supplier orders written before the kind column: every one is an order to a supplier.
        {30, "zamz", "Ro",
         [](const QString& t, int tag) {
             return ExecSql("UPDATE " + t + " SET Ro = ? WHERE Ro IS NULL OR Ro = ''", {"ZAZ"},
                            tag) == 1;
         }},
        // Customer documents written before the kind column: every one is an offer.
        {31, "zams", "Ro",
         [](const QString& t, int tag) {
             return ExecSql("UPDATE " + t + " SET Ro = ? WHERE Ro IS NULL OR Ro = ''", {"o"},
                            tag) == 1;
         }},
        // Reminders due more than four days before the day of the upgrade are marked done.
        {49, "kom", "",
         [](const QString& t, int tag) {
             const QString before = QDate::currentDate().addDays(-4).toString("yyyyMMdd");
             return ExecSql("UPDATE " + t +
                                " SET Ro = ? WHERE (Ro IS NULL OR Ro = '') AND "
                                "DatO < ?",
                            {"T", before}, tag) == 1;
         }},
        // Warehouse documents written before the column that says what their Wart holds: the
        // stocktaking's receipts and issues keep its value, the editors' their total quantity.
        {124, "dok", "WartRodz",
         [](const QString& t, int tag) {
             const QString unmarked = " WHERE (WartRodz IS NULL OR WartRodz = '') AND Typ IN "
                                      "('PW', 'RW', 'MM')";
             return ExecSql("UPDATE " + t + " SET WartRodz = ?" + unmarked + " AND Alias = ?",
                            {"W", "Inwentaryzacja"}, tag) == 1 &&
                    ExecSql("UPDATE " + t + " SET WartRodz = ?" + unmarked, {"I"}, tag) == 1;
         }},
        // The document lines' indexes that another one leads with, and the date's index that
        // the date, rate label and state one replaces, dropped where the database has them.
        {126, "spec", "",
         [](const QString& t, int tag) {
             return DropIndexesOn(t, tag, {{"IDf"}, {"IDwz"}, {"Kod", "PR"}, {"Data"}});
         }},
        // The sales documents' due-date, sale-date and issue-date indexes that wider ones over
        // the same leading columns replace (the desktop's counts and sums run in those alone).
        {129, "faktury", "",
         [](const QString& t, int tag) {
             return DropIndexesOn(t, tag,
                                  {{"Tpl"}, {"DSp"}, {"DWy", "Tpl", "Wart", "Zap", "Typ", "Anul"}});
         }},
        // The purchases' due-date index, which one carrying the payment columns replaces.
        {130, "zakupy", "", [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"Tpl"}}); }},
        // The payments' client order index, which one carrying the cancelled mark replaces.
        {133, "platn", "",
         [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"Alias", "Data", "NrR", "ID"}}); }},
        // The customer documents' kind and state index, which one carrying the date and the
        // cancelled mark replaces.
        {140, "zams", "", [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"Ro", "Stan"}}); }},
        // The stocktaking lines' code order index, which one carrying the tabs' columns replaces.
        {141, "inwent", "",
         [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"DoID", "Kod", "ID"}}); }},
        // The supplier orders' supplier index, which one carrying the list's order and
        // conditions replaces.
        {143, "zamz", "", [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"Alias"}}); }},
        // The sales documents' kind and client index, which one in the client lists' order with
        // the cancelled mark replaces (Firebird, which makes no index of mixed directions, has
        // their client index).
        {147, "faktury", "",
         [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"Typ", "Alias"}}); }},
        // The clients' group and name indexes, which ones ending with the ID, in the lists'
        // orders, replace (MariaDB keeps the names' own: they are its search forms' indexes).
        {148, "klienci", "",
         [](const QString& t, int tag) {
             if (DialectOfTag(tag) == SqlDialect::MySql) return DropIndexesOn(t, tag, {{"Gr"}});
             return DropIndexesOn(t, tag, {{"Gr"}, {"Alias"}, {"Nazw"}});
         }},
        // The payments' channel and report index, which one in the report lists' order replaces.
        {149, "platn", "",
         [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"KB", "RapK"}}); }},
        // The stocktaking lines' sheet and name order indexes, which ones carrying the tabs'
        // columns replace.
        {149, "inwent", "",
         [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"DoID", "Ark", "Poz"}, {"DoID", "Nazw", "ID"}}); }},
        // The sales documents' due-date index, which one carrying the issue day replaces, and the
        // easy list's order index, which one carrying the payment columns replaces.
        {149, "faktury", "",
         [](const QString& t, int tag) {
             return DropIndexesOn(t, tag, {{"Tpl", "Wart", "Zap", "Typ", "Anul"}, {"DWy DESC", "Nr DESC", "ID DESC"}});
         }},
        // The triggers of the desktop's sums made again under their new names, which mark no
        // write that changes no sum (a draft's), those of before dropped; the sums they kept
        // stay. A firm that had none makes them at its first reading of the sums.
        {151, "pulznaki", "",
         [](const QString& t, int tag) {
             bool ready = false;
             return MakeDaySumsTriggers(t.chopped(QString("pulznaki").size()), tag, &ready, true);
         }},
        // The payment calendar's sums kept beside the payments due: the sums are counted anew at
        // their next reading.
        {152, "pulznaki", "",
         [](const QString& t, int tag) { return ExecSql("DELETE FROM " + t + " WHERE ID = ?", {"#"}, tag) != 0; }},
        // The goods' and the clients' one-column indexes, which ones ending with the ID, in the
        // lists' orders, replace (MariaDB keeps those of a search form's column: they are its
        // search forms' indexes).
        {153, "towary", "",
         [](const QString& t, int tag) {
             if (DialectOfTag(tag) == SqlDialect::MySql) return true;
             return DropIndexesOn(t, tag, {{"Nazw"}, {"Kat"}});
         }},
        {153, "klienci", "",
         [](const QString& t, int tag) {
             if (DialectOfTag(tag) == SqlDialect::MySql) return true;
             return DropIndexesOn(t, tag, {{"Mias"}, {"NIP"}, {"Ulic"}});
         }},
        // The stocktaking lines' tab, written with their quantities from now on, set for the
        // lines of before.
        {155, "inwent", "Zakl",
         [](const QString& t, int tag) { return ExecSql(StocktakingTabsSetSql(t), {}, tag) == 1; }},
        // The letters' list order index, which one carrying the kind and the cancelled mark
        // replaces (the lists' counts read it alone).
        {157, "wind", "",
         [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"DoID", "Data DESC", "NrR DESC", "ID"}}); }},
        // The records' kind and day index, which one carrying the ledger's key, cancelled mark and
        // amounts replaces.
        {158, "ewid", "", [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"Ro", "Data", "ik"}}); }},
        // The clients' alias order index, which one carrying the cancelled mark replaces.
        {160, "klienci", "",
         [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"Alias", "ID"}}); }},
        // The service orders' status page and client order indexes, which ones in the list's
        // orders carrying the cancelled mark (and the client search's columns) replace.
        {161, "dok", "",
         [](const QString& t, int tag) {
             return DropIndexesOn(t, tag, {{"Typ", "status", "Dwy", "Nr"}, {"Typ", "Nazw"}});
         }},
        // The transport orders' client's order index and the deposit register's client,
        // registration and telephone ones, which ones ending with the key and carrying the
        // cancelled mark (and the deposit's state) replace (the number's stays: the goods
        // issues' list names it).
        {162, "dok", "",
         [](const QString& t, int tag) {
             return DropIndexesOn(t, tag, {{"Typ", "RejPAR"}});
         }},
        {162, "ewid", "",
         [](const QString& t, int tag) {
             return DropIndexesOn(t, tag, {{"Ro", "Alias"}, {"Ro", "Nr"}, {"Ro", "Str2"}});
         }},
        // The goods' kind and code index, which one ending with the ID replaces, and the
        // contacts' representative index, which one in the list's order replaces.
        {163, "towary", "",
         [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"TU", "Kod"}}); }},
        {163, "bok", "",
         [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"uz"}}); }},
        // The search indexes of the service and transport orders and of the deposits, over the
        // rows of those kinds alone: made and filled with the structure above, and here again
        // where that failed (a failure there does not stop the upgrade).
        {164, "dok", "",
         [](const QString& t, int tag) {
             SchemaReport report;
             return CompleteSearchIndexes(t.chopped(QString("dok").size()), tag, report);
         }},
        // The document lines' order index, which one carrying what the VAT registers sum of the
        // lines replaces.
        {165, "spec", "",
         [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"IDf", "Poz"}}); }},
        // The transport orders' cargo index and the deposit register's item one, which ones in
        // the lists' orders carrying the cancelled mark (and the status, the deposit's state)
        // replace.
        {167, "dok", "",
         [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"Typ", "RejPRO"}}); }},
        {167, "ewid", "",
         [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"Ro", "Okaz"}}); }},
        // Firebird: the transport orders' and deposits' trigrams kept in the searched columns'
        // order as well, made with the structure above and here again where that failed.
        {172, "dok", "",
         [](const QString& t, int tag) {
             SchemaReport report;
             return CompleteSearchIndexes(t.chopped(QString("dok").size()), tag, report);
         }},
        // The purchase register's order index, which one carrying the cancelled mark replaces.
        {173, "zakupy", "",
         [](const QString& t, int tag) {
             return DropIndexesOn(t, tag, {{"Dwy DESC", "Nr DESC", "ID DESC"}});
         }},
        // SQLite: the payments' changes counted, and the positions of the long lists' orders
        // kept between sessions with the moves of their rows, made with the structure above and
        // here again where that failed.
        {174, "platn", "",
         [](const QString& t, int tag) {
             SchemaReport report;
             const QString prefix = t.chopped(QString("platn").size());
             return CompleteListChanges(prefix, tag, report) &&
                    CompleteListPositions(prefix, tag, report);
         }},
        // The payments' date page order index, which the one carrying the cancelled mark
        // replaces, and the purchases' period index, which the one carrying what the register's
        // sums read replaces.
        {182, "platn", "",
         [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"Data", "NrR", "ID"}}); }},
        {182, "zakupy", "", [](const QString& t, int tag) { return DropIndexesOn(t, tag, {{"Dwy"}}); }},
        // The document lines' card, kind and period indexes, which ones carrying what the
        // reorder analysis sums replace.
        {182, "spec", "",
         [](const QString& t, int tag) {
             return DropIndexesOn(t, tag, {{"Kod", "Mag", "PR", "Data"}, {"Kod", "PR", "Data"}});
         }},
    };
    return steps;
}

bool StoreVersion(int version, const QString& prefix, int tag, SchemaReport& r) {
    return Run("UPDATE firmy SET WersBaza = ? WHERE LOWER(Alias) = ?", {version, prefix}, tag, r);
}

struct SeedRow {
    QString id, pole, pole2, nazw, nazw2;
    int n1 = 0;
    double f1 = 0;
    int n2 = 0;
    double f2 = 0;
};

QList<SeedRow> DefaultDictionaryRows() {
    // The VAT rates in force (23, 8, 5, 0, ZW, NP); the reduced 6 % of before 2011 stays for old
    // documents only (N2 1: not offered for new lines, see Tdane), and the pre-2010 rates 22 % and
    // 7 % are not offered in the purchase combos (RRVAT 100) until the user switches them on.
    QList<SeedRow> rows = {
        {"SV2", "SV", "T", VatLabelBasic, "Stawka podstawowa", 2, 23},
        {"SV1", "SV", "N", VatLabelPreferential, "Stawka preferencyjna", 1, 8},
        {"SV5", "SV", "N", "5%", "Stawka obniżona", 4, 5},
        {"SV0", "SV", "N", "0%", "Stawka zerowa", 0, 0},
        {"SV3ZW", "SV", "N", "ZW", "Stawka zwolniona", 3, 0},
        {"SV3NP", "SV", "N", "NP", "Stawka zwolniona", 3, 0},
        {"SV4", "SV", "N", "6%", "Stawka obniżona", 4, 6, kVatRateOutOfForce},
        {"RRVAT", "RRVAT", "", "7", "", 100, 100},
    };
    // One register per document kind: key "RF" + kind index, symbol, kind.
    const QList<std::tuple<int, QString, QString>> registers = {
        {0, "FV", "VAT"},   {2, "FE", "EXP"},   {3, "FZA", "VZA"},  {4, "FKO", "VKO"},
        {5, "FM", "RMA"},   {6, "FK", "KOR"},   {7, "RA", "RAC"},   {8, "PAR", "PAR"},
        {9, "ZAT", "ZAT"},  {12, "KZ", "KZ"},   {13, "RK", "RK"},   {14, "WB", "WB"},
        {15, "KP", "KP"},   {16, "KW", "KW"},   {17, "BP", "BP"},   {18, "BW", "BW"},
        {19, "OF", "OF"},   {20, "ZAS", "ZAS"}, {21, "ZAZ", "ZAZ"}, {22, "WZ", "WZ"},
        {23, "PW", "PW"},   {24, "RW", "RW"},   {25, "NO", "NO"},   {26, "NKO", "NKO"},
        {27, "TAX", "TAX"},
    };
    for (const auto& [index, symbol, kind] : registers)
        rows << SeedRow{"RF" + QString::number(index), "RF", "T", symbol, kind, index, 0};
    const QStringList units = {"szt", "mb", "m2", "m3", "kg"};
    for (int i = 0; i < units.size(); ++i)
        rows << SeedRow{
            "JM" + QString::number(i + 1), "JM", i == 0 ? "T" : "N", units[i], "", 0, 0};
    const QStringList forms = {"Przelew", "Gotówka", "Karta płatnicza", "Przedpłata"};
    for (int i = 0; i < forms.size(); ++i)
        rows << SeedRow{
            "FP" + QString::number(i + 1), "FP", i == 0 ? "T" : "N", forms[i], "", 0, 0};
    rows << SeedRow{"MG1", "MG", "N", "1", "Magazyn nr 1", 0, 0};
    return rows;
}

QList<SeedRow> DefaultCurrencyRows() {
    return {
        {"SW1", "SW", "T", "złoty polski", "PLN", 1, 0},
        {"SW2", "SW", "N", "Euro", "EUR", 1, 0},
        {"SW3", "SW", "N", "Dolar amerykański", "USD", 1, 0},
    };
}

// Appends the rows whose key is not in the table yet; answers false on a failing statement.
bool InsertMissing(const QString& defs, const QList<SeedRow>& rows, int tag) {
    for (const SeedRow& s : rows) {
        const QVariant n =
            QueryValue("SELECT COUNT(*) FROM " + defs + " WHERE ID = ?", {s.id}, tag);
        if (!n.isValid()) return false;
        if (n.toInt() > 0) continue;
        if (!ExecSql("INSERT INTO " + defs +
                         " (ID, Pole, Pole2, Nazw, Nazw2, N1, F1, N2, F2, Akt, Anul, Wers) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {s.id, s.pole, s.pole2, s.nazw, s.nazw2, s.n1, s.f1, s.n2, s.f2, "T", "N",
                      0},
                     tag))
            return false;
    }
    return true;
}

bool SeedRows(const QString& prefix, const QList<SeedRow>& rows, int tag) {
    if (!CheckConnection(tag) || !CheckPrefix(prefix)) return false;
    const QString defs = prefix.trimmed().toLower() + "defs";
    Transaction tx(tag);
    if (!tx.Started()) return false;
    if (!InsertMissing(defs, rows, tag)) return false;
    return tx.Commit();
}

}  // namespace

bool RunStatementsTogether(const QStringList& statements, const QString& what, int tag,
                           SchemaReport& r) {
    Transaction tx(tag);
    bool done = tx.Started();
    for (const QString& sql : statements) {
        if (!done) break;
        if (!ExecSql(sql, {}, tag)) {
            r.failures << sql + ": " + LastExecError;
            done = false;
        }
    }
    if (done && !tx.Commit()) {
        r.failures << what + ": " + LastExecError;
        done = false;
    }
    if (!done) tx.Rollback();
    return done;
}

bool CreateFirmyTable(int tag, SchemaReport* report) {
    if (!CheckConnection(tag)) return false;
    SchemaReport local;
    SchemaReport& r = report ? *report : local;
    const TableDef* firmy = FindTable("firmy");
    Q_ASSERT(firmy);
    return CompleteStructure({firmy}, {}, tag, r, true, nullptr);
}

bool CreateFirmTables(const QString& prefix, int tag, SchemaReport* report) {
    if (!CheckConnection(tag) || !CheckPrefix(prefix)) return false;
    SchemaReport local;
    SchemaReport& r = report ? *report : local;
    return CompleteStructure(AllTables(), prefix.trimmed().toLower(), tag, r, true, nullptr);
}

bool SeedDefaultDictionaries(const QString& prefix, int tag) {
    return SeedRows(prefix, DefaultDictionaryRows(), tag);
}

bool EnsureDefaultCurrencies(const QString& prefix, int tag) {
    if (!CheckConnection(tag) || !CheckPrefix(prefix)) return false;
    const QString defs = prefix.trimmed().toLower() + "defs";
    const QVariant n = QueryValue("SELECT COUNT(*) FROM " + defs + " WHERE ID = ?", {"SW1"}, tag);
    if (!n.isValid()) return false;
    if (n.toInt() > 0) return true;
    return SeedRows(prefix, DefaultCurrencyRows(), tag);
}

bool PreUpgradeFirmTablesAdo(int, const QString& prefix, int) { return CheckPrefix(prefix); }

bool UpgradeFirmTables(int version, const QString& prefix, int tag, SchemaReport* report) {
    if (!CheckConnection(tag) || !CheckPrefix(prefix)) return false;
    if (version >= CurrentSchemaVersion) return true;
    const QString p = prefix.trimmed().toLower();
    SchemaReport local;
    SchemaReport& r = report ? *report : local;
    QSet<QString> added;
    if (!CompleteStructure(AllTables(), p, tag, r, false, &added)) return false;

    for (const DataStep& step : DataSteps()) {
        const bool triggered = !step.triggerColumn.isEmpty() &&
                               added.contains((step.table + "." + step.triggerColumn).toLower());
        if (step.number <= version && !triggered) continue;
        const TableDef* t = FindTable(step.table);
        Q_ASSERT(t);
        {
            Transaction tx(tag);
            const bool ok = tx.Started() && step.run(PhysicalTableName(*t, p), tag) && tx.Commit();
            if (!ok) r.failures << QString("krok %1: %2").arg(step.number).arg(LastExecError);
        }
        r.dataSteps << step.number;
        StoreVersion(std::max(step.number, version), p, tag, r);
    }
    if (!StoreVersion(CurrentSchemaVersion, p, tag, r)) return false;
    LastExecError.clear();
    return true;
}

int StoredSchemaVersion(const QString& prefix, int tag) {
    const QVariant v = QueryValue("SELECT WersBaza FROM firmy WHERE LOWER(Alias) = ?",
                                  {prefix.trimmed().toLower()}, tag);
    if (!v.isValid()) return 1;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : 1;
}

bool CreateDefaultFirm(int tag) {
    if (!CreateFirmyTable(tag)) return false;
    const QString alias = DefaultFirmAlias;
    const QVariant n =
        QueryValue("SELECT COUNT(*) FROM firmy WHERE LOWER(Alias) = ?", {alias}, tag);
    if (!n.isValid()) return false;
    if (n.toInt() == 0 &&
        !ExecSql("INSERT INTO firmy (ID, NS, Alias, Hasl, WersBaza, Akt, Anul, Wers) VALUES "
                 "(?, ?, ?, ?, ?, ?, ?, ?)",
                 {NewRecordId("F"), alias, alias, alias, 1, "T", "N", 0}, tag))
        return false;
    if (!CreateFirmTables(alias, tag) || !SeedDefaultDictionaries(alias, tag)) return false;
    return UpgradeFirmTables(StoredSchemaVersion(alias, tag), alias, tag);
}

QList<int> DataStepNumbers() {
    QList<int> out;
    for (const DataStep& s : DataSteps()) out << s.number;
    return out;
}

}  // namespace trovela
