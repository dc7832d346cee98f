#pragma once

// What the tests do in the system's own way on each platform the program is built for.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_WIN
// Without the dialog headers, whose macros (FindText) rename the program's own functions.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

// The variable a test sets to give the program a data folder of its own.
#ifdef Q_OS_WIN
inline const char *const DataHomeVariable = "LOCALAPPDATA";
#else
inline const char *const DataHomeVariable = "XDG_DATA_HOME";
#endif

// Wine stands in for Windows in the tests of scripts/windows; what it does not copy of Windows is
// skipped there.
inline bool runningUnderWine()
{
#ifdef Q_OS_WIN
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

// Root writes over any file mode; Windows has no such user.
inline bool runningAsRoot()
{
#ifdef Q_OS_WIN
    return false;
#else
    return geteuid() == 0;
#endif
}

// Ends the process at once, as the system ends a program it kills.
inline void killProcess(qint64 pid)
{
#ifdef Q_OS_WIN
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid))) {
        TerminateProcess(process, 1);
        CloseHandle(process);
    }
#else
    ::kill(pid_t(pid), SIGKILL);
#endif
}

// Ends the process as a failed assertion ends it: SIGABRT, or on Windows the exit code abort() gives.
inline void abortProcess(qint64 pid)
{
#ifdef Q_OS_WIN
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid))) {
        TerminateProcess(process, 3);
        CloseHandle(process);
    }
#else
    ::kill(pid_t(pid), SIGABRT);
#endif
}

#ifdef Q_OS_WIN
// Adds an attribute (hidden, system, read-only) to a file or folder.
inline bool setAttribute(const QString &path, DWORD attribute)
{
    const QString native = QDir::toNativeSeparators(path);
    const auto *name = reinterpret_cast<const wchar_t *>(native.utf16());
    const DWORD attributes = GetFileAttributesW(name);
    return attributes != INVALID_FILE_ATTRIBUTES && SetFileAttributesW(name, attributes | attribute);
}
#endif

// A folder the system's lists leave out: its name starts with a dot, and on Windows it has the
// hidden attribute as well, which is what leaves it out there.
inline bool makeHiddenFolder(const QString &path)
{
#ifdef Q_OS_WIN
    return QDir().mkpath(path) && setAttribute(path, FILE_ATTRIBUTE_HIDDEN);
#else
    return QDir().mkpath(path);
#endif
}

// A second name for a file.
inline bool makeHardLink(const QString &file, const QString &link)
{
#ifdef Q_OS_WIN
    return CreateHardLinkW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(link).utf16()),
                           reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(file).utf16()), nullptr);
#else
    return ::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()) == 0;
#endif
}

// A symbolic link at link to target. Windows lets only an administrator or a machine in developer
// mode make one: a test that needs one skips where it gets none.
inline bool makeSymbolicLink(const QString &target, const QString &link)
{
#ifdef Q_OS_WIN
    const DWORD folder = QFileInfo(target).isDir() ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    return CreateSymbolicLinkW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(link).utf16()),
                               reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(target).utf16()),
                               folder | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
#else
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
#endif
}

// Whether this account may make symbolic links that the system shows as links, tried in folder.
// Wine makes a link of the host's, which it shows as what it points to.
inline bool symbolicLinksAllowed(const QString &folder)
{
    if (runningUnderWine())
        return false;
    const QString link = folder + QStringLiteral("/symbolic-link-probe");
    const bool made = makeSymbolicLink(folder, link);
    if (made && !QDir().rmdir(link))
        QFile::remove(link);
    return made;
}

// Why a test that plants symbolic links skips where it may not make them.
inline const char *const NoSymbolicLinks = "No symbolic link the system shows as one can be made here: Windows asks for "
                                           "an administrator or developer mode, and Wine shows a link as what it points to.";

// How many names the file has.
inline qulonglong linkCount(const QString &path)
{
#ifdef Q_OS_WIN
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    return known ? information.nNumberOfLinks : 0;
#else
    struct stat status{};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? qulonglong(status.st_nlink) : 0;
#endif
}

#ifdef Q_OS_WIN
// The file held open by "another program" while this lives, shared with nobody or for reading only:
// no other handle may replace it (or, unshared, read it).
class FileHeldOpen
{
public:
    enum class Sharing { None, Reading };

    FileHeldOpen(const QString &path, Sharing sharing)
        : m_handle(CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()), GENERIC_READ,
                               sharing == Sharing::Reading ? FILE_SHARE_READ : 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~FileHeldOpen()
    {
        if (held())
            CloseHandle(m_handle);
    }
    FileHeldOpen(const FileHeldOpen &) = delete;
    FileHeldOpen &operator=(const FileHeldOpen &) = delete;

    bool held() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};
#endif

// Gives the file at from the name to, in place of any file there.
inline bool renameOver(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()), MOVEFILE_REPLACE_EXISTING);
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

// A file the program may read but not replace: mode 0444, or the read-only attribute.
inline bool makeReadOnly(const QString &path)
{
#ifdef Q_OS_WIN
    return setAttribute(path, FILE_ATTRIBUTE_READONLY);
#else
    return ::chmod(QFile::encodeName(path).constData(), 0444) == 0;
#endif
}

// How far below normal the calling thread runs: its niceness, or on Windows how many steps
// its priority lies below normal.
inline int threadLowering()
{
#ifdef Q_OS_WIN
    return -GetThreadPriority(GetCurrentThread());
#else
    return getpriority(PRIO_PROCESS, id_t(gettid()));
#endif
}

// The lowering background work gets in a thread that runs at the given one.
inline int backgroundLowering(int caller, int nicenessStep)
{
#ifdef Q_OS_WIN
    Q_UNUSED(caller);
    Q_UNUSED(nicenessStep);
    return -THREAD_PRIORITY_BELOW_NORMAL;
#else
    return std::min(caller + nicenessStep, 19);
#endif
}

// A folder on a small, nearly empty drive for tests of a full disk, named by the test runner
// (scripts/windows maps a drive to a small tmpfs); empty where there is none.
inline QString smallDrive()
{
    return QDir::fromNativeSeparators(qEnvironmentVariable("GRIMWAKE_SMALL_DRIVE"));
}
