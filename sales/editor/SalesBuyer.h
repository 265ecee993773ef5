#pragma once
// The buyer of a sales document without the editor's widgets: what a client card or a client
// chosen in a list puts into the header (name, address, identifiers, note, agent, account,
// farmer data, delivery address and, where the rules say, discount, price level and terms),
// the look-up by alias or tax number, and the buyer's history of documents read a page at a
// time, newest first, with its totals counted in one statement.
#include <QDate>
#include <QList>
#include <QString>

#include "clients/ClientRecord.h"

namespace trovela {

struct TBuyerFields {
    QString ClientID, Alias, NIP, NIPx, Name, KodP, Mias, Ulic, Reg, Note, Receiver, Agent;
    QString Account, Mail, Country;
    int idKind = 0;
    QString farmerIdCard, farmerIdDate, farmerIdIssuer, farmerBank, farmerAccount;
    QString deliveryAddress;
    bool deliveryAddressSet = false;  // Mad is replaced (emptied or filled)
    bool blocked = false;
    // the terms, when they apply
    bool termsSet = false;
    double discount = 0;
    int priceLevel = 0;
    QString paymentForm;
    int paymentDays = 0;
    bool paymentDaysSet = false;
    bool daysFromReceipt = false;
};

// A card found by look-up or loaded by identifier: terms only outside mode "E"; a pro-forma gets
// 7 days whatever the card says.
TBuyerFields BuyerFromCard(const TClientRecord& c, const QString& openMode, const QString& kind);
// A client chosen in the client list (F3): terms in every mode, the card's days also for a
// pro-forma.
TBuyerFields BuyerFromChosen(const TChosenClient& c, const QString& kind);

// The live client of the tax number (kind "N") or the alias ("A"); false when none.
bool FindBuyer(const QString& kind, const QString& text, TClientRecord& c);

// One page of the buyer's documents in the header table: live, not pro-forma or internal,
// newest first; `after` continues after the last row of the previous page.
struct THistoryRow {
    QString ID, NrR, Dwy, Tpl, Typ, RejVKO;
    double Wart = 0, Zap = 0;
    double Due() const;                        // Wart - Zap
    double Overdue(const QDate& today) const;  // Due when Tpl is before today and above 0.01
};
struct THistoryPage {
    QList<THistoryRow> rows;
    bool more = false;  // further rows after this page
};
struct THistoryTotals {
    double value = 0, due = 0, overdue = 0;
    bool unsettledAdvance = false;  // an advance invoice without its final invoice
};
bool LoadBuyerHistoryPage(const QString& table, const QString& clientId, bool unpaidOnly,
                          int pageSize, const THistoryRow* after, THistoryPage& page);
bool LoadBuyerHistoryTotals(const QString& table, const QString& clientId, bool unpaidOnly,
                            const QDate& today, THistoryTotals& totals);

}  // namespace trovela
