/*
 * Collects the settings for an import from a spreadsheet or a delimited text file; the import
 * itself is left to the caller. SetImportKind adapts the rows to the kind of data, SetFields lists
 * the fields with their proposed columns, and FormShow resets the inputs for a new showing.
 * Picking a file fills the preview, and BzapClick validates the input and copies the widgets into
 * plain members before it closes the dialog. SetImportKind must come before FormShow, which uses
 * the kind to decide whether to load the goods groups. Apart from this, RemoveImported works
 * directly on the database to take back cards imported earlier.
 */
#include "exchange/import/TFimpXL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Spreadsheet.h"
#include "core/Ui.h"
#include "dictionaries/TFslowniki.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"
#include "shell/Tdane.h"

namespace trovela {

TFimpXL::TFimpXL(QWidget* parent) : TEntryDialog(parent) {
    setWindowTitle("Import");
    Bplik = new QPushButton("Wskaż plik", this);
    Bplik->setObjectName("Bplik");
    // Push buttons in a QDialog are auto-default, so Enter pressed in an input field could open
    // the file chooser; this turns that off.
    Bplik->setAutoDefault(false);
    Lplik = new QLabel(this);
    Lplik->setObjectName("Lplik");
    AddRow("", Bplik);
    AddRow("Plik", Lplik);
    Eod = AddSpinBox("Od wiersza", 1, kSheetMaxRows);
    Eod->setObjectName("Eod");
    Edo = AddSpinBox("Do wiersza", 1, kSheetMaxRows);
    Edo->setObjectName("Edo");
    Ea = AddSpinBox("Arkusz nr", 1, 99999999);
    Ea->setObjectName("Ea");
    CBbez = AddCheckBox("Bez 1-go wiersza");
    CBbez->setObjectName("CBbez");
    Esep = AddLineEdit("Separator", 1);
    Esep->setObjectName("Esep");
    Esep->setText(";");
    Eign = AddLineEdit("Ignoruj znak", 5);
    Eign->setObjectName("Eign");
    Eign->setText("\"");
    CBod = AddCombo("Zapisać jako");
    CBod->setObjectName("CBod");
    CBmag = AddCheckBox("Przypisać do magazynu");
    CBmag->setObjectName("CBmag");
    CBm = AddCombo("Magazyn");
    CBm->setObjectName("CBm");
    CBgr = AddCheckBox("Przypisać do grupy");
    CBgr->setObjectName("CBgr");
    CBg = AddCombo("Grupa");
    CBg->setObjectName("CBg");
    Ldg = new QPushButton("Nowa grupa", this);
    Ldg->setObjectName("Ldg");
    Ldg->setAutoDefault(false);
    AddRow("", Ldg);
    Ckod = AddCheckBox("Przekodować z Mazowia");
    Ckod->setObjectName("Ckod");
    CBsb = AddCheckBox("Adres w układzie Small Business");
    CBsb->setObjectName("CBsb");
    SG = new QTableWidget(0, 2, this);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"Pole", "Kolumna"});
    SG->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    SG->verticalHeader()->hide();
    SG->setMinimumHeight(300);
    AddRow("", SG);
    SGw = new QTableWidget(0, 0, this);
    SGw->setObjectName("SGw");
    SGw->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGw->setMinimumHeight(120);
    AddRow("", SGw);
    Bzap->setText("Importuj");
    Busun = new QPushButton(QString::fromUtf8("Usuń\nzaimportwane"), this);
    Busun->setObjectName("Busun");
    Busun->setAutoDefault(false);
    ButtonBar->insertWidget(0, Busun);
    connect(Busun, &QPushButton::clicked, this, &TFimpXL::BusunClick);
    connect(Ldg, &QPushButton::clicked, this, &TFimpXL::LdgClick);
    connect(Bplik, &QPushButton::clicked, this, [this] {
        if (!Fkontrol) return;
        // FileKind is read at the click and not when the dialog is built, so the filter follows
        // the latest SetImportKind call. Cancelling the chooser leaves FileName and the preview as
        // they were.
        const bool text = FileKind == "TXT";
        Fkontrol->OpenD.Filter =
            text ? "Pliki tekstowe |*.txt;*.csv" : "Pliki EXCEL |*.xls;*.xlsx|CSV |*.csv";
        Fkontrol->OpenD.DefaultExt = text ? "txt" : "xls";
        if (!Fkontrol->OpenD.Execute()) {
            MH("Wskaż plik", Bplik);
            return;
        }
        FileName = Fkontrol->OpenD.FileName;
        Lplik->setText(FileName);
        LoadPreview();
    });
    // Must stay after the creation of all the widgets, because SetImportKind shows, hides or
    // clears most of them, Busun included.
    SetImportKind("", false);
    resize(560, 680);
}

