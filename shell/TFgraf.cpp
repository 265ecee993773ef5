/*
 * Draws the program's small pictures with QPainter, keeps them in a map by name and checks image
 * files chosen by the user. The drawing is layered: Make prepares the canvas, Glyph and Disc put a
 * base shape on it, and Tick, Cross and Arrow add marks. Draw fills the map once, in the
 * constructor, and the lookups read from it afterwards. LoadPictureFile can replace an entry, but
 * only after PictureFileProblem has accepted the file.
 */
#include "shell/TFgraf.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "core/Ui.h"
#include "shell/FormFactory.h"

namespace trovela {

// ---- Picture files -----------------------------------------------------------------------------

QString PictureFileProblem(const QString& file, QString* extension) {
    const QFileInfo fi(file);
    if (file.isEmpty() || !fi.isFile()) return "Nie ma pliku " + file;
    // Checked before anything is decoded. The limit is 10 << 20 = 10485760 bytes; a file of
    // exactly that size passes, and shifting back by 20 gives the 10 shown in the message.
    if (fi.size() > MaxPictureFileSize)
        return QString("Plik %1 jest za duży (więcej niż %2 MB)")
            .arg(file)
            .arg(MaxPictureFileSize >> 20);
    QImageReader reader(file);
    // The format is taken from the content, not the name: a PNG called photo.jpg is reported as
    // png. An unrecognised file gives an empty format, which the map below does not hold, so it is
    // refused.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    static const QMap<QByteArray, QString> accepted = {
        {"png", "png"}, {"jpeg", "jpg"}, {"jpg", "jpg"}, {"bmp", "bmp"}, {"gif", "gif"}};
    if (!accepted.contains(format))
        return "Plik " + file + " nie jest obrazem PNG, JPEG, BMP ani GIF";
    const QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return "Nie można odczytać obrazu z pliku " + file + ": " + reader.errorString();
    // Written only on success; after a refusal the caller's variable keeps its old value.
    if (extension) *extension = accepted.value(format);
    return {};
}

QString PictureFileFilter() { return "Obrazy (*.png *.jpg *.jpeg *.bmp *.gif);;Wszystkie pliki (*)"; }

// ---- The container -----------------------------------------------------------------------------

namespace {

// The drawing area r is inset by one pixel so that outlines are not cut off at the edge: for size
// 16 it runs from 1 to 15 both ways. An invalid colour, as {} gives, leaves out the rounded
// background.
QPixmap Make(int size, const QColor& fill, const std::function<void(QPainter&, QRectF)>& draw) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(1, 1, size - 2, size - 2);
    if (fill.isValid()) {
        p.setPen(fill.darker(140));
        p.setBrush(fill);
        p.drawRoundedRect(r, size / 5.0, size / 5.0);
    }
    draw(p, r);
    return pm;
}

// A symbol in white on a rounded square of the colour.
QPixmap Glyph(const QColor& fill, const QString& symbol, int size = 16) {
    return Make(size, fill, [&](QPainter& p, QRectF r) {
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(int(size * 0.75));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, symbol);
    });
}

// Gives Make no fill, so no square appears behind the circle. An invalid fill draws a grey ring,
// and an empty mark leaves the disc plain. The disc's pen and brush are still set when the mark
// runs, so a mark has to choose its own.
QPixmap Disc(const QColor& fill, const std::function<void(QPainter&, QRectF)>& mark) {
    return Make(16, {}, [&](QPainter& p, QRectF r) {
        p.setPen(fill.isValid() ? fill.darker(140) : QColor(Qt::gray));
        p.setBrush(fill.isValid() ? QBrush(fill) : Qt::NoBrush);
        p.drawEllipse(r);
        if (mark) mark(p, r);
    });
}

// The points are fractions of r. With r from 1 to 15 the line goes from (4.5, 8) down to about
// (7.3, 11.1) and up to about (11.9, 4.9).
void Tick(QPainter& p, QRectF r) {
    p.setPen(QPen(Qt::white, 2));
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.25, r.center().y());
    path.lineTo(r.left() + r.width() * 0.45, r.bottom() - r.height() * 0.28);
    path.lineTo(r.right() - r.width() * 0.22, r.top() + r.height() * 0.28);
    // drawPath also fills with the current brush, so the one left by the disc is removed first.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// Cuts 30 percent off each side: an r from 1 to 15 leaves a cross from 5.2 to 10.8.
