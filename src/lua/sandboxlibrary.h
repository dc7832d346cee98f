#pragma once

struct lua_State;

// Lua 5.1.5's base, string and table libraries compute counts and positions in int from a
// script's numbers, and its pattern matcher recurses once per item of the pattern: in the
// opened libraries of L this replaces unpack, gives every function that takes such a number
// one that fits in an int (or refuses it where a table key would change), refuses patterns
// deeper than the C stack may go, gives math.random a generator of the state's own, and makes
// every coroutine count each of its instructions with the hook of the thread that creates it.
void guardSandboxLibraries(lua_State *L);

// The most quantifiers and captures a pattern may hold.
constexpr int MaxPatternItems = 200;
