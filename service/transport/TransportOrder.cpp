#include "service/transport/TransportOrder.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "core/ColumnBounds.h"
#include "core/Dates.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "core/forms/SqlRowModel.h"
#include "database/Schema.h"
#include "database/SearchIndex.h"
#include "warehouse/StockNumbering.h"

namespace trovela {

namespace {

const QString kLive = QStringLiteral("T");  // compared with Anul <> ?

QString Stored(const QDate& d) { return DateToStoredText(d); }
QDate FromStored(const QString& s) { return QDate::fromString(s.left(8), "yyyyMMdd"); }

bool Fail(QString* error, const QString& text = {}) {
    if (error) *error = text.isEmpty() ? LastExecError : text;
    return false;
}

QString Escape(const QString& v) {
    QString e = v;
    return e.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}

QString Unescape(const QString& v) {
    QString e = v;
    return e.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
}

// The tags of one block, in the order they are written, with the field each holds.
struct TTagField {
    const char* tag;
    QString TTransportParty::*field;
};

const QList<TTagField>& RecipientTags() {
    static const QList<TTagField> t = {
        {"NIO", &TTransportParty::nip},      {"NIXO", &TTransportParty::nipx},
        {"NO", &TTransportParty::name},      {"KPO", &TTransportParty::postal},
        {"MO", &TTransportParty::city},      {"UO", &TTransportParty::street},
        {"EO", &TTransportParty::mail},      {"TO", &TTransportParty::phone},
        {"KRO", &TTransportParty::country}};
    return t;
}
const QList<TTagField>& ClientTags() {
    static const QList<TTagField> t = {
        {"NZL", &TTransportParty::name},     {"NIPXZL", &TTransportParty::nipx},
        {"NIPZL", &TTransportParty::nip},    {"KPZL", &TTransportParty::postal},
        {"MZL", &TTransportParty::city},     {"UZL", &TTransportParty::street}};
    return t;
}
QList<TTagField> PlaceTags(const char* s) {
    // AZ NZ KPZ MZ UZ KRZ GZ (and the same with D)
    static QList<QByteArray> names;  // keeps the tag texts alive
    QList<TTagField> t;
    const QList<std::pair<QByteArray, QString TTransportParty::*>> parts = {
        {"A", &TTransportParty::alias},  {"N", &TTransportParty::name},
        {"KP", &TTransportParty::postal}, {"M", &TTransportParty::city},
        {"U", &TTransportParty::street}, {"KR", &TTransportParty::country},
        {"G", &TTransportParty::hour}};
    for (const auto& [p, f] : parts) {
        const QByteArray name = p + s;
        int at = names.indexOf(name);
        if (at < 0) {
            names << name;
            at = int(names.size()) - 1;
        }
        t << TTagField{names[at].constData(), f};
    }
    return t;
}
const QList<TTagField>& LoadingTags() {
    static const QList<TTagField> t = PlaceTags("Z");
    return t;
}
const QList<TTagField>& DeliveryTags() {
    static const QList<TTagField> t = PlaceTags("D");
    return t;
}
const QList<TTagField>& CarrierTags() {
    static const QList<TTagField> t = {
        {"AP", &TTransportParty::alias},    {"NP", &TTransportParty::name},
        {"KPP", &TTransportParty::postal},  {"MP", &TTransportParty::city},
        {"UP", &TTransportParty::street},   {"TP", &TTransportParty::phone}};
    return t;
}

QString BlockText(const TTransportParty& p, const QList<TTagField>& tags) {
    QString s;
    for (const TTagField& t : tags) s += TransportTag(p.*(t.field), t.tag);
    return s;
}

void ReadBlock(const QString& inf, TTransportParty& p, const QList<TTagField>& tags) {
    for (const TTagField& t : tags) p.*(t.field) = TransportTagValue(inf, t.tag);
}

// The columns every save writes.
Row EveryRow(const TTransportOrder& o, const QString& senderId) {
    return {{"RejPAR", o.clientOrderNo},
            {"DSp", Stored(o.clientOrderDate)},
            {"Wart", RoundTo(2, o.value)},
            {"Wal", o.currency},
            {"WWart", RoundTo(2, o.carrierValue)},
            {"Reg", o.carrierCurrency},
            {"RejBOK", o.vehicle},
            {"RejOF", o.driver},
            {"RejZS", o.route},
            {"Dnext", Stored(o.rateDate)},
            {"Dpl", Stored(o.deliveryDate)},
            {"Tpl", Stored(o.loadDate)},
            {"Notk", TransportNotesText(o.notes, o.terms)},
            {"osWy", o.issuer},
            {"IDk", senderId},
            {"Alias", o.sender.alias},
            {"NIP", o.sender.nip},
            {"NIPx", o.sender.nipx},
            {"Nazw", o.sender.name},
            {"KodP", o.sender.postal},
            {"Mias", o.sender.city},
            {"Ulic", o.sender.street},
            {"Mail", o.sender.mail},
            {"kraj", o.sender.country},
            {"Nazw2", o.sender.phone},
            {"Odb", o.client.alias},
            {"AlOdb", o.recipient.alias},
            {"OW", o.carrier.alias},
            {"WSK", QString(o.outside ? "o" : "")},
            {"Inf", TransportInfText(o)},
            {"RejPRO", CargoDescriptions(o)},
            {"UZ", CurrentUserAlias},
            {"Akt", QString("T")}};
}

// The sender's client card: the one of the short name (cancelled cards count), else a new one.
bool ResolveSender(const TTransportOrder& o, QString& senderId, QString& error) {
    senderId = o.senderId;
    if (o.sender.alias.isEmpty()) return true;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT ID FROM " + Tab("klienci") + " WHERE Alias = ? ORDER BY ID",
                   {o.sender.alias})) {
        error = LastExecError;
        return false;
    }
    if (!ds.Eof()) {
        if (senderId.isEmpty()) senderId = ds.Str("ID");
        return true;
    }
    ds.Close();
    senderId = NewRecordId("K");
    if (!InsertRow("klienci", {{"ID", senderId},
                               {"Rodz", QString("o")},
                               {"Alias", o.sender.alias},
                               {"Nazw", o.sender.name},
                               {"NIP", o.sender.nip},
                               {"NIPx", o.sender.nipx},
                               {"Ulic", o.sender.street},
                               {"KodP", o.sender.postal},
                               {"Mias", o.sender.city},
                               {"Mail", o.sender.mail},
                               {"T1", o.sender.phone},
                               {"UZ", CurrentUserAlias},
                               {"DZ", NowStampText()},
                               {"Akt", QString("T")},
                               {"Anul", QString("N")},
                               {"Wers", 0}})) {
        error = LastExecError;
        return false;
    }
    return true;
}

}  // namespace

