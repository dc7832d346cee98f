/*
 * Writes scripts to disk, hands the versions they replace to the file history, and tells in the
 * status bar when a version could not be kept. An editor's save takes two steps: beginEditorSave
 * settles which bytes the file is expected to hold, asking first where needed, and
 * finishEditorSave writes against them, asking again if the write is refused. What was already
 * told is shared by all windows for the program's run and has no lock, so calls belong on one
 * thread.
 */
#include "app/versionkeeping.h"

#include "app/apptexts.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStatusBar>

namespace {

// The failure last told for each file; a kept version forgets it, a new reason is told again.
QHash<QString, QString> &toldFailures()
{
    static QHash<QString, QString> told;
    return told;
}

QSet<QString> &toldTooLarge()
{
    static QSet<QString> told;
    return told;
}

void tellKeeping(QStatusBar *statusBar, const QString &path, FileHistory::Keeping keeping, const QString &failure)
{
    const QString fileName = QFileInfo(path).fileName();
    switch (keeping) {
    case FileHistory::Keeping::Kept:
        toldFailures().remove(path);
        break;
    case FileHistory::Keeping::Unchanged:
        break;
    case FileHistory::Keeping::TooLarge:
        // Told once per path for the whole run: unlike a failure, nothing takes the path out of
        // the set again.
        if (toldTooLarge().contains(path))
            break;
        toldTooLarge().insert(path);
        if (statusBar)
            statusBar->showMessage(AppTexts::VersionTooLarge.arg(fileName));
        break;
    case FileHistory::Keeping::Failed: {
        const auto told = toldFailures().constFind(path);
        if (told != toldFailures().cend() && *told == failure)
            break;
        toldFailures().insert(path, failure);
        if (statusBar)
            statusBar->showMessage(AppTexts::VersionNotKept.arg(fileName, failure));
        break;
    }
    }
}

} // namespace

ScriptWrite writeScript(QStatusBar *statusBar, const QString &gameFolder, const QString &path,
                        const std::optional<QByteArray> &expected, const QByteArray &bytes, VersionCause cause)
{
    ScriptWrite result = replaceScript(fileHistory(), gameFolder, path, expected, bytes, cause);
    // A refused write replaced nothing, so it has no version to tell about; the caller sees the
    // refusal in the result.
    if (result.written)
        tellKeeping(statusBar, path, result.keeping, result.versionFailure);
    return result;
}

void keepReplacedVersion(QStatusBar *statusBar, const QString &gameFolder, const QString &path,
                         const QByteArray &oldBytes, const QByteArray &newBytes, VersionCause cause)
{
    if (gameFolder.isEmpty())
        return;
    QString failure;
    const FileHistory::Keeping keeping = fileHistory().keep(gameFolder, path, oldBytes, newBytes, cause, &failure);
    tellKeeping(statusBar, path, keeping, failure);
}

bool beginEditorSave(const LoadedFile &file, const QString &path, bool replaced, const std::function<bool()> &ask,
                     EditorSave &save)
{
    save.cause = replaced ? VersionCause::Replace : VersionCause::Save;
    if (file.path() != path) {
        // Text not loaded from this file replaces whatever it holds.
        save.expected = bytesOnDisk(path);
        return true;
    }
    if (!file.writeNeedsConfirmation()) {
        // No value means the file was absent when loaded, which differs from an existing empty
        // file, whose expected bytes are an empty array.
        save.expected = file.existed() ? std::optional<QByteArray>(file.bytes()) : std::nullopt;
        return true;
    }
    // Read before the question, so what the user agrees to replace is what the save replaces.
    save.expected = bytesOnDisk(path);
    if (!ask())
        return false;
    save.cause = VersionCause::ReplacedOutside;
    return true;
}

bool finishEditorSave(QStatusBar *statusBar, const QString &gameFolder, const QString &path, EditorSave save,
                      const QByteArray &bytes, const std::function<bool()> &ask, LoadedFile &file)
{
    // With A expected but B on disk, the write is refused and ask is called; on a yes, B becomes
    // the expected content and the write is tried again. Should C have appeared meanwhile, the
    // user is asked once more, so an agreement covers only the content found before it.
    for (;;) {
        ScriptWrite result = writeScript(statusBar, gameFolder, path, save.expected, bytes, save.cause);
        if (result.written) {
            // The caller's file changes only on success; after a no it still describes what was
            // loaded before.
            file = result.file;
            return true;
        }
        if (!ask())
            return false;
        save.expected = std::move(result.found);
        save.cause = VersionCause::ReplacedOutside;
    }
}
