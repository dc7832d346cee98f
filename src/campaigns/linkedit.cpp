#include "campaigns/linkedit.h"

#include "campaigns/campaigncheck.h"
#include "campaigns/checktexts.h"
#include "wizard/missionscript.h"

#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <optional>

namespace {

// The script read as Lua's own lexer reads it, in one pass without backtracking: a string or
// comment of any length, holding any words, is one token.
struct Token
{
    enum class Kind { Name, Number, String, Comment, Symbol };
    Kind kind = Kind::Symbol;
    qsizetype start = 0;
    qsizetype end = 0;
    int depth = 0;    // blocks open before it: function, if, do and repeat open one, end and until close one
    int brackets = 0; // (, [ and { open before it
};

// A line as the editor counts them: CR LF, a lone CR and a lone LF each end one.
struct Line
{
    qsizetype start = 0; // its first byte
    qsizetype end = 0;   // the first byte of its line end
    qsizetype next = 0;  // the first byte of the next line
    qsizetype token = 0; // the first token that starts on or after its start
    bool inToken = false; // its start lies inside a string or comment begun on an earlier line
};

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameByte(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

class Script
{
public:
    explicit Script(const QByteArray &bytes) : m_bytes(bytes)
    {
        readTokens();
        readLines();
    }

    const QList<Token> &tokens() const { return m_tokens; }
    const QList<Line> &lines() const { return m_lines; }
    QByteArrayView text(const Token &token) const
    {
        return QByteArrayView(m_bytes).sliced(token.start, token.end - token.start);
    }
    // True when the token is the word or symbol text (never a string or comment that holds it).
    bool is(qsizetype index, QByteArrayView text) const
    {
        return index >= 0 && index < m_tokens.size() && m_tokens[index].kind != Token::Kind::String
            && m_tokens[index].kind != Token::Kind::Comment && this->text(m_tokens[index]) == text;
    }
    bool isName(qsizetype index) const
    {
        return index >= 0 && index < m_tokens.size() && m_tokens[index].kind == Token::Kind::Name;
    }
    // The next token from index on that is no comment; tokens().size() when none is.
    qsizetype code(qsizetype index) const
    {
        while (index < m_tokens.size() && m_tokens[index].kind == Token::Kind::Comment)
            ++index;
        return index;
    }
    // The last token before index that is no comment; -1 when none is.
    qsizetype codeBefore(qsizetype index) const
    {
        --index;
        while (index >= 0 && m_tokens[index].kind == Token::Kind::Comment)
            --index;
        return index;
    }
    // The line a byte lies on.
    qsizetype lineOf(qsizetype offset) const
    {
        qsizetype low = 0, high = m_lines.size() - 1;
        while (low < high) {
            const qsizetype middle = (low + high + 1) / 2;
            if (m_lines[middle].start <= offset)
                low = middle;
            else
                high = middle - 1;
        }
        return low;
    }

private:
    // The length of a long bracket's opening "[==[" at offset, or 0 when there is none; the
    // number of "=" goes to level.
    qsizetype longBracket(qsizetype offset, qsizetype &level) const
    {
        if (offset >= m_bytes.size() || m_bytes[offset] != '[')
            return 0;
        qsizetype i = offset + 1;
        while (i < m_bytes.size() && m_bytes[i] == '=')
            ++i;
        if (i >= m_bytes.size() || m_bytes[i] != '[')
            return 0;
        level = i - offset - 1;
        return i + 1 - offset;
    }

    // Where a long bracket's text that begins at offset ends, past its "]==]" (or the script's end).
    qsizetype longBracketEnd(qsizetype offset, qsizetype level) const
    {
        for (qsizetype i = m_bytes.indexOf(']', offset); i >= 0; i = m_bytes.indexOf(']', i + 1)) {
            qsizetype j = i + 1;
            while (j < m_bytes.size() && m_bytes[j] == '=' && j - i - 1 < level)
                ++j;
            if (j - i - 1 == level && j < m_bytes.size() && m_bytes[j] == ']')
                return j + 1;
        }
        return m_bytes.size();
    }

    qsizetype tokenEnd(qsizetype at, Token::Kind &kind) const
    {
        const qsizetype size = m_bytes.size();
        const char c = m_bytes[at];
        qsizetype level = 0;
        if (c == '-' && at + 1 < size && m_bytes[at + 1] == '-') {
            kind = Token::Kind::Comment;
            if (const qsizetype open = longBracket(at + 2, level))
                return longBracketEnd(at + 2 + open, level);
            qsizetype i = at + 2;
            while (i < size && !isLineEnd(m_bytes[i]))
                ++i;
            return i;
        }
        if (const qsizetype open = longBracket(at, level)) {
            kind = Token::Kind::String;
            return longBracketEnd(at + open, level);
        }
        if (c == '"' || c == '\'') {
            kind = Token::Kind::String;
            qsizetype i = at + 1;
            while (i < size && m_bytes[i] != c && !isLineEnd(m_bytes[i])) {
                // An escaped line end is part of the string; Lua takes CR LF and LF CR as one.
                if (m_bytes[i] == '\\' && i + 2 < size && isLineEnd(m_bytes[i + 1]) && isLineEnd(m_bytes[i + 2])
                    && m_bytes[i + 1] != m_bytes[i + 2])
                    i += 3;
                else
                    i += m_bytes[i] == '\\' ? 2 : 1;
            }
            return std::min(size, i < size && m_bytes[i] == c ? i + 1 : i);
        }
        if (isNameStart(c)) {
            kind = Token::Kind::Name;
            qsizetype i = at + 1;
            while (i < size && isNameByte(m_bytes[i]))
                ++i;
            return i;
        }
        if (isDigit(c) || (c == '.' && at + 1 < size && isDigit(m_bytes[at + 1]))) {
            // As Lua 5.1 reads a numeral: digits and points, an exponent's sign, then letters and digits.
            kind = Token::Kind::Number;
            qsizetype i = at;
            while (i < size && (isDigit(m_bytes[i]) || m_bytes[i] == '.'))
                ++i;
            if (i < size && (m_bytes[i] == 'e' || m_bytes[i] == 'E')) {
                ++i;
                if (i < size && (m_bytes[i] == '+' || m_bytes[i] == '-'))
                    ++i;
            }
            while (i < size && isNameByte(m_bytes[i]))
                ++i;
            return i;
        }
        kind = Token::Kind::Symbol;
        if (c == '.' && at + 2 < size && m_bytes[at + 1] == '.' && m_bytes[at + 2] == '.')
            return at + 3;
        const bool pair = at + 1 < size
            && ((c == '.' && m_bytes[at + 1] == '.') || ((c == '=' || c == '~' || c == '<' || c == '>') && m_bytes[at + 1] == '='));
        return at + (pair ? 2 : 1);
    }

    void readTokens()
    {
        int depth = 0;
        int brackets = 0;
        for (qsizetype at = 0; at < m_bytes.size();) {
            const char c = m_bytes[at];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
                ++at;
                continue;
            }
            Token token;
            token.start = at;
            token.end = tokenEnd(at, token.kind);
            token.depth = depth;
            token.brackets = brackets;
            m_tokens.append(token);
            at = token.end;
            const QByteArrayView word = text(token);
            if (token.kind == Token::Kind::Name) {
                if (word == "function" || word == "if" || word == "do" || word == "repeat")
                    ++depth;
                else if (word == "end" || word == "until")
                    --depth;
            } else if (token.kind == Token::Kind::Symbol) {
                if (word == "(" || word == "[" || word == "{")
                    ++brackets;
                else if (word == ")" || word == "]" || word == "}")
                    --brackets;
            }
        }
    }

    void readLines()
    {
        qsizetype token = 0;
        for (qsizetype start = 0; start < m_bytes.size();) {
            Line line;
            line.start = start;
            qsizetype end = start;
            while (end < m_bytes.size() && !isLineEnd(m_bytes[end]))
                ++end;
            line.end = end;
            line.next = end + (end + 1 < m_bytes.size() && m_bytes[end] == '\r' && m_bytes[end + 1] == '\n' ? 2 : 1);
            line.next = std::min(line.next, m_bytes.size());
            while (token < m_tokens.size() && m_tokens[token].start < start)
                ++token;
            line.token = token;
            line.inToken = token > 0 && m_tokens[token - 1].end > start;
            m_lines.append(line);
            start = line.next;
        }
    }

    const QByteArray &m_bytes;
    QList<Token> m_tokens;
    QList<Line> m_lines;
};

// The body of the function LoadMission: the tokens between its parameters and its end.
struct Body
{
    qsizetype first = 0; // the first token of the body
    qsizetype end = 0;   // the token "end" that closes it
    qsizetype exit = 0;  // its first return (or break) at its top level, else end: nothing may follow it
    int depth = 0;       // the blocks open inside it
};

// The last definition of LoadMission (the one the game calls), as "function LoadMission(...)" or
// "LoadMission = function(...)".
std::optional<Body> loadMissionBody(const Script &script)
{
    const QList<Token> &tokens = script.tokens();
    qsizetype function = -1, open = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!script.is(i, "function"))
            continue;
        const qsizetype name = script.code(i + 1);
        const qsizetype assigned = script.codeBefore(i);
        if (script.is(name, "LoadMission") && script.is(script.code(name + 1), "(")) {
            function = i;
            open = script.code(name + 1);
        } else if (script.is(assigned, "=") && script.is(script.codeBefore(assigned), "LoadMission") && script.is(name, "(")) {
            function = i;
            open = name;
        }
    }
    if (function < 0)
        return std::nullopt;
    Body body;
    body.depth = tokens[function].depth + 1;
    qsizetype close = open;
    while (close < tokens.size() && !script.is(close, ")"))
        ++close;
    body.first = close + 1;
    body.end = body.first;
    while (body.end < tokens.size() && !(tokens[body.end].depth == body.depth && script.is(body.end, "end")))
        ++body.end;
    if (body.end >= tokens.size())
        return std::nullopt;
    body.exit = body.first;
    while (body.exit < body.end
           && !(tokens[body.exit].depth == body.depth && (script.is(body.exit, "return") || script.is(body.exit, "break"))))
        ++body.exit;
    return body;
}

