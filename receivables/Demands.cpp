/*
 * Finds overdue documents, counts delay and interest for each, and turns the ticked ones into a
 * stored letter, either a payment demand or an interest note. The two loading functions read
 * faktury into DueDocument values and pass each one through Accrual, which needs the principal set
 * beforehand. SaveLetter totals the ticked documents with SumTicked and writes a header and one
 * position per document to the table wind. Print records are built from an entry in memory or from
 * the stored rows, using the same set of line tags.
 */
#include "receivables/Demands.h"

#include <QHash>
#include <QLocale>
#include <limits>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/QueryRows.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "dictionaries/Interest.h"
#include "shell/DesktopQueries.h"

namespace trovela {

namespace {

double R2(double v) { return VariantRound2(v); }

// In this form text order equals date order, so the queries can compare stored dates with it as
// plain strings.
QString DayText(const QDate& d) { return d.toString("yyyyMMdd"); }

// The columns both lists of documents read.
const char* kDocColumns =
    "ID, NrR, Alias, Dwy, Tpl, Dpl, Wal, Wart, COALESCE(Zap, 0) AS Zap, iWez, Nazw, Nazw2, Mias, "
    "Ulic, Kodp";

// A document of a read of kDocColumns, its values by their place there.
DueDocument ReadDoc(const QVector<QVariant>& v) {
    // The indexes follow kDocColumns from 0 for ID to 14 for Kodp, so a column added in the middle
    // shifts all those after it. A null value converts to an empty text or to 0.
    DueDocument d;
    d.id = v[0].toString();
    d.nrR = v[1].toString();
    d.alias = v[2].toString();
    d.dwy = v[3].toString();
    d.tpl = v[4].toString();
    d.dpl = v[5].toString();
    d.currency = v[6].toString();
    d.wart = v[7].toDouble();
    d.zap = v[8].toDouble();
    d.iWez = v[9].toInt();
    d.nazw = v[10].toString();
    d.nazw2 = v[11].toString();
    d.mias = v[12].toString();
    d.ulic = v[13].toString();
    d.kodp = v[14].toString();
    return d;
}

// The documents of the statement read at once (on SQLite straight from the engine's statement).
bool ReadDocs(const QString& sql, const QVariantList& params, QList<QVector<QVariant>>* rows,
              int tag) {
    // The largest int as the limit means the list is read whole.
    return ReadQueryRows(sql, params, std::numeric_limits<int>::max(), tag, nullptr, *rows);
}

// Days of delay and interest up to the paid date, or today when the document is not paid, from
// the rate periods of its kind (RatePeriodsOf, taken once for a list: as CalcInterest counts).
// The days and the periods' days of a span are those of every document with the same due and
// end dates: a list counts each span once.
class Accrual {
  public:
    Accrual(const QList<RatePeriod>& periods, const QDate& today)
        : periods_(periods), today_(today), todayText_(DayText(today)) {}
    // Fills in days and interest for one document. Its principal has to be set already, because
    // the interest is counted on it.
    void operator()(DueDocument& d) {
        const QString& end = d.dpl.isEmpty() ? todayText_ : d.dpl;
        // The separator keeps the two dates apart in the key, as in 20240110|20240209.
        const QString key = d.tpl + '|' + end;
        auto it = spans_.find(key);
        if (it == spans_.end()) {
            Span s;
            s.days = DaysAfterDue(d.tpl, end).toInt();
            if (!periods_.isEmpty()) {
                // Works on a copy, because the counted days belong to this span while periods_ is
                // shared by all spans.
                s.counted = periods_;
                CountPeriodDays(s.counted, InterestDate(d.tpl, today_), InterestDate(end, today_));
            }
            it = spans_.insert(key, std::move(s));
        }
        d.days = it->days;
        // The span is shared but the principal is not: two unpaid documents due on the same day
        // with 100 and 250 left use one count of days and get separate interest. Without rate
        // periods the interest is 0 and only the days are given.
        d.interest = periods_.isEmpty() ? 0 : InterestOfPeriods(it->counted, d.principal);
    }

