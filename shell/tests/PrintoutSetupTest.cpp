// The printout set-up of the firm offscreen through the scripted UI: the logo, stamp and
// certificate pictures (chosen, refused, copied into the data folder and found by the printouts),
// the footer and the margins (written as the tagged settings the printouts read), the picture
// container; and the reminder window driven by the session.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBrowser>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Texts.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/Schema.h"
#include "printing/preview/ReportBlocks.h"
#include "shell/FormFactory.h"
#include "shell/ShellScreens.h"
#include "shell/TFgraf.h"
#include "shell/TFlogo.h"
#include "shell/TFmarginesy.h"
#include "shell/TFstopka.h"
#include "shell/TFw.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::TestUi;

// Gtest failure messages go to a std::ostream, which has no operator for QString, so the text is
// converted first.
std::string S(const QString& s) { return s.toStdString(); }

// A file that can't be opened reads as empty, just like an empty file, so a comparison of two
// files means something only when one is known to have content. The callers compare with a picture
// they saved themselves.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A firm with the tables the screens write, its session, and picture files to choose from.
class ShellFirmFixture : public test::EngineTest {
  protected:
    // The global session pointer is set before the settings are loaded and the screens registered,
    // and the picture folder is emptied last, so a test starts with no stored pictures whatever
    // ran before it.
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure inside the base set-up ends only that function, not this one.
        // Without the check the tables would be created on an engine that isn't there.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "kom"});
        // The same holds for an ASSERT inside the helper: it returns to this point, and the
        // failure has to be asked for.
        if (HasFatalFailure()) return;
        CurrentUserAlias = "admin";
        // The global points into the fixture and doesn't own the session, so TearDown must clear
        // it before the fixture is destroyed.
        dane = &session;
        ASSERT_TRUE(session.LoadSettings());
        RegisterUpdateAndPrintoutScreens();
        QDir(DataPath("Pliki")).removeRecursively();
        ASSERT_TRUE(files.isValid());
    }
    // The pointer goes first, so nothing run by the base tear-down or by a later test can reach a
    // session that is about to be destroyed.
    void TearDown() override {
        dane = nullptr;
        EngineTest::TearDown();
    }
    // A picture of the size saved in the format.
    QString Picture(const QString& name, const char* format, QColor colour = Qt::red) {
        // One solid colour fills the image, so a single pixel is enough to tell later which
        // picture was drawn. The format is passed to save explicitly and overrides the file name's
        // extension.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = files.filePath(name);
        EXPECT_TRUE(image.save(path, format)) << S(path);
        return path;
    }
    // The file is closed when f goes out of scope on return, so the content is on disk before the
    // caller uses the path.
    QString TextFile(const QString& name, const QByteArray& content) {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // Rows with T in Anul don't count, and by SQL comparison rules neither do rows where Anul is
    // NULL.
    QString StoredNazw(const QString& key) {
        return QueryValue("SELECT Nazw FROM " + Tab("defs") + " WHERE Pole = ? AND Anul <> ?",
                          {key, "T"})
            .toString();
    }

    // Gtest builds a new fixture for each test, so no settings held in this object pass from one
    // test to the next.
    Tdane session;
    // The folder with the source pictures is separate from the data folder and is deleted with the
    // fixture.
    QTemporaryDir files;
};

// ---- Logo, stamp and certificate -----------------------------------------------------------------

class PrintoutSetupTest : public ShellFirmFixture {};

