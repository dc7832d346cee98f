#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <functional>

// A Lua 5.1 script read token by token as Lua's lexer reads it, with where each token lies: what
// the checks need to say where a name or a value is written, and what a fix of it changes.
struct LuaToken
{
    enum class Kind { Name, Keyword, Number, String, Symbol, End };

    Kind kind = Kind::End;
    qsizetype start = 0; // its first byte
    qsizetype end = 0;   // past its last byte
    int line = 1;        // the line of its first byte (from 1)
};

class LuaTokens
{
public:
    // From the script's start (whose first line Lua skips when it starts with "#"), or from a
    // byte that starts a token on that line.
    explicit LuaTokens(const QByteArray &script);
    LuaTokens(const QByteArray &script, qsizetype from, int line);

    // The next token; End at the end of the text, and from then on. An unclosed string ends
    // with its line.
    LuaToken next();
    QByteArrayView text(const LuaToken &token) const;
    // A short string's bytes between its quotes; empty for a long one or one that holds escapes.
    bool plainStringContents(const LuaToken &token, QByteArrayView &contents) const;

private:
    qsizetype lineEnd(qsizetype i);
    qsizetype bracketLevel(qsizetype i) const;
    qsizetype skipLongBracket(qsizetype i, qsizetype level);
    qsizetype skipString(qsizetype i);

    const QByteArray &m_text;
    qsizetype m_at = 0;
    int m_line = 1;
};

// A name as the script uses it.
struct ScriptName
{
    enum class Role {
        Variable, // a variable in an expression or on the left of "="
        Declared, // made local there: after "local", a function's parameter, a loop's variable
        Field,    // after "." or ":"
        Key,      // a key of a table constructor ("{ Typ = 1 }")
        Quoted,   // the plain contents of a short string ("Money" in rawset(t, "Money", 5))
    };

    QByteArrayView name;
    Role role = Role::Variable;
    int line = 1;
    qsizetype offset = 0;  // its first byte
    bool assigned = false; // followed by "=" (not "==")
    // A field: the name before its "." when that is a variable, as in "NewMission.Money"; empty otherwise.
    QByteArrayView object;
};

// Calls found for every name of the script (keywords aside) and every short string's plain
// contents, in the order of the text. False when *cancel became true meanwhile.
bool scanScriptNames(const QByteArray &script, const std::function<void(const ScriptName &)> &found,
                     const std::atomic_bool *cancel = nullptr);
