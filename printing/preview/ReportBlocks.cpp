/*
 * Builds the seller and buyer text blocks of printed documents and fits footer, logo, stamp and
 * certificate into a report template. Firm data, settings and tagged client text come in as plain
 * values; each block escapes the data and joins it into one marked-up string whose lines are
 * separated by CR. Optional parts put their separator in front of themselves, so leaving one out
 * leaves no gap behind. The template helpers find bands and objects by name and pass over those a
 * template does not have, which lets different templates share them.
 */
#include "printing/preview/ReportBlocks.h"

#include <QFile>
#include <QSqlField>
#include <QSqlRecord>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "printing/preview/PrintState.h"
#include "printing/report/Markup.h"

namespace trovela {

using report::EscapeMarkup;

namespace {

const QString CR = QStringLiteral("\r");

// Data values in the blocks go through this before tags are put around them; without it a "<" in a
// firm's name could be read as the start of a tag. Captions written in the code are added without
// it, since some of them hold markup.
QString E(const QString& v) { return EscapeMarkup(v); }

// Gives an empty text for a missing column as well as for NULL, so a query that lacks a field does
// not fail. QSqlRecord compares field names without regard to case, which is why both "Ulic" and
// "ulic" work.
QString FieldText(const QSqlRecord& r, const char* name) {
    const int i = r.indexOf(QLatin1String(name));
    return i < 0 || r.isNull(i) ? QString() : r.value(i).toString().trimmed();
}

// A tag of a tagged text (settings, client records), found ignoring case.
QString Tag(const QString& text, const char* name) {
    return GetTagValue(text, QLatin1String(name));
}

// "NIP" or "VAT" (NIPVAT "V") with the language rule: German no label, French "TVA".
QString SellerLabel(const TFirmPrintData& f, int language) {
    if (language == 2) return {};
    if (language == 3) return "TVA";
    return f.NIPVAT == "V" ? "VAT" : "NIP";
}

// Polish prints keep the number as stored; other languages drop the dashes, so "123-456-78-90"
// becomes "1234567890".
QString TaxNumberFor(const QString& nip, int language) {
    return language == 0 ? nip : QString(nip).remove('-');
}

// Ten zeros count as no number, just like an empty one.
bool PrintableNip(const QString& nip) { return !nip.isEmpty() && nip != "0000000000"; }

// Ends without a line break. Callers add their own CR before whatever follows.
QString NameAndAddress(const TFirmPrintData& f) {
    QString s = "<B>" + E(f.Nazw) + "</B>" + CR;
    if (!f.Nazw2.isEmpty()) s += "<B>" + E(f.Nazw2) + "</B>" + CR;
    if (!f.Ulic.isEmpty()) s += E(f.Ulic) + CR;
    s += E(f.KodP) + " " + E(f.Mias);
    return s;
}

// Gives nothing unless the branch code is T, H, W or B. Code K has a caption in BranchCaption but
// gets no lines here. The block starts with two CR, which puts an empty line between it and the
// seller's data.
QString BranchLines(const TFirmPrintData& f, const QString& telCaption) {
    if (f.ODDz != "T" && f.ODDz != "H" && f.ODDz != "W" && f.ODDz != "B") return {};
    QString s = CR + CR + "<B>" + BranchCaption(f.ODDz) + ":</B>" + CR + E(f.ODUlic) + CR +
                E(f.ODKodP) + " " + E(f.ODMias);
    if (!(f.ODT1 + f.ODT2).trimmed().isEmpty()) s += CR + telCaption + E(f.ODT1) + " " + E(f.ODT2);
    return s;
}

}  // namespace

// Copies the columns by name, with missing or NULL ones left empty. DefaultBankAccount is not read
// here, so the bank line of SellerContactBlock depends on whoever fills that field.
TFirmPrintData FirmPrintDataFromRecord(const QSqlRecord& r) {
    TFirmPrintData f;
    f.Nazw = FieldText(r, "Nazw");
    f.Nazw2 = FieldText(r, "Nazw2");
    f.Ulic = FieldText(r, "Ulic");
    f.KodP = FieldText(r, "KodP");
    f.Mias = FieldText(r, "Mias");
    f.NIP = FieldText(r, "NIP");
    f.NIPx = FieldText(r, "NIPx");
    f.NIPVAT = FieldText(r, "NIPVAT");
    f.Reg = FieldText(r, "Reg");
    f.T1 = FieldText(r, "T1");
    f.T2 = FieldText(r, "T2");
    f.fax = FieldText(r, "fax");
    f.Mail = FieldText(r, "Mail");
    f.AdE = FieldText(r, "AdE");
    f.GG = FieldText(r, "GG");
    f.WWW = FieldText(r, "WWW");
    f.NrWET = FieldText(r, "NrWET");
    f.MiasW = FieldText(r, "MiasW");
    f.ODDz = FieldText(r, "ODDz");
    f.ODUlic = FieldText(r, "ODUlic");
    f.ODKodP = FieldText(r, "ODKodP");
    f.ODMias = FieldText(r, "ODMias");
    f.ODT1 = FieldText(r, "ODT1");
    f.ODT2 = FieldText(r, "ODT2");
    return f;
}

// Looks up the session's firm by its alias, ignoring case. A failed query and an unknown alias
// both give an empty record, so callers cannot tell the two apart.
TFirmPrintData CurrentFirmPrintData() {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT TOP 1 * FROM firmy WHERE LOWER(Alias)=?",
                   {SessionFirmPrefix.toLower()}) ||
        ds.Eof())
        return {};
    return FirmPrintDataFromRecord(ds.Record());
}

