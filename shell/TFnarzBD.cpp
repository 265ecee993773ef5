/*
 * Builds a launcher window with a single group of database tools; it only supplies the entries and
 * the window size, and the rest comes from TLauncherWindow.
 */
#include "shell/TFnarzBD.h"

#include "core/forms/LinkLabel.h"
#include "shell/DesktopQueries.h"

namespace trovela {

TFnarzBD::TFnarzBD(QWidget* parent) : TLauncherWindow("Narzedzia", " Narzędzia", parent) {
    // The Line results are joined into one string, so their order here is the order of the
    // entries.
    AddGroup(" Narzędzia Bazy Danych",
             Line(13, "BAZA", "Wybór rodzaju bazy (praca w sieci)",
                  "Baza lokalna, sieciowa lub internetowa") +
                 Line(13, "KOMAG", "Kontrola bazy danych",
                      "Przeliczenie stanów magazynowych według dokumentów") +
                 Line(13, "KONTROLA", "Kontrola struktury bazy danych",
                      "Uzupełnienie brakujących tabel, pól i indeksów") +
                 Line(13, "KWER", "Kwerendy na bazie danych", "Dla administratora") +
                 Line(13, "COPYDB", "Kopiowanie baz danych", "Przeniesienie danych do innej bazy"));
    resize(480, 360);
}

}  // namespace trovela
