// The goods card's smaller parts: the features grid, the picture and its preview, the long
// description switch, the date symbols and the dictionary links.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ini.h"
#include "core/Kontrol.h"
#include "core/Paths.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"
#include "dictionaries/Register.h"
#include "dictionaries/TFslowniki.h"
#include "goods/GoodsPictures.h"
#include "goods/TFpodgl.h"
#include "goods/TFtowarAdd.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Grid columns of the features table. Column 3 has no constant: LoadFeatures fills it with an
// empty read-only item. The ID column carries the definition's ID, which PickFeatureValue stores
// as DoID with a newly chosen value.
constexpr int kColTick = 0, kColName = 1, kColValue = 2, kColId = 4;
// First entry of each drop-down, meaning no value chosen. PickFeatureValue recognises it by the
// leading "-->", so that prefix must stay, and a real feature value must not begin with it.
const QString kNoValue = "-->Wybierz";

// The drop-down list of a feature's allowed values in the value column.
class FeatureValueDelegate : public QStyledItemDelegate {
  public:
    // The card is the delegate's Qt parent and deletes it, so card_ is a plain non-owning pointer
    // that lives long enough.
    explicit FeatureValueDelegate(TFtowarAdd* card) : QStyledItemDelegate(card), card_(card) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* combo = new QComboBox(parent);
        combo->addItems(card_->FeatureChoices(index.row()));
        return combo;
    }
    // A cell text that is not among the choices, an empty cell included, selects entry 0.
    // FeatureChoices always supplies that entry, so the index is valid.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        const int i = combo->findText(index.data().toString());
        combo->setCurrentIndex(i < 0 ? 0 : i);
    }
    // The model argument is ignored on purpose: PickFeatureValue writes the database first and
    // sets the cell itself, so a failed write leaves the old value on screen.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        card_->PickFeatureValue(index.row(), static_cast<QComboBox*>(editor)->currentText());
    }

  private:
    TFtowarAdd* card_;
};

// setFlags replaces the item's default flags, which include editing, so a read-only cell has to be
// built by leaving ItemIsEditable out.
QTableWidgetItem* Item(const QString& text, bool editable) {
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable) f |= Qt::ItemIsEditable;
    item->setFlags(f);
    return item;
}

}  // namespace

// ---- Features --------------------------------------------------------------------------------

void TFtowarAdd::LoadFeatures() {
    // LoadFeatures runs for each card loaded, also when stepping through the list, so the delegate
    // is installed only the first time; otherwise each load would leave another one attached to
    // the card.
    if (!SGp->itemDelegateForColumn(kColValue))
        SGp->setItemDelegateForColumn(kColValue, new FeatureValueDelegate(this));
    // Keeps the table's change signals quiet while rows are rebuilt and ticks are set from code.
    const QSignalBlocker block(SGp);
    SGp->setRowCount(0);
    if (dane) {
        for (const FeatureEntry& f : dane->LVo) {
            // LVo mixes two kinds of entries: number 0 defines a feature, a number above 0 is one
            // of its allowed values. Only definitions with a name become rows; FeatureChoices
            // picks out the values.
            if (f.NrValue() != 0 || f.Nopc.trimmed().isEmpty()) continue;
            const int row = SGp->rowCount();
            SGp->insertRow(row);
            auto* tick = new QTableWidgetItem;
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            tick->setCheckState(Qt::Unchecked);
            SGp->setItem(row, kColTick, tick);
            SGp->setItem(row, kColName, Item(f.Nopc, false));
            SGp->setItem(row, kColValue, Item({}, true));
            SGp->setItem(row, 3, Item({}, false));
            SGp->setItem(row, kColId, Item(f.ID, false));
        }
    }
    // The item's ticks and values, by its code as stored.
    if (!Stored().isEmpty()) {
        TDataSet q;
        // In opc a negative Nr marks rows that belong to goods: -1 is the tick, -2 the chosen
        // value in Nwar. A feature with both rows shows ticked with its value; with only a -2 row
        // it shows the value unticked. A new or copied card has no stored code, so this is skipped
        // and the grid stays blank.
        if (OpenQuery(q,
                      "SELECT ID, Nr, Nopc, Nwar FROM " + Tab("opc") +
                          " WHERE Kod=? AND Anul<>'T' AND Nr<0 ORDER BY Nopc",
                      {Stored()})) {
            for (; !q.Eof(); q.Next()) {
                const QString feature = q.Str("Nopc");
                for (int r = 0; r < SGp->rowCount(); ++r) {
                    // Rows are joined to definitions by exact name, not by ID. A stored feature
                    // whose name has no definition in the grid is not shown.
                    if (SGp->item(r, kColName)->text() != feature) continue;
                    if (q.Int("Nr") == -1) SGp->item(r, kColTick)->setCheckState(Qt::Checked);
                    if (q.Int("Nr") == -2) SGp->item(r, kColValue)->setText(q.Str("Nwar"));
                }
            }
        }
    }
    if (SGp->rowCount() > 0) SGp->setCurrentCell(0, kColValue);
    ApplyFeatureRowHeights();
}

