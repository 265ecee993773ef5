#pragma once
// The accounting notes list ("Noty Ksiegowe"): the live notes of a period, of one client or with
// a word of their text, with new, change, delete, the printouts, the spreadsheet export and the
// sums per currency.
#include "core/forms/ListWindow.h"
#include "registers/ledger/AccountingNotes.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace trovela {

class TFdNK : public TListWindow {
    Q_OBJECT
  public:
    explicit TFdNK(QWidget* parent = nullptr);

    QComboBox* CBok = nullptr;
    QDateEdit *DTod = nullptr, *DTdo = nullptr;
    QLineEdit* EAlias = nullptr;
    QTabBar* PageSz = nullptr;
    QPushButton *Bflt = nullptr, *Bsum = nullptr;
    QPlainTextEdit* Mnot = nullptr;
    QGroupBox* PanB = nullptr;
    QTableWidget* SGs = nullptr;

    void RefreshList() { Refresh(); }
    void CBokSelect(bool refresh);
    void NewNote();
    void EditNote();
    void DeleteNote();
    void PrintNote(const QString& variant);
    void BsumClick();
    void APoperacjeAnchorClick(const QString& code);
    TNoteFilter Filter() const;

  protected:
    void LoadList() override;
    void FormShow() override;
    void OperationClick(const QString& code) override { APoperacjeAnchorClick(code); }
    void DefaultAction(const QString&) override { EditNote(); }
    void AddClick() override { NewNote(); }
    void done(int result) override;

  private:
    QString order_;
    bool refreshed_ = false;
};

}  // namespace trovela
