// Measures what a user feels, each case beside the least the toolkit itself
// needs for the same work, and prints one table of medians and ratios. Each
// area's cases live in a file of their own; this one makes the shared fixtures.
// Areas named on the command line (startup, files, wizard, editing, campaign, lsp) run
// alone; with none, all run.
#include "benchcommon.h"

#include "app/mainwindow.h"
#include "campaigns/missiongraph.h"
#include "lua/scriptchecker.h"
#include "wizard/missionscript.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>

namespace {

// The same Lua runs on each processor in turn. On a virtual machine one processor may run half
// again as slow as the other for minutes, which moves every row that needs both (the editor
// and one of its processes), so the run says how its processors stood before and after.
std::map<int, double> processorSpeeds()
{
    std::map<int, double> speeds;
    cpu_set_t all;
    if (sched_getaffinity(0, sizeof all, &all) != 0)
        return speeds;
    const QByteArray script = missionScriptBytes(fullValues());
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (!CPU_ISSET(cpu, &all) || sched_setaffinity(0, sizeof one, &one) != 0)
            continue;
        qsizetype walked = 0;
        speeds[cpu] = medianOf(5, [&] {
            QElapsedTimer timer;
            timer.start();
            for (int run = 0; run < 100; ++run)
                walked += bareLoadMission(script, run);
            return double(timer.nsecsElapsed()) / 1e6;
        });
        require(walked > 0, "the processors' runs");
    }
    sched_setaffinity(0, sizeof all, &all);
    return speeds;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Journals of unsaved edits go to the benchmark's own folder, kept until the journal store ends.
    static const QTemporaryDir journalHome;
    qputenv("XDG_DATA_HOME", journalHome.path().toUtf8());
    QApplication app(argc, argv);
    const QStringList areas = app.arguments().mid(1);
    const auto wanted = [&areas](const char *area) { return areas.isEmpty() || areas.contains(QLatin1String(area)); };
    const std::map<int, double> speedsBefore = processorSpeeds();
    setCheckerProgram(QStringLiteral(GRIMWAKE_CHECKER));
    setLayoutProgram(QStringLiteral(GRIMWAKE_LAYOUT));
    QTemporaryDir dir;
    BenchContext context;
    context.dir = dir.path();
    context.game = dir.path() + "/game/";
    context.campaign = context.game + "Data/Campaigns/Duza/BriefingRoom/";
    context.script = largeScript(kScriptBytes);
    for (int n = 0; n < kMissions; ++n) {
        const QString folder = context.campaign + QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        if (n < 2)
            writeRaw(folder + "/Mission.lua", context.script);
    }

    if (wanted("startup"))
        startupRows(context);
    else
        tableHead();

    TForm1 form(context.game);
    form.show();
    // The large campaign is open for every area, whichever run.
    form.Form2->SelectedCampaign = "Duza";
    form.Form2->ListBox1->clear();
    form.Form2->ListBox1->addItem("Duza");
    form.Form2->ListBox1->setCurrentRow(0);
    form.Form2->BitBtn1Click();
    settle();
    context.form = &form;
    if (wanted("files"))
        fileRows(context);
    if (wanted("wizard"))
        wizardRows(context);
    if (wanted("editing"))
        editingRows(context);
    if (wanted("campaign"))
        campaignRows(context);
    if (wanted("lsp"))
        lspRows(context);

    const std::map<int, double> speedsAfter = processorSpeeds();
    std::printf("\n| processor | 100 Lua runs before, ms | after, ms |\n|----------:|------------------------:|----------:|\n");
    for (const auto &[cpu, before] : speedsBefore)
        std::printf("| %9d | %23.2f | %9.2f |\n", cpu, before, speedsAfter.count(cpu) ? speedsAfter.at(cpu) : 0.0);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak memory (max RSS): %.1f MiB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
