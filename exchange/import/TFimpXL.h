#pragma once
// TFimpXL "Import": the column-mapping dialog of the imports. The caller fills the fields
// (captions) and their preset column letters (a spreadsheet) or field positions (a text file),
// chooses the controls its import offers (SetImportKind), shows it modally and, on OK, reads the
// file, the row range, the separator, the choices and the letters back.
#include <QString>
#include <QStringList>

#include "core/forms/EntryDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace trovela {

class TFimpXL : public TEntryDialog {
    Q_OBJECT
  public:
    explicit TFimpXL(QWidget* parent = nullptr);

    QString FileKind = "XLS", TargetKind = "T", FileName, Warehouse;
    int FromRow = 1, ToRow = 1;
    bool SkipFirstRow = true;
    Q_PROPERTY(QString FileKind MEMBER FileKind)
    Q_PROPERTY(QString TargetKind MEMBER TargetKind)
    Q_PROPERTY(QString FileName MEMBER FileName)
    Q_PROPERTY(QString Warehouse MEMBER Warehouse)
    Q_PROPERTY(int FromRow MEMBER FromRow)
    Q_PROPERTY(int ToRow MEMBER ToRow)
    Q_PROPERTY(bool SkipFirstRow MEMBER SkipFirstRow)

    // The Small Business address option: "T" shows CBsb ticked (cleared when the dialog closes).
    QString SmallBusinessAddress;
    Q_PROPERTY(QString SmallBusinessAddress MEMBER SmallBusinessAddress)
    // What the card-file imports read after OK.
    QString Separator = ";", IgnoreText = "\"", Group;
    int SaveAs = 0;  // the item of CBod
    bool AssignWarehouse = false, AssignGroup = false, Recode = false, SmallBusiness = false;

    // The fields and their preset letters (row 1 on of the grid).
    void SetFields(const QStringList& captions, const QStringList& letters);
    QStringList Letters() const;
    // The controls of an import: card "" a purchase's lines (file, rows, warehouse), "T" goods,
    // "K" clients; text: a delimited text file read by field positions (FileKind "TXT"). The
    // items of CBod come with it ("Towar", "Usługa" / "Odbiorca", "Dostawca").
    void SetImportKind(const QString& card, bool text);

    // The hint of the dialog's checks, in their order; "" when it may close with OK.
    static QString CheckHint(const QString& file, int toRow, const QStringList& letters);
    // The same for a text file read by field positions.
    static QString CheckTextHint(const QString& file, const QString& separator,
                                 const QStringList& positions);

    void BzapClick() override;
    // "Usuń zaimportwane": the clients (TargetKind "K") or goods ("T") that earlier imports added
    // ("IMP" identifiers) are marked cancelled and those never exchanged are deleted, in one
    // transaction. Answers the notice shown.
    void BusunClick();
    // The link beside the group list: a new goods group, then the list filled again.
    void LdgClick();
    // The file's first rows in the preview grid, with the column letters (A..Z) or the field
    // numbers above them; a file that cannot be read leaves the grid empty.
    void LoadPreview();

    // What the removal did: rows marked cancelled and rows deleted; false with the error.
    struct RemovedImports {
        bool ok = false;
        int cancelled = 0, deleted = 0;
        QString error;
    };
    static RemovedImports RemoveImported(bool goods);

    QTableWidget *SG, *SGw;
    QPushButton *Bplik, *Busun, *Ldg;
    QSpinBox* Ea;
    QLabel* Lplik;
    QSpinBox *Eod, *Edo;
    QCheckBox* CBbez;
    QComboBox* CBm;
    QLineEdit *Esep, *Eign;
    QComboBox *CBod, *CBg;
    QCheckBox *CBmag, *CBgr, *Ckod, *CBsb;

  protected:
    void FormShow() override;
    void done(int result) override;

  private:
    void ShowRow(QWidget* field, bool visible);
    QString cardKind_;
};

}  // namespace trovela