// ---- Tagged text

QString TransportTag(const QString& value, const QString& name) {
    return MakeTag(Escape(value), name);
}

QString TransportTagValue(const QString& inf, const QString& name) {
    return Unescape(GetTagValue(inf, name));
}

QString TransportInfText(const TTransportOrder& o) {
    TTransportParty recipient = o.recipient;
    recipient.nipx.clear();  // NIXO is always written empty
    QString s = BlockText(recipient, RecipientTags()) + BlockText(o.client, ClientTags()) +
                BlockText(o.loading, LoadingTags()) + BlockText(o.delivery, DeliveryTags()) +
                BlockText(o.carrier, CarrierTags());
    int n = 0;
    for (const TCargoLine& l : o.cargo) {
        if (l.description.isEmpty() || n == MaxCargoLines) continue;
        ++n;
        const QString k = QString::number(n);
        s += TransportTag(l.description, "0" + k) + TransportTag(l.quantity, "1" + k) +
             TransportTag(l.weight, "2" + k) + TransportTag(l.volume, "3" + k) +
             TransportTag(l.body, "4" + k) + TransportTag(l.packaging, "5" + k);
    }
    s += TransportTag(o.uwp, "UWP") + TransportTag(o.instructions, "INSTR");
    s += MakeFlagTag(o.cmr1, "C1") + MakeFlagTag(o.cmr17, "C17");
    return s;
}

