// Form kit: entry dialogs save on F12 only and point at the first failing field; combo handlers run
// only for the user's changes; the row model fetches a page at a time on every engine; list
// windows search after a pause, dispatch their links with the row's ID and answer the chosen ID in
// pick mode.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QRandomGenerator>
#include <array>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QThread>
#include <QVBoxLayout>
#include <functional>
#include <optional>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Ui.h"
#include "core/forms/CellPainting.h"
#include "core/forms/EntryDialog.h"
#include "core/forms/LinkLabel.h"
#include "core/forms/ListWindow.h"
#include "core/forms/NumberField.h"
#include "core/forms/PaintingStyle.h"
#include "core/forms/FarRowLocate.h"
#include "core/forms/CountedSelect.h"
#include "core/forms/ScrollBarGround.h"
#include "core/forms/SqlRowModel.h"
#include "core/forms/SteadyGrids.h"
#include "core/tests/GridPainting.h"
#include "core/tests/RepaintedRows.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"

namespace trovela {
namespace {

using test::TestUi;

void PressKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
              const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
}

// Lets the event loop run until the condition holds (a bound for the wait, not a measurement).
bool WaitUntil(const std::function<bool()>& done, int maxMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > maxMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

QColor BaseColour(QWidget* w) { return w->palette().color(QPalette::Base); }

// --- A small entry dialog: a name, a rate and a note on a second page --------------------------

QString NameHint(const QString& name) {
    return name.trimmed().isEmpty() ? QString("Należy wprowadzić Nazwę") : QString();
}
QString RateHint(double rate) {
    return rate < 0 || rate > 100 ? QString("Stawka musi być z zakresu 0 - 100") : QString();
}
QString NoteHint(const QString& note) {
    return note.contains('|') ? QString("Opis nie może zawierać znaku |") : QString();
}

class TSampleAdd : public TEntryDialog {
public:
    QLineEdit* Enazw = AddLineEdit("Nazwa:");
    QDoubleSpinBox* Eproc = AddDoubleSpinBox("Stawka:", 2, -1000, 1000);
    QComboBox* CBkind = AddCombo("Rodzaj:");
    QLineEdit* Eopis = (AddPage("Dodatkowe"), AddLineEdit("Opis:"));
    int saves = 0;
    int kindChanges = 0;
    QStringList shownModes;

    TSampleAdd() {
        SetTitle("Jednostki miary");
        OnUserChange(CBkind, [this] { ++kindChanges; });
    }
    void BzapClick() override {
        if (!RunChecks({{Enazw, [this] { return NameHint(Enazw->text()); }},
                        {Eproc, [this] { return RateHint(Eproc->value()); }},
                        {Eopis, [this] { return NoteHint(Eopis->text()); }}}))
            return;
        ++saves;
        CloseSaved();
    }

protected:
    void FormShow() override {
        shownModes << Mode;
        MarkInputField(Enazw);
        FillCombo(CBkind, {"Towar", "Usługa", "Koszt"}, Mode == "N" ? "Towar" : "Usługa");
    }
};

TEST(EntryDialogTest, F12SavesAndEscClosesWithoutSaving) {
    TSampleAdd dlg;
    dlg.Mode = "E";
    dlg.EntryId = "S.1";
    dlg.show();
    EXPECT_EQ(dlg.shownModes, QStringList{"E"});
    EXPECT_EQ(BaseColour(dlg.Enazw), InputFieldColour);
    EXPECT_EQ(dlg.CBkind->currentText(), "Usługa");
    EXPECT_EQ(dlg.windowTitle(), "Jednostki miary");
    dlg.Enazw->setText("kg");

    // F12 typed in a field reaches the dialog and saves.
    PressKey(dlg.Enazw, Qt::Key_F12);
    EXPECT_EQ(dlg.saves, 1);
    EXPECT_TRUE(dlg.Saved);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());

    // Shown again: not saved yet; Esc closes without saving.
    dlg.show();
    EXPECT_FALSE(dlg.Saved);
    PressKey(dlg.Enazw, Qt::Key_Escape);
    EXPECT_EQ(dlg.saves, 1);
    EXPECT_FALSE(dlg.Saved);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());

    // Bkon closes without saving too; Bzap saves.
    dlg.show();
    dlg.Bkon->click();
    EXPECT_EQ(dlg.saves, 1);
    EXPECT_FALSE(dlg.Saved);
    dlg.show();
    dlg.Bzap->click();
    EXPECT_EQ(dlg.saves, 2);
    EXPECT_TRUE(dlg.Saved);
}

// What the window's showing filled in is laid out by the time it is shown: a text set at the
// showing, on a page of the dialog's tabs, has its whole width before the first event is handled
// (and the window is painted once, laid out, not once per level of its widgets).
TEST(EntryDialogTest, TheShowingsTextsAreLaidOutWhenTheWindowIsShown) {
    class TNoted : public TEntryDialog {
      public:
        QLabel* Lnote = nullptr;
        TNoted() {
            AddPage("Uwagi");
            Lnote = new QLabel("-");
            Form()->addRow("Uwaga:", Lnote);
        }

      protected:
        void FormShow() override {
            Lnote->setText("Dokument czeka na zatwierdzenie przez kierownika działu");
        }
    };
    TNoted dlg;
    dlg.show();
    EXPECT_GE(dlg.Lnote->width(), dlg.Lnote->sizeHint().width());
    dlg.hide();
}

TEST(EntryDialogTest, ModalCallerReadsWhetherItWasSaved) {
    TSampleAdd dlg;
    dlg.Mode = "N";
    TestUi().modalHandlers["TEntryDialog"] = [&](QDialog*) {
        dlg.Enazw->setText("szt");
        PressKey(dlg.Enazw, Qt::Key_F12);
        return dlg.result();
    };
    EXPECT_EQ(ShowModal(&dlg), QDialog::Accepted);
    EXPECT_TRUE(dlg.Saved);
    EXPECT_EQ(dlg.CBkind->currentText(), "Towar");
}

TEST(EntryDialogTest, FirstFailingCheckIsShownAtItsFieldAndTheDialogStaysOpen) {
    TSampleAdd dlg;
    dlg.show();
    struct Step {
        QString name;
        double rate;
        QString note;
        QString hint;  // empty: saved
        QWidget* at;
    };
    const QList<Step> steps = {
        {"   ", 150, "a|b", "Należy wprowadzić Nazwę", dlg.Enazw},
        {"kg", 150, "a|b", "Stawka musi być z zakresu 0 - 100", dlg.Eproc},
        {"kg", 23, "a|b", "Opis nie może zawierać znaku |", dlg.Eopis},
        {"kg", 23, "ab", "", nullptr},
    };
    for (const Step& s : steps) {
        TestUi().Reset();
        dlg.Enazw->setText(s.name);
        dlg.Eproc->setValue(s.rate);
        dlg.Eopis->setText(s.note);
        PressKey(dlg.Enazw, Qt::Key_F12);
        if (s.hint.isEmpty()) {
            EXPECT_TRUE(TestUi().hints.isEmpty());
            EXPECT_TRUE(dlg.Saved);
            EXPECT_EQ(dlg.saves, 1);
        } else {
            EXPECT_EQ(TestUi().hints, QStringList{s.hint});
            EXPECT_EQ(TestUi().lastHintWidget, s.at) << s.hint.toStdString();
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_FALSE(dlg.Saved);
            EXPECT_EQ(dlg.saves, 0);
        }
    }
}

TEST(NumberFieldTest, TypingKeepsToNumberCharactersAndTheCheckPointsAtTheFirstBadField) {
    QWidget form;
    auto* price = new QLineEdit(&form);
    auto* days = new QLineEdit(&form);
    auto* note = new QLineEdit(&form);  // not a number field
    MakeNumberField(price);
    MakeNumberField(days, true);
    form.show();
    // Letters typed into a number field do not get in; digits, blanks and marks do.
    price->setFocus();
    for (const QString& key : {"1", "x", " ", "2", "%", "3", "4", ",", "5"})
        PressKey(price, 0, Qt::NoModifier, key);
    EXPECT_EQ(price->text(), "1 234,5");
    struct Case {
        QString price, days;
        QWidget* at;  // where the hint points; nullptr: passes
        QString hint;
    };
    const Case cases[] = {
        {"1 234,5", "14", nullptr, {}},
        {"", "", nullptr, {}},
        {"12a", "14", price, NumberFieldHint},
        {"9x,5", "x", price, NumberFieldHint},
        {"12,50", "14,5", days, WholeNumberFieldHint},
        {"1.000", "1", price, NumberFieldHint},
    };
    for (const Case& c : cases) {
        TestUi().Reset();
        price->setText(c.price);  // text put in by code bypasses the typing filter
        days->setText(c.days);
        note->setText("abc");
        const bool ok = CheckNumberFieldsOf(&form);
        EXPECT_EQ(ok, c.at == nullptr) << c.price.toStdString();
        if (c.at) {
            EXPECT_EQ(TestUi().hints, QStringList{c.hint});
            EXPECT_EQ(TestUi().lastHintWidget, c.at);
        } else {
            EXPECT_TRUE(TestUi().hints.isEmpty());
        }
    }
    price->setText("1 234,56");
    EXPECT_DOUBLE_EQ(FieldNumber(price), 1234.56);
    price->setText("abc");
    EXPECT_DOUBLE_EQ(FieldNumber(price), 0.0);
}

TEST(EntryDialogTest, ComboHandlerRunsOnlyForChangesMadeWhileTheComboHasFocus) {
    TSampleAdd dlg;
    dlg.show();  // FormShow fills the combo
    FillCombo(dlg.CBkind, {"A", "B", "C"}, "B");
    EXPECT_EQ(dlg.CBkind->currentText(), "B");
    dlg.CBkind->setCurrentIndex(2);
    SetComboText(dlg.CBkind, "A");
    EXPECT_EQ(dlg.CBkind->currentText(), "A");
    EXPECT_EQ(dlg.kindChanges, 0);

    dlg.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &dlg; }));
    dlg.CBkind->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return dlg.CBkind->hasFocus(); }));
    PressKey(dlg.CBkind, Qt::Key_Down);  // the user steps to the next item
    EXPECT_EQ(dlg.CBkind->currentText(), "B");
    EXPECT_EQ(dlg.kindChanges, 1);
    // Filling from code while it has the focus still runs nothing.
    FillCombo(dlg.CBkind, {"X", "Y"}, "Y");
    EXPECT_EQ(dlg.kindChanges, 1);
}

TEST(EntryDialogTest, EnterMovesThroughTheOrderAndSavesInTheLastField) {
    class TOrdered : public TSampleAdd {
    public:
        TOrdered() { SetEnterOrder({Enazw, Eproc}); }
    } dlg;
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &dlg; }));
    dlg.Enazw->setFocus();
    dlg.Enazw->setText("kg");
    PressKey(dlg.Enazw, Qt::Key_Return);
    EXPECT_EQ(dlg.saves, 0);
    EXPECT_TRUE(WaitUntil([&] { return dlg.Eproc->hasFocus(); }));
    PressKey(dlg.Eproc, Qt::Key_Return);
    EXPECT_EQ(dlg.saves, 1);
}

// --- Links -----------------------------------------------------------------------------------

TEST(LinkLabelTest, LinksCarryTheirCodesEscapedAndAddressesOpenOnTheDesktop) {
    const QString html = HtmlLink("U:S.1", "usuń <wpis>") + " " + HtmlLink("A&B\"", "x") + " " +
                         HtmlLink("mailto:biuro@firma.pl", "biuro@firma.pl");
    EXPECT_TRUE(html.contains("usuń &lt;wpis&gt;"));
    // A caption's own formatting renders; anything else in it stays text.
    EXPECT_EQ(HtmlLink("WEZ", "<B>F5</B> - Generuj wezwanie"),
              "<a href=\"WEZ\"><B>F5</B> - Generuj wezwanie</a>");
    EXPECT_EQ(HtmlLink("ZMNR", "Zmień (<font color=\"#FF8040\">Nr</font> faktury) & <x>"),
              "<a href=\"ZMNR\">Zmień (<font color=\"#FF8040\">Nr</font> faktury) &amp; &lt;x&gt;</a>");
    TLinkLabel label(html);
    EXPECT_EQ(label.Codes(), (QStringList{"U:S.1", "A&B\"", "mailto:biuro@firma.pl"}));

    QStringList clicked;
    QObject::connect(&label, &TLinkLabel::LinkClicked, [&](const QString& c) { clicked << c; });
    label.Click("U:S.1");
    emit label.linkActivated("BAZA");  // what the label does for a mouse click
    label.Click("mailto:biuro@firma.pl");
    EXPECT_EQ(clicked, (QStringList{"U:S.1", "BAZA"}));
    EXPECT_EQ(TestUi().openedUrls, QStringList{"mailto:biuro@firma.pl"});

    EXPECT_EQ(SplitCode("U:S.1"), std::make_pair(QString("U"), QString("S.1")));
    EXPECT_EQ(SplitCode("BAZA"), std::make_pair(QString("BAZA"), QString()));
}

// A links' cell's HTML as its document lays it out, placed where the cell draws it: at the cell's
// left edge, centred up and down.
struct CellDocumentOf {
    QTextDocument doc;
    QPointF origin;
    CellDocumentOf(const QString& html, const QFont& font, const QRect& rect) {
        doc.setDefaultFont(font);
        doc.setDocumentMargin(2);
        doc.setHtml(html);
        origin = QPointF(rect.left(),
                         rect.top() + std::max<qreal>(0, (rect.height() - doc.size().height()) / 2));
    }
    // Draws the document held to the cell, in the cell's ink.
    void Draw(QPainter& p, const QStyleOptionViewItem& opt) const {
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette = opt.palette;
        ctx.palette.setColor(QPalette::Text,
                             opt.palette.color(opt.state & QStyle::State_Selected
                                                   ? QPalette::HighlightedText
                                                   : QPalette::Text));
        p.save();
        p.setClipRect(opt.rect);
        p.translate(origin);
        ctx.clip = QRectF(QPointF(0, 0), QSizeF(opt.rect.size()));
        doc.documentLayout()->draw(&p, ctx);
        p.restore();
    }
    QString AnchorAt(const QPoint& at) const {
        return doc.documentLayout()->anchorAt(QPointF(at) - origin);
    }
};

// Runs the check in each look the links' cells are read in: the application's, another link
// colour, a larger font (the application's palette given back after).
void InEachLinkLook(const std::function<void(const QFont&, int)>& check) {
    const QPalette appPalette = QApplication::palette();
    for (const int look : {0, 1, 2}) {
        QFont font = QApplication::font();
        if (look == 1) {
            QPalette p = appPalette;
            p.setColor(QPalette::Link, QColor(200, 0, 0));
            QApplication::setPalette(p);
        }
        if (look == 2) font.setPointSize(font.pointSize() + 3);
        check(font, look);
    }
    QApplication::setPalette(appPalette);
}