void Cross(QPainter& p, QRectF r, const QColor& colour) {
    p.setPen(QPen(colour, 2));
    const QRectF c = r.adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3,
                                -r.height() * 0.3);
    p.drawLine(c.topLeft(), c.bottomRight());
    p.drawLine(c.topRight(), c.bottomLeft());
}

// With r from 1 to 15 the shaft stands at x = 8 from 3 to 13. Pointing down, the tip is at 13 and
// the head lines run back to (4, 8) and (12, 8); pointing up, the tip is at 3.
void Arrow(QPainter& p, QRectF r, const QColor& colour, bool down) {
    p.setPen(QPen(colour, 2));
    const double x = r.center().x();
    const double top = r.top() + 2, bottom = r.bottom() - 2;
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
    const double tip = down ? bottom : top, back = down ? tip - 5 : tip + 5;
    p.drawLine(QPointF(x, tip), QPointF(x - 4, back));
    p.drawLine(QPointF(x, tip), QPointF(x + 4, back));
}

}  // namespace

TFgraf::TFgraf(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Obrazki programu");
    // Must come before the grid, which is built from the filled map.
    Draw();
    // Shown only to look the pictures over.
    auto* grid = new QGridLayout(this);
    int i = 0;
    for (auto it = pictures_.cbegin(); it != pictures_.cend(); ++it, ++i) {
        auto* pic = new QLabel(this);
        pic->setPixmap(it.value().height() > 48 ? it.value().scaledToHeight(48) : it.value());
        // Six pictures to a row, each taking two columns, picture and name: i = 7 lands in row 1,
        // columns 2 and 3. The order is that of the map's sorted keys.
        grid->addWidget(pic, i / 6, (i % 6) * 2);
        grid->addWidget(new QLabel(it.key(), this), i / 6, (i % 6) * 2 + 1);
    }
}

