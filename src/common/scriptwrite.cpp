#include "common/scriptwrite.h"

#include "common/fileerror.h"
#include "common/textfile.h"

#include <QFileInfo>

std::optional<QByteArray> bytesOnDisk(const QString &path)
{
    try {
        return readFileBytes(path);
    } catch (const FileError &) {
        // Checked after the read failed, so a file deleted in between counts as missing.
        if (!QFileInfo::exists(path))
            return std::nullopt;
        throw;
    }
}

ScriptWrite replaceScript(const FileHistory &history, const QString &gameFolder, const QString &path,
                          const std::optional<QByteArray> &expected, const QByteArray &bytes, VersionCause cause)
{
    ScriptWrite result;
    FileHistory::HeldFile held = gameFolder.isEmpty() ? FileHistory::HeldFile() : history.hold(gameFolder, path);
    std::optional<QByteArray> found = bytesOnDisk(path);
    if (found != expected) {
        result.found = std::move(found);
        return result;
    }
    if (found) {
        result.keeping = held.keep(*found, bytes, cause, &result.versionFailure);
        found.reset();
    }
    writeFileBytes(path, bytes);
    result.written = true;
    result.file.remember(path, bytes);
    return result;
}
