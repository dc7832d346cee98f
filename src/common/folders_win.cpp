#include "common/folders.h"

#include "common/fileerror.h"
#include "common/folderparts.h"
#include "common/textfile.h"
#include "common/windowserror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <windows.h>

#include <cerrno>

#include <shellapi.h>

namespace {

const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

} // namespace

QStringList FolderParts::visibleSubfolders(const QString &folder)
{
    // Hidden and system folders stay out by their attributes, as the system's own file lists
    // leave them out; a link to a folder is a folder.
    QStringList names;
    const QString pattern = QDir::toNativeSeparators(folder.isEmpty() ? QStringLiteral("./*") : QDir(folder).filePath(QStringLiteral("*")));
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(wide(pattern), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const DWORD attributes = found.dwFileAttributes;
        const QString name = QString::fromWCharArray(found.cFileName);
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
            && name != QLatin1String(".") && name != QLatin1String(".."))
            names.append(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

void renameFolder(const QString &from, const QString &to)
{
    // Longer than the 255 characters a name may have on the system's file systems: some report
    // only a missing path then.
    if (QDir::toNativeSeparators(to).section(QLatin1Char('\\'), -1).size() > 255)
        throw FileError(from, systemReason(ENAMETOOLONG));
    // The toolkit's rename tells no reason; the system's call does.
    if (!MoveFileExW(wide(QDir::toNativeSeparators(from)), wide(QDir::toNativeSeparators(to)), 0))
        throw FileError(from, systemReason(errnoOfWindowsError(GetLastError())));
}

bool moveToTrash(const QString &path)
{
    if (QFile::moveToTrash(path))
        return true;
    // Where the toolkit's way (a shell item operation) is missing, the older shell call does the
    // same; it warns before a drive without a recycle bin would delete the folder for good.
    const QString from = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) + QChar(0);
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = wide(from);
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_WANTNUKEWARNING | FOF_SILENT | FOF_NOERRORUI;
    return SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted && !QFileInfo::exists(path);
}