// Whether a statement may be set in at the start of a line: between two whole statements of the
// top level of LoadMission, outside every string, comment and bracket, and not after a return.
bool canInsertAt(const Script &script, const Body &body, const Line &line)
{
    const QList<Token> &tokens = script.tokens();
    if (line.inToken || line.token < body.first || line.token > body.exit)
        return false;
    const qsizetype next = script.code(line.token);
    const qsizetype before = script.codeBefore(line.token);
    if (next > body.end || tokens[next].depth != body.depth || tokens[next].brackets != 0 || before < 0)
        return false;
    // The statement before ends with its last token, and the next begins with its first.
    const Token &last = tokens[before];
    const QByteArrayView end = script.text(last);
    static const QByteArrayView kGoOn[] = {"and", "or", "not", "local", "return", "function", "if", "elseif", "while",
                                           "for", "in", "until", "then", "do", "else", "repeat"};
    const bool ends = last.kind == Token::Kind::Symbol
        ? end == ")" || end == "]" || end == "}" || end == ";" || end == "..."
        : std::find(std::begin(kGoOn), std::end(kGoOn), end) == std::end(kGoOn);
    static const QByteArrayView kNoStart[] = {"and", "or", "not", "in", "then", "do", "else", "elseif", "until",
                                              "true", "false", "nil"};
    const QByteArrayView start = script.text(tokens[next]);
    const bool starts = script.isName(next) && std::find(std::begin(kNoStart), std::end(kNoStart), start) == std::end(kNoStart);
    return ends && starts;
}

