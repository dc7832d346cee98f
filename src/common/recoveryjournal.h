#pragma once

#include "common/datafolder.h"
#include "common/textencoding.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The file an editor's unsaved text belongs to.
struct JournalSubject
{
    // The game folder with a trailing "/", symbolic links resolved, so two ways to one folder match.
    QString gameFolder;
    QString campaign;
    // Empty for a campaign's own files.
    QString mission;
    // Relative to the mission folder, or to the campaign folder when there is no mission.
    QString file;

    // gameFolder is resolved here; the other parts are folder and file names.
    static JournalSubject of(const QString &gameFolder, const QString &campaign, const QString &mission,
                             const QString &file);

    bool isEmpty() const { return file.isEmpty(); }
    bool operator==(const JournalSubject &other) const;
    // The same subject always gets the same journal file name.
    QString journalFileName() const;
};

// A file on disk as it was when the edits began.
struct DiskState
{
    bool existed = false;
    qint64 size = 0;
    QDateTime modified;
    QByteArray sha1;

    // The state of a file that held these bytes (empty when it was missing) with this size and time.
    static DiskState of(bool existed, qint64 size, const QDateTime &modified, const QByteArray &bytes);
    // True when the file at path no longer holds what this state describes.
    bool differsFrom(const QString &path) const;
};

struct Journal
{
    JournalSubject subject;
    DiskState disk;
    QDateTime written;
    // The text as the editor held it (UTF-8 for a CP1250 file).
    QByteArray text;
    // The encoding the file is read and written in; journals of older versions have none,
    // and their text is the file's bytes.
    std::optional<TextEncoding> encoding = std::nullopt;
};

QByteArray encodeJournal(const Journal &journal);

// The journal these bytes hold, or nothing when they are not a whole journal of this
// program. With headerOnly the bytes may be the file's start and the text stays empty.
std::optional<Journal> decodeJournal(const QByteArray &bytes, bool headerOnly = false);

// Reads a journal file (its header only when asked); nothing when it cannot be read, is not one, or is a
// link (its folder is not followed either).
std::optional<Journal> readJournal(const QString &path, bool headerOnly = false);
std::optional<Journal> readJournal(const DataFolder &folder, const QString &name, bool headerOnly = false);
