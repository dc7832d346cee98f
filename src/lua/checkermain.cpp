// The checker process: runs the mission scripts the editor sends, one at a
// time, each in a fresh sandbox, and answers with what each run gave. The
// editor kills it when a script outlives its deadline; it ends by itself when
// the editor closes its side.
#include "lua/checkerprocess.h"
#include "lua/checkerprotocol.h"
#include "lua/helpersandbox.h"
#include "lua/sandbox.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace {

constexpr int kInput = 0;
constexpr int kOutput = 1;

long readSome(char *buffer, size_t size)
{
#ifdef _WIN32
    return _read(kInput, buffer, unsigned(size));
#else
    ssize_t got;
    do
        got = ::read(kInput, buffer, size);
    while (got < 0 && errno == EINTR);
    return long(got);
#endif
}

// What is already waiting in the channel, without waiting for more: 0 when nothing is, or when
// the input is no socket (run by hand from a pipe or a file).
long readWaiting(char *buffer, size_t size)
{
#ifdef _WIN32
    Q_UNUSED(buffer);
    Q_UNUSED(size);
    return 0;
#else
    ssize_t got;
    do
        got = ::recv(kInput, buffer, size, MSG_DONTWAIT);
    while (got < 0 && errno == EINTR);
    return long(std::max<ssize_t>(got, 0));
#endif
}

