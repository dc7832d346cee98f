/*
 * Supplies what the system-specific halves of SafeFolder share: judging a name before it is joined
 * to a folder, naming the temporary files of write(), and timing the wait for a lock.
 * temporaryName() and isTemporaryName() rest on one layout, so a change to either has to be made
 * in both.
 */
#include "common/safefolder.h"
#include "common/safefolderparts.h"

#include <atomic>
#include <random>

namespace {

const std::string kTemporarySuffix = ".tmp";

} // namespace

namespace SafeFolderParts {

bool isPlainPart(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of(Separators) == std::string::npos;
}

// ".<name>.<random>.tmp": hidden, and never a name the folder's owner gives its files.
std::string temporaryName(const std::string &name)
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    const unsigned long long tag = random() ^ counter++;
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (int shift = 60; shift >= 0; shift -= 4)
        hex += digits[(tag >> shift) & 0xf];
    return "." + name + "." + hex + kTemporarySuffix;
}

bool waitedLongEnough(std::chrono::steady_clock::time_point start, int waitMs)
{
    return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(waitMs);
}

} // namespace SafeFolderParts

bool SafeFolder::isTemporaryName(const std::string &name)
{
    // Two dots, sixteen hex digits and the suffix make 22 characters, so a one-letter name gives
    // 23, the shortest accepted.
    return name.size() > 1 + 1 + 16 + kTemporarySuffix.size() && name[0] == '.'
        && name.compare(name.size() - kTemporarySuffix.size(), kTemporarySuffix.size(), kTemporarySuffix) == 0;
}
