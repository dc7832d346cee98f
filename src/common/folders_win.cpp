#include "common/folders.h"

#include "common/fileerror.h"
#include "common/folderparts.h"
#include "common/textfile.h"
#include "common/windowserror.h"

#include <QDir>
#include <QFile>

#include <windows.h>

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
    // The toolkit's rename tells no reason; the system's call does.
    if (!MoveFileExW(wide(QDir::toNativeSeparators(from)), wide(QDir::toNativeSeparators(to)), 0))
        throw FileError(from, systemReason(errnoOfWindowsError(GetLastError())));
}

bool moveToTrash(const QString &path)
{
    return QFile::moveToTrash(path);
}
