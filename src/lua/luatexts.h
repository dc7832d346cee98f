#pragma once

#include <QString>

// The texts of the Lua module's own errors (Lua's messages are passed on as Lua words them).
namespace LuaTexts {

// Raised inside Lua, so plain UTF-8 bytes that need no freeing.
inline constexpr char Precompiled[] = "skrypt jest skompilowany (kod binarny Lua), a nie tekstem";
inline constexpr char RepTooLong[] = "string.rep: wynik byłby za długi";
inline constexpr char TableTooDeep[] = "AIM_AddMission: tabela jest zbyt zagnieżdżona lub za duża";

// %1: the script's size in MiB, %2: the largest size run.
inline const QString TooLarge = QStringLiteral("skrypt jest za duży (%1 MB, najwięcej %2 MB)");
inline const QString MemoryLimit = QStringLiteral("skrypt przekroczył limit pamięci (%1 MB)");
inline const QString InstructionLimit = QStringLiteral("skrypt przekroczył limit %1 instrukcji (pętla bez końca?)");
inline const QString TimeLimit = QStringLiteral("skrypt działał dłużej niż %1 s");

} // namespace LuaTexts
