#include "lua/sandboxlibrary.h"

#include "lua/luatexts.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// Everything here runs inside Lua and may leave by longjmp: plain C only.

namespace {

// Which number arguments a guarded function takes as int.
constexpr unsigned arguments(std::initializer_list<int> positions)
{
    unsigned mask = 0;
    for (const int position : positions)
        mask |= 1u << position;
    return mask;
}
constexpr unsigned kEveryArgument = ~0u;

enum class Beyond {
    Clamp,  // a position past either end of a string, a count past any that fits in memory: the same at INT_MAX
    Refuse, // a table key: INT_MAX would be another key
};

enum class Pattern { None, Always, UnlessPlain };

struct Guard
{
    const char *library; // nullptr: the globals
    const char *name;
    unsigned intArguments;
    Beyond beyond;
    Pattern pattern;
    int fromArguments; // the int arguments are checked only when the call has this many
};

// Every function of these libraries whose C takes a script's number as int (luaL_checkint,
// luaL_optint) or matches a pattern. Cast to int a number beyond it wraps (2^32 + 1 is 1);
// the pattern matcher recurses once per quantifier or capture and has no bound of its own.
const Guard kGuards[] = {
    {nullptr, "select", arguments({1}), Beyond::Clamp, Pattern::None, 0},
    {nullptr, "tonumber", arguments({2}), Beyond::Clamp, Pattern::None, 0},
    {nullptr, "error", arguments({2}), Beyond::Clamp, Pattern::None, 0},
    {nullptr, "getfenv", arguments({1}), Beyond::Clamp, Pattern::None, 0},
    {nullptr, "setfenv", arguments({1}), Beyond::Clamp, Pattern::None, 0},
    {"string", "sub", arguments({2, 3}), Beyond::Clamp, Pattern::None, 0},
    {"string", "byte", arguments({2, 3}), Beyond::Clamp, Pattern::None, 0},
    {"string", "rep", arguments({2}), Beyond::Clamp, Pattern::None, 0},
    {"string", "char", kEveryArgument, Beyond::Clamp, Pattern::None, 0},
    {"string", "find", arguments({3}), Beyond::Clamp, Pattern::UnlessPlain, 0},
    {"string", "match", arguments({3}), Beyond::Clamp, Pattern::Always, 0},
    {"string", "gmatch", 0, Beyond::Clamp, Pattern::Always, 0},
    {"string", "gfind", 0, Beyond::Clamp, Pattern::Always, 0},
    {"string", "gsub", arguments({4}), Beyond::Clamp, Pattern::Always, 0},
    // With two arguments the second is the value, not a position.
    {"table", "insert", arguments({2}), Beyond::Refuse, Pattern::None, 3},
    {"table", "remove", arguments({2}), Beyond::Clamp, Pattern::None, 0},
    {"table", "concat", arguments({3, 4}), Beyond::Refuse, Pattern::None, 0},
    // An exponent past the int range gives what INT_MAX gives: infinity or zero.
    {"math", "ldexp", arguments({2}), Beyond::Clamp, Pattern::None, 0},
};

enum Upvalue { Original = 1, GuardRow };

// Recursion of the matcher: one level per quantifier or capture at most.
bool patternTooDeep(lua_State *L, int index)
{
    if (!lua_isstring(L, index))
        return false;
    int items = 0;
    for (const char *p = lua_tostring(L, index); *p; ++p) {
        if (std::strchr("?*+-()", *p) && ++items > MaxPatternItems)
            return true;
    }
    return false;
}

int guarded(lua_State *L)
{
    const Guard &guard = kGuards[lua_tointeger(L, lua_upvalueindex(GuardRow))];
    const int top = lua_gettop(L);
    if (top >= guard.fromArguments) {
        const bool every = guard.intArguments == kEveryArgument;
        for (int arg = 1; arg <= top; ++arg) {
            const bool asInt = every || (arg < 32 && (guard.intArguments & (1u << arg)));
            if (!asInt || !lua_isnumber(L, arg))
                continue;
            const lua_Number n = lua_tonumber(L, arg);
            if (n >= INT_MIN && n <= INT_MAX)
                continue;
            if (guard.beyond == Beyond::Refuse)
                return luaL_argerror(L, arg, LuaTexts::NumberOutOfRange);
            lua_pushnumber(L, n > 0 ? INT_MAX : INT_MIN);
            lua_replace(L, arg);
        }
    }
    const bool plain = guard.pattern == Pattern::UnlessPlain && lua_toboolean(L, 4);
    if (guard.pattern != Pattern::None && !plain && patternTooDeep(L, 2))
        return luaL_error(L, "%s", LuaTexts::PatternTooComplex);
    // Called in this frame, so its errors name the function as the script called it.
    return lua_tocfunction(L, lua_upvalueindex(Original))(L);
}

// Pushes the table a guard's function lives in.
void pushLibrary(lua_State *L, const char *library)
{
    if (library)
        lua_getfield(L, LUA_GLOBALSINDEX, library);
    else
        lua_pushvalue(L, LUA_GLOBALSINDEX);
}

void guardFunctions(lua_State *L)
{
    for (size_t row = 0; row < std::size(kGuards); ++row) {
        pushLibrary(L, kGuards[row].library);
        lua_getfield(L, -1, kGuards[row].name);
        if (!lua_iscfunction(L, -1)) {
            lua_pop(L, 2);
            continue;
        }
        lua_pushinteger(L, lua_Integer(row));
        lua_pushcclosure(L, guarded, 2);
        lua_setfield(L, -2, kGuards[row].name);
        lua_pop(L, 1);
    }
}

// unpack with its count in floating point: 5.1.5's int count overflows for unpack({}, 0, 2^31 - 1)
// and then writes past the end of the stack.
int safeUnpack(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const lua_Number first = std::trunc(luaL_optnumber(L, 2, 1));
    const lua_Number last = lua_isnoneornil(L, 3) ? lua_Number(lua_objlen(L, 1)) : std::trunc(luaL_checknumber(L, 3));
    if (!(first <= last))
        return 0;
    const lua_Number count = last - first + 1;
    if (count > LUAI_MAXCSTACK || !lua_checkstack(L, int(count)))
        return luaL_error(L, "%s", LuaTexts::TooManyToUnpack);
    for (int i = 0; i < int(count); ++i) {
        lua_pushnumber(L, first + i);
        lua_rawget(L, 1);
    }
    return int(count);
}

// math.random's generator: one per state, so no script sees what another drew or seeded.
// SplitMix64: small, and every seed gives a full-period sequence.
struct Random
{
    std::uint64_t state;

