/*
 * Measures work in milliseconds and memory in MiB, and prints the results as rows of one table.
 * Repeated runs are collected, sorted and reduced to minimum, median and maximum, and the row
 * functions compare the medians. Programs run as child processes are polled: one loop both waits
 * for the end and samples memory from /proc, so a peak is the highest sample seen. A measurement
 * that failed travels as a negative time or nullopt, which the caller has to test before printing.
 * No state is kept between calls, but settling and keystroke timing need an existing QApplication.
 */
#include "benchcommon.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QKeyEvent>

#include <QStandardPaths>

#include <fcntl.h>
#include <signal.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Handling an event can leave work for a later pass, such as a repaint, hence several passes. The
// fixed count keeps a timer that fires again and again from holding the caller here.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents(QEventLoop::AllEvents);
}

// runs must be at least 1, as the middle element is read without a check.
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
    // With 7 runs this is index 3, the true middle; with an even count it is the upper of the two
    // middle values, index 2 of 4.
    return times[times.size() / 2];
}

// Takes its own copy to sort, so the caller's vector keeps the order of the runs. It must not be
// empty.
Timings timingsOf(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return {runs.front(), runs[runs.size() / 2], runs.back()};
}

namespace {

double timedMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

// setup runs before our side only. The baseline starts from whatever ours left behind, changed by
// baselineSetup, which does nothing by default.
std::pair<Timings, Timings> inTurns(int runs, const std::function<void()> &setup, const std::function<void()> &ours,
                                    const std::function<void()> &baseline, const std::function<void()> &baselineSetup)
{
    std::vector<double> oursMs;
    std::vector<double> baselineMs;
    for (int i = 0; i < runs; ++i) {
        setup();
        oursMs.push_back(timedMs(ours));
        baselineSetup();
        baselineMs.push_back(timedMs(baseline));
    }
    return {timingsOf(oursMs), timingsOf(baselineMs)};
}

std::optional<std::pair<Timings, Timings>> measuredInTurns(int runs, const std::function<double()> &ours,
                                                           const std::function<double()> &baseline)
{
    std::vector<double> oursMs;
    std::vector<double> baselineMs;
    for (int i = 0; i < runs; ++i) {
        oursMs.push_back(ours());
        baselineMs.push_back(baseline());
        // Both sides have run by now, so a failure of either ends the series after a whole turn,
        // and the turns already measured are dropped.
        if (oursMs.back() < 0 || baselineMs.back() < 0)
            return std::nullopt;
    }
    return std::pair{timingsOf(oursMs), timingsOf(baselineMs)};
}

std::pair<double, double> medianInTurns(int runs, const std::function<void()> &setup, const std::function<void()> &ours,
                                        const std::function<void()> &baseline)
{
    const auto [a, b] = inTurns(runs, setup, ours, baseline);
    return {a.median, b.median};
}

// Stops at the first negative result instead of leaving it out, since a median over fewer runs
// would look like a full one.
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

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    // The filter sees events before the widget does, so the count rises just before the painting
    // itself. The widget must outlive this object, whose destructor still uses it.
    explicit PaintCounter(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override { m_widget->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // False lets the event go on to the widget; true would swallow it, and nothing would be
        // painted.
        return false;
    }

private:
    QWidget *m_widget;
};

} // namespace

namespace {

// A letter typed at the caret, timed until the editor's next paint.
double oneKeystrokeMs(QsciScintilla &editor, const PaintCounter &paints)
{
    // Paints still pending from earlier work are handled first, or one of them would be taken for
    // the answer to the key.
    settle();
    QElapsedTimer timer;
    timer.start();
    // Read before the key is sent, so that a paint made while the event is being handled counts
    // too.
    const int before = paints.count;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&editor, &press);
    QApplication::sendEvent(&editor, &release);
    // Polls without sleeping, so no wake-up delay enters the time. If no paint comes, the wait
    // ends after 5 seconds and about 5000 ms is returned as the result, not an error.
    while (paints.count == before && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents);
    return double(timer.nsecsElapsed()) / 1e6;
}

// The caret has to be on screen, or typing there might change nothing visible and bring no paint
// to wait for.
void caretToMiddle(QsciScintilla &editor)
{
    editor.setCursorPosition(editor.lines() / 2, 10);
    editor.ensureCursorVisible();
}

} // namespace

