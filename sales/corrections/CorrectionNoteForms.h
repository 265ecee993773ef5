/*
 * Declares two dialogs over the functions of CorrectionNotes.h: an editor that holds one note in
 * its widgets, and a list from which notes are opened, printed and deleted. The editor is driven
 * through its properties: the mode and the document ID are set first, then the form is shown and
 * fills itself.
 */
#pragma once
// The correction note editor and the list of correction notes.
#include <QDialog>
#include <QString>

#include "sales/corrections/CorrectionNotes.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace trovela {

class TLinkLabel;
class TSqlRowModel;

class TFNotaKorAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DocID MEMBER DocID)
  public:
    explicit TFNotaKorAdd(QWidget* parent = nullptr);
    // OpenMode "N" starts a new note, and other values load the note DocID. NoteYear and NoteMonth
    // belong to the number and are set by ProposeNumber or LoadNote.
    QString OpenMode = "N", DocID, ClientID, NoteYear, NoteMonth;

    QComboBox* CBr = nullptr;
    QSpinBox* Enr = nullptr;
    QDateEdit *DTwy = nullptr, *DTfa = nullptr;
    QLabel* STnrr = nullptr;
    QLineEdit *Ealias = nullptr, *Enipx = nullptr, *Enip = nullptr, *En1 = nullptr,
              *En2 = nullptr, *Ekp = nullptr, *Emi = nullptr, *Eul = nullptr, *EFa = nullptr;
    QPlainTextEdit *Mwy = nullptr, *Mnab = nullptr, *Mkor = nullptr, *Mpraw = nullptr;
    QPushButton *Bszkli = nullptr, *Bdodkli = nullptr, *Bdkl = nullptr, *Bdnasze = nullptr,
                *Bnkl = nullptr, *Bnnasze = nullptr, *Bzap = nullptr, *Bkon = nullptr;

    void ClearForNew();
    void LoadNote();
    void ProposeNumber();
    bool LoadClientById(const QString& id);
    TCorrectionNote FromScreen() const;
    // True only when the note was stored; the caller closes the dialog on it.
    bool BzapClick();
    QString ClientText() const;
    static QString FirmText();

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class TFNotaKor : public QDialog {
    Q_OBJECT
    // Set by the document-kind chooser ("N"); the list opens the same way whatever it holds.
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
  public:
    explicit TFNotaKor(QWidget* parent = nullptr);
    QString OpenMode;
    QComboBox *CBkl = nullptr, *CBsort = nullptr;
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QLineEdit* Eszuk = nullptr;
    QTableView* DBG = nullptr;
    // Owned by the dialog as its parent; rows are addressed by the table's current index.
    TSqlRowModel* Notes = nullptr;
    TLinkLabel* APoperacje = nullptr;

    void RefreshList();
    void NewNote();
    void EditNote();
    void DeleteNote();
    QString CurrentId() const;

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace trovela
