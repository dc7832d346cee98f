#pragma once

#include "common/filehistory.h"

#include <QByteArray>
#include <QString>

class QStatusBar;

// Before a write replaces a script, or a reload the text the editor had: keeps the bytes replaced
// (oldBytes, which the editor already holds) as a version in the history, off this thread. A version that cannot be kept never stops
// the write; the status bar (when given) says why once, and the next write tries again.
void keepReplacedVersion(QStatusBar *statusBar, const QString &gameFolder, const QString &path,
                            const QByteArray &oldBytes, const QByteArray &newBytes, VersionCause cause);

// The same for an editor's save of path: what it replaces is the text the editor loaded (loaded),
// or, when another program changed the file and the user chose to replace it, the file as it is now.
// replaced: the find bar's replace made the edits being saved.
void keepReplacedBytes(const QString &path, const QByteArray &newBytes, bool changedOutside, const QByteArray &loaded,
                       bool replaced, QStatusBar *statusBar, const QString &gameFolder);
