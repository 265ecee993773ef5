/*
 * Holds the printed captions of documents in nine languages and looks one up by language and entry
 * number. The table is constant, and a lookup passes through three steps: the language is brought
 * into range, the row is searched by its number, and a text left out in that language is replaced
 * by the Polish one. Texts are returned raw, with their markup tags and bracketed placeholders, so
 * callers put them into report text without escaping them.
 */
#include "printing/preview/PrintState.h"

#include <array>

namespace trovela {

namespace {

// One caption in all languages. The number is a key and not the position in the table, which has
// gaps (there is no 18 or 25), so rows can be added without renumbering. A row may list fewer than
// nine texts: C++ sets the remaining pointers to null, and null selects the Polish text. An empty
// string is a text of its own and prints nothing, as in the French column of entry 16. The first
// text must be given, because the others fall back on it.
struct Entry {
    int number;
    std::array<const char*, 9> texts;  // nullptr: as in Polish
};

// Languages: 0 Polish, 1 English, 2 German, 3 French, 4 Italian, 5 German (second block),
// 6 Spanish, 7 Czech, 8 Slovak.
const Entry kEntries[] = {
    {0,
     {"Faktura VAT", "Invoice", "Rechnung", "Facture", "Fattura", "Rechnung", "IVA en factura",
      "Fakturu s DPH", "Faktúru s DPH"}},
    {1,
     {"[miasto], dnia :", "[miasto] :", "[miasto] :", "[miasto] :", "[miasto] :", "[miasto] :",
      "[miasto] :", "[miasto] :", "[miasto] :"}},
    {2,
     {"Data sprzedaży :", "Sales date :", "Verkaufsdatum :", "date de la vente :",
      "data di vendita :", "Ausgeführt am :", "fecha de caducidad :", "datum prodeje :",
      "dátum predaja :"}},
    {3,
     {"Termin zapłaty :", "Date of payment :", "Zahlungsziel :", "date du paiement :",
      "scadenze pagamenti :", "Zahlungsziel :", "fecha de pago :", "den platby :",
      "den platby :"}},
    {4, {"[typdok]"}},
    {5,
     {"Sprzedawca", "Seller", "Verkäufer", "Vendeur", "Venditore", "Firma", "Vendedor",
      "Prodejce", "Predajca"}},
    {6,
     {"Nabywca", "Purchaser", "Käufer", "Acheteur", "Acquirente", "Auftraggeber", "Comprador",
      "Kupující", "Kupujúci"}},
    {7, {"Lp.", "No.", "Pos", "Pos", "Nu", "Pos", "No.", "No.", "No."}},
    {8,
     {"Nazwa towaru lub usługi", "Items", "Artikelbezeichnung",
      "Nom de la marchandise ou du service", "Denominazione di merce oppure di prestazione",
      "Artikelbezeichnung", "Nombre del producto o servicio", "Název výrobku nebo služby",
      "Názov výrobku alebo služby"}},
    {9,
     {"Ilość", "Quantity", "Menge", "Quantité", "Quanita", "Menge", "Cantidad", "Množství",
      "Množstvo"}},
    {10, {"JM", "Unit", "Eh", "UN", "Unita di mis.", "Eh", "Udm", "JM", "JM"}},
    {11,
     {"Cena", "Price per unit", "Einzelpreis", "Prix", "Prezzo", "Einzelpreis", "Precio", "Cena",
      "Cena"}},
    {12,
     {"Wartość", "Amount", "Gesamtpreis", "Valeur", "Valore", "Gesamtpreis", "Valor", "Hodnota",
      "Hodnota"}},
    {13,
     {"Razem", "TOTAL", "ENDBETRAG", "TOTAL", "TOTALE", "ENDBETRAG", "TOTAL", "CELKEM", "SPOLU"}},
    {14,
     {"Do zapłaty :", "Payment :", "Zur Zahlung :", "A payer :", "Da pagare :", "Zur Zahlung :",
      "Para pagar :", "Zaplatit :", "Zaplatit :"}},
    {15,
     {"Nr konta :", "Account :", "Bankverbindung :", "Numero du compte :", "n. di c/c :",
      "Bankverbindung :", "Número de cuenta :", "Císlo úctu :", "Císlo úctu :"}},
    {16,
     {"Przygotowal i wystawił", "Seller <signature>", "Verkäufer <unterschrift>", "",
      "Redatto e rilasciato da", "Ausgestellt von", "Preparó y publicó",
      "Podpis vystavovatele faktury", "Pripravené a vydané"}},
    {17,
     {"Strona [Page#] z [TotalPages#]", "Page [Page#] / [TotalPages#]",
      "Seite [Page#] / [TotalPages#]", "Page [Page#] / [TotalPages#]",
      "Pagina [Page#] / [TotalPages#]", "Seite [Page#] / [TotalPages#]",
      "Página [Page#] de [TotalPages#]", "Strana [Page#] z [TotalPages#]",
      "Strana [Page#] z [TotalPages#]"}},
    {19,
     {"ORYGINAŁ", "ORIGINAL", "ORIGINAL", "ORIGINAL", "ORIGINALE", "ORIGINAL", "ORIGINAL",
      "ORIGINAL", "ORIGINAL"}},
    {20, {"KOPIA", "COPY", "KOPIE", "COPIE", "COPIA", "KOPIE", "COPIA", "COPY", "COPY"}},
    {21,
     {"Osoba uprawniona do otrzymywania faktury", "Purchaser <signature>",
      "Käufer  <unterschrift>", "", "La persona deputata per ricevere la fattura", "datum",
      "La persona tiene derecho a recibir una factura", "Podpis příjemce faktury",
      "Osoba nárok na faktúru"}},
    {22, {"% VAT", "% VAT", "% MwST", "% TVA", "% IVA", "% MwST", "% IVA", "% DPH", "% DPH"}},
    {23, {"VAT", "VAT", "MwST", "TVA", "IVA", "MwST", "IVA", "DPH", "DPH"}},
    {24,
     {"Wartość netto", "Amount Net", "Gesamtpreis Net", "Valeur Net", "Valore netto",
      "Gesamtpreis Net", "Valor neto", "Hodnota Cistá", "Hodnota Cistá"}},
    {26, {"Wartość brutto", "Amount"}},
    {29,
     {"Sposób zapł. :", "Payment Terms :", "Zahlung :", "Paiement :", "Pagamento", "Zahlung :",
      "Forma de pago :", "Zpusob platby :", "Spôsob platby :"}},
    {30, {"dni", "days", "tage", "jours", "giorno", "tage", "días", "dnu", "dni"}},
    {31, {"Adres dostawy"}},
    {34,
     {"na dzień ", "until ", "bis ", "Echéance ", "al giorno ", "bis ", "por día ", "za den ",
      "za den "}},
    {35,
     {"Faktura VAT", "Invoice", "Rechnung", "Facture", "Fattura", "Rechnung", "IVA en factura",
      "Fakturu s DPH", "Faktúru s DPH"}},
    {36, {"Odbiorca"}},
    {40,
     {"Rabat", "Discount", "Discount", "Discount", "Sconto", "Discount", "Descuento\rPrecio sin",
      "Sleva\rCena bez", "Zlava\rCena bez"}},
    {42,
     {"Do rozliczenia podatku zobowiązany jest nabywca usługi.", "VAT to be settled by the Buyer",
      "MwSt vom Käufer beglichen werden", "La TVA doit etre réglée par l`acheteur",
      "IVA che deve essere risolta dal Committente", "MwSt vom Käufer beglichen werden",
      "Para dar cuenta de impuestos comprador tiene la obligación de servicio.",
      "Chcete-li v úvahu danové kupující je povinen službu.",
      "Ak chcete do úvahy danové kupujúci je povinný službu."}},
    {43,
     {"zapłacono", "paid", "bezahlt", "payés", "pagati", "bezahlt", "pagado", "placené",
      "platené"}},
    {44,
     {"     Zapłacono: <B>[zaplacono] [wa]</B>  Pozostało do zapłaty: <B>[dozaplaty] [wa]</B>",
      "     Paid: <B>[zaplacono] [wa]</B>  Left to pay: <B>[dozaplaty] [wa]</B>",
      "     Bezahlt: <B>[zaplacono] [wa]</B>  Left zu zahlen: <B>[dozaplaty] [wa]</B>",
      "     Payés: <B>[zaplacono] [wa]</B>  De gauche a payer: <B>[dozaplaty] [wa]</B>",
      "     Pagati: <B>[zaplacono] [wa]</B>  Da sinistra a pagare: <B>[dozaplaty] [wa]</B>",
      "     Bezahlt: <B>[zaplacono] [wa]</B>  Left zu zahlen: <B>[dozaplaty] [wa]</B>",
      "     Pagado: <B>[zaplacono] [wa]</B>  De izquierda a pagar: <B>[dozaplaty] [wa]</B>",
      "     Zaplaceno: <B>[zaplacono] [wa]</B>  Částka k úhradě: <B>[dozaplaty] [wa]</B>",
      "     Vyplatené: <B>[zaplacono] [wa]</B>  Ľavá platiť: <B>[dozaplaty] [wa]</B>"}},
    {46, {"Nr klienta"}},
    {48, {"Faktura Korygująca VAT"}},
    {49, {"Do Faktury VAT Nr : <b>[nrrej2]</b> z dnia <b>[zdnia]</b>"}},
    {50, {"Było"}},
    {51, {"Winno być"}},
    {52, {"Różnica"}},
};

}  // namespace

// Finds a caption without ever reporting an error: a bad language becomes Polish, a text left out
// becomes the Polish one, and an unknown entry becomes an empty string. PaymentTermText and the
// buyer blocks build on this and do not check the result.
QString InvoicePrintText(int language, int entry) {
    // This has to come before the table is read, because the value is used as an array index.
    // Language -1, for example, becomes 0. The upper bound is PrintLanguageMax, which must stay at
    // 8 or below to fit the nine texts of a row; raising it means widening the array too.
    const int lang = ClampPrintLanguage(language);
    // A plain search from the top, so the first row with the number wins and a second row with the
    // same number would have no effect.
    for (const auto& e : kEntries)
        if (e.number == entry) {
            // The test is for null and not for an empty text. Entry 26 in language 1 gives
            // "Amount", while in language 2 the pointer is null and "Wartość brutto" is printed.
            // Entry 21 in language 3 is an empty string and stays empty.
            const char* t = e.texts[size_t(lang)] ? e.texts[size_t(lang)] : e.texts[0];
            // The texts are stored as bytes and decoded as UTF-8 here, so the source must be kept
            // in that encoding or the accented letters come out wrong.
            return QString::fromUtf8(t);
        }
    // Reached for a number that no row has, such as 18; the caller then prints no caption.
    return {};
}

}  // namespace trovela
