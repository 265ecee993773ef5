#pragma once
// Text helpers: tagged texts ("<NAME>value</NAME>", the form in which settings and records keep
// many values), marked parts of a text, padding and cleaning, the vocabulary of document kinds,
// client identification kinds, price levels and the colour texts of settings and templates.
#include <QColor>
#include <QString>
#include <QStringList>

namespace trovela {

// ---- Tagged texts

// "<NAME>" + value + "</NAME>", also for an empty value.
QString MakeTag(const QString& value, const QString& name);
// MakeTag of "T" when the flag is set, else of "N".
QString MakeFlagTag(bool flag, const QString& name);
// The text between "<NAME>" and the next "</NAME>", both tags found ignoring case; "" when either
// tag is missing. The text is not changed.
QString GetTagValue(const QString& text, const QString& name);
// The value between "<NAME>" and the next "</NAME>" (exact case), taken out of the text together
// with its tags; "" and the text unchanged when a tag is missing.
QString TakeTagValue(QString& text, const QString& name);
// The text with every earlier NAME value taken out (tags matched ignoring case, so that GetTagValue
// then reads the new value), followed by MakeTag(value, name).
QString AppendTag(const QString& text, const QString& name, const QString& value);

// ---- Marked parts

// The text between the first start marker and the first end marker after it (exact case); "" when
// either is missing.
QString TextBetween(const QString& text, const QString& startMarker, const QString& endMarker);
// The text up to the end of the first start marker, the value, and the text from the next end
// marker on; the text unchanged when a marker is missing.
QString ReplaceBetween(const QString& text, const QString& value, const QString& startMarker,
                       const QString& endMarker);
// Takes the first marked part (start marker, value, end marker) out of the text and answers the
// value; the rest of the text stays in `text`. When no complete marked part is left the answer is
// "" and `text` becomes empty, so that a loop "while the list is not empty" over "<ID>…</ID>" runs
// always ends.
QString CutTextBetween(QString& text, const QString& startMarker, const QString& endMarker);
// The design's form with out arguments: value and rest as above, the text itself unchanged.
void CutTextBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                    QString& value, QString& rest);
// The text with only the first occurrence of `from` replaced; unchanged when it does not occur.
QString ReplaceFirst(const QString& text, const QString& from, const QString& to);

// ---- Padding and cleaning

// The text left-padded with "0" to the width; a longer text unchanged.
QString PadZeros(const QString& text, int width);
// A one-character text gets a leading "0"; any other text is returned unchanged.
QString PadTwoDigits(const QString& text);
// The first line of a multi-line text (lines end with CR LF, LF or CR); "" for an empty text.
QString FirstLine(const QString& text);
// The text with every occurrence of the character removed; RemoveChar(text, "x") takes the first
// character of the one-character text (an empty one removes nothing).
QString RemoveChar(const QString& text, QChar c);
QString RemoveChar(const QString& text, const QString& oneChar);
// True when the text holds a character outside "0".."9"; false for an empty or all-digit text.
bool HasNonDigit(const QString& text);
// The text with everything from "<" to the next ">" removed; an unclosed "<" is kept.
QString StripHtmlTags(const QString& text);
// The parts of the text between the separators, in order: empty parts included, a trailing
// separator adds nothing, an empty text gives no part.
QStringList SplitToStringList(const QString& text, QChar separator);
void SplitToStringList(QStringList& list, const QString& text, QChar separator);
// Each CR, LF and no-break space replaced by a blank.
QString LineBreaksToSpaces(const QString& text);
// The Polish letters replaced by their ASCII base letters, then every CR and LF removed.
QString StripDiacritics(const QString& text);
// Equal texts with ASCII letters compared without regard to case (other letters exactly).
bool SameTextAscii(const QString& a, const QString& b);

// ---- Order

// The texts sorted as QString::compare ignoring case orders them, texts equal but for case in
// the order they came; each text is folded once, not at every comparison (a list of every goods
// name of a firm sorts several times faster).
void SortWithoutCase(QStringList& texts);

// ---- Vocabulary

// The names of the document kinds in their fixed order (0 "Faktura VAT", 1 "Faktura Pro-forma",
// ... 8 "Rachunek", 9 "Paragon", ...) and their kind codes at the same positions.
const QStringList& DocKindNames();
const QStringList& DocKindCodes();
// The name of a document kind code ("VAT", "PRO", "RAC", "PAR", "KOR", ...; the default register
// symbols such as "FV" and "RA" are understood as their kind); any other code gives the first
// name, "Faktura VAT".
QString DocKindName(const QString& code);

// Client identification kind (`REGPES` of `klienci`) and the combo "Regon", "Pesel", "Dow.os.":
// index 2 "D", 1 "P", anything else "R"; and back: "D" 2, "P" or "1" 1, anything else 0.
QString IdKindCode(int index);
int IdKindIndex(const QString& code);

// PriceLevel1Name .. PriceLevel4Name for 1..4; "" for any other number.
QString PriceLevelName(int level);
// The four sale price level names, level 1 first.
QStringList PriceLevelNames();
// The colour of RowColourChoices for 0..4, the fallback for any other index.
QColor RowColourChoice(int index, const QColor& fallback);
// The client status of `Stat` (index into ClientStatusNames); "" outside 0..3.
QString ClientStatusName(int index);

// ---- Colour texts

// A colour as the design's settings and templates write it: "$00BBGGRR" (blue, green, red bytes).
QString ColourToText(const QColor& colour);
// A colour text back to a colour: "$00BBGGRR" (or fewer hex digits), "0x…", a decimal number of the
// same value, "#RRGGBB" and the design's colour names ("clRed", "clWhite", "clBtnFace", ...). An
// empty or unknown text gives an invalid colour and false in *ok.
QColor TextToColour(const QString& text, bool* ok = nullptr);

}  // namespace trovela
