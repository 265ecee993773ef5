/*
 * Edits three pictures and a stamp size, all held in the dialog until it is saved. FormShow loads
 * the stored file names from dane and drops any earlier choice; ChoosePicture and ClearPicture
 * then change only a TPicture in memory and its preview. BzapClick does the disk and database work
 * in a fixed order: it copies new files under temporary names, writes the settings in one
 * transaction, then swaps the copies in. A failed copy or transaction therefore leaves the
 * pictures in use untouched.
 */
#include "shell/TFlogo.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Ui.h"
#include "shell/TFgraf.h"
#include "shell/Tdane.h"

namespace trovela {

namespace {

QString PicturesFolder() { return DataPath("Pliki"); }

// An empty name stays empty instead of being joined to the folder; ShowPicture takes the empty
// path as no picture.
QString StoredPicturePath(const QString& file) {
    return file.isEmpty() ? QString() : ConfinedPath(PicturesFolder(), file);
}

}  // namespace

TFlogo::TFlogo(QWidget* parent) : TEntryDialog(parent) {
    SetTitle("Logo na fakturze");
    AddPictureGroup(Logo, "LOGO", " Logo na fakturze ");
    AddPictureGroup(Stamp, "PIECZ", " Pieczątka na fakturze ");
    SEpiecz = AddSpinBox("Wielkość pieczątki (mm)", 5, 100);
    SEpiecz->setObjectName("SEpiecz");
    AddPictureGroup(Certificate, "CERT", " Certyfikat na fakturze ");
}

// The object names come from the key: "LOGO" gives Ilogo, Llogo, Blogo and BlogoU.
void TFlogo::AddPictureGroup(TPicture& picture, const QString& key, const QString& caption) {
    picture.key = key;
    auto* group = new QGroupBox(caption, this);
    auto* row = new QHBoxLayout(group);
    picture.preview = new QLabel(group);
    picture.preview->setObjectName("I" + key.toLower());
    picture.preview->setFixedSize(180, 90);
    picture.preview->setAlignment(Qt::AlignCenter);
    picture.preview->setFrameShape(QFrame::StyledPanel);
    row->addWidget(picture.preview);
    auto* side = new QVBoxLayout;
    picture.name = new QLabel(group);
    picture.name->setObjectName("L" + key.toLower());
    // Shows a file name literally, even when it holds characters that QLabel would otherwise take
    // for rich text.
    picture.name->setTextFormat(Qt::PlainText);
    side->addWidget(picture.name);
    picture.choose = new QPushButton("Wybierz plik", group);
    picture.choose->setObjectName("B" + key.toLower());
    picture.clear = new QPushButton("Usuń", group);
    picture.clear->setObjectName("B" + key.toLower() + "U");
    side->addWidget(picture.choose);
    side->addWidget(picture.clear);
    side->addStretch(1);
    row->addLayout(side, 1);
    AddRow(QString(), group);
    // The lambdas keep this pointer, so the TPicture passed in must live as long as the dialog;
    // the constructor passes the dialog's own members.
    TPicture* p = &picture;
    connect(picture.choose, &QPushButton::clicked, this, [this, p] { ChoosePicture(*p); });
    connect(picture.clear, &QPushButton::clicked, this, [this, p] { ClearPicture(*p); });
}

// With SessionFirmPrefix "AB" and key "PIECZ" the result is "ab_piecz"; without a prefix it is
// "firma_piecz".
QString TFlogo::FirmPictureName(const QString& key) {
    const QString firm = SessionFirmPrefix.isEmpty() ? QString("firma") : SessionFirmPrefix.toLower();
    return firm + "_" + key.toLower();
}

// A file that does not load as an image gives a null pixmap and so an empty preview, without a
// notice. Proportions are kept inside the 180 x 90 label: a picture of 400 x 400 is shown as 90 x
// 90.
void TFlogo::ShowPicture(TPicture& picture, const QString& file) {
    const QPixmap pm = file.isEmpty() ? QPixmap() : QPixmap(file);
    if (pm.isNull())
        picture.preview->clear();
    else
        picture.preview->setPixmap(
            pm.scaled(picture.preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFlogo::FormShow() {
    for (TPicture* p : {&Logo, &Stamp, &Certificate}) {
        p->stored = dane ? dane->Text(p->key) : QString();
        p->source.clear();
        p->extension.clear();
        p->name->setText(p->stored.isEmpty() ? QString("(brak)") : p->stored);
        ShowPicture(*p, StoredPicturePath(p->stored));
    }
    // A size of 0 or less counts as not set and becomes 20, the same value as without dane.
    const int size = dane ? dane->N1("PIECZ") : 20;
    SEpiecz->setValue(size > 0 ? size : 20);
    Logo.choose->setFocus();
}

// Cancelling, or choosing a refused file, returns before the picture is touched, so the earlier
// choice stays. The stored name is left as it is, because BzapClick looks at source first.
void TFlogo::ChoosePicture(TPicture& picture) {
    const QString file =
        Ui().OpenFileName("Wybierz obraz", QDir::homePath(), PictureFileFilter());
    if (file.isEmpty()) return;
    QString extension;
    if (const QString problem = PictureFileProblem(file, &extension); !problem.isEmpty()) {
        ShowNotice("Wybrany plik nie jest poprawnym obrazem.\n\n" + problem);
        return;
    }
    picture.source = file;
    picture.extension = extension;
    picture.name->setText(QDir::toNativeSeparators(file));
    ShowPicture(picture, file);
}

// The source must go too, or BzapClick would still copy the file chosen before. Nothing is deleted
// on disk; saving then writes an empty name into the setting.
void TFlogo::ClearPicture(TPicture& picture) {
    picture.stored.clear();
    picture.source.clear();
    picture.extension.clear();
    picture.name->setText("(brak)");
    ShowPicture(picture, {});
}

void TFlogo::BzapClick() {
    if (!dane) return;
    const QString folder = EnsureDataFolder("Pliki");
    // The new pictures go beside their final names first; they replace the older files only
    // once the settings are saved.
    struct Staged {
        QString staged, target;
    };
    QList<Staged> staged;
    const auto dropStaged = [&] {
        for (const Staged& s : staged) QFile::remove(s.staged);
    };
    QHash<QString, QString> names;
    for (TPicture* p : {&Logo, &Stamp, &Certificate}) {
        // Without a new file the setting is written back with the stored name, which is empty
        // after ClearPicture.
        if (p->source.isEmpty()) {
            names[p->key] = p->stored;
            continue;
        }
        const QString name = FirmPictureName(p->key) + "." + p->extension;
        const QString target = ConfinedPath(folder, name);
        const QString temp = ConfinedPath(folder, name + ".nowy");
        // QFile::copy does not overwrite, so a ".nowy" file left by an interrupted save would make
        // the copy fail.
        QFile::remove(temp);
        if (target.isEmpty() || temp.isEmpty() || !QFile::copy(p->source, temp)) {
            dropStaged();
            QFile::remove(temp);
            ShowNotice("Nie można skopiować pliku " + QDir::toNativeSeparators(p->source) +
                       " do folderu " + QDir::toNativeSeparators(folder));
            return;
        }
        // QFile::copy takes over the permissions of the source; setting them here keeps the copy
        // writable for its owner and readable for others, whatever the chosen file had.
        QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
        staged << Staged{temp, target};
        names[p->key] = name;
    }

    bool ok = false;
    {
        Transaction tx;
        if (!tx.Started()) ShowNotice("Nie zapisano ustawień logo i pieczątki\n\n" + LastExecError);
        // The chain stops at the first SaveSetting that fails, and Commit is then not reached.
        // PIECZ carries the file name and the stamp size together.
        ok = tx.Started() && dane->SaveSetting("LOGO", names["LOGO"]) &&
             dane->SaveSetting("PIECZ", names["PIECZ"], QString::number(SEpiecz->value())) &&
             dane->SaveSetting("CERT", names["CERT"]);
        if (ok && !tx.Commit()) {
            ok = false;
            ShowNotice("Nie zapisano ustawień logo i pieczątki\n\n" + LastExecError);
        }
    }
    if (!ok) {
        dropStaged();
        dane->LoadSettings();  // the session follows the database again
        return;
    }
    for (const Staged& s : staged) {
        // QFile::rename refuses an existing target, so the older file has to go first.
        QFile::remove(s.target);
        if (!QFile::rename(s.staged, s.target)) {
            QFile::remove(s.staged);
            ShowNotice("Nie można zapisać pliku " + QDir::toNativeSeparators(s.target));
        }
    }
    CloseSaved();
}

}  // namespace trovela
