/*
 * Starts a helper program as a confined child process, exchanges bytes with it and collects how it
 * ended, once with Windows pipes and a job object, once with fork and a Unix socket pair. A
 * successful start() fills the process and channel members, which write() and read() use;
 * hasEnded(), finish() and kill() release them and store the result in m_ending. Output not yet
 * read goes with the channel, so an answer has to be read before the ending is collected. The two
 * free functions at the end of each half are called by the helper's own main.
 */
#include "lua/checkerprocess.h"

#include "common/backgroundpriority.h"

#include <chrono>

#ifdef _WIN32

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace {

// Takes the handle by reference and nulls it, so closing the same member twice does nothing the
// second time.
void closeHandle(void *&handle)
{
    if (handle)
        CloseHandle(static_cast<HANDLE>(handle));
    handle = nullptr;
}

// The helper's token: the editor's without its privileges and administrators' rights, at low
// integrity, so it can write to nothing of the user's (files, keys, other processes). Null
// when the system refuses one: the helper is then not started.
HANDLE restrictedToken()
{
    HANDLE own = nullptr;
    // Each right serves a later step: duplicating for the restricted copy, assigning for the
    // process start, adjusting defaults for the integrity level.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT,
                          &own))
        return nullptr;
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD administratorsSize = sizeof administrators;
    SID_AND_ATTRIBUTES disabled{administrators, 0};
    const bool named = CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &administratorsSize);
    HANDLE token = nullptr;
    // The listed group stays in the token only to deny access, never to grant it. When its SID
    // could not be built, the count is 0 and the two flags alone shape the token.
    const BOOL made = CreateRestrictedToken(own, DISABLE_MAX_PRIVILEGE | LUA_TOKEN, named ? 1 : 0,
                                            named ? &disabled : nullptr, 0, nullptr, 0, nullptr, &token);
    CloseHandle(own);
    if (!made)
        return nullptr;
    BYTE low[SECURITY_MAX_SID_SIZE];
    DWORD lowSize = sizeof low;
    TOKEN_MANDATORY_LABEL label{};
    label.Label.Attributes = SE_GROUP_INTEGRITY;
    // The label only points at the buffer, so low must outlive the SetTokenInformation call, and
    // the size passed there covers the label and the SID together.
    label.Label.Sid = low;
    if (!CreateWellKnownSid(WinLowLabelSid, nullptr, low, &lowSize)
        || !SetTokenInformation(token, TokenIntegrityLevel, &label, DWORD(sizeof label + GetLengthSid(low)))) {
        CloseHandle(token);
        return nullptr;
    }
    return token;
}

} // namespace

CheckerProcess::~CheckerProcess()
{
    kill();
}