// A links' cell is drawn as its HTML document drew it (the text, its colours, bold and underlined
// links, its lines, cut at the cell's edge) in a plain and in a selected row, at a cell wider and
// narrower than its text; a point of the cell is on the link the document finds there.
TEST(LinkLabelTest, LinkCellsShowWhatTheirDocumentShows) {
    const QStringList cells = {
        HtmlLink("ZPR", "zmień") + "&nbsp;&nbsp;" + HtmlLink("UPR", "usuń"),
        HtmlLink("Z", "zmień") + "    " + HtmlLink("U", "usuń") + "  " + HtmlLink("W", "wybierz"),
        " <CENTER><a href=\"E\">Zmień</a>    <a href=\"U\">Usuń</a></CENTER>",
        "<FONT COLOR=\"#000099\"><b>KOD-12</b></FONT>        (S/N 55 )<BR>Śruba M8 &amp; nakrętka",
        "<FONT COLOR=\"#000099\"><b>X</b></FONT><BR>  Nazwa \n towaru  ",
        HtmlLink("WEZ", "<B>F5</B> - Generuj wezwanie") + " <i>i</i> <u>u</u>",
        HtmlLink("ZMNR", "Zmień (<font color=\"#FF8040\">Nr</font> faktury) & <x>"),
        "<b>x </b> y<br><br>&lt;z&gt; &quot;q&quot; &#39;",
        "Zwykły tekst",
        "",
        // Left to the document: a table, a paragraph.
        "<table><tr><td>a</td><td><a href=\"T\">b</a></td></tr></table>",
        "<p align=right><a href=\"P\">akapit</a></p>",
    };
    QStandardItemModel model(1, 1);
    TLinkDelegate delegate;
    // The cells kept as they were read follow another link colour, then a larger font.
    InEachLinkLook([&](const QFont& font, int) {
        for (const QString& html : cells) {
            for (const bool selected : {false, true}) {
                for (const QSize size : {QSize(320, 40), QSize(60, 20)}) {
                    SCOPED_TRACE(QString("%1 selected %2 width %3")
                                     .arg(html)
                                     .arg(selected)
                                     .arg(size.width())
                                     .toStdString());
                    QStyleOptionViewItem opt;
                    opt.rect = QRect(QPoint(3, 2), size);
                    opt.font = font;
                    opt.fontMetrics = QFontMetrics(font);
                    opt.palette = QApplication::palette();
                    opt.state = QStyle::State_Enabled | QStyle::State_Active;
                    if (selected) opt.state |= QStyle::State_Selected;
                    // The cell as its document laid it out and drew it.
                    const CellDocumentOf doc(html, font, opt.rect);
                    auto paint = [&](const QString& text, bool document) {
                        QImage image(size + QSize(6, 4), QImage::Format_ARGB32_Premultiplied);
                        image.fill(Qt::white);
                        QPainter p(&image);
                        model.setData(model.index(0, 0), text);
                        delegate.paint(&p, opt, model.index(0, 0));
                        if (document) doc.Draw(p, opt);
                        return image;
                    };
                    EXPECT_TRUE(paint(html, false) == paint("", true));
                    if (selected || size.height() != 40) continue;
                    for (int y = opt.rect.top(); y < opt.rect.bottom(); y += 3)
                        for (int x = opt.rect.left(); x < opt.rect.right(); x += 2) {
                            const QPoint at(x, y);
                            ASSERT_EQ(TLinkDelegate::AnchorAt(html, font, opt.rect, at),
                                      doc.AnchorAt(at))
                                << x << "," << y;
                        }
                    model.setData(model.index(0, 0), html);
                    EXPECT_EQ(delegate.sizeHint(opt, model.index(0, 0)),
                              QSize(int(doc.doc.idealWidth()) + 4, int(doc.doc.size().height())));
                }
            }
        }
    });
}

// A grid's links' cells painted again, and in new rows of the same text, are every pixel the
// document's drawing of their HTML over the cell the style draws, in every state of a cell: plain,
// of an alternate row, selected, current, disabled, hovered, a text cut at a narrow cell and one of
// two lines; with another link colour and a larger font the cells read again; the links found
// under the mouse are where the document has them.
TEST(LinkLabelTest, LinkCellsShownAgainAreEveryPixelTheirDocuments) {
    QTableView grid;
    grid.resize(400, 200);
    QStandardItemModel model(1, 1);
    grid.setModel(&model);
    TLinkDelegate delegate;
    const QStringList cells = {
        " <CENTER><a href=\"E\">Zmień</a>    <a href=\"U\">Usuń</a></CENTER>",
        "<FONT COLOR=\"#000099\"><b>KOD-12</b></FONT>        (S/N 55 )<BR>Śruba M8 &amp; nakrętka",
        HtmlLink("W", "Wybierz") + "   " + HtmlLink("Z", "Zmień"),
    };
    const struct {
        const char* what;
        QStyle::State state;
        QSize size;
        bool alternate = false;
    } cases[] = {
        {"plain", QStyle::State_Enabled | QStyle::State_Active, {120, 36}},
        {"alternate", QStyle::State_Enabled | QStyle::State_Active, {120, 36}, true},
        {"selected", QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected,
         {120, 36}},
        {"current", QStyle::State_Enabled | QStyle::State_Active | QStyle::State_HasFocus,
         {120, 36}},
        {"disabled", QStyle::State_Active, {120, 36}},
        {"hovered", QStyle::State_Enabled | QStyle::State_Active | QStyle::State_MouseOver,
         {120, 36}},
        {"cut", QStyle::State_Enabled | QStyle::State_Active, {45, 18}},
    };
    InEachLinkLook([&](const QFont& font, int look) {
        for (const QString& html : cells)
            for (const auto& c : cases) {
                SCOPED_TRACE(QString("%1, %2, look %3").arg(html, c.what).arg(look).toStdString());
                QStyleOptionViewItem opt;
                opt.initFrom(grid.viewport());
                opt.widget = &grid;
                opt.rect = QRect(QPoint(5, 3), c.size);
                opt.font = font;
                opt.fontMetrics = QFontMetrics(font);
                opt.palette = grid.palette();
                opt.state = c.state;
                if (c.alternate) opt.features |= QStyleOptionViewItem::Alternate;
                const CellDocumentOf doc(html, font, opt.rect);
                // Over the ground the grid leaves under the cell; the cell by the style with no
                // text, then its document.
                auto paint = [&](bool document) {
                    QImage image(c.size + QSize(10, 6), QImage::Format_ARGB32_Premultiplied);
                    image.fill(c.alternate ? opt.palette.color(QPalette::AlternateBase)
                                           : opt.palette.color(QPalette::Base));
                    QPainter p(&image);
                    model.setData(model.index(0, 0), html);
                    if (!document) {
                        delegate.paint(&p, opt, model.index(0, 0));
                        return image;
                    }
                    QStyleOptionViewItem empty = opt;
                    empty.features |= QStyleOptionViewItem::HasDisplay;
                    grid.style()->drawControl(QStyle::CE_ItemViewItem, &empty, &p, &grid);
                    doc.Draw(p, opt);
                    return image;
                };
                const QImage expected = paint(true);
                for (int shown = 1; shown <= 3; ++shown)
                    EXPECT_TRUE(paint(false) == expected) << "paint " << shown;
                for (int x = opt.rect.left(); x < opt.rect.right(); x += 3) {
                    const QPoint at(x, opt.rect.center().y());
                    ASSERT_EQ(TLinkDelegate::AnchorAt(html, font, opt.rect, at), doc.AnchorAt(at))
                        << x;
                }
            }
    });
}

// A links cell painted again in a narrower and a wider column (a lines grid's columns narrowed where
// its bar shows, its rows painted again) is every pixel its document's at each width, and a copy of
// the picture made before: a delegate keeping pictures from the first paint draws the text once,
// another from its second paint on; a text reaching past the narrower column is cut as the
// document is, and a cell whose line ends in a link keeps a picture of each width.
TEST(LinkLabelTest, ALinksCellInANarrowerOrWiderColumnIsACopyOfItsPicture) {
    QTableView grid;
    grid.resize(900, 200);
    QStandardItemModel model(1, 1);
    grid.setModel(&model);
    const QString n = QString::number(QRandomGenerator::global()->generate());  // never shown
    const struct {
        const char* what;
        QString html;
        bool keptFromFirst;
        std::array<int, 3> widths;
        int drawn;
    } cases[] = {
        {"code over its name", "<FONT COLOR=\"#000099\"><b>KOD" + n + "</b></FONT><BR>Śruba M8 " + n,
         true, {721, 707, 721}, 1},
        {"code over its name, from the second paint",
         "<FONT COLOR=\"#000099\"><b>KOD" + n + "</b></FONT><BR>Śruba M10 " + n, false,
         {721, 707, 721}, 2},
        {"italic", "<i>Nakrętka " + n + "</i>", true, {300, 280, 300}, 1},
        {"cut in the narrower column", "<b>Podkładka sprężysta ocynkowana " + n + "</b>", true,
         {400, 60, 400}, 2},
        {"ending in a link", "Towar " + n + " " + HtmlLink("W", "Wybierz"), true, {400, 380, 400},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLinkDelegate delegate;
        delegate.SetKeptFromFirstPaint(c.keptFromFirst);
        model.setData(model.index(0, 0), c.html);
        TLinkCellDraws draws;
        for (const int width : c.widths) {
            SCOPED_TRACE(width);
            QStyleOptionViewItem opt;
            opt.initFrom(grid.viewport());
            opt.widget = &grid;
            opt.rect = QRect(QPoint(4, 2), QSize(width, 29));
            opt.font = grid.font();
            opt.fontMetrics = QFontMetrics(opt.font);
            opt.palette = grid.palette();
            opt.state = QStyle::State_Enabled | QStyle::State_Active;
            auto paint = [&](bool document) {
                QImage image(QSize(width + 10, 34), QImage::Format_ARGB32_Premultiplied);
                image.fill(opt.palette.color(QPalette::Base));
                QPainter p(&image);
                if (!document) {
                    delegate.paint(&p, opt, model.index(0, 0));
                    return image;
                }
                QStyleOptionViewItem empty = opt;
                empty.features |= QStyleOptionViewItem::HasDisplay;
                grid.style()->drawControl(QStyle::CE_ItemViewItem, &empty, &p, &grid);
                CellDocumentOf(c.html, opt.font, opt.rect).Draw(p, opt);
                return image;
            };
            EXPECT_TRUE(paint(false) == paint(true));
        }
        EXPECT_EQ(draws.Drawn(), c.drawn);
    }
}

// A change made to a label and to its plain twin.
struct LabelChange {
    const char* what;
    std::function<void(QLabel&)> set;
};
// The labels that keep what they measured or drew: a panel of links, and a kept-size label of
// rich text (aligned as a label aligns it).
struct LabelKind {
    const char* what;
    std::function<QLabel*()> make;
};
QList<LabelKind> RichLabelKinds() {
    return {{"panel", [] { return new TLinkLabel; }},
            {"kept-size label", [] {
                 auto* l = new TKeptSizeLabel;
                 l->setTextFormat(Qt::RichText);
                 return l;
             }}};
}

// A label and a plain one, each in a window laid out alike beside a grid, take the same place for
// every text, their grids and their windows' minimum sizes too.
void ExpectLaidOutAlike(QLabel* label, QLabel* plain, const QStringList& texts) {
    for (const QString& text : texts) {
        label->setText(text);
        plain->setText(text);
        QApplication::processEvents();
        EXPECT_EQ(label->geometry(), plain->geometry()) << text.toStdString();
        EXPECT_EQ(label->window()->findChild<QTableView*>()->geometry(),
                  plain->window()->findChild<QTableView*>()->geometry())
            << text.toStdString();
        EXPECT_EQ(label->window()->minimumSizeHint(), plain->window()->minimumSizeHint())
            << text.toStdString();
    }
}

// A panel's and a kept-size label's sizes (their heights at every width, size hints and minimum
// sizes) are a plain label's after every change of text, font, margins, limits, indent, frame,
// alignment and wrapping, and so are those of another label made after them with the same look,
// which takes the kept sizes; a label showing a picture answers as a label does.
TEST(LinkLabelTest, KeptLabelSizesAreThePlainLabelsAfterEveryChange) {
    QString many = "<b> Operacje</b>";
    for (int i = 0; i < 12; ++i) many += "<br>" + HtmlLink(QString("K%1").arg(i), "Operacja numer " + QString::number(i));
    const QString client = "<b><font color=\"#0000FF\">ŻÓŁW sp. j.</font></b><br>Firma Handlowa"
                           " z bardzo długą nazwą<br><a href=\"mailto:biuro@zolw.pl\">biuro@zolw.pl"
                           "</a><br>Płatność <b>przelew(14 dni)</b> <br>Rabat <b>2,50</b> %";
    const QStringList texts = {HtmlLink("NOWA", "F5 - Nowa faktura"), many, client,
                               HtmlLink("A", "krótki") + " " + HtmlLink("B", "drugi, nieco dłuższy opis"),
                               " <IMG src=\"idx:2\"> Klienci", "Zwykły tekst & znak", ""};
    QFont big = QApplication::font();
    big.setPointSize(big.pointSize() + 6);
    const QList<LabelChange> changes = {
        {"as made", [](QLabel&) {}},
        {"a font", [&](QLabel& l) { l.setFont(big); }},
        {"margins", [](QLabel& l) { l.setContentsMargins(10, 2, 10, 4); }},
        {"a margin", [](QLabel& l) { l.setMargin(3); }},
        {"a maximum width", [](QLabel& l) { l.setMaximumWidth(150); }},
        {"a minimum size", [](QLabel& l) { l.setMinimumSize(120, 30); }},
        {"indented", [](QLabel& l) { l.setIndent(12); }},
        {"framed", [](QLabel& l) { l.setFrameStyle(QFrame::Box | QFrame::Plain); }},
        {"centred", [](QLabel& l) { l.setAlignment(Qt::AlignCenter); }},
        {"no wrap", [](QLabel& l) { l.setWordWrap(false); }},
        {"plain text", [](QLabel& l) { l.setTextFormat(Qt::PlainText); }},
    };
    QList<LabelKind> kinds = RichLabelKinds();
    kinds.append({"kept-size label of any text", [] { return new TKeptSizeLabel; }});
    for (const LabelKind& kind : kinds) {
        std::unique_ptr<QLabel> kept(kind.make());
        QLabel plain;
        plain.setTextFormat(kept->textFormat());
        plain.setAlignment(kept->alignment());
        for (QLabel* l : {kept.get(), &plain}) l->setWordWrap(true);
        for (const LabelChange& change : changes) {
            for (QLabel* l : {kept.get(), &plain}) change.set(*l);
            for (const QString& text : texts) {
                for (QLabel* l : {kept.get(), &plain}) l->setText(text);
                // Another label of the same look made after this one takes what it kept.
                std::unique_ptr<QLabel> again(kind.make());
                for (const LabelChange& c : changes) {
                    c.set(*again);
                    if (c.what == change.what) break;
                }
                again->setWordWrap(kept->wordWrap());
                again->setText(text);
                const std::string at = std::string(kind.what) + ", " + change.what + ": " + text.toStdString();
                for (QLabel* l : {kept.get(), again.get()}) {
                    EXPECT_EQ(l->sizeHint(), plain.sizeHint()) << at;
                    EXPECT_EQ(l->minimumSizeHint(), plain.minimumSizeHint()) << at;
                    for (const int w : {40, 90, 180, 400, 90})
                        EXPECT_EQ(l->heightForWidth(w), plain.heightForWidth(w)) << at << " " << w;
                }
            }
        }
    }

    // A picture: the label's own sizes.
    TKeptSizeLabel picture;
    QLabel plain;
    QPixmap pixmap(30, 20);
    pixmap.fill(Qt::red);
    for (QLabel* l : {static_cast<QLabel*>(&picture), &plain}) {
        l->setText("tekst");
        (void)l->sizeHint();
        l->setPixmap(pixmap);
    }
    EXPECT_EQ(picture.sizeHint(), plain.sizeHint());
    EXPECT_EQ(picture.minimumSizeHint(), plain.minimumSizeHint());

    // In a window: a summary beside a grid, laid out after each text as a plain label is.
    const auto window = [&many](QLabel* label) {
        auto* w = new QWidget;
        auto* body = new QHBoxLayout(w);
        body->addWidget(new QTableView(w), 1);
        auto* panel = new QWidget(w);
        panel->setFixedWidth(200);
        auto* right = new QVBoxLayout(panel);
        label->setParent(panel);
        label->setWordWrap(true);
        label->setTextFormat(Qt::RichText);
        label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        right->addWidget(new TLinkLabel(many, panel));
        right->addWidget(label, 1);
        body->addWidget(panel);
        w->resize(700, 300);
        w->show();
        return std::unique_ptr<QWidget>(w);
    };
    auto* summary = new TKeptSizeLabel;
    auto* same = new QLabel;
    const auto a = window(summary), b = window(same);
    ExpectLaidOutAlike(summary, same, texts);
}

// A panel's size, laid out once for an unwrapped text, is a plain label's after every change: the
// texts of the list windows' panels (a client's lines, a table of invoices, a note, Polish
// letters, links, bold and coloured text), each font, margin, contents margins, alignment and
// minimum size, and a wrapped, framed or indented label as the label answers; the panel and a
// plain label in a window laid out alike.
TEST(LinkLabelTest, UnwrappedPanelTakesThePlainLabelsSizeAfterEveryChange) {
    const QString client = "<b><font color=\"#0000FF\">ŻÓŁW sp. j.</font></b><br>Firma Handlowa"
                           "<br><a href=\"mailto:biuro@zolw.pl\">biuro@zolw.pl</a><br><b>601 200 300"
                           "</b><br>Płatność <b>przelew(14 dni)</b> <br>Rabat <b>2,50</b> %";
    const QString invoices = "<table><tr><td>Rodzaj</td><td>Faktura</td><td align=right>Wartość"
                             "</td><td>AKCJA</td></tr><tr><td>F</td><td>FV/12/2024</td><td "
                             "align=right>1 234,56</td><td>  " + HtmlLink("U:7", "Usuń") +
                             "</td></tr></table>";
    const QString note = "<b> Notatka</b><br>Pilne<br>zadzwonić &lt;przed&gt; 10:00";
    const QStringList texts = {client, invoices, note, HtmlLink("KP", "KASA  ( KP KW )"), "x",
                               "<b>" + QString(80, QChar(0x0104)) + "</b>", client, ""};
    QFont big = QApplication::font();
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    const QList<LabelChange> settings = {
        {"as made", [](QLabel&) {}},
        {"another font", [&](QLabel& l) { l.setFont(big); }},
        {"a margin", [](QLabel& l) { l.setMargin(3); }},
        {"contents margins", [](QLabel& l) { l.setContentsMargins(7, 2, 5, 4); }},
        {"aligned right and down", [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); }},
        {"a minimum size", [](QLabel& l) { l.setMinimumSize(120, 30); }},
        {"no indent", [](QLabel& l) { l.setIndent(0); }},
        {"indented", [](QLabel& l) { l.setIndent(12); }},
        {"framed", [](QLabel& l) { l.setFrameStyle(QFrame::Box | QFrame::Plain); }},
        {"wrapped", [](QLabel& l) { l.setWordWrap(true); }},
    };
    // The panel, and a kept-size box of rich text (a service order's client) as a label aligns it.
    for (const LabelKind& kind : RichLabelKinds())
        for (const LabelChange& setting : settings) {
            std::unique_ptr<QLabel> panel(kind.make());
            QLabel plain;
            plain.setTextFormat(Qt::RichText);
            plain.setTextInteractionFlags(panel->textInteractionFlags());
            plain.setAlignment(panel->alignment());
            for (QLabel* l : {panel.get(), &plain}) setting.set(*l);
            for (const QString& text : texts) {
                for (QLabel* l : {panel.get(), &plain}) l->setText(text);
                const std::string at =
                    std::string(kind.what) + ", " + setting.what + " " + text.toStdString();
                EXPECT_EQ(panel->sizeHint(), plain.sizeHint()) << at;
                EXPECT_EQ(panel->minimumSizeHint(), plain.minimumSizeHint()) << at;
            }
        }

    // In a window: the panels beside a grid, below them another, laid out after each text.
    const auto window = [](QLabel* label) {
        auto* w = new QWidget;
        auto* body = new QVBoxLayout(w);
        body->addWidget(new QTableView(w), 1);
        auto* lower = new QHBoxLayout;
        label->setParent(w);
        lower->addWidget(label, 1);
        lower->addWidget(new QPlainTextEdit(w), 1);
        body->addLayout(lower);
        w->resize(600, 400);
        w->show();
        return std::unique_ptr<QWidget>(w);
    };
    auto* panel = new TLinkLabel;
    auto* plain = new QLabel;
    plain->setTextFormat(Qt::RichText);
    plain->setAlignment(panel->alignment());
    const auto a = window(panel), b = window(plain);
    ExpectLaidOutAlike(panel, plain, texts);
}

