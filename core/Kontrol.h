#pragma once
// TFkontrol (object Fkontrol): the shared services every screen uses. A service object, not a
// window: document numbering, stock posting, reservations, unsaved drafts, payment bookkeeping,
// stored texts, dictionary entries, the goods-group tree, the record counters and auto-complete
// lists, and the doors to the spreadsheet export, mail, HTTP, hints, rights and the desktop.
//
// Conventions:
// - Table names are given without the firm prefix ("faktury"); Tab() puts it in front.
// - `tag` is the connection of core/Db.h (0 the main connection, 2 the second one).
// - Every routine that writes more than one row runs in one Transaction; a failure rolls it back
//   and reaches the caller (false, or a result whose text is the database's error).
// - Numbering that must be safe between workstations goes through SaveNumberedDocument(s): lock
//   the register's counter row, compute the number, insert the document, in one transaction.
//
// Counter rows of the numbering lock live in the firm's `defs`: Pole "NRLOCK", Pole2 the key
// "table.register.period", ID "NRLOCK." + key, N2 the count of numbers handed out under the
// lock, Anul "T" and Akt "N", so that the settings loader (which reads only live rows) and the
// synchronisation (which sends rows marked Akt "T") pass them by.
#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "core/Db.h"

class QAbstractItemModel;
class QTableView;
class QTableWidget;
class QTreeWidget;
class QWidget;
class QLineEdit;

namespace trovela {

class TIni;

// ---- numbering ---------------------------------------------------------------------------------

// A document's number: register, number, year "yyyy", month "MM" and the formatted number.
struct DocumentNumber {
    QString Rej;
    int Nr = 0;
    QString Rok, Mc;
    QString NrR;
};

// Fills a numbering template: the first occurrence of each token is replaced: <REJ> the register,
// <NR> the number, <NR2> … <NR6> the number left-padded with "0" to 2 … 6 digits, <ROK> the year,
// <R> its last two digits, <MC> the month; then one trailing "/" or "\" is cut.
QString FillNumberTemplate(const QString& pattern, const QString& rej, const QString& nr,
                           const QString& month, const QString& year);

// The numbering of a family of documents: "SP" sales and warehouse documents (UKREJ, REJESTR),
// "ZA" purchases (UKREJZ, REJESTRZ), "OF" offers (UKREJO, REJESTRO), "ZS" and "ZZ" customer and
// supplier orders (UKREJZA, REJESTRZA), "KP" payments and cash reports (UKREJKP, REJESTRKP), "WY"
// shipments (always yearly, "<REJ>/<NR>/<ROK>"). Any other family numbers as "SP".
struct NumberingFamily {
    bool monthly = false;  // the period setting is "M"
    QString pattern;       // the template setting, or the family's default when it is empty
};
NumberingFamily FamilyNumbering(const QString& family);

// Where the statements of the numbering run: the session's connection (SessionRunner) or a
// workstation's own connection (ConnectionRunner, used where several connections number at once).
class StatementRunner {
  public:
    virtual ~StatementRunner() = default;
    virtual SqlDialect Dialect() const = 0;
    // The physical table name (with the firm prefix).
    virtual QString Table(const QString& name) const = 0;
    virtual bool Begin() = 0;
    virtual bool Commit() = 0;
    virtual void Rollback() = 0;
    // One statement with bound values; *rows gets the rows it changed (-1 when unknown).
    virtual bool Exec(const QString& sql, const QVariantList& params, int* rows = nullptr) = 0;
    // The first column of the first row (an invalid value when there is no row); false when the
    // statement failed. A leading "TOP n" is rewritten for the engine.
    virtual bool Value(const QString& sql, const QVariantList& params, QVariant* value) = 0;
    virtual QString Error() const = 0;
    // Appends a row to Table(table).
    bool Insert(const QString& table, const Row& values);
};

// The session's connection of the tag, through core/Db.h.
class SessionRunner final : public StatementRunner {
  public:
    explicit SessionRunner(int tag = 0) : tag_(tag) {}
    ~SessionRunner() override;
    SqlDialect Dialect() const override;
    QString Table(const QString& name) const override;
    bool Begin() override;
    bool Commit() override;
    void Rollback() override;
    bool Exec(const QString& sql, const QVariantList& params, int* rows = nullptr) override;
    bool Value(const QString& sql, const QVariantList& params, QVariant* value) override;
    QString Error() const override;
    int tag() const { return tag_; }

