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

namespace {

// Compared as the file is read: no copy of a large script is made to find it unchanged.
bool holdsExpected(const QString &path, const std::optional<QByteArray> &expected)
{
    if (!expected)
        return !QFileInfo::exists(path);
    try {
        return fileHolds(path, *expected);
    } catch (const FileError &) {
        if (!QFileInfo::exists(path))
            return false;
        throw;
    }
}

} // namespace

ScriptWrite replaceScript(const FileHistory &history, const QString &gameFolder, const QString &path,
                          const std::optional<QByteArray> &expected, const QByteArray &bytes, VersionCause cause)
{
    ScriptWrite result;
    FileHistory::HeldFile held = gameFolder.isEmpty() ? FileHistory::HeldFile() : history.hold(gameFolder, path);
    if (!holdsExpected(path, expected)) {
        result.found = bytesOnDisk(path);
        return result;
    }
    if (expected) {
        // The version is written and synced while the new bytes are; the file is replaced only
        // once the version is on the disk, as when one followed the other.
        writeFileBytes(path, bytes, [&] { result.keeping = held.keep(*expected, bytes, cause, &result.versionFailure); });
    } else {
        writeFileBytes(path, bytes);
    }
    result.written = true;
    result.file.remember(path, bytes);
    return result;
}
