/*
 * Finds definitions and names in a Lua script by its tokens alone, so it also gives answers for a
 * half-typed text that would not compile. tokens() cuts the text into names, numbers, strings and
 * symbols, and Tokens wraps the result with lookups that accept positions outside the list.
 * scriptSymbols() makes one pass with a stack of open blocks and turns a flat list of nodes into a
 * tree. The other three public functions start from the tokens that touch an index and look at
 * their neighbours. Each call reads the text anew and keeps nothing.
 */
#include "app/lspscript.h"

#include <cmath>
#include <vector>

namespace {

// A half-open range [start, end) of the text. A string's range takes in its quotes or long
// brackets. Keywords are Name tokens too, and isKeyword() tells them apart.
struct Token
{
    enum class Type { Name, Number, String, Symbol };

    Type type;
    qsizetype start;
    qsizetype end;
};

bool isNameStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c.unicode() >= '0' && c.unicode() <= '9');
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The level of a long bracket "[==[" at i (its "=" signs), -1 when none starts there.
int longBracketLevel(const QString &text, qsizetype i)
{
    if (i >= text.size() || text[i] != QLatin1Char('['))
        return -1;
    qsizetype j = i + 1;
    while (j < text.size() && text[j] == QLatin1Char('='))
        ++j;
    // For "[==[" at 0, j stops at 3 and the level is 3 - 0 - 1 = 2; "[[" gives 0. A plain "[" as
    // in "a[1]" gives -1.
    return j < text.size() && text[j] == QLatin1Char('[') ? int(j - i - 1) : -1;
}

// Past the long bracket's close ("]==]"), or the text's end when it never closes.
qsizetype pastLongBracket(const QString &text, qsizetype i, int level)
{
    const QString close = QLatin1Char(']') + QString(level, QLatin1Char('=')) + QLatin1Char(']');
    // The search starts behind the opening bracket, which is level + 2 characters long. Only a
    // close with the same number of "=" signs counts, so "]]" does not end a "[=[" string.
    const qsizetype at = text.indexOf(close, i + level + 2);
    return at < 0 ? text.size() : at + close.size();
}

// Gives the tokens in the order of the text, without overlaps. Each turn of the loop moves i on by
// at least one character, so unknown characters end up as one-character symbols and cannot stall
// it.
std::vector<Token> tokens(const QString &text)
{
    std::vector<Token> found;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        if (c == QLatin1Char('-') && i + 1 < size && text[i + 1] == QLatin1Char('-')) {
            // "--[[" opens a block comment that may span lines. With no long bracket straight
            // after the dashes the comment ends with its line.
            const int level = longBracketLevel(text, i + 2);
            if (level >= 0) {
                i = pastLongBracket(text, i + 2, level);
            } else {
                while (i < size && text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r'))
                    ++i;
            }
            continue;
        }
        if (isNameStart(c)) {
            while (i < size && isNameChar(text[i]))
                ++i;
            found.push_back({Token::Type::Name, start, i});
        } else if (isDigit(c) || (c == QLatin1Char('.') && i + 1 < size && isDigit(text[i + 1]))) {
            // Taken broadly, not checked: "0x1F", "3.25" and "1e-5" each become one token. The
            // sign is part of the number only straight after an "e" or "E", so "1-5" stays three
            // tokens.
            while (i < size && (isNameChar(text[i]) || text[i] == QLatin1Char('.')
                                || ((text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))
                                    && (text[i - 1] == QLatin1Char('e') || text[i - 1] == QLatin1Char('E')))))
                ++i;
            found.push_back({Token::Type::Number, start, i});
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            ++i;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. A string left open ends at its line, which keeps a quote being typed from
            // swallowing the rest of the script.
            while (i < size && text[i] != c && text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r'))
                i += text[i] == QLatin1Char('\\') && i + 1 < size ? 2 : 1;
            // Steps over the closing quote, or over the line break that ended an open string; at
            // the text's end there is nothing to step over.
            i = std::min(size, i + 1);
            found.push_back({Token::Type::String, start, i});
        } else if (const int level = longBracketLevel(text, i); level >= 0) {
            i = pastLongBracket(text, i, level);
            found.push_back({Token::Type::String, start, i});
        } else {
            // "..." has to come before "..", since the first match wins and three dots would
            // otherwise split into two tokens.
            static const QString kLong[] = {QStringLiteral("..."), QStringLiteral(".."), QStringLiteral("=="),
                                            QStringLiteral("~="), QStringLiteral("<="), QStringLiteral(">=")};
            i = start + 1;
            for (const QString &symbol : kLong) {
                if (QStringView(text).mid(start, symbol.size()) == symbol) {
                    i = start + symbol.size();
                    break;
                }
            }
            found.push_back({Token::Type::Symbol, start, i});
        }
    }
    return found;
}

