#pragma once
// The application's style, drawing what the windows repaint most for less, pixel for pixel as the
// style under it draws it.
// - The frame of an entry field. A field is repainted at every change of its text, and the style
//   draws its rounded, smoothed frame anew each time (most of the repaint of a short field); the
//   frame depends only on its size, its state and its palette, so it is drawn into a picture once
//   for each of those and the picture is copied after. A field whose ground is not one plain colour
//   gets the style's own drawing.
// - A tab's page frame and a tall scroll bar. Qt's painter hands each fill of more than about a
//   hundred lines to another thread and waits for it, so the page's frame, repainted behind a few
//   small widgets or whole, and a grid's scroll bar, repainted at every line that changes its
//   range, pay that hand-over. They are drawn once for each rectangle repainted, cut into bands
//   lower than that: the same operations draw each pixel, and the fills stay on the window's
//   thread. A wide scroll bar and a grid's column titles, drawn with lines along their width (each
//   as many pieces as it is long, handed over the same way), are cut into columns. A page's frame,
//   a bar or a title drawn whole is kept as a picture for each of its sizes and states and copied
//   band by band when it is repainted as it was (the page's frame was drawn again for each band);
//   the few pixels where it lets the window show through (the frame's shadow along its foot) are
//   drawn by the style itself. A bar whose slider moved (a grid scrolled by a line at a move of
//   its cursor) or grew or shrank at one end (a line added to a grid shown from its first or to
//   its last line) is drawn anew only in the bands across the strips between the slider's ends
//   before and now, the rest from its picture before (Fusion draws the groove, and the slider's
//   body, alike along the bar).
// - A header's section whole, its title and sort indicator with it: the style lays the title out
//   again at each paint of the header (a list window's opening paints some twenty). Drawn into a
//   picture kept by all it is drawn from (its size, state, palette, text, the painter's font) and
//   copied; a section the window shows through is drawn by the style.
// - The places of a group box's title and check box, asked of the style several times at each
//   paint of the box (the title measured each time): kept by all they are placed from.
// - A grid's row ground, asked under each cell, where the style fills nothing (a row neither
//   selected nor alternate): nothing is drawn.
// A painter that would not take a picture or a band faithfully (a scaled or rotated one, a
// printer's, a see-through one, one of a denser screen) gets the style's own drawing.
#include <QProxyStyle>

class QPainter;
class QStyleOptionHeader;
class QStyleOptionSlider;

namespace trovela {

class TPaintingStyle final : public QProxyStyle {
  public:
    // Over the style of that name (the application's own when empty).
    explicit TPaintingStyle(const QString& baseStyle = QString());

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl part, const QWidget* widget = nullptr) const override;

  private:
    bool DrawBarInBands(const QStyleOptionSlider* bar, QPainter* painter,
                        const QWidget* widget) const;
    bool DrawTabFrame(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    bool DrawKeptHeader(const QStyleOptionHeader* header, QPainter* painter,
                        const QWidget* widget) const;
    bool DrawKept(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                  const QWidget* widget) const;
    // Set while a section is drawn into its kept picture.
    mutable bool drawingKeptHeader_ = false;
};

// The painter copies a picture pixel for pixel: the raster engine, moved by whole pixels only,
// opaque, painting over what is there, one pixel for each of the window's (the style draws its
// frames on a denser screen from other edges than it would draw them in a picture of that density).
bool CopiesFaithfully(const QPainter* painter);

// A painter on a picture drawn to be copied where `like` paints: its render hints, font, pen and
// background, and its brush origin moved to the picture's own (`origin`).
void PaintLike(QPainter& p, const QPainter& like, const QPointF& origin);

// Whether the style (or the one under a proxy style such as this one) is Fusion.
bool FusionUnder(const QStyle* style);

// The pictures the program's texts name by their place in the image list ("<IMG src=\"idx:2\">",
// a window's heading, a client's summary) are in no file: a text's document, laid out again at
// each paint of its label, looked for the picture on disk at each paint and showed the placeholder
// of a picture not found. Such a name is answered at once with the image list's picture
// (ImageListPicture), the placeholder kept for a place the list holds none for. Pictures of other
// names are looked for as before.
void AnswerImageListPictures();

// Puts the painting style over the application's style (once; a style set later replaces it),
// and AnswerImageListPictures. Called at the start, before the first window.
void UsePaintingStyle();

}  // namespace trovela
