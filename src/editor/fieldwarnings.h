#pragma once

#include "campaigns/fieldcheck.h"

#include <QFutureWatcher>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class CodeEditor;
class LiveSyntaxCheck;

// Shows what the field check finds in the mission being edited: a yellow mark
// in the gutter and a note under each line with a finding. It runs on a worker
// each time the syntax check has compiled the text (half a second after typing
// stops and after every save), so a text that does not parse never reaches the
// checker. A check under way is given up (its run in the checker and its own work) as soon
// as the text changes, another check starts or the editor goes.
class LiveFieldCheck : public QObject
{
    Q_OBJECT

public:
    // missionFolder gives the folder name of the mission in the editor ("M03").
    LiveFieldCheck(CodeEditor *editor, LiveSyntaxCheck *compiles, std::function<QString()> missionFolder);
    ~LiveFieldCheck() override;

    // The lines (from 1) that show a warning, in order.
    QList<int> shownLines() const;
    // The findings shown and the text (as the file would hold it) they were found in; current
    // while the editor still holds that text.
    const QList<FieldFinding> &shownFindings() const { return m_findings; }
    const QByteArray &checkedScript() const { return m_checkedScript; }
    bool shownAreCurrent() const { return m_shownGeneration == m_generation; }

    // Notes beyond these are left out, the last note saying how many: each note costs the
    // window's thread time, and a script can have tens of thousands of findings.
    static constexpr int MaxNotedLines = 200;
    static constexpr int MaxNotesOnALine = 20;

signals:
    void shown();
    // The checker process cannot run: the check is off from now on.
    void unavailable(const QString &reason);

private:
    struct Job
    {
        QByteArray script;
        bool parses = false;
        quint64 generation = 0; // of the text compiled
    };
    void start(const Job &job);
    void finished();
    void show(const QList<FieldFinding> &findings, const QByteArray &script);
    void giveUpRunning();

    struct Result
    {
        QByteArray script;
        QList<FieldFinding> findings;
        QString unavailable;
        bool cancelled = false;
    };

    CodeEditor *m_editor;
    std::function<QString()> m_missionFolder;
    QFutureWatcher<Result> m_watcher;
    // Shared with the worker, which may outlive this.
    std::shared_ptr<std::atomic_bool> m_cancel;
    Job m_pendingJob;
    quint64 m_generation = 0;
    quint64 m_runningGeneration = 0;
    bool m_running = false;
    bool m_pending = false;
    bool m_off = false;
    QList<int> m_shownLines; // from 0
    QList<FieldFinding> m_findings;
    QByteArray m_checkedScript;
    quint64 m_shownGeneration = ~quint64(0);
};