void ReadTransportInf(const QString& inf, TTransportOrder& o) {
    ReadBlock(inf, o.recipient, RecipientTags());
    ReadBlock(inf, o.client, ClientTags());
    ReadBlock(inf, o.loading, LoadingTags());
    ReadBlock(inf, o.delivery, DeliveryTags());
    ReadBlock(inf, o.carrier, CarrierTags());
    o.cargo.clear();
    for (int n = 1; n <= MaxCargoLines; ++n) {
        const QString k = QString::number(n);
        TCargoLine l{TransportTagValue(inf, "0" + k), TransportTagValue(inf, "1" + k),
                     TransportTagValue(inf, "2" + k), TransportTagValue(inf, "3" + k),
                     TransportTagValue(inf, "4" + k), TransportTagValue(inf, "5" + k)};
        if (!l.description.isEmpty()) o.cargo << l;
    }
    o.uwp = TransportTagValue(inf, "UWP");
    o.instructions = TransportTagValue(inf, "INSTR");
    o.cmr1 = TransportTagValue(inf, "C1") != "N";
    o.cmr17 = TransportTagValue(inf, "C17") != "N";
}

QString CargoDescriptions(const TTransportOrder& o) {
    return o.cargo.value(0).description + " " + o.cargo.value(1).description;
}

QString TransportNotesText(const QString& notes, const QString& terms) {
    return TransportTag(notes, "NW") + TransportTag(terms, "NU");
}

// ---- Summary and route

QString TransportRouteName(const TTransportParty& loading, const TTransportParty& delivery) {
    return loading.city + "(" + loading.country + ")  " + delivery.city + "(" + delivery.country +
           ")";
}

QString ClientSummaryText(const TTransportOrder& o) {
    return o.client.alias + "\r" + o.client.city;
}

QString PartiesSummaryText(const TTransportOrder& o) {
    return o.sender.alias + "\r" + o.sender.city + "\r\r" + o.recipient.alias + "\r" +
           o.recipient.city;
}

QString RouteSummaryText(const TTransportOrder& o, bool withHours) {
    const auto day = [](const QDate& d) { return QLocale(QLocale::Polish).toString(d, "dd MMM"); };
    if (withHours)
        return day(o.loadDate) + " " + o.loading.hour + "  " + o.loading.city + " (" +
               o.loading.country + ")" + "\r\r" + day(o.deliveryDate) + " " + o.delivery.hour +
               "  " + o.delivery.city + " (" + o.delivery.country + ")";
    return day(o.loadDate) + "  " + o.loading.city + " (" + o.loading.country + ")" + "\r\r" +
           day(o.deliveryDate) + "  " + o.delivery.city + " (" + o.delivery.country + ")";
}

QString CargoSummaryText(const TTransportOrder& o) {
    const TCargoLine first = o.cargo.value(0), second = o.cargo.value(1);
    QString s = "<b>" + first.description + "</b>  " + first.body;
    if (!second.description.isEmpty())
        s += "\r<b>" + second.description + "</b>  " + second.body;
    return s + "\r" + "<font color=\"#660000\">" + o.vehicle + " " + o.driver + "</FONT>";
}

QString CarrierSummaryText(const TTransportOrder& o) {
    if (!o.outside) return "Zlecenie własne";
    return o.carrier.alias + "\r" + o.carrier.city + "\r" + FormatAmount(o.carrierValue) + " " +
           o.carrierCurrency;
}

QString SummaryRowText(int picture, const QString& label, const QString& text, bool route) {
    return "<IMG src=\"idx:" + QString::number(picture) + "\"> <b>" + label + "</b>\r" +
           (route ? "<FONT color=\"#000099\" size=\"8\">" : "<FONT size=8>") + text + "</FONT>";
}

// ---- Numbering, load and save