  private:
    struct Span {
        int days = 0;
        QList<RatePeriod> counted;
    };
    // Only a reference, so the list given to the constructor must live as long as this object.
    // Both callers keep it in a local variable declared before.
    const QList<RatePeriod>& periods_;
    QDate today_;
    QString todayText_;
    QHash<QString, Span> spans_;
};

// Uses the Polish locale explicitly, so month names do not depend on the system settings. A date
// that cannot be read gives an empty text.
QString PolishDate(const QString& stored) {
    const QDateTime d = StoredDateToDate(stored);
    return d.isValid() ? QLocale(QLocale::Polish).toString(d.date(), "dd MMM yyyy") : QString();
}

// One printed position as a string of tags. Both the unsaved and the stored letter go through
// here, which keeps their lines in the same form.
QString LineRecord(const QString& nrfak, const QString& zdnia, const QString& tpl, double wart,
                   const QString& dni, double dozap, const QString& wal, double ods) {
    return MakeTag(nrfak, "nrfak") + MakeTag(zdnia, "zdnia") + MakeTag(tpl, "tpl") +
           MakeTag(FormatAmount(wart), "wart") + MakeTag(dni, "dni") +
           MakeTag(FormatAmount(dozap), "dozap") + MakeTag(wal, "wal") +
           MakeTag(FormatAmount(ods), "ods");
}

// Stands in when StoredLetterRecords finds no default text under TEKST.NOOW; the next function
// does the same for TEKST.NOOI.
QString NoteRequestFormText() {
    return "Prosimy o przekazanie kwoty zaległości w przeciągu 7 dni od daty doręczenia przelewem "
           "na podany numer konta";
}
QString NoteInformationFormText() {
    return "Informujemy, że w przypadku niedokonania wpłaty w powyższym terminie od należnej kwoty "
           "będziemy naliczać odsetki \nustawowe. Skierujemy również sprawę na drogę postępowania "
           "sądowego, wnosząc o wydanie nakazu zapłaty, co narazi \nPaństwa na ponoszenie "
           "dodatkowych kosztów postępowania, jak również wysokich kosztów zastępstwa "
           "adwokackiego.";
}

}  // namespace

// Reads the live rates of both kinds in one list, ordered by kind and then Nazw. A failed query
// gives an empty list, the same as having no rates.
QList<DictionaryEntry> LoadInterestRateCache(int tag) {
    QList<DictionaryEntry> out;
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT Pole, Nazw, F1 FROM " + Tab("defs") +
                       " WHERE (Pole = ? OR Pole = ?) AND Anul <> ? ORDER BY Pole, Nazw, ID",
                   {QString(StatutoryRateKind), QString(ContractualRateKind), QString("T")}))
        return out;
    for (; !ds.Eof(); ds.Next()) {
        DictionaryEntry e;
        e.Pole = ds.Str("Pole");
        e.Nazw = ds.Str("Nazw");
        // The rate is kept as text with two decimals and a point whatever the locale, so 8.5
        // becomes 8.50.
        e.F1 = QString::number(ds.Float("F1"), 'f', 2);
        out.append(e);
    }
    return out;
}

// Index 0 means the statutory rate; every other index, negative ones included, means the
// contractual one.
QString RateKindOfIndex(int index) {
    return index == 0 ? QString(StatutoryRateKind) : QString(ContractualRateKind);
}

// Both sides are rounded before subtracting, the difference itself is not, so sums built from it
// are rounded at the end. The result is negative when more was paid than charged.
double DueDocument::Remaining() const { return R2(wart) - R2(zap); }

// Empty unless the client has a separate correspondence address. The carriage return separates the
// street from the postal code and town.
QString LetterClient::CorrespondenceAddress() const {
    return correspondence ? kUlic + "\r" + kKodP + " " + kMias : QString();
}

