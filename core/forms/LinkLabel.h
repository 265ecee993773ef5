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
#include <utility>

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

class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(QWidget* parent = nullptr);
    explicit TLinkLabel(const QString& html, QWidget* parent = nullptr);

    // As if the link with this code had been clicked: emits LinkClicked, or opens an address.
    void Click(const QString& code);
    // The codes of the links in the text, in order.
    QStringList Codes() const { return LinkCodes(text()); }

    // The height the wrapped text takes at the width, laid out once per text, font and width: a
    // layout pass asks for several widths, and the label's own answer lays its text out anew each
    // time (twice: once more for the width it is painted at).
    int heightForWidth(int width) const override;
    // The size of an unwrapped text laid out once per text, font and margins: the label's own
    // answer lays its text out three times (for no width, the widest and the narrowest, the same
    // unwrapped), each twice (at no width and again at the width it is painted at), whenever a
    // new text lays the window out. A wrapped, framed or indented label answers as a label does.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void LinkClicked(const QString& code);

private:
    struct HeightKey {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0, indent = 0;
        bool wrap = false;
        bool operator==(const HeightKey&) const = default;
    };
    mutable HeightKey heightKey_;
    mutable QHash<int, int> heights_;
    struct SizeKey {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        QSize minimum;
        Qt::Alignment align;
        bool operator==(const SizeKey&) const = default;
    };
    // The unwrapped size, or an invalid one where the label's own answer is taken.
    QSize UnwrappedSize() const;
    mutable SizeKey sizeKey_;
    mutable QSize size_;
};

// Draws an HTML cell (TColumn::html) with its links and reports a click on one of them.
class TLinkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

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
};

}  // namespace trovela
