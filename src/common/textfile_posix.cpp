#include "common/textfile.h"

#include "common/fileerror.h"
#include "common/textfileparts.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TextFileParts;

const std::initializer_list<SystemReason> TextFileParts::PlatformReasons = {
    // A user's quota on a shared disk: Windows has no error number for it (its own text says it).
    {EDQUOT, "przekroczony przydział miejsca na dysku"},
};

namespace {

// The previous file stays untouched when the new bytes cannot reach the disk.
bool syncToDisk(int handle)
{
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
}

// As reasonOf gives it for a file device that failed with this code.
QString reasonOfCode(int code)
{
    if (const char *text = polishReason(code))
        return QString::fromUtf8(text);
    return QString::fromLocal8Bit(std::strerror(code));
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
        throw FileError(path, NotRegularReason);
    if (info.st_size > MaxFileSize)
        throw FileError(path, TooLargeReason);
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
            if (bytes.size() > MaxFileSize)
                throw FileError(path, TooLargeReason);
            bytes.resize(std::min(bytes.size() * 2, qsizetype(MaxFileSize) + 1));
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