// False means only that the query failed. An empty or unknown alias returns true with found left
// false, so callers have to check both. When several live clients share the alias, the one with
// the lowest id is used.
bool FindLetterClient(const QString& alias, LetterClient* out, int tag) {
    *out = {};
    // Kept even when no client is found, because SaveLetter writes this alias to the rows.
    out->alias = alias;
    if (alias.isEmpty()) return true;
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT ID, Alias, Nazw, Nazw2, Mias, Ulic, kodP, mail, KAdr, KUlic, KKodP, "
                   "KMias FROM " +
                       Tab("klienci") + " WHERE Alias = ? AND Anul <> ? ORDER BY ID",
                   {alias, QString("T")}))
        return false;
    if (ds.Eof()) return true;
    out->found = true;
    out->id = ds.Str("ID");
    out->nazw = ds.Str("Nazw");
    out->nazw2 = ds.Str("Nazw2");
    out->mias = ds.Str("Mias");
    out->ulic = ds.Str("Ulic");
    out->kodp = ds.Str("kodP");
    out->mail = ds.Str("mail");
    out->correspondence = ds.Str("KAdr") == "T";
    out->kUlic = ds.Str("KUlic");
    out->kKodP = ds.Str("KKodP");
    out->kMias = ds.Str("KMias");
    return true;
}

// Lists the client's documents that are past due and not fully paid, newest id first, with the
// remaining amount as principal. The client is matched by alias, unlike in
// LoadInterestNoteDocuments, which uses the id.
bool LoadDemandDocuments(const QString& alias, const QString& rateKind,
                         const QList<DictionaryEntry>& rates, const QDate& today,
                         QList<DueDocument>* out, int tag) {
    out->clear();
    QList<QVector<QVariant>> rows;
    // The due date must lie strictly before today: with today at 20240315, a document due 20240314
    // is listed and one due 20240315 is not. A missing due date counts as an empty text, which
    // sorts before any date, so such a document is listed too.
    if (!ReadDocs(QString("SELECT ") + kDocColumns + " FROM " + Tab("faktury") +
                      " WHERE Anul <> ? AND Alias = ? AND Wart > COALESCE(Zap, 0) AND "
                      "COALESCE(Tpl, '') < ? AND Typ <> ? AND Typ <> ? AND Typ <> ? ORDER BY ID DESC",
                  {QString("T"), alias, DayText(today), QString("VZA"), QString("PRO"),
                   QString("VWE")},
                  &rows, tag))
        return false;
    const QList<RatePeriod> periods = RatePeriodsOf(rates, rateKind);
    Accrual accrue(periods, today);
    for (const QVector<QVariant>& v : rows) {
        DueDocument d = ReadDoc(v);
        // Has to come before accrue, which reads the principal.
        d.principal = d.Remaining();
        accrue(d);
        out->append(d);
    }
    return true;
}

// Chooses the amount on which a note counts interest. With 100 charged and 40 paid it is the
// remaining 60. With 99.99 or 100 paid, at most 0.01 is left, so the document counts as paid and
// interest runs on the full 100. The small margin is needed because 100 minus 99.99 comes out
// slightly above 0.01 in doubles.
double NotePrincipal(double wart, double zap) {
    const double rest = R2(wart) - R2(zap);
    return rest <= 0.01 + 1e-9 ? wart : rest;
}

