#pragma once
// The invoice exchange file: an XML document in windows-1250 whose root DOKUMENT holds one ZAPIS
// element per row of the exchange tables Fakt, Faktspec, kontrah and towar. This header fixes
// the records' fields in their order, the text forms the writer uses, a writer that streams the
// file to disk, and a reader that walks the records one by one in bounded memory.
//
// Neither side ever holds the whole document: the writer appends records to a temporary file put
// in place only when the last record is written; the reader decodes and parses the file in pieces
// and hands each record over as soon as its closing tag is read.
#include <QFile>
#include <QHash>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "core/CodePages.h"

namespace trovela {

// How a value is written into its element.
enum class ExchangeForm {
    Text,      // the stored text, apostrophes and double quotes as backquotes, "" for a null
    Amount,    // 2 decimals, "." as decimal point, "0.00" for an empty value
    Quantity,  // 3 decimals with the program's decimal separator ("2,000")
    Number,    // the value's own text, "," as ".", "0" for an empty value
    Rate,      // 4 decimals, "." as decimal point, "0.0000" for an empty value
    Short,     // rounded to 2 decimals in the shortest form with "." ("23", "8.5"), "0" if empty
};

// How a value is read from its element into its column.
enum class ExchangeRead {
    None,     // not read
    Key,      // the record's key
    Text,     // the text
    Int,      // a whole number (empty or no number gives 0)
    Number,   // a number (blanks and thousands marks dropped; "," "." "`" as decimal point)
    NotatSlash,  // text with its first "/" turned into "|" (the invoice import window)
    KaDefault,   // text, "3" when empty (the invoice import window)
};

struct ExchangeField {
    const char* element;  // the child element, as written
    const char* column;   // the column of the exchange table (nullptr: nothing written)
    ExchangeForm form;
    ExchangeRead cardRead;    // the card-file reading (card-file window, sales list)
    ExchangeRead windowRead;  // the invoice import window's reading
};

enum class ExchangeRecordKind { Invoice, InvoiceLine, Client, Goods };

struct ExchangeRecordDef {
    ExchangeRecordKind kind;
    const char* tab;    // the value of the tab attribute: "FAKT", "FAKTSPEC", "KONTRAH", "TOWAR"
    const char* table;  // the exchange table: "Fakt", "Faktspec", "kontrah", "towar"
    const char* keyColumn;  // "IDf" for Fakt, "ID" for the others
    // The key attributes after tab: attribute name and the column it is written from.
    QList<std::pair<const char*, const char*>> attributes;
    // The child elements in the order of the file, then those that are read but never written.
    QList<ExchangeField> fields;
    // How many of `fields` are written (the first ones).
    int written = 0;
};

const ExchangeRecordDef& ExchangeRecord(ExchangeRecordKind kind);
// The record kind of a tab value, exactly ("FAKT") or ignoring case ("fakt"); nullptr for any
// other value.
const ExchangeRecordDef* ExchangeRecordOfTab(const QString& tab, bool ignoreCase);

// The text of a stored value in the form of its element.
QString ExchangeValueText(const QVariant& value, ExchangeForm form);
// The value to store for an element's text read the given way.
QVariant ExchangeReadValue(const QString& text, ExchangeRead how);

// The date attribute of DOKUMENT: "dd MMMM yyyy" with the Polish month name ("14 grudnia 2026").
QString ExchangeFileDate(const QDate& date);
// The maker's web address written into the produkt attribute.
inline constexpr const char* ExchangeMakerAddress = "https://www.trovela.pl";

// ---- writing ---------------------------------------------------------------------------------

// Streams one exchange file. Open writes the declaration and the root's opening tag; each Record
// appends one ZAPIS; Commit writes the closing tag and puts the file in place. Nothing appears
// under the target's name unless Commit succeeded.
class ExchangeFileWriter {
  public:
    ExchangeFileWriter() = default;
    ~ExchangeFileWriter();
    ExchangeFileWriter(const ExchangeFileWriter&) = delete;
    ExchangeFileWriter& operator=(const ExchangeFileWriter&) = delete;

    // `rootAttributes` follow wersja, firma, produkt and data on the root, in their order.
    bool Open(const QString& path, const QDate& date = QDate::currentDate(),
              const QList<std::pair<QString, QString>>& rootAttributes = {});
    // One record: the values by column name (as read from the table; missing columns are empty).
    void Record(const ExchangeRecordDef& def, const QHash<QString, QVariant>& values);
    // One record from its texts: the kind attribute (name and value), the key attributes and the
    // child elements, each a name and its text in the order given.
    void Record(const QString& kindAttribute, const QString& kind,
                const QList<std::pair<QString, QString>>& attributes,
                const QList<std::pair<QString, QString>>& elements);
    // A record already put together as text (a card written more than once is built once).
    static QString RecordText(const QString& kindAttribute, const QString& kind,
                              const QList<std::pair<QString, QString>>& attributes,
                              const QList<std::pair<QString, QString>>& elements);
    void RecordTextAppend(const QString& text);
    // Writes the end of the document and every byte still held; false (Error) when the disk
    // refused. The file is not yet in place.
    bool Finish();
    // Finishes when not done and puts the file in place.
    bool Commit();
    void Cancel();
    QString Error() const { return error_; }
    qint64 RecordsWritten() const { return records_; }

  private:
    void Put(const QString& text);
    void Flush();
    std::unique_ptr<QSaveFile> file_;
    QString pending_;
    QString error_;
    qint64 records_ = 0;
    bool finished_ = false;
};

// ---- reading ---------------------------------------------------------------------------------

// One ZAPIS element as read: its tab and the other attributes, and the text of each child element
// (the first one of a name; a repeated name such as WSK keeps the first).
struct ExchangeFileRecord {
    QString tab;
    QHash<QString, QString> attributes;
    QHash<QString, QString> elements;
    qint64 number = 0;  // 1 for the first child element of the root
    bool Has(const QString& element) const { return elements.contains(element); }
    QString Element(const QString& element) const { return elements.value(element); }
};

// Limits that keep a hostile file from taking the machine's memory.
struct ExchangeReadLimits {
    int maxValueChars = 65536;      // the text of one element
    int maxElementsPerRecord = 200;
    int maxDepth = 8;               // elements inside a record
    qint64 maxBacklogBytes = 8 << 20;  // bytes read ahead of what the parser has taken
};

// The root element as read, before its first record.
struct ExchangeFileRoot {
    QString name;
    QHash<QString, QString> attributes;
};

// Reads a file record by record. Answers false with the message in *error when the file cannot be
// opened, is not well-formed, declares a document type or an encoding it cannot read, or breaks a
// limit; `each` is called for every record before that point (and may answer false to stop: the
// reading then ends with false and the error "Przerwano"). `root`, when given, sees the root
// element before any record and may stop the reading the same way. Comments and processing
// instructions among the records are passed over.
bool ReadExchangeFile(const QString& path,
                      const std::function<bool(const ExchangeFileRecord&)>& each, QString* error,
                      const ExchangeReadLimits& limits = {},
                      const std::function<void(qint64 done, qint64 total)>& progress = {},
                      const std::function<bool(const ExchangeFileRoot&)>& root = {});
// The same from bytes in memory (the fuzz driver's and the tests' way in).
bool ReadExchangeBytes(const QByteArray& bytes,
                       const std::function<bool(const ExchangeFileRecord&)>& each, QString* error,
                       const ExchangeReadLimits& limits = {},
                       const std::function<bool(const ExchangeFileRoot&)>& root = {});

}  // namespace trovela
