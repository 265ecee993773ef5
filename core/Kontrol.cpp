// The shared-services object: its components, the record counters, the auto-complete lists and
// the doors to the exports, mail, HTTP, hints, rights and the desktop.
#include "core/Kontrol.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>

#include "core/Globals.h"
#include "core/GridExport.h"
#include "core/Http.h"
#include "core/Ids.h"
#include "core/Ini.h"
#include "core/Mail.h"
#include "core/Settings.h"
#include "core/System.h"
#include "core/Texts.h"
#include "core/Ui.h"
#include "core/Values.h"

namespace trovela {

// ---- file dialogs ------------------------------------------------------------------------------

QString TFileDialog::QtFilter(const QString& filter) {
    // A filter without a bar is passed on as it is, taken to be in Qt's form already.
    if (!filter.contains('|')) return filter;
    const QStringList parts = filter.split('|');
    QStringList out;
    // Captions and patterns alternate: "Text|*.txt;*.csv" becomes "Text (*.txt *.csv)". A last
    // caption without its pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString caption = parts[i].trimmed();
        const QString patterns = QString(parts[i + 1]).replace(';', ' ').trimmed();
        out << caption + " (" + patterns + ")";
    }
    return out.join(";;");
}

bool TFileDialog::Execute() {
    // InitialDir goes in front of a relative name only; a full path in FileName wins over it.
    QString proposed = FileName;
    if (!InitialDir.isEmpty() && QFileInfo(proposed).isRelative())
        proposed = InitialDir + "/" + proposed;
    const QString filter = QtFilter(Filter);
    QString chosen =
        save_ ? Ui().SaveFileName(Title, proposed, filter)
              : Ui().OpenFileName(Title, proposed.isEmpty() ? InitialDir : proposed, filter);
    // On cancel FileName keeps its earlier value.
    if (chosen.isEmpty()) return false;
    // Only a name typed without any suffix gets the default one, given with or without its dot:
    // "report" with "csv" or ".csv" becomes "report.csv", but "report.txt" stays.
    if (save_ && !DefaultExt.isEmpty() && QFileInfo(chosen).suffix().isEmpty()) {
        QString ext = DefaultExt;
        if (ext.startsWith('.')) ext.remove(0, 1);
        chosen += "." + ext;
    }
    FileName = chosen;
    return true;
}

// ---- the object --------------------------------------------------------------------------------

TFkontrol::TFkontrol() : asg_(std::make_unique<QTableWidget>()) {
    // ASG is a plain pointer to the table that asg_ owns, so it must not be deleted through ASG
    // and is valid only as long as this object.
    ASG = asg_.get();
    ComputerName = ThisComputerName.isEmpty() ? GetComputerNameText() : ThisComputerName;
}

TFkontrol::~TFkontrol() {
    // The global pointer is cleared only if it still points here, so destroying another instance
    // does not take it away from the one in use.
    if (Fkontrol == this) Fkontrol = nullptr;
}

// The qualified name is needed in this and the other forwarding methods: without trovela:: the
// call would find the member itself and recurse without end.
TIni& TFkontrol::LMDIni() const { return trovela::LMDIni(); }

void TFkontrol::MH(const QString& text, QWidget* control) const { trovela::MH(text, control); }

void TFkontrol::HideMH() const { trovela::HideMH(); }

bool TFkontrol::LStart(const QString& target) const { return trovela::LStart(target); }

bool TFkontrol::HasRight(const QString& flag, const QString& show) const {
    return trovela::HasRight(flag, show);
}

// ---- record counters ---------------------------------------------------------------------------

