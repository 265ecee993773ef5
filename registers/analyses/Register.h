#pragma once
// The analyses' screens as the rest of the program reaches them.

namespace trovela {

// Registers the turnover window and the sales analyses with the form factory (the dispatcher's
// codes OBR, SPRENT, RANKKL, RANKTO, ANSPCZAS, ANFREQ, ANSPKL, ANZAKL, SPDZ, SPUTARG, ANKGO and
// the monthly analysis open them from then on). Safe to run again.
void RegisterAnalysisScreens();

}  // namespace trovela
