#pragma once

#include <QByteArray>
#include <QList>

// One line of a line-by-line comparison of two texts.
struct DiffLine
{
    enum class Kind { Same, Removed, Added };

    Kind kind;
    QByteArray text; // the line with its own line end, exactly as in its text
};

// The lines of a text, each with its line end ("\r\n", "\n", or none after the last).
QList<QByteArray> splitLines(const QByteArray &text);

// The shortest list of removed and added lines that turns before into after,
// with the lines both keep between them; a removal comes before the addition
// that replaces it. Line ends count: "a\r\n" and "a\n" are different lines.
QList<DiffLine> diffLines(const QByteArray &before, const QByteArray &after);

// A run of changed lines with the lines around them, as a unified diff shows it: the lines from
// beforeStart (from 1) in the one text and from afterStart in the other.
struct DiffHunk
{
    int beforeStart = 0;
    int beforeCount = 0;
    int afterStart = 0;
    int afterCount = 0;
    QList<DiffLine> lines;
};

// The changes of diffLines, each with up to context unchanged lines before and after it; changes
// that close together share a hunk.
QList<DiffHunk> diffHunks(const QByteArray &before, const QByteArray &after, int context = 3);