bool CheckerProcess::start(const std::string &program, const CheckerCeilings &ceilings, int &error)
{
    // A helper still running from an earlier start is ended first; overwriting the members would
    // lose its handles.
    kill();
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr, ourInput = nullptr, ourOutput = nullptr, childOutput = nullptr;
    if (!CreatePipe(&childInput, &ourInput, &inherit, 0)) {
        error = int(GetLastError());
        return false;
    }
    if (!CreatePipe(&ourOutput, &childOutput, &inherit, 0)) {
        error = int(GetLastError());
        CloseHandle(childInput);
        CloseHandle(ourInput);
        return false;
    }
    // Both pipes were made inheritable for the child's ends. Were ours inherited too, the helper
    // would hold the writing end of its own input and never see it close.
    SetHandleInformation(ourInput, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(ourOutput, HANDLE_FLAG_INHERIT, 0);

    HANDLE token = restrictedToken();
    if (!token) {
        error = int(GetLastError());
        CloseHandle(childInput);
        CloseHandle(ourInput);
        CloseHandle(ourOutput);
        CloseHandle(childOutput);
        return false;
    }

    // The job ends the checker with the editor (its handle closes when the editor
    // ends, however it ends), holds its memory ceiling, lets it start no process and
    // keeps it from the desktop, the clipboard and the system's settings.
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION
                                              | JOB_OBJECT_LIMIT_ACTIVE_PROCESS;
    limits.BasicLimitInformation.ActiveProcessLimit = 1;
    if (ceilings.addressSpaceBytes) {
        limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        limits.ProcessMemoryLimit = SIZE_T(ceilings.addressSpaceBytes);
    }
    // Job time is counted in units of 100 nanoseconds: a ceiling of 5 seconds becomes 50,000,000.
    if (ceilings.cpuSeconds) {
        limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_JOB_TIME;
        limits.BasicLimitInformation.PerJobUserTimeLimit.QuadPart = LONGLONG(ceilings.cpuSeconds) * 10000000;
    }
    // Kept so that allowCpuTime can tell whether this helper was started with a time ceiling.
    m_limitFlags = limits.BasicLimitInformation.LimitFlags;
    JOBOBJECT_BASIC_UI_RESTRICTIONS desktop{};
    desktop.UIRestrictionsClass = JOB_OBJECT_UILIMIT_DESKTOP | JOB_OBJECT_UILIMIT_DISPLAYSETTINGS
                                  | JOB_OBJECT_UILIMIT_EXITWINDOWS | JOB_OBJECT_UILIMIT_GLOBALATOMS
                                  | JOB_OBJECT_UILIMIT_HANDLES | JOB_OBJECT_UILIMIT_READCLIPBOARD
                                  | JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS | JOB_OBJECT_UILIMIT_WRITECLIPBOARD;
    // A job that does not hold its limits holds no helper.
    const bool limited = job && SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)
                         && SetInformationJobObject(job, JobObjectBasicUIRestrictions, &desktop, sizeof desktop);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // Quoted, so a path with spaces stays one argument.
    std::string commandLine = "\"" + program + "\"";
    // Below the editor's priority: a check or a layout never takes the processor from typing.
    const BOOL created =
        limited && CreateProcessAsUserA(token, program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_SUSPENDED | CREATE_NO_WINDOW | BELOW_NORMAL_PRIORITY_CLASS, nullptr,
                                        nullptr, &startup, &info);
    // The child has its own copies by now. With childOutput still open here, the pipe would never
    // break when the helper ends, and read() would report timeouts instead of the end.
    CloseHandle(childInput);
    CloseHandle(childOutput);
    CloseHandle(token);
    // The process is still suspended, so it joins the job before running any of its code. If it
    // cannot join, it is terminated without having run.
    if (!created || !AssignProcessToJobObject(job, info.hProcess)) {
        error = int(GetLastError());
        if (created) {
            TerminateProcess(info.hProcess, 1);
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
        }
        if (job)
            CloseHandle(job);
        CloseHandle(ourInput);
        CloseHandle(ourOutput);
        return false;
    }
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    m_process = info.hProcess;
    m_job = job;
    m_input = ourInput;
    m_output = ourOutput;
    m_ending = {};
    return true;
}

bool CheckerProcess::started() const
{
    return m_process != nullptr;
}

bool CheckerProcess::hasEnded()
{
    // A wait of zero milliseconds only looks and returns at once.
    if (!m_process || WaitForSingleObject(static_cast<HANDLE>(m_process), 0) != WAIT_OBJECT_0)
        return false;
    // The process is already over, so finish() does not wait; it stores the exit code and closes
    // the handles, after which started() is false.
    finish();
    return true;
}

