#include "lua/luaglobals.h"

#include "lua/luaengine.h"

#include <QByteArrayView>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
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
constexpr unsigned kOpSetList = 34;
constexpr char kChunkName[] = "=Mission.lua";
constexpr int kMaxDepth = 200;

// A compiled chunk's dump as lua_dump hands it over, a few bytes at a time.
class DumpBuffer
{
public:
    static int collect(lua_State *, const void *bytes, size_t size, void *buffer)
    {
        return static_cast<DumpBuffer *>(buffer)->append(static_cast<const char *>(bytes), size) ? 0 : 1;
    }

    const char *data() const { return m_bytes.get(); }
    size_t size() const { return m_size; }
    void clear() { m_size = 0; }

private:
    bool append(const char *from, size_t size)
    {
        if (size == 0)
            return true;
        if (size > m_capacity - m_size && !grow(size))
            return false;
        std::memcpy(m_bytes.get() + m_size, from, size);
        m_size += size;
        return true;
    }

    // Out of memory ends the dump with an error instead of an exception through Lua's C.
    bool grow(size_t size)
    {
        const size_t capacity = std::max({size_t(4096), 2 * m_capacity, m_size + size});
        std::unique_ptr<char[]> bytes(new (std::nothrow) char[capacity]);
        if (!bytes)
            return false;
        if (m_size > 0)
            std::memcpy(bytes.get(), m_bytes.get(), m_size);
        m_bytes = std::move(bytes);
        m_capacity = capacity;
        return true;
    }

    std::unique_ptr<char[]> m_bytes;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// Reads a dump in two steps: first its layout, where only offsets are kept, then
// the global uses in order, so that a name becomes bytes of its own only when
// its caller keeps it.
class DumpReader
{
public:
    explicit DumpReader(const DumpBuffer &dump)
        : m_data(reinterpret_cast<const uchar *>(dump.data())), m_size(dump.size())
    {
    }

    bool read()
    {
        if (m_size < 12 || std::memcmp(m_data, LUA_SIGNATURE, 4) != 0 || m_data[4] != 0x51)
            return false;
        m_littleEndian = m_data[6] == 1;
        m_intSize = m_data[7];
        m_sizeSize = m_data[8];
        m_numberSize = m_data[10];
        if (m_intSize > 8 || m_sizeSize > 8 || m_data[9] != 4 || m_numberSize > 16)
            return false;
        m_at = 12;
        return function(0);
    }

    // Calls use(name, line, set) for each use: each function's own uses in code order,
    // then those of the functions inside it.
    template<typename Use>
    void forEachUse(Use &&use) const
    {
        for (const Function &f : m_functions) {
            for (size_t pc = 0; pc < f.codeCount; ++pc) {
                const auto instruction = std::uint32_t(unsignedAt(f.code + 4 * pc, 4));
                const unsigned op = instruction & 0x3F;
                const size_t constant = instruction >> 14;
                // A SETLIST without a block number has it in the next word, which is no instruction.
                if (op == kOpSetList && ((instruction >> 14) & 0x1FF) == 0) {
                    ++pc;
                    continue;
                }
                if ((op != kOpGetGlobal && op != kOpSetGlobal) || constant >= f.constantCount)
                    continue;
                const Constant &name = m_constants[f.firstConstant + constant];
                if (name.at == kNotAString)
                    continue;
                const int line = pc < f.lineCount ? int(unsignedAt(f.lines + m_intSize * pc, m_intSize)) : 0;
                use(QByteArrayView(reinterpret_cast<const char *>(m_data) + name.at, qsizetype(name.size)), line,
                    op == kOpSetGlobal);
            }
        }
    }

private:
    static constexpr size_t kNotAString = ~size_t(0);

    struct Function
    {
        size_t code = 0; // offsets in the dump
        size_t codeCount = 0;
        size_t lines = 0;
        size_t lineCount = 0;
        size_t firstConstant = 0; // in m_constants
        size_t constantCount = 0;
    };

    struct Constant
    {
        size_t at = kNotAString; // a string's bytes in the dump, without the closing NUL
        size_t size = 0;
    };

    std::uint64_t unsignedAt(size_t at, size_t size) const
    {
        const uchar *bytes = m_data + at;
        switch (size) {
        case 4:
            return m_littleEndian ? qFromLittleEndian<quint32>(bytes) : qFromBigEndian<quint32>(bytes);
        case 8:
            return m_littleEndian ? qFromLittleEndian<quint64>(bytes) : qFromBigEndian<quint64>(bytes);
        default:
            break;
        }
        std::uint64_t value = 0;
        for (size_t i = 0; i < size; ++i)
            value |= std::uint64_t(bytes[m_littleEndian ? i : size - 1 - i]) << (8 * i);
        return value;
    }

