#include "core/forms/KeptLooks.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <tuple>

#include "core/forms/LinkLabel.h"

namespace trovela {

namespace {

// A widget that paints nothing: a plain one (a tab's page) or a stack of pages without a frame.
bool Bare(const QWidget* p) {
    const QMetaObject* kind = p->metaObject();
    const bool plain = kind == &QWidget::staticMetaObject ||
                       (kind == &QStackedWidget::staticMetaObject &&
                        static_cast<const QFrame*>(p)->frameShape() == QFrame::NoFrame);
    return plain && !p->autoFillBackground() && !p->testAttribute(Qt::WA_StyledBackground) &&
           !p->testAttribute(Qt::WA_StyleSheetTarget) && !p->graphicsEffect();
}

// A picture copied into a widget's paint as it is, rectangle by rectangle of the part painted,
// the picture standing at the widget's corner. The painter copies a rectangle's rows at once
// within a clip of that rectangle alone, where a clip of many rectangles (the part of a window
// left between the widgets painting themselves) has it blend the whole picture span by span,
// several times slower for the same pixels.
void CopyPicture(QWidget* w, const QRegion& painted, const QImage& picture) {
    QPainter p(w);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : painted) {
        p.setClipRect(r);
        p.drawImage(r.topLeft(), picture, r);
    }
}

// Laid over a window for good, out of reach of the mouse and the focus; for a showing's paint it
// is opaque and paints the window as it keeps it: the window's ground and the pictures of the
// widgets copied, each where the widget stands, within what of it the widgets it stands in show.
// Between showings it paints nothing and lets every widget under it paint itself.
class TCover final : public QWidget {
  public:
    explicit TCover(QWidget* window) : QWidget(window) {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        // Over nothing until the first showing it covers.
        setMask(QRegion(-1, -1, 1, 1));
    }
    struct TPiece {
        const QWidget* widget = nullptr;
        QPoint at;
        QRect shown;
        QImage picture;
        qint64 key = 0;  // the picture's
        bool operator==(const TPiece& o) const {
            return widget == o.widget && at == o.at && shown == o.shown && key == o.key;
        }
    };
    bool painted = false;

    // The window kept brought to the pieces (in the order they are drawn) over the ground, in the
    // part covered: drawn again only where they, the part or the ground differ from the last
    // showing's, which it held throughout the part covered then.
    void Compose(QList<TPiece> pieces, const QRegion& part, const QColor& ground) {
        // The rectangles to draw again; drawn beyond the part too, where what is kept does not
        // matter until the part takes it in.
        QVarLengthArray<QRect, 32> stale;
        if (window_.size() != size() || ground != ground_) {
            window_ = QImage(size(), QImage::Format_RGB32);
            stale.append(rect());
        } else {
            for (const QRect& r : part - part_) stale.append(r);
            QHash<const QWidget*, const TPiece*> last;
            for (const TPiece& piece : pieces_) last.insert(piece.widget, &piece);
            for (const TPiece& piece : pieces) {
                const auto it = last.constFind(piece.widget);
                if (it == last.cend() || !(**it == piece)) {
                    stale.append(piece.shown);
                    if (it != last.cend() && (*it)->shown != piece.shown)
                        stale.append((*it)->shown);
                }
                if (it != last.cend()) last.erase(it);
            }
            for (const TPiece* piece : std::as_const(last)) stale.append(piece->shown);
            // Most of the window to draw again (its every look changed, as when it is shown
            // inactive after active): drawn whole, each picture once, where a rectangle at a time
            // drew again the pictures of every widget standing under or over another.
            qint64 area = 0;
            for (const QRect& r : stale) area += qint64(r.width()) * r.height();
            if (area * 2 >= qint64(width()) * height()) {
                stale.clear();
                stale.append(rect());
            }
        }
        if (!stale.isEmpty()) {
            QPainter p(&window_);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& r : stale) {
                p.fillRect(r, ground);
                for (const TPiece& piece : std::as_const(pieces))
                    if (const QRect d = piece.shown & r; !d.isEmpty())
                        p.drawImage(d.topLeft(), piece.picture, d.translated(-piece.at));
            }
        }
        for (TPiece& piece : pieces) piece.picture = QImage();
        pieces_ = std::move(pieces);
        part_ = part;
        ground_ = ground;
    }

