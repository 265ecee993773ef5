#pragma once
// The payment dialogs as the rest of the program reaches them.

namespace trovela {

// Registers the payment-at-save dialog (TFFaktZ) and the quick payment of an invoice (TFakZap)
// with the form factory. Run once at start-up; safe to run again.
void RegisterPaymentScreens();

}  // namespace trovela
