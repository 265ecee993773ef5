// The shop's new orders read into customer orders.
#include <QSqlQuery>
#include <algorithm>

#include "core/Db.h"
#include "core/ExchangeMarks.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Values.h"
#include "exchange/shop/ShopDb.h"
#include "exchange/shop/ShopPasses.h"
#include "orders/OrderRecord.h"

namespace trovela {

namespace {

// The peer and table of the mark of the last order read.
const QString kShopPeer = QStringLiteral("K");
const QString kOrdersTable = QStringLiteral("orders");

// One line of a shop order. The reference is looked up as the goods code Kod, the price is net and
// the tax rate is a percentage, such as 23.
struct DetailRow {
    QString reference, name;
    double quantity = 0, price = 0, taxRate = 0;
};

// Appends to the list without clearing it. An order without lines is no error: the answer is true
// and the list stays as it was. On false the reason is in db.LastError.
bool ReadDetails(TShopDb& db, qint64 order, QList<DetailRow>* lines) {
    QSqlQuery q;
    if (!db.Query(q,
                  "SELECT product_reference, product_name, product_quantity, product_price, tax_rate"
                  " FROM " + db.T("order_detail") + " WHERE id_order = ?",
                  {order}))
        return false;
    while (q.next())
        lines->append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                       q.value(3).toDouble(), q.value(4).toDouble()});
    return true;
}

// Taken lets the save go on, ReadAlready leads to the order being passed over, and Failed ends the
// save with an error.
enum class OrderClaim { Taken, ReadAlready, Failed };

// Inside the order's save: moves the mark of the last order read on to this order unless another
// station has read it (or a later one) since this reading began. The mark's row stays locked
// until the save ends, so a station reading at the same moment waits here and then finds the
// order read.
OrderClaim ClaimShopOrder(qint64 order) {
    // ExecSql's answer tells only whether the statement ran; whether the mark moved is read from
    // the row count below. With the mark at 120, order 121 moves it, while order 120 matches no
    // row because of the strict comparison.
    if (ExecSql("UPDATE " + Tab("wymznaki") +
                    " SET Wers = ?, Klucz = ? WHERE Wym = ? AND Tabela = ? AND Wers < ?",
                {order, QString::number(order), kShopPeer, kOrdersTable, order}) != 1)
        return OrderClaim::Failed;
    if (LastRowsAffected() > 0) return OrderClaim::Taken;
    // No row changed can mean two things: the mark already stands at this order or beyond, or
    // there is no mark yet. This query tells them apart.
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Wers FROM " + Tab("wymznaki") + " WHERE Wym = ? AND Tabela = ?",
                   {kShopPeer, kOrdersTable}))
        return OrderClaim::Failed;
    if (!ds.Eof()) return OrderClaim::ReadAlready;
    ds.Close();
    // The firm's first reading makes the mark. A station making it at the same moment is refused
    // the same row, and finds the order read once its save has rolled back.
    return InsertRow("wymznaki", {{"ID", kShopPeer + u'.' + kOrdersTable},
                                  {"Wym", kShopPeer},
                                  {"Tabela", kOrdersTable},
                                  {"Wers", order},
                                  {"Klucz", QString::number(order)},
                                  {"Akt", QString("N")}}) == 1
               ? OrderClaim::Taken
               : OrderClaim::Failed;
}

// "yyyy-MM-dd ..." as "yyyyMMdd".
QString StoredDate(const QString& shopDate) {
    // Cuts by character position without checking the date, so the text must start with year,
    // month and day in that layout. An empty text gives an empty date.
    return shopDate.mid(0, 4) + shopDate.mid(5, 2) + shopDate.mid(8, 2);
}

