/*
 * Asks the user for three starting decisions in one modal dialog and hands them back as a
 * TWelcomeChoice. ShowWelcomeWindow presets the style, clears EndProgram, runs the dialog and
 * reads the radio buttons afterwards. It looks at EndProgram and not at the dialog result, so
 * closing the window by its frame still yields the choices; Bkon alone turns the answer into
 * nullopt.
 */
#include "shell/TFStart.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "database/FirmSetup.h"
#include "shell/FormFactory.h"
#include "shell/TFOS.h"

namespace trovela {

TFStart::TFStart(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Witaj w programie Trovela");
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel("<b>Witaj w programie Trovela</b>", this);
    column->addWidget(heading);

    // The box must already have its layout, since the button is added through box->layout(). Being
    // children of one box makes the buttons exclude each other within that question and leaves the
    // other question alone.
    auto radio = [](QGroupBox* box, const char* name, const QString& text) {
        auto* r = new QRadioButton(text, box);
        r->setObjectName(name);
        box->layout()->addWidget(r);
        return r;
    };
    GBmag = new QGroupBox(" 1. Czy potrzebujemy obsługę stanów magazynowych ", this);
    GBmag->setObjectName("GBmag");
    new QVBoxLayout(GBmag);
    Rmt = radio(GBmag, "Rmt", "Tak - prowadzimy stany magazynowe (w podziale na magazyny)");
    Rmn = radio(GBmag, "Rmn", "Nie - wystarczy kartoteka towarów bez stanów magazynowych");
    Rmt->setChecked(true);
    column->addWidget(GBmag);

    auto* style = new QGroupBox(" 2. Wyglądu programu", this);
    new QVBoxLayout(style);
    R0 = radio(style, "R0", "Najprostszy - tylko do sprzedaży");
    R1 = radio(style, "R1", "Prosty - przejrzysty, prosty wygląd");
    R3 = radio(style, "R3", "Standardowy - wszystkie funkcje programu");
    R1->setChecked(true);
    column->addWidget(style);

    auto* start = new QGroupBox(" 3. Rozpoczynamy pracę z programem ", this);
    auto* startRow = new QHBoxLayout(start);
    Bdane = new QPushButton("Wprowadzając dane firmy", start);
    Bdane->setObjectName("Bdane");
    Bdemo = new QPushButton("Bez wprowadzania danych", start);
    Bdemo->setObjectName("Bdemo");
    startRow->addWidget(Bdane);
    startRow->addWidget(Bdemo);
    column->addWidget(start);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    buttons->addWidget(Bkon);
    column->addLayout(buttons);
    // Enter presses the focused button; elsewhere it starts without entering the data.
    for (QPushButton* b : {Bdane, Bdemo, Bkon}) b->setAutoDefault(true);
    Bdemo->setDefault(true);

    connect(Bdane, &QPushButton::clicked, this, [this] { BdaneClick(); });
    connect(Bdemo, &QPushButton::clicked, this, [this] { BdemoClick(); });
    connect(Bkon, &QPushButton::clicked, this, [this] { BkonClick(); });
}

void TFStart::BdaneClick() {
    // The firm whose data are entered: the open one while it is listed, else the first listed.
    QString alias;
    QString name;
    {
        // The inner block ends the query before the editor opens. The loop has no early exit: the
        // first alias is kept until a row matches the session prefix. With rows A, B and prefix
        // "b", A is taken first and B then replaces it.
        TDataSet q;
        if (OpenQuery(q,
                      "SELECT Alias, NS FROM firmy WHERE Anul <> ? OR Anul IS NULL ORDER BY NS, ID",
                      {"T"}))
            for (; !q.Eof(); q.Next()) {
                const QString a = q.Str("Alias").trimmed();
                if (alias.isEmpty() || a.toLower() == SessionFirmPrefix) {
                    alias = a;
                    name = q.Str("NS");
                }
            }
    }
    // An empty list and a failed query both end here with the default firm.
    if (alias.isEmpty()) alias = name = DefaultFirmAlias;
    if (SetSessionFirmPrefix(alias)) CurrentFirmName = name;

    QDialog* editor = R0->isChecked() ? EnsureFfirmyAddN() : EnsureFfirmyAdd();
    if (editor) {
        SetField(editor, "OpenMode", R0->isChecked() ? "N" : "NSTART");
        ShowModal(editor);
    } else {
        ShowNotice("Edycja danych firmy nie jest dostępna w tej wersji programu.");
    }
    // Closes the welcome whether the editor was saved, cancelled or could not be opened.
    accept();
}

void TFStart::BdemoClick() { accept(); }

void TFStart::BkonClick() {
    EndProgram = true;
    reject();
}

TWelcomeChoice TFStart::Choice() const {
    // "Prosty" has no flag of its own: with R1 ticked both simplest and standard are false.
    return {.simplest = R0->isChecked(), .standard = R3->isChecked(), .warehouse = Rmt->isChecked()};
}

std::optional<TWelcomeChoice> ShowWelcomeWindow(int desktopStyle) {
    auto* w = EnsureForm<TFStart>();
    if (!w) return std::nullopt;
    (desktopStyle == 3 ? w->R0 : w->R1)->setChecked(true);
    w->EndProgram = false;
    ShowModal(w);
    if (w->EndProgram) {
        // nullopt is returned even when there is no main window to ask.
        if (FOS) FOS->RequestTerminate();
        return std::nullopt;
    }
    return w->Choice();
}

}  // namespace trovela
