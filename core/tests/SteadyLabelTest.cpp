// The steady label of a window's totals: placed and painted as a plain label of the same text in
// the same layout, whatever texts it goes through.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <functional>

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

}  // namespace
}  // namespace trovela
