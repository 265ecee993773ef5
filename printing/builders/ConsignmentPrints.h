#pragma once
// The printout of a consignment agreement ("Umowa komisowa", a `dok` row of kind "KOM"): the
// consignor, the goods taken for sale with their prices, the values due to the consignor and the
// commission, and the agreement's terms with the agreement's own values put into the term text.
#include <QString>

namespace trovela {

class TFPreview;

// The default terms of an agreement: nine numbered clauses and "UWAGI :", with the tokens
// <KWYC>, <CZAS>, <PDNI>, <PMAX> and <PPRO> that the printout replaces by the contract's values.
// The firm's stored text "TEKST.UKTX" replaces it when the agreement is printed.
inline QString ConsignmentTermsText = QStringLiteral(
    "1. Komitent oddaje Komisantowi w komis towary wymienione w umowie, a Komisant zobowiązuje "
    "się do ich sprzedaży we własnym imieniu na rachunek Komitenta.\n"
    "2. Umowa zostaje zawarta na okres <CZAS> dni od dnia jej podpisania.\n"
    "3. Komitent oświadcza, że towary są jego własnością i nie są obciążone prawami osób trzecich.\n"
    "4. Towar nie sprzedany w ciągu <PDNI> dni ulega przecenie o <PPRO>% ceny.\n"
    "5. Towar może zostać przeceniony najwyżej <PMAX> razy bez zgody Komitenta.\n"
    "6. Za wycofanie towaru przed upływem okresu umowy Komitent płaci <KWYC>% wartości towaru.\n"
    "7. Należność za sprzedany towar Komitent otrzymuje po jego sprzedaży, po potrąceniu prowizji.\n"
    "8. Towar nie odebrany po upływie okresu umowy przechodzi na koszt Komitenta.\n"
    "9. W sprawach nie uregulowanych umową stosuje się przepisy Kodeksu cywilnego.\n"
    "UWAGI :");

// The term text with the tokens replaced, everywhere and ignoring case.
QString FillConsignmentTerms(const QString& text, const QString& kwyc, const QString& czas,
                             const QString& pdni, const QString& pmax, const QString& ppro);

// The agreement of the contract in the preview, shown modally; nothing for an unknown ID.
void PrintConsignmentAgreementDoc(const QString& id);

// Installs the builder in PrintBuilders() (start-up; safe to run again).
void InstallConsignmentPrints();

}  // namespace trovela
