// Measures what a user feels, each case beside the least the toolkit itself
// needs for the same work, and prints one table of medians and ratios.
#include "app/campaignsearch.h"
#include "app/codeeditor.h"
#include "app/findbar.h"
#include "app/mainwindow.h"
#include "app/missiongraphview.h"
#include "app/scriptpreview.h"
#include "app/syntaxcheck.h"
#include "campaigns/campaigncheck.h"
#include "campaigns/dotlayout.h"
#include "campaigns/fieldcheck.h"
#include "campaigns/chooser.h"
#include "campaigns/missiongraph.h"
#include "campaigns/scaffold.h"
#include "common/folders.h"
#include "common/recoverystore.h"
#include "common/textencoding.h"
#include "common/textfile.h"
#include "lua/luaengine.h"
#include "lua/sandbox.h"
#include "lua/scriptchecker.h"
#include "wizard/missionscript.h"
#include "wizard/wizarddialog.h"
#include "windowtimer.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include <graphviz/gvc.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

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

// The medians of ours and of the baseline, run in turns, so that both meet the process's memory in
// the same state (at 5 MB the editor component's allocations cost what the allocator's state makes them).
std::pair<double, double> medianInTurns(int runs, const std::function<void()> &setup, const std::function<void()> &ours,
                                        const std::function<void()> &baseline)
{
    std::vector<double> oursMs;
    std::vector<double> baselineMs;
    for (int i = 0; i < runs; ++i) {
        oursMs.push_back(medianMs(1, setup, ours));
        baselineMs.push_back(medianMs(1, [] {}, baseline));
    }
    std::sort(oursMs.begin(), oursMs.end());
    std::sort(baselineMs.begin(), baselineMs.end());
    return {oursMs[oursMs.size() / 2], baselineMs[baselineMs.size() / 2]};
}

// The median of several runs of a measurement that times itself; -1 when any run could not measure.
double medianOf(int runs, const std::function<double()> &measure)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = measure();
        if (ms < 0)
            return -1;
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Milliseconds from typing a letter in the middle of the editor's text until the editor has painted it.
double keystrokeMs(QsciScintilla &editor)
{
    PaintCounter paints(editor.viewport());
    const int middle = editor.lines() / 2;
    editor.setCursorPosition(middle, 10);
    editor.ensureCursorVisible();
    return medianMs(11, [] { settle(); }, [&] {
        const int before = paints.count;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&editor, &press);
        QApplication::sendEvent(&editor, &release);
        QElapsedTimer waited;
        waited.start();
        while (paints.count == before && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents);
    });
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
{    rusage usage{};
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

int addNothing(lua_State *)
{
    return 0;
}

// The slowest of a few keystrokes typed into the editor, each after a pause
// long enough for a syntax check to start.
double slowestKeystrokeMs(QsciScintilla &editor)
{
    double slowest = 0;
    // The first key lays the text out: a cost of the load, not of typing.
    for (int i = -1; i < 8; ++i) {
        QEventLoop pause;
        QTimer::singleShot(560, &pause, &QEventLoop::quit);
        pause.exec();
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&editor, &press);
        QApplication::sendEvent(&editor, &release);
        QApplication::processEvents(QEventLoop::AllEvents);
        if (i >= 0)
            slowest = std::max(slowest, double(timer.nsecsElapsed()) / 1e6);
    }
    return slowest;
}

