// The kept pictures of a window's widgets: what the screen shows of a window shown again, and the
// widgets drawn anew at each showing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionComplex>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "core/forms/KeptLooks.h"
#include "core/forms/LinkLabel.h"

namespace trovela {
namespace {

// What the screen shows of a window shown; it is hidden again after.
QImage ShownAndHidden(QWidget& window) {
    window.show();
    for (int i = 0; i < 6; ++i) QApplication::processEvents();
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(
        QImage::Format_RGB32);
    window.hide();
    QApplication::processEvents();
    return shown;
}

// A window shown again for every document, as the editors are: a heading and a button on its
// ground, tabs whose first page holds a group box of fields and one of a client holding tabs of
// their own, whose page holds a group box of a note.
struct Dialog {
    QWidget window;
    QLabel* heading;
    QPushButton* button;
    QTabWidget* tabs;
    QGroupBox* document;
    QLabel* number;
    QLineEdit* field;
    QCheckBox* check;
    QGroupBox* client;
    QTabWidget* inner;
    QGroupBox* note;
    TLinkLabel* links;
    QPlainTextEdit* text;

    // Watched for kept pictures as the editors watch theirs (its showings covered or not), or
    // not at all.
    explicit Dialog(bool kept, bool covered = false) {
        auto* root = new QVBoxLayout(&window);
        heading = new QLabel("Korekta faktury", &window);
        root->addWidget(heading);
        tabs = new QTabWidget(&window);
        auto* page = new QWidget(tabs);
        tabs->addTab(page, "Nagłówek");
        tabs->addTab(new QWidget(tabs), "Pozycje");
        root->addWidget(tabs, 1);
        auto* columns = new QHBoxLayout(page);
        document = new QGroupBox(" Korygowany dokument ", page);
        auto* d = new QGridLayout(document);
        number = new QLabel("Nr", document);
        field = new QLineEdit("FV/1/2024", document);
        check = new QCheckBox("Uznajemy", document);
        d->addWidget(number, 0, 0);
        d->addWidget(field, 0, 1);
        d->addWidget(check, 1, 0, 1, 2);
        d->setRowStretch(2, 1);
        columns->addWidget(document);
        client = new QGroupBox(" Klient ", page);
        auto* c = new QVBoxLayout(client);
        inner = new QTabWidget(client);
        auto* payer = new QWidget(inner);
        inner->addTab(payer, " Płatnik ");
        inner->addTab(new QWidget(inner), " Odbiorca ");
        c->addWidget(inner);
        auto* p = new QVBoxLayout(payer);
        note = new QGroupBox("Notatka o kliencie", payer);
        auto* n = new QVBoxLayout(note);
        links = new TLinkLabel(HtmlLink("R", "wczytaj") + " &nbsp; " + HtmlLink("W", "zapisz"), note);
        text = new QPlainTextEdit(note);
        n->addWidget(links);
        n->addWidget(text);
        p->addWidget(note);
        columns->addWidget(client);
        button = new QPushButton("F12 - Zapisz", &window);
        root->addWidget(button);
        window.resize(640, 420);
        if (!kept) return;
        auto* looks = new TKeptLooks(&window);
        looks->WatchChildren(&window);
        for (QTabWidget* t : window.findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i) looks->WatchChildren(t->widget(i));
        for (QGroupBox* box : window.findChildren<QGroupBox*>()) looks->WatchChildren(box);
        looks->WatchWindow();
        if (covered) looks->CoverShowings();
    }

    // What the screen shows of the window while it is shown.
    QImage Screen() {
        for (int i = 0; i < 6; ++i) QApplication::processEvents();
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(
            QImage::Format_RGB32);
    }