std::pair<Timings, Timings> keystrokesInTurns(QsciScintilla &ours, QsciScintilla &baseline, int runs)
{
    // The viewport is watched because a scroll area paints its content there, not on the editor
    // widget itself.
    PaintCounter oursPaints(ours.viewport());
    PaintCounter baselinePaints(baseline.viewport());
    caretToMiddle(ours);
    caretToMiddle(baseline);
    std::vector<double> oursMs;
    std::vector<double> baselineMs;
    // The caret is placed once, before the loop, so each run adds its letter after the previous
    // one and both texts grow alike.
    for (int i = 0; i < runs; ++i) {
        oursMs.push_back(oneKeystrokeMs(ours, oursPaints));
        baselineMs.push_back(oneKeystrokeMs(baseline, baselinePaints));
    }
    return {timingsOf(oursMs), timingsOf(baselineMs)};
}

void tableHead()
{
    std::printf("| case                   | ours: min | median |    max | baseline: min | median |    max |  ratio | goal         |\n");
    std::printf("|------------------------|----------:|-------:|-------:|--------------:|-------:|-------:|-------:|--------------|\n");
    // Standard output to a pipe or file is buffered in blocks; flushing shows each line as soon as
    // it is measured and keeps it if a later case aborts.
    std::fflush(stdout);
}

namespace {

QByteArray goalColumn(double ratio, double goal)
{
    if (goal <= 0)
        return QByteArray(12, ' ');
    return QByteArray::number(goal, 'f', 2).prepend("<= ").append(ratio <= goal ? "     " : " MISS");
}

} // namespace

void row(const char *name, double ours, double baseline, double goal)
{
    std::printf("| %-22s | %9s | %6.2f | %6s | %13s | %6.2f | %6s | %6.2f | %s |\n", name, "", ours, "", "", baseline, "",
                ours / baseline, goalColumn(ours / baseline, goal).constData());
    std::fflush(stdout);
}

void row(const char *name, const Timings &ours, const Timings &baseline, double goal)
{
    // Above 1 means ours is slower or larger: medians of 30 and 20 give 1.50.
    const double ratio = ours.median / baseline.median;
    std::printf("| %-22s | %9.2f | %6.2f | %6.2f | %13.2f | %6.2f | %6.2f | %6.2f | %s |\n", name, ours.min, ours.median,
                ours.max, baseline.min, baseline.median, baseline.max, ratio, goalColumn(ratio, goal).constData());
    std::fflush(stdout);
}

void row(const char *name, const std::pair<Timings, Timings> &inTurns, double goal)
{
    row(name, inTurns.first, inTurns.second, goal);
}

// Here the goal is an absolute time, met or missed by the median alone, so the baseline and ratio
// columns stay blank.
void goalRow(const char *name, const Timings &ours, double goalMs)
{
    const QByteArray goal = QByteArray::number(goalMs, 'f', 0).prepend("<= ").append(ours.median <= goalMs ? " ms" : " ms MISS");
    std::printf("| %-22s | %9.2f | %6.2f | %6.2f | %13s | %6s | %6s | %6s | %-12s |\n", name, ours.min, ours.median, ours.max,
                "", "", "", "", goal.constData());
    std::fflush(stdout);
}

void remark(const char *text)
{
    std::printf("  %s\n", text);
    std::fflush(stdout);
}

// The message goes to stderr to keep it out of the table.
void require(bool done, const char *what)
{
    if (done)
        return;
    std::fprintf(stderr, "the benchmark did not do its work: %s\n", what);
    std::exit(1);
}

QByteArray largeScript(qsizetype size)
{
    QByteArray line = "\tNewMission.Waypoint1 = 12345 -- 'komentarz' &amp; end\r\n";
    QByteArray script;
    // Whole lines are added until size is reached, so the result can pass it by less than one
    // line; the extra room avoids a reallocation for that last line.
    script.reserve(size + line.size());
    while (script.size() < size)
        script += line;
    return script;
}

// Replaces an existing file, but its folder must already exist. Failure aborts the process, since
// later rows would measure a wrong fixture.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

double processStatusMiB(const QString &process, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon keeps a field from matching a longer name that begins with it.
    const QByteArray prefix = field + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

namespace {

// A process and its descendants, from the children each of its threads has.
std::vector<pid_t> processTree(pid_t root)
{
    std::vector<pid_t> tree{root};
    // The list grows while it is walked, so children found here get their own turn later. An index
    // is used because push_back may move the elements and would invalidate iterators.
    for (size_t i = 0; i < tree.size(); ++i) {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(tree[i]));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(tasks.filePath(task + QStringLiteral("/children")));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            // The ids are separated by spaces with one at the end, so the last piece can be empty
            // and must not become process 0.
            for (const QByteArray &child : children.readAll().split(' ')) {
                if (!child.trimmed().isEmpty())
                    tree.push_back(pid_t(child.trimmed().toInt()));
            }
        }
    }
    return tree;
}

} // namespace

