/*
 * Shows one picture in a label inside a scroll area and keeps the header line and scroll bars
 * matched to its size. Pictures come through SetPicture, directly or from LoadPicture, or are put
 * into the label by a caller; showEvent therefore measures again. A null picture is replaced by
 * the placeholder.
 */
#include "goods/TFpodgl.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Ui.h"
#include "goods/GoodsPictures.h"

namespace trovela {

namespace {
constexpr int kFitWidth = 800, kFitHeight = 530;
}  // namespace

TFpodgl::TFpodgl(QWidget* parent) : QDialog(parent) {
    setObjectName("TFpodgl");
    setWindowTitle("Pogląd");
    placeholder_ = GoodsPicturePlaceholder();
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Lh = new QLabel(this);
    Lh->setObjectName("Lh");
    CBauto = new QCheckBox("Dostosuj wielkość", this);
    CBauto->setObjectName("CBauto");
    Bkon = new QPushButton("   Zakończ", this);
    Bkon->setObjectName("Bkon");
    Bkon->setAutoDefault(false);
    top->addWidget(Lh, 1);
    top->addWidget(CBauto);
    top->addWidget(Bkon);
    v->addLayout(top);
    SB = new QScrollArea(this);
    SB->setObjectName("SB");
    i1 = new QLabel;
    i1->setObjectName("i1");
    i1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    i1->setPixmap(placeholder_);
    SB->setWidget(i1);
    SB->setWidgetResizable(false);
    v->addWidget(SB, 1);
    connect(Bkon, &QPushButton::clicked, this, &QDialog::reject);
    connect(CBauto, &QCheckBox::clicked, this, [this] { CBautoClick(); });
    resize(815, 660);
}

void TFpodgl::SetPicture(const QPixmap& picture) {
    i1->setPixmap(picture.isNull() ? placeholder_ : picture);
    // The scroll area does not resize its widget, so the label has to take the new picture's size
    // itself.
    i1->adjustSize();
    UpdateHeaderAndRanges();
}

QPixmap TFpodgl::Picture() const { return i1->pixmap(); }

void TFpodgl::LoadPicture(const QString& fileName) {
    // The placeholder goes in first, so a file that gives no picture leaves it there and not the
    // previous picture.
    SetPicture(placeholder_);
    const QPixmap picture = ReadGoodsPicture(PhotoFolder, fileName);
    if (picture.isNull()) return;
    SetPicture(picture);
    if (CBauto->isChecked()) CBautoClick();
}

int TFpodgl::HorizontalRange() const {
    const int w = i1->pixmap().width();
    // A width of 800 gives 0 and no scroll bar; 801 gives 801 and a bar when needed.
    return w <= kFitWidth ? 0 : w;
}

int TFpodgl::VerticalRange() const {
    const int h = i1->pixmap().height();
    return h <= kFitHeight ? 0 : h;
}

QString TFpodgl::HeaderText() const {
    const QPixmap p = i1->pixmap();
    return " " + PictureTitle + "    ( " + QString::number(p.width()) + " x " +
           QString::number(p.height()) + " )";
}

void TFpodgl::UpdateHeaderAndRanges() {
    Lh->setText(HeaderText());
    SB->setHorizontalScrollBarPolicy(HorizontalRange() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    SB->setVerticalScrollBarPolicy(VerticalRange() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TFpodgl::CBautoClick() {
    if (CBauto->isChecked()) {
        const QPixmap p = i1->pixmap();
        // The extra pixels leave room for the margins and the header row: a 1000 x 700 picture
        // makes a 1010 x 795 window.
        resize(p.width() + 10, p.height() + 95);
        UpdateHeaderAndRanges();
    } else {
        resize(815, 660);
        SB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        SB->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

void TFpodgl::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    i1->adjustSize();
    UpdateHeaderAndRanges();
}

void TFpodgl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFpodgl::done(int result) {
    // Reached through reject as well, so "Zakończ" and Escape also drop the title before the form
    // is shown again.
    PictureTitle.clear();
    QDialog::done(result);
}

void TFpodgl::closeEvent(QCloseEvent* event) {
    PictureTitle.clear();
    QDialog::closeEvent(event);
}

}  // namespace trovela
