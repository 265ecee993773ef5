#pragma once
// TFlogo ("Logo na fakturze"): the pictures of the open firm's printouts: the logo (setting LOGO),
// the stamp with its size in millimetres (PIECZ, N1; 20 by default) and the certificate (CERT).
// A picture is chosen with the file dialog; a file that is not a picture is refused with a notice.
// Saving copies each newly chosen picture into the data folder's "Pliki" under a name of the firm
// ("<prefix>_logo.png", "<prefix>_piecz.jpg", "<prefix>_cert.png"), where the printouts look for
// the file the setting names, and writes the three settings in one transaction. No public fields;
// the caller reads nothing back.
#include <QString>

#include "core/forms/EntryDialog.h"

class QLabel;
class QPushButton;
class QSpinBox;

namespace trovela {

class TFlogo : public TEntryDialog {
    Q_OBJECT
  public:
    explicit TFlogo(QWidget* parent = nullptr);

    // One picture of the printouts.
    struct TPicture {
        QString key;         // the setting: "LOGO", "PIECZ", "CERT"
        QString stored;      // the file name the setting holds
        QString source;      // a newly chosen file, copied when saving
        QString extension;   // its format's extension
        QLabel* preview = nullptr;
        QLabel* name = nullptr;
        QPushButton* choose = nullptr;  // "Wybierz plik"
        QPushButton* clear = nullptr;   // "Usuń"
    };
    TPicture Logo, Stamp, Certificate;
    QSpinBox* SEpiecz = nullptr;  // "Wielkość pieczątki (mm)"

    // The file dialog for the picture; a file that is not a picture is refused with a notice.
    void ChoosePicture(TPicture& picture);
    // No picture of that kind on the printouts.
    void ClearPicture(TPicture& picture);
    void BzapClick() override;

    // The name a picture of the open firm is copied under, without its extension.
    static QString FirmPictureName(const QString& key);

  protected:
    void FormShow() override;

  private:
    void AddPictureGroup(TPicture& picture, const QString& key, const QString& caption);
    void ShowPicture(TPicture& picture, const QString& file);
};

}  // namespace trovela
