#pragma once
// The one renderer of prepared pages, on QPainter: the screen preview and JPEG/PNG (QImage), PDF
// (QPdfWriter) and the printer (QPrinter) all draw the same pages the same way.
#include <QImage>
#include <QPointF>
#include <QString>
#include <QStringList>

#include "printing/report/Layout.h"

class QPainter;
class QPrinter;

namespace trovela::report {

// Draws a page with its top-left paper corner at `origin` (device pixels); millimetres are
// converted with the resolution of the painter's device.
void RenderPage(QPainter& painter, const TPreparedPage& page, QPointF origin = {});

// The page as a picture at the resolution given (white paper).
QImage RenderPageImage(const TPreparedPage& page, double dpi);

struct TPdfInfo {
    QString title;
    QString author;
    QString subject;
    QString creator;
};

// Writes every page into one PDF file (compressed, fonts embedded). False, with the reason in
// *error, when the file cannot be written.
bool WritePdf(const TPreparedReport& report, const QString& fileName, const TPdfInfo& info = {},
              QString* error = nullptr);

// Writes the pages as pictures, the format taken from the file's suffix (jpg, jpeg, png). One
// page goes to the file itself; more pages go to "name.1.jpg", "name.2.jpg", … beside it.
// Answers the files written (empty when nothing could be written).
QStringList WriteImages(const TPreparedReport& report, const QString& fileName, double dpi = 150,
                        int quality = 90);

// Prints every page `copies` times on the printer (its own page size is set per page).
bool PrintReport(const TPreparedReport& report, QPrinter& printer, int copies = 1);

}  // namespace trovela::report
