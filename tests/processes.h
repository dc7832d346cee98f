#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#ifdef Q_OS_WIN
// Without the dialog headers, whose macros (FindText) rename the program's own functions.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <tlhelp32.h>

#include <chrono>
#include <iterator>
#include <thread>
#else
#include <sys/resource.h>
#endif

// A running process as the system tells it.
struct ProcessState
{
    int pid = 0;
    int parent = 0;
    char state = '?'; // R running on a core, S sleeping, ...
    int niceness = 0;
};

#ifdef Q_OS_WIN

namespace ProcessParts {

// The niceness nearest to a priority class, so both platforms' tests read the same.
inline int nicenessOfClass(DWORD priorityClass)
{
    switch (priorityClass) {
    case IDLE_PRIORITY_CLASS:
        return 19;
    case BELOW_NORMAL_PRIORITY_CLASS:
        return 10;
    case ABOVE_NORMAL_PRIORITY_CLASS:
        return -5;
    case HIGH_PRIORITY_CLASS:
        return -10;
    case REALTIME_PRIORITY_CLASS:
        return -20;
    default:
        return 0;
    }
}

inline ULONGLONG processorTime(HANDLE process)
{
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(process, &created, &ended, &kernel, &user))
        return 0;
    return (ULONGLONG(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime)
        + (ULONGLONG(user.dwHighDateTime) << 32 | user.dwLowDateTime);
}

} // namespace ProcessParts

// The processes whose executable is the given file. Windows tells no run state: a process that
// used processor time within a few tens of milliseconds counts as running.
inline QList<ProcessState> processesOf(const QString &executable)
{
    QList<ProcessState> found;
    const QString wanted = QFileInfo(executable).fileName();
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (QString::fromWCharArray(entry.szExeFile).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process)
            continue;
        wchar_t path[MAX_PATH * 4];
        DWORD size = DWORD(std::size(path));
        const bool same = QueryFullProcessImageNameW(process, 0, path, &size)
            && QFileInfo(QString::fromWCharArray(path, int(size))).canonicalFilePath() == QFileInfo(executable).canonicalFilePath();
        if (same) {
            const ULONGLONG before = ProcessParts::processorTime(process);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            const char state = ProcessParts::processorTime(process) > before ? 'R' : 'S';
            found.append({int(entry.th32ProcessID), int(entry.th32ParentProcessID), state,
                          ProcessParts::nicenessOfClass(GetPriorityClass(process))});
        }
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return found;
}

#else

// The processes whose executable is the given file.
inline QList<ProcessState> processesOf(const QString &executable)
{
    QList<ProcessState> found;
    const QString wanted = QFileInfo(executable).canonicalFilePath();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != wanted)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state parent ...": the name may hold spaces and parentheses.
        const qsizetype at = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(at + 2).split(' ');
        if (at > 0 && fields.size() > 16 && !fields[0].isEmpty())
            found.append({pid, fields[1].toInt(), fields[0].at(0), fields[16].toInt()});
    }
    return found;
}

#endif

// The niceness of the calling process: on Windows its priority class's nearest one.
inline int ownNiceness()
{
#ifdef Q_OS_WIN
    return ProcessParts::nicenessOfClass(GetPriorityClass(GetCurrentProcess()));
#else
    return getpriority(PRIO_PROCESS, 0);
#endif
}
