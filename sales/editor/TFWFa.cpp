/*
 * Shows a page of links for one client and turns the code of a clicked link into an action. The
 * client is put into ClientID and ClientAlias before the show; FormShow displays the alias,
 * HLkliAnchorClick hands the client on to the form it opens, and done forgets both. Most of the
 * work lies in that one routing method, which picks between a preset form, a main-window command
 * and a new sales document.
 */
#include "sales/editor/TFWFa.h"

#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/ActionFailure.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "sales/editor/TFWFakt.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

namespace {

// The code becomes the link's target and comes back as the argument of LinkClicked, so it must
// match the codes HLkliAnchorClick compares with.
QString Link(const char* code, const char* text) {
    return QString("<a href=\"%1\">%2</a>").arg(code, text);
}

// A form of another folder preset through one field and shown, or the not-available notice.
void ShowPreset(const QString& form, const char* field, const QVariant& value,
                const char* field2 = nullptr, const QVariant& value2 = {},
                const char* field3 = nullptr, const QVariant& value3 = {}) {
    // The fields are set before the form is shown, so a form that reads them on its show finds
    // them in place. A null name for the second or third field leaves that preset out.
    QDialog* f = EnsureForm(form);
    if (!f) return ShowNotice(NotAvailableText(form));
    SetField(f, field, value);
    if (field2) SetField(f, field2, value2);
    if (field3) SetField(f, field3, value3);
    ShowModal(f);
}

}  // namespace

TFWFa::TFWFa(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Wystaw Dokument ...");
    auto* body = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b>Wystaw Dokument ...</b>", this));
    La = new QLabel(this);
    La->setObjectName("La");
    top->addWidget(La, 1);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    top->addWidget(Bkon);
    body->addLayout(top);
    const QString html =
        Link("VAT", "Fakturę VAT") + "<br>" + Link("VATL", "Fakturę VAT ( Łatwo )") + "<br>" +
        Link("PRO", "Fakturę Pro-Forma") + "<br>" + Link("RMA", "Fakturę VAT Marża") + "<br>" +
        Link("EXP", "Fakturę Exportową (WDT)") + "<br>" + Link("VZA", "Fakturę Zaliczkową") +
        " &nbsp; " + Link("SPZAL", "Końcową") + "<br>" +
        Link("RZA", "Fakturę VAT Marża zaliczkową") + "<br>" + Link("VRR", "Fakturę VAT RR") +
        "<br>" + Link("VMP", "Fakturę VAT MP") + "<br>" + Link("VWE", "Fakturę Wewnętrzna") +
        "<br>" + Link("RAC", "Rachunek") + "<br>" + Link("PAR", "Paragon") + "<br>" +
        Link("BUF", "Bufor Faktur ( Rezerwacja )") + "<br>" +
        Link("KOR", "Korektę faktury (rachunku, paragonu)") + "<br>" +
        Link("NKO", "Notę korygującą") + "<br>" + Link("NK", "Notę Księgową") + "<br>" +
        Link("ZLEC", "Zlecenie Serwisowe") + "<br>" + Link("ZLET", "Zlecenie Transportowe") +
        "<br>" + Link("OFE", "Ofertę dla klienta") + "<br>" +
        Link("ZAS", "Zamówienie od Odbiorcy") + "<br>" + Link("ZAZ", "Zamówienie do Dostawcy") +
        "<br>" + Link("WZ", "WZ") + " &nbsp; " + Link("PZ", "PZ") + "<br>" +
        Link("KP", "KP - Kasa przyjmie") + " &nbsp; " + Link("KW", "KW - Kasa wyda");
    HLkli = new TLinkLabel(html, this);
    HLkli->setObjectName("HLkli");
    body->addWidget(HLkli, 1);
    connect(HLkli, &TLinkLabel::LinkClicked, this,
            [this](const QString& code) { HLkliAnchorClick(code); });
    connect(Bkon, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TFWFa::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising, and
    // needs no new set-up.
    if (!event->spontaneous()) FormShow();
}

void TFWFa::FormShow() {
    // The label shows rich text, so an alias holding "<" or "&" has to be escaped or it would be
    // read as markup.
    La->setText(ClientAlias.isEmpty() ? QString() : " <IMG src=\"idx:2\"> " + ClientAlias.toHtmlEscaped());
}

// The special cases come first, then the table of commands; a code found in neither is taken as a
// document kind. "RAC" therefore opens the sales editor with that kind, while a new link for a
// command needs a row in the table.
void TFWFa::HLkliAnchorClick(const QString& code) {
    static const QHash<QString, QString> commands = {
        {"SPZAL", "SPZAL"}, {"KOR", "KOR"}, {"NK", "NK"},   {"ZLEC", "ZLEC"},
        {"ZLET", "ZLECTRANS"}, {"ZAS", "ZAS"}, {"ZAZ", "ZAZ"}, {"PZ", "PZ"},
        {"KP", "KP"},       {"KW", "KW"}};
    try {
        if (code == "VATL")
            return ShowPreset("TFfaktLat", "OpenMode", "N", "DocKind", "VAT", "ClientID",
                              ClientID);
        if (code == "NKO") return ShowPreset("TFNotaKor", "OpenMode", "N");
        if (code == "OFE" || code == "WZ") {
            // The alias goes into the form before the command runs; without the form the command
            // runs all the same.
            if (QDialog* f = EnsureForm(code == "OFE" ? "TFofAdd" : "TFdWZAdd"))
                SetField(f, "ClientAlias", ClientAlias);
            return RunMainCommand(code);
        }
        if (commands.contains(code)) return RunMainCommand(commands.value(code));
        OpenNewSalesDocument(code, ClientID);
    } catch (...) {
        // an action's failure stays inside it; the chooser stays usable
        ShowActionFailure("Wystawienie dokumentu");
    }
}

void TFWFa::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return done(QDialog::Rejected);
    QDialog::keyPressEvent(event);
}

void TFWFa::done(int result) {
    // The client is dropped before the base call, so the next show starts with none unless the
    // caller sets one.
    ClientID.clear();
    ClientAlias.clear();
    QDialog::done(result == QDialog::Accepted ? QDialog::Rejected : result);
}

}  // namespace trovela
