#pragma once
// The change of the firm's VAT rates: the basic (class 2), preferential (class 1) and reduced
// (class 4) rates of the VAT dictionary, every goods card and every recurring-invoice line moved
// from the old rate of each class to the new one, and the sale prices recalculated from the net
// or from the gross prices. Every step is one statement over a whole table, and the run is one
// transaction: either all of it is done or nothing changes.
#include <QString>

namespace trovela {

enum class VatPriceBasis {
    Gross,      // "Zmienić cenę BRUTTO": gross prices from the net prices
    Net,        // "Zmienić cenę NETTO": net prices from the gross prices
    Unchanged,  // "Nie zmieniać cen"
};

struct VatChangeRequest {
    // The texts of the three new-rate fields.
    QString basic = "23", preferential = "8", reduced = "5";
    // The current rates of the classes, as the dialog shows them.
    double oldBasic = 23, oldPreferential = 8, oldReduced = 6;
    bool goods = true;      // "Zmień w kartotece towarów i usług"
    bool recurring = true;  // "Zmień w definicjach faktur cyklicznych"
    VatPriceBasis prices = VatPriceBasis::Gross;
};

// The refusal of the new rates, "" when they are accepted: the basic rate must be 22 or 23, the
// preferential 8 or 7, the reduced a whole number from 0 to 99.
QString CheckVatChange(const VatChangeRequest& request);

// Runs the change in one transaction (the request must have passed CheckVatChange). False with
// the database's error in LastExecError when a statement failed; nothing is changed then. The
// session is not reloaded.
bool RunVatChange(const VatChangeRequest& request);

// The SQL of RoundTo(decimals, expression) for the open database (half away from zero with the
// same bias as the program's rounding), so that a price computed by a statement equals the one
// the program computes.
QString SqlRoundTo(int decimals, const QString& expression);

}  // namespace trovela
