/*
 * Colours Lua text in a QScintilla editor and computes its fold levels. styleText() receives a
 * range from the editor, widens it to whole lines and passes each to styleLine(), which returns
 * one style per byte and the line's effect on block depth. The depth after each line is stored as
 * its Scintilla line state, so styling can resume at any line from the state of the one before.
 * Words are compared in capitals, and the keyword tables also supply the completion words.
 */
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

bool isKeyword(const QByteArray &upperWord)
{
    for (const char *keyword : kKeywords) {
        if (upperWord == keyword)
            return true;
    }
    return false;
}

// How a word moves the fold depth: openers and closers of Lua blocks.
int foldEffect(const QByteArray &upperWord, bool &opens)
{
    // IF, FOR and WHILE have no effect of their own, since their THEN or DO already counts the
    // block; counting both would need two ENDs.
    if (upperWord == "FUNCTION" || upperWord == "DO" || upperWord == "THEN" || upperWord == "REPEAT"
        || upperWord == "{") {
        opens = true;
        return 1;
    }
    // ELSE closes one branch and opens the next, so the depth stays while the line still counts as
    // an opener.
    if (upperWord == "ELSE") {
        opens = true;
        return 0;
    }
    // ELSEIF takes away the level that its own THEN adds again: "elseif b then" gives -1 + 1 = 0.
    if (upperWord == "END" || upperWord == "UNTIL" || upperWord == "}" || upperWord == "ELSEIF")
        return -1;
    return 0;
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
    int opens = 0;
    int i = 0;
    while (i < n) {
        const char c = line[i];
        if (c == '\'') {
            int j = i + 1;
            while (j < n && line[j] != '\'')
                ++j;
            // The closing quote belongs to the string; without one, the string runs to the end of
            // the line and no further.
            const int stop = j < n ? j + 1 : n;
            std::memset(result.styles.data() + i, String, stop - i);
            i = stop;
        } else if (c == '&') {
            int j = i + 1;
            while (j < n && line[j] != ';' && line[j] != ' ')
                ++j;
            // Only a run closed by ";" before any space is an entity: "&lt;" styles 4 bytes.
            // Otherwise just the "&" is skipped, and what follows is scanned as ordinary text.
            if (j < n && line[j] == ';') {
                std::memset(result.styles.data() + i, Entity, j + 1 - i);
                i = j + 1;
            } else {
                ++i;
            }
        } else if (isIdentifierChar(c) || c == '{' || c == '}') {
            int j = i + 1;
            // A brace is a word by itself, so "{{" counts as two openers.
            if (c != '{' && c != '}') {
                while (j < n && isIdentifierChar(line[j]))
                    ++j;
            }
            const QByteArray word = line.mid(i, j - i).toUpper();
            if (isKeyword(word)) {
                std::memset(result.styles.data() + i, Keyword, j - i);
                bool opensHere = false;
                const int effect = foldEffect(word, opensHere);
                result.depthChange += effect;
                if (opensHere)
                    ++opens;
            } else if (word == "REPEAT" || word == "UNTIL") {
                // These two stay in the default style but still move the fold depth, so they are
                // handled apart from the highlighted keywords.
                bool unused = false;
                result.depthChange += foldEffect(word, unused);
                if (word == "REPEAT")
                    ++opens;
            }
            i = j;
        } else {
            ++i;
        }
    }
    // Zero is accepted because an "else" line opens a block without changing the depth. A line
    // that closes more than it opens gets no header.
    result.opensBlock = opens > 0 && result.depthChange >= 0;
    return result;
}

void LuaKeywordLexer::styleText(int start, int end)
{
    QsciScintilla *ed = editor();
    if (!ed)
        return;
    // Styles never run across a line end, so restyle whole lines.
    int firstLine = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)));
    int lastLine = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end)));
    // The previous line's state is the depth this line starts at; the first line starts at 0.
    int depth = firstLine > 0
        ? int(ed->SendScintilla(QsciScintilla::SCI_GETLINESTATE, static_cast<unsigned long>(firstLine - 1)))
        : 0;

    const int lineStart = int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine)));
    // From here each setStyling() call continues where the last one ended, so the lengths for a
    // line must add up to all its bytes, line end included, or later styles would shift.
    startStyling(lineStart);
    for (int line = firstLine; line <= lastLine; ++line) {
        const int from = int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
        const int to = int(ed->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)));
        const int next = line + 1 < ed->lines()
            ? int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1)))
            : to;
        // Cut to the line's own length, so that there is exactly one style per byte.
        const QByteArray text = ed->bytes(from, to).left(to - from);
        const LineStyle styled = styleLine(text);
        int runStart = 0;
        // Goes one past the last byte to write out the final run: styles K K D D give 2 bytes at k
        // = 2 and 2 more at k = 4. An empty line writes nothing.
        for (int k = 1; k <= styled.styles.size(); ++k) {
            if (k == styled.styles.size() || styled.styles[k] != styled.styles[runStart]) {
                setStyling(k - runStart, styled.styles[runStart]);
                runStart = k;
            }
        }
        if (next > to)
            setStyling(next - to, Default);

        // A line's level is the depth before it, and its state the depth after it. For "if a
        // then", "b()", "end" the levels above the base are 0, 1, 1 and the states 1, 1, 0.
        int level = QsciScintilla::SC_FOLDLEVELBASE + std::max(0, depth);
        if (styled.opensBlock)
            level |= QsciScintilla::SC_FOLDLEVELHEADERFLAG;
        ed->SendScintilla(QsciScintilla::SCI_SETFOLDLEVEL, static_cast<unsigned long>(line), long(level));
        // Held at 0 so that a surplus "end" can't push the lines after it below the base level.
        depth = std::max(0, depth + styled.depthChange);
        ed->SendScintilla(QsciScintilla::SCI_SETLINESTATE, static_cast<unsigned long>(line), long(depth));
    }
}
