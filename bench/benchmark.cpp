// Measures what a user feels, each case beside the least the toolkit itself
// needs for the same work, and prints one table of medians and ratios.
#include "app/codeeditor.h"
#include "app/mainwindow.h"
#include "campaigns/campaigncheck.h"
#include "campaigns/fieldcheck.h"
#include "campaigns/chooser.h"
#include "campaigns/scaffold.h"
#include "common/textfile.h"
#include "wizard/missionscript.h"
#include "wizard/wizarddialog.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kMissions = 255;
constexpr qsizetype kScriptBytes = 5 * 1024 * 1024;

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents(QEventLoop::AllEvents);
}

// Runs setup (untimed) and then work (timed) several times; the median in milliseconds.
double medianMs(int runs, const std::function<void()> &setup, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void row(const char *name, double ours, double baseline)
{
    std::printf("| %-22s | %10.2f | %10.2f | %6.2f |\n", name, ours, baseline, ours / baseline);
    std::fflush(stdout);
}

// A Lua-looking script of about the given size, CR LF line ends.
QByteArray largeScript(qsizetype size)
{
    QByteArray line = "\tNewMission.Waypoint1 = 12345 -- 'komentarz' &amp; end\r\n";
    QByteArray script;
    script.reserve(size + line.size());
    while (script.size() < size)
        script += line;
    return script;
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3
        + usage.ru_stime.tv_usec / 1e3;
}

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

MissionWizardValues fullValues()
{
    MissionWizardValues v;
    v.ComboBox1 = 9;
    v.SpinEdit1 = 32;
    v.SpinEdit2 = 5;
    v.SpinEdit4 = 5000;
    v.CheckBox1 = true;
    v.SpinEdit7 = 4;
    for (int i = 0; i < 10; ++i) {
        v.ListBox1 << QString::number(10000 + i);
        v.ListBox3 << QString::number(20000 + i);
    }
    for (int i = 0; i < 5; ++i)
        v.ListBox2 << QString::number(30000 + i);
    v.GroupBox5Enabled = true;
    v.ZadanieA = 3;
    v.ZadanieB = 12;
    v.ZadanieTekstA = 1;
    v.SpinEdit15 = 2;
    v.SpinEdit17 = 120;
    v.SpinEdit18 = 50;
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString game = dir.path() + "/game/";
    const QString campaign = game + "Data/Campaigns/Duza/BriefingRoom/";
    const QByteArray script = largeScript(kScriptBytes);
    for (int n = 0; n < kMissions; ++n) {
        const QString folder = campaign + QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        if (n < 2)
            writeRaw(folder + "/Mission.lua", script);
    }

    {
        // A modder's usual campaign: a few small missions, the first one open.
        const QString smallGame = dir.path() + "/small/";
        for (int n = 0; n < 3; ++n) {
            const QString folder = smallGame + QStringLiteral("Data/Campaigns/Mala/BriefingRoom/M0%1").arg(n);
            QDir().mkpath(folder);
            writeRaw(folder + "/Mission.lua", MissionScriptBytes(fullValues()));
        }
        TForm1 idleForm(smallGame);
        idleForm.Form2->SelectedCampaign = "Mala";
        idleForm.Form2->ListBox1->addItem("Mala");
        idleForm.Form2->ListBox1->setCurrentRow(0);
        idleForm.Form2->BitBtn1Click();
        std::printf("| idle for 5 s            | CPU, ms |\n|-------------------------|--------:|\n");
        std::printf("| main window             | %7.2f |\n", idleCpuMs(idleForm));
        std::fflush(stdout);
        idleForm.show();
        std::printf("| campaign chooser        | %7.2f |\n", idleCpuMs(*idleForm.Form2));
        std::fflush(stdout);
        TForm4 wizard("M00");
        wizard.SetStartState();
        std::printf("| mission wizard          | %7.2f |\n\n", idleCpuMs(wizard));
        std::fflush(stdout);
    }

    std::printf("| case                   |   ours, ms | baseline, ms |  ratio |\n");
    std::printf("|------------------------|-----------:|-----------:|-------:|\n");

    {
        std::unique_ptr<TForm1> form;
        std::unique_ptr<QMainWindow> bare;
        const double ours = medianMs(11, [&] { form.reset(); }, [&] {
            form = std::make_unique<TForm1>(game);
            form->show();
            settle();
        });
        const double base = medianMs(11, [&] { bare.reset(); }, [&] {
            bare = std::make_unique<QMainWindow>();
            bare->setCentralWidget(new QsciScintilla);
            bare->resize(961, 567);
            bare->show();
            settle();
        });
        row("start-up", ours, base);
    }

    TForm1 form(game);
    form.show();
    settle();
    QsciScintilla bareEditor;
    bareEditor.setUtf8(true);
    bareEditor.show();
    auto rawLoad = [&](const QString &path) {
        const QByteArray bytes = readFileBytes(path);
        // The least a load needs: no undo history for text the user did not type.
        bareEditor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
        bareEditor.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
        bareEditor.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(bytes.size()),
                                 bytes.constData());
        bareEditor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1L);
        settle();
    };
    {
        const double ours = medianMs(5, [&] {
            form.Form2->SelectedCampaign = "Duza";
            form.Form2->ListBox1->clear();
            form.Form2->ListBox1->addItem("Duza");
            form.Form2->ListBox1->setCurrentRow(0);
        }, [&] {
            form.Form2->BitBtn1Click();
            settle();
        });
        const double base = medianMs(5, [] {}, [&] {
            QListWidget list;
            list.addItems(QDir(campaign).entryList(QDir::Dirs | QDir::NoDotAndDotDot));
            rawLoad(campaign + "M00/Mission.lua");
        });
        row("open a large campaign", ours, base);
    }
    {
        int next = 1;
        const double ours = medianMs(5, [&] { next = 1 - next; }, [&] {
            form.SelectMission(next);
            form.ListBox1Click();
            settle();
        });
        const double base = medianMs(5, [] {}, [&] { rawLoad(campaign + "M01/Mission.lua"); });
        row("change mission", ours, base);
    }
    {
        const double ours = medianMs(5, [&] { form.SynEdit1->setModifiedFlag(true); }, [&] { form.ToolButton12Click(); });
        const QString path = dir.path() + "/saved.lua";
        const double base = medianMs(5, [] {}, [&] {
            QSaveFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(script);
            file.commit();
        });
        row("save a large script", ours, base);
    }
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
        if (total == 0)
            return 1;
    }
    {
        const QString module = QStringLiteral(GRIMWAKE_EXAMPLE_MODULE) + "/";
        const QString scaffoldGame = dir.path() + "/scaffold/";
        QDir().mkpath(scaffoldGame + "Data/Modules");
        QFile::link(module, scaffoldGame + "Data/Modules/Grimwake");
        int run = 0;
        const double ours = medianMs(11, [] {}, [&] {
            CreateCampaignScaffold(scaffoldGame, QStringLiteral("K%1").arg(++run), "Nowa", "ab");
        });
        const double base = medianMs(11, [] {}, [&] {
            const QString target = dir.path() + QStringLiteral("/copy%1/").arg(++run);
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

    {
        // The whole campaign check (every script run, its fields and names checked, the links
        // followed) against the plain run of the same 255 scripts in the sandbox.
        const QString room = dir.path() + "/checked/BriefingRoom/";
        QList<QByteArray> scripts;
        for (int n = 0; n < kMissions; ++n) {
            MissionWizardValues values = fullValues();
            values.ZadanieA2 = n + 1 < kMissions ? n + 1 : -1;
            scripts.append(MissionScriptBytes(values));
            const QString folder = room + QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            writeRaw(folder + "/Mission.lua", scripts.last());
        }
        qsizetype found = 0;
        const double ours = medianMs(5, [] {}, [&] { found += checkCampaign(room).findings.size(); });
        const double base = medianMs(5, [] {}, [&] {
            for (int n = 0; n < kMissions; ++n)
                found += runMissionScript(scripts[n], n).missions.size();
        });
        row("check 255 missions", ours, base);
        // The field check alone: each run and its fields and names, against the run.
        const double fields = medianMs(5, [] {}, [&] {
            for (int n = 0; n < kMissions; ++n)
                found += checkMissionScriptFields(scripts[n], n).size() + 1;
        });
        row("run + field check", fields, base);
        if (found == 0)
            return 1;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak memory (max RSS): %.1f MiB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
