#include "lua/luaengine.h"

#include "common/textencoding.h"
#include "lua/luaglobals.h"
#include "lua/luamessages.h"
#include "lua/luatexts.h"
#include "lua/sandbox.h"
#include "lua/sandboxlibrary.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

// Lua raises errors with longjmp: no function below that Lua may leave that way
// holds an object with a destructor while it calls Lua.

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kChunkName[] = "=Mission.lua";
constexpr char kMessagePrefix[] = "Mission.lua:";
constexpr int kHookEvery = 1000;
constexpr int kMaxCaptureDepth = 32;
constexpr int kMaxCapturedValues = 100000;
// Of an error's text, what is shown; the rest is cut and marked.
constexpr size_t kMaxMessageBytes = 4096;

enum class Refusal { None, Memory, Instructions, Time };

// The state's own bookkeeping, reached from Lua through the allocator's user data.
struct Sandbox
{
    LuaLimits limits;
    size_t used = 0;
    long executed = 0;
    bool timed = false;
    Clock::time_point deadline;
    Refusal refusal = Refusal::None;
    int errorLine = 0;
    MissionRun *run = nullptr;
    // What is left of MissionRun::maxResultBytes for the values the run gives back.
    qsizetype resultBudget = MissionRun::maxResultBytes;
    // When the hook next looks at the clock.
    long nextClockCheck = kHookEvery;
    // Its messages are read as the script's own text is.
    const QByteArray *script = nullptr;
    std::optional<TextEncoding> encoding;
    // Every AIM_AddMission call, and the line of the first whose table was not kept.
    qint64 missionCalls = 0;
    int firstUnkeptLine = 0;
};

// A unique address: the error object of a limit the hook enforces.
char limitSentinel;

Sandbox *sandboxOf(lua_State *L)
{
    void *data = nullptr;
    lua_getallocf(L, &data);
    return static_cast<Sandbox *>(data);
}

bool pastDeadline(Sandbox *box)
{
    return box->timed && Clock::now() > box->deadline;
}

void *allocate(void *data, void *block, size_t oldSize, size_t newSize)
{
    auto *box = static_cast<Sandbox *>(data);
    if (newSize == 0) {
        std::free(block);
        box->used -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize) {
        if (box->used - oldSize + newSize > box->limits.memoryBytes) {
            box->refusal = Refusal::Memory;
            return nullptr;
        }
        // Copying long strings costs time but few instructions: the clock stops it here.
        if (pastDeadline(box)) {
            box->refusal = Refusal::Time;
            return nullptr;
        }
    }
    void *moved = std::realloc(block, newSize);
    if (moved)
        box->used = box->used - oldSize + newSize;
    return moved;
}

// Called every kHookEvery instructions of the main thread and at every instruction of a
// coroutine (see guardSandboxLibraries): all of them count against the one budget.
void countHook(lua_State *L, lua_Debug *)
{
    Sandbox *box = sandboxOf(L);
    if (box->refusal != Refusal::Instructions && box->refusal != Refusal::Time) {
        box->executed += lua_gethookcount(L);
        if (box->executed > box->limits.instructions) {
            box->refusal = Refusal::Instructions;
        } else if (box->executed >= box->nextClockCheck) {
            // The clock costs more than an instruction: it is read about every kHookEvery of them.
            box->nextClockCheck = box->executed + kHookEvery;
            if (pastDeadline(box))
                box->refusal = Refusal::Time;
        }
        if (box->refusal != Refusal::Instructions && box->refusal != Refusal::Time)
            return;
    }
    // From now on every instruction fails, so a pcall in the script cannot carry on.
    lua_sethook(L, countHook, LUA_MASKCOUNT, 1);
    lua_pushlightuserdata(L, &limitSentinel);
    lua_error(L);
}