TEST_P(PrintoutSetupTest, ChosenPicturesAreCopiedIntoTheDataFolderWhereThePrintoutsFindThem) {
    const QString logo = Picture("logo firmy.png", "PNG");
    const QString stamp = Picture("pieczątka.bmp", "BMP", Qt::blue);
    // The name ends in .png but the bytes are plain text, so a check by extension alone would let
    // it through.
    const QString notAPicture = TextFile("zdjęcie.png", "to nie jest obraz");
    TFlogo* f = EnsureForm<TFlogo>();
    ASSERT_TRUE(f);
    f->show();
    EXPECT_EQ(f->Logo.name->text(), "(brak)");
    EXPECT_EQ(f->SEpiecz->value(), 20);

    // The scripted dialog hands out these answers in order, one for each click on a choose button:
    // the logo, the stamp, then the text file for the certificate.
    TestUi().fileAnswers = {logo, stamp, notAPicture};
    f->Logo.choose->click();
    f->Stamp.choose->click();
    f->Certificate.choose->click();
    // Exactly one notice after three choices shows that the two real pictures were accepted
    // silently and that only the text file was refused.
    ASSERT_EQ(TestUi().notices.size(), 1);
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Wybrany plik nie jest poprawnym obrazem.\n\n"))
        << S(TestUi().LastNotice());
    EXPECT_EQ(f->Certificate.name->text(), "(brak)");
    TestUi().fileAnswers = {QString()};
    f->Certificate.choose->click();  // the dialog cancelled: nothing changes
    EXPECT_EQ(f->Certificate.name->text(), "(brak)");
    // The value differs from the 20 shown at the start, so finding 30 later proves that it was
    // saved and is not the default again.
    f->SEpiecz->setValue(30);
    f->BzapClick();
    ASSERT_TRUE(f->Saved) << S(TestUi().log.join("\n"));

    // The stored name is a fixed one plus the extension, not the chosen name: "logo firmy.png"
    // becomes "firma_logo.png".
    EXPECT_EQ(StoredNazw("LOGO"), "firma_logo.png");
    EXPECT_EQ(StoredNazw("PIECZ"), "firma_piecz.bmp");
    EXPECT_EQ(StoredNazw("CERT"), "");
    const QString folder = DataPath("Pliki");
    // Comparing the bytes, not the pixels, shows that the file is copied as it is and not encoded
    // again.
    EXPECT_EQ(ReadAll(QDir(folder).filePath("firma_logo.png")), ReadAll(logo));
    EXPECT_EQ(ReadAll(QDir(folder).filePath("firma_piecz.bmp")), ReadAll(stamp));
    // The whole listing is compared, so a leftover of the refused certificate would fail here. The
    // names come back sorted, which fixes the order of the expected list.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{"firma_logo.png", "firma_piecz.bmp"}));

    // What the printouts read and draw.
    const TPrintSettings s = TPrintSettings::FromFirmSettings();
    EXPECT_EQ(s.LOGO, "firma_logo.png");
    EXPECT_EQ(s.PIECZ, "firma_piecz.bmp");
    EXPECT_EQ(s.StampSize, 30);
    EXPECT_EQ(s.CERT, "");
    // A minimal report is built by hand: one band with picture objects under the names the loading
    // functions look for.
    report::TReport r;
    r.bands.push_back({});
    for (const char* name : {"Plogo", "Piecz", "PieczP"}) {
        report::TReportObject o;
        o.kind = report::ObjectKind::Picture;
        o.name = name;
        r.bands[0].objects.push_back(o);
    }
    LoadReportPicture(r, "Plogo", s);
    LoadStampPicture(r, {}, {}, s);
    EXPECT_TRUE(r.FindObject("Plogo")->visible);
    EXPECT_EQ(r.FindObject("Plogo")->picture.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(r.FindObject("Piecz")->picture.pixelColor(1, 1), QColor(Qt::blue));
    // The source picture is 20 pixels high, so a height of 30 can come only from the saved stamp
    // size.
    EXPECT_EQ(r.FindObject("Piecz")->height, 30);

    // Opened again: the stored pictures; a new logo replaces the file, a cleared stamp goes from
    // the printouts.
    f->show();
    EXPECT_EQ(f->Logo.name->text(), "firma_logo.png");
    EXPECT_FALSE(f->Logo.preview->pixmap().isNull());
    EXPECT_EQ(f->SEpiecz->value(), 30);
    // The green picture has another file name but the same format, so it ends up under the stored
    // name firma_logo.png and must replace the red one there.
    TestUi().fileAnswers = {Picture("nowe.png", "PNG", Qt::green)};
    f->Logo.choose->click();
    f->Stamp.clear->click();
    f->BzapClick();
    ASSERT_TRUE(f->Saved);
    EXPECT_EQ(ReadAll(QDir(folder).filePath("firma_logo.png")), ReadAll(files.filePath("nowe.png")));
    // Clearing must reach both the stored row and the settings the printouts build from it, so the
    // two are checked separately.
    EXPECT_EQ(StoredNazw("PIECZ"), "");
    EXPECT_EQ(TPrintSettings::FromFirmSettings().PIECZ, "");
    f->hide();
}

// These checks need no firm tables, so this is a plain test that runs once and not once per
// engine.
TEST(PrintoutPictureTest, OnlyReadablePicturesOfTheAcceptedFormatsPass) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto save = [&](const QString& name, const char* format) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::gray);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    };
    // The returned name is a copy, and f is closed as the lambda ends, so the bytes are written
    // out before the case is read.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // The bytes of a valid PNG are kept so that one case can be cut to half its length: it still
    // starts like a PNG but can't be decoded in full.
    QByteArray png;
    {
        QFile f(save("pelny.png", "PNG"));
        f.open(QIODevice::ReadOnly);
        png = f.readAll();
    }
    struct Case {
        QString file;
        QString extension;  // "" refused
    } cases[] = {
        {save("a.png", "PNG"), "png"},
        {save("obraz.dat", "BMP"), "bmp"},  // the content decides, not the name
        {save("a.xpm", "XPM"), ""},          // readable, not an accepted format
        {write("tekst.png", "zwykły tekst"), ""},
        {write("obciety.png", png.left(png.size() / 2)), ""},
        {write("pusty.png", ""), ""},
        {dir.filePath("nie-ma.png"), ""},
    };
    for (const Case& c : cases) {
        QString extension;
        const QString problem = PictureFileProblem(c.file, &extension);
        // An empty problem text means the file is accepted, so it must be empty exactly when the
        // case names an extension. The reported extension is compared only for accepted files.
        EXPECT_EQ(problem.isEmpty(), !c.extension.isEmpty()) << S(c.file) << ": " << S(problem);
        if (problem.isEmpty()) {
            EXPECT_EQ(extension, c.extension);
        }
    }

    // The container of the run: every named picture, replaceable only by a picture.
    TFgraf* g = EnsureFgraf();
    ASSERT_TRUE(g);
    // A second call must return the same object, since a picture replaced through one pointer has
    // to be seen by whoever asks for the container next.
    EXPECT_EQ(g, EnsureFgraf());
    for (const char* name : {"ImgKon", "ImgDru", "ImgDn", "ImgDu", "ImgXL", "Imgo", "Imok", "Isno",
                             "Imnic", "ImX", "ImBlok16", "ImRez", "anal16", "Imgkl16", "ImKar16",
                             "iDoz", "iOdc", "Imdok", "Igo", "Imobr", "iSi", "ImZam", "iWG",
                             "ImZ150"})
        EXPECT_FALSE(g->Picture(name).isNull()) << name;
    // The size is checked before the replacement below, which turns this picture into one of 8 by
    // 8.
    EXPECT_EQ(g->Picture("ImZ150").size(), QSize(150, 150));
    EXPECT_TRUE(g->Picture("ImNieMa").isNull());
    QPushButton button;
    g->ApplyTo(&button, "ImgKon");
    EXPECT_FALSE(button.icon().isNull());

    // The pixmap is turned into an image because QImage compares by content, which QPixmap doesn't
    // offer.
    const QImage before = g->Picture("ImZ150").toImage();
    EXPECT_FALSE(g->LoadPictureFile("ImZ150", dir.filePath("tekst.png")));
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Wybrany plik nie jest poprawnym obrazem."));
    EXPECT_EQ(g->Picture("ImZ150").toImage(), before);
    EXPECT_TRUE(g->LoadPictureFile("ImZ150", dir.filePath("a.png")));
    EXPECT_EQ(g->Picture("ImZ150").size(), QSize(8, 8));
    // The file itself is a good picture, as the load just above shows, so the refusal comes from
    // the unknown name: loading replaces a picture but doesn't add one.
    EXPECT_FALSE(g->LoadPictureFile("ImNieMa", dir.filePath("a.png")));
}