// For a field placed in the form layout the whole row is switched, so its label disappears with
// it; setVisible on the field alone would leave the label behind. Other widgets fall back to plain
// visibility.
void TFimpXL::ShowRow(QWidget* field, bool visible) {
    if (MainForm && MainForm->indexOf(field) >= 0) MainForm->setRowVisible(field, visible);
    else field->setVisible(visible);
}

// Card "T" means goods, "K" clients, "C" prices, and an empty card a purchase's lines. For
// example, ("K", true) gives FileKind "TXT", hides the row range and sheet number, and shows the
// separator, the first-row option and the Odbiorca/Dostawca choice.
void TFimpXL::SetImportKind(const QString& card, bool text) {
    FileKind = text ? "TXT" : "XLS";
    // An empty card is stored as "T" here, while cardKind_ below keeps the empty value. Code that
    // must tell a purchase's lines from goods therefore has to look at cardKind_.
    TargetKind = card.isEmpty() ? QString("T") : card;
    const bool goods = card == "T", clients = card == "K", cards = goods || clients;
    const bool prices = card == "C", lines = card.isEmpty();
    ShowRow(Eod, !text);
    ShowRow(Edo, !text);
    ShowRow(CBbez, lines || (clients && text));
    ShowRow(Esep, text);
    ShowRow(Eign, text);
    ShowRow(CBod, cards);
    ShowRow(CBmag, goods);
    ShowRow(CBm, lines || goods);
    ShowRow(CBgr, goods);
    ShowRow(CBg, goods);
    ShowRow(Ckod, cards || prices);
    ShowRow(Ea, !text);
    ShowRow(Ldg, goods);
    // The removal works on the card file the import fills; prices and a purchase's lines add
    // no cards, so there is nothing of theirs to remove.
    Busun->setVisible(cards);
    ShowRow(CBsb, clients);
    // Cleared first because the dialog can be set up again for another kind. For prices and
    // purchase lines the list stays empty and its index is -1, which BzapClick turns into 0.
    CBod->clear();
    if (goods) CBod->addItems({"Towar", QString::fromUtf8("Usługa")});
    if (clients) CBod->addItems({"Odbiorca", "Dostawca"});
    CBod->setCurrentIndex(0);
    cardKind_ = card;
}

// letters may be shorter than captions: value(i) gives an empty string past the end, so five
// captions with three letters leave the last two columns blank. The bold tags are cut out because
// a table item shows them as literal text.
void TFimpXL::SetFields(const QStringList& captions, const QStringList& letters) {
    SG->setRowCount(int(captions.size()));
    for (int i = 0; i < captions.size(); ++i) {
        auto* caption = new QTableWidgetItem(QString(captions[i]).remove("<b>").remove("</b>"));
        caption->setFlags(caption->flags() & ~Qt::ItemIsEditable);
        SG->setItem(i, 0, caption);
        SG->setItem(i, 1, new QTableWidgetItem(letters.value(i)));
    }
}

// Returns one entry per table row, blanks included, so that position i still belongs to caption i.
// For text files the same cells hold field numbers, which upper-casing does not alter.
QStringList TFimpXL::Letters() const {
    QStringList out;
    for (int i = 0; i < SG->rowCount(); ++i)
        out << (SG->item(i, 1) ? SG->item(i, 1)->text().trimmed().toUpper() : QString());
    return out;
}

// Returns the first problem found, or an empty string when the input can be used. Blank letters
// are allowed for unmapped fields as long as at least one field has a column.
QString TFimpXL::CheckHint(const QString& file, int toRow, const QStringList& letters) {
    if (file.trimmed().isEmpty()) return "Wskaż plik";
    // FormShow sets the last row to 1, so 1 is read as "not chosen yet". LoadPreview normally
    // replaces it with the sheet's row count.
    if (toRow == 1) return "Podaj ile wierszy importować";
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext != "xls" && ext != "xlsx" && ext != "csv") return "To nie jest plik Excela";
    if (!QFileInfo::exists(file)) return "Nie znaleziono podanego pliku " + file;
    bool any = false;
    for (const QString& l : letters) any = any || !l.isEmpty();
    if (!any) return "Wskaż kolumny w pliku które odpowiadają polom";
    for (const QString& l : letters)
        if (!l.isEmpty() && ColumnIndex(l) < 0) return "Niepoprawna kolumna " + l;
    return {};
}