TPrintSettings TPrintSettings::FromFirmSettings() {
    const FirmSettings& st = Settings();
    // The memo form of a setting wins, and the short text is used only when the memo is empty.
    const auto memoOrText = [&](const char* key) {
        const QString m = st.Memo(key);
        return m.isEmpty() ? st.Text(key) : m;
    };
    TPrintSettings s;
    s.DRFZAP = st.Text("DRFZAP", "N");
    s.NAGLBIALE = st.Text("NAGLBIALE", "N");
    s.KOPKOL = st.Text("KOPKOL");
    s.NAGKOL = st.Text("NAGKOL");
    s.EmbedFonts = st.N1("DRUKBW") == 1;
    s.STOPKA = memoOrText("STOPKA");
    s.LOGO = st.Text("LOGO");
    s.CERT = st.Text("CERT");
    s.PIECZ = st.Text("PIECZ");
    s.StampSize = st.N1("PIECZ", 20);
    // The default of 20 above covers a setting that is not there; this line covers a stored zero
    // or negative size, which would collapse the stamp and pull the memos below it upwards.
    if (s.StampSize <= 0) s.StampSize = 20;
    s.WYSTFA = st.Text("WYSTFA");
    s.WYSTDANE = memoOrText("WYSTDANE");
    s.NonVatPayer = st.N1("SPRVER") == 1;
    s.KBNAB = st.Text("KBNAB");
    s.OPISFA = st.N1("OPISFA");
    return s;
}

QString BranchCaption(const QString& code) {
    if (code == "H") return "Hurtownia";
    if (code == "T") return "Oddział";
    if (code == "W") return "Warsztat";
    if (code == "K") return "Adres Korespondencyjny";
    if (code == "B") return "Biuro Handlowe";
    return {};
}

QString SellerBlock(const TFirmPrintData& f) {
    QString s = E(f.Nazw) + CR;
    if (!f.Nazw2.isEmpty()) s += E(f.Nazw2) + CR;
    s += E(f.Mias) + "  " + E(f.Ulic);
    // Only codes T and H print a branch here, on one line with the town first and without
    // telephones, unlike BranchLines.
    if (f.ODDz == "T" || f.ODDz == "H")
        s += CR + CR + "<B>" + BranchCaption(f.ODDz) + ":</B>" + CR + E(f.ODMias) + "  " +
             E(f.ODUlic);
    return s;
}

