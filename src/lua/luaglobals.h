#pragma once

#include <QByteArray>
#include <QList>

#include <string>

// A global name that a script reads or sets, as Lua compiles it: every
// GETGLOBAL and SETGLOBAL of the chunk and of the functions inside it.
struct GlobalUse
{
    QByteArray name; // the script's bytes
    int line = 0;    // the script's line (from 1)
    bool set = false;
};

// The global uses of a script in the order its functions are compiled; the
// script is parsed, never run. Empty when it does not parse.
QList<GlobalUse> scriptGlobals(const QByteArray &script);

// The global uses of a compiled chunk as lua_dump writes it; false when the dump is not one.
bool globalUsesOfDump(const std::string &dump, QList<GlobalUse> &uses);
