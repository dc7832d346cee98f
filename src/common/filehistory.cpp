#include "common/filehistory.h"

#include "common/fileerror.h"
#include "common/textfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

namespace {

const QString kVersionSuffix = QStringLiteral(".v");
// Holds the file's path in the game folder, so a file that is gone can still be named.
const QString kPathFile = QStringLiteral("path.txt");
// Names the game folder of a hashed folder, for a person looking through the history.
const QString kGameFile = QStringLiteral("game.txt");
const QString kLockFile = QStringLiteral(".lock");
// Another copy of the program adds or prunes for a moment only.
constexpr int kLockWaitMs = 30000;
constexpr int kTimeDigits = 15;

QString hashName(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Symbolic links resolved, so two ways to one file share its history.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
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
    return resolvedPath(QDir::cleanPath(folder));
}

// "<milliseconds since 1970, UTC>-<cause>.v": names sort by time.
QString versionName(qint64 msecs, VersionCause cause)
{
    return QStringLiteral("%1-%2").arg(msecs, kTimeDigits, 10, QLatin1Char('0')).arg(int(cause)) + kVersionSuffix;
}

bool parseVersionName(const QString &name, qint64 &msecs, VersionCause &cause)
{
    if (!name.endsWith(kVersionSuffix) || name.size() != kTimeDigits + 2 + kVersionSuffix.size()
        || name.at(kTimeDigits) != QLatin1Char('-'))
        return false;
    bool timeOk = false;
    bool causeOk = false;
    msecs = name.left(kTimeDigits).toLongLong(&timeOk);
    const int code = name.mid(kTimeDigits + 1, 1).toInt(&causeOk);
    if (!timeOk || !causeOk || code < 0 || code > int(VersionCause::MissionRenamed))
        return false;
    cause = VersionCause(code);
    return true;
}

// Oldest first.
QStringList versionNames(const QString &fileFolder)
{
    QStringList names = QDir(fileFolder).entryList({QStringLiteral("*") + kVersionSuffix}, QDir::Files, QDir::Name);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString &name) {
                                   qint64 msecs;
                                   VersionCause cause;
                                   return !parseVersionName(name, msecs, cause);
                               }),
                names.end());
    return names;
}

void makeFolder(const QString &folder)
{
    errno = 0;
    if (!QDir().mkpath(folder))
        throw FileError(folder, systemReason(errno ? errno : EACCES));
}

void writeIfMissing(const QString &path, const QByteArray &bytes)
{
    if (!fileExists(path))
        writeFileBytes(path, bytes);
}

} // namespace

FileHistory::FileHistory(const QString &folder)
    : m_folder(folder), m_thread([this] { run(); })
{
}

FileHistory::~FileHistory()
{
    flush();
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

QString FileHistory::standardFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/history/");
}

QString FileHistory::relativePath(const QString &gameFolder, const QString &filePath)
{
    const QString game = cleanFolder(gameFolder);
    const QString file = resolvedPath(filePath);
    if (!file.startsWith(game + QLatin1Char('/')))
        return QString();
    return file.mid(game.size() + 1);
}

QString FileHistory::gameFolderOf(const QString &gameFolder) const
{
    return m_folder + hashName(cleanFolder(gameFolder)) + QLatin1Char('/');
}

QString FileHistory::fileFolderOf(const QString &gameFolder, const QString &relative) const
{
    return gameFolderOf(gameFolder) + hashName(relative) + QLatin1Char('/');
}

FileHistory::Keeping FileHistory::keep(const QString &gameFolder, const QString &filePath, const QByteArray &oldBytes,
                                       const QByteArray &newBytes, VersionCause cause, DoneHandler done)
{
    const QString relative = relativePath(gameFolder, filePath);
    if (oldBytes.isEmpty() || oldBytes == newBytes || relative.isEmpty())
        return Keeping::Unchanged;
    if (oldBytes.size() > MaxFileSize)
        return Keeping::TooLarge;
    {
        const std::lock_guard lock(m_mutex);
        m_pending.push_back(Request{gameFolder, relative, oldBytes, cause, QDateTime::currentDateTimeUtc(), std::move(done)});
    }
    m_wake.notify_all();
    return Keeping::Queued;
}

void FileHistory::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending.empty() && !m_busy; });
}

void FileHistory::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_pending.empty())
            return;
        const Request request = std::move(m_pending.front());
        m_pending.pop_front();
        m_busy = true;
        lock.unlock();
        QString failure;
        try {
            store(request);
        } catch (const FileError &error) {
            failure = error.reason();
        }
        if (request.done)
            request.done(failure);
        lock.lock();
        m_busy = false;
        if (m_pending.empty())
            m_idle.notify_all();
    }
}

