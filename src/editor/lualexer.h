#pragma once

#include <Qsci/qscilexercustom.h>

#include <QFont>
#include <QStringList>

// The keyword highlighter of the mission editor: a case-insensitive keyword
// list (with "{" and "}"), strings between single quotes and "&...;" entities.
// Lua comments get no style of their own. Folding follows Lua's blocks.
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

    // The style of every byte of one line (without its line end), and the
    // change of block depth that the line brings.
    struct LineStyle
    {
        QByteArray styles;
        int depthChange = 0;
        bool opensBlock = false;
    };
    static LineStyle styleLine(const QByteArray &line);

    // Lua's keywords in lower case, as a script writes them.
    static QStringList luaKeywords();

private:
    QFont m_font;
};