// The counterpart of CheckHint for text files, where fields are numbered from 1 instead of
// lettered. The row range is not checked, as its inputs are hidden for this kind.
QString TFimpXL::CheckTextHint(const QString& file, const QString& separator,
                              const QStringList& positions) {
    if (file.trimmed().isEmpty()) return "Wskaż plik";
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext != "txt" && ext != "csv") return "To nie jest plik tekstowy";
    if (!QFileInfo::exists(file)) return "Nie znaleziono podanego pliku " + file;
    if (separator.size() != 1) return "Podaj separator";
    bool any = false;
    for (const QString& p : positions) any = any || !p.isEmpty();
    if (!any) return "Wskaż kolumny w pliku które odpowiadają polom";
    for (const QString& p : positions) {
        bool ok = false;
        // toInt returns 0 when the text is not a number, so "A", "0" and "-1" are all refused and
        // "3" passes. Blank positions are skipped as unmapped fields.
        if (!p.isEmpty() && (p.toInt(&ok) < 1 || !ok)) return "Niepoprawny numer pola " + p;
    }
    return {};
}

// QDialog ends both acceptance and rejection here, so the option lasts for one showing whichever
// way the dialog closes. The SmallBusiness member set by BzapClick is left alone and can still be
// read afterwards.
void TFimpXL::done(int result) {
    // The close clears the card kind's Small Business option.
    SmallBusinessAddress.clear();
    TEntryDialog::done(result);
}

// Validates according to FileKind and stays open at the first hint. When all is well it copies the
// widget values into the members, which has to happen before CloseSaved.
void TFimpXL::BzapClick() {
    if (FileKind == "TXT") {
        const QString hint = CheckTextHint(FileName, Esep->text(), Letters());
        if (!hint.isEmpty()) {
            // The widget to point at is chosen by the wording of the hint, so rewording a message
            // in CheckTextHint means adapting these comparisons too. "Niepoprawny numer pola" does
            // not match "Nie zn" and so goes to the field table.
            MH(hint, hint == "Wskaż plik" || hint.startsWith("To nie") || hint.startsWith("Nie zn")
                         ? static_cast<QWidget*>(Bplik)
                     : hint == "Podaj separator" ? static_cast<QWidget*>(Esep)
                                                 : static_cast<QWidget*>(SG));
            return;
        }
    }
    const QString hint =
        FileKind == "TXT" ? QString() : CheckHint(FileName, Edo->value(), Letters());
    if (!hint.isEmpty()) {
        MH(hint, hint == "Wskaż plik" ? static_cast<QWidget*>(Bplik)
                 : hint.startsWith("Podaj") ? static_cast<QWidget*>(Edo)
                                            : static_cast<QWidget*>(SG));
        return;
    }
    FromRow = Eod->value();
    // For a text file the row inputs are hidden and LoadPreview leaves them alone, so both members
    // carry the 1 set by FormShow and say nothing about the length of the file.
    ToRow = Edo->value();
    SkipFirstRow = CBbez->isChecked();
    Warehouse = CBm->currentText();
    Separator = Esep->text();
    IgnoreText = Eign->text();
    // An empty list has index -1, which max turns into 0, the same value as the first choice.
    SaveAs = std::max(0, CBod->currentIndex());
    AssignWarehouse = CBmag->isChecked();
    AssignGroup = CBgr->isChecked();
    Group = CBg->currentText();
    Recode = Ckod->isChecked();
    SmallBusiness = CBsb->isChecked();
    CloseSaved();
}

