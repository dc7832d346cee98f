#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

// A running process as /proc tells it.
struct ProcessState
{
    int pid = 0;
    int parent = 0;
    char state = '?'; // R running on a core, S sleeping, ...
    int niceness = 0;
};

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
