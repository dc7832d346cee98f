#include "common/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

QStringList listSubfolders(const QString &folder)
{
    // QDir::Hidden is not asked for, so dot-folders (and, on Windows, folders
    // with the hidden attribute) stay out; System is not asked for either.
    QDir dir(folder);
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    names.removeIf([](const QString &name) { return name.startsWith(QLatin1Char('.')); });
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

bool moveToTrash(const QString &path)
{
#if !defined(Q_OS_WIN) && !defined(Q_OS_DARWIN)
    // The toolkit puts its trash into the current folder when the user's data
    // folder is missing (as on a fresh account), so make sure it exists.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
#endif
    return QFile::moveToTrash(path);
}
