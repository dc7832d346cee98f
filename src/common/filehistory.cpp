#include "common/filehistory.h"

#include "common/fileerror.h"
#include "common/userdatafolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

const QString kVersionSuffix = QStringLiteral(".v");
// Holds the file's path in the game folder, so a file that is gone can still be named.
const QString kPathFile = QStringLiteral("path.txt");
// Names the game folder of a hashed folder, for a person looking through the history.
const QString kGameFile = QStringLiteral("game.txt");
const QString kLockFile = QStringLiteral(".lock");
constexpr int kTimeDigits = 15;
// The last time a name holds: one past it would have 16 digits and no longer be read as a version.
constexpr qint64 kLatestTime = 999'999'999'999'999;
constexpr int kCauseCount = int(VersionCause::Fix) + 1;

QString hashName(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Symbolic links resolved, so two ways to one file share its history.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    // Empty when the file does not exist; then its folder is resolved instead, and when that is
    // missing too the path is only made absolute and cleaned.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = info.absoluteDir().canonicalPath();
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + info.fileName();
    return QDir::cleanPath(info.absoluteFilePath());
}

QString cleanFolder(const QString &folder)
{
    // cleanPath drops a trailing "/", which relativePath relies on when it adds its own.
    return resolvedPath(QDir::cleanPath(folder));
}

// "<milliseconds since 1970, UTC, 15 digits>-<cause>.v".
QString versionName(qint64 msecs, VersionCause cause)
{
    // 1700000000000 with Wizard gives "001700000000000-1.v". The cause is stored as its number, so
    // reordering VersionCause would change the meaning of versions already kept.
    return QStringLiteral("%1-%2").arg(msecs, kTimeDigits, 10, QLatin1Char('0')).arg(int(cause)) + kVersionSuffix;
}

// Only names of exactly that form: the toolkit's number parsing would also take spaces and signs.
bool parseVersionName(const QString &name, qint64 &msecs, VersionCause &cause)
{
    if (name.size() != kTimeDigits + 2 + kVersionSuffix.size() || !name.endsWith(kVersionSuffix)
        || name.at(kTimeDigits) != QLatin1Char('-'))
        return false;
    qint64 time = 0;
    for (int i = 0; i < kTimeDigits; ++i) {
        const char16_t c = name.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        time = time * 10 + (c - u'0');
    }
    const char16_t code = name.at(kTimeDigits + 1).unicode();
    if (code < u'0' || code >= u'0' + kCauseCount)
        return false;
    msecs = time;
    cause = VersionCause(code - u'0');
    return true;
}

struct VersionFile
{
    QString name;
    qint64 msecs;
    VersionCause cause;
};

// The first time from on that no version has, or when the names run out above, the last one below it.
qint64 freeTime(const QSet<qint64> &taken, qint64 from)
{
    qint64 msecs = std::min(from, kLatestTime);
    while (msecs < kLatestTime && taken.contains(msecs))
        ++msecs;
    while (msecs > 0 && taken.contains(msecs))
        --msecs;
    return msecs;
}

// The versions among the folder's regular files, oldest first by the time they record.
QList<VersionFile> versionFiles(const DataFolder &folder)
{
    QList<VersionFile> found;
    for (const QString &name : folder.files()) {
        VersionFile file{name, 0, VersionCause::Save};
        if (parseVersionName(name, file.msecs, file.cause))
            found << file;
    }
    std::sort(found.begin(), found.end(), [](const VersionFile &a, const VersionFile &b) {
        return a.msecs != b.msecs ? a.msecs < b.msecs : a.cause < b.cause;
    });
    return found;
}

} // namespace

FileHistory::FileHistory(const QString &folder)
    : m_folder(folder)
{
}

QString FileHistory::standardFolder()
{
    return userDataFolder() + QStringLiteral("/history/");
}

QString FileHistory::relativePath(const QString &gameFolder, const QString &filePath)
{
    const QString game = cleanFolder(gameFolder);
    const QString file = resolvedPath(filePath);
    // The added "/" keeps a sibling such as "/games/one2" from counting as inside "/games/one".
    // For "/g" and "/g/a/b.lua" the result is "a/b.lua".
    if (!file.startsWith(game + QLatin1Char('/')))
        return QString();
    return file.mid(game.size() + 1);
}

