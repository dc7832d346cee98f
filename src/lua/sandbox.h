#pragma once

#include "lua/luaengine.h"

// Inside the checker process only (and the benchmark's baseline): runs the
// script in a fresh state that has only base, string, table, math and
// coroutine functions that cannot reach outside (no files, processes, modules
// or binary chunks; capped memory and instructions), then calls
// LoadMission(missionNumber) with AIM_AddMission capturing the table it gets.
MissionRun runInSandbox(const QByteArray &script, int missionNumber, const LuaLimits &limits = {});

// Refuses what is never loaded (too large, precompiled) before any state exists.
std::optional<LuaError> refuseBeforeLoading(const QByteArray &script, const LuaLimits &limits);
