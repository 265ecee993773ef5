/*
 * Small helpers for input fields and combos, and the base of the program's entry forms: a dialog
 * with a heading, rows of fields, optional tabbed pages and a bar with the save and close buttons.
 * Rows go into whichever form form_ points at, which is the main one until AddPage moves it to a
 * new page. Showing the dialog clears Saved and runs FormShow to load it; F12, the save button, or
 * Enter on the last field of the Enter order then lead to BzapClick. CloseSaved ends the dialog
 * with Saved set, CloseUnread with it cleared.
 */
#include "core/forms/EntryDialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Ui.h"
#include "core/UiHelpers.h"

namespace trovela {

// --- Field helpers ---------------------------------------------------------------------------

void MarkInputField(QWidget* field) {
    if (!field) return;
    QPalette p = field->palette();
    p.setColor(QPalette::Base, InputFieldColour);
    // A combo that is not editable is painted by many styles as a button, so Base alone would not
    // show the colour there.
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && !combo->isEditable())
        p.setColor(QPalette::Button, InputFieldColour);
    field->setPalette(p);
}

// The order of the list is the order of the hints: the first check with a non-empty hint shows it
// at its field and ends the run, so later checks are not evaluated. A check without a function
// counts as passed.
bool RunChecks(const QList<TFieldCheck>& checks) {
    for (const TFieldCheck& c : checks) {
        if (!c.hint) continue;
        const QString hint = c.hint();
        if (hint.isEmpty()) continue;
        MH(hint, c.field);
        return false;
    }
    return true;
}

bool HasUserFocus(QWidget* w) {
    if (!w) return false;
    if (w->hasFocus()) return true;
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->lineEdit() && combo->lineEdit()->hasFocus()) return true;
        // An open list is a window of its own and may hold the focus in place of the combo, yet
        // the user is still choosing there.
        if (combo->view() && combo->view()->isVisible()) return true;
    }
    return false;
}

// Changes made by code while the combo lacks the focus are ignored; one made while it has the
// focus does reach the handler, unless signals are blocked as SetComboText does. The combo is also
// the context object, so the connection ends with it.
void OnUserChange(QComboBox* combo, std::function<void()> handler) {
    QObject::connect(combo, &QComboBox::currentTextChanged, combo,
                     [combo, handler = std::move(handler)](const QString&) {
                         if (HasUserFocus(combo)) handler();
                     });
}