// The same nodes and arrows in bare Graphviz terms: the least a layout needs.
void bareLayout(const MissionGraph &sized)
{
    GVC_t *context = gvContext();
    Agraph_t *graph = agopen(const_cast<char *>("g"), Agdirected, nullptr);
    agattr(graph, AGNODE, const_cast<char *>("shape"), const_cast<char *>("box"));
    agattr(graph, AGNODE, const_cast<char *>("fixedsize"), const_cast<char *>("true"));
    for (const auto &[name, value] : dotGraphSettings(sized))
        agsafeset(graph, const_cast<char *>(name.constData()), const_cast<char *>(value.constData()), const_cast<char *>(""));
    std::vector<Agnode_t *> nodes;
    for (const MissionGraph::Node &node : sized.nodes) {
        Agnode_t *n = agnode(graph, node.name.toUtf8().data(), 1);
        agsafeset(n, const_cast<char *>("width"), QByteArray::number(node.size.width() / 72).data(), const_cast<char *>(""));
        agsafeset(n, const_cast<char *>("height"), QByteArray::number(node.size.height() / 72).data(), const_cast<char *>(""));
        nodes.push_back(n);
    }
    for (const MissionGraph::Arrow &arrow : sized.arrows)
        agedge(graph, nodes[size_t(arrow.from)], nodes[size_t(arrow.to)], nullptr, 1);
    gvLayout(context, graph, "dot");
    gvFreeLayout(context, graph);
    agclose(graph);
    gvFreeContext(context);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Journals of unsaved edits go to the benchmark's own folder, kept until the journal store ends.
    static const QTemporaryDir journalHome;
    qputenv("XDG_DATA_HOME", journalHome.path().toUtf8());
    QApplication app(argc, argv);
    setCheckerProgram(QStringLiteral(GRIMWAKE_CHECKER));
    setLayoutProgram(QStringLiteral(GRIMWAKE_LAYOUT));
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
    {
        // The whole process, from starting it until its window is drawn, on the X server of DISPLAY.
        const QString processGame = dir.path() + "/process/";
        QDir().mkpath(processGame + "Data/Campaigns");
        const QString editor = processGame + "grimwake-editor";
        QFile::copy(QStringLiteral(GRIMWAKE_EDITOR), editor);
        WindowTimer timer;
        const double ours = medianOf(11, [&] { return timer.msUntilFirstWindowDrawn(editor); });
        const double base = medianOf(11, [&] { return timer.msUntilFirstWindowDrawn(QStringLiteral(GRIMWAKE_BARE_WINDOW)); });
        if (ours < 0 || base < 0)
            std::printf("| start-up, whole process | needs an X server with Damage (scripts/bench runs one) |\n");
        else
            row("start-up, process", ours, base);
    }

    TForm1 form(game);
    form.show();
    settle();
    QsciScintilla bareEditor;
    bareEditor.setUtf8(true);
    bareEditor.show();
    auto rawLoad = [&](const QString &path) {
        // The least a load needs, in the editor's order: the old text goes first, no undo history
        // for text the user did not type, and the text shown from its start.
        bareEditor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
        bareEditor.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
        const QByteArray bytes = readFileBytes(path);
        bareEditor.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(bytes.size()),
                                 bytes.constData());
        bareEditor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1L);
        bareEditor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0L);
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
        const auto [ours, base] = medianInTurns(
            7, [&] { next = 1 - next; },
            [&] {
                form.SelectMission(next);
                form.ListBox1Click();
                settle();
            },
            [&] { rawLoad(campaign + QStringLiteral("M0%1/Mission.lua").arg(next)); });
        row("change mission", ours, base);
    }
    {
        // Both editors hold the same 5 MB script at the same size; ours with its highlighter,
        // change bar and folding, the baseline without a lexer.
        bareEditor.resize(form.SynEdit1->size());
        settle();
        const double ours = keystrokeMs(*form.SynEdit1);
        const double base = keystrokeMs(bareEditor);
        row("type in a 5 MB script", ours, base);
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
        // The same Polish 5 MB script in CP1250 against UTF-8, in two editors of the same size:
        // a CP1250 script is turned into UTF-8 on opening and back on saving.
        const QByteArray polishLine = "\tNewMission.Waypoint1 = 12345 -- '\xc5\xbc\xc3\xb3\xc5\x82w za\xc5\xbc\xc3\xb3"
                                      "\xc5\x82\xc4\x87' &amp; end\r\n";
        QByteArray utf8;
        while (utf8.size() < 5 * 1024 * 1024)
            utf8 += polishLine;
        const QByteArray cp1250 = encodeText(QString::fromUtf8(utf8), TextEncoding::Cp1250);
        CodeEditor cp1250Editor;
        CodeEditor utf8Editor;
        for (CodeEditor *editor : {&cp1250Editor, &utf8Editor}) {
            editor->enableKeywordHighlighting();
            editor->resize(form.SynEdit1->size());
            editor->show();
        }
        auto open = [](CodeEditor &editor, const QByteArray &bytes) {
            return [&editor, &bytes] {
                editor.loadBytes(bytes);
                settle();
            };
        };
        auto [ours, base] = medianInTurns(7, [] {}, open(cp1250Editor, cp1250), open(utf8Editor, utf8));
        row("open 5 MB cp1250/utf-8", ours, base);
        const QString path = dir.path() + "/encoded.lua";
        auto save = [&path](CodeEditor &editor) { return [&editor, &path] { writeFileBytes(path, editor.fileBytes()); }; };
        std::tie(ours, base) = medianInTurns(7, [] {}, save(cp1250Editor), save(utf8Editor));
        row("save 5 MB cp1250/utf-8", ours, base);
        ours = keystrokeMs(cp1250Editor);
        base = keystrokeMs(utf8Editor);
        row("type 5 MB cp1250/utf-8", ours, base);
    }
    {
        // The journal's timer fired: the text is copied out and written on the writer's thread.
        auto *journalTimer = form.findChild<QTimer *>("JournalTimer");
        journalTimer->setInterval(0);
        auto journalNow = [&] {
            journalTimer->start();
            while (journalTimer->isActive())
                QApplication::processEvents();
            recoveryStore().writer().flush();
        };
        const double ours = medianMs(5, [&] { form.SynEdit1->setModifiedFlag(true); }, journalNow);
        const QString path = dir.path() + "/journal-baseline.lua";
        const double base = medianMs(5, [] {}, [&] {
            QSaveFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(script);
            file.commit();
        });
        row("journal a large script", ours, base);

        // A keystroke, each one followed at once by a journal (the worst case: the timer
        // normally waits for a pause), against the same keystroke with the journal off.
        auto keystroke = [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(form.SynEdit1, &press);
            QApplication::sendEvent(form.SynEdit1, &release);
            while (journalTimer->isActive())
                QApplication::processEvents();
        };
        form.SynEdit1->setFocus();
        const double on = medianMs(21, [] {}, keystroke);
        recoveryStore().writer().flush();
        journalTimer->blockSignals(true);
        const double off = medianMs(21, [] {}, keystroke);
        journalTimer->blockSignals(false);
        row("keystroke, journal on", on, off);
        form.SynEdit1->setModifiedFlag(false);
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
        if (total == 0)
            return 1;
    }
    {
        // One keystroke in a full form until the preview beside it shows the new script.
        TForm4 wizard(QStringLiteral("M01"));
        wizard.SetStartState();
        wizard.SetValues(fullValues());
        const QString written = dir.path() + "/Mission.lua";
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
        // Every line of the large script holds the word: the find bar marks and counts them all.
        CodeEditor editor;
        FindBar bar(&editor);
        editor.loadBytes(script);
        editor.show();
        bar.openFind();
        const double ours = medianMs(5, [&] { bar.FindText->clear(); }, [&] { bar.FindText->setText("komentarz"); });
        long found = 0;
        const double base = medianMs(5, [] {}, [&] {
            const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
            editor.SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, 0L);
            for (long from = 0; from < length;) {
                editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, static_cast<unsigned long>(from));
                editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, static_cast<unsigned long>(length));
                if (editor.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, 9UL, "komentarz") < 0)
                    break;
                ++found;
                from = editor.SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
            }
        });
        row("find bar, 5 MB", ours, base);
        if (found == 0 || bar.matches().isEmpty())
            return 1;
    }
    {
        const QString searched = dir.path() + "/search/";
        QStringList missions;
        const QByteArray small = largeScript(20 * 1024);
        for (int n = 0; n < kMissions; ++n) {
            missions << QStringLiteral("M%1").arg(n, 2, 10, QLatin1Char('0'));
            QDir().mkpath(searched + "BriefingRoom/" + missions.last());
            writeRaw(searched + "BriefingRoom/" + missions.last() + "/Mission.lua", small);
        }
        const QList<CampaignFile> files = campaignSearchFiles(searched.chopped(1), missions);
        const TextSearch search("komentarz", {});
        qsizetype found = 0;
        const double ours = medianMs(5, [] {}, [&] {
            QFuture<QList<SearchHit>> future = startCampaignSearch(files, search);
            future.waitForFinished();
            for (const QList<SearchHit> &hits : future.results())
                found += hits.size();
        });
        const double base = medianMs(5, [] {}, [&] {
            for (const CampaignFile &file : files) {
                if (!fileExists(file.path))
                    continue;
                const QByteArray bytes = readFileBytes(file.path);
                for (qsizetype at = bytes.indexOf("komentarz"); at >= 0; at = bytes.indexOf("komentarz", at + 9))
                    ++found;
            }
        });
        row("find in 255 missions", ours, base);
        if (found == 0)
            return 1;
    }

    {
        const QByteArray bytes = largeScript(kScriptBytes);
        bool parsed = true;
        const double ours = medianMs(11, [] {}, [&] { parsed = !checkLuaSyntax(bytes) && parsed; });
        const double base = medianMs(11, [] {}, [&] {
            lua_State *L = luaL_newstate();
            parsed = luaL_loadbuffer(L, bytes.constData(), size_t(bytes.size()), "=Mission.lua") == 0 && parsed;
            lua_close(L);
        });
        row("parse a 5 MB script", ours, base);
        if (!parsed)
            return 1;
    }

    const QString checked = dir.path() + "/checked/BriefingRoom";
    for (int n = 0; n < kMissions; ++n) {
        MissionWizardValues values = fullValues();
        values.ZadanieA = n + 1 < kMissions ? n + 1 : 0;
        values.ZadanieB = n + 9 < kMissions ? n + 9 : 0;
        values.GroupBox5Enabled = values.ZadanieA > 0 && values.ZadanieB > 0;
        values.ZadanieA2 = values.ZadanieA;
        values.EndCampaign = values.ZadanieA == 0;
        const QString folder = checked + QStringLiteral("/M%1").arg(n, 2, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        writeRaw(folder + "/Mission.lua", MissionScriptBytes(values));
    }
    CampaignReport report;
    {
        const double ours = medianMs(5, [] {}, [&] { report = checkCampaign(checked); });
        int added = 0;
        const double base = medianMs(5, [] {}, [&] {
            lua_State *L = luaL_newstate();
            luaL_openlibs(L);
            lua_register(L, "AIM_AddMission", addNothing);
            for (const QString &name : listSubfolders(checked)) {
                const QByteArray bytes = readFileBytes(checked + "/" + name + "/Mission.lua");
                luaL_loadbuffer(L, bytes.constData(), size_t(bytes.size()), "=Mission.lua");
                lua_pcall(L, 0, 0, 0);
                lua_getglobal(L, "LoadMission");
                lua_pushinteger(L, name.mid(1).toInt());
                added += lua_pcall(L, 1, 0, 0) == 0;
            }
            lua_close(L);
        });
        row("check 255 missions", ours, base);
        if (!report.findings.isEmpty() || added == 0)
            return 1;
    }
    {
        // The worst shape measured: each mission leads to the next and back to the half of its
        // number, some to themselves. The baseline is the same Graphviz call in this process,
        // without the layout process around it.
        MissionGraph graph = missionGraph(report);
        graph.arrows.clear();
        auto link = [&graph](int from, int to, int which) {
            MissionGraph::Arrow arrow;
            arrow.from = from;
            arrow.to = to;
            arrow.which = which;
            graph.arrows.append(arrow);
        };
        for (int n = 0; n < kMissions; ++n) {
            if (n + 1 < kMissions)
                link(n, n + 1, 1);
            if (n > 0)
                link(n, n / 2, 2);
            if (n % 7 == 3)
                link(n, n, 3);
        }
        MissionGraphView::sizeNodes(graph);
        bool laidOut = true;
        const auto [ours, base] = medianInTurns(
            5, [] {}, [&] { laidOut = layOutMissionGraph(graph) == LayoutOutcome::Graphviz && laidOut; },
            [&] { bareLayout(graph); });
        row("lay out 255 missions", ours, base);
        if (!laidOut)
            return 1;

        MissionGraphView view;
        view.resize(900, 600);
        view.show();
        const double drawn = medianMs(5, [] {}, [&] {
            view.drawGraph(graph);
            view.viewport()->grab();
        });
        QGraphicsView bareView;
        bareView.resize(900, 600);
        bareView.show();
        const double bareDrawn = medianMs(5, [] {}, [&] {
            auto *scene = new QGraphicsScene(&bareView);
            for (const MissionGraph::Node &node : std::as_const(graph.nodes)) {
                scene->addRect(QRectF(node.center - QPointF(node.size.width(), node.size.height()) / 2, node.size));
                scene->addSimpleText(node.name)->setPos(node.center);
            }
            for (const MissionGraph::Arrow &arrow : std::as_const(graph.arrows))
                scene->addLine(QLineF(arrow.path.first(), arrow.tip));
            delete bareView.scene();
            bareView.setScene(scene);
            bareView.fitInView(scene->sceneRect(), Qt::KeepAspectRatio);
            bareView.viewport()->grab();
        });
        row("draw 255 missions", drawn, bareDrawn);
    }
    {
        // The main window's editor holds a 5 MB mission and checks it as it is typed in;
        // the baseline is the same editor with its check taken away.
        form.SelectMission(0);
        form.ListBox1Click();
        form.SynEdit1->setFocus();
        const double ours = slowestKeystrokeMs(*form.SynEdit1);
        delete form.SynEdit1->findChild<LiveSyntaxCheck *>();
        const double base = slowestKeystrokeMs(*form.SynEdit1);
        row("slowest key, 5 MB", ours, base);
        form.SynEdit1->setModifiedFlag(false);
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
                found += runInSandbox(scripts[n], n).missions.size();
        });
        row("check vs sandbox runs", ours, base);
        // The same 255 runs through the checker process against the same sandbox in this process, in turns.
        const auto [checker, inProcess] = medianInTurns(
            5, [] {},
            [&] {
                for (int n = 0; n < kMissions; ++n)
                    found += runMissionScript(scripts[n], n, CheckerRole::Batch).missions.size();
            },
            [&] {
                for (int n = 0; n < kMissions; ++n)
                    found += runInSandbox(scripts[n], n).missions.size();
            });
        row("255 runs, checker", checker, inProcess);
        // The live check of one mission: run in the interactive checker and check its fields,
        // against the run in this process and the same field check.
        const QByteArray one = scripts[3];
        const auto [live, liveBase] = medianInTurns(
            21, [] {}, [&] { found += checkMissionScriptFields(one, 3).size() + 1; },
            [&] { found += checkMissionFields(one, runInSandbox(one, 3)).size() + 1; });
        row("live check, checker", live, liveBase);
        // The field check alone: each run and its fields and names, against the run.
        const double fields = medianMs(5, [] {}, [&] {
            for (int n = 0; n < kMissions; ++n)
                found += checkMissionScriptFields(scripts[n], n).size() + 1;
        });
        row("run + field check", fields, checker);
        if (found == 0)
            return 1;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak memory (max RSS): %.1f MiB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
