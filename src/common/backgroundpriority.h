#pragma once

// Work the user does not wait for while typing (the checks after a pause, the
// checker and layout processes) runs below the user-interface thread's
// priority: on a busy machine a keystroke wins the processor, and on an idle
// one the work still has a whole processor. Free of Qt: the checker's process
// code uses it on both platforms.

// How many niceness steps background work runs below the process's main thread.
constexpr int kBackgroundNicenessStep = 10;

#ifndef _WIN32
// The niceness for background work: the main thread's plus the step, at most 19.
// Taken from the main thread, so a thread that is already lowered (or a process
// it starts) ends at the same level instead of going lower still.
int backgroundNiceness();
#endif

// Lowers the calling thread to the background priority, once per thread.
void lowerThreadToBackground();