// Notes the line of the innermost function of the script where an error was raised.
int errorHandler(lua_State *L)
{
    lua_Debug ar;
    for (int level = 0; lua_getstack(L, level, &ar); ++level) {
        lua_getinfo(L, "Sl", &ar);
        if (ar.currentline > 0 && std::strcmp(ar.source, kChunkName) == 0) {
            sandboxOf(L)->errorLine = ar.currentline;
            break;
        }
    }
    return 1;
}

bool isPrecompiled(const char *bytes, size_t size)
{
    // Lua's loader takes any chunk that starts with the signature's first byte as binary.
    return size > 0 && bytes[0] == LUA_SIGNATURE[0];
}

// Hands Lua the script as its file loader reads a file: a first line starting with "#" (a
// shebang) is skipped, its line end kept so that the lines keep their numbers.
struct ScriptReader
{
    const char *bytes;
    size_t size;
    bool lineEndFirst;
};

const char *readScript(lua_State *, void *data, size_t *size)
{
    auto *reader = static_cast<ScriptReader *>(data);
    if (reader->lineEndFirst) {
        reader->lineEndFirst = false;
        *size = 1;
        return "\n";
    }
    *size = reader->size;
    reader->size = 0;
    return reader->bytes;
}

int loadScript(lua_State *L, const QByteArray &script)
{
    ScriptReader reader{script.constData(), size_t(script.size()), false};
    if (reader.size > 0 && reader.bytes[0] == '#') {
        const auto *end = static_cast<const char *>(std::memchr(reader.bytes, '\n', reader.size));
        const size_t skipped = end ? size_t(end - reader.bytes) + 1 : reader.size;
        reader = {reader.bytes + skipped, reader.size - skipped, true};
    }
    return lua_load(L, readScript, &reader, kChunkName);
}

int refusePrecompiled(lua_State *L)
{
    lua_pushnil(L);
    lua_pushstring(L, LuaTexts::Precompiled);
    return 2;
}

// Leaves the loaded function, or nil and the message, as Lua's own loadstring does.
int loadChecked(lua_State *L, const char *bytes, size_t size, const char *chunkName)
{
    if (isPrecompiled(bytes, size))
        return refusePrecompiled(L);
    if (luaL_loadbuffer(L, bytes, size, chunkName) == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int safeLoadstring(lua_State *L)
{
    size_t size = 0;
    const char *bytes = luaL_checklstring(L, 1, &size);
    const char *chunkName = luaL_optstring(L, 2, bytes);
    return loadChecked(L, bytes, size, chunkName);
}

int safeLoad(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char *chunkName = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 2);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1) || (lua_isstring(L, -1) && lua_objlen(L, -1) == 0)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1))
            return luaL_error(L, "reader function must return a string");
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    size_t size = 0;
    const char *bytes = lua_tolstring(L, -1, &size);
    return loadChecked(L, bytes, size, chunkName);
}

void openLibrary(lua_State *L, lua_CFunction open, const char *name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

void setField(lua_State *L, int table, const char *name, lua_CFunction function)
{
    if (function)
        lua_pushcfunction(L, function);
    else
        lua_pushnil(L);
    lua_setfield(L, table, name);
}

// print as Lua's own, into the run's output instead of a console.
int capturePrint(lua_State *L)
{
    QByteArray &output = sandboxOf(L)->run->output;
    const int count = lua_gettop(L);
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t size = 0;
        const char *text = lua_tolstring(L, -1, &size);
        if (!text)
            return luaL_error(L, LUA_QL("tostring") " must return a string to " LUA_QL("print"));
        // Appending allocates outside Lua's accounting: only within the bound.
        const qsizetype room = MissionRun::maxOutputBytes - output.size();
        if (room > 0) {
            if (i > 1)
                output.append('\t');
            output.append(text, qMin(qsizetype(size), qMax<qsizetype>(0, room - 1)));
        }
        lua_pop(L, 1);
    }
    if (output.size() < MissionRun::maxOutputBytes)
        output.append('\n');
    return 0;
}

