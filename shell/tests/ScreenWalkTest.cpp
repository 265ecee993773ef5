// Every registered screen, offscreen on a fresh firm: each one fits a 1366x768 screen with its
// pages, and every push button and link of it does something when pressed — a notice, a
// question, a dialog, a change of what the window shows — or at least has a handler, where its
// effect is the window's own state (the whitelist below). Also: the print hooks of the goods and
// client screens reach the printing folder, which names a printout it cannot make. And on a firm
// with the spread of a working one, on each engine: the plans of the statements every screen runs
// to open and to show each page of its tabs.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QProgressDialog>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <map>
#include <set>

#include "clients/ClientListQuery.h"
#include "shell/Commands.h"
#include "clients/Register.h"
#include "clients/TFKontrahAdd.h"
#include "core/DateDisplay.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/forms/LinkLabel.h"
#include "core/StatementLog.h"
#include "core/tests/PlanFixture.h"
#include "core/tests/PlanReads.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"
#include "dictionaries/Register.h"
#include "exchange/import/Register.h"
#include "exchange/filex/Register.h"
#include "exchange/foreign/Register.h"
#include "goods/Register.h"
#include "payments/Register.h"
#include "sales/quick/Register.h"
#include "sales/corrections/Register.h"
#include "sales/editor/Register.h"
#include "sales/fiscal/Register.h"
#include "shell/FiscalQueue.h"
#include "sales/lists/Register.h"
#include "sales/recurring/Register.h"
#include "goods/TFtowarN.h"
#include "orders/Register.h"
#include "printing/builders/TFfaktPDru.h"
#include "printing/builders/TFSerDrukFakt.h"
#include "printing/builders/PrintOptionDialogs.h"
#include "printing/builders/TransferPrints.h"
#include "printing/preview/TFPreview.h"
#include "purchases/Register.h"
#include "receivables/Register.h"
#include "service/deposits/Register.h"
#include "exchange/migration/Register.h"
#include "exchange/replication/Register.h"
#include "exchange/shop/Register.h"
#include "exchange/sync/Register.h"
#include "registers/vat/Register.h"
#include "registers/ledger/Register.h"
#include "registers/analyses/Register.h"
#include "service/transport/Register.h"
#include "shell/FormFactory.h"
#include "shell/Rights.h"
#include "shell/ShellScreens.h"
#include "shell/Startup.h"
#include "shell/TFOS.h"
#include "shell/Tdane.h"
#include "service/repair/Register.h"
#include "warehouse/Register.h"

