/*
 * Writes .xlsx workbooks and reads .xls, .xlsx and delimited text into tables of texts.
 * SpreadsheetWriter goes through libxlsxwriter and takes cells in free order with styles and
 * merges; PlainSheetWriter makes the XML and the zip package itself, for one sheet whose cells
 * arrive in rising order. Both write to a temporary file that Close puts in the target's place.
 * XlsAutomation collects cells in memory and hands them to SpreadsheetWriter in Show.
 * ReadSpreadsheet picks a reader by the file's first bytes, and the readers fill a TableBuilder,
 * which holds the size limits.
 */
#include "core/Spreadsheet.h"

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>
#include <zlib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/CodePages.h"
#include "core/Paths.h"
#include "core/Ui.h"
#include "core/Values.h"

#if defined(__SANITIZE_ADDRESS__)
#define TROVELA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TROVELA_ASAN 1
#endif
#endif

namespace trovela {

namespace {
// Under the address sanitizer the reader process cannot be held to an address-space limit (the
// sanitizer reserves its shadow memory up front); the sanitizer's own allocation limits apply.
#ifdef TROVELA_ASAN
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
}  // namespace

// ---- addresses -------------------------------------------------------------------------------

QString ColumnLetters(int column) {
    // Column letters count in base 26 without a zero digit, hence the step down by one before each
    // division. Column 27 starts with n = 28: 27 % 26 = 1 gives "B", then n = 27 / 26 = 1 gives
    // "A", so the answer is "AB". A negative column gives an empty text.
    if (column < 0) return {};
    QString s;
    for (int n = column + 1; n > 0; n = (n - 1) / 26) s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

int ColumnIndex(const QString& letters) {
    const QString t = letters.trimmed();
    // The reverse of ColumnLetters, in either letter case: "AB" gives 1, then 1 * 26 + 2 = 28, so
    // column 27. Three letters at most keep the sum far from overflow. Empty input, another
    // character or a column beyond the sheet gives -1, which callers test for.
    if (t.isEmpty() || t.size() > 3) return -1;
    int n = 0;
    for (QChar c : t) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z') return -1;
        n = n * 26 + (u - u'A' + 1);
    }
    return n - 1 < kSheetMaxColumns ? n - 1 : -1;
}

bool ParseCellAddress(const QString& address, int* row, int* column) {
    const QString t = address.trimmed();
    qsizetype i = 0;
    // The dollar signs of an absolute address are skipped, before the letters and again before the
    // digits. "$B$12" thus gives column 1 and row 11, both counted from 0.
    if (i < t.size() && t[i] == u'$') ++i;
    const qsizetype letters = i;
    while (i < t.size() && t[i].isLetter() && t[i].unicode() < 128) ++i;
    const int col = ColumnIndex(t.mid(letters, i - letters));
    if (col < 0) return false;
    if (i < t.size() && t[i] == u'$') ++i;
    const QString digits = t.mid(i);
    // Seven digits at most always fit an int, so toInt below needs no check of its own; the range
    // is tested after it.
    if (digits.isEmpty() || digits.size() > 7) return false;
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return false;
    const int r = digits.toInt();
    if (r < 1 || r > kSheetMaxRows) return false;
    // The outputs are written only once the whole address has passed, and either pointer may be
    // null when the caller needs only the check.
    if (row) *row = r - 1;
    if (column) *column = col;
    return true;
}

namespace {
const QDate kSerialBase(1899, 12, 30);
const QDate kSerialBaseEarly(1899, 12, 31);  // before the phantom 29 February 1900
// Excel counts a 29 February 1900 that did not exist. Days before 1 March are therefore counted
// from one base and later days from a base one day earlier: 28 February 1900 is 59 and 1 March
// 1900 is 61, with 60 left unused.
const QDate kFirstMarch1900(1900, 3, 1);
}  // namespace

double DateToSerial(const QDate& date) {
    // An invalid date gives 0, which SerialToDate does not turn back into a date, as its range
    // starts at 1.
    if (!date.isValid()) return 0;
    return double(date < kFirstMarch1900 ? kSerialBaseEarly.daysTo(date)
                                         : kSerialBase.daysTo(date));
}

double DateTimeToSerial(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return 0;
    // The time is the fraction of a day after the whole serial: 12:00 adds 43,200,000 / 86,400,000
    // = 0.5.
    return DateToSerial(dateTime.date()) + dateTime.time().msecsSinceStartOfDay() / 86400000.0;
}

QDate SerialToDate(double serial) {
    // The upper bound is the serial of 31 December 9999. Anything outside the range, and a value
    // that is not finite, gives an invalid date; the finite test must come before the conversion
    // to an integer.
    if (!std::isfinite(serial) || serial < 1 || serial > 2958465) return {};
    // The time of day is dropped by rounding down, so 61.75 is still 1 March 1900.
    const qint64 days = qint64(std::floor(serial));
    if (days < 60) return kSerialBaseEarly.addDays(days);
    if (days == 60) return {};  // 29 February 1900 never was
    return kSerialBase.addDays(days);
}

// ---- numbers in texts ------------------------------------------------------------------------

namespace {
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
// The blank, the no-break space and the narrow no-break space are taken as separators between
// groups of three digits; a comma or a point is not, since those start the decimals.
bool IsGroupSeparator(QChar c) { return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F); }
}  // namespace

namespace {

// What a text that reads as a number holds (see ParseNumericText).
struct NumericText {
    // The decimals are counted as written, closing zeros included: "12,50" has two, though its
    // value needs only one. NumberFormatOf uses the count to show the number as the text did.
    double value = 0;
    bool grouped = false;
    int decimals = 0;
};

// Reads an optional minus, a run of digits, groups of three after a separator, and decimals after
// a comma or a point. "1 234,50" gives a first run of 1, one group, wholeDigits = 4 and two
// decimals, so the buffer becomes "1234.50" and the result is 1234.5, grouped, with 2 decimals.
// Anything left over refuses the text, and out is then untouched.
bool ReadNumericText(QStringView text, NumericText* out) {
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    const bool negative = i < n && t[i] == u'-';
    if (negative) ++i;
    // The digits of the whole part as runs of the text: the first one, then the groups of three.
    const qsizetype first = i;
    while (i < n && IsDigit(t[i])) ++i;
    const qsizetype firstRun = i - first;
    if (firstRun == 0) return false;
    qsizetype wholeDigits = firstRun;
    bool grouped = false;
    const qsizetype groupsFrom = i;
    // A group is taken only when exactly three digits follow the separator. In "1 2345" the fourth
    // digit stops the loop, the rest stays unread and the text is refused when i is compared with
    // n.
    while (i + 3 < n && IsGroupSeparator(t[i]) && IsDigit(t[i + 1]) && IsDigit(t[i + 2]) &&
           IsDigit(t[i + 3]) && (i + 4 >= n || !IsDigit(t[i + 4]))) {
        // Groups may follow only a first run of one to three digits: "1234 567" reads as two
        // numbers or a code and is refused.
        if (!grouped && wholeDigits > 3) return false;
        grouped = true;
        wholeDigits += 3;
        i += 4;
    }
    const qsizetype groupsTo = i;
    qsizetype fractionFrom = i, fractionDigits = 0;
    if (i < n && (t[i] == u',' || t[i] == u'.')) {
        fractionFrom = ++i;
        while (i < n && IsDigit(t[i])) ++i;
        fractionDigits = i - fractionFrom;
        if (fractionDigits == 0) return false;
    }
    if (i != n) return false;
    if (wholeDigits > 1 && t[first] == u'0') return false;  // a code such as "0012"
    const bool zero = wholeDigits == 1 && t[first] == u'0';
    // A double keeps 15 decimal digits faithfully, so longer texts, mostly identifiers, must stay
    // texts. A lone zero before the point is not counted: "0,123456789012345" has 15 digits and
    // passes.
    if ((zero ? 0 : wholeDigits) + fractionDigits > 15) return false;
    // At most 15 significant digits, a "0" and the point: the number's text fits a small buffer.
    char digits[40];
    int at = 0;
    for (qsizetype k = first; k < first + firstRun; ++k) digits[at++] = char(t[k].unicode());
    // Steps of four skip the separator at each group's start and copy the three digits behind it.
    for (qsizetype k = groupsFrom; k < groupsTo; k += 4)
        for (qsizetype d = 1; d <= 3; ++d) digits[at++] = char(t[k + d].unicode());
    digits[at++] = '.';
    if (fractionDigits == 0) digits[at++] = '0';
    for (qsizetype k = fractionFrom; k < fractionFrom + fractionDigits; ++k)
        digits[at++] = char(t[k].unicode());
    double v = 0;
    // from_chars reads with a point whatever the locale, which is why the buffer was given one in
    // place of a comma.
    const auto read = std::from_chars(digits, digits + at, v);
    if (read.ec != std::errc() || read.ptr != digits + at || !std::isfinite(v)) return false;
    if (negative) v = -v;
    if (v == 0) v = 0;  // no -0
    if (out) *out = {v, grouped, int(fractionDigits)};
    return true;
}

QString NumberFormatOf(const NumericText& n) {
    // A grouped number with two decimals gives "#,##0.00", a plain whole one "0". In a format code
    // the comma and the point have these fixed meanings; the spreadsheet program shows them in the
    // reader's own locale.
    QString format = n.grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (n.decimals > 0) format += u'.' + QString(n.decimals, u'0');
    return format;
}

}  // namespace

bool ParseNumericText(const QString& text, double* value, QString* format) {
    NumericText n;
    // The outputs are set only when the text reads as a number, and each of them may be null.
    if (!ReadNumericText(text, &n)) return false;
    if (value) *value = n.value;
    if (format) *format = NumberFormatOf(n);
    return true;
}

QString SpreadsheetNumberText(double value, QChar decimalSeparator) {
    if (!std::isfinite(value)) return {};
    if (value == 0) return QStringLiteral("0");
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 comes out as "0.3".
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e')) {
        // An exponent is written out in full instead. For 1.5e-7 the exponent is -7, so 14 + 7 =
        // 21 decimals are asked for and the closing zeros cut, which leaves "0.00000015". For 1e20
        // the count is clamped to 0 and the text is 1 with twenty zeros.
        const int exponent = int(std::floor(std::log10(std::fabs(value))));
        s = QString::number(value, 'f', std::clamp(14 - exponent, 0, 340));
        if (s.contains(u'.')) {
            while (s.endsWith(u'0')) s.chop(1);
            if (s.endsWith(u'.')) s.chop(1);
        }
    }
    if (s == u"-0") return QStringLiteral("0");
    if (decimalSeparator != u'.') s.replace(u'.', decimalSeparator);
    return s;
}

// ---- styles ----------------------------------------------------------------------------------

bool CellStyle::IsDefault() const {
    // Only the horizontal part of the alignment counts, since Format sets no other; a style that
    // differs just in its vertical alignment is a default one.
    return !bold && fontSize <= 0 && !fill.isValid() && !border &&
           !(align & Qt::AlignHorizontal_Mask) && numberFormat.isEmpty();
}

QString CellStyle::Key() const {
    // Two styles with the same key share one workbook format, so a property that Format applies
    // must stand in this text too; left out, cells would get the format of whichever style came
    // first.
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(bold)
        .arg(fontSize)
        .arg(fill.isValid() ? fill.name() : QString())
        .arg(border)
        .arg(int(align & Qt::AlignHorizontal_Mask))
        .arg(numberFormat);
}

// The lowest byte is red, then green, then blue: 0x00FFFF gives red 255, green 255 and blue 0,
// which is yellow.
QColor ColorFromBgr(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// ---- writer ----------------------------------------------------------------------------------

namespace {

constexpr int kMaxCellText = 32767;

// The text of a number as a format code shows it, for column widths.
QString ShownNumber(double v, const QString& format) {
    // A date is as wide as its format code: "yyyy-mm-dd" stands for ten characters. The zeros only
    // hold the place for the width.
    if (format.contains(u'y') || format.contains(u'd')) return QString(format.size(), u'0');
    const qsizetype dot = format.indexOf(u'.');
    const int decimals = dot < 0 ? -1 : int(format.size() - dot - 1);
    QString s = decimals < 0 ? SpreadsheetNumberText(v) : QString::number(v, 'f', decimals);
    if (format.contains(u',')) {
        // One blank is added for each group separator: 1234567.5 under "#,##0.00" has 7 whole
        // digits, so (7 - 1) / 3 = 2 blanks join the 10 characters of "1234567.50". Their place in
        // the text does not matter for a width.
        const int digits = std::fabs(v) >= 1 ? int(std::log10(std::fabs(v))) + 1 : 1;
        s += QString((digits - 1) / 3, u' ');  // the group separators
    }
    return s;
}

// The longest line's width in characters of the default font.
double WidthOf(QStringView shown, bool bold = false, double fontSize = 0) {
    qsizetype longest = 0, from = 0;
    for (qsizetype i = 0;; ++i) {
        if (i == shown.size() || shown[i] == u'\n') {
            longest = std::max(longest, i - from);
            from = i + 1;
            if (i == shown.size()) break;
        }
    }
    // An empty text gives 0, which FitColumns takes as "no content" and skips. Other widths get 2
    // characters of room and stay between 3 and 100: a longest line of 6 in bold gives 6 * 1.1 + 2
    // = 8.6.
    if (longest == 0) return 0;
    double w = double(longest);
    if (bold) w *= 1.1;
    if (fontSize > 0) w *= fontSize / 11.0;
    return std::clamp(w + 2.0, 3.0, 100.0);
}

QByteArray CellUtf8(const QString& text) {
    // The cut is counted in QString's UTF-16 units, before the conversion to UTF-8.
    return (text.size() > kMaxCellText ? text.left(kMaxCellText) : text).toUtf8();
}

QString SheetNameAllowed(const QString& name, int number) {
    // Applies Excel's rules for sheet names: none of the listed characters, no apostrophe at
    // either end, 31 characters at most. A name with nothing left becomes "Arkusz" with the
    // sheet's number. Uniqueness is not looked at here; AddSheet sees to that.
    QString s = name;
    for (QChar& c : s)
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 32) c = u'_';
    s = s.trimmed();
    while (s.startsWith(u'\'')) s.remove(0, 1);
    while (s.endsWith(u'\'')) s.chop(1);
    if (s.isEmpty()) s = QStringLiteral("Arkusz%1").arg(number);
    return s.left(31);
}

// The workbook is made under a name of its own beside the target.
QString TempPathBeside(const QString& path) {
    // The same folder means the same file system, so the rename in PutInPlace moves a name and
    // copies no data. The random part keeps two writers to one target apart: "a.xlsx" may become
    // ".a.xlsx.0a1b2c3d.tmp".
    const QFileInfo fi(path);
    return fi.absoluteDir().filePath(
        QStringLiteral(".%1.%2.tmp")
            .arg(fi.fileName())
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

QString MissingFolderError(const QString& path) {
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (folder.isDir()) return {};
    return QStringLiteral("Nie można zapisać pliku %1: brak folderu %2")
        .arg(path, folder.absoluteFilePath());
}

// The written workbook put under the target's name; with an error already met, it is removed.
bool PutInPlace(const QString& temp, const QString& path, QString* error) {
    // The last step of both writers. The old target is removed only once the new workbook is
    // complete, and it has to go first because QFile::rename does not overwrite. On each failing
    // path the temporary file is removed and error holds the reason.
    if (!error->isEmpty()) {
        QFile::remove(temp);
        return false;
    }
    if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(temp);
        *error = QStringLiteral("Nie można zastąpić pliku ") + path;
        return false;
    }
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        *error = QStringLiteral("Nie można zapisać pliku ") + path;
        return false;
    }
    return true;
}

}  // namespace

// One sheet's state until Close. Cells go to the library at once, while merges, widths and hidden
// rows wait here, so a later call can still replace them. A null ws means the library gave no
// sheet; the error is then already noted.
struct SpreadsheetWriter::Sheet {
    lxw_worksheet* ws = nullptr;
    QString name;
    QHash<int, double> content;  // widest content per column
    int lastColumn = -1;
    QMap<int, double> widths;
    QList<int> hiddenRows;
    struct Merge {
        int r1, c1, r2, c2;
        QVariant value;
        CellStyle style;
    };
    QList<Merge> merges;
};

// The sheets are held by pointer, so current stays valid when the vector grows. The formats belong
// to the workbook and are not freed one by one; the pointers in formats and lastFormat are good
// only while wb lives.
struct SpreadsheetWriter::Impl {
    lxw_workbook* wb = nullptr;
    std::vector<std::unique_ptr<Sheet>> sheets;
    Sheet* current = nullptr;
    QHash<QString, lxw_format*> formats;
    // The format of the last style asked for: the cells of a column, of a row, mostly share one.
    CellStyle lastStyle;
    lxw_format* lastFormat = nullptr;
    QSet<QString> names;  // lower case
    // Close switches this off, so values written into merged ranges there no longer change the
    // column widths measured before.
    bool tracking = true;
};

// The workbook is opened under the temporary name, which leaves the target untouched until Close.
// When it cannot be made, the error is kept and later calls write nothing; the caller learns of it
// from Close.
SpreadsheetWriter::SpreadsheetWriter(const QString& path) : path_(path), d_(new Impl) {
    tempPath_ = TempPathBeside(path);
    d_->wb = workbook_new(QFile::encodeName(tempPath_).constData());
    if (!d_->wb) error_ = QStringLiteral("Nie można utworzyć skoroszytu ") + path;
}

SpreadsheetWriter::~SpreadsheetWriter() {
    // Reached with a workbook only when Close did not hand it to workbook_close, which frees it
    // itself. A writer dropped without Close leaves no file behind.
    if (d_->wb) lxw_workbook_free(d_->wb);
    if (!closed_) QFile::remove(tempPath_);
}

void SpreadsheetWriter::Fail(const QString& what, int code) {
    // The first error wins: later ones are usually its consequences and would hide the cause. A
    // code of 0 means the text stands alone, without a message from the library.
    if (!error_.isEmpty()) return;
    error_ = code ? what + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(lxw_error(code)))
                  : what;
}

QString SpreadsheetWriter::AddSheet(const QString& name) {
    const int number = int(d_->sheets.size()) + 1;
    QString base = SheetNameAllowed(name, number);
    QString unique = base;
    // Excel compares sheet names without regard to case, hence the lower-case set. A second "Dane"
    // becomes "Dane (2)", then "Dane (3)"; the base is shortened so that the name with its suffix
    // still fits 31 characters.
    for (int k = 2; d_->names.contains(unique.toLower()); ++k) {
        const QString suffix = QStringLiteral(" (%1)").arg(k);
        unique = base.left(31 - suffix.size()) + suffix;
    }
    auto sheet = std::make_unique<Sheet>();
    sheet->name = unique;
    if (d_->wb) {
        sheet->ws = workbook_add_worksheet(d_->wb, unique.toUtf8().constData());
        if (!sheet->ws) Fail(QStringLiteral("Niedozwolona nazwa arkusza ") + unique, 0);
    }
    d_->names.insert(unique.toLower());
    // The new sheet becomes the one that all later writing calls go to; there is no way back to an
    // earlier sheet for the caller.
    d_->current = sheet.get();
    d_->sheets.push_back(std::move(sheet));
    return unique;
}

int SpreadsheetWriter::SheetCount() const { return int(d_->sheets.size()); }

SpreadsheetWriter::Sheet* SpreadsheetWriter::Current() {
    // Writing before any AddSheet makes a sheet with a default name, so the answer is never null,
    // though its ws can be.
    if (!d_->current) AddSheet();
    return d_->current;
}

