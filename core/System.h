#pragma once
// The workstation and the program: computer name, the program's version, writing whole files.
#include <QString>

#include "core/CodePages.h"

namespace trovela {

// The computer's network name.
QString GetComputerNameText();
// The program's version as the build gives it ("0.1.0").
QString ProgramVersion();
// The version text of a file's version resource: the program's own version for the program's
// executable; "" for any other file (no other file carries one here).
QString GetFileVersionText(const QString& fileName);
// Writes the text as the whole file, created or replaced, in the given code page (by default the
// program's 8-bit code page of the files it exchanges, windows-1250). The file is replaced only
// once it has been written in full. Answers false with the system's error text in *error.
bool SaveTextToFile(const QString& fileName, const QString& text,
                    CodePage codePage = CodePage::Windows1250, QString* error = nullptr);

// Gives back to the system the memory the program's heap holds freed (after a large read whose
// working copies are gone), so that the process keeps resident only what it uses.
void ReturnFreedMemory();
// Lets every thread of the program allocate from the one heap (the C library gives a thread that
// allocates while another does a heap of its own): what a background read frees is then reused
// by the windows, not kept beside them. Called by main before the first thread: a thread that
// allocated before keeps its own heap, and later threads take turns between the heaps there are.
void ShareOneHeap();
// Lets the C library read the workstation's time zone once instead of at every local time the
// program asks for (with no time zone named it looks at /etc/localtime's file each time): names
// that same file as the time zone when none is named. A time zone named, even empty, is kept.
// Called by main before the first thread.
void ReadLocalTimeZoneOnce();

}  // namespace trovela