// The tokens of a text with lookups for the code below. textOf(), is() and isName() take a
// position outside the list and answer with nothing or false, so callers look at i - 1 or i + 3
// without a check. operator[] has no such guard and needs a valid position.
class Tokens
{
public:
    explicit Tokens(const QString &text) : m_text(text), m_tokens(tokens(text)) {}

    qsizetype size() const { return qsizetype(m_tokens.size()); }
    const Token &operator[](qsizetype i) const { return m_tokens[size_t(i)]; }
    QStringView textOf(qsizetype i) const
    {
        if (i < 0 || i >= size())
            return {};
        const Token &token = m_tokens[size_t(i)];
        return QStringView(m_text).mid(token.start, token.end - token.start);
    }
    bool is(qsizetype i, QLatin1String what) const
    {
        return i >= 0 && i < size() && m_tokens[size_t(i)].type != Token::Type::String && textOf(i) == what;
    }
    bool isName(qsizetype i) const { return i >= 0 && i < size() && m_tokens[size_t(i)].type == Token::Type::Name; }
    // The tokens that hold the index or touch it, the earlier first.
    QList<qsizetype> at(qsizetype index) const
    {
        QList<qsizetype> found;
        // An index between two touching tokens belongs to both: in "NewMission.Typ" index 11 ends
        // the "." and starts "Typ". The tokens are in order, so the loop stops at the first one
        // that starts behind the index.
        for (qsizetype i = 0; i < size(); ++i) {
            if (m_tokens[size_t(i)].start <= index && index <= m_tokens[size_t(i)].end)
                found.append(i);
            if (m_tokens[size_t(i)].start > index)
                break;
        }
        return found;
    }

private:
    // A reference, not a copy: the text must outlive this object and the views textOf() gives out.
    const QString &m_text;
    std::vector<Token> m_tokens;
};

const QLatin1String kTable("NewMission");

bool isKeyword(QStringView word)
{
    static const char *const kKeywords[] = {"and",   "break", "do",  "else", "elseif", "end",    "false",
                                            "for",   "function", "if", "in", "local",  "nil",    "not",
                                            "or",    "repeat", "return", "then", "true", "until", "while"};
    for (const char *keyword : kKeywords) {
        if (word == QLatin1String(keyword))
            return true;
    }
    return false;
}

// "NewMission" as a table of its own at i: not a field of another table.
bool isTableAt(const Tokens &t, qsizetype i)
{
    return t.is(i, kTable) && !t.is(i - 1, QLatin1String(".")) && !t.is(i - 1, QLatin1String(":"));
}

// "=" that assigns, at i.
bool isAssignment(const Tokens &t, qsizetype i)
{
    return t.is(i, QLatin1String("="));
}

qsizetype lineEnd(const QString &text, qsizetype from)
{
    while (from < text.size() && text[from] != QLatin1Char('\n') && text[from] != QLatin1Char('\r'))
        ++from;
    return from;
}

// A symbol before the tree is built. parent is an index into the same list, -1 for the top level;
// a parent is added before its children, so its index is the smaller one and the nesting has no
// cycles.
struct Node
{
    ScriptSymbol symbol;
    int parent;
};

QList<ScriptSymbol> childrenOf(int parent, const std::vector<Node> &nodes, const std::vector<std::vector<int>> &kids)
{
    QList<ScriptSymbol> children;
    // The lists are shifted by one so that the top level, parent -1, has slot 0.
    for (const int k : kids[size_t(parent + 1)]) {
        ScriptSymbol symbol = nodes[size_t(k)].symbol;
        symbol.children = childrenOf(k, nodes, kids);
        children.append(symbol);
    }
    return children;
}

