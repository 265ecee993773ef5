#pragma once
// Address labels and loyalty cards: a chosen client as the labels window keeps it, the tagged
// entries the label printout reads, and the sheet settings kept in a label-settings file.
#include <QString>
#include <QStringList>

namespace trovela {

class TSqlRow;

struct TLabelClient {
    QString id, alias, name, person, address, street, postalCode, town, card, discount;
};
// The client of a `klienci` row; the correspondence address when asked for, the client keeps one
// (KAdr "T") and its street is not empty, otherwise the main address.
TLabelClient LabelClientOf(const TSqlRow& row, bool correspondence);
// The columns a label list reads.
inline constexpr const char* LabelClientColumns =
    "ID, Alias, Nazw, Nazw2, osoba, Ulic, KodP, Mias, KAdr, KUlic, KKodP, KMias, ksk, Rab";

struct TLabelEntries {
    QStringList entries;
    QString error;  // "Nie nadano numeru klienta": nothing is printed
};
// firstLabel - 1 blank entries, then one entry per chosen client: its address label, or its
// loyalty card (which needs the client's card number).
TLabelEntries AddressLabelEntries(const QList<TLabelClient>& chosen, bool cards, int firstLabel);

// The sheet of section USTAW of a label-settings file (".ust", an ini file).
struct TAddressLabelSettings {
    int columns = 3, rows = 6;
    int topBottom = 10, leftRight = 10;  // page margins, mm
    int labelMargin = 10;                // text from the label's edge, 1/96 inch
    int fontSize = 10;
    QString font = "Arial";

    // Missing keys keep their defaults; values are kept in their ranges.
    void Load(const QString& file);
    bool Save(const QString& file) const;
    int LabelsPerSheet() const { return columns * rows; }
};
// The default settings file "etykiety.ust" of the program folder.
QString DefaultAddressLabelFile();

}  // namespace trovela
