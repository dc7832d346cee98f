/*
 * Runs a helper as a child process, with one end of a socket pair as both its standard input and
 * output, and implements the helper's own end of that channel. start() forks, the child sets its
 * limits and execs, and a separate pipe reports a failed exec; write() and read() then use the
 * socket. m_pid and m_channel are cleared together once the child has been reaped, while m_ending
 * keeps how it ended for finish().
 */
#include "lua/helperprocess.h"

#include "common/backgroundpriority.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

// Exit code 3 becomes {0, 3}, and death by SIGKILL becomes {9, 0}, so a caller must look at the
// signal first.
HelperEnding endingOf(int status)
{
    if (WIFSIGNALED(status))
        return {WTERMSIG(status), 0};
    return {0, WIFEXITED(status) ? WEXITSTATUS(status) : 0};
}

// Repeats a wait that a signal interrupted, which would otherwise leave the child unreaped. With
// WNOHANG it returns 0 while the child still runs.
pid_t waitFor(pid_t pid, int &status, int options)
{
    pid_t done;
    do
        done = waitpid(pid, &status, options);
    while (done < 0 && errno == EINTR);
    return done;
}

// Between fork and exec in a process with other threads: only calls that are
// safe there, and the child never returns.
[[noreturn]] void becomeHelper(const char *path, int channel, int report, pid_t parent, const HelperCeilings &ceilings,
                                int niceness)
{
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    // If the parent died before prctl took effect, no death signal would come; a changed parent id
    // reveals that.
    if (getppid() != parent)
        _exit(127);
    // Below the editor's priority: a check or a layout never takes the processor from typing.
    setpriority(PRIO_PROCESS, 0, niceness);
    // The signal mask and ignored signals survive exec. Without this reset the helper would start
    // with whatever the forking thread had blocked, and with SIGPIPE ignored if the editor ignores
    // it.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &plain, nullptr);
    // The copies made by dup2 do not inherit close-on-exec, so they stay open in the helper while
    // the original descriptors close.
    if (dup2(channel, STDIN_FILENO) < 0 || dup2(channel, STDOUT_FILENO) < 0) {
        const int code = errno;
        (void)!::write(report, &code, sizeof code);
        _exit(127);
    }
    if (ceilings.addressSpaceBytes) {
        const rlimit space{rlim_t(ceilings.addressSpaceBytes), rlim_t(ceilings.addressSpaceBytes)};
        setrlimit(RLIMIT_AS, &space);
    }
    // Only the soft limit moves here, since raiseCpuCeiling must be able to lift it later. A soft
    // limit above the hard one is refused by the system, hence the cap: 10 seconds wanted under a
    // hard limit of 5 gives 5.
    if (ceilings.cpuSeconds) {
        rlimit cpu{};
        getrlimit(RLIMIT_CPU, &cpu);
        cpu.rlim_cur = cpu.rlim_max == RLIM_INFINITY || rlim_t(ceilings.cpuSeconds) < cpu.rlim_max
                           ? rlim_t(ceilings.cpuSeconds)
                           : cpu.rlim_max;
        setrlimit(RLIMIT_CPU, &cpu);
    }
    char *const arguments[] = {const_cast<char *>(path), nullptr};
    execv(path, arguments);
    // execv returns only when it failed, so the parent gets its error number here.
    const int code = errno;
    (void)!::write(report, &code, sizeof code);
    _exit(127);
}

} // namespace

HelperProcess::~HelperProcess()
{
    kill();
}

bool HelperProcess::start(const std::string &program, const HelperCeilings &ceilings, int &error)
{
    kill();
    int channel[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
        error = errno;
        return false;
    }
    // Tells a failed exec from a started program: it closes on exec, or carries the error.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = errno;
        close(channel[0]);
        close(channel[1]);
        return false;
    }
    // Both values are fetched before the fork: the child compares its parent with the first, and
    // has to avoid calls that are not safe there.
    const pid_t parent = getpid();
    const int niceness = backgroundNiceness();
    const pid_t pid = fork();
    if (pid == 0)
        becomeHelper(program.c_str(), channel[1], report[1], parent, ceilings, niceness);
    // Saved at once, because the close calls below may change errno.
    const int forkError = errno;
    // The parent must drop its copies of the child's ends, or it would never see the end of the
    // channel or of the report pipe.
    close(channel[1]);
    close(report[1]);
    if (pid < 0) {
        error = forkError;
        close(channel[0]);
        close(report[0]);
        return false;
    }
    int code = 0;
    ssize_t got;
    do
        got = ::read(report[0], &code, sizeof code);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    // A whole number means that the child failed before or at exec, and it is reaped here. Nothing
    // read means that the pipe closed, normally through a successful exec; a child that left
    // because its parent had changed looks the same.
    if (got == ssize_t(sizeof code)) {
        int status = 0;
        waitFor(pid, status, 0);
        close(channel[0]);
        error = code;
        return false;
    }
    // write() needs send() to return EAGAIN when the socket is full; a blocking send could outlast
    // the deadline.
    fcntl(channel[0], F_SETFL, fcntl(channel[0], F_GETFL) | O_NONBLOCK);
    m_pid = pid;
    m_channel = channel[0];
    m_ending = {};
    return true;
}

