/*
 * Gives the client lists their common window behaviour and the helpers for deleting, adding and
 * printing a client. Typing reaches the search box, whose changes start a timer that ends in
 * RunSearch; Enter, a row's default action and the action links lead to choosing or editing. The
 * derived window supplies the search, the editing, the deleting and the towns. Whether a row is
 * chosen or edited depends on the Bwyb button and PickModeText, which the caller sets before the
 * window is shown.
 */
#include "clients/ClientListCommon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "clients/ClientRecord.h"
#include "core/Db.h"
#include "core/Values.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/forms/LinkLabel.h"
#include "shell/Commands.h"
#include "shell/FormFactory.h"

namespace trovela {

bool IsEnterKey(const QKeyEvent* e) {
    // The keypad's Enter carries the keypad modifier, so that one is masked out before the check
    // for no modifiers.
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
           (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool TypesSearchCharacter(const QKeyEvent* e) {
    // Shift is let through, so capital letters start a search as well.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString t = e->text();
    if (t.size() != 1) return false;
    const QChar c = t.at(0);
    return c.isLetterOrNumber() || c == ' ' || c == '-' || c == '.';
}

TColumn ClientMailMarkColumn() {
    return {.field = "Mail",
            .caption = " E",
            .width = 22,
            .align = Qt::AlignCenter,
            .format = [](const QVariant& v) { return VariantToStr(v).isEmpty() ? QString() : "✉"; }};
}

QList<TColumn> ClientNameAndAddressColumns() {
    return {
        {.field = "Alias", .caption = "Nazwa krótka", .width = 130},
        {.field = "Nazw", .caption = "Nazwa pełna", .width = 240},
        {.field = "NIP", .caption = "NIP", .width = 95},
        {.field = "Mias", .caption = "Miejscowość", .width = 110},
        {.field = "Ulic", .caption = "Adres", .width = 150},
    };
}

QList<TColumn> ClientTermsColumns() {
    return {
        {.field = "Fp", .caption = "Płatność", .width = 75},
        {.field = "Dni", .caption = "Dni", .width = 35, .align = Qt::AlignRight | Qt::AlignVCenter},
        {.field = "Rab",
         .caption = "Rab%",
         .width = 55,
         .align = Qt::AlignRight | Qt::AlignVCenter,
         .format = ClientDiscountText},
        {.field = "KodP", .caption = "Kod Pocz.", .width = 60},
        {.field = "Cen", .caption = "Cena", .width = 75, .format = ClientPriceLevelText},
        {.field = "OW", .caption = "Akwizytor", .width = 80},
    };
}

bool DeleteClientRow(const QString& id) {
    // A client that documents or payments still name by its identifier stays as a cancelled row,
    // as one already exchanged does: its documents keep the client they were issued to.
    static const char* const referring[] = {"faktury", "zakupy", "dok",  "zams",
                                            "zamz",    "fakturycyk", "platn"};
    QStringList uses;
    // The first value is for the client row itself, the following ones for the IDk of each
    // subquery, so there is one value per placeholder in the DELETE: 1 + 7 = 8. A table added to
    // the array brings its own.
    QVariantList params = {id};
    for (const char* table : referring) {
        uses << QString("SELECT 1 FROM %1 WHERE IDk = ?").arg(Tab(table));
        params << id;
    }
    // The row is marked before the DELETE is tried, so a client that the DELETE's conditions keep
    // stays behind as cancelled. When the UPDATE fails the DELETE is not run.
    return ExecSql("UPDATE " + Tab("klienci") + " SET Anul='T', Akt='T' WHERE ID = ?", {id}) &&
           ExecSql("DELETE FROM " + Tab("klienci") + " WHERE ID = ? AND Wers=0 AND NOT EXISTS (" +
                       uses.join(" UNION ALL ") + ")",
                   params);
}

std::optional<QString> AddClientOnFullCard() {
    QDialog* card = EnsureFKontrahAdd();
    if (!card) {
        ShowNotice(NotAvailableText("NKLI"));
        return std::nullopt;
    }
    // The mode is set before the card is shown, and the ID is read only after the card was
    // accepted.
    SetField(card, "OpenMode", "N");
    if (ShowModal(card) != QDialog::Accepted) return std::nullopt;
    return Field(card, "ClientID").toString();
}

void ConnectSalesDocumentPrint(QTableView* grid, TSqlRowModel* model) {
    // The grid is the context object, so the connection ends with it. The model is held as a bare
    // pointer and must live as long as the grid can be double-clicked.
    QObject::connect(grid, &QAbstractItemView::doubleClicked, grid, [model](const QModelIndex& i) {
        const QString id = model->Id(i.row());
        if (id.isEmpty()) return;
        if (ClientListPrinting.PrintSalesDocument)
            ClientListPrinting.PrintSalesDocument(id);
        else
            ShowNotice(PrintoutNotAvailableText());
    });
}

void PrintClientTransferOrder(const QString& id) {
    if (ClientListPrinting.PrintTransferOrder)
        ClientListPrinting.PrintTransferOrder(id, "KHT");
    else
        ShowNotice(PrintoutNotAvailableText());
}

// ---- The list window ------------------------------------------------------------------------

TClientListWindow::TClientListWindow(QWidget* parent, ClientChooser chooser)
    : TListWindow(parent), chooser_(chooser) {
    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    connect(searchTimer_, &QTimer::timeout, this, [this] { RunSearch(); });
    connect(Esz, &QLineEdit::textChanged, this, [this] {
        // With ENTER "T" the typed text waits for the Enter key.
        if (ClientSearchOnEnter() && Esz->hasFocus()) return;
        // Starting a running timer restarts it, so a quick run of letters leads to one search,
        // SearchDelayMs after the last of them.
        searchTimer_->start(SearchDelayMs);
    });
}

TClientListWindow::~TClientListWindow() = default;

QString TClientListWindow::CurrentField(const QString& field) const {
    const int r = CurrentRow();
    return r < 0 ? QString() : Model->Row(r).Str(field);
}

QVBoxLayout* TClientListWindow::BuildRightPanel(QHBoxLayout* middle, const QString& operations) {
    // Taking the panel out of the layout does not change its parent; setParent below does that,
    // and it also hides the widget, hence the show() after it.
    middle->removeWidget(Aoper);
    rightPanel_ = new QWidget(this);
    rightPanel_->setObjectName("PanOper");
    rightPanel_->setFixedWidth(200);
    auto* right = new QVBoxLayout(rightPanel_);
    right->setContentsMargins(0, 0, 0, 0);
    Aoper->setParent(rightPanel_);
    Aoper->setText(operations);
    Aoper->show();
    right->addWidget(Aoper);
    HLB = new TKeptSizeLabel(rightPanel_);
    HLB->setObjectName("HLB");
    HLB->setTextFormat(Qt::RichText);
    HLB->setWordWrap(true);
    HLB->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Keeps QLabel from opening links itself, so that linkActivated fires and LStart gets them.
    HLB->setOpenExternalLinks(false);
    connect(HLB, &QLabel::linkActivated, this, [](const QString& link) { LStart(link); });
    right->addWidget(HLB, 1);
    middle->addWidget(rightPanel_);
    return right;
}

void TClientListWindow::AddOperationsToggle() {
    Bope = new QPushButton("Ukryj Operacje", this);
    Bope->setObjectName("Bope");
    // Without this the Enter key could press the button while it has the focus in a dialog.
    Bope->setAutoDefault(false);
    ButtonBar->insertWidget(0, Bope);
    connect(Bope, &QPushButton::clicked, this, [this] {
        // isHidden tells the panel's own state, whatever the window's is. BuildRightPanel must
        // have made the panel before the first click.
        const bool show = rightPanel_->isHidden();
        rightPanel_->setVisible(show);
        Bope->setText(show ? "Ukryj Operacje" : "Pokaż Operacje");
    });
}

QComboBox* TClientListWindow::AddFilterCombo(const char* name, const QString& label,
                                             int minWidth) {
    auto* c = new TDropDownCombo(this);
    c->setObjectName(name);
    c->setMinimumWidth(minWidth);
    c->BeforePopup = [this] { FillTowns(); };
    FilterBar->addWidget(new QLabel(label, this));
    FilterBar->addWidget(c);
    // activated comes only from a user's choice, so filling the combo from code does not load the
    // list again.
    connect(c, &QComboBox::activated, this, [this] { Refresh(); });
    return c;
}

bool TClientListWindow::SelectClient(const QString& id) {
    if (id.isEmpty()) return false;
    if (SelectId(id, Model->rowCount())) return true;
    // The rows already loaded did not hold the client. ShowClientRow answers a row number from 0
    // while SelectId takes a row count, so row 250 is searched for within 251 rows.
    const int at = ShowClientRow(Model, lastQuery_, id);
    if (at < 0) return false;
    return SelectId(id, at + 1);
}

void TClientListWindow::showEvent(QShowEvent* event) {
    // A spontaneous event comes from the window system, such as restoring a minimised window; the
    // pick mode is not worked out again then.
    if (event->spontaneous()) {
        TListWindow::showEvent(event);
        return;
    }
    // The caller decides the choose button; the list only follows it.
    const bool buttonShown = !Bwyb->isHidden();
    PickMode = PickModeText == "F" || buttonShown;
    TListWindow::showEvent(event);
    // The button is put back as it was read before the base handler ran, whatever that handler did
    // to it.
    Bwyb->setVisible(buttonShown);
}

void TClientListWindow::EnterPressed() {
    if (!Bwyb->isHidden())
        Choose();
    else
        EditClient();
}

void TClientListWindow::DefaultAction(const QString& id) {
    if (PickModeText == "F" || !Bwyb->isHidden()) {
        Choose();
        return;
    }
    if (!id.isEmpty()) EditClient();
}

void TClientListWindow::keyPressEvent(QKeyEvent* event) {
    const bool plain = event->modifiers() == Qt::NoModifier;
    if (IsEnterKey(event)) {
        EnterPressed();
        return;
    }
    // This arrow only moves the focus: the event ends here, and the next arrow goes to the grid.
    if (plain && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !DBG->hasFocus()) {
        DBG->setFocus();
        return;
    }
    if (TypesSearchCharacter(event)) {
        QWidget* f = focusWidget();
        if (f != Esz && !KeepTyping.contains(f)) {
            // The focus moves before the text is set, because the textChanged handler looks at it:
            // with ENTER "T" the letter then waits for Enter instead of starting the timer.
            Esz->setFocus();
            if (Esz->text().isEmpty()) Esz->setText(event->text());
            if (TypedCursorAt < 0)
                Esz->end(false);
            else
                Esz->setCursorPosition(TypedCursorAt);
            return;
        }
    }
    TListWindow::keyPressEvent(event);
}

bool TClientListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (watched == Esz && IsEnterKey(ke)) {
            // Enter searches at once, whatever ENTER says.
            RunSearch();
            // The searched text stays selected, so typing in the box again replaces it. Returning
            // true keeps the box itself from handling the key.
            Esz->selectAll();
            DBG->setFocus();
            return true;
        }
        if (watched == DBG && IsEnterKey(ke)) {
            EnterPressed();
            return true;
        }
    }
    return TListWindow::eventFilter(watched, event);
}

void TClientListWindow::ActionClick(const QString& code, const QString& id) {
    if (code == "Z")
        EditClient();
    else if (code == "U")
        DeleteAction();
    else
        TListWindow::ActionClick(code, id);
}

bool TClientListWindow::PickRow(const QString& id) {
    TClientRecord r;
    // The record is read afresh, since the row may have been deleted after the list was loaded. A
    // failed read is answered like a missing client, with the notice and a reload.
    if (!LoadClientRecord(id, r) || r.ID.isEmpty()) {
        ShowNotice(ClientVanishedText());
        Refresh();
        return false;
    }
    SetChosenClientFromChooser(r, chooser_);
    return true;
}

void TClientListWindow::done(int result) {
    // Clearing the mode keeps the next opening from starting as a choice by accident, and stopping
    // the timer keeps a pending search from running on a closed window.
    PickModeText.clear();
    searchTimer_->stop();
    TListWindow::done(result);
}

}  // namespace trovela
