/*
 * Adapts the inherited sales list into a simpler one by refilling its combo boxes, hiding widgets
 * and replacing the operations menu. The shorter combo boxes no longer match the numbering the
 * base class expects, so Filter and ApplyPeriod translate their positions before the base logic
 * uses them. SumSales takes its totals through the same Filter, and OperationClick sends the menu
 * codes to inherited actions, to other forms or to the methods here.
 */
#include "sales/lists/TFfakturyN.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Settings.h"
#include "core/Ui.h"
#include "core/Values.h"
#include "core/forms/LinkLabel.h"
#include "payments/TFakZap.h"
#include "printing/preview/DocumentPrints.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

// The order is bound to the table in ApplyPeriod, which turns each position into a base class
// period; a change here needs the same change there.
QStringList SalesListPeriodItems() {
    return {"Dzisiaj", "Wczoraj", "1 tydzień", "W tym miesiącu", "W tym roku", "Od początku"};
}

// The base constructor has already created the shared widgets, so the work here is to alter them
// and add CBklv, Bope and PanS.
TFfakturyN::TFfakturyN(QWidget* parent) : TFfaktury(parent) {
    setObjectName("TFfakturyN");
    setWindowTitle("Sprzedaż");
    Lh->setText(" Dokumenty Sprzedaży ( )");
    ExportFileName = "FakturySprzedazy.xls";
    AskLinkedLines = false;

    CBidx->clear();
    CBidx->addItems({"Data wystaw.", "Rejestr", "Klient", "Wartość", "Termin zap.", "Data zap."});
    CBok->clear();
    CBok->addItems(SalesListPeriodItems());
    const int period = Settings().Text("CBOK", "3").toInt();
    // A stored number outside the list selects nothing, and then no period is applied. Text that
    // is not a number reads as 0, "Dzisiaj"; with no setting the default 3 gives "W tym miesiącu".
    CBok->setCurrentIndex(period >= 0 && period < CBok->count() ? period : -1);
    // Setting the index from code does not emit activated, so the period has to be applied
    // explicitly.
    if (CBok->currentIndex() >= 0) ApplyPeriod(CBok->currentIndex());
    CBzap->removeItem(5);  // no "Nadpłacone" here
    while (CBtyp->count() > 10) CBtyp->removeItem(CBtyp->count() - 1);
    CBklv = new QComboBox(this);
    CBklv->setObjectName("CBklv");
    CBklv->addItems({"Nazwa skr.", "NIP", "Nazwa pełna", "Miejscowość", "Kod"});
    const QColor greens[] = {QColor(0xDD, 0xFF, 0xDD), QColor(0xC8, 0xFF, 0xC8),
                             QColor(0xAA, 0xFF, 0xAA), QColor(0x99, 0xFF, 0x99),
                             QColor(0x77, 0xFF, 0x77)};
    for (int i = 0; i < 5; ++i) CBklv->setItemData(i, greens[i], Qt::BackgroundRole);
    const int klv = Settings().Text("KLV", "0").toInt();
    CBklv->setCurrentIndex(klv >= 0 && klv < 5 ? klv : 0);
    FilterBar->addWidget(new QLabel("Klient", this));
    FilterBar->addWidget(CBklv);
    connect(CBklv, &QComboBox::activated, this, [this] { BuildFilter(); });
    // No goods filter, no payments tab and no pop-up menu here.
    Etow->hide();
    // The caption is found by its exact text; if the wording changes in the base window, the label
    // would stay visible beside a hidden field.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == "Zawierające towar") l->hide();
    Bdozap->hide();
    BdatZ->hide();
    SGs->hide();
    // Hiding the tab, unlike removing it, keeps the indexes of the tabs after it.
    PCs->setTabVisible(1, false);
    DBG->setContextMenuPolicy(Qt::NoContextMenu);
    Bsum->setText("Sumuj sprzedaż");
    Bope = new QPushButton("Ukryj Operacje", this);
    Bope->setObjectName("Bope");
    Bope->setAutoDefault(false);
    ButtonBar->insertWidget(0, Bope);
    connect(Bope, &QPushButton::clicked, this, [this] {
        const bool hide = Aoper->isVisible();
        Aoper->setVisible(!hide);
        Bope->setText(hide ? "Pokaż Operacje" : "Ukryj Operacje");
    });

    Aoper->setText(
        "<b> Operacje</b><br>" + HtmlLink("NOWA", "F5 - Nowa faktura") + "<br>" +
        HtmlLink("KLON", "Sklonuj fakturę") + "<br>" + HtmlLink("ZPRO", "Wystaw z Pro-Formy") +
        "<br>" + HtmlLink("EDY", "Zmień fakturę") + "<br>" + HtmlLink("FUSUN", "Usuń fakturę") +
        "<br>" + HtmlLink("FZAPLATA", "Wpłata") + "<br>" +
        HtmlLink("FVM", "Fiskalizacja VAT Marża") + "<br>" +
        HtmlLink("KOR", "<font color=\"red\">Korekta</font> do faktury") + "<br>" +
        HtmlLink("POKKLI", "Pokaż klienta") + "<br><b> Wydruki, Export</b><br>" +
        HtmlLink("FPOKAZ", "Drukuj (eMail, PDF)") + "<br>" +
        HtmlLink("EXPXL", "Exportuj do Excela") + "<br>" +
        HtmlLink("DRUKS", "Wydruk seryjny faktur") + "<br>" +
        HtmlLink("DPRZELEW", "Drukuj Polecenie przelewu"));

    PanS = new QFrame(this);
    PanS->setObjectName("PanS");
    PanS->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(PanS);
    g->addWidget(new QLabel("<b>Suma sprzedaży</b>", PanS), 0, 0);
    g->addWidget(new QLabel("( bez pro-forma i faktur zaliczkowych )", PanS), 0, 1, 1, 3);
    auto value = [&](const char* name, int row, int column) {
        auto* l = new QLabel(PanS);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, row, column);
        return l;
    };
    g->addWidget(new QLabel("Liczba faktur", PanS), 1, 0);
    STi = value("STi", 1, 1);
    g->addWidget(new QLabel("Wartość netto", PanS), 2, 0);
    STn = value("STn", 2, 1);
    g->addWidget(new QLabel("Wartość brutto", PanS), 3, 0);
    STb = value("STb", 3, 1);
    g->addWidget(new QLabel("VAT", PanS), 4, 0);
    STV = value("STV", 4, 1);
    g->addWidget(new QLabel("w tym niezapłacone", PanS), 1, 2);
    STin = value("STin", 1, 3);
    STbn = value("STbn", 1, 4);
    g->addWidget(new QLabel("w tym przeterminowane", PanS), 2, 2);
    STip = value("STip", 2, 3);
    STbp = value("STbp", 2, 4);
    auto* Bzam = new QPushButton("Zamknij", PanS);
    Bzam->setObjectName("Bzam");
    Bzam->setAutoDefault(false);
    g->addWidget(Bzam, 4, 4);
    connect(Bzam, &QPushButton::clicked, PanS, &QWidget::hide);
    PanS->hide();
    Body->addWidget(PanS);
}

