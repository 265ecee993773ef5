#pragma once
// The text blocks shared by the printouts (seller, buyer, place of issue, payment term) and the
// template helpers that every filling routine uses (variables, footer lines, logo, stamp and
// certificate pictures). A block is one text in the engine's markup, lines separated by "\r";
// values of the firm and the client are escaped, so they print exactly as stored.
#include <QString>

#include "printing/report/ReportModel.h"

class QSqlRecord;

namespace trovela {

// The open firm's values that printouts show (columns of its `firmy` row).
struct TFirmPrintData {
    QString Nazw, Nazw2, Ulic, KodP, Mias;
    QString NIP, NIPx, NIPVAT, Reg;
    QString T1, T2, fax, Mail, AdE, GG, WWW, NrWET, MiasW;
    QString ODDz, ODUlic, ODKodP, ODMias, ODT1, ODT2;
    QString DefaultBankAccount;  // the default entry of the bank-account dictionary
};

TFirmPrintData FirmPrintDataFromRecord(const QSqlRecord& firm);
// The `firmy` row of the open firm; empty values when it cannot be read.
TFirmPrintData CurrentFirmPrintData();

// The firm's settings that printouts read (rows of `defs`).
struct TPrintSettings {
    QString DRFZAP;             // "T": an unsaved document may be printed
    QString NAGLBIALE;          // "T": white headings
    QString KOPKOL;             // colour text of the copies' number box
    QString NAGKOL;             // colour text of the headings
    bool EmbedFonts = false;    // DRUKBW N1 = 1
    QString STOPKA;             // tagged footer settings
    QString LOGO, CERT, PIECZ;  // picture files in the folder Pliki
    int StampSize = 20;         // PIECZ N1, millimetres
    QString WYSTFA;             // "P": stamp and issuer's signature on the right
    QString WYSTDANE;           // tagged: T1, EM, KB, GIOS, KLNR, KLTEL
    bool NonVatPayer = false;   // SPRVER N1 = 1
    QString KBNAB;              // "T": the buyer's bank account is printed
    int OPISFA = 0;             // OPISFA N1: 1 fits the buyer block to a DL envelope window
    QString CreatorText = "Trovela";  // PDF creator: this program

    static TPrintSettings FromFirmSettings();
};

// "H" "Hurtownia", "T" "Oddział", "W" "Warsztat", "K" "Adres Korespondencyjny", "B" "Biuro
// Handlowe"; "" for any other code.
QString BranchCaption(const QString& code);

// Seller blocks.
QString SellerBlock(const TFirmPrintData& f);
QString SellerNameBlock(const TFirmPrintData& f);
QString SellerNipBlock(const TFirmPrintData& f);
// bankText: tagged BANK (account number), BANKN (bank name), SWIFT.
QString SellerHeader(const TFirmPrintData& f, const QString& taxPrefix, const QString& bankText,
                     int language);
QString SellerHeaderForLanguage(const TFirmPrintData& f, const TPrintSettings& s,
                                const QString& taxPrefix, const QString& bankText,
                                const QString& regonFlag, int language);
QString SellerContactBlock(const TFirmPrintData& f, const QString& kind);
QString SellerVetBlock(const TFirmPrintData& f);

// Buyer blocks of a tagged client record (N1, N2, UL, KP, MI, KRAJ, NIP, NIPX, REG, REGPES, MAIL,
// NRKL, TELKL, OBANK, OBANKN, ON1, OUL, OKP, OMI, ONIP, ADRDO). *mailAddress gets MAIL when the
// record has one.
QString BuyerBlock(const TFirmPrintData& f, const TPrintSettings& s, const QString& client,
                   int language, QString* mailAddress);
QString BuyerBlockForLanguage(const TFirmPrintData& f, const TPrintSettings& s,
                              const QString& client, const QString& regonFlag, int language,
                              QString* mailAddress);
// The block of a client card read from the firm's `klienci`; "" when there is no such client.
QString BuyerBlockFromClient(const TFirmPrintData& f, const QString& clientId,
                             QString* mailAddress);

QString IssuePlace(const TFirmPrintData& f);
// "(14 dni)" for 14 days in Polish; "" for 0 days or fewer.
QString PaymentTermText(int days, int language);

// ---- template helpers ----------------------------------------------------------------------

// SetReportVariable: the value as plain text. SetReportExpression was the evaluated form; values
// are never evaluated here, so it sets the same plain text.
void SetReportVariable(report::TReport& r, const QString& name, const QString& value);
void SetReportExpression(report::TReport& r, const QString& name, const QString& value);

// stopka1..stopka5 and the footer line memo8 from STOPKA (ST, LN, LNK, AKT, S0..S4).
void FillFooterTexts(report::TReport& r, bool wanted, const TPrintSettings& s,
                     const TFirmPrintData& f);
// Room for the certificate picture in the footer band "stopka".
void LayoutFooterBand(report::TReport& r, const QString& pictureName, const TPrintSettings& s);
// The logo: visible when LOGO names a file, loaded when the file is there.
void LoadReportPicture(report::TReport& r, const QString& pictureName, const TPrintSettings& s);
// The stamp pictures Piecz/PieczP and the memos under them.
void LoadStampPicture(report::TReport& r, const QString& firstMemo, const QString& secondMemo,
                      const TPrintSettings& s);
void LoadCertificatePicture(report::TReport& r, const QString& pictureName,
                            const TPrintSettings& s);

}  // namespace trovela
