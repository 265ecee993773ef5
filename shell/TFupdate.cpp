/*
 * Shows the update dialog, asks the server for its version through WebU and downloads the offered
 * file. RunCheck and OfferedNewerVersion both leave their answer in LastCheck and WebU, and
 * ShowOutcome turns that shared state into the status text, the notes and the state of the
 * download button. BpobClick acts on the same state and refuses unless the last answer was Newer.
 * At start-up the order matters: the ServerVersion hook asks first, then RunUpdate sets StartMode
 * before showing the form, so that showEvent reuses the answer. Result is cleared on showing and
 * read by the hook once the modal form has closed.
 */
#include "shell/TFupdate.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHideEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Ui.h"
#include "core/forms/EntryDialog.h"
#include "shell/FormFactory.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {

TFupdate::TFupdate(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Aktualizacja oprogramowania");
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(" Aktualizacja oprogramowania", this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);
    column->addWidget(heading);

    Lver = new QLabel(this);
    Lver->setObjectName("Lver");
    column->addWidget(Lver);

    auto* form = new QFormLayout;
    Eserw = new QLineEdit(this);
    Eserw->setObjectName("Eserw");
    Eserw->setMinimumWidth(420);
    MarkInputField(Eserw);
    Bspr = new QPushButton("Sprawdź", this);
    Bspr->setObjectName("Bspr");
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(Eserw, 1);
    serverRow->addWidget(Bspr);
    form->addRow("Adres serwera aktualizacji", serverRow);
    column->addLayout(form);

    Lstan = new QLabel(this);
    Lstan->setObjectName("Lstan");
    Lstan->setWordWrap(true);
    column->addWidget(Lstan);
    Mopis = new QPlainTextEdit(this);
    Mopis->setObjectName("Mopis");
    Mopis->setReadOnly(true);
    column->addWidget(Mopis, 1);
    Lplik = new QLabel(this);
    Lplik->setObjectName("Lplik");
    Lplik->setWordWrap(true);
    Lplik->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(Lplik);

    auto* buttons = new QHBoxLayout;
    Bpob = new QPushButton("Pobierz nową wersję", this);
    Bpob->setObjectName("Bpob");
    Bkon = new QPushButton("   Zamknij", this);
    Bkon->setObjectName("Bkon");
    buttons->addWidget(Bpob);
    buttons->addStretch(1);
    buttons->addWidget(Bkon);
    column->addLayout(buttons);
    resize(560, 360);

    connect(Bspr, &QPushButton::clicked, this, &TFupdate::BsprClick);
    connect(Bpob, &QPushButton::clicked, this, &TFupdate::BpobClick);
    connect(Bkon, &QPushButton::clicked, this, &TFupdate::BkonClick);
}

void TFupdate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. Going on would clear Result and ask the server again while the dialog is already
    // open.
    if (event->spontaneous()) return;
    Result.clear();
    Lver->setText("Zainstalowana wersja programu: " + ProgramVersionText);
    Lplik->clear();
    // Both conditions are needed: start mode "S" without a descriptor has nothing to show, so it
    // falls through to a check of its own. The address shown is the one that was asked.
    if (StartMode == "S" && WebU.HasDescriptor) {
        Eserw->setText(WebU.ServerUrl);
        // No notice here: the answer is written into the window, and the user has pressed nothing
        // yet.
        ShowOutcome(false);
        return;
    }
    Eserw->setText(UpdateServerUrl());
    RunCheck(Eserw->text());
}

// accept() and reject() both end in done(), so HideMH runs whichever way the dialog is closed.
void TFupdate::done(int result) {
    HideMH();
    QDialog::done(result);
}

void TFupdate::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // The next opening is the user's unless the daily check says otherwise again.
    if (!event->spontaneous()) StartMode.clear();
}

// Leaves LastCheck and the descriptor in place for a later showEvent in mode "S". Same, Older and
// the two failures all give the empty string, so the caller can't tell a failed check from an
// up-to-date program.
QString TFupdate::OfferedNewerVersion() {
    WebU.ServerUrl = UpdateServerUrl();
    LastCheck = WebU.CheckVersion(ProgramVersionText);
    return LastCheck == TWebUpdate::Check::Newer ? WebU.Descriptor.version : QString();
}

void TFupdate::BsprClick() {
    const QString url = Eserw->text().trimmed();
    if (const QString problem = UpdateServerUrlProblem(url); !problem.isEmpty()) {
        MH(problem, Eserw);
        return;
    }
    // The address is stored only when it differs from the setting. If saving fails the check isn't
    // run, and SaveSettingMemo has already told the user why. Without a session (dane is null) the
    // address serves this one check and isn't kept.
    if (dane && url != UpdateServerUrl() && !dane->SaveSettingMemo(UpdateServerSetting, url))
        return;
    RunCheck(url);
}

