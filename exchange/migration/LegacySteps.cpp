#include "exchange/migration/LegacySchema.h"

namespace trovela {

// The upgrade steps of the older database, one statement a line: "<step> <operation> <arguments>".
// Operations: add <table> <column> <type>; to[!] <table> <column> <type> (a new type; "!" shows a
// failure); drop <table> <column>; retype <table> <column> <type> <temporary column>; create
// <table> <column> <type>[ notnull], ...; index <name> <table> <column>[ DESC],...; sql <statement>
// (plain SQL every engine of the older database takes); code <routine> (LegacySchema.cpp).
// Types as the older program wrote them: varchar(n), char(n), int, float and the long texts NOTE,
// MEMO and TEXT; varchar(0) is a long text too.
const char* const kLegacyStepTable = R"STEPS(
66 add fakt Mc varchar(20)
71 retype defs Nazw varchar(100) NazwTEM
72 retype Faktspec PKWiU varchar(100) PKWiUT
76 add fakt NB char(1)
76 sql UPDATE fakt SET NB='N' WHERE NB IS NULL
77 to notatki tekst NOTE
77 to notatki rem NOTE
78 create CyklF ID varchar(50), REJ varchar(5), RF varchar(50), NB varchar(50), Klient TEXT, Dn int, popW varchar(20), nasW varchar(20), Wart float, RZap varchar(50), Dni int, Rab float, BKnazw varchar(50), BKnr varchar(50), oWyst varchar(50), Akt char(1), Anul char(1), Wers int
78 index PKID CyklF ID
78 create CyklFp IDp varchar(50) notnull, ID varchar(50) notnull, Kod varchar(50), Nazw varchar(250), PKW varchar(30), il float, Ce float, JM varchar(3), NVAT varchar(10), VAT int, Rab float, Akt char(1), Anul char(1), Wers int
78 index PKIDp CyklFp IDp
78 index PKID CyklFp ID
79 add CyklFp PKW varchar(30)
80 add KursyWalut Akt char(1)
80 add KursyWalut Anul char(1)
80 add KursyWalut Wers int
82 add fakt WWart float
82 add fakt Wal varchar(3)
82 add fakt Kurs float
82 add fakt KursW float
84 to notatki data varchar(20)
84 add notatki Oper varchar(20)
87 add firma Swift varchar(20)
88 to CyklFp Nazw varchar(250)
89 to FAKTSPEC Nazw varchar(250)
89 add firma Swift varchar(20)
90 add kontrah osoba varchar(100)
102 add uzyt UP char(1)
102 add uzyt Prawa NOTE
102 add uzyt NA char(1)
102 add uzyt TU char(1)
102 to uzyt imie varchar(100)
102 to uzyt nazw varchar(100)
102 sql UPDATE uzyt SET NA='A', Akt='T', UP='1', TU='H'
102 code AdminFullRights
102 to towar Nazw varchar(250)
102 add fakt UZ varchar(250)
102 sql UPDATE fakt SET UZ='admin' WHERE UZ IS NULL OR UZ=''
102 create dziennik ID varchar(50) notnull, IDdok varchar(50), Data varchar(15), Typ varchar(10), Oper varchar(1), Uzyt varchar(100), Opis varchar(250), Akt char(1), Anul char(1), Wers int
104 add notatki Aliask varchar(50)
104 add notatki UZ varchar(50)
106 create xdefk IDk varchar(40), Kwer MEMO, Pola MEMO, Pole2 varchar(250), Opis varchar(200), Akt char(1), Anul char(1), Wers int
106 index PKdkID xdefk IDk
106 index IXdkop xdefk Opis
107 add firma AliasNET varchar(50)
108 create cenniki ID varchar(50) notnull, IDt varchar(50), DoID varchar(50), Kod varchar(50), Nazw varchar(250), VAT int, NVAT varchar(10), JM varchar(10), CD float, CDW float, WAL varchar(10), CN float, CNw float, CB float, CBw float, Akt char(1), Anul char(1), Wers int
109 add cenniki Dost varchar(50)
110 create budzik ID varchar(50) notnull, Data varchar(50), Wsk varchar(1), Tekst TEXT, Aliask varchar(50), Aliaso varchar(50), Akt char(1), Anul char(1), Wers int
112 to budzik Tekst TEXT
112 to budzik Tekst MEMO
112 add CyklFp CBM1 int
112 add CyklFp CBR1 int
112 add CyklFp CBM2 int
112 add CyklFp CBR2 int
112 add CyklFp EM1 int
112 add CyklFp ER1 int
112 add CyklFp EM2 int
112 add CyklFp ER2 int
114 add towar PathZd varchar(250)
115 add towar isNET char(1)
115 sql UPDATE towar SET isNET='N' WHERE isNET IS NULL
115 to towar Opis MEMO
120 create zad IDz varchar(50), Dat varchar(20), Przyp varchar(20), Aliaso varchar(50), Aliask varchar(50), Zad varchar(250), Rea varchar(250), Wyk char(1), Stat char(1), Akt char(1), Anul char(1), Wers int
120 add kontrah osoba varchar(100)
120 add uzyt UP char(1)
120 add uzyt Prawa TEXT
120 add uzyt NA char(1)
120 add uzyt TU char(1)
120 to uzyt imie varchar(100)
120 to uzyt nazw varchar(100)
120 sql UPDATE uzyt SET NA='A', Akt='T', TU='H' WHERE NA IS NULL OR NA=''
120 to towar Nazw varchar(250)
120 add fakt UZ varchar(250)
120 add notatki Aliask varchar(50)
120 add notatki UZ varchar(50)
120 create xdefk IDk varchar(40), Kwer MEMO, Pola MEMO, Pole2 varchar(250), Opis varchar(200), Akt char(1), Anul char(1), Wers int
120 index PKdkID xdefk IDk
120 index IXdkop xdefk Opis
120 add firma AliasNET varchar(50)
121 add kontakty OsNa varchar(50)
121 add kontakty OsIm varchar(50)
121 add kontakty GG varchar(50)
122 add fakt Zam varchar(50)
123 add kontrah notatk TEXT
123 add kontrah notatk MEMO
125 add towar KODG varchar(30)
125 add towar MAG varchar(3)
125 add towar BO float
125 add towar PZ float
125 add towar RO float
125 add towar STAN float
126 create zak IDz varchar(40), TYP char(3), IDdost varchar(40), Alias varchar(40), Rej varchar(3), Nr int, Rok char(4), Mc char(2), NrR varchar(20), Fak varchar(40), DWys char(8), Dot char(8), DZap char(8), N0 float, N1 float, N2 float, N3 float, N4 float, V1 float, V2 float, V3 float, KwFak float, Wal varchar(3), Kurs float, DKurs char(8), Wart float, Zap float, KI int, Zam varchar(40), UZ varchar(40), Notat varchar(250), Rozl float, Akt char(1), Anul char(1), Wers int
126 index PKzakID zak IDz
126 index PKzakNr zak Nr DESC
126 index IXzakAL zak Alias
126 index PKzakNrR zak Rej,Rok DESC,Nr DESC
127 add faktspec Mag char(3)
127 add faktspec Dok char(3)
127 add faktspec Dnr int
127 to faktspec Nazw MEMO
128 add faktspec Wal char(3)
128 to faktspec il float
129 add zak NB char(1)
130 add zak VAT3 int
130 drop zak N4
131 add zak RZap varchar(20)
132 add faktspec KA char(1)
133 create rapk ID varchar(40), NrR varchar(40), Rej varchar(3), Rok varchar(4), Nr int, Data varchar(20), Stan char(1), SP float, WPL float, WYP float, SK float, UZ varchar(20), Akt char(1), Anul char(1), Wers int
133 index PKrkID RapK ID
133 index IXrkNrR RapK Rej,Rok DESC,Nr DESC
133 create Plat IDp varchar(40), Typ char(1), Kier char(1), RapK varchar(40), NrR varchar(40), Rej varchar(3), Rok varchar(4), Nr int, Data varchar(20), Alias varchar(40), Nazw varchar(100), Ulic varchar(50), Kodp varchar(10), Mias varchar(40), RejD varchar(40), Wart float, Tytul varchar(100), Opis varchar(250), UZ varchar(20), Akt char(1), Anul char(1), Wers int
133 index PKplaID Plat IDp
133 index IXplaNrR Plat Rej,Rok DESC,Nr DESC
134 add kontrah Wsp float
134 add kontrah Osp float
134 add kontrah Wza float
134 add kontrah Zza float
136 add defs Nazw3 varchar(100)
136 add kontrah Zsp float
137 sql UPDATE faktspec SET PKWiU='' WHERE PKWiU='PLN'
138 add zak przel int
138 sql UPDATE zak SET przel=1 WHERE przel<1 OR przel IS NULL
138 add fakt przel int
138 sql UPDATE fakt SET przel=1 WHERE przel<1 OR przel IS NULL
139 add faktspec przel int
139 sql UPDATE faktspec SET przel=1 WHERE przel<1 OR przel IS NULL
139 add towar CzB float
140 to faktspec Mag varchar(3)
140 to faktspec Dok varchar(3)
140 to faktspec Wal varchar(3)
141 drop Plat RejK
141 add Plat RapK varchar(20)
142 code Registers142
143 add Plat Ba varchar(50)
143 add Plat Ko varchar(50)
144 add towar OstR varchar(8)
146 add Plat Nazw varchar(100)
146 add Plat Ulic varchar(50)
146 add Plat Kodp varchar(10)
146 add Plat Mias varchar(50)
146 add Plat KoKli varchar(50)
146 to faktspec Mag varchar(3)
146 to faktspec Dok varchar(3)
146 to faktspec Wal varchar(3)
146 drop Plat RejK
146 add Plat RapK varchar(20)
149 code Register149
150 add CyklFp Mag varchar(3)
152 add Plat SPZA varchar(2)
152 add Plat WGPP varchar(1)
153 code InterestRates
154 code Warehouse154
155 code FooterRebuild
156 to konfigl DrStopka MEMO
158 sql UPDATE konfigl SET PathM='<REJ>/<NR>/<ROK>/<MC>' WHERE PathM='$'
159 add faktspec Kat varchar(40)
160 add fakt kNazw varchar(150)
160 add fakt kNazw2 varchar(150)
160 add fakt kKodp varchar(50)
160 add fakt kMias varchar(50)
160 add fakt kUl varchar(50)
162 add kontrah MiasK varchar(50)
162 add kontrah UlK varchar(50)
162 add kontrah KodPK varchar(6)
162 add kontrah GG varchar(50)
164 add styp Czes float
164 add styp Zal varchar(10)
164 add styp C1 float
164 add styp C2 float
164 add styp C3 float
164 add styp C4 float
164 add styp C5 float
164 add styp C6 float
164 add styp C7 float
164 add styp C8 float
164 add styp C9 float
164 add styp C10 float
165 create ZamS ID varchar(50), NrR varchar(40), Rej varchar(3), Rok varchar(4), Nr int, Data varchar(20), Typ char(1), Stan char(1), Drea varchar(20), Fak varchar(20), Dfak varchar(20), Dwys varchar(20), CzyF char(1), Wart float, Aliask varchar(50), IDk varchar(50), Nazk varchar(100), Nazk2 varchar(100), NIP varchar(20), Miak varchar(50), Ulik varchar(50), KodP varchar(6), kMiak varchar(50), kUlik varchar(50), kKodP varchar(6), Tel varchar(50), Mail varchar(50), Rzap varchar(50), Dni int, Notat varchar(250), Akt varchar(1), Anul varchar(1), Wers int
165 index PKzamsID ZamS ID
165 index IXzamsNrR ZamS Rej,Rok DESC,Nr DESC
165 index IXzamsAL ZamS Aliask
166 create ZamSspec ID varchar(50), IDt varchar(50), IDz varchar(50), NrR varchar(40), Kod varchar(50), Nazw TEXT, il float, ce float, cz float, Gt varchar(50), Kat varchar(50), PKWiU varchar(50), JM varchar(3), VAT int, NVAT varchar(5), Akt varchar(1), Anul varchar(1), Wers int
166 index PKzamssID ZamSspec ID
166 index PKzamssIDz ZamSspec IDz
167 add ZamsSpec IDt varchar(50)
167 add ZamsSpec VAT int
167 add ZamsSpec NVAT varchar(5)
168 add ZamsSpec Nazw TEXT
168 add ZamsSpec Nazw MEMO
168 sql UPDATE kontrah SET UlK=Ul WHERE UlK IS NULL OR UlK=''
168 sql UPDATE kontrah SET MiasK=Mias WHERE MiasK IS NULL OR MiasK=''
168 sql UPDATE kontrah SET KodPK=KodP WHERE KodPK IS NULL OR KodPK=''
169 add kontrah Logi varchar(15)
170 to zamsspec Kod varchar(50)
171 add zamsspec Kat varchar(50)
171 add zamsspec PKWiU varchar(50)
171 add zamsspec Cz float
172 create towarpp ID varchar(50), IDt varchar(50), Kod varchar(50), IDtm varchar(40), Kodm varchar(50), Nazwm varchar(150), il float, cz float, Akt varchar(1), Anul varchar(1), Wers int
172 index PKtowarppID towarpp ID
172 index PKtowarppKod towarpp Kod
173 add towar AktZd varchar(1)
174 add zamsspec Kat varchar(50)
174 add zamsspec PKWiU varchar(50)
174 add zamsspec Cz float
175 add zams Zaz int
175 add zams UZ varchar(50)
176 sql UPDATE defs SET Anul='N', Akt='T', Wers=0 WHERE Anul IS NULL OR Anul=''
177 add zams NB char(1)
177 add zamsspec NB char(1)
178 add kontrah NIPpref varchar(10)
178 add fakt NIPpref varchar(10)
179 add kontrah AdrK char(1)
179 add fakt AdrK char(1)
180 add faktspec UZ varchar(50)
180 add zamsspec UZ varchar(50)
195 create ZamZ ID varchar(50), NrR varchar(40), Rej varchar(3), Rok varchar(4), Nr int, Zaz int, Data varchar(20), Typ char(1), Stan char(1), Drea varchar(20), Fak varchar(20), Dfak varchar(20), Dwys varchar(20), CzyF char(1), Wart float, Aliask varchar(50), IDk varchar(50), Nazk varchar(100), Nazk2 varchar(100), NIP varchar(20), Miak varchar(50), Ulik varchar(50), KodP varchar(6), kMiak varchar(50), kUlik varchar(50), kKodP varchar(6), Tel varchar(50), Mail varchar(50), Rzap varchar(50), Dni int, Notat varchar(250), UZ varchar(50), NB char(1), Akt varchar(1), Anul varchar(1), Wers int
195 index PKzamzID ZamZ ID
195 index IXzamzNrR ZamZ Rej,Rok DESC,Nr DESC
195 index IXzamzAL ZamZ Aliask
195 create ZamZspec ID varchar(50), IDt varchar(50), IDz varchar(50), NrR varchar(40), Kod varchar(50), Nazw TEXT, il float, ce float, cz float, Gt varchar(50), Kat varchar(50), PKWiU varchar(50), JM varchar(3), VAT int, NVAT varchar(5), NB char(1), Akt varchar(1), Anul varchar(1), Wers int
195 index PKzamzsID ZamZspec ID
195 index PKzamzsIDz ZamZspec IDz
197 to fakt Owyst varchar(100)
197 to! towar Nazw varchar(255)
199 add zak Rozl float
201 add zams RF varchar(30)
201 add zams RejF varchar(3)
202 sql UPDATE zams SET NB='N' WHERE NB IS NULL
202 sql UPDATE zamsspec SET NB='N' WHERE NB IS NULL
203 add zamsspec Cb float
205 add zams Osoba varchar(50)
206 code Sv6
208 add kontrah UZ varchar(50)
208 add kontrah RR varchar(150)
209 code Registers209
210 to fakt kNazw2 varchar(240)
211 create mail id varchar(50), stan int, data varchar(20), temat varchar(150), tekst TEXT, dokogo TEXT, doall varchar(1), nazw varchar(50), gw varchar(50), nr int, akt varchar(1), anul varchar(1), wers int
211 index maid mail id
211 index mada mail data
211 index manazw mail nazw
211 index matemat mail temat
211 create mailwys id varchar(50), idm varchar(50), stan int, nazw varchar(50), gw varchar(50), nr int, data varchar(20), dataw varchar(20), temat varchar(150), adres varchar(150), alias varchar(50), gk varchar(50), blad varchar(250)
211 index mawid mailwys id
211 index mawidm mailwys idm
211 index mawda mailwys data
211 index mawdaw mailwys dataw
211 index mawad mailwys adres
211 index mawnazw mailwys nazw
211 index mawtemat mailwys temat
211 create adresat id varchar(50), mail varchar(50), alias varchar(50), nazw varchar(150), nazw2 varchar(150), mias varchar(50), ulic varchar(50), kodp varchar(6), gk varchar(50), akt varchar(1), anul varchar(1), wers int
211 index adid adresat id
211 index adma adresat mail
211 index adal adresat alias
211 index admi adresat mias
211 index adul adresat ulic
212 add Mail stan int
213 add Mail zdj TEXT
213 add Mail zdj MEMO
214 add zak clo float
215 add faktspec kurs float
217 create dokm IDf varchar(50), IDodb varchar(50), IDplat varchar(50), Alias varchar(50), NIP varchar(50), Nr int, Rej varchar(50), Rok varchar(50), NrR varchar(50), DWys varchar(50), DSp varchar(50), RZap varchar(50), Dni int, DZap varchar(50), status varchar(50), N0 float, N1 float, N2 float, N3 float, V1 float, V2 float, V3 float, Wart float, Zap float, Rab float, PrRab float, Notat varchar(0), Owyst varchar(100), oOdbi varchar(100), BKnazw varchar(100), BKnr varchar(100), Cen varchar(50), Typ varchar(10), Akw varchar(50), NrRK varchar(50), DWysK varchar(50), wz float, N4 float, WSK varchar(10), Mc varchar(20), NB varchar(1), WWart float, Wal varchar(3), Kurs float, KursW float, Zam varchar(50), przel int, kNazw varchar(150), kNazw2 varchar(240), kKodp varchar(50), kMias varchar(50), kUl varchar(50), NIPpref varchar(10), AdrK varchar(1), UZ varchar(50), Akt varchar(1), Anul varchar(1), Wers int
217 index dmidf dokm idf
217 index dmnrr dokm NrR
217 index dmrej dokm Rej
220 create noty_korygujace IDn varchar(50), IDodb varchar(50), IDf varchar(50), NrRf varchar(50), DWysf varchar(50), Nr int, Rej varchar(10), Rok varchar(10), Mc varchar(10), NrR varchar(50), DWys varchar(50), tkorygowana varchar(0), tprawidlowa varchar(0), Akt varchar(1), Anul varchar(1), Wers int
220 index nkidf noty_korygujace idf
220 index nknrr noty_korygujace NrR
220 index nkrej noty_korygujace Rej
221 add noty_korygujace Mc varchar(10)
222 add noty_korygujace twyst varchar(0)
225 create firmy IDf varchar(50), alias varchar(0), haslo varchar(0), def varchar(1), Akt varchar(1), Anul varchar(1), Wers int
225 code Firmy225
226 create ofer IDf varchar(50), Stan int, IDodb varchar(50), Alias varchar(50), NIP varchar(50), Nr int, Rej varchar(50), Rok varchar(50), Mc varchar(20), NrR varchar(50), DWys varchar(50), N0 float, Wart float, PrRab float, Notat varchar(250), Fak varchar(40), DFak varchar(20), Owyst varchar(100), NB char(1), WWart float, Wal varchar(3), Kurs float, KursW float, UZ varchar(250), przel int, kNazw varchar(150), kNazw2 varchar(240), kKodP varchar(50), kMias varchar(50), kUl varchar(50), NIPpref varchar(10), AdrK varchar(1), Akt char(1), Anul char(1), Wers int
226 index ofidf ofer idf
226 index ofst ofer Stan
226 index ofnrr ofer NrR
226 index ofrej ofer Rej
226 index ofal ofer Alias
227 create oferspec ID varchar(50), IDf varchar(50), NrR varchar(50), Poz int, Rodz char(1), IDt varchar(50), Mag varchar(3), Kod varchar(50), Nazw varchar(255), il float, JM varchar(5), CN float, CB float, NVat varchar(10), VAT int, NB char(1), Cz float, UZ varchar(50), Akt char(1), Anul char(1), Wers int
227 index ofsid oferspec ID
227 index ofsidf oferspec idf
227 index ofsnrr oferspec NrR
228 add ofer PrRab float
228 add ofer Fak varchar(40)
228 add ofer DFak varchar(20)
229 code SettingsFileCopy
230 code ParamIniKeys
232 add cenniki Typ char(1)
232 sql UPDATE cenniki SET Typ='P' WHERE Typ IS NULL AND DoID<>'x'
235 to faktspec CN float
235 to faktspec CB float
235 to faktspec ilb float
235 to faktspec CNB float
235 to faktspec CBB float
235 to fakt N0 float
235 to fakt N1 float
235 to fakt N2 float
235 to fakt N3 float
235 to fakt N4 float
235 to fakt V1 float
235 to fakt V2 float
235 to fakt V3 float
236 sql UPDATE fakt SET Anul='N' WHERE Anul IS NULL AND TYP LIKE 'EX%'
237 create uzytak ID varchar(50), komp varchar(50), Alias varchar(50)
237 index iduz uzytak ID
237 index uzuz uzytak Alias
238 add uzyt Mail varchar(50)
238 add uzyt T1 varchar(50)
238 add uzyt GG varchar(50)
238 add uzyt Ul varchar(50)
238 add uzyt Mi varchar(50)
238 add uzyt Ko varchar(50)
238 add uzyt Prof varchar(50)
239 create uzytdefs ID varchar(50), Alias varchar(50), Pole varchar(50), Nazw varchar(100), Akt char(1), Anul char(1), Wers int
239 index iduzde uzytdefs ID
239 index aluzde uzytdefs Alias
240 add uzyt AliasD varchar(50)
241 add zamsspec stan int
242 add zams nego varchar(1)
243 create config ID varchar(50), Typ varchar(5), Nr int, Tekst varchar(50), Link varchar(150), Def varchar(50), Akt char(1), Anul char(1), Wers int
243 index idconf config ID
243 index typconf config Typ
244 add config Akt char(1)
244 add config Anul char(1)
244 add config Wers int
245 create struk ID varchar(50), IDd varchar(50), Typ varchar(5), Nr int, Nazw varchar(50), ID1 varchar(50), ID2 varchar(50), ID3 varchar(50), Akt char(1), Anul char(1), Wers int
245 index idgr struk ID
245 index iddgr struk IDd
245 index id0gr struk ID1,ID2,ID3
245 index nagr struk Nazw
247 add adresat Ceg varchar(50)
247 add adresat NIP varchar(20)
247 add ofer Ceg varchar(50)
247 add uzyt IDD varchar(50)
247 index cegadr adresat Ceg
247 index nipadr adresat NIP
248 add ofer UW varchar(250)
248 add zams UW varchar(250)
248 add zamz UW varchar(250)
248 add zamsspec Mag varchar(5)
248 add zamzspec Mag varchar(5)
248 add cenniki UZ varchar(50)
249 add ofer N0r float
249 add ofer Wartr float
249 add ofer Prz varchar(150)
249 add ofer Data varchar(20)
249 add ofer Opis TEXT
249 add ofer Term TEXT
249 add ofer Plat TEXT
249 add ofer Tekst TEXT
249 add oferspec Cena float
249 add oferspec PrRab float
250 sql UPDATE konfigl SET PathT='<REJ>/<NR>/<ROK>/<MC>' WHERE PathT='$'
252 create zapisy ID varchar(50), DoID varchar(50), IDf varchar(50), Daz varchar(20), Dzz varchar(20), IDk varchar(50), Alias varchar(50), Os varchar(50), Kont varchar(3), Wazn varchar(50), Wyk varchar(50), Przyp varchar(20), Kateg varchar(50), Opis TEXT, inot varchar(50), UZ varchar(50), Akt char(1), Anul char(1), Wers int
252 index idz zapisy ID
252 index didz zapisy DoID
252 index idf zapisy IDf
252 index alz zapisy Alias
252 index daz zapisy Daz
253 add towar Obr float
253 add towar smin float
253 add towar smax float
253 sql UPDATE towar SET smin=-1 WHERE smin=0 OR smin IS NULL
253 sql UPDATE towar SET smax=-1 WHERE smax=0 OR smax IS NULL
253 sql UPDATE towar SET obr=-1 WHERE obr=0 OR obr IS NULL
254 sql UPDATE faktspec SET TypD='ZAT' WHERE (TypD IS NULL OR TypD='') AND Dok='PZ'
257 add zapisy IDf varchar(50)
257 add zapisy UZ varchar(50)
257 add zapisy os varchar(50)
257 add zapisy Kont varchar(50)
257 add zapisy Kateg varchar(50)
257 drop zapisy osoba
257 drop zapisy AliasO
257 drop zapisy Realiz
257 add faktspec PKWiUB varchar(150)
258 add firma MiasW varchar(50)
259 create przel ID varchar(50), Kier char(1), Typ char(1), IDk varchar(50), Data varchar(20), O1 varchar(50), O2 varchar(50), Konto varchar(50), Wart float, Z1 varchar(50), Z2 varchar(50), Kontz varchar(50), Tyt varchar(50), Tyt2 varchar(50), UZ varchar(50), Akt char(1), Anul char(1), Wers int
259 index idpr przel ID
259 index idprk przel IDk
259 index idpro1 przel O1
259 index idprt przel tyt
259 index idprd przel Data
261 add towar Nazwi varchar(50)
261 sql UPDATE towar SET Nazwi=SUBSTR(Nazw,1,50) WHERE Nazwi IS NULL OR Nazwi=''
262 add fakt Dnext varchar(20)
263 add towar Opisi TEXT
264 add zams RZapKw float
264 add zamsspec Data varchar(20)
266 sql UPDATE fakt SET Kurs=KursW WHERE Typ LIKE 'EX%' AND KursW>0
267 add noty_korygujace status varchar(10)
267 sql UPDATE noty_korygujace SET status='N'
268 create vEwid IDe varchar(50), IDzzs varchar(50), IDo varchar(50), IDu varchar(50), IDp varchar(50), IDw varchar(50), Ceg varchar(50), Kier varchar(10), Ro varchar(50), Co varchar(240), Nr varchar(50), Data varchar(8), il int, ik int, iz int, ce float, Okaz varchar(240), Fakt varchar(50), Opis TEXT, Str1 varchar(50), Str2 varchar(50), Str3 varchar(50), Str4 varchar(50), Str5 varchar(50), Str6 varchar(50), Str7 varchar(50), Pacz varchar(50), NA varchar(1), Profi varchar(50), N1 int, N2 int, N3 int, N4 int, Akt varchar(1), Anul varchar(1), Wers int
268 index ide vEwid IDe
268 index idzs vEwid IDzzs
268 index ido vEwid IDo
268 index idu vEwid IDu
268 index idda vEwid Data
268 index idro vEwid Ro
268 create vwizyty IDw varchar(50), IDo varchar(50), IDu varchar(50), Aliaso varchar(20), Aliask varchar(50), Aliasf varchar(50), Dwiz varchar(14), Dzap varchar(20), Rodz varchar(50), Ktor varchar(50), Czas int, Opis TEXT, Profi varchar(50), Ceg varchar(50), Imik varchar(50), Nazk varchar(50), Miak varchar(50), Ulik varchar(50), Kodk varchar(10), Kat varchar(10), Klir varchar(10), IDf varchar(50), IDff varchar(50), Aliasff varchar(50), Pot varchar(10), Odd varchar(50), Sta varchar(50), Spe varchar(50), Typa varchar(150), Prep varchar(150), Wska varchar(150), IDt varchar(50), IDt2 varchar(50), IDt3 varchar(50), IDt4 varchar(50), Typa2 varchar(50), Prep2 varchar(50), Wska2 varchar(50), Typa3 varchar(50), Prep3 varchar(50), Wska3 varchar(50), Typa4 varchar(50), Prep4 varchar(50), Wska4 varchar(50), SiPe int, SuPe float, SiPr int, SuPr float, SiDa int, SuDa float, SiGi int, SuGi float, SiPOS int, SuPOS float, SuWy varchar(50), SuZa varchar(50), zID varchar(50), Datc varchar(20), Odgo varchar(5), Dogo varchar(5), Frek int, Datnw varchar(20), NA varchar(1), IDpl varchar(50), Ceg2 varchar(50), Cel TEXT, Akt varchar(1), Anul varchar(1), Wers int
268 index idw vwizyty IDw
268 index ido vwizyty IDo
268 index idu vwizyty IDu
268 index idda vwizyty Dwiz
268 create Zestaw ID varchar(50), DoID varchar(50), Kod varchar(50), Nazw varchar(150), IDt varchar(50), IDo varchar(50), Ceg varchar(50), OdDn varchar(8), DoDn varchar(8), il int, ilp int, ce float, Akt varchar(1), Anul varchar(1), Wers int
268 index id Zestaw ID
268 index idid Zestaw DoID
268 index ido Zestaw IDo
268 index idt Zestaw IDt
268 index idkod Zestaw Kod
269 sql UPDATE fakt SET Wart=WWart WHERE Typ LIKE 'EX%' AND WWart>0 AND WWart<>Wart
270 add uzyt info varchar(250)
271 add fakt OW varchar(50)
271 add ofer OW varchar(50)
271 add zams OW varchar(50)
272 add kontrah Datnw varchar(20)
272 add kontrah LastW varchar(20)
273 create planmc ID varchar(50) notnull, IDo varchar(50), IDu varchar(50), IDp varchar(50), IDt varchar(50), IDw varchar(50), Data varchar(8), Odg varchar(10), Aliask varchar(50), os varchar(50), Mias varchar(50), Ulik varchar(50), Profi varchar(50), Notat varchar(250), Akt varchar(1), Anul varchar(1), Wers int
273 index id planmc id
273 index ido planmc ido
273 index idw planmc IDw
273 index data planmc Data
274 to kontrah Logi varchar(50)
275 add defs Wsk varchar(1)
276 sql UPDATE uzyt SET UP='2' WHERE UP='1' AND Wers IS NULL
277 add zams AdrK varchar(1)
277 add zams Fpro varchar(20)
277 add zams Fzal varchar(20)
277 add zams Fkon varchar(20)
277 add zams Plat TEXT
277 add zams Term TEXT
277 add zams UW TEXT
277 add zams Tekst TEXT
277 add zams Prz varchar(100)
278 to ofer Plat TEXT
278 to ofer Term TEXT
278 to ofer Tekst TEXT
278 to ofer UW TEXT
278 to ofer Notat TEXT
278 to ofer Opis TEXT
278 add zams NrOf varchar(20)
279 add oferspec Opis TEXT
280 add zamsspec Poz int
281 add zams Dpl varchar(10)
281 add zams WartR float
281 add zams PrRab float
281 add zams Hurt varchar(10)
281 add zams Hn varchar(90)
281 add zams Hu varchar(50)
281 add zams Hkp varchar(50)
281 add zams Hm varchar(50)
281 add zamsSpec PrRab float
281 add zamsSpec Cena float
282 add zams IDzap varchar(50)
282 add zams TYPzap varchar(50)
283 add towar Wals varchar(5)
283 add towar Waga float
284 add ofer T1 varchar(50)
284 add ofer Mail varchar(50)
285 add plat Fak varchar(50)
286 create RapB ID varchar(40), NrR varchar(40), Rej varchar(3), Rok varchar(4), Nr int, Fak varchar(40), Data varchar(20), Stan char(1), SP float, WPL float, WYP float, SK float, UZ varchar(20), Akt char(1), Anul char(1), Wers int
286 index PKrbID RapB ID
286 index IXrbNrR RapB Rej,Rok DESC,Nr DESC
287 add defs Nazw4 TEXT
287 sql UPDATE defs SET Nazw4=Nazw2 WHERE Pole LIKE 'TEKST.%' AND (Nazw4 IS NULL OR Nazw4='')
287 sql UPDATE defs SET Nazw2='' WHERE Pole LIKE 'TEKST.%'
287 to defs Nazw2 varchar(240)
287 add faktspec IDd varchar(50)
288 add firma NIPpref varchar(2)
288 add firma NIPVAT varchar(1)
289 create PracSpec ID varchar(40), Data varchar(20), Kto varchar(50), Praca varchar(100), Cena float, ile float, il float, UZ varchar(20), Akt char(1), Anul char(1), Wers int
289 index PKdpID PracSpec ID
289 index IXdpDa PracSpec Data DESC
289 index IXdpKt PracSpec Kto
289 index IXdpPr PracSpec Praca
290 add zams GP varchar(1)
290 add PracSpec il float
291 add zapisy NrR varchar(50)
292 create taxf ID varchar(50), Nr int, Rej varchar(50), Rok varchar(50), Mc varchar(20), NrR varchar(50), DWys varchar(50), VAT float, Wart float, Fakt varchar(50), Dfakt varchar(50), Zwr float, ZwrV float, Dzwr varchar(20), Prow float, Na varchar(100), Im varchar(50), Ad varchar(200), Kraj varchar(50), Pasz varchar(50), PaszWyd varchar(100), UZ varchar(50), Akt varchar(1), Anul varchar(1), Wers int
292 index PKtxID taxf ID
292 index IXtxNrR taxf Rej,Rok DESC,Nr DESC
292 create taxfSpec ID varchar(50), IDf varchar(50), NrR varchar(50), Poz int, Kod varchar(50), PKWiU varchar(50), Nazw TEXT, il float, JM varchar(10), CN float, CB float, VAT int, NVat varchar(50), WVAT float, Akt varchar(1), Anul varchar(1), Wers int
292 index PKtsID taxfSpec ID
292 index IXtsNrr taxfSpec NrR
292 index IXtsIDf taxfSpec IDf
292 index IXtsKod taxfSpec Kod
293 create faktvmar ID varchar(50), IDf varchar(50), NrR varchar(50), Opis varchar(150), Fakt varchar(50), Cena float, Data varchar(50), Akt varchar(1), Anul varchar(1), Wers int
293 index PKvmID faktvmar ID
293 index IXvmNrr faktvmar NrR
293 index IXvmIDf faktvmar IDf
294 add fakt OW varchar(50)
294 add ofer OW varchar(50)
294 add zams OW varchar(50)
295 add pracspec Jedn float
296 drop ofer NIPpref
296 drop ofer AdrK
296 add ofer Zam varchar(20)
296 add ofer DZam varchar(20)
297 add RapK DataZ varchar(20)
298 to faktspec NazwB MEMO
299 add fakt LOK int
299 add faktspec LOK int
299 add dokm LOK int
299 add ofer LOK int
299 add oferspec LOK int
299 add zams LOK int
299 add zamsspec LOK int
299 add towar LOK int
299 add kontrah LOK int
299 add plat LOK int
299 add przel LOK int
299 add RapB LOK int
299 add RapK LOK int
299 add Cenniki LOK int
300 sql UPDATE fakt SET Zap=0 WHERE Zap IS NULL
301 create noods ID varchar(50), DoID varchar(50), NrR varchar(50), Rej varchar(10), Nr int, Rok varchar(10), Data varchar(50), Alias varchar(50), IDk varchar(50), KLI varchar(250), Fakt varchar(50), DFak varchar(20), TerZ varchar(20), DatZ varchar(20), Plat varchar(50), Wart float, Ods float, Dni int, RoOd varchar(5), Akt varchar(1), Anul varchar(1), Wers int
301 index PKnooID noods ID
301 index IXnooID noods DoID
301 index IXnooNr noods Nr
301 index IXnooNrr noods NrR
301 index IXnooAlias noods Alias
301 index IXnooDa noods Data
303 add noods Rej varchar(10)
303 add noods Nr int
303 add noods Rok varchar(10)
303 add noods Kli varchar(250)
303 index IXnooNr noods Nr
304 drop zams Fzal
304 drop zams Fpro
304 drop zams Fzal
304 drop zams Fkon
304 drop zams RF
304 drop zams RejF
304 drop zams CzyF
304 drop zams Dpl
304 drop zams Dwys
306 add zamsspec Opis TEXT
312 retype defs nazw2 varchar(250) xnaz
313 drop defs IDz
314 add fakt QOR_kod varchar(50)
314 add fakt QOR_il_lic varchar(3)
316 add zams Zap float
316 sql UPDATE zams SET Zap=0 WHERE Zap IS NULL
316 add ofer Zap float
316 sql UPDATE ofer SET Zap=0 WHERE Zap IS NULL
317 create Inw ID varchar(50), DoID varchar(50), Data varchar(20), Ark int, Poz int, Mag varchar(5), Kod varchar(100), Nazw varchar(250), KA float, SPIS float, CZ float, JM varchar(5), IDd varchar(50), Dok varchar(50), Akt varchar(1), Anul varchar(1), Wers int
317 index PKinw inw ID
317 index IXinw inw DoID,Ark,Poz
317 index IXinwkod inw DoID,Kod,mag
318 add fakt Drozl varchar(40)
318 add zams Drozl varchar(40)
320 to fakt Drozl varchar(40)
320 to zams Drozl varchar(40)
320 add defs IDz varchar(20)
321 add zak NrRK varchar(40)
321 add zak DwysK varchar(20)
321 add zak LOK int
321 add zak N4 float
322 add kontrah Rodz varchar(1)
322 add kontrah ksk varchar(13)
322 add kontrah pkt int
323 to cenniki Dost varchar(100)
324 to CyklFp JM varchar(10)
325 sql UPDATE towar SET typ='T', Akt='T' WHERE typ IS NULL OR typ=''
326 add RapB DataZ varchar(10)
326 sql UPDATE rapb SET DataZ=Data WHERE DataZ IS NULL OR DataZ=''
327 to ofer Opis TEXT
328 code DropEmptyZamz
328 create ZamZ ID varchar(50), NrR varchar(40), Rej varchar(3), Rok varchar(4), Nr int, Data varchar(20), Stan char(1), Drea varchar(20), Fak varchar(20), Dfak varchar(20), Wart float, Alias varchar(50), IDk varchar(50), Nazk varchar(100), Notat varchar(250), UZ varchar(50), NB char(1), Lok int, Akt varchar(1), Anul varchar(1), Wers int
328 index PKzamzID ZamZ ID
328 index IXzamzNrR ZamZ Rej,Rok DESC,Nr DESC
328 index IXzamzAL ZamZ Alias
328 create ZamZspec ID varchar(50), IDz varchar(50), NrR varchar(40), Kod varchar(50), Nazw TEXT, il float, ce float, cz float, Kat varchar(50), JM varchar(3), VAT int, NVAT varchar(5), NB char(1), Akt varchar(1), Anul varchar(1), Wers int
328 index PKzamzsID ZamZspec ID
328 index PKzamzsIDz ZamZspec IDz
330 add RapK Fak varchar(20)
333 create bok id varchar(50), doid varchar(50), id2 varchar(50), nrr varchar(50), rej varchar(5), nr int, rok varchar(4), kateg varchar(50), stat varchar(50), wyk varchar(3), wazn varchar(3), akc varchar(5), data varchar(20), datazp varchar(20), dataz varchar(20), idk varchar(50), alias varchar(50), NIP varchar(20), opis TEXT, rea TEXT, uz varchar(50), dla varchar(50), osd varchar(50), osk varchar(50), refer varchar(50), Typd varchar(5), dok varchar(50), Datd varchar(20), nazw varchar(100), nazw2 varchar(150), mias varchar(50), ulic varchar(50), kodp varchar(10), T1 varchar(60), mail varchar(80), ggw varchar(80), lok int, akt varchar(1), anul varchar(1), wers int
333 index id bok id
333 index idid bok doid
333 index dla bok dla
333 index idk bok idk
333 index alias bok alias
333 index daz bok data
333 index dok bok dok
335 add Plat BOK varchar(20)
335 add zams BOK varchar(20)
336 sql UPDATE zams SET Zap=0 WHERE Zap IS NULL
337 add planmc Ulik varchar(50)
337 to planmc Aliask varchar(50)
337 add planmc os varchar(50)
339 code CzyLog
341 create zapisy ID varchar(50), DoID varchar(50), IDf varchar(50), Daz varchar(20), Dzz varchar(20), IDk varchar(50), Alias varchar(50), Os varchar(50), Kont varchar(30), Wazn varchar(50), Wyk varchar(50), Przyp varchar(20), Kateg varchar(50), Opis TEXT, inot varchar(50), UZ varchar(50), Akt char(1), Anul char(1), Wers int
341 index idz zapisy ID
341 index idf zapisy IDf
341 index alz zapisy Alias
341 index daz zapisy Daz
342 add fakt IDd varchar(50)
342 index idd fakt idd
343 add dokm Dnext varchar(20)
343 add dokm Drozl varchar(20)
343 add dokm OW varchar(50)
343 add dokm IDd varchar(50)
343 add dokm QOR_kod varchar(50)
343 add dokm QOR_il_lic varchar(3)
346 add kontrah Kat varchar(5)
346 add kontrah Pot varchar(5)
348 code ReceiptLines
349 add fakt IDd varchar(50)
349 index idd faktspec idd
349 index datf faktspec data
352 create osoby ID varchar(50), IDk varchar(50), Typ int, Os varchar(50), Sta varchar(50), Spe varchar(50), Odd varchar(50), T1 varchar(50), Mail varchar(50), LastW varchar(20), DatNW varchar(20), def varchar(1), opis varchar(250), Akt char(1), Anul char(1), Wers int
352 index id osoby ID
352 index idk osoby IDk
354 add kontrah ke varchar(255)
354 add osoby opis varchar(250)
354 add osoby LastW varchar(20)
354 add osoby DatNW varchar(20)
356 add fakt zasob varchar(50)
356 add zapisy NrR varchar(50)
356 add dokm zasob varchar(50)
360 code WarehouseLines
361 code Bok
363 add osoby ceg varchar(50)
363 add bok ceg varchar(50)
363 add kontrah refer varchar(50)
363 add kontrah jez int
364 sql UPDATE vwizyty SET IDff='w' WHERE IDff IS NULL OR IDff=''
365 code NetSettings
366 add zak NVAT3 varchar(10)
367 sql UPDATE vwizyty SET IDff='w' WHERE IDff IS NULL OR IDff=''
368 to oferspec Nazw TEXT
369 add zak QOR_kod varchar(50)
370 code Sv6
371 add zak VWE varchar(20)
372 sql UPDATE zak SET Wart=KwFak WHERE Wart<>KwFak
373 add zak NIPd varchar(20)
373 add zak NIPprefd varchar(3)
374 add zams Wal varchar(10)
374 add zams KursW float
375 to zamsspec JM varchar(10)
375 to oferspec JM varchar(10)
377 add towar WagaB float
377 add kontrah AdrDost varchar(200)
378 sql UPDATE faktspec SET Kurs=CBB, CBB=0, CNB=0 WHERE TypD LIKE 'EX%' AND (Kurs IS NULL OR Kurs=0)
380 create opla IDf varchar(50), Typ varchar(10), Rej varchar(10), Nr int, Rok varchar(10), Mc varchar(10), NrR varchar(50), Dsp varchar(20), Dwys varchar(20), DZap varchar(20), Dni int, RZap varchar(50), Wart float, Notat varchar(150), oWyst varchar(50), Alias varchar(80), kNazw varchar(80), kKodp varchar(10), kMias varchar(50), kUl varchar(50), T1 varchar(80), Mail varchar(80), UZ varchar(50), Akt varchar(1), Anul varchar(1), Wers int
380 index idf opla IDf
380 index Alias opla Alias
380 index Dsp opla Dsp
380 index NrR opla NrR
381 create oplaspec ID varchar(50), IDf varchar(50), NrR varchar(50), Poz int, Data varchar(20), Nazw varchar(255), il float, JM varchar(5), Ce float, UZ varchar(50), Akt char(1), Anul char(1), Wers int
381 index osid oplaspec ID
381 index osidf oplaspec idf
381 index osnrr oplaspec NrR
382 add plat Wal varchar(5)
382 add fakt Dplat varchar(20)
382 add zak Dplat varchar(20)
383 add osoby Alias varchar(50)
384 add uzyt Lok int
385 to opla Nr int
386 add towar zID varchar(50)
388 add towar Rez float
389 add oplaspec Typ varchar(5)
390 create opcje ID varchar(50), Nr int, Nopc varchar(50), Nwar varchar(50), Akt varchar(1), Anul varchar(1), Wers int
390 index opid opcje ID
390 index opidn opcje ID,nr
390 index opo opcje Nopc
390 index opw opcje Nwar
391 add faktspec Op1 varchar(50)
391 add faktspec Op2 varchar(50)
391 add faktspec Wa1 varchar(50)
391 add faktspec Wa2 varchar(50)
392 code AdrpoToNet
393 add opla NrRK varchar(50)
393 add opla Zmi varchar(1)
394 add zamzspec mag varchar(10)
395 add towar Op1 varchar(50)
395 add towar Op2 varchar(50)
395 add towar Wa1 varchar(50)
395 add towar Wa2 varchar(50)
399 add fakt kwzat float
399 add zams Mc varchar(5)
399 add zamz Mc varchar(5)
399 add zamz Wal varchar(5)
399 add zamz Miak varchar(50)
399 add zamz Ulik varchar(50)
399 add zamz KodP varchar(50)
399 add zamz Cen varchar(1)
399 add zamzspec Kat varchar(50)
400 add dokm kwzat float
404 code DropEmptyRezerw
405 create rezerw ID varchar(50), DoID varchar(50), Alias varchar(50), Mag varchar(50), Kod varchar(50), Nazw varchar(250), Kat varchar(50), NB varchar(1), il float, ce float, cz float, JM varchar(20), NVat varchar(20), Wal varchar(5), Uz varchar(50), Lok int, Akt varchar(1), Anul varchar(1), Wers int
405 index rid rezerw ID
405 index rdid rezerw DoID
405 index rmg rezerw Mag
405 index ral rezerw Alias
405 index rko rezerw Kod
408 add cenniki Alias varchar(50)
408 add cenniki Gr varchar(50)
408 add rezerw NB varchar(1)
408 add rezerw JM varchar(20)
408 add rezerw NVat varchar(20)
408 add rezerw Wal varchar(5)
408 add rezerw Cz float
409 add towar Mag varchar(50)
409 add towar CzB float
409 add towar Cd float
409 add towar BO float
409 add towar PZ float
409 add towar RO float
409 add towar STAN float
409 add towar OstR varchar(50)
409 add towar isNET varchar(10)
409 add towar PathZd varchar(10)
409 add towar AktZd varchar(10)
410 add kontrah NIPpref varchar(50)
410 add kontrah osoba varchar(50)
410 add kontrah Wsp float
410 add kontrah Osp float
410 add kontrah Wza float
410 add kontrah Zza float
410 add kontrah Zsp float
)STEPS";

}  // namespace trovela