TTransportNumber NextTransportNumber(const QString& rej, const QDate& date) {
    const DocumentNumber n = MemberNextNumber(NumberingMember("ZLT"), rej, date);
    return {n.Nr, n.NrR, date.toString("yyyy"), date.toString("MM")};
}

bool TransportNumberCheck(const QString& rej, int nr, const QDate& date, const QString& ownId) {
    return NumberSequenceCheck(NumberingMember("ZLT"), rej, nr, date.toString("yyyy"),
                               date.toString("MM"), Stored(date), ownId, true);
}

std::optional<TTransportOrder> LoadTransportOrder(const QString& id) {
    LastExecError.clear();
    if (id.isEmpty()) return std::nullopt;
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("dok") + " WHERE ID = ?", {id})) return std::nullopt;
    if (ds.Eof()) return std::nullopt;
    TTransportOrder o;
    o.id = ds.Str("ID");
    o.rej = ds.Str("Rej");
    o.nr = int(ds.Int("Nr"));
    o.date = FromStored(ds.Str("Dwy"));
    o.nrR = ds.Str("NrR");
    o.status = ds.Str("status");
    o.clientOrderNo = ds.Str("RejPAR");
    o.clientOrderDate = FromStored(ds.Str("DSp"));
    o.value = VariantRound2(ds.Field("Wart"));
    o.currency = ds.Str("Wal");
    o.rateDate = FromStored(ds.Str("Dnext"));
    o.carrierValue = VariantRound2(ds.Field("WWart"));
    o.carrierCurrency = ds.Str("Reg");
    o.vehicle = ds.Str("RejBOK");
    o.driver = ds.Str("RejOF");
    o.route = ds.Str("RejZS");
    o.loadDate = FromStored(ds.Str("Tpl"));
    o.deliveryDate = FromStored(ds.Str("Dpl"));
    o.notes = TransportTagValue(ds.Str("Notk"), "NW");
    o.terms = TransportTagValue(ds.Str("Notk"), "NU");
    o.issuer = ds.Str("osWy");
    o.senderId = ds.Str("IDk");
    o.sender = {ds.Str("Alias"), ds.Str("Nazw"),  ds.Str("NIP"),  ds.Str("NIPx"),
                ds.Str("KodP"),  ds.Str("Mias"),  ds.Str("Ulic"), ds.Str("Mail"),
                ds.Str("Nazw2"), ds.Str("kraj"),  QString()};
    ReadTransportInf(ds.Str("Inf"), o);
    // The editor takes the client's and the carrier's short names from their own columns.
    o.client.alias = ds.Str("Odb");
    o.recipient.alias = ds.Str("AlOdb");
    o.carrier.alias = ds.Str("OW");
    o.outside = ds.Str("WSK") == "o";
    o.nrK = ds.Str("NrK");
    o.dwyK = ds.Str("DWyK");
    o.drozl = ds.Str("Drozl");
    o.paid = VariantRound2(ds.Field("Zap"));
    return o;
}

