#include "exchange/import/TFimpo.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/Kontrol.h"
#include "core/Paths.h"
#include "core/Ui.h"
#include "database/ProgressWindow.h"
#include "exchange/import/ExchangeRecords.h"

namespace trovela {

namespace {

QPushButton* Button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

ExchangeImportOutcome Run(QWidget* parent, const QString& path, ExchangeImportWay way, bool over) {
    TProgressWindow progress(parent, "Import faktur");
    BusyCursorOn();
    ExchangeImportOutcome r = ImportExchangeFile(path, way, over, [&](qint64 done, qint64 total) {
        return progress.Step(total > 0 ? int(100 * done / total) : 100);
    });
    BusyCursorOff();
    return r;
}

QString RowErrorsText(const ExchangeImportOutcome& r) {
    if (r.rowErrorCount == 0) return {};
    return "\nNie zapisano " + QString::number(r.rowErrorCount) + " pozycji:\n" +
           r.rowErrors.mid(0, 20).join("\n");
}

}  // namespace

TFimpo::TFimpo(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Import");
    auto* body = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b>Import faktur</b>", this), 1);
    SBkon = Button(this, "SBkon", "Zakończ");
    top->addWidget(SBkon);
    body->addLayout(top);
    auto* g = new QGroupBox(" Opcje importu danych ", this);
    auto* lg = new QVBoxLayout(g);
    lg->addWidget(new QLabel("Wskaż plik z danymi", g));
    auto* row = new QHBoxLayout;
    Ekat = new QLineEdit(g);
    Ekat->setObjectName("Ekat");
    Bkat = Button(g, "Bkat", "wybierz");
    row->addWidget(Ekat, 1);
    row->addWidget(Bkat);
    lg->addLayout(row);
    RBi1 = new QRadioButton("Tylko dopisz dane ( zalecane )   Dopisuje tylko pozycje których nie ma "
                            "na tym komputerze.",
                            g);
    RBi1->setObjectName("RBi1");
    RBi1->setChecked(true);
    RBi2 = new QRadioButton(
        "Nadpisz istniejące dane, Wczytujemy wszystko nadpisując istniejące dane.  ", g);
    RBi2->setObjectName("RBi2");
    lg->addWidget(RBi1);
    lg->addWidget(RBi2);
    body->addWidget(g);
    auto* gr = new QGroupBox(" Raport z wykonania ", this);
    auto* lr = new QVBoxLayout(gr);
    L1 = new QLabel(gr);
    L1->setObjectName("L1");
    L1->setWordWrap(true);
    L1->setTextFormat(Qt::RichText);
    lr->addWidget(L1);
    body->addWidget(gr, 1);
    Bimpz = Button(this, "Bimpz", "Importuj");
    body->addWidget(Bimpz);
    connect(SBkon, &QPushButton::clicked, this, &QDialog::close);
    connect(Bkat, &QPushButton::clicked, this, &TFimpo::BkatClick);
    connect(Ekat, &QLineEdit::textChanged, this, &TFimpo::EkatChange);
    connect(Bimpz, &QPushButton::clicked, this, [this] { BimpClick(); });
    resize(640, 420);
}

void TFimpo::showEvent(QShowEvent* event) {
    const QString folder = EnsureDataFolder("export");
    Ekat->setText(folder.isEmpty() ? DataPath("export") : folder);
    L1->setText("Wybierz plik z danymi o fakturach");
    EkatChange();
    L1->setText("Wybierz plik z danymi o fakturach");
    QDialog::showEvent(event);
}

void TFimpo::EkatChange() {
    const QString t = Ekat->text();
    if (t.right(4).toUpper() != ".XML") {
        L1->setText("<FONT COLOR=\"#FF0000\">Wskaź plik z danymi</FONT>");
        Bimpz->setEnabled(false);
    } else if (QFileInfo(t).isFile()) {
        L1->setText("Znaleziono plik z danymi");
        Bimpz->setEnabled(true);
    } else {
        L1->setText("<FONT COLOR=\"#FF0000\">Nie znaleziono pliku z danymi</FONT>");
        Bimpz->setEnabled(false);
    }
}

void TFimpo::BkatClick() {
    if (!Fkontrol) return;
    Fkontrol->OpenD.DefaultExt = "*.XML";
    Fkontrol->OpenD.Filter = "Plik z danymi (*.XML)";
    if (Fkontrol->OpenD.Execute()) Ekat->setText(Fkontrol->OpenD.FileName);
}

QString TFimpo::BimpClick() {
    const ExchangeImportOutcome r =
        Run(this, Ekat->text().trimmed(), ExchangeImportWay::InvoiceWindow, RBi2->isChecked());
    if (!r.ok) {
        ShowNotice(r.error);
        return {};
    }
    if (r.rowErrorCount > 0) ShowNotice("Wystąpił błąd" + RowErrorsText(r));
    L1->setText(L1->text() + "<BR><b>Zakończono import danych</b><BR>");
    return r.lastInvoiceId;
}

void TFimpo::ImportInvoicesXml() {
    if (!Fkontrol) return;
    Fkontrol->OpenD.Filter = "Pliki wymiany danych .XML| *.xml";
    Fkontrol->OpenD.DefaultExt = "";
    if (!Fkontrol->OpenD.Execute()) return;
    const QString file = Fkontrol->OpenD.FileName;
    if (QFileInfo(file).suffix().toUpper() != "XML") return ShowNotice("To nie jest plik XML");
    if (!QFileInfo(file).isFile()) return ShowNotice("Nie znaleziono podanego pliku " + file);
    const ExchangeImportOutcome r = Run(this, file, ExchangeImportWay::SalesList, false);
    if (!r.ok) return ShowNotice(r.error);
    ShowNotice("Wczytano Fakturę" + RowErrorsText(r));
}

}  // namespace trovela
