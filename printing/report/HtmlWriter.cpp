/*
 * Turns a prepared report into a single HTML string and saves it to a file. HtmlDocument walks the
 * pages and their items in order and writes each item as an absolutely positioned element in its
 * page's block, measured in millimetres. BoxStyle supplies the position, fill and frame shared by
 * texts, rectangles, pictures and bar codes. Lines arrive already broken by the layout, and bar
 * codes are first drawn by the page renderer. The functions share no state.
 */
#include "printing/report/HtmlWriter.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QSaveFile>

#include "printing/report/Render.h"

namespace trovela::report {

namespace {

QString Mm(double v) { return QString::number(v, 'f', 2) + "mm"; }

// The alpha value is lost here, so BoxStyle tests it before it writes a background.
QString Css(const QColor& c) { return c.name(QColor::HexRgb); }

QString Escape(const QString& s) {
    QString e = s.toHtmlEscaped();
    // This must follow toHtmlEscaped, which would otherwise escape the ampersand of the entity
    // itself.
    e.replace(QChar(0x00A0), "&nbsp;");
    return e;
}

QString BoxStyle(const TPlacedItem& it) {
    QString s = "left:" + Mm(it.rect.left()) + ";top:" + Mm(it.rect.top()) +
                ";width:" + Mm(it.rect.width()) + ";height:" + Mm(it.rect.height()) + ";";
    if (it.fill.isValid() && it.fill.alpha() > 0) s += "background:" + Css(it.fill) + ";";
    // A frame width of 0 still draws a line of 0.1 mm, and a frame without a valid colour draws in
    // black.
    const QString border = Mm(std::max(0.1, it.frame.width)) + " solid " +
                           Css(it.frame.colour.isValid() ? it.frame.colour : QColor(Qt::black)) +
                           ";";
    if (it.frame.left) s += "border-left:" + border;
    if (it.frame.top) s += "border-top:" + border;
    if (it.frame.right) s += "border-right:" + border;
    if (it.frame.bottom) s += "border-bottom:" + border;
    return s;
}

QString PngData(const QImage& img) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return "data:image/png;base64," + QString::fromLatin1(bytes.toBase64());
}

QString TextItem(const TPlacedItem& it) {
    const char* align = it.hAlign == HAlign::Right    ? "right"
                        : it.hAlign == HAlign::Center ? "center"
                                                      : "left";
    // With border-box the rectangle's width and height include the gap and the frame, as in the
    // layout; without it the box would grow by both.
    QString s = "<div class=\"o\" style=\"" + BoxStyle(it) + "padding:" + Mm(it.gap) +
                ";box-sizing:border-box;font-family:'" + Escape(it.font.family) +
                "',sans-serif;font-size:" + QString::number(it.font.size) +
                "pt;text-align:" + align + ";color:" + Css(it.font.colour) + ";";
    if (it.font.bold) s += "font-weight:bold;";
    if (it.font.italic) s += "font-style:italic;";
    if (it.font.underline) s += "text-decoration:underline;";
    s += "\">";
    bool firstLine = true;
    for (const auto& line : it.lines) {
        // Breaks stand between lines only, and white-space:pre in the page's style keeps the
        // browser from adding its own.
        if (!firstLine) s += "<br>";
        firstLine = false;
        for (const auto& r : line.runs) {
            // Tags wrap the escaped text from the inside out: colour first, bold last. Escaping
            // later would destroy them.
            QString t = Escape(r.text);
            if (r.colour.isValid())
                t = "<span style=\"color:" + Css(r.colour) + "\">" + t + "</span>";
            if (r.underline) t = "<u>" + t + "</u>";
            if (r.italic) t = "<i>" + t + "</i>";
            if (r.bold) t = "<b>" + t + "</b>";
            s += t;
        }
    }
    return s + "</div>\n";
}

QString BarcodeItem(const TPlacedItem& it) {
    // Drawn by the renderer into a picture of the object's size.
    const double dpi = 300;
    // The picture is a page exactly as large as the object, so 25.4 mm at 300 dpi give 300 pixels.
    TPreparedPage one;
    one.width = it.rect.width();
    one.height = it.rect.height();
    TPlacedItem moved = it;
    // The rectangle is relative to the real page and would lie outside this small one.
    moved.rect.moveTo(0, 0);
    one.items.push_back(moved);
    const QImage img = RenderPageImage(one, dpi);
    return "<img class=\"o\" alt=\"\" style=\"" + BoxStyle(it) + "\" src=\"" + PngData(img) +
           "\">\n";
}

}  // namespace

QString HtmlDocument(const TPreparedReport& report) {
    QString h;
    h += "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + Escape(report.title) +
         "</title>\n<style>body{background:#808080;margin:0}"
         ".p{position:relative;background:#fff;margin:5mm auto;overflow:hidden}"
         ".o{position:absolute;white-space:pre;overflow:hidden;line-height:1.15}</style>"
         "</head><body>\n";
    for (const auto& page : report.pages) {
        h += "<div class=\"p\" style=\"width:" + Mm(page.width) + ";height:" + Mm(page.height) +
             "\">\n";
        for (const auto& it : page.items) {
            // Positioned elements without a z-index stack in document order, so later items cover
            // earlier ones.
            switch (it.kind) {
                case ObjectKind::Text:
                    h += TextItem(it);
                    break;
                case ObjectKind::Rect:
                    h += "<div class=\"o\" style=\"" + BoxStyle(it) +
                         "box-sizing:border-box\"></div>\n";
                    break;
                case ObjectKind::Line: {
                    const QString c =
                        Css(it.frame.colour.isValid() ? it.frame.colour : QColor(Qt::black));
                    // A line is an empty box with one border: 0 mm wide and 20 mm high gives a
                    // left border 20 mm long. Equal sides count as horizontal.
                    const bool vertical = it.rect.width() < it.rect.height();
                    h += "<div class=\"o\" style=\"left:" + Mm(it.rect.left()) +
                         ";top:" + Mm(it.rect.top()) + ";" +
                         (vertical ? "height:" + Mm(it.rect.height()) + ";border-left:"
                                   : "width:" + Mm(it.rect.width()) + ";border-top:") +
                         Mm(std::max(0.1, it.frame.width)) + " solid " + c + "\"></div>\n";
                    break;
                }
                case ObjectKind::Picture:
                    if (!it.picture.isNull())
                        h += "<img class=\"o\" alt=\"\" style=\"" + BoxStyle(it) +
                             "object-fit:contain\" src=\"" + PngData(it.picture) + "\">\n";
                    break;
                case ObjectKind::Barcode:
                    if (it.barcode && it.barcode->Valid()) h += BarcodeItem(it);
                    break;
            }
        }
        h += "</div>\n";
    }
    h += "</body></html>\n";
    return h;
}

bool WriteHtml(const TPreparedReport& report, const QString& fileName) {
    // QSaveFile replaces the target only in commit, so a failed write leaves an existing file as
    // it was and returns false.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(HtmlDocument(report).toUtf8());
    return f.commit();
}

}  // namespace trovela::report
