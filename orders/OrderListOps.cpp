/*
 * Copies order documents, switches their state and payment, and groups orders into shipments. A
 * shipment is a dok row of Typ WYS; its orders are tied to it by the text in zams.Defn, which
 * CreateShipment writes, ShipmentOrderIds searches and DeleteShipment clears. The courier sheet
 * takes two steps: CourierRows builds the cells and WriteCourierSheet puts them under the titles
 * of CourierColumns, so column indexes in both rest on the order of that list. Copies and
 * shipments are written inside the callback of SaveNumberedDocument, which supplies the number and
 * is told of a failure by a false return.
 */
#include "orders/OrderListOps.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Paths.h"
#include "core/Spreadsheet.h"
#include "core/Values.h"

namespace trovela {

QString JoinIdList(const QStringList& ids) {
    QString t;
    for (const auto& id : ids) t += "<ID>" + id + "</ID>";
    return t;
}

// Reads back what JoinIdList wrote. Text between the tag pairs is ignored, empty IDs are dropped
// and duplicates are kept. An opening tag without its closing one ends the scan, with the IDs
// found so far returned.
QStringList SplitIdList(const QString& text) {
    QStringList ids;
    int at = 0;
    while (true) {
        const int a = text.indexOf("<ID>", at);
        if (a < 0) break;
        const int b = text.indexOf("</ID>", a + 4);
        if (b < 0) break;
        const QString id = text.mid(a + 4, b - a - 4);
        if (!id.isEmpty()) ids << id;
        at = b + 5;
    }
    return ids;
}

// Succeeds only when exactly one row was updated, so an unknown ID gives false.
bool SetOrderDocumentState(const QString& id, int state) {
    return UpdateRowById("zams", {{"Stan", state}, {"Akt", QString("T")}}, id) == 1;
}

// Stores the document again under a new ID and number and returns that ID, or an empty string on
// failure. The source is only read.
QString CloneOrderDocument(OrderKind kind, const QString& id, QString* error) {
    TOrderHeader src;
    QList<TOrderLine> lines;
    if (!LoadOrderHeader(id, src)) {
        if (error) *error = "Nie znaleziono dokumentu";
        return {};
    }
    // A copy of the lines read before a failed read is no copy of the document.
    if (!LoadOrderLines(id, lines)) {
        if (error) *error = LastExecError;
        return {};
    }
    // Starts from a full copy, so a header field that is not reset below carries over to the new
    // document, including Rej, which picks the number series.
    TOrderHeader h = src;
    h.ID = NewRecordId("ZS");
    h.Ro = OrderRo(kind);
    h.Stan = 1;
    const QDate today = QDate::currentDate();
    h.DWy = h.Data = today.toString("yyyyMMdd");
    h.Oswy.clear();
    h.Fak.clear();
    h.DFak.clear();
    h.Zam.clear();
    h.DZam.clear();
    h.Defn.clear();
    h.Zap = 0;
    // An offer copy drops the source's rate and starts at 1 for 1 unit; an order copy keeps the
    // rate it had.
    if (kind == OrderKind::Offer) {
        h.Kurs = 1;
        h.przel = 1;
    }
    h.UZ = CurrentUserAlias;
    if (!Fkontrol) return {};
    // The callback fills the number into h before anything is written, since the header and each
    // line store NrR. It captures h by reference, so the values set here are the ones saved.
    const NumberedSave s = Fkontrol->SaveNumberedDocument(
        "zams", h.Rej, today, OrderFamily(kind), [&](const DocumentNumber& n) {
            h.Nr = n.Nr;
            h.Rok = n.Rok;
            h.Mc = n.Mc;
            h.NrR = n.NrR;
            if (!WriteOrderHeader(h, true, PaidChange::Keep)) return false;
            // The header is written with PaidChange::Keep, so this separate update puts the paid
            // amount to 0 and the state to 1.
            if (UpdateRowById("zams", {{"Akt", QString("T")}, {"Stan", 1}, {"Zap", 0.0}}, h.ID) != 1)
                return false;
            int poz = 0;
            for (const auto& l : lines) {
                // Each line gets a fresh ID and points to the new header through IDf. A Poz
                // already set is kept; the counter moves only for lines where it is 0, so three
                // such lines get 1, 2, 3. Rez and Wers start again at 0.
                if (!InsertRow("zamsy",
                               {{"ID", NewRecordId(kind == OrderKind::Offer ? CurrentUserAlias : "Z")},
                                {"IDf", h.ID},    {"NrR", h.NrR},  {"Poz", l.Poz ? l.Poz : ++poz},
                                {"Ro", h.Ro},     {"Rodz", l.Rodz}, {"Kod", l.Kod},
                                {"Nazw", l.Nazw}, {"Mag", l.Mag},  {"JM", l.JM},
                                {"il", RoundTo(3, l.il)}, {"CN", l.CN}, {"CB", l.CB},
                                {"Cz", RoundTo(2, l.Cz)}, {"Cena", l.Cena}, {"NB", l.NB},
                                {"NVat", l.NVat}, {"VAT", l.VAT},  {"PrRab", l.PrRab},
                                {"Kurs", l.Kurs}, {"Wal", l.Wal},  {"zd", l.zd},
                                {"Opis", l.Opis}, {"Rez", 0.0},    {"UZ", CurrentUserAlias},
                                {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}))
                    return false;
            }
            return true;
        });
    if (!s.ok) {
        if (error) *error = s.error;
        return {};
    }
    return h.ID;
}

// Switches between unpaid and paid in full. With Wart 100, a Zap of 0 becomes 100 and a Zap of 100
// or more becomes 0, while 40 is left alone and reported as PartlyPaid.
PaymentToggle ToggleOrderPayment(const QString& id, double* zap) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Zap, Wart FROM " + Tab("zams") + " WHERE ID = ?", {id}) || ds.Eof())
        return PaymentToggle::Failed;
    // Both amounts are rounded to two decimals first, so that tiny floating point differences do
    // not make a fully paid order look partly paid.
    const double paid = RoundTo(2, ds.Float("Zap")), value = RoundTo(2, ds.Float("Wart"));
    // Set before the decision, so the caller also gets the stored amount for a partly paid order
    // or a failed update.
    if (zap) *zap = paid;
    double next;
    if (paid == 0) next = value;
    else if (paid >= value) next = 0;
    else return PaymentToggle::PartlyPaid;
    if (UpdateRowById("zams", {{"Zap", next}, {"Akt", QString("T")}}, id) != 1)
        return PaymentToggle::Failed;
    if (zap) *zap = next;
    // An order worth 0 goes from 0 to 0 and therefore reports Unpaid.
    return next == 0 ? PaymentToggle::Unpaid : PaymentToggle::Paid;
}

// ---- shipments -------------------------------------------------------------------------------

QString ProposeShipmentNumber(int* nr) {
    if (!Fkontrol) return {};
    // Table, series, date and family are the same as in CreateShipment; keep the two calls alike,
    // or the proposal comes from another sequence.
    const DocumentNumber n = Fkontrol->NextDocumentNumber("dok", "W", QDate::currentDate(), "WY");
    if (nr) *nr = n.Nr;
    return n.NrR;
}

QString ShipmentFileName(const QString& number) {
    QString stem = number.trimmed();
    // Letters and digits of any alphabet, underscores and hyphens stay, and each other character
    // becomes an underscore: W/12 gives wysylka_W_12.xlsx. This keeps slashes in a number from
    // being taken as folders.
    stem.replace(QRegularExpression("[^\\p{L}\\p{N}_-]"), "_");
    if (stem.isEmpty()) stem = "_";
    return "wysylka_" + stem.left(100) + ".xlsx";
}

// The position of a title is its column index in the sheet. Inserting or moving one means changing
// the indexes in CourierRows, PutParcels and WriteCourierSheet, and the row width of 40.
const QStringList& CourierColumns() {
    static const QStringList c{
        "Płatnik", "Nr Ext", "NIP", "Nazwa klienta", "Imię", "Nazwisko", "Miasto", "Kod pocztowy",
        "Ulica", "Nr domu", "Nr lokalu", "Telefon", "e-mail", "Nazwisko nadawcy", "Kwota pobrania",
        "Wartość ubezpieczenia", "Opis zawartości", "Zwrot dokumentów", "Ksero doręczenia", "Kopert",
        "Paczek do 1 kg", "Paczek do 5 kg", "Paczek do 10 kg", "Paczek do 20 kg", "Paczek do 30 kg",
        "Paczek pow. 30 kg", "Waga pacz. pow. 30 kg", "Łączna waga paczek", "Palet do 100 kg",
        "Palet do 200 kg", "Palet do 300 kg", "Palet do 400 kg", "Palet do 500 kg",
        "Palet do 600 kg", "Palet do 700 kg", "Palet do 800 kg", "Łączna waga palet", "MPK",
        "Nr bezpiecznej koperty", "Numer zewnętrzny"};
    return c;
}

namespace {

QString Num(double v) { return VariantToSqlNumber(RoundTo(2, v)); }

// The parcel columns: up to 1, 5, 10, 20, 30 kg, or above 30 with its weight.
void PutParcels(QStringList& row, int parcels, double weight) {
    // A count of zero or less becomes one parcel, which also keeps the division below from
    // dividing by zero.
    if (parcels <= 0) parcels = 1;
    const double each = weight / parcels;
    int col = 25;
    // The class follows the average weight, upper limits included: 3 parcels of 12 kg together are
    // 4 kg each and go to column 21, up to 5 kg.
    if (each <= 1) col = 20;
    else if (each <= 5) col = 21;
    else if (each <= 10) col = 22;
    else if (each <= 20) col = 23;
    else if (each <= 30) col = 24;
    row[col] = QString::number(parcels);
    // Both weight columns take the total of the row, not the weight of one parcel; column 26 is
    // filled only for the class above 30 kg.
    if (col == 25) row[26] = Num(weight);
    row[27] = Num(weight);
}

}  // namespace

// Builds one row per order. Orders that are cancelled or not found are left out, while a failed
// query drops all the rows and clears ok, so an empty list with ok true means there was nothing to
// send.
QList<QStringList> CourierRows(const QStringList& orderIds, int parcels, double weight,
                               const QString& description, bool* ok) {
    QList<QStringList> rows;
    if (ok) *ok = true;
    if (orderIds.isEmpty()) return rows;
    const int n = int(orderIds.size());
    for (const auto& id : orderIds) {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT NrR, Nazw, Os, Mias, KodP, Ulic, T1, Mail, Wart, Zap FROM " +
                               Tab("zams") + " WHERE ID = ? AND Anul <> 'T'", {id})) {
            // A sheet without the order is not the shipment's.
            if (ok) *ok = false;
            return {};
        }
        if (ds.Eof()) continue;
        QStringList r;
        for (int i = 0; i < 40; ++i) r << QString();
        r[1] = ds.Str("NrR");
        r[3] = ds.Str("Nazw");
        r[5] = ds.Str("Os");
        r[6] = ds.Str("Mias");
        r[7] = ds.Str("KodP");
        r[8] = ds.Str("Ulic");
        r[11] = ds.Str("T1");
        r[12] = ds.Str("Mail");
        r[13] = CurrentFirmName;
        const double value = RoundTo(2, ds.Float("Wart"));
        // The amount to collect is what is still unpaid, never below zero: value 100 with 30 paid
        // gives 70, with 120 paid gives 0.
        r[14] = Num(qMax(0.0, value - RoundTo(2, ds.Float("Zap"))));
        r[15] = Num(value);
        r[16] = description;
        // The shipment's parcels and weight spread evenly over its orders.
        const int share = qMax(1, (parcels + n - 1) / n);
        // The parcel share is rounded up and at least 1, the weight is divided exactly: 5 parcels
        // and 20 kg over 2 orders give each row 3 parcels and 10 kg, so the rows together can show
        // more parcels than the shipment has.
        PutParcels(r, share, weight / n);
        rows << r;
    }
    return rows;
}

