#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The operating system's side of the checker process: starting it with its
// ceilings, talking to it through one channel, and ending it. Kept free of Qt
// so the same file builds for both platforms the game runs on.

// A helper's address-space ceiling: well above what the sandbox's 64 MiB, Graphviz on the largest
// campaign and the process's own libraries take. Sanitizer builds reserve terabytes of address
// space and cannot run under one.
#ifdef GRIMWAKE_SANITIZE
constexpr std::uint64_t HelperAddressSpaceBytes = 0;
#else
constexpr std::uint64_t HelperAddressSpaceBytes = std::uint64_t(1) << 30;
#endif

struct CheckerCeilings
{
    std::uint64_t addressSpaceBytes = 0; // 0: none (sanitizer builds reserve terabytes)
    unsigned cpuSeconds = 0;             // CPU time before the first script; 0: none
};

// How an ended process ended: by a signal (signal > 0) or with an exit code.
struct CheckerEnding
{
    int signal = 0;
    int exitCode = 0;
};

class CheckerProcess
{
public:
    enum class Read { Data, End, Timeout };

    CheckerProcess() = default;
    ~CheckerProcess();
    CheckerProcess(const CheckerProcess &) = delete;
    CheckerProcess &operator=(const CheckerProcess &) = delete;

    // Starts program with no arguments; on failure returns false with the
    // system's error number in error. The process ends when its parent does.
    bool start(const std::string &program, const CheckerCeilings &ceilings, int &error);
    bool started() const;
    // Whether it has ended by itself (reaps it); a started process only.
    bool hasEnded();

    // Writes every byte, waiting at most timeoutMs in all; false when the
    // process is gone or does not take them in time.
    bool write(const char *data, std::size_t size, int timeoutMs);
    // Reads what is there, up to size bytes, waiting at most timeoutMs for the first.
    Read read(char *buffer, std::size_t size, int timeoutMs, std::size_t &got);

    // Before each script: lets it use budgetSeconds of CPU time beyond what it
    // has used. Where a process can move its own ceiling the checker does it
    // (raiseCpuCeiling), and this does nothing.
    void allowCpuTime(unsigned budgetSeconds);

    // Ends it at once and reaps it; nothing when none runs.
    void kill();
    // After Read::End: waits for it to end, reaps it and says how it ended.
    CheckerEnding finish();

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
    CheckerEnding m_ending;
};

// In the checker, before each script: lets it use budgetSeconds of CPU time
// beyond what the process has used so far (the ceiling counts its whole life).
void raiseCpuCeiling(unsigned budgetSeconds);

// In the checker: standard input and output as raw bytes.
void useBinaryStandardStreams();
