#pragma once
// The picture preview "Pogląd": one goods picture at full size in a scrolling area, with its name
// and pixel size in the header line. Shown without blocking the caller:
//
//   auto* p = EnsureForm<TFpodgl>();        // or EnsureFpodgl(), a QDialog
//   p->LoadPicture(fileName);               // a file of the photo folder, or SetPicture(pixmap)
//   p->PictureTitle = fileName;             // the field PictureName is the same
//   p->setWindowTitle(code + " " + name);
//   p->show();
//
// A caller that holds the picture may also put it into the image `i1` itself before showing; the
// header and the scroll ranges are worked out when the window is shown.
#include <QDialog>
#include <QPixmap>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace trovela {

class TFpodgl : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString PictureTitle MEMBER PictureTitle)
    Q_PROPERTY(QString PictureName MEMBER PictureTitle)

public:
    explicit TFpodgl(QWidget* parent = nullptr);

    // The text of the header line, normally the picture's file name; cleared when the form closes.
    QString PictureTitle;

    // Loads the file named relative to the photo folder (a name that would leave the folder is
    // refused); a missing file or an empty name shows the placeholder. A file that cannot be read
    // shows "Błąd " and the reason, and leaves the placeholder.
    Q_INVOKABLE void LoadPicture(const QString& fileName);
    Q_INVOKABLE void ShowPicture(const QString& fileName) { LoadPicture(fileName); }
    // The picture shown, as a caller copies it in.
    void SetPicture(const QPixmap& picture);
    QPixmap Picture() const;

    // The scroll ranges: 0 when the picture fits (at most 800 wide, 530 high), else its size.
    int HorizontalRange() const;
    int VerticalRange() const;
    // Header: the picture's title and its size.
    QString HeaderText() const;
    // "Dostosuj wielkość": the window follows the picture, or returns to 815 by 660.
    void CBautoClick();

    QLabel* Lh = nullptr;  // header line
    QScrollArea* SB = nullptr;
    QLabel* i1 = nullptr;
    QCheckBox* CBauto = nullptr;
    QPushButton* Bkon = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateHeaderAndRanges();
    QPixmap placeholder_;
};

}  // namespace trovela
