/*
 * Lays out a report template with its data into pages of placed items, in millimetres. Prepare
 * builds a TLayoutEngine, whose Run sorts the bands into units, opens the first page, prints the
 * units and closes the last page. Each band is first filled and measured by PrepareBand, then
 * PrintBand decides whether it needs a new page and Place copies its items there. Cursors, totals,
 * the vertical position and the list of repeated headers are shared by these steps, so their order
 * matters. Page numbers go in last, when the page count is known.
 */
#include "printing/report/Layout.h"

#include <QDate>
#include <QFont>
#include <QImage>
#include <QTextLayout>
#include <QVariant>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>

#include "core/Values.h"
#include "printing/report/Fonts.h"

namespace trovela::report {

namespace {

// Page numbers are known only when the whole report is laid out: texts carry these marks in
// their place until then. Values never carry them (they are removed from every value).
constexpr char16_t kPageMark = u'\uE000';
constexpr char16_t kTotalPagesMark = u'\uE001';
// Sums of millimetres carry rounding errors; without this slack a band that fits exactly could be
// pushed to the next page.
constexpr double kEpsilon = 1e-6;  // mm

QString WithoutMarks(QString v) {
    v.remove(QChar(kPageMark));
    v.remove(QChar(kTotalPagesMark));
    return v;
}

// Two decimals go through FormatAmount; other counts are grouped here by hand with a decimal
// comma. 1234567.5 with one decimal becomes 1, 234 and 567 joined by ThousandsSeparator, then
// ",5". A negative count prints no fraction.
QString FormatNumber(double v, int decimals) {
    if (decimals == 2) return FormatAmount(QVariant(v));
    const QString plain = QString::number(RoundTo(decimals, v), 'f', std::max(0, decimals));
    // The sign comes off first so that only digits are grouped; "-123" would otherwise get a
    // separator after the minus.
    const bool negative = plain.startsWith('-');
    QString digits = negative ? plain.mid(1) : plain;
    const int dot = int(digits.indexOf('.'));
    QString whole = dot < 0 ? digits : digits.left(dot);
    const QString frac = dot < 0 ? QString() : digits.mid(dot + 1);
    // Working from the right keeps the remaining positions valid: seven digits are split at 4,
    // then at 1.
    for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, ThousandsSeparator);
    QString s = (negative ? "-" : "") + whole;
    if (!frac.isEmpty()) s += ',' + frac;
    return s;
}

// Line breaking and text heights are measured once, on a fixed high-resolution reference, so
// that every output shows the same lines.
class TextMeasurer {
  public:
    // The image is never drawn on and only lends its resolution to the font metrics: 1200 dpi is
    // 47244 dots per metre.
    TextMeasurer() : device_(4, 4, QImage::Format_RGB32) {
        device_.setDotsPerMeterX(int(std::lround(kDpi / 0.0254)));
        device_.setDotsPerMeterY(int(std::lround(kDpi / 0.0254)));
    }

    // Returns the lines from the cache or breaks them anew. Whatever influences the result must be
    // part of the key, or one text would receive the lines of another.
    std::vector<TTextLine> Break(const std::vector<TStyledRun>& runs, const TFontSpec& spec,
                                 double widthMm, bool wrap) {
        // The key holds the exact values (a width's bits, a colour's own value or its absence):
        // texts alike in all but a digit far down a width, or an own black and no colour, are
        // not taken for each other.
        QString key;
        key.reserve(64);
        key += spec.family;
        key += QChar(1);
        AppendBits(key, spec.size);
        key += QChar(u'0' + (spec.bold ? 1 : 0) + (spec.italic ? 2 : 0) + (spec.underline ? 4 : 0));
        // Without wrapping the width has no effect, so unwrapped texts of different widths share
        // one entry.
        AppendBits(key, wrap ? widthMm : -1.0);
        key += QChar(2);
        for (const auto& r : runs) {
            key += QChar(u'0' + (r.bold ? 1 : 0) + (r.italic ? 2 : 0) + (r.underline ? 4 : 0) +
                         (r.colour.isValid() ? 8 : 0));
            if (r.colour.isValid()) AppendBits(key, r.colour.rgba64());
            key += r.text;
            // The end mark keeps the runs "ab", "c" apart from "a", "bc".
            key += QChar(3);
        }
        auto it = cache_.constFind(key);
        if (it != cache_.constEnd()) return it.value();
        auto lines = DoBreak(runs, spec, widthMm, wrap);
        // The cache is emptied as a whole to bound its memory; the lines just computed are held
        // separately and are not affected.
        if (cache_.size() > 20000) cache_.clear();
        cache_.insert(key, lines);
        return lines;
    }

  private:
    static constexpr double kDpi = 1200;
    static double PxToMm(double px) { return px * 25.4 / kDpi; }

    template <typename T>
    static void AppendBits(QString& key, const T& value) {
        // The value must fill whole 16-bit units, as a double fills four; its bytes are copied
        // unchanged, without rounding or formatting.
        static_assert(sizeof(T) % sizeof(char16_t) == 0);
        char16_t units[sizeof(T) / sizeof(char16_t)];
        std::memcpy(units, &value, sizeof(T));
        key.append(reinterpret_cast<const QChar*>(units), qsizetype(std::size(units)));
    }

