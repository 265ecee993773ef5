/*
 * Keeps correction notes as single rows of `dok`: it proposes a number, checks the required
 * fields, and loads, saves, deletes and lists the notes. A TCorrectionNote carries the data
 * between these steps, and its four free texts are packed as tags into the one column Notk. The
 * number is only proposed at first; SaveCorrectionNote tests it again against the stored notes
 * when the row is appended. Saving and deleting each run in one transaction that ends in Done,
 * which turns the outcome into "OK" or a message.
 */
#include "sales/corrections/CorrectionNotes.h"

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "shell/Tdane.h"

namespace trovela {

// The tag names here and in ReadNoteTexts must stay the same, or notes already stored lose their
// texts when read back.
QString NoteTexts(const TCorrectionNote& n) {
    return MakeTag(n.issuer, "WYST") + MakeTag(n.buyer, "NAB") + MakeTag(n.wrongText, "BYLO") +
           MakeTag(n.correctText, "JEST");
}

void ReadNoteTexts(const QString& notk, TCorrectionNote& n) {
    n.issuer = GetTagValue(notk, "WYST");
    n.buyer = GetTagValue(notk, "NAB");
    n.wrongText = GetTagValue(notk, "BYLO");
    n.correctText = GetTagValue(notk, "JEST");
}

// Needs n.Rej set beforehand, since the register selects the rows searched. It fills Rok, Mc, Nr
// and NrR but reserves nothing in the database.
void ProposeNoteNumber(TCorrectionNote& n, const QDate& date) {
    n.Rok = date.toString("yyyy");
    // Two digits, so March is "03": month texts then sort in calendar order, which the list's Mc
    // DESC relies on.
    n.Mc = date.toString("MM");
    // A cancelled note keeps its number.
    QString sql = "SELECT MAX(Nr) FROM " + Tab("dok") + " WHERE Rej = ? AND Rok = ?";
    QVariantList p{n.Rej, n.Rok};
    if (FamilyNumbering("SP").monthly) {
        sql += " AND Mc = ?";
        p << n.Mc;
    }
    // MAX over no rows is null, so the first note of a period gets 1; with a highest Nr of 7 the
    // next is 8.
    const QVariant top = QueryValue(sql, p);
    n.Nr = (top.isNull() ? 0 : top.toInt()) + 1;
    n.NrR = Fkontrol ? Fkontrol->FormatDocumentNumber(n.Rej, QString::number(n.Nr), n.Mc, n.Rok)
                     : FillNumberTemplate("<REJ>/<NR>/<ROK>/<MC>", n.Rej, QString::number(n.Nr),
                                          n.Mc, n.Rok);
}

// A missing row is not an error: the result is true, found is false and n stays untouched. False
// means the query itself failed.
bool LoadCorrectionNote(const QString& id, TCorrectionNote& n, bool* found) {
    if (found) *found = false;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {id})) return false;
    if (ds.Eof()) return true;
    if (found) *found = true;
    n.ID = id;
    n.NrR = ds.Str("NrR");
    n.Rej = ds.Str("Rej");
    n.Nr = int(ds.Int("Nr"));
    n.Dwy = ds.Str("Dwy");
    n.Rok = ds.Str("Rok");
    n.Mc = ds.Str("Mc");
    n.IDk = ds.Str("IDk");
    n.Alias = ds.Str("Alias");
    n.NIP = ds.Str("NIP");
    n.NIPx = ds.Str("NIPx");
    n.Nazw = ds.Str("Nazw");
    n.Nazw2 = ds.Str("Nazw2");
    n.KodP = ds.Str("KodP");
    n.Mias = ds.Str("Mias");
    n.Ulic = ds.Str("Ulic");
    n.NrK = ds.Str("NrK");
    n.DwyK = ds.Str("DWyK");
    ReadNoteTexts(ds.Str("Notk"), n);
    return true;
}

// Reports just the first gap, in this order. Texts of spaces alone count as missing.
// SaveCorrectionNote does not call this, so the caller has to.
TNoteCheck CheckCorrectionNote(const TCorrectionNote& n) {
    if (n.IDk.isEmpty()) return {"Ealias", "Wskaż klienta"};
    if (n.NrK.trimmed().isEmpty()) return {"EFa", "Wpisz nr faktury"};
    if (n.issuer.trimmed().isEmpty()) return {"Mwy", "Wpisz dane wystawiającego"};
    if (n.buyer.trimmed().isEmpty()) return {"Mnab", "Wpisz dane nabywcy"};
    if (n.wrongText.trimmed().isEmpty()) return {"Mkor", "Wpisz korygowaną treść"};
    if (n.correctText.trimmed().isEmpty()) return {"Mpraw", "Wpisz poprawną treść"};
    return {};
}

