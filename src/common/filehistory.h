#pragma once

#include "common/datafolder.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// What replaced a kept version of a file.
enum class VersionCause { Save, Wizard, Replace, CampaignView, ReplacedOutside, Reloaded, MissionDeleted, MissionRenamed, Fix };

struct FileVersion
{
    // The version's own file in the history folder.
    QString path;
    QDateTime time;
    qint64 size = 0;
    VersionCause cause = VersionCause::Save;
};

// A file of the game folder that has versions kept.
struct HistoryFile
{
    // The file's path in the game folder, with "/" between its parts.
    QString relativePath;
    QString folder;
};

// The versions of the scripts the editor replaced, in the user's data folder: one folder per
// game folder and file, named by a hash so no name in the game folder can lead outside it, and
// nothing in it followed through a link. A version is on the disk before keep() returns, so the
// replace that follows can never lose it. Every running copy of the program shares the folder and
// holds a file's lock while it keeps, prunes, or compares and replaces the file itself.
class FileHistory
{
public:
    static constexpr int MaxVersions = 50;
    static constexpr qint64 MaxFileSize = qint64(16) * 1024 * 1024;
    // Another copy holds a file's lock only while it writes a version and the file.
    static constexpr int LockWaitMs = 1000;

    enum class Keeping { Kept, Unchanged, TooLarge, Failed };

    // The history of one file while this program holds its lock.
    class HeldFile
    {
    public:
        // True when the file has a history here and its lock is held.
        bool isHeld() const { return m_lock.isHeld(); }
        // Why the lock or the folder could not be had; empty when held or when the file has no history.
        QString failure() const { return m_failure; }
        // As FileHistory::keep, under the lock held.
        Keeping keep(const QByteArray &oldBytes, const QByteArray &newBytes, VersionCause cause,
                     QString *failure = nullptr);

    private:
        friend class FileHistory;
        bool m_inGameFolder = false;
        QString m_failure;
        DataFolder m_folder;
        SafeFolder::Lock m_lock;
    };

    // folder: where the history lies, with a trailing "/".
    explicit FileHistory(const QString &folder);

    // The user's data folder + "history/".
    static QString standardFolder();

    QString folder() const { return m_folder; }

    // Takes the lock of the file's history, waiting up to LockWaitMs for another copy holding it.
    HeldFile hold(const QString &gameFolder, const QString &filePath) const;

    // Keeps oldBytes as a version of the file before newBytes replace it, synced to the disk with its
    // name. Nothing is kept when the bytes stay the same, the file had none, lies outside the game
    // folder, or they are larger than MaxFileSize. Failed gives the reason in failure.
    Keeping keep(const QString &gameFolder, const QString &filePath, const QByteArray &oldBytes,
                 const QByteArray &newBytes, VersionCause cause, QString *failure = nullptr) const;

    // The file's versions, newest first.
    QList<FileVersion> versions(const QString &gameFolder, const QString &filePath) const;
    // The files of the game folder with versions, whose path begins with prefix.
    QList<HistoryFile> files(const QString &gameFolder, const QString &prefix) const;
    // The versions in one file's folder, newest first by the time each records.
    QList<FileVersion> versionsIn(const QString &fileFolder) const;
    // A version's bytes; throws FileError.
    static QByteArray read(const FileVersion &version);

    // The file's path in the game folder, or empty when it lies outside it.
    static QString relativePath(const QString &gameFolder, const QString &filePath);

    // --- The history follows a file that moved (a renamed mission folder) ---
    // Moves the versions of the file at the relative path from (as relativePath gives it) to the
    // file at to, once every version asked for so far is written. Versions the target already has
    // stay; the oldest past MaxVersions go. Throws FileError; what was moved before stays moved.
    void moveVersions(const QString &gameFolder, const QString &from, const QString &to);

private:
    QString gameFolderName(const QString &gameFolder) const;
    // A folder of the history, every part below the history's own folder reached without following a link.
    DataFolder openBelow(const QString &relative, bool create) const;

    QString m_folder;
};

// The history of this program, in the standard folder.
FileHistory &fileHistory();