bool writeAll(const char *data, size_t size)
{
    while (size > 0) {
#ifdef _WIN32
        const long sent = _write(kOutput, data, unsigned(size));
#else
        const ssize_t sent = ::write(kOutput, data, size);
        if (sent < 0 && errno == EINTR)
            continue;
#endif
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

// The requests the editor wrote ahead come in with one read.
class Input
{
public:
    // Whether the next whole request is here or already in the channel, read now if so: the
    // editor writes several at once, and they are seen without ending a group of answers.
    bool hasWaitingRequest()
    {
        while (requestBytes() == 0) {
            if (!fill(readWaiting))
                return false;
        }
        return requestBytes() > 0;
    }

    // The next request; false at the end of the input or when a request is damaged.
    bool next(CheckerProtocol::Request &request)
    {
        qsizetype size;
        while ((size = requestBytes()) <= 0) {
            if (size < 0 || !fill(readSome))
                return false;
        }
        const QByteArray payload = QByteArray::fromRawData(m_buffer.constData() + m_at + CheckerProtocol::HeaderBytes,
                                                           size - CheckerProtocol::HeaderBytes);
        const bool decoded = CheckerProtocol::decodeRequest(payload, request);
        m_at += size;
        return decoded;
    }

private:
    // The whole request's size when it is here, 0 when more must be read, -1 when it is not ours.
    qsizetype requestBytes() const
    {
        const qsizetype available = m_buffer.size() - m_at;
        if (available < CheckerProtocol::HeaderBytes)
            return 0;
        const qint64 payload =
            CheckerProtocol::payloadSize(m_buffer.constData() + m_at, CheckerProtocol::MaxRequestBytes);
        if (payload < 0)
            return -1;
        return available >= CheckerProtocol::HeaderBytes + payload ? CheckerProtocol::HeaderBytes + payload : 0;
    }

    bool fill(long (*read)(char *, size_t))
    {
        m_buffer.remove(0, m_at);
        m_at = 0;
        // What a large script left behind is given back once it is gone.
        if (m_buffer.isEmpty() && m_buffer.capacity() > 4 * kReadBytes)
            m_buffer.squeeze();
        const qsizetype kept = m_buffer.size();
        qsizetype wanted = kReadBytes;
        // A large request's size is known from its header: room for all of it at once.
        if (kept >= CheckerProtocol::HeaderBytes) {
            const qint64 payload = CheckerProtocol::payloadSize(m_buffer.constData(), CheckerProtocol::MaxRequestBytes);
            wanted = std::max(wanted, qsizetype(CheckerProtocol::HeaderBytes + payload - kept));
        }
        m_buffer.resize(kept + wanted);
        const long got = read(m_buffer.data() + kept, size_t(wanted));
        m_buffer.resize(kept + std::max(0L, got));
        return got > 0;
    }

    static constexpr qsizetype kReadBytes = 256 * 1024;
    QByteArray m_buffer;
    qsizetype m_at = 0;
};

// Answers wait, a few at a time, while the next request is already here, so one write carries
// several. A script that runs long or ends the process never holds back the answers before it:
// a timer writes them while it runs, and so does a signal that ends the process.
constexpr int kHeldAnswers = 4;
QByteArray held;
volatile std::sig_atomic_t running = 0;     // held is left alone while a script runs
volatile std::sig_atomic_t heldWritten = 0; // written from a signal during the run

#ifndef _WIN32

void writeHeld(int)
{
    const int savedErrno = errno;
    if (running && !heldWritten && !held.isEmpty()) {
        writeAll(held.constData(), size_t(held.size()));
        heldWritten = 1;
    }
    errno = savedErrno;
}

// Ends the process by the same signal once the handler returns (the handler is reset).
void endWithHeld(int signal)
{
    writeHeld(signal);
    if (running)
        writeAll(CheckerProtocol::EndedInScript, sizeof CheckerProtocol::EndedInScript);
    std::raise(signal);
}

void watchHeldAnswers()
{
#ifdef GRIMWAKE_SANITIZE
    // The sanitizers report faults themselves.
    const int endings[] = {SIGABRT, SIGXCPU};
#else
    const int endings[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGXCPU};
#endif
    // Neither handler runs inside the other, so held answers are written once at most.
    sigset_t both;
    sigemptyset(&both);
    sigaddset(&both, SIGALRM);
    for (const int signal : endings)
        sigaddset(&both, signal);
    struct sigaction tick{};
    tick.sa_handler = writeHeld;
    tick.sa_flags = SA_RESTART;
    tick.sa_mask = both;
    sigaction(SIGALRM, &tick, nullptr);
    struct sigaction ending{};
    ending.sa_handler = endWithHeld;
    ending.sa_flags = SA_RESETHAND;
    ending.sa_mask = both;
    for (const int signal : endings)
        sigaction(signal, &ending, nullptr);
}

// Ticks every millisecond while answers may be held; off while the process waits for requests.
void tickWhileHolding(bool on)
{
    static bool ticking = false;
    if (on == ticking)
        return;
    ticking = on;
    const timeval period{0, on ? 1000 : 0};
    const itimerval timer{period, period};
    setitimer(ITIMER_REAL, &timer, nullptr);
}

#else

// Every answer is written at once.
void watchHeldAnswers() {}
void tickWhileHolding(bool) {}

#endif

bool mayHold(int count, Input &input)
{
#ifdef _WIN32
    Q_UNUSED(count);
    Q_UNUSED(input);
    return false;
#else
    return count < kHeldAnswers && input.hasWaitingRequest();
#endif
}

} // namespace

int main()
{
    useBinaryStandardStreams();
    watchHeldAnswers();
    if (!confineHelperProcess())
        return HelperUnconfinedExitCode;
    Input input;
    CheckerProtocol::Request request;
    int heldCount = 0;
    while (input.next(request)) {
        // The time the editor allows, and a little more: its deadline ends a script first.
        raiseCpuCeiling(unsigned(std::ceil(request.limits.seconds)) + 2);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        running = 1;
        const MissionRun run = runInSandbox(request.script, request.missionNumber, request.limits);
        running = 0;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (heldWritten) {
            held.resize(0);
            heldCount = 0;
            heldWritten = 0;
        }
        held += CheckerProtocol::encodeRun(run);
        if (mayHold(++heldCount, input)) {
            tickWhileHolding(true);
            continue;
        }
        if (!writeAll(held.constData(), size_t(held.size())))
            return 1;
        held.resize(0);
        heldCount = 0;
        if (!input.hasWaitingRequest())
            tickWhileHolding(false);
    }
    // A damaged request ends the process: the answers before it still go out.
    return writeAll(held.constData(), size_t(held.size())) ? 0 : 1;
}