// Finds or makes the workbook's format for a style: first the last one used, then the table by
// key, then a new one. A null answer means the cell goes out without a format, which is the rule
// for a default style. Workbooks allow a limited number of formats, so one per distinct style is
// kept and not one per cell.
void* SpreadsheetWriter::Format(const CellStyle& style) {
    if (style.IsDefault() || !d_->wb) return nullptr;
    if (d_->lastFormat && style == d_->lastStyle) return d_->lastFormat;
    const QString key = style.Key();
    if (lxw_format* f = d_->formats.value(key)) {
        d_->lastStyle = style;
        d_->lastFormat = f;
        return f;
    }
    lxw_format* f = workbook_add_format(d_->wb);
    if (!f) return nullptr;
    if (style.bold) format_set_bold(f);
    if (style.fontSize > 0) format_set_font_size(f, style.fontSize);
    if (style.fill.isValid()) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        // The mask takes off the alpha byte, which the library's colour value has no place for.
        format_set_bg_color(f, lxw_color_t(style.fill.rgb() & 0xFFFFFF));
    }
    if (style.border) format_set_border(f, LXW_BORDER_THIN);
    const Qt::Alignment h = style.align & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight)
        format_set_align(f, LXW_ALIGN_RIGHT);
    else if (h & Qt::AlignHCenter)
        format_set_align(f, LXW_ALIGN_CENTER);
    else if (h & Qt::AlignLeft)
        format_set_align(f, LXW_ALIGN_LEFT);
    if (!style.numberFormat.isEmpty())
        format_set_num_format(f, style.numberFormat.toUtf8().constData());
    d_->formats.insert(key, f);
    d_->lastStyle = style;
    d_->lastFormat = f;
    return f;
}

void SpreadsheetWriter::FailCell(int row, int column, int code) {
    // The address is shown as the user knows it: row 0 and column 1 give "B1".
    Fail(QStringLiteral("Nie można zapisać komórki %1%2").arg(ColumnLetters(column)).arg(row + 1),
         code);
}

bool SpreadsheetWriter::CheckCell(int row, int column) {
    // Each cell write passes here first, as the row and column are then cast to the library's
    // narrower types. A sheet without ws answers false silently, because the constructor or
    // AddSheet has already noted the error.
    if (row >= 0 && column >= 0 && row < kSheetMaxRows && column < kSheetMaxColumns &&
        Current()->ws)
        return true;
    if (Current()->ws)
        Fail(QStringLiteral("Komórka poza arkuszem (wiersz %1, kolumna %2)")
                 .arg(row + 1)
                 .arg(column + 1),
             0);
    return false;
}

void SpreadsheetWriter::Track(int row, int column, const QString& shown, const CellStyle& style) {
    if (!d_->tracking) return;
    Sheet* s = Current();
    // Only the widest content of each column is kept. operator[] makes a missing entry with 0, so
    // the first cell of a column sets it.
    const double w = WidthOf(shown, style.bold, style.fontSize);
    double& widest = s->content[column];
    widest = std::max(widest, w);
    s->lastColumn = std::max(s->lastColumn, column);
}

void SpreadsheetWriter::WriteText(int row, int column, const QString& text,
                                  const CellStyle& style) {
    if (!CheckCell(row, column)) return;
    // The text is cut to Excel's limit for one cell on the way to the library, while the width is
    // measured from the whole text.
    const lxw_error e =
        worksheet_write_string(Current()->ws, lxw_row_t(row), lxw_col_t(column),
                               CellUtf8(text).constData(), static_cast<lxw_format*>(Format(style)));
    if (e) FailCell(row, column, e);
    Track(row, column, text, style);
}

void SpreadsheetWriter::WriteNumber(int row, int column, double value, const CellStyle& style) {
    if (!CheckCell(row, column)) return;
    // The file format has no number for infinity or NaN. Such a cell is left out, or written blank
    // when it has a style, so that a border or a fill does not get a hole.
    if (!std::isfinite(value)) {
        if (!style.IsDefault()) WriteBlank(row, column, style);
        return;
    }
    const lxw_error e = worksheet_write_number(Current()->ws, lxw_row_t(row), lxw_col_t(column),
                                               value, static_cast<lxw_format*>(Format(style)));
    if (e) FailCell(row, column, e);
    Track(row, column, ShownNumber(value, style.numberFormat), style);
}

void SpreadsheetWriter::WriteDate(int row, int column, const QDate& date, const CellStyle& style) {
    if (!date.isValid()) {
        if (!style.IsDefault()) WriteBlank(row, column, style);
        return;
    }
    CellStyle s = style;
    // Without a date format the cell would show the bare serial, such as 45306. A format given by
    // the caller is kept.
    if (s.numberFormat.isEmpty()) s.numberFormat = QStringLiteral("yyyy-mm-dd");
    WriteNumber(row, column, DateToSerial(date), s);
}

void SpreadsheetWriter::WriteDateTime(int row, int column, const QDateTime& dateTime,
                                      const CellStyle& style) {
    if (!dateTime.isValid()) {
        if (!style.IsDefault()) WriteBlank(row, column, style);
        return;
    }
    CellStyle s = style;
    if (s.numberFormat.isEmpty()) s.numberFormat = QStringLiteral("yyyy-mm-dd hh:mm");
    WriteNumber(row, column, DateTimeToSerial(dateTime), s);
}

void SpreadsheetWriter::WriteBlank(int row, int column, const CellStyle& style) {
    // A blank cell has a meaning only through its format; without one there is nothing to write.
    // No width is tracked either.
    if (style.IsDefault() || !CheckCell(row, column)) return;
    const lxw_error e = worksheet_write_blank(Current()->ws, lxw_row_t(row), lxw_col_t(column),
                                              static_cast<lxw_format*>(Format(style)));
    if (e) FailCell(row, column, e);
}

void SpreadsheetWriter::WriteValue(int row, int column, const QVariant& value,
                                   const CellStyle& style) {
    // Chooses the cell's kind from the type held in the variant. Numbers, dates and times go to
    // their own methods, and any other type is looked at as text further down. Null and invalid
    // values come first, since a null number would otherwise be written as 0.
    if (value.isNull() || !value.isValid()) {
        WriteBlank(row, column, style);
        return;
    }
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Float:
        case QMetaType::Double:
            WriteNumber(row, column, value.toDouble(), style);
            return;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // Beyond 15 digits a number would lose digits: such values are identifiers.
            if (std::fabs(value.toDouble()) < 1e15)
                WriteNumber(row, column, value.toDouble(), style);
            else
                WriteText(row, column, value.toString(), style);
            return;
        case QMetaType::QDate:
            WriteDate(row, column, value.toDate(), style);
            return;
        case QMetaType::QDateTime:
            WriteDateTime(row, column, value.toDateTime(), style);
            return;
        case QMetaType::QTime: {
            CellStyle s = style;
            if (s.numberFormat.isEmpty()) s.numberFormat = QStringLiteral("hh:mm:ss");
            // A time of day is a fraction of one day: 06:00:00 is written as 0.25 and the format
            // shows it as a time.
            WriteNumber(row, column, value.toTime().msecsSinceStartOfDay() / 86400000.0, s);
            return;
        }
        default:
            break;
    }
    // Texts that read as numbers become number cells, so that sums work in the sheet: "1 234,50"
    // is stored as 1234.5 with the format "#,##0.00". "0012" is refused by ReadNumericText and
    // stays text, which keeps its zeros.
    const QString text = value.toString();
    double number = 0;
    QString format;
    if (ParseNumericText(text, &number, &format)) {
        CellStyle s = style;
        if (s.numberFormat.isEmpty()) s.numberFormat = format;
        if (!CheckCell(row, column)) return;
        const lxw_error e = worksheet_write_number(Current()->ws, lxw_row_t(row), lxw_col_t(column),
                                                   number, static_cast<lxw_format*>(Format(s)));
        if (e) FailCell(row, column, e);
        // The width is taken from the original text, which already has its separators and
        // decimals, instead of being worked out by ShownNumber.
        Track(row, column, text.trimmed(), s);
        return;
    }
    if (text.isEmpty())
        WriteBlank(row, column, style);
    else
        WriteText(row, column, text, style);
}

void SpreadsheetWriter::MergeRange(int firstRow, int firstColumn, int lastRow, int lastColumn,
                                   const QVariant& value, const CellStyle& style) {
    // The corners may come in either order. The merge is only noted here and written in Close, so
    // cells written into the range before that are overwritten then.
    const int r1 = std::min(firstRow, lastRow), r2 = std::max(firstRow, lastRow);
    const int c1 = std::min(firstColumn, lastColumn), c2 = std::max(firstColumn, lastColumn);
    if (!CheckCell(r1, c1) || !CheckCell(r2, c2)) return;
    // A merge has to cover more than one cell, so a single one is written as a plain value.
    if (r1 == r2 && c1 == c2) {
        WriteValue(r1, c1, value, style);
        return;
    }
    Sheet* s = Current();
    s->merges.erase(std::remove_if(s->merges.begin(), s->merges.end(),
                                   [&](const Sheet::Merge& m) {
                                       // Two ranges overlap when their rows meet and their columns
                                       // meet. Overlapping merges are not allowed in a workbook,
                                       // so the earlier one gives way: A1:C1 is dropped when B1:B3
                                       // comes.
                                       return m.r1 <= r2 && r1 <= m.r2 && m.c1 <= c2 && c1 <= m.c2;
                                   }),
                    s->merges.end());
    s->merges.append({r1, c1, r2, c2, value, style});
}

void SpreadsheetWriter::SetColumnWidth(int column, double width) {
    if (column < 0 || column >= kSheetMaxColumns) return;
    // A width of 0 is kept and makes Close hide the column. The last call for a column counts,
    // whether it was this one or FitColumns.
    Current()->widths[column] = std::clamp(width, 0.0, 255.0);
}

void SpreadsheetWriter::SetRowHidden(int row) {
    if (row >= 0 && row < kSheetMaxRows) Current()->hiddenRows.append(row);
}

void SpreadsheetWriter::FitColumns(int firstColumn, int lastColumn) {
    Sheet* s = Current();
    // A negative last column stands for the last one that had content. Only what was written so
    // far is measured, so the call belongs after the cells; merged values are not counted at all.
    if (lastColumn < 0) lastColumn = s->lastColumn;
    for (int c = std::max(0, firstColumn); c <= lastColumn; ++c) {
        const double w = s->content.value(c, 0);
        // Columns without content keep the width they had.
        if (w > 0) s->widths[c] = w;
    }
}

double SpreadsheetWriter::ContentWidth(int column) const {
    return d_->current ? d_->current->content.value(column, 0) : 0;
}

bool SpreadsheetWriter::Close() {
    // A second call does no work and repeats the outcome of the first.
    if (closed_) return error_.isEmpty();
    // A workbook must hold at least one sheet, so an empty writer gets one here.
    if (d_->sheets.empty()) AddSheet();
    d_->tracking = false;
    for (auto& sheet : d_->sheets) {
        if (!sheet->ws) continue;
        // Format and WriteValue work on the current sheet, so it has to follow the loop.
        d_->current = sheet.get();
        for (const auto& m : sheet->merges) {
            // The merge writes its first cell with an empty text and the format. The real value
            // goes over it afterwards through WriteValue, which keeps numbers and dates as such;
            // in the other order the empty text would win.
            const lxw_error e = worksheet_merge_range(sheet->ws, lxw_row_t(m.r1), lxw_col_t(m.c1),
                                                      lxw_row_t(m.r2), lxw_col_t(m.c2), "",
                                                      static_cast<lxw_format*>(Format(m.style)));
            if (e) Fail(QStringLiteral("Nie można scalić komórek"), e);
            if (!m.value.isNull() && m.value.isValid()) WriteValue(m.r1, m.c1, m.value, m.style);
        }
        for (auto it = sheet->widths.cbegin(); it != sheet->widths.cend(); ++it) {
            // The library keeps its default width for a hidden column, and the options mark it
            // hidden.
            if (it.value() <= 0) {
                lxw_row_col_options hidden = {1, 0, 0};
                worksheet_set_column_opt(sheet->ws, lxw_col_t(it.key()), lxw_col_t(it.key()),
                                         LXW_DEF_COL_WIDTH, nullptr, &hidden);
            } else {
                worksheet_set_column(sheet->ws, lxw_col_t(it.key()), lxw_col_t(it.key()),
                                     it.value(), nullptr);
            }
        }
        for (int row : sheet->hiddenRows) {
            lxw_row_col_options hidden = {1, 0, 0};
            worksheet_set_row_opt(sheet->ws, lxw_row_t(row), LXW_DEF_ROW_HEIGHT, nullptr, &hidden);
        }
    }
    // Set before the file is finished: from here on PutInPlace looks after the temporary file, and
    // the destructor leaves it alone.
    closed_ = true;
    if (const QString missing = MissingFolderError(path_); !missing.isEmpty()) Fail(missing, 0);
    if (d_->wb && error_.isEmpty()) {
        const lxw_error e = workbook_close(d_->wb);
        // workbook_close frees the workbook even when it fails. The pointer is cleared at once so
        // that the destructor does not free it a second time.
        d_->wb = nullptr;
        if (e) Fail(QStringLiteral("Nie można zapisać pliku ") + path_, e);
    }
    return PutInPlace(tempPath_, path_, &error_);
}

// ---- the plain sheet writer -------------------------------------------------------------------

namespace {

// The workbook's fixed parts, as SpreadsheetWriter's library writes them.
constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char kPackageRelations[] =
    "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr char kDocumentRelations[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char kOfficeTheme[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office Theme\">"
    "<a:themeElements><a:clrScheme name=\"Office\"><a:dk1>"
    "<a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1><a:lt1>"
    "<a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2>"
    "<a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1>"
    "<a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2><a:accent3><a:srgbClr val=\"9BBB59\"/>"
    "</a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4><a:accent5>"
    "<a:srgbClr val=\"4BACC6\"/></a:accent5><a:accent6><a:srgbClr val=\"F79646\"/></a:accent6>"
    "<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink><a:srgbClr val=\"800080\"/>"
    "</a:folHlink></a:clrScheme><a:fontScheme name=\"Office\"><a:majorFont>"
    "<a:latin typeface=\"Cambria\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
    "<a:font script=\"Jpan\" typeface=\"ＭＳ Ｐゴシック\"/><a:font script=\"Hang\" typeface=\"맑은 고딕\"/>"
    "<a:font script=\"Hans\" typeface=\"宋体\"/><a:font script=\"Hant\" typeface=\"新細明體\"/>"
    "<a:font script=\"Arab\" typeface=\"Times New Roman\"/>"
    "<a:font script=\"Hebr\" typeface=\"Times New Roman\"/>"
    "<a:font script=\"Thai\" typeface=\"Tahoma\"/><a:font script=\"Ethi\" typeface=\"Nyala\"/>"
    "<a:font script=\"Beng\" typeface=\"Vrinda\"/><a:font script=\"Gujr\" typeface=\"Shruti\"/>"
    "<a:font script=\"Khmr\" typeface=\"MoolBoran\"/><a:font script=\"Knda\" typeface=\"Tunga\"/>"
    "<a:font script=\"Guru\" typeface=\"Raavi\"/><a:font script=\"Cans\" typeface=\"Euphemia\"/>"
    "<a:font script=\"Cher\" typeface=\"Plantagenet Cherokee\"/>"
    "<a:font script=\"Yiii\" typeface=\"Microsoft Yi Baiti\"/>"
    "<a:font script=\"Tibt\" typeface=\"Microsoft Himalaya\"/>"
    "<a:font script=\"Thaa\" typeface=\"MV Boli\"/><a:font script=\"Deva\" typeface=\"Mangal\"/>"
    "<a:font script=\"Telu\" typeface=\"Gautami\"/><a:font script=\"Taml\" typeface=\"Latha\"/>"
    "<a:font script=\"Syrc\" typeface=\"Estrangelo Edessa\"/>"
    "<a:font script=\"Orya\" typeface=\"Kalinga\"/><a:font script=\"Mlym\" typeface=\"Kartika\"/>"
    "<a:font script=\"Laoo\" typeface=\"DokChampa\"/>"
    "<a:font script=\"Sinh\" typeface=\"Iskoola Pota\"/>"
    "<a:font script=\"Mong\" typeface=\"Mongolian Baiti\"/>"
    "<a:font script=\"Viet\" typeface=\"Times New Roman\"/>"
    "<a:font script=\"Uigh\" typeface=\"Microsoft Uighur\"/></a:majorFont><a:minorFont>"
    "<a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
    "<a:font script=\"Jpan\" typeface=\"ＭＳ Ｐゴシック\"/><a:font script=\"Hang\" typeface=\"맑은 고딕\"/>"
    "<a:font script=\"Hans\" typeface=\"宋体\"/><a:font script=\"Hant\" typeface=\"新細明體\"/>"
    "<a:font script=\"Arab\" typeface=\"Arial\"/><a:font script=\"Hebr\" typeface=\"Arial\"/>"
    "<a:font script=\"Thai\" typeface=\"Tahoma\"/><a:font script=\"Ethi\" typeface=\"Nyala\"/>"
    "<a:font script=\"Beng\" typeface=\"Vrinda\"/><a:font script=\"Gujr\" typeface=\"Shruti\"/>"
    "<a:font script=\"Khmr\" typeface=\"DaunPenh\"/><a:font script=\"Knda\" typeface=\"Tunga\"/>"
    "<a:font script=\"Guru\" typeface=\"Raavi\"/><a:font script=\"Cans\" typeface=\"Euphemia\"/>"
    "<a:font script=\"Cher\" typeface=\"Plantagenet Cherokee\"/>"
    "<a:font script=\"Yiii\" typeface=\"Microsoft Yi Baiti\"/>"
    "<a:font script=\"Tibt\" typeface=\"Microsoft Himalaya\"/>"
    "<a:font script=\"Thaa\" typeface=\"MV Boli\"/><a:font script=\"Deva\" typeface=\"Mangal\"/>"
    "<a:font script=\"Telu\" typeface=\"Gautami\"/><a:font script=\"Taml\" typeface=\"Latha\"/>"
    "<a:font script=\"Syrc\" typeface=\"Estrangelo Edessa\"/>"
    "<a:font script=\"Orya\" typeface=\"Kalinga\"/><a:font script=\"Mlym\" typeface=\"Kartika\"/>"
    "<a:font script=\"Laoo\" typeface=\"DokChampa\"/>"
    "<a:font script=\"Sinh\" typeface=\"Iskoola Pota\"/>"
    "<a:font script=\"Mong\" typeface=\"Mongolian Baiti\"/><a:font script=\"Viet\" typeface=\"Arial\"/>"
    "<a:font script=\"Uigh\" typeface=\"Microsoft Uighur\"/></a:minorFont></a:fontScheme>"
    "<a:fmtScheme name=\"Office\"><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/>"
    "</a:solidFill><a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\">"
    "<a:schemeClr val=\"phClr\"><a:tint val=\"50000\"/><a:satMod val=\"300000\"/></a:schemeClr>"
    "</a:gs><a:gs pos=\"35000\"><a:schemeClr val=\"phClr\"><a:tint val=\"37000\"/>"
    "<a:satMod val=\"300000\"/></a:schemeClr></a:gs><a:gs pos=\"100000\"><a:schemeClr val=\"phClr\">"
    "<a:tint val=\"15000\"/><a:satMod val=\"350000\"/></a:schemeClr></a:gs></a:gsLst>"
    "<a:lin ang=\"16200000\" scaled=\"1\"/></a:gradFill><a:gradFill rotWithShape=\"1\"><a:gsLst>"
    "<a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:shade val=\"51000\"/><a:satMod val=\"130000\"/>"
    "</a:schemeClr></a:gs><a:gs pos=\"80000\"><a:schemeClr val=\"phClr\"><a:shade val=\"93000\"/>"
    "<a:satMod val=\"130000\"/></a:schemeClr></a:gs><a:gs pos=\"100000\"><a:schemeClr val=\"phClr\">"
    "<a:shade val=\"94000\"/><a:satMod val=\"135000\"/></a:schemeClr></a:gs></a:gsLst>"
    "<a:lin ang=\"16200000\" scaled=\"0\"/></a:gradFill></a:fillStyleLst><a:lnStyleLst>"
    "<a:ln w=\"9525\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"phClr\">"
    "<a:shade val=\"95000\"/><a:satMod val=\"105000\"/></a:schemeClr></a:solidFill>"
    "<a:prstDash val=\"solid\"/></a:ln><a:ln w=\"25400\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:prstDash val=\"solid\"/></a:ln>"
    "<a:ln w=\"38100\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"phClr\"/>"
    "</a:solidFill><a:prstDash val=\"solid\"/></a:ln></a:lnStyleLst><a:effectStyleLst>"
    "<a:effectStyle><a:effectLst>"
    "<a:outerShdw blurRad=\"40000\" dist=\"20000\" dir=\"5400000\" rotWithShape=\"0\">"
    "<a:srgbClr val=\"000000\"><a:alpha val=\"38000\"/></a:srgbClr></a:outerShdw></a:effectLst>"
    "</a:effectStyle><a:effectStyle><a:effectLst>"
    "<a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" rotWithShape=\"0\">"
    "<a:srgbClr val=\"000000\"><a:alpha val=\"35000\"/></a:srgbClr></a:outerShdw></a:effectLst>"
    "</a:effectStyle><a:effectStyle><a:effectLst>"
    "<a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" rotWithShape=\"0\">"
    "<a:srgbClr val=\"000000\"><a:alpha val=\"35000\"/></a:srgbClr></a:outerShdw></a:effectLst>"
    "<a:scene3d><a:camera prst=\"orthographicFront\"><a:rot lat=\"0\" lon=\"0\" rev=\"0\"/></a:camera>"
    "<a:lightRig rig=\"threePt\" dir=\"t\"><a:rot lat=\"0\" lon=\"0\" rev=\"1200000\"/></a:lightRig>"
    "</a:scene3d><a:sp3d><a:bevelT w=\"63500\" h=\"25400\"/></a:sp3d></a:effectStyle>"
    "</a:effectStyleLst><a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\">"
    "<a:tint val=\"40000\"/><a:satMod val=\"350000\"/></a:schemeClr></a:gs><a:gs pos=\"40000\">"
    "<a:schemeClr val=\"phClr\"><a:tint val=\"45000\"/><a:shade val=\"99000\"/>"
    "<a:satMod val=\"350000\"/></a:schemeClr></a:gs><a:gs pos=\"100000\"><a:schemeClr val=\"phClr\">"
    "<a:shade val=\"20000\"/><a:satMod val=\"255000\"/></a:schemeClr></a:gs></a:gsLst>"
    "<a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"-80000\" r=\"50000\" b=\"180000\"/></a:path>"
    "</a:gradFill><a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\">"
    "<a:tint val=\"80000\"/><a:satMod val=\"300000\"/></a:schemeClr></a:gs><a:gs pos=\"100000\">"
    "<a:schemeClr val=\"phClr\"><a:shade val=\"30000\"/><a:satMod val=\"200000\"/></a:schemeClr>"
    "</a:gs></a:gsLst><a:path path=\"circle\">"
    "<a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" b=\"50000\"/></a:path></a:gradFill>"
    "</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/>"
    "<a:extraClrSchemeLst/></a:theme>\n"
    ;

// A piece of the sheet's text is handed to the compressor at this size.
constexpr std::size_t kPieceSize = std::size_t(1) << 20;
// A piece is compressed against the text before it, as one stream would be.
constexpr std::size_t kWindowSize = std::size_t(1) << 15;

// A compressed stretch of text with what a zip entry needs to know about it. crc and size describe
// the text before compression, so joining two stretches means adding the bytes, combining the
// checksums and summing the sizes.
struct Deflated {
    std::string bytes;
    uLong crc = 0;
    std::size_t size = 0;  // of the text
};

// Raw deflate at zlib's default level, as the zip packages of the library are written. A piece
// that is not the last ends on a byte boundary (a sync flush), so that the pieces, each compressed
// apart against the previous piece's last window, make one stream.
Deflated DeflateText(std::string_view text, std::string_view window, bool last) {
    Deflated out;
    out.size = text.size();
    out.crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()));
    z_stream z{};
    // The negative window size asks for a raw deflate stream without zlib's header and trailer,
    // which is what a zip entry holds.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return out;
    // The window only tells the compressor what text comes before. It adds nothing to the output,
    // the checksum or the size, and a reader has that text already when it gets to this piece.
    if (!window.empty())
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(window.data()), uInt(window.size()));
    out.bytes.resize(deflateBound(&z, uLong(text.size())) + 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.bytes.data());
    z.avail_out = uInt(out.bytes.size());
    int rc;
    do {
        // The bound is an estimate for one finished stream, so a full buffer is extended by 64 KiB
        // and the next output goes right behind what is there. next_out must be set again, since
        // the resize can move the bytes.
        if (z.avail_out == 0) {
            const std::size_t used = out.bytes.size();
            out.bytes.resize(used + (std::size_t(1) << 16));
            z.next_out = reinterpret_cast<Bytef*>(out.bytes.data() + used);
            z.avail_out = uInt(out.bytes.size() - used);
        }
        rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    } while (last ? rc == Z_OK : z.avail_out == 0);
    // Cuts the spare room off, so that the bytes of the pieces can be joined directly.
    out.bytes.erase(std::size_t(z.total_out));
    deflateEnd(&z);
    return out;
}

