#pragma once

#include "common/filehistory.h"
#include "common/loadedfile.h"
#include "common/scriptwrite.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QStatusBar;

// replaceScript in this program's history: every writer of a script replaces it this way. What
// became of the version is told on the status bar (when given): a failure once for each file and
// reason, a file too large for the history once.
ScriptWrite writeScript(QStatusBar *statusBar, const QString &gameFolder, const QString &path,
                        const std::optional<QByteArray> &expected, const QByteArray &bytes, VersionCause cause);

// After a reload of a script another program changed: keeps the bytes the editor had (oldBytes),
// told as above.
void keepReplacedVersion(QStatusBar *statusBar, const QString &gameFolder, const QString &path,
                         const QByteArray &oldBytes, const QByteArray &newBytes, VersionCause cause);

// What an editor's save expects in its file, and what will have replaced the bytes kept.
struct EditorSave
{
    std::optional<QByteArray> expected;
    VersionCause cause = VersionCause::Save;
};

// Where an editor's save of path begins, before its text is taken: the file as the editor loaded it
// (file), or, when another program changed it since, as it is now, once the user agreed to replace it
// (ask). replaced: the find bar's replace made the edits. False when the user declined; throws FileError.
bool beginEditorSave(const LoadedFile &file, const QString &path, bool replaced, const std::function<bool()> &ask,
                     EditorSave &save);
// Writes the editor's bytes over what save expects; a change another program or copy made meanwhile is
// asked about again (ask), never written over. file then remembers the written file. False when the
// user declined; throws FileError.
bool finishEditorSave(QStatusBar *statusBar, const QString &gameFolder, const QString &path, EditorSave save,
                      const QByteArray &bytes, const std::function<bool()> &ask, LoadedFile &file);
