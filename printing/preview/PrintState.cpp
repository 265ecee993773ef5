#include "printing/preview/PrintState.h"

#include <array>

namespace trovela {

namespace {

struct Entry {
    int number;
    std::array<const char*, 9> texts;  // nullptr: as in Polish
};

// Languages: 0 Polish, 1 English, 2 German, 3 French, 4 Italian, 5 German (second block),
// 6 Spanish, 7 Czech, 8 Slovak.
const Entry kEntries[] = {
    {17,
     {"Strona [Page#] z [TotalPages#]", "Page [Page#] / [TotalPages#]",
      "Seite [Page#] / [TotalPages#]", "Page [Page#] / [TotalPages#]",
      "Pagina [Page#] / [TotalPages#]", "Seite [Page#] / [TotalPages#]",
      "Página [Page#] de [TotalPages#]", "Strana [Page#] z [TotalPages#]",
      "Strana [Page#] z [TotalPages#]"}},
    {19,
     {"ORYGINAŁ", "ORIGINAL", "ORIGINAL", "ORIGINAL", "ORIGINALE", "ORIGINAL", "ORIGINAL",
      "ORIGINAL", "ORIGINAL"}},
    {20, {"KOPIA", "COPY", "KOPIE", "COPIE", "COPIA", "KOPIE", "COPIA", "COPY", "COPY"}},
    {30, {"dni", "days", "tage", "jours", "giorno", "tage", "días", "dnu", "dni"}},
    {31, {"Adres dostawy"}},
    {36, {"Odbiorca"}},
    {46, {"Nr klienta"}},
};

}  // namespace

QString InvoicePrintText(int language, int entry) {
    const int lang = ClampPrintLanguage(language);
    for (const auto& e : kEntries)
        if (e.number == entry) {
            const char* t = e.texts[size_t(lang)] ? e.texts[size_t(lang)] : e.texts[0];
            return QString::fromUtf8(t);
        }
    return {};
}

}  // namespace trovela