// Lists documents that can go on an interest note: paid after the due date, or with a due date
// before today. Paid documents are included, since interest for the late days is still owed.
// Without a client the list is empty and the result is still true.
bool LoadInterestNoteDocuments(const QString& clientId, const QString& rateKind, bool onlyPaid,
                               const QList<DictionaryEntry>& rates, const QDate& today,
                               QList<DueDocument>* out, int tag) {
    out->clear();
    if (clientId.isEmpty()) return true;
    QString sql = QString("SELECT ") + kDocColumns + " FROM " + Tab("faktury") +
                  " f WHERE Anul <> ? AND IDk = ? AND Wart > 0 AND "
                  "(COALESCE(Tpl, '') < COALESCE(Dpl, '') OR COALESCE(Tpl, '') < ?) AND "
                  "Typ <> ? AND Typ <> ? AND Typ <> ? AND Typ <> ?";
    // The values follow the question marks in the text, and the three for the subquery are added
    // after it. The condition from PaidToTheGroszSql gets no value here, so it must not contain a
    // question mark.
    QVariantList p{QString("T"), clientId, DayText(today), QString("VZA"), QString("PRO"),
                   QString("VWE"), QString("VRR")};
    if (onlyPaid) sql += " AND " + PaidToTheGroszSql(tag);
    // One already on a live interest note is not offered again.
    sql += " AND NOT EXISTS (SELECT 1 FROM " + Tab("wind") +
           " w WHERE w.IDf = f.ID AND w.Ro = ? AND w.DoID <> ? AND w.Anul <> ?) ORDER BY ID DESC";
    p << QString("n") << QString("x") << QString("T");
    QList<QVector<QVariant>> rows;
    if (!ReadDocs(sql, p, &rows, tag)) return false;
    const QList<RatePeriod> periods = RatePeriodsOf(rates, rateKind);
    Accrual accrue(periods, today);
    for (const QVector<QVariant>& v : rows) {
        DueDocument d = ReadDoc(v);
        d.principal = NotePrincipal(d.wart, d.zap);
        accrue(d);
        // A document whose interest comes to zero, for instance because no rate period applies, is
        // left out of the list.
        if (d.interest > 0) out->append(d);
    }
    return true;
}

// Takes the highest number of the year and adds one, or starts at 1. Notes and demands count
// separately: if the last note of a year is 17, the next note gets 18 whatever the demands have
// reached. The year is matched as the beginning of Data.
int ProposeLetterNumber(bool note, const QString& year, int tag) {
    // A cancelled letter keeps its number.
    const QVariant v = QueryValue("SELECT MAX(Nr) FROM " + Tab("wind") + " WHERE Ro " +
                                      (note ? "=" : "<>") + " ? AND Data LIKE ?",
                                  {QString("n"), year + "%"}, tag);
    return v.isNull() ? 1 : v.toInt() + 1;
}

// Adds up only the ticked documents. For a note the amount is the principal, for a demand what
// remains to be paid, so a fully paid document adds its whole value to a note.
LetterSums SumTicked(const QList<DueDocument>& docs, bool note) {
    LetterSums s;
    for (const DueDocument& d : docs) {
        if (!d.ticked) continue;
        // A blank currency counts as PLN, so blank and PLN together are not taken for a mix.
        const QString wal = d.currency.trimmed().isEmpty() ? QStringLiteral("PLN") : d.currency;
        if (!s.currencies.contains(wal)) s.currencies << wal;
        s.amount += note ? R2(d.principal) : d.Remaining();
        s.interest += R2(d.interest);
        // The currency of the last ticked document, as stored, so it may be blank here although it
        // was counted as PLN above.
        s.currency = d.currency;
    }
    if (s.Mixed()) {
        // Amounts of different currencies are not added up.
        s.amount = 0;
        // The list of currencies is kept while the sums are cleared, because MixedCurrencyNotice
        // names them.
        s.interest = 0;
        s.currency.clear();
        return s;
    }
    // Rounds again, as adding many doubles can drift away from whole hundredths.
    s.amount = R2(s.amount);
    s.interest = R2(s.interest);
    return s;
}

QString MixedCurrencyNotice(const LetterSums& s, bool note) {
    // Sorted on a copy, so the notice reads the same in whatever order the documents were ticked.
    QStringList currencies = s.currencies;
    currencies.sort();
    return "Zaznaczone dokumenty są w różnych walutach (" + currencies.join(", ") + "): " +
           (note ? QString("notę odsetkową") : QString("wezwanie do zapłaty")) +
           " wystaw osobno dla każdej waluty";
}

