#pragma once

#include <QString>

// The texts of the Lua module's own errors; Lua's own messages are put into
// Polish by polishLuaMessage.
namespace LuaTexts {

// Raised inside Lua, so plain UTF-8 bytes that need no freeing.
inline constexpr char Precompiled[] = "skrypt jest skompilowany (kod binarny Lua), a nie tekstem";
inline constexpr char TableTooDeep[] = "AIM_AddMission: tabela jest zbyt zagnieżdżona lub za duża";
inline constexpr char ResultTooLarge[] = "AIM_AddMission: wynik skryptu przekracza 1 MiB";
inline constexpr char TooManyToUnpack[] = "za dużo wartości do rozpakowania";
// The bound is MaxPatternItems.
inline constexpr char PatternTooComplex[] = "wzorzec jest zbyt złożony (najwięcej 200 znaków ?*+-() w jednym wzorcu)";
// Why an argument is refused: Lua's "bad argument" message around it is put into Polish.
inline constexpr char NumberOutOfRange[] = "liczba poza zakresem";

// %1: the script's size in MiB, %2: the largest size run.
inline const QString TooLarge = QStringLiteral("skrypt jest za duży (%1 MB, najwięcej %2 MB)");
inline const QString MemoryLimit = QStringLiteral("skrypt przekroczył limit pamięci (%1 MB)");
inline const QString InstructionLimit = QStringLiteral("skrypt przekroczył limit %1 instrukcji (pętla bez końca?)");
inline const QString TimeLimit = QStringLiteral("skrypt działał dłużej niż %1 s");
// %1: Lua's own message, where no text of ours says it better.
inline const QString OtherMessage = QStringLiteral("Błąd Lua: %1");
// An error raised with no text: error(), error(nil).
inline const QString ErrorWithoutText = QStringLiteral("błąd bez opisu");
// %1: what the error object was: one of the type names below.
inline const QString ErrorObject = QStringLiteral("błąd: %1");
inline const QString TypeTable = QStringLiteral("tabela");
inline const QString TypeBoolean = QStringLiteral("wartość logiczna");
inline const QString TypeFunction = QStringLiteral("funkcja");
inline const QString TypeUserdata = QStringLiteral("dane użytkownika");
inline const QString TypeThread = QStringLiteral("współprogram");
// %1: how many times the script called it, %2: how many tables are kept.
inline const QString TooManyMissions = QStringLiteral("AIM_AddMission wywołano %1 razy; przekazano tylko pierwsze %2 tabel");

// The checker process. %1: why it ended.
inline const QString CheckAborted = QStringLiteral("sprawdzanie przerwane: %1");
// %1: the signal's number, %2: its name.
inline const QString EndedBySignal = QStringLiteral("proces sprawdzający zakończył się sygnałem %1 (%2)");
inline const QString EndedWithCode = QStringLiteral("proces sprawdzający zakończył się z kodem %1");
inline const QString Unconfined = QStringLiteral("system nie pozwolił zamknąć procesu sprawdzającego w piaskownicy");
inline const QString CpuCeiling = QStringLiteral("przekroczony limit czasu procesora");
inline const QString MemoryCeiling = QStringLiteral("brak pamięci w procesie sprawdzającym");
inline const QString BadReply = QStringLiteral("nieprawidłowa odpowiedź procesu sprawdzającego");
inline const QString Cancelled = QStringLiteral("przerwano");
// %1: the program's path, %2: the reason.
inline const QString Unavailable = QStringLiteral("nie można uruchomić programu sprawdzającego %1: %2");

} // namespace LuaTexts