// The sheet's text compressed on the machine's cores as it is made, in order.
class PieceCompressor {
  public:
    // One core is left to the thread that makes the text. hardware_concurrency may answer 0, and
    // the clamp then still gives one piece in flight; 8 is the most.
    PieceCompressor()
        : inFlight_(std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 8)) {}
    ~PieceCompressor() {
        for (auto& f : pending_) f.wait();
    }

    void Add(std::string piece) {
        // Starts the compression of one piece in its own task. The window is a view into the
        // previous piece, so it is taken before previous_ is replaced, and the task holds a share
        // of that piece in before as well as its own text.
        auto text = std::make_shared<const std::string>(std::move(piece));
        const std::string_view window = Window();
        // The previous piece stays alive until this one, which reads its window, is done.
        pending_.push_back(std::async(std::launch::async, [text, before = previous_, window] {
            return DeflateText(*text, window, false);
        }));
        previous_ = text;
        // Waiting for the oldest piece when too many are under way bounds the memory held in
        // texts. Only the front of the queue is ever collected, even if later pieces are done
        // sooner, so the bytes join in the order of Add.
        if (int(pending_.size()) > inFlight_) Collect(pending_.front().get());
        while (!pending_.empty() &&
               pending_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            Collect(pending_.front().get());
    }
    bool Started() const { return bool(previous_); }
    // The stream from the given beginning (a sync-flushed piece of its own), the pieces added, and
    // the given end.
    Deflated Finish(const Deflated& beginning, std::string_view end) {
        while (!pending_.empty()) Collect(pending_.front().get());
        // Ends the stream. The first piece was compressed with an empty window and refers to
        // nothing before it, which is what lets a beginning made only now stand in front. The end
        // is compressed as the last piece, since a stream needs exactly one final block.
        const std::string_view window = Window();
        Deflated tail = DeflateText(end, window, true);
        Deflated all = beginning;
        all.bytes.reserve(beginning.bytes.size() + body_.bytes.size() + tail.bytes.size());
        for (const Deflated* part : {&body_, &tail}) {
            all.bytes += part->bytes;
            // crc32_combine joins two checksums from the length of the second text, without
            // reading the text again. The parts must be taken in stream order: the beginning, the
            // body, the tail.
            all.crc = crc32_combine(all.crc, part->crc, z_off_t(part->size));
            all.size += part->size;
        }
        return all;
    }

  private:
    // The last piece's end, which the next one may refer back to.
    std::string_view Window() const {
        if (!previous_) return {};
        const std::string_view last = *previous_;
        // Deflate refers back 32 KiB at most, so more of the previous piece would be of no use. A
        // piece shorter than that is given whole.
        return last.size() > kWindowSize ? last.substr(last.size() - kWindowSize) : last;
    }
    void Collect(Deflated piece) {
        // The caller has already taken the result with get(), so the future at the front is spent
        // and can go.
        pending_.pop_front();
        body_.bytes += piece.bytes;
        body_.crc = crc32_combine(body_.crc, piece.crc, z_off_t(piece.size));
        body_.size += piece.size;
    }

    int inFlight_;
    std::deque<std::future<Deflated>> pending_;
    std::shared_ptr<const std::string> previous_;
    Deflated body_;
};

void AppendNumber(std::string& out, long long n) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

// A number as the library writes it (printf's %.16G).
void AppendDouble(std::string& out, double v) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 16);
    for (char* p = buf; p != r.ptr; ++p)
        if (*p == 'e') *p = 'E';
    out.append(buf, r.ptr);
}

// The same into a buffer, answering the end of the text.
char* PutDouble(char* out, char* end, double v) {
    const auto r = std::to_chars(out, end, v, std::chars_format::general, 16);
    for (char* p = out; p != r.ptr; ++p)
        if (*p == 'e') *p = 'E';
    return r.ptr;
}

void AppendColumnLetters(std::string& out, int column) {
    char buf[4];
    int at = 4;
    // Filled from the right end, as the last letter comes out first. Four places are enough: sheet
    // columns have three letters at most.
    for (int n = column + 1; n > 0; n = (n - 1) / 26) buf[--at] = char('A' + (n - 1) % 26);
    out.append(buf + at, buf + 4);
}

// The escapes of the library's texts: &, < and > always, quotes in attributes, and in the
// shared strings the control characters other than tab and new line as _xHHHH_.
void AppendEscaped(std::string& out, std::string_view utf8, bool attribute, bool controls) {
    // The runs between the characters that need an escape are added whole.
    std::size_t from = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char ch = utf8[i];
        const auto u = static_cast<unsigned char>(ch);
        // Characters that need nothing are passed over quickly. The bytes of multi-byte UTF-8
        // characters are all above '>', so such a character is never split or changed.
        if (u > '>' || (u >= 0x20 && ch != '&' && ch != '<' && ch != '>' && ch != '"')) continue;
        const char* escape = nullptr;
        char buf[8];
        switch (ch) {
            case '&': escape = "&amp;"; break;
            case '<': escape = "&lt;"; break;
            case '>': escape = "&gt;"; break;
            case '"':
                // Between tags a quote may stand as it is. escape then stays null and the
                // character remains in the current run.
                if (attribute) escape = "&quot;";
                break;
            default:
                if (controls && ch != '\t' && ch != '\n') {
                    // The escape takes 7 characters and the closing zero, which fills buf exactly.
                    // A carriage return becomes "_x000D_", which DecodeOoxmlEscapes turns back
                    // when a workbook is read.
                    std::snprintf(buf, sizeof buf, "_x%04X_", unsigned(u));
                    escape = buf;
                }
        }
        if (!escape) continue;
        out.append(utf8.data() + from, i - from);
        out += escape;
        from = i + 1;
    }
    out.append(utf8.data() + from, utf8.size() - from);
}

std::string EscapedUtf8(const QString& text, bool attribute) {
    const QByteArray utf8 = text.toUtf8();
    std::string out;
    AppendEscaped(out, std::string_view(utf8.constData(), std::size_t(utf8.size())), attribute, false);
    return out;
}

// Besides the blank, the range from tab to carriage return counts, which takes in the new line,
// the vertical tab and the form feed.
bool IsXmlSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One file of the package. name is not copied, so it must outlive the entry; the entries made
// below use string literals.
struct ZipEntry {
    const char* name;
    Deflated data;
};

void PutLe(std::string& out, quint32 v, int bytes) {
    // Lowest byte first, as zip wants it: 0x21 in two bytes gives 21 00. Higher bytes that do not
    // fit the count are dropped.
    for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// The zip package as the library's packager lays it out: version 2.0, no flags, deflated, dated
// 1 January 1980, marked as text, no extra fields.
std::string ZipHeader(quint32 signature, const ZipEntry& e, quint32 offset, bool central) {
    // The header before an entry's data and its record in the central directory share most fields
    // in the same order, so one function makes both. offset, the place of the entry's header in
    // the file, is written only into the directory record.
    std::string h;
    PutLe(h, signature, 4);
    if (central) PutLe(h, 0, 2);  // made by
    PutLe(h, 20, 2);              // version needed
    PutLe(h, 0, 2);               // flags
    PutLe(h, 8, 2);               // deflated
    PutLe(h, 0, 2);               // time
    // The day in the low five bits, the month above it and the years since 1980 above that: 1 + (1
    // << 5) = 33 = 0x21.
    PutLe(h, 0x21, 2);            // date
    PutLe(h, quint32(e.data.crc), 4);
    PutLe(h, quint32(e.data.bytes.size()), 4);
    PutLe(h, quint32(e.data.size), 4);
    PutLe(h, quint32(std::strlen(e.name)), 2);
    PutLe(h, 0, 2);  // extra
    if (central) {
        PutLe(h, 0, 2);  // comment
        PutLe(h, 0, 2);  // disk
        PutLe(h, 1, 2);  // internal attributes: text
        PutLe(h, 0, 4);  // external attributes
        PutLe(h, offset, 4);
    }
    h += e.name;
    return h;
}

// The shared strings' texts by their place, sought by a hash of their characters kept beside
// each place: a long list's sheet seeks a text for every text cell, among as many as it has rows.
class StringPlaces {
  public:
    int Size() const { return int(texts_.size()); }
    // The text's place; -1 when it has none yet (Add gives it the next one).
    int Find(QStringView text, quint64 hash) const {
        // Steps from the hash's own slot to the next until the text or a free slot turns up. Add
        // keeps at least half of the slots free, so the walk ends. The mask needs a table size
        // that is a power of two.
        if (slots_.empty()) return -1;
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const Slot& s = slots_[at];
            if (s.place < 0) return -1;
            // The slot's own characters compared, without a look into the list of texts.
            if (s.hash == hash && s.size == text.size() &&
                std::memcmp(s.chars, text.data(), std::size_t(s.size) * sizeof(QChar)) == 0)
                return s.place;
        }
    }
    int Add(const QString& text, quint64 hash) {
        // The table doubles before it is more than half full: 1024 slots take 512 texts, and the
        // 513th makes it 2048. The first text makes the table. The caller has to ask Find first,
        // as nothing here looks for a duplicate.
        if ((texts_.size() + 1) * 2 > slots_.size()) Grow();
        const int place = int(texts_.size());
        // The list keeps the text, so its characters stay where the slot points.
        texts_.push_back(text);
        // The slot points into the list's copy and not into the caller's text. A growing list
        // moves its QString objects, but their characters stay where they are.
        Put({hash, texts_.back().constData(), int(text.size()), place});
        return place;
    }
    static quint64 HashOf(QStringView text) {
        const auto* p = reinterpret_cast<const unsigned char*>(text.utf16());
        std::size_t n = std::size_t(text.size()) * sizeof(char16_t);
        // The length goes into the starting value, because the last 1 to 7 bytes are filled up
        // with zeros below; without it a text and the same text with zero characters at the end
        // would collide. Four characters are taken at a time. The hash decides only where to look,
        // never the order of the strings in the file.
        quint64 h = 0x9E3779B97F4A7C15ull ^ n;
        for (; n >= 8; p += 8, n -= 8) {
            quint64 k;
            std::memcpy(&k, p, 8);
            h = (h ^ k) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        if (n > 0) {
            quint64 k = 0;
            std::memcpy(&k, p, n);
            h = (h ^ k) * 0xFF51AFD7ED558CCDull;
        }
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 29);
    }

  private:
    // A slot is free while its place is -1. The hash, the size and the pointer are kept beside the
    // place, so most misses are settled without touching another part of memory.
    struct Slot {
        quint64 hash = 0;
        const QChar* chars = nullptr;
        int size = 0;  // a shared text is at most a cell's 32,767 characters
        int place = -1;
    };
    void Put(const Slot& slot) {
        std::size_t at = slot.hash & mask_;
        while (slots_[at].place >= 0) at = (at + 1) & mask_;
        slots_[at] = slot;
    }
    void Grow() {
        // The slots are placed anew under the larger mask from their stored hashes, with no text
        // read again. The places do not change, so indexes already written into cells stay right.
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(1024, old.size() * 2), Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& s : old)
            if (s.place >= 0) Put(s);
    }
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::vector<QString> texts_;
};

}  // namespace

// All state of the one sheet. Cells gather in block, FlushBlock turns a block into XML in text,
// and full pieces of text go to compressor; shared strings take the same way through stringItems
// and stringCompressor. So the memory for a long list holds the pieces under way and the
// compressed bytes, not the sheet's whole text.
struct PlainSheetWriter::Impl {
    QString path, tempPath, sheetName, error;
    // Taken once, when the writer is made; the package gives it as both the time of creation and
    // the time of the last change.
    QDateTime created = QDateTime::currentDateTimeUtc();
    bool closed = false;

    // The shared strings: each text's index, and their <si> elements in order of first use, the
    // ones not yet handed to their own compressor.
    StringPlaces strings;
    std::string stringItems;
    PieceCompressor stringCompressor;
    // Counts the cells that hold a text, repeated ones included, while strings.Size() counts the
    // distinct texts. The shared strings part states both numbers.
    qint64 stringCells = 0;
    // The number formats of the cells in order of first use; a cell's style is its format's
    // place after the default one (0: not used yet), by grouping and decimals.
    int styles[2][16] = {};
    QStringList numberFormats;

    std::vector<double> content;  // widest content per column
    int lastColumn = -1;
    QMap<int, double> widths;

    // The cells of the current block of 16 rows: a row's spans are its block's.
    struct Cell {
        int row, column, style;
        int string;  // -1: a number
        double number;
        // A number's text in the sheet when it is known as the cell is written (0: made when the
        // sheet is).
        quint8 textSize = 0;
        char text[23];
    };
    std::vector<Cell> block;
    // Each column's last cell by its text: a list repeats a value down its rows (a document's
    // number and dates over its lines), which is then neither read nor sought again.
    struct Recent {
        QString text;
        int style = 0;
        int string = -1;
        double number = 0;
    };
    std::vector<Recent> recent;
    // Numbers written as numbers (WriteCommaNumber) by their bits, one in each place of a small
    // table: what the number's text gave (its style, the number it reads as, its width), and the
    // number's text in the sheet. A list repeats its quantities, prices and amounts.
    struct SeenNumber {
        quint64 bits = 0;
        bool set = false;
        quint8 textSize = 0;  // the number's text in the sheet, when it is its shortest text
        int style = 0;
        double number = 0, width = 0;
        char text[23];
    };
    struct SheetNumber {
        double number = 0;
        bool set = false;
        quint8 size = 0;
        char text[31];
    };
    static constexpr int kSeenBits = 10;
    std::vector<SeenNumber> seenNumbers;
    std::vector<SheetNumber> sheetNumbers;
    static std::size_t PlaceOf(quint64 bits) {
        // Multiplies the bits and keeps the top ten of the product, a place from 0 to 1023. Two
        // numbers can share a place; the later one then replaces the earlier, so a hit must always
        // be confirmed against the number itself.
        return std::size_t((bits * 0x9E3779B97F4A7C15ull) >> (64 - kSeenBits));
    }
    int blockOf = -1;
    int atRow = -1, atColumn = -1;  // the last cell written
    // The range used so far, which becomes the sheet's dimension. firstRow stays -1 until a cell
    // is placed, and that is the test for an empty sheet elsewhere.
    int firstRow = -1, lastRow = -1, firstCol = -1, lastCol = -1;

    std::string text;  // the sheet's rows not yet handed on
    PieceCompressor compressor;

