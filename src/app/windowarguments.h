#pragma once

#include <QString>
#include <QStringList>

// The arguments of the window (the program started without the campaign check): the
// toolkit's own options and --drive. The reason the first other one is refused, or an
// empty text when there is none; decided before the application object exists, which
// needs a display.
QString refusedWindowArgument(const QStringList &arguments);

// True when the arguments ask for the language server (--lsp) instead of the window. Its
// arguments are --lsp and --stdio, which clients of the protocol add by themselves;
// refusedWindowArgument refuses any other beside them.
bool wantsLanguageServer(const QStringList &arguments);
