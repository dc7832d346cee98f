#include "common/textfile.h"

#include "common/fileerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// Larger than any script the game loads; refusing it keeps a device or a runaway file from
// eating the memory.
constexpr qint64 kMaxFileSize = qint64(256) * 1024 * 1024;

const QString kNotRegularReason = QStringLiteral("to nie jest zwykły plik");
const QString kTooLargeReason = QStringLiteral("plik jest większy niż 256 MiB");

struct SystemReason
{
    int code;
    const char *text;
};

// The C library's texts come in English; the common ones are given in Polish like the rest.
const SystemReason kSystemReasons[] = {
    {ENOSPC, "brak miejsca na dysku"},
    {EDQUOT, "przekroczony przydział miejsca na dysku"},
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

// Our Polish text for an error number; null where we have none.
const char *polishReason(int code)
{
    for (const SystemReason &reason : kSystemReasons) {
        if (reason.code == code)
            return reason.text;
    }
    return nullptr;
}


// The reason a file device gives, in Polish where it is the C library's text.
QString reasonOf(const QFileDevice &file)
{
    const QString text = file.errorString();
    for (const SystemReason &reason : kSystemReasons) {
        if (text == systemText(reason.code))
            return QString::fromUtf8(reason.text);
    }
    return text;
}

// The previous file stays untouched when the new bytes cannot reach the disk.
bool syncToDisk(int handle)
{
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#else
    // The data and the size are what a later read needs; the times can wait for the system.
    int result;
    do {
#if defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
        result = ::fdatasync(handle);
#else
        result = ::fsync(handle);
#endif
    } while (result != 0 && errno == EINTR);
    return result == 0;
#endif
}

// A path that exists must be a regular file (or a link to one) to be read or replaced as a script.
void refuseIfNotRegular(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw FileError(path, kNotRegularReason);
}

} // namespace

QString systemReason(int code)
{
    if (const char *text = polishReason(code))
        return QString::fromUtf8(text);
    return QStringLiteral("nieznany błąd systemu (%1)").arg(code);
}


#ifdef Q_OS_WIN

QByteArray readFileBytes(const QString &path)
{
    refuseIfNotRegular(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, reasonOf(file));
    // Checked again on the opened file: it may have been replaced since.
    if (file.isSequential())
        throw FileError(path, kNotRegularReason);
    if (file.size() > kMaxFileSize)
        throw FileError(path, kTooLargeReason);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(path, reasonOf(file));
    return bytes;
}

bool fileHolds(const QString &path, const QByteArray &bytes)
{
    return readFileBytes(path) == bytes;
}

#else

namespace {

// As reasonOf gives it for a file device that failed with this code.
QString reasonOfCode(int code)
{
    if (const char *text = polishReason(code))
        return QString::fromUtf8(text);
    return systemText(code);
}

struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The file opened for reading, checked on the opened file itself, so nothing can be swapped in between.
int openRegularFile(const QString &path, struct stat &info)
{
    const QByteArray local = QFile::encodeName(path);
    int fd = -1;
    // Without waiting: opening a pipe would wait for a writer.
    do
        fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int code = errno;
        // A socket cannot be opened at all.
        refuseIfNotRegular(path);
        throw FileError(path, reasonOfCode(code));
    }
    Descriptor descriptor{fd};
    if (::fstat(fd, &info) != 0)
        throw FileError(path, reasonOfCode(errno));
    if (!S_ISREG(info.st_mode))
        throw FileError(path, kNotRegularReason);
    if (info.st_size > kMaxFileSize)
        throw FileError(path, kTooLargeReason);
    descriptor.fd = -1;
    return fd;
}

} // namespace

// A campaign check reads every script: a handful of system calls each.
QByteArray readFileBytes(const QString &path)
{
    struct stat info{};
    const Descriptor descriptor{openRegularFile(path, info)};
    const int fd = descriptor.fd;
    // One byte more than the file holds, so the read that finds its end needs no new room.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            // It grew while it was read.
            if (bytes.size() > kMaxFileSize)
                throw FileError(path, kTooLargeReason);
            bytes.resize(std::min(bytes.size() * 2, qsizetype(kMaxFileSize) + 1));
        }
        const ssize_t count = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(path, reasonOfCode(errno));
        }
        got += count;
    }
    bytes.truncate(got);
    return bytes;
}

bool fileHolds(const QString &path, const QByteArray &bytes)
{
    struct stat info{};
    const Descriptor descriptor{openRegularFile(path, info)};
    if (info.st_size != bytes.size())
        return false;
    // Compared as it is read, so a difference ends the read.
    char buffer[65536];
    qsizetype at = 0;
    for (;;) {
        const ssize_t count = ::read(descriptor.fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(path, reasonOfCode(errno));
        }
        if (count == 0)
            return at == bytes.size();
        if (count > bytes.size() - at || std::memcmp(buffer, bytes.constData() + at, size_t(count)) != 0)
            return false;
        at += count;
    }
}

#endif

void writeFileBytes(const QString &path, const QByteArray &bytes, const std::function<void()> &meanwhile)
{
    refuseIfNotRegular(path);
    QSaveFile file(path);
    // Unbuffered, so a failed write is reported here: a buffered one fails silently inside
    // commit(), which then renames the short temporary file over the previous one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileError(path, reasonOf(file));
    // Empty when every byte is on the disk, else why not.
    const auto writeAndSync = [&]() -> QString {
        if (file.write(bytes) != bytes.size()) {
            // Cut short part-way (a disk that filled up), the device reports no error: errno has it.
            const int code = errno;
            return file.error() != QFileDevice::NoError ? reasonOf(file) : systemReason(code);
        }
        if (!syncToDisk(file.handle()))
            return systemReason(errno);
        return QString();
    };
    QString failure;
    if (meanwhile) {
        // Should meanwhile throw, the future's end waits for the write before the file goes.
        std::future<QString> written = std::async(std::launch::async, writeAndSync);
        meanwhile();
        failure = written.get();
    } else {
        failure = writeAndSync();
    }
    if (!failure.isEmpty()) {
        file.cancelWriting();
        throw FileError(path, failure);
    }
    if (!file.commit())
        throw FileError(path, reasonOf(file));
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