namespace trovela {
namespace {

using test::TestUi;

// Google Test messages go to a std::ostream, which cannot print a QString, so each Qt text in an
// assertion message passes through here.
std::string S(const QString& s) { return s.toStdString(); }

// The largest window a 1366x768 screen holds: the whole width, the height less the window's
// title bar.
constexpr int ScreenWidth = 1366;
// Works out to 738, so a window whose least height is 740 fails the walk although it is lower than
// the 768 pixels of the screen itself.
constexpr int ScreenHeight = 768 - 30;

// Buttons that, on the walk's fresh card or empty choice, rightly leave everything as it was:
// their effect is the window's own state (clearing what is already clear, reading the same list
// again) or they act on a chosen row, item or stored picture that the walk has not got. By
// "class.object name" (or "class.text" for an unnamed button), with the reason.
const std::map<QString, const char*>& StateOnlyButtons() {
    // Built once, at the first call, and read only by the button and link walk, after the press
    // has shown no effect. An entry therefore excuses a silent press, not a missing handler, and
    // an entry whose button does something after all goes unnoticed. The class in a key is the
    // factory's name of the screen, not the class of the button: "TFzak.link VRR" is the link with
    // code VRR anywhere on TFzak. The text beside the key is for the reader; no code looks at it.
    static const std::map<QString, const char*> names = {
        {"TFParam.BodlaczDF", "ends the communication with the fiscal printer"},
        {"TFDowM.Bflt", "reads the same lines again"},
        {"TFDowM.Bsum", "sums the same lines again"},
        {"TFRankKl.Bpok", "ranks the same period again"},
        {"TFRankSp.Bpok", "ranks the same period again"},
        {"TFAnaliSP.SBpok", "sums the same months again"},
        {"TFSpRent.Bflt", "reads the same documents again"},
        {"TFSpCzas.Bflt", "sums the same year again"},
        {"TFanKlTow.Bpok", "sums the same period again"},
        {"TFanKlTowZa.Bpok", "sums the same period again"},
        {"TFAnalKGO.Bpok", "sums the same period again"},
        {"TFAnSpDz.Bpok", "sums the same period again"},
        {"TFSpUtarg.Bpok", "reads the same period again"},
        {"TFAnFreq.Bflt", "counts the same clients again"},
        {"TFAnFreq.Bf", "shows the same clients again"},
        {"TFKontrahAdd.Bgen", "a card number is given to a saved client only"},
        {"TFSerDrukFakt.BpokDa", "reads the same list again"},
        {"TFRejSp.Bflt", "reads the same register again"},
        {"TFRejMarza.Bflt", "reads the same register again"},
        {"TFRejSpRR.Bflt", "reads the same register again"},
        {"TFRejSpWew.Bflt", "reads the same register again"},
        {"TFRejZak.Bflt", "reads the same register again"},
        {"TFRejZakWNT.Bflt", "reads the same register again"},
        {"TFRejVKO.Bflt", "reads the same register again"},
        {"TFRejVZA.Bflt", "reads the same register again"},
        {"TFRejSpEx.Bflt", "reads the same register again"},
        {"TFSN.Bflt", "reads the same register again"},
        {"TFARM.Bflt", "reads the same register again"},
        {"TFTaxF.Bflt", "reads the same register again"},
        {"TFARM.link USUN", "works on the current entry of the open register"},
        {"TFTaxF.link EDYT", "works on the current form of the open register"},
        {"TFTaxF.link USUN", "works on the current form of the open register"},
        {"TFTaxF.link DRUK", "prints the current form of the open register"},
        {"TFPSSklep.link ZSV", "links the current VAT rate of the list, none listed"},
        {"TFPSSklep.link DSV", "sends the current VAT rate of the list, none listed"},
        {"TFPSSklep.link ESV", "changes the current VAT rate in the shop, none listed"},
        {"TFPSSklep.link WWWS", "opens the shop's address, none typed"},
        {"TFtowarSI.BzapKL", "saves the current shop client, none listed"},
        {"TFtowarSI.BzapC", "saves the current shop goods, none listed"},
        {"TFtowarSI.BdodZ", "adds a photo to the current shop goods, none listed"},
        {"TFtowarSI.BusuZ", "removes the current shop goods' photo, none listed"},
        {"TFtowarSI.link USUNKL", "withdraws the current shop client, none listed"},
        {"TFtowarSI.link USUN", "withdraws the current shop goods, none listed"},
        {"TFtowarPS.AdvGlassButton3", "withdraws the current shop client, none listed"},
        {"TFtowarPS.link Z", "ticks the listed client groups, none listed"},
        {"TFtowarPS.link U", "clears the ticks of the listed client groups, none listed"},
        {"TFexpo.Bdop", "recounts the ticked invoices, none listed"},
        {"TFexpo.Bdopall", "ticks the listed invoices, none listed"},
        {"TFexpo.link POK", "reads the same list again"},
        {"TFexpo.link ZAZ", "ticks the listed invoices, none listed"},
        {"TFexpo.link ODZ", "clears the ticks of the listed invoices, none listed"},
        {"TFSerDrukFakt.link Z", "ticks the rows of the list, none listed"},
        {"TFexfa.BpokDa", "lists the sales of the range, none there"},
        {"TFexfa.BpokZak", "lists the purchases of the range, none there"},
        {"TFexfa.BpokZS", "lists the customer orders of the range, none there"},
        {"TFexfa.link Z", "ticks the listed documents, none listed"},
        {"TFexfa.link O", "clears the ticks of the listed documents, none listed"},
        {"TFexfaSymf.link Z", "ticks the listed invoices, none listed"},
        {"TFexfaSymf.link O", "clears the ticks of the listed invoices, none listed"},
        {"TFSerDrukFakt.link O", "clears the rows of the list, none listed"},
        {"TFOferty.Bflt", "reads the same list again"},
        {"TFdNK.Bflt", "reads the same list again"},
        {"TFRejRycz.Bflt", "reads the same register again"},
        {"TFfakturyRR.Bflt", "reads the same list again"},
        {"TFfakturyRR.link EDY", "works on the current row of the open list"},
        {"TFfakturyRR.link USUN", "works on the current row of the open list"},
        {"TFfakturyRR.link DR", "prints the current row of the open list"},
        {"TFfakturyRR.link POKKLI", "works on the current row of the open list"},
        {"TFdNK.link EDYT", "works on the current row of the open list"},
        {"TFdNK.link USUN", "works on the current row of the open list"},
        {"TFdNK.link DRUK", "prints the current row of the open list"},
        {"TFdNK.link DRUKK", "prints the current row of the open list"},
        {"TFCyklF.Bflt", "reads the same list again"},
        {"TFCyklF.link EDY", "works on the current row of the open list"},
        {"TFCyklF.link USU", "works on the current row of the open list"},
        {"TFfakturyPro.Bflt", "reads the same list again"},
        {"TFfakturyBu.Bflt", "reads the same list again"},
        {"TFfakturyEx.Bflt", "reads the same list again"},
        {"TFNotaKor.Bfiltr", "reads the same list again"},
        {"TFOferty.Bzalpr", "works on the current row of the open list"},
        {"TFOferty.Bzalkw", "works on the current row of the open list"},
        {"TFOferty.Bdru", "prints the current row of the open list"},
        {"TFzams.Bflt", "reads the same list again"},
        {"TFzams.Bzalpr", "works on the current row of the open list"},
        {"TFzams.Bzalkw", "works on the current row of the open list"},
        {"TFzams.Bdru", "prints the current row of the open list"},
        {"TFZamzAdd.Bflt", "reads the same goods list again"},
        {"TFzamz.link KLON", "works on the current row of the open list"},
        {"TFzamz.link EDYT", "works on the current row of the open list"},
        {"TFzamz.link USUN", "works on the current row of the open list"},
        {"TFzamz.link DRUK", "works on the current row of the open list"},
        {"TFPlatnMAdd.Bpok", "reads the same documents again (no client chosen)"},
        {"TFRapM.Bflt", "reads the same list again"},
        {"TFRapM.link USU", "works on the current row of the open list"},
        {"TFRapM.link DRUK", "prints the current row of the open list"},
        {"TFRapM.link DRUKB", "prints the current row of the open list"},
        {"TFRoz.LMDButton1", "reads the same list again"},
        {"TFRozD.Bflt", "reads the same list again"},
        {"TFwezw.Bflt", "reads the same list again"},
        {"TFwezw.link USUN", "works on the current row of the open list"},
        {"TFwezw.link DRUK", "prints the current row of the open list"},
        {"TFno.Bflt", "reads the same list again"},
        {"TFno.link USUN", "works on the current row of the open list"},
        {"TFno.link DRUK", "prints the current row of the open list"},
        {"TFZapl.Bflt", "lists the same period again"},
        {"TFZapl.Bods", "builds the same schedule again"},
        {"TFzamz.link TYP1", "works on the current row of the open list"},
        {"TFzamz.link TYP2", "works on the current row of the open list"},
        {"TFzamz.link TYP3", "works on the current row of the open list"},
        {"TFzamz.Bflt", "reads the same list again"},
        {"TFWys.Bflt", "reads the same list again"},
        {"TFWys.link USU", "works on the current row of the open list"},
        {"TFWys.link EX7", "works on the current row of the open list"},
        {"TFwybOZ.Bflt", "reads the same list again"},
        {"TFwybZal.Bflt", "reads the same list again"},
        {"TFrefa.Blicz", "applies the markup to the lines of a purchase; none shown"},
        {"TFzamsT.Bods", "reads the same list again"},
        {"TFKontrahAdd.Bczurz", "clears the device editor, already clear"},
        {"TFKontrahAddN.Immail", "mails the typed address; none typed"},
        {"TFtowarAdd.BUP", "the previous item of an open goods list"},
        {"TFtowarAdd.BDN", "the next item of an open goods list"},
        {"TFtowarAdd.BdodW", "adds the item chosen in the page's search grid"},
        {"TFtowarAdd.Bdodz", "adds the item chosen in the page's search grid"},
        {"TFtowarAdd.Bdods", "adds the item chosen in the page's search grid"},
        {"TFtowarAdd.Buzd", "clears the picture, already clear"},
        {"TFtowarAddN.▲", "the previous item of an open goods list"},
        {"TFtowarAddN.▼", "the next item of an open goods list"},
        {"TFtowarAddN.Wyczyść", "clears the picture, already clear"},
        {"TFUzyt.Bflt", "reads the same list again"},
        {"TFOsoby.Bflt", "reads the same list again"},
        {"TFzak.link VRR", "works on the current row of the open list"},
        {"TFzak.link VWE", "works on the current row of the open list"},
        {"TFzak.link DRVRR", "works on the current row of the open list"},
        {"TFzak.link DRVWE", "works on the current row of the open list"},
        {"TFzak.link REFA", "works on the current row of the open list"},
        {"TFdPZAdd.BDods", "moves to the code, none typed"},
        {"TFdPZAdd.BusPoz", "removes the chosen line, none listed"},
        {"TFdPZAdd.BzmPoz", "changes the chosen line, none listed"},
        {"TFfaktAddKZ.Bedykli", "edits the chosen supplier, none chosen"},
        {"TFzak.Bflt", "reads the same list again"},
        {"TFfaktury.Bflt", "reads the same list again"},
        {"TFfaktury.link EDY", "works on the current row of the open list"},
        {"TFfaktury.Bdru", "works on the current row of the open list"},
        {"TFfaktury.Bdozap", "works on the current row of the open list"},
        {"TFfaktury.BdatZ", "works on the current row of the open list"},
        {"TFfaktury.link KLON", "works on the current row of the open list"},
        {"TFfaktury.link ZMNR", "works on the current row of the open list"},
        {"TFfaktury.link FUSUN", "works on the current row of the open list"},
        {"TFfaktury.link FAKTPARAG", "works on the current row of the open list"},
        {"TFfaktury.link PARAGFAKT", "works on the current row of the open list"},
        {"TFfaktury.link PARAGFISK", "works on the current row of the open list"},
        {"TFfaktury.link KOR", "works on the current row of the open list"},
        {"TFfaktury.link TAXF", "works on the current row of the open list"},
        {"TFfakturyN.Bflt", "reads the same list again"},
        {"TFfakturyN.Bdru", "works on the current row of the open list"},
        {"TFfakturyMar.Bflt", "reads the same list again"},
        {"TFfaktRoz.Bflt", "reads the same list again"},
        {"TFfaktRoz.link USU", "works on the current row of the open list"},
        {"TFfaktRoz.link DRPP", "works on the current row of the open list"},
        {"TFfaktRozAdd.Bflt", "reads the same list again"},
        {"TFfaktRozAdd.Blicz", "works out the same amount again, nothing ticked"},
        {"TFzak.Bsum2", "sums the list into its own page"},
        {"TFzak.BPZ", "works on the current row of the open list"},
        {"TFzak.Bdozap", "works on the current row of the open list"},
        {"TFzak.BdatZ", "works on the current row of the open list"},
        {"TFzak.BexPZ", "works on the current row of the open list"},
        {"TFzak.BexPZsp", "works on the current row of the open list"},
        {"TFzak.link EDY", "works on the current row of the open list"},
        {"TFzak.link USU", "works on the current row of the open list"},
        {"TFzak.link KZ", "works on the current row of the open list"},
        {"TFzak.link ZAP", "works on the current row of the open list"},
        {"TFzak.link DRPP", "works on the current row of the open list"},
        {"TFdPZ.link EDYT", "works on the current row of the open list"},
        {"TFdPZ.link USUN", "works on the current row of the open list"},
        {"TFdPZ.link NOZAK", "works on the current row of the open list"},
        {"TFdPZ.link DRUK", "works on the current row of the open list"},
        {"TFfaktAddKZ.link WYB", "works on the current line of the corrected purchase"},
        {"TFfaktAddKZ.link ZWR1", "works on the current line of the corrected purchase"},
        {"TFfaktAddKZ.link ZWRX", "works on the current line of the corrected purchase"},
        {"TFfaktAddKZ.link USP", "works on the chosen pair"},
        {"TFdokPZW.link Z", "ticks every listed receipt; none listed"},
        {"TFprzet.BBCrm", "edits the current tender of the open list"},
        {"TFprzet.link SZ", "reads the same list again"},
        {"TFprzetP.Bzapfi", "works on the current row of the open list"},
        {"TFprzetP.Bzamfi", "works on the current row of the open list"},
        {"TFprzetP.Bfltzm", "works on the current row of the open list"},
        {"TFprzetP.link SZ", "reads the same list again"},
        {"TFprzetAdd.IUp", "the previous tender of the tenders list"},
        {"TFprzetAdd.Idn", "the next tender of the tenders list"},
        {"TFprzetAdd.Bhist", "the history of the chosen package, none chosen"},
        {"TFprzetAdd.Bhisu", "shrinks the history panel"},
        {"TFprzetProd.Bwyb", "adds the goods chosen in the search list, none chosen"},
        {"TFprzetProd.Bus", "removes the chosen product, none chosen"},
        {"TFprzetProd.Busw", "empties the chosen products, already empty"},
        {"TFprzetProd.link KOD", "searches the typed code, nothing typed"},
        {"TFprzetProd.link NAZW", "searches the typed name, nothing typed"},
        {"TFdPW.Bflt", "reads the same list again"},
        {"TFdRW.Bflt", "reads the same list again"},
        {"TFdMM.Bflt", "reads the same list again"},
        {"TFdKPL.Bflt", "reads the same list again"},
        {"TFtowarK.Bflt", "reads the same list again"},
        {"TFumkom.Bflt", "reads the same list again"},
        {"TFdWZAdd.B1xkurs", "the inverse of the rate 1 is 1"},
        {"TFCen.Bflt", "reads the same list again"},
        {"TFetykietyT.Bczy", "clears the chosen list, already clear"},
        {"TFzuz.Bwyl", "computes the same consumption again"},
        {"TFwybzWZ.Bflt", "reads the same list again"},
        {"TFwybWZ.Bflt", "reads the same list again"},
        {"TFwybRWZ.Bflt", "reads the same list again"},
        {"TFdWZ.Bf", "reads the same list again"},
        {"TFdRWZ.Bf", "reads the same list again"},
        {"TFInwAdd.Bprev", "the first sheet has none before it"},
        {"TFInwAdd.Bsz", "an empty search text searches nothing"},
        {"TFfunCopy.Pobierz listę firm", "reads the same list of the current database's firms again"},
        {"TFwybTow.Bwyb", "chooses the current finished product; none listed"},
        {"TFwyb.Bwyb", "chooses the current row; none listed"},
        {"TFlogo.BlogoU", "removes the stored picture; none stored"},
        {"TFlogo.BpieczU", "removes the stored picture; none stored"},
        {"TFlogo.BcertU", "removes the stored picture; none stored"},
        {"TFgrd.Bprz", "assigns the chosen goods; none chosen"},
        {"TFKliNW.Bwyb", "takes the ticked clients; none ticked"},
        {"TFFaktZ.Bcn", "copies the client's name to the clipboard"},
        {"TFFaktZ.Bca", "copies the client's street to the clipboard"},
        {"TFFaktZ.Bcm", "copies the client's city to the clipboard"},
        {"TFFaktZ.Bcr", "copies the document number to the clipboard"},
        {"TFFaktZ.Bcal", "pays the rest, which is nothing on an empty document"},
        {"TFRejPrac.Blicz", "sums the listed positions; none listed"},
        {"TFRejPrac.link USU", "deletes the current position; none listed"},
        {"TFRejPrac.link FLT", "reads the same list again"},
        {"TFWiz.BBpok", "opens the current contact; none listed"},
        {"TFWiz.Bflt", "reads the same list again"},
        {"TFWiz.link AN", "cancels the current contact; none listed"},
        {"TFwizAdd.link ALL", "ticks every person of the client; none listed"},
        {"TFplanAdd.link ALL", "ticks every person of the client; none listed"},
        {"TFPotrz.Bflt", "reads the same list again"},
        {"TFPotrz.link EDYT", "changes the current need; none listed"},
        {"TFPotrz.link USUN", "deletes the current need; none listed"},
        {"TFbok.Bflt", "reads the same list again"},
        {"TFbok.link EDYT", "changes the current case; none listed"},
        {"TFbok.link USUN", "deletes the current case; none listed"},
        {"TFplatn.Bflt", "reads the same list again"},
        {"TFprzel.link UPLA", "deletes the current order; none listed"},
        {"TFprzelew.Bsz", "lists the client's documents; no client chosen"},
        {"TFprzel.link DPLA", "prints the current order again; none listed"},
        {"TFRapKAdd.Blicz", "recounts the report, whose totals are right already"},
        {"TFplatn.link UPLA", "deletes the current payment; none listed"},
        {"TFplatn.link ZPLA", "changes the current payment; none listed"},
        {"TFplatn.link DPLA", "prints the current payment; none listed"},
        {"TFplatn.link EXP", "exports through the installed exporter; none installed"},
        {"TFRapK.link DRPOZ", "prints the chosen payment of the report; none chosen"},
        {"TFRapB.link ZMI", "changes the current report; none listed"},
        {"TFRapB.link USU", "deletes the current report; none listed"},
        {"TFRapV.link ZMI", "changes the current report; none listed"},
        {"TFRapV.link USU", "deletes the current report; none listed"},
        {"TFRapV.link DRUK", "prints the current report; none listed"},
    };
    return names;
}

// The rows the connection has written so far (SQLite counts them itself).
qint64 RowsWritten() { return QueryValue("SELECT total_changes()").toLongLong(); }

// Reads a signal's receivers of any object (the count is protected in QObject).
struct SignalPeek : QObject {
    // The signal must be given through SIGNAL(), and its overloads are asked one by one. The
    // callers only compare the result, or a sum of results, with zero, so a connection counted
    // twice would not matter.
    static int Receivers(const QObject* o, const char* signal) {
        return static_cast<const SignalPeek*>(o)->receivers(signal);
    }
};

// Keeps what follows the last "::" of the class name, so a namespace does not get into reports: a
// button "Bflt" reads "QPushButton.Bflt", an unnamed one just "QPushButton". This is the widget's
// own class, so the result is not a key of StateOnlyButtons, which begins with the screen's class.
QString NameOf(const QWidget* w) {
    const QString cls = QString(w->metaObject()->className()).section("::", -1);
    return w->objectName().isEmpty() ? cls : cls + "." + w->objectName();
}

// True when the widget is inside a compound control whose parts the walk does not press (the
// arrows of spin boxes, calendars, combo boxes, tab and scroll bars).
bool InsideCompound(const QWidget* w, const QWidget* form) {
    // Starts at the parent, so a compound control is not inside itself: a tab bar gives false, the
    // scroll button Qt puts in it gives true. The search stops at the form, or at a widget without
    // a parent. Item views and line edits count too, which leaves out editors placed in a grid and
    // the clear button of an edit box.
    for (const QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QCalendarWidget*>(p) ||
            qobject_cast<const QComboBox*>(p) || qobject_cast<const QTabBar*>(p) ||
            qobject_cast<const QScrollBar*>(p) || qobject_cast<const QLineEdit*>(p) ||
            qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

// Brings forward every tab or stack page that holds the widget.
void Reveal(QWidget* w, QWidget* form) {
    // Climbs in pairs of child and parent, since a stack knows a page only by its direct child.
    // Inner stacks are turned before outer ones, and by the time the climb reaches the form every
    // page on the way is the current one.
    for (QWidget *child = w, *p = w->parentWidget(); p && child != form;
         child = p, p = p->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(p)) {
            const int i = stack->indexOf(child);
            // The child can be something of the stack other than a page; going on to the next pair
            // keeps the climb alive.
            if (i < 0) continue;
            // A QTabWidget keeps its pages in a stack of its own. Turning that stack directly
            // would change the page and leave the tab bar on the old tab, so the tab widget is
            // asked to do both.
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentIndex(i);
            else
                stack->setCurrentIndex(i);
        }
}

// True when a user can reach the widget: no ancestor is hidden except as a page of a stack.
bool Reachable(const QWidget* w, const QWidget* form) {
    // The widget itself is tested as well, the form is not: whether the form is on the screen is
    // the caller's business.
    for (const QWidget* p = w; p && p != form; p = p->parentWidget()) {
        // A disabled button swallows a click, so pressing it would look like a button that does
        // nothing. Qt disables the children together with their parent, which makes this cover a
        // disabled panel too.
        if (!p->isEnabled()) return false;
        // isHidden() is true only for a widget hidden in its own right, not for one whose parent
        // is hidden. A stack hides each page but the current one in just that way, so a hidden
        // page is forgiven, while a panel hidden by the screen's own code puts its contents out of
        // reach.
        if (p->isHidden() && !qobject_cast<const QStackedWidget*>(p->parentWidget())) return false;
    }
    return true;
}

// What the window shows, as text: visibility, enabled state and content of every widget.
QString Snapshot(QWidget* form) {
    // Two snapshots are only ever compared as whole texts, so a widget added or removed counts as
    // a change just as an altered caption does. The title and the window's own visibility come
    // first, as findChildren() does not return the form.
    QStringList out{form->windowTitle(), form->isVisible() ? "v" : "h"};
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // isHidden() is used and not isVisible(), so that a widget's mark tells of its own state
        // and does not flip with the page or window around it.
        QString s = NameOf(w) + (w->isHidden() ? "-" : "+") + (w->isEnabled() ? "e" : "d");
        // The first type that fits decides what is read. A check box is read as a button with its
        // mark, a date field as a spin box with its text. For a grid only the row count and the
        // current row are taken, for example "12/3", so new text in the cells of the same rows is
        // not seen as a change. A widget of any other type gives just its name, visibility and
        // enabled state.
        if (auto* e = qobject_cast<QLineEdit*>(w)) s += e->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            s += b->text() + (b->isChecked() ? "1" : "0");
        else if (auto* l = qobject_cast<QLabel*>(w)) s += l->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            s += QString::number(c->count()) + ":" + c->currentText();
        else if (auto* t = qobject_cast<QTabWidget*>(w)) s += QString::number(t->currentIndex());
        else if (auto* k = qobject_cast<QStackedWidget*>(w)) s += QString::number(k->currentIndex());
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) s += p->toPlainText();
        else if (auto* x = qobject_cast<QTextEdit*>(w)) s += x->toPlainText();
        else if (auto* n = qobject_cast<QAbstractSpinBox*>(w)) s += n->text();
        else if (auto* v = qobject_cast<QAbstractItemView*>(w))
            s += v->model() ? QString::number(v->model()->rowCount()) + "/" +
                                  QString::number(v->currentIndex().row())
                            : QString();
        out << s;
    }
    return out.join('\n');
}

// The addresses are kept as a set for comparing the windows before and after a press. Effect only
// looks up addresses in the earlier set and does not follow them, so a window destroyed by the
// press does no harm there.
std::set<QWidget*> VisibleWindows() {
    std::set<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) out.insert(w);
    return out;
}

// Closes what a handler opened outside the UI seam (a message box or dialog run directly, a
// popup menu), so that the walk goes on; the windows it closed are kept for the report.
class Watchdog {
  public:
    // The timer works because a dialog run directly, or a menu, spins an event loop of its own,
    // and that loop delivers the timeouts while the press is still waiting for the dialog to end.
    // Without it the first such dialog would hold the test for good. The watchdog must therefore
    // be created before the first screen is shown and live until the last one is hidden.
    Watchdog() {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // A popup is closed first, and the same tick then goes on to the modal window, which
            // may be the one that opened the popup.
            if (QWidget* m = QApplication::activePopupWidget()) m->close();
            if (QWidget* m = QApplication::activeModalWidget()) {
                // A progress window is no question: its work closes it.
                if (qobject_cast<QProgressDialog*>(m)) return;
                // A menu is an ordinary answer to a press, so it is closed without being put on
                // the list of windows shown outside the seam.
                if (!qobject_cast<QMenu*>(m)) direct << NameOf(m);
                // reject() ends the dialog's exec() with the Rejected result, so the handler that
                // waits for it goes on as if the user had cancelled. Other modal windows can only
                // be asked to close.
                if (auto* d = qobject_cast<QDialog*>(m))
                    d->reject();
                else
                    m->close();
            }
        });
        timer_.start();
    }
    // Read at the end of the button and link walk, which expects it to be empty. It is declared
    // before the timer, so on destruction the timer goes first and cannot write to a list that is
    // gone.
    QStringList direct;

  private:
    QTimer timer_;
};

