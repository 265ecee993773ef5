// The full client card's pages "Urządzenia u klienta  " and "Liczniki ": the devices the client
// owns and the last meter readings, records of `ewid` bound to the client's identifier and alias.
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "clients/TFKontrahAdd.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/LinkTable.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// The seven device fields: setting tag of the caption, its default, the column.
struct DeviceField {
    // Looked up through DeviceCaption, so the setting may replace the default caption below.
    const char* tag;
    const char* caption;
    const char* column;
};
// The index in this table is also the row in SGs, and building, showing and saving all walk it
// with the literal count 7, so adding or moving an entry means changing those loops and the row
// count of SGs too. Str6 is left out because it holds the date of the next inspection, which has
// its own check box and date field.
constexpr DeviceField DeviceFields[] = {
    {"MA", "Marka", "Str1"},        {"NR", "Nr rejestrac.", "Str2"}, {"SN", "Nr seryjny", "Str3"},
    {"FN", "Nr fabryczny", "Str4"}, {"GW", "Nr gwarancji", "Str5"},  {"DZ", "Data zakupu", "Str7"},
    {"RP", "Rok produkcji", "Pacz"}};

// Falls back to the built-in caption when dane does not exist or its SERN setting has no text for
// the tag. The fallback is decoded as UTF-8 because captions such as "Urządzenie (model)" contain
// Polish letters.
QString DeviceCaption(const char* tag, const char* fallback) {
    const QString c = dane ? dane->Tag("SERN", tag) : QString();
    return c.isEmpty() ? QString::fromUtf8(fallback) : c;
}

// Clears just the editable flag, so the cell can still be selected and copied while the
// neighbouring value cell stays open for typing.
QTableWidgetItem* ReadOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// A cell without an item reads as a null string, which BdodurzClick later turns into an empty one
// before saving.
QString CellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// The records of the kind bound to the client: by its identifier, or, for records of older
// installations that carry no identifier, by the alias.
QString BoundCondition(const QString& alias, QVariantList& params, const QString& clientId) {
    // Placeholders and params grow together, so the caller puts its own parameters in first and
    // places this condition after its own placeholders. For client K1 with alias ABC the result is
    // (IDzzs = ? OR (Alias = ? AND (IDzzs IS NULL OR IDzzs = ?))) with K1, ABC and an empty text
    // appended. The alias branch demands a missing identifier, so a record that carries another
    // client's identifier is not picked up through an equal alias.
    QString where = "(IDzzs = ?";
    params << clientId;
    if (!alias.isEmpty()) {
        where += " OR (Alias = ? AND (IDzzs IS NULL OR IDzzs = ?))";
        // QString("") is empty but not null. A null QString would be bound as SQL NULL, and the
        // comparison with it would match nothing.
        params << alias << QString("");
    }
    // The outer bracket keeps the OR from escaping the Ro and Anul conditions that callers join
    // with AND.
    return where + ")";
}

}  // namespace

