#include "common/textfile.h"

#include "common/fileerror.h"
#include "common/textfileparts.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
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

namespace {

// The C library's texts come in English; the common ones are given in Polish like the rest.
const std::initializer_list<TextFileParts::SystemReason> kSystemReasons = {
    {ENOSPC, "brak miejsca na dysku"},
    {EACCES, "brak uprawnień"},
    {EPERM, "operacja niedozwolona"},
    {EROFS, "system plików tylko do odczytu"},
    {EIO, "błąd wejścia/wyjścia"},
    {ENAMETOOLONG, "zbyt długa nazwa pliku"},
    {ENOENT, "nie ma takiego pliku ani katalogu"},
    {ENOTDIR, "część ścieżki nie jest katalogiem"},
    {EISDIR, "to jest katalog"},
    {EMFILE, "zbyt wiele otwartych plików"},
    {ENFILE, "zbyt wiele otwartych plików w systemie"},
    {EBUSY, "plik jest zajęty"},
    {ENOEXEC, "plik nie jest programem"},
    {EXDEV, "nie można przenieść pliku między systemami plików"},
    {ELOOP, "to dowiązanie symboliczne, pominięte"},
    {EFBIG, "plik jest zbyt duży"},
    {EEXIST, "plik już istnieje"},
    {ENOTEMPTY, "katalog nie jest pusty"},
};

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

namespace TextFileParts {

const QString NotRegularReason = QStringLiteral("to nie jest zwykły plik");
const QString TooLargeReason = QStringLiteral("plik jest większy niż 256 MiB");

const char *polishReason(int code)
{
    for (const auto &reasons : {kSystemReasons, PlatformReasons}) {
        for (const SystemReason &reason : reasons) {
            if (reason.code == code)
                return reason.text;
        }
    }
    return nullptr;
}

QString reasonOf(const QFileDevice &file)
{
    const QString text = file.errorString();
    for (const auto &reasons : {kSystemReasons, PlatformReasons}) {
        for (const SystemReason &reason : reasons) {
            if (text == systemText(reason.code))
                return QString::fromUtf8(reason.text);
        }
    }
    return text;
}

void refuseIfNotRegular(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw FileError(path, NotRegularReason);
}

} // namespace TextFileParts

QString systemReason(int code)
{
    if (const char *text = TextFileParts::polishReason(code))
        return QString::fromUtf8(text);
    return QStringLiteral("nieznany błąd systemu (%1)").arg(code);
}

namespace {

// True when every line already ends with CR LF, the last one included: a CR stands exactly
// before each LF. Looked at in blocks of fixed length without a branch inside, which the
// compiler turns into vector instructions: a 5 MB script takes a fifth of a millisecond,
// against one for a search of each line's end.
bool hasCrLfLineEnds(const QByteArray &text)
{
    if (text.isEmpty())
        return true;
    if (!text.endsWith("\r\n") || text.front() == '\n')
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(text.constData());
    const qsizetype size = text.size();
    constexpr qsizetype kBlock = 64;
    qsizetype at = 0;
    for (; at + kBlock < size; at += kBlock) {
        unsigned char stray = 0;
        for (qsizetype i = 0; i < kBlock; ++i)
            stray |= (p[at + i] == '\r') ^ (p[at + i + 1] == '\n');
        if (stray)
            return false;
    }
    for (; at + 1 < size; ++at) {
        if ((p[at] == '\r') != (p[at + 1] == '\n'))
            return false;
    }
    return true;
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