    void Fail(const QString& what) {
        if (error.isEmpty()) error = what;
    }
    bool Admit(int row, int column, bool empty);
    void Place(const Cell& cell);
    void FlushBlock();
    void Track(int column, QStringView shown);
    void TrackWidth(int column, double width);
    int StyleOf(const NumericText& n);
    int StringOf(const QString& text, int row, int column);
    std::string SheetBeginning() const;
    std::string StylesPart() const;
    bool WritePackage();
};

void PlainSheetWriter::Impl::Track(int column, QStringView shown) {
    TrackWidth(column, WidthOf(shown));
}

void PlainSheetWriter::Impl::TrackWidth(int column, double w) {
    // The list grows only as far as the columns in use; columns skipped on the way get 0, which
    // FitColumns reads as no content.
    if (content.size() <= std::size_t(column)) content.resize(std::size_t(column) + 1, 0);
    double& widest = content[std::size_t(column)];
    widest = std::max(widest, w);
    lastColumn = std::max(lastColumn, column);
}

int PlainSheetWriter::Impl::StyleOf(const NumericText& n) {
    // Indexed by grouping and by decimals. ReadNumericText and WriteCommaNumber let through 15
    // decimals at most, which fits the 16 places. The style is the format's place counted from 1,
    // as 0 means both "not used yet" here and "no format" in a cell.
    int& style = styles[n.grouped][n.decimals];
    if (style == 0) {
        numberFormats << NumberFormatOf(n);
        style = int(numberFormats.size());
    }
    return style;
}

int PlainSheetWriter::Impl::StringOf(const QString& text, int row, int column) {
    const QString kept = text.size() > kMaxCellText ? text.left(kMaxCellText) : text;
    const quint64 hash = StringPlaces::HashOf(kept);
    // A text met before costs only the search: no conversion to UTF-8 and no new element.
    if (const int place = strings.Find(kept, hash); place >= 0) return place;
    const QByteArray utf8 = kept.toUtf8();
    if (utf8.size() > kMaxCellText) {
        Fail(QStringLiteral("Nie można zapisać komórki %1%2: ").arg(ColumnLetters(column)).arg(row + 1) +
             QString::fromUtf8(lxw_strerror(LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)));
        // The answer -1 makes WriteValue leave the cell out, and the noted error makes Close fail,
        // so no workbook with a missing text takes the target's place.
        return -1;
    }
    const std::string_view bytes(utf8.constData(), std::size_t(utf8.size()));
    stringItems += "<si><t";
    // XML readers may drop blanks at the ends of a text unless the element asks for them to be
    // kept.
    if (!bytes.empty() && (IsXmlSpace(bytes.front()) || IsXmlSpace(bytes.back())))
        stringItems += " xml:space=\"preserve\"";
    stringItems += '>';
    AppendEscaped(stringItems, bytes, false, true);
    stringItems += "</t></si>";
    if (stringItems.size() >= kPieceSize) {
        stringCompressor.Add(std::move(stringItems));
        // The moved-from string is replaced by a fresh one with room for a whole piece and an
        // eighth more, as the last element may go past the limit.
        stringItems = std::string();
        stringItems.reserve(kPieceSize + kPieceSize / 8);
    }
    return strings.Add(kept, hash);
}

void PlainSheetWriter::Impl::FlushBlock() {
    if (block.empty()) return;
    // The span of columns is taken over the whole block, because each of its rows states the same
    // one; that is why rows wait here for up to 16 of them before any is written.
    int c1 = block.front().column, c2 = c1;
    for (const Cell& c : block) {
        c1 = std::min(c1, c.column);
        c2 = std::max(c2, c.column);
    }
    int row = -1;
    char rowText[12] = {};  // the row's number, written in each of its cells' addresses
    std::size_t rowSize = 0;
    for (const Cell& c : block) {
        // Cells arrive in rising order, so a changed row number means that the row before is
        // complete and its element can be closed.
        if (c.row != row) {
            if (row >= 0) text += "</row>";
            row = c.row;
            const auto made = std::to_chars(rowText, rowText + sizeof rowText, row + 1);
            rowSize = std::size_t(made.ptr - rowText);
            text += "<row r=\"";
            text.append(rowText, rowSize);
            text += "\" spans=\"";
            AppendNumber(text, c1 + 1);
            text += ':';
            AppendNumber(text, c2 + 1);
            text += "\">";
        }
        // The cell's element made in a buffer of its own and added to the text at once.
        char cell[128];
        char* p = cell;
        char* const cellEnd = cell + sizeof cell;
        const auto put = [&p](std::string_view part) {
            std::memcpy(p, part.data(), part.size());
            p += part.size();
        };
        // The fixed parts copied by their known sizes, without a call.
        const auto fixed = [&p]<std::size_t N>(const char (&part)[N]) {
            std::memcpy(p, part, N - 1);
            p += N - 1;
        };
        fixed("<c r=\"");
        // The letters (at most three) and the row's number (at most seven digits) copied by
        // fixed sizes from buffers that hold them, the address's end then cut to its length.
        char letters[8] = {};
        int at = 4;
        for (int n = c.column + 1; n > 0; n = (n - 1) / 26) letters[--at] = char('A' + (n - 1) % 26);
        // Column 27 in row 5 leaves "AB" in places 2 and 3. Four bytes are copied from place 2,
        // but p moves on by 4 - 2 = 2; the same trick copies 8 bytes of the row's number and moves
        // on by 1. What was copied too much is overwritten by the next part.
        std::memcpy(p, letters + at, 4);
        p += 4 - at;
        std::memcpy(p, rowText, 8);
        p += rowSize;
        *p++ = '"';
        // A text cell holds only its index into the shared strings, marked with t="s". It has no
        // style, as number formats belong to numbers alone.
        if (c.string >= 0) {
            fixed(" t=\"s\"><v>");
            p = std::to_chars(p, cellEnd, c.string).ptr;
        } else {
            if (c.style > 0) {
                fixed(" s=\"");
                p = std::to_chars(p, cellEnd, c.style).ptr;
                *p++ = '"';
            }
            fixed("><v>");
            // The sheet's text of a number written as a number: carried with the cell, or made
            // once for its bits.
            quint64 bits;
            std::memcpy(&bits, &c.number, sizeof bits);
            // The tables exist only once WriteCommaNumber has been used; a sheet written by
            // WriteValue alone makes each number's text here.
            SheetNumber* seen = sheetNumbers.empty() ? nullptr : &sheetNumbers[PlaceOf(bits)];
            if (c.textSize > 0) {
                // The whole field is copied at its fixed size and p moves on only by the text's
                // real length.
                std::memcpy(p, c.text, sizeof c.text);
                p += c.textSize;
            } else if (seen && seen->set && std::memcmp(&seen->number, &c.number, sizeof bits) == 0) {
                if (seen->size <= 16) {
                    std::memcpy(p, seen->text, 16);
                    p += seen->size;
                } else {
                    put(std::string_view(seen->text, seen->size));
                }
            } else {
                char* const from = p;
                // Made with 16 significant digits and kept for the next cell with the same bits,
                // when it fits the table's field.
                p = PutDouble(p, cellEnd, c.number);
                const std::size_t made = std::size_t(p - from);
                if (seen && made <= sizeof seen->text) {
                    seen->set = true;
                    seen->number = c.number;
                    seen->size = quint8(made);
                    std::memcpy(seen->text, from, made);
                }
            }
        }
        fixed("</v></c>");
        text.append(cell, std::size_t(p - cell));
    }
    // Closes the block's last row, so text always ends on a whole row and can be cut into pieces
    // here.
    text += "</row>";
    block.clear();
    if (text.size() >= kPieceSize) {
        // Moving hands the text over without a copy; the compressor keeps it as long as the next
        // piece needs its end as a window.
        compressor.Add(std::move(text));
        text = std::string();
        text.reserve(kPieceSize + kPieceSize / 8);
    }
}

// Touches no file yet: the name of the temporary one is only fixed here, and WritePackage makes it
// when Close has all the parts.
PlainSheetWriter::PlainSheetWriter(const QString& path, const QString& sheetName)
    : d_(new Impl) {
    d_->path = path;
    d_->tempPath = TempPathBeside(path);
    d_->sheetName = SheetNameAllowed(sheetName, 1);
    d_->text.reserve(kPieceSize + kPieceSize / 8);
    d_->stringItems.reserve(kPieceSize + kPieceSize / 8);
}

PlainSheetWriter::~PlainSheetWriter() {
    if (!d_->closed) QFile::remove(d_->tempPath);
}

QString PlainSheetWriter::Error() const { return d_->error; }

// Whether a cell may be written there (a failure noted when not); an empty one is left out.
bool PlainSheetWriter::Impl::Admit(int row, int column, bool empty) {
    // The place is checked even for an empty text, but an empty one is turned away before the
    // order is looked at, so it cannot fail for coming late.
    if (row < 0 || column < 0 || row >= kSheetMaxRows || column >= kSheetMaxColumns) {
        Fail(QStringLiteral("Komórka poza arkuszem (wiersz %1, kolumna %2)")
                 .arg(row + 1)
                 .arg(column + 1));
        return false;
    }
    if (empty) return false;
    // Rows may not go back, and within a row the columns must rise. The sheet's XML is written as
    // the cells come, so a cell behind the last one could not be put in any more; the same cell
    // cannot be written twice either.
    if (row < atRow || (row == atRow && column <= atColumn)) {
        Fail(QStringLiteral("Komórka poza kolejnością (wiersz %1, kolumna %2)")
                 .arg(row + 1)
                 .arg(column + 1));
        return false;
    }
    return true;
}

void PlainSheetWriter::Impl::Place(const Cell& cell) {
    atRow = cell.row;
    atColumn = cell.column;
    if (firstRow < 0) {
        // Rows only rise, so the first cell fixes firstRow for good and each later one moves
        // lastRow. Columns can start further left in a later row and need the minimum.
        firstRow = lastRow = cell.row;
        firstCol = lastCol = cell.column;
    }
    lastRow = cell.row;
    firstCol = std::min(firstCol, cell.column);
    lastCol = std::max(lastCol, cell.column);
    // Rows 0 to 15 are block 0, rows 16 to 31 block 1. The finished block must be written before
    // the cell is added, or the cell would count in the wrong block's spans.
    if (cell.row / 16 != blockOf) {
        FlushBlock();
        blockOf = cell.row / 16;
    }
    block.push_back(cell);
}

void PlainSheetWriter::WriteValue(int row, int column, const QString& text) {
    Impl& d = *d_;
    if (!d.Admit(row, column, text.isEmpty())) return;
    Impl::Cell cell{row, column, 0, -1, 0};
    // resize can move the entries, so the reference below is taken only after it.
    if (std::size_t(column) >= d.recent.size()) d.recent.resize(std::size_t(column) + 1);
    Impl::Recent& recent = d.recent[std::size_t(column)];
    // The same characters as the column's last text (the very same ones first, at once).
    if ((recent.text.constData() == text.constData() && recent.text.size() == text.size()) ||
        recent.text == text) {
        // The column's width already counts the same text.
        cell.style = recent.style;
        cell.string = recent.string;
        cell.number = recent.number;
        if (cell.string >= 0) ++d.stringCells;
    } else {
        NumericText number;
        if (ReadNumericText(text, &number)) {
            cell.style = d.StyleOf(number);
            cell.number = number.value;
            d.Track(column, text.trimmed());
        } else {
            cell.string = d.StringOf(text, row, column);
            // Left before recent is changed, so a refused text is not taken as the column's last
            // one.
            if (cell.string < 0) return;
            ++d.stringCells;
            d.Track(column, text);
        }
        recent = {text, cell.style, cell.string, cell.number};
    }
    d.Place(cell);
}

namespace {

// std::to_chars(value, fixed): the shortest text that reads back as the number. A number of a
// list is mostly an amount or a price, whole or of one or two decimals: its text of cents, when
// it reads back as the number, is that text (any other text of as few digits lies a cent away,
// beyond the number's last bits below 10^12), and is made without the general search.
std::to_chars_result ShortestFixed(char* first, char* last, double value) {
    if (std::fabs(value) < 1e12 && last - first >= 24) {
        const long long cents = std::llround(value * 100);
        // The value as whole cents: 12.5 gives 1250, then 12 before the point and 50 behind it;
        // the closing zero is left out and the text is "12.5". For 0.05 the text is "0.05". Zero,
        // and values that round to no cents, take the general way below.
        if (cents != 0) {
            char* p = first;
            if (cents < 0) *p++ = '-';
            const unsigned long long all = cents < 0 ? 0ull - (unsigned long long)cents
                                                     : (unsigned long long)cents;
            p = std::to_chars(p, last, all / 100).ptr;
            if (const unsigned part = unsigned(all % 100); part != 0) {
                *p++ = '.';
                *p++ = char('0' + part / 10);
                if (part % 10 != 0) *p++ = char('0' + part % 10);
            }
            // The text reads back as the cents divided by 100: both are exact as doubles (below
            // 10^14 cents), so the quotient, rounded once, is the double nearest to the text.
            if (double(cents) / 100.0 == value) return {p, std::errc()};
        }
    }
    return std::to_chars(first, last, value, std::chars_format::fixed);
}

// A step of the 16th significant digit a hair smaller, 10^(e - 15) * (1 - 1e-9), of a number
// whose first digit stands at 10^e, for e from -4 to 14: no power of two lies that near to one.
constexpr double kStepsOfTheSixteenthDigit[] = {
    1e-19 * (1 - 1e-9), 1e-18 * (1 - 1e-9), 1e-17 * (1 - 1e-9), 1e-16 * (1 - 1e-9),
    1e-15 * (1 - 1e-9), 1e-14 * (1 - 1e-9), 1e-13 * (1 - 1e-9), 1e-12 * (1 - 1e-9),
    1e-11 * (1 - 1e-9), 1e-10 * (1 - 1e-9), 1e-9 * (1 - 1e-9),  1e-8 * (1 - 1e-9),
    1e-7 * (1 - 1e-9),  1e-6 * (1 - 1e-9),  1e-5 * (1 - 1e-9),  1e-4 * (1 - 1e-9),
    1e-3 * (1 - 1e-9),  1e-2 * (1 - 1e-9),  1e-1 * (1 - 1e-9)};

// The step of the number's last bit: 2 to the power of its exponent less 52, made from its bits
// when that is a normal number, as frexp and ldexp give it otherwise.
double StepOfLastBit(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = int((bits >> 52) & 0x7FF);
    // Works on the exponent field directly. For 1.0 the field is 1023, and 1023 - 52 = 971 with an
    // empty fraction is 2^-52, the distance to the next double above. The sign plays no part. Very
    // small numbers have no normal result and go through frexp and ldexp.
    if (biased > 53 && biased < 0x7FF) {
        const quint64 step = quint64(biased - 52) << 52;
        double out;
        std::memcpy(&out, &step, sizeof out);
        return out;
    }
    int binaryExponent = 0;
    std::frexp(v, &binaryExponent);
    return std::ldexp(1.0, binaryExponent - 53);
}

}  // namespace

void PlainSheetWriter::WriteCommaNumber(int row, int column, double value) {
    Impl& d = *d_;
    if (d.seenNumbers.empty()) {
        // 1024 places each, made at the first number. A sheet that never gets here does not pay
        // for them.
        d.seenNumbers.resize(std::size_t(1) << Impl::kSeenBits);
        d.sheetNumbers.resize(std::size_t(1) << Impl::kSeenBits);
    }
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    Impl::SeenNumber& seen = d.seenNumbers[Impl::PlaceOf(bits)];
    // A number met before needs no digits worked out: its style, width and sheet text come from
    // the table. Comparing the bits and not the values keeps 0 and -0 apart. Admit still has to
    // run, since the place is new even if the number is not.
    if (seen.set && seen.bits == bits) {
        if (!d.Admit(row, column, false)) return;
        d.TrackWidth(column, seen.width);
        Impl::Cell cell{row, column, seen.style, -1, seen.number};
        cell.textSize = seen.textSize;
        std::memcpy(cell.text, seen.text, sizeof cell.text);
        d.Place(cell);
        return;
    }
    // The text is the shortest one of the number when it has up to 15 significant digits and
    // no exponent in the general form of 15 digits (VariantToCommaNumber's, which gives that text
    // then: from 0,0001 to below 10^15); any other number (more digits, an exponent, not finite)
    // goes through that text itself.
    char digits[48];
    std::size_t n = 0;
    int exponent = 0;          // of the text's first digit
    bool powerOfTen = false;  // the text a 1 and zeros
    // The text's whole digits (none for a "0" before the point) and its decimals: a text of more
    // than 15 of them together does not read as a number (ReadNumericText).
    int wholeDigits = 0, decimals = 0;
    if (value == 0) {
        digits[n++] = '0';
    } else if (std::isfinite(value) && std::fabs(value) < 1e16) {
        const auto s = ShortestFixed(digits, digits + sizeof digits, value);
        if (s.ec == std::errc()) {
            int significant = 0, whole = 0, zeros = 0, nonZero = 0;
            bool leading = true, point = false, one = false;
            // Counts what the tests below need in one pass. For "1234.5" that is 4 whole digits, 1
            // decimal and 5 significant digits; for "0.05" no whole digit, 2 decimals, 1 zero
            // behind the point and 1 significant digit. The minus sign is passed over.
            for (const char* p = digits; p != s.ptr; ++p) {
                if (*p == '.') point = true;
                if (*p < '0' || *p > '9') continue;
                if (point) ++decimals;
                if (!point && !leading) ++whole;
                if (leading && *p == '0') {
                    if (point) ++zeros;
                    continue;
                }
                if (leading) {
                    one = *p == '1';
                    if (!point) ++whole;
                }
                if (*p != '0') ++nonZero;
                leading = false;
                ++significant;
            }
            // "1234.5" has its first digit at 10^3 and "0.05" at 10^-2: one less than the whole
            // digits, or one below the zeros behind the point.
            exponent = whole > 0 ? whole - 1 : -zeros - 1;
            // Noted because a number whose text is a power of ten may lie just below it. Its first
            // digit then stands one place lower, and the step of its 16th digit is ten times finer
            // than the table below would say.
            powerOfTen = one && nonZero == 1;
            wholeDigits = whole;
            // n stays 0 for each text that does not qualify, and that is what sends the number to
            // WriteValue below.
            if (significant <= 15 && exponent >= -4 && exponent < 15) n = std::size_t(s.ptr - digits);
        }
    }
    if (n == 0) return WriteValue(row, column, VariantToCommaNumber(value));
    if (wholeDigits + decimals > 15) {
        // A text such as "0,00012345678901234": written as the text it is.
        QString shown(qsizetype(n), Qt::Uninitialized);
        for (std::size_t i = 0; i < n; ++i) shown[qsizetype(i)] = digits[i] == '.' ? u',' : QChar(digits[i]);
        return WriteValue(row, column, shown);
    }
    if (!d.Admit(row, column, false)) return;
    // The text, the shortest that reads back as the number, reads as the number itself (0 for
    // either zero), ungrouped, with its decimals.
    const NumericText number{value == 0 ? 0.0 : value, false, decimals};
    Impl::Cell cell{row, column, d.StyleOf(number), -1, number.value};
    const double width = std::clamp(double(n) + 2.0, 3.0, 100.0);  // WidthOf the text
    // The steps of WriteValue for a number, with the value already known: nothing is read back
    // from a text. Neither recent nor the shared strings are touched, and recent does not need it,
    // because its entry still describes its own text truly.
    d.TrackWidth(column, width);
    // Replaces whatever other number had this place. textSize starts at 0, so an old text is not
    // taken for this number's when the test below fails.
    seen.bits = bits;
    seen.set = true;
    seen.textSize = 0;
    seen.style = cell.style;
    seen.number = cell.number;
    seen.width = width;
    // The number's text in the sheet (16 significant digits) is this text when the number lies
    // nearer to it than half a step of the 16th digit, which the number's own precision tells:
    // a step of its last bit below a step of that digit. Else it is made when the sheet is.
    if (!powerOfTen && n <= sizeof cell.text &&
        (cell.number == 0 || StepOfLastBit(cell.number) < kStepsOfTheSixteenthDigit[exponent + 4])) {
        // Carried with the cell, and with the number for its next cells.
        cell.textSize = quint8(n);
        std::memcpy(cell.text, digits, n);
        seen.textSize = quint8(n);
        std::memcpy(seen.text, digits, n);
    }
    d.Place(cell);
}

