#pragma once
// Program-wide session values. They are set when the database is opened, when a firm is opened
// (from its settings) and at log-in; everything else reads them.
#include <QColor>
#include <QString>
#include <QStringList>

namespace trovela {

// Database
inline QString DbEngine = "A";        // "A" file/ODBC family, "M" MySQL/MariaDB, "F" Firebird
inline QString SecondDbEngine = "A";  // engine of the second connection (synchronisation)
inline QString SessionFirmPrefix;     // table prefix of the open firm ("firma" for the default)
inline QString AppClosing = "N";      // "T" once the program is closing
inline QString LastExecError;         // error text of the last failed query or statement

// Logged-in user
inline QString CurrentUserAlias;
inline QString CurrentUserRecordId;
inline int CurrentUserLevel = 0;
inline bool CurrentUserRestricted = false;
inline QString CurrentUserPasswordText;  // the user's Hasl as stored (a hash)
inline QString CurrentUserFullName;      // Imie + " " + Nazw, or the alias when both are empty
inline QString CurrentUserGG;            // GG of uzyt: the signing person proposed on documents
// The same values under the names some screens use.
inline QString& CurrentUserSigner = CurrentUserGG;
inline QString& CurrentUserSignatory = CurrentUserGG;
inline bool& RestrictedUser = CurrentUserRestricted;
inline bool& SalesOnlyUser = CurrentUserRestricted;

// The connection and the open firm (set at start-up and when a firm is opened)
inline QString ProgramFolder;      // the data folder, with a trailing "/"
inline QString ProgramVersionText;
inline QString ThisComputerName;   // written to the session rows, compared with DFSIEC
inline QString DatabaseKind;       // Param.ini BAZA: "", "DSN", "MSDSN", "MYDSN", "FBDSN", other
inline bool ServerDatabase = false;  // every kind but the embedded file
inline bool& NetworkDatabase = ServerDatabase;
inline bool& ServerDatabaseMode = ServerDatabase;
inline bool ConnectionFailed = false;
inline QString CurrentFirmName;       // NS of the open firm
inline int CurrentFirmDbVersion = 1;  // WersBaza of the open firm
inline bool SynchronisedFirm = false; // the firm's Hasl is "S"
inline QString PlaceOfIssue;          // the user's town, else the firm's place of issue

// Right flags: "T" when the logged-in user holds the right.
inline QString RightK1, RightK2, RightK3;
inline QString RightS1, RightS2, RightS3, RightS4;
inline QString RightZ1, RightZ2, RightZ3;
inline QString RightC1;
inline QString RightA1;
inline QString RightKL1, RightKL2, RightKL3;
inline QString RightKA1, RightKA2, RightKA3;
inline QString RightLAT;

// Firm settings used by the helpers
inline bool TrimQuantityZeros = true;
inline int PurchasePriceDecimals = 2;  // ZAKD: 2, 4 or 6
inline int SalePriceDecimals = 2;      // SPD: 2, 4 or 6
inline int ProfitabilityBasis = 0;     // NB, column N1: 1 margin on the price, else markup on cost
constexpr int DisplayDecimals = 2;     // decimals of the display form of an empty value
inline QString PriceLevel1Name = "Podstawowa";
inline QString PriceLevel2Name = "Detaliczna";
inline QString PriceLevel3Name = "Hurtowa";
inline QString PriceLevel4Name = "Walutowa";
inline double VatRateBasic = 23.0;        // VAT class 2
inline double VatRatePreferential = 8.0;  // VAT class 1
inline double VatRateReduced = 6.0;       // VAT class 4
inline double VatRateZero = 0.0;          // VAT class 0
inline double VatRateExempt = 0.0;        // VAT class 3
inline QString VatLabelBasic = "23%";
inline QString VatLabelPreferential = "8%";
inline QString VatLabelZero = "0%";
inline QString VatLabelReduced = "6%";
inline QString VatLabelExempt = "ZW";
inline QString MultiWarehouse = "N";    // MAG2
inline QString WarehouseEnabled = "T";  // MAG
inline QString DomesticCurrency = "PLN";
inline QString PhotoFolder;
inline int LocationNumber = 0;
inline int BranchNumber = 0;
inline int GoodsCount = 0;
inline int ClientCount = 0;
// The further record counters of the setting INFO: ikkom consignment goods, iukom consignment
// contracts, ikasa the cash on hand.
inline int ConsignmentGoodsCounter = 0;
inline int ConsignmentContractCounter = 0;
inline double CashOnHandCounter = 0;
inline QString GoodsChangedFlag = "N";
inline QString LastDocumentNumber;
inline int PrintLanguage = 0;
constexpr int PrintLanguageMax = 8;

// Colours. The texts of the original design are Delphi $BBGGRR values; these are the same
// colours as Qt RGB values.
QColor DelphiColour(unsigned bgr);
inline QColor InputFieldColour = QColor(0xFF, 0xEF, 0xBF);   // $BFEFFF
inline QColor SearchActiveColour = QColor(0x88, 0xFF, 0x88); // $88FF88
inline QColor RowColour = QColor(0xFF, 0xFF, 0xCC);          // $CCFFFF
inline QColor SortTitleColour = QColor(0xA6, 0xCA, 0xF0);    // $F0CAA6
inline QColor SortColumnColour = QColor(0xFF, 0xFF, 0xAA);   // $AAFFFF
inline QColor AccentColour = QColor(0xEF, 0x75, 0x25);       // $2575EF
// Other names the screens use for the same colours.
inline QColor& HighlightColour = AccentColour;
inline QColor& SearchFieldColour = SearchActiveColour;
inline const QColor RowColourChoices[5] = {
    QColor(0xFF, 0xFF, 0xCC), QColor(0xDD, 0xDD, 0x99), QColor(0xBB, 0xBB, 0x66),
    QColor(0xCC, 0x99, 0x66), QColor(0xDD, 0xFF, 0xEE)};

inline const QStringList ClientStatusNames = {"Aktywny", "Zainteresowany", "Potencjalny",
                                              "Nieaktywny"};

}  // namespace trovela
