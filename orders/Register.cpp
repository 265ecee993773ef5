#include "orders/Register.h"

#include "orders/OrderEditor.h"
#include "orders/OrderLineDialogs.h"
#include "orders/OrderLists.h"
#include "orders/SupplierLists.h"
#include "orders/TFZamzAdd.h"
#include "orders/TFwybOZ.h"
#include "orders/TFwybWysFa.h"
#include "orders/OrderRecord.h"
#include "sales/editor/SalesSave.h"
#include "sales/editor/SalesSources.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterOrdersScreens() {
    RegisterForm<TFofAdd>();
    RegisterForm<TFzamsAdd>();
    RegisterForm<TFofPoz>();
    RegisterForm<TFZamsPoz>();
    RegisterForm<TFwybWysFa>();
    RegisterForm<TFBigText>();
    // The sales editor opened from an offer or an order reads what its options dialog holds.
    SetSourceChooserReader([] {
        auto* d = qobject_cast<TFwybWysFa*>(ExistingForm("TFwybWysFa"));
        return d ? TSourceChooser{d->PaidInFull(), d->Warehouse(), d->TransportLine(),
                                  d->TransportCode(), d->TransportPrice()}
                 : TSourceChooser{};
    });
    RegisterForm<TFOferty>();
    RegisterForm<TFzams>();
    RegisterForm<TFwybOZ>();
    RegisterForm<TFZamzAdd>();
    RegisterForm<TFzamz>();
    RegisterForm<TFWys>();
    RegisterForm<TFzamsT>();
    // Its save writes the sale back into the offer or order, inside the save's transaction.
    SetOrderRealiser(RealiseFromSalesDocument);
}

}  // namespace trovela
