/*
 * Exports chosen invoices from the Fakt table to an XML file and then helps to carry that file to
 * another computer. The tree LV1 holds the choice: LoadInvoiceList fills it by register, year and
 * month, its check boxes are the only record of what is selected, and TickedIds turns them into
 * invoice keys for BzapClick. The path in Ep links the steps, since the export writes to it and
 * the copy and mail steps read from it. ExportInvoicesXml goes round the tree and exports one
 * given invoice. Both exports end in RunExport.
 */
#include "exchange/import/TFexpo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Paths.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/EntryDialog.h"
#include "core/forms/LinkLabel.h"
#include "database/ProgressWindow.h"
#include "exchange/import/ExchangeRecords.h"
#include "shell/TFParam.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Data role on column 0 under which each row keeps its IDf; the visible columns do not show that
// key.
constexpr int IdRole = Qt::UserRole + 1;

QPushButton* Button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit
    // could then press one of them.
    b->setAutoDefault(false);
    return b;
}

TLinkLabel* Link(QWidget* parent, const QString& name, const QString& code, const QString& text) {
    auto* l = new TLinkLabel(HtmlLink(code, text), parent);
    l->setObjectName(name);
    return l;
}

// Writes the invoices with the progress window; the outcome's text, "" on success.
QString RunExport(QWidget* parent, const QString& path, const QStringList& ids) {
    TProgressWindow progress(parent, "Eksport danych");
    QString error;
    BusyCursorOn();
    // The callback turns progress into whole percents: 3 of 8 invoices gives 100 * 3 / 8 = 37. A
    // total of 0 is reported as 100, which also avoids dividing by zero. The result of Step is
    // handed back to the exporter.
    const bool ok = ExportInvoices(path, ids, &error, nullptr, [&](int done, int total) {
        return progress.Step(total > 0 ? 100 * done / total : 100);
    });
    BusyCursorOff();
    return ok ? QString() : error;
}

}  // namespace