bool SetInfoTags(const QList<QPair<QString, QString>>& tags, int tag) {
    TDataSet ds(tag);
    // Several INFO rows may exist; the highest N1 wins, then Nazw and ID settle ties, so that
    // repeated calls pick the same row. Rows with Anul "T" are passed over.
    if (!OpenQuery(ds,
                   "SELECT TOP 1 ID, Nazw, Nazw4 FROM " + Tab("defs") +
                       " WHERE Pole = ? AND Anul <> ? ORDER BY N1 DESC, Nazw, ID",
                   {QString("INFO"), QString("T")}))
        return false;
    const bool found = !ds.Eof();
    const QString id = found ? ds.Str("ID") : NewRecordId("INFO");
    QString text = found ? ds.Str("Nazw4") : QString();
    // A row whose Nazw4 is still empty starts from the text in Nazw. The result is written to
    // Nazw4 either way, so later calls no longer look at Nazw.
    if (text.isEmpty() && found) text = ds.Str("Nazw");
    ds.Close();
    for (const auto& [name, value] : tags) text = AppendTag(text, name, value);
    const int ok = found ? UpdateRowById("defs", {{"Nazw4", text}, {"Akt", QString("T")}}, id, tag)
                         : InsertRow("defs",
                                     {{"ID", id},
                                      {"Pole", QString("INFO")},
                                      {"Pole2", QString("N")},
                                      {"Nazw", QString()},
                                      {"Nazw4", text},
                                      {"N1", 0},
                                      {"F1", 0.0},
                                      {"Akt", QString("T")},
                                      {"Anul", QString("N")},
                                      {"Wers", 0},
                                      {"UZ", CurrentUserAlias}},
                                     tag);
    // Exactly one row must have been written. Any other result leaves the session's copy
    // untouched, so it does not run ahead of the database.
    if (ok != 1) return false;
    // The session's copy of the setting follows.
    SettingRow row;
    // Starts from the row already held, so that fields other than id and nazw4 survive the Set
    // below.
    if (const SettingRow* r = Settings().Row("INFO")) row = *r;
    row.id = id;
    row.nazw4 = text;
    Settings().Set("INFO", row);
    return true;
}

bool SaveRecordCounters(int tag) {
    // All five counters are written together, so saving after a change to one also stores the
    // current values of the others. The cash counter is kept as a whole number.
    return SetInfoTags({{"ikli", QString::number(ClientCount)},
                        {"itow", QString::number(GoodsCount)},
                        {"ikkom", QString::number(ConsignmentGoodsCounter)},
                        {"iukom", QString::number(ConsignmentContractCounter)},
                        {"ikasa", QString::number(qint64(RoundTo(0, CashOnHandCounter)))}},
                       tag);
}

namespace {
bool UpdateCount(const QString& table, int& counter, int tag) {
    // The result tells whether a changed count was stored: false stands for a failed query or a
    // failed save, but also for a count that was already right.
    const QVariant n =
        QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE Anul <> ?", {QString("T")}, tag);
    if (!n.isValid()) return false;
    const int count = int(n.toLongLong());
    if (count == counter) return false;
    const int keep = counter;
    // The counter is a reference to the global that SaveRecordCounters reads, so it has to be set
    // before the save. If 120 becomes 121 and the save fails, it goes back to 120, and the next
    // call sees the difference again and retries.
    counter = count;
    if (!SaveRecordCounters(tag)) {
        counter = keep;
        return false;
    }
    return true;
}
}  // namespace

bool UpdateGoodsCount(int tag) { return UpdateCount("towary", GoodsCount, tag); }

bool UpdateClientCount(int tag) { return UpdateCount("klienci", ClientCount, tag); }

bool TFkontrol::SaveRecordCounters(int tag) const { return trovela::SaveRecordCounters(tag); }

bool TFkontrol::UpdateGoodsCount(int tag) const { return trovela::UpdateGoodsCount(tag); }

bool TFkontrol::UpdateClientCount(int tag) const { return trovela::UpdateClientCount(tag); }

// ---- auto-complete lists -----------------------------------------------------------------------

namespace {
// Adds the text to the set; true when it was not there (one look into the set, not two).
bool AddedAnew(QSet<QString>& set, const QString& text) {
    const qsizetype before = set.size();
    set.insert(text);
    return set.size() != before;
}
}  // namespace

void TAutoCompleteGatherer::AddClient(const QString& alias, const QString& nip) {
    const QString n = nip.trimmed();
    // Alias and tax number are judged separately, so a client without a number still adds its
    // alias. The empty test comes first and keeps empty texts out of the set as well as the list.
    if (!alias.isEmpty() && AddedAnew(aliasSet_, alias)) aliases << alias;
    if (!n.isEmpty() && AddedAnew(nipSet_, n)) nips << n;
}

TAutoCompleteGatherer::NewTexts TAutoCompleteGatherer::AddGoods(const QString& code,
                                                                 const QString& name,
                                                                 const QString& kat) {
    // A card of the same goods in another warehouse (next to it in the code order) adds nothing
    // the one before did not.
    NewTexts added;
    // Only a shortcut past three set lookups, comparing with the card just before. Cards arriving
    // in another order still give the same lists, because the sets decide what is new.
    if (code == lastCode_ && name == lastName_ && kat == lastCatalogue_) return added;
    lastCode_ = code;
    lastName_ = name;
    lastCatalogue_ = kat;
    // Each text is judged on its own: a known code with a new name sets only added.name and
    // extends only the names list.
    added.code = !code.isEmpty() && AddedAnew(codeSet_, code);
    added.name = !name.isEmpty() && AddedAnew(nameSet_, name);
    added.catalogue = !kat.isEmpty() && AddedAnew(catalogueSet_, kat);
    if (added.code) codes << code;
    if (added.name) names << name;
    if (added.catalogue) catalogue << kat;
    return added;
}

