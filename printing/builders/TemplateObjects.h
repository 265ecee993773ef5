#pragma once
// Pieces of the printout templates that the builders write as text.
#include <QString>

namespace trovela {

// A text object of a template: name, place and size (mm), text (with markup), alignment, bold,
// a frame all round, font size (0 keeps the template's), fill colour and further attributes.
QString TemplateText(const QString& name, double x, double y, double w, double h, const QString& text,
                     const QString& align = "left", bool bold = false, bool frame = false, double size = 0,
                     const QString& fill = {}, const QString& extra = {});

}  // namespace trovela