// Returns at least the "no value" entry, even without dane or for a row out of range, so the
// editor's list is never empty.
QStringList TFtowarAdd::FeatureChoices(int row) const {
    QStringList choices{kNoValue};
    if (!dane || row < 0 || row >= SGp->rowCount()) return choices;
    const QString feature = SGp->item(row, kColName)->text();
    for (const FeatureEntry& f : dane->LVo)
        if (f.Nopc == feature && f.NrValue() > 0) choices << f.Nwar;
    return choices;
}

// Called by the delegate when an edit is committed. The change goes to the database at once and
// does not wait for BzapClick, so it is independent of whether the card itself is saved later.
void TFtowarAdd::PickFeatureValue(int row, const QString& value) {
    if (row < 0 || row >= SGp->rowCount()) return;
    const QString feature = SGp->item(row, kColName)->text();
    if (feature.isEmpty()) return;
    // The item's features are kept by its code: a card not saved yet has none to keep them by.
    const QString code = Stored();
    if (code.isEmpty()) {
        ShowNotice("Cechy towaru można wybrać po zapisaniu towaru");
        return;
    }
    const QSignalBlocker block(SGp);
    if (value.startsWith("-->")) {
        // Clearing takes two steps in one transaction: the live rows are first marked Anul='T',
        // then the marked ones with Wers=0 are deleted. The order matters, because the delete
        // looks for the mark. A row with Wers 0 disappears, while one with Wers 3 stays, marked as
        // cancelled.
        Transaction tx;
        ExecSql("UPDATE " + Tab("opc") +
                    " SET Anul='T', Akt='T' WHERE Kod=? AND Nopc=? AND Nr<0 AND Anul<>'T'",
                {code, feature});
        ExecSql("DELETE FROM " + Tab("opc") +
                    " WHERE Kod=? AND Nopc=? AND Nr<0 AND Anul='T' AND Wers=0",
                {code, feature});
        if (!tx.Commit()) {
            ShowNotice(LastExecError);
            return;
        }
        // Nr<0 covers the tick row as well as the value row, so both cells are cleared. The
        // visibility is applied again because a row that lost its tick must hide when only ticked
        // ones are shown.
        SGp->item(row, kColValue)->setText({});
        SGp->item(row, kColTick)->setCheckState(Qt::Unchecked);
        ApplyFeatureRowHeights();
        return;
    }
    // Looks for a live value row first, so that choosing again updates it instead of adding a
    // second value for the same feature. The tick is a separate row and is not touched here.
    const QVariant id = QueryValue("SELECT ID FROM " + Tab("opc") +
                                       " WHERE Kod=? AND Nopc=? AND Nr=-2 AND Anul<>'T'",
                                   {code, feature});
    int ok;
    if (!id.isValid() || id.toString().isEmpty())
        ok = InsertRow("opc", {{"ID", NewRecordId("o")},
                               {"DoID", SGp->item(row, kColId)->text()},
                               {"Nr", -2},
                               {"Nopc", feature},
                               {"Nwar", value},
                               {"Kod", code},
                               {"Akt", "T"},
                               {"Anul", "N"},
                               {"Wers", 0}});
    else
        ok = UpdateRowById("opc", {{"Nr", -2}, {"Nwar", value}, {"Akt", "T"}}, id);
    // Zero means no row was written; the cell then keeps its previous text.
    if (!ok) {
        ShowNotice(LastExecError);
        return;
    }
    SGp->item(row, kColValue)->setText(value);
}

