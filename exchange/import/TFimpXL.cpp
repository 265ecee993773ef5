#include "exchange/import/TFimpXL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "core/Kontrol.h"
#include "core/Spreadsheet.h"
#include "core/Ui.h"
#include "shell/Tdane.h"

namespace trovela {

TFimpXL::TFimpXL(QWidget* parent) : TEntryDialog(parent) {
    setWindowTitle("Import");
    Bplik = new QPushButton("Wskaż plik", this);
    Bplik->setObjectName("Bplik");
    Bplik->setAutoDefault(false);
    Lplik = new QLabel(this);
    Lplik->setObjectName("Lplik");
    AddRow("", Bplik);
    AddRow("Plik", Lplik);
    Eod = AddSpinBox("Od wiersza", 1, kSheetMaxRows);
    Eod->setObjectName("Eod");
    Edo = AddSpinBox("Do wiersza", 1, kSheetMaxRows);
    Edo->setObjectName("Edo");
    CBbez = AddCheckBox("Bez 1-go wiersza");
    CBbez->setObjectName("CBbez");
    CBm = AddCombo("Przypisać do magazynu");
    CBm->setObjectName("CBm");
    SG = new QTableWidget(0, 2, this);
    SG->setObjectName("SG");
    SG->setHorizontalHeaderLabels({"Pole", "Kolumna"});
    SG->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    SG->verticalHeader()->hide();
    SG->setMinimumHeight(300);
    AddRow("", SG);
    Bzap->setText("Importuj");
    connect(Bplik, &QPushButton::clicked, this, [this] {
        if (!Fkontrol) return;
        Fkontrol->OpenD.Filter = "Pliki EXCEL |*.xls;*.xlsx|CSV |*.csv";
        Fkontrol->OpenD.DefaultExt = "xls";
        if (!Fkontrol->OpenD.Execute()) {
            MH("Wskaż plik", Bplik);
            return;
        }
        FileName = Fkontrol->OpenD.FileName;
        Lplik->setText(FileName);
        // The last row of the first sheet is proposed.
        SpreadsheetReadOptions o;
        o.onlySheet = 0;
        const SpreadsheetData d = ReadSpreadsheet(FileName, o);
        if (d.ok() && d.Sheet(0)) Edo->setValue(std::max(1, d.Sheet(0)->RowCount()));
    });
    resize(520, 620);
}

void TFimpXL::SetFields(const QStringList& captions, const QStringList& letters) {
    SG->setRowCount(int(captions.size()));
    for (int i = 0; i < captions.size(); ++i) {
        auto* caption = new QTableWidgetItem(QString(captions[i]).remove("<b>").remove("</b>"));
        caption->setFlags(caption->flags() & ~Qt::ItemIsEditable);
        SG->setItem(i, 0, caption);
        SG->setItem(i, 1, new QTableWidgetItem(letters.value(i)));
    }
}

QStringList TFimpXL::Letters() const {
    QStringList out;
    for (int i = 0; i < SG->rowCount(); ++i)
        out << (SG->item(i, 1) ? SG->item(i, 1)->text().trimmed().toUpper() : QString());
    return out;
}

QString TFimpXL::CheckHint(const QString& file, int toRow, const QStringList& letters) {
    if (file.trimmed().isEmpty()) return "Wskaż plik";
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

void TFimpXL::BzapClick() {
    const QString hint = CheckHint(FileName, Edo->value(), Letters());
    if (!hint.isEmpty()) {
        MH(hint, hint == "Wskaż plik" ? static_cast<QWidget*>(Bplik)
                 : hint.startsWith("Podaj") ? static_cast<QWidget*>(Edo)
                                            : static_cast<QWidget*>(SG));
        return;
    }
    FromRow = Eod->value();
    ToRow = Edo->value();
    SkipFirstRow = CBbez->isChecked();
    Warehouse = CBm->currentText();
    CloseSaved();
}

void TFimpXL::FormShow() {
    FileName.clear();
    Lplik->clear();
    Eod->setValue(1);
    Edo->setValue(1);
    CBbez->setChecked(SkipFirstRow);
    CBm->clear();
    if (dane) dane->FillDictionaryCombo(CBm, "MG");
}

}  // namespace trovela
