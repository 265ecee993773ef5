#include "registers/vat/VatRegisters.h"

#include <QSqlRecord>
#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <iterator>
#include <utility>
#include <vector>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/MonthSql.h"
#include "core/Globals.h"
#include "core/HomeCurrency.h"
#include "core/SqlRounding.h"
#include "core/Values.h"
#include "database/Schema.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

const QString kT = QStringLiteral("T");
// An empty text bound as such (a null QString would be bound as NULL).
const QString kEmpty = QString("");

QString Stored(const QDate& d) { return DateToStoredText(d); }


double R2(double x) { return RoundTo(2, x); }

// The exchange rate of a row: Kurs rounded to 4 decimals, a missing or zero rate 1, for the
// row's currency units (100 for HUF).
template <class TRow>
double RateOf(TRow& ds) {
    return RatePerUnit(RoundTo(4, ds.Float("Kurs")), ds.Float("przel"));
}

// A JSON text: the text in quotes, its quotes, backslashes and control characters escaped.
void AppendJsonText(QString& out, const QString& text) {
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c.unicode() < 0x20) {
            out += QString("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
}

// The documents as one JSON object of their keys, in the keys' order, each giving 1 for the net
// method and 0 for the gross; a key listed twice is given once.
QString DocumentsJson(const QList<TRegisterDocument>& docs) {
    QList<const TRegisterDocument*> sorted;
    sorted.reserve(docs.size());
    for (const TRegisterDocument& doc : docs) sorted << &doc;
    std::sort(sorted.begin(), sorted.end(),
              [](const TRegisterDocument* a, const TRegisterDocument* b) { return a->id < b->id; });
    QString json;
    json.reserve(docs.size() * 24 + 2);
    json += QLatin1Char('{');
    const TRegisterDocument* last = nullptr;
    for (const TRegisterDocument* doc : sorted) {
        if (last && last->id == doc->id) continue;
        if (last) json += QLatin1Char(',');
        AppendJsonText(json, doc->id);
        json += doc->net ? QLatin1String(":1") : QLatin1String(":0");
        last = doc;
    }
    json += QLatin1Char('}');
    return json;
}

// The lines of the listed documents summed in one statement: the documents listed once (a common
// table) and, for each of the three owner columns of a line (the document itself, the receipt, the
// goods issue), the document's own live lines looked up in the owner's index and summed by rate
// label and rate. The receipt and goods-issue links are empty in most lines, so they are looked up
// as a closed range, which the planners take to the index where an equality would read every line.
// Each group gives its last position and the grosze of its lines' amounts: per line the net
// (document in the net method) or gross price rounded to the sale price's decimals, times the
// quantity rounded to three, rounded to the grosz, exactly as the program rounds.
// On SQLite the documents are the ones the register has just read, bound as one JSON object of
// their keys (in the keys' order, so that the lookups walk the owners' indexes forward) and methods:
// the documents' rows are not read a second time. The server engines select them by the register's
// own condition.
TRegisterSql DocumentLineGroupsSql(const QString& docTable, const QString& docWhere, const QVariantList& docParams,
                                   const QList<TRegisterDocument>& docs) {
    const SqlDialect dialect = DialectOfTag(0);
    QString documents;
    QVariantList params;
    if (dialect == SqlDialect::SQLite) {
        documents = "WITH d AS MATERIALIZED (SELECT key AS ID, value AS Net FROM json_each(?)) ";
        params << DocumentsJson(docs);
    } else {
        documents = QString("WITH d AS (SELECT ID, CASE WHEN NB = ? THEN 1 ELSE 0 END AS Net FROM %1 WHERE %2) ")
                        .arg(Tab(docTable), docWhere);
        params << QString("N") << docParams;
    }
    const QString price = "(CASE WHEN d.Net = 1 THEN s.CN ELSE s.CB END)";
    const QString amount = LineAmountGroszeSql(price, "s.il", SalePriceDecimals, dialect);
    QStringList parts;
    for (const char* owner : {"IDf", "IDpar", "IDwz"}) {
        const QString o = QString(owner);
        const QString on = o == "IDf" ? "s.IDf = d.ID" : QString("s.%1 >= d.ID AND s.%1 <= d.ID").arg(o);
        parts << QString("SELECT d.ID, s.NVat, s.VAT, MAX(COALESCE(s.Poz, 0)), SUM(%1) FROM d JOIN %2 s ON %3 "
                         "WHERE s.Anul <> ? GROUP BY d.ID, s.NVat, s.VAT")
                     .arg(amount, Tab("spec"), on);
        params << kT;
    }
    return {documents + parts.join(" UNION ALL "), params};
}

// The sum of a group's lines at one rate.
struct TRateSum {
    double rate = 0;
    double sum = 0;
};
using TRateSums = std::vector<TRateSum>;

// Adds an amount to the group's sum at the rate.
void AddAtRate(TRateSums& sums, double rate, double amount) {
    for (TRateSum& r : sums)
        if (r.rate == rate) {
            r.sum = R2(r.sum + amount);
            return;
        }
    sums.push_back({rate, R2(amount)});
}

// A document's amounts from the sums of its groups: each sum × k rounded to the grosz, the VAT of
// a taxed group from its rate (net method), or taken out of the gross sum with net = gross − VAT.
// A group that holds lines of several rates (the other rates) takes the VAT of each rate's sum and
// adds them up.
TVatAmounts GroupAmounts(const TRateSums (&groups)[7], bool netMethod, double k) {
    TVatAmounts a;
    for (int c = 0; c < 7; ++c) {
        if (c == kVatZero || c == kVatExempt) {
            double sum = 0;
            for (const TRateSum& r : groups[c]) sum = R2(sum + r.sum);
            a.net[c] = R2(sum * k);
            continue;
        }
        double net = 0, vat = 0;
        for (const TRateSum& r : groups[c]) {
            const double base = R2(r.sum * k);
            const double p = r.rate;
            if (netMethod) {
                net = R2(net + base);
                vat = R2(vat + R2(p / 100.0 * base));
            } else {
                const double v = R2(p / (100.0 + p) * base);
                vat = R2(vat + v);
                net = R2(net + R2(base - v));
            }
        }
        a.net[c] = net;
        a.vat[c] = vat;
    }
    return a;
}

// The groups of the listed documents' lines (DocumentLineGroupsSql) summed by document and class:
// per class and rate the grosze of its lines' amounts, and the label of its last line by position
// (of two groups at one position, the one read later), which is what RecomputeDocument works out of
// a document's lines in their order.
class TDocumentLineSums {
  public:
    TDocumentLineSums(const QString& periodEnd, bool mergeExempt) : end_(periodEnd), mergeExempt_(mergeExempt) {}

    bool Read(const TRegisterSql& sql) {
        sums_.clear();
        TDataSet ds;
        if (!OpenQuery(ds, sql.sql, sql.params)) return false;
        QString lastId;
        TSums* doc = nullptr;
        for (; !ds.Eof(); ds.Next()) {
            // A document's groups come one after another: its sums are looked up once for them.
            const QString id = ds.Field(0).toString();
            if (!doc || id != lastId) {
                lastId = id;
                doc = &sums_[id];
            }
            const TLabel& label = LabelOf(ds.Field(1));
            const double vat = VariantRound2(ds.Field(2));
            const int poz = int(ds.Field(3).toLongLong());
            int c = label.cls;
            if (mergeExempt_ && c == kVatExempt) c = kVatOther;
            const qint64 grosze = std::llround(VariantToFloat(ds.Field(4)));
            auto at = std::find_if(doc->grosze[c].begin(), doc->grosze[c].end(),
                                   [vat](const std::pair<double, qint64>& g) { return g.first == vat; });
            if (at == doc->grosze[c].end())
                doc->grosze[c].push_back({vat, grosze});
            else
                at->second += grosze;
            if (poz >= doc->poz[c]) {
                doc->poz[c] = poz;
                doc->label[c] = label.text;
            }
        }
        return true;
    }

    // The document's amounts in the net or gross method (the one its lines were summed in) at rate
    // k; the labels of its groups carried into labels.
    TVatAmounts Document(const QString& id, bool netMethod, double k, TGroupLabels& labels) const {
        const auto it = sums_.constFind(id);
        if (it == sums_.cend()) return {};
        const TSums& s = *it;
        TRateSums groups[7];
        for (int c = 0; c < 7; ++c) {
            for (const auto& [rate, grosze] : s.grosze[c]) groups[c].push_back({rate, double(grosze) / 100.0});
            if (c != kVatZero && c != kVatExempt && s.label[c] >= 0) labels.label[c] = texts_[s.label[c]];
        }
        return GroupAmounts(groups, netMethod, k);
    }

  private:
    struct TSums {
        // Per class: the grosze of its lines at each rate.
        std::vector<std::pair<double, qint64>> grosze[7];
        int poz[7] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN};
        int label[7] = {-1, -1, -1, -1, -1, -1, -1};
    };
    // A rate label as stored, its class and its text without blanks (an index into texts_).
    struct TLabel {
        QString stored;
        int cls = kVatOther;
        int text = -1;
    };
    // A reading meets a handful of labels: each is classed once.
    const TLabel& LabelOf(const QVariant& v) {
        const QString stored = v.isNull() ? QString() : v.toString();
        for (const TLabel& l : labels_)
            if (l.stored == stored) return l;
        texts_ << stored.trimmed();
        labels_.push_back({stored, VatRateClass(stored, end_), int(texts_.size() - 1)});
        return labels_.back();
    }

    QString end_;
    bool mergeExempt_;
    QHash<QString, TSums> sums_;
    std::deque<TLabel> labels_;
    QStringList texts_;
};