// A panel and a kept-size label of rich text paint every pixel a plain label paints, at their
// first paint and every one after it (their lines drawn from the glyphs they keep), through a new
// text, a width, a font, a colour and a disabled label; and a link still answers its click.
TEST(LinkLabelTest, RichLabelsPaintAsAPlainLabelAtEveryPaint) {
    QString many = "<b> Operacje</b>";
    for (int i = 0; i < 8; ++i)
        many += "<br>" + HtmlLink(QString("K%1").arg(i), "F" + QString::number(i) + " - Operacja ąęł");
    const QString client = "<b><font color=\"#0000FF\">ŻÓŁW sp. j.</font></b><br>Firma Handlowa z "
                           "długą nazwą<br><a href=\"mailto:biuro@zolw.pl\">biuro@zolw.pl</a>";
    QFont big = QApplication::font();
    big.setPointSize(big.pointSize() + 4);
    const QList<LabelChange> steps = {
        {"as made", [](QLabel&) {}},
        {"a new text", [&](QLabel& l) { l.setText(client); }},
        {"narrower, wrapped", [](QLabel& l) { l.setWordWrap(true); l.resize(120, 160); }},
        {"a font", [&](QLabel& l) { l.setFont(big); }},
        {"a colour", [](QLabel& l) {
             QPalette p = l.palette();
             p.setColor(QPalette::WindowText, Qt::darkRed);
             p.setColor(QPalette::Link, Qt::darkGreen);
             l.setPalette(p);
         }},
        {"disabled", [](QLabel& l) { l.setEnabled(false); }},
        {"the first text again", [&](QLabel& l) { l.setEnabled(true); l.setText(many); }},
    };
    for (const LabelKind& kind : RichLabelKinds()) {
        std::unique_ptr<QLabel> kept(kind.make());
        QLabel plain;
        plain.setTextFormat(Qt::RichText);
        plain.setAlignment(kept->alignment());
        plain.setTextInteractionFlags(kept->textInteractionFlags());
        for (QLabel* l : {kept.get(), &plain}) {
            l->setText(many);
            l->resize(260, 200);
        }
        for (const LabelChange& step : steps) {
            for (QLabel* l : {kept.get(), &plain}) step.set(*l);
            const QImage expected = plain.grab().toImage();
            for (int paint = 1; paint <= 3; ++paint)
                EXPECT_EQ(kept->grab().toImage(), expected)
                    << kind.what << ", " << step.what << ", paint " << paint;
        }
    }

    // The panel's links answer their clicks after it has kept its glyphs.
    TLinkLabel panel(HtmlLink("K1", "Pierwsza") + "<br>" + HtmlLink("K2", "Druga"));
    panel.resize(200, 60);
    QStringList clicked;
    QObject::connect(&panel, &TLinkLabel::LinkClicked, [&](const QString& c) { clicked << c; });
    panel.show();
    for (int i = 0; i < 2; ++i) (void)panel.grab();
    const QFontMetrics fm(panel.font());
    const QPoint second(fm.horizontalAdvance("Dr") / 2, fm.lineSpacing() + fm.height() / 2);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(second), panel.mapToGlobal(QPointF(second)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
        QApplication::sendEvent(&panel, &e);
    }
    EXPECT_EQ(clicked, QStringList{"K2"});
}

// A kept-size label paints every pixel a plain label made afresh with the same text paints, at its
// first paint and again, and takes its sizes: plain, rich, wrapped, empty and very long texts, and
// texts whose lines a width moves (a block aligned right, a table, a rule, a ground), in a label
// aligned left, centred and to the right, each text set after another one.
TEST(LinkLabelTest, KeptSizeLabelsPaintWhatAFreshLabelPaints) {
    QString longLine, manyLines = "<b>Pozycje</b>";
    for (int i = 0; i < 60; ++i) longLine += QString("Pozycja %1 ąęłóśżź; ").arg(i);
    for (int i = 0; i < 40; ++i) manyLines += "<br>" + HtmlLink(QString("P%1").arg(i), "Pozycja ąę " + QString::number(i));
    struct Text {
        const char* what;
        QString text;
        Qt::TextFormat format = Qt::RichText;
        bool wrap = false;
    };
    const QList<Text> texts = {
        {"plain", "Razem: 1 234,56 zł", Qt::PlainText},
        {"plain of any format", "Razem: 1 234,56 zł", Qt::AutoText},
        {"rich", "<b>ŻÓŁW sp. j.</b><br>ul. Długa 5<br><a href=\"mailto:biuro@zolw.pl\">biuro@zolw.pl</a>"},
        {"rich, wrapped", "<b>Firma Handlowa</b> z bardzo długą nazwą, która się nie mieści w jednej linii",
         Qt::RichText, true},
        {"empty", ""},
        {"very long, one line", longLine},
        {"very long, many lines", manyLines},
        {"a block aligned right", "Razem<p align=\"right\">1 234,56 zł</p>"},
        {"a table", "<table width=\"100%\"><tr><td>Netto</td><td align=\"right\">100,00</td></tr></table>"},
        {"a rule", "Góra<hr>Dół"},
        {"a ground", "<p style=\"background-color:#FFE0A0\">Zaległe</p>"},
        {"pictures in its lines", "<b>Nadawca 7</b><br><IMG src=\"idx:4\"> <a href=\"mailto:a@b.pl\">a@b.pl</a>"
                                  "<br><IMG src=\"idx:50\"> Kraków <img src=\"idx:10\" align=\"middle\"> 12"},
        {"a picture floating right", "Stan <img src=\"idx:4\" style=\"float:right\"> w realizacji"},
    };
    for (const Qt::Alignment align : {Qt::AlignLeft | Qt::AlignTop, Qt::AlignLeft | Qt::AlignVCenter,
                                      Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignBottom}) {
        TKeptSizeLabel kept;
        QLabel twin;  // a plain label given the same texts (its sizes are the kept label's)
        for (QLabel* l : {static_cast<QLabel*>(&kept), &twin}) {
            l->setAlignment(align);
            l->resize(320, 140);
        }
        for (const Text& t : texts) {
            const std::string at = std::string(t.what) + ", aligned " + std::to_string(int(align));
            QLabel fresh;
            fresh.resize(kept.size());
            for (QLabel* l : {static_cast<QLabel*>(&kept), &twin, &fresh}) {
                l->setAlignment(align);
                l->setTextFormat(t.format);
                l->setWordWrap(t.wrap);
                l->setText(t.text);
            }
            EXPECT_EQ(kept.sizeHint(), twin.sizeHint()) << at;
            EXPECT_EQ(kept.minimumSizeHint(), twin.minimumSizeHint()) << at;
            const QImage expected = fresh.grab().toImage();
            for (int paint = 1; paint <= 2; ++paint)
                EXPECT_TRUE(kept.grab().toImage() == expected) << at << ", paint " << paint;
        }
    }
}

// A kept-size label's unwrapped rich text is laid out once for its sizes and its paints, pictures in
// its lines and all; one whose lines a width moves (a picture floating to the right, a table) is
// laid out again at the width it is painted at. Every pixel that of a plain label.
TEST(LinkLabelTest, AnUnwrappedTextIsLaidOutOnceWithThePicturesInItsLines) {
    struct Case {
        const char* what;
        QString text;
        int atWidth;
    };
    const Case cases[] = {
        {"pictures in its lines",
         "<b>Odbiorca 3</b><br><IMG src=\"idx:4\"> <a href=\"mailto:o@b.pl\">o@b.pl</a><br><IMG src=\"idx:50\"> Gdańsk",
         0},
        {"a picture aligned in its line", "Zlecenie <img src=\"idx:56\" align=\"middle\"> własne", 0},
        {"a picture floating right", "Zlecenie <img src=\"idx:67\" style=\"float:right\"> obce", 1},
        {"a table", "<table width=\"100%\"><tr><td>Brutto</td><td align=\"right\">7,00</td></tr></table>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKeptSizeLabel kept;
        QLabel plain;
        for (QLabel* l : {static_cast<QLabel*>(&kept), &plain}) {
            l->setTextFormat(Qt::RichText);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            l->resize(260, 120);
        }
        TLabelLayouts layouts;
        for (QLabel* l : {static_cast<QLabel*>(&kept), &plain}) l->setText(c.text);
        EXPECT_EQ(kept.sizeHint(), plain.sizeHint());
        const QImage expected = plain.grab().toImage();
        for (int paint = 1; paint <= 3; ++paint) EXPECT_TRUE(kept.grab().toImage() == expected) << "paint " << paint;
        EXPECT_EQ(layouts.AtNoWidth(), 1);
        EXPECT_EQ(layouts.AtWidth(), c.atWidth);
    }
}

// A kept-size label shown a text again (the box of an order the cursor stood on a key before) paints
// it from the document it laid the text out in then, where it laid the text out anew; a text shown
// in another font is laid out again. Every pixel that of a plain label made afresh with the text.
TEST(LinkLabelTest, ATextShownAgainIsNotLaidOutAgain) {
    const QString sender = "<b>Nadawca 7</b><br><IMG src=\"idx:4\"> <a href=\"mailto:a@b.pl\">a@b.pl</a><br>Kraków";
    const QString floating = "Zlecenie <img src=\"idx:67\" style=\"float:right\"> obce<br>Berlin";
    const QString other = "<b>Odbiorca 3</b><br><font color=\"#000066\">Gdańsk</font>";
    QFont bold = QApplication::font();
    bold.setBold(true);
    struct Step {
        QString text;
        QFont font;
        int atNoWidth, atWidth;  // the layouts counted so far
    };
    const Step steps[] = {
        {sender, QApplication::font(), 1, 0},   {floating, QApplication::font(), 2, 1},
        {other, QApplication::font(), 3, 1},    {sender, QApplication::font(), 3, 1},
        {floating, QApplication::font(), 3, 1}, {other, QApplication::font(), 3, 1},
        {sender, bold, 4, 1},                   {sender, QApplication::font(), 4, 1},
    };
    TKeptSizeLabel kept;
    kept.setTextFormat(Qt::RichText);
    kept.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    kept.resize(260, 120);
    TLabelLayouts layouts;
    int at = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(at++);
        QLabel fresh;
        for (QLabel* l : {static_cast<QLabel*>(&kept), &fresh}) {
            l->setTextFormat(Qt::RichText);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            l->setFont(step.font);
            l->setText(step.text);
            l->resize(260, 120);
        }
        EXPECT_EQ(kept.sizeHint(), fresh.sizeHint());
        const QImage expected = fresh.grab().toImage();
        for (int paint = 1; paint <= 2; ++paint) EXPECT_TRUE(kept.grab().toImage() == expected) << "paint " << paint;
        EXPECT_EQ(layouts.AtNoWidth(), step.atNoWidth);
        EXPECT_EQ(layouts.AtWidth(), step.atWidth);
    }
}

// A kept-size label showing links paints them in the application's link colour of the moment: a
// text shown before the colour changed is laid out anew, every pixel that of a fresh label.
TEST(LinkLabelTest, ATextShownAgainTakesTheLinkColourOfTheMoment) {
    const QString text = "<b>Odbiorca 3</b><br><a href=\"mailto:o@b.pl\">o@b.pl</a>";
    const QPalette was = QApplication::palette();
    TKeptSizeLabel kept;
    kept.setTextFormat(Qt::RichText);
    kept.setText(text);
    kept.resize(240, 80);
    kept.grab();
    QPalette other = was;
    other.setColor(QPalette::Link, QColor(200, 0, 120));
    QApplication::setPalette(other);
    kept.setText("Inny");
    kept.grab();
    kept.setText(text);
    QLabel fresh;
    fresh.setTextFormat(Qt::RichText);
    fresh.setText(text);
    fresh.resize(kept.size());
    const QImage expected = fresh.grab().toImage();
    EXPECT_TRUE(kept.grab().toImage() == expected);
    QApplication::setPalette(was);
}

