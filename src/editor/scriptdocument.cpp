#include "editor/scriptdocument.h"

#include "common/fileerror.h"
#include "common/prompts.h"
#include "common/textfile.h"
#include "editor/codeeditor.h"
#include "editor/editortexts.h"
#include "editor/encodingindicator.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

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

void tellKeeping(const ScriptNotice &notice, const QString &path, FileHistory::Keeping keeping, const QString &failure)
{
    const QString fileName = QFileInfo(path).fileName();
    switch (keeping) {
    case FileHistory::Keeping::Kept:
        toldFailures().remove(path);
        break;
    case FileHistory::Keeping::Unchanged:
        break;
    case FileHistory::Keeping::TooLarge:
        if (toldTooLarge().contains(path))
            break;
        toldTooLarge().insert(path);
        if (notice)
            notice(EditorTexts::VersionTooLarge.arg(fileName));
        break;
    case FileHistory::Keeping::Failed: {
        const auto told = toldFailures().constFind(path);
        if (told != toldFailures().cend() && *told == failure)
            break;
        toldFailures().insert(path, failure);
        if (notice)
            notice(EditorTexts::VersionNotKept.arg(fileName, failure));
        break;
    }
    }
}

// What a save expects in its file, and what will have replaced the bytes kept.
struct SaveTarget
{
    std::optional<QByteArray> expected;
    VersionCause cause = VersionCause::Save;
};

// Where a save of path begins, before the editor's text is taken: the file as it was loaded
// (file), or, when another program changed it since, as it is now, once the user agreed to replace
// it (ask). replaced: the find bar's replace made the edits. False when the user declined.
bool beginSave(const LoadedFile &file, const QString &path, bool replaced, const std::function<bool()> &ask,
               SaveTarget &target)
{
    target.cause = replaced ? VersionCause::Replace : VersionCause::Save;
    if (file.path() != path) {
        // Text not loaded from this file replaces whatever it holds.
        target.expected = bytesOnDisk(path);
        return true;
    }
    if (!file.writeNeedsConfirmation()) {
        target.expected = file.existed() ? std::optional<QByteArray>(file.bytes()) : std::nullopt;
        return true;
    }
    // Read before the question, so what the user agrees to replace is what the save replaces.
    target.expected = bytesOnDisk(path);
    if (!ask())
        return false;
    target.cause = VersionCause::ReplacedOutside;
    return true;
}

// Writes bytes over what the target expects; a change another program or copy made meanwhile is
// asked about again (ask), never written over. file then remembers the written file.
bool finishSave(const ScriptNotice &notice, const QString &gameFolder, const QString &path, SaveTarget target,
                const QByteArray &bytes, const std::function<bool()> &ask, LoadedFile &file)
{
    for (;;) {
        ScriptWrite result = writeScript(notice, gameFolder, path, target.expected, bytes, target.cause);
        if (result.written) {
            file = result.file;
            return true;
        }
        if (!ask())
            return false;
        target.expected = std::move(result.found);
        target.cause = VersionCause::ReplacedOutside;
    }
}

} // namespace

ScriptDocument::ScriptDocument(CodeEditor *editor, QObject *parent)
    : QObject(parent), m_editor(editor)
{
}

QString ScriptDocument::fileName() const
{
    return QFileInfo(m_path).fileName();
}

bool ScriptDocument::isModified() const
{
    return m_editor->modifiedFlag();
}

void ScriptDocument::keepJournal(JournalKeeper::SubjectSource subject)
{
    m_journal = new JournalKeeper(
        m_editor, std::move(subject), [this]() -> const LoadedFile & { return m_file; },
        [this](const QString &text) { emit notice(text); }, this);
}

bool ScriptDocument::offerRecovery()
{
    return m_journal && m_journal->offerRecovery();
}