// Gives the number only when it is whole and in range: "12", "12.0" and "0xC" all give 12, "2.5"
// gives nothing. The bound is tested before the cast, so the value fits an int, and the negated
// form also refuses a NaN.
std::optional<int> missionNumber(QStringView written)
{
    bool ok = false;
    double value = 0;
    if (written.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = double(written.mid(2).toLongLong(&ok, 16));
    else
        value = written.toDouble(&ok);
    if (!ok || !(value >= 0 && value < 1e9) || value != std::floor(value))
        return std::nullopt;
    return int(value);
}

// Whether the token at i carries on the expression before it. After "NextMission = 5", a following
// "+ x" means that 5 is not the value the field gets.
bool continuesExpression(const Tokens &t, qsizetype i)
{
    static const char *const kOperators[] = {"+", "-", "*", "/", "%", "^", "..", "(", "[", "and", "or"};
    for (const char *op : kOperators) {
        if (t.is(i, QLatin1String(op)))
            return true;
    }
    return false;
}

bool isNextMissionField(QStringView name)
{
    return name == QLatin1String("NextMission") || name == QLatin1String("NextMission2")
        || name == QLatin1String("NextMission3");
}

} // namespace

// The stack of frames mirrors Lua's blocks: "function", "if", "do" and "repeat" open one, "end"
// and "until" close one. "for" and "while" are not counted, as the "do" that belongs to them is;
// counting both would leave a frame open after their single "end". The fields and functions found
// go to the innermost open function that has a symbol.
QList<ScriptSymbol> scriptSymbols(const QString &text)
{
    const Tokens t(text);
    std::vector<Node> nodes;
    struct Frame
    {
        bool function;
        int node; // -1: no symbol of its own
    };
    std::vector<Frame> frames;
    auto owner = [&frames] {
        // Frames without a symbol are passed over, so a field set inside an "if" or an unnamed
        // function belongs to the named function around it.
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
            if (it->node >= 0)
                return it->node;
        }
        return -1;
    };
    // A field's range runs from the given start to the end of the line its "=" stands on, even
    // when the value goes on below.
    auto addField = [&](qsizetype nameToken, qsizetype from, qsizetype assignment) {
        const Token &name = t[nameToken];
        nodes.push_back({{ScriptSymbol::Kind::Field, QString(kTable) + QLatin1Char('.') + t.textOf(nameToken).toString(),
                          {from, lineEnd(text, t[assignment].end)}, {name.start, name.end}, {}},
                         owner()});
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].type != Token::Type::Name)
            continue;
        const QStringView word = t.textOf(i);
        if (word == QLatin1String("function")) {
            QString name;
            ScriptSpan nameSpan;
            qsizetype from = t.is(i - 1, QLatin1String("local")) ? t[i - 1].start : t[i].start;
            qsizetype j = i + 1;
            if (t.isName(j) && !isKeyword(t.textOf(j))) {
                nameSpan.start = t[j].start;
                // Steps over a dotted name two tokens at a time: for "function A.b:c(" j moves
                // from A to b to c, and the span covers "A.b:c".
                while (t.isName(j) && (t.is(j + 1, QLatin1String(".")) || t.is(j + 1, QLatin1String(":"))) && t.isName(j + 2))
                    j += 2;
                nameSpan.end = t[j].end;
                // Without the "(" the name is still being typed. The function then gets a frame
                // but no symbol, so its "end" is still matched.
                if (t.is(j + 1, QLatin1String("(")))
                    name = QStringView(text).mid(nameSpan.start, nameSpan.end - nameSpan.start).toString();
            } else if (t.is(i - 1, QLatin1String("=")) && t.isName(i - 2) && !isKeyword(t.textOf(i - 2))) {
                // "A.b = function": the name is what it is given to.
                qsizetype k = i - 2;
                // Walks back from the last part to the first: for "A.b.c = function" k goes from c
                // to A.
                while (t.is(k - 1, QLatin1String(".")) && t.isName(k - 2))
                    k -= 2;
                nameSpan = {t[k].start, t[i - 2].end};
                name = QStringView(text).mid(nameSpan.start, nameSpan.end - nameSpan.start).toString();
                from = t.is(k - 1, QLatin1String("local")) ? t[k - 1].start : t[k].start;
            }
            int node = -1;
            if (!name.isEmpty()) {
                node = int(nodes.size());
                // The range reaches to the text's end until the matching "end" cuts it, so a
                // function still being written holds all that follows.
                nodes.push_back({{ScriptSymbol::Kind::Function, name, {from, text.size()}, nameSpan, {}}, owner()});
            }
            frames.push_back({true, node});
        } else if (word == QLatin1String("if") || word == QLatin1String("do") || word == QLatin1String("repeat")) {
            frames.push_back({false, -1});
        } else if (word == QLatin1String("end") || word == QLatin1String("until")) {
            // An "end" too many is ignored rather than taken from an empty stack.
            if (frames.empty())
                continue;
            if (frames.back().node >= 0)
                nodes[size_t(frames.back().node)].symbol.range.end = t[i].end;
            frames.pop_back();
        } else if (isTableAt(t, i) && t.is(i + 1, QLatin1String(".")) && t.isName(i + 2) && isAssignment(t, i + 3)) {
            addField(i + 2, t[i].start, i + 3);
        } else if (isTableAt(t, i) && isAssignment(t, i + 1) && t.is(i + 2, QLatin1String("{"))) {
            // The fields of its constructor: "Name =" straight inside its braces.
            int depth = 0;
            // Only j moves here. The main loop goes on behind i and walks the constructor again,
            // which is how functions written inside it are found and their blocks counted.
            for (qsizetype j = i + 2; j < t.size(); ++j) {
                if (t.is(j, QLatin1String("{")) || t.is(j, QLatin1String("(")) || t.is(j, QLatin1String("[")))
                    ++depth;
                else if (t.is(j, QLatin1String("}")) || t.is(j, QLatin1String(")")) || t.is(j, QLatin1String("]")))
                    --depth;
                if (depth <= 0)
                    break;
                const bool itemStart = t.is(j - 1, QLatin1String("{")) || t.is(j - 1, QLatin1String(","))
                    || t.is(j - 1, QLatin1String(";"));
                // Depth 1 means straight inside the table: in "{ A = { B = 1 } }" A is a field,
                // and B at depth 2 is not.
                if (depth == 1 && itemStart && t.isName(j) && isAssignment(t, j + 1))
                    addField(j, t[j].start, j + 1);
            }
        }
    }
    // Sorts the nodes under their parents in the order they were found, so children come out in
    // the order of the text.
    std::vector<std::vector<int>> kids(nodes.size() + 1);
    for (size_t k = 0; k < nodes.size(); ++k)
        kids[size_t(nodes[k].parent + 1)].push_back(int(k));
    return childrenOf(-1, nodes, kids);
}

