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
//   as many pieces as it is long, handed over the same way), are cut into columns. A bar or a
//   title drawn whole is kept as a picture for each of its states and copied when it is repainted
//   as it was.
// A painter that would not take a picture or a band faithfully (a scaled or rotated one, a
// printer's, a see-through one, one of a denser screen) gets the style's own drawing.
#include <QProxyStyle>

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

  private:
    bool DrawBarInBands(const QStyleOptionSlider* bar, QPainter* painter,
                        const QWidget* widget) const;
    bool DrawKept(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                  const QWidget* widget) const;
};

// Puts the painting style over the application's style (once; a style set later replaces it).
// Called at the start, before the first window.
void UsePaintingStyle();

}  // namespace trovela
