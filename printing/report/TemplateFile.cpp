/*
 * Turns the JSON text of a template into a TReport, from the page down through fonts, variables
 * and totals to the bands and their objects. Each level hands its font to the next as a starting
 * value, so a text overrides just what it names. Reading stops at the first fault: its place and
 * reason are kept in the reader, false or nullopt travels up, and the caller gets no half-read
 * report. Once the bands are read, their child chains are checked, because a child may stand
 * further down than the band that names it.
 */
#include "printing/report/TemplateFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace trovela::report {

namespace {

// Holds the state of one reading. The error is not cleared between calls, so each document needs a
// Reader of its own.
struct Reader {
    QString error;

    // Returns false so that a caller can report and leave in one statement. The first message is
    // kept, and a later one cannot hide it. With where "T/M" the text begins "T/M: ".
    bool Fail(const QString& where, const QString& what) {
        if (error.isEmpty()) error = where + ": " + what;
        return false;
    }

    bool Colour(const QJsonValue& v, QColor* out, const QString& where) {
        // A missing or null colour leaves *out as the caller filled it, which is how an inherited
        // colour, or the transparent fill, survives.
        if (v.isUndefined() || v.isNull()) return true;
        // A value that is not a string reads as empty text and is refused below.
        const QColor c = ParseColour(v.toString());
        if (!c.isValid()) return Fail(where, "nieznany kolor \"" + v.toString() + "\"");
        *out = c;
        return true;
    }

    // *f must hold the inherited font on entry, because just the keys present are written over it.
    // With a report font of Arial 9, {"size": 8} gives Arial 8. A null is refused, unlike a
    // missing key.
    bool Font(const QJsonValue& v, TFontSpec* f, const QString& where) {
        if (v.isUndefined()) return true;
        if (!v.isObject()) return Fail(where, "font musi być obiektem");
        const QJsonObject o = v.toObject();
        if (o.contains("family")) f->family = o["family"].toString();
        if (o.contains("size")) f->size = o["size"].toDouble(f->size);
        if (o.contains("bold")) f->bold = o["bold"].toBool();
        if (o.contains("italic")) f->italic = o["italic"].toBool();
        if (o.contains("underline")) f->underline = o["underline"].toBool();
        return Colour(o["colour"], &f->colour, where);
    }

    // Reads a comma-separated list of sides in either case, with spaces around the names allowed.
    // "top,,bottom" passes because empty parts are skipped, but a part holding just a space is
    // refused as an unknown side.
    bool Sides(const QString& text, TFrame* f, const QString& where) {
        const QString t = text.trimmed().toLower();
        // Lines and rectangles come in with all sides on, so the sides are cleared before "none"
        // or a shorter list can take effect.
        f->SetAll(false);
        if (t == "all") {
            f->SetAll(true);
            return true;
        }
        if (t == "none" || t.isEmpty()) return true;
        for (const QString& part : t.split(',', Qt::SkipEmptyParts)) {
            const QString s = part.trimmed();
            if (s == "left")
                f->left = true;
            else if (s == "top")
                f->top = true;
            else if (s == "right")
                f->right = true;
            else if (s == "bottom")
                f->bottom = true;
            else
                return Fail(where, "nieznana krawędź ramki \"" + s + "\"");
        }
        return true;
    }

    // Takes the short form, a string of sides, or the long form, an object. A missing key leaves
    // the frame as the caller set it, so the defaults of the object's kind stay.
    bool Frame(const QJsonValue& v, TFrame* f, const QString& where) {
        if (v.isUndefined()) return true;
        if (v.isString()) return Sides(v.toString(), f, where);
        if (!v.isObject()) return Fail(where, "frame musi być tekstem lub obiektem");
        const QJsonObject o = v.toObject();
        // An object without sides means all four: {"width": 0.5} draws a full frame.
        if (!Sides(o["sides"].toString("all"), f, where)) return false;
        if (o.contains("width")) f->width = o["width"].toDouble(f->width);
        return Colour(o["colour"], &f->colour, where);
    }

