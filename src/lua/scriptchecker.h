#pragma once

#include "lua/luaengine.h"

#include <QString>

#include <atomic>
#include <future>

// Mission scripts run in a checker process of ours, never in the editor: a
// script that crashes, loops inside a C function or eats memory ends that
// process, not the editor. Each role has its own process, reused for many
// scripts and started again after one broke a limit.
enum class CheckerRole {
    Interactive, // the live field check and the wizard's read-back
    Batch,       // the campaign check
};

// Where the checker program lies; set once by main() (and by tests).
void setCheckerProgram(const QString &path);

// Starts the role's checker ahead of its first request, so its start never
// counts against one. Returns at once.
void prestartChecker(CheckerRole role);

// Ends every checker at once; requests in flight end as cancelled. Later
// requests start them again.
void stopCheckers();

// Runs the script in the role's checker and waits for the result, at most
// limits.seconds (then the checker is killed). Blocks the calling thread: call
// it from a worker, never the user-interface thread. When *cancel becomes true
// the run is abandoned and the checker killed.
MissionRun runMissionScript(const QByteArray &script, int missionNumber, CheckerRole role,
                            const LuaLimits &limits = {}, const std::atomic_bool *cancel = nullptr);

// Queues the script for the role's checker and returns at once: the caller works on
// while the checker runs it. The future gives what runMissionScript would return.
std::future<MissionRun> startMissionScript(const QByteArray &script, int missionNumber, CheckerRole role,
                                           const LuaLimits &limits = {});
