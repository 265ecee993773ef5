// The steady label of a window's totals: placed and painted as a plain label of the same text in
// the same layout, whatever texts it goes through.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/forms/SteadyLabel.h"

namespace trovela {
namespace {

// A foot of two totals with their captions, the room left after them: every total as wide as it
// asks to be, its width moving the caption after it.
struct Foot {
    QWidget window;
    QLabel *net, *gross;
    explicit Foot(bool steady) {
        auto* row = new QHBoxLayout(&window);
        const auto total = [&] {
            QLabel* l = steady ? SteadyLabel("0,00") : new QLabel("0,00");
            row->addWidget(steady ? l->parentWidget() : l);
            return l;
        };
        row->addWidget(new QLabel("Netto"));
        net = total();
        row->addWidget(new QLabel("Brutto"));
        gross = total();
        row->addStretch(1);
        window.resize(420, 40);
    }
    // Where each of the window's labels stands in it.
    QList<QRect> Places() const {
        QList<QRect> places;
        for (const QLabel* l : window.findChildren<QLabel*>())
            places << QRect(l->mapTo(&window, QPoint()), l->size());
        return places;
    }
    QImage OnScreen() {
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(
            QImage::Format_RGB32);
    }
};

void Settle() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

// Texts growing, shrinking, back to a width and a text seen, and a text seen again at another
// font (its sizes measured anew, not those kept for the font before), while shown and while the
// window is hidden: the steady labels stand where plain labels stand, and the screen shows what
// the plain window shows.
TEST(SteadyLabel, StandsAndPaintsAsAPlainLabelWhateverItsTextsWere) {
    struct Step {
        const char* what;
        std::function<void(QLabel* net, QLabel* gross)> change;
        bool hidden = false;
    };
    const auto texts = [](const char* net, const char* gross) {
        return [net, gross](QLabel* n, QLabel* g) {
            n->setText(net);
            g->setText(gross);
        };
    };
    const QList<Step> steps{
        {"growing", texts("-12,30", "-15,13")},
        {"shrinking", texts("-2,30", "-2,83")},
        {"back to the texts first shown", texts("0,00", "0,00")},
        {"wider ones seen before", texts("-12,30", "-15,13")},
        {"much wider", texts("-1 234 567,89", "-1 518 518,50")},
        {"a larger font, texts seen",
         [](QLabel* n, QLabel* g) {
             for (QLabel* l : {n, g}) {
                 QFont f = l->font();
                 f.setPointSize(f.pointSize() + 6);
                 l->setFont(f);
                 l->setText("-12,30");
             }
         }},
        {"while hidden, then shown", texts("0,00", "-2,83"), true},
        {"the font back, texts seen at it",
         [](QLabel* n, QLabel* g) {
             for (QLabel* l : {n, g}) {
                 l->setFont(QFont());
                 l->setText("-2,30");
             }
         }},
    };
    Foot steady(true), plain(false);
    for (Foot* f : {&steady, &plain}) f->window.show();
    Settle();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (Foot* f : {&steady, &plain}) {
            if (s.hidden) f->window.hide();
            s.change(f->net, f->gross);
            if (s.hidden) f->window.show();
        }
        Settle();
        EXPECT_EQ(steady.Places(), plain.Places());
        const QImage shown = steady.OnScreen();
        ASSERT_FALSE(shown.isNull());
        EXPECT_TRUE(shown == plain.OnScreen());
    }
}

// The sizes a steady label asks its layout for are those a plain label of the same text and look
// answers: texts plain, with a tab, on two lines, empty, right to left, rich, with a mnemonic of
// a buddy, wrapped; aligned left, right, centred and at the top; indented, with margins, framed,
// with contents margins, a minimum width or size, a larger font; each asked once and again.
TEST(SteadyLabel, AsksForTheSizesAPlainLabelOfItsTextAndLookAnswers) {
    struct Look {
        const char* what;
        std::function<void(QLabel*)> set;
    };
    const QList<Look> looks{
        {"plain", [](QLabel*) {}},
        {"right", [](QLabel* l) { l->setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
        {"centred", [](QLabel* l) { l->setAlignment(Qt::AlignCenter); }},
        {"top left, indented", [](QLabel* l) {
             l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
             l->setIndent(7);
         }},
        {"margins", [](QLabel* l) { l->setMargin(3); }},
        {"framed", [](QLabel* l) { l->setFrameStyle(QFrame::Box | QFrame::Plain); }},
        {"framed, margin, right", [](QLabel* l) {
             l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
             l->setLineWidth(2);
             l->setMargin(1);
             l->setAlignment(Qt::AlignRight);
         }},
        {"contents margins", [](QLabel* l) { l->setContentsMargins(4, 1, 9, 2); }},
        {"minimum width", [](QLabel* l) { l->setMinimumWidth(150); }},
        {"minimum size", [](QLabel* l) { l->setMinimumSize(40, 30); }},
        {"larger font", [](QLabel* l) {
             QFont f = l->font();
             f.setPointSize(f.pointSize() + 5);
             f.setBold(true);
             l->setFont(f);
         }},
        {"wrapped", [](QLabel* l) { l->setWordWrap(true); }},
        {"plain format", [](QLabel* l) { l->setTextFormat(Qt::PlainText); }},
    };
    const QStringList texts{"0,00",        "-1 234 567,89", "a\tb",         "dwie\nlinie",
                            "",            "\u05E9\u05DC\u05D5\u05DD 12", "<b>12,30</b>",
                            "&Netto 5,00", "a much longer text that a wrapped label breaks in lines"};
    QLabel buddy;
    for (const Look& look : looks)
        for (const bool withBuddy : {false, true})
            for (const QString& text : texts) {
                SCOPED_TRACE(QString("%1, %2%3").arg(look.what, text, withBuddy ? ", buddy" : "").toStdString());
                QLabel plain("0,00");
                QLabel* steady = SteadyLabel("0,00");
                std::unique_ptr<QWidget> holder(steady->parentWidget());
                for (QLabel* l : {&plain, steady}) {
                    look.set(l);
                    if (withBuddy) l->setBuddy(&buddy);
                }
                for (int again = 0; again < 2; ++again) {
                    for (QLabel* l : {&plain, steady}) l->setText(again ? "x" : text);
                    for (QLabel* l : {&plain, steady}) l->setText(text);
                    QApplication::sendPostedEvents();
                    EXPECT_EQ(holder->sizeHint(), plain.sizeHint());
                    EXPECT_EQ(holder->minimumSizeHint(), plain.minimumSizeHint());
                }
            }
}

}  // namespace
}  // namespace trovela
