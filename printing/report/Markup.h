#pragma once
// The small markup of memo texts: <b> <i> <u> and <font color=…> with their closing tags and
// <br>, tag names in any case; the entities &lt; &gt; &amp; &quot; &nbsp;. Anything else that
// looks like a tag prints as it is. Line breaks ("\r\n", "\r", "\n") come out as '\n'.
#include <QColor>
#include <QString>
#include <vector>

namespace trovela::report {

struct TStyledRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor colour;  // invalid: the object's own colour
    bool SameStyle(const TStyledRun& o) const {
        return bold == o.bold && italic == o.italic && underline == o.underline &&
               colour == o.colour;
    }
};

// Runs of the text; with markup off, one run holding the text with only its line breaks unified.
std::vector<TStyledRun> ParseMarkup(const QString& text, bool markup);
// A value made safe to put into a markup text: it then prints exactly as given.
QString EscapeMarkup(const QString& value);
// The text without its markup (entities decoded).
QString StripMarkup(const QString& text);

}  // namespace trovela::report
