// Measures what a user feels, each case beside the least the toolkit itself
// needs for the same work, and prints one table of medians and ratios. Each
// area's cases live in a file of their own; this one makes the shared fixtures.
// Areas named on the command line (startup, files, wizard, editing, campaign) run
// alone; with none, all run.
#include "benchcommon.h"

#include "app/mainwindow.h"
#include "campaigns/missiongraph.h"
#include "lua/scriptchecker.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Journals of unsaved edits go to the benchmark's own folder, kept until the journal store ends.
    static const QTemporaryDir journalHome;
    qputenv("XDG_DATA_HOME", journalHome.path().toUtf8());
    QApplication app(argc, argv);
    const QStringList areas = app.arguments().mid(1);
    const auto wanted = [&areas](const char *area) { return areas.isEmpty() || areas.contains(QLatin1String(area)); };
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

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak memory (max RSS): %.1f MiB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