// Only libraries that cannot reach outside are opened at all (io, os, debug and
// package never are), and of those the functions that could are taken out.
void openSandbox(lua_State *L)
{
    openLibrary(L, luaopen_base, "");
    openLibrary(L, luaopen_table, LUA_TABLIBNAME);
    openLibrary(L, luaopen_string, LUA_STRLIBNAME);
    openLibrary(L, luaopen_math, LUA_MATHLIBNAME);

    for (const char *name : {"dofile", "loadfile", "collectgarbage", "gcinfo", "newproxy"})
        setField(L, LUA_GLOBALSINDEX, name, nullptr);
    setField(L, LUA_GLOBALSINDEX, "loadstring", safeLoadstring);
    setField(L, LUA_GLOBALSINDEX, "load", safeLoad);
    setField(L, LUA_GLOBALSINDEX, "print", capturePrint);

    lua_getglobal(L, LUA_STRLIBNAME);
    setField(L, lua_gettop(L), "dump", nullptr);
    lua_pop(L, 1);
    guardSandboxLibraries(L);
}

TextEncoding encodingOf(Sandbox &box)
{
    if (!box.encoding)
        box.encoding = box.script ? decideEncoding(*box.script) : TextEncoding::Utf8;
    return *box.encoding;
}

// The length of the "Mission.lua:12: " in front of a message, and its line; 0 when there is none.
size_t positionPrefix(const char *bytes, size_t size, int &line)
{
    const size_t prefix = sizeof kMessagePrefix - 1;
    if (size <= prefix || std::memcmp(bytes, kMessagePrefix, prefix) != 0)
        return 0;
    size_t at = prefix;
    int number = 0;
    while (at < size && bytes[at] >= '0' && bytes[at] <= '9' && number < 100000000)
        number = number * 10 + (bytes[at++] - '0');
    if (at == prefix || at + 1 >= size || bytes[at] != ':' || bytes[at + 1] != ' ')
        return 0;
    line = number;
    return at + 2;
}

// Where a message longer than kMaxMessageBytes is cut: never inside a UTF-8 sequence.
size_t cutPoint(const char *bytes, TextEncoding encoding)
{
    size_t at = kMaxMessageBytes;
    auto continues = [&] { return (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80; };
    for (int back = 0; encoding == TextEncoding::Utf8 && back < 3 && continues(); ++back)
        --at;
    return at;
}

// Lua's "Mission.lua:12: message" as line 12 and the message. An error passed on (through
// coroutine.wrap, or error(e) of a caught e) gets a position in front at each pass: the
// innermost says where it happened.
LuaError errorFromMessage(Sandbox &box, LuaError::Kind kind, const char *bytes, size_t size)
{
    LuaError error{kind, box.errorLine, QString()};
    int line = 0;
    while (const size_t taken = positionPrefix(bytes, size, line)) {
        error.line = line;
        bytes += taken;
        size -= taken;
    }
    const TextEncoding encoding = encodingOf(box);
    const bool cut = size > kMaxMessageBytes;
    if (cut)
        size = cutPoint(bytes, encoding);
    error.message = polishLuaMessage(decodeText(QByteArray::fromRawData(bytes, qsizetype(size)), encoding));
    if (cut)
        error.message += QChar(0x2026);
    return error;
}

LuaError limitError(const Sandbox &box)
{
    switch (box.refusal) {
    case Refusal::Instructions:
        return {LuaError::Kind::InstructionLimit, box.errorLine, LuaTexts::InstructionLimit.arg(box.limits.instructions)};
    case Refusal::Time:
        return {LuaError::Kind::TimeLimit, box.errorLine, LuaTexts::TimeLimit.arg(box.limits.seconds)};
    case Refusal::Memory:
    case Refusal::None:
        break;
    }
    return {LuaError::Kind::MemoryLimit, box.errorLine, LuaTexts::MemoryLimit.arg(box.limits.memoryBytes >> 20)};
}

} // namespace

