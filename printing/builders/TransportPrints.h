#pragma once
// The papers of the transport orders and of the deposit register: the CMR consignment note and
// the order sent to a carrier (a `dok` row of kind "ZLT" with its tagged `Inf` text), and the
// deposit's acceptance receipt or return confirmation (an `ewid` row of kind "dep"). Each builder
// fills its template and shows the preview modally; nothing is shown for an unknown key.
#include <QString>

namespace trovela {

void PrintCmrConsignmentNote(const QString& id);
void PrintTransportOrder(const QString& id);
// variant "P": the acceptance receipt; any other: the return confirmation.
void PrintDepositReceipt(const QString& ide, const QString& variant);

}  // namespace trovela
