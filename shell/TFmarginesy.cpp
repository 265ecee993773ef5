/*
 * Edits four page margins kept as tags of one setting. FormShow fills the boxes through
 * dane->MarginMm, and BzapClick writes all four back into the MARGIN text.
 */
#include "shell/TFmarginesy.h"

#include <QSpinBox>

#include "core/Texts.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

// Returns the box it was given, so that AddSpinBox can be wrapped and assigned in one expression.
QSpinBox* Millimetres(QSpinBox* box, const char* name) {
    box->setObjectName(name);
    box->setSuffix(" mm");
    return box;
}

}  // namespace

TFmarginesy::TFmarginesy(QWidget* parent) : TEntryDialog(parent) {
    SetTitle("Ustawienia marginesów");
    SEl = Millimetres(AddSpinBox("Margines lewy", 1, 50), "SEl");
    SEt = Millimetres(AddSpinBox("Margines górny", 1, 50), "SEt");
    SEr = Millimetres(AddSpinBox("Margines prawy", 1, 50), "SEr");
    SEb = Millimetres(AddSpinBox("Margines dolny", 1, 50), "SEb");
    SetEnterOrder({SEl, SEt, SEr, SEb});
}

void TFmarginesy::FormShow() {
    const auto margin = [](const char* side) { return dane ? dane->MarginMm(side) : 10; };
    SEl->setValue(margin("L"));
    SEt->setValue(margin("T"));
    SEr->setValue(margin("R"));
    SEb->setValue(margin("B"));
    SEl->setFocus();
    SEl->selectAll();
}

void TFmarginesy::BzapClick() {
    if (!dane) return;
    // Starts from the stored text and passes each result on to the next AppendTag, so the other
    // tags survive. A failed save leaves the dialog open with its values.
    QString text = dane->TaggedText("MARGIN");
    text = AppendTag(text, "L", QString::number(SEl->value()));
    text = AppendTag(text, "T", QString::number(SEt->value()));
    text = AppendTag(text, "R", QString::number(SEr->value()));
    text = AppendTag(text, "B", QString::number(SEb->value()));
    if (!dane->SaveSettingMemo("MARGIN", text)) return;
    CloseSaved();
}

}  // namespace trovela