QString FileHistory::gameFolderName(const QString &gameFolder) const
{
    return hashName(cleanFolder(gameFolder));
}

DataFolder FileHistory::openBelow(const QString &relative, bool create) const
{
    return DataFolder::open(m_folder, create).folder(relative, create);
}

FileHistory::HeldFile FileHistory::hold(const QString &gameFolder, const QString &filePath) const
{
    HeldFile held;
    const QString relative = relativePath(gameFolder, filePath);
    if (relative.isEmpty())
        return held;
    held.m_inGameFolder = true;
    try {
        const DataFolder game = openBelow(gameFolderName(gameFolder), true);
        held.m_folder = game.folder(hashName(relative), true);
        held.m_lock = held.m_folder.lock(kLockFile, LockWaitMs);
        try {
            game.writeIfMissing(kGameFile, cleanFolder(gameFolder).toUtf8(), true);
            held.m_folder.writeIfMissing(kPathFile, relative.toUtf8(), true);
        } catch (const FileError &) {
            // What the campaign's history and a reader name the folders by: the next version writes them.
        }
    } catch (const FileError &error) {
        held.m_failure = error.reason();
    }
    return held;
}

FileHistory::Keeping FileHistory::HeldFile::keep(const QByteArray &oldBytes, const QByteArray &newBytes,
                                                 VersionCause cause, QString *failure)
{
    if (!m_inGameFolder || oldBytes.isEmpty() || oldBytes == newBytes)
        return Keeping::Unchanged;
    if (oldBytes.size() > MaxFileSize)
        return Keeping::TooLarge;
    const auto failed = [failure](const QString &reason) {
        if (failure)
            *failure = reason;
        return Keeping::Failed;
    };
    if (!isHeld())
        return failed(m_failure);
    try {
        QList<VersionFile> versions = versionFiles(m_folder);
        qint64 msecs = QDateTime::currentMSecsSinceEpoch();
        QSet<qint64> taken;
        for (const VersionFile &version : std::as_const(versions))
            taken.insert(version.msecs);
        // An unreadable newest version is no reason to keep none.
        if (!versions.isEmpty() && m_folder.holds(versions.last().name, oldBytes))
            return Keeping::Unchanged;
        // Times stay in order even when the clock went back or two saves share a millisecond: after
        // the newest version with a time free after it. Ones at the last times a name holds have none.
        for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
            if (it->msecs < kLatestTime && !taken.contains(it->msecs + 1)) {
                msecs = std::max(msecs, it->msecs + 1);
                break;
            }
        }
        msecs = freeTime(taken, msecs);
        const QString name = versionName(msecs, cause);
        m_folder.write(name, oldBytes, true);
        versions << VersionFile{name, msecs, cause};
        for (qsizetype i = 0; i + MaxVersions < versions.size(); ++i)
            m_folder.remove(versions.at(i).name);
        // Under the lock no other copy writes here: what a writer killed meanwhile left can go.
        m_folder.removeTemporaryFiles();
    } catch (const FileError &error) {
        return failed(error.reason());
    }
    return Keeping::Kept;
}

FileHistory::Keeping FileHistory::keep(const QString &gameFolder, const QString &filePath, const QByteArray &oldBytes,
                                       const QByteArray &newBytes, VersionCause cause, QString *failure) const
{
    if (oldBytes.isEmpty() || oldBytes == newBytes || relativePath(gameFolder, filePath).isEmpty())
        return Keeping::Unchanged;
    if (oldBytes.size() > MaxFileSize)
        return Keeping::TooLarge;
    return hold(gameFolder, filePath).keep(oldBytes, newBytes, cause, failure);
}