TFexpo::TFexpo(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Eksport");
    auto* body = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b>Eksport danych</b>", this), 1);
    SBk = Button(this, "SBk", "Zakończ");
    top->addWidget(SBk);
    body->addLayout(top);
    PageC = new QTabWidget(this);
    PageC->setObjectName("PageC");
    body->addWidget(PageC, 1);

    // 1. choosing the invoices
    auto* p1 = new QWidget;
    auto* g1 = new QGroupBox(" Wybór pozycji do eksportu ", p1);
    auto* v1 = new QVBoxLayout(p1);
    v1->addWidget(g1);
    auto* l1 = new QVBoxLayout(g1);
    auto* filter = new QHBoxLayout;
    CBr = new QComboBox(g1);
    CBr->setObjectName("CBr");
    DTP = new QDateEdit(g1);
    DTP->setObjectName("DTP");
    DTP->setDisplayFormat("yyyy");
    CBmc = new QCheckBox("Mc", g1);
    CBmc->setObjectName("CBmc");
    CBmc->setChecked(true);
    DTPm = new QDateEdit(g1);
    DTPm->setObjectName("DTPm");
    DTPm->setDisplayFormat("MMMM");
    Lpok = Link(g1, "Lpok", "POK", "Pokaż faktury wg Rejestru i daty");
    filter->addWidget(new QLabel("Rejestr", g1));
    filter->addWidget(CBr);
    filter->addWidget(DTP);
    filter->addWidget(CBmc);
    filter->addWidget(DTPm);
    filter->addWidget(Lpok, 1);
    l1->addLayout(filter);
    LV1 = new QTreeWidget(g1);
    LV1->setObjectName("LV1");
    LV1->setHeaderLabels({"Nr Rejestru", "Data", "Klient", "Wartość"});
    LV1->setRootIsDecorated(false);
    LV1->setColumnWidth(0, 120);
    LV1->setColumnWidth(1, 85);
    LV1->setColumnWidth(2, 140);
    LV1->setColumnWidth(3, 100);
    l1->addWidget(LV1, 1);
    auto* counts = new QHBoxLayout;
    counts->addWidget(new QLabel("Pozycje do wyboru", g1));
    Li1 = new QLabel("0", g1);
    Li1->setObjectName("Li1");
    counts->addWidget(Li1);
    counts->addWidget(new QLabel("Wybrane pozycje", g1));
    Li2 = new QLabel("0", g1);
    Li2->setObjectName("Li2");
    counts->addWidget(Li2);
    Lzaz = new TLinkLabel(HtmlLink("ZAZ", "Zaznacz wszystkie") + "   " +
                              HtmlLink("ODZ", "Odznacz wszystkie"),
                          g1);
    Lzaz->setObjectName("Lzaz");
    counts->addWidget(Lzaz, 1);
    Bdop = Button(g1, "Bdop", "Dopisz  >>");
    Bdopall = Button(g1, "Bdopall", "Dopisz  wszystkie  >>>");
    counts->addWidget(Bdop);
    counts->addWidget(Bdopall);
    l1->addLayout(counts);
    Label1 = Link(g1, "Label1", "K2", "Przejdź do kroku 2.");
    l1->addWidget(Label1);
    PageC->addTab(p1, "1. Wybór pozycji");

    // 2. the file
    auto* p2 = new QWidget;
    auto* v2 = new QVBoxLayout(p2);
    auto* g2 = new QGroupBox(" Eksport danych do pliku ", p2);
    v2->addWidget(g2);
    auto* l2 = new QVBoxLayout(g2);
    HL1 = new QLabel(g2);
    HL1->setObjectName("HL1");
    l2->addWidget(HL1);
    l2->addWidget(new QLabel("Plik w którym zapisane zostaną dane", g2));
    auto* pathRow = new QHBoxLayout;
    Ep = new QLineEdit(g2);
    Ep->setObjectName("Ep");
    Bkat = Button(g2, "Bkat", "...");
    Bkat->setToolTip("Wybierz lokalizację dla pliku z danymi");
    pathRow->addWidget(Ep, 1);
    pathRow->addWidget(Bkat);
    l2->addLayout(pathRow);
    Bzap = Button(g2, "Bzap", "Eksportuj dane do pliku");
    l2->addWidget(Bzap);
    Label2 = Link(g2, "Label2", "K3", "Przejdź do kroku 3.");
    l2->addWidget(Label2);
    l2->addStretch(1);
    PageC->addTab(p2, "2. Eksport danych do pliku");

    // 3. carrying the file
    auto* p3 = new QWidget;
    auto* l3 = new QVBoxLayout(p3);
    l3->addWidget(new QLabel("Plik do przesłania", p3));
    STnazpl = new QLabel(p3);
    STnazpl->setObjectName("STnazpl");
    l3->addWidget(STnazpl);
    auto* g3 = new QGroupBox(" Kopiowanie pliku przy pomocy  wolumenu wymiennego ", p3);
    auto* l3a = new QVBoxLayout(g3);
    Bdisk = Button(g3, "Bdisk", "Kopiuj na dyskietce, CD-RW, Pendrive");
    l3a->addWidget(Bdisk);
    l3->addWidget(g3);
    auto* g4 = new QGroupBox(" Kopiowanie pliku drogą poprzez pocztę E-mail ", p3);
    auto* l3b = new QVBoxLayout(g4);
    l3b->addWidget(new QLabel("Na skrzynkę pocztową", g4));
    Ee = new QLineEdit(g4);
    Ee->setObjectName("Ee");
    Ee->setMaxLength(50);
    l3b->addWidget(Ee);
    Bmail = Button(g4, "Bmail", "Wyślij pocztą E-mail");
    l3b->addWidget(Bmail);
    Lkonfmail = Link(g4, "Lkonfmail", "KONF", "Konfiguruj skrzynkę pocztową");
    l3b->addWidget(Lkonfmail);
    l3->addWidget(g4);
    l3->addStretch(1);
    PageC->addTab(p3, "3. Przesłanie danych na drugi komputer");

    auto* help = new QGroupBox(" Instrukcja - Jak to działa ", this);
    auto* lh = new QVBoxLayout(help);
    auto* text = new QLabel(
        "1. Wybierz faktury przyciskiem [Dopisz >>] lub [Dopisz wszystkie >>>].<br>"
        "2. Zapisz je do pliku XML przyciskiem [Exportuj dane do pliku].<br>"
        "3. Przenieś plik na drugi komputer na nośniku wymiennym lub pocztą E-mail i wczytaj go "
        "tam funkcją \"Import faktur\".",
        help);
    text->setWordWrap(true);
    lh->addWidget(text);
    body->addWidget(help);

    connect(SBk, &QPushButton::clicked, this, &QDialog::close);
    connect(Lpok, &TLinkLabel::LinkClicked, this, [this](const QString&) { LpokClick(); });
    // activated comes only from a choice made by the user, so refilling the box in showEvent does
    // not reload the list.
    connect(CBr, &QComboBox::activated, this, [this](int) { LpokClick(); });
    connect(DTP, &QDateEdit::editingFinished, this, &TFexpo::LpokClick);
    connect(CBmc, &QCheckBox::clicked, this, &TFexpo::CBmcClick);
    connect(Bdop, &QPushButton::clicked, this, &TFexpo::BdopClick);
    // Catches ticks made by hand. Code that changes many rows blocks the signals of LV1 and calls
    // UpdateSelectionCount itself.
    connect(LV1, &QTreeWidget::itemChanged, this, [this] { UpdateSelectionCount(); });
    connect(LV1, &QTreeWidget::itemDoubleClicked, this, [this] { BdopClick(); });
    connect(Bdopall, &QPushButton::clicked, this, &TFexpo::BdopallClick);
    connect(Lzaz, &TLinkLabel::LinkClicked, this, [this](const QString& code) {
        if (code == "ZAZ") BdopallClick();
        else BusuallClick();
    });
    connect(Label1, &TLinkLabel::LinkClicked, this, [this](const QString&) { PageC->setCurrentIndex(1); });
    connect(Label2, &TLinkLabel::LinkClicked, this, [this](const QString&) { PageC->setCurrentIndex(2); });
    connect(Bkat, &QPushButton::clicked, this, &TFexpo::BkatClick);
    // Keeps the file name on the third page equal to Ep, whether the path was typed, chosen in a
    // dialog or set by showEvent.
    connect(Ep, &QLineEdit::textChanged, this, [this](const QString& t) { STnazpl->setText(t); });
    connect(Bzap, &QPushButton::clicked, this, &TFexpo::BzapClick);
    connect(Bdisk, &QPushButton::clicked, this, &TFexpo::BdiskClick);
    connect(Bmail, &QPushButton::clicked, this, &TFexpo::BmailClick);
    connect(Lkonfmail, &TLinkLabel::LinkClicked, this, [this](const QString&) { LkonfmailClick(); });
    resize(900, 640);
}

