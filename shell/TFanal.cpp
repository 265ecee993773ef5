/*
 * Lays out the links to the registers, statements and analyses in two groups, with a third group
 * of plain help text. Only the constructor does any work: it hands the finished HTML to AddGroup,
 * and clicks are left to TLauncherWindow.
 */
#include "shell/TFanal.h"

#include "core/forms/LinkLabel.h"
#include "shell/DesktopQueries.h"

namespace trovela {

// The code given to Line is what a click sends, and the caption is only shown, so a caption can be
// reworded freely while a code has to match the command it starts.
TFanal::TFanal(QWidget* parent) : TLauncherWindow("Analizy", " Analizy", parent) {
    AddGroup(" Zestawienia (wydruki)",
             Line(29, "RZK", "Rejestr Zakupów Krajowych") +
                 Line(29, "RZI", "Rejestr Zakupów Importowych") +
                 Line(29, "RS", "Rejestr Sprzedaży VAT Krajowej") +
                 Line(29, "REX", "Rejestr Sprzedaży Exportowej") +
                 Line(29, "RVM", "Rejestr Faktur VAT Marża") + Line(29, "RRR", "Rejestr Faktur RR") +
                 Line(29, "RVWE", "Rejestr Faktur VAT Wewnętrznych") +
                 Line(29, "RVZA", "Rejestr Faktur Zaliczkowych") +
                 Line(29, "RVKO", "Rejestr Faktur Końcowych") +
                 Line(30, "RYCZ", "Sprzedaż dzienna ( Ryczałt )") +
                 Line(30, "SPUTARG", "Sprzedaż dzienna asortymentowo") +
                 Line(30, "SPDZ", "Sprzedaż wg dni"));
    AddGroup(" Analiza danych",
             Line(80, "RANKKL", "Ranking Klientów (Top 30)") +
                 Line(80, "RANKTO", "Ranking Towarów i Usług (Top 30)") +
                 Line(80, "ANSPKL", "Sprzedaż wg Klientów") +
                 Line(80, "ANZAKL", "Zakupy wg Klientów") +
                 Line(80, "ANSPCZAS", "Struktura sprzedaży w czasie") +
                 Line(80, "ANFREQ", "Regularność sprzedaży") +
                 Line(80, "SPRENT", "Sprzedaż i Rentowność") +
                 Line(80, "OBR", "Analizuj obroty w Magazynie") +
                 Line(80, "ANKGO", "Podsumowanie wagi (Recykling)"),
             1);
    // This group is plain text with line breaks and holds no link, so nothing in it starts a
    // command.
    AddGroup(" Pomoc",
             "Trovela<BR>Pomoc techniczna: serwis@trovela.pl<BR>W sprawie analiz i zestawień "
             "prosimy o kontakt z serwisem programu.",
             1);
    resize(640, 520);
}

}  // namespace trovela