// An address that UpdateServerUrlProblem refuses is reported as ServerDown with the problem as its
// error, and no server is asked. This matters when showEvent passes a stored address that
// BsprClick has not looked at.
void TFupdate::RunCheck(const QString& url) {
    Lplik->clear();
    if (!UpdateServerUrlProblem(url).isEmpty()) {
        // Without this the notes of an earlier answer would stay in Mopis, and BpobClick would
        // still find a descriptor.
        WebU.HasDescriptor = false;
        WebU.Error = UpdateServerUrlProblem(url);
        LastCheck = TWebUpdate::Check::ServerDown;
    } else {
        // The busy cursor lives only in this branch, so it is gone before ShowOutcome puts up its
        // notice.
        const BusyCursor busy;
        WebU.ServerUrl = url.trimmed();
        LastCheck = WebU.CheckVersion(ProgramVersionText);
    }
    ShowOutcome(true);
}

void TFupdate::ShowOutcome(bool notify) {
    using C = TWebUpdate::Check;
    const QString v = WebU.Descriptor.version;
    QString status, notice;
    switch (LastCheck) {
    case C::Newer:
        status = "Dostępna jest nowsza wersja programu: " + v;
        notice = status + ".\nNaciśnij \"Pobierz nową wersję\", aby pobrać plik instalacyjny.";
        break;
    case C::Same:
        status = notice = "Masz najnowszą wersję programu (" + v + ").";
        break;
    case C::Older:
        status = notice = "Serwer aktualizacji oferuje wersję " + v +
                          ", starszą od zainstalowanej. Aktualizacja nie jest potrzebna.";
        break;
    case C::ServerDown:
        status = "Brak połączenia z serwerem aktualizacji.";
        notice = "Nie można połączyć się z serwerem aktualizacji " + WebU.ServerUrl + "\n\n" +
                 WebU.Error;
        break;
    case C::BadDescriptor:
        status = "Serwer aktualizacji podał niepoprawny opis wersji.";
        notice = "Serwer aktualizacji podał niepoprawny opis wersji programu:\n" + WebU.Error;
        break;
    }
    Lstan->setText(status);
    Mopis->setPlainText(WebU.HasDescriptor ? WebU.Descriptor.notes : QString());
    // The button follows the last check alone, so a new check enables it again after BpobClick has
    // disabled it.
    Bpob->setEnabled(LastCheck == C::Newer);
    if (notify) ShowNotice(notice);
}

void TFupdate::BpobClick() {
    using D = TWebUpdate::Download;
    // The button is disabled in these cases, but the method is invokable by name and can be
    // reached without it.
    if (LastCheck != TWebUpdate::Check::Newer || !WebU.HasDescriptor) {
        ShowNotice("Najpierw sprawdź, czy jest nowsza wersja programu.");
        return;
    }
    const TUpdateDescriptor& d = WebU.Descriptor;
    QString saved;
    D outcome;
    {
        const BusyCursor busy;
        outcome = WebU.DownloadFile(UpdateDownloadFolder(), &saved);
    }
    switch (outcome) {
    case D::Saved:
        // RunUpdate returns this value after the dialog closes. The failing branches leave Result
        // as it was, so a refused file does not count as downloaded.
        Result = "POBRANO";
        Lplik->setText("Plik instalacyjny: " + saved);
        Bpob->setEnabled(false);
        ShowNotice("Pobrano wersję " + d.version + " programu.\nPlik instalacyjny zapisano w:\n" +
                   saved +
                   "\n\nProgram nie uruchamia go sam: zamknij program i zainstaluj nową wersję.");
        break;
    case D::WrongSize:
        // A negative ReceivedSize stands for a file larger than declared, with no byte count to
        // report, so that text names d.size alone. Otherwise both sizes are given, for example 900
        // instead of 1000 bytes.
        ShowNotice(WebU.ReceivedSize < 0
                       ? QString("Pobrany plik jest większy, niż podaje serwer aktualizacji "
                                 "(%1 bajtów). Plik odrzucono.")
                             .arg(d.size)
                       : QString("Pobrany plik ma inny rozmiar, niż podaje serwer aktualizacji "
                                 "(%1 zamiast %2 bajtów). Plik odrzucono.")
                             .arg(WebU.ReceivedSize)
                             .arg(d.size));
        break;
    case D::BadChecksum:
        ShowNotice("Suma kontrolna SHA-256 pobranego pliku nie zgadza się z podaną przez serwer "
                   "aktualizacji. Plik odrzucono.");
        break;
    case D::Failed:
        ShowNotice("Nie udało się pobrać pliku aktualizacji " + d.fileUrl + "\n\n" + WebU.Error);
        break;
    case D::NoDescriptor:
        ShowNotice("Najpierw sprawdź, czy jest nowsza wersja programu.");
        break;
    }
}

void TFupdate::BkonClick() { reject(); }

void ConnectUpdateCheck(TStartupHooks& hooks) {
    hooks.ServerVersion = [] {
        TFupdate* f = EnsureForm<TFupdate>();
        return f ? f->OfferedNewerVersion() : QString();
    };
    hooks.RunUpdate = [] {
        TFupdate* f = EnsureForm<TFupdate>();
        if (!f) return QString();
        // Must be set before ShowModal, because showEvent reads it. hideEvent clears it again but
        // leaves Result for the return below.
        f->StartMode = "S";
        ShowModal(f);
        return f->Result;
    };
    // A test that was set before this call is kept.
    if (!hooks.IsOnline) hooks.IsOnline = [] { return true; };
}

}  // namespace trovela