QString NoteNumberTakenText(const QString& nrR) {
    return "Jest już pozycja z numerem rejestru " + nrR;
}

namespace {

QString Done(Transaction& tx, bool ok) {
    if (!ok) {
        // The error is copied before the rollback, which could otherwise replace it.
        const QString e = LastExecError;
        tx.Rollback();
        return e.isEmpty() ? QString("Zmiany wycofano") : e;
    }
    return tx.Commit() ? QString("OK") : LastExecError;
}

}  // namespace

QString SaveCorrectionNote(const TCorrectionNote& n, bool isNew) {
    Transaction tx;
    if (!tx.Started()) return LastExecError;
    const QVariant stored = QueryValue("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = ?", {n.ID});
    if (!stored.isValid()) return Done(tx, false);
    // An edited note whose row has since vanished is appended again, so it goes through the number
    // check too.
    const bool append = isNew || stored.toLongLong() == 0;
    if (append) {
        // A cancelled note keeps its number.
        const QVariant taken = QueryValue(
            "SELECT COUNT(*) FROM " + Tab("dok") + " WHERE Typ = 'NOK' AND NrR = ? AND ID <> ?",
            {n.NrR, n.ID});
        if (!taken.isValid()) return Done(tx, false);
        if (taken.toLongLong() > 0) {
            tx.Rollback();
            return NoteNumberTakenText(n.NrR);
        }
        // The insert writes only identity, number, date and status; the update below fills in the
        // rest, so new and edited notes share one path.
        if (stored.toLongLong() == 0 &&
            InsertRow("dok", {{"ID", n.ID},
                              {"Typ", QString("NOK")},
                              {"Rej", n.Rej},
                              {"Nr", n.Nr},
                              {"Rok", n.Rok},
                              {"Mc", n.Mc},
                              {"NrR", n.NrR},
                              {"DWy", n.Dwy},
                              {"Akt", QString("T")},
                              {"Anul", QString("N")},
                              {"Wers", 0}}) != 1)
            return Done(tx, false);
    }
    // Register, number and date are absent here, which is what keeps them fixed on editing. The
    // invoice number is cut to 50 characters.
    const Row values{{"IDk", n.IDk},         {"Alias", n.Alias},    {"NIP", n.NIP},
                     {"NIPx", n.NIPx},       {"Nazw", n.Nazw},      {"Nazw2", n.Nazw2},
                     {"KodP", n.KodP},       {"Mias", n.Mias},      {"Ulic", n.Ulic},
                     {"NrK", n.NrK.left(50)}, {"DWyK", n.DwyK},     {"Notk", NoteTexts(n)},
                     {"Akt", QString("T")},  {"Anul", QString("N")}, {"Wers", 0}};
    return Done(tx, UpdateRowById("dok", values, n.ID) == 1);
}

QString DeleteCorrectionNote(const QString& id, const QString& nrR) {
    Transaction tx;
    if (!tx.Started()) return LastExecError;
    // The && chain stops at the first failing step, and Done then rolls back the earlier ones, the
    // journal entry included. A row with a nonzero Wers is not matched by the DELETE and stays
    // marked as cancelled.
    const bool ok =
        (!dane || dane->WriteJournal(id, "NK", "U", nrR)) &&
        UpdateRowById("dok", {{"Anul", QString("T")}, {"Akt", QString("T")}}, id) == 1 &&
        ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ? AND Wers = 0", {id}) == 1;
    return Done(tx, ok);
}

QString CorrectionNotesSql(const QString& alias, int sortItem, QVariantList* params,
                           const QDate& from, const QDate& to) {
    // The upper bound is exclusive: a period ending 31 March is bound as before 1 April. params
    // must not be null; its old content is replaced, and the values follow the order of the
    // question marks.
    QString sql = "SELECT ID, NrR, Dwy, Alias, Nazw, NrK, DWyK, Rok, Mc, Nr FROM " + Tab("dok") +
                  " WHERE Typ = 'NOK' AND Dwy >= ? AND Dwy < ? AND Anul <> 'T'";
    // the last day whole, whatever follows the date in the text
    *params = {DateToStoredText(from), DateToStoredText(to.addDays(1))};
    if (!alias.isEmpty()) {
        sql += " AND Alias = ?";
        *params << alias;
    }
    // ID closes each order so that rows with equal keys keep a fixed sequence.
    static const char* const orders[] = {" ORDER BY Rok DESC, Mc DESC, Nr DESC, ID",
                                         " ORDER BY Dwy, ID", " ORDER BY Alias, ID",
                                         " ORDER BY Nazw, ID", " ORDER BY NrK, ID"};
    // An index outside 0 to 4 falls back to the first order instead of reading past the array.
    sql += orders[sortItem >= 0 && sortItem < 5 ? sortItem : 0];
    return sql;
}

}  // namespace trovela