// Builds a small firm, logs its administrator in through the program's globals and registers the
// screens, so that each test can make any of them by class name through EnsureForm. TearDown takes
// all of this back, because the registrations, the print hooks and the globals belong to the whole
// process and not to one test.
class ScreenWalk : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be looked for here; otherwise the tables would be created on an engine that is
        // not there.
        if (IsSkipped() || HasFatalFailure()) return;
        savedHome_ = qgetenv("TROVELA_HOME");
        // Points the program's home at a temporary directory, which is deleted together with the
        // fixture.
        qputenv("TROVELA_HOME", home_.path().toUtf8());
        // The firm, its dictionaries and one row of each card file, so that the operations on a
        // row have one to act on.
        test::CreateTestTables("screen walk's firm", [] {
            // A failed ASSERT in this lambda leaves only the lambda; the check after the call is
            // what stops SetUp. The name "firma" becomes the prefix of the tables, which is why
            // the statements further down speak of firmaklienci and firmatowary.
            ASSERT_TRUE(CreateFirmTables("firma")) << S(LastExecError);
            ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
            // InsertRow answers the number of rows written, so anything but 1 is a failure. The
            // rows carry Anul = 'N' and do not leave it empty: in SQL a NULL compared with <> 'T'
            // is not true, and a list with such a filter would not show the row.
            ASSERT_EQ(InsertRow("firmy", {{"ID", "F.firma"},
                                          {"Alias", "firma"},
                                          {"NS", "Firma"},
                                          {"Nazw", "Firma testowa"},
                                          {"Anul", "N"},
                                          {"Wers", 0}}),
                      1)
                << S(LastExecError);
            // The ID, alias and level of this row are the values given to CurrentUserRecordId,
            // CurrentUserAlias and CurrentUserLevel below. Change them together, or the logged-in
            // user has no matching record.
            ASSERT_EQ(InsertRow("uzyt", {{"ID", "U.admin"},
                                         {"Alias", "admin"},
                                         {"Nazw", "admin"},
                                         {"UP", "5"},
                                         {"NA", "A"},
                                         {"Anul", "N"},
                                         {"Wers", 0}}),
                      1)
                << S(LastExecError);
            ASSERT_EQ(InsertRow("klienci", {{"ID", "K.1"},
                                            {"Alias", "KLIENT"},
                                            {"Nazw", "Klient testowy"},
                                            {"Anul", "N"},
                                            {"Wers", 0}}),
                      1)
                << S(LastExecError);
            // The kind 'T' and the 'N' mark let the card through the filters that goods statements
            // use, such as Anul <> 'T' AND TU = 'T'. The rate is given twice, as the text "23%"
            // and as the number 23, and the two must agree.
            ASSERT_EQ(InsertRow("towary", {{"ID", "T.1"},
                                           {"Kod", "T1"},
                                           {"Mag", "1"},
                                           {"Nazw", "Towar testowy"},
                                           {"TU", "T"},
                                           {"JM", "szt"},
                                           {"NVat", "23%"},
                                           {"Vat", 23},
                                           {"Anul", "N"},
                                           {"Wers", 0}}),
                      1)
                << S(LastExecError);
        });
        // Catches a failed ASSERT of the lambda above. Going on would register the screens over a
        // firm with half of its tables and bury the first cause under later failures.
        if (HasFatalFailure()) return;
        // From here on the state of a logged-in user is set by hand. It has to be in place before
        // LoadSession runs and before any screen is made.
        CurrentFirmRecord.Nazw = "Firma testowa";
        CurrentUserAlias = "admin";
        CurrentUserRecordId = "U.admin";
        CurrentUserLevel = 5;
        // Reachable passes over disabled buttons, so a right that is withheld could quietly take
        // buttons out of the walk.
        GrantAllRights();
        // These globals point at members of the fixture, not at objects of their own. They are
        // valid only until TearDown clears them.
        Fkontrol = &kontrol_;
        dane = &session_;
        session_.LoadSession();
        // The stand-ins and forms of earlier tests go; the start-up's own dialogs (database
        // choice, log-in, log-out) have their tests beside the start-up.
        ForgetScreens();
        // Screens() lists what these calls have registered, so a folder whose call is left out
        // here is not walked by any test of this file, and no failure tells of it. Some of the
        // calls also install the print hooks that the last test asserts.
        RegisterShellScreens();
        RegisterDictionaryScreens();
        RegisterGoodsScreens();
        RegisterClientScreens();
        RegisterPurchaseScreens();
        RegisterWarehouseScreens();
        RegisterPaymentScreens();
        RegisterOrdersScreens();
        RegisterSalesEditorScreens();
        RegisterCorrectionScreens();
        RegisterSalesListScreens();
        RegisterSalesPrintScreens();
        RegisterBatchPrintScreens();
        RegisterPrintOptionScreens();
        RegisterFiscalScreens();
        RegisterTransferScreens();
        RegisterReceivableScreens();
        RegisterRecurringScreens();
        RegisterSalesQuickScreens();
        RegisterServiceRepairScreens();
        RegisterTransportScreens();
        RegisterDepositScreens();
        RegisterVatRegisterScreens();
        RegisterImportScreens();
        RegisterFileExchangeScreens();
        RegisterForeignScreens();
        RegisterLedgerScreens();
        RegisterMigrationScreens();
        RegisterSyncScreens();
        RegisterReplicationScreens();
        RegisterShopScreens();
        RegisterAnalysisScreens();
        // The main window, for the links that hand a code to its dispatcher.
        fos_ = std::make_unique<TFOS>();
        // The global only borrows the window; fos_ owns it and TearDown destroys it once the
        // screens are gone.
        FOS = fos_.get();
    }
    // Google Test runs this after a skipped or failed SetUp too, so each step has to work when its
    // counterpart in SetUp was never reached: resetting an empty fos_ or clearing a null pointer
    // changes nothing.
    void TearDown() override {
        // The screens go first, while dane, Fkontrol and FOS still point at live objects that a
        // form may use as it is destroyed.
        ForgetScreens();
        SetQueuedReceiptPrinter(nullptr);
        // The hooks are static and would outlive the test. Cleared, they have to be installed
        // again by the next SetUp, so the test of the print hooks cannot pass on what an earlier
        // test left behind.
        TFtowarN::PrintStockSheet = nullptr;
        TFtowarN::PrintSalesDocument = nullptr;
        TFKontrahAdd::PrintSalesDocument = nullptr;
        TFKontrahAdd::PrintCustomerStatement = nullptr;
        ClientListPrinting = {};
        SetStoredTextChooser({});
        fos_.reset();
        FOS = nullptr;
        dane = nullptr;
        Fkontrol = nullptr;
        // A skipped test never changed the variable, so it has nothing to put back.
        if (!IsSkipped()) qputenv("TROVELA_HOME", savedHome_);
        EngineTest::TearDown();
    }

    // The made forms are destroyed before their classes are taken off the factory, so no form
    // outlives its registration. It is called both before the registrations in SetUp and in
    // TearDown, and the check of each class lets it run when little or nothing is registered.
    static void ForgetScreens() {
        DestroyForms();
        for (const QString& cls : FactoryFormClasses())
            if (IsFormRegistered(cls)) UnregisterForm(cls);
    }

    // The factory's list of classes is wider than what is registered, and EnsureForm is asked only
    // for classes that have a form. The order is the factory's, so the screens are walked in the
    // same order by every test.
    static QStringList Screens() {
        QStringList out;
        for (const QString& cls : FactoryFormClasses())
            if (IsFormRegistered(cls)) out << cls;
        return out;
    }

    // Answers every box of the coming press the cautious way: No, cancel, no file, rejected.
    void ScriptCautiousAnswers() {
        auto& ui = TestUi();
        // One press may ask several questions in a row, so eight answers of each sort are laid
        // out. assign() replaces the whole list, which drops what the press before did not use up
        // and keeps one press from answering for another.
        ui.yesNoAnswers.assign(8, mrNo);
        // An empty optional stands for a cancelled input box, which is different from an empty
        // text that the user accepted.
        ui.inputAnswers.assign(8, std::nullopt);
        ui.fileAnswers.assign(8, QString());
        // A handler takes the place of the dialog, so a screen opened modally by a press ends at
        // once as rejected. The handlers are set again before each press because a screen walked
        // earlier, or the press itself, may have gone through them.
        for (const QString& cls : FactoryFormClasses())
            ui.modalHandlers[cls] = [](QDialog*) { return int(QDialog::Rejected); };
        ui.modalHandlers["QFontDialog"] = [](QDialog*) { return int(QDialog::Rejected); };
        // The large window of a document's text (no factory form of its own).
        ui.modalHandlers["TFBigText"] = [](QDialog*) { return int(QDialog::Rejected); };
        // A printout whose builder is installed opens its preview: seen, closed.
        ui.modalHandlers["TFPreview"] = [](QDialog*) { return int(QDialog::Rejected); };
        ui.modalHandlers["QPrintDialog"] = [](QDialog*) { return int(QDialog::Rejected); };
    }

    // Presses through `press` and answers whether anything was seen to happen.
    bool Effect(QDialog* form, const std::function<void()>& press) {
        // The form must be visible before the call. A form that is not visible afterwards counts
        // as an effect, since that is how a closing button shows itself, so a form hidden from the
        // start would make every button seem to work. Both loops of the walk call ensureShown
        // first for this reason.
        ScriptCautiousAnswers();
        // The log and the notices are not emptied between presses. Their sizes are taken as marks,
        // and what lies beyond them afterwards belongs to this press.
        const int logged = TestUi().log.size();
        const int noticed = TestUi().notices.size();
        const qint64 written = RowsWritten();
        const QString before = Snapshot(form);
        const std::set<QWidget*> windows = VisibleWindows();
        // Everything compared below was read before this line, and the page was turned by Reveal
        // before that, so neither the scripting nor the turning of a tab can pass for an effect of
        // the button.
        press();
        // A popup menu counts as soon as it shows: the watchdog may close it while events run.
        const bool popup = QApplication::activePopupWidget() != nullptr;
        // Lets what the handler has only queued, such as posted events and deferred calls, take
        // place before the state is read again.
        QApplication::processEvents();
        // Any one sign is enough. The costly ones stand last: a query for the rows written, then
        // the text of the whole window, both skipped when an earlier sign has settled it. The row
        // count is what reveals a button that saves without showing anything.
        bool seen = popup || TestUi().log.size() > logged || !form->isVisible() ||
                    RowsWritten() != written || Snapshot(form) != before;
        // Runs even when an effect has been seen already, since the new windows must be hidden in
        // any case: one left open would be part of the next press's starting state and cover the
        // screen being walked.
        for (QWidget* w : VisibleWindows())
            if (!windows.count(w)) {
                seen = true;
                w->hide();
            }
        // Looks only at the notices of this press. Such a notice does count as an effect, so a
        // button that wrongly says "not available" would pass the walk; collecting it here lets
        // the test fail on it separately.
        for (int i = noticed; i < TestUi().notices.size(); ++i)
            if (const QString code = BuiltButNotOpened(TestUi().notices[i]); !code.isEmpty())
                notOpened << form->objectName() + ": \"" + code + "\"";
        return seen;
    }

    // The code a "not available" notice names when this program has its screen after all: a
    // registered form class, a code whose folder opens it, or a code of the dispatcher whose
    // screens are all built. "" for any other notice.
    static QString BuiltButNotOpened(const QString& notice) {
        static const QRegularExpression re(
            "^" + QRegularExpression::escape(NotAvailableText("CODE")).replace("CODE", "(.+)") + "$");
        const QRegularExpressionMatch m = re.match(notice);
        if (!m.hasMatch()) return {};
        const QString code = m.captured(1);
        // A form class or a code with an opener settles it at once; only then is the code looked
        // up among the dispatcher's commands.
        if (IsFormRegistered(code) || HasCommandOpener(code)) return code;
        const CommandEntry* entry = FindCommand(code);
        // An unknown code gives a null entry, and a command that names no forms cannot be said to
        // have its screen built, so neither is reported.
        if (entry && !CommandForms(*entry).isEmpty() && CommandAvailable(*entry)) return code;
        return {};
    }
    // Grows over the whole walk of a test, one line for each press that gave such a notice; the
    // button and link walk removes the repeats before it checks the list.
    QStringList notOpened;

    QTemporaryDir home_;
    QByteArray savedHome_;
    // Fkontrol and dane point at these two between SetUp and TearDown.
    TFkontrol kontrol_;
    Tdane session_;
    std::unique_ptr<TFOS> fos_;
};