void PlainSheetWriter::FitColumns(int firstColumn, int lastColumn) {
    // As in SpreadsheetWriter, a negative last column means the last one with content. The widths
    // go into the part before the rows, which is made only in Close, so the call can come after
    // all cells.
    if (lastColumn < 0) lastColumn = d_->lastColumn;
    for (int c = std::max(0, firstColumn); c <= lastColumn; ++c) {
        const double w = std::size_t(c) < d_->content.size() ? d_->content[std::size_t(c)] : 0;
        if (w > 0) d_->widths[c] = w;
    }
}

std::string PlainSheetWriter::Impl::SheetBeginning() const {
    std::string s = kXmlDeclaration;
    s += "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"";
    s += kDocumentRelations;
    s += "\"><dimension ref=\"";
    // An empty sheet still states a range, by custom "A1". Otherwise the corners are given, such
    // as "B2:D10", and a single cell is named without the colon.
    if (firstRow < 0) {
        s += "A1";
    } else {
        AppendColumnLetters(s, firstCol);
        AppendNumber(s, firstRow + 1);
        if (firstRow != lastRow || firstCol != lastCol) {
            s += ':';
            AppendColumnLetters(s, lastCol);
            AppendNumber(s, lastRow + 1);
        }
    }
    s += "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
         "<sheetFormatPr defaultRowHeight=\"15\"/>";
    if (!widths.isEmpty()) {
        s += "<cols>";
        // A width of 10 gives 70 pixels, with padding 75; 75 / 7 * 256 = 2742.86 is cut to 2742,
        // and 2742 / 256 = 10.7109375 goes into the file.
        for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
            // The width in the file's units: whole pixels of a 7-pixel digit, 5 pixels of padding,
            // in 256ths of a character.
            const double w = double(quint16((quint16(it.value() * 7 + 0.5) + 5) / 7.0 * 256.0)) / 256.0;
            s += "<col min=\"";
            AppendNumber(s, it.key() + 1);
            s += "\" max=\"";
            AppendNumber(s, it.key() + 1);
            s += "\" width=\"";
            AppendDouble(s, w);
            s += "\" customWidth=\"1\"/>";
        }
        s += "</cols>";
    }
    // The short form closes itself. WritePackage adds the closing tag under the same condition,
    // firstRow, so the two places have to change together.
    s += firstRow < 0 ? "<sheetData/>" : "<sheetData>";
    return s;
}

std::string PlainSheetWriter::Impl::StylesPart() const {
    std::string s = kXmlDeclaration;
    s += "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    if (!numberFormats.isEmpty()) {
        s += "<numFmts count=\"";
        AppendNumber(s, numberFormats.size());
        s += "\">";
        for (int i = 0; i < numberFormats.size(); ++i) {
            s += "<numFmt numFmtId=\"";
            // Numbers below 164 are kept for built-in formats, so the own ones start there.
            AppendNumber(s, 164 + i);
            s += "\" formatCode=\"" + EscapedUtf8(numberFormats[i], true) + "\"/>";
        }
        s += "</numFmts>";
    }
    s += "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/>"
         "<family val=\"2\"/><scheme val=\"minor\"/></font></fonts><fills count=\"2\"><fill>"
         "<patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
         "</fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/>"
         "</border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
         "fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"";
    // The first entry is the default format, style 0. Format i then stands at place i + 1, which
    // is the number StyleOf gave to the cells, so the order of numberFormats must not change.
    AppendNumber(s, numberFormats.size() + 1);
    s += "\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    for (int i = 0; i < numberFormats.size(); ++i) {
        s += "<xf numFmtId=\"";
        AppendNumber(s, 164 + i);
        s += "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
    }
    s += "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
         "</cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\" "
         "defaultTableStyle=\"TableStyleMedium9\" defaultPivotStyle=\"PivotStyleLight16\"/>"
         "</styleSheet>";
    return s;
}

bool PlainSheetWriter::Impl::WritePackage() {
    // A sheet of numbers alone has no shared strings part. The content types, the workbook's
    // relationships and the list of entries all follow this one flag, for a part named in one and
    // missing in another makes the package invalid.
    const bool anyStrings = strings.Size() > 0;
    std::string types = kXmlDeclaration;
    types +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/theme/theme1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    if (anyStrings)
        types += "<Override PartName=\"/xl/sharedStrings.xml\" "
                 "ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    types += "</Types>";

    const std::string relations = std::string(kXmlDeclaration) + "<Relationships xmlns=\"" +
                                  kPackageRelations + "\">";
    const std::string rootRels =
        relations + "<Relationship Id=\"rId1\" Type=\"" + kDocumentRelations +
        "/officeDocument\" Target=\"xl/workbook.xml\"/><Relationship Id=\"rId2\" Type=\"" +
        kPackageRelations +
        "/metadata/core-properties\" Target=\"docProps/core.xml\"/><Relationship Id=\"rId3\" "
        "Type=\"" + kDocumentRelations +
        "/extended-properties\" Target=\"docProps/app.xml\"/></Relationships>";
    std::string workbookRels =
        relations + "<Relationship Id=\"rId1\" Type=\"" + kDocumentRelations +
        "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
        kDocumentRelations + "/theme\" Target=\"theme/theme1.xml\"/><Relationship Id=\"rId3\" Type=\"" +
        kDocumentRelations + "/styles\" Target=\"styles.xml\"/>";
    if (anyStrings)
        workbookRels += std::string("<Relationship Id=\"rId4\" Type=\"") + kDocumentRelations +
                        "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    workbookRels += "</Relationships>";

    // The name stands in an attribute here and needs its quotes escaped; in the document
    // properties it stands between tags.
    const std::string name = EscapedUtf8(sheetName, true);
    const std::string workbook =
        std::string(kXmlDeclaration) +
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
        kDocumentRelations +
        "\"><fileVersion appName=\"xl\" lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/>"
        "<workbookPr defaultThemeVersion=\"124226\"/><bookViews><workbookView xWindow=\"240\" "
        "yWindow=\"15\" windowWidth=\"16095\" windowHeight=\"9660\"/></bookViews><sheets>"
        "<sheet name=\"" + name + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
        "<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";

    // The shared strings as the sheet: one stream when they are few, else their beginning (the
    // counts) before the items already compressed; beside the sheet's last pieces.
    std::future<Deflated> shared;
    if (anyStrings) {
        std::string beginning = std::string(kXmlDeclaration) +
                 "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"";
        AppendNumber(beginning, stringCells);
        beginning += "\" uniqueCount=\"";
        AppendNumber(beginning, strings.Size());
        beginning += "\">";
        // From here until shared.get() below, stringItems and stringCompressor belong to this
        // task; the code in between works only on the sheet's own text and compressor.
        shared = std::async(std::launch::async, [this, beginning = std::move(beginning)] {
            if (!stringCompressor.Started()) return DeflateText(beginning + stringItems + "</sst>", {}, true);
            if (!stringItems.empty()) stringCompressor.Add(std::move(stringItems));
            // The counts at the start of the part are known only when the last cell is in, so the
            // beginning is compressed as a piece of its own and set in front.
            return stringCompressor.Finish(DeflateText(beginning, {}, false), "</sst>");
        });
    }

    const std::string stamp =
        created.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toStdString();
    const std::string core =
        std::string(kXmlDeclaration) +
        "<cp:coreProperties "
        "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:creator></dc:creator>"
        "<cp:lastModifiedBy></cp:lastModifiedBy><dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
        stamp + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + stamp +
        "</dcterms:modified></cp:coreProperties>";
    const std::string app =
        std::string(kXmlDeclaration) +
        "<Properties "
        "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
        "<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity>"
        "<ScaleCrop>false</ScaleCrop><HeadingPairs><vt:vector size=\"2\" baseType=\"variant\">"
        "<vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant><vt:variant><vt:i4>1</vt:i4>"
        "</vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"1\" "
        "baseType=\"lpstr\"><vt:lpstr>" + EscapedUtf8(sheetName, false) +
        "</vt:lpstr></vt:vector></TitlesOfParts><Company></Company>"
        "<LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>"
        "<HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</AppVersion></Properties>";

    // The sheet: one stream when it is short; else its beginning (known only now: the range
    // used, the widths) as a piece of its own before the rows already compressed.
    const std::string beginning = SheetBeginning();
    const std::string end = std::string(firstRow < 0 ? "" : "</sheetData>") +
                            "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                            "header=\"0.3\" footer=\"0.3\"/></worksheet>";
    Deflated sheet;
    // No piece was handed over, so the whole sheet fits one text and one stream.
    if (!compressor.Started()) {
        sheet = DeflateText(beginning + text + end, {}, true);
    } else {
        // What is left of the rows is the last piece of the body; it may even be empty, as when
        // the last block filled a piece.
        compressor.Add(std::move(text));
        sheet = compressor.Finish(DeflateText(beginning, {}, false), end);
    }
    text = std::string();

    std::vector<ZipEntry> entries;
    // The small parts are compressed whole, each as a stream of its own.
    auto part = [](const std::string& s) { return DeflateText(s, {}, true); };
    entries.push_back({"[Content_Types].xml", part(types)});
    entries.push_back({"_rels/.rels", part(rootRels)});
    entries.push_back({"xl/_rels/workbook.xml.rels", part(workbookRels)});
    entries.push_back({"xl/worksheets/sheet1.xml", std::move(sheet)});
    entries.push_back({"xl/workbook.xml", part(workbook)});
    if (anyStrings) {
        // Waits for the task started above. Only then may the strings' memory be given back.
        entries.push_back({"xl/sharedStrings.xml", shared.get()});
        stringItems = std::string();
    }
    entries.push_back({"xl/theme/theme1.xml", part(kOfficeTheme)});
    entries.push_back({"xl/styles.xml", part(StylesPart())});
    entries.push_back({"docProps/core.xml", part(core)});
    entries.push_back({"docProps/app.xml", part(app)});

    QFile file(tempPath);
    const QString cannot = QStringLiteral("Nie można zapisać pliku ") + path + QStringLiteral(": ");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Fail(cannot + QString::fromUtf8(lxw_strerror(LXW_ERROR_CREATING_XLSX_FILE)));
        return false;
    }
    std::string directory;
    // The place where the next entry's header will stand. The directory records it, and readers
    // find the entries through the directory, so it must grow by exactly the bytes written.
    quint64 offset = 0;
    bool written = true;
    for (const ZipEntry& e : entries) {
        const std::string header = ZipHeader(0x04034b50, e, 0, false);
        directory += ZipHeader(0x02014b50, e, quint32(offset), true);
        written = written && file.write(header.data(), qint64(header.size())) == qint64(header.size()) &&
                  file.write(e.data.bytes.data(), qint64(e.data.bytes.size())) ==
                      qint64(e.data.bytes.size());
        offset += header.size() + e.data.bytes.size();
    }
    std::string closing;
    // The record that ends the package: the signature, two disk numbers, the number of entries
    // twice, the directory's size and place, and an empty comment. Readers look for it at the end
    // of the file first.
    PutLe(closing, 0x06054b50, 4);
    PutLe(closing, 0, 2);
    PutLe(closing, 0, 2);
    PutLe(closing, quint32(entries.size()), 2);
    PutLe(closing, quint32(entries.size()), 2);
    PutLe(closing, quint32(directory.size()), 4);
    PutLe(closing, quint32(offset), 4);
    PutLe(closing, 0, 2);
    directory += closing;
    written = written && file.write(directory.data(), qint64(directory.size())) == qint64(directory.size());
    // Sizes and places have 32 bits in this layout, so a package past 4 GiB could not be found
    // again by its directory and counts as a failed write.
    if (offset + directory.size() > 0xFFFFFFFFu) written = false;  // beyond a plain zip
    file.close();
    // close flushes what is still buffered, so an error such as a full disk may show only here.
    if (!written || file.error() != QFileDevice::NoError) {
        Fail(cannot + QString::fromUtf8(lxw_strerror(LXW_ERROR_ZIP_FILE_OPERATION)));
        return false;
    }
    return true;
}

bool PlainSheetWriter::Close() {
    Impl& d = *d_;
    // A second call repeats the outcome of the first. Otherwise the last block is written out, the
    // package made if nothing has failed, and PutInPlace either moves it to the target or removes
    // it.
    if (d.closed) return d.error.isEmpty();
    d.closed = true;
    d.FlushBlock();
    if (const QString missing = MissingFolderError(d.path); !missing.isEmpty()) d.Fail(missing);
    if (d.error.isEmpty()) d.WritePackage();
    return PutInPlace(d.tempPath, d.path, &d.error);
}

// ---- spreadsheet automation ------------------------------------------------------------------

namespace {

bool RangeOf(const QString& from, const QString& to, int* r1, int* c1, int* r2, int* c2) {
    // An empty second address means the single cell of the first. Corners in any order come out
    // sorted: "B3" and "A1" give rows 0 to 2 and columns 0 to 1. The outputs stay untouched when
    // an address does not parse.
    int ra = 0, ca = 0, rb = 0, cb = 0;
    if (!ParseCellAddress(from, &ra, &ca)) return false;
    if (!ParseCellAddress(to.isEmpty() ? from : to, &rb, &cb)) return false;
    *r1 = std::min(ra, rb);
    *r2 = std::max(ra, rb);
    *c1 = std::min(ca, cb);
    *c2 = std::max(ca, cb);
    return true;
}

QString FileStem(const QString& name) {
    QString s = name;
    // Makes a sheet's name fit for a file name: separators and other reserved characters become
    // "_", leading points go, since they would hide the file, and 100 characters are left at most,
    // with room for the time and the ending that Show adds.
    for (QChar& c : s)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32) c = u'_';
    s = s.trimmed();
    while (s.startsWith(u'.')) s.remove(0, 1);
    return s.isEmpty() ? QStringLiteral("Arkusz") : s.left(100);
}

}  // namespace

bool XlsAutomation::Start(const QString& sheetName) {
    // Begins a new sheet and forgets the cells, merges and widths of the one before. Nothing
    // touches the disk until Show; all calls in between only change the members cleared here.
    started_ = true;
    sheetName_ = sheetName.trimmed().isEmpty() ? QStringLiteral("Arkusz1") : sheetName.trimmed();
    cells_.clear();
    merges_.clear();
    fits_.clear();
    widths_.clear();
    return true;
}

void XlsAutomation::Ensure() {
    // Lets callers leave out Start; the sheet then gets the default name.
    if (!started_) Start();
}

XlsAutomation::Cell& XlsAutomation::At(int row, int column) {
    // operator[] adds an empty cell when none is there, so only writing methods use this; the
    // reading ones look in the map without changing it.
    return cells_[qMakePair(row, column)];
}

void XlsAutomation::WriteCell(int row, const QString& firstColumn, const QString& lastColumn,
                              bool bold, const QString& text) {
    Ensure();
    // Callers count rows from 1 and name columns by letters, while the cells are kept counted from
    // 0. An empty last column means a single cell; otherwise each column of the range gets the
    // same text, which matters once the range is merged, as the merge shows its first cell.
    const int c1 = ColumnIndex(firstColumn);
    const int c2 = lastColumn.trimmed().isEmpty() ? c1 : ColumnIndex(lastColumn);
    // A wrong address is passed over without a word, as in the other writing methods here.
    if (row < 1 || row > kSheetMaxRows || c1 < 0 || c2 < 0) return;
    for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c) {
        Cell& cell = At(row - 1, c);
        cell.value = text;
        cell.style.bold = bold;
        cell.style.fontSize = 10;
    }
}

void XlsAutomation::WriteBoxedCell(int row, const QString& column, const QString& text,
                                   int colour) {
    Ensure();
    const int c = ColumnIndex(column);
    if (row < 1 || row > kSheetMaxRows || c < 0) return;
    Cell& cell = At(row - 1, c);
    // Only the fill and the border are set, so bold or a font size given to the cell earlier
    // stays.
    cell.value = text;
    cell.style.fill = ColorFromBgr(colour);
    cell.style.border = true;
}

void XlsAutomation::MergeCells(const QString& fromCell, const QString& toCell) {
    Ensure();
    int r1, c1, r2, c2;
    if (!RangeOf(fromCell, toCell, &r1, &c1, &r2, &c2) || (r1 == r2 && c1 == c2)) return;
    // Earlier merges that touch the new range give way to it. A range that does not parse or is a
    // single cell has been ignored before that.
    merges_.erase(std::remove_if(merges_.begin(), merges_.end(),
                                 [&](const Range& m) {
                                     return m.r1 <= r2 && r1 <= m.r2 && m.c1 <= c2 && c1 <= m.c2;
                                 }),
                  merges_.end());
    merges_.append({r1, c1, r2, c2});
}

void XlsAutomation::WriteRow(int row, const QString& firstColumn, const QStringList& values) {
    Ensure();
    const int c1 = ColumnIndex(firstColumn);
    if (row < 1 || row > kSheetMaxRows || c1 < 0) return;
    // Sets the values and leaves the styles as they are; values that would go past the sheet's
    // last column are dropped.
    for (int i = 0; i < values.size() && c1 + i < kSheetMaxColumns; ++i)
        At(row - 1, c1 + i).value = values[i];
}

void XlsAutomation::WriteDate(int row, const QString& column, const QDate& date) {
    Ensure();
    const int c = ColumnIndex(column);
    if (row < 1 || row > kSheetMaxRows || c < 0) return;
    // An invalid date empties the cell's value, while its style stays.
    At(row - 1, c).value = date.isValid() ? QVariant(date) : QVariant();
}

void XlsAutomation::SetBorders(const QString& fromCell, const QString& toCell) {
    Ensure();
    int r1, c1, r2, c2;
    if (!RangeOf(fromCell, toCell, &r1, &c1, &r2, &c2)) return;
    // Cells without a value are made on the way, so that an empty cell of a table has its frame
    // too.
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) At(r, c).style.border = true;
}

void XlsAutomation::AutoFit(const QString& firstColumn, const QString& lastColumn) {
    Ensure();
    if (firstColumn.trimmed().isEmpty()) {
        // The pair of -1 stands for all columns in use. It is translated only in Show, when the
        // last column with content is known.
        fits_.append({-1, -1});
        return;
    }
    const int c1 = ColumnIndex(firstColumn);
    const int c2 = lastColumn.trimmed().isEmpty() ? c1 : ColumnIndex(lastColumn);
    if (c1 >= 0 && c2 >= 0) fits_.append({std::min(c1, c2), std::max(c1, c2)});
}

void XlsAutomation::SetColumnWidth(const QString& column, double width) {
    Ensure();
    const int c = ColumnIndex(column);
    if (c >= 0) widths_[c] = width;
}