// Hides rows rather than changing their height. With CBzazo checked only ticked rows stay visible,
// even if an unticked one has a value; unchecked, all rows show.
void TFtowarAdd::ApplyFeatureRowHeights() {
    const bool onlyTicked = CBzazo->isChecked();
    for (int r = 0; r < SGp->rowCount(); ++r) {
        const bool ticked = SGp->item(r, kColTick)->checkState() == Qt::Checked;
        SGp->setRowHidden(r, onlyTicked && !ticked);
    }
}

// The choice is kept in the ini file, not with the goods row, so it applies to whichever card is
// shown.
void TFtowarAdd::CBzazoClick() {
    LMDIni().WriteString("PARAM", "OZAZ", CBzazo->isChecked() ? "T" : "N");
    ApplyFeatureRowHeights();
}

void TFtowarAdd::OpenFeatureDefinitions() {
    if (!IsFormRegistered("TFopcjeDef")) {
        ShowNotice(NotAvailableText("TFopcjeDef"));
        return;
    }
    ShowModal(EnsureForm("TFopcjeDef"));
    // dane goes first, because the card's own LoadFeatures builds its rows from dane->LVo.
    if (dane) dane->LoadFeatures();
    LoadFeatures();
}

// ---- Picture ---------------------------------------------------------------------------------