QString SellerNameBlock(const TFirmPrintData& f) { return E(f.Nazw) + CR + E(f.Nazw2); }

QString SellerNipBlock(const TFirmPrintData& f) {
    QString s = E(f.Nazw) + CR;
    if (!f.Nazw2.isEmpty()) s += "<b>" + E(f.Nazw2) + "</b>" + CR;
    s += E(f.Ulic) + CR + E(f.KodP) + " " + E(f.Mias);
    if (PrintableNip(f.NIP))
        s += CR + SellerLabel(f, 0) + " " + E(f.NIPx) + E(f.NIP);
    else
        s += CR;
    return s;
}

// Puts the name, tax number, telephones, bank and branch into one block. The bank data comes from
// bankText through the tags BANK, BANKN and SWIFT and prints whenever it is there; no setting
// switches it off, as one does in SellerHeaderForLanguage.
QString SellerHeader(const TFirmPrintData& f, const QString& taxPrefix, const QString& bankText,
                     int language) {
    QString s = NameAndAddress(f);
    if (PrintableNip(f.NIP)) {
        const QString label = SellerLabel(f, language);
        // German has no label, so its separating blank is left out too and the line begins with
        // the prefix or the number itself.
        s += CR + (label.isEmpty() ? QString() : label + " ") + E(taxPrefix) +
             E(TaxNumberFor(f.NIP, language));
    } else {
        // Starts the line that the tax number would have filled, because REGON is appended without
        // a break of its own and would otherwise run on after the town.
        s += CR;
    }
    if (!f.Reg.isEmpty()) s += "  REGON " + E(f.Reg);
    if (!f.T1.isEmpty()) s += CR + "tel : " + E(f.T1);
    if (!f.fax.isEmpty()) s += "  fax : " + E(f.fax);
    const QString bank = Tag(bankText, "BANK"), bankName = Tag(bankText, "BANKN");
    if (!bank.isEmpty() || !bankName.isEmpty()) {
        s += CR + "<b>" + E(bankName) + "</b>" + CR + E(bank);
        const QString swift = Tag(bankText, "SWIFT");
        if (!swift.isEmpty()) s += CR + "SWIFT : " + E(swift);
    }
    return s + BranchLines(f, "tel/fax : ");
}

// Differs from SellerHeader in that the WYSTDANE tags of the settings decide which contact lines
// appear, and REGON outside Polish needs regonFlag "T".
QString SellerHeaderForLanguage(const TFirmPrintData& f, const TPrintSettings& st,
                                const QString& taxPrefix, const QString& bankText,
                                const QString& regonFlag, int language) {
    // "NIP" needs both a Polish print and a firm not marked "V"; everything else starts as "VAT".
    // The two lines below then override it for languages 2 and 3.
    QString label = f.NIPVAT != "V" && language == 0 ? "NIP " : "VAT ";
    if (language == 2) label.clear();
    if (language == 3) label = "TVA ";
    QString s = NameAndAddress(f);
    if (!f.NIP.isEmpty() && !st.NonVatPayer && f.NIP != "0000000000")
        s += CR + label + E(taxPrefix) + E(TaxNumberFor(f.NIP, language));
    else
        s += CR;
    if (!f.Reg.isEmpty() && (language == 0 || regonFlag == "T")) s += "  REGON " + E(f.Reg);
    // The telephone is on by default and only T1 set to "N" hides it, whereas EM and KB must be
    // "T" for mail and bank to appear. The fax is nested here, so it prints only together with a
    // telephone.
    if (Tag(st.WYSTDANE, "T1") != "N" && !f.T1.isEmpty()) {
        s += CR + "tel: " + E(f.T1);
        if (!f.fax.isEmpty()) s += "   fax: " + E(f.fax);
    }
    if (Tag(st.WYSTDANE, "EM") == "T" && !f.Mail.isEmpty()) s += CR + "email: " + E(f.Mail);
    const QString bank = Tag(bankText, "BANK"), bankName = Tag(bankText, "BANKN");
    if (Tag(st.WYSTDANE, "KB") == "T" && (!bank.isEmpty() || !bankName.isEmpty())) {
        s += CR + "bank : " + E(bankName) + CR + QString(11, ' ') + E(bank);
        const QString swift = Tag(bankText, "SWIFT");
        if (!swift.isEmpty()) s += "  SWIFT " + E(swift);
    }
    const QString gios = Tag(st.WYSTDANE, "GIOS");
    if (!gios.isEmpty()) s += CR + E(gios);
    return s + BranchLines(f, "tel/fax: ");
}