void FileHistory::store(const Request &request)
{
    const QString gameFolder = gameFolderOf(request.gameFolder);
    const QString fileFolder = fileFolderOf(request.gameFolder, request.relative);
    makeFolder(fileFolder);
    writeIfMissing(gameFolder + kGameFile, cleanFolder(request.gameFolder).toUtf8());
    writeIfMissing(fileFolder + kPathFile, request.relative.toUtf8());

    QLockFile lockFile(fileFolder + kLockFile);
    errno = 0;
    if (!lockFile.tryLock(kLockWaitMs)) {
        // The toolkit names no reason; the system's is still in errno when the lock file could not be written.
        const int code = lockFile.error() == QLockFile::LockFailedError ? EBUSY : errno ? errno : EACCES;
        throw FileError(fileFolder + kLockFile, systemReason(code));
    }

    QStringList names = versionNames(fileFolder);
    qint64 msecs = request.time.toMSecsSinceEpoch();
    if (!names.isEmpty()) {
        qint64 newest;
        VersionCause newestCause;
        parseVersionName(names.last(), newest, newestCause);
        const QString newestPath = fileFolder + names.last();
        try {
            // Only a version of the same size can hold the same bytes: most edits change the size.
            if (QFileInfo(newestPath).size() == request.bytes.size() && readFileBytes(newestPath) == request.bytes)
                return;
        } catch (const FileError &) {
            // An unreadable version is no reason to keep none.
        }
        // Names stay in order even when the clock went back or two saves share a millisecond.
        msecs = std::max(msecs, newest + 1);
    }
    const QString name = versionName(msecs, request.cause);
    writeFileBytes(fileFolder + name, request.bytes);
    names << name;
    for (qsizetype i = 0; i + MaxVersions < names.size(); ++i)
        QFile::remove(fileFolder + names.at(i));
}

QList<FileVersion> FileHistory::versionsIn(const QString &fileFolder) const
{
    QList<FileVersion> versions;
    const QStringList names = versionNames(fileFolder);
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        FileVersion version;
        qint64 msecs;
        parseVersionName(*it, msecs, version.cause);
        version.path = fileFolder + *it;
        version.time = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toLocalTime();
        version.size = QFileInfo(version.path).size();
        versions << version;
    }
    return versions;
}

QList<FileVersion> FileHistory::versions(const QString &gameFolder, const QString &filePath) const
{
    const QString relative = relativePath(gameFolder, filePath);
    if (relative.isEmpty())
        return {};
    return versionsIn(fileFolderOf(gameFolder, relative));
}

QList<HistoryFile> FileHistory::files(const QString &gameFolder, const QString &prefix) const
{
    QList<HistoryFile> found;
    const QString folder = gameFolderOf(gameFolder);
    for (const QString &name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString fileFolder = folder + name + QLatin1Char('/');
        QString relative;
        try {
            relative = QString::fromUtf8(readFileBytes(fileFolder + kPathFile));
        } catch (const FileError &) {
            continue;
        }
        // Only a folder whose name is the hash of the path it names is this file's.
        if (hashName(relative) != name || !relative.startsWith(prefix))
            continue;
        found << HistoryFile{relative, fileFolder};
    }
    std::sort(found.begin(), found.end(), [](const HistoryFile &a, const HistoryFile &b) {
        return QString::compare(a.relativePath, b.relativePath, Qt::CaseInsensitive) < 0;
    });
    return found;
}

QByteArray FileHistory::read(const FileVersion &version)
{
    return readFileBytes(version.path);
}

// --- The history follows a file that moved ---

namespace {

// Held while versions move, as store() holds it while it adds them.
void lockFileFolder(QLockFile &lock, const QString &fileFolder)
{
    errno = 0;
    if (!lock.tryLock(kLockWaitMs)) {
        const int code = lock.error() == QLockFile::LockFailedError ? EBUSY : errno ? errno : EACCES;
        throw FileError(fileFolder + kLockFile, systemReason(code));
    }
}

} // namespace

void FileHistory::moveVersions(const QString &gameFolder, const QString &from, const QString &to)
{
    if (from == to)
        return;
    flush();
    const QString source = fileFolderOf(gameFolder, from);
    const QString target = fileFolderOf(gameFolder, to);
    if (!QFileInfo(source).isDir())
        return;
    makeFolder(target);
    writeIfMissing(target + kPathFile, to.toUtf8());
    QLockFile sourceLock(source + kLockFile);
    lockFileFolder(sourceLock, source);
    QLockFile targetLock(target + kLockFile);
    lockFileFolder(targetLock, target);

    QSet<qint64> times;
    for (const QString &name : versionNames(target)) {
        qint64 msecs;
        VersionCause cause;
        parseVersionName(name, msecs, cause);
        times.insert(msecs);
    }
    for (const QString &name : versionNames(source)) {
        qint64 msecs;
        VersionCause cause;
        parseVersionName(name, msecs, cause);
        // A version of the same moment in the target keeps its place; this one comes just after it.
        while (times.contains(msecs))
            ++msecs;
        times.insert(msecs);
        // Copied, then removed: a version is never lost halfway, on any file system.
        writeFileBytes(target + versionName(msecs, cause), readFileBytes(source + name));
        QFile::remove(source + name);
    }
    const QStringList names = versionNames(target);
    for (qsizetype i = 0; i + MaxVersions < names.size(); ++i)
        QFile::remove(target + names.at(i));
    // Without its path the old folder names no file, whatever is left in it.
    QFile::remove(source + kPathFile);
    sourceLock.unlock();
    QDir().rmdir(source);
}

// --- end of the history following a moved file ---

FileHistory &fileHistory()
{
    static FileHistory history(FileHistory::standardFolder());
    return history;
}
