/*
 * Turns memo text into styled runs in one pass from left to right, and escapes or strips the same
 * markup. Plain characters collect in a buffer, which is handed to Push under the style in force
 * when a style tag or the end of the text comes. StripMarkup joins the runs of that same parser,
 * so both agree on what counts as a tag.
 */
#include "printing/report/Markup.h"

#include <QRegularExpression>

#include "printing/report/ReportModel.h"

namespace trovela::report {

namespace {

QString UnifyBreaks(const QString& t) {
    QString s = t;
    s.replace("\r\n", "\n");
    s.replace('\r', '\n');
    return s;
}

// Counters rather than flags, so nested tags of one kind close one level at a time: in
// "<b>a<b>b</b>c</b>" the c is still bold.
struct Style {
    int bold = 0, italic = 0, underline = 0;
    std::vector<QColor> colours;
};

// Joins the text to the last run when the style is equal, so "a<b></b>c" gives the single run
// "ac".
void Push(std::vector<TStyledRun>& runs, const Style& st, const QString& text) {
    if (text.isEmpty()) return;
    TStyledRun r;
    r.text = text;
    r.bold = st.bold > 0;
    r.italic = st.italic > 0;
    r.underline = st.underline > 0;
    if (!st.colours.empty()) r.colour = st.colours.back();
    if (!runs.empty() && runs.back().SameStyle(r))
        runs.back().text += text;
    else
        runs.push_back(r);
}

// Reads an entity at p ("&lt;"); answers its character and length, or 0 when none.
int Entity(const QString& s, int p, QChar* out) {
    static const struct {
        const char* name;
        char16_t ch;
    } kEntities[] = {
        {"&lt;", u'<'}, {"&gt;", u'>'}, {"&amp;", u'&'}, {"&quot;", u'"'}, {"&nbsp;", u'\u00A0'}};
    for (const auto& e : kEntities) {
        const QLatin1String name(e.name);
        if (QStringView(s).mid(p).startsWith(name, Qt::CaseInsensitive)) {
            *out = QChar(e.ch);
            return int(name.size());
        }
    }
    return 0;
}

}  // namespace

std::vector<TStyledRun> ParseMarkup(const QString& input, bool markup) {
    std::vector<TStyledRun> runs;
    const QString s = UnifyBreaks(input);
    if (!markup) {
        if (!s.isEmpty()) runs.push_back(TStyledRun{s});
        return runs;
    }
    // The match starts exactly at the current '<'. The word boundary keeps "<body>" from being
    // read as a b tag.
    static const QRegularExpression tagRe(R"(^<\s*(/?)\s*(b|i|u|br|font)\b([^<>]*)>)",
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression colourRe(R"(color\s*=\s*["']?([^"'\s>]+))",
                                             QRegularExpression::CaseInsensitiveOption);
    Style st;
    QString buf;
    const int n = int(s.size());
    for (int p = 0; p < n;) {
        const QChar c = s[p];
        if (c == '<') {
            const auto m = tagRe.match(QStringView(s).mid(p));
            if (m.hasMatch()) {
                const bool closing = !m.captured(1).isEmpty();
                const QString tag = m.captured(2).toLower();
                // A break does not end the run, as the style stays the same.
                if (tag == "br") {
                    buf += '\n';
                } else {
                    // The text so far belongs to the old style, so it must leave before the style
                    // changes.
                    Push(runs, st, buf);
                    buf.clear();
                    int* counter = tag == "b"   ? &st.bold
                                   : tag == "i" ? &st.italic
                                   : tag == "u" ? &st.underline
                                                : nullptr;
                    if (counter) {
                        *counter = closing ? std::max(0, *counter - 1) : *counter + 1;
                    } else if (closing) {
                        if (!st.colours.empty()) st.colours.pop_back();
                    } else {
                        const auto cm = colourRe.match(m.captured(3));
                        QColor col = cm.hasMatch() ? ParseColour(cm.captured(1)) : QColor();
                        // A font tag with no usable colour still pushes an entry, repeating the
                        // outer colour; otherwise its closing tag would pop the colour of the
                        // enclosing font.
                        st.colours.push_back(col.isValid()        ? col
                                             : st.colours.empty() ? QColor()
                                                                  : st.colours.back());
                    }
                }
                p += int(m.capturedLength(0));
                continue;
            }
        } else if (c == '&') {
            QChar e;
            if (const int len = Entity(s, p, &e)) {
                // A decoded character is not scanned again: "&amp;lt;" comes out as "&lt;", not as
                // '<'.
                buf += e;
                p += len;
                continue;
            }
        }
        buf += c;
        ++p;
    }
    Push(runs, st, buf);
    return runs;
}

QString EscapeMarkup(const QString& value) {
    QString s;
    s.reserve(value.size());
    for (QChar c : value) {
        // Works on one character at a time, so the '&' of an added entity is not escaped again.
        if (c == '&')
            s += "&amp;";
        else if (c == '<')
            s += "&lt;";
        else if (c == '>')
            s += "&gt;";
        else
            s += c;
    }
    return s;
}

QString StripMarkup(const QString& text) {
    QString s;
    for (const auto& r : ParseMarkup(text, true)) s += r.text;
    return s;
}

}  // namespace trovela::report