// Prepares each showing: back to the first page, a fresh file name, register names read again and
// the filters set to the current year and month.
void TFexpo::showEvent(QShowEvent* event) {
    PageC->setCurrentIndex(0);
    const QString folder = EnsureDataFolder("export");
    // Falls back to the plain data path if the export folder is reported as empty. The name
    // carries the day, for example Faktury_2024_03_05.xml, so a second showing on that day
    // proposes the same file.
    Ep->setText(QDir(folder.isEmpty() ? DataPath("export") : folder)
                    .filePath("Faktury_" + QDate::currentDate().toString("yyyy_MM_dd") + ".xml"));
    CBr->clear();
    // The empty first entry stands for all registers; LoadInvoiceList adds no Rej condition for
    // it.
    CBr->addItem("");
    if (dane)
        for (const DictionaryEntry& e : dane->LV)
            if (e.Pole == "RF") CBr->addItem(e.Nazw);
    const QDate today = QDate::currentDate();
    // Only the year of DTP and the month of DTPm are used. Day 1 exists in every month, so
    // stepping through months never has to adjust the day.
    DTP->setDate(QDate(today.year(), 1, 1));
    DTPm->setDate(QDate(today.year(), today.month(), 1));
    DTPm->setVisible(CBmc->isChecked());
    // A list that already has rows is kept with its ticks, and the mail address stays with it.
    if (LV1->topLevelItemCount() == 0) {
        LoadInvoiceList();
        Ee->clear();
    }
    QDialog::showEvent(event);
}

// Replaces the whole list, so earlier ticks are lost. If the query fails the list stays empty and
// the counters show 0.
void TFexpo::LoadInvoiceList() {
    // Setting flags, check states and data on attached rows would emit itemChanged and recount the
    // list for each row. The single count at the end replaces that.
    QSignalBlocker block(LV1);
    LV1->clear();
    // COALESCE lets rows with NULL in Anul through, which a bare <> 'T' would drop. Conditions and
    // parameters are added in step, because the placeholders are filled by position: with a
    // register and a month chosen the order is Rok, Rej, Mc, for example "2024", the register
    // name, "03".
    QString sql = "SELECT IDf, NrR, DWys, Alias, Wart FROM " + Tab("Fakt") +
                  " WHERE COALESCE(Anul, '') <> 'T' AND Rok = ?";
    QVariantList params{DTP->date().toString("yyyy")};
    if (!CBr->currentText().isEmpty()) {
        sql += " AND Rej = ?";
        params << CBr->currentText();
    }
    if (CBmc->isChecked()) {
        sql += " AND Mc = ?";
        // MM gives two digits, so March is passed as "03" and not "3".
        params << DTPm->date().toString("MM");
    }
    TDataSet ds;
    if (OpenQuery(ds, sql + " ORDER BY Rej, Nr DESC, IDf", params))
        for (; !ds.Eof(); ds.Next()) {
            auto* it = new QTreeWidgetItem(LV1, {ds.Str("NrR"), StoredDateToLongText(ds.Str("DWys")),
                                                 ds.Str("Alias"), FormatAmount(ds.Field("Wart"))});
            it->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(0, Qt::Unchecked);
            it->setData(0, IdRole, ds.Str("IDf"));
        }
    UpdateSelectionCount();
}