    // The font of a spec, made once for each family, size and style of the measurer's texts.
    const QFont& FontOf(const TFontSpec& s) {
        QString key = s.family;
        key += QChar(1);
        AppendBits(key, s.size);
        key += QChar(u'0' + (s.bold ? 1 : 0) + (s.italic ? 2 : 0) + (s.underline ? 4 : 0));
        auto it = fonts_.constFind(key);
        if (it != fonts_.constEnd()) return it.value();
        QFont f(PrintFontFamily(s.family));
        // Qt requires a point size above zero, so a missing or negative size becomes 10 pt.
        f.setPointSizeF(s.size > 0 ? s.size : 10);
        f.setBold(s.bold);
        f.setItalic(s.italic);
        f.setUnderline(s.underline);
        // Hinting fits glyphs to the pixel grid and may change their widths, which would tie the
        // line breaks to one resolution.
        f.setHintingPreference(QFont::PreferNoHinting);
        return fonts_.insert(key, f).value();
    }

    // Breaks each paragraph with a QTextLayout of its own, then cuts the styled runs along the
    // resulting lines. Sizes are computed in pixels of the reference device and returned in
    // millimetres.
    std::vector<TTextLine> DoBreak(const std::vector<TStyledRun>& runs, const TFontSpec& spec,
                                   double widthMm, bool wrap) {
        // Split the runs into paragraphs at the line breaks.
        std::vector<std::vector<TStyledRun>> paragraphs(1);
        for (const auto& r : runs) {
            const QStringList parts = r.text.split('\n');
            for (int i = 0; i < parts.size(); ++i) {
                if (i > 0) paragraphs.emplace_back();
                // Empty pieces are dropped but their paragraph stays, so "a", a blank line and "b"
                // give three paragraphs and the blank line keeps its height.
                if (!parts[i].isEmpty()) {
                    TStyledRun piece = r;
                    piece.text = parts[i];
                    paragraphs.back().push_back(piece);
                }
            }
        }
        const QFont base = FontOf(spec);
        // 100 mm are about 4724 pixels here; the minimum of one pixel guards against zero or
        // negative widths.
        const double widthPx = std::max(1.0, widthMm * kDpi / 25.4);
        std::vector<TTextLine> out;
        for (const auto& para : paragraphs) {
            QString text;
            QList<QTextLayout::FormatRange> formats;
            for (const auto& r : para) {
                // A run in the text's own font needs no format of its own.
                const bool bold = spec.bold || r.bold, italic = spec.italic || r.italic,
                           underline = spec.underline || r.underline;
                if (bold != spec.bold || italic != spec.italic || underline != spec.underline) {
                    QTextLayout::FormatRange fr;
                    // The range counts from the start of the paragraph, so it must be taken before
                    // the run's text is appended below.
                    fr.start = int(text.size());
                    fr.length = int(r.text.size());
                    QFont f = base;
                    f.setBold(bold);
                    f.setItalic(italic);
                    f.setUnderline(underline);
                    fr.format.setFont(f);
                    formats << fr;
                }
                text += r.text;
            }
            QString measured = text;
            // Each mark is measured as a digit, one character for one, so the offsets found in the
            // measured string also fit the original text, which keeps its marks for Run.
            measured.replace(QChar(kPageMark), '8');
            measured.replace(QChar(kTotalPagesMark), '8');
            QTextLayout layout(measured, base, &device_);
            if (!formats.isEmpty()) layout.setFormats(formats);
            QTextOption opt;
            opt.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
            layout.setTextOption(opt);
            layout.beginLayout();
            std::vector<std::pair<int, int>> spans;
            std::vector<std::pair<double, double>> metrics;
            for (;;) {
                QTextLine line = layout.createLine();
                if (!line.isValid()) break;
                // The width must be set before the line's length and height are read and before
                // the next line is created, since it decides where the line ends.
                line.setLineWidth(wrap ? widthPx : 1e9);
                spans.emplace_back(line.textStart(), line.textLength());
                metrics.emplace_back(line.height(), line.ascent());
            }
            layout.endLayout();
            // A paragraph for which no line was created still gets an empty one with the height of
            // the base font.
            if (spans.empty()) {
                const QFontMetricsF fm(base, &device_);
                spans.emplace_back(0, 0);
                metrics.emplace_back(fm.height(), fm.ascent());
            }
            for (size_t i = 0; i < spans.size(); ++i) {
                TTextLine tl;
                tl.height = PxToMm(metrics[i].first);
                tl.ascent = PxToMm(metrics[i].second);
                const int start = spans[i].first;
                int end = start + spans[i].second;
                // Trailing blanks of a wrapped line take no room.
                while (end > start && text[end - 1].isSpace()) --end;
                // Each run is cut to its overlap with the line. With runs "Hello " (0 to 6) and
                // "world" (6 to 11), a line from 3 to 8 gets "lo " and "wo", each in its own
                // style. A blank line ends up without runs but with a height.
                int pos = 0;
                for (const auto& r : para) {
                    const int rs = pos, re = pos + int(r.text.size());
                    pos = re;
                    const int a = std::max(rs, start), b = std::min(re, end);
                    if (a >= b) continue;
                    TStyledRun piece = r;
                    piece.text = text.mid(a, b - a);
                    tl.runs.push_back(piece);
                }
                out.push_back(std::move(tl));
            }
        }
        return out;
    }

