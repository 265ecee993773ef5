#pragma once
// The parts the two shop windows (TFtowarPS and TFtowarSI) build alike: their frame, the photo,
// password and note fields, the warehouse choice, the list filters and the photo of goods.
#include <QString>

#include "exchange/shop/ShopLists.h"

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace trovela {

// Rows a shop list shows at most; the search narrows them.
constexpr int kShopListRows = 2000;

// Titles the window "Sklep internetowy" and puts its page control PageC into the window's body
// layout; answers the body.
QVBoxLayout* AddShopWindowPages(QDialog* window, QTabWidget** pages);
// The 150 x 150 photo of goods, ImZd.
QLabel* NewShopPhotoLabel();
// The shop password field: typed hidden, "( bez zmiany )" while empty.
QLineEdit* NewShopPasswordEdit(QWidget* window, const char* name);
// A note field with its object name.
QPlainTextEdit* NewShopNoteEdit(const char* name);
// The warehouse choice: shown with several warehouses only, filled with the warehouses.
void FillShopWarehouseChoice(QComboBox* warehouses);
// The filter of a goods list searched by `column`, sorted by it, of the chosen warehouse when
// the firm has several, the first kShopListRows rows.
TShopGoodsFilter ShopGoodsListFilter(ShopMembership membership, const QString& column,
                                     const QString& search, const QComboBox* warehouses);
// The filter of a client list searched by `column`, sorted by it, the first kShopListRows rows.
TShopClientFilter ShopClientListFilter(ShopMembership membership, const QString& column,
                                       const QString& search);
// Asks for a photo file, copies it into the photo folder and records it as the photo of the
// goods `id`; answers the photo's name in the folder, "" when cancelled or not stored.
QString AttachChosenShopPhoto(const QString& id);
// Shows the photo `name` of the photo folder in `label` (cleared when there is none). False when
// the file is there but cannot be read.
bool ShowShopPhoto(QLabel* label, const QString& name);
// Saves the client's shop details; shows the refusal and answers false when they are refused.
bool SaveShopClientOrTell(const QString& id, const TShopClientDetails& details);

}  // namespace trovela