// A grounded grid's scroll bars paint every pixel the style draws for them, painted first and
// again from their kept pictures, through a scroll, rows read anew in the same range and in
// another, the end of the list, wider columns, a narrower window, a bar disabled and another
// palette: each window painted as its twin whose bars the style draws at every paint.
TEST(ScrollBarGroundTest, KeptBarsPaintAsTheStyleDrawsThem) {
    struct Grid {
        QWidget window;
        QTableWidget* grid = new QTableWidget(300, 6, &window);
        QLabel* other = new QLabel("Zlecenia", &window);
        Grid() {
            auto* body = new QVBoxLayout(&window);
            body->addWidget(other);
            body->addWidget(grid);
            grid->setFocusPolicy(Qt::NoFocus);  // one of the two windows is active
            for (int r = 0; r < grid->rowCount(); ++r)
                grid->setItem(r, 0, new QTableWidgetItem(QString("wiersz %1").arg(r)));
            window.resize(420, 320);
            window.show();
        }
    };
    Grid kept, plain;
    GroundScrollBars(kept.grid);
    GroundScrollBars(kept.grid);  // a second ground is not made
    EXPECT_EQ(kept.grid->verticalScrollBar()->findChildren<QObject*>().size(),
              plain.grid->verticalScrollBar()->findChildren<QObject*>().size() + 1);
    QPalette other = QApplication::palette();
    other.setColor(QPalette::Button, QColor(200, 220, 180));
    other.setColor(QPalette::Window, QColor(230, 200, 200));
    struct Step {
        const char* what;
        std::function<void(Grid&)> set;
    };
    const QList<Step> steps = {
        {"as shown", [](Grid&) {}},
        {"scrolled", [](Grid& g) { g.grid->verticalScrollBar()->setValue(40); }},
        {"read anew", [](Grid& g) {
             g.grid->setRowCount(0);
             g.grid->setRowCount(300);
             g.grid->verticalScrollBar()->setValue(40);
         }},
        {"fewer rows", [](Grid& g) { g.grid->setRowCount(120); }},
        {"at the end", [](Grid& g) { g.grid->scrollToBottom(); }},
        {"wide columns", [](Grid& g) { g.grid->horizontalHeader()->resizeSection(2, 400); }},
        {"narrower", [](Grid& g) { g.window.resize(300, 260); }},
        {"disabled", [](Grid& g) { g.grid->verticalScrollBar()->setEnabled(false); }},
        {"enabled", [](Grid& g) { g.grid->verticalScrollBar()->setEnabled(true); }},
        {"another palette", [&](Grid& g) { g.window.setPalette(other); }},
        {"the first row", [](Grid& g) { g.grid->scrollToTop(); }},
    };
    for (const Step& step : steps) {
        for (Grid* g : {&kept, &plain}) step.set(*g);
        QApplication::processEvents();
        const QImage expected = plain.window.grab().toImage();
        for (int paint = 1; paint <= 2; ++paint)
            EXPECT_EQ(kept.window.grab().toImage(), expected) << step.what << ", paint " << paint;
        for (QScrollBar* bar : {kept.grid->verticalScrollBar(), kept.grid->horizontalScrollBar()})
            if (bar->isVisible()) {
                QScrollBar* twin = bar->orientation() == Qt::Vertical
                                       ? plain.grid->verticalScrollBar()
                                       : plain.grid->horizontalScrollBar();
                EXPECT_EQ(bar->grab().toImage(), twin->grab().toImage()) << step.what;
            }
    }
}

// The program's style, telling at which paint of a bar (counted by Paints) it draws the bar into
// a picture of its own (a ground's kept picture) rather than on the bar.
class TBarPictures final : public QProxyStyle {
  public:
    TBarPictures() : QProxyStyle(new TPaintingStyle("Fusion")) {}
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override {
        if (control == CC_ScrollBar && painter->device()->devType() == QInternal::Image)
            drawnAt << paints;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
    // From now on: the paints counted from the next, and the pictures drawn at them.
    void Anew() {
        paints = 0;
        drawnAt.clear();
    }
    int paints = 0;
    mutable QList<int> drawnAt;
};

// A grounded bar whose range grows a line at a time, as a lines grid's does, from a line more
// than it shows to many more, its slider at the first line and at the last, painted four times at
// each range, and hovered and pressed: every paint shows the pixels of a bar made afresh in that
// state. A range painted twice (the line added, then the window again) is drawn on the bar both
// times; its picture is drawn once, at its third paint, and copied after; a bar hovered or
// pressed is drawn by the style as it is.
TEST(ScrollBarGroundTest, BarsGrowingLineByLineKeepAPictureOnlyOfARangePaintedAgainAndAgain) {
    auto* style = new TBarPictures;
    QApplication::setStyle(style);
    {
        QWidget window;
        window.resize(200, 340);
        auto* box = new QWidget(&window);
        const int width = style->pixelMetric(QStyle::PM_ScrollBarExtent);
        box->setGeometry(20, 10, width, 320);
        auto* bar = new QScrollBar(Qt::Vertical, box);
        bar->setGeometry(box->rect());
        bar->setPageStep(12);
        new TScrollBarGround(bar);
        bar->installEventFilter(style);
        window.show();
        QApplication::processEvents();
        ASSERT_TRUE(box->autoFillBackground());
        // The bar painted four times (nothing else paints it meanwhile), each time as a bar made
        // afresh beside it.
        const auto expectAfresh = [&](const std::string& at, const std::function<void(QScrollBar*)>& set) {
            auto* fresh = new QScrollBar(Qt::Vertical, &window);
            fresh->setGeometry(QRect(QPoint(120, 10), bar->size()));
            fresh->setPageStep(bar->pageStep());
            fresh->setRange(bar->minimum(), bar->maximum());
            fresh->setValue(bar->value());
            fresh->show();
            set(fresh);
            const QImage expected = fresh->grab().toImage();
            for (int paint = 1; paint <= 4; ++paint)
                EXPECT_TRUE(bar->grab().toImage() == expected) << at << ", paint " << paint;
            delete fresh;
        };
        for (const bool toLast : {false, true})
            for (int lines = 1; lines <= 14; ++lines) {
                const std::string at =
                    std::to_string(lines) + " lines more" + (toLast ? ", at the last" : "");
                style->Anew();
                bar->setRange(0, lines);
                bar->setValue(toLast ? lines : 0);
                expectAfresh(at, [](QScrollBar*) {});
                EXPECT_EQ(style->drawnAt, QList<int>{3}) << at;
            }
        // Hovered over its slider, then pressed there, then let go.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        const QPointF on = QRectF(style->subControlRect(QStyle::CC_ScrollBar, &option,
                                                        QStyle::SC_ScrollBarSlider, bar))
                               .center();
        const auto hover = [&](QScrollBar* b) {
            b->setAttribute(Qt::WA_UnderMouse, true);
            QHoverEvent enter(QEvent::HoverEnter, on, on, QPointF(-1, -1));
            QApplication::sendEvent(b, &enter);
        };
        const auto press = [&](QScrollBar* b) {
            QMouseEvent e(QEvent::MouseButtonPress, on, b->mapToGlobal(on), Qt::LeftButton,
                          Qt::LeftButton, {});
            QApplication::sendEvent(b, &e);
        };
        style->Anew();
        hover(bar);
        expectAfresh("hovered", hover);
        press(bar);
        EXPECT_TRUE(bar->isSliderDown());
        expectAfresh("pressed", [&](QScrollBar* b) {
            hover(b);
            press(b);
        });
        EXPECT_EQ(style->drawnAt, QList<int>()) << "hovered and pressed";
        QMouseEvent release(QEvent::MouseButtonRelease, on, bar->mapToGlobal(on), Qt::LeftButton,
                            Qt::NoButton, {});
        QApplication::sendEvent(bar, &release);
        bar->setAttribute(Qt::WA_UnderMouse, false);
        QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), on);
        QApplication::sendEvent(bar, &leave);
        style->Anew();
        expectAfresh("let go", [](QScrollBar*) {});
        EXPECT_EQ(style->drawnAt, QList<int>{3}) << "let go";
    }
    UsePaintingStyle();
}

// A grid kept steady at its window's activations repaints its frame only where its style draws
// the focus on it: not under the program's style, whose frame is the same with the focus and
// without it, but under a style that marks the focused frame. Either way the screen shows what
// the grid drawn afresh shows.
TEST(SteadyGridsTest, TheFrameIsRepaintedAtActivationsOnlyWhereTheStyleDrawsTheFocus) {
    struct TMarkedFocusStyle : QProxyStyle {
        void drawControl(ControlElement e, const QStyleOption* o, QPainter* p,
                         const QWidget* w) const override {
            QProxyStyle::drawControl(e, o, p, w);
            if (e == CE_ShapedFrame && o->state.testFlag(State_HasFocus))
                p->fillRect(QRect(o->rect.topLeft(), QSize(o->rect.width(), 2)), Qt::red);
        }
    };
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "a style marking the focused frame" : "the program's style");
        TMarkedFocusStyle style;
        QWidget window;
        window.resize(300, 200);
        auto* grid = new QTableWidget(4, 3, &window);
        grid->setGeometry(10, 10, 280, 180);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                grid->setItem(r, c, new QTableWidgetItem(QString("%1.%2").arg(r).arg(c)));
        if (marked) grid->setStyle(&style);
        KeepSteadyAtActivations(grid);
        window.show();
        ASSERT_TRUE(test::ActivatedWindow(&window));
        grid->setCurrentCell(1, 1);
        grid->setFocus();
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        ASSERT_TRUE(grid->hasFocus());
        const QRegion frame = QRegion(grid->rect()) - grid->contentsRect();
        test::ExpectPaintsAtActivations(&window, {grid}, "active again",
                                        [&](const QList<QRegion>& painted) {
            EXPECT_EQ(painted[0].intersects(frame), marked);
            EXPECT_TRUE(test::OnScreen(&window, grid) ==
                        grid->grab().toImage().convertToFormat(QImage::Format_RGB32));
        });
        grid->setStyle(nullptr);
    }
}

// A grounded bar resized back and forth between lengths it had before (a grid's horizontal bar
// as its vertical one comes and goes with the rows of each key of a search) is asked whether it
// paints whole only at a length first seen (the bar painted into a picture to see), and at
// each length stays grounded and paints what a bar made afresh of that length paints.
TEST(ScrollBarGroundTest, BarsResizedToALengthSeenBeforeAreNotMeasuredAgain) {
    auto* style = new TBarPictures;
    QApplication::setStyle(style);
    {
        QWidget window;
        window.resize(360, 80);
        auto* box = new QWidget(&window);
        const int height = style->pixelMetric(QStyle::PM_ScrollBarExtent);
        auto* bar = new QScrollBar(Qt::Horizontal, box);
        bar->setRange(0, 40);
        bar->setPageStep(10);
        new TScrollBarGround(bar);
        bar->installEventFilter(style);  // a measure is a paint of the bar as it is resized
        const auto lengthen = [&](int length) {
            box->setGeometry(10, 10, length, height);
            bar->setGeometry(box->rect());
        };
        lengthen(300);
        window.show();
        QApplication::processEvents();
        struct Step {
            int length;
            bool measured;
        };
        const QList<Step> steps = {{314, true}, {300, false}, {314, false}, {300, false}, {280, true}, {314, false}};
        for (const Step& step : steps) {
            const std::string at = std::to_string(step.length) + " pixels";
            style->Anew();
            lengthen(step.length);
            EXPECT_EQ(style->paints > 0, step.measured) << at;
            QApplication::processEvents();
            EXPECT_TRUE(box->autoFillBackground()) << at;
            QScrollBar fresh(Qt::Horizontal, &window);
            fresh.setGeometry(QRect(QPoint(10, 40), bar->size()));
            fresh.setRange(bar->minimum(), bar->maximum());
            fresh.setPageStep(bar->pageStep());
            fresh.show();
            EXPECT_TRUE(bar->grab().toImage() == fresh.grab().toImage()) << at;
        }
    }
    UsePaintingStyle();
}

// --- Page clauses ------------------------------------------------------------------------------

TEST(PageClauseTest, EachDialectLimitsToTheRequestedRows) {
    struct Case {
        SqlDialect d;
        QString select;
        QString expected;
        QVariantList params;
    };
    const QString s = "SELECT ID FROM t WHERE a = ? ORDER BY ID";
    const QList<Case> cases = {
        {SqlDialect::SQLite, s + " ;", s + " LIMIT ? OFFSET ?", {1, 100, 200}},
        {SqlDialect::MySql, s, s + " LIMIT ? OFFSET ?", {1, 100, 200}},
        {SqlDialect::Firebird, s, s + " ROWS ? TO ?", {1, 201, 300}},
        {SqlDialect::MsSql, s, s + " OFFSET ? ROWS FETCH NEXT ? ROWS ONLY", {1, 200, 100}},
        {SqlDialect::MsSql,
         "SELECT * FROM (SELECT ID FROM t ORDER BY ID) x WHERE a = ?",
         "SELECT * FROM (SELECT ID FROM t ORDER BY ID) x WHERE a = ? ORDER BY (SELECT NULL) "
         "OFFSET ? ROWS FETCH NEXT ? ROWS ONLY",
         {1, 200, 100}},
        {SqlDialect::Odbc, s, s, {1}},
    };
    for (const Case& c : cases) {
        QVariantList params{1};
        EXPECT_EQ(PagedSelect(c.select, c.d, 200, 100, params), c.expected);
        QList<qint64> got, want;
        for (const QVariant& v : params) got << v.toLongLong();
        for (const QVariant& v : c.params) want << v.toLongLong();
        EXPECT_EQ(got, want) << c.expected.toStdString();
    }
    EXPECT_EQ(WithoutTrailingOrderBy("SELECT a FROM t WHERE b = 'x ORDER BY y' ORDER BY UPPER(a)"),
              "SELECT a FROM t WHERE b = 'x ORDER BY y'");
    EXPECT_EQ(WithoutTrailingOrderBy("SELECT * FROM (SELECT a FROM t ORDER BY a) x"),
              "SELECT * FROM (SELECT a FROM t ORDER BY a) x");
}

// A caption's count reads no column of a plain list; where the selected values decide the rows
// (kept apart, grouped, joined to another result) or are more than names, the SELECT is counted
// as it is.
TEST(PageClauseTest, CountedSelectReadsNoColumnsOfAPlainList) {
    const QList<std::pair<QString, QString>> cases = {
        {"SELECT * FROM t WHERE a = ? ORDER BY ID", "SELECT 1 AS n FROM t WHERE a = ?"},
        {"SELECT ID, t.Nazw FROM t WHERE b = 'x, y FROM' ORDER BY ID",
         "SELECT 1 AS n FROM t WHERE b = 'x, y FROM'"},
        {"select f.* from t f join u on u.ID = f.IDk", "select 1 AS n from t f join u on u.ID = f.IDk"},
        {"SELECT ID FROM t WHERE ID IN (SELECT IDf FROM s GROUP BY IDf)",
         "SELECT 1 AS n FROM t WHERE ID IN (SELECT IDf FROM s GROUP BY IDf)"},
        {"SELECT * FROM (SELECT ID FROM t UNION SELECT ID FROM u) x ORDER BY ID",
         "SELECT 1 AS n FROM (SELECT ID FROM t UNION SELECT ID FROM u) x"},
        {"SELECT DISTINCT Rej FROM t ORDER BY Rej", "SELECT DISTINCT Rej FROM t"},
        {"SELECT Typ, COUNT(*) FROM t GROUP BY Typ", "SELECT Typ, COUNT(*) FROM t GROUP BY Typ"},
        {"SELECT ID FROM t UNION SELECT ID FROM u", "SELECT ID FROM t UNION SELECT ID FROM u"},
        {"SELECT Wart - Zap FROM t", "SELECT Wart - Zap FROM t"},
        {"SELECT a AS b FROM t WHERE b > 1", "SELECT a AS b FROM t WHERE b > 1"},
        {"SELECT TOP 5 ID FROM t", "SELECT TOP 5 ID FROM t"},
        {"SELECT FIRST 5 ID FROM t", "SELECT FIRST 5 ID FROM t"},
        // renamed columns and values read by subqueries change no rows, unless the name is used
        {"SELECT d.ID, d.Alodb AS KitKod, (SELECT COALESCE(SUM(s.il), 0) FROM s WHERE s.IDf = d.ID) SumW"
         " FROM dok d WHERE d.Typ = ? ORDER BY d.ID",
         "SELECT 1 AS n FROM dok d WHERE d.Typ = ?"},
        {"SELECT ID, (SELECT MAX(x) FROM s) AS m FROM t WHERE (SELECT 1 FROM u WHERE u.a = m) = 1",
         "SELECT ID, (SELECT MAX(x) FROM s) AS m FROM t WHERE (SELECT 1 FROM u WHERE u.a = m) = 1"},
        {"SELECT SUM(Wart) AS w FROM t", "SELECT SUM(Wart) AS w FROM t"},
        {"SELECT DISTINCT a AS b FROM t", "SELECT DISTINCT a AS b FROM t"},
        {"SELECT ALL ID FROM t", "SELECT ALL ID FROM t"},
    };
    for (const auto& [select, counted] : cases) EXPECT_EQ(CountedSelect(select), counted);
}