std::optional<LuaError> refuseBeforeLoading(const QByteArray &script, const LuaLimits &limits)
{
    if (script.size() > limits.maxScriptBytes)
        return LuaError{LuaError::Kind::TooLarge, 0,
                        LuaTexts::TooLarge.arg(script.size() >> 20).arg(limits.maxScriptBytes >> 20)};
    if (isPrecompiled(script.constData(), size_t(script.size())))
        return LuaError{LuaError::Kind::Precompiled, 1, QString::fromUtf8(LuaTexts::Precompiled)};
    return std::nullopt;
}

namespace {

// Puts what the error object's __tostring gives in its place on the top; false when it has
// none, fails or gives no text. Runs the script's code under its limits, and may leave by
// longjmp when the state's memory runs out: no C++ object may wait on the way.
bool replaceByItsText(lua_State *L)
{
    if (!luaL_getmetafield(L, -1, "__tostring"))
        return false;
    lua_pushvalue(L, -2);
    if (lua_pcall(L, 1, 1, 0) != 0 || !lua_isstring(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_tostring(L, -1);
    lua_replace(L, -2);
    return true;
}

QString errorObjectText(int type)
{
    switch (type) {
    case LUA_TNIL:
    case LUA_TNONE:
        return LuaTexts::ErrorWithoutText;
    case LUA_TBOOLEAN:
        return LuaTexts::ErrorObject.arg(LuaTexts::TypeBoolean);
    case LUA_TFUNCTION:
        return LuaTexts::ErrorObject.arg(LuaTexts::TypeFunction);
    case LUA_TTHREAD:
        return LuaTexts::ErrorObject.arg(LuaTexts::TypeThread);
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
        return LuaTexts::ErrorObject.arg(LuaTexts::TypeUserdata);
    default:
        return LuaTexts::ErrorObject.arg(LuaTexts::TypeTable);
    }
}

// The error of a failed load or call, from the error object on the stack's top. Inside a
// run an object's __tostring may give its text; elsewhere no script code runs.
LuaError errorOnTop(lua_State *L, int status, LuaError::Kind kind, bool inRun = false)
{
    Sandbox &box = *sandboxOf(L);
    if (status == LUA_ERRMEM || lua_touserdata(L, -1) == &limitSentinel)
        return limitError(box);
    const int type = lua_type(L, -1);
    const Refusal before = box.refusal;
    const bool text = type == LUA_TSTRING || (inRun && type == LUA_TTABLE && replaceByItsText(L));
    // Its __tostring ran into one of the script's limits.
    if (box.refusal != before)
        return limitError(box);
    if (text) {
        size_t size = 0;
        const char *bytes = lua_tolstring(L, -1, &size);
        return errorFromMessage(box, kind, bytes, size);
    }
    if (type == LUA_TNUMBER) {
        const QByteArray number = QByteArray::number(double(lua_tonumber(L, -1)), 'g', 14);
        return errorFromMessage(box, kind, number.constData(), size_t(number.size()));
    }
    return {kind, box.errorLine, errorObjectText(type)};
}

struct StateCloser
{
    void operator()(lua_State *L) const { lua_close(L); }
};

// Converts the table at index into plain values; false when it is nested too
// deep (a table that holds itself) or holds too much (values, or bytes beyond
// the run's result budget).
bool captureTable(lua_State *L, int index, int depth, int &budget, LuaTable &out);

// The bytes of a string as the run gives them back: long ones cut and marked.
QByteArray boundedBytes(const char *bytes, size_t size)
{
    if (qsizetype(size) <= MissionRun::maxStringBytes)
        return QByteArray(bytes, qsizetype(size));
    return QByteArray(bytes, MissionRun::maxStringBytes) + "\xe2\x80\xa6";
}

// A key as the run gives it back: the bounded bytes read as UTF-8.
QString boundedKey(const char *bytes, size_t size)
{
    if (qsizetype(size) <= MissionRun::maxStringBytes)
        return QString::fromUtf8(bytes, qsizetype(size));
    return QString::fromUtf8(boundedBytes(bytes, size));
}

// Takes size bytes of the run's result budget; false when it is spent.
bool spend(lua_State *L, qsizetype size)
{
    Sandbox *box = sandboxOf(L);
    box->resultBudget -= size + 16;
    return box->resultBudget >= 0;
}

bool captureValue(lua_State *L, int index, int depth, int &budget, QVariant &out)
{
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
        out = bool(lua_toboolean(L, index));
        return true;
    case LUA_TNUMBER:
        out = double(lua_tonumber(L, index));
        return true;
    case LUA_TSTRING: {
        size_t size = 0;
        const char *bytes = lua_tolstring(L, index, &size);
        const QByteArray value = boundedBytes(bytes, size);
        if (!spend(L, value.size()))
            return false;
        out = value;
        return true;
    }
    case LUA_TTABLE: {
        LuaTable table;
        if (!captureTable(L, index, depth + 1, budget, table))
            return false;
        out = table;
        return true;
    }
    default:
        return true;
    }
}

bool captureTable(lua_State *L, int index, int depth, int &budget, LuaTable &out)
{
    if (depth > kMaxCaptureDepth)
        return false;
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    // Only reads: lua_next and the to-functions on strings and numbers allocate nothing.
    lua_pushnil(L);
    while (lua_next(L, index)) {
        if (--budget < 0) {
            lua_pop(L, 2);
            return false;
        }
        QString key;
        if (lua_type(L, -2) == LUA_TSTRING) {
            size_t size = 0;
            const char *bytes = lua_tolstring(L, -2, &size);
            key = boundedKey(bytes, size);
        } else if (lua_type(L, -2) == LUA_TNUMBER) {
            key = QString::number(double(lua_tonumber(L, -2)), 'g', 17);
        }
        QVariant value;
        if (!spend(L, key.size() * 2) || !captureValue(L, -1, depth, budget, value)) {
            lua_pop(L, 2);
            return false;
        }
        if (!key.isEmpty() && value.isValid())
            out.insert(key, value);
        lua_pop(L, 1);
    }
    return true;
}

bool captureInto(lua_State *L, MissionRun &run)
{
    int budget = kMaxCapturedValues;
    LuaTable table;
    if (!captureTable(L, 1, 0, budget, table))
        return false;
    lua_Debug ar;
    int line = 0;
    if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "l", &ar))
        line = ar.currentline;
    run.missions.append(table);
    run.missionLines.append(line);
    return true;
}