    // What the screen shows of the window shown (it is hidden again after).
    QImage Shown() { return ShownAndHidden(window); }
};

// The smallest rectangle holding every pixel that differs between two pictures of a size.
QRect Differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return QRect(QPoint(), a.size().expandedTo(b.size()));
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    return box;
}
std::string Text(const QRect& r) {
    return r.isNull() ? std::string("none")
                      : QString("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
}

// Counts the group boxes it draws.
class BoxDraws final : public QProxyStyle {
  public:
    BoxDraws() : QProxyStyle(QStyleFactory::create("Fusion")) {}
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        if (control == CC_GroupBox) ++n;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    mutable int n = 0;
};

// From the second showing on, a window shown again that looks as before draws none of its group
// boxes, the one on tabs of a group box on tabs too: each is copied from its picture, drawn at the
// second showing over those of the widgets it stands on. Its screen is a window's made anew.
TEST(KeptLooksTest, GroupBoxesOnTabsOfGroupBoxesAreCopiedFromTheSecondShowing) {
    for (const bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "covered" : "not covered");
        Dialog kept(true, covered);
        Dialog fresh(false);
        BoxDraws draws;
        for (Dialog* d : {&kept, &fresh})
            for (QGroupBox* box : d->window.findChildren<QGroupBox*>()) box->setStyle(&draws);
        const QImage expected = fresh.Shown();
        QList<int> drawn;
        for (int showing = 1; showing <= 4; ++showing) {
            draws.n = 0;
            EXPECT_EQ(Text(Differing(kept.Shown(), expected)), "none") << "showing " << showing;
            drawn << draws.n;
        }
        EXPECT_GE(drawn[0], 3);
        EXPECT_EQ(drawn[2], 0);
        EXPECT_EQ(drawn[3], 0);
    }
}

// A window whose showings are covered shows at each showing what a window made anew shows, and a
// widget changed while the window is shown (a text, a switch, a field's text, the heading, a box
// disabled, the window's size) paints itself at once, over nothing left of the showing.
TEST(KeptLooksTest, AWidgetChangedWhileACoveredWindowIsShownShowsTheChange) {
    Dialog kept(true, true);
    const QList<std::pair<const char*, std::function<void(Dialog&)>>> changes = {
        {"a label's text", [](Dialog& d) { d.number->setText("Numer"); }},
        {"a switch", [](Dialog& d) { d.check->setChecked(true); }},
        {"a field's text", [](Dialog& d) { d.field->setText("FV/1/2024/A"); }},
        {"the heading", [](Dialog& d) { d.heading->setText("Korekta faktury zaliczkowej"); }},
        {"a box disabled", [](Dialog& d) { d.document->setEnabled(false); }},
        {"a size", [](Dialog& d) { d.window.resize(700, 460); }},
    };
    Dialog fresh(false);
    const QImage expected = fresh.Shown();
    for (int showing = 1; showing <= 4; ++showing) {
        kept.window.show();
        EXPECT_EQ(Text(Differing(kept.Screen(), expected)), "none") << "showing " << showing;
        if (showing < 4) kept.window.hide();
    }
    fresh.window.show();
    for (const auto& [what, change] : changes) {
        change(kept);
        change(fresh);
        EXPECT_EQ(Text(Differing(kept.Screen(), fresh.Screen())), "none") << what;
    }
}

// A window shown again after each change of its widgets shows what a window made anew with the
// same changes shows, at the showing after the change (its widgets changed paint themselves, the
// others copied) and at the one after it (the changed ones copied too): a text (one wider than its
// field, and back), a title, a font,
// a palette, the window's size, a box disabled, another style, a label's margins and the colour
// role of its text, a switch and a field painting itself hidden and shown again, and a text back
// to the one before; with its showings covered or not.
TEST(KeptLooksTest, AWindowShownAgainAfterEachChangeShowsWhatAWindowMadeAnewShows) {
    QFont big = QApplication::font();
    big.setPointSize(big.pointSize() + 3);
    const std::unique_ptr<QStyle> windows(QStyleFactory::create("Windows"));
    const QList<std::pair<const char*, std::function<void(Dialog&)>>> changes = {
        {"as made", [](Dialog&) {}},
        {"a label's text", [](Dialog& d) { d.number->setText("Numer"); }},
        {"a field's text", [](Dialog& d) { d.field->setText("FV/2/2024"); }},
        {"a field's text wider than the field",
         [](Dialog& d) { d.field->setText("FV/2/2024 " + QString(80, QChar(0x0141))); }},
        {"the wide field hidden", [](Dialog& d) { d.field->hide(); }},
        {"the field shown again", [](Dialog& d) { d.field->show(); }},
        {"a field's text back", [](Dialog& d) { d.field->setText("FV/2/2024"); }},
        {"a switch", [](Dialog& d) { d.check->setChecked(true); }},
        {"a title", [](Dialog& d) { d.note->setTitle("Notatka o płatniku"); }},
        {"the links", [](Dialog& d) { d.links->setText(HtmlLink("R", "wczytaj ponownie")); }},
        {"a font", [&](Dialog& d) { d.document->setFont(big); }},
        {"a palette",
         [](Dialog& d) {
             QPalette p = d.client->palette();
             p.setColor(QPalette::WindowText, Qt::darkRed);
             p.setColor(QPalette::Window, QColor(0xE0, 0xF0, 0xE0));
             d.client->setPalette(p);
         }},
        {"the window's ground",
         [](Dialog& d) {
             QPalette p = d.window.palette();
             p.setColor(QPalette::Window, QColor(0xF0, 0xE8, 0xD8));
             d.window.setPalette(p);
         }},
        {"a size", [](Dialog& d) { d.window.resize(700, 460); }},
        {"a box disabled", [](Dialog& d) { d.document->setEnabled(false); }},
        {"another style", [&](Dialog& d) { d.client->setStyle(windows.get()); }},
        {"a label's margins", [](Dialog& d) { d.number->setContentsMargins(0, 6, 0, 0); }},
        {"a label's colour role", [](Dialog& d) { d.heading->setForegroundRole(QPalette::Highlight); }},
        {"a switch hidden", [](Dialog& d) { d.check->hide(); }},
        {"a text back", [](Dialog& d) { d.number->setText("Nr"); }},
        {"the switch shown again", [](Dialog& d) { d.check->show(); }},
        {"a box enabled again", [](Dialog& d) { d.document->setEnabled(true); }},
    };
    for (const bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "covered" : "not covered");
        Dialog kept(true, covered);
        for (int i = 0; i < changes.size(); ++i) {
            Dialog fresh(false);
            for (int j = 0; j <= i; ++j) changes[j].second(fresh);
            changes[i].second(kept);
            const QImage expected = fresh.Shown();
            for (int showing = 1; showing <= 2; ++showing)
                EXPECT_EQ(Text(Differing(kept.Shown(), expected)), "none")
                    << changes[i].first << ", showing " << showing;
        }
    }
}