std::optional<QString> newMissionFieldAt(const QString &text, qsizetype index, ScriptSpan *span)
{
    const Tokens t(text);
    for (const qsizetype i : t.at(index)) {
        if (t.isName(i) && t.is(i - 1, QLatin1String(".")) && isTableAt(t, i - 2)) {
            if (span)
                *span = {t[i].start, t[i].end};
            return t.textOf(i).toString();
        }
    }
    return std::nullopt;
}

std::optional<qsizetype> fieldCompletionStart(const QString &text, qsizetype index)
{
    const Tokens t(text);
    const QList<qsizetype> here = t.at(index);
    // The later token is tried first, but one that only starts at the index is skipped, since
    // nothing of it is typed yet. In "NewMission.Typ" index 11 gives 11 through the "." and index
    // 13 gives 11 through "Typ".
    for (auto it = here.crbegin(); it != here.crend(); ++it) {
        const qsizetype i = *it;
        if (t[i].start >= index)
            continue;
        if (t.is(i, QLatin1String(".")) && t[i].end == index && isTableAt(t, i - 1))
            return index;
        if (t.isName(i) && t.is(i - 1, QLatin1String(".")) && isTableAt(t, i - 2))
            return t[i].start;
    }
    return std::nullopt;
}

std::optional<int> nextMissionAt(const QString &text, qsizetype index)
{
    const Tokens t(text);
    for (const qsizetype i : t.at(index)) {
        qsizetype field = -1;
        // From the name the field is this token; from the number it is two tokens back, across the
        // "=". Both ways then pass the same tests, which also catch a position before the first
        // token.
        if (t.isName(i) && isNextMissionField(t.textOf(i)))
            field = i;
        else if (t[i].type == Token::Type::Number && isAssignment(t, i - 1))
            field = i - 2;
        if (field < 0 || !t.isName(field) || !isNextMissionField(t.textOf(field)) || !isAssignment(t, field + 1))
            continue;
        const qsizetype value = field + 2;
        // A value that is not a lone number, such as "5 + x" or a variable, leads to no mission.
        if (value >= t.size() || t[value].type != Token::Type::Number || continuesExpression(t, value + 1))
            continue;
        return missionNumber(t.textOf(value));
    }
    return std::nullopt;
}
