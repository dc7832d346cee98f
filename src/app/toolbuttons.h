#pragma once

#include <QString>

class QMenu;
class QToolBar;
class QToolButton;

// Adds a tool button to bar with its designer name, caption, hint (as tool tip
// and status-bar text; none when empty) and one of the program's own icons.
// A button without a caption is named by its hint for screen readers.
// On a bar with captions under the icons the button is 90 x 90, wider only
// where its caption would otherwise be cut.
QToolButton *addToolButton(QToolBar *bar, const char *name, const QString &caption, const QString &hint,
                           const char *icon);

// Lets a bar barely wider than its icons draw them whole: the bar drops its
// frame and margins, so its buttons fill its width (the toolkit shrinks an icon
// to the button it is drawn in).
void fitIconsToBar(QToolBar *bar);

// Draws a menu's icons at the given size instead of the small icon size.
void setMenuIconSize(QMenu *menu, int size);