const char* const kNet[] = {"N0", "N1", "N2", "N3", "N4"};

// A register's documents as two statements of the same rows in the same order: the whole rows,
// which the printout reads, and the columns the screen reads of them (the sort of the period's
// documents then carries those few instead of every column of each).
void DocumentStatements(const QString& table, const QStringList& columns, const QString& whereAndOrder,
                        const QVariantList& params, TRegisterSql& whole, TRegisterSql& shown) {
    whole = {"SELECT * FROM " + Tab(table) + " WHERE " + whereAndOrder, params};
    shown = {"SELECT " + columns.join(", ") + " FROM " + Tab(table) + " WHERE " + whereAndOrder, params};
}

// The columns of a row's number and client (ReadNumberAndClient), and of a statement's row
// (ReadStatementRow).
const QStringList kNumberAndClient{"NrR", "Alias", "NIP", "Nazw", "Nazw2", "Kodp", "Mias", "Ulic"};
const QStringList kStatementRow{"NrR", "DWy", "Alias", "Nazw", "Wal", "OW", "Kurs", "przel",
                                "Wart", "N0", "N1", "N2", "N3", "N4"};

// The columns of a statement's rows by name, looked up once.
class TColumns {
  public:
    explicit TColumns(const TDataSet& ds) : ds_(ds), rec_(ds.Record()) {}
    QString Str(const char* name) {
        const QVariant v = ds_.Field(At(name));
        return v.isNull() ? QString() : v.toString();
    }
    double Float(const char* name) { return VariantToFloat(ds_.Field(At(name))); }
    QVariant Value(const char* name) { return ds_.Field(At(name)); }

  private:
    int At(const char* name) {
        auto it = at_.find(name);
        if (it == at_.end()) it = at_.insert(name, rec_.indexOf(QString::fromLatin1(name)));
        return *it;
    }
    const TDataSet& ds_;
    QSqlRecord rec_;
    QHash<const char*, int> at_;
};

bool ReadPeriodLabels(const TRegisterSql& sql, QStringList& labels) {
    labels.clear();
    TDataSet ds;
    if (!OpenQuery(ds, sql.sql, sql.params)) return false;
    for (; !ds.Eof(); ds.Next())
        if (!ds.Str("NVat").isEmpty()) labels << ds.Str("NVat");
    labels.sort();
    return true;
}

