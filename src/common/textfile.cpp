#include "common/textfile.h"

#include "common/fileerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

QString FileError::describe(const QString &path, const QString &reason)
{
    // Some of the toolkit's reasons name the file themselves ("Istniejący plik ... jest plikiem tylko
    // do odczytu"): there the file's name stands in for its path, which the message gives once, first.
    const QString fileName = QFileInfo(path).fileName();
    QString shortReason = reason;
    shortReason.replace(path, fileName).replace(QDir::toNativeSeparators(path), fileName);
    return QStringLiteral("Błąd pliku \"%1\": %2").arg(QDir::toNativeSeparators(path), shortReason);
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

namespace {

// True when every line already ends with CR LF, the last one included.
bool hasCrLfLineEnds(const QByteArray &text)
{
    if (text.isEmpty())
        return true;
    if (!text.endsWith("\r\n"))
        return false;
    const char *const begin = text.constData();
    const char *const end = begin + text.size();
    // Every LF follows a CR, and there are as many CRs as LFs (so no CR stands alone).
    qsizetype lineFeeds = 0;
    for (const char *p = begin; (p = static_cast<const char *>(std::memchr(p, '\n', end - p))); ++p, ++lineFeeds) {
        if (p == begin || p[-1] != '\r')
            return false;
    }
    qsizetype carriageReturns = 0;
    for (const char *p = begin; (p = static_cast<const char *>(std::memchr(p, '\r', end - p))); ++p)
        ++carriageReturns;
    return carriageReturns == lineFeeds;
}

} // namespace

QByteArray withCrLfLineEnds(const QByteArray &text)
{
    if (hasCrLfLineEnds(text))
        return text;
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
