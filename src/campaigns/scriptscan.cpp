/*
 * Reads Lua source as tokens and, on top of that, works out how the script uses each name.
 * LuaTokens keeps a position and a line number; each call of next() skips blanks and comments,
 * then returns the following token as byte offsets into the script. scanScriptNames pulls those
 * tokens in one pass, without building a syntax tree: a small state says whether names are being
 * declared, and a stack of open brackets and blocks says whether a name stands directly in a
 * table. Tokens and names are views into the caller's script, so it must outlive them unchanged.
 */
#include "campaigns/scriptscan.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// ASCII ranges only, whatever the locale. A byte above 127 starts no name, so outside strings and
// comments it becomes a one-byte Symbol.
bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameByte(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isKeyword(QByteArrayView word)
{
    static const QSet<QByteArrayView> keywords{"and", "break", "do", "else", "elseif", "end", "false",
                                               "for", "function", "if", "in", "local", "nil", "not",
                                               "or", "repeat", "return", "then", "true", "until", "while"};
    return keywords.contains(word);
}

} // namespace

LuaTokens::LuaTokens(const QByteArray &script) : m_text(script)
{
    // Lua's loader skips a first line that starts with "#"; its line still counts.
    if (!script.isEmpty() && script[0] == '#') {
        while (m_at < script.size() && script[m_at] != '\n' && script[m_at] != '\r')
            ++m_at;
    }
}

// The script is held by reference, not copied. Starting inside a string would make its closing
// quote look like an opening one, so from must be where a token starts.
LuaTokens::LuaTokens(const QByteArray &script, qsizetype from, int line) : m_text(script), m_at(from), m_line(line)
{
}

QByteArrayView LuaTokens::text(const LuaToken &token) const
{
    return QByteArrayView(m_text).sliced(token.start, token.end - token.start);
}

bool LuaTokens::plainStringContents(const LuaToken &token, QByteArrayView &contents) const
{
    if (token.kind != LuaToken::Kind::String)
        return false;
    const QByteArrayView whole = text(token);
    // A lone quote at the end of the text is its own first and last byte, hence the size test. An
    // unclosed string normally fails the comparison of first and last byte.
    if (whole.size() < 2 || (whole[0] != '"' && whole[0] != '\'') || whole.back() != whole[0])
        return false;
    contents = whole.sliced(1, whole.size() - 2);
    // This also rejects an unclosed string that ends in an escaped quote: "abc\" at the end of the
    // text has matching ends, but its contents still hold the backslash. As contents is already
    // set by then, callers go by the result.
    return !contents.contains('\\');
}

LuaToken LuaTokens::next()
{
    const qsizetype n = m_text.size();
    const char *p = m_text.constData();
    while (m_at < n) {
        const char c = p[m_at];
        const char after = m_at + 1 < n ? p[m_at + 1] : '\0';
        if (c == '\n' || c == '\r') {
            m_at = lineEnd(m_at);
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
            ++m_at;
            continue;
        }
        if (c == '-' && after == '-') {
            m_at += 2;
            // A long bracket directly after "--" makes a block comment, which may span lines. Any
            // other comment stops before its line end, which the branch above then counts.
            if (const qsizetype level = bracketLevel(m_at); level >= 0) {
                m_at = skipLongBracket(m_at, level);
            } else {
                while (m_at < n && p[m_at] != '\n' && p[m_at] != '\r')
                    ++m_at;
            }
            continue;
        }
        LuaToken token;
        // Taken before the skips below, because a string over several lines moves m_line on and
        // the token must keep the line it began on.
        token.start = m_at;
        token.line = m_line;
        // In "a[1]" the level is -1, so the "[" falls through to the symbols.
        if (c == '[' && bracketLevel(m_at) >= 0) {
            m_at = skipLongBracket(m_at, bracketLevel(m_at));
            token.kind = LuaToken::Kind::String;
        } else if (c == '"' || c == '\'') {
            m_at = skipString(m_at);
            token.kind = LuaToken::Kind::String;
        } else if ((c >= '0' && c <= '9') || (c == '.' && after >= '0' && after <= '9')) {
            ++m_at;
            // A sign belongs to the number only right after an "e": "1e-5" is one token, "3-2" is
            // three. Letters are taken too, so "0x1F" stays whole.
            while (m_at < n && (isNameByte(p[m_at]) || p[m_at] == '.'
                                || ((p[m_at] == '+' || p[m_at] == '-') && (p[m_at - 1] == 'e' || p[m_at - 1] == 'E'))))
                ++m_at;
            token.kind = LuaToken::Kind::Number;
        } else if (isNameStart(c)) {
            while (m_at < n && isNameByte(p[m_at]))
                ++m_at;
            token.kind = isKeyword(QByteArrayView(p + token.start, m_at - token.start)) ? LuaToken::Kind::Keyword
                                                                                      : LuaToken::Kind::Name;
        } else {
            ++m_at;
            // "==", "<=", ">=" and "~=" must be single tokens, since the scan takes a lone "=" for
            // an assignment. Likewise ".." and "..." must not look like the "." before a field.
            if ((c == '=' || c == '<' || c == '>' || c == '~') && after == '=') {
                ++m_at;
            } else if (c == '.' && after == '.') {
                while (m_at < n && p[m_at] == '.')
                    ++m_at;
            }
            token.kind = LuaToken::Kind::Symbol;
        }
        token.end = m_at;
        return token;
    }
    // An empty token at the end of the text. m_at no longer moves, so further calls give the same
    // one.
    return {LuaToken::Kind::End, n, n, m_line};
}

