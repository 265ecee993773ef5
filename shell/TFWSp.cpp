/*
 * Lays out the links to the document lists in groups and sends a clicked one to the desktop as a
 * command. Each link carries a short code; LinkClick translates it with ListCode and passes the
 * result to FOS->RunCommand. The codes in the constructor and the keys in ListCode have to stay in
 * step.
 */
#include "shell/TFWSp.h"

#include "core/forms/LinkLabel.h"
#include "shell/DesktopQueries.h"

#include <QHash>

#include "shell/TFOS.h"

namespace trovela {

// A link added here also needs a row in ListCode, or clicking it does nothing.
TFWSp::TFWSp(QWidget* parent)
    : TLauncherWindow("Przeglądaj", " Przeglądaj wystawione dokumenty", parent) {
    AddGroup("Sprzedaż", Line(29, "VAT", "Wszystkie Faktury", "Faktury VAT, rachunki, paragony") +
                             Line(29, "PRO", "Faktury Pro-Forma") +
                             Line(29, "VRR", "Faktury VAT RR") +
                             Line(29, "RMA", "Faktury VAT Marża") +
                             Line(29, "EXP", "Faktury Exportowe") +
                             Line(29, "VZA", "Faktury Zaliczkowe - Końcowe") +
                             Line(61, "BUF", "Bufor Faktur Rezerwacja"));
    AddGroup("Dokumenty magazynowe",
             Line(29, "WZ", "WZ (Wydanie na Zewnątrz)") + Line(29, "PW", "PW (Przyjęcie Wewnętrzne)") +
                 Line(29, "RW", "RW (Rozchód Wewnętrzny)") + Line(29, "MM", "MM (Między magazynami)") +
                 Line(29, "KPL", "KPL (Kompletacja produktu)"),
             1);
    AddGroup("Zakupy", Line(29, "ZAK", "Zakupy towarów i usług") +
                           Line(29, "VPZ", "PZ ( bez faktury )") +
                           Line(29, "KPIR", "KPiR Ksiązka Przych. i Rozch.") +
                           Line(29, "NK", "Noty Księgowe"),
             1);
    AddGroup("Płatności", Line(69, "VPLAT", "Wszystkie płatności") +
                              Line(69, "RAPK", "Raport Kasowy") + Line(69, "RAPB", "Raport Bankowy") +
                              Line(69, "PRZEL", "Polecenia Przelewów"),
             2);
    AddGroup("Oferty, zamówienia", Line(29, "OFE", "Oferty") +
                                       Line(29, "ZAS", "Zamów. od odbiorców") +
                                       Line(29, "ZAZ", "Zamów. do dostawców") +
                                       Line(30, "FC", "Faktury Abonamentowe"),
             2);
    resize(860, 520);
}

// Turns a link code into a command code: "VZA" gives "SPZAL" and "WZ" gives "VWZ". Codes that stay
// the same, such as "KPIR" or "RAPK", must be listed too, because an unlisted code gives an empty
// text.
QString TFWSp::ListCode(const QString& link) {
    static const QHash<QString, QString> lists = {
        {"VAT", "SP"},    {"PRO", "VPRO"},   {"VRR", "RR"},   {"RMA", "VRMA"},   {"EXP", "VEXP"},
        {"VZA", "SPZAL"}, {"BUF", "VBUF"},   {"WZ", "VWZ"},   {"PW", "VPW"},     {"RW", "VRW"},
        {"MM", "VMM"},    {"KPL", "VKPL"},   {"ZAK", "VZAK"}, {"VPZ", "VPZ"},    {"KPIR", "KPIR"},
        {"NK", "NK"},     {"VPLAT", "VPLAT"}, {"RAPK", "RAPK"}, {"RAPB", "RAPB"}, {"PRZEL", "PRZEL"},
        {"OFE", "VOFE"},  {"ZAS", "VZAS"},   {"ZAZ", "VZAZ"}, {"FC", "FC"}};
    return lists.value(link);
}

// A click is ignored when the code has no list or when FOS isn't set.
void TFWSp::LinkClick(const QString& code) {
    const QString list = ListCode(code);
    if (!list.isEmpty() && FOS) FOS->RunCommand(list);
}

}  // namespace trovela