TTransportSaveResult SaveTransportOrder(const TTransportOrder& o, bool isNew) {
    TTransportSaveResult r;
    QString error;
    if (isNew) {
        QString senderId;
        const NumberedSave s = SaveMemberNumbered(
            NumberingMember("ZLT"), o.rej, o.date, o.nr, [&](const DocumentNumber& n) {
                error.clear();
                if (!ResolveSender(o, senderId, error)) return false;
                Row row{{"ID", o.id},          {"Typ", QString("ZLT")},  {"Anul", QString("N")},
                        {"Wers", 0},           {"Rej", n.Rej},           {"Nr", n.Nr},
                        {"Rok", n.Rok},        {"Mc", n.Mc},             {"NrR", n.NrR},
                        {"Dwy", Stored(o.date)}, {"status", QString("1")}, {"LOK", LocationNumber},
                        {"Zap", 0.0}};
                row << EveryRow(o, senderId);
                if (!InsertRow("dok", row)) {
                    error = LastExecError;
                    return false;
                }
                r.nrR = n.NrR;
                r.nr = n.Nr;
                return true;
            });
        if (!s.ok) {
            r.error = !error.isEmpty() ? error : s.error;
            return r;
        }
        r.senderId = senderId;
        r.ok = true;
        return r;
    }
    Transaction tx;
    TDataSet ds;
    if (!tx.Started() ||
        !OpenQuery(ds, "SELECT NrR, Nr, Zap FROM " + Tab("dok") + " WHERE ID = ?", {o.id})) {
        r.error = LastExecError;
        return r;
    }
    if (ds.Eof()) {
        r.error = "Nie znaleziono zlecenia";
        return r;
    }
    r.nrR = ds.Str("NrR");
    r.nr = int(ds.Int("Nr"));
    ds.Close();
    QString senderId;
    if (!ResolveSender(o, senderId, error) ||
        !UpdateRowById("dok", EveryRow(o, senderId), o.id) ||
        !ExecSql("UPDATE " + Tab("dok") + " SET Zap = 0 WHERE ID = ? AND Zap IS NULL", {o.id}) ||
        !tx.Commit()) {
        r.error = error.isEmpty() ? LastExecError : error;
        return r;
    }
    r.senderId = senderId;
    r.ok = true;
    return r;
}

// ---- The list's operations

bool SetTransportStatus(const QString& id, const QString& status, QString* error) {
    if (id.isEmpty()) return false;
    if (!UpdateRowById("dok", {{"status", status}, {"Akt", QString("T")}}, id)) return Fail(error);
    return true;
}

bool RecordTransportPayment(const QString& id, double amount, QString* error) {
    if (id.isEmpty()) return false;
    const QString problem = NumberProblem(amount, "Kwota");
    if (!problem.isEmpty()) return Fail(error, problem);
    if (!ExecSql("UPDATE " + Tab("dok") +
                     " SET Zap = ROUND(COALESCE(Zap, 0) + ?, 2), Akt = 'T' WHERE ID = ? AND Typ = 'ZLT'",
                 {RoundTo(2, amount), id}))
        return Fail(error);
    return true;
}

bool DeleteTransportOrder(const QString& id, QString* error) {
    if (id.isEmpty()) return false;
    Transaction tx;
    if (!tx.Started() ||
        !UpdateRows("dok", {{"Anul", QString("T")}, {"Akt", QString("T")}}, "ID = ? AND Anul <> ?",
                    {id, kLive}) ||
        !ExecSql("DELETE FROM " + Tab("dok") + " WHERE ID = ? AND Wers = 0", {id}) || !tx.Commit())
        return Fail(error);
    return true;
}

std::optional<TTransportCarrier> FindCarrier(const QString& alias) {
    TDataSet ds;
    if (alias.isEmpty() ||
        !OpenQuery(ds,
                   "SELECT ID, Alias, Nazw, Mias, KodP, Ulic, T1, T2, Tk FROM " + Tab("klienci") +
                       " WHERE Alias = ? AND Anul <> ? ORDER BY ID",
                   {alias, kLive}) ||
        ds.Eof())
        return std::nullopt;
    return TTransportCarrier{ds.Str("ID"),   ds.Str("Alias"), VariantToStrApos(ds.Field("Nazw")),
                             ds.Str("Mias"), ds.Str("KodP"),  ds.Str("Ulic"),
                             ds.Str("T1") + " " + ds.Str("T2") + " " + ds.Str("Tk")};
}