    // Fills *out from one JSON object. The font passed in is that of the band, already merged with
    // the report's. On false *out is left partly filled, and Band drops it.
    bool Object(const QJsonObject& o, const TFontSpec& font, TReportObject* out,
                const QString& bandName) {
        TReportObject& r = *out;
        r.name = o["name"].toString();
        // Gives messages their place, such as "T/M", or "T/?" for an object without a name.
        const QString where = bandName + "/" + (r.name.isEmpty() ? "?" : r.name);
        const QString type = o["type"].toString("text").toLower();
        if (type == "text")
            r.kind = ObjectKind::Text;
        else if (type == "line")
            r.kind = ObjectKind::Line;
        else if (type == "rect")
            r.kind = ObjectKind::Rect;
        else if (type == "picture")
            r.kind = ObjectKind::Picture;
        else if (type == "barcode")
            r.kind = ObjectKind::Barcode;
        else
            return Fail(where, "nieznany rodzaj obiektu \"" + type + "\"");
        if (o.contains("at")) {
            const QJsonArray a = o["at"].toArray();
            if (a.size() != 4) return Fail(where, "at musi mieć cztery liczby");
            r.left = a[0].toDouble();
            r.top = a[1].toDouble();
            r.width = a[2].toDouble();
            r.height = a[3].toDouble();
        }
        // The single keys come after "at" and use its numbers as defaults, so they win: "at": [0,
        // 0, 30, 5] with "height": 8 gives a height of 8.
        r.left = o["left"].toDouble(r.left);
        r.top = o["top"].toDouble(r.top);
        r.width = o["width"].toDouble(r.width);
        r.height = o["height"].toDouble(r.height);
        r.visible = o["visible"].toBool(true);
        r.text = o["text"].toString();
        r.literal = o["literal"].toBool(false);
        r.markup = o["markup"].toBool(false);
        // The inherited font must be copied first, since Font changes no more than the keys it
        // finds.
        r.font = font;
        if (!Font(o["font"], &r.font, where)) return false;
        const QString align = o["align"].toString("left").toLower();
        if (align == "left")
            r.hAlign = HAlign::Left;
        else if (align == "center")
            r.hAlign = HAlign::Center;
        else if (align == "right")
            r.hAlign = HAlign::Right;
        else
            return Fail(where, "nieznane wyrównanie \"" + align + "\"");
        const QString valign = o["valign"].toString("top").toLower();
        if (valign == "top")
            r.vAlign = VAlign::Top;
        else if (valign == "center")
            r.vAlign = VAlign::Center;
        else if (valign == "bottom")
            r.vAlign = VAlign::Bottom;
        else
            return Fail(where, "nieznane wyrównanie pionowe \"" + valign + "\"");
        r.wordWrap = o["wrap"].toBool(true);
        r.stretch = o["stretch"].toBool(false);
        r.fitBand = o["fitBand"].toBool(false);
        // The default padding depends on the kind, so the kind has to be known by now: 0.5 mm for
        // texts and none for the others.
        r.gap = o["gap"].toDouble(r.kind == ObjectKind::Text ? 0.5 : 0);
        if (!Colour(o["fill"], &r.fill, where)) return false;
        // Has to stand before Frame: without a "frame" key a line or rectangle keeps all its
        // sides, while an explicit "none" still turns them off.
        if (r.kind == ObjectKind::Line || r.kind == ObjectKind::Rect) r.frame.SetAll(true);
        if (!Frame(o["frame"], &r.frame, where)) return false;
        if (o.contains("picture")) {
            // Qt's decoder skips characters that are not base64, so damaged data shows up when the
            // image is loaded. An empty string fails there too.
            const QByteArray bytes = QByteArray::fromBase64(o["picture"].toString().toLatin1());
            if (!r.picture.loadFromData(bytes)) return Fail(where, "nieczytelny obraz");
        }
        r.keepAspect = o["keepAspect"].toBool(true);
        // The bar code keys are read for this kind alone; on another object a wrong "barcode"
        // value raises no error.
        if (r.kind == ObjectKind::Barcode) {
            const QString bt = o["barcode"].toString("ean13").toLower();
            if (bt == "ean13")
                r.barcodeType = BarcodeType::Ean13;
            else if (bt == "ean8")
                r.barcodeType = BarcodeType::Ean8;
            else if (bt == "code128")
                r.barcodeType = BarcodeType::Code128;
            else if (bt == "ean128a")
                r.barcodeType = BarcodeType::Ean128A;
            else if (bt == "ean128b")
                r.barcodeType = BarcodeType::Ean128B;
            else if (bt == "ean128c")
                r.barcodeType = BarcodeType::Ean128C;
            else
                return Fail(where, "nieznany kod kreskowy \"" + bt + "\"");
            r.moduleWidth = o["moduleWidth"].toDouble(r.moduleWidth);
            r.barcodeText = o["showText"].toBool(true);
        }
        return true;
    }

