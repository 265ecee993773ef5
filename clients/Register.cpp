/*
 * Wires the client screens into the program at start-up: one call runs the four registration
 * parts, installs the address label printing and then hands the print functions to the client card
 * and to ClientListPrinting. Forms call printouts through these pointers, so they must be filled
 * before a user asks for one.
 */
#include "clients/Register.h"

#include "clients/ClientListQuery.h"
#include "clients/TFKontrahAdd.h"
#include "printing/builders/AddressLabelPrints.h"
#include "printing/preview/DocumentPrints.h"

namespace trovela {

void RegisterClientScreens() {
    RegisterClientCardScreens();
    RegisterClientListScreens();
    RegisterContactScreens();
    RegisterCrmScreens();
    InstallAddressLabelPrints();
    // The printouts of the client card and lists go to the printing folder.
    TFKontrahAdd::PrintSalesDocument = &trovela::PrintSalesDocument;
    TFKontrahAdd::PrintCustomerStatement = &trovela::PrintCustomerStatement;
    ClientListPrinting.PrintSalesDocument = &trovela::PrintSalesDocument;
    ClientListPrinting.PrintGoodsReceipt = &trovela::PrintGoodsReceipt;
    ClientListPrinting.PrintTransferOrder = &trovela::PrintTransferOrder;
    // The lists pass seven arguments but the statement takes nine, so this wrapper supplies empty
    // values for the last two.
    ClientListPrinting.PrintCustomerStatement =
        [](const QString& id, const QString& alias, const QString& overdue, const QString& unpaid,
           const QString& paid, const QString& from, const QString& to) {
            trovela::PrintCustomerStatement(id, alias, overdue, unpaid, paid, from, to, {}, {});
        };
}

}  // namespace trovela
