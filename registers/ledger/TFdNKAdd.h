#pragma once
// The accounting note editor ("Nota Ksiegowa"): register, number and issue date, the addressee
// (found by tax id or short name, picked from the client list or added), payment, currency, the
// text with its stored texts, the credit and the debit; saved in one transaction and printed as
// the original or the copy only once the save went through.
#include "core/forms/EntryDialog.h"
#include "registers/ledger/AccountingNotes.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace trovela {

class TLinkLabel;

class TFdNKAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(QString NoteID MEMBER NoteID)
  public:
    explicit TFdNKAdd(QWidget* parent = nullptr);

    // The note's `dok` ID; for a new note the caller makes it (NewRecordId "NK"). Closing clears it.
    QString NoteID;
    QString ClientID;
    QString NumberYear, NumberMonth;
    QString LoadedNumber, LoadedDate;

    QComboBox *CBr = nullptr, *CBfp = nullptr, *CBkb = nullptr, *CBwal = nullptr;
    QSpinBox *Enr = nullptr, *Edni = nullptr;
    QDateEdit *DTwy = nullptr, *DTpl = nullptr;
    QLabel* STnrr = nullptr;
    QLineEdit *Ealias = nullptr, *ENIP = nullptr, *Enipx = nullptr, *Ekp = nullptr, *Emi = nullptr,
              *Eul = nullptr, *Eu = nullptr, *Eo = nullptr;
    QPlainTextEdit *Mnazw = nullptr, *M1 = nullptr, *Mt = nullptr;
    QPushButton *Bszkli = nullptr, *Bdodkli = nullptr, *Bdru = nullptr, *AdvGlassButton1 = nullptr;
    TLinkLabel* HLnot = nullptr;

    int NextNoteNumber();
    void ResetForNewNote();
    void LoadNote();
    void LookupClient(const QString& kind);
    void LoadDefaultText();
    void CBrChange();
    void DTwyChange();
    void EnrChange();
    void EdniChange();
    void DTplChange();
    void ENIPExit();
    void EaliasExit();
    void BszkliClick();
    void BdodkliClick();
    void HLnotAnchorClick(const QString& code);
    // The save: with fromButton the two checks of alias and text first. Answers whether it saved.
    bool Save(bool fromButton);
    void BzapClick() override;
    // "Drukuj (oryginał)" and "Drukuj (kopię)": saved first, printed only when the save went through.
    void BdruClick();
    void AdvGlassButton1Click();
    TAccountingNote Note() const;

  protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  public:
    void done(int result) override;

  private:
    void FillClientFromNote(const TAccountingNote& n);
    QString lastFoundNip_, lastFoundAlias_, lastShownNip_, lastShownAlias_;
};

}  // namespace trovela