  private:
    int tag_;
    std::unique_ptr<Transaction> tx_;
};

// An open QSqlDatabase of the calling thread and a firm prefix.
class ConnectionRunner final : public StatementRunner {
  public:
    ConnectionRunner(QSqlDatabase db, SqlDialect dialect, QString prefix);
    SqlDialect Dialect() const override { return dialect_; }
    QString Table(const QString& name) const override;
    bool Begin() override;
    bool Commit() override;
    void Rollback() override;
    bool Exec(const QString& sql, const QVariantList& params, int* rows = nullptr) override;
    bool Value(const QString& sql, const QVariantList& params, QVariant* value) override;
    QString Error() const override { return error_; }

  private:
    QSqlDatabase db_;
    SqlDialect dialect_;
    QString prefix_;
    QString error_;
    bool inTx_ = false;
};

// The next number of a register: one more than the highest `Nr` of the table's rows of that
// register in the date's year (and month when the family numbers monthly), drafts (Akt "$") not
// counted; a cancelled document (Anul "T") keeps its number, so it counts; 1 when there is none. Nr 0 when the query failed
// (LastExecError / run.Error()).
DocumentNumber ComputeNextNumber(StatementRunner& run, const QString& table, const QString& rej,
                                 const QDate& date, const QString& family);

// One document to number inside SaveNumberedDocuments.
struct NumberRequest {
    QString table;   // "faktury", "dok", "zakupy", "zams", ...
    QString Rej;     // register
    QDate date;      // the document's date: its year (and month) choose the sequence
    QString family;  // "SP", "ZA", "OF", "ZS", "KP", "WY"
};

// What SaveNumberedDocuments did.
struct NumberedSave {
    bool ok = false;
    QString error;                  // the database's error text when it failed
    QList<DocumentNumber> numbers;  // in the order of the requests
    int attempts = 0;               // transactions begun (more than 1 after a retry)
    explicit operator bool() const { return ok; }
};

// The work that writes the numbered documents; it runs inside the transaction, after the numbers
// are known, and answers false to roll everything back. It may run more than once: a transaction
// that meets a concurrent update (Firebird's update conflict, a deadlock) is rolled back and run
// again from the start, so the work must not keep anything from an earlier run.
using NumberedWork = std::function<bool(const QList<DocumentNumber>&, StatementRunner&)>;

// Numbers and writes documents safely between workstations, with the numbers a single user would
// get from ComputeNextNumber: in one transaction whose first statements lock the counter rows of
// the requested registers and periods (in a fixed order), the numbers are computed and the work
// writes the documents; the commit releases the locks. A counter row missing at the lock is made
// outside the transaction (a concurrent creation of the same row simply finds it made) and the
// transaction begun again. Call it outside any open transaction of the same connection.
NumberedSave SaveNumberedDocuments(StatementRunner& run, const QList<NumberRequest>& requests,
                                   const NumberedWork& work);
// The same transaction for work that numbers nothing of the registers but must not race another
// workstation over keys of its own (a client's short name, a card number): its first statements
// take the lock rows of the keys (made when missing, as the counters are), and it runs again from
// the start after a conflict with another workstation. The work may run more than once.
NumberedSave SaveUnderLocks(StatementRunner& run, const QStringList& keys,
                            const std::function<bool(StatementRunner&)>& work);

// The key and the `defs` ID of a register's counter row.
QString NumberLockKey(const QString& table, const QString& rej, const QString& rok,
                      const QString& mc);
QString NumberLockId(const QString& key);
inline const QString kNumberLockPole = QStringLiteral("NRLOCK");

// The refusal of a correction that would take back more than its document still holds after its
// earlier corrections; the goods code and the quantity left follow it.
inline const QString ReturnAboveSoldText =
    QStringLiteral("Ilość po korekcie nie może być mniejsza niż zero. Na korygowanym dokumencie "
                   "po wcześniejszych korektach pozostało: ");

// What a correction may take back, per goods code (or the first line of the name of a line
// without a code): what the corrected document holds, its saved corrections and the correction's
// own lines are held; the lines that take back are lowered. Refusal() is empty while no goods
// taken back falls below zero, else ReturnAboveSoldText with the goods and what was left.
class TCorrectionQuantities {
public:
    void Hold(const QString& kod, const QString& nazw, double il);
    void Lower(const QString& kod, const QString& nazw, double il);
    QString Refusal() const;

private:
    static QString Key(const QString& kod, const QString& nazw);
    QHash<QString, double> held_, lowered_;
    QHash<QString, QString> shown_;
};

// ---- stock -------------------------------------------------------------------------------------

// The stock direction of a document kind: -1 no stock effect (an empty kind, "PRO", "VZA",
// "VWE"), 0 a receipt ("PZ", "KZP", "KZM", "VRR", "MMP", "PW" and the kinds beginning with "Z"
// except "ZLEC"), 1 an issue (every other kind).
int DocKindDirection(const QString& kind);

// The answer of a stock or reservation posting.
enum class PostingOutcome {
    Posted,    // the goods card was changed
    Skipped,   // nothing to change: a kind without stock effect, an empty code, a service card,
               // a setting that is off, a zero quantity
    NotFound,  // no live card of that code (and warehouse)
    Failed,    // a database error (Text holds it)
};
struct StockPosting {
    PostingOutcome outcome = PostingOutcome::Skipped;
    QString Text = QStringLiteral("OK");  // "OK", the not-found text or the database's error
    bool Posted() const { return outcome == PostingOutcome::Posted; }
    // Nothing went wrong: the card was changed, or there was nothing to change.
    bool Ok() const {
        return outcome == PostingOutcome::Posted || outcome == PostingOutcome::Skipped;
    }
    explicit operator bool() const { return Ok(); }
};

// The rows BuildAssemblyRW wrote.
struct AssemblyResult {
    bool ok = false;
    QString error;
    DocumentNumber rw, pw, kpl;
    QString rwId, pwId, kplId;
    explicit operator bool() const { return ok; }
};

// ---- drafts ------------------------------------------------------------------------------------

struct DraftDiscard {
    bool ok = true;                    // false: a statement failed; nothing was changed
    bool keptForOtherSession = false;  // the user works on another computer: nothing discarded
    int documents = 0;                 // draft headers deleted
    int lines = 0;                     // draft lines given back and deleted
    explicit operator bool() const { return ok; }
};

// ---- stored texts ------------------------------------------------------------------------------

// The stored-texts window in pick mode (group key, caption): the chosen text, nullopt when it was
// closed without a choice. The window lives outside core and registers itself here.
using StoredTextChooser =
    std::function<std::optional<QString>(const QString& group, const QString& caption)>;
void SetStoredTextChooser(StoredTextChooser chooser);

// ---- auto-complete edits -----------------------------------------------------------------------

class TFkontrol;
// Gives the edit the drop-down of one of the shared auto-complete lists (&TFkontrol::SLkod,
// SLkat, SLal …): from the first character, letter case ignored, 15 entries shown. The lists are
// loaded for the open firm when an edit first needs them; each time the edit gets the focus its
// drop-down takes the list as it is then (a code saved since is offered).
void AttachAutoComplete(QLineEdit* edit, QStringList TFkontrol::*list);

// One of the shared lists (as items, Fkontrol's list of that name) sorted without regard to case,
// as the fields show it: sorted once for each state of the list and kept while the list is the
// same. KeepSortedWithoutCase hands over a sort of those items made elsewhere.
QStringList SortedWithoutCase(QStringList TFkontrol::*list, const QStringList& items);
void KeepSortedWithoutCase(QStringList TFkontrol::*list, const QStringList& items,
                           QStringList sorted);

// ---- goods-group tree --------------------------------------------------------------------------

// Data of the tree's items: the image index (0 a branch, 1 a group), the row's ID and IDd.
inline constexpr int kGroupTreeImageRole = 0x0100 + 1;  // Qt::UserRole + 1
inline constexpr int kGroupTreeIdRole = 0x0100 + 2;
inline constexpr int kGroupTreeIDdRole = 0x0100 + 3;

// ---- file dialogs ------------------------------------------------------------------------------

// OpenD / SaveD: the caller sets the filter (the design's form "Excel |*.xls|Wszystkie|*.*" or
// Qt's own), the default extension, the title and a proposed file name, runs Execute() and reads
// FileName. The dialog goes through the UI seam.
class TFileDialog {
  public:
    explicit TFileDialog(bool save) : save_(save) {}
    QString Title, Filter, DefaultExt, FileName, InitialDir;
    bool Execute();
    // "Excel |*.xls|CSV|*.csv" → "Excel (*.xls);;CSV (*.csv)"; a filter without "|" is kept.
    static QString QtFilter(const QString& filter);

