#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// A document's text as the client holds it, and the client's positions in it.

// How a position's character counts: in UTF-16 code units (the protocol's default) or in
// UTF-8 bytes, as negotiated at the start.
enum class PositionEncoding { Utf16, Utf8 };

struct LspPosition
{
    int line = 0;
    int character = 0;
};

class LspText
{
public:
    explicit LspText(const QString &text = QString());

    const QString &text() const { return m_text; }
    // Lines end at "\n", "\r\n" or "\r"; a text has at least one line.
    int lineCount() const { return int(m_lineStarts.size()); }
    // A line (from 0) without its line end; empty past the last one.
    QStringView line(int line) const;
    qsizetype lineStart(int line) const;

    // The index into the text of a client's position: past a line's end it is the line's end,
    // past the last line the text's end, and in the middle of a character that character.
    qsizetype indexOf(const LspPosition &position, PositionEncoding encoding) const;
    LspPosition positionOf(qsizetype index, PositionEncoding encoding) const;

    // Replaces the text between two indexes.
    void replace(qsizetype from, qsizetype to, const QString &with);

private:
    void findLines();

    QString m_text;
    QList<qsizetype> m_lineStarts;
};

// Where the lines of a text went after a change: the lines before the first changed one stay,
// those after the last changed one move by the lines added or taken; the changed ones are gone.
class LineShift
{
public:
    LineShift(const LspText &before, const LspText &after);
    // A line (from 0) of the text before, in the text after; nothing for a changed line.
    std::optional<int> map(int line) const;

private:
    int m_same = 0;      // lines alike at the start
    int m_sameAfter = 0; // lines alike at the end, not counting those at the start
    int m_linesBefore = 0;
    int m_delta = 0;
};

