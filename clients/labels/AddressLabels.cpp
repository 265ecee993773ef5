/*
 * Turns client rows into the tagged texts of address labels or loyalty cards and keeps the sheet
 * settings in an ini file. LabelClientOf reduces a row to the texts needed, and
 * AddressLabelEntries builds the printout's entries from such clients. The settings stand apart
 * from both: Load limits the numbers it reads, and Save reports whether writing worked.
 */
#include "clients/labels/AddressLabels.h"

#include <QDir>
#include <QSettings>
#include <algorithm>

#include "clients/ClientRecord.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "core/forms/SqlRowModel.h"

namespace trovela {

TLabelClient LabelClientOf(const TSqlRow& r, bool correspondence) {
    TLabelClient c;
    c.id = r.Str("ID");
    c.alias = VariantToStr(r.Value("Alias"));
    c.name = VariantToStr(r.Value("Nazw")) + " " + VariantToStr(r.Value("Nazw2"));
    c.person = VariantToStr(r.Value("osoba"));
    // The choice covers the whole address: street, postal code and town come from the same set,
    // never mixed.
    const bool corr = correspondence && r.Str("KAdr").trimmed() == "T" &&
                      !r.Str("KUlic").trimmed().isEmpty();
    c.street = VariantToStr(r.Value(corr ? "KUlic" : "Ulic"));
    c.postalCode = VariantToStr(r.Value(corr ? "KKodP" : "KodP"));
    c.town = VariantToStr(r.Value(corr ? "KMias" : "Mias"));
    c.address = c.postalCode + " " + c.town + " " + c.street;
    c.card = VariantToStr(r.Value("ksk")).trimmed();
    c.discount = VariantToStr(r.Value("Rab"));
    return c;
}

TLabelEntries AddressLabelEntries(const QList<TLabelClient>& chosen, bool cards, int firstLabel) {
    TLabelEntries out;
    // With firstLabel 4, three empty entries put the first client on the fourth label; 1 or less
    // adds none.
    for (int i = 1; i < firstLabel; ++i) out.entries << QString();
    for (const TLabelClient& c : chosen) {
        QString e;
        if (cards) {
            if (c.card.isEmpty()) {
                // One client without a card number ends the batch. The entries made so far go too,
                // so the caller gets only the error.
                out.entries.clear();
                out.error = "Nie nadano numeru klienta";
                return out;
            }
            // EAN-13 takes twelve digits and a check digit. Card 1234567 gives 000001234567, whose
            // weighted sum is 60, so the check digit is 0.
            const QString digits = "00000" + c.card;
            e = AppendTag(e, "nazw", "<B>Karta Stałego Klienta</B>");
            e = AppendTag(e, "imie", "");
            e = AppendTag(e, "adres", "Nr: " + c.card + "    Rabat: " + c.discount + "%");
            e = AppendTag(e, "kod", digits + Ean13CheckDigit(digits));
            e = AppendTag(e, "mias", "");
            e = AppendTag(e, "cbar", "T");
        } else {
            e = AppendTag(e, "nazw", c.name);
            e = AppendTag(e, "imie", c.person);
            e = AppendTag(e, "adres", c.street);
            e = AppendTag(e, "kod", c.postalCode);
            e = AppendTag(e, "mias", c.town);
            e = AppendTag(e, "cbar", "N");
        }
        out.entries << e;
    }
    return out;
}

void TAddressLabelSettings::Load(const QString& file) {
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup("USTAW");
    // A missing key or a text that is no number leaves the present value; a number out of range
    // moves to the nearest limit, so 25 columns become 20.
    auto read = [&](const char* key, int def, int lo, int hi) {
        bool ok = false;
        const int v = ini.value(key, def).toInt(&ok);
        return ok ? std::clamp(v, lo, hi) : def;
    };
    columns = read("ilK", columns, 1, 20);
    rows = read("ilW", rows, 1, 20);
    topBottom = read("SMTB", topBottom, 0, 50);
    leftRight = read("SMLR", leftRight, 0, 50);
    labelMargin = read("SMT", labelMargin, 0, 50);
    fontSize = read("Efont", fontSize, 1, 20);
    const QString f = ini.value("Font", font).toString().trimmed();
    if (!f.isEmpty()) font = f;
}

bool TAddressLabelSettings::Save(const QString& file) const {
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup("USTAW");
    ini.setValue("ilK", columns);
    ini.setValue("ilW", rows);
    ini.setValue("SMTB", topBottom);
    ini.setValue("SMLR", leftRight);
    ini.setValue("SMT", labelMargin);
    ini.setValue("Efont", fontSize);
    ini.setValue("Font", font);
    ini.endGroup();
    // Writes now, so that status() can tell of a failure; otherwise the destructor would write
    // after the result was returned.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QString DefaultAddressLabelFile() { return QDir(ProgramFolder).filePath("etykiety.ust"); }

}  // namespace trovela