// --- Model and list window on every engine ---------------------------------------------------

constexpr int kRows = 5000;
QString RowId(int i) { return QString("R%1").arg(i, 5, 10, QChar('0')); }
QString RowName(int i) {
    return i % 10 == 0 ? QString("Śruba %1").arg(i) : QString("Towar %1").arg(i);
}
QString Decimal2(const QVariant& v) {
    return QString::number(v.toDouble(), 'f', 2).replace('.', ',');
}

class FormKitEngineTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(1, ExecSql("CREATE TABLE " + Tab("probe") +
                             " (ID VARCHAR(20) NOT NULL PRIMARY KEY, Nazw VARCHAR(100),"
                             " Il DOUBLE PRECISION)"))
            << LastExecError.toStdString();
        Transaction tx;
        ASSERT_TRUE(tx.Started());
        QSqlQuery q(DM1->Db());
        ASSERT_TRUE(q.prepare("INSERT INTO " + Tab("probe") + " (ID, Nazw, Il) VALUES (?, ?, ?)"));
        for (int i = 1; i <= kRows; ++i) {
            q.bindValue(0, RowId(i));
            q.bindValue(1, RowName(i));
            q.bindValue(2, i * 1.5);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(tx.Commit()) << LastExecError.toStdString();
    }
};

TEST_P(FormKitEngineTest, ModelFetchesOnePageAtATimeAndEveryRowOnce) {
    TSqlRowModel m;
    m.PageSize = 100;
    m.SetColumns(
        {{.field = "Nazw", .caption = "Nazwa"},
         {.field = "Il", .caption = "Ilość", .align = Qt::AlignRight, .format = Decimal2}});
    ASSERT_TRUE(m.SetQuery("SELECT ID, Nazw, Il FROM " + Tab("probe") + " ORDER BY ID"))
        << LastExecError.toStdString();
    EXPECT_EQ(m.rowCount(), 100);
    EXPECT_EQ(m.FetchCount(), 1);
    EXPECT_TRUE(m.canFetchMore({}));
    EXPECT_EQ(m.Id(0), "R00001");
    EXPECT_EQ(m.Id(99), "R00100");
    EXPECT_EQ(m.data(m.index(2, 1)).toString(), "4,50");
    EXPECT_EQ(m.data(m.index(2, 1), TSqlRowModel::ValueRole).toDouble(), 4.5);
    EXPECT_EQ(m.data(m.index(2, 0), TSqlRowModel::IdRole).toString(), "R00003");
    EXPECT_FALSE(m.Row(0).Value("NoSuchField").isValid());
    EXPECT_EQ(m.Row(9).Str("nazw"), "Śruba 10");  // field names without regard to case

    m.fetchMore({});
    EXPECT_EQ(m.rowCount(), 200);
    EXPECT_EQ(m.Id(100), "R00101");

    while (m.canFetchMore({})) m.fetchMore({});
    ASSERT_EQ(m.rowCount(), kRows);
    int misplaced = 0;
    for (int r = 0; r < kRows; ++r) misplaced += m.Id(r) != RowId(r + 1);
    EXPECT_EQ(misplaced, 0);
    // On SQLite the first page in two reads (its screenful, then its rest when shown); the last,
    // empty page tells the end.
    EXPECT_EQ(m.FetchCount(), kRows / 100 + 1 + (GetParam() == test::Engine::SQLite));
    EXPECT_EQ(m.TotalCount(), kRows);
}

// A plain list that SQLite reads in its order (by an index) reads a screenful of its first page at once and
// the rest of the page when it is shown or looked through (the other engines the whole page at
// once): the same rows in the same order with the same texts as the statement read whole, and
// the same number of rows in the view; after a write and a reload, and on the next page, what
// the statement answers then.
TEST_P(FormKitEngineTest, FirstPageBeyondAScreenfulIsReadWhenShownOrLookedThrough) {
    const int split = GetParam() == test::Engine::SQLite;  // the page's rest read apart
    const QString select = "SELECT ID, Nazw, Il FROM " + Tab("probe");
    auto expectStatementsRows = [&](TSqlRowModel& m, const QString& where, int rows,
                                    const QVariantList& params = {}) {
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, select + where + " ORDER BY ID DESC", params));
        for (int r = 0; r < rows; ++r, ds.Next()) {
            ASSERT_FALSE(ds.Eof()) << r;
            ASSERT_EQ(m.Id(r), ds.Str("ID")) << r;
            ASSERT_EQ(m.Text(r, 0), ds.Str("Nazw")) << r;
            ASSERT_EQ(m.Text(r, 1), Decimal2(ds.Field("Il"))) << r;
        }
    };
    auto load = [&](TSqlRowModel& m, const QString& where = {}, const QVariantList& params = {}) {
        m.PageSize = 100;
        m.FarPageSize = 20;
        m.SetColumns({{.field = "Nazw", .caption = "Nazwa"},
                      {.field = "Il", .caption = "Ilość", .align = Qt::AlignRight, .format = Decimal2}});
        ASSERT_TRUE(m.SetQuery(select + where + " ORDER BY ID DESC", params))
            << LastExecError.toStdString();
    };
    TSqlRowModel m;
    load(m);
    EXPECT_EQ(m.rowCount(), 100);
    EXPECT_EQ(m.FetchCount(), 1);
    EXPECT_FALSE(m.AtEnd());
    expectStatementsRows(m, {}, 100);
    EXPECT_EQ(m.FetchCount(), 1 + split);

    // Looked through: a row among the rest of the page is found, not read beyond.
    TSqlRowModel located;
    load(located);
    const QString name = located.Text(60, 0);
    TSqlRowModel byName;
    load(byName);
    EXPECT_EQ(byName.Locate("Nazw", name, byName.rowCount()), 60);
    EXPECT_EQ(byName.rowCount(), 100);
    TSqlRowModel byId;
    load(byId);
    EXPECT_EQ(byId.RowOfId(located.Id(80), byId.rowCount()), 80);
    expectStatementsRows(byId, {}, 100);
    // An ID past the page: looked for among the IDs of its rest alone, its rows left unread;
    // then found on the next page.
    located.fetchMore({});
    TSqlRowModel past;
    load(past);
    EXPECT_EQ(past.RowOfId(located.Id(150), past.rowCount()), -1);
    EXPECT_EQ(past.FetchCount(), 1 + split);
    EXPECT_EQ(past.RowOfId(located.Id(150)), 150);
    expectStatementsRows(past, {}, 200);

    // Written, reloaded, the next page read.
    ASSERT_EQ(1, ExecSql("DELETE FROM " + Tab("probe") + " WHERE ID = ?", {located.Id(50)}));
    ASSERT_EQ(1, InsertRow("probe", {{"ID", "R00000"}, {"Nazw", "Ż nowy"}, {"Il", 7}}));
    ASSERT_TRUE(m.Refresh());
    m.fetchMore({});
    EXPECT_EQ(m.rowCount(), 200);
    expectStatementsRows(m, {}, 200);
    EXPECT_GE(m.RowOfId("R00000"), 0);
    EXPECT_EQ(m.RowOfId(located.Id(50)), -1);

    // Fewer rows than the page: as many in the view, then the end; fewer than a screenful: one
    // read.
    for (const int rows : {50, 10}) {
        TSqlRowModel few;
        const QString where = " WHERE ID <= ? AND ID > ?";
        const QVariantList bounds{RowId(rows), RowId(0)};
        load(few, where, bounds);
        EXPECT_EQ(few.rowCount(), rows);
        EXPECT_FALSE(few.canFetchMore({}));
        expectStatementsRows(few, where, rows, bounds);
        EXPECT_TRUE(few.AtEnd());
        EXPECT_EQ(few.FetchCount(), rows > 20 ? 1 + split : 1);
    }

    // Sorted by the engine (no index of the order): the whole page at once, not sorted again for
    // its count.
    TSqlRowModel sorted;
    sorted.PageSize = 100;
    sorted.FarPageSize = 20;
    ASSERT_TRUE(sorted.SetQuery(select + " ORDER BY Nazw, ID")) << LastExecError.toStdString();
    EXPECT_EQ(sorted.rowCount(), 100);
    EXPECT_EQ(sorted.Id(99), sorted.Row(99).Id());
    EXPECT_FALSE(sorted.Id(99).isEmpty());
    EXPECT_EQ(sorted.FetchCount(), 1);
}

// A row far down is read with the page around it; the rows between are read when first shown, a
// locate never answers a row past unread ones, and the caption count can stop at a cap.
TEST_P(FormKitEngineTest, FarRowIsReadWithItsPageAndTheRowsBetweenWhenShown) {
    TSqlRowModel m;
    m.PageSize = 100;
    ASSERT_TRUE(m.SetQuery("SELECT ID, Nazw FROM " + Tab("probe") + " ORDER BY ID"));
    const int far = kRows - 300;
    ASSERT_EQ(m.ShowPosition(far), far);
    EXPECT_EQ(m.Id(far), RowId(far + 1));
    EXPECT_EQ(m.FetchCount(), 2);
    EXPECT_EQ(m.rowCount(), far + 50);
    EXPECT_FALSE(m.AtEnd());
    EXPECT_EQ(m.Locate("Nazw", RowName(far + 1)), -1);  // rows before it are not read yet
    EXPECT_EQ(m.Id(1234), RowId(1235));                 // read on demand
    EXPECT_EQ(m.ShowPosition(kRows + 10), -1);
    for (int r = 0; r < m.rowCount(); ++r) ASSERT_EQ(m.Id(r), RowId(r + 1)) << r;
    while (m.canFetchMore({})) m.fetchMore({});
    EXPECT_EQ(m.rowCount(), kRows);
    EXPECT_TRUE(m.AtEnd());
    EXPECT_EQ(m.Locate("Nazw", RowName(far + 1)), far);
    EXPECT_EQ(m.CountUpTo(1000), 1001);

    // A far row read by a seek, and the rows after it sought after the last one read.
    TSqlRowModel s;
    s.PageSize = 100;
    ASSERT_TRUE(s.SetQuery("SELECT ID, Nazw FROM " + Tab("probe") + " ORDER BY ID"));
    const QString from = "SELECT ID, Nazw FROM " + Tab("probe") + " WHERE ID >= ? ORDER BY ID";
    ASSERT_EQ(s.ShowPosition(far, from, {RowId(far + 1)}), far);
    s.RowsAfter = [](const TSqlRow& last, QVariantList& params) {
        params << last.Id();
        return "SELECT ID, Nazw FROM " + Tab("probe") + " WHERE ID > ? ORDER BY ID";
    };
    EXPECT_EQ(s.rowCount(), far + s.FarPageSize);  // a screenful sought from the far row
    while (s.canFetchMore({})) s.fetchMore({});
    ASSERT_EQ(s.rowCount(), kRows);
    for (int r = far - 200; r < kRows; ++r) ASSERT_EQ(s.Id(r), RowId(r + 1)) << r;
    EXPECT_EQ(m.CountUpTo(kRows), kRows);

    // Where no seek can be made after the last row read (the list answers none: its order value
    // is null), the rows after it are counted off, not taken for the end of the list.
    TSqlRowModel c;
    c.PageSize = 100;
    ASSERT_TRUE(c.SetQuery("SELECT ID, Nazw FROM " + Tab("probe") + " ORDER BY ID"));
    ASSERT_EQ(c.ShowPosition(far, from, {RowId(far + 1)}), far);
    c.RowsAfter = [](const TSqlRow&, QVariantList&) { return QString(); };
    while (c.canFetchMore({})) c.fetchMore({});
    ASSERT_EQ(c.rowCount(), kRows);
    for (int r = far - 200; r < kRows; ++r) ASSERT_EQ(c.Id(r), RowId(r + 1)) << r;
    EXPECT_EQ(TSqlRowModel::CountText(-1), "ponad 1000");
}

// A grid whose rows a new query replaces in place (the lines below a document) shows, after each
// query, what a grid loaded afresh with it shows: the rows, their order and texts, their number
// in the view, more rows than before, fewer, none, one page of a longer result and then its next.
TEST_P(FormKitEngineTest, RowsReplacedInPlaceShowWhatAFreshLoadShows) {
    const QList<TColumn> columns = {
        {.field = "Nazw", .caption = "Nazwa"},
        {.field = "Il", .caption = "Ilość", .align = Qt::AlignRight, .format = Decimal2}};
    const QString select =
        "SELECT ID, Nazw, Il FROM " + Tab("probe") + " WHERE ID >= ? AND ID <= ? ORDER BY ID";
    TSqlRowModel kept;
    kept.PageSize = 20;
    kept.ReplaceRowsOnQuery = true;
    kept.SetColumns(columns);
    QTableView view;
    view.setModel(&kept);
    view.resize(400, 300);
    view.show();
    const auto texts = [](const TSqlRowModel& m) {
        QStringList t;
        for (int r = 0; r < m.rowCount(); ++r)
            t << m.Id(r) + "|" + m.data(m.index(r, 0)).toString() + "|" +
                     m.data(m.index(r, 1)).toString();
        return t;
    };
    struct Case {
        int first, last;
    };
    for (const Case& c : {Case{1, 5}, Case{11, 15}, Case{21, 28}, Case{31, 33}, Case{40, 39},
                          Case{50, 52}, Case{100, 160}, Case{7, 7}}) {
        const QVariantList params = {RowId(c.first), RowId(c.last)};
        ASSERT_TRUE(kept.SetQuery(select, params)) << LastExecError.toStdString();
        TSqlRowModel fresh;
        fresh.PageSize = 20;
        fresh.SetColumns(columns);
        ASSERT_TRUE(fresh.SetQuery(select, params));
        QApplication::processEvents();
        EXPECT_EQ(texts(kept), texts(fresh)) << c.first;
        EXPECT_EQ(view.verticalHeader()->count(), fresh.rowCount()) << c.first;
        EXPECT_EQ(kept.canFetchMore({}), fresh.canFetchMore({})) << c.first;
        EXPECT_EQ(kept.AtEnd(), fresh.AtEnd()) << c.first;
        if (kept.canFetchMore({})) {
            kept.fetchMore({});
            fresh.fetchMore({});
            EXPECT_EQ(texts(kept), texts(fresh)) << c.first << " next page";
        }
    }
}

// "Begins with" on the search form finds exactly what the plain case-insensitive LIKE finds.
TEST_P(FormKitEngineTest, StartsWithFindsWhatLikeFinds) {
    const QStringList names = {"żółć zielona", "ŻÓŁW", "Zolc", "zółty", "100% bawełna",
                               "100 sztuk",    "a_b",  "axb",  "a!b",   "Ąbc",
                               "ąBC d",        "x"};
    for (int i = 0; i < names.size(); ++i)
        ASSERT_EQ(1, InsertRow("probe", {{"ID", QString("S%1").arg(i)}, {"Nazw", names[i]}}));
    const auto ids = [](const QString& where, const QVariantList& params) {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds,
                              "SELECT ID FROM " + Tab("probe") + " WHERE ID LIKE 'S%' AND " +
                                  where + " ORDER BY ID",
                              params))
            << LastExecError.toStdString();
        QStringList out;
        for (; !ds.Eof(); ds.Next()) out << ds.Str("ID");
        return out;
    };
    for (const QString typed : {"żół", "ŻÓŁ", "żÓł", "zo", "Z", "100%", "100 ", "a_", "a!", "ąb",
                                "ĄBC D", "q"}) {
        QVariantList params;
        const QString starts = StartsWithCI("Nazw", typed, params);
        const QStringList want = ids(LikeCI("Nazw"), {LikePattern(typed, LikeMode::StartsWith)});
        EXPECT_EQ(ids(starts, params), want) << typed.toStdString();
    }
    EXPECT_EQ(ids("Nazw IS NOT NULL", {}).size(), names.size());
    QVariantList none;
    EXPECT_TRUE(StartsWithCI("Nazw", "", none).isEmpty());
    EXPECT_TRUE(none.isEmpty());
}