// ---- Footer and margins --------------------------------------------------------------------------

TEST_P(PrintoutSetupTest, TheFooterIsTheTaggedSettingThePrintoutsRead) {
    // ST and S0 are tags the form knows, XYZ is one it doesn't. The other tags are missing on
    // purpose, so the form has to fall back to its defaults.
    ASSERT_TRUE(session.SaveSettingMemo("STOPKA", "<ST>T</ST><S0>Stara stopka</S0><XYZ>zostaje</XYZ>"));
    TFstopka* f = EnsureForm<TFstopka>();
    ASSERT_TRUE(f);
    f->show();
    EXPECT_TRUE(f->CBst->isChecked());
    EXPECT_FALSE(f->CBakt->isChecked());
    EXPECT_EQ(f->Es[0]->text(), "Stara stopka");
    EXPECT_EQ(f->Elnk->text(), "$00FF8000");  // the defaults of the missing tags
    EXPECT_EQ(f->Estk->text(), "$00000000");
    EXPECT_EQ(f->SEstr->value(), 9);

    // Refusals: the hint at the field, nothing written.
    const QString before = session.Memo("STOPKA");
    // Each entry spoils one field and then mends it, so one field at a time is wrong and the hint
    // can be tied to it. The mended values stay in the form and are the ones expected after the
    // save further down.
    struct Refusal {
        QWidget* field;
        std::function<void()> spoil, mend;
        const char* hint;
    } refusals[] = {
        {f->Es[2], [&] { f->Es[2]->setText("<b>Hurtownia"); }, [&] { f->Es[2]->setText("ul. Polna 1"); },
         "Tekst nie może zawierać znaków < i >"},
        {f->Mopis, [&] { f->Mopis->setPlainText("Zwolnienie > 200 zł"); },
         [&] { f->Mopis->setPlainText("Zwolnienie z VAT"); }, "Tekst nie może zawierać znaków < i >"},
        {f->Elnk, [&] { f->Elnk->setText("zielonkawy"); }, [&] { f->Elnk->setText("clRed"); },
         "Niepoprawny kolor (np. $00FF8000, #0080FF lub clRed)"},
    };
    for (const Refusal& r : refusals) {
        r.spoil();
        f->BzapClick();
        EXPECT_FALSE(f->Saved);
        EXPECT_EQ(TestUi().LastHint(), QString::fromUtf8(r.hint));
        EXPECT_EQ(TestUi().lastHintWidget, r.field);
        // The memo is compared as a whole, so a refused save that wrote even some of the tags
        // would be noticed.
        EXPECT_EQ(session.Memo("STOPKA"), before);
        r.mend();
    }

    f->Es[0]->setText("Firma Testowa");
    // The spaces at both ends are there to be trimmed: the printout must get "tel. 22 123 45 67".
    f->Es[1]->setText("  tel. 22 123 45 67 ");
    f->CBln->setChecked(true);
    f->CBiso->setChecked(true);
    f->SEstr->setValue(11);
    f->BzapClick();
    ASSERT_TRUE(f->Saved);

    const TPrintSettings s = TPrintSettings::FromFirmSettings();
    const auto tag = [&](const char* name) { return GetTagValue(s.STOPKA, name); };
    EXPECT_EQ(tag("ST"), "T");
    EXPECT_EQ(tag("AKT"), "N");
    EXPECT_EQ(tag("LN"), "T");
    // The field was mended to clRed, but the tag holds the text ColourToText gives for red, so a
    // colour name typed by the user is brought to the common form.
    EXPECT_EQ(tag("LNK"), ColourToText(Qt::red));
    EXPECT_EQ(tag("STR"), "11");
    EXPECT_EQ(tag("OPIS"), "Zwolnienie z VAT");
    EXPECT_EQ(tag("ISO"), "T");
    EXPECT_EQ(tag("ISOV"), "N");
    // The form has no field for this tag, so it survives only if saving changes the known tags
    // inside the old text and doesn't build the text anew.
    EXPECT_EQ(tag("XYZ"), "zostaje");
    report::TReport r;
    FillFooterTexts(r, true, s, {});
    // The form counts its lines from 0 and the report from 1, so Es[0] is stopka1 and Es[2] is
    // stopka3. A line left empty gives an empty variable.
    EXPECT_EQ(r.Variable("stopka1"), "Firma Testowa");
    EXPECT_EQ(r.Variable("stopka2"), "tel. 22 123 45 67");
    EXPECT_EQ(r.Variable("stopka3"), "ul. Polna 1");
    EXPECT_EQ(r.Variable("stopka5"), "");

    // The automatic footer leaves only the first line to type.
    f->show();
    f->CBakt->setChecked(true);
    EXPECT_TRUE(f->Es[0]->isEnabled());
    EXPECT_FALSE(f->Es[1]->isEnabled());
    f->hide();
}

