/*
 * Imports client and goods cards from text files, spreadsheets or XML, and can empty either card
 * file. The constructor builds the same page twice, for clients and for goods, and the goods flag
 * then picks the matching controls in ImportText, ImportSheet and Clear. Text and sheet imports
 * gather the ticked fields and their columns into an ExchangeCardChoice, turn the file into rows
 * and pass both to ImportExchangeCards; XML goes straight to ImportExchangeFile. The path in Ep is
 * shared by both pages, and its extension is checked before a file is read.
 */
#include "exchange/import/TFimp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Spreadsheet.h"
#include "core/Ui.h"
#include "core/forms/EntryDialog.h"
#include "core/forms/LinkLabel.h"
#include "exchange/import/ExchangeCards.h"
#include "exchange/import/ExchangeRecords.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {

// The position in this table is the field number: the check boxes, the column inputs and the lists
// in ExchangeCardChoice all follow it. Moving a caption alone would label the wrong field, and the
// table must hold at least ExchangeClientFields entries.
const char* const ClientCaptions[] = {"Nazwa skrócona", "Nazwa pełna", "Kod pocztowy",
                                      "Miejscowość",    "Adres",       "NIP",
                                      "Telefon",        "Osoba",       "E-Mail",
                                      "Obszar"};
// Follows the same rule for goods, with ExchangeGoodsFields as the least length. The default
// column numbers in the constructor are matched to it by position as well.
const char* const GoodsCaptions[] = {"Kod towaru",  "Nazwa pełna", "JM",          "VAT (liczba)",
                                     "VAT (nazwa)", "PKWiU",       "Cena Netto",  "Cena Brutto",
                                     "Cena zakupu", "Ilość",       "Grupa",       "Opis",
                                     "Waluta"};

// Column letters offered for spreadsheets, A to T, so a field can be taken from the first 20
// columns.
QStringList Letters() {
    QStringList out;
    for (char c = 'A'; c <= 'T'; ++c) out << QString(QChar(c));
    return out;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Keeps Enter in the path field from pressing one of the dialog's buttons.
    b->setAutoDefault(false);
    return b;
}

// Shows the expected nesting of the XML: DOKUMENT, within it ZAPIS, within that the given tags.
// Each item is attached to its parent when constructed, and the tree owns them all.
QTreeWidget* TagTree(QWidget* parent, const QString& name, const QStringList& tags) {
    auto* t = new QTreeWidget(parent);
    t->setObjectName(name);
    t->setHeaderLabels({"Struktura tagów"});
    auto* root = new QTreeWidgetItem(t, {"DOKUMENT"});
    auto* rec = new QTreeWidgetItem(root, {"ZAPIS"});
    for (const QString& tag : tags) new QTreeWidgetItem(rec, {tag});
    t->expandAll();
    t->setMinimumHeight(160);
    return t;
}

QString Name(const char* base, int k) { return QString(base) + QString::number(k); }

}  // namespace

