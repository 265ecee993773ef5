/*
 * Turns the bytes of three kinds of file into rows for the import, without a database.
 * RafsoftLines decodes and splits the text, and the price, client and invoice readers then pick
 * their values by line or field position. The price and client readers add problems to the
 * caller's list and mostly go on to the next row, so one pass reports several; plans returned next
 * to problems are therefore incomplete. A plan holds an update row and an insert row, which is the
 * same values behind fixed starting ones.
 */
#include "exchange/foreign/RafsoftText.h"

#include <QDateTime>
#include <QStringDecoder>

#include "core/CodePages.h"
#include "core/Dates.h"
#include "core/Values.h"

namespace trovela {

namespace {

QString Cut(const QString& s, int n) { return VariantToStr(s).left(n); }

// A number of the file: empty is 0; anything else must read as a number.
bool FileNumber(const QString& text, double* out) {
    // The output is set to 0 before parsing, so it holds a defined value even when the text is
    // refused. Blanks alone count as empty.
    const QString t = text.trimmed();
    *out = 0;
    if (t.isEmpty()) return true;
    const std::optional<double> d = ParseTypedNumber(t);
    if (!d) return false;
    *out = *d;
    return true;
}

// Drops punctuation and blanks so that two spellings of a number meet: "526-000-12-46" and
// "5260001246" give one key, while "PL5260001246" stays a different one.
QString NipKey(const QString& nip) {
    QString out;
    for (QChar c : nip)
        if (c.isLetterOrNumber()) out += c.toUpper();
    return out;
}

}  // namespace

// The prefixes keep a short name made of digits apart from a tax number. An empty number with the
// name " Abc " gives "A:ABC"; a number of punctuation alone also falls back to the name.
QString RafsoftClientKey(const QString& nip, const QString& alias) {
    const QString digits = NipKey(nip);
    return digits.isEmpty() ? "A:" + alias.trimmed().toUpper() : "N:" + digits;
}

QStringList RafsoftLines(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One invalid sequence makes the whole file be decoded again from its bytes, so a text never
    // mixes the two encodings.
    if (utf8.hasError()) text = FromWindows1250(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // CR LF has to go first: replacing single CRs earlier would turn it into two line ends and
    // shift every later position.
    text.replace("\r\n", "\n").replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // Just one empty line is removed, because blank lines inside a record count as positions. An
    // empty file splits into one empty line and so ends as no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// ---- Cennik.dat --------------------------------------------------------------------------------

QList<ForeignPlan> RafsoftPricePlans(const QByteArray& bytes, QStringList* problems,
                                     QSet<QString>* units, QSet<QString>* groups) {
    const QStringList lines = RafsoftLines(bytes);
    const QString today = TodayText();
    QList<ForeignPlan> plans;
    QHash<QString, int> seen;
    // Rounds up so that an incomplete last record is visited and reported: 28 lines give 2
    // records, 29 give 3, none give 0.
    const int records = int((lines.size() + 13) / 14);
    for (int r = 0; r < records; ++r) {
        const int first = r * 14;
        const int number = r + 1;
        const QString where = "Rekord " + QString::number(number) + " (wiersz " +
                              QString::number(first + 1) + ")";
        if (first + 14 > lines.size()) {
            // The file ends inside the record: its last lines are missing, and with them the
            // prices of the card; the file is refused, nothing is written.
            *problems << where + ": plik kończy się w środku rekordu (jest " +
                                QString::number(lines.size() - first) + " z 14 wierszy)";
            break;
        }
        // Counts from 1 within the record: line(1) of the second record is lines[14]. It relies on
        // the length check above.
        auto line = [&](int n) { return lines[first + n - 1]; };
        double cn1, cn2, cn3, cb1, cb2, cb3;
        bool ok = true;
        const int priceLines[6] = {3, 7, 8, 12, 13, 14};
        double* prices[6] = {&cn1, &cn2, &cn3, &cb1, &cb2, &cb3};
        // No break on a bad price, so a record reports all its bad prices at once.
        for (int k = 0; k < 6; ++k)
            if (!FileNumber(line(priceLines[k]), prices[k])) {
                *problems << where + ", wiersz " + QString::number(first + priceLines[k]) +
                                    ": „" + line(priceLines[k]).trimmed() + "” nie jest ceną";
                ok = false;
            }
        if (!ok) continue;
        const QString name = Cut(line(1), 255);
        QString code = Cut(line(6), 50).trimmed();
        if (code.isEmpty()) code = name.left(50).trimmed();
        if (code.isEmpty()) {
            *problems << where + ": brak kodu i nazwy towaru";
            continue;
        }
        // Upper case makes "ab1" and "AB1" the same goods, so the second one is reported as a
        // repeat.
        const QString key = code.toUpper();
        if (seen.contains(key)) {
            *problems << where + ": kod " + code + " powtarza się (rekord " +
                                QString::number(seen.value(key)) + ")";
            continue;
        }
        seen.insert(key, number);
        const QString label = Cut(line(5), 19).trimmed();
        QString rateText = label;
        // Cuts the closing sign off the label, so "23%" gives "23" and the rate 23; an empty label
        // stays empty.
        rateText.chop(1);
        const double rate = VariantToFloat(rateText);
        const QString unit = Cut(line(4), 10).trimmed(), group = Cut(line(10), 50).trimmed();
        const QString picture = line(11);
        Row values = {{"Nazw", name},  {"Pkw", Cut(line(2), 50)}, {"CN1", cn1},    {"JM", unit},
                      {"NVat", label}, {"Vat", rate},             {"Kod", code},   {"CN2", cn2},
                      {"CN3", cn3},    {"Gr", group},             {"Zd", picture}, {"CB1", cb1},
                      {"CB2", cb2},    {"CB3", cb3},              {"DZ", today},   {"Akt", "T"}};
        // Without a picture the row does not name AktZd at all, rather than setting it to another
        // value.
        if (!picture.isEmpty()) values.append(Row::value_type{"AktZd", "T"});
        ForeignPlan p;
        p.number = number;
        p.key = key;
        p.update = values;
        // These starting values are put in the insert row alone; the update row names none of
        // them.
        p.insert = Row{{"ID", "x"}, {"TU", "T"}, {"NB", "N"}, {"WG", ""}, {"NA", ""},
                       {"Anul", "N"}, {"Wers", 0}} + values;
        plans << p;
        *units << unit;
        *groups << group;
    }
    return plans;
}

QList<ForeignPlan> RafsoftClientPlans(const QByteArray& bytes, QStringList* problems) {
    const QStringList lines = RafsoftLines(bytes);
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMddHHmm");
    QList<ForeignPlan> plans;
    QHash<QString, int> seen;
    // Starts at 1 to pass over the header; n + 1 is then the line's number in the file as a person
    // counts it.
    for (int n = 1; n < lines.size(); ++n) {
        const int number = n + 1;
        QStringList f = lines[n].split(u';');
        // Cut or padded to exactly 27 fields, so F(1) to F(27) below can't run past the list.
        // Fields 1 and 18 are not used.
        if (f.size() > 27) f = f.mid(0, 27);
        while (f.size() < 27) f << QString();
        auto F = [&](int i) { return f[i - 1]; };
        const QString where = "Wiersz " + QString::number(number);
        const QString nip = Cut(F(9), 30).trimmed();
        QString alias = Cut(F(2), 50).trimmed();
        // With no short name and no tax number the client becomes "IMPORT"; a second such line has
        // the same key and is refused as a repeat.
        if (alias.isEmpty()) alias = nip.isEmpty() ? QString("IMPORT") : nip.left(50);
        QString name = Cut(F(3), 150).trimmed();
        if (name.isEmpty()) name = nip.isEmpty() ? QString("IMPORT") : nip;
        double discount = 0;
        if (!FileNumber(F(26), &discount)) {
            *problems << where + ", pole 26 (rabat): „" + F(26).trimmed() + "” nie jest liczbą";
            continue;
        }
        const std::optional<qint64> days =
            F(27).trimmed().isEmpty() ? std::optional<qint64>(0) : ParseTypedWhole(F(27).trimmed());
        // An empty field was already taken as 0. The range also guarantees that the later
        // conversion to int loses nothing.
        if (!days || *days < 0 || *days > 9999) {
            *problems << where + ", pole 27 (dni): „" + F(27).trimmed() +
                                "” nie jest liczbą dni";
            continue;
        }
        QString note;
        if (!F(17).isEmpty()) note += F(17) + "\r\n";
        const char* labels[4] = {"Pesel: ", "Nr dowodu: ", "Data wydania: ", "Wydany przez: "};
        // Label i belongs to field 22 + i, and empty fields leave no line in the note.
        for (int i = 0; i < 4; ++i)
            if (!F(22 + i).isEmpty()) note += QString::fromUtf8(labels[i]) + F(22 + i) + "\r\n";
        const QString key = RafsoftClientKey(nip, alias);
        if (seen.contains(key)) {
            *problems << where + ": klient " + alias + " powtarza się (wiersz " +
                                QString::number(seen.value(key)) + ")";
            continue;
        }
        seen.insert(key, number);
        const Row values = {{"Alias", alias},
                            {"Nazw", name},
                            {"Ulic", Cut(F(4), 50)},
                            {"kodP", Cut(F(5), 6)},
                            {"Mias", Cut(F(6), 50)},
                            {"Kraj", Cut(F(7), 50)},
                            {"Osoba", Cut(F(8), 50)},
                            {"NIP", nip},
                            {"T1", Cut(F(10), 50)},
                            {"Reg", Cut(F(11), 30)},
                            {"T2", Cut(F(12), 50)},
                            {"Bank", Cut(F(13), 50)},
                            {"BankN", Cut(F(14), 50)},
                            {"mail", Cut(F(15), 50)},
                            {"WWW", Cut(F(16), 50)},
                            {"notk", note},
                            {"KUlic", VariantToStr(F(19))},
                            {"KKodP", VariantToStr(F(20))},
                            {"KMias", VariantToStr(F(21))},
                            {"Rab", discount},
                            {"Dni", int(*days)},
                            {"DZ", stamp},
                            {"Akt", "T"}};
        ForeignPlan p;
        p.number = number;
        p.key = key;
        p.update = values;
        p.insert = Row{{"ID", "x"},  {"Rodz", "o"}, {"REGPES", "0"}, {"jez", 0},
                       {"Tk", ""},   {"Datnw", ""}, {"LastW", ""},   {"refer", ""},
                       {"Zglo", ""}, {"DZr", ""},   {"Anul", "N"},   {"Wers", 0}} + values;
        plans << p;
    }
    return plans;
}

bool RafsoftInvoiceHeader(const QByteArray& bytes, QDate* date, QString* printed, QString* error) {
    const QStringList lines = RafsoftLines(bytes);
    // Guarantees the reads of lines[5] and lines[6] below.
    if (lines.size() < 7) {
        *error = "Plik faktury ma " + QString::number(lines.size()) +
                 " wierszy, a musi mieć co najmniej 7; nie zapisano faktury";
        return false;
    }
    const QString d = lines[6].trimmed();
    *date = QDate(d.mid(6, 4).toInt(), d.mid(3, 2).toInt(), d.left(2).toInt());
    // The date is cut by position, "14.05.2009" into 2009, 5, 14, and the separators are not
    // looked at. The length test is needed as well: "14.05.09" would give the year 9, which is a
    // valid QDate.
    if (d.size() < 10 || !date->isValid()) {
        *error = "Wiersz 7: „" + d + "” nie jest datą wystawienia; nie zapisano faktury";
        return false;
    }
    *printed = Cut(lines[5].trimmed(), 50);
    // The date has been stored by now, so the outputs count only when the result is true.
    if (printed->isEmpty()) {
        *error = "Wiersz 6: brak numeru faktury; nie zapisano faktury";
        return false;
    }
    return true;
}

}  // namespace trovela