// Writes one shop order; *readAlready tells an order that another station read meanwhile
// (nothing written).
bool WriteShopOrder(const TShopOrderRow& o, const QList<DetailRow>& details, const QString& rej,
                    bool* readAlready, QString* error) {
    *readAlready = false;
    // The order gets its number through this object further down, so nothing can be saved without
    // it.
    if (!Fkontrol) {
        *error = "Brak usług programu";
        return false;
    }
    // The buyer from the client of the shop account, else from the order's invoice address.
    QString idk, alias, nip, nipx, nazw, kodp, ulic, mias;
    {
        // The shop's customer number is matched with nID. When no client is found the variables
        // stay empty, and the header below falls back to the order's address.
        TDataSet c;
        if (!OpenQuery(c, "SELECT ID, Alias, NIP, NIPx, Nazw, kodP, Ulic, Mias FROM " +
                              Tab("klienci") + " WHERE nID = ? AND Anul <> 'T'",
                       {o.customer})) {
            *error = LastExecError;
            return false;
        }
        if (!c.Eof()) {
            idk = c.Str("ID");
            alias = c.Str("Alias");
            nip = c.Str("NIP");
            nipx = c.Str("NIPx");
            nazw = c.Str("Nazw");
            kodp = c.Str("kodP");
            ulic = c.Str("Ulic");
            mias = c.Str("Mias");
        }
    }
    // The defaults hold for a shop line whose code is not among the goods: unit szt and Cz 0. Such
    // a line is still written.
    struct Goods {
        QString jm = "szt";
        double cz = 0;
    };
    // Gets exactly one entry per detail line, found or not, because the lines are later written
    // with goods[i] beside details[i]. These lookups run before the save, so the mark is not
    // locked meanwhile.
    QList<Goods> goods;
    for (const DetailRow& d : details) {
        Goods g;
        TDataSet t;
        if (!OpenQuery(t, "SELECT JM, Cz FROM " + Tab("towary") + " WHERE Kod = ? AND Anul <> 'T'",
                       {d.reference})) {
            *error = LastExecError;
            return false;
        }
        if (!t.Eof()) {
            g.jm = t.Str("JM");
            g.cz = RoundTo(2, t.Float("Cz"));
        }
        goods << g;
    }
    const QString id = NewRecordId("PS");
    const QString date = StoredDate(o.date);
    bool claimedElsewhere = false;
    // The body of the save, run by SaveNumberedDocument with the number it assigned. The claim
    // comes first, so an order read elsewhere is refused before its header or lines are written. A
    // false answer makes the save fail.
    const auto work = [&](const DocumentNumber& n) -> bool {
        // Reset on entry, so that a repeated call does not inherit the outcome of an earlier one.
        claimedElsewhere = false;
        switch (ClaimShopOrder(o.id)) {
            case OrderClaim::Taken:
                break;
            case OrderClaim::ReadAlready:
                claimedElsewhere = true;
                return false;
            case OrderClaim::Failed:
                return false;
        }
        TOrderHeader h;
        h.ID = id;
        h.Ro = "z";
        h.Rej = rej;
        h.Nr = n.Nr;
        h.Rok = n.Rok;
        h.Mc = n.Mc;
        h.NrR = n.NrR;
        // The document carries the day of the shop order, whereas its number is drawn for the
        // current day.
        h.DWy = date;
        h.Data = date;
        h.Os = (o.firstname + " " + o.lastname).left(50);
        h.T1 = (o.phone + " " + o.mobile).left(50);
        h.Mail = o.email.left(50);
        h.IDk = idk;
        h.Alias = alias;
        h.NIP = nip;
        h.NIPx = nipx;
        // Each field falls back separately: a client with a name but no city keeps the name and
        // takes the city from the invoice address. The cuts keep the texts within the lengths
        // given here.
        h.Nazw = (nazw.isEmpty() ? o.company : nazw).left(200);
        h.KodP = (kodp.isEmpty() ? o.postcode : kodp).left(50);
        h.Mias = (mias.isEmpty() ? o.city : mias).left(50);
        h.Ulic = (ulic.isEmpty() ? o.address1 : ulic).left(50);
        h.Wart = h.Wartr = h.N0 = RoundTo(2, o.total);
        h.NB = "B";
        h.Wal = DomesticCurrency;
        h.Kurs = 1;
        h.przel = 1;
        h.isV = "TTTT";
        if (!WriteOrderHeader(h, true, PaidChange::Keep)) return false;
        // Sets what the header write above does not fill, so the row must already exist.
        // LastShopOrderRead later looks for the highest shop number in zID.
        if (UpdateRowById("zams",
                          {{"Stan", 1},
                           {"Akt", QString("T")},
                           {"zID", QString::number(o.id)},
                           {"zIDk", QString::number(o.customer)},
                           {"LOK", LocationNumber}},
                          id) != 1)
            return false;
        for (int i = 0; i < details.size(); ++i) {
            const DetailRow& d = details[i];
            TOrderLine l;
            l.IDf = id;
            l.NrR = n.NrR;
            l.Kod = d.reference.left(50);
            l.Nazw = d.name;
            l.Mag = "1";
            l.JM = goods[i].jm;
            l.il = RoundTo(3, d.quantity);
            const double rate = RoundTo(1, d.taxRate);
            l.CN = RoundTo(2, d.price);
            // The gross price is taken from the net price at six places, not from the rounded CN.
            // With 4.065041 at 23 percent, CN is 4.07 and CB is 5.00; starting from 4.07 would
            // give 5.01.
            l.CB = RoundTo(2, RoundTo(6, d.price) * (rate / 100 + 1));
            // The price before discount on the order's basis: gross, as the header's NB says.
            l.Cena = l.CB;
            l.Cz = goods[i].cz;
            l.NB = "B";
            l.VAT = rate;
            l.NVat = VariantToSqlNumber(rate) + "%";
            l.Wal = h.Wal;
            l.Kurs = 1;
            if (!WriteOrderLine(OrderKind::Order, l)) return false;
        }
        // Written from the shop: the other exchanges pass the order on.
        const Row marks = MarksOfReceivedRow(ExchangeKind::Shop);
        // Comes after the lines are written, because the second update finds them by the order's
        // ID in IDf.
        return UpdateRowById("zams", marks, id) == 1 &&
               UpdateRows("zamsy", marks, "IDf = ?", {id}) == 1;
    };
    const NumberedSave s =
        Fkontrol->SaveNumberedDocument("zams", rej, QDate::currentDate(), OrderFamily(OrderKind::Order), work);
    if (s.ok) return true;
    *error = s.error.isEmpty() ? LastExecError : s.error;
    // Reading the mark again covers the first reading of all, when two stations insert the mark
    // together. The refused insert comes back as Failed, not ReadAlready, but by then the mark
    // stands at this order or later.
    ExchangeMark mark;
    if (claimedElsewhere ||
        (ReadExchangeMark(kShopPeer, kOrdersTable, &mark) && mark.wers >= o.id))
        *readAlready = true;
    return false;
}

}  // namespace

