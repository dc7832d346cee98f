#pragma once

#include <QString>

// Lua's own English message (without the "Mission.lua:12:" in front) in Polish:
// the messages modders meet most have a text of their own, any other is passed
// on after "Błąd Lua: ".
QString polishLuaMessage(const QString &message);