  private:
    bool save_;
};

// ---- cash and bank reports ----------------------------------------------------------------------

// The one live report (`rapkb` ID) of the channel with that number that a payment of the day
// belongs to: the one whose period covers the day, else the latest. Reports of different months
// may carry the same number (vouchers numbered anew each month), and a payment is in one of them.
// "" when there is none; false with LastExecError when the read fails.
bool CashReportOfDay(const QString& channel, const QString& reportNrR, const QString& day,
                     QString* reportId, int tag = 0);

// ---- the service object ------------------------------------------------------------------------

// The auto-complete lists gathered row by row as the program keeps them: each client alias and
// tax number (without its outer blanks) once, in the order of the rows; each goods code, name and
// catalogue number once. TFkontrol::LoadAutoCompleteLists reads them so; the session reads them
// so on a connection of its own and hands them over (TFkontrol::TakeAutoCompleteLists).
class TAutoCompleteGatherer {
  public:
    // Which of a goods card's texts the lists did not hold before.
    struct NewTexts {
        bool code = false, name = false, catalogue = false;
    };
    void AddClient(const QString& alias, const QString& nip);
    NewTexts AddGoods(const QString& code, const QString& name, const QString& catalogue);
    // While the lists are being read: which of the texts they do not hold (nothing is added).
    NewTexts NotHeld(const QString& code, const QString& name, const QString& catalogue) const;
    // Each list also sorted without regard to case, as the fields show it (made on the thread
    // that read them, so that the first field to show a list need not sort it). The reading is
    // over then: nothing more is added.
    void SortForFields();
    QStringList aliases, nips, codes, names, catalogue;
    QStringList sortedAliases, sortedNips, sortedCodes, sortedNames, sortedCatalogue;

