#include "common/backgroundpriority.h"

#include <windows.h>

void lowerThreadToBackground()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}
