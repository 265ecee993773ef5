/*
 * Adds or changes one warehouse, a `defs` entry of kind "MG" with its symbol in Nazw and its name
 * in Nazw2. FormShow prepares the fields by Mode; BzapClick checks them, updates or inserts the
 * row, reloads the session and closes. A failure at any step before the reload leaves the dialog
 * open.
 */
#include "dictionaries/TFmgAdd.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "dictionaries/DictionaryRules.h"
#include "dictionaries/DictionaryStore.h"
#include "shell/Tdane.h"

namespace trovela {

TFmgAdd::TFmgAdd(QWidget* parent) : TEntryDialog(parent) {
    SetTitle("Magazyn");
    Esy = AddLineEdit("Magazyn", 15);
    Ena = AddLineEdit("Nazwa", 50);
    Bzap->setText("Zapisz");
    Bzap->setDefault(true);
    Bzap->setAutoDefault(true);
}

void TFmgAdd::FormShow() {
    Esy->setFocus();
    MarkInputField(Esy);
    if (Mode != "E") {
        Esy->clear();
        Ena->clear();
        return;
    }
    TDataSet ds;
    if (!ReadDefsEntry(*this, ds)) return;
    Esy->setText(ds.Str("Nazw"));
    Ena->setText(ds.Str("Nazw2"));
}

void TFmgAdd::BzapClick() {
    if (!RunChecks({{Esy, [this] { return WarehouseSymbolHint(Esy->text()); }},
                    {Ena, [this] { return NameHint(Ena->text()); }}}))
        return;
    const QString symbol = Esy->text();
    const QString name = Ena->text();
    int ok = 0;
    if (Mode == "E") {
        TDataSet ds;
        // The entry is read again before saving; if that fails, nothing is written.
        if (!ReadDefsEntry(*this, ds)) return;
        ok = UpdateRowById("defs", {{"Nazw", symbol}, {"Nazw2", name}, {"Akt", "T"}}, EntryId);
    } else {
        // Only live rows count, so the symbol of a warehouse marked as deleted can be used again.
        const QVariant same = QueryValue("SELECT COUNT(*) FROM " + Tab("defs") +
                                             " WHERE Pole = ? AND Nazw = ? AND (Anul <> ? OR "
                                             "Anul IS NULL)",
                                         {"MG", symbol, "T"});
        // A failed count must be caught here: an invalid value converts to 0 and would pass for
        // "no such warehouse".
        if (!same.isValid()) {
            ShowNotice(LastExecError);
            return;
        }
        if (same.toLongLong() > 0) {
            ShowNotice("Jest już zapisany magazyn " + Esy->text());
            return;
        }
        ok = InsertRow("defs", {{"ID", NewRecordId("MG")},
                                {"Pole", "MG"},
                                {"Nazw", symbol},
                                {"Nazw2", name},
                                {"Akt", "T"},
                                {"Anul", "N"},
                                {"Wers", 0}});
    }
    // Both branches leave their result in ok, and 0 means that nothing was stored.
    if (!ok) {
        ShowNotice(LastExecError);
        return;
    }
    // The session is reloaded before closing, so the caller continues with the new warehouse data.
    if (dane) dane->LoadSession();
    CloseSaved();
}

}  // namespace trovela
