#pragma once
// The sales document as the editor keeps it: one header row (in `faktury`, or in `dok` for the
// kinds "BUF" and "VRR") and its line rows in `spec`, as plain records without widgets; the flag
// text `WSK` and the option tags of `Inf`; reading both records back and writing the draft
// header and the draft lines.
//
// Row state: a document being edited has a header with Akt "$" and Anul "T" (lists and the
// numbering pass it by) and lines with Akt "$" and the user in UZ. Lines keep their order in the
// column Poz (1, 2, 3 ...); readers order by Poz, never by the record identifier.
#include <QList>
#include <QString>
#include <optional>

#include "core/Db.h"

namespace trovela {

class TDataSet;

// The identifier of the source document of the last conversion ("K", "KP", "P", "BUF"); the
// print builders use it to find the lines of a document that is still a draft.
inline QString ConvertedSourceID;

// ---- WSK -----------------------------------------------------------------------------------

// The print and kind flags of a header, one character per position (counted from 1).
struct TDocFlags {
    bool serviceWithoutQuantities = false;  // 3: CBukri
    bool hideVat = false;                   // 4: CBwdt
    bool printDiscount = true;              // 5 is "T" when NOT printed (CBrab)
    QChar sourceMarker;                     // 6: "B" reservation, "W" goods issues; else "N"
    bool transferForm = false;              // 7: CBprzel
    bool wdt = false;                       // 8: CBwdtf
    bool hideRate = false;                  // 9: CBnoKurs
    bool showPln = false;                   // 10: CBwalkraj
    bool proformaHidePayment = false;       // 11: only at the save, kind "PRO" and CBprotp
    bool vatSettlementText = false;         // 12: CBwdtu
    bool outsideEu = false;                 // 13: CBexp
};
// The draft writer's text (15 characters, position 11 always "N") or the save's (16, position
// 11 from the flag for a pro-forma).
QString MakeWsk(const TDocFlags& flags, const QString& kind, bool atSave);
TDocFlags ReadWsk(const QString& wsk);

// ---- Inf -----------------------------------------------------------------------------------

// The further options of a header, written as tags in this order.
struct TDocOptions {
    int idKind = 0;  // R: 0 "Regon", 1 "Pesel", 2 "Dow.os." (always written)
    QString mail;    // EM (always)
    // VRR only: the farmer's data
    QString farmerBank, farmerAccount, farmerIdCard, farmerIdDate, farmerIdIssuer,
        farmerPurchaseDates;
    QString hiddenNote;                // NW (always)
    bool proformaHidePayment = false;  // UKRTP, kind "PRO" only
    bool promotionFund = false;        // FUND, VRR
    bool roundToZloty = false;         // FUND1Z, always for VRR
    bool contractOver14 = false;       // RR14, VRR
    bool twoLanguages = false;         // J2, only with a language other than Polish
    bool sumQuantities = false;        // SI
    bool daysFromReceipt = false;      // DOT
    bool noDueDate = false;            // NOTER
    QString plnAccount;                // KBPLN (always)
    QString unitText = "1 szt";        // SZT (always)
    QString finalVariant;              // ROZLK, kinds "VKO" and "RKO" only
    bool operator==(const TDocOptions&) const = default;
};
QString MakeInf(const TDocOptions& options, const QString& kind, int language);
TDocOptions ReadInf(const QString& inf);

// ---- the records ---------------------------------------------------------------------------

struct TSalesHeader {
    QString ID, Typ, IDk;
    QString AlOdb, Odb;  // receiver other than the buyer: alias and tags N1 KP MI UL NIP
    QString BankN, Bank, BankS;
    QString Rej;
    int Nr = 0;
    QString Rok, Mc, NrR;
    QString Alias, Gr, NIPx, NIP, Reg, Nazw, Nazw2, KodP, Mias, Ulic, Mail, Kraj;
    double PrRab = 0, Rab = 0;
    int Cen = 0;
    QString WarDo, AdrDo;
    QString Dwy, Dsp, Tpl;  // "yyyyMMdd"
    int Dni = 0;
    QString Fp, WSK;
    double N0 = 0, N1 = 0, N2 = 0, N3 = 0, N4 = 0, V1 = 0, V2 = 0, V4 = 0;
    double Wart = 0, Zap = 0, Koszt = 0, Przedp = 0, KoszVM = 0;
    QString Drozl, RejBOK, RejOF, RejZS, RejPRO, Notk, Zasob, Dnext, RejVKO, Inf;
    QString osWy, osOd, OW;
    double Przel = 1;
    QString NB = "N", Wal = "PLN";
    double Kurs = 1;
    int Defni = 0;
    QString Defn, RejPar, Dpl;
    double WWart = 0;
    int LOK = 0;
    QString UZ, Akt = "$", Anul = "T";
    int Wers = 0;
};

struct TSalesLine {
    QString ID, IDf, IDwz, IDpar, NrR;
    int Poz = 0;
    QString Typ, PR = "R", TU = "T", Alias, Data, Mag = "1", Kod, Nazw, JM;
    double il = 0, CN = 0, CB = 0;
    QString NB = "N";
    double PrRab = 0, Vat = 0;
    QString NVat;
    int stVAT = 2;
    double Cena = 0, Cz = 0;
    QString PKW, Kat, Gr;
    double Waga = 0;
    QString Op1;
    int LOK = 0;
    QString sn, dwaz, Wal = "PLN";
    double Kurs = 1, przel = 1;
    // Stock state: "3" goods whose stock the line took, "1" another item, "0" the line moved no
    // stock (a firm without stock, or a copy of a line whose own document already moved it).
    QString KA = "3";
    QString Wa1, Op2, Wa2;
    QString UZ, Akt = "$", Anul = "N";
    int Wers = 0;
    // A copy of another document's line (a reservation's, a receipt's, a goods issue's): the line
    // it was made from. The save marks that line as taken by this document; until then the source
    // stays as it was.
    QString IDzr;
    // The units of the copy whose stock its source line moved (its whole quantity when copied):
    // the copy moves only the rest (il - ilzr: the units added, or, lowered, those given back).
    // The save hands those units over from the source line to this one and sets it to 0.
    double ilzr = 0;
};

struct TSalesDocument {
    TSalesHeader header;
    QList<TSalesLine> lines;
};

// The header table of a kind: "dok" for "BUF" and "VRR", "faktury" for every other kind.
QString SalesHeaderTable(const QString& kind);

// The line's own quantity of stock moved: +il for a line that took stock, less the units its
// source line still carries (ilzr); 0 for one that moves none ("0" in KA, or a kind without stock
// effect).
double LineStockQuantity(const TSalesLine& line);
// A line changed in the line editor keeps what the editor does not show of the line it was: its
// identity, position, document fields, currency and the source line it was made from.
void KeepLineIdentity(TSalesLine& edited, const TSalesLine& was);
// A new line made from a source document's line (a goods issue, a service order) takes its goods,
// quantity, prices and VAT, rounded as a sales line keeps them, and its features; the weight as it
// stands.
void CopySourceLineGoods(TSalesLine& line, const TSalesLine& source);

// ---- reading -------------------------------------------------------------------------------

TSalesHeader SalesHeaderFromRow(const TDataSet& ds);
TSalesLine SalesLineFromRow(const TDataSet& ds);
// The same from column values kept elsewhere (a column that is missing reads as empty or 0).
TSalesHeader SalesHeaderFromValues(const QVariantMap& values);
TSalesLine SalesLineFromValues(const QVariantMap& values);
// The header with the identifier in the table (whatever its state). False when there is none or
// the read failed (then *queryFailed, with LastExecError).
bool LoadSalesHeader(const QString& table, const QString& id, TSalesHeader& header,
                     bool* queryFailed = nullptr);
// The live lines (Anul <> "T") of a document in their order: by IDwz for kind "WZ", by IDpar for
// "PAR", else by IDf; ordered by Poz, then ID.
bool LoadSalesLines(const QString& docId, const QString& kind, QList<TSalesLine>& lines);
bool LoadSalesDocument(const QString& id, const QString& kind, TSalesDocument& doc);

// ---- writing -------------------------------------------------------------------------------

// The header columns the draft writer sets, in the order of the header table; `Rej`, `Nr`,
// `Rok`, `Mc`, `NrR` only with withNumber, `Zap` only with withPaid.
Row SalesHeaderRow(const TSalesHeader& h, bool withNumber, bool withPaid);
Row SalesLineRow(const TSalesLine& l);

// What one editor last wrote of its draft header: the header's ID, its values, and the count of
// rolled-back transactions then (a rollback since may have taken the write back); with the
// header the values were made of (its number and paid amount written or not, the user then),
// the next write compares the header's fields and makes values only of those that changed.
struct TWrittenDraftHeader {
    QString id;
    Row values;
    quint64 rollbacks = 0;
    std::optional<TSalesHeader> header;
    bool withNumber = false, withPaid = false;
    QString user;
};

// Inserts the header when its ID is not stored yet (as a draft: Akt "$", Anul "T", Wers 0) or
// updates the stored row without touching its state. False with LastExecError on failure.
// Given what the same editor wrote last, a header still the draft gets only the columns changed
// since (no read of the stored row); else the stored row is read and its changed columns written.
bool WriteDraftHeader(const QString& table, const TSalesHeader& h, bool withNumber, bool withPaid,
                      TWrittenDraftHeader* written = nullptr);

}  // namespace trovela