    bool skip(size_t size)
    {
        if (size > m_size - m_at)
            return false;
        m_at += size;
        return true;
    }

    bool take(size_t size, std::uint64_t &value)
    {
        if (size > m_size - m_at)
            return false;
        value = unsignedAt(m_at, size);
        m_at += size;
        return true;
    }

    // A count bounded by what is left, so a damaged dump cannot make a loop run long.
    bool count(std::uint64_t &n) { return take(m_intSize, n) && n <= m_size; }

    bool string(Constant *out = nullptr)
    {
        std::uint64_t size = 0;
        if (!take(m_sizeSize, size) || size > m_size - m_at)
            return false;
        if (out) {
            out->at = m_at;
            out->size = size > 0 ? size - 1 : 0; // the dump counts the closing NUL
        }
        m_at += size;
        return true;
    }

    bool function(int depth)
    {
        if (depth > kMaxDepth || !string() || !skip(2 * m_intSize + 4))
            return false;
        // Its own uses come before those of the functions inside it, which the dump holds first.
        const size_t self = m_functions.size();
        m_functions.emplace_back();
        std::uint64_t n = 0;
        if (!count(n))
            return false;
        m_functions[self].code = m_at;
        m_functions[self].codeCount = n;
        if (!skip(4 * n) || !count(n))
            return false;
        m_functions[self].firstConstant = m_constants.size();
        m_functions[self].constantCount = n;
        for (std::uint64_t i = 0; i < n; ++i) {
            if (m_at == m_size)
                return false;
            Constant constant;
            bool ok = true;
            switch (m_data[m_at++]) {
            case LUA_TNIL:
                break;
            case LUA_TBOOLEAN:
                ok = skip(1);
                break;
            case LUA_TNUMBER:
                ok = skip(m_numberSize);
                break;
            case LUA_TSTRING:
                ok = string(&constant);
                break;
            default:
                return false;
            }
            if (!ok)
                return false;
            m_constants.push_back(constant);
        }
        if (!count(n))
            return false;
        for (std::uint64_t i = 0; i < n; ++i) {
            if (!function(depth + 1))
                return false;
        }
        if (!count(n))
            return false;
        m_functions[self].lines = m_at;
        m_functions[self].lineCount = n;
        if (!skip(m_intSize * n) || !count(n))
            return false;
        for (std::uint64_t i = 0; i < n; ++i) {
            if (!string() || !skip(2 * m_intSize))
                return false;
        }
        if (!count(n))
            return false;
        for (std::uint64_t i = 0; i < n; ++i) {
            if (!string())
                return false;
        }
        return true;
    }

    const uchar *m_data;
    size_t m_size;
    size_t m_at = 0;
    bool m_littleEndian = true;
    size_t m_intSize = 4;
    size_t m_sizeSize = 8;
    size_t m_numberSize = 8;
    std::vector<Function> m_functions; // in the order their uses are listed
    std::vector<Constant> m_constants;
};

// The dump of the chunk on top of L; empty when there is none.
DumpBuffer dumpOnTop(lua_State *L)
{
    DumpBuffer dump;
    if (lua_isfunction(L, -1) && !lua_iscfunction(L, -1) && lua_dump(L, DumpBuffer::collect, &dump) != 0)
        dump.clear();
    return dump;
}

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
    const DumpBuffer dump = dumpOnTop(L);
    DumpReader reader(dump);
    if (!reader.read())
        return false;
    QList<GlobalUse> read;
    reader.forEachUse([&read](QByteArrayView name, int line, bool set) {
        read.append(GlobalUse{name.toByteArray(), line, set});
    });
    uses = std::move(read);
    return true;
}

QList<GlobalUse> firstGlobalUses(const QList<GlobalUse> &uses, qsizetype maxBytes)
{
    // Each kept name's place in the list, reads and sets apart; the keys are the uses' own bytes.
    QHash<QByteArrayView, qsizetype> read;
    QHash<QByteArrayView, qsizetype> set;
    QList<GlobalUse> first;
    qsizetype bytes = 0;
    bool full = false;
    for (const GlobalUse &use : uses) {
        QHash<QByteArrayView, qsizetype> &seen = use.set ? set : read;
        const auto it = seen.constFind(use.name);
        if (it != seen.cend()) {
            // Once the budget is spent no name is added, but those kept still take earlier lines.
            GlobalUse &kept = first[*it];
            if (use.line > 0 && (kept.line == 0 || use.line < kept.line))
                kept.line = use.line;
            continue;
        }
        if (full)
            continue;
        bytes += use.name.size() + GlobalUseBytes;
        if (bytes > maxBytes) {
            full = true;
            continue;
        }
        seen.insert(use.name, first.size());
        first.append(use);
    }
    return first;
}
