/*
 * Builds the table of record kinds once from compact word lists, then uses it in both directions.
 * On export a row and its kind become the key attributes and the child elements. On import the co
 * attribute picks the kind, the key attribute identifies the row, and the elements become typed
 * values by column. Both directions walk the same element list, so the order and spelling in the
 * lists decide the file's layout and what is read back. The table is the only state kept between
 * calls.
 */
#include "exchange/import/ExchangeXml.h"

#include <QStringList>

#include "core/Values.h"

namespace trovela {

namespace {

// A kind's elements from two lists: the written one, each element with its form after ":"
// (2 two decimals, 4 four decimals, q quantity, s short; none: text), and the read ones, split
// into texts, whole numbers and numbers. "element>column" names a column other than the element.
XmlKindDef Kind(XmlRecordKind kind, const char* co, const char* table, const char* written,
                const char* texts, const char* wholes, const char* numbers) {
    XmlKindDef d{kind, co, table, {}};
    QHash<QString, ExchangeRead> reads;
    // Notes how an element is read. The lists are matched by the element's exact spelling, and
    // insert replaces an earlier entry, so a name put in two lists takes the reading of the later
    // one: texts, then wholes, then numbers.
    auto note = [&](const char* list, ExchangeRead how) {
        for (const QString& e : QString(list).split(' ', Qt::SkipEmptyParts)) reads.insert(e, how);
    };
    note(texts, ExchangeRead::Text);
    note(wholes, ExchangeRead::Int);
    note(numbers, ExchangeRead::Number);
    // Takes each word apart in two cuts, first at ":", then at ">". "N0:2" gives element and
    // column N0 with the amount form; "NVAT>NVat" gives element NVAT, column NVat and the text
    // form, as no ":" follows.
    for (const QString& item : QString(written).split(' ', Qt::SkipEmptyParts)) {
        QString name = item.section(':', 0, 0);
        const QString form = item.section(':', 1, 1);
        QString column = name;
        if (name.contains('>')) {
            column = name.section('>', 1, 1);
            name = name.section('>', 0, 0);
        }
        ExchangeForm f = ExchangeForm::Text;
        if (form == "2") f = ExchangeForm::Amount;
        else if (form == "4") f = ExchangeForm::Rate;
        else if (form == "q") f = ExchangeForm::Quantity;
        else if (form == "s") f = ExchangeForm::Short;
        // An element absent from the three read lists gets None and is written only, as ID is in
        // each kind. A name that stands in a read list but not in the written one never reaches
        // the definition.
        d.elements.append({name, column, f, reads.value(name, ExchangeRead::None), column.toLower()});
    }
    return d;
}

QList<XmlKindDef> MakeKinds() {
    using K = XmlRecordKind;
    // The kinds stand in the order of XmlRecordKind. The import writes what it still holds in this
    // order, so document headers go before their lines, and clients and goods come last.
    QList<XmlKindDef> out;
    out << Kind(K::Sales, "faktury", "faktury",
                "ID Typ IDk RejPAR RejWZ Alias Alodb Odb Gr Nr Rej Rok Mc NrR DWy DSp Fp Dni Tpl "
                "Dpl N0:2 N1:2 N2:2 N3:2 N4:2 V1:2 V2:2 V4:2 Wart:2 Zap:2 Przedp:2 Koszt:2 NB "
                "Rab:2 PrRab:2 status Bank BankN BankS NrK DWyK WSK WWart:2 Wal Kurs:4 przel "
                "KoszVM:2 RejBOK RejOF RejZS RejPRO RejVKO NIPx NIP Reg Nazw Nazw2 Kodp Mias Ulic "
                "AdrK Dnext Cen WarDo AdrDo Defn Defni Drozl zasob kwzat:2 Inf Notk OsWy OsOd OW "
                "UZ LOK Anul",
                "Typ IDk RejPAR RejWZ Alias Alodb Odb Gr Rej Rok Mc NrR DWy DSp Fp Tpl Dpl NB "
                "status Bank BankN BankS NrK DWyK WSK Wal RejBOK RejOF RejZS RejPRO RejVKO NIPx NIP "
                "Reg Nazw Nazw2 Kodp Mias Ulic AdrK Dnext WarDo AdrDo Defn Drozl zasob Inf Notk "
                "OsWy OsOd OW UZ Anul",
                "Nr Dni przel Cen Defni LOK",
                "N0 N1 N2 N3 N4 V1 V2 V4 Wart Zap Przedp Koszt Rab PrRab WWart Kurs KoszVM kwzat");
    out << Kind(K::Purchase, "zakupy", "zakupy",
                "ID Typ KI IDk Alias Nr Rej Rok Mc NrR DWy Fak Dfa Tpl Dpl NB N0:2 N1:2 N2:2 N3:2 "
                "V1:2 V2:2 V3:2 NVAT3:2 VAT3:2 Clo:2 Wart:2 Zap:2 Rozl:2 Wal Kurs:4 DKurs:4 "
                "KursD:4 DKursD:4 NrK DWyK:2 RejBOK RejZZ RejVWE NIPx NIP Nazw Nazw2 Kodp Mias Ulic "
                "AdrK Defn Defni Notk OW UZ LOK Anul",
                "Typ KI IDk Alias Rej Rok Mc NrR DWy Fak Dfa Tpl Dpl NB Wal NrK RejBOK RejZZ RejVWE "
                "NIPx NIP Nazw Nazw2 Kodp Mias Ulic AdrK Defn Notk OW UZ Anul",
                "Nr Defni LOK",
                "N0 N1 N2 N3 V1 V2 V3 NVAT3 VAT3 Clo Wart Zap Rozl Kurs DKurs KursD DKursD DWyK");
    out << Kind(K::Order, "zamowienia", "zams",
                "ID Ro Stan Nr Rej Rok Mc NrR DWy Data N0:2 N0r:2 Wart:2 Wartr:2 WWart:2 NB Wal "
                "Kurs:4 Przel IDk Alias NIPx NIP REGPES REG Kraj Nazw Nazw2 Kodp Mias Ulic T1 Mail "
                "Os Fak DFak FakZ DFakZ Zam DZam Prz Opis Term Plat Tekst Notk UW Ceg OsWy OW UZ "
                "LOK Zap:2 WarDo AdrDo isV zID zIDk DataL StatID StatNaz Op1 Op2 Wa1 Wa2 Defni "
                "Anul",
                "Ro Rej Rok Mc NrR DWy Data NB Wal IDk Alias NIPx NIP REG Nazw Nazw2 Kodp Mias Ulic "
                "Kraj T1 Mail Os Fak DFak FakZ DFakZ Zam DZam Prz Opis Term Plat Tekst Notk UW Ceg "
                "OsWy OW WarDo AdrDo isV zID zIDk DataL StatNaz Op1 Op2 Wa1 Wa2 UZ Anul",
                "Stan Nr REGPES StatID Defni LOK",
                "N0 N0r Wart Wartr WWart Zap Kurs Przel");
    out << Kind(K::Line, "spec", "spec",
                "ID Typ TU PR Poz NrR IDf IDwz IDpar Data Alias Mag Kod Nazw JM il:q CN:2 CB:2 "
                "Cena:2 Cz:2 NB NVat VAT:2 stVAT PrRab:2 PKW Kat Gr Wal kurs:4 przel KA Waga:q Op1 "
                "Op2 Wa1 Wa2 LOK UZ Anul",
                "Typ TU PR NrR IDf IDwz IDpar Data Alias Mag Kod Nazw JM NB NVat PKW Kat Gr Wal KA "
                "Op1 Op2 Wa1 Wa2 UZ Anul",
                "Poz stVAT przel LOK",
                "il CN CB Cena Cz VAT PrRab kurs Waga");
    out << Kind(K::OrderLine, "zamsy", "zamsy",
                "ID Ro Rodz Poz NrR IDf Mag Kod Nazw Opis JM VAT:s NVAT>NVat il:q CN:2 CB:2 Cena:2 "
                "Cz:2 NB PrRab:2 zID kurs:4 Wal LOK UZ DataL Anul",
                "IDf Ro Rodz NrR Mag Kod Nazw JM NB NVAT DataL Opis Wal zID UZ Anul",
                "Poz LOK",
                "il CN CB Cena Cz VAT PrRab kurs");
    // Hasl is written empty and never read: a client's password stays where it was set.
    out << Kind(K::Client, "klienci", "klienci",
                "ID IDz Alias Hasl Nazw Nazw2 Ulic kodP Mias NIPx NIP Reg Rodz Stat OsU REGPES Ceg "
                "t1 t2 tk mail WWW notk Bank BankN Swift IDplat Gr Fp Dni Cen Rab:2 osoba Obr:2 "
                "Zal:2 Wasp:2 Obsp:2 Zasp:2 Waza:2 Zaza:2 KAdr KMias KUlic KKodP GG RR Datnw LastW "
                "ksk pkt Kat keys>Ks refer jez AdrD UZ DZ DZr Zglo Anul",
                "IDz Alias Nazw Nazw2 Ulic kodP Mias NIPx NIP Reg Rodz OsU REGPES Ceg t1 t2 tk mail "
                "WWW notk Bank BankN Swift IDplat Gr Fp osoba KAdr KMias KUlic KKodP GG RR Datnw "
                "LastW ksk Kat keys refer AdrD UZ DZ DZr Zglo Anul",
                "Stat Dni Cen pkt jez",
                "Rab Obr Zal Wasp Obsp Zasp Waza Zaza");
    // The stock columns travel with the card but are never read back: stock is posted from the
    // lines of documents. ID, Kod and MAG are taken by the goods import itself.
    out << Kind(K::Goods, "towary", "towary",
                "ID MAG Kod Nazw TU Vat:2 NVat stVAT JM Alias NB RoCN Cz:2 CzB:2 Cd:2 CN1:2 CN2:2 "
                "CN3:2 CN4:2 CB1:2 CB2:2 CB3:2 CB4:2 na1:2 na2:2 na3:2 na4:2 Pkw Kat Pr Gr WG NA "
                "Wal Walw BO:q PZ:q RO:q STAN:q Rez:q OstR iNET Obr:2 smin:q smax:q Waga:q "
                "WagaB:q Dwaz Op1 Op2 Wa1 Wa2 zID Opis Zd AktZd DW DZ UZ Anul",
                "Nazw TU NVat JM Alias NB RoCN Pkw Kat Pr Gr WG NA Wal Walw OstR iNET Dwaz Op1 Op2 "
                "Wa1 Wa2 zID Opis Zd AktZd DW DZ UZ Anul",
                "stVAT",
                "Vat Cz CzB Cd CN1 CN2 CN3 CN4 CB1 CB2 CB3 CB4 na1 na2 na3 na4 Obr smin smax Waga "
                "WagaB");
    return out;
}

// Lines count as documents here too: they carry NrR beside ID in their attributes.
bool IsDocument(XmlRecordKind k) { return k != XmlRecordKind::Client && k != XmlRecordKind::Goods; }

}  // namespace

const QList<XmlKindDef>& ExchangeXmlKinds() {
    // Built at the first call and kept until the program ends, so pointers and references to a
    // definition, such as the def of XmlRecordValues, stay valid.
    static const QList<XmlKindDef> kinds = MakeKinds();
    return kinds;
}

const XmlKindDef& ExchangeXmlKind(XmlRecordKind kind) {
    for (const XmlKindDef& d : ExchangeXmlKinds())
        if (d.kind == kind) return d;
    // Reached only for a kind that MakeKinds does not list; all seven are listed now.
    return ExchangeXmlKinds().first();
}

const XmlKindDef* ExchangeXmlKindOfCo(const QString& co) {
    // Only the file's side is lower-cased, so the co names given in MakeKinds must be lower case
    // themselves. "Faktury" finds the sales kind; "faktury " with a trailing space finds none.
    const QString lower = co.toLower();
    for (const XmlKindDef& d : ExchangeXmlKinds())
        if (d.co == lower) return &d;
    return nullptr;
}

QList<std::pair<QString, QString>> ExchangeXmlAttributes(const XmlKindDef& def,
                                                         const QHash<QString, QVariant>& row) {
    if (def.kind == XmlRecordKind::Goods) {
        // Only the attribute turns an empty warehouse into "1". The MAG element made by
        // ExchangeXmlElements still carries the row's own value, and that is what a new row gets
        // on import.
        const QString mag = VariantToStr(row.value("mag"));
        return {{"Kod", VariantToStr(row.value("kod"))}, {"MAG", mag.isEmpty() ? QString("1") : mag}};
    }
    if (IsDocument(def.kind))
        return {{"ID", VariantToStr(row.value("id"))}, {"NrR", VariantToStr(row.value("nrr"))}};
    return {{"ID", VariantToStr(row.value("id"))}};
}

QList<std::pair<QString, QString>> ExchangeXmlElements(const XmlKindDef& def,
                                                       const QHash<QString, QVariant>& row) {
    QList<std::pair<QString, QString>> out;
    out.reserve(def.elements.size());
    const bool client = def.kind == XmlRecordKind::Client;
    for (const XmlElement& e : def.elements) {
        if (client && e.element == u"Hasl") {
            out.append({e.element, QString()});
            continue;
        }
        out.append({e.element, ExchangeValueText(row.value(e.key), e.form)});
    }
    return out;
}

XmlRecordValues ExchangeXmlValuesOf(const ExchangeFileRecord& rec) {
    XmlRecordValues out;
    // The result fills up in steps, and each early return leaves a state the caller can tell
    // apart: no def, then def without hasKey, then everything.
    const auto co = rec.attributes.constFind("co");
    if (co == rec.attributes.constEnd()) return out;
    out.def = ExchangeXmlKindOfCo(*co);
    if (!out.def) return out;
    const bool goods = out.def->kind == XmlRecordKind::Goods;
    const auto key = rec.attributes.constFind(goods ? "Kod" : "ID");
    if (key == rec.attributes.constEnd()) return out;
    // True also for an attribute that is present but empty; the importer tests the key for
    // emptiness itself.
    out.hasKey = true;
    out.key = VariantToStr(*key);
    if (goods) {
        // The attribute's warehouse serves to find an existing row, where "1" may stand for none;
        // the element values are what a new row is given.
        out.warehouse = VariantToStr(rec.attributes.value("MAG"));
        out.goodsId = VariantToStr(rec.Element("ID"));
        out.goodsCode = VariantToStr(rec.Element("Kod"));
        out.goodsWarehouse = VariantToStr(rec.Element("MAG"));
    }
    // One value is added for each element that is read, in the order of the definition, even when
    // the record lacks the element. The importer pairs these values with its list of columns by
    // position, so the same filter on None must be used in both places.
    for (const XmlElement& e : out.def->elements)
        if (e.read != ExchangeRead::None)
            out.values.append({e.column, ExchangeReadValue(rec.Element(e.element), e.read)});
    return out;
}

}  // namespace trovela
