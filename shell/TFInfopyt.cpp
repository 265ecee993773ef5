/*
 * Fills a launcher window with one group of four action links and three groups of fixed texts,
 * each with a link of its own. Link codes go to LinkClick, which answers every code with a notice.
 */
#include "shell/TFInfopyt.h"

#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "shell/Commands.h"

namespace trovela {

TFInfopyt::TFInfopyt(QWidget* parent)
    : TLauncherWindow("Informacje", " Strefa informacyjna", parent) {
    AddGroup(" Operacje", HtmlLink("PYT", "Zadaj pytanie") + "<BR>" +
                              HtmlLink("SUG", "Zgłoś sugestię") + "<BR>" +
                              HtmlLink("PROB", "Zgłoś problem") + "<BR>" +
                              HtmlLink("FAQ", "Najczęstsze pytania"));
    // Each row is a caption and its text, kept as narrow strings and therefore converted with
    // fromUtf8 below.
    const char* groups[][2] = {
        {" Pytania ", "Wysłane pytania: 0, odpowiedzi: 0. Na pytania odpowiada serwis programu."},
        {" Sugestie ", "Wysłane sugestie: 0, odpowiedzi: 0. Sugestie rozważamy przy kolejnych "
                       "wersjach programu."},
        {" Problemy ", "Zgłoszone problemy: 0, odpowiedzi: 0. Zgłoszenia serwis rozpatruje w "
                       "kolejności zgłoszenia."}};
    // The three groups share the code POKAZ, so LinkClick cannot tell from it which group was
    // clicked.
    for (const auto& g : groups)
        AddGroup(QString::fromUtf8(g[0]), QString::fromUtf8(g[1]) + "<BR>" + HtmlLink("POKAZ", "Pokaż"), 1);
    resize(620, 420);
}

void TFInfopyt::LinkClick(const QString& code) {
    ShowNotice(NotAvailableText(code));
}

}  // namespace trovela