// Past a line end: "\r\n" and "\n\r" are one, as Lua counts them.
qsizetype LuaTokens::lineEnd(qsizetype i)
{
    ++m_line;
    const char c = m_text[i];
    // The two bytes must differ: "\n\n" is two line ends.
    if (i + 1 < m_text.size() && (m_text[i + 1] == '\n' || m_text[i + 1] == '\r') && m_text[i + 1] != c)
        return i + 2;
    return i + 1;
}

// The level of a long bracket opening at i ("[[" 0, "[==[" 2), -1 when none opens there.
qsizetype LuaTokens::bracketLevel(qsizetype i) const
{
    if (i >= m_text.size() || m_text[i] != '[')
        return -1;
    qsizetype j = i + 1;
    while (j < m_text.size() && m_text[j] == '=')
        ++j;
    return j < m_text.size() && m_text[j] == '[' ? j - i - 1 : -1;
}

// i is at the opening "[". Returns the position past the matching close, or the end of the text
// when there is none.
qsizetype LuaTokens::skipLongBracket(qsizetype i, qsizetype level)
{
    i += level + 2;
    while (i < m_text.size()) {
        const char c = m_text[i];
        if (c == '\n' || c == '\r') {
            i = lineEnd(i);
            continue;
        }
        if (c == ']') {
            qsizetype j = i + 1;
            while (j < m_text.size() && m_text[j] == '=')
                ++j;
            if (j - i - 1 == level && j < m_text.size() && m_text[j] == ']')
                return j + 1;
        }
        // Moves a single byte after a "]" that did not match, because the next "]" may begin the
        // real close: at level 1, "]]=]" closes from its second byte.
        ++i;
    }
    return i;
}

qsizetype LuaTokens::skipString(qsizetype i)
{
    const char quote = m_text[i++];
    while (i < m_text.size() && m_text[i] != quote) {
        const char c = m_text[i];
        // An unclosed string ends here with the line end unread, so next() counts it once.
        if (c == '\n' || c == '\r')
            return i;
        if (c == '\\' && i + 1 < m_text.size()) {
            ++i;
            // A backslash before a line end continues the string on the next line; lineEnd keeps
            // the count right and takes "\r\n" as one.
            if (m_text[i] == '\n' || m_text[i] == '\r') {
                i = lineEnd(i);
                continue;
            }
        }
        // After a backslash this steps over the escaped byte, so an escaped quote does not close
        // the string.
        ++i;
    }
    return std::min(i + 1, m_text.size());
}

