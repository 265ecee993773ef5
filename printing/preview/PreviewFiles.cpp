/*
 * Turns document numbers and firm data into proposed file names, the path of a mail attachment and
 * the words and body of a mail. Each name builder deals with the slashes of a document number in
 * its own way, then hands the rest to one shared cleaning helper. The attachment name passes
 * through ConfinedPath as well, since it becomes a full path and not just a proposal for a dialog.
 */
#include "printing/preview/PreviewFiles.h"

#include "core/Paths.h"

namespace trovela {

namespace {

bool Forbidden(QChar c) { return c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c); }

QString Clean(const QString& name, const QString& replacement) {
    QString s;
    for (QChar c : name) s += Forbidden(c) ? replacement : QString(c);
    // Blanks go before the dots, so a name like " ..x" cannot shield its dots from the loop below.
    // The result can be empty, as it is for "...".
    s = s.trimmed();
    while (s.startsWith('.')) s.remove(0, 1);  // no hidden files, no ".."
    return s;
}

}  // namespace

bool UsesVariantSaveMenu(const QString& kind) {
    static const QStringList kinds = {"PRO", "VZA", "PAR", "RAC", "RMA", "RZA"};
    return kind.startsWith('V') || kind.startsWith("EX") || kinds.contains(kind);
}

QString PlainSaveFileName(const QString& sourceKind, const QString& number) {
    const QString n = QString(number).remove('/');
    if (sourceKind == "OF") return Clean("Oferta " + n, "");
    if (sourceKind.startsWith("ZA")) return Clean("Zamówienie " + n, "");
    return "Plik";
}

QString VariantSaveFileName(const QString& number) {
    return Clean(QString(number).remove('/'), "");
}

QString HtmlSaveFileName(const QString& number) {
    return Clean(QString(number).replace('/', ' '), "");
}

QString MailAttachmentPath(const QString& number) {
    const QString folder = EnsureDataFolder("Exp");
    QString name = "dokument_" + Clean(QString(number).replace('/', '_'), "_") + ".pdf";
    const QString path = ConfinedPath(folder, name);
    // An empty path means the name was refused; the fixed name without the number then takes its
    // place in the same folder.
    return path.isEmpty() ? ConfinedPath(folder, "dokument_.pdf") : path;
}

QString MailDocumentWord(const QString& documentWord, const QString& sourceKind) {
    if (sourceKind == "OF") return "Oferta";
    if (sourceKind == "WZ") return "Dokument WZ";
    if (sourceKind == "CEN") return "Cennik";
    if (sourceKind == "ZAS") return "Zamówienie";
    if (sourceKind == "WEZ") return "Wezwanie do zapłaty";
    return documentWord.isEmpty() ? "Faktura" : documentWord;
}

QString MailBody(const TFirmPrintData& f) {
    const auto line = [](const QString& v) {
        return "<FONT size=2 face=Arial>" + v.toHtmlEscaped() + "</FONT><BR>";
    };
    QString b = "<HTML><BODY><FONT size=5 face=Arial>";
    b += "Dokument wygenerowany elektronicznie</FONT>";
    b += "<HR style=color:green><BR>";
    b += line(f.Nazw) + line(f.Nazw2) + line(f.Ulic) + line(f.KodP + " " + f.Mias);
    b += line("tel/fax: " + f.T1 + " " + f.T2);
    if (!f.GG.isEmpty()) b += line("Komunikator: " + f.GG);
    // AdE takes precedence; Mail is printed only when AdE is empty.
    b += line("eMail: " + (f.AdE.isEmpty() ? f.Mail : f.AdE));
    b += "<HR style=color:green>";
    b += "</BODY></HTML>";
    return b;
}

}  // namespace trovela
