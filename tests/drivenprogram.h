#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "common/gamepaths.h"
#include "platform.h"

#include <utility>

// The real program, copied into a game folder (it works in the folder it lies in) and
// driven through its standard input (see src/app/driver.h).
class Program
{
public:
    // environment: more variables for the program alone (the fault shim's, say).
    Program(const QString &gameFolder, const QString &dataHome, const QProcessEnvironment &environment = {})
    {
        const QString exe = gameFolder + GamePaths::EditorProgram;
        const QString checker = gameFolder + GamePaths::CheckerProgram;
        for (const auto &[from, to] : {std::pair(QStringLiteral(GRIMWAKE_EDITOR), exe),
                                       std::pair(QStringLiteral(GRIMWAKE_CHECKER), checker)}) {
            if (!QFileInfo::exists(to)) {
                QFile::copy(from, to);
                QFile(to).setPermissions(QFile(to).permissions() | QFileDevice::ExeOwner);
            }
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert(DataHomeVariable, dataHome);
        env.insert(environment);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(exe, {"--drive"});
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning)
            kill();
    }

    bool started() { return m_process.waitForStarted(10000); }
    bool finished() { return m_process.waitForFinished(10000); }

    // Sends one command without waiting for it to be carried out.
    void send(const QByteArray &line)
    {
        m_process.write(line + "\n");
        m_process.waitForBytesWritten(10000);
    }

    // The lines the last command sent printed before its "done".
    QStringList awaitDone()
    {
        QStringList printed;
        for (;;) {
            while (!m_process.canReadLine()) {
                if (!m_process.waitForReadyRead(20000))
                    return printed << "no answer";
            }
            QString out = QString::fromUtf8(m_process.readLine()).chopped(1);
            // The console's line end on Windows.
            if (out.endsWith(QLatin1Char('\r')))
                out.chop(1);
            if (out == "done")
                return printed;
            printed << out;
        }
    }

    // Sends one command; the lines it printed before "done".
    QStringList command(const QByteArray &line)
    {
        send(line);
        return awaitDone();
    }

    QByteArray text()
    {
        const QStringList printed = command("text");
        return printed.size() == 1 ? QByteArray::fromHex(printed.first().mid(5).toLatin1()) : QByteArray("?");
    }

    void kill()
    {
        killProcess(m_process.processId());
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};
