#include "editor/lualexer.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Held in capitals; words match without regard to case.
const std::array<const char *, 17> kKeywords = {
    "{", "}", "AND", "BREAK", "DO", "ELSE", "ELSEIF", "END", "FALSE", "FOR",
    "FUNCTION", "IF", "LOCAL", "NOT", "OR", "THEN", "TRUE",
};

// The rest of Lua 5.1's keywords, which the highlighter leaves plain.
const std::array<const char *, 6> kPlainKeywords = {"IN", "NIL", "REPEAT", "RETURN", "UNTIL", "WHILE"};

// ASCII only: bytes of accented letters end a word and keep the default style.
bool isIdentifierChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Compared in place: a line of half a megabyte holds a hundred thousand words.
bool isKeyword(const char *word, int length)
{
    for (const char *keyword : kKeywords) {
        if (std::strlen(keyword) == std::size_t(length) && qstrnicmp(word, keyword, uint(length)) == 0)
            return true;
    }
    return false;
}

// A line's fold state in the component's integer state of the line: the depth, what is open,
// the open bracket's "=" signs and the elseif flag.
constexpr int kDepthBits = 17;
constexpr int kMostDepth = (1 << kDepthBits) - 1;
constexpr int kOpenShift = kDepthBits;
constexpr int kEqualsShift = kOpenShift + 3;
// A bracket with more "=" signs than this is closed by any with at least as many.
constexpr int kMostEquals = (1 << 10) - 1;
constexpr int kElseifBit = 1 << (kEqualsShift + 10);

// The fold levels the component can hold above its base.
constexpr int kMostLevel = QsciScintilla::SC_FOLDLEVELNUMBERMASK - QsciScintilla::SC_FOLDLEVELBASE;

bool isWordStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isWord(const char *p, int n, const char *word)
{
    return std::strlen(word) == std::size_t(n) && std::memcmp(p, word, std::size_t(n)) == 0;
}

// The length of the long bracket that opens at p ("[", any "=", "["), and its "=" count; 0 when none does.
int longBracketOpener(const char *p, int n, int &equals)
{
    if (n < 2 || p[0] != '[')
        return 0;
    int k = 1;
    while (k < n && p[k] == '=')
        ++k;
    if (k >= n || p[k] != '[')
        return 0;
    equals = std::min(k - 1, kMostEquals);
    return k + 1;
}

// Where the long bracket with this many "=" signs closes in p[from, n): the offset after it, or -1.
int longBracketEnd(const char *p, int n, int from, int equals)
{
    int i = from;
    while (i < n) {
        const void *found = std::memchr(p + i, ']', std::size_t(n - i));
        if (!found)
            return -1;
        i = int(static_cast<const char *>(found) - p);
        int k = i + 1;
        while (k < n && p[k] == '=')
            ++k;
        const int count = k - i - 1;
        if (k < n && p[k] == ']' && (count == equals || (equals == kMostEquals && count > equals)))
            return k + 1;
        // The signs passed over cannot start a closer; the "]" after them can.
        i = k;
    }
    return -1;
}

// The end of a quoted string whose text starts at from: the offset after its closing quote, or n
// when the line ends first. continued: it ends in a backslash, so the string goes on in the next line.
int quotedEnd(const char *p, int n, int from, char quote, bool &continued)
{
    continued = false;
    for (int i = from; i < n; ++i) {
        if (p[i] == '\\') {
            if (i + 1 == n) {
                continued = true;
                return n;
            }
            ++i;
        } else if (p[i] == quote) {
            return i + 1;
        }
    }
    return n;
}

} // namespace

LuaKeywordLexer::LuaKeywordLexer(const QFont &font, QObject *parent)
    : QsciLexerCustom(parent), m_font(font)
{
    setDefaultFont(font);
    for (int style = Default; style <= Entity; ++style)
        setFont(defaultFont(style), style);
}

QStringList LuaKeywordLexer::luaKeywords()
{
    QStringList words;
    // "{" and "}" are highlighted, but they are no words to complete.
    auto add = [&words](const char *keyword) {
        // The first character is enough to tell the braces from the words. The result is lower
        // case and not sorted as a whole, as "true" is followed by "in".
        if (isIdentifierChar(keyword[0]))
            words.append(QString::fromLatin1(keyword).toLower());
    };
    std::for_each(kKeywords.begin(), kKeywords.end(), add);
    std::for_each(kPlainKeywords.begin(), kPlainKeywords.end(), add);
    return words;
}

