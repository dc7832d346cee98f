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
    bool existed() const { return m_existed; }
    qint64 size() const { return m_size; }
    QDateTime modified() const { return m_modified; }
    QByteArray bytes() const { return m_bytes; }

    // True when the file on disk no longer holds what was remembered. A file only
    // touched (a new time, the same bytes) has not changed.
    bool changedOnDisk() const;
    // True when a write would drop what another program put in the file's place: it
    // changed or was deleted. A folder or pipe there is left to the write, which refuses it.
    bool writeNeedsConfirmation() const;

private:
    // What the system changes with every rewrite and no program can set back: the size and the
    // modification time can be (archive tools, "touch -r"), the node and its status-change time not.
    struct Stamp
    {
        quint64 device = 0;
        quint64 node = 0;
        qint64 changedNs = 0;
        bool operator==(const Stamp &other) const
        {
            return device == other.device && node == other.node && changedNs == other.changedNs;
        }
    };
    static Stamp stampOf(const QString &path);

    QString m_path;
    bool m_existed = false;
    qint64 m_size = 0;
    QDateTime m_modified;
    Stamp m_stamp;
    // The loaded bytes themselves (shared with the caller's copy): a byte compare needs no
    // hashing on the load path, which every change of mission takes.
    QByteArray m_bytes;
};
