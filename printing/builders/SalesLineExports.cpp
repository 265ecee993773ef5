/*
 * Turns the live rows of one saved document into text for another program and saves it where the
 * user chooses. One query feeds both formats, so they carry the same rows in the same order. The
 * two text functions build the whole content in memory. The two export functions pass it to a
 * shared routine that runs the dialog, the write and the notices, and each keeps its own last
 * chosen file name until the program ends.
 */
#include "printing/builders/SalesLineExports.h"

#include <QFileInfo>

#include "core/Db.h"
#include "core/System.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"

namespace trovela {

namespace {

struct TExportLine {
    QString kod, kat, nazw, pkw, jm, nvat, nrR;
    QVariant il, cn, cb;
};

// A blank ID and a failed query both give an empty list, which the callers treat like a document
// without lines.
QList<TExportLine> LiveLines(const QString& id) {
    QList<TExportLine> out;
    if (id.trimmed().isEmpty()) return out;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT Kod, Kat, Nazw, PKW, il, JM, CN, CB, NVat, NrR FROM " + Tab("spec") +
                       " WHERE IDf = ? AND Anul <> ? ORDER BY ID",
                   {id, QString("T")}))
        return out;
    for (; !ds.Eof(); ds.Next())
        out << TExportLine{ds.Str("Kod"), ds.Str("Kat"),  ds.Str("Nazw"),
                           ds.Str("PKW"), ds.Str("JM"),   ds.Str("NVat"),
                           ds.Str("NrR"), ds.Field("il"), ds.Field("CN"), ds.Field("CB")};
    return out;
}

QString Xml(const QString& text) {
    QString s = text;
    // The ampersand must go first: replaced later, it would also hit the entities just made, and
    // "<" would end as "&amp;lt;".
    s.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
    return s;
}

QString Element(const QString& name, const QString& value) { return MakeTag(Xml(value), name); }

// Asks for the file (the name last chosen in this dialog offered again), writes the text and
// tells the user.
void Export(const QString& text, const QString& caption, const QString& filter,
            const QString& extension, QString& lastFile) {
    QString file = Ui().SaveFileName(caption, lastFile, filter);
    if (file.isEmpty()) return;
    // The extension is added only to a name without one, so "dok" becomes "dok.xml" while
    // "dok.txt" stays as typed.
    if (QFileInfo(file).suffix().isEmpty()) file += extension;
    // Remembered before the text is checked, so the name is offered again even after an export
    // that wrote nothing.
    lastFile = file;
    if (text.isEmpty()) return ShowNotice("Nie znaleziono pozycji dokumentu");
    QString error;
    if (!SaveTextToFile(file, text, CodePage::Windows1250, &error))
        return ShowNotice("Nie można zapisać pliku " + file + "\r" + error);
    ShowNotice("Zapisono do pliku " + file);
}

}  // namespace

// The texts as stored (the XML escapes them): a code with a quote is read back as the same code.
QString SalesLinesXml(const QString& documentId) {
    const QList<TExportLine> lines = LiveLines(documentId);
    // No lines gives an empty text instead of an empty DOK element, because Export tells "nothing
    // to write" by the empty string. It also guards lines.first() below.
    if (lines.isEmpty()) return {};
    QString s = "<?xml version=\"1.0\" encoding=\"windows-1250\"?><DOK faktura=\"" +
                Xml(lines.first().nrR) + "\">";
    for (const TExportLine& l : lines)
        s += Element("KOD", l.kod) + Element("IL", VariantToSqlNumber(l.il)) +
             Element("JM", l.jm) + Element("CENAN", VariantToSqlNumber(l.cn)) +
             Element("CENAB", VariantToSqlNumber(l.cb)) + Element("VAT", l.nvat) +
             Element("PKWIU", l.pkw) + Element("NAZWA", l.nazw);
    return s + "</DOK>";
}

QString SalesLinesMorvask(const QString& documentId) {
    QString s;
    for (const TExportLine& l : LiveLines(documentId))
        s += QStringList{VariantToStr(l.kat),  VariantToStr(l.il),  VariantToStr(l.cn),
                         VariantToStr(l.nazw), VariantToStr(l.nvat), VariantToStr(l.pkw),
                         VariantToStr(l.jm),   VariantToStr(l.nrR), VariantToStr(l.cn)}
                 .join(';') +
             "\r\n";
    return s;
}

void ExportSalesLinesToXml(const QString& documentId) {
    // Static because Export takes it by reference and updates it for the next call.
    static QString lastFile;
    Export(SalesLinesXml(documentId), "Zapisz dokument do pliku XML", "Plik XML |*.XML", ".xml",
           lastFile);
}

void ExportSalesLinesToMorvask(const QString& documentId) {
    static QString lastFile;
    Export(SalesLinesMorvask(documentId), "Zapisz dokument do pliku TXT", "Plik tekstowy |*.TXT",
           ".txt", lastFile);
}

}  // namespace trovela