// Clears the old preview before anything else, so a file that cannot be read leaves an empty grid
// and not the previous file's rows.
void TFimpXL::LoadPreview() {
    SGw->clear();
    SGw->setRowCount(0);
    SGw->setColumnCount(0);
    if (FileName.isEmpty()) return;
    BusyCursorOn();
    QList<QStringList> rows;
    const bool text = FileKind == "TXT";
    if (text) {
        DelimitedTextOptions o;
        // A separator is needed to split the preview even if the field has been emptied, so the
        // semicolon stands in.
        o.separator = Esep->text().isEmpty() ? QChar(u';') : Esep->text()[0];
        const SpreadsheetData d = ReadDelimitedText(FileName, o);
        if (d.ok() && d.Sheet(0)) rows = d.Sheet(0)->rows.mid(0, 5);
    } else {
        SpreadsheetReadOptions o;
        o.onlySheet = 0;
        const SpreadsheetData d = ReadSpreadsheet(FileName, o);
        if (d.ok() && d.Sheet(0)) {
            rows = d.Sheet(0)->rows.mid(0, 200);
            // The last row of the first sheet is proposed.
            Edo->setValue(std::max(1, d.Sheet(0)->RowCount()));
        }
    }
    BusyCursorOff();
    if (rows.isEmpty()) return;
    int columns = 0;
    // Rows can differ in length, so the widest one sets the column count: rows of 3 and 5 cells
    // give 5 columns, and the shorter row simply has no items in the last two.
    for (const QStringList& r : rows) columns = std::max(columns, int(r.size()));
    SGw->setColumnCount(columns);
    SGw->setRowCount(int(rows.size()) + 1);
    // Grid row 0 shows what the user must enter in the field table, numbers from 1 for text and
    // letters for a sheet, so file row r lands in grid row r + 1. Sheet columns from the 27th on
    // get a blank heading.
    for (int c = 0; c < columns; ++c)
        SGw->setItem(0, c, new QTableWidgetItem(text ? QString::number(c + 1)
                                                     : c < 26 ? ColumnLetters(c) : QString()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            SGw->setItem(r + 1, c, new QTableWidgetItem(rows[r][c]));
    SGw->resizeColumnsToContents();
}

// Cards whose ID starts with IMP count as imported. All of them are first marked as cancelled,
// then those with Wers empty or 0 are deleted, and the rest stay in the table with the mark. Both
// steps share one transaction, and ok is set after the commit has succeeded.
TFimpXL::RemovedImports TFimpXL::RemoveImported(bool goods) {
    RemovedImports out;
    const QString table = goods ? "towary" : "klienci";
    Transaction tx;
    if (!tx.Started()) {
        out.error = LastExecError;
        return out;
    }
    // Has to run before the DELETE, whose condition requires Anul = 'T'.
    if (!ExecSql("UPDATE " + Tab(table) + " SET Anul = 'T', Akt = 'T' WHERE ID LIKE ?", {"IMP%"})) {
        out.error = LastExecError;
        return out;
    }
    // The count must be taken before the next statement replaces it.
    out.cancelled = LastRowsAffected();
    if (!ExecSql("DELETE FROM " + Tab(table) + " WHERE ID LIKE ? AND COALESCE(Wers, 0) = 0 AND Anul = 'T'",
                 {"IMP%"})) {
        out.error = LastExecError;
        return out;
    }
    out.deleted = LastRowsAffected();
    if (!tx.Commit()) {
        out.error = LastExecError;
        return out;
    }
    // The first count covers all marked cards, including those deleted afterwards. With 10 marked
    // and 7 deleted, 3 are reported as cancelled.
    out.cancelled = std::max(0, out.cancelled - out.deleted);
    out.ok = true;
    return out;
}

void TFimpXL::BusunClick() {
    if (TargetKind != "T" && TargetKind != "K") return;
    // Removing cards is deleting them: the right to delete goods or clients is needed.
    if (!HasRight(TargetKind == "T" ? RightK3 : RightKL3, "T")) return;
    if (AskYesNoDefaultNo(QString::fromUtf8(
            "Czy chcesz usunąć wszystkie wcześniej importowane pozycje ?\n\n\nProszę zaarchiwować "
            "wcześniej dane funkcją Archiwum")) != mrYes)
        return;
    const RemovedImports r = RemoveImported(TargetKind == "T");
    if (!r.ok)
        return ShowNotice("Wystąpił błąd " + r.error + "\nNie usunięto żadnej pozycji");
    ShowNotice(QString::fromUtf8("Usunięto\nUsuniętych pozycji: ") + QString::number(r.deleted) +
               QString::fromUtf8("\nOznaczonych jako anulowane (były już w wymianie): ") +
               QString::number(r.cancelled));
}

void TFimpXL::LdgClick() {
    auto* d = qobject_cast<TFslowniki*>(EnsureForm("TFslowniki"));
    if (!d) return ShowNotice(NotAvailableText("TFslowniki"));
    QString added;
    d->AddGoodsGroup(added);
    // The list is rebuilt so that it contains the new group, which drops the earlier selection. If
    // a group was added it is selected, or the first entry if its name is not found.
    CBg->clear();
    if (dane) dane->FillDictionaryCombo(CBg, "GT");
    if (!added.isEmpty()) CBg->setCurrentIndex(std::max(0, CBg->findText(added)));
}

// Resets the file, preview and row range, so a file has to be picked again at each showing. The
// first-row option instead starts from SkipFirstRow, which holds the value last confirmed or set
// from outside.
void TFimpXL::FormShow() {
    FileName.clear();
    Lplik->clear();
    SGw->clear();
    SGw->setRowCount(0);
    SGw->setColumnCount(0);
    Eod->setValue(1);
    Edo->setValue(1);
    CBbez->setChecked(SkipFirstRow);
    CBm->clear();
    if (dane) dane->FillDictionaryCombo(CBm, "MG");
    CBg->clear();
    // Groups are loaded for goods alone, the one kind for which SetImportKind shows the group
    // rows.
    if (dane && cardKind_ == "T") dane->FillDictionaryCombo(CBg, "GT");
    CBgr->setChecked(false);
    CBsb->setChecked(SmallBusinessAddress == "T");
}

}  // namespace trovela