bool HandToCarrier(const QString& id, const QString& alias, const TTransportCarrier& carrier,
                   double value, const QString& currency, QString* error) {
    if (id.isEmpty()) return false;
    const QString problem = NumberProblem(value, "Wartość");
    if (!problem.isEmpty()) return Fail(error, problem);
    Transaction tx;
    TDataSet ds;
    if (!tx.Started() ||
        !OpenQuery(ds, "SELECT Inf FROM " + Tab("dok") + " WHERE ID = ?", {id}))
        return Fail(error);
    if (ds.Eof()) return Fail(error, "Nie znaleziono zlecenia");
    QString inf = ds.Str("Inf");
    ds.Close();
    for (const auto& [tag, v] : {std::pair{"NP", carrier.name}, std::pair{"MP", carrier.city},
                                 std::pair{"KPP", carrier.postal}, std::pair{"UP", carrier.street},
                                 std::pair{"TP", carrier.phones}}) {
        const QString t = tag;
        inf = ReplaceBetween(inf, Escape(v), "<" + t + ">", "</" + t + ">");
    }
    if (!UpdateRowById("dok",
                       {{"WSK", QString("o")},
                        {"OW", alias},
                        {"Inf", inf},
                        {"WWart", RoundTo(2, value)},
                        {"Reg", currency},
                        {"Akt", QString("T")}},
                       id) ||
        !tx.Commit())
        return Fail(error);
    return true;
}

// ---- Invoicing

TTransportRate TransportRate(const QString& currency, const QString& date) {
    TTransportRate r;
    TDataSet ds;
    if (!OpenQuery(ds,
                   "SELECT TOP 1 Ks, Tabl, Data FROM kursy WHERE SW = ? AND Data <= ? AND "
                   "Anul <> ? ORDER BY Data DESC",
                   {currency, date, kLive}) ||
        ds.Eof())
        return r;
    r.found = true;
    r.rate = VariantRound4(ds.Field("Ks"));
    r.table = ds.Str("Tabl");
    r.date = ds.Str("Data");
    return r;
}

QString TransportInvoiceLine(const QString& route) {
    QString s = "Usługa transportowa";
    if (!route.isEmpty()) s += " na trasie " + route;
    return s;
}

QString TransportInvoiceTags(const TTransportInvoiceLine& l) {
    return MakeTag(l.description, "POZ") + MakeTag(l.rateText, "KU") + MakeTag(l.rateDate, "DKU") +
           MakeTag(l.currency, "WAL") + MakeTag(l.table, "NBP") + MakeTag(l.pkwiu, "PKW") +
           MakeTag(l.vat, "SV") + MakeTag(l.valueText, "WA") + MakeTag(l.seenNrK, "NRK");
}

std::optional<double> InvertedRate(double rate) {
    if (RoundTo(4, rate) == 0) return std::nullopt;
    return RoundTo(4, 1.0 / rate);
}

// ---- The list

namespace {

// A character's other forms: the characters whose upper case (the database's UPPER, the full
// mapping) differs from them, by the first character of that upper case, each with the whole
// upper case (two or three characters for a ligature or a sharp s).
using TUpperForms = QHash<char32_t, QList<std::pair<char32_t, std::u32string>>>;

QString OneCharacter(char32_t c) { return QStringView(QChar::fromUcs4(c)).toString(); }

const TUpperForms& UpperForms() {
    static const TUpperForms forms = [] {
        TUpperForms h;
        // No character beyond these has a case of its own.
        for (char32_t c = 0; c < 0x20000; ++c) {
            if (c >= 0xD800 && c < 0xE000) continue;
            if (QChar::toUpper(c) == c && !QChar::isLower(c) && !QChar::isTitleCase(c)) continue;
            const QList<uint> upper = OneCharacter(c).toUpper().toUcs4();
            if (upper.isEmpty() || (upper.size() == 1 && upper.first() == c)) continue;
            h[upper.first()].append({c, std::u32string(upper.begin(), upper.end())});
        }
        return h;
    }();
    return forms;
}

// The greatest value of the column among the rows of the condition whose upper case begins with
// the upper case of the text, sought by seeks of the column's index: the forms each character of
// the text may take are tried from the greatest, the values beginning with the form passed at one
// seek when there are none, and the greatest of them taken when its upper case begins with the
// text (the values of a greater form are all greater than those of a lesser one). An empty value
// when none does; nothing when the seeks ran out first.
class TGreatestStartingWith {
  public:
    TGreatestStartingWith(const QString& fromWhere, const QString& column, const QString& text)
        : fromWhere_(fromWhere), column_(column), upper_(text.toUpper()) {
        const QList<uint> u = upper_.toUcs4();
        text_.assign(u.begin(), u.end());
    }
    std::optional<QString> Value() {
        QString found;
        return Seek({}, 0, found) == Outcome::OutOfSeeks ? std::nullopt : std::optional<QString>(found);
    }