    void SetCovering(bool on) { setAttribute(Qt::WA_OpaquePaintEvent, on); }

  protected:
    void paintEvent(QPaintEvent* event) override {
        if (!testAttribute(Qt::WA_OpaquePaintEvent)) return;
        painted = true;
        CopyPicture(this, event->region(), window_);
    }

  private:
    QImage window_;
    QList<TPiece> pieces_;
    QRegion part_;
    QColor ground_;
};

}  // namespace

TKeptLooks::TKeptLooks(QWidget* window) : QObject(window), window_(window) {}

void TKeptLooks::Watch(QWidget* w) {
    w->installEventFilter(this);
    // A widget destroyed before the window (an editable list's field when it is made plain) is
    // let go with its pictures.
    connect(w, &QObject::destroyed, this, [this, w] { kept_.remove(w); });
}

void TKeptLooks::WatchChildren(QWidget* parent) {
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) Watch(w);
}

void TKeptLooks::WatchWindow() { window_->installEventFilter(this); }

bool TKeptLooks::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (cover_) {
        if (watched == window_ && type == QEvent::Show) {
            showing_ = true;
            // The showing's paint comes with the window's first exposure or its update.
            if (QWindow* handle = window_->windowHandle()) handle->installEventFilter(this);
        } else if (watched == window_ && type == QEvent::Hide) {
            showing_ = false;
        } else if (showing_ && !drawing_ &&
                   // What paints the window: its update once it is on the screen, or the
                   // exposure that puts it there.
                   ((watched == window_ && type == QEvent::UpdateRequest &&
                     window_->testAttribute(Qt::WA_Mapped)) ||
                    (type == QEvent::Expose && watched == window_->windowHandle() &&
                     window_->windowHandle()->isExposed()))) {
            const QBrush ground = window_->palette().brush(window_->backgroundRole());
            if (ground.style() != Qt::SolidPattern || ground.color().alpha() != 255 ||
                window_->devicePixelRatioF() != 1.0 || !Cover(ground.color())) {
                showing_ = false;
                return false;
            }
            // Painted now under the cover, which stops covering as soon as the paint is over:
            // nothing that changes after it is painted under it.
            covering_ = true;
            watched->event(event);
            covering_ = false;
            if (static_cast<TCover*>(cover_)->painted) showing_ = false;
            Uncover();
            return true;
        }
    }
    // The window's own window sees paints too.
    if (type != QEvent::Paint || drawing_ || !watched->isWidgetType()) return false;
    const QBrush ground = window_->palette().brush(window_->backgroundRole());
    if (ground.style() != Qt::SolidPattern || ground.color().alpha() != 255 ||
        window_->devicePixelRatioF() != 1.0)
        return false;
    if (watched == window_) {
        // The window is painted before its widgets: the pictures of those to be copied are
        // drawn now (a widget cannot be drawn into a picture within its own paint), each
        // widget's after those of the widgets it stands on. Under the cover they were drawn as
        // it was laid.
        if (!covering_) Prepare(static_cast<QPaintEvent*>(event)->region(), ground.color(), false);
        return false;
    }
    auto* w = static_cast<QWidget*>(watched);
    TLook look = Look(w, ground.color());
    TKept& k = kept_[w];
    const bool seen = look.kind && (look == k.now.look || look == k.before.look);
    k.Take(std::move(look), ids_);
    // The first paint with this look: the widget paints itself.
    if (!seen || !Copiable(w, k.now)) return false;
    if (k.now.picture.isNull()) {
        // A widget that fills its ground is painted alone, without the window under it: its
        // picture is drawn once the paint is over.
        if (!k.awaited && (w->testAttribute(Qt::WA_OpaquePaintEvent) ||
                           (w->autoFillBackground() &&
                            w->palette().brush(w->backgroundRole()).isOpaque()))) {
            k.awaited = true;
            QMetaObject::invokeMethod(
                this, [this, shown = QPointer<QWidget>(w)] { DrawAwaited(shown); },
                Qt::QueuedConnection);
        }
        return false;
    }
    // The picture is opaque throughout: copied as it is, without blending it over the ground.
    CopyPicture(w, static_cast<QPaintEvent*>(event)->region(), k.now.picture);
    return true;
}