const char *LuaKeywordLexer::language() const
{
    return "Lua";
}

QString LuaKeywordLexer::description(int style) const
{
    switch (style) {
    case Default:
        return QStringLiteral("Default");
    case Keyword:
        return QStringLiteral("Keyword");
    case String:
        return QStringLiteral("String");
    case Entity:
        return QStringLiteral("Entity");
    default:
        // An empty name tells QScintilla that the number is no style of this lexer.
        return QString();
    }
}

QColor LuaKeywordLexer::defaultColor(int style) const
{
    switch (style) {
    case Keyword:
        return QColor(128, 0, 0);
    case String:
        return QColor(0, 0, 160);
    case Entity:
        return QColor(0, 255, 0);
    default:
        return QColor(Qt::black);
    }
}

QFont LuaKeywordLexer::defaultFont(int style) const
{
    QFont font = m_font;
    font.setBold(style == Keyword || style == Entity);
    return font;
}

LuaKeywordLexer::LineStyle LuaKeywordLexer::styleLine(const QByteArray &line)
{
    LineStyle result;
    result.styles = QByteArray(line.size(), char(Default));
    const int n = int(line.size());
    int i = 0;
    while (i < n) {
        const char c = line[i];
        if (c == '\'') {
            int j = i + 1;
            while (j < n && line[j] != '\'')
                ++j;
            const int stop = j < n ? j + 1 : n;
            std::memset(result.styles.data() + i, String, stop - i);
            i = stop;
        } else if (c == '&') {
            int j = i + 1;
            while (j < n && line[j] != ';' && line[j] != ' ')
                ++j;
            if (j < n && line[j] == ';') {
                std::memset(result.styles.data() + i, Entity, j + 1 - i);
                i = j + 1;
            } else {
                ++i;
            }
        } else if (isIdentifierChar(c) || c == '{' || c == '}') {
            int j = i + 1;
            if (c != '{' && c != '}') {
                while (j < n && isIdentifierChar(line[j]))
                    ++j;
            }
            if (isKeyword(line.constData() + i, j - i))
                std::memset(result.styles.data() + i, Keyword, j - i);
            i = j;
        } else {
            ++i;
        }
    }
    return result;
}

int LuaKeywordLexer::FoldState::packed() const
{
    return std::min(depth, kMostDepth) | (int(open) << kOpenShift) | (std::min(equals, kMostEquals) << kEqualsShift)
        | (elseifBeforeThen ? kElseifBit : 0);
}

LuaKeywordLexer::FoldState LuaKeywordLexer::FoldState::unpacked(int state)
{
    FoldState s;
    s.depth = state & kMostDepth;
    s.open = Open((state >> kOpenShift) & 7);
    s.equals = (state >> kEqualsShift) & kMostEquals;
    s.elseifBeforeThen = state & kElseifBit;
    return s;
}

bool LuaKeywordLexer::FoldState::operator==(const FoldState &other) const
{
    return depth == other.depth && open == other.open && equals == other.equals
        && elseifBeforeThen == other.elseifBeforeThen;
}