void SetComboText(QComboBox* combo, const QString& text) {
    const QSignalBlocker block(combo);
    const int i = combo->findText(text, Qt::MatchExactly);
    if (i >= 0)
        combo->setCurrentIndex(i);
    else if (combo->isEditable())
        combo->setEditText(text);
    else
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void FillCombo(QComboBox* combo, const QStringList& items, const QString& current) {
    // Clearing and adding items each move the current index. The blocker inside SetComboText
    // restores the state it found, so signals stay blocked until this one goes.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    SetComboText(combo, current);
}

// --- Entry dialog ----------------------------------------------------------------------------

TEntryDialog::TEntryDialog(QWidget* parent) : QDialog(parent) {
    Body = new QVBoxLayout(this);
    Lh = new QLabel(this);
    Lh->setObjectName("Lh");
    QFont f = Lh->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    Lh->setFont(f);
    Lh->hide();
    Body->addWidget(Lh);
    MainForm = new QFormLayout;
    MainForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    Body->addLayout(MainForm);
    form_ = MainForm;
    Body->addStretch(1);
    ButtonBar = new QHBoxLayout;
    ButtonBar->addStretch(1);
    Bzap = new QPushButton("F12 - Zapisz", this);
    Bzap->setObjectName("Bzap");
    Bkon = new QPushButton("  Zamknij", this);
    Bkon->setObjectName("Bkon");
    for (QPushButton* b : {Bzap, Bkon}) {
        // Otherwise QDialog would click one of these buttons when Enter is pressed in a field,
        // competing with the Enter order.
        b->setAutoDefault(false);
        ButtonBar->addWidget(b);
    }
    Body->addLayout(ButtonBar);
    connect(Bzap, &QPushButton::clicked, this, [this] { BzapClick(); });
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
}

void TEntryDialog::CloseSaved() {
    Saved = true;
    accept();
}

void TEntryDialog::CloseUnread(const QString& notice) {
    Saved = false;
    ShowNotice(notice);
    // While FormShow runs, the dialog is still inside its show event, so the rejection is queued
    // until control is back in the event loop.
    if (showing_)
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
    else
        reject();
}

void TEntryDialog::SetTitle(const QString& title) {
    setWindowTitle(title);
    Lh->setText(title);
    Lh->setVisible(!title.isEmpty());
}

QFormLayout* TEntryDialog::AddPage(const QString& caption) {
    if (!Pages) {
        Pages = new QTabWidget(this);
        Pages->setObjectName("Pages");
        // Before the stretch and the buttons.
        Body->insertWidget(Body->indexOf(MainForm) + 1, Pages, 10);
    }
    auto* page = new QWidget(Pages);
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    Pages->addTab(page, caption);
    // Fields added from here on land on this page.
    form_ = form;
    return form;
}

void TEntryDialog::AddRowWidget(const QString& label, QWidget* field) {
    QWidget* owner = form_->parentWidget() ? form_->parentWidget() : this;
    field->setParent(owner);
    if (label.isEmpty())
        form_->addRow(field);
    else
        form_->addRow(label, field);
}

QLineEdit* TEntryDialog::AddLineEdit(const QString& label, int maxLength) {
    auto* e = new QLineEdit;
    // Zero or less keeps the line edit's own limit.
    if (maxLength > 0) e->setMaxLength(maxLength);
    return AddRow(label, e);
}

QComboBox* TEntryDialog::AddCombo(const QString& label, bool editable) {
    auto* c = new QComboBox;
    c->setEditable(editable);
    // Enter in a typed text would otherwise add it to the list.
    if (editable) c->setInsertPolicy(QComboBox::NoInsert);
    return AddRow(label, c);
}

QDateEdit* TEntryDialog::AddDateEdit(const QString& label) {
    auto* d = new QDateEdit;
    d->setDisplayFormat("dd.MM.yyyy");
    d->setCalendarPopup(true);
    d->setDate(QDate::currentDate());
    return AddRow(label, d);
}

QSpinBox* TEntryDialog::AddSpinBox(const QString& label, int min, int max) {
    auto* s = new QSpinBox;
    s->setRange(min, max);
    return AddRow(label, s);
}

QDoubleSpinBox* TEntryDialog::AddDoubleSpinBox(const QString& label, int decimals, double min,
                                               double max) {
    auto* s = new QDoubleSpinBox;
    s->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    // Decimals come before the range because the spin box rounds its bounds to the decimals in
    // force: at the default two, a maximum of 0.999 would become 1.00.
    s->setDecimals(decimals);
    s->setRange(min, max);
    s->setGroupSeparatorShown(false);
    return AddRow(label, s);
}

QCheckBox* TEntryDialog::AddCheckBox(const QString& text) {
    return AddRow({}, new QCheckBox(text));
}

QPlainTextEdit* TEntryDialog::AddMemo(const QString& label, int lines) {
    auto* m = new QPlainTextEdit;
    m->setTabChangesFocus(true);
    // With a line spacing of 16, three lines give 3 * 16 + 12 = 60 pixels; zero or fewer lines
    // count as one.
    const int h = m->fontMetrics().lineSpacing() * std::max(1, lines) + 12;
    m->setMinimumHeight(h);
    return AddRow(label, m);
}

void TEntryDialog::SetEnterOrder(const QList<QWidget*>& fields) {
    // Fields of the former order must still exist here, as the filter is taken off them.
    for (QWidget* w : enterOrder_) w->removeEventFilter(this);
    enterOrder_ = fields;
    for (QWidget* w : enterOrder_) w->installEventFilter(this);
}

void TEntryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window;
    // loading again then would overwrite what the user has typed.
    if (event->spontaneous()) return;
    Saved = false;
    showing_ = true;
    FormShow();
    showing_ = false;
    SettleLayouts();
}

void TEntryDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        BzapClick();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TEntryDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const int i = enterOrder_.indexOf(qobject_cast<QWidget*>(watched));
        // Enter on the keypad carries KeypadModifier, so it is masked out before asking for no
        // modifiers.
        if (i >= 0 && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
            (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            auto* combo = qobject_cast<QComboBox*>(watched);
            // With the list open, Enter is left to the combo to choose the item.
            if (!(combo && combo->view() && combo->view()->isVisible())) {
                // With three fields, Enter at index 1 moves to index 2, and at index 2 it saves,
                // since 3 < 3 fails.
                if (i + 1 < enterOrder_.size()) {
                    QWidget* next = enterOrder_[i + 1];
                    next->setFocus(Qt::TabFocusReason);
                    if (auto* e = qobject_cast<QLineEdit*>(next)) e->selectAll();
                } else {
                    BzapClick();
                }
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Both accept and reject pass through here, so a hint left by RunChecks goes away however the
// dialog ends.
void TEntryDialog::done(int result) {
    HideMH();
    QDialog::done(result);
}

}  // namespace trovela
