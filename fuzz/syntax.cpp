// The syntax check that runs while a script is typed, on any bytes: Lua's parser in our
// sandbox's state, its message put into Polish.
#include "fuzzing.h"

#include "lua/luaengine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray script = fuzzBytes(data, size);
    LuaLimits limits;
    limits.memoryBytes = 16 * 1024 * 1024;
    const std::optional<LuaError> error = checkLuaSyntax(script, limits);
    if (!error)
        return 0;
    FUZZ_CHECK(!error->message.isEmpty());
    FUZZ_CHECK(error->line >= 0 && error->line <= script.count('\n') + script.count('\r') + 1);
    FUZZ_CHECK(error->kind == LuaError::Kind::Syntax || error->kind == LuaError::Kind::Precompiled
               || error->kind == LuaError::Kind::MemoryLimit);
    // A second look gives the same answer: the check keeps no state between scripts.
    const std::optional<LuaError> again = checkLuaSyntax(script, limits);
    FUZZ_CHECK(again && again->kind == error->kind && again->line == error->line && again->message == error->message);
    return 0;
}