// The field a line sets as "NewMission.Name = ..." at its start; empty for other lines.
QByteArrayView fieldOf(const Script &script, const Line &line)
{
    if (line.inToken)
        return {};
    const qsizetype first = script.code(line.token);
    const qsizetype dot = script.code(first + 1);
    const qsizetype name = script.code(dot + 1);
    if (first >= script.tokens().size() || script.tokens()[first].start >= line.next
        || !script.is(first, "NewMission") || !script.is(dot, ".") || !script.isName(name) || !script.is(script.code(name + 1), "="))
        return {};
    return script.text(script.tokens()[name]);
}

// The tokens that set the field anywhere, in any form: NewMission.Field = and NewMission["Field"] =.
QList<qsizetype> settingsOf(const Script &script, QByteArrayView field)
{
    QList<qsizetype> found;
    const QList<Token> &tokens = script.tokens();
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!script.is(i, "NewMission"))
            continue;
        const qsizetype next = script.code(i + 1);
        bool sets = false;
        if (script.is(next, ".")) {
            const qsizetype name = script.code(next + 1);
            sets = script.is(name, field) && script.is(script.code(name + 1), "=");
        } else if (script.is(next, "[")) {
            const qsizetype key = script.code(next + 1);
            if (key < tokens.size() && tokens[key].kind == Token::Kind::String) {
                const QByteArrayView quoted = script.text(tokens[key]);
                const bool named = quoted.size() == field.size() + 2 && (quoted[0] == '"' || quoted[0] == '\'')
                    && quoted.sliced(1, field.size()) == field;
                const qsizetype close = script.code(key + 1);
                sets = named && script.is(close, "]") && script.is(script.code(close + 1), "=");
            }
        }
        if (sets)
            found.append(i);
    }
    return found;
}