// Widgets standing on the window's ground or on a group box through widgets that paint nothing,
// watched or not (holders of a widget's sizes, as a dialog's totals and the group box of them
// stand in theirs): shown again as they were, they are copied (from the fourth showing the style
// draws none of them, no group box and no text: the window is shown active, then not, and the
// pictures of both looks are drawn by the third) and the window shows what a window made anew
// shows, its showings covered or not; a total given a new text paints itself, and is copied again
// from the fourth showing with it.
TEST(KeptLooksTest, WidgetsStandingInHoldersThatPaintNothingAreCopied) {
    // Paints nothing; its one widget fills it, its sizes the widget's.
    class Holder final : public QWidget {
      public:
        explicit Holder(QWidget* parent) : QWidget(parent) {}
        QWidget* held = nullptr;
        QSize sizeHint() const override { return held->sizeHint(); }
        QSize minimumSizeHint() const override { return held->minimumSizeHint(); }

      protected:
        void resizeEvent(QResizeEvent*) override { held->setGeometry(rect()); }
    };
    // Counts the group boxes and the texts it draws.
    class Draws final : public QProxyStyle {
      public:
        Draws() : QProxyStyle(QStyleFactory::create("Fusion")) {}
        void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                QPainter* painter, const QWidget* widget) const override {
            if (control == CC_GroupBox) ++n;
            QProxyStyle::drawComplexControl(control, option, painter, widget);
        }
        void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal,
                          bool enabled, const QString& text,
                          QPalette::ColorRole role) const override {
            ++n;
            QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, role);
        }
        mutable int n = 0;
    };
    struct Held {
        QWidget window;
        QLabel* total;
        Held(bool kept, bool covered, Draws* draws) {
            auto* root = new QVBoxLayout(&window);
            root->addWidget(new QLabel("Pozycja korekty", &window));
            auto* outer = new Holder(&window);
            auto* box = new QGroupBox(" Różnica po korekcie ", outer);
            outer->held = box;
            root->addWidget(outer);
            auto* row = new QHBoxLayout(box);
            row->addWidget(new QLabel("Wartość Netto", box));
            auto* inner = new Holder(box);
            total = new QLabel("-12,30", inner);
            inner->held = total;
            row->addWidget(inner);
            root->addWidget(new QPushButton("F12 - Zapisz", &window));
            root->addStretch();
            window.resize(360, 200);
            for (QWidget* w : window.findChildren<QWidget*>()) w->setStyle(draws);
            if (!kept) return;
            auto* looks = new TKeptLooks(&window);
            looks->WatchChildren(&window);
            looks->WatchChildren(outer);
            looks->WatchChildren(box);
            looks->Watch(total);
            looks->WatchWindow();
            if (covered) looks->CoverShowings();
        }
    };
    for (const bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "covered" : "not covered");
        Draws draws;
        Held kept(true, covered, &draws);
        Held made(false, false, &draws);
        const QImage expectedFirst = ShownAndHidden(made.window);
        for (int showing = 1; showing <= 5; ++showing) {
            draws.n = 0;
            EXPECT_EQ(Text(Differing(ShownAndHidden(kept.window), expectedFirst)), "none")
                << "showing " << showing;
            if (showing >= 4) EXPECT_EQ(draws.n, 0) << "showing " << showing;
        }
        kept.total->setText("-1 234,56");
        Held fresh(false, false, &draws);
        fresh.total->setText("-1 234,56");
        const QImage expected = ShownAndHidden(fresh.window);
        for (int showing = 1; showing <= 4; ++showing) {
            draws.n = 0;
            EXPECT_EQ(Text(Differing(ShownAndHidden(kept.window), expected)), "none")
                << "new total, showing " << showing;
            if (showing == 1) EXPECT_GT(draws.n, 0);
            if (showing == 4) EXPECT_EQ(draws.n, 0);
        }
    }
}