    // Reads one band and its objects in file order. Keys that are missing keep the defaults of
    // TBand; the kind has none and must be given.
    bool Band(const QJsonObject& o, const TFontSpec& reportFont, TBand* out) {
        TBand& b = *out;
        b.name = o["name"].toString();
        const QString where = b.name.isEmpty() ? "?" : b.name;
        // Built once, on first use. The keys are in lower case because the kind is lowered before
        // the lookup, so "pageHeader" is found as "pageheader".
        static const QHash<QString, BandKind> kinds = {{"title", BandKind::Title},
                                                       {"pageheader", BandKind::PageHeader},
                                                       {"header", BandKind::Header},
                                                       {"groupheader", BandKind::GroupHeader},
                                                       {"data", BandKind::Data},
                                                       {"groupfooter", BandKind::GroupFooter},
                                                       {"footer", BandKind::Footer},
                                                       {"summary", BandKind::Summary},
                                                       {"child", BandKind::Child},
                                                       {"columnfooter", BandKind::ColumnFooter},
                                                       {"pagefooter", BandKind::PageFooter}};
        const QString kind = o["kind"].toString().toLower();
        if (!kinds.contains(kind)) return Fail(where, "nieznany rodzaj pasa \"" + kind + "\"");
        b.kind = kinds.value(kind);
        b.height = o["height"].toDouble(b.height);
        b.visible = o["visible"].toBool(true);
        b.stretch = o["stretch"].toBool(false);
        b.dataset = o["dataset"].toString();
        b.condition = o["condition"].toString();
        b.child = o["child"].toString();
        b.startNewPage = o["startNewPage"].toBool(false);
        b.reprintOnNewPage = o["reprint"].toBool(false);
        b.hideAfter = o["hideAfter"].toString();
        // Keeps the count at one or more: 0 and negative numbers become 1, and so does a value
        // that is not a whole number, through the default of toInt.
        b.columns = std::max(1, o["columns"].toInt(1));
        b.columnGap = o["columnGap"].toDouble(0);
        if (b.kind == BandKind::Data && b.dataset.isEmpty())
            return Fail(where, "pas danych bez zbioru rekordów");
        if (b.kind == BandKind::GroupHeader && b.condition.isEmpty())
            return Fail(where, "nagłówek grupy bez warunku");
        // The band's font is not kept in TBand; it exists during reading to give the objects their
        // starting values.
        TFontSpec font = reportFont;
        if (!Font(o["font"], &font, where)) return false;
        for (const QJsonValue& v : o["objects"].toArray()) {
            TReportObject obj;
            if (!Object(v.toObject(), font, &obj, where)) return false;
            b.objects.push_back(std::move(obj));
        }
        return true;
    }

