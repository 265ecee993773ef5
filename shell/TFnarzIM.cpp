/*
 * Builds a launcher window with three groups: imports from files, imports from other programs, and
 * clean-ups of the card files. The constructor only composes the text of each group; the behaviour
 * comes from TLauncherWindow.
 */
#include "shell/TFnarzIM.h"

#include "core/forms/LinkLabel.h"
#include "shell/DesktopQueries.h"

namespace trovela {

TFnarzIM::TFnarzIM(QWidget* parent) : TLauncherWindow("Narzedzia", "  Import danych", parent) {
    // Headings are plain text between the Line results and bring their own <BR>. Captions repeat,
    // as "Z pliku EXCEL" does for IMPKXL, IMPTXL and IMPCEN, so only the code tells such entries
    // apart and it must stay distinct.
    AddGroup(" Import danych z pliku",
             "-- Import Klientów --<BR>" + Line(29, "IMPKXL", "Z pliku EXCEL") +
                 Line(29, "IMPKTX", "z pliku Tekstowego (CSV)") + "-- Import Towarów --<BR>" +
                 Line(29, "IMPTXL", "Z pliku EXCEL") + Line(29, "IMPTTX", "z pliku Tekstowego (CSV)") +
                 "-- Import Cen --<BR>" + Line(29, "IMPCEN", "Z pliku EXCEL") +
                 "-- Wymiana faktur (XML) --<BR>" + Line(29, "EXPFAKXML", "Eksport faktur") +
                 Line(29, "IMPFAKXML", "Import faktur") +
                 Line(29, "IMPDANE", "Import danych do kartotek wymiany"));
    AddGroup(" Import danych z programów",
             Line(29, "IMPIV", "Dane z poprzedniej wersji programu") +
                 Line(29, "IMPMIS", "Dane z innego programu (pliki DBF)") +
                 Line(29, "IMPSB", "Dane z Small Business") +
                 Line(29, "IMPWFF", "Dane z WF-Fakturka") + "--  Import z Symfonii  --<BR>" +
                 Line(29, "IMPSF", "Importuj klientów z Symfonii") +
                 Line(29, "IMPSFT", "Importuj towary z Symfonii") +
                 Line(29, "IMPSFF", "Importuj faktury z Symfonii") + "--  Import z Rafsoft  --<BR>" +
                 Line(29, "IMPRAFK", "Importuj klientów z Rafsoft") +
                 Line(29, "IMPRAFT", "Importuj towary z Rafsoft") +
                 Line(29, "IMPRAFF", "Importuj faktury z Rafsoft"),
             1);
    // The advice to archive first stands between the three clearing commands and the ARC entry, so
    // the archive is at hand right below it.
    AddGroup(" Funkcje pomocnicze",
             Line(13, "CZKL", "Czyść kartotekę klientów") +
                 Line(13, "CZTO", "Czyść kartotekę towarów") +
                 Line(13, "STTO", "Zeruj stany w kartotece towarów") +
                 "Przed czyszczeniem kartotek rekomendujemy wykonanie archiwizacji<BR>" +
                 Line(13, "ARC", "Archiwum"));
    resize(700, 560);
}

}  // namespace trovela