// Checks the entry, then stores one header row and one row per ticked document in wind. With
// nothing ticked or with mixed currencies it returns a notice before touching the database; a
// failed write returns an error.
LetterResult SaveLetter(const LetterEntry& e, int tag) {
    LetterResult r;
    const DueDocument* last = nullptr;
    // The last ticked document supplies the name and address of the header, while the id and alias
    // come from the client. The pointer leads into e.docs and is valid as long as the entry is.
    for (const DueDocument& d : e.docs)
        if (d.ticked) last = &d;
    if (!last) {
        r.notice = e.note ? "Nie ma wybranych faktur do wystawienia noty odsetkowej"
                          : "Nie ma wybranych faktur do wystawienia wezwania";
        return r;
    }
    const LetterSums s = SumTicked(e.docs, e.note);
    if (s.Mixed()) {
        r.notice = MixedCurrencyNotice(s, e.note);
        return r;
    }
    const QString year = e.date.left(4);
    // The number and year together, for example 12 dated 20240315 gives 12/2024.
    // LetterPrintRecords builds the same text for a letter not read back from the table.
    const QString nrR = QString::number(e.nr) + "/" + year;
    const QString ro = e.note ? "n" : "W";
    const QString id = NewRecordId("W");
    // Keeps the print options in tags inside Opis. For a demand StoredLetterRecords reads ODS, B
    // and N back from here, so tag names must stay the same on both sides.
    const QString opis =
        e.note ? "<ODS>T</ODS><ROD>" + QString::number(e.rateIndex) + "</ROD>"
               : QString(e.showInterest ? "<ODS>T</ODS>" : "<ODS>N</ODS>") + "<ROD>" +
                     QString::number(e.rateIndex) + "</ROD><B>" + e.bankName + "</B><N>" +
                     e.bankAccount + "</N>";
    // Header and positions share one transaction, and the commit is reached only if each insert
    // reported exactly one row. That way a letter is not committed with some of its documents
    // absent.
    Transaction tx(tag);
    if (!tx.Started()) {
        r.error = LastExecError;
        return r;
    }
    // A header is marked by x in DoID, while positions hold the header's id there. Dni also
    // differs by row: in the header it is the grade of a demand, or 0 for a note, and in a
    // position the days of delay.
    Row header{{"ID", id},
               {"Ro", ro},
               {"Nr", e.nr},
               {"DoID", QString("x")},
               {"NrR", nrR},
               {"Rej", QString()},
               {"Dni", e.note ? 0 : e.grade},
               {"Rok", year},
               {"jez", 0},
               {"Data", e.date},
               {"IDf", QString()},
               {"Fak", QString()},
               {"DFak", QString()},
               {"Tpl", QString()},
               {"IDk", e.client.id},
               {"Alias", e.client.alias},
               {"Nazw", last->nazw},
               {"Nazw2", last->nazw2},
               {"Mias", last->mias},
               {"Ulic", last->ulic},
               {"KodP", last->kodp},
               {"Wart", s.amount},
               {"Ods", s.interest},
               {"Wal", s.currency},
               {"Opis", opis.left(250)},
               {"UZ", CurrentUserAlias},
               {"Akt", QString("T")},
               {"Anul", QString("N")},
               {"Wers", 0}};
    // Only demands store the correspondence address, which StoredLetterRecords later prints as
    // adrdo.
    if (!e.note) header << std::pair{QString("AdrDo"), QVariant(e.client.CorrespondenceAddress())};
    bool ok = InsertRow("wind", header, tag) == 1;
    for (const DueDocument& d : e.docs) {
        if (!ok) break;
        if (!d.ticked) continue;
        // Amounts are stored rounded, and days, interest and dates are copied in, so a reprint
        // shows the figures of the day of issue and not newly counted ones.
        ok = InsertRow("wind",
                       {{"ID", NewRecordId("P")},
                        {"Ro", ro},
                        {"Nr", e.nr},
                        {"DoID", id},
                        {"NrR", nrR},
                        {"Rej", QString()},
                        {"Dni", d.days},
                        {"Rok", year},
                        {"jez", 0},
                        {"Data", e.date},
                        {"IDf", d.id},
                        {"Fak", d.nrR},
                        {"DFak", d.dwy},
                        {"Tpl", d.tpl},
                        {"IDk", e.client.id},
                        {"Alias", e.client.alias},
                        {"Wart", R2(d.wart)},
                        {"Zap", R2(d.zap)},
                        {"Ods", R2(d.interest)},
                        {"Wal", d.currency},
                        {"Opis", QString()},
                        {"UZ", CurrentUserAlias},
                        {"Akt", QString("T")},
                        {"Anul", QString("N")},
                        {"Wers", 0}},
                       tag) == 1;
    }
    // Commit is not tried after a failed insert. An insert can also fail by reporting a row count
    // other than one, possibly with no error text, hence the general message.
    if (!ok || !tx.Commit()) {
        r.error = LastExecError.isEmpty() ? QString("Błąd zapisu") : LastExecError;
        return r;
    }
    r.ok = true;
    r.id = id;
    return r;
}

