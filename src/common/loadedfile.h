#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What a file was on disk when an editor loaded or saved it, so a change made by
// another program (new bytes, deleted, replaced by something else) is noticed
// before the editor writes over it.
class LoadedFile
{
public:
    // Remembers the file as it is now, holding these bytes (empty when it is missing).
    void remember(const QString &path, const QByteArray &bytes);
    void forget();

    QString path() const { return m_path; }
    bool isKnown() const { return !m_path.isEmpty(); }

    // True when the file on disk no longer holds what was remembered. A file only
    // touched (a new time, the same bytes) has not changed.
    bool changedOnDisk() const;
    // True when a write would drop what another program put in the file's place: it
    // changed or was deleted. A folder or pipe there is left to the write, which refuses it.
    bool writeNeedsConfirmation() const;

private:
    QString m_path;
    bool m_existed = false;
    qint64 m_size = 0;
    QDateTime m_modified;
    // The loaded bytes themselves (shared with the caller's copy): a byte compare needs no
    // hashing on the load path, which every change of mission takes.
    QByteArray m_bytes;
};
