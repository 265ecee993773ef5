/*
 * Finds the parts of a template by name and changes them before it is laid out. The setters share
 * one lookup, which walks the bands in order and then the objects of each band, ignoring case, so
 * the first of two equal names is the one changed. What the lookups return points into the vectors
 * and is no longer valid once bands or objects are added or removed.
 */
#include "printing/report/ReportModel.h"

#include <QFile>

#include "core/Texts.h"

namespace trovela::report {

TReportObject* TBand::Find(const QString& n) {
    for (auto& o : objects)
        if (o.name.compare(n, Qt::CaseInsensitive) == 0) return &o;
    return nullptr;
}

TPageSetup TPageSetup::A4(bool landscape) {
    TPageSetup p;
    // The margins keep their defaults; 210 × 297 becomes 297 × 210.
    if (landscape) std::swap(p.width, p.height);
    return p;
}

TPageSetup TPageSetup::A5Landscape() {
    TPageSetup p;
    p.width = 210;
    p.height = 148;
    return p;
}

void TReport::SetVariable(const QString& n, const QString& value) {
    variables_.insert(n.toLower(), value);
}

bool TReport::HasVariable(const QString& n) const { return variables_.contains(n.toLower()); }

QString TReport::Variable(const QString& n) const { return variables_.value(n.toLower()); }

TBand* TReport::FindBand(const QString& n) {
    for (auto& b : bands)
        if (b.name.compare(n, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

const TBand* TReport::FindBand(const QString& n) const {
    // The cast is harmless because the lookup changes nothing and its result goes out as const
    // again.
    return const_cast<TReport*>(this)->FindBand(n);
}

TReportObject* TReport::FindObject(const QString& n) {
    for (auto& b : bands)
        if (TReportObject* o = b.Find(n)) return o;
    return nullptr;
}

const TReportObject* TReport::FindObject(const QString& n) const {
    return const_cast<TReport*>(this)->FindObject(n);
}

bool TReport::SetMemoText(const QString& n, const QString& text) {
    TReportObject* o = FindObject(n);
    if (!o) return false;
    o->text = text;
    // An earlier SetMemoValue may have set the flag, and the fields of the new text would then
    // print unfilled.
    o->literal = false;
    return true;
}

bool TReport::SetMemoValue(const QString& n, const QString& value) {
    TReportObject* o = FindObject(n);
    if (!o) return false;
    o->text = value;
    o->literal = true;
    return true;
}

bool TReport::SetVisible(const QString& n, bool visible) {
    // Objects go before bands, so a band sharing its name with an object is out of reach here.
    if (TReportObject* o = FindObject(n)) {
        o->visible = visible;
        return true;
    }
    if (TBand* b = FindBand(n)) {
        b->visible = visible;
        return true;
    }
    return false;
}

bool TReport::LoadPicture(const QString& n, const QString& fileName) {
    TReportObject* o = FindObject(n);
    if (!o) return false;
    QImage img;
    if (fileName.isEmpty() || !QFile::exists(fileName) || !img.load(fileName)) {
        // The old picture is dropped, so that a failed load does not print the previous one.
        o->picture = QImage();
        return false;
    }
    o->picture = img;
    return true;
}

bool TReport::SetPicture(const QString& n, const QByteArray& imageData) {
    // Unreadable bytes give a null image, which is stored; the answer tells whether the object
    // exists.
    return SetPicture(n, QImage::fromData(imageData));
}

bool TReport::SetPicture(const QString& n, const QImage& image) {
    TReportObject* o = FindObject(n);
    if (!o) return false;
    o->picture = image;
    return true;
}

QColor ParseColour(const QString& text) {
    bool ok = false;
    const QColor c = TextToColour(text, &ok);
    if (ok && c.isValid()) return c;
    const QString t = text.trimmed();
    // A broken "$GG" ends here and is not tried as a colour name.
    if (t.isEmpty() || t.startsWith('$') || t.startsWith('#')) return {};
    const QColor named = QColor::fromString(t);
    return named.isValid() ? named : QColor();
}

}  // namespace trovela::report