// Finds the text marked as default in its group, which is the live row with T in Nazw. The result
// is empty when there is none, and the callers that need a fallback test for that.
QString StoredDefaultText(const QString& group, int tag) {
    return QueryValue("SELECT Nazw4 FROM " + Tab("defs") +
                          " WHERE Pole = ? AND Anul <> ? AND Nazw = ? ORDER BY ID",
                      {group, QString("T"), QString("T")}, tag)
        .toString();
}

QString DefaultDemandRequestText() {
    return "Informujemy, że w przypadku niedokonania wpłaty w powyższym terminie od należnej kwoty "
           "będziemy naliczać odsetki ustawowe. Skierujemy również sprawę na drogę postępowania "
           "sądowego, wnosząc o wydanie nakazu zapłaty, co narazi Państwa na ponoszenie "
           "dodatkowych kosztów postępowania, jak również wysokich kosztów zastępstwa "
           "adwokackiego.";
}

QString DefaultDemandInformationText() {
    return "Prosimy o przekazanie kwoty zaległości w przeciągu 7 dni od daty doręczenia przelewem "
           "na podany numer konta";
}

namespace {

QString DemandText(const QString& prefix, int grade, const QString& fallback, int tag) {
    // Grades start at 0 but the stored groups at 1, so grade 0 reads TEKST.WEW1 and grade 2 reads
    // TEKST.WEW3.
    const QString stored = StoredDefaultText(prefix + QString::number(grade + 1), tag);
    return stored.isEmpty() ? fallback : stored;
}

}  // namespace