// The contact form of the seller block. The bank line needs both kind "B" and a filled
// DefaultBankAccount, and the branch address gets the prefix "ul. " and prints only for codes T
// and H.
QString SellerContactBlock(const TFirmPrintData& f, const QString& kind) {
    QString s = NameAndAddress(f);
    if (!f.T1.isEmpty()) s += CR + "tel : " + E(f.T1) + " " + E(f.T2);
    if (!f.fax.isEmpty()) s += CR + "fax : " + E(f.fax);
    if (!f.Mail.isEmpty()) s += CR + "email : <FONT COLOR=\"#0000FF\">" + E(f.Mail) + "</FONT>";
    if (!f.WWW.isEmpty()) s += CR + "www  : <FONT COLOR=\"#0000FF\">" + E(f.WWW) + "</FONT>";
    if (!f.GG.isEmpty()) s += CR + "GG : <FONT COLOR=\"#000066\">" + E(f.GG) + "</FONT>";
    if (kind == "B" && !f.DefaultBankAccount.isEmpty())
        s += CR + "bank : " + E(f.DefaultBankAccount);
    if (f.ODDz == "T" || f.ODDz == "H") {
        s += CR + "<B>" + BranchCaption(f.ODDz) + ":</B>" + CR + "ul. " + E(f.ODUlic) + CR +
             E(f.ODKodP) + " " + E(f.ODMias);
        if (!(f.ODT1 + f.ODT2).trimmed().isEmpty())
            s += CR + "tel/fax : " + E(f.ODT1) + " " + E(f.ODT2);
    }
    return s;
}

QString SellerVetBlock(const TFirmPrintData& f) {
    QString s = NameAndAddress(f);
    if (!f.NrWET.isEmpty()) s += CR + "Nr weteryn. <b>" + E(f.NrWET) + "</b>";
    return s;
}

