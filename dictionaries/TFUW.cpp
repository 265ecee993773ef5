/*
 * Lets the user type or change one text and hands it back in M1; window title and heading follow
 * Style.
 */
#include "dictionaries/TFUW.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/Ui.h"

namespace trovela {

TFUW::TFUW(QWidget* parent) : TEntryDialog(parent) {
    setWindowTitle("Tekst definiowany");
    M1 = AddMemo({}, 10);
    Bzap->setText("F12 - Zapisz ");
    Bkon->setText("Zamknij");
}

void TFUW::FormShow() {
    if (Style == "tekst") {
        setWindowTitle("Zdefiniowane teksty");
        Lh->setText("  " + Heading);
    } else {
        setWindowTitle("Notatka");
        Lh->setText("  Notatka operacyjna");
    }
    Lh->setVisible(true);
    // Only "N" starts empty; in other modes the text the caller put into M1 stays.
    if (Mode == "N") M1->clear();
    M1->setFocus();
}

void TFUW::BzapClick() {
    if (M1->toPlainText().isEmpty()) {
        ShowNotice("Nie wprowadzono tekstu");
        return;
    }
    CloseSaved();
}

void TFUW::keyPressEvent(QKeyEvent* event) {
    // F12 takes the text as it is, empty or not.
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        CloseSaved();
        return;
    }
    TEntryDialog::keyPressEvent(event);
}

void TFUW::done(int result) {
    // Without this the next caller that sets no Style would get the "tekst" heading instead of the
    // note one.
    Style.clear();
    TEntryDialog::done(result);
}

}  // namespace trovela