int callerLine(lua_State *L);

// The game's AIM_AddMission, replaced by one that keeps what it is given: every call is
// counted, the tables past MissionRun::maxMissions are not kept.
int captureMission(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    Sandbox &box = *sandboxOf(L);
    if (++box.missionCalls > MissionRun::maxMissions) {
        if (box.firstUnkeptLine == 0)
            box.firstUnkeptLine = callerLine(L);
        return 0;
    }
    // Room for the nested traversal, made before any C++ object exists.
    luaL_checkstack(L, 2 * kMaxCaptureDepth + 8, "AIM_AddMission");
    if (!captureInto(L, *sandboxOf(L)->run))
        return luaL_error(L, "%s", sandboxOf(L)->resultBudget < 0 ? LuaTexts::ResultTooLarge : LuaTexts::TableTooDeep);
    return 0;
}

// NewMission is kept out of the globals table, so that every assignment of it
// passes the globals' metamethods and its new table gets the field recorder.
constexpr char kNewMissionKey[] = "grimwake.NewMission";
constexpr char kFieldRecorderKey[] = "grimwake.fieldRecorder";

int callerLine(lua_State *L)
{
    lua_Debug ar;
    if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "l", &ar) && ar.currentline > 0)
        return ar.currentline;
    return 0;
}