// The client's address and name of a row (a data set's, or a statement's by its columns).
template <class TRow>
QString AddressOf(TRow& ds, const QString& sep = " ") {
    return ds.Str("Kodp") + " " + ds.Str("Mias") + sep + ds.Str("Ulic");
}

template <class TRow>
QString NameOf(TRow& ds) {
    return ds.Str("Nazw") + " " + ds.Str("Nazw2");
}

// A register row's number, and its client's alias, NIP, name and address.
template <class TRow>
void ReadNumberAndClient(TColumns& c, TRow& r) {
    r.nrR = c.Str("NrR");
    r.alias = c.Str("Alias");
    r.nip = c.Str("NIP");
    r.name = NameOf(c);
    r.address = AddressOf(c);
}

// The columns an advance or final invoice statement shows of a document: its number, day, client,
// currency and cooperation, its value in the currency, gross and net in the home currency; the
// document's rate.
template <class TRow>
double ReadStatementRow(TColumns& c, TRow& r) {
    r.nrR = c.Str("NrR");
    r.dwy = c.Str("DWy");
    r.alias = c.Str("Alias");
    r.name = c.Str("Nazw");
    r.wal = c.Str("Wal");
    r.ow = c.Str("OW");
    const double k = RateOf(c);
    r.wart = R2(c.Float("Wart"));
    r.gross = R2(r.wart * k);
    double n = 0;
    for (int i = 0; i < 5; ++i) n += R2(c.Float(kNet[i]));
    r.net = R2(R2(n) * k);
    return k;
}

// " AND column = ?" with its value when the value is not empty.
void AddEquals(QString& where, QVariantList& params, const QString& column, const QString& value) {
    if (value.isEmpty()) return;
    where += " AND " + column + " = ?";
    params << value;
}

// The condition of the sales register's documents. A receipt link left null counts as empty.
void SalesWhere(const TSalesVatFilter& f, QString& where, QVariantList& params) {
    where = "DWy >= ? AND DWy <= ?";
    params = {Stored(f.from), Stored(f.to)};
    const QString noReceipt = " AND (RejPAR IS NULL OR RejPAR = ?)";
    const QString vatTail = " AND Typ NOT IN (?, ?, ?) AND Typ NOT LIKE ? AND Typ NOT LIKE ?";
    QVariantList tailParams;
    QString tail;
    switch (f.choice) {
    case 0:
        where += " AND Typ LIKE ?" + noReceipt;
        params << QString("V%") << kEmpty;
        tail = vatTail;
        tailParams << QString("PRO") << QString("VWE") << QString("VRR") << QString("%MA") << QString("E%");
        break;
    case 1:
        where += " AND Typ LIKE ?" + noReceipt;
        params << QString("K%") << kEmpty;
        break;
    case 2:
        where += " AND Typ = ?";
        params << QString("PAR");
        break;
    case 3:
        where += " AND Typ LIKE ?";
        params << QString("R%");
        break;
    default:
        tail = vatTail;
        tailParams << QString("PRO") << QString("VWE") << QString("VRR") << QString("%MA") << QString("E%");
        break;
    }
    AddEquals(where, params, "UZ", f.op);
    AddEquals(where, params, "OW", f.ak);
    AddEquals(where, params, "OsWy", f.wys);
    AddEquals(where, params, "Rej", f.rej);
    AddEquals(where, params, "Fp", f.fp);
    where += tail + " AND Anul <> ?";
    params << tailParams << kT;
}

// The columns the sales register's screen shows of its documents, read by their place.
enum TSalesColumn : int {
    sID, sNrR, sAlias, sNIP, sMias, sNazw, sNazw2, sKodp, sUlic, sRejPAR, sDWy, sUZ, sOsWy, sWal, sFp, sNrK, sDWyK,
    sKurs, sPrzel, sWart, sNB, sN0, sN1, sN2, sN3, sN4, sV1, sV2, sV4,
};
const char* const kSalesColumns[] = {"ID",   "NrR", "Alias", "NIP", "Mias",  "Nazw", "Nazw2", "Kodp", "Ulic", "RejPAR",
                                     "DWy",  "UZ",  "OsWy",  "Wal", "Fp",    "NrK",  "DWyK",  "Kurs", "przel", "Wart",
                                     "NB",   "N0",  "N1",    "N2",  "N3",    "N4",   "V1",    "V2",   "V4"};
static_assert(std::size(kSalesColumns) == sV4 + 1);

}  // namespace

QString VatLabelBasicOld() { return (VatPercent2010Basic.isEmpty() ? QString("22") : VatPercent2010Basic) + "%"; }
QString VatLabelPreferentialOld() {
    return (VatPercent2010Preferential.isEmpty() ? QString("7") : VatPercent2010Preferential) + "%";
}

int VatRateClass(const QString& label, const QString& periodEnd) {
    const QString l = label.trimmed();
    if (l == "0%") return kVatZero;
    if (l.compare("ZW", Qt::CaseInsensitive) == 0) return kVatExempt;
    if (!AfterRateChange(periodEnd)) {
        if (l == "22%") return kVatBasic;
        if (l == "7%") return kVatPreferential;
        return kVatOther;
    }
    if (l == "23%") return kVatBasic;
    if (l == "8%") return kVatPreferential;
    if (l == "22%") return kVatOldBasic;
    if (l == "7%") return kVatOldPreferential;
    return kVatOther;
}

bool AfterRateChange(const QString& periodEnd) { return periodEnd > QStringLiteral("20101231"); }

double TVatAmounts::Net() const {
    double s = 0;
    for (double x : net) s += x;
    return R2(s);
}

double TVatAmounts::Vat() const {
    double s = 0;
    for (double x : vat) s += x;
    return R2(s);
}

void TVatAmounts::Add(const TVatAmounts& o) {
    for (int c = 0; c < 7; ++c) {
        net[c] = R2(net[c] + o.net[c]);
        vat[c] = R2(vat[c] + o.vat[c]);
    }
}

