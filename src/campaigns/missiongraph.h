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
        bool marked = false;   // the mission has findings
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
};

constexpr int DefaultLayoutDeadlineMs = 10000;

// Places nodes and arrows with Graphviz's dot layout, top to bottom, in the
// layout process, which is killed after deadlineMs or when *stop becomes true;
// then the graph gets our own layout (rankMissionGraph). The node sizes must be
// set. Blocks: call it from a worker, never the user-interface thread.
LayoutOutcome layOutMissionGraph(MissionGraph &graph, int deadlineMs = DefaultLayoutDeadlineMs,
                                 const std::atomic_bool *stop = nullptr);

// Our own layout, quick whatever the links: the missions in rows by their
// distance through links from the first mission, those no link reaches in rows
// after them, the arrows straight.
void rankMissionGraph(MissionGraph &graph);
