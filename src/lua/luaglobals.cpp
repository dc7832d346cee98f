#include "lua/luaglobals.h"

#include "lua/luaengine.h"

#include <QSet>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// Lua 5.1 keeps its opcodes private, but its dump of a compiled chunk has a
// small fixed layout: a header that gives the sizes of its numbers, then each
// function as code, constants, nested functions and debug information.

namespace {

constexpr unsigned kOpGetGlobal = 5;
constexpr unsigned kOpSetGlobal = 7;
constexpr char kChunkName[] = "=Mission.lua";

int collectDump(lua_State *, const void *bytes, size_t size, void *out)
{
    static_cast<std::string *>(out)->append(static_cast<const char *>(bytes), size);
    return 0;
}

class DumpReader
{
public:
    explicit DumpReader(const std::string &dump) : m_data(dump) {}

    bool read(QList<GlobalUse> &uses)
    {
        if (m_data.size() < 12 || m_data.compare(0, 4, LUA_SIGNATURE) != 0 || m_data[4] != 0x51)
            return false;
        m_littleEndian = m_data[6] == 1;
        m_intSize = size_t(m_data[7]);
        m_sizeSize = size_t(m_data[8]);
        m_instructionSize = size_t(m_data[9]);
        m_numberSize = size_t(m_data[10]);
        if (m_intSize > 8 || m_sizeSize > 8 || m_instructionSize != 4 || m_numberSize > 16)
            return false;
        m_at = 12;
        return function(uses, 0);
    }

private:
    bool take(size_t size, std::uint64_t *value = nullptr)
    {
        if (size > m_data.size() - m_at)
            return false;
        if (value) {
            *value = 0;
            for (size_t i = 0; i < size; ++i) {
                const auto byte = std::uint64_t(static_cast<unsigned char>(m_data[m_at + (m_littleEndian ? i : size - 1 - i)]));
                *value |= byte << (8 * i);
            }
        }
        m_at += size;
        return true;
    }

    bool count(std::uint64_t &n)
    {
        // A count bounded by what is left, so a damaged dump cannot make a loop run long.
        return take(m_intSize, &n) && n <= m_data.size();
    }

    bool string(std::string *out = nullptr)
    {
        std::uint64_t size = 0;
        if (!take(m_sizeSize, &size) || size > m_data.size() - m_at)
            return false;
        if (out && size > 0)
            out->assign(m_data, m_at, size - 1); // the dump counts the closing NUL
        m_at += size;
        return true;
    }

    bool function(QList<GlobalUse> &uses, int depth)
    {
        if (depth > 200 || !string() || !take(m_intSize) || !take(m_intSize) || !take(4))
            return false;
        std::uint64_t n = 0;
        if (!count(n))
            return false;
        std::vector<std::uint32_t> code(n);
        for (auto &instruction : code) {
            std::uint64_t value = 0;
            if (!take(4, &value))
                return false;
            instruction = std::uint32_t(value);
        }
        if (!count(n))
            return false;
        std::vector<std::string> constants(n);
        std::vector<bool> isString(n, false);
        for (size_t i = 0; i < n; ++i) {
            std::uint64_t type = 0;
            if (!take(1, &type))
                return false;
            bool ok = true;
            switch (type) {
            case LUA_TNIL:
                break;
            case LUA_TBOOLEAN:
                ok = take(1);
                break;
            case LUA_TNUMBER:
                ok = take(m_numberSize);
                break;
            case LUA_TSTRING:
                ok = string(&constants[i]);
                isString[i] = true;
                break;
            default:
                return false;
            }
            if (!ok)
                return false;
        }
        std::uint64_t functions = 0;
        if (!count(functions))
            return false;
        QList<GlobalUse> nested;
        for (std::uint64_t i = 0; i < functions; ++i) {
            if (!function(nested, depth + 1))
                return false;
        }
        std::uint64_t lines = 0;
        if (!count(lines))
            return false;
        std::vector<int> lineOf(lines);
        for (auto &line : lineOf) {
            std::uint64_t value = 0;
            if (!take(m_intSize, &value))
                return false;
            line = int(value);
        }
        std::uint64_t locals = 0;
        if (!count(locals))
            return false;
        for (std::uint64_t i = 0; i < locals; ++i) {
            if (!string() || !take(m_intSize) || !take(m_intSize))
                return false;
        }
        std::uint64_t upvalues = 0;
        if (!count(upvalues))
            return false;
        for (std::uint64_t i = 0; i < upvalues; ++i) {
            if (!string())
                return false;
        }
        for (size_t pc = 0; pc < code.size(); ++pc) {
            const unsigned op = code[pc] & 0x3F;
            const size_t constant = code[pc] >> 14;
            if ((op == kOpGetGlobal || op == kOpSetGlobal) && constant < constants.size() && isString[constant]) {
                const std::string &name = constants[constant];
                uses.append(GlobalUse{QByteArray(name.data(), qsizetype(name.size())),
                                      pc < lineOf.size() ? lineOf[pc] : 0, op == kOpSetGlobal});
            }
        }
        uses.append(nested);
        return true;
    }

    const std::string &m_data;
    size_t m_at = 0;
    bool m_littleEndian = true;
    size_t m_intSize = 4;
    size_t m_sizeSize = 8;
    size_t m_instructionSize = 4;
    size_t m_numberSize = 8;
};

struct StateCloser
{
    void operator()(lua_State *L) const { lua_close(L); }
};

} // namespace

QList<GlobalUse> scriptGlobals(const QByteArray &script)
{
    // A binary chunk is never loaded; the sandbox reports it.
    if (script.isEmpty() || script[0] == LUA_SIGNATURE[0] || script.size() > LuaLimits().maxScriptBytes)
        return {};
    const std::unique_ptr<lua_State, StateCloser> state(luaL_newstate());
    if (!state)
        return {};
    lua_State *L = state.get();
    if (luaL_loadbuffer(L, script.constData(), size_t(script.size()), kChunkName) != 0)
        return {};
    QList<GlobalUse> uses;
    if (!loadedChunkGlobals(L, uses))
        return {};
    return uses;
}

bool loadedChunkGlobals(lua_State *L, QList<GlobalUse> &uses)
{
    if (!lua_isfunction(L, -1) || lua_iscfunction(L, -1))
        return false;
    std::string dump;
    if (lua_dump(L, collectDump, &dump) != 0)
        return false;
    QList<GlobalUse> read;
    if (!DumpReader(dump).read(read))
        return false;
    uses = std::move(read);
    return true;
}

QList<GlobalUse> firstGlobalUses(const QList<GlobalUse> &uses, qsizetype maxBytes)
{
    QList<GlobalUse> first;
    QSet<QByteArray> read;
    QSet<QByteArray> set;
    qsizetype bytes = 0;
    for (const GlobalUse &use : uses) {
        QSet<QByteArray> &seen = use.set ? set : read;
        if (seen.contains(use.name))
            continue;
        bytes += use.name.size() + GlobalUseBytes;
        if (bytes > maxBytes)
            break;
        seen.insert(use.name);
        first.append(use);
    }
    return first;
}
