#pragma once

#include <QString>

// Text that came from a script (its messages, names, values, output) is shown as text and
// nothing more: never as a line break, a terminal's command or markup.

// The text as one line: every control character (C0, DEL, C1) and the two Unicode line
// breaks written as Lua writes them in a string, "\n", "\t" or "\027" (each UTF-8 byte in
// three decimal digits), so a reader sees what the script holds and one finding stays one line.
QString inertLine(const QString &text);

// A tooltip that shows text exactly as written, whatever it holds: a tooltip that looks like
// HTML is otherwise taken as rich text. Each line of the text is made an inert line; the
// lines stay lines.
QString plainToolTip(const QString &text);
