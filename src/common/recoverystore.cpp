/*
 * Gives each running program a session folder with a fresh UUID as its name and a lock file beside
 * it, and finds the journals in folders whose lock is free. The session folder is made when a
 * journal path is first asked for. LeftJournals scans the other folders, reads headers only, and
 * keeps the folders with accepted journals locked until it is destroyed.
 */
#include "common/recoverystore.h"

#include <QDir>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace {

const QString kLockSuffix = QStringLiteral(".lock");

// A lock that only a running owner keeps: its age never makes it stale.
std::unique_ptr<QLockFile> takeLock(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    // With a timeout of 0 a folder in use is passed over at once and not waited for.
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

} // namespace

RecoveryStore::RecoveryStore(const QString &folder)
    : m_folder(folder)
{
}

RecoveryStore::~RecoveryStore()
{
    // Queued writes and removals must reach the disk while the lock is still held, and before the
    // folder is tested for being empty.
    m_writer.flush();
    if (!m_lock)
        return;
    // Journals still here belong to edits the user neither saved nor dropped: they stay
    // for the next start, which finds the folder unlocked.
    QDir().rmdir(m_folder + m_session);
    m_lock->unlock();
}

QString RecoveryStore::standardFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery/");
}

QString RecoveryStore::sessionFolder()
{
    if (!m_sessionTried) {
        // Set before the attempt, so a failure is not tried again: later calls return an empty
        // path.
        m_sessionTried = true;
        const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (QDir().mkpath(m_folder)) {
            // The lock comes before the folder. The other way round, another program could find
            // the folder unlocked and take it for one left behind.
            m_lock = takeLock(m_folder + name + kLockSuffix);
            if (m_lock && QDir().mkpath(m_folder + name))
                m_session = name;
        }
    }
    return madeSessionFolder();
}

QString RecoveryStore::madeSessionFolder() const
{
    return m_session.isEmpty() ? QString() : m_folder + m_session + QLatin1Char('/');
}

QString RecoveryStore::journalPath(const JournalSubject &subject)
{
    const QString folder = sessionFolder();
    return folder.isEmpty() ? QString() : folder + subject.journalFileName();
}

LeftJournals::LeftJournals(RecoveryStore &store, const QString &fileName,
                           const std::function<bool(const Journal &)> &accept)
{
    const QString root = store.folder();
    const QString own = store.madeSessionFolder();
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : folders) {
        const QString folder = root + name + QLatin1Char('/');
        if (folder == own)
            continue;
        const QStringList files = fileName.isEmpty()
            ? QDir(folder).entryList({QStringLiteral("*.journal")}, QDir::Files)
            : QStringList{fileName};
        // Only a folder that holds a wanted journal is locked, and only then read.
        bool anyFile = false;
        for (const QString &file : files)
            anyFile = anyFile || QFileInfo(folder + file).isFile();
        if (!anyFile)
            continue;
        Held held{folder, takeLock(root + name + kLockSuffix)};
        if (!held.lock)
            continue;
        bool wanted = false;
        for (const QString &file : files) {
            const auto journal = readJournal(folder + file, true);
            if (journal && accept(*journal)) {
                m_found.append({folder + file, *journal});
                wanted = true;
            }
        }
        // The folder's lock moves into m_held with it; a folder without a wanted journal is given
        // back at once.
        if (wanted)
            m_held.push_back(std::move(held));
        else
            release(held);
    }
    std::stable_sort(m_found.begin(), m_found.end(),
                     [](const Found &a, const Found &b) { return a.journal.written > b.journal.written; });
}

LeftJournals::~LeftJournals()
{
    for (Held &held : m_held)
        release(held);
}

void LeftJournals::release(Held &held)
{
    // rmdir() removes only an empty folder, so remaining journals survive. It runs before the
    // unlock, while no other program can claim the folder.
    QDir().rmdir(held.folder);
    held.lock->unlock();
}

RecoveryStore &recoveryStore()
{
    static RecoveryStore store(RecoveryStore::standardFolder());
    return store;
}