  private:
    enum class Outcome { Found, None, OutOfSeeks };
    static constexpr int Seeks = 64;

    // The forms of the text's character at `at`, greatest first, each with where the text goes on
    // after it (its end when the form's upper case runs beyond it).
    QList<std::pair<char32_t, size_t>> Forms(size_t at) const {
        QList<std::pair<char32_t, size_t>> forms;
        const char32_t c = text_[at];
        const QList<uint> own = OneCharacter(c).toUpper().toUcs4();
        if (own.size() == 1 && own.first() == c) forms.append({c, at + 1});
        const std::u32string_view rest = std::u32string_view(text_).substr(at);
        for (const auto& [form, upper] : UpperForms().value(c)) {
            if (rest.starts_with(upper)) forms.append({form, at + upper.size()});
            else if (std::u32string_view(upper).starts_with(rest)) forms.append({form, text_.size()});
        }
        std::sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        return forms;
    }

    Outcome Seek(const QString& prefix, size_t at, QString& found) {
        for (const auto& [form, next] : Forms(at)) {
            if (++seeks_ > Seeks) return Outcome::OutOfSeeks;
            const QString from = prefix + OneCharacter(form);
            const QVariant greatest = QueryValue("SELECT MAX(" + column_ + ")" + fromWhere_ + " AND " + column_ +
                                                     " >= ? AND " + column_ + " < ?",
                                                 {from, PrefixRangeEnd(from)});
            if (!greatest.isValid()) return Outcome::OutOfSeeks;  // failed: no bound
            if (greatest.isNull()) continue;
            if (greatest.toString().toUpper().startsWith(upper_)) {
                found = greatest.toString();
                return Outcome::Found;
            }
            if (next >= text_.size()) continue;
            const Outcome deeper = Seek(from, next, found);
            if (deeper != Outcome::None) return deeper;
        }
        return Outcome::None;
    }

    QString fromWhere_, column_, upper_;
    std::u32string text_;
    int seeks_ = 0;
};

}  // namespace

QString TransportSearchColumn(int page) {
    static const char* columns[] = {"NrR", "RejPAR", "Odb", "RejPRO", "Alias"};
    return columns[std::clamp(page, 0, 4)];
}