bool CheckerProcess::write(const char *data, std::size_t size, int)
{
    while (size > 0) {
        DWORD written = 0;
        // At most 1 MiB goes out per call, so 2.5 MiB take at least three. WriteFile may take less
        // than asked, hence the advance by written.
        const DWORD chunk = size > 1u << 20 ? DWORD(1u << 20) : DWORD(size);
        if (!WriteFile(static_cast<HANDLE>(m_input), data, chunk, &written, nullptr))
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// ReadFile on such a pipe would block with no time limit, so the pipe is peeked at every 2 ms
// until bytes arrive or the deadline passes. Even a timeout of 0 gets one look.
CheckerProcess::Read CheckerProcess::read(char *buffer, std::size_t size, int timeoutMs, std::size_t &got)
{
    got = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(static_cast<HANDLE>(m_output), nullptr, 0, nullptr, &available, nullptr))
            return Read::End;
        if (available > 0) {
            DWORD taken = 0;
            // With 5000 bytes waiting and room for 4096, this call gives 4096 and the next one the
            // other 904.
            const DWORD wanted = available < size ? available : DWORD(size);
            if (!ReadFile(static_cast<HANDLE>(m_output), buffer, wanted, &taken, nullptr))
                return Read::End;
            got = taken;
            return Read::Data;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return Read::Timeout;
        Sleep(2);
    }
}

void CheckerProcess::allowCpuTime(unsigned budgetSeconds)
{
    if (!m_job || !(m_limitFlags & JOB_OBJECT_LIMIT_JOB_TIME))
        return;
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION used{};
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    HANDLE job = static_cast<HANDLE>(m_job);
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &used, sizeof used, nullptr)
        || !QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits, nullptr))
        return;
    limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PRESERVE_JOB_TIME;
    limits.BasicLimitInformation.PerJobUserTimeLimit.QuadPart =
        used.TotalUserTime.QuadPart + LONGLONG(budgetSeconds) * 10000000;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
}

void CheckerProcess::closeChannel()
{
    // Closing the input also lets an idle helper leave by itself: its main loop meets the end of
    // input and returns.
    closeHandle(m_input);
    closeHandle(m_output);
}

void CheckerProcess::kill()
{
    if (!m_process)
        return;
    TerminateJobObject(static_cast<HANDLE>(m_job), 1);
    // TerminateJobObject does not wait for the process to be gone, so this does.
    WaitForSingleObject(static_cast<HANDLE>(m_process), INFINITE);
    m_ending = {0, 1};
    closeHandle(m_process);
    closeHandle(m_job);
    closeChannel();
}

// Gives the helper a second to exit by itself, then terminates it, which makes the exit code 1.
// Called again, or after kill(), it returns the stored ending.
CheckerEnding CheckerProcess::finish()
{
    if (!m_process)
        return m_ending;
    if (WaitForSingleObject(static_cast<HANDLE>(m_process), 1000) != WAIT_OBJECT_0)
        TerminateJobObject(static_cast<HANDLE>(m_job), 1);
    WaitForSingleObject(static_cast<HANDLE>(m_process), INFINITE);
    // Read after the wait, as a running process has no exit code yet, and before the handle is
    // closed.
    DWORD code = 0;
    GetExitCodeProcess(static_cast<HANDLE>(m_process), &code);
    m_ending = {0, int(code)};
    closeHandle(m_process);
    closeHandle(m_job);
    closeChannel();
    return m_ending;
}

// The editor moves the job's time ceiling (allowCpuTime): a process cannot move its own job's.
void raiseCpuCeiling(unsigned) {}