// Builds the print data straight from the entry, without reading the letter's rows; only the
// default texts come from the database. The amount kwota adds what remains to be paid, for notes
// as well.
LetterRecords LetterPrintRecords(const LetterEntry& e, int tag) {
    LetterRecords out;
    double rest = 0, ods = 0;
    QString wal;
    for (const DueDocument& d : e.docs) {
        if (!d.ticked) continue;
        out.lines << LineRecord(d.nrR, StoredDateToLongText(d.dwy), StoredDateToLongText(d.tpl),
                                d.wart, QString::number(d.days), d.Remaining(), d.currency,
                                d.interest);
        rest += d.Remaining();
        ods += R2(d.interest);
        wal = d.currency;
    }
    const LetterClient& c = e.client;
    const QString nrR = QString::number(e.nr) + "/" + e.date.left(4);
    QString h;
    h = AppendTag(h, "dnia", PolishDate(e.date));
    h = AppendTag(h, "kwota", FormatAmount(R2(rest)));
    h = AppendTag(h, "nrr", nrR);
    if (e.note) {
        // A note has no grade. It gives 0 here, which agrees with the 0 that SaveLetter stores in
        // Dni for notes.
        h = AppendTag(h, "ro", "0");
        h = AppendTag(h, "M1", StoredDefaultText("TEKST.NOOW", tag));
        h = AppendTag(h, "M2", StoredDefaultText("TEKST.NOOI", tag));
        h = AppendTag(h, "wal", wal);
        h = AppendTag(h, "wods", FormatAmount(R2(ods)));
        h = AppendTag(h, "nazw", c.nazw + " " + c.nazw2);
        h = AppendTag(h, "ul", c.ulic);
        h = AppendTag(h, "mias", c.kodp + ", " + c.mias);
        h = AppendTag(h, "czyods", "T");
    } else {
        h = AppendTag(h, "ro", QString::number(e.grade));
        // A demand falls back to the built-in text when its grade has none stored, whereas the
        // note above prints its stored texts as they are, even when empty.
        h = AppendTag(h, "M1", DemandText("TEKST.WEW", e.grade, DefaultDemandRequestText(), tag));
        h = AppendTag(h, "M2",
                      DemandText("TEKST.WEI", e.grade, DefaultDemandInformationText(), tag));
        h = AppendTag(h, "wal", wal);
        h = AppendTag(h, "wods", FormatAmount(R2(ods)));
        h = AppendTag(h, "nazw", c.nazw + " " + c.nazw2);
        h = AppendTag(h, "ul", c.ulic);
        h = AppendTag(h, "mias", c.kodp + " " + c.mias);
        h = AppendTag(h, "adrdo", c.CorrespondenceAddress());
        h = AppendTag(h, "bank", e.bankName);
        h = AppendTag(h, "bankn", e.bankAccount);
        h = AppendTag(h, "czyods", e.showInterest ? "T" : "N");
    }
    out.header = h;
    return out;
}