  private:
    QSet<QString> aliasSet_, nipSet_, codeSet_, nameSet_, catalogueSet_;
    QString lastCode_, lastName_, lastCatalogue_;
};

class TFkontrol {
  public:
    TFkontrol();
    ~TFkontrol();
    TFkontrol(const TFkontrol&) = delete;
    TFkontrol& operator=(const TFkontrol&) = delete;

    // ---- components
    QTableWidget* ASG;  // scratch grid a caller fills and hands to ExportGridToExcel
    // Auto-complete lists: goods codes, catalogue numbers and names, client aliases and tax ids.
    QStringList SLkod, SLkat, SLnaz, SLal, SLnip;
    TFileDialog OpenD{false};
    TFileDialog SaveD{true};
    TIni& LMDIni() const;  // "Param.ini"
    void MH(const QString& text, QWidget* control) const;
    void HideMH() const;
    bool LStart(const QString& target) const;  // web page, "mailto:" link, file or folder
    bool HasRight(const QString& flag, const QString& show = "T") const;

    // The workstation's name in the session rows of `uzytak` (ThisComputerName, else the host's).
    QString ComputerName;
    // Set by AddDocumentPayment: document lists reload when they see it.
    bool DataChanged = false;
    // Left by NextDocumentNumber: the year, month, register and number of the last proposal.
    QString DocYear, DocMonth, DocRegister;
    int DocNumber = 0;