// Starts from the base filter and corrects the parts that depend on this window's combo boxes. The
// goods condition is cleared because its field is hidden, and the user could neither see nor
// remove it.
TSalesFilter TFfakturyN::Filter() const {
    TSalesFilter f = TFfaktury::Filter();
    f.goods.clear();
    // keys: date, register, client (by the client column), value, due date, payment date
    static const int keys[] = {0, 1, 2, 4, 5, 6};
    const int key = CBidx->currentIndex();
    // Key 3 is absent from the table because it means a search by NIP, reached below through the
    // client column. Position 3, "Wartość", therefore becomes 4, and no selection falls back to 0,
    // the date.
    f.key = key >= 0 && key < 6 ? keys[key] : 0;
    if (f.key == 2) {
        // the client column: alias, NIP, full name, town, post code
        const int klv = CBklv ? CBklv->currentIndex() : 0;
        // CBklv can still be null here, as the constructor applies the period before creating it;
        // the alias is then assumed. NIP has a key of its own, so the columns after it move down
        // by one: full name 2 becomes 1, town 3 becomes 2, post code 4 becomes 3.
        if (klv == 1)
            f.key = 3;
        else
            f.klv = klv <= 0 ? 0 : klv - 1;
    }
    return f;
}

void TFfakturyN::ApplyPeriod(int index) {
    // Period 3 of the base class is not offered here, so positions from 3 on move up by one: "W
    // tym roku", position 4, is passed on as 5. An index outside the six items changes nothing.
    static const int periods[] = {0, 1, 2, 4, 5, 6};
    if (index < 0 || index >= 6) return;
    TFfaktury::ApplyPeriod(periods[index]);
}