TFimp::TFimp(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Import");
    auto* body = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* heading = new QLabel("<b>Import danych</b>", this);
    SBusT = Button(this, "SBusT", "Wyczyść\r\nKartotekę Towarów");
    SBusK = Button(this, "SBusK", "Wyczyść\r\nKartotekę Kontrahentów");
    SBk = Button(this, "SBk", "Zakończ");
    top->addWidget(heading, 1);
    top->addWidget(SBusT);
    top->addWidget(SBusK);
    top->addWidget(SBk);
    body->addLayout(top);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel("z Pliku", this));
    Ep = new QLineEdit(this);
    Ep->setObjectName("Ep");
    Bwyb = Button(this, "Bwyb", "Wybierz plik");
    fileRow->addWidget(Ep, 1);
    fileRow->addWidget(Bwyb);
    body->addLayout(fileRow);
    Tabs = new QTabWidget(this);
    body->addWidget(Tabs, 1);

    // Builds one tab. Control lists are appended in field order, so index k means the same field
    // in the check boxes, the column inputs and the captions.
    auto page = [&](bool goods) {
        auto* w = new QWidget;
        auto* v = new QVBoxLayout(w);
        v->addWidget(new QLabel(goods ? "<b>Import danych o Towarach i Usługach</b>"
                                      : "<b>Import danych klientów</b>",
                                w));
        auto* lar = new TLinkLabel(HtmlLink("ARC", "Archiwuj dane przed wykonaniem importu"), w);
        lar->setObjectName(goods ? "LarT" : "Lar");
        // Captures only this: the connection outlives the call of page, so a reference to its
        // locals would dangle.
        connect(lar, &TLinkLabel::LinkClicked, this, [this](const QString&) { LarClick(); });
        v->addWidget(lar);
        auto* groups = new QHBoxLayout;
        v->addLayout(groups, 1);
        const int count = goods ? ExchangeGoodsFields : ExchangeClientFields;
        const char* const* captions = goods ? GoodsCaptions : ClientCaptions;
        // text
        auto* gt = new QGroupBox(" Z pliku tekstowego ", w);
        auto* lt = new QGridLayout(gt);
        lt->addWidget(new QLabel("separator", gt), 0, 0);
        auto* sep = new QComboBox(gt);
        sep->setEditable(true);
        sep->addItem(";");
        sep->setObjectName(goods ? "CBsepT" : "CBsep");
        lt->addWidget(sep, 0, 1);
        lt->addWidget(new QLabel("Nr kolumny w pliku", gt), 1, 1);
        // Starting column for each goods field, by position in GoodsCaptions: code 1, full name 2,
        // unit 3, VAT number 4 and, at index 6, net price 7. The rest start at 0.
        const int goodsDefaults[] = {1, 2, 3, 4, 0, 0, 7, 0, 0, 0, 0, 0, 0};
        for (int k = 0; k < count; ++k) {
            auto* c = new QCheckBox(QString::fromUtf8(captions[k]), gt);
            auto* e = new QSpinBox(gt);
            e->setRange(0, 99);
            if (goods) {
                c->setObjectName(Name("Ct", k + 1));
                c->setChecked(true);
                // Object names count from 1 while k counts from 0. Indexes 11 and 12 get ET in
                // capitals, and name lookups in Qt are case-sensitive.
                e->setObjectName(k == 11 ? "ET12" : k == 12 ? "ET13" : Name("Et", k + 1));
                e->setValue(goodsDefaults[k]);
                Ct << c;
                Et << e;
            } else {
                c->setObjectName(Name("Ck", k + 1));
                e->setObjectName(Name("E", k + 1));
                Ck << c;
                E << e;
            }
            lt->addWidget(c, 2 + k, 0);
            lt->addWidget(e, 2 + k, 1);
        }
        auto* bt = Button(gt, goods ? "BitT" : "Bit", "Importuj");
        lt->addWidget(bt, 2 + count, 0, 1, 2);
        groups->addWidget(gt);
        // spreadsheet
        auto* gs = new QGroupBox(" Z akrusza Excel ", w);
        auto* ls = new QGridLayout(gs);
        auto* from = new QSpinBox(gs);
        from->setRange(1, kSheetMaxRows);
        auto* to = new QSpinBox(gs);
        // A new spin box holds 0, and this range lifts it to 1. ImportSheet relies on that
        // starting value for clients.
        to->setRange(1, 9999999);
        from->setObjectName(goods ? "Ew1T" : "Ew1");
        to->setObjectName(goods ? "Ew2T" : "Ew2");
        ls->addWidget(new QLabel("Od wiersza nr", gs), 0, 0);
        ls->addWidget(from, 0, 1);
        ls->addWidget(new QLabel("Do wiersza nr", gs), 1, 0);
        ls->addWidget(to, 1, 1);
        for (int k = 0; k < count; ++k) {
            auto* c = new QCheckBox(QString::fromUtf8(captions[k]), gs);
            auto* e = new QComboBox(gs);
            e->addItems(Letters());
            c->setObjectName(Name(goods ? "CBt" : "CEk", k + 1));
            e->setObjectName(Name(goods ? "Cet" : "Ce", k + 1));
            (goods ? CBt : CEk) << c;
            (goods ? Cet : Ce) << e;
            ls->addWidget(c, 2 + k, 0);
            ls->addWidget(e, 2 + k, 1);
        }
        auto* bs = Button(gs, goods ? "BieT" : "Bie", "Importuj");
        ls->addWidget(bs, 2 + count, 0, 1, 2);
        groups->addWidget(gs);
        // XML
        auto* gx = new QGroupBox(" Z pliku XML ", w);
        auto* lx = new QVBoxLayout(gx);
        // Radio buttons with the same parent exclude each other, so these two form a pair and the
        // pair on the other tab is independent.
        auto* add = new QRadioButton("Dopisz nowe (zalecane)", gx);
        add->setObjectName(goods ? "RdopT" : "Rdop");
        add->setChecked(true);
        auto* over = new QRadioButton("Nadpisz istniejące", gx);
        over->setObjectName(goods ? "RnadT" : "Rnad");
        auto* tree = goods ? TagTree(gx, "TVT", {"ID", "KOD", "NAZW", "JM", "VAT", "NVAT", "PKWIU", "CN",
                                                 "CB", "CZ", "CD", "GRUPA", "OPIS", "WWW"})
                           : TagTree(gx, "TV", {"ID", "ALIASK", "NAZW", "NAZW2", "KODP", "MIAS", "UL",
                                                "NIP", "T1", "T2", "MAIL", "WWW"});
        auto* bx = Button(gx, goods ? "BixT" : "Bix", "Importuj");
        lx->addWidget(add);
        lx->addWidget(over);
        lx->addWidget(tree, 1);
        lx->addWidget(bx);
        groups->addWidget(gx);
        // Stores the locals in the members of the matching page. The connections after both page
        // calls use these pointers, so they must be set by then.
        if (goods) {
            CBsepT = sep, Ew1T = from, Ew2T = to, BitT = bt, BieT = bs, BixT = bx;
            RdopT = add, RnadT = over, TVT = tree;
        } else {
            CBsep = sep, Ew1 = from, Ew2 = to, Bit = bt, Bie = bs, Bix = bx;
            Rdop = add, Rnad = over, TV = tree;
        }
        Tabs->addTab(w, goods ? "Towary i Usługi" : "Klienci");
    };
    // The order of the calls gives the order of the tabs: clients first, then goods.
    page(false);
    page(true);
    connect(Bwyb, &QPushButton::clicked, this, &TFimp::BwybClick);
    connect(SBk, &QPushButton::clicked, this, &QDialog::close);
    connect(SBusK, &QPushButton::clicked, this, &TFimp::SBusKClick);
    connect(SBusT, &QPushButton::clicked, this, &TFimp::SBusTClick);
    connect(Bit, &QPushButton::clicked, this, &TFimp::BitClick);
    connect(Bie, &QPushButton::clicked, this, &TFimp::BieClick);
    connect(Bix, &QPushButton::clicked, this, &TFimp::BixClick);
    connect(BitT, &QPushButton::clicked, this, &TFimp::BitTClick);
    connect(BieT, &QPushButton::clicked, this, &TFimp::BieTClick);
    connect(BixT, &QPushButton::clicked, this, &TFimp::BixTClick);
    resize(1200, 700);
}

