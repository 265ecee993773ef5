/*
 * Shows a page of links to the documents and lists of the program and carries out the one clicked,
 * by mouse or by a letter key. PanWystAnchorClick sends a code either to RunMainCommand or to
 * OpenNewSalesDocument, two free functions that are also used by the smaller chooser. The window
 * stays open while an action runs, and closing it clears the client it was opened for.
 */
#include "sales/editor/TFWFakt.h"

#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

// The editor reads these three fields when it is shown, so they are set first. The client is
// written even when it is empty, which replaces one left from an earlier opening.
void OpenNewSalesDocument(const QString& kind, const QString& clientId) {
    QDialog* ed = EnsureForm("TFfaktAddL");
    if (!ed) return ShowNotice(NotAvailableText("TFfaktAddL"));
    SetField(ed, "OpenMode", "N");
    SetField(ed, "DocKind", kind);
    SetField(ed, "ClientID", clientId);
    ShowModal(ed);
}

// A command gets the code and an empty argument: the chooser's client is not passed on this way.
void RunMainCommand(const QString& code) {
    QString argument;
    CommandContext ctx{argument, DispatchHooks};
    DispatchCommand(ctx, code);
}

namespace {

// The code is the link's target and is what LinkClicked hands to PanWystAnchorClick.
QString Link(const char* code, const char* text) {
    return QString("<a href=\"%1\">%2</a>").arg(code, text);
}

}  // namespace

TFWFakt::TFWFakt(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Wystaw dokument");
    auto* body = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel("<b>Wystaw dokument</b>", this);
    La = new QLabel(" <IMG src=\"idx:2\"> ", this);
    La->setObjectName("La");
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    top->addWidget(title);
    top->addWidget(La, 1);
    top->addWidget(Bkon);
    body->addLayout(top);
    const QString html =
        "<b>Sprzedaż</b><br>" + Link("VAT", "Fakturę VAT") + " &nbsp; " + Link("VATN", "Łatwo") +
        "<br>" + Link("PRO", "Fakturę Pro-Forma") + "<br>" + Link("RMA", "Fakturę VAT Marża") +
        "<br>" + Link("EXP", "Fakturę Exportową (WDT)") + "<br>" +
        Link("VZA", "Fakturę Zaliczkową") + " &nbsp; " + Link("SPZAL", "Końcową") + "<br>" +
        Link("VRR", "Fakturę VAT RR") + "<br>" + Link("VMP", "Fakturę VAT MP") + "<br>" +
        Link("VWE", "Faktura Wewnętrzna") + "<br>" + Link("RAC", "Rachunek") + "<br>" +
        Link("PAR", "Paragon") + "<br>" + Link("BUF", "Bufor Faktur (Rezerwacja)") + "<br>" +
        Link("KOR", "Korektę faktury (rachunku, paragonu)") + "<br>" +
        Link("NOTK", "Notę Korygującą") + "<br>" + Link("NK", "Notę Księgową") + " &nbsp; " +
        Link("SP", "przeglądaj") + "<br><br><b>Dokumenty magazynowe</b><br>" +
        Link("WZ", "WZ (Wydanie na Zewnątrz)") + "<br>" + Link("PW", "PW (Przyjęcie Wewnętrzne)") +
        "<br>" + Link("RW", "RW (Rozchód Wewnętrzny)") + "<br>" +
        Link("MM", "MM (Między magazynami)") + "<br>" + Link("KPL", "KPL (Kompletacja produktu)") +
        "<br><br><b>Zakup</b><br>" + Link("ZAK", "Faktura Zakupu + PZ") + " &nbsp; " +
        Link("VZAK", "przeglądaj") + "<br>" + Link("PZ", "PZ (bez faktury)") + "<br>" +
        Link("ZAZ", "Zamówienie do Dostawcy") + "<br><br><b>Płatności</b><br>" +
        Link("KP", "KP Wpłata do Kasy") + "<br>" + Link("KW", "KW Wypłata z Kasy") + "<br>" +
        Link("VP", "KARTA Wpłata Kartą Płatniczą") + "<br>" + Link("RAPK", "Raport Kasowy") +
        "<br>" + Link("RAPB", "Raport Bankowy") + "<br>" + Link("PRZEL", "Polecenie Przelewu") +
        " &nbsp; " + Link("VPLAT", "przeglądaj") + "<br><br><b>Specjalne</b><br>" +
        Link("POT", "Potrzeba klienta") + "<br>" + Link("OFE", "Oferta dla klienta") + "<br>" +
        Link("FC", "Fakturę Abonamentową (cykliczną)") + "<br>" +
        Link("KPIR", "KPiR Książka Przych. i Rozchodów");
    PanWyst = new TLinkLabel(html, this);
    PanWyst->setObjectName("PanWyst");
    body->addWidget(PanWyst, 1);
    connect(PanWyst, &TLinkLabel::LinkClicked, this,
            [this](const QString& code) { PanWystAnchorClick(code); });
    connect(Bkon, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TFWFakt::PanWystAnchorClick(const QString& code) {
    // The main window's openers of each link; the commands of the same name run as they are.
    static const QHash<QString, QString> commands = {
        {"VATN", "VATN"}, {"SPZAL", "SPZAL"}, {"KOR", "KOR"},     {"NOTK", "NOTK"},
        {"NK", "NK"},     {"WZ", "WZ"},       {"PW", "PW"},       {"RW", "RW"},
        {"MM", "MM"},     {"KPL", "KPL"},     {"ZAK", "ZAK"},     {"PZ", "PZ"},
        {"ZAZ", "ZAZ"},   {"KP", "KP"},       {"KW", "KW"},       {"VP", "VP"},
        {"RAPK", "RAPK"}, {"RAPB", "RAPB"},   {"PRZEL", "PRZEL"}, {"POT", "POT"},
        {"OFE", "OFE"},   {"FC", "FC"},       {"KPIR", "KPIR"},   {"SP", "SP"},
        {"VZAK", "VZAK"}, {"VPLAT", "VPLAT"}};
    // What is not in the table is used as the kind of a new sales document: "VAT", "PRO" or "PAR"
    // fall through to the editor. A link to a command that is left out of the table would
    // therefore open the editor with a kind it does not know.
    if (commands.contains(code)) return RunMainCommand(commands.value(code));
    OpenNewSalesDocument(code, ClientID);
}

void TFWFakt::keyPressEvent(QKeyEvent* event) {
    static const QHash<int, QString> keys = {{Qt::Key_V, "VAT"}, {Qt::Key_B, "BUF"},
                                             {Qt::Key_P, "PRO"}, {Qt::Key_R, "RAC"},
                                             {Qt::Key_E, "EXP"}, {Qt::Key_G, "PAR"},
                                             {Qt::Key_M, "RMA"}};
    // The letter takes the same way as a click on its link: G opens a "PAR" document and B a "BUF"
    // one, with the client of the chooser.
    if (keys.contains(event->key())) return PanWystAnchorClick(keys.value(event->key()));
    if (event->key() == Qt::Key_Escape) return done(QDialog::Rejected);
    QDialog::keyPressEvent(event);
}

void TFWFakt::done(int result) {
    // The client and the label are reset before the base call, so a later show begins without the
    // client of this one. An accepted result is turned into a rejected one, since the chooser has
    // nothing to report to its caller.
    ClientID.clear();
    ClientAlias.clear();
    La->setText(" <IMG src=\"idx:2\"> ");
    QDialog::done(result == QDialog::Accepted ? QDialog::Rejected : result);
}

}  // namespace trovela
