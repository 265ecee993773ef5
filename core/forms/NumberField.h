#pragma once
// Number fields: line edits that take only a number in the Polish format ("1 234,56").
//
// A form makes its number fields once, when it lays them out, and checks them in its save before
// anything is written:
//
//   Ecena = AddLineEdit("Cena");
//   MakeNumberField(Ecena);
//   ...
//   void BzapClick() override {
//       if (!CheckNumberFields({Ecena, Eilosc})) return;   // the hint at the first bad one
//       const double price = FieldNumber(Ecena);
//
// Typing keeps to the characters of a number (digits, blanks, ",", ".", "-"); a text put in by
// code or pasted as a whole is still checked by the save, which reads it with ParseTypedNumber.
#include <QList>
#include <QString>

#include "core/forms/EntryDialog.h"

class QLineEdit;
class QWidget;

namespace trovela {

// The hint at a number field whose text is no number.
inline constexpr char NumberFieldHint[] = "Należy wprowadzić liczbę, np. 1 234,56";
// The hint at a number field that takes whole numbers only.
inline constexpr char WholeNumberFieldHint[] = "Należy wprowadzić liczbę całkowitą, np. 12";

// The hint for the text of a number field: empty when the text reads as a number (wholeOnly: as a
// whole number).
QString NumberHint(const QString& text, bool wholeOnly = false);

// Makes the line edit a number field (wholeOnly: of whole numbers): typing is kept to the
// characters of a number and the field is marked, so that CheckNumberFieldsOf finds it.
void MakeNumberField(QLineEdit* field, bool wholeOnly = false);
// True for a line edit made a number field.
bool IsNumberField(const QWidget* field);

// The check of one number field, for RunChecks.
TFieldCheck NumberCheck(QLineEdit* field, bool wholeOnly = false);
// Checks the fields in order (each as whole-only when it was made so); the first whose text is no
// number gets its hint (MH, its page brought forward) and the answer is false.
bool CheckNumberFields(const QList<QLineEdit*>& fields);
// CheckNumberFields of every number field among the widget's children (hidden ones too), in the
// order of the widget tree.
bool CheckNumberFieldsOf(const QWidget* form);

// The field's number; 0 when it is empty or no number (a save checks the fields first).
double FieldNumber(const QLineEdit* field);

}  // namespace trovela
