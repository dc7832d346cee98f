#include "common/backgroundpriority.h"

#include <windows.h>

#include <cstdlib>

namespace {

// A thread that matched a regular expression through PCRE2's JIT keeps the toolkit's JIT stack
// in a thread-local object of its DLL; with MinGW's emulated thread-local storage that object is
// gone before its destructor runs, so the thread crashed as it ended (and at exit, the program hung
// in its end). The interpreter keeps no such object. Read once, before the first pattern compiles.
[[maybe_unused]] const bool kInterpretedPatterns = _putenv_s("QT_ENABLE_REGEXP_JIT", "0") == 0;

} // namespace

void lowerThreadToBackground()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}