void useBinaryStandardStreams()
{
    // Text mode would change line-end bytes and take byte 0x1A for the end of input, which breaks
    // messages whose length is given in a header.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

#else

#include <cerrno>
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

// The first value is the signal, the second the exit code: a process ended by SIGKILL gives {9,
// 0}, one that exits with 3 gives {0, 3}.
CheckerEnding endingOf(int status)
{
    if (WIFSIGNALED(status))
        return {WTERMSIG(status), 0};
    return {0, WIFEXITED(status) ? WEXITSTATUS(status) : 0};
}

// A signal can interrupt waitpid, which is then repeated. With WNOHANG the result is 0 while the
// child runs, so callers compare it with the pid.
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
[[noreturn]] void becomeChecker(const char *path, int channel, int report, pid_t parent, const CheckerCeilings &ceilings,
                                int niceness)
{
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    // If the parent ended before prctl took effect, no death signal would come; a changed parent
    // pid shows that case.
    if (getppid() != parent)
        _exit(127);
    // Below the editor's priority: a check or a layout never takes the processor from typing.
    setpriority(PRIO_PROCESS, 0, niceness);
    // The signal mask and ignored signals survive exec, so the checker would otherwise start with
    // whatever the editor had set.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &plain, nullptr);
    // One socket serves both directions. The copies made by dup2 do not close on exec, while the
    // original descriptor does.
    if (dup2(channel, STDIN_FILENO) < 0 || dup2(channel, STDOUT_FILENO) < 0) {
        const int code = errno;
        (void)!::write(report, &code, sizeof code);
        // _exit skips exit handlers and stdio buffers, which here are copies of the editor's.
        _exit(127);
    }
    if (ceilings.addressSpaceBytes) {
        // Soft and hard limits are equal, so an unprivileged helper cannot raise its memory
        // ceiling again.
        const rlimit space{rlim_t(ceilings.addressSpaceBytes), rlim_t(ceilings.addressSpaceBytes)};
        setrlimit(RLIMIT_AS, &space);
    }
    if (ceilings.cpuSeconds) {
        rlimit cpu{};
        getrlimit(RLIMIT_CPU, &cpu);
        // Only the soft limit is lowered, leaving raiseCpuCeiling room to move it up later. It may
        // not pass the hard one: a ceiling of 10 under a hard limit of 5 becomes 5.
        cpu.rlim_cur = cpu.rlim_max == RLIM_INFINITY || rlim_t(ceilings.cpuSeconds) < cpu.rlim_max
                           ? rlim_t(ceilings.cpuSeconds)
                           : cpu.rlim_max;
        setrlimit(RLIMIT_CPU, &cpu);
    }
    char *const arguments[] = {const_cast<char *>(path), nullptr};
    execv(path, arguments);
    // Reached only when execv failed, since on success it does not return.
    const int code = errno;
    (void)!::write(report, &code, sizeof code);
    _exit(127);
}

} // namespace

CheckerProcess::~CheckerProcess()
{
    kill();
}

bool CheckerProcess::start(const std::string &program, const CheckerCeilings &ceilings, int &error)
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
    const pid_t parent = getpid();
    // Worked out before the fork, because the child may make only calls that are safe there.
    const int niceness = backgroundNiceness();
    const pid_t pid = fork();
    if (pid == 0)
        becomeChecker(program.c_str(), channel[1], report[1], parent, ceilings, niceness);
    // Saved at once, as the close calls below may change errno.
    const int forkError = errno;
    close(channel[1]);
    // While the editor held this end, the read below would never see the pipe close after a
    // successful exec.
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
    // A whole int is the errno of a failed exec or dup2, and the child is reaped here. No bytes
    // mean the pipe simply closed.
    if (got == ssize_t(sizeof code)) {
        int status = 0;
        waitFor(pid, status, 0);
        close(channel[0]);
        error = code;
        return false;
    }
    // Lets send() return when the buffer is full, so write() can keep its deadline. The helper's
    // end is a separate socket and still blocks.
    fcntl(channel[0], F_SETFL, fcntl(channel[0], F_GETFL) | O_NONBLOCK);
    m_pid = pid;
    m_channel = channel[0];
    m_ending = {};
    return true;
}

bool CheckerProcess::started() const
{
    return m_pid > 0;
}

bool CheckerProcess::hasEnded()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (waitFor(m_pid, status, WNOHANG) != m_pid)
        return false;
    m_ending = endingOf(status);
    // The pid is reaped and the system may give it to another process, so it must not be signalled
    // or waited for again.
    m_pid = -1;
    closeChannel();
    return true;
}

