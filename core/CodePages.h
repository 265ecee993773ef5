#pragma once
// Single-byte code pages of the files the program exchanges with other programs: windows-1250 (the
// Central European Windows code page), cp852 (DOS Latin 2) and the DOS Mazovia code page of older
// Polish programs. Inside the program every text is a QString; these conversions sit at the file
// boundary.
#include <QByteArray>
#include <QString>

namespace trovela {

enum class CodePage { Utf8, Windows1250, Cp852, Mazovia };

// The code page named by an encoding text as files and dialogs write it: "windows-1250", "cp1250",
// "852", "cp852", "ibm852", "Latin2", "Mazowia", "Mazovia", "utf-8" ... (case ignored). Answers
// false in *ok (and Utf8) for a name it does not know.
CodePage CodePageFromName(const QString& name, bool* ok = nullptr);

// Text to bytes of the code page. A character the code page cannot hold becomes "?".
QByteArray EncodeText(const QString& text, CodePage cp);
// Bytes of the code page to text. A byte the code page leaves undefined becomes the control
// character of the same number, so that decoding and encoding again gives the same bytes.
QString DecodeText(const QByteArray& bytes, CodePage cp);

inline QByteArray ToWindows1250(const QString& text) {
    return EncodeText(text, CodePage::Windows1250);
}
inline QString FromWindows1250(const QByteArray& bytes) {
    return DecodeText(bytes, CodePage::Windows1250);
}
inline QByteArray ToCp852(const QString& text) { return EncodeText(text, CodePage::Cp852); }
inline QString FromCp852(const QByteArray& bytes) { return DecodeText(bytes, CodePage::Cp852); }
inline QByteArray ToMazovia(const QString& text) { return EncodeText(text, CodePage::Mazovia); }
inline QString FromMazovia(const QByteArray& bytes) { return DecodeText(bytes, CodePage::Mazovia); }

// The bytes a text stood for when an 8-bit reader turned each byte of a file into one character,
// reading it as windows-1250 or as Latin-1 (both readings are recognised); a character neither
// reading can give becomes "?".
QByteArray OctetsOfText(const QString& text);

// DosTextToAnsi: a text read byte by byte from a file of a DOS program in the Mazovia code page,
// put right: each character taken back to its byte (OctetsOfText) and that byte read as Mazovia.
QString DosTextToAnsi(const QString& dosText);
// DosTextToAnsi2: the same for the DOS Latin 2 code page (cp852).
QString DosTextToAnsi2(const QString& dosText);

}  // namespace trovela
