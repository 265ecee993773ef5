#pragma once
// Record identifiers, codes made from names, and the check digits of Polish tax numbers, bank
// accounts and EAN bar codes.
#include <QDateTime>
#include <QString>
#include <memory>

namespace trovela {

// A new text key: the prefix without blanks, ".", the current time as "yymmdd.hhnnss.zzz" and two
// random numbers below 254 as two upper-case hexadecimal digits each
// ("F.240131.142305.0871A3F"). Within one run no key is handed out twice: keys of the same
// millisecond differ in their random part, and the time never goes back (a clock set back, or
// the repeated hour when summer time ends, keeps the last time used until it has passed).
QString NewRecordId(const QString& prefix);

// The source of keys behind NewRecordId; tests and replays keep one of their own and give the
// time.
class TRecordIdSource {
  public:
    TRecordIdSource();
    ~TRecordIdSource();
    TRecordIdSource(const TRecordIdSource&) = delete;
    TRecordIdSource& operator=(const TRecordIdSource&) = delete;
    QString Next(const QString& prefix, const QDateTime& now);

  private:
    struct State;
    std::unique_ptr<State> d_;
};

// Two random numbers below 254 as four upper-case hexadecimal digits.
QString RandomHexSuffix();

// The ASCII letters and digits of the text; a result shorter than 5 characters gets
// RandomHexSuffix() appended; a text without any such character gives "A" + RandomHexSuffix().
QString MakeCode(const QString& text);
// The text with only ASCII letters, digits, blank, ".", "-" and "_" kept; when nothing is kept,
// "A" + RandomHexSuffix().
QString CleanFileName(const QString& text);

// Polish tax number: true when the text holds exactly 10 digits (other characters ignored) and the
// first nine weighted 6 5 7 2 3 4 5 6 7, summed modulo 11, equal the tenth. An empty text is
// invalid.
bool IsValidNip(const QString& text);

// The two check digits of a Polish account number (NRB) for its 24 digits after the check digits
// (blanks removed first): 98 - ((digits + "252100") mod 97), two digits; "" when the number is not
// 24 digits long.
QString NrbCheckDigits(const QString& digits24);
// IBAN check: blanks removed, "PL" put in front of a 26-digit number; true when the country code,
// check digits and account pass the remainder check (mod 97 gives 1).
bool IsValidIban(const QString& account);

// The EAN-13 check digit of 12 digits as one character: weights 1, 3, 1, 3 ... from the left,
// (10 - sum mod 10) mod 10; "" for a text that is not 12 digits.
QString Ean13CheckDigit(const QString& digits12);

}  // namespace trovela