TEST_P(FormKitEngineTest, PagesOfAFilteredSelectKeepTheirBoundValues) {
    TSqlRowModel m;
    m.PageSize = 64;
    ASSERT_TRUE(m.SetQuery("SELECT ID, Nazw FROM " + Tab("probe") + " WHERE " + LikeCI("Nazw") +
                               " AND Il > ? ORDER BY Il DESC, ID",
                           {LikePattern("śruba", LikeMode::StartsWith), 15.0}))
        << LastExecError.toStdString();
    EXPECT_EQ(m.rowCount(), 64);
    EXPECT_EQ(m.TotalCount(), kRows / 10 - 1);       // all but "Śruba 10" (Il 15)
    EXPECT_EQ(m.RowOfId("R00020"), kRows / 10 - 2);  // fetches on to the last page
    EXPECT_EQ(m.rowCount(), kRows / 10 - 1);
    EXPECT_FALSE(m.canFetchMore({}));
    EXPECT_EQ(m.RowOfId("R00010"), -1);
    EXPECT_EQ(m.Locate("Nazw", "śruba 49"), 1);  // "Śruba 4990", after "Śruba 5000"
}

class TSampleList : public TListWindow {
public:
    int loads = 0;
    QList<std::pair<QString, QString>> actions;
    int picks = 0;

    TSampleList() {
        ActionKind = "PR";
        ExportFileName = "Probe.xls";
        Model->PageSize = 100;
        resize(700, 400);
        SetColumns({{.field = "ID", .caption = "Kod", .width = 80},
                    {.field = "Nazw", .caption = "Nazwa", .width = 200},
                    {.field = "Il",
                     .caption = "Ilość",
                     .width = 80,
                     .align = Qt::AlignRight,
                     .format = Decimal2},
                    {.caption = "AKCJA",
                     .width = 200,
                     .text =
                         [](const TSqlRow&) {
                             return HtmlLink("ZPR", "zmień") + "&nbsp;&nbsp;" +
                                    HtmlLink("UPR", "usuń") + "&nbsp;&nbsp;" +
                                    HtmlLink("WPR", "wybierz");
                         },
                     .html = true}});
    }
    using TListWindow::ExportClick;

protected:
    void LoadList() override {
        ++loads;
        QString sql = "SELECT ID, Nazw, Il FROM " + Tab("probe");
        QVariantList params;
        if (!SearchText().isEmpty()) {
            sql += " WHERE " + LikeCI("Nazw");
            params << LikePattern(SearchText(), LikeMode::StartsWith);
        }
        Model->SetQuery(sql + " ORDER BY ID", params);
    }
    void ActionClick(const QString& code, const QString& id) override {
        actions.push_back({code, id});
        TListWindow::ActionClick(code, id);
    }
    bool PickRow(const QString&) override {
        ++picks;
        return true;
    }
};

TEST_P(FormKitEngineTest, ListShowsTheFirstPageAndSearchesOnceAfterThePause) {
    TSampleList w;
    w.show();
    EXPECT_EQ(w.loads, 1);
    EXPECT_EQ(w.Model->rowCount(), 100);
    EXPECT_EQ(w.CurrentId(), "R00001");
    EXPECT_FALSE(w.DBG->isColumnHidden(3));

    // Three keys in a row: nothing runs until the pause.
    w.Esz->setText("ś");
    w.Esz->setText("śr");
    w.Esz->setText("śrUBA 1");
    EXPECT_EQ(w.loads, 1);
    EXPECT_TRUE(w.SearchPending());
    EXPECT_EQ(BaseColour(w.Esz), SearchActiveColour);
    ASSERT_TRUE(WaitUntil([&] { return !w.SearchPending(); }));
    EXPECT_EQ(w.loads, 2);
    // "Śruba 10", "Śruba 100".."Śruba 190", "Śruba 1000".."Śruba 1990"
    EXPECT_EQ(w.Model->TotalCount(), 1 + 10 + 100);
    for (int r = 0; r < w.Model->rowCount(); ++r)
        EXPECT_TRUE(w.Model->Row(r).Str("Nazw").startsWith("Śruba 1")) << r;

    // Enter in the search box searches at once.
    w.Esz->setText("Towar 4999");
    PressKey(w.Esz, Qt::Key_Return);
    EXPECT_FALSE(w.SearchPending());
    EXPECT_EQ(w.loads, 3);
    EXPECT_EQ(w.Model->rowCount(), 1);
    EXPECT_EQ(w.CurrentId(), "R04999");

    w.Esz->clear();
    EXPECT_NE(BaseColour(w.Esz), SearchActiveColour);
    w.ApplySearch();
    EXPECT_EQ(w.Model->rowCount(), 100);
}

// The box of a cell's pixels that differ from its background, without its grid lines.
QRect InkOf(const QImage& image, const QRect& cell) {
    const QRect inner = cell.adjusted(0, 0, -1, -1);
    const QRgb background = image.pixel(inner.topLeft());
    QRect box;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (image.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
    return box;
}

// The cell's ink within a pixel of the style's on every side (the style's not empty).
void ExpectTheStylesInk(const QImage& painted, const QImage& style, const QRect& cell) {
    const QRect a = InkOf(painted, cell), b = InkOf(style, cell);
    ASSERT_FALSE(b.isEmpty());
    EXPECT_LE(std::abs(a.left() - b.left()), 1);
    EXPECT_LE(std::abs(a.right() - b.right()), 1);
    EXPECT_LE(std::abs(a.top() - b.top()), 1);
    EXPECT_LE(std::abs(a.bottom() - b.bottom()), 1);
}

// The grid paints its cells' texts where the style's own delegate does: cut to a narrowed column,
// numbers to the right, the current row selected, in every column width it had (the texts' ink
// within a pixel of the style's, cell by cell).
TEST_P(FormKitEngineTest, TheGridPaintsItsCellsAsTheStyleDoes) {
    TSampleList w;
    w.show();
    w.DBG->selectRow(2);
    w.DBG->setFocus();
    QApplication::processEvents();
    auto painted = [&] { return w.DBG->viewport()->grab().toImage(); };
    auto asTheStyle = [&] {
        QAbstractItemDelegate* own = w.DBG->itemDelegate();
        QStyledItemDelegate style;
        w.DBG->setItemDelegate(&style);
        const QImage image = painted();
        w.DBG->setItemDelegate(own);
        return image;
    };
    // The links' cells without their links, as the style paints an empty cell.
    class EmptyCells final : public QStyledItemDelegate {
      protected:
        void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
            QStyledItemDelegate::initStyleOption(o, i);
            o->text.clear();
        }
    };
    auto emptyLinks = [&] {
        QAbstractItemDelegate* own = w.DBG->itemDelegateForColumn(3);
        EmptyCells empty;
        w.DBG->setItemDelegateForColumn(3, &empty);
        const QImage image = painted();
        w.DBG->setItemDelegateForColumn(3, own);
        return image;
    };
    // The editors' grids wrap their texts (a text wider than its cell then takes more lines).
    for (const bool wrap : {false, true}) {
        w.DBG->setWordWrap(wrap);
        w.DBG->setAlternatingRowColors(wrap);
        // The focus frame on a plain cell, then on a links' cell.
        w.DBG->setCurrentIndex(w.Model->index(2, wrap ? 3 : 0));
        for (const int width : {200, 61, 200, 23}) {
            SCOPED_TRACE(QString("wrap %1, width %2").arg(wrap).arg(width).toStdString());
            w.DBG->setColumnWidth(1, width);
            w.DBG->setColumnWidth(2, width / 2);
            QApplication::processEvents();
            const QImage own = painted(), style = asTheStyle(), empty = emptyLinks();
            for (int row = 0; row < 6; ++row) {
                for (int column = 0; column < 3; ++column) {
                    SCOPED_TRACE(QString("%1,%2").arg(row).arg(column).toStdString());
                    ExpectTheStylesInk(own, style, w.DBG->visualRect(w.Model->index(row, column)));
                }
                // A links' cell differs from the empty cell only where its links are: its
                // background, selection and focus frame are the style's.
                SCOPED_TRACE(row);
                const QRect cell = w.DBG->visualRect(w.Model->index(row, 3)).adjusted(0, 0, -1, -1);
                QRect differs;
                for (int y = cell.top(); y <= cell.bottom(); ++y)
                    for (int x = cell.left(); x <= cell.right(); ++x)
                        if (own.pixel(x, y) != empty.pixel(x, y)) differs |= QRect(x, y, 1, 1);
                ASSERT_FALSE(differs.isEmpty());
                EXPECT_TRUE(cell.adjusted(1, 1, -1, -1).contains(differs))
                    << differs.x() << "," << differs.y() << " " << differs.width() << "x"
                    << differs.height() << " in " << cell.x() << "," << cell.y() << " "
                    << cell.width() << "x" << cell.height();
            }
        }
    }
}

// A list window's other grids (the lines below its list) show their cells as the style's own
// delegate paints them, the current cell, a coloured, a bold, a right-aligned, a cut and a ticked
// one among them; a grid with a delegate of its own keeps it.
TEST(ListWindowTest, ItsOtherGridsPaintTheirCellsAsTheStyleDoes) {
    class TOwnDelegate final : public QStyledItemDelegate {
        using QStyledItemDelegate::QStyledItemDelegate;
    };
    class TLinesBelow final : public TListWindow {
      public:
        QTableWidget* lines = new QTableWidget(4, 3, this);
        QTableWidget* own = new QTableWidget(1, 1, this);
        QStyledItemDelegate* ownDelegate = new TOwnDelegate(own);
        TLinesBelow() {
            Body->addWidget(lines);
            Body->addWidget(own);
            own->setItemDelegate(ownDelegate);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    lines->setItem(r, c, new QTableWidgetItem(QString("Pozycja %1.%2").arg(r).arg(c)));
            lines->item(0, 1)->setForeground(QColor(200, 0, 0));
            QFont bold = lines->font();
            bold.setBold(true);
            lines->item(1, 0)->setFont(bold);
            lines->item(1, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lines->item(2, 1)->setText("Śruba ocynkowana M8 x 40 z nakrętką i podkładką");
            lines->item(3, 0)->setCheckState(Qt::Checked);
            resize(600, 500);
        }

      protected:
        void LoadList() override {}
    };
    TLinesBelow w;
    w.show();
    w.lines->setCurrentCell(2, 2);
    w.lines->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w.own->itemDelegate(), w.ownDelegate);
    EXPECT_TRUE(dynamic_cast<TPlainTextDelegate*>(w.lines->itemDelegate()));
    const QImage painted = w.lines->viewport()->grab().toImage();
    QAbstractItemDelegate* kept = w.lines->itemDelegate();
    QStyledItemDelegate style;
    w.lines->setItemDelegate(&style);
    const QImage asTheStyle = w.lines->viewport()->grab().toImage();
    w.lines->setItemDelegate(kept);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column) {
            SCOPED_TRACE(QString("%1,%2").arg(row).arg(column).toStdString());
            ExpectTheStylesInk(painted, asTheStyle,
                               w.lines->visualRect(w.lines->model()->index(row, column)));
        }
}

// The lines of the list's current row below it, read again at every move of its cursor: the rows
// from its ID on, as many as the row's place gives (a few, more than a screenful, none, ...).
class TSampleListWithLines final : public TSampleList {
public:
    QTableView* lines = new QTableView(this);
    TSqlRowModel* linesModel = new TSqlRowModel(this);
    int resets = 0;     // of the lines' model
    int selections = 0;  // signals of the lines grid's current row and selection

    static QList<TColumn> LineColumns() {
        return {{.field = "Nazw", .caption = "Nazwa"},
                {.field = "Il", .caption = "Ilość", .align = Qt::AlignRight, .format = Decimal2}};
    }
    static QString LinesSql() {
        return "SELECT ID, Nazw, Il FROM " + Tab("probe") + " WHERE ID >= ? AND ID < ? ORDER BY ID";
    }
    static QVariantList LinesOf(int row) {
        static const int counts[] = {3, 60, 0, 12, 1, 55};
        return {RowId(row + 1), RowId(row + 1 + counts[row % 6])};
    }
    TSampleListWithLines() {
        linesModel->PageSize = 100;
        linesModel->FarPageSize = 20;
        linesModel->SetColumns(LineColumns());
        lines->setModel(linesModel);
        Body->insertWidget(Body->count() - 1, lines);
        resize(700, 600);
        connect(linesModel, &QAbstractItemModel::modelReset, this, [this] { ++resets; });
        for (auto signal : {&QItemSelectionModel::currentChanged, &QItemSelectionModel::currentRowChanged})
            connect(lines->selectionModel(), signal, this, [this] { ++selections; });
        connect(lines->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { ++selections; });
        connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) {
                    if (current.isValid()) linesModel->SetQuery(LinesSql(), LinesOf(current.row()));
                });
    }
};

// The lines below a list show, after every move of its cursor, what a grid loaded afresh with
// them shows: the rows, their texts, their number in the grid, a page's rest to read. While
// nobody stands in the lines their rows are replaced in place (no reset, no signal of their
// current row or selection, as a reset gives none); once the user stands in them or has scrolled
// them, a move resets them as before (the current row gone, the grid at its top).
TEST_P(FormKitEngineTest, TheLinesBelowAListShowWhatAFreshLoadShowsAtEveryMove) {
    TSampleListWithLines w;
    w.show();
    w.DBG->setFocus();
    QApplication::processEvents();
    const auto texts = [](TSqlRowModel& m) {
        QStringList t;
        for (int r = 0; r < m.rowCount(); ++r)
            t << m.Id(r) + "|" + m.data(m.index(r, 0)).toString() + "|" +
                     m.data(m.index(r, 1)).toString();
        return t;
    };
    const auto expectAFreshLoad = [&](const char* step) {
        SCOPED_TRACE(step);
        TSqlRowModel fresh;
        fresh.PageSize = 100;
        fresh.FarPageSize = 20;
        fresh.SetColumns(TSampleListWithLines::LineColumns());
        ASSERT_TRUE(fresh.SetQuery(TSampleListWithLines::LinesSql(),
                                   TSampleListWithLines::LinesOf(w.CurrentRow())));
        QApplication::processEvents();
        EXPECT_EQ(w.lines->verticalHeader()->count(), fresh.rowCount()) << w.CurrentRow();
        EXPECT_EQ(w.linesModel->AtEnd(), fresh.AtEnd()) << w.CurrentRow();
        EXPECT_EQ(texts(*w.linesModel), texts(fresh)) << w.CurrentRow();
    };
    expectAFreshLoad("opened");
    for (int move = 0; move < 8; ++move) {
        PressKey(w.DBG, move == 6 ? Qt::Key_Up : Qt::Key_Down);
        expectAFreshLoad("idle");
    }
    EXPECT_EQ(w.resets, 0);
    EXPECT_EQ(w.selections, 0);

    // The user stands in the lines, then has scrolled them: a reset.
    ASSERT_GT(w.linesModel->rowCount(), 2);
    w.lines->setCurrentIndex(w.linesModel->index(2, 0));
    const int signalsThere = w.selections;
    PressKey(w.DBG, Qt::Key_Down);
    expectAFreshLoad("stood in");
    EXPECT_EQ(w.resets, 1);
    EXPECT_FALSE(w.lines->currentIndex().isValid());
    EXPECT_EQ(w.selections, signalsThere);
    while (w.linesModel->rowCount() < 40) PressKey(w.DBG, Qt::Key_Down);
    w.lines->verticalScrollBar()->setValue(5);
    PressKey(w.DBG, Qt::Key_Down);
    expectAFreshLoad("scrolled");
    EXPECT_EQ(w.resets, 2);
    EXPECT_EQ(w.lines->verticalScrollBar()->value(), 0);
}