void TFfakturyN::SumSales() {
    TSalesListSum s;
    // The sums cover the documents matching the current filters. If the query fails, the panel is
    // left as it was, with its earlier figures if it was open.
    if (!SalesListSums(Filter(), s)) return ShowErrorBox("Błąd", LastExecError);
    STi->setText(QString::number(s.count));
    STn->setText(FormatAmount(s.net));
    STb->setText(FormatAmount(s.gross));
    STin->setText(QString::number(s.unpaidCount));
    STbn->setText(FormatAmount(s.unpaid));
    STip->setText(QString::number(s.overdueCount));
    STbp->setText(FormatAmount(s.overdue));
    // VAT is not summed separately but derived from the two totals: 1230.00 gross less 1000.00 net
    // gives 230.00. The rounding removes the floating-point remainder of the subtraction.
    STV->setText(FormatAmount(RoundTo(2, s.gross - s.net)));
    PanS->show();
}

void TFfakturyN::NewDocumentN() {
    if (!HasRight(RightS2)) return;
    QDialog* chooser = EnsureForm("TFWFakt");
    if (!chooser) return ShowNotice(NotAvailableText("NOWA"));
    ShowModal(chooser);
    // The list is rebuilt after the chooser closes, whether or not a document was created.
    BuildFilter();
}

void TFfakturyN::DefaultAction(const QString& id) {
    if (!id.isEmpty()) PreviewDocument();
}

void TFfakturyN::QuickPayment() {
    // The id is kept from before the payment, because the refresh may move the current row;
    // LocateDocument then uses it to return to the same document.
    const QString id = CurrentRow() < 0 ? QString() : CurrentId();
    if (id.isEmpty() || !HasRight(RightS3)) return;
    PaySalesDocumentQuickly(id);
    Refresh();
    LocateDocument(id);
}

void TFfakturyN::OperationClick(const QString& code) {
    if (code == "NOWA") return NewDocumentN();
    if (code == "KLON") return CloneDocument("K");
    if (code == "ZPRO") return CloneDocument("KP", "VAT");
    if (code == "EDY") {
        // This refusal applies only to changing a document; the other branches here do not test
        // SalesOnlyUser.
        if (SalesOnlyUser) return ShowNotice("Nie masz uprawnień");
        return EditDocument();
    }
    if (code == "FUSUN") return DeleteDocument();
    if (code == "FPOKAZ") return OpenPrintDialog();
    if (code == "FZAPLATA") return QuickPayment();
    if (code == "KOR") return CorrectDocument();
    if (code == "FVM") {
        QDialog* margins = EnsureForm("TFfakturyMar");
        if (!margins) return ShowNotice(NotAvailableText(code));
        // The cast discards the dialog's result, which lets a void method return the call
        // directly.
        return void(ShowModal(margins));
    }
    if (code == "POKKLI") return ShowClientCard();
    if (code == "EXPXL") return void(ExportDbGridToExcel(DBG, ExportFileName));
    if (code == "DPRZELEW") {
        if (!CurrentId().isEmpty()) PrintTransferOrder(CurrentId(), "FAK");
        return;
    }
    ShowNotice(NotAvailableText(code));
}

}  // namespace trovela
