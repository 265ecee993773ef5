#pragma once
// The payment demand and interest note screens: the editors TFwezwAdd ("Wezwanie do zapłaty")
// and TFNOAdd ("Nota odsetkowa"), twins that differ by the kind of letter, and the lists of the
// stored letters TFwezw ("Wezwanie") and TFno ("Noty odsetkowe").
#include <QDialog>

#include "core/forms/ListWindow.h"
#include "receivables/Demands.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace trovela {

class TLinkLabel;
class TLinkTable;

class TLetterEditor : public QDialog {
    Q_OBJECT
  public:
    TLetterEditor(bool note, QWidget* parent);

    QString ClientAlias;
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)
    QString ClientID, LetterID;
    LetterClient Client;
    QList<DueDocument> Docs;
    QDate Today;  // invalid: the current date

    QSpinBox* Enr = nullptr;
    QDateEdit* DTwy = nullptr;
    QLabel* STnrr = nullptr;
    QLabel* SGk = nullptr;  // the client panel
    QTableWidget* SG = nullptr;
    QComboBox* CBro = nullptr;    // demand grade
    QCheckBox* CBods = nullptr;   // "Pokazać odsetki na wezwaniu"
    QComboBox* CBrood = nullptr;  // "Ustawowe", "Umowne"
    QComboBox* CBkb = nullptr;    // the firm's bank accounts
    QCheckBox* CBzapl = nullptr;  // "Pokaż tylko zapłacone"
    QLabel* Ltot = nullptr;       // the totals row
    TLinkLabel* PanOp = nullptr;
    TLinkLabel* PanSet = nullptr;
    QPushButton* Bkon = nullptr;

    void OpenLetter();
    void LoadDocuments();
    void SaveLetter();
    void PrintLetter();

  protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

  private:
    LetterEntry Entry() const;
    void ProposeNumber();
    void ShowTotals();
    bool note_;
    QString year_;
    bool filling_ = false;
};

class TFwezwAdd : public TLetterEditor {
    Q_OBJECT
  public:
    explicit TFwezwAdd(QWidget* parent = nullptr) : TLetterEditor(false, parent) {}
};

class TFNOAdd : public TLetterEditor {
    Q_OBJECT
  public:
    explicit TFNOAdd(QWidget* parent = nullptr) : TLetterEditor(true, parent) {}
};

class TLetterList : public TListWindow {
    Q_OBJECT
  public:
    TLetterList(bool note, QWidget* parent);

    QString ClientAlias;
    Q_PROPERTY(QString ClientAlias MEMBER ClientAlias)

    QComboBox* CBidx = nullptr;
    QComboBox* CBkl = nullptr;  // the client to generate for
    QComboBox* CBk = nullptr;   // the client filter
    QComboBox* CBok = nullptr;  // "Za okres"
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QPushButton* Bflt = nullptr;
    TLinkTable* DBGf = nullptr;
    QPushButton* Broz = nullptr;  // "Rozrachunki" (demands)
    QRadioButton *Rw = nullptr, *Rk = nullptr;  // notes: "z rozrachunków", "klienta"
    // Notes: the panel of the note's texts, made when it is first used (LoadNoteTexts,
    // SaveNoteTexts); null until then.
    QWidget* PanD = nullptr;
    QPlainTextEdit *M1p = nullptr, *M2p = nullptr;
    QPushButton *BzD = nullptr, *ZakD = nullptr;

    void LoadNoteTexts();
    void SaveNoteTexts();
    void OpenEditor();
    void DeleteLetter();
    void PrintLetter();
    void ApplyPeriod(int item);
    // The search of the list: "*" does nothing, an empty text goes to the first row, any other
    // moves to the first row, in the list's order, whose field of the order ("Data", "NrR",
    // "Alias") begins with the text, with its case. The list is never narrowed: the rows before
    // the found one are counted and the page from it on is read by a seek.
    void SearchChanged();
    // The row of that search, or -1 when none matches.
    int LocateSearch(const QString& text);

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override;
    void DefaultAction(const QString&) override { PrintLetter(); }
    void done(int r) override;

  private:
    void MakeNoteTextsPanel();
    // The combos' clients, read once (or only the one given, until they are read).
    void FillClients(const QString& only = {});
    bool clientsRead_ = false;
    void ShowLines();
    // The list's SELECT for the filters, ending in its ORDER BY; in the number order on the
    // embedded database it names the index of the period's letters unless periodIndex is false.
    QString ListSql(QVariantList* params, bool periodIndex = true) const;
    int Order() const;
    bool note_;
    // The query the list shows, with its values and its order item.
    QString listSql_;
    // The same query naming no index, whose search names its own.
    QString searchSql_;
    QVariantList listParams_;
    int listOrder_ = 0;
};

class TFwezw : public TLetterList {
    Q_OBJECT
  public:
    explicit TFwezw(QWidget* parent = nullptr) : TLetterList(false, parent) {}
};

class TFno : public TLetterList {
    Q_OBJECT
  public:
    explicit TFno(QWidget* parent = nullptr) : TLetterList(true, parent) {}
};

}  // namespace trovela
