#pragma once
// Shared pieces of the preview tests: records, a filled VAT invoice, PDF text extraction and
// captured print passes.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

#include "core/Settings.h"
#include "core/Values.h"
#include "printing/preview/PrintState.h"
#include "printing/preview/TFPreview.h"
#include "printing/report/Render.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace trovela::test {

inline QString Tagged(std::initializer_list<std::pair<const char*, QString>> tags) {
    QString rec;
    for (const auto& [name, value] : tags)
        rec += QString("<%1>%2</%1>").arg(QString::fromUtf8(name), value);
    return rec;
}

// An invoice line record as the builders make it.
inline QString InvoiceLine(const QString& name, double qty, double net, const QString& vat = "23%",
                           double rate = 0.23) {
    const double wn = RoundTo(2, qty * net), wv = RoundTo(2, wn * rate);
    return Tagged({{"nazw", name},
                   {"il", FormatQuantity(qty)},
                   {"jm", "szt."},
                   {"cn", FormatAmount(net)},
                   {"wn", FormatAmount(wn)},
                   {"nvat", vat},
                   {"wv", FormatAmount(wv)},
                   {"wb", FormatAmount(wn + wv)}});
}

inline QString SummaryLine(const QString& vat, double wn, double wv) {
    return Tagged({{"nvat", vat},
                   {"wn", FormatAmount(wn)},
                   {"wv", FormatAmount(wv)},
                   {"wb", FormatAmount(wn + wv)}});
}

inline TFirmPrintData SampleFirm() {
    TFirmPrintData f;
    f.Nazw = "Hurtownia Zębatka";
    f.Nazw2 = "Spółka z o.o.";
    f.Ulic = "ul. Długa 5";
    f.KodP = "30-001";
    f.Mias = "Kraków";
    f.NIP = "677-00-11-222";
    f.Reg = "123456789";
    f.T1 = "12 345 67 89";
    f.Mail = "biuro@zebatka.pl";
    return f;
}

// Fills the VAT invoice the way its builder does: memos, variables and the record lists.
inline void FillInvoice(TFPreview& p, const QStringList& lines, const QStringList& summary) {
    PrintKind = "VAT";
    p.LineRecords = lines;
    p.SummaryRecords = summary;
    p.DocumentNumber = "FV/12/2024";
    report::TReport* t = p.Template("frxFakVat");
    t->SetVariable("nrrej", "FV/12/2024");
    t->SetVariable("nrrej2", "FV/12/2024");
    t->SetVariable("miasto", "Kraków");
    t->SetVariable("datawyst", "15.03.2024");
    t->SetVariable("datasprz", "15.03.2024");
    t->SetVariable("datazapl", "29.03.2024");
    t->SetVariable("typdok", OriginalCaption(0));
    t->SetVariable("DoZap", "1 230,00");
    t->SetVariable("wa", "zł");
    t->SetVariable("slownie", "jeden tysiąc dwieście trzydzieści zł 00/100");
    t->SetVariable("Rzap", "przelew");
    t->SetVariable("dni", "(14 dni)");
    t->SetMemoValue("Msprzedawca", p.BuildSellerHeader("", ""));
    t->SetMemoValue("Modbiorca", "<B>Klient [nazw] 1+1</B>\rul. Polna 1\r00-950 Warszawa");
    t->SetMemoValue("MWN", "1 000,00");
    t->SetMemoValue("MWV", "230,00");
    t->SetMemoValue("MWB", "1 230,00");
    // The invoice's callback answers the VAT-rate rows' names with the summary's tags.
    p.SetValueCallback(
        "frxFakVat",
        [](const QString& name, const report::TDataCursors& c) -> std::optional<QString> {
            static const QStringList names = {"pwn", "pwv", "pwb", "pnvat"};
            const int row = c.Row("ArrayDS2");
            if (!names.contains(name.toLower()) || row < 0 || row >= c.Count("ArrayDS2"))
                return std::nullopt;
            return c.Field("ArrayDS2", name.mid(1));
        });
}

// A word of a PDF where it lies on its page, in points from the page's top-left corner.
struct PdfWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int page = 0;
    double pageWidth = 0, pageHeight = 0;
};

inline std::vector<PdfWord> PdfWords(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression token(
        R"re(<page width="([0-9.]+)" height="([0-9.]+)">|<word xMin="([0-9.]+)" yMin="([0-9.]+)" )re"
        R"re(xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    int page = -1;
    double width = 0, height = 0;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            ++page;
            width = m.captured(1).toDouble();
            height = m.captured(2).toDouble();
            continue;
        }
        QString text = m.captured(7);
        text.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
        words.push_back({text, m.captured(3).toDouble(), m.captured(4).toDouble(),
                         m.captured(5).toDouble(), m.captured(6).toDouble(), page, width, height});
    }
    return words;
}

// The first word with the text at or after the word `from`.
inline const PdfWord* FindWord(const std::vector<PdfWord>& words, const QString& text,
                               size_t from = 0) {
    for (size_t i = from; i < words.size(); ++i)
        if (words[i].text == text) return &words[i];
    return nullptr;
}

inline QString PdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    // The printouts' font joins "fi" and "fl" into one glyph; its text is the two letters.
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xFB01), "fi").replace(QChar(0xFB02), "fl");
}

// The text of what the preview window holds now, written to a PDF in `dir`.
inline QString PreviewPdfText(const QTemporaryDir& dir) {
    const QString file = dir.filePath("out.pdf");
    EXPECT_TRUE(report::WritePdf(EnsureFPreview().Prepared(), file));
    return PdfText(file);
}

// Each of `texts` found in `text` after the one before it.
inline void ExpectTextsInOrder(const QString& text, const QStringList& texts) {
    int at = 0;
    for (const QString& t : texts) {
        const int found = text.indexOf(t, at);
        EXPECT_GE(found, 0) << t.toStdString() << " after " << at << " in\n" << text.toStdString();
        if (found >= 0) at = found + int(t.size());
    }
}

// One print pass as the printer got it.
struct PrintedPass {
    report::TPreparedReport pages;
    int copies = 0;
    QString Text(int page, const QString& object) const {
        const auto* it = pages.pages.at(size_t(page)).Find(object);
        return it ? it->Text() : QString("<none>");
    }
    // The text of the object on whichever page it stands.
    QString Anywhere(const QString& object) const {
        for (const auto& pg : pages.pages)
            if (const auto* it = pg.Find(object)) return it->Text();
        return "<none>";
    }
};

}  // namespace trovela::test
