#include "app/lspchannel.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int protocolOutput = -1;

// How often a wait without a process handle looks again.
constexpr int kLookMs = 1000;

} // namespace

bool takeProtocolStreams()
{
    // A client gone mid-write is an error to handle, not a signal that ends the server.
    std::signal(SIGPIPE, SIG_IGN);
    protocolOutput = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (protocolOutput < 0)
        return false;
    return dup2(STDERR_FILENO, STDOUT_FILENO) >= 0;
}

bool writeProtocolOutput(const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(protocolOutput, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

std::size_t readStandardInput(char *buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        return got > 0 ? std::size_t(got) : 0;
    }
}

bool processRuns(long long pid)
{
    if (pid <= 0 || pid != static_cast<pid_t>(pid))
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void waitForProcessEnd(long long pid)
{
#ifdef SYS_pidfd_open
    const long handle = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
    if (handle >= 0) {
        // Readable once the process has ended: no waking up before that.
        pollfd watched{int(handle), POLLIN, 0};
        while (::poll(&watched, 1, -1) < 0 && errno == EINTR) {
        }
        ::close(int(handle));
        return;
    }
    if (errno == ESRCH)
        return;
#endif
    while (processRuns(pid))
        ::poll(nullptr, 0, kLookMs);
}
