#pragma once
// The base of the entry dialogs that add or change one record, and the small helpers every form
// uses for its fields.
//
// A caller sets Mode and EntryId, shows the dialog with ShowModal and reads whether it was
// saved. The dialog lays its fields out in code, F12 (or Bzap) runs BzapClick, Esc (or Bkon)
// closes without saving:
//
//   class TFSlownikiAdd : public TEntryDialog {
//       QLineEdit* Enazw = AddLineEdit("Nazwa:");
//       void FormShow() override { MarkInputField(Enazw); ... }
//       void BzapClick() override {
//           if (!RunChecks({{Enazw, [&] { return NameHint(Enazw->text()); }}})) return;
//           ... write the row ...
//           CloseSaved();
//       }
//   };
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

namespace trovela {

// --- Field helpers ---------------------------------------------------------------------------

// Gives a main input field the input-field colour (InputFieldColour).
void MarkInputField(QWidget* field);

// One check of a field: a pure function answering the hint text, or an empty text when the value
// is right. The field is where the hint points.
struct TFieldCheck {
    QWidget* field = nullptr;
    std::function<QString()> hint;
};
// Runs the checks in order and shows the first failure as the MH hint at its field (its page is
// brought forward). Answers true when every check passed.
bool RunChecks(const QList<TFieldCheck>& checks);

// True while the widget (or its drop-down list) has the keyboard focus: the user is working it.
bool HasUserFocus(QWidget* w);

// Runs the handler when the combo's text changes while the combo has the keyboard focus, so that
// filling or selecting from code never runs it. The connection lives as long as the combo.
void OnUserChange(QComboBox* combo, std::function<void()> handler);

// Fills the combo with the items without any of its signals: selects the item equal to current,
// else (editable combo) shows current as its text, else selects the first item.
void FillCombo(QComboBox* combo, const QStringList& items, const QString& current = {});
// Selects the text (or, editable, shows it) without signals.
void SetComboText(QComboBox* combo, const QString& text);

// --- Entry dialog ----------------------------------------------------------------------------

class TEntryDialog : public QDialog {
    Q_OBJECT
public:
    explicit TEntryDialog(QWidget* parent = nullptr);

    // Set by the caller before showing: "N" new, "E" change, "K" copy of EntryId.
    QString Mode = "N";
    QString EntryId;
    // True once the dialog has saved (it then closes with OK); false again on every show.
    bool Saved = false;
    bool IsNew() const { return Mode == "N" || Mode == "K"; }

    // The save handler behind F12 and Bzap: a subclass checks, writes, and ends with CloseSaved.
    virtual void BzapClick() {}
    // Marks the dialog saved and closes it with OK.
    void CloseSaved();
    // Caption and heading.
    void SetTitle(const QString& title);
    // The entry could not be read (the query failed or the row is gone): shows the notice and
    // closes without OK, so that nothing is written and the caller sees no save. Called while the
    // dialog is being shown, the close follows once the show is done.
    void CloseUnread(const QString& notice);

    // Components. Bzap "F12 - Zapisz" and Bkon "  Zamknij" are made here; neither is pressed by
    // Enter unless a subclass makes it the default button.
    QLabel* Lh = nullptr;         // heading, hidden while empty
    QVBoxLayout* Body = nullptr;  // the dialog's column: heading, form, pages, buttons
    QFormLayout* MainForm = nullptr;
    QTabWidget* Pages = nullptr;  // made by the first AddPage
    QHBoxLayout* ButtonBar = nullptr;
    QPushButton* Bzap = nullptr;
    QPushButton* Bkon = nullptr;

protected:
    // Called on every show, after Saved has been reset: fill the fields from Mode and EntryId.
    virtual void FormShow() {}

    // Layout in code. Fields go into the current form (MainForm, or the page last added).
    QFormLayout* Form() const { return form_; }
    void SetForm(QFormLayout* form) { form_ = form; }
    // A new page of Pages with its own form, which becomes the current form.
    QFormLayout* AddPage(const QString& caption);
    // A labelled row of any field; an empty label lets the field span the row.
    template <class W>
    W* AddRow(const QString& label, W* field) {
        AddRowWidget(label, field);
        return field;
    }
    QLineEdit* AddLineEdit(const QString& label, int maxLength = 0);
    QComboBox* AddCombo(const QString& label, bool editable = false);
    QDateEdit* AddDateEdit(const QString& label);  // "dd.MM.yyyy" with a calendar
    QSpinBox* AddSpinBox(const QString& label, int min, int max);
    QDoubleSpinBox* AddDoubleSpinBox(const QString& label, int decimals, double min, double max);
    QCheckBox* AddCheckBox(const QString& text);
    QPlainTextEdit* AddMemo(const QString& label, int lines = 4);

    // Enter in each of the fields moves the focus to the next one; in the last it saves.
    void SetEnterOrder(const QList<QWidget*>& fields);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    void done(int result) override;

private:
    void AddRowWidget(const QString& label, QWidget* field);
    QFormLayout* form_ = nullptr;
    QList<QWidget*> enterOrder_;
    bool showing_ = false;
};

}  // namespace trovela
