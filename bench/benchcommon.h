#pragma once

#include "wizard/missionscript.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QsciScintilla;
class QWidget;
class TForm1;

// What every area of the benchmark shares: its fixtures, and how it times,
// takes turns and prints.

constexpr int kMissions = 255;
constexpr qsizetype kScriptBytes = 5 * 1024 * 1024;

// The fixtures made once: a game folder whose campaign "Duza" has 255 missions,
// the first two holding the 5 MB script, and the main window on that game.
struct BenchContext
{
    QString dir;      // the benchmark's own temporary folder
    QString game;     // ends with a slash
    QString campaign; // the campaign's BriefingRoom, ends with a slash
    QByteArray script;
    TForm1 *form = nullptr;
};

void settle();

// Runs setup (untimed) and then work (timed) several times; the median in milliseconds.
double medianMs(int runs, const std::function<void()> &setup, const std::function<void()> &work);

// The fastest, middle and slowest of several runs, in milliseconds (or whatever the runs measured).
struct Timings
{
    double min = 0;
    double median = 0;
    double max = 0;
};

Timings timingsOf(std::vector<double> runs);

// Ours and the baseline run in turns (A B A B ...), so that both meet the machine's load and the
// process's memory in the same state (at 5 MB the editor component's allocations cost what the
// allocator's state makes them). Each setup runs untimed before its own side's run.
std::pair<Timings, Timings> inTurns(int runs, const std::function<void()> &setup, const std::function<void()> &ours,
                                    const std::function<void()> &baseline,
                                    const std::function<void()> &baselineSetup = [] {});

// The same for measurements that time themselves; nullopt when any run could not measure.
std::optional<std::pair<Timings, Timings>> measuredInTurns(int runs, const std::function<double()> &ours,
                                                           const std::function<double()> &baseline);

// The medians of inTurns.
std::pair<double, double> medianInTurns(int runs, const std::function<void()> &setup, const std::function<void()> &ours,
                                        const std::function<void()> &baseline);

// The median of several runs of a measurement that times itself; -1 when any run could not measure.
double medianOf(int runs, const std::function<double()> &measure);

// Milliseconds from typing a letter in the middle of the editor's text until the editor has painted it.
double keystrokeMs(QsciScintilla &editor);

// The same key typed into two editors in turns, each until its editor has painted it.
std::pair<Timings, Timings> keystrokesInTurns(QsciScintilla &ours, QsciScintilla &baseline, int runs = 11);

// A row of medians only (for cases timed apart); the minimum and maximum columns stay empty.
void row(const char *name, double ours, double baseline);
// A row of cases run in turns: min / median / max of each and the ratio of the medians.
void row(const char *name, const Timings &ours, const Timings &baseline);
void row(const char *name, const std::pair<Timings, Timings> &inTurns);

// A line under the table: why a row stands where it does, or what could not run.
void remark(const char *text);

// Ends the benchmark when a case did not do its work, so that no row times nothing.
void require(bool done, const char *what);

// A Lua-looking script of about the given size, CR LF line ends.
QByteArray largeScript(qsizetype size);

void writeRaw(const QString &path, const QByteArray &bytes);

// The CPU time this process has used, in milliseconds.
double cpuMs();

// A size of a process's status in /proc ("VmRSS", "VmHWM"), in MiB; -1 when it cannot be
// read. process: a process id, or "self".
double processStatusMiB(const QString &process, const QByteArray &field);

// The memory this process's allocator has handed out and not had back, in MiB: what an
// operation adds, even where freed memory of earlier ones is reused without growing the
// resident size.
double heapMiB();

// A peer program run to its end with its output into a file: its wall and CPU time in
// milliseconds and its peak memory in MiB. wallMs is -1 when it could not run or failed.
struct PeerRun
{
    double wallMs = -1;
    double cpuMs = 0;
    double peakMiB = 0;
};
PeerRun runPeer(const QString &program, const QStringList &arguments, const QString &outputPath);

// A program and the processes it starts, run to their end or stopped after capMs or once they hold
// more than capMiB: wall time in milliseconds, and the peak of their resident sizes added up, in
// MiB, sampled while they run. wallMs is -1 when it could not run or failed (exit status over 2).
struct TreeRun
{
    double wallMs = -1;
    double peakMiB = 0;
    bool stopped = false;
};
TreeRun runProcessTree(const QString &program, const QStringList &arguments, const QString &outputPath, double capMs,
                       double capMiB);

// The full path of a program on PATH, empty when it is not installed.
QString installedProgram(const QString &name);

// Prints the table's head.
void tableHead();

MissionWizardValues fullValues();

// The floor of running a mission script: a fresh bare Lua state with every library open that
// loads it, runs it, calls LoadMission and walks the table AIM_AddMission gets; the number of
// keys and values walked.
qsizetype bareLoadMission(const QByteArray &script, int missionNumber);

// The areas, in the order the table prints them.
void startupRows(BenchContext &context);
void fileRows(BenchContext &context);
void wizardRows(BenchContext &context);
void editingRows(BenchContext &context);
void campaignRows(BenchContext &context);
void lspRows(BenchContext &context);
