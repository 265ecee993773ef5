#pragma once
// The ledger entry editor ("KPiR"): date, evidence number, description, contractor (filled from
// the client card of a short name), kind and the seven amounts. It neither reads nor writes ledger
// rows: the ledger window loads it, shows it and writes the entry when it closes saved.
#include "core/forms/EntryDialog.h"
#include "registers/ledger/Ledger.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace trovela {

class TFKPiRAdd : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
  public:
    explicit TFKPiRAdd(QWidget* parent = nullptr);

    // The client alias whose name and address were filled in last.
    QString LastAlias;

    QDateEdit* DT = nullptr;
    QLineEdit *Enr = nullptr, *Eop = nullptr, *Ealias = nullptr;
    QPlainTextEdit *En1 = nullptr, *Mad = nullptr, *Mu = nullptr;
    QComboBox* CBco = nullptr;
    QSpinBox* Epoz = nullptr;
    QLineEdit *Ep7 = nullptr, *Ep8 = nullptr, *Ez10 = nullptr, *Ez11 = nullptr, *Ew12 = nullptr,
              *Ew13 = nullptr, *E15 = nullptr;
    QGroupBox *Pp = nullptr, *Pz = nullptr, *Pw = nullptr;

    // The caller's load of an entry opened for editing (mode "E") and its read of the fields.
    void LoadEntry(const TLedgerEntry& e);
    TLedgerEntry Entry() const;

    void CBcoChange();
    void EaliasExit();
    void LoadClientByAlias();
    void BzapClick() override;

  protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QList<QLineEdit*> Amounts() const;
};

}  // namespace trovela
