/*
 * Shows a page of links and turns a click into a command of the program. The links sit in two
 * labels whose clicks reach the same slot, PanWystAnchorClick. It translates the link target with
 * CommandOfTarget and passes the resulting code to DispatchCommand, so the dialog holds no
 * exchange logic of its own.
 */
#include "exchange/filex/TFWDan.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/LinkLabel.h"
#include "shell/Commands.h"

namespace trovela {

namespace {

// `target` must be one that CommandOfTarget knows, or the click does nothing. `description` is
// inserted as markup, so a text may contain its own line break, as the SYNC one does.
QString Entry(const QString& target, const QString& text, const QString& description) {
    return HtmlLink(target, text) + "<br><small>" + description + "</small><br><br>";
}

}  // namespace

TFWDan::TFWDan(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Wymiana danych");
    auto* body = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("<b> Wymiana danych między zdalnymi komputerami</b>", this), 1);
    Bkon = new QPushButton("Zakończ", this);
    Bkon->setObjectName("Bkon");
    // Push buttons in a QDialog are auto-default; without this, Enter could press the button and
    // close the window.
    Bkon->setAutoDefault(false);
    top->addWidget(Bkon);
    body->addLayout(top);

    auto* g1 = new QGroupBox("Wymiana danych między komputerami", this);
    auto* l1 = new QVBoxLayout(g1);
    PanWyst = new TLinkLabel(
        Entry("WYMDA", "Wymiana danych przez internet",
              "Funkcja pozwala wymieniać wszystkie dane między komputerami i widzieć zapisy "
              "każdego komputera połączonego w ten sposób.") +
            Entry("WYMDAPL", "Wymiana danych przez pliki",
                  "Funkcja pozwala przenieść sprzedaż, zakupy, klientów i kartotekę towarów.") +
            Entry("SYNC", "Synchronizacja z programem na USB",
                  "Funkcja pozwala zsynchronizować dane między bazą firmową<br>a programem "
                  "mobilnym zainstalowanym na USB."),
        g1);
    PanWyst->setObjectName("PanWyst");
    l1->addWidget(PanWyst);
    body->addWidget(g1);

    auto* g2 = new QGroupBox("Wysłanie danych", this);
    auto* l2 = new QVBoxLayout(g2);
    // WYMDA stands in this group as well as in the first, and both links issue the same command.
    AdvPanel1 = new TLinkLabel(
        Entry("EXFASYMF", "Wysłanie faktur do biura rachunkowego ( format Symfonii )",
              "Funkcja pozwala przesłać dane dotyczące sprzedaży.") +
            Entry("WYMDA", "Wymiana danych z Biurem Rachunkowym",
                  "Wymiana wszystkich danych z biurem rachunkowym przez internet.") +
            Entry("WYMSKLEP", "Wymiana danych ze Sklepem Internetowym",
                  "Towary, klienci i zamówienia sklepu internetowego."),
        g2);
    AdvPanel1->setObjectName("AdvPanel1");
    l2->addWidget(AdvPanel1);
    body->addWidget(g2);
    body->addStretch(1);

    connect(Bkon, &QPushButton::clicked, this, &QDialog::accept);
    connect(PanWyst, &TLinkLabel::LinkClicked, this, &TFWDan::PanWystAnchorClick);
    connect(AdvPanel1, &TLinkLabel::LinkClicked, this, &TFWDan::PanWystAnchorClick);
    resize(640, 560);
}

// Works as a list of accepted targets: four pass unchanged, WYMSKLEP becomes "SI", and the rest
// give an empty code. A new link needs its target added here too.
QString TFWDan::CommandOfTarget(const QString& target) {
    for (const char* code : {"WYMDA", "WYMDAPL", "EXFASYMF", "SYNC"})
        if (target == code) return target;
    if (target == "WYMSKLEP") return "SI";
    return {};
}

void TFWDan::PanWystAnchorClick(const QString& target) {
    const QString code = CommandOfTarget(target);
    // An unknown target ends here, before the dispatcher is called.
    if (code.isEmpty()) return;
    // The links carry no argument, so the command starts with an empty one.
    QString argument;
    CommandContext ctx{argument, DispatchHooks};
    DispatchCommand(ctx, code);
}

}  // namespace trovela