TAutoCompleteGatherer::NewTexts TAutoCompleteGatherer::NotHeld(const QString& code,
                                                               const QString& name,
                                                               const QString& kat) const {
    // Answers as AddGoods would for these texts, but stores nothing, so a later AddGoods still
    // reports them as new.
    return {!code.isEmpty() && !codeSet_.contains(code), !name.isEmpty() && !nameSet_.contains(name),
            !kat.isEmpty() && !catalogueSet_.contains(kat)};
}

// Call it once, after the last AddClient or AddGoods: with the sets emptied, texts already in the
// lists would be added again, and NotHeld would report them as missing.
void TAutoCompleteGatherer::SortForFields() {
    // The reading is over: the sets that kept each list's texts once go before the sorts need
    // their memory.
    aliasSet_ = {};
    nipSet_ = {};
    codeSet_ = {};
    nameSet_ = {};
    catalogueSet_ = {};
    // Their pages, and each sort's keys once it is done, go back at once: the next sort's keys,
    // made in one piece, would not fit in the holes the many small entries left.
    ReturnFreedMemory();
    const auto sort = [](const QStringList& items) {
        // A copy is sorted, so the plain lists keep the order of reading and each sorted list has
        // as many entries as its source.
        QStringList sorted = items;
        SortWithoutCase(sorted);
        ReturnFreedMemory();
        return sorted;
    };
    sortedAliases = sort(aliases);
    sortedNips = sort(nips);
    sortedCodes = sort(codes);
    sortedNames = sort(names);
    sortedCatalogue = sort(catalogue);
}

bool TFkontrol::LoadAutoCompleteLists(int tag) {
    TDataSet ds(tag);
    if (!OpenQuery(ds,
                   "SELECT Alias, NIP FROM " + Tab("klienci") + " WHERE Anul <> ? ORDER BY Alias",
                   {QString("T")}))
        return false;
    TAutoCompleteGatherer read;
    for (; !ds.Eof(); ds.Next()) read.AddClient(ds.Str("Alias"), ds.Str("NIP"));
    SLal = std::move(read.aliases);
    SLnip = std::move(read.nips);
    // Emptied before the setting is looked at, so goods from an earlier load do not linger when
    // RAMTOW is "N". Any other value, or none at all, reads the goods.
    SLkod.clear();
    SLnaz.clear();
    SLkat.clear();
    if (Settings().Text("RAMTOW", "T") != "N") {
        if (!OpenQuery(ds,
                       "SELECT Kod, Nazw, Kat FROM " + Tab("towary") +
                           " WHERE Anul <> ? ORDER BY Kod",
                       {QString("T")}))
            return false;
        // The order by Kod puts cards of the same goods next to each other, which is what the
        // shortcut in AddGoods relies on for its speed.
        for (; !ds.Eof(); ds.Next()) read.AddGoods(ds.Str("Kod"), ds.Str("Nazw"), ds.Str("Kat"));
        SLkod = std::move(read.codes);
        SLnaz = std::move(read.names);
        SLkat = std::move(read.catalogue);
    }
    // Set last, after both readings went through, so a first load that fails half-way does not
    // count as loaded. The lists belong to this connection and firm.
    listsConnection_ = DM1;
    listsFirm_ = SessionFirmPrefix;
    return true;
}

bool TFkontrol::AutoCompleteListsLoaded() const {
    // A change of connection or firm makes the lists count as not loaded without anyone clearing
    // them. The first test keeps two null pointers from passing as a match.
    return listsConnection_ && listsConnection_ == DM1 && listsFirm_ == SessionFirmPrefix;
}