// True when the line holds nothing but "NewMission.Field = number" (with an optional ";") and at
// most a comment to its end: a line that can be rewritten whole.
bool isPlainSetting(const Script &script, const Line &line, QByteArrayView field)
{
    const QList<Token> &tokens = script.tokens();
    QList<qsizetype> code;
    for (qsizetype i = line.token; i < tokens.size() && tokens[i].start < line.end; ++i) {
        if (tokens[i].end > line.end)
            return false;
        if (tokens[i].kind == Token::Kind::Comment) {
            if (script.text(tokens[i]).startsWith("--[") && tokens[i].end < line.end)
                return false;
            continue;
        }
        code.append(i);
    }
    qsizetype n = 0;
    auto take = [&](QByteArrayView text) { return n < code.size() && script.is(code[n], text) && ++n; };
    if (line.inToken || !take("NewMission") || !take(".") || !take(field) || !take("="))
        return false;
    take("-");
    if (n >= code.size() || tokens[code[n]].kind != Token::Kind::Number)
        return false;
    for (const char digit : script.text(tokens[code[n]])) {
        if (!isDigit(digit))
            return false;
    }
    ++n;
    take(";");
    return n == code.size();
}

QByteArray indentOf(const QByteArray &script, const Line &line)
{
    qsizetype n = line.start;
    while (n < line.end && (script[n] == ' ' || script[n] == '\t'))
        ++n;
    return script.mid(line.start, n - line.start);
}

// Where the generator writes a field among the others; -1 for a field it never writes.
int rankOf(const QString &name, bool last)
{
    const QList<MissionScriptField> &fields = missionScriptFields();
    int rank = -1;
    for (int i = 0; i < fields.size(); ++i) {
        const MissionScriptField &field = fields[i];
        const bool numbered = field.kind == MissionScriptField::Kind::PointList && name.startsWith(field.name)
                           && name.size() > field.name.size() && name.sliced(field.name.size()).toInt() > 0;
        if (field.name == name || numbered) {
            rank = i;
            if (!last)
                break;
        }
    }
    return rank;
}

LinkEdit refused(const QString &reason)
{
    LinkEdit edit;
    edit.refusal = reason;
    return edit;
}

// The line that sets the field, -1 when none does; a refusal when one line cannot change it.
qsizetype settingLine(const Script &lua, const std::optional<Body> &body, const QString &field, QString &refusal)
{
    const QByteArray name = field.toLatin1();
    const QList<qsizetype> settings = settingsOf(lua, name);
    if (settings.size() > 1) {
        refusal = CheckTexts::LinkSetTwice.arg(field);
        return -1;
    }
    if (settings.isEmpty())
        return -1;
    const Token &setting = lua.tokens()[settings.first()];
    const qsizetype at = lua.lineOf(setting.start);
    if (lua.code(lua.lines()[at].token) != settings.first() || !isPlainSetting(lua, lua.lines()[at], name))
        refusal = CheckTexts::LinkComputed.arg(field);
    else if (!body || settings.first() < body->first || settings.first() >= body->end)
        refusal = CheckTexts::LinkOutsideLoadMission.arg(field);
    else if (setting.depth != body->depth || setting.brackets != 0)
        refusal = CheckTexts::LinkConditional.arg(field);
    return at;
}

} // namespace

int linkLineValue(const QByteArray &script, int which)
{
    const Script lua(script);
    QString refusal;
    const qsizetype at = settingLine(lua, loadMissionBody(lua), nextMissionField(which), refusal);
    if (at < 0 || !refusal.isEmpty())
        return -1;
    const Line &line = lua.lines()[at];
    for (qsizetype i = line.token; i < lua.tokens().size() && lua.tokens()[i].start < line.end; ++i) {
        if (lua.is(i, "-"))
            return -1;
        if (lua.tokens()[i].kind == Token::Kind::Number) {
            bool ok = false;
            const int number = lua.text(lua.tokens()[i]).toByteArray().toInt(&ok);
            return ok ? number : -1;
        }
    }
    return -1;
}

