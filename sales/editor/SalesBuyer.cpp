/*
 * Fills the buyer's fields of a sales document from a client card or a client picked in a list,
 * finds a card by alias or tax number, and reads the buyer's past documents. Both fillers end in
 * the same delivery address rule and return a plain structure whose flags (termsSet,
 * paymentDaysSet, deliveryAddressSet) tell which values apply; an unset flag means the field
 * beside it only holds its default. The history is read in pages, each continuing from the last
 * row of the one before, while the totals come from a separate query with the same filter.
 */
#include "sales/editor/SalesBuyer.h"

#include "core/Db.h"
#include "core/Texts.h"
#include "core/Values.h"

namespace trovela {

namespace {

// A correspondence address equal to the main one sets the flag with empty text, so an address left
// from an earlier buyer is cleared. An explicit delivery address is applied last and wins. With
// neither, the flag stays false.
void Address(const QString& kAdr, const QString& kUlic, const QString& kKodP, const QString& kMias,
             const QString& ulic, const QString& kodP, const QString& mias,
             const QString& delivery, TBuyerFields& b) {
    if (kAdr == "T") {
        b.deliveryAddressSet = true;
        b.deliveryAddress.clear();
        if (!(kUlic == ulic && kKodP == kodP && kMias == mias))
            b.deliveryAddress = kUlic + "\n" + kKodP + " " + kMias;
    }
    if (!delivery.isEmpty()) {
        b.deliveryAddressSet = true;
        b.deliveryAddress = delivery;
    }
}

}  // namespace

TBuyerFields BuyerFromCard(const TClientRecord& c, const QString& openMode, const QString& kind) {
    TBuyerFields b;
    b.ClientID = c.ID;
    b.Alias = c.Alias;
    b.blocked = c.Blok == "T";
    b.NIP = c.NIP;
    b.NIPx = c.NIPx;
    b.Mias = c.Mias;
    b.Name = c.Nazw + " " + (c.Nazw2.isEmpty() ? QString() : " " + c.Nazw2);
    b.Ulic = c.Ulic;
    b.KodP = c.KodP;
    b.Receiver = c.OsU;
    b.Reg = c.Reg;
    b.idKind = IdKindIndex(c.REGPES);
    b.Note = c.notk;
    b.Mail = c.Mail;
    b.Country = c.kraj;
    b.Agent = c.OW;
    b.Account = c.BankN;
    b.farmerIdCard = GetTagValue(c.RR, "DOW");
    b.farmerIdDate = GetTagValue(c.RR, "DN");
    b.farmerIdIssuer = GetTagValue(c.RR, "PRZ");
    b.farmerBank = c.Bank;
    b.farmerAccount = c.BankN;
    // In mode "E" the discount, price level and payment terms are left out and termsSet stays
    // false.
    if (openMode != "E") {
        b.termsSet = true;
        b.discount = RoundTo(2, c.Rab);
        // The card counts price levels from 1, the field from 0: level 3 becomes 2, and both 0 and
        // 1 become 0.
        b.priceLevel = std::max(0, c.Cen - 1);
        if (!c.Fp.trimmed().isEmpty()) {
            b.paymentForm = c.Fp;
            b.paymentDays = c.Dni;
            b.paymentDaysSet = true;
        }
        // Must follow the card's terms to override them; it also sets the days when the card has
        // no payment form.
        if (kind == "PRO") {
            b.paymentDays = 7;
            b.paymentDaysSet = true;
        }
        b.daysFromReceipt = GetTagValue(c.RR, "D") == "T";
    }
    Address(c.KAdr, c.KUlic, c.KKodP, c.KMias, c.Ulic, c.KodP, c.Mias, c.AdrD, b);
    return b;
}

TBuyerFields BuyerFromChosen(const TChosenClient& c, const QString& kind) {
    TBuyerFields b;
    b.ClientID = c.ID;
    b.blocked = c.Blocked == "T";
    b.NIP = c.NIP;
    b.NIPx = c.NIPPrefix;
    b.Alias = c.Alias;
    b.Name = c.Name + " " + c.Name2;
    b.KodP = c.PostalCode;
    b.Mias = c.City;
    b.Ulic = c.Street;
    b.Receiver = c.InvoiceReceiver;
    b.Agent = c.SalesRep;
    b.Mail = c.Mail;
    b.Country = c.Country;
    b.Reg = c.IdNumber;
    b.Note = c.Note;
    b.Account = c.Account;
    b.idKind = c.IdKind;
    b.daysFromReceipt = c.DaysFromReceipt == "T";
    // Farmer data is taken for this kind only, whereas BuyerFromCard fills it for every kind.
    if (kind == "VRR") {
        b.farmerIdCard = GetTagValue(c.Tags, "DOW");
        b.farmerIdDate = GetTagValue(c.Tags, "DN");
        b.farmerIdIssuer = GetTagValue(c.Tags, "PRZ");
        b.farmerBank = c.Bank;
        b.farmerAccount = c.Account;
    }
    b.termsSet = true;
    b.priceLevel = std::max(0, c.PriceLevel - 1);
    b.discount = c.Discount;
    // Without a payment form the client's days are ignored too, and paymentDaysSet stays false.
    if (!c.PaymentForm.trimmed().isEmpty()) {
        b.paymentForm = c.PaymentForm;
        b.paymentDays = c.PaymentDays;
        b.paymentDaysSet = true;
    }
    Address(c.HasCorrAddress, c.CorrStreet, c.CorrPostalCode, c.CorrCity, c.Street, c.PostalCode,
            c.City, c.DeliveryAddress, b);
    return b;
}

bool FindBuyer(const QString& kind, const QString& text, TClientRecord& c) {
    // Blank text could otherwise match a client stored with an empty tax number.
    if (text.trimmed().isEmpty()) return false;
    if (kind == "A") return LoadClientRecordByAlias(text, c);
    // Any kind other than "A" is searched as a tax number; when several live clients share it, one
    // of them is taken.
    const QVariant id = QueryValue("SELECT TOP 1 ID FROM " + Tab("klienci") +
                                       " WHERE NIP = ? AND anul <> ?",
                                   {text, QString("T")});
    return id.isValid() && LoadClientRecord(id.toString(), c);
}

double THistoryRow::Due() const { return RoundTo(2, Wart - Zap); }

double THistoryRow::Overdue(const QDate& today) const {
    // Dates written as yyyyMMdd sort as text in calendar order, so "20240131" is before
    // "20240201". A document due today is not overdue yet.
    return Tpl < today.toString("yyyyMMdd") && Due() > 0.01 ? Due() : 0;
}

bool LoadBuyerHistoryPage(const QString& table, const QString& clientId, bool unpaidOnly,
                          int pageSize, const THistoryRow* after, THistoryPage& page) {
    page = {};
    if (clientId.isEmpty()) return true;
    // One row more than the page is requested, only to learn whether another page exists: for 20
    // rows it asks for 21.
    QString sql = "SELECT TOP " + QString::number(pageSize + 1) +
                  " ID, NrR, Dwy, Tpl, Typ, RejVKO, Wart, Zap FROM " + Tab(table) +
                  " WHERE IDk = ? AND Anul <> ? AND Akt <> ? AND Typ <> ? AND Typ <> ?";
    QVariantList params{clientId, QString("T"), QString("$"), QString("PRO"), QString("VWE")};
    if (unpaidOnly) sql += " AND Wart > Zap";
    if (after) {
        // Continues by the sort key instead of an offset, so documents added meanwhile do not
        // shift the pages. ID separates documents of the same Dwy; this condition and the ORDER BY
        // must keep the same columns and direction.
        sql += " AND (Dwy < ? OR (Dwy = ? AND ID < ?))";
        params << after->Dwy << after->Dwy << after->ID;
    }
    sql += " ORDER BY Dwy DESC, ID DESC";
    TDataSet ds;
    if (!OpenQuery(ds, sql, params)) return false;
    for (; !ds.Eof(); ds.Next()) {
        // The extra row is not returned; it comes first on the next page.
        if (page.rows.size() == pageSize) {
            page.more = true;
            break;
        }
        page.rows << THistoryRow{ds.Str("ID"),  ds.Str("NrR"),    ds.Str("Dwy"),
                                 ds.Str("Tpl"), ds.Str("Typ"),    ds.Str("RejVKO"),
                                 ds.Float("Wart"), ds.Float("Zap")};
    }
    return true;
}

bool LoadBuyerHistoryTotals(const QString& table, const QString& clientId, bool unpaidOnly,
                            const QDate& today, THistoryTotals& totals) {
    totals = {};
    if (clientId.isEmpty()) return true;
    // Keep this filter equal to the one in LoadBuyerHistoryPage, or the totals will not match the
    // rows listed.
    const QString where = " WHERE IDk = ? AND Anul <> ? AND Akt <> ? AND Typ <> ? AND Typ <> ?" +
                          QString(unpaidOnly ? " AND Wart > Zap" : "");
    TDataSet ds;
    // The parameters follow the order of the question marks: the date, "VZA" and the empty text
    // belong to the SELECT list and come before those of the WHERE. The overdue sum repeats the
    // 0.01 threshold of THistoryRow::Overdue.
    if (!OpenQuery(ds,
                   "SELECT SUM(Wart), SUM(Wart - Zap), SUM(CASE WHEN Tpl < ? AND Wart - Zap > "
                   "0.01 THEN Wart - Zap ELSE 0 END), SUM(CASE WHEN Typ = ? AND (RejVKO IS NULL "
                   "OR RejVKO = ?) THEN 1 ELSE 0 END) FROM " +
                       Tab(table) + where,
                   {today.toString("yyyyMMdd"), QString("VZA"), QString(""), clientId, QString("T"),
                    QString("$"), QString("PRO"), QString("VWE")}))
        return false;
    if (ds.Eof()) return true;
    totals.value = RoundTo(2, VariantToFloat(ds.Field(0)));
    totals.due = RoundTo(2, VariantToFloat(ds.Field(1)));
    totals.overdue = RoundTo(2, VariantToFloat(ds.Field(2)));
    // The fourth sum counts the "VZA" documents whose RejVKO is empty or NULL; one is enough to
    // set the flag.
    totals.unsettledAdvance = VariantToFloat(ds.Field(3)) > 0;
    return true;
}

}  // namespace trovela