TEST_P(PrintoutSetupTest, TheMarginsAreTheTaggedSettingThePrintoutsRead) {
    TFmarginesy* f = EnsureForm<TFmarginesy>();
    ASSERT_TRUE(f);
    // Stored by an older program: a side not above 0 counts as 10, another tag is kept.
    ASSERT_TRUE(session.SaveSetting("MARGIN", "<L>0</L><T>14,6</T><X>1</X>"));
    // The form was created before the setting was stored, so the values seen here must be read
    // when it is shown. L of 0 becomes 10, T of "14,6" is read with a decimal comma and rounded to
    // 15, and the missing R and B become 10.
    f->show();
    EXPECT_EQ(f->SEl->value(), 10);
    EXPECT_EQ(f->SEt->value(), 15);
    EXPECT_EQ(f->SEr->value(), 10);
    EXPECT_EQ(f->SEb->value(), 10);
    f->SEl->setValue(12);
    f->SEt->setValue(15);
    f->SEr->setValue(8);
    f->SEb->setValue(20);
    f->BzapClick();
    ASSERT_TRUE(f->Saved);
    ASSERT_TRUE(session.LoadSettings());  // as the database holds it
    EXPECT_EQ(session.MarginMm("L"), 12);
    EXPECT_EQ(session.MarginMm("T"), 15);
    EXPECT_EQ(session.MarginMm("R"), 8);
    EXPECT_EQ(session.MarginMm("B"), 20);
    // The tag unknown to the form must still be there after all four sides were written.
    EXPECT_EQ(GetTagValue(session.TaggedText("MARGIN"), "X"), "1");
    f->show();
    EXPECT_EQ(f->SEr->value(), 8);
    f->hide();
}