// The list's column header is painted as the grid's own header paints it, and a move of the
// cursor (another row selected) leaves it as it is.
TEST_P(FormKitEngineTest, TheListsHeaderIsTheGridsOwnAndStaysAsPaintedAtAMove) {
    TSampleList w;
    w.show();
    w.DBG->setFocus();
    QApplication::processEvents();
    QTableView plain;
    plain.setModel(w.Model);
    plain.horizontalHeader()->setHighlightSections(false);
    plain.verticalHeader()->hide();
    plain.resize(w.DBG->size());
    for (int c = 0; c < w.Model->columnCount(); ++c) plain.setColumnWidth(c, w.DBG->columnWidth(c));
    plain.selectRow(0);
    plain.show();
    QApplication::processEvents();
    QHeaderView* header = w.DBG->horizontalHeader();
    EXPECT_TRUE(header->sectionsClickable());
    EXPECT_EQ(header->grab().toImage(), plain.horizontalHeader()->grab().toImage());

    class PaintCount final : public QObject {
      public:
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } count;
    QApplication::processEvents();  // what the grabs left to paint
    header->viewport()->installEventFilter(&count);
    for (int move = 0; move < 5; ++move) {
        PressKey(w.DBG, Qt::Key_Down);
        QApplication::processEvents();
    }
    EXPECT_EQ(w.CurrentRow(), 5);
    EXPECT_EQ(count.paints, 0);
    header->viewport()->removeEventFilter(&count);
}

// A header that keeps its size hint answers the grid's own header's hint after every change of
// what it is measured from (a caption, a font of the model's or the header's, a section hidden
// or shown, a column resized, a picture, the sort mark), and the two grids are laid out and
// painted alike.
TEST(ListWindowTest, AKeptSizeHeaderIsTheGridsOwnAfterEveryChange) {
    QStandardItemModel model(3, 4);
    for (int c = 0; c < 4; ++c) model.setHeaderData(c, Qt::Horizontal, QString("Kolumna %1").arg(c));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) model.setItem(r, c, new QStandardItem(QString("%1.%2").arg(r).arg(c)));
    QTableView kept, plain;
    auto* header = new TKeptSizeHeader(Qt::Horizontal, &kept);
    header->setSectionsClickable(true);
    header->setHighlightSections(true);
    kept.setHorizontalHeader(header);
    for (QTableView* v : {&kept, &plain}) {
        v->setModel(&model);
        v->resize(500, 200);
        v->show();
    }
    QFont big = QApplication::font();
    big.setPointSize(big.pointSize() + 8);
    QFont bigger = big;
    bigger.setPointSize(big.pointSize() + 6);
    QPixmap picture(12, 30);
    picture.fill(Qt::blue);
    struct Change {
        const char* what;
        std::function<void(QTableView&)> change;
    };
    const QList<Change> changes = {
        {"as made", [](QTableView&) {}},
        {"a caption of two lines", [&](QTableView&) { model.setHeaderData(1, Qt::Horizontal, "Wartość\nbrutto"); }},
        {"a column resized", [](QTableView& v) { v.setColumnWidth(2, 40); }},
        {"the header's font", [&](QTableView& v) { v.horizontalHeader()->setFont(bigger); }},
        {"a section's font", [&](QTableView&) { model.setHeaderData(0, Qt::Horizontal, big, Qt::FontRole); }},
        {"the two-line section hidden", [](QTableView& v) { v.setColumnHidden(1, true); }},
        {"the big section hidden", [](QTableView& v) { v.setColumnHidden(0, true); }},
        {"shown again", [](QTableView& v) { v.setColumnHidden(0, false); }},
        {"a picture", [&](QTableView&) { model.setHeaderData(3, Qt::Horizontal, picture, Qt::DecorationRole); }},
        {"the sort mark", [](QTableView& v) { v.horizontalHeader()->setSortIndicatorShown(true); }},
        {"a column more", [&](QTableView&) { model.insertColumn(4); }},
    };
    for (const Change& c : changes) {
        // Model changes once; grid changes on each grid.
        c.change(kept);
        if (c.what != std::string("a caption of two lines") && c.what != std::string("a section's font") &&
            c.what != std::string("a picture") && c.what != std::string("a column more"))
            c.change(plain);
        QApplication::processEvents();
        EXPECT_EQ(header->sizeHint(), plain.horizontalHeader()->sizeHint()) << c.what;
        EXPECT_EQ(header->geometry(), plain.horizontalHeader()->geometry()) << c.what;
        EXPECT_EQ(kept.grab().toImage(), plain.grab().toImage()) << c.what;
    }
}

TEST_P(FormKitEngineTest, ActionLinksAndKeysDispatchTheirCodeWithTheRowId) {
    TSampleList w;
    w.show();
    w.LinkClicked("UPR", 5);
    EXPECT_EQ(w.CurrentId(), "R00006");

    // A real click on the first link of a row's action cell.
    const QRect cell = w.DBG->visualRect(w.Model->index(3, 3));
    ASSERT_TRUE(cell.isValid());
    const QPoint at = cell.topLeft() + QPoint(8, cell.height() / 2);
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(
            type, QPointF(at), w.DBG->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.DBG->viewport(), &e);
    }

    PressKey(w.DBG, Qt::Key_Return);  // browsing: Enter changes the row
    PressKey(w.DBG, Qt::Key_Delete);
    using A = std::pair<QString, QString>;
    EXPECT_EQ(
        w.actions,
        (QList<A>{{"UPR", "R00006"}, {"ZPR", "R00004"}, {"ZPR", "R00004"}, {"UPR", "R00004"}}));
    EXPECT_EQ(w.picks, 0);
    EXPECT_TRUE(w.isVisible());

    // A letter typed in the grid starts a search with it; where the list hides its search box
    // the letter stays the grid's.
    PressKey(w.DBG, Qt::Key_T, Qt::NoModifier, "t");
    EXPECT_EQ(w.Esz->text(), "t");
    EXPECT_TRUE(w.SearchPending());
    w.Esz->clear();
    w.ApplySearch();
    w.Esz->hide();
    w.DBG->setFocus();
    PressKey(w.DBG, Qt::Key_T, Qt::NoModifier, "t");
    EXPECT_EQ(w.Esz->text(), "");
    EXPECT_FALSE(w.SearchPending());
}

TEST_P(FormKitEngineTest, PickModeAnswersTheChosenIdAndCloses) {
    TSampleList w;
    w.PickMode = true;
    w.show();
    EXPECT_TRUE(w.Bwyb->isVisible());
    w.SelectRow(7);
    PressKey(w.DBG, Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.ChosenId, "R00008");
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.PickMode);  // the next caller sets it again

    // A "W" link chooses its row; Esc answers nothing.
    w.PickMode = true;
    w.show();
    EXPECT_TRUE(w.ChosenId.isEmpty());
    w.LinkClicked("WPR", 2);
    EXPECT_EQ(w.ChosenId, "R00003");
    w.PickMode = true;
    w.show();
    PressKey(w.DBG, Qt::Key_Escape);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_TRUE(w.ChosenId.isEmpty());
    EXPECT_EQ(w.picks, 2);

    // Opened for browsing, the choose button is hidden and Enter does not choose.
    w.show();
    EXPECT_FALSE(w.Bwyb->isVisible());
    PressKey(w.DBG, Qt::Key_Return);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.picks, 2);
}

TEST_P(FormKitEngineTest, RefreshKeepsTheCurrentRowById) {
    TSampleList w;
    w.show();
    ASSERT_TRUE(w.SelectId("R00250"));  // beyond the first page
    EXPECT_EQ(w.CurrentRow(), 249);

    ASSERT_EQ(1, InsertRow("probe", {{"ID", "R00000"}, {"Nazw", "Nowy"}, {"Il", 0}}));
    w.Refresh();
    EXPECT_EQ(w.CurrentId(), "R00250");
    EXPECT_EQ(w.CurrentRow(), 250);

    // Gone: the row that took its place.
    ASSERT_EQ(1, ExecSql("DELETE FROM " + Tab("probe") + " WHERE ID = ?", {"R00250"}));
    w.Refresh();
    EXPECT_EQ(w.CurrentRow(), 250);
    EXPECT_EQ(w.CurrentId(), "R00251");
}

// A reload with the cursor far down reads the first page and the page around the old place, not
// every page up to it; a list with a locator finds its row wherever it moved.
TEST_P(FormKitEngineTest, RefreshAtAFarRowReadsTwoPagesNotEveryPageUpToIt) {
    TSampleList w;
    w.show();
    ASSERT_TRUE(w.SelectId("R04000"));
    ASSERT_EQ(w.CurrentRow(), 3999);
    ASSERT_EQ(1, InsertRow("probe", {{"ID", "R00000"}, {"Nazw", "Nowy"}, {"Il", 0}}));
    w.Refresh();
    EXPECT_EQ(w.CurrentId(), "R04000");
    EXPECT_EQ(w.CurrentRow(), 4000);
    EXPECT_LE(w.Model->FetchCount(), 2) << "the first page and the page around the row";

    // Moved by more than half a page: the row at the same place, unless the list can locate it.
    ASSERT_EQ(1, ExecSql("DELETE FROM " + Tab("probe") + " WHERE ID < ?", {"R00100"}));
    w.Refresh();
    EXPECT_EQ(w.CurrentRow(), 4000);
    EXPECT_EQ(w.CurrentId(), "R04100");
    w.SelectRow(3900);
    ASSERT_EQ(w.CurrentId(), "R04000");
    int located = 0;
    SetFarRowLocator(&w, [&](const QString& id) {
        ++located;
        const qint64 before =
            QueryValue("SELECT COUNT(*) FROM " + Tab("probe") + " WHERE ID < ?", {id}).toLongLong();
        return w.Model->ShowPosition(before) >= 0 && w.Model->Id(int(before)) == id ? int(before) : -1;
    });
    ASSERT_EQ(1, ExecSql("DELETE FROM " + Tab("probe") + " WHERE ID < ?", {"R00300"}));
    w.Refresh();
    EXPECT_EQ(located, 1);
    EXPECT_EQ(w.CurrentId(), "R04000");
    EXPECT_EQ(w.CurrentRow(), 3700);
    EXPECT_LE(w.Model->FetchCount(), 2);
    SetFarRowLocator(&w, {});
}

// A list with a detail panel of its current row: the reloads of one replace its rows in place and
// its panel follows the window's signals, those of the other reset its grid and the panel follows
// the grid's current row and the model's reset, as the windows did before.
class TSampleListWithDetail final : public TSampleList {
public:
    QLabel* detail = new QLabel(this);
    int shows = 0;   // the panel shown anew
    int resets = 0;  // of the list's model

    explicit TSampleListWithDetail(bool inPlace) {
        Body->insertWidget(Body->count() - 1, detail);
        ReloadInPlace = inPlace;
        if (inPlace) {
            connect(this, &TListWindow::CurrentRowMoved, this, [this] { ShowDetail(); });
            connect(this, &TListWindow::RowsReplaced, this, [this] { ShowDetail(); });
        } else {
            connect(DBG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this] { ShowDetail(); });
            connect(Model, &QAbstractItemModel::modelReset, this, [this] { ShowDetail(); });
        }
        connect(Model, &QAbstractItemModel::modelReset, this, [this] { ++resets; });
    }
    void ShowDetail() {
        ++shows;
        const int row = CurrentRow();
        detail->setText(row < 0 ? QString("-") : Model->Id(row) + " " + Model->Row(row).Str("Nazw"));
    }
    // What the user sees of the list: the rows read, the current one, the selected ones, the
    // panel, the grid's rows and its scroll.
    QStringList Seen() const {
        QStringList ids;
        for (int r = 0; r < std::min(Model->rowCount(), 120); ++r) ids << Model->Id(r);
        return {ids.join(','),
                QString::number(Model->rowCount()),
                QString::number(CurrentRow()) + " " + CurrentId(),
                SelectedIds().join(','),
                detail->text(),
                QString::number(DBG->verticalHeader()->count()),
                QString::number(DBG->verticalScrollBar()->value())};
    }
};

