#pragma once
// The print state of the session, written by the print builders and read by the preview window,
// and the printed captions of original and copy in the print languages.
#include <QString>

#include "core/Globals.h"

namespace trovela {

// What the preview holds: "PRINT" for lists and reports, otherwise a document kind ("VAT",
// "PRO", "PAR", …) or a printout code ("WZ", "MM", "KZK", "PRZELEW", "OPL", "NOTA", "INW",
// "INWARK", "EXSPEC", "EXWYC", "EXWYCVM", "VATP").
inline QString PrintKind;
// Marker of a card-file printout ("OF", "ZAS", "ZAZ", "CEN", "PZ", …); cleared after each mail.
inline QString PrintSourceKind;
// "T": an advance invoice is printed with the lines of its order.
inline QString AdvanceInvoiceWithOrderLines = "N";

// A print language outside 0..PrintLanguageMax prints in Polish.
inline int ClampPrintLanguage(int language) {
    return language < 0 || language > PrintLanguageMax ? 0 : language;
}

// The printout texts of the print languages that the preview, the invoices and the shared blocks
// use: entries 0-16 and 21-29 the invoice's title and captions, 17 the page counter, 19 the
// original caption, 20 the copy caption, 30 the word for days, 31 the delivery-address caption,
// 34 "na dzień ", 35 the pro-forma title, 36 the recipient caption, 40 the discount, 42 the
// reverse-charge note, 43 "zapłacono", 44 the paid line, 46 the client-number caption.
// An entry without a text of its own in a language gives the Polish one.
QString InvoicePrintText(int language, int entry);
inline QString OriginalCaption(int language) { return InvoicePrintText(language, 19); }
inline QString CopyCaption(int language) { return InvoicePrintText(language, 20); }

}  // namespace trovela