LuaKeywordLexer::LineFold LuaKeywordLexer::foldLine(const char *p, int n, const FoldState &before)
{
    FoldState s = before;
    const int start = s.depth;
    int lowest = start;
    auto open = [&s] {
        if (s.depth < kMostDepth)
            ++s.depth;
    };
    auto close = [&s, &lowest] {
        if (s.depth > 0)
            --s.depth;
        lowest = std::min(lowest, s.depth);
    };
    // Opens a long bracket whose opener starts at p[i]; false when none does.
    auto longBracket = [&](int &i, FoldState::Open kind) {
        int equals = 0;
        const int length = longBracketOpener(p + i, n - i, equals);
        if (length == 0)
            return false;
        const int end = longBracketEnd(p, n, i + length, equals);
        if (end < 0) {
            s.open = kind;
            s.equals = equals;
            i = n;
        } else {
            i = end;
        }
        return true;
    };
    auto quoted = [&](int &i, char quote) {
        bool continued = false;
        i = quotedEnd(p, n, i, quote, continued);
        if (continued)
            s.open = quote == '"' ? FoldState::DoubleQuoted : FoldState::SingleQuoted;
    };

    int i = 0;
    switch (s.open) {
    case FoldState::LongComment:
    case FoldState::LongString: {
        const int end = longBracketEnd(p, n, 0, s.equals);
        i = end < 0 ? n : end;
        if (end >= 0) {
            s.open = FoldState::Code;
            s.equals = 0;
        }
        break;
    }
    case FoldState::DoubleQuoted:
    case FoldState::SingleQuoted: {
        const char quote = s.open == FoldState::DoubleQuoted ? '"' : '\'';
        s.open = FoldState::Code;
        quoted(i, quote);
        break;
    }
    case FoldState::Code:
        break;
    }

    while (i < n && s.open == FoldState::Code) {
        const char c = p[i];
        if (c == '-' && i + 1 < n && p[i + 1] == '-') {
            i += 2;
            if (!longBracket(i, FoldState::LongComment))
                break;
        } else if (c == '[') {
            if (!longBracket(i, FoldState::LongString))
                ++i;
        } else if (c == '"' || c == '\'') {
            ++i;
            quoted(i, c);
        } else if (c == '{') {
            open();
            ++i;
        } else if (c == '}') {
            close();
            ++i;
        } else if (isWordStart(c)) {
            int j = i + 1;
            while (j < n && isIdentifierChar(p[j]))
                ++j;
            const char *word = p + i;
            const int length = j - i;
            if (isWord(word, length, "function") || isWord(word, length, "do") || isWord(word, length, "repeat")) {
                open();
            } else if (isWord(word, length, "then")) {
                // The then of an elseif goes on in the fold its if opened.
                if (s.elseifBeforeThen)
                    s.elseifBeforeThen = false;
                else
                    open();
            } else if (isWord(word, length, "elseif")) {
                s.elseifBeforeThen = true;
            } else if (isWord(word, length, "end") || isWord(word, length, "until")) {
                close();
            }
            i = j;
        } else if (c >= '0' && c <= '9') {
            // A number's letters ("0xE", "1e5") are no words.
            int j = i + 1;
            while (j < n && (isIdentifierChar(p[j]) || p[j] == '.'))
                ++j;
            i = j;
        } else {
            ++i;
        }
    }

    LineFold result;
    result.after = s;
    // A line that closes a block and opens another ("end, function()", "}, {") starts a fold of
    // its own at the outer level, as the block before it ends there.
    result.level = lowest < start && s.depth > lowest ? lowest : start;
    result.header = s.depth > result.level;
    return result;
}

void LuaKeywordLexer::styleText(int start, int end)
{
    QsciScintilla *ed = editor();
    if (!ed)
        return;
    // Styles never run across a line end, so restyle whole lines.
    const int firstLine = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)));
    const int lastLine = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end)));
    FoldState state = firstLine > 0 ? FoldState::unpacked(int(ed->SendScintilla(
                                          QsciScintilla::SCI_GETLINESTATE, static_cast<unsigned long>(firstLine - 1))))
                                    : FoldState();

    const int lineStart = int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine)));
    startStyling(lineStart);
    for (int line = firstLine; line <= lastLine; ++line) {
        const int from = int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
        const int to = int(ed->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)));
        const int next = line + 1 < ed->lines()
            ? int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1)))
            : to;
        const QByteArray text = ed->bytes(from, to).left(to - from);
        const LineStyle styled = styleLine(text);
        int runStart = 0;
        for (int k = 1; k <= styled.styles.size(); ++k) {
            if (k == styled.styles.size() || styled.styles[k] != styled.styles[runStart]) {
                setStyling(k - runStart, styled.styles[runStart]);
                runStart = k;
            }
        }
        if (next > to)
            setStyling(next - to, Default);

        const LineFold fold = foldLine(text.constData(), int(text.size()), state);
        int level = QsciScintilla::SC_FOLDLEVELBASE + std::min(fold.level, kMostLevel);
        if (fold.header && fold.level < kMostLevel)
            level |= QsciScintilla::SC_FOLDLEVELHEADERFLAG;
        ed->SendScintilla(QsciScintilla::SCI_SETFOLDLEVEL, static_cast<unsigned long>(line), long(level));
        state = fold.after;
        ed->SendScintilla(QsciScintilla::SCI_SETLINESTATE, static_cast<unsigned long>(line), long(state.packed()));
    }
}
