#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// The operating system's side of the helper processes (the checker and the layout process):
// starting one with its ceilings, talking to it through one channel, ending it; and, inside a
// helper, its end of that channel. Free of Qt: one file per platform implements it, and both
// compile everywhere the game runs.

// A helper's address-space ceiling: well above what the sandbox's 64 MiB, Graphviz on the largest
// campaign and the process's own libraries take. Sanitizer builds reserve terabytes of address
// space and cannot run under one.
#ifdef GRIMWAKE_SANITIZE
constexpr std::uint64_t HelperAddressSpaceBytes = 0;
#else
constexpr std::uint64_t HelperAddressSpaceBytes = std::uint64_t(1) << 30;
#endif

struct HelperCeilings
{
    std::uint64_t addressSpaceBytes = 0; // 0: none (sanitizer builds reserve terabytes)
    unsigned cpuSeconds = 0;             // CPU time before the first request; 0: none
};

// How an ended process ended: by a signal (signal > 0) or with an exit code.
struct HelperEnding
{
    int signal = 0;
    int exitCode = 0;
};

// Whether the system ended the helper at its processor-time ceiling.
bool endedAtCpuCeiling(const HelperEnding &ending);
// The Polish name of a signal that ends a process; null for one without a name of ours.
const char *signalName(int signal);

// Where a helper program lies, in UTF-8: set by main() (and by tests), read by the threads that start it.
class HelperProgram
{
public:
    void set(const std::string &path);
    std::string path() const;

private:
    mutable std::mutex m_mutex;
    std::string m_path;
};

// The size of a message's payload told by its header; negative when the header is not ours.
using PayloadSize = std::function<long long(const char *header)>;

class HelperProcess
{
public:
    using Clock = std::chrono::steady_clock;
    enum class Read { Data, End, Timeout };

    HelperProcess() = default;
    ~HelperProcess();
    HelperProcess(const HelperProcess &) = delete;
    HelperProcess &operator=(const HelperProcess &) = delete;

    // Starts program (its path in UTF-8) with no arguments; on failure returns false with the
    // system's error number in error. The process ends when its parent does.
    bool start(const std::string &program, const HelperCeilings &ceilings, int &error);
    bool started() const;
    // Whether it has ended by itself (reaps it); a started process only.
    bool hasEnded();

    // Writes every byte, waiting at most timeoutMs in all; false when the
    // process is gone or does not take them in time.
    bool write(const char *data, std::size_t size, int timeoutMs);
    // Reads what is there, up to size bytes, waiting at most timeoutMs for the first.
    Read read(char *buffer, std::size_t size, int timeoutMs, std::size_t &got);

    enum class Reply { Whole, End, Damaged, Timeout, Stopped };
    // Reads one whole message into message: a header of headerBytes, then the payload its size
    // names. Waits until deadline at most and looks at stop (when given) every slice of waiting.
    Reply readMessage(std::string &message, std::size_t headerBytes, const PayloadSize &payloadSize,
                      Clock::time_point deadline, const std::function<bool()> &stop = {});

    // Before each request: lets it use budgetSeconds of CPU time beyond what it
    // has used. Where a process can move its own ceiling the checker does it
    // (raiseCpuCeiling), and this does nothing.
    void allowCpuTime(unsigned budgetSeconds);

    // Ends it at once and reaps it; nothing when none runs.
    void kill();
    // After Read::End: waits for it to end, reaps it and says how it ended.
    HelperEnding finish();

private:
    void closeChannel();
#ifdef _WIN32
    void *m_process = nullptr;
    void *m_job = nullptr;
    void *m_input = nullptr;  // our end of its standard input
    void *m_output = nullptr; // our end of its standard output
    unsigned long m_limitFlags = 0;
#else
    int m_pid = -1;
    int m_channel = -1; // a socket: its standard input and output
#endif
    HelperEnding m_ending;
};

// Inside a helper, whose standard input and output are its channel to the editor.

// Standard input and output as raw bytes.
void useBinaryStandardStreams();
// Reads what standard input has, up to size bytes, waiting for the first; 0 at its end, negative
// on an error.
long readInput(char *buffer, std::size_t size);
// Reads the next whole message (header and payload) from standard input into message; its room
// grows only with the bytes that came. False at the input's end or when the header is not ours.
bool readInputMessage(std::string &message, std::size_t headerBytes, const PayloadSize &payloadSize);
// Writes every byte to standard output; false when the editor's side is gone.
bool writeOutput(const char *data, std::size_t size);
// Before each request: lets it use budgetSeconds of CPU time beyond what the process has used
// so far (the ceiling counts its whole life).
void raiseCpuCeiling(unsigned budgetSeconds);