// Rebuilds the print data from the rows of a saved letter, where id is that of the header. False
// comes with a notice only when the letter is not found; a failed query leaves the notice
// untouched. The mail pointer may be null, the other two may not.
bool StoredLetterRecords(const QString& id, bool note, LetterRecords* out, QString* mail,
                         QString* notice, int tag) {
    *out = {};
    TDataSet ds(tag);
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("wind") + " WHERE ID = ?", {id})) return false;
    if (ds.Eof()) {
        *notice = note ? "Nie znaleziono noty" : "Nie znaleziono wezwania";
        return false;
    }
    // Copied out now because the same data set is closed and reused for the positions.
    const QString data = ds.Str("Data"), nrR = ds.Str("NrR"), nazw = ds.Str("Nazw"),
                  nazw2 = ds.Str("Nazw2"), ulic = ds.Str("Ulic"), kodp = ds.Str("KodP"),
                  mias = ds.Str("Mias"), adrDo = ds.Str("AdrDo"), idk = ds.Str("IDk"),
                  opis = ds.Str("Opis"), headerWal = ds.Str("Wal");
    // In the header Dni is the grade and not a number of days; it selects the text group for a
    // demand.
    const int level = int(ds.Int("Dni"));
    ds.Close();
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("wind") + " WHERE DoID = ? ORDER BY ID", {id}))
        return false;
    double rest = 0, ods = 0;
    QString docWal;
    for (; !ds.Eof(); ds.Next()) {
        // Each part is rounded before subtracting, so a position with 100 charged and 40 paid adds
        // 60 to kwota.
        const double wart = R2(ds.Float("Wart")), zap = R2(ds.Float("Zap")),
                     o = R2(ds.Float("Ods"));
        out->lines << LineRecord(ds.Str("Fak"), StoredDateToLongText(ds.Str("DFak")),
                                 StoredDateToLongText(ds.Str("Tpl")), wart, ds.Str("Dni"),
                                 wart - zap, ds.Str("Wal"), o);
        rest += wart - zap;
        ods += o;
        // Remembers the first currency found, for a header that has none.
        if (docWal.isEmpty()) docWal = ds.Str("Wal");
    }
    ds.Close();
    // The letter's own currency: the header's, else that of its documents.
    const QString wal = !headerWal.isEmpty() ? headerWal : docWal;
    QString h;
    h = AppendTag(h, "dnia", PolishDate(data));
    h = AppendTag(h, "kwota", FormatAmount(R2(rest)));
    h = AppendTag(h, "nrr", nrR);
    h = AppendTag(h, "ro", QString::number(level));
    if (note) {
        const QString m1 = StoredDefaultText("TEKST.NOOW", tag);
        const QString m2 = StoredDefaultText("TEKST.NOOI", tag);
        // A note without a stored text gets the built-in wording, so a reprint is never without
        // these two paragraphs.
        h = AppendTag(h, "M1", m1.isEmpty() ? NoteRequestFormText() : m1);
        h = AppendTag(h, "M2", m2.isEmpty() ? NoteInformationFormText() : m2);
        h = AppendTag(h, "wal", wal);
        h = AppendTag(h, "wods", FormatAmount(R2(ods)));
        h = AppendTag(h, "nazw", nazw + " " + nazw2);
        h = AppendTag(h, "ul", ulic);
        h = AppendTag(h, "mias", kodp + ", " + mias);
        h = AppendTag(h, "czyods", "T");
        if (mail) mail->clear();
    } else {
        const QString bank = GetTagValue(opis, "B"), bankN = GetTagValue(opis, "N");
        h = AppendTag(h, "wal", wal);
        h = AppendTag(h, "wods", FormatAmount(R2(ods)));
        h = AppendTag(h, "nazw", nazw + " " + nazw2);
        h = AppendTag(h, "ul", ulic);
        h = AppendTag(h, "mias", kodp + ", " + mias);
        h = AppendTag(h, "adrdo", adrDo);
        // A demand saved without bank details prints the default bank. Name and account are
        // decided separately, so one may come from the letter and the other from the defaults.
        h = AppendTag(h, "bank", bank.isEmpty() ? DefaultBankName : bank);
        h = AppendTag(h, "bankn", bankN.isEmpty() ? DefaultBankAccount : bankN);
        h = AppendTag(h, "czyods", GetTagValue(opis, "ODS"));
        h = AppendTag(h, "M1", DemandText("TEKST.WEW", level, DefaultDemandRequestText(), tag));
        h = AppendTag(h, "M2", DemandText("TEKST.WEI", level, DefaultDemandInformationText(), tag));
        // The mail comes from the client's present record, found by the id in the header, and not
        // from the letter. For a note the address is cleared instead.
        if (mail)
            *mail = QueryValue("SELECT mail FROM " + Tab("klienci") + " WHERE ID = ?", {idk}, tag)
                        .toString();
    }
    out->header = h;
    return true;
}

// Cancels the header and its positions together, then removes those whose Wers is 0 or null; rows
// with another Wers stay as cancelled. SaveLetter writes Wers as 0, so a letter still in that
// state disappears completely. The steps are joined so that a failure stops the rest and nothing
// is committed.
bool DeleteLetter(const QString& id, int tag) {
    // An empty id must stop here, because it would otherwise match every row with an empty DoID.
    if (id.isEmpty()) return false;
    Transaction tx(tag);
    return tx.Started() &&
           ExecSql("UPDATE " + Tab("wind") + " SET Anul = ?, Akt = ? WHERE DoID = ? OR ID = ?",
                   {QString("T"), QString("T"), id, id}, tag) &&
           ExecSql("DELETE FROM " + Tab("wind") +
                       " WHERE (DoID = ? OR ID = ?) AND Anul = ? AND COALESCE(Wers, 0) = 0",
                   {id, id, QString("T")}, tag) &&
           tx.Commit();
}

}  // namespace trovela
