#pragma once
// The save of a purchase invoice: the user's checks, the check of the number against the
// register, then one transaction that creates the supplier card when the alias is new, writes the
// header as a saved row, turns the draft lines into saved lines and keeps their number, date and
// supplier in step, writes the journal and records the payout entered with a new purchase. Any
// failed statement rolls everything back; the draft stays for another try.
#include <QList>
#include <QString>

#include "purchases/PurchaseDraft.h"
#include "purchases/PurchasePayment.h"

namespace trovela {

// The supplier block of the editor, for the card a save creates.
struct TSupplierBlock {
    QString Alias, NIP, NIPx, Nazw, Ulic, KodP, Mias, Gr;
    QString Bank, BankN, refer;       // a farmer's bank, account and farm number
    QString dow, dn, prz;             // a farmer's identity document
    QString Fp;
    int Dni = 0;
};

struct TPurchaseSave {
    TPurchaseHeader header;     // every column from the form (number columns included)
    TPurchaseOptions options;   // written into Notk
    bool neverSaved = true;     // OpenMode "N": the purchase has no saved row yet
    bool openedNew = true;      // ShownMode "N": payment at entry is offered
    QString loadedNrR, loadedDwy;
    TSupplierBlock supplier;
    double payAmount = 0;       // "Zapłata"
    PayChannel channel = PayChannel::None;
    QString bankAccount, bankName;
    int termDays = 0;
    QString journalText;
};

// The first failing user check: the hint and the control it points at ("Ealias", "EFa", "Rkik",
// "DTfa", "DTpl"); empty when every check passed.
struct TSaveHint {
    QString control, text;
};
TSaveHint CheckPurchaseForSave(const TPurchaseSave& s);

// Whether the number is to be checked: a purchase never saved, or one whose number text or entry
// date changed since it was loaded.
bool NumberToBeChecked(const TPurchaseSave& s);

// The findings of the number check, in the order the neighbouring purchases are read: questions
// (the user may go on) and the refusal of a number already taken.
struct TNumberFinding {
    bool refusal = false;
    QString text;
};
// detailedLaterText: the question about a later number dated earlier names that document (the
// purchase editor's form); without it the short question of the other purchase documents.
bool CheckPurchaseNumber(const TPurchaseSave& s, QList<TNumberFinding>& findings,
                         bool detailedLaterText = true);

struct TPurchaseSaved {
    bool ok = false;
    QString error;       // the database's text, or the refusal of the number
    QString supplierId;  // the card made for a new alias, else the header's IDk
    QString paymentId;
};
// The transaction. The number is checked again inside it (a number taken meanwhile refuses).
TPurchaseSaved SavePurchase(const TPurchaseSave& s, TPurchaseDraft& draft);

}  // namespace trovela
