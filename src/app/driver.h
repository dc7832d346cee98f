#pragma once

#include "common/prompts.h"

#include <QByteArray>
#include <QObject>
#include <QQueue>

class MissionHost;

// With --drive the program takes commands from standard input, one a line, so a test can
// work the real program in another process (and kill it):
//   campaign NAME   opens the campaign as the chooser does
//   type HEX        types the bytes given in hexadecimal at the caret
//   line N          puts the caret at the start of line N (from 1) of the script, in view and focused
//   answer yes|no|cancel|later   answers the next question (later is Później)
//   text            prints "text HEX": the text as its file would hold it
//   save            saves the script, as the save button does
//   status          prints "status TEXT": the status bar's message
//   quit            closes the host's window, which ends the program
// Each command ends with "done". Questions and messages are not shown but printed
// ("asked TEXT", "told TEXT", "error TEXT", "dialog NAME", line breaks as spaces). A question
// that nothing answers is answered No, or Cancel where it has a Cancel (or a Później).
class StdinDriver final : public QObject, public Prompts
{
    Q_OBJECT

public:
    explicit StdinDriver(MissionHost &host);
    ~StdinDriver() override;

    void inform(const QString &text) override;
    bool ask(const QString &text) override;
    Answer askYesNoCancel(const QString &text, const QString &title) override;
    Answer askYesNoLater(const QString &text, const QString &title) override;
    void showError(const QString &text) override;
    int runModal(QDialog &dialog) override;

private:
    void run(const QByteArray &line);

    MissionHost &m_host;
    QQueue<Answer> m_answers;
};
