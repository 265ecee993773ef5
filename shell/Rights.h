#pragma once
// The logged-in user's rights. The rights text is the tagged column `Prawa` of `uzyt`
// ("<K1>T</K1><S2>N</S2>…"); unpacking it sets the session right flags of core/Globals.h, which
// screens test through HasRight. The user editor TFUzytAdd offers these two routines as its
// ApplyRights and GrantAllRights.
//
// Besides the right flags the text carries the easy-mode lock (tag LAT): RightLAT holds it ("T"
// keeps the desktop in the easy mode). It starts as the Param.ini value LATWO and the log-in
// overwrites it from the user's rights.
#include <QString>
#include <QStringList>

namespace trovela {

// The right tags in the order of the user editor: K1-K3 (goods: view, add, change and delete),
// S1-S4 (sales), Z1-Z3 (purchases), C1 (purchase prices), A1 (analyses and purchase registers),
// KL1-KL3 (clients), KA1-KA3 (cash). LAT is not among them: it is the easy-mode lock.
const QStringList& RightTags();

// The session flag of a right tag (case ignored), or nullptr for a tag the program does not know.
QString* RightFlag(const QString& tag);

// Sets every right flag from its tag: "T" when the tag holds "T", otherwise "N", so a tag that is
// missing or unknown grants nothing. S4 (deleting sales documents) takes the value of S3 when the
// text has no S4 tag at all. The easy-mode lock RightLAT takes LAT the same way.
void ApplyRights(const QString& rights);

// Every right flag "T" and the easy-mode lock "N" (levels above 3).
void GrantAllRights();

}  // namespace trovela