namespace {

// The points in which the two public buyer blocks differ, so that Buyer can build both. The label
// carries its own trailing blank, because the tax number is appended straight after it; an empty
// label therefore leaves no stray blank.
struct BuyerRules {
    QString label;     // before the buyer's tax number
    QString regonGap;  // between the tax number and the REGON
    bool printRegon = true;
    bool numberInBrackets = true;
};

// Builds the buyer's text from the tagged client text c. Language must already be clamped, which
// both callers do, and it only selects captions; the differences in labels and REGON come in
// through the rules.
QString Buyer(const TFirmPrintData&, const TPrintSettings& st, const QString& c, int language,
              const BuyerRules& rules, QString* mailAddress) {
    const auto t = [&](const char* n) { return Tag(c, n); };
    const QString mail = t("MAIL");
    // The caller's variable is written only when the client has an address, so a value set
    // beforehand survives an empty MAIL tag. A null pointer means the address is not wanted.
    if (!mail.isEmpty() && mailAddress) *mailAddress = mail;
    QString s = "<B>" + E(t("N1")) + "</B>" + CR;
    if (!t("N2").isEmpty()) s += "<B>" + E(t("N2")) + "</B>" + CR;
    if (!t("UL").isEmpty()) s += E(t("UL")) + CR;
    s += E(t("KP"));
    if (!t("MI").isEmpty()) s += " " + E(t("MI"));
    s += " " + E(t("KRAJ"));
    const QString reg = t("REG");
    // With a tax number, REGON follows on the same line after the gap; without one it gets a line
    // of its own. In both cases REGPES supplies the caption in front of it.
    if (!t("NIP").isEmpty()) {
        s += CR + rules.label + E(t("NIPX")) + E(t("NIP"));
        if (!reg.isEmpty() && rules.printRegon) s += rules.regonGap + E(t("REGPES")) + " " + E(reg);
    } else if (!reg.isEmpty() && rules.printRegon) {
        s += CR + E(t("REGPES")) + " " + E(reg);
    }
    if (st.KBNAB == "T")
        s += CR + "<FONT COLOR=\"#000066\">" + E(t("OBANK")) + CR + E(t("OBANKN")) + "</FONT>";
    // The recipient's name decides about the whole section: without ON1, the address and tax
    // number in the other tags are not printed.
    if (!t("ON1").isEmpty()) {
        s += CR + CR + "<B>" + InvoicePrintText(language, 36) + "</B>" + CR + E(t("ON1")) + CR;
        if (!t("OUL").isEmpty()) s += E(t("OUL")) + CR;
        s += E(t("OKP")) + " " + E(t("OMI"));
        if (!t("ONIP").isEmpty()) s += CR + rules.label + " " + E(t("ONIP"));
    }
    if (Tag(st.WYSTDANE, "KLNR") == "T" && !t("NRKL").isEmpty()) {
        s += CR + "<FONT COLOR=\"#666666\">" + InvoicePrintText(language, 46) + "</FONT>";
        s += rules.numberInBrackets ? " ( <B>" + E(t("NRKL")) + "</B> )"
                                    : " <B>" + E(t("NRKL")) + "</B>";
        s += CR;
    }
    if (Tag(st.WYSTDANE, "KLTEL") == "T" && !t("TELKL").trimmed().isEmpty())
        s += CR + "<FONT COLOR=\"#666666\">tel.</FONT> ( <B>" + E(t("TELKL")) + "</B> )" + CR;
    const QString adrdo = t("ADRDO");
    // A delivery address closes the block. Without one, OPISFA 1 adds three line breaks and a
    // blank in its place.
    if (!adrdo.isEmpty())
        s += CR + CR + "<B>" + InvoicePrintText(language, 31) + "</B>" + CR + E(adrdo);
    else if (st.OPISFA == 1)
        s += CR + CR + CR + " ";
    return s;
}

}  // namespace

// The label depends only on the firm's NIPVAT and not on the language, and REGON prints in every
// language because printRegon keeps its default. The language changes just the captions.
QString BuyerBlock(const TFirmPrintData& f, const TPrintSettings& s, const QString& client,
                   int language, QString* mailAddress) {
    BuyerRules rules;
    rules.label = f.NIPVAT == "V" ? "VAT " : "NIP ";
    rules.regonGap = "    ";
    return Buyer(f, s, client, ClampPrintLanguage(language), rules, mailAddress);
}

QString BuyerBlockForLanguage(const TFirmPrintData& f, const TPrintSettings& s,
                              const QString& client, const QString& regonFlag, int language,
                              QString* mailAddress) {
    const int lang = ClampPrintLanguage(language);
    BuyerRules rules;
    // The same label rule as in SellerHeaderForLanguage; keep the two in step, or seller and buyer
    // will carry different labels on one document.
    rules.label = f.NIPVAT != "V" && lang == 0 ? "NIP " : "VAT ";
    if (lang == 2) rules.label.clear();
    if (lang == 3) rules.label = "TVA ";
    rules.regonGap = "  ";
    rules.printRegon = lang == 0 || regonFlag == "T";
    rules.numberInBrackets = false;
    return Buyer(f, s, client, lang, rules, mailAddress);
}