    // Builds the whole report, or answers nullopt with the reason in error. A template without
    // "page" gives A4 portrait, because the missing object reads as empty and its keys take their
    // defaults.
    std::optional<TReport> Report(const QJsonObject& root) {
        TReport r;
        r.name = root["name"].toString();
        r.title = root["title"].toString();
        const QJsonObject page = root["page"].toObject();
        const QString size = page["size"].toString("A4").toUpper();
        // Any other word than "landscape" counts as portrait. A custom size ignores the
        // orientation and takes width and height as they are written.
        const bool landscape = page["orientation"].toString("portrait").toLower() == "landscape";
        if (size == "A4")
            r.page = TPageSetup::A4(landscape);
        else if (size == "A5")
            r.page = landscape ? TPageSetup::A5Landscape() : TPageSetup{148, 210};
        else if (size == "CUSTOM")
            r.page = TPageSetup{page["width"].toDouble(210), page["height"].toDouble(297)};
        else {
            Fail("page", "nieznany rozmiar strony \"" + size + "\"");
            return std::nullopt;
        }
        const QJsonValue m = page["margins"];
        // Without an array the margins stay at the 10 mm of TPageSetup. The order is left, top,
        // right, bottom.
        if (m.isArray()) {
            const QJsonArray a = m.toArray();
            if (a.size() != 4) {
                Fail("page", "margins musi mieć cztery liczby");
                return std::nullopt;
            }
            r.page.marginLeft = a[0].toDouble();
            r.page.marginTop = a[1].toDouble();
            r.page.marginRight = a[2].toDouble();
            r.page.marginBottom = a[3].toDouble();
        }
        TFontSpec font;
        if (!Font(root["font"], &font, "font")) return std::nullopt;
        const QJsonObject vars = root["variables"].toObject();
        // Values must be JSON strings; a number or true would be stored as empty text.
        for (auto it = vars.begin(); it != vars.end(); ++it)
            r.SetVariable(it.key(), it.value().toString());
        for (const QJsonValue& v : root["totals"].toArray()) {
            const QJsonObject t = v.toObject();
            TTotal total{t["name"].toString(), t["dataset"].toString(), t["field"].toString(), 2};
            if (total.name.isEmpty() || total.dataset.isEmpty() || total.field.isEmpty()) {
                Fail("totals", "suma wymaga name, dataset i field");
                return std::nullopt;
            }
            // The places the rounding knows (RoundTo); any other count would print digits the
            // rounding never made, and a huge one a string of that length.
            if (t.contains("decimals")) {
                const QJsonValue d = t["decimals"];
                // The -1 stands for anything that is not a number, and isDouble refuses "3" and
                // null as well. The comparison is made on the double, before the cast, so 2.5 is
                // not cut to 2 and 1e9 never reaches int.
                const double n = d.toDouble(-1);
                if (!d.isDouble() || !(n == 0 || n == 1 || n == 2 || n == 3 || n == 4 || n == 6)) {
                    Fail("totals/" + total.name, "decimals musi być liczbą 0, 1, 2, 3, 4 lub 6");
                    return std::nullopt;
                }
                total.decimals = int(n);
            }
            r.totals.push_back(total);
        }
        for (const QJsonValue& v : root["bands"].toArray()) {
            TBand b;
            if (!Band(v.toObject(), font, &b)) return std::nullopt;
            r.bands.push_back(std::move(b));
        }
        // Must wait until all bands are in r: the check looks children up by name and keeps
        // pointers into r.bands, which adding a band could move.
        if (!Furniture(r)) return std::nullopt;
        return r;
    }

    // The bands printed while a page is started or finished (page header and footer, column
    // footer and the children they print) cannot start a new page: that page would start or
    // finish another without end. A chain of children that comes back to a band is refused too.
    bool Furniture(const TReport& r) {
        for (const TBand& b : r.bands) {
            const bool furniture = b.kind == BandKind::PageHeader ||
                                   b.kind == BandKind::PageFooter ||
                                   b.kind == BandKind::ColumnFooter;
            // Fresh for each starting band, so two bands may share a child. With T → C1 → C2 → C1
            // the walk meets C1 again and names it in the error.
            QSet<const TBand*> seen;
            for (const TBand* c = &b; c;) {
                const QString where = c->name.isEmpty() ? "?" : c->name;
                if (seen.contains(c))
                    return Fail(where, "pas potomny wraca do pasa, który go drukuje");
                seen.insert(c);
                // The flag belongs to the band the walk began with, while c moves down the chain.
                // A child that starts a new page is therefore refused under a page footer but
                // accepted under a title.
                if (furniture && c->startNewPage)
                    return Fail(where,
                                "pas stopki lub nagłówka strony nie może zaczynać nowej strony");
                // The child the layout prints after this band, as it finds it.
                const TBand* next = c->child.isEmpty() ? nullptr : r.FindBand(c->child);
                // The chain ends at a name that is not found, at a band that names itself and at a
                // band of another kind than Child. A band naming itself is thus not reported as a
                // loop.
                c = next && next != c && next->kind == BandKind::Child ? next : nullptr;
            }
        }
        return true;
    }
};

}  // namespace

// The top level must be an object; an array is refused like broken JSON. On success *error is left
// untouched.
std::optional<TReport> ReadTemplate(const QByteArray& json, QString* error) {
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (doc.isNull() || !doc.isObject()) {
        if (error) *error = "niepoprawny JSON: " + pe.errorString();
        return std::nullopt;
    }
    Reader reader;
    auto r = reader.Report(doc.object());
    if (!r && error) *error = reader.error;
    return r;
}

std::optional<TReport> LoadTemplateFile(const QString& fileName, QString* error) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = "brak pliku " + fileName;
        return std::nullopt;
    }
    auto r = ReadTemplate(f.readAll(), error);
    // ReadTemplate does not clear *error when it succeeds, so a message from an earlier call with
    // the same string is removed here.
    if (r && error && !error->isEmpty()) error->clear();
    return r;
}

}  // namespace trovela::report
