/*
 * Keeps this program's journals in a session folder of its own and collects those that ended
 * programs left behind. sessionFolder() makes a randomly named folder with a lock beside it, once,
 * and the writer fills it. LeftJournals goes through the other folders, locks those with matching
 * files, reads the headers and holds the locks until it is destroyed. Both destructors remove the
 * folder first and its lock last.
 */
#include "common/recoverystore.h"

#include "common/fileerror.h"
#include "common/userdatafolder.h"

#include <QUuid>

#include <algorithm>

namespace {

const QString kLockSuffix = QStringLiteral(".lock");
const QString kJournalSuffix = QStringLiteral(".journal");

} // namespace

RecoveryStore::RecoveryStore(const QString &folder)
    : m_folder(folder), m_writer(folder)
{
}

RecoveryStore::~RecoveryStore()
{
    // Waits for the writer, which may still be adding or removing files in the session folder that
    // is about to be removed.
    m_writer.flush();
    // No lock means that no session folder was made, so there is nothing to clean up.
    if (!m_lock.isHeld())
        return;
    // Journals still here belong to edits the user neither saved nor dropped: they stay
    // for the next start, which finds the folder unlocked.
    m_root.removeFolder(m_session);
    m_lock.releaseAndRemove();
}

QString RecoveryStore::standardFolder()
{
    return userDataFolder() + QStringLiteral("/recovery/");
}

QString RecoveryStore::sessionFolder()
{
    if (!m_sessionTried) {
        // Set before the attempt, so a failure is final for this store: later calls return an
        // empty path without trying again.
        m_sessionTried = true;
        const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
        try {
            DataFolder root = DataFolder::open(m_folder, true);
            // Locked before the folder is made, so another copy of the program never finds this
            // folder without its lock held.
            SafeFolder::Lock lock = root.lock(name + kLockSuffix, 0);
            root.folder(name, true);
            // The members are set only after every step has succeeded; a failure halfway leaves
            // m_session empty, which callers see as no folder.
            m_root = std::move(root);
            m_lock = std::move(lock);
            m_session = name;
        } catch (const FileError &) {
            // No journals then: the keeper says so when it first needs one.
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
    // Asks for the folder without making it, so looking for old journals creates no session. An
    // empty result matches no folder below.
    const QString own = store.madeSessionFolder();
    QStringList folders;
    try {
        m_root = DataFolder::open(store.folder(), false);
        folders = m_root.folders();
    } catch (const FileError &) {
        return;
    }
    for (const QString &name : std::as_const(folders)) {
        if (m_root.path() + name + QLatin1Char('/') == own)
            continue;
        Held held;
        held.name = name;
        QStringList files;
        try {
            held.folder = m_root.folder(name, false);
            for (const QString &file : held.folder.files()) {
                if (fileName.isEmpty() ? file.endsWith(kJournalSuffix) : file == fileName)
                    files << file;
            }
        } catch (const FileError &) {
            continue;
        }
        // Only a folder that holds a wanted journal is locked, and only then read.
        if (files.isEmpty())
            continue;
        try {
            // Fails while the program that owns the folder still holds its lock; the folder is
            // then passed over.
            held.lock = m_root.lock(name + kLockSuffix, 0);
        } catch (const FileError &) {
            continue;
        }
        bool wanted = false;
        for (const QString &file : std::as_const(files)) {
            const auto journal = readJournal(held.folder, file, true);
            if (journal && accept(*journal)) {
                // Each entry carries its own folder and name, so read() and remove() can work on
                // it without access to m_held. It is filled before held is moved away below.
                m_found.append({held.folder.path() + file, *journal, held.folder, file});
                wanted = true;
            }
        }
        // A folder with no accepted journal is released at once instead of staying locked as long
        // as this object lives.
        if (wanted)
            m_held.push_back(std::move(held));
        else
            release(held);
    }
    // Newest first; journals with equal times keep the order in which they were found.
    std::stable_sort(m_found.begin(), m_found.end(),
                     [](const Found &a, const Found &b) { return a.journal.written > b.journal.written; });
}

LeftJournals::~LeftJournals()
{
    for (Held &held : m_held)
        release(held);
}

std::optional<Journal> LeftJournals::read(const Found &found)
{
    return readJournal(found.folder, found.name);
}

bool LeftJournals::remove(const Found &found)
{
    return found.folder.remove(found.name);
}

void LeftJournals::release(Held &held)
{
    // Under its lock nothing writes there: what a killed writer left goes with the folder.
    held.folder.removeTemporaryFiles();
    // Comes after the temporary files are gone, since they would keep the folder from being empty,
    // and before the lock is given up, so no other copy can take the folder halfway through.
    m_root.removeFolder(held.name);
    held.lock.releaseAndRemove();
}

RecoveryStore &recoveryStore()
{
    // Made on the first call and destroyed at normal program exit, which is when the session
    // folder is cleaned up.
    static RecoveryStore store(RecoveryStore::standardFolder());
    return store;
}