QString XlsAutomation::Text(int row, int column) const {
    const auto it = cells_.constFind(qMakePair(row, column));
    if (it == cells_.cend()) return {};
    const QVariant& v = it->value;
    // A date is shown as "2024-01-15" and not in the form Qt would choose by itself; other values
    // are given as their plain text.
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

QString XlsAutomation::Text(const QString& cell) const {
    int r, c;
    return ParseCellAddress(cell, &r, &c) ? Text(r, c) : QString();
}

CellStyle XlsAutomation::Style(int row, int column) const {
    return cells_.value(qMakePair(row, column)).style;
}

bool XlsAutomation::IsMerged(const QString& fromCell, const QString& toCell) const {
    int r1, c1, r2, c2;
    if (!RangeOf(fromCell, toCell, &r1, &c1, &r2, &c2)) return false;
    // Only a merge with exactly these corners counts; a range that lies inside a larger merge
    // gives false.
    return std::any_of(merges_.cbegin(), merges_.cend(), [&](const Range& m) {
        return m.r1 == r1 && m.c1 == c1 && m.r2 == r2 && m.c2 == c2;
    });
}

bool XlsAutomation::Show() {
    Ensure();
    const QString folder = EnsureDataFolder(QStringLiteral("Exp"));
    // The file is named by the sheet and the time, such as "Faktury_20240131_101500.xlsx". When
    // that name is taken, "_2", "_3" and so on are tried, so an earlier export, perhaps still
    // open, is not overwritten.
    const QString stem = FileStem(sheetName_) + u'_' +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = ConfinedPath(folder, stem + QStringLiteral(".xlsx"));
    for (int k = 2; !path.isEmpty() && QFile::exists(path); ++k)
        path = ConfinedPath(folder, stem + QStringLiteral("_%1.xlsx").arg(k));
    if (path.isEmpty()) path = QDir(folder).filePath(QStringLiteral("Arkusz.xlsx"));

    SpreadsheetWriter w(path);
    w.AddSheet(sheetName_);
    auto inMerge = [&](int r, int c) {
        return std::any_of(merges_.cbegin(), merges_.cend(), [&](const Range& m) {
            return r >= m.r1 && r <= m.r2 && c >= m.c1 && c <= m.c2;
        });
    };
    // Cells under a merge are left out, and the merge itself takes its value and style from its
    // top left cell. Texts written to the other cells of a merge do not reach the file.
    for (auto it = cells_.cbegin(); it != cells_.cend(); ++it)
        if (!inMerge(it.key().first, it.key().second))
            w.WriteValue(it.key().first, it.key().second, it->value, it->style);
    for (const Range& m : merges_) {
        const Cell first = cells_.value(qMakePair(m.r1, m.c1));
        w.MergeRange(m.r1, m.c1, m.r2, m.c2, first.value, first.style);
    }
    for (auto it = widths_.cbegin(); it != widths_.cend(); ++it) w.SetColumnWidth(it.key(), *it);
    // Comes after the cells, whose widths it needs, and after the set widths, so a column named in
    // both ends up fitted.
    for (const auto& f : fits_) w.FitColumns(f.first < 0 ? 0 : f.first, f.second);
    if (!w.Close()) {
        ShowNotice(w.Error());
        return false;
    }
    // Changes only after a successful write; a failed one shows the writer's error and leaves the
    // last file's name as it was.
    lastFile_ = path;
    LStart(path);
    return true;
}

XlsAutomation& Xls() {
    // One object for the whole program, made at first use. The Xls functions below all work on it,
    // so a sheet begun by one caller is the one the next caller goes on with until Start is called
    // again.
    static XlsAutomation automation;
    return automation;
}

bool XlsStart(const QString& sheetName) { return Xls().Start(sheetName); }
void XlsWriteCell(int row, const QString& firstColumn, const QString& lastColumn, bool bold,
                  const QString& text) {
    Xls().WriteCell(row, firstColumn, lastColumn, bold, text);
}
void XlsWriteBoxedCell(int row, const QString& column, const QString& text, int colour) {
    Xls().WriteBoxedCell(row, column, text, colour);
}
void XlsMergeCells(const QString& fromCell, const QString& toCell) {
    Xls().MergeCells(fromCell, toCell);
}
bool XlsShow() { return Xls().Show(); }

// ---- reading: tables -------------------------------------------------------------------------

QString SheetTable::Cell(int row, int column) const {
    // Rows are only as long as their last value, and empty rows have no cells at all. Asking
    // beyond the end is thus normal and gives an empty text, as does a negative index, which is
    // also what bad column letters turn into.
    if (row < 0 || row >= rows.size() || column < 0) return {};
    const QStringList& r = rows[row];
    return column < r.size() ? r[column] : QString();
}

QString SheetTable::Cell(const QString& address) const {
    int r, c;
    return ParseCellAddress(address, &r, &c) ? Cell(r, c) : QString();
}

QString SheetTable::Cell(int row, const QString& columnLetters) const {
    return Cell(row, ColumnIndex(columnLetters));
}

const SheetTable* SpreadsheetData::Sheet(int index) const {
    // The index counts the file's sheets, not the tables read: with onlySheet set, sheetNames has
    // all names but sheets only one table. A sheet that was not read gives null.
    if (index < 0 || index >= sheetNames.size()) return nullptr;
    for (const SheetTable& s : sheets)
        if (s.name == sheetNames[index]) return &s;
    return nullptr;
}

namespace {

// What one read may hold: the cells of a sheet as its table gives them (every row up to its last
// value), per sheet and for all sheets of the file together.
constexpr qint64 kMaxSheetCells = 2'000'000;
constexpr qint64 kMaxFileCells = 4'000'000;

// Rows being filled cell by cell, kept sparse (only the values) until the table is made; empty
// cells before a value keep their place there. A sheet beyond the sheet's rows or columns or
// beyond the cell budget is refused with the reason.
class TableBuilder {
  public:
    // fileCells: the cells of the file's earlier sheets, counted on by this one.
    explicit TableBuilder(qint64* fileCells = nullptr) : fileCells_(fileCells) {}

    // False (with Error()) once the sheet is too large; nothing more is taken then.
    bool Set(int row, int column, const QString& value) {
        // After the first failure the answer stays false and the first reason is kept.
        if (!error_.isEmpty()) return false;
        if (row < 0 || row >= kSheetMaxRows)
            return Fail(QStringLiteral("za dużo wierszy (arkusz ma najwyżej %1)").arg(kSheetMaxRows));
        if (column < 0 || column >= kSheetMaxColumns)
            return Fail(
                QStringLiteral("za dużo kolumn (arkusz ma najwyżej %1)").arg(kSheetMaxColumns));
        // An empty value takes no memory and does not lengthen the row, so blank cells with a
        // format cost nothing from the budget.
        if (value.isEmpty()) return true;
        std::vector<std::pair<int, QString>>& r = rows_[row];
        // The row's length so far. The budget counts the places the finished table will have,
        // blanks included: a value at column 0 and then one at column 4 cost 1 and 4. So a single
        // value far to the right cannot ask for a huge row unnoticed.
        const int width = r.empty() ? 0 : r.back().first + 1;
        if (column >= width) {
            const qint64 added = column + 1 - width;
            cells_ += added;
            if (fileCells_) *fileCells_ += added;
            if (cells_ > kMaxSheetCells || (fileCells_ && *fileCells_ > kMaxFileCells))
                return Fail(QStringLiteral("arkusz jest za duży do odczytania (ponad %1 komórek)")
                                .arg(cells_ > kMaxSheetCells ? kMaxSheetCells : kMaxFileCells));
            r.emplace_back(column, value);
            return true;
        }
        // A cell that comes out of order falls inside the length already paid for. It is put in
        // its sorted place, or replaces the value of the same column.
        auto at = std::lower_bound(r.begin(), r.end(), column,
                                   [](const auto& cell, int c) { return cell.first < c; });
        if (at != r.end() && at->first == column)
            at->second = value;
        else
            r.insert(at, {column, value});
        return true;
    }
    QString Error() const { return error_; }

    SheetTable Finish(const QString& name) {
        SheetTable t;
        t.name = name;
        // Turns the sparse rows into full ones: missing rows become empty lists and missing cells
        // empty texts, so that an index into the table equals the place in the sheet. The builder
        // is empty afterwards.
        const int rowCount = rows_.empty() ? 0 : rows_.rbegin()->first + 1;
        t.rows.reserve(rowCount);
        for (const auto& [index, cells] : rows_) {
            while (t.rows.size() < index) t.rows.append(QStringList());
            QStringList row;
            row.reserve(cells.back().first + 1);
            for (const auto& [column, value] : cells) {
                while (row.size() < column) row.append(QString());
                row.append(value);
            }
            t.columnCount = std::max(t.columnCount, int(row.size()));
            t.rows.append(std::move(row));
        }
        rows_.clear();
        return t;
    }

  private:
    bool Fail(const QString& why) {
        error_ = why;
        // Gives the memory back at once; after a refusal the rows are of no use, and the reader is
        // about to stop.
        rows_.clear();
        return false;
    }
    std::map<int, std::vector<std::pair<int, QString>>> rows_;
    qint64 cells_ = 0;
    qint64* fileCells_;
    QString error_;
};

SpreadsheetData Refused(const QString& text) {
    SpreadsheetData d;
    d.error = text;
    return d;
}

bool FileReadable(const QString& path, QString* error) {
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) {
        *error = QStringLiteral("Nie znaleziono pliku ") + path;
        return false;
    }
    if (!fi.isReadable()) {
        *error = QStringLiteral("Brak dostępu do pliku ") + path;
        return false;
    }
    return true;
}

QString TimeSerialText(const QString& dateText, QChar sep) {
    // FreeXL gives dates as "YYYY-MM-DD", times as "HH:MM:SS" and both joined by a blank.
    double serial = 0;
    QString rest = dateText.trimmed();
    // A date is known by the hyphen at its fifth character; what follows it, or the whole text
    // without a date, is read as a time. "2024-01-15 12:00:00" gives 45306 + 0.5, so "45306,5"
    // with a comma as separator. A text that does not parse gives an empty one.
    if (rest.size() >= 10 && rest[4] == u'-') {
        const QDate d = QDate::fromString(rest.left(10), Qt::ISODate);
        if (!d.isValid()) return {};
        serial = DateToSerial(d);
        rest = rest.mid(10).trimmed();
    }
    if (!rest.isEmpty()) {
        const QTime t = QTime::fromString(rest, QStringLiteral("HH:mm:ss"));
        if (!t.isValid()) return {};
        serial += t.msecsSinceStartOfDay() / 86400000.0;
    }
    return SpreadsheetNumberText(serial, sep);
}

// ---- reading: .xls ---------------------------------------------------------------------------

QString FreeXlError(int code) {
    // Sorts FreeXL's many codes into a few reasons a user can act on; codes not listed here are
    // told as a file that is not a proper .xls workbook.
    switch (code) {
        case FREEXL_FILE_NOT_FOUND:
            return QStringLiteral("nie można otworzyć pliku");
        case FREEXL_INSUFFICIENT_MEMORY:
            return QStringLiteral("za mało pamięci");
        case FREEXL_UNSUPPORTED_CHARSET:
        case FREEXL_INVALID_CHARACTER:
            return QStringLiteral("nieobsługiwana strona kodowa tekstów");
        case FREEXL_CRAFTED_FILE:
            return QStringLiteral("plik jest uszkodzony lub spreparowany");
        default:
            return QStringLiteral("plik nie jest poprawnym skoroszytem Excel (.xls)");
    }
}

constexpr qint64 kMaxXlsFile = 256ll * 1024 * 1024;

// The compound file an .xls workbook lives in, checked before the workbook library sees it: the
// header, the sector allocation table and its index, the directory and the chain of every stream
// must stay inside the file, without loops, with names inside their slots, and the workbook
// stream must be there. The library trusts all of these.
class CompoundFileCheck {
  public:
    explicit CompoundFileCheck(const QByteArray& file) : f_(file) {}

    bool Run(QString* error) {
        // The order is fixed: the header gives the sector size and count, the allocation table
        // needs both, and the directory and the streams are followed through that table. The first
        // step that fails ends the check with its reason.
        if (!Header() || !Fat() || !Directory() || !Streams()) {
            *error = QStringLiteral("plik jest uszkodzony lub spreparowany (") + why_ + u')';
            return false;
        }
        return true;
    }

  private:
    // Reserved numbers of the compound file format. kFree and kNoStream have the same value but
    // stand in different places: one marks an unused sector in a table, the other a missing link
    // between directory entries.
    static constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD,
                             kDifatSector = 0xFFFFFFFC, kNoStream = 0xFFFFFFFF;

    bool Fail(const char* why) {
        why_ = QString::fromUtf8(why);
        return false;
    }
    quint16 U16(qint64 at) const {
        // Little-endian, and without a look at the file's end: callers first make sure that the
        // header or the whole sector is there.
        return quint16(uchar(f_[at])) | quint16(uchar(f_[at + 1])) << 8;
    }
    quint32 U32(qint64 at) const {
        return quint32(U16(at)) | quint32(U16(at + 2)) << 16;
    }
    // The header takes up the room of one sector, so with 512 bytes each, sector 0 begins at 512
    // and sector 2 at 1536.
    qint64 SectorOffset(quint32 sector) const { return (qint64(sector) + 1) * sectorSize_; }

    bool Header() {
        if (f_.size() < 512 || !f_.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            return Fail("brak nagłówka pliku złożonego");
        const quint16 major = U16(0x1A), shift = U16(0x1E), miniShift = U16(0x20);
        if (U16(0x1C) != 0xFFFE) return Fail("niepoprawny porządek bajtów");
        // Only the two layouts in use pass: version 3 with sectors of 512 bytes and version 4 with
        // 4096. The later arithmetic relies on the size being one of these.
        if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)))
            return Fail("niepoprawny rozmiar sektora");
        if (miniShift != 6 || U32(0x38) != 4096) return Fail("niepoprawny rozmiar minisektora");
        sectorSize_ = qint64(1) << shift;
        // Rounds up, so that a last sector cut short still counts: a file of 1500 bytes with
        // sectors of 512 has 988 behind the header, which makes 2 sectors, the second with 476
        // bytes.
        sectorCount_ = (f_.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_;
        if (f_.size() < sectorSize_ || sectorCount_ <= 0) return Fail("plik jest ucięty");
        fatSectors_ = U32(0x2C);
        // A table cannot have more sectors than the file, and this bound also keeps the reserve in
        // Fat within reason.
        if (fatSectors_ == 0 || fatSectors_ > sectorCount_) return Fail("niepoprawna tablica FAT");
        return true;
    }

    bool SectorInFile(quint32 s) const { return qint64(s) < sectorCount_; }
    // The bytes of a sector, which may end early at a file not padded to whole sectors.
    qint64 SectorBytes(quint32 s) const {
        return std::min<qint64>(sectorSize_, f_.size() - SectorOffset(s));
    }

    bool Fat() {
        // The allocation table's own sectors: 109 in the header, the rest in the index chain.
        QList<quint32> fatList;
        for (int i = 0; i < 109 && quint32(fatList.size()) < fatSectors_; ++i)
            fatList << U32(0x4C + 4 * i);
        quint32 difat = U32(0x44);
        const quint32 difatCount = U32(0x48);
        // An index sector holds as many numbers as fit, less the last one, which names the next
        // index sector: 127 for 512 bytes.
        const qint64 perDifat = sectorSize_ / 4 - 1;
        for (quint32 k = 0; quint32(fatList.size()) < fatSectors_; ++k) {
            // The stated count of index sectors bounds the loop, so an index that points back to
            // itself ends here too.
            if (k >= difatCount || !SectorInFile(difat) || SectorBytes(difat) < sectorSize_)
                return Fail("niepoprawny indeks tablicy FAT");
            const qint64 at = SectorOffset(difat);
            for (qint64 i = 0; i < perDifat && quint32(fatList.size()) < fatSectors_; ++i)
                fatList << U32(at + 4 * i);
            difat = U32(at + 4 * perDifat);
        }
        fat_.reserve(qsizetype(fatSectors_ * (sectorSize_ / 4)));
        QSet<quint32> seen;
        for (quint32 s : fatList) {
            // A sector listed twice is refused as well, since it would describe two parts of the
            // file by the same numbers.
            if (!SectorInFile(s) || SectorBytes(s) < sectorSize_ || seen.contains(s))
                return Fail("sektor tablicy FAT poza plikiem");
            seen.insert(s);
            const qint64 at = SectorOffset(s);
            for (qint64 i = 0; i < sectorSize_ / 4; ++i) fat_.push_back(U32(at + 4 * i));
        }
        return true;
    }

    // The sectors of a chain in order; false when it leaves the file or the table, or loops.
    bool Chain(quint32 start, std::vector<quint32>* out, const std::vector<quint32>& table,
               qint64 limit) {
        // Follows the links from start to the end mark. Each sector may come once, so the walk
        // takes at most as many steps as the table has entries. limit is the number of sectors
        // that really exist, as the table can be longer. A start that is already the end mark
        // gives an empty chain and true.
        out->clear();
        std::vector<bool> seen(table.size(), false);
        for (quint32 s = start; s != kEnd;) {
            if (s >= table.size() || qint64(s) >= limit) return Fail("łańcuch sektorów poza plikiem");
            if (seen[s]) return Fail("zapętlony łańcuch sektorów");
            seen[s] = true;
            out->push_back(s);
            s = table[s];
            // Inside a chain the next number must be a sector or the end mark. A link to a free
            // sector, or to one the tables use themselves, means that the chain is broken.
            if (s == kFree || s == kFatSector || s == kDifatSector)
                return Fail("przerwany łańcuch sektorów");
        }
        return true;
    }

    // The fields of a directory entry that the checks need; left, right and child are indexes of
    // other entries.
    struct Entry {
        QString name;
        quint8 type = 0;
        quint32 left = kNoStream, right = kNoStream, child = kNoStream;
        quint32 start = 0;
        quint64 size = 0;
    };

    bool Directory() {
        std::vector<quint32> chain;
        if (!Chain(U32(0x30), &chain, fat_, sectorCount_)) return false;
        if (chain.empty()) return Fail("brak katalogu");
        for (quint32 s : chain) {
            if (SectorBytes(s) < sectorSize_) return Fail("ucięty katalog");
            // Each entry takes 128 bytes, so a sector of 512 holds 4 of them.
            for (qint64 at = SectorOffset(s); at < SectorOffset(s) + sectorSize_; at += 128) {
                Entry e;
                const quint16 nameBytes = U16(at + 0x40);
                e.type = quint8(f_[at + 0x42]);
                if (e.type == 0) {
                    // Unused entries are kept as well, because the links between entries count all
                    // places; leaving one out would shift each index behind it.
                    entries_.push_back(e);
                    continue;
                }
                if (nameBytes > 64 || nameBytes % 2 != 0 || nameBytes < 2)
                    return Fail("nazwa w katalogu dłuższa niż jej miejsce");
                if (e.type != 1 && e.type != 2 && e.type != 5)
                    return Fail("nieznany rodzaj wpisu katalogu");
                if (quint8(f_[at + 0x43]) > 1) return Fail("niepoprawny wpis katalogu");
                // The stated length includes the closing zero, which the loop leaves out: "Book"
                // is stated as 10 bytes and gives 4 characters.
                for (int i = 0; i + 2 < nameBytes; i += 2) e.name += QChar(U16(at + i));
                e.left = U32(at + 0x44);
                e.right = U32(at + 0x48);
                e.child = U32(at + 0x4C);
                e.start = U32(at + 0x74);
                e.size = U32(at + 0x78);
                // The upper half of the size has a meaning only in version 4; in the other version
                // these bytes are not to be relied on and are ignored.
                if (sectorSize_ == 4096) e.size |= quint64(U32(at + 0x7C)) << 32;
                entries_.push_back(e);
            }
        }
        if (entries_.empty() || entries_[0].type != 5) return Fail("brak wpisu głównego katalogu");
        // The tree of names: every link to an entry that is there, each entry reached once.
        std::vector<bool> seen(entries_.size(), false);
        // Walks the tree with a list of its own instead of recursion, so a very deep tree cannot
        // use up the stack. An entry reached twice means a loop or two parents, and both are
        // refused.
        std::vector<quint32> todo{0};
        while (!todo.empty()) {
            const quint32 i = todo.back();
            todo.pop_back();
            if (i >= entries_.size() || entries_[i].type == 0)
                return Fail("wpis katalogu wskazuje poza katalog");
            if (seen[i]) return Fail("zapętlony katalog");
            seen[i] = true;
            for (quint32 next : {entries_[i].left, entries_[i].right, entries_[i].child})
                if (next != kNoStream) todo.push_back(next);
        }
        return true;
    }

    bool Streams() {
        const Entry& root = entries_[0];
        std::vector<quint32> rootChain, miniFat, chain;
        if (root.size > 0 && !Chain(root.start, &rootChain, fat_, sectorCount_)) return false;
        // The root entry's stream holds the mini stream that small streams are cut from. It must
        // be covered by its chain, since miniSectors below is worked out from the stated size.
        if (quint64(rootChain.size()) * quint64(sectorSize_) < root.size)
            return Fail("ucięty strumień minisektorów");
        std::vector<quint32> miniTable;
        if (U32(0x40) > 0) {
            if (!Chain(U32(0x3C), &miniFat, fat_, sectorCount_)) return false;
            for (quint32 s : miniFat) {
                if (SectorBytes(s) < sectorSize_) return Fail("ucięta tablica minisektorów");
                for (qint64 i = 0; i < sectorSize_ / 4; ++i)
                    miniTable.push_back(U32(SectorOffset(s) + 4 * i));
            }
        }
        const qint64 miniSectors = qint64(root.size / 64);
        bool workbook = false;
        for (const Entry& e : entries_) {
            if (e.type != 2) continue;
            // A size beyond the largest file accepted cannot be true, and the later sums stay
            // small with it.
            if (e.size > quint64(kMaxXlsFile)) return Fail("strumień większy niż plik");
            const QString name = e.name.toLower();
            // "Workbook" is the stream of the newer .xls versions and "Book" that of the older
            // ones; one of them must be there.
            if (name == u"workbook" || name == u"book") workbook = true;
            if (e.size == 0) continue;
            // A small stream lives in the mini stream, when the file has one; writers that keep
            // no mini stream put it in whole sectors.
            if (e.size < 4096 && root.size > 0 && !miniTable.empty()) {
                if (!Chain(e.start, &chain, miniTable, miniSectors)) return false;
                if (quint64(chain.size()) * 64 < e.size) return Fail("ucięty strumień");
            } else {
                if (!Chain(e.start, &chain, fat_, sectorCount_)) return false;
                quint64 bytes = 0;
                // Counts the bytes really present, so a last sector cut short is worth only what
                // the file holds of it.
                for (quint32 s : chain) bytes += quint64(SectorBytes(s));
                if (bytes < e.size) return Fail("ucięty strumień");
            }
        }
        if (!workbook) return Fail("brak strumienia skoroszytu");
        return true;
    }

    const QByteArray& f_;
    QString why_;
    qint64 sectorSize_ = 512, sectorCount_ = 0;
    quint32 fatSectors_ = 0;
    std::vector<quint32> fat_;
    std::vector<Entry> entries_;
};

