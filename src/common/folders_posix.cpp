#include "common/folders.h"

#include "common/fileerror.h"
#include "common/folderparts.h"
#include "common/textfile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

QStringList FolderParts::visibleSubfolders(const QString &folder)
{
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
    return names;
}

void renameFolder(const QString &from, const QString &to)
{
    // The toolkit's rename tells no reason; the system's call does.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw FileError(from, systemReason(errno));
}

bool moveToTrash(const QString &path)
{
#ifndef Q_OS_DARWIN
    // The toolkit puts its trash into the current folder when the user's data
    // folder is missing (as on a fresh account), so make sure it exists.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
#endif
    return QFile::moveToTrash(path);
}
