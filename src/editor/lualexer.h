#pragma once

#include <Qsci/qscilexercustom.h>

#include <QFont>
#include <QStringList>

// The keyword highlighter of the mission editor: a case-insensitive keyword
// list (with "{" and "}"), strings between single quotes and "&...;" entities.
// Lua comments get no style of their own. Folding follows Lua's own blocks: it
// reads comments, strings and long brackets as Lua does, whatever the colours say.
class LuaKeywordLexer : public QsciLexerCustom
{
    Q_OBJECT

public:
    enum Style { Default = 0, Keyword = 1, String = 2, Entity = 3 };

    LuaKeywordLexer(const QFont &font, QObject *parent = nullptr);

    const char *language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;
    void styleText(int start, int end) override;

    // The style of every byte of one line (without its line end).
    struct LineStyle
    {
        QByteArray styles;
    };
    static LineStyle styleLine(const QByteArray &line);

    // Where a line starts for the fold: the depth of open blocks, and what runs on from the
    // line before it (a long comment or string, a quoted string continued by a backslash, an
    // elseif whose then is still to come). Kept in the component's state of each line, so a
    // line is read once and only the lines after an edit are read again.
    struct FoldState
    {
        enum Open : unsigned char { Code, LongComment, LongString, DoubleQuoted, SingleQuoted };
        int depth = 0;
        Open open = Code;
        // The "=" signs of the open long bracket.
        int equals = 0;
        bool elseifBeforeThen = false;

        int packed() const;
        static FoldState unpacked(int state);
        bool operator==(const FoldState &other) const;
    };
    // A line's fold level (depth of blocks it lies in), whether a fold starts at it, and the
    // state the next line starts in.
    struct LineFold
    {
        int level = 0;
        bool header = false;
        FoldState after;
    };
    static LineFold foldLine(const char *text, int length, const FoldState &before);

    // Lua's keywords in lower case, as a script writes them.
    static QStringList luaKeywords();

private:
    QFont m_font;
};
