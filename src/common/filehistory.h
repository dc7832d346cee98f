#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// What replaced a kept version of a file.
enum class VersionCause { Save, Wizard, Replace, CampaignView, ReplacedOutside, Reloaded, MissionDeleted, MissionRenamed };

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
// game folder and file, named by a hash so no name in the game folder can lead outside it.
// Versions are written on a thread of their own, so a save never waits for them; two running
// copies of the program share the folder, each adding and pruning under a lock per file.
class FileHistory
{
public:
    static constexpr int MaxVersions = 50;
    static constexpr qint64 MaxFileSize = qint64(16) * 1024 * 1024;

    // Called on the writing thread: an empty reason when the version was kept.
    using DoneHandler = std::function<void(const QString &failure)>;

    enum class Keeping { Queued, Unchanged, TooLarge };

    // folder: where the history lies, with a trailing "/".
    explicit FileHistory(const QString &folder);
    // Finishes what was asked first.
    ~FileHistory();

    // The user's data folder + "history/".
    static QString standardFolder();

    QString folder() const { return m_folder; }

    // Keeps oldBytes as a version of the file before newBytes replace it. Nothing is kept when
    // the bytes stay the same, the file had none, or they are larger than MaxFileSize.
    Keeping keep(const QString &gameFolder, const QString &filePath, const QByteArray &oldBytes,
                 const QByteArray &newBytes, VersionCause cause, DoneHandler done = {});
    // Returns once every version asked for so far has been written or has failed.
    void flush();

    // The file's versions, newest first.
    QList<FileVersion> versions(const QString &gameFolder, const QString &filePath) const;
    // The files of the game folder with versions, whose path begins with prefix.
    QList<HistoryFile> files(const QString &gameFolder, const QString &prefix) const;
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
    struct Request
    {
        QString gameFolder;
        QString relative;
        QByteArray bytes;
        VersionCause cause;
        QDateTime time;
        DoneHandler done;
    };

    QString gameFolderOf(const QString &gameFolder) const;
    QString fileFolderOf(const QString &gameFolder, const QString &relative) const;
    void run();
    // Throws FileError.
    void store(const Request &request);

    QString m_folder;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Request> m_pending;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

// The history of this program, in the standard folder.
FileHistory &fileHistory();