// Reads the client from its table instead of from tagged text, and prints neither recipient nor
// delivery address. An unknown ID or a failed query gives an empty block and leaves mailAddress as
// it was.
QString BuyerBlockFromClient(const TFirmPrintData& f, const QString& clientId,
                             QString* mailAddress) {
    TDataSet ds;
    if (!OpenQuery(ds, "SELECT * FROM " + Tab("klienci") + " WHERE ID=?", {clientId}) || ds.Eof())
        return {};
    const QSqlRecord r = ds.Record();
    const QString mail = FieldText(r, "Mail");
    if (!mail.isEmpty() && mailAddress) *mailAddress = mail;
    QString s = "<B>" + E(FieldText(r, "Nazw")) + "</B>" + CR;
    if (!FieldText(r, "Nazw2").isEmpty()) s += "<B>" + E(FieldText(r, "Nazw2")) + "</B>" + CR;
    if (!FieldText(r, "ulic").isEmpty()) s += E(FieldText(r, "ulic")) + CR;
    s += E(FieldText(r, "KodP")) + " " + E(FieldText(r, "Mias"));
    // The stored flag "1" marks the number as a PESEL; any other value, an empty one included,
    // makes it a REGON.
    const QString caption = FieldText(r, "RegPes") == "1" ? "PESEL" : "REGON";
    const QString reg = FieldText(r, "Reg");
    if (!FieldText(r, "NIP").isEmpty()) {
        s += CR + (f.NIPVAT == "V" ? "VAT" : "NIP") + " " + E(FieldText(r, "NIPx")) +
             E(FieldText(r, "NIP"));
        if (!reg.isEmpty()) s += "  " + caption + " " + E(reg);
    } else if (!reg.isEmpty()) {
        s += CR + caption + " " + E(reg);
    }
    return s;
}

// The first filled town wins: MiasW, then the branch's town, then the firm's own. The branch code
// ODDz is not consulted.
QString IssuePlace(const TFirmPrintData& f) {
    if (!f.MiasW.isEmpty()) return f.MiasW;
    if (!f.ODMias.isEmpty()) return f.ODMias;
    return f.Mias;
}

// Fourteen days give "(14 dni)" in language 0 and "(14 days)" in language 1; zero or negative days
// give an empty text, without brackets.
QString PaymentTermText(int days, int language) {
    if (days <= 0) return {};
    return "(" + QString::number(days) + " " + InvoicePrintText(language, 30) + ")";
}

// ---- template helpers ----------------------------------------------------------------------

void SetReportVariable(report::TReport& r, const QString& name, const QString& value) {
    r.SetVariable(name, value);
}

void SetReportExpression(report::TReport& r, const QString& name, const QString& value) {
    r.SetVariable(name, value);
}

namespace {

// An empty result stands for no file name or one that ConfinedPath refuses. The callers test for
// it before they look for the file.
QString PicturePath(const QString& file) {
    return file.isEmpty() ? QString() : ConfinedPath(DataPath("Pliki"), file);
}

}  // namespace

// Sets all five footer variables on both paths, so a template never keeps a value from before. The
// footer needs the caller's wish as well as the tag ST set to "T"; otherwise the object memo8 is
// hidden and the lines are blanked.
void FillFooterTexts(report::TReport& r, bool wanted, const TPrintSettings& s,
                     const TFirmPrintData& f) {
    const QString& st = s.STOPKA;
    if (Tag(st, "ST") != "T" || !wanted) {
        if (auto* m = r.FindObject("memo8")) m->visible = false;
        for (int i = 1; i <= 5; ++i) SetReportVariable(r, "stopka" + QString::number(i), "");
        return;
    }
    if (auto* m = r.FindObject("memo8")) {
        m->visible = Tag(st, "LN") == "T";
        // A missing or unreadable colour in LNK falls back to the fixed one.
        QColor c = report::ParseColour(Tag(st, "LNK"));
        m->frame.colour = c.isValid() ? c : report::ParseColour("$FF8000");
    }
    QString lines[5];
    for (int i = 0; i < 5; ++i) lines[i] = Tag(st, QByteArray("S" + QByteArray::number(i)));
    if (Tag(st, "AKT") == "T") {
        lines[1] = f.Nazw;
        lines[2] = f.KodP.trimmed() + " " + f.Mias.trimmed() + " " + f.Ulic;
        lines[3] = "tel./fax " + f.T1 + " " + f.fax;
        lines[4] = f.Mail;
    }
    for (int i = 0; i < 5; ++i) SetReportVariable(r, "stopka" + QString::number(i + 1), lines[i]);
}

