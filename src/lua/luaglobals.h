#pragma once

#include "lua/luaengine.h"

#include <QByteArray>
#include <QList>

// Inside src/lua only: the engine's own reading of a compiled chunk.

struct lua_State;

// The global uses of a script in the order its functions are compiled; the
// script is parsed, never run. Empty when it does not parse.
QList<GlobalUse> scriptGlobals(const QByteArray &script);

// The same for the chunk a load has just left on top of L's stack, which stays
// there; false when it is no Lua function or its compiled form cannot be read.
// Raises no Lua error, so it may run inside a protected call.
bool loadedChunkGlobals(lua_State *L, QList<GlobalUse> &uses);

// Of each name only its earliest read and its earliest set (the smallest line, which need not
// be the first in compile order: a function's own uses come before those of the functions
// inside it), listed in the order the names first come: all a check of names needs. No name
// is added once the list would pass maxBytes (each use counted as its name and GlobalUseBytes
// more, about what sending it takes), so a script of countless names yields a bounded list.
constexpr qsizetype GlobalUseBytes = 9;
QList<GlobalUse> firstGlobalUses(const QList<GlobalUse> &uses, qsizetype maxBytes);
