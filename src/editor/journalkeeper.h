#pragma once

#include "common/loadedfile.h"
#include "common/recoveryjournal.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CodeEditor;
class QTimer;

// Keeps an editor's unsaved text in a journal of the recovery folder, written a moment
// after typing stops, and offers a journal left by a program that ended without saving.
class JournalKeeper : public QObject
{
    Q_OBJECT

public:
    // Which file the editor's text belongs to now (empty: none to keep).
    using SubjectSource = std::function<JournalSubject()>;
    // The file as the editor loaded or last saved it: what the edits began from.
    using FileSource = std::function<const LoadedFile &()>;
    // Shows a short notice (the status bar).
    using Notice = std::function<void(const QString &)>;

    static constexpr int kDelayMs = 2000;

    JournalKeeper(CodeEditor *editor, SubjectSource subject, FileSource file, Notice notice, QObject *parent);
    ~JournalKeeper() override;

    // The edits were saved or dropped: the journal goes.
    void discard();
    // Asks about journals of the editor's file that programs no longer running left behind,
    // newest first, each on its own; Tak puts that text into the editor as unsaved edits, Nie deletes
    // the journal, Później keeps it for the next time the file is opened.
    // True when a text was restored.
    bool offerRecovery();

private:
    void keepNow();
    void reportFailure(const QString &reason);

    CodeEditor *m_editor;
    SubjectSource m_subject;
    FileSource m_file;
    Notice m_notice;
    QTimer *m_timer;
    // The journal this editor keeps; empty when none.
    QString m_written;
    // What the edits began from, once a journal needed it (hashing waits until then).
    std::optional<DiskState> m_base;
    bool m_toldFailure = false;
};