    // ---- numbering
    // FormatDocumentNumber: the sales and warehouse template (REJESTR, default
    // "<REJ>/<NR>/<ROK>/<MC>"); FormatDocumentNumberYearly the same with the default
    // "<REJ>/<NR>/<ROK>"; FormatPurchaseNumber REJESTRZ, FormatOfferNumber REJESTRO,
    // FormatOrderNumber REJESTRZA, FormatPaymentNumber REJESTRKP (defaults "<REJ>/<NR>/<ROK>").
    QString FormatDocumentNumber(const QString& rej, const QString& nr, const QString& month,
                                 const QString& year) const;
    QString FormatDocumentNumberYearly(const QString& rej, const QString& nr, const QString& month,
                                       const QString& year) const;
    QString FormatPurchaseNumber(const QString& rej, const QString& nr, const QString& month,
                                 const QString& year) const;
    QString FormatOfferNumber(const QString& rej, const QString& nr, const QString& month,
                              const QString& year) const;
    QString FormatOrderNumber(const QString& rej, const QString& nr, const QString& month,
                              const QString& year) const;
    QString FormatPaymentNumber(const QString& rej, const QString& nr, const QString& month,
                                const QString& year) const;
    // The family's template filled for the number.
    QString FormatFamilyNumber(const QString& family, const QString& rej, const QString& nr,
                               const QString& month, const QString& year) const;

    // A proposal of the next number (ComputeNextNumber on the session's connection); leaves it in
    // DocYear, DocMonth, DocRegister, DocNumber and LastDocumentNumber. The number is only
    // reserved by SaveNumberedDocument.
    DocumentNumber NextDocumentNumber(const QString& table, const QString& rej, const QDate& date,
                                      const QString& family, int tag = 0);
    // Numbers one document and runs the work that inserts it, in one locked transaction
    // (SaveNumberedDocuments); leaves the number as NextDocumentNumber does.
    NumberedSave SaveNumberedDocument(const QString& table, const QString& rej, const QDate& date,
                                      const QString& family,
                                      const std::function<bool(const DocumentNumber&)>& work,
                                      int tag = 0);
    NumberedSave SaveNumberedDocuments(const QList<NumberRequest>& requests,
                                       const NumberedWork& work, int tag = 0);

    // ---- stock
    static int DocKindDirection(const QString& kind) { return trovela::DocKindDirection(kind); }
    // Applies one document line to its goods card (the live `towary` row OpenLineCard finds: the
    // code's card of the warehouse, an empty one being "1"; with one warehouse that of "1", else
    // the code's first card). The kinds "VZA", "VWE",
    // "PRO" and an empty code change nothing; a card whose TU is neither "T" nor "M" is left
    // alone. With weighted average prices (setting CSW "T"), a receipt with a price recomputes the
    // purchase price from the stock before it; a kind "VRR" line adds its issue quantity to PZ and
    // STAN; otherwise BO, PZ, RO and STAN grow by their changes and an issue moves OstR to today.
    // A caller undoes a line's movement by passing its quantities negated. Answers Posted,
    // Skipped, NotFound ("Nie znaleziono w Kartotece pozycji o kodzie " + code + " w magazynie "
    // + warehouse) or Failed (the database's error).
    StockPosting PostStockMovement(const QString& warehouse, const QString& code,
                                   double openingChange, double receiptsChange, double issuesChange,
                                   double stockChange, double price, const QString& kind,
                                   const QString& priceBasis = "N", int tag = 0) const;
    // While customer orders reserve stock (REZ "T") and stock is kept (MAG "T"): adds the quantity
    // (negative to release) to Rez of the live goods card (TU "T") of the code and warehouse.
    // NotFound text: "Nie znaleziono w Kartotece pozycji o kodzie " + code + " magazyn " +
    // warehouse.
    StockPosting PostReservation(const QString& warehouse, const QString& code, double quantity,
                                 int tag = 0) const;
    // Puts quantity of the finished product (its `towary` ID and code) on stock and takes its
    // recipe components (`ewid` rows Ro "sklad") off stock: an RW document with one line per
    // component, a PW document with the product's line, and the linking header KPL (register
    // "KPLS"), all in one transaction that also locks the three registers' counters. date is
    // "yyyyMMdd"; an empty warehouse is "1". Stock is neither checked nor asked about.
    AssemblyResult BuildAssemblyRW(const QString& productId, const QString& warehouse,
                                   double quantity, const QString& productCode, const QString& date,
                                   int tag = 0) const;