void ScriptDocument::load(const QString &path)
{
    m_editor->clearText();
    m_file.forget();
    QByteArray bytes;
    // Anything in the file's place is read, so a folder or a pipe there is reported.
    if (QFileInfo::exists(path))
        bytes = readFileBytes(path);
    // Named before the text arrives: what the load tells names the file.
    m_path = path;
    m_editor->loadBytes(bytes);
    m_file.remember(path, bytes);
    m_toldChangedOnDisk = false;
}

void ScriptDocument::forget()
{
    m_path.clear();
    m_file.forget();
    m_toldChangedOnDisk = false;
}

bool ScriptDocument::save()
{
    if (m_path.isEmpty())
        return false;
    const QString name = fileName();
    const auto ask = [&name] { return prompts().ask(EditorTexts::ChangedOutsideQuestion.arg(name)); };
    const ScriptNotice tell = [this](const QString &text) { emit notice(text); };
    try {
        SaveTarget target;
        if (!beginSave(m_file, m_path, m_editor->replacedSinceSave(), ask, target))
            return false;
        if (!settleEncodingBeforeSave(*m_editor, name))
            return false;
        if (!finishSave(tell, m_gameFolder, m_path, std::move(target), m_editor->fileBytes(), ask, m_file))
            return false;
    } catch (const FileError &error) {
        prompts().showError(error.message());
        return false;
    }
    if (m_journal)
        m_journal->discard();
    m_toldChangedOnDisk = false;
    m_editor->setModifiedFlag(false);
    m_editor->markSaved();
    return true;
}

bool ScriptDocument::askBeforeLeaving()
{
    if (!isModified() || m_path.isEmpty())
        return true;
    switch (prompts().askYesNoCancel(EditorTexts::FileSaveQuestion.arg(fileName()), m_questionTitle)) {
    case Prompts::Answer::Yes:
        return save();
    case Prompts::Answer::No:
        if (m_journal)
            m_journal->discard();
        return true;
    case Prompts::Answer::Cancel:
        break;
    }
    return false;
}

void ScriptDocument::followChangeOnDisk()
{
    if (m_toldChangedOnDisk || !m_file.changedOnDisk())
        return;
    // Without edits the editor follows the file; a deleted file keeps its text in the editor,
    // the only copy left.
    if (!isModified() && QFileInfo(m_file.path()).isFile()) {
        try {
            const int line = m_editor->firstVisibleLine();
            int caretLine = 0;
            int caretIndex = 0;
            m_editor->getCursorPosition(&caretLine, &caretIndex);
            const QByteArray before = m_file.bytes();
            load(m_path);
            keepReplacedVersion([this](const QString &text) { emit notice(text); }, m_gameFolder, m_path, before,
                                m_file.bytes(), VersionCause::Reloaded);
            m_editor->setCursorPosition(caretLine, caretIndex);
            m_editor->setFirstVisibleLine(line);
            return;
        } catch (const FileError &) {
        }
    }
    m_toldChangedOnDisk = true;
    emit notice(EditorTexts::ChangedOnDiskNotice.arg(QFileInfo(m_file.path()).fileName()));
}

bool ScriptDocument::restoreVersion(const QByteArray &bytes)
{
    if (!askBeforeLeaving())
        return false;
    m_editor->restoreFileBytes(bytes);
    return true;
}

ScriptWrite writeScript(const ScriptNotice &notice, const QString &gameFolder, const QString &path,
                        const std::optional<QByteArray> &expected, const QByteArray &bytes, VersionCause cause)
{
    ScriptWrite result = replaceScript(fileHistory(), gameFolder, path, expected, bytes, cause);
    if (result.written)
        tellKeeping(notice, path, result.keeping, result.versionFailure);
    return result;
}

void keepReplacedVersion(const ScriptNotice &notice, const QString &gameFolder, const QString &path,
                         const QByteArray &oldBytes, const QByteArray &newBytes, VersionCause cause)
{
    if (gameFolder.isEmpty())
        return;
    QString failure;
    const FileHistory::Keeping keeping = fileHistory().keep(gameFolder, path, oldBytes, newBytes, cause, &failure);
    tellKeeping(notice, path, keeping, failure);
}
