#pragma once

#include "common/safefolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A folder of the program's own data (history/, recovery/ and everything in them), reached through
// SafeFolder: nothing there is followed through a link. A link met there is left alone and reported
// once (setDataLinkNotice); failures throw FileError with the system's reason in Polish.
class DataFolder
{
public:
    DataFolder() = default;

    // folder: the store's own folder, with or without a trailing "/". The folders above it are the
    // user's and may be links; it and everything below it are not followed.
    static DataFolder open(const QString &folder, bool create);
    // folder, when it lies inside root (a store's own folder), reached from root down without following a
    // link; any other as open() takes it.
    static DataFolder openInside(const QString &root, const QString &folder, bool create);
    // A folder in this one; name may hold parts separated by "/", each reached without following a link.
    DataFolder folder(const QString &name, bool create) const;

    bool isOpen() const { return m_folder != nullptr; }
    // With a trailing "/".
    QString path() const { return m_path; }

    SafeFolder::Kind kindOf(const QString &name) const;
    // SafeFolder::sizeOf.
    qint64 sizeOf(const QString &name) const;
    // The regular files (each with one name) and the folders in it. Links are left out and reported.
    QStringList files() const;
    QStringList folders() const;

    QByteArray read(const QString &name, qint64 limit) const;
    // True when the file holds exactly these bytes; false also when it cannot be read.
    bool holds(const QString &name, const QByteArray &bytes) const;
    // Its first count bytes at most.
    QByteArray readStart(const QString &name, qint64 count) const;
    // Replaces the file whole (SafeFolder::write); sync: it and its name are on the disk when this returns.
    void write(const QString &name, const QByteArray &bytes, bool sync) const;
    // Writes the file unless something lies in its place already (a link there is reported).
    void writeIfMissing(const QString &name, const QByteArray &bytes, bool sync) const;
    // False when nothing of ours was there to remove: missing, a link or not a regular file.
    bool remove(const QString &name) const;
    bool removeFolder(const QString &name) const;
    // The files of writers killed while they wrote here; only while nothing else can write here.
    void removeTemporaryFiles() const;

    // SafeFolder::lock; throws FileError ("plik jest zajęty" after waitMs).
    SafeFolder::Lock lock(const QString &name, int waitMs) const;

private:
    [[noreturn]] void fail(const QString &name, int code) const;

    std::shared_ptr<SafeFolder> m_folder;
    QString m_path;
};

// The reason for one of SafeFolder's results, in Polish.
QString dataFolderReason(int code);

// Called (on any thread) with the path of each link found in the data folders, the first time only.
void setDataLinkNotice(std::function<void(const QString &path)> notice);
// Reports a link found at path unless it was reported before.
void reportDataLink(const QString &path);
