#include "exchange/foreign/RafsoftFiles.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QStringDecoder>

#include "core/CodePages.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Values.h"

namespace trovela {

namespace {

QString Cut(const QString& s, int n) { return VariantToStr(s).left(n); }

// A number of the file: empty is 0; anything else must read as a number.
bool FileNumber(const QString& text, double* out) {
    const QString t = text.trimmed();
    *out = 0;
    if (t.isEmpty()) return true;
    const std::optional<double> d = ParseTypedNumber(t);
    if (!d) return false;
    *out = *d;
    return true;
}

QString NipKey(const QString& nip) {
    QString out;
    for (QChar c : nip)
        if (c.isLetterOrNumber()) out += c.toUpper();
    return out;
}

bool EnsureEntries(const QString& kind, const QSet<QString>& values, QString* error) {
    for (const QString& v : values) {
        if (v.trimmed().isEmpty() || !Fkontrol) continue;
        if (!Fkontrol->EnsureDictionaryEntry(kind, v)) {
            *error = LastExecError;
            return false;
        }
    }
    return true;
}

}  // namespace

QStringList RafsoftLines(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = FromWindows1250(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    text.replace("\r\n", "\n").replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// ---- Cennik.dat --------------------------------------------------------------------------------

CardImportOutcome ImportRafsoftPriceList(const QByteArray& bytes, const ForeignProgress& progress) {
    CardImportOutcome out;
    const QStringList lines = RafsoftLines(bytes);
    const QString today = TodayText();
    QList<ForeignPlan> plans;
    QHash<QString, int> seen;
    QSet<QString> units, groups;
    const int records = int((lines.size() + 13) / 14);
    for (int r = 0; r < records; ++r) {
        const int first = r * 14;
        const int number = r + 1;
        const QString where = "Rekord " + QString::number(number) + " (wiersz " +
                              QString::number(first + 1) + ")";
        if (first + 14 > lines.size()) {
            // The file ends inside the record: its last lines are missing, and with them the
            // prices of the card; the file is refused, nothing is written.
            out.problems << where + ": plik kończy się w środku rekordu (jest " +
                                QString::number(lines.size() - first) + " z 14 wierszy)";
            break;
        }
        auto line = [&](int n) { return lines[first + n - 1]; };
        double cn1, cn2, cn3, cb1, cb2, cb3;
        bool ok = true;
        const int priceLines[6] = {3, 7, 8, 12, 13, 14};
        double* prices[6] = {&cn1, &cn2, &cn3, &cb1, &cb2, &cb3};
        for (int k = 0; k < 6; ++k)
            if (!FileNumber(line(priceLines[k]), prices[k])) {
                out.problems << where + ", wiersz " + QString::number(first + priceLines[k]) +
                                    ": „" + line(priceLines[k]).trimmed() + "” nie jest ceną";
                ok = false;
            }
        if (!ok) continue;
        const QString name = Cut(line(1), 255);
        QString code = Cut(line(6), 50).trimmed();
        if (code.isEmpty()) code = name.left(50).trimmed();
        if (code.isEmpty()) {
            out.problems << where + ": brak kodu i nazwy towaru";
            continue;
        }
        const QString key = code.toUpper();
        if (seen.contains(key)) {
            out.problems << where + ": kod " + code + " powtarza się (rekord " +
                                QString::number(seen.value(key)) + ")";
            continue;
        }
        seen.insert(key, number);
        const QString label = Cut(line(5), 19).trimmed();
        QString rateText = label;
        rateText.chop(1);
        const double rate = VariantToFloat(rateText);
        const QString unit = Cut(line(4), 10).trimmed(), group = Cut(line(10), 50).trimmed();
        const QString picture = line(11);
        Row values = {{"Nazw", name},  {"Pkw", Cut(line(2), 50)}, {"CN1", cn1},    {"JM", unit},
                      {"NVat", label}, {"Vat", rate},             {"Kod", code},   {"CN2", cn2},
                      {"CN3", cn3},    {"Gr", group},             {"Zd", picture}, {"CB1", cb1},
                      {"CB2", cb2},    {"CB3", cb3},              {"DZ", today},   {"Akt", "T"}};
        if (!picture.isEmpty()) values.append(Row::value_type{"AktZd", "T"});
        ForeignPlan p;
        p.number = number;
        p.key = key;
        p.update = values;
        p.insert = Row{{"ID", "x"}, {"TU", "T"}, {"NB", "N"}, {"WG", ""}, {"NA", ""},
                       {"Anul", "N"}, {"Wers", 0}} + values;
        plans << p;
        units << unit;
        groups << group;
        if (r % 500 == 0 && !ForeignStep(progress, r, records, 0, 30)) return ForeignCancelled();
    }
    CheckForeignPlans("towary", plans, &out.problems);
    if (!out.problems.isEmpty()) return out;
    Transaction tx;
    ForeignKeys keys;
    QString error;
    if (!tx.Started() ||
        !LoadForeignKeys("SELECT ID, Kod FROM " + Tab("towary") +
                             " WHERE COALESCE(Anul, 'N') <> 'T' ORDER BY ID",
                         {}, [](const TDataSet& d) { return d.Str("Kod").toUpper(); }, &keys,
                         &error)) {
        out.error = "Wystąpił błąd " + (error.isEmpty() ? LastExecError : error);
        return out;
    }
    for (ForeignPlan& p : plans) p.insert[0].second = NewRecordId("TW");
    if (!WriteForeignPlans("towary", plans, keys, "ID", &out, progress, 30, 95)) return out;
    if (!EnsureEntries("JM", units, &error) || !EnsureEntries("GT", groups, &error)) {
        out.error = "Wystąpił błąd " + error + "\nNie zapisano żadnej pozycji";
        return out;
    }
    if (!ForeignStep(progress, 1, 1, 30, 100)) return ForeignCancelled();
    if (!tx.Commit()) {
        out.error = "Wystąpił błąd " + LastExecError + "\nNie zapisano żadnej pozycji";
        return out;
    }
    out.ok = true;
    return out;
}

// ---- firmy.lst ---------------------------------------------------------------------------------

CardImportOutcome ImportRafsoftClients(const QByteArray& bytes, const ForeignProgress& progress) {
    CardImportOutcome out;
    const QStringList lines = RafsoftLines(bytes);
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMddHHmm");
    QList<ForeignPlan> plans;
    QHash<QString, int> seen;
    for (int n = 1; n < lines.size(); ++n) {
        const int number = n + 1;
        QStringList f = lines[n].split(u';');
        if (f.size() > 27) f = f.mid(0, 27);
        while (f.size() < 27) f << QString();
        auto F = [&](int i) { return f[i - 1]; };
        const QString where = "Wiersz " + QString::number(number);
        const QString nip = Cut(F(9), 30).trimmed();
        QString alias = Cut(F(2), 50).trimmed();
        if (alias.isEmpty()) alias = nip.isEmpty() ? QString("IMPORT") : nip.left(50);
        QString name = Cut(F(3), 150).trimmed();
        if (name.isEmpty()) name = nip.isEmpty() ? QString("IMPORT") : nip;
        double discount = 0;
        if (!FileNumber(F(26), &discount)) {
            out.problems << where + ", pole 26 (rabat): „" + F(26).trimmed() + "” nie jest liczbą";
            continue;
        }
        const std::optional<qint64> days =
            F(27).trimmed().isEmpty() ? std::optional<qint64>(0) : ParseTypedWhole(F(27).trimmed());
        if (!days || *days < 0 || *days > 9999) {
            out.problems << where + ", pole 27 (dni): „" + F(27).trimmed() +
                                "” nie jest liczbą dni";
            continue;
        }
        QString note;
        if (!F(17).isEmpty()) note += F(17) + "\r\n";
        const char* labels[4] = {"Pesel: ", "Nr dowodu: ", "Data wydania: ", "Wydany przez: "};
        for (int i = 0; i < 4; ++i)
            if (!F(22 + i).isEmpty()) note += QString::fromUtf8(labels[i]) + F(22 + i) + "\r\n";
        const QString key = nip.isEmpty() ? "A:" + alias.toUpper() : "N:" + NipKey(nip);
        if (seen.contains(key)) {
            out.problems << where + ": klient " + alias + " powtarza się (wiersz " +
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
        if (n % 500 == 0 && !ForeignStep(progress, n, int(lines.size()), 0, 30))
            return ForeignCancelled();
    }
    CheckForeignPlans("klienci", plans, &out.problems);
    if (!out.problems.isEmpty()) return out;
    Transaction tx;
    ForeignKeys keys;
    QString error;
    const auto keyOf = [](const TDataSet& d) {
        const QString nip = NipKey(d.Str("NIP"));
        return nip.isEmpty() ? "A:" + d.Str("Alias").trimmed().toUpper() : "N:" + nip;
    };
    if (!tx.Started() ||
        !LoadForeignKeys("SELECT ID, NIP, Alias FROM " + Tab("klienci") +
                             " WHERE COALESCE(Anul, 'N') <> 'T' ORDER BY ID",
                         {}, keyOf, &keys, &error)) {
        out.error = "Wystąpił błąd " + (error.isEmpty() ? LastExecError : error);
        return out;
    }
    for (ForeignPlan& p : plans) p.insert[0].second = NewRecordId("IMP");
    if (!WriteForeignPlans("klienci", plans, keys, "ID", &out, progress, 30, 100)) return out;
    if (!tx.Commit()) {
        out.error = "Wystąpił błąd " + LastExecError + "\nNie zapisano żadnej pozycji";
        return out;
    }
    out.ok = true;
    return out;
}

// ---- faktura.fkt -------------------------------------------------------------------------------

CardImportOutcome ImportRafsoftInvoice(const QByteArray& bytes) {
    CardImportOutcome out;
    const QStringList lines = RafsoftLines(bytes);
    if (lines.size() < 7) {
        out.error = "Plik faktury ma " + QString::number(lines.size()) +
                    " wierszy, a musi mieć co najmniej 7; nie zapisano faktury";
        return out;
    }
    const QString d = lines[6].trimmed();
    const QDate date(d.mid(6, 4).toInt(), d.mid(3, 2).toInt(), d.left(2).toInt());
    if (d.size() < 10 || !date.isValid()) {
        out.error = "Wiersz 7: „" + d + "” nie jest datą wystawienia; nie zapisano faktury";
        return out;
    }
    const QString printed = Cut(lines[5].trimmed(), 50);
    if (printed.isEmpty()) {
        out.error = "Wiersz 6: brak numeru faktury; nie zapisano faktury";
        return out;
    }
    if (!Fkontrol) {
        out.error = "Brak połączenia z bazą danych";
        return out;
    }
    // A rerun finds the header by its printed number and keeps its number in the register.
    QString found;
    {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT ID FROM " + Tab("faktury") +
                               " WHERE Rej = 'FV' AND Typ = 'VAT' AND NrR = ? AND COALESCE(Anul, 'N') <> 'T'",
                       {printed})) {
            out.error = "Wystąpił błąd " + LastExecError;
            return out;
        }
        if (!ds.Eof()) found = ds.Str("ID");
    }
    const Row values = {{"NrR", printed}, {"Akt", "T"}, {"UZ", VariantToStr(CurrentUserAlias)}};
    if (!found.isEmpty()) {
        if (UpdateRowById("faktury", values, found) != 1) {
            out.error = "Wystąpił błąd " + LastExecError;
            return out;
        }
        out.updated = 1;
        out.ok = true;
        return out;
    }
    const NumberedSave s = Fkontrol->SaveNumberedDocument(
        "faktury", "FV", date, "SP", [&](const DocumentNumber& n) {
            Row row = {{"ID", NewRecordId("IMP")}, {"Typ", "VAT"}, {"Rej", n.Rej}, {"Nr", n.Nr},
                       {"Rok", n.Rok},  {"Mc", n.Mc},     {"Defn", ""},  {"Defni", 0},
                       {"NB", "N"},     {"LOK", LocationNumber}, {"przel", 1},
                       {"Anul", "N"},   {"Wers", 0}};
            return InsertRow("faktury", row + values) == 1;
        });
    if (!s) {
        out.error = "Wystąpił błąd " + s.error;
        return out;
    }
    out.inserted = 1;
    out.ok = true;
    return out;
}

}  // namespace trovela