    double next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        z ^= z >> 31;
        return double(z >> 11) * 0x1.0p-53;
    }
};

// Every state starts from this, as the C library's generator starts from srand(1).
constexpr std::uint64_t kFirstSeed = 1;

Random &randomOf(lua_State *L)
{
    return *static_cast<Random *>(lua_touserdata(L, lua_upvalueindex(1)));
}

// math.random as Lua's own, with its bounds in floating point (5.1.5 computes u - l + 1 in int).
int random(lua_State *L)
{
    const lua_Number r = randomOf(L).next();
    switch (lua_gettop(L)) {
    case 0:
        lua_pushnumber(L, r);
        return 1;
    case 1: {
        const lua_Number upper = std::trunc(luaL_checknumber(L, 1));
        luaL_argcheck(L, 1 <= upper, 1, "interval is empty");
        lua_pushnumber(L, std::floor(r * upper) + 1);
        return 1;
    }
    case 2: {
        const lua_Number lower = std::trunc(luaL_checknumber(L, 1));
        const lua_Number upper = std::trunc(luaL_checknumber(L, 2));
        luaL_argcheck(L, lower <= upper, 2, "interval is empty");
        lua_pushnumber(L, std::floor(r * (upper - lower + 1)) + lower);
        return 1;
    }
    default:
        return luaL_error(L, "wrong number of arguments");
    }
}

int randomseed(lua_State *L)
{
    // As srand(int): the whole part seeds, and the same number always the same sequence.
    lua_Number seed = std::trunc(luaL_checknumber(L, 1));
    if (seed == 0)
        seed = 0; // -0 as 0
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    randomOf(L).state = bits;
    return 0;
}

void ownRandom(lua_State *L)
{
    lua_getfield(L, LUA_GLOBALSINDEX, "math");
    auto *generator = static_cast<Random *>(lua_newuserdata(L, sizeof(Random)));
    generator->state = kFirstSeed;
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, random, 1);
    lua_setfield(L, -3, "random");
    lua_pushcclosure(L, randomseed, 1);
    lua_setfield(L, -2, "randomseed");
    lua_pop(L, 1);
}

// A new thread starts its own count of instructions, so a coroutine shorter than its creator's
// count would never meet the hook: each coroutine calls it at every instruction instead.
void countEveryInstruction(lua_State *L, lua_State *coroutine)
{
    if (coroutine)
        lua_sethook(coroutine, lua_gethook(L), lua_gethookmask(L), 1);
}

int countedCreate(lua_State *L)
{
    const int results = lua_tocfunction(L, lua_upvalueindex(1))(L);
    countEveryInstruction(L, lua_tothread(L, -1));
    return results;
}

int countedWrap(lua_State *L)
{
    const int results = lua_tocfunction(L, lua_upvalueindex(1))(L);
    // The coroutine is the first upvalue of the function wrap made.
    if (lua_getupvalue(L, -1, 1)) {
        countEveryInstruction(L, lua_tothread(L, -1));
        lua_pop(L, 1);
    }
    return results;
}

void countCoroutines(lua_State *L)
{
    lua_getfield(L, LUA_GLOBALSINDEX, "coroutine");
    using Wrapper = std::pair<const char *, lua_CFunction>;
    for (const auto &[name, function] : {Wrapper{"create", countedCreate}, Wrapper{"wrap", countedWrap}}) {
        lua_getfield(L, -1, name);
        lua_pushcclosure(L, function, 1);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

} // namespace

void guardSandboxLibraries(lua_State *L)
{
    guardFunctions(L);
    lua_pushcfunction(L, safeUnpack);
    lua_setfield(L, LUA_GLOBALSINDEX, "unpack");
    ownRandom(L);
    countCoroutines(L);
}
