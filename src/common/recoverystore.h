#pragma once

#include "common/datafolder.h"
#include "common/journalwriter.h"
#include "common/recoveryjournal.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The recovery folder: one sub-folder of journals per running program, each guarded by a lock
// file beside it, so a second copy of the program never takes the journals of one that is still
// running. The system holds a lock only while its holder runs: one that was killed, even while it
// made its lock file, leaves its journals to the next start. Nothing there is followed through a link.
class RecoveryStore
{
public:
    // folder: where the journals are kept, with a trailing "/".
    explicit RecoveryStore(const QString &folder);
    ~RecoveryStore();

    // The user's data folder + "recovery/".
    static QString standardFolder();

    QString folder() const { return m_folder; }
    // This program's folder of journals, made and locked on first use; empty when it cannot be.
    QString sessionFolder();
    // The same without making it: empty until it has been made.
    QString madeSessionFolder() const;
    // Where this program keeps the journal of subject; empty when the folder cannot be made.
    QString journalPath(const JournalSubject &subject);

    JournalWriter &writer() { return m_writer; }

private:
    QString m_folder;
    QString m_session;
    DataFolder m_root;
    SafeFolder::Lock m_lock;
    bool m_sessionTried = false;
    JournalWriter m_writer;
};

// The journals that programs no longer running left behind. Their folders stay locked
// for this program while this object lives, so no other copy offers them at the same time.
class LeftJournals
{
public:
    struct Found
    {
        QString path;
        // The header only: the text is read when it is wanted.
        Journal journal;
        DataFolder folder;
        QString name;
    };

    // fileName: only journals of that name (one subject), or every journal when empty.
    // accept: which of them are wanted, judged by their header.
    LeftJournals(RecoveryStore &store, const QString &fileName, const std::function<bool(const Journal &)> &accept);
    // Releases the folders and removes the ones left empty.
    ~LeftJournals();

    // Newest first.
    const QList<Found> &found() const { return m_found; }
    // The whole journal; nothing when it can no longer be read.
    static std::optional<Journal> read(const Found &found);
    // Deletes the journal; false when it was not there to delete.
    static bool remove(const Found &found);

private:
    struct Held
    {
        QString name;
        DataFolder folder;
        SafeFolder::Lock lock;
    };
    void release(Held &held);

    DataFolder m_root;
    QList<Found> m_found;
    std::vector<Held> m_held;
};

// The store of this program, in the standard folder.
RecoveryStore &recoveryStore();