void TKeptLooks::Prepare(const QRegion& painted, const QColor& ground, bool all) {
    const TPass pass(*this);
    // The widgets under others first: those they stand on, and the siblings a tool button
    // overlaps, which are drawn before it in their stacking order.
    QVarLengthArray<std::tuple<int, qsizetype, QWidget*>, 64> order;
    for (auto it = kept_.cbegin(); it != kept_.cend(); ++it) {
        QWidget* w = it.key();
        int depth = 0;
        for (QWidget* p = w->parentWidget(); p && p != window_; p = p->parentWidget()) ++depth;
        const qsizetype stacked = w->metaObject() == &QToolButton::staticMetaObject
                                      ? 1 + w->parentWidget()->children().indexOf(w)
                                      : 0;
        order.append({depth, stacked, w});
    }
    std::sort(order.begin(), order.end());
    for (const auto& [depth, stacked, w] : order) {
        TKept& k = *kept_.find(w);
        k.copied = false;
        // A widget with both its looks' pictures is let be, but one others stand on: their
        // looks are made from its look now.
        const bool pictured =
            !k.now.picture.isNull() && (!k.before.look.kind || !k.before.picture.isNull());
        if ((pictured && !k.carries && !all) || !w->isVisible() ||
            !painted.intersects(QRect(w->mapTo(window_, QPoint()), w->size())))
            continue;
        // A widget back in its look before is drawn into that look's picture when it has
        // none yet, else copied from it. One that others stand on takes its look now even
        // when new, the looks of those standing on it made from it.
        TLook look = Look(w, ground);
        if (!look.kind || !(look == k.now.look || look == k.before.look)) {
            if (k.carries) k.Take(std::move(look), ids_);
            continue;
        }
        k.Take(std::move(look), ids_);
        if (!Copiable(w, k.now)) continue;
        if (k.now.picture.isNull()) k.now.picture = Picture(w, ground);
        k.copied = !k.now.picture.isNull();
    }
}

bool TKeptLooks::Cover(const QColor& ground) {
    Prepare(QRegion(window_->rect()), ground, true);
    auto* cover = static_cast<TCover*>(cover_);
    QList<TCover::TPiece> pieces;
    // The cover's part: the window but the widgets painting themselves (with all standing on
    // them); the widgets between others that paint nothing let it through to those under them.
    QRegion part(window_->rect());
    const auto walk = [&](const auto& self, QWidget* parent, QPoint at, QRect clip) -> void {
        for (QObject* o : parent->children()) {
            if (!o->isWidgetType() || o == cover_) continue;
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() || w->isHidden()) continue;
            const QRect r(at + w->pos(), w->size());
            const QRect shown = r & clip;
            if (shown.isEmpty()) continue;
            if (const auto it = kept_.constFind(w); it != kept_.cend() && it->copied) {
                pieces.append({w, r.topLeft(), shown, it->now.picture,
                               it->now.picture.cacheKey()});
                self(self, w, r.topLeft(), shown);
            } else if (Bare(w)) {
                self(self, w, r.topLeft(), shown);
            } else {
                part -= shown;
            }
        }
    };
    walk(walk, window_, QPoint(), window_->rect());
    if (pieces.isEmpty()) return false;
    cover->painted = false;
    // The window is to be painted whole: what changes here is painted with it.
    if (cover->geometry() != window_->rect()) cover->setGeometry(window_->rect());
    cover->Compose(std::move(pieces), part, ground);
    cover->setMask(part);
    if (window_->children().constLast() != cover_) cover->raise();
    cover->SetCovering(true);
    return true;
}

