// The splash window and the start-up sequence from the process start to the message loop.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "core/DateDisplay.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/System.h"
#include "shell/FormFactory.h"
#include "shell/Startup.h"
#include "shell/TFOS.h"
#include "shell/TFStart.h"
#include "shell/TFfunSIEC.h"
#include "shell/TFlog.h"
#include "shell/TFwylog.h"
#include "shell/Tdane.h"

namespace trovela {

// ---- Splash
// ----------------------------------------------------------------------------------------

TFspl::TFspl(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("Fspl");
    setWindowTitle("Splash");
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel("Trovela", this);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 2.5);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    Lv = new QLabel("ver. " + ProgramVersionText, this);
    Lv->setObjectName("Lv");
    Lv->setAlignment(Qt::AlignCenter);
    column->addWidget(Lv);
    PBar = new QProgressBar(this);
    PBar->setObjectName("PBar");
    PBar->setRange(0, 100);
    PBar->setTextVisible(true);
    column->addWidget(PBar);
    resize(360, 140);
}

void TFspl::Progress(int value) {
    PBar->setValue(value);
    PBar->setFormat(QString::number(value));
    repaint();
}

// ---- The sequence
// ------------------------------------------------------------------------------------

TStartupObjects::TStartupObjects() = default;

TStartupObjects::~TStartupObjects() {
    if (dane == session.get()) dane = nullptr;
    session.reset();
    if (FOS == fos.get()) FOS = nullptr;
    fos.reset();
    if (dm) dm->Close();
    if (DM1 == dm.get()) DM1 = nullptr;
    dm.reset();
    splash.reset();
}

void RegisterStartupForms() {
    if (!IsFormRegistered("TFfunSIEC")) RegisterForm<TFfunSIEC>();
    if (!IsFormRegistered("TFlog")) RegisterForm<TFlog>();
    if (!IsFormRegistered("TFzmHasl")) RegisterForm<TFzmHasl>();
    if (!IsFormRegistered("TFwylog")) RegisterForm<TFwylog>();
}

bool RunStartup(TStartupObjects& o, const TStartupSteps& steps) {
    // Dates, calendars and numbers of every screen in Polish, whatever the machine's language.
    UsePolishLocale();
    // 1. The program's version, for the splash and the caption.
    ProgramVersionText = GetFileVersionText(QCoreApplication::applicationFilePath());
    if (ProgramVersionText.isEmpty()) ProgramVersionText = ProgramVersion();
    RegisterStartupForms();
    if (steps.RegisterForms) steps.RegisterForms();

    // 2. The splash, 20 pixels from the left edge and 180 above the bottom of the screen.
    o.splash = std::make_unique<TFspl>();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        o.splash->move(r.left() + 20, std::max(r.top(), r.bottom() - 180));
    }
    o.splash->show();
    o.splash->repaint();
    o.splash->Progress(10);

    // 3. The application's title.
    QGuiApplication::setApplicationDisplayName("Trovela");

    // 4. The main window, then the data module.
    o.fos = std::make_unique<TFOS>();
    FOS = o.fos.get();
    if (steps.MainWindowMade) steps.MainWindowMade(*FOS);
    // The shell's own first-start welcome, unless the caller brought one.
    if (!FOS->Hooks.ShowWelcome) FOS->Hooks.ShowWelcome = ShowWelcomeWindow;
    o.dm = std::make_unique<TDM1>();
    DM1 = o.dm.get();
    o.splash->Progress(20);
    o.splash->Progress(30);
    o.splash->Progress(40);

    // 7. The database.
    FOS->ConnectDatabase();
    o.splash->Progress(50);

    // 8. The print preview.
    if (!ConnectionFailed && steps.CreatePrintPreview) steps.CreatePrintPreview();
    o.splash->Progress(60);

    // 9. The session object.
    o.session = std::make_unique<Tdane>();
    dane = o.session.get();
    o.splash->Progress(70);

    // 10. The firm.
    if (!ConnectionFailed) FOS->LoadFirms();
    o.splash->Progress(90);

    // 12. On a failed connection the splash stays until the program ends.
    if (ConnectionFailed) return false;
    o.splash.reset();
    FOS->show();
    return true;
}

}  // namespace trovela
