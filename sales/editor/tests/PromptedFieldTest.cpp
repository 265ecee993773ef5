// The prompted entry field shows what a plain field with the same placeholder shows: the prompt
// in its colour at its place while the field is empty, with and without the focus (the cursor over
// it), after a text typed and erased, narrowed so that the prompt is cut, in another font, with
// margins, aligned otherwise, in another colour, without a frame, over a style sheet's ground,
// disabled, and once an input method composes in it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPalette>
#include <QKeyEvent>
#include <QScreen>
#include <functional>
#include <optional>

#include "sales/editor/PromptedField.h"

namespace trovela {
namespace {

const QString kPrompt = "Kod towaru, usługi";

void Key(QWidget* w, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// What the field's window holds on the screen once its paints are done.
QImage OnScreen(QWidget* w) {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return w->screen()->grabWindow(w->window()->winId()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

struct Pair {
    QWidget plainWindow, promptedWindow;
    QLineEdit* plain = new QLineEdit(&plainWindow);
    TPromptedField* prompted = new TPromptedField(&promptedWindow);
    // Where the focus goes when the field is not to have it.
    QLineEdit* plainElsewhere = new QLineEdit(&plainWindow);
    QLineEdit* promptedElsewhere = new QLineEdit(&promptedWindow);
    Pair() {
        plain->setPlaceholderText(kPrompt);
        prompted->SetPrompt(kPrompt);
        for (QWidget* w : {&plainWindow, &promptedWindow}) w->resize(220, 70);
        for (QLineEdit* e : {plainElsewhere, promptedElsewhere}) e->setGeometry(10, 40, 180, 24);
        for (QLineEdit* e : {plain, static_cast<QLineEdit*>(prompted)}) e->setGeometry(10, 8, 180, 24);
        plainWindow.show();
        promptedWindow.show();
    }
    void Both(const std::function<void(QLineEdit*)>& step) {
        step(plain);
        step(prompted);
    }
    // Each field as its window shows it and painted anew, the focus given to each in turn (the
    // cursor shows right after the focus comes); the plain field's window as shown.
    QImage ExpectSame(const char* when, bool focused) {
        QImage shown[2], anew[2];
        int i = 0;
        for (QLineEdit* e : {plain, static_cast<QLineEdit*>(prompted)}) {
            for (int k = 0; k < 3; ++k) QApplication::processEvents();
            QApplication::setActiveWindow(e->window());
            if (focused) e->setFocus();
            else (e == plain ? plainElsewhere : promptedElsewhere)->setFocus();
            for (int k = 0; k < 3; ++k) QApplication::processEvents();
            EXPECT_EQ(e->hasFocus(), focused && e->isEnabled()) << when;
            shown[i] = OnScreen(e);
            anew[i] = e->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ++i;
        }
        EXPECT_FALSE(shown[0].isNull());
        EXPECT_TRUE(shown[0] == shown[1]) << when << (focused ? ", focused" : "");
        EXPECT_TRUE(anew[0] == anew[1]) << when << (focused ? ", focused, painted anew" : "");
        return shown[0];
    }
};

TEST(PromptedFieldTest, ShowsWhatAPlainFieldShows) {
    struct Case {
        const char* name;
        std::function<void(QLineEdit*)> step;
        std::optional<bool> kept;  // the prompt drawn from the kept layout, not by Qt
    };
    const QList<Case> cases = {
        {"as made", [](QLineEdit*) {}, true},
        {"a text typed and erased",
         [](QLineEdit* e) {
             e->setFocus();
             Key(e, Qt::Key_A, "A");
             Key(e, Qt::Key_B, "B");
             Key(e, Qt::Key_Backspace, QString());
             Key(e, Qt::Key_Backspace, QString());
         },
         true},
        {"a text set", [](QLineEdit* e) { e->setText("000123"); }, true},
        {"the text cleared", [](QLineEdit* e) { e->clear(); }, true},
        {"narrowed: the prompt cut", [](QLineEdit* e) { e->resize(70, 24); }, true},
        {"a larger font",
         [](QLineEdit* e) {
             QFont f = e->font();
             f.setPointSizeF(f.pointSizeF() * 1.5);
             e->setFont(f);
             e->resize(180, 30);
         },
         true},
        {"text margins", [](QLineEdit* e) { e->setTextMargins(6, 2, 4, 1); }, true},
        {"aligned to the top", [](QLineEdit* e) { e->setAlignment(Qt::AlignLeft | Qt::AlignTop); },
         true},
        {"aligned to the right", [](QLineEdit* e) { e->setAlignment(Qt::AlignRight); }, false},
        {"aligned to the left again", [](QLineEdit* e) { e->setAlignment(Qt::AlignLeft); }, true},
        {"another prompt colour",
         [](QLineEdit* e) {
             QPalette pal = e->palette();
             pal.setColor(QPalette::PlaceholderText, QColor(200, 40, 40));
             e->setPalette(pal);
         },
         true},
        {"without a frame", [](QLineEdit* e) { e->setFrame(false); }, true},
        {"with a frame again", [](QLineEdit* e) { e->setFrame(true); }, true},
        {"a style sheet's ground", [](QLineEdit* e) { e->setStyleSheet("background: #FFFFCC"); },
         true},
        {"no style sheet", [](QLineEdit* e) { e->setStyleSheet(QString()); }, true},
        {"disabled", [](QLineEdit* e) { e->setEnabled(false); }, true},
        {"enabled", [](QLineEdit* e) { e->setEnabled(true); }, true},
        // An italic "K" may lean into the cursor's place: then Qt draws the prompt.
        {"an italic font",
         [](QLineEdit* e) {
             QFont f = e->font();
             f.setItalic(true);
             e->setFont(f);
         },
         std::nullopt},
    };
    Pair pair;
    for (const Case& c : cases) {
        pair.Both(c.step);
        const QImage blurred = pair.ExpectSame(c.name, false);
        const QImage focused = pair.ExpectSame(c.name, true);
        // The focused field shows its cursor (over the prompt's line).
        if (pair.plain->isEnabled()) {
            EXPECT_FALSE(blurred == focused) << c.name;
        }
        if (c.kept) {
            EXPECT_EQ(pair.prompted->DrawsPromptItself(), *c.kept) << c.name;
        }
        // A screen reader is told the prompt as Qt tells it the placeholder.
        for (QLineEdit* e : {pair.plain, static_cast<QLineEdit*>(pair.prompted)}) {
            QAccessibleInterface* told = QAccessible::queryAccessibleInterface(e);
            ASSERT_TRUE(told);
            EXPECT_EQ(told->text(QAccessible::Description), kPrompt) << c.name;
        }
        EXPECT_EQ(pair.prompted->Prompt(), kPrompt);
    }
}

// Once an input method composes in the field, the prompt is Qt's: a composition under way hides
// it as Qt hides it.
TEST(PromptedFieldTest, AnInputMethodCompositionHandsThePromptToQt) {
    Pair pair;
    pair.ExpectSame("before the composition", true);
    pair.Both([](QLineEdit* e) {
        e->setFocus();
        QInputMethodEvent composing("ka", {});
        QApplication::sendEvent(e, &composing);
    });
    EXPECT_FALSE(pair.prompted->DrawsPromptItself());
    pair.ExpectSame("composing", true);
    pair.Both([](QLineEdit* e) {
        QInputMethodEvent done;
        done.setCommitString(QString());
        QApplication::sendEvent(e, &done);
    });
    pair.ExpectSame("the composition given up", true);
}

}  // namespace
}  // namespace trovela