    // ---- drafts
    // The current user's drafts: for every row of the table with Akt "$" and UZ the user (with
    // warn, first the notice "Nie zapisano dokumentu " + NrR + two line breaks + " Dokument
    // zostanie usunięty a stany w kartotece przywrócone"), the row is deleted; every `spec` draft
    // line of the user gives its stock back (none for a line with KA "0", which moved none) and
    // is deleted; one transaction, a failure is shown
    // with the database's error. Nothing is discarded while the user has a live session on
    // another computer (a `uzytak` row of the user with another Komp): the document open there
    // is kept.
    DraftDiscard DiscardUnsavedDocuments(bool warn, const QString& table, int tag = 0) const;
    DraftDiscard DiscardUnsavedSalesDocuments(bool warn, const QString& table, int tag = 0) const {
        return DiscardUnsavedDocuments(warn, table, tag);
    }
    // Whether CurrentUserAlias has a live session row on a computer other than ComputerName.
    bool UserHasOtherSession(int tag = 0) const;

    // ---- payments
    // Adds the amount (negative to take a payment back) to Zap of the document (family "SP"
    // faktury, "ZA" zakupy, "ZS"/"OF" zams; deleted rows too); faktury and zakupy get Dpl := date
    // when Zap reaches Wart. "OK", "Nie znaleziono dokumentu", the database's error, or "" for an
    // empty or other family.
    QString AddDocumentPayment(const QString& family, const QString& documentId,
                               const QString& date, double amount, int tag = 0);
    // Enters a payment in the channel's report in `rapkb` (channel "K" cash, "B" bank, "V" card,
    // "M" compensation; empty is "K"; direction "i" receipts Wp, anything else payouts Wy): the
    // live report covering the date, else the register's latest report stretched to the date,
    // else a first report of the register. For cash the session's CashOnHandCounter follows the
    // report's balance and the counters are stored. False with LastExecError on failure.
    bool PostToCashReport(const QString& channel, const QString& direction, const QString& date,
                          double amount, int tag = 0) const;
    // Changes Wart of the allocation (`platny`), of its payment (`platn`) and of the payment's
    // report (`rapkb`: Wp for an incoming payment, else Wy) by newAmount − oldAmount.
    bool ChangeAllocatedPayment(const QString& allocationId, double oldAmount, double newAmount,
                                int tag = 0) const;
    // The days from the due date to the end date (today when empty) as text; "" when not later.
    QString DaysAfterDue(const QString& dueDate, const QString& endDate) const;

    // ---- counters and lists
    // Writes the setting INFO with the tags ikli, itow, ikkom, iukom and ikasa of the session.
    bool SaveRecordCounters(int tag = 0) const;
    // Count the live goods / clients; when the count differs from GoodsCount / ClientCount, store
    // it (SaveRecordCounters). Answer whether it changed.
    bool UpdateGoodsCount(int tag = 0) const;
    bool UpdateClientCount(int tag = 0) const;
    // Loads the auto-complete lists: client aliases and tax ids, and, unless the setting RAMTOW
    // is "N", goods codes, names and catalogue numbers.
    bool LoadAutoCompleteLists(int tag = 0);
    // Whether the lists were loaded (or taken) for the open connection and firm.
    bool AutoCompleteListsLoaded() const;
    // Takes the lists read elsewhere for the connection and firm named (the session's read) as if
    // loaded here, unless they were loaded for the open firm already or the firm is another one;
    // what was added to the lists since stays in them. True when taken.
    bool TakeAutoCompleteLists(TAutoCompleteGatherer&& read, const void* connection,
                               const QString& firmPrefix);
    void AddGoodsToLists(const QString& code, const QString& name, const QString& catalogue);
    void AddClientToLists(const QString& alias, const QString& nip);

