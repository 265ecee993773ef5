#pragma once
// The template model of the band report engine: a page, bands in printing order and the objects
// of each band. Geometry is in millimetres, band-relative; font sizes in points.
//
// How a report prints (see Layout.h for the details):
//   title band (first page) → page header (every page) → the body: data bands over record sets
//   with their data header, group headers and footers and data footer, child bands and the
//   summary → column footer and page footer at the bottom of every page.
//
// Texts mix fixed text with fields in square brackets: "[nazw]", "[Page#]", "[TotalPages#]",
// "[Line#]", "[Date]", report variables, totals. A field is replaced by its value as plain text
// in one pass; a value is never read again for fields or evaluated, so "[x]" or "1+1" inside a
// value prints as it is.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace trovela::report {

// Screen pixels at 96 dots per inch, the unit in which printout geometry is often given.
inline constexpr double kPixelsPerMm = 3.77953;
inline double PixelsToMm(double px) { return px / kPixelsPerMm; }
inline double MmToPixels(double mm) { return mm * kPixelsPerMm; }

enum class ObjectKind { Text, Line, Rect, Picture, Barcode };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
enum class BarcodeType { Ean13, Ean8, Code128, Ean128A, Ean128B, Ean128C };

enum class BandKind {
    Title,         // once, at the top of the first page
    PageHeader,    // top of every page
    Header,        // before the rows of the data band that follows it
    GroupHeader,   // before each group of rows of the data band that follows it
    Data,          // once per row of its record set
    GroupFooter,   // after each group of rows of the data band before it
    Footer,        // after all rows of the data band before it
    Summary,       // once, after the body
    Child,         // printed right after the band that names it as its child
    ColumnFooter,  // bottom of every page, above the page footer
    PageFooter,    // bottom of every page
};

struct TFontSpec {
    QString family = "Arial";
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor colour = Qt::black;
};

struct TFrame {
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.2;  // mm
    QColor colour = Qt::black;
    void SetAll(bool on) { left = top = right = bottom = on; }
    bool Any() const { return left || top || right || bottom; }
};

struct TReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;

    // Text: the template text (fields in square brackets), or, with literal, text printed as it
    // is. With markup the text may carry <b> <i> <u> <font color=…> (Markup.h). The data of a bar
    // code is a text too ("[barkod]").
    QString text;
    bool literal = false;
    bool markup = false;
    TFontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool stretch = false;  // grows downwards with its text; objects under it move down
    bool fitBand = false;  // takes the full height of its band (cells of a table row)
    double gap = 0.5;      // inner padding, mm
    QColor fill;           // invalid: transparent
    TFrame frame;          // text and rectangles; a line uses its width and colour

    // Picture
    QImage picture;
    bool keepAspect = true;

    // Bar code: drawn at its natural width (module width × modules), aligned by hAlign inside
    // the object; scaled down when the object is narrower.
    BarcodeType barcodeType = BarcodeType::Ean13;
    double moduleWidth = 0.33;  // mm
    bool barcodeText = true;    // human-readable digits under the bars
};

struct TBand {
    BandKind kind = BandKind::Data;
    QString name;
    double height = 5;
    bool visible = true;
    bool stretch = false;           // grows to hold its stretched objects
    QString dataset;                // Data: the record set it runs over
    QString condition;              // GroupHeader: the field whose change starts a new group
    QString child;                  // the child band printed right after this one
    bool startNewPage = false;      // body bands: begin on a new page
    bool reprintOnNewPage = false;  // Header/GroupHeader: again at the top of each new page
    QString hideAfter;              // PageHeader: not printed any more once this band has printed
    int columns = 1;                // Data: labels across the page, then down
    double columnGap = 0;           // mm between label columns
    std::vector<TReportObject> objects;

    TReportObject* Find(const QString& name);
};

struct TPageSetup {
    double width = 210, height = 297;  // paper as it lies on the table (landscape: wider)
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    bool Landscape() const { return width > height; }
    double PrintableWidth() const { return width - marginLeft - marginRight; }
    double PrintableHeight() const { return height - marginTop - marginBottom; }
    // A4 portrait/landscape, A5 landscape.
    static TPageSetup A4(bool landscape = false);
    static TPageSetup A5Landscape();
};

// A sum of a field over the rows of a record set, shown in texts as
//   [name]          the running total (in a page footer: carried to the next page; in the
//                   summary: the grand total),
//   [name.page]     the sum of this page's rows,
//   [name.carried]  the sum brought from the earlier pages.
struct TTotal {
    QString name;
    QString dataset;
    QString field;
    int decimals = 2;
};

class TReport {
  public:
    QString name;
    QString title;
    TPageSetup page;
    std::vector<TBand> bands;
    std::vector<TTotal> totals;

    // Report variables: plain text values (SetReportVariable). Names ignore case.
    void SetVariable(const QString& name, const QString& value);
    bool HasVariable(const QString& name) const;
    QString Variable(const QString& name) const;
    const QHash<QString, QString>& Variables() const { return variables_; }
    void ClearVariables() { variables_.clear(); }

    TBand* FindBand(const QString& name);
    const TBand* FindBand(const QString& name) const;
    // The object of that name in any band (names ignore case); nullptr when missing.
    TReportObject* FindObject(const QString& name);
    const TReportObject* FindObject(const QString& name) const;

    // Writing a memo: SetMemoText takes template text (fields are filled when printing);
    // SetMemoValue takes a value that prints as it is. Both answer false for a missing memo.
    bool SetMemoText(const QString& name, const QString& text);
    bool SetMemoValue(const QString& name, const QString& value);
    // Visibility of an object or a band of that name; false when there is none.
    bool SetVisible(const QString& name, bool visible);
    // Pictures: from a file (false, picture left empty, when it cannot be read) or bytes.
    bool LoadPicture(const QString& name, const QString& fileName);
    bool SetPicture(const QString& name, const QImage& image);
    bool SetPicture(const QString& name, const QByteArray& imageData);

  private:
    QHash<QString, QString> variables_;  // lower-case name -> value
};

// Colour texts of templates and settings: "#RRGGBB", the settings' "$00BBGGRR" (blue, green,
// red bytes) and their names ("clWhite", "clSilver", …), read by TextToColour, and the usual
// colour names ("white", "navy"). An invalid QColor when the text is none of these.
QColor ParseColour(const QString& text);

}  // namespace trovela::report