    QImage device_;
    QHash<QString, QFont> fonts_;
    // Both caches live as long as the layout engine that owns the measurer, so they serve one call
    // of Prepare.
    QHash<QString, std::vector<TTextLine>> cache_;
};

// A band that is filled and measured but not yet on a page. PrintBand needs the height before it
// can choose the page, and Place then adds the final position.
struct PreparedBand {
    double height = 0;
    std::vector<TPlacedItem> items;  // band-relative rectangles
};

}  // namespace

// ---- TDataCursors --------------------------------------------------------------------------

const TDataCursors::Cursor* TDataCursors::Find(const QString& dataset) const {
    for (const auto& c : cursors_)
        if (c.name.compare(dataset, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// Gives -1 for an unknown dataset as well as before the dataset's data band has started; once that
// band is finished the row equals the record count.
int TDataCursors::Row(const QString& dataset) const {
    const Cursor* c = Find(dataset);
    return c ? c->row : -1;
}

// An unknown dataset and one without records both count as 0.
int TDataCursors::Count(const QString& dataset) const {
    const Cursor* c = Find(dataset);
    return c && c->records ? c->records->RowCount() : 0;
}

const TRecordSet* TDataCursors::Records(const QString& dataset) const {
    const Cursor* c = Find(dataset);
    return c ? c->records.get() : nullptr;
}

QString TDataCursors::Field(const QString& dataset, const QString& field) const {
    const Cursor* c = Find(dataset);
    if (!c || !c->records) return {};
    return c->records->Value(c->row, field);
}

// Names are unique regardless of case. A replaced dataset keeps its place in the list, which
// matters because Resolve searches the datasets in that order.
void TReportData::SetDataset(const QString& name, std::shared_ptr<const TRecordSet> records) {
    for (auto& d : datasets)
        if (d.first.compare(name, Qt::CaseInsensitive) == 0) {
            d.second = std::move(records);
            return;
        }
    datasets.emplace_back(name, std::move(records));
}

void TReportData::SetDataset(const QString& name, TRecordSet records) {
    SetDataset(name, std::make_shared<const TRecordSet>(std::move(records)));
}

// ---- prepared model ------------------------------------------------------------------------

QString TPlacedItem::Text() const {
    // A newline joins the lines whether they ended in the source text or by wrapping, so a wrapped
    // sentence comes back with breaks in it.
    QStringList out;
    for (const auto& l : lines) {
        QString s;
        for (const auto& r : l.runs) s += r.text;
        out << s;
    }
    return out.join('\n');
}

// Returns the first match in printing order. The pointer leads into items and is invalid once that
// vector changes.
const TPlacedItem* TPreparedPage::Find(const QString& objectName) const {
    for (const auto& i : items)
        if (i.name.compare(objectName, Qt::CaseInsensitive) == 0) return &i;
    return nullptr;
}

// An object of a data band is placed once per printed row, so one name can have many matches; they
// come in the order of placement.
std::vector<const TPlacedItem*> TPreparedPage::FindAll(const QString& objectName) const {
    std::vector<const TPlacedItem*> out;
    for (const auto& i : items)
        if (i.name.compare(objectName, Qt::CaseInsensitive) == 0) out.push_back(&i);
    return out;
}

QStringList TPreparedPage::Texts() const {
    QStringList out;
    for (const auto& i : items)
        if (i.kind == ObjectKind::Text) out << i.Text();
    return out;
}

// The first non-empty name and title are kept. A count of 0 adds no pages but may still fill these
// two.
void TPreparedReport::Append(const TPreparedReport& other, int times) {
    if (name.isEmpty()) name = other.name;
    if (title.isEmpty()) title = other.title;
    for (int t = 0; t < times; ++t)
        pages.insert(pages.end(), other.pages.begin(), other.pages.end());
}

// ---- the layout engine ---------------------------------------------------------------------

class TLayoutEngine {
  public:
    // The engine keeps references to the report and the data, and pointers to the report's bands,
    // so both must outlive it. Each cursor starts at -1, before its first row.
    TLayoutEngine(const TReport& report, const TReportData& data) : report_(report), data_(data) {
        for (const auto& [name, records] : data.datasets)
            cursors_.cursors_.push_back({name, records, -1});
    }

    // Moves the finished pages out of the engine, so an engine is good for one run.
    TPreparedReport Run();

  private:
    // Either single is set and the rest is unused, or data is set and the other members are its
    // optional companions. The pointers lead into the report's bands.
    struct DataUnit {
        const TBand* header = nullptr;
        std::vector<const TBand*> groupHeaders;
        const TBand* data = nullptr;
        std::vector<const TBand*> groupFooters;
        const TBand* footer = nullptr;
        const TBand* single = nullptr;  // a band printed once (summary, lone footer, child-less)
    };

    // running grows over the whole report, while page restarts at 0 in StartPage; their difference
    // is the amount carried over from earlier pages.
    struct TotalState {
        const TTotal* def = nullptr;
        double running = 0;
        double page = 0;
    };

    void BuildUnits();
    void RunUnit(const DataUnit& u);
    void PrintBand(const TBand& band, double x, double width);
    void PrintChild(const TBand& parent, double x, double width);
    PreparedBand PrepareBand(const TBand& band);
    void Place(const PreparedBand& pb, double x, double y);
    void StartPage();
    void EndPage();
    // EndPage must come first, because its footers may show the page totals that StartPage resets.
    void NewPage() {
        EndPage();
        StartPage();
    }
    double BodyBottom() const { return bodyBottom_; }
    bool Fits(double h) const { return cursorY_ + h <= bodyBottom_ + kEpsilon; }
    void FlushLabelRow();

    QString Resolve(const QString& name);
    QString Fill(const QString& text);
    void AddToTotals(const QString& dataset);
    // Gives a cursor whose row can be moved. The pointer stays valid because the list of cursors
    // is not changed after construction.
    TDataCursors::Cursor* CursorOf(const QString& dataset) {
        for (auto& c : cursors_.cursors_)
            if (c.name.compare(dataset, Qt::CaseInsensitive) == 0) return &c;
        return nullptr;
    }

    const TReport& report_;
    const TReportData& data_;
    TDataCursors cursors_;
    TextMeasurer measurer_;
    TPreparedReport out_;

    const TBand* title_ = nullptr;
    const TBand* pageHeader_ = nullptr;
    const TBand* columnFooter_ = nullptr;
    const TBand* pageFooter_ = nullptr;
    std::vector<DataUnit> units_;

    QString currentDataset_;
    int line_ = 0;
    double cursorY_ = 0;
    double bodyBottom_ = 0;
    // Set once a body band stands on the page. Page breaks ask for it, which prevents empty pages
    // and endless breaking.
    bool pageHasBody_ = false;
    // True while page headers, repeated headers and page or column footers print: such bands do
    // not break the page for lack of room and do not count as body.
    bool inFurniture_ = false;
    std::set<QString> printed_;          // lower-case names of bands printed so far
    std::vector<const TBand*> reprint_;  // headers repeated on new pages
    std::vector<TotalState> totals_;

    // label rows of a data band printed in columns
    int labelCol_ = 0;
    // Height of the tallest label in the open row. cursorY_ stays at the top of that row until
    // FlushLabelRow adds this height.
    double labelRowHeight_ = 0;
};

// Picks out the title and the page bands, of which the first of each kind counts, and groups the
// remaining bands by their order in the template. A header, a group header, a data band, a group
// footer and a footer in a row form one unit.
void TLayoutEngine::BuildUnits() {
    std::vector<const TBand*> body;
    for (const auto& b : report_.bands) {
        switch (b.kind) {
            case BandKind::Title:
                if (!title_) title_ = &b;
                break;
            case BandKind::PageHeader:
                if (!pageHeader_) pageHeader_ = &b;
                break;
            case BandKind::ColumnFooter:
                if (!columnFooter_) columnFooter_ = &b;
                break;
            case BandKind::PageFooter:
                if (!pageFooter_) pageFooter_ = &b;
                break;
            case BandKind::Child:
                break;  // printed through its parent
            default:
                body.push_back(&b);
        }
    }
    for (size_t i = 0; i < body.size();) {
        DataUnit u;
        size_t j = i;
        // j only looks ahead; i moves past these bands once a data band is really found behind
        // them.
        if (body[j]->kind == BandKind::Header) u.header = body[j++];
        while (j < body.size() && body[j]->kind == BandKind::GroupHeader)
            u.groupHeaders.push_back(body[j++]);
        if (j < body.size() && body[j]->kind == BandKind::Data) {
            u.data = body[j++];
            // No more footers are taken than there are group headers, since RunUnit pairs them; a
            // surplus one becomes a unit of its own.
            while (j < body.size() && body[j]->kind == BandKind::GroupFooter &&
                   u.groupFooters.size() < u.groupHeaders.size())
                u.groupFooters.push_back(body[j++]);
            if (j < body.size() && body[j]->kind == BandKind::Footer) u.footer = body[j++];
            units_.push_back(u);
            i = j;
        } else {
            // Bands that belong to no data band print once where they stand.
            DataUnit single;
            // Only one band is used up here, so with two headers before a data band the first
            // prints alone and the second still heads the data.
            single.single = body[i];
            units_.push_back(single);
            ++i;
        }
    }
}

// Turns the name between brackets into text. The first match wins: built-in names, report
// variables, totals, the getValue callback, the current dataset, then the other datasets in order.
// A name found nowhere gives an empty text.
QString TLayoutEngine::Resolve(const QString& name) {
    const QString n = name.trimmed();
    if (n.compare("Page#", Qt::CaseInsensitive) == 0) return QString(QChar(kPageMark));
    if (n.compare("TotalPages#", Qt::CaseInsensitive) == 0) return QString(QChar(kTotalPagesMark));
    if (n.compare("Line#", Qt::CaseInsensitive) == 0) return QString::number(line_);
    if (n.compare("Date", Qt::CaseInsensitive) == 0)
        return QDate::currentDate().toString("dd.MM.yyyy");
    if (report_.HasVariable(n)) return WithoutMarks(report_.Variable(n));
    for (const auto& t : totals_) {
        const QString& tn = t.def->name;
        if (n.compare(tn, Qt::CaseInsensitive) == 0)
            return FormatNumber(t.running, t.def->decimals);
        // For a total named Sum with 100 running and 30 on this page, "Sum.page" gives 30 and
        // "Sum.carried" gives 70. Another suffix falls through to the lookups below.
        if (n.size() > tn.size() && n.startsWith(tn, Qt::CaseInsensitive) && n[tn.size()] == '.') {
            const QString part = n.mid(tn.size() + 1);
            if (part.compare("page", Qt::CaseInsensitive) == 0)
                return FormatNumber(t.page, t.def->decimals);
            if (part.compare("carried", Qt::CaseInsensitive) == 0)
                return FormatNumber(t.running - t.page, t.def->decimals);
        }
    }
    if (data_.getValue) {
        // An empty result means that the callback does not know the name, and the search goes on.
        if (auto v = data_.getValue(n, cursors_)) return WithoutMarks(*v);
    }
    auto fieldOf = [&](const TDataCursors::Cursor& c, QString* out) {
        // A cursor before its first or past its last row offers no fields, so the search moves on
        // to another dataset.
        if (!c.records || c.row < 0 || c.row >= c.records->RowCount()) return false;
        const int col = c.records->FieldIndex(n);
        if (col < 0) return false;
        *out = WithoutMarks(c.records->Value(c.row, col));
        return true;
    };
    QString v;
    // The dataset being printed comes first, so a field name that occurs in several datasets takes
    // its value from the current row.
    if (!currentDataset_.isEmpty())
        if (const auto* c = cursors_.Find(currentDataset_); c && fieldOf(*c, &v)) return v;
    for (const auto& c : cursors_.cursors_)
        if (fieldOf(c, &v)) return v;
    return {};
}

// Replaces each bracketed name by its value. A bracket not closed before the next opening bracket
// or line end stays as text: "[a[Page#]" gives "[a" and the page mark. Inserted values are not
// searched again, so brackets in the data print as they are.
QString TLayoutEngine::Fill(const QString& text) {
    if (!text.contains('[')) return text;
    QString out;
    out.reserve(text.size());
    const int n = int(text.size());
    int p = 0;
    while (p < n) {
        const int open = int(text.indexOf('[', p));
        if (open < 0) {
            out += QStringView(text).mid(p);
            break;
        }
        out += QStringView(text).mid(p, open - p);
        int close = open + 1;
        while (close < n && text[close] != ']' && text[close] != '[' && text[close] != '\n' &&
               text[close] != '\r')
            ++close;
        if (close >= n || text[close] != ']') {
            out += '[';
            // Going on just behind the bracket lets an opening bracket that ended the name start a
            // name itself.
            p = open + 1;
            continue;
        }
        out += Resolve(text.mid(open + 1, close - open - 1));
        p = close + 1;
    }
    return out;
}

// Works in stages that build on each other: fill and measure the objects, push down those under
// grown ones, settle the band's height, then cut texts to their final boxes. The rectangles stay
// relative to the band.
PreparedBand TLayoutEngine::PrepareBand(const TBand& band) {
    std::vector<TReportObject> copy;
    const std::vector<TReportObject>* objects = &band.objects;
    if (data_.beforePrint) {
        // The callback changes a copy, so its edits hold for this printing only. The work list
        // points into this vector, which therefore has to live to the end of the function.
        copy = band.objects;
        data_.beforePrint(band, copy, cursors_);
        objects = &copy;
    }
    struct Work {
        const TReportObject* o;
        double height;  // prepared height
        double shift = 0;
        TPlacedItem item;
    };
    std::vector<Work> work;
    work.reserve(objects->size());
    for (const auto& o : *objects) {
        // A hidden object takes no room and pushes nothing down.
        if (!o.visible) continue;
        Work w{&o, o.height};
        TPlacedItem& it = w.item;
        it.kind = o.kind;
        it.name = o.name;
        it.band = band.name;
        it.font = o.font;
        it.hAlign = o.hAlign;
        it.vAlign = o.vAlign;
        it.gap = o.gap;
        it.fill = o.fill;
        it.frame = o.frame;
        switch (o.kind) {
            case ObjectKind::Text: {
                // A literal text keeps its brackets and loses stray page marks, while a filled one
                // may carry marks that Run replaces later.
                const QString content = o.literal ? WithoutMarks(o.text) : Fill(o.text);
                const auto runs = ParseMarkup(content, o.markup);
                // The gap is taken off on both sides: a width of 50 with a gap of 1 leaves 48 for
                // the text.
                const double inner = std::max(0.1, o.width - 2 * o.gap);
                it.lines = measurer_.Break(runs, o.font, inner, o.wordWrap);
                double needed = 2 * o.gap;
                for (const auto& l : it.lines) needed += l.height;
                // Stretching only enlarges; a short text keeps the height of the design.
                if (o.stretch && needed > o.height) w.height = needed;
                break;
            }
            case ObjectKind::Barcode: {
                const QString value = StripMarkup(o.literal ? o.text : Fill(o.text));
                // The bar code is encoded now, before page numbers are known, and Run replaces
                // marks in text lines only, so none may remain in the value.
                it.barcode = EncodeBarcode(o.barcodeType, WithoutMarks(value), o.barcodeText);
                it.moduleWidth = o.moduleWidth;
                break;
            }
            case ObjectKind::Picture:
                it.picture = o.picture;
                it.keepAspect = o.keepAspect;
                break;
            case ObjectKind::Line:
            case ObjectKind::Rect:
                break;
        }
        work.push_back(std::move(w));
    }
    // Objects under a grown object move down with it.
    std::vector<size_t> order(work.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Going from top to bottom means that the shift of an object above is final when it is used.
    // Indices are sorted instead of work itself, whose order decides the order of the placed
    // items.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return work[a].o->top < work[b].o->top; });
    for (size_t oi = 0; oi < order.size(); ++oi) {
        Work& w = work[order[oi]];
        for (size_t pi = 0; pi < oi; ++pi) {
            const Work& above = work[order[pi]];
            // An object of height 5 at the top that grew to 12 has a growth of 7; one starting at
            // 6 beneath it moves to 13, while one beside it stays.
            const double grow = above.height - above.o->height;
            if (grow <= kEpsilon) continue;
            const bool below = above.o->top + above.o->height <= w.o->top + kEpsilon;
            const bool overlap = above.o->left < w.o->left + w.o->width - kEpsilon &&
                                 w.o->left < above.o->left + above.o->width - kEpsilon;
            // The largest push counts, not the sum: under two neighbours grown by 3 and 7 an
            // object moves by 7. The shift of the object above passes a push down a chain.
            if (below && overlap) w.shift = std::max(w.shift, above.shift + grow);
        }
    }
    PreparedBand pb;
    pb.height = band.height;
    // A band that stretches covers its lowest object but never shrinks below its design. Objects
    // with fitBand are left out because they take their height from the band just below.
    if (band.stretch)
        for (const auto& w : work)
            if (!w.o->fitBand) pb.height = std::max(pb.height, w.o->top + w.shift + w.height);
    for (auto& w : work) {
        double h = w.height;
        if (w.o->fitBand) h = std::max(0.0, pb.height - (w.o->top + w.shift));
        w.item.rect = QRectF(w.o->left, w.o->top + w.shift, w.o->width, h);
        if (w.item.kind == ObjectKind::Text) {
            // Lines that do not fit the box are not printed (the first one always is).
            double used = 2 * w.o->gap;
            size_t keep = 0;
            for (; keep < w.item.lines.size(); ++keep) {
                used += w.item.lines[keep].height;
                // In a box of 10 without a gap, lines of 4 add up to 4, 8 and 12, so two are kept.
                // The 0.05 mm allow for rounding.
                if (keep > 0 && used > h + 0.05) break;
            }
            w.item.lines.resize(keep);
        }
        pb.items.push_back(std::move(w.item));
    }
    return pb;
}

// Copies the items to the last page and moves them from band to page coordinates.
void TLayoutEngine::Place(const PreparedBand& pb, double x, double y) {
    auto& page = out_.pages.back();
    for (const auto& it : pb.items) {
        TPlacedItem placed = it;
        placed.rect.translate(x, y);
        page.items.push_back(std::move(placed));
    }
}

// A child prints directly below its parent and may have a child in turn, since PrintBand calls
// back here. A missing band, the parent itself or a band of another kind is ignored.
void TLayoutEngine::PrintChild(const TBand& parent, double x, double width) {
    if (parent.child.isEmpty()) return;
    const TBand* child = report_.FindBand(parent.child);
    if (!child || child == &parent || child->kind != BandKind::Child) return;
    PrintBand(*child, x, width);
}

// Prints one band at cursorY_, on a new page if need be, and moves cursorY_ past it. A hidden band
// returns at once, so its child does not print either.
void TLayoutEngine::PrintBand(const TBand& band, double x, double width) {
    if (!band.visible) return;
    // While a label row is open cursorY_ is still at its top, and the band would print over the
    // labels.
    FlushLabelRow();
    if (band.startNewPage && pageHasBody_) NewPage();
    PreparedBand pb = PrepareBand(band);
    // With cursorY_ at 270 and the body ending at 280, a band of height 15 goes to a new page.
    if (!Fits(pb.height) && pageHasBody_ && !inFurniture_) NewPage();
    Place(pb, x, cursorY_);
    cursorY_ += pb.height;
    if (!inFurniture_) pageHasBody_ = true;
    // StartPage looks these names up to decide whether the page header is still wanted; both sides
    // use lower case.
    printed_.insert(band.name.toLower());
    PrintChild(band, x, width);
}

void TLayoutEngine::FlushLabelRow() {
    if (labelCol_ > 0) {
        cursorY_ += labelRowHeight_;
        labelCol_ = 0;
        labelRowHeight_ = 0;
    }
}

// Opens a page, reserves the room of the footers at its bottom and prints the title, the page
// header and the repeated headers, in this order.
void TLayoutEngine::StartPage() {
    TPreparedPage page;
    page.width = report_.page.width;
    page.height = report_.page.height;
    out_.pages.push_back(std::move(page));
    const auto& ps = report_.page;
    cursorY_ = ps.marginTop;
    bodyBottom_ = ps.height - ps.marginBottom;
    // On a page 297 high with a bottom margin of 10, a page footer of 8 and a column footer of 12
    // leave the body an end at 267.
    if (pageFooter_ && pageFooter_->visible) bodyBottom_ -= pageFooter_->height;
    if (columnFooter_ && columnFooter_->visible) bodyBottom_ -= columnFooter_->height;
    for (auto& t : totals_) t.page = 0;
    pageHasBody_ = false;
    const double x = ps.marginLeft, w = ps.PrintableWidth();
    inFurniture_ = true;
    // The title stands on the first page only, above the page header.
    if (out_.pages.size() == 1 && title_) {
        inFurniture_ = false;
        PrintBand(*title_, x, w);
        inFurniture_ = true;
    }
    // The header is dropped as soon as the band named in hideAfter has been printed, which
    // includes a title printed just above.
    if (pageHeader_ &&
        (pageHeader_->hideAfter.isEmpty() || !printed_.count(pageHeader_->hideAfter.toLower())))
        PrintBand(*pageHeader_, x, w);
    // The list is in the order in which the headers were opened, so a column header comes before
    // the group headers it encloses.
    if (out_.pages.size() > 1)
        for (const TBand* b : reprint_) PrintBand(*b, x, w);
    inFurniture_ = false;
    // A band too tall for a fresh page is placed anyway rather than pushed on for ever.
    pageHasBody_ = false;
}

// Prints the footers at fixed heights measured from the bottom, wherever the body ended. An open
// label row is closed first.
void TLayoutEngine::EndPage() {
    FlushLabelRow();
    const auto& ps = report_.page;
    const double x = ps.marginLeft, w = ps.PrintableWidth();
    inFurniture_ = true;
    if (columnFooter_ && columnFooter_->visible) {
        cursorY_ = bodyBottom_;
        PrintBand(*columnFooter_, x, w);
    }
    if (pageFooter_ && pageFooter_->visible) {
        // The same heights were reserved in StartPage: with the numbers there the column footer
        // starts at 267 and the page footer at 279.
        cursorY_ = ps.height - ps.marginBottom - pageFooter_->height;
        PrintBand(*pageFooter_, x, w);
    }
    inFurniture_ = false;
}

// Runs after the row has been placed, so the amount counts for the page on which the row stands. A
// total shown in the row itself does not yet include that row.
void TLayoutEngine::AddToTotals(const QString& dataset) {
    for (auto& t : totals_) {
        if (t.def->dataset.compare(dataset, Qt::CaseInsensitive) != 0) continue;
        const double v = VariantToFloat(QVariant(Resolve(t.def->field)));
        t.running += v;
        t.page += v;
    }
}

// Prints one unit: the header, then for each record the group bands that change and the data band,
// then the open group footers and the footer.
void TLayoutEngine::RunUnit(const DataUnit& u) {
    const auto& ps = report_.page;
    const double x = ps.marginLeft, w = ps.PrintableWidth();
    if (u.single) {
        PrintBand(*u.single, x, w);
        return;
    }
    const TBand& data = *u.data;
    const QString savedDataset = currentDataset_;
    currentDataset_ = data.dataset;
    TDataCursors::Cursor* cursor = CursorOf(data.dataset);
    // Without records, or with a hidden data band, the loop is skipped; the header and footer
    // still print, but no group opens.
    const int rows = cursor && cursor->records && data.visible ? cursor->records->RowCount() : 0;
    line_ = 0;
    if (u.header) {
        PrintBand(*u.header, x, w);
        // Entered only after it has printed, or a page break caused by the header itself would
        // print it twice.
        if (u.header->reprintOnNewPage) reprint_.push_back(u.header);
    }
    const size_t levels = u.groupHeaders.size();
    std::vector<QString> groupValues(levels);
    size_t open = 0;  // groups open
    // Closes the innermost groups until downTo are left, with the cursor on the last row of the
    // group so that footers show its values.
    auto closeGroups = [&](size_t downTo, int lastRow) {
        while (open > downTo) {
            --open;
            if (cursor) cursor->row = lastRow;
            // Footers stand in reverse order of their headers: innermost first.
            const size_t footerIndex = levels - 1 - open;
            // With two levels the inner group, at index 1, takes footer 0 and the outer one takes
            // footer 1. A group without a footer just closes.
            if (footerIndex < u.groupFooters.size()) PrintBand(*u.groupFooters[footerIndex], x, w);
            // Removed after the footer, so that a footer moved to a new page still has its group
            // header above it.
            if (u.groupHeaders[open]->reprintOnNewPage) std::erase(reprint_, u.groupHeaders[open]);
        }
    };
    const int columns = std::max(1, data.columns);
    // A width of 190 with 3 columns and gaps of 5 gives columns of 60, the third starting 130 from
    // the left margin.
    const double colWidth = (w - (columns - 1) * data.columnGap) / columns;
    for (int r = 0; r < rows; ++r) {
        cursor->row = r;
        size_t changed = levels;
        // Looks for the outermost group whose value changed; the groups inside it restart too,
        // even if their own values are the same. On the first row none is open, so all of them
        // start.
        for (size_t g = 0; g < levels; ++g) {
            const QString v = Resolve(u.groupHeaders[g]->condition);
            if (g >= open || v != groupValues[g]) {
                changed = g;
                break;
            }
        }
        if (changed < levels) {
            closeGroups(changed, r - 1);
            // closeGroups has moved the cursor back to the previous row, and the new headers must
            // show this one.
            cursor->row = r;
            for (size_t g = changed; g < levels; ++g) {
                groupValues[g] = Resolve(u.groupHeaders[g]->condition);
                PrintBand(*u.groupHeaders[g], x, w);
                if (u.groupHeaders[g]->reprintOnNewPage) reprint_.push_back(u.groupHeaders[g]);
                ++open;
            }
            // Line numbers start again at 1 after each group change.
            line_ = 0;
        }
        ++line_;
        if (columns == 1) {
            PrintBand(data, x, w);
        } else if (data.visible) {
            PreparedBand pb = PrepareBand(data);
            // A new page is considered only before the first label of a row, so a row stays
            // together.
            if (labelCol_ == 0 && !Fits(pb.height) && pageHasBody_) NewPage();
            Place(pb, x + labelCol_ * (colWidth + data.columnGap), cursorY_);
            labelRowHeight_ = std::max(labelRowHeight_, pb.height);
            pageHasBody_ = true;
            if (++labelCol_ == columns) FlushLabelRow();
        }
        AddToTotals(data.dataset);
    }
    // The last row may be only partly filled, and its height must still be added before anything
    // follows.
    FlushLabelRow();
    closeGroups(0, rows - 1);
    // The cursor now stands past the last row, so later bands no longer find fields of this
    // dataset through Resolve; totals remain available.
    if (cursor) cursor->row = cursor->records ? cursor->records->RowCount() : 0;
    // Taken off before the footer prints, so a footer that lands on a new page does not bring the
    // header with it.
    if (u.header && u.header->reprintOnNewPage) std::erase(reprint_, u.header);
    line_ = 0;
    if (u.footer) PrintBand(*u.footer, x, w);
    currentDataset_ = savedDataset;
}

// Totals and units must be ready before StartPage, which already prints bands that may use them.
TPreparedReport TLayoutEngine::Run() {
    out_.name = report_.name;
    out_.title = report_.title;
    for (const auto& t : report_.totals) totals_.push_back({&t});
    BuildUnits();
    StartPage();
    for (const auto& u : units_) RunUnit(u);
    EndPage();
    // Page numbers, now that the pages are known.
    const QString total = QString::number(out_.pages.size());
    for (size_t p = 0; p < out_.pages.size(); ++p) {
        const QString number = QString::number(p + 1);
        // The numbers replace the marks inside the finished lines; nothing is measured or broken
        // again.
        for (auto& item : out_.pages[p].items)
            for (auto& line : item.lines)
                for (auto& run : line.runs)
                    if (run.text.contains(QChar(kPageMark)) ||
                        run.text.contains(QChar(kTotalPagesMark))) {
                        run.text.replace(QChar(kPageMark), number);
                        run.text.replace(QChar(kTotalPagesMark), total);
                    }
    }
    return std::move(out_);
}

TPreparedReport Prepare(const TReport& report, const TReportData& data) {
    TLayoutEngine engine(report, data);
    return engine.Run();
}

// Lays out the report once per caption, with the caption in the given variable, and joins the
// pages. Page numbers, page counts and totals start afresh in each copy. Without captions the
// result has no pages.
TPreparedReport PrepareCopies(const TReport& report, const TReportData& data,
                              const QString& variable, const QStringList& captions) {
    TPreparedReport all;
    // Variables are set on a copy, so the caller's report stays unchanged.
    TReport copy = report;
    for (const QString& c : captions) {
        copy.SetVariable(variable, c);
        all.Append(Prepare(copy, data));
    }
    return all;
}

}  // namespace trovela::report
