#pragma once
// TFCyklFPoz "Pozycja faktury": adds or changes one line of a recurring invoice definition, typed
// freely or taken from the goods card; its name may hold the date symbols and "$SYMB$" that the
// issue of invoices replaces.
#include "core/forms/EntryDialog.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trovela {

class TFCyklFPoz : public TEntryDialog {
    Q_OBJECT
public:
    explicit TFCyklFPoz(QWidget* parent = nullptr);

    QString OpenMode = "N";  // "N" new line, "E" change LineID
    QString DefinitionID, LineID;
    QString PriceBasis = "N";
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString DefinitionID MEMBER DefinitionID)
    Q_PROPERTY(QString LineID MEMBER LineID)
    Q_PROPERTY(QString PriceBasis MEMBER PriceBasis)

    QLineEdit* Ek = nullptr;
    QPushButton* Bwyb = nullptr;
    QPlainTextEdit* M1 = nullptr;
    QLineEdit* Ei = nullptr;
    QComboBox* CBJM = nullptr;
    QLineEdit* Ec = nullptr;
    QComboBox* CBsv = nullptr;
    QLineEdit* Epkw = nullptr;
    QComboBox* CBgr = nullptr;
    double Cost = 0;  // Eko, hidden

    void BzapClick() override;
    void BwybClick();
    // The goods card of the code fills the line; an unknown code changes nothing.
    void LookupGoods(const QString& code);

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString lastCode_;
};

}  // namespace trovela