bool CheckerProcess::write(const char *data, std::size_t size, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole message, however many pieces it takes. A false result can come
    // after part of it was sent.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (size > 0) {
        // MSG_NOSIGNAL: a checker that died must not take the editor with it through SIGPIPE.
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
            // The result of poll is not needed: the next send() or the deadline check decides.
            pollfd ready{m_channel, POLLOUT, 0};
            poll(&ready, 1, int(left));
            continue;
        }
        return false;
    }
    return true;
}

CheckerProcess::Read CheckerProcess::read(char *buffer, std::size_t size, int timeoutMs, std::size_t &got)
{
    got = 0;
    pollfd ready{m_channel, POLLIN, 0};
    // A signal that interrupts poll also counts as a timeout, so Timeout can come before the full
    // time has passed.
    if (poll(&ready, 1, timeoutMs) <= 0)
        return Read::Timeout;
    const ssize_t taken = ::recv(m_channel, buffer, size, 0);
    if (taken > 0) {
        got = std::size_t(taken);
        return Read::Data;
    }
    if (taken < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return Read::Timeout;
    // Zero bytes mean the helper closed its side; other errors are treated as the same end.
    return Read::End;
}

// Nothing to do from outside here: the helper moves its own limit through raiseCpuCeiling before
// each script.
void CheckerProcess::allowCpuTime(unsigned) {}

void CheckerProcess::closeChannel()
{
    if (m_channel >= 0)
        close(m_channel);
    // Not 0, which is a valid descriptor.
    m_channel = -1;
}

void CheckerProcess::kill()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    waitFor(m_pid, status, 0);
    // Taken from the real status: a helper that had already exited by itself keeps its own exit
    // code instead of signal 9.
    m_ending = endingOf(status);
    m_pid = -1;
    closeChannel();
}

CheckerEnding CheckerProcess::finish()
{
    if (m_pid <= 0)
        return m_ending;
    // Its output has closed; a process that lingers after that is ended.
    for (int waited = 0; waited < 100; ++waited) {
        // Looks up to 100 times, 10 ms apart, so about a second, before kill() ends it.
        if (hasEnded())
            return m_ending;
        usleep(10000);
    }
    kill();
    return m_ending;
}

void raiseCpuCeiling(unsigned budgetSeconds)
{
    // The ceiling moves in whole seconds, a second beyond what the budget needs, and is looked
    // at again only once half a second has passed: the process's one thread cannot have used
    // more meanwhile, so each script still finds its whole budget, without a system call each.
    constexpr auto kLookAgain = std::chrono::milliseconds(500);
    // Zero means no ceiling has been set by this process yet, so the first call goes through.
    static rlim_t lastCeiling = 0;
    static unsigned lastBudget = 0;
    static std::chrono::steady_clock::time_point lookedAt;
    const auto now = std::chrono::steady_clock::now();
    if (lastCeiling != 0 && budgetSeconds == lastBudget && now - lookedAt < kLookAgain)
        return;
    lookedAt = now;
    lastBudget = budgetSeconds;
    rusage used{};
    if (getrusage(RUSAGE_SELF, &used) != 0)
        return;
    // The limit counts from the process's start, so time already used is added. The 2 makes up for
    // the dropped fractions: with 3.7 s user, 1.6 s system and a budget of 7, the ceiling is 3 + 1
    // + 2 + 7 = 13, leaving 7.7 s.
    const rlim_t ceiling = rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 2) + budgetSeconds;
    rlimit cpu{};
    if (ceiling == lastCeiling || getrlimit(RLIMIT_CPU, &cpu) != 0)
        return;
    lastCeiling = ceiling;
    cpu.rlim_cur = cpu.rlim_max == RLIM_INFINITY || ceiling < cpu.rlim_max ? ceiling : cpu.rlim_max;
    setrlimit(RLIMIT_CPU, &cpu);
}

// POSIX streams have no text mode to switch off.
void useBinaryStandardStreams() {}

#endif
