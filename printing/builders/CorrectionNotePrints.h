#pragma once
// The printout of a correction note (frxNotaKor): the `dok` row of kind "NOK" read by its ID,
// the issuer's and the addressee's blocks, the invoice it concerns and the wrong and the correct
// text, in the preview window.
#include <QString>

namespace trovela {

// Prints the note in the preview. An unknown ID prints and shows nothing; a failure of the
// database or of the report shows its message.
void PrintCorrectionNoteNow(const QString& id);

// Installs the builder in PrintBuilders() (start-up; safe to run again).
void InstallCorrectionNotePrints();

}  // namespace trovela
