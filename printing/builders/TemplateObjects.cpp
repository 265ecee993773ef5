/*
 * Writes one text object of a printout template as JSON text, leaving out the optional attributes
 * that were not asked for.
 */
#include "printing/builders/TemplateObjects.h"

namespace trovela {

QString TemplateText(const QString& name, double x, double y, double w, double h, const QString& text,
                     const QString& align, bool bold, bool frame, double size, const QString& fill,
                     const QString& extra) {
    // Backslashes are doubled before quotes are escaped; in the other order the backslashes just
    // added to the quotes would be doubled too.
    QString s = QString("{ \"type\": \"text\", \"name\": \"%1\", \"at\": [%2, %3, %4, %5], \"text\": %6, "
                        "\"align\": \"%7\", \"markup\": true")
                    .arg(name)
                    .arg(x)
                    .arg(y)
                    .arg(w)
                    .arg(h)
                    .arg("\"" + QString(text).replace("\\", "\\\\").replace("\"", "\\\"") + "\"")
                    .arg(align);
    if (frame) s += ", \"frame\": \"all\"";
    if (!fill.isEmpty()) s += ", \"fill\": \"" + fill + "\"";
    if (!extra.isEmpty()) s += ", " + extra;
    if (bold || size > 0) {
        s += ", \"font\": {";
        if (bold) s += " \"bold\": true";
        // The comma is needed only after a bold entry; size 0 writes nothing.
        if (size > 0) s += QString("%1 \"size\": %2").arg(bold ? "," : "").arg(size);
        s += " }";
    }
    return s + " }";
}

}  // namespace trovela
