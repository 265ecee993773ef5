#pragma once
// The memo dialog "Tekst definiowany": types one text (the stored texts window, the notes of the
// offers list and the consignment window). Callers put the text into M1 and read it after OK.
#include "core/forms/EntryDialog.h"

class QPlainTextEdit;

namespace trovela {

class TFUW : public TEntryDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(QString Style MEMBER Style)
    Q_PROPERTY(QString Heading MEMBER Heading)
public:
    explicit TFUW(QWidget* parent = nullptr);

    QString Style;    // "notat" (also empty) or "tekst"; cleared on close
    QString Heading;  // the group caption of the "tekst" style
    QPlainTextEdit* M1 = nullptr;

    void BzapClick() override;
    void done(int result) override;

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace trovela