QList<FileVersion> FileHistory::versionsIn(const QString &fileFolder) const
{
    QList<FileVersion> versions;
    QList<VersionFile> files;
    DataFolder folder;
    try {
        folder = DataFolder::openInside(m_folder, fileFolder, false);
        files = versionFiles(folder);
    } catch (const FileError &) {
        return versions;
    }
    for (auto it = files.crbegin(); it != files.crend(); ++it) {
        FileVersion version;
        version.path = folder.path() + it->name;
        version.cause = it->cause;
        version.time = QDateTime::fromMSecsSinceEpoch(it->msecs, Qt::UTC).toLocalTime();
        version.size = folder.sizeOf(it->name);
        versions << version;
    }
    return versions;
}

QList<FileVersion> FileHistory::versions(const QString &gameFolder, const QString &filePath) const
{
    const QString relative = relativePath(gameFolder, filePath);
    if (relative.isEmpty())
        return {};
    return versionsIn(m_folder + gameFolderName(gameFolder) + QLatin1Char('/') + hashName(relative) + QLatin1Char('/'));
}

QList<HistoryFile> FileHistory::files(const QString &gameFolder, const QString &prefix) const
{
    QList<HistoryFile> found;
    QStringList names;
    DataFolder game;
    try {
        game = openBelow(gameFolderName(gameFolder), false);
        names = game.folders();
    } catch (const FileError &) {
        return found;
    }
    for (const QString &name : std::as_const(names)) {
        QString relative;
        try {
            const DataFolder folder = game.folder(name, false);
            // A lock taken for a save that kept nothing leaves a folder without versions.
            if (versionFiles(folder).isEmpty())
                continue;
            relative = QString::fromUtf8(folder.read(kPathFile, 64 * 1024));
        } catch (const FileError &) {
            continue;
        }
        // Only a folder whose name is the hash of the path it names is this file's.
        if (hashName(relative) != name || !relative.startsWith(prefix))
            continue;
        found << HistoryFile{relative, game.path() + name + QLatin1Char('/')};
    }
    std::sort(found.begin(), found.end(), [](const HistoryFile &a, const HistoryFile &b) {
        return QString::compare(a.relativePath, b.relativePath, Qt::CaseInsensitive) < 0;
    });
    return found;
}

QByteArray FileHistory::read(const FileVersion &version)
{
    const QFileInfo info(version.path);
    return DataFolder::open(info.path(), false).read(info.fileName(), MaxFileSize);
}

// --- The history follows a file that moved ---

void FileHistory::moveVersions(const QString &gameFolder, const QString &from, const QString &to)
{
    if (from == to)
        return;
    DataFolder game;
    DataFolder source;
    try {
        game = openBelow(gameFolderName(gameFolder), false);
        source = game.folder(hashName(from), false);
    } catch (const FileError &) {
        return; // no versions to move
    }
    const DataFolder target = game.folder(hashName(to), true);
    target.writeIfMissing(kPathFile, to.toUtf8(), true);
    // Held as keep() holds them, so no other copy adds or prunes meanwhile.
    const SafeFolder::Lock sourceLock = source.lock(kLockFile, LockWaitMs);
    const SafeFolder::Lock targetLock = target.lock(kLockFile, LockWaitMs);

    QSet<qint64> times;
    for (const VersionFile &version : versionFiles(target))
        times.insert(version.msecs);
    for (const VersionFile &version : versionFiles(source)) {
        // A version of the same moment in the target keeps its place; this one comes just after it.
        const qint64 msecs = freeTime(times, version.msecs);
        times.insert(msecs);
        // Copied and synced, then removed: a version is never lost halfway, on any file system.
        target.write(versionName(msecs, version.cause), source.read(version.name, MaxFileSize), true);
        source.remove(version.name);
    }
    const QList<VersionFile> kept = versionFiles(target);
    for (qsizetype i = 0; i + MaxVersions < kept.size(); ++i)
        target.remove(kept.at(i).name);
    // Without its path the old folder names no file, whatever is left in it.
    source.remove(kPathFile);
}

// --- end of the history following a moved file ---

FileHistory &fileHistory()
{
    // Made at the first call, which also starts the thread. The standard folder depends on the
    // application's name, so that must be set before.
    static FileHistory history(FileHistory::standardFolder());
    return history;
}