void LayoutFooterBand(report::TReport& r, const QString& pictureName, const TPrintSettings& s) {
    report::TBand* band = r.FindBand("stopka");
    if (!band) return;
    // In centimetres: the band is 1.5 cm high, 2 cm more with a certificate picture.
    const double extra = s.CERT.isEmpty() ? 0 : 20;
    // Without a certificate the band is 15 high and S1 sits at 1. With one it is 35 high, the
    // picture takes the first 20, and S1 moves to 21 and S3 to 31. The space depends on the
    // setting alone, so it is kept even when the file does not exist.
    band->height = 15 + extra;
    if (auto* pic = band->Find(pictureName)) pic->height = extra;
    const auto top = [&](const char* name, double mm) {
        if (auto* o = band->Find(QLatin1String(name))) o->top = mm + extra;
    };
    top("S1", 1);
    top("Memo8", 6.5);
    top("S2", 7);
    top("S4", 7);
    top("S3", 11);
    top("S5", 11);
    if (!s.CERT.isEmpty()) {
        const QString path = PicturePath(s.CERT);
        if (!path.isEmpty() && QFile::exists(path)) r.LoadPicture(pictureName, path);
    }
}

void LoadReportPicture(report::TReport& r, const QString& pictureName, const TPrintSettings& s) {
    report::TReportObject* pic = r.FindObject(pictureName);
    if (!pic) return;
    pic->visible = !s.LOGO.isEmpty();
    const QString path = PicturePath(s.LOGO);
    if (pic->visible && !path.isEmpty() && QFile::exists(path)) r.LoadPicture(pictureName, path);
}

// Sizes the stamp and moves the memos below it. With no stamp set, both picture objects are hidden
// and the memos stay where the template puts them.
void LoadStampPicture(report::TReport& r, const QString& firstMemo, const QString& secondMemo,
                      const TPrintSettings& s) {
    auto* left = r.FindObject("Piecz");
    auto* right = r.FindObject("PieczP");
    const bool on = !s.PIECZ.isEmpty();
    if (left) left->visible = on;
    if (right) right->visible = on;
    if (!on) return;
    const double size = s.StampSize;
    if (left) left->height = size;
    if (right) right->height = size;
    if (!firstMemo.isEmpty()) {
        // With a size of 20 the named memos move to 21. When no first name is given, Memo46 and
        // Memo45 move to 25 instead.
        for (const QString& n : {firstMemo, secondMemo})
            if (auto* m = n.isEmpty() ? nullptr : r.FindObject(n)) m->top = size + 1;
    } else {
        for (const char* n : {"Memo46", "Memo45"})
            if (auto* m = r.FindObject(QLatin1String(n))) m->top = size + 5;
    }
    const QString path = PicturePath(s.PIECZ);
    if (path.isEmpty() || !QFile::exists(path)) return;
    // WYSTFA "P" puts the stamp on the right and any other value on the left; the unused side is
    // hidden so that it does not show an empty picture.
    const bool onRight = s.WYSTFA == "P";
    if (onRight) {
        r.LoadPicture("PieczP", path);
        if (left) left->visible = false;
    } else {
        r.LoadPicture("Piecz", path);
        if (right) right->visible = false;
    }
}

// The band Child3 is switched on only when a certificate is set and is otherwise left as the
// template has it. This happens before the file is looked for, so the band shows even if the
// picture cannot be loaded.
void LoadCertificatePicture(report::TReport& r, const QString& pictureName,
                            const TPrintSettings& s) {
    if (s.CERT.isEmpty()) return;
    report::TBand* child = r.FindBand("Child3");
    if (!child) return;
    child->visible = true;
    const QString path = PicturePath(s.CERT);
    if (r.FindObject(pictureName) && !path.isEmpty() && QFile::exists(path))
        r.LoadPicture(pictureName, path);
}

}  // namespace trovela
