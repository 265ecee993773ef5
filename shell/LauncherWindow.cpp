/*
 * Builds a dialog whose groups of links act as a menu of command codes. The constructor prepares
 * an empty row, and AddGroup fills it with columns of boxes and records each label for LinkCodes.
 * A click on a label reaches the virtual LinkClick, which passes the code to FOS unless a derived
 * window overrides it.
 */
#include "shell/LauncherWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/LinkLabel.h"
#include "shell/DesktopQueries.h"
#include "shell/TFOS.h"

namespace trovela {

TLauncherWindow::TLauncherWindow(const QString& caption, const QString& heading, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel("<h3>" + heading.toHtmlEscaped() + "</h3>", this);
    title->setObjectName("Lheading");
    column->addWidget(title);
    row_ = new QHBoxLayout;
    column->addLayout(row_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Bkon = new QPushButton(QIcon::fromTheme("system-log-out"), "   Zakończ", this);
    Bkon->setObjectName("Bkon");
    // Without this, Enter in the dialog could press the button and close the window.
    Bkon->setAutoDefault(false);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(Bkon);
    column->addLayout(buttons);
}

TLinkLabel* TLauncherWindow::AddGroup(const QString& heading, const QString& html, int column) {
    // Missing columns up to the requested one are created too: asking for column 2 in an empty
    // window makes 0, 1 and 2, sharing the width equally.
    while (columns_.size() <= column) {
        auto* c = new QVBoxLayout;
        columns_ << c;
        row_->addLayout(c, 1);
    }
    auto* box = new QGroupBox(heading, this);
    auto* inner = new QVBoxLayout(box);
    auto* links = new TLinkLabel(html, box);
    links->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    links->setWordWrap(true);
    inner->addWidget(links);
    columns_[column]->addWidget(box);
    labels_ << links;
    connect(links, &TLinkLabel::LinkClicked, this, [this](const QString& c) { LinkClick(c); });
    return links;
}

QString TLauncherWindow::Line(int picture, const QString& code, const QString& caption,
                              const QString& note) {
    QString line = PictureTag(picture) + " " + HtmlLink(code, caption);
    if (!note.isEmpty()) line += "<BR><small>&nbsp;&nbsp;&nbsp;" + HtmlText(note) + "</small>";
    return line + "<BR>";
}

QStringList TLauncherWindow::LinkCodes() const {
    QStringList codes;
    for (const TLinkLabel* l : labels_) codes << l->Codes();
    return codes;
}

void TLauncherWindow::LinkClick(const QString& code) {
    // While FOS is null a click does nothing.
    if (FOS) FOS->PanWysAnchorClick(code);
}

}  // namespace trovela