// Answers the larger of the mark and the highest stored number: with the mark at 120 and 135
// stored, the result is 135. False means that one of the two could not be read, and the caller
// must not go on from 0.
bool LastShopOrderRead(qint64* last) {
    *last = 0;
    ExchangeMark mark;
    if (!ReadExchangeMark(kShopPeer, kOrdersTable, &mark)) return false;
    // Orders read before the mark was kept: the highest number stored in any order, cancelled
    // ones too, so that a cancelled order is never read again.
    LastExecError.clear();
    // The number is compared as an integer because as text 99 would sort above 100. Only rows with
    // Ro z, the value WriteShopOrder gives, are looked at.
    const QVariant stored = QueryValue("SELECT MAX(" + CastBigInt("zID") + ") FROM " + Tab("zams") +
                                       " WHERE Ro = 'z' AND " + DigitsOnly("zID"));
    // With no matching order the maximum is NULL, which is no failure; only an error text left
    // since the clearing above makes it one.
    if (!stored.isValid() && !LastExecError.isEmpty()) return false;
    *last = std::max(mark.wers, stored.isValid() ? stored.toLongLong() : 0);
    return true;
}

// Answers 0 both when nothing was read yet and when the reading failed; the form with the pointer
// tells the two apart.
qint64 LastShopOrderRead() {
    qint64 last = 0;
    LastShopOrderRead(&last);
    return last;
}