// Derives the counts from the check boxes each time, so there is no stored counter that could
// drift from the list. It also updates the sentence on the second page.
void TFexpo::UpdateSelectionCount() {
    const int all = LV1->topLevelItemCount();
    int ticked = 0;
    for (int i = 0; i < all; ++i) ticked += LV1->topLevelItem(i)->checkState(0) == Qt::Checked;
    Li1->setText(QString::number(all));
    Li2->setText(QString::number(ticked));
    HL1->setText("Wybrano <B><FONT color=\"#004080\">" + QString::number(ticked) +
                 "</FONT></B> pozycji do exportu");
}

// Returns the keys in list order, and an empty list when nothing is ticked, which BzapClick treats
// as nothing to export.
QStringList TFexpo::TickedIds() const {
    QStringList out;
    for (int i = 0; i < LV1->topLevelItemCount(); ++i)
        if (LV1->topLevelItem(i)->checkState(0) == Qt::Checked)
            out << LV1->topLevelItem(i)->data(0, IdRole).toString();
    return out;
}

void TFexpo::LpokClick() { LoadInvoiceList(); }
// Only shows or hides the month field; the box itself is read at the next LoadInvoiceList.
void TFexpo::CBmcClick() { DTPm->setVisible(CBmc->isChecked()); }
void TFexpo::BdopClick() { UpdateSelectionCount(); }

void TFexpo::BdopallClick() {
    {
        // The inner block ends the muting before the count. Without it each newly ticked row would
        // go through the whole list again.
        QSignalBlocker block(LV1);
        for (int i = 0; i < LV1->topLevelItemCount(); ++i)
            LV1->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }
    UpdateSelectionCount();
}

void TFexpo::BusuallClick() {
    {
        QSignalBlocker block(LV1);
        for (int i = 0; i < LV1->topLevelItemCount(); ++i)
            LV1->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    }
    UpdateSelectionCount();
}

void TFexpo::BkatClick() {
    // The save dialog belongs to Fkontrol and is shared by the methods here, so each sets the
    // filter, extension and file name before running it and cannot work without Fkontrol.
    if (!Fkontrol) return;
    Fkontrol->SaveD.Filter = "Pliki wymiany danych | *.xml";
    Fkontrol->SaveD.DefaultExt = ".XML";
    Fkontrol->SaveD.FileName = Ep->text();
    if (Fkontrol->SaveD.Execute()) Ep->setText(Fkontrol->SaveD.FileName);
}

// Exports the ticked invoices, not all listed ones, and needs both a tick and a path. The path is
// trimmed before use, and any error text from RunExport is shown in place of the closing notice.
void TFexpo::BzapClick() {
    const QStringList ids = TickedIds();
    if (ids.isEmpty()) return ShowNotice("Wybież pozycje do eksportu");
    if (Ep->text().trimmed().isEmpty())
        return ShowNotice("Wskaż nazwę pliku do którego będą zapisane dane");
    const QString error = RunExport(this, Ep->text().trimmed(), ids);
    if (!error.isEmpty()) return ShowNotice(error);
    ShowNotice("Zakończono export");
}