// A box of text longer than it shows, in a window whose showings are covered, its scroll bar
// watched: shown again as it was, the scroll bar is copied (from the fourth showing it receives no
// paint: the window is shown active, then not, and the pictures of both looks are drawn by the
// third); shown after its text is scrolled, to its end, shortened and back, the window shows what a
// window made anew with the same text and scroll shows, at the showing after the change and at
// the one after it.
TEST(KeptLooksTest, AScrollBarShownAgainIsCopiedAndShowsEachScroll) {
    struct Box {
        QWidget window;
        QPlainTextEdit* text;
        explicit Box(bool kept) {
            auto* column = new QVBoxLayout(&window);
            column->addWidget(new QLabel("Historia", &window));
            text = new QPlainTextEdit(&window);
            QStringList lines;
            for (int i = 1; i <= 40; ++i) lines << QString("FV/%1/2024  12,%2").arg(i).arg(i % 100, 2, 10, QChar('0'));
            text->setPlainText(lines.join('\n'));
            // Read, not typed in: no cursor blinks in it.
            text->setFocusPolicy(Qt::NoFocus);
            column->addWidget(text);
            window.resize(300, 240);
            if (!kept) return;
            auto* looks = new TKeptLooks(&window);
            looks->WatchChildren(&window);
            looks->Watch(text->verticalScrollBar());
            looks->WatchWindow();
            looks->CoverShowings();
        }
        QImage Shown() { return ShownAndHidden(window); }
    };
    struct Paints : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    } paints;
    Box kept(true);
    kept.text->verticalScrollBar()->installEventFilter(&paints);
    const QImage made = Box(false).Shown();
    for (int showing = 1; showing <= 5; ++showing) {
        paints.n = 0;
        EXPECT_EQ(Text(Differing(kept.Shown(), made)), "none") << "showing " << showing;
        if (showing >= 4) EXPECT_EQ(paints.n, 0) << "showing " << showing;
    }
    const QList<std::pair<const char*, std::function<void(Box&)>>> changes = {
        {"scrolled", [](Box& b) { b.text->verticalScrollBar()->setValue(10); }},
        {"to its end", [](Box& b) {
             b.text->verticalScrollBar()->setValue(b.text->verticalScrollBar()->maximum());
         }},
        {"shortened", [](Box& b) {
             QStringList lines;
             for (int i = 1; i <= 14; ++i) lines << QString("FV/%1/2024").arg(i);
             b.text->setPlainText(lines.join('\n'));
         }},
        {"back to the top", [](Box& b) { b.text->verticalScrollBar()->setValue(0); }},
    };
    for (int i = 0; i < changes.size(); ++i) {
        Box fresh(false);
        for (int j = 0; j <= i; ++j) changes[j].second(fresh);
        changes[i].second(kept);
        ASSERT_TRUE(fresh.text->verticalScrollBar()->maximum() > 0) << changes[i].first;
        const QImage expected = fresh.Shown();
        for (int showing = 1; showing <= 2; ++showing)
            EXPECT_EQ(Text(Differing(kept.Shown(), expected)), "none")
                << changes[i].first << ", showing " << showing;
    }
}