void TFimp::showEvent(QShowEvent* event) {
    MarkInputField(Ep);
    QDialog::showEvent(event);
}

// The filter offers the file kinds of all the imports together; whether the file suits the chosen
// import is checked when that import starts.
void TFimp::BwybClick() {
    if (!Fkontrol) return;
    Fkontrol->OpenD.Filter = "Import (*.TXT, *.XLS,*.XML) | *.txt;*.xls;*.xlsx;*.csv;*.xml";
    Fkontrol->OpenD.DefaultExt = "";
    if (Fkontrol->OpenD.Execute()) Ep->setText(Fkontrol->OpenD.FileName);
}

// EnsureForm can return null, in which case the user is told that the window is not available.
void TFimp::LarClick() {
    if (QDialog* arc = EnsureForm("TFarc")) ShowModal(arc);
    else ShowNotice(NotAvailableText("TFarc"));
}

// Tells whether the path in Ep can be imported, and shows the reason if not. exts is a
// comma-separated list in lower case without dots or spaces, because it is split and compared as
// it stands.
bool TFimp::FileChecked(const QString& exts, const QString& notKind) {
    const QString path = Ep->text().trimmed();
    if (path.isEmpty()) {
        ShowNotice("Wskaż plik");
        return false;
    }
    // The suffix is lowered first, so KLIENCI.CSV matches "csv". A name without an extension gives
    // an empty suffix and is refused.
    if (!exts.split(',').contains(QFileInfo(path).suffix().toLower())) {
        ShowNotice(notKind);
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        ShowNotice("Nie znaleziono podanego pliku " + path);
        return false;
    }
    return true;
}

// Collects the settings of the tab, reads the lines and imports them. A file that cannot be read
// ends with its error before any card is touched.
void TFimp::ImportText(bool goods) {
    if (!FileChecked("txt,csv", "To nie jest plik tekstowy")) return;
    ExchangeCardChoice c;
    c.goods = goods;
    c.text = true;
    const QString sep = (goods ? CBsepT : CBsep)->currentText();
    // Only the first character counts: typing "|;" separates by "|". An empty box falls back to
    // the semicolon.
    c.separator = sep.isEmpty() ? QChar(u';') : sep[0];
    for (int k = 0; k < (goods ? ExchangeGoodsFields : ExchangeClientFields); ++k) {
        c.ticked << (goods ? Ct : Ck)[k]->isChecked();
        // Columns are passed as text in both imports, numbers such as "7" here and letters such as
        // "C" from a sheet; c.text tells which form is meant. Both lists must grow together to
        // stay matched by field.
        c.columns << QString::number((goods ? Et : E)[k]->value());
    }
    QStringList lines;
    QString error;
    if (!ReadExchangeTextLines(Ep->text().trimmed(), &lines, &error)) return ShowNotice(error);
    BusyCursorOn();
    const CardImportOutcome r = ImportExchangeCards(ExchangeTextRows(lines, c), c);
    BusyCursorOff();
    ShowNotice(r.Message());
}

