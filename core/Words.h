#pragma once
// Amounts in words for the "Słownie" lines of the printouts.
#include <QString>

namespace trovela {

// The whole part of the absolute amount (rounded to 2 decimals) in Polish words, a blank, the
// currency ("PLN" written "zł", any other text as it is), " i ", the two-digit fraction and
// "/100": 1234.50 in "PLN" gives "jeden tysiąc dwieście trzydzieści cztery zł i 50/100", 0 gives
// "zero zł i 00/100".
QString AmountInWords(const QString& currency, double amount);

// The whole part of the absolute amount (rounded to 2 decimals) spelled digit by digit in the
// print language (0 Polish, 1 English, 2 German, 3 French, 4 Italian, 5 German, 6 Spanish,
// 7 Czech, 8 Slovak; any other index Polish), the digit words joined by "*", then a blank, the two
// cent digits and "/100": 1234.50 in Polish gives "jeden*dwa*trzy*cztery 50/100".
QString AmountInDigitWords(int language, double amount);

// The whole number in Polish words ("zero" for 0; "jeden tysiąc", "dwa tysiące", "pięć tysięcy").
QString PolishNumberWords(qint64 n);

}  // namespace trovela