// Each TEST_P above runs once for every engine the list gives, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(Printout, PrintoutSetupTest, test::AllEngines(), test::EngineNamer());

// ---- The reminder window -------------------------------------------------------------------------

TEST(ReminderHtmlTest, KeepsTheEditorsTagsAndShowsEverythingElseAsText) {
    struct Case {
        const char* tekst;
        const char* html;
    } cases[] = {
        {"<b>Zadzwoń</b>\ndo klienta", "<b>Zadzwoń</b><br>do klienta"},
        {"<b></b><font color=\"clRed\">Pilne</font>", "<b></b><font color=\"#ff0000\">Pilne</font>"},
        {"<FONT COLOR=clBlue>x</FONT>", "<font color=\"#0000ff\">x</font>"},
        {"<font color=\"jakiś\">x</font>", "<font>x</font>"},
        {"<img src=\"/etc/passwd\"><a href=\"x\">y</a>",
         "&lt;img src=&quot;/etc/passwd&quot;&gt;&lt;a href=&quot;x&quot;&gt;y&lt;/a&gt;"},
        {"Cena < 10 & > 5 &amp; &#243;", "Cena &lt; 10 &amp; &gt; 5 &amp; &#243;"},
        {"a<br/>b\r\nc</br>", "a<br>b<br>c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReminderHtml(QString::fromUtf8(c.tekst)), QString::fromUtf8(c.html)) << c.tekst;
}

class ReminderWindowTest : public ShellFirmFixture {
  protected:
    // The dates are texts of the form yyyyMMddHHmm, and the tests pass ones long past, so the
    // reminders are due at once. The text carries a tag and a line break to show that the window
    // formats both.
    void AddReminder(const QString& id, const QString& datO, const QString& alias) {
        ASSERT_EQ(InsertRow("kom", {{"ID", id},
                                    {"DatN", "202001010800"},
                                    {"DatO", datO},
                                    {"AlN", "jan"},
                                    {"AlO", ""},
                                    {"Alias", alias},
                                    {"Ro", ""},
                                    {"Tekst", "<b>Zadzwoń</b>\nw sprawie " + id},
                                    {"Akt", "T"},
                                    {"Anul", "N"},
                                    {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // The text has a fixed width with the year first, so comparing two of them as strings compares
    // the times.
    QString DatO(const QString& id) {
        return QueryValue("SELECT DatO FROM " + Tab("kom") + " WHERE ID = ?", {id}).toString();
    }
    // This is the list the session holds in memory, not the table, so it changes only when the
    // session loads it or takes an entry out.
    QStringList Due() const {
        QStringList ids;
        for (const ReminderEntry& r : session.LVb) ids << r.ID;
        return ids;
    }
};

TEST_P(ReminderWindowTest, ShowsTheNextDueReminderAndDoesWhatItsButtonsSay) {
    AddReminder("r0", "202001011200", "KLIENT0");
    AddReminder("r1", "202001021200", "KLIENT1");
    AddReminder("r2", "202001031200", "");
    AttachReminderWindow(session);
    TFw* w = EnsureFw();
    ASSERT_TRUE(w);
    ASSERT_TRUE(session.LoadDueReminders());
    ASSERT_EQ(Due(), (QStringList{"r0", "r1", "r2"}));

    // The first due reminder, once.
    ASSERT_TRUE(session.ShowNextReminder());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->ReminderID, "r0");
    // The value must also be reachable by its name through Field, not only as a member.
    EXPECT_EQ(Field(w, "ReminderID").toString(), "r0");
    EXPECT_EQ(w->windowTitle(), "Przypominacz od jan");
    EXPECT_TRUE(w->Ltyt->text().startsWith("Przypominacz od jan  na dn. ")) << S(w->Ltyt->text());
    EXPECT_EQ(w->Lkli->text(), "KLIENT0");
    EXPECT_EQ(w->Mtekst->toPlainText(), "Zadzwoń\nw sprawie r0");
    EXPECT_FALSE(session.ShowNextReminder());  // not while it is shown

    // "Przypomnij" "za godzinę": due an hour from now.
    ASSERT_EQ(w->CBczas->itemText(1), "za godzinę");
    w->CBczas->setCurrentIndex(1);
    EXPECT_EQ(w->DelayMinutes(), 60);
    // The clock is read on both sides of the click because the minute can change in between. A
    // click around 10:59:59 may store 11:59 or 12:00, and both lie within the bounds.
    const QString from = QDateTime::currentDateTime().addSecs(3600).toString("yyyyMMddHHmm");
    w->Bprz->click();
    const QString to = QDateTime::currentDateTime().addSecs(3600).toString("yyyyMMddHHmm");
    EXPECT_FALSE(w->isVisible());
    EXPECT_GE(DatO("r0"), from);
    EXPECT_LE(DatO("r0"), to);
    // Only the first two entries are compared, so the test doesn't depend on whether r0, now an
    // hour ahead, is still listed after them.
    EXPECT_EQ(Due().mid(0, 2), (QStringList{"r1", "r2"}));  // reloaded

    // "Usuń przypomnienie": gone for good.
    ASSERT_TRUE(session.ShowNextReminder());
    EXPECT_EQ(w->ReminderID, "r1");
    EXPECT_EQ(w->CBczas->currentIndex(), 0);  // every reminder starts at "za 15 minut"
    w->Busun->click();
    EXPECT_FALSE(w->isVisible());
    // The count ignores the Anul mark, so it proves that the row is deleted and not just marked.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("kom") + " WHERE ID = ?", {"r1"}).toInt(), 0);
    EXPECT_FALSE(Due().contains("r1"));

    // Closed without a button: it stays open and comes back with the next load.
    ASSERT_TRUE(session.ShowNextReminder());
    EXPECT_EQ(w->ReminderID, "r2");
    EXPECT_EQ(w->Lkli->text(), "");
    w->reject();
    EXPECT_FALSE(w->isVisible());
    // The reminder leaves the list in memory while its row keeps the old date. That is why it
    // isn't offered again at once, yet the next load finds it due.
    EXPECT_FALSE(Due().contains("r2"));
    EXPECT_EQ(DatO("r2"), "202001031200");
    ASSERT_TRUE(session.LoadDueReminders());
    // r1 is deleted and r0 was put off by an hour, so r2 now comes first.
    EXPECT_EQ(Due().first(), "r2");
}

INSTANTIATE_TEST_SUITE_P(Reminder, ReminderWindowTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
