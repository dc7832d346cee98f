#pragma once

#include "campaigns/campaignfix.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

struct MissionGraph;

// True when the arguments (without the program's name) ask for the campaign check
// (or its fixes) on the command line instead of the window.
bool wantsCheckCommand(const QStringList &arguments);

// How the command draws a campaign's graph: the campaign view's own picture, handed in by the
// program so that the command itself needs no widgets.
struct GraphPicture
{
    // Gives the nodes the sizes they are drawn in, before the layout.
    std::function<void(MissionGraph &graph)> sizeNodes;
    // The laid-out graph as an SVG (titled with the campaign) or as a PNG.
    std::function<QByteArray(const MissionGraph &graph, const QString &campaign, bool svg)> draw;
};

// Standard error of the command carries its own messages only: toolkit notices
// (such as a missing XDG_RUNTIME_DIR in a CI container) would read as failures.
// Critical and fatal messages still get through.
void quietToolkitNotices();

// Checks the campaign the arguments name and prints the findings, as a linter
// does; returns the exit status: 0 no findings, 1 warnings only, 2 errors, 3 the
// check could not run. Drawing the graph needs a QApplication (it is drawn with widgets).
int runCheckCommand(const QStringList &arguments, const QString &gameFolder, const GraphPicture &picture);

// Writes each script --fix changed over the bytes its check read, a version of them kept in the
// history of gameFolder. A file that holds other bytes by now, or is gone, is not written, nor
// one that cannot be: the reason for each, by mission.
QHash<QString, QString> writeFixedScripts(const QString &gameFolder, const CampaignFixes &fixes);