bool isNewMissionName(lua_State *L, int index)
{
    return lua_type(L, index) == LUA_TSTRING && std::strcmp(lua_tostring(L, index), "NewMission") == 0;
}

// __newindex of the NewMission table: sets the field and notes the line of its first assignment.
int recordField(lua_State *L)
{
    // The metatable is the script's to reach (getmetatable): it may pass anything here.
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 3);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, kNewMissionKey);
    const bool current = lua_rawequal(L, 1, -1);
    lua_pop(L, 1);
    const int type = lua_type(L, 2);
    const int line = callerLine(L);
    if (!current || line <= 0 || (type != LUA_TSTRING && type != LUA_TNUMBER))
        return 0;
    // The key as the captured table names it.
    size_t size = 0;
    const char *bytes = type == LUA_TSTRING ? lua_tolstring(L, 2, &size) : nullptr;
    const double number = type == LUA_TNUMBER ? double(lua_tonumber(L, 2)) : 0.0;
    MissionRun &run = *sandboxOf(L)->run;
    bool kept = false;
    {
        // Gone before luaL_error jumps out of this function.
        const QString key = bytes ? boundedKey(bytes, size) : QString::number(number, 'g', 17);
        kept = run.fieldLines.contains(key) || spend(L, key.size() * 2);
        if (kept)
            run.fieldLines.insert(key, line);
    }
    if (!kept)
        return luaL_error(L, "%s", LuaTexts::ResultTooLarge);
    return 0;
}

int setGlobal(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 3);
    if (!isNewMissionName(L, 2)) {
        lua_rawset(L, 1);
        return 0;
    }
    if (lua_istable(L, 3) && !lua_getmetatable(L, 3)) {
        lua_getfield(L, LUA_REGISTRYINDEX, kFieldRecorderKey);
        lua_setmetatable(L, 3);
    }
    lua_settop(L, 3);
    lua_setfield(L, LUA_REGISTRYINDEX, kNewMissionKey);
    MissionRun &run = *sandboxOf(L)->run;
    run.newMissionLine = callerLine(L);
    run.fieldLines.clear();
    return 0;
}

int getGlobal(lua_State *L)
{
    if (!isNewMissionName(L, 2))
        return 0;
    lua_getfield(L, LUA_REGISTRYINDEX, kNewMissionKey);
    return 1;
}

void watchNewMission(lua_State *L)
{
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, recordField);
    lua_setfield(L, -2, "__newindex");
    lua_setfield(L, LUA_REGISTRYINDEX, kFieldRecorderKey);
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, setGlobal);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, getGlobal);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, LUA_GLOBALSINDEX);
}

struct Mission
{
    const QByteArray *script;
    int number;
    std::optional<LuaError> *error;
};

// The names come from the compile that runs the script, so the editor never compiles it again for them.
void noteGlobals(lua_State *L, MissionRun &run)
{
    QList<GlobalUse> uses;
    if (loadedChunkGlobals(L, uses))
        run.globals = firstGlobalUses(uses, MissionRun::maxGlobalBytes);
}

void noteFailure(lua_State *L, int status, Mission &mission)
{
    *mission.error = errorOnTop(L, status, LuaError::Kind::Runtime, true);
}

// Looks LoadMission up and calls it with AIM_AddMission in place. Protected, as the script's
// own code: the globals' metamethods, and the globals table itself (setfenv(0, t)), are the
// script's to change.
int callLoadMission(lua_State *L)
{
    const lua_Integer number = lua_tointeger(L, 1);
    MissionRun &run = *sandboxOf(L)->run;
    lua_getglobal(L, "LoadMission");
    if (!lua_isfunction(L, -1))
        return 0;
    run.hasLoadMission = true;
    lua_pushcfunction(L, captureMission);
    lua_setglobal(L, "AIM_AddMission");
    lua_pushinteger(L, number);
    lua_call(L, 1, 0);
    return 0;
}

