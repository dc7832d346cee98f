/*
 * Takes a snapshot of a file's state and later compares the disk with it, cheapest checks first.
 * remember() fills the snapshot; changedOnDisk() looks at existence, then size, time and stamp,
 * and reads the file only when those leave the answer open. writeNeedsConfirmation() narrows that
 * answer to paths that are missing or hold a file.
 */
#include "common/loadedfile.h"

#include "common/fileerror.h"
#include "common/textfile.h"

#include <QFile>
#include <QFileInfo>

void LoadedFile::remember(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    m_path = path;
    m_existed = info.exists();
    m_size = info.size();
    m_modified = info.lastModified();
    m_stamp = stampOf(path);
    m_bytes = bytes;
}

void LoadedFile::forget()
{
    *this = LoadedFile();
}

bool LoadedFile::writeNeedsConfirmation() const
{
    const QFileInfo info(m_path);
    return (!info.exists() || info.isFile()) && changedOnDisk();
}

bool LoadedFile::changedOnDisk() const
{
    if (!isKnown())
        return false;
    const QFileInfo info(m_path);
    if (!info.exists())
        return m_existed;
    if (!m_existed || !info.isFile())
        return true;
    // All three must match to skip the read; a file that was only touched fails here and is
    // cleared by the byte compare below.
    if (info.size() == m_size && info.lastModified() == m_modified && stampOf(m_path) == m_stamp)
        return false;
    if (info.size() != m_bytes.size())
        return true;
    try {
        return readFileBytes(m_path) != m_bytes;
    } catch (const FileError &) {
        // An unreadable file counts as changed, since nothing shows that it still holds the
        // remembered bytes.
        return true;
    }
}
