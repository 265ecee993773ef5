#pragma once
// Links that carry command codes: the label of operation panels and desktop panels, and the
// delegate that draws the action column of lists. A link's target is a short code ("Z", "UGK",
// "U:ID", "BAZA" ...) handled by the window that shows it; "mailto:" and web addresses are opened
// through the desktop (LStart) instead.
//
//   Aoper->setText(HtmlLink("KDODAJ", "F5 - Dodaj klienta") + "<br>" + HtmlLink("KUSUN", "Usuń"));
//   connect(Aoper, &TLinkLabel::LinkClicked, this, &TFKontrah::AoperAnchorClick);
#include <QHash>
#include <QLabel>
#include <QStyledItemDelegate>
#include <memory>
#include <utility>

class QTextDocument;

namespace trovela {

// <a href="code">text</a> with both escaped for HTML; the text is plain text.
QString HtmlLink(const QString& code, const QString& text);
// Plain text (from data) escaped for HTML.
QString HtmlText(const QString& text);
// "U:ID" -> {"U", "ID"}; a code without ":" gives an empty argument.
std::pair<QString, QString> SplitCode(const QString& code);
// The link targets of an HTML text, in order, unescaped.
QStringList LinkCodes(const QString& html);
// True for a target that the desktop opens ("mailto:", "http://", "https://").
bool IsAddressLink(const QString& code);

// A label whose sizes (its size hint, minimum size and height at a width) are kept for the
// session by everything they are measured from: its text, format, font, margins, indent, frame,
// alignment, wrapping and size limits. A window made anew with the texts of one before (its
// heading, its panels, the summary of the same client) takes their sizes instead of laying each
// text out again several times (a wrapped rich text three times for its sizes, each twice, and
// again for each width asked): the label's own answers, measured once. An unwrapped rich text
// (unframed, not indented) is measured by laying its text out once, as the label lays it out, where
// the label lays it out three times (for no width, the widest and the narrowest, the same
// unwrapped), each twice (at no width and again at the width it is painted at): a box whose text
// changes at every move of a list's cursor. Such a label keeps the document it measured and paints
// it, where the label would set the text into a document of its own and lay it out again, and keeps
// the documents of the last texts it showed: a text shown again (the box of an order the cursor
// stood on before) is neither laid out nor shaped anew. The same
// pixels from one text laid out once (again at the painted width only where that width moves a
// line: a block aligned other than left, a table, a rule, a ground of a block or of the page, a
// label aligned other than left). While the label has the focus or a selection it paints as a
// label does. A label showing a picture or a movie answers as a label does.
class TKeptSizeLabel : public QLabel {
    Q_OBJECT
public:
    explicit TKeptSizeLabel(QWidget* parent = nullptr, Qt::WindowFlags f = {});
    explicit TKeptSizeLabel(const QString& text, QWidget* parent = nullptr, Qt::WindowFlags f = {});
    ~TKeptSizeLabel() override;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The sizes kept for one look of a label.
    struct Sizes;

protected:
    // The kept sizes of the label as it stands, made on first asking; null for a label that
    // shows no text.
    Sizes* KeptSizes() const;

    // A rich text keeps the glyphs of its lines between paints: the label's document lays its
    // lines out once for a text and width, but drops their shaped glyphs after each drawing, so
    // every paint (a window shown again, a panel under a moved cursor) shaped each line anew.
    // The same glyphs drawn where they were: the paint is the label's own.
    void paintEvent(QPaintEvent* event) override;

private:
    // The kept sizes with the size hint and minimum size measured.
    Sizes* MeasuredSizes() const;
    // The sizes of an unwrapped rich text measured; false for another label.
    bool MeasureUnwrapped(Sizes& sizes) const;
    // Whether the label is an unwrapped rich text measured from its own document.
    bool MeasuresUnwrapped() const;
    // The label's text laid out as the label lays it out at no width, kept by its text, font,
    // alignment and the links' colour with the last texts the label showed; null for a label that
    // is not measured so.
    QTextDocument* LaidOut() const;

    struct Kept;
    std::unique_ptr<Kept> kept_;
};

// The layouts of the kept-size labels' unwrapped rich texts (at no width, as a label is measured
// and painted, and again at a painted width where that width moves a line), counted while one of
// these lives on the program's thread: what a test reads to see a text laid out once.
class TLabelLayouts {
public:
    TLabelLayouts();
    ~TLabelLayouts();
    TLabelLayouts(const TLabelLayouts&) = delete;
    TLabelLayouts& operator=(const TLabelLayouts&) = delete;
    int AtNoWidth() const { return atNoWidth_; }
    int AtWidth() const { return atWidth_; }
    // Counts a layout where one of these lives.
    static void Counted(bool atWidth);

private:
    int atNoWidth_ = 0, atWidth_ = 0;
    TLabelLayouts* was_;
};

class TLinkLabel : public TKeptSizeLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(QWidget* parent = nullptr);
    explicit TLinkLabel(const QString& html, QWidget* parent = nullptr);

    // As if the link with this code had been clicked: emits LinkClicked, or opens an address.
    void Click(const QString& code);
    // The codes of the links in the text, in order.
    QStringList Codes() const { return LinkCodes(text()); }

signals:
    void LinkClicked(const QString& code);
};

// Draws an HTML cell (TColumn::html) with its links and reports a click on one of them. A cell of
// plain text with links is drawn from a picture of its text kept over the cell's ground (as wide
// as the text, so that the cell in a narrower or wider column is the same picture), from the
// text's second paint on: most texts of a list read again are not shown again. A grid whose new
// rows are painted again soon keeps the picture from the first paint.
class TLinkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // For a document's lines grid, whose rows are painted again as lines are added (all of them
    // when its bar shows past its height, the columns narrowed): a cell's picture kept from its
    // text's first paint.
    void SetKeptFromFirstPaint(bool kept) { keptFromFirst_ = kept; }

    // The link target at a point of a cell drawn in the rectangle; empty when none.
    static QString AnchorAt(const QString& html, const QFont& font, const QRect& rect,
                            const QPoint& pos);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void LinkClicked(const QString& code, const QModelIndex& index);

private:
    bool keptFromFirst_ = false;
};

// The link cells' texts drawn by the delegate (not copied from a kept picture), counted while one
// of these lives on the program's thread: what a test reads to see a cell shown again copied.
class TLinkCellDraws {
public:
    TLinkCellDraws();
    ~TLinkCellDraws();
    TLinkCellDraws(const TLinkCellDraws&) = delete;
    TLinkCellDraws& operator=(const TLinkCellDraws&) = delete;
    int Drawn() const { return drawn_; }
    // Counts a drawing where one of these lives.
    static void Counted();

private:
    int drawn_ = 0;
    TLinkCellDraws* was_;
};

}  // namespace trovela
