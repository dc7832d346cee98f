// Start-up and idleness: the window on screen, and no work while nobody works.
#include "benchcommon.h"
#include "windowtimer.h"

#include "app/mainwindow.h"
#include "campaigns/chooser.h"
#include "wizard/wizarddialog.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Shows the window, gives it a second to settle, then takes the difference of two cpuMs() readings
// around 5 s of a running event loop. The loop has to run, or timers and repaints, the very work
// looked for, would not happen. The window is hidden again at the end, so a caller that needs it
// later must show it.
double idleCpuMs(QWidget &window)
{
    window.show();
    // Let the window finish what showing it started before measuring.
    QEventLoop settling;
    QTimer::singleShot(1000, &settling, &QEventLoop::quit);
    settling.exec();
    const double before = cpuMs();
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    const double used = cpuMs() - before;
    window.hide();
    return used;
}

} // namespace

void startupRows(BenchContext &context)
{
    {
        // A modder's usual campaign: a few small missions, the first one open.
        const QString smallGame = context.dir + "/small/";
        for (int n = 0; n < 3; ++n) {
            const QString folder = smallGame + QStringLiteral("Data/Campaigns/Mala/BriefingRoom/M0%1").arg(n);
            QDir().mkpath(folder);
            writeRaw(folder + "/Mission.lua", missionScriptBytes(fullValues()));
        }
        TForm1 idleForm(smallGame);
        // The choice is set by hand and the button's handler called directly, so the campaign
        // opens without a dialog waiting for a user.
        idleForm.Form2->SelectedCampaign = "Mala";
        idleForm.Form2->ListBox1->addItem("Mala");
        idleForm.Form2->ListBox1->setCurrentRow(0);
        idleForm.Form2->BitBtn1Click();
        std::printf("| idle for 5 s            | CPU, ms |\n|-------------------------|--------:|\n");
        std::printf("| main window             | %7.2f |\n", idleCpuMs(idleForm));
        std::fflush(stdout);
        // idleCpuMs() has hidden the main window; it is shown again so that the chooser is
        // measured with it on screen.
        idleForm.show();
        std::printf("| campaign chooser        | %7.2f |\n", idleCpuMs(*idleForm.Form2));
        std::fflush(stdout);
        TForm4 wizard("M00");
        wizard.SetStartState();
        std::printf("| mission wizard          | %7.2f |\n\n", idleCpuMs(wizard));
        std::fflush(stdout);
    }

    tableHead();

    {
        std::unique_ptr<TForm1> form;
        std::unique_ptr<QMainWindow> bare;
        // The previous window is destroyed in a step of its own. Left to the assignment in the
        // step that builds the next one, its destruction would be part of that step.
        const auto times = inTurns(
            11, [&] { form.reset(); },
            [&] {
                form = std::make_unique<TForm1>(context.game);
                form->show();
                settle();
            },
            [&] {
                bare = std::make_unique<QMainWindow>();
                bare->setCentralWidget(new QsciScintilla);
                bare->resize(961, 567);
                bare->show();
                settle();
            },
            [&] { bare.reset(); });
        row("start-up", times);
    }
    {
        // The whole process, from starting it until its window is drawn, on the X server of DISPLAY.
        const QString processGame = context.dir + "/process/";
        QDir().mkpath(processGame + "Data/Campaigns");
        const QString editor = processGame + "grimwake-editor";
        // The copy keeps the file's permissions, so it can be run, and it has an empty campaigns
        // folder below its own directory.
        QFile::copy(QStringLiteral(GRIMWAKE_EDITOR), editor);
        WindowTimer timer;
        // Without a usable X server each call returns -1, and a remark is printed in place of the
        // row.
        const auto times = measuredInTurns(
            11, [&] { return timer.msUntilFirstWindowDrawn(editor); },
            [&] { return timer.msUntilFirstWindowDrawn(QStringLiteral(GRIMWAKE_BARE_WINDOW)); });
        if (times)
            row("start-up, process", *times);
        else
            remark("start-up, process: needs an X server with Damage (scripts/bench runs one)");
    }
}