void TKeptLooks::Uncover() {
    auto* cover = static_cast<TCover*>(cover_);
    // What it painted is what the widgets under it paint: they paint themselves from now on.
    cover->SetCovering(false);
}

void TKeptLooks::CoverShowings() {
    if (!cover_) cover_ = new TCover(window_);
}

void TKeptLooks::TKept::Take(TLook look, qint64& ids) {
    if (look == now.look) return;
    if (look.kind && look == before.look) {
        std::swap(now, before);
        return;
    }
    if (now.look.kind) before = std::move(now);
    const bool known = look.kind != nullptr;
    now = TShown{std::move(look), {}, known ? ++ids : 0};
}

void TKeptLooks::DrawAwaited(QWidget* w) {
    if (!w) return;
    const auto it = kept_.find(w);
    if (it == kept_.end()) return;
    it->awaited = false;
    const QBrush ground = window_->palette().brush(window_->backgroundRole());
    TShown& now = it->now;
    if (!now.picture.isNull() || !now.look.kind || !w->isVisible() ||
        ground.style() != Qt::SolidPattern || ground.color().alpha() != 255 ||
        !(Look(w, ground.color()) == now.look) || !Copiable(w, now))
        return;
    now.picture = Picture(w, ground.color());
}

TKeptLooks::TLook TKeptLooks::Look(const QWidget* w, const QColor& ground) const {
    // The window's state is each of its widgets': taken once for all the widgets of a pass.
    const bool active = pass_.taken ? pass_.active : w->isActiveWindow();
    if ((pass_.taken ? pass_.scaled : w->devicePixelRatioF() != 1.0) || w->hasFocus() ||
        w->underMouse() || w->graphicsEffect() || w->testAttribute(Qt::WA_StyleSheetTarget))
        return {};
    // What the widget is painted over: the window's ground, or the widget it stands on in its
    // look now.
    qint64 under = ground.rgba();
    QPoint at;
    QWidget* below = Below(w);
    if (!below) return {};
    if (below != window_) {
        const auto it = kept_.constFind(below);
        it->carries = true;
        under = -it->now.id;
        at = w->mapTo(below, QPoint());
    }
    QVarLengthArray<QWidget*, 2> overlapped;
    if (!Overlapped(w, overlapped)) return {};
    TLook look;
    look.kind = w->metaObject();
    look.size = w->size();
    look.palette = w->palette().cacheKey();
    look.font = w->font();
    look.style = w->style();
    look.under = under;
    const QMargins m = w->contentsMargins();
    look.values << w->isEnabled() << active << int(w->layoutDirection()) << at.x()
                << at.y() << m.left() << m.top() << m.right() << m.bottom()
                << int(w->foregroundRole()) << int(w->backgroundRole());
    for (QWidget* o : overlapped) {
        const auto it = kept_.constFind(o);
        it->carries = true;
        look.values << -it->now.id;
    }
    if (!Of(w, look)) look.kind = nullptr;
    return look;
}

bool TKeptLooks::Copiable(const QWidget* w, TShown& shown) {
    if (shown.look.kind != &QLineEdit::staticMetaObject) return true;
    if (shown.fits < 0) {
        // The look is all the width is measured from: the widget's font, size and margins.
        const auto* e = static_cast<const QLineEdit*>(w);
        const QString& text = shown.look.text.isEmpty() ? shown.look.other : shown.look.text;
        shown.fits = e->fontMetrics().horizontalAdvance(text) < e->contentsRect().width() - 8;
    }
    return shown.fits == 1;
}