    // ---- stored texts and dictionary entries
    // The stored-texts window in pick mode for the group: the chosen text, nullopt when closed
    // without a choice (or when no window is registered).
    std::optional<QString> ChooseStoredText(const QString& group,
                                            const QString& caption = {}) const;
    // Appends a stored text (a `defs` row: ID "ZT…", Pole the group, Pole2 the sub-key, Nazw4 the
    // text) and shows "Zapisano w Zdefiniowanych stałych tekstach".
    bool SaveStoredText(const QString& group, const QString& text, const QString& subKey,
                        int tag = 0) const;
    // Keeps one default text (Nazw "T") per group: appends it, or overwrites its text when it
    // differs; with show the same notice.
    bool SaveDefaultText(const QString& group, bool show, const QString& text,
                         const QString& subKey, int tag = 0) const;
    // Appends a dictionary entry (Pole the kind, Nazw the value) when no live one exists; both
    // must be non-blank. *appended tells whether a row was written. False on a database error.
    bool EnsureDictionaryEntry(const QString& kind, const QString& value, bool* appended = nullptr,
                               int tag = 0) const;
    // True when `cenniki` holds a live price-list header (DoID "x") for the client.
    bool ClientHasPriceList(const QString& alias, int tag = 0) const;
    // The warehouse's name (Nazw2 of the "MG" entry); "" when unknown.
    QString GetWarehouseName(const QString& code, int tag = 0) const;
    // The user's first name and surname; the login when both are empty.
    QString GetUserFullName(const QString& login, int tag = 0) const;
    // Fills the goods-group tree: root "Grupy towarów usług"; the live `grd` rows by ID1, ID2,
    // ID3 as levels 1-3 (image 0 for a branch, IDd "x"; 1 for a group), or the "GT" dictionary
    // as groups under the root when `grd` is empty; sorted by text; the root expanded unless
    // GRDZW of Param.ini is "T".
    bool FillGoodsGroupTree(QTreeWidget* tree, int tag = 0) const;

    // ---- exports, mail, HTTP (core/GridExport.h, core/Mail.h, core/Http.h)
    bool ExportGridToExcel(QTableView* grid, const QString& proposedName, int fit, int firstColumn,
                           int firstRow) const;
    bool ExportGridToExcel(QAbstractItemModel* grid, const QString& proposedName, int fit,
                           int firstColumn, int firstRow) const;
    bool ExportDbGridToExcel(QTableView* grid, const QString& proposedName) const;
    QString SendMailWithAttachments(const QString& addresses, const QString& subject,
                                    const QString& body, const QString& attachments) const;
    // IdHTTP: GET of a full address as text (decoded as UTF-8).
    bool HttpGetText(const QString& url, QString* text, QString* error = nullptr) const;
    bool UploadFilesHttpPost(const QString& url, QString* reply, const QStringList& fieldNames,
                             const QStringList& fieldValues, const QStringList& fileFieldNames,
                             const QStringList& filePaths, QString* error = nullptr) const;

  private:
    const void* listsConnection_ = nullptr;  // what the lists were loaded for
    QString listsFirm_;
    std::unique_ptr<QTableWidget> asg_;
};

// The one shared-services object of the run (created by main, or by a test).
inline TFkontrol* Fkontrol = nullptr;

// Sets the given tags (name, value) of the setting INFO, its other tags kept: the newest live row,
// or a new one when there is none; the session's copy of the setting follows.
bool SetInfoTags(const QList<QPair<QString, QString>>& tags, int tag = 0);

// The same counters without the object.
bool SaveRecordCounters(int tag = 0);
bool UpdateGoodsCount(int tag = 0);
bool UpdateClientCount(int tag = 0);

}  // namespace trovela