// Lays out the device list above an editor for one device. Which record the editor belongs to is
// kept in the hidden label STidu: empty means that saving inserts a new record.
void TFKontrahAdd::BuildDevicesPage() {
    AddPage("Urządzenia u klienta  ");
    QWidget* page = Form()->parentWidget();
    SGu = new TLinkTable(page);
    SGu->setObjectName("SGu");
    // The column numbers are used literally elsewhere: 4 is the column with the links, 5 carries
    // the IDe that ShowDevice and RemoveDevice read back.
    SGu->SetColumns({{"Urządzenie (model)", 200},
                     {"Nr rejestrac.", 110},
                     {"Nr seryjny  Nr fabryczny", 160},
                     {"Następny przegląd", 110},
                     {"AKCJA", 110, true},
                     {"IDe", 0},
                     {"Opis", 0}});
    AddRow({}, SGu);
    connect(SGu, &TLinkTable::LinkClicked, this, [this](const QString& code, int row) {
        if (code == "P") ShowDevice(row);
        if (code == "U") RemoveDevice(row);
    });
    // A click anywhere else in the row opens the device. Column 4 is excepted because its links
    // already decide between showing and removing.
    connect(SGu, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column != 4) ShowDevice(row);
    });

    LMO = new QLabel("Urządzenie (model)", page);
    LMO->setObjectName("LMO");
    Lopc = new TLinkLabel(HtmlLink("OPC", "dodaj"), page);
    Lopc->setObjectName("Lopc");
    auto* head = new QWidget(page);
    auto* hh = new QHBoxLayout(head);
    hh->setContentsMargins(0, 0, 0, 0);
    LMO->setParent(head);
    Lopc->setParent(head);
    hh->addWidget(LMO);
    hh->addWidget(Lopc);
    hh->addStretch(1);
    AddRow({}, head);
    Mp = new QPlainTextEdit(page);
    Mp->setObjectName("Mp");
    // Tab moves on to the next field instead of being typed into the description.
    Mp->setTabChangesFocus(true);
    Mp->setMaximumHeight(60);
    AddRow({}, Mp);

    auto* grids = new QWidget(page);
    auto* gh = new QHBoxLayout(grids);
    gh->setContentsMargins(0, 0, 0, 0);
    SGs = new QTableWidget(7, 2, grids);
    SGs->setObjectName("SGs");
    SGs->setHorizontalHeaderLabels({"Cechy urządzenia", ""});
    SGs->verticalHeader()->hide();
    SGs->horizontalHeader()->setStretchLastSection(true);
    // The items are created here once, because FillFeatureGrid, ClearDeviceEditor and ShowDevice
    // call setText on them without checking for a missing item.
    for (int i = 0; i < 7; ++i) {
        SGs->setItem(i, 0, ReadOnlyItem(QString::fromUtf8(DeviceFields[i].caption)));
        SGs->setItem(i, 1, new QTableWidgetItem);
    }
    SGp = new QTableWidget(0, 3, grids);
    SGp->setObjectName("SGp");
    SGp->setHorizontalHeaderLabels({"Cecha", "Wartość", "ID"});
    SGp->verticalHeader()->hide();
    SGp->setColumnHidden(2, true);
    SGp->horizontalHeader()->setStretchLastSection(true);
    gh->addWidget(SGs);
    gh->addWidget(SGp);
    AddRow({}, grids);

    CBnp = new QCheckBox("Następny przegląd", page);
    CBnp->setObjectName("CBnp");
    DTPnp = new QDateEdit(QDate::currentDate(), page);
    DTPnp->setObjectName("DTPnp");
    DTPnp->setDisplayFormat("dd.MM.yyyy");
    DTPnp->setCalendarPopup(true);
    Bdodurz = new QPushButton("Zapisz", page);
    Bdodurz->setObjectName("Bdodurz");
    Bczurz = new QPushButton("Czyść pola", page);
    Bczurz->setObjectName("Bczurz");
    STidu = new QLabel(page);
    STidu->setObjectName("STidu");
    STidu->hide();
    auto* bar = new QWidget(page);
    auto* bh = new QHBoxLayout(bar);
    bh->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(CBnp), static_cast<QWidget*>(DTPnp),
                       static_cast<QWidget*>(Bdodurz), static_cast<QWidget*>(Bczurz),
                       static_cast<QWidget*>(STidu)}) {
        w->setParent(bar);
        bh->addWidget(w);
    }
    bh->addStretch(1);
    AddRow({}, bar);
    // In a QDialog an auto-default button can be pressed by Enter, so without this Enter in a
    // field could save or clear the device.
    for (QPushButton* b : {Bdodurz, Bczurz}) {
        b->setAutoDefault(false);
        b->setToolTip("Przypisz urządzenie do klienta");
    }
    connect(Bdodurz, &QPushButton::clicked, this, &TFKontrahAdd::BdodurzClick);
    connect(Bczurz, &QPushButton::clicked, this, &TFKontrahAdd::BczurzClick);
    // Has to come after the widgets are built, since it writes into LMO, SGu, SGs and SGp.
    FillFeatureGrid({});
}

void TFKontrahAdd::BuildMetersPage() {
    AddPage("Liczniki ");
    AddRow({}, new QLabel("Ostatni stan <FONT color=\"#FF8040\">Licznika</FONT>"));
    ELw = AddDoubleSpinBox("Licznik wody", 3, 0, 1e12);
    ELw->setObjectName("ELw");
    ELe = AddDoubleSpinBox("Licznik energii", 3, 0, 1e12);
    ELe->setObjectName("ELe");
    BdodL = AddRow({}, new QPushButton("Zapisz"));
    BdodL->setObjectName("BdodL");
    BdodL->setAutoDefault(false);
    connect(BdodL, &QPushButton::clicked, this, &TFKontrahAdd::BdodLClick);
}