bool TKeptLooks::Of(const QWidget* w, TLook& look) {
    auto& v = look.values;
    const QMetaObject* kind = look.kind;
    if (kind == &QLabel::staticMetaObject || kind == &TKeptSizeLabel::staticMetaObject ||
        kind == &TLinkLabel::staticMetaObject) {
        // A plain or a rich text (the links' labels paint as labels do); a label the user can
        // select from shows its selection, a link the focus.
        const auto* l = static_cast<const QLabel*>(w);
        look.text = l->text();
        if (!l->pixmap().isNull() || l->movie() || l->hasSelectedText() ||
            (l->textInteractionFlags() &
             (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)))
            return false;
        v << int(l->textFormat()) << int(l->alignment()) << l->wordWrap() << l->margin()
          << l->indent() << l->frameStyle() << l->autoFillBackground() << l->openExternalLinks();
    } else if (kind == &QCheckBox::staticMetaObject) {
        const auto* b = static_cast<const QCheckBox*>(w);
        look.text = b->text();
        v << int(b->checkState()) << b->isDown() << b->icon().cacheKey() << b->iconSize().width();
    } else if (kind == &QPushButton::staticMetaObject) {
        const auto* b = static_cast<const QPushButton*>(w);
        look.text = b->text();
        v << b->isDown() << b->isChecked() << b->isDefault() << b->isFlat()
          << (b->menu() != nullptr) << b->icon().cacheKey() << b->iconSize().width();
    } else if (kind == &QComboBox::staticMetaObject) {
        // An editable one paints its frame and button, its field the text.
        const auto* c = static_cast<const QComboBox*>(w);
        look.text = c->currentText();
        v << c->isEditable() << c->currentIndex() << c->itemIcon(c->currentIndex()).cacheKey()
          << c->iconSize().width() << c->hasFrame();
    } else if (kind == &QLineEdit::staticMetaObject) {
        const auto* e = static_cast<const QLineEdit*>(w);
        look.text = e->displayText();
        look.other = e->placeholderText();
        // Its width against its text's is seen to before a picture of the look is drawn.
        if (!e->actions().isEmpty()) return false;
        const QMargins m = e->textMargins();
        v << int(e->alignment()) << e->hasFrame() << e->isReadOnly() << e->cursorPosition()
          << e->selectionStart() << e->selectionLength() << m.left() << m.top() << m.right()
          << m.bottom();
    } else if (kind == &QTableView::staticMetaObject ||
               kind == &QPlainTextEdit::staticMetaObject) {
        // The grid's or the box's own painting is its frame (and the corner between its scroll
        // bars); what it shows is painted by its viewport.
        const auto* a = static_cast<const QAbstractScrollArea*>(w);
        v << a->frameStyle() << a->lineWidth() << a->midLineWidth()
          << a->horizontalScrollBar()->isVisible() << a->verticalScrollBar()->isVisible();
    } else if (kind == &QScrollBar::staticMetaObject) {
        // Its arrows and slider as its range and value place them; one being pressed (a button
        // down anywhere) or shown only while scrolled paints itself.
        const auto* b = static_cast<const QScrollBar*>(w);
        if (b->isSliderDown() || QApplication::mouseButtons() != Qt::NoButton ||
            b->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, b))
            return false;
        v << int(b->orientation()) << b->minimum() << b->maximum() << b->value()
          << b->sliderPosition() << b->pageStep() << b->invertedAppearance()
          << b->invertedControls();
    } else if (kind == &QToolButton::staticMetaObject) {
        // An arrow or an icon and a text (the tabs' scroll arrows); one that opens a menu or
        // shows an action paints itself.
        const auto* b = static_cast<const QToolButton*>(w);
        if (b->menu() || b->defaultAction() || !b->actions().isEmpty()) return false;
        look.text = b->text();
        v << int(b->arrowType()) << int(b->toolButtonStyle()) << int(b->popupMode())
          << b->autoRaise() << b->isDown() << b->isChecked() << b->icon().cacheKey()
          << b->iconSize().width() << b->iconSize().height();
    } else if (kind == &QGroupBox::staticMetaObject) {
        // Its frame and title; the widgets standing on it paint over them.
        const auto* g = static_cast<const QGroupBox*>(w);
        look.text = g->title();
        v << int(g->alignment()) << g->isFlat() << g->isCheckable() << g->isChecked();
    } else if (kind == &QTabWidget::staticMetaObject) {
        const auto* t = static_cast<const QTabWidget*>(w);
        const QRect bar = t->tabBar()->geometry();
        const QRect tab = t->tabBar()->tabRect(t->currentIndex());
        v << t->currentIndex() << t->count() << int(t->tabPosition()) << t->documentMode()
          << bar.x() << bar.y() << bar.width() << bar.height() << tab.x() << tab.width();
    } else if (kind == &QTabBar::staticMetaObject) {
        const auto* t = static_cast<const QTabBar*>(w);
        v << t->currentIndex() << t->count() << int(t->shape()) << t->drawBase()
          << t->documentMode() << t->expanding() << int(t->elideMode()) << t->usesScrollButtons()
          << t->tabsClosable() << t->iconSize().width();
        for (int i = 0; i < t->count(); ++i) {
            const QRect r = t->tabRect(i);
            look.text += t->tabText(i) + QChar(0x1F);
            v << r.x() << r.y() << r.width() << r.height() << t->isTabEnabled(i)
              << t->tabIcon(i).cacheKey() << t->tabTextColor(i).rgba();
        }
    } else {
        return false;
    }
    return true;
}

