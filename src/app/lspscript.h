#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the language server reads from a script's text by itself, without running it: Lua's
// tokens (comments and strings skipped), the functions and NewMission fields it defines, and
// the names around a position. Indexes are into the text as the client holds it.

struct ScriptSpan
{
    qsizetype start = 0;
    qsizetype end = 0;
};

struct ScriptSymbol
{
    enum class Kind { Function, Field };

    Kind kind;
    QString name;       // "LoadMission", "NewMission.Typ"
    ScriptSpan range;   // the whole definition
    ScriptSpan nameSpan;
    QList<ScriptSymbol> children; // what a function defines inside it
};

// The functions the script defines (named ones: "function A.b()", "local function f()",
// "f = function()") and the NewMission fields it sets ("NewMission.Typ = 1" and the fields of
// "NewMission = { Typ = 1 }"), each inside the function it stands in.
QList<ScriptSymbol> scriptSymbols(const QString &text);

// The field of "NewMission.<field>" whose name holds the index (or ends at it).
std::optional<QString> newMissionFieldAt(const QString &text, qsizetype index, ScriptSpan *span = nullptr);

// Where the field's name being typed after "NewMission." starts, when the index is there.
std::optional<qsizetype> fieldCompletionStart(const QString &text, qsizetype index);

// The mission number that a NextMission, NextMission2 or NextMission3 set to a plain number
// gives, when the index is on the field's name or on its value.
std::optional<int> nextMissionAt(const QString &text, qsizetype index);
