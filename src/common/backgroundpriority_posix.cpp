#include "common/backgroundpriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

int backgroundNiceness()
{
    errno = 0;
    const int main = getpriority(PRIO_PROCESS, id_t(getpid()));
    return std::min((errno == 0 ? main : 0) + kBackgroundNicenessStep, 19);
}

void lowerThreadToBackground()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
#ifdef __linux__
    // On Linux each thread has a niceness of its own: the rest of the process keeps its priority.
    setpriority(PRIO_PROCESS, id_t(gettid()), backgroundNiceness());
#endif
}