// Tabs wider than their window show their scroll arrows, which stand on the tabs: shown again as
// they were, the arrows are copied (from the fourth showing the style draws neither: the window is
// shown active, then not, and the pictures of both looks are drawn by the third), and the window
// shows what a window made anew shows, its showings covered or not; the tabs scrolled to the last
// (the left arrow enabled, the right one not) and back, the window shows what a window made anew
// with the same tab shows, at the showing after the change and at the one after it.
TEST(KeptLooksTest, TheTabsScrollArrowsShownAgainAreCopied) {
    struct Tabs {
        QWidget window;
        QTabWidget* tabs;
        Tabs(bool kept, bool covered) {
            auto* column = new QVBoxLayout(&window);
            column->addWidget(new QLabel("Pozycja", &window));
            tabs = new QTabWidget(&window);
            for (const char* caption : {" Ceny ", " Numery seryjne ", " Transport ", " Nieruchomości ",
                                        " Zwierzęta ", " Uwagi "})
                tabs->addTab(new QWidget(tabs), caption);
            tabs->tabBar()->setUsesScrollButtons(true);
            column->addWidget(tabs);
            window.resize(220, 160);
            if (!kept) return;
            auto* looks = new TKeptLooks(&window);
            looks->WatchChildren(&window);
            looks->Watch(tabs->tabBar());
            looks->WatchChildren(tabs->tabBar());
            looks->WatchWindow();
            if (covered) looks->CoverShowings();
        }
        QList<QToolButton*> Arrows() const {
            return tabs->tabBar()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
        }
    };
    // Counts the tool buttons it draws.
    class ArrowDraws final : public QProxyStyle {
      public:
        ArrowDraws() : QProxyStyle(QStyleFactory::create("Fusion")) {}
        void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                QPainter* painter, const QWidget* widget) const override {
            if (control == CC_ToolButton) ++n;
            QProxyStyle::drawComplexControl(control, option, painter, widget);
        }
        mutable int n = 0;
    };
    for (const bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "covered" : "not covered");
        ArrowDraws draws;
        Tabs kept(true, covered);
        Tabs made(false, false);
        for (Tabs* t : {&kept, &made})
            for (QToolButton* arrow : t->Arrows()) arrow->setStyle(&draws);
        const QImage expected = ShownAndHidden(made.window);
        ASSERT_EQ(kept.Arrows().size(), 2);
        for (int showing = 1; showing <= 5; ++showing) {
            draws.n = 0;
            EXPECT_EQ(Text(Differing(ShownAndHidden(kept.window), expected)), "none")
                << "showing " << showing;
            // The tabs do not fit: both arrows are shown.
            for (QToolButton* arrow : kept.Arrows()) EXPECT_FALSE(arrow->isHidden());
            if (showing >= 4) {
                EXPECT_EQ(draws.n, 0) << "showing " << showing;
            }
        }
        for (const int tab : {5, 0}) {
            kept.tabs->setCurrentIndex(tab);
            Tabs fresh(false, false);
            for (QToolButton* arrow : fresh.Arrows()) arrow->setStyle(&draws);
            fresh.tabs->setCurrentIndex(tab);
            const QImage shown = ShownAndHidden(fresh.window);
            for (int showing = 1; showing <= 2; ++showing)
                EXPECT_EQ(Text(Differing(ShownAndHidden(kept.window), shown)), "none")
                    << "tab " << tab << ", showing " << showing;
        }
    }
}

}  // namespace
}  // namespace trovela
