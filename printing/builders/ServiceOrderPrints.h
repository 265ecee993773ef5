#pragma once
// The papers of a service (repair) order, a `dok` row of kind "ZLEC": the order after the repair
// with its spare parts, labour and transport and their sums ("frxZLEC"), the confirmation that
// the device was accepted for repair, the same text twice on one page ("frxZLECpot"), and the
// slip for handing the device back ("frxZLECodb"). Each shows the preview modally; an unknown
// order prints nothing and says nothing.
#include <QString>

namespace trovela {

// A tag of the setting SERN (the captions of the device fields, PO the confirmation's text, IGW
// whether the repair type is printed, 2K whether the confirmation's second copy starts a page,
// SS the fields written on the invoice), or its default.
QString ServiceSettingTag(const QString& tag);

void PrintServiceOrder(const QString& id);
void PrintServiceOrderConfirmation(const QString& id);
void PrintServiceOrderPickup(const QString& id);

}  // namespace trovela