// The widget a widget stands on within the window when that one is of a known look and the
// widgets between them paint nothing (a tab's page, the stack of the pages, a holder of a
// widget's sizes, watched or not); the window itself when they reach it (the widget stands on its
// ground); null when there is none.
QWidget* TKeptLooks::Below(const QWidget* w) const {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p == window_) return window_;
        if (const auto it = kept_.constFind(p); it != kept_.cend() && it->now.look.kind) return p;
        if (!Bare(p)) return nullptr;
    }
    return nullptr;
}

bool TKeptLooks::Overlapped(const QWidget* w, QVarLengthArray<QWidget*, 2>& under) const {
    if (w->metaObject() != &QToolButton::staticMetaObject) return true;
    const QRect r = w->geometry();
    for (QObject* o : w->parentWidget()->children()) {
        if (o == w) break;
        if (!o->isWidgetType()) continue;
        auto* sibling = static_cast<QWidget*>(o);
        if (sibling->isWindow() || sibling->isHidden() || !sibling->geometry().intersects(r))
            continue;
        const auto it = kept_.constFind(sibling);
        if (it == kept_.cend() || !it->now.look.kind) return false;
        under.append(sibling);
    }
    return true;
}

// The widget drawn over what it is painted over: opaque throughout (the window's ground is), so
// kept without an alpha channel, in the format of a window's own pixels, which its copies are
// written into as they are.
QImage TKeptLooks::Picture(QWidget* w, const QColor& ground) {
    QWidget* below = Below(w);
    if (!below) return {};
    QImage picture;
    if (below == window_) {
        picture = QImage(w->size(), QImage::Format_RGB32);
        picture.fill(ground);
    } else {
        const QImage& under = kept_.constFind(below)->now.picture;
        if (under.isNull()) return {};
        picture = under.copy(QRect(w->mapTo(below, QPoint()), w->size()));
    }
    QVarLengthArray<QWidget*, 2> overlapped;
    if (!Overlapped(w, overlapped)) return {};
    for (QWidget* o : overlapped) {
        const QImage& under = kept_.constFind(o)->now.picture;
        if (under.isNull()) return {};
        QPainter p(&picture);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(o->pos() - w->pos(), under);
    }
    drawing_ = true;
    w->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    drawing_ = false;
    return picture;
}

}  // namespace trovela
