#pragma once

#include <QString>

// Text that came from a script (its messages, names, values, output) is shown as text and
// nothing more: never as a line break, a terminal's command or markup.

enum class Tabs { Escaped, Kept };

// The text as one line: every control character (C0, DEL, C1) and the two Unicode line
// breaks written as Lua writes them in a string, "\n", "\r" or "\027" (each UTF-8 byte in
// three decimal digits), so a reader sees what the script holds and one finding stays one
// line. A widget may keep tabs, which it shows as space; a terminal gets "\t".
QString inertLine(const QString &text, Tabs tabs = Tabs::Escaped);

// A tooltip that shows text exactly as written, each of its lines an inert line (tabs kept).
// Qt takes a tooltip whose first line looks like markup for rich text: such a text is
// escaped into markup that shows it as it is.
QString plainToolTip(const QString &text);