TEST_P(ScreenWalk, EveryScreenFitsTheScreenWithEachOfItsPages) {
    for (const QString& cls : Screens()) {
        SCOPED_TRACE(S(cls));
        QDialog* f = EnsureForm(cls);
        ASSERT_TRUE(f);
        // Takes the larger of the layout's need and the fixed minimum, separately for width and
        // height: a hint of 900x500 and a minimum of 800x600 give 900x600. Either alone would miss
        // a form held open by the other.
        const QSize least = f->minimumSizeHint().expandedTo(f->minimumSize());
        EXPECT_LE(least.width(), ScreenWidth) << S(cls);
        EXPECT_LE(least.height(), ScreenHeight) << S(cls);
        // Shown at the size it opens with (never more than the screen), every page of its
        // tabs and stacks fits the place it gets, and what scrolls needs no sideways scrolling.
        const QSize opens = f->testAttribute(Qt::WA_Resized) ? f->size() : f->sizeHint();
        // The order matters: first cut to the screen, then widened to the least size. A form that
        // opens at 1500x700 and needs 1000x600 is shown at 1366x700. One whose least size is over
        // the limit has failed above already, and is still shown at a size its layout can work
        // with.
        f->resize(opens.boundedTo(QSize(ScreenWidth, ScreenHeight)).expandedTo(least));
        f->show();
        QApplication::processEvents();
        // Compares the narrowest width the contents can take with the width of the viewport, so a
        // vertical scroll bar that takes room counts against the page. Height is left alone, as
        // scrolling up and down is allowed. Areas not on the screen are passed over, since their
        // viewport has not been laid out, and so are those inside compound controls.
        auto checkScrollAreas = [&](QWidget* within) {
            for (QScrollArea* area : within->findChildren<QScrollArea*>()) {
                if (!area->widget() || !area->isVisible() || InsideCompound(area, f)) continue;
                EXPECT_LE(area->widget()->minimumSizeHint().width(), area->viewport()->width())
                    << S(cls) << " scrolls sideways: " << S(NameOf(area->widget()));
            }
        };
        checkScrollAreas(f);
        // The pages of a QTabWidget are found here as well, as it keeps them in a stack.
        for (QStackedWidget* stack : f->findChildren<QStackedWidget*>()) {
            if (InsideCompound(stack, f) || !stack->isVisible()) continue;
            const int shown = stack->currentIndex();
            for (int i = 0; i < stack->count(); ++i) {
                QWidget* page = stack->widget(i);
                stack->setCurrentIndex(i);
                // A page may be filled by a handler when it is turned to, and its layout settles
                // only as events run; measured earlier, it would give the size of an unfilled
                // page.
                QApplication::processEvents();
                checkScrollAreas(page);
                // Without a layout a plain widget has no minimum size hint to compare, and a page
                // that is itself a scroll area may hold more than the stack has room for.
                if (!page->layout() || qobject_cast<QScrollArea*>(page)) continue;
                const QSize need = page->minimumSizeHint();
                EXPECT_LE(need.width(), stack->width()) << S(cls) << " page " << S(NameOf(page));
                EXPECT_LE(need.height(), stack->height()) << S(cls) << " page " << S(NameOf(page));
            }
            // Later stacks of the same form are judged with this one back on the page it opened
            // with.
            stack->setCurrentIndex(shown);
        }
        f->hide();
    }
}

