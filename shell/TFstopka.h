#pragma once
// TFstopka ("Stopka na fakturze"): the footer of the open firm's printouts, the tagged setting
// STOPKA (text in Nazw4) that the printouts read: ST footer printed, AKT the lines built from the
// firm's data, S0..S4 the five lines, LN the line above the footer and LNK its colour, STK the
// text colour, STR the font size, REKL the advertising line, OPIS the fixed note printed under the
// totals with ISO (printed) and ISOV (only on documents with a line outside the basic VAT rate).
// Tags this dialog does not edit are kept. No public fields; the caller reads nothing back.
#include <QString>

#include "core/forms/EntryDialog.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace trovela {

// The hint of a footer text that the tagged setting cannot hold ("<" or ">"), or "".
QString FooterTextHint(const QString& text);
// The hint of a colour text ("$00BBGGRR", "#RRGGBB", "clRed", ...) that is not a colour, or "".
QString ColourTextHint(const QString& text);

class TFstopka : public TEntryDialog {
    Q_OBJECT
  public:
    explicit TFstopka(QWidget* parent = nullptr);

    QCheckBox* CBst = nullptr;     // ST "Drukuj stopkę na fakturze"
    QCheckBox* CBakt = nullptr;    // AKT "Stopka tworzona automatycznie z danych firmy"
    QLineEdit* Es[5] = {};         // S0..S4 "Wiersz 1".."Wiersz 5"
    QCheckBox* CBln = nullptr;     // LN "Linia nad stopką"
    QLineEdit* Elnk = nullptr;     // LNK "Kolor linii"
    QLineEdit* Estk = nullptr;     // STK "Kolor tekstu"
    QSpinBox* SEstr = nullptr;     // STR "Wielkość czcionki"
    QLineEdit* Erekl = nullptr;    // REKL "Tekst reklamowy"
    QPlainTextEdit* Mopis = nullptr;  // OPIS
    QCheckBox* CBiso = nullptr;    // ISO
    QCheckBox* CBisov = nullptr;   // ISOV

    void BzapClick() override;

  protected:
    void FormShow() override;

  private:
    void FollowAutomatic();
};

}  // namespace trovela