TVatAmounts RecomputeDocument(QList<TVatLine> lines, bool netMethod, double k, const QString& periodEnd,
                              bool mergeExempt, TGroupLabels& labels) {
    // In the order of the document's positions, so that a group's label is that of its last line.
    std::stable_sort(lines.begin(), lines.end(), [](const TVatLine& a, const TVatLine& b) { return a.poz < b.poz; });
    TRateSums groups[7];
    for (const TVatLine& l : lines) {
        int c = VatRateClass(l.label, periodEnd);
        if (mergeExempt && c == kVatExempt) c = kVatOther;
        AddAtRate(groups[c], l.vat, R2((netMethod ? l.cn : l.cb) * l.il));
        if (c != kVatZero && c != kVatExempt) labels.label[c] = l.label.trimmed();
    }
    return GroupAmounts(groups, netMethod, k);
}

TSalesVatStatements SalesVatRegisterStatements(const TSalesVatFilter& f) {
    QString where;
    QVariantList params;
    SalesWhere(f, where, params);
    // The screen reads the columns it shows; the printout reads the whole rows of the same documents.
    // Worked out from the lines, the screen needs none of the header's sums (the last columns).
    const auto columns = [&](int last) {
        const QStringList names(std::begin(kSalesColumns), std::begin(kSalesColumns) + last + 1);
        return TRegisterSql{
            "SELECT " + names.join(", ") + " FROM " + Tab("faktury") + " WHERE " + where + " ORDER BY Rej, Nr, ID",
            params};
    };
    return {VatPeriodLabelsSql(f.from, f.to),
            {"SELECT * FROM " + Tab("faktury") + " WHERE " + where + " ORDER BY Rej, Nr, ID", params}, columns(sV4),
            columns(sNB)};
}

TRegisterSql SalesVatLineGroupsSql(const TSalesVatFilter& f, const QList<TRegisterDocument>& documents) {
    QString where;
    QVariantList params;
    SalesWhere(f, where, params);
    return DocumentLineGroupsSql("faktury", where, params, documents);
}

TRegisterSql VatPeriodLabelsSql(const QDate& from, const QDate& to) {
    const QString spec = Tab("spec");
    if (DialectOfTag(0) != SqlDialect::SQLite)
        return {"SELECT DISTINCT NVat FROM " + spec + " WHERE Data >= ? AND Data <= ? AND Anul <> ?",
                {Stored(from), Stored(to), kT}};
    // SQLite reads a DISTINCT through every line of the period in the lines' date, label and
    // cancelled mark index. Walked in it instead: from each day's label to the next live label of
    // that day, or else to the next day of the period (its label '' before any), a few seeks per
    // label of a day. The labels read are those not empty, as the readers take them.
    const QString nextLabel = "(SELECT MIN(NVat) FROM " + spec + " WHERE Data = w.d AND NVat > w.n AND Anul <> ?)";
    return {"WITH RECURSIVE w(d, n) AS (SELECT (SELECT MIN(Data) FROM " + spec +
                " WHERE Data >= ? AND Data <= ?), '' UNION ALL SELECT CASE WHEN " + nextLabel +
                " IS NOT NULL THEN w.d ELSE (SELECT MIN(Data) FROM " + spec + " WHERE Data > w.d AND Data <= ?) END, "
                "COALESCE(" + nextLabel + ", '') FROM w WHERE w.d IS NOT NULL) "
                "SELECT DISTINCT n AS NVat FROM w WHERE n <> ''",
            {Stored(from), Stored(to), kT, Stored(to), kT}};
}

int SalesKindMode(int choice) {
    switch (choice) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 5;
    default: return 3;
    }
}

bool ReadSalesVatRegister(const TSalesVatFilter& f, TSalesVatRegister& out) {
    out = {};
    const QString end = Stored(f.to);
    const bool after = AfterRateChange(end);
    // The summary's rate labels: the period's own labels by class, then the fixed ones.
    static const int rowOfClass[7] = {4, 2, 1, 5, 3, 6, 7};
    out.stawka[1] = VatLabelBasic;
    out.stawka[2] = VatLabelPreferential;
    out.stawka[3] = VatLabelReduced;
    out.stawka[4] = VatLabelZero;
    out.stawka[5] = "ZW";
    out.stawka[6] = VatLabelBasicOld();
    out.stawka[7] = VatLabelPreferentialOld();
    const TSalesVatStatements sql = SalesVatRegisterStatements(f);
    QStringList labels;
    if (!ReadPeriodLabels(sql.labels, labels)) return false;
    for (const QString& l : labels) {
        out.stawka[rowOfClass[VatRateClass(l, end)]] = l;
        if (after && (l == "22%" || l == "7%")) out.recompute = true;
    }
    out.stawka[1] = after ? "23%" : "22%";
    out.stawka[2] = after ? "8%" : "7%";
    if (f.fromLines) out.recompute = true;

    out.kindMode = SalesKindMode(f.choice);
    out.query = sql.whole;

    TDataSet ds;
    const TRegisterSql& documents = out.recompute ? sql.documentsFromLines : sql.documents;
    if (!OpenQuery(ds, documents.sql, documents.params)) return false;
    const bool receipts = f.choice == 2;
    const auto str = [&ds](int column) {
        const QVariant v = ds.Field(column);
        return v.isNull() ? QString() : v.toString();
    };
    const auto num = [&ds](int column) { return VariantToFloat(ds.Field(column)); };
    QList<TRegisterDocument> docs;
    for (; !ds.Eof(); ds.Next()) {
        TSalesVatRow r;
        r.id = str(sID);
        r.nrR = str(sNrR);
        r.alias = str(sAlias);
        r.nip = str(sNIP);
        const QString mias = str(sMias), nazw = str(sNazw);
        if (!mias.isEmpty() && !nazw.isEmpty())
            r.name = receipts ? str(sRejPAR)
                              : nazw + " " + str(sNazw2) + "\r" + str(sKodp) + " " + mias + " " + str(sUlic);
        r.dwy = str(sDWy);
        r.uz = str(sUZ);
        r.osWy = str(sOsWy);
        r.wal = str(sWal);
        r.fp = str(sFp);
        r.nrK = str(sNrK);
        r.dwyK = str(sDWyK);
        r.k = RatePerUnit(RoundTo(4, num(sKurs)), num(sPrzel));
        r.wart = R2(R2(num(sWart)) * r.k);
        if (out.recompute) {
            docs << TRegisterDocument{r.id, str(sNB) == "N"};
        } else {
            const auto h = [&](int column) { return R2(R2(num(column)) * r.k); };
            r.a.net[kVatBasic] = h(sN2);
            r.a.vat[kVatBasic] = h(sV2);
            r.a.net[kVatPreferential] = h(sN1);
            r.a.vat[kVatPreferential] = h(sV1);
            r.a.net[kVatZero] = h(sN0);
            r.a.net[kVatExempt] = h(sN3);
            r.a.net[kVatOther] = h(sN4);
            r.a.vat[kVatOther] = h(sV4);
        }
        out.rows << std::move(r);
    }
    ds.Close();
    if (out.recompute) {
        TDocumentLineSums lines(end, false);
        if (!lines.Read(SalesVatLineGroupsSql(f, docs))) return false;
        for (qsizetype i = 0; i < out.rows.size(); ++i)
            out.rows[i].a = lines.Document(docs[i].id, docs[i].net, out.rows[i].k, out.labels);
    }
    for (const TSalesVatRow& r : out.rows) out.totals.Add(r.a);
    if (out.labels.label[kVatOther].isEmpty()) out.labels.label[kVatOther] = VatLabelReduced;
    if (out.labels.label[kVatOldBasic].isEmpty()) out.labels.label[kVatOldBasic] = VatLabelBasicOld();
    if (out.labels.label[kVatOldPreferential].isEmpty())
        out.labels.label[kVatOldPreferential] = VatLabelPreferentialOld();
    return true;
}

