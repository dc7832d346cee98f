#pragma once

#include <QString>

// The texts of the campaign check's findings.
namespace CheckTexts {

// %1: the line, %2: Lua's message.
inline const QString SyntaxError = QStringLiteral("Błąd składni w linii %1: %2");
inline const QString RuntimeError = QStringLiteral("Błąd wykonania w linii %1: %2");
// %1: the message (no line is known).
inline const QString RuntimeErrorNoLine = QStringLiteral("Błąd wykonania: %1");
inline const QString NotLoaded = QStringLiteral("Skrypt nie został wczytany: %1");
inline const QString Stopped = QStringLiteral("Skrypt przerwany: %1");
inline const QString NoLoadMission = QStringLiteral("Skrypt nie ma funkcji LoadMission");
inline const QString NotAdded = QStringLiteral("LoadMission nie wywołuje AIM_AddMission");
// %1: the field (NextMission, NextMission2, NextMission3), %2: its number, %3: the folder it names.
inline const QString MissingNext = QStringLiteral("%1 = %2: nie ma katalogu misji %3");
inline const QString NoScript = QStringLiteral("Brak pliku Mission.lua");
// %1: the reason the system gives.
inline const QString Unreadable = QStringLiteral("Nie można odczytać pliku Mission.lua: %1");
// %1: the first mission.
inline const QString Unreachable = QStringLiteral("Żadna ścieżka od misji %1 nie prowadzi do tej misji");

} // namespace CheckTexts