// The loaded alias wins over the text in the alias box, so renaming a client on the card does not
// bind new records to an alias that is not saved yet. An empty result makes both save handlers
// stop and ask for the alias.
QString TFKontrahAdd::DeviceAlias() const {
    if (!loadedAlias_.isEmpty()) return loadedAlias_;
    return OpenMode == "N" ? Eal->text() : QString();
}

// Rebuilds the feature rows from the dictionary in dane, taking entries whose NrValue is 0 and
// whose name is not blank. The values come from the tagged text under "C" plus the name, so a
// feature named Kolor is read from the tag CKolor. Values typed into the grid before the call are
// dropped.
void TFKontrahAdd::FillFeatureGrid(const QString& tagged) {
    SGp->setRowCount(0);
    if (dane) {
        for (const FeatureEntry& f : dane->LVo) {
            if (f.NrValue() != 0 || f.Nopc.trimmed().isEmpty()) continue;
            const int row = SGp->rowCount();
            SGp->insertRow(row);
            SGp->setItem(row, 0, ReadOnlyItem(f.Nopc));
            SGp->setItem(row, 1, new QTableWidgetItem(GetTagValue(tagged, "C" + f.Nopc)));
            // The hidden third column keeps the dictionary identifier beside the name; loading and
            // saving of values go by the name.
            SGp->setItem(row, 2, ReadOnlyItem(f.ID));
        }
    }
    // The captions of the device fields, as the firm names them.
    LMO->setText(DeviceCaption("MO", "Urządzenie (model)"));
    for (int i = 0; i < 7; ++i)
        SGs->item(i, 0)->setText(DeviceCaption(DeviceFields[i].tag, DeviceFields[i].caption));
    // The list headings repeat the configured captions, so the list and the editor name the fields
    // alike. The third heading joins two captions.
    SGu->setHorizontalHeaderItem(0, new QTableWidgetItem(LMO->text()));
    SGu->setHorizontalHeaderItem(1, new QTableWidgetItem(DeviceCaption("NR", "Nr rejestrac.")));
    SGu->setHorizontalHeaderItem(
        2, new QTableWidgetItem(DeviceCaption("SN", "Nr seryjny") + "  " +
                                DeviceCaption("FN", "Nr fabryczny")));
}

void TFKontrahAdd::ClearDeviceEditor() {
    Mp->clear();
    // Dropping the identifier is what turns the next save into an insert instead of a change of
    // the device shown before.
    STidu->clear();
    for (int i = 0; i < 7; ++i) SGs->item(i, 1)->setText({});
    for (int i = 0; i < SGp->rowCount(); ++i)
        if (SGp->item(i, 1)) SGp->item(i, 1)->setText({});
}

// Refills the list from the records of kind "u" that are not cancelled, then empties the editor.
// ClientID must be set beforehand, also on the card of a new client: loadedAlias_ is empty there,
// so its devices are found by the identifier alone.
void TFKontrahAdd::LoadDevices() {
    SGu->ClearRows();
    // These two values answer the placeholders for Ro and Anul, which stand before the client
    // condition in the query.
    QVariantList params = {QString("u"), QString("T")};
    const QString where = BoundCondition(loadedAlias_, params, ClientID);
    TDataSet ds;
    // Anul <> 'T' is not true for NULL in SQL, so a record without a value there stays out of the
    // list. BdodurzClick therefore writes "N" into new records.
    if (OpenQuery(ds, "SELECT IDe, Co, Str1, Str2, Str3, Str4, Str5, Str6, Str7, Pacz FROM " +
                          Tab("ewid") + " WHERE Ro = ? AND Anul <> ? AND " + where +
                          " ORDER BY IDe",
                  params)) {
        for (; !ds.Eof(); ds.Next()) {
            const QString details = QStringList{ds.Str("Str1"), ds.Str("Str2"), ds.Str("Str3"),
                                                ds.Str("Str4"), ds.Str("Str5"), ds.Str("Str7"),
                                                ds.Str("Pacz")}
                                        .join("\n ");
            // An empty Str6 means that no inspection is planned, and the cell stays blank instead
            // of going through the date conversion.
            const QString next = ds.Str("Str6").trimmed();
            const int row = SGu->AddRow(
                {ds.Str("Co"), ds.Str("Str2"), ds.Str("Str3"),
                 next.isEmpty() ? QString() : StoredDateToLongText(next),
                 HtmlLink("P", "Pokaż") + "  " + HtmlLink("U", "Usuń"), ds.Str("IDe"), details});
            // The tooltip is rich text, so the stored texts are escaped first and the line breaks
            // turned into tags afterwards; in the other order the tags would be escaped as well.
            // The links column gets no tooltip.
            for (int c = 0; c < 4; ++c)
                if (QTableWidgetItem* item = SGu->item(row, c))
                    item->setToolTip("<b>" + HtmlText(ds.Str("Co")) + "</b><br>" +
                                     HtmlText(details).replace("\n", "<br>"));
        }
    }
    ClearDeviceEditor();
}