QString PurchaseThirdRateLabel(const QDate& month) {
    TDataSet ds;
    QVariantList params{QString("0"), kEmpty};
    const QString inMonth = StoredMonthSql("Dwy", month.toString("yyyyMM"), params);
    params << kT;
    if (!OpenQuery(ds,
                   "SELECT DISTINCT NVAT3 FROM " + Tab("zakupy") +
                       " WHERE KI = ? AND NVAT3 IS NOT NULL AND NVAT3 <> ? AND " + inMonth + " AND Anul <> ?",
                   params))
        return {};
    return ds.Eof() ? QString() : ds.Str("NVAT3");
}

bool ReadPurchaseVatRegister(const TPurchaseVatFilter& f, TPurchaseVatRegister& out) {
    out = {};
    const QString end = Stored(f.to);
    const bool after = AfterRateChange(end);
    out.stawka[1] = VatLabelBasic;
    out.stawka[2] = VatLabelPreferential;
    out.stawka[3] = VatLabelReduced;
    out.stawka[4] = "BP";
    out.stawka[5] = VatPercent2010Basic;
    out.stawka[6] = VatPercent2010Preferential;
    static const int rowOfClass[7] = {4, 2, 1, 3, 3, 5, 6};
    QStringList labels;
    if (!ReadPeriodLabels(VatPeriodLabelsSql(f.from, f.to), labels)) return false;
    for (const QString& l : labels) {
        const int c = VatRateClass(l, end);
        out.stawka[rowOfClass[c]] = l;
        if (after && (l == "22%" || l == "7%")) out.recompute = true;
    }
    out.stawka[1] = after ? "23%" : "22%";
    out.stawka[2] = after ? "8%" : "7%";

    QString kinds = "KI = ?";
    QVariantList params{QString("x")};
    if (f.purchases) {
        kinds += " OR KI = ?";
        params << QString("0");
    }
    if (f.corrections) {
        kinds += " OR KI = ?";
        params << QString("K");
    }
    QString where = "(" + kinds + ") AND Dwy >= ? AND Dwy <= ?";
    params << Stored(f.from) << Stored(f.to);
    AddEquals(where, params, "Rej", f.rej);
    where += " AND Anul <> ?";
    params << kT;
    DocumentStatements("zakupy",
                       {"ID", "NrR", "Dwy", "Fak", "Dfa", "Alias", "NIP", "Nazw", "Nazw2", "Kodp", "Mias", "Ulic",
                        "Kurs", "przel", "NB", "N0", "N1", "N2", "N3", "V1", "V2", "V3", "NVAT3"},
                       where + " ORDER BY Rej, Nr, ID", params, out.query, out.shown);

    TDataSet ds;
    if (!OpenQuery(ds, out.shown.sql, out.shown.params)) return false;
    TColumns c(ds);
    QList<TRegisterDocument> docs;
    for (; !ds.Eof(); ds.Next()) {
        TPurchaseVatRow r;
        r.id = c.Str("ID");
        r.nrR = c.Str("NrR");
        r.dwy = c.Str("Dwy");
        r.fak = c.Str("Fak");
        r.dfa = c.Str("Dfa");
        r.alias = c.Str("Alias");
        r.nip = c.Str("NIP");
        r.name = NameOf(c);
        r.address = AddressOf(c, ", ");
        r.k = RateOf(c);
        if (out.recompute) {
            docs << TRegisterDocument{r.id, c.Str("NB") == "N"};
        } else {
            const auto h = [&](const char* n) { return R2(R2(c.Float(n)) * r.k); };
            r.a.net[kVatBasic] = h("N2");
            r.a.vat[kVatBasic] = h("V2");
            r.a.net[kVatPreferential] = h("N1");
            r.a.vat[kVatPreferential] = h("V1");
            r.a.net[kVatZero] = h("N0");
            r.a.net[kVatOther] = h("N3");
            r.a.vat[kVatOther] = h("V3");
            r.otherLabel = c.Str("NVAT3");
        }
        out.rows << std::move(r);
    }
    ds.Close();
    if (out.recompute) {
        TDocumentLineSums lines(end, true);
        if (!lines.Read(DocumentLineGroupsSql("zakupy", where, params, docs))) return false;
        TGroupLabels carried;
        for (qsizetype i = 0; i < out.rows.size(); ++i) {
            TPurchaseVatRow& r = out.rows[i];
            r.a = lines.Document(docs[i].id, docs[i].net, r.k, carried);
            r.otherLabel = carried.label[kVatOther];
        }
    }
    for (const TPurchaseVatRow& r : out.rows) {
        out.totals.Add(r.a);
        if (!r.otherLabel.isEmpty()) out.otherLabel = r.otherLabel;
    }
    out.showOldBasic = out.totals.net[kVatOldBasic] != 0;
    out.showOldPreferential = out.totals.net[kVatOldPreferential] != 0;
    return true;
}

