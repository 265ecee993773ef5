#pragma once
// The version check of the self-update and its web-update component WebU: the update server's
// descriptor, version comparison, and the download of a program file that is kept only when its
// size and SHA-256 checksum are the ones the descriptor names. Nothing here runs a downloaded
// file: the user installs it.
//
// The descriptor is a small UTF-8 text file at the update server's address (the setting AKTSERW,
// DefaultUpdateServerUrl while it is empty). One "name=value" per line; blanks around names and
// values are ignored, names are compared ignoring case, empty lines and lines starting with "#"
// are skipped, and names this program does not know are ignored:
//
//   # Trovela
//   version=1.4.10
//   file=trovela-1.4.10-linux-x86_64.tar.gz
//   size=48213377
//   sha256=9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08
//   notes=Nowe raporty sprzedaży.
//   notes=Poprawki wydruku faktur.
//
// version    whole numbers separated by dots, compared as numbers part by part ("0.10" is newer
//            than "0.9"; "1.2" equals "1.2.0"); required
// file       the program file's address, absolute (http or https) or relative to the
//            descriptor's address; its last path segment is the name it is saved under; required
// size       the file's size in bytes, 1 to MaxUpdateFileSize; required
// sha256     the file's SHA-256 checksum, 64 hex digits in any case; required
// notes      a line of the release notes; may repeat
//
// Every name except notes may appear once.
#include <QList>
#include <QString>

#include "core/Http.h"

namespace trovela {

inline constexpr char DefaultUpdateServerUrl[] = "https://www.trovela.pl/aktualizacje/trovela.txt";
// The setting of the update server's address (the text in Nazw4, an address may be long).
inline constexpr char UpdateServerSetting[] = "AKTSERW";
inline constexpr qint64 MaxUpdateFileSize = 1LL << 30;
inline constexpr qint64 MaxDescriptorSize = 64 * 1024;

// The parts of a version text; false when the text is not one (empty, a part that is not a whole
// number, an empty part, more than six parts).
bool ParseVersion(const QString& text, QList<int>* parts = nullptr);
// Negative, 0 or positive as a is older than, the same as or newer than b; *ok false (and 0) when
// either text is not a version.
int CompareVersions(const QString& a, const QString& b, bool* ok = nullptr);

struct TUpdateDescriptor {
    QString version;
    QString fileUrl;   // absolute, resolved against the descriptor's address
    QString fileName;  // the name the file is saved under
    qint64 size = 0;
    QString sha256;  // lower case
    QString notes;   // the notes lines joined by "\n"
};

// Reads a descriptor; false with the reason in *error ("wiersz 3: ...", "brak pola size").
bool ParseUpdateDescriptor(const QByteArray& text, const QString& descriptorUrl,
                           TUpdateDescriptor* out, QString* error);

// The address of the update server: the setting, DefaultUpdateServerUrl while it is empty.
QString UpdateServerUrl();
// "" when the address may be used (http or https with a host), else the reason.
QString UpdateServerUrlProblem(const QString& url);
// The data folder's place for downloaded program files ("Aktualizacje"), created on demand.
QString UpdateDownloadFolder();

// The web-update component: asks the update server what it offers and fetches the program file.
class TWebUpdate {
  public:
    enum class Check { Newer, Same, Older, ServerDown, BadDescriptor };
    enum class Download { Saved, WrongSize, BadChecksum, Failed, NoDescriptor };

    QString ServerUrl;  // the descriptor's address
    HttpOptions Options;

    TWebUpdate();

    // Reads the descriptor and compares its version with the installed one. An installed version
    // that is not a version text (a developer's build) counts as older than any offer.
    Check CheckVersion(const QString& installedVersion);
    // The last descriptor read (HasDescriptor) and the last failure's text.
    bool HasDescriptor = false;
    TUpdateDescriptor Descriptor;
    QString Error;
    // Sizes of the last download that was refused for its size.
    qint64 ReceivedSize = 0;

    // Downloads the descriptor's file into the folder under its name, through a partial file that
    // becomes the file only when its size and checksum match; the file is never made executable.
    // A refused or failed download leaves nothing behind and an older file of that name as it was.
    Download DownloadFile(const QString& folder, QString* savedPath);
};

}  // namespace trovela
