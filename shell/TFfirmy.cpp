/*
 * Lists the firms not marked as removed and runs the operations on the selected one. Links and
 * buttons end in the same few methods, which open the modal firm editor or call the deletion
 * helpers. After the work each of them reads the list again through ReadList, which also puts the
 * cursor on a firm by its short name. An automatic "add" asked for through AddOnOpen waits in
 * addPending_ until the window is on screen.
 */
#include "shell/TFfirmy.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "shell/Commands.h"
#include "shell/FirmAdmin.h"
#include "shell/FormFactory.h"
#include "shell/TFOS.h"
#include "shell/TFfirmyAdd.h"

namespace trovela {

namespace {

// The code comes back through LinkClicked to PanSysAnchorClick, so it must be one that the main
// window's RunCommand knows.
QString PanelLink(const QString& code, const QString& text, const QString& note) {
    return HtmlLink(code, text) + "<br><small>" + HtmlText(note) + "</small>";
}

// In SQL a NULL Anul compared with "T" is not true, hence the IS NULL part: of three rows holding
// NULL, "N" and "T" it counts two. LoadList uses the same condition, so both must change together.
int LiveFirmCount() {
    return QueryValue("SELECT COUNT(*) FROM firmy WHERE Anul <> ? OR Anul IS NULL", {"T"}).toInt();
}

}  // namespace

TFfirmy::TFfirmy(QWidget* parent) : TListWindow(parent) {
    setWindowTitle("Firmy");
    setWindowState(Qt::WindowMaximized);
    Lh->setText("<b> Zarządzanie firmami - Dane własnej firmy</b>");

    FilterBar->addWidget(new QLabel("uporządkuj wg", this));
    CBidx = new QComboBox(this);
    CBidx->setObjectName("CBidx");
    CBidx->addItem("wg Nazwy skr.");
    FilterBar->addWidget(CBidx);
    FilterBar->addStretch(1);

    // Alias and ID get no width but must stay: DeleteFirm and ChangeFirm read Alias from the row
    // by its field name.
    SetColumns({{.field = "Alias", .caption = "Identyfikator firmy", .width = 0},
                {.field = "NS", .caption = "Nazwa krótka", .width = 200},
                {.field = "Nazw", .caption = "Nazwa pełna", .width = 350},
                {.field = "NIP", .caption = "NIP", .width = 120},
                {.field = "ID", .caption = "ID", .width = 0}});

    Aoper->setText("<b> Operacje</b><br>" + HtmlLink("DOD", "F5 - Dodaj firmę") + "<br>" +
                   HtmlLink("EDY", "Zmień dane firmy") + "<br><br>" +
                   HtmlLink("USU", "Usuń firmę") + "<br>" +
                   HtmlLink("ANUL", "Usuń bez kasowania"));
    Aoper->show();

    auto* manage = new QGroupBox("Zarządzanie firmą", this);
    auto* column = new QVBoxLayout(manage);
    STafi = new QLabel(manage);
    STafi->setObjectName("STafi");
    QFont f = STafi->font();
    f.setBold(true);
    STafi->setFont(f);
    column->addWidget(STafi);
    PanSys = new TLinkLabel(manage);
    PanSys->setObjectName("PanSys");
    PanSys->setText(
        PanelLink("UST", "Ustawienia programu", "pozwala dostosować program do własnych potrzeb") +
        "<br>" + PanelLink("SLO", "Słowniki", "jednostki miary, banki, rejestry dokumentów") +
        "<br>" + PanelLink("UZ", "Kartoteka Użytkowników", "hasła, uprawnienia") + "<br>" +
        PanelLink("AKT", "Aktualizuj program", "sprawdza, czy jest nowsza wersja programu") +
        "<br>" + PanelLink("ARC", "Archiwum", "kopia bezpieczeństwa danych") + "<br>" +
        PanelLink("BAZA", "Wybór rodzaju bazy", " ( W sieci, przez internet, lokalnie )"));
    column->addWidget(PanSys);
    // Placed by the position of ButtonBar, so the group stays directly above the buttons whatever
    // else Body holds.
    Body->insertWidget(Body->indexOf(ButtonBar), manage);
    connect(PanSys, &TLinkLabel::LinkClicked, this,
            [this](const QString& code) { PanSysAnchorClick(code); });
}

void TFfirmy::FormShow() {
    ReadList(CurrentFirmName);
    addPending_ = AddOnOpen == "T";
    // Queued, so that the show finishes before the modal editor opens over the list.
    if (addPending_)
        QMetaObject::invokeMethod(this, [this] { FormActivate(); }, Qt::QueuedConnection);
}

void TFfirmy::FormActivate() {
    // The list may have been closed before the queued call ran. The flag drops before AddFirm,
    // because the editor's own event loop could bring a second call here.
    if (!addPending_ || !isVisible()) return;
    addPending_ = false;
    AddFirm();
}

void TFfirmy::done(int result) {
    // Cleared before the base class closes the window, so the next show does not open the editor
    // unless the caller asks again.
    AddOnOpen.clear();
    addPending_ = false;
    TListWindow::done(result);
}

void TFfirmy::LoadList() {
    // The parentheses matter: AND binds tighter than OR, so without them a search would still
    // return each live firm whose Anul is not NULL.
    QString sql = "SELECT ID, Alias, NS, Nazw, NIP FROM firmy WHERE (Anul <> ? OR Anul IS NULL)";
    QVariantList params = {"T"};
    if (!SearchText().isEmpty()) {
        sql += " AND " + LikeCI("NS");
        params << LikePattern(SearchText());
    }
    Model->SetQuery(sql + " ORDER BY NS, ID", params);
    Model->SetMarkedColumn(1);
}

void TFfirmy::ReadList(const QString& shortName) {
    STafi->setText(CurrentFirmName);
    Refresh();
    // Few firms: the whole list is at hand.
    for (int r = 0; r < Model->rowCount(); ++r)
        if (Model->Value(r, "NS").toString() == shortName) {
            // The match is exact. With equal short names the lowest ID wins, as the query sorts by
            // NS and then ID.
            SelectRow(r);
            break;
        }
}

QString TFfirmy::CurrentField(const QString& field) const {
    const int r = CurrentRow();
    return r < 0 ? QString() : Model->Value(r, field).toString().trimmed();
}

void TFfirmy::ActionClick(const QString& code, const QString& id) {
    // The id serves just as a guard; the operations take the firm from the current row.
    if (id.isEmpty()) return;
    if (code == "Z")
        ChangeFirm();
    else if (code == "U")
        DeleteFirm();
}

void TFfirmy::APoperacjeAnchorClick(const QString& code) {
    if (code == "DOD")
        AddFirm();
    else if (code == "EDY")
        ChangeFirm();
    else if (code == "USU")
        DeleteFirm();
    else if (code == "ANUL")
        RemoveFirmEntryOnly();
}

void TFfirmy::PanSysAnchorClick(const QString& code) {
    if (FOS) FOS->RunCommand(code);
}

void TFfirmy::AddFirm() {
    auto* editor = EnsureFfirmyAdd<TFfirmyAdd>();
    if (!editor) {
        ShowNotice(NotAvailableText("TFfirmyAdd"));
        return;
    }
    // Mode must be set before ShowModal, since the editor's FormShow decides by it what to load.
    editor->Mode = "N";
    ShowModal(editor);
    ReadList(editor->ENS->text());
}

void TFfirmy::ChangeFirm() {
    if (CurrentId().isEmpty()) return;
    auto* editor = EnsureFfirmyAdd<TFfirmyAdd>();
    if (!editor) {
        ShowNotice(NotAvailableText("TFfirmyAdd"));
        return;
    }
    editor->Mode = "E";
    editor->FirmAlias = CurrentField("Alias");
    ShowModal(editor);
    ReadList(editor->ENS->text());
}

void TFfirmy::DeleteFirm() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    const QString alias = CurrentField("Alias");
    // The refusal is checked before the first question, so the user does not confirm something
    // that cannot be done.
    if (const QString why = FirmDeletionRefusal(alias, LiveFirmCount()); !why.isEmpty()) {
        ShowNotice(why);
        return;
    }
    QString name = CurrentField("Nazw");
    if (name.isEmpty()) name = CurrentField("NS");
    if (AskYesNoDefaultNo("Usunąć firmę " + name + " i wszystkie związane z nią dane ?") != mrYes)
        return;
    if (AskYesNoDefaultNo("Czy napewno usunąć firmę " + name) != mrYes) return;
    if (LiveSalesDocumentCount(alias) > 0) {
        ShowNotice("W bazie są zapisane dokumenty\n\nRadzimy wykonać wcześniej archiwum aby "
                   "zapobiec utracie danych");
        if (AskYesNoDefaultNo("Czy napewno usunąć firmę " + name +
                              " w której są zapisane dokumenty ?") != mrYes)
            return;
    }
    TFirmDeletion r;
    {
        // The block ends the busy cursor before a notice can appear.
        const BusyCursor busy;
        r = DeleteFirmWithData(id, alias);
    }
    if (!r.rowDeleted)
        ShowNotice("Nie udało się usunąć firmy " + name + "\n\n" + r.failures.join("\n"));
    ReadList(CurrentFirmName);
}

void TFfirmy::RemoveFirmEntryOnly() {
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    if (const QString why = FirmDeletionRefusal(CurrentField("Alias"), LiveFirmCount());
        !why.isEmpty()) {
        ShowNotice(why);
        return;
    }
    if (AskYesNoDefaultNo("Usunąć wpis firmy bez usuwania danych ?") != mrYes) return;
    // The firm's tables stay. If a new firm later gets the same alias, TFfirmyAdd::BzapClick finds
    // them and asks whether to join them to it.
    RemoveFirmEntry(id);
    ReadList(CurrentFirmName);
}

}  // namespace trovela
