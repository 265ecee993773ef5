#pragma once
// TFgraf (object Fgraf): the picture container of the run. Forms copy its pictures onto their
// buttons and draw them in list cells, by name: "ImgKon" (close button), "ImgDru" (print), "ImgDn",
// "ImgDu", "ImgXL" (add, delete, spreadsheet), "Imgo", "Imok", "Isno", "Imnic", "ImX" (states in
// progress, success, failure, none, cancelled), "ImBlok16" (blocked sale), "ImRez" (reserved
// stock), "anal16" (analysis), "Imgkl16" (client), "ImKar16" (card), "iDoz", "iOdc" (incoming and
// outgoing payment), "Imdok" (document), "Igo" (save, waiting to be sent), "Imobr" (photo), "iSi"
// (in the shop), "ImZam" (substitute), "iWG" (finished goods) and "ImZ150", the 150 x 150
// placeholder of goods without a photo. The pictures are drawn by the program; a picture may be
// replaced by an image file.
//
// It also holds the check every screen runs on an image file the user chooses: only files that
// are readable pictures of the accepted formats pass, anything else is refused with a notice.
#include <QDialog>
#include <QIcon>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QAbstractButton;

namespace trovela {

inline constexpr qint64 MaxPictureFileSize = 10LL << 20;

// "" when the file is a picture the program takes (PNG, JPEG, BMP or GIF, at most
// MaxPictureFileSize, readable as a whole), with the file name extension of its format in
// *extension ("png", "jpg", "bmp", "gif"); else the reason, for the notice.
QString PictureFileProblem(const QString& file, QString* extension = nullptr);
// The filter of the file dialogs that choose a picture.
QString PictureFileFilter();

class TFgraf : public QDialog {
    Q_OBJECT
  public:
    explicit TFgraf(QWidget* parent = nullptr);

    // The picture of the name; a null picture for a name the container does not hold.
    QPixmap Picture(const QString& name) const;
    QIcon Icon(const QString& name) const;
    bool HasPicture(const QString& name) const;
    QStringList PictureNames() const;
    // Puts the picture onto the button as its icon.
    void ApplyTo(QAbstractButton* button, const QString& name) const;

    // Replaces the picture of a name the container holds by the image of a file. A file that is
    // not a picture (PictureFileProblem) is refused with a notice and the picture stays.
    Q_INVOKABLE bool LoadPictureFile(const QString& name, const QString& file);

  private:
    void Draw();
    QMap<QString, QPixmap> pictures_;
};

// The container of the run, made on first use.
TFgraf* EnsureFgraf();

}  // namespace trovela
