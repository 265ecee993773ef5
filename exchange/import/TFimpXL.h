#pragma once
// TFimpXL "Import": the column-mapping dialog of a spreadsheet import. The caller fills the fields
// (captions) and their preset column letters, shows it modally and, on OK, reads the file, the row
// range, the warehouse, "Bez 1-go wiersza" and the letters back.
#include <QString>
#include <QStringList>

#include "core/forms/EntryDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace trovela {

class TFimpXL : public TEntryDialog {
    Q_OBJECT
  public:
    explicit TFimpXL(QWidget* parent = nullptr);

    QString FileKind = "XLS", ImportMode = "T", FileName, Warehouse;
    int FromRow = 1, ToRow = 1;
    bool SkipFirstRow = true;
    Q_PROPERTY(QString FileKind MEMBER FileKind)
    Q_PROPERTY(QString ImportMode MEMBER ImportMode)
    Q_PROPERTY(QString FileName MEMBER FileName)
    Q_PROPERTY(QString Warehouse MEMBER Warehouse)
    Q_PROPERTY(int FromRow MEMBER FromRow)
    Q_PROPERTY(int ToRow MEMBER ToRow)
    Q_PROPERTY(bool SkipFirstRow MEMBER SkipFirstRow)

    // The fields and their preset letters (row 1 on of the grid).
    void SetFields(const QStringList& captions, const QStringList& letters);
    QStringList Letters() const;

    // The hint of the dialog's checks, in their order; "" when it may close with OK.
    static QString CheckHint(const QString& file, int toRow, const QStringList& letters);

    void BzapClick() override;

    QTableWidget* SG;
    QPushButton* Bplik;
    QLabel* Lplik;
    QSpinBox *Eod, *Edo;
    QCheckBox* CBbez;
    QComboBox* CBm;

  protected:
    void FormShow() override;
};

}  // namespace trovela
