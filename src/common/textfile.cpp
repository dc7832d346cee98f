#include "common/textfile.h"

#include "common/fileerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString FileError::describe(const QString &path, const QString &reason)
{
    return QStringLiteral("Błąd pliku \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(path, file.errorString());
    return bytes;
}

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileError(path, reason);
    }
    if (!file.commit())
        throw FileError(path, file.errorString());
}

QByteArray withCrLfLineEnds(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 16 + 2);
    const char *p = text.constData();
    const char *const end = p + text.size();
    const char *lineStart = p;
    while (p < end) {
        if (*p == '\r' || *p == '\n') {
            out.append(lineStart, p - lineStart);
            out.append("\r\n", 2);
            if (*p == '\r' && p + 1 < end && p[1] == '\n')
                ++p;
            lineStart = ++p;
        } else {
            ++p;
        }
    }
    if (lineStart < end) {
        out.append(lineStart, end - lineStart);
        out.append("\r\n", 2);
    }
    return out;
}

QByteArray crLfLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

bool fileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

void copyFileBytes(const QString &from, const QString &to)
{
    writeFileBytes(to, readFileBytes(from));
}