bool ReadNewShopOrders(TShopDb& db, qint64 after, QList<TShopOrderRow>* orders, int limit) {
    orders->clear();
    QSqlQuery q;
    // The ascending order matters: ClaimShopOrder only moves the mark upwards, so an order coming
    // after a higher number would be taken as already read. The inner joins return only orders
    // that have both a customer and an invoice address row.
    QString sql =
        "SELECT o.id_order, o.id_customer, o.date_add, o.total_products_wt, o.total_shipping,"
        " o.payment, c.firstname, c.lastname, c.email, a.company, a.address1, a.address2,"
        " a.postcode, a.city, a.phone, a.phone_mobile FROM " +
        db.T("orders") + " o INNER JOIN " + db.T("customer") +
        " c ON c.id_customer = o.id_customer INNER JOIN " + db.T("address") +
        " a ON a.id_address = o.id_address_invoice WHERE o.id_order > ? ORDER BY o.id_order";
    QVariantList p{after};
    // A limit of 0 or less reads all the new orders.
    if (limit > 0) {
        sql += " LIMIT ?";
        p << limit;
    }
    if (!db.Query(q, sql, p)) return false;
    while (q.next()) {
        TShopOrderRow o;
        o.id = q.value(0).toLongLong();
        o.customer = q.value(1).toLongLong();
        o.date = q.value(2).toDateTime().toString("yyyy-MM-dd HH:mm:ss");
        // If the value does not convert to a valid date and time, the text is empty and the
        // column's own text is used instead.
        if (o.date.isEmpty()) o.date = q.value(2).toString();
        o.total = q.value(3).toDouble();
        o.shipping = q.value(4).toDouble();
        o.payment = q.value(5).toString();
        o.firstname = q.value(6).toString();
        o.lastname = q.value(7).toString();
        o.email = q.value(8).toString();
        o.company = q.value(9).toString();
        o.address1 = q.value(10).toString();
        o.address2 = q.value(11).toString();
        o.postcode = q.value(12).toString();
        o.city = q.value(13).toString();
        o.phone = q.value(14).toString();
        o.mobile = q.value(15).toString();
        orders->append(o);
    }
    return true;
}

// A failed count also answers 0, with the reason in db.LastError. Unlike ReadNewShopOrders it
// joins no other tables, so it can count an order that the reading does not return.
qint64 CountNewShopOrders(TShopDb& db, qint64 after) {
    return db.Value("SELECT COUNT(*) FROM " + db.T("orders") + " WHERE id_order > ?", {after})
        .toLongLong();
}

// Each order is saved on its own. If the third fails, the first two stay stored, sent is 2, and
// the next pass starts again after the last order read.
TShopPassResult ReadShopOrders(TShopDb& db, const QString& rej, const ShopProgress& progress) {
    TShopPassResult r;
    const QString reg = rej.isEmpty() ? QStringLiteral("ZAS") : rej;
    qint64 last = 0;
    if (!LastShopOrderRead(&last)) {
        r.error = LastExecError;
        return r;
    }
    QList<TShopOrderRow> orders;
    if (!ReadNewShopOrders(db, last, &orders)) {
        r.error = db.LastError;
        return r;
    }
    for (int i = 0; i < orders.size(); ++i) {
        QList<DetailRow> details;
        if (!ReadDetails(db, orders[i].id, &details)) {
            r.error = db.LastError;
            return r;
        }
        QString error;
        bool readAlready = false;
        // Only orders written by this call are counted; one that another station read meanwhile
        // raises neither the count nor an error.
        if (WriteShopOrder(orders[i], details, reg, &readAlready, &error)) {
            ++r.sent;
        } else if (!readAlready) {  // an order another station read meanwhile is passed over
            r.error = "Zamówienie sklepu " + QString::number(orders[i].id) + ": " + error;
            return r;
        }
        // The callback gets the percentage done, so for three orders 33, 67 and 100. When it
        // answers false, the pass stops after the current order with no error set.
        if (progress && !progress(int(qRound(100.0 * (i + 1) / orders.size())))) break;
    }
    return r;
}

// Fills shop numbers shorter than six characters with leading zeros, so 1234 becomes 001234;
// longer ones are left alone. LastShopOrderRead compares them as integers, so the zeros do not
// change its result.
bool PadShopOrderNumbers() {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT ID, zID FROM " + Tab("zams") + " WHERE zID <> '' AND Anul <> 'T'"))
        return false;
    // The changes are collected first, so the dataset is closed before the updates to the same
    // table begin.
    QList<std::pair<QString, QString>> pad;
    for (; !ds.Eof(); ds.Next())
        if (ds.Str("zID").size() < 6) pad.append({ds.Str("ID"), ds.Str("zID").rightJustified(6, '0')});
    ds.Close();
    Transaction tx;
    if (!tx.Started()) return false;
    // The first row that is not updated ends the run before Commit.
    for (const auto& [id, z] : pad)
        if (UpdateRowById("zams", {{"zID", z}}, id) != 1) return false;
    return tx.Commit();
}

}  // namespace trovela
