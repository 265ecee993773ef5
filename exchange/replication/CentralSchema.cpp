/*
 * Builds and applies the numbered schema steps that bring the central server's database to the
 * shape the replication works with. The table definitions and small SQL builders produce lists of
 * statements, CentralSchemaSteps puts those lists in version order, and UpgradeCentralSchema runs
 * the ones above the database's present version. Nothing here wraps a step in a transaction. A
 * step can therefore stop halfway and be run again from its first statement, so its statements
 * must tolerate finding their own work done. Progress is kept in firmy.WersBaza, written after
 * each finished step. Widening statements are the exception to the fixed SQL: their text is made
 * during the run from the column types the server reports.
 */
#include "exchange/replication/CentralSchema.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include "exchange/replication/CentralConnection.h"
#include "exchange/replication/ReplicaTables.h"

namespace trovela {

namespace {

// The tables the steps create: columns (the key first), a table whose columns are another's, and
// the indexes as "name(col,col)", "!" in front of a unique one.
struct CentralTableDef {
    // Lookups ignore case, but the SQL uses the name as spelled here.
    const char* name;
    // Commas separate the columns, and the first word of the string becomes the primary key, so
    // moving another column to the front would change the key of newly created tables.
    const char* columns;
    // An empty string means the table has its own columns. The reference is followed once only, so
    // the table named here must have columns of its own.
    const char* sameAs;
    // Entries are split at spaces, so there must be no space inside the parentheses:
    // "iid(DoID,Ark,Poz)" is one entry.
    const char* indexes;
};

// These are the shapes at creation, which later steps extend. Editing an entry does not alter a
// table that a server already has, so a new column needs a step of its own. The zams entry shows
// the order at work: it still has IDodb and no IDk, so its index zamsk answers 1072 on a new
// table, and step 36 makes that index once IDk exists. Types written as float reach the server as
// double through Wide.
const CentralTableDef kTables[] = {
    {"dok",
     "ID varchar(50), Typ varchar(10), IDk varchar(50), RejPAR varchar(50), "
     "RejWZ varchar(50), RejBOK varchar(50), RejOF varchar(50), RejZS varchar(50), "
     "RejPRO varchar(50), Alias varchar(50), Alodb varchar(50), Odb varchar(250), "
     "Gr varchar(50), Nr int, Rej varchar(20), Rok varchar(10), Mc varchar(10), "
     "NrR varchar(50), DWy varchar(20), DSp varchar(20), Fp varchar(50), Dni int, "
     "Tpl varchar(20), Dpl varchar(20), N0 float, N1 float, N2 float, N3 float, N4 float, "
     "V1 float, V2 float, V4 float, Wart float, Zap float, Przedp float, Koszt float, "
     "NB varchar(1), Rab float, PrRab float, status varchar(50), Bank varchar(100), "
     "BankN varchar(100), BankS varchar(20), NrK varchar(50), DWyK varchar(20), "
     "WSK varchar(10), WWart float, Wal varchar(3), Kurs float, przel int, "
     "NIPx varchar(10), NIP varchar(50), Reg varchar(50), Nazw varchar(150), "
     "Nazw2 varchar(240), Kodp varchar(50), Mias varchar(50), Ulic varchar(50), "
     "AdrK varchar(1), Dnext varchar(20), Cen int, WarDo varchar(50), AdrDo varchar(200), "
     "Defn varchar(50), Defni int, Drozl varchar(40), zasob varchar(50), kwzat float, "
     "Inf text, Notk text, OsWy varchar(50), OsOd varchar(50), OW varchar(50), "
     "UZ varchar(50), LOK int, Akt varchar(1), Anul varchar(1), Wers int",
     "", "dokdad(Dwy) dokdak(IDk) dokdaa(Alias) dokdan(NrR)"},
    {"kursy",
     "ID varchar(50), SW varchar(10), Data varchar(20), Ks float, Tabl varchar(50), "
     "DatP varchar(20), Akt varchar(1), Anul varchar(1), Wers int",
     "", "kuid(ID) kusw(SW,Data)"},
    {"zakupy",
     "ID varchar(50), Typ varchar(10), KI varchar(10), IDk varchar(50), Alias varchar(50), "
     "Nr int, Rej varchar(20), Rok varchar(10), Mc varchar(10), NrR varchar(50), "
     "Dwy varchar(20), Fak varchar(20), Dfa varchar(20), Tpl varchar(20), Dpl varchar(20), "
     "NB varchar(1), N0 float, N1 float, N2 float, N3 float, V1 float, V2 float, V3 float, "
     "NVAT3 varchar(10), VAT3 float, Clo float, Wart float, Zap float, Rozl float, "
     "Wal varchar(3), Kurs float, Dkurs varchar(20), KursD float, DkursD varchar(20), "
     "NrK varchar(50), DWyK varchar(20), RejBOK varchar(50), RejZZ varchar(50), "
     "RejVWE varchar(50), NIPx varchar(10), NIP varchar(50), Nazw varchar(150), "
     "Nazw2 varchar(240), Kodp varchar(50), Mias varchar(50), Ulic varchar(50), "
     "AdrK varchar(1), Defn varchar(50), Defni int, Notk text, OW varchar(50), "
     "UZ varchar(50), LOK int, Akt varchar(1), Anul varchar(1), Wers int",
     "", "zaw(Dwy) zak(IDk) zaa(Alias) !zan(NrR)"},
    {"fakturycyk", "", "dok", "fakturycykdad(Dwy) fakturycykdak(IDk) fakturycykdaa(Alias) fakturycykdan(NrR)"},
    {"przelewy",
     "ID varchar(50), Kier varchar(10), Typ varchar(10), IDk varchar(50), "
     "Alias varchar(50), Data varchar(20), O1 varchar(90), O2 varchar(90), Ko varchar(50), "
     "Bo varchar(50), Z1 varchar(90), Z2 varchar(90), Kz varchar(50), Bz varchar(50), "
     "Tyt varchar(90), Tyt2 varchar(90), Wart float, Wal varchar(5), zID varchar(50), "
     "UZ varchar(50), LOK int, Akt varchar(1), Anul varchar(1), Wers int",
     "", "pad(Data) pak(IDk) paa(Alias)"},
    {"cenniki",
     "id varchar(50), doid varchar(50), typ varchar(5), nr int, alias varchar(50), "
     "gr varchar(50), kod varchar(50), gp varchar(10), NB varchar(10), nazw varchar(250), "
     "nvat varchar(10), vat float, jm varchar(10), cd float, pcd float, wal varchar(10), "
     "c1 float, pc1 float, c2 float, pc2 float, c3 float, pc3 float, uz varchar(50), "
     "lok int, akt varchar(1), anul varchar(1), wers int",
     "", "cid(Doid) cko(Kod) caa(Alias) cgp(Gr,Kod)"},
    {"ewid",
     "IDe varchar(50), IDzzs varchar(50), IDo varchar(50), UZ varchar(50), IDu varchar(50), "
     "IDp varchar(50), IDw varchar(50), Ceg varchar(50), Kier varchar(10), Ro varchar(50), "
     "Co varchar(240), Nr varchar(50), Data varchar(8), il int, ik int, iz int, ce float, "
     "Okaz varchar(240), Fakt varchar(50), Opis text, Str1 varchar(50), Str2 varchar(50), "
     "Str3 varchar(50), Str4 varchar(50), Str5 varchar(50), Str6 varchar(50), "
     "Str7 varchar(50), Pacz varchar(50), NA varchar(1), Profi varchar(50), N1 int, N2 int, "
     "N3 int, N4 int, Akt varchar(1), Anul varchar(1), Wers int",
     "", "ewz(IDzzs) ewo(IDo) ewu(UZ)"},
    {"wizyty",
     "IDw varchar(50), IDo varchar(50), IDu varchar(50), IDf varchar(50), zID varchar(50), "
     "Aliask varchar(50), Aliasf varchar(50), Dwiz varchar(14), Dzap varchar(20), "
     "Rodz varchar(50), Ktor varchar(50), Czas int, Opis text, Profi varchar(50), "
     "Ceg varchar(50), Gr varchar(50), Gro varchar(50), Imik varchar(50), Nazk varchar(50), "
     "Mias varchar(50), Ulic varchar(50), Kodp varchar(10), Kat varchar(10), "
     "Pot varchar(10), Sta varchar(50), Spe varchar(50), Odd varchar(50), "
     "Typa varchar(150), Prep varchar(150), Wska varchar(150), IDt varchar(50), "
     "IDt2 varchar(50), IDt3 varchar(50), IDt4 varchar(50), Typa2 varchar(50), "
     "Prep2 varchar(50), Wska2 varchar(50), Typa3 varchar(50), Prep3 varchar(50), "
     "Wska3 varchar(50), Typa4 varchar(50), Prep4 varchar(50), Wska4 varchar(50), "
     "Datc varchar(20), Odgo varchar(5), Dogo varchar(5), Frek int, Datnw varchar(20), "
     "NA varchar(10), IDpl varchar(50), Ceg2 varchar(50), Cel text, UZ varchar(50), "
     "Akt varchar(1), Anul varchar(1), Wers int",
     "", "wz(IDu) wo(IDo) wu(UZ) wf(IDf) wd(Dwiz) wak(Aliask) waf(Aliasf)"},
    {"kom",
     "ID varchar(50), DoID varchar(50), DatN varchar(20), DatO varchar(20), "
     "AlN varchar(50), AlO varchar(50), Alias varchar(50), IDo varchar(50), Ro varchar(50), "
     "Tekst text, Opis text, Wazn varchar(10), Akt varchar(1), Anul varchar(1), "
     "Wers int not null",
     "", "kod(DatO)"},
    {"bok",
     "id varchar(50), doid varchar(50), id2 varchar(50), Ro varchar(5), alias varchar(50), "
     "data varchar(20), Tem varchar(80), nrr varchar(50), rej varchar(10), nr int, "
     "rok varchar(4), mc varchar(2), stat varchar(50), wyk varchar(3), wazn varchar(3), "
     "RF varchar(10), RejDok varchar(50), IdDok varchar(50), Datd varchar(20), "
     "datazp varchar(20), dataz varchar(20), opis text, rea text, dla varchar(50), "
     "os varchar(50), refer varchar(50), IDk varchar(50), NIP varchar(20), "
     "nazw varchar(100), nazw2 varchar(150), mias varchar(50), ulic varchar(50), "
     "kodp varchar(10), T1 varchar(60), mail varchar(80), ceg varchar(50), "
     "IDpl varchar(50), Profi varchar(50), lok int, uz varchar(50), Datc varchar(10), "
     "akt varchar(1), anul varchar(1), wers int",
     "", "bdd(Doid) bro(Ro) bda(Data) bal(Alias) bte(Tem) buz(UZ)"},
    {"zamz", "", "zakupy", "zmw(Dwy) zmk(IDk) zma(Alias) zmn(NrR)"},
    {"zamzy",
     "ID varchar(50), Typ varchar(10), TU varchar(10), PR varchar(1), Poz int, "
     "NrR varchar(50), IDf varchar(50), IDwz varchar(50), IDpar varchar(50), "
     "Data varchar(50), Alias varchar(50), Mag varchar(3), Kod varchar(50), Nazw text, "
     "JM varchar(20), il float, CN float, CB float, Cena float, Cz float, NB varchar(1), "
     "NVat varchar(20), VAT float, stVAT int, PrRab float, PKW varchar(100), "
     "Kat varchar(40), Gr varchar(40), Wal varchar(3), kurs float, przel int, "
     "KA varchar(1), Waga float, Op1 varchar(50), Op2 varchar(50), Wa1 varchar(50), "
     "Wa2 varchar(50), LOK int, UZ varchar(50), Akt varchar(1), Anul varchar(1), Wers int",
     "", "zzf(IDf) zzw(IDwz) zzp(IDpar) zzk(Kod) zza(Alias)"},
    {"zams",
     "ID varchar(50), Ro varchar(1), Stan int, IDodb varchar(50), Alias varchar(50), "
     "NIP varchar(50), Nr int, Rej varchar(50), Rok varchar(50), Mc varchar(20), "
     "NrR varchar(50), DWy varchar(50), Data varchar(20), N0 float, Wart float, "
     "NB varchar(1), WWart float, Wal varchar(3), Kurs float, przel int, N0r float, "
     "Wartr float, Os varchar(50), Nazw varchar(50), Nazw2 varchar(240), KodP varchar(50), "
     "Mias varchar(50), Ulic varchar(50), T1 varchar(50), Mail varchar(50), PrRab float, "
     "Fak varchar(40), DFak varchar(20), FakZ varchar(40), DFakZ varchar(20), "
     "Prz varchar(150), Opis text, Term text, Plat text, Tekst text, Notk text, UW text, "
     "Zam varchar(20), DZam varchar(20), Ceg varchar(50), Oswy varchar(100), "
     "OW varchar(50), UZ varchar(50), LOK int, Zap float, Akt varchar(1), Anul varchar(1), "
     "Wers int",
     "", "zaal(Alias) zadw(Dwy) zanrr(NrR) zarej(Rej) zast(Stan) zamsk(IDk)"},
    {"zamsy",
     "ID varchar(50), IDf varchar(50), NrR varchar(50), Poz int, Ro varchar(1), "
     "Rodz varchar(1), Mag varchar(5), Kod varchar(50), Nazw text, il float, "
     "JM varchar(10), CN float, CB float, NVat varchar(10), VAT int, Cz float, Cena float, "
     "NB varchar(1), PrRab float, Opis text, LOK int, UZ varchar(50), Akt varchar(1), "
     "Anul varchar(1), Wers int",
     "", "zasidf(IDf) zasnrr(NrR)"},
    {"plmc",
     "ID varchar(50), UZ varchar(50), IDk varchar(50), IDp varchar(50), IDw varchar(50), "
     "Typ varchar(1), Tgt varchar(50), Data varchar(8), Odgo varchar(10), "
     "Alias varchar(50), NaIm varchar(50), Mias varchar(50), Ulic varchar(50), "
     "Prof varchar(50), Notk varchar(250), Ceg varchar(50), Akt varchar(1), "
     "Anul varchar(1), Wers int",
     "", "pluz(UZ) plidw(IDw) pldata(Data)"},
    {"inwent",
     "ID varchar(50), DoID varchar(50), Wsk varchar(1), Ark int, Poz int, Data varchar(8), "
     "Mag varchar(5), Kod varchar(50), Nazw varchar(250), JM varchar(10), Ka float, "
     "Sp float, Ce float, IDd varchar(50), Rej varchar(50), Akt varchar(1), "
     "Anul varchar(1), Wers int",
     "", "iid(DoID,Ark,Poz) iko(Kod)"},
    {"rapkb",
     "ID varchar(50), KB varchar(1), Wsk varchar(5), NrR varchar(50), Rej varchar(10), "
     "Rok varchar(4), Nr int, Data varchar(8), DataK varchar(8), Ko varchar(50), "
     "Str1 varchar(50), Sp float, Wp float, Wy float, UZ varchar(50), Lok int, "
     "Akt varchar(1), Anul varchar(1), Wers int",
     "", "rad(Data)"},
    {"platn",
     "ID varchar(50), KB varchar(1), Ki varchar(1), NrR varchar(50), Rej varchar(10), "
     "Rok varchar(4), Nr int, Data varchar(8), RFp varchar(10), IDd varchar(50), "
     "RejD varchar(50), Fak varchar(50), Bank varchar(50), BankN varchar(50), "
     "kBank varchar(50), kBankN varchar(50), Alias varchar(50), Nazw varchar(50), "
     "Nazw2 varchar(150), Mias varchar(50), Ulic varchar(50), KodP varchar(10), "
     "RapK varchar(50), WP varchar(1), Wart float, Tytul varchar(100), Opis varchar(250), "
     "Inf text, UZ varchar(50), Lok int, Akt varchar(1), Anul varchar(1), Wers int",
     "", "plre(Rej,Rok,Nr) plda(Data) plal(Alias) plidd(IDd)"},
    {"platny",
     "ID varchar(50), IDp varchar(50), NrR varchar(50), Data varchar(8), RFp varchar(10), "
     "IDd varchar(50), RejD varchar(50), Fak varchar(50), Wart float, Wal varchar(10), "
     "UZ varchar(50), Lok int, Akt varchar(1), Anul varchar(1), Wers int",
     "", "plyidp(IDp) plyidd(IDd)"},
    {"wind",
     "ID varchar(50), DoID varchar(50) not null, Ro varchar(1), NrR varchar(50), "
     "Rej varchar(10), Rok varchar(4), Nr int, jez int, Data varchar(8), IDf varchar(50), "
     "Fak varchar(50), DFak varchar(8), IDk varchar(50), Alias varchar(50), "
     "Nazw varchar(150), Nazw2 varchar(150), Mias varchar(50), Ulic varchar(50), "
     "KodP varchar(10), Wart float, Ods float, Dni int, Wal varchar(10), Opis varchar(250), "
     "UZ varchar(50), Akt varchar(1), Anul varchar(1), Wers int",
     "", "wddi(DoID) wdifa(IDf) wdda(Data) wdal(Alias)"},
    {"towarydz",
     "ID varchar(50), Data varchar(8), Mag varchar(20), Kod varchar(50), Nazw varchar(255), "
     "ST float",
     "", "tdok(Kod) !tdokm(Kod,Mag,data)"},
    {"towaryzam",
     "ID varchar(50), IDzam varchar(50), Kod varchar(50), Nazw varchar(255), "
     "Kat varchar(50), Pr varchar(50), Dost varchar(50), Ce float, Akt varchar(1), "
     "Anul varchar(1), Wers int",
     "", "ttzidz(IDzam) ttzkod(Kod) !ttzk(IDzam,Kod)"},
    {"grd",
     "ID varchar(50), IDd varchar(50), Nr int, Typ varchar(50), Nazw varchar(50), "
     "ID1 varchar(50), ID2 varchar(50), ID3 varchar(50), ID4 varchar(50), Akt varchar(1), "
     "Anul varchar(1), Wers int",
     "", "grdd(IDd) grdn(Nazw) grdid(ID1,ID2,ID3,ID4)"},
};

// Returns a pointer into the constant array, valid for the whole run of the program, or null for a
// table the steps do not create. Base tables such as firmy or klienci are not found here.
const CentralTableDef* FindDef(const QString& name) {
    for (const CentralTableDef& d : kTables)
        if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

// Numbers are kept as double: a four-byte float loses grosze on amounts above 100,000.
QString Wide(QString type) {
    // The word boundaries keep a longer name that merely contains "float" unchanged, while "N0
    // float, N1 float" becomes "N0 double, N1 double". The expression is static, so it is compiled
    // once.
    static const QRegularExpression floatWord("\\bfloat\\b", QRegularExpression::CaseInsensitiveOption);
    return type.replace(floatWord, "double");
}

// The server's answers that mean the statement's change is there already: table exists (1050),
// duplicate column (1060), duplicate index name (1061), a second primary key (1068), a column or
// index to drop that is gone (1091), an index over a column not yet made (1072), repeated values
// that a new key cannot take (1062).
const QList<int> kAlreadyDone = {1050, 1060, 1061, 1068, 1091, 1072, 1062};

// The list alsoDone holds error numbers that count as success for this one statement, in addition
// to kAlreadyDone, which applies to every statement.
CentralStatement S(const QString& sql, QVariantList params = {}, QList<int> alsoDone = {}) {
    return {sql, std::move(params), std::move(alsoDone)};
}
// The definition is the column name and its type in one string: "WagaB float" for towary gives
// "ALTER TABLE towary ADD WagaB double NULL". On a repeated run the server answers 1060, which
// counts as done.
CentralStatement Add(const QString& table, const QString& columnAndType) {
    return S("ALTER TABLE " + table + " ADD " + Wide(columnAndType) + " NULL");
}
// MODIFY replaces the whole column definition, so the column also becomes nullable. It must not be
// used for a key column; step 71 writes its own statement with NOT NULL for that reason.
CentralStatement Modify(const QString& table, const QString& columnAndType) {
    return S("ALTER TABLE " + table + " MODIFY " + Wide(columnAndType) + " NULL");
}
// The columns are given as SQL text, already separated by commas. CREATE INDEX has no check for an
// existing index here, so a repeated run relies on 1061 being accepted.
CentralStatement Index(const QString& table, const QString& name, const QString& columns,
                       bool unique = false) {
    // The first operand has to be a QString, because two plain character pointers cannot be joined
    // with "+".
    return S(QString(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + name + " ON " + table +
             " (" + columns + ")");
}
// A table with its indexes.
QList<CentralStatement> Create(const QString& table) {
    // The table comes first, since the indexes need it. IF NOT EXISTS lets the statement succeed
    // on a table that is already there, and the indexes are then still tried, which supplies any
    // that an older table lacks. The name must be in kTables: for another one CentralCreateTable
    // returns an empty statement.
    QList<CentralStatement> out{S(CentralCreateTable(table))};
    for (const QString& ix : CentralCreateIndexes(table)) out << S(ix);
    return out;
}
// Fills only empty or null values, so steps 7, 9 and 11 can all run it without overwriting an NS
// that was set. The column itself comes from step 2.
const QString kNsFromAlias = "UPDATE firmy SET NS=Alias WHERE (NS='') OR (NS is Null) ";

}  // namespace

// Makes the CREATE TABLE statement from the definition, or an empty string for a name that is not
// in kTables. Neither the column text nor the names are quoted, so they must be usable in SQL as
// they stand.
QString CentralCreateTable(const QString& table) {
    const CentralTableDef* d = FindDef(table);
    if (!d) return {};
    // For fakturycyk this takes the columns of dok, and for zamz those of zakupy. The name and the
    // indexes still come from the table's own entry. The lookup result is used directly, so sameAs
    // must name an entry in kTables.
    const CentralTableDef* cols = *d->sameAs ? FindDef(d->sameAs) : d;
    const QString columns = QString::fromLatin1(cols->columns);
    // Takes the text before the first space: "IDe varchar(50), IDzzs ..." gives "IDe".
    const QString key = columns.section(' ', 0, 0);
    return "CREATE TABLE IF NOT EXISTS " + QString::fromLatin1(d->name) + " (" + Wide(columns) +
           ", PRIMARY KEY (" + key + ")) DEFAULT CHARSET=utf8mb4";
}

// Makes one statement for each index entry, in the order listed, or an empty list for an unknown
// table.
QStringList CentralCreateIndexes(const QString& table) {
    const CentralTableDef* d = FindDef(table);
    if (!d) return {};
    QStringList out;
    // The loop works on a copy of each entry because the unique mark is cut off it below.
    for (QString ix : QString::fromLatin1(d->indexes).split(' ', Qt::SkipEmptyParts)) {
        const bool unique = ix.startsWith('!');
        if (unique) ix.remove(0, 1);
        const QString name = ix.section('(', 0, 0);
        // Takes what follows the parenthesis, drops the closing one and spaces the commas. For
        // towarydz, "!tdokm(Kod,Mag,data)" ends as "CREATE UNIQUE INDEX tdokm ON towarydz (Kod,
        // Mag, data)".
        const QString columns = ix.section('(', 1).chopped(1).replace(',', ", ");
        out << QString(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + name + " ON " +
                   QString::fromLatin1(d->name) + " (" + columns + ")";
    }
    return out;
}

// Returns every step whatever the database's version; choosing among them is left to
// UpgradeCentralSchema. The account and the day enter only as bound values, in steps 2 and 49. The
// version numbers have gaps, such as 13 to 18 and 68 to 70, so code must compare them and not
// count them.
QList<CentralSchemaStep> CentralSchemaSteps(const QString& account, const QDate& today) {
    QList<CentralSchemaStep> s;
    // Steps are kept in the order of these calls, and UpgradeCentralSchema stops at the first one
    // above its limit. The numbers must therefore rise from call to call, and a new step belongs
    // at the end with a higher number than the last.
    auto step = [&s](int v, QList<CentralStatement> st) { s.append({v, std::move(st)}); };
    // The column ns must exist before the update reads it. Only the row of the given account is
    // filled here; step 7 does it for the other rows.
    step(2, {Add("firmy", "ns varchar(50)"), Modify("firmy", "Nazw2 varchar(150)"),
             S("UPDATE firmy SET ns=Alias WHERE Alias=? AND ((ns='') OR (ns is null))", {account})});
    step(3, Create("dok"));
    step(4, {Add("faktury", "RejVKO varchar(50)")});
    // MySQL carries out the assignments of a single-table UPDATE from left to right, so VAT
    // receives 22 before stVAT becomes 2. Swapping them would store 2 in both. A second run finds
    // no row with 22 left from the first and changes nothing.
    step(5, {S("UPDATE spec SET VAT=stVAT, stVAT=2 WHERE stVAT=22")});
    step(6, Create("kursy"));
    step(7, {S(kNsFromAlias), Add("towary", "WagaB float"), Add("spec", "Typ varchar(10)")});
    // CHAR_LENGTH counts characters, not bytes, so a single accented letter still counts as one
    // and its row is deleted.
    step(8, {S("DELETE FROM defs WHERE Pole='SV' AND (Nazw2 IS NULL OR CHAR_LENGTH(Nazw2)<2)")});
    // The unique index zan of zakupy cannot be made when NrR repeats in existing rows. The server
    // then answers 1062, the step goes on, and the table stays without that index.
    step(9, QList<CentralStatement>{S(kNsFromAlias)} + Create("zakupy") +
                QList<CentralStatement>{Add("faktury", "KoszVM float")});
    step(10, Create("fakturycyk"));
    step(11, {S(kNsFromAlias)});
    step(12, Create("przelewy"));
    step(13, Create("cenniki"));
    {
        // The tables are created before anything is added to them. For przelewy and cenniki,
        // already made by steps 12 and 13, the CREATE statements change nothing and their indexes
        // answer 1061.
        QList<CentralStatement> st;
        for (const char* t : {"ewid", "wizyty", "kom", "przelewy", "cenniki", "bok", "zamz", "zamzy",
                              "zams", "zamsy", "plmc"})
            st << Create(t);
        st << Add("plmc", "Datc varchar(10)");
        for (const char* t : {"plmc", "klienci", "faktury", "dok"}) st << Add(t, "Tem varchar(80)");
        st << Add("plmc", "Profi varchar(50)") << Add("plmc", "Os varchar(50)")
           << Add("ewid", "Alias varchar(50)")
           << S("UPDATE ewid SET Alias=IDp WHERE Ro='potrzeba' AND ((Alias='') OR (Alias is null))");
        step(18, st);
    }
    // The customer of an order moves from IDodb to IDk before IDodb goes: a database that lost
    // IDodb already answers "unknown column" (1054) to the copy.
    const CentralStatement keepCustomer =
        S("UPDATE zams SET IDk=IDodb WHERE (IDk IS NULL OR IDk='') AND IDodb IS NOT NULL "
          "AND IDodb<>''",
          {}, {1054});
    // The order matters: IDk is added, then filled from IDodb, and only then is IDodb dropped.
    // When the step runs again after the drop, the copy answers 1054 and the drop 1091, and both
    // count as done.
    step(20, {Add("zams", "isV varchar(1)"), Add("zams", "IDk varchar(50)"), keepCustomer,
              S("ALTER TABLE zams DROP IDodb"), Add("zams", "WarDo varchar(50)"),
              Add("zams", "AdrDo varchar(250)"), Add("zams", "REGPES int")});
    // A klienci table made by CentralBaseTableStatements already has a primary key and answers
    // 1068. If Alias repeats in an older table the answer is 1062, which also lets the step
    // finish, without the key.
    step(21, {S("ALTER TABLE klienci ADD CONSTRAINT i1  PRIMARY KEY (Alias)")});
    step(22, {Add("towary", "dwaz varchar(8)"), Add("towary", "sn varchar(50)"),
              Add("spec", "dwaz varchar(8)"), Add("spec", "sn varchar(50)")});
    step(23, Create("inwent"));
    step(24, Create("rapkb") + Create("platn"));
    step(25, {Add("dok", "RejVKO varchar(50)"), Add("dok", "KoszVM float")});
    step(26, {Add("dok", "IDno varchar(50)"), Add("faktury", "IDno varchar(50)")});
    {
        QList<CentralStatement> st;
        for (const char* t : {"defs", "klienci", "towary", "zams", "zamsy"})
            st << Add(t, "DataL varchar(50)");
        // These tables must all exist by now: defs, klienci and towary are base tables, while zams
        // and zamsy come from step 18.
        step(27, st);
    }
    // The postal codes of payments stay: the column keeps its values at its size of 10.
    step(28, {Add("platn", "IDk varchar(50)"), Modify("platn", "Kodp varchar(10)"),
              Add("platn", "Wal varchar(10)")});
    step(29, Create("platny"));
    step(30, {S("UPDATE zams SET Ro='o' WHERE Ro='' OR Ro IS NULL")});
    // Step 20 made this column one character wide. The earlier step stays as it was, because
    // databases that passed it need this separate change.
    step(31, {Modify("zams", "isV varchar(50)")});
    step(32, {Add("plmc", "Kodp varchar(10)"), Add("plmc", "Nazw varchar(150)")});
    // Both tables are already made by steps 24 and 29, so after those this step changes nothing.
    // It serves a database whose version is past them but which lacks one of the tables.
    step(33, Create("platn") + Create("platny"));
    step(34, {Add("plmc", "Kodp varchar(10)"), Add("plmc", "Nazw varchar(150)")});
    step(35, Create("wind"));
    // Repeats the move of step 20 for a database that still has IDodb. Where step 20 did the work,
    // the first three statements answer 1060, 1054 and 1091, and only the index is new. It comes
    // last because it needs IDk.
    step(36, {Add("zams", "IDk varchar(50)"), keepCustomer, S("ALTER TABLE zams DROP IDodb"),
              Index("zams", "zamsk", "IDk")});
    {
        QList<CentralStatement> st;
        for (const char* t : {"dok", "faktury", "zakupy", "zamz", "zams"})
            st << Add(t, "Mail varchar(50)");
        step(37, st);
    }
    step(38, {Add("klienci", "Blok varchar(5)"), Add("klienci", "kolo varchar(10)"),
              Add("faktury", "iWez int"), Add("faktury", "kolo varchar(10)"),
              Add("zams", "NIPx varchar(5)"), Add("zams", "Reg varchar(20)"),
              Add("zamz", "NIPx varchar(5)")});
    // A wind table made by step 35 has all of these columns and the index, so the statements
    // answer 1060 and 1061. They matter for a wind table that was there before with fewer columns,
    // which CREATE TABLE IF NOT EXISTS leaves alone.
    step(39, {Add("wind", "DoID varchar(50)"), Add("wind", "NrR varchar(50)"),
              Add("wind", "Rej varchar(10)"), Add("wind", "Rok varchar(4)"),
              Add("wind", "Ods float"), Add("wind", "Dni int"), Index("wind", "wddi", "DoID")});
    {
        QList<CentralStatement> st;
        for (const char* t : {"klienci", "faktury", "zakupy", "dok", "zams", "zamz"})
            st << Add(t, "kraj varchar(50)");
        step(40, st);
    }
    // Widens Fak, created with 20 characters by step 9; MySQL does not distinguish case in column
    // names.
    step(41, {Modify("zakupy", "fak varchar(50)")});
    step(43, {Add("wind", "Tpl varchar(20)"), Add("wind", "Zap float")});
    step(44, {Add("zakupy", "IDno varchar(50)")});
    step(45, Create("towarydz"));
    step(46, {Add("zamz", "AdrDo varchar(250)"), Add("zamz", "Fp varchar(50)"),
              Add("zamz", "Dni int")});
    step(47, {Add("klienci", "OW varchar(50)")});
    // Typ was added to spec in step 7. Rows already changed to 'P' no longer match, so running the
    // statement again has no effect on them.
    step(48, {S("UPDATE spec SET PR='P' WHERE left(Typ,2)='KZ' AND PR ='R'")});
    // DatO is text in the form yyyyMMdd, which sorts in the order of the calendar, so a text
    // comparison is enough. Run on the 10th, the step binds the 6th, and only messages dated
    // before the 6th with an empty Ro get 'T'.
    step(49, Create("towaryzam") +
                 QList<CentralStatement>{
                     Add("towary", "IDzam varchar(50)"),
                     S("UPDATE kom SET Ro='T' WHERE DatO<? AND ((Ro='') OR (Ro is null)) ",
                       {today.addDays(-4).toString("yyyyMMdd")})});
    step(50, {Add("towary", "CzBO float")});
    step(51, {Add("zams", "zID varchar(50)"), Add("zamz", "Statid int"),
              Add("zamz", "StatNaz varchar(50)")});
    step(52, {Add("towary", "lokm varchar(50)")});
    step(53, {Add("zams", "Op1 varchar(50)"), Add("zams", "Op2 varchar(50)"),
              Add("zams", "Wa1 varchar(50)"), Add("zams", "Wa2 varchar(50)")});
    step(54, {Add("zamsy", "zID varchar(50)")});
    step(55, {Add("zams", "Statid int"), Add("zams", "StatNaz varchar(50)")});
    step(56, Create("grd"));
    step(57, {Add("zams", "zIDk varchar(50)")});
    step(58, {Add("towary", "JM2 varchar(50)"), Add("towary", "Nazw2 varchar(250)")});
    step(59, {Add("zamz", "oswy varchar(50)")});
    step(60, {Add("klienci", "iNET varchar(1)"), Add("klienci", "nID int"),
              Add("towary", "nID int")});
    step(61, {Add("klienci", "Log varchar(50)")});
    // A comparison or sum with a null Zap gives null in SQL, so the missing values become a real
    // zero.
    step(62, {S("UPDATE zakupy SET Zap=0 WHERE Zap is null")});
    step(63, {Add("grd", "zID varchar(50)"), Add("grd", "DataL varchar(20)")});
    step(64, {Add("wind", "AdrDo varchar(250)")});
    // Fills the rows present when the step runs. The column gets no default, so a row inserted
    // later without Ro has null there.
    step(65, {Add("zamz", "Ro varchar(10)"),
              S("UPDATE zamz SET Ro='ZAZ' WHERE (Ro is null) OR (Ro='')")});
    step(66, {Add("zams", "Defni int")});
    step(67, {Add("zamsy", "Kurs float"), Add("zamsy", "Wal varchar(10)")});
    // The keys of a client move to Ks: copied only where Ks is still empty (a step run again over
    // its own work keeps them), and Keys goes only after the copy ran. Limit stays: nothing reads
    // it, and dropping it would lose the clients' limits of older installations.
    step(70, {Add("klienci", "Ks varchar(250)"),
              S("UPDATE klienci SET Ks=`Keys` WHERE (Ks IS NULL OR Ks='') AND `Keys` IS NOT NULL",
                {}, {1054}),
              S("ALTER TABLE klienci DROP COLUMN `Keys`")});
    // What the replication itself needs: the (Wers, key) order of every replicated table served by
    // an index, the installation that sent each row, and the receipts of the push passes.
    {
        // The loop covers the replica list as it stands when the step runs. A server already at
        // version 71 never runs it again, so a table added to that list later needs a new step for
        // its column, index and key width.
        QList<CentralStatement> st;
        for (const ReplicaTable& t : ReplicaTables()) {
            st << Add(t.name, "Inst varchar(80)");
            // With Wers first, rows above a given version can be read in order from the index, and
            // the key settles the order among rows with the same Wers. For dok with the key ID
            // this makes "rwkdok" over "Wers, ID".
            st << Index(t.name, "rwk" + t.name, "Wers, " + t.key);
            // Keys created with 50 characters become 80 wide. NOT NULL is required because the
            // column is part of the primary key.
            st << S("ALTER TABLE " + t.name + " MODIFY " + t.key + " varchar(80) NOT NULL");
        }
        st << S("CREATE TABLE IF NOT EXISTS wympotw (ID varchar(80), Tabela varchar(20), "
                "Data varchar(20), Wers int, PRIMARY KEY (ID)) DEFAULT CHARSET=utf8mb4");
        step(71, st);
    }
    // Amounts kept in four-byte floats lose grosze above 100,000 (1234567.89 comes back as
    // 1234567.875): the number columns that older programs made so become doubles.
    {
        // Only the table name is set and the SQL stays empty, because which columns are still
        // floats is known only to the server. UpgradeCentralSchema obtains the text from
        // WideningStatement when it reaches the entry.
        QList<CentralStatement> st;
        for (const ReplicaTable& t : ReplicaTables()) {
            CentralStatement w;
            w.widenTable = t.name;
            st << w;
        }
        step(72, st);
    }
    return s;
}

// Gives the tables that the steps alter but do not create. They have to exist before the steps
// run: step 2 already alters firmy and step 4 faktury. No row is inserted into firmy, and the
// version can be stored there only once it has one.
QStringList CentralBaseTableStatements() {
    QStringList out;
    out << "CREATE TABLE IF NOT EXISTS firmy (Alias varchar(50), hasl varchar(50), "
           "wersbaza int, Nazw2 varchar(100), PRIMARY KEY (Alias)) DEFAULT CHARSET=utf8mb4";
    out << "CREATE TABLE IF NOT EXISTS logfirmy (id int NOT NULL AUTO_INCREMENT, "
           "data varchar(8), firma varchar(50), uz varchar(50), akt varchar(1), "
           "anul varchar(1), wers int, PRIMARY KEY (id)) DEFAULT CHARSET=utf8mb4";
    // The columns come from the replica list, so these five names must stay in it; the lookup
    // result is used directly. Columns that a later step adds as well simply answer 1060 there.
    for (const char* name : {"defs", "towary", "klienci", "faktury", "spec"}) {
        const ReplicaTable* t = FindReplicaTable(name);
        QStringList cols{t->key + " varchar(80)"};
        // The entries are in lower case because the column name is lowered before the search, so
        // an upper-case letter here would never match.
        static const QStringList longTexts = {"opis", "notk", "inf", "nazw3", "nazw4"};
        for (const QString& c : t->texts)
            cols << c + (longTexts.contains(c.toLower()) ? " text" : " varchar(250)");
        for (const QString& c : t->wholes) cols << c + " int";
        for (const QString& c : t->numbers) cols << c + " double";
        // Appended here for every table, so the lists must not name them too, or the CREATE would
        // contain a column twice. Inst is added by step 71.
        cols << "Akt varchar(1)" << "Anul varchar(1)" << "Wers int";
        out << "CREATE TABLE IF NOT EXISTS " + t->name + " (" + cols.join(", ") +
                   ", PRIMARY KEY (" + t->key + ")) DEFAULT CHARSET=utf8mb4";
    }
    return out;
}

namespace {

// The ALTER TABLE that widens the table's float number columns, "" when none is a float. The
// column names come from the table's own list, never from the server's answer.
bool WideningStatement(CentralConnection& central, const QString& table, QString* sql) {
    sql->clear();
    const ReplicaTable* t = FindReplicaTable(table);
    if (!t) return true;
    QSqlQuery q;
    if (!central.Select(q,
                        "SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                        "DATABASE() AND TABLE_NAME = ? AND DATA_TYPE IN ('float', 'real')",
                        {t->name}))
        return false;
    // A table the server does not have simply gives no rows, as does one without floats, and the
    // statement stays empty. After a successful widening the types are double, so a repeated run
    // also ends here with nothing to change.
    QStringList floats;
    while (q.next()) floats << q.value(0).toString();
    QStringList modify;
    // Case is ignored because the server may spell a column differently from the list. Float
    // columns that the list does not name stay as they are.
    for (const QString& c : t->numbers)
        if (floats.contains(c, Qt::CaseInsensitive)) modify << "MODIFY `" + c + "` double NULL";
    // All columns go into one ALTER, for example "MODIFY `N0` double NULL, MODIFY `N1` double
    // NULL", so the table is changed once and not separately for each column.
    if (!modify.isEmpty()) *sql = "ALTER TABLE " + t->name + " " + modify.join(", ");
    return true;
}

}  // namespace

// Runs the steps above version and not above upTo, and returns the last version completed and
// recorded. On a failure it stops at once, puts the step number and the server's message in error,
// and returns the version reached before that step. The return value alone does not show a
// failure, as the numbers have gaps: from 40 with upTo 42 it runs step 41 and returns 41 with
// error empty. The connection must be open, and error may be null.
int UpgradeCentralSchema(CentralConnection& central, int version, const QString& account,
                         QString* error, int upTo) {
    if (error) error->clear();
    // Stays at the given version if no step applies or the first one fails.
    int reached = version;
    for (const CentralSchemaStep& step : CentralSchemaSteps(account, QDate::currentDate())) {
        if (step.version <= version) continue;
        if (step.version > upTo) break;
        // A failed step starts again from its first statement on the next run. If the third
        // statement of step 38 fails, 37 stays recorded, and the first two then answer 1060 and
        // are passed over.
        for (const CentralStatement& st : step.statements) {
            QString sql = st.sql;
            if (!st.widenTable.isEmpty()) {
                if (!WideningStatement(central, st.widenTable, &sql)) {
                    // A table the server does not have yet has nothing to widen.
                    if (central.LastErrorNumber == 1146) continue;
                    if (error)
                        *error = QString("Krok %1 schematu serwera: %2")
                                     .arg(step.version)
                                     .arg(central.LastError);
                    return reached;
                }
                // Nothing to widen; an empty statement sent to the server would be an error and
                // stop the upgrade.
                if (sql.isEmpty()) continue;
            }
            if (central.Exec(sql, st.params)) continue;
            const int no = central.LastErrorNumber;
            // Zero means the failure carries no server number, as when the statement hook refuses,
            // so it cannot mean that the work is already done.
            if (no != 0 && (kAlreadyDone.contains(no) || st.alsoDone.contains(no))) continue;
            if (error)
                *error = QString("Krok %1 schematu serwera: %2").arg(step.version).arg(central.LastError);
            return reached;
        }
        // Written only after all statements of the step, so the stored version never runs ahead of
        // the schema. There is no WHERE because the version belongs to the whole database, and
        // every row of firmy gets the same number. If this write fails, the step counts as not
        // reached and is repeated next time.
        if (!central.Exec("UPDATE firmy SET WersBaza=" + QString::number(step.version))) {
            if (error)
                *error = QString("Krok %1 schematu serwera: %2").arg(step.version).arg(central.LastError);
            return reached;
        }
        reached = step.version;
    }
    return reached;
}

}  // namespace trovela
