#pragma once

#include "app/lspfixes.h"
#include "app/lspworkspace.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <functional>

class LineShift;

// The checks of one open script as the user types, each on a worker: the syntax check at once,
// and after a pause (the window's) the field and names check in the interactive checker and
// the campaign check's findings for this mission. A result for a text that has changed since
// is dropped; the findings shown before it move with the lines around an edit.
class LspDocumentChecks : public QObject
{
    Q_OBJECT

public:
    LspDocumentChecks(const CampaignScript &script, QObject *parent);

    // The script as the checks take it (the file's bytes) after an edit.
    void changed(const QByteArray &script, const LineShift &shift);
    // Opened or saved: every check at once, the findings shown staying until they answer.
    void checkNow(const QByteArray &script);

    // What the checks found, by line.
    QList<LspFinding> findings() const;

signals:
    void findingsChanged();
    // The checker process cannot run: the field check is off from now on.
    void checkerUnavailable(const QString &reason);

private:
    struct Outcome
    {
        QList<LspFinding> findings;
        QString unavailable;
    };
    struct Lane
    {
        QFutureWatcher<Outcome> watcher;
        std::function<Outcome()> waiting;
        quint64 waitingGeneration = 0;
        quint64 runningGeneration = 0;
        bool running = false;
        QList<LspFinding> shown;
    };

    // A new text: its syntax is checked at once.
    void checkSyntax(const QByteArray &script);
    void run(Lane &lane, std::function<Outcome()> work);
    void finished(Lane &lane);
    void checkAfterPause();

    CampaignScript m_script;
    QByteArray m_bytes;
    quint64 m_generation = 0;
    bool m_checkerOff = false;
    QTimer m_pause;
    Lane m_syntax;
    Lane m_fields;
    Lane m_campaign;
};
