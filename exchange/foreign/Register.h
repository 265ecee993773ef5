#pragma once
// The imports from other programs as the rest of the program reaches them.

namespace trovela {

// Registers TFimpMIS, TFimpWP and TFimpkar with the form factory (the dispatcher's codes IMPMIS,
// IMPWP and IK open them) and gives the card-file import window its imports of other programs'
// files (IMPRAFT, IMPRAFK, IMPRAFF, IMPWFF). Safe to run again.
void RegisterForeignScreens();

}  // namespace trovela
