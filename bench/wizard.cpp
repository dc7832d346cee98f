// The mission wizard: writing scripts, reading them back, its preview, and new campaigns.
#include "benchcommon.h"

#include "app/scriptpreview.h"
#include "campaigns/scaffold.h"
#include "wizard/missionscript.h"
#include "wizard/wizarddialog.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>

void wizardRows(BenchContext &context)
{
    {
        const MissionWizardValues values = fullValues();
        const QByteArray one = MissionScriptBytes(values);
        const QList<QByteArray> lines = one.split('\n');
        qsizetype total = 0;
        const double ours = medianMs(11, [] {}, [&] {
            for (int i = 0; i < 10000; ++i)
                total += MissionScriptBytes(values).size();
        });
        const double base = medianMs(11, [] {}, [&] {
            for (int i = 0; i < 10000; ++i) {
                QByteArray out;
                for (const QByteArray &line : lines) {
                    out += line;
                    out += '\n';
                }
                total += out.size();
            }
        });
        row("generate 10,000", ours, base);
        require(total > 0, "generate");
    }
    {
        // Reading back runs the script in a fresh sandbox: the goal is the order of cost of writing it.
        const MissionWizardValues values = fullValues();
        const QByteArray one = MissionScriptBytes(values);
        qsizetype total = 0;
        const double ours = medianMs(11, [] {}, [&] {
            for (int i = 0; i < 100; ++i)
                total += ReadMissionScript(one, 3).ListBox1.size();
        });
        const double base = medianMs(11, [] {}, [&] {
            for (int i = 0; i < 100; ++i)
                total += MissionScriptBytes(values).size();
        });
        row("read back 100", ours, base);
        require(total > 0, "read back");
    }
    {
        // One keystroke in a full form until the preview beside it shows the new script.
        TForm4 wizard(QStringLiteral("M01"));
        wizard.SetStartState();
        wizard.SetValues(fullValues());
        const QString written = context.dir + "/Mission.lua";
        writeRaw(written, MissionScriptBytes(fullValues()));
        AttachScriptPreview(wizard, written);
        wizard.show();
        wizard.BitBtn5->click();
        settle();
        int money = 0;
        const double ours = medianMs(11, [] {}, [&] {
            wizard.SpinEdit4->setValue(++money);
            QApplication::processEvents(QEventLoop::AllEvents);
        });
        // The least: the same text set into a plain editor on screen, and painted.
        QsciScintilla plain;
        plain.resize(560, 629);
        plain.show();
        const QByteArray shown = MissionScriptBytes(wizard.Values());
        const double base = medianMs(11, [] {}, [&] {
            plain.SendScintilla(QsciScintilla::SCI_SETTEXT, shown.constData());
            plain.repaint();
            QApplication::processEvents(QEventLoop::AllEvents);
        });
        row("preview after a change", ours, base);
    }
    {
        const QString module = QStringLiteral(GRIMWAKE_EXAMPLE_MODULE) + "/";
        const QString scaffoldGame = context.dir + "/scaffold/";
        QDir().mkpath(scaffoldGame + "Data/Modules");
        QFile::link(module, scaffoldGame + "Data/Modules/Grimwake");
        int run = 0;
        const double ours = medianMs(11, [] {}, [&] {
            CreateCampaignScaffold(scaffoldGame, QStringLiteral("K%1").arg(++run), "Nowa", "ab");
        });
        const double base = medianMs(11, [] {}, [&] {
            const QString target = context.dir + QStringLiteral("/copy%1/").arg(++run);
            QDirIterator it(module, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString from = it.next();
                const QString to = target + QDir(module).relativeFilePath(from);
                QDir().mkpath(QFileInfo(to).path());
                QFile::copy(from, to);
            }
        });
        row("scaffold", ours, base);
    }
}
