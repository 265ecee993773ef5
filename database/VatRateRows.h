#pragma once
// The state of a VAT rate row of the firm's dictionary (defs, Pole "SV").

namespace trovela {

// N2 of a rate no longer in force (the reduced 6 % of before 2011): documents that carry it still
// read its rate and class, new lines are not offered it.
inline constexpr int kVatRateOutOfForce = 1;

}  // namespace trovela