// Reads the record afresh by its IDe, because the list does not hold the feature values and
// another user may have changed or removed the device since it was filled.
void TFKontrahAdd::ShowDevice(int row) {
    const QString id = SGu->Cell(row, 5);
    if (id.isEmpty()) return;
    SGu->selectRow(row);
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("ewid") + " WHERE IDe = ?", {id}) || ds.Eof())
        return;  // gone: the editor stays as it was
    // From here on Bdodurz changes this record instead of adding one.
    STidu->setText(ds.Str("IDe"));
    Mp->setPlainText(ds.Str("Co"));
    for (int i = 0; i < 7; ++i) SGs->item(i, 1)->setText(ds.Str(DeviceFields[i].column));
    const QString next = ds.Str("Str6").trimmed();
    // With no date stored DTPnp keeps its previous value, which does no harm because the save
    // ignores it while the box is unticked.
    CBnp->setChecked(!next.isEmpty());
    if (!next.isEmpty()) DTPnp->setDate(StoredDateToDate(next).date());
    const QString features = ds.Str("Opis");
    // Values are matched by feature name under the same "C" prefix that BdodurzClick writes.
    for (int i = 0; i < SGp->rowCount(); ++i)
        SGp->item(i, 1)->setText(GetTagValue(features, "C" + CellText(SGp, i, 0)));
}

// Writes the editor as a new device or over the one named in STidu, at once and apart from the
// saving of the client card.
void TFKontrahAdd::BdodurzClick() {
    const QString alias = DeviceAlias();
    if (alias.isEmpty()) {
        // The alias box is on the data page, so that page is brought to the front before the
        // message points at the box.
        PageO->setCurrentIndex(DataPage);
        MH("Należy wprowadzić nazwę skrótową", Eal);
        return;
    }
    // Opis is built anew from the rows of the feature grid, one tag for a row.
    QString features;
    for (int i = 0; i < SGp->rowCount(); ++i)
        features += MakeTag(CellText(SGp, i, 1), "C" + CellText(SGp, i, 0));
    // These columns go into both the insert and the update. An update thus also writes IDzzs into
    // an older record that was found by alias alone, and from then on the identifier finds it.
    Row values = {{"Co", Mp->toPlainText()},
                  {"IDzzs", ClientID},
                  {"Alias", alias}};
    for (int i = 0; i < 7; ++i) values << std::pair<QString, QVariant>{DeviceFields[i].column,
                                                                       CellText(SGs, i, 1)};
    values << std::pair<QString, QVariant>{
        "Str6", CBnp->isChecked() ? DateToStoredText(DTPnp->date()) : QString()};
    values << std::pair<QString, QVariant>{"Opis", features};
    values << std::pair<QString, QVariant>{"UZ", CurrentUserAlias};
    values << std::pair<QString, QVariant>{"Akt", QString("T")};
    // A null string would be stored as NULL. Untouched cells and an unticked inspection date give
    // null strings, so they are turned into empty texts first.
    for (auto& [column, value] : values)
        if (value.toString().isNull()) value = QString("");

    const QString id = STidu->text();
    // The device may have been deleted after it was loaded into the editor. Its identifier then
    // counts zero records and the values are inserted as a new device instead of an update that
    // would hit no row.
    const bool exists =
        !id.isEmpty() &&
        VariantToInt(QueryValue("SELECT COUNT(*) FROM " + Tab("ewid") + " WHERE IDe = ?", {id})) > 0;
    bool ok;
    if (exists) {
        ok = UpdateRows("ewid", values, "IDe = ?", {id}) == 1;
    } else {
        Row row = {{"IDe", NewRecordId("u")}, {"Ro", QString("u")}, {"Data", QString("")},
                   {"Anul", QString("N")},    {"Wers", 0}};
        row << values;
        ok = InsertRow("ewid", row) == 1;
    }
    // Returning before the reload keeps the typed values in the editor, so the user can try again.
    if (!ok) {
        ShowNotice("Nie zapisano urządzenia:\r" + LastExecError);
        return;
    }
    LoadDevices();
}

