/*
 * Wraps SafeFolder's result codes and UTF-8 names in Qt types and exceptions for the program's own
 * data. open() gets a handle on a store's folder, folder() walks down from it one part at a time,
 * and the file operations then work by name relative to the handle they hold. Most failures go
 * through fail(), which reports a link and throws FileError; removals and comparisons answer with
 * a bool instead. Link reports share one process-wide record, guarded by a mutex, so a path is
 * announced once whichever DataFolder meets it.
 */
#include "common/datafolder.h"

#include "common/fileerror.h"
#include "common/textfile.h"

#include <QSet>

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

namespace {

const QString kNotRegularReason = QStringLiteral("to nie jest zwykły plik");
const QString kHardLinkReason = QStringLiteral("plik ma też inną nazwę (dowiązanie twarde), pominięty");

// SafeFolder's names are UTF-8 on every platform: the toolkit's file names are UTF-8 on Unix too.
std::string nameOf(const QString &name)
{
    return name.toStdString();
}

QString fromName(const std::string &name)
{
    return QString::fromStdString(name);
}

// reported only grows, for as long as the process runs; the mutex guards both it and notice.
struct LinkNotice
{
    std::mutex mutex;
    QSet<QString> reported;
    std::function<void(const QString &)> notice;
};

LinkNotice &linkNotice()
{
    static LinkNotice notice;
    return notice;
}

// Symbolic links (ELOOP) and files with a second name are treated alike: both are reported as
// links.
bool isLinkCode(int code)
{
    return code == ELOOP || code == SafeFolder::HardLink;
}

} // namespace

QString dataFolderReason(int code)
{
    switch (code) {
    case SafeFolder::NotRegularFile:
        return kNotRegularReason;
    case SafeFolder::HardLink:
        return kHardLinkReason;
    // Given the system's wording for a busy file, which tells the user more than "would block".
    case EWOULDBLOCK:
        return systemReason(EBUSY);
    default:
        return systemReason(code);
    }
}

// Set it before the first folder is opened: a path met while no notice is set still counts as
// reported and is not announced later.
void setDataLinkNotice(std::function<void(const QString &path)> notice)
{
    LinkNotice &links = linkNotice();
    const std::lock_guard lock(links.mutex);
    links.notice = std::move(notice);
}

void reportDataLink(const QString &path)
{
    LinkNotice &links = linkNotice();
    std::function<void(const QString &)> notice;
    {
        const std::lock_guard lock(links.mutex);
        if (links.reported.contains(path))
            return;
        links.reported.insert(path);
        // Copied so that it can be called after the lock is released. A notice that itself reports
        // a link would otherwise block on the mutex its own thread holds.
        notice = links.notice;
    }
    if (notice)
        notice(path);
}

DataFolder DataFolder::open(const QString &folder, bool create)
{
    QString path = folder;
    // "history//" becomes "history", so the last part is the folder's own name; exactly one "/" is
    // put back for m_path. A path of just "/" is kept.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    auto opened = std::make_shared<SafeFolder>();
    if (const int code = SafeFolder::openPath(nameOf(path), create, *opened)) {
        if (isLinkCode(code))
            reportDataLink(path);
        throw FileError(path, dataFolderReason(code));
    }
    DataFolder result;
    result.m_folder = std::move(opened);
    result.m_path = path + QLatin1Char('/');
    return result;
}

DataFolder DataFolder::openInside(const QString &root, const QString &folder, bool create)
{
    QString inside = root;
    // The "/" must be there before the comparison, or "/d/history2" would pass for a folder inside
    // "/d/history".
    if (!inside.endsWith(QLatin1Char('/')))
        inside += QLatin1Char('/');
    // With root "/d/history" and folder "/d/history/a/b", root is opened first and "a/b" is walked
    // from its handle. The root itself with a trailing "/" leaves an empty rest, for which
    // folder() returns the root.
    if (folder.startsWith(inside))
        return open(inside, create).folder(folder.mid(inside.size()), create);
    return open(folder, create);
}

// Needs an open folder, as do the methods below: m_folder is used without a null check. Empty
// parts are skipped, so "a//b" equals "a/b".
DataFolder DataFolder::folder(const QString &name, bool create) const
{
    DataFolder current = *this;
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        auto opened = std::make_shared<SafeFolder>();
        // Each part is opened from the handle of the one before, not from a full path. Failing on
        // current makes the error name the exact part that could not be opened.
        if (const int code = current.m_folder->openFolder(nameOf(part), create, *opened))
            current.fail(part, code);
        DataFolder next;
        next.m_folder = std::move(opened);
        next.m_path = current.m_path + part + QLatin1Char('/');
        current = std::move(next);
    }
    return current;
}

