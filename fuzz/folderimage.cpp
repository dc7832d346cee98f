/*
 * Cuts a fuzz input into entries at its marker lines and lays them out as real files and folders.
 * Entries keep their paths as written; only writeImage has them hashed and checked, through
 * treePath. It empties the root before each layout, so one run's files do not reach the next,
 * while imageRoot gives the same folder for the whole process.
 */
#include "folderimage.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QByteArray kMarker = "@@ ";
// More would only slow each run down: the readers meet every kind of entry with fewer.
constexpr qsizetype kMaxEntries = 64;

// The path with its hashed parts filled in, or empty when it leads outside.
QString treePath(const QString &written)
{
    static const QRegularExpression hashed(QStringLiteral("<([^<>]*)>"));
    QString path;
    qsizetype at = 0;
    for (auto it = hashed.globalMatch(written); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Hashing comes before the split into parts, so slashes and dots inside "<Data/..>" turn
        // into hex and are not taken for folders.
        path += written.mid(at, match.capturedStart() - at) + sha1Name(match.captured(1));
        at = match.capturedEnd();
    }
    path += written.mid(at);
    if (path.startsWith(QLatin1Char('/')))
        return QString();
    QStringList parts;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
        parts << part;
    }
    QString joined = parts.join(QLatin1Char('/'));
    // The split also drops the last slash, which marks a folder, so it is put back: "a//b/"
    // becomes "a/b/".
    if (!joined.isEmpty() && path.endsWith(QLatin1Char('/')))
        joined += QLatin1Char('/');
    return joined;
}

} // namespace

QList<ImageEntry> imageEntries(const QByteArray &input)
{
    QList<ImageEntry> entries;
    qsizetype at = input.startsWith(kMarker) ? 0 : input.indexOf("\n" + kMarker);
    if (at > 0)
        ++at;
    while (at >= 0 && entries.size() < kMaxEntries) {
        const qsizetype pathEnd = input.indexOf('\n', at);
        // In "@@ a\nxy\n@@ b" the path ends at 4 and the next marker's line end is at 7, so the
        // bytes are the two from 5, "xy", and the next entry starts at 8. The line end before a
        // marker belongs to neither entry.
        const qsizetype next = pathEnd < 0 ? -1 : input.indexOf("\n" + kMarker, pathEnd);
        ImageEntry entry;
        entry.path = QString::fromUtf8(input.mid(at + kMarker.size(), (pathEnd < 0 ? input.size() : pathEnd) - at - kMarker.size()));
        if (pathEnd >= 0)
            entry.bytes = input.mid(pathEnd + 1, (next < 0 ? input.size() : next) - pathEnd - 1);
        entries << entry;
        at = next < 0 ? -1 : next + 1;
    }
    return entries;
}

QString sha1Name(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

void writeImage(const QString &root, const QList<ImageEntry> &entries)
{
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    for (const ImageEntry &entry : entries) {
        const QString path = treePath(entry.path);
        if (path.isEmpty())
            continue;
        const QString full = root + QLatin1Char('/') + path;
        if (path.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(full);
            continue;
        }
        QDir().mkpath(full.section(QLatin1Char('/'), 0, -2));
        QFile file(full);
        // When two entries name the same file, the later one replaces the earlier.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        file.write(entry.bytes);
        // Bytes still buffered would be written on closing and give the file a new time, so they
        // go out before the time is set.
        file.flush();
        // As an earlier run left them: a lock file of that age is stale, not one to wait for.
        file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC), QFileDevice::FileModificationTime);
    }
}

QString imageRoot()
{
    static QTemporaryDir dir;
    return dir.path();
}