void TFtowarAdd::ShowPicture(const QString& fileName) {
    // The requested name is kept even when the picture cannot be read and the placeholder appears;
    // BzdClick uses it as the preview's title.
    PictureFile = fileName;
    // A name from the database stays inside the photo folder.
    shownPicture_ = ReadGoodsPicture(PhotoFolder, fileName);
    if (shownPicture_.isNull()) shownPicture_ = GoodsPicturePlaceholder();
    // Only the label gets a scaled copy. shownPicture_ keeps its full size for the preview.
    ImZD->setPixmap(shownPicture_.scaled(ImZD->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFtowarAdd::BdzdClick() {
    TFileDialog dialog(false);
    dialog.DefaultExt = ".jpg";
    dialog.Filter = "Pliki graficzne (*.jpg) |*jpg;*jpeg";
    if (!dialog.Execute()) return;
    const QFileInfo chosen(dialog.FileName);
    const QString name = chosen.fileName();
    // Remembered for a card that has no row yet: BzapClick writes this name to Zd when it inserts
    // a new or copied card.
    NewPictureFile = name;
    if (PhotoFolder.isEmpty() && dane) dane->EnsurePhotoFolder();
    if (PhotoFolder.isEmpty() || !QDir().mkpath(PhotoFolder)) return;
    // An empty result means the name gives no acceptable path within the photo folder, and nothing
    // is copied.
    const QString target = ConfinedPath(PhotoFolder, name);
    if (target.isEmpty()) return;
    // The user may pick a file that already lies in the photo folder. Without this test it would
    // be renamed as the older picture, and the copy below would no longer find its source.
    const bool same = QFileInfo::exists(target) &&
                      QFileInfo(target).canonicalFilePath() == chosen.canonicalFilePath();
    if (!same) {
        // An older picture of the same name stays under a time-stamped name.
        if (QFileInfo::exists(target)) {
            // QFile::copy does not overwrite, so the old file must be moved away first; foto.jpg
            // becomes, for example, 20240131_101500_foto.jpg. If the move fails, the old picture
            // stays in place and the new one is not copied.
            const QString kept = ConfinedPath(
                PhotoFolder, QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss") + "_" + name);
            if (kept.isEmpty() || !QFile::rename(target, kept)) return;
        }
        if (!QFile::copy(chosen.absoluteFilePath(), target)) return;
    }
    // An edited row exists already, so its picture name is stored immediately, without waiting for
    // the card's save.
    if (OpenMode == "E")
        UpdateRowById("towary", {{"Zd", name}, {"AktZd", "T"}, {"Akt", "T"}}, RecordID);
    ShowPicture(name);
}

// Removes the link to the picture, not the file, which stays in the photo folder. Clearing
// NewPictureFile keeps a later insert from storing a name chosen earlier.
void TFtowarAdd::BuzdClick() {
    NewPictureFile.clear();
    if (OpenMode != "N")
        UpdateRowById("towary", {{"Zd", ""}, {"AktZd", "T"}, {"Akt", "T"}}, RecordID);
    ShowPicture({});
}

void TFtowarAdd::BzdClick() {
    auto* preview = EnsureForm<TFpodgl>();
    if (!preview) return;
    preview->SetPicture(shownPicture_);
    preview->PictureTitle = PictureFile;
    // The name field can hold several lines, so only its first goes into the title bar.
    preview->setWindowTitle(Stored() + " " + FirstLine(Enazw->toPlainText()));
    preview->show();
    preview->raise();
}

// ---- Description, date symbols, dictionary links --------------------------------------------

void TFtowarAdd::CBopisClick() {
    if (!dane) return;
    // The envelope option shares the setting's row: it keeps its value.
    dane->SaveSetting("OPISFA", CBopis->isChecked() ? "T" : "N",
                      QString::number(dane->N1("OPISFA")), "0", false);
}

// Only displays the help text; no symbol in the goods name is replaced here.
void TFtowarAdd::BsymbinfClick() {
    MH(QStringList{
           "Aby w Nazwie usługi pojawiła się data można użyć symboli ",
           "$MC$   - ten symbol zostanie zamieniony na nazwę m-ca (np. Lipiec) pobrany z daty "
           "sprzedaży bieżącej faktury",
           "$ROK$  - ten symbol zostanie zamieniony na nazwę rok (np. 2009) pobrany z daty "
           "sprzedaży bieżącej faktury",
           "$MC2$  - ten symbol zostanie zamieniony na nazwę m-ca (np. Lipiec) pobrany z daty "
           "sprzedaży bieżącej faktury",
           "$ROK2$ - ten symbol zostanie zamieniony na nazwę rok (np. 2009) pobrany z daty "
           "sprzedaży bieżącej faktury",
           "$MC-1$ - ten symbol zostanie zamieniony na nazwę poprzedniego m-ca (np. Czerwiec) "
           "pobrany z daty sprzedaży faktury",
           "$MCROK$ - ten symbol zostanie zamieniony na m-c i rok (np. Lipiec 2009) pobrany z "
           "daty sprzedaży faktury"}
           .join("\n"),
       Bsymbinf);
}

// Adds an entry to the dictionary named by the link's code, refills the matching combo and selects
// the new entry. An unknown code does nothing.
void TFtowarAdd::LdAnchorClick(const QString& code) {
    TFslowniki* dictionaries = EnsureFslowniki();
    if (!dictionaries || !dane) return;
    QString added;
    QComboBox* combo = nullptr;
    QString kind;
    // Set for group and producer, which may be left blank. The VAT rate and the unit get no blank
    // entry, as CheckBeforeSave refuses a card without them.
    bool emptyFirst = false;
    if (code == "SV") {
        dictionaries->AddVatRate(added);
        combo = CBsv;
        kind = "SV";
    } else if (code == "JM") {
        dictionaries->AddUnit(added);
        combo = CBjm;
        kind = "JM";
    } else if (code == "GT") {
        dictionaries->AddGoodsGroup(added);
        combo = CBgr;
        kind = "GT";
        emptyFirst = true;
    } else if (code == "PR") {
        dictionaries->AddProducer(added);
        combo = CBpr;
        kind = "PR";
        emptyFirst = true;
    } else {
        return;
    }
    // Read before the refill, which replaces the items and with them the current selection.
    const QString keep = combo->currentText();
    const QSignalBlocker block(combo);
    if (kind == "SV")
        dane->FillVatRateCombo(combo, kind);
    else
        dane->FillDictionaryCombo(combo, kind, {}, emptyFirst);
    // With "szt" selected, adding "kg" selects "kg"; if nothing was added, "szt" is selected
    // again. A text missing from the refilled list leaves the selection as the refill set it.
    const int i = ComboIndexOf(combo, added.isEmpty() ? keep : added);
    if (i >= 0) combo->setCurrentIndex(i);
}

}  // namespace trovela