// What the reader process sends: one tag byte, then its fields.
enum XlsRecord : char {
    kXlsError = 'E',     // qint32 FreeXL code
    kXlsPassword = 'P',  // the workbook is protected by a password
    kXlsSheet = 'N',     // quint32 length, the sheet's name (UTF-8)
    kXlsCells = 'S',     // quint32 sheet: the cells of that sheet follow
    kXlsCell = 'C',      // quint32 row, quint32 column, quint8 FreeXL type, then the value
    kXlsDone = 'D',
};

constexpr int kXlsSeconds = 60;              // the reader's time, on the clock and on the CPU
constexpr qint64 kXlsMemory = 1ll << 30;     // the memory the reader may take on top of its start
constexpr qint64 kXlsOutput = 256ll << 20;   // what it may send

// The reader process: FreeXL over the file, every value sent through the pipe. Only plain
// system calls and the library here; the process ends with _exit.
class XlsWriter {
  public:
    // Buffers up to 64 KiB, so that each small field does not cost a system call. The fields go
    // out in the machine's own byte order, which does no harm between two processes of one program
    // on one machine.
    explicit XlsWriter(int fd) : fd_(fd) {}
    ~XlsWriter() { Flush(); }
    void Byte(char c) { Put(&c, 1); }
    void U32(quint32 v) { Put(&v, 4); }
    void Bytes(const char* text) {
        // A null text is sent as one of length 0, so the receiver needs no case of its own for it.
        const size_t n = text ? strlen(text) : 0;
        U32(quint32(n));
        Put(text, n);
    }
    void Put(const void* p, size_t n) {
        const char* c = static_cast<const char*>(p);
        while (n > 0) {
            if (used_ == sizeof buffer_) Flush();
            const size_t k = std::min(n, sizeof buffer_ - used_);
            memcpy(buffer_ + used_, c, k);
            used_ += k;
            c += k;
            n -= k;
        }
    }
    void Flush() {
        size_t done = 0;
        while (done < used_) {
            const ssize_t k = write(fd_, buffer_ + done, used_ - done);
            if (k < 0 && errno == EINTR) continue;
            // When the pipe cannot be written the process ends at once with status 3, without
            // cleaning up; any status but 0 counts as a failed read in ReadXls.
            if (k <= 0) _exit(3);
            done += size_t(k);
        }
        used_ = 0;
    }

  private:
    int fd_;
    char buffer_[64 * 1024];
    size_t used_ = 0;
};

// Sends the workbook as a stream of tagged records: a name for each sheet, the cells behind the
// name of each sheet wanted, and kXlsDone at the end. A failure in the middle sends kXlsError,
// which makes the receiver drop what it has. The order of the fields here must match the loop in
// ReadXls.
[[noreturn]] void RunXlsReader(const char* path, int onlySheet, int fd) {
    {
        XlsWriter out(fd);
        const void* handle = nullptr;
        int rc = freexl_open(path, &handle);
        auto fail = [&](int code) {
            out.Byte(kXlsError);
            const qint32 c = code;
            out.Put(&c, 4);
            out.Flush();
            // Status 0, because the error has been told through the pipe and the process itself
            // worked as it should.
            _exit(0);
        };
        if (rc != FREEXL_OK) fail(rc);
        unsigned int info = 0;
        if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
            info == FREEXL_BIFF_OBFUSCATED) {
            out.Byte(kXlsPassword);
            out.Flush();
            _exit(0);
        }
        unsigned int sheetCount = 0;
        rc = freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount);
        if (rc != FREEXL_OK) fail(rc);
        for (unsigned int s = 0; s < sheetCount && s < 65535; ++s) {
            const char* name = nullptr;
            rc = freexl_get_worksheet_name(handle, (unsigned short)s, &name);
            if (rc != FREEXL_OK) fail(rc);
            out.Byte(kXlsSheet);
            out.Bytes(name);
            // The names go out for all sheets, so the caller gets the full list; only the cells of
            // the other sheets are skipped.
            if (onlySheet >= 0 && int(s) != onlySheet) continue;
            rc = freexl_select_active_worksheet(handle, (unsigned short)s);
            if (rc != FREEXL_OK) fail(rc);
            unsigned int rows = 0;
            unsigned short columns = 0;
            rc = freexl_worksheet_dimensions(handle, &rows, &columns);
            if (rc != FREEXL_OK) fail(rc);
            out.Byte(kXlsCells);
            out.U32(s);
            for (unsigned int r = 0; r < rows; ++r) {
                for (unsigned short c = 0; c < columns; ++c) {
                    FreeXL_CellValue v;
                    rc = freexl_get_cell_value(handle, r, c, &v);
                    if (rc != FREEXL_OK) fail(rc);
                    // Empty cells are not sent. The receiver gets each cell's row and column, so
                    // it needs nothing in their place.
                    if (v.type == FREEXL_CELL_NULL) continue;
                    out.Byte(kXlsCell);
                    out.U32(r);
                    out.U32(c);
                    const quint8 type = quint8(v.type);
                    out.Put(&type, 1);
                    switch (v.type) {
                        case FREEXL_CELL_INT: {
                            const qint32 i = v.value.int_value;
                            out.Put(&i, 4);
                            break;
                        }
                        case FREEXL_CELL_DOUBLE:
                            out.Put(&v.value.double_value, 8);
                            break;
                        case FREEXL_CELL_TEXT:
                        case FREEXL_CELL_SST_TEXT:
                        case FREEXL_CELL_DATE:
                        case FREEXL_CELL_DATETIME:
                        case FREEXL_CELL_TIME:
                            out.Bytes(v.value.text_value);
                            break;
                        // A type without a known value is sent as its tag alone; the receiver
                        // reads no value for it either, and the two stay in step.
                        default:
                            break;
                    }
                }
            }
        }
        out.Byte(kXlsDone);
        // The handle is left to the end of the process.
    }
    // _exit leaves out the exit handlers and the flushing of buffers copied from the parent by
    // fork, which would otherwise be run or written twice.
    _exit(0);
}

// Reads what the reader process sends, within the limits.
class XlsReceiver {
  public:
    XlsReceiver(int fd, QElapsedTimer* clock) : fd_(fd), clock_(clock) {}

    // false at the end of the output; *failure when a limit stopped it.
    bool Need(qint64 n, QString* failure) {
        // Makes sure that n bytes lie unread in the buffer. The fields are then taken by Byte,
        // U32, Double and Take, which do not check for themselves, so each of them needs a Need
        // before it. A false answer with an empty failure means that the sender stopped too early.
        while (buffer_.size() - at_ < n) {
            if (at_ > 0) {
                // What has been used is cut off only when more must be read, not after each field,
                // which would move the buffer for every cell.
                buffer_.remove(0, at_);
                at_ = 0;
            }
            const qint64 left = qint64(kXlsSeconds) * 1000 - clock_->elapsed();
            if (left <= 0) {
                *failure = QStringLiteral("odczyt pliku trwał zbyt długo");
                return false;
            }
            pollfd p{fd_, POLLIN, 0};
            // Waits a second at most, then goes round again to look at the clock, so the time
            // limit holds even when the other side sends nothing at all.
            const int ready = poll(&p, 1, int(std::min<qint64>(left, 1000)));
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return false;
            if (ready == 0) continue;
            char chunk[64 * 1024];
            const ssize_t k = read(fd_, chunk, sizeof chunk);
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) return false;
            received_ += k;
            // Counts all bytes ever received, not those in the buffer, so the limit holds for the
            // whole conversation.
            if (received_ > kXlsOutput) {
                *failure = QStringLiteral("plik jest za duży do odczytania");
                return false;
            }
            buffer_.append(chunk, qsizetype(k));
        }
        return true;
    }
    char Byte() { return buffer_[at_++]; }
    quint32 U32() {
        quint32 v;
        memcpy(&v, buffer_.constData() + at_, 4);
        at_ += 4;
        return v;
    }
    double Double() {
        double v;
        memcpy(&v, buffer_.constData() + at_, 8);
        at_ += 8;
        return v;
    }
    QByteArray Take(qint64 n) {
        const QByteArray b = buffer_.mid(at_, qsizetype(n));
        at_ += n;
        return b;
    }

  private:
    int fd_;
    QElapsedTimer* clock_;
    QByteArray buffer_;
    qint64 at_ = 0;
    qint64 received_ = 0;
};

}  // namespace

SpreadsheetData ReadXls(const QString& path, const SpreadsheetReadOptions& options) {
    QString error;
    if (!FileReadable(path, &error)) return Refused(error);
    const QString prefix = QStringLiteral("Nie można odczytać pliku %1: ").arg(path);
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return Refused(prefix + f.errorString());
        // The size is tested before the file is read into memory. The bytes are needed for the
        // structure check alone and are released at the end of the block, before the reader
        // process starts.
        if (f.size() > kMaxXlsFile) return Refused(prefix + QStringLiteral("plik jest za duży"));
        const QByteArray bytes = f.readAll();
        if (!CompoundFileCheck(bytes).Run(&error)) return Refused(prefix + error);
    }

    // The library runs in a process of its own: a crash, a loop or a runaway allocation there
    // ends that process only, and the file is refused.
    const QByteArray file = QFile::encodeName(path);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return Refused(prefix + QStringLiteral("nie można uruchomić odczytu pliku"));
    rlimit memory = {};
    const bool limitMemory = !kUnderAddressSanitizer && getrlimit(RLIMIT_AS, &memory) == 0;
    qint64 used = 0;
    if (limitMemory) {
        // The first number of statm is the process's address space in pages. The child starts with
        // a copy of it, so its limit must be set on top: with 300 MiB in use the child may reach
        // 1324 MiB.
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (statm.open(QIODevice::ReadOnly))
            used = statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
    }
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return Refused(prefix + QStringLiteral("nie można uruchomić odczytu pliku"));
    }
    if (child == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            // The standard streams go to /dev/null, so messages of the library do not mix with the
            // program's own output.
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // The soft limit ends the process with a signal after 60 seconds of CPU time; the hard one
        // follows a second later.
        const rlimit cpu = {rlim_t(kXlsSeconds), rlim_t(kXlsSeconds + 1)};
        setrlimit(RLIMIT_CPU, &cpu);
        const rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);
        // The reader has nothing to write but its pipe, which this limit does not touch; a regular
        // file cannot grow.
        setrlimit(RLIMIT_FSIZE, &none);
        if (limitMemory && used > 0) {
            rlimit as = {rlim_t(used + kXlsMemory), rlim_t(used + kXlsMemory)};
            // A hard limit cannot be raised above the one inherited, and setrlimit would refuse
            // the whole request.
            if (memory.rlim_max != RLIM_INFINITY && as.rlim_max > memory.rlim_max)
                as.rlim_cur = as.rlim_max = memory.rlim_max;
            setrlimit(RLIMIT_AS, &as);
        }
        RunXlsReader(file.constData(), options.onlySheet, fds[1]);
    }
    // The parent has to close its copy of the writing end. While it is open, read never reports
    // the end of the data, and a child that died would be noticed only when the time runs out.
    close(fds[1]);
    // Ends and collects the child on each way out of the function, so that no return leaves a
    // process running or a zombie behind. The status is read after Finish by the main path.
    struct Reaper {
        pid_t pid;
        int fd;
        bool done = false;
        int status = 0;
        void Finish(bool kill) {
            if (done) return;
            // The parameter hides the system call's name, hence the leading colons.
            if (kill) ::kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            done = true;
        }
        ~Reaper() {
            Finish(true);
            close(fd);
        }
    } reaper{child, fds[0]};

    QElapsedTimer clock;
    clock.start();
    XlsReceiver in(fds[0], &clock);
    const QChar sep = options.decimalSeparator;
    SpreadsheetData data;
    qint64 fileCells = 0;
    std::unique_ptr<TableBuilder> table;
    QString tableName;
    QString failure;
    // Files the table being filled, if there is one, under its sheet's name. Called when the next
    // sheet's cells begin and at the end.
    auto closeTable = [&] {
        if (table) data.sheets << table->Finish(tableName);
        table.reset();
    };
    // The common way out for a bad or stopped conversation: the child is killed first, then the
    // limit's own reason is given, or the general one when the output merely ended or made no
    // sense.
    auto broken = [&] {
        reaper.Finish(true);
        return Refused(prefix + (failure.isEmpty()
                                     ? QStringLiteral("plik jest uszkodzony lub spreparowany "
                                                      "i nie może zostać odczytany")
                                     : failure));
    };
    // Takes one record per turn until kXlsDone. Each field is asked for with Need before it is
    // read, and an unknown tag, or a cell before any sheet, breaks off. Nothing already read is
    // returned after a failure.
    for (;;) {
        if (!in.Need(1, &failure)) return broken();
        const char tag = in.Byte();
        if (tag == kXlsDone) break;
        if (tag == kXlsError) {
            if (!in.Need(4, &failure)) return broken();
            reaper.Finish(true);
            return Refused(prefix + FreeXlError(qint32(in.U32())));
        }
        if (tag == kXlsPassword) {
            reaper.Finish(true);
            return Refused(prefix + QStringLiteral("plik jest zabezpieczony hasłem"));
        }
        if (tag == kXlsSheet) {
            if (!in.Need(4, &failure)) return broken();
            const quint32 n = in.U32();
            // The length comes from the child and is not tested by itself; a false one ends in the
            // limit on output or on time.
            if (!in.Need(n, &failure)) return broken();
            data.sheetNames << QString::fromUtf8(in.Take(n));
        } else if (tag == kXlsCells) {
            if (!in.Need(4, &failure)) return broken();
            const quint32 s = in.U32();
            // Cells must belong to the sheet named last: with three names received, only sheet 2
            // is accepted.
            if (s + 1 != quint32(data.sheetNames.size())) return broken();
            closeTable();
            table = std::make_unique<TableBuilder>(&fileCells);
            tableName = data.sheetNames.last();
        } else if (tag == kXlsCell && table) {
            // Two numbers of 4 bytes and the type's single byte, the part that all cells have in
            // common.
            if (!in.Need(9, &failure)) return broken();
            const quint32 r = in.U32(), c = in.U32();
            const quint8 type = quint8(in.Byte());
            QString text;
            switch (type) {
                case FREEXL_CELL_INT:
                    if (!in.Need(4, &failure)) return broken();
                    text = QString::number(qint32(in.U32()));
                    break;
                case FREEXL_CELL_DOUBLE:
                    if (!in.Need(8, &failure)) return broken();
                    text = SpreadsheetNumberText(in.Double(), sep);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    if (!in.Need(4, &failure)) return broken();
                    const quint32 n = in.U32();
                    if (!in.Need(n, &failure)) return broken();
                    text = QString::fromUtf8(in.Take(n));
                    // FreeXL gives dates and times as texts; they are turned back into serial
                    // numbers, so both Excel formats give a date cell in the same form.
                    if (type != FREEXL_CELL_TEXT && type != FREEXL_CELL_SST_TEXT)
                        text = TimeSerialText(text, sep);
                    break;
                }
                default:
                    break;
            }
            // The comparison is made on the unsigned numbers before they become int, where a huge
            // one would turn negative.
            if (r >= quint32(kSheetMaxRows) || c >= quint32(kSheetMaxColumns) ||
                !table->Set(int(r), int(c), text)) {
                failure = table->Error().isEmpty() ? QStringLiteral("komórka poza arkuszem")
                                                   : table->Error();
                return broken();
            }
        } else {
            return broken();
        }
    }
    reaper.Finish(false);
    // A child that sent everything but then failed or was stopped by a limit is not trusted: its
    // result is dropped although kXlsDone arrived.
    if (!WIFEXITED(reaper.status) || WEXITSTATUS(reaper.status) != 0) return broken();
    closeTable();
    return data;
}

// ---- reading: .xlsx --------------------------------------------------------------------------

