// The declarative list of every table: name, scope, columns (name, type, size) and indexes.
// Text columns are T(name, characters), long texts M, whole numbers I, floating-point F;
// indexes Ix (plain) and Uq (unique) over their columns. Schema.h states the conventions;
// adding a column is one entry here and a step of CurrentSchemaVersion.
#include "database/Schema.h"

#include "core/Db.h"

namespace trovela {

namespace {
ColumnDef T(const char* name, int size) { return {name, ColType::Text, size}; }
ColumnDef M(const char* name) { return {name, ColType::Memo, 0}; }
ColumnDef I(const char* name) { return {name, ColType::Int, 0}; }
ColumnDef F(const char* name) { return {name, ColType::Float, 0}; }
IndexDef Ix(const QStringList& columns) { return {columns, false}; }
IndexDef Uq(const QStringList& columns) { return {columns, true}; }

// The scope comes from core's list of shared tables, the one that Tab() follows.
TableDef Table(const char* name, QList<ColumnDef> columns, QList<IndexDef> indexes = {},
               const char* key = "ID") {
    const TableScope scope = IsSharedTable(name) ? TableScope::Shared : TableScope::Firm;
    return {name, scope, std::move(columns), std::move(indexes), key};
}
}  // namespace

const QList<TableDef>& DeclaredTables() {
    static const QList<TableDef> tables = {
        Table("firmy",
              {T("ID", 80),    T("Alias", 20),  T("NS", 50),     T("Nazw", 50),  T("Nazw2", 150),
               T("Ulic", 50),  T("KodP", 6),    T("Mias", 30),   T("MiasW", 50), T("NIP", 13),
               T("NIPx", 13),  T("NIPVAT", 1),  T("Reg", 50),    T("T1", 20),    T("T2", 20),
               T("fax", 20),   T("GG", 20),     T("Mail", 50),   T("WWW", 50),   T("ODdz", 1),
               T("ODKodP", 6), T("ODMias", 30), T("ODUlic", 50), T("ODT1", 20),  T("ODT2", 20),
               T("NrWet", 20), T("Bank", 50),   T("BankN", 50),  T("Swift", 20), I("WersBaza"),
               T("Hasl", 50),  T("Akt", 1),     T("Anul", 1),    I("Wers"),      T("AdE", 50),
               T("UzE", 50),   T("HaE", 250),   T("SeE", 50),    T("AuE", 50),   I("PoE"),
               T("SSLE", 1),   T("Dom", 50),    T("UZ", 50)},
              {Uq({"Alias"}), Ix({"NS"})}),
        Table("kursy",
              {T("ID", 80), T("SW", 10), T("Data", 20), F("Ks"), F("Kza"), F("Ksp"), T("Tabl", 50),
               T("TablC", 20), T("Bank", 20), T("DatP", 20), T("Akt", 1), T("Anul", 1), I("Wers"),
               T("UZ", 50)},
              {Ix({"SW", "Data"})}),
        Table("defs",
              {T("ID", 80), T("Pole", 50), T("Pole2", 50), T("Nazw", 100), T("Nazw2", 250),
               T("Nazw3", 100), M("Nazw4"), F("N1"), F("N2"), F("F1"), F("F2"), T("Wsk", 1),
               T("Anul", 1), T("Akt", 1), I("Wers"), T("DataL", 50), T("UZ", 50)},
              {Ix({"Pole", "Nazw"}), Ix({"Pole", "Pole2"}), Ix({"Wers", "ID"}), Ix({"Akt"})}),
        Table("towary",
              {T("ID", 80),    T("sn", 250),  T("KK", 150),   T("NRy", 10),   F("pkt"),
               T("IDzam", 80), F("CzBO"),     T("lokm", 50),  T("JM2", 50),   T("Nazw2", 250),
               F("BO"),        F("PZ"),       F("RO"),        F("Rez"),       F("STAN"),
               T("Mag", 20),   T("Kod", 50),  T("Nazw", 255), M("Opis"),      T("TU", 1),
               T("WG", 1),     F("Vat"),      T("NVat", 20),  I("stVAT"),     T("JM", 10),
               T("Kat", 50),   T("Pkw", 100), T("Gr", 50),    T("Pr", 50),    F("Cz"),
               F("CzB"),       F("Cd"),       T("Wal", 3),    T("Walw", 3),   F("CN1"),
               F("CN2"),       F("CN3"),      F("CN4"),       F("CB1"),       F("CB2"),
               F("CB3"),       F("CB4"),      F("na1"),       F("na2"),       F("na3"),
               F("na4"),       T("RoCN", 10), F("smin"),      F("smax"),      F("Waga"),
               F("WagaB"),     T("zID", 80),  T("Dwaz", 50),  T("Zd", 250),   T("AktZd", 1),
               T("NA", 1),     T("iNET", 1),  T("OstR", 8),   T("DW", 20),    T("DZ", 20),
               F("Obr"),       T("Op1", 50),  T("Wa1", 50),   T("Op2", 50),   T("Wa2", 50),
               T("NB", 1),     T("UZ", 50),   I("nID"),       T("DataL", 50), T("Alias", 50),
               T("Akt", 1),    T("Anul", 1),  I("Wers")},
              {Uq({"Kod", "Mag"}), Ix({"IDzam"}), Ix({"TU"}), Ix({"KK"}), Ix({"iNET"}), Ix({"Wers", "ID"}),
               Ix({"Akt"}),
               // the lists by code, name and catalogue code, read down them a screenful at a time,
               // and a code's first card (Firebird, whose indexes carry no key after their
               // columns, sorted every card or walked the key's index)
               Ix({"Kod", "ID"}), Ix({"Nazw", "ID"}), Ix({"Kat", "ID"}),
               // the goods lists: a kind by name or code (the code's ending with the ID, as the
               // consigned goods' list orders by code, so that its page is read down it instead
               // of the whole code index walked past the other kinds), a group by name, the
               // count of a kind
               Ix({"TU", "Nazw"}), Ix({"TU", "Kod", "ID"}), Ix({"Gr", "Nazw"}), Ix({"TU", "Anul", "NA"}),
               // the list in the group order, read down it a screenful at a time instead of each
               // group's cards sorted by their IDs
               Ix({"Gr", "ID"}),
               // searches as the user types: "begins with" on the search forms; the rows of the
               // list by name before a located one, counted within the index
               Ix({"UPPER(Kod)"}), Ix({"UPPER(Nazw)"}), Ix({"UPPER(Kat)"}),
               Ix({"TU", "Nazw", "Anul", "NA"}), Ix({"Nazw", "TU", "Anul", "NA"}),
               // the template goods (WG "S") the invoice templates offer, in code order
               Ix({"WG", "Kod", "ID"}),
               // a kind's list by name, catalogue code or group read down its kind's part of the
               // order (as by code above), where a kind of few cards or none had every card of
               // the order's whole index read to be tested
               Ix({"TU", "Nazw", "ID"}), Ix({"TU", "Kat", "ID"}), Ix({"TU", "Gr", "ID"}),
               // the same for the register's finished products and templates by name and by
               // catalogue code
               Ix({"WG", "Nazw", "ID"}), Ix({"WG", "Kat", "ID"})}),
        Table("spec",
              {T("ID", 80),  T("IDf", 80),  T("IDpar", 80), T("Kod", 50),  F("il"),
               T("Typ", 10), T("PR", 1),    T("Mag", 20),   T("Data", 50), T("Alias", 50),
               T("NrR", 50), F("CN"),       F("CB"),        F("PrRab"),    F("Cz"),
               F("Kurs"),    T("IDwz", 80), T("sn", 50),    I("Poz"),      T("TU", 10),
               M("Nazw"),    T("JM", 20),   T("NB", 1),     F("VAT"),      T("NVat", 20),
               I("stVAT"),   F("Cena"),     T("PKW", 30),   T("Kat", 50),  T("Gr", 40),
               F("Waga"),    T("Op1", 50),  I("LOK"),       T("dwaz", 8),  T("Wal", 3),
               F("przel"),   T("UZ", 50),   T("KA", 1),     T("Wa1", 50),  T("Op2", 50),
               T("Wa2", 50), T("IDpz", 80), T("rejpz", 80), F("Ro"),       T("IDt", 80),
               T("Akt", 1),  T("Anul", 1),  I("Wers"),  T("IDzr", 80), F("ilzr")},
              // Every line written costs a write into each index: none is the leading part of
              // another (the document's lines are found by (IDf, …), the goods issue's by
              // (IDwz, IDpz), a card's by (Kod, PR, Data)); a period's rate labels are read from
              // the date's index alone. The document's lines in their order carry what the VAT
              // registers and statements sum of them (the cancelled mark, the rate's label and
              // percentage, the prices and the quantity): a period's documents' lines are summed
              // in that index alone instead of each line read from the table.
              {Ix({"IDpar"}), Ix({"IDzr"}), Ix({"UZ", "Akt"}),
               // a card's lines of a kind over a period (per warehouse or not), with what the
               // reorder analysis sums of them (the cancelled mark, the kind, the quantity): its
               // sums of every card read these indexes alone instead of each line from the table
               Ix({"Kod", "Mag", "PR", "Data", "Anul", "Typ", "il"}), Ix({"NrR"}), Ix({"IDf", "ID"}),
               Ix({"IDf", "IDwz", "Typ"}), Ix({"IDpz"}),
               Ix({"IDf", "Poz", "Anul", "NVat", "VAT", "CN", "CB", "il"}), Ix({"IDwz", "IDpz"}),
               Ix({"Typ", "Anul"}), Ix({"Data", "NVat", "Anul"}), Ix({"sn"}), Ix({"Kod", "NrR"}),
               Ix({"Wers", "ID"}), Ix({"Kod", "PR", "Data", "Anul", "Typ", "il"}),
               // the documents holding goods of a catalogue code
               Ix({"Kat"}),
               // the line editor's last prices of the goods, newest first, read in the index
               // alone (the card's lines were each read from the table and sorted)
               Ix({"Kod", "Data", "Typ", "Anul", "NrR", "Alias", "CN", "CB"})}),
        Table("faktury",
              {T("ID", 80),     T("Typ", 10),    T("Rej", 20),    T("NrR", 50),    I("Nr"),
               T("Rok", 4),     T("Mc", 2),      T("DWy", 20),    T("DSp", 20),    T("Tpl", 8),
               T("Dpl", 8),     F("Wart"),       F("Zap"),        T("Wal", 3),     F("Kurs"),
               T("Alias", 50),  T("NIP", 50),    T("Nazw", 200),  T("Nazw2", 240), T("Mias", 50),
               T("Ulic", 50),   T("Mail", 50),   T("Fp", 50),     I("Dni"),        F("PrRab"),
               T("IDk", 80),    T("RejPAR", 80), T("RejPRO", 80), T("NrK", 50),    T("UZ", 50),
               F("Koszt"),      F("N0"),         F("N1"),         F("N2"),         F("N3"),
               F("N4"),         T("RejBOK", 80), T("Alodb", 50),  M("Odb"),        T("BankN", 100),
               T("Bank", 100),  T("BankS", 50),  T("Gr", 50),     T("NIPx", 10),   T("Reg", 50),
               T("Kodp", 50),   T("Kraj", 50),   F("Rab"),        I("Cen"),        T("WarDo", 50),
               T("AdrDo", 150), T("WSK", 16),    F("V1"),         F("V2"),         F("V4"),
               F("Przedp"),     F("KoszVM"),     T("Drozl", 40),  T("RejOF", 80),  T("RejZS", 80),
               M("Notk"),       T("zasob", 50),  T("Dnext", 8),   T("RejVKO", 80), M("Inf"),
               T("OsWy", 50),   T("OsOd", 50),   T("OW", 50),     F("przel"),      T("NB", 1),
               I("Defni"),      T("Defn", 50),   F("WWart"),      I("LOK"),        T("status", 50),
               T("DWyK", 20),   T("RejWZ", 80),  T("IDno", 80),   F("kwzat"),      T("Akt", 1),
               I("iWez"),       T("Anul", 1),    I("Wers"),       T("AdrK", 50),   T("Tem", 80),
               T("kolo", 10)},
              {// the desktop's payments due by date, and the easy list's unpaid documents of a
               // period not due yet: the counts run in the index alone
               Ix({"Tpl", "Wart", "Zap", "Typ", "Anul", "DWy"}),
               Ix({"Rej", "Rok", "Nr"}),
               Ix({"IDk"}),
               Ix({"Alias"}),
               Ix({"Akt", "UZ"}),
               Ix({"Rej", "Rok", "Mc", "Nr"}),
               Ix({"NrK"}),
               Ix({"kwzat"}),
               Ix({"OW"}),
               Ix({"RejOF"}),
               Ix({"Defn"}),
               Ix({"IDk", "DWy"}),
               Ix({"DWy", "Rej", "Nr"}),
               Ix({"IDk", "Rej", "Rok", "Mc", "Nr"}),
               // the month's sales chart by the day of sale: its sums run in the index alone
               Ix({"DSp", "Typ", "Anul", "RejPAR", "Wart", "Zap", "Kurs", "przel"}),
               Ix({"Alias", "Tpl"}),
               Ix({"NrR", "Typ"}),
               Ix({"RejZS"}),
               Ix({"Typ", "DWy"}),
               Ix({"RejVKO"}),
               Ix({"Typ", "Rej", "Rok", "Nr"}),
               // the pro-forma and export lists by client (in their order, with the cancelled
               // mark, so that the rows before a far client are counted in the index alone) and
               // by the document made from them; the invoices a recurring definition issued for
               // a period
               Ix({"Typ", "Alias", "ID DESC", "Anul"}),
               Ix({"Typ", "RejPRO", "ID"}),
               Ix({"Typ", "DWy", "ID"}),
               // a kind's list in the register's order, newest number first, where the engine
               // reads a mixed order (the register's documents are not sorted for a page)
               Ix({"Typ", "Rej", "Rok DESC", "Mc DESC", "Nr DESC", "ID DESC"}),
               Ix({"RejOF", "Dnext"}),
               // the register's payment-state pages and its value search; the second also
               // carries what the easy list's totals of a period sum, so that they run in it
               Ix({"Typ", "DWy", "Tpl", "Wart", "Zap", "Anul"}),
               Ix({"DWy", "Tpl", "Wart", "Zap", "Typ", "Anul", "RejPAR", "Kurs", "przel"}),
               Ix({"Wart"}),
               Ix({"Wers", "ID"}),
               // the receipt links left NULL (by an import, a copy from another station or an
               // older program), given the empty text at the desktop's refresh: sought by the
               // upper form, which no statement over the link itself is planned by (MariaDB,
               // whose collation ignores case, keeps the link's own index)
               Ix({"UPPER(RejPAR)"}),
               // the settlement balances of the clients whose documents changed, summed per
               // client name ignoring case
               Ix({"UPPER(Alias)"}),
               // The register's own order, newest day first and within a day by register and
               // number from the last: its pages are read in order instead of each day's
               // documents sorted (the VAT registers read the dates the other way, by (DWy, Rej,
               // Nr)). It carries the payment columns, so that the payment-state pages, which
               // then walk it, test them without reading the table. One more entry per document
               // written (and per payment, as the index above), none per line; Firebird, whose
               // indexes run one way, sorts the mixed order whatever it has and makes none.
               Ix({"DWy DESC", "Rej", "Nr DESC", "ID", "Tpl", "Wart", "Zap", "Typ", "Anul"}),
               // the register's client order: its pages read down it, and the documents before a
               // far client found by the search from the start of the field counted in it alone,
               // with the period and the cancelled mark (one more entry per document written)
               Ix({"Alias", "DWy", "Anul", "ID"}),
               // the register's number order (register, then the newest year, month and number
               // first), with the period, the cancelled mark, the kind and the agent: its pages
               // read down it, and the documents before a far number counted in it a range at a
               // time, a kind's or an agent's tested in it; Firebird makes none (its indexes run
               // one way)
               Ix({"Rej", "Rok DESC", "Mc DESC", "Nr DESC", "ID", "DWy", "Anul", "Typ", "OW"}),
               // the search of a number from the start of the field, ignoring case: the documents
               // whose number begins with the text sought in it, not in the whole period
               Ix({"UPPER(NrR)"}),
               // the register's other orders (the tax number, the value, the due and paid dates,
               // the defined field, and the client column's name, town and post code), each with
               // the period, the cancelled mark, the kind and the agent: a picked order's first
               // page read down it, not the period's documents read and sorted, and the
               // documents before a far row counted in it; Firebird makes the mixed ones none
               Ix({"NIP", "ID", "DWy", "Anul", "Typ", "OW"}),
               Ix({"Wart DESC", "ID", "DWy", "Anul", "Typ", "OW"}),
               Ix({"Tpl DESC", "ID", "DWy", "Anul", "Typ", "OW"}),
               Ix({"Dpl DESC", "ID", "DWy", "Anul", "Typ", "OW"}),
               Ix({"Defn", "ID", "DWy", "Anul", "Typ", "OW"}),
               Ix({"Nazw", "DWy DESC", "ID", "Anul", "Typ", "OW"}),
               Ix({"Mias", "DWy DESC", "ID", "Anul", "Typ", "OW"}),
               Ix({"Kodp", "DWy DESC", "ID", "Anul", "Typ", "OW"}),
               // the easy list's order, newest day and number first: its pages are read in order
               // instead of the newest day's documents sorted for each page; with the payment
               // columns, so that a payment state's pages (the overdue ones past the documents not
               // due yet) test them in the index alone (all one way, as Firebird makes its indexes)
               Ix({"DWy DESC", "Nr DESC", "ID DESC", "Tpl DESC", "Wart DESC", "Zap DESC", "Typ DESC",
                   "Anul DESC"})}),
        Table(
            "zakupy",
            {T("ID", 80),     F("Wart"),      F("Zap"),        T("Tpl", 20),    T("Alias", 50),
             T("Fak", 50),    T("Wal", 3),    T("Dfa", 20),    T("Dwy", 20),    T("NrR", 50),
             T("Dpl", 20),    T("Fp", 50),    T("RejZZ", 80),  T("Defn", 50),   T("RejVWE", 80),
             T("Akt", 1),     T("NrK", 50),   T("DWyK", 20),   T("IDk", 80),    T("BankN", 100),
             T("Typ", 10),    T("NB", 1),     F("KursD"),      T("DKursD", 20), F("Kurs"),
             T("KI", 10),     T("Nazw", 200), T("Nazw2", 240), T("Ulic", 50),   T("Kodp", 50),
             T("Mias", 50),   T("NIP", 50),   T("NIPx", 10),   F("N0"),         F("N1"),
             F("N2"),         F("N3"),        F("V1"),         F("V2"),         F("V3"),
             T("NVAT3", 10),  T("Rej", 20),   I("Nr"),         F("Rozl"),       T("IDno", 80),
             T("Rok", 10),    T("Mc", 10),    F("VAT3"),       F("Clo"),        T("Dkurs", 20),
             T("RejBOK", 80), I("Defni"),     M("Notk"),       T("OW", 50),     T("UZ", 50),
             I("LOK"),        T("kosz", 50),  T("Anul", 1),    I("Wers"),       T("AdrK", 1),
             T("Mail", 50),   T("kraj", 50),
             // the units of the currency Kurs is quoted for (100 for HUF)
             F("przel")},
            {Ix({"RejVWE"}), Ix({"IDk"}), Ix({"NrR"}), Ix({"Fak"}), Ix({"KI", "Dwy"}),
             Ix({"Rej", "Nr"}), Ix({"RejZZ"}), Ix({"Rej", "Rok", "Nr"}),
             Ix({"Akt", "UZ"}), Ix({"Alias"}), Ix({"Wers", "ID"}), Ix({"Rej", "Rok", "Mc", "Nr"}),
             // the desktop's payments due by date: the count runs in the index alone
             Ix({"Tpl", "Wart", "Zap", "Anul"}),
             // the payment calendar's purchases of no paid amount, given 0 at each opening
             Ix({"Zap"}),
             // the register's value search and its order by value: one entry per document
             // written, none per line
             Ix({"Wart"}),
             // the period's documents by their day, with what the register's sums per currency
             // read of them (the cancelled mark, the currency, the value, the paid amount and the
             // due date): a month's or a year's sums are read in the index alone instead of each
             // document looked up in the table
             Ix({"Dwy", "Anul", "Wal", "Wart", "Zap", "Tpl"}),
             // the register's own order, newest day and number first: its pages are read in
             // order instead of each day's documents sorted (one way on every engine, so that
             // Firebird keeps it too); one more entry per document written, none per line; the
             // cancelled mark tested in it, so that the opening's counts of the period read the
             // index alone
             Ix({"Dwy DESC", "Nr DESC", "ID DESC", "Anul DESC"}),
             // the register's search by the beginning of the invoice number or the supplier,
             // ignoring case: the few purchases that begin with the text, sought without the rest
             Ix({"UPPER(Fak)"}), Ix({"UPPER(Alias)"})}),
        Table("fakturycyk",
              {T("ID", 80),    T("IDk", 80),    I("Nr"),         F("N0"),         F("N1"),
               F("N2"),        F("V1"),         T("BankN", 100), T("Dnext", 20),  T("Alias", 50),
               F("Wart"),      T("UZ", 50),     T("NrR", 50),    T("Typ", 10),    T("Rej", 20),
               T("NB", 1),     M("Inf"),        M("Notk"),       F("N4"),         F("V2"),
               F("Rab"),       T("Fp", 50),     I("Dni"),        T("Drozl", 40),  I("Defni"),
               T("Dpl", 20),   T("Dwy", 20),    T("Bank", 100),  T("BankS", 50),  T("WSK", 10),
               T("osWy", 50),  T("Nazw", 150),  T("Gr", 50),     T("RejPRO", 80), T("Akt", 1),
               T("Anul", 1),   I("Wers"),       T("RejPAR", 80), T("RejWZ", 80),  T("RejBOK", 80),
               T("RejOF", 80), T("RejZS", 80),  T("Alodb", 50),  T("Odb", 250),   T("Rok", 10),
               T("Mc", 10),    T("DSp", 20),    T("Tpl", 20),    F("N3"),         F("V4"),
               F("Zap"),       F("Przedp"),     F("Koszt"),      F("PrRab"),      T("status", 50),
               T("NrK", 50),   T("DWyK", 20),   F("WWart"),      T("Wal", 3),     F("Kurs"),
               I("przel"),     T("NIPx", 10),   T("NIP", 50),    T("Reg", 50),    T("Nazw2", 240),
               T("Kodp", 50),  T("Mias", 50),   T("Ulic", 50),   T("AdrK", 1),    I("Cen"),
               T("WarDo", 50), T("AdrDo", 200), T("Defn", 50),   T("zasob", 50),  F("kwzat"),
               T("OsOd", 50),  T("OW", 50),     I("LOK")},
              {Ix({"Nr", "Dnext"}), Ix({"IDk", "Nr"}), Ix({"Dwy"}), Ix({"Alias"}), Ix({"NrR"}),
               // the definitions list by last issue, register and client
               Ix({"Nr", "Dpl"}), Ix({"Nr", "Rej"}), Ix({"Nr", "Alias"}),
               Ix({"Wers", "ID"}), Ix({"Akt"}),
               // the definitions' count of the list's caption, read from the index alone
               Ix({"Nr", "Anul", "Drozl", "Dnext"})}),
        Table("zams",
              {T("ID", 80),     T("Data", 20),  T("Ro", 1),      I("Stan"),      T("Alias", 50),
               F("Wart"),       T("Wal", 3),    T("NrR", 50),    T("IDk", 80),   T("NIP", 50),
               T("NIPx", 5),    T("Nazw", 200), T("Nazw2", 240), T("KodP", 50),  T("Mias", 50),
               T("Ulic", 50),   T("Mail", 50),  T("Kraj", 50),   T("NB", 1),     T("OW", 50),
               F("PrRab"),      F("Kurs"),      T("Os", 50),     T("Fak", 40),   T("DFak", 20),
               I("Defni"),      T("isV", 50),   T("T1", 50),     T("Oswy", 100), M("Opis"),
               M("Plat"),       M("Term"),      M("Tekst"),      M("UW"),        T("DWy", 50),
               T("AdrDo", 250), F("Zap"),       T("Dpl", 8),     M("Notk"),      I("Nr"),
               T("Rej", 50),    T("Rok", 50),   T("Mc", 20),     F("N0"),        F("WWart"),
               I("przel"),      F("N0r"),       F("Wartr"),      T("FakZ", 40),  T("DFakZ", 20),
               T("Prz", 150),   T("Zam", 20),   T("DZam", 20),   T("Ceg", 50),   T("UZ", 50),
               I("LOK"),        T("WarDo", 50), T("Defn", 50),   I("REGPES"),    T("DataL", 50),
               T("Reg", 20),    T("zID", 80),   T("zIDk", 50),   I("Statid"),    T("StatNaz", 50),
               T("Op1", 50),    T("Op2", 50),   T("Wa1", 50),    T("Wa2", 50),   T("Anul", 1),
               T("Akt", 1),     I("Wers"),      T("IDodb", 80)},
              {// the desktop's orders in progress by date: the count runs in the index alone,
               // over the orders of the state only
               Ix({"Ro", "Stan", "Data", "Anul"}), Ix({"NrR"}), Ix({"Defn"}), Ix({"Ro", "DWy"}), Ix({"Alias"}),
               Ix({"DWy"}), Ix({"Stan"}), Ix({"IDk"}), Ix({"zID"}), Ix({"Rej", "Rok", "Nr"}),
               Ix({"Wers", "ID"}), Ix({"Rej", "Rok", "Mc", "Nr"}), Ix({"Akt", "UZ"}),
               Ix({"Ro", "Stan", "DWy"}), Ix({"Ro", "Os"}), Ix({"Ro", "OW"}), Ix({"Ro", "UZ"}),
               Ix({"Ro", "Mias"}), Ix({"Ro", "Data"}), Ix({"UPPER(NrR)"}), Ix({"UPPER(Alias)"}),
               Ix({"UPPER(Os)"}),
               // the lists' number order of a kind (the register, then the year and the number
               // newest first): their pages read down it in order, and the rows before a far row
               // counted and the first number beginning with the typed text sought in it alone,
               // with the conditions of the state tabs and the period (Firebird, whose indexes
               // run one way, sorts the mixed order and makes none)
               Ix({"Ro", "Rej", "Rok DESC", "Nr DESC", "ID", "Anul", "Stan", "DWy", "NrR"})}),
        Table(
            "klienci",
            {T("ID", 80),    T("Alias", 50),  T("mail", 80),  F("pkt"),        T("Gr", 50),
             T("LastW", 20), T("Datnw", 20),  T("Nazw", 200), T("Nazw2", 150), T("Rodz", 1),
             I("Stat"),      T("NIP", 50),    T("NIPx", 10),  T("Reg", 50),    T("REGPES", 1),
             T("RR", 250),   T("refer", 50),  T("Ulic", 50),  T("kodP", 20),   T("Mias", 50),
             T("KAdr", 1),   T("KUlic", 50),  T("KKodP", 6),  T("KMias", 50),  T("AdrD", 200),
             T("Kraj", 50),  T("T1", 50),     T("T2", 50),    T("Tk", 50),     T("GG", 50),
             T("WWW", 50),   T("Osoba", 100), T("OsU", 50),   T("Bank", 50),   T("BankN", 50),
             T("Hasl", 150), T("iNET", 1),    T("Fp", 50),    I("Dni"),        I("Cen"),
             F("Rab"),       T("blok", 5),    T("Ceg", 50),   T("OW", 50),     T("Kat", 5),
             T("Ks", 250),   M("notk"),       T("ksk", 13),   F("Wasp"),       F("Zasp"),
             F("Obr"),       T("DZr", 20),    T("DZ", 20),    T("UZ", 50),     T("IDz", 80),
             T("Swift", 50), T("IDplat", 80), F("Zal"),       F("Obsp"),       F("Waza"),
             F("Zaza"),      I("jez"),        T("Zglo", 50),  T("Tem", 80),    T("DataL", 50),
             T("kolo", 10),  I("nID"),        T("Log", 50),   T("Akt", 1),     T("Anul", 1),
             I("Wers"),      T("Atry", 1),    T("keys", 50),
             // the overdue part of the purchases (Zal holds that of the sales)
             F("ZaZal")},
            {// the lists by city, tax number and street, read down them a screenful at a time
             // (Firebird, whose indexes carry no key after their columns, sorted every card)
             Ix({"Mias", "ID"}), Ix({"NIP", "ID"}), Ix({"Ulic", "ID"}), Ix({"ksk"}),
             Ix({"OW"}), Ix({"IDz"}), Ix({"Wers", "ID"}), Ix({"Akt"}), Ix({"nID"}), Ix({"iNET"}),
             // the lists by name, and searches as the user types on the search forms; the names'
             // indexes end with the ID, as the lists' orders do, so that a list's first page is
             // read down them a screenful at a time instead of each page sorted; the aliases'
             // one carries the cancelled mark, so that the client boxes' list of every live
             // alias is read from it alone
             Ix({"Alias", "ID", "Anul"}), Ix({"Nazw", "ID"}), Ix({"UPPER(Alias)"}), Ix({"UPPER(Nazw)"}), Ix({"UPPER(NIP)"}),
             Ix({"UPPER(Mias)"}), Ix({"UPPER(Ulic)"}),
             // the settlements' orders by group and by the amount still to pay, largest first:
             // their pages are read down them instead of every client sorted (Firebird, whose
             // indexes run one way, sorts the mixed one and makes none); the group filter
             Ix({"Gr", "ID"}), Ix({"Zasp DESC", "ID"}),
             // the suppliers' settlements in each order: their pages and their count read the
             // suppliers alone, not every client past them
             Ix({"Rodz", "Alias", "ID"}), Ix({"Rodz", "Nazw", "ID"}), Ix({"Rodz", "Gr", "ID"}),
             // the clients whose interest due is not zero, cleared by a refresh of the balances
             // without reading the others
             Ix({"Obsp"}),
             // the sub-accounts list in account number order, a screenful at a time
             Ix({"BankN", "ID"}),
             // the short list's area and category orders: their pages read down them, and the
             // clients before a far one found by the search from the start of the field counted
             // in them alone, with the cancelled mark; the rows above a far client read back from
             // it down descending ones, which Firebird, whose indexes run one way, needs (it
             // sorted every client before the far one for them)
             Ix({"Ceg", "ID", "Anul"}), Ix({"Kat", "ID", "Anul"}), Ix({"Ceg DESC", "ID DESC"}),
             Ix({"Kat DESC", "ID DESC"})}),
        // The settlements' marks (receivables/SettlementMarks.h): a row per client key whose
        // documents or client card changed since the balances were last counted (Strona "S"
        // sales by client name, "Z" purchases by client ID), written by triggers, and the state
        // of each side's last count (Strona "#S", "#Z": K its day and issue-date bound), and
        // the row of a count writing its balances (Strona "!S", "!Z", never committed).
        Table("rozznaki", {T("ID", 80), T("Strona", 2), T("K", 80)}, {Ix({"Strona"})}),
        // The desktop's sums kept per day: of the sales documents by the issue day (ID) the
        // count of the documents, of the paid, unpaid and paid after their term, and the
        // totalled value and payments in the home currency, by the due day the count of the
        // payments due, by the day of sale the charted value and payments; by their due day the
        // purchases to pay, by their day the customer orders in progress. Triggers on the three
        // tables mark the days whose sums a write changed (Ro "W", "T", "S", "Z", "O" in that
        // order; Stan the reading that took the mark), a reading counts the marked days again;
        // the mark "#" tells that the sums hold every day. Beside the payments due the due days
        // keep what the payment calendar sums: the count (DN) and the rest to pay (DS) of the
        // unpaid documents, and of the purchases those paid up to a rounding difference (NU).
        Table("pulsumw", {T("ID", 20), I("N"), I("NZ"), I("NN"), I("NP"), F("WA"), F("ZA")}),
        Table("pulsumt", {T("ID", 20), I("N"), I("DN"), F("DS")}),
        Table("pulsums", {T("ID", 20), F("WA"), F("ZA")}),
        Table("pulsumz", {T("ID", 20), I("N"), I("DN"), F("DS"), I("NU")}),
        Table("pulsumo", {T("ID", 20), I("N")}),
        Table("pulznaki", {T("ID", 80), T("Ro", 1), T("Dz", 20), T("Stan", 40)},
              {Ix({"Stan", "Ro", "Dz"})}),
        Table("uzyt",
              {T("ID", 80), T("Alias", 20),  T("Hasl", 250), T("Lok", 50),   T("T1", 60),
               T("GG", 50), M("Info"),       T("Mail", 80),  T("Nazw", 255), T("Imie", 50),
               T("Mi", 50), T("UP", 1),      T("Prof", 50),  T("NA", 1),     T("TU", 1),
               M("Prawa"),  T("AliasD", 50), T("IDD", 80),   T("Ko", 50),    T("Ul", 50),
               T("Akt", 1), T("Anul", 1),    I("Wers"),      T("UZ", 50)},
              {Ix({"Alias"}), Ix({"Wers", "ID"}), Ix({"Akt"})}),
        Table("uzytak",
              {T("ID", 80), T("Alias", 50), T("Komp", 50), T("Akt", 1), T("Anul", 1), I("Wers"),
               T("UZ", 50)},
              {Ix({"Alias"})}),
        // How far each exchange has read each table of its peer (core/ExchangeMarks.h).
        Table("wymznaki", {T("ID", 80), T("Wym", 40), T("Tabela", 40), I("Wers"), T("Klucz", 80)},
              {Uq({"Wym", "Tabela"})}),
        Table("logfirmy",
              {I("ID"), T("Data", 14), T("Firma", 50), T("Uz", 50), T("akt", 1), T("anul", 1),
               I("wers")}),
        Table(
            "zrob",
            {T("ID", 80), T("Co", 240), T("Data", 8), T("DataP", 8), T("Nazw", 255), T("ID1", 80),
             T("UZ", 50), T("Akc", 50), I("Nr"), T("Te", 50), T("Akt", 1), T("Anul", 1), I("Wers")},
            {Ix({"DataP"}), Ix({"Co", "DataP"}), Ix({"Data"}), Ix({"ID1"})}),
        Table("kom",
              {T("ID", 80), T("DatO", 20), T("AlN", 50), M("Tekst"), T("Ro", 50), T("Anul", 1),
               T("DoID", 80), T("DatN", 20), T("AlO", 50), T("Alias", 50), T("IDo", 80), M("Opis"),
               T("Wazn", 10), T("Akt", 1), I("Wers"), T("UZ", 50)},
              {Ix({"DatO"})}),
        Table("ewid",
              {T("IDe", 80),   T("IDzzs", 80), T("Ro", 50),    T("IDp", 80),  T("IDo", 80),
               T("Okaz", 240), F("Ce"),        I("N1"),        I("N4"),       T("Data", 8),
               T("Str1", 50),  T("Str2", 50),  T("Str3", 50),  T("Str4", 50), T("Str5", 50),
               T("Alias", 50), M("Opis"),      T("UZ", 50),    T("IDu", 80),  T("IDw", 80),
               T("Ceg", 50),   T("Co", 240),   T("Str6", 50),  T("Str7", 50), T("Pacz", 50),
               T("Fakt", 50),  F("il"),        I("N2"),        I("N3"),       I("ik"),
               I("iz"),        T("Nr", 50),    T("Kier", 10),  T("Akt", 1),   T("Anul", 1),
               I("Wers"),      T("NA", 1),     T("Profi", 50), T("ID", 80)},
              {Ix({"IDzzs"}), Ix({"Ro", "IDu"}), Ix({"Ro", "UZ"}), Ix({"IDp"}),
               // a kind's days in order, the ledger's month counted, summed and read a page at a
               // time in it alone
               Ix({"Ro", "Data", "ik", "IDe", "Anul", "Str1", "Str2", "Str3", "Str4", "Str5", "Str6", "Str7"}),
               Ix({"Ro", "IDo"}), Ix({"Ro", "IDzzs"}), Ix({"Ro", "iz"}),
               Ix({"IDo"}), Ix({"UZ"}), Ix({"Wers", "IDe"}), Ix({"Akt"}),
               // the deposit register by client, registration number and telephone, in the
               // register's order to its key, with the state and the cancelled mark: a page is
               // read in order however many items share a value (those without a telephone); and
               // by item, searched anywhere in it (as the transport orders' cargo), the items from
               // the first holding the text counted and passed in the index alone
               Ix({"Ro", "Alias", "IDe", "Kier", "Anul"}), Ix({"Ro", "Okaz", "IDe", "Kier", "Anul"}),
               Ix({"Ro", "Nr", "IDe", "Kier", "Anul"}), Ix({"Ro", "Str2", "IDe", "Kier", "Anul"}),
               // the deposit register by number within a state: a far number's items before it
               // counted in the index alone, over the items of the state only (the returned ones,
               // which pile up over the years, not passed in the items in deposit), and a page
               // read in order from it
               Ix({"Ro", "Kier", "iz", "IDe", "Anul"})},
              "IDe"),
        Table("opc",
              {T("ID", 80), I("Nr"), T("Nopc", 50), T("Nwar", 50), T("DoID", 80), T("Kod", 50),
               T("Akt", 1), T("Anul", 1), I("Wers"), T("UZ", 50)},
              {Ix({"Kod"}), Ix({"Nr", "Nwar"})}),
        Table("plmc",
              {T("ID", 80),   T("Data", 8),   T("Alias", 50), T("Mias", 50), T("Ulic", 50),
               T("Os", 50),   T("Tem", 80),   T("UZ", 50),    T("IDk", 80),  T("IDp", 80),
               T("IDw", 80),  T("Typ", 1),    T("Tgt", 50),   T("Odgo", 10), T("NaIm", 50),
               T("Prof", 50), T("Notk", 250), T("Ceg", 50),   T("Datc", 10), T("Profi", 50),
               T("Kodp", 10), T("Nazw", 150), M("oss"),       T("Akt", 1),   T("Anul", 1),
               I("Wers")},
              {Ix({"UZ"}), Ix({"IDw"}), Ix({"Data"}), Ix({"Wers", "ID"}), Ix({"Akt"})}),
        Table("bok",
              {T("id", 80),    T("data", 20),   T("Ro", 5),     T("alias", 50),  T("Tem", 80),
               M("opis"),      T("uz", 50),     T("doid", 80),  T("stat", 50),   T("wyk", 3),
               T("dataz", 20), T("dla", 50),    M("oss"),       T("s1", 50),     M("s1s"),
               T("s2", 50),    M("s2s"),        T("s3", 50),    M("s3s"),        T("datnw", 20),
               T("id2", 80),   T("nrr", 50),    T("rej", 10),   I("nr"),         T("rok", 4),
               T("mc", 2),     T("wazn", 3),    T("RF", 10),    T("RejDok", 80), T("IdDok", 80),
               T("Datd", 20),  T("datazp", 20), M("rea"),       T("os", 50),     T("refer", 50),
               T("IDk", 80),   T("NIP", 20),    T("nazw", 200), T("nazw2", 150), T("mias", 50),
               T("ulic", 50),  T("kodp", 10),   T("T1", 60),    T("mail", 80),   T("ceg", 50),
               T("IDpl", 80),  T("Profi", 50),  I("lok"),       T("Datc", 10),   T("akt", 1),
               T("anul", 1),   I("wers"),       T("Kat", 50),   T("Nazk", 50)},
              // a representative's contacts list is read down its own, newest first
              {Ix({"doid"}), Ix({"Ro"}), Ix({"data"}), Ix({"alias"}), Ix({"Tem"}), Ix({"uz", "data", "id"}),
               Ix({"wers", "id"}), Ix({"akt"})}),
        Table(
            "cenniki",
            {T("id", 80),  T("doid", 80), T("typ", 5),  I("nr"),        T("alias", 50), T("gr", 50),
             T("Kod", 50), T("gp", 10),   T("NB", 10),  T("nazw", 250), T("nvat", 10),  F("vat"),
             T("jm", 10),  F("cd"),       F("pcd"),     T("wal", 10),   F("c1"),        F("pc1"),
             F("c2"),      F("pc2"),      F("c3"),      F("pc3"),       T("uz", 50),    I("lok"),
             M("Opis"),    T("akt", 1),   T("anul", 1), I("wers")},
            {Ix({"doid"}), Ix({"Kod"}), Ix({"gr", "Kod"}), Ix({"alias", "Kod"})}),
        Table("dok",
              {T("ID", 80),     T("NrR", 50),   T("Dwy", 20),    T("Alias", 50),  T("kraj", 50),
               T("Mail", 50),   T("RejWZ", 80), T("RejZS", 80),  T("Typ", 10),    T("IDk", 80),
               T("AlOdb", 50),  M("Odb"),       T("BankN", 100), T("Bank", 100),  T("BankS", 20),
               T("Rej", 20),    I("Nr"),        T("Rok", 10),    T("Mc", 10),     T("Gr", 50),
               T("NIPx", 10),   T("NIP", 50),   T("Reg", 50),    T("Nazw", 200),  T("Nazw2", 240),
               T("KodP", 50),   T("Mias", 50),  T("Ulic", 50),   F("PrRab"),      F("Rab"),
               I("Cen"),        T("WarDo", 50), T("AdrDo", 200), T("DSp", 20),    T("Tpl", 20),
               I("Dni"),        T("Fp", 50),    T("WSK", 16),    F("N0"),         F("N1"),
               F("N2"),         F("N3"),        F("N4"),         F("V1"),         F("V2"),
               F("V4"),         F("Wart"),      F("Zap"),        F("Koszt"),      F("Przedp"),
               F("KoszVM"),     T("Drozl", 40), T("RejBOK", 80), T("RejOF", 80),  T("RejPRO", 80),
               M("Notk"),       T("Zasob", 50), T("Dnext", 20),  T("RejVKO", 80), M("Inf"),
               T("osWy", 50),   T("osOd", 50),  T("OW", 50),     F("Przel"),      T("NB", 1),
               T("Wal", 3),     F("Kurs"),      I("Defni"),      T("UZ", 50),     T("Defn", 50),
               T("RejPAR", 80), T("Dpl", 20),   F("WWart"),      I("LOK"),        T("NrK", 50),
               T("DWyK", 20),   F("KwZat"),     T("status", 50), T("IDno", 80),   T("Akt", 1),
               T("Anul", 1),    I("Wers"),      T("AdrK", 1),    T("Tem", 80),
               // what Wart of a warehouse document holds: "I" its total quantity, "W" its value
               T("WartRodz", 1)},
              {Ix({"RejPAR"}), Ix({"IDk"}), Ix({"RejWZ"}), Ix({"Rej", "Rok", "Mc", "Nr"}),
               Ix({"Typ", "Rej", "Rok", "Nr"}), Ix({"Typ", "Dwy"}), Ix({"Typ", "Alias"}),
               // a kind's list by client and by register in the list's own order, where the
               // engine reads a mixed order, with the cancelled mark: the rows before a far row
               // are counted, and passed, in the index alone
               Ix({"Typ", "Alias", "ID DESC", "Anul"}),
               Ix({"Typ", "Rej", "Rok DESC", "Mc DESC", "Nr DESC", "ID DESC", "Anul"}),
               Ix({"Bank"}), Ix({"BankN"}), Ix({"Rej", "Rok", "Nr"}), Ix({"Akt", "UZ"}),
               Ix({"NrK"}), Ix({"RejVKO"}), Ix({"Typ", "status"}), Ix({"Dwy"}), Ix({"Alias"}),
               // the reservation list by value and by date
               Ix({"Typ", "Wart"}), Ix({"Typ", "Dwy", "NrR"}),
               Ix({"NrR"}), Ix({"Wers", "ID"}),
               // the service order list by status page and by its subject and client orders: a
               // page's rows in the list's order with the cancelled mark and the number, so that
               // its first screenful is read and the rest of the page counted in the index alone
               // (every order's page too, and a number's prefix many orders hold), a prefix few
               // hold sought in the number's search form, and the client search's columns tested
               // in the index before a row is read
               Ix({"Typ", "status", "Dwy", "Nr", "ID", "Anul", "NrR"}), Ix({"Typ", "Dwy", "Nr", "ID", "Anul", "NrR"}),
               Ix({"Typ", "Nazw2"}), Ix({"Typ", "Nazw", "ID", "Anul", "Mias", "Ulic"}),
               // the transport order list by number and client's order, in the list's order to
               // its ID, with the cancelled mark: its pages and counts read in order; and by cargo,
               // searched anywhere in it, with the status too: the orders from the first holding
               // the text read in order, counted and passed in the index alone
               Ix({"Typ", "NrR", "ID", "Anul"}), Ix({"Typ", "RejPAR", "ID", "Anul"}),
               Ix({"Typ", "RejPRO", "ID", "Anul", "status"}),
               // the goods issues' list by number, which names it (warehouse/WzSettlement.cpp)
               Ix({"Typ", "NrR"}),
               // the number's search form, by which a few numbers beginning with the typed text
               // are found and counted (the service and transport orders' number searches)
               Ix({"UPPER(NrR)"}),
               // the next number of a kind numbered without its register (the transport orders)
               // by year, and by month with the month read in the index
               Ix({"Typ", "Rok", "Nr", "Mc"}),
               // the MM list by register and by operator, the period read in the index
               Ix({"Typ", "Rej", "Rok DESC", "Mc DESC", "Nr DESC", "ID", "Dwy", "Anul"}),
               Ix({"Typ", "UZ", "Dwy DESC", "ID DESC", "Anul"})}),
        Table("grd",
              {T("ID", 80), T("IDd", 80), T("Typ", 50), I("Nr"), T("Nazw", 50), T("ID1", 80),
               T("ID2", 80), T("ID3", 80), T("ID4", 80), T("Akt", 1), T("Anul", 1), I("Wers"),
               T("zID", 80), T("DataL", 20), T("UZ", 50)},
              {Ix({"ID1", "ID2", "ID3", "ID4"}), Ix({"IDd"}), Ix({"Nazw"}), Ix({"Wers", "ID"}),
               Ix({"Akt"})}),
        Table("osoby",
              {T("ID", 80),    T("IDk", 80),    T("Alias", 50), T("Imie", 50), T("Nazw", 50),
               T("Ulic", 50),  T("KodP", 20),   T("Mias", 50),  T("Gr", 50),   T("Sta", 50),
               T("Spe", 50),   T("Odd", 50),    T("T1", 50),    T("T2", 50),   T("Mail", 50),
               T("LastW", 50), T("DatNW", 50),  T("Dom", 1),    M("Opis"),     T("Ceg", 50),
               T("OW", 50),    T("Kat", 20),    T("UZ", 50),    T("Gro", 50),  T("GG", 50),
               T("Ks", 250),   T("Zglo", 50),   T("Lok", 50),   T("Akt", 1),   T("Anul", 1),
               I("Wers"),      T("Aliask", 50), T("Keys", 50)},
              {Ix({"IDk"}), Ix({"Alias"}), Ix({"Nazw"}), Ix({"Wers", "ID"}), Ix({"Akt"})}),
        Table("zamz",
              {T("ID", 80),   T("Alias", 50),  T("Akt", 1),      T("Ro", 10),     T("NrR", 50),
               I("Defni"),    T("Wal", 3),     T("NB", 1),       T("Defn", 50),   T("Nazw", 200),
               T("kraj", 50), T("Ulic", 50),   T("Kodp", 50),    T("Mias", 50),   T("Mail", 50),
               T("IDk", 80),  T("OsWy", 50),   T("AdrDo", 250),  T("Fp", 50),     I("Dni"),
               M("Notk"),     T("Dwy", 20),    T("Tpl", 20),     T("Typ", 10),    T("KI", 10),
               T("Rej", 20),  T("Rok", 10),    T("Mc", 10),      I("Nr"),         F("Wart"),
               F("Kurs"),     T("DkursD", 20), T("Nazw2", 240),  T("NIP", 50),    T("OW", 50),
               F("N0"),       F("N1"),         F("N2"),          F("N3"),         F("V1"),
               F("V2"),       F("V3"),         F("VAT3"),        T("NVAT3", 10),  F("Zap"),
               T("Fak", 20),  T("Dfa", 20),    T("Dpl", 20),     T("NrK", 50),    T("DWyK", 20),
               I("LOK"),      T("UZ", 50),     F("Clo"),         F("Rozl"),       T("Dkurs", 20),
               F("KursD"),    T("RejBOK", 80), T("RejZZ", 80),   T("RejVWE", 80), T("NIPx", 10),
               T("AdrK", 1),  I("Statid"),     T("StatNaz", 50), T("Anul", 1),    I("Wers"),
               // the units of the currency Kurs is quoted for (100 for HUF)
               F("przel")},
              {Ix({"Dwy"}), Ix({"IDk"}), Ix({"NrR"}), Ix({"Wers", "ID"}),
               Ix({"Rej", "Rok", "Mc", "Nr"}), Ix({"Akt", "UZ"}), Ix({"Typ", "Dwy"}),
               // the supplier orders list's supplier order, with the columns of its conditions,
               // so that its pages, its search and the rows before a far supplier are read in the
               // index alone
               Ix({"Alias", "ID", "Typ", "Dwy", "Anul"})}),
        Table("towarydz",
              {T("ID", 80), T("Data", 8), T("Mag", 20), T("Kod", 50), T("Nazw", 255), F("ST"),
               F("cz"), F("cn"), F("cb"), T("Akt", 1), T("Anul", 1), I("Wers"), T("UZ", 50)},
              {Uq({"Kod", "Mag", "Data"})}),
        Table("przet",
              {T("ID", 80),    I("Nr"),        T("Stat", 1),   T("Ceg", 50),    T("Naf", 40),
               T("IDf", 80),   T("Napr", 40),  T("IDpr", 80),  T("Nao", 40),    T("IDo", 80),
               T("Nah", 40),   T("IDh", 80),   T("Dog", 40),   T("Dspc", 40),   T("Dot", 40),
               T("Dpy", 40),   T("Dum", 40),   T("Dzum", 40),  T("Dpp", 50),    T("Dakc", 50),
               T("Doo", 50),   T("Forma", 40), T("Kryt", 240), F("WaUm"),       T("DnPl", 40),
               T("DnDo", 40),  T("StCen", 40), T("Um", 40),    T("Ces", 40),    T("NrUm", 50),
               T("Nie", 10),   T("Prob", 240), F("WaPr"),      F("WazPr"),      T("Dal", 40),
               T("ST01", 100), T("ST02", 100), T("zIDf", 40),  T("Notat", 255), F("WW"),
               F("WP"),        T("Dza", 40),   T("Akt", 1),    T("Anul", 1),    I("Wers"),
               T("UZ", 50)},
              {Ix({"Nr"})}),
        Table("przetpak",
              {T("ID", 80), I("Nr"), T("Poz", 50), T("Nazw", 150), F("Wart"), T("Firm", 100),
               T("FiWy", 100), T("Nah", 50), T("IDh", 80), T("Ceg", 50), T("Flt", 50), T("IDo", 80),
               T("IDt", 80), T("Nazt", 50), T("GR", 50), T("Akt", 1), T("Anul", 1), I("Wers"),
               T("UZ", 50)},
              {Ix({"Nr"})}),
        Table("wizyty",
              {T("IDw", 80),    T("IDu", 80),   T("Dwiz", 14),  T("Aliaso", 50), M("Opis"),
               T("IDff", 80),   T("Anul", 1),   T("IDo", 80),   T("IDf", 80),    T("Aliask", 50),
               T("Aliasf", 50), T("zID", 80),   T("Dzap", 20),  T("Rodz", 50),   T("Ktor", 50),
               T("Profi", 50),  T("Ceg", 50),   T("Imik", 50),  T("Nazk", 50),   T("Ulic", 50),
               T("Kodp", 10),   T("Mias", 50),  T("Gr", 50),    T("Gro", 50),    T("Sta", 50),
               T("Spe", 50),    T("Odd", 50),   T("Kat", 10),   T("Pot", 10),    T("IDt", 80),
               T("IDt2", 80),   T("IDt3", 80),  T("IDt4", 80),  T("Typa", 150),  T("Typa2", 50),
               T("Typa3", 50),  T("Typa4", 50), T("Prep", 150), T("Prep2", 50),  T("Prep3", 50),
               T("Prep4", 50),  T("Wska", 150), T("Wska2", 50), T("Wska3", 50),  T("Wska4", 50),
               T("Datc", 20),   T("Datnw", 20), T("Odgo", 5),   T("Dogo", 5),    I("Frek"),
               T("NA", 10),     T("IDpl", 80),  T("Ceg2", 50),  M("Cel"),        T("UZ", 50),
               I("Czas"),       T("Akt", 1),    I("Wers"),      T("ID", 80)},
              {Ix({"IDu"}), Ix({"IDo"}), Ix({"UZ"}), Ix({"IDf"}), Ix({"Dwiz"}), Ix({"Aliask"}),
               Ix({"Aliasf"}), Ix({"Wers", "IDw"}), Ix({"Akt"})},
              "IDw"),
        Table("przetProd",
              {T("ID", 80), I("Nr"), T("Kod", 50), T("Nazw", 255), F("il"), F("ce"), F("real"),
               T("Akt", 1), T("Anul", 1), I("Wers"), T("UZ", 50)}),
        Table(
            "towar",
            {T("ID", 80), T("Kod", 50),  T("Nazw", 255), T("Atry", 50), T("Typ", 50), T("WWW", 50),
             T("JM", 10), T("NVat", 50), T("Pkw", 50),   T("Gr", 50),   M("Opis"),    T("Wal", 3),
             I("Vat"),    I("Wers"),     F("CN1"),       F("CB1"),      F("Cz"),      F("Cd"),
             F("STAN"),   F("BO"),       T("Akt", 1),    T("Anul", 1),  T("UZ", 50)}),
        Table("PracSpec",
              {T("ID", 80), T("Data", 20), T("Kto", 50), T("Praca", 100), F("Cena"), F("ile"),
               F("il"), T("UZ", 20), T("Akt", 1), T("Anul", 1), I("Wers"), F("Jedn")},
              {Ix({"Data"}), Ix({"Kto"}), Ix({"Praca"})}),
        Table("platny",
              {T("ID", 80), T("IDd", 80), T("IDp", 80), T("NrR", 50), T("Data", 8), F("Wart"),
               T("Wal", 10), T("Anul", 1), T("Akt", 1), I("Wers"), T("RFp", 10), T("RejD", 80),
               T("Fak", 50), T("UZ", 50), I("LOK")},
              {Ix({"IDd"}), Ix({"IDp"}), Ix({"Wers", "ID"}), Ix({"Akt"})}),
        Table("platn",
              {T("ID", 80),   F("Wart"),      T("RapK", 50),   T("KB", 1),     T("Akt", 1),
               I("Wers"),     T("Ki", 1),     T("Rej", 10),    T("Rok", 4),    T("Mc", 10),
               I("Nr"),       T("NrR", 50),   T("Alias", 50),  T("IDk", 80),   T("RFp", 10),
               T("IDd", 80),  T("RejD", 80),  T("Fak", 50),    T("Wal", 10),   T("Tytul", 100),
               T("UZ", 50),   I("LOK"),       T("Anul", 1),    T("BankN", 50), T("Bank", 50),
               T("Data", 8),  T("kBank", 50), T("kBankN", 50), T("Nazw", 200), T("Nazw2", 200),
               T("Ulic", 50), T("Kodp", 10),  T("Mias", 50),   T("WP", 1),     T("Opis", 250),
               M("Inf")},
              {Ix({"KB", "Data"}), Ix({"RapK"}), Ix({"KB", "Rej", "Rok", "Mc", "Nr"}), Ix({"IDd"}),
               Ix({"KB", "Data", "Nr"}), Ix({"NrR"}), Ix({"Rej", "Rok", "Nr"}),
               Ix({"Data"}), Ix({"Alias"}), Ix({"Wers", "ID"}), Ix({"Akt"}),
               // the date page's order with the cancelled mark, so that the rows before a
               // searched day are counted in the index alone
               Ix({"Data", "NrR", "ID", "Anul"}),
               // the client page's order; the cancelled mark at its end, so that the positions
               // of the order and the rows before a far client are counted in the index alone
               Ix({"Alias", "Data", "NrR", "ID", "Anul"}),
               // a report's payments and those of no report in the report lists' order
               Ix({"KB", "RapK", "Data", "Nr", "ID"})}),
        Table("rapkb",
              {T("ID", 80), T("NrR", 50), T("KB", 1),   F("Wp"),       T("Anul", 1),
               T("Akt", 1), F("Wy"),      T("Wsk", 5),  T("Rej", 10),  T("Rok", 4),
               T("Mc", 10), I("Nr"),      T("Data", 8), T("DataK", 8), T("Str1", 50),
               F("Sp"),     T("UZ", 50),  I("Lok"),     I("Wers"),     T("Ko", 50)},
              {Ix({"NrR", "KB"}), Ix({"Data"}), Ix({"KB", "Rej", "Rok", "Mc", "Nr"}),
               Ix({"KB", "Data", "DataK"}), Ix({"KB", "Rok", "Rej", "Nr"}), Ix({"Wers", "ID"}),
               Ix({"Akt"}), Ix({"Rej", "Rok", "Mc", "Nr"})}),
        Table(
            "zamsy",
            {T("ID", 80),    T("Kod", 50), M("Nazw"),     T("Mag", 20), T("JM", 20),  F("il"),
             F("CN"),        F("CB"),      T("NVat", 10), F("VAT"),     F("PrRab"),   F("Cz"),
             F("Cena"),      I("Poz"),     T("IDf", 80),  T("Anul", 1), T("NrR", 50), T("Rodz", 1),
             M("Opis"),      T("zd", 50),  T("Ro", 1),    T("NB", 1),   I("LOK"),     T("UZ", 50),
             T("DataL", 50), T("zID", 80), F("Kurs"),     T("Wal", 10), T("kat", 50), T("Akt", 1),
             I("Wers"),      F("Rez")},
            {Ix({"IDf"}), Ix({"NrR"}), Ix({"Kod"}), Ix({"Wers", "ID"}), Ix({"Akt"})}),
        // The rows of a saved document as they were when an editor opened it for change: the
        // editor puts them back when it is left without saving, or at the user's next opening
        // after a crash; a save removes them.
        Table("dokedyc",
              {T("ID", 80), T("IDd", 80), T("Tab", 20), T("IDr", 80), I("Poz"), M("Dane"),
               T("Komp", 100), T("UZ", 50), T("Akt", 1), T("Anul", 1), I("Wers")},
              {Ix({"UZ"}), Ix({"IDd"})}),
        Table("dziennik",
              {T("ID", 80), T("Data", 15), T("Typ", 10), T("Oper", 1), T("UZ", 50), M("Opis"),
               I("Wers"), T("Anul", 1), T("Akt", 1), T("IDdok", 80), T("Uzyt", 100)}),
        Table("inwent",
              {T("ID", 80),  T("Mag", 20),   T("DoID", 80), I("Ark"),    I("Poz"),
               T("Kod", 50), T("Nazw", 250), T("JM", 20),   F("Ka"),     F("Sp"),
               F("Ce"),      T("Wsk", 1),    T("Data", 8),  T("Gr", 50), T("IDd", 80),
               T("Rej", 50), T("Akt", 1),    T("Anul", 1),  I("Wers"),   T("UZ", 50),
               // the header's counts of its live lines by the lines' tab (I none of the three,
               // N surplus, B shortage, Z agreeing) and by counted (S) or not (P)
               I("IlIS"),    I("IlIP"),      I("IlNS"),     I("IlNP"),   I("IlBS"),
               I("IlBP"),    I("IlZS"),      I("IlZP"),
               // the line's tab (N surplus, B shortage, Z agreeing, I none), written with its
               // quantities
               T("Zakl", 1)},
              {// a stocktaking's lines in the sheets' order (the screen's first), with what the
               // lines' tabs and filters test: a tab's page is read down it, its lines tested in
               // the index alone, instead of every line of the stocktaking sorted
               Ix({"DoID", "Ark", "Poz", "ID", "Sp", "Ka", "Wsk", "Gr", "Anul"}), Ix({"Kod"}),
               // a stocktaking's lines in the code order, either way (the screen's default order,
               // its search by the code and the lines above a far one), with what the lines' tabs
               // and filters test: the count of a tab's lines runs in the index alone
               Ix({"DoID", "Kod", "ID", "Sp", "Ka", "Wsk", "Gr", "Anul"}),
               // a stocktaking's lines in the name order (the screen's third order), with what
               // the tabs and filters test as the others
               Ix({"DoID", "Nazw", "ID", "Sp", "Ka", "Wsk", "Gr", "Anul"}),
               // a tab's lines in each of the screen's orders, with what the filters test: a
               // tab's page and its count are read down its own lines, however few of the
               // stocktaking's they are
               Ix({"DoID", "Zakl", "Ark", "Poz", "ID", "Wsk", "Gr", "Anul"}),
               Ix({"DoID", "Zakl", "Kod", "ID", "Wsk", "Gr", "Anul"}),
               Ix({"DoID", "Zakl", "Nazw", "ID", "Wsk", "Gr", "Anul"})}),
        Table("zamzy",
              {T("ID", 80),   T("Mag", 20),   T("IDf", 80), M("Nazw"),      T("JM", 20),
               T("Kod", 50),  F("il"),        F("CN"),      F("CB"),        T("Kat", 40),
               T("Anul", 1),  T("NrR", 50),   F("Cz"),      T("NB", 1),     T("NVat", 20),
               F("VAT"),      T("Wal", 3),    T("Typ", 10), T("TU", 10),    I("Poz"),
               F("Cena"),     F("PrRab"),     F("kurs"),    T("Alias", 50), T("Data", 50),
               T("IDwz", 80), T("IDpar", 80), T("UZ", 50),  I("przel"),     T("PR", 1),
               I("stVAT"),    T("PKW", 100),  T("Gr", 40),  T("KA", 1),     F("Waga"),
               T("Op1", 50),  T("Op2", 50),   T("Wa1", 50), T("Wa2", 50),   I("LOK"),
               T("Akt", 1),   I("Wers")},
              {Ix({"IDf"}), Ix({"Kod"}), Ix({"IDwz"}), Ix({"IDpar"}), Ix({"Alias"}),
               Ix({"Wers", "ID"}), Ix({"Akt"})}),
        Table(
            "przelewy",
            {T("ID", 80),   T("Kier", 10),  T("Typ", 10), T("Data", 20), T("O1", 90),  T("O2", 90),
             T("Ko", 50),   F("Wart"),      T("Z1", 90),  T("Z2", 90),   T("Kz", 50),  T("Tyt", 90),
             T("Tyt2", 90), T("Wal", 5),    T("UZ", 50),  T("Akt", 1),   T("Anul", 1), I("Wers"),
             T("IDk", 80),  T("Alias", 50), T("Bo", 50),  T("Bz", 50),   T("zID", 80), I("LOK")},
            {Ix({"Data"}), Ix({"IDk"}), Ix({"Alias"}),
             // the transfers list's orders, each with the ID and the cancelled mark, so that a
             // page of the order and the rows before a sought transfer are read in the index
             Ix({"Data DESC", "ID", "Anul"}), Ix({"O1", "ID", "Anul"}), Ix({"Z1", "ID", "Anul"}),
             Ix({"Tyt", "ID", "Anul"}), Ix({"Wart", "ID", "Anul"})}),
        Table("towaryzam",
              {T("ID", 80), T("IDzam", 80), T("Kod", 50), T("Nazw", 255), T("Kat", 50), T("Pr", 50),
               T("Dost", 50), F("Ce"), T("Akt", 1), T("Anul", 1), I("Wers"), T("UZ", 50)},
              {Ix({"Kod"}), Ix({"IDzam", "Kod"})}),
        Table("wind",
              {T("ID", 80),     T("DoID", 80),   T("Ro", 1),    T("NrR", 50),  T("Rej", 10),
               T("Rok", 4),     I("Nr"),         I("jez"),      T("Data", 8),  T("IDf", 80),
               T("Fak", 50),    T("DFak", 8),    T("Tpl", 20),  T("IDk", 80),  T("Alias", 50),
               T("Nazw", 200),  T("Nazw2", 150), T("Mias", 50), T("Ulic", 50), T("KodP", 10),
               T("AdrDo", 250), T("Opis", 250),  F("Wart"),     F("Zap"),      F("Ods"),
               I("Dni"),        T("Wal", 10),    T("UZ", 50),   T("Akt", 1),   T("Anul", 1),
               I("Wers")},
              {Ix({"DoID"}), Ix({"Data"}), Ix({"Ro", "Data"}), Ix({"Alias", "DoID", "Data"}),
               Ix({"IDf", "Ro"}), Ix({"DoID", "Data DESC", "NrR DESC", "ID", "Ro", "Anul"}),
               // the search of a number's beginning in the number order, read down it to the
               // first letter of the period with the period, kind and cancelled mark tested in
               // the index (named by the search; the list itself reads the period's letters by
               // the index before)
               Ix({"DoID", "NrR", "ID", "Data", "Ro", "Anul"})}),
        Table("Fakt",
              {T("IDf", 80),   T("IDodb", 80),  T("IDplat", 80), T("Alias", 50),  T("NIP", 50),
               T("NrR", 50),   T("Rej", 50),    T("Rok", 4),     T("Mc", 20),     T("DWys", 50),
               T("DSp", 50),   T("RZap", 50),   T("DZap", 50),   T("Notat", 255), T("oWyst", 100),
               T("oOdbi", 50), T("BKnazw", 50), T("BKnr", 50),   T("Cen", 50),    T("Typ", 50),
               T("Akw", 50),   T("NrRK", 50),   T("DWysK", 50),  T("Wsk", 50),    T("NB", 1),
               T("Zam", 50),   T("Wal", 3),     I("Nr"),         I("Dni"),        I("Wers"),
               F("N0"),        F("N1"),         F("N2"),         F("N3"),         F("N4"),
               F("V1"),        F("V2"),         F("V3"),         F("Wart"),       F("Zap"),
               F("Rab"),       F("PrRab"),      F("Wz"),         F("WWart"),      F("Kurs"),
               F("KursW"),     T("Akt", 1),     T("Anul", 1),    T("ID", 80),     T("UZ", 50)},
              {}, "IDf"),
        Table("Faktspec",
              {T("ID", 80),    T("NrR", 50),    T("IDf", 80), T("IDt", 80), T("IDk", 80),
               T("Kod", 50),   M("Nazw"),       T("JM", 50),  T("JMB", 50), T("NVat", 50),
               T("NVatB", 50), T("KodB", 50),   M("NazwB"),   T("Kor", 50), T("Data", 50),
               T("TypD", 50),  T("PKWiU", 100), T("KA", 1),   T("Akt", 1),  T("Anul", 1),
               I("Poz"),       I("Vat"),        I("VatB"),    I("RCen"),    I("Wers"),
               F("il"),        F("ilB"),        F("Cn"),      F("Cb"),      F("CnB"),
               F("CbB"),       F("Rab"),        F("PrRab"),   F("Cz"),      F("Cena"),
               T("UZ", 50)},
              {Ix({"IDf"})}),
        Table("kontrah",
              {T("ID", 80),     T("Aliask", 50), T("IDz", 80),    T("Hasl", 250),  T("Nazw2", 250),
               T("NIP", 30),    T("Regon", 50),  T("Oup", 50),    T("t2", 50),     T("t1o", 50),
               T("t2o", 50),    T("WWW", 50),    M("Notatk"),     T("WskNot", 50), T("Bank", 100),
               T("NrKon", 50),  T("Atry", 50),   T("IDplat", 80), T("Gk", 50),     T("Kc", 50),
               T("Cen", 50),    T("Fp", 50),     T("RabT", 50),   T("DZ", 12),     T("Nazw", 150),
               T("Ul", 50),     T("Mias", 50),   T("t1", 50),     T("Mail", 50),   T("Ceg", 50),
               T("osoba", 100), T("KodP", 6),    F("LimitK"),     F("Obr"),        F("Zal"),
               F("Rab"),        I("Dni"),        I("Wers"),       T("Akt", 1),     T("Anul", 1),
               T("UZ", 50)}),
    };
    return tables;
}

}  // namespace trovela