bool HelperProcess::started() const
{
    return m_pid > 0;
}

bool HelperProcess::hasEnded()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (waitFor(m_pid, status, WNOHANG) != m_pid)
        return false;
    m_ending = endingOf(status);
    // Once reaped, the number may be given to another process, so a later kill() must not use it.
    m_pid = -1;
    closeChannel();
    return true;
}

bool HelperProcess::write(const char *data, std::size_t size, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (size > 0) {
        // MSG_NOSIGNAL: a helper that died must not take the editor with it through SIGPIPE.
        const ssize_t sent = ::send(m_channel, data, size, MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            size -= std::size_t(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            // The result of poll needs no check: the next send either makes progress or fails with
            // EAGAIN again, and then the deadline decides.
            pollfd ready{m_channel, POLLOUT, 0};
            poll(&ready, 1, int(left));
            continue;
        }
        return false;
    }
    return true;
}

HelperProcess::Read HelperProcess::read(char *buffer, std::size_t size, int timeoutMs, std::size_t &got)
{
    got = 0;
    pollfd ready{m_channel, POLLIN, 0};
    // An interrupted or failed poll counts as a timeout too, so Timeout can come before timeoutMs
    // has passed.
    if (poll(&ready, 1, timeoutMs) <= 0)
        return Read::Timeout;
    const ssize_t taken = ::recv(m_channel, buffer, size, 0);
    if (taken > 0) {
        got = std::size_t(taken);
        return Read::Data;
    }
    if (taken < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return Read::Timeout;
    return Read::End;
}

void HelperProcess::allowCpuTime(unsigned) {}

void HelperProcess::closeChannel()
{
    if (m_channel >= 0)
        close(m_channel);
    m_channel = -1;
}

void HelperProcess::kill()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    waitFor(m_pid, status, 0);
    m_ending = endingOf(status);
    m_pid = -1;
    closeChannel();
}

HelperEnding HelperProcess::finish()
{
    if (m_pid <= 0)
        return m_ending;
    // Its output has closed; a process that lingers after that is ended.
    for (int waited = 0; waited < 100; ++waited) {
        if (hasEnded())
            return m_ending;
        // A hundred waits of 10 ms give the helper about one second to leave by itself. After that
        // kill() ends it, and the ending normally shows SIGKILL.
        usleep(10000);
    }
    kill();
    return m_ending;
}

void raiseCpuCeiling(unsigned budgetSeconds)
{
    rusage used{};
    rlimit cpu{};
    if (getrusage(RUSAGE_SELF, &used) != 0 || getrlimit(RLIMIT_CPU, &cpu) != 0)
        return;
    // In whole seconds, and a second beyond what the budget needs: the one under way is not lost.
    const rlim_t ceiling = rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 2) + budgetSeconds;
    // Dropping the fractions of user and system time loses less than two seconds, which the added
    // 2 covers. With 3.9 s and 1.8 s used and a budget of 5, the ceiling is 3 + 1 + 2 + 5 = 11,
    // leaving 5.3 s.
    cpu.rlim_cur = cpu.rlim_max == RLIM_INFINITY || ceiling < cpu.rlim_max ? ceiling : cpu.rlim_max;
    setrlimit(RLIMIT_CPU, &cpu);
}

void useBinaryStandardStreams() {}

long readInput(char *buffer, std::size_t size)
{
    ssize_t got;
    do
        got = ::read(STDIN_FILENO, buffer, size);
    while (got < 0 && errno == EINTR);
    return long(got);
}

bool writeOutput(const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::write(STDOUT_FILENO, data, size);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= std::size_t(sent);
    }
    return true;
}

// The system sends SIGXCPU when the soft processor-time limit is reached.
bool endedAtCpuCeiling(const HelperEnding &ending)
{
    return ending.signal == SIGXCPU;
}

const char *signalName(int signal)
{
    struct Signal
    {
        int number;
        const char *name;
    };
    static const Signal kSignals[] = {
        {SIGSEGV, "naruszenie ochrony pamięci"}, {SIGABRT, "przerwanie programu"},
        {SIGFPE, "błąd arytmetyczny"},           {SIGILL, "niedozwolona instrukcja"},
        {SIGKILL, "zabity"},                     {SIGBUS, "błąd magistrali"},
    };
    for (const Signal &known : kSignals) {
        if (known.number == signal)
            return known.name;
    }
    // An ordinary exit (signal 0) and signals outside the table, such as SIGXCPU, end here, so the
    // caller must handle null.
    return nullptr;
}