namespace {

constexpr zip_uint64_t kMaxPartSize = 512ull * 1024 * 1024;

class ZipPackage {
  public:
    explicit ZipPackage(const QString& path) {
        int err = 0;
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
        if (!zip_) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, err);
            error_ = QString::fromUtf8(zip_error_strerror(&ze));
            zip_error_fini(&ze);
        }
    }
    ~ZipPackage() {
        // zip_discard closes the archive without trying to write changes, which fits a package
        // opened for reading only.
        if (zip_) zip_discard(zip_);
    }
    bool ok() const { return zip_; }
    QString error() const { return error_; }
    bool Has(const QString& name) const { return Locate(name) >= 0; }
    // The part's bytes; false with error() when it is missing or cannot be read whole.
    bool Read(const QString& name, QByteArray* out) {
        const zip_int64_t index = Locate(name);
        if (index < 0) {
            error_ = QStringLiteral("brak części ") + name;
            return false;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        // The size must be known and within the limit before a buffer of that size is made.
        if (zip_stat_index(zip_, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            st.size > kMaxPartSize) {
            error_ = QStringLiteral("niepoprawna część ") + name;
            return false;
        }
        zip_file_t* f = zip_fopen_index(zip_, zip_uint64_t(index), 0);
        if (!f) {
            error_ = QStringLiteral("nie można otworzyć części %1 (%2)")
                         .arg(name, QString::fromUtf8(zip_strerror(zip_)));
            return false;
        }
        out->resize(qsizetype(st.size));
        zip_int64_t got = 0;
        while (zip_uint64_t(got) < st.size) {
            const zip_int64_t n = zip_fread(f, out->data() + got, st.size - zip_uint64_t(got));
            if (n <= 0) break;
            got += n;
        }
        char probe;
        // One more read must find the end. A byte more means that the part is longer than the
        // package states, and a negative answer is a read error; either makes the part a damaged
        // one.
        const bool extra = zip_uint64_t(got) == st.size && zip_fread(f, &probe, 1) != 0;
        const bool bad = zip_uint64_t(got) != st.size || extra;
        if (bad)
            error_ = QStringLiteral("uszkodzona część %1 (%2)")
                         .arg(name, QString::fromUtf8(zip_file_strerror(f)));
        zip_fclose(f);
        return !bad;
    }

  private:
    zip_int64_t Locate(const QString& name) const {
        if (!zip_) return -1;
        const QByteArray n = name.toUtf8();
        // The exact name goes first, so that a package with two names differing in case gives the
        // right one; only then is the case ignored, for packages that write names carelessly.
        zip_int64_t i = zip_name_locate(zip_, n.constData(), 0);
        if (i < 0) i = zip_name_locate(zip_, n.constData(), ZIP_FL_NOCASE);
        return i;
    }
    zip_t* zip_ = nullptr;
    QString error_;
};

// OOXML writes characters XML cannot carry as _xHHHH_.
QString DecodeOoxmlEscapes(const QString& s) {
    if (!s.contains(QStringLiteral("_x"))) return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Exactly four hexadecimal digits between "_x" and "_" are taken: "_x000D_" becomes a
        // carriage return. "_x005F_x0041_" gives "_" and goes on behind the escape, so the rest
        // stays and the result is the literal text "_x0041_".
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            bool ok = false;
            const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Joins a relationship target to the folder of the part that names it.
QString ResolvePart(const QString& fromPart, const QString& target) {
    // A target with a leading slash counts from the package's root, any other from the folder of
    // the naming part: "worksheets/sheet1.xml" named by "xl/workbook.xml" becomes
    // "xl/worksheets/sheet1.xml".
    if (target.startsWith(u'/')) return QDir::cleanPath(target.mid(1));
    const qsizetype slash = fromPart.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : fromPart.left(slash + 1);
    return QDir::cleanPath(folder + target);
}

QString RelsOf(const QString& part) {
    // The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels".
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

QString XmlFault(const QString& part, const QXmlStreamReader& x) {
    return QStringLiteral("błąd XML w części %1, wiersz %2: %3")
        .arg(part)
        .arg(x.lineNumber())
        .arg(x.errorString());
}

struct Relationship {
    QString type, target;
};

bool ReadRelationships(ZipPackage& zip, const QString& relsPart, QHash<QString, Relationship>* out,
                       QString* error) {
    QByteArray bytes;
    if (!zip.Read(relsPart, &bytes)) {
        *error = zip.error();
        return false;
    }
    QXmlStreamReader x(bytes);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"Relationship") {
            const auto a = x.attributes();
            // Kept by their Id, the name under which the workbook refers to its sheets; a repeated
            // Id keeps the last target.
            out->insert(a.value(QLatin1String("Id")).toString(),
                        {a.value(QLatin1String("Type")).toString(),
                         a.value(QLatin1String("Target")).toString()});
        }
    }
    if (x.hasError()) {
        *error = XmlFault(relsPart, x);
        return false;
    }
    return true;
}

// The text of <si> or <is>: its <t>, or the <t> of each run, phonetic runs left out.
QString ReadStringItem(QXmlStreamReader& x) {
    QString text;
    // Remembers whether the item is an si or an is, so that one loop serves both and stops at the
    // right closing tag. Formatted texts come as several runs, whose pieces are joined; phonetic
    // counts the open rPh elements whose texts are reading aids.
    const QString end = x.name().toString();
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"rPh")
                ++phonetic;
            else if (x.name() == u"t" && !phonetic)
                text += x.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (x.isEndElement()) {
            if (x.name() == u"rPh")
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return DecodeOoxmlEscapes(text);
}

bool ReadSharedStrings(ZipPackage& zip, const QString& part, QStringList* out, QString* error) {
    QByteArray bytes;
    if (!zip.Read(part, &bytes)) {
        *error = zip.error();
        return false;
    }
    QXmlStreamReader x(bytes);
    while (!x.atEnd()) {
        x.readNext();
        // Each item adds one entry, an empty one too: the cells refer to the texts by their number
        // in this list.
        if (x.isStartElement() && x.name() == u"si") out->append(ReadStringItem(x));
    }
    if (x.hasError()) {
        *error = XmlFault(part, x);
        return false;
    }
    return true;
}

bool ReadWorksheet(ZipPackage& zip, const QString& part, const QStringList& shared, QChar sep,
                   TableBuilder* table, QString* error) {
    QByteArray bytes;
    if (!zip.Read(part, &bytes)) {
        *error = zip.error();
        return false;
    }
    QXmlStreamReader x(bytes);
    int row = -1, column = -1;
    auto fault = [&](const QString& what) {
        *error = QStringLiteral("%1 w części %2, wiersz %3").arg(what, part).arg(x.lineNumber());
        return false;
    };
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == u"row") {
            const auto r = x.attributes().value(QLatin1String("r"));
            // The row's number may be left out, and the row is then the one after the last. The
            // same holds for a cell's address below, so row and column always keep the last place.
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                const int n = r.toInt(&ok);
                if (!ok || n < 1 || n > kSheetMaxRows)
                    return fault(QStringLiteral("niepoprawny numer wiersza"));
                row = n - 1;
            }
            column = -1;
        } else if (x.name() == u"c") {
            if (row < 0) row = 0;
            const auto a = x.attributes();
            const QString ref = a.value(QLatin1String("r")).toString();
            if (ref.isEmpty()) {
                ++column;
            } else {
                int r = 0;
                // The address decides the column. Its row is parsed but not used: the enclosing
                // row element has set that.
                if (!ParseCellAddress(ref, &r, &column))
                    return fault(QStringLiteral("niepoprawny adres komórki ") + ref);
            }
            if (column >= kSheetMaxColumns) return fault(QStringLiteral("komórka poza arkuszem"));
            const QString type = a.value(QLatin1String("t")).toString();
            QString raw, inlineText;
            bool hasInline = false;
            // Reads the cell's children up to its closing tag. The last computed value is in v and
            // an inline text in is; a formula and other children are skipped, so a formula cell
            // gives the result saved with it.
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement()) {
                    if (x.name() == u"v")
                        raw = x.readElementText();
                    else if (x.name() == u"is") {
                        inlineText = ReadStringItem(x);
                        hasInline = true;
                    } else
                        x.skipCurrentElement();
                } else if (x.isEndElement() && x.name() == u"c") {
                    break;
                }
            }
            // Leaves the outer loop as well, and the check behind it then reports the fault with
            // its line.
            if (x.hasError()) break;
            QString value;
            if (type == u"s") {
                bool ok = false;
                const int index = raw.trimmed().toInt(&ok);
                if (!raw.isEmpty()) {
                    // A number that does not point into the shared strings means a damaged file.
                    // An empty v is let through as an empty cell.
                    if (!ok || index < 0 || index >= shared.size())
                        return fault(QStringLiteral("brak tekstu nr ") + raw);
                    value = shared[index];
                }
            } else if (type == u"inlineStr") {
                value = hasInline ? inlineText : raw;
            } else if (type == u"str" || type == u"e") {
                value = DecodeOoxmlEscapes(raw);
            } else if (type == u"b") {
                // A boolean becomes "1" or "0"; without any value the cell stays empty.
                value = raw.trimmed() == u"1" ? QStringLiteral("1") : QStringLiteral("0");
                if (raw.isEmpty()) value.clear();
            } else if (type == u"d") {
                if (!raw.isEmpty()) {
                    const QDateTime dt = QDateTime::fromString(raw.trimmed(), Qt::ISODate);
                    if (!dt.isValid()) return fault(QStringLiteral("niepoprawna data ") + raw);
                    // ISO dates are given as serial numbers, as other date cells store them
                    // already, so the caller sees one form only.
                    value = SpreadsheetNumberText(DateTimeToSerial(dt), sep);
                }
            } else if (!raw.isEmpty()) {
                bool ok = false;
                const double d = raw.trimmed().toDouble(&ok);
                if (!ok || !std::isfinite(d))
                    return fault(QStringLiteral("niepoprawna liczba ") + raw);
                value = SpreadsheetNumberText(d, sep);
            }
            if (!table->Set(row, column, value)) return fault(table->Error());
        }
    }
    if (x.hasError()) {
        *error = XmlFault(part, x);
        return false;
    }
    return true;
}

}  // namespace

SpreadsheetData ReadXlsx(const QString& path, const SpreadsheetReadOptions& options) {
    QString error;
    if (!FileReadable(path, &error)) return Refused(error);
    const QString prefix = QStringLiteral("Nie można odczytać pliku %1: ").arg(path);
    ZipPackage zip(path);
    if (!zip.ok())
        return Refused(prefix +
                       QStringLiteral("plik nie jest poprawnym skoroszytem Excel (.xlsx) (") +
                       zip.error() + u')');

    // The workbook part named by the package's relationships (normally xl/workbook.xml).
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    // The package is followed from its root: the relationships name the workbook, its own
    // relationships name the sheets and the shared strings, and those must be read before any
    // sheet, whose cells hold only their numbers.
    if (zip.Has(QStringLiteral("_rels/.rels"))) {
        QHash<QString, Relationship> rels;
        if (!ReadRelationships(zip, QStringLiteral("_rels/.rels"), &rels, &error))
            return Refused(prefix + error);
        for (const Relationship& r : rels)
            if (r.type.endsWith(QStringLiteral("/officeDocument")))
                workbookPart = ResolvePart(QString(), r.target);
    }
    if (!zip.Has(workbookPart))
        return Refused(prefix + QStringLiteral("plik nie jest skoroszytem Excel (.xlsx)"));

    QHash<QString, Relationship> rels;
    const QString relsPart = RelsOf(workbookPart);
    if (zip.Has(relsPart) && !ReadRelationships(zip, relsPart, &rels, &error))
        return Refused(prefix + error);

    QByteArray bytes;
    if (!zip.Read(workbookPart, &bytes)) return Refused(prefix + zip.error());
    struct SheetRef {
        QString name, part;
    };
    QList<SheetRef> sheets;
    {
        QXmlStreamReader x(bytes);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement() || x.name() != u"sheet") continue;
            SheetRef s;
            s.name = x.attributes().value(QLatin1String("name")).toString();
            QString id;
            // The relationship's id is the one with a namespace, r:id. An attribute without one is
            // passed over, so the prefix used in the file does not matter.
            for (const auto& a : x.attributes())
                if (a.name() == u"id" && !a.namespaceUri().isEmpty()) id = a.value().toString();
            const auto rel = rels.constFind(id);
            // A sheet whose id is not known keeps an empty part; it later gives an empty table
            // instead of an error.
            if (rel != rels.cend()) s.part = ResolvePart(workbookPart, rel->target);
            sheets << s;
        }
        if (x.hasError()) return Refused(prefix + XmlFault(workbookPart, x));
    }

    QStringList shared;
    QString sharedPart;
    for (const Relationship& r : rels)
        if (r.type.endsWith(QStringLiteral("/sharedStrings")))
            sharedPart = ResolvePart(workbookPart, r.target);
    // Some files have the part without naming it, so the usual place is tried too.
    if (sharedPart.isEmpty() && zip.Has(QStringLiteral("xl/sharedStrings.xml")))
        sharedPart = QStringLiteral("xl/sharedStrings.xml");
    if (!sharedPart.isEmpty() && !ReadSharedStrings(zip, sharedPart, &shared, &error))
        return Refused(prefix + error);

    SpreadsheetData data;
    // Counted over all sheets of the file: each builder adds to it, so many sheets within their
    // own limit cannot together go past the file's.
    qint64 fileCells = 0;
    for (int i = 0; i < sheets.size(); ++i) {
        // Each name is listed, also when only one sheet is wanted, so the list stays complete and
        // its order is the workbook's.
        data.sheetNames << sheets[i].name;
        if (options.onlySheet >= 0 && i != options.onlySheet) continue;
        TableBuilder table(&fileCells);
        if (!sheets[i].part.isEmpty()) {
            if (!zip.Has(sheets[i].part))
                return Refused(prefix + QStringLiteral("brak arkusza ") + sheets[i].name);
            if (!ReadWorksheet(zip, sheets[i].part, shared, options.decimalSeparator, &table,
                               &error))
                return Refused(prefix + error);
        }
        data.sheets << table.Finish(sheets[i].name);
    }
    return data;
}

// ---- reading: delimited text -----------------------------------------------------------------

namespace {

constexpr qint64 kMaxTextFile = 512ll * 1024 * 1024;

bool DecodeFileText(const QByteArray& bytes, TextEncoding encoding, QString* out, QString* error) {
    auto utf8 = [&](const QByteArray& b) -> std::optional<QString> {
        QStringDecoder dec(QStringDecoder::Utf8);
        QString s = dec(b);
        if (dec.hasError()) return std::nullopt;
        return s;
    };
    if (encoding == TextEncoding::Auto) {
        // A byte order mark settles UTF-16 at once, and its bytes also tell the order within each
        // character. The test comes first because those bytes are not valid UTF-8.
        if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
            QStringDecoder dec(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                            : QStringDecoder::Utf16BE);
            *out = dec(bytes);
            if (dec.hasError()) {
                *error = QStringLiteral("niepoprawny tekst UTF-16");
                return false;
            }
            return true;
        }
        // UTF-8 is tried before Windows-1250 because it can be refuted: accented letters in
        // Windows-1250 hardly ever form valid UTF-8, while a single-byte code page gives some text
        // for almost anything. Plain ASCII reads the same in both.
        if (auto s = utf8(bytes)) {
            *out = *s;
            return true;
        }
        encoding = TextEncoding::Windows1250;
    }
    if (encoding == TextEncoding::Utf8) {
        auto s = utf8(bytes);
        if (!s) {
            *error = QStringLiteral("plik nie jest zapisany w UTF-8");
            return false;
        }
        *out = *s;
        return true;
    }
    *out = FromWindows1250(bytes);
    return true;
}

}  // namespace

SpreadsheetData ParseDelimitedText(const QString& text, const DelimitedTextOptions& options) {
    const QChar sep = options.separator;
    const QChar quote = options.quote;
    // Goes through the text once, in or outside quotes. With ";" and double quotes, the line
    // a;"b;""c""" gives the two fields a and b;"c": the separator inside the quotes is kept and
    // each doubled quote becomes one. A null quote character, or one equal to the separator,
    // switches quoting off.
    const bool quoting = !quote.isNull() && quote != sep;
    TableBuilder table;
    int row = 0, column = 0, line = 1;
    QString field;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the current field was quoted and is closed
    int quoteLine = 0;
    const qsizetype n = text.size();
    // A byte order mark at the start would otherwise become part of the first field and keep its
    // opening quote from being seen.
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    bool tooLarge = false;
    auto endField = [&] {
        // A refusal by the table is only noted here, as a lambda cannot leave the loop; the loop's
        // condition ends it and the reason is taken from the table.
        if (!table.Set(row, column, field)) tooLarge = true;
        field.clear();
        wasQuoted = false;
        ++column;
    };
    auto endRow = [&] {
        endField();
        ++row;
        // Rows and lines are counted apart: a quoted field with a line break adds a line but no
        // row. Messages use the line, which is what an editor shows.
        column = 0;
        ++line;
    };
    bool pending = false;  // anything on the current line
    for (; i < n && !tooLarge; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == quote) {
                // Two quotes together stand for one inside the field; a single one closes it.
                if (i + 1 < n && text[i + 1] == quote) {
                    field += quote;
                    ++i;
                } else {
                    quoted = false;
                    wasQuoted = true;
                }
            } else {
                if (c == u'\n') ++line;
                field += c;
            }
            continue;
        }
        if (c == sep) {
            endField();
            pending = true;
        } else if (c == u'\r' || c == u'\n') {
            // A carriage return with a new line is one line end, while each of them alone is one
            // too, so files from all systems read alike.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            endRow();
            pending = false;
        } else if (wasQuoted) {
            SpreadsheetData d;
            // Behind a closing quote only a separator or a line end may come. Anything else points
            // to a quote that was not doubled, and guessing on would shift the fields behind it.
            d.error = QStringLiteral("znak po zamykającym cudzysłowie w wierszu %1").arg(line);
            return d;
        } else if (quoting && c == quote && field.isEmpty()) {
            // A quote opens a field only at its very start; later in an unquoted field, as in 3"
            // pipe, it is an ordinary character.
            quoted = true;
            quoteLine = line;
            pending = true;
        } else {
            field += c;
            pending = true;
        }
    }
    if (!tooLarge && quoted) {
        SpreadsheetData d;
        // The line where the quote was opened is named, not the last one, since the rest of the
        // file has been taken into the field.
        d.error = QStringLiteral("niezamknięty cudzysłów od wiersza %1").arg(quoteLine);
        return d;
    }
    // A last line without a line end still gives its field. After a closing line end nothing is
    // pending, so the file does not get an empty row at its end; a line that ends with a separator
    // does get its last empty field counted.
    if (!tooLarge && (pending || !field.isEmpty())) endField();
    if (tooLarge) {
        SpreadsheetData d;
        d.error = table.Error() + QStringLiteral(" (wiersz %1)").arg(line);
        return d;
    }
    SpreadsheetData data;
    data.sheetNames << QStringLiteral("Arkusz1");
    data.sheets << table.Finish(QStringLiteral("Arkusz1"));
    return data;
}

SpreadsheetData ReadDelimitedText(const QString& path, const DelimitedTextOptions& options) {
    QString error;
    if (!FileReadable(path, &error)) return Refused(error);
    const QString prefix = QStringLiteral("Nie można odczytać pliku %1: ").arg(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Refused(prefix + f.errorString());
    if (f.size() > kMaxTextFile) return Refused(prefix + QStringLiteral("plik jest za duży"));
    const QByteArray bytes = f.readAll();
    QString text;
    if (!DecodeFileText(bytes, options.encoding, &text, &error)) return Refused(prefix + error);
    SpreadsheetData data = ParseDelimitedText(text, options);
    // The parser knows nothing of files, so the file's name is put in front of its message here.
    if (!data.ok()) data.error = prefix + data.error;
    return data;
}

SpreadsheetData ReadSpreadsheet(const QString& path, const SpreadsheetReadOptions& options) {
    QString error;
    if (!FileReadable(path, &error)) return Refused(error);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Refused(
            QStringLiteral("Nie można odczytać pliku %1: %2").arg(path, f.errorString()));
    // The first bytes decide and not the name, so a workbook saved under the wrong ending still
    // goes to the right reader: compound files to ReadXls and zip packages to ReadXlsx.
    const QByteArray head = f.read(8);
    f.close();
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return ReadXls(path, options);
    if (head.startsWith("PK\x03\x04")) return ReadXlsx(path, options);
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A file named as a workbook that has neither signature is refused. Read as delimited text it
    // would only give a table of rubbish, whereas any other name is taken as text.
    if (suffix == u"xls" || suffix == u"xlsx" || suffix == u"xlsm")
        return Refused(
            QStringLiteral("Nie można odczytać pliku %1: plik nie jest skoroszytem Excel")
                .arg(path));
    return ReadDelimitedText(path, options.text);
}

}  // namespace trovela
