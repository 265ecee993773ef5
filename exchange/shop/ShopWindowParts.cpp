/*
 * Builds the shared widgets of the shop windows and carries out the actions behind them. The
 * widgets get object names or are looked up by name, and the list filters are filled from the
 * current choices. Photos pass through the session's PhotoFolder: attaching copies a file there
 * and records its name, showing turns such a name back into a path. Several functions depend on
 * session state such as `dane` and MultiWarehouse.
 */
#include "exchange/shop/ShopWindowParts.h"

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Ui.h"
#include "core/forms/NamedWidgets.h"
#include "exchange/shop/ShopPasses.h"
#include "exchange/shop/ShopSettings.h"
#include "shell/Tdane.h"

namespace trovela {

QVBoxLayout* AddShopWindowPages(QDialog* window, QTabWidget** pages) {
    window->setWindowTitle("Sklep internetowy");
    auto* body = new QVBoxLayout(window);
    *pages = new QTabWidget;
    (*pages)->setObjectName("PageC");
    // Adding the tab widget to the window's layout makes the window its parent, which then deletes
    // it.
    body->addWidget(*pages);
    return body;
}

QLabel* NewShopPhotoLabel() {
    auto* photo = new QLabel;
    photo->setObjectName("ImZd");
    // The fixed size is also the box ShowShopPhoto scales into, valid before the window is first
    // shown.
    photo->setFixedSize(150, 150);
    return photo;
}

QLineEdit* NewShopPasswordEdit(QWidget* window, const char* name) {
    QLineEdit* e = named::Edit(window, name);
    e->setEchoMode(QLineEdit::Password);
    e->setPlaceholderText("( bez zmiany )");
    return e;
}

QPlainTextEdit* NewShopNoteEdit(const char* name) {
    auto* e = new QPlainTextEdit;
    e->setObjectName(name);
    return e;
}

void FillShopWarehouseChoice(QComboBox* warehouses) {
    warehouses->setVisible(MultiWarehouse == "T");
    // Emptied first, so without `dane` no earlier entries remain.
    warehouses->clear();
    if (dane) dane->FillDictionaryCombo(warehouses, "MG");
}

TShopGoodsFilter ShopGoodsListFilter(ShopMembership membership, const QString& column,
                                     const QString& search, const QComboBox* warehouses) {
    TShopGoodsFilter f;
    f.membership = membership;
    f.searchColumn = column;
    f.order = column;
    f.search = search;
    // The warehouse text is passed on even when this flag is false, so the combo box must exist in
    // a firm with one warehouse too.
    f.byWarehouse = MultiWarehouse == "T";
    f.warehouse = warehouses->currentText();
    f.limit = kShopListRows;
    return f;
}

TShopClientFilter ShopClientListFilter(ShopMembership membership, const QString& column,
                                       const QString& search) {
    TShopClientFilter f;
    f.membership = membership;
    f.searchColumn = column;
    f.order = column;
    f.search = search;
    f.limit = kShopListRows;
    return f;
}

QString AttachChosenShopPhoto(const QString& id) {
    const QString chosen = Ui().OpenFileName("Zdjęcie", QString(),
                                             "Pliki graficzne (*.jpg, *.bmp) (*.jpg *.jpeg *.bmp)");
    if (chosen.isEmpty()) return {};
    if (dane) dane->EnsurePhotoFolder();
    QString error;
    const QString name = CopyPhotoIntoFolder(chosen, PhotoFolder, &error);
    // The goods record is changed only after the copy has succeeded, so it is not pointed at a
    // file that failed to copy.
    if (name.isEmpty() || !SetGoodsPhoto(id, name)) return {};
    return name;
}

bool ShowShopPhoto(QLabel* label, const QString& name) {
    // Cleared before any check, so the previous goods' photo does not stay when this one is
    // missing or unreadable.
    label->clear();
    // A name that leads out of the photo folder shows no photo.
    const QString path = PhotoPathInFolder(PhotoFolder, name);
    if (path.isEmpty() || !QFileInfo::exists(path)) return true;
    QPixmap pix;
    if (!pix.load(path)) return false;
    // Keeps the proportions: a 600 x 300 photo in the 150 x 150 label becomes 150 x 75.
    label->setPixmap(pix.scaled(label->size(), Qt::KeepAspectRatio));
    return true;
}

bool SaveShopClientOrTell(const QString& id, const TShopClientDetails& details) {
    // The key comes from the session's copy at each save, so a key just changed in the settings
    // applies at once. An empty answer means the details were saved.
    const QString refusal = SaveShopClient(id, details, LoadedShopSettings().key);
    if (refusal.isEmpty()) return true;
    ShowNotice(refusal);
    return false;
}

}  // namespace trovela