// Works as ImportText does, but takes a range of rows and column letters.
void TFimp::ImportSheet(bool goods) {
    if (Ep->text().trimmed().isEmpty()) return ShowNotice("Wskaż plik");
    // For clients 1 is the untouched starting value, so it is taken as no last row given and the
    // user is sent to the field. The path is tested before this so that a missing file is reported
    // first.
    if (!goods && Ew2->value() == 1) return MH("Podaj ile wierszy importować", Ew2);
    if (!FileChecked("xls,xlsx,csv", "To nie jest plik Excela")) return;
    ExchangeCardChoice c;
    c.goods = goods;
    c.text = false;
    c.firstRow = (goods ? Ew1T : Ew1)->value();
    c.lastRow = (goods ? Ew2T : Ew2)->value();
    for (int k = 0; k < (goods ? ExchangeGoodsFields : ExchangeClientFields); ++k) {
        c.ticked << (goods ? CBt : CEk)[k]->isChecked();
        c.columns << (goods ? Cet : Ce)[k]->currentText();
    }
    SpreadsheetReadOptions o;
    // Sheets are numbered from 0, so only the first one is asked for, the same one that Sheet(0)
    // fetches below.
    o.onlySheet = 0;
    const SpreadsheetData d = ReadSpreadsheet(Ep->text().trimmed(), o);
    if (!d.ok()) return ShowNotice(d.error);
    BusyCursorOn();
    // Without a first sheet there is nothing to import, and a successful outcome stands in, so the
    // closing message is still shown.
    const CardImportOutcome r =
        d.Sheet(0) ? ImportExchangeCards(ExchangeSheetRows(*d.Sheet(0), c), c) : CardImportOutcome{true};
    BusyCursorOff();
    ShowNotice(r.Message());
}

// Takes the path field and the overwrite choice as arguments, so it does not depend on which tab
// is open. overwrite is true when the "Nadpisz istniejące" button of the calling page is set.
void TFimp::ImportCardFileXml(QLineEdit* path, bool overwrite) {
    const QString file = path->text().trimmed();
    if (file.isEmpty()) return ShowNotice("Wskaż plik");
    if (QFileInfo(file).suffix().toUpper() != "XML") return ShowNotice("To nie jest plik XML");
    if (!QFileInfo(file).isFile()) return ShowNotice("Nie znaleziono podanego pliku " + file);
    BusyCursorOn();
    const ExchangeImportOutcome r = ImportExchangeFile(file, ExchangeImportWay::CardFiles, overwrite);
    BusyCursorOff();
    if (!r.ok) return ShowNotice(r.error);
    QString text = "Wczytano " + QString::number(r.counted) + " pozycji";
    // Single rows may fail while the import as a whole succeeds. The full number is given but at
    // most 20 messages are listed: with 35 failures the text says 35 and shows the first 20, which
    // keeps the notice readable.
    if (r.rowErrorCount > 0)
        text += "\nNie zapisano " + QString::number(r.rowErrorCount) + " pozycji:\n" +
                r.rowErrors.mid(0, 20).join("\n");
    ShowNotice(text);
}

// Empties one whole card file, in the order right, row count, question, deletion, so nothing is
// removed before the user has confirmed the number of cards.
void TFimp::Clear(bool goods) {
    // Clearing a card file is deleting: the right to delete its cards is needed.
    if (!HasRight(goods ? RightK3 : RightKL3, "T")) return;
    const QString table = goods ? "towar" : "kontrah";
    const int rows = ExchangeTableRows(table);
    // A negative count signals a failed query; 0 is a valid count and still leads to the question.
    if (rows < 0) return ShowNotice("Wystąpił błąd " + LastExecError);
    const QString question = goods ? "Wyczyścić kartotekę Towarów i Usług ?"
                                   : "Wyczyścić kartotekę Kontrahentów ?";
    // No is the default answer, so a stray Enter does not delete the cards.
    if (AskYesNoDefaultNo(question + "\nZostanie usuniętych " + QString::number(rows) +
                          " pozycji.") != mrYes)
        return;
    QString error;
    if (!ClearExchangeTable(table, &error)) return ShowNotice("Wystąpił błąd " + error);
    ShowNotice("Kartoteka została wyczyszczona");
}

// The buttons differ only in the page they stand for: false means clients and true means goods.
// The XML buttons instead pass the overwrite choice of their own page.
void TFimp::BitClick() { ImportText(false); }
void TFimp::BieClick() { ImportSheet(false); }
void TFimp::BixClick() { ImportCardFileXml(Ep, Rnad->isChecked()); }
void TFimp::BitTClick() { ImportText(true); }
void TFimp::BieTClick() { ImportSheet(true); }
void TFimp::BixTClick() { ImportCardFileXml(Ep, RnadT->isChecked()); }
void TFimp::SBusKClick() { Clear(false); }
void TFimp::SBusTClick() { Clear(true); }

}  // namespace trovela
