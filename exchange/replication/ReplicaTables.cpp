/*
 * Describes, as fixed data, each table the exchange replicates: its key, three groups of columns,
 * who wins a conflict, how a failed push is handled and, for some, a pull filter and progress
 * texts. The list is built once on first use, and lookups by name hand out pointers into it.
 * Separately, two functions rewrite a settings memo on its way out and on its way in, so that the
 * secret tags in it stay with each installation. Both take their tags from one helper, so the two
 * directions cover the same ones.
 */
#include "exchange/replication/ReplicaTables.h"

#include "core/Texts.h"

namespace trovela {

namespace {

// Splits at spaces and drops empty parts, so doubled or trailing spaces add no empty column name.
// Where a list runs over several literals, the compiler joins them with nothing between: without
// the space after "iNET" in towary, "iNET" and "Dwaz" would become the single column "iNETDwaz".
QStringList Cols(const char* list) {
    return QString::fromLatin1(list).split(' ', Qt::SkipEmptyParts);
}

QList<ReplicaTable> MakeTables() {
    using C = ReplicaConflict;
    using F = ReplicaPushFailure;
    using P = ReplicaPullFilter;
    // The entries are filled by position, so the three column groups must keep their order, and an
    // empty group still needs its {}.
    QList<ReplicaTable> t;
    t.append({"defs", "ID", Cols("Pole Pole2 Nazw Nazw2 Nazw3 Nazw4 Wsk"), Cols("N1 N2"),
              Cols("F1 F2"), C::ServerWins, F::ReportAndGoOn});
    t.append({"towary", "ID",
              Cols("MAG Kod Nazw TU NVat JM Alias NB RoCN Pkw Kat Pr Gr WG NA Wal Walw OstR iNET "
                   "Dwaz Op1 Op2 Wa1 Wa2 zID Opis Zd AktZd DW DZ UZ"),
              Cols("stVAT"),
              Cols("Vat Cz CzB Cd CN1 CN2 CN3 CN4 CB1 CB2 CB3 CB4 na1 na2 na3 na4 BO PZ RO STAN "
                   "Rez Obr smin smax Waga WagaB"),
              C::ServerWins, F::SkipSilently});
    t.append({"klienci", "ID",
              Cols("IDz Alias Hasl Nazw Nazw2 Ulic kodP Mias NIPx NIP Reg Rodz OsU REGPES Ceg t1 t2 "
                   "tk mail WWW notk Bank BankN Swift IDplat Gr Fp osoba KAdr KMias KUlic KKodP GG "
                   "RR Datnw LastW ksk Kat ks refer AdrD UZ DZ DZr Zglo"),
              Cols("Stat Dni Cen pkt jez"), Cols("Rab Obr Zal Wasp Obsp Zasp Waza Zaza"),
              C::ServerWins, F::ReportAndGoOn, P::ClientsOfLevel});
    // Local wins here, as in wizyty, ewid and plmc; the other tables let the server win. The key
    // is spelled "id" here, "IDw" in wizyty and "IDe" in ewid, so code must take it from the entry
    // and not assume "ID".
    t.append({"bok", "id",
              Cols("doid id2 Ro alias data Tem nrr rej rok mc stat wyk wazn RF RejDok IdDok Datd "
                   "datazp dataz opis rea dla os refer IDk NIP nazw nazw2 mias ulic kodp T1 mail "
                   "ceg IDpl Profi uz Datc"),
              Cols("nr lok"), {}, C::LocalWins, F::ReportAndGoOn});
    // P::None is written out only because the two progress texts come after it by position.
    t.append({"zams", "ID",
              Cols("Ro Alias NIP Rej Rok Mc NrR DWy Data NB Wal Os Nazw Nazw2 KodP Mias Ulic T1 Mail "
                   "Fak DFak FakZ DFakZ Prz Opis Term Plat Tekst Notk UW Zam DZam Ceg Oswy OW UZ "
                   "isV IDk WarDo AdrDo"),
              Cols("Stan Nr przel LOK REGPES"), Cols("N0 Wart WWart Kurs N0r Wartr PrRab Zap"),
              C::ServerWins, F::ProblemsEntry, P::None, "Czytanie ZAMS ", "Wysłanie ZAMS "});
    t.append({"zamsy", "ID", Cols("IDf NrR Ro Rodz Mag Kod Nazw JM NVat NB Opis UZ"),
              Cols("Poz VAT LOK"), Cols("il CN CB Cz Cena PrRab"), C::ServerWins,
              F::ProblemsEntry, P::None, "Czytanie ZAMSY ", "Wysłanie ZAMSY "});
    t.append({"dok", "ID",
              Cols("Typ IDk RejPAR RejWZ RejBOK RejOF RejZS RejPRO Alias Alodb Odb Gr Rej Rok Mc "
                   "NrR DWy DSp Fp Tpl Dpl NB status Bank BankN BankS NrK DWyK WSK Wal NIPx NIP Reg "
                   "Nazw Nazw2 Kodp Mias Ulic AdrK Dnext WarDo AdrDo Defn Drozl zasob Inf Notk OsWy "
                   "OsOd OW UZ"),
              Cols("Nr Dni przel Cen Defni LOK"),
              Cols("N0 N1 N2 N3 N4 V1 V2 V4 Wart Zap Przedp Koszt Rab PrRab WWart Kurs kwzat"),
              C::ServerWins, F::ReportAndGoOn});
    t.append({"zakupy", "ID",
              Cols("Typ KI IDk Alias Rej Rok Mc NrR Dwy Fak Dfa Tpl Dpl NB NVAT3 Wal Dkurs DkursD "
                   "NrK DWyK RejBOK RejZZ RejVWE NIPx NIP Nazw Nazw2 Kodp Mias Ulic AdrK Defn Notk "
                   "OW UZ"),
              Cols("Nr Defni LOK"),
              Cols("N0 N1 N2 N3 V1 V2 V3 VAT3 Clo Wart Zap Rozl Kurs KursD"), C::ServerWins,
              F::ProblemsEntry, P::None, "", "ZAK "});
    t.append({"faktury", "ID",
              Cols("Typ IDk RejPAR RejWZ Alias Alodb Odb Gr Rej Rok Mc NrR DWy DSp Fp Tpl Dpl NB "
                   "status Bank BankN BankS NrK DWyK WSK Wal RejBOK RejOF RejZS RejPRO RejVKO NIPx "
                   "NIP Reg Nazw Nazw2 Kodp Mias Ulic AdrK Dnext WarDo AdrDo Defn Drozl zasob Inf "
                   "Notk OsWy OsOd OW UZ"),
              Cols("Nr Dni przel Cen Defni LOK"),
              Cols("N0 N1 N2 N3 N4 V1 V2 V4 Wart Zap Przedp Koszt Rab PrRab WWart Kurs KoszVM "
                   "kwzat"),
              C::ServerWins, F::StopPass});
    t.append({"spec", "ID",
              Cols("Typ TU PR NrR IDf IDwz IDpar Data Alias Mag Kod Nazw JM NB NVat PKW Kat Gr Wal "
                   "KA Op1 Op2 Wa1 Wa2 UZ"),
              Cols("Poz stVAT przel LOK"), Cols("il CN CB Cena Cz VAT PrRab kurs Waga"),
              C::ServerWins, F::StopPass});
    t.append({"wizyty", "IDw",
              Cols("IDo IDu IDf zID Aliask Aliasf Dwiz Dzap Rodz Ktor Opis Profi Ceg Gr Gro Imik "
                   "Nazk Mias Ulic Kodp Kat Pot Sta Spe Odd Typa Prep Wska IDt IDt2 IDt3 IDt4 Typa2 "
                   "Prep2 Wska2 Typa3 Prep3 Wska3 Typa4 Prep4 Wska4 Datc Odgo Dogo Datnw NA IDpl "
                   "Ceg2 Cel UZ"),
              Cols("Czas Frek"), {}, C::LocalWins, F::ReportAndGoOn, P::OwnVisits});
    t.append({"ewid", "IDe",
              Cols("IDzzs IDo UZ IDu IDp IDw Ceg Kier Ro Co Nr Data Okaz Fakt Opis Str1 Str2 Str3 "
                   "Str4 Str5 Str6 Str7 Pacz NA Profi"),
              Cols("il ik iz N1 N2 N3 N4"), Cols("ce"), C::LocalWins, F::StopPass});
    t.append({"plmc", "ID",
              Cols("UZ IDk IDp IDw Typ Tgt Data Odgo Alias NaIm Mias Ulic Prof Notk Ceg Datc Tem "
                   "Profi Os Kodp Nazw"),
              {}, {}, C::LocalWins, F::StopPass, P::OwnPlans});
    return t;
}

}  // namespace

// The static local is built on the first call and never changed afterwards, so references and
// pointers into it stay valid until the program's static objects are destroyed.
const QList<ReplicaTable>& ReplicaTables() {
    static const QList<ReplicaTable> tables = MakeTables();
    return tables;
}

// Ignores case, so "ZAMS" finds "zams". An unknown name gives nullptr, which the caller must
// check.
const ReplicaTable* FindReplicaTable(const QString& name) {
    for (const ReplicaTable& t : ReplicaTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

const QStringList& LocalOnlySettingKeys() {
    static const QStringList keys = {"NETHASLO"};
    return keys;
}

namespace {

// The tags of settings memos that hold secrets.
QStringList SecretTagsOf(const QString& pole) {
    // The name is matched without regard to case. Any other setting gets an empty list, so both
    // memo functions below return its memo unchanged.
    if (pole.compare("PSKLEP", Qt::CaseInsensitive) == 0) return {"HAS", "KEY"};
    return {};
}

}  // namespace

// Works on a copy, so the caller's memo keeps its secrets.
QString SettingMemoForPeer(const QString& pole, const QString& memo) {
    QString out = memo;
    // Only a tag already in the memo is given the empty value; a memo without it does not gain
    // one.
    for (const QString& tag : SecretTagsOf(pole))
        if (out.contains("<" + tag + ">", Qt::CaseInsensitive)) out = AppendTag(out, tag, {});
    return out;
}

// Starts from the received memo and puts this installation's own secret values over it, so a
// peer's blanked tags do not wipe them.
QString SettingMemoReceived(const QString& pole, const QString& received, const QString& own) {
    QString out = received;
    for (const QString& tag : SecretTagsOf(pole)) {
        const QString mine = GetTagValue(own, tag);
        // The second condition covers a received tag with no own value: for PSKLEP, a received KEY
        // with none here is still set, to empty, so the peer's value is not taken over. A tag
        // missing or empty here and absent from the received memo is left out.
        if (!mine.isEmpty() || out.contains("<" + tag + ">", Qt::CaseInsensitive))
            out = AppendTag(out, tag, mine);
    }
    return out;
}

}  // namespace trovela
