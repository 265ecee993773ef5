/*
 * Writes, unpacks and lists cabinet files through libgcab's C interface, turning GLib errors into
 * texts for the caller. Writing gathers the inputs into one folder object, streams it to a
 * temporary neighbour of the target and renames that once everything has succeeded. Extraction and
 * listing both begin by loading the cabinet, and differ in that extraction runs a name filter as a
 * callback while listing walks the folders. GLib objects are counted by hand here, so each path
 * has to release what it created. The error pointer is written without a null check, so callers
 * must pass one.
 */
#include "database/Cabinet.h"

#include <QFile>
#include <QFileInfo>

// GLib names a structure member "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libgcab.h>
#pragma pop_macro("signals")

namespace trovela {

namespace {

// Consumes the error: it is freed here, so the caller must not touch the pointer afterwards. A
// null error, or one without a message, yields the fallback.
QString Take(GError* e, const QString& fallback) {
    QString t = e && e->message ? QString::fromUtf8(e->message) : fallback;
    if (e) g_error_free(e);
    return t;
}

struct WriteState {
    const std::function<bool(int)>* progress = nullptr;
    GCancellable* cancel = nullptr;
    qint64 total = 0;
};

// The summed input sizes take precedence over libgcab's own total, which serves only when that sum
// is 0. With inputs of 300 and 700 bytes, a position of 250 reports 25; the cap keeps an overshoot
// at 100. Cancelling goes through the GCancellable, because this callback has no return value.
void OnWriteProgress(goffset current, goffset total, gpointer data) {
    auto* st = static_cast<WriteState*>(data);
    if (!st->progress || !*st->progress) return;
    const qint64 all = st->total > 0 ? st->total : qint64(total);
    const int pct = all > 0 ? int(qMin<qint64>(100, current * 100 / all)) : 0;
    if (!(*st->progress)(pct)) g_cancellable_cancel(st->cancel);
}

gboolean AcceptAll(GCabFile*, gpointer) { return TRUE; }

struct ExtractState {
    const QStringList* allowed = nullptr;
    QStringList names;
};

// The comparison is exact, so a stored name with a path or in another letter case is refused
// unless the list holds it in that form. Names are collected while extraction is still running,
// which is why ExtractCabinet hands them out only after it succeeds.
gboolean OnlyAllowed(GCabFile* file, gpointer data) {
    auto* st = static_cast<ExtractState*>(data);
    const QString name = QString::fromUtf8(gcab_file_get_name(file));
    if (!st->allowed->contains(name)) return FALSE;
    gcab_file_set_extract_name(file, name.toUtf8().constData());
    st->names << name;
    return TRUE;
}

// The caller owns the returned cabinet and must unref it; on null, the error text is already set.
GCabCabinet* Load(const QString& cabFile, QString* error) {
    GFile* gf = g_file_new_for_path(QFile::encodeName(cabFile).constData());
    GError* e = nullptr;
    GFileInputStream* in = g_file_read(gf, nullptr, &e);
    g_object_unref(gf);
    if (!in) {
        *error = Take(e, "Nie można otworzyć pliku " + cabFile);
        return nullptr;
    }
    GCabCabinet* cab = gcab_cabinet_new();
    const bool ok = gcab_cabinet_load(cab, G_INPUT_STREAM(in), nullptr, &e);
    g_object_unref(in);
    if (!ok) {
        *error = "Plik " + cabFile + " nie jest archiwum: " + Take(e, "");
        g_object_unref(cab);
        return nullptr;
    }
    return cab;
}

}  // namespace

bool WriteCabinet(const QString& cabFile, const QList<std::pair<QString, QString>>& files,
                  QString* error, const std::function<bool(int)>& progress) {
    WriteState st;
    st.progress = &progress;
    GCabCabinet* cab = gcab_cabinet_new();
    GCabFolder* folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    GError* e = nullptr;
    bool ok = true;
    for (const auto& [name, path] : files) {
        const qint64 size = QFileInfo(path).size();
        // The limit applies to each input by itself, not to the sum: 2147450880 bytes pass, one
        // more is refused.
        if (size > MaxCabinetFileSize) {
            *error = "Plik " + name + " jest za duży dla archiwum (ponad 2 GB)";
            ok = false;
            break;
        }
        st.total += size;
        GFile* gf = g_file_new_for_path(QFile::encodeName(path).constData());
        GCabFile* cf = gcab_file_new_with_file(name.toUtf8().constData(), gf);
        g_object_unref(gf);
        ok = gcab_folder_add_file(folder, cf, FALSE, nullptr, &e);
        g_object_unref(cf);
        if (!ok) {
            *error = Take(e, "Błąd archiwum");
            break;
        }
    }
    if (ok && !gcab_cabinet_add_folder(cab, folder, &e)) {
        *error = Take(e, "Błąd archiwum");
        ok = false;
    }
    g_object_unref(folder);
    // The temporary file sits beside the target, so the final rename stays within one folder, and
    // a failure while writing leaves an earlier cabinet of that name untouched.
    const QString partial = cabFile + ".part";
    if (ok) {
        // With a leftover from an interrupted run gone, g_file_replace creates a new file and the
        // private flag governs its permissions.
        QFile::remove(partial);
        GFile* out = g_file_new_for_path(QFile::encodeName(partial).constData());
        GFileOutputStream* os =
            g_file_replace(out, nullptr, FALSE, G_FILE_CREATE_PRIVATE, nullptr, &e);
        g_object_unref(out);
        if (!os) {
            *error = Take(e, "Nie można zapisać pliku " + cabFile);
            ok = false;
        } else {
            st.cancel = g_cancellable_new();
            ok = gcab_cabinet_write(cab, G_OUTPUT_STREAM(os), AcceptAll, OnWriteProgress, &st,
                                    st.cancel, &e);
            if (!ok)
                *error = g_cancellable_is_cancelled(st.cancel) ? QString("Przerwano")
                                                               : Take(e, "Błąd archiwum");
            else if (e)
                g_clear_error(&e);
            // Buffered data may only reach the disk on closing, so a failed close fails the
            // archive too. An earlier write error keeps its own message.
            GError* ce = nullptr;
            if (!g_output_stream_close(G_OUTPUT_STREAM(os), nullptr, &ce) && ok) {
                *error = Take(ce, "Błąd zapisu archiwum");
                ok = false;
            } else if (ce) {
                g_error_free(ce);
            }
            g_object_unref(os);
            g_object_unref(st.cancel);
        }
    }
    g_object_unref(cab);
    if (ok) {
        // QFile::rename does not overwrite, so the old cabinet has to go first.
        QFile::remove(cabFile);
        if (!QFile::rename(partial, cabFile)) {
            *error = "Nie można zapisać pliku " + cabFile;
            ok = false;
        }
    }
    if (!ok) QFile::remove(partial);
    return ok;
}

bool ExtractCabinet(const QString& cabFile, const QString& folder, const QStringList& allowed,
                    QStringList* extracted, QString* error) {
    GCabCabinet* cab = Load(cabFile, error);
    if (!cab) return false;
    ExtractState st;
    st.allowed = &allowed;
    GFile* dir = g_file_new_for_path(QFile::encodeName(folder).constData());
    GError* e = nullptr;
    const bool ok = gcab_cabinet_extract_simple(cab, dir, OnlyAllowed, &st, nullptr, &e);
    g_object_unref(dir);
    g_object_unref(cab);
    if (!ok) {
        *error = "Błąd odczytu archiwum " + cabFile + ": " + Take(e, "");
        return false;
    }
    if (extracted) *extracted = st.names;
    return true;
}

bool CabinetFileNames(const QString& cabFile, QStringList* names, QString* error) {
    GCabCabinet* cab = Load(cabFile, error);
    if (!cab) return false;
    names->clear();
    // The array belongs to the cabinet and is not freed here, so the cabinet must live until the
    // loop ends.
    GPtrArray* folders = gcab_cabinet_get_folders(cab);
    for (guint i = 0; i < folders->len; ++i) {
        auto* folder = static_cast<GCabFolder*>(g_ptr_array_index(folders, i));
        GSList* files = gcab_folder_get_files(folder);
        for (GSList* f = files; f; f = f->next)
            *names << QString::fromUtf8(gcab_file_get_name(static_cast<GCabFile*>(f->data)));
        // Only the list cells are ours; the file objects in them still belong to the folder.
        g_slist_free(files);
    }
    g_object_unref(cab);
    return true;
}

}  // namespace trovela