bool ReadExportRegister(const QDate& month, const QString& rej, TVatExportRegister& out) {
    out = {};
    QVariantList params{QString("EX%")};
    QString where = "Typ LIKE ? AND " + StoredMonthSql("DSp", month.toString("yyyyMM"), params);
    AddEquals(where, params, "Rej", rej);
    where += " AND Anul <> ?";
    params << kT;
    DocumentStatements("faktury",
                       {"NrR", "DSp", "Alias", "NIPx", "NIP", "Nazw", "Nazw2", "Kodp", "Mias", "Ulic", "Wal", "Wart",
                        "Kurs", "przel"},
                       where + " ORDER BY Rej, Nr, ID", params, out.query, out.shown);
    TDataSet ds;
    if (!OpenQuery(ds, out.shown.sql, out.shown.params)) return false;
    TColumns c(ds);
    for (; !ds.Eof(); ds.Next()) {
        TVatExportRow r;
        r.nrR = c.Str("NrR");
        r.dsp = c.Str("DSp");
        r.alias = c.Str("Alias");
        r.nip = c.Str("NIPx") + c.Str("NIP");
        r.name = NameOf(c);
        r.address = AddressOf(c);
        r.wal = c.Str("Wal");
        r.wart = R2(c.Float("Wart"));
        r.kurs = RoundTo(4, c.Float("Kurs"));
        r.valued = R2(r.wart * RateOf(c));
        out.currencyTotal = R2(out.currencyTotal + r.wart);
        out.valuedTotal = R2(out.valuedTotal + r.valued);
        out.rows << std::move(r);
    }
    return true;
}

bool ReadFarmerRegister(const QDate& from, const QDate& to, TVatFarmerRegister& out) {
    out = {};
    const QString where = "Typ = ? AND DSp >= ? AND DSp <= ? AND Anul <> ? ORDER BY Rej, Nr, ID";
    const QVariantList params{QString("VRR"), Stored(from), Stored(to), kT};
    const QStringList columns = kNumberAndClient + QStringList{"DSp", "Fp", "Wart", "N4", "V4"};
    DocumentStatements("faktury", columns, where, params, out.invoices, out.shownInvoices);
    DocumentStatements("dok", columns, where, params, out.stockDocs, out.shownStockDocs);
    for (const TRegisterSql* q : {&out.shownInvoices, &out.shownStockDocs}) {
        TDataSet ds;
        if (!OpenQuery(ds, q->sql, q->params)) return false;
        TColumns c(ds);
        for (; !ds.Eof(); ds.Next()) {
            TVatFarmerRow r;
            ReadNumberAndClient(c, r);
            r.dsp = c.Str("DSp");
            r.fp = c.Str("Fp");
            r.wart = R2(c.Float("Wart"));
            r.net = R2(c.Float("N4"));
            r.vat = R2(c.Float("V4"));
            out.net = R2(out.net + r.net);
            out.vat = R2(out.vat + r.vat);
            out.rows << std::move(r);
        }
    }
    return true;
}

int InternalThirdRate() {
    if (!dane) return 0;
    for (const DictionaryEntry& e : dane->LV) {
        if (e.Pole != "SV") continue;
        const double rate = e.F1Value();
        if (rate != 0 && rate != VatRateBasic && rate != VatRatePreferential) return int(std::lround(rate));
    }
    return 0;
}

bool ReadInternalRegister(const QDate& from, const QDate& to, TVatInternalRegister& out) {
    out = {};
    DocumentStatements("faktury",
                       kNumberAndClient + QStringList{"DSp", "UZ", "OsWy", "Wart", "N0", "N1", "N2", "N3", "N4", "V1",
                                                      "V2", "V4"},
                       "DSp >= ? AND DSp <= ? AND Typ = ? AND Anul <> ? ORDER BY Rej, Nr, ID",
                       {Stored(from), Stored(to), QString("VWE"), kT}, out.query, out.shown);
    TDataSet ds;
    if (!OpenQuery(ds, out.shown.sql, out.shown.params)) return false;
    TColumns c(ds);
    for (; !ds.Eof(); ds.Next()) {
        TVatInternalRow r;
        ReadNumberAndClient(c, r);
        r.dsp = c.Str("DSp");
        r.uz = c.Str("UZ");
        r.osWy = c.Str("OsWy");
        r.wart = R2(c.Float("Wart"));
        for (int i = 0; i < 5; ++i) r.n[i] = R2(c.Float(kNet[i]));
        r.v1 = R2(c.Float("V1"));
        r.v2 = R2(c.Float("V2"));
        r.v4 = R2(c.Float("V4"));
        for (int i = 0; i < 5; ++i) out.n[i] = R2(out.n[i] + r.n[i]);
        out.v1 = R2(out.v1 + r.v1);
        out.v2 = R2(out.v2 + r.v2);
        out.v4 = R2(out.v4 + r.v4);
        out.rows << std::move(r);
    }
    return true;
}