// Checks the invoice before asking for a file name, so the user does not pick a target for an
// export that cannot happen. The tree and its ticks play no part here.
void TFexpo::ExportInvoicesXml(const QString& invoiceId, const QString& stem) {
    if (invoiceId.trimmed().isEmpty()) return ShowNotice("Wybież pozycje do eksportu");
    // A document that is not in the exchange table is said so; no file is written for it.
    const QVariant found =
        QueryValue("SELECT COUNT(*) FROM " + Tab("Fakt") + " WHERE IDf = ?", {invoiceId});
    // An invalid value means the query itself failed, which is a different message from a valid
    // count of 0.
    if (!found.isValid()) return ShowNotice("Wystąpił błąd " + LastExecError);
    if (found.toInt() == 0)
        return ShowNotice("Nie znaleziono faktury w tabeli wymiany danych; plik nie został zapisany");
    if (!Fkontrol) return;
    Fkontrol->SaveD.Filter = "Pliki wymiany danych .XML| *.xml";
    Fkontrol->SaveD.DefaultExt = "";
    Fkontrol->SaveD.InitialDir.clear();
    // Invoice numbers may hold slashes, which a file name cannot: the stem 12/03/2024 is proposed
    // as 12_03_2024.xml.
    Fkontrol->SaveD.FileName = QString(stem).replace('/', '_') + ".xml";
    if (!Fkontrol->SaveD.Execute()) return;
    const QString error = RunExport(this, Fkontrol->SaveD.FileName, {invoiceId});
    if (!error.isEmpty()) return ShowNotice(error);
    ShowNotice("Zakończono zapis faktury");
}

namespace {

// Copies the file over the target, which is replaced only once the whole copy is written: a
// source that cannot be read or a medium that fills up leaves the file already there as it was.
bool CopyReplacing(const QString& source, const QString& target) {
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly)) return false;
    // QSaveFile writes to a temporary file and puts it in the place of the target only in commit,
    // so each early return leaves the old target alone.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return false;
    while (!in.atEnd()) {
        // Reads at most 1 MiB at a time, so memory use does not grow with the file: 2.5 MiB goes
        // over in three pieces.
        const QByteArray piece = in.read(1 << 20);
        // read returns an empty array on failure too, so the error state has to be asked;
        // otherwise a broken read could pass for the end of the data.
        if (piece.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return false;
        }
        // A short count or -1 both differ from the piece size, so a full medium is caught here.
        if (out.write(piece) != piece.size()) {
            out.cancelWriting();
            return false;
        }
    }
    // The last write errors can surface only now, so this result decides whether the copy counts
    // as done.
    return out.commit();
}

}  // namespace

// Copies the file named in Ep under a name chosen in the dialog, proposing the same file name
// without its folder.
void TFexpo::BdiskClick() {
    if (!Fkontrol) return;
    Fkontrol->SaveD.FileName = QFileInfo(Ep->text()).fileName();
    Fkontrol->SaveD.DefaultExt = "*.XML";
    Fkontrol->SaveD.Filter = "Plik z danymi (*.XML)";
    if (!Fkontrol->SaveD.Execute()) return;
    const QString target = Fkontrol->SaveD.FileName;
    // Absolute paths are compared so that a relative and a full spelling of the same place match;
    // no copy is made then.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(Ep->text()).absoluteFilePath())
        return ShowNotice("Zapisano plik z danymi");
    if (!CopyReplacing(Ep->text(), target))
        return ShowNotice("Wystąpił błąd podczas zapisu pliku z danymi");
    ShowNotice("Zapisano plik z danymi");
}

// Tests the conditions from the mailbox to the file and stops at the first one not met. The file
// must already exist, so the export of the second page has to come first.
void TFexpo::BmailClick() {
    if (!FirmMailboxDefined)
        return ShowNotice(
            "Aby wysłać E-mail należy wcześniej zdefiniować skrzynkę E-mail w oknie Dane Firmy");
    if (Ee->text().trimmed().isEmpty()) return MH("Wskaż pod który adres należy wysłać plik", Ee);
    if (Ep->text().trimmed().isEmpty()) return ShowNotice("Brak pliku który ma być wysłany");
    if (!QFileInfo(Ep->text()).isFile()) return ShowNotice("Nie znaleziono pliku eksportu");
    if (!Fkontrol) return;
    BusyCursorOn();
    // The answer is a text: "OK" means sent, and anything else is shown to the user as it came.
    const QString answer = Fkontrol->SendMailWithAttachments(
        Ee->text().trimmed(), "Export danych z programu Trovela",
        "Zapisz plik załącznika na komputerze.\r\n\r\nWywołaj funkcję Narzędzia - Import faktur",
        Ep->text());
    BusyCursorOff();
    // Every answer is shown: the mail went, or why it did not.
    ShowNotice(answer == "OK" ? QString("Plik został wysłany") : answer);
}

void TFexpo::LkonfmailClick() {
    // The mailbox is configured in the firm's data.
    ShowNotice("Skrzynkę pocztową konfiguruje się w oknie Dane Firmy");
}

}  // namespace trovela