void TFKontrahAdd::BczurzClick() { ClearDeviceEditor(); }

void TFKontrahAdd::RemoveDevice(int row) {
    const QString id = SGu->Cell(row, 5);
    if (id.isEmpty()) return;
    if (AskYesNoDefaultNo("Usunąć urządzenie " + SGu->Cell(row, 0) + " ?") != mrYes) return;
    // Removal takes two steps. The record is first marked as cancelled, which hides it from
    // LoadDevices, and then deleted if its Wers is still 0, the value it was inserted with. A
    // record with another Wers stays in the table, marked.
    UpdateRows("ewid", {{"Akt", QString("T")}, {"Anul", QString("T")}}, "IDe = ?", {id});
    ExecSql("DELETE FROM " + Tab("ewid") + " WHERE IDe = ? AND Wers = ?", {id, 0});
    // The reload also empties the editor, so the identifier of a removed device does not linger in
    // STidu.
    LoadDevices();
}

// Zeroes both fields first, so a client without a reading, or a failed query, shows 0 instead of
// the previous figures. If several records match, the one with the lowest IDe is shown.
void TFKontrahAdd::LoadMeters() {
    ELw->setValue(0);
    ELe->setValue(0);
    QVariantList params = {QString("licz"), QString("T")};
    const QString where = BoundCondition(loadedAlias_, params, ClientID);
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT Str1, Str2 FROM " + Tab("ewid") + " WHERE Ro = ? AND Anul <> ? AND " +
                           where + " ORDER BY IDe",
                   params) ||
        ds.Eof())
        return;
    ELw->setValue(VariantRound3(ds.Str("Str1")));
    ELe->setValue(VariantRound3(ds.Str("Str2")));
}

void TFKontrahAdd::BdodLClick() {
    // One of the two may stay at zero: 12.5 for water and 0 for energy is accepted, 0 and 0 is
    // refused.
    if (ELw->value() == 0 && ELe->value() == 0) {
        ShowNotice("Podaj stan licznika");
        return;
    }
    const QString alias = DeviceAlias();
    if (alias.isEmpty()) {
        PageO->setCurrentIndex(DataPage);
        MH("Należy wprowadzić nazwę skrótową", Eal);
        return;
    }
    // Same condition and order as in LoadMeters, so the record changed below is the one whose
    // figures the page shows.
    QVariantList params = {QString("licz"), QString("T")};
    const QString where = BoundCondition(loadedAlias_, params, ClientID);
    TDataSet ds;
    QString id;
    if (OpenQuery(ds, "SELECT IDe FROM " + Tab("ewid") + " WHERE Ro = ? AND Anul <> ? AND " +
                          where + " ORDER BY IDe",
                  params) &&
        !ds.Eof())
        id = ds.Str("IDe");
    // An existing record is overwritten together with its date, so the earlier reading is not
    // kept.
    const Row values = {{"Data", TodayText()},
                        {"Str1", FormatQuantity(ELw->value())},
                        {"Str2", FormatQuantity(ELe->value())},
                        {"IDzzs", ClientID},
                        {"Alias", alias},
                        {"Akt", QString("T")}};
    bool ok;
    if (!id.isEmpty()) {
        ok = UpdateRows("ewid", values, "IDe = ?", {id}) == 1;
    } else {
        // Ro and Anul are set only at the insert; without them the query in LoadMeters would not
        // find the record again.
        Row row = {{"IDe", NewRecordId("L")}, {"Ro", QString("licz")}, {"Anul", QString("N")},
                   {"Wers", 0}};
        row << values;
        ok = InsertRow("ewid", row) == 1;
    }
    if (!ok) {
        ShowNotice("Nie zapisano stanu licznika:\r" + LastExecError);
        return;
    }
    LoadMeters();
}

}  // namespace trovela