bool TFkontrol::TakeAutoCompleteLists(TAutoCompleteGatherer&& read, const void* connection,
                                      const QString& firmPrefix) {
    // Turns down lists that come too late: others are already loaded, or the connection or firm
    // has changed since the reading. Nothing has been moved out of read at this point, so the
    // caller still holds its contents.
    if (AutoCompleteListsLoaded() || !connection || connection != DM1 ||
        firmPrefix != SessionFirmPrefix)
        return false;
    // A card or client saved while the lists were read was added to these already. A list taken
    // as it was read keeps the sort made with it.
    auto take = [](QStringList TFkontrol::*list, QStringList& into, QStringList&& read,
                   QStringList&& sorted) {
        // The present entries are copied before the list is replaced, then those missing from the
        // reading are put back. With "X9" present and "A1", "B2" read, the list becomes "A1",
        // "B2", "X9" and the ready sort is dropped, as it lacks "X9". Had "X9" been among those
        // read, the sort would be kept.
        const QStringList added = into;
        into = std::move(read);
        bool asRead = true;
        for (const QString& s : added)
            if (!into.contains(s)) {
                into << s;
                asRead = false;
            }
        // The size test catches a gatherer on which SortForFields was not run: its sorted lists
        // are empty and must not be kept for a filled list.
        if (asRead && sorted.size() == into.size())
            KeepSortedWithoutCase(list, into, std::move(sorted));
    };
    take(&TFkontrol::SLal, SLal, std::move(read.aliases), std::move(read.sortedAliases));
    take(&TFkontrol::SLnip, SLnip, std::move(read.nips), std::move(read.sortedNips));
    take(&TFkontrol::SLkod, SLkod, std::move(read.codes), std::move(read.sortedCodes));
    take(&TFkontrol::SLnaz, SLnaz, std::move(read.names), std::move(read.sortedNames));
    take(&TFkontrol::SLkat, SLkat, std::move(read.catalogue), std::move(read.sortedCatalogue));
    listsConnection_ = connection;
    listsFirm_ = firmPrefix;
    return true;
}

void TFkontrol::AddGoodsToLists(const QString& code, const QString& name,
                                const QString& catalogue) {
    // Texts are compared with case, so "ab1" and "AB1" are two entries. A new one goes to the end,
    // so the order by code from the reading no longer holds.
    if (!code.isEmpty() && !SLkod.contains(code)) SLkod << code;
    if (!name.isEmpty() && !SLnaz.contains(name)) SLnaz << name;
    if (!catalogue.isEmpty() && !SLkat.contains(catalogue)) SLkat << catalogue;
}

void TFkontrol::AddClientToLists(const QString& alias, const QString& nip) {
    if (!alias.isEmpty() && !SLal.contains(alias)) SLal << alias;
    // Trimmed just as in AddClient, so a number saved with blanks around it matches the one read
    // from the table. The alias is taken as it stands in both places.
    if (!nip.trimmed().isEmpty() && !SLnip.contains(nip.trimmed())) SLnip << nip.trimmed();
}

// ---- exports, mail, HTTP -----------------------------------------------------------------------

bool TFkontrol::ExportGridToExcel(QTableView* grid, const QString& proposedName, int fit,
                                  int firstColumn, int firstRow) const {
    return trovela::ExportGridToExcel(grid, proposedName, fit, firstColumn, firstRow);
}

bool TFkontrol::ExportGridToExcel(QAbstractItemModel* grid, const QString& proposedName, int fit,
                                  int firstColumn, int firstRow) const {
    return trovela::ExportGridToExcel(grid, proposedName, fit, firstColumn, firstRow);
}

bool TFkontrol::ExportDbGridToExcel(QTableView* grid, const QString& proposedName) const {
    return trovela::ExportDbGridToExcel(grid, proposedName);
}

QString TFkontrol::SendMailWithAttachments(const QString& addresses, const QString& subject,
                                           const QString& body, const QString& attachments) const {
    return trovela::SendMailWithAttachments(addresses, subject, body, attachments);
}

bool TFkontrol::HttpGetText(const QString& url, QString* text, QString* error) const {
    QByteArray body;
    // Runs with the default HttpOptions, so the whole transfer may take 120 seconds and bring 64
    // MiB at most. On failure *text is left alone.
    if (!HttpGet(url, &body, error)) return false;
    // The bytes are taken as UTF-8 whatever charset the server names, unlike the reply of
    // UploadFilesHttpPost. A caller that only needs the request made may pass null for text.
    if (text) *text = QString::fromUtf8(body);
    return true;
}

bool TFkontrol::UploadFilesHttpPost(const QString& url, QString* reply,
                                    const QStringList& fieldNames, const QStringList& fieldValues,
                                    const QStringList& fileFieldNames, const QStringList& filePaths,
                                    QString* error) const {
    // No options are passed, so the default time-outs and size limit hold here too. When false
    // comes back, *reply may still hold the page sent with an error status.
    return trovela::UploadFilesHttpPost(url, reply, fieldNames, fieldValues, fileFieldNames,
                                        filePaths, error);
}

}  // namespace trovela
