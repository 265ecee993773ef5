#pragma once
// The dictionaries' screens as the rest of the program reaches them: the factory's forms
// (shell/FormFactory.h), made on first use and kept for the run, as their own classes.
#include <QString>
#include <QVariant>

namespace trovela {

class TFSlownikiAdd;
class TFTeksty;
class TFUW;
class TFkbAdd;
class TFmgAdd;
class TFrfAdd;
class TFslowniki;
class TFsvAdd;
class TFwal;
class TFods;
class TFodsAdd;
class TFkalOds;
class TFsvzm;

TFslowniki* EnsureFslowniki();
TFSlownikiAdd* EnsureFSlownikiAdd();
TFsvAdd* EnsureFsvAdd();
TFrfAdd* EnsureFrfAdd();
TFkbAdd* EnsureFkbAdd();
TFmgAdd* EnsureFmgAdd();
TFTeksty* EnsureFTeksty();
TFUW* EnsureFUW();
// Currencies and exchange rates, the rate picker of the document editors ("KURS").
TFwal* EnsureFwal();
// The interest rate list ("ODS"), its rate dialog, and the interest calculator ("KALKODS"),
// whose CalcInterest the payment screens call.
TFods* EnsureFods();
TFodsAdd* EnsureFodsAdd();
TFkalOds* EnsureFkalOds();
// The change of VAT rates.
TFsvzm* EnsureFsvzm();

// "SLO": the dictionaries editor on the kind's page ("JM" when empty), shown modally.
void OpenDictionaries(const QString& kind = "JM");
// "TEKST": the stored texts window in keeping mode.
void OpenStoredTexts();
// The stored texts window in pick mode on the group; true and the text when one was chosen.
bool ChooseStoredText(const QString& group, QString& text);

// Registers the dictionaries' forms with the form factory (the command codes "SLO", "TEKST",
// "KURS", "ODS" and "KALKODS" of the dispatcher's table open them through it) and opens the VAT
// change from the editor's VAT page. Run once at start-up; safe to run again.
void RegisterDictionaryScreens();

}  // namespace trovela