bool ReadMarginRegister(const QDate& from, const QDate& to, const QString& rej, TVatMarginRegister& out) {
    out = {};
    QString where = "DWy >= ? AND DWy <= ? AND Typ LIKE ? AND (RejPAR IS NULL OR RejPAR = ?)";
    QVariantList params{Stored(from), Stored(to), QString("%MA"), kEmpty};
    if (!rej.startsWith("-->")) AddEquals(where, params, "Rej", rej);
    where += " AND Anul <> ?";
    params << kT;
    DocumentStatements("faktury",
                       kNumberAndClient + QStringList{"DWy", "Drozl", "RejPAR", "UZ", "OsWy", "Wart", "KoszVM", "Przedp"},
                       where + " ORDER BY Rej, Nr, ID", params, out.query, out.shown);
    TDataSet ds;
    if (!OpenQuery(ds, out.shown.sql, out.shown.params)) return false;
    TColumns c(ds);
    for (; !ds.Eof(); ds.Next()) {
        TVatMarginRow r;
        ReadNumberAndClient(c, r);
        r.dwy = c.Str("DWy");
        r.rate = c.Str("Drozl");
        r.rejPar = c.Str("RejPAR");
        r.uz = c.Str("UZ");
        r.osWy = c.Str("OsWy");
        r.wart = R2(c.Float("Wart"));
        r.cost = R2(c.Float("KoszVM"));
        r.vat = R2(c.Float("Przedp"));
        out.wart = R2(out.wart + r.wart);
        out.cost = R2(out.cost + r.cost);
        out.margin = R2(out.margin + r.Margin());
        out.vat = R2(out.vat + r.vat);
        out.rows << std::move(r);
    }
    return true;
}

bool ReadImportRegister(const QDate& month, const QString& rej, int kind, TVatImportRegister& out) {
    out = {};
    QVariantList params{QString::number(kind == 2 ? 2 : 1), QString("K%")};
    QString where = "KI = ? AND Typ NOT LIKE ? AND " + StoredMonthSql("Dwy", month.toString("yyyyMM"), params);
    AddEquals(where, params, "Rej", rej);
    where += " AND Anul <> ?";
    params << kT;
    DocumentStatements("zakupy",
                       {"NrR", "Dfa", "RejVWE", "Fak", "Dwy", "Alias", "NIPx", "NIP", "Nazw", "Nazw2", "Kodp", "Mias",
                        "Ulic", "Wal", "Wart", "Kurs", "przel"},
                       where + " ORDER BY Rej, Nr, ID", params, out.query, out.shown);
    TDataSet ds;
    if (!OpenQuery(ds, out.shown.sql, out.shown.params)) return false;
    TColumns c(ds);
    for (; !ds.Eof(); ds.Next()) {
        TVatImportRow r;
        r.nrR = c.Str("NrR");
        r.dfa = c.Str("Dfa");
        r.rejVwe = c.Str("RejVWE");
        r.fak = c.Str("Fak");
        r.dwy = c.Str("Dwy");
        r.alias = c.Str("Alias");
        r.nip = c.Str("NIPx") + c.Str("NIP");
        r.name = NameOf(c);
        r.address = AddressOf(c, ", ");
        r.wal = c.Str("Wal");
        r.wart = R2(c.Float("Wart"));
        r.kurs = RoundTo(4, c.Float("Kurs"));
        r.missingRate = r.kurs <= 0;
        r.home = r.missingRate ? 0 : R2(r.wart * r.kurs / RateUnits(c.Float("przel")));
        if (r.missingRate) out.missingRates << r.nrR;
        out.currencyTotal = R2(out.currencyTotal + r.wart);
        out.homeTotal = R2(out.homeTotal + r.home);
        out.rows << std::move(r);
    }
    return true;
}

TRegisterSql AdvanceStatementSql(const QDate& from, const QDate& to, bool onlyUnsettled, const QString& alias) {
    QString where = "Typ = ? AND DWy >= ? AND DWy <= ?";
    QVariantList params{QString("VZA"), Stored(from), Stored(to)};
    if (onlyUnsettled) {
        where += " AND (RejVKO IS NULL OR RejVKO = ?)";
        params << kEmpty;
    }
    AddEquals(where, params, "Alias", alias);
    where += " AND Anul <> ?";
    params << kT;
    return {"SELECT " + (kStatementRow + QStringList{"RejVKO", "RejZS"}).join(", ") + " FROM " + Tab("faktury") +
                " WHERE " + where + " ORDER BY Rej, Nr, ID",
            params};
}

bool ReadAdvanceStatement(const QDate& from, const QDate& to, bool onlyUnsettled, const QString& alias,
                          TVatAdvanceStatement& out) {
    out = {};
    const TRegisterSql sql = AdvanceStatementSql(from, to, onlyUnsettled, alias);
    TDataSet ds;
    if (!OpenQuery(ds, sql.sql, sql.params)) return false;
    TColumns c(ds);
    for (; !ds.Eof(); ds.Next()) {
        TVatAdvanceRow r;
        ReadStatementRow(c, r);
        r.rejVko = c.Str("RejVKO");
        r.rejZs = c.Str("RejZS");
        out.currency = R2(out.currency + r.wart);
        out.gross = R2(out.gross + r.gross);
        out.net = R2(out.net + r.net);
        out.rows << std::move(r);
    }
    return true;
}

QStringList AdvanceInvoiceClients() {
    QStringList out;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT DISTINCT Alias FROM " + Tab("faktury") + " WHERE Typ = ? AND Anul <> ?",
                   {QString("VZA"), kT}))
        return out;
    for (; !ds.Eof(); ds.Next())
        if (!ds.Str("Alias").isEmpty()) out << ds.Str("Alias");
    return out;
}

namespace {

// The period's final invoices, their columns named for the document (f, or "" for the table's own
// columns).
QString FinalInvoicesWhere(const QString& f, const QDate& from, const QDate& to, const QString& alias,
                           QVariantList& params) {
    QString where = f + "Typ = ? AND " + f + "DWy >= ? AND " + f + "DWy <= ?";
    params << QString("VKO") << Stored(from) << Stored(to);
    AddEquals(where, params, f + "Alias", alias);
    where += " AND " + f + "Anul <> ?";
    params << kT;
    return where;
}

}  // namespace

