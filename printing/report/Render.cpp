/*
 * Draws prepared pages through one QPainter routine onto an image, a PDF or a printer.
 * PageRenderer takes the resolution from the painter's device and converts the millimetres of each
 * item to device units, so the outputs differ just in how they set up the device and start pages.
 * Device resolution and page layout therefore have to be set before the painter begins. Text
 * arrives already broken into lines; here it is only measured for alignment and drawn.
 */
#include "printing/report/Render.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "printing/report/Fonts.h"

namespace trovela::report {

namespace {

// Object and run styles are combined with "or": markup can add bold to an object but cannot take
// it away. Hinting is off so that glyph widths scale with the resolution instead of being fitted
// to the pixel grid.
QFont FontOf(const TFontSpec& s, const TStyledRun& r) {
    QFont f(PrintFontFamily(s.family));
    f.setPointSizeF(s.size > 0 ? s.size : 10);
    f.setBold(s.bold || r.bold);
    f.setItalic(s.italic || r.italic);
    f.setUnderline(s.underline || r.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

class PageRenderer {
  public:
    // The scale is device units per millimetre, kept apart for each axis: 600 dpi gives 600 /
    // 25.4, about 23.6. The origin is already in device units and is not scaled.
    PageRenderer(QPainter& p, QPointF origin)
        : p_(p),
          origin_(origin),
          dpmm_(p.device()->logicalDpiX() / 25.4),
          dpmmY_(p.device()->logicalDpiY() / 25.4) {}

    void Draw(const TPreparedPage& page) {
        // Items are painted in list order, so a later one covers an earlier one where they
        // overlap.
        for (const auto& it : page.items) {
            switch (it.kind) {
                case ObjectKind::Text:
                    DrawBox(it);
                    DrawText(it);
                    break;
                case ObjectKind::Rect:
                    DrawBox(it);
                    break;
                case ObjectKind::Line:
                    DrawLine(it);
                    break;
                case ObjectKind::Picture:
                    // The picture goes first so that its frame lies on top of it.
                    DrawPicture(it);
                    DrawBox(it);
                    break;
                case ObjectKind::Barcode:
                    DrawBarcode(it);
                    break;
            }
        }
    }

  private:
    QPointF Pt(double xmm, double ymm) const {
        return origin_ + QPointF(xmm * dpmm_, ymm * dpmmY_);
    }
    QRectF Rect(const QRectF& mm) const {
        return QRectF(Pt(mm.left(), mm.top()), QSizeF(mm.width() * dpmm_, mm.height() * dpmmY_));
    }
    QPen PenOf(const TFrame& f) const {
        QPen pen(f.colour.isValid() ? f.colour : QColor(Qt::black));
        // The lower limit of half a device unit keeps hairlines from shrinking to nothing at low
        // resolutions.
        pen.setWidthF(std::max(0.5, f.width * dpmm_));
        // Square caps reach half a pen width past the ends, so two sides meeting at a corner leave
        // no notch.
        pen.setCapStyle(Qt::SquareCap);
        return pen;
    }

    void DrawBox(const TPlacedItem& it) {
        const QRectF r = Rect(it.rect);
        if (it.fill.isValid() && it.fill.alpha() > 0) p_.fillRect(r, it.fill);
        if (!it.frame.Any()) return;
        p_.setPen(PenOf(it.frame));
        if (it.frame.top) p_.drawLine(r.topLeft(), r.topRight());
        if (it.frame.bottom) p_.drawLine(r.bottomLeft(), r.bottomRight());
        if (it.frame.left) p_.drawLine(r.topLeft(), r.bottomLeft());
        if (it.frame.right) p_.drawLine(r.topRight(), r.bottomRight());
    }

    void DrawLine(const TPlacedItem& it) {
        p_.setPen(PenOf(it.frame));
        // Runs from the top left to the bottom right corner of the rectangle; with zero height it
        // is horizontal, with zero width vertical.
        p_.drawLine(Pt(it.rect.left(), it.rect.top()), Pt(it.rect.right(), it.rect.bottom()));
    }

    // Vertical positions stay in millimetres until the baseline is converted, while run widths are
    // measured in device units. Mixing the two would misplace the text.
    void DrawText(const TPlacedItem& it) {
        if (it.lines.empty()) return;
        double total = 0;
        for (const auto& l : it.lines) total += l.height;
        const double inner = it.rect.height() - 2 * it.gap;
        double y = it.rect.top() + it.gap;
        // With a box 10 mm high, a gap of 1 and 6 mm of lines, inner is 8: centred text moves down
        // 1 mm more, bottom text 2 mm. Text taller than the box gets no shift, so it starts at the
        // top and runs over the lower edge.
        if (it.vAlign == VAlign::Center)
            y += std::max(0.0, (inner - total) / 2);
        else if (it.vAlign == VAlign::Bottom)
            y += std::max(0.0, inner - total);
        for (const auto& line : it.lines) {
            std::vector<QFont> fonts;
            std::vector<double> widths;
            double width = 0;
            for (const auto& run : line.runs) {
                fonts.push_back(FontOf(it.font, run));
                // Measured against the target device, because metrics for the screen would not
                // match the advance of the drawn text.
                const double w =
                    QFontMetricsF(fonts.back(), p_.device()).horizontalAdvance(run.text);
                widths.push_back(w);
                width += w;
            }
            const double left = it.rect.left() + it.gap, right = it.rect.right() - it.gap;
            double x = Pt(left, 0).x();
            if (it.hAlign == HAlign::Right)
                x = Pt(right, 0).x() - width;
            else if (it.hAlign == HAlign::Center)
                x = (Pt(left, 0).x() + Pt(right, 0).x() - width) / 2;
            const double baseline = Pt(0, y + line.ascent).y();
            for (size_t i = 0; i < line.runs.size(); ++i) {
                const auto& run = line.runs[i];
                p_.setFont(fonts[i]);
                // A colour from the markup wins over the object's font colour, and black is the
                // last resort.
                p_.setPen(run.colour.isValid()       ? run.colour
                          : it.font.colour.isValid() ? it.font.colour
                                                     : QColor(Qt::black));
                p_.drawText(QPointF(x, baseline), run.text);
                x += widths[i];
            }
            y += line.height;
        }
    }

    void DrawPicture(const TPlacedItem& it) {
        if (it.picture.isNull()) return;
        QRectF r = Rect(it.rect);
        // A 200 x 100 picture in a 400 x 400 area becomes 400 x 200 and is centred, leaving 100
        // free above and below.
        if (it.keepAspect) {
            QSizeF s = QSizeF(it.picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
            r = QRectF(r.center() - QPointF(s.width() / 2, s.height() / 2), s);
        }
        p_.drawImage(r, it.picture);
    }

    void DrawBarcode(const TPlacedItem& it) {
        if (!it.barcode || !it.barcode->Valid()) return;
        const TBarcodeShape& s = *it.barcode;
        double widthMm = s.modules * it.moduleWidth;
        // The module width holds only while the code fits: 100 modules of 0.33 mm take 33 mm, but
        // in a 25 mm box they are squeezed to 25. A width of zero or less fills the box.
        if (widthMm <= 0 || widthMm > it.rect.width()) widthMm = it.rect.width();
        double left = it.rect.left();
        if (it.hAlign == HAlign::Center)
            left += (it.rect.width() - widthMm) / 2;
        else if (it.hAlign == HAlign::Right)
            left = it.rect.right() - widthMm;
        // Maps the shape's own units to millimetres, separately for each axis, so the bars fill
        // the full height of the box.
        const double sx = widthMm / s.width, sy = it.rect.height() / s.height;
        p_.setPen(Qt::NoPen);
        for (const QRectF& b : s.bars)
            p_.fillRect(Rect(QRectF(left + b.x() * sx, it.rect.top() + b.y() * sy, b.width() * sx,
                                    b.height() * sy)),
                        Qt::black);
        for (const auto& t : s.texts) {
            QFont f(PrintFontFamily("Arial"));
            // The digits fit the room zint leaves them under the bars, however the box is
            // stretched.
            f.setPixelSize(std::max(1, int(std::lround(t.size * std::min(sx, sy) * dpmmY_))));
            f.setHintingPreference(QFont::PreferNoHinting);
            p_.setFont(f);
            p_.setPen(Qt::black);
            const double w = QFontMetricsF(f, p_.device()).horizontalAdvance(t.text);
            QPointF at = Pt(left + t.baseline.x() * sx, it.rect.top() + t.baseline.y() * sy);
            // The baseline point is the middle of the text for 0, its right end for 2, and its
            // left end otherwise.
            if (t.halign == 0)
                at.rx() -= w / 2;
            else if (t.halign == 2)
                at.rx() -= w;
            p_.drawText(at, t.text);
        }
    }

    QPainter& p_;
    QPointF origin_;
    double dpmm_, dpmmY_;
};

// The paper size is given upright and the orientation turns it: a 297 x 210 page becomes 210 x 297
// in landscape. Exact matching keeps a size close to a standard one from being replaced by it.
// Zero margins keep item positions counted from the paper's edge.
QPageLayout LayoutOf(const TPreparedPage& page) {
    const double shortSide = std::min(page.width, page.height);
    const double longSide = std::max(page.width, page.height);
    return QPageLayout(QPageSize(QSizeF(shortSide, longSide), QPageSize::Millimeter, QString(),
                                 QPageSize::ExactMatch),
                       page.width > page.height ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Values are escaped because they are placed inside XML, where a '<' or '&' in a title would break
// the document.
QByteArray XmpOf(const TPdfInfo& info) {
    const auto esc = [](const QString& s) { return s.toHtmlEscaped().toUtf8(); };
    QByteArray x;
    x += "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
         "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
         "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
         "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\n";
    x += "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>" + esc(info.title) +
         "</rdf:li></rdf:Alt></dc:title>\n";
    x += "<dc:creator><rdf:Seq><rdf:li>" + esc(info.author) + "</rdf:li></rdf:Seq></dc:creator>\n";
    x += "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>" + esc(info.subject) +
         "</rdf:li></rdf:Alt></dc:description>\n";
    x += "<xmp:CreatorTool>" + esc(info.creator) + "</xmp:CreatorTool>\n";
    x += "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>";
    return x;
}

}  // namespace

void RenderPage(QPainter& painter, const TPreparedPage& page, QPointF origin) {
    // Saved and restored so the caller's pen, font and hints survive the drawing.
    painter.save();
    // Shapes are drawn without smoothing, which keeps bar code edges sharp; text is smoothed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    PageRenderer(painter, origin).Draw(page);
    painter.restore();
}

QImage RenderPageImage(const TPreparedPage& page, double dpi) {
    // An A4 page at 300 dpi comes to 2480 x 3508 pixels. The minimum of 1 avoids a null image,
    // which cannot be painted on.
    const int w = std::max(1, int(std::lround(page.width / 25.4 * dpi)));
    const int h = std::max(1, int(std::lround(page.height / 25.4 * dpi)));
    QImage img(w, h, QImage::Format_RGB32);
    // PageRenderer reads its scale from this setting, so it must match the pixel size and be set
    // before the painter opens.
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    RenderPage(p, page);
    p.end();
    return img;
}

bool WritePdf(const TPreparedReport& report, const QString& fileName, const TPdfInfo& info,
              QString* error) {
    QPdfWriter writer(fileName);
    writer.setResolution(600);
    writer.setTitle(info.title.isEmpty() ? report.title : info.title);
    writer.setCreator(info.creator);
    writer.setDocumentXmpMetadata(XmpOf(info));
    // The first page starts together with the painter, so its layout has to be in place before
    // begin.
    if (!report.pages.empty()) writer.setPageLayout(LayoutOf(report.pages.front()));
    QPainter p;
    if (!p.begin(&writer)) {
        if (error) *error = "Nie można zapisać pliku " + fileName;
        return false;
    }
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            // The layout applies to the page opened next, so it comes before newPage.
            writer.setPageLayout(LayoutOf(report.pages[i]));
            writer.newPage();
        }
        RenderPage(p, report.pages[i]);
    }
    p.end();
    return true;
}

QStringList WriteImages(const TPreparedReport& report, const QString& fileName, double dpi,
                        int quality) {
    QStringList written;
    const QFileInfo fi(fileName);
    const QString suffix = fi.suffix().toLower();
    const char* format = suffix == "png" ? "PNG" : "JPG";
    for (size_t i = 0; i < report.pages.size(); ++i) {
        QString name = fileName;
        // Only a report of several pages gets numbered names: "doc.png" becomes "doc.1.png",
        // "doc.2.png" and so on.
        if (report.pages.size() > 1)
            name = fi.dir().filePath(fi.completeBaseName() + "." + QString::number(i + 1) + "." +
                                     fi.suffix());
        const QImage img = RenderPageImage(report.pages[i], dpi);
        // One failed save answers an empty list, although files of earlier pages stay on disk.
        if (!img.save(name, format, quality)) return {};
        written << name;
    }
    return written;
}

bool PrintReport(const TPreparedReport& report, QPrinter& printer, int copies) {
    // Nothing to print counts as success, and no print job is started.
    if (report.pages.empty() || copies <= 0) return true;
    printer.setFullPage(true);
    int loops = copies;
    // Either the printer makes the copies or the loop below does, never both. The loop repeats the
    // whole report, so two pages in two copies come out as 1, 2, 1, 2.
    if (copies > 1 && printer.supportsMultipleCopies()) {
        printer.setCopyCount(copies);
        loops = 1;
    } else {
        printer.setCopyCount(1);
    }
    printer.setPageLayout(LayoutOf(report.pages.front()));
    QPainter p;
    if (!p.begin(&printer)) return false;
    bool first = true;
    for (int c = 0; c < loops; ++c)
        for (const auto& page : report.pages) {
            // The flag spans all copies, because the first page of a second copy needs a new sheet
            // as well.
            if (!first) {
                printer.setPageLayout(LayoutOf(page));
                printer.newPage();
            }
            first = false;
            RenderPage(p, page);
        }
    p.end();
    return true;
}

}  // namespace trovela::report
