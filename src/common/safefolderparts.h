#pragma once

// What the platform parts of SafeFolder (safefolder_posix.cpp, safefolder_win.cpp) share.

#include <chrono>
#include <string>

namespace SafeFolderParts {

// How long a taker waits between tries of a lock another holds.
constexpr int LockPollMs = 5;

// The characters that part a path on this platform.
extern const char *const Separators;
// One part of a path: not empty, not "." or "..", without a separator.
bool isPlainPart(const std::string &name);
// A new name for a file that write() fills before it takes the name it is for.
std::string temporaryName(const std::string &name);
bool waitedLongEnough(std::chrono::steady_clock::time_point start, int waitMs);

} // namespace SafeFolderParts
