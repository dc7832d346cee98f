/*
 * Reads whole messages, a fixed-size header and the payload it announces, at both ends of a
 * helper's channel, and keeps a helper's path under a mutex. readMessage waits in short slices so
 * that it can watch a deadline and a stop flag, while readInputMessage simply blocks on standard
 * input. Both ask payloadSize only once the header is complete.
 */
#include "lua/helperprocess.h"

#include <algorithm>

namespace {

// How often a wait for a helper's reply looks at its stop flag.
constexpr int kSliceMs = 20;
constexpr std::size_t kPieceBytes = 64 * 1024;

// Appends exactly size bytes of standard input to message, in the pieces they come in.
bool appendInput(std::string &message, std::size_t size)
{
    const std::size_t end = message.size() + size;
    while (message.size() < end) {
        const std::size_t at = message.size();
        // Room is added for one piece, then cut back to what came: if 10 KiB arrive in a 64 KiB
        // piece, the next read continues at 10 KiB.
        message.resize(at + std::min(kPieceBytes, end - at));
        const long got = readInput(&message[at], message.size() - at);
        if (got <= 0)
            return false;
        message.resize(at + std::size_t(got));
    }
    return true;
}

} // namespace

void HelperProgram::set(const std::string &path)
{
    const std::lock_guard lock(m_mutex);
    m_path = path;
}

std::string HelperProgram::path() const
{
    const std::lock_guard lock(m_mutex);
    return m_path;
}

HelperProcess::Reply HelperProcess::readMessage(std::string &message, std::size_t headerBytes,
                                                const PayloadSize &payloadSize, Clock::time_point deadline,
                                                const std::function<bool()> &stop)
{
    message.clear();
    // Stays -1 until the header is in. With a header of 8 bytes and a payload of 100, the target
    // below is first 8, then 108.
    long long expected = -1;
    char buffer[kPieceBytes];
    for (;;) {
        if (expected < 0 && message.size() == headerBytes) {
            expected = payloadSize(message.data());
            if (expected < 0)
                return Reply::Damaged;
        }
        // Only what the message still lacks is read: a reply never takes bytes of the next.
        const std::size_t whole = headerBytes + std::size_t(std::max(0LL, expected));
        // Tested before the stop flag and the deadline, so a message that is already complete is
        // still delivered. An empty payload ends here without another read.
        if (expected >= 0 && message.size() == whole)
            return Reply::Whole;
        if (stop && stop())
            return Reply::Stopped;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return Reply::Timeout;
        std::size_t got = 0;
        switch (read(buffer, std::min(sizeof buffer, whole - message.size()), int(std::min<long long>(left, kSliceMs)), got)) {
        // Only this slice has run out; the loop looks at the stop flag and the deadline again.
        case Read::Timeout:
            break;
        case Read::End:
            return Reply::End;
        case Read::Data:
            message.append(buffer, got);
            break;
        }
    }
}

bool readInputMessage(std::string &message, std::size_t headerBytes, const PayloadSize &payloadSize)
{
    message.clear();
    if (!appendInput(message, headerBytes))
        return false;
    const long long size = payloadSize(message.data());
    return size >= 0 && appendInput(message, std::size_t(size));
}
