#pragma once
// The purchase invoice as the editor keeps it: one header row in `zakupy` and its lines in `spec`
// (IDf = the purchase's ID), as plain records without widgets; the options and small extra data
// of the header as tags of `Notk`; reading both back and the header's columns for a write.
//
// Lines are the `spec` rows every document shares (TSalesLine), with PR "P" (a receipt). A purchase
// being entered has a draft header (Akt "$", Anul "T", so that lists and numbering pass it by) and
// draft lines (Akt "$", the user in UZ); the save turns both into saved rows in one transaction.
#include <QList>
#include <QString>

#include "core/Db.h"
#include "sales/editor/SalesRecord.h"

namespace trovela {

class TDataSet;

using TPurchaseLine = TSalesLine;

// The options of a purchase kept as tags of Notk, in the order they are written.
struct TPurchaseOptions {
    QString note;  // N
    bool farmer = false;  // RR, then the farmer's data
    QString idCard, idDate, idIssuer, bankName, bankAccount, purchaseDates;  // DOW DN PRZ NAZWB NRB DZ
    bool promotionFund = false;  // FUND (written only when set)
    bool roundToZloty = false;   // FUND1Z
    bool contractOver14 = false; // RR14
    QString nbpTable;            // NBP
    bool fromLines = true;       // POZ
    bool incidentalCost = false; // KP11
    bool notCounted = false;     // KPN
};
QString MakePurchaseNotk(const TPurchaseOptions& o);
// The tags taken out one by one; the note is N followed by whatever text is left over.
TPurchaseOptions ReadPurchaseNotk(const QString& notk);

struct TPurchaseHeader {
    QString ID, Typ;
    int KI = 0;  // 0 domestic, 1 intra-EU, 2 import (any other stored value reads as 2)
    QString IDk, Alias, NIP, NIPx, Nazw, Nazw2, KodP, Mias, Ulic;
    QString Rej;
    int Nr = 0;
    QString Rok, Mc, NrR;
    QString Dwy, Fak, Dfa, Tpl, Dpl;  // "yyyyMMdd"
    QString DKursD;                   // payment form
    QString NB = "N";
    double N0 = 0, N1 = 0, N2 = 0, N3 = 0, V1 = 0, V2 = 0, V3 = 0;
    QString NVAT3;
    double VAT3 = 0;
    double Clo = 0, Wart = 0, Zap = 0;
    QString Wal = "PLN";
    double Kurs = 1;
    int przel = 1;  // the units of the currency Kurs is quoted for (100 for HUF)
    QString Dkurs;
    double KursD = 0;  // discount to the whole invoice, percent
    QString RejZZ, Defn, Kosz, Notk;
    QString UZ, Akt = "$", Anul = "T";
    int LOK = 0, Wers = 0;

    bool Domestic() const { return KI == 0; }
};

TPurchaseHeader PurchaseHeaderFromRow(const TDataSet& ds);
// The header with the ID, whatever its state. False when there is none or the read failed
// (then *queryFailed with LastExecError).
bool LoadPurchaseHeader(const QString& id, TPurchaseHeader& h, bool* queryFailed = nullptr);
// The live lines of the purchase (Anul <> "T") in their order (Poz, then ID).
bool LoadPurchaseLines(const QString& id, QList<TPurchaseLine>& lines);

// The header's columns as the save writes them: the number columns only with withNumber, the
// paid amount and date only with withPaid; the row state (Akt, Anul, Wers) is never among them.
Row PurchaseHeaderRow(const TPurchaseHeader& h, bool withNumber, bool withPaid);

}  // namespace trovela