// Calls found synchronously during the pass. When cancelled, it has already reported the names
// before that point, and a name still waiting is dropped.
bool scanScriptNames(const QByteArray &script, const std::function<void(const ScriptName &)> &found,
                     const std::atomic_bool *cancel)
{
    using Kind = LuaToken::Kind;
    using Role = ScriptName::Role;
    constexpr qsizetype kLookEvery = 64 * 1024;
    constexpr char kBlock = 'b';
    // Where a name is made local: after "local" (and "local function"), in a function's
    // parameters, before a loop's "=" or "in".
    enum class Declaring { None, Locals, LocalFunction, FunctionName, Parameters, AwaitParameters, LoopVariables };

    LuaTokens tokens(script);
    std::vector<char> open; // "{", "(", "[" and kBlock for a block, innermost last
    // A name waits for the token after it: in a table constructor, a name before "=" is a key.
    ScriptName pending;
    bool hasPending = false;
    bool pendingInTable = false;
    bool afterDot = false;
    bool afterColon = false;
    QByteArrayView lastVariable;  // the token before was this variable
    QByteArrayView objectOfField; // the variable before the "." just read
    Declaring declaring = Declaring::None;
    qsizetype nextLook = kLookEvery;
    for (;;) {
        const LuaToken token = tokens.next();
        // The flag is looked at about once per 64 KiB of text, not for each token. A single longer
        // token delays the look until it has been read.
        if (token.start >= nextLook) {
            if (cancel && cancel->load(std::memory_order_relaxed))
                return false;
            nextLook = token.start + kLookEvery;
        }
        const QByteArrayView text = tokens.text(token);
        const bool isSymbol = token.kind == Kind::Symbol;
        if (hasPending) {
            // "==" is a token of its own, so "a == 1" does not count as assigned.
            pending.assigned = isSymbol && text == "=";
            if (pendingInTable && pending.assigned && pending.role == Role::Variable)
                pending.role = Role::Key;
            found(pending);
            hasPending = false;
        }
        // Comes after the waiting name is reported, so a name that ends the script is not lost.
        if (token.kind == Kind::End)
            return true;

        // Lives for one token only. In "NewMission.Money" the name passes through lastVariable and
        // objectOfField to the field; in "a.b.c" b is a field, not a variable, so c gets no
        // object.
        const QByteArrayView before = lastVariable;
        lastVariable = {};
        const bool fieldNext = afterDot || afterColon;
        const QByteArrayView object = afterDot ? objectOfField : QByteArrayView();
        afterDot = afterColon = false;
        objectOfField = {};
        QByteArrayView contents;
        switch (token.kind) {
        case Kind::Name: {
            pending = {};
            pending.name = text;
            pending.line = token.line;
            pending.offset = token.start;
            if (fieldNext) {
                pending.role = Role::Field;
                pending.object = object;
            } else if (declaring == Declaring::Locals || declaring == Declaring::LocalFunction
                       || declaring == Declaring::Parameters || declaring == Declaring::LoopVariables) {
                pending.role = Role::Declared;
            } else {
                pending.role = Role::Variable;
                lastVariable = text;
            }
            // Only the innermost opening counts: in "{ f(a) }" a stands in "(", and in a function
            // body inside a table "x = 1" is under kBlock, so x stays a variable.
            pendingInTable = !open.empty() && open.back() == '{';
            hasPending = true;
            // In "local function f(a, b)" f is declared here, "(" then starts the parameters, and
            // ")" ends them.
            if (declaring == Declaring::LocalFunction)
                declaring = Declaring::AwaitParameters;
            else if (declaring != Declaring::Locals && declaring != Declaring::Parameters
                     && declaring != Declaring::LoopVariables && declaring != Declaring::FunctionName)
                declaring = Declaring::None;
            break;
        }
        case Kind::Keyword:
            if (text == "local")
                declaring = Declaring::Locals;
            else if (text == "function")
                declaring = declaring == Declaring::Locals ? Declaring::LocalFunction : Declaring::FunctionName;
            else if (text == "for")
                declaring = Declaring::LoopVariables;
            else
                declaring = Declaring::None;
            // "while" and "for" are not listed because their "do" opens the block, and "else" and
            // "elseif" stay within the block of their "if". So each "end" or "until" closes one
            // entry; a surplus one finds the stack empty and is ignored.
            if (text == "do" || text == "function" || text == "if" || text == "repeat")
                open.push_back(kBlock);
            else if ((text == "end" || text == "until") && !open.empty())
                open.pop_back();
            break;
        case Kind::String:
            if (tokens.plainStringContents(token, contents) && !contents.isEmpty()) {
                ScriptName quoted;
                quoted.name = contents;
                quoted.role = Role::Quoted;
                quoted.line = token.line;
                // Past the opening quote, so offset and name cover the same bytes.
                quoted.offset = token.start + 1;
                found(quoted);
            }
            declaring = Declaring::None;
            break;
        case Kind::Number:
        case Kind::End:
            declaring = Declaring::None;
            break;
        case Kind::Symbol: {
            // The tokens that may stand between declared names or in a function's name. Others end
            // the declaration: in "local x = y" the "=" does, so y is a variable.
            const bool keeps = (text == "," && (declaring == Declaring::Locals || declaring == Declaring::Parameters
                                                || declaring == Declaring::LoopVariables))
                || ((text == "." || text == ":") && declaring == Declaring::FunctionName)
                || (text == "..." && declaring == Declaring::Parameters);
            // A function without a name arrives here straight from the keyword, with FunctionName
            // still set.
            if (text == "(" && (declaring == Declaring::FunctionName || declaring == Declaring::AwaitParameters))
                declaring = Declaring::Parameters;
            else if (!keeps)
                declaring = Declaring::None;
            if (text == ".") {
                afterDot = true;
                objectOfField = before;
            } else if (text == ":") {
                afterColon = true;
            } else if (text == "{" || text == "(" || text == "[") {
                open.push_back(text[0]);
            } else if ((text == "}" || text == ")" || text == "]") && !open.empty()) {
                open.pop_back();
            }
            break;
        }
        }
    }
}