// A process that ended after it was listed reads as -1 and is counted as 0. Pages shared between
// processes count once for each of them.
double treeResidentMiB(qint64 process)
{
    double sum = 0;
    for (const pid_t each : processTree(pid_t(process)))
        sum += std::max(0.0, processStatusMiB(QString::number(each), "VmRSS"));
    return sum;
}

namespace {

// A program and its arguments as posix_spawn takes them; the strings live as long as this does.
struct SpawnArguments
{
    SpawnArguments(const QString &program, const QStringList &arguments)
    {
        strings.push_back(program.toStdString());
        for (const QString &argument : arguments)
            strings.push_back(argument.toStdString());
        // Pointers are taken only once every string is in place: adding another could move the
        // earlier ones and leave their pointers dangling. For the same reason a copy of this
        // object would still point into the original.
        for (std::string &each : strings)
            argv.push_back(each.data());
        // posix_spawn finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
    }
    std::vector<std::string> strings;
    std::vector<char *> argv;
};

} // namespace

TreeRun runProcessTree(const QString &program, const QStringList &arguments, const QString &outputPath, double capMs,
                       double capMiB)
{
    SpawnArguments args(program, arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = outputPath.toStdString();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    TreeRun run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    // This variant looks a bare program name up on PATH; a name with a slash is used as it is.
    const int spawned = posix_spawnp(&pid, args.argv[0], &actions, nullptr, args.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int exitStatus = 0;
    double peakMiB = 0;
    for (;;) {
        // WNOHANG returns 0 while the child runs, which falls through to the sampling below. A
        // negative result is an error and leaves wallMs at -1.
        const pid_t ended = waitpid(pid, &exitStatus, WNOHANG);
        if (ended == pid)
            break;
        if (ended < 0)
            return run;
        peakMiB = std::max(peakMiB, treeResidentMiB(pid));
        // The stopped flag makes the kill happen once; the loop then goes on until the root is
        // reaped. The tree is listed in full before the first kill, so ending the root first does
        // not hide its descendants.
        if ((double(timer.elapsed()) >= capMs || peakMiB > capMiB) && !run.stopped) {
            run.stopped = true;
            for (const pid_t each : processTree(pid))
                kill(each, SIGKILL);
        }
        usleep(2000);
    }
    // A stopped run was killed by a signal and would look failed here, so it is let through: its
    // time and peak are still reported, as far as it got.
    if (!run.stopped && (!WIFEXITED(exitStatus) || WEXITSTATUS(exitStatus) > 2))
        return run;
    run.wallMs = double(timer.nsecsElapsed()) / 1e6;
    run.peakMiB = peakMiB;
    return run;
}

// User and system time of all threads of this process, but not of its children. 1 s and 250,000 µs
// give 1250 ms.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3
        + usage.ru_stime.tv_usec / 1e3;
}

double heapMiB()
{
    const struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped on their own and counted in hblkhd, not in uordblks, so both are
    // needed.
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

PeerRun runPeer(const QString &program, const QStringList &arguments, const QString &outputPath)
{
    SpawnArguments args(program, arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = outputPath.toStdString();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    PeerRun run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    // No PATH lookup here: program has to be a path, such as installedProgram returns. Its stderr
    // stays that of the benchmark.
    const int spawned = posix_spawn(&pid, args.argv[0], &actions, nullptr, args.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    // The peak is read from the running program itself: the maximum resident size wait4 gives
    // starts from this process's, which the child shared until it started the peer.
    int exitStatus = 0;
    rusage usage{};
    double peakMiB = 0;
    for (;;) {
        const pid_t ended = wait4(pid, &exitStatus, WNOHANG, &usage);
        if (ended == pid)
            break;
        if (ended < 0)
            return run;
        // VmHWM is the kernel's own high mark, so a short spike between two samples is still seen;
        // only growth after the last sample is missed. A failed read gives -1 and changes nothing.
        peakMiB = std::max(peakMiB, processStatusMiB(QString::number(pid), "VmHWM"));
        usleep(200);
    }
    // Exit status 1 still counts as a finished run; 2 or more, or death by a signal, leaves wallMs
    // at -1.
    if (!WIFEXITED(exitStatus) || WEXITSTATUS(exitStatus) > 1)
        return run;
    run.wallMs = double(timer.nsecsElapsed()) / 1e6;
    run.cpuMs = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3
                + usage.ru_stime.tv_usec / 1e3;
    run.peakMiB = peakMiB;
    return run;
}

QString installedProgram(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// Fixed values, so that every run builds the same script. The lists hold consecutive numbers,
// 10000 to 10009 in ListBox1 for instance, and callers may change fields of their copy, as the
// campaign cases do to link missions.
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
