#include "common/folders.h"

#include "common/fileerror.h"
#include "common/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

QStringList listSubfolders(const QString &folder)
{
#ifdef Q_OS_WIN
    // QDir::Hidden is not asked for, so dot-folders and folders with the hidden
    // attribute stay out; System is not asked for either.
    QDir dir(folder);
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    names.removeIf([](const QString &name) { return name.startsWith(QLatin1Char('.')); });
#else
    // The folder's own entry types: a campaign of hundreds of missions costs one read of
    // its folder, not a status call per mission. Links (to folders count) and entries of
    // no given type are looked up; dot-folders stay out.
    QStringList names;
    const QByteArray local = folder.isEmpty() ? QByteArray(".") : QFile::encodeName(folder);
    DIR *dir = ::opendir(local.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info{};
            isFolder = ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        if (isFolder)
            names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
#endif
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

bool createFolderPath(const QString &path)
{
    return QDir().mkpath(path);
}

bool folderExists(const QString &path)
{
    return QFileInfo(path).isDir();
}

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

void renameFolder(const QString &from, const QString &to)
{
    // The toolkit's rename tells no reason; the system's call does.
#ifdef Q_OS_WIN
    const int result = _wrename(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                                reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()));
#else
    const int result = std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
#endif
    if (result != 0)
        throw FileError(from, systemReason(errno));
}

bool moveToTrash(const QString &path)
{
#if !defined(Q_OS_WIN) && !defined(Q_OS_DARWIN)
    // The toolkit puts its trash into the current folder when the user's data
    // folder is missing (as on a fresh account), so make sure it exists.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
#endif
    return QFile::moveToTrash(path);
}
