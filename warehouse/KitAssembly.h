#pragma once
// Kit assembly: components taken off stock by one internal issue RW, the kit put on stock by one
// internal receipt PW, the kit's goods card made or brought up to date, and the header KPL that
// links both, all in one transaction. Deleting an assembly gives every movement back and removes
// the three headers with their lines.
#include <QDate>
#include <QList>
#include <QString>

#include "core/Kontrol.h"

namespace trovela {

struct TKitComponent {
    QString Kod, Nazw, JM, Kat, NVat, Mag;
    double il = 0, Cz = 0, CN = 0, CB = 0;
};

struct TKitAssembly {
    QString RwRej = "RW", PwRej = "PW";
    QDate date = QDate::currentDate();
    QString basis = "N";  // the kit's sale price is net ("N") or gross ("B")
    QList<TKitComponent> components;
    // The kit.
    QString Kod, Nazw, Mag, JM, NVat, Gr, Pkw, Kat;
    double il = 1;
    double price = 0;  // sale price in the basis
    double Cz = 0;     // purchase price of one kit
};

struct TKitSaved {
    bool ok = false;
    QString error;
    QString rwId, pwId, kplId;
    DocumentNumber rw, pw, kpl;
    bool newKitCard = false;
    explicit operator bool() const { return ok; }
};

// The components' values: at purchase prices and at sale prices in the basis, and the sum of
// their quantities.
struct TKitTotals {
    double purchase = 0, sale = 0, quantity = 0;
};
TKitTotals KitTotals(const TKitAssembly& a);

// The first refusal of the save ("" when it may go on): no component, no kit code, no name, a
// kit quantity not above 0.
QString CheckKitAssembly(const TKitAssembly& a);

TKitSaved SaveKitAssembly(const TKitAssembly& a);
// Deletes the assembly of the KPL header's ID with its RW and PW; false with the error.
bool DeleteKitAssembly(const QString& kplId, QString* error = nullptr);

}  // namespace trovela
