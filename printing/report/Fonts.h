#pragma once
// The fonts the printouts are set in. Templates name the families of their design ("Arial",
// "Times New Roman", "Courier New"); the program prints them in families of its own, loaded
// explicitly from the font files it ships in the folder "fonts" beside the program or installs
// with itself (the DejaVu fonts of fonts-dejavu-core and fonts-dejavu-extra). A printout then
// breaks its lines the same on every machine, whatever else the machine's font configuration
// would offer for "Arial" (Liberation Sans, Nimbus Sans, ...).
#include <QString>
#include <QStringList>

namespace trovela::report {

// The family a printout uses for the family a template names: the sans-serif designs print in
// "DejaVu Sans", the serif ones in "DejaVu Serif", the fixed-width ones in "DejaVu Sans Mono"; a
// family the program does not know prints in "DejaVu Sans" too. Loads the fonts on first use.
QString PrintFontFamily(const QString& templateFamily);

// The families loaded from the program's own font files (empty when none was found).
QStringList LoadedPrintFontFamilies();

}  // namespace trovela::report