LinkEdit editLinkLine(const QByteArray &script, int which, int target, bool choiceWindow)
{
    const QString field = nextMissionField(which);
    const QByteArray fieldBytes = field.toLatin1();
    const Script lua(script);
    const QList<Line> &lines = lua.lines();
    const std::optional<Body> body = loadMissionBody(lua);
    QString refusal;
    const qsizetype at = settingLine(lua, body, field, refusal);
    if (!refusal.isEmpty())
        return refused(refusal);

    LinkEdit edit;
    if (target < 0) {
        if (at < 0)
            return refused(CheckTexts::LinkNotSet.arg(field));
        const Line &line = lines[at];
        qsizetype from = line.start;
        // A lone CR before the line and an LF after it would become one line end.
        if (from > 0 && script[from - 1] == '\r' && line.next < script.size() && script[line.next] == '\n'
            && line.next - line.end == 1)
            --from;
        edit.bytes = script.left(from) + script.mid(from == line.start ? line.next : line.end);
        edit.line = int(at) + 1;
        return edit;
    }

    // The generator's line: N -- skok do misji "BriefingRoom\MNN"
    const QByteArray value = QByteArray::number(target) + " -- skok do misji \"BriefingRoom\\M"
                           + QByteArray::number(target).rightJustified(2, '0') + "\"";
    const QByteArray text = "NewMission." + fieldBytes + " = " + value;
    if (at >= 0) {
        const Line &line = lines[at];
        edit.bytes = script.left(line.start) + indentOf(script, line) + text + script.mid(line.end);
        edit.line = int(at) + 1;
        return edit;
    }
    if (!body)
        return refused(CheckTexts::LinkNoAddMission.arg(field));

    // A new line: before the first field the generator writes after it, else after the last one
    // it writes before it, else before AIM_AddMission; always where the top level of LoadMission
    // goes on, never inside a block, a bracket or a string that a line before opens.
    const int rank = rankOf(field, !choiceWindow);
    qsizetype before = -1, after = -1, add = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        if (line.inToken || line.token >= lua.tokens().size())
            continue;
        const qsizetype first = lua.code(line.token);
        if (first < body->first || first >= body->end || lua.tokens()[first].start >= line.next
            || lua.tokens()[first].depth != body->depth || lua.tokens()[first].brackets != 0)
            continue;
        if (add < 0 && lua.is(first, "AIM_AddMission") && lua.is(lua.code(first + 1), "(")
            && lua.is(lua.code(lua.code(first + 1) + 1), "NewMission") && lua.is(lua.code(lua.code(lua.code(first + 1) + 1) + 1), ")")
            && canInsertAt(lua, *body, line))
            add = i;
        const QByteArrayView name = fieldOf(lua, line);
        const int other = name.isEmpty() ? -1 : rankOf(QString::fromLatin1(name), false);
        if (other < 0 || (add >= 0 && i > add))
            continue;
        if (other > rank && before < 0 && canInsertAt(lua, *body, line))
            before = i;
        if (other < rank)
            after = i;
    }
    // After a line: at the first place past it where the top level goes on.
    qsizetype afterAt = -1;
    for (qsizetype i = after + 1; after >= 0 && i < lines.size() && (add < 0 || i <= add); ++i) {
        if (canInsertAt(lua, *body, lines[i])) {
            afterAt = i;
            break;
        }
    }
    qsizetype insertAt = -1;
    qsizetype model = -1; // the line whose indent and line end the new one takes
    if (before >= 0) {
        insertAt = model = before;
    } else if (afterAt >= 0) {
        insertAt = afterAt;
        model = after;
    } else if (add >= 0) {
        insertAt = model = add;
    } else {
        return refused(CheckTexts::LinkNoAddMission.arg(field));
    }
    const Line &line = lines[insertAt];
    QByteArray lineEnd = script.mid(lines[model].end, lines[model].next - lines[model].end);
    if (lineEnd.isEmpty())
        lineEnd = script.mid(lines.first().end, lines.first().next - lines.first().end);
    if (lineEnd.isEmpty())
        lineEnd = "\r\n";
    // A lone CR before an LF would join them into one line end.
    if (lineEnd == "\r" && script[line.start] == '\n')
        lineEnd = "\r\n";
    edit.bytes = script.left(line.start) + indentOf(script, lines[model]) + text + lineEnd + script.mid(line.start);
    edit.line = int(insertAt) + 1;
    return edit;
}