bool WriteCourierSheet(const QString& path, const QList<QStringList>& rows, bool overwrite,
                       bool* exists, QString* error) {
    // Filled in before the overwrite check, so that the caller can tell a refused overwrite, which
    // leaves error untouched, from a failed write.
    if (exists) *exists = QFileInfo::exists(path);
    if (QFileInfo::exists(path) && !overwrite) return false;
    SpreadsheetWriter w(path);
    w.AddSheet("Wysylka");
    const auto& titles = CourierColumns();
    for (int c = 0; c < titles.size(); ++c) w.WriteText(0, c, titles[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty()) {
                // Only amounts and weights become numeric cells; everything else stays text, which
                // preserves leading zeros in phone numbers and the like. Row 0 holds the titles,
                // hence r + 1.
                if (c == 14 || c == 15 || c == 27 || c == 26)
                    w.WriteNumber(r + 1, c, rows[r][c].toDouble());
                else
                    w.WriteText(r + 1, c, rows[r][c]);
            }
    w.FitColumns();
    const bool ok = w.Close();
    if (!ok && error) *error = w.Error();
    return ok;
}

QStringList ShipmentOrderIds(const QString& number, const QString& waybill, bool* ok) {
    QStringList ids;
    if (ok) *ok = true;
    // With both texts empty the query would match the orders whose Defn is empty, which are those
    // tied to no shipment.
    if (number.isEmpty() && waybill.isEmpty()) return ids;
    QString sql = "SELECT ID FROM " + Tab("zams") + " WHERE Ro = 'z' AND Anul <> 'T' AND (Defn = ?";
    // The first placeholder takes the waybill when there is no number, so an empty text is never
    // searched for.
    QVariantList p{number.isEmpty() ? waybill : number};
    if (!waybill.isEmpty()) {
        sql += " OR Defn = ?";
        p << waybill;
    }
    TDataSet ds;
    const bool opened = OpenQuery(ds, sql + ") ORDER BY NrR, ID", p);
    for (; opened && !ds.Eof(); ds.Next()) ids << ds.Str("ID");
    // The orders read before a failed read are not the shipment's.
    if (!opened || ds.Failed()) {
        if (ok) *ok = false;
        return {};
    }
    return ids;
}

// Ties the orders to the shipment first and then writes the dok row, both inside one numbered
// save. Orders that are cancelled or gone are skipped, and the request fails when none is left.
TShipmentResult CreateShipment(const TShipmentRequest& q) {
    TShipmentResult r;
    if (q.orderIds.isEmpty()) {
        r.message = "Wybierz pozycje do wysyłki";
        return r;
    }
    if (q.number.trimmed().isEmpty()) {
        r.message = "Podaj numer wysyłki";
        return r;
    }
    if (!Fkontrol) return r;
    // The waybill takes precedence over the number. ShipmentOrderIds searches for both, so it
    // finds the orders either way.
    const QString defn = q.waybill.trimmed().isEmpty() ? q.number.trimmed() : q.waybill.trimmed();
    const QString id = NewRecordId("WY");
    int found = 0;
    const NumberedSave s = Fkontrol->SaveNumberedDocument(
        "dok", "W", QDate::currentDate(), "WY", [&](const DocumentNumber& n) {
            // Reset here so that a repeated run of the callback would not count the orders twice.
            found = 0;
            QStringList numbers;
            TDataSet last;
            QString lastId;
            for (const auto& oid : q.orderIds) {
                const int changed = UpdateRows("zams", {{"Defn", defn}, {"Akt", QString("T")}},
                                               "ID = ? AND Anul <> 'T'", {oid});
                // No changed row can mean a failed update or no matching order; the error text
                // tells them apart, and only a failure stops the save.
                if (!changed && !LastExecError.isEmpty()) return false;
                if (LastRowsAffected() == 0) continue;  // an order gone meanwhile is skipped
                ++found;
                lastId = oid;
                numbers << QueryValue("SELECT NrR FROM " + Tab("zams") + " WHERE ID = ?", {oid}).toString();
            }
            // Leaves without a dok row but reports success; the check of found after the save
            // turns this into the message for the user.
            if (found == 0) return true;
            double value = 0;
            // Nr and Rok come from the numbering, while NrR is the number given in the request.
            // Notk lists the numbers of the tied orders, separated by semicolons.
            Row row{{"ID", id},         {"Typ", QString("WYS")}, {"Rej", QString("W")},
                    {"Rok", n.Rok},     {"Mc", QDate::currentDate().toString("MM")},
                    {"Nr", n.Nr},       {"NrR", q.number.trimmed()},
                    {"NrK", q.waybill.trimmed()},
                    {"Dwy", QDate::currentDate().toString("yyyyMMdd")},
                    {"Notk", numbers.join(";")}, {"Nazw2", q.description},
                    {"Koszt", q.weight}, {"Przedp", double(qMax(1, q.parcels))},
                    {"UZ", CurrentUserAlias}, {"Akt", QString("T")},
                    {"Anul", QString("N")}, {"Wers", 0}};
            // Client data and value come from the last order that was tied. If it cannot be read,
            // the row is still written, without the client fields and with Wart 0.
            if (OpenQuery(last, "SELECT NrR, Alias, Nazw, Mias, Ulic, KodP, Mail, T1, Os, Wart FROM " +
                                    Tab("zams") + " WHERE ID = ?", {lastId}) && !last.Eof()) {
                value = RoundTo(2, last.Float("Wart"));
                row << std::pair{QString("RejPAR"), QVariant(last.Str("NrR"))}
                    << std::pair{QString("Alias"), QVariant(last.Str("Alias"))}
                    << std::pair{QString("Nazw"), QVariant(last.Str("Nazw"))}
                    << std::pair{QString("Mias"), QVariant(last.Str("Mias"))}
                    << std::pair{QString("Ulic"), QVariant(last.Str("Ulic"))}
                    << std::pair{QString("KodP"), QVariant(last.Str("KodP"))}
                    << std::pair{QString("Mail"), QVariant(last.Str("Mail"))}
                    << std::pair{QString("Inf"), QVariant(last.Str("T1"))}
                    << std::pair{QString("osOd"), QVariant(last.Str("Os"))};
            }
            row << std::pair{QString("Wart"), QVariant(value)};
            return InsertRow("dok", row) == 1;
        });
    if (!s.ok) {
        r.message = s.error.isEmpty() ? "Nie utworzono wysyłki" : s.error;
        return r;
    }
    if (found == 0) {
        r.message = "Wybierz pozycje do wysyłki";
        return r;
    }
    r.ok = true;
    r.id = id;
    r.orders = found;
    r.message = "Utworzono wysyłkę";
    return r;
}

bool DeleteShipment(const QString& id) {
    TDataSet ds;
    // The Typ condition keeps other kinds of dok documents from being deleted through this
    // function.
    if (!OpenQuery(ds, "SELECT NrR, NrK FROM " + Tab("dok") + " WHERE ID = ? AND Typ = 'WYS'", {id}) ||
        ds.Eof())
        return false;
    bool read = false;
    // The orders not read would keep the waybill of a shipment that is gone.
    const QStringList orders = ShipmentOrderIds(ds.Str("NrR"), ds.Str("NrK"), &read);
    if (!read) return false;
    // The dok row and the orders change together: each failure below returns before Commit.
    Transaction tx;
    if (!tx.Started()) return false;
    // The row is first marked as cancelled, then removed only if its Wers is 0; with another Wers
    // it stays in the table as cancelled.
    if (!ExecSql("UPDATE " + Tab("dok") + " SET Anul = 'T', Akt = 'T' WHERE ID = ?", {id}) ||
        !ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ? AND Wers = 0", {id}))
        return false;
    // Clearing Defn frees the order for another shipment. One order that cannot be updated stops
    // the whole deletion.
    for (const auto& o : orders)
        if (UpdateRowById("zams", {{"Defn", QString("")}, {"Akt", QString("T")}}, o) != 1) return false;
    return tx.Commit();
}

}  // namespace trovela
