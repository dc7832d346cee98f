#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The game's language inside the editor: Lua 5.1 behind this one interface, so
// nothing else includes Lua's headers.

// Why a script did not load or run.
struct LuaError
{
    enum class Kind {
        Syntax,           // the parser refused it
        Runtime,          // it raised an error while running
        Precompiled,      // a binary chunk: never loaded
        TooLarge,         // larger than LuaLimits::maxScriptBytes: never loaded
        MemoryLimit,      // it wanted more than LuaLimits::memoryBytes
        InstructionLimit, // it ran more than LuaLimits::instructions
        TimeLimit,        // it ran longer than LuaLimits::seconds
        Aborted,          // the checker process ended under it (a crash, a ceiling of the system)
        Unavailable,      // the checker process could not be started
        Cancelled,        // the one who asked no longer wants it
    };

    Kind kind = Kind::Syntax;
    int line = 0;    // the script's line (from 1), 0 when none is known
    QString message; // Lua's own message without the "chunk:line:" in front, or ours
};

struct LuaLimits
{
    qsizetype maxScriptBytes = 16 * 1024 * 1024;
    size_t memoryBytes = 64 * 1024 * 1024;
    long instructions = 10'000'000;
    // Wall clock for one script, closing its state included: past it the checker process is killed.
    double seconds = 5.0;
};

// Parses the script without running it.
std::optional<LuaError> checkLuaSyntax(const QByteArray &script, const LuaLimits &limits = {});

// A captured Lua value as plain Qt data (strings longer than
// MissionRun::maxStringBytes cut and ended with "…"): a number is a double, a string is a
// QByteArray (the script's bytes, in whatever encoding), a boolean is a bool,
// and a table is a QVariantMap whose keys are the string keys as UTF-8 text and
// the number keys as their decimal text ("1", "2.5"). Functions and other
// values that only live in Lua are left out.
using LuaTable = QVariantMap;

// A global name that a script reads or sets, as Lua compiles it: every
// GETGLOBAL and SETGLOBAL of the chunk and of the functions inside it.
struct GlobalUse
{
    QByteArray name; // the script's bytes
    int line = 0;    // the script's line (from 1)
    bool set = false;
};

// What running a mission script gave.
struct MissionRun
{
    std::optional<LuaError> error;
    bool hasLoadMission = false;
    // The table of every AIM_AddMission call, in call order, with the line of the call: the
    // first maxMissions of them (a script that calls it more ends with an error that says so).
    QList<LuaTable> missions;
    QList<int> missionLines;
    // Where the global NewMission was last given a table, and where each field
    // of that table was first set by an assignment (0 when not known: a table
    // constructor, rawset).
    int newMissionLine = 0;
    QHash<QString, int> fieldLines;
    // What the script printed: the first maxOutputBytes.
    QByteArray output;
    // The first read and the first set of each global name, from the one compile that ran the
    // script, at most maxGlobalBytes of them; empty when it did not compile.
    QList<GlobalUse> globals;

    static constexpr qsizetype maxMissions = 1000;
    static constexpr qsizetype maxStringBytes = 256;
    static constexpr qsizetype maxResultBytes = 1024 * 1024;
    static constexpr qsizetype maxOutputBytes = 64 * 1024;
    static constexpr qsizetype maxGlobalBytes = 1024 * 1024;
};

// Running a script happens only in the checker process: see scriptchecker.h.

// The global names a fresh sandbox offers a script: the library functions and
// tables it opens, and the game's AIM_AddMission.
QStringList sandboxGlobalNames();