// The lambdas may hold the local colours by reference because Make runs them before it returns.
void TFgraf::Draw() {
    const QColor red(0xD0, 0x30, 0x30), green(0x2E, 0x9E, 0x3E), blue(0x2F, 0x6F, 0xC8),
        orange(0xF0, 0xA0, 0x20), grey(0x80, 0x80, 0x80);
    pictures_["ImgKon"] = Glyph(red, "×");
    pictures_["ImgDru"] = Make(16, {}, [](QPainter& p, QRectF r) {
        p.setPen(Qt::darkGray);
        p.setBrush(Qt::white);
        p.drawRect(r.adjusted(4, 0, -4, -8));
        p.setBrush(Qt::lightGray);
        // Drawn after the sheet, so the body covers the sheet's lower edge.
        p.drawRoundedRect(r.adjusted(0, 5, 0, -3), 2, 2);
    });
    pictures_["ImgDn"] = Glyph(green, "+");
    pictures_["ImgDu"] = Glyph(red, "−");
    pictures_["ImgXL"] = Glyph(QColor(0x1D, 0x6F, 0x42), "X");
    pictures_["Imgo"] = Disc(orange, {});
    pictures_["Imok"] = Disc(green, Tick);
    pictures_["Isno"] = Disc(red, [](QPainter& p, QRectF r) { Cross(p, r, Qt::white); });
    pictures_["Imnic"] = Disc({}, {});
    // Without a disc the cross may be larger: widening r by 3 on each side makes it run from 4 to
    // 12.
    pictures_["ImX"] = Make(16, {}, [](QPainter& p, QRectF r) { Cross(p, r.adjusted(-3, -3, 3, 3), Qt::black); });
    pictures_["ImBlok16"] = Disc(red, [](QPainter& p, QRectF r) {
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(QPointF(r.left() + 3, r.center().y()), QPointF(r.right() - 3, r.center().y()));
    });
    pictures_["ImRez"] = Glyph(blue, "R");
    pictures_["anal16"] = Make(16, {}, [&](QPainter& p, QRectF r) {
        p.setPen(Qt::NoPen);
        const QColor bars[] = {blue, green, orange};
        for (int b = 0; b < 3; ++b) {
            // The bars rise from left to right, 5.6, 9.1 and 12.6 pixels high. Four wide at steps
            // of five, the last one ends exactly at the right edge of r.
            const double h = r.height() * (0.4 + 0.25 * b);
            p.setBrush(bars[b]);
            p.drawRect(QRectF(r.left() + b * 5, r.bottom() - h, 4, h));
        }
    });
    pictures_["Imgkl16"] = Make(16, {}, [&](QPainter& p, QRectF r) {
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawEllipse(QRectF(r.center().x() - 3, r.top(), 6, 6));
        p.drawRoundedRect(QRectF(r.left() + 2, r.top() + 7, r.width() - 4, r.height() - 7), 3, 3);
    });
    pictures_["ImKar16"] = Make(16, {}, [&](QPainter& p, QRectF r) {
        p.setPen(blue.darker(140));
        p.setBrush(QColor(0xFF, 0xF4, 0xC0));
        p.drawRoundedRect(r.adjusted(0, 3, 0, -3), 2, 2);
        p.drawLine(QPointF(r.left() + 3, r.center().y()), QPointF(r.right() - 3, r.center().y()));
    });
    pictures_["iDoz"] = Make(16, {}, [&](QPainter& p, QRectF r) { Arrow(p, r, green, true); });
    pictures_["iOdc"] = Make(16, {}, [&](QPainter& p, QRectF r) { Arrow(p, r, red, false); });
    pictures_["Imdok"] = Make(16, {}, [](QPainter& p, QRectF r) {
        p.setPen(Qt::darkGray);
        p.setBrush(Qt::white);
        p.drawRect(r.adjusted(2, 0, -2, 0));
        for (int l = 0; l < 3; ++l)
            p.drawLine(QPointF(r.left() + 5, r.top() + 4 + 3 * l),
                       QPointF(r.right() - 5, r.top() + 4 + 3 * l));
    });
    pictures_["Igo"] = Glyph(green, "»");
    pictures_["Imobr"] = Make(16, {}, [](QPainter& p, QRectF r) {
        p.setPen(Qt::darkGray);
        p.setBrush(Qt::lightGray);
        p.drawRoundedRect(r.adjusted(0, 3, 0, -2), 2, 2);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(r.center().x() - 3, r.center().y() - 2, 6, 6));
    });
    pictures_["iSi"] = Disc(blue, [](QPainter& p, QRectF r) {
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(4, 0, -4, 0));
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    });
    pictures_["ImZam"] = Glyph(orange, "⇄");
    pictures_["iWG"] = Make(16, {}, [](QPainter& p, QRectF r) {
        p.setPen(QColor(0x7A, 0x4E, 0x1E));
        p.setBrush(QColor(0xC8, 0x96, 0x5A));
        p.drawRect(r.adjusted(1, 3, -1, -1));
        p.drawLine(QPointF(r.left() + 1, r.top() + 7), QPointF(r.right() - 1, r.top() + 7));
    });
    pictures_["ImZ150"] = Make(150, QColor(0xEE, 0xEE, 0xEE), [&](QPainter& p, QRectF r) {
        p.setPen(grey);
        QFont f = p.font();
        f.setPixelSize(14);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, "Brak zdjęcia");
    });
}

// value() does not insert a missing name, so asking for an unknown picture leaves the map
// unchanged.
QPixmap TFgraf::Picture(const QString& name) const { return pictures_.value(name); }

QIcon TFgraf::Icon(const QString& name) const {
    const QPixmap pm = Picture(name);
    return pm.isNull() ? QIcon() : QIcon(pm);
}

bool TFgraf::HasPicture(const QString& name) const { return pictures_.contains(name); }

QStringList TFgraf::PictureNames() const { return pictures_.keys(); }

void TFgraf::ApplyTo(QAbstractButton* button, const QString& name) const {
    // An unknown name leaves the button's present icon alone instead of clearing it.
    if (button && HasPicture(name)) button->setIcon(Icon(name));
}

// The name is checked first because the assignment at the end would otherwise add a new entry.
// Buttons given the old picture keep it until ApplyTo is called for them again.
bool TFgraf::LoadPictureFile(const QString& name, const QString& file) {
    if (!HasPicture(name)) return false;
    if (const QString problem = PictureFileProblem(file); !problem.isEmpty()) {
        ShowNotice("Wybrany plik nie jest poprawnym obrazem.\n\n" + problem);
        return false;
    }
    QPixmap pm(file);
    if (pm.isNull()) return false;
    pictures_[name] = pm;
    return true;
}

TFgraf* EnsureFgraf() {
    // The first call registers the class before EnsureForm is asked for it; later calls find it
    // registered and skip this.
    if (!IsFormRegistered("TFgraf")) RegisterForm<TFgraf>();
    return EnsureForm<TFgraf>();
}

}  // namespace trovela