// The walk of every screen on a firm with the spread of a working one, its statistics gathered:
// its cards stand for the one card of each file the walk's firm has.
class ScreenPlanWalk : public ScreenWalk {
  protected:
    // Runs the whole set-up of the walk first and only then exchanges the single client and goods
    // cards for the larger set. The firm and user rows stay, since the session is logged in with
    // them.
    void SetUp() override {
        ScreenWalk::SetUp();
        // The same check as in the base: on an engine that is skipped, or after a failed base
        // SetUp, there are no tables to empty.
        if (IsSkipped() || HasFatalFailure()) return;
        // ExecSql reports a failure by a negative number; removing no rows at all would be a
        // success.
        ASSERT_GE(ExecSql("DELETE FROM " + Tab("klienci")), 0) << S(LastExecError);
        ASSERT_GE(ExecSql("DELETE FROM " + Tab("towary")), 0) << S(LastExecError);
        test::FillWorkingFirm();
    }
};

// Every screen opened and each page of its tabs shown: no statement it runs reads a whole
// document, goods, client or payment table by its plan, unless it is listed with its reason, and
// every statement it runs is explained, on every engine.
TEST_P(ScreenPlanWalk, NoScreenReadsAWholeDocumentTableToOpenOrTurnAPage) {
    // Screens that rightly read a whole table, by "class: part of the statement", with the reason.
    static const std::map<QString, const char*> allowed = {
        {"TFKontrah: SELECT COUNT(*) FROM firmaklienci", "the caption counts the client cards"},
        {"TFKliNW: SELECT COUNT(*) FROM (SELECT 1 AS n FROM firmaklienci", "the caption counts the client cards"},
        {"TFfaktury: SELECT DISTINCT Rej FROM firmafaktury", "the registers' drop-down: SQLite walks the registers' index skipping the equal entries, which its plan shows as a read of the index"},
        {"TFfakturyN: SELECT DISTINCT Rej FROM firmafaktury", "the registers' drop-down: SQLite walks the registers' index skipping the equal entries, which its plan shows as a read of the index"},
        {"TFSerDrukFakt: SELECT DISTINCT Alias FROM firmaklienci", "the client drop-down offers every client"},
        {"TFPlatnAdd: SELECT Alias FROM firmaklienci", "the alias drop-down offers every client card"},
        {"TFPlatnBAdd: SELECT Alias FROM firmaklienci", "the alias drop-down offers every client card"},
        {"TFPlatnVAdd: SELECT Alias FROM firmaklienci", "the alias drop-down offers every client card"},
        {"TFprzelew: SELECT Alias FROM firmaklienci", "both alias drop-downs offer every client card"},
        {"TFCen: SELECT Alias FROM firmaklienci", "the alias drop-down offers every client card"},
        {"TFCenAdd: SELECT Alias FROM firmaklienci", "the alias drop-down offers every client card"},
        {"TFcenniktow: FROM firmatowary WHERE COALESCE(Anul, '') <> 'T' ORDER BY Kod, ID",
         "the bulk price change lists every card of its filter, which it recalculates"},
        {"TFRoz: FROM firmafaktury", "the first count of the settlements reads every sales document once"},
        {"TFRoz: FROM firmazakupy", "the first count of the settlements reads every purchase once"},
        {"TFRoz: FROM firmaklienci ORDER BY ID", "the first count of the settlements reads every client once"},
        // The lists' counts of the rows of their filter, which their captions and scroll bars show.
        {"TFKontrah: SELECT COUNT(*) FROM (SELECT 1 AS n FROM firmaklienci", "the list counts the cards of its filter"},
        {"TFKontrahAdd: SELECT COUNT(*) FROM (SELECT 1 AS n FROM firmaklienci", "the caption counts the client cards"},
        {"TFKontrahN: SELECT COUNT(*) FROM firmaklienci", "the list counts the cards of its filter"},
        {"TFKontrahAddN: SELECT COUNT(*) FROM firmaklienci", "the caption counts the client cards"},
        {"TFkontrahSub: SELECT COUNT(*) FROM (SELECT 1 AS n FROM firmaklienci", "the list counts the client cards"},
        {"TFWys: SELECT COUNT(*) FROM (SELECT 1 AS n FROM firmaklienci", "the list counts the client cards"},
        {"TFtowar: SELECT COUNT(*) FROM firmatowary", "the list counts the cards of its filter"},
        {"TFtowarN: SELECT COUNT(*) FROM (SELECT 1 AS n FROM firmatowary", "the list counts the cards of its kind"},
        {"TFtowarAdd: SELECT COUNT(*) FROM (SELECT 1 AS n FROM firmatowary", "the caption counts the goods cards"},
        {"TFTowarNW: SELECT COUNT(*) FROM (SELECT 1 AS n FROM firmatowary", "the list counts the goods cards"},
        {"TFTowarNW: SELECT COUNT(*) FROM firmatowary", "the list counts the cards of its filter, once a filter (kept as the goods window keeps its count)"},
        {"TFRoz: SELECT COUNT(*) FROM (SELECT 1 AS n FROM firmaklienci WHERE Anul <> 'T' AND COALESCE(Rodz, '') <> 'd' AND ZaSp <> 0",
         "the clients with a balance to settle are counted among every client: a balance other than 0 is no range of an index"},
        // Screens that show or print every card of a kind.
        {"TFetykietyT: FROM firmatowary WHERE COALESCE(Anul, '') <> 'T' AND TU = 'T' AND STAN > 0",
         "the labels' list offers every goods in stock"},
        {"TFobrot: FROM firmatowary t WHERE COALESCE(t.Anul, '') <> 'T' AND t.TU = 'T' ORDER BY t.Kod",
         "the turnover statement lists every goods card"},
        {"TFobrotCW: FROM firmatowary t WHERE COALESCE(t.Anul, '') <> 'T' AND t.TU = 'T' ORDER BY t.Kod",
         "the turnover statement lists every goods card"},
        {"TFtowarPS: ORDER BY Kod, ID LIMIT 2000",
         "the shop's goods list reads its first 2000 cards at once, which the server reads and sorts whole"},
        {"TFtowarPS: ORDER BY Alias, ID LIMIT 2000",
         "the shop's clients list reads its first 2000 cards at once, which the server reads and sorts whole"},
        // The session's auto-complete lists, which hold every card.
        {"TFslowniki: SELECT ID, Alias, NIP, mail FROM firmaklienci WHERE Anul <> ? OR Anul IS NULL ORDER BY Alias",
         "the auto-complete lists hold every client card"},
        {"TFslowniki: SELECT Kod, Nazw, Kat FROM firmatowary WHERE Anul <> ? OR Anul IS NULL ORDER BY Kod",
         "the auto-complete lists hold every goods card"},
        {"TFtowarAdd: SELECT Alias, NIP FROM firmaklienci WHERE Anul <> ? ORDER BY Alias",
         "the auto-complete lists hold every client card"},
        {"TFtowarAdd: SELECT Kod, Nazw, Kat FROM firmatowary WHERE Anul <> ? ORDER BY Kod",
         "the auto-complete lists hold every goods card"},
        {"TFtowarN: SELECT COUNT(*) FROM firmatowary WHERE", "the list counts the cards of its kind"},
        {"TFkontrahSub: SELECT DISTINCT Mias FROM firmaklienci", "the city drop-down offers every client's city"},
    };
    // Statements whose Firebird plan walks every entry of an index, with what they wait for.
    static const std::map<QString, const char*> firebirdAllowed = {
        {"TFdWZAdd: ORDER BY UPPER(Kod), ID ROWS",
         "Firebird indexes one expression per index, so no index holds the order of the capitals and the ID: "
         "the order is to be the code's plain index's (Kod, ID), as the goods lists read"},
    };
    // A screen may open a dialog of its own while it is shown, which would stop the walk. The
    // windows closed here are not checked by this test; the button and link walk does that.
    Watchdog watchdog;
    // Two different failures: a statement whose plan reads a whole table, and one for which no
    // plan could be had. Only the first can be excused by the lists above.
    QStringList report, unexplained;
    for (const QString& cls : Screens()) {
        QDialog* f = EnsureForm(cls);
        ASSERT_TRUE(f) << S(cls);
        // Turning a page or opening a screen may ask a question too, and the answers are renewed
        // for each screen.
        ScriptCautiousAnswers();
        // Switched on after the form has been made, so what is judged is the showing of the screen
        // and the turning of its pages, not its construction.
        RecordStatements(true);
        f->show();
        // Reads that a screen puts off until its events run belong to its opening and must fall
        // inside the recording.
        QApplication::processEvents();
        for (QTabWidget* tabs : f->findChildren<QTabWidget*>()) {
            if (!tabs->isVisible()) continue;
            const int shown = tabs->currentIndex();
            // Turning to the page that is current already emits no signal, but its statements were
            // recorded when the form was shown.
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
            }
            // Done while the recording still runs, so what a page runs when it is returned to is
            // judged as well.
            tabs->setCurrentIndex(shown);
        }
        for (QTabBar* bar : f->findChildren<QTabBar*>()) {
            // The bar inside a QTabWidget was turned with its pages just above. What is left are
            // bars that stand alone, where the screen itself reacts to the change of tab.
            if (!bar->isVisible() || qobject_cast<QTabWidget*>(bar->parentWidget())) continue;
            const int shown = bar->currentIndex();
            for (int i = 0; i < bar->count(); ++i) {
                bar->setCurrentIndex(i);
                QApplication::processEvents();
            }
            bar->setCurrentIndex(shown);
        }
        // Must come before the plans are asked for below, so that the work of explaining does not
        // get among the screen's own statements.
        RecordStatements(false);
        const QList<TRecordedStatement> statements = RecordedStatements();
        f->hide();
        for (const TRecordedStatement& r : statements) {
            // Takes the first word in capitals, so " select Kod from ..." gives "SELECT". Inserts
            // and statements that define tables are not judged.
            const QString first = r.sql.trimmed().section(' ', 0, 0).toUpper();
            if (first != "SELECT" && first != "WITH" && first != "UPDATE" && first != "DELETE") continue;
            // There are three outcomes: no value when the statement could not be explained, an
            // empty list when its plan reads no whole table, otherwise the reads found. An
            // unexplained statement is a failure of its own, as passing over it would hide a
            // possible whole read.
            const std::optional<QStringList> reads = test::WholeTableReads(r);
            if (!reads) unexplained << cls + ": " + r.sql;
            if (!reads || reads->isEmpty()) continue;
            // Splits an entry at its first ": " into the class and a part of the statement; later
            // colons stay in the part. The class has to be equal, so an entry for TFKontrah does
            // not excuse TFKontrahN, while the part may stand anywhere in the statement but must
            // agree letter for letter, capitals included. A reworded query therefore needs its
            // entry changed as well.
            const auto names = [&](const auto& a) {
                return a.first.section(": ", 0, 0) == cls && r.sql.contains(a.first.section(": ", 1));
            };
            // The second list counts on Firebird alone: the TFdWZAdd statement it names would
            // still be reported if another engine read the whole table for it.
            const bool listed = std::any_of(allowed.begin(), allowed.end(), names) ||
                                (DM1->Dialect() == SqlDialect::Firebird &&
                                 std::any_of(firebirdAllowed.begin(), firebirdAllowed.end(), names));
            // A statement of many values is cut short in the report.
            const QString sql = r.sql.size() > 600 ? r.sql.left(600) + " ..." : r.sql;
            if (!listed) report << cls + ": " + sql + "\n    " + reads->join("\n    ");
        }
    }
    // Several pages of a screen may run the same statement, which would otherwise be listed once
    // for each.
    report.removeDuplicates();
    unexplained.removeDuplicates();
    EXPECT_TRUE(unexplained.isEmpty()) << "not explained:\n" << S(unexplained.join("\n"));
    EXPECT_TRUE(report.isEmpty()) << report.size() << " statements read a whole table:\n"
                                  << S(report.join("\n\n"));
}

