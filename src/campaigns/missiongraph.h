#pragma once

#include "campaigns/campaigncheck.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <atomic>

// The mission graph of a checked campaign: one node per mission folder (and
// one per folder a link names that does not exist), one arrow per link. Sizes
// and positions are in points, y downwards.
struct MissionGraph
{
    struct Node
    {
        QString name;
        int type = 0;          // NewMission.Typ, 0 when not known
        bool exists = true;    // false: a folder that a link names and that is missing
        enum class Mark { None, Warning, Error };
        Mark mark = Mark::None; // the gravest of the mission's findings
        bool reachable = true; // some path from the first mission leads here
        bool first = false;
        QStringList label;     // the lines written in the node
        QSizeF size;           // set before the layout
        QPointF center;        // set by the layout
    };

    struct Arrow
    {
        int from = 0;
        int to = 0;
        int which = 1;         // 1, 2 or 3: NextMission, NextMission2, NextMission3
        bool broken = false;   // it names a folder that does not exist
        bool ranks = true;     // Graphviz lets it decide which missions stand above which
        QList<QPointF> path;   // a cubic Bézier spline: a start point, then three points per segment
        QPointF tip;           // where the arrowhead points
        QPointF labelAt;       // halfway along the path, where its label starts
    };

    QList<Node> nodes;
    QList<Arrow> arrows;
    QRectF bounds;
};

// The graph's nodes and arrows, without sizes and positions.
MissionGraph missionGraph(const CampaignReport &report);

// Where the layout program lies; set once by main() (and by tests).
void setLayoutProgram(const QString &path);
QString layoutProgram();

enum class LayoutOutcome {
    Graphviz, // laid out by Graphviz
    Stopped,  // *stop became true: our own layout instead
    TimedOut, // past the deadline: our own layout instead
    Failed,   // the layout process could not run or broke: our own layout instead
    TooLarge, // Graphviz would take too long: our own layout at once
};

constexpr int DefaultLayoutDeadlineMs = 10000;

// How much Graphviz is given. Its time goes into the points where arrows cross rows (it places
// each like a mission), and grows faster than their number even with its iterations limited.
// Where the missions stand in few rows by their distance from the first, Graphviz is given those
// rows (the arrows back up do not rank): 1,000 missions of three links each take half a second.
// Where they stand in many (a long chain with links far back), it ranks them itself: 255
// missions that lead on and back to the half of their number take a second, with three links
// each five. Past these sizes our own layout instead.
constexpr int MaxGraphvizItems = 4000;   // missions and links, few rows
constexpr int MaxGraphvizCrossings = 20000; // missions, links and crossed rows, many rows

// Places nodes and arrows with Graphviz's dot layout, top to bottom, in the
// layout process, which is killed after deadlineMs or when *stop becomes true;
// then the graph gets our own layout (rankMissionGraph), as does a graph too
// large for Graphviz at once. The node sizes must be set. Blocks: call it from
// a worker, never the user-interface thread.
LayoutOutcome layOutMissionGraph(MissionGraph &graph, int deadlineMs = DefaultLayoutDeadlineMs,
                                 const std::atomic_bool *stop = nullptr);

// Why the graph got our own layout, as the window's status line and the command line say it;
// empty when Graphviz laid it out.
QString layoutNote(LayoutOutcome outcome, const MissionGraph &graph, int deadlineMs = DefaultLayoutDeadlineMs);

// Our own layout, quick whatever the links: the missions in rows by their
// distance through links from the first mission, those no link reaches in rows
// after them, the arrows straight. A long row wraps, so a large graph stays
// about as high as it is wide.
void rankMissionGraph(MissionGraph &graph);

// Gives a graph the layout of an earlier one of the same campaign: each node stands where the node
// of its name stood, each arrow that links the same missions the same way keeps its path, and the
// others go straight. Nodes the earlier graph lacks get a row under it.
void keepLayout(MissionGraph &graph, const MissionGraph &earlier);
