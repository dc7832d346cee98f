/*
 * Wraps the toolkit's folder calls and puts the names from FolderParts::visibleSubfolders, which
 * come in the system's order, into a fixed one.
 */
#include "common/folders.h"

#include "common/folderparts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QStringList listSubfolders(const QString &folder)
{
    QStringList names = FolderParts::visibleSubfolders(folder);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // Names equal but for case, such as "Maps" and "maps", are ordered by code unit, so the
        // result never varies.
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
