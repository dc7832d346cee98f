#include "common/textfile.h"

#include "common/fileerror.h"
#include "common/filereplace_win.h"
#include "common/textfileparts.h"
#include "common/windowserror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <windows.h>

using namespace TextFileParts;

// The system's own texts say the rest, in its language (reasonOfWindowsError).
const std::initializer_list<SystemReason> TextFileParts::PlatformReasons = {};

namespace {

// In Polish where we have a text for it, else in the system's own language.
QString reasonOfWindowsError(unsigned long error)
{
    if (const char *text = polishReason(errnoOfWindowsError(error)))
        return QString::fromUtf8(text);
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, DWORD(error), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed() : QString();
    LocalFree(buffer);
    return text.isEmpty() ? systemReason(EIO) : text;
}

} // namespace

QByteArray readFileBytes(const QString &path)
{
    refuseIfNotRegular(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, reasonOf(file));
    // Checked again on the opened file: it may have been replaced since.
    if (file.isSequential())
        throw FileError(path, NotRegularReason);
    if (file.size() > MaxFileSize)
        throw FileError(path, TooLargeReason);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(path, reasonOf(file));
    return bytes;
}

bool fileHolds(const QString &path, const QByteArray &bytes)
{
    return readFileBytes(path) == bytes;
}

void writeFileBytes(const QString &path, const QByteArray &bytes, const std::function<void()> &meanwhile)
{
    refuseIfNotRegular(path);
    // The file is replaced inside one call here, so what goes beside the write comes before it.
    if (meanwhile)
        meanwhile();
    // A read-only file is refused with the toolkit's own words, as where the toolkit replaces it.
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable())
        throw FileError(path, QSaveFile::tr("Existing file %1 is not writable").arg(path));
    const QString native = QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath()));
    if (const unsigned long error = replaceFileWhole(reinterpret_cast<const wchar_t *>(native.utf16()),
                                                     bytes.constData(), std::size_t(bytes.size())))
        throw FileError(path, reasonOfWindowsError(error));
}
