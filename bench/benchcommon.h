#pragma once

#include "wizard/missionscript.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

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

// The medians of ours and of the baseline, run in turns, so that both meet the process's memory in
// the same state (at 5 MB the editor component's allocations cost what the allocator's state makes them).
std::pair<double, double> medianInTurns(int runs, const std::function<void()> &setup, const std::function<void()> &ours,
                                        const std::function<void()> &baseline);

// The median of several runs of a measurement that times itself; -1 when any run could not measure.
double medianOf(int runs, const std::function<double()> &measure);

// Milliseconds from typing a letter in the middle of the editor's text until the editor has painted it.
double keystrokeMs(QsciScintilla &editor);

void row(const char *name, double ours, double baseline);

// Ends the benchmark when a case did not do its work, so that no row times nothing.
void require(bool done, const char *what);

// A Lua-looking script of about the given size, CR LF line ends.
QByteArray largeScript(qsizetype size);

void writeRaw(const QString &path, const QByteArray &bytes);

// The CPU time this process has used, in milliseconds.
double cpuMs();

MissionWizardValues fullValues();

// The areas, in the order the table prints them.
void startupRows(BenchContext &context);
void fileRows(BenchContext &context);
void wizardRows(BenchContext &context);
void editingRows(BenchContext &context);
void campaignRows(BenchContext &context);
