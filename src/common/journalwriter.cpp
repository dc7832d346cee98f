/*
 * Queues journal writes and removals in a map keyed by path and carries them out on one background
 * thread. Callers store a request under the mutex and wake run(), which takes one entry at a time
 * and does the disk work with the mutex released. flush() waits on a second condition until the
 * map is empty and no request is in progress.
 */
#include "common/journalwriter.h"

#include "common/datafolder.h"
#include "common/fileerror.h"

#include <QFileInfo>

// m_thread is declared last in the class, so the mutex, the conditions and the map exist before
// run() starts to use them.
JournalWriter::JournalWriter(const QString &root)
    : m_root(root), m_thread([this] { run(); })
{
}

JournalWriter::~JournalWriter()
{
    flush();
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void JournalWriter::write(const QString &path, Journal journal, FailureHandler onFailure)
{
    {
        const std::lock_guard lock(m_mutex);
        // Replaces a request still waiting for this path: of several quick writes, only the last
        // text may reach the disk.
        m_pending[path] = Request{false, std::move(journal), std::move(onFailure)};
    }
    m_wake.notify_all();
}

void JournalWriter::remove(const QString &path)
{
    {
        const std::lock_guard lock(m_mutex);
        m_pending[path] = Request{true, {}, {}};
    }
    m_wake.notify_all();
}

void JournalWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending.empty() && !m_busy; });
}

void JournalWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Stopping ends the loop only once the map is empty, so requests still waiting at shutdown
        // are carried out.
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_pending.empty())
            return;
        auto first = m_pending.begin();
        const QString path = first->first;
        const Request request = std::move(first->second);
        m_pending.erase(first);
        // Set before unlocking: the map can be empty while its last request is still being
        // written, and flush() must wait for that too.
        m_busy = true;
        lock.unlock();
        const QFileInfo file(path);
        try {
            const DataFolder folder = DataFolder::openInside(m_root, file.path(), false);
            if (request.remove)
                folder.remove(file.fileName());
            else
                folder.write(file.fileName(), encodeJournal(request.journal), true);
        } catch (const FileError &error) {
            if (!request.remove)
                request.onFailure(error.message());
        }
        lock.lock();
        m_busy = false;
        if (m_pending.empty())
            m_idle.notify_all();
    }
}
