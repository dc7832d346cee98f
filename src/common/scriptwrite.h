#pragma once

#include "common/filehistory.h"
#include "common/loadedfile.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What became of replaceScript.
struct ScriptWrite
{
    // False: the file no longer held what the writer expected, and nothing was written.
    bool written = false;
    // Not written: what the file holds now (nothing when it is missing).
    std::optional<QByteArray> found;
    // Written: the file as written, remembered before any other copy of the program could write it.
    LoadedFile file;
    FileHistory::Keeping keeping = FileHistory::Keeping::Unchanged;
    QString versionFailure;
};

// The one way a script is replaced. Under the file's lock in the history, which every running copy
// of the program takes first, the file is compared with what the writer expects (nothing: missing);
// when it still holds that, its bytes are kept as a version, on the disk before the new bytes are
// written. A version that cannot be kept never stops the write (keeping and versionFailure say
// why). gameFolder empty: the file has no history and no lock. Throws FileError when the file
// cannot be read or written.
ScriptWrite replaceScript(const FileHistory &history, const QString &gameFolder, const QString &path,
                          const std::optional<QByteArray> &expected, const QByteArray &bytes, VersionCause cause);

// What the file at path holds now; nothing when it is missing. Throws FileError.
std::optional<QByteArray> bytesOnDisk(const QString &path);