TEST_P(ScreenWalk, EveryButtonAndLinkOfEveryScreenDoesSomething) {
    Watchdog watchdog;
    // A button or link in the first list has nothing connected to it and is not pressed. One in
    // the second was pressed, showed no effect and is not excused by StateOnlyButtons.
    QStringList dead, silent;
    for (const QString& cls : Screens()) {
        QDialog* f = EnsureForm(cls);
        ASSERT_TRUE(f) << S(cls);
        // A press may close the form, as a Cancel button does, and the next press needs it on the
        // screen again.
        auto ensureShown = [f] {
            if (f->isVisible()) return;
            f->show();
            QApplication::processEvents();
        };
        ensureShown();
        // The list is taken once, before the first press. A press may rebuild part of the window
        // and delete buttons still waiting in the list; QPointer turns null for those. Buttons
        // that appear during the walk are not pressed.
        QList<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton* b : f->findChildren<QAbstractButton*>()) buttons << b;
        for (const QPointer<QAbstractButton>& b : buttons) {
            ensureShown();
            // A checkable button changes its own mark when clicked, and Snapshot would count that
            // as an effect, so a press of it would prove nothing.
            if (!b || InsideCompound(b, f) || b->isCheckable()) continue;
            // Turned before Effect takes its first snapshot, so that the change of page is not put
            // down to the button.
            Reveal(b, f);
            if (!Reachable(b, f)) continue;
            // Put together before the press, as the button may no longer exist when the report
            // line is written.
            const QString name = cls + ": " + NameOf(b) + " \"" + b->text().trimmed() + "\"";
            auto* tool = qobject_cast<QToolButton*>(b.data());
            auto* push = qobject_cast<QPushButton*>(b.data());
            // A button with a menu answers by opening it, without a handler of its own, so it is
            // judged by the menu: an empty one is a dead end. The actions of the menu are not
            // triggered.
            if ((tool && tool->menu()) || (push && push->menu())) {
                QMenu* menu = tool ? tool->menu() : push->menu();
                if (menu->actions().isEmpty()) dead << name + " (empty menu)";
                continue;
            }
            // A handler may hang on any of these signals. The buttons of a QDialogButtonBox are
            // accepted by their parent, because the box listens to them and passes the press on
            // through its own signals.
            const bool handled =
                SignalPeek::Receivers(b, SIGNAL(clicked(bool))) +
                    SignalPeek::Receivers(b, SIGNAL(clicked())) +
                    SignalPeek::Receivers(b, SIGNAL(pressed())) +
                    SignalPeek::Receivers(b, SIGNAL(released())) >
                    0 ||
                qobject_cast<QDialogButtonBox*>(b->parentWidget());
            if (!handled) {
                dead << name;
                continue;
            }
            // An unnamed button is known by its text, so the key becomes for example
            // "TFtowarAddN.▲"; a new caption on such a button needs a new key.
            const QString key =
                cls + "." + (b->objectName().isEmpty() ? b->text().trimmed() : b->objectName());
            // The press comes first and the list of excuses second. An excused button is thus
            // pressed like the others, and a wrong "not available" notice or a window outside the
            // seam is still caught from it.
            if (!Effect(f, [&] { b->click(); }) && !StateOnlyButtons().count(key))
                silent << name;
        }
        // Gathered after the buttons have been pressed, so links that a press has brought into
        // being are included. A link can only be clicked in a label whose text holds an anchor.
        QList<QPointer<QLabel>> labels;
        for (QLabel* l : f->findChildren<QLabel*>())
            if (l->text().contains("<a ", Qt::CaseInsensitive)) labels << l;
        for (const QPointer<QLabel>& l : labels) {
            ensureShown();
            if (!l || InsideCompound(l, f)) continue;
            Reveal(l, f);
            if (!Reachable(l, f)) continue;
            auto* link = qobject_cast<TLinkLabel*>(l.data());
            // The program's own link label reports a click through LinkClicked; a plain QLabel
            // does so through linkActivated, or opens the address itself, which counts as handled.
            const bool handled =
                link ? SignalPeek::Receivers(link, SIGNAL(LinkClicked(QString))) > 0
                     : l->openExternalLinks() ||
                           SignalPeek::Receivers(l, SIGNAL(linkActivated(QString))) > 0;
            // One label may hold several links. Each code is pressed and reported on its own.
            for (const QString& code : LinkCodes(l->text())) {
                const QString name = cls + ": " + NameOf(l) + " link " + code;
                // Addresses, and links that Qt opens by itself, would lead out of the program to a
                // browser or a mail program, so they are not followed.
                if (IsAddressLink(code) || (!link && l->openExternalLinks())) continue;
                if (!handled) {
                    dead << name;
                    continue;
                }
                // The signal is sent directly, without a mouse click at the place of the link in
                // the text. The handler runs as it would for a user, but the drawing of the link
                // is not tested.
                const bool seen = Effect(f, [&] {
                    if (link)
                        link->Click(code);
                    else
                        emit l->linkActivated(code);
                });
                // The key names the screen and the code, not the label, so one entry covers every
                // label of the screen with that code.
                if (!seen && !StateOnlyButtons().count(cls + ".link " + code)) silent << name;
            }
        }
        ensureShown();
        f->hide();
        QApplication::processEvents();
    }
    TestUi().Reset();
    // These are expectations and not assertions, so one run reports all four lists even when the
    // first is not empty.
    EXPECT_TRUE(dead.isEmpty()) << "without a handler:\n" << S(dead.join('\n'));
    EXPECT_TRUE(silent.isEmpty()) << "nothing happens:\n" << S(silent.join('\n'));
    notOpened.removeDuplicates();
    EXPECT_TRUE(notOpened.isEmpty()) << "\"not available\" for a screen that is built:\n"
                                     << notOpened.join('\n').toStdString();
    EXPECT_TRUE(watchdog.direct.isEmpty())
        << "shown outside the UI seam:\n" << S(watchdog.direct.join('\n'));
}

