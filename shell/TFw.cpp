/*
 * Turns a reminder's text into restricted rich text and shows it in a window that slides in from
 * the bottom of the screen. The session calls ShowReminder with a notice; the two buttons hide the
 * window and go back to the session through dane with the ReminderID of that notice.
 * AttachReminderWindow links the window and the session by plain pointers in both directions, and
 * the destructor undoes the session's side.
 */
#include "shell/TFw.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/Texts.h"
#include "shell/FormFactory.h"

namespace trovela {

// ---- The reminder's text -----------------------------------------------------------------------

QString ReminderHtml(const QString& tekst) {
    // Group 1 is the closing slash, group 2 the name and group 3 the attributes. The attributes
    // can't contain "<" or ">", so a stray "<" does not swallow the text up to the end of a later
    // tag.
    static const QRegularExpression tagRe(R"(<\s*(/?)\s*([A-Za-z]+)\b([^<>]*)>)");
    static const QRegularExpression colourRe(R"(color\s*=\s*["']?([^"'\s>]+))",
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression entityRe(R"(&(#\d{1,6}|#x[0-9A-Fa-f]{1,6}|[A-Za-z]{2,10});)");
    const QString t = QString(tekst).replace("\r\n", "\n");
    QString out;
    out.reserve(t.size() + 16);
    qsizetype i = 0;
    while (i < t.size()) {
        const QChar c = t.at(i);
        if (c == '<') {
            // The match is anchored at i. Without the anchor the expression could find a tag
            // further on, and the text before it would be skipped.
            const auto m = tagRe.match(t, i, QRegularExpression::NormalMatch,
                                       QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                const bool closing = !m.captured(1).isEmpty();
                const QString name = m.captured(2).toLower();
                QString kept;
                // The tag is written anew from its name, so its attributes are dropped: <P
                // align="center"> becomes <p>.
                if (name == "b" || name == "i" || name == "u" || name == "p") {
                    kept = closing ? "</" + name + ">" : "<" + name + ">";
                } else if (name == "br") {
                    // A closing </br> gives a null string. The test on the name below still
                    // consumes it, so it disappears instead of being shown as text.
                    kept = closing ? QString() : QString("<br>");
                } else if (name == "font") {
                    if (closing) {
                        kept = "</font>";
                    } else {
                        const auto cm = colourRe.match(m.captured(3));
                        bool ok = false;
                        const QColor colour = cm.hasMatch() ? TextToColour(cm.captured(1), &ok)
                                                            : QColor();
                        // An unknown colour still gives a plain <font>, so that the </font> that
                        // follows keeps its partner.
                        kept = ok && colour.isValid()
                                   ? "<font color=\"" + colour.name() + "\">"
                                   : QString("<font>");
                    }
                }
                // A null string marks a tag that isn't kept. Only its "<" is then escaped and the
                // loop walks on through the rest, so <script> comes out as &lt;script&gt;.
                if (!kept.isNull() || name == "br") {
                    out += kept;
                    i += m.capturedLength(0);
                    continue;
                }
            }
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            const auto m = entityRe.match(t, i, QRegularExpression::NormalMatch,
                                          QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                // An entity already written stays as it is and is not escaped twice: "&lt;" is
                // copied, while the "&" in "a & b" becomes "&amp;".
                out += m.captured(0);
                i += m.capturedLength(0);
                continue;
            }
            out += "&amp;";
        } else if (c == '\n') {
            out += "<br>";
        } else if (c == '"') {
            out += "&quot;";
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

// ---- The window --------------------------------------------------------------------------------

TFw::TFw(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle("Przypominacz");
    setModal(false);
    auto* column = new QVBoxLayout(this);
    Ltyt = new QLabel(this);
    Ltyt->setObjectName("Ltyt");
    QFont f = Ltyt->font();
    f.setBold(true);
    Ltyt->setFont(f);
    Ltyt->setWordWrap(true);
    column->addWidget(Ltyt);
    Lkli = new QLabel(this);
    Lkli->setObjectName("Lkli");
    // Plain text, so that an alias containing "<" or "&" is shown literally.
    Lkli->setTextFormat(Qt::PlainText);
    column->addWidget(Lkli);
    Mtekst = new QTextBrowser(this);
    Mtekst->setObjectName("Mtekst");
    Mtekst->setOpenLinks(false);
    Mtekst->setOpenExternalLinks(false);
    column->addWidget(Mtekst, 1);

    auto* buttons = new QHBoxLayout;
    Busun = new QPushButton("Usuń przypomnienie", this);
    Busun->setObjectName("Busun");
    CBczas = new QComboBox(this);
    CBczas->setObjectName("CBczas");
    // The minutes travel with each caption as item data, which DelayMinutes reads back.
    for (const ReminderDelay& d : ReminderDelays)
        CBczas->addItem(QString::fromUtf8(d.caption), d.minutes);
    Bprz = new QPushButton("Przypomnij", this);
    Bprz->setObjectName("Bprz");
    buttons->addWidget(Busun);
    buttons->addStretch(1);
    buttons->addWidget(CBczas);
    buttons->addWidget(Bprz);
    column->addLayout(buttons);
    resize(380, 240);

    connect(Busun, &QPushButton::clicked, this, &TFw::BusunClick);
    connect(Bprz, &QPushButton::clicked, this, &TFw::BprzClick);
}

TFw::~TFw() {
    // The session must not keep a window that is gone.
    if (Session && dane == Session) Session->SetReminderWindow(nullptr);
}

void TFw::ShowReminder(const ReminderNotice& notice) {
    ReminderID = notice.ID;
    setWindowTitle(notice.Caption);
    Ltyt->setText(notice.Title);
    Lkli->setText(notice.ClientAlias);
    Mtekst->setHtml(ReminderHtml(notice.Html));
    // The window is reused, so the delay chosen for the previous reminder must not carry over.
    CBczas->setCurrentIndex(0);
    SlideIn();
}

// Ends 8 pixels from the right and bottom edges of the free screen area. For an area of 1920 x
// 1040 at the origin and a window of 380 x 240, end is (1919 - 380 - 8, 1039 - 240 - 8) = (1531,
// 791), and the slide starts at y = 1039.
void TFw::SlideIn() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QPoint end(area.right() - width() - 8, area.bottom() - height() - 8);
    show();
    raise();
    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(400);
    slide->setStartValue(QPoint(end.x(), area.bottom()));
    slide->setEndValue(end);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

int TFw::DelayMinutes() const {
    const int i = CBczas->currentIndex();
    return i >= 0 ? CBczas->itemData(i).toInt() : ReminderDelays[0].minutes;
}

void TFw::BusunClick() {
    // Hidden first, because Tdane::ShowNextReminder hands over nothing while IsShown() is true. If
    // the deletion fails, the window stays hidden and the session tells the reason.
    hide();
    if (dane && !ReminderID.isEmpty()) dane->DeleteReminder(ReminderID);
}

void TFw::BprzClick() {
    hide();
    if (dane && !ReminderID.isEmpty()) dane->PostponeReminder(ReminderID, DelayMinutes());
}

TFw* EnsureFw() {
    if (!IsFormRegistered("TFw")) RegisterForm<TFw>();
    return EnsureForm<TFw>();
}

void AttachReminderWindow(Tdane& session) {
    TFw* w = EnsureFw();
    // Without a window the session gets none, and its ShowNextReminder then returns false.
    if (!w) return;
    w->Session = &session;
    session.SetReminderWindow(w);
}

}  // namespace trovela
