/*
 * Lays out the links for issuing documents in three groups, many of them with a second link for
 * browsing the documents of that kind. The constructor only builds the HTML; the class has no
 * click handling of its own, so the codes go through TLauncherWindow as they are written here.
 */
#include "shell/TFWyst.h"

#include "core/forms/LinkLabel.h"
#include "shell/DesktopQueries.h"

namespace trovela {

namespace {
// Puts two links on one line. Pair(29, "VAT", "Faktura VAT", "SP") shows picture 29, a link that
// sends "VAT", a dash and "przeglądaj", which sends "SP". The line break is part of the result, so
// calls can simply be joined.
QString Pair(int picture, const char* code, const char* caption, const char* browse,
             const char* browseCaption = "przeglądaj") {
    return PictureTag(picture) + " " + HtmlLink(code, QString::fromUtf8(caption)) + " - " +
           HtmlLink(browse, QString::fromUtf8(browseCaption)) + "<BR>";
}
}  // namespace

TFWyst::TFWyst(QWidget* parent) : TLauncherWindow("Wystaw dokument", "Wystaw", parent) {
    AddGroup("Zanim sprzedamy",
             "<b>  Oferta, zamówienie</b><BR>" + Pair(61, "BUF", "Rezerwacja", "VBUF") +
                 Pair(29, "PRO", "Fakturę Pro-Forma", "VPRO") +
                 Pair(70, "POT", "Potrzeby klienta", "VPOT") + Line(29, "CEN", "Cenniki") +
                 Pair(29, "OFE", "Oferta dla odbiorcy", "VOFE") +
                 Pair(29, "ZAS", "Zamówienie od odbiorcy", "VZAS") +
                 Pair(29, "ZAZ", "Zamówienie do dostawcy", "VZAZ") + "<b>  Pro-Forma, WZ</b><BR>" +
                 Pair(29, "WZ", "Dowód WZ", "VWZ") + Pair(29, "MM", "Dowód MM", "VMM") +
                 Pair(29, "PW", "Dowód PW", "VPW") + Pair(29, "RW", "Dowód RW", "VRW") +
                 Pair(29, "KPL", "Kompletacja KPL", "VKPL"));
    // KP, KW, BP and BW share one browsing link, "VPLAT", so their line is put together by hand
    // and needs its own <BR>. "SPZAL" appears twice, as the browsing link of the advance invoice
    // and as the final invoice; both send the same command.
    AddGroup("Sprzedaż, płatności ",
             Pair(29, "VAT", "Faktura VAT", "SP") +
                 Pair(29, "EXP", "Faktura Exportowa (WDT)", "VEXP") +
                 Pair(29, "VZA", "Faktura Zaliczkowa", "SPZAL") +
                 Line(29, "SPZAL", "Faktura Końcowa") +
                 Pair(29, "RMA", "Faktura VAT Marża", "VRMA", "rozlicz") +
                 Line(29, "RZA", "Faktura VAT Marża Zaliczkowa") + Line(29, "VRR", "Faktura VAT RR") +
                 Line(29, "VMP", "VAT MP") + Line(29, "VWE", "Faktura VAT Wewnętrzna") +
                 Line(29, "RAC", "Rachunek") + Line(29, "PAR", "Paragon") +
                 "<b>   Płatności, Raporty, Przelewy </b><BR>" + PictureTag(69) + " " +
                 HtmlLink("KP", "KP") + ", " + HtmlLink("KW", "KW") + ", " + HtmlLink("BP", "BP") +
                 ", " + HtmlLink("BW", "BW") + " - " + HtmlLink("VPLAT", "przeglądaj") + "<BR>" +
                 Line(69, "RAPK", "Raport Kasowy ( KP, KW )") +
                 Line(69, "RAPB", "Raport Bankowy ( BP, BW )") +
                 Line(69, "PRZEL", "Polecenia Przelewów"),
             1);
    // Line is used where a document has no browsing link beside it; of this group only the
    // purchases have one, "VZAK".
    AddGroup("Po sprzedaży",
             Line(29, "NOTK", "Notę korygującą") + Line(29, "KOR", "Fakturę / Rachunek Korygujący") +
                 "<b>  Windykacja</b><BR>" + Line(69, "ROZO", "Rozrachunki z odbiorcami") +
                 Line(69, "WEZW", "Wezwania do zapłaty") + Line(69, "NOTO", "Noty odsetkowe") +
                 "<b> Faktury Abonamentowe  (cykliczne) </b><BR>" +
                 Line(30, "FC", "Faktury Abonamentowe ( Cykliczne )") +
                 Line(29, "DRUS", "Drukowanie seryjne") + "<b>  Zakupy</b><BR>" +
                 Pair(29, "ZAK", "Zakupy", "VZAK"),
             2);
    resize(900, 560);
}

}  // namespace trovela
