#pragma once
// The stock posting of a line whose goods card its caller has just read (in the caller's
// transaction): the card is not looked up by its code a second time.
#include "core/Kontrol.h"

namespace trovela {

// The live goods card of a line as its caller read it, after its own changes to the card.
struct TPostingCard {
    QString id;    // "" when the caller has no card: the posting finds it by its code
    QString tu;    // the card's TU
    QString ostR;  // the card's OstR
    // The caller's own changes of the card (column, value) not written yet: the posting writes
    // them with the counters in its one statement, or alone when it moves nothing. Only with id.
    Row own;
};

// Opens `columns` of the live goods card a line of the code and warehouse moves: with several
// warehouses the card of the line's warehouse (an empty one is "1"); with one, the card of
// warehouse "1", or where "1" holds none of the code the first card of the code found (one left
// in another warehouse from when the firm kept several, which lines made then moved). Eof: no
// card. False: the read failed (LastExecError). `columns` is the caller's own list of names.
bool OpenLineCard(TDataSet& ds, const QString& columns, const QString& code,
                  const QString& warehouse, int tag = 0);

// As TFkontrol::PostStockMovement, on the card given instead of the one found by the code and
// warehouse (the code is named in the texts); a card with an empty ID is found as there.
StockPosting PostStockMovementToCard(const TPostingCard& card, const QString& warehouse,
                                     const QString& code, double openingChange,
                                     double receiptsChange, double issuesChange,
                                     double stockChange, double price, const QString& kind,
                                     const QString& priceBasis = "N", int tag = 0);

}  // namespace trovela
