#pragma once
// The plain-text file of the Symfonia accounting program: blocks opened by a line "Name{" and
// closed by a line "}", key lines "key =value", one TAB of indentation per level, CR LF after
// every line, windows-1250 bytes.
//
// The writer keeps every block well formed: the characters that would change the structure when
// read back ("{", "}", CR, LF, TAB) never reach a value as they stand (see SymfoniaValue). The
// reader follows Symfonia's own reading of the file (any "{" raises the depth, a line that is
// exactly "}" lowers it, only the first "=" splits a key line) and reports, with its line number,
// every line that breaks the block structure, so that an import can refuse the file before it
// stores anything.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace trovela {

// One key line of a block, or the place of a nested block among the key lines.
struct SymfoniaEntry {
    QString key;
    QString value;
    int line = 0;    // 1-based line of the file
    int child = -1;  // index into SymfoniaFile::blocks when the entry is a nested block
};

struct SymfoniaBlock {
    QString name;  // without the "{"
    int line = 0;
    int parent = -1;
    int depth = 1;  // 1 for a top-level block
    QList<SymfoniaEntry> entries;

    // The value of the key (the last line of that key wins); "" when absent.
    QString Value(const QString& key) const;
    bool Has(const QString& key) const;
};

struct SymfoniaFile {
    std::vector<SymfoniaBlock> blocks;  // every block, parents before their children
    QList<int> top;                     // the top-level blocks in file order
    QStringList errors;                 // "Wiersz N: ..." for each line that breaks the structure
    int lines = 0;

    // The nested blocks of block b, in order; only those named name when name is not empty.
    QList<int> Children(int b, const QString& name = {}) const;
};

// Reads the file's text (already decoded). Never fails: what cannot be read as a block structure
// is reported in errors.
SymfoniaFile ReadSymfoniaText(const QString& text);
// Reads windows-1250 bytes.
SymfoniaFile ReadSymfoniaBytes(const QByteArray& bytes);
// Reads a file; false with *error when it cannot be opened.
bool ReadSymfoniaFile(const QString& path, SymfoniaFile* out, QString* error);

// A value as the writer puts it on a key line: CR LF, CR, LF and TAB become one blank, "{" becomes
// "(" and "}" becomes ")". Symfonia has no escape of its own, so this is the form that reads back
// as the same block structure in Symfonia and here.
QString SymfoniaValue(const QString& value);

class SymfoniaWriter {
  public:
    // "Name{" at the current depth; the depth then grows by one.
    void Open(const QString& name);
    // "key =value" one TAB deeper than the block's opening line; the value passes SymfoniaValue.
    void Key(const QString& key, const QString& value);
    // "}" at the opening line's depth.
    void Close();
    // A block with a single key, as the "Notatka_Dl{" blocks are written.
    void Note(const QString& name, const QString& key, const QString& value);
    // Appends another writer's text (a block built on its own) at this writer's depth 0.
    void Append(const SymfoniaWriter& other) { text_ += other.text_; }

    int Depth() const { return depth_; }
    const QString& Text() const { return text_; }
    QByteArray Bytes() const;

  private:
    // The TABs of the current depth.
    void Indent();
    QString text_;
    int depth_ = 0;
};

// Writes a file read by ReadSymfoniaText back as text: the same blocks, keys and values in the
// same order (values through SymfoniaValue, blocks left open at the end of the file closed).
QString WriteSymfoniaText(const SymfoniaFile& file);

// The kind and group keys of clients and goods: the group is the part of the catalogue path after
// "\@" + kind + "\@", the kind cleaned of line breaks and no-break spaces and trimmed; "" when the
// path does not hold that level.
QString SymfoniaGroup(const QString& kind, const QString& catalogue);

// Numbers as the format writes them.
QString SymfoniaPrice4(double value);     // rounded to 4 decimals, exactly 4 ("12.0000")
QString SymfoniaQuantity(double value);   // rounded to 3 decimals, then "000000000" (12 in all)
QString SymfoniaAmount(double value);     // rounded to 2 decimals, then "0000000000" (12 in all)

}  // namespace trovela