// A formatting tag ("<b>", "</font>", "<br>"), not a "<" of its own ("<- wylicz", "<REJ>").
bool HoldsTag(const QString& text) {
    // The name must be on the list and end at a word boundary: "<b>", "</B>" and "<br/>" match,
    // while "<strong>" does not pass for "<s". The tag must also be closed by ">", so a lone "<b"
    // in a sentence is no markup.
    static const QRegularExpression tag(
        "<\\s*/?\\s*(b|i|u|s|a|p|br|font|span|div|img|center|small|big|sup|sub|h[1-6])\\b[^>]*>",
        QRegularExpression::CaseInsensitiveOption);
    return tag.match(text).hasMatch();
}

// What a caption shows as text where it holds markup: a label that is not drawn as rich text, a
// button, a group box, a tab, a window title or a grid's column title with a tag in it.
QStringList MarkupShownAsText(QWidget* f, const QString& cls) {
    // The second argument is only the beginning of each report line. The caller passes the
    // screen's class, or the class with the name of the page that is open.
    QStringList shown;
    // isVisibleTo() asks whether the widget would show with the form, so a widget on a page that
    // is not open gives false; the caller therefore turns the pages and asks again. Parts of
    // compound controls are left out, among them the header of a grid, which is an item view
    // inside another one.
    auto visible = [f](QWidget* w) { return w->isVisibleTo(f) && !InsideCompound(w, f); };
    auto note = [&](QWidget* w, const QString& what, const QString& text) {
        shown << cls + ": " + NameOf(w) + " " + what + " \"" + text + "\"";
    };
    if (HoldsTag(f->windowTitle())) note(f, "title", f->windowTitle());
    for (QLabel* l : f->findChildren<QLabel*>()) {
        if (!visible(l) || !HoldsTag(l->text())) continue;
        // Repeats the choice QLabel makes itself: with AutoText it draws the text as rich only
        // when Qt::mightBeRichText() agrees. A label set to plain text shows its tags whatever
        // they are.
        const bool rich = l->textFormat() == Qt::RichText || l->textFormat() == Qt::MarkdownText ||
                          (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        if (!rich) note(l, "label", l->text());
    }
    // Buttons, group boxes, tabs and column titles are drawn as plain text, so any tag in them
    // shows and no format has to be asked for.
    for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
        if (visible(b) && HoldsTag(b->text())) note(b, "button", b->text());
    for (QGroupBox* g : f->findChildren<QGroupBox*>())
        if (visible(g) && HoldsTag(g->title())) note(g, "group", g->title());
    for (QTabBar* t : f->findChildren<QTabBar*>())
        for (int i = 0; visible(t) && i < t->count(); ++i)
            if (t->isTabVisible(i) && HoldsTag(t->tabText(i))) note(t, "tab", t->tabText(i));
    for (QAbstractItemView* v : f->findChildren<QAbstractItemView*>()) {
        if (!visible(v) || !v->model()) continue;
        auto* table = qobject_cast<QTableView*>(v);
        for (int c = 0; c < v->model()->columnCount(); ++c) {
            // A hidden column cannot show its title. Only a table is asked, as the base class of
            // the item views has no hidden columns of its own.
            if (table && table->isColumnHidden(c)) continue;
            const QString title = v->model()->headerData(c, Qt::Horizontal).toString();
            if (HoldsTag(title)) note(v, "column", title);
        }
    }
    return shown;
}

// A date shown in the machine's language: an English month (abbreviated or whole) before a year,
// as in "16 Dec 2026" (a word like "Marża" is no month).
bool ShowsEnglishMonth(const QString& text) {
    // The letters after the first three are optional, so "Dec 2026", "Dec. 2026" and "December
    // 2026" are all found, while "16 gru 2026" is not. The four-digit year must follow the month
    // after a single space, dot, slash or dash. With the Unicode option Polish letters count as
    // letters of a word, so a match cannot begin in the middle of one.
    static const QRegularExpression english(
        "\\b(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[a-z]*\\.?[ ./-]\\d{4}\\b",
        QRegularExpression::UseUnicodePropertiesOption);
    return english.match(text).hasMatch();
}

TEST_P(ScreenWalk, EveryVisibleCaptionOfEveryScreenRendersAndEveryDateIsPolish) {
    // The program sets the Polish locale at start-up, before its screens are made.
    const QLocale before;
    // SetUp has destroyed the forms of earlier tests, so the screens below are made anew under
    // this locale and do not keep the one they had.
    UsePolishLocale();
    QStringList markup, english;
    for (const QString& cls : Screens()) {
        QDialog* f = EnsureForm(cls);
        ASSERT_TRUE(f) << S(cls);
        f->show();
        QApplication::processEvents();
        // Every page of the screen's tabs, as the user opens them.
        QList<QPointer<QTabWidget>> tabs;
        for (QTabWidget* t : f->findChildren<QTabWidget*>()) tabs << t;
        // Covers what is outside the tabs and the pages that are open first; the loop below adds
        // the other pages.
        markup << MarkupShownAsText(f, cls);
        for (const QPointer<QTabWidget>& t : tabs) {
            if (!t || !t->isVisibleTo(f)) continue;
            const int shown = t->currentIndex();
            for (int i = 0; i < t->count(); ++i) {
                // The page that was open has been read already, and a hidden tab cannot be opened
                // by the user.
                if (!t->isTabVisible(i) || i == shown) continue;
                t->setCurrentIndex(i);
                QApplication::processEvents();
                // The whole form is read again for each page. A caption outside the tabs is then
                // listed under the name of every page, and as those lines differ, removing
                // duplicates does not fold them into one.
                markup << MarkupShownAsText(f, cls + " page " + t->tabText(i).trimmed());
            }
            t->setCurrentIndex(shown);
        }
        // QDateEdit and QTimeEdit derive from this class and are found with it. The text is taken
        // as displayed, since the language shows only there and not in the date itself.
        for (QDateTimeEdit* d : f->findChildren<QDateTimeEdit*>())
            if (d->isVisibleTo(f) && ShowsEnglishMonth(d->text()))
                english << cls + ": " + NameOf(d) + " \"" + d->text() + "\"";
        for (QLabel* l : f->findChildren<QLabel*>())
            if (l->isVisibleTo(f) && ShowsEnglishMonth(l->text()))
                english << cls + ": " + NameOf(l) + " \"" + l->text() + "\"";
        f->hide();
        QApplication::processEvents();
    }
    markup.removeDuplicates();
    // The default locale belongs to the whole process, so it is put back before the results are
    // checked and the next test begins.
    QLocale::setDefault(before);
    EXPECT_TRUE(markup.isEmpty()) << "markup shown as text:\n" << S(markup.join('\n'));
    EXPECT_TRUE(english.isEmpty()) << "dates in English:\n" << S(english.join('\n'));
}

TEST_P(ScreenWalk, PrintHooksReachThePrintingFolderWhichNamesAMissingPrintout) {
    // The hooks are asserted and not merely expected, because the calls below would otherwise go
    // through an empty one. SetUp's registrations are what fills them.
    ASSERT_TRUE(TFtowarN::PrintStockSheet);
    ASSERT_TRUE(TFtowarN::PrintSalesDocument);
    ASSERT_TRUE(TFKontrahAdd::PrintSalesDocument);
    ASSERT_TRUE(TFKontrahAdd::PrintCustomerStatement);
    ASSERT_TRUE(ClientListPrinting.PrintSalesDocument && ClientListPrinting.PrintGoodsReceipt &&
                ClientListPrinting.PrintTransferOrder && ClientListPrinting.PrintCustomerStatement);
    // A bill: its printout has no builder yet (the VAT invoice has one).
    ASSERT_EQ(InsertRow("faktury", {{"ID", "F1"}, {"Typ", "RAC"}, {"Anul", "N"}, {"Wers", 0}}), 1)
        << S(LastExecError);
    // The bill is found by its ID, and its type RAC is what the first expected notice names.
    TFKontrahAdd::PrintSalesDocument("F1");
    // the stock sheet has its builder: it shows the preview
    TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
    // The only call here that gives no notice: its effect is the preview, which is why it is
    // checked by the list of shown dialogs and is missing from the expected notices.
    TFtowarN::PrintStockSheet("SELECT * FROM firmatowary", {}, "n", "1", 1);
    EXPECT_TRUE(TestUi().modalsShown.contains("TFPreview"));
    ClientListPrinting.PrintCustomerStatement("", "ALIAS", "T", "N", "N", "20260101", "20261231");
    // No document D1 has been inserted, so the third notice says that the document was not found
    // and names no printout.
    ClientListPrinting.PrintGoodsReceipt("D1", "dok", 1);
    ClientListPrinting.PrintTransferOrder("K1", "KHT");
    // The whole list is compared, in the order of the calls above. One notice more, one less, or
    // one left from the set-up fails the test, and a new call needs its notice put in the same
    // place.
    EXPECT_EQ(TestUi().notices,
              (QStringList{NoPrintoutNotice("RAC"), NoPrintoutNotice("frxFakKontrah"),
                           QString("Nie znaleziono dokumentu"),
                           NoPrintoutNotice("FrxPrzelew")}));
}

// SQLite only, because Effect counts the rows written with total_changes(), a function of that
// engine.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenWalk, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());
// The plan walk does not use Effect, so it can run on all engines. The fixture has its own
// instantiation, and deriving from ScreenWalk does not bring the tests of that suite with it.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenPlanWalk, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
