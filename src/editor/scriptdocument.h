#pragma once

#include "common/filehistory.h"
#include "common/loadedfile.h"
#include "common/scriptwrite.h"
#include "editor/journalkeeper.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CodeEditor;

// Shows a short notice (a status bar).
using ScriptNotice = std::function<void(const QString &)>;

// One script in one editor, from its load to its last save: which file it is, what the file held
// when it was loaded or last saved, the journal of its unsaved edits and the versions its replaces
// keep. Every editor of a file works through one, so all of them ask, save and follow the disk
// alike. Its commands report their own failures (prompts().showError) and say whether they
// happened; only load() throws, as what a failed load leads to is the window's to decide.
class ScriptDocument : public QObject
{
    Q_OBJECT

public:
    explicit ScriptDocument(CodeEditor *editor, QObject *parent = nullptr);

    CodeEditor &editor() const { return *m_editor; }
    // The file the text is saved into; empty while there is none.
    QString path() const { return m_path; }
    QString fileName() const;
    // The file as the text was loaded from it or last saved into it.
    const LoadedFile &loadedFile() const { return m_file; }
    bool isModified() const;

    // The game folder whose history keeps the versions its saves replace (empty: none kept).
    void setGameFolder(const QString &gameFolder) { m_gameFolder = gameFolder; }
    QString gameFolder() const { return m_gameFolder; }
    // The title of its save question (empty: the program's own).
    void setQuestionTitle(const QString &title) { m_questionTitle = title; }
    // From now on unsaved edits are kept in a journal under the subject.
    void keepJournal(JournalKeeper::SubjectSource subject);
    // Offers journals of the file that programs no longer running left behind; true when one was
    // restored as unsaved edits.
    bool offerRecovery();

    // Replaces the text with the file at path; a missing file gives an empty text. Throws
    // FileError: the text is then empty and belongs to no loaded file, the path stays as it was.
    void load(const QString &path);
    // The text belongs to no file from now on.
    void forget();

    // Writes the text into its file, keeping the bytes it replaces as a version. A file another
    // program changed is asked about first and never written over unasked. False when nothing
    // was written: no file, the user declined, or an error was shown; the edits stay.
    bool save();
    // Before the text is left for another: unsaved edits are asked about (Tak / Nie / Anuluj).
    // Tak saves them, Nie drops them and their journal, Anuluj stays. True: go on. A text of no
    // file has nowhere to go and is not asked about.
    bool askBeforeLeaving();
    // Follows what another program did to the file: a text without edits is read again (the
    // bytes it showed kept as a version), and caret and view stay; edits, or a file that is gone,
    // are told about once.
    void followChangeOnDisk();
    // A version from the history in place of the text, as unsaved edits that can be undone; the
    // edits there are asked about first. False when the user stayed.
    bool restoreVersion(const QByteArray &bytes);

signals:
    // Something the user should know without being stopped.
    void notice(const QString &text);

private:
    CodeEditor *m_editor;
    QString m_path;
    LoadedFile m_file;
    QString m_gameFolder;
    QString m_questionTitle;
    JournalKeeper *m_journal = nullptr;
    bool m_toldChangedOnDisk = false;
};

// replaceScript in this program's history: every writer of a script replaces it this way. What
// became of the version is told (notice): a failure once for each file and reason, a file too
// large for the history once. Throws FileError.
ScriptWrite writeScript(const ScriptNotice &notice, const QString &gameFolder, const QString &path,
                        const std::optional<QByteArray> &expected, const QByteArray &bytes, VersionCause cause);

// Keeps the bytes a file held (oldBytes) once something replaced them, told as above.
void keepReplacedVersion(const ScriptNotice &notice, const QString &gameFolder, const QString &path,
                         const QByteArray &oldBytes, const QByteArray &newBytes, VersionCause cause);