TRegisterSql FinalInvoicesSql(const QDate& from, const QDate& to, const QString& alias) {
    // Each invoice with the grosze of its live lines' gross amounts (the gross price rounded to the
    // grosz times the quantity rounded to three, rounded to the grosz), those of a quantity above 0
    // and below 0 apart, read from the lines' index of their document, which carries the columns.
    const SqlDialect dialect = DialectOfTag(0);
    const QString gross = LineAmountGroszeSql("s.CB", "s.il", 2, dialect);
    const auto sum = [&](const char* sign) { return QString("SUM(CASE WHEN s.il %1 0 THEN %2 ELSE 0 END)").arg(sign, gross); };
    QStringList columns{"f.ID"};
    for (const QString& c : kStatementRow) columns << "f." + c;
    QVariantList params{kT};
    if (dialect == SqlDialect::SQLite) {
        // SQLite joins each invoice's lines as it walks the kind's documents by day and key, which
        // groups them in that order without a sort, and rounds each line once.
        const QString w = FinalInvoicesWhere("f.", from, to, alias, params);
        return {"SELECT " + columns.join(", ") + ", " + sum(">") + " AS Pos, " + sum("<") + " AS Neg FROM " +
                    Tab("faktury") + " f" + IndexedBy("faktury", {"Typ", "DWy", "ID"}) + " LEFT JOIN " + Tab("spec") +
                    " s ON s.IDf = f.ID AND s.Anul <> ? WHERE " + w +
                    " GROUP BY f.DWy, f.ID ORDER BY f.DWy, f.Rej, f.Nr, f.ID",
                params};
    }
    // The servers, which group by every column they list, sum each invoice's lines in a subquery.
    const auto lines = [&](const char* sign, const char* name) {
        return QString(", (SELECT %1 FROM %2 s WHERE s.IDf = f.ID AND s.Anul <> ?) AS %3")
            .arg(sum(sign), Tab("spec"), name);
    };
    params << kT;
    const QString w = FinalInvoicesWhere("f.", from, to, alias, params);
    return {"SELECT " + columns.join(", ") + lines(">", "Pos") + lines("<", "Neg") + " FROM " + Tab("faktury") +
                " f WHERE " + w + " ORDER BY f.DWy, f.Rej, f.Nr, f.ID",
            params};
}

TRegisterSql FinalAdvancesSql(const QDate& from, const QDate& to, const QString& alias, const QStringList& numbers) {
    // Looked up by the invoices' numbers in the index of the number settling them (SQLite walked
    // every advance invoice of the firm, testing each); on SQLite the numbers of the invoices just
    // read, bound as one JSON array, instead of the period's invoices read again.
    QVariantList params{QString("VZA"), kT};
    QString settled;
    if (DialectOfTag(0) == SqlDialect::SQLite) {
        QString json;
        json.reserve(numbers.size() * 16 + 2);
        json += QLatin1Char('[');
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            if (i > 0) json += QLatin1Char(',');
            AppendJsonText(json, numbers[i]);
        }
        json += QLatin1Char(']');
        settled = "SELECT value FROM json_each(?)";
        params << json;
    } else {
        settled = "SELECT NrR FROM " + Tab("faktury") + " WHERE " + FinalInvoicesWhere("", from, to, alias, params);
    }
    return {"SELECT RejVKO, NrR FROM " + Tab("faktury") + IndexedBy("faktury", {"RejVKO"}) +
                " WHERE Typ = ? AND Anul <> ? AND RejVKO IN (" + settled + ") ORDER BY Rej, Nr, ID",
            params};
}

bool ReadFinalStatement(const QDate& from, const QDate& to, const QString& alias, TVatFinalStatement& out) {
    out = {};
    out.invoicesSql = FinalInvoicesSql(from, to, alias);
    TDataSet ds;
    if (!OpenQuery(ds, out.invoicesSql.sql, out.invoicesSql.params)) return false;
    TColumns c(ds);
    const auto grosze = [&c](const char* name) { return double(std::llround(c.Float(name))) / 100.0; };
    QStringList numbers;
    for (; !ds.Eof(); ds.Next()) {
        TVatFinalRow r;
        const double k = ReadStatementRow(c, r);
        r.transaction = grosze("Pos");
        r.advance = grosze("Neg");
        r.advanceHome = R2(r.advance * k);
        numbers << r.nrR;
        out.currency = R2(out.currency + r.wart);
        out.gross = R2(out.gross + r.gross);
        out.net = R2(out.net + r.net);
        out.transaction = R2(out.transaction + r.transaction);
        out.advance = R2(out.advance + r.advance);
        out.advanceHome = R2(out.advanceHome + r.advanceHome);
        out.rows << std::move(r);
    }
    ds.Close();
    // The advances each invoice settles (none to look up without an invoice).
    if (out.rows.isEmpty()) return true;
    out.advancesSql = FinalAdvancesSql(from, to, alias, numbers);
    QHash<QString, QStringList> advances;
    TDataSet a;
    if (!OpenQuery(a, out.advancesSql.sql, out.advancesSql.params)) return false;
    TColumns ac(a);
    for (; !a.Eof(); a.Next()) advances[ac.Str("RejVKO")] << ac.Str("NrR");
    if (!advances.isEmpty())
        for (TVatFinalRow& r : out.rows) r.advances = advances.value(r.nrR);
    return true;
}

bool CancelRegisterRow(const QString& table, const QString& key, const QString& id) {
    if (!IsSafeIdentifier(table) || !IsSafeIdentifier(key)) return false;
    Transaction tx;
    if (!tx.Started()) return false;
    if (ExecSql("UPDATE " + Tab(table) + " SET Akt = ?, Anul = ? WHERE " + key + " = ?", {kT, kT, id}) != 1)
        return false;
    if (ExecSql("DELETE FROM " + Tab(table) + " WHERE " + key + " = ? AND (Wers IS NULL OR Wers = 0)", {id}) != 1)
        return false;
    return tx.Commit();
}

QString DottedDate(const QString& d) { return d.size() >= 8 ? d.mid(6, 2) + "." + d.mid(4, 2) + "." + d.left(4) : d; }

}  // namespace trovela
