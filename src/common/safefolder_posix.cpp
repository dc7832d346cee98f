/*
 * Carries out SafeFolder with a directory descriptor: openPath() or openFolder() obtains it, and
 * the other operations pass it to the *at() calls with a single checked name, so swapping the
 * folder's path afterwards does not redirect them. Reads and locks check the file they have
 * opened, while write() and remove() check the entry by name first. Lock keeps two descriptors,
 * one carrying the flock and one for the folder, so it can outlive the SafeFolder that gave it.
 * Failures come back as values; errno is read before another call can replace it.
 */
#include "common/safefolder.h"
#include "common/safefolderparts.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace SafeFolderParts;

const char *const SafeFolderParts::Separators = "/";

namespace {

// A signal arriving during the open is no failure, so EINTR tries again. O_CLOEXEC keeps the
// descriptor out of programs started later; an inherited copy of a lock's descriptor would keep
// the lock held after release().
int openRetrying(int folder, const char *name, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::openat(folder, name, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// For callers that still have to return the errno of an earlier failure, which close() may
// overwrite.
void closeKeepingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

SafeFolder::Kind kindOfStatus(const struct stat &status)
{
    if (S_ISLNK(status.st_mode))
        return SafeFolder::Kind::Link;
    if (S_ISDIR(status.st_mode))
        return SafeFolder::Kind::Folder;
    // Only regular files are judged by link count: a folder commonly has a count above 1 through
    // its subfolders, and has already been returned above.
    if (S_ISREG(status.st_mode))
        return status.st_nlink > 1 ? SafeFolder::Kind::Link : SafeFolder::Kind::File;
    return SafeFolder::Kind::Other;
}

// The reason a regular file with one name is wanted and this entry is not one.
int codeOfStatus(const struct stat &status)
{
    if (S_ISLNK(status.st_mode))
        return ELOOP;
    if (!S_ISREG(status.st_mode))
        return SafeFolder::NotRegularFile;
    if (status.st_nlink > 1)
        return SafeFolder::HardLink;
    return 0;
}

// An opened file that must be a regular file with one name.
int checkOpened(int fd)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return errno;
    return codeOfStatus(status);
}

// On success the caller owns fd. An entry that already exists is no error when creating, because
// the open that follows decides whether it really is a folder.
int openFolderAt(int parent, const std::string &name, bool create, int &fd)
{
    if (create && ::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
        return errno;
    fd = openRetrying(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd >= 0)
        return 0;
    const int code = errno;
    // O_NOFOLLOW names a link ELOOP; on some systems a link to a folder fails O_DIRECTORY first.
    struct stat status;
    if (::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
        return ELOOP;
    return code;
}

// write() may take only part of the data: if 4096 of 10000 bytes go out, data moves on by 4096 and
// the next round offers the remaining 5904. An empty file makes no call at all.
int writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t wrote = ::write(fd, data, size);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += wrote;
        size -= std::size_t(wrote);
    }
    return 0;
}

// fdatasync() is used where the system offers it: it writes the contents and what is needed to
// read them back, such as the size, but may leave out times.
int syncData(int fd)
{
    int result;
    do {
#if defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
        result = ::fdatasync(fd);
#else
        result = ::fsync(fd);
#endif
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

} // namespace

SafeFolder::SafeFolder(SafeFolder &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

SafeFolder &SafeFolder::operator=(SafeFolder &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        // The source is left at -1, so only one object closes the descriptor.
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

SafeFolder::~SafeFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SafeFolder::isOpen() const
{
    return m_fd >= 0;
}

// Splits off the last part so that it alone is opened without following a link: "/a/b/c/" becomes
// parent "/a/b" and last "c", and "data" becomes parent "." and last "data". For "/" the last part
// is empty and the parent itself is the folder. On failure the caller's folder stays as it was.
int SafeFolder::openPath(const std::string &path, bool create, SafeFolder &folder)
{
    std::string full = path;
    while (full.size() > 1 && full.back() == '/')
        full.pop_back();
    const size_t slash = full.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : full.substr(0, slash);
    const std::string last = slash == std::string::npos ? full : full.substr(slash + 1);
    if (create) {
        // For the parent "/a/b" this makes "/a", then "/a/b" after the loop. Results are ignored
        // since most of these folders usually exist; if one is really missing, opening the parent
        // reports it.
        for (size_t at = parent.find('/', 1); at != std::string::npos; at = parent.find('/', at + 1))
            ::mkdir(parent.substr(0, at).c_str(), 0777);
        ::mkdir(parent.c_str(), 0777);
    }
    const int parentFd = openRetrying(AT_FDCWD, parent.c_str(), O_RDONLY | O_DIRECTORY);
    if (parentFd < 0)
        return errno;
    int fd = -1;
    const int code = last.empty() || last == "/" ? (fd = ::dup(parentFd)) < 0 ? errno : 0
                                                 : openFolderAt(parentFd, last, create, fd);
    ::close(parentFd);
    if (code != 0)
        return code;
    // Assigning an empty folder closes a descriptor held from before, which setting m_fd alone
    // would leak.
    folder = SafeFolder();
    folder.m_fd = fd;
    return 0;
}

int SafeFolder::openFolder(const std::string &name, bool create, SafeFolder &folder) const
{
    if (!isPlainPart(name))
        return EINVAL;
    int fd = -1;
    // m_fd is the starting point, so the new folder is looked up in the opened one, whatever its
    // path now leads to. The new descriptor is independent, and this folder may be closed first.
    if (const int code = openFolderAt(m_fd, name, create, fd))
        return code;
    folder = SafeFolder();
    folder.m_fd = fd;
    return 0;
}

SafeFolder::Kind SafeFolder::kindOf(const std::string &name) const
{
    struct stat status;
    // An unusable name and any failed lookup both read as Missing, so the answer does not prove
    // that nothing is there.
    if (!isPlainPart(name) || ::fstatat(m_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::Missing;
    return kindOfStatus(status);
}

long long SafeFolder::sizeOf(const std::string &name) const
{
    struct stat status;
    if (!isPlainPart(name) || ::fstatat(m_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0
        || kindOfStatus(status) != Kind::File)
        return -1;
    return static_cast<long long>(status.st_size);
}

int SafeFolder::list(std::vector<Entry> &entries) const
{
    entries.clear();
    // A descriptor of its own: reading a folder moves the position its descriptor shares.
    const int fd = openRetrying(m_fd, ".", O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return errno;
    // From here the stream owns fd and closedir() closes it; only when fdopendir() fails is it
    // still ours to close.
    DIR *folder = ::fdopendir(fd);
    if (!folder) {
        closeKeepingErrno(fd);
        return errno;
    }
    // readdir() returns null both at the end and on failure, and only errno tells them apart. It
    // is cleared before each call, since the fstatat() in the loop may have set it.
    errno = 0;
    while (const dirent *entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status;
        // An entry removed between readdir() and this lookup is left out, not treated as a failure
        // of the listing.
        if (::fstatat(m_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            entries.push_back({name, kindOfStatus(status)});
        errno = 0;
    }
    const int code = errno;
    ::closedir(folder);
    return code;
}

int SafeFolder::read(const std::string &name, std::string &bytes, std::size_t limit, bool startOnly) const
{
    bytes.clear();
    if (!isPlainPart(name))
        return EINVAL;
    // Without waiting: opening a pipe would wait for a writer.
    const int fd = openRetrying(m_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    // Some systems report a link refused by O_NOFOLLOW as EMLINK, so callers get ELOOP for both.
    if (fd < 0)
        return errno == ELOOP || errno == EMLINK ? ELOOP : errno;
    // The opened file is examined, not its name, so what is checked is what gets read even if the
    // name is given to another file meanwhile.
    struct stat status;
    int code = ::fstat(fd, &status) == 0 ? codeOfStatus(status) : errno;
    if (code == 0 && std::size_t(status.st_size) > limit && !startOnly)
        code = EFBIG;
    if (code == 0)
        bytes.reserve(std::min(std::size_t(status.st_size), limit));
    char buffer[65536];
    // One byte past the limit is asked for, so a file that grew past it is noticed.
    while (code == 0 && bytes.size() < limit + (startOnly ? 0 : 1)) {
        // With a limit of 10, a file of 10 bytes is read, then one more byte is asked for and the
        // end is found. A file grown to 11 yields the extra byte and becomes EFBIG. With startOnly
        // the loop asks for 10 at most and stops there.
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size() + (startOnly ? 0 : 1)));
        if (got < 0) {
            if (errno != EINTR)
                code = errno;
            continue;
        }
        if (got == 0)
            break;
        if (bytes.size() + std::size_t(got) > limit)
            code = EFBIG;
        else
            bytes.append(buffer, std::size_t(got));
    }
    ::close(fd);
    return code;
}

// A difference is not an error: the result is 0 with same false. A file of another size is settled
// without reading, and memory use stays at one buffer however large the file is.
int SafeFolder::holds(const std::string &name, const char *data, std::size_t size, bool &same) const
{
    same = false;
    if (!isPlainPart(name))
        return EINVAL;
    const int fd = openRetrying(m_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == EMLINK ? ELOOP : errno;
    struct stat status;
    int code = ::fstat(fd, &status) == 0 ? codeOfStatus(status) : errno;
    if (code == 0 && std::size_t(status.st_size) == size) {
        char buffer[65536];
        std::size_t at = 0;
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                code = errno;
                break;
            }
            if (got == 0) {
                // Reaching the end early means the file shrank after its size was taken, so
                // matching so far is not enough.
                same = at == size;
                break;
            }
            // at never exceeds size, so the subtraction cannot wrap. Testing it first keeps
            // memcmp() inside data when the file has grown.
            if (std::size_t(got) > size - at || std::memcmp(buffer, data + at, std::size_t(got)) != 0)
                break;
            at += std::size_t(got);
        }
    }
    ::close(fd);
    return code;
}

// The order matters: contents written, synced if asked, closed, then renamed. The rename swaps the
// name in one step, so a reader opening it gets the whole old file or the whole new one, and a
// failure before it leaves the old file untouched.
int SafeFolder::write(const std::string &name, const char *data, std::size_t size, bool sync) const
{
    if (!isPlainPart(name))
        return EINVAL;
    struct stat status;
    if (::fstatat(m_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (const int code = codeOfStatus(status))
            return code;
    }
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporaryName(name);
        // O_EXCL makes sure the file is new and not one planted under that name. Only a name
        // already taken is worth another try with a new random part.
        fd = openRetrying(m_fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    int code = writeAll(fd, data, size);
    if (code == 0 && sync)
        code = syncData(fd);
    // Some file systems report a failed write only at close, so this result counts before the old
    // file is replaced. An earlier error is kept, being nearer the cause.
    if (::close(fd) != 0 && code == 0 && errno != EINTR)
        code = errno;
    if (code == 0 && ::renameat(m_fd, temporary.c_str(), m_fd, name.c_str()) != 0)
        code = errno;
    if (code != 0) {
        ::unlinkat(m_fd, temporary.c_str(), 0);
        return code;
    }
    // The rename is a change to the folder, so the folder needs its own sync to survive a power
    // loss. If this fails an error is returned although the new file is already in place.
    if (sync && ::fsync(m_fd) != 0)
        return errno;
    return 0;
}

int SafeFolder::remove(const std::string &name) const
{
    if (!isPlainPart(name))
        return EINVAL;
    struct stat status;
    if (::fstatat(m_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (const int code = codeOfStatus(status))
        return code;
    // Swapped for a link meanwhile, the link itself would go: unlinking never follows one.
    return ::unlinkat(m_fd, name.c_str(), 0) == 0 ? 0 : errno;
}

int SafeFolder::removeFolder(const std::string &name) const
{
    if (!isPlainPart(name))
        return EINVAL;
    struct stat status;
    if (::fstatat(m_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISLNK(status.st_mode))
        return ELOOP;
    if (!S_ISDIR(status.st_mode))
        return ENOTDIR;
    // AT_REMOVEDIR removes only folders, and the system refuses one that still has entries.
    return ::unlinkat(m_fd, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

// Opens the file, polls for the flock, then confirms that the name still leads to the locked file,
// starting over if not. A waitMs of 0 makes one attempt and gives EWOULDBLOCK if another holder
// has it.
int SafeFolder::lock(const std::string &name, int waitMs, Lock &lock) const
{
    // A lock already in this object goes first: flock() sets separately opened descriptors against
    // each other even within one process, so retaking the same name would otherwise wait on
    // itself.
    lock.release();
    if (!isPlainPart(name))
        return EINVAL;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int fd = openRetrying(m_fd, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
        if (fd < 0)
            return errno == EMLINK ? ELOOP : errno;
        if (const int code = checkOpened(fd)) {
            ::close(fd);
            return code;
        }
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || waitedLongEnough(start, waitMs)) {
                const int code = errno == EINTR ? EWOULDBLOCK : errno;
                ::close(fd);
                return code;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(LockPollMs));
        }
        // The holder before may have removed the file as it left: then the lock is on a file no other
        // taker can see, and the one now in its place is the lock.
        struct stat held;
        struct stat named;
        // Device and inode together identify a file. If A removes the file and leaves while B
        // waits, B gets the flock on the removed file; C may already have made and locked a new
        // one. The numbers differ, so B goes round again and competes for the new file.
        if (::fstat(fd, &held) == 0 && ::fstatat(m_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            // The lock gets its own folder descriptor because releaseAndRemove() may run after
            // this SafeFolder is closed or moved.
            const int folder = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
            if (folder < 0) {
                closeKeepingErrno(fd);
                return errno;
            }
            lock.m_fd = fd;
            lock.m_folder = folder;
            lock.m_name = name;
            return 0;
        }
        ::close(fd);
    }
}

SafeFolder::Lock::Lock(Lock &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_folder(std::exchange(other.m_folder, -1)), m_name(std::move(other.m_name))
{
}

SafeFolder::Lock &SafeFolder::Lock::operator=(Lock &&other) noexcept
{
    if (this != &other) {
        // The lock held so far is given up first, or its descriptors would leak and it would stay
        // held.
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_folder = std::exchange(other.m_folder, -1);
        m_name = std::move(other.m_name);
    }
    return *this;
}

SafeFolder::Lock::~Lock()
{
    release();
}

bool SafeFolder::Lock::isHeld() const
{
    return m_fd >= 0;
}

// Leaves the file in place for the next taker. With m_fd at -1 a second call does nothing, so the
// destructor may follow an explicit release.
void SafeFolder::Lock::release()
{
    if (m_fd < 0)
        return;
    // Closing the last descriptor releases the lock.
    ::close(m_fd);
    ::close(m_folder);
    m_fd = -1;
    m_folder = -1;
}

void SafeFolder::Lock::releaseAndRemove()
{
    if (m_fd < 0)
        return;
    struct stat held;
    struct stat named;
    // The name is unlinked only while it still leads to the held file; otherwise it may be the
    // lock of another holder. Unlinking comes before the release, since afterwards a new taker
    // could already hold this very file.
    if (::fstat(m_fd, &held) == 0 && ::fstatat(m_folder, m_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        ::unlinkat(m_folder, m_name.c_str(), 0);
    release();
}