TTransportListQuery TransportListQuery(int stateTab, int searchPage, const QString& text, qint64 few) {
    TTransportListQuery q;
    QString where = " WHERE Typ = 'ZLT' AND Anul <> 'T'";
    switch (stateTab) {
    case 0: where += " AND status = '1'"; break;
    case 1: where += " AND status = '2'"; break;
    case 2: where += " AND status = '3'"; break;
    // Amounts kept as doubles: a paid amount a hair below the value is paid in full.
    case 3: where += " AND COALESCE(Wart, 0) > COALESCE(Zap, 0) + 0.001"; break;
    default: break;
    }
    const QString column = TransportSearchColumn(searchPage);
    const QString stateWhere = where;  // the tab's orders, before the search
    if (!text.isEmpty()) {
        if (searchPage == 3) {
            where += " AND " + ContainsInOrderCI("dok_zt", column, text, q.params);
        } else {
            where += " AND " + StartsWithCI(column, text, q.params);
        }
    }
    QString from = SearchedTable("dok", where);
    // On the embedded database the number page takes one of two ways, by how many orders begin
    // with the text (counted in the number's search form index): a few are read by that index and
    // sorted, more are read down the list's own order index, where a page comes without every
    // match sorted. The caption's count is the matches counted up to its cap.
    if (searchPage == 0 && !text.isEmpty() && DialectOfTag(0) == SqlDialect::SQLite) {
        const QString upperIndex = LiveIndexName("dok", {"UPPER(NrR)"});
        const QString orderIndex = LiveIndexName("dok", {"Typ", "NrR", "ID", "Anul"});
        if (!upperIndex.isEmpty() && !orderIndex.isEmpty()) {
            // Each match counted in the search form index is an order's row read for its kind
            // and state: up to the few first, and up to the cap only where no cheaper count is had.
            const auto countByUpper = [=](qint64 upTo) {
                QVariantList p = q.params;
                p << upTo + 1;
                return QueryValue("SELECT COUNT(*) FROM (SELECT 1 FROM " + from + " INDEXED BY " + upperIndex +
                                      where + " LIMIT ?) c",
                                  p);
            };
            const qint64 cap = std::max(few, CaptionCountCap);
            const QVariant n = countByUpper(few < cap ? few : cap);
            if (n.isValid()) {
                q.counted = n.toLongLong();
                from += " INDEXED BY " + (q.counted <= few ? upperIndex : orderIndex);
            }
            if (n.isValid() && q.counted > few) {
                // Down the list's order only between the greatest number of the kind beginning
                // with the text and the least one can be (not from the kind's greatest number).
                const std::optional<QString> greatest =
                    TGreatestStartingWith(" FROM " + Tab("dok") + " WHERE Typ = 'ZLT'", column, text).Value();
                if (greatest && !greatest->isEmpty()) {
                    where += " AND " + column + " <= ?";
                    q.params << *greatest;
                }
                const QString least = LeastCaseVariant(text);
                if (!least.isEmpty()) {
                    where += " AND " + column + " >= ?";
                    q.params << least;
                }
                if (few < cap) {
                    // Where the greatest number begins with the least one, itself the text in
                    // upper case, every number between the two begins with it too (and so does its
                    // upper case): the matches are the orders of the tab numbered between them,
                    // counted in the order index alone (no order's row read on the tab of every
                    // order).
                    const QString upper = text.toUpper();
                    QVariant counted;
                    if (greatest && !least.isEmpty() && least == upper && upper.toUpper() == upper &&
                        greatest->startsWith(least))
                        counted = QueryValue("SELECT COUNT(*) FROM (SELECT 1 FROM " + Tab("dok") + " INDEXED BY " +
                                                 orderIndex + stateWhere + " AND " + column + " >= ? AND " +
                                                 column + " <= ? LIMIT ?) c",
                                             {least, *greatest, cap + 1});
                    else
                        counted = countByUpper(cap);
                    q.counted = counted.isValid() ? counted.toLongLong() : -1;
                }
            }
        }
    }
    // The fields the list's columns and the boxes below it show (of an order's some ninety), so
    // that a page reads no others.
    q.sql = "SELECT ID, status, WSK, NrR, RejPAR, Wart, Zap, Wal, Odb, Tpl, Dpl, RejPRO, RejZS, RejBOK, RejOF, NrK, "
            "Drozl, Alias, OW, AlOdb, Mail, Nazw, Nazw2, Mias, Ulic, Inf FROM " +
            from + where;
    // The client's short name is a long text: the order is taken from its first characters.
    const QString order = searchPage == 2 ? "Odb" : column;
    q.sql += " ORDER BY " + order + (searchPage == 0 ? " DESC, ID DESC" : ", ID");
    return q;
}

QString TransportListDate(const QString& stored) {
    if (stored.size() != 8) return {};
    // Two cells of every row painted: the digits read as they stand, where the date parser
    // costs some microseconds a cell; any other text as the parser reads it.
    int digits[8] = {};
    bool plain = true;
    for (int i = 0; i < 8 && plain; ++i) {
        const char16_t c = stored.at(i).unicode();
        plain = c >= u'0' && c <= u'9';
        digits[i] = c - u'0';
    }
    const QDate d = plain ? QDate(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3],
                                  digits[4] * 10 + digits[5], digits[6] * 10 + digits[7])
                          : FromStored(stored);
    if (!d.isValid()) return {};
    return stored.mid(6, 2) + " " + MonthAbbrev(d.month());
}

}  // namespace trovela
