#pragma once

#include "editor/livecheck.h"
#include "lua/luaengine.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <optional>

class CodeEditor;
class QLabel;
class QStatusBar;

// Checks the Lua syntax of an editor's text as the user types: about half a
// second after typing stops and after every save the text is parsed on a
// worker thread, and the first error is shown on its line (a marker in the
// gutter and a note under the line) and in the status bar. A result for a text
// that has changed since is dropped; typing never waits for a check. The field
// check follows each compile, so the text is compiled once here per pause.
class LiveSyntaxCheck : public QObject
{
    Q_OBJECT

public:
    LiveSyntaxCheck(CodeEditor *editor, QStatusBar *statusBar);

    static constexpr int DelayMs = LiveCheckDelayMs;

    // The line (from 1) of the error shown, 0 when none is.
    int shownLine() const { return m_shownLine + 1; }
    // The text the status bar shows for the check, empty when there is none.
    QString statusText() const;

signals:
    // A result has been shown (or the marks taken away).
    void shown();
    // The text as it stands was compiled: script is the file's bytes.
    void compiled(const QByteArray &script, bool parses);

private:
    void textChanged();
    void saved();
    void start();
    void finished();
    void show(const std::optional<LuaError> &error, bool afterSave);

    CodeEditor *m_editor;
    QLabel *m_status;
    QTimer m_delay;
    struct Compile
    {
        QByteArray script;
        std::optional<LuaError> error;
    };
    QFutureWatcher<Compile> m_watcher;
    quint64 m_generation = 0;
    quint64 m_runningGeneration = 0;
    bool m_running = false;
    bool m_pending = false;
    bool m_reportSave = false;
    bool m_runningReportsSave = false;
    int m_shownLine = -1;
};