// A reload replacing the list's rows in place leaves the user what a reset leaves: the rows, their
// order, the current row and its details, the selection, the scroll, after a key, a refresh after
// another station's write (a row added before the current one, the current one removed), a far
// row and a list that lost rows; the grid is not reset (but for the far row, whose first page it
// does not read), and the panel is shown once a reload.
TEST_P(FormKitEngineTest, AReloadInPlaceLeavesWhatAResetLeaves) {
    TSampleListWithDetail kept(true), reset(false);
    for (TSampleListWithDetail* w : {&kept, &reset}) {
        w->show();
        w->DBG->setFocus();
    }
    QApplication::processEvents();
    ASSERT_EQ(kept.Seen(), reset.Seen());
    const auto search = [](const QString& text) {
        return [text](TSampleListWithDetail& w) {
            w.Esz->setText(text);
            w.ApplySearch();
        };
    };
    const auto refresh = [](TSampleListWithDetail& w) { w.Refresh(); };
    const auto at = [](int row, std::function<void(TSampleListWithDetail&)> then) {
        return [row, then](TSampleListWithDetail& w) {
            w.SelectRow(row);
            then(w);
        };
    };
    struct Step {
        const char* what;
        std::function<void()> write;  // once, before the windows reload
        std::function<void(TSampleListWithDetail&)> act;
        int shows;            // by the in-place list: once a move, once a reload
        bool resets = false;  // the in-place list is reset too
    };
    const QList<Step> steps = {
        {"a key", {}, search("Śruba 1"), 1},
        {"the cursor down, another key", {}, at(5, search("Śruba 12")), 2},
        {"one row left", {}, search("Towar 4999"), 1},
        {"no row", {}, search("Nic"), 1},
        {"the search cleared", {}, search(""), 1},
        {"the cursor down, a reload", {}, at(57, refresh), 2},
        {"several rows selected, a reload",
         {},
         [](TSampleListWithDetail& w) {
             w.SelectRow(3);
             w.DBG->selectionModel()->select(
                 w.Model->index(6, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
             w.Refresh();
         },
         2},
        {"a row added before the current one",
         [] { ASSERT_EQ(1, InsertRow("probe", {{"ID", "R00000"}, {"Nazw", "Nowy"}, {"Il", 0}})); },
         at(20, refresh), 2},
        {"the current row removed",
         [] { ASSERT_EQ(1, ExecSql("DELETE FROM " + Tab("probe") + " WHERE ID = ?", {"R00020"})); },
         refresh, 1},
        {"the current row beyond the rows left", {}, at(90, search("Śruba 10")), 2},
        {"scrolled down, then a key",
         {},
         [](TSampleListWithDetail& w) {
             w.Esz->clear();
             w.ApplySearch();
             ASSERT_TRUE(w.SelectId("R00250"));
             w.Esz->setText("Towar 2");
             w.ApplySearch();
         },
         3},
        {"a far row, a reload",
         {},
         [](TSampleListWithDetail& w) {
             w.Esz->clear();
             w.ApplySearch();
             ASSERT_TRUE(w.SelectId("R04000"));
             w.Refresh();
         },
         3},
        {"a far row found by its locator",
         [] { ASSERT_EQ(1, ExecSql("DELETE FROM " + Tab("probe") + " WHERE ID < ?", {"R00100"})); },
         [](TSampleListWithDetail& w) {
             SetFarRowLocator(&w, [&w](const QString& id) {
                 const qint64 before =
                     QueryValue("SELECT COUNT(*) FROM " + Tab("probe") + " WHERE ID < ?", {id})
                         .toLongLong();
                 return w.Model->ShowPosition(before) >= 0 && w.Model->Id(int(before)) == id
                            ? int(before)
                            : -1;
             });
             w.Refresh();
             SetFarRowLocator(&w, {});
         },
         1, true},
        {"back to the first page", {}, search("Towar 1"), 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.write) step.write();
        if (HasFatalFailure()) return;
        kept.resets = kept.shows = reset.shows = 0;
        for (TSampleListWithDetail* w : {&kept, &reset}) {
            step.act(*w);
            QApplication::processEvents();
        }
        EXPECT_EQ(kept.Seen(), reset.Seen());
        EXPECT_EQ(kept.resets, step.resets ? 1 : 0);
        EXPECT_EQ(kept.shows, step.shows);
        EXPECT_LE(kept.shows, reset.shows);
    }
}


// What the marked list's rows answer besides their values: the rows a setting marks (by their
// IDs) and the day they are counted to.
QSet<QString> MarkedIds;
double DueDay = 0;

// A list reloaded in place whose rows take a colour from a setting and a text from the day.
class TMarkedList final : public TSampleList {
public:
    TMarkedList() {
        ReloadInPlace = true;
        QList<TColumn> columns = Model->Columns();
        columns.insert(3, {.field = "Il", .caption = "Termin", .width = 90,
                           .text = [](const TSqlRow& r) {
                               return r.Float("Il") < DueDay ? QString("po terminie")
                                                             : QString("w terminie");
                           }});
        SetColumns(columns);
        Model->RowBackground = [](const TSqlRow& r) {
            return MarkedIds.contains(r.Id()) ? QColor("#FFE0A0") : QColor();
        };
    }
};

// A list read back in place repaints only the rows that differ from what it shows: a row changed
// by another station, a row whose colour a setting changed, one whose text moves on with the
// day; a reload with the same rows repaints none. After every step (paged, keyed, read back, the
// setting changed, the day moved on, scrolled to rows marked meanwhile), at its paint and again
// after a whole repaint, every pixel of the window on the screen is that of the window made
// afresh at that moment, standing on the same row and scrolled alike; and of the rows shown,
// exactly those that differ were reported changed.
TEST_P(FormKitEngineTest, AListReadBackRepaintsOnlyTheRowsThatChanged) {
    MarkedIds.clear();
    DueDay = 0;
    TMarkedList kept;
    const auto search = [](const QString& text) {
        return [text](TMarkedList& w) {
            w.Esz->setText(text);
            w.ApplySearch();
        };
    };
    const auto refresh = [](TMarkedList& w) { w.Refresh(); };
    const QList<test::TRepaintStep<TMarkedList>> steps = {
        {"read back with the same rows", {}, refresh, QList<int>{}},
        {"a row changed by another station",
         [] {
             ASSERT_EQ(1, ExecSql("UPDATE " + Tab("probe") + " SET Nazw = ? WHERE ID = ?",
                                  {"Zmieniony", "R00003"}));
         },
         refresh, QList<int>{2}},
        {"rows marked by a setting, some shown and some not",
         [] { MarkedIds = {"R00004", "R00005", "R00007", "R00061", "R00062", "R00090"}; },
         refresh, QList<int>{3, 4, 6}},
        {"the day moved on", [] { DueDay = 7; }, refresh, QList<int>{0, 1, 2, 3}},
        {"the day and the setting again, the same rows", {}, refresh, QList<int>{}},
        {"scrolled to the rows marked meanwhile",
         {},
         [](TMarkedList& w) { w.DBG->scrollTo(w.Model->index(62, 0), QAbstractItemView::PositionAtTop); },
         std::nullopt},
        {"paged: a row of the second page, read back",
         [] { MarkedIds = {"R00150", "R00152"}; },
         [](TMarkedList& w) {
             ASSERT_TRUE(w.SelectId("R00151"));
             w.Refresh();
         },
         std::nullopt},
        {"keyed, from the top", {},
         [](TMarkedList& w) {
             w.SelectRow(0);
             w.Esz->setText("Towar 1");
             w.ApplySearch();
         },
         std::nullopt},
        {"another key, the same rows", {}, search("TOWAR 1"), QList<int>{}},
        {"the search cleared", [] { DueDay = 30; }, search(""), std::nullopt},
    };
    test::ExpectRepaintsOfChangedRows<TMarkedList>(kept, [&kept](TMarkedList& fresh) {
        fresh.Esz->setText(kept.Esz->text());
        fresh.ApplySearch();
    }, steps);
}

// The cells of a list's rows the model reports changed, each report as row, first and last column.
class TReportedCells {
public:
    explicit TReportedCells(QAbstractItemModel* model) {
        QObject::connect(model, &QAbstractItemModel::dataChanged, &context_,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             for (int r = from.row(); r <= to.row(); ++r)
                                 ranges << QList<int>{r, from.column(), to.column()};
                         });
    }
    QList<QList<int>> ranges;

private:
    QObject context_;
};

// A row another station changed, read back in place, repaints the cells whose texts changed and
// leaves the row's other cells as they are painted: a name, an amount (its due-day text the same),
// both side by side. Every pixel that of the list made afresh.
TEST_P(FormKitEngineTest, AListReadBackRepaintsOnlyTheCellsThatChanged) {
    MarkedIds.clear();
    DueDay = 0;
    TMarkedList kept;
    TReportedCells reported(kept.Model);
    const auto change = [](const char* id, const QString& set, const QVariantList& values) {
        return [=] {
            QVariantList params = values;
            params << QString(id);
            ASSERT_EQ(1, ExecSql("UPDATE " + Tab("probe") + " SET " + set + " WHERE ID = ?", params));
        };
    };
    const auto refreshReporting = [&reported](const QList<QList<int>>& cells) {
        return [&reported, cells](TMarkedList& w) {
            reported.ranges.clear();
            w.Refresh();
            EXPECT_EQ(reported.ranges, cells);
        };
    };
    test::ExpectRepaintsOfChangedRows<TMarkedList>(kept, [](TMarkedList&) {}, {
        {"the name", change("R00003", "Nazw = ?", {"Zmieniony"}),
         refreshReporting({{2, 1, 1}}), QList<int>{2}},
        {"the amount, its due-day text the same", change("R00004", "Il = ?", {2.25}),
         refreshReporting({{3, 2, 2}}), QList<int>{3}},
        {"the name and the amount", change("R00006", "Nazw = ?, Il = ?", {"Inny", 1.0}),
         refreshReporting({{5, 1, 2}}), QList<int>{5}},
        {"read back with the same rows", {}, refreshReporting({}), QList<int>{}},
    });
}

// A list read back in place with the same rows, standing on a row in full view, repaints nothing
// of its grid.
TEST_P(FormKitEngineTest, AListReadBackWithTheSameRowsRepaintsNothingOfItsGrid) {
    TMarkedList w;
    w.show();
    ASSERT_TRUE(test::WaitFor([&w] { return w.isActiveWindow(); }));
    w.SelectRow(4);
    QApplication::processEvents();
    struct TPaints : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    } paints;
    w.DBG->viewport()->installEventFilter(&paints);
    for (int i = 0; i < 2; ++i) {
        w.Refresh();
        QApplication::processEvents();
    }
    w.DBG->viewport()->removeEventFilter(&paints);
    EXPECT_EQ(paints.n, 0);
    EXPECT_EQ(w.CurrentRow(), 4);
}

// A list read back in place standing below the first screenful of its first page (whose rest a
// reload reads when shown), or on its second page (which a reload reads again to find its row),
// repaints only the rows that changed there: none with the same rows, the one another station
// changed; every pixel that of the list made afresh.
TEST_P(FormKitEngineTest, AListReadBackBelowItsFirstScreenfulRepaintsOnlyTheRowsThatChanged) {
    MarkedIds.clear();
    DueDay = 0;
    TMarkedList kept;
    const auto refresh = [](TMarkedList& w) { w.Refresh(); };
    test::ExpectRepaintsOfChangedRows<TMarkedList>(kept, [](TMarkedList&) {}, {
        {"scrolled below the first screenful",
         {},
         [](TMarkedList& w) {
             w.SelectRow(75);
             w.DBG->scrollTo(w.Model->index(60, 0), QAbstractItemView::PositionAtTop);
         },
         std::nullopt},
        {"read back there with the same rows", {}, refresh, QList<int>{}},
        {"a row changed there by another station",
         [] {
             ASSERT_EQ(1, ExecSql("UPDATE " + Tab("probe") + " SET Nazw = ? WHERE ID = ?",
                                  {"Zmieniony", "R00065"}));
         },
         refresh, QList<int>{64}},
        {"a row of the second page", {},
         [](TMarkedList& w) { ASSERT_TRUE(w.SelectId("R00151")); }, std::nullopt},
        {"read back on the second page with the same rows", {}, refresh, QList<int>{}},
        {"a row changed there by another station",
         [] {
             ASSERT_EQ(1, ExecSql("UPDATE " + Tab("probe") + " SET Nazw = ? WHERE ID = ?",
                                  {"Zmieniony", "R00152"}));
         },
         refresh, QList<int>{151}},
    });
}

// The regions a widget paints, joined, while one of these watches it.
class TPaintedRegion final : public QObject {
public:
    explicit TPaintedRegion(QWidget* w) { w->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// A list read back in place with fewer or more rows repaints the rows that went or came (its grid
// from the first of them down) and the cells that changed, and leaves its other rows as they are
// painted: the last row removed by another station, a row added at the end, a row changed and the
// last two removed. Every pixel that of the list made afresh, there and with rows added past the
// screen and removed again (its scroll bar shown and hidden: the grid resized, painted whole).
TEST_P(FormKitEngineTest, AListReadBackWithFewerOrMoreRowsRepaintsOnlyWhatChanged) {
    MarkedIds.clear();
    DueDay = 0;
    TMarkedList kept;
    kept.resize(700, 640);  // the list's ten rows in view, no scroll bar
    kept.Esz->setText("Towar 123");
    TPaintedRegion painted(kept.DBG->viewport());
    // The rows above the first one that went or came painted only where they changed, the grid
    // from there down painted whole.
    const auto readBack = [&painted](int firstMoved, const QList<int>& changed) {
        return [&painted, firstMoved, changed](TMarkedList& w) {
            painted.region = {};
            const int width = w.DBG->viewport()->width();  // before its scroll bar comes or goes
            w.Refresh();
            QApplication::processEvents();
            const QRect port = w.DBG->viewport()->rect();
            for (int r = 0; r < firstMoved; ++r)
                EXPECT_EQ(painted.region.intersects(
                              QRect(0, w.DBG->rowViewportPosition(r), width, w.DBG->rowHeight(r))),
                          changed.contains(r))
                    << "row " << r;
            const int rows = w.Model->rowCount();
            const int below = firstMoved < rows ? w.DBG->rowViewportPosition(firstMoved)
                                                : w.DBG->rowViewportPosition(rows - 1) + w.DBG->rowHeight(rows - 1);
            EXPECT_TRUE((QRegion(port.adjusted(0, below, 0, 0)) - painted.region).isEmpty());
        };
    };
    const auto refresh = [](TMarkedList& w) { w.Refresh(); };
    const auto remove = [](const QStringList& ids) {
        return [ids] {
            for (const QString& id : ids) ASSERT_EQ(1, ExecSql("DELETE FROM " + Tab("probe") + " WHERE ID = ?", {id}));
        };
    };
    test::ExpectRepaintsOfChangedRows<TMarkedList>(kept, [](TMarkedList& fresh) {
        fresh.resize(700, 640);
        fresh.Esz->setText("Towar 123");
    }, {
        {"the last row removed by another station", remove({"R01239"}), readBack(9, {}), QList<int>{}},
        {"a row added at the end",
         [] { ASSERT_EQ(1, InsertRow("probe", {{"ID", "R09999"}, {"Nazw", "Towar 123 nowy"}, {"Il", 4.5}})); },
         readBack(9, {}), QList<int>{}},
        {"a row changed and the last two removed",
         [&remove] {
             ASSERT_EQ(1, ExecSql("UPDATE " + Tab("probe") + " SET Nazw = ? WHERE ID = ?",
                                  {"Towar 123 zmieniony", "R00123"}));
             remove({"R09999", "R01238"})();
         },
         readBack(8, {0}), QList<int>{0}},
        {"forty rows added past the screen, the scroll bar shown",
         [] {
             for (int i = 0; i < 40; ++i)
                 ASSERT_EQ(1, InsertRow("probe", {{"ID", QString("R099%1").arg(i, 2, 10, QChar('0'))},
                                                  {"Nazw", QString("Towar 123 x%1").arg(i)}, {"Il", 1.0}}));
         },
         refresh, QList<int>{}},
        {"the forty removed again, the scroll bar hidden",
         [&kept] {
             EXPECT_TRUE(kept.DBG->verticalScrollBar()->isVisible());
             ASSERT_EQ(1, ExecSql("DELETE FROM " + Tab("probe") + " WHERE ID >= ?", {QString("R09900")}));
             EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("probe") + " WHERE ID >= ?", {QString("R09900")}).toInt(), 0);
         },
         refresh, QList<int>{}},
    });
    EXPECT_FALSE(kept.DBG->verticalScrollBar()->isVisible());
}

// The colours of a list's rows asked while its window is being shown, counted.
int ColoursAskedAtShow = 0;

// A list reloaded in place whose rows take a colour from a setting.
class TReopenedList final : public TSampleList {
public:
    TReopenedList() {
        ReloadInPlace = true;
        Model->RowBackground = [this](const TSqlRow& r) {
            if (showing_) ++ColoursAskedAtShow;
            return MarkedIds.contains(r.Id()) ? QColor("#FFE0A0") : QColor();
        };
    }

protected:
    void FormShow() override {
        showing_ = true;
        TSampleList::FormShow();
        showing_ = false;
    }

private:
    bool showing_ = false;
};

// A list opened again (hidden and shown, its window painted whole) reads its rows back without
// asking what each row shown before answers: every row is reported changed, as at its first
// opening. Once painted, a read-back repaints only the rows that changed. Every pixel that of the
// list made afresh.
TEST_P(FormKitEngineTest, AListOpenedAgainReadsItsRowsWithoutComparingThem) {
    MarkedIds = {"R00002", "R00045"};
    TReopenedList kept;
    const auto reopen = [](TReopenedList& w) {
        w.hide();
        ColoursAskedAtShow = 0;
        w.show();
        EXPECT_EQ(ColoursAskedAtShow, 0);
        // Hidden and shown at once, the window is still the platform's focus window, which does
        // not make it active again.
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(test::WaitFor([&w] { return w.isActiveWindow(); }));
    };
    const auto refresh = [](TReopenedList& w) { w.Refresh(); };
    QList<int> everyRow;
    for (int r = 0; r < 100; ++r) everyRow << r;
    const auto changeRow = [](const char* id) {
        return [id] {
            ASSERT_EQ(1, ExecSql("UPDATE " + Tab("probe") + " SET Nazw = ? WHERE ID = ?",
                                 {"Zmieniony " + QString(id), QString(id)}));
        };
    };
    test::ExpectRepaintsOfChangedRows<TReopenedList>(kept, [](TReopenedList&) {}, {
        {"opened again with the same rows", {}, reopen, everyRow},
        {"read back once painted, the same rows", {}, refresh, QList<int>{}},
        {"opened again, a row changed by another station", changeRow("R00003"), reopen, everyRow},
        {"read back, a row changed by another station", changeRow("R00005"), refresh,
         QList<int>{4}},
        {"below the first screenful", {},
         [](TReopenedList& w) {
             w.SelectRow(50);
             w.DBG->scrollTo(w.Model->index(40, 0), QAbstractItemView::PositionAtTop);
         },
         std::nullopt},
        {"opened again there", changeRow("R00046"), reopen, everyRow},
        {"read back there, a row changed by another station", changeRow("R00047"), refresh,
         QList<int>{46}},
    });
}

TEST_P(FormKitEngineTest, ExportTakesEveryRowOfTheQueryAsShown) {
    TSampleList w;
    w.show();
    w.Esz->setText("śruba 4");
    w.ApplySearch();
    TExportTable got;
    QString file;
    ListExporter = [&](const TExportTable& t, const QString& f) {
        got = t;
        file = f;
    };
    w.ExportClick();
    ListExporter = nullptr;
    EXPECT_EQ(file, "Probe.xls");
    EXPECT_EQ(got.captions, (QStringList{"Kod", "Nazwa", "Ilość"}));  // no action column
    ASSERT_EQ(got.rows.size(), 111);  // "Śruba 40", "Śruba 400".."Śruba 490", "Śruba 4000"..
    EXPECT_EQ(got.rows.first(), (QStringList{"R00040", "Śruba 40", "60,00"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, FormKitEngineTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