// Runs in protected mode, so running out of memory anywhere ends here and never aborts.
int driveMission(lua_State *L)
{
    auto &mission = *static_cast<Mission *>(lua_touserdata(L, 1));
    Sandbox &box = *sandboxOf(L);
    openSandbox(L);
    watchNewMission(L);
    lua_pushcfunction(L, errorHandler);
    const int handler = lua_gettop(L);

    int status = loadScript(L, *mission.script);
    if (status != 0) {
        *mission.error = errorOnTop(L, status, LuaError::Kind::Syntax);
        return 0;
    }
    noteGlobals(L, *box.run);
    box.timed = true;
    box.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(box.limits.seconds));
    lua_sethook(L, countHook, LUA_MASKCOUNT, kHookEvery);
    status = lua_pcall(L, 0, 0, handler);
    if (status != 0) {
        noteFailure(L, status, mission);
        return 0;
    }
    lua_pushcfunction(L, callLoadMission);
    lua_pushinteger(L, mission.number);
    status = lua_pcall(L, 1, 0, handler);
    if (status != 0)
        noteFailure(L, status, mission);
    return 0;
}

// A finding of its own, or beside the error the script ended with.
void noteUnkeptMissions(const Sandbox &box, MissionRun &run)
{
    const QString unkept = LuaTexts::TooManyMissions.arg(box.missionCalls).arg(MissionRun::maxMissions);
    if (run.error)
        run.error->message += QStringLiteral("; ") + unkept;
    else
        run.error = LuaError{LuaError::Kind::Runtime, box.firstUnkeptLine, unkept};
}

} // namespace

std::optional<LuaError> checkLuaSyntax(const QByteArray &script, const LuaLimits &limits)
{
    if (auto refused = refuseBeforeLoading(script, limits))
        return refused;
    Sandbox box;
    box.limits = limits;
    box.script = &script;
    const std::unique_ptr<lua_State, StateCloser> state(lua_newstate(allocate, &box));
    if (!state)
        return limitError(box);
    lua_State *L = state.get();
    const int status = loadScript(L, script);
    if (status == 0)
        return std::nullopt;
    return errorOnTop(L, status, LuaError::Kind::Syntax);
}

MissionRun runInSandbox(const QByteArray &script, int missionNumber, const LuaLimits &limits)
{
    MissionRun run;
    if ((run.error = refuseBeforeLoading(script, limits)))
        return run;
    Sandbox box;
    box.limits = limits;
    box.run = &run;
    box.script = &script;
    const std::unique_ptr<lua_State, StateCloser> state(lua_newstate(allocate, &box));
    if (!state) {
        run.error = limitError(box);
        return run;
    }
    Mission mission{&script, missionNumber, &run.error};
    if (const int status = lua_cpcall(state.get(), driveMission, &mission); status != 0)
        run.error = errorOnTop(state.get(), status, LuaError::Kind::Runtime);
    if (box.missionCalls > MissionRun::maxMissions)
        noteUnkeptMissions(box, run);
    return run;
}

namespace {

int listGlobals(lua_State *L)
{
    auto &names = *static_cast<QStringList *>(lua_touserdata(L, 1));
    openSandbox(L);
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX)) {
        if (lua_type(L, -2) == LUA_TSTRING)
            names.append(QString::fromUtf8(lua_tostring(L, -2)));
        lua_pop(L, 1);
    }
    return 0;
}

} // namespace

QStringList sandboxGlobalNames()
{
    Sandbox box;
    QStringList names{QStringLiteral("AIM_AddMission")};
    const std::unique_ptr<lua_State, StateCloser> state(lua_newstate(allocate, &box));
    if (state)
        lua_cpcall(state.get(), listGlobals, &names);
    return names;
}