// Callers rely on this not returning: they go on to use their result without another check.
void DataFolder::fail(const QString &name, int code) const
{
    if (isLinkCode(code))
        reportDataLink(m_path + name);
    throw FileError(m_path + name, dataFolderReason(code));
}

SafeFolder::Kind DataFolder::kindOf(const QString &name) const
{
    return m_folder->kindOf(nameOf(name));
}

qint64 DataFolder::sizeOf(const QString &name) const
{
    return m_folder->sizeOf(nameOf(name));
}

QStringList DataFolder::files() const
{
    std::vector<SafeFolder::Entry> entries;
    if (const int code = m_folder->list(entries))
        throw FileError(m_path, dataFolderReason(code));
    QStringList names;
    for (const SafeFolder::Entry &entry : entries) {
        // Links are reported but do not stop the listing; folders and other kinds are left out
        // silently.
        if (entry.kind == SafeFolder::Kind::File)
            names << fromName(entry.name);
        else if (entry.kind == SafeFolder::Kind::Link)
            reportDataLink(m_path + fromName(entry.name));
    }
    return names;
}

QStringList DataFolder::folders() const
{
    std::vector<SafeFolder::Entry> entries;
    if (const int code = m_folder->list(entries))
        throw FileError(m_path, dataFolderReason(code));
    QStringList names;
    for (const SafeFolder::Entry &entry : entries) {
        if (entry.kind == SafeFolder::Kind::Folder)
            names << fromName(entry.name);
        else if (entry.kind == SafeFolder::Kind::Link)
            reportDataLink(m_path + fromName(entry.name));
    }
    return names;
}

// limit must not be negative: converted to std::size_t, -1 would become the largest possible
// limit.
QByteArray DataFolder::read(const QString &name, qint64 limit) const
{
    std::string bytes;
    if (const int code = m_folder->read(nameOf(name), bytes, std::size_t(limit)))
        fail(name, code);
    return QByteArray::fromStdString(bytes);
}

bool DataFolder::holds(const QString &name, const QByteArray &bytes) const
{
    bool same = false;
    // Errors, links included, give false without a throw or a report.
    return m_folder->holds(nameOf(name), bytes.constData(), std::size_t(bytes.size()), same) == 0 && same;
}

QByteArray DataFolder::readStart(const QString &name, qint64 count) const
{
    std::string bytes;
    if (const int code = m_folder->read(nameOf(name), bytes, std::size_t(count), true))
        fail(name, code);
    return QByteArray::fromStdString(bytes);
}

void DataFolder::write(const QString &name, const QByteArray &bytes, bool sync) const
{
    if (const int code = m_folder->write(nameOf(name), bytes.constData(), std::size_t(bytes.size()), sync))
        fail(name, code);
}

// Only a missing name leads to a write. Unlike write(), a link here is reported without throwing,
// and the caller is not told whether anything was written.
void DataFolder::writeIfMissing(const QString &name, const QByteArray &bytes, bool sync) const
{
    switch (kindOf(name)) {
    case SafeFolder::Kind::Missing:
        write(name, bytes, sync);
        break;
    case SafeFolder::Kind::Link:
        reportDataLink(m_path + name);
        break;
    case SafeFolder::Kind::File:
    case SafeFolder::Kind::Folder:
    case SafeFolder::Kind::Other:
        break;
    }
}

// Does not throw: any failure gives false, and a link is reported as well.
bool DataFolder::remove(const QString &name) const
{
    const int code = m_folder->remove(nameOf(name));
    if (isLinkCode(code))
        reportDataLink(m_path + name);
    return code == 0;
}

bool DataFolder::removeFolder(const QString &name) const
{
    const int code = m_folder->removeFolder(nameOf(name));
    if (isLinkCode(code))
        reportDataLink(m_path + name);
    return code == 0;
}

void DataFolder::removeTemporaryFiles() const
{
    std::vector<SafeFolder::Entry> entries;
    // Best effort: a folder that cannot be listed, or a file that cannot be removed, is passed
    // over. The entries are collected before the first removal, so deleting does not disturb the
    // listing.
    if (m_folder->list(entries) != 0)
        return;
    for (const SafeFolder::Entry &entry : entries) {
        if (entry.kind == SafeFolder::Kind::File && SafeFolder::isTemporaryName(entry.name))
            m_folder->remove(entry.name);
    }
}

// Failure throws, a wait that ran out included, so callers that get a Lock back need not test a
// code.
SafeFolder::Lock DataFolder::lock(const QString &name, int waitMs) const
{
    SafeFolder::Lock lock;
    if (const int code = m_folder->lock(nameOf(name), waitMs, lock))
        fail(name, code);
    return lock;
}
