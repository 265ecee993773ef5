#pragma once
// The stock posting of an issue where the settings forbid selling below stock: the movement is
// made only while the goods card holds enough, checked by the one update that lowers the stock,
// on the row it locks, so two stations taking the last unit never both get it.
#include "core/Kontrol.h"
#include "core/KontrolStock.h"

namespace trovela {

// As TFkontrol::PostStockMovement with no opening, receipt or price change; a movement that
// lowers the stock below zero is refused (Failed) with the text
// "Brak takiej ilości towaru na magazynie (" + code + ", stan " + stock + ")" and changes nothing.
StockPosting PostStockMovementWithinStock(const QString& warehouse, const QString& code,
                                          double issuesChange, double stockChange,
                                          const QString& kind, int tag = 0);
// The same on the card given instead of the one found by the code and warehouse (a card with an
// empty ID is found as there).
StockPosting PostStockMovementToCardWithinStock(const TPostingCard& card, const QString& warehouse,
                                                const QString& code, double issuesChange,
                                                double stockChange, const QString& kind,
                                                int tag = 0);

}  // namespace trovela
